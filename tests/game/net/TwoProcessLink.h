#ifndef TESTS_GAME_NET_TWOPROCESSLINK_H
#define TESTS_GAME_NET_TWOPROCESSLINK_H

// The link between a server and a client game in two processes (the game
// object is one per process): framed messages over a socket pair, and a
// network system that forwards what the server sends one remote client down
// the socket, as reliable frames.

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "framework/NetworkSystem.h"
#include "game/GameLocal.h"

namespace twoprocess {

enum : uint8_t { FRAME_RELIABLE = 'R', FRAME_SNAPSHOT = 'S', FRAME_DONE = 'D', FRAME_REPORT = 'A' };

// The client number the remote end plays in both games.
constexpr int REMOTE_CLIENT = 1;

inline bool WriteAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t sent = write(fd, bytes, size);
        if (sent <= 0) {
            return false;
        }
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

inline bool ReadAll(int fd, void* data, size_t size) {
    auto* bytes = static_cast<uint8_t*>(data);
    while (size > 0) {
        const ssize_t got = read(fd, bytes, size);
        if (got <= 0) {
            return false;
        }
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

inline bool SendFrame(int fd, uint8_t kind, const std::vector<uint8_t>& payload) {
    const uint32_t length = static_cast<uint32_t>(payload.size());
    return WriteAll(fd, &kind, 1) && WriteAll(fd, &length, 4) && WriteAll(fd, payload.data(), payload.size());
}

inline bool ReceiveFrame(int fd, uint8_t& kind, std::vector<uint8_t>& payload) {
    uint32_t length = 0;
    if (!ReadAll(fd, &kind, 1) || !ReadAll(fd, &length, 4) || length > (1u << 20)) {
        return false;
    }
    payload.resize(length);
    return ReadAll(fd, payload.data(), length);
}

inline void PutInt(std::vector<uint8_t>& out, int value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(value));
}

inline int GetInt(const std::vector<uint8_t>& in, size_t& at) {
    int value = 0;
    if (at + sizeof(value) <= in.size()) {
        std::memcpy(&value, in.data() + at, sizeof(value));
    }
    at += sizeof(value);
    return value;
}

inline std::vector<uint8_t> Bytes(const zkBitMsg& msg) {
    return std::vector<uint8_t>(msg.GetReadData(), msg.GetReadData() + msg.GetSize());
}

// Forwards what the server sends the remote client (or all clients) down the socket; the stream, when given,
// keeps every frame's kind and bytes.
class RelayNetwork : public zkNetworkSystem {
public:
    RelayNetwork(int socket, int client) : fd(socket), remoteClient(client) {}
    void ServerSendReliableMessage(int clientNum, const zkBitMsg& msg) override {
        if (clientNum != -1 && clientNum != remoteClient) {
            return;
        }
        const std::vector<uint8_t> bytes = Bytes(msg);
        if (stream != nullptr) {
            stream->push_back(FRAME_RELIABLE);
            stream->insert(stream->end(), bytes.begin(), bytes.end());
        }
        SendFrame(fd, FRAME_RELIABLE, bytes);
    }

    int fd;
    int remoteClient;
    std::vector<uint8_t>* stream = nullptr;
};

// The client's side of the link: takes the server's frames until the last, hands each reliable message to the
// game and reads and applies each snapshot, whose first word is its sequence; its game time is
// `timeOf(sequence, msg)` (which may read more of it), and `applied(sequence)` runs after it.
template <class TimeOf, class Applied>
void TakeServerFrames(int fd, TimeOf timeOf, Applied applied) {
    uint8_t kind = 0;
    std::vector<uint8_t> payload;
    while (ReceiveFrame(fd, kind, payload) && kind != FRAME_DONE) {
        payload.resize(payload.size() + 1);
        zkBitMsg msg;
        msg.Init(payload.data(), static_cast<int>(payload.size()));
        msg.SetSize(static_cast<int>(payload.size()) - 1);
        if (kind == FRAME_RELIABLE) {
            gameLocal.ClientProcessReliableMessage(REMOTE_CLIENT, msg);
            continue;
        }
        const int sequence = msg.ReadBits(32);
        const int gameTime = timeOf(sequence, msg);
        gameLocal.ClientReadSnapshot(REMOTE_CLIENT, sequence, sequence, gameTime, 0, 0, msg);
        gameLocal.ClientApplySnapshot(REMOTE_CLIENT, sequence);
        applied(sequence);
    }
}

}  // namespace twoprocess

#endif
