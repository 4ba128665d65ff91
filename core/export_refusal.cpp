// The export's refusals, in the order the user meets them.
#include "core/export_refusal.hpp"

#include "core/user_texts.hpp"

namespace lpr {

std::string exportRefusal(std::size_t rowCount, std::size_t missingPlates) {
  if (rowCount == 0) return std::string(kNoRowsToExport);
  if (missingPlates > 0) return missingPlatesText(missingPlates);
  return {};
}

}  // namespace lpr
