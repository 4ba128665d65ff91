// A ZIP package put together entry by entry in a test (deflated with zlib,
// or stored), for the readers of zipped workbooks: .xlsx and .ods.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "import/zip/crc32.hpp"
#include "test_support.hpp"
#include "zlib_reference.hpp"

namespace lpr::testing {

class PackageWriter {
 public:
  PackageWriter& add(const std::string& name, const std::string& content, bool deflate = true) {
    Entry e{name, Bytes(content.begin(), content.end()), {}, deflate};
    e.stored = deflate ? zlibDeflateRaw(e.data, 9, 9) : e.data;
    entries_.push_back(std::move(e));
    return *this;
  }
  Bytes build() const {
    Bytes out;
    std::vector<std::uint32_t> offsets;
    for (const Entry& e : entries_) {
      offsets.push_back(static_cast<std::uint32_t>(out.size()));
      header(out, 0x04034B50, e, false, 0);
      out.insert(out.end(), e.stored.begin(), e.stored.end());
    }
    const auto directory = static_cast<std::uint32_t>(out.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) header(out, 0x02014B50, entries_[i], true, offsets[i]);
    const auto directorySize = static_cast<std::uint32_t>(out.size() - directory);
    append32(out, 0x06054B50);
    append16(out, 0);
    append16(out, 0);
    append16(out, static_cast<std::uint16_t>(entries_.size()));
    append16(out, static_cast<std::uint16_t>(entries_.size()));
    append32(out, directorySize);
    append32(out, directory);
    append16(out, 0);
    return out;
  }

 private:
  struct Entry {
    std::string name;
    Bytes data;
    Bytes stored;
    bool deflate;
  };
  static void header(Bytes& out, std::uint32_t signature, const Entry& e, bool central, std::uint32_t offset) {
    append32(out, signature);
    if (central) append16(out, 20);                              // version made by
    append16(out, 20);                                           // version needed
    append16(out, 0);                                            // flags
    append16(out, e.deflate ? 8 : 0);                            // method
    append32(out, 0);                                            // time, date
    append32(out, updateCrc32(0, e.data));                       // CRC-32
    append32(out, static_cast<std::uint32_t>(e.stored.size()));  // compressed size
    append32(out, static_cast<std::uint32_t>(e.data.size()));    // uncompressed size
    append16(out, static_cast<std::uint16_t>(e.name.size()));    // name length
    append16(out, 0);                                            // extra length
    if (central) {
      append16(out, 0);       // comment length
      append32(out, 0);       // disk, internal attributes
      append32(out, 0);       // external attributes
      append32(out, offset);  // local header offset
    }
    out.insert(out.end(), e.name.begin(), e.name.end());
  }
  std::vector<Entry> entries_;
};

}  // namespace lpr::testing
