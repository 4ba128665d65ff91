// An XML part of a ZIP package streamed through the XML scanner: decoded in
// bounded chunks and scanned as they come, so that a large part (a sheet of
// a million rows) never sits in memory whole. Shared by .xlsx and .ods.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "import/xml/xml_scanner.hpp"
#include "import/zip/zip.hpp"

namespace lpr {

// Decodes the entry chunk by chunk and hands it to an XML scanner handler.
template <class Handler>
void scanPart(const ZipArchive& zip, const ZipEntry& entry, Handler& handler) {
  ZipEntryStream stream(zip, entry);
  for (;;) {
    const bool more = stream.fill();
    const std::span<const std::uint8_t> bytes = stream.available();
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    stream.consume(scanXml(text, !more, handler));
    if (!more) break;
  }
}

}  // namespace lpr
