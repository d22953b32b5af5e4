/*
 * Holds one resize geometry: each setter stores its own parameters and switches type, leaving
 * every other type's parameters as they were, so a dialog can move between types without losing
 * values. computeNewSize and make_description both dispatch on type and read only that type's
 * fields. The two standard-size types share the six-entry table in standardSize, and roundToInt
 * and formatFixed2 supply the rounding and the two-decimal text used here.
 */
#include "core/resize_obj.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "platform/message_box.h"

int roundToInt(double value) {
    // Halves round up for positive values: 2.5 becomes 3.0 and 2.49 becomes 2.0. Negative values
    // move toward zero, so -0.7 gives -0.2 and then 0.
    const double v = std::trunc(value + 0.5);
    // Checked before the comparisons because NaN fails both of them, and converting NaN to int is
    // undefined.
    if (std::isnan(v)) return 0;
    // Infinities and any value past the int range land on these two bounds.
    if (v >= double(INT_MAX)) return INT_MAX;
    if (v <= double(INT_MIN)) return INT_MIN;
    return int(v);
}

std::string formatFixed2(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::fixed, 2);
    // A value whose fixed form needs more than 64 characters, such as 1e100, makes to_chars fail
    // and yields an empty string.
    if (result.ec != std::errc()) return {};
    return std::string(buffer, result.ptr);
}

void CResizeObj::setIsoRatio(double factor) {
    isoRatio = factor;
    type = ISO_RATIO;
}

void CResizeObj::setIsoFixedW(int width) {
    isoFixedW = width;
    type = ISO_FIXED_W;
}

void CResizeObj::setIsoFixedH(int height) {
    isoFixedH = height;
    type = ISO_FIXED_H;
}

void CResizeObj::setIsoStd(int index) {
    // Out-of-range indices become 3 (1024x768), so standardSize never sees a bad index from the
    // setters.
    isoStd = clampStdIndex(index);
    type = ISO_STD;
}

void CResizeObj::setAniRatio(double widthFactor, double heightFactor) {
    aniRatioW = widthFactor;
    aniRatioH = heightFactor;
    type = ANI_RATIO;
}

void CResizeObj::setAniFixed(int width, int height) {
    aniFixedW = width;
    aniFixedH = height;
    type = ANI_FIXED;
}

void CResizeObj::setAniStd(int index) {
    aniStd = clampStdIndex(index);
    type = ANI_STD;
}

CImageSize CResizeObj::standardSize(int index) {
    static constexpr CImageSize sizes[STD_SIZE_COUNT] = {
        {320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    if (index < 0 || index >= STD_SIZE_COUNT) return {0, 0};
    return sizes[index];
}

int CResizeObj::clampStdIndex(int index) {
    switch (index) {
        case 0:
        case 1:
        case 2:
        case 4:
        case 5: return index;
        default: return 3;
    }
}

CImageSize CResizeObj::computeNewSize(int w, int h) const {
    switch (type) {
        case ISO_RATIO: return {roundToInt(w * isoRatio), roundToInt(h * isoRatio)};
        // Height follows the width's scale: a 4000x3000 source with isoFixedW 800 gives
        // 800/4000*3000 = 600.
        case ISO_FIXED_W: return {isoFixedW, roundToInt(double(isoFixedW) / w * h)};
        case ISO_FIXED_H: return {roundToInt(double(isoFixedH) / h * w), isoFixedH};
        case ISO_STD: {
            const CImageSize std = standardSize(isoStd);
            // Fit by width first: for a 3000x4000 source and standard size 1024x768, height is
            // 1024/3000*4000 = 1365.3, rounded to 1365.
            CImageSize size{std.width, roundToInt(double(std.width) / w * h)};
            // That height exceeds 768, so the width is scaled by the height instead:
            // 3000*(768/4000) = 576, giving 576x768.
            if (size.height > std.height) size = {roundToInt(w * (double(std.height) / h)), std.height};
            return size;
        }
        case ANI_RATIO: return {roundToInt(w * aniRatioW), roundToInt(h * aniRatioH)};
        case ANI_FIXED: return {aniFixedW, aniFixedH};
        case ANI_STD: return standardSize(aniStd);
        case UNDEFINED: return {-1, -1};
        default:
            platform::messageBox("Should not be here! ( from CSizeOptionsDlg::computeNewSize 2)");
            return {-1, -1};
    }
}

std::string CResizeObj::make_description() const {
    const auto num = [](int v) { return std::to_string(v); };
    switch (type) {
        case ISO_RATIO: return "Isotropic resize with ratio " + formatFixed2(isoRatio);
        case ISO_FIXED_W:
            return "Isotropic resize with a fixed width equal to " + num(isoFixedW) + " pixels";
        case ISO_FIXED_H:
            return "Isotropic resize with a fixed height equal to " + num(isoFixedH) + " pixels";
        case ISO_STD: {
            const CImageSize s = standardSize(isoStd);
            return "Isotropic resize fitting at best " + num(s.width) + " x " + num(s.height) +
                   " pixels";
        }
        case ANI_RATIO:
            return "Anisotropic resize with ratios " + formatFixed2(aniRatioW) + " x " +
                   formatFixed2(aniRatioH);
        case ANI_FIXED:
            return "Anisotropic resize with fixed size : " + num(aniFixedW) + " x " +
                   num(aniFixedH) + " pixels";
        case ANI_STD: {
            const CImageSize s = standardSize(aniStd);
            return "Anisotropic resize with fixed size " + num(s.width) + " x " + num(s.height) +
                   " pixels";
        }
        case UNDEFINED: return "Resize dimensions not yet defined";
        default:
            platform::messageBox("Should not be here! ( CResizeObj::make_description 2 )");
            return {};
    }
}
