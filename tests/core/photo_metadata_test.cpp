// Orientation and metadata of photos: bitmaps turned upright, and the source's metadata
// carried into the output as the mode asks. Fixtures are made here: FreeImage writes the
// JPEG and Exiv2 (used directly, as an independent writer and reader) decorates it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <thread>

#include "core/image_scan.h"
#include "core/jpeg_header_reader.h"
#include "core/processing_thread.h"
#include "core/orientation.h"
#include "core/photo_metadata.h"
#include "resample/rescale.h"
#include "tests/support/images.h"
#include "tests/support/temp_dir.h"

// Exiv2 0.27 hands out std::auto_ptr, deprecated in C++20.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace {

// ---- Orientation as EXIF defines it -------------------------------------------------

struct Point {
    // Coordinates in pixels, with (0, 0) at the top-left as the picture is seen.
    int x, y;
};

// Where stored pixel (x, y) of a w x h picture appears once shown upright; (0, 0) is
// the top-left corner. Written from the EXIF definitions (row 0 / column 0 as seen).
Point shownAt(int orientation, int x, int y, int w, int h) {
    // For 5 to 8, w and h are the stored dimensions, and the result lies in an upright picture h
    // wide and w tall. Example with orientation 6 and a 5 x 3 stored picture: stored (0, 0) maps
    // to (3 - 1 - 0, 0) = (2, 0), the top-right of the 3 x 5 upright picture.
    switch (orientation) {
        case 2: return {w - 1 - x, y};          // row 0 top, column 0 right
        case 3: return {w - 1 - x, h - 1 - y};  // row 0 bottom, column 0 right
        case 4: return {x, h - 1 - y};          // row 0 bottom, column 0 left
        case 5: return {y, x};                  // row 0 left, column 0 top
        case 6: return {h - 1 - y, x};          // row 0 right, column 0 top
        case 7: return {h - 1 - y, w - 1 - x};  // row 0 right, column 0 bottom
        case 8: return {y, w - 1 - x};          // row 0 left, column 0 bottom
        // Orientation 1 and every value outside 1..8 leave the pixel where it is stored.
        default: return {x, y};
    }
}

// Pixel access with (0, 0) at the top-left (FreeImage keeps the bottom row first).
RGBQUAD colourAt(FIBITMAP* bmp, int x, int y) {
    // Zero-initialised, so a read that fails yields black with a zero reserved byte rather than
    // garbage.
    RGBQUAD c{};
    // FreeImage scanline 0 is the bottom row, so y is flipped. With a height of 3, y = 0 reads
    // scanline 2.
    FreeImage_GetPixelColor(bmp, unsigned(x), FreeImage_GetHeight(bmp) - 1 - unsigned(y), &c);
    return c;
}
// Writes with the same top-left origin as colourAt, so the two round-trip.
void setColour(FIBITMAP* bmp, int x, int y, RGBQUAD c) {
    FreeImage_SetPixelColor(bmp, unsigned(x), FreeImage_GetHeight(bmp) - 1 - unsigned(y), &c);
}
// For palettised 8-bit bitmaps: returns the palette index itself, not the colour it stands for.
int indexAt(FIBITMAP* bmp, int x, int y) {
    BYTE i = 0;
    FreeImage_GetPixelIndex(bmp, unsigned(x), FreeImage_GetHeight(bmp) - 1 - unsigned(y), &i);
    return i;
}

// Converts FreeImage's unsigned dimensions to int so they compare directly with the CImageSize
// values the orientation functions return.
CImageSize sizeOf(FIBITMAP* bmp) { return {int(FreeImage_GetWidth(bmp)), int(FreeImage_GetHeight(bmp))}; }

// The range -1..10 reaches past both ends of the valid 1..8, so out-of-range handling is checked
// on each side.
TEST(Orientation, SizesSwapForFiveToEight) {
    for (int o = -1; o <= 10; ++o) {
        const bool swaps = o >= 5 && o <= 8;
        // Any value outside 1..8 is expected to normalise to 1, the identity.
        EXPECT_EQ(normalisedOrientation(o), o >= 1 && o <= 8 ? o : 1) << o;
        EXPECT_EQ(orientationSwapsAxes(o), swaps) << o;
        // The 40 x 30 stored picture shows as 30 x 40 only for the four orientations that turn it
        // a quarter.
        const CImageSize expected = swaps ? CImageSize{30, 40} : CImageSize{40, 30};
        EXPECT_EQ(displayedSize({40, 30}, o), expected) << o;
        // The stored target of a displayed size turns back into that displayed size.
        EXPECT_EQ(displayedSize(storedSize({200, 100}, o), o), (CImageSize{200, 100})) << o;
    }
}

// Every pixel of a small picture with a different value in each place lands where EXIF
// says, for every orientation and every common layout.
TEST(Orientation, EveryPixelLandsWhereExifSays) {
    // Non-square, so a swapped axis changes the size. The 15 pixels also each fit a distinct 8-bit
    // index.
    const int w = 5, h = 3;
    // Palettised, RGB and RGBA are the layouts covered. The alpha byte is compared only at 32 bpp.
    for (unsigned bpp : {8u, 24u, 32u}) {
        Bitmap stored(FreeImage_Allocate(w, h, int(bpp)));
        if (bpp == 8) {
            // A grey ramp palette, so each index also stands for a distinct colour.
            RGBQUAD* palette = FreeImage_GetPalette(stored.get());
            for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (bpp == 8) {
                    // Index y * w + x runs 0..14, one value per position, so any misplaced pixel
                    // is caught.
                    BYTE i = BYTE(y * w + x);
                    // Sets the raw scanline h - 1 - y directly, giving the same top-left origin
                    // that indexAt reads.
                    FreeImage_SetPixelIndex(stored.get(), unsigned(x), unsigned(h - 1 - y), &i);
                } else {
                    // RGBQUAD order is blue, green, red, reserved. Blue is fixed, green follows y,
                    // red follows x and reserved follows x + y, so every (green, red) pair is
                    // unique. At x = 4, y = 2 this gives green 41, red 41, reserved 6.
                    setColour(stored.get(), x, y, RGBQUAD{77, BYTE(20 * y + 1), BYTE(10 * x + 1), BYTE(x + y)});
                }
            }
        // The horizontal and vertical resolutions differ so that a quarter turn, which must swap
        // them, is visible.
        FreeImage_SetDotsPerMeterX(stored.get(), 3000);
        FreeImage_SetDotsPerMeterY(stored.get(), 4000);
        // A raw copy of every scanline, including its padding up to the pitch, so any write into
        // the source is detected later.
        const std::vector<uint8_t> before(FreeImage_GetBits(stored.get()),
                                          FreeImage_GetBits(stored.get()) + FreeImage_GetPitch(stored.get()) * h);

        // Orientations 0 and 9 are outside the valid range and are expected to behave exactly like
        // 1.
        for (int o = 0; o <= 9; ++o) {
            SCOPED_TRACE("bpp " + std::to_string(bpp) + ", orientation " + std::to_string(o));
            Bitmap upright(applyOrientation(stored.get(), o));
            ASSERT_TRUE(upright);
            // Even the identity orientation must return a new bitmap, not the source itself.
            ASSERT_NE(upright.get(), stored.get());
            EXPECT_EQ(FreeImage_GetBPP(upright.get()), bpp);
            EXPECT_EQ(sizeOf(upright.get()), displayedSize({w, h}, o));
            const bool swaps = orientationSwapsAxes(o);
            // A quarter turn swaps the resolutions together with the axes.
            EXPECT_EQ(FreeImage_GetDotsPerMeterX(upright.get()), swaps ? 4000u : 3000u);
            EXPECT_EQ(FreeImage_GetDotsPerMeterY(upright.get()), swaps ? 3000u : 4000u);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Normalised first, so 0 and 9 are checked against the identity mapping.
                    const Point p = shownAt(normalisedOrientation(o), x, y, w, h);
                    if (bpp == 8) {
                        ASSERT_EQ(indexAt(upright.get(), p.x, p.y), y * w + x) << x << "," << y;
                    } else {
                        const RGBQUAD a = colourAt(stored.get(), x, y), b = colourAt(upright.get(), p.x, p.y);
                        // At 24 bpp only 3 bytes are compared, so the unused reserved byte cannot
                        // cause a false mismatch. At 32 bpp alpha is compared as well.
                        ASSERT_EQ(std::memcmp(&a, &b, bpp / 8), 0) << x << "," << y;
                    }
                }
        }
        // The source is never changed.
        EXPECT_TRUE(std::equal(before.begin(), before.end(), FreeImage_GetBits(stored.get())));
    }
    // A null source gives a null result rather than a crash.
    EXPECT_FALSE(applyOrientation(nullptr, 6));
}

// Turning the small result instead of the full source: the same picture, within one
// level. Exact equality cannot hold: a quarter turn swaps the order of the resampler's
// two passes (with a rounding between them), and a mirror reverses the order in which a
// pixel's weighted neighbours are summed. Every kernel and orientation, shrinking and
// enlarging.
TEST(Orientation, TurningTheSmallResultGivesTheSamePicture) {
    // Odd, unequal dimensions, so the two resampling passes see different sizes and a swapped axis
    // cannot hide.
    Bitmap source = noiseBitmap(FIT_BITMAP, 37, 23, 24, 5);
    // Every resampling kernel index that rescaleImage is given here, 0 through 5.
    for (int type = 0; type <= 5; ++type) {
        // Against the 37 x 23 picture (23 x 37 when shown turned a quarter), 11 x 17 shrinks and
        // 50 x 80 enlarges.
        for (const CImageSize shown : {CImageSize{11, 17}, CImageSize{50, 80}}) {
            for (int o = 1; o <= 8; ++o) {
                SCOPED_TRACE("filter " + std::to_string(type) + ", orientation " + std::to_string(o) + ", " +
                             std::to_string(shown.width) + " x " + std::to_string(shown.height));
                // The size the stored bitmap must be resampled to so that, once turned, it shows
                // as the wanted size. For orientation 6, a shown 11 x 17 becomes a stored 17 x 11.
                const CImageSize target = storedSize(shown, o);
                Bitmap small(rescaleImage(source.get(), target.width, target.height, type));
                // Resample as stored, then turn the small result.
                Bitmap turnedLate(applyOrientation(small.get(), o));
                Bitmap turned(applyOrientation(source.get(), o));
                // Turn the full source first, then resample straight to the shown size. This is
                // the reference order.
                Bitmap turnedEarly(rescaleImage(turned.get(), shown.width, shown.height, type));
                ASSERT_EQ(sizeOf(turnedLate.get()), shown);
                ASSERT_EQ(sizeOf(turnedEarly.get()), shown);
                // Largest difference in any colour channel over the whole picture. Alpha is absent
                // at 24 bpp.
                int worst = 0;
                for (int y = 0; y < shown.height; ++y)
                    for (int x = 0; x < shown.width; ++x) {
                        const RGBQUAD a = colourAt(turnedLate.get(), x, y), b = colourAt(turnedEarly.get(), x, y);
                        worst = std::max({worst, std::abs(a.rgbRed - b.rgbRed), std::abs(a.rgbGreen - b.rgbGreen),
                                          std::abs(a.rgbBlue - b.rgbBlue)});
                    }
                // One level of rounding difference is the most that is allowed.
                EXPECT_LE(worst, 1);
            }
        }
    }
}

// ---- Fixtures -----------------------------------------------------------------------

const char* const DATE = "2021:06:05 14:03:01";

// Copies the string's characters as raw bytes, so comparisons work on byte vectors.
std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// An ICC profile as far as its header goes (size, colour space, 'acsp'); the rest is
// arbitrary bytes, all of which must come through unchanged.
std::vector<uint8_t> iccProfile(size_t size, const char* space = "RGB ") {
    // Deterministic filler, so a profile written and read back can be compared exactly.
    std::vector<uint8_t> icc(size);
    for (size_t i = 0; i < size; ++i) icc[i] = uint8_t((i * 131 + 7) >> 3);
    // The ICC header's first four bytes hold the profile size, big-endian. For 560 bytes they are
    // 0, 0, 2, 48.
    icc[0] = uint8_t(size >> 24), icc[1] = uint8_t(size >> 16), icc[2] = uint8_t(size >> 8), icc[3] = uint8_t(size);
    // Offsets 16 and 36 are written unconditionally, so the size must be at least 40.
    std::memcpy(&icc[16], space, 4);
    std::memcpy(&icc[36], "acsp", 4);
    return icc;
}

// A tiny black JPEG, used only as the EXIF thumbnail in the rich decoration.
std::vector<uint8_t> smallJpeg() {
    Bitmap thumb(FreeImage_Allocate(16, 12, 24));
    FIMEMORY* memory = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(FIF_JPEG, thumb.get(), memory, 75);
    BYTE* data = nullptr;
    DWORD size = 0;
    // The pointer refers to the memory stream's own buffer, so the bytes are copied before the
    // stream is closed.
    FreeImage_AcquireMemory(memory, &data, &size);
    std::vector<uint8_t> out(data, data + size);
    FreeImage_CloseMemory(memory);
    return out;
}

// What decorate adds. Zero values and an empty profile mean the corresponding data is left out.
struct Decoration {
    int orientation = 0;  // 0: no orientation tag
    bool rich = true;     // date, camera, copyright, dimensions, thumbnail, XMP, IPTC, comment
    // Empty means no ICC profile is written.
    std::vector<uint8_t> icc;
};

// Adds metadata to a JPEG file with Exiv2, the way a camera and a photo editor would.
void decorate(const std::string& path, const Decoration& d) {
    // Opens the file FreeImage already wrote. The metadata read next is extended, not replaced.
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    Exiv2::XmpData& xmp = image->xmpData();
    // The orientation goes into both EXIF and XMP, so the code under test has to reset both
    // places.
    if (d.orientation) {
        exif["Exif.Image.Orientation"] = uint16_t(d.orientation);
        xmp["Xmp.tiff.Orientation"] = std::to_string(d.orientation);
    }
    if (d.rich) {
        exif["Exif.Image.Make"] = "Quorvex Camera Works";
        exif["Exif.Image.Model"] = "QC-1";
        exif["Exif.Image.Copyright"] = "A. Photographer";
        exif["Exif.Photo.DateTimeOriginal"] = DATE;
        // The dimension tags claim 4000 x 3000 on purpose. The picture is far smaller, so tests
        // can see them rewritten to the output's size.
        exif["Exif.Photo.PixelXDimension"] = uint32_t(4000);
        exif["Exif.Photo.PixelYDimension"] = uint32_t(3000);
        exif["Exif.Image.ImageWidth"] = uint32_t(4000);
        exif["Exif.Image.ImageLength"] = uint32_t(3000);
        const std::vector<uint8_t> thumb = smallJpeg();
        // The thumbnail and its own orientation tag put tags in the Thumbnail group, which All
        // mode is expected to drop entirely.
        Exiv2::ExifThumb(exif).setJpegThumbnail(thumb.data(), long(thumb.size()));
        exif["Exif.Thumbnail.Orientation"] = uint16_t(1);
        xmp["Xmp.exif.PixelXDimension"] = "4000";
        xmp["Xmp.exif.PixelYDimension"] = "3000";
        xmp["Xmp.xmp.CreateDate"] = "2021-06-05T14:03:01";
        xmp["Xmp.dc.rights"] = "lang=x-default A. Photographer";
        image->iptcData()["Iptc.Application2.Copyright"] = "A. Photographer";
        image->iptcData()["Iptc.Application2.City"] = "Lyon";
        image->setComment("a comment from the camera");
    }
    if (!d.icc.empty()) {
        Exiv2::DataBuf buf(d.icc.data(), long(d.icc.size()));
        image->setIccProfile(buf, true);
    }
    // Nothing reaches the file until this call.
    image->writeMetadata();
}

// A snapshot of a file's metadata, copied out so it outlives the Exiv2 image object.
struct Metadata {
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    Exiv2::IptcData iptc;
    std::string comment;
};

Metadata metadataOf(const std::string& path) {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    // The copies are taken while the image is still open. The image is released when the function
    // returns.
    return {image->exifData(), image->xmpData(), image->iptcData(), image->comment()};
}

// "(none)" distinguishes a missing tag from a tag whose value is empty.
std::string exifText(const Metadata& m, const char* key) {
    const auto it = m.exif.findKey(Exiv2::ExifKey(key));
    return it == m.exif.end() ? "(none)" : it->toString();
}
std::string xmpText(const Metadata& m, const char* key) {
    const auto it = m.xmp.findKey(Exiv2::XmpKey(key));
    return it == m.xmp.end() ? "(none)" : it->toString();
}
std::string iptcText(const Metadata& m, const char* key) {
    const auto it = m.iptc.findKey(Exiv2::IptcKey(key));
    return it == m.iptc.end() ? "(none)" : it->toString();
}

// The marker segments of a JPEG file up to its start of scan, read by hand, and the rest.
struct Segment {
    int marker;
    std::string payload;  // without the length bytes
};
struct Layout {
    std::vector<Segment> segments;  // SOS included
    std::string afterScanHeader;
};

// After the two-byte start-of-image, each segment is 0xFF, a marker and a big-endian length that
// counts its own two bytes. A length of 16 means a 14-byte payload, and the next segment begins 18
// bytes further on.
Layout layoutOf(const std::string& bytes) {
    Layout layout;
    size_t pos = 2;
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8");
    // A segment needs at least a marker pair and a two-byte length.
    while (pos + 4 <= bytes.size()) {
        EXPECT_EQ(uint8_t(bytes[pos]), 0xFF) << "at " << pos;
        const int marker = uint8_t(bytes[pos + 1]);
        const size_t length = size_t(uint8_t(bytes[pos + 2])) << 8 | uint8_t(bytes[pos + 3]);
        layout.segments.push_back({marker, bytes.substr(pos + 4, length - 2)});
        pos += 2 + length;
        // Entropy-coded data follows the start of scan and carries no length fields, so parsing
        // stops here.
        if (marker == 0xDA) break;
    }
    // The min keeps substr valid when the last length claimed more bytes than remain.
    layout.afterScanHeader = bytes.substr(std::min(pos, bytes.size()));
    return layout;
}

// APP0 through APP15 and the comment segment count as metadata. Tables, frame and scan segments do
// not.
bool isMetadata(int marker) { return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE; }

// Everything of a JPEG file that is not metadata: tables, frame, scan header, scan data.
std::string imageData(const std::string& path) {
    // Lengths are dropped and only marker and payload are kept. Two files therefore compare equal
    // whenever their image segments and scan data match, however their metadata differs.
    const Layout layout = layoutOf(readFile(path));
    std::string out;
    for (const Segment& s : layout.segments)
        if (!isMetadata(s.marker)) out += char(s.marker) + s.payload;
    return out + layout.afterScanHeader;
}

std::vector<int> metadataMarkers(const std::string& path) {
    std::vector<int> out;
    for (const Segment& s : layoutOf(readFile(path)).segments)
        if (isMetadata(s.marker)) out.push_back(s.marker);
    return out;
}

// The ICC profile reassembled by hand from the APP2 "ICC_PROFILE" chunks, in their order.
std::vector<uint8_t> iccOf(const std::string& path) {
    // Keyed by the chunk's sequence byte, so chunks are joined in sequence order whatever their
    // order in the file. A repeated sequence number keeps the later chunk.
    std::map<int, std::string> chunks;
    for (const Segment& s : layoutOf(readFile(path)).segments)
        if (s.marker == 0xE2 && s.payload.compare(0, 12, std::string("ICC_PROFILE\0", 12)) == 0)
            chunks[uint8_t(s.payload[12])] = s.payload.substr(14);
    std::string all;
    for (const auto& [sequence, data] : chunks) all += data;
    return bytesOf(all);
}

// A photo whose upright picture (48 x 32) has a red top-left and a green top-right
// corner on grey, stored turned as the orientation says and tagged with it.
constexpr int SHOWN_W = 48, SHOWN_H = 32, MARK = 12;
// Takes upright coordinates: u across, v down. The corners are MARK x MARK squares.
RGBQUAD shownColour(int u, int v) {
    if (v < MARK && u < MARK) return RGBQUAD{0, 0, 255, 0};             // red (BGR order)
    if (v < MARK && u >= SHOWN_W - MARK) return RGBQUAD{0, 255, 0, 0};  // green
    return RGBQUAD{128, 128, 128, 0};
}

// Each stored pixel is painted with the colour it will have once shown. The decoded, turned
// picture is then exactly the marked upright one. For orientation 6, stored (0, 0) of the 32 x 48
// bitmap shows at (47, 0), the green corner.
void writeTurnedPhoto(const std::string& path, int orientation, const Decoration& decoration) {
    const CImageSize stored = storedSize({SHOWN_W, SHOWN_H}, orientation);
    Bitmap bmp(FreeImage_Allocate(stored.width, stored.height, 24));
    for (int y = 0; y < stored.height; ++y)
        for (int x = 0; x < stored.width; ++x) {
            const Point p = shownAt(orientation, x, y, stored.width, stored.height);
            setColour(bmp.get(), x, y, shownColour(p.x, p.y));
        }
    ASSERT_TRUE(FreeImage_Save(FIF_JPEG, bmp.get(), path.c_str(), 95));
    // A copy, so the caller's decoration is not altered. The tag is forced to match how the pixels
    // were stored.
    Decoration d = decoration;
    d.orientation = orientation;
    decorate(path, d);
}

enum class Colour { Red, Green, Grey, Other };
Colour colourName(RGBQUAD c) {
    // Each channel may be up to 39 levels off, which absorbs JPEG and resampling error around the
    // pure test colours.
    auto near = [](int a, int b) { return std::abs(a - b) < 40; };
    if (near(c.rgbRed, 255) && near(c.rgbGreen, 0) && near(c.rgbBlue, 0)) return Colour::Red;
    if (near(c.rgbRed, 0) && near(c.rgbGreen, 255) && near(c.rgbBlue, 0)) return Colour::Green;
    if (near(c.rgbRed, 128) && near(c.rgbGreen, 128) && near(c.rgbBlue, 128)) return Colour::Grey;
    return Colour::Other;
}

// ---- The whole way: header, shrink as stored, turn the small result, metadata ---------

TEST(PhotoMetadata, EveryOrientationComesOutUpright) {
    TempDir tmp;
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE("orientation " + std::to_string(o));
        const std::string source = tmp / ("src" + std::to_string(o) + ".jpg");
        const std::string output = tmp / ("out" + std::to_string(o) + ".jpg");
        // The default decoration is rich with no profile. writeTurnedPhoto then sets the
        // orientation.
        writeTurnedPhoto(source, o, Decoration{});

        // The header reader has to find the tag and report the size as displayed, 48 x 32, for
        // every orientation.
        const CJpegInfo info = readDimensions(source);
        EXPECT_EQ(info.orientation, o);
        EXPECT_EQ(info.displayedSize(), (CImageSize{SHOWN_W, SHOWN_H}));
        CPhotoMetadata metadata;
        std::string error;
        ASSERT_TRUE(readPhotoMetadata(source, metadata, &error)) << error;
        EXPECT_EQ(metadata.orientation, o);

        // Half size as displayed: shrink the stored bitmap to the stored form of that
        // size, then turn the small result.
        const CImageSize shown{SHOWN_W / 2, SHOWN_H / 2};
        // The stored form of 24 x 16. For orientations 5 to 8 this is 16 x 24.
        const CImageSize target = storedSize(shown, o);
        Bitmap decoded(FreeImage_Load(FIF_JPEG, source.c_str(), JPEG_ACCURATE));
        ASSERT_TRUE(decoded);
        Bitmap small(FreeImage_Rescale(decoded.get(), target.width, target.height, FILTER_BILINEAR));
        Bitmap upright(applyOrientation(small.get(), o));
        ASSERT_TRUE(upright);
        ASSERT_TRUE(FreeImage_Save(FIF_JPEG, upright.get(), output.c_str(), 95));
        // The displayed output size is passed, so the dimension tags must become 24 x 16.
        ASSERT_TRUE(writePhotoMetadata(source, output, MetadataMode::All, true, shown.width, shown.height, &error))
            << error;

        Bitmap result(FreeImage_Load(FIF_JPEG, output.c_str(), JPEG_ACCURATE));
        ASSERT_EQ(sizeOf(result.get()), shown);
        const int w = shown.width, h = shown.height;
        // At half size the coloured corners are 6 x 6. Samples sit two pixels in from the edges,
        // inside the corners and clear of the boundaries. w / 2 = 12 and h - 3 = 13 fall on grey.
        EXPECT_EQ(colourName(colourAt(result.get(), 2, 2)), Colour::Red);
        EXPECT_EQ(colourName(colourAt(result.get(), w - 3, 2)), Colour::Green);
        EXPECT_EQ(colourName(colourAt(result.get(), 2, h - 3)), Colour::Grey);
        EXPECT_EQ(colourName(colourAt(result.get(), w - 3, h - 3)), Colour::Grey);
        EXPECT_EQ(colourName(colourAt(result.get(), w / 2, 2)), Colour::Grey);

        // Nothing is left for a viewer to turn a second time.
        EXPECT_EQ(readDimensions(output).orientation, 1);
        const Metadata m = metadataOf(output);
        // The orientation is reset in both EXIF and XMP, because the pixels are already upright.
        EXPECT_EQ(exifText(m, "Exif.Image.Orientation"), "1");
        EXPECT_EQ(xmpText(m, "Xmp.tiff.Orientation"), "1");
        EXPECT_EQ(exifText(m, "Exif.Photo.PixelXDimension"), "24");
        EXPECT_EQ(exifText(m, "Exif.Photo.PixelYDimension"), "16");
    }
}

// ---- Modes --------------------------------------------------------------------------

// A decorated source and a fresh output as the run writes it (FreeImage, no metadata).
struct Pair {
    std::string source, output;
};
// The output is a plain 24 x 16 JPEG. The source is turned 6 unless another orientation is given.
Pair makePair(const TempDir& tmp, const std::string& name, const Decoration& d, int orientation = 6) {
    Pair p{tmp / (name + "-src.jpg"), tmp / (name + "-out.jpg")};
    writeTurnedPhoto(p.source, orientation, d);
    writeJpeg(p.output, 24, 16);
    return p;
}

TEST(PhotoMetadata, ProfileModeCopiesTheIccProfileByteForByte) {
    TempDir tmp;
    // 100000 bytes do not fit one APP2 segment: the profile comes in several chunks.
    for (size_t size : {size_t(560), size_t(100000)}) {
        SCOPED_TRACE("profile of " + std::to_string(size) + " bytes");
        // The rich decoration is written too, but Profile mode should carry over only the profile.
        const std::vector<uint8_t> icc = iccProfile(size);
        const Pair p = makePair(tmp, "icc" + std::to_string(size), Decoration{0, true, icc});
        // Checks the fixture with this file's own reader before testing the code.
        ASSERT_EQ(iccOf(p.source), icc);  // the fixture holds what it should
        // Taken before the call, to show later that only metadata segments changed.
        const std::string pixels = imageData(p.output);

        std::string error;
        ASSERT_TRUE(writePhotoMetadata(p.source, p.output, MetadataMode::Profile, true, 24, 16, &error)) << error;
        EXPECT_EQ(iccOf(p.output), icc);
        CPhotoMetadata read;
        ASSERT_TRUE(readPhotoMetadata(p.output, read, &error)) << error;
        EXPECT_EQ(read.iccProfile, icc);
        // No orientation tag is copied in this mode, so the output reads as 1.
        EXPECT_EQ(read.orientation, 1);
        // The JFIF header and the profile's chunks, nothing else; pixels untouched.
        const std::vector<int> markers = metadataMarkers(p.output);
        ASSERT_FALSE(markers.empty());
        EXPECT_EQ(markers.front(), 0xE0);
        // An APP2 segment holds at most 65533 payload bytes, 14 of them chunk header, so 100000
        // bytes need two chunks while 560 need one.
        EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xE2), size > 65000 ? 2 : 1);
        // The APP0 and APP2 segments together account for every metadata marker, so no EXIF, XMP,
        // IPTC or comment segment crept in.
        EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xE0) +
                      std::count(markers.begin(), markers.end(), 0xE2),
                  long(markers.size()));
        EXPECT_EQ(imageData(p.output), pixels);
    }
}

// The output is RGB (a CMYK source is converted when decoded): a CMYK profile would
// describe pixels that are not there.
TEST(PhotoMetadata, AProfileOfAnotherColourSpaceIsNotCopied) {
    TempDir tmp;
    const Pair p = makePair(tmp, "cmyk", Decoration{0, false, iccProfile(560, "CMYK")});
    std::string error;
    ASSERT_TRUE(writePhotoMetadata(p.source, p.output, MetadataMode::Profile, true, 24, 16, &error)) << error;
    // A CMYK profile is left out entirely.
    EXPECT_TRUE(iccOf(p.output).empty());
    const Pair grey = makePair(tmp, "grey", Decoration{0, false, iccProfile(560, "GRAY")});
    ASSERT_TRUE(writePhotoMetadata(grey.source, grey.output, MetadataMode::Profile, true, 24, 16, &error)) << error;
    // A grey profile describes data an RGB file can still carry, so it is copied unchanged.
    EXPECT_EQ(iccOf(grey.output), iccProfile(560, "GRAY"));
}

// A broken Exif block that Exiv2 cannot read does not cost the colours: the profile's
// own segments are whole, and it is kept.
TEST(PhotoMetadata, ABrokenExifBlockKeepsTheProfile) {
    TempDir tmp;
    const std::vector<uint8_t> icc = iccProfile(560);
    const Pair p = makePair(tmp, "broken", Decoration{0, false, icc});
    std::string bytes = readFile(p.source);
    // Fourteen bytes: the Exif signature and a TIFF header whose IFD0 offset lies outside the
    // segment.
    const std::string exif("Exif\0\0II*\0\xF0\xFF\xFF\x7F", 14);  // IFD0 far beyond the end
    // The length field also counts its own two bytes, so it is 16 here.
    const size_t length = exif.size() + 2;
    // Inserted right after the start-of-image, so this broken segment is the first one in the
    // file.
    bytes.insert(2, std::string("\xFF\xE1", 2) + char(length >> 8) + char(length & 255) + exif);
    writeFile(p.source, bytes);
    std::string error;
    // The call reports failure even though the profile still gets through.
    EXPECT_FALSE(writePhotoMetadata(p.source, p.output, MetadataMode::Profile, true, 24, 16, &error));
    // rfind with a position of 0 tests whether the text starts with the given prefix.
    EXPECT_EQ(error.rfind("reading the source", 0), 0u) << error;
    EXPECT_NE(error.find("the colour profile was kept"), std::string::npos) << error;
    EXPECT_EQ(iccOf(p.output), icc);
}

TEST(PhotoMetadata, ProfileModeWithoutAProfileLeavesTheOutputAlone) {
    TempDir tmp;
    // The default decoration has no profile, so Profile mode has nothing to copy.
    const Pair p = makePair(tmp, "noicc", Decoration{});
    const std::string before = readFile(p.output);
    std::string error;
    ASSERT_TRUE(writePhotoMetadata(p.source, p.output, MetadataMode::Profile, true, 24, 16, &error)) << error;
    // Byte-for-byte unchanged: with nothing to add, the output is not rewritten at all.
    EXPECT_EQ(readFile(p.output), before);
    CPhotoMetadata read;
    ASSERT_TRUE(readPhotoMetadata(p.source, read, &error));
    EXPECT_TRUE(read.iccProfile.empty());
    // Reading the source still works, and reports the orientation it carries.
    EXPECT_EQ(read.orientation, 6);
}

TEST(PhotoMetadata, AllModeKeepsTheRecordAndDropsTheThumbnail) {
    TempDir tmp;
    // Large enough to be more than a trivial profile, yet still a single APP2 chunk.
    const std::vector<uint8_t> icc = iccProfile(3000);
    // The record is kept either way. Only the orientation value depends on whether the orientation
    // was applied.
    for (bool applied : {true, false}) {
        SCOPED_TRACE(applied ? "orientation applied" : "orientation ignored");
        const Pair p = makePair(tmp, applied ? "applied" : "ignored", Decoration{0, true, icc});
        // The fixture really carries a thumbnail, so its absence afterwards means something.
        ASSERT_GT(Exiv2::ExifThumbC(metadataOf(p.source).exif).copy().size_, 0);  // the fixture has one
        const std::string pixels = imageData(p.output);

        std::string error;
        ASSERT_TRUE(writePhotoMetadata(p.source, p.output, MetadataMode::All, applied, 24, 16, &error)) << error;
        const Metadata m = metadataOf(p.output);
        EXPECT_EQ(exifText(m, "Exif.Photo.DateTimeOriginal"), DATE);
        EXPECT_EQ(exifText(m, "Exif.Image.Make"), "Quorvex Camera Works");
        EXPECT_EQ(exifText(m, "Exif.Image.Model"), "QC-1");
        EXPECT_EQ(exifText(m, "Exif.Image.Copyright"), "A. Photographer");
        // When applied, the tag becomes 1. When ignored, the source's 6 is kept, since the pixels
        // remain as stored.
        EXPECT_EQ(exifText(m, "Exif.Image.Orientation"), applied ? "1" : "6");
        EXPECT_EQ(xmpText(m, "Xmp.tiff.Orientation"), applied ? "1" : "6");
        // Every dimension tag, in both EXIF and XMP, is rewritten from the source's 4000 x 3000 to
        // the given 24 x 16.
        EXPECT_EQ(exifText(m, "Exif.Photo.PixelXDimension"), "24");
        EXPECT_EQ(exifText(m, "Exif.Photo.PixelYDimension"), "16");
        EXPECT_EQ(exifText(m, "Exif.Image.ImageWidth"), "24");
        EXPECT_EQ(exifText(m, "Exif.Image.ImageLength"), "16");
        EXPECT_EQ(xmpText(m, "Xmp.exif.PixelXDimension"), "24");
        EXPECT_EQ(xmpText(m, "Xmp.exif.PixelYDimension"), "16");
        EXPECT_EQ(xmpText(m, "Xmp.xmp.CreateDate"), "2021-06-05T14:03:01");
        EXPECT_EQ(iptcText(m, "Iptc.Application2.Copyright"), "A. Photographer");
        EXPECT_EQ(iptcText(m, "Iptc.Application2.City"), "Lyon");
        EXPECT_EQ(m.comment, "a comment from the camera");
        EXPECT_EQ(iccOf(p.output), icc);

        // No thumbnail, and no thumbnail tag left describing one.
        EXPECT_EQ(Exiv2::ExifThumbC(m.exif).copy().size_, 0);
        // Covers Exif.Thumbnail.Orientation too, which decorate set next to the thumbnail.
        for (const Exiv2::Exifdatum& d : m.exif) EXPECT_NE(d.groupName(), "Thumbnail") << d.key();
        // The header reader agrees with Exiv2.
        EXPECT_EQ(readDimensions(p.output).orientation, applied ? 1 : 6);
        // Metadata only: the JFIF header stays first and the image data is untouched.
        EXPECT_EQ(metadataMarkers(p.output).front(), 0xE0);
        // Only metadata is inserted. Tables, frame and scan bytes are left identical.
        EXPECT_EQ(imageData(p.output), pixels);
        Bitmap decoded(FreeImage_Load(FIF_JPEG, p.output.c_str(), JPEG_ACCURATE));
        ASSERT_TRUE(decoded);
        // The file still decodes, at its own size.
        EXPECT_EQ(sizeOf(decoded.get()), (CImageSize{24, 16}));
    }
}

TEST(PhotoMetadata, AllModeAddsNoTagTheSourceLacked) {
    TempDir tmp;
    // Only an orientation: no dimensions, date, XMP dimensions or profile appear.
    const Pair p = makePair(tmp, "sparse", Decoration{0, false, {}}, 3);
    std::string error;
    ASSERT_TRUE(writePhotoMetadata(p.source, p.output, MetadataMode::All, true, 24, 16, &error)) << error;
    const Metadata m = metadataOf(p.output);
    EXPECT_EQ(exifText(m, "Exif.Image.Orientation"), "1");
    // The output size is known, yet no dimension tag is created where the source had none.
    EXPECT_EQ(exifText(m, "Exif.Photo.PixelXDimension"), "(none)");
    EXPECT_EQ(exifText(m, "Exif.Photo.DateTimeOriginal"), "(none)");
    EXPECT_EQ(xmpText(m, "Xmp.exif.PixelXDimension"), "(none)");
    EXPECT_TRUE(m.comment.empty());
    // No profile in the source means no APP2 profile chunks in the output.
    EXPECT_TRUE(iccOf(p.output).empty());
}

// The run's own output: a bitmap turned upright from a decoded photo (which FreeImage
// loads with the photo's EXIF and profile attached) carries none of it into the file.
TEST(PhotoMetadata, NoneModeLeavesOnlyTheJfifHeader) {
    TempDir tmp;
    const std::string source = tmp / "rich.jpg";
    // Rich and with a profile, so the decoded bitmap has something it could carry over.
    writeTurnedPhoto(source, 6, Decoration{0, true, iccProfile(2000)});
    Bitmap decoded(FreeImage_Load(FIF_JPEG, source.c_str(), JPEG_ACCURATE));
    ASSERT_TRUE(decoded);
    // FreeImage attached the profile to the decoded bitmap. The test then checks it does not reach
    // the saved file.
    ASSERT_NE(FreeImage_GetICCProfile(decoded.get())->size, 0u);  // FreeImage did attach it
    // Both the identity and a quarter turn are checked.
    for (int o : {1, 6}) {
        const std::string output = tmp / ("bare" + std::to_string(o) + ".jpg");
        Bitmap upright(applyOrientation(decoded.get(), o));
        ASSERT_TRUE(FreeImage_Save(FIF_JPEG, upright.get(), output.c_str(), 90));
        const std::string before = readFile(output);
        std::string error;
        // None mode must leave the output file byte-identical.
        ASSERT_TRUE(writePhotoMetadata(source, output, MetadataMode::None, true, 48, 32, &error)) << error;
        EXPECT_EQ(readFile(output), before);
        const Layout layout = layoutOf(before);
        const std::vector<int> markers = metadataMarkers(output);
        // Only the JFIF APP0 segment: neither EXIF nor the profile went through applyOrientation
        // into the saved file.
        ASSERT_EQ(markers, std::vector<int>{0xE0}) << o;
        for (const Segment& s : layout.segments)
            if (s.marker == 0xE0) {
                EXPECT_EQ(s.payload.substr(0, 5), std::string("JFIF\0", 5));
            }
    }
    // None does not even open the files.
    std::string error;
    // Paths that do not exist still succeed, since None never touches them.
    EXPECT_TRUE(writePhotoMetadata(tmp / "missing", tmp / "missing too", MetadataMode::None, false, 1, 1, &error));
}

// ---- Failures -------------------------------------------------------------------------

TEST(PhotoMetadata, UnreadableFilesGiveAnErrorNotAnException) {
    TempDir tmp;
    // Its source doubles as a good source and a good output for the failure cases.
    const Pair p = makePair(tmp, "good", Decoration{0, true, iccProfile(600)});
    writeFile(tmp / "text.jpg", "this is not an image at all");
    writeFile(tmp / "empty.jpg", "");
    const std::string rich = readFile(p.source);
    // Forty bytes end inside the first metadata segment, leaving the file truncated mid-segment.
    writeFile(tmp / "cut.jpg", rich.substr(0, 40));  // inside the Exif segment
    Bitmap png(FreeImage_Allocate(8, 8, 24));
    // A valid image that is not a JPEG, to be rejected as an output.
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, png.get(), (tmp / "image.png").c_str(), 0));

    struct Case {
        const char* name;
        std::string source, output;
        const char* step;  // the error text's start: which file failed
    };
    const char* const SOURCE = "reading the source: ";
    const char* const OUTPUT = "writing the output: ";
    // Each case breaks exactly one of the two files. The error prefix must name that file.
    const Case cases[] = {
        {"missing source", tmp / "missing.jpg", p.output, SOURCE},
        {"source is text", tmp / "text.jpg", p.output, SOURCE},
        {"source is empty", tmp / "empty.jpg", p.output, SOURCE},
        {"source cut short", tmp / "cut.jpg", p.output, SOURCE},
        {"source is a directory", tmp.path(), p.output, SOURCE},
        {"missing output", p.source, tmp / "missing.jpg", OUTPUT},
        {"output is text", p.source, tmp / "text.jpg", OUTPUT},
        {"output is a PNG", p.source, tmp / "image.png", OUTPUT},
    };
    for (MetadataMode mode : {MetadataMode::Profile, MetadataMode::All}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", mode " + metadataModeName(mode));
            // Taken beforehand, because a failed call must leave the output exactly as it was.
            const std::string outputBefore = readFile(c.output);
            std::string error;
            bool ok = true;
            EXPECT_NO_THROW(ok = writePhotoMetadata(c.source, c.output, mode, true, 24, 16, &error));
            EXPECT_FALSE(ok);
            EXPECT_EQ(error.rfind(c.step, 0), 0u) << error;
            // The prefix alone is not enough: a reason must follow it.
            EXPECT_GT(error.size(), std::strlen(c.step)) << error;
            EXPECT_EQ(readFile(c.output), outputBefore);
            // No error text wanted: still no exception.
            EXPECT_NO_THROW(writePhotoMetadata(c.source, c.output, mode, true, 24, 16, nullptr));
        }
    }
    for (const char* name : {"missing.jpg", "text.jpg", "empty.jpg", "cut.jpg"}) {
        CPhotoMetadata read;
        // Preset to non-default values to prove that a failed read resets them to orientation 1
        // and an empty profile.
        read.orientation = 7;
        read.iccProfile = {1, 2, 3};
        std::string error;
        bool ok = true;
        EXPECT_NO_THROW(ok = readPhotoMetadata(tmp / name, read, &error)) << name;
        EXPECT_FALSE(ok) << name;
        EXPECT_FALSE(error.empty()) << name;
        EXPECT_EQ(read.orientation, 1) << name;
        EXPECT_TRUE(read.iccProfile.empty()) << name;
    }
}

// Exiv2 complains about odd files on standard error unless told not to.
TEST(PhotoMetadata, TheLibraryWritesNothingToTheTerminal) {
    TempDir tmp;
    const std::string odd = tmp / "odd.jpg";
    writeJpeg(odd, 8, 8);
    // An Exif segment whose IFD claims entries far beyond its end.
    std::string bytes = readFile(odd);
    // A big-endian TIFF header is followed by twenty filler bytes, so the directory entries it
    // declares cannot fit.
    const std::string tiff = std::string("MM\0*\0\0\0\x08\x01\x00", 10) + std::string(20, '\x7F');
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    const size_t length = payload.size() + 2;
    // Inserted after the start-of-image, like the broken segment in the earlier test.
    bytes.insert(2, std::string{char(0xFF), char(0xE1), char(length >> 8), char(length & 0xFF)} + payload);
    writeFile(odd, bytes);

    // Flushed first, so text already pending is not caught in the capture.
    std::fflush(stderr);
    // Descriptor 2 is saved, then pointed at a temporary file, so both stdio and iostream output
    // to standard error end up there.
    const int saved = ::dup(2);
    std::FILE* capture = std::tmpfile();
    ::dup2(::fileno(capture), 2);
    CPhotoMetadata read;
    std::string error;
    // Results are ignored: only what reaches standard error is tested. The reader, the writer and
    // the header reader are all exercised.
    readPhotoMetadata(odd, read, &error);
    writePhotoMetadata(odd, tmp / "out.jpg", MetadataMode::All, true, 8, 8, &error);
    readDimensions(odd);
    // Both streams are flushed before descriptor 2 is restored, so nothing buffered escapes the
    // check.
    std::cerr.flush();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    // A file size of zero means nothing at all was written.
    std::fseek(capture, 0, SEEK_END);
    EXPECT_EQ(std::ftell(capture), 0L);
    std::fclose(capture);
}

// The batch run, the dimension analysis and the previews read metadata at the same time.
TEST(PhotoMetadata, TwoThreadsAtOnce) {
    TempDir tmp;
    // Different files and orientations, so any cross-talk between the threads shows up as a wrong
    // orientation.
    const Pair a = makePair(tmp, "a", Decoration{0, true, iccProfile(900)}, 6);
    const Pair b = makePair(tmp, "b", Decoration{0, true, iccProfile(900)}, 8);
    // Once ok is false, the && skips the remaining calls of that round and of every later round.
    auto work = [](const Pair& p, int orientation, bool& ok) {
        ok = true;
        for (int i = 0; i < 20; ++i) {
            CPhotoMetadata read;
            ok = ok && readPhotoMetadata(p.source, read, nullptr) && read.orientation == orientation;
            ok = ok && readDimensions(p.source).orientation == orientation;
            ok = ok && writePhotoMetadata(p.source, p.output, MetadataMode::All, true, 24, 16, nullptr);
        }
    };
    bool okA = false, okB = false;
    // Works on b while this thread works on a at the same time.
    std::thread other([&] { work(b, 8, okB); });
    work(a, 6, okA);
    other.join();
    EXPECT_TRUE(okA);
    EXPECT_TRUE(okB);
    // b's output, written repeatedly during the concurrent run, still carries the full record.
    EXPECT_EQ(exifText(metadataOf(b.output), "Exif.Photo.DateTimeOriginal"), DATE);
}

TEST(PhotoMetadata, ModeWords) {
    const std::pair<const char*, MetadataMode> words[] = {
        {"none", MetadataMode::None}, {"profile", MetadataMode::Profile}, {"all", MetadataMode::All}};
    for (const auto& [word, mode] : words) {
        EXPECT_STREQ(metadataModeName(mode), word);
        MetadataMode parsed = MetadataMode::None;
        EXPECT_TRUE(parseMetadataMode(word, parsed)) << word;
        EXPECT_EQ(parsed, mode) << word;
    }
    // Matching is exact: case, a trailing space, an empty word and other names are all rejected.
    for (const char* bad : {"", "All", "icc", "profile ", "exif"}) {
        MetadataMode parsed = MetadataMode::All;
        EXPECT_FALSE(parseMetadataMode(bad, parsed)) << bad;
        // A rejected word leaves the output argument untouched.
        EXPECT_EQ(parsed, MetadataMode::All) << bad;
    }
}


// ---- The batch run itself: every orientation, every metadata mode -------------------

struct RunOwner : CProcessingOwner, CRunObserver, platform::MessageTarget {
    const std::vector<CImageFile>& imageList() const override { return images; }
    const CJobSettings& jobSettings() const override { return settings; }
    // The interface getters are const while the thread needs mutable access, hence the const_cast.
    platform::MessageTarget* processingWindow() const override { return const_cast<RunOwner*>(this); }
    CRunObserver* runObserver() const override { return const_cast<RunOwner*>(this); }
    // Outcomes are kept in the order the thread reports them.
    void imageDone(const CImageOutcome& o) override { outcomes.push_back(o); }
    void post(unsigned, platform::WPARAM, platform::LPARAM) override {}
    platform::LRESULT send(unsigned, platform::WPARAM, platform::LPARAM) override { return 0; }
    int run() {
        // Rescanned on each run, with outcomes cleared, so the same owner can run again with new
        // settings.
        images = scanImages(settings.inputDirectory, true);
        outcomes.clear();
        CProcessingThread thread;
        // The cast picks the CProcessingOwner base out of the three this object has.
        thread.owner = static_cast<CProcessingOwner*>(this);
        return thread.run();
    }
    std::vector<CImageFile> images;
    CJobSettings settings;
    std::vector<CImageOutcome> outcomes;
};

TEST(PhotoRun, OutputsAreUprightAndKeepWhatWasAskedFor) {
    TempDir tmp;
    RunOwner owner;
    owner.settings.inputDirectory = tmp / "in";
    owner.settings.jpegQuality = 95;
    // Half size: 48 x 32 as displayed becomes 24 x 16.
    owner.settings.resize.setIsoRatio(0.5);
    const std::vector<uint8_t> icc = iccProfile(560);
    std::filesystem::create_directories(tmp / "in");
    // One photo per orientation, all rich and with the same 560-byte profile.
    for (int o = 1; o <= 8; ++o) writeTurnedPhoto(tmp / ("in/o" + std::to_string(o) + ".jpg"), o, Decoration{0, true, icc});

    for (MetadataMode mode : {MetadataMode::Profile, MetadataMode::All, MetadataMode::None}) {
        SCOPED_TRACE(metadataModeName(mode));
        owner.settings.metadata = mode;
        owner.settings.outputDirectory = tmp / (std::string("out-") + metadataModeName(mode));
        owner.run();
        // Outcome index o - 1 relies on the scan listing o1 to o8 in name order.
        ASSERT_EQ(owner.outcomes.size(), 8u);
        for (int o = 1; o <= 8; ++o) {
            SCOPED_TRACE("orientation " + std::to_string(o));
            const CImageOutcome& outcome = owner.outcomes[size_t(o - 1)];
            EXPECT_EQ(outcome.kind, COutcomeKind::Written);
            // Widths are reported as displayed: 48, even when the stored picture is 32 wide.
            EXPECT_EQ(outcome.width, SHOWN_W) << "sizes as displayed";
            EXPECT_EQ(outcome.newWidth, SHOWN_W / 2);
            const std::string output = owner.settings.outputDirectory + "/o" + std::to_string(o) + ".jpg";
            Bitmap result(FreeImage_Load(FIF_JPEG, output.c_str(), JPEG_ACCURATE));
            ASSERT_TRUE(result);
            ASSERT_EQ(sizeOf(result.get()), (CImageSize{SHOWN_W / 2, SHOWN_H / 2}));
            EXPECT_EQ(colourName(colourAt(result.get(), 2, 2)), Colour::Red);
            EXPECT_EQ(colourName(colourAt(result.get(), SHOWN_W / 2 - 3, 2)), Colour::Green);
            EXPECT_EQ(colourName(colourAt(result.get(), 2, SHOWN_H / 2 - 3)), Colour::Grey);
            EXPECT_EQ(readDimensions(output).orientation, 1) << "nothing left for a viewer to turn";
            const Metadata m = metadataOf(output);
            // The profile is kept in Profile and All modes, and absent in None.
            EXPECT_EQ(iccOf(output), mode == MetadataMode::None ? std::vector<uint8_t>{} : icc);
            EXPECT_EQ(exifText(m, "Exif.Photo.DateTimeOriginal"), mode == MetadataMode::All ? DATE : "(none)");
            // Checked in every mode, including All, which keeps the rest of the record.
            EXPECT_EQ(Exiv2::ExifThumbC(m.exif).copy().size_, 0) << "the thumbnail is dropped";
            if (mode == MetadataMode::None) {
                EXPECT_EQ(metadataMarkers(output), std::vector<int>{0xE0}) << "only the JFIF header";
            }
        }
    }

    // Ignored: written as stored, sizes as stored, the tag kept with all.
    owner.settings.applyOrientation = false;
    owner.settings.metadata = MetadataMode::All;
    owner.settings.outputDirectory = tmp / "out-ignore";
    owner.run();
    const std::string six = owner.settings.outputDirectory + "/o6.jpg";
    Bitmap stored(FreeImage_Load(FIF_JPEG, six.c_str(), JPEG_ACCURATE));
    // o6 is stored 32 x 48. Half of that, with no turn, is 16 x 24.
    EXPECT_EQ(sizeOf(stored.get()), (CImageSize{SHOWN_H / 2, SHOWN_W / 2}));
    // With All, the source's tag 6 is kept, so a viewer still turns the picture.
    EXPECT_EQ(readDimensions(six).orientation, 6);
}

TEST(PhotoRun, NeverEnlargedWhenAsked) {
    TempDir tmp;
    RunOwner owner;
    owner.settings.inputDirectory = tmp / "in";
    owner.settings.outputDirectory = tmp / "out";
    owner.settings.jpegQuality = 90;
    owner.settings.resize.setIsoStd(1);  // 640 x 480
    owner.settings.shrinkOnly = true;
    writeJpeg(tmp / "in/small.jpg", 50, 40);
    // 1280 x 960 shrinks to 640 x 480. 50 x 40 would have to be enlarged.
    writeJpeg(tmp / "in/large.jpg", 1280, 960);
    owner.run();
    // The outcomes follow name order, so large comes before small.
    ASSERT_EQ(owner.outcomes.size(), 2u);
    EXPECT_FALSE(owner.outcomes[0].notEnlarged);
    EXPECT_EQ(owner.outcomes[0].newWidth, 640);
    EXPECT_TRUE(owner.outcomes[1].notEnlarged);
    Bitmap small(FreeImage_Load(FIF_JPEG, (tmp / "out/small.jpg").c_str(), JPEG_ACCURATE));
    // Kept at 50 x 40 instead of being enlarged to 640 x 480.
    EXPECT_EQ(sizeOf(small.get()), (CImageSize{50, 40})) << "written at its own size";
}

}  // namespace

#pragma GCC diagnostic pop
