// File-system calls over POSIX. Paths are byte strings with '/' as separator.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace platform {

// True when something (file or directory) exists at the path; links are followed.
bool pathExists(const std::string& path);

// Creates one directory with default permissions; false when it cannot be created
// (it exists already, its parent is missing, permission denied...).
bool createDirectory(const std::string& path);

// One directory entry, as the enumeration gives it. Links are followed for the
// type, size, times and identity; a dangling link is reported as a file.
struct FindData {
    std::string name;
    bool isDirectory = false;
    bool isSymlink = false;
    bool hidden = false;  // the name begins with '.'
    std::uint64_t size = 0;
    std::time_t accessTime = 0;
    std::time_t writeTime = 0;
    std::time_t changeTime = 0;
    dev_t device = 0;
    ino_t inode = 0;
};

// The entries of a directory except "." and "..", in name order (case-insensitive,
// ties by bytes). False when the directory cannot be opened; an error partway ends
// the list quietly with what was read before it. An empty path is the working directory.
bool enumerateDirectory(const std::string& directory, std::vector<FindData>& entries);

// Device and inode of what the path names (links followed); false when it does not exist.
bool fileIdentity(const std::string& path, dev_t& device, ino_t& inode);

}  // namespace platform
