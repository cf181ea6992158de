/*
 * Feeds an SDL gamepad or joystick into the engine as key changes and normalised axis values.
 * Sys_HandleControllerEvent takes the SDL events, matches them to the open device by id, and
 * either delivers a key change or reads all axes again. The stored button, trigger and hat states
 * suppress repeated reports and let closing a device release whatever is still held. Axis values
 * are stored under CRITICAL_SECTION_ONE; Sys_PollJoystickAxes copies them into a snapshot, which
 * Sys_GetJoystickAxisSample then reads entry by entry. Gamepads are preferred, and opening one
 * closes an open joystick.
 */
#include "sys/sdl/Controllers.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/CVar.h"
#include "framework/Common.h"
#include "sys/platform/CommonPlatform.h"
#include "sys/events/EventQueue.h"
#include "framework/input/KeyNumbers.h"
#include "sys/sdl/InputRings.h"
#include "sys/threads/Threads.h"

zkCVar in_joystick("in_joystick", "1", CVAR_BOOL | CVAR_SYSTEM | CVAR_ARCHIVE, "enable joystick/gamepad input");
zkCVar in_joystickDeadZone("in_joystickDeadZone", "0.18", CVAR_FLOAT | CVAR_SYSTEM | CVAR_ARCHIVE,
                           "joystick axis dead zone", 0.0f, 0.95f);
zkCVar in_joystickTriggerThreshold("in_joystickTriggerThreshold", "0.35", CVAR_FLOAT | CVAR_SYSTEM | CVAR_ARCHIVE,
                                   "trigger button press threshold", 0.0f, 1.0f);

namespace {

constexpr float RAW_AXIS_MAX = 32767.0f;
constexpr int JOY_BUTTON_KEYS = 32;
// The key numbers lie in two blocks: JOY_KEY(27) is K_JOY1 + 26, while JOY_KEY(28) starts again at
// K_JOY28.
constexpr int JOY_KEY(int n) { return n <= 27 ? K_JOY1 + n - 1 : K_JOY28 + n - 28; }

// SDL gamepad button order: SOUTH, EAST, WEST, NORTH, BACK, GUIDE, START,
// LEFT_STICK, RIGHT_STICK, LEFT_SHOULDER, RIGHT_SHOULDER, DPAD_UP, DPAD_DOWN,
// DPAD_LEFT, DPAD_RIGHT, MISC1, RIGHT_PADDLE1, LEFT_PADDLE1, RIGHT_PADDLE2,
// LEFT_PADDLE2, TOUCHPAD, MISC2 .. MISC6.
constexpr int GAMEPAD_KEYS[GAMEPAD_BUTTON_COUNT] = {
    JOY_KEY(3),  JOY_KEY(4),  JOY_KEY(6),  JOY_KEY(5),  JOY_KEY(8),  JOY_KEY(17), JOY_KEY(7),
    JOY_KEY(13), JOY_KEY(14), JOY_KEY(1),  JOY_KEY(2),  JOY_KEY(9),  JOY_KEY(10), JOY_KEY(12),
    JOY_KEY(11), JOY_KEY(23), JOY_KEY(19), JOY_KEY(20), JOY_KEY(21), JOY_KEY(22), JOY_KEY(18),
    JOY_KEY(24), JOY_KEY(25), JOY_KEY(26), JOY_KEY(27), JOY_KEY(28),
};
// GAMEPAD_KEYS leaves 15 and 16 unused, so the triggers share no key with a gamepad button.
constexpr int KEY_RIGHT_TRIGGER = JOY_KEY(15);
constexpr int KEY_LEFT_TRIGGER = JOY_KEY(16);

// Hat bits with their keys, in the order changes are reported.
constexpr struct {
    // The four keys equal those GAMEPAD_KEYS gives the d-pad, so one binding serves a joystick hat
    // and a gamepad alike.
    int bit;
    int key;
} HAT_KEYS[] = {{SDL_HAT_UP, JOY_KEY(9)}, {SDL_HAT_DOWN, JOY_KEY(10)}, {SDL_HAT_RIGHT, JOY_KEY(11)},
                {SDL_HAT_LEFT, JOY_KEY(12)}};

// Axis slots.
enum : int {
    SLOT_RIGHT_X = 0,
    SLOT_RIGHT_Y = 1,
    SLOT_TRIGGERS = 2,
    // Carries no reading: AXIS_MAX for a gamepad or a joystick with at least four axes, otherwise
    // 0.
    SLOT_CONSTANT = 3,
    SLOT_LEFT_X = 4,
    SLOT_LEFT_Y = 5,
};

struct zkAxisSample {
    int axis;
    int value;
};

// The open device and what was last reported for it. A null handle means that kind of device is
// not open, and its id is then 0.
struct zkControllerState {
    bool gamepadSubsystemStarted = false;
    bool joystickSubsystemStarted = false;
    SDL_Gamepad* gamepad = nullptr;
    SDL_JoystickID gamepadId = 0;
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID joystickId = 0;
    // The state last delivered as a key, kept to tell a change from a repeat and to know what to
    // release on closing.
    bool gamepadButtons[GAMEPAD_BUTTON_COUNT] = {};
    bool leftTriggerDown = false;
    bool rightTriggerDown = false;
    bool joystickButtons[JOYSTICK_BUTTON_COUNT] = {};
    int hatState = 0;
    // The latest values by slot, written through StoreAxes and copied by the poll under the same
    // critical section.
    int axisValues[JOYSTICK_AXIS_COUNT] = {};
    // The snapshot of the last poll; axis motion after it does not show here until the next poll.
    zkAxisSample axisPoll[JOYSTICK_AXIS_COUNT] = {};
    int axisPollCount = 0;
};

zkControllerState controllers;

// The reference to an array keeps its length in the type, so sizeof(values) covers all slots; with
// a pointer parameter it would be the size of a pointer.
void StoreAxes(const int (&values)[JOYSTICK_AXIS_COUNT]) {
    const zkCriticalSectionScope lock(CRITICAL_SECTION_ONE);
    std::memcpy(controllers.axisValues, values, sizeof(values));
}

// Used whenever no device supplies values, so that a stick held while its device closes does not
// stay deflected.
void ZeroAxes() {
    const int zero[JOYSTICK_AXIS_COUNT] = {};
    StoreAxes(zero);
}

// All controller keys pass through here, so the event queue and the key samples receive the same
// changes in the same order.
void DeliverKey(int key, bool down) {
    Sys_QueEvent(0, SE_KEY, key, down ? 1 : 0, 0, nullptr);
    Sys_WriteKeySample(key, down);
}

float DeadZone() {
    return std::clamp(in_joystickDeadZone.GetFloat(), 0.0f, 1.0f);
}

// Stretches the travel beyond the dead zone over the full range, so the output rises from 0 at its
// edge instead of jumping. With a dead zone of 0.18, a magnitude of 0.59 gives 0.41 / 0.82, half
// of AXIS_MAX.
int ApplyDeadZone(float magnitude, float sign, float deadZone) {
    // This also keeps the division below from a zero divisor: with a dead zone of 1, no magnitude
    // up to 1 gets past it.
    if (magnitude <= deadZone) {
        return 0;
    }
    const float scaled = (magnitude - deadZone) / (1.0f - deadZone) * sign * static_cast<float>(AXIS_MAX);
    return std::clamp(static_cast<int>(std::round(scaled)), -AXIS_MAX, AXIS_MAX);
}

// Compares direction by direction, so moving from up to up-right presses only the right key and
// leaves up held. A value of 0 releases every held direction.
void ApplyHat(int value) {
    for (const auto& hat : HAT_KEYS) {
        if ((value & hat.bit) != (controllers.hatState & hat.bit)) {
            DeliverKey(hat.key, (value & hat.bit) != 0);
        }
    }
    controllers.hatState = value;
}

// SDL sends plain joystick events for gamepads too; while only a gamepad is open, the null handle
// rejects them here and its input is not delivered twice.
bool JoystickMatches(SDL_JoystickID id) {
    return in_joystick.GetBool() && controllers.joystick != nullptr && controllers.joystickId == id;
}

bool GamepadMatches(SDL_JoystickID id) {
    return in_joystick.GetBool() && controllers.gamepad != nullptr && controllers.gamepadId == id;
}

// Each subsystem is started once. One that failed keeps its flag false, so the next call tries it
// again and Sys_StopControllers does not quit it.
void StartSubsystems() {
    if (!controllers.gamepadSubsystemStarted) {
        if (SDL_InitSubSystem(SDL_INIT_GAMEPAD)) {
            controllers.gamepadSubsystemStarted = true;
            SDL_SetGamepadEventsEnabled(true);
        } else {
            common->Printf("SDL3: could not initialize gamepad subsystem: %s\n", SDL_GetError());
        }
    }
    if (!controllers.joystickSubsystemStarted) {
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK)) {
            controllers.joystickSubsystemStarted = true;
            SDL_SetJoystickEventsEnabled(true);
        } else {
            common->Printf("SDL3: could not initialize joystick subsystem: %s\n", SDL_GetError());
        }
    }
}

// Ignores other devices, buttons beyond the table and reports that match the stored state, so a
// key goes down once per press.
void HandleJoystickButton(const SDL_JoyButtonEvent& event) {
    if (!JoystickMatches(event.which) || event.button >= JOYSTICK_BUTTON_COUNT ||
        controllers.joystickButtons[event.button] == event.down) {
        return;
    }
    controllers.joystickButtons[event.button] = event.down;
    DeliverKey(Sys_JoystickButtonKey(event.button), event.down);
}

void HandleGamepadButton(const SDL_GamepadButtonEvent& event) {
    if (!GamepadMatches(event.which) || event.button >= GAMEPAD_BUTTON_COUNT ||
        controllers.gamepadButtons[event.button] == event.down) {
        return;
    }
    controllers.gamepadButtons[event.button] = event.down;
    DeliverKey(Sys_GamepadButtonKey(event.button), event.down);
}

}  // namespace

// Sign and magnitude are handled apart, which makes the dead zone symmetric. The raw range reaches
// -32768, slightly past -1 after the division, hence the clamp.
int Sys_NormaliseStick(int raw, float deadZone) {
    const float value = std::clamp(static_cast<float>(raw) / RAW_AXIS_MAX, -1.0f, 1.0f);
    return ApplyDeadZone(std::fabs(value), value < 0.0f ? -1.0f : 1.0f, std::clamp(deadZone, 0.0f, 1.0f));
}

// Triggers rest at 0 and move only upwards, so a negative raw value counts as released.
int Sys_NormaliseTrigger(int raw, float deadZone) {
    const float value = std::clamp(static_cast<float>(raw) / RAW_AXIS_MAX, 0.0f, 1.0f);
    return ApplyDeadZone(value, 1.0f, std::clamp(deadZone, 0.0f, 1.0f));
}

// The level is compared with trigger values that already had the dead zone removed. With a dead
// zone of 0.18 and a threshold of 0.35, the key goes down at about 0.18 + 0.35 * 0.82 = 0.467 of
// the travel.
int Sys_TriggerPressLevel(float threshold) {
    return static_cast<int>(std::round(std::clamp(threshold, 0.0f, 1.0f) * static_cast<float>(AXIS_MAX)));
}

int Sys_JoystickButtonKey(int button) {
    if (button < 0 || button >= JOYSTICK_BUTTON_COUNT) {
        return 0;
    }
    // Button 0 is JOY_KEY(1) and button 31 is JOY_KEY(32); button 32 continues with AUX_KEYS[0].
    return button < JOY_BUTTON_KEYS ? JOY_KEY(button + 1) : AUX_KEYS[button - JOY_BUTTON_KEYS];
}

int Sys_GamepadButtonKey(int button) {
    return button >= 0 && button < GAMEPAD_BUTTON_COUNT ? GAMEPAD_KEYS[button] : 0;
}

bool Sys_ControllerOpen() {
    return controllers.gamepad != nullptr || controllers.joystick != nullptr;
}

// Reads every axis whichever one moved, since the trigger slot combines two of them, then derives
// the trigger keys from the same readings.
void Sys_ReadGamepadAxes() {
    if (controllers.gamepad == nullptr) {
        ZeroAxes();
        return;
    }
    SDL_Gamepad* pad = controllers.gamepad;
    const float deadZone = DeadZone();
    const int left = Sys_NormaliseTrigger(SDL_GetGamepadAxis(pad, SDL_GAMEPAD_AXIS_LEFT_TRIGGER), deadZone);
    const int right = Sys_NormaliseTrigger(SDL_GetGamepadAxis(pad, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER), deadZone);
    int values[JOYSTICK_AXIS_COUNT];
    values[SLOT_RIGHT_X] = Sys_NormaliseStick(SDL_GetGamepadAxis(pad, SDL_GAMEPAD_AXIS_RIGHTX), deadZone);
    values[SLOT_RIGHT_Y] = Sys_NormaliseStick(SDL_GetGamepadAxis(pad, SDL_GAMEPAD_AXIS_RIGHTY), deadZone);
    // Both triggers share one slot: right alone is positive, left alone negative, and equal
    // pressure cancels to 0.
    values[SLOT_TRIGGERS] = std::clamp(right - left, -AXIS_MAX, AXIS_MAX);
    values[SLOT_CONSTANT] = AXIS_MAX;
    values[SLOT_LEFT_X] = Sys_NormaliseStick(SDL_GetGamepadAxis(pad, SDL_GAMEPAD_AXIS_LEFTX), deadZone);
    // SDL's vertical axis grows downwards; the sign is turned so that pushing the left stick
    // forward is positive. The right stick keeps SDL's direction.
    values[SLOT_LEFT_Y] = -Sys_NormaliseStick(SDL_GetGamepadAxis(pad, SDL_GAMEPAD_AXIS_LEFTY), deadZone);
    StoreAxes(values);
    const int level = Sys_TriggerPressLevel(in_joystickTriggerThreshold.GetFloat());
    // The separate readings are tested, not their difference, so both trigger keys can be held at
    // once.
    if ((left >= level) != controllers.leftTriggerDown) {
        controllers.leftTriggerDown = left >= level;
        DeliverKey(KEY_LEFT_TRIGGER, controllers.leftTriggerDown);
    }
    if ((right >= level) != controllers.rightTriggerDown) {
        controllers.rightTriggerDown = right >= level;
        DeliverKey(KEY_RIGHT_TRIGGER, controllers.rightTriggerDown);
    }
}

void Sys_ReadJoystickAxes() {
    if (controllers.joystick == nullptr) {
        ZeroAxes();
        return;
    }
    const int count = SDL_GetNumJoystickAxes(controllers.joystick);
    const float deadZone = DeadZone();
    // An axis the device lacks reads as 0, so a simple two-axis stick fills only the left stick
    // slots.
    auto axis = [&](int index) {
        return index < count ? Sys_NormaliseStick(SDL_GetJoystickAxis(controllers.joystick, index), deadZone) : 0;
    };
    int values[JOYSTICK_AXIS_COUNT];
    values[SLOT_RIGHT_X] = axis(2);
    values[SLOT_RIGHT_Y] = axis(3);
    // With six or more axes, 4 and 5 act as a pair of opposed triggers; with five, axis 4 stands
    // alone; with fewer, the slot is 0.
    values[SLOT_TRIGGERS] = count >= 6 ? std::clamp(axis(4) - axis(5), -AXIS_MAX, AXIS_MAX) : axis(4);
    values[SLOT_CONSTANT] = count >= 4 ? AXIS_MAX : 0;
    values[SLOT_LEFT_X] = axis(0);
    values[SLOT_LEFT_Y] = -axis(1);
    StoreAxes(values);
}

// Call this only while no gamepad is open, as both callers here ensure: the stored handle is
// replaced without being closed.
bool Sys_OpenGamepad(unsigned int id) {
    SDL_Gamepad* pad = SDL_OpenGamepad(id);
    if (pad == nullptr) {
        return false;
    }
    // Comes after the successful open, so a failure leaves a joystick in use, and before the new
    // state is set, so the old keys are released and the axes zeroed first.
    Sys_CloseJoystick();
    controllers.gamepad = pad;
    std::memset(controllers.gamepadButtons, 0, sizeof(controllers.gamepadButtons));
    controllers.leftTriggerDown = false;
    controllers.rightTriggerDown = false;
    controllers.gamepadId = id;
    // Fills the axes before the first motion event. A trigger already held is delivered as a key
    // press here, so the trigger flags must be cleared beforehand.
    Sys_ReadGamepadAxes();
    const char* name = SDL_GetGamepadName(pad);
    if (name != nullptr && name[0] != '\0') {
        common->Printf("controller: opened SDL gamepad '%s'\n", name);
    } else {
        common->Printf("controller: opened SDL gamepad\n");
    }
    return true;
}

bool Sys_OpenJoystick(unsigned int id) {
    // SDL lists gamepads among the joysticks as well; refusing them leaves them to Sys_OpenGamepad
    // with its fixed button layout.
    if (SDL_IsGamepad(id)) {
        return false;
    }
    SDL_Joystick* stick = SDL_OpenJoystick(id);
    if (stick == nullptr) {
        return false;
    }
    controllers.joystick = stick;
    std::memset(controllers.joystickButtons, 0, sizeof(controllers.joystickButtons));
    controllers.hatState = 0;
    controllers.joystickId = id;
    Sys_ReadJoystickAxes();
    const char* name = SDL_GetJoystickName(stick);
    if (name != nullptr && name[0] != '\0') {
        common->Printf("controller: opened SDL joystick '%s'\n", name);
    } else {
        common->Printf("controller: opened SDL joystick\n");
    }
    return true;
}

// No button-up events follow once the device is closed, so each held button and trigger is
// released here; otherwise its key would stay down in the engine.
void Sys_CloseGamepad() {
    if (controllers.gamepad == nullptr) {
        return;
    }
    for (int button = 0; button < GAMEPAD_BUTTON_COUNT; button++) {
        if (controllers.gamepadButtons[button]) {
            controllers.gamepadButtons[button] = false;
            DeliverKey(Sys_GamepadButtonKey(button), false);
        }
    }
    if (controllers.leftTriggerDown) {
        controllers.leftTriggerDown = false;
        DeliverKey(KEY_LEFT_TRIGGER, false);
    }
    if (controllers.rightTriggerDown) {
        controllers.rightTriggerDown = false;
        DeliverKey(KEY_RIGHT_TRIGGER, false);
    }
    SDL_CloseGamepad(controllers.gamepad);
    controllers.gamepad = nullptr;
    controllers.gamepadId = 0;
    ZeroAxes();
}

void Sys_CloseJoystick() {
    if (controllers.joystick == nullptr) {
        return;
    }
    for (int button = 0; button < JOYSTICK_BUTTON_COUNT; button++) {
        if (controllers.joystickButtons[button]) {
            controllers.joystickButtons[button] = false;
            DeliverKey(Sys_JoystickButtonKey(button), false);
        }
    }
    // Releases the held hat directions and resets hatState.
    ApplyHat(0);
    SDL_CloseJoystick(controllers.joystick);
    controllers.joystick = nullptr;
    controllers.joystickId = 0;
    ZeroAxes();
}

// Tries the gamepads in SDL's order until one opens, and the joysticks only if none did. Does
// nothing while a device is open, so a working controller is not replaced.
void Sys_OpenFirstController() {
    if (!in_joystick.GetBool() || Sys_ControllerOpen()) {
        return;
    }
    int count = 0;
    SDL_JoystickID* pads = SDL_GetGamepads(&count);
    bool opened = false;
    for (int i = 0; pads != nullptr && i < count && !opened; i++) {
        opened = Sys_OpenGamepad(pads[i]);
    }
    // SDL allocates the list and the caller frees it; SDL_free accepts null.
    SDL_free(pads);
    SDL_JoystickID* sticks = opened ? nullptr : SDL_GetJoysticks(&count);
    for (int i = 0; sticks != nullptr && i < count && !opened; i++) {
        opened = Sys_OpenJoystick(sticks[i]);
    }
    SDL_free(sticks);
}

void Sys_StartControllers() {
    // Switched off, this closes the devices but leaves started subsystems running;
    // Sys_StopControllers also ends those.
    if (!in_joystick.GetBool()) {
        Sys_CloseGamepad();
        Sys_CloseJoystick();
        ZeroAxes();
        return;
    }
    StartSubsystems();
    Sys_OpenFirstController();
}

// Devices are closed before their subsystems quit. SDL counts subsystem starts, so only the ones
// started here are quit, each once.
void Sys_StopControllers() {
    Sys_CloseGamepad();
    Sys_CloseJoystick();
    if (controllers.gamepadSubsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_GAMEPAD);
        controllers.gamepadSubsystemStarted = false;
    }
    if (controllers.joystickSubsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        controllers.joystickSubsystemStarted = false;
    }
    ZeroAxes();
}

// Acts once per change of the cvar: the modified mark is cleared after the new value has been
// applied.
void Sys_ApplyJoystickCVarChange() {
    if (!in_joystick.IsModified()) {
        return;
    }
    if (in_joystick.GetBool()) {
        Sys_StartControllers();
    } else {
        Sys_StopControllers();
    }
    in_joystick.ClearModified();
}

void Sys_ClearJoystickCVarModified() {
    in_joystick.ClearModified();
}

void Sys_ReportControllers() {
    if (!in_joystick.GetBool()) {
        common->Printf("Joystick control not active.\n");
    } else if (Sys_ControllerOpen()) {
        common->Printf("joystick: SDL3 initialized.\n");
    } else {
        common->Printf("joystick: SDL3 initialized (no device detected).\n");
    }
}

void Sys_HandleControllerEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_EVENT_JOYSTICK_AXIS_MOTION:
            if (JoystickMatches(event.jaxis.which)) {
                Sys_ReadJoystickAxes();
            }
            break;
        case SDL_EVENT_JOYSTICK_HAT_MOTION:
            if (JoystickMatches(event.jhat.which)) {
                ApplyHat(event.jhat.value);
            }
            break;
        case SDL_EVENT_JOYSTICK_BUTTON_DOWN:
        case SDL_EVENT_JOYSTICK_BUTTON_UP:
            HandleJoystickButton(event.jbutton);
            break;
        case SDL_EVENT_JOYSTICK_ADDED:
            // A gamepad is announced by its own event as well, so it is left to that case.
            if (in_joystick.GetBool() && !Sys_ControllerOpen() && !SDL_IsGamepad(event.jdevice.which)) {
                Sys_OpenJoystick(event.jdevice.which);
            }
            break;
        case SDL_EVENT_JOYSTICK_REMOVED:
            // in_joystick is not consulted here, so an unplugged device is closed even after the
            // cvar was switched off.
            if (controllers.joystick != nullptr && controllers.joystickId == event.jdevice.which) {
                Sys_CloseJoystick();
                // Falls back to another connected controller, if there is one.
                Sys_OpenFirstController();
            }
            break;
        case SDL_EVENT_GAMEPAD_AXIS_MOTION:
            if (GamepadMatches(event.gaxis.which)) {
                Sys_ReadGamepadAxes();
            }
            break;
        case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
        case SDL_EVENT_GAMEPAD_BUTTON_UP:
            HandleGamepadButton(event.gbutton);
            break;
        case SDL_EVENT_GAMEPAD_ADDED:
            if (in_joystick.GetBool()) {
                // A joystick gives way to a newly attached gamepad, while a gamepad already open
                // stays in use.
                Sys_CloseJoystick();
                if (controllers.gamepad == nullptr) {
                    Sys_OpenGamepad(event.gdevice.which);
                }
            }
            break;
        case SDL_EVENT_GAMEPAD_REMOVED:
            if (controllers.gamepad != nullptr && controllers.gamepadId == event.gdevice.which) {
                Sys_CloseGamepad();
                Sys_OpenFirstController();
            }
            break;
        default:
            break;
    }
}

// Takes the lock that StoreAxes takes, so the snapshot never mixes values of two updates. Returns
// the number of samples, 0 while in_joystick is off.
int Sys_PollJoystickAxes() {
    const zkCriticalSectionScope lock(CRITICAL_SECTION_ONE);
    if (!in_joystick.GetBool()) {
        controllers.axisPollCount = 0;
        return 0;
    }
    for (int i = 0; i < JOYSTICK_AXIS_COUNT; i++) {
        controllers.axisPoll[i] = {i, controllers.axisValues[i]};
    }
    controllers.axisPollCount = JOYSTICK_AXIS_COUNT;
    return JOYSTICK_AXIS_COUNT;
}

// Valid indices run from 0 to one less than the count of the last poll; any other gives zeros and
// false.
bool Sys_GetJoystickAxisSample(int n, int& axis, int& value) {
    if (n < 0 || n >= controllers.axisPollCount) {
        axis = 0;
        value = 0;
        return false;
    }
    axis = controllers.axisPoll[n].axis;
    value = controllers.axisPoll[n].value;
    return true;
}

// Empties the snapshot, so sample reads fail until the next poll; the stored axis values remain.
void Sys_ClearJoystickAxisPoll() {
    controllers.axisPollCount = 0;
}
