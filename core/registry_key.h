// A small registry class: opens the key afresh for every read and write, answers
// every failed read with the caller's default. Only HKEY_CURRENT_USER has a hive
// here (a file, see platform/registry_hive.h); opening a key under another root fails.
#pragma once

#include <cstdint>
#include <string>

#include "platform/registry_hive.h"

using HKEY = std::uintptr_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;
constexpr HKEY HKEY_USERS = 0x80000003;

class CRegistryKey {
public:
    CRegistryKey() = default;
    ~CRegistryKey();
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    // Accepts the four predefined roots; false for anything else.
    bool setRootKey(HKEY root);
    // Empty path: empties keyPath, true. Otherwise creates (create) or opens the key;
    // false and keyPath unchanged when that fails.
    bool setKey(const std::string& path, bool create);

    // Registry type of the value; 0 when the key or the value is missing.
    std::uint32_t valueType(const std::string& name);
    // Only REG_SZ / REG_EXPAND_SZ values of at most 255 bytes (terminator included).
    std::string readString(const std::string& name, const std::string& defaultValue);
    // At most 4 bytes of any type; a shorter value fills the low bytes, the rest are 0.
    int readInt(const std::string& name, int defaultValue);
    int readBool(const std::string& name, int defaultValue) { return readInt(name, defaultValue); }
    // At most 8 bytes of any type.
    double readDouble(const std::string& name, double defaultValue);

    // Texts longer than 254 characters are not written.
    bool writeString(const std::string& name, const std::string& text);
    bool writeInt(const std::string& name, int value);  // 4 bytes, REG_BINARY
    bool writeBool(const std::string& name, int value) { return writeInt(name, value); }
    bool writeDouble(const std::string& name, double value);  // 8 bytes, REG_BINARY

    int lastError = 0;
    HKEY rootKey = HKEY_CURRENT_USER;
    bool lazyWrite = true;
    std::string keyPath;

private:
    // The value when the key and value exist; otherwise false, error set.
    bool query(const std::string& name, platform::RegValue& value, int& error);
    bool write(const std::string& name, std::uint32_t type, const void* data, std::size_t size);
};

// The typed reads of CRegistryKey applied to a value already looked up (null when the
// key or value is missing), for a caller that reads many values from one read of the hive.
std::string registryString(const platform::RegValue* value, const std::string& defaultValue);
int registryInt(const platform::RegValue* value, int defaultValue);
double registryDouble(const platform::RegValue* value, double defaultValue);
