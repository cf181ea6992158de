#ifndef ENGINE_NETWORK_MSGCHANNEL_H
#define ENGINE_NETWORK_MSGCHANNEL_H

// One end of a sequenced, compressed, fragmenting UDP connection. Every
// outgoing packet carries the caller's unreliable message plus every
// reliable message the peer has not acknowledged; the receiving side drops
// old and duplicated packets, joins fragments, decompresses, acknowledges
// and hands reliable messages over once and in order.
//
// The channel never opens a socket: it sends through the port its owner
// passes and is fed the packets its owner received. Times are passed in by
// the caller (milliseconds), so the rate and loss windows follow whatever
// clock the owner runs on.
//
// Everything read from a packet is untrusted: fragment offsets must continue
// the bytes joined so far, lengths stay within the packet and the assembly
// buffer, and the decoder sees only the bytes that were joined. A packet
// changes the connection (its sequence, a translated port, the reliable
// queues) only once its message has read whole, and never when its sequence
// leaps far past the last one.

#include <cstdint>
#include <memory>

#include "baselib/message/BitMsg.h"
#include "baselib/message/MsgQueue.h"
#include "sys/Sys.h"

class zkCompressor_RunLength_ZeroBased;
class zkPort;

constexpr int MAX_MESSAGE_SIZE = 16384;      // largest message, queue ring and assembly buffer
constexpr int FRAGMENT_PACKET_SIZE = 1400;   // buffer of one fragment packet
constexpr int FRAGMENT_SIZE = 1300;          // payload bytes of every fragment but the last
constexpr int FRAGMENT_BIT = 1 << 31;        // sequence field bit: the packet carries one fragment
constexpr int OUT_OF_BAND_MARKER = -1;       // first 16 bits of an out-of-band packet
constexpr int CHANNEL_DEFAULT_RATE = 50000;  // bytes per second after Init
// Every message carries the whole unacknowledged reliable backlog, so the
// channel takes a reliable message only while one message still holds the
// backlog beside an unreliable message of this many bytes; the owners'
// empty messages are no larger, so a backlog always has a carrier.
constexpr int RELIABLE_BACKLOG_RESERVE = 16;

// Begins an out-of-band packet: the marker, then the command's name.
inline void StartOOB(zkBitMsg& msg, const char* command) {
    msg.WriteBits(OUT_OF_BAND_MARKER, -16);
    msg.WriteString(command);
}

class zkMsgChannel {
public:
    zkMsgChannel();
    ~zkMsgChannel();
    zkMsgChannel(const zkMsgChannel&) = delete;
    zkMsgChannel& operator=(const zkMsgChannel&) = delete;

    void Init(const netAdr& address, int id);
    // Frees the compressor; Init again before further use.
    void Shutdown();
    void ResetRate();
    void ClearReliableMessages();

    bool ReadyToSend(int time) const;
    // The sequence the message carries, or -1 when there is no address or
    // the message (with the queued reliable ones) is too large.
    int SendMessage(zkPort& port, int time, const zkBitMsg& msg);
    bool UnsentFragmentsLeft() const { return unsentFragments; }
    void SendNextFragment(zkPort& port, int time);
    // The owner has read the 16-bit channel identifier. True when the packet
    // completed a message: msg then holds the payload positioned at the
    // unreliable part. sequence is set from the packet in every case.
    bool Process(const netAdr& from, int time, zkBitMsg& msg, int& sequence);

    // False when the address cannot take reliable messages, or when the
    // backlog with this message, uncoded or coded, would leave no room for
    // the reserve in one message.
    bool SendReliableMessage(const zkBitMsg& msg);
    // Takes the oldest received reliable message into msg's buffer.
    bool GetReliableMessage(zkBitMsg& msg);

    void SetMaxOutgoingRate(int rate) { maxRate = rate; }
    int GetMaxOutgoingRate() const { return maxRate; }
    const netAdr& GetRemoteAddress() const { return remoteAddress; }
    int GetId() const { return id; }
    int GetOutgoingRate() const { return outgoingRateBytes; }
    int GetIncomingRate() const { return incomingRateBytes; }
    float GetOutgoingCompression() const { return outgoingCompression; }
    float GetIncomingCompression() const { return incomingCompression; }
    float GetIncomingPacketLoss() const;
    int GetOutgoingSequence() const { return outgoingSequence; }
    int GetIncomingSequence() const { return incomingSequence; }
    // Reliable messages sent and not yet acknowledged.
    int GetUnacknowledgedCount() const { return reliableSend.GetLast() - reliableSend.GetFirst(); }

private:
    // False when the coded payload does not fit `out`.
    bool WriteMessageData(zkBitMsg& out, const zkBitMsg& msg);
    // True when the reliable backlog with `msg` added codes into one message
    // beside the reserve, however acknowledgements shift it.
    bool BacklogCodesWith(const zkBitMsg& msg);
    // Decodes the payload into `out` and checks that its reliable part reads
    // whole; the connection's state does not change.
    bool DecodeMessage(zkBitMsg& out, const uint8_t* payload, int payloadSize);
    // Takes the acknowledgement and the new reliable messages of a decoded
    // message and leaves it at the unreliable part.
    void AcceptMessage(zkBitMsg& msg);
    bool JoinFragment(int time, const zkBitMsg& msg, int sequence, int start, int length);
    void UpdateOutgoingRate(int time, int size);
    void UpdateIncomingRate(int time, int size);
    void UpdatePacketLoss(int time, int received, int dropped);
    bool ShowDrops() const;

    netAdr remoteAddress{};
    int id = -1;
    int maxRate = CHANNEL_DEFAULT_RATE;
    std::unique_ptr<zkCompressor_RunLength_ZeroBased> compressor;

    int lastSendTime = 0;
    int lastDataBytes = 0;
    int outgoingRateTime = 0;
    int outgoingRateBytes = 0;
    int incomingRateTime = 0;
    int incomingRateBytes = 0;
    float outgoingCompression = 0.0f;
    float incomingCompression = 0.0f;
    float receivedPackets = 0.0f;
    float droppedPackets = 0.0f;
    int packetLossTime = 0;

    int outgoingSequence = 1;
    int incomingSequence = 0;

    bool unsentFragments = false;
    int unsentFragmentStart = 0;
    uint8_t unsentBuffer[MAX_MESSAGE_SIZE];
    zkBitMsg unsentMsg;

    int fragmentSequence = 0;
    int fragmentLength = 0;
    uint8_t fragmentBuffer[MAX_MESSAGE_SIZE];

    zkMsgQueue reliableSend;
    zkMsgQueue reliableReceive;
};

#endif
