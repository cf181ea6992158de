/*
 * Plugs virtual SDL gamepads and joysticks into the controller layer and checks which device it
 * opens and what key events and axis samples come out. A test attaches a device, sets its raw
 * buttons, axes or hat through the returned handle, pumps SDL, then reads the result back as text
 * or as a list of axis values. The attach and detach helpers pump on their own; a test that
 * changes a button or a cvar pumps by hand. The fixture keeps the open handles and attached ids,
 * so teardown can release what a test leaves plugged in.
 */
#include "framework/input/KeyNumbers.h"
#include "sys/sdl/Controllers.h"
#include "tests/window/WindowFixture.h"

namespace {

// Virtual devices attached through SDL, read through the controller layer.
class Controllers : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(GLimp_Init(Windowed(320, 240)));
        // The cvar is set before the controllers start, and the pump and reset after it keep
        // start-up events out of a test's own results.
        cvars->SetBool("in_joystick", true);
        Sys_StartControllers();
        Sys_PumpSDLEvents();
        Sys_ResetEventQueue();
    }
    void TearDown() override {
        // Handles are closed before their devices are detached, and both before the controller
        // layer stops. A device that a test detached itself is no longer in either list.
        for (SDL_Joystick* handle : handles) {
            SDL_CloseJoystick(handle);
        }
        for (SDL_JoystickID id : attached) {
            SDL_DetachVirtualJoystick(id);
        }
        Sys_StopControllers();
        WindowTest::TearDown();
    }

    // Opens a handle of the test's own, because SDL sets virtual buttons and axes through an open
    // joystick. Failures are EXPECTs since ASSERT cannot be used in a function that returns a
    // value.
    SDL_Joystick* Attach(SDL_JoystickType type, int axes, int buttons) {
        SDL_VirtualJoystickDesc desc;
        // Clears the description and fills in its version, so it has to come before the other
        // fields are set.
        SDL_INIT_INTERFACE(&desc);
        desc.type = type;
        desc.naxes = axes;
        desc.nbuttons = buttons;
        desc.nhats = type == SDL_JOYSTICK_TYPE_GAMEPAD ? 0 : 1;
        desc.name = type == SDL_JOYSTICK_TYPE_GAMEPAD ? "virtual pad" : "virtual stick";
        const SDL_JoystickID id = SDL_AttachVirtualJoystick(&desc);
        EXPECT_NE(id, 0u) << SDL_GetError();
        attached.push_back(id);
        SDL_Joystick* handle = SDL_OpenJoystick(id);
        EXPECT_NE(handle, nullptr) << SDL_GetError();
        handles.push_back(handle);
        Sys_PumpSDLEvents();
        return handle;
    }
    void Detach(SDL_Joystick* handle) {
        // The id must be read while the handle is still open. Erasing both entries keeps TearDown
        // from closing or detaching the same device again.
        const SDL_JoystickID id = SDL_GetJoystickID(handle);
        SDL_CloseJoystick(handle);
        std::erase(handles, handle);
        SDL_DetachVirtualJoystick(id);
        std::erase(attached, id);
        Sys_PumpSDLEvents();
    }
    // Values stand in sample order; the axis number that comes with each is dropped. A poll that
    // returns 0 gives an empty list, which differs from six zeros.
    static std::vector<int> Axes() {
        std::vector<int> values;
        const int count = Sys_PollJoystickAxes();
        for (int i = 0; i < count; i++) {
            int axis = 0, value = 0;
            Sys_GetJoystickAxisSample(i, axis, value);
            values.push_back(value);
        }
        return values;
    }
    // Takes the waiting events, so a second call shows just what came in between. Key 199 pressed
    // and then released reads "199d 199u ".
    static std::string Keys() {
        std::string text;
        for (const zkSysEvent& event : TakeEvents()) {
            if (event.type == SE_KEY) {
                text += std::to_string(event.value) + (event.value2 != 0 ? "d " : "u ");
            }
        }
        return text;
    }

    std::vector<SDL_JoystickID> attached;
    std::vector<SDL_Joystick*> handles;
};

TEST_F(Controllers, AGamepadsButtonsTriggersAndSticksAreRead) {
    SDL_Joystick* pad = Attach(SDL_JOYSTICK_TYPE_GAMEPAD, SDL_GAMEPAD_AXIS_COUNT, SDL_GAMEPAD_BUTTON_COUNT);
    ASSERT_TRUE(Sys_ControllerOpen());
    EXPECT_TRUE(PrintedLine("controller: opened SDL gamepad 'virtual pad'"));
    Sys_ResetEventQueue();

    SDL_SetJoystickVirtualButton(pad, SDL_GAMEPAD_BUTTON_SOUTH, true);
    SDL_SetJoystickVirtualAxis(pad, SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 20000);
    SDL_SetJoystickVirtualAxis(pad, SDL_GAMEPAD_AXIS_LEFTY, -32768);
    Sys_PumpSDLEvents();
    const std::string keys = Keys();
    EXPECT_NE(keys.find("199d"), std::string::npos) << keys;
    EXPECT_NE(keys.find("212d"), std::string::npos) << "the left trigger is past its press level: " << keys;
    const std::vector<int> axes = Axes();
    ASSERT_EQ(axes.size(), 6u);
    SDL_Gamepad* gamepad = SDL_GetGamepadFromID(SDL_GetJoystickID(pad));
    ASSERT_NE(gamepad, nullptr);
    // The expected value starts from what SDL reports for the trigger, not from the raw 20000,
    // because SDL maps a joystick axis to its own trigger range.
    const int leftTrigger = Sys_NormaliseTrigger(SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_LEFT_TRIGGER), 0.18f);
    EXPECT_GT(leftTrigger, 0);
    EXPECT_EQ(axes[2], -leftTrigger) << "right trigger minus left trigger";
    EXPECT_EQ(axes[3], 127);
    EXPECT_EQ(axes[5], 127) << "up on the left stick is positive";

    Detach(pad);
    // The presses were taken by the earlier call, so an exact match shows that unplugging queues
    // the two releases and nothing else.
    EXPECT_EQ(Keys(), "199u 212u ") << "unplugging releases what was held";
    EXPECT_FALSE(Sys_ControllerOpen());
    EXPECT_EQ(Axes(), std::vector<int>(6, 0));
}

TEST_F(Controllers, APlainJoystickMapsAxesButtonsAndHat) {
    SDL_Joystick* stick = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 5, 40);
    ASSERT_TRUE(Sys_ControllerOpen());
    EXPECT_TRUE(PrintedLine("controller: opened SDL joystick 'virtual stick'"));
    Sys_ResetEventQueue();

    SDL_SetJoystickVirtualAxis(stick, 4, 16384);
    SDL_SetJoystickVirtualButton(stick, 33, true);
    // One hat position with two directions must give two key presses, 205 and then 207, next to
    // each other.
    SDL_SetJoystickVirtualHat(stick, 0, SDL_HAT_UP | SDL_HAT_RIGHT);
    Sys_PumpSDLEvents();
    const std::vector<int> axes = Axes();
    ASSERT_EQ(axes.size(), 6u);
    EXPECT_EQ(axes[2], 50) << "axis 4 alone with five axes";
    EXPECT_EQ(axes[3], 127);
    const std::string keys = Keys();
    EXPECT_NE(keys.find("233d"), std::string::npos) << keys;
    EXPECT_NE(keys.find("205d 207d"), std::string::npos) << keys;
}

TEST_F(Controllers, AnAddedGamepadTakesOverFromAPlainJoystick) {
    // This stick has just two axes, so the value read in slot 3 at the end tells the gamepad from
    // it.
    Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4);
    ASSERT_TRUE(PrintedLine("controller: opened SDL joystick 'virtual stick'"));
    Attach(SDL_JOYSTICK_TYPE_GAMEPAD, SDL_GAMEPAD_AXIS_COUNT, SDL_GAMEPAD_BUTTON_COUNT);
    EXPECT_TRUE(PrintedLine("controller: opened SDL gamepad 'virtual pad'"));
    EXPECT_EQ(Axes()[3], 127) << "the gamepad's axes are read now";
}

TEST_F(Controllers, UnpluggingTheOpenGamepadReleasesItsButtonsThenOpensTheNextDevice) {
    Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 4, 4);
    SDL_Joystick* pad = Attach(SDL_JOYSTICK_TYPE_GAMEPAD, SDL_GAMEPAD_AXIS_COUNT, SDL_GAMEPAD_BUTTON_COUNT);
    ASSERT_TRUE(PrintedLine("controller: opened SDL gamepad 'virtual pad'"));
    SDL_SetJoystickVirtualButton(pad, SDL_GAMEPAD_BUTTON_EAST, true);
    Sys_PumpSDLEvents();
    Sys_ResetEventQueue();
    // The stick's opening line was already printed when it was first attached; without this the
    // check after the unplugging would find the old line.
    TestHost().common.Clear();

    Detach(pad);
    EXPECT_EQ(Keys(), "200u ") << "the held button is let go";
    EXPECT_TRUE(PrintedLine("controller: opened SDL joystick 'virtual stick'")) << TestHost().common.Output();
    EXPECT_TRUE(Sys_ControllerOpen());
    EXPECT_EQ(Axes()[3], 127) << "the joystick's four axes are read";
}

TEST_F(Controllers, WithJoystickInputOffAddedDevicesOpenNothing) {
    cvars->SetBool("in_joystick", false);
    // Lets the layer act on the cvar first, so that whatever closing prints is cleared before the
    // gamepad arrives.
    Sys_PumpSDLEvents();
    TestHost().common.Clear();
    Attach(SDL_JOYSTICK_TYPE_GAMEPAD, SDL_GAMEPAD_AXIS_COUNT, SDL_GAMEPAD_BUTTON_COUNT);
    EXPECT_FALSE(Sys_ControllerOpen());
    EXPECT_EQ(TestHost().common.Output(), "");
    EXPECT_EQ(Sys_PollJoystickAxes(), 0);
}

TEST_F(Controllers, TurningJoystickInputOffClosesAndPollsNothing) {
    Attach(SDL_JOYSTICK_TYPE_GAMEPAD, SDL_GAMEPAD_AXIS_COUNT, SDL_GAMEPAD_BUTTON_COUNT);
    ASSERT_TRUE(Sys_ControllerOpen());
    cvars->SetBool("in_joystick", false);
    Sys_PumpSDLEvents();
    EXPECT_FALSE(Sys_ControllerOpen());
    EXPECT_EQ(Sys_PollJoystickAxes(), 0);
}

}  // namespace
