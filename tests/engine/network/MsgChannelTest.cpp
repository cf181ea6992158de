// The message channel between two ports on 127.0.0.1, on a clock the test
// drives: fragmenting, ordering, reliable delivery, loss bookkeeping and
// hostile packets.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "baselib/core/Exception.h"
#include "engine/network/MsgChannel.h"
#include "framework/files/Compressor.h"
#include "tests/engine/network/NetworkTestSupport.h"
#include "tests/support/ZeroRunRules.h"

namespace {

class NetworkMsgChannelTest : public LoopbackPortsTest {
protected:
    void SetUp() override {
        LoopbackPortsTest::SetUp();
        sender.Init(b.boundAddress, 7);
        receiver.Init(a.boundAddress, 9);
    }

    // Feeds one datagram to the receiver; true when it completed a message,
    // whose unreliable part is then left in `unreliable`.
    bool Deliver(const std::string& packet, int time = 100, const netAdr* from = nullptr) {
        OwnedMsg in(packet);
        EXPECT_EQ(in.msg.ReadBits(-16), 7) << "channel identifier";
        int sequence = 0;
        const bool complete = receiver.Process(from != nullptr ? *from : a.boundAddress, time, in.msg, sequence);
        lastSequence = sequence;
        if (complete) {
            const int left = in.msg.GetRemainingReadBits() / 8;
            unreliable.assign(reinterpret_cast<const char*>(in.msg.GetReadData()) + in.msg.GetReadCount(),
                              static_cast<size_t>(left));
        }
        return complete;
    }

    // Sends one unreliable message and returns the datagrams that left.
    std::vector<std::string> Send(const std::string& bytes, int time = 100, int* sequence = nullptr) {
        OwnedMsg msg(bytes);
        const int used = sender.SendMessage(a, time, msg.msg);
        while (sender.UnsentFragmentsLeft()) {
            sender.SendNextFragment(a, time);
        }
        if (sequence != nullptr) {
            *sequence = used;
        }
        return Drain(b);
    }

    // The receiver answers with one small packet, which the sender takes
    // (acknowledging what the receiver has); false when either step fails.
    bool Answer() {
        OwnedMsg answer(std::string("ack"));
        receiver.SendMessage(b, 100, answer.msg);
        const auto back = Drain(a);
        if (back.size() != 1u) {
            return false;
        }
        OwnedMsg in(back[0]);
        in.msg.ReadBits(-16);
        int sequence = 0;
        return sender.Process(b.boundAddress, 100, in.msg, sequence);
    }

    static int FragmentLength(const std::string& packet) {
        OwnedMsg in(packet);
        in.msg.ReadBits(-16);
        const int sequence = in.msg.ReadBits(32);
        if ((sequence & FRAGMENT_BIT) == 0) {
            return -1;
        }
        in.msg.ReadBits(-16);
        return in.msg.ReadBits(-16);
    }

    static std::string Packet(int id, int sequence, const std::string& payload) {
        OwnedMsg out;
        out.msg.WriteBits(id, -16);
        out.msg.WriteBits(sequence, 32);
        out.msg.WriteData(payload.data(), static_cast<int>(payload.size()));
        return out.Bytes();
    }

    // The packet with another sequence and the same payload.
    static std::string WithSequence(const std::string& packet, int sequence) {
        OwnedMsg in(packet);
        const int id = in.msg.ReadBits(-16);
        in.msg.ReadBits(32);
        return Packet(id, sequence, packet.substr(static_cast<size_t>(in.msg.GetReadCount())));
    }

    static std::string Fragment(int sequence, int start, int length, const std::string& bytes) {
        OwnedMsg out;
        out.msg.WriteBits(7, -16);
        out.msg.WriteBits(sequence | FRAGMENT_BIT, 32);
        out.msg.WriteBits(start, -16);
        out.msg.WriteBits(length, -16);
        out.msg.WriteData(bytes.data(), static_cast<int>(bytes.size()));
        return out.Bytes();
    }

    zkMsgChannel sender;
    zkMsgChannel receiver;
    std::string unreliable;
    int lastSequence = 0;
};

TEST_F(NetworkMsgChannelTest, AnUnreliableMessageCrossesWithItsSequence) {
    int sequence = 0;
    const auto packets = Send("snapshot bytes", 100, &sequence);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(sequence, 1);
    // Wire: identifier 16 bits, sequence 32 bits, low byte first.
    EXPECT_EQ(packets[0].substr(0, 6), std::string("\x07\x00\x01\x00\x00\x00", 6));
    ASSERT_TRUE(Deliver(packets[0]));
    EXPECT_EQ(unreliable, "snapshot bytes");
    EXPECT_EQ(lastSequence, 1);
    EXPECT_EQ(receiver.GetIncomingSequence(), 1);
    EXPECT_EQ(sender.GetOutgoingSequence(), 2);
}

TEST_F(NetworkMsgChannelTest, FragmentingStartsAtAnEstimateOf1300) {
    // Estimate = size + queued reliable bytes + 8.
    const struct {
        int size;
        bool fragmented;
    } cases[] = {{1291, false}, {1292, true}};
    for (const auto& c : cases) {
        sender.Init(b.boundAddress, 7);
        receiver.Init(a.boundAddress, 9);
        int sequence = 0;
        // Zeros compress well: even the fragmented one fits one fragment.
        const auto packets = Send(std::string(static_cast<size_t>(c.size), '\0'), 100, &sequence);
        EXPECT_EQ(sequence, 1) << c.size;
        ASSERT_EQ(packets.size(), 1u) << c.size;
        EXPECT_EQ(FragmentLength(packets[0]) >= 0, c.fragmented) << c.size;
        EXPECT_LT(FragmentLength(packets[0]), FRAGMENT_SIZE) << c.size;
        ASSERT_TRUE(Deliver(packets[0])) << c.size;
        EXPECT_EQ(unreliable.size(), static_cast<size_t>(c.size));
        EXPECT_EQ(sender.GetOutgoingSequence(), 2);
    }
}

TEST_F(NetworkMsgChannelTest, APayloadOfTwoWholeFragmentsEndsWithAnEmptyOne) {
    // 0xff bytes do not compress; search the size whose payload is 2600 bytes.
    bool found = false;
    for (int size = 2560; size < 2620 && !found; ++size) {
        sender.Init(b.boundAddress, 7);
        receiver.Init(a.boundAddress, 9);
        const std::string bytes(static_cast<size_t>(size), '\xff');
        const auto packets = Send(bytes);
        std::vector<int> lengths;
        for (const std::string& packet : packets) {
            lengths.push_back(FragmentLength(packet));
        }
        if (lengths != std::vector<int>{1300, 1300, 0}) {
            continue;
        }
        found = true;
        EXPECT_FALSE(Deliver(packets[0]));
        EXPECT_FALSE(Deliver(packets[1]));
        ASSERT_TRUE(Deliver(packets[2]));
        EXPECT_EQ(unreliable, bytes);
        EXPECT_EQ(receiver.GetIncomingSequence(), 1);
    }
    EXPECT_TRUE(found);
}

TEST_F(NetworkMsgChannelTest, DuplicatesAndOldPacketsAreRefusedWithoutCountingLoss) {
    const auto first = Send("one");
    const auto second = Send("two");
    ASSERT_TRUE(Deliver(second[0]));
    EXPECT_FLOAT_EQ(receiver.GetIncomingPacketLoss(), 50.0f);  // sequence 1 counted lost
    EXPECT_FALSE(Deliver(second[0]));
    EXPECT_FALSE(Deliver(first[0]));
    EXPECT_EQ(lastSequence, 1) << "the sequence is reported also for a refused packet";
    EXPECT_FLOAT_EQ(receiver.GetIncomingPacketLoss(), 50.0f);
}

TEST_F(NetworkMsgChannelTest, AGapOfThreeCountsThreeDropped) {
    std::vector<std::string> packets;
    for (int i = 0; i < 5; ++i) {
        packets.push_back(Send("x")[0]);
    }
    ASSERT_TRUE(Deliver(packets[0]));
    ASSERT_TRUE(Deliver(packets[4]));
    EXPECT_FLOAT_EQ(receiver.GetIncomingPacketLoss(), 60.0f);  // 3 of 5
}

TEST_F(NetworkMsgChannelTest, AFragmentAfterALostOneIsRefusedAndTheNextMessageAssembles) {
    const std::string big(4000, '\xff');
    const auto lost = Send(big);
    ASSERT_EQ(lost.size(), 4u);
    EXPECT_FALSE(Deliver(lost[0]));
    EXPECT_FALSE(Deliver(lost[2]));  // lost[1] never arrives
    EXPECT_FALSE(Deliver(lost[3]));
    const auto next = Send(big);
    for (size_t i = 0; i + 1 < next.size(); ++i) {
        EXPECT_FALSE(Deliver(next[i]));
    }
    ASSERT_TRUE(Deliver(next.back()));
    EXPECT_EQ(unreliable, big);
}

// Every packet is zero-run coded whole: messages of the sizes around the
// coder's and the fragments' edges, in the patterns traffic has, arrive with
// the bytes sent, a reliable one beside each (of another size, so that the
// unreliable part starts at other bit offsets of the coded words).
TEST_F(NetworkMsgChannelTest, MessagesOfEachSizeAndPatternArriveAsSent) {
    std::mt19937 random(181);
    const std::vector<std::pair<const char*, std::function<char(size_t)>>> patterns = {
        {"counting", [](size_t i) { return static_cast<char>((i * 31 + 1) & 0xff); }},
        {"sparse", [](size_t i) { return static_cast<char>(i % 13 == 0 ? (i * 7) & 0xff : 0); }},
        {"zeros", [](size_t) { return '\0'; }},
        {"full", [](size_t) { return '\xff'; }},
        {"random", [&random](size_t) { return static_cast<char>(random() & 0xff); }},
    };
    for (const auto& [name, byte] : patterns) {
        for (int size : {1, 8, 9, 100, 1291, 1292, 4096, 12288}) {
            std::string bytes(static_cast<size_t>(size), '\0');
            for (size_t i = 0; i < bytes.size(); i++) {
                bytes[i] = byte(i);
            }
            const std::string reliableBytes = bytes.substr(0, static_cast<size_t>(size % 7 + 1));
            OwnedMsg reliable(reliableBytes);
            ASSERT_TRUE(sender.SendReliableMessage(reliable.msg));
            const auto packets = Send(bytes);
            ASSERT_FALSE(packets.empty()) << name << ", " << size << " bytes";
            for (size_t i = 0; i + 1 < packets.size(); i++) {
                ASSERT_FALSE(Deliver(packets[i])) << name << ", " << size << " bytes: fragment " << i;
            }
            ASSERT_TRUE(Deliver(packets.back())) << name << ", " << size << " bytes";
            EXPECT_EQ(unreliable, bytes) << name << ", " << size << " bytes";
            OwnedMsg taken;
            ASSERT_TRUE(receiver.GetReliableMessage(taken.msg)) << name << ", " << size << " bytes";
            EXPECT_EQ(taken.Bytes(), reliableBytes) << name << ", " << size << " bytes";
            // The receiver's answer acknowledges it, so the next packet carries only the next one.
            ASSERT_TRUE(Answer()) << name << ", " << size << " bytes";
            EXPECT_EQ(sender.GetUnacknowledgedCount(), 0) << name << ", " << size << " bytes";
        }
    }
}

// The bytes on the wire are the message's size and its zero-run coding as
// the rules give it, cut into fragments: messages with long zero runs that
// reach across the fragments' edges, only zeros, lone zero words, and
// alternating bytes, up to nearly the largest message; each arrives whole.
TEST_F(NetworkMsgChannelTest, PacketsCarryTheMessagesZeroRunCodingAsTheRulesGiveIt) {
    const RunLengthRules rules(zkCompressor_RunLength_ZeroBased::CHANNEL_WORD_LENGTH);
    std::mt19937 random(77);
    auto zeroRuns = [&random](size_t size) {
        std::string bytes;
        while (bytes.size() < size) {
            bytes.append(100 + random() % 3000, '\0');
            for (size_t n = 1 + random() % 200; n > 0; n--) {
                bytes.push_back(static_cast<char>(random() | 0x92));
            }
        }
        bytes.resize(size);
        return bytes;
    };
    auto pattern = [](size_t size, const std::function<char(size_t)>& byte) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; i++) {
            bytes[i] = byte(i);
        }
        return bytes;
    };
    const std::vector<std::pair<std::string, std::string>> messages = {
        {"zero runs across fragments", zeroRuns(16000)},
        {"zero runs across fragments, short", zeroRuns(3000)},
        {"zeros", std::string(16000, '\0')},
        {"zeros, below the fragment size", std::string(1200, '\0')},
        {"lone zero words", pattern(12288, [](size_t i) { return static_cast<char>((i * 31 + 1) & 0xff); })},
        {"alternating bytes", pattern(8000, [](size_t i) { return static_cast<char>(i % 2 == 0 ? 0 : 0xff); })},
        {"no zero word", std::string(5000, '\xff')},
    };
    for (const auto& [what, bytes] : messages) {
        const auto packets = Send(bytes);
        ASSERT_FALSE(packets.empty()) << what;
        // A message estimated below the fragment size goes whole, any other in fragments.
        const bool whole = FragmentLength(packets[0]) == -1;
        ASSERT_EQ(whole, bytes.size() + 8 < FRAGMENT_SIZE) << what;
        std::string payload = whole ? packets[0].substr(6) : std::string();
        for (size_t i = 0; !whole && i < packets.size(); i++) {
            const int length = FragmentLength(packets[i]);
            ASSERT_EQ(length, i + 1 < packets.size() ? FRAGMENT_SIZE : static_cast<int>(packets[i].size()) - 10)
                << what << ": fragment " << i;
            payload += packets[i].substr(10);
        }
        // No acknowledgement, no reliable message, then the message.
        const std::string plain = std::string(6, '\0') + bytes;
        std::string expected(2, '\0');
        expected[0] = static_cast<char>(plain.size() & 0xff);
        expected[1] = static_cast<char>(plain.size() >> 8);
        expected += rules.Code(plain);
        ASSERT_EQ(payload.size(), expected.size()) << what;
        EXPECT_TRUE(payload == expected) << what;
        for (size_t i = 0; i + 1 < packets.size(); i++) {
            ASSERT_FALSE(Deliver(packets[i])) << what << ": fragment " << i;
        }
        ASSERT_TRUE(Deliver(packets.back())) << what;
        EXPECT_TRUE(unreliable == bytes) << what;
    }
}

TEST_F(NetworkMsgChannelTest, ReliableMessagesArriveOnceAndLeaveAfterTheAcknowledgement) {
    OwnedMsg reliable(std::string("reliable one"));
    ASSERT_TRUE(sender.SendReliableMessage(reliable.msg));
    const auto p1 = Send("u1");
    const auto p2 = Send("u2");  // re-sent: not acknowledged yet
    ASSERT_TRUE(Deliver(p1[0]));
    ASSERT_TRUE(Deliver(p2[0]));
    OwnedMsg taken;
    ASSERT_TRUE(receiver.GetReliableMessage(taken.msg));
    EXPECT_EQ(taken.Bytes(), "reliable one");
    EXPECT_FALSE(receiver.GetReliableMessage(taken.msg)) << "delivered once";
    EXPECT_EQ(taken.msg.GetSize(), 0);

    // The receiver's next packet acknowledges; the sender's queue empties.
    EXPECT_EQ(sender.GetUnacknowledgedCount(), 1);
    ASSERT_TRUE(Answer());
    EXPECT_EQ(sender.GetUnacknowledgedCount(), 0);
    const auto p3 = Send("u3");
    EXPECT_LT(p3[0].size(), p2[0].size());
}

TEST_F(NetworkMsgChannelTest, ATranslatedPortIsFixedUpOnce) {
    const auto packets = Send("x");
    netAdr moved = a.boundAddress;
    moved.port = static_cast<uint16_t>(moved.port + 1);
    OwnedMsg in(packets[0]);
    in.msg.ReadBits(-16);
    int sequence = 0;
    ASSERT_TRUE(receiver.Process(moved, 100, in.msg, sequence));
    EXPECT_EQ(receiver.GetRemoteAddress().port, moved.port);
    const auto again = Send("y");
    OwnedMsg in2(again[0]);
    in2.msg.ReadBits(-16);
    ASSERT_TRUE(receiver.Process(moved, 100, in2.msg, sequence));
    int notices = 0;
    for (const std::string& line : TestHost().common.lines) {
        notices += line == "zkMsgChannel::Process: fixing up a translated port" ? 1 : 0;
    }
    EXPECT_EQ(notices, 1);
}

TEST_F(NetworkMsgChannelTest, AReplayedOldPacketFromAnotherPortDoesNotMoveTheChannel) {
    const auto first = Send("one");
    const auto second = Send("two");
    ASSERT_TRUE(Deliver(second[0]));
    netAdr spoofed = a.boundAddress;
    spoofed.port = static_cast<uint16_t>(spoofed.port + 7);
    OwnedMsg in(first[0]);
    in.msg.ReadBits(-16);
    int sequence = 0;
    EXPECT_FALSE(receiver.Process(spoofed, 100, in.msg, sequence));
    EXPECT_EQ(receiver.GetRemoteAddress().port, a.boundAddress.port);
}

TEST_F(NetworkMsgChannelTest, RateZeroIsAlwaysReadyAndABudgetDrainsOverTime) {
    sender.SetMaxOutgoingRate(0);
    Send(std::string(1000, 'a'), 1000);
    EXPECT_TRUE(sender.ReadyToSend(1000));
    sender.SetMaxOutgoingRate(1000);  // bytes per second
    Send(std::string(1000, 'a'), 2000);
    EXPECT_FALSE(sender.ReadyToSend(2100));
    EXPECT_TRUE(sender.ReadyToSend(3001));
}

TEST_F(NetworkMsgChannelTest, HostileFragmentsAndPayloadsAreRefused) {
    const std::string bytes(200, 'z');
    const struct {
        const char* what;
        std::string packet;
    } cases[] = {
        {"start past the joined bytes", Fragment(1, 10, 10, bytes)},
        {"negative length", Fragment(1, 0, -5, bytes)},
        {"length past the packet", Fragment(1, 0, 300, bytes)},
        {"a bad payload", Packet(7, 2, std::string("\xff\xff\x01\x02", 4))},
        {"an empty payload", Packet(7, 3, "")},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Deliver(c.packet)) << c.what;
    }
    // Joined fragments may never pass the assembly buffer.
    for (int i = 0; i < 12; ++i) {
        Deliver(Fragment(10, i * 1300, 1300, std::string(1300, '\x01')));
    }
    EXPECT_FALSE(Deliver(Fragment(10, 12 * 1300, 1300, std::string(1300, '\x01'))));
    EXPECT_FALSE(Deliver(Fragment(10, 15600, 1000, std::string(1000, '\x01'))));
    // The same channel is still usable.
    ASSERT_TRUE(Deliver(Send("after")[0]));
    EXPECT_EQ(unreliable, "after");
}

TEST_F(NetworkMsgChannelTest, AForgedPacketFromAnotherPortLeavesTheChannelAlone) {
    ASSERT_TRUE(Deliver(Send("one")[0]));
    const std::string sound = Send("forged")[0];
    netAdr forger = a.boundAddress;
    forger.port = static_cast<uint16_t>(forger.port + 3);
    const struct {
        const char* what;
        std::string packet;
    } cases[] = {
        {"the highest sequence and a bad payload", Packet(7, 0x7fffffff, std::string("\xff\xff\x01\x02", 4))},
        {"the highest sequence and a sound payload", WithSequence(sound, 0x7fffffff)},
        {"a sound payload far past the last sequence", WithSequence(sound, 1 << 20)},
        {"a sound payload seconds of packets past the last sequence", WithSequence(sound, 1 + 10 * 1000 / 16)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Deliver(c.packet, 100, &forger)) << c.what;
        EXPECT_EQ(receiver.GetRemoteAddress().port, a.boundAddress.port) << c.what;
        EXPECT_EQ(receiver.GetIncomingSequence(), 1) << c.what;
    }
    ASSERT_TRUE(Deliver(Send("two")[0]));
    EXPECT_EQ(unreliable, "two");
}

TEST_F(NetworkMsgChannelTest, APayloadThatCodingExpandsPastTheBufferIsRefused) {
    // 3-bit words alternating 7 and 0: every lone zero word codes as two.
    std::string bytes;
    uint32_t bits = 0;
    int count = 0;
    for (int word = 0; bytes.size() < 16000; ++word) {
        bits |= static_cast<uint32_t>(word % 2 == 0 ? 7 : 0) << count;
        count += 3;
        while (count >= 8) {
            bytes.push_back(static_cast<char>(bits & 0xff));
            bits >>= 8;
            count -= 8;
        }
    }
    OwnedMsg expanding(bytes);
    EXPECT_EQ(sender.SendMessage(a, 100, expanding.msg), -1);
    EXPECT_FALSE(sender.UnsentFragmentsLeft());
    ASSERT_TRUE(Deliver(Send("still usable")[0]));
    EXPECT_EQ(unreliable, "still usable");
}

TEST_F(NetworkMsgChannelTest, ATooLargeMessageIsRefusedAndKeepsTheReliableOnes) {
    OwnedMsg reliable(std::string(100, 'r'));
    ASSERT_TRUE(sender.SendReliableMessage(reliable.msg));
    OwnedMsg huge(std::string(16300, 'u'));
    EXPECT_EQ(sender.SendMessage(a, 100, huge.msg), -1);
    EXPECT_EQ(sender.GetUnacknowledgedCount(), 1);
    zkMsgChannel unaddressed;
    EXPECT_EQ(unaddressed.SendMessage(a, 100, reliable.msg), -1);
}


// Every message carries the whole unacknowledged backlog, so the channel takes
// only a backlog that still leaves room for an unreliable message of the
// reserve's size: what it took always travels, and what could never travel is
// refused at once. A single message's entry is its bytes plus six bytes of
// length and sequence; a message leaves with eight bytes of its own.
TEST_F(NetworkMsgChannelTest, EveryReliableBacklogTheChannelTakesTravelsBesideTheReserve) {
    const int largest = MAX_MESSAGE_SIZE - 8 - RELIABLE_BACKLOG_RESERVE - zkMsgQueue::ENTRY_HEADER_WITH_SEQUENCE;
    const struct {
        const char* name;
        int size;
        bool taken;
    } cases[] = {
        {"the largest that leaves room", largest, true},
        {"one byte more", largest + 1, false},
        {"too large to travel even beside a 5-byte message", 16366, false},
        {"the largest the ring holds", 16375, false},
    };
    const std::string carrier(static_cast<size_t>(RELIABLE_BACKLOG_RESERVE), 'u');
    for (const auto& c : cases) {
        sender.Init(b.boundAddress, 7);
        receiver.Init(a.boundAddress, 9);
        std::string bytes(static_cast<size_t>(c.size), '\0');
        bytes.front() = 'r';
        bytes.back() = 'z';
        OwnedMsg reliable(bytes);
        EXPECT_EQ(sender.SendReliableMessage(reliable.msg), c.taken) << c.name;
        if (!c.taken) {
            EXPECT_EQ(sender.GetUnacknowledgedCount(), 0) << c.name;
            continue;
        }
        int sequence = 0;
        const auto packets = Send(carrier, 100, &sequence);
        ASSERT_EQ(sequence, 1) << c.name;
        for (const std::string& packet : packets) {
            Deliver(packet);
        }
        EXPECT_EQ(unreliable, carrier) << c.name;
        OwnedMsg taken;
        ASSERT_TRUE(receiver.GetReliableMessage(taken.msg)) << c.name;
        EXPECT_EQ(taken.Bytes(), bytes) << c.name;
    }
}

// Many small messages fill the queue up to the same bound, whatever their sizes.
TEST_F(NetworkMsgChannelTest, AQueueFilledToTheBrimStillLeavesWithAMessageOfTheReserve) {
    const std::string carrier(static_cast<size_t>(RELIABLE_BACKLOG_RESERVE), 'u');
    for (const int size : {1, 777, 4000}) {
        sender.Init(b.boundAddress, 7);
        receiver.Init(a.boundAddress, 9);
        std::vector<std::string> queued;
        for (;;) {
            std::string bytes(static_cast<size_t>(size), '\0');
            bytes.front() = static_cast<char>('a' + queued.size() % 26);
            OwnedMsg reliable(bytes);
            if (!sender.SendReliableMessage(reliable.msg)) {
                break;
            }
            queued.push_back(bytes);
        }
        ASSERT_FALSE(queued.empty()) << size;
        // The refused one left the queue as it was.
        EXPECT_EQ(sender.GetUnacknowledgedCount(), static_cast<int>(queued.size())) << size;
        int sequence = 0;
        const auto packets = Send(carrier, 100, &sequence);
        ASSERT_EQ(sequence, 1) << size;
        for (const std::string& packet : packets) {
            Deliver(packet);
        }
        EXPECT_EQ(unreliable, carrier) << size;
        OwnedMsg taken;
        size_t received = 0;
        while (receiver.GetReliableMessage(taken.msg)) {
            ASSERT_LT(received, queued.size()) << size;
            EXPECT_EQ(taken.Bytes(), queued[received]) << size;
            received++;
        }
        EXPECT_EQ(received, queued.size()) << size;
    }
}

// Coding grows bytes that hold few zero words, and a message leaves only
// whole: the channel takes a reliable message only while the backlog with it
// codes into one message beside the reserve, also once acknowledgements have
// moved the entries left to another bit offset. Every backlog it took then
// leaves with a message of the reserve, before the first message's
// acknowledgement and after it, and arrives whole. The first message is one
// byte, so its acknowledgement moves the others by 7 bytes (a third of a
// 3-bit word); the others, 999 bytes each, stay at one offset to each other.
// Bytes that code short compared with what they are still fill the queue up
// to its uncoded bound.
TEST_F(NetworkMsgChannelTest, EveryReliableBacklogTheChannelTakesCodesIntoOneMessageAtEveryOffset) {
    constexpr size_t kSize = 999;
    constexpr int kUncodedBound = 16;  // messages of kSize beside the first before the uncoded bound
    std::mt19937 random(5);
    std::string noise(kSize, '\0');
    for (char& byte : noise) {
        byte = static_cast<char>(random() & 0xff);
    }
    // After the first message's acknowledgement the others' words start at
    // bit 1 of their bytes (mod 3), where these hold alternate zero words;
    // before it they start at bit 2, where they hold none.
    const std::string growingOnceMoved =
        BytesOfBits(kSize, [](size_t j) { return j == 0 || (j - 1) % 6 >= 3; });
    std::string zeros(kSize, '\0');
    zeros.front() = 'z';
    const struct {
        const char* name;
        std::string bytes;
        int fewestTaken;
    } cases[] = {
        {"growing wherever they lie", GrowingWhereverTheyLie(kSize), 10},
        {"growing only once moved", growingOnceMoved, 10},
        {"random", noise, 10},
        {"zeros", zeros, kUncodedBound},
    };
    const std::string carrier(static_cast<size_t>(RELIABLE_BACKLOG_RESERVE), 'u');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sender.Init(b.boundAddress, 7);
        receiver.Init(a.boundAddress, 9);
        const OwnedMsg first(std::string("f"));
        ASSERT_TRUE(sender.SendReliableMessage(first.msg));
        const std::vector<std::string> carryingTheFirst = Send(carrier);
        int taken = 0;
        for (; taken < 2 * kUncodedBound; ++taken) {
            OwnedMsg reliable(c.bytes);
            if (!sender.SendReliableMessage(reliable.msg)) {
                break;
            }
        }
        EXPECT_GE(taken, c.fewestTaken);
        EXPECT_LE(taken, kUncodedBound);
        int sequence = -1;
        Send(carrier, 100, &sequence);
        EXPECT_GT(sequence, 0) << "before the acknowledgement";

        for (const std::string& packet : carryingTheFirst) {
            Deliver(packet);
        }
        OwnedMsg message;
        ASSERT_TRUE(receiver.GetReliableMessage(message.msg));
        EXPECT_EQ(message.Bytes(), "f");
        ASSERT_TRUE(Answer());
        ASSERT_EQ(sender.GetUnacknowledgedCount(), taken) << "the first one acknowledged";
        const std::vector<std::string> packets = Send(carrier, 100, &sequence);
        EXPECT_GT(sequence, 0) << "after the acknowledgement";
        for (const std::string& packet : packets) {
            Deliver(packet);
        }
        int received = 0;
        while (receiver.GetReliableMessage(message.msg)) {
            EXPECT_EQ(message.Bytes(), c.bytes) << received;
            received++;
        }
        EXPECT_EQ(received, taken);
    }
}

// Reliable messages the receiver has no room for are not acknowledged: they
// come again, and arrive in order once the owner has taken the others.
TEST_F(NetworkMsgChannelTest, AFullReceiveQueueLeavesMessagesToComeAgain) {
    const auto deliverAll = [this](const std::vector<std::string>& packets) {
        for (size_t i = 0; i + 1 < packets.size(); ++i) {
            EXPECT_FALSE(Deliver(packets[i]));
        }
        return Deliver(packets.back());
    };
    std::string sent;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 5; ++i) {
            sent.push_back(static_cast<char>('a' + sent.size()));
            OwnedMsg reliable(sent.back() + std::string(1500, 'q'));
            ASSERT_TRUE(sender.SendReliableMessage(reliable.msg));
        }
        ASSERT_TRUE(deliverAll(Send("u")));
        ASSERT_TRUE(Answer());
    }
    // 15 messages of 1501 bytes: more than the receiving ring holds.
    EXPECT_GT(sender.GetUnacknowledgedCount(), 0);
    std::string taken;
    OwnedMsg message;
    while (receiver.GetReliableMessage(message.msg)) {
        taken.push_back(static_cast<char>(message.msg.GetReadData()[0]));
    }
    EXPECT_LT(taken.size(), sent.size());
    ASSERT_TRUE(deliverAll(Send("v")));
    while (receiver.GetReliableMessage(message.msg)) {
        taken.push_back(static_cast<char>(message.msg.GetReadData()[0]));
    }
    EXPECT_EQ(taken, sent);
    ASSERT_TRUE(Answer());
    EXPECT_EQ(sender.GetUnacknowledgedCount(), 0);
}

TEST_F(NetworkMsgChannelTest, SendingOverPendingFragmentsOrTakingIntoASmallBufferIsARecoverableError) {
    const auto errorOf = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const zkException& error) {
            return std::string(error.error);
        }
        return std::string("no error");
    };
    OwnedMsg big(std::string(3000, 'b'));
    sender.SendMessage(a, 100, big.msg);
    ASSERT_TRUE(sender.UnsentFragmentsLeft());
    EXPECT_EQ(errorOf([&] { sender.SendMessage(a, 100, big.msg); }),
              "zkMsgChannel::SendMessage: called with unsent fragments left");
    while (sender.UnsentFragmentsLeft()) {
        sender.SendNextFragment(a, 100);
    }
    Drain(b);

    OwnedMsg reliable(std::string(10, 'r'));
    ASSERT_TRUE(sender.SendReliableMessage(reliable.msg));
    ASSERT_TRUE(Deliver(Send("x")[0]));
    uint8_t small[4];
    zkBitMsg tiny;
    tiny.Init(small, sizeof(small));
    EXPECT_EQ(errorOf([&] { receiver.GetReliableMessage(tiny); }),
              "zkMsgQueue::Get  buffer size of 4 < get size of 10");
}

}  // namespace
