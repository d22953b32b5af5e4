// The six resampling methods a user chooses from, by code:
// 0 nearest neighbour, 1 bilinear, 2 biquadratic, 3 biquadratic sharp,
// 4 bicubic, 5 bicubic sharp.
#pragma once

#include <FreeImage.h>

#include <string>

constexpr int METHOD_COUNT = 6;

// "Method : ..." label for a code, empty text for an unknown code.
std::string methodDescription(int method);

// Resamples with the method's filter; an unknown code is taken as method 0.
// Returns a new bitmap owned by the caller, or null.
FIBITMAP* resampleWithMethod(FIBITMAP* src, int width, int height, int method);
