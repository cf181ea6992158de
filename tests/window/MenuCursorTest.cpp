/*
 * Drives the platform's mouse handling while a menu owns the cursor, with a fake session and menu
 * in place of the real ones. The fixture installs the session before the window opens, and the
 * tests feed SDL events straight to the handler. They then read the results from both outputs, the
 * event queue and the mouse samples. Both tests empty these before the motion or button they
 * check, so leftovers from opening the window don't count.
 */
#include "tests/support/NullSession.h"
#include "ui/UserInterfaceLocal.h"
#include "sys/sdl/GuiMetrics.h"
#include "tests/window/WindowFixture.h"

namespace {

// A menu GUI whose cursor the platform reads and sets.
class FakeMenu : public zkUserInterfaceLocal {
public:
    float CursorX() override { return x; }
    float CursorY() override { return y; }
    void SetCursor(float newX, float newY) override {
        x = newX;
        y = newY;
    }
    float x = 320.0f;
    float y = 240.0f;
};

// A session with a menu up.
class MenuSession : public zkNullSession {
public:
    bool IsMenuActive() const override { return true; }
    zkUserInterface* GetActiveMenu() override { return &menu; }
    FakeMenu menu;
};

class MenuCursor : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The global session is saved here and put back in TearDown, because menuSession dies with
        // the fixture and the pointer would otherwise dangle.
        savedSession = session;
        session = &menuSession;
        ASSERT_TRUE(GLimp_Init(Windowed(640, 480))) << TestHost().common.Output();
        Sys_StartInput();
    }
    void TearDown() override {
        // The window and input close while the menu session is still installed; only then does the
        // old session return.
        WindowTest::TearDown();
        session = savedSession;
    }
    // Handed to the pump's event handling directly: the X server's own
    // motion events for the real pointer would interleave in SDL's queue.
    void Motion(float x, float y) {
        SDL_Event event = WindowEventOf(SDL_EVENT_MOUSE_MOTION);
        event.motion.x = x;
        event.motion.y = y;
        Sys_HandleSDLEvent(event);
    }

    MenuSession menuSession;
    zkSession* savedSession = nullptr;
};

TEST_F(MenuCursor, TheWarpsOwnMotionMovesNothingAndLaterMotionIsInMenuUnits) {
    Sys_ResetInputQueues();
    Sys_UpdateMouseGrab();
    const zkInputState warped = Sys_InputState();
    ASSERT_TRUE(warped.guiCursorValid) << "opening the menu warps the system cursor to the menu's";
    EXPECT_FLOAT_EQ(warped.guiCursorX, 320.0f);
    guiViewMetrics metrics;
    ASSERT_TRUE(Sys_ComputeGuiMetrics(metrics));
    float x = 0.0f, y = 0.0f;
    Sys_MapGuiToWindow(metrics, 320.0f, 240.0f, x, y);
    // Window units per menu unit: a menu is 640 units wide, so viewWidth / 640 is pixels per menu
    // unit, and dividing by pixelsPerUnitX turns pixels into window units. A 1280-pixel view at 2
    // pixels per unit gives 1.
    const float unitsPerMenuUnit = metrics.viewWidth / 640.0f / metrics.pixelsPerUnitX;

    Sys_ResetEventQueue();
    // Emptying the event queue must leave the warp pending, or the next motion would count as the
    // player's.
    ASSERT_TRUE(Sys_InputState().warpPending);
    Motion(x, y);
    EXPECT_FALSE(Sys_InputState().warpPending);
    EXPECT_EQ(Sys_NextEvent().type, SE_NONE) << "the warp's own motion moves nothing";
    Motion(x + 3.0f * unitsPerMenuUnit, y);
    const zkSysEvent moved = Sys_NextEvent();
    ASSERT_EQ(moved.type, SE_MOUSE);
    EXPECT_EQ(moved.value, 3);
    EXPECT_EQ(moved.value2, 0);
    // One sample in total: neither the warp's motion nor the zero vertical delta adds one.
    ASSERT_EQ(Sys_PollMouseSamples(), 1);
    int action = 0, value = 0;
    ASSERT_TRUE(Sys_GetMouseSample(0, action, value));
    EXPECT_EQ(action, MOUSE_ACTION_DELTA_X);
    EXPECT_EQ(value, 3);
}

TEST_F(MenuCursor, ButtonsCountWithAMenuUp) {
    SDL_Event event = ButtonDown(SDL_BUTTON_RIGHT);
    Sys_ResetEventQueue();
    Sys_ResetInputQueues();
    Sys_HandleSDLEvent(event);
    const zkSysEvent queued = Sys_NextEvent();
    EXPECT_EQ(queued.type, SE_KEY);
    EXPECT_EQ(queued.value, 188) << "SDL's right button is MOUSE2";
    EXPECT_EQ(queued.value2, 1);
    ASSERT_EQ(Sys_PollMouseSamples(), 1);
    int action = 0, value = 0;
    ASSERT_TRUE(Sys_GetMouseSample(0, action, value));
    // In the sample ring the right button is action 1 and the value 1 means pressed, unlike the
    // key number 188 in the event queue.
    EXPECT_EQ(action, 1);
    EXPECT_EQ(value, 1);
}

}  // namespace
