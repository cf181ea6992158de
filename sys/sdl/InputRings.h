#ifndef SYS_SDL_INPUTRINGS_H
#define SYS_SDL_INPUTRINGS_H

// The keyboard and mouse sample rings that the user-command generator
// drains, possibly from the async thread: both sides hold critical section 1.
// Each ring has 512 slots and keeps at most 511 pending entries; a write to
// a full ring drops its oldest entry. A poll moves the pending entries into
// a poll array that the polling thread then reads without the lock.

constexpr int INPUT_RING_SIZE = 512;

// Mouse ring actions: 0-4 the buttons MOUSE1-MOUSE5, then motion and wheel.
enum zkMouseAction : int {
    MOUSE_ACTION_BUTTON1 = 0,
    MOUSE_ACTION_DELTA_X = 8,
    MOUSE_ACTION_DELTA_Y = 9,
    MOUSE_ACTION_WHEEL = 10,   // value in steps, positive away from the user
};

void Sys_WriteKeySample(int key, bool down);
void Sys_WriteMouseSample(int action, int value);

// ALT, CTRL, PRINTSCREEN and RIGHTALT: the window's key events leave them
// out of the event queue, which takes them from the key poll alone.
bool Sys_KeyReachesQueueOnlyByPoll(int key);
int Sys_PollKeySamples();
// Fills entry n of the last keyboard poll; key 0 and up outside it. ALT,
// CTRL, PRINTSCREEN and RIGHTALT reach the event queue only here.
int Sys_GetKeySample(int n, int& key, bool& down);
int Sys_PollMouseSamples();
// False outside the last poll (outputs untouched) and for an empty wheel sample.
bool Sys_GetMouseSample(int n, int& action, int& value);

// Empties both rings and sets the poll counts (the joystick's too) to 0.
void Sys_ClearInputRings();

#endif
