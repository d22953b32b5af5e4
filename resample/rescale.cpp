/*
 * Turns a filter type code into a kernel and passes the source to the fast engine, converting
 * first the layouts it does not filter directly. Sources with 4 bits per pixel or a palette become
 * 24-bit RGB when they have no transparency, and the result is quantised back to a palette; with
 * transparency they become 32-bit RGBA, and the result stays that way. 16-bit colour bitmaps
 * become 24-bit. Both public entry points reject bad arguments before a kernel is made.
 */
#include "resample/rescale.h"

#include <new>

#include "resample/bitmap_ptr.h"
#include "resample/fast_engine.h"

std::unique_ptr<CGenericFilter> makeFilter(int type, double p, double q) {
    switch (type) {
        case 0: return std::make_unique<CBoxFilter>();
        case 1: return std::make_unique<CBicubicFilter>(1.0 / 3.0, 1.0 / 3.0);
        case 2: return std::make_unique<CBilinearFilter>();
        case 3: return std::make_unique<CBSplineFilter>();
        case 4: return std::make_unique<CCatmullRomFilter>();
        case 5: return std::make_unique<CLanczos3Filter>();
        case 6: return std::make_unique<CQuadraticFilter>(0.5);
        // Types 7 and 8 are the only codes that read p and q; makeFilter(type) passes 0 for both.
        case 7: return std::make_unique<CBicubicFilter>(p, q);
        case 8: return std::make_unique<CQuadraticFilter>(p);
        default: return nullptr;
    }
}

namespace {

// A bad_alloc from building the engine's weight tables or from resampling becomes null, the same
// result as a failed bitmap allocation.
FIBITMAP* runEngine(FIBITMAP* src, int width, int height, const CGenericFilter& filter) {
    try {
        CFastResizeEngine engine(&filter);
        return engine.resample(src, unsigned(width), unsigned(height));
    } catch (const std::bad_alloc&) {
        // A weight table too large to allocate fails like a bitmap that cannot be.
        return nullptr;
    }
}

}  // namespace

FIBITMAP* rescaleWithFilter(FIBITMAP* src, int width, int height, const CGenericFilter& filter) {
    if (!src || width < 1 || height < 1) return nullptr;

    // With no transparency, the resized 24-bit result is turned back into a palette image with the
    // Wu quantiser. With transparency, no quantising step follows, so the 32-bit result is
    // returned as it is.
    if (FreeImage_GetBPP(src) == 4 || FreeImage_GetColorType(src) == FIC_PALETTE) {
        if (!FreeImage_IsTransparent(src)) {
            const BitmapPtr rgb(FreeImage_ConvertTo24Bits(src));
            if (!rgb) return nullptr;
            const BitmapPtr resized(runEngine(rgb.get(), width, height, filter));
            if (!resized) return nullptr;
            return FreeImage_ColorQuantize(resized.get(), FIQ_WUQUANT);
        }
        const BitmapPtr rgba(FreeImage_ConvertTo32Bits(src));
        if (!rgba) return nullptr;
        return runEngine(rgba.get(), width, height, filter);
    }
    if (FreeImage_GetBPP(src) == 16 && FreeImage_GetImageType(src) == FIT_BITMAP) {
        // 5-5-5 and 5-6-5 colour bitmaps are filtered as 24 bits.
        const BitmapPtr rgb(FreeImage_ConvertTo24Bits(src));
        if (!rgb) return nullptr;
        return runEngine(rgb.get(), width, height, filter);
    }
    return runEngine(src, width, height, filter);
}

FIBITMAP* rescaleImage(FIBITMAP* src, int width, int height, int type) {
    // rescaleImage accepts codes up to 5 only; a negative code reaches makeFilter and gets null
    // there.
    if (!src || width < 1 || height < 1 || type > 5) return nullptr;
    const auto filter = makeFilter(type);
    return filter ? rescaleWithFilter(src, width, height, *filter) : nullptr;
}

FIBITMAP* rescaleImageExt(FIBITMAP* src, int width, int height, double p, double q, int type) {
    if (!src || width < 1 || height < 1) return nullptr;
    const auto filter = makeFilter(type, p, q);
    return filter ? rescaleWithFilter(src, width, height, *filter) : nullptr;
}
