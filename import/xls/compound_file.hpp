// The OLE compound file container (the format of .xls, .doc and encrypted
// Office packages), read from memory: header, FAT with its DIFAT chain,
// MiniFAT and mini stream, and the root storage's directory entries. Every
// chain walk is bounded by the sectors the file really holds.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "import/reader_error.hpp"

namespace lpr {

// A stream's bytes: a view into the file where its sectors lie one after
// another (the usual case), else a copy gathered from its sectors.
class StreamBytes {
 public:
  explicit StreamBytes(std::span<const std::uint8_t> inFile) : view_(inFile) {}
  explicit StreamBytes(std::vector<std::uint8_t> gathered) : copy_(std::move(gathered)), copied_(true) {}

  std::span<const std::uint8_t> bytes() const { return copied_ ? std::span<const std::uint8_t>(copy_) : view_; }

 private:
  std::span<const std::uint8_t> view_;
  std::vector<std::uint8_t> copy_;
  bool copied_ = false;
};

class CompoundFile {
 public:
  // Reads the header, the FAT, the MiniFAT and the directory. The bytes must
  // outlive the object. Throws ReaderError.
  explicit CompoundFile(std::span<const std::uint8_t> bytes);

  // True when the root storage holds a stream or storage of this name,
  // compared without regard to ASCII letter case.
  bool hasEntry(std::string_view name) const;

  // The whole content of the root storage's stream of this name (ASCII case
  // ignored), or nothing when there is none. It may view the file's bytes.
  // Throws ReaderError when the stream's sectors are damaged.
  std::optional<StreamBytes> readStream(std::string_view name) const;

 private:
  struct Entry {
    std::u16string name;
    std::uint8_t type = 0;  // 1 storage, 2 stream, 5 root storage
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    std::uint32_t child = 0;
    std::uint32_t startSector = 0;
    std::uint64_t size = 0;
  };

  std::span<const std::uint8_t> sector(std::uint32_t index) const;
  StreamBytes readRegularChain(std::uint32_t start, std::uint64_t size) const;
  StreamBytes readMiniChain(std::uint32_t start, std::uint64_t size) const;
  void readFat(std::uint32_t fatSectorCount, std::uint32_t firstDifatSector, std::uint32_t difatSectorCount);
  void readDirectory(std::uint32_t firstDirectorySector);
  void collectRootChildren();
  const Entry* findRootChild(std::string_view name) const;

  std::span<const std::uint8_t> bytes_;
  std::uint32_t sectorSize_ = 512;
  std::uint32_t sectorCount_ = 0;  // sectors after the header, the last one possibly short
  std::uint32_t miniStreamCutoff_ = 4096;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> miniFat_;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> rootChildren_;
};

}  // namespace lpr
