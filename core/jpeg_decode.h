// Decoding one JPEG file for the batch and the previews, with the checks that keep a
// hostile or broken file from doing harm: only a regular file is opened (never a FIFO
// or a device, which would block), the header's declared size is checked against the
// pixel limit and against the file's size before any pixel is decoded, and the
// decoder's warnings tell a damaged file (cut short, corrupt data) from a whole one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/bitmap.h"
#include "core/resize_obj.h"

enum class CDecodeStatus {
    Ok,
    Unreadable,      // cannot be opened, or not a regular file
    NotJpeg,         // no JPEG header the decoder accepts
    OverPixelLimit,  // the header declares more pixels than allowed
    TooSmallForSize, // far fewer bytes than any JPEG of the declared size needs
    Damaged,         // the data is cut short or corrupt; the bitmap is kept when it decoded
    OutOfMemory,
};

struct CDecodeResult {
    BitmapPtr bitmap;  // set for Ok, and for Damaged when the decoder got through
    CDecodeStatus status = CDecodeStatus::Unreadable;
    std::string detail;  // the system's or the decoder's words, when there are some
    int declaredWidth = 0, declaredHeight = 0;
    int scaledBy = 1;  // 2, 4 or 8 when the decoder shrank the image in the DCT
    int orientation = 1;  // the EXIF orientation of the header, 1..8
};

struct CDecodeLimits {
    // Images declaring more than this many million pixels are refused before decoding.
    long long maxMegapixels = 500;
    // No valid JPEG holds more pixels per byte than this. Baseline and progressive
    // Huffman coding spend at least one bit on each 8x8 block (512 pixels a byte for
    // grey, about 340 for 4:2:0 colour; measured: 169 for a uniform 4:2:0 progressive
    // file, 254 for grey), so 4096 leaves a margin of eight. Only a nearly uniform
    // arithmetic-coded image can go below it.
    long long maxPixelsPerByte = 4096;
    // Set only for a fast decode: the size the image will be resampled to, from its
    // declared size. The decoder then shrinks by 1/2, 1/4 or 1/8 in the DCT, as far as
    // keeps at least twice that size both ways; the resampler does the rest exactly.
    std::function<CImageSize(int width, int height, int orientation)> fastDecodeTarget;
};

// The largest DCT scale denominator (1, 2, 4 or 8) that keeps a width x height image at
// least twice target in both directions.
int fastDecodeScale(int width, int height, CImageSize target);

// flags: JPEG_ACCURATE for the batch, JPEG_FAST for previews.
CDecodeResult decodeJpeg(const std::string& path, int flags, const CDecodeLimits& limits = {});

// The decoder's messages for the calling thread's current decode ("Premature end of
// JPEG file"); installs FreeImage's message hook on first use.
void captureDecoderMessages();
