// Sliders tied to cvars (live and on the settings menus' named events), the
// volume scale, stepping and clamping, dragging, and scrollbar thumbs.

#include <cmath>
#include <cstdlib>

#include "renderer/image/Image.h"
#include "renderer/image/ImageManager.h"
#include "renderer/material/Material.h"
#include "tests/ui/window/WidgetFixture.h"
#include "ui/SliderWindow.h"

namespace {

// Runs sliders from small GUI scripts, and one scrollbar set up directly, and compares the value
// in up to three places: the slider, the GUI state key named after its cvar, and the cvar. A test
// typically sets the cvar, loads the script, draws or activates so that the slider takes the value
// over, and then clicks or presses keys. FlatImage starts the image manager, so the tests that
// call it shut it down at their end.
class SliderWindowTest : public WidgetTest {
protected:
    float StateNumber(const char* key) { return static_cast<float>(std::atof(State(key))); }
    zkSliderWindow* Slider() { return Widget<zkSliderWindow>("S"); }
    // A loaded image for the intrinsic "_flat" material, of the given size.
    void FlatImage(int width, int height) {
        imageManager->Init();
        zkImage* image = Mat("_flat")->GetStage(0)->texture.image;
        // A fatal assertion leaves this helper but not the test that called it, and needs the
        // helper to return void.
        ASSERT_NE(image, nullptr);
        image->opts.width = width;
        image->opts.height = height;
    }
};

// The track spans x 100 to 300 and y 100 to 120, so a click at y 110 lands on it. The script's
// flag is how tests see that a change was announced.
std::string SliderGui(const std::string& settings) {
    return "windowDef Desktop { rect 0,0,640,480\n"
           "  sliderDef S { rect 100,100,200,20 " + settings + "\n"
           "    onSliderChange { set \"gui::changed\" \"1\" ; }\n"
           "  }\n"
           "}\n";
}

TEST_F(SliderWindowTest, VolumeScaleConvertsDecibelsAndFractions) {
    struct row_t {
        float decibels, fraction;
    };
    // Six decibels count as exactly a factor of two: -12 gives 2^(-12/6) = 0.25. The usual
    // 10^(dB/20) would give 0.501 for -6 and miss the tolerance. The bottom is a hard cut: -60
    // gives 0, not 2^-10.
    const row_t toFraction[] = {{-70.0f, 0.0f}, {-60.0f, 0.0f}, {-6.0f, 0.5f}, {-12.0f, 0.25f}, {0.0f, 1.0f},
                                {3.0f, 1.0f}};
    for (const row_t& row : toFraction) {
        EXPECT_NEAR(zkSliderWindow::VolumeToFraction(row.decibels), row.fraction, 1e-5f) << row.decibels;
    }
    // Fractions at or below 0 give the floor of -60 instead of a logarithm's minus infinity, and
    // 2.0 stays at 0 decibels.
    const row_t toDecibels[] = {{-60.0f, -0.5f}, {-60.0f, 0.0f}, {-12.0f, 0.25f}, {-6.0f, 0.5f}, {0.0f, 1.0f},
                                {0.0f, 2.0f}};
    for (const row_t& row : toDecibels) {
        EXPECT_NEAR(zkSliderWindow::FractionToVolume(row.fraction), row.decibels, 1e-3f) << row.fraction;
    }
}

TEST_F(SliderWindowTest, LiveVolumeSliderFollowsTheCvarAndDraggingStoresDecibels) {
    cvars->SetString("s_testVolume", "-6");
    ASSERT_TRUE(Load(SliderGui("low 0 high 1 volumeslider 1 cvar \"s_testVolume\"")));
    Draw();
    EXPECT_FLOAT_EQ(Slider()->GetValue(), 0.5f);
    EXPECT_FLOAT_EQ(StateNumber("s_testVolume"), 0.5f);

    // A console change shows on the next draw.
    cvars->SetString("s_testVolume", "-60");
    Draw();
    EXPECT_FLOAT_EQ(Slider()->GetValue(), 0.0f);

    // No thumb image: the whole 200-unit track maps low .. high.
    ClickAt(150.0f, 110.0f);
    // (150 - 100) / 200 = 0.25 of the track, which is stored as 6 * log2(0.25) = -12 decibels.
    EXPECT_FLOAT_EQ(Slider()->GetValue(), 0.25f);
    EXPECT_NEAR(cvars->GetFloat("s_testVolume"), -12.0f, 1e-3f);
    EXPECT_STREQ(State("changed"), "1");
    Release(K_MOUSE1);
    ClickAt(100.0f, 110.0f);
    EXPECT_FLOAT_EQ(cvars->GetFloat("s_testVolume"), -60.0f);
}

TEST_F(SliderWindowTest, TheStateKeyIsRewrittenOnlyBeyondTheTolerance) {
    cvars->SetString("ui_testLevel", "50");
    ASSERT_TRUE(Load(SliderGui("cvar \"ui_testLevel\"")));
    Draw();
    EXPECT_STREQ(State("ui_testLevel"), "50.000000");
    // A float near 50 still tells 50.00005 apart, so this text survives because a difference of
    // 0.00005 is within the tolerance. The 0.01 further down is not, and the slider's own
    // six-decimal text comes back.
    gui.SetStateString("ui_testLevel", "50.00005");
    Draw();
    EXPECT_STREQ(State("ui_testLevel"), "50.00005");
    gui.SetStateString("ui_testLevel", "50.01");
    Draw();
    EXPECT_STREQ(State("ui_testLevel"), "50.000000");
}

TEST_F(SliderWindowTest, WithoutLiveUpdateOnlyItsOwnGroupsWriteEventReachesTheCvar) {
    cvars->SetString("ui_testGamma", "10");
    ASSERT_TRUE(Load(SliderGui("cvar \"ui_testGamma\" liveUpdate 0 cvarGroup \"video\"")));
    gui.Activate(true, 0);
    EXPECT_FLOAT_EQ(Slider()->GetValue(), 10.0f);
    Focus("S");
    // No step is given and the value goes from 10 to 11, so the default step is 1. The state key
    // follows at once while the cvar waits for the write event.
    Press(K_RIGHTARROW);
    EXPECT_FLOAT_EQ(StateNumber("ui_testGamma"), 11.0f);
    EXPECT_FLOAT_EQ(cvars->GetFloat("ui_testGamma"), 10.0f);

    const char* ignored[] = {"cvar write audio", "Cvar write video", "cvar write Video", "cvar writevideo"};
    for (const char* name : ignored) {
        gui.HandleNamedEvent(name);
        EXPECT_FLOAT_EQ(cvars->GetFloat("ui_testGamma"), 10.0f) << name;
    }
    gui.HandleNamedEvent("cvar write video");
    EXPECT_FLOAT_EQ(cvars->GetFloat("ui_testGamma"), 11.0f);

    cvars->SetString("ui_testGamma", "30");
    Draw();
    EXPECT_FLOAT_EQ(Slider()->GetValue(), 11.0f);
    gui.HandleNamedEvent("cvar read video");
    EXPECT_FLOAT_EQ(Slider()->GetValue(), 30.0f);
    EXPECT_FLOAT_EQ(StateNumber("ui_testGamma"), 30.0f);
}

TEST_F(SliderWindowTest, AStepPastHighRunsTheChangeScriptAndTheNextDrawClamps) {
    cvars->SetString("ui_testStep", "100");
    ASSERT_TRUE(Load(SliderGui("cvar \"ui_testStep\" liveUpdate 0 step 5")));
    gui.Activate(true, 0);
    Focus("S");
    Press(K_RIGHTARROW);
    // 100 + 5 stays unclamped until the draw, which pulls it back to the default high of 100.
    EXPECT_FLOAT_EQ(Slider()->GetValue(), 105.0f);
    EXPECT_STREQ(State("changed"), "1");
    Draw();
    EXPECT_FLOAT_EQ(Slider()->GetValue(), 100.0f);

    // A key that moves nothing runs no script.
    gui.SetStateString("changed", "0");
    Press(K_UPARROW);
    EXPECT_STREQ(State("changed"), "0");
}

TEST_F(SliderWindowTest, AnUnknownCvarWarnsAndTheSliderDrawsNothing) {
    ASSERT_TRUE(Load(SliderGui("cvar \"ui_noSuchCvar\" backcolor 1,1,1,1")));
    EXPECT_TRUE(Warned("references undefined cvar 'ui_noSuchCvar'"));
    render.quads.clear();
    Draw();
    EXPECT_TRUE(render.quads.empty());
}

TEST_F(SliderWindowTest, AFlippedVerticalSliderHasItsHighEndAtTheTop) {
    cvars->SetString("ui_testFlip", "0");
    ASSERT_TRUE(Load("windowDef Desktop { rect 0,0,640,480\n"
                     "  sliderDef S { rect 100,100,20,200 cvar \"ui_testFlip\" low 0 high 10\n"
                     "    vertical 1 verticalflip 1 }\n"
                     "}\n"));
    struct row_t {
        float y, value;
    };
    // Value = 10 * (300 - y) / 200, so y 200 gives 5. The last row leaves the slider at its low
    // value for the thumb check below.
    const row_t rows[] = {{100.0f, 10.0f}, {200.0f, 5.0f}, {300.0f, 0.0f}};
    for (const row_t& row : rows) {
        ClickAt(110.0f, row.y);
        Release(K_MOUSE1);
        EXPECT_FLOAT_EQ(Slider()->GetValue(), row.value) << row.y;
    }
    // At the low value the thumb (no image: no height) sits at the bottom.
    Draw();
    EXPECT_FLOAT_EQ(Slider()->ThumbRect().y, 300.0f);
}

TEST_F(SliderWindowTest, ScrollbarThumbLengthFollowsTheRange) {
    FlatImage(10, 8);
    zkSliderWindow bar(&canvas, &gui);
    bar.SetupAsScrollbar("_scrollerWinV", zkRectangle(0, 0, 10, 150), zkVec4(1, 1, 1, 1), zkVec4(1, 1, 1, 1),
                         "_flat", "_flat", true, true);
    struct row_t {
        float range, thumb;
    };
    // k = 150 / 15 = 10; the image's 8 is the shortest thumb.
    const row_t rows[] = {{0.0f, 150.0f}, {5.0f, 0.5f * (150.0f - 8.0f) + 8.0f}, {10.0f, 8.0f}, {40.0f, 8.0f}};
    for (const row_t& row : rows) {
        bar.SetRange(0.0f, row.range, 1.0f);
        bar.ComputeThumbSize(zkRectangle(0, 0, 10, 150));
        // At range 5 the thumb gets (10 - 5) / 10 = 0.5 of the 142 units above the minimum: 71 + 8
        // = 79. From range 10 on that share is zero and the image height is left.
        EXPECT_FLOAT_EQ(bar.ThumbHeight(), row.thumb) << row.range;
        EXPECT_FLOAT_EQ(bar.ThumbWidth(), 10.0f);
    }
    imageManager->Shutdown();
}

TEST_F(SliderWindowTest, DraggingMapsTheTrackInsideHalfAThumbAtEachEnd) {
    FlatImage(20, 20);
    cvars->SetString("ui_testDrag", "0");
    ASSERT_TRUE(Load(SliderGui("cvar \"ui_testDrag\" low 0 high 10 thumbshader \"_flat\"")));
    struct row_t {
        float x, value;
    };
    // The 20-wide thumb keeps its centre between x 110 and 290, a travel of 180: x 200 gives 90 /
    // 180 * 10 = 5. Clicks nearer the ends clamp to low or high.
    const row_t rows[] = {{100.0f, 0.0f}, {110.0f, 0.0f}, {200.0f, 5.0f}, {290.0f, 10.0f}, {300.0f, 10.0f}};
    for (const row_t& row : rows) {
        ClickAt(row.x, 110.0f);
        Release(K_MOUSE1);
        EXPECT_FLOAT_EQ(Slider()->GetValue(), row.value) << row.x;
    }
    imageManager->Shutdown();
}

}  // namespace
