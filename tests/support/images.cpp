/*
 * Builds test bitmaps and compares them: 8-bit greyscale from rows of numbers and back, seeded
 * noise of any type and depth, a patterned JPEG on disk, and a byte-for-byte pixel comparison.
 * greyBitmap and greySamples both flip the row order, since lines are stored bottom row first
 * while the row vectors are top row first, so one undoes the other.
 */
#include "tests/support/images.h"

#include <cstring>
#include <filesystem>
#include <random>

Bitmap greyBitmap(const std::vector<std::vector<int>>& rows) {
    const unsigned height = unsigned(rows.size());
    // rows.at(0) throws on an empty row list; every row is read as being as wide as the first.
    const unsigned width = unsigned(rows.at(0).size());
    Bitmap bmp(FreeImage_Allocate(int(width), int(height), 8));
    RGBQUAD* palette = FreeImage_GetPalette(bmp.get());
    // A grey ramp: palette index i shows as grey level i, so a sample's value is its brightness.
    for (int i = 0; i < 256; ++i) palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = BYTE(i);
    for (unsigned y = 0; y < height; ++y) {
        // FreeImage stores the bottom row first.
        BYTE* line = FreeImage_GetScanLine(bmp.get(), int(height - 1 - y));
        for (unsigned x = 0; x < width; ++x) line[x] = BYTE(rows[y][x]);
    }
    return bmp;
}

std::vector<std::vector<int>> greySamples(FIBITMAP* bmp) {
    const unsigned width = FreeImage_GetWidth(bmp), height = FreeImage_GetHeight(bmp);
    std::vector<std::vector<int>> rows(height, std::vector<int>(width));
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* line = FreeImage_GetScanLine(bmp, int(height - 1 - y));
        for (unsigned x = 0; x < width; ++x) rows[y][x] = line[x];
    }
    return rows;
}

Bitmap noiseBitmap(FREE_IMAGE_TYPE type, unsigned width, unsigned height, unsigned bpp,
                   unsigned seed) {
    Bitmap bmp(FreeImage_AllocateT(type, int(width), int(height), int(bpp)));
    // A type and depth that FreeImage cannot allocate give an empty bitmap, which callers check
    // before use.
    if (!bmp) return bmp;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (unsigned y = 0; y < height; ++y) {
        BYTE* line = FreeImage_GetScanLine(bmp.get(), int(y));
        // The whole stored line, padding included, is filled, so every byte that samePixels
        // compares comes from the seed.
        const unsigned bytes = FreeImage_GetLine(bmp.get());
        // Float layouts get a value in [0, 1) per float, so no NaN or infinity appears; every
        // other type gets random bytes.
        if (type == FIT_FLOAT || type == FIT_RGBF || type == FIT_RGBAF) {
            float* samples = reinterpret_cast<float*>(line);
            // bytes / 4 floats per line: a 96-bit RGBF line of width 3 holds 36 bytes, so 9
            // floats.
            for (unsigned i = 0; i < bytes / 4; ++i) samples[i] = unit(random);
        } else {
            for (unsigned i = 0; i < bytes; ++i) line[i] = BYTE(byte(random));
        }
    }
    return bmp;
}

void writeJpeg(const std::string& path, unsigned width, unsigned height, unsigned seed) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    Bitmap bmp(FreeImage_Allocate(int(width), int(height), 24));
    for (unsigned y = 0; y < height; ++y) {
        BYTE* line = FreeImage_GetScanLine(bmp.get(), int(y));
        for (unsigned x = 0; x < width; ++x) {
            // Each channel varies with x, y or the seed, so files written with different seeds
            // differ.
            line[3 * x + 0] = BYTE((x * 7 + seed * 31) & 255);
            line[3 * x + 1] = BYTE((y * 5 + seed * 17) & 255);
            line[3 * x + 2] = BYTE(((x + y) * 3) & 255);
        }
    }
    FreeImage_Save(FIF_JPEG, bmp.get(), path.c_str(), 90);
}

bool samePixels(FIBITMAP* a, FIBITMAP* b) {
    // Two null bitmaps count as equal; one null and one not count as different.
    if (!a || !b) return a == b;
    if (FreeImage_GetImageType(a) != FreeImage_GetImageType(b) ||
        FreeImage_GetWidth(a) != FreeImage_GetWidth(b) ||
        FreeImage_GetHeight(a) != FreeImage_GetHeight(b) || FreeImage_GetBPP(a) != FreeImage_GetBPP(b))
        return false;
    // Once type, width, height and depth match, a's line length serves for both; whole stored
    // lines are compared, padding included.
    const unsigned bytes = FreeImage_GetLine(a);
    for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y)
        if (std::memcmp(FreeImage_GetScanLine(a, int(y)), FreeImage_GetScanLine(b, int(y)), bytes) != 0)
            return false;
    return true;
}
