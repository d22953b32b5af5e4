// libFuzzer target: the JPEG header reader on arbitrary bytes.
#include <cstdint>
#include <cstdio>

#include "core/jpeg_header_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        CJpegHeaderReader::setDiagnosticsStream(std::fopen("/dev/null", "w"));
        return true;
    }();
    (void)quiet;
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    CJpegHeaderReader reader;
    if (reader.readSections(file)) {
        // A successful read holds at most the table's sections, the last one the scan.
        if (reader.sectionCount > CJpegHeaderReader::MAX_SECTIONS || reader.sections.empty() ||
            reader.sections.back().marker != 0xDA)
            __builtin_trap();
        // The orientation read from the Exif section is always one EXIF defines.
        if (reader.info.orientation < 1 || reader.info.orientation > 8) __builtin_trap();
    }
    std::fclose(file);
    return 0;
}
