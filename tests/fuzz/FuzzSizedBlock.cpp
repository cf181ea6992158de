// Loading a reliable-message queue from a received block: the input is the
// message. Whatever the stored lengths say, the queue holds at most its
// ring, and taking messages out ends after a bounded number of steps.
//
// Input: 1 byte of bits skipped before the block, 1 byte that fills the ring
// beforehand (a reused queue still holds what it held: a reader that strays
// past the block meets those bytes), then the message.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "baselib/message/MsgQueue.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetHost();
    fuzz::Input input(data, size);
    const int skipBits = input.Byte() % 8;
    const uint8_t earlierBytes = input.Byte();
    const std::string rest = input.Rest();
    // Exactly the message's bytes (one spare so that an empty message still
    // has a buffer to read from), so that a read past its end is seen.
    std::vector<uint8_t> bytes(rest.begin(), rest.end());
    bytes.reserve(bytes.size() + 1);
    zkBitMsg msg;
    msg.Init(bytes.data(), static_cast<int>(bytes.size()));
    msg.SetSize(static_cast<int>(bytes.size()));
    if (skipBits > 0) {
        msg.ReadBits(skipBits);
    }
    // Lives on the heap so that the sanitizer sees any write past the ring.
    auto queue = std::make_unique<zkMsgQueue>();
    std::memset(queue->buffer, earlierBytes, sizeof(queue->buffer));
    ReadSizedBlock(*queue, msg);
    fuzz::FuzzCheck(queue->GetTotalSize() < zkMsgQueue::MAX_QUEUE_SIZE, "queue within its ring");
    fuzz::FuzzCheck(msg.GetReadCount() <= msg.GetSize(), "read position within the message");
    std::vector<uint8_t> out(zkMsgQueue::MAX_QUEUE_SIZE);
    int taken = 0;
    int messageSize = 0;
    while (queue->Get(out.data(), static_cast<int>(out.size()), messageSize, false)) {
        fuzz::FuzzCheck(messageSize >= 0 && messageSize < zkMsgQueue::MAX_QUEUE_SIZE, "message within the ring");
        taken++;
        fuzz::FuzzCheck(taken <= zkMsgQueue::MAX_QUEUE_SIZE / 2, "every message takes at least two bytes");
    }
    return 0;
}
