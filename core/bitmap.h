// Bitmaps as the run holds them: BitmapPtr, the one owning handle, and what is done to a
// bitmap before it is written.
#pragma once

#include <FreeImage.h>

#include "resample/bitmap_ptr.h"

// Takes every metadata model, the ICC profile and the thumbnail off a bitmap, so that
// FreeImage writes a bare JPEG; what the output keeps is then added on purpose.
inline void stripMetadata(FIBITMAP* bitmap) {
    if (!bitmap) return;
    for (int model = FIMD_COMMENTS; model <= FIMD_EXIF_RAW; ++model)
        FreeImage_SetMetadata(FREE_IMAGE_MDMODEL(model), bitmap, nullptr, nullptr);
    FreeImage_DestroyICCProfile(bitmap);
    FreeImage_SetThumbnail(bitmap, nullptr);
}
