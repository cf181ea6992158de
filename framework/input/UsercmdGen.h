#ifndef FRAMEWORK_INPUT_USERCMDGEN_H
#define FRAMEWORK_INPUT_USERCMDGEN_H

// One tic of player input and the generator that builds it. Command demos
// store `userCommand_t` byte for byte, so its layout is binding (checked
// below). The game module reads held actions and keys through the common
// object, which forwards here.

#include <cstddef>
#include <cstdint>

// The length of a tic, in milliseconds: one user command a tic, and game
// time moves in these steps.
constexpr int USERCMD_MSEC = 16;
// Tics a second: 62.5.
constexpr float USERCMD_HZ = 1000.0f / USERCMD_MSEC;
// The round rate that replay timings and scripts count tics in.
constexpr int NOMINAL_TICS_PER_SECOND = 60;
// A movement byte of a command at full deflection.
constexpr int USERCMD_MOVE_MAX = 127;
// A command's view angles count this many steps a full turn.
constexpr float USERCMD_ANGLE_STEPS = 65536.0f;

// An angle in degrees as a command's view angle: the low 16 bits of its
// steps, truncated; 0 for an angle that is not finite.
int16_t UsercmdAngleToShort(float degrees);

// Button bits of `userCommand_t::buttons`.
enum zkUsercmdButton : uint8_t {
    BUTTON_ATTACK = 0x01,       // "_attack" or "_button0" held
    BUTTON_RUN = 0x02,          // "_button1" held, or running differs from always-run in a network game
    BUTTON_ZOOM = 0x04,         // "_button2" held, or the zoom state is on
    BUTTON_ATTACK_ALT = 0x08,   // "_button3" ("_attackalt") held
    BUTTON_SCORES = 0x10,       // "_button4", "_showScores" or "_impulse19" held
    BUTTON_MLOOK = 0x20,        // "_button5" held, or "_mlook" differs from in_freeLook
    BUTTON_EXTRA1 = 0x40,       // "_button6" held
    BUTTON_EXTRA2 = 0x80,       // "_button7" held
};

// Bit of `userCommand_t::flags` that flips with every new impulse.
constexpr uint8_t UCF_IMPULSE_SEQUENCE = 0x01;

struct userCommand_t {
    int32_t gameFrame;       // 4: filled by the network layer
    int32_t gameTime;        // 4: milliseconds, filled by the network layer
    int32_t repeatCount;     // 4: re-uses by the network layer
    uint8_t buttons;         // 1: zkUsercmdButton bits
    int8_t forwardmove;      // 1: positive forward
    int8_t rightmove;        // 1: positive right
    int8_t upmove;           // 1: positive up, negative crouch
    int16_t viewAngles[3];   // 6: pitch, yaw, roll in USERCMD_ANGLE_STEPS a turn
    int16_t mouseX;          // 2: low 16 bits of the raw horizontal motion total
    int16_t mouseY;          // 2: the same vertically
    uint8_t impulse;         // 1: last impulse 0..61
    uint8_t flags;           // 1: UCF_IMPULSE_SEQUENCE
    int32_t ticNumber;       // 4: tic sampled for; 0 when built on demand

    // Stored commands are little-endian; only the angles and the tic number
    // are converted by their readers.
    void FromLittleEndian();
};

static_assert(sizeof(userCommand_t) == 32);
static_assert(offsetof(userCommand_t, gameFrame) == 0);
static_assert(offsetof(userCommand_t, gameTime) == 4);
static_assert(offsetof(userCommand_t, repeatCount) == 8);
static_assert(offsetof(userCommand_t, buttons) == 12);
static_assert(offsetof(userCommand_t, forwardmove) == 13);
static_assert(offsetof(userCommand_t, rightmove) == 14);
static_assert(offsetof(userCommand_t, upmove) == 15);
static_assert(offsetof(userCommand_t, viewAngles) == 16);
static_assert(offsetof(userCommand_t, mouseX) == 22);
static_assert(offsetof(userCommand_t, mouseY) == 24);
static_assert(offsetof(userCommand_t, impulse) == 26);
static_assert(offsetof(userCommand_t, flags) == 27);
static_assert(offsetof(userCommand_t, ticNumber) == 28);

class zkUsercmdGen {
public:
    virtual ~zkUsercmdGen() = default;                                                       // 0

    virtual void Init() = 0;                                                                 // 1
    // Clears toggles, the held impulse and the view angles before a map starts.
    virtual void ResetForNewMap() = 0;                                                       // 2
    virtual void Shutdown() = 0;                                                             // 3
    // Forgets held actions, keys, block reasons and mouse motion; key input
    // calls it when bindings or key states change under the generator.
    virtual void ClearInputState() = 0;                                                      // 4
    virtual void ClearViewAngles() = 0;                                                      // 5
    // Sets or clears one block reason; answers the new set.
    virtual int SetInputBlocked(int reason, bool blocked) = 0;                               // 6
    // The ring's command for the tic; a recoverable error beyond the next tic.
    virtual userCommand_t TicCmd(int ticNumber) = 0;                                         // 7
    // Builds the next tic's command into the ring; runs on the async thread
    // inside critical section 0.
    virtual void SampleAsyncInput() = 0;                                                     // 8
    virtual int GetActionCode(const char* name) = 0;                                         // 9
    virtual int GetNumActions() = 0;                                                         // 10
    virtual const char* GetActionName(int index) = 0;                                        // 11
    virtual void GetMouseState(int* x, int* y, int* button, bool* down) = 0;                 // 12
    // 1 held, 0 not, -1 outside the action codes.
    virtual int GetActionState(int action) = 0;                                              // 13
    // 1 down, 0 up, -1 outside the key numbers the generator tracks.
    virtual int GetKeyDown(int key) = 0;                                                     // 14
    // Builds a command from the input now, outside the ring.
    virtual userCommand_t BuildCurrentCmd() = 0;                                             // 15
    // A key event handed to the game (no console, menu or GUI took it), or
    // the release of any key; the next command built counts it. Keys and
    // mouse buttons reach commands only this way: the platform's samples are
    // written before anyone knows who takes them.
    virtual void QueueKeyEvent(int key, bool down) = 0;                                      // 16
};

extern zkUsercmdGen* usercmdGen;

#endif
