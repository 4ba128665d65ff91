// The Spanish reasons for the common causes of a failed save.
#include "platform/failure_reason.hpp"

namespace lpr::platform {

std::string saveFailureReason(const FileError& error) {
  std::string_view common;
  switch (failureCause(error)) {
    case FailureCause::fileInUse:
      common = kFileInUseReason;
      break;
    case FailureCause::diskFull:
      common = kDiskFullReason;
      break;
    case FailureCause::noPermission:
      common = kNoPermissionReason;
      break;
    case FailureCause::other:
      return error.describe();
  }
  std::string reason(common);
  if (!error.keptIn.empty()) reason += "; el texto completo quedó en " + error.keptIn;
  return reason;
}

}  // namespace lpr::platform
