// BIFF8 record framing and the string layout shared by SST, LABEL, FORMAT,
// BOUNDSHEET8 and STRING records (XLUnicodeString and its rich form).
#include "import/xls/biff8_records.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "import/byte_readers.hpp"
#include "core/text/utf16.hpp"
#include "import/reader_error.hpp"

namespace lpr::biff8 {
namespace {

constexpr std::size_t kRecordHeaderSize = 4;  // id, length

// Option byte of an XLUnicodeString (MS-XLS 2.5.294, 2.5.293).
constexpr std::uint8_t kHighByte = 0x01;
constexpr std::uint8_t kExtended = 0x04;  // phonetic data follows the runs
constexpr std::uint8_t kRich = 0x08;      // formatting runs follow the characters
constexpr std::size_t kRichRunSize = 4;

[[noreturn]] void throwShortRecord() { throw ReaderError(XlsDamage::RecordCutShort); }

}  // namespace

// Bit 1 chooses integer or double, and bit 0 asks for the division by 100, which applies to both.
// For example, 0xC0E7 has both bits set: shifted right by two it is 12345, so the result is
// 123.45.
double decodeRk(std::uint32_t rk) {
  double value;
  // The cast to a signed type before the shift keeps negative numbers: 0xFFFFFFFE gives -1.
  if (rk & 0x02) {
    // A signed 30-bit integer in the upper bits.
    value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    // The two flag bits are cleared and the rest becomes the upper half of the double, its lower
    // 32 bits zero: 0x3FF00000 gives 1.0.
    const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 0x01) ? value / 100.0 : value;
}

RecordReader::RecordReader(std::span<const std::uint8_t> stream, std::size_t offset)
    : stream_(stream), offset_(offset) {}

// Fewer than four bytes left count as the end of the stream, not as damage. id() and data()
// describe a record only after this has returned true.
bool RecordReader::next() {
  if (offset_ + kRecordHeaderSize > stream_.size()) return false;
  id_ = readLittle16(stream_, offset_);
  const std::size_t length = readLittle16(stream_, offset_ + 2);
  const std::size_t start = offset_ + kRecordHeaderSize;
  if (length > stream_.size() - start) throwShortRecord();
  data_ = stream_.subspan(start, length);
  offset_ = start + length;
  return true;
}

// The fragments are views into the stream, so its bytes must outlive them. data() still gives only
// the first record's part afterwards, and next() goes on after the last CONTINUE taken.
std::vector<std::span<const std::uint8_t>> RecordReader::takeContinued() {
  std::vector<std::span<const std::uint8_t>> fragments{data_};
  while (offset_ + kRecordHeaderSize <= stream_.size() && readLittle16(stream_, offset_) == kContinue) {
    const std::size_t length = readLittle16(stream_, offset_ + 2);
    const std::size_t start = offset_ + kRecordHeaderSize;
    if (length > stream_.size() - start) throwShortRecord();
    fragments.push_back(stream_.subspan(start, length));
    offset_ = start + length;
  }
  return fragments;
}

ContinuedReader::ContinuedReader(std::vector<std::span<const std::uint8_t>> fragments)
    : fragments_(std::move(fragments)) {
  // The first fragment may be empty, so the position is settled before any read.
  advanceFragment();
}

void ContinuedReader::advanceFragment() {
  // Skips empty fragments so that the current one always has a byte left,
  // unless the data has ended.
  while (fragment_ < fragments_.size() && position_ >= fragments_[fragment_].size()) {
    ++fragment_;
    position_ = 0;
  }
}

// Zero only at the end of the data, because empty and used-up fragments are skipped after each
// read.
std::size_t ContinuedReader::available() const {
  return fragment_ < fragments_.size() ? fragments_[fragment_].size() - position_ : 0;
}

bool ContinuedReader::atEnd() const { return fragment_ >= fragments_.size(); }

std::uint8_t ContinuedReader::u8() {
  if (atEnd()) throwShortRecord();
  const std::uint8_t value = fragments_[fragment_][position_++];
  advanceFragment();
  return value;
}

// A value may straddle two fragments: with 0x34 last in one and 0x12 first in the next, the
// bytewise path gives 0x1234.
std::uint16_t ContinuedReader::u16() {
  if (available() >= 2) {
    const std::uint16_t value = readLittle16(fragments_[fragment_], position_);
    position_ += 2;
    advanceFragment();
    return value;
  }
  const std::uint16_t low = u8();
  return static_cast<std::uint16_t>(low | (u8() << 8));
}

std::uint32_t ContinuedReader::u32() {
  // Read in its own statement because the operands of | have no fixed order, and the low half must
  // be taken first.
  const std::uint32_t low = u16();
  return low | (static_cast<std::uint32_t>(u16()) << 16);
}

// Counts raw bytes across fragments and expects no option byte at a boundary, unlike
// readCharacters. Each round moves at least one byte, so the loop ends or throws.
void ContinuedReader::skip(std::uint64_t count) {
  while (count > 0) {
    if (atEnd()) throwShortRecord();
    const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(count, available()));
    position_ += step;
    count -= step;
    advanceFragment();
  }
}

void ContinuedReader::readCharacters(std::uint32_t count, bool highByte, std::string& out) {
  Utf8Appender appender(out);
  while (count > 0) {
    if (atEnd()) throwShortRecord();
    std::span<const std::uint8_t> data = fragments_[fragment_];
    const std::size_t width = highByte ? 2 : 1;
    // Takes only whole characters from this fragment. With five compressed characters due and
    // three bytes left, three are read here; if the next fragment's option byte is 1, the other
    // two take four bytes there.
    const std::size_t here = std::min<std::size_t>(count, available() / width);
    if (here == 0) throwShortRecord();  // a UTF-16 unit cut in half by the record boundary
    if (highByte) {
      for (std::size_t i = 0; i < here; ++i)
        appender.append(static_cast<char16_t>(readLittle16(data, position_ + 2 * i)));
    } else {
      for (std::size_t i = 0; i < here; ++i) appender.append(data[position_ + i]);
    }
    position_ += here * width;
    count -= static_cast<std::uint32_t>(here);
    // Must be worked out before advanceFragment, which resets the position when it moves on.
    const bool fragmentEnded = position_ >= data.size();
    advanceFragment();
    // When the last character ends exactly at the boundary no option byte is read, so the next
    // byte is left for whatever follows the characters.
    if (count > 0 && fragmentEnded) {
      // The characters go on in the next CONTINUE record, which starts with
      // its own option byte.
      highByte = (u8() & kHighByte) != 0;
    }
  }
}

std::string ContinuedReader::readUnicodeString(bool shortCount) {
  std::string text;
  appendUnicodeString(shortCount, text);
  return text;
}

// The sizes of the runs and phonetic data stand before the characters, the data itself after them,
// so both sizes are read first. If the record proves too short, out may already hold part of the
// text.
void ContinuedReader::appendUnicodeString(bool shortCount, std::string& out) {
  const std::uint32_t count = shortCount ? u8() : u16();
  const std::uint8_t options = u8();
  const std::uint32_t runs = (options & kRich) ? u16() : 0;
  const std::uint32_t extendedSize = (options & kExtended) ? u32() : 0;
  readCharacters(count, (options & kHighByte) != 0, out);
  // Skipping both blocks leaves the reader just past the string, ready for the next field: two
  // runs and ten phonetic bytes skip 8 and then 10 bytes.
  skip(static_cast<std::uint64_t>(runs) * kRichRunSize);
  skip(extendedSize);
}

}  // namespace lpr::biff8
