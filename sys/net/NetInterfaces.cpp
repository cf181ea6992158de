/*
 * Lists the machine's IPv4 addresses through getifaddrs, turns each address and mask into dotted
 * text, and hands the whole set to Net_RecordInterfaces. The texts live in a local list, so they
 * are valid only during that call.
 */
#include <arpa/inet.h>
#include <ifaddrs.h>

#include <cerrno>

#include "baselib/containers/List.h"
#include "baselib/core/Lib.h"
#include "baselib/text/Str.h"
#include "framework/Common.h"
#include "sys/net/NetAdr.h"

namespace {

// The texts of one listed address, kept while the table is recorded.
struct AddressTexts {
    char address[INET_ADDRSTRLEN];
    char mask[INET_ADDRSTRLEN];
};

}  // namespace

void Sys_InitNetworking() {
    zkLib::common->Printf("Winsock Initialized\n");
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        zkLib::common->Printf("Sys_InitNetworking: GetAdaptersInfo failed (%ld).\n", static_cast<long>(errno));
        // Recording an empty list clears old entries and still adds the loopback interface.
        Net_RecordInterfaces(nullptr, 0);
        return;
    }
    zkList<AddressTexts> texts;
    zkList<netAdapterAddress> addresses;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        AddressTexts text{};
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, text.address,
                  sizeof(text.address));
        if (entry->ifa_netmask != nullptr) {
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr, text.mask,
                      sizeof(text.mask));
        } else {
            zkStr::Copynz(text.mask, "0.0.0.0", sizeof(text.mask));
        }
        texts.Append(text);
        // The kernel has no adapter description: the name stands for both.
        addresses.Append(netAdapterAddress{entry->ifa_name, entry->ifa_name, nullptr, nullptr});
    }
    // The text pointers are set only now because a growing list may move its elements, which would
    // leave earlier pointers dangling.
    for (int i = 0; i < addresses.Num(); i++) {
        addresses[i].address = texts[i].address;
        addresses[i].mask = texts[i].mask;
    }
    Net_RecordInterfaces(addresses.Num() > 0 ? &addresses[0] : nullptr, addresses.Num());
    // The adapter names point into this list, so it is freed after recording.
    freeifaddrs(list);
}
