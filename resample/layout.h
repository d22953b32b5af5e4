// How the engines see a bitmap's samples. Internal to the resampler.
#pragma once

#include <FreeImage.h>

enum class SampleLayout { Bits1, UInt8, UInt16, Float, Other };

inline SampleLayout layoutOf(FIBITMAP* bmp) {
    switch (FreeImage_GetImageType(bmp)) {
        case FIT_BITMAP:
            switch (FreeImage_GetBPP(bmp)) {
                case 1: return SampleLayout::Bits1;
                case 8:
                case 24:
                case 32: return SampleLayout::UInt8;
                default: return SampleLayout::Other;
            }
        case FIT_UINT16:
        case FIT_RGB16:
        case FIT_RGBA16: return SampleLayout::UInt16;
        case FIT_FLOAT:
        case FIT_RGBF:
        case FIT_RGBAF: return SampleLayout::Float;
        default: return SampleLayout::Other;
    }
}

// Channels per pixel: bytes of one line's pixel data / width / sample size.
inline unsigned channelsOf(FIBITMAP* bmp, unsigned sampleSize) {
    return FreeImage_GetLine(bmp) / FreeImage_GetWidth(bmp) / sampleSize;
}

inline unsigned sampleSizeOf(SampleLayout layout) {
    return layout == SampleLayout::UInt16 ? 2 : layout == SampleLayout::Float ? 4 : 1;
}
