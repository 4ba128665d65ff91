// The ZIP container of an .xlsx or .ods package (PKWARE APPNOTE 6.3): the central
// directory found through the end-of-central-directory record, stored and
// deflated entries, data descriptors and ZIP64 sizes. Every size and offset
// is checked against the bytes really present; entries are decoded whole or
// streamed in bounded chunks, with their size and CRC-32 verified.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "import/name_index.hpp"
#include "import/zip/inflate.hpp"
#include "import/zip/zip_error.hpp"

namespace lpr {

struct ZipEntry {
  std::string name;  // as stored, compared byte for byte
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc32 = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t uncompressedSize = 0;
  std::uint64_t localHeaderOffset = 0;
};

class ZipArchive {
 public:
  // Reads the central directory. Throws ZipError (zip_error.hpp), as every
  // member does: NoDirectory when the bytes hold no end-of-central-directory
  // record, Damaged when the directory does not fit the file.
  explicit ZipArchive(std::span<const std::uint8_t> bytes);

  const std::vector<ZipEntry>& entries() const { return entries_; }

  // The first entry with exactly this name, or nothing; in constant time.
  const ZipEntry* find(std::string_view name) const;

  // The entry's compressed bytes, after checking its local header, method,
  // encryption flag and decompressed size (ExpandsTooFar).
  std::span<const std::uint8_t> compressedData(const ZipEntry& entry) const;

  // The whole decoded entry, at most maxSize bytes (else ExpandsTooFar).
  std::vector<std::uint8_t> read(const ZipEntry& entry, std::uint64_t maxSize) const;

 private:
  std::span<const std::uint8_t> bytes_;
  std::vector<ZipEntry> entries_;
  NameIndex byName_;  // of entries_
};

// An entry decoded chunk by chunk: available() holds the decoded bytes not
// yet consumed; fill() appends more of them, keeping the unconsumed ones in
// front. At the end the size and CRC-32 have been checked (Damaged). A
// reader that holds back more than 64 MiB unconsumed (one text longer than
// that) is refused (PieceTooLong).
class ZipEntryStream {
 public:
  ZipEntryStream(const ZipArchive& archive, const ZipEntry& entry);

  std::span<const std::uint8_t> available() const {
    return std::span<const std::uint8_t>(data_ + begin_, end_ - begin_);
  }
  void consume(std::size_t count) { begin_ += count; }

  // Decodes more; false once the entry has ended (nothing was added).
  bool fill();

 private:
  const ZipEntry& entry_;
  std::span<const std::uint8_t> compressed_;
  std::optional<Inflater> inflater_;
  std::vector<std::uint8_t> buffer_;
  const std::uint8_t* data_ = nullptr;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint32_t crc_ = 0;
  bool ended_ = false;
};

}  // namespace lpr
