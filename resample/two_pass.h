// The frame shared by the resampling engines: allocate the result (8 bits with a grey
// ramp for 1-bit and 8-bit sources), choose the pass order, run both passes through an
// intermediate bitmap. Internal to the resampler.
#pragma once

#include <FreeImage.h>

#include <functional>

using PassFn = std::function<void(FIBITMAP* src, unsigned srcWidth, unsigned srcHeight, FIBITMAP* dst,
                                  unsigned dstWidth, unsigned dstHeight)>;

// The result bitmap: the source's type and masks, 8 bits for a 1-bit source, a grey
// ramp (inverted for min-is-white) as the palette of 8-bit results. Null on failure.
FIBITMAP* allocateResult(FIBITMAP* src, unsigned dstWidth, unsigned dstHeight);

// Whether the row pass runs first: it does when that keeps the intermediate smaller
// (srcHeight x dstWidth <= srcWidth x dstHeight; ties go to the rows).
bool rowsFirst(unsigned srcWidth, unsigned srcHeight, unsigned dstWidth, unsigned dstHeight);

// Null when the result or the intermediate cannot be allocated.
FIBITMAP* resampleTwoPass(FIBITMAP* src, unsigned dstWidth, unsigned dstHeight, const PassFn& rows,
                          const PassFn& columns);

// The frame above with an engine's own two passes.
template <typename Engine>
FIBITMAP* resampleTwoPassWith(Engine& engine, FIBITMAP* src, unsigned dstWidth, unsigned dstHeight) {
    return resampleTwoPass(
        src, dstWidth, dstHeight,
        [&](FIBITMAP* s, unsigned sw, unsigned sh, FIBITMAP* d, unsigned dw, unsigned dh) {
            engine.resampleRows(s, sw, sh, d, dw, dh);
        },
        [&](FIBITMAP* s, unsigned sw, unsigned sh, FIBITMAP* d, unsigned dw, unsigned dh) {
            engine.resampleColumns(s, sw, sh, d, dw, dh);
        });
}
