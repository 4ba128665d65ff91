// ZIP reading: the end-of-central-directory record is searched from the end
// of the file, the central directory gives every entry's name, method, sizes
// and local header offset (ZIP64 extra fields where the 32-bit fields are
// saturated), and each local header is checked before its data is used. The
// central directory's sizes are the ones trusted, which also covers entries
// written with a data descriptor (general purpose flag bit 3).
#include "import/zip/zip.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "import/byte_readers.hpp"
#include "import/zip/zip_error.hpp"
#include "import/zip/crc32.hpp"

namespace lpr {
namespace {

// Record signatures and fixed sizes (APPNOTE 4.3.7, 4.3.12, 4.3.14-16).
constexpr std::uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr std::uint32_t kEndOfCentralDirectorySignature = 0x06054B50;
constexpr std::uint32_t kZip64EndSignature = 0x06064B50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kEndOfCentralDirectorySize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kMaxCommentSize = 0xFFFF;
constexpr std::uint16_t kZip64ExtraId = 0x0001;

constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;

// A deflated part is refused when it would grow past both bounds: more than
// 64 times its compressed size (real sheets stay far below; DEFLATE's limit
// is about 1032) and more than 256 MiB. A million-row sheet is ~280 MiB of
// XML at a ratio near 10, so it passes; a small file that expands without
// end does not.
constexpr std::uint64_t kMaxRatio = 64;
constexpr std::uint64_t kRatioFreeSize = std::uint64_t{256} << 20;

// Decoded chunks of a streamed entry, behind the 32 KiB of history.
constexpr std::size_t kStreamChunk = std::size_t{256} << 10;
// The unconsumed bytes a reader may hold back (one unfinished XML token: a
// tag, or a text run, which the scanner hands over whole).
constexpr std::size_t kMaxHeldBack = std::size_t{64} << 20;
// The buffer grows no further than the history, that, and a chunk: a longer
// token fills it and is refused, wherever the part ends.
constexpr std::size_t kMaxStreamBuffer = kInflateWindowSize + kMaxHeldBack + kStreamChunk;

[[noreturn]] void damaged() { throw ZipError(ZipFailure::Damaged); }

bool fits(std::span<const std::uint8_t> bytes, std::uint64_t offset, std::uint64_t size) {
  return offset <= bytes.size() && size <= bytes.size() - offset;
}

struct DirectoryLocation {
  std::uint64_t offset;
  std::uint64_t size;
  std::uint64_t count;
};

// The last end-of-central-directory record whose comment ends within the file.
std::optional<std::size_t> findEndRecord(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kEndOfCentralDirectorySize) return std::nullopt;
  const std::size_t last = bytes.size() - kEndOfCentralDirectorySize;
  const std::size_t first = last > kMaxCommentSize ? last - kMaxCommentSize : 0;
  for (std::size_t at = last + 1; at-- > first;) {
    const std::uint8_t* p = bytes.data() + at;
    if (readLittle32(p) != kEndOfCentralDirectorySignature) continue;
    if (at + kEndOfCentralDirectorySize + readLittle16(p + 20) <= bytes.size()) return at;
  }
  return std::nullopt;
}

DirectoryLocation locateDirectory(std::span<const std::uint8_t> bytes) {
  const std::optional<std::size_t> end = findEndRecord(bytes);
  if (!end) {
    // A file that starts like a ZIP but has lost its directory was cut short.
    const bool startsLikeZip = bytes.size() >= 4 && readLittle32(bytes.data()) == kLocalHeaderSignature;
    throw ZipError(startsLikeZip ? ZipFailure::Damaged : ZipFailure::NoDirectory);
  }
  const std::uint8_t* p = bytes.data() + *end;
  DirectoryLocation location{readLittle32(p + 16), readLittle32(p + 12), readLittle16(p + 10)};
  const bool saturated = location.offset == 0xFFFFFFFF || location.size == 0xFFFFFFFF || location.count == 0xFFFF;
  if (saturated && *end >= kZip64LocatorSize && readLittle32(p - kZip64LocatorSize) == kZip64LocatorSignature) {
    const std::uint64_t zip64End = readLittle64(p - kZip64LocatorSize + 8);
    if (!fits(bytes, zip64End, kZip64EndSize) || readLittle32(bytes.data() + zip64End) != kZip64EndSignature) damaged();
    const std::uint8_t* z = bytes.data() + zip64End;
    location = {readLittle64(z + 48), readLittle64(z + 40), readLittle64(z + 32)};
  }
  if (!fits(bytes, location.offset, location.size)) damaged();
  return location;
}

// Replaces saturated 32-bit fields by the ZIP64 extended information extra
// field's values, in its order (APPNOTE 4.5.3).
void applyZip64Extra(ZipEntry& entry, const std::uint8_t* extra, std::size_t extraSize, bool uncompressedSaturated,
                     bool compressedSaturated, bool offsetSaturated) {
  std::size_t at = 0;
  while (at + 4 <= extraSize) {
    const std::uint16_t id = readLittle16(extra + at);
    const std::uint16_t size = readLittle16(extra + at + 2);
    at += 4;
    if (size > extraSize - at) damaged();
    if (id == kZip64ExtraId) {
      const std::uint8_t* field = extra + at;
      std::size_t left = size;
      auto next = [&](std::uint64_t& target) {
        if (left < 8) damaged();
        target = readLittle64(field);
        field += 8;
        left -= 8;
      };
      if (uncompressedSaturated) next(entry.uncompressedSize);
      if (compressedSaturated) next(entry.compressedSize);
      if (offsetSaturated) next(entry.localHeaderOffset);
      return;
    }
    at += size;
  }
  if (uncompressedSaturated || compressedSaturated || offsetSaturated) damaged();
}

}  // namespace

ZipArchive::ZipArchive(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
  const DirectoryLocation location = locateDirectory(bytes);
  const std::uint8_t* p = bytes.data() + location.offset;
  const std::uint8_t* const end = p + location.size;
  // Every record takes at least 46 bytes, so the count cannot outgrow the file.
  entries_.reserve(
      static_cast<std::size_t>(std::min<std::uint64_t>(location.count, location.size / kCentralHeaderSize)));
  while (static_cast<std::size_t>(end - p) >= kCentralHeaderSize && readLittle32(p) == kCentralHeaderSignature) {
    const std::size_t nameSize = readLittle16(p + 28);
    const std::size_t extraSize = readLittle16(p + 30);
    const std::size_t commentSize = readLittle16(p + 32);
    if (nameSize + extraSize + commentSize > static_cast<std::size_t>(end - p) - kCentralHeaderSize) damaged();
    ZipEntry entry;
    entry.flags = readLittle16(p + 8);
    entry.method = readLittle16(p + 10);
    entry.crc32 = readLittle32(p + 16);
    entry.compressedSize = readLittle32(p + 20);
    entry.uncompressedSize = readLittle32(p + 24);
    entry.localHeaderOffset = readLittle32(p + 42);
    entry.name.assign(reinterpret_cast<const char*>(p + kCentralHeaderSize), nameSize);
    applyZip64Extra(entry, p + kCentralHeaderSize + nameSize, extraSize, entry.uncompressedSize == 0xFFFFFFFF,
                    entry.compressedSize == 0xFFFFFFFF, entry.localHeaderOffset == 0xFFFFFFFF);
    entries_.push_back(std::move(entry));
    p += kCentralHeaderSize + nameSize + extraSize + commentSize;
  }
  if (entries_.size() != location.count && location.count != 0xFFFF) {
    // A directory that holds fewer records than it declares was cut short.
    if (entries_.size() < location.count) damaged();
  }
  // A directory holds fewer than 2^32 records: each takes 46 bytes of a file
  // that fits in memory.
  byName_ = NameIndex(entries_.size(), [this](std::size_t i) { return std::string_view(entries_[i].name); });
}

const ZipEntry* ZipArchive::find(std::string_view name) const {
  const auto found = byName_.find(name, [this](std::size_t i) { return std::string_view(entries_[i].name); });
  return found ? &entries_[*found] : nullptr;
}

std::span<const std::uint8_t> ZipArchive::compressedData(const ZipEntry& entry) const {
  if (entry.flags & kFlagEncrypted) throw ZipError(ZipFailure::Encrypted);
  if (entry.method != kMethodStored && entry.method != kMethodDeflated) throw ZipError(ZipFailure::UnsupportedMethod);
  if (!fits(bytes_, entry.localHeaderOffset, kLocalHeaderSize)) damaged();
  const std::uint8_t* header = bytes_.data() + entry.localHeaderOffset;
  if (readLittle32(header) != kLocalHeaderSignature) damaged();
  const std::uint64_t dataOffset =
      entry.localHeaderOffset + kLocalHeaderSize + readLittle16(header + 26) + readLittle16(header + 28);
  if (!fits(bytes_, dataOffset, entry.compressedSize)) damaged();
  if (entry.method == kMethodStored && entry.compressedSize != entry.uncompressedSize) damaged();
  if (entry.method == kMethodDeflated && entry.uncompressedSize > kRatioFreeSize &&
      entry.uncompressedSize / kMaxRatio > entry.compressedSize) {
    throw ZipError(ZipFailure::ExpandsTooFar);
  }
  return bytes_.subspan(static_cast<std::size_t>(dataOffset), static_cast<std::size_t>(entry.compressedSize));
}

std::vector<std::uint8_t> ZipArchive::read(const ZipEntry& entry, std::uint64_t maxSize) const {
  const std::span<const std::uint8_t> data = compressedData(entry);
  if (entry.uncompressedSize > maxSize) throw ZipError(ZipFailure::ExpandsTooFar);
  std::vector<std::uint8_t> out;
  if (entry.method == kMethodStored) {
    out.assign(data.begin(), data.end());
  } else {
    // One byte more than declared shows a stream that runs longer.
    out.resize(static_cast<std::size_t>(entry.uncompressedSize) + 1);
    try {
      Inflater inflater(data);
      const std::size_t size = inflater.decode(out.data(), 0, out.size());
      if (!inflater.finished() || size != entry.uncompressedSize) damaged();
      out.resize(size);
    } catch (const InflateError&) {
      damaged();
    }
  }
  if (updateCrc32(0, out) != entry.crc32) damaged();
  return out;
}

ZipEntryStream::ZipEntryStream(const ZipArchive& archive, const ZipEntry& entry)
    : entry_(entry), compressed_(archive.compressedData(entry)) {
  if (entry.method == kMethodStored) {
    // Stored data is read in place, all of it at once.
    data_ = compressed_.data();
    end_ = compressed_.size();
    crc_ = updateCrc32(0, compressed_);
    if (crc_ != entry.crc32) damaged();
    ended_ = true;
  } else {
    inflater_.emplace(compressed_);
    // No more than the declared size and the one byte that shows a longer
    // stream: a package of many small parts streams each without clearing
    // a whole chunk for it.
    buffer_.resize(static_cast<std::size_t>(
        std::min<std::uint64_t>(kInflateWindowSize + kStreamChunk, entry.uncompressedSize + 1)));
    data_ = buffer_.data();
  }
}

bool ZipEntryStream::fill() {
  if (ended_) return false;
  if (end_ == buffer_.size()) {
    // Keep the unconsumed bytes and the history, move them to the front.
    const std::size_t keepFrom = std::min(begin_, end_ - std::min(end_, kInflateWindowSize));
    std::memmove(buffer_.data(), buffer_.data() + keepFrom, end_ - keepFrom);
    begin_ -= keepFrom;
    end_ -= keepFrom;
    if (end_ + kStreamChunk / 2 > buffer_.size()) {
      // One text or tag longer than this is more than any sheet may hold.
      if (end_ - begin_ > kMaxHeldBack) throw ZipError(ZipFailure::PieceTooLong);
      buffer_.resize(std::min(buffer_.size() * 2, kMaxStreamBuffer));
      data_ = buffer_.data();
    }
  }
  const std::uint64_t remaining = entry_.uncompressedSize - inflater_->totalOutput();
  // Room for one byte past the declared size, to catch a longer stream.
  const std::size_t capacity = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), end_ + remaining + 1));
  std::size_t newEnd = end_;
  try {
    newEnd = inflater_->decode(buffer_.data(), end_, capacity);
  } catch (const InflateError&) {
    damaged();
  }
  if (inflater_->totalOutput() > entry_.uncompressedSize) damaged();
  crc_ = updateCrc32(crc_, std::span<const std::uint8_t>(buffer_.data() + end_, newEnd - end_));
  const bool grew = newEnd > end_;
  end_ = newEnd;
  if (inflater_->finished()) {
    if (inflater_->totalOutput() != entry_.uncompressedSize || crc_ != entry_.crc32) damaged();
    ended_ = true;
    return grew;
  }
  return true;
}

}  // namespace lpr
