#ifndef FRAMEWORK_INPUT_USERCMDGENLOCAL_H
#define FRAMEWORK_INPUT_USERCMDGENLOCAL_H

// The engine's one user-command generator. It counts the key events handed
// to the game into held actions through the key bindings, drains the
// platform's mouse motion and joystick axes through an input source (the
// platform by default; tests script their own) and keeps the view angles it
// accumulates across commands.
//
// Every operation holds critical section 0. The async tic already holds it
// while it samples; taking it on the main thread too keeps TicCmd,
// ClearInputState, SetInputBlocked and BuildCurrentCmd from racing the
// sampler when input is sampled asynchronously during a network game.

#include "framework/input/UsercmdGen.h"

// Where the generator reads input samples from. Each Poll takes the pending
// samples of one queue; the Sample calls then read them by index. The key
// samples and the mouse ring's buttons count for nothing: reading the keys
// moves those that reach the event queue only by a poll into it, and the
// buttons are the last one of the mouse state.
class zkUsercmdInputSource {
public:
    virtual ~zkUsercmdInputSource() = default;
    virtual int PollKeys() = 0;
    virtual void KeySample(int n, int& key, bool& down) = 0;
    virtual int PollMouse() = 0;
    // False for a sample to skip.
    virtual bool MouseSample(int n, int& action, int& value) = 0;
    virtual int PollJoystick() = 0;
    virtual bool JoystickSample(int n, int& axis, int& value) = 0;
};

class zkUsercmdGenLocal : public zkUsercmdGen {
public:
    static constexpr int ACTION_CODE_COUNT = 89;
    static constexpr int TRACKED_KEY_COUNT = 254;
    static constexpr int COMMAND_RING_SIZE = 64;
    static constexpr int JOYSTICK_AXES = 6;
    static constexpr int MOUSE_HISTORY_SIZE = 8;
    // Impulses pressed while one is already in the command wait for later commands.
    static constexpr int MAX_PENDING_IMPULSES = 8;
    static constexpr int KEY_EVENT_QUEUE_SIZE = 512;

    zkUsercmdGenLocal();

    void Init() override;
    void ResetForNewMap() override;
    void Shutdown() override;
    void ClearInputState() override;
    void ClearViewAngles() override;
    int SetInputBlocked(int reason, bool blocked) override;
    userCommand_t TicCmd(int ticNumber) override;
    void SampleAsyncInput() override;
    int GetActionCode(const char* name) override;
    int GetNumActions() override;
    const char* GetActionName(int index) override;
    void GetMouseState(int* x, int* y, int* button, bool* down) override;
    int GetActionState(int action) override;
    int GetKeyDown(int key) override;
    userCommand_t BuildCurrentCmd() override;
    void QueueKeyEvent(int key, bool down) override;

    // Null puts the platform's queues back.
    void SetInputSource(zkUsercmdInputSource* source);
    // The view angles in degrees: pitch, yaw, roll.
    const float* GetAccumulatedAngles() const { return accumulatedAngles; }

private:
    struct toggleState_t {
        int on = 0;
        bool held = false;
    };
    struct mouseSample_t {
        int x = 0;
        int y = 0;
    };
    struct keyEvent_t {
        int key = 0;
        bool down = false;
    };

    void BuildCommand();
    void BeginCommand();
    void DrainMouse();
    void DrainKeyboard();
    void DrainJoystick();
    void FinishCommand();
    void PressKey(int key, bool down);
    void IssueImpulse(int impulse);
    void IssuePendingImpulse();
    void UpdateToggle(toggleState_t& toggle, int action, bool toggles) const;
    bool IsRunning() const;
    int State(int action) const { return actionCounts[action] > 0 ? 1 : 0; }
    void TurnFromKeys(bool running);
    void SetButtons(bool running);
    void MoveFromKeys();
    void MouseMove();
    void JoystickMove(bool running);
    void ConvertCommand();

    zkUsercmdInputSource* source;

    float accumulatedAngles[3] = {};
    int heldFlags = 0;
    int heldImpulse = 0;
    toggleState_t toggledCrouch;
    toggleState_t toggledRun;
    toggleState_t toggledZoom;
    int actionCounts[ACTION_CODE_COUNT] = {};
    bool keyDown[TRACKED_KEY_COUNT] = {};
    int blockReasons = 0;
    bool isInitialized = false;
    userCommand_t currentCommand = {};
    userCommand_t commandRing[COMMAND_RING_SIZE] = {};
    int mouseTotalX = 0;
    int mouseTotalY = 0;
    int lastMouseButton = 0;
    bool lastMouseButtonDown = false;
    int mouseDeltaX = 0;
    int mouseDeltaY = 0;
    int joystickAxes[JOYSTICK_AXES] = {};
    mouseSample_t mouseHistory[MOUSE_HISTORY_SIZE] = {};
    int mouseHistoryCounter = 0;
    // Whether the command being built already carries a new impulse.
    bool impulseIssued = false;
    int pendingImpulses[MAX_PENDING_IMPULSES] = {};
    int pendingImpulseCount = 0;
    // The key events handed to the game since the last command, oldest first.
    keyEvent_t queuedKeys[KEY_EVENT_QUEUE_SIZE] = {};
    int queuedKeyCount = 0;
};

extern zkUsercmdGenLocal usercmdGenLocal;

#endif
