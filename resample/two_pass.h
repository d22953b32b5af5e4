// The frame shared by the resampling engines: allocate the result (8 bits with a grey
// ramp for 1-bit and 8-bit sources), choose the pass order, run both passes through an
// intermediate bitmap. Internal to the resampler.
#pragma once

#include <FreeImage.h>

#include <functional>

using PassFn = std::function<void(FIBITMAP* src, unsigned srcWidth, unsigned srcHeight, FIBITMAP* dst,
                                  unsigned dstWidth, unsigned dstHeight)>;

// Null when the result or the intermediate cannot be allocated.
FIBITMAP* resampleTwoPass(FIBITMAP* src, unsigned dstWidth, unsigned dstHeight, const PassFn& rows,
                          const PassFn& columns);
