#ifndef TESTS_FUZZ_FUZZCHANNEL_H
#define TESTS_FUZZ_FUZZCHANNEL_H

// The network fuzz targets feed their inputs through a real message channel:
// the first byte gives the length of a reliable message, the bytes after it
// are that message and the rest is one unreliable message. Both are sent,
// fragments included, to the channel's peer on the given port, at time 0.

#include <algorithm>
#include <cstdint>
#include <string>

#include "baselib/message/BitMsg.h"
#include "engine/network/MsgChannel.h"
#include "sys/net/Port.h"

inline void SendSplitThroughChannel(zkMsgChannel& channel, zkPort& port, const std::string& rest) {
    const size_t reliableSize = rest.empty() ? 0 : std::min<size_t>(static_cast<uint8_t>(rest[0]), rest.size() - 1);
    std::string reliable = rest.empty() ? std::string() : rest.substr(1, reliableSize);
    std::string unreliable = rest.empty() ? std::string() : rest.substr(1 + reliableSize);
    // The clock stands still, so nothing drains the rate counters: they start
    // afresh for each input, as the time between a session's sends would drain them.
    channel.ResetRate();
    reliable.resize(reliable.size() + 1);
    unreliable.resize(unreliable.size() + 1);
    if (reliableSize > 0) {
        zkBitMsg msg;
        msg.Init(reinterpret_cast<uint8_t*>(reliable.data()), static_cast<int>(reliableSize));
        msg.SetSize(static_cast<int>(reliableSize));
        channel.SendReliableMessage(msg);
    }
    zkBitMsg msg;
    msg.Init(reinterpret_cast<uint8_t*>(unreliable.data()), static_cast<int>(unreliable.size() - 1));
    msg.SetSize(static_cast<int>(unreliable.size() - 1));
    if (channel.SendMessage(port, 0, msg) < 0) {
        channel.ClearReliableMessages();
    }
    while (channel.UnsentFragmentsLeft()) {
        channel.SendNextFragment(port, 0);
    }
}

#endif
