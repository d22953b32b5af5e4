// File-system calls over POSIX. Paths are byte strings with '/' as separator.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// True when something (file or directory) exists at the path; links are followed.
bool pathExists(const std::string& path);

// Creates one directory with default permissions; false when it cannot be created
// (it exists already, its parent is missing, permission denied...).
bool createDirectory(const std::string& path);

// One directory entry, as the enumeration gives it. Links are followed for the
// type, write time and identity; a dangling link is reported as a file.
struct FindData {
    std::string name;
    bool isDirectory = false;
    bool isRegular = false;  // a regular file (links followed): only these can be images
    bool isSymlink = false;
    bool hidden = false;  // the name begins with '.'
    std::time_t writeTime = 0;
    dev_t device = 0;
    ino_t inode = 0;
};

// The entries of a directory except "." and "..", in name order (case-insensitive,
// ties by bytes). False when the directory cannot be opened. An error partway ends the
// list with what was read before it, and an entry that cannot be examined is left out;
// both are reported through error (an errno value, 0 when all went well), so that the
// caller can say which folders were not read whole. An empty path is the working directory.
bool enumerateDirectory(const std::string& directory, std::vector<FindData>& entries, int* error = nullptr);

// Device and inode of what the path names (links followed); false when it does not exist.
bool fileIdentity(const std::string& path, dev_t& device, ino_t& inode);

// Whether the directory at path is the directory (device, inode) or lies below it: the
// path is resolved as far as it exists, then its ancestors are compared by identity, so
// links, bind mounts and other spellings are all seen through.
bool directoryIsWithin(const std::string& path, dev_t device, ino_t inode);

// The identities of the folder at path (resolved as far as it exists) and of each of its
// ancestors up to the root, deepest first.
std::vector<std::pair<dev_t, ino_t>> ancestorIdentities(const std::string& path);

// Opens a file for reading only when it is a regular file (links followed). The open
// never blocks (a FIFO or a device named like a photo is refused, not waited on).
// Returns the descriptor, or -1 with error set (EINVAL for something not a regular file).
int openRegularFile(const std::string& path, int& error);

// The system's text for an errno value ("Permission denied").
std::string errorText(int error);

}  // namespace platform
