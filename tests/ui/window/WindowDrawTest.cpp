// Window layout and drawing: rectangles with borders, inversion, screen
// alignment and empty rectangles; background fills, screen-edge images,
// button caps, frames and super-window frames; text with shadow and edit
// labels; trail animation; debug overlays.

#include <cmath>
#include <climits>
#include <string>
#include <vector>

#include "framework/CVarSystem.h"
#include "renderer/image/Image.h"
#include "renderer/image/ImageManager.h"
#include "renderer/material/Material.h"
#include "tests/ui/window/WindowDrawFixture.h"

namespace {

// Lays out and draws windows parsed from definition texts, then compares rectangles and recorded
// quads with numbers worked out by hand. A test loads a definition, fetches windows with Win,
// calls one drawing step or a whole Redraw, and picks quads out by index, material or glyph. The
// quad list is shared and keeps growing, so it is cleared between steps; Screen clears it too.
// WIDE_GAP is the width of one side bar when the 4:3 virtual screen sits on a 16:9 display, in
// virtual units: (1.3333 - 1) * 640 / 2 = 106.67.
constexpr float WIDE_GAP = (16.0f / 9.0f / (4.0f / 3.0f) - 1.0f) * 640.0f / 2.0f;

// Converts to the box type of the recorded quads, so layout checks get the same 0.01 tolerance and
// the same readable printout on failure.
quadBox_t RectBox(const zkRectangle& r) {
    return {r.x, r.y, r.w, r.h};
}

TEST_F(WindowDrawTest, RectanglesFollowBorderInversionAlignmentAndOffsets) {
    ASSERT_TRUE(Load("windowDef Desktop {\n"
                     " rect 0, 0, 640, 480\n"
                     " windowDef Bordered { rect 10, 10, 100, 50 bordersize 2 }\n"
                     " windowDef Inverted { rect 100, 100, 40, 20 invertrect 1 }\n"
                     " windowDef Shifted { rect 0, 0, 50, 50 textalignx 3 textaligny 4 }\n"
                     " windowDef Left { rect 20, 0, 100, 100 screenalignx left\n"
                     "  windowDef Inner { rect 5, 5, 10, 10 screenalignx left }\n"
                     " }\n"
                     " windowDef Right { rect 20, 0, 100, 100 screenalignx 2 }\n"
                     " windowDef Bottom { rect 0, 300, 10, 10 screenaligny bottom }\n"
                     "}\n"));
    zkWindow* bordered = Win("Bordered");
    // The border moves the client rectangle in by 2 and takes 2 off its size once, not once per
    // side: 100 becomes 98 and 50 becomes 48. The text rectangle repeats this with a fixed inset
    // of 2.
    EXPECT_EQ(RectBox(bordered->drawRect), quadBox_t({10, 10, 100, 50}));
    EXPECT_EQ(RectBox(bordered->clientRect), quadBox_t({12, 12, 98, 48}));
    EXPECT_EQ(RectBox(bordered->textRect), quadBox_t({14, 14, 96, 46}));
    // The origin is the centre of the rectangle: 10 + 100 / 2 = 60 across and 10 + 50 / 2 = 35
    // down.
    EXPECT_EQ(bordered->origin[0], 60.0f);
    EXPECT_EQ(bordered->origin[1], 35.0f);
    // An inverted rectangle is placed by its far corner, so the size is subtracted: 100 - 40 = 60
    // and 100 - 20 = 80.
    EXPECT_EQ(RectBox(Win("Inverted")->drawRect), quadBox_t({60, 80, 40, 20}));
    // The alignment offsets add to the inset of 2, giving 3 + 2 = 5 and 4 + 2 = 6, while the size
    // shrinks by the inset alone, from 50 to 48.
    EXPECT_EQ(RectBox(Win("Shifted")->textRect), quadBox_t({5, 6, 48, 48}));

    struct alignCase_t {
        int width, height;
        float left, inner, right, bottomY;
    };
    // On 16:9, Left goes to 20 - 106.67 = -86.67 and Right to 126.67. Bottom stays at 300 because
    // such a screen has no bars above or below.
    const alignCase_t screens[] = {
        {640, 480, 20.0f, 5.0f, 20.0f, 300.0f},
        {1280, 720, 20.0f - WIDE_GAP, 5.0f, 20.0f + WIDE_GAP, 300.0f},
    };
    for (const alignCase_t& s : screens) {
        SCOPED_TRACE(s.width);
        Screen(s.width, s.height);
        // The alignment offsets depend on the screen, so each window is laid out again after
        // Screen has set the new size.
        for (const char* name : {"Left", "Inner", "Right", "Bottom"}) {
            Win(name)->CalcClientRect(0.0f, 0.0f);
        }
        EXPECT_NEAR(Win("Left")->drawRect.x, s.left, 0.01f);
        // Moved with its aligned parent, not again.
        EXPECT_NEAR(Win("Inner")->drawRect.x, s.inner, 0.01f);
        EXPECT_NEAR(Win("Right")->drawRect.x, s.right, 0.01f);
        EXPECT_NEAR(Win("Bottom")->drawRect.y, s.bottomY, 0.01f);
    }

    // The subtree's positions, laid out without drawing.
    desktop->UpdateActualPositions(0.0f, 0.0f);
    // The 16:9 screen of the last round is still set. actualX adds up the parents, about -86.67 +
    // 5 = -81.67, while drawRect stays relative to the parent and remains 5.
    EXPECT_NEAR(Win("Inner")->actualX, Win("Left")->clientRect.x + 5.0f, 0.01f);
    EXPECT_NEAR(Win("Inner")->actualY, 5.0f, 0.01f);
    EXPECT_NEAR(Win("Inner")->drawRect.x, 5.0f, 0.01f);

    // An empty rectangle keeps the previous text rectangle.
    bordered->rect = zkRectangle();
    bordered->CalcClientRect(0.0f, 0.0f);
    EXPECT_EQ(RectBox(bordered->textRect), quadBox_t({14, 14, 96, 46}));
    EXPECT_EQ(RectBox(bordered->clientRect), quadBox_t({0, 0, 0, 0}));
}

TEST_F(WindowDrawTest, BackgroundFillsOnlyVisibleColoursAndDrawsItsMaterial) {
    ASSERT_TRUE(Load("windowDef Desktop {\n"
                     " windowDef Clear { rect 0, 0, 50, 50 backcolor 1, 0, 0, 0 }\n"
                     " windowDef Half { rect 5, 6, 50, 40 backcolor 1, 0, 0, 0.5 }\n"
                     " windowDef Pictured { rect 0, 0, 64, 32 background \"guis/pic\" matcolor 1, 1, 1, 0.25 "
                     "matscalex 2 }\n"
                     " windowDef Flat { rect 0, 0, 0, 10 backcolor 1, 1, 1, 1 }\n"
                     " superWindowDef Inset { rect 10, 10, 100, 100 backcolor 1, 1, 1, 1\n"
                     "  cornermat \"guis/corner\"\n  margins 2, 3, 4, 5\n }\n"
                     " windowDef Plain { rect 10, 10, 100, 100 backcolor 1, 1, 1, 1\n"
                     "  cornermat \"guis/corner\"\n  margins 2, 3, 4, 5\n }\n"
                     "}\n"));
    // One window has a background colour with zero alpha and the other has zero width; neither may
    // leave a quad.
    Win("Clear")->DrawBackground(Win("Clear")->drawRect);
    Win("Flat")->DrawBackground(Win("Flat")->drawRect);
    EXPECT_TRUE(render.quads.empty());
    Win("Half")->DrawBackground(Win("Half")->drawRect);
    ASSERT_EQ(render.quads.size(), 1u);
    EXPECT_EQ(Box(render.quads[0]), quadBox_t({5, 6, 50, 40}));
    EXPECT_EQ(render.quads[0].colour, (std::array<float, 4>{1, 0, 0, 0.5f}));
    render.quads.clear();
    Win("Pictured")->DrawBackground(Win("Pictured")->drawRect);
    const std::vector<recordedQuad_t> pic = QuadsOf(Mat("guis/pic"));
    ASSERT_EQ(pic.size(), 1u);
    EXPECT_EQ(Box(pic[0]), quadBox_t({0, 0, 64, 32}));
    // A horizontal material scale of 2 makes the texture coordinate run to 2, which shows the
    // picture twice across the same box.
    EXPECT_EQ(pic[0].S(2), 2.0f);
    EXPECT_EQ(pic[0].colour[3], 0.25f);

    // A framed super window insets its background by its margins; other windows do not.
    render.quads.clear();
    Win("Inset")->DrawBackground(Win("Inset")->drawRect);
    Win("Plain")->DrawBackground(Win("Plain")->drawRect);
    ASSERT_EQ(render.quads.size(), 2u);
    // The margins are read as left, right, top, bottom: x is 10 + 2, y is 10 + 4, the width is 100
    // - 2 - 3 = 95 and the height is 100 - 4 - 5 = 91.
    EXPECT_EQ(Box(render.quads[0]), quadBox_t({12, 14, 95, 91}));
    EXPECT_EQ(Box(render.quads[1]), quadBox_t({10, 10, 100, 100}));
}

// The GUI skip setting: 1 neither ticks nor draws, 2 ticks without drawing,
// 3 draws without ticking.
TEST_F(WindowDrawTest, TheSkipSettingDecidesBetweenTickingAndDrawing) {
    // The script leaves a mark in the GUI state when time zero is processed, which makes ticking
    // visible separately from drawing.
    ASSERT_TRUE(Load("windowDef Desktop { rect 0, 0, 640, 480 backcolor 1, 1, 1, 1\n"
                     "  onTime 0 { set \"gui::ticked\" 1 ; }\n"
                     "}\n"));
    const struct {
        const char* skip;
        bool ticks;
        bool draws;
    } cases[] = {{"0", true, true}, {"1", false, false}, {"2", true, false}, {"3", false, true}};
    int time = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skip);
        cvars->SetString("r_skipGuiShaders", c.skip);
        // The clock is set before ResetTime so that the timeline restarts at this moment, and then
        // moved on by a second so that the event at 0 is due in Redraw. Deleting the key keeps the
        // mark of an earlier row from counting for this one.
        gui.SetTime(time);
        desktop->ResetTime(0);
        gui.GetStateDict().Delete("ticked");
        render.quads.clear();
        time += 1000;
        gui.SetTime(time);
        desktop->Redraw(0.0f, 0.0f);
        EXPECT_EQ(gui.GetStateDict().GetString("ticked")[0] == '1', c.ticks);
        EXPECT_EQ(!render.quads.empty(), c.draws);
    }
    cvars->SetString("r_skipGuiShaders", "0");
}

// A GUI drawn on a surface of the world is sorted among the world's surfaces by its materials' sort: everything
// it draws takes the GUI sort, the canvas's own fills, borders, pointers and scroll bars too, or a window's
// coloured fill would land over the pictures and text drawn after it.
TEST_F(WindowDrawTest, EveryMaterialTheCanvasDrawsWithTakesTheGuiSort) {
    ASSERT_TRUE(Load("windowDef Desktop {\n"
                     " windowDef Framed { rect 10, 10, 100, 50 backcolor 0, 0, 1, 1 bordersize 2 "
                     "bordercolor 1, 1, 1, 1 }\n"
                     "}\n"));
    Win("Framed")->DrawBackground(Win("Framed")->drawRect);
    canvas.OutlineRect(10, 10, 100, 50, 2, zkVec4(1, 1, 1, 1));
    for (int shape = 0; shape < zkGuiCanvas::POINTER_SHAPES; shape++) {
        // DrawPointer takes the position by address, so each shape gets its own fresh pair instead
        // of whatever the previous call left.
        float x = 20.0f;
        float y = 20.0f;
        canvas.SetPointerShape(shape);
        canvas.DrawPointer(&x, &y, 15.0f);
    }
    // One quad for the fill, four for the sides of the outline and one for each pointer shape.
    ASSERT_EQ(render.quads.size(), 1u + 4u + zkGuiCanvas::POINTER_SHAPES);
    for (const recordedQuad_t& quad : render.quads) {
        ASSERT_NE(quad.material, nullptr);
        EXPECT_EQ(quad.material->sort, -2.0f) << quad.material->GetName();
    }
    // No scroll bar is drawn in this test, so its materials are asked for directly.
    for (int i = 0; i < zkGuiCanvas::SCROLLBAR_MATERIALS; i++) {
        ASSERT_NE(canvas.GetScrollbarMaterial(i), nullptr);
        EXPECT_EQ(canvas.GetScrollbarMaterial(i)->sort, -2.0f) << canvas.GetScrollbarMaterial(i)->GetName();
    }
}

TEST_F(WindowDrawTest, ScreenEdgesFillTheBarsWithTheAdjoiningPartOfEachImage) {
    ASSERT_TRUE(Load("windowDef Desktop {\n"
                     " windowDef Wide { rect 0, 0, 640, 480 backgroundLeft \"guis/l\" backgroundRight \"guis/r\"\n"
                     "  backgroundTop \"guis/t\" backgroundBottom \"guis/b\" }\n"
                     "}\n"));
    zkWindow* wide = Win("Wide");
    // 16:9: bars left and right. The virtual screen maps to render x * 0.75 + 80.
    Screen(1280, 720);
    wide->DrawBackground(wide->drawRect);
    // The bar as a fraction of the image: 106.67 / 640 is one sixth. The left bar shows the last
    // sixth of its image, s from 0.8333 to 1, and the right bar the first sixth, so both continue
    // the picture at the edge they touch.
    const float f = WIDE_GAP / 640.0f;
    std::vector<recordedQuad_t> left = QuadsOf(Mat("guis/l"));
    std::vector<recordedQuad_t> right = QuadsOf(Mat("guis/r"));
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_TRUE(QuadsOf(Mat("guis/t")).empty());
    // The bar of 106.67 virtual units is 106.67 * 0.75 = 80 in render space. The right one begins
    // where the virtual screen ends, at 640 * 0.75 + 80 = 560.
    EXPECT_EQ(Box(left[0]), quadBox_t({0, 0, 80, 480}));
    EXPECT_NEAR(left[0].S(0), 1.0f - f, 1e-5f);
    EXPECT_NEAR(left[0].S(2), 1.0f, 1e-5f);
    EXPECT_EQ(Box(right[0]), quadBox_t({560, 0, 80, 480}));
    EXPECT_NEAR(right[0].S(0), 0.0f, 1e-5f);
    EXPECT_NEAR(right[0].S(2), f, 1e-5f);

    // A tall screen: bars above and below, t instead of s.
    Screen(640, 640);
    wide->DrawBackground(wide->drawRect);
    const std::vector<recordedQuad_t> top = QuadsOf(Mat("guis/t"));
    const std::vector<recordedQuad_t> bottom = QuadsOf(Mat("guis/b"));
    ASSERT_EQ(top.size(), 1u);
    ASSERT_EQ(bottom.size(), 1u);
    EXPECT_TRUE(QuadsOf(Mat("guis/l")).empty());
    // A square screen as wide as the 640 virtual units is also 640 of them high, which leaves (640
    // - 480) / 2 = 80 above and below, one sixth of the image height.
    const float g = 80.0f / 480.0f;
    EXPECT_NEAR(top[0].T(0), 1.0f - g, 1e-5f);
    EXPECT_NEAR(top[0].T(2), 1.0f, 1e-5f);
    EXPECT_NEAR(bottom[0].T(2), g, 1e-5f);

    // A transparent material colour draws no bars.
    Screen(1280, 720);
    // The colour is changed on the window itself after loading; DrawBackground reads it anew on
    // the next call.
    wide->matColor = zkVec4(1, 1, 1, 0);
    wide->DrawBackground(wide->drawRect);
    EXPECT_TRUE(render.quads.empty());
}

TEST_F(WindowDrawTest, ALoneLeftCapIsMirroredOnTheRightButALeftFrameSideIsNot) {
    ASSERT_TRUE(Load("windowDef Desktop {\n"
                     " windowDef Caps { rect 0, 0, 100, 20 backcolor 0, 0, 1, 1 leftmat \"guis/cap\" }\n"
                     " windowDef Framed { rect 0, 0, 100, 100 matcolor 1, 0.5, 1, 1\n"
                     "  topmat \"guis/top\"\n  leftmat \"guis/side\"\n }\n"
                     "}\n"));
    zkWindow* caps = Win("Caps");
    caps->DrawBackground(caps->drawRect);
    // The order is fill, left cap, middle, right cap, which is why the middle is found at index 2
    // below.
    ASSERT_EQ(render.quads.size(), 4u);
    EXPECT_EQ(Box(render.quads[0]), quadBox_t({0, 0, 100, 20}));  // the fill
    const std::vector<recordedQuad_t> cap = QuadsOf(Mat("guis/cap"));
    ASSERT_EQ(cap.size(), 2u);
    EXPECT_EQ(Box(cap[0]), quadBox_t({0, 0, 10, 20}));
    EXPECT_LT(cap[0].S(0), cap[0].S(2));
    EXPECT_EQ(Box(cap[1]), quadBox_t({90, 0, 10, 20}));
    // Descending s means the picture is mirrored; on the left cap s ascends.
    EXPECT_GT(cap[1].S(0), cap[1].S(2));
    // Without a middle material the middle is filled with the background colour.
    EXPECT_EQ(Box(render.quads[2]), quadBox_t({10, 0, 80, 20}));
    EXPECT_EQ(render.quads[2].colour, (std::array<float, 4>{0, 0, 1, 1}));

    render.quads.clear();
    zkWindow* framed = Win("Framed");
    framed->DrawBackground(framed->drawRect);
    EXPECT_TRUE(render.quads.empty());  // frame materials: no caps
    framed->DrawBorderAndFrame(framed->drawRect);
    const std::vector<recordedQuad_t> top = QuadsOf(Mat("guis/top"));
    const std::vector<recordedQuad_t> side = QuadsOf(Mat("guis/side"));
    ASSERT_EQ(top.size(), 2u);
    // The frame keeps 16 units free at each corner even though no corner material is given, so the
    // edge is 100 - 2 * 16 = 68 long. Edges are 4 thick, which puts the opposite ones at 100 - 4 =
    // 96.
    EXPECT_EQ(Box(top[0]), quadBox_t({16, 0, 68, 4}));
    EXPECT_EQ(Box(top[1]), quadBox_t({16, 96, 68, 4}));
    EXPECT_GT(top[1].T(0), top[1].T(2));  // the top drawn upside down at the bottom
    ASSERT_EQ(side.size(), 2u);
    EXPECT_EQ(Box(side[0]), quadBox_t({0, 16, 4, 68}));
    EXPECT_EQ(Box(side[1]), quadBox_t({96, 16, 4, 68}));
    // The left image is reused on the right with s still ascending, unlike the cap above, and it
    // takes the window's material colour.
    EXPECT_LT(side[1].S(0), side[1].S(2));
    EXPECT_EQ(side[1].colour, (std::array<float, 4>{1, 0.5f, 1, 1}));
}

TEST_F(WindowDrawTest, ABorderIsAnOutlineInTheBorderColour) {
    ASSERT_TRUE(Load("windowDef Desktop {\n"
                     " windowDef Bordered { rect 10, 10, 100, 50 bordersize 2 bordercolor 0, 1, 0, 1 }\n"
                     " windowDef Unseen { rect 10, 10, 100, 50 bordersize 2 }\n"
                     "}\n"));
    // A border size without a border colour draws nothing.
    Win("Unseen")->DrawBorderAndFrame(Win("Unseen")->drawRect);
    EXPECT_TRUE(render.quads.empty());
    Win("Bordered")->DrawBorderAndFrame(Win("Bordered")->drawRect);
    ASSERT_EQ(render.quads.size(), 4u);
    // The upright sides come first, each over the full height. The right one starts at 10 + 100 -
    // 2 = 108.
    EXPECT_EQ(Box(render.quads[0]), quadBox_t({10, 10, 2, 50}));
    EXPECT_EQ(Box(render.quads[1]), quadBox_t({108, 10, 2, 50}));
    EXPECT_EQ(render.quads[0].colour, (std::array<float, 4>{0, 1, 0, 1}));
}

TEST_F(WindowDrawTest, ASuperWindowLowerThanItsCornerDrawsOnlyItsBottomHalf) {
    struct superCase_t {
        const char* rect;
        std::vector<quadBox_t> corners, edges, sides;
    };
    // In the first case the window is 10 high and the corner 16, so the bottom corners are placed
    // at 10 - 16 = -6, the bottom edge at 10 - 4 = 6, and no room is left for sides. In the
    // second, the far corners start at 100 - 16 = 84 and the edges between corners are 100 - 32 =
    // 68 long.
    const superCase_t cases[] = {
        {"0, 0, 100, 10",
         {{0, -6, 16, 16}, {84, -6, 16, 16}},
         {{16, 6, 68, 4}},
         {}},
        {"0, 0, 100, 100",
         {{0, 0, 16, 16}, {84, 0, 16, 16}, {0, 84, 16, 16}, {84, 84, 16, 16}},
         {{16, 0, 68, 4}, {16, 96, 68, 4}},
         {{0, 16, 4, 68}, {96, 16, 4, 68}}},
    };
    for (const superCase_t& c : cases) {
        SCOPED_TRACE(c.rect);
        // Each case gets a new GUI. The framework has already called SetUp once and will call
        // TearDown once more, so tearing down first keeps the calls paired.
        TearDown();
        SetUp();
        ASSERT_TRUE(Load(std::string("windowDef Desktop {\n superWindowDef S { rect ") + c.rect +
                         "\n  cornermat \"guis/corner\"\n  topmat \"guis/top\"\n  leftmat \"guis/side\"\n"
                         "  cornersize 16 16\n  matcolor 1, 0, 0, 1\n }\n}\n"));
        zkWindow* s = Win("S");
        s->DrawBorderAndFrame(s->drawRect);
        // Collects the boxes of one material in drawing order, so the expected lists depend on
        // order too. It also checks that the pieces stay white: the red matcolor of the definition
        // does not tint the frame of a super window.
        auto boxes = [&](const char* material) {
            std::vector<quadBox_t> found;
            for (const recordedQuad_t& q : QuadsOf(Mat(material))) {
                found.push_back(Box(q));
                EXPECT_EQ(q.colour, (std::array<float, 4>{1, 1, 1, 1}));
            }
            return found;
        };
        EXPECT_EQ(boxes("guis/corner"), c.corners);
        EXPECT_EQ(boxes("guis/top"), c.edges);
        EXPECT_EQ(boxes("guis/side"), c.sides);
    }
}

TEST_F(WindowDrawTest, WithoutACornerSizeCornersTakeTheCornerImagesSize) {
    // "_flat" names no declaration: its implicit material shows that intrinsic
    // image. Without GL nothing is loaded, so the test gives it the size a
    // loaded 24 x 8 picture would have.
    imageManager->Init();
    ASSERT_TRUE(Load("windowDef Desktop {\n superWindowDef S { rect 0, 0, 100, 100\n"
                     "  cornermat \"_flat\"\n  matcolor 1, 0, 0, 1\n }\n"
                     " superWindowDef D { rect 0, 0, 100, 100\n  cornermat \"guis/unloaded\"\n }\n}\n"));
    ASSERT_EQ(Mat("_flat")->GetNumStages(), 1);
    zkImage* image = Mat("_flat")->GetStage(0)->texture.image;
    ASSERT_NE(image, nullptr);
    // The size is set after loading and still counts, so the corner size must be taken from the
    // image when the frame is drawn, not when the definition is parsed.
    image->opts.width = 24;
    image->opts.height = 8;
    zkWindow* s = Win("S");
    s->DrawBorderAndFrame(s->drawRect);
    const std::vector<recordedQuad_t> corners = QuadsOf(Mat("_flat"));
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_EQ(Box(corners[0]), quadBox_t({0, 0, 24, 8}));
    // The last corner is the bottom right one: 100 - 24 = 76 and 100 - 8 = 92.
    EXPECT_EQ(Box(corners[3]), quadBox_t({76, 92, 24, 8}));

    // An image of unknown size keeps the 16 x 16 fallback.
    render.quads.clear();
    zkWindow* d = Win("D");
    d->DrawBorderAndFrame(d->drawRect);
    const std::vector<recordedQuad_t> fallback = QuadsOf(Mat("guis/unloaded"));
    ASSERT_FALSE(fallback.empty());
    EXPECT_EQ(Box(fallback[0]), quadBox_t({0, 0, 16, 16}));
    imageManager->Shutdown();
}

TEST_F(WindowDrawTest, TextDrawsItsShadowFirstAndEditLabelsOnlyWithText) {
    ASSERT_TRUE(Load("windowDef Desktop {\n"
                     " windowDef T { rect 0, 0, 200, 50 text \"^1Hi\" shadow 2 forecolor 1, 0, 0, 0.5 }\n"
                     " windowDef Empty { rect 0, 0, 200, 50 backcolor 1, 1, 1, 1 }\n"
                     "}\n"));
    zkWindow* t = Win("T");
    t->Draw(0, 0.0f, 0.0f);
    const std::vector<recordedQuad_t> glyphs = Glyphs();
    // Two letters, drawn once as shadow and once as text. The colour code "^1" takes no glyphs.
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_EQ(DrawnText(), "HiHi");
    // The shadow is black but keeps the alpha of the text, so a fading text fades together with
    // its shadow.
    EXPECT_EQ(glyphs[0].colour, (std::array<float, 4>{0, 0, 0, 0.5f}));
    // Glyph 0 is the shadow of glyph 2, and the shadow value of 2 is its offset to the right.
    EXPECT_NEAR(glyphs[0].X(0) - glyphs[2].X(0), 2.0f, 1e-4f);
    EXPECT_EQ(glyphs[2].colour[3], 0.5f);

    cvarSystem->SetBool("gui_edit", true);
    render.quads.clear();
    Win("Empty")->Draw(0, 0.0f, 0.0f);
    // Draw covers the text and its labels but not the background, so the white backcolor of this
    // window leaves no quad either.
    EXPECT_TRUE(render.quads.empty());
    t->Draw(0, 0.0f, 0.0f);
    const std::string drawn = DrawnText();
    EXPECT_NE(drawn.find("x: 0  y: 0"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("w: 200  h: 50"), std::string::npos) << drawn;
    // Switched off again because the setting belongs to the global cvar system and would add
    // labels to later drawing.
    cvarSystem->SetBool("gui_edit", false);
}

TEST_F(WindowDrawTest, TrailsEndAfterTheirTimeWithCopiesTenMillisecondsApart) {
    ASSERT_TRUE(Load("windowDef Desktop {\n creditDef C { rect 0, 0, 300, 50 text \"A\" }\n}\n"));
    zkWindow* c = Win("C");
    // Restarts the trail at time zero on each call, because a finished animation resets
    // trailStartTime, and draws one frame at the given time. It also checks that the glyph scatter
    // mode does not stay on after Draw.
    auto drawAt = [&](int time) {
        c->trailStartTime = 0;
        gui.SetTime(time);
        render.quads.clear();
        c->Draw(time, 0.0f, 0.0f);
        EXPECT_FALSE(canvas.IsGlyphScatterActive());
        return Glyphs();
    };
    EXPECT_TRUE(drawAt(0).empty());
    // Drawing nothing at time zero does not count as finished; the trail is still running.
    EXPECT_EQ(c->trailStartTime, 0);

    // At 25 msec: copies 2 and 1 at 5 and 15 msec, then the main copy. Early
    // in its flight each glyph shows as a ghost (0.32 of the copy's alpha)
    // and the glyph itself (0.18).
    const std::vector<recordedQuad_t> early = drawAt(25);
    // The alpha climbs from 0.22 towards 1 over a thousand msec and is scaled by the copy's own
    // strength. For copy 2 at 5 msec this is (0.0039 + 0.22) * 0.366 = 0.0819, of which the ghost
    // shows 0.32, about 0.0262.
    auto copyAlpha = [](float t, float a) { return (t / 1000.0f * 0.78f + 0.22f) * a; };
    const float expected[] = {copyAlpha(5, 0.9f * 0.34f + 0.06f), copyAlpha(15, 0.4f),
                              copyAlpha(25, 0.025f * 0.8f + 0.2f)};
    // Three copies of one letter, each drawn as ghost and glyph. Copy 2 has waited 20 msec and
    // copy 1 has waited 10, so at 25 they are 5 and 15 msec into their flight.
    ASSERT_EQ(early.size(), 6u);
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(early[2 * i].colour[3], expected[i] * 0.32f, 1e-5f);
        EXPECT_NEAR(early[2 * i + 1].colour[3], expected[i] * 0.18f, 1e-5f);
    }

    // At 1099 msec all ten copies and the main one still draw.
    EXPECT_GE(drawAt(1099).size(), 11u);
    EXPECT_EQ(c->trailStartTime, 0);
    // At 1100 msec the animation is over and the text is drawn plainly.
    const std::vector<recordedQuad_t> done = drawAt(1100);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].colour[3], 1.0f);
    // The start time of -1 marks that no trail is running, so later draws stay plain.
    EXPECT_EQ(c->trailStartTime, -1);
}

TEST_F(WindowDrawTest, TrailCountsBeyondTheIntRangeTakeTheirLimits) {
    ASSERT_TRUE(Load("windowDef Desktop {\n creditDef C { rect 0, 0, 300, 50 text \"A\"\n"
                     "  float trails 1e30 float splinePoints -1e30 }\n}\n"));
    zkWindow* c = Win("C");
    c->trailStartTime = 0;
    // A thousand copies ten msec apart: the animation ends after 11 seconds.
    for (const int time : {10999, 11000}) {
        EXPECT_EQ(c->trailStartTime, 0) << time;
        gui.SetTime(time);
        render.quads.clear();
        c->Draw(time, 0.0f, 0.0f);
    }
    EXPECT_EQ(c->trailStartTime, -1);
    EXPECT_EQ(Glyphs().size(), 1u);
}

TEST_F(WindowDrawTest, DebugOverlaysOutlineOrPrintTheRectangles) {
    ASSERT_TRUE(Load("windowDef Desktop {\n windowDef D { rect 10, 20, 300, 100 }\n}\n"));
    zkWindow* d = Win("D");
    cvarSystem->SetInteger("gui_debug", 1);
    d->DebugDraw(0, 0.0f, 0.0f);
    // Setting 1 draws a red outline, one unit thick, as four strips.
    ASSERT_EQ(render.quads.size(), 4u);
    EXPECT_EQ(Box(render.quads[0]), quadBox_t({10, 20, 1, 100}));
    EXPECT_EQ(render.quads[0].colour, (std::array<float, 4>{1, 0, 0, 1}));
    render.quads.clear();
    cvarSystem->SetInteger("gui_debug", 2);
    d->DebugDraw(0, 0.0f, 0.0f);
    const std::string drawn = DrawnText();
    // Searching backwards from position 0 can match only at the start, so this asks that the
    // printed text begins with the rectangle.
    EXPECT_EQ(drawn.rfind("Rect: 10.0, 20.0, 300.0, 100.0", 0), 0u) << drawn;
    EXPECT_NE(drawn.find("Client Rect: 10.0"), std::string::npos) << drawn;
    // The overlay must leave clipping on for whatever is drawn after it.
    EXPECT_TRUE(canvas.clippingEnabled);
    cvarSystem->SetInteger("gui_debug", 0);
}

// Sizes computed by a GUI's expressions can overflow to an infinity or to
// not a number; text of such a size is measured in whole pixels held inside
// the int range, and the rest of the frame still draws.
TEST_F(WindowDrawTest, TextOfOverflowingSizesDrawsAndTheFrameGoesOn) {
    // Seven factors of a million make 1e42, past the float limit of about 3.4e38, so the
    // expression evaluates to infinity. Subtracting two such values, as the second row does, gives
    // not a number.
    constexpr const char* HUGE = "1000000 * 1000000 * 1000000 * 1000000 * 1000000 * 1000000 * 1000000";
    const struct {
        const char* name;
        std::string entries;
    } cases[] = {
        {"infinite scale", std::string("textscale ") + HUGE},
        {"scale not a number", std::string("textscale (") + HUGE + ") - (" + HUGE + ")"},
        {"infinite width", std::string("rect 0, 0, ") + HUGE + ", 50"},
        {"negative infinite width", std::string("rect 0, 0, -1 * ") + HUGE + ", 50"},
        {"infinite height and scale", std::string("rect 0, 0, 100, ") + HUGE + " textscale " + HUGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string definition = "windowDef Desktop { rect 0, 0, 640, 480\n"
                                       " windowDef T { rect 0, 0, 200, 50 text \"some words to wrap\" " +
                                       c.entries +
                                       " }\n"
                                       " windowDef After { rect 300, 300, 20, 20 backcolor 1, 1, 1, 1 }\n"
                                       "}\n";
        ASSERT_TRUE(Load(definition.c_str()));
        // Clears the quads as well, so the After window of an earlier row cannot satisfy this one.
        Screen(640, 480);
        desktop->Redraw(0.0f, 0.0f);
        // After follows T in the definition, so finding its fill shows that the frame went on past
        // the window with the overflowing size.
        bool afterDrawn = false;
        for (const recordedQuad_t& quad : render.quads) {
            afterDrawn = afterDrawn || Box(quad) == quadBox_t{300, 300, 20, 20};
        }
        EXPECT_TRUE(afterDrawn);
    }
}

// Coordinates shown as integers, and the integer sums that turn screen points
// into window points, stop at the ends of the int range for positions that
// overflowed to an infinity.
TEST_F(WindowDrawTest, CoordinatesOfOverflowingPositionsStopAtTheEndsOfTheIntRange) {
    constexpr const char* HUGE = "1000000 * 1000000 * 1000000 * 1000000 * 1000000 * 1000000 * 1000000";
    const std::string definition = std::string("windowDef Desktop { rect 0, 0, 640, 480\n"
                                               " windowDef T { showcoords 1 rect ") +
                                   HUGE + ", -1 * " + HUGE + ", 10, 10 }\n}\n";
    ASSERT_TRUE(Load(definition.c_str()));
    Screen(640, 480);
    desktop->Redraw(0.0f, 0.0f);
    // The infinite x prints as the largest int, and y, at minus infinity, begins like the smallest
    // one, -2147483648.
    EXPECT_NE(DrawnText().find("x: 2147483647 y: -214"), std::string::npos) << DrawnText();
    // The editor's labels print the same numbers, off the screen.
    cvarSystem->SetBool("gui_edit", true);
    Win("T")->Draw(0, 0.0f, 0.0f);
    cvarSystem->SetBool("gui_edit", false);
    float point[2] = {0.0f, 0.0f};
    Win("T")->ScreenToClient(point);
    // ScreenToClient subtracts the window position, which is held at the int limits. The limits
    // are converted to float before the minus sign, since negating INT_MIN as an int would
    // overflow.
    EXPECT_EQ(point[0], -static_cast<float>(INT_MAX));
    EXPECT_EQ(point[1], -static_cast<float>(INT_MIN));
    // Both conversions work in place, so the point has to be set back to zero before the second
    // one.
    point[0] = point[1] = 0.0f;
    Win("T")->ClientToScreen(point);
    EXPECT_EQ(point[0], static_cast<float>(INT_MAX));
    EXPECT_EQ(point[1], static_cast<float>(INT_MIN));
}

// The pointer is small on a menu's desktop and large on a GUI shown in the world.
TEST_F(WindowDrawTest, TheCursorIsDrawnSmallOnMenusAndLargeElsewhere) {
    ASSERT_TRUE(Load("windowDef Desktop { rect 0, 0, 640, 480 }\n"));
    gui.SetCursor(100.0f, 120.0f);
    gui.DrawCursor();
    // The flag is set between the two draws, so the first quad is the large pointer of a world GUI
    // and the second the small one of a menu, in the order of the sizes below.
    desktop->SetFlag(WINFLAG_MENUGUI);
    gui.DrawCursor();
    ASSERT_EQ(render.quads.size(), 2u);
    const float sizes[] = {64.0f, 15.0f};
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(render.quads[i].X(0), 100.0f);
        EXPECT_FLOAT_EQ(render.quads[i].Y(0), 120.0f);
        EXPECT_FLOAT_EQ(render.quads[i].Width(), sizes[i]);
    }
}

}  // namespace
