#include <gtest/gtest.h>

#include <cstdio>

#include "core/jpeg_header_reader.h"
#include "tests/support/images.h"
#include "tests/support/temp_dir.h"

namespace {

// JPEG marker sections by hand.
std::string section(int marker, const std::string& payload) {
    const size_t length = payload.size() + 2;
    return std::string{char(0xFF), char(marker), char(length >> 8), char(length & 0xFF)} + payload;
}
std::string frame(int marker, int width, int height) {
    return section(marker, std::string{8, char(height >> 8), char(height & 0xFF), char(width >> 8),
                                       char(width & 0xFF), 1, 1, 0x11, 0});
}
const std::string SOI = "\xFF\xD8";
std::string sos() { return section(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6)) + "entropy data"; }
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
    std::string copy = bytes;
    std::FILE* file = fmemopen(copy.data(), copy.size(), "rb");
    CJpegHeaderReader reader;
    const bool ok = reader.readSections(file);
    std::fclose(file);
    EXPECT_EQ(size_t(reader.sectionCount), reader.sections.size());
    return {ok, reader.info, reader.errorText, reader.sectionCount};
}

TEST(JpegHeader, RealBaselineAndProgressiveFiles) {
    TempDir tmp;
    Bitmap bmp(FreeImage_Allocate(640, 480, 24));
    ASSERT_TRUE(FreeImage_Save(FIF_JPEG, bmp.get(), (tmp / "base.jpg").c_str(), 80));
    ASSERT_TRUE(FreeImage_Save(FIF_JPEG, bmp.get(), (tmp / "prog.jpg").c_str(), 80 | JPEG_PROGRESSIVE));
    Bitmap grey(FreeImage_Allocate(33, 7, 8));
    ASSERT_TRUE(FreeImage_Save(FIF_JPEG, grey.get(), (tmp / "grey.jpg").c_str(), 80));
    for (const char* name : {"base.jpg", "prog.jpg"}) {
        const CJpegInfo info = readDimensions(tmp / name);
        EXPECT_EQ(info.width, 640) << name;
        EXPECT_EQ(info.height, 480) << name;
    }
    EXPECT_EQ(readDimensions(tmp / "grey.jpg").width, 33);
    EXPECT_EQ(readDimensions(tmp / "missing.jpg").width, 0);
}

TEST(JpegHeader, EveryFrameHeaderCodeAndNoOther) {
    for (int code = 0xC0; code <= 0xCF; ++code) {
        const Read r = readBytes(SOI + frame(code, 300, 200) + sos());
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
    const std::string app1Xmp = section(0xE1, "http://ns.adobe.com/xap/1.0/");
    const std::string app1Exif = section(0xE1, std::string("Exif\0\0MM", 8));
    const std::string comment = section(0xFE, "hello");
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
        EXPECT_EQ(r.error, c.error) << c.name;
        if (c.ok) {
            EXPECT_EQ(r.info.width, c.width) << c.name;
            EXPECT_EQ(r.info.height, c.height) << c.name;
        }
    }
}

TEST(JpegHeader, StandardOutputTexts) {
    std::FILE* capture = std::tmpfile();
    CJpegHeaderReader::setDiagnosticsStream(capture);
    readBytes(SOI + "\xFF\xFF\xFF\xFF\xFF\xFF" + dqt());
    readBytes(SOI + section(0xD9, ""));
    CJpegHeaderReader::setDiagnosticsStream(nullptr);
    std::rewind(capture);
    char buffer[256] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, capture);
    std::fclose(capture);
    EXPECT_EQ(std::string(buffer, n), "too many padding unsigned chars\nNo image in jpeg!\n");
}

TEST(JpegHeader, StopsAtTheStartOfScan) {
    // Whatever follows the start of scan is never read, however broken.
    const Read r = readBytes(SOI + frame(0xC0, 1, 2) + sos() + std::string(100, '\xFF'));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.kept, 2);
}

}  // namespace
