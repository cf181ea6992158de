#ifndef SYS_NET_PORT_H
#define SYS_NET_PORT_H

// A non-blocking UDP port with an optional simulation of loss and latency
// for testing ("net_forceDrop", "net_forceLatency").
//
// Delayed packets wait in per-port queues, one process-wide table entry per
// bound port number. A queue slot holds at most MAX_DELAYED_PACKET_SIZE
// bytes; a larger datagram bypasses the delay (it is sent or delivered at
// once) rather than being cut or lost, since the sender chooses its size.

#include "framework/CVar.h"
#include "sys/net/NetAdr.h"

extern zkCVar net_ip;
extern zkCVar net_port;
extern zkCVar net_forceLatency;
extern zkCVar net_forceDrop;
extern zkCVar net_socksEnabled;
extern zkCVar net_socksServer;
extern zkCVar net_socksPort;
extern zkCVar net_socksUsername;
extern zkCVar net_socksPassword;

constexpr int MAX_DELAYED_PACKET_SIZE = 1400;

// The clock that stamps delayed packets; Sys_Milliseconds unless a test
// installs its own.
using netClock_t = int (*)();
extern netClock_t netClock;

class zkPort {
public:
    zkPort();
    virtual ~zkPort();

    // Opens and binds the socket on "net_ip"; port -1 binds any free port.
    bool InitForPort(int portNumber);
    // Discards packets still queued and closes the socket.
    void Close();

    // True when a packet was delivered into data (size bytes, at most maxSize - 1).
    bool GetPacket(netAdr& from, void* data, int& size, int maxSize);
    // Waits up to timeoutMs for the socket to become readable, then GetPacket.
    bool GetPacketBlocking(netAdr& from, void* data, int& size, int maxSize, int timeoutMs);
    void SendPacket(const netAdr to, const void* data, int size);

    int receivedPackets = 0;   // packets delivered from the socket (dropped ones excluded)
    int receivedBytes = 0;     // their bytes
    int sentPackets = 0;       // packets passed to SendPacket with a valid address
    int sentBytes = 0;         // their bytes
    netAdr boundAddress{};     // the socket's local address after binding
    int socketHandle = 0;      // the socket, 0 when closed
};

// The socket helpers under zkPort. A socket of 0 means none.
int UDP_OpenSocket(const char* interfaceName, int port, netAdr* bound);
bool Net_GetUDPPacket(int socket, netAdr& from, void* data, int& size, int maxSize);
void Net_SendUDPPacket(int socket, int size, const void* data, const netAdr to);

#endif
