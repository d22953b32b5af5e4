/*
 * Writes output JPEGs through a temporary file beside the target, which is renamed into place.
 * Also removes temporaries left behind by dead writers, and keeps the identities of input files
 * and folders so targets that alias them can be refused. saveJpegReplacing records the temporary
 * path in a static buffer and flag so removeOutputInProgress can unlink it, and clears the flag
 * once the file is renamed or removed. COriginalFiles collects device and inode pairs unsorted,
 * then sorts and deduplicates them on the first lookup after a change.
 */
#include "core/output_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/filesystem.h"

namespace {

// The temporary file being written, for removeOutputInProgress. One run writes one file
// at a time; the buffer is published through the atomic flag.
char pendingPath[4096 + 64];
// Set only after the path has been copied into pendingPath, so a reader that sees true finds a
// complete string.
std::atomic<bool> pending{false};

const char* const TEMP_MARK = ".quorvex-";
constexpr std::time_t STALE_AFTER_SECONDS = 15 * 60;

// For target "/out/a.jpg" and pid 123 this gives "/out/.a.jpg", then TEMP_MARK, then "123-XXXXXX";
// mkstemp replaces the six Xs. The name is cut to 100 bytes so a long target name does not make
// the temporary name longer still.
std::string temporaryPattern(const std::string& target) {
    const auto slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // Hidden and without the JPEG extension, so that a scan never lists it; the pid tells
    // a later run whether the writer is still alive.
    return dir + "." + name.substr(0, 100) + TEMP_MARK + std::to_string(::getpid()) + "-XXXXXX";
}

// The permissions a new file gets, read without changing the process-wide umask.
mode_t newFileMode() {
    // umask() can only be read by setting it, so the value is parsed from /proc instead. 022
    // applies when the file or its line is missing. Computed once: Umask 0027 gives 0640.
    static const mode_t mode = [] {
        mode_t mask = 022;
        if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
            char line[256];
            unsigned value = 0;
            while (std::fgets(line, sizeof line, status))
                if (std::sscanf(line, "Umask: %o", &value) == 1) mask = mode_t(value);
            std::fclose(status);
        }
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

}  // namespace

namespace {

// Deduplicating keeps the vectors small; the members are mutable so const lookups can sort them.
template <class Ids>
void sortOnce(Ids& ids, bool& sorted) {
    if (sorted) return;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    sorted = true;
}

}  // namespace

// A path whose identity cannot be read is not recorded. Folder examples: "a.jpg" gives ".",
// "/a.jpg" gives "/", "/in/a.jpg" gives "/in".
void COriginalFiles::add(const std::string& path) {
    dev_t device;
    ino_t inode;
    if (!platform::fileIdentity(path, device, inode)) return;
    ids_.emplace_back(device, inode);
    sorted_ = false;
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (platform::fileIdentity(folder, device, inode)) addFolder(device, inode);
}

void COriginalFiles::addFolder(unsigned long long device, unsigned long long inode) {
    folders_.emplace_back(device, inode);
    foldersSorted_ = false;
}

bool COriginalFiles::contains(const std::string& path) const {
    dev_t device;
    ino_t inode;
    // A path that cannot be identified, such as one that does not exist yet, is never reported as
    // an original.
    if (!platform::fileIdentity(path, device, inode)) return false;
    sortOnce(ids_, sorted_);
    return std::binary_search(ids_.begin(), ids_.end(), Id(device, inode));
}

bool COriginalFiles::reachesInput(const std::string& folder, unsigned long long stopDevice,
                                  unsigned long long stopInode) const {
    sortOnce(folders_, foldersSorted_);
    // The stop folder is compared before the input folders, so it and everything above it are
    // never checked.
    for (const auto& [device, inode] : platform::ancestorIdentities(folder)) {
        if (device == stopDevice && inode == stopInode) return false;
        if (std::binary_search(folders_.begin(), folders_.end(), Id(device, inode))) return true;
    }
    return false;
}

void removeStaleTemporaries(const std::string& directory) {
    std::vector<platform::FindData> entries;
    if (!platform::enumerateDirectory(directory, entries)) return;
    const std::string dir = directory.empty() || directory.back() == '/' ? directory : directory + "/";
    const std::time_t now = std::time(nullptr);
    for (const platform::FindData& entry : entries) {
        if (!entry.hidden || entry.isSymlink || !entry.isRegular) continue;
        const auto mark = entry.name.rfind(TEMP_MARK);
        if (mark == std::string::npos) continue;
        // ".name.quorvex-<pid>-XXXXXX"
        const std::string rest = entry.name.substr(mark + std::strlen(TEMP_MARK));
        const auto dash = rest.find('-');
        // Requires at least one character before the dash and exactly six after it, the length of
        // the mkstemp suffix.
        if (dash == std::string::npos || dash == 0 || rest.size() - dash - 1 != 6) continue;
        char* end = nullptr;
        const long pid = std::strtol(rest.c_str(), &end, 10);
        // strtol must consume exactly the characters up to the dash, so names like "12x-abcdef"
        // are passed over.
        if (end != rest.c_str() + dash || pid <= 0) continue;
        // A writer on another machine or in another pid namespace may share the folder,
        // so a pid that is not running here is not enough: the file must also have been
        // left alone for a while (a live write touches it every moment).
        if (now - entry.writeTime < STALE_AFTER_SECONDS) continue;
        // Signal 0 only tests whether the process exists. Any error other than ESRCH, EPERM for
        // example, counts as alive.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        struct stat st;
        const std::string path = dir + entry.name;
        // lstat is called again so that only files owned by the effective user are unlinked.
        if (::lstat(path.c_str(), &st) != 0 || st.st_uid != ::geteuid()) continue;
        ::unlink(path.c_str());
    }
}

void removeOutputInProgress() {
    // Uses only an atomic load and unlink, so it can run inside a signal handler.
    if (pending.load()) ::unlink(pendingPath);
}

bool saveJpegReplacing(FIBITMAP* bitmap, const std::string& target, int quality, int* error,
                       const CBeforeRename& beforeRename) {
    int failure = 0;
    auto noteFailure = [&] {
        // Keeps the first failure only; EIO stands in when the failing call left errno at zero.
        if (failure == 0) failure = errno != 0 ? errno : EIO;
    };
    std::string temp = temporaryPattern(target);
    errno = 0;
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        if (error) *error = errno;
        return false;
    }
    // A path too long for the buffer is still written, just not registered for removal by a signal
    // handler.
    if (temp.size() < sizeof pendingPath) {
        std::memcpy(pendingPath, temp.c_str(), temp.size() + 1);
        pending.store(true);
    }
    std::FILE* file = ::fdopen(fd, "wb");
    bool ok = file != nullptr;
    if (ok) {
        FreeImageIO io;
        io.read_proc = nullptr;
        io.write_proc = [](void* buffer, unsigned size, unsigned count, fi_handle handle) -> unsigned {
            return unsigned(std::fwrite(buffer, size, count, static_cast<std::FILE*>(handle)));
        };
        io.seek_proc = [](fi_handle handle, long offset, int origin) -> int {
            return std::fseek(static_cast<std::FILE*>(handle), offset, origin);
        };
        io.tell_proc = [](fi_handle handle) -> long { return std::ftell(static_cast<std::FILE*>(handle)); };
        errno = 0;
        // fflush makes buffered write errors show up here, before permissions and fsync.
        ok = FreeImage_SaveToHandle(FIF_JPEG, bitmap, &io, file, quality) && std::fflush(file) == 0;
        if (!ok) noteFailure();
        // Created by mkstemp as 0600: give it the permissions a new file would get.
        if (ok) ::fchmod(fd, newFileMode());
        // fsync before rename, so the file that replaces the target already has its data on disk.
        if (ok && ::fsync(fd) != 0) {
            noteFailure();
            ok = false;
        }
        // fclose also closes fd; the else branch closes fd itself because fdopen never took it
        // over.
        if (std::fclose(file) != 0 && ok) {
            noteFailure();
            ok = false;
        }
    } else {
        noteFailure();
        ::close(fd);
    }
    // A refusal from beforeRename has no errno of its own, so EIO is reported.
    if (ok && beforeRename && !beforeRename(temp)) {
        failure = EIO;
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        noteFailure();
        ok = false;
    }
    // On every failure the temporary file is removed and the target keeps its old content.
    if (!ok) ::unlink(temp.c_str());
    pending.store(false);
    if (error) *error = ok ? 0 : failure;
    return ok;
}
