// Error texts from FormatMessageW.
#include "platform/windows_error.hpp"

#include <windows.h>

#include "platform/windows_text.hpp"

namespace lpr::platform {

// Lets the system allocate the UTF-16 message, trims it through a view and converts it to UTF-8.
std::string windowsErrorText(std::uint32_t code) {
  wchar_t* buffer = nullptr;
  // With the allocate flag the system stores a pointer through this argument, hence the cast;
  // inserts such as %1 stay unexpanded because no arguments are passed.
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) {
    // Read before LocalFree, which could overwrite it.
    const DWORD failure = GetLastError();
    if (buffer != nullptr) LocalFree(buffer);
    return "OS Error " + std::to_string(code) + " (FormatMessageW() returned error " + std::to_string(failure) + ")";
  }
  std::wstring_view text(buffer, length);
  while (!text.empty() && (text.back() == L' ' || text.back() == L'\t' || text.back() == L'\n' ||
                           text.back() == L'\f' || text.back() == L'\r')) {
    text.remove_suffix(1);
  }
  // The view points into the buffer, so convert before freeing.
  std::string out = toUtf8(text);
  LocalFree(buffer);
  return out;
}

}  // namespace lpr::platform
