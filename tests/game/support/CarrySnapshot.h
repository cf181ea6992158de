#ifndef TESTS_GAME_SUPPORT_CARRYSNAPSHOT_H
#define TESTS_GAME_SUPPORT_CARRYSNAPSHOT_H

// Writes the server entity's snapshot and reads it into the client's, as a
// changed message, for entities that write and read their own state; feeds a
// hand-written message to an entity's snapshot reader; tells the game error a
// read raises; and gives values a server may send that a reader must refuse or
// take.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <string>

#include "baselib/core/Exception.h"
#include "baselib/math/Matrix.h"

#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"

// The bits the server wrote.
template <class T>
int CarrySnapshot(const T& server, T& client) {
    uint8_t storage[4096] = {};
    zkBitMsg msg;
    msg.Init(storage, sizeof(storage));
    msg.RestartWriting();
    zkBitMsgDelta writing;
    writing.InitWriting(nullptr, nullptr, &msg);
    server.WriteToSnapshot(writing);
    msg.RestartReading();
    zkBitMsgDelta reading;
    reading.InitReading(nullptr, nullptr, &msg);
    client.ReadFromSnapshot(reading);
    return msg.GetNumBitsWritten();
}

// Reads a message made by the writer into the entity's snapshot reader.
template <class T>
void ReadRawSnapshot(T& ent, const std::function<void(zkBitMsgDelta&)>& writer) {
    static uint8_t storage[8192];
    std::fill(std::begin(storage), std::end(storage), 0);
    zkBitMsg msg;
    msg.Init(storage, sizeof(storage));
    msg.RestartWriting();
    zkBitMsgDelta writing;
    writing.InitWriting(nullptr, nullptr, &msg);
    writer(writing);
    msg.RestartReading();
    zkBitMsgDelta reading;
    reading.InitReading(nullptr, nullptr, &msg);
    ent.ReadFromSnapshot(reading);
}

// The game error the read raises, "" when it reads.
inline std::string SnapshotReadError(const std::function<void()>& read) {
    try {
        read();
    } catch (const zkException& error) {
        return error.error;
    }
    return "";
}

// An axis whose quaternion has parts of 50: no rotation.
inline zkMat3 AxisThatIsNoRotation() {
    zkMat3 skewed = mat3Identity;
    skewed[2][1] = 100.0f;
    skewed[1][2] = -100.0f;
    return skewed;
}

// A particle stop time and time offset an emitter's snapshot may carry, and whether its reader refuses them.
struct particleTimes_t {
    const char* name;
    float stop;
    float offset;
    bool refused;
};
inline const particleTimes_t PARTICLE_TIME_CASES[] = {
    {"sound times", 1.5f, -2.0f, false},
    {"times late in a long map", 2.0e9f, -2.0e9f, false},
    {"a stop time that is no number", std::numeric_limits<float>::quiet_NaN(), -2.0f, true},
    {"an infinite time offset", 1.5f, -std::numeric_limits<float>::infinity(), true},
    {"an absurd stop time", 1e30f, -2.0f, true},
    {"an absurd time offset", 1.5f, -1e30f, true},
};

#endif
