#include "resample/resize_engine.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "resample/axis_weights.h"
#include "resample/finalize.h"
#include "resample/layout.h"
#include "resample/two_pass.h"

namespace {

// A 1-bit sample's sum (of 0 and 1) as an 8-bit grey.
uint8_t finalizeBits(double sum) { return finalize<uint8_t>(255 * sum); }

inline unsigned bitAt(const BYTE* line, unsigned x) { return (line[x >> 3] >> (7 - (x & 7))) & 1u; }

template <typename T>
const T* lineOf(FIBITMAP* bmp, unsigned y) {
    return reinterpret_cast<const T*>(FreeImage_GetScanLine(bmp, int(y)));
}
template <typename T>
T* mutableLineOf(FIBITMAP* bmp, unsigned y) {
    return reinterpret_cast<T*>(FreeImage_GetScanLine(bmp, int(y)));
}

template <typename T>
void filterRows(FIBITMAP* src, FIBITMAP* dst, unsigned height, unsigned dstWidth,
                const CAxisWeights& table) {
    const unsigned n = channelsOf(src, sizeof(T));
    for (unsigned y = 0; y < height; ++y) {
        const T* in = lineOf<T>(src, y);
        T* out = mutableLineOf<T>(dst, y);
        for (unsigned x = 0; x < dstWidth; ++x) {
            const int first = table.first(x), last = table.last(x);
            const double* w = table.weights(x);
            for (unsigned j = 0; j < n; ++j) {
                double sum = 0.0;
                for (int i = first; i <= last; ++i) sum += w[i - first] * in[unsigned(i) * n + j];
                out[x * n + j] = finalize<T>(sum);
            }
        }
    }
}

void filterRowsBits(FIBITMAP* src, FIBITMAP* dst, unsigned height, unsigned dstWidth,
                    const CAxisWeights& table) {
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* in = FreeImage_GetScanLine(src, int(y));
        BYTE* out = FreeImage_GetScanLine(dst, int(y));
        for (unsigned x = 0; x < dstWidth; ++x) {
            const int first = table.first(x), last = table.last(x);
            const double* w = table.weights(x);
            double sum = 0.0;
            for (int i = first; i <= last; ++i) sum += w[i - first] * bitAt(in, unsigned(i));
            out[x] = finalizeBits(sum);
        }
    }
}

template <typename T>
void filterColumns(FIBITMAP* src, FIBITMAP* dst, unsigned width, unsigned dstHeight,
                   const CAxisWeights& table) {
    const unsigned n = channelsOf(src, sizeof(T));
    for (unsigned x = 0; x < width; ++x) {
        for (unsigned y = 0; y < dstHeight; ++y) {
            const int first = table.first(y), last = table.last(y);
            const double* w = table.weights(y);
            T* out = mutableLineOf<T>(dst, y);
            for (unsigned j = 0; j < n; ++j) {
                double sum = 0.0;
                for (int i = first; i <= last; ++i)
                    sum += w[i - first] * lineOf<T>(src, unsigned(i))[x * n + j];
                out[x * n + j] = finalize<T>(sum);
            }
        }
    }
}

void filterColumnsBits(FIBITMAP* src, FIBITMAP* dst, unsigned width, unsigned dstHeight,
                       const CAxisWeights& table) {
    for (unsigned x = 0; x < width; ++x) {
        for (unsigned y = 0; y < dstHeight; ++y) {
            const int first = table.first(y), last = table.last(y);
            const double* w = table.weights(y);
            double sum = 0.0;
            for (int i = first; i <= last; ++i)
                sum += w[i - first] * bitAt(FreeImage_GetScanLine(src, i), x);
            FreeImage_GetScanLine(dst, int(y))[x] = finalizeBits(sum);
        }
    }
}

// A line of a 1-bit bitmap as 8-bit samples 0 and 255.
void expandBits(const BYTE* in, BYTE* out, unsigned width) {
    for (unsigned x = 0; x < width; ++x) out[x] = bitAt(in, x) ? 255 : 0;
}

// An axis that keeps its size: copy the lines, or expand them from 1 bit.
void copyLines(FIBITMAP* src, FIBITMAP* dst, unsigned width, unsigned height) {
    const bool expand = FreeImage_GetBPP(src) == 1 && FreeImage_GetBPP(dst) == 8;
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* in = FreeImage_GetScanLine(src, int(y));
        BYTE* out = FreeImage_GetScanLine(dst, int(y));
        if (expand)
            expandBits(in, out, width);
        else
            std::memcpy(out, in, FreeImage_GetLine(dst));
    }
}

}  // namespace

FIBITMAP* allocateResult(FIBITMAP* src, unsigned dstWidth, unsigned dstHeight) {
    unsigned bpp = FreeImage_GetBPP(src);
    if (bpp == 1) bpp = 8;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(src);
    FIBITMAP* dst = FreeImage_AllocateT(type, int(dstWidth), int(dstHeight), int(bpp), FreeImage_GetRedMask(src),
                                        FreeImage_GetGreenMask(src), FreeImage_GetBlueMask(src));
    if (dst && type == FIT_BITMAP && bpp == 8) {
        const bool inverted = FreeImage_GetColorType(src) == FIC_MINISWHITE;
        RGBQUAD* palette = FreeImage_GetPalette(dst);
        for (int i = 0; i < 256; ++i) {
            const BYTE v = BYTE(inverted ? 255 - i : i);
            palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = v;
            palette[i].rgbReserved = 0;
        }
    }
    return dst;
}

bool rowsFirst(unsigned srcWidth, unsigned srcHeight, unsigned dstWidth, unsigned dstHeight) {
    // Products in 64 bits, so that large images cannot overflow them.
    return uint64_t(srcHeight) * dstWidth <= uint64_t(srcWidth) * dstHeight;
}

FIBITMAP* resampleTwoPass(FIBITMAP* src, unsigned dstWidth, unsigned dstHeight, const PassFn& rows,
                          const PassFn& columns) {
    const unsigned srcWidth = FreeImage_GetWidth(src);
    const unsigned srcHeight = FreeImage_GetHeight(src);
    FIBITMAP* dst = allocateResult(src, dstWidth, dstHeight);
    if (!dst) return nullptr;

    // Filter first along the axis that keeps the intermediate bitmap smaller.
    const bool byRows = rowsFirst(srcWidth, srcHeight, dstWidth, dstHeight);
    const unsigned tmpWidth = byRows ? dstWidth : srcWidth;
    const unsigned tmpHeight = byRows ? srcHeight : dstHeight;
    FIBITMAP* tmp = FreeImage_AllocateT(FreeImage_GetImageType(dst), int(tmpWidth), int(tmpHeight),
                                        int(FreeImage_GetBPP(dst)), FreeImage_GetRedMask(src),
                                        FreeImage_GetGreenMask(src), FreeImage_GetBlueMask(src));
    if (!tmp) {
        FreeImage_Unload(dst);
        return nullptr;
    }
    if (byRows) {
        rows(src, srcWidth, srcHeight, tmp, dstWidth, srcHeight);
        columns(tmp, dstWidth, srcHeight, dst, dstWidth, dstHeight);
    } else {
        columns(src, srcWidth, srcHeight, tmp, srcWidth, dstHeight);
        rows(tmp, srcWidth, dstHeight, dst, dstWidth, dstHeight);
    }
    FreeImage_Unload(tmp);
    return dst;
}

FIBITMAP* CResizeEngine::resample(FIBITMAP* src, unsigned dstWidth, unsigned dstHeight) {
    return resampleTwoPassWith(*this, src, dstWidth, dstHeight);
}

void CResizeEngine::resampleRows(FIBITMAP* src, unsigned srcWidth, unsigned /*srcHeight*/,
                                 FIBITMAP* dst, unsigned dstWidth, unsigned dstHeight) {
    if (dstWidth == srcWidth) {
        if (FreeImage_GetBPP(src) != 1)
            std::memcpy(FreeImage_GetBits(dst), FreeImage_GetBits(src),
                        size_t(FreeImage_GetPitch(dst)) * dstHeight);
        else
            copyLines(src, dst, dstWidth, dstHeight);
        return;
    }
    const CAxisWeights table(*filter_, dstWidth, srcWidth);
    switch (layoutOf(src)) {
        case SampleLayout::Bits1: filterRowsBits(src, dst, dstHeight, dstWidth, table); break;
        case SampleLayout::UInt8: filterRows<uint8_t>(src, dst, dstHeight, dstWidth, table); break;
        case SampleLayout::UInt16: filterRows<uint16_t>(src, dst, dstHeight, dstWidth, table); break;
        case SampleLayout::Float: filterRows<float>(src, dst, dstHeight, dstWidth, table); break;
        case SampleLayout::Other: break;
    }
}

void CResizeEngine::resampleColumns(FIBITMAP* src, unsigned /*srcWidth*/, unsigned srcHeight,
                                    FIBITMAP* dst, unsigned dstWidth, unsigned dstHeight) {
    if (dstHeight == srcHeight) {
        copyLines(src, dst, dstWidth, dstHeight);
        return;
    }
    const CAxisWeights table(*filter_, dstHeight, srcHeight);
    switch (layoutOf(src)) {
        case SampleLayout::Bits1: filterColumnsBits(src, dst, dstWidth, dstHeight, table); break;
        case SampleLayout::UInt8: filterColumns<uint8_t>(src, dst, dstWidth, dstHeight, table); break;
        case SampleLayout::UInt16: filterColumns<uint16_t>(src, dst, dstWidth, dstHeight, table); break;
        case SampleLayout::Float: filterColumns<float>(src, dst, dstWidth, dstHeight, table); break;
        case SampleLayout::Other: break;
    }
}
