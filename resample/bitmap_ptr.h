// One owner for a FreeImage bitmap: freed with FreeImage_Unload when the handle goes. It
// lives here, at the lowest layer that makes bitmaps, so that the resampler, the run, the
// window and the tests all hold bitmaps the same way (core/bitmap.h brings it along).
#pragma once

#include <FreeImage.h>

#include <memory>

struct BitmapDeleter {
    void operator()(FIBITMAP* bitmap) const {
        if (bitmap) FreeImage_Unload(bitmap);
    }
};
using BitmapPtr = std::unique_ptr<FIBITMAP, BitmapDeleter>;
