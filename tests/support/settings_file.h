// Hand-edited settings files for tests: the header and typed value lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// A settings file (CRLF line ends, as an export writes them) holding the value lines.
inline std::string settingsFile(const std::string& valueLines) {
    return "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quorvex\\Settings]\r\n" +
           valueLines;
}

inline std::string hexOf(const void* data, size_t size) {
    std::string out = "hex:";
    char byte[4];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(byte, sizeof byte, i ? ",%02x" : "%02x", static_cast<const unsigned char*>(data)[i]);
        out += byte;
    }
    return out;
}
// Value lines: an 8-byte double, a 4-byte integer (both REG_BINARY, as the window stores
// them) and a text.
inline std::string dbl(const char* name, double v) { return "\"" + std::string(name) + "\"=" + hexOf(&v, 8) + "\n"; }
inline std::string num(const char* name, std::int32_t v) { return "\"" + std::string(name) + "\"=" + hexOf(&v, 4) + "\n"; }
inline std::string str(const char* name, const std::string& v) { return "\"" + std::string(name) + "\"=\"" + v + "\"\n"; }
