// The owner check of files and folders on Windows.
#include "platform/windows_owner.hpp"

#include <aclapi.h>

#include <memory>
#include <vector>

namespace lpr::platform {
namespace {

// The SID of the user the process token stands for, in `buffer`.
PSID processUser(std::vector<unsigned char>& buffer) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
  DWORD needed = 0;
  // This first call has no buffer, so it fails and only reports the size in `needed`. If it
  // reports none, `needed` stays 0 and the second call is skipped.
  GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
  buffer.resize(needed);
  const bool read = needed > 0 && GetTokenInformation(token, TokenUser, buffer.data(), needed, &needed) != 0;
  CloseHandle(token);
  // The SID points into `buffer`, so the caller must keep the vector alive and unresized while it
  // uses the result.
  return read ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid : nullptr;
}

bool isAdministratorsMember(PSID owner) {
  if (!IsWellKnownSid(owner, WinBuiltinAdministratorsSid)) return false;
  BOOL member = FALSE;
  // Membership counts only while the group is enabled in the token: an administrator running
  // unelevated, whose token holds the group for denial only, gets false.
  return CheckTokenMembership(nullptr, owner, &member) != 0 && member != FALSE;
}

}  // namespace

bool ownedByThisUser(HANDLE handle) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  // `owner` points into this descriptor, so it is released only on return, after the last
  // comparison.
  const std::unique_ptr<void, decltype(&LocalFree)> freed(descriptor, &LocalFree);
  if (owner == nullptr || !IsValidSid(owner)) return false;
  std::vector<unsigned char> buffer;
  const PSID user = processUser(buffer);
  return (user != nullptr && EqualSid(owner, user) != 0) || isAdministratorsMember(owner);
}

}  // namespace lpr::platform
