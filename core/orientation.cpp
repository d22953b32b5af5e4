#include "core/orientation.h"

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

namespace {

void dropMetadata(FIBITMAP* bitmap) {
    for (int model = FIMD_COMMENTS; model <= FIMD_EXIF_RAW; ++model)
        FreeImage_SetMetadata(FREE_IMAGE_MDMODEL(model), bitmap, nullptr, nullptr);
    FreeImage_DestroyICCProfile(bitmap);
    // FreeImage loads a JPEG's Exif thumbnail along with it and writes it back as JFXX.
    FreeImage_SetThumbnail(bitmap, nullptr);
}

}  // namespace

FIBITMAP* applyOrientation(FIBITMAP* bitmap, int orientation) {
    if (!bitmap) return nullptr;
    orientation = normalisedOrientation(orientation);

    // FreeImage_Rotate turns anticlockwise for a positive angle and returns a new bitmap;
    // the flips work in place on a bitmap of ours.
    FIBITMAP* result = nullptr;
    switch (orientation) {
        case 3: result = FreeImage_Rotate(bitmap, 180); break;
        case 5: case 6: case 7: result = FreeImage_Rotate(bitmap, -90); break;
        case 8: result = FreeImage_Rotate(bitmap, 90); break;
        default: result = FreeImage_Clone(bitmap); break;
    }
    if (!result) return nullptr;

    bool flipped = true;
    if (orientation == 2 || orientation == 5) flipped = FreeImage_FlipHorizontal(result);
    if (orientation == 4 || orientation == 7) flipped = FreeImage_FlipVertical(result);
    if (!flipped) {
        FreeImage_Unload(result);
        return nullptr;
    }

    dropMetadata(result);
    const unsigned dpmX = FreeImage_GetDotsPerMeterX(bitmap);
    const unsigned dpmY = FreeImage_GetDotsPerMeterY(bitmap);
    const bool swap = orientationSwapsAxes(orientation);
    FreeImage_SetDotsPerMeterX(result, swap ? dpmY : dpmX);
    FreeImage_SetDotsPerMeterY(result, swap ? dpmX : dpmY);
    return result;
}
