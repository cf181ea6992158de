// The async client's packet handler: out-of-band answers and sequenced
// packets from the server it is connected to (channel, reliable and
// unreliable messages). No input may crash, hang or trip a sanitizer.
//
// Input: 1 byte choosing the kind, then the rest:
//   kind & 2: messages sent through the server's real channel (so they pass
//     the channel and reach the client's message handling): 1 byte n, n
//     bytes of a reliable message (none when n is 0), the rest the
//     unreliable one;
//   else kind & 1: a raw sequenced packet of the server, its identifier put
//     in front;
//   else: an out-of-band packet from the server, the 0xffff marker put in
//     front.

#define FUZZ_OWN_START
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "baselib/message/BitMsg.h"
#include "baselib/text/LangDict.h"
#include "engine/network/AsyncClient.h"
#include "engine/network/NetworkCVars.h"
#include "framework/CVarSystem.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "tests/engine/network/ClientTestSupport.h"
#include "tests/fuzz/FuzzChannel.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/EngineCommandSystems.h"

namespace {

constexpr int SERVER_ID = 0x2345;

ClockClientHost clientSession;
ClientSideGame stubGame;
PureFileSystem files;
NumberingUsercmdGen commands;
zkAsyncClient* fuzzClient = nullptr;
zkPort serverPort;
zkMsgChannel serverChannel;

void Handle(const std::string& bytes) {
    std::string copy = bytes;
    copy.resize(bytes.size() + 1);
    zkBitMsg msg;
    msg.Init(reinterpret_cast<uint8_t*>(copy.data()), static_cast<int>(bytes.size()));
    msg.SetSize(static_cast<int>(bytes.size()));
    fuzzClient->ProcessMessage(serverPort.boundAddress, msg);
}

std::string OOB(const std::function<void(zkBitMsg&)>& fill) {
    uint8_t buffer[1024];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    msg.WriteBits(-1, -16);
    fill(msg);
    return std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(msg.GetSize()));
}

// The client joins the server end of this file through the handshake.
void ConnectClient() {
    fuzzClient->ConnectToServer(serverPort.boundAddress);
    Handle(OOB([](zkBitMsg& m) {
        m.WriteString("challengeResponse");
        m.WriteBits(1, 32);
        m.WriteBits(SERVER_ID, -16);
        m.WriteString(cvarSystem->GetString("fs_game_base"));
        m.WriteString(cvarSystem->GetString("fs_game"));
    }));
    Handle(OOB([](zkBitMsg& m) {
        m.WriteString("connectResponse");
        m.WriteBits(3, 32);
        m.WriteBits(55, 32);
        m.WriteBits(100, 32);
        m.WriteBits(1600, 32);
        zkDict info;
        info.Set("si_map", "demo");
        m.WriteDictDelta(info, nullptr);
    }));
    serverChannel.Init(fuzzClient->GetBoundAddress(), SERVER_ID);
}

// Sends through the server channel and hands every datagram to the client.
void SendThroughChannel(const std::string& rest) {
    SendSplitThroughChannel(serverChannel, serverPort, rest);
    uint8_t buffer[16384];
    netAdr from{};
    int size = 0;
    while (fuzzClient->GetPort().GetPacketBlocking(from, buffer, size, sizeof(buffer), 0)) {
        Handle(std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(size)));
    }
    serverChannel.ClearReliableMessages();
    // What the client sent back is not read: empty the server's port.
    while (serverPort.GetPacket(from, buffer, size, sizeof(buffer))) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Start();
    StartEngineCommandSystems();
    static zkLangDict language;
    TestHost().common.languageDict = &language;
    static zkAsyncClient client;
    fuzzClient = &client;
    asyncClient = &client;
    clientHost = &clientSession;
    game = &stubGame;
    fileSystem = &files;
    usercmdGen = &commands;
    declManager = &TestHost().declManager;
    cvarSystem->SetString("net_ip", "127.0.0.1");
    cvarSystem->SetString("net_serverDedicated", "0");
    serverPort.InitForPort(-1);
    ConnectClient();
    fuzz::FuzzCheck(client.GetState() == CS_CONNECTED, "the client connects");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const uint8_t kind = input.Byte();
    const std::string rest = input.Rest();
    // What the client printed is not looked at: forget it, so memory stays flat.
    TestHost().common.Clear();
    fuzz::RunRefusable([&] {
        if (fuzzClient->GetState() < CS_CONNECTED) {
            ConnectClient();
        }
        if ((kind & 2) != 0) {
            SendThroughChannel(rest);
            return;
        }
        std::string packet(2, '\0');
        const int id = (kind & 1) != 0 ? SERVER_ID : -1;
        packet[0] = static_cast<char>(id & 0xff);
        packet[1] = static_cast<char>((id >> 8) & 0xff);
        Handle(packet + rest);
    });
    return 0;
}
