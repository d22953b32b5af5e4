// The current user's registry hive, kept as a text file in the registry export
// format ("Windows Registry Editor Version 5.00"):
//
//   [HKEY_CURRENT_USER\Software\Quorvex\Settings]
//   "InputDirectory"="/home/me/photos"      REG_SZ
//   "Count"=dword:0000005f                  REG_DWORD
//   "JPEGQuality"=hex:50,00,00,00           REG_BINARY
//   "Path"=hex(2):2f,74,00                  REG_EXPAND_SZ (hex(N): any type N)
//
// Texts are bytes; one holding control characters is written as hex(1). Key and value
// names compare without regard to ASCII case, as the registry does. Long hex data may
// continue over any number of lines, each but the last ending in '\'. A value named
// twice in one key keeps the last one, as importing the file would.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

constexpr std::uint32_t REG_NONE = 0;
constexpr std::uint32_t REG_SZ = 1;
constexpr std::uint32_t REG_EXPAND_SZ = 2;
constexpr std::uint32_t REG_BINARY = 3;
constexpr std::uint32_t REG_DWORD = 4;

// Result codes, with the registry's numbers.
constexpr int ERROR_SUCCESS = 0;
constexpr int ERROR_FILE_NOT_FOUND = 2;
constexpr int ERROR_ACCESS_DENIED = 5;
constexpr int ERROR_MORE_DATA = 234;

struct RegValue {
    std::uint32_t type = REG_NONE;
    std::vector<std::uint8_t> data;
};

class RegistryHive {
public:
    // Key paths are below HKEY_CURRENT_USER, with '\' between key names.
    bool hasKey(const std::string& key) const;
    // Creates the key and its missing parents.
    void createKey(const std::string& key);
    // Null when the key or the value does not exist.
    const RegValue* value(const std::string& key, const std::string& name) const;
    // False when the key does not exist.
    bool setValue(const std::string& key, const std::string& name, RegValue value);

    // False when the text is not a registry export; the hive is then left empty.
    bool parse(const std::string& text);
    std::string serialize() const;

private:
    // Keys and values keep their file order; the maps index them by lower-cased name so
    // that a file of many thousand values parses in linear time.
    struct Key {
        std::string path;
        std::vector<std::pair<std::string, RegValue>> values;
        std::unordered_map<std::string, size_t> index;
        void set(const std::string& name, RegValue value);
    };
    Key* find(const std::string& key);
    const Key* find(const std::string& key) const;
    Key& add(const std::string& key);
    std::vector<Key> keys_;
    std::unordered_map<std::string, size_t> index_;
};

// The hive file: $XDG_CONFIG_HOME/quorvex/user.reg when that is absolute, else
// $HOME/.config/quorvex/user.reg when $HOME is absolute, else the same below the home
// folder of the password database. Empty when no home folder is known: there is then
// no hive (never a shared folder such as /tmp).
std::string userHivePath();
// Uses another hive file from now on (tests, the terminal program's --settings);
// an empty path returns to the default.
void setUserHivePath(const std::string& path);

// Why the hive at path must not be used, or empty when it may. Refused: no path; a
// folder or file owned by another user (root excepted); a folder or file that we do
// not own and that its group or others may write. Another user could otherwise plant
// settings for us, or read what we save.
std::string hiveRefusal(const std::string& path);

enum class HiveRead { Loaded, Missing, Unreadable, Refused };

// Reads the hive under a shared lock. A missing file gives an empty hive; a file that
// cannot be read or parsed gives an empty hive and Unreadable; a hive that hiveRefusal
// refuses is not opened: an empty hive, Refused and the reason in *refusal.
HiveRead readHive(const std::string& path, RegistryHive& hive, std::string* refusal = nullptr);

// Read, change and write back under an exclusive lock, so that two running copies
// never lose each other's writes. The new file replaces the old one atomically (temp
// file, fsync, rename). A file that does not parse is kept beside it as
// user.reg.corrupt-<time> before a new one is written. change returns false to write
// nothing. flushDirectory also syncs the directory entry. Returns false with an
// error code on failure; a refused hive (hiveRefusal) is neither read nor written.
bool updateHive(const std::string& path, const std::function<bool(RegistryHive&)>& change,
                bool flushDirectory, int* error = nullptr);

}  // namespace platform
