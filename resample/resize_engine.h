// The two-pass resampling engine: a row pass along x and a column pass along y,
// each with its own weight table. This is the reference implementation: plain
// double-precision sums in increasing source index, rounded by adding 0.5 and
// truncating, then clamped.
#pragma once

#include <FreeImage.h>

#include "resample/filters.h"

class CResizeEngine {
public:
    // The engine uses the filter but does not own it.
    explicit CResizeEngine(const CGenericFilter* filter) : filter_(filter) {}
    virtual ~CResizeEngine() = default;

    // A new bitmap of dstWidth x dstHeight, or null when an allocation fails.
    // A 1-bit source gives an 8-bit result; 8-bit results carry a grey ramp palette.
    FIBITMAP* resample(FIBITMAP* src, unsigned dstWidth, unsigned dstHeight);

    // The two passes, writing into a bitmap allocated by resample.
    void resampleRows(FIBITMAP* src, unsigned srcWidth, unsigned srcHeight, FIBITMAP* dst,
                      unsigned dstWidth, unsigned dstHeight);
    void resampleColumns(FIBITMAP* src, unsigned srcWidth, unsigned srcHeight, FIBITMAP* dst,
                         unsigned dstWidth, unsigned dstHeight);

private:
    const CGenericFilter* filter_;
};
