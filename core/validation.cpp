#include "core/validation.h"

#include <filesystem>

bool isValidAppendText(const std::string& text) {
    for (unsigned char c : text) {
        const bool ok = c == '-' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                        (c >= 'a' && c <= 'z');
        if (!ok) return false;
    }
    return true;
}

const char* resizeParameterProblem(const CResizeObj& r) {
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

namespace {

// The path with links resolved for the part that exists and the rest normalised.
std::filesystem::path resolved(const std::string& path) {
    std::error_code ignored;
    std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::path(path), ignored);
    if (p.empty()) p = std::filesystem::path(path).lexically_normal();
    // "/a/b/" and "/a/b" are the same directory.
    if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
    return p;
}

}  // namespace

bool sameDirectory(const std::string& a, const std::string& b) {
    if (a == b) return true;
    if (a.empty() || b.empty()) return false;
    return resolved(a) == resolved(b);
}

bool directoryWithin(const std::string& inner, const std::string& outer) {
    if (inner.empty() || outer.empty()) return false;
    const std::filesystem::path in = resolved(inner), out = resolved(outer);
    auto i = in.begin();
    for (auto o = out.begin(); o != out.end(); ++o, ++i) {
        if (o->empty()) continue;  // the trailing empty element of "dir/"
        if (i == in.end() || *i != *o) return false;
    }
    return true;
}
