#ifndef TESTS_GAME_SUPPORT_SNAPSHOTBUFFER_H
#define TESTS_GAME_SUPPORT_SNAPSHOTBUFFER_H

#include <cstdint>

#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"

// A delta message without bases: what one object writes, another reads.
struct SnapshotBuffer {
    uint8_t storage[4096] = {};
    zkBitMsg msg;
    zkBitMsgDelta delta;

    zkBitMsgDelta& Writing() {
        msg.Init(storage, sizeof(storage));
        msg.RestartWriting();
        delta.InitWriting(nullptr, nullptr, &msg);
        return delta;
    }
    zkBitMsgDelta& Reading() {
        msg.RestartReading();
        delta.InitReading(nullptr, nullptr, &msg);
        return delta;
    }
    // The first bits written, read from the start.
    int Bits(int numBits) {
        msg.RestartReading();
        return msg.ReadBits(numBits);
    }
};

#endif
