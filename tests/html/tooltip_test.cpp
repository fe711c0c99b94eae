#include <gtest/gtest.h>

#include "support/page/page_fixture.h"

using html_test::page;

namespace {

// The tooltip of a point is the title of the element there or of its nearest ancestor that has
// one, with that element's border box; an empty title means none.
TEST(Tooltip, TheNearestTitleAboveThePointHoldsOverItsElementsBox)
{
    page p(R"(<body style="margin:0">
        <div id="bar" title="Play" style="width:200px;height:40px">
          <div id="icon" style="width:20px;height:20px"></div>
          <div id="quiet" title="" style="width:20px;height:10px"></div>
        </div>
        <div id="named" title="Set current position as start point" style="width:50px;height:30px"></div>
        <div id="plain" style="width:50px;height:30px"></div>
    </body>)");
    struct row {
        const char* at;
        const wchar_t* text;  // null: no tooltip
        const char* area;
    };
    const row rows[] = {
        {"icon", L"Play", "bar"},
        {"bar", L"Play", "bar"},
        {"quiet", nullptr, nullptr},
        {"named", L"Set current position as start point", "named"},
        {"plain", nullptr, nullptr},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.at);
        const html::rect at = p.border_box(r.at);
        const std::optional<html::view::tooltip> tip = p.view.tooltip_at(at.left + 2, at.top + 2);
        if (!r.text) {
            EXPECT_FALSE(tip);
            continue;
        }
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip->text, r.text);
        EXPECT_EQ(tip->area, p.border_box(r.area));
    }
    EXPECT_FALSE(p.view.tooltip_at(250, 190)) << "below every element";
}

}  // namespace
