/*
 * Opens non-blocking UDP sockets, moves datagrams through them, and can simulate packet loss and
 * latency on the way. InitForPort binds a socket and creates its delay queues, SendPacket and
 * GetPacket pass packets straight through or by way of those queues, and Close drops both. The
 * queues are found through a static table indexed by the bound port, not through a member of
 * zkPort. No timer drives them: a delayed packet leaves only when a later call on the port finds
 * it due.
 */
#include "sys/net/Port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "baselib/memory/BlockAlloc.h"
#include "baselib/text/Str.h"
#include "framework/Common.h"
#include "sys/info/SystemInfo.h"
#include "sys/process/Process.h"

zkCVar net_ip("net_ip", "localhost", CVAR_SYSTEM, "local IP address");
zkCVar net_port("net_port", "0", CVAR_SYSTEM | CVAR_INTEGER, "local IP port number");
zkCVar net_forceLatency("net_forceLatency", "0", CVAR_SYSTEM | CVAR_INTEGER, "milliseconds latency");
zkCVar net_forceDrop("net_forceDrop", "0", CVAR_SYSTEM | CVAR_INTEGER, "percentage packet loss");
zkCVar net_socksEnabled("net_socksEnabled", "0", CVAR_SYSTEM | CVAR_ARCHIVE | CVAR_BOOL, "");
zkCVar net_socksServer("net_socksServer", "", CVAR_SYSTEM | CVAR_ARCHIVE, "");
zkCVar net_socksPort("net_socksPort", "1080", CVAR_SYSTEM | CVAR_ARCHIVE | CVAR_INTEGER, "");
zkCVar net_socksUsername("net_socksUsername", "", CVAR_SYSTEM | CVAR_ARCHIVE, "");
// A secret: never written to the configuration file.
zkCVar net_socksPassword("net_socksPassword", "", CVAR_SYSTEM, "");

// Both the queueing time and the due test read this clock, so changing it while packets wait would
// mix the times of two clocks.
netClock_t netClock = Sys_Milliseconds;

namespace {

// One slot for each value of a 16-bit port, so a bound port can serve as the index without a range
// check.
constexpr int PORT_TABLE_SIZE = 65536;
constexpr int PACKET_POOL_BLOCK = 64;
// The loss simulation draws 15-bit numbers, 0 to 32767.
constexpr int RANDOM_MASK = 0x7FFF;
constexpr int PERCENT = 100;

struct delayedPacket {
    uint8_t data[MAX_DELAYED_PACKET_SIZE];
    netAdr address;
    int size;
    int time;              // netClock when queued
    delayedPacket* next;
};

// Two first-in first-out lists that share one pool. In each, head and tail are both null when the
// list is empty.
struct portDelayQueues {
    delayedPacket* sendHead = nullptr;
    delayedPacket* sendTail = nullptr;
    delayedPacket* receiveHead = nullptr;
    delayedPacket* receiveTail = nullptr;
    zkBlockAlloc<delayedPacket, PACKET_POOL_BLOCK> packetPool;
};

portDelayQueues* delayQueues[PORT_TABLE_SIZE];

int AddWrapping(int total, int amount) {
    // The sum is made unsigned because signed overflow is undefined; a counter at 2147483647 wraps
    // to a negative number instead.
    return static_cast<int>(static_cast<uint32_t>(total) + static_cast<uint32_t>(amount));
}

// Milliseconds from `then` to `now` on a clock that wraps.
int Elapsed(int now, int then) {
    // Across the wrap, from 2147483647 to -2147483647, this gives 2.
    return static_cast<int>(static_cast<uint32_t>(now) - static_cast<uint32_t>(then));
}

bool SimulateDrop() {
    const int dropPercent = net_forceDrop.GetInteger();
    if (dropPercent <= 0) {
        return false;
    }
    // Wide enough for any percentage a user types: every value from 100 up drops all.
    const long long threshold = static_cast<long long>(dropPercent) * RANDOM_MASK / PERCENT;
    // At 25 percent the threshold is 25 * 32767 / 100 = 8191, so draws 0 to 8190 drop the packet.
    return (std::rand() & RANDOM_MASK) < threshold;
}

// Head and tail come in by reference so one function serves both directions. The copy does not
// check the size: callers must pass 0 to MAX_DELAYED_PACKET_SIZE.
void Enqueue(portDelayQueues* queues, delayedPacket*& head, delayedPacket*& tail, const netAdr& address,
             const void* data, int size) {
    delayedPacket* packet = queues->packetPool.Alloc();
    std::memcpy(packet->data, data, static_cast<size_t>(size));
    packet->address = address;
    packet->size = size;
    packet->time = netClock();
    packet->next = nullptr;
    if (tail != nullptr) {
        tail->next = packet;
    } else {
        head = packet;
    }
    tail = packet;
}

// The queue must not be empty, and pointers to its first packet are dead afterwards. Clearing the
// tail with the last packet keeps Enqueue from linking onto a freed one.
void RemoveHead(portDelayQueues* queues, delayedPacket*& head, delayedPacket*& tail) {
    delayedPacket* packet = head;
    head = packet->next;
    if (head == nullptr) {
        tail = nullptr;
    }
    queues->packetPool.Free(packet);
}

bool IsDue(const delayedPacket* packet, int latency) {
    // A latency of zero or less makes a queued packet due at once, so turning the simulation off
    // lets waiting packets go.
    return Elapsed(netClock(), packet->time) >= (latency > 0 ? latency : 0);
}

// Socket descriptor 0 means "closed" to the port, so a socket must never get it.
int AwayFromZero(int socket) {
    if (socket != 0) {
        return socket;
    }
    // The duplicate is made while 0 is still taken, and the minimum of 1 keeps it off 0. On
    // failure this is -1, which UDP_OpenSocket checks.
    const int moved = fcntl(socket, F_DUPFD_CLOEXEC, 1);
    close(socket);
    return moved;
}

}  // namespace

// --- socket helpers ---

int UDP_OpenSocket(const char* interfaceName, int port, netAdr* bound) {
    if (interfaceName == nullptr) {
        zkLib::common->DeveloperPrintf("Opening IP socket: localhost:%i\n", port);
    } else {
        zkLib::common->DeveloperPrintf("Opening IP socket: %s:%i\n", interfaceName, port);
    }
    int socketHandle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (socketHandle < 0) {
        if (errno != EAFNOSUPPORT) {
            zkLib::common->Printf("WARNING: UDP_OpenSocket: socket: %s\n", Net_LastErrorText());
        }
        return 0;
    }
    socketHandle = AwayFromZero(socketHandle);
    if (socketHandle < 0) {
        zkLib::common->Printf("WARNING: UDP_OpenSocket: socket: %s\n", Net_LastErrorText());
        return 0;
    }
    const int flags = fcntl(socketHandle, F_GETFL);
    // GetPacket reads in a loop until nothing is left; on a blocking socket that last read would
    // hang.
    if (flags < 0 || fcntl(socketHandle, F_SETFL, flags | O_NONBLOCK) != 0) {
        zkLib::common->Printf("WARNING: UDP_OpenSocket: ioctl FIONBIO: %s\n", Net_LastErrorText());
        close(socketHandle);
        return 0;
    }
    const int allowBroadcast = 1;
    // Without this option the system refuses the sends to the broadcast address that NA_BCAST asks
    // for.
    if (setsockopt(socketHandle, SOL_SOCKET, SO_BROADCAST, &allowBroadcast, sizeof(allowBroadcast)) != 0) {
        zkLib::common->Printf("WARNING: UDP_OpenSocket: setsockopt SO_BROADCAST: %s\n", Net_LastErrorText());
        close(socketHandle);
        return 0;
    }

    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (interfaceName != nullptr && interfaceName[0] != '\0' &&
        zkStr::CompareNoCase(interfaceName, "localhost") != 0) {
        Net_ParseAddress(interfaceName, address, true);
    }
    // This replaces any port given in the interface name. Both -1 and 0 let the system pick a free
    // port.
    address.sin_port = port == -1 ? 0 : htons(static_cast<uint16_t>(port));
    if (bind(socketHandle, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        zkLib::common->Printf("WARNING: UDP_OpenSocket: bind: %s\n", Net_LastErrorText());
        close(socketHandle);
        return 0;
    }

    // The address is read back because the system may have chosen the port; InitForPort needs the
    // real number for its queue slot.
    if (bound != nullptr) {
        sockaddr_in local{};
        socklen_t length = sizeof(local);
        if (getsockname(socketHandle, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
            local.sin_family == AF_INET) {
            Net_SocketAddressToNetAdr(local, *bound);
        }
    }
    return socketHandle;
}

bool Net_GetUDPPacket(int socket, netAdr& from, void* data, int& size, int maxSize) {
    if (socket == 0 || maxSize < 0) {
        return false;
    }
    sockaddr_in sender{};
    socklen_t senderLength = sizeof(sender);
    const ssize_t received = recvfrom(socket, data, static_cast<size_t>(maxSize), 0,
                                      reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (received < 0) {
        // An earlier send that reached a closed port comes back as a refusal.
        if (errno == EWOULDBLOCK || errno == ECONNREFUSED || errno == ECONNRESET) {
            return false;
        }
        Sys_DebuggerPrintf("Net_GetUDPPacket: %s\n", Net_LastErrorText());
        return false;
    }
    Net_SocketAddressToNetAdr(sender, from);
    // recvfrom cuts a longer datagram to maxSize, which looks just like an exact fit, so a full
    // buffer is refused: with 1024 bytes of room the largest accepted packet has 1023.
    if (received == maxSize) {
        Sys_DebuggerPrintf("Net_GetUDPPacket: oversize packet from %s\n", Sys_NetAddressToString(from));
        return false;
    }
    size = static_cast<int>(received);
    return true;
}

void Net_SendUDPPacket(int socket, int size, const void* data, const netAdr to) {
    if (socket == 0 || size < 0) {
        return;
    }
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    if (to.type == NA_BCAST) {
        destination.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    } else if (to.type == NA_IPV4 || to.type == NA_LOCAL) {
        std::memcpy(&destination.sin_addr.s_addr, to.ip, sizeof(to.ip));
    } else {
        return;
    }
    destination.sin_port = htons(to.port);
    if (sendto(socket, data, static_cast<size_t>(size), 0, reinterpret_cast<const sockaddr*>(&destination),
               sizeof(destination)) >= 0) {
        return;
    }
    // A full send buffer just loses the packet, as UDP permits, and is not reported.
    if (errno == EWOULDBLOCK || (to.type == NA_BCAST && errno == EADDRNOTAVAIL)) {
        return;
    }
    Sys_DebuggerPrintf("Net_SendUDPPacket: %s\n", Net_LastErrorText());
}

// --- zkPort ---

zkPort::zkPort() = default;

zkPort::~zkPort() {
    Close();
}

bool zkPort::InitForPort(int portNumber) {
    const int opened = UDP_OpenSocket(net_ip.GetString(), portNumber, &boundAddress);
    if (opened <= 0) {
        socketHandle = 0;
        boundAddress = netAdr{};
        return false;
    }
    socketHandle = opened;
    delete delayQueues[boundAddress.port];
    delayQueues[boundAddress.port] = new portDelayQueues;
    return true;
}

void zkPort::Close() {
    if (socketHandle == 0) {
        return;
    }
    // The slot is cleared before boundAddress is reset, since that address holds the index.
    delete delayQueues[boundAddress.port];
    delayQueues[boundAddress.port] = nullptr;
    close(socketHandle);
    socketHandle = 0;
    boundAddress = netAdr{};
}

bool zkPort::GetPacket(netAdr& from, void* data, int& size, int maxSize) {
    const int latency = net_forceLatency.GetInteger();
    portDelayQueues* queues = socketHandle != 0 ? delayQueues[boundAddress.port] : nullptr;
    bool delivered = false;
    // With latency on, this loop empties the socket into the queue. With latency off, it stops at
    // the first packet that survives the loss simulation. Dropped packets are not counted here,
    // while SendPacket counts before it drops.
    while (Net_GetUDPPacket(socketHandle, from, data, size, maxSize)) {
        if (SimulateDrop()) {
            continue;
        }
        receivedPackets++;
        receivedBytes = AddWrapping(receivedBytes, size);
        if (latency <= 0 || queues == nullptr || size > MAX_DELAYED_PACKET_SIZE) {
            delivered = true;
            break;
        }
        Enqueue(queues, queues->receiveHead, queues->receiveTail, from, data, size);
    }

    if (queues == nullptr || queues->receiveHead == nullptr) {
        return delivered;
    }
    if (delivered) {
        // Packets delayed earlier are still waiting: the fresh one queues
        // behind them instead of being overwritten by the oldest.
        if (size > MAX_DELAYED_PACKET_SIZE) {
            return true;
        }
        Enqueue(queues, queues->receiveHead, queues->receiveTail, from, data, size);
    }
    delayedPacket* oldest = queues->receiveHead;
    // Packets are queued in order of arrival, so if the first is not due, none behind it is. The
    // loop may already have written to from, data and size, so they mean something only when the
    // result is true.
    if (!IsDue(oldest, latency)) {
        return false;
    }
    // The limit of Net_GetUDPPacket is applied again because this call may bring a smaller buffer
    // than the one that read the packet.
    if (oldest->size >= maxSize) {
        Sys_DebuggerPrintf("Net_GetUDPPacket: oversize packet from %s\n", Sys_NetAddressToString(oldest->address));
        RemoveHead(queues, queues->receiveHead, queues->receiveTail);
        return false;
    }
    std::memcpy(data, oldest->data, static_cast<size_t>(oldest->size));
    size = oldest->size;
    from = oldest->address;
    RemoveHead(queues, queues->receiveHead, queues->receiveTail);
    return true;
}

bool zkPort::GetPacketBlocking(netAdr& from, void* data, int& size, int maxSize, int timeoutMs) {
    if (socketHandle != 0 && timeoutMs > 0) {
        // A datagram already waiting makes the wait return at once: without
        // simulated loss or latency it is taken first, which saves a poll per
        // packet of a burst. The simulations keep the wait before every read.
        const portDelayQueues* queues = delayQueues[boundAddress.port];
        const bool simulated = net_forceLatency.GetInteger() > 0 || net_forceDrop.GetInteger() > 0 ||
                               (queues != nullptr && queues->receiveHead != nullptr);
        if (!simulated && GetPacket(from, data, size, maxSize)) {
            return true;
        }
        pollfd readable{socketHandle, POLLIN, 0};
        // A timeout or an error falls through to the read below, which returns false if nothing
        // has come.
        if (poll(&readable, 1, timeoutMs) < 0) {
            zkLib::common->DeveloperPrintf("Net_WaitForUPDPacket select(): %s\n", Net_LastErrorText());
        }
    }
    return GetPacket(from, data, size, maxSize);
}

void zkPort::SendPacket(const netAdr to, const void* data, int size) {
    if (to.type == NA_BAD) {
        zkLib::common->Warning("zkPort::SendPacket: bad address type NA_BAD - ignored");
        return;
    }
    sentPackets++;
    sentBytes = AddWrapping(sentBytes, size);
    if (SimulateDrop()) {
        return;
    }
    const int latency = net_forceLatency.GetInteger();
    portDelayQueues* queues = socketHandle != 0 ? delayQueues[boundAddress.port] : nullptr;
    // With latency off but packets still waiting, the new one is queued too, so it cannot overtake
    // them; the loop below then sends them all. The size tests protect the copy in Enqueue.
    if (queues == nullptr || (latency <= 0 && queues->sendHead == nullptr) || size > MAX_DELAYED_PACKET_SIZE ||
        size < 0) {
        Net_SendUDPPacket(socketHandle, size, data, to);
        return;
    }
    Enqueue(queues, queues->sendHead, queues->sendTail, to, data, size);
    // With a latency of 100 and packets queued at 0 and 60, a send at 120 releases only the first;
    // the second has waited 60 and stays, as does the new one.
    while (queues->sendHead != nullptr && IsDue(queues->sendHead, latency)) {
        const delayedPacket* due = queues->sendHead;
        Net_SendUDPPacket(socketHandle, due->size, due->data, due->address);
        RemoveHead(queues, queues->sendHead, queues->sendTail);
    }
}
