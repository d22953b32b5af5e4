/*
 * The shared frame of both engines. allocateResult creates the output bitmap, rowsFirst picks the
 * pass order, and resampleTwoPass runs the row and column passes through an intermediate bitmap.
 * The first pass writes the intermediate and the second reads it into the result, so the chosen
 * order fixes the intermediate's size. The intermediate takes the result's type and depth, so both
 * passes write the same sample format.
 */
#include "resample/two_pass.h"

#include <cstdint>

#include "resample/bitmap_ptr.h"

FIBITMAP* allocateResult(FIBITMAP* src, unsigned dstWidth, unsigned dstHeight) {
    unsigned bpp = FreeImage_GetBPP(src);
    // Filtered 1-bit sums give levels between 0 and 1, which need 8-bit samples.
    if (bpp == 1) bpp = 8;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(src);
    FIBITMAP* dst = FreeImage_AllocateT(type, int(dstWidth), int(dstHeight), int(bpp), FreeImage_GetRedMask(src),
                                        FreeImage_GetGreenMask(src), FreeImage_GetBlueMask(src));
    if (dst && type == FIT_BITMAP && bpp == 8) {
        // Index i shows grey 255 - i, so index 0 is white and a min-is-white source keeps its look
        // after filtering.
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
    BitmapPtr dst(allocateResult(src, dstWidth, dstHeight));
    if (!dst) return nullptr;

    // Filter first along the axis that keeps the intermediate bitmap smaller.
    const bool byRows = rowsFirst(srcWidth, srcHeight, dstWidth, dstHeight);
    const unsigned tmpWidth = byRows ? dstWidth : srcWidth;
    const unsigned tmpHeight = byRows ? srcHeight : dstHeight;
    // The intermediate takes the result's type and depth, so a 1-bit source's intermediate is
    // already 8 bits; the masks are taken from the source.
    const BitmapPtr tmp(FreeImage_AllocateT(FreeImage_GetImageType(dst.get()), int(tmpWidth), int(tmpHeight),
                                        int(FreeImage_GetBPP(dst.get())), FreeImage_GetRedMask(src),
                                        FreeImage_GetGreenMask(src), FreeImage_GetBlueMask(src)));
    if (!tmp) return nullptr;
    if (byRows) {
        // The row pass changes only the width: the intermediate is dstWidth wide and keeps
        // srcHeight, which the column pass then takes to dstHeight.
        rows(src, srcWidth, srcHeight, tmp.get(), dstWidth, srcHeight);
        columns(tmp.get(), dstWidth, srcHeight, dst.get(), dstWidth, dstHeight);
    } else {
        columns(src, srcWidth, srcHeight, tmp.get(), srcWidth, dstHeight);
        rows(tmp.get(), srcWidth, dstHeight, dst.get(), dstWidth, dstHeight);
    }
    // release gives the result to the caller; the intermediate is not returned.
    return dst.release();
}
