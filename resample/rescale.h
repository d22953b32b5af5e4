// Entry points of the resampler: choose the kernel from a filter type code, bring
// the source to a layout the engine filters, and return a new bitmap.
//
// Filter type codes: 0 box, 1 bicubic (B = C = 1/3), 2 bilinear, 3 B-spline,
// 4 Catmull-Rom, 5 Lanczos3; rescaleImageExt also takes 6 quadratic (r = 0.5),
// 7 bicubic (B = p, C = q) and 8 quadratic (r = p).
//
// The returned bitmap belongs to the caller (FreeImage_Unload). Null is returned
// for a null source, a width or height below 1, an unknown code, or a failed
// allocation or conversion. The source is never changed.
#pragma once

#include <FreeImage.h>

#include <memory>

#include "resample/filters.h"

FIBITMAP* rescaleImage(FIBITMAP* src, int width, int height, int type);
FIBITMAP* rescaleImageExt(FIBITMAP* src, int width, int height, double p, double q, int type);

// The kernel for a filter type code (0..8), or null for any other code.
std::unique_ptr<CGenericFilter> makeFilter(int type, double p = 0.0, double q = 0.0);

// Resamples with the given kernel, converting palettised and 16-bit colour sources first.
FIBITMAP* rescaleWithFilter(FIBITMAP* src, int width, int height, const CGenericFilter& filter);
