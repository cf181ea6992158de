#include "framework/common/AsyncTic.h"
#include "framework/input/KeyInputLocal.h"
#include "framework/input/UsercmdGenLocal.h"
#include "tests/window/WindowFixture.h"

namespace {

// A key press delivered by the window system travels through the event
// queue to its taker; handed to the game (as the session does when neither
// the console nor a menu takes it), it reaches the user command sampled for
// the next tic. Its sample in the input ring alone moves nothing.
class UsercmdInput : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        OpenWindowWithInput();
        keyInputLocal.Init();
        com_ticNumber = 0;
    }
    void TearDown() override {
        gen.Shutdown();
        keyInputLocal.Shutdown();
        com_ticNumber = 0;
        WindowTest::TearDown();
    }

    zkUsercmdGenLocal gen;
};

TEST_F(UsercmdInput, AKeyBoundToForwardMovesForward) {
    Run("bind w _forward");
    gen.Init();
    SDL_Event event{};
    event.type = SDL_EVENT_KEY_DOWN;
    event.key.windowID = SDL_GetWindowID(GLimp_Window());
    event.key.scancode = SDL_SCANCODE_W;
    event.key.down = true;
    ASSERT_TRUE(SDL_PushEvent(&event)) << SDL_GetError();
    ASSERT_TRUE(Sys_PumpSDLEvents());
    gen.SampleAsyncInput();
    EXPECT_EQ(gen.TicCmd(com_ticNumber + 1).forwardmove, 0) << "a sample in the ring alone moves nothing";
    for (const zkSysEvent& taken : TakeEvents()) {
        if (taken.type == SE_KEY) {
            gen.QueueKeyEvent(taken.value, taken.value2 != 0);
        }
    }
    com_ticNumber = com_ticNumber + 1;
    gen.SampleAsyncInput();
    const userCommand_t command = gen.TicCmd(com_ticNumber + 1);
    EXPECT_EQ(command.forwardmove, 127);
    EXPECT_EQ(command.ticNumber, 2);
    EXPECT_EQ(gen.GetKeyDown('w'), 1);
}

}  // namespace
