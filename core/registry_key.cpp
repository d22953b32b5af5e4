/*
 * CRegistryKey keeps its values in the current user's hive file and reads that file again on every
 * call, so nothing is cached between calls. Reads go through query, which fails unless the root is
 * HKEY_CURRENT_USER and keyPath is set, and then registryString, registryInt or registryDouble
 * decode the raw bytes. Writes encode numbers as little-endian REG_BINARY bytes and hand one value
 * to updateHive, passing !lazyWrite as its last argument. A key must be set with setKey before any
 * read or write can succeed.
 */
#include "core/registry_key.h"

#include <cstring>

#include "platform/registry_hive.h"

using namespace platform;

// Only puts the public fields back to their defaults; the class holds no open handle.
CRegistryKey::~CRegistryKey() {
    keyPath.clear();
    rootKey = HKEY_CURRENT_USER;
    lazyWrite = true;
}

bool CRegistryKey::setRootKey(HKEY root) {
    if (root != HKEY_CLASSES_ROOT && root != HKEY_CURRENT_USER && root != HKEY_LOCAL_MACHINE &&
        root != HKEY_USERS)
        return false;
    rootKey = root;
    return true;
}

bool CRegistryKey::setKey(const std::string& path, bool create) {
    if (path.empty()) {
        keyPath.clear();
        return true;
    }
    // Any other root has no hive, so a non-empty path fails; lastError is set only when opening,
    // not when creating.
    if (rootKey != HKEY_CURRENT_USER) {
        if (!create) lastError = ERROR_FILE_NOT_FOUND;
        return false;
    }
    if (create) {
        // The lambda always returns true, so creating fails only when updateHive itself fails, and
        // lastError is then left as it was.
        const bool ok = updateHive(
            userHivePath(),
            [&](RegistryHive& hive) {
                hive.createKey(path);
                return true;
            },
            !lazyWrite);
        if (!ok) return false;
    } else {
        RegistryHive hive;
        // A refused read means access denied; after any other read result, the key's presence in
        // the hive as read decides.
        if (readHive(userHivePath(), hive) == HiveRead::Refused)
            lastError = ERROR_ACCESS_DENIED;
        else
            lastError = hive.hasKey(path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
        if (lastError != ERROR_SUCCESS) return false;
    }
    keyPath = path;
    return true;
}

std::string registryString(const RegValue* value, const std::string& defaultValue) {
    // The limit of 255 bytes counts the terminator; a longer string gives the default, not a
    // cut-off text.
    if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ) || value->data.size() > 255)
        return defaultValue;
    const std::string bytes(value->data.begin(), value->data.end());
    // Cuts at the first NUL: the bytes "ab\0" give "ab"; data with no NUL is returned whole.
    const size_t end = bytes.find('\0');
    return end == std::string::npos ? bytes : bytes.substr(0, end);
}

int registryInt(const RegValue* value, int defaultValue) {
    if (!value || value->data.size() > sizeof(std::int32_t)) return defaultValue;
    std::uint8_t le[4] = {0, 0, 0, 0};
    std::memcpy(le, value->data.data(), value->data.size());
    // Little-endian: the bytes {0x34, 0x12} give 0x1234, and {0xFF, 0xFF, 0xFF, 0xFF} gives -1
    // after the conversion to int.
    return int(std::uint32_t(le[0]) | std::uint32_t(le[1]) << 8 | std::uint32_t(le[2]) << 16 |
               std::uint32_t(le[3]) << 24);
}

double registryDouble(const RegValue* value, double defaultValue) {
    if (!value || value->data.size() > sizeof(double)) return defaultValue;
    std::uint64_t bits = 0;
    // Byte i becomes bits 8*i and up, so an 8-byte value from writeDouble is rebuilt bit for bit.
    for (size_t i = 0; i < value->data.size(); ++i) bits |= std::uint64_t(value->data[i]) << (8 * i);
    double result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

bool CRegistryKey::query(const std::string& name, RegValue& found, int& error) {
    if (rootKey != HKEY_CURRENT_USER || keyPath.empty()) {
        error = ERROR_FILE_NOT_FOUND;
        return false;
    }
    RegistryHive hive;
    if (readHive(userHivePath(), hive) == HiveRead::Refused) {
        error = ERROR_ACCESS_DENIED;
        return false;
    }
    if (!hive.hasKey(keyPath)) {
        error = ERROR_FILE_NOT_FOUND;
        return false;
    }
    const RegValue* value = hive.value(keyPath, name);
    if (!value) {
        error = ERROR_FILE_NOT_FOUND;
        return false;
    }
    found = *value;
    error = ERROR_SUCCESS;
    return true;
}

std::uint32_t CRegistryKey::valueType(const std::string& name) {
    RegValue value;
    return query(name, value, lastError) ? value.type : 0;
}

std::string CRegistryKey::readString(const std::string& name, const std::string& defaultValue) {
    RegValue value;
    if (!query(name, value, lastError)) return defaultValue;
    // The too-long string is flagged in lastError, but registryString still returns the default.
    if ((value.type == REG_SZ || value.type == REG_EXPAND_SZ) && value.data.size() > 255)
        lastError = ERROR_MORE_DATA;
    return registryString(&value, defaultValue);
}

int CRegistryKey::readInt(const std::string& name, int defaultValue) {
    RegValue value;
    int error = 0;
    // Uses a local error code, so readInt and readDouble leave lastError unchanged.
    return query(name, value, error) ? registryInt(&value, defaultValue) : defaultValue;
}

double CRegistryKey::readDouble(const std::string& name, double defaultValue) {
    RegValue value;
    int error = 0;
    return query(name, value, error) ? registryDouble(&value, defaultValue) : defaultValue;
}

bool CRegistryKey::write(const std::string& name, std::uint32_t type, const void* data, std::size_t size) {
    if (rootKey != HKEY_CURRENT_USER || keyPath.empty()) return false;
    RegValue value;
    value.type = type;
    value.data.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
    // Writes never create the key.
    return updateHive(
        userHivePath(), [&](RegistryHive& hive) { return hive.setValue(keyPath, name, value); },
        !lazyWrite);
}

bool CRegistryKey::writeString(const std::string& name, const std::string& text) {
    // 254 characters plus the terminator make the 255 bytes that readString accepts.
    if (text.size() > 254) return false;
    return write(name, REG_SZ, text.c_str(), text.size() + 1);
}

bool CRegistryKey::writeInt(const std::string& name, int value) {
    const std::uint32_t v = std::uint32_t(value);
    const std::uint8_t le[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
    return write(name, REG_BINARY, le, sizeof le);
}

bool CRegistryKey::writeDouble(const std::string& name, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    std::uint8_t le[8];
    for (int i = 0; i < 8; ++i) le[i] = std::uint8_t(bits >> (8 * i));
    return write(name, REG_BINARY, le, sizeof le);
}
