/*
 * Tests for CAxisWeights, which holds, for each destination sample along one axis, a window of
 * source indices from first to last and the filter weights over it; capacity bounds each window's
 * length. The constructor takes the filter, then the destination size, then the source size, as
 * count and the last-index bound show.
 */
#include <gtest/gtest.h>

#include "resample/axis_weights.h"
#include "resample/filters.h"

namespace {

TEST(AxisWeights, BilinearEnlargeNormalisesAndTrimsOnlyWhenNeeded) {
    const CBilinearFilter bilinear;
    // Enlarging 2 to 4 puts destination centre u at (u + 0.5) / 2 - 0.5 in source coordinates:
    // -0.25, 0.25, 0.75, 1.25.
    const CAxisWeights table(bilinear, 4, 2);
    EXPECT_EQ(table.count, 4u);
    EXPECT_EQ(table.capacity, 3);
    // Centre -0.25: raw weights 0.75 and 0 are normalised to 1 and 0; the 0 is trimmed.
    EXPECT_EQ(table.first(0), 0);
    EXPECT_EQ(table.last(0), 0);
    EXPECT_EQ(table.weights(0)[0], 1.0);
    // Centre 0.25: 0.75 + 0.25 is exactly 1 and stays as computed.
    EXPECT_EQ(table.first(1), 0);
    EXPECT_EQ(table.last(1), 1);
    EXPECT_EQ(table.weights(1)[0], 0.75);
    EXPECT_EQ(table.weights(1)[1], 0.25);
}

TEST(AxisWeights, BoxShrinkWithUnitTotalKeepsTrailingZero) {
    const CBoxFilter box;
    // Shrinking 4 to 2 widens the box over two source samples; the window spans three indices
    // though the third weight is 0.
    const CAxisWeights table(box, 2, 4);
    EXPECT_EQ(table.capacity, 3);
    EXPECT_EQ(table.first(0), 0);
    EXPECT_EQ(table.last(0), 2);  // not trimmed: the total is exactly 1
    EXPECT_EQ(table.weights(0)[0], 0.5);
    EXPECT_EQ(table.weights(0)[1], 0.5);
    EXPECT_EQ(table.weights(0)[2], 0.0);
}

TEST(AxisWeights, WindowsStayInsideSourceAndCapacity) {
    const CBoxFilter box;
    const CBilinearFilter bilinear;
    const CCatmullRomFilter catmullRom;
    const CLanczos3Filter lanczos;
    const CGenericFilter* filters[] = {&box, &bilinear, &catmullRom, &lanczos};
    const unsigned sizes[][2] = {{1, 1}, {1, 7}, {7, 1}, {3, 10}, {10, 3}, {1000, 3}, {3, 1000}, {641, 4000}};
    for (const CGenericFilter* filter : filters) {
        for (const auto& size : sizes) {
            // Each window must lie inside the source and fit capacity for every filter, including
            // one-sample sources and strong shrinks.
            const CAxisWeights table(*filter, size[0], size[1]);
            for (unsigned u = 0; u < size[0]; ++u) {
                EXPECT_GE(table.first(u), 0);
                EXPECT_LE(table.first(u), table.last(u));
                EXPECT_LT(table.last(u), int(size[1]));
                EXPECT_LE(table.last(u) - table.first(u) + 1, table.capacity);
            }
        }
    }
}

}  // namespace
