// BIFF8 records as they lie in a workbook stream: a 16-bit id, a 16-bit
// length and the data, with CONTINUE records carrying the rest of a long
// record. Strings split across CONTINUE records restart their option byte
// at each boundary; this layer hides that from the record parsers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lpr::biff8 {

// Record ids used by the reader (public BIFF8 documentation, MS-XLS 2.3).
inline constexpr std::uint16_t kFormula = 0x0006;
inline constexpr std::uint16_t kEof = 0x000A;
inline constexpr std::uint16_t kDateMode = 0x0022;
inline constexpr std::uint16_t kFilePass = 0x002F;
inline constexpr std::uint16_t kContinue = 0x003C;
inline constexpr std::uint16_t kBoundSheet = 0x0085;
inline constexpr std::uint16_t kMulRk = 0x00BD;
inline constexpr std::uint16_t kMulBlank = 0x00BE;
inline constexpr std::uint16_t kRString = 0x00D6;
inline constexpr std::uint16_t kXf = 0x00E0;
inline constexpr std::uint16_t kSst = 0x00FC;
inline constexpr std::uint16_t kLabelSst = 0x00FD;
inline constexpr std::uint16_t kDimensions = 0x0200;
inline constexpr std::uint16_t kBlank = 0x0201;
inline constexpr std::uint16_t kNumber = 0x0203;
inline constexpr std::uint16_t kLabel = 0x0204;
inline constexpr std::uint16_t kBoolErr = 0x0205;
inline constexpr std::uint16_t kString = 0x0207;
inline constexpr std::uint16_t kRk = 0x027E;
inline constexpr std::uint16_t kFormat = 0x041E;
// BOF of each BIFF generation: BIFF2, BIFF3, BIFF4, and BIFF5/BIFF8 (told
// apart by the version field, 0x0500 or 0x0600).
inline constexpr std::uint16_t kBofBiff2 = 0x0009;
inline constexpr std::uint16_t kBofBiff3 = 0x0209;
inline constexpr std::uint16_t kBofBiff4 = 0x0409;
inline constexpr std::uint16_t kBof = 0x0809;
inline constexpr std::uint16_t kBiff8Version = 0x0600;

inline bool isBof(std::uint16_t id) { return id == kBof || id == kBofBiff2 || id == kBofBiff3 || id == kBofBiff4; }

// The number held in an RK value: a 30-bit signed integer or the top 30 bits
// of a double, divided by 100 when the lowest bit is set.
double decodeRk(std::uint32_t rk);

// Walks the records of a stream from an offset. A record whose length runs
// past the end of the stream is a damaged file.
class RecordReader {
 public:
  RecordReader(std::span<const std::uint8_t> stream, std::size_t offset);

  // Moves to the next record; false at the end of the stream.
  bool next();

  std::uint16_t id() const { return id_; }
  std::span<const std::uint8_t> data() const { return data_; }

  // The current record's data followed by the data of each CONTINUE record
  // right after it; those CONTINUE records are consumed.
  std::vector<std::span<const std::uint8_t>> takeContinued();

 private:
  std::span<const std::uint8_t> stream_;
  std::size_t offset_;
  std::uint16_t id_ = 0;
  std::span<const std::uint8_t> data_;
};

// Reads the fields of a record and its continuations as one sequence of
// bytes. Reading past the last byte is a damaged file.
class ContinuedReader {
 public:
  explicit ContinuedReader(std::vector<std::span<const std::uint8_t>> fragments);

  bool atEnd() const;
  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  void skip(std::uint64_t count);

  // Appends, as UTF-8, `count` characters of a string's character array,
  // compressed (one byte each, U+0000-U+00FF) or UTF-16LE as `highByte`
  // says. Where the array crosses into the next fragment, that fragment
  // starts with a fresh option byte whose lowest bit says which form follows.
  void readCharacters(std::uint32_t count, bool highByte, std::string& out);

  // A string with a 16-bit (XLUnicodeString) or 8-bit (ShortXLUnicodeString)
  // character count and an option byte; rich-text runs and phonetic data, if
  // flagged, are skipped.
  std::string readUnicodeString(bool shortCount);
  void appendUnicodeString(bool shortCount, std::string& out);

 private:
  void advanceFragment();
  std::size_t available() const;

  std::vector<std::span<const std::uint8_t>> fragments_;
  std::size_t fragment_ = 0;
  std::size_t position_ = 0;
};

}  // namespace lpr::biff8
