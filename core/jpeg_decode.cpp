#include "core/jpeg_decode.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/jpeg_header_reader.h"
#include "platform/filesystem.h"

namespace {

// FreeImage has one message hook for the process; each thread keeps its own messages,
// so that concurrent decodes never read each other's warnings.
thread_local std::vector<std::string> messages;

void onFreeImageMessage(FREE_IMAGE_FORMAT, const char* text) {
    if (text && messages.size() < 16) messages.emplace_back(text);
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Premature end and corrupt entropy data lose pixels. Extraneous bytes between header
// markers do not; before an end or restart marker they mean the decoder lost its place
// in the data.
bool damaging(const std::string& message) {
    if (startsWith(message, "Premature end of JPEG file")) return true;
    if (startsWith(message, "Corrupt JPEG data")) {
        if (message.find("extraneous bytes") == std::string::npos) return true;
        const auto at = message.find("before marker 0x");
        if (at == std::string::npos) return true;
        const unsigned long marker = std::strtoul(message.c_str() + at + 16, nullptr, 16);
        return marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7);
    }
    return startsWith(message, "Invalid SOS parameters") || startsWith(message, "Inconsistent progression") ||
           startsWith(message, "Unsupported marker type");
}

// Whether the file's last start of scan is followed by an end of image. The decoder
// names only its first warning, so a file cut short after a harmless one would pass
// for whole; the markers tell. (0xFF in entropy data is always followed by 0x00 or a
// restart marker, so the last SOS and EOI found are real ones, or an embedded
// thumbnail's, which comes before the main image's data.)
bool endsAfterLastScan(std::FILE* file) {
    // Backwards from the end: whichever of the two markers comes last decides. A whole
    // file ends with its end of image, so this reads a few bytes; only a cut one is read
    // further back, up to its last scan.
    std::fseek(file, 0, SEEK_END);
    long long end = std::ftell(file);
    unsigned char buffer[65536 + 1];
    int next = -1;  // the byte after the chunk being read, for a marker across the border
    while (end > 0) {
        const long long start = end > 65536 ? end - 65536 : 0;
        const size_t n = size_t(end - start);
        std::fseek(file, long(start), SEEK_SET);
        if (std::fread(buffer, 1, n, file) != n) return false;
        buffer[n] = (unsigned char)(next < 0 ? 0 : next);
        for (size_t i = n; i-- > 0;) {
            if (buffer[i] != 0xFF || (i + 1 == n && next < 0)) continue;
            if (buffer[i + 1] == 0xD9) return true;
            if (buffer[i + 1] == 0xDA) return false;
        }
        next = buffer[0];
        end = start;
    }
    return false;
}

bool outOfMemory(const std::string& message) {
    return message.find("memory") != std::string::npos || message.find("DIB allocation failed") != std::string::npos;
}

// The file as FreeImage gets it: the segments before the first scan without the
// metadata ones (APP1 to APP13, APP15, comments). FreeImage parses Exif, XMP, IPTC and ICC
// on its own and a hostile Exif block can crash it; the run reads orientation with the
// header reader and copies metadata with Exiv2, so the decoder needs none of them.
// APP0 (JFIF) and APP14 (Adobe: how CMYK is coded) stay. A file whose header cannot be
// walked is passed whole, for the decoder to refuse.
struct CDecoderStream {
    std::FILE* file = nullptr;
    std::string head;          // the filtered header, up to the first scan
    long long bodyStart = 0;   // where the rest of the file begins
    long long fileSize = 0;
    long long position = 0;    // in the stream: head, then the body
};

bool keptForDecoder(int marker) { return !((marker >= 0xE1 && marker <= 0xED) || marker == 0xEF || marker == 0xFE); }

void filterHeader(CDecoderStream& s) {
    std::rewind(s.file);
    std::string head;
    auto byte = [&]() { return std::fgetc(s.file); };
    if (byte() != 0xFF || byte() != 0xD8) return;
    head = "\xFF\xD8";
    for (;;) {
        const long long at = std::ftell(s.file);
        int c = byte();
        if (c != 0xFF) return;
        int marker = byte();
        while (marker == 0xFF) marker = byte();
        if (marker < 0) return;
        if (marker == 0xDA || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            s.head = head;
            s.bodyStart = at;
            return;
        }
        const int hi = byte(), lo = byte();
        if (hi < 0 || lo < 0) return;
        const int length = hi << 8 | lo;
        if (length < 2) return;
        std::string payload(size_t(length - 2), '\0');
        if (length > 2 && std::fread(payload.data(), 1, payload.size(), s.file) != payload.size()) return;
        if (keptForDecoder(marker)) head += std::string{char(0xFF), char(marker), char(hi), char(lo)} + payload;
    }
}

unsigned readProc(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    auto& s = *static_cast<CDecoderStream*>(handle);
    const long long wanted = (long long)size * count;
    long long done = 0;
    auto* out = static_cast<char*>(buffer);
    const long long headSize = (long long)s.head.size();
    if (s.position < headSize) {
        const long long n = std::min(wanted, headSize - s.position);
        std::memcpy(out, s.head.data() + s.position, size_t(n));
        done = n;
        s.position += n;
    }
    if (done < wanted) {
        std::fseek(s.file, long(s.bodyStart + s.position - headSize), SEEK_SET);
        const size_t n = std::fread(out + done, 1, size_t(wanted - done), s.file);
        done += (long long)n;
        s.position += (long long)n;
    }
    return size ? unsigned(done / size) : 0;
}
unsigned writeProc(void*, unsigned, unsigned, fi_handle) { return 0; }
int seekProc(fi_handle handle, long offset, int origin) {
    auto& s = *static_cast<CDecoderStream*>(handle);
    const long long end = (long long)s.head.size() + s.fileSize - s.bodyStart;
    const long long base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? s.position : end;
    if (base + offset < 0) return -1;
    s.position = base + offset;
    return 0;
}
long tellProc(fi_handle handle) { return long(static_cast<CDecoderStream*>(handle)->position); }

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

int fastDecodeScale(int width, int height, CImageSize target) {
    for (int scale : {8, 4, 2}) {
        // libjpeg's scaled size rounds up.
        const long long w = (width + scale - 1) / scale, h = (height + scale - 1) / scale;
        if (w >= 2LL * target.width && h >= 2LL * target.height) return scale;
    }
    return 1;
}

void captureDecoderMessages() {
    static std::once_flag once;
    std::call_once(once, [] { FreeImage_SetOutputMessage(onFreeImageMessage); });
}

CDecodeResult decodeJpeg(const std::string& path, int flags, const CDecodeLimits& limits) {
    captureDecoderMessages();
    CDecodeResult result;
    int error = 0;
    const int fd = platform::openRegularFile(path, error);
    if (fd < 0) {
        result.status = CDecodeStatus::Unreadable;
        result.detail = error == EINVAL ? "not a regular file" : platform::errorText(error);
        return result;
    }
    std::unique_ptr<std::FILE, FileCloser> file(::fdopen(fd, "rb"));
    if (!file) {
        ::close(fd);
        result.status = CDecodeStatus::Unreadable;
        result.detail = platform::errorText(errno);
        return result;
    }
    std::fseek(file.get(), 0, SEEK_END);
    const long long bytes = std::ftell(file.get());
    std::rewind(file.get());

    // The orientation as the list reads it, from the same open file.
    {
        CJpegHeaderReader header;
        if (header.readSections(file.get())) result.orientation = header.info.orientation;
        std::rewind(file.get());
    }
    FreeImageIO io{readProc, writeProc, seekProc, tellProc};
    CDecoderStream stream;
    stream.file = file.get();
    stream.fileSize = bytes;
    filterHeader(stream);
    messages.clear();
    // The header alone, as the decoder itself reads it.
    BitmapPtr header(FreeImage_LoadFromHandle(FIF_JPEG, &io, &stream, FIF_LOAD_NOPIXELS));
    if (!header) {
        // A JPEG cut short before its image data is a damaged photo, not some other file.
        result.status = CDecodeStatus::NotJpeg;
        for (const std::string& m : messages)
            if (damaging(m)) result.status = CDecodeStatus::Damaged;
        if (!messages.empty()) result.detail = messages.front();
        return result;
    }
    result.declaredWidth = int(FreeImage_GetWidth(header.get()));
    result.declaredHeight = int(FreeImage_GetHeight(header.get()));
    header.reset();
    const long long pixels = static_cast<long long>(result.declaredWidth) * result.declaredHeight;
    if (pixels > limits.maxMegapixels * 1000000LL) {
        result.status = CDecodeStatus::OverPixelLimit;
        return result;
    }
    if (pixels > bytes * limits.maxPixelsPerByte) {
        result.status = CDecodeStatus::TooSmallForSize;
        result.detail = std::to_string(bytes) + " bytes cannot hold " + std::to_string(result.declaredWidth) + " x " +
                        std::to_string(result.declaredHeight) + " pixels";
        return result;
    }

    if (limits.fastDecodeTarget) {
        const CImageSize target = limits.fastDecodeTarget(result.declaredWidth, result.declaredHeight, result.orientation);
        if (target.width > 0 && target.height > 0)
            result.scaledBy = fastDecodeScale(result.declaredWidth, result.declaredHeight, target);
        // FreeImage's JPEG loader takes a size in the high 16 bits and picks the DCT
        // scale that keeps the larger side at least that long.
        if (result.scaledBy > 1)
            flags |= (std::max(result.declaredWidth, result.declaredHeight) / result.scaledBy) << 16;
    }
    stream.position = 0;
    messages.clear();
    result.bitmap.reset(FreeImage_LoadFromHandle(FIF_JPEG, &io, &stream, flags));
    if (!result.bitmap) {
        for (const std::string& m : messages)
            if (outOfMemory(m)) {
                result.status = CDecodeStatus::OutOfMemory;
                result.detail = m;
                return result;
            }
        // The header was read: what stops the decoder now is damaged data.
        result.status = CDecodeStatus::Damaged;
        result.detail = messages.empty() ? "the image data cannot be decoded" : messages.front();
        return result;
    }
    result.status = CDecodeStatus::Ok;
    for (const std::string& m : messages)
        if (damaging(m)) {
            result.status = CDecodeStatus::Damaged;
            result.detail = m;
            break;
        }
    if (result.status == CDecodeStatus::Ok && !endsAfterLastScan(file.get())) {
        result.status = CDecodeStatus::Damaged;
        result.detail = "Premature end of JPEG file: no end of image after the last scan";
    }
    return result;
}
