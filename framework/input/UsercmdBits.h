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

// Most bits a command takes in a message, whole (above) or as a delta
// against the command before it: the time's 5-bit count and up to 32 bits,
// then every other field's changed flag and value.
constexpr int MAX_USERCMD_MESSAGE_BITS = (5 + 32) + (1 + 8) + 2 * (1 + 16) + 3 * (1 + 8) + 3 * (1 + 16);
// A snapshot ends with the server's relay of other players' commands: per
// player its number and count, then its commands; the list ends with an
// 8-bit number past the last client.
constexpr int USERCMD_RELAY_HEAD_BITS = 8 + 8;
constexpr int USERCMD_RELAY_END_BITS = 8;

// The room a snapshot leaves for the relay of one command of each of the
// players, so that what the game writes before it never crowds it out.
constexpr int UsercmdRelayReserveBits(int players) {
    return players * (USERCMD_RELAY_HEAD_BITS + MAX_USERCMD_MESSAGE_BITS) + USERCMD_RELAY_END_BITS;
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
