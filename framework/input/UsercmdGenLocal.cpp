/*
 * Turns queued key events, mouse motion and joystick axes into user commands, one per call. Both
 * SampleAsyncInput, which files the result in a ring for TicCmd, and BuildCurrentCmd, which
 * returns it directly, go through BuildCommand: start from the held state, drain the three inputs,
 * then finish. Draining only updates counts, deltas and axes; FinishCommand turns these into
 * angles, buttons and moves, unless a block reason is set. View angles, toggles, the impulse
 * sequence bit and the mouse totals carry over from command to command. The private steps take no
 * lock of their own and rely on the public method that called them.
 */
#include "framework/input/UsercmdGenLocal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "baselib/math/Math.h"
#include "framework/CVar.h"
#include "framework/Common.h"
#include "framework/common/AsyncTic.h"
#include "sys/platform/CommonPlatform.h"
#include "framework/input/KeyInput.h"
#include "framework/input/KeyNumbers.h"
#include "framework/input/UsercmdActions.h"
#include "framework/AsyncNetwork.h"
#include "sys/process/Process.h"
#include "sys/sdl/Controllers.h"
#include "sys/sdl/InputRings.h"
#include "sys/threads/Threads.h"

namespace {

// Action codes the generator reads (the action-name table's codes).
enum zkActionCode : int {
    ACTION_MOVE_UP = 1,
    ACTION_MOVE_DOWN = 2,
    ACTION_LEFT = 3,
    ACTION_RIGHT = 4,
    ACTION_FORWARD = 5,
    ACTION_BACK = 6,
    ACTION_LOOK_UP = 7,
    ACTION_LOOK_DOWN = 8,
    ACTION_STRAFE = 9,
    ACTION_MOVE_LEFT = 10,
    ACTION_MOVE_RIGHT = 11,
    ACTION_BUTTON0 = 12,
    ACTION_ATTACK = 20,
    ACTION_SPEED = 21,
    ACTION_ZOOM = 22,
    ACTION_SHOW_SCORES = 23,
    ACTION_MLOOK = 24,
    ACTION_IMPULSE0 = 25,
    ACTION_IMPULSE19 = 44,
    // Impulse numbers are the code minus ACTION_IMPULSE0, so 86 - 25 gives impulse 61.
    ACTION_LAST_IMPULSE = 86,   // "_impulse61"; 62 and 63 are only held
};

constexpr int BUTTON_ACTION_COUNT = 8;
constexpr int MOVE_MAX = USERCMD_MOVE_MAX;
// Together with MOVE_MAX this bounds what is narrowed to the signed 8-bit move fields; a wider
// range would change sign in the cast.
constexpr int AXIS_MIN = -128;
constexpr float TIC_SECONDS = 0.001f * USERCMD_MSEC;
constexpr float ANGLE_TO_SHORT = USERCMD_ANGLE_STEPS;
constexpr float MAX_PITCH_CHANGE = 90.0f;
// Compared with the smoothed mouse delta in raw counts, before sensitivity is applied.
constexpr int RIDICULOUS_MOUSE_DELTA = 1000;
// Must not exceed MOUSE_HISTORY_SIZE, or the averages would read the same ring slots twice.
constexpr int MAX_SMOOTH_SAMPLES = 8;
constexpr int BLOCK_REASON_MASK = 31;
constexpr int YAW_AXIS = 0;
constexpr int PITCH_AXIS = 1;
constexpr int UP_AXIS = 2;
constexpr int SECOND_STICK_AXIS = 3;
constexpr int SIDE_AXIS = 4;
constexpr int FORWARD_AXIS = 5;
constexpr int PITCH = 0;
constexpr int YAW = 1;

// Offers the variable's own name with each accepted value, for example "m_smooth 1" to "m_smooth
// 8"; the upper end matches the cvar's declared range and the clamp in MouseMove.
void CompleteSmoothSamples(const zkCmdArgs& args, argCompletionCallback_t callback) {
    char line[64];
    for (int samples = 1; samples <= MAX_SMOOTH_SAMPLES; samples++) {
        zkStr::snPrintf(line, sizeof(line), "%s %i", args.Argv(0), samples);
        callback(line);
    }
}

constexpr int ARCHIVED = CVAR_SYSTEM | CVAR_ARCHIVE;
zkCVar in_yawspeed("in_yawspeed", "140", ARCHIVED | CVAR_FLOAT,
                   "yaw change speed when holding down _left or _right button");
zkCVar in_pitchspeed("in_pitchspeed", "140", ARCHIVED | CVAR_FLOAT,
                     "pitch change speed when holding down look _lookUp or _lookDown button");
zkCVar in_angleSpeedKey("in_anglespeedkey", "1.5", ARCHIVED | CVAR_FLOAT,
                        "angle change scale when holding down _speed button");
zkCVar in_freeLook("in_freeLook", "1", ARCHIVED | CVAR_BOOL, "look around with mouse (reverse _mlook button)");
zkCVar in_alwaysRun("in_alwaysRun", "0", ARCHIVED | CVAR_BOOL, "always run (reverse _speed button) - only in MP");
zkCVar in_toggleRun("in_toggleRun", "0", ARCHIVED | CVAR_BOOL,
                    "pressing _speed button toggles run on/off - only in MP");
zkCVar in_toggleCrouch("in_toggleCrouch", "0", ARCHIVED | CVAR_BOOL,
                       "pressing _movedown button toggles player crouching/standing");
zkCVar in_toggleZoom("in_toggleZoom", "0", ARCHIVED | CVAR_BOOL, "pressing _zoom button toggles zoom on/off");
zkCVar sensitivity("sensitivity", "5", ARCHIVED | CVAR_FLOAT, "mouse view sensitivity");
zkCVar m_pitch("m_pitch", "0.022", ARCHIVED | CVAR_FLOAT, "mouse pitch scale");
zkCVar m_yaw("m_yaw", "0.022", ARCHIVED | CVAR_FLOAT, "mouse yaw scale");
zkCVar m_strafeScale("m_strafeScale", "6.25", ARCHIVED | CVAR_FLOAT, "mouse strafe movement scale");
zkCVar m_smooth("m_smooth", "1", ARCHIVED | CVAR_INTEGER, "number of samples blended for mouse viewing", 1, 8,
                CompleteSmoothSamples);
zkCVar m_strafeSmooth("m_strafeSmooth", "4", ARCHIVED | CVAR_INTEGER, "number of samples blended for mouse moving",
                      1, 8, CompleteSmoothSamples);
zkCVar m_showMouseRate("m_showMouseRate", "0", CVAR_SYSTEM | CVAR_BOOL, "shows mouse movement");

// The platform layer's queues; each poll takes the queue's lock itself.
class zkPlatformInputSource : public zkUsercmdInputSource {
public:
    int PollKeys() override { return Sys_PollKeySamples(); }
    void KeySample(int n, int& key, bool& down) override { Sys_GetKeySample(n, key, down); }
    int PollMouse() override { return Sys_PollMouseSamples(); }
    bool MouseSample(int n, int& action, int& value) override { return Sys_GetMouseSample(n, action, value); }
    int PollJoystick() override { return Sys_PollJoystickAxes(); }
    bool JoystickSample(int n, int& axis, int& value) override { return Sys_GetJoystickAxisSample(n, axis, value); }
};

// Declared before usercmdGenLocal, whose constructor stores its address as the default source.
zkPlatformInputSource platformInput;

// The mouse totals run for the whole program and wrap instead of overflowing.
int WrappingAdd(int total, int value) {
    // Unsigned addition is defined modulo 2^32, where signed overflow would be undefined
    // behaviour.
    return static_cast<int>(static_cast<unsigned int>(total) + static_cast<unsigned int>(value));
}

int ClampMove(int value) {
    return std::clamp(value, AXIS_MIN, MOVE_MAX);
}

// The pointer is tested first because cvars and commands may be evaluated while no network object
// exists. Both the always-run and the toggle-run settings depend on this answer.
bool NetworkGameActive() {
    return asyncNetwork != nullptr && (asyncNetwork->IsServerActive() || asyncNetwork->IsClientActive());
}

}  // namespace

// The low 16 bits of trunc(angle x 65536 / 360) in single precision. The
// remainder keeps the conversion defined for angles of any size: angles
// accumulate without bound.
int16_t UsercmdAngleToShort(float angle) {
    // Examples with 65536 steps: 90 degrees gives 16384; 450 gives 81920, whose remainder is 16384
    // again; 270 gives 49152, which reads as -16384 in 16 signed bits, the same as -90.
    const float steps = angle * ANGLE_TO_SHORT / zkMath::FULL_TURN_DEGREES;
    // Infinity or NaN has no usable remainder, and converting NaN to int is undefined, so such an
    // angle becomes 0.
    if (!std::isfinite(steps)) {
        return 0;
    }
    // fmod keeps the sign of its argument and leaves a magnitude below 65536, which fits an int;
    // the unsigned step then takes the low 16 bits.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int>(std::fmod(steps, ANGLE_TO_SHORT))));
}

void userCommand_t::FromLittleEndian() {
    // The engine runs on little-endian machines only: the stored bytes are
    // already in host order.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
}

zkUsercmdGenLocal usercmdGenLocal;
zkUsercmdGen* usercmdGen = &usercmdGenLocal;

// Run starts off: in_alwaysRun reads its default, 0, before the cvars are
// registered, and ResetForNewMap takes the registered value.
zkUsercmdGenLocal::zkUsercmdGenLocal() : source(&platformInput) {}

// The source is borrowed, not owned: it must outlive its use here or be replaced first, with null
// as the way back to the platform.
void zkUsercmdGenLocal::SetInputSource(zkUsercmdInputSource* newSource) {
    const zkCriticalSectionScope lock(CRITICAL_SECTION_ZERO);
    source = newSource != nullptr ? newSource : &platformInput;
}

void zkUsercmdGenLocal::Init() {
    const zkCriticalSectionScope lock(CRITICAL_SECTION_ZERO);
    isInitialized = true;
}

void zkUsercmdGenLocal::Shutdown() {
    const zkCriticalSectionScope lock(CRITICAL_SECTION_ZERO);
    isInitialized = false;
}

// Goes further than ClearInputState: it also drops the toggles, the view angles and the impulse
// state carried between commands. The nested calls enter the critical section again, so it has to
// allow re-entry by its owner.
void zkUsercmdGenLocal::ResetForNewMap() {
    const zkCriticalSectionScope lock(CRITICAL_SECTION_ZERO);
    toggledCrouch = {};
    toggledRun = {};
    toggledZoom = {};
    heldFlags = 0;
    heldImpulse = 0;
    // This seed lasts only while _speed acts as a toggle; otherwise UpdateToggle overwrites it
    // with the key's state in the next unblocked command.
    toggledRun.on = in_alwaysRun.GetBool() ? 1 : 0;
    ClearInputState();
    ClearViewAngles();
}

// Forgets held keys, unread events and all block reasons, so a block set earlier is lifted too. A
// key still physically down counts as up from here on, and its later release is ignored by
// PressKey. The carried flags and impulse stay, because clearing the sequence bit could look like
// a new impulse; the mouse totals and toggles stay as well.
void zkUsercmdGenLocal::ClearInputState() {
    const zkCriticalSectionScope lock(CRITICAL_SECTION_ZERO);
    std::memset(actionCounts, 0, sizeof(actionCounts));
    std::memset(keyDown, 0, sizeof(keyDown));
    blockReasons = 0;
    mouseDeltaX = 0;
    mouseDeltaY = 0;
    lastMouseButton = 0;
    lastMouseButtonDown = false;
    pendingImpulseCount = 0;
    queuedKeyCount = 0;
}

void zkUsercmdGenLocal::ClearViewAngles() {
    const zkCriticalSectionScope lock(CRITICAL_SECTION_ZERO);
    accumulatedAngles[0] = accumulatedAngles[1] = accumulatedAngles[2] = 0.0f;
}

// Each reason owns one bit, and input flows again only when all bits are clear. Blocking reasons 1
// and 3 gives 2 | 8 = 10; unblocking 1 leaves 8, still blocked. Setting the same reason twice
// needs only one unblock. The mask keeps the shift within 0 to 31, so reason 33 shares the bit of
// reason 1.
int zkUsercmdGenLocal::SetInputBlocked(int reason, bool blocked) {
    const zkCriticalSectionScope lock(CRITICAL_SECTION_ZERO);
    const int bit = 1 << (reason & BLOCK_REASON_MASK);
    blockReasons = blocked ? (blockReasons | bit) : (blockReasons & ~bit);
    return blockReasons;
}

userCommand_t zkUsercmdGenLocal::TicCmd(int ticNumber) {
    const zkCriticalSectionScope lock(CRITICAL_SECTION_ZERO);
    // One tic ahead is allowed because SampleAsyncInput files its command under com_ticNumber + 1.
    if (ticNumber > com_ticNumber + 1) {
        common->Error("zkUsercmdGenLocal::TicCmd ticNumber > com_ticNumber");
    }
    // The mask works as a modulo because the ring size is a power of two: tic 70 is in slot 6.
    // That slot holds the last command written to it, so a caller must ask before 64 further tics
    // have been sampled.
    return commandRing[ticNumber & (COMMAND_RING_SIZE - 1)];
}

// Does nothing until Init has run and again after Shutdown; queued key events then stay queued.
void zkUsercmdGenLocal::SampleAsyncInput() {
    const zkCriticalSectionScope lock(CRITICAL_SECTION_ZERO);
    if (!isInitialized) {
        return;
    }
    BuildCommand();
    const int tic = com_ticNumber + 1;
    currentCommand.ticNumber = tic;
    commandRing[tic & (COMMAND_RING_SIZE - 1)] = currentCommand;
}

// Consumes the same pending input as SampleAsyncInput, so events used here do not appear in a
// later sampled command. The result is not put in the ring, and its tic number stays at the 0 set
// by BeginCommand.
userCommand_t zkUsercmdGenLocal::BuildCurrentCmd() {
    const zkCriticalSectionScope lock(CRITICAL_SECTION_ZERO);
    BuildCommand();
    currentCommand.repeatCount = 0;
    return currentCommand;
}

// A full queue counts its oldest event at once, so the held keys stay right;
// an impulse that press issues is lost with the command it went into.
void zkUsercmdGenLocal::QueueKeyEvent(int key, bool down) {
    const zkCriticalSectionScope lock(CRITICAL_SECTION_ZERO);
    if (queuedKeyCount == KEY_EVENT_QUEUE_SIZE) {
        PressKey(queuedKeys[0].key, queuedKeys[0].down);
        // The count drops before the move, so exactly the 511 remaining events shift down and the
        // new one lands in the last slot, keeping arrival order.
        queuedKeyCount--;
        std::memmove(queuedKeys, queuedKeys + 1, sizeof(keyEvent_t) * queuedKeyCount);
    }
    queuedKeys[queuedKeyCount++] = {key, down};
}

int zkUsercmdGenLocal::GetActionCode(const char* name) {
    // The leading :: selects the free function; without it the method would call itself.
    return ::GetActionCode(name);
}

int zkUsercmdGenLocal::GetNumActions() {
    return ::GetNumActions();
}

const char* zkUsercmdGenLocal::GetActionName(int index) {
    return ::GetActionName(index);
}

// The totals are never reset by ClearInputState, so a caller measures motion by the difference
// between two calls. All four pointers are written unconditionally and must not be null.
void zkUsercmdGenLocal::GetMouseState(int* x, int* y, int* button, bool* down) {
    const zkCriticalSectionScope lock(CRITICAL_SECTION_ZERO);
    *x = mouseTotalX;
    *y = mouseTotalY;
    *button = lastMouseButton;
    *down = lastMouseButtonDown;
}

int zkUsercmdGenLocal::GetActionState(int action) {
    const zkCriticalSectionScope lock(CRITICAL_SECTION_ZERO);
    // The range test is needed here because State indexes the array unchecked; -1 tells an invalid
    // code from a released action's 0.
    if (action < 0 || action >= ACTION_CODE_COUNT) {
        return -1;
    }
    return State(action);
}

int zkUsercmdGenLocal::GetKeyDown(int key) {
    const zkCriticalSectionScope lock(CRITICAL_SECTION_ZERO);
    if (key < 0 || key >= TRACKED_KEY_COUNT) {
        return -1;
    }
    return keyDown[key] ? 1 : 0;
}

// The order matters: BeginCommand clears the command that key presses may put an impulse into, and
// FinishCommand needs the counts, deltas and axes of all three drains.
void zkUsercmdGenLocal::BuildCommand() {
    BeginCommand();
    DrainMouse();
    DrainKeyboard();
    DrainJoystick();
    FinishCommand();
}

void zkUsercmdGenLocal::BeginCommand() {
    std::memset(&currentCommand, 0, sizeof(currentCommand));
    // The sequence bit and impulse number are repeated from the last command, so a command without
    // a new impulse shows no change in the bit.
    currentCommand.flags = static_cast<uint8_t>(heldFlags);
    currentCommand.impulse = static_cast<uint8_t>(heldImpulse);
    // These two button bits matter only while input is blocked; otherwise SetButtons replaces the
    // whole byte.
    if (in_alwaysRun.GetBool() && NetworkGameActive()) {
        currentCommand.buttons |= BUTTON_RUN;
    }
    if (in_freeLook.GetBool()) {
        currentCommand.buttons |= BUTTON_MLOOK;
    }
    // Must be reset before the waiting impulse is issued, or IssueImpulse would put it back in the
    // queue. Issuing it before the keyboard is drained lets older impulses go ahead of newly
    // pressed ones.
    impulseIssued = false;
    IssuePendingImpulse();
}

// Deltas add up until MouseMove or a blocked command clears them, while the totals keep running.
// Buttons and wheel only update the state reported by GetMouseState; they do not touch the action
// counts.
void zkUsercmdGenLocal::DrainMouse() {
    const int count = source->PollMouse();
    for (int n = 0; n < count; n++) {
        int action = 0;
        int value = 0;
        if (!source->MouseSample(n, action, value)) {
            continue;
        }
        if (action >= MOUSE_ACTION_BUTTON1 && action < MOUSE_ACTION_BUTTON1 + 8) {
            // Maps by offset: the third button's action, MOUSE_ACTION_BUTTON1 + 2, becomes
            // K_MOUSE1 + 2.
            lastMouseButton = K_MOUSE1 + action - MOUSE_ACTION_BUTTON1;
            lastMouseButtonDown = value != 0;
        } else if (action == MOUSE_ACTION_DELTA_X) {
            mouseDeltaX += value;
            mouseTotalX = WrappingAdd(mouseTotalX, value);
        } else if (action == MOUSE_ACTION_DELTA_Y) {
            mouseDeltaY += value;
            mouseTotalY = WrappingAdd(mouseTotalY, value);
        } else if (action == MOUSE_ACTION_WHEEL && value != 0) {
            lastMouseButton = value > 0 ? K_MWHEELUP : K_MWHEELDOWN;
            lastMouseButtonDown = true;
        }
    }
}

// The platform's key samples are written as the keys arrive, whoever takes
// them (the console, a menu or the game): only the events the session hands
// to the game count, so a key typed into the console never reaches a
// binding however fast the console opens and closes again.
void zkUsercmdGenLocal::DrainKeyboard() {
    const int count = source->PollKeys();
    for (int n = 0; n < count; n++) {
        int key = 0;
        bool down = false;
        source->KeySample(n, key, down);
    }
    for (int n = 0; n < queuedKeyCount; n++) {
        PressKey(queuedKeys[n].key, queuedKeys[n].down);
    }
    queuedKeyCount = 0;
}

void zkUsercmdGenLocal::DrainJoystick() {
    // Axes do not carry over: one without a sample in this poll counts as centred. If an axis has
    // several samples, the last one wins.
    std::memset(joystickAxes, 0, sizeof(joystickAxes));
    const int count = source->PollJoystick();
    for (int n = 0; n < count; n++) {
        int axis = 0;
        int value = 0;
        if (source->JoystickSample(n, axis, value) && axis >= 0 && axis < JOYSTICK_AXES) {
            joystickAxes[axis] = ClampMove(value);
        }
    }
}

// Counts how many keys hold each action. With two keys bound to one action the count reaches 2,
// and releasing one leaves 1, so the action stays held. Key repeats are dropped because keyDown
// already matches, which keeps each key's share at one.
void zkUsercmdGenLocal::PressKey(int key, bool down) {
    // Key numbers the generator does not track change nothing.
    if (key < 0 || key >= TRACKED_KEY_COUNT || keyDown[key] == down) {
        return;
    }
    // Recorded before the action is checked, so GetKeyDown is right for keys whose action code is
    // out of range too.
    keyDown[key] = down;
    const int action = keyInput != nullptr ? keyInput->ActionForKey(key) : 0;
    if (action < 0 || action >= ACTION_CODE_COUNT) {
        return;
    }
    if (!down) {
        // The floor matters when a binding changes while its key is down: the release then reaches
        // an action that never counted the press, and a negative count would swallow a later
        // press.
        actionCounts[action] = std::max(actionCounts[action] - 1, 0);
        return;
    }
    actionCounts[action]++;
    // Counting goes on while input is blocked, so a key still held when the block ends takes
    // effect. An impulse pressed during a block is dropped, not queued.
    if (blockReasons == 0 && action >= ACTION_IMPULSE0 && action <= ACTION_LAST_IMPULSE) {
        IssueImpulse(action - ACTION_IMPULSE0);
    }
}

// A second impulse in the same command would flip the sequence bit back and
// the game would see no new impulse at all: it waits for a later command.
void zkUsercmdGenLocal::IssueImpulse(int impulse) {
    if (!impulseIssued) {
        // The flipped bit, not the number, marks an impulse as new, so the same impulse can be
        // issued twice in a row.
        currentCommand.flags ^= UCF_IMPULSE_SEQUENCE;
        currentCommand.impulse = static_cast<uint8_t>(impulse);
        impulseIssued = true;
    } else if (pendingImpulseCount < MAX_PENDING_IMPULSES) {
        pendingImpulses[pendingImpulseCount++] = impulse;
    }
}

void zkUsercmdGenLocal::IssuePendingImpulse() {
    // Waiting impulses survive a block and go out one per command after it ends.
    if (pendingImpulseCount == 0 || blockReasons != 0) {
        return;
    }
    const int impulse = pendingImpulses[0];
    pendingImpulseCount--;
    std::memmove(pendingImpulses, pendingImpulses + 1, sizeof(int) * pendingImpulseCount);
    IssueImpulse(impulse);
}

void zkUsercmdGenLocal::FinishCommand() {
    const float startPitch = accumulatedAngles[PITCH];
    if (blockReasons != 0) {
        // Motion made during a block is discarded; kept, it would swing the view as soon as the
        // block ends.
        mouseDeltaX = 0;
        mouseDeltaY = 0;
    } else {
        // Toggles come first since IsRunning, SetButtons and MoveFromKeys read them. SetButtons
        // must precede MouseMove, which tests BUTTON_MLOOK, and MoveFromKeys must precede the
        // mouse and joystick steps, because it assigns the moves they add to.
        UpdateToggle(toggledCrouch, ACTION_MOVE_DOWN, in_toggleCrouch.GetBool());
        UpdateToggle(toggledZoom, ACTION_ZOOM, in_toggleZoom.GetBool());
        UpdateToggle(toggledRun, ACTION_SPEED, in_toggleRun.GetBool() && NetworkGameActive());
        const bool running = IsRunning();
        TurnFromKeys(running);
        SetButtons(running);
        MoveFromKeys();
        MouseMove();
        JoystickMove(running);
        float& pitch = accumulatedAngles[PITCH];
        // Limits the pitch change of one command from all devices together, not the pitch itself:
        // starting at 10 degrees, a result of 130 is cut to 100.
        if (pitch - startPitch > MAX_PITCH_CHANGE) {
            pitch = startPitch + MAX_PITCH_CHANGE;
        } else if (startPitch - pitch > MAX_PITCH_CHANGE) {
            pitch = startPitch - MAX_PITCH_CHANGE;
        }
    }
    // Runs for blocked commands too, so they still carry the current view angles and mouse totals.
    ConvertCommand();
}

// Without toggling, the state simply follows the key. With it, only the step from released to held
// flips it: a first press gives 1, holding or releasing keeps 1, and the next press gives 0.
void zkUsercmdGenLocal::UpdateToggle(toggleState_t& toggle, int action, bool toggles) const {
    if (!toggles) {
        toggle.on = State(action);
        toggle.held = false;
    } else if (State(action) != 0) {
        if (!toggle.held) {
            toggle.on ^= 1;
        }
        toggle.held = true;
    } else {
        toggle.held = false;
    }
}

bool zkUsercmdGenLocal::IsRunning() const {
    const bool alwaysRun = in_alwaysRun.GetBool() && NetworkGameActive();
    // The inequality of two booleans is an exclusive or: with always-run in effect an idle _speed
    // means running and an active one means walking.
    return (toggledRun.on != 0) != alwaysRun;
}

void zkUsercmdGenLocal::TurnFromKeys(bool running) {
    // Scaled to one command's duration, so the rate holds over time: at the defaults, one second
    // of commands turns 140 degrees, or 210 while running.
    const float speed = running ? TIC_SECONDS * in_angleSpeedKey.GetFloat() : TIC_SECONDS;
    // While strafing, left and right are left out here because MoveFromKeys uses them as sideways
    // movement. Yaw grows to the left and pitch grows downwards.
    if (State(ACTION_STRAFE) == 0) {
        accumulatedAngles[YAW] -= speed * in_yawspeed.GetFloat() * State(ACTION_RIGHT);
        accumulatedAngles[YAW] += speed * in_yawspeed.GetFloat() * State(ACTION_LEFT);
    }
    accumulatedAngles[PITCH] -= speed * in_pitchspeed.GetFloat() * State(ACTION_LOOK_UP);
    accumulatedAngles[PITCH] += speed * in_pitchspeed.GetFloat() * State(ACTION_LOOK_DOWN);
}

void zkUsercmdGenLocal::SetButtons(bool running) {
    int buttons = 0;
    for (int i = 0; i < BUTTON_ACTION_COUNT; i++) {
        // State yields exactly 0 or 1, so the shift sets bit i alone however many keys hold the
        // action.
        buttons |= State(ACTION_BUTTON0 + i) << i;
    }
    buttons |= State(ACTION_ATTACK) != 0 ? BUTTON_ATTACK : 0;
    buttons |= running ? BUTTON_RUN : 0;
    buttons |= toggledZoom.on != 0 ? BUTTON_ZOOM : 0;
    // || binds tighter than ?:, so either action sets the bit. Holding impulse 19's key sets it
    // for as long as it is down, besides issuing the impulse once.
    buttons |= State(ACTION_SHOW_SCORES) != 0 || State(ACTION_IMPULSE19) != 0 ? BUTTON_SCORES : 0;
    // _mlook reverses the setting: with free look on, holding the button clears the bit; with it
    // off, holding sets it.
    buttons |= (State(ACTION_MLOOK) != 0) != in_freeLook.GetBool() ? BUTTON_MLOOK : 0;
    currentCommand.buttons = static_cast<uint8_t>(buttons);
}

void zkUsercmdGenLocal::MoveFromKeys() {
    // Opposite keys cancel to 0.
    int forward = MOVE_MAX * (State(ACTION_FORWARD) - State(ACTION_BACK));
    int right = MOVE_MAX * (State(ACTION_MOVE_RIGHT) - State(ACTION_MOVE_LEFT));
    if (State(ACTION_STRAFE) != 0) {
        // A strafing right key adds to the move-right key, giving twice MOVE_MAX, which the clamp
        // below brings back to MOVE_MAX.
        right += MOVE_MAX * (State(ACTION_RIGHT) - State(ACTION_LEFT));
    }
    // Crouch comes from the toggle, not the key, so it persists after release when in_toggleCrouch
    // is set.
    const int up = MOVE_MAX * State(ACTION_MOVE_UP) - MOVE_MAX * toggledCrouch.on;
    currentCommand.forwardmove = static_cast<int8_t>(ClampMove(forward));
    currentCommand.rightmove = static_cast<int8_t>(ClampMove(right));
    currentCommand.upmove = static_cast<int8_t>(ClampMove(up));
}

// Averages recent deltas, one ring entry per unblocked command, then spends them on the view, on
// movement or on both. The view and strafe averages have their own window lengths.
void zkUsercmdGenLocal::MouseMove() {
    mouseHistory[mouseHistoryCounter & (MOUSE_HISTORY_SIZE - 1)] = {mouseDeltaX, mouseDeltaY};
    const auto average = [this](int samples, float& x, float& y) {
        samples = std::clamp(samples, 1, MAX_SMOOTH_SAMPLES);
        x = y = 0.0f;
        for (int i = 0; i < samples; i++) {
            // The current sample is included. At the start, 0 - 1 masks to slot 7, which is still
            // zero, so early averages are damped. With two samples, deltas of 8 and then 0 give 4
            // in both commands.
            const mouseSample_t& sample = mouseHistory[(mouseHistoryCounter - i) & (MOUSE_HISTORY_SIZE - 1)];
            x += static_cast<float>(sample.x);
            y += static_cast<float>(sample.y);
        }
        x /= static_cast<float>(samples);
        y /= static_cast<float>(samples);
    };
    float mx, my, sx, sy;
    average(m_smooth.GetInteger(), mx, my);
    average(m_strafeSmooth.GetInteger(), sx, sy);
    // Advanced only after both averages, which take the counter as the newest sample's slot.
    mouseHistoryCounter++;
    if (std::fabs(mx) > RIDICULOUS_MOUSE_DELTA || std::fabs(my) > RIDICULOUS_MOUSE_DELTA) {
        Sys_DebuggerPrintf("zkUsercmdGenLocal::MouseMove: Ignoring ridiculous mouse delta.\n");
        mx = my = 0.0f;
    }
    mx *= sensitivity.GetFloat();
    my *= sensitivity.GetFloat();
    if (m_showMouseRate.GetBool()) {
        Sys_DebuggerPrintf("[%3i %3i  = %5.1f %5.1f = %5.1f %5.1f] ", mouseDeltaX, mouseDeltaY, mx, my, sx, sy);
    }
    mouseDeltaX = 0;
    mouseDeltaY = 0;
    // Strafe averages of 0 still turn the view: a mouse that went right and
    // back within the strafe window has moved the view all the same.
    const bool strafing = State(ACTION_STRAFE) != 0;
    // Read from the command, so it reflects the value SetButtons has just written.
    const bool mouseLook = (currentCommand.buttons & BUTTON_MLOOK) != 0;
    if (strafing || !mouseLook) {
        sx *= m_strafeScale.GetFloat();
        sy *= m_strafeScale.GetFloat();
        const float length = std::sqrt(sx * sx + sy * sy);
        // Scaling both axes together keeps the direction, which clamping each alone would bend:
        // (300, 400) has length 500 and becomes 0.6 and 0.8 of MOVE_MAX.
        if (length > MOVE_MAX) {
            sx *= MOVE_MAX / length;
            sy *= MOVE_MAX / length;
        }
    }
    if (!strafing) {
        // At the defaults, 10 averaged counts become 50 after sensitivity and turn the view by 1.1
        // degrees; moving right lowers yaw.
        accumulatedAngles[YAW] -= m_yaw.GetFloat() * mx;
    } else {
        currentCommand.rightmove = static_cast<int8_t>(ClampMove(static_cast<int>(currentCommand.rightmove + sx)));
    }
    // Strafing sends both axes to movement, mouse look sends both to the view, and with neither
    // the x axis turns while the y axis moves forward or back. Positive y looks down or moves
    // back, hence the opposite signs.
    if (!strafing && mouseLook) {
        accumulatedAngles[PITCH] += m_pitch.GetFloat() * my;
    } else {
        currentCommand.forwardmove =
            static_cast<int8_t>(ClampMove(static_cast<int>(currentCommand.forwardmove - sy)));
    }
}

// A non-zero second-stick axis acts as a switch whose size is not used: the yaw and pitch axes
// then turn the view while the side and forward axes move. With it at 0, the side and forward axes
// turn the view, or move the player while strafe is held.
void zkUsercmdGenLocal::JoystickMove(bool running) {
    const float speed = running ? TIC_SECONDS * in_angleSpeedKey.GetFloat() : TIC_SECONDS;
    const float yawStep = speed * in_yawspeed.GetFloat();
    const float pitchStep = speed * in_pitchspeed.GetFloat();
    const bool moves = joystickAxes[SECOND_STICK_AXIS] != 0 || State(ACTION_STRAFE) != 0;
    if (joystickAxes[SECOND_STICK_AXIS] != 0) {
        accumulatedAngles[YAW] += yawStep * joystickAxes[YAW_AXIS];
        accumulatedAngles[PITCH] += pitchStep * joystickAxes[PITCH_AXIS];
    } else if (State(ACTION_STRAFE) == 0) {
        accumulatedAngles[YAW] += yawStep * joystickAxes[SIDE_AXIS];
        accumulatedAngles[PITCH] += pitchStep * -joystickAxes[FORWARD_AXIS];
    }
    if (moves) {
        // Adds to what keys and mouse have set, and the clamp keeps the sum within the 8-bit
        // field.
        currentCommand.rightmove = static_cast<int8_t>(ClampMove(currentCommand.rightmove + joystickAxes[SIDE_AXIS]));
        currentCommand.forwardmove =
            static_cast<int8_t>(ClampMove(currentCommand.forwardmove + joystickAxes[FORWARD_AXIS]));
    }
    currentCommand.upmove = static_cast<int8_t>(ClampMove(currentCommand.upmove + joystickAxes[UP_AXIS]));
}

void zkUsercmdGenLocal::ConvertCommand() {
    for (int i = 0; i < 3; i++) {
        currentCommand.viewAngles[i] = UsercmdAngleToShort(accumulatedAngles[i]);
    }
    // Only the low 16 bits of the running total are sent, so motion between two commands is their
    // difference modulo 65536.
    currentCommand.mouseX = static_cast<int16_t>(static_cast<uint16_t>(mouseTotalX));
    currentCommand.mouseY = static_cast<int16_t>(static_cast<uint16_t>(mouseTotalY));
    // Saved for BeginCommand, which clears the command before building the next one.
    heldFlags = currentCommand.flags;
    heldImpulse = currentCommand.impulse;
}
