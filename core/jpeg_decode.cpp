#include "core/jpeg_decode.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
    std::rewind(file);
    long long position = 0, lastScan = -1, lastEnd = -1;
    int previous = 0;
    unsigned char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0; position += (long long)n) {
        for (size_t i = 0; i < n; ++i) {
            if (previous == 0xFF) {
                if (buffer[i] == 0xDA) lastScan = position + (long long)i;
                if (buffer[i] == 0xD9) lastEnd = position + (long long)i;
            }
            previous = buffer[i];
        }
    }
    return lastEnd > lastScan;
}

bool outOfMemory(const std::string& message) {
    return message.find("memory") != std::string::npos || message.find("DIB allocation failed") != std::string::npos;
}

unsigned readProc(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    return unsigned(std::fread(buffer, size, count, static_cast<std::FILE*>(handle)));
}
unsigned writeProc(void*, unsigned, unsigned, fi_handle) { return 0; }
int seekProc(fi_handle handle, long offset, int origin) { return std::fseek(static_cast<std::FILE*>(handle), offset, origin); }
long tellProc(fi_handle handle) { return std::ftell(static_cast<std::FILE*>(handle)); }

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
    messages.clear();
    // The header alone, as the decoder itself reads it.
    BitmapPtr header(FreeImage_LoadFromHandle(FIF_JPEG, &io, file.get(), FIF_LOAD_NOPIXELS));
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
    std::rewind(file.get());
    messages.clear();
    result.bitmap.reset(FreeImage_LoadFromHandle(FIF_JPEG, &io, file.get(), flags));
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
