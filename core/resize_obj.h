// Resize geometry: which of seven ways of choosing the output size is in force,
// with the parameters of every way so that switching keeps the others' values.
#pragma once

#include <string>

struct CImageSize {
    int width = 0;
    int height = 0;
    bool operator==(const CImageSize&) const = default;
};

class CResizeObj {
public:
    enum Type {
        ISO_RATIO = 0,    // both sides scaled by isoRatio
        ISO_FIXED_W = 1,  // width isoFixedW, height in proportion
        ISO_FIXED_H = 2,  // height isoFixedH, width in proportion
        ISO_STD = 3,      // largest size in proportion fitting standard size isoStd
        ANI_RATIO = 4,    // width scaled by aniRatioW, height by aniRatioH
        ANI_FIXED = 5,    // exactly aniFixedW x aniFixedH
        ANI_STD = 6,      // exactly standard size aniStd
        UNDEFINED = 7,
    };
    static constexpr int STD_SIZE_COUNT = 6;

    void setIsoRatio(double factor);
    void setIsoFixedW(int width);
    void setIsoFixedH(int height);
    void setIsoStd(int index);
    void setAniRatio(double widthFactor, double heightFactor);
    void setAniFixed(int width, int height);
    void setAniStd(int index);
    // Sets the type alone, unchecked: stored settings restore it after the parameters.
    void setType(int code) { type = code; }

    // New size for a source of width x height. UNDEFINED gives -1 x -1; so does an
    // invalid type, after its message box. Results are not bounded: 0 is possible.
    CImageSize computeNewSize(int width, int height) const;
    std::string make_description() const;

    // 320x240, 640x480, 800x600, 1024x768, 1280x1024, 1600x1200; 0x0 for any other index.
    static CImageSize standardSize(int index);
    // The index if it is 0, 1, 2, 4 or 5; 3 otherwise.
    static int clampStdIndex(int index);

    int type = UNDEFINED;
    double isoRatio = 1.0;
    int isoFixedW = 0;
    int isoFixedH = 0;
    int isoStd = 3;
    double aniRatioW = 1.0;
    double aniRatioH = 1.0;
    int aniFixedW = 0;
    int aniFixedH = 0;
    int aniStd = 3;
};

// Add 0.5 and truncate toward zero. Values beyond the int range saturate instead of
// being undefined, since ratios can come from a hand-edited settings file.
int roundToInt(double value);

// printf's "%.2f" independent of the process locale (a GUI sets the user's locale).
std::string formatFixed2(double value);
