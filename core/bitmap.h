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
