#include "core/photo_metadata.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <utility>

// Exiv2 0.27 hands out images and I/O objects as std::auto_ptr, which C++20 deprecates;
// the warning says nothing about this file, so it is silenced here and only here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace {

// Registering XMP namespaces is not thread-safe without a lock given at initialisation;
// the batch run, the dimension analysis and the previews may read metadata at once.
std::mutex xmpMutex;
void xmpLock(void*, bool lock) {
    if (lock)
        xmpMutex.lock();
    else
        xmpMutex.unlock();
}

void initialise() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Exiv2 writes warnings about odd files to standard error; the caller gets an
        // error value instead and decides what the user sees.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(xmpLock, nullptr);
    });
}

void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// Runs body and turns every exception into false with its text, after what was being
// done when there is more than one step: one bad file must never end the run.
template <typename Body>
bool guarded(std::string* error, const char* step, Body&& body) {
    const std::string prefix = step ? std::string(step) + ": " : std::string();
    try {
        return body();
    } catch (const std::exception& e) {
        setError(error, prefix + e.what());
    } catch (...) {
        setError(error, prefix + "unknown error in the metadata library");
    }
    return false;
}

// Opens an image file by path. A FileIo, not ImageFactory::open(path): file names are
// any bytes, and Exiv2 would treat some spellings ("http://...", "-") as other sources.
Exiv2::Image::AutoPtr openImage(const std::string& path) {
    Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(path));
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
    if (image.get() == nullptr) throw Exiv2::Error(Exiv2::kerFileContainsUnknownImageType, path);
    image->readMetadata();
    return image;
}

int validOrientation(long value) { return value >= 1 && value <= 8 ? int(value) : 1; }

int orientationOf(const Exiv2::ExifData& exif) {
    const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (it == exif.end() || it->count() == 0) return 1;
    return validOrientation(it->toLong());
}

// Sets a tag that is present to a number, keeping its type; absent tags stay absent.
template <typename Data, typename Key>
void setIfPresent(Data& data, const char* key, long value) {
    const auto it = data.findKey(Key(key));
    if (it != data.end()) it->setValue(std::to_string(value));
}

// What describes the picture itself, in one record (EXIF or XMP): the orientation (1 once
// applied) and the two pairs of pixel dimensions (the new size), each only where present.
struct CPictureTagNames {
    const char* orientation;
    const char* pixelX;
    const char* pixelY;
    const char* width;
    const char* height;
};
template <typename Data, typename Key>
void setPictureTags(Data& data, const CPictureTagNames& names, bool orientationApplied, int width, int height) {
    if (orientationApplied) setIfPresent<Data, Key>(data, names.orientation, 1);
    setIfPresent<Data, Key>(data, names.pixelX, width);
    setIfPresent<Data, Key>(data, names.pixelY, height);
    setIfPresent<Data, Key>(data, names.width, width);
    setIfPresent<Data, Key>(data, names.height, height);
}

void adjustExif(Exiv2::ExifData& exif, bool orientationApplied, int width, int height) {
    Exiv2::ExifThumb(exif).erase();
    // IFD1 describes only the thumbnail; none of it holds once the thumbnail is gone.
    for (auto it = exif.begin(); it != exif.end();) {
        if (it->groupName() == "Thumbnail")
            it = exif.erase(it);
        else
            ++it;
    }
    setPictureTags<Exiv2::ExifData, Exiv2::ExifKey>(exif, {"Exif.Image.Orientation", "Exif.Photo.PixelXDimension",
                                                            "Exif.Photo.PixelYDimension", "Exif.Image.ImageWidth",
                                                            "Exif.Image.ImageLength"},
                                                     orientationApplied, width, height);
}

void adjustXmp(Exiv2::XmpData& xmp, bool orientationApplied, int width, int height) {
    const std::string thumbnails = "Xmp.xmp.Thumbnails";
    for (auto it = xmp.begin(); it != xmp.end();) {
        if (it->key().compare(0, thumbnails.size(), thumbnails) == 0)
            it = xmp.erase(it);
        else
            ++it;
    }
    setPictureTags<Exiv2::XmpData, Exiv2::XmpKey>(xmp, {"Xmp.tiff.Orientation", "Xmp.exif.PixelXDimension",
                                                        "Xmp.exif.PixelYDimension", "Xmp.tiff.ImageWidth",
                                                        "Xmp.tiff.ImageLength"},
                                                  orientationApplied, width, height);
}

// Outputs are RGB or grey JPEGs (a CMYK source is converted on decoding): a profile of
// another colour space (bytes 16 to 19 of its header) would describe pixels that are not
// there, and viewers would refuse it or show wrong colours.
bool profileFitsOutput(Exiv2::Image& image) {
    if (!image.iccProfileDefined()) return false;
    const Exiv2::DataBuf* profile = image.iccProfile();
    if (profile->size_ < 20) return false;
    const std::string space(reinterpret_cast<const char*>(profile->pData_) + 16, 4);
    return space == "RGB " || space == "GRAY";
}

// The source's profile as it is: the bytes go across unchanged.
void copyProfile(Exiv2::Image& from, Exiv2::Image& to) {
    if (!profileFitsOutput(from)) return;
    const Exiv2::DataBuf* profile = from.iccProfile();
    Exiv2::DataBuf copy(profile->pData_, profile->size_);
    to.setIccProfile(copy, false);
}

// The ICC profile of a JPEG file from its APP2 "ICC_PROFILE" chunks, read without Exiv2:
// for a source whose other metadata Exiv2 cannot read, so that a broken Exif block does
// not also cost the colours. Empty when there is none or the chunks do not add up.
std::vector<uint8_t> profileFromChunks(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return {};
    std::map<int, std::string> chunks;
    int expected = 0;
    if (std::fgetc(file) == 0xFF && std::fgetc(file) == 0xD8) {
        for (;;) {
            int c = std::fgetc(file);
            if (c != 0xFF) break;
            int marker = std::fgetc(file);
            while (marker == 0xFF) marker = std::fgetc(file);
            if (marker < 0 || marker == 0xDA || marker == 0xD9) break;
            const int hi = std::fgetc(file), lo = std::fgetc(file);
            if (hi < 0 || lo < 0 || (hi << 8 | lo) < 2) break;
            std::string payload(size_t((hi << 8 | lo) - 2), '\0');
            if (std::fread(payload.data(), 1, payload.size(), file) != payload.size()) break;
            if (marker == 0xE2 && payload.size() > 14 && payload.compare(0, 12, std::string("ICC_PROFILE\0", 12)) == 0) {
                chunks[(unsigned char)payload[12]] = payload.substr(14);
                expected = (unsigned char)payload[13];
            }
        }
    }
    std::fclose(file);
    if (chunks.empty() || int(chunks.size()) != expected) return {};
    std::string profile;
    for (int i = 1; i <= expected; ++i) {
        const auto it = chunks.find(i);
        if (it == chunks.end()) return {};
        profile += it->second;
    }
    if (profile.size() < 20) return {};
    const std::string space = profile.substr(16, 4);
    if (space != "RGB " && space != "GRAY") return {};
    return {profile.begin(), profile.end()};
}

}  // namespace

const char* metadataModeName(MetadataMode mode) {
    switch (mode) {
        case MetadataMode::None: return "none";
        case MetadataMode::Profile: return "profile";
        case MetadataMode::All: return "all";
    }
    return "profile";
}

bool parseMetadataMode(const std::string& text, MetadataMode& mode) {
    for (MetadataMode m : {MetadataMode::None, MetadataMode::Profile, MetadataMode::All}) {
        if (text == metadataModeName(m)) {
            mode = m;
            return true;
        }
    }
    return false;
}

bool readPhotoMetadata(const std::string& path, CPhotoMetadata& out, std::string* error) {
    initialise();
    out = CPhotoMetadata{};
    CPhotoMetadata read;
    const bool ok = guarded(error, nullptr, [&] {
        Exiv2::Image::AutoPtr image = openImage(path);
        read.orientation = orientationOf(image->exifData());
        if (image->iccProfileDefined()) {
            const Exiv2::DataBuf* profile = image->iccProfile();
            read.iccProfile.assign(profile->pData_, profile->pData_ + profile->size_);
        }
        return true;
    });
    if (ok) out = std::move(read);
    return ok;
}

int exifOrientationFromApp1(const uint8_t* payload, size_t size) {
    // "Exif" and two pad bytes come before the TIFF header.
    if (payload == nullptr || size <= 6 || std::memcmp(payload, "Exif", 4) != 0) return 1;
    if (size - 6 > 0xFFFFFFFFu) return 1;
    initialise();
    int orientation = 1;
    guarded(nullptr, nullptr, [&] {
        Exiv2::ExifData exif;
        Exiv2::ExifParser::decode(exif, payload + 6, uint32_t(size - 6));
        orientation = orientationOf(exif);
        return true;
    });
    return orientation;
}

bool writePhotoMetadata(const std::string& sourcePath, const std::string& outputPath,
                        MetadataMode mode, bool orientationApplied, int newWidth, int newHeight,
                        std::string* error) {
    if (mode == MetadataMode::None) return true;
    initialise();

    // Two stages with their own texts: a source that cannot be read leaves the output
    // untouched, and the caller may want to keep that file without metadata.
    Exiv2::Image::AutoPtr source;
    bool nothingToCopy = false;
    const bool sourceRead = guarded(error, "reading the source", [&] {
        source = openImage(sourcePath);
        nothingToCopy = !profileFitsOutput(*source) &&
                        (mode == MetadataMode::Profile ||
                         (source->exifData().empty() && source->xmpData().empty() &&
                          source->iptcData().empty() && source->comment().empty()));
        return true;
    });
    if (!sourceRead) {
        // The colour profile is kept all the same when its own segments are whole; the
        // false result still says what could not be read.
        const std::vector<uint8_t> profile = profileFromChunks(sourcePath);
        std::string ignored;
        if (!profile.empty() && guarded(&ignored, "writing the output", [&] {
                Exiv2::Image::AutoPtr output = openImage(outputPath);
                output->clearMetadata();
                Exiv2::DataBuf copy(profile.data(), long(profile.size()));
                output->setIccProfile(copy, false);
                output->writeMetadata();
                return true;
            }) && error)
            *error += " (the colour profile was kept)";
        return false;
    }
    if (nothingToCopy) return true;

    return guarded(error, "writing the output", [&] {
        Exiv2::Image::AutoPtr output = openImage(outputPath);
        if (output->mimeType() != "image/jpeg") throw std::runtime_error("not a JPEG file");
        output->clearMetadata();
        copyProfile(*source, *output);
        if (mode == MetadataMode::All) {
            Exiv2::ExifData exif = source->exifData();
            adjustExif(exif, orientationApplied, newWidth, newHeight);
            Exiv2::XmpData xmp = source->xmpData();
            adjustXmp(xmp, orientationApplied, newWidth, newHeight);
            if (source->byteOrder() != Exiv2::invalidByteOrder)
                output->setByteOrder(source->byteOrder());
            output->setExifData(exif);
            output->setXmpData(xmp);
            output->setIptcData(source->iptcData());
            output->setComment(source->comment());
        }
        output->writeMetadata();
        return true;
    });
}

#pragma GCC diagnostic pop
