#include "core/jpeg_header_reader.h"

#include <unistd.h>

#include <atomic>
#include <memory>
#include <new>

#include "core/photo_metadata.h"
#include "platform/filesystem.h"

namespace {

std::atomic<std::FILE*> diagnostics{nullptr};

void diagnostic(const char* text) {
    std::FILE* stream = diagnostics.load();
    std::fputs(text, stream ? stream : stdout);
}

bool isFrameHeader(int marker) {
    return (marker >= 0xC0 && marker <= 0xC3) || (marker >= 0xC5 && marker <= 0xC7) ||
           (marker >= 0xC9 && marker <= 0xCB) || (marker >= 0xCD && marker <= 0xCF);
}

constexpr int M_SOS = 0xDA;
constexpr int M_EOI = 0xD9;
constexpr int M_APP0 = 0xE0;
constexpr int M_APP1 = 0xE1;
constexpr int M_COM = 0xFE;

}  // namespace

void CJpegHeaderReader::setDiagnosticsStream(std::FILE* stream) { diagnostics.store(stream); }

bool CJpegHeaderReader::readSections(std::FILE* file) {
    if (std::fgetc(file) != 0xFF || std::fgetc(file) != 0xD8) return false;

    bool haveComment = false;
    while (sectionCount < MAX_SECTIONS) {
        // Marker code: the first byte that is not 0xFF, after at most six fill bytes.
        int marker = 0;
        int attempt = 0;
        for (;;) {
            marker = std::fgetc(file);
            if (marker != 0xFF) break;
            if (++attempt >= 7) {
                diagnostic("too many padding unsigned chars\n");
                return false;
            }
        }
        // (A file that ends here reads EOF as the code and fails below as cut short.)

        const int high = std::fgetc(file);
        const int low = std::fgetc(file);
        if (high == EOF || low == EOF) {
            errorText = "Premature end of file?";
            return false;
        }
        const unsigned length = unsigned(high) << 8 | unsigned(low);
        if (length < 2) {
            errorText = "invalid marker";
            return false;
        }

        Section section;
        section.marker = marker;
        section.length = length;
        try {
            section.data.resize(length);
        } catch (const std::bad_alloc&) {
            errorText = "Could not allocate memory";
            return false;
        }
        section.data[0] = uint8_t(high);
        section.data[1] = uint8_t(low);
        if (std::fread(section.data.data() + 2, 1, length - 2, file) != length - 2) {
            errorText = "Premature end of file?";
            return false;
        }
        sections.push_back(std::move(section));
        ++sectionCount;
        const Section& kept = sections.back();

        bool drop = false;
        if (isFrameHeader(marker)) {
            // A frame header too short to hold its size is passed over like any
            // other section rather than read beyond its end.
            if (length >= 7) {
                info.height = kept.data[3] << 8 | kept.data[4];
                info.width = kept.data[5] << 8 | kept.data[6];
            }
            ++info.frameHeaders;
        } else if (marker == M_SOS) {
            info.orientation = orientationOfKeptExif();
            return true;
        } else if (marker == M_EOI) {
            diagnostic("No image in jpeg!\n");
            return false;
        } else if (marker == M_APP0) {
            drop = true;
        } else if (marker == M_APP1) {
            drop = !(length >= 6 && kept.data[2] == 'E' && kept.data[3] == 'x' &&
                     kept.data[4] == 'i' && kept.data[5] == 'f');
        } else if (marker == M_COM) {
            drop = haveComment;
            haveComment = true;
        }
        if (drop) {
            sections.pop_back();
            --sectionCount;
        }
    }
    errorText = "Too many sections in jpg file";
    return false;
}

int CJpegHeaderReader::orientationOfKeptExif() const {
    // Only Exif APP1 sections are kept, so the first APP1 is the first Exif section.
    for (const Section& section : sections) {
        if (section.marker == M_APP1)
            return exifOrientationFromApp1(section.data.data() + 2, section.data.size() - 2);
    }
    return 1;
}

CJpegInfo readDimensions(const std::string& path) {
    CJpegHeaderReader reader;
    // Only a regular file: a FIFO or a device named like a photo would block the read.
    int error = 0;
    const int fd = platform::openRegularFile(path, error);
    if (fd < 0) return {};
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(::fdopen(fd, "rb"), &std::fclose);
    if (!file) {
        ::close(fd);
        return {};
    }
    if (!reader.readSections(file.get())) return {};
    return reader.info;
}
