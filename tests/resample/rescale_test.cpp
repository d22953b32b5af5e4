/*
 * Checks the public rescale calls and the method table: refusal of a missing source, of sizes
 * below one and of unknown filter codes, conversion of layouts the engine does not filter before
 * resampling, that the source stays as it was, and that each method number resamples with one
 * filter code and parameter. Method results are compared byte for byte with a direct
 * rescaleImageExt call using the matching code.
 */
#include <gtest/gtest.h>

#include "resample/methods.h"
#include "resample/rescale.h"
#include "tests/support/images.h"

namespace {

TEST(Rescale, NothingForMissingSourceOrSizeBelowOne) {
    const Bitmap src = greyBitmap({{1, 2, 3}});
    // Each pair has at least one side of zero or less; both calls must refuse it even though the
    // source is valid.
    const int sizes[][2] = {{0, 5}, {5, 0}, {-1, 5}, {5, -3}, {0, 0}};
    for (const auto& size : sizes) {
        EXPECT_EQ(rescaleImage(src.get(), size[0], size[1], 0), nullptr);
        EXPECT_EQ(rescaleImageExt(src.get(), size[0], size[1], 1, 0, 8), nullptr);
    }
    EXPECT_EQ(rescaleImage(nullptr, 4, 4, 0), nullptr);
    EXPECT_EQ(rescaleImageExt(nullptr, 4, 4, 0, 0, 6), nullptr);
}

TEST(Rescale, UnknownFilterCodesGiveNothing) {
    const Bitmap src = greyBitmap({{1, 2, 3}});
    // rescaleImage refuses codes 6, 7 and 8 as well, while only -1 and 9 are tried against
    // rescaleImageExt.
    for (int code : {-1, 6, 7, 8, 9}) EXPECT_EQ(rescaleImage(src.get(), 2, 2, code), nullptr) << code;
    for (int code : {-1, 9}) EXPECT_EQ(rescaleImageExt(src.get(), 2, 2, 0, 0, code), nullptr) << code;
}

TEST(Rescale, ConvertsLayoutsTheEngineDoesNotFilter) {
    struct Case {
        const char* name;
        Bitmap source;
        unsigned expectedBpp;
    };
    // An 8-bit bitmap whose palette is not a grey ramp, so it counts as palettised colour rather
    // than greyscale.
    Bitmap palettised(FreeImage_Allocate(6, 4, 8));
    RGBQUAD* palette = FreeImage_GetPalette(palettised.get());
    for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
    Bitmap transparent(FreeImage_Clone(palettised.get()));
    BYTE table[256];
    std::fill(std::begin(table), std::end(table), 255);
    // Index 3 fully transparent and every other index opaque: with a transparency table the source
    // is expected to come out at 32 bits.
    table[3] = 0;
    FreeImage_SetTransparencyTable(transparent.get(), table, 256);
    Bitmap fourBit(FreeImage_Allocate(6, 4, 4));
    RGBQUAD* fourPalette = FreeImage_GetPalette(fourBit.get());
    for (int i = 0; i < 16; ++i) fourPalette[i] = RGBQUAD{BYTE(i * 16), BYTE(i * 8), BYTE(255 - i * 16), 0};
    // A 16-bit bitmap with 5-6-5 channel masks, which the case list expects to come out at 24
    // bits.
    Bitmap rgb565(FreeImage_Allocate(6, 4, 16, FI16_565_RED_MASK, FI16_565_GREEN_MASK, FI16_565_BLUE_MASK));

    Case cases[] = {{"palettised colour -> quantised 8 bits", std::move(palettised), 8},
                    {"transparent palette -> 32 bits", std::move(transparent), 32},
                    {"4 bits -> quantised 8 bits", std::move(fourBit), 8},
                    {"5-6-5 -> 24 bits", std::move(rgb565), 24}};
    for (Case& c : cases) {
        ASSERT_TRUE(c.source) << c.name;
        // Code 2 to a 9x5 target; the depth of the result shows which layout the conversion chose.
        const Bitmap out(rescaleImage(c.source.get(), 9, 5, 2));
        ASSERT_TRUE(out) << c.name;
        EXPECT_EQ(FreeImage_GetBPP(out.get()), c.expectedBpp) << c.name;
        EXPECT_EQ(FreeImage_GetWidth(out.get()), 9u) << c.name;
        EXPECT_EQ(FreeImage_GetHeight(out.get()), 5u) << c.name;
    }
}

TEST(Rescale, SourceIsLeftUntouched) {
    const Bitmap src = noiseBitmap(FIT_BITMAP, 11, 9, 24, 5);
    // A clone taken before the call is what the source is compared with afterwards.
    const Bitmap copy(FreeImage_Clone(src.get()));
    const Bitmap out(rescaleImage(src.get(), 4, 20, 5));
    ASSERT_TRUE(out);
    EXPECT_TRUE(samePixels(src.get(), copy.get()));
}

TEST(Methods, DescriptionsAndUnknownCodes) {
    const char* texts[] = {"Method : nearest neighbour", "Method : Bilinear", "Method : Biquadratic",
                           "Method : Biquadratic sharp", "Method : Bicubic", "Method : Bicubic sharp"};
    // Method numbers from 0 up to METHOD_COUNT index the six texts; -1 and 6 fall outside and give
    // an empty string.
    for (int m = 0; m < METHOD_COUNT; ++m) EXPECT_EQ(methodDescription(m), texts[m]);
    EXPECT_EQ(methodDescription(-1), "");
    EXPECT_EQ(methodDescription(6), "");
}

// Each method resamples with its own kernel; an unknown code falls back to method 0.
TEST(Methods, EachCodeUsesItsKernel) {
    const Bitmap src = noiseBitmap(FIT_BITMAP, 12, 10, 24, 9);
    struct Call {
        int method, code;
        double p;
    };
    // Each row gives a method number and the filter code and parameter it must match; method 3
    // uses code 8 with parameter 1, and 17 and -2 are out of range and must match code 0.
    const Call calls[] = {{0, 0, 0}, {1, 2, 0}, {2, 6, 0}, {3, 8, 1.0}, {4, 1, 0}, {5, 4, 0}, {17, 0, 0}, {-2, 0, 0}};
    for (const Call& c : calls) {
        const Bitmap viaMethod(resampleWithMethod(src.get(), 7, 15, c.method));
        // The second shape argument is 0 in every row.
        const Bitmap direct(rescaleImageExt(src.get(), 7, 15, c.p, 0, c.code));
        EXPECT_TRUE(samePixels(viaMethod.get(), direct.get())) << "method " << c.method;
    }
}

}  // namespace
