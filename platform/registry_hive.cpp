/*
 * Keeps the user's settings as a text file in the registry export format. RegistryHive parses that
 * text into keys and values kept in file order, with lower-cased indexes, and serializes them
 * back. userHivePath picks the file, and hiveRefusal and readWhole refuse folders and files that
 * another user could control. readHive and updateHive take a shared or an exclusive flock on a
 * side file. updateHive reads the file, applies the caller's change, then renames a synced
 * temporary over it, so readers see either the old file or the new one whole.
 */
#include "platform/registry_hive.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <sstream>

namespace platform {

namespace {

// The header must be the first non-blank line, exactly. The root prefix matches section headers in
// any case and is always written in this spelling.
const char* const kHeader = "Windows Registry Editor Version 5.00";
const char* const kRootPrefix = "HKEY_CURRENT_USER";

// Only A to Z are folded; bytes from 0x80 up pass unchanged, so names that differ only in
// non-ASCII case stay distinct.
std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

bool equalNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && lowerAscii(a) == lowerAscii(b);
}

std::mutex pathMutex;
std::string hivePathOverride;

// A quoted string of the export format: '\\' and '\"' are escaped.
std::string quote(const std::string& text) {
    // For example, say "hi" becomes "say \"hi\"", which unquote reads back unchanged.
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + '"';
}

// Parses a quoted string at text[pos]; pos ends after the closing quote.
bool unquote(const std::string& text, size_t& pos, std::string& out) {
    if (pos >= text.size() || text[pos] != '"') return false;
    out.clear();
    for (++pos; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        // A backslash takes the next byte literally, whatever it is. A string cut off before its
        // closing quote, or ending in a lone backslash, fails.
        if (c == '\\') {
            if (++pos >= text.size()) return false;
            c = text[pos];
        }
        out += c;
    }
    return false;
}

// True only when the data ends in one zero and holds no control byte or other zero before it;
// UTF-8 bytes pass. An empty vector fails, and so does one without the final zero; such texts are
// written as hex(1).
bool plainText(const std::vector<std::uint8_t>& data) {
    if (data.empty() || data.back() != 0) return false;
    for (size_t i = 0; i + 1 < data.size(); ++i)
        if (data[i] < 0x20 || data[i] == 0x7F) return false;
    return true;
}

std::string hexBytes(const std::vector<std::uint8_t>& data) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < data.size(); ++i) {
        if (i) out += ',';
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Each comma-separated token, trimmed of blanks, must be one or two hex digits: " 2f, 74" gives
// {0x2f, 0x74}, while "2f,,74" or a three-digit token fails. An empty text gives no bytes and
// succeeds.
bool parseHexBytes(const std::string& text, std::vector<std::uint8_t>& out) {
    out.clear();
    std::string token;
    std::istringstream in(text);
    while (std::getline(in, token, ',')) {
        size_t start = token.find_first_not_of(" \t");
        size_t end = token.find_last_not_of(" \t");
        if (start == std::string::npos) return false;
        token = token.substr(start, end - start + 1);
        if (token.size() > 2) return false;
        char* stop = nullptr;
        const unsigned long v = std::strtoul(token.c_str(), &stop, 16);
        if (*stop != '\0') return false;
        out.push_back(std::uint8_t(v));
    }
    return true;
}

// The type is chosen by how the text starts. A quote gives REG_SZ with a zero appended, dword:
// gives four little-endian bytes, hex: gives REG_BINARY, and hex(N): gives type N. So
// dword:0000005f gives {0x5f, 0, 0, 0}.
bool parseData(const std::string& text, RegValue& value) {
    size_t pos = 0;
    if (!text.empty() && text[0] == '"') {
        std::string s;
        // Anything after the closing quote, even a blank, makes the line invalid.
        if (!unquote(text, pos, s) || pos != text.size()) return false;
        value.type = REG_SZ;
        value.data.assign(s.begin(), s.end());
        value.data.push_back(0);
        return true;
    }
    if (text.rfind("dword:", 0) == 0) {
        const std::string digits = text.substr(6);
        // Up to eight digits fit in 32 bits, so dword:5f gives the same bytes as dword:0000005f.
        if (digits.empty() || digits.size() > 8) return false;
        char* stop = nullptr;
        const unsigned long v = std::strtoul(digits.c_str(), &stop, 16);
        if (*stop != '\0') return false;
        value.type = REG_DWORD;
        value.data = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
        return true;
    }
    if (text.rfind("hex:", 0) == 0) {
        value.type = REG_BINARY;
        return parseHexBytes(text.substr(4), value.data);
    }
    if (text.rfind("hex(", 0) == 0) {
        const size_t close = text.find("):");
        if (close == std::string::npos) return false;
        const std::string digits = text.substr(4, close - 4);
        char* stop = nullptr;
        const unsigned long type = std::strtoul(digits.c_str(), &stop, 16);
        // The type number is hex too: hex(a): is type 10.
        if (*stop != '\0' || digits.empty()) return false;
        value.type = std::uint32_t(type);
        return parseHexBytes(text.substr(close + 2), value.data);
    }
    return false;
}

// A key path below HKEY_CURRENT_USER from a section header's text.
bool keyFromSection(const std::string& section, std::string& key) {
    // "HKEY_CURRENT_USER" alone gives the empty root path, and "hkey_current_user\Software\X"
    // gives "Software\X". Any other root fails the parse, and so does the prefix followed by
    // anything but a backslash.
    const std::string prefix = kRootPrefix;
    if (section.size() < prefix.size() || !equalNoCase(section.substr(0, prefix.size()), prefix))
        return false;
    if (section.size() == prefix.size()) {
        key.clear();
        return true;
    }
    if (section[prefix.size()] != '\\') return false;
    key = section.substr(prefix.size() + 1);
    return true;
}

}  // namespace

// A new name is appended and indexed. A name already present, in any case, keeps its place and
// first spelling and only gets the new value, so the last of duplicate lines wins.
void RegistryHive::Key::set(const std::string& name, RegValue value) {
    const auto [it, added] = index.try_emplace(lowerAscii(name), values.size());
    if (added)
        values.emplace_back(name, std::move(value));
    else
        values[it->second].second = std::move(value);
}

// The pointer points into keys_ and is valid only until add appends a key, which may move the
// vector.
RegistryHive::Key* RegistryHive::find(const std::string& key) {
    const auto it = index_.find(lowerAscii(key));
    return it == index_.end() ? nullptr : &keys_[it->second];
}

const RegistryHive::Key* RegistryHive::find(const std::string& key) const {
    return const_cast<RegistryHive*>(this)->find(key);
}

// An existing path, in any case, returns that key with its first spelling. Otherwise an empty key
// is appended, so new keys are serialized last.
RegistryHive::Key& RegistryHive::add(const std::string& key) {
    const auto [it, added] = index_.try_emplace(lowerAscii(key), keys_.size());
    if (added) keys_.push_back({key, {}, {}});
    return keys_[it->second];
}

bool RegistryHive::hasKey(const std::string& key) const { return find(key) != nullptr; }

// "A\B\C" adds "A", "A\B" and "A\B\C" in that order, skipping those already present. An empty path
// adds nothing, so the root key exists only if a file named it.
void RegistryHive::createKey(const std::string& key) {
    size_t pos = 0;
    for (;;) {
        const size_t slash = key.find('\\', pos);
        const std::string prefix = key.substr(0, slash);
        if (!prefix.empty()) add(prefix);
        if (slash == std::string::npos) return;
        pos = slash + 1;
    }
}

const RegValue* RegistryHive::value(const std::string& key, const std::string& name) const {
    const Key* k = find(key);
    if (!k) return nullptr;
    const auto it = k->index.find(lowerAscii(name));
    return it == k->index.end() ? nullptr : &k->values[it->second].second;
}

bool RegistryHive::setValue(const std::string& key, const std::string& name, RegValue value) {
    Key* k = find(key);
    if (!k) return false;
    k->set(name, std::move(value));
    return true;
}

// Joins continued hex lines into logical lines, then requires the header before anything else.
// After the header it takes section headers, comments and name=data lines. Every failure goes
// through fail, so no half-filled hive remains.
bool RegistryHive::parse(const std::string& text) {
    keys_.clear();
    index_.clear();
    auto fail = [this] {
        keys_.clear();
        index_.clear();
        return false;
    };
    std::string line, logical;
    bool continued = false;  // the previous line ended a hex value's line with '\'
    bool sawHeader = false;
    Key* current = nullptr;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        line.assign(text, start, end - start);
        start = end + 1;
        // A CR before the LF is dropped, so CRLF files parse the same.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (continued) {
            // A continuation line: its indentation is layout, not data.
            const size_t first = line.find_first_not_of(" \t");
            if (first != std::string::npos) logical.append(line, first);
        } else {
            logical = line;
        }
        // Long hex data goes on over the next lines, each but the last ending in '\'.
        continued = !logical.empty() && logical.back() == '\\' &&
                    (continued || logical.find("=hex") != std::string::npos);
        if (continued) {
            logical.pop_back();
            continue;
        }
        if (!sawHeader) {
            // A three-byte prefix before the header is removed. Blank lines before the header are
            // skipped, and any other line there fails, comments included.
            if (logical.rfind("\xEF\xBB\xBF", 0) == 0) logical.erase(0, 3);
            if (logical.empty()) continue;
            if (logical != kHeader) return fail();
            sawHeader = true;
            continue;
        }
        if (logical.empty() || logical[0] == ';') continue;
        if (logical[0] == '[') {
            if (logical.back() != ']') return fail();
            std::string key;
            if (!keyFromSection(logical.substr(1, logical.size() - 2), key)) return fail();
            current = &add(key);
            continue;
        }
        if (!current) return fail();
        std::string name;
        size_t pos = 0;
        // '@' stands for the unnamed value, stored under the empty name; serialize writes it back
        // as '@'.
        if (logical[0] == '@') {
            pos = 1;
        } else if (!unquote(logical, pos, name)) {
            return fail();
        }
        // '=' must follow the name at once: "A" = dword:1 fails.
        if (pos >= logical.size() || logical[pos] != '=') return fail();
        RegValue value;
        if (!parseData(logical.substr(pos + 1), value)) return fail();
        current->set(name, std::move(value));
    }
    // Text that ends on a continued line fails. So does text of only blank lines, while empty text
    // gives an empty hive.
    if (continued) return fail();
    return sawHeader || text.empty();
}

// Writes the header, then for each key in stored order a blank line, its section header and one
// line per value. Data that has no plain form for its type falls back to hex(N) with the same type
// and bytes.
std::string RegistryHive::serialize() const {
    std::string out = std::string(kHeader) + "\n";
    for (const Key& k : keys_) {
        out += "\n[" + std::string(kRootPrefix) + (k.path.empty() ? "" : "\\" + k.path) + "]\n";
        for (const auto& [name, value] : k.values) {
            out += name.empty() ? "@" : quote(name);
            out += '=';
            if (value.type == REG_SZ && plainText(value.data)) {
                // The final zero is not written; parse adds it back.
                out += quote(std::string(value.data.begin(), value.data.end() - 1));
            } else if (value.type == REG_DWORD && value.data.size() == 4) {
                char buffer[16];
                // The bytes are little-endian: {0x5f, 0, 0, 0} becomes dword:0000005f.
                const std::uint32_t v = std::uint32_t(value.data[0]) | std::uint32_t(value.data[1]) << 8 |
                                        std::uint32_t(value.data[2]) << 16 | std::uint32_t(value.data[3]) << 24;
                std::snprintf(buffer, sizeof buffer, "dword:%08x", v);
                out += buffer;
            } else if (value.type == REG_BINARY) {
                out += "hex:" + hexBytes(value.data);
            } else {
                char buffer[24];
                // Type 2 becomes hex(2):, and a REG_DWORD that is not four bytes long becomes
                // hex(4):.
                std::snprintf(buffer, sizeof buffer, "hex(%x):", value.type);
                out += buffer + hexBytes(value.data);
            }
            out += '\n';
        }
    }
    return out;
}

namespace {

// The home folder that the password database gives for our effective user, or empty.
std::string passwordHome() {
    // sysconf may give -1 for no limit, and 16384 bytes are then tried. On ERANGE the buffer
    // doubles from 16384 to 32768 and so on, and the search gives up once the buffer reaches 1
    // MiB.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    int error;
    while ((error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (error != 0 || !found || !entry.pw_dir) return {};
    return entry.pw_dir;
}

// "/home/me//" gives "/home/me". Both "/" and "///" give the empty string, so appending
// "/.config/..." never makes a double slash.
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path == "/" ? std::string() : path;
}

}  // namespace

// The override, read under pathMutex, wins over the environment. A relative $XDG_CONFIG_HOME is
// ignored as if unset.
std::string userHivePath() {
    {
        std::lock_guard lock(pathMutex);
        if (!hivePathOverride.empty()) return hivePathOverride;
    }
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return withoutTrailingSlash(config) + "/quorvex/user.reg";
    // Without a usable $HOME the password database knows our home; a shared folder
    // such as /tmp would let any local user plant our settings.
    const char* homeVariable = std::getenv("HOME");
    std::string home = homeVariable && homeVariable[0] == '/' ? homeVariable : passwordHome();
    if (home.empty() || home[0] != '/') return {};
    return withoutTrailingSlash(home) + "/.config/quorvex/user.reg";
}

void setUserHivePath(const std::string& path) {
    std::lock_guard lock(pathMutex);
    hivePathOverride = path;
}

namespace {

// "user.reg" gives ".", "/user.reg" gives "/", and "/a/b/user.reg" gives "/a/b".
std::string parentDirectory(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Recurses to the parent first, so folders are made from the top down; an existing path must be a
// folder. The recursion ends at "/" and ".", which are their own parents. EEXIST counts as success
// when another process made the folder meanwhile.
bool makeDirectories(const std::string& dir) {
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const std::string parent = parentDirectory(dir);
    if (parent != dir && !makeDirectories(parent)) return false;
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// Holds a lock on path + ".lock" while it lives.
class HiveLock {
public:
    HiveLock(const std::string& path, bool exclusive) {
        // The lock sits on a separate file because updateHive replaces the hive by rename. A lock
        // on the replaced inode would not bind processes that open the new file.
        fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            // The wait is retried when a signal interrupts it. Closing fd_ in the destructor
            // releases the lock.
            while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
            }
        }
    }
    ~HiveLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Why a folder or file with this status may not hold our settings, or null.
const char* untrusted(const struct stat& st) {
    if (st.st_uid == ::geteuid()) return nullptr;
    if (st.st_uid != 0) return "is owned by another user";
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return "may be changed by other users";
    return nullptr;
}

std::string refusalText(const char* what, const std::string& path, const char* why) {
    return std::string("The settings ") + what + " " + path + " " + why +
           ": settings are not read from it or saved to it, the defaults are used";
}

enum class FileRead { Ok, Missing, Failed, Refused };

FileRead readWhole(const std::string& path, std::string& text) {
    // O_NONBLOCK keeps open from waiting for a writer when the path names a FIFO, which fstat then
    // rejects as not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? FileRead::Missing : FileRead::Failed;
    // Judged on the file actually opened, so that swapping it after a check gains nothing.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileRead::Failed;
    }
    if (untrusted(st)) {
        ::close(fd);
        return FileRead::Refused;
    }
    text.clear();
    // st_size only sizes the reservation; reading goes on until read returns 0.
    text.reserve(size_t(st.st_size));
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return FileRead::Failed;
        }
        if (n == 0) break;
        text.append(buffer, size_t(n));
    }
    ::close(fd);
    return FileRead::Ok;
}

// write may take fewer bytes than asked, so the loop resumes after the last byte written. A
// zero-byte write counts as failure so the loop cannot spin.
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

// The folder is checked with stat, and the file first with lstat. A symbolic link owned by a user
// other than us or root is refused even if its target is ours, and the target is then checked too.
// A missing folder or file is not refused.
std::string hiveRefusal(const std::string& path) {
    if (path.empty())
        return "No home folder is known for this user: settings are not read or saved, the defaults are used";
    struct stat st;
    const std::string dir = parentDirectory(path);
    // A missing folder is made by us, for us alone, when settings are first saved.
    if (::stat(dir.c_str(), &st) == 0)
        if (const char* why = untrusted(st)) return refusalText("folder", dir, why);
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode) && st.st_uid != ::geteuid() && st.st_uid != 0)
            return refusalText("file", path, "is owned by another user");
        if (::stat(path.c_str(), &st) == 0)
            if (const char* why = untrusted(st)) return refusalText("file", path, why);
    }
    return {};
}

namespace {

// Temporary files are made only under the exclusive lock, so one found while holding it
// was left by a writer that died (killed between its mkstemp and its rename).
void removeStaleTemporaries(const std::string& path) {
    const std::string dir = parentDirectory(path);
    // For user.reg, "user.reg.a1B2c3" matches, while "user.reg.lock" (four characters after the
    // dot) and "user.reg.corrupt-..." (other length) are kept. lstat ensures only regular files we
    // own are unlinked, never a link's target.
    const std::string prefix = path.substr(path.rfind('/') + 1) + ".";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        bool random = true;
        for (size_t i = prefix.size(); i < name.size(); ++i) random = random && std::isalnum((unsigned char)name[i]);
        struct stat st;
        const std::string file = dir + "/" + name;
        if (random && ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlink(file.c_str());
    }
    ::closedir(d);
}

}  // namespace

// The hive is emptied first, so every result but Loaded leaves it empty. The refusal check comes
// before the lock file is opened, so a refused folder gets no lock file.
HiveRead readHive(const std::string& path, RegistryHive& hive, std::string* refusal) {
    hive = RegistryHive();
    std::string why = hiveRefusal(path);
    if (why.empty()) {
        HiveLock lock(path, false);
        std::string text;
        switch (readWhole(path, text)) {
            case FileRead::Missing: return HiveRead::Missing;
            case FileRead::Failed: return HiveRead::Unreadable;
            // The opened file failed the ownership test though the path had passed, so hiveRefusal
            // is asked again for the reason. If the path now passes, the reason reported is that
            // the file changed while read.
            case FileRead::Refused: why = hiveRefusal(path); break;
            case FileRead::Ok: return hive.parse(text) ? HiveRead::Loaded : HiveRead::Unreadable;
        }
    }
    if (refusal) *refusal = why.empty() ? refusalText("file", path, "changed while it was read") : why;
    return HiveRead::Refused;
}

bool updateHive(const std::string& path, const std::function<bool(RegistryHive&)>& change,
                bool flushDirectory, int* error) {
    auto fail = [&](int code) {
        if (error) *error = code;
        return false;
    };
    if (path.empty()) return fail(ERROR_ACCESS_DENIED);
    const std::string dir = parentDirectory(path);
    // Folders are made before the refusal check, so a folder that was missing is ours with mode
    // 0700 and passes it.
    if (!makeDirectories(dir)) return fail(ERROR_ACCESS_DENIED);
    // Nothing is created in, read from or written to a folder that others control.
    if (!hiveRefusal(path).empty()) return fail(ERROR_ACCESS_DENIED);
    HiveLock lock(path, true);
    if (!lock.locked()) return fail(ERROR_ACCESS_DENIED);

    RegistryHive hive;
    std::string text;
    const FileRead read = readWhole(path, text);
    // Missing is not a failure: change then starts from an empty hive.
    if (read == FileRead::Failed || read == FileRead::Refused) return fail(ERROR_ACCESS_DENIED);
    if (read == FileRead::Ok && !hive.parse(text)) {
        // Keep what we cannot read beside the new file rather than overwrite it.
        const std::string aside = path + ".corrupt-" + std::to_string(std::time(nullptr));
        // The suffix is the current time in seconds. The hive handed to change is then empty,
        // because parse cleared it.
        if (::rename(path.c_str(), aside.c_str()) != 0) return fail(ERROR_ACCESS_DENIED);
    }
    // When change returns false, nothing is written, and a corrupt file already moved aside stays
    // moved.
    if (!change(hive)) return fail(ERROR_FILE_NOT_FOUND);

    removeStaleTemporaries(path);
    // The temporary lies in the hive's own folder, so rename stays on one file system and replaces
    // the hive in one step.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return fail(ERROR_ACCESS_DENIED);
    // The fsync before the rename makes the content durable before its name replaces the old file.
    const bool written = writeAll(fd, hive.serialize()) && ::fsync(fd) == 0;
    ::fchmod(fd, 0600);
    // On any failure the temporary is removed and the old hive stays as it was.
    if (::close(fd) != 0 || !written || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return fail(ERROR_ACCESS_DENIED);
    }
    // Syncing the folder makes the rename itself durable; errors there are not reported.
    if (flushDirectory) {
        const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
    if (error) *error = ERROR_SUCCESS;
    return true;
}

}  // namespace platform
