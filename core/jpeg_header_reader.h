// Reads the width and height of a JPEG file from its marker sections, from the
// start-of-image marker up to the start of scan, without decoding any image data,
// and the EXIF orientation from the Exif section kept on the way.
#pragma once

#include "core/orientation.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct CJpegInfo {
    int width = 0;        // as stored
    int height = 0;
    int orientation = 1;  // EXIF orientation of the first Exif section, 1..8 (1 when none)
    int frameHeaders = 0;  // how many were met: the decoder refuses a file with more than one

    // The size as the picture is displayed: width and height swapped for orientations 5..8.
    CImageSize displayedSize() const { return ::displayedSize({width, height}, orientation); }
};

class CJpegHeaderReader {
public:
    static constexpr int MAX_SECTIONS = 20;

    struct Section {
        int marker = 0;
        unsigned length = 0;        // declared length: the two length bytes and the payload
        std::vector<uint8_t> data;  // the two length bytes, then the payload
    };

    // True when the start of scan was reached; info then holds the last frame header's
    // size (0 x 0 when there was none) and the orientation. The file is read from its
    // current position and is not closed.
    bool readSections(std::FILE* file);

    CJpegInfo info;
    std::string errorText;
    std::vector<Section> sections;  // kept sections, at most MAX_SECTIONS
    int sectionCount = 0;

    // Where the two texts that go to standard output are written; a terminal program
    // that prints data on standard output sends them to standard error instead.
    static void setDiagnosticsStream(std::FILE* stream);

private:
    int orientationOfKeptExif() const;
};

// The dimensions and orientation of a JPEG file, or 0 x 0 when they cannot be read.
CJpegInfo readDimensions(const std::string& path);
