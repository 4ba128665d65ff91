// Our inflate against zlib: every level and strategy on random and real-like
// data must give back the input, and malformed streams, built field by field,
// must fail where zlib fails.
#include "import/zip/inflate.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace lpr {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Compresses the whole input in one call. The negative window bits ask zlib for a raw stream with
// no header or checksum around it, which is the form the decoder tests feed in.
Bytes zlibDeflate(const Bytes& input, int level, int strategy) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy), Z_OK);
  // With deflateBound bytes or more of room, a single Z_FINISH call can end the stream. With less,
  // deflate would stop early and not return Z_STREAM_END.
  Bytes out(deflateBound(&z, static_cast<uLong>(input.size())) + 16);
  // zlib declares next_in without const by default but only reads through it, so the cast does not
  // let the input change.
  z.next_in = const_cast<Bytes::value_type*>(input.data());
  z.avail_in = static_cast<uInt>(input.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// True when zlib decodes the raw stream to its end without error.
bool zlibAccepts(const Bytes& stream) {
  z_stream z{};
  inflateInit2(&z, -15);
  // The output room is 1 MiB, the same cap the tests below give inflateAll. A valid stream that
  // grows beyond it would count as refused here, so hand-built cases must stay under it.
  Bytes out(1 << 20);
  z.next_in = const_cast<Bytes::value_type*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // Z_FINISH makes a truncated stream return Z_BUF_ERROR, so missing input is refused just as
  // corrupt input is. Bytes left over after the final block do not change the result.
  const int result = inflate(&z, Z_FINISH);
  inflateEnd(&z);
  return result == Z_STREAM_END;
}

// Decodes through a small sliding buffer, as a streaming reader does: the
// last 32 KiB stay in front as history, new output goes behind them.
Bytes inflateInChunks(const Bytes& stream, std::size_t chunk) {
  Inflater inflater(stream);
  // One full window plus room for new output. The first pass has no history and may fill all of
  // it; after a slide, exactly chunk bytes are free.
  Bytes buffer(kInflateWindowSize + chunk);
  Bytes out;
  std::size_t position = 0;
  while (!inflater.finished()) {
    // Slides only when the buffer is full, since a match may reach back a whole window. With chunk
    // 1000, bytes 1000 to 33767 move down to 0; source and target overlap, hence memmove.
    if (position == buffer.size()) {
      const std::size_t keep = std::min(position, kInflateWindowSize);
      std::memmove(buffer.data(), buffer.data() + position - keep, keep);
      position = keep;
    }
    // Everything before position is history for matches. New bytes go from there up to the
    // buffer's end at most, and the returned index marks where they stop, so just that range is
    // appended.
    const std::size_t end = inflater.decode(buffer.data(), position, buffer.size());
    out.insert(out.end(), buffer.begin() + static_cast<std::ptrdiff_t>(position),
               buffer.begin() + static_cast<std::ptrdiff_t>(end));
    position = end;
  }
  return out;
}

// The fixed seed gives the same bytes on every run, so a failure can be repeated. Values lie in 0
// to alphabet - 1, and alphabet must not be zero: 256 covers every byte value, while 4 leaves two
// bits of information per byte.
Bytes randomBytes(std::size_t size, unsigned seed, unsigned alphabet) {
  std::mt19937 random(seed);
  Bytes out(size);
  for (auto& b : out) b = static_cast<std::uint8_t>(random() % alphabet);
  return out;
}

// Sheet-like XML: the kind of data the reader inflates most.
Bytes sheetXml(std::size_t rows) {
  std::string xml = "<?xml version=\"1.0\"?><worksheet><sheetData>";
  std::mt19937 random(7);
  for (std::size_t r = 1; r <= rows; ++r) {
    // Rows repeat the same tags with changing numbers, so the compressor finds many matches broken
    // up by literals.
    xml += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" t=\"s\"><v>" +
           std::to_string(random() % 100000) + "</v></c><c r=\"B" + std::to_string(r) + "\"><v>" +
           std::to_string(random() % 1000) + "</v></c><c r=\"D" + std::to_string(r) + "\" s=\"1\"><v>45" +
           std::to_string(random() % 1000) + ".5</v></c></row>";
  }
  xml += "</sheetData></worksheet>";
  return Bytes(xml.begin(), xml.end());
}

struct Corpus {
  std::string name;
  Bytes data;
};

std::vector<Corpus> corpora() {
  Bytes longRuns(300000, 'x');
  // Breaks the run every 1000 bytes, leaving 999 times 'x' between marks, well over the longest
  // match of 258. The index is even and so is 26, so the mark has an even offset from 'a' (a, m,
  // y, k and so on) and never equals 'x', whose offset is 23.
  for (std::size_t i = 0; i < longRuns.size(); i += 1000) longRuns[i] = static_cast<std::uint8_t>('a' + i % 26);
  Bytes farMatches = randomBytes(40000, 3, 256);  // repeated at distance 32768
  farMatches.resize(32768 + 40000);
  std::copy_n(farMatches.begin(), 40000, farMatches.begin() + 32768);
  return {
      {"empty", {}},
      {"one byte", {'A'}},
      {"random bytes", randomBytes(100000, 1, 256)},
      {"small alphabet", randomBytes(100000, 2, 4)},
      {"sheet xml", sheetXml(3000)},
      {"long runs", longRuns},
      {"matches 32 KiB back", farMatches},
  };
}

TEST(Inflate, EveryLevelAndStrategyRoundTripsAgainstZlib) {
  // The settings steer zlib to different block kinds: level 0 writes stored blocks, Z_FIXED keeps
  // to the fixed codes, Z_HUFFMAN_ONLY emits no matches and Z_RLE only matches at distance 1. With
  // seven corpora and ten levels this makes 350 streams.
  const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
  for (const Corpus& corpus : corpora()) {
    for (int level = 0; level <= 9; ++level) {
      for (const int strategy : strategies) {
        const Bytes stream = zlibDeflate(corpus.data, level, strategy);
        SCOPED_TRACE(corpus.name + ", level " + std::to_string(level) + ", strategy " + std::to_string(strategy));
        // The cap is the exact size, so a decoder that asked for even one spare byte would fail
        // here. For the empty corpus the cap is 0.
        EXPECT_EQ(inflateAll(stream, corpus.data.size()), corpus.data);
        EXPECT_EQ(inflateInChunks(stream, 1000), corpus.data);
      }
    }
  }
}

TEST(Inflate, OutputCapIsEnforced) {
  const Bytes data(100000, 'z');
  const Bytes stream = zlibDeflate(data, 9, Z_DEFAULT_STRATEGY);
  // The cap is inclusive: output of exactly that size passes, and one byte less of room must throw
  // rather than return a shortened result.
  EXPECT_EQ(inflateAll(stream, data.size()).size(), data.size());
  EXPECT_THROW(inflateAll(stream, data.size() - 1), InflateError);
}

TEST(Inflate, ChunkSizesDownToOneByte) {
  const Bytes data = sheetXml(200);
  const Bytes stream = zlibDeflate(data, 6, Z_DEFAULT_STRATEGY);
  for (const std::size_t chunk : {1u, 2u, 7u, 258u, 259u, 4096u})
    EXPECT_EQ(inflateInChunks(stream, chunk), data) << chunk;
}

// Writes fields least significant bit first, as DEFLATE packs them; Huffman
// codes are written most significant bit first.
class BitWriter {
 public:
  // Returns the writer so that fields chain in stream order. For example, bits(1, 1).bits(2, 2)
  // puts 1, 0, 1 into the lowest three bits, giving the byte 5.
  BitWriter& bits(unsigned value, unsigned count) {
    for (unsigned i = 0; i < count; ++i) put((value >> i) & 1u);
    return *this;
  }
  BitWriter& code(unsigned value, unsigned count) {
    // The test comes before the decrement takes effect in the body, so the unsigned index runs
    // from count - 1 to 0 and the loop ends without using a wrapped value.
    for (unsigned i = count; i-- > 0;) put((value >> i) & 1u);
    return *this;
  }
  // Fixed Huffman codes (RFC 1951, 3.2.6).
  BitWriter& fixedLiteral(unsigned symbol) {
    // For 'a', which is 97, this gives 0x30 + 97 = 0x91 in 8 bits. Symbol 256, the end of block,
    // becomes seven zero bits. Symbols 286 and 287 also get codes (0xC6 and 0xC7) although they
    // stand for no length, which the malformed cases rely on.
    if (symbol < 144) return code(0x30 + symbol, 8);
    if (symbol < 256) return code(0x190 + symbol - 144, 9);
    if (symbol < 280) return code(symbol - 256, 7);
    return code(0xC0 + symbol - 280, 8);
  }
  // All 32 five-bit values can be written, including 30 and 31, which stand for no distance.
  BitWriter& fixedDistance(unsigned symbol) { return code(symbol, 5); }
  // Does not align by itself: the caller must first pad to a byte boundary, as stored blocks
  // require.
  BitWriter& byte(std::uint8_t value) { return bits(value, 8); }
  // Hands out a copy. Unwritten high bits of the last byte are zero, so a decoder that reads on
  // sees zero padding of up to seven bits.
  Bytes done() const { return bytes_; }

 private:
  void put(unsigned bit) {
    // Starts a zeroed byte whenever the bit count reaches a multiple of eight, so back() is valid
    // even for the first bit and the OR below only has to set ones.
    if (used_ % 8 == 0) bytes_.push_back(0);
    bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | bit << (used_ % 8));
    ++used_;
  }
  Bytes bytes_;
  // Counts all bits written so far, not just those in the last byte.
  unsigned used_ = 0;
};

struct Malformed {
  std::string name;
  Bytes stream;
};

// Each stream is meant to carry one fault with the fields before it valid, so that the decoder
// gets as far as the check in question. Blocks open with the final flag in one bit, then the type
// in two.
std::vector<Malformed> malformedStreams() {
  std::vector<Malformed> cases;
  cases.push_back({"no input at all", {}});
  cases.push_back({"block type 3", BitWriter().bits(1, 1).bits(3, 2).done()});  // BFINAL, BTYPE=11
  // The header takes 1 + 2 + 5 = 8 bits, so LEN starts on a byte. The complement of 3 would be
  // 0xFFFC. All three data bytes are present, so running out of input cannot be the cause of
  // failure.
  cases.push_back({"stored lengths not complements", BitWriter()
                                                         .bits(1, 1)
                                                         .bits(0, 2)        // BFINAL, stored
                                                         .bits(0, 5)        // pad to byte
                                                         .bits(3, 16)       // LEN = 3
                                                         .bits(0x1234, 16)  // NLEN wrong
                                                         .byte('a')
                                                         .byte('b')
                                                         .byte('c')
                                                         .done()});
  cases.push_back({"stored block cut short", BitWriter()
                                                 .bits(1, 1)
                                                 .bits(0, 2)
                                                 .bits(0, 5)
                                                 .bits(10, 16)
                                                 .bits(0xFFFF ^ 10, 16)  // LEN = 10
                                                 .byte('a')
                                                 .byte('b')  // only 2 bytes
                                                 .done()});
  cases.push_back({"stored header cut short", BitWriter().bits(1, 1).bits(0, 2).bits(0, 5).bits(10, 16).done()});
  // The block ends properly after 3 + 7 = 10 bits. The six padding zeros then read as the header
  // of another non-final stored block, whose lengths are missing.
  cases.push_back({"not final, then nothing", BitWriter().bits(0, 1).bits(1, 2).fixedLiteral(256).done()});
  // After 3 + 8 = 11 bits only five padding zeros remain, too few to pass for the seven-bit end
  // code.
  cases.push_back({"fixed block without end", BitWriter().bits(1, 1).bits(1, 2).fixedLiteral('a').done()});
  cases.push_back({"distance before the start", BitWriter()
                                                    .bits(1, 1)
                                                    .bits(1, 2)         // BFINAL, fixed
                                                    .fixedLiteral('a')  // one byte of history
                                                    .fixedLiteral(257)  // length 3
                                                    .fixedDistance(1)   // distance 2
                                                    .fixedLiteral(256)
                                                    .done()});
  cases.push_back({"length symbol 286", BitWriter().bits(1, 1).bits(1, 2).fixedLiteral('a').fixedLiteral(286).done()});
  cases.push_back({"length symbol 287", BitWriter().bits(1, 1).bits(1, 2).fixedLiteral('a').fixedLiteral(287).done()});
  cases.push_back({"distance symbol 30", BitWriter()
                                             .bits(1, 1)
                                             .bits(1, 2)
                                             .fixedLiteral('a')
                                             .fixedLiteral(257)
                                             .fixedDistance(30)
                                             .fixedLiteral(256)
                                             .done()});
  cases.push_back({"distance symbol 31", BitWriter()
                                             .bits(1, 1)
                                             .bits(1, 2)
                                             .fixedLiteral('a')
                                             .fixedLiteral(257)
                                             .fixedDistance(31)
                                             .fixedLiteral(256)
                                             .done()});
  // The counts are stored less their minimum: 30 + 257 = 287 literal/length codes, one over the
  // 286 allowed, then 0 + 1 and 15 + 4 = 19.
  cases.push_back({"287 literal/length codes", BitWriter()
                                                   .bits(1, 1)
                                                   .bits(2, 2)   // BFINAL, dynamic
                                                   .bits(30, 5)  // HLIT: 287 codes
                                                   .bits(0, 5)   // HDIST: 1
                                                   .bits(15, 4)  // HCLEN: 19
                                                   .done()});
  // Here 30 + 1 = 31 distance codes, one over the limit of 30.
  cases.push_back({"31 distance codes", BitWriter().bits(1, 1).bits(2, 2).bits(0, 5).bits(30, 5).bits(15, 4).done()});

  // Dynamic blocks whose code length code gives symbols 0..18 all length 5
  // would be over-subscribed (19 codes of 5 bits fit 32 slots, so use 4).
  {
    BitWriter w;
    w.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(15, 4);  // 257, 1, 19 code length codes
    // Only 16 different four-bit codes exist, so 19 of them cannot be told apart.
    for (int i = 0; i < 19; ++i) w.bits(4, 3);                  // 19 codes of length 4: over-subscribed
    cases.push_back({"over-subscribed code length code", w.done()});
  }
  {
    BitWriter w;
    w.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(0, 4);  // 257, 1, 4 code length codes (16, 17, 18, 0)
    // A single one-bit code uses half of the code space. The other bit value would mean nothing,
    // and zlib refuses that for the code length code.
    w.bits(1, 3).bits(0, 3).bits(0, 3).bits(0, 3);             // only symbol 16, length 1: incomplete
    cases.push_back({"incomplete code length code", w.done()});
  }
  {
    // Code length code: symbols 16 and 0 of length 1 (16 -> code 1? canonical:
    // the lower symbol 0 gets code 0, 16 gets code 1).
    BitWriter w;
    w.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(0, 4);  // 257, 1, 4 codes
    w.bits(1, 3).bits(0, 3).bits(0, 3).bits(1, 3);             // 16: 1 bit, 17: -, 18: -, 0: 1 bit
    // Symbol 16 copies the previous length 3 to 6 times, and extra bits 0 mean 3. As the very
    // first symbol it has nothing to copy.
    w.code(1, 1).bits(0, 2);                                   // repeat with nothing before it
    cases.push_back({"repeat of no previous length", w.done()});
  }
  {
    // Symbol 18 (11-138 zeros) and 1 of length 1: 18 -> code 1, 1 -> code 0?
    // Order 16,17,18,0,8,7,9,6,10,5,11,4,12,3,13,2,14,1: 18 lengths 1, 1 length 1.
    BitWriter w;
    // Symbol 1 comes last in the transmission order listed above, so 14 + 4 = 18 entries are
    // needed to reach it.
    w.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(14, 4);  // 257, 1, 18 code length codes
    w.bits(0, 3).bits(0, 3).bits(1, 3);                         // 16 -, 17 -, 18: 1 bit
    for (int i = 0; i < 14; ++i) w.bits(0, 3);                  // 0 8 7 9 6 10 5 11 4 12 3 13 2 14 -
    w.bits(1, 3);                                               // 1: 1 bit (code 0; 18 gets code 1)
    // The seven extra bits add to a base of 11, so 127 + 11 = 138. Two such repeats make 276
    // lengths where the header announced 257 + 1 = 258.
    w.code(1, 1).bits(127, 7);                                  // 138 zeros
    w.code(1, 1).bits(127, 7);                                  // 138 more: past 258 lengths
    cases.push_back({"repeat past the last length", w.done()});
  }
  {
    // Lengths: symbols 0 and 1 of length 1, nothing else: no end-of-block code.
    BitWriter w;
    w.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(14, 4);  // 257, 1, 18 code length codes
    w.bits(0, 3).bits(0, 3).bits(1, 3);                         // 18: 1 bit
    for (int i = 0; i < 14; ++i) w.bits(0, 3);
    w.bits(1, 3);               // 1: 1 bit
    w.code(0, 1).code(0, 1);    // literal lengths 0, 1 = 1, 1
    w.code(1, 1).bits(127, 7);  // 138 zeros (2..139)
    // Here 106 + 11 = 117, and 2 + 138 + 117 + 1 = 258 fills the announced lengths exactly. The
    // two one-bit literal codes are complete as well, which leaves the zero length of symbol 256
    // as the fault.
    w.code(1, 1).bits(106, 7);  // 117 zeros (140..256), then 1 distance length
    w.code(0, 1);               // distance 0: length 1
    cases.push_back({"no end-of-block code", w.done()});
  }
  return cases;
}

TEST(Inflate, MalformedStreamsFailLikeZlib) {
  for (const Malformed& c : malformedStreams()) {
    // Checks the case itself against zlib first, so a mistake in the hand-built bits shows up as a
    // wrong case and not as a decoder failure.
    EXPECT_FALSE(zlibAccepts(c.stream)) << c.name << ": zlib accepts it, so the case is wrong";
    EXPECT_THROW(inflateAll(c.stream, 1 << 20), InflateError) << c.name;
  }
}

TEST(Inflate, HandBuiltValidStreams) {
  struct Valid {
    std::string name;
    Bytes stream;
    std::string expected;
  };
  // In the overlapping match just one byte exists when a copy of 257 begins, so the copy must read
  // bytes it has itself written: 1 + 257 = 258. The stored then fixed case checks that the next
  // header is read straight after the stored data.
  const std::vector<Valid> cases = {
      {"empty fixed block", BitWriter().bits(1, 1).bits(1, 2).fixedLiteral(256).done(), ""},
      {"empty stored block", BitWriter().bits(1, 1).bits(0, 2).bits(0, 5).bits(0, 16).bits(0xFFFF, 16).done(), ""},
      {"overlapping match, distance 1",
       BitWriter()
           .bits(1, 1)
           .bits(1, 2)
           .fixedLiteral('a')
           .fixedLiteral(284)
           .bits(30, 5)       // length 227 + 30 = 257
           .fixedDistance(0)  // distance 1
           .fixedLiteral(256)
           .done(),
       std::string(258, 'a')},
      {"stored then fixed",
       BitWriter()
           .bits(0, 1)
           .bits(0, 2)
           .bits(0, 5)
           .bits(2, 16)
           .bits(0xFFFF ^ 2, 16)
           .byte('h')
           .byte('i')
           .bits(1, 1)
           .bits(1, 2)
           .fixedLiteral('!')
           .fixedLiteral(256)
           .done(),
       "hi!"},
      {"trailing bytes after the final block are ignored",
       [] {
         // The block takes 3 + 8 + 7 = 18 bits and so three bytes; the added byte is the fourth.
         // Decoding must stop at the end code of the final block.
         Bytes b = BitWriter().bits(1, 1).bits(1, 2).fixedLiteral('k').fixedLiteral(256).done();
         b.push_back(0xFF);
         return b;
       }(),
       "k"},
  };
  for (const Valid& c : cases) {
    EXPECT_TRUE(zlibAccepts(c.stream)) << c.name;
    const Bytes out = inflateAll(c.stream, 1 << 20);
    EXPECT_EQ(std::string(out.begin(), out.end()), c.expected) << c.name;
  }
}

TEST(Inflate, TruncatedStreamsFailAtEveryCut) {
  const Bytes data = sheetXml(50);
  for (const int level : {0, 1, 6, 9}) {
    const Bytes stream = zlibDeflate(data, level, Z_DEFAULT_STRATEGY);
    // Cuts go from the empty stream upwards in steps of seven and stop at size - 2 at the latest,
    // so the last two bytes or more are missing. Level 0 puts cuts inside stored data, the other
    // levels inside Huffman-coded data.
    for (std::size_t cut = 0; cut + 1 < stream.size(); cut += 7) {
      const Bytes part(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut));
      EXPECT_THROW(inflateAll(part, 1 << 20), InflateError) << "level " << level << ", cut at " << cut;
    }
  }
}

TEST(Inflate, RandomBitFlipsNeverCrash) {
  const Bytes data = sheetXml(100);
  Bytes stream = zlibDeflate(data, 6, Z_DEFAULT_STRATEGY);
  std::mt19937 random(11);
  for (int i = 0; i < 400; ++i) {
    // Starts from the intact stream each time, so exactly one bit differs. With the fixed seed the
    // 400 damaged streams are the same on every run.
    Bytes damaged = stream;
    damaged[random() % damaged.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
    // A raw stream has no checksum, so a flipped bit may still decode to other bytes; the output
    // is therefore not compared, but zlib must accept the stream too. InflateError is the other
    // permitted outcome, and any other exception leaves the try block and fails the test.
    try {
      const Bytes out = inflateAll(damaged, 1 << 20);
      EXPECT_TRUE(zlibAccepts(damaged));
    } catch (const InflateError&) {
    }
  }
}

}  // namespace
}  // namespace lpr
