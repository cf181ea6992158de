// A server and a client in two processes (the game object is one per
// process), joined by a socket pair: the server's reliable messages and
// snapshots go to the client, the client acknowledges each snapshot and
// reports what it now holds. Both sides must agree on the entity set, each
// entity's fields, the PVS bits and the multiplayer game's state, and the
// bytes that crossed must be the recorded ones.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "engine/network/MsgChannel.h"
#include "baselib/message/BitMsgDelta.h"
#include "framework/NetworkSystem.h"
#include "game/GameLocal.h"
#include "game/entity/Entity.h"
#include "game/physics/Physics.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/net/TwoProcessLink.h"
#include "tests/game/support/ScopedNetworkSystem.h"

namespace {

// The entity itself sends nothing: a synced test entity sends its physics
// and its health, as real subclasses send their state.
class SyncedProbe : public zkEntity {
    ZK_CLASS_PROTOTYPE(SyncedProbe)

public:
    void WriteToSnapshot(zkBitMsgDelta& msg) const override {
        GetPhysics()->WriteToSnapshot(msg);
        msg.WriteDeltaBits(0, health, 32);
    }
    void ReadFromSnapshot(zkBitMsgDelta& msg) override {
        GetPhysics()->ReadFromSnapshot(msg);
        health = msg.ReadDeltaBits(0, 32);
    }
};

}  // namespace

ZK_CLASS_DECLARATION(zkEntity, SyncedProbe)
ZK_END_CLASS

namespace {

using namespace twoprocess;

constexpr int FRAMES = 6;
constexpr int MOVERS = 5;

// What one side holds of an entity, as compared across the processes.
struct EntityView {
    int typeNum;
    int spawnCount;
    int health;
    int x, y, z;  // the origin's bits
    bool operator==(const EntityView&) const = default;
};

EntityView ViewOf(const zkEntity* ent) {
    EntityView view{ent->GetType()->typeNum, gameLocal.entitySpawnCounts[ent->entityNumber], ent->health, 0, 0, 0};
    std::memcpy(&view.x, &ent->GetPhysics()->GetOrigin().x, 4);
    std::memcpy(&view.y, &ent->GetPhysics()->GetOrigin().y, 4);
    std::memcpy(&view.z, &ent->GetPhysics()->GetOrigin().z, 4);
    return view;
}

class GameTwoProcessTest : public GameWorldTest {
protected:
    // The client: applies every frame and reports after each snapshot what
    // it holds and which PVS bits it acknowledged. Exits the process.
    [[noreturn]] void RunClient(int fd) {
        int status = 1;
        try {
            StartGame();
            gameLocal.InitFromMap("maps/tiny", &world, &soundWorld, false, true, 0);
            const auto timeOfSequence = [](int sequence, zkBitMsg&) { return sequence * USERCMD_MSEC; };
            TakeServerFrames(fd, timeOfSequence, [fd](int sequence) {
                std::vector<uint8_t> report;
                PutInt(report, sequence);
                for (zkEntity* ent = gameLocal.snapshotList.Next(); ent != nullptr; ent = ent->snapshotListNode.Next()) {
                    const EntityView view = ViewOf(ent);
                    PutInt(report, ent->entityNumber);
                    for (int field : {view.typeNum, view.spawnCount, view.health, view.x, view.y, view.z}) {
                        PutInt(report, field);
                    }
                }
                PutInt(report, -1);
                for (int word : gameLocal.clientPVS[REMOTE_CLIENT]) {
                    PutInt(report, word);
                }
                const zkMultiplayerGame& rules = gameLocal.multiplayerGame;
                for (int field : {rules.state, rules.pendingStateTime, rules.duelPlayers[0],
                                  rules.clientStates[REMOTE_CLIENT].frags}) {
                    PutInt(report, field);
                }
                SendFrame(fd, FRAME_REPORT, report);
            });
            status = 0;
        } catch (...) {
            status = 2;
        }
        close(fd);
        _exit(status);
    }

    OneAreaWorld world;
};

// The stream's bytes in hex, 64 to a line, as kept in the golden file.
std::string HexLines(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i++) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
        if (i % 64 == 63 || i + 1 == bytes.size()) {
            text += '\n';
        }
    }
    return text;
}

TEST_F(GameTwoProcessTest, ClientMirrorsServerEntitiesFieldsAndPVS) {
    int sockets[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(sockets[0]);
        RunClient(sockets[1]);
    }
    close(sockets[1]);
    const int fd = sockets[0];

    std::vector<uint8_t> serverStream;
    std::vector<uint8_t> clientStream;
    RelayNetwork relay(fd, REMOTE_CLIENT);
    relay.stream = &serverStream;
    ScopedNetworkSystem networkSwap(relay);

    StartGame();
    gameLocal.InitFromMap("maps/tiny", &world, &soundWorld, true, false, 0);
    gameLocal.serverInfo.Set("si_maxPlayers", "4");
    gameLocal.ServerClientConnect(REMOTE_CLIENT, "remote");
    gameLocal.ServerClientEnter(REMOTE_CLIENT);
    gameLocal.ServerSendInitialState(REMOTE_CLIENT);
    std::vector<zkEntity*> movers;
    for (int i = 0; i < MOVERS; i++) {
        zkDict args;
        args.Set("origin", FormatTemp("%d 0 0", 10 * i));
        args.Set("networkSync", "1");
        movers.push_back(gameLocal.SpawnEntityType(SyncedProbe::Type, &args));
    }

    for (int sequence = 1; sequence <= FRAMES; sequence++) {
        movers[sequence % MOVERS]->GetPhysics()->Translate(zkVec3(0.0f, 0.0f, 4.0f));
        movers[(sequence + 2) % MOVERS]->health += sequence;
        // States below GAMEON only: entering it would restart the client's map.
        gameLocal.multiplayerGame.state = sequence % 3;
        gameLocal.multiplayerGame.pendingStateTime = sequence * 1000;
        gameLocal.multiplayerGame.duelPlayers[0] = sequence % 2 == 0 ? REMOTE_CLIENT : -1;
        gameLocal.multiplayerGame.clientStates[REMOTE_CLIENT].frags = -sequence;
        if (sequence == 4) {
            delete movers[0];  // gone from the server: the client must hide it, not keep it in view
            movers.erase(movers.begin());
        }
        uint8_t buffer[MAX_MESSAGE_SIZE];
        zkBitMsg msg;
        msg.Init(buffer, sizeof(buffer));
        msg.WriteBits(sequence, 32);
        gameLocal.ServerWriteSnapshot(REMOTE_CLIENT, sequence, msg, nullptr, 0);
        const std::vector<uint8_t> snapshot = Bytes(msg);
        serverStream.push_back(FRAME_SNAPSHOT);
        serverStream.insert(serverStream.end(), snapshot.begin(), snapshot.end());
        ASSERT_TRUE(SendFrame(fd, FRAME_SNAPSHOT, snapshot));

        uint8_t kind = 0;
        std::vector<uint8_t> report;
        ASSERT_TRUE(ReceiveFrame(fd, kind, report)) << "the client stopped at snapshot " << sequence;
        ASSERT_EQ(kind, FRAME_REPORT);
        clientStream.insert(clientStream.end(), report.begin(), report.end());
        size_t at = 0;
        ASSERT_EQ(GetInt(report, at), sequence);
        ASSERT_TRUE(gameLocal.ServerApplySnapshot(REMOTE_CLIENT, sequence));

        std::map<int, EntityView> clientView;
        for (int number = GetInt(report, at); number != -1 && at < report.size(); number = GetInt(report, at)) {
            EntityView view{};
            view.typeNum = GetInt(report, at);
            view.spawnCount = GetInt(report, at);
            view.health = GetInt(report, at);
            view.x = GetInt(report, at);
            view.y = GetInt(report, at);
            view.z = GetInt(report, at);
            clientView[number] = view;
        }
        std::map<int, EntityView> serverView;
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            const int number = ent->entityNumber;
            // Map entities in the client's view join its snapshot list unsent.
            if (number < GAME_STATE_ENTITY &&
                (gameLocal.clientPVS[REMOTE_CLIENT][number >> 5] & (1 << (number & 31))) != 0) {
                serverView[number] = ViewOf(ent);
            }
        }
        EXPECT_EQ(clientView.size(), serverView.size()) << "snapshot " << sequence;
        for (const auto& [number, view] : serverView) {
            ASSERT_EQ(clientView.count(number), 1u) << "entity " << number << " at snapshot " << sequence;
            EXPECT_TRUE(clientView[number] == view) << "entity " << number << " at snapshot " << sequence;
        }
        for (int word = 0; word < ENTITY_PVS_WORDS; word++) {
            EXPECT_EQ(GetInt(report, at), gameLocal.clientPVS[REMOTE_CLIENT][word]) << "PVS word " << word;
        }
        const zkMultiplayerGame& rules = gameLocal.multiplayerGame;
        for (int field : {rules.state, rules.pendingStateTime, rules.duelPlayers[0],
                          rules.clientStates[REMOTE_CLIENT].frags}) {
            EXPECT_EQ(GetInt(report, at), field) << "the multiplayer game's state at snapshot " << sequence;
        }
    }
    SendFrame(fd, FRAME_DONE, {});
    close(fd);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "client status " << status;
    networkSwap.Restore();

    EXPECT_EQ(HexLines(serverStream), ReadTestData("game/net/server_stream.hex"));
    EXPECT_EQ(HexLines(clientStream), ReadTestData("game/net/client_stream.hex"));
}

}  // namespace
