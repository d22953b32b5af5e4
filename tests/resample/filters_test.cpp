/*
 * Checks each resampling kernel from makeFilter against exact weights at chosen distances, that
 * every kernel is even, and the support radius each code reports. Each parameter row pairs a
 * kernel code and shape value with a distance and the weight it must give. Codes outside 0 to 8
 * must give no filter at all.
 */
#include <gtest/gtest.h>

#include "resample/filters.h"
#include "resample/rescale.h"

namespace {

// One table row: the kernel's code and shape value, the distance from the centre to evaluate at,
// and the weight expected there.
struct KernelPoint {
    const char* name;
    int code;
    double p;
    double x;
    double expected;
};

// Lets googletest name a failing row by kernel and distance instead of printing the struct's raw
// bytes.
void PrintTo(const KernelPoint& c, std::ostream* os) { *os << c.name << " at " << c.x; }

class KernelValues : public testing::TestWithParam<KernelPoint> {};

TEST_P(KernelValues, MatchTheKernelDefinitions) {
    const KernelPoint& c = GetParam();
    // The row's p goes to both shape arguments, so a row always sets them together.
    const auto filter = makeFilter(c.code, c.p, c.p);
    ASSERT_TRUE(filter);
    EXPECT_NEAR(filter->evaluate(c.x), c.expected, 1e-12) << c.name << " at " << c.x;
    // Exact equality, not a tolerance: evaluating at -x must give the very same double as at x.
    EXPECT_EQ(filter->evaluate(-c.x), filter->evaluate(c.x)) << "kernels are even";
}

// Values at 0 and at whole distances pin the interpolating kernels (catmull-rom, lanczos3,
// quadratic r=1) to 1 and 0, and the smoothing ones to their spread weights, such as bspline's 4/6
// at 0 and 1/6 at 1.
INSTANTIATE_TEST_SUITE_P(
    Table, KernelValues,
    testing::Values(
        // The box bound is inclusive: a sample exactly half a pixel away counts.
        KernelPoint{"box", 0, 0, 0.5, 1.0}, KernelPoint{"box", 0, 0, 0.5000001, 0.0},
        KernelPoint{"bilinear", 2, 0, 0.25, 0.75}, KernelPoint{"bilinear", 2, 0, 1.0, 0.0},
        KernelPoint{"mitchell 1/3", 1, 0, 0.0, 8.0 / 9.0},
        KernelPoint{"mitchell 1/3", 1, 0, 1.0, 1.0 / 18.0},
        KernelPoint{"mitchell 1/3", 1, 0, 2.0, 0.0},
        KernelPoint{"bspline", 3, 0, 0.0, 4.0 / 6.0}, KernelPoint{"bspline", 3, 0, 1.0, 1.0 / 6.0},
        KernelPoint{"catmull-rom", 4, 0, 0.0, 1.0}, KernelPoint{"catmull-rom", 4, 0, 1.0, 0.0},
        KernelPoint{"catmull-rom", 4, 0, 1.5, -0.0625},
        KernelPoint{"lanczos3", 5, 0, 0.0, 1.0}, KernelPoint{"lanczos3", 5, 0, 1.0, 0.0},
        KernelPoint{"lanczos3", 5, 0, 3.0, 0.0},
        // r = 0.5: the quadratic B-spline; r = 1 interpolates (1 at 0, 0 at 1).
        KernelPoint{"quadratic 0.5", 6, 0, 0.0, 0.75}, KernelPoint{"quadratic 0.5", 6, 0, 1.0, 0.125},
        KernelPoint{"quadratic r=1", 8, 1.0, 0.0, 1.0}, KernelPoint{"quadratic r=1", 8, 1.0, 1.0, 0.0},
        KernelPoint{"quadratic r=1", 8, 1.0, 1.5, 0.0}));

TEST(Kernels, RadiusOfEachCode) {
    const double radii[] = {0.5, 2.0, 1.0, 2.0, 2.0, 3.0, 2.0, 2.0, 2.0};
    // Every code from 0 to 8 is built with shape arguments 1 and 0; the radius table is indexed by
    // code, so code 5 (lanczos3) must report 3 and code 0 (box) 0.5.
    for (int code = 0; code <= 8; ++code) EXPECT_EQ(makeFilter(code, 1, 0)->radius, radii[code]) << code;
    // Codes just outside the range give an empty result rather than a filter.
    EXPECT_FALSE(makeFilter(9));
    EXPECT_FALSE(makeFilter(-1));
}

}  // namespace
