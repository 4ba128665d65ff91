// The compound file container on files built here field by field: mini
// stream and regular sectors, both sector sizes, the DIFAT chain of large
// files, names without regard to case, and damaged headers, chains and
// directories, each with the damage it names.
#include "import/xls/compound_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "import/reader_error.hpp"
#include "test_support.hpp"

namespace lpr {
namespace {

// Builds compound files in memory, opens them with CompoundFile and compares the streams read, or
// the damage reported, with what was put in. buildCompoundFile appends free sectors, regular
// streams, the mini stream, the MiniFAT, the directory, the FAT and the DIFAT in that order, and
// makes the header last, when the positions it names are known. BuiltFile keeps those positions so
// that a test can overwrite a single link or field. failureOf and damageOf turn the reader's
// exceptions into values to compare.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
// Same number as kFreeSector, but written in directory entries, where it means no sibling or no
// child.
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

using testing::put16;
using testing::put32;

struct Stream {
  std::string name;
  std::vector<std::uint8_t> data;
};

struct Layout {
  std::uint16_t majorVersion = 3;        // 3: 512-byte sectors, 4: 4096-byte sectors
  std::uint32_t leadingFreeSectors = 0;  // unused sectors before the first stream
  // Where the search for the FAT size starts. A value above the need adds FAT sectors full of free
  // links: 130 brings a DIFAT sector into a small file.
  std::uint32_t minimumFatSectors = 1;
};

// A compound file and where its parts went, for tests that damage it.
struct BuiltFile {
  std::vector<std::uint8_t> bytes;
  std::uint32_t sectorSize = 512;
  std::uint32_t directorySector = 0;
  std::vector<std::uint32_t> fatSectors;
  std::vector<std::uint32_t> difatSectors;
  // Stays kEndOfChain when nothing was put in the mini stream.
  std::uint32_t miniFatSector = kEndOfChain;

  // The header takes up one whole sector, so sector 0 begins at sectorSize and, with 512 bytes,
  // sector 1 at 1024.
  std::size_t sectorOffset(std::uint32_t sector) const { return (std::size_t{sector} + 1) * sectorSize; }
  // Plain multiplication works because the directory's sectors are laid out one after another.
  std::size_t entryOffset(std::size_t entry) const { return sectorOffset(directorySector) + 128 * entry; }
  // With 512-byte sectors a FAT sector holds 128 links, so the link of sector 200 is number 72 in
  // fatSectors[1].
  std::size_t fatEntryOffset(std::uint32_t sector) const {
    return sectorOffset(fatSectors[sector / (sectorSize / 4)]) + 4 * (sector % (sectorSize / 4));
  }
};

// Streams of 4096 bytes or more go to regular sectors, smaller ones to the
// mini stream. Directory entry 0 is the root, entry i + 1 is stream i; the
// root's child is entry 1 and each stream's right sibling the next one.
BuiltFile buildCompoundFile(const std::vector<Stream>& streams, Layout layout = {}) {
  BuiltFile built;
  built.sectorSize = layout.majorVersion == 3 ? 512 : 4096;
  const std::uint32_t sectorSize = built.sectorSize;
  const std::uint32_t linksPerSector = sectorSize / 4;
  std::vector<std::uint8_t> body;
  std::vector<std::uint32_t> fat;

  // Appends data as consecutive sectors and returns the first one's number. It relies on body and
  // fat growing together, so that fat.size() is the number of the next sector. 6000 bytes in
  // 512-byte sectors take 12, each linked to the next and the last to kEndOfChain.
  auto addChain = [&](const std::vector<std::uint8_t>& data) -> std::uint32_t {
    if (data.empty()) return kEndOfChain;
    const auto start = static_cast<std::uint32_t>(fat.size());
    const std::size_t count = (data.size() + sectorSize - 1) / sectorSize;
    for (std::size_t i = 0; i < count; ++i)
      fat.push_back(i + 1 < count ? start + static_cast<std::uint32_t>(i) + 1 : kEndOfChain);
    body.insert(body.end(), data.begin(), data.end());
    // Zeros fill up the last sector; without them the next chain would start off a sector
    // boundary.
    body.resize(fat.size() * sectorSize, 0);
    return start;
  };

  // Free sectors take numbers too, which pushes the streams to higher ones.
  fat.assign(layout.leadingFreeSectors, kFreeSector);
  body.assign(std::size_t{layout.leadingFreeSectors} * sectorSize, 0);

  std::vector<std::uint8_t> miniStream;
  std::vector<std::uint32_t> miniFat;
  std::vector<std::pair<std::uint32_t, std::uint64_t>> placed;  // start, size
  for (const Stream& stream : streams) {
    // This limit has to agree with the cutoff written at header offset 56, since the size tells a
    // reader which kind of chain to follow.
    if (stream.data.size() >= 4096) {
      placed.emplace_back(addChain(stream.data), stream.data.size());
      continue;
    }
    // Mini sectors are numbered from 0 on their own, in units of 64 bytes: a stream of 100 bytes
    // takes two.
    const auto start = static_cast<std::uint32_t>(miniFat.size());
    const std::size_t count = (stream.data.size() + 63) / 64;
    for (std::size_t i = 0; i < count; ++i)
      miniFat.push_back(i + 1 < count ? start + static_cast<std::uint32_t>(i) + 1 : kEndOfChain);
    miniStream.insert(miniStream.end(), stream.data.begin(), stream.data.end());
    miniStream.resize(miniFat.size() * 64, 0);
    placed.emplace_back(count == 0 ? kEndOfChain : start, stream.data.size());
  }
  // The mini stream is itself stored in regular sectors; the root entry carries its start and
  // size.
  const std::uint32_t miniStreamStart = addChain(miniStream);
  std::vector<std::uint8_t> miniFatBytes;
  for (std::uint32_t link : miniFat) {
    for (int i = 0; i < 4; ++i) miniFatBytes.push_back(static_cast<std::uint8_t>(link >> (8 * i)));
  }
  // Padding with 0xFF makes the unused links read as kFreeSector, where zeros would be links to
  // mini sector 0.
  if (!miniFatBytes.empty())
    miniFatBytes.resize((miniFatBytes.size() + sectorSize - 1) / sectorSize * sectorSize, 0xFF);
  built.miniFatSector = addChain(miniFatBytes);
  const std::uint32_t miniFatSectorCount = static_cast<std::uint32_t>(miniFatBytes.size() / sectorSize);

  std::vector<std::uint8_t> directory(128 * (streams.size() + 1), 0);
  // Fills one 128-byte entry. Names are widened byte by byte to UTF-16, so they must be ASCII, and
  // at most 31 characters to leave room for the terminator in the 64 bytes before the length.
  auto writeEntry = [&](std::size_t index, const std::string& name, std::uint8_t type, std::uint32_t right,
                        std::uint32_t child, std::uint32_t start, std::uint64_t size) {
    const std::size_t at = 128 * index;
    for (std::size_t i = 0; i < name.size(); ++i) put16(directory, at + 2 * i, static_cast<unsigned char>(name[i]));
    put16(directory, at + 64, static_cast<std::uint32_t>(2 * name.size() + 2));  // name length, NUL included
    directory[at + 66] = type;                                                   // 5 root, 2 stream
    directory[at + 67] = 1;                                                      // black
    put32(directory, at + 68, kNoStream);                                        // left sibling
    put32(directory, at + 72, right);                                            // right sibling
    put32(directory, at + 76, child);                                            // child
    put32(directory, at + 116, start);                                           // starting sector
    put32(directory, at + 120, static_cast<std::uint32_t>(size));                // size, low 32 bits
    put32(directory, at + 124, static_cast<std::uint32_t>(size >> 32));          // size, high 32 bits
  };
  writeEntry(0, "Root Entry", 5, kNoStream, streams.empty() ? kNoStream : 1, miniStreamStart, miniStream.size());
  // The entries form a list in the order given, not a tree sorted by name; a lookup that descended
  // by name order could miss some.
  for (std::size_t i = 0; i < streams.size(); ++i) {
    writeEntry(i + 1, streams[i].name, 2, i + 1 < streams.size() ? static_cast<std::uint32_t>(i + 2) : kNoStream,
               kNoStream, placed[i].first, placed[i].second);
  }
  // The added zeros form entries of type 0, which marks them as unused.
  directory.resize((directory.size() + sectorSize - 1) / sectorSize * sectorSize, 0);
  built.directorySector = addChain(directory);
  const std::uint32_t directorySectorCount = static_cast<std::uint32_t>(directory.size() / sectorSize);

  // Enough FAT sectors to hold a link for every sector, themselves included;
  // past 109 of them, DIFAT sectors list the rest (linksPerSector - 1 each).
  std::uint32_t fatCount = layout.minimumFatSectors;
  std::uint32_t difatCount = 0;
  // FAT and DIFAT sectors need links as well, so the count is raised until it covers itself. With
  // 14141 sectors placed, 111 FAT sectors hold 14208 links but 14253 are needed; 112 hold 14336
  // for 14254, one DIFAT sector included.
  for (;; ++fatCount) {
    difatCount = fatCount > 109 ? (fatCount - 109 + linksPerSector - 2) / (linksPerSector - 1) : 0;
    if (fat.size() + fatCount + difatCount <= std::size_t{fatCount} * linksPerSector) break;
  }
  // The FAT sectors, and the DIFAT sectors after them, take the next numbers. Their own links hold
  // a marker instead of a successor, since they are found through the header and the DIFAT.
  for (std::uint32_t i = 0; i < fatCount; ++i) {
    built.fatSectors.push_back(static_cast<std::uint32_t>(fat.size()));
    fat.push_back(kFatSector);
  }
  for (std::uint32_t i = 0; i < difatCount; ++i) {
    built.difatSectors.push_back(static_cast<std::uint32_t>(fat.size()));
    fat.push_back(kDifatSector);
  }
  // Counted before the FAT is padded to whole sectors: the padding links describe sectors that do
  // not exist, and the file must not grow by them.
  const std::size_t dataSectors = fat.size();
  fat.resize(std::size_t{fatCount} * linksPerSector, kFreeSector);
  body.resize(dataSectors * sectorSize, 0);
  for (std::uint32_t i = 0; i < fatCount; ++i) {
    const std::size_t at = std::size_t{built.fatSectors[i]} * sectorSize;
    for (std::uint32_t k = 0; k < linksPerSector; ++k)
      put32(body, at + 4 * k, fat[std::size_t{i} * linksPerSector + k]);
  }
  for (std::uint32_t d = 0; d < difatCount; ++d) {
    const std::size_t at = std::size_t{built.difatSectors[d]} * sectorSize;
    // The last link of a DIFAT sector is kept for the number of the next one, so the loop stops
    // one short.
    for (std::uint32_t k = 0; k + 1 < linksPerSector; ++k) {
      // The header lists FAT sectors 0 to 108; the first DIFAT sector goes on with 109.
      const std::size_t listed = 109 + std::size_t{d} * (linksPerSector - 1) + k;
      put32(body, at + 4 * k, listed < fatCount ? built.fatSectors[listed] : kFreeSector);
    }
    put32(body, at + 4 * (linksPerSector - 1), d + 1 < difatCount ? built.difatSectors[d + 1] : kEndOfChain);
  }

  // The fields end at byte 512, as 76 + 4 * 109 shows; with 4096-byte sectors the rest of the
  // header sector stays zero.
  std::vector<std::uint8_t> header(sectorSize, 0);
  const std::uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy(std::begin(signature), std::end(signature), header.begin());
  put16(header, 24, 0x003E);                                               // minor version
  put16(header, 26, layout.majorVersion);                                  // major version
  put16(header, 28, 0xFFFE);                                               // byte order
  // The size as a power of two: 1 << 9 is 512 and 1 << 12 is 4096.
  put16(header, 30, layout.majorVersion == 3 ? 9 : 12);                    // sector shift
  put16(header, 32, 6);                                                    // mini sector shift
  // The format keeps this count at zero in version 3.
  put32(header, 40, layout.majorVersion == 3 ? 0 : directorySectorCount);  // directory sectors
  put32(header, 44, fatCount);                                             // FAT sectors
  put32(header, 48, built.directorySector);                                // first directory sector
  put32(header, 56, 4096);                                                 // mini stream cutoff
  put32(header, 60, built.miniFatSector);                                  // first MiniFAT sector
  put32(header, 64, miniFatSectorCount);                                   // MiniFAT sectors
  put32(header, 68, difatCount ? built.difatSectors[0] : kEndOfChain);     // first DIFAT sector
  put32(header, 72, difatCount);                                           // DIFAT sectors
  for (std::uint32_t i = 0; i < 109; ++i) put32(header, 76 + 4 * i, i < fatCount ? built.fatSectors[i] : kFreeSector);

  built.bytes = std::move(header);
  built.bytes.insert(built.bytes.end(), body.begin(), body.end());
  return built;
}

// Bytes that differ from sector to sector. Since 7 * 256 wraps to zero in a byte, i * 7 alone
// would repeat every 256 bytes and hide swapped sectors; i / 251 shifts the values along the
// stream.
std::vector<std::uint8_t> pattern(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> data(size);
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 251);
  return data;
}

// A missing entry gives nullopt, while an empty stream gives an empty vector, so the two stay
// distinct in comparisons.
std::optional<std::vector<std::uint8_t>> streamBytes(const CompoundFile& file, const std::string& name) {
  const std::optional<StreamBytes> stream = file.readStream(name);
  if (!stream) return std::nullopt;
  return std::vector<std::uint8_t>(stream->bytes().begin(), stream->bytes().end());
}

// The failure of opening the file and reading the stream, if any.
std::optional<ReaderError> failureOf(const std::vector<std::uint8_t>& bytes, const std::string& stream) {
  // Both steps are inside the try, because damage may show on opening or only on reading. Other
  // exception types pass through and fail the test.
  try {
    CompoundFile file(bytes);
    file.readStream(stream);
  } catch (const ReaderError& error) {
    return error;
  }
  return std::nullopt;
}

// The damage found, if the file failed as a damaged .xls.
std::optional<XlsDamage> damageOf(const std::vector<std::uint8_t>& bytes, const std::string& stream) {
  const std::optional<ReaderError> failure = failureOf(bytes, stream);
  if (!failure) return std::nullopt;
  // Does not stop the test, so a wrong kind is reported along with the comparison of the damage.
  EXPECT_EQ(failure->kind(), ReaderErrorKind::DamagedXls) << failure->what();
  return failure->damage();
}

TEST(CompoundFile, ReadsMiniAndRegularStreamsInBothSectorSizes) {
  const std::vector<Stream> streams = {
      {"Small", pattern(100, 1)},      // two mini sectors
      {"Workbook", pattern(9000, 2)},  // regular sectors, the last one partly used
      {"Exact", pattern(4096, 3)},     // at the cutoff: regular
      {"Empty", {}},
  };
  // The same streams in both layouts: the 9000 bytes take 18 sectors of 512 or 3 of 4096, and the
  // 4096 bytes fill their last sector exactly in either.
  for (std::uint16_t version : {std::uint16_t{3}, std::uint16_t{4}}) {
    SCOPED_TRACE(version);
    const BuiltFile built = buildCompoundFile(streams, {version, 0, 1});
    const CompoundFile file(built.bytes);
    for (const Stream& stream : streams) EXPECT_EQ(streamBytes(file, stream.name), stream.data) << stream.name;
  }
}

// Sectors 1 and 2 of the stream swapped on disk, the chain 0, 2, 1, 3...
// following them: the bytes come back in chain order.
TEST(CompoundFile, ReadsAStreamWhoseSectorsAreOutOfOrder) {
  const std::vector<std::uint8_t> data = pattern(6000, 9);
  // The only chain placed before the directory, so the stream begins at sector 0.
  BuiltFile built = buildCompoundFile({{"Workbook", data}});
  std::swap_ranges(built.bytes.begin() + static_cast<std::ptrdiff_t>(built.sectorOffset(1)),
                   built.bytes.begin() + static_cast<std::ptrdiff_t>(built.sectorOffset(2)),
                   built.bytes.begin() + static_cast<std::ptrdiff_t>(built.sectorOffset(2)));
  // Links 0 to 2, 2 to 1 and 1 to 3 follow the swapped contents; from sector 3 on the chain is
  // unchanged.
  put32(built.bytes, built.fatEntryOffset(0), 2);
  put32(built.bytes, built.fatEntryOffset(2), 1);
  put32(built.bytes, built.fatEntryOffset(1), 3);
  EXPECT_EQ(streamBytes(CompoundFile(built.bytes), "Workbook"), data);
}

TEST(CompoundFile, NamesIgnoreAsciiCase) {
  const BuiltFile built = buildCompoundFile({{"WORKBOOK", pattern(10, 0)}});
  const CompoundFile file(built.bytes);
  EXPECT_TRUE(file.hasEntry("Workbook"));
  EXPECT_EQ(streamBytes(file, "workbook"), pattern(10, 0));
  // Part of a stored name is not a match.
  EXPECT_FALSE(file.hasEntry("Book"));
  EXPECT_EQ(streamBytes(file, "Book"), std::nullopt);
}

// With more than 109 FAT sectors, the rest are listed in DIFAT sectors; the
// stream sits past sector 109 * 128 so that its links live in those.
TEST(CompoundFile, FatSectorsListedThroughTheDifatChain) {
  const std::vector<std::uint8_t> data = pattern(20000, 5);
  // The header's 109 FAT sectors cover sectors 0 to 13951. The stream starts at 14100, whose link
  // is in FAT sector 110, reached only through the DIFAT.
  const BuiltFile built = buildCompoundFile({{"Workbook", data}}, {3, 14100, 1});
  // Without a DIFAT sector the read below would pass and prove nothing about the chain.
  ASSERT_FALSE(built.difatSectors.empty());
  EXPECT_EQ(streamBytes(CompoundFile(built.bytes), "Workbook"), data);
}

TEST(CompoundFile, DamagedFilesNameTheirDamage) {
  // Small is listed first but goes to the mini stream, which is placed after the regular streams.
  // Workbook therefore holds sectors 0 to 11 and is directory entry 2.
  const BuiltFile base = buildCompoundFile({{"Small", pattern(200, 1)}, {"Workbook", pattern(6000, 2)}});
  const std::uint32_t workbookStart = 0;  // the first sector after the header
  using Damage = std::function<void(std::vector<std::uint8_t>&)>;
  struct Case {
    const char* what;
    Damage damage;
    XlsDamage found;
  };
  // Patches at fixed offsets hit header fields; those that go through base hit a directory entry
  // or a FAT link, base serving only to find the place. Ending the chain at sector 1 leaves 1024
  // of the 6000 declared bytes. Claiming three FAT sectors fails because the header lists just
  // one. The link 0x00FFFFF0 lies below the reserved markers, so it counts as an ordinary sector
  // number.
  const Case cases[] = {
      {"major version 2", [](auto& b) { put16(b, 26, 2); }, XlsDamage::BadHeader},
      {"big-endian byte order", [](auto& b) { put16(b, 28, 0xFEFF); }, XlsDamage::BadHeader},
      {"sector shift 10", [](auto& b) { put16(b, 30, 10); }, XlsDamage::BadHeader},
      {"mini sector shift 7", [](auto& b) { put16(b, 32, 7); }, XlsDamage::BadHeader},
      {"no FAT sector", [](auto& b) { put32(b, 44, 0); }, XlsDamage::BadAllocationTable},
      {"more FAT sectors than the file holds", [](auto& b) { put32(b, 44, 100000); }, XlsDamage::BadAllocationTable},
      {"FAT sectors missing from the DIFAT", [](auto& b) { put32(b, 44, 3); }, XlsDamage::IncompleteAllocationTable},
      {"FAT sector past the end", [](auto& b) { put32(b, 76, 5000); }, XlsDamage::SectorOutsideFile},
      {"directory sector past the end", [](auto& b) { put32(b, 48, 5000); }, XlsDamage::SectorOutsideFile},
      {"root entry not a root", [&](auto& b) { b[base.entryOffset(0) + 66] = 1; }, XlsDamage::BadDirectory},
      {"child index past the directory", [&](auto& b) { put32(b, base.entryOffset(0) + 76, 77); },
       XlsDamage::BadDirectory},
      {"sibling that is itself", [&](auto& b) { put32(b, base.entryOffset(1) + 68, 1); }, XlsDamage::CircularDirectory},
      {"stream larger than the file", [&](auto& b) { put32(b, base.entryOffset(2) + 120, 0x7FFFFFFF); },
       XlsDamage::StreamLargerThanFile},
      {"stream longer than its chain", [&](auto& b) { put32(b, base.fatEntryOffset(workbookStart + 1), kEndOfChain); },
       XlsDamage::StreamShorterThanDeclared},
      {"chain back to its start", [&](auto& b) { put32(b, base.fatEntryOffset(workbookStart + 5), workbookStart); },
       XlsDamage::CircularChain},
      {"link past the end", [&](auto& b) { put32(b, base.fatEntryOffset(workbookStart + 2), 0x00FFFFF0); },
       XlsDamage::SectorOutsideFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case keeps the damages from adding up.
    std::vector<std::uint8_t> bytes = base.bytes;
    c.damage(bytes);
    EXPECT_EQ(damageOf(bytes, "Workbook"), c.found);
  }
  // The undamaged file reads without failure, so the results above come from the patches.
  EXPECT_EQ(damageOf(base.bytes, "Workbook"), std::nullopt);
}

TEST(CompoundFile, DamagedMiniStreamChains) {
  // 300 bytes take five mini sectors, 0 to 4, in a mini stream of 320 bytes.
  const BuiltFile base = buildCompoundFile({{"Small", pattern(300, 1)}});
  const std::size_t miniFat = base.sectorOffset(base.miniFatSector);
  std::vector<std::uint8_t> cycle = base.bytes;
  put32(cycle, miniFat + 4 * 2, 0);  // mini sector 2 leads back to mini sector 0
  EXPECT_EQ(damageOf(cycle, "Small"), XlsDamage::CircularChain);
  std::vector<std::uint8_t> pastEnd = base.bytes;
  put32(pastEnd, miniFat + 4 * 1, 4000);  // mini sector 1 leads past the mini stream
  EXPECT_EQ(damageOf(pastEnd, "Small"), XlsDamage::SectorOutsideFile);
}

// DIFAT sectors that lead back to themselves, with the header claiming more.
TEST(CompoundFile, DifatChainCycle) {
  // 130 FAT sectors are 21 more than the header lists, which one DIFAT sector can hold.
  BuiltFile built = buildCompoundFile({{"Workbook", pattern(5000, 5)}}, {3, 0, 130});
  ASSERT_EQ(built.difatSectors.size(), 1u);
  const std::size_t difat = built.sectorOffset(built.difatSectors[0]);
  put32(built.bytes, difat + 4 * 127, built.difatSectors[0]);  // next DIFAT sector: itself
  // With only 130 listed, a claim of 140 sends the reader on to the next DIFAT sector, which is
  // the same one again. The raised DIFAT count keeps a count of one from ending the walk first.
  put32(built.bytes, 44, 140);                                 // FAT sectors: more than listed
  put32(built.bytes, 72, 5);                                   // DIFAT sectors
  EXPECT_EQ(damageOf(built.bytes, "Workbook"), XlsDamage::CircularChain);
}

TEST(CompoundFile, ShortOrForeignInput) {
  // Without the signature the input is not taken for a damaged .xls, so the kind is checked here
  // and damageOf would not fit.
  const std::optional<ReaderError> foreign = failureOf({1, 2, 3}, "Workbook");
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->kind(), ReaderErrorKind::NotAWorkbook);
  std::vector<std::uint8_t> headerOnly = buildCompoundFile({{"Workbook", pattern(10, 0)}}).bytes;
  // The header stays intact, but the sectors it points to are gone.
  headerOnly.resize(512);
  EXPECT_EQ(damageOf(headerOnly, "Workbook"), XlsDamage::Truncated);
}

}  // namespace
}  // namespace lpr
