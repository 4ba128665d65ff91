// A ZIP archive of stored entries built in memory, so that a fuzz target can
// put the XML it is given into an otherwise valid package and reach the XML
// handling without first guessing a ZIP.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "import/zip/crc32.hpp"

namespace lpr::fuzz {

inline void put16(std::vector<std::uint8_t>& out, std::size_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put32(std::vector<std::uint8_t>& out, std::size_t v) {
  put16(out, v & 0xFFFF);
  put16(out, (v >> 16) & 0xFFFF);
}

// A ZIP of stored entries (APPNOTE 4.3.7 and 4.3.12 fields in order).
inline std::vector<std::uint8_t> storedZip(const std::vector<std::pair<std::string, std::string>>& parts) {
  std::vector<std::uint8_t> out;
  std::vector<std::size_t> offsets;
  auto header = [&](bool central, const std::string& name, const std::string& data, std::size_t offset) {
    put32(out, central ? 0x02014B50 : 0x04034B50);
    if (central) put16(out, 20);
    put16(out, 20);
    put16(out, 0);
    put16(out, 0);
    put32(out, 0);
    put32(out, lpr::updateCrc32(
                   0, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.data()), data.size())));
    put32(out, data.size());
    put32(out, data.size());
    put16(out, name.size());
    put16(out, 0);
    if (central) {
      put16(out, 0);
      put32(out, 0);
      put32(out, 0);
      put32(out, offset);
    }
    out.insert(out.end(), name.begin(), name.end());
  };
  for (const auto& [name, data] : parts) {
    offsets.push_back(out.size());
    header(false, name, data, 0);
    out.insert(out.end(), data.begin(), data.end());
  }
  const std::size_t directory = out.size();
  for (std::size_t i = 0; i < parts.size(); ++i) header(true, parts[i].first, parts[i].second, offsets[i]);
  put32(out, 0x06054B50);
  put32(out, 0);
  put16(out, parts.size());
  put16(out, parts.size());
  put32(out, out.size() - directory - 12);
  put32(out, directory);
  put16(out, 0);
  return out;
}

}  // namespace lpr::fuzz
