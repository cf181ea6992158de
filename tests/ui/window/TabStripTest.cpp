// Tab containers: the strip's layout as a row or a column, its buttons and
// labels, the separator lines of a page with the gap under its own button,
// and a whole GUI with nested windows, tabs, borders, caps, text and trails
// drawn through the redraw pass.

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/window/WindowDrawFixture.h"

namespace {

// Builds tab containers from GUI scripts, calls their layout, hit test and drawing, and compares
// the quads the test renderer recorded by box, colour and order. Container writes a strip of three
// pages and lets a test vary the container's rect and settings. Quads pile up in render.quads, so
// a test that draws again clears the list first, and a test that loads again reruns TearDown and
// SetUp.
std::string Container(const char* settings, const char* rect = "0, 0, 300, 200") {
    return std::string("windowDef Desktop {\n tabContainerDef Tabs { rect ") + rect + "\n" + settings +
           "  tabDef P0 { text \"One\" }\n  tabDef P1 { text \"Two\" }\n  tabDef P2 { text \"Three\" }\n }\n}\n";
}

TEST_F(WindowDrawTest, TheStripIsARowOrAColumnOfEqualButtons) {
    struct layoutCase_t {
        const char* settings;
        bool laidOut;
        std::vector<quadBox_t> buttons;
    };
    // The 300 units are shared by three buttons: 100 each, or (300 - 60) / 3 = 80 with margins of
    // 30. Margins of 200 on both sides leave no room and are ignored. Without tabheight the strip
    // is 20 high. The horizontal key makes a column: tabheight becomes the button width, 24, and
    // 500 is cut to the container's 300.
    const layoutCase_t cases[] = {
        {"  tabheight 24\n", true, {{0, 0, 100, 24}, {100, 0, 100, 24}, {200, 0, 100, 24}}},
        {"", true, {{0, 0, 100, 20}, {100, 0, 100, 20}, {200, 0, 100, 20}}},
        {"  tabheight 24\n  tabmargins 200 200\n", true, {{0, 0, 100, 24}, {100, 0, 100, 24}, {200, 0, 100, 24}}},
        {"  tabheight 24\n  tabmargins 30, 30\n", true, {{30, 0, 80, 24}, {110, 0, 80, 24}, {190, 0, 80, 24}}},
        {"  tabheight 24\n  horizontal yes\n", true,
         {{0, 0, 24, 200.0f / 3}, {0, 200.0f / 3, 24, 200.0f / 3}, {0, 400.0f / 3, 24, 200.0f / 3}}},
        {"  tabheight 500\n  horizontal 1\n", true,
         {{0, 0, 300, 200.0f / 3}, {0, 200.0f / 3, 300, 200.0f / 3}, {0, 400.0f / 3, 300, 200.0f / 3}}},
        {"  tabheight 24\n  horizontal off\n", true, {{0, 0, 100, 24}, {100, 0, 100, 24}, {200, 0, 100, 24}}},
    };
    for (const layoutCase_t& c : cases) {
        SCOPED_TRACE(c.settings);
        // A fresh fixture per case; the framework's own TearDown later matches the last SetUp
        // here.
        TearDown();
        SetUp();
        ASSERT_TRUE(Load(Container(c.settings)));
        zkWindow* tabs = Win("Tabs");
        ASSERT_EQ(tabs->CountTabs(), 3);
        zkTabStripLayout layout;
        ASSERT_EQ(tabs->LayoutTabStrip(tabs->drawRect, 3, layout), c.laidOut);
        for (int k = 0; k < 3; k++) {
            const zkRectangle b = layout.Button(tabs->drawRect, k);
            EXPECT_EQ((quadBox_t{b.x, b.y, b.w, b.h}), c.buttons[k]) << k;
        }
    }
    zkTabStripLayout layout;
    TearDown();
    SetUp();
    ASSERT_TRUE(Load(Container("", "0, 0, 300, 0")));
    // Zero height leaves no strip to lay out, and a tab count of zero reports false as well.
    EXPECT_FALSE(Win("Tabs")->LayoutTabStrip(Win("Tabs")->drawRect, 3, layout));
    EXPECT_FALSE(Win("Tabs")->LayoutTabStrip(Win("Tabs")->drawRect, 0, layout));
}

TEST_F(WindowDrawTest, TabHitsIncludeNearEdgesAndOnlyTheLastFarEdge) {
    ASSERT_TRUE(Load(Container("  tabheight 24\n")));
    zkWindow* tabs = Win("Tabs");
    // x 100 is both the end of button 0 and the start of button 1, and the later one gets it.
    // (300, 24) has no later button, so the far corner still counts for tab 2.
    const struct {
        float x, y;
        int tab;
    } hits[] = {{0, 0, 0}, {99.9f, 10, 0}, {100, 10, 1}, {300, 24, 2}, {300.5f, 10, -1}, {50, 25, -1}};
    for (const auto& h : hits) {
        EXPECT_EQ(tabs->TabHitTest(h.x, h.y), h.tab) << h.x << ", " << h.y;
    }
    // A page is not a container and answers -1 even at a point its container's strip would hit.
    EXPECT_EQ(Win("P0")->TabHitTest(0, 0), -1);
}

TEST_F(WindowDrawTest, TheStripDrawsEachButtonAndLabelThenTheContainersFont) {
    const auto big = std::make_unique<registeredFont_t>(*font);
    // The script's fonts/big is looked up with the language folder put in. The map holds a bare
    // pointer, so big has to outlive the drawing.
    render.fonts["fonts/english/big"] = big.get();
    ASSERT_TRUE(Load("windowDef Desktop {\n tabContainerDef Tabs { rect 0, 0, 300, 200\n"
                     "  tabheight 24\n"
                     "  tabDef P0 { text \"One\" font \"fonts/big\" backcolor 0, 1, 0, 1\n   buttonleftmat \"guis/cap\"\n  }\n"
                     "  tabDef P1 { text \"Two\" backcolor 0, 1, 0, 1\n   leftmat \"guis/cap\"\n  }\n"
                     "  tabDef P2 { text \"Six\" hovercolor 0, 0, 1, 1 }\n"
                     " }\n}\n"));
    zkWindow* tabs = Win("Tabs");
    gui.SetCursor(250.0f, 10.0f);
    ASSERT_EQ(Win("P0")->fontIndex, 1);
    tabs->UpdateTabs(false);
    ASSERT_EQ(tabs->activeTab, 0);
    // A font other than the container's is selected, so that the 0 below proves Draw set it back
    // itself.
    canvas.SelectFont(1);
    tabs->Draw(0, 0.0f, 0.0f);
    EXPECT_EQ(canvas.GetCurrentFont(), 0);
    EXPECT_EQ(DrawnText(), "OneTwoSix");
    // The tab under the cursor labels itself in its hover colour.
    const std::vector<recordedQuad_t> glyphs = Glyphs();
    ASSERT_EQ(glyphs.size(), 9u);
    EXPECT_EQ(glyphs[0].colour, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(glyphs[8].colour, (std::array<float, 4>{0, 0, 1, 1}));

    // Pages with a visible background colour fill their middles with it, active or not.
    int greenFills = 0;
    for (const recordedQuad_t& q : render.quads) {
        greenFills += !IsGlyph(q) && q.colour == std::array<float, 4>{0, 1, 0, 1} ? 1 : 0;
    }
    EXPECT_EQ(greenFills, 2);
    const std::vector<recordedQuad_t> caps = QuadsOf(Mat("guis/cap"));
    // Two pages with two caps each. The right cap is the left image reused with its s coordinates
    // swapped, and starts at 100 - 8 = 92.
    ASSERT_EQ(caps.size(), 4u);
    EXPECT_EQ(Box(caps[0]), quadBox_t({0, 0, 8, 24}));
    EXPECT_EQ(Box(caps[1]), quadBox_t({92, 0, 8, 24}));
    EXPECT_GT(caps[1].S(0), caps[1].S(2));
    // A page without images in a row gets the default button images.
    ASSERT_EQ(QuadsOf(Mat("guis/assets/menu/tabstrip.tga")).size(), 1u);
    // The third button starts at 200; between two caps of 8 its middle is 100 - 16 = 84 wide, from
    // 208.
    EXPECT_EQ(Box(QuadsOf(Mat("guis/assets/menu/tabstrip.tga"))[0]), quadBox_t({208, 0, 84, 24}));
    EXPECT_TRUE(QuadsOf(Mat("guis/assets/menu/tabstripactive.tga")).empty());

    // A container without pages draws nothing.
    render.quads.clear();
    zkWindow* empty = Win("P2");
    // Turns the childless page into a container without tabs.
    empty->SetDefinitionKeyword("tabContainerDef");
    empty->Draw(0, 0.0f, 0.0f);
    EXPECT_TRUE(render.quads.empty());
}

TEST_F(WindowDrawTest, ATopSeparatorGapsExactlyUnderItsOwnButton) {
    ASSERT_TRUE(Load("windowDef Desktop {\n tabContainerDef Tabs { rect 0, 0, 300, 200\n  tabheight 24\n"
                     "  sepcolor 1 0 0 1\n"
                     "  tabDef P0 { rect 0, 24, 300, 176 backcolor 0, 0, 0, 1 }\n"
                     "  tabDef P1 { rect 0, 24, 300, 176 backcolor 0, 0, 0, 1\n   separatorlines 9 9 9 9\n"
                     "   seperatorlines 1 2 3 0\n  }\n"
                     " }\n}\n"));
    zkWindow* page = Win("P1");
    page->DrawBorderAndFrame(page->drawRect);
    std::vector<quadBox_t> lines;
    for (const recordedQuad_t& q : render.quads) {
        lines.push_back(Box(q));
        // The page names no separator colour; the red comes from its container.
        EXPECT_EQ(q.colour, (std::array<float, 4>{1, 0, 0, 1}));
    }
    // The "seperator" spelling is asked first. Its button is
    // (150, 0, 150, 24): the top line stops under it, the
    // right line meets the button only at the corner it shares.
    const std::vector<quadBox_t> expected = {
        {0, 24, 1, 176}, {0, 24, 150, 2}, {297, 24, 3, 176},
    };
    // Widths 1 2 3 0 are left, top, right and bottom: the top line is cut from 300 to 150 long,
    // the right one starts at 300 - 3 = 297, and the zero bottom draws nothing.
    EXPECT_EQ(lines, expected);
}

TEST_F(WindowDrawTest, SeparatorLinesSkipMergedGaps) {
    struct lineCase_t {
        zkRectangle line;
        bool horizontal;
        std::vector<zkRectangle> gaps;
        std::vector<quadBox_t> pieces;
    };
    // Gaps may come unsorted and overlapping: 10..30 and 25..35 merge into 10..35, leaving 0..10,
    // 35..60 and 70..100. A gap nested in an earlier one must not pull its end back: after 10..50
    // and 20..30 the line resumes at 50. Touching counts as meeting: a gap starting at y 2 cuts a
    // line that ends at y 2, one at y 3 does not.
    const lineCase_t cases[] = {
        {{0, 0, 100, 2}, true, {}, {{0, 0, 100, 2}}},
        {{0, 0, 100, 2}, true, {{60, 0, 10, 5}, {10, 0, 20, 2}, {25, 1, 10, 2}}, {{0, 0, 10, 2}, {35, 0, 25, 2}, {70, 0, 30, 2}}},
        {{0, 0, 100, 2}, true, {{10, 0, 40, 2}, {20, 0, 10, 2}, {70, 0, 10, 2}}, {{0, 0, 10, 2}, {50, 0, 20, 2}, {80, 0, 20, 2}}},
        {{0, 0, 100, 2}, true, {{-5, 0, 200, 2}}, {}},
        {{0, 0, 100, 2}, true, {{10, 3, 20, 2}}, {{0, 0, 100, 2}}},
        {{0, 0, 100, 2}, true, {{10, 2, 20, 2}}, {{0, 0, 10, 2}, {30, 0, 70, 2}}},
        {{5, 0, 1, 50}, false, {{6, 10, 10, 10}}, {{5, 0, 1, 10}, {5, 20, 1, 30}}},
        {{5, 0, 1, 50}, false, {{7, 10, 10, 10}}, {{5, 0, 1, 50}}},
        {{5, 0, 0, 50}, false, {}, {}},
    };
    for (const lineCase_t& c : cases) {
        render.quads.clear();
        // With no gaps data() may be null, so the count of 0 has to keep it from being read.
        zkWindow::DrawSeparatorLine(&canvas, c.line, c.horizontal, zkVec4(1, 1, 1, 1), c.gaps.data(),
                                    static_cast<int>(c.gaps.size()));
        std::vector<quadBox_t> pieces;
        for (const recordedQuad_t& q : render.quads) {
            pieces.push_back(Box(q));
        }
        EXPECT_EQ(pieces, c.pieces) << c.line.x << " " << c.line.w << " gaps " << c.gaps.size();
    }
}

TEST_F(WindowDrawTest, AWholeGuiDrawsNestedWindowsTabsBordersCapsTextAndTrails) {
    ASSERT_TRUE(Load("windowDef Desktop {\n"
                     " rect 0, 0, 640, 480\n"
                     " backcolor 0, 0, 0, 1\n"
                     " windowDef Panel { rect 100, 50, 200, 100 bordersize 1 bordercolor 1, 1, 0, 1\n"
                     "  windowDef Button { rect 10, 10, 80, 20 text \"Go\" backcolor 0.5, 0.5, 0.5, 1\n"
                     "   leftmat \"guis/cap\"\n"
                     "  }\n"
                     " }\n"
                     " tabContainerDef Tabs { rect 300, 200, 300, 200\n  tabheight 24\n"
                     "  tabDef First { text \"A\" rect 0, 24, 300, 176\n"
                     "   windowDef Shown { rect 10, 40, 50, 20 text \"Yes\" }\n  }\n"
                     "  tabDef Second { text \"B\" rect 0, 24, 300, 176\n"
                     "   windowDef Hidden { rect 10, 40, 50, 20 text \"No\" }\n  }\n"
                     " }\n"
                     " splineDef Credits { rect 0, 400, 300, 40 text \"Z\" }\n"
                     "}\n"));
    // Starts the trail by hand, so that its age at the redraw is 25.
    Win("Credits")->trailStartTime = 0;
    gui.SetTime(25);
    desktop->Redraw(0.0f, 0.0f);

    ASSERT_FALSE(render.quads.empty());
    EXPECT_EQ(Box(render.quads[0]), quadBox_t({0, 0, 640, 480}));
    // The panel's border, then the button inside the panel's client area.
    bool border = false;
    for (const recordedQuad_t& q : render.quads) {
        border = border || (Box(q) == quadBox_t{100, 50, 1, 100} && q.colour == std::array<float, 4>{1, 1, 0, 1});
    }
    EXPECT_TRUE(border);
    const std::vector<recordedQuad_t> caps = QuadsOf(Mat("guis/cap"));
    ASSERT_EQ(caps.size(), 2u);
    // Panel 100,50 plus its border of 1 plus the button's 10,10 gives 111,61; the right cap starts
    // at 111 + 80 - 10 = 181.
    EXPECT_EQ(Box(caps[0]), quadBox_t({111, 61, 10, 20}));
    EXPECT_EQ(Box(caps[1]), quadBox_t({181, 61, 10, 20}));
    // Only the active page's children draw; the trail draws its copies.
    const std::string drawn = DrawnText();
    EXPECT_NE(drawn.find("Go"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("AB"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("Yes"), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find("No"), std::string::npos) << drawn;
    // The first match lies exactly six characters from the end: six copies, drawn last, with no
    // seventh before them.
    EXPECT_EQ(drawn.find("ZZZZZZ"), drawn.size() - 6) << drawn;
    // 300 + 10 across and 200 + 24 + 40 down: the container, page and window offsets added up.
    EXPECT_EQ(Win("Shown")->actualX, 310.0f);
    EXPECT_EQ(Win("Shown")->actualY, 264.0f);
    EXPECT_EQ(Win("Panel")->drawRect.x, 100.0f);  // the offsets are taken off again
    // The clip rectangles pushed during the redraw have been popped again.
    EXPECT_EQ(canvas.GetClipDepth(), 0);
}

}  // namespace
