#ifndef SYS_NET_NETADR_H
#define SYS_NET_NETADR_H

// Network addresses and the socket-level helpers under zkPort: address
// parsing and printing, the local interface table, and the names of socket
// errors.

#include <netinet/in.h>

#include <cstdint>

#include "sys/Sys.h"

static_assert(sizeof(netAdr) == 12, "netAdr is type, four address bytes and the port");

// Parses "a.b.c.d", "a.b.c.d:port" and, with resolveNames, "host[:port]".
bool Sys_StringToNetAddress(const char* text, netAdr& out, bool resolveNames);
// "localhost[:port]", "a.b.c.d:port", "broadcast:port" or "bad", in the next
// of four rotating 64-byte buffers.
const char* Sys_NetAddressToString(const netAdr address);
// Same host, ports ignored.
bool Sys_CompareNetAdrBase(const netAdr a, const netAdr b);
// True for NA_LOCAL and for IPv4 addresses on the network of a recorded interface.
bool Sys_IsLocalNetworkAddress(const netAdr address);

// Fills out from text; see Sys_StringToNetAddress. The result is IPv4 with
// the port in network order.
bool Net_ParseAddress(const char* text, sockaddr_in& out, bool resolveNames);
// The record of a socket address: NA_LOCAL for 127.0.0.1, else NA_IPV4.
void Net_SocketAddressToNetAdr(const sockaddr_in& in, netAdr& out);

// The socket error name ("WSAEWOULDBLOCK", ...) of an errno value, or
// "NO ERROR" when it has none.
const char* Net_ErrorText(int errorNumber);
// Net_ErrorText of the current errno.
const char* Net_LastErrorText();

// --- local interfaces ---

constexpr int MAX_INTERFACES = 32;

// One IPv4 address of an adapter as the system lists it.
struct netAdapterAddress {
    const char* adapterName;
    const char* description;
    const char* address;   // dotted text
    const char* mask;      // dotted text
};

// Lists the machine's IPv4 interfaces (getifaddrs) and records them.
void Sys_InitNetworking();
// Records the listed addresses by the rules of Sys_InitNetworking: printed,
// a zero mask skipped, at most MAX_INTERFACES entries, and the loopback
// interface added last when no address was 127.0.0.1.
void Net_RecordInterfaces(const netAdapterAddress* addresses, int count);
int Net_InterfaceCount();
// Address and mask of a recorded interface, host byte order.
void Net_InterfaceAt(int index, uint32_t* address, uint32_t* mask);

#endif
