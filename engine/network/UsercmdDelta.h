#ifndef ENGINE_NETWORK_USERCMDDELTA_H
#define ENGINE_NETWORK_USERCMDDELTA_H

// User commands on the wire. Each command of a batch is written against the
// one before it (the first whole): the game time as a counter delta, every
// other sent field behind a one-bit changed flag, so a command identical to
// its base costs 14 bits. Game frame, repeat count, impulse, flags and tic
// number are not sent.

#include "framework/input/UsercmdGen.h"

class zkBitMsg;

// Repeats after which a held command stops firing and damps its movement.
constexpr int USERCMD_REPEAT_DAMPING = 25;

void WriteUsercmdDelta(zkBitMsg& msg, const userCommand_t& cmd, const userCommand_t* base);
// Zeroes cmd, then reads the fields the writer sent.
void ReadUsercmdDelta(zkBitMsg& msg, userCommand_t& cmd, const userCommand_t* base);
// Buttons, movement or view angles differ (mouse, time and impulse are not compared).
bool UsercmdInputDiffers(const userCommand_t& a, const userCommand_t& b);
// When current is not later than previous, current becomes a repeat of
// previous at the given frame and time. True when it repeated.
bool DuplicateUsercmd(const userCommand_t& previous, userCommand_t& current, int frame, int time);

#endif
