/*
 * Wraps the POSIX calls the program needs on paths and directories. fileIdentity,
 * ancestorIdentities and directoryIsWithin compare directories by device and inode rather than by
 * spelling. openRegularFile opens only regular files without blocking, and enumerateDirectory
 * lists a folder with each entry's type and identity, sorted in case-insensitive name order.
 */
#include "platform/filesystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

bool pathExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool createDirectory(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

bool fileIdentity(const std::string& path, dev_t& device, ino_t& inode) {
    struct stat st;
    // An empty path is taken as the working directory.
    if (::stat(path.empty() ? "." : path.c_str(), &st) != 0) return false;
    device = st.st_dev;
    inode = st.st_ino;
    return true;
}

std::vector<std::pair<dev_t, ino_t>> ancestorIdentities(const std::string& path) {
    std::vector<std::pair<dev_t, ino_t>> ids;
    if (path.empty()) return ids;
    // The deepest part of the path that exists, with every link resolved.
    std::string existing = path;
    char* real = nullptr;
    for (;;) {
        // Each failure strips the last component: for /home/u/new/sub with only /home/u existing,
        // the tries are /home/u/new/sub, /home/u/new, then /home/u. A relative name with no slash
        // and no existing part gives an empty list.
        real = ::realpath(existing.c_str(), nullptr);
        if (real) break;
        const auto slash = existing.find_last_of('/');
        if (slash == std::string::npos) return ids;
        existing = slash == 0 ? "/" : existing.substr(0, slash);
    }
    std::string dir(real);
    // realpath allocated the result with malloc, so it is released with free once copied.
    std::free(real);
    for (;;) {
        struct stat st;
        // A level whose stat fails is skipped, but the walk still climbs to "/", which ends it
        // because the resolved path is absolute.
        if (::stat(dir.c_str(), &st) == 0) ids.emplace_back(st.st_dev, st.st_ino);
        if (dir == "/") return ids;
        const auto slash = dir.find_last_of('/');
        dir = slash == 0 ? "/" : dir.substr(0, slash);
    }
}

bool directoryIsWithin(const std::string& path, dev_t device, ino_t inode) {
    for (const auto& id : ancestorIdentities(path))
        if (id.first == device && id.second == inode) return true;
    return false;
}

int openRegularFile(const std::string& path, int& error) {
    // O_NONBLOCK keeps open from waiting on a FIFO with no writer; the file type is then checked
    // on the open descriptor.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st;
    const bool examined = ::fstat(fd, &st) == 0;
    if (!examined || !S_ISREG(st.st_mode)) {
        error = examined ? EINVAL : errno;
        ::close(fd);
        return -1;
    }
    // Reads of a regular file never wait anyway; the flag only mattered for the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    error = 0;
    return fd;
}

std::string errorText(int error) {
    char buffer[256];
    // The GNU strerror_r returns the text, which may or may not be in the buffer.
    return ::strerror_r(error, buffer, sizeof buffer);
}

namespace {

unsigned char foldCase(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Name order as a case-insensitive file system gives it; ties by bytes keep it total.
bool nameLess(const std::string& a, const std::string& b) {
    // Example: "Img" and "img" fold equal and have equal length, so the byte order puts "Img"
    // first; "ab" sorts before "abc".
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = foldCase(static_cast<unsigned char>(a[i]));
        const unsigned char y = foldCase(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

}  // namespace

bool enumerateDirectory(const std::string& directory, std::vector<FindData>& entries, int* error) {
    entries.clear();
    if (error) *error = 0;
    const std::string base = directory.empty() ? "." : directory;
    // The deleter closes the directory on every return path.
    std::unique_ptr<DIR, DirCloser> dir(::opendir(base.c_str()));
    if (!dir) {
        if (error) *error = errno;
        return false;
    }
    const int fd = ::dirfd(dir.get());
    for (;;) {
        // readdir returns null both at the end and on error, so errno is cleared first to tell
        // them apart.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            // The end, or an error: keep what was read, and say so.
            if (errno != 0 && error) *error = errno;
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;

        FindData data;
        data.name = name;
        data.hidden = name.front() == '.';
        struct stat st;
        // The link itself is examined first so that isSymlink can be set; its target is then
        // examined, and a dangling link keeps the link's own stat, so it is neither a directory
        // nor regular.
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // Gone since it was listed: nothing lost. Anything else: the folder was not read whole.
            if (errno != ENOENT && error) *error = errno;
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            data.isSymlink = true;
            struct stat target;
            if (::fstatat(fd, entry->d_name, &target, 0) == 0) st = target;
        }
        data.isDirectory = S_ISDIR(st.st_mode);
        data.isRegular = S_ISREG(st.st_mode);
        data.writeTime = st.st_mtime;
        data.device = st.st_dev;
        data.inode = st.st_ino;
        entries.push_back(std::move(data));
    }
    // Sorted after reading because readdir returns entries in no set order.
    std::sort(entries.begin(), entries.end(),
              [](const FindData& a, const FindData& b) { return nameLess(a.name, b.name); });
    return true;
}

}  // namespace platform
