/*
 * Implements the value checks shared by the dialogs, the terminal program and the settings load;
 * the directory checks compare the device and inode that platform::fileIdentity reports.
 */
#include "core/validation.h"

#include <filesystem>

#include "platform/filesystem.h"

bool isValidAppendText(const std::string& text) {
    // Bytes are read as unsigned, so every byte of a non-ASCII character is rejected; an empty
    // string passes.
    for (unsigned char c : text) {
        const bool ok = c == '-' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                        (c >= 'a' && c <= 'z');
        if (!ok) return false;
    }
    return true;
}

const char* resizeParameterProblem(const CResizeObj& r) {
    // Only the current type's fields are tested; UNDEFINED and any out-of-range type fall to
    // default and report no problem.
    switch (r.type) {
        case CResizeObj::ISO_RATIO: return ratioFactorInRange(r.isoRatio) ? nullptr : RATIO_RANGE_TEXT;
        case CResizeObj::ISO_FIXED_W: return sizeInRange(r.isoFixedW) ? nullptr : FIXED_WIDTH_RANGE_TEXT;
        case CResizeObj::ISO_FIXED_H: return sizeInRange(r.isoFixedH) ? nullptr : FIXED_HEIGHT_RANGE_TEXT;
        case CResizeObj::ANI_RATIO:
            return ratioFactorInRange(r.aniRatioW) && ratioFactorInRange(r.aniRatioH) ? nullptr : RATIO_RANGE_TEXT;
        case CResizeObj::ANI_FIXED:
            if (!sizeInRange(r.aniFixedW)) return CUSTOM_WIDTH_RANGE_TEXT;
            return sizeInRange(r.aniFixedH) ? nullptr : CUSTOM_HEIGHT_RANGE_TEXT;
        case CResizeObj::ISO_STD: return stdIndexInRange(r.isoStd) ? nullptr : STD_INDEX_RANGE_TEXT;
        case CResizeObj::ANI_STD: return stdIndexInRange(r.aniStd) ? nullptr : STD_INDEX_RANGE_TEXT;
        default: return nullptr;
    }
}

bool sameDirectory(const std::string& a, const std::string& b) {
    if (a == b) return true;
    if (a.empty() || b.empty()) return false;
    dev_t da, db;
    ino_t ia, ib;
    // Identity decides only when both paths exist; if either is missing, the spellings decide.
    if (platform::fileIdentity(a, da, ia) && platform::fileIdentity(b, db, ib)) return da == db && ia == ib;
    // A folder that does not exist yet: compare the spellings, normalised.
    auto normal = [](const std::string& p) {
        std::filesystem::path n = std::filesystem::path(p).lexically_normal();
        // Drops a trailing separator, so "a/b/" compares equal to "a/b", while the root path stays
        // as it is.
        if (!n.has_filename() && n.has_parent_path() && n != n.root_path()) n = n.parent_path();
        return n;
    };
    return normal(a) == normal(b);
}

bool directoryWithin(const std::string& inner, const std::string& outer) {
    if (inner.empty() || outer.empty()) return false;
    dev_t device;
    ino_t inode;
    // outer must exist to have an identity; inner may be partly missing.
    if (!platform::fileIdentity(outer, device, inode)) return false;
    return platform::directoryIsWithin(inner, device, inode);
}
