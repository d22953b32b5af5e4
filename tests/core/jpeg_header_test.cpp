/*
 * Tests the JPEG header reader. The reader walks marker sections up to the start of scan, records
 * the last frame size, counts the sections it keeps and takes the orientation from the first Exif
 * section. Helpers build sections by hand, and readBytes feeds those bytes through an in-memory
 * FILE, returning success, size, error text and kept-section count. The cases cover every 0xCn
 * frame code, the limits on kept sections and padding, files cut short, lengths below 2, non-JPEG
 * input, the diagnostic lines and orientation parsing from hand-built TIFF directories.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "core/jpeg_header_reader.h"
#include "core/photo_metadata.h"
#include "tests/support/images.h"
#include "tests/support/temp_dir.h"

namespace {

// JPEG marker sections by hand.
std::string section(int marker, const std::string& payload) {
    // The big-endian length counts its own two bytes plus the payload. A 9-byte frame payload
    // gives 11, written as 00 0B.
    const size_t length = payload.size() + 2;
    return std::string{char(0xFF), char(marker), char(length >> 8), char(length & 0xFF)} + payload;
}
std::string frame(int marker, int width, int height) {
    // Payload layout: precision 8, then height and then width as big-endian 16-bit values, one
    // component, and that component's id, sampling and table.
    return section(marker, std::string{8, char(height >> 8), char(height & 0xFF), char(width >> 8),
                                       char(width & 0xFF), 1, 1, 0x11, 0});
}
const std::string SOI = "\xFF\xD8";
// A minimal scan header followed by plain text standing in for compressed data, which the reader
// must never parse.
std::string sos() { return section(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6)) + "entropy data"; }
// A 65-byte table section that the reader keeps, used to raise the kept count.
std::string dqt() { return section(0xDB, std::string(65, '\x01')); }
std::string repeat(const std::string& s, int n) {
    std::string out;
    while (n-- > 0) out += s;
    return out;
}

struct Read {
    bool ok;
    CJpegInfo info;
    std::string error;
    int kept;
};

Read readBytes(const std::string& bytes) {
    // fmemopen needs a non-const buffer, so the const input is copied first.
    std::string copy = bytes;
    std::FILE* file = fmemopen(copy.data(), copy.size(), "rb");
    CJpegHeaderReader reader;
    const bool ok = reader.readSections(file);
    std::fclose(file);
    // The recorded count must equal the number of stored sections after every read, whether it
    // succeeded or failed.
    EXPECT_EQ(size_t(reader.sectionCount), reader.sections.size());
    return {ok, reader.info, reader.errorText, reader.sectionCount};
}

TEST(JpegHeader, RealBaselineAndProgressiveFiles) {
    TempDir tmp;
    Bitmap bmp(FreeImage_Allocate(640, 480, 24));
    ASSERT_TRUE(FreeImage_Save(FIF_JPEG, bmp.get(), (tmp / "base.jpg").c_str(), 80));
    // The progressive flag is OR-ed into the quality value of 80.
    ASSERT_TRUE(FreeImage_Save(FIF_JPEG, bmp.get(), (tmp / "prog.jpg").c_str(), 80 | JPEG_PROGRESSIVE));
    Bitmap grey(FreeImage_Allocate(33, 7, 8));
    // An 8-bit image saves as a one-component greyscale frame.
    ASSERT_TRUE(FreeImage_Save(FIF_JPEG, grey.get(), (tmp / "grey.jpg").c_str(), 80));
    for (const char* name : {"base.jpg", "prog.jpg"}) {
        const CJpegInfo info = readDimensions(tmp / name);
        EXPECT_EQ(info.width, 640) << name;
        EXPECT_EQ(info.height, 480) << name;
    }
    EXPECT_EQ(readDimensions(tmp / "grey.jpg").width, 33);
    // A missing file gives width 0 rather than an error.
    EXPECT_EQ(readDimensions(tmp / "missing.jpg").width, 0);
}

TEST(JpegHeader, EveryFrameHeaderCodeAndNoOther) {
    for (int code = 0xC0; code <= 0xCF; ++code) {
        const Read r = readBytes(SOI + frame(code, 300, 200) + sos());
        // In the JPEG standard, 0xC4 defines Huffman tables, 0xC8 is reserved and 0xCC sets
        // arithmetic conditioning, so none of them carries a size. The read still succeeds for all
        // 16 codes.
        const bool isFrame = code != 0xC4 && code != 0xC8 && code != 0xCC;
        EXPECT_TRUE(r.ok) << std::hex << code;
        EXPECT_EQ(r.info.width, isFrame ? 300 : 0) << std::hex << code;
        EXPECT_EQ(r.info.height, isFrame ? 200 : 0) << std::hex << code;
    }
}

TEST(JpegHeader, OutcomesAndTheirTexts) {
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        int width, height;
        const char* error;
    };
    // The table shows that an APP1 starting with the XMP namespace name is dropped, while one
    // starting with the Exif header is kept.
    const std::string app1Xmp = section(0xE1, "http://ns.adobe.com/xap/1.0/");
    const std::string app1Exif = section(0xE1, std::string("Exif\0\0MM", 8));
    const std::string comment = section(0xFE, "hello");
    // Counting rule shown by these cases: the read fails once 20 kept sections come before the
    // scan, and 19 still succeed. APP0, XMP APP1 and every comment after the first are not
    // counted. The first comment and the Exif APP1 are counted: frame + 17 tables + comment + Exif
    // makes 20 and fails.
    const Case cases[] = {
        {"no frame header", SOI + dqt() + sos(), true, 0, 0, ""},
        {"last frame header wins", SOI + frame(0xC0, 10, 20) + frame(0xC2, 30, 40) + sos(), true, 30, 40, ""},
        {"APP0 + 19 kept + scan", SOI + section(0xE0, "JFIF") + frame(0xC0, 5, 6) + repeat(dqt(), 18) + sos(),
         true, 5, 6, ""},
        {"20 kept before the scan", SOI + frame(0xC0, 5, 6) + repeat(dqt(), 19) + sos(), false, 5, 6,
         "Too many sections in jpg file"},
        {"dropped sections do not count", SOI + frame(0xC0, 5, 6) + repeat(dqt(), 15) + repeat(comment, 4) +
                                              repeat(app1Xmp, 4) + app1Exif + repeat(section(0xE0, "x"), 3) + sos(),
         true, 5, 6, ""},
        {"the first comment counts", SOI + frame(0xC0, 5, 6) + repeat(dqt(), 17) + comment + app1Exif + sos(),
         false, 5, 6, "Too many sections in jpg file"},
        {"six fill bytes", SOI + "\xFF\xFF\xFF\xFF\xFF" + frame(0xC0, 7, 8) + sos(), true, 7, 8, ""},
        {"seven fill bytes", SOI + "\xFF\xFF\xFF\xFF\xFF\xFF" + frame(0xC0, 7, 8) + sos(), false, 0, 0, ""},
        {"cut inside a section", (SOI + frame(0xC0, 7, 8)).substr(0, 10), false, 0, 0, "Premature end of file?"},
        {"cut inside a length", SOI + "\xFF\xC0\x00", false, 0, 0, "Premature end of file?"},
        {"length below 2", SOI + std::string("\xFF\xDB\x00\x01", 4), false, 0, 0, "invalid marker"},
        {"end of image first", SOI + dqt() + section(0xD9, ""), false, 0, 0, ""},
        {"png", std::string("\x89PNG\r\n\x1A\n", 8) + "rest", false, 0, 0, ""},
        {"text", "just some text", false, 0, 0, ""},
        {"empty", "", false, 0, 0, ""},
        // A frame header too short to hold a size is passed over, not read past its end.
        {"short frame header", SOI + frame(0xC0, 9, 9) + section(0xC0, "\x08\x00") + sos(), true, 9, 9, ""},
    };
    for (const Case& c : cases) {
        const Read r = readBytes(c.bytes);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        // The error text is compared on failures too, so a failure that prints nothing must also
        // leave errorText empty.
        EXPECT_EQ(r.error, c.error) << c.name;
        // Sizes are checked only for reads that succeeded.
        if (c.ok) {
            EXPECT_EQ(r.info.width, c.width) << c.name;
            EXPECT_EQ(r.info.height, c.height) << c.name;
        }
    }
}

TEST(JpegHeader, StandardOutputTexts) {
    std::FILE* capture = std::tmpfile();
    // Diagnostics go to a temporary file so the printed lines can be read back, and the stream is
    // reset before that file is closed.
    CJpegHeaderReader::setDiagnosticsStream(capture);
    readBytes(SOI + "\xFF\xFF\xFF\xFF\xFF\xFF" + dqt());
    readBytes(SOI + section(0xD9, ""));
    CJpegHeaderReader::setDiagnosticsStream(nullptr);
    std::rewind(capture);
    char buffer[256] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, capture);
    std::fclose(capture);
    // The first read prints the padding message and the second, which meets end-of-image straight
    // after the start, prints "No image in jpeg!".
    EXPECT_EQ(std::string(buffer, n), "too many padding unsigned chars\nNo image in jpeg!\n");
}

// An Exif APP1 payload holding one IFD0 entry, built by hand so that the reading is
// checked against the TIFF layout itself.
std::string exifPayload(bool bigEndian, int tag, int value, int entries = 1) {
    // u16 writes in the chosen byte order. u32 sets the high half to 0, so values must fit in 16
    // bits.
    auto u16 = [&](int v) {
        return bigEndian ? std::string{char(v >> 8), char(v & 0xFF)} : std::string{char(v & 0xFF), char(v >> 8)};
    };
    auto u32 = [&](int v) { return bigEndian ? u16(0) + u16(v) : u16(v) + u16(0); };
    std::string tiff = bigEndian ? "MM" : "II";
    // TIFF header: the byte-order mark, 42, offset 8 to IFD0 (directly after the header), then the
    // entry count.
    tiff += u16(42) + u32(8) + u16(entries);
    tiff += u16(tag) + u16(3) + u32(1) + u16(value) + u16(0);  // SHORT, count 1, value inline
    tiff += u32(0);                                             // no next IFD
    return std::string("Exif\0\0", 6) + tiff;
}

TEST(JpegHeader, OrientationFromTheExifSection) {
    struct Case {
        const char* name;
        std::string payload;
        int orientation;
    };
    // Only values 1 to 8 are taken, and anything else gives the default 1. Cuts: 6 bytes of Exif
    // name + 8 of header + 2 of count + 6 of the 12-byte entry gives 1. Keeping all 12 bytes gives
    // 6, even without the next-IFD offset.
    const Case cases[] = {
        {"big-endian 6", exifPayload(true, 0x0112, 6), 6},
        {"little-endian 8", exifPayload(false, 0x0112, 8), 8},
        {"little-endian 3", exifPayload(false, 0x0112, 3), 3},
        {"0 is out of range", exifPayload(true, 0x0112, 0), 1},
        {"9 is out of range", exifPayload(true, 0x0112, 9), 1},
        {"no orientation tag", exifPayload(true, 0x0100, 6), 1},
        // An IFD that claims more entries than it holds: the whole first entry is read,
        // as viewers do.
        {"entry count too large", exifPayload(true, 0x0112, 6, 40), 6},
        {"cut inside the entry", exifPayload(true, 0x0112, 6).substr(0, 6 + 8 + 2 + 6), 1},
        {"cut after the entry", exifPayload(true, 0x0112, 6).substr(0, 6 + 8 + 2 + 12), 6},
        {"not a TIFF structure", std::string("Exif\0\0", 6) + "garbage garbage garbage", 1},
        {"only the Exif name", std::string("Exif\0\0", 6), 1},
    };
    for (const Case& c : cases) {
        // The function takes an APP1 payload beginning with the Exif name, not a whole section.
        EXPECT_EQ(exifOrientationFromApp1(reinterpret_cast<const uint8_t*>(c.payload.data()), c.payload.size()),
                  c.orientation)
            << c.name;
        // The same payload placed before a frame must not disturb the size read from that frame.
        const Read r = readBytes(SOI + section(0xE1, c.payload) + frame(0xC0, 300, 200) + sos());
        ASSERT_TRUE(r.ok) << c.name;
        EXPECT_EQ(r.info.orientation, c.orientation) << c.name;
        EXPECT_EQ(r.info.width, 300) << c.name;
        const CImageSize shown = r.info.displayedSize();
        // Orientations 5 to 8 turn the image a quarter turn, so the displayed size swaps: 6 on
        // 300x200 shows 200x300.
        const bool swapped = c.orientation >= 5;
        EXPECT_EQ(shown, (CImageSize{swapped ? 200 : 300, swapped ? 300 : 200})) << c.name;
    }
    // A null, empty payload gives the default 1.
    EXPECT_EQ(exifOrientationFromApp1(nullptr, 0), 1);
}

TEST(JpegHeader, OrientationComesFromTheFirstExifSectionOnly) {
    const std::string six = section(0xE1, exifPayload(true, 0x0112, 6));
    const std::string three = section(0xE1, exifPayload(true, 0x0112, 3));
    const std::string xmp = section(0xE1, "http://ns.adobe.com/xap/1.0/");
    // The first Exif section decides even when a later one differs. An XMP APP1 before it does not
    // count as the first.
    EXPECT_EQ(readBytes(SOI + six + three + frame(0xC0, 4, 2) + sos()).info.orientation, 6);
    EXPECT_EQ(readBytes(SOI + xmp + three + frame(0xC0, 4, 2) + sos()).info.orientation, 3);
    EXPECT_EQ(readBytes(SOI + xmp + frame(0xC0, 4, 2) + sos()).info.orientation, 1);
    // A failed read keeps the default, and so does a file without a header.
    EXPECT_EQ(readBytes(SOI + six + frame(0xC0, 4, 2)).info.orientation, 1);
    EXPECT_EQ(readDimensions("/nonexistent/file.jpg").orientation, 1);
}

TEST(JpegHeader, StopsAtTheStartOfScan) {
    // Whatever follows the start of scan is never read, however broken.
    const Read r = readBytes(SOI + frame(0xC0, 1, 2) + sos() + std::string(100, '\xFF'));
    EXPECT_TRUE(r.ok);
    // Only the frame and the scan header are kept, so the 100 trailing 0xFF bytes, which would
    // exceed the padding limit, are never reached.
    EXPECT_EQ(r.kept, 2);
}

}  // namespace
