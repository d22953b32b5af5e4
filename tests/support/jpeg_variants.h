// JPEG files written with libjpeg directly, for the coding variants FreeImage does not
// offer (restart markers, arithmetic coding, chosen sampling), so that tests can show a
// whole file of every kind is read as whole.
#pragma once

#include <string>

struct JpegVariant {
    int width = 64, height = 48;
    bool grey = false;
    bool progressive = false;
    bool arithmetic = false;
    bool optimize = false;
    int restartRows = 0;          // a restart marker every this many MCU rows
    int hSampling = 2, vSampling = 2;  // luma sampling factors: 2x2 is 4:2:0, 2x1 4:2:2, 1x1 4:4:4
    bool uniform = false;         // one colour everywhere instead of a pattern
    bool exif = false;            // an APP1 Exif segment after SOI
};

// The bytes of a JPEG file of that variant.
std::string encodeJpegVariant(const JpegVariant& v);
