/*
 * Loads small pages through the html_test::page fixture and checks what the engine reads from
 * markup and style, which URLs it asks the load-data handler for, when behaviors attach, where
 * boxes land, and how the tree is searched and rewritten. The fixture's constructor takes the
 * markup, then optionally a view width and height and a map from URL to the bytes the handler
 * answers with; the expected boxes here assume a default width of 300 pixels. Most tests change an
 * element through its API and then read boxes again, so each read must see a fresh layout.
 */
#include <gtest/gtest.h>

#include "support/page/page_fixture.h"

using html_test::page;

TEST(PageLoad, ReadsDashedPropertiesAndAttributesOfTheRoot) {
    // The root carries the same name both as a plain attribute and as a dashed style property, so
    // the two lookups must stay apart: the attribute reads 800, the style property 720.
    page p("\xEF\xBB\xBF<html client_min_width=800><style>html { -client_min_width: 720; -xp_caption_height: 54px; "
           "-client_max_width: none }</style><body>Hi</body></html>");
    html::element root = p.view.root();
    EXPECT_EQ(root.attribute("client_min_width"), L"800");
    EXPECT_EQ(root.style_attribute("-client_min_width"), L"720");
    EXPECT_EQ(root.style_attribute("-xp_caption_height"), L"54px");
    EXPECT_EQ(root.style_attribute("-client_max_width"), L"none");
    // A dashed property that no rule sets reads as no value at all, not as an empty string.
    EXPECT_EQ(root.style_attribute("-xp_round_corner"), std::nullopt);
    // The byte-order mark is not text of the page.
    EXPECT_EQ(root.select_first("body").inner_text(), L"Hi");
}

TEST(PageLoad, AnswersUrlsOnlyFromTheLoadDataHandler) {
    // Only res-vl:COMMON.css is in the handler's map, so only #a gets a rule; the file: import and
    // both images get no bytes back.
    page p("<style>@import url(res-vl:COMMON.css); @import url(file:///etc/hostname);</style>"
           "<body><div id=a>x</div><img id=i src='http://localhost/x.png'><img id=f src='file:///x.png'></body>",
           200, 100, {{"res-vl:COMMON.css", "#a { width: 33px; display: block }"}});
    EXPECT_EQ(p.border_box("a").width, 33);
    // Images the handler did not answer lay out with zero width.
    EXPECT_EQ(p.border_box("i").width, 0);
    EXPECT_EQ(p.border_box("f").width, 0);
    // The file: and http: URLs still show up in requested_urls, so they went to the handler rather
    // than being fetched or read by the engine itself.
    EXPECT_NE(std::find(p.requested_urls.begin(), p.requested_urls.end(), "file:///etc/hostname"), p.requested_urls.end());
    EXPECT_NE(std::find(p.requested_urls.begin(), p.requested_urls.end(), "http://localhost/x.png"), p.requested_urls.end());
}

TEST(PageLoad, BehaviorsAttachToAPageLaidOutAtTheViewsSize) {
    // Records the content-box width at the moment of attaching, which shows whether layout ran
    // before the behavior was attached.
    struct measuring : html::event_handler {
        void attached(const html::element& self) override {
            widths.push_back(self.location(html::box::content, html::relative_to::view).value_or(html::rect{}).width);
        }
        std::vector<int> widths;
    };
    auto behavior = std::make_shared<measuring>();
    html::view view(300, 100);
    // Every behavior name gets the same handler object, so every attach lands in one widths list.
    view.set_behavior_handler([&](const html::element&, const std::string&) { return behavior; });
    ASSERT_TRUE(view.load("<style>body { margin: 0 } div { behavior: x; margin: 0 10px }</style><body><div></div></body>"));
    // 300-pixel view, body margin 0, div margins 10 on each side: 300 - 10 - 10 = 280, recorded
    // exactly once.
    EXPECT_EQ(behavior->widths, std::vector<int>{280});
}

TEST(PageLayout, ReportsBoxesOfPositionedAndInlineBlockElements) {
    page p("<style>body { margin: 0 } #pad { padding: 10px }"
           "#fixed { position: fixed; right: 5px; top: 7px; width: 20px; height: 10px; border: 2px solid red }"
           "#abs { position: absolute; left: 30px; top: 40px; width: 50px; height: 5px; padding: 3px }"
           "#box { position: relative; margin: 5px; width: 200px; height: 100px }"
           ".ib { display: inline-block; width: 40px; height: 12px; margin-left: 4px }</style>"
           "<body><div id=pad><div id=box><div id=abs></div><span class=ib id=ib1></span><span class=ib id=ib2></span>"
           "<div id=fixed></div></div></div></body>");
    struct expected { const char* id; html::rect border; };
    // #pad's padding 10 plus #box's margin 5 put #box at 15,15. #fixed: 20 + 2 * 2 = 24 wide, 10 +
    // 4 = 14 high, right 5 in the view gives left 300 - 5 - 24 = 271. #abs is placed from #box: 15
    // + 30 and 15 + 40, 50 + 2 * 3 = 56 wide. The inline-blocks start at top 15, so #abs takes no
    // room in the flow; ib2 follows ib1's 40 pixels and its own 4-pixel margin.
    const expected cases[] = {
        {"fixed", {300 - 5 - 24, 7, 24, 14}},
        {"abs", {15 + 30, 15 + 40, 56, 11}},
        {"ib1", {15 + 4, 15, 40, 12}},
        {"ib2", {15 + 4 + 40 + 4, 15, 40, 12}},
    };
    for (const auto& c : cases) {
        html::rect found = p.border_box(c.id);
        EXPECT_EQ(found.left, c.border.left) << c.id;
        EXPECT_EQ(found.top, c.border.top) << c.id;
        EXPECT_EQ(found.width, c.border.width) << c.id;
        EXPECT_EQ(found.height, c.border.height) << c.id;
    }
    auto content = p.by_id("abs").location(html::box::content, html::relative_to::view);
    ASSERT_TRUE(content);
    // The content box lies inside the 3-pixel padding: 45 + 3 = 48.
    EXPECT_EQ(content->left, 48);
    EXPECT_EQ(content->width, 50);
}

TEST(PageLayout, HidingThroughTheStyleAttributeLaysThePageOutAgain) {
    page p("<style>body { margin: 0 } div { height: 20px }</style><body><div id=a>a</div><div id=b>b</div></body>");
    EXPECT_EQ(p.border_box("b").top, 20);
    p.by_id("a").set_style_attribute("display", L"none");
    // A hidden element has no location at all, not an empty rectangle.
    EXPECT_EQ(p.by_id("a").location(html::box::border, html::relative_to::view), std::nullopt);
    EXPECT_EQ(p.border_box("b").top, 0);
    EXPECT_EQ(p.by_id("a").style_attribute("display"), L"none");
    p.by_id("a").set_style_attribute("display", L"block");
    EXPECT_EQ(p.border_box("b").top, 20);
}

TEST(PageLayout, AttributesThatSelectorsTestRestyleThePage) {
    page p("<style>body { margin: 0 } div { height: 10px } .tab { width: 20px } .tab[selected] { width: 40px }"
           "#sw[value=End] + #next { display: none }</style>"
           "<body><div class=tab id=t></div><div id=sw value=Length></div><div id=next></div></body>");
    html::element tab = p.by_id("t");
    tab.set_style_attribute("height", L"15px");
    tab.set_attribute("selected", L"");
    EXPECT_EQ(p.border_box("t").width, 40);
    EXPECT_EQ(p.border_box("t").height, 15);  // the element's own style stays
    tab.remove_attribute("selected");
    EXPECT_EQ(p.border_box("t").width, 20);
    tab.set_attribute("class", L"other");
    // With no .tab class left, the div is a plain block and fills the 300-pixel view.
    EXPECT_EQ(p.border_box("t").width, 300);

    // A rule on the element's sibling.
    p.by_id("sw").set_attribute("value", L"End");
    // The rule tests the value of the previous sibling, so changing #sw's attribute must restyle
    // #next too.
    EXPECT_EQ(p.by_id("next").location(html::box::border, html::relative_to::view), std::nullopt);
    p.by_id("sw").set_attribute("value", L"Length");
    EXPECT_EQ(p.border_box("next").height, 10);
}

TEST(PageTree, FindsElementsAndReplacesTheirContent) {
    page p("<style>#list > li { height: 17px; display: block }</style><body><ul id=list></ul>"
           "<div id=x name=one></div><div id=y name=one></div></body>");
    EXPECT_EQ(p.view.root().find_first("name", L"one").attribute("id"), L"x");
    // Attribute values match case by case: ONE does not find one.
    EXPECT_FALSE(p.view.root().find_first("name", L"ONE"));
    EXPECT_EQ(p.view.root().select_all("div[name=one]").size(), 2u);

    // The new items are parsed from markup, styled by the existing #list > li rule and have &amp;
    // decoded.
    p.by_id("list").set_inner_html("<li id=first>a</li><li>b &amp; c</li>");
    ASSERT_EQ(p.by_id("list").children().size(), 2u);
    EXPECT_EQ(p.border_box("first").height, 17);
    // inner_text joins the text of the children with nothing between them.
    EXPECT_EQ(p.by_id("list").inner_text(), L"ab & c");

    // The message box's form: a byte-order mark, then lines joined by line breaks.
    p.by_id("x").set_inner_html("line one");
    const int one_line = p.border_box("x").height;
    // The byte-order mark adds no text and the br adds no character, yet the br still breaks the
    // line, doubling the height.
    p.by_id("x").set_inner_html("\xEF\xBB\xBFline one<br />line <i>two</i>");
    EXPECT_EQ(p.by_id("x").inner_text(), L"line oneline two");
    EXPECT_EQ(p.border_box("x").height, 2 * one_line);

    // set_inner_text takes its argument as text, so no b element is created.
    p.by_id("x").set_inner_text(L"<b>not markup</b>");
    EXPECT_EQ(p.by_id("x").inner_text(), L"<b>not markup</b>");
    EXPECT_TRUE(p.by_id("x").children().empty());
}
