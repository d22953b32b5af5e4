#include "core/output_file.h"

#include "platform/filesystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

// The temporary file being written, for removeOutputInProgress. One run writes one file
// at a time; the buffer is published through the atomic flag.
char pendingPath[4096 + 64];
std::atomic<bool> pending{false};

std::string temporaryPattern(const std::string& target) {
    const auto slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // Hidden and without the JPEG extension, so that a scan never lists it.
    return dir + "." + name.substr(0, 100) + ".quorvex-XXXXXX";
}

}  // namespace

void COriginalFiles::add(const std::string& path) {
    dev_t device;
    ino_t inode;
    if (!platform::fileIdentity(path, device, inode)) return;
    ids_.emplace_back(device, inode);
    sorted_ = false;
}

bool COriginalFiles::contains(const std::string& path) const {
    dev_t device;
    ino_t inode;
    if (!platform::fileIdentity(path, device, inode)) return false;
    if (!sorted_) {
        std::sort(ids_.begin(), ids_.end());
        sorted_ = true;
    }
    return std::binary_search(ids_.begin(), ids_.end(), std::make_pair<unsigned long long, unsigned long long>(device, inode));
}

bool withinPixelLimit(const std::string& path, int maxMegapixels) {
    FIBITMAP* header = FreeImage_Load(FIF_JPEG, path.c_str(), FIF_LOAD_NOPIXELS);
    if (!header) return true;
    const unsigned long long pixels =
        static_cast<unsigned long long>(FreeImage_GetWidth(header)) * FreeImage_GetHeight(header);
    FreeImage_Unload(header);
    return pixels <= static_cast<unsigned long long>(maxMegapixels) * 1000000ULL;
}

void removeOutputInProgress() {
    if (pending.load()) ::unlink(pendingPath);
}

bool saveJpegReplacing(FIBITMAP* bitmap, const std::string& target, int quality) {
    std::string temp = temporaryPattern(target);
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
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
        ok = FreeImage_SaveToHandle(FIF_JPEG, bitmap, &io, file, quality) && std::fflush(file) == 0 &&
             ::fsync(fd) == 0;
        ok = std::fclose(file) == 0 && ok;
    } else {
        ::close(fd);
    }
    if (ok) {
        // Created by mkstemp as 0600: give it the permissions a new file would get.
        static const mode_t mask = [] {
            const mode_t m = ::umask(0);
            ::umask(m);
            return m;
        }();
        ::chmod(temp.c_str(), 0666 & ~mask);
        ok = ::rename(temp.c_str(), target.c_str()) == 0;
    }
    if (!ok) ::unlink(temp.c_str());
    pending.store(false);
    return ok;
}
