/*
 * Converts IPv4 addresses between text, socket addresses and netAdr records, and tells whether an
 * address lies on a local network. Text passes through Net_ParseAddress into a sockaddr_in and
 * from there into a netAdr. The network test reads a static table that Net_RecordInterfaces
 * refills; while that table is empty, only NA_LOCAL counts as local. The table and the text
 * buffers are shared by all callers without a lock.
 */
#include "sys/net/NetAdr.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "baselib/core/Lib.h"
#include "baselib/text/Str.h"
#include "framework/Common.h"

namespace {

constexpr int ADDRESS_TEXT_BUFFERS = 4;
constexpr int ADDRESS_TEXT_SIZE = 64;
constexpr int MAX_HOST_TEXT = 255;
constexpr uint32_t LOOPBACK_ADDRESS = 0x7F000001u;   // 127.0.0.1, host order

bool StartsWithDigit(const char* text) {
    return text[0] >= '0' && text[0] <= '9';
}

// The decimal port after the colon, truncated to 16 bits; false when the
// number is out of range for the C library.
bool ReadPort(const char* text, uint16_t* port) {
    // strtol signals a range error only through errno and never clears it, so an old ERANGE would
    // otherwise reject a good port. Text without digits reads as 0, and "8080abc" reads as 8080.
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
    if (errno == ERANGE) {
        return false;
    }
    *port = static_cast<uint16_t>(static_cast<unsigned long>(value));
    return true;
}

bool ParseHostName(const char* text, sockaddr_in& out) {
    char host[MAX_HOST_TEXT + 1];
    zkStr::Copynz(host, text, sizeof(host));
    char* colon = std::strchr(host, ':');
    if (colon != nullptr) {
        *colon = '\0';
        uint16_t port = 0;
        if (ReadPort(colon + 1, &port)) {
            out.sin_port = htons(port);
        }
    }
    addrinfo hints{};
    // Limiting the lookup to AF_INET is what makes the cast to sockaddr_in below valid. The first
    // result is taken and copied out before the list is freed.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) {
        return false;
    }
    out.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

bool ParseDottedAddress(const char* text, sockaddr_in& out) {
    in_addr whole{};
    if (inet_aton(text, &whole) != 0) {
        out.sin_addr = whole;
        return true;
    }
    char host[MAX_HOST_TEXT + 1];
    zkStr::Copynz(host, text, sizeof(host));
    char* colon = std::strchr(host, ':');
    if (colon == nullptr) {
        return false;
    }
    *colon = '\0';
    uint16_t port = 0;
    if (!ReadPort(colon + 1, &port) || inet_aton(host, &whole) == 0) {
        return false;
    }
    out.sin_addr = whole;
    out.sin_port = htons(port);
    return true;
}

struct InterfaceEntry {
    uint32_t address;   // host byte order
    uint32_t mask;
};

InterfaceEntry interfaces[MAX_INTERFACES];
// Entries below this count are valid; it never exceeds MAX_INTERFACES.
int interfaceCount = 0;

// Host-order value of a dotted text, 0 when it does not parse.
uint32_t DottedToHost(const char* text) {
    in_addr value{};
    return inet_aton(text, &value) != 0 ? ntohl(value.s_addr) : 0;
}

}  // namespace

bool Net_ParseAddress(const char* text, sockaddr_in& out, bool resolveNames) {
    std::memset(&out, 0, sizeof(out));
    out.sin_family = AF_INET;
    if (text == nullptr) {
        return false;
    }
    // The first character alone picks the parser, so a host name that begins with a digit is never
    // looked up.
    if (!StartsWithDigit(text)) {
        return resolveNames && ParseHostName(text, out);
    }
    return ParseDottedAddress(text, out);
}

void Net_SocketAddressToNetAdr(const sockaddr_in& in, netAdr& out) {
    // The bytes stay in network order, so ip[0] is the first number of the dotted text and
    // Net_SendUDPPacket can copy them back unconverted.
    std::memcpy(out.ip, &in.sin_addr.s_addr, sizeof(out.ip));
    out.port = ntohs(in.sin_port);
    out.type = ntohl(in.sin_addr.s_addr) == LOOPBACK_ADDRESS ? NA_LOCAL : NA_IPV4;
}

bool Sys_StringToNetAddress(const char* text, netAdr& out, bool resolveNames) {
    sockaddr_in address{};
    if (!Net_ParseAddress(text, address, resolveNames)) {
        return false;
    }
    Net_SocketAddressToNetAdr(address, out);
    return true;
}

const char* Sys_NetAddressToString(const netAdr address) {
    // A returned text lasts until the fourth call after it, so one print can show up to four
    // addresses.
    static char buffers[ADDRESS_TEXT_BUFFERS][ADDRESS_TEXT_SIZE];
    static int next = 0;
    char* text = buffers[next];
    next = (next + 1) % ADDRESS_TEXT_BUFFERS;
    switch (address.type) {
        case NA_LOCAL:
            if (address.port != 0) {
                std::snprintf(text, ADDRESS_TEXT_SIZE, "localhost:%i", address.port);
            } else {
                std::snprintf(text, ADDRESS_TEXT_SIZE, "localhost");
            }
            break;
        case NA_IPV4:
            std::snprintf(text, ADDRESS_TEXT_SIZE, "%i.%i.%i.%i:%i", address.ip[0], address.ip[1], address.ip[2],
                          address.ip[3], address.port);
            break;
        case NA_BCAST:
            std::snprintf(text, ADDRESS_TEXT_SIZE, "broadcast:%i", address.port);
            break;
        default:
            std::snprintf(text, ADDRESS_TEXT_SIZE, "bad");
            break;
    }
    return text;
}

bool Sys_CompareNetAdrBase(const netAdr a, const netAdr b) {
    if (a.type != b.type) {
        return false;
    }
    if (a.type == NA_LOCAL) {
        return true;
    }
    if (a.type == NA_IPV4) {
        return std::memcmp(a.ip, b.ip, sizeof(a.ip)) == 0;
    }
    zkLib::common->Printf("Sys_CompareNetAdrBase: bad address type\n");
    return false;
}

bool Sys_IsLocalNetworkAddress(const netAdr address) {
    if (address.type == NA_LOCAL) {
        return true;
    }
    if (address.type != NA_IPV4) {
        return false;
    }
    uint32_t networkOrder = 0;
    std::memcpy(&networkOrder, address.ip, sizeof(networkOrder));
    const uint32_t host = ntohl(networkOrder);
    for (int i = 0; i < interfaceCount; i++) {
        if ((host & interfaces[i].mask) == (interfaces[i].address & interfaces[i].mask)) {
            return true;
        }
    }
    return false;
}

void Net_RecordInterfaces(const netAdapterAddress* addresses, int count) {
    interfaceCount = 0;
    bool foundLoopback = false;
    const char* previousAdapter = nullptr;
    for (int i = 0; i < count; i++) {
        const netAdapterAddress& entry = addresses[i];
        // The heading appears only when the name differs from the previous entry's, so addresses
        // of one adapter share a heading only if they are adjacent.
        if (previousAdapter == nullptr || std::strcmp(previousAdapter, entry.adapterName) != 0) {
            zkLib::common->Printf("Found interface: %s %s - ", entry.adapterName, entry.description);
            previousAdapter = entry.adapterName;
        }
        const uint32_t mask = DottedToHost(entry.mask);
        // A zero mask would make the test in Sys_IsLocalNetworkAddress match every IPv4 address.
        // Mask text that does not parse also yields 0 and is skipped the same way.
        if (mask == 0) {
            zkLib::common->Printf("%s NULL netmask - skipped\n", entry.address);
            continue;
        }
        zkLib::common->Printf("%s/%s\n", entry.address, entry.mask);
        interfaces[interfaceCount].address = DottedToHost(entry.address);
        interfaces[interfaceCount].mask = mask;
        interfaceCount++;
        if (std::strcmp(entry.address, "127.0.0.1") == 0) {
            foundLoopback = true;
        }
        if (interfaceCount == MAX_INTERFACES) {
            zkLib::common->Printf("Sys_InitNetworking: MAX_INTERFACES(%d) hit.\n", MAX_INTERFACES);
            return;
        }
    }
    if (!foundLoopback && interfaceCount < MAX_INTERFACES) {
        zkLib::common->Printf("Sys_InitNetworking: adding loopback interface\n");
        interfaces[interfaceCount].address = LOOPBACK_ADDRESS;
        interfaces[interfaceCount].mask = DottedToHost("255.0.0.0");
        interfaceCount++;
    }
}

int Net_InterfaceCount() {
    return interfaceCount;
}

void Net_InterfaceAt(int index, uint32_t* address, uint32_t* mask) {
    *address = interfaces[index].address;
    *mask = interfaces[index].mask;
}
