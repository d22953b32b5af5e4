/*
 * Maps the six user method codes to a label and to a filter type. Codes 2 and 3 use the quadratic
 * kernel with r = 0.5 (type 6 ignores p) and r = 1 (type 8 with p = 1). Codes 4 and 5 use bicubic
 * with B = C = 1/3 and Catmull-Rom.
 */
#include "resample/methods.h"

#include "resample/rescale.h"

std::string methodDescription(int method) {
    switch (method) {
        case 0: return "Method : nearest neighbour";
        case 1: return "Method : Bilinear";
        case 2: return "Method : Biquadratic";
        case 3: return "Method : Biquadratic sharp";
        case 4: return "Method : Bicubic";
        case 5: return "Method : Bicubic sharp";
        default: return {};
    }
}

FIBITMAP* resampleWithMethod(FIBITMAP* src, int width, int height, int method) {
    switch (method) {
        case 1: return rescaleImage(src, width, height, 2);
        case 2: return rescaleImageExt(src, width, height, 0.0, 0.0, 6);
        case 3: return rescaleImageExt(src, width, height, 1.0, 0.0, 8);
        case 4: return rescaleImage(src, width, height, 1);
        case 5: return rescaleImage(src, width, height, 4);
        // Code 0 and every unknown code fall through to the box filter, type 0.
        default: return rescaleImage(src, width, height, 0);
    }
}
