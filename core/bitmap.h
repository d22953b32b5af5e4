// One owner for a FreeImage bitmap: freed with FreeImage_Unload when the handle goes.
#pragma once

#include <FreeImage.h>

#include <memory>

struct BitmapDeleter {
    void operator()(FIBITMAP* bitmap) const {
        if (bitmap) FreeImage_Unload(bitmap);
    }
};
using BitmapPtr = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// Takes every metadata model, the ICC profile and the thumbnail off a bitmap, so that
// FreeImage writes a bare JPEG; what the output keeps is then added on purpose.
inline void stripMetadata(FIBITMAP* bitmap) {
    if (!bitmap) return;
    for (int model = FIMD_COMMENTS; model <= FIMD_EXIF_RAW; ++model)
        FreeImage_SetMetadata(FREE_IMAGE_MDMODEL(model), bitmap, nullptr, nullptr);
    FreeImage_DestroyICCProfile(bitmap);
    FreeImage_SetThumbnail(bitmap, nullptr);
}
