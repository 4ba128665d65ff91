// Reads an OLE compound file from memory, following the public description
// of the format (MS-CFB). Offsets below are those of its section 2.2 (header)
// and 2.6 (directory entry).
#include "import/xls/compound_file.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "import/byte_readers.hpp"

namespace lpr {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kHeaderDifatEntries = 109;  // DIFAT array at header offset 76
// Sector numbers stay below this value, so the end-of-chain and free markers, both larger, can
// never pass as sectors that exist.
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kDirectoryEntrySize = 128;
constexpr std::uint32_t kMiniSectorSize = 64;  // mini sector shift 6

constexpr std::uint8_t kTypeStorage = 1;
constexpr std::uint8_t kTypeStream = 2;
constexpr std::uint8_t kTypeRoot = 5;

// Compares UTF-16 code units with bytes one to one, folding only a-z. The cast to unsigned char
// keeps bytes above 0x7F from being sign-extended into large char16_t values.
bool sameNameIgnoringAsciiCase(std::u16string_view entryName, std::string_view name) {
  if (entryName.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char16_t a = entryName[i];
    char16_t b = static_cast<unsigned char>(name[i]);
    if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - u'a' + u'A');
    if (b >= u'a' && b <= u'z') b = static_cast<char16_t>(b - u'a' + u'A');
    if (a != b) return false;
  }
  return true;
}

// The sectors of one chain met so far: each index must name a sector that
// exists, and no sector may be met twice.
class SectorVisits {
 public:
  explicit SectorVisits(std::uint32_t sectorCount) : visited_(sectorCount, false) {}

  // Checks that `index` may be read next and marks it visited.
  void enter(std::uint32_t index) {
    // The range check has to come before the lookup, since visited_ holds exactly one flag per
    // existing sector. Markers such as 0xFFFFFFFF are rejected here too when they turn up where a
    // sector number is needed.
    if (index >= visited_.size()) throw ReaderError(XlsDamage::SectorOutsideFile);
    if (visited_[index]) throw ReaderError(XlsDamage::CircularChain);
    visited_[index] = true;
  }

 private:
  std::vector<bool> visited_;
};

// Follows one sector chain through its allocation table, checking each link
// before it is used.
class ChainWalker {
 public:
  // Keeps a reference to the table, which must outlive the walker and not be changed during the
  // walk. The sector count is passed apart from it because the table may hold more or fewer links
  // than there are sectors.
  ChainWalker(const std::vector<std::uint32_t>& table, std::uint32_t sectorCount)
      : table_(table), visits_(sectorCount) {}

  // Callers enter a sector before reading it or asking for its link. As no sector can be entered
  // twice, a walk ends after at most sectorCount steps, even when the links form a loop.
  void enter(std::uint32_t index) { visits_.enter(index); }

  // The link is returned as stored and may be the end marker, so the caller compares it with
  // kEndOfChain before entering it.
  std::uint32_t next(std::uint32_t index) const {
    if (index >= table_.size()) throw ReaderError(XlsDamage::SectorNotInAllocationTable);
    return table_[index];
  }

 private:
  const std::vector<std::uint32_t>& table_;
  SectorVisits visits_;
};

}  // namespace

CompoundFile::CompoundFile(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
  // The signature is tested before the full header size, so a short file of another kind is
  // reported as NotAWorkbook, and only one that begins like a compound file as Truncated.
  if (bytes.size() < kSignature.size() || !std::equal(kSignature.begin(), kSignature.end(), bytes.begin())) {
    throw ReaderError(ReaderErrorKind::NotAWorkbook);
  }
  if (bytes.size() < kHeaderSize) throw ReaderError(XlsDamage::Truncated);

  const std::uint16_t majorVersion = readLittle16(bytes, 26);
  const std::uint16_t byteOrder = readLittle16(bytes, 28);
  const std::uint16_t sectorShift = readLittle16(bytes, 30);
  const std::uint16_t miniSectorShift = readLittle16(bytes, 32);
  if ((majorVersion != 3 && majorVersion != 4) || byteOrder != 0xFFFE || (sectorShift != 9 && sectorShift != 12) ||
      miniSectorShift != 6) {
    throw ReaderError(XlsDamage::BadHeader);
  }
  // Shift 9 gives 512-byte sectors and shift 12 gives 4096-byte ones, the two sizes the check
  // above lets through.
  sectorSize_ = std::uint32_t{1} << sectorShift;
  // The header occupies the whole first sector; sector 0 follows it. A short
  // last sector is accepted, since some writers leave it unpadded.
  if (bytes.size() <= sectorSize_) throw ReaderError(XlsDamage::Truncated);
  const std::size_t sectorBytes = bytes.size() - sectorSize_;
  // Rounds up so that a short last sector counts: 1000 bytes after a 512-byte header sector give
  // (1000 + 511) / 512 = 2 sectors.
  const std::size_t sectors = (sectorBytes + sectorSize_ - 1) / sectorSize_;
  // The cap keeps the special marker values outside the range of valid sector indexes and makes
  // the narrowing cast lossless.
  sectorCount_ = static_cast<std::uint32_t>(std::min<std::size_t>(sectors, kMaxRegularSector));

  const std::uint32_t fatSectorCount = readLittle32(bytes, 44);
  const std::uint32_t firstDirectorySector = readLittle32(bytes, 48);
  miniStreamCutoff_ = readLittle32(bytes, 56);
  const std::uint32_t firstMiniFatSector = readLittle32(bytes, 60);
  const std::uint32_t firstDifatSector = readLittle32(bytes, 68);
  const std::uint32_t difatSectorCount = readLittle32(bytes, 72);

  // The FAT has to be complete first, because the directory and MiniFAT chains are both followed
  // through fat_.
  readFat(fatSectorCount, firstDifatSector, difatSectorCount);
  readDirectory(firstDirectorySector);

  // The MiniFAT is an ordinary chain of sectors holding 32-bit links.
  if (firstMiniFatSector != kEndOfChain && firstMiniFatSector != kFreeSector) {
    ChainWalker walker(fat_, sectorCount_);
    for (std::uint32_t s = firstMiniFatSector; s != kEndOfChain; s = walker.next(s)) {
      walker.enter(s);
      std::span<const std::uint8_t> data = sector(s);
      for (std::size_t offset = 0; offset + 4 <= data.size(); offset += 4)
        miniFat_.push_back(readLittle32(data, offset));
    }
  }
  // Needs the entries loaded by readDirectory, which has also made sure that entry 0 exists and is
  // the root.
  collectRootChildren();
}

std::span<const std::uint8_t> CompoundFile::sector(std::uint32_t index) const {
  // The added 1 steps over the header: with 512-byte sectors, sector 0 starts at byte 512 and
  // sector 2 at byte 1536. The index is widened before the addition so that a large one does not
  // wrap in 32 bits.
  const std::size_t offset = (static_cast<std::size_t>(index) + 1) * sectorSize_;
  if (index >= sectorCount_ || offset >= bytes_.size()) throw ReaderError(XlsDamage::SectorOutsideFile);
  // The span is shorter than sectorSize_ when the file ends inside its last sector, so callers
  // check the size they get or loop within it.
  return bytes_.subspan(offset, std::min<std::size_t>(sectorSize_, bytes_.size() - offset));
}

void CompoundFile::readFat(std::uint32_t fatSectorCount, std::uint32_t firstDifatSector,
                           std::uint32_t difatSectorCount) {
  // A FAT cannot take up more sectors than the file has. This bound also keeps the reservations
  // below in proportion to the file's real size.
  if (fatSectorCount == 0 || fatSectorCount > sectorCount_) {
    throw ReaderError(XlsDamage::BadAllocationTable);
  }
  std::vector<std::uint32_t> fatSectors;
  fatSectors.reserve(fatSectorCount);
  // Unused DIFAT entries hold FREESECT; they are skipped wherever they stand.
  for (std::size_t i = 0; i < kHeaderDifatEntries && fatSectors.size() < fatSectorCount; ++i) {
    const std::uint32_t fatSector = readLittle32(bytes_, 76 + 4 * i);
    if (fatSector != kFreeSector) fatSectors.push_back(fatSector);
  }
  // Large files list the remaining FAT sectors in the DIFAT chain: each DIFAT
  // sector holds sectorSize/4 - 1 entries and then the next DIFAT sector.
  // Its links are in the DIFAT sectors themselves, not in an allocation table.
  SectorVisits visits(sectorCount_);
  std::uint32_t difat = firstDifatSector;
  std::uint32_t difatRead = 0;
  // Skipped when the header entries were enough, in which case firstDifatSector is not looked at.
  while (fatSectors.size() < fatSectorCount) {
    if (difat == kEndOfChain || difat == kFreeSector || difatRead >= difatSectorCount) {
      throw ReaderError(XlsDamage::IncompleteAllocationTable);
    }
    visits.enter(difat);
    ++difatRead;
    std::span<const std::uint8_t> data = sector(difat);
    // A full sector is required because the link to the next one sits in its last four bytes.
    if (data.size() < sectorSize_) throw ReaderError(XlsDamage::Truncated);
    // For 512-byte sectors this is 127 entries, with the next link at byte 4 * 127 = 508.
    const std::size_t entries = sectorSize_ / 4 - 1;
    for (std::size_t i = 0; i < entries && fatSectors.size() < fatSectorCount; ++i) {
      const std::uint32_t fatSector = readLittle32(data, 4 * i);
      if (fatSector != kFreeSector) fatSectors.push_back(fatSector);
    }
    difat = readLittle32(data, 4 * entries);
  }

  fat_.reserve(static_cast<std::size_t>(fatSectorCount) * (sectorSize_ / 4));
  // Sectors are appended in the order the DIFAT lists them, so that fat_[n] is the link of sector
  // n. With 512-byte sectors, which hold 128 links each, fat_[130] comes from the second FAT
  // sector, at position 2.
  for (std::uint32_t fatSector : fatSectors) {
    std::span<const std::uint8_t> data = sector(fatSector);
    for (std::size_t offset = 0; offset + 4 <= data.size(); offset += 4) fat_.push_back(readLittle32(data, offset));
  }
}

void CompoundFile::readDirectory(std::uint32_t firstDirectorySector) {
  ChainWalker walker(fat_, sectorCount_);
  // A first sector equal to the end marker skips the loop and leaves entries_ empty, which is
  // reported after it as BadDirectory.
  for (std::uint32_t s = firstDirectorySector; s != kEndOfChain; s = walker.next(s)) {
    walker.enter(s);
    std::span<const std::uint8_t> data = sector(s);
    for (std::size_t offset = 0; offset + kDirectoryEntrySize <= data.size(); offset += kDirectoryEntrySize) {
      std::span<const std::uint8_t> raw = data.subspan(offset, kDirectoryEntrySize);
      Entry entry;
      const std::uint16_t nameBytes = readLittle16(raw, 64);  // includes the terminating NUL
      // The length counts bytes: 10 means five UTF-16 units, of which four are copied and the NUL
      // is dropped. With an invalid length the name stays empty, but the entry is still stored.
      if (nameBytes >= 2 && nameBytes <= 64 && nameBytes % 2 == 0) {
        for (std::size_t i = 0; i + 1 < nameBytes / 2u; ++i)
          entry.name.push_back(static_cast<char16_t>(readLittle16(raw, 2 * i)));
      }
      entry.type = raw[66];
      entry.left = readLittle32(raw, 68);
      entry.right = readLittle32(raw, 72);
      entry.child = readLittle32(raw, 76);
      entry.startSector = readLittle32(raw, 116);
      entry.size = readLittle64(raw, 120);
      // Version 3 files keep only the low 32 bits; the high ones may be junk.
      if (sectorSize_ == 512) entry.size &= 0xFFFFFFFFu;
      // Each 128-byte slot is kept, unused ones included, because left, right and child refer to
      // entries by their position in the directory.
      entries_.push_back(std::move(entry));
    }
  }
  if (entries_.empty() || entries_[0].type != kTypeRoot) throw ReaderError(XlsDamage::BadDirectory);
}

void CompoundFile::collectRootChildren() {
  // The root's children form a binary tree through left and right siblings.
  std::vector<bool> visited(entries_.size(), false);
  std::vector<std::uint32_t> pending;
  if (entries_[0].child != kNoStream) pending.push_back(entries_[0].child);
  // An explicit stack takes the place of recursion, so a tree degenerated into a long list cannot
  // exhaust the call stack.
  while (!pending.empty()) {
    const std::uint32_t index = pending.back();
    pending.pop_back();
    // Index 0 is the root itself and cannot be its own descendant. The range check must come
    // before visited and entries_ are indexed.
    if (index >= entries_.size() || index == 0) throw ReaderError(XlsDamage::BadDirectory);
    if (visited[index]) throw ReaderError(XlsDamage::CircularDirectory);
    visited[index] = true;
    const Entry& entry = entries_[index];
    // Entries of other types are left out, yet their siblings are still followed. The child of a
    // storage is not, so the contents of nested storages are not collected.
    if (entry.type == kTypeStorage || entry.type == kTypeStream) rootChildren_.push_back(index);
    if (entry.left != kNoStream) pending.push_back(entry.left);
    if (entry.right != kNoStream) pending.push_back(entry.right);
  }
}

// The result points into entries_, which is filled during construction only. If several names
// match, the first one in rootChildren_ wins.
const CompoundFile::Entry* CompoundFile::findRootChild(std::string_view name) const {
  for (std::uint32_t index : rootChildren_) {
    if (sameNameIgnoringAsciiCase(entries_[index].name, name)) return &entries_[index];
  }
  return nullptr;
}

bool CompoundFile::hasEntry(std::string_view name) const { return findRootChild(name) != nullptr; }

std::optional<StreamBytes> CompoundFile::readStream(std::string_view name) const {
  const Entry* entry = findRootChild(name);
  // A storage of this name also gives nothing, although hasEntry returns true for it.
  if (entry == nullptr || entry->type != kTypeStream) return std::nullopt;
  // The size alone decides where a stream lies: with a cutoff of 4096, one of 4095 bytes is read
  // from the mini stream and one of 4096 from regular sectors.
  if (entry->size < miniStreamCutoff_) return readMiniChain(entry->startSector, entry->size);
  return readRegularChain(entry->startSector, entry->size);
}

StreamBytes CompoundFile::readRegularChain(std::uint32_t start, std::uint64_t size) const {
  // A stream cannot be larger than the sectors that exist.
  if (size > static_cast<std::uint64_t>(sectorCount_) * sectorSize_) {
    throw ReaderError(XlsDamage::StreamLargerThanFile);
  }
  // Walk and check the whole chain first; the bytes can be viewed in place
  // when its sectors follow one another.
  std::vector<std::uint32_t> chain;
  chain.reserve(static_cast<std::size_t>((size + sectorSize_ - 1) / sectorSize_));
  ChainWalker walker(fat_, sectorCount_);
  bool consecutive = true;
  std::uint64_t covered = 0;
  // The declared size ends the walk, not the end marker. With 512-byte sectors, 1000 bytes take
  // two sectors, and the link of the second is never looked up. Size 0 leaves the chain empty
  // without using start.
  for (std::uint32_t s = start; covered < size;) {
    if (s == kEndOfChain) throw ReaderError(XlsDamage::StreamShorterThanDeclared);
    walker.enter(s);
    if (!chain.empty() && s != chain.back() + 1) consecutive = false;
    chain.push_back(s);
    covered += sectorSize_;
    if (covered < size) s = walker.next(s);
  }
  if (chain.empty()) return StreamBytes(std::span<const std::uint8_t>{});
  if (consecutive) {
    // The last sector may be short only by bytes the stream does not use.
    const std::size_t firstOffset = (static_cast<std::size_t>(chain.front()) + 1) * sectorSize_;
    if (firstOffset + size > bytes_.size()) throw ReaderError(XlsDamage::Truncated);
    // A chain 5, 6, 7 of 512-byte sectors becomes one view starting at byte 3072, cut to the
    // stream's size, with no copy made.
    return StreamBytes(bytes_.subspan(firstOffset, static_cast<std::size_t>(size)));
  }

  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(size));
  for (std::uint32_t s : chain) {
    std::span<const std::uint8_t> data = sector(s);
    // Full sectors are taken until the last, which gives only the rest: for 1000 bytes, 512 and
    // then 488.
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size - out.size(), sectorSize_));
    if (data.size() < wanted) throw ReaderError(XlsDamage::Truncated);
    out.insert(out.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(wanted));
  }
  return StreamBytes(std::move(out));
}

StreamBytes CompoundFile::readMiniChain(std::uint32_t start, std::uint64_t size) const {
  if (size == 0) return StreamBytes(std::span<const std::uint8_t>{});
  const Entry& root = entries_[0];
  // The mini stream is itself a regular stream, whose start and size stand in the root entry. This
  // object may own a gathered copy, so it has to live as long as the miniStream span is used.
  const StreamBytes miniStreamBytes = readRegularChain(root.startSector, root.size);
  const std::span<const std::uint8_t> miniStream = miniStreamBytes.bytes();
  const std::uint32_t miniSectorCount = static_cast<std::uint32_t>(
      std::min<std::size_t>((miniStream.size() + kMiniSectorSize - 1) / kMiniSectorSize, kMaxRegularSector));
  if (size > static_cast<std::uint64_t>(miniSectorCount) * kMiniSectorSize) {
    throw ReaderError(XlsDamage::StreamLargerThanFile);
  }
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(size));
  // Here the links come from the MiniFAT, and the indexes count 64-byte mini sectors within the
  // mini stream, not sectors of the file.
  ChainWalker walker(miniFat_, miniSectorCount);
  std::uint32_t s = start;
  while (out.size() < size) {
    if (s == kEndOfChain) throw ReaderError(XlsDamage::StreamShorterThanDeclared);
    walker.enter(s);
    // No header precedes the mini sectors, so nothing is added to the index: mini sector 3 starts
    // at byte 192.
    const std::size_t offset = static_cast<std::size_t>(s) * kMiniSectorSize;
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size - out.size(), kMiniSectorSize));
    // The last mini sector may be cut short because the count was rounded up, so the bytes really
    // needed are checked before copying.
    if (offset + wanted > miniStream.size()) throw ReaderError(XlsDamage::Truncated);
    out.insert(out.end(), miniStream.begin() + static_cast<std::ptrdiff_t>(offset),
               miniStream.begin() + static_cast<std::ptrdiff_t>(offset + wanted));
    if (out.size() < size) s = walker.next(s);
  }
  return StreamBytes(std::move(out));
}

}  // namespace lpr
