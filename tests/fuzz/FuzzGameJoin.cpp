// The game's network side after a real join, on the fixture world: either a
// listen server on the tiny map that a client (number 1) has joined, fed that
// client's reliable messages, each followed by a server frame and a snapshot
// for the client; or a client that has joined such a server (the server's
// join traffic, recorded at start-up, read first), fed the server's reliable
// messages and snapshots, each snapshot followed by a predicted frame.
// Whatever the bytes hold, handling ends normally or in a refusal, and a
// map shutdown afterwards leaves no game object alive and no entity slot
// filled.
//
// Input: one byte choosing the side (even: server, odd: client), then
// messages, each one byte of length n and n bytes; on the client side a
// message's first byte says what it is (even: reliable message, odd:
// snapshot body after the engine's header) and is not part of it.

#define FUZZ_OWN_START

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "engine/network/MsgChannel.h"
#include "framework/NetworkSystem.h"
#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "tests/fuzz/FuzzGameSupport.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/game/GameBinding.h"
#include "tests/game/support/GameFakes.h"

namespace {

constexpr int JOINING_CLIENT = 1;

// What the server sends the joining client (reliable messages to it or to
// everyone, in order); the client side's network sends nowhere.
class JoinNetwork : public zkNetworkSystem {
public:
    std::vector<std::string>* reliable = nullptr;
    void ServerSendReliableMessage(int clientNum, const zkBitMsg& msg) override {
        if (reliable != nullptr && (clientNum == -1 || clientNum == JOINING_CLIENT)) {
            reliable->emplace_back(reinterpret_cast<const char*>(msg.GetReadData()), msg.GetSize());
        }
    }
    void ClientSendReliableMessage(const zkBitMsg&) override {}
};

FakeCmdSystem commands;
FakeDeclManager decls;
FakeCollisionModelManager collision;
OneAreaWorld renderWorld;
FakeSoundWorld soundWorld;
JoinNetwork network;

// The server's join traffic for the client: its reliable messages, then its first snapshot.
std::vector<std::string> joinMessages;
std::string joinSnapshot;

std::string ReadFixture(const char* relativePath) {
    std::ifstream file(std::string(GAME_FIXTURE_DATA) + "/" + relativePath);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void AddFixtureFiles() {
    TestHost().fileSystem.AddFile("maps/tiny.map", ReadFixture("game/maps/tiny.map"));
    TestHost().fileSystem.AddFile(zkGameLocal::MAIN_SCRIPT, ReadFixture("game/script/vesk_main.script"));
    TestHost().fileSystem.AddFile("script/tolm_defs.script", ReadFixture("game/script/tolm_defs.script"));
}

// A message over a copy of the bytes, with a spare byte for readers that look one past the end.
struct Message {
    explicit Message(const std::string& bytes) : data(bytes.begin(), bytes.end()) {
        data.resize(bytes.size() + 1);
        msg.Init(data.data(), static_cast<int>(data.size()));
        msg.SetSize(static_cast<int>(bytes.size()));
    }
    std::vector<uint8_t> data;
    zkBitMsg msg;
};

std::string WriteSnapshot(int sequence) {
    std::vector<uint8_t> buffer(MAX_MESSAGE_SIZE);
    zkBitMsg msg;
    msg.Init(buffer.data(), MAX_MESSAGE_SIZE);
    unsigned char inPVS[MAX_CLIENTS / 8] = {};
    gameLocal.ServerWriteSnapshot(JOINING_CLIENT, sequence, msg, inPVS, MAX_CLIENTS);
    return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(msg.GetSize()));
}

// A listen server on the tiny map that the client has joined, through the
// calls the engine makes for a connecting client.
void StartJoinedServer() {
    gameLocal.InitFromMap("maps/tiny", &renderWorld, &soundWorld, true, false, 0);
    gameLocal.serverInfo.Set("si_maxPlayers", "4");
    gameLocal.ServerClientConnect(JOINING_CLIENT, "joining");
    gameLocal.ServerClientEnter(JOINING_CLIENT);
    zkDict info;
    info.Set("ui_name", "joining");
    gameLocal.SetClientUserInfo(JOINING_CLIENT, info, false, true);
    gameLocal.ServerSendInitialState(JOINING_CLIENT);
}

void ServerFrame(int sequence) {
    userCommand_t cmds[MAX_CLIENTS] = {};
    gameLocal.RunFrame(cmds);
    WriteSnapshot(sequence);
    gameLocal.ServerApplySnapshot(JOINING_CLIENT, sequence);
}

void ClientSnapshot(const std::string& body, int sequence) {
    Message snapshot(body);
    gameLocal.ClientReadSnapshot(JOINING_CLIENT, sequence, sequence, sequence * USERCMD_MSEC, 0, 0, snapshot.msg);
    gameLocal.ClientApplySnapshot(JOINING_CLIENT, sequence);
    userCommand_t cmds[MAX_CLIENTS] = {};
    gameLocal.ClientPrediction(JOINING_CLIENT, cmds, sequence);
}

// A client on the tiny map that has read the server's join traffic.
void StartJoinedClient() {
    gameLocal.InitFromMap("maps/tiny", &renderWorld, &soundWorld, false, true, 0);
    for (const std::string& bytes : joinMessages) {
        Message message(bytes);
        gameLocal.ClientProcessReliableMessage(JOINING_CLIENT, message.msg);
    }
    ClientSnapshot(joinSnapshot, 1);
}

void RecordJoin() {
    network.reliable = &joinMessages;
    StartJoinedServer();
    userCommand_t cmds[MAX_CLIENTS] = {};
    gameLocal.RunFrame(cmds);
    network.reliable = nullptr;
    fuzz::FuzzCheck(gameLocal.entities[JOINING_CLIENT] != nullptr, "the joined client has a player on the server");
    joinSnapshot = WriteSnapshot(1);
    gameLocal.MapShutdown();
    fuzz::FuzzCheck(!joinMessages.empty() && !joinSnapshot.empty(), "the join sends the client its state");
    // The recorded join makes a client with its own player.
    StartJoinedClient();
    fuzz::FuzzCheck(gameLocal.entities[JOINING_CLIENT] != nullptr, "the joined client has its player");
    gameLocal.MapShutdown();
}

void ShutdownMap() {
    if (gameLocal.GetMapName().Length() > 0) {
        gameLocal.MapShutdown();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Start();
    BindGameToTestHost(&commands, &decls, &collision);
    networkSystem = &network;
    TestHost().common.languageDict = &fuzz::GameLanguage();
    decls.AddDefinitions(ReadFixture("game/def/test.def"));
    collision.models.insert("models/crate_clip");
    renderWorld.areaGroups = {0, 0, 1, 1};
    // The game starts the base library it shares with this program, as a module starts its own.
    zkLib::ShutDown();
    AddFixtureFiles();
    gameLocal.Init();
    RecordJoin();
    // What the game's start made is freed before the leak check at exit.
    std::atexit([] { gameLocal.Shutdown(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetHost();
    TestHost().common.languageDict = &fuzz::GameLanguage();
    AddFixtureFiles();
    // The declarations record every name asked for and the worlds every call,
    // which no input reads: forget them, so memory stays flat over a long run.
    decls.lookups.clear();
    renderWorld.ForgetCalls();
    soundWorld.calls.clear();
    fuzz::Input input(data, size);
    const bool clientSide = (input.Byte() & 1) != 0;
    const std::string rest = input.Rest();
    fuzz::RunRefusable([&] {
        if (clientSide) {
            StartJoinedClient();
        } else {
            StartJoinedServer();
        }
        int sequence = 2;
        for (size_t at = 0; at < rest.size();) {
            const size_t length = static_cast<uint8_t>(rest[at]);
            const std::string bytes = rest.substr(at + 1, length);
            at += 1 + length;
            if (!clientSide) {
                Message message(bytes);
                gameLocal.ServerProcessReliableMessage(JOINING_CLIENT, message.msg);
                ServerFrame(sequence++);
            } else if (!bytes.empty() && (bytes[0] & 1) != 0) {
                ClientSnapshot(bytes.substr(1), sequence++);
            } else {
                Message message(bytes.empty() ? bytes : bytes.substr(1));
                gameLocal.ClientProcessReliableMessage(JOINING_CLIENT, message.msg);
            }
        }
    });
    fuzz::RunRefusable(ShutdownMap);
    fuzz::FuzzCheck(zkClass::GetLiveObjects() == 0, "a map shutdown deletes every game object");
    for (int i = 0; i < ENTITY_SLOT_COUNT; i++) {
        fuzz::FuzzCheck(gameLocal.entities[i] == nullptr, "no entity slot left filled");
    }
    zkEvent::ClearEventList();
    return 0;
}
