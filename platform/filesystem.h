// File-system calls over POSIX. Paths are byte strings with '/' as separator.
#pragma once

#include <string>

namespace platform {

// True when something (file or directory) exists at the path; links are followed.
bool pathExists(const std::string& path);

// Creates one directory with default permissions; false when it cannot be created
// (it exists already, its parent is missing, permission denied...).
bool createDirectory(const std::string& path);

}  // namespace platform
