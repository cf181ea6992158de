// The async server's packet handler: out-of-band requests and sequenced
// packets from a connected client (channel, reliable and unreliable
// messages). No input may crash, hang or trip a sanitizer.
//
// Input: 1 byte choosing the kind, then the rest:
//   kind & 2: messages sent through a real client channel (so they pass the
//     channel and reach the server's message handling): 1 byte n, n bytes
//     of a reliable message (none when n is 0), the rest the unreliable one;
//   else kind & 1: a raw sequenced packet of the connected client, its
//     identifier put in front;
//   else: an out-of-band packet, the 0xffff marker put in front.

#define FUZZ_OWN_START
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "baselib/message/BitMsg.h"
#include "baselib/text/LangDict.h"
#include "engine/network/AsyncServer.h"
#include "engine/network/NetworkCVars.h"
#include "framework/CVarSystem.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "tests/engine/network/ServerDoubles.h"
#include "tests/fuzz/FuzzChannel.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/EngineCommandSystems.h"

namespace {

ClockServerHost host;
RecordingGame stubGame;
PureFileSystem files;
zkAsyncServer* fuzzServer = nullptr;
netAdr client{};
int clientId = 0;
// The client's end: its packets go to its own port and are read back.
zkPort clientPort;
zkMsgChannel clientChannel;

netAdr Loopback(uint16_t port) {
    netAdr address{};
    address.type = NA_LOOPBACK;
    address.ip[0] = 127;
    address.ip[3] = 1;
    address.port = port;
    return address;
}

void Handle(const netAdr& from, const std::string& bytes) {
    std::string copy = bytes;
    copy.resize(bytes.size() + 1);
    zkBitMsg msg;
    msg.Init(reinterpret_cast<uint8_t*>(copy.data()), static_cast<int>(bytes.size()));
    msg.SetSize(static_cast<int>(bytes.size()));
    fuzzServer->ProcessMessage(from, msg);
}

std::string OOB(const std::function<void(zkBitMsg&)>& fill) {
    uint8_t buffer[512];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    msg.WriteBits(-1, -16);
    fill(msg);
    return std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(msg.GetSize()));
}

// A new client (new identifier and port, so no reconnect delay applies)
// takes a slot through the handshake.
void ConnectClient() {
    clientId = (clientId + 1) & 0x7fff;
    client = Loopback(static_cast<uint16_t>(40000 + clientId));
    Handle(client, OOB([](zkBitMsg& m) {
        m.WriteString("challenge");
        m.WriteBits(clientId, 32);
    }));
    int challenge = 0;
    for (int i = 0; i < MAX_CHALLENGES; ++i) {
        const challengeRecord_t& record = fuzzServer->GetChallenge(i);
        if (record.clientId == clientId && record.address.port == client.port) {
            challenge = record.challenge;
        }
    }
    Handle(client, OOB([&](zkBitMsg& m) {
        m.WriteString("connect");
        m.WriteBits(ASYNC_PROTOCOL_VERSION, 32);
        m.WriteBits(0, -16);
        m.WriteBits(0, 32);
        m.WriteBits(challenge, 32);
        m.WriteBits(clientId, -16);
        m.WriteBits(0, 32);
        m.WriteString("fuzz");
        m.WriteString("");
    }));
    clientChannel.Init(clientPort.boundAddress, clientId);
}

// Sends through the client channel and hands every datagram to the server.
void SendThroughChannel(const std::string& rest) {
    SendSplitThroughChannel(clientChannel, clientPort, rest);
    uint8_t buffer[16384];
    netAdr from{};
    int size = 0;
    while (clientPort.GetPacketBlocking(from, buffer, size, sizeof(buffer), 0)) {
        Handle(client, std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(size)));
    }
    // The server's acknowledgements go to the client's recorded address, not
    // to this port: forget what was sent rather than resend it forever.
    clientChannel.ClearReliableMessages();
}

bool ClientConnected() {
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        const serverClientSlot_t& slot = fuzzServer->GetSlot(i);
        if (slot.clientState >= SCS_CONNECTED && slot.clientId == clientId) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Start();
    StartEngineCommandSystems();
    // The server translates the reason it drops a client: the engine always has a language table.
    static zkLangDict language;
    TestHost().common.languageDict = &language;
    static zkAsyncServer server;
    fuzzServer = &server;
    asyncServer = &server;
    serverHost = &host;
    game = &stubGame;
    fileSystem = &files;
    declManager = &TestHost().declManager;
    files.AddFile("maps/demo.map", "map");
    host.serverInfo.Set("si_map", "demo");
    cvarSystem->SetString("net_ip", "127.0.0.1");
    // Any port the system gives: the server is reached through its bound address.
    cvarSystem->SetString("net_port", "-1");
    cvarSystem->SetString("net_serverDedicated", "1");
    cvarSystem->SetString("net_serverRemoteConsolePassword", "fuzz");
    server.Spawn();
    clientPort.InitForPort(-1);
    fuzz::FuzzCheck(server.IsActive(), "the server spawns");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const uint8_t kind = input.Byte();
    const std::string rest = input.Rest();
    fuzz::RunRefusable([&] {
        if (!ClientConnected()) {
            ConnectClient();
        }
        if ((kind & 2) != 0) {
            SendThroughChannel(rest);
            return;
        }
        std::string packet(2, '\0');
        const int id = (kind & 1) != 0 ? clientId : -1;
        packet[0] = static_cast<char>(id & 0xff);
        packet[1] = static_cast<char>((id >> 8) & 0xff);
        Handle(client, packet + rest);
    });
    return 0;
}
