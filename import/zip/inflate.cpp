// Raw DEFLATE decoding (RFC 1951). A 64-bit bit buffer refilled a word at a
// time, table-driven Huffman decoding (an 11-bit primary table for literals
// and lengths, 8 bits for distances, subtables for longer codes) and word-wise
// match copies while far from the ends of input and output; a careful
// symbol-by-symbol path near the ends. Every read of input and every reach
// back into history is checked before it happens.
#include "import/zip/inflate.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "import/byte_readers.hpp"

namespace lpr {
namespace {

constexpr unsigned kMaxCodeLength = 15;
constexpr unsigned kLitlenTableBits = 11;
constexpr unsigned kDistanceTableBits = 8;
constexpr unsigned kPrecodeTableBits = 7;
// Primary table plus the most subtable space a valid code can need, from
// zlib's "enough" program: enough 288 11 15 -> 2342, enough 32 8 15 -> 402.
constexpr std::size_t kLitlenTableSize = 2342;
constexpr std::size_t kDistanceTableSize = 402;
constexpr std::size_t kPrecodeTableSize = std::size_t{1} << kPrecodeTableBits;
constexpr unsigned kMaxLitlenSymbols = 288;
constexpr unsigned kMaxDistanceSymbols = 32;
constexpr unsigned kPrecodeSymbols = 19;
constexpr unsigned kEndOfBlockSymbol = 256;
constexpr unsigned kMaxMatchLength = 258;
constexpr unsigned kMaxLengthExtraBits = 5;
constexpr unsigned kMaxDistanceExtraBits = 13;

// The fast loop refills its 64-bit buffer to at least this many bits, a byte
// at a time short of overflowing it.
constexpr unsigned kRefillBits = 56;
// One refill covers a whole match: a length code with its extra bits and a
// distance code with its extra bits (15 + 5 + 15 + 13 = 48).
static_assert(2 * kMaxCodeLength + kMaxLengthExtraBits + kMaxDistanceExtraBits <= kRefillBits);
// After the longest literal/length code, enough bits remain to look a second
// literal up in the primary table without refilling.
static_assert(kRefillBits - kMaxCodeLength >= kLitlenTableBits);
// The careful path adds whole bytes until it holds a longest code: that must
// fit the buffer with up to seven bits already in it.
static_assert(kMaxCodeLength + 7 <= 64);
// Table entries keep the bits to consume in four bits and a subtable's size
// or a value's extra bits in eight.
static_assert(kMaxCodeLength < 16 && kMaxDistanceExtraBits < 256);

// A table entry: value (literal byte, length or distance base, subtable
// start) in bits 16-31, extra-bit count or subtable bits in 8-15, kind in
// 4-7, bits to consume in 0-3.
enum EntryKind : std::uint32_t { kLiteral = 0, kValue = 1, kEndOfBlock = 2, kSubtable = 3, kInvalid = 4 };

constexpr std::uint32_t makeEntry(std::uint32_t value, std::uint32_t extra, std::uint32_t kind, std::uint32_t length) {
  return value << 16 | extra << 8 | kind << 4 | length;
}
constexpr unsigned entryLength(std::uint32_t e) { return e & 15u; }
constexpr unsigned entryKind(std::uint32_t e) { return (e >> 4) & 15u; }
constexpr unsigned entryExtra(std::uint32_t e) { return (e >> 8) & 0xFFu; }
constexpr unsigned entryValue(std::uint32_t e) { return e >> 16; }
constexpr std::uint64_t lowBits(std::uint64_t bits, unsigned count) { return bits & ((std::uint64_t{1} << count) - 1); }

// RFC 1951, 3.2.5: length codes 257-285 and distance codes 0-29.
constexpr std::array<std::uint16_t, 29> kLengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistanceBase{1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                                      33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                                      1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistanceExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                      6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
static_assert(*std::max_element(kLengthExtra.begin(), kLengthExtra.end()) == kMaxLengthExtraBits);
static_assert(*std::max_element(kDistanceExtra.begin(), kDistanceExtra.end()) == kMaxDistanceExtraBits);
// The order in which code length code lengths are sent (RFC 1951, 3.2.7).
constexpr std::array<std::uint8_t, kPrecodeSymbols> kPrecodeOrder{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                  11, 4,  12, 3, 13, 2, 14, 1, 15};

struct SymbolEntries {
  std::array<std::uint32_t, kMaxLitlenSymbols> litlen{};
  std::array<std::uint32_t, kMaxDistanceSymbols> distance{};
  std::array<std::uint32_t, kPrecodeSymbols> precode{};
};

SymbolEntries makeSymbolEntries() {
  SymbolEntries s;
  for (unsigned i = 0; i < 256; ++i) s.litlen[i] = makeEntry(i, 0, kLiteral, 0);
  s.litlen[kEndOfBlockSymbol] = makeEntry(0, 0, kEndOfBlock, 0);
  for (unsigned i = 0; i < kLengthBase.size(); ++i)
    s.litlen[257 + i] = makeEntry(kLengthBase[i], kLengthExtra[i], kValue, 0);
  s.litlen[286] = s.litlen[287] = makeEntry(0, 0, kInvalid, 0);
  for (unsigned i = 0; i < kDistanceBase.size(); ++i)
    s.distance[i] = makeEntry(kDistanceBase[i], kDistanceExtra[i], kValue, 0);
  s.distance[30] = s.distance[31] = makeEntry(0, 0, kInvalid, 0);
  for (unsigned i = 0; i < kPrecodeSymbols; ++i) s.precode[i] = makeEntry(i, 0, kLiteral, 0);
  return s;
}

const SymbolEntries& symbolEntries() {
  static const SymbolEntries entries = makeSymbolEntries();
  return entries;
}

unsigned reverseBits(unsigned code, unsigned length) {
  unsigned reversed = 0;
  for (unsigned i = 0; i < length; ++i) {
    reversed = (reversed << 1) | (code & 1u);
    code >>= 1;
  }
  return reversed;
}

// Builds the decoding table of a canonical Huffman code from its code
// lengths. False for lengths that are not a valid code: over-subscribed, or
// incomplete other than a literal/length or distance code with a single
// one-bit code; an empty distance code is valid (every use of it fails).
bool buildTable(std::uint32_t* table, std::size_t tableSize, unsigned tableBits, const std::uint8_t* lengths,
                unsigned symbolCount, const std::uint32_t* entries, bool isPrecode) {
  std::array<unsigned, kMaxCodeLength + 1> counts{};
  for (unsigned s = 0; s < symbolCount; ++s) ++counts[lengths[s]];
  counts[0] = 0;
  unsigned maxLength = 0;
  for (unsigned length = kMaxCodeLength; length > 0; --length) {
    if (counts[length] != 0) {
      maxLength = length;
      break;
    }
  }
  const std::size_t primarySize = std::size_t{1} << tableBits;
  const std::uint32_t invalid = makeEntry(0, 0, kInvalid, 1);
  if (maxLength == 0) {
    if (isPrecode) return false;
    std::fill(table, table + primarySize, invalid);
    return true;
  }
  int left = 1;
  for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
    left = left * 2 - static_cast<int>(counts[length]);
    if (left < 0) return false;  // over-subscribed
  }
  if (left > 0) {
    if (isPrecode || maxLength != 1) return false;  // incomplete
    std::fill(table, table + primarySize, invalid);
  }

  std::array<unsigned, kMaxCodeLength + 2> nextCode{};
  std::array<unsigned, kMaxCodeLength + 2> offsets{};
  unsigned code = 0;
  for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
    code = (code + counts[length - 1]) << 1;
    nextCode[length] = code;
    offsets[length + 1] = offsets[length] + counts[length];
  }
  std::array<std::uint16_t, kMaxLitlenSymbols> sorted{};
  unsigned total = 0;
  for (unsigned s = 0; s < symbolCount; ++s) {
    if (lengths[s] != 0) {
      sorted[offsets[lengths[s]]++] = static_cast<std::uint16_t>(s);
      ++total;
    }
  }

  std::array<unsigned, kMaxCodeLength + 1> remaining = counts;
  std::size_t nextFree = primarySize;
  std::size_t currentPrefix = primarySize;  // none yet
  std::size_t subtableStart = 0;
  unsigned subtableBits = 0;
  for (unsigned i = 0; i < total; ++i) {
    const unsigned symbol = sorted[i];
    const unsigned length = lengths[symbol];
    const unsigned reversed = reverseBits(nextCode[length]++, length);
    if (length <= tableBits) {
      const std::uint32_t e = entries[symbol] | length;
      for (std::size_t j = reversed; j < primarySize; j += std::size_t{1} << length) table[j] = e;
    } else {
      const std::size_t prefix = reversed & (primarySize - 1);
      if (prefix != currentPrefix) {
        // The smallest subtable that the remaining codes with this prefix fill.
        unsigned bits = length - tableBits;
        int room = 1 << bits;
        while (bits + tableBits < maxLength) {
          room -= static_cast<int>(remaining[bits + tableBits]);
          if (room <= 0) break;
          ++bits;
          room <<= 1;
        }
        subtableBits = bits;
        subtableStart = nextFree;
        nextFree += std::size_t{1} << bits;
        if (nextFree > tableSize) return false;
        table[prefix] = makeEntry(static_cast<std::uint32_t>(subtableStart), bits, kSubtable, tableBits);
        currentPrefix = prefix;
      }
      const std::uint32_t e = entries[symbol] | (length - tableBits);
      for (std::size_t j = reversed >> tableBits; j < (std::size_t{1} << subtableBits);
           j += std::size_t{1} << (length - tableBits)) {
        table[subtableStart + j] = e;
      }
    }
    --remaining[length];
  }
  return true;
}

struct FixedTables {
  std::array<std::uint32_t, kLitlenTableSize> litlen{};
  std::array<std::uint32_t, kDistanceTableSize> distance{};
};

FixedTables makeFixedTables() {
  // RFC 1951, 3.2.6.
  FixedTables t;
  std::array<std::uint8_t, kMaxLitlenSymbols> lengths{};
  std::fill(lengths.begin(), lengths.begin() + 144, std::uint8_t{8});
  std::fill(lengths.begin() + 144, lengths.begin() + 256, std::uint8_t{9});
  std::fill(lengths.begin() + 256, lengths.begin() + 280, std::uint8_t{7});
  std::fill(lengths.begin() + 280, lengths.end(), std::uint8_t{8});
  buildTable(t.litlen.data(), t.litlen.size(), kLitlenTableBits, lengths.data(), kMaxLitlenSymbols,
             symbolEntries().litlen.data(), false);
  std::array<std::uint8_t, kMaxDistanceSymbols> distanceLengths{};
  distanceLengths.fill(5);
  buildTable(t.distance.data(), t.distance.size(), kDistanceTableBits, distanceLengths.data(), kMaxDistanceSymbols,
             symbolEntries().distance.data(), false);
  return t;
}

const FixedTables& fixedTables() {
  static const FixedTables tables = makeFixedTables();
  return tables;
}

// The fast loop's bit buffer: the low `count` bits of `bits` are the next
// bits of the stream, first bit lowest.
struct BitWindow {
  std::uint64_t bits;
  unsigned count;

  // Drops the n bits just used.
  void consume(unsigned n) {
    bits >>= n;
    count -= n;
  }
  // The next n bits as a number, consumed.
  unsigned take(unsigned n) {
    const auto value = static_cast<unsigned>(lowBits(bits, n));
    consume(n);
    return value;
  }
};

[[noreturn]] void fail(const char* what) { throw InflateError(what); }

}  // namespace

struct Inflater::State {
  enum class Phase { BlockHeader, Stored, Huffman, Done };

  const std::uint8_t* in;
  const std::uint8_t* inEnd;
  std::uint64_t bitBuffer = 0;
  unsigned bitCount = 0;
  unsigned overrun = 0;  // zero bytes supplied past the end of input
  Phase phase = Phase::BlockHeader;
  bool lastBlock = false;
  std::uint32_t storedRemaining = 0;
  unsigned pendingLength = 0;
  unsigned pendingDistance = 0;
  std::uint64_t totalOutput = 0;
  const std::uint32_t* litlen = nullptr;
  const std::uint32_t* distance = nullptr;
  std::array<std::uint32_t, kLitlenTableSize> dynamicLitlen{};
  std::array<std::uint32_t, kDistanceTableSize> dynamicDistance{};

  // Symbol-by-symbol bit reading; past the end of input it supplies zero
  // bytes, and checkOverrun() fails once any of them has been consumed.
  void need(unsigned count) {
    while (bitCount < count) {
      if (in < inEnd) {
        bitBuffer |= std::uint64_t{*in++} << bitCount;
      } else {
        ++overrun;
      }
      bitCount += 8;
    }
  }
  void consume(unsigned count) {
    bitBuffer >>= count;
    bitCount -= count;
  }
  unsigned take(unsigned count) {
    need(count);
    const auto value = static_cast<unsigned>(lowBits(bitBuffer, count));
    consume(count);
    return value;
  }
  void checkOverrun() const {
    if (overrun * 8 > bitCount) fail("truncated stream");
  }
  std::uint32_t peekSymbol(const std::uint32_t* table, unsigned tableBits) {
    need(kMaxCodeLength);
    std::uint32_t e = table[lowBits(bitBuffer, tableBits)];
    if (entryKind(e) == kSubtable) e = table[entryValue(e) + lowBits(bitBuffer >> tableBits, entryExtra(e))];
    return e;
  }
  std::uint32_t decodeSymbol(const std::uint32_t* table, unsigned tableBits) {
    need(kMaxCodeLength);
    std::uint32_t e = table[lowBits(bitBuffer, tableBits)];
    if (entryKind(e) == kSubtable) {
      consume(tableBits);
      e = table[entryValue(e) + lowBits(bitBuffer, entryExtra(e))];
    }
    consume(entryLength(e));
    return e;
  }

  void endBlock() { phase = lastBlock ? Phase::Done : Phase::BlockHeader; }

  void readBlockHeader() {
    lastBlock = take(1) != 0;
    const unsigned type = take(2);
    checkOverrun();
    switch (type) {
      case 0:
        startStoredBlock();
        break;
      case 1:
        litlen = fixedTables().litlen.data();
        distance = fixedTables().distance.data();
        phase = Phase::Huffman;
        break;
      case 2:
        readDynamicTables();
        litlen = dynamicLitlen.data();
        distance = dynamicDistance.data();
        phase = Phase::Huffman;
        break;
      default:
        fail("invalid block type");
    }
  }

  void startStoredBlock() {
    // Skip to the byte boundary and give back whole bytes still buffered.
    consume(bitCount % 8);
    while (bitCount >= 8) {
      if (overrun > 0) {
        --overrun;
      } else {
        --in;
      }
      bitCount -= 8;
    }
    bitBuffer = 0;
    if (overrun > 0 || inEnd - in < 4) fail("truncated stream");
    const unsigned length = in[0] | unsigned{in[1]} << 8;
    const unsigned complement = in[2] | unsigned{in[3]} << 8;
    in += 4;
    if ((length ^ 0xFFFFu) != complement) fail("invalid stored block lengths");
    storedRemaining = length;
    phase = Phase::Stored;
  }

  void readDynamicTables() {
    const unsigned litlenCount = take(5) + 257;
    const unsigned distanceCount = take(5) + 1;
    const unsigned precodeCount = take(4) + 4;
    if (litlenCount > 286 || distanceCount > 30) fail("too many length or distance symbols");

    std::array<std::uint8_t, kPrecodeSymbols> precodeLengths{};
    for (unsigned i = 0; i < precodeCount; ++i) precodeLengths[kPrecodeOrder[i]] = static_cast<std::uint8_t>(take(3));
    checkOverrun();
    std::array<std::uint32_t, kPrecodeTableSize> precode{};
    if (!buildTable(precode.data(), precode.size(), kPrecodeTableBits, precodeLengths.data(), kPrecodeSymbols,
                    symbolEntries().precode.data(), true)) {
      fail("invalid code lengths set");
    }

    std::array<std::uint8_t, kMaxLitlenSymbols + kMaxDistanceSymbols> lengths{};
    const unsigned total = litlenCount + distanceCount;
    unsigned have = 0;
    while (have < total) {
      const unsigned symbol = entryValue(decodeSymbol(precode.data(), kPrecodeTableBits));
      if (symbol < 16) {
        lengths[have++] = static_cast<std::uint8_t>(symbol);
      } else {
        std::uint8_t value = 0;
        unsigned repeat = 0;
        if (symbol == 16) {
          if (have == 0) fail("invalid bit length repeat");
          value = lengths[have - 1];
          repeat = 3 + take(2);
        } else if (symbol == 17) {
          repeat = 3 + take(3);
        } else {
          repeat = 11 + take(7);
        }
        if (have + repeat > total) fail("invalid bit length repeat");
        std::fill_n(lengths.begin() + have, repeat, value);
        have += repeat;
      }
      checkOverrun();
    }
    if (lengths[kEndOfBlockSymbol] == 0) fail("invalid code -- missing end-of-block");
    if (!buildTable(dynamicLitlen.data(), dynamicLitlen.size(), kLitlenTableBits, lengths.data(), litlenCount,
                    symbolEntries().litlen.data(), false)) {
      fail("invalid literal/lengths set");
    }
    if (!buildTable(dynamicDistance.data(), dynamicDistance.size(), kDistanceTableBits, lengths.data() + litlenCount,
                    distanceCount, symbolEntries().distance.data(), false)) {
      fail("invalid distances set");
    }
  }

  // Copies a match one byte at a time (overlap-safe), as much as fits.
  static std::uint8_t* copyMatchCareful(std::uint8_t* out, unsigned length, unsigned matchDistance) {
    const std::uint8_t* from = out - matchDistance;
    for (unsigned i = 0; i < length; ++i) out[i] = from[i];
    return out + length;
  }

  // Decodes Huffman symbols until the block ends or the output is full.
  std::uint8_t* decodeHuffman(std::uint8_t* out, std::uint8_t* const outEnd, const std::uint8_t* const lowest) {
    if (pendingLength > 0) {
      if (pendingDistance > static_cast<std::size_t>(out - lowest)) fail("invalid distance too far back");
      const auto n =
          static_cast<unsigned>(std::min<std::size_t>(pendingLength, static_cast<std::size_t>(outEnd - out)));
      out = copyMatchCareful(out, n, pendingDistance);
      pendingLength -= n;
      if (pendingLength > 0) return out;
    }

    // Fast loop: at least 8 bytes of input for a word refill, and room for
    // the longest match plus the overshoot of word-wise copies.
    constexpr std::size_t kOutputMargin = kMaxMatchLength + 32;
    if (inEnd - in > 8 && static_cast<std::size_t>(outEnd - out) > kOutputMargin) {
      const std::uint8_t* const inFastEnd = inEnd - 8;
      std::uint8_t* const outFastEnd = outEnd - kOutputMargin;
      const std::uint8_t* inPos = in;
      BitWindow window{bitBuffer, bitCount};
      const std::uint32_t* const litlenTable = litlen;
      const std::uint32_t* const distanceTable = distance;
      bool blockEnded = false;
      while (inPos < inFastEnd && out < outFastEnd) {
        // Refill to 56-63 bits (see kRefillBits).
        window.bits |= readLittle64(inPos) << window.count;
        inPos += (63 - window.count) >> 3;
        window.count |= kRefillBits;

        std::uint32_t e = litlenTable[lowBits(window.bits, kLitlenTableBits)];
        if (entryKind(e) == kSubtable) {
          window.consume(kLitlenTableBits);
          e = litlenTable[entryValue(e) + lowBits(window.bits, entryExtra(e))];
        }
        window.consume(entryLength(e));
        if (entryKind(e) == kLiteral) {
          *out++ = static_cast<std::uint8_t>(entryValue(e));
          // Room for one more primary-table literal without a refill.
          const std::uint32_t next = litlenTable[lowBits(window.bits, kLitlenTableBits)];
          if (entryKind(next) == kLiteral) {
            window.consume(entryLength(next));
            *out++ = static_cast<std::uint8_t>(entryValue(next));
          }
          continue;
        }
        if (entryKind(e) == kEndOfBlock) {
          blockEnded = true;
          break;
        }
        if (entryKind(e) != kValue) fail("invalid literal/length code");
        const unsigned length = entryValue(e) + window.take(entryExtra(e));

        e = distanceTable[lowBits(window.bits, kDistanceTableBits)];
        if (entryKind(e) == kSubtable) {
          window.consume(kDistanceTableBits);
          e = distanceTable[entryValue(e) + lowBits(window.bits, entryExtra(e))];
        }
        window.consume(entryLength(e));
        if (entryKind(e) != kValue) fail("invalid distance code");
        const unsigned matchDistance = entryValue(e) + window.take(entryExtra(e));
        if (matchDistance > static_cast<std::size_t>(out - lowest)) fail("invalid distance too far back");

        std::uint8_t* const end = out + length;
        const std::uint8_t* from = out - matchDistance;
        if (matchDistance >= 16) {
          do {
            std::memcpy(out, from, 16);
            out += 16;
            from += 16;
          } while (out < end);
        } else if (matchDistance >= 8) {
          do {
            std::memcpy(out, from, 8);
            out += 8;
            from += 8;
          } while (out < end);
        } else if (matchDistance == 1) {
          std::memset(out, *from, length);
        } else {
          for (std::uint8_t* p = out; p < end; ++p) *p = *from++;
        }
        out = end;
      }
      in = inPos;
      bitBuffer = lowBits(window.bits, window.count);
      bitCount = window.count;
      if (blockEnded) {
        endBlock();
        return out;
      }
    }

    // Careful loop near the ends.
    for (;;) {
      if (out == outEnd) {
        // Full: only an end of block can still be taken.
        const std::uint32_t e = peekSymbol(litlen, kLitlenTableBits);
        if (entryKind(e) == kEndOfBlock) {
          decodeSymbol(litlen, kLitlenTableBits);
          checkOverrun();
          endBlock();
        }
        return out;
      }
      std::uint32_t e = decodeSymbol(litlen, kLitlenTableBits);
      if (entryKind(e) == kLiteral) {
        checkOverrun();
        *out++ = static_cast<std::uint8_t>(entryValue(e));
        continue;
      }
      if (entryKind(e) == kEndOfBlock) {
        checkOverrun();
        endBlock();
        return out;
      }
      if (entryKind(e) != kValue) fail("invalid literal/length code");
      const unsigned length = entryValue(e) + take(entryExtra(e));
      e = decodeSymbol(distance, kDistanceTableBits);
      if (entryKind(e) != kValue) fail("invalid distance code");
      const unsigned matchDistance = entryValue(e) + take(entryExtra(e));
      checkOverrun();
      if (matchDistance > static_cast<std::size_t>(out - lowest)) fail("invalid distance too far back");
      const auto n = static_cast<unsigned>(std::min<std::size_t>(length, static_cast<std::size_t>(outEnd - out)));
      out = copyMatchCareful(out, n, matchDistance);
      if (n < length) {
        pendingLength = length - n;
        pendingDistance = matchDistance;
        return out;
      }
    }
  }

  std::uint8_t* run(std::uint8_t* out, std::uint8_t* const outEnd, const std::uint8_t* const lowest) {
    for (;;) {
      switch (phase) {
        case Phase::Done:
          return out;
        case Phase::BlockHeader:
          readBlockHeader();
          break;
        case Phase::Stored: {
          const auto n = static_cast<std::uint32_t>(
              std::min<std::size_t>(storedRemaining, static_cast<std::size_t>(outEnd - out)));
          if (static_cast<std::size_t>(inEnd - in) < n) fail("truncated stream");
          if (n > 0) std::memcpy(out, in, n);
          in += n;
          out += n;
          storedRemaining -= n;
          if (storedRemaining == 0) {
            endBlock();
          } else {
            return out;
          }
          break;
        }
        case Phase::Huffman:
          out = decodeHuffman(out, outEnd, lowest);
          if (phase == Phase::Huffman) return out;  // output full
          break;
      }
    }
  }
};

Inflater::Inflater(std::span<const std::uint8_t> input) : state_(std::make_unique<State>()) {
  state_->in = input.data();
  state_->inEnd = input.data() + input.size();
}

Inflater::~Inflater() = default;

std::size_t Inflater::decode(std::uint8_t* buffer, std::size_t position, std::size_t capacity) {
  State& s = *state_;
  std::uint8_t* const start = buffer + position;
  const std::size_t history = static_cast<std::size_t>(std::min<std::uint64_t>(position, s.totalOutput));
  std::uint8_t* const end = s.run(start, buffer + capacity, start - history);
  s.totalOutput += static_cast<std::uint64_t>(end - start);
  return static_cast<std::size_t>(end - buffer);
}

bool Inflater::finished() const { return state_->phase == State::Phase::Done; }

std::uint64_t Inflater::totalOutput() const { return state_->totalOutput; }

std::vector<std::uint8_t> inflateAll(std::span<const std::uint8_t> input, std::size_t maxOutput) {
  Inflater inflater(input);
  std::vector<std::uint8_t> out;
  std::size_t size = 0;
  std::size_t capacity = std::min<std::size_t>(maxOutput, std::max<std::size_t>(input.size() * 4, 4096));
  while (true) {
    out.resize(capacity);
    size = inflater.decode(out.data(), size, capacity);
    if (inflater.finished()) break;
    if (capacity >= maxOutput) throw InflateError("output larger than " + std::to_string(maxOutput) + " bytes");
    capacity = std::min(maxOutput, capacity * 2);
  }
  out.resize(size);
  return out;
}

}  // namespace lpr
