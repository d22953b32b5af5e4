#include "platform/filesystem.h"

#include <sys/stat.h>

namespace platform {

bool pathExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool createDirectory(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

}  // namespace platform
