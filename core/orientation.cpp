#include "core/orientation.h"

#include "core/bitmap.h"

int normalisedOrientation(int orientation) {
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

bool orientationSwapsAxes(int orientation) {
    return normalisedOrientation(orientation) >= 5;
}

CImageSize displayedSize(CImageSize stored, int orientation) {
    if (orientationSwapsAxes(orientation)) return {stored.height, stored.width};
    return stored;
}

CImageSize storedSize(CImageSize displayed, int orientation) {
    // Every orientation that swaps the axes swaps them back: the same exchange.
    return displayedSize(displayed, orientation);
}

BitmapPtr applyOrientation(FIBITMAP* bitmap, int orientation) {
    if (!bitmap) return nullptr;
    orientation = normalisedOrientation(orientation);

    // FreeImage_Rotate turns anticlockwise for a positive angle and returns a new bitmap;
    // the flips work in place on a bitmap of ours.
    BitmapPtr result;
    switch (orientation) {
        case 3: result.reset(FreeImage_Rotate(bitmap, 180)); break;
        case 5: case 6: case 7: result.reset(FreeImage_Rotate(bitmap, -90)); break;
        case 8: result.reset(FreeImage_Rotate(bitmap, 90)); break;
        default: result.reset(FreeImage_Clone(bitmap)); break;
    }
    if (!result) return nullptr;

    bool flipped = true;
    if (orientation == 2 || orientation == 5) flipped = FreeImage_FlipHorizontal(result.get());
    if (orientation == 4 || orientation == 7) flipped = FreeImage_FlipVertical(result.get());
    if (!flipped) return nullptr;

    stripMetadata(result.get());
    const unsigned dpmX = FreeImage_GetDotsPerMeterX(bitmap);
    const unsigned dpmY = FreeImage_GetDotsPerMeterY(bitmap);
    const bool swap = orientationSwapsAxes(orientation);
    FreeImage_SetDotsPerMeterX(result.get(), swap ? dpmY : dpmX);
    FreeImage_SetDotsPerMeterY(result.get(), swap ? dpmX : dpmY);
    return result;
}
