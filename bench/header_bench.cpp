// The JPEG header reader on a file as a camera writes it (an Exif section with a
// thumbnail and some forty tags) against a bare one: what reading the orientation with
// the header costs the list's dimension analysis.
//   build/bin/quorvex-bench --benchmark_filter=Header
#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/bitmap.h"
#include "core/jpeg_header_reader.h"

// Exiv2 0.27 hands out std::auto_ptr, deprecated in C++20; only the fixture uses it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace {

std::string benchFile(const char* name, bool cameraExif) {
    const std::string path = std::filesystem::temp_directory_path() / name;
    FreeImage_Save(FIF_JPEG, BitmapPtr(FreeImage_Allocate(640, 480, 24)).get(), path.c_str(), 90);
    if (!cameraExif) return path;

    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    exif["Exif.Image.Make"] = "Camera maker";
    exif["Exif.Image.Model"] = "Camera model";
    exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.Image.DateTime"] = "2021:06:05 14:03:01";
    exif["Exif.Photo.DateTimeOriginal"] = "2021:06:05 14:03:01";
    exif["Exif.Photo.DateTimeDigitized"] = "2021:06:05 14:03:01";
    exif["Exif.Photo.PixelXDimension"] = uint32_t(6000);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(4000);
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(56, 10);
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(200);
    exif["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
    for (int i = 0; i < 28; ++i) {  // makers' tags stand-in: more entries to walk
        char key[32];
        std::snprintf(key, sizeof key, "Exif.Image.0x%04x", 0xC000 + i);
        exif[key] = uint32_t(i);
    }
    const BitmapPtr thumb(FreeImage_Allocate(160, 120, 24));
    FIMEMORY* memory = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(FIF_JPEG, thumb.get(), memory, 90);
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    Exiv2::ExifThumb(exif).setJpegThumbnail(data, long(size));
    FreeImage_CloseMemory(memory);
    image->writeMetadata();
    return path;
}

void BM_HeaderBare(benchmark::State& state) {
    static const std::string path = benchFile("quorvex-bench-bare.jpg", false);
    for (auto _ : state) benchmark::DoNotOptimize(readDimensions(path));
}

void BM_HeaderCameraExif(benchmark::State& state) {
    static const std::string path = benchFile("quorvex-bench-exif.jpg", true);
    if (readDimensions(path).orientation != 6) state.SkipWithError("fixture has no orientation 6");
    for (auto _ : state) benchmark::DoNotOptimize(readDimensions(path));
}

}  // namespace

BENCHMARK(BM_HeaderBare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeaderCameraExif)->Unit(benchmark::kMicrosecond);

#pragma GCC diagnostic pop
