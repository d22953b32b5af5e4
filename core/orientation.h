// EXIF orientation: how a photo stored in one position is meant to be shown.
//
// Values 1..8 as EXIF defines them (the stored picture's first row and first column,
// as seen upright):
//   1 as stored             2 mirrored left-right     3 turned 180 degrees
//   4 mirrored top-bottom   5 transposed (mirrored along the main diagonal)
//   6 turned 90 degrees clockwise   7 transversed (mirrored along the other diagonal)
//   8 turned 90 degrees anticlockwise
// Any other value is treated as 1. Values 5 to 8 swap width and height.
#pragma once

#include <FreeImage.h>

#include "core/bitmap.h"
#include "core/resize_obj.h"  // CImageSize

// The value itself when it is 1..8, else 1.
int normalisedOrientation(int orientation);
// True for 5..8: the picture as displayed has the stored width as its height.
bool orientationSwapsAxes(int orientation);

// The size of the picture as displayed, from its stored size.
CImageSize displayedSize(CImageSize stored, int orientation);
// The stored size whose upright form has the given displayed size: a run resamples the
// stored bitmap to this size and then turns the small result upright.
CImageSize storedSize(CImageSize displayed, int orientation);

// A new bitmap holding the picture upright: the stored bitmap turned and mirrored as
// orientation says (for 1 or an invalid value, an unchanged copy). The source bitmap is
// not changed and stays the caller's. Null when bitmap is null or memory runs out.
//
// The result carries no metadata, no ICC profile and no thumbnail (FreeImage would
// otherwise write them, the old orientation among them, into the output file); the
// dots-per-metre values follow the axes.
BitmapPtr applyOrientation(FIBITMAP* bitmap, int orientation);
