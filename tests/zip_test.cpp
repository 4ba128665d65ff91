// The ZIP container: directory search, stored and deflated entries, data
// descriptors, ZIP64 fields, streaming, and archives damaged field by field.
#include "import/zip/zip.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "import/zip/zip_error.hpp"
#include "import/zip/crc32.hpp"
#include "test_support.hpp"
#include "zlib_reference.hpp"

namespace lpr {
namespace {

using testing::Bytes;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

struct EntryLayout {
  std::string name;
  std::string content;
  bool deflate = true;
  bool dataDescriptor = false;  // flag bit 3: sizes and CRC after the data, zero in the local header
  bool zip64 = false;           // sizes and offset saturated, real values in the ZIP64 extra field
};

struct ArchiveLayout {
  std::vector<EntryLayout> entries;
  std::string comment;
  bool zip64End = false;  // ZIP64 end record and locator, saturated classic end record
};

class Writer {
 public:
  void u16(std::uint32_t v) { testing::append16(bytes, v); }
  void u32(std::uint32_t v) { testing::append32(bytes, v); }
  void u64(std::uint64_t v) { testing::append64(bytes, v); }
  void text(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); }
  void raw(const Bytes& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
  Bytes bytes;
};

Bytes buildArchive(const ArchiveLayout& layout) {
  Writer w;
  std::vector<std::uint64_t> offsets;
  std::vector<Bytes> stored;
  for (const EntryLayout& e : layout.entries) {
    const Bytes data = bytesOf(e.content);
    stored.push_back(e.deflate ? zlibDeflateRaw(data, 6) : data);
    offsets.push_back(w.bytes.size());
    const std::uint32_t crc = updateCrc32(0, data);
    w.u32(0x04034B50);                                                               // local file header signature
    w.u16(e.zip64 ? 45 : 20);                                                        // version needed
    w.u16(e.dataDescriptor ? 8 : 0);                                                 // flags
    w.u16(e.deflate ? 8 : 0);                                                        // method
    w.u32(0);                                                                        // time and date
    w.u32(e.dataDescriptor ? 0 : crc);                                               // CRC-32
    w.u32(e.dataDescriptor ? 0 : static_cast<std::uint32_t>(stored.back().size()));  // compressed size
    w.u32(e.dataDescriptor ? 0 : static_cast<std::uint32_t>(data.size()));           // uncompressed size
    w.u16(static_cast<unsigned>(e.name.size()));                                     // name length
    w.u16(0);                                                                        // extra length
    w.text(e.name);
    w.raw(stored.back());
    if (e.dataDescriptor) {
      w.u32(0x08074B50);  // data descriptor signature
      w.u32(crc);
      w.u32(static_cast<std::uint32_t>(stored.back().size()));
      w.u32(static_cast<std::uint32_t>(data.size()));
    }
  }
  const std::uint64_t directoryOffset = w.bytes.size();
  for (std::size_t i = 0; i < layout.entries.size(); ++i) {
    const EntryLayout& e = layout.entries[i];
    const Bytes data = bytesOf(e.content);
    w.u32(0x02014B50);                                                           // central directory header signature
    w.u16(45);                                                                   // version made by
    w.u16(e.zip64 ? 45 : 20);                                                    // version needed
    w.u16(e.dataDescriptor ? 8 : 0);                                             // flags
    w.u16(e.deflate ? 8 : 0);                                                    // method
    w.u32(0);                                                                    // time and date
    w.u32(updateCrc32(0, data));                                                 // CRC-32
    w.u32(e.zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(stored[i].size()));  // compressed size
    w.u32(e.zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(data.size()));       // uncompressed size
    w.u16(static_cast<unsigned>(e.name.size()));                                 // name length
    w.u16(e.zip64 ? 4 + 24 : 0);                                                 // extra length
    w.u16(0);                                                                    // comment length
    w.u16(0);                                                                    // disk number start
    w.u16(0);                                                                    // internal attributes
    w.u32(0);                                                                    // external attributes
    w.u32(e.zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(offsets[i]));        // local header offset
    w.text(e.name);
    if (e.zip64) {
      w.u16(0x0001);  // ZIP64 extended information
      w.u16(24);
      w.u64(data.size());
      w.u64(stored[i].size());
      w.u64(offsets[i]);
    }
  }
  const std::uint64_t directorySize = w.bytes.size() - directoryOffset;
  if (layout.zip64End) {
    const std::uint64_t zip64EndOffset = w.bytes.size();
    w.u32(0x06064B50);             // ZIP64 end of central directory signature
    w.u64(44);                     // size of the rest of the record
    w.u16(45);                     // version made by
    w.u16(45);                     // version needed
    w.u32(0);                      // this disk
    w.u32(0);                      // disk with the directory
    w.u64(layout.entries.size());  // entries on this disk
    w.u64(layout.entries.size());  // entries in total
    w.u64(directorySize);          // directory size
    w.u64(directoryOffset);        // directory offset
    w.u32(0x07064B50);             // ZIP64 end locator signature
    w.u32(0);                      // disk with the ZIP64 end record
    w.u64(zip64EndOffset);         // its offset
    w.u32(1);                      // number of disks
  }
  w.u32(0x06054B50);                                                               // end of central directory signature
  w.u16(0);                                                                        // this disk
  w.u16(0);                                                                        // disk with the directory
  w.u16(layout.zip64End ? 0xFFFF : static_cast<unsigned>(layout.entries.size()));  // entries on this disk
  w.u16(layout.zip64End ? 0xFFFF : static_cast<unsigned>(layout.entries.size()));  // entries in total
  w.u32(layout.zip64End ? 0xFFFFFFFF : static_cast<std::uint32_t>(directorySize));
  w.u32(layout.zip64End ? 0xFFFFFFFF : static_cast<std::uint32_t>(directoryOffset));
  w.u16(static_cast<unsigned>(layout.comment.size()));  // comment length
  w.text(layout.comment);
  return w.bytes;
}

std::string readAll(const ZipArchive& zip, const std::string& name) {
  const ZipEntry* entry = zip.find(name);
  if (entry == nullptr) return "(missing)";
  const Bytes out = zip.read(*entry, 1 << 20);
  return std::string(out.begin(), out.end());
}

// Streams the entry, consuming only a few bytes at a time.
std::string streamAll(const ZipArchive& zip, const std::string& name) {
  ZipEntryStream stream(zip, *zip.find(name));
  std::string out;
  for (;;) {
    const bool more = stream.fill();
    const auto available = stream.available();
    const std::size_t take = more ? available.size() / 3 : available.size();
    out.append(reinterpret_cast<const char*>(available.data()), take);
    stream.consume(take);
    if (!more) break;
  }
  return out;
}

// The kind of failure of reading the entry whole and streamed; nothing when
// both succeed.
std::optional<ZipFailure> failure(const Bytes& archive, const std::string& name = "a.xml") {
  try {
    const ZipArchive zip(archive);
    const ZipEntry* entry = zip.find(name);
    EXPECT_NE(entry, nullptr) << name;
    if (entry == nullptr) return std::nullopt;
    zip.read(*entry, 64 << 20);
    streamAll(zip, name);
  } catch (const ZipError& e) {
    return e.failure();
  }
  return std::nullopt;
}

std::string largeText() {
  std::string text;
  for (int i = 0; i < 60000; ++i) text += "<row r=\"" + std::to_string(i) + "\"/>";
  return text;
}

// zlib's crc32 as the control: every length up to a few folding blocks, at
// every alignment, started from a running CRC and continued across a split
// (the table path, the 64-byte folding and the tails that follow it).
TEST(Zip, Crc32MatchesZlib) {
  Bytes data(1200);
  std::uint32_t state = 12345;
  for (std::uint8_t& byte : data) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  for (std::size_t offset = 0; offset < 16; ++offset) {
    for (std::size_t length = 0; offset + length <= data.size(); length += length < 200 ? 1 : 61) {
      const std::uint8_t* start = data.data() + offset;
      const std::uint32_t before = updateCrc32(0, std::span(data.data(), offset));
      const auto expected = static_cast<std::uint32_t>(::crc32(before, start, static_cast<uInt>(length)));
      EXPECT_EQ(updateCrc32(before, std::span(start, length)), expected)
          << "offset " << offset << ", length " << length;
    }
  }
  EXPECT_EQ(updateCrc32(0, bytesOf("123456789")), 0xCBF43926u);  // the check value of CRC-32/ISO-HDLC
}

TEST(Zip, EntryKindsReadWholeAndStreamed) {
  const std::string big = largeText();
  struct Case {
    std::string name;
    ArchiveLayout layout;
  };
  const std::vector<Case> cases = {
      {"deflated", {{{"a.xml", big}}, "", false}},
      {"stored", {{{"a.xml", big, false}}, "", false}},
      {"data descriptor", {{{"first", "x", true, true}, {"a.xml", big, true, true}}, "", false}},
      {"ZIP64 fields and end record",
       {{{"first", "x", true, false, true}, {"a.xml", big, true, false, true}}, "", true}},
      {"archive comment", {{{"a.xml", big}}, std::string(1000, 'c') + "PK", false}},
      {"empty entry", {{{"a.xml", "", true}}, "", false}},
  };
  for (const Case& c : cases) {
    const Bytes archive = buildArchive(c.layout);
    const ZipArchive zip(archive);
    const std::string expected = c.layout.entries.back().content;
    EXPECT_EQ(readAll(zip, "a.xml"), expected) << c.name;
    EXPECT_EQ(streamAll(zip, "a.xml"), expected) << c.name;
  }
}

TEST(Zip, NamesMatchExactly) {
  const Bytes archive = buildArchive({{{"xl/workbook.xml", "w"}, {"xl/Workbook.xml", "W"}}, "", false});
  const ZipArchive zip(archive);  // reads the bytes in place: they must outlive it
  ASSERT_EQ(zip.entries().size(), 2u);
  EXPECT_EQ(readAll(zip, "xl/workbook.xml"), "w");
  EXPECT_EQ(readAll(zip, "xl/Workbook.xml"), "W");
  EXPECT_EQ(zip.find("XL/workbook.xml"), nullptr);
  EXPECT_EQ(zip.find("/xl/workbook.xml"), nullptr);
}

TEST(Zip, RealProgramsPackages) {
  // Python's zipfile repacking an .xlsx with data descriptors, ZIP64 local
  // fields, stored entries and an archive comment (tools/make_xlsx_fixtures.py).
  const Bytes bytes = testing::readFixture("xlsx/repacked_by_python_zipfile.xlsx");
  const ZipArchive zip(bytes);
  EXPECT_NE(zip.find("xl/workbook.xml"), nullptr);
  for (const ZipEntry& entry : zip.entries())
    EXPECT_EQ(zip.read(entry, 1 << 20).size(), entry.uncompressedSize) << entry.name;
}

// Offsets of fields within the built archive, for damaging them one by one.
std::size_t find32(const Bytes& b, std::uint32_t signature, std::size_t from = 0) {
  for (std::size_t i = from; i + 4 <= b.size(); ++i) {
    if (b[i] == (signature & 0xFF) && b[i + 1] == ((signature >> 8) & 0xFF) && b[i + 2] == ((signature >> 16) & 0xFF) &&
        b[i + 3] == (signature >> 24)) {
      return i;
    }
  }
  return b.size();
}

using testing::put16;
using testing::put32;

TEST(Zip, DamagedArchivesAreRefused) {
  const ArchiveLayout layout{{{"a.xml", largeText()}}, "", false};
  const Bytes good = buildArchive(layout);
  const std::size_t central = find32(good, 0x02014B50);
  const std::size_t end = find32(good, 0x06054B50);
  ASSERT_EQ(failure(good), std::nullopt);

  struct Damage {
    std::string name;
    std::function<void(Bytes&)> apply;
    ZipFailure expected;
  };
  constexpr ZipFailure kDamaged = ZipFailure::Damaged;
  const std::vector<Damage> damages = {
      {"CRC-32 wrong", [&](Bytes& b) { put32(b, central + 16, 0x12345678); }, kDamaged},
      {"uncompressed size too small", [&](Bytes& b) { put32(b, central + 24, 10); }, kDamaged},
      {"uncompressed size too large", [&](Bytes& b) { put32(b, central + 24, 4000000); }, kDamaged},
      {"compressed size past the end of the file", [&](Bytes& b) { put32(b, central + 20, 0x7FFFFFFF); }, kDamaged},
      {"local header offset past the end", [&](Bytes& b) { put32(b, central + 42, 0x7FFFFFFF); }, kDamaged},
      {"local header offset not at a header", [&](Bytes& b) { put32(b, central + 42, 7); }, kDamaged},
      {"name length past the directory", [&](Bytes& b) { put16(b, central + 28, 0xFFFF); }, kDamaged},
      {"saturated size without ZIP64 field", [&](Bytes& b) { put32(b, central + 24, 0xFFFFFFFF); }, kDamaged},
      {"directory offset past the end", [&](Bytes& b) { put32(b, end + 16, 0x7FFFFFF0); }, kDamaged},
      {"directory size past the end", [&](Bytes& b) { put32(b, end + 12, 0x7FFFFFF0); }, kDamaged},
      {"more entries declared than present", [&](Bytes& b) { put16(b, end + 10, 5); }, kDamaged},
      {"comment longer than the file: no end record", [&](Bytes& b) { put16(b, end + 20, 9); }, kDamaged},
      {"stored sizes differ", [&](Bytes& b) { put16(b, central + 10, 0); }, kDamaged},
      {"deflated data damaged", [&](Bytes& b) { b[60] ^= 0xFF; }, kDamaged},
      {"method 14 (LZMA)", [&](Bytes& b) { put16(b, central + 10, 14); }, ZipFailure::UnsupportedMethod},
      {"encrypted", [&](Bytes& b) { put16(b, central + 8, 1); }, ZipFailure::Encrypted},
  };
  for (const Damage& d : damages) {
    Bytes damaged = good;
    d.apply(damaged);
    EXPECT_EQ(failure(damaged), d.expected) << d.name;
  }
  EXPECT_EQ(failure(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(end))), kDamaged) << "no end record";
  EXPECT_EQ(failure(bytesOf("not a zip at all, just text")), ZipFailure::NoDirectory);
}

}  // namespace
}  // namespace lpr
