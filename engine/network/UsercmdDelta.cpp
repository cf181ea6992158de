/*
 * Delta-codes player commands for the network and stands in for commands that fail to arrive. The
 * writer and reader go through the fields in the same order and widths, because the stream carries
 * no field names, and both sides must pass the same base or both pass null. A receiver can then
 * hand the decoded command and the last one it used to the duplicate check, which fills gaps with
 * fading repeats.
 */
#include "engine/network/UsercmdDelta.h"

#include <cstring>

#include "baselib/message/BitMsg.h"
#include "framework/input/UsercmdBits.h"

namespace {

// Halves a move but leaves -2 to 2 alone. The shift rounds down, so 127 goes 63, 31, 15, 7, 3, 1
// while -127 goes -64, -32, -16, -8, -4, -2.
int8_t DampMove(int8_t value) {
    return (value > 2 || value < -2) ? static_cast<int8_t>(value >> 1) : value;
}

}  // namespace

void WriteUsercmdDelta(zkBitMsg& msg, const userCommand_t& cmd, const userCommand_t* base) {
    if (base != nullptr) {
        msg.WriteCounterDelta(base->gameTime, cmd.gameTime);
        msg.WriteDelta(base->buttons, cmd.buttons, 8);
        msg.WriteDelta(base->mouseX, cmd.mouseX, -16);
        msg.WriteDelta(base->mouseY, cmd.mouseY, -16);
        msg.WriteDelta(base->forwardmove, cmd.forwardmove, -8);
        msg.WriteDelta(base->rightmove, cmd.rightmove, -8);
        msg.WriteDelta(base->upmove, cmd.upmove, -8);
        for (int i = 0; i < 3; ++i) {
            msg.WriteDelta(base->viewAngles[i], cmd.viewAngles[i], -16);
        }
        return;
    }
    WriteWholeUsercmd(msg, cmd);
}

void ReadUsercmdDelta(zkBitMsg& msg, userCommand_t& cmd, const userCommand_t* base) {
    // This runs before base is read, so cmd and base must be different objects.
    std::memset(&cmd, 0, sizeof(cmd));
    if (base != nullptr) {
        cmd.gameTime = msg.ReadCounterDelta(base->gameTime);
        cmd.buttons = static_cast<uint8_t>(msg.ReadDelta(base->buttons, 8));
        cmd.mouseX = static_cast<int16_t>(msg.ReadDelta(base->mouseX, -16));
        cmd.mouseY = static_cast<int16_t>(msg.ReadDelta(base->mouseY, -16));
        cmd.forwardmove = static_cast<int8_t>(msg.ReadDelta(base->forwardmove, -8));
        cmd.rightmove = static_cast<int8_t>(msg.ReadDelta(base->rightmove, -8));
        cmd.upmove = static_cast<int8_t>(msg.ReadDelta(base->upmove, -8));
        for (int i = 0; i < 3; ++i) {
            cmd.viewAngles[i] = static_cast<int16_t>(msg.ReadDelta(base->viewAngles[i], -16));
        }
        return;
    }
    ReadWholeUsercmd(msg, cmd);
}

bool UsercmdInputDiffers(const userCommand_t& a, const userCommand_t& b) {
    return a.buttons != b.buttons || a.forwardmove != b.forwardmove || a.rightmove != b.rightmove ||
           a.upmove != b.upmove || a.viewAngles[0] != b.viewAngles[0] || a.viewAngles[1] != b.viewAngles[1] ||
           a.viewAngles[2] != b.viewAngles[2];
}

bool DuplicateUsercmd(const userCommand_t& previous, userCommand_t& current, int frame, int time) {
    // An equal time also counts as a repeat.
    if (current.gameTime > previous.gameTime) {
        return false;
    }
    // Copying the previous result carries its repeat count and already damped moves along, so from
    // the 26th repeat on each one halves again.
    current = previous;
    current.gameFrame = frame;
    current.gameTime = time;
    current.repeatCount = previous.repeatCount + 1;
    // A client that stopped sending stops firing and slows down rather than
    // running on at full speed.
    if (current.repeatCount > USERCMD_REPEAT_DAMPING) {
        // Clears bit 0 alone; the other buttons stay held.
        current.buttons &= static_cast<uint8_t>(~1u);
        current.forwardmove = DampMove(current.forwardmove);
        current.rightmove = DampMove(current.rightmove);
        current.upmove = DampMove(current.upmove);
    }
    return true;
}
