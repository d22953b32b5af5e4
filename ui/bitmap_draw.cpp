/*
 * Copies a FreeImage bitmap, or a top-down rectangle of it, into a QImage that owns its own
 * pixels. Bitmaps that are not plain 8-, 24- or 32-bit are first converted to 24 bits. Rows are
 * then copied byte for byte, with the bottom-up order flipped.
 */
#include "ui/bitmap_draw.h"

#include <cstring>

#include "core/bitmap.h"

QImage toQImage(FIBITMAP* bitmap) {
    if (!bitmap) return {};
    return toQImage(bitmap, QRect(0, 0, int(FreeImage_GetWidth(bitmap)), int(FreeImage_GetHeight(bitmap))));
}

QImage toQImage(FIBITMAP* bitmap, const QRect& wanted) {
    if (!bitmap) return {};
    // The wanted rectangle is clipped to the bitmap; nothing left means a null image.
    const QRect rect = wanted & QRect(0, 0, int(FreeImage_GetWidth(bitmap)), int(FreeImage_GetHeight(bitmap)));
    if (rect.isEmpty()) return {};
    BitmapPtr converted;
    const bool standard = FreeImage_GetImageType(bitmap) == FIT_BITMAP;
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    if (!standard || (bpp != 8 && bpp != 24 && bpp != 32)) {
        // The converted copy is freed when converted goes out of scope, after memcpy has copied
        // its rows.
        converted.reset(FreeImage_ConvertTo24Bits(bitmap));
        if (!converted) return {};
        bitmap = converted.get();
    }
    const int height = int(FreeImage_GetHeight(bitmap));
    const unsigned depth = FreeImage_GetBPP(bitmap);
    QImage image(rect.width(), rect.height(),
                 depth == 8 ? QImage::Format_Indexed8 : depth == 24 ? QImage::Format_BGR888 : QImage::Format_ARGB32);
    if (depth == 8) {
        const RGBQUAD* palette = FreeImage_GetPalette(bitmap);
        QList<QRgb> table(256);
        for (int i = 0; i < 256; ++i) table[i] = qRgb(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue);
        image.setColorTable(table);
    }
    // Worked example: for a 24-bit bitmap with rect left 10 and width 100, skip is 30 bytes and
    // 300 bytes are copied per row.
    const size_t bytes = size_t(rect.width()) * depth / 8, skip = size_t(rect.left()) * depth / 8;
    for (int y = 0; y < rect.height(); ++y)
        std::memcpy(image.scanLine(y), FreeImage_GetScanLine(bitmap, height - 1 - (rect.top() + y)) + skip, bytes);
    return image;
}
