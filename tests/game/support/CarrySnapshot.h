#ifndef TESTS_GAME_SUPPORT_CARRYSNAPSHOT_H
#define TESTS_GAME_SUPPORT_CARRYSNAPSHOT_H

// Writes the server entity's snapshot and reads it into the client's, as a
// changed message, for entities that write and read their own state; feeds a
// hand-written message to an entity's snapshot reader; and tells the game
// error a read raises.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>

#include "baselib/core/Exception.h"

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

#endif
