// The user's data folder on Linux, by the XDG base directory rules.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/data_folder.hpp"

namespace lpr::platform {
namespace {

// Makes `path` and the folders above it that are missing.
int makeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    if (mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  return 0;
}

}  // namespace

Result<std::string> userDataFolder() {
  std::string base;
  // The base directory rules ignore a relative XDG_DATA_HOME.
  if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome != nullptr && dataHome[0] == '/') {
    base = dataHome;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    base = std::string(home) + "/.local/share";
  } else {
    return FileError{0, "no home folder"};
  }
  if (base.back() != '/') base.push_back('/');
  std::string folder = base + "quorel-lpr/";
  if (const int failure = makeFolders(folder); failure != 0) return systemError(failure);
  return folder;
}

Result<bool> isPrivateFolder(const std::string& folder) {
  std::string path = folder;
  // A trailing separator would have lstat follow a link to a folder.
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return systemError(errno);
  return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

Status removeFile(const std::string& path) {
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return systemError(errno);
  return Done{};
}

}  // namespace lpr::platform
