#include "engine/network/MsgChannel.h"

#include <algorithm>

#include "engine/network/NetworkCVars.h"
#include "framework/Common.h"
#include "framework/common/AsyncTic.h"
#include "framework/files/Compressor.h"
#include "sys/net/NetAdr.h"
#include "sys/net/Port.h"

namespace {

constexpr int RATE_WINDOW_MS = 1000;
constexpr int LOSS_WINDOW_MS = 5000;
// Acknowledgement, the reliable part's end marker and a little slack.
constexpr int MESSAGE_OVERHEAD = 8;
// The uncoded length that leads every message payload.
constexpr int PAYLOAD_LENGTH_BYTES = 2;
// A 3-bit word starts at one of three bit offsets within a byte: leading
// bytes (8 bits each) move the bytes behind them to each of them in turn.
constexpr int WORD_PHASES = 3;
constexpr int LEAD_BYTES = WORD_PHASES - 1;
constexpr uint8_t PHASE_LEAD_BYTE = 0xff;
// What rides beside the reliable backlog in a message, coded at its largest:
// the acknowledgement, the end of the reliable part, an unreliable message of
// the reserve, the words the backlog shares with its neighbours, and the run
// that ends the coding.
constexpr int CODED_BESIDE_BACKLOG = 64;
// The most packets a peer may seem to skip at once: minutes of a peer's
// packets at the tic rate, longer than any connection stays silent before
// it times out. A larger jump is forged or broken and would shut out the
// real peer's packets for good.
constexpr int64_t MAX_SEQUENCE_JUMP = 1 << 14;
// The most packets a peer that moved to another port may seem to skip: a
// few seconds of its packets at the tic rate. A router that translates
// ports moves a peer between two of its packets; a forger guessing the
// sequence from elsewhere on the peer's host would, with the wider window,
// shut the real peer out for minutes.
constexpr int64_t MAX_PORT_CHANGE_JUMP = 3 * 1000 / USERCMD_MSEC;

}  // namespace

zkMsgChannel::zkMsgChannel() {
    unsentMsg.Init(unsentBuffer, sizeof(unsentBuffer));
    reliableSend.Init(1);
    reliableReceive.Init(0);
}

zkMsgChannel::~zkMsgChannel() = default;

void zkMsgChannel::Init(const netAdr& address, int channelId) {
    remoteAddress = address;
    id = channelId;
    maxRate = CHANNEL_DEFAULT_RATE;
    compressor = std::make_unique<zkCompressor_RunLength_ZeroBased>();
    ResetRate();
    incomingRateTime = 0;
    incomingRateBytes = 0;
    outgoingCompression = 0.0f;
    incomingCompression = 0.0f;
    receivedPackets = 0.0f;
    droppedPackets = 0.0f;
    packetLossTime = 0;
    outgoingSequence = 1;
    incomingSequence = 0;
    unsentFragments = false;
    unsentFragmentStart = 0;
    fragmentSequence = 0;
    fragmentLength = 0;
    ClearReliableMessages();
}

void zkMsgChannel::Shutdown() {
    compressor.reset();
}

void zkMsgChannel::ResetRate() {
    lastSendTime = 0;
    lastDataBytes = 0;
    outgoingRateTime = 0;
    outgoingRateBytes = 0;
    incomingRateTime = 0;
    incomingRateBytes = 0;
}

void zkMsgChannel::ClearReliableMessages() {
    reliableSend.Init(1);
    reliableReceive.Init(0);
}

bool zkMsgChannel::ShowDrops() const {
    return net_channelShowDrop.GetBool() || net_channelShowPackets.GetBool();
}

// ---------------------------------------------------------------- rates

void zkMsgChannel::UpdateOutgoingRate(int time, int size) {
    const int elapsed = time - lastSendTime;
    if (elapsed <= RATE_WINDOW_MS) {
        const int64_t drained = static_cast<int64_t>(elapsed) * maxRate / 1000;
        lastDataBytes = static_cast<int>(std::max<int64_t>(0, lastDataBytes - drained));
    } else {
        lastDataBytes = 0;
    }
    lastDataBytes += size;
    lastSendTime = time;

    if (time - outgoingRateTime > RATE_WINDOW_MS) {
        const int64_t decay = static_cast<int64_t>(outgoingRateBytes) * (time - outgoingRateTime - RATE_WINDOW_MS) / 1000;
        outgoingRateBytes = static_cast<int>(std::max<int64_t>(0, outgoingRateBytes - decay));
    }
    outgoingRateTime = time - RATE_WINDOW_MS;
    outgoingRateBytes += size;
}

void zkMsgChannel::UpdateIncomingRate(int time, int size) {
    if (time - incomingRateTime > RATE_WINDOW_MS) {
        const int64_t decay = static_cast<int64_t>(incomingRateBytes) * (time - incomingRateTime - RATE_WINDOW_MS) / 1000;
        incomingRateBytes = static_cast<int>(std::max<int64_t>(0, incomingRateBytes - decay));
    }
    incomingRateTime = time - RATE_WINDOW_MS;
    incomingRateBytes += size;
}

bool zkMsgChannel::ReadyToSend(int time) const {
    if (maxRate == 0) {
        return true;
    }
    const int elapsed = time - lastSendTime;
    if (elapsed > RATE_WINDOW_MS) {
        return true;
    }
    return lastDataBytes - static_cast<int64_t>(elapsed) * maxRate / 1000 <= 0;
}

void zkMsgChannel::UpdatePacketLoss(int time, int received, int dropped) {
    if (time - packetLossTime > LOSS_WINDOW_MS) {
        const float scale = static_cast<float>(time - packetLossTime - LOSS_WINDOW_MS) / LOSS_WINDOW_MS;
        receivedPackets = std::max(0.0f, receivedPackets - receivedPackets * scale);
        droppedPackets = std::max(0.0f, droppedPackets - droppedPackets * scale);
    }
    packetLossTime = time - LOSS_WINDOW_MS;
    receivedPackets += static_cast<float>(received);
    droppedPackets += static_cast<float>(dropped);
}

float zkMsgChannel::GetIncomingPacketLoss() const {
    if (receivedPackets == 0.0f && droppedPackets == 0.0f) {
        return 0.0f;
    }
    return droppedPackets * 100.0f / (receivedPackets + droppedPackets);
}

// ---------------------------------------------------------------- sending

bool zkMsgChannel::WriteMessageData(zkBitMsg& out, const zkBitMsg& msg) {
    uint8_t scratchBuffer[MAX_MESSAGE_SIZE];
    zkBitMsg scratch;
    scratch.Init(scratchBuffer, sizeof(scratchBuffer));
    scratch.SetAllowOverflow(true);
    scratch.WriteBits(reliableReceive.GetLast(), 32);
    const int queued = reliableSend.GetTotalSize();
    if (queued > scratch.GetRemainingWriteBits() / 8) {
        return false;
    }
    uint8_t* space = scratch.GetByteSpace(queued);
    if (space != nullptr && queued > 0) {
        reliableSend.CopyToBuffer(space);
    }
    scratch.WriteBits(0, 16);
    scratch.WriteData(msg.GetReadData(), msg.GetSize());
    if (scratch.IsOverflowed()) {
        return false;
    }

    // Coded straight after the size in `out`: zero-run coding can expand
    // bytes that hold few zero words (at most to twice their size), and a
    // payload that does not fit is refused.
    const int room = out.GetRemainingWriteBits() / 8 - 2;
    if (room < 0) {
        return false;
    }
    out.WriteBits(scratch.GetSize(), 16);
    const int start = out.GetSize();
    compressor->Init(nullptr, true, zkCompressor_RunLength_ZeroBased::CHANNEL_WORD_LENGTH);
    const int codedSize =
        compressor->CodeBuffer(scratch.GetReadData(), scratch.GetSize(), out.GetWriteData() + start, room);
    outgoingCompression = compressor->GetCompressionRatio();
    if (codedSize < 0) {
        return false;
    }
    out.GetByteSpace(codedSize);
    return true;
}

int zkMsgChannel::SendMessage(zkPort& port, int time, const zkBitMsg& msg) {
    if (remoteAddress.type == NA_BAD) {
        return -1;
    }
    if (unsentFragments) {
        common->Error("zkMsgChannel::SendMessage: called with unsent fragments left");
    }
    const int estimated = msg.GetSize() + reliableSend.GetTotalSize() + MESSAGE_OVERHEAD;
    if (estimated > MAX_MESSAGE_SIZE) {
        common->Printf("zkMsgChannel::SendMessage: message too large, length = %i\n", estimated);
        return -1;
    }
    unsentMsg.Init(unsentBuffer, sizeof(unsentBuffer));
    unsentMsg.RestartWriting();
    unsentMsg.RestartReading();

    // A payload that coding expanded past the buffer is refused like an
    // oversized message.
    if (estimated >= FRAGMENT_SIZE) {
        if (!WriteMessageData(unsentMsg, msg)) {
            common->Printf("zkMsgChannel::SendMessage: message too large, length = %i\n", estimated);
            return -1;
        }
        unsentFragments = true;
        unsentFragmentStart = 0;
        const int sequence = outgoingSequence;
        SendNextFragment(port, time);
        return sequence;
    }

    unsentMsg.WriteBits(id, 16);
    unsentMsg.WriteBits(outgoingSequence, 32);
    if (!WriteMessageData(unsentMsg, msg)) {
        common->Printf("zkMsgChannel::SendMessage: message too large, length = %i\n", estimated);
        return -1;
    }
    port.SendPacket(remoteAddress, unsentMsg.GetReadData(), unsentMsg.GetSize());
    UpdateOutgoingRate(time, unsentMsg.GetSize());
    if (net_channelShowPackets.GetBool()) {
        common->Printf("%d send %4i : s = %i ack = %i\n", id, unsentMsg.GetSize(), outgoingSequence,
                       incomingSequence);
    }
    return outgoingSequence++;
}

void zkMsgChannel::SendNextFragment(zkPort& port, int time) {
    if (!unsentFragments) {
        return;
    }
    uint8_t packetBuffer[FRAGMENT_PACKET_SIZE];
    zkBitMsg packet;
    packet.Init(packetBuffer, sizeof(packetBuffer));
    const int length = std::min(FRAGMENT_SIZE, unsentMsg.GetSize() - unsentFragmentStart);
    packet.WriteBits(id, 16);
    packet.WriteBits(outgoingSequence | FRAGMENT_BIT, 32);
    packet.WriteBits(unsentFragmentStart, -16);
    packet.WriteBits(length, -16);
    packet.WriteData(unsentMsg.GetReadData() + unsentFragmentStart, length);

    port.SendPacket(remoteAddress, packet.GetReadData(), packet.GetSize());
    UpdateOutgoingRate(time, packet.GetSize());
    if (net_channelShowPackets.GetBool()) {
        common->Printf("%d send %4i : s = %i fragment = %i,%i\n", id, packet.GetSize(), outgoingSequence,
                       unsentFragmentStart, length);
    }
    unsentFragmentStart += length;
    // A payload that is an exact multiple of the fragment size ends with an
    // empty fragment, so the receiver can tell the last one apart.
    if (unsentFragmentStart == unsentMsg.GetSize() && length != FRAGMENT_SIZE) {
        outgoingSequence++;
        unsentFragments = false;
    }
}

// ---------------------------------------------------------------- receiving

bool zkMsgChannel::JoinFragment(int time, const zkBitMsg& msg, int sequence, int start, int length) {
    if (sequence != fragmentSequence) {
        fragmentSequence = sequence;
        fragmentLength = 0;
    }
    if (start != fragmentLength) {
        if (ShowDrops()) {
            common->Printf("%s: dropped a message fragment at seq %d\n", Sys_NetAddressToString(remoteAddress),
                           sequence);
        }
        UpdatePacketLoss(time, 0, 1);
        return false;
    }
    const int bytesLeft = msg.GetRemainingReadBits() / 8;
    if (length < 0 || length > bytesLeft || fragmentLength + length > MAX_MESSAGE_SIZE) {
        if (ShowDrops()) {
            common->Printf("%s: illegal fragment length\n", Sys_NetAddressToString(remoteAddress));
        }
        UpdatePacketLoss(time, 0, 1);
        return false;
    }
    zkBitMsg& reader = const_cast<zkBitMsg&>(msg);
    reader.ReadData(fragmentBuffer + fragmentLength, length);
    fragmentLength += length;
    UpdatePacketLoss(time, 1, 0);
    return length != FRAGMENT_SIZE;
}

bool zkMsgChannel::Process(const netAdr& from, int time, zkBitMsg& msg, int& sequence) {
    UpdateIncomingRate(time, msg.GetSize());

    sequence = msg.ReadBits(32);
    const bool fragmented = (sequence & FRAGMENT_BIT) != 0;
    int fragmentStart = 0;
    int fragmentSize = 0;
    if (fragmented) {
        sequence &= ~FRAGMENT_BIT;
        fragmentStart = msg.ReadBits(-16);
        fragmentSize = msg.ReadBits(-16);
    }
    if (net_channelShowPackets.GetBool()) {
        if (fragmented) {
            common->Printf("%d recv %4i : s = %i fragment = %i,%i\n", id, msg.GetSize(), sequence, fragmentStart,
                           fragmentSize);
        } else {
            common->Printf("%d recv %4i : s = %i\n", id, msg.GetSize(), sequence);
        }
    }
    if (sequence <= incomingSequence) {
        if (ShowDrops()) {
            common->Printf("%s: out of order packet %i at %i\n", Sys_NetAddressToString(remoteAddress), sequence,
                           incomingSequence);
        }
        return false;
    }
    const int64_t dropped = static_cast<int64_t>(sequence) - (static_cast<int64_t>(incomingSequence) + 1);
    if (dropped > MAX_SEQUENCE_JUMP) {
        if (ShowDrops()) {
            common->Printf("%s: packet %i jumps too far past %i\n", Sys_NetAddressToString(remoteAddress), sequence,
                           incomingSequence);
        }
        return false;
    }
    if (remoteAddress.port != from.port && dropped > MAX_PORT_CHANGE_JUMP) {
        if (ShowDrops()) {
            common->Printf("%s: packet %i from port %i jumps too far past %i for a port change\n",
                           Sys_NetAddressToString(remoteAddress), sequence, from.port, incomingSequence);
        }
        return false;
    }

    if (fragmented) {
        if (!JoinFragment(time, msg, sequence, fragmentStart, fragmentSize)) {
            return false;
        }
    } else {
        const int bytes = std::max(0, msg.GetRemainingReadBits() / 8);
        fragmentLength = msg.ReadData(fragmentBuffer, std::min(bytes, MAX_MESSAGE_SIZE));
    }
    if (!DecodeMessage(msg, fragmentBuffer, fragmentLength)) {
        return false;
    }
    // Only a message that reads whole counts: a forged or broken packet
    // neither moves the channel nor advances its sequence. Address-translating
    // routers change UDP ports, and an accepted new packet follows them.
    if (remoteAddress.port != from.port) {
        common->Printf("zkMsgChannel::Process: fixing up a translated port\n");
        remoteAddress.port = from.port;
    }
    if (dropped > 0) {
        if (ShowDrops()) {
            common->Printf("%s: dropped %i packets at %i\n", Sys_NetAddressToString(remoteAddress),
                           static_cast<int>(dropped), sequence);
        }
        UpdatePacketLoss(time, 0, static_cast<int>(dropped));
    }
    if (!fragmented) {
        UpdatePacketLoss(time, 1, 0);
    }
    // Every fragment of one message carries the same sequence.
    incomingSequence = sequence;
    AcceptMessage(msg);
    return true;
}

bool zkMsgChannel::DecodeMessage(zkBitMsg& out, const uint8_t* payload, int payloadSize) {
    zkBitMsg in;
    in.Init(const_cast<uint8_t*>(payload), payloadSize);
    in.SetSize(payloadSize);
    const int declared = in.ReadBits(16);
    out.RestartWriting();
    out.RestartReading();
    int wanted = std::min(std::max(declared, 0), out.GetMaxSize());
    if (compressor == nullptr || out.GetWriteData() == nullptr) {
        return false;
    }
    compressor->Init(nullptr, false, zkCompressor_RunLength_ZeroBased::CHANNEL_WORD_LENGTH);
    // The decoder may stop early on a short payload: the message holds only
    // what was really decoded.
    const int codedStart = in.GetReadCount();
    const int decoded =
        compressor->DecodeBuffer(payload + codedStart, payloadSize - codedStart, out.GetWriteData(), wanted);
    out.SetSize(std::max(0, decoded));
    incomingCompression = compressor->GetCompressionRatio();
    out.RestartReading();

    out.ReadBits(32);
    for (;;) {
        if (out.GetRemainingReadBits() < 16) {
            common->Printf("%s: bad reliable message\n", Sys_NetAddressToString(remoteAddress));
            return false;
        }
        const int length = out.ReadBits(-16);
        if (length == 0) {
            out.RestartReading();
            return true;
        }
        if (length < 0 || length + 4 > out.GetRemainingReadBits() / 8) {
            common->Printf("%s: bad reliable message\n", Sys_NetAddressToString(remoteAddress));
            return false;
        }
        out.ReadData(nullptr, length + 4);
    }
}

void zkMsgChannel::AcceptMessage(zkBitMsg& msg) {
    const int ack = msg.ReadBits(32);
    while (reliableSend.GetFirst() <= ack && reliableSend.GetFirst() < reliableSend.GetLast()) {
        int size = 0;
        reliableSend.Get(nullptr, 0, size, true);
    }
    for (int length = msg.ReadBits(-16); length != 0; length = msg.ReadBits(-16)) {
        const int reliableSequence = msg.ReadBits(32);
        if (reliableSequence == reliableReceive.GetLast() + 1) {
            // A full queue leaves the message unacknowledged: it comes again.
            reliableReceive.Add(msg.GetReadData() + msg.GetReadCount(), length, false);
        }
        msg.ReadData(nullptr, length);
    }
}

// A message leaves only whole, and coding grows bytes that hold few zero
// words by up to half, with no way to send them uncoded: a backlog that fits
// uncoded may not fit coded, and then nothing would leave the channel again.
// Acknowledgements take entries off the front, which moves the ones left to
// another bit offset, where they code to another size; so the backlog with
// the new message has to code into one message at every word offset.
bool zkMsgChannel::BacklogCodesWith(const zkBitMsg& msg) {
    using Coder = zkCompressor_RunLength_ZeroBased;
    const int backlogSize = reliableSend.GetTotalSize();
    const int raw = backlogSize + zkMsgQueue::ENTRY_HEADER_WITH_SEQUENCE + msg.GetSize();
    const int room = MAX_MESSAGE_SIZE - PAYLOAD_LENGTH_BYTES - CODED_BESIDE_BACKLOG;
    if (Coder::MaxChannelCodedSize(raw + LEAD_BYTES) <= room) {
        return true;
    }
    if (compressor == nullptr) {
        return false;
    }
    // The lead bytes that move the words to each offset in turn hold no zero word.
    uint8_t backlogBuffer[LEAD_BYTES + MAX_MESSAGE_SIZE];
    zkBitMsg backlog;
    backlog.Init(backlogBuffer, sizeof(backlogBuffer));
    for (int lead = 0; lead < LEAD_BYTES; ++lead) {
        backlog.WriteBits(PHASE_LEAD_BYTE, 8);
    }
    if (backlogSize > 0) {
        reliableSend.CopyToBuffer(backlog.GetByteSpace(backlogSize));
    }
    // Counted apart, the pieces hold at least the zero words they hold
    // together, whatever offsets they meet at; the new entry's header counts
    // as all zero words.
    const int zeroWords = Coder::MostChannelZeroWords(backlogBuffer + LEAD_BYTES, backlogSize) +
                          Coder::MostChannelZeroWords(msg.GetReadData(), msg.GetSize()) +
                          zkMsgQueue::ENTRY_HEADER_WITH_SEQUENCE * 8 / Coder::CHANNEL_WORD_LENGTH + 1;
    if (Coder::MaxChannelCodedSize(raw, zeroWords) + LEAD_BYTES <= room) {
        return true;
    }
    backlog.WriteBits(msg.GetSize(), 16);
    backlog.WriteBits(reliableSend.GetLast(), 32);
    backlog.WriteData(msg.GetReadData(), msg.GetSize());
    uint8_t coded[MAX_MESSAGE_SIZE];
    for (int lead = 0; lead <= LEAD_BYTES; ++lead) {
        compressor->Init(nullptr, true, Coder::CHANNEL_WORD_LENGTH);
        const int skipped = LEAD_BYTES - lead;
        if (compressor->CodeBuffer(backlogBuffer + skipped, backlog.GetSize() - skipped, coded, room) < 0) {
            return false;
        }
    }
    return true;
}

bool zkMsgChannel::SendReliableMessage(const zkBitMsg& msg) {
    if (remoteAddress.type == NA_BAD || remoteAddress.type == NA_BOT) {
        return false;
    }
    const int backlog = reliableSend.GetTotalSize() + zkMsgQueue::ENTRY_HEADER_WITH_SEQUENCE + msg.GetSize();
    const bool travels = backlog + MESSAGE_OVERHEAD + RELIABLE_BACKLOG_RESERVE <= MAX_MESSAGE_SIZE;
    if (!travels || !BacklogCodesWith(msg) || !reliableSend.Add(msg.GetReadData(), msg.GetSize(), true)) {
        common->Warning("zkMsgChannel::SendReliableMessage: overflowed");
        return false;
    }
    return true;
}

bool zkMsgChannel::GetReliableMessage(zkBitMsg& msg) {
    int size = 0;
    const bool taken = reliableReceive.Get(msg.GetWriteData(), msg.GetMaxSize(), size, false);
    msg.RestartWriting();
    msg.SetSize(size);
    msg.RestartReading();
    return taken;
}
