#ifndef FRAMEWORK_INPUT_USERCMDBITS_H
#define FRAMEWORK_INPUT_USERCMDBITS_H

// The sent fields of a user command written whole, in one layout for every
// message that carries a command unrelated to an earlier one: the network's
// first command of a batch and a bot's command in its snapshot. The message
// is any bit stream with WriteBits and ReadBits. Game frame, repeat count,
// impulse, flags and tic number are not sent.

#include <cstdint>

#include "framework/input/UsercmdGen.h"

template <class Message>
void WriteWholeUsercmd(Message& msg, const userCommand_t& cmd) {
    msg.WriteBits(cmd.gameTime, 32);
    msg.WriteBits(cmd.buttons, 8);
    msg.WriteBits(cmd.mouseX, -16);
    msg.WriteBits(cmd.mouseY, -16);
    msg.WriteBits(cmd.forwardmove, -8);
    msg.WriteBits(cmd.rightmove, -8);
    msg.WriteBits(cmd.upmove, -8);
    for (int16_t angle : cmd.viewAngles) {
        msg.WriteBits(angle, -16);
    }
}

// Reads the fields the writer sent; the others are left as they are.
template <class Message>
void ReadWholeUsercmd(Message& msg, userCommand_t& cmd) {
    cmd.gameTime = msg.ReadBits(32);
    cmd.buttons = static_cast<uint8_t>(msg.ReadBits(8));
    cmd.mouseX = static_cast<int16_t>(msg.ReadBits(-16));
    cmd.mouseY = static_cast<int16_t>(msg.ReadBits(-16));
    cmd.forwardmove = static_cast<int8_t>(msg.ReadBits(-8));
    cmd.rightmove = static_cast<int8_t>(msg.ReadBits(-8));
    cmd.upmove = static_cast<int8_t>(msg.ReadBits(-8));
    for (int16_t& angle : cmd.viewAngles) {
        angle = static_cast<int16_t>(msg.ReadBits(-16));
    }
}

#endif
