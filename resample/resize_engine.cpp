/*
 * Implements the reference engine's two passes. resample hands both passes to the shared two-pass
 * frame: resampleRows filters each line along x, and resampleColumns filters each column along y.
 * Each pass builds a CAxisWeights table for its axis. Every output sample is a double sum, over
 * the table's inclusive window first..last, of weight times source sample, rounded by finalize.
 * 1-bit sources are read bit by bit and give 8-bit grey scaled by 255. A pass whose axis keeps its
 * size copies instead of filtering, and a layout outside the four known ones leaves the
 * destination unwritten.
 */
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

// Bits run from the most significant bit first. For x = 10 it reads byte 1 and shifts right by 7 -
// 2 = 5.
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
    // Channels come from the unpadded line length. For example, a 40-pixel, 24-bit line is 120
    // bytes, so n = 120 / 40 / 1 = 3.
    const unsigned n = channelsOf(src, sizeof(T));
    for (unsigned y = 0; y < height; ++y) {
        const T* in = lineOf<T>(src, y);
        T* out = mutableLineOf<T>(dst, y);
        for (unsigned x = 0; x < dstWidth; ++x) {
            // first and last are inclusive source indices, and weights(x) is indexed from first,
            // hence w[i - first].
            const int first = table.first(x), last = table.last(x);
            const double* w = table.weights(x);
            for (unsigned j = 0; j < n; ++j) {
                double sum = 0.0;
                // Samples are interleaved, so channel j of source pixel i is at i * n + j. The sum
                // runs in increasing i, the order the fast kernels reproduce.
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
            // A 1-bit source has one channel, so there is no channel loop; each tap adds the
            // weight or nothing.
            for (int i = first; i <= last; ++i) sum += w[i - first] * bitAt(in, unsigned(i));
            out[x] = finalizeBits(sum);
        }
    }
}

template <typename T>
void filterColumns(FIBITMAP* src, FIBITMAP* dst, unsigned width, unsigned dstHeight,
                   const CAxisWeights& table) {
    const unsigned n = channelsOf(src, sizeof(T));
    // Columns are the outer loop, so every tap looks up a different source scan line.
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
            // 1-bit column results go to the 8-bit destination, one byte per pixel.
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
    // Expansion applies only from 1 to 8 bits. Otherwise both bitmaps have the same depth, and
    // each line's unpadded bytes are copied.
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

FIBITMAP* CResizeEngine::resample(FIBITMAP* src, unsigned dstWidth, unsigned dstHeight) {
    return resampleTwoPassWith(*this, src, dstWidth, dstHeight);
}

void CResizeEngine::resampleRows(FIBITMAP* src, unsigned srcWidth, unsigned /*srcHeight*/,
                                 FIBITMAP* dst, unsigned dstWidth, unsigned dstHeight) {
    // Equal width with equal depth gives equal pitch, so all pixel data is copied in one block of
    // pitch × height bytes. A 1-bit source has an 8-bit destination, so its lines are expanded one
    // at a time instead.
    if (dstWidth == srcWidth) {
        if (FreeImage_GetBPP(src) != 1)
            std::memcpy(FreeImage_GetBits(dst), FreeImage_GetBits(src),
                        size_t(FreeImage_GetPitch(dst)) * dstHeight);
        else
            copyLines(src, dst, dstWidth, dstHeight);
        return;
    }
    // The weight table is built only when the width changes: it maps dstWidth outputs onto
    // srcWidth inputs.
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
        // Unlike the row pass, equal height always goes line by line, because copyLines also
        // covers the 1-bit expansion.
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
