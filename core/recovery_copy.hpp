// The recovery copy: the list with unexported changes as it is kept on disk
// (or in the browser's storage) so that a crash or a power cut loses nothing.
// A versioned text format: a header, one line per row with its fields
// escaped, and a trailer with the row count and a checksum of every byte
// before it, so that a damaged or truncated copy is refused whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/plate_row.hpp"

namespace lpr {

struct RecoveryCopy {
  std::optional<std::string> fileName;
  std::int64_t savedAtMilliseconds = 0;  // since 1970, when the copy was made
  std::vector<PlateRow> rows;            // ids are fresh: identities do not outlive a run
};

// Writes a copy piece by piece, so a caller can spread a long list over
// several short tasks: begin, then rows in list order, then finish. The
// pieces joined are the whole copy.
class RecoveryCopyWriter {
 public:
  RecoveryCopyWriter(const std::optional<std::string>& fileName, std::int64_t savedAtMilliseconds, std::size_t rowCount,
                     std::string& out);
  void addRow(const PlateRow& row, std::string& out);
  // Appends the trailer; the row count given at the start must have been met.
  void finish(std::string& out);

 private:
  void hash(std::string_view written);
  std::size_t rowCount_;
  std::size_t written_ = 0;
  std::uint64_t checksum_;
};

// The whole copy in one piece.
std::string writeRecoveryCopy(const RecoveryCopy& copy);

// The copy held in `text`, or nothing when it is not one whole, intact copy
// of this version (a wrong header, a bad escape, a missing trailer, a count
// or checksum that does not match).
std::optional<RecoveryCopy> readRecoveryCopy(std::string_view text);

}  // namespace lpr
