/*
 * Checks CResizeObj: the new size each resize type computes from an original size, how the setters
 * keep or clamp their parameters, the standard size table, and the texts make_description returns.
 * A parameterised table covers the size rules, with each case built by applying one setter to a
 * default object. Separate tests cover locale-independent formatting and the message boxes that an
 * invalid type raises.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "core/resize_obj.h"
#include "platform/message_box.h"

namespace {

struct GeometryCase {
    const char* name;
    CResizeObj geometry;
    int w, h;
    CImageSize expected;
};

// Builds a resize object by applying one setter; the capture-less lambdas in the table convert to
// this function pointer.
CResizeObj with(void (*set)(CResizeObj&)) {
    CResizeObj r;
    set(r);
    return r;
}

// Lets gtest name a failing parameter by its case name instead of dumping its bytes.
void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.name; }

class Geometry : public testing::TestWithParam<GeometryCase> {};

TEST_P(Geometry, NewSize) {
    const GeometryCase& c = GetParam();
    EXPECT_EQ(c.geometry.computeNewSize(c.w, c.h), c.expected) << c.name;
}

// Worked cases: a 3000 x 4000 portrait fitted to 1024 x 768 is limited by height, 3000 x 768 /
// 4000 = 576. A fixed width of 1000 gives 2000 x 1000 / 3000 = 666.7, which rounds to 667. At 2.5,
// 3 x 2.5 = 7.5 and 5 x 2.5 = 12.5 give 8 and 13, so halves round up. An undefined object gives -1
// x -1, and an overflowing ratio clamps to INT_MAX.
INSTANTIATE_TEST_SUITE_P(
    Table, Geometry,
    testing::Values(
        GeometryCase{"fit 1024x768 landscape", with([](CResizeObj& r) { r.setIsoStd(3); }), 4000, 3000, {1024, 768}},
        GeometryCase{"fit 1024x768 portrait", with([](CResizeObj& r) { r.setIsoStd(3); }), 3000, 4000, {576, 768}},
        GeometryCase{"fit 1024x768 wide", with([](CResizeObj& r) { r.setIsoStd(3); }), 1920, 1080, {1024, 576}},
        GeometryCase{"fit enlarges small images", with([](CResizeObj& r) { r.setIsoStd(5); }), 640, 480, {1600, 1200}},
        // A height that rounds to exactly the standard height keeps the width-based
        // result (the height-based one would give 319).
        GeometryCase{"fit tie keeps width", with([](CResizeObj& r) { r.setIsoStd(0); }), 161, 121, {320, 240}},
        GeometryCase{"fixed width", with([](CResizeObj& r) { r.setIsoFixedW(1000); }), 3000, 2000, {1000, 667}},
        GeometryCase{"fixed height", with([](CResizeObj& r) { r.setIsoFixedH(600); }), 4000, 3000, {800, 600}},
        GeometryCase{"ratio rounds halves up", with([](CResizeObj& r) { r.setIsoRatio(0.333); }), 2592, 1944, {863, 647}},
        GeometryCase{"ratio may give zero", with([](CResizeObj& r) { r.setIsoRatio(0.4); }), 1, 1, {0, 0}},
        GeometryCase{"ratio enlarges", with([](CResizeObj& r) { r.setIsoRatio(2.5); }), 3, 5, {8, 13}},
        GeometryCase{"two ratios", with([](CResizeObj& r) { r.setAniRatio(0.5, 2.0); }), 101, 51, {51, 102}},
        GeometryCase{"fixed size", with([](CResizeObj& r) { r.setAniFixed(800, 600); }), 3000, 4000, {800, 600}},
        GeometryCase{"standard size", with([](CResizeObj& r) { r.setAniStd(0); }), 3000, 4000, {320, 240}},
        GeometryCase{"undefined", CResizeObj{}, 3000, 4000, {-1, -1}},
        GeometryCase{"huge ratio saturates", with([](CResizeObj& r) { r.setIsoRatio(1e300); }), 10, 10, {INT_MAX, INT_MAX}}));

TEST(ResizeObj, ChangingTypeKeepsOtherParameters) {
    CResizeObj r;
    r.setIsoRatio(0.5);
    r.setAniFixed(800, 600);
    // setAniFixed switches the type to a fixed size, but the 0.5 ratio stays stored.
    EXPECT_EQ(r.computeNewSize(1000, 500), (CImageSize{800, 600}));
    r.setType(CResizeObj::ISO_RATIO);
    // Switching back uses that stored ratio: 1000 x 500 at 0.5.
    EXPECT_EQ(r.computeNewSize(1000, 500), (CImageSize{500, 250}));
}

TEST(ResizeObj, StandardSizeIndices) {
    const CImageSize sizes[] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(CResizeObj::standardSize(i), sizes[i]);
    // Indices outside 0 to 5 give 0 x 0.
    EXPECT_EQ(CResizeObj::standardSize(6), (CImageSize{0, 0}));
    EXPECT_EQ(CResizeObj::standardSize(-1), (CImageSize{0, 0}));

    for (int i : {0, 1, 2, 4, 5}) EXPECT_EQ(CResizeObj::clampStdIndex(i), i);
    // clampStdIndex maps any index outside 0 to 5 to 3, the 1024 x 768 entry.
    for (int i : {3, 7, -1, 6, 1000}) EXPECT_EQ(CResizeObj::clampStdIndex(i), 3);
    // Both standard-size setters store the clamped index, not the one passed in.
    for (int i : {7, -1, 3, 0, 5}) {
        CResizeObj r;
        r.setIsoStd(i);
        r.setAniStd(i);
        EXPECT_EQ(r.isoStd, CResizeObj::clampStdIndex(i));
        EXPECT_EQ(r.aniStd, CResizeObj::clampStdIndex(i));
    }
}

TEST(ResizeObj, Descriptions) {
    struct Case {
        void (*set)(CResizeObj&);
        const char* text;
    };
    // Ratios print with two decimals, and 0.125 prints as 0.12, so this text does not round halves
    // up the way computeNewSize does.
    const Case cases[] = {
        {[](CResizeObj& r) { r.setIsoRatio(0.5); }, "Isotropic resize with ratio 0.50"},
        {[](CResizeObj& r) { r.setIsoRatio(0.125); }, "Isotropic resize with ratio 0.12"},
        {[](CResizeObj& r) { r.setIsoFixedW(640); }, "Isotropic resize with a fixed width equal to 640 pixels"},
        {[](CResizeObj& r) { r.setIsoFixedH(480); }, "Isotropic resize with a fixed height equal to 480 pixels"},
        {[](CResizeObj& r) { r.setIsoStd(4); }, "Isotropic resize fitting at best 1280 x 1024 pixels"},
        {[](CResizeObj& r) { r.setAniRatio(1.5, 0.25); }, "Anisotropic resize with ratios 1.50 x 0.25"},
        {[](CResizeObj& r) { r.setAniFixed(800, 600); }, "Anisotropic resize with fixed size : 800 x 600 pixels"},
        {[](CResizeObj& r) { r.setAniStd(1); }, "Anisotropic resize with fixed size 640 x 480 pixels"},
        {[](CResizeObj&) {}, "Resize dimensions not yet defined"},
    };
    for (const Case& c : cases) {
        CResizeObj r;
        c.set(r);
        EXPECT_EQ(r.make_description(), c.text);
    }
}

// A desktop locale with a decimal comma must not change the texts.
TEST(ResizeObj, DescriptionIgnoresLocale) {
    // The next setlocale call may overwrite the text it returns, so the text is copied before the
    // locale changes.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    // When neither comma locale exists, the test is skipped with the locale unchanged.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    CResizeObj r;
    r.setIsoRatio(0.5);
    EXPECT_EQ(r.make_description(), "Isotropic resize with ratio 0.50");
    // A failed EXPECT does not return early, so the locale is restored even when the check fails.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ResizeObj, InvalidTypeShowsItsMessageAndGivesNoSize) {
    platform::RecordingMessageBoxSink sink;
    platform::ScopedMessageBoxSink scope(sink);
    CResizeObj r;
    // 9 names no resize type.
    r.setType(9);
    EXPECT_EQ(r.computeNewSize(100, 100), (CImageSize{-1, -1}));
    EXPECT_EQ(r.make_description(), "");
    // Each call shows one box with its own text, in call order.
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                                "Should not be here! ( from CSizeOptionsDlg::computeNewSize 2)",
                                "Should not be here! ( CResizeObj::make_description 2 )"}));
}

}  // namespace
