/*
 * Tests for the resampling entry points resampleWithMethod, rescaleImage and rescaleImageExt and
 * for CResizeEngine's two passes, on bitmaps built with FreeImage. Worked line vectors check
 * method codes along rows and columns; other tests check that constant images stay constant, which
 * pass runs first, how 1-bit sources become 8-bit, how 16-bit and float samples are rounded or
 * left alone, and that a same-size call copies the pixels.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "resample/methods.h"
#include "resample/rescale.h"
#include "resample/resize_engine.h"
#include "tests/support/images.h"

namespace {

using Line = std::vector<int>;

// One worked example: a line resampled along x (as one row) and along y (as one
// column) must give the same samples.
struct LineCase {
    const char* name;
    int method;  // resampling method code
    Line source;
    unsigned size;
    Line expected;
};

// Lets gtest print a parameter by its name instead of its raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class LineVectors : public testing::TestWithParam<LineCase> {};

TEST_P(LineVectors, AlongRowsAndColumns) {
    const LineCase& c = GetParam();
    // The source becomes one row here; below, the same samples are built as one column to check
    // the other pass.
    const Bitmap row = greyBitmap({c.source});
    const Bitmap rowResult(resampleWithMethod(row.get(), int(c.size), 1, c.method));
    ASSERT_TRUE(rowResult);
    EXPECT_EQ(greySamples(rowResult.get()).at(0), c.expected) << c.name << " (row)";

    std::vector<std::vector<int>> column;
    for (int v : c.source) column.push_back({v});
    const Bitmap col = greyBitmap(column);
    const Bitmap colResult(resampleWithMethod(col.get(), 1, int(c.size), c.method));
    ASSERT_TRUE(colResult);
    Line got;
    for (const auto& r : greySamples(colResult.get())) got.push_back(r.at(0));
    EXPECT_EQ(got, c.expected) << c.name << " (column)";
}

// Worked numbers: bilinear 0, 255 to 4 puts the second output at source 0.25, so 0.75 x 0 + 0.25 x
// 255 = 63.75, stored as 64, and the third at 0.75, giving 191.25, stored as 191. Box 0, 255 to 3
// puts the middle output at 0.5, halfway, averaging to 127.5, stored as 128; box 10, 20, 30, 40 to
// 2 averages pairs to 15 and 35.
INSTANTIATE_TEST_SUITE_P(
    Table, LineVectors,
    testing::Values(
        LineCase{"box enlarge picks nearest", 0, {0, 255}, 4, {0, 0, 255, 255}},
        LineCase{"box halfway tie averages", 0, {0, 255}, 3, {0, 128, 255}},
        LineCase{"box shrink averages", 0, {10, 20, 30, 40}, 2, {15, 35}},
        LineCase{"box shrink includes edge sample", 0, {10, 20, 30, 40, 50, 60}, 4, {15, 25, 45, 55}},
        LineCase{"bilinear enlarge", 1, {0, 255}, 4, {0, 64, 191, 255}},
        LineCase{"quadratic r=0.5", 2, {0, 255}, 4, {11, 74, 181, 244}},
        LineCase{"quadratic r=1 clamps", 3, {0, 0, 255, 255}, 8, {0, 0, 0, 48, 207, 255, 255, 255}},
        LineCase{"bicubic 1/3 clamps", 4, {0, 0, 255, 255}, 8, {0, 0, 0, 62, 193, 255, 255, 255}},
        LineCase{"catmull-rom clamps", 5, {0, 0, 255, 255}, 8, {0, 0, 0, 52, 203, 255, 255, 255}},
        LineCase{"single sample enlarged", 5, {77}, 5, {77, 77, 77, 77, 77}},
        LineCase{"shrunk to one sample", 1, {0, 100, 200}, 1, {100}}));

// Every kernel keeps a constant image constant, whatever the scale: the weights of
// every window add up to one.
TEST(Engine, ConstantImageStaysConstant) {
    const unsigned sizes[][2] = {{1, 1}, {3, 2}, {17, 5}, {2, 40}, {64, 64}, {5, 1}};
    // The 9x6 source is 93 everywhere, so any window whose weights did not sum to one would move
    // some sample away from 93.
    for (int code = 0; code <= 8; ++code) {
        for (const auto& size : sizes) {
            const Bitmap src = greyBitmap(std::vector<std::vector<int>>(6, Line(9, 93)));
            const Bitmap out(rescaleImageExt(src.get(), int(size[0]), int(size[1]), 1.0, 0.0, code));
            ASSERT_TRUE(out);
            for (const Line& row : greySamples(out.get()))
                for (int v : row) ASSERT_EQ(v, 93) << "code " << code << " to " << size[0] << "x" << size[1];
        }
    }
}

// The row pass runs first when srcHeight * dstWidth <= srcWidth * dstHeight. The two
// orders round the intermediate differently, so the result shows which one ran.
TEST(Engine, PassOrderFollowsTheSmallerIntermediate) {
    struct Case {
        unsigned srcW, srcH, dstW, dstH;
        bool rowsFirst;
    };
    // 7x5 to 3x9: 5 x 3 = 15 is at most 7 x 9 = 63, so rows first; 4x9 to 3x5: 9 x 3 = 27 exceeds
    // 4 x 5 = 20, so columns first; 6x4 to 3x2 ties at 12 and runs rows first.
    const Case cases[] = {{7, 5, 3, 9, true}, {4, 9, 3, 5, false}, {6, 4, 3, 2, true} /* tie */};
    CCatmullRomFilter filter;
    for (const Case& c : cases) {
        const Bitmap src = noiseBitmap(FIT_BITMAP, c.srcW, c.srcH, 8, c.srcW * 31 + c.srcH);
        CResizeEngine engine(&filter);
        const Bitmap result(engine.resample(src.get(), c.dstW, c.dstH));

        // Each order is run by hand through resampleRows and resampleColumns, with an intermediate
        // sized for that order.
        const Bitmap rowsTmp(FreeImage_Allocate(int(c.dstW), int(c.srcH), 8));
        const Bitmap rowsOut(FreeImage_Allocate(int(c.dstW), int(c.dstH), 8));
        engine.resampleRows(src.get(), c.srcW, c.srcH, rowsTmp.get(), c.dstW, c.srcH);
        engine.resampleColumns(rowsTmp.get(), c.dstW, c.srcH, rowsOut.get(), c.dstW, c.dstH);

        const Bitmap colsTmp(FreeImage_Allocate(int(c.srcW), int(c.dstH), 8));
        const Bitmap colsOut(FreeImage_Allocate(int(c.dstW), int(c.dstH), 8));
        engine.resampleColumns(src.get(), c.srcW, c.srcH, colsTmp.get(), c.srcW, c.dstH);
        engine.resampleRows(colsTmp.get(), c.srcW, c.dstH, colsOut.get(), c.dstW, c.dstH);

        // If both orders gave the same pixels the case could not show which order resample took.
        ASSERT_FALSE(samePixels(rowsOut.get(), colsOut.get())) << "case does not tell orders apart";
        EXPECT_TRUE(samePixels(result.get(), c.rowsFirst ? rowsOut.get() : colsOut.get()))
            << c.srcW << "x" << c.srcH << " -> " << c.dstW << "x" << c.dstH;
    }
}

// FreeImage stores scan lines bottom up, so row y goes to scan line height - 1 - y, and a 1-bit
// line packs eight pixels per byte with the leftmost in the top bit.
Bitmap oneBitBitmap(const std::vector<std::vector<int>>& rows, bool minIsWhite) {
    const unsigned height = unsigned(rows.size()), width = unsigned(rows[0].size());
    Bitmap bmp(FreeImage_Allocate(int(width), int(height), 1));
    RGBQUAD* palette = FreeImage_GetPalette(bmp.get());
    // Entry 0 is black and entry 1 white, or the reverse for minIsWhite, which FreeImage reports
    // as FIC_MINISWHITE.
    const BYTE zero = minIsWhite ? 255 : 0;
    palette[0].rgbRed = palette[0].rgbGreen = palette[0].rgbBlue = zero;
    palette[1].rgbRed = palette[1].rgbGreen = palette[1].rgbBlue = BYTE(255 - zero);
    for (unsigned y = 0; y < height; ++y) {
        BYTE* line = FreeImage_GetScanLine(bmp.get(), int(height - 1 - y));
        for (unsigned x = 0; x < width; ++x)
            if (rows[y][x]) line[x / 8] |= BYTE(0x80 >> (x % 8));
    }
    return bmp;
}

TEST(Engine, OneBitSourceBecomesEightBitWithRamp) {
    const std::vector<std::vector<int>> bits = {{1, 0, 1, 1, 0, 0, 1, 0, 1, 1}, {0, 1, 0, 0, 1, 1, 0, 1, 0, 0}};
    for (bool minIsWhite : {false, true}) {
        const Bitmap src = oneBitBitmap(bits, minIsWhite);
        ASSERT_EQ(FreeImage_GetColorType(src.get()), minIsWhite ? FIC_MINISWHITE : FIC_MINISBLACK);
        // Same size: both passes copy, expanding bits to 0 and 255.
        const Bitmap same(rescaleImage(src.get(), 10, 2, 2));
        ASSERT_TRUE(same);
        EXPECT_EQ(FreeImage_GetBPP(same.get()), 8u);
        // The index is expected as bit x 255 for both palettes, since minIsWhite only reverses the
        // palette checked below.
        std::vector<std::vector<int>> expected = bits;
        for (auto& row : expected)
            for (int& v : row) v *= 255;
        EXPECT_EQ(greySamples(same.get()), expected);
        const RGBQUAD* palette = FreeImage_GetPalette(same.get());
        // The output palette maps index to grey level, reversed for a min-is-white source, so
        // index 255 keeps the colour of bit 1.
        for (int i : {0, 1, 128, 255}) {
            const int want = minIsWhite ? 255 - i : i;
            EXPECT_EQ(palette[i].rgbRed, want);
            EXPECT_EQ(palette[i].rgbGreen, want);
            EXPECT_EQ(palette[i].rgbBlue, want);
            EXPECT_EQ(palette[i].rgbReserved, 0);
        }
    }
}

// Bits are filtered as samples of 0 and 1 scaled by 255, so a 1-bit image resizes
// like its 8-bit twin of 0 and 255, whichever pass meets the bits first.
TEST(Engine, OneBitFilteredLikeItsEightBitTwin) {
    const std::vector<std::vector<int>> bits = {{0, 1}, {1, 1}};
    const Bitmap src = oneBitBitmap(bits, false);
    const Bitmap twin = greyBitmap({{0, 255}, {255, 255}});
    // For this 2x2 source, 3x4 gives 2 x 3 = 6 <= 2 x 4 = 8, rows first; 4x3 gives 8 > 6, columns
    // first.
    const unsigned sizes[][2] = {{3, 4} /* rows first */, {4, 3} /* columns first */, {4, 2}, {2, 4}};
    for (int method : {0, 1}) {
        for (const auto& size : sizes) {
            const Bitmap a(resampleWithMethod(src.get(), int(size[0]), int(size[1]), method));
            const Bitmap b(resampleWithMethod(twin.get(), int(size[0]), int(size[1]), method));
            ASSERT_TRUE(a);
            EXPECT_EQ(greySamples(a.get()), greySamples(b.get())) << size[0] << "x" << size[1];
        }
    }
    const Bitmap wide(resampleWithMethod(src.get(), 3, 2, 0));
    // Box 2 to 3: row 0, 1 puts its middle output halfway and averages 0 and 255 to 128; row 1, 1
    // stays 255.
    EXPECT_EQ(greySamples(wide.get()), (std::vector<std::vector<int>>{{0, 128, 255}, {255, 255, 255}}));
}

TEST(Engine, SixteenBitSamplesRoundAndClampToTheirRange) {
    Bitmap src(FreeImage_AllocateT(FIT_UINT16, 4, 1, 16));
    auto* in = reinterpret_cast<uint16_t*>(FreeImage_GetScanLine(src.get(), 0));
    in[0] = 0, in[1] = 0, in[2] = 65535, in[3] = 65535;
    const Bitmap out(rescaleImage(src.get(), 8, 1, 4));  // Catmull-Rom overshoots
    ASSERT_TRUE(out);
    EXPECT_EQ(FreeImage_GetImageType(out.get()), FIT_UINT16);
    const auto* o = reinterpret_cast<const uint16_t*>(FreeImage_GetScanLine(out.get(), 0));
    // 65535 x (0.2265625 - 0.0234375) and 65535 x (0.8671875 - 0.0703125), rounded.
    const uint16_t expected[] = {0, 0, 0, 13312, 52223, 65535, 65535, 65535};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(o[i], expected[i]) << i;
}

TEST(Engine, FloatSamplesAreNeitherRoundedNorClamped) {
    Bitmap src(FreeImage_AllocateT(FIT_RGBF, 2, 1, 96));
    auto* in = reinterpret_cast<float*>(FreeImage_GetScanLine(src.get(), 0));
    // Two RGB pixels: (0, 1, 0.5) and (1, 0, 0.5).
    const float source[] = {0.0f, 1.0f, 0.5f, 1.0f, 0.0f, 0.5f};
    std::memcpy(in, source, sizeof source);
    const Bitmap bilinear(rescaleImage(src.get(), 4, 1, 2));
    ASSERT_TRUE(bilinear);
    const auto* o = reinterpret_cast<const float*>(FreeImage_GetScanLine(bilinear.get(), 0));
    // Second pixel: 0.75 x first + 0.25 x second, channel by channel.
    EXPECT_FLOAT_EQ(o[3], 0.25f);
    EXPECT_FLOAT_EQ(o[4], 0.75f);
    EXPECT_FLOAT_EQ(o[5], 0.5f);

    const Bitmap sharp(rescaleImage(src.get(), 8, 1, 4));
    const auto* s = reinterpret_cast<const float*>(FreeImage_GetScanLine(sharp.get(), 0));
    // Starting lowest at 1 and highest at 0 means only a sample outside 0 to 1 can pass the checks
    // below.
    float lowest = 1.0f, highest = 0.0f;
    // Eight pixels of three floats each give 24 samples.
    for (int i = 0; i < 24; ++i) lowest = std::min(lowest, s[i]), highest = std::max(highest, s[i]);
    EXPECT_LT(lowest, 0.0f) << "overshoot below 0 is kept";
    EXPECT_GT(highest, 1.0f) << "overshoot above 1 is kept";
}

// Same size along both axes: a plain copy of the pixel data for every layout.
TEST(Engine, SameSizeCopiesEveryLayout) {
    struct Layout {
        FREE_IMAGE_TYPE type;
        unsigned bpp;
    };
    const Layout layouts[] = {{FIT_BITMAP, 8},  {FIT_BITMAP, 24}, {FIT_BITMAP, 32}, {FIT_UINT16, 16},
                              {FIT_RGB16, 48},  {FIT_RGBA16, 64}, {FIT_FLOAT, 32},  {FIT_RGBF, 96},
                              {FIT_RGBAF, 128}};
    for (const Layout& l : layouts) {
        const Bitmap src = noiseBitmap(l.type, 13, 7, l.bpp, l.bpp);
        // Code 5 at the source's own 13x7 size, so the output must match the source sample for
        // sample.
        const Bitmap out(rescaleImage(src.get(), 13, 7, 5));
        ASSERT_TRUE(out) << l.type << "/" << l.bpp;
        EXPECT_TRUE(samePixels(src.get(), out.get())) << l.type << "/" << l.bpp;
    }
}

}  // namespace
