/*
 * Checks which pixels a rounded-rectangle region covers and that regions compare equal when they
 * cover the same pixels.
 */
#include "platform/ui/region.h"

#include <gtest/gtest.h>

namespace {

using ui::Point;
using ui::Region;

TEST(RegionTest, RoundedWindowShapeCoversTheWindowButItsCorners)
{
    // The shape of a 722 x 500 window with corners of 9 pixels.
    const Region shape = Region::RoundRect({0, 0, 723, 501}, 9, 9);
    // The rect passed is one larger on the right and bottom than the extents, so covered pixels
    // run 0 to 721 across and 0 to 499 down; x = 722 and y = 500 fall outside.
    EXPECT_EQ(shape.Extents(), (ui::Rect{0, 0, 722, 500}));
    struct Case {
        Point at;
        bool inside;
    };
    const std::vector<Case> cases = {
        {{0, 250}, true},  {{721, 250}, true}, {{360, 0}, true},  {{360, 499}, true}, {{4, 4}, true},
        {{0, 0}, false},   {{721, 0}, false},  {{0, 499}, false}, {{721, 499}, false}, {{1, 0}, false}, {{0, 1}, false},
        {{722, 250}, false}, {{360, 500}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shape.Contains(c.at), c.inside) << c.at.x << "," << c.at.y;
}

TEST(RegionTest, RegionsCompareByTheirPixels)
{
    EXPECT_TRUE(Region::RoundRect({0, 0, 723, 501}, 9, 9) == Region::RoundRect({0, 0, 723, 501}, 9, 9));
    EXPECT_FALSE(Region::RoundRect({0, 0, 723, 501}, 9, 9) == Region::RoundRect({0, 0, 723, 601}, 9, 9));
    EXPECT_FALSE(Region::RoundRect({0, 0, 723, 501}, 9, 9) == Region::FromRect({0, 0, 722, 500}));
    // With corners of 0 the shape equals the plain rect one pixel smaller each way.
    EXPECT_TRUE(Region::RoundRect({0, 0, 723, 501}, 0, 0) == Region::FromRect({0, 0, 722, 500}));
    EXPECT_TRUE(Region::FromRect({0, 0, 722, 1040}) == Region::FromRect({0, 0, 722, 1040}));
}

}  // namespace
