// Reads the width and height of a JPEG file from its marker sections, from the
// start-of-image marker up to the start of scan, without decoding any image data.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct CJpegInfo {
    int width = 0;
    int height = 0;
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
    // size (0 x 0 when there was none). The file is read from its current position
    // and is not closed.
    bool readSections(std::FILE* file);

    CJpegInfo info;
    std::string errorText;
    std::vector<Section> sections;  // kept sections, at most MAX_SECTIONS
    int sectionCount = 0;

    // Where the two texts that go to standard output are written; a terminal program
    // that prints data on standard output sends them to standard error instead.
    static void setDiagnosticsStream(std::FILE* stream);
};

// The dimensions of a JPEG file, or 0 x 0 when they cannot be read.
CJpegInfo readDimensions(const std::string& path);
