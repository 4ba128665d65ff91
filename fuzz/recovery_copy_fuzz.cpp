// Fuzz target for the recovery copy: any bytes are read as a copy without a
// fault; one that is accepted writes back to a copy that reads to the same
// fields, so nothing read is bent on its way back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/recovery_copy.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto copy = lpr::readRecoveryCopy(text);
  if (!copy) return 0;
  const auto back = lpr::readRecoveryCopy(lpr::writeRecoveryCopy(*copy));
  if (!back || back->fileName != copy->fileName || back->savedAtMilliseconds != copy->savedAtMilliseconds ||
      back->rows.size() != copy->rows.size()) {
    std::abort();
  }
  for (std::size_t index = 0; index < copy->rows.size(); ++index) {
    const lpr::PlateRow& left = copy->rows[index];
    const lpr::PlateRow& right = back->rows[index];
    if (left.plate != right.plate || left.card != right.card || left.owner != right.owner ||
        left.start != right.start || left.end != right.end || left.status != right.status) {
      std::abort();
    }
  }
  return 0;
}
