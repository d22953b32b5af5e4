#include "core/photo_metadata.h"

#include <cstring>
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

void adjustExif(Exiv2::ExifData& exif, bool orientationApplied, int width, int height) {
    Exiv2::ExifThumb(exif).erase();
    // IFD1 describes only the thumbnail; none of it holds once the thumbnail is gone.
    for (auto it = exif.begin(); it != exif.end();) {
        if (it->groupName() == "Thumbnail")
            it = exif.erase(it);
        else
            ++it;
    }
    using K = Exiv2::ExifKey;
    if (orientationApplied) setIfPresent<Exiv2::ExifData, K>(exif, "Exif.Image.Orientation", 1);
    setIfPresent<Exiv2::ExifData, K>(exif, "Exif.Photo.PixelXDimension", width);
    setIfPresent<Exiv2::ExifData, K>(exif, "Exif.Photo.PixelYDimension", height);
    setIfPresent<Exiv2::ExifData, K>(exif, "Exif.Image.ImageWidth", width);
    setIfPresent<Exiv2::ExifData, K>(exif, "Exif.Image.ImageLength", height);
}

void adjustXmp(Exiv2::XmpData& xmp, bool orientationApplied, int width, int height) {
    const std::string thumbnails = "Xmp.xmp.Thumbnails";
    for (auto it = xmp.begin(); it != xmp.end();) {
        if (it->key().compare(0, thumbnails.size(), thumbnails) == 0)
            it = xmp.erase(it);
        else
            ++it;
    }
    using K = Exiv2::XmpKey;
    if (orientationApplied) setIfPresent<Exiv2::XmpData, K>(xmp, "Xmp.tiff.Orientation", 1);
    setIfPresent<Exiv2::XmpData, K>(xmp, "Xmp.exif.PixelXDimension", width);
    setIfPresent<Exiv2::XmpData, K>(xmp, "Xmp.exif.PixelYDimension", height);
    setIfPresent<Exiv2::XmpData, K>(xmp, "Xmp.tiff.ImageWidth", width);
    setIfPresent<Exiv2::XmpData, K>(xmp, "Xmp.tiff.ImageLength", height);
}

// The source's profile as it is: no validity test, the bytes go across unchanged.
void copyProfile(Exiv2::Image& from, Exiv2::Image& to) {
    if (!from.iccProfileDefined()) return;
    const Exiv2::DataBuf* profile = from.iccProfile();
    Exiv2::DataBuf copy(profile->pData_, profile->size_);
    to.setIccProfile(copy, false);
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
        nothingToCopy = !source->iccProfileDefined() &&
                        (mode == MetadataMode::Profile ||
                         (source->exifData().empty() && source->xmpData().empty() &&
                          source->iptcData().empty() && source->comment().empty()));
        return true;
    });
    if (!sourceRead) return false;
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
