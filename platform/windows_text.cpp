// Conversions through the system's own code-page calls.
#include "platform/windows_text.hpp"

#include <windows.h>

namespace lpr::platform {

// Both conversions ask the system twice: first with no output buffer to learn the length, then to
// fill a string of exactly that size. Empty text returns early, because these calls report a zero
// length as an error.
std::optional<std::wstring> toWide(std::string_view text) {
  if (text.empty()) return std::wstring();
  const int size = static_cast<int>(text.size());
  // The explicit length keeps a terminator out of the count, and the flag makes malformed bytes
  // give 0 instead of U+FFFD.
  const int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (needed <= 0) return std::nullopt;
  std::wstring out(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, out.data(), needed);
  return out;
}

std::string toUtf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string out(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), needed, nullptr, nullptr);
  return out;
}

}  // namespace lpr::platform
