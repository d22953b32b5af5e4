// Small bitmaps and JPEG files for tests.
#pragma once

#include <FreeImage.h>

#include "core/bitmap.h"

#include <memory>
#include <string>
#include <vector>

using Bitmap = BitmapPtr;

// An 8-bit greyscale bitmap (grey ramp palette) from rows of samples, top row first.
Bitmap greyBitmap(const std::vector<std::vector<int>>& rows);
// Samples of an 8-bit bitmap, top row first.
std::vector<std::vector<int>> greySamples(FIBITMAP* bmp);

// A bitmap of the given type and depth whose bytes are filled from a fixed seed.
Bitmap noiseBitmap(FREE_IMAGE_TYPE type, unsigned width, unsigned height, unsigned bpp,
                   unsigned seed);

// Writes a 24-bit colour JPEG (quality 90) of the given size; creates parent directories.
void writeJpeg(const std::string& path, unsigned width, unsigned height, unsigned seed = 1);

// True when both bitmaps have the same type, size, depth and pixel bytes.
bool samePixels(FIBITMAP* a, FIBITMAP* b);
