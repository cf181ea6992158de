// What a multiplayer client holds of the arena's mine and of the shots its
// players fire, with a server and a client in two processes (the game object
// is one per process) joined by a socket pair. The server's reliable messages
// and snapshots go to the client, which applies each snapshot, predicts one
// frame and reports every entity it holds. Both run a small room with the
// data set's definitions and the mine the arena places.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "engine/network/MsgChannel.h"
#include "game/GameLocal.h"
#include "game/entity/Entity.h"
#include "game/physics/Physics.h"
#include "game/specific/projectiles/HarvesterMine.h"
#include "game/specific/projectiles/Projectile.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/net/TwoProcessLink.h"
#include "tests/game/support/DataSetText.h"
#include "tests/game/support/ScopedNetworkSystem.h"

namespace {

using namespace twoprocess;

constexpr const char* MAP = "maps/minefield";
constexpr const char* MINE = "harvester_demo_mine";
// The data set's files that define the mine, the shots and what they leave behind.
const char* const DEFINITIONS[] = {"def/damage.def", "def/logic.def", "def/projectiles.def",
                                   "def/projectiles_game.def"};
// Inside the small room, on its floor.
constexpr const char* MINE_ORIGIN = "200 30 1";
const zkVec3 SHOT_START(100.0f, 30.0f, 32.0f);

// One area holding every bounds and every point, so that each client sees all the server sends to the place of
// an event.
class OneRoomWorld : public OneAreaWorld {
public:
    int PointInArea(const zkVec3&) const override { return 0; }
};

// One entity as the client holds it.
struct ClientEntity {
    int number = 0;
    std::string name;
    std::string type;
    bool hidden = false;
    bool clientSpawned = false;
    std::string masterType;  // "-" when unbound
};
using ClientView = std::vector<ClientEntity>;

std::string Describe(const zkEntity* ent) {
    const zkEntity* master = ent->GetBindMaster();
    std::ostringstream line;
    line << ent->entityNumber << '\t' << ent->GetName() << '\t' << ent->GetType()->classname << '\t'
         << (ent->IsHidden() ? 1 : 0) << '\t' << (ent->entityFlags.clientSpawned ? 1 : 0) << '\t'
         << (master != nullptr ? master->GetType()->classname : "-") << '\n';
    return line.str();
}

ClientView Parse(const std::vector<uint8_t>& report) {
    ClientView view;
    std::istringstream text(std::string(report.begin(), report.end()));
    std::string line;
    while (std::getline(text, line)) {
        std::istringstream fields(line);
        ClientEntity ent;
        int hidden = 0;
        int clientSpawned = 0;
        fields >> ent.number >> ent.name >> ent.type >> hidden >> clientSpawned >> ent.masterType;
        ent.hidden = hidden != 0;
        ent.clientSpawned = clientSpawned != 0;
        view.push_back(ent);
    }
    return view;
}

std::vector<ClientEntity> OfType(const ClientView& view, const std::string& type) {
    std::vector<ClientEntity> found;
    for (const ClientEntity& ent : view) {
        if (ent.type == type) {
            found.push_back(ent);
        }
    }
    return found;
}

class ClientCopiesTwoProcess : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        for (const char* file : DEFINITIONS) {
            decls.AddDefinitions(DataSetFile(file));
        }
        // The arena's mine, placed in the small room.
        const std::string arena = DataSetFile("maps/arena.map");
        const std::string mine = "{\n\"classname\" \"" + MapEntityValue(arena, MINE, "classname") + "\"\n\"name\" \"" +
                                 MINE + "\"\n\"origin\" \"" + MINE_ORIGIN + "\"\n}\n";
        TestHost().fileSystem.AddFile("maps/minefield.map", ReadTestData("game/maps/tiny.map") + mine);
    }

    // The client: applies every message and snapshot, predicts a frame after each snapshot and reports what it
    // holds. Exits the process.
    [[noreturn]] void RunClient(int fd) {
        int status = 1;
        try {
            StartGame();
            gameLocal.InitFromMap(MAP, &world, &soundWorld, false, true, 0);
            const auto timeInFrame = [](int, zkBitMsg& msg) { return msg.ReadBits(32); };
            TakeServerFrames(fd, timeInFrame, [fd](int) {
                userCommand_t cmds[MAX_CLIENTS] = {};
                gameLocal.ClientPrediction(REMOTE_CLIENT, cmds, 0);
                std::string report;
                for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
                    report += Describe(ent);
                }
                SendFrame(fd, FRAME_REPORT, std::vector<uint8_t>(report.begin(), report.end()));
            });
            status = 0;
        } catch (const zkException& error) {
            std::fprintf(stderr, "client: %s\n", error.error);
            status = 2;
        } catch (...) {
            status = 2;
        }
        close(fd);
        _exit(status);
    }

    // A match of so many snapshots: before each the server's step runs, after each the server's clock moves one
    // game frame on. The client's view after every snapshot, in order.
    std::vector<ClientView> Play(int snapshots, const std::function<void(int)>& step) {
        int sockets[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0) {
            ADD_FAILURE() << "no socket pair";
            return {};
        }
        const pid_t child = fork();
        if (child == 0) {
            close(sockets[0]);
            RunClient(sockets[1]);
        }
        close(sockets[1]);
        const int fd = sockets[0];
        RelayNetwork relay(fd, REMOTE_CLIENT);
        ScopedNetworkSystem networkSwap(relay);

        StartGame();
        gameLocal.InitFromMap(MAP, &world, &soundWorld, true, false, 0);
        gameLocal.serverInfo.Set("si_maxPlayers", "4");
        gameLocal.ServerClientConnect(REMOTE_CLIENT, "remote");
        gameLocal.ServerClientEnter(REMOTE_CLIENT);
        gameLocal.ServerSendInitialState(REMOTE_CLIENT);
        std::vector<ClientView> views;
        for (int sequence = 1; sequence <= snapshots; sequence++) {
            step(sequence);
            uint8_t buffer[MAX_MESSAGE_SIZE];
            zkBitMsg msg;
            msg.Init(buffer, sizeof(buffer));
            msg.WriteBits(sequence, 32);
            msg.WriteBits(gameLocal.time, 32);
            gameLocal.ServerWriteSnapshot(REMOTE_CLIENT, sequence, msg, nullptr, 0);
            uint8_t kind = 0;
            std::vector<uint8_t> report;
            if (!SendFrame(fd, FRAME_SNAPSHOT, Bytes(msg)) || !ReceiveFrame(fd, kind, report) ||
                kind != FRAME_REPORT) {
                ADD_FAILURE() << "the client stopped at snapshot " << sequence;
                break;
            }
            EXPECT_TRUE(gameLocal.ServerApplySnapshot(REMOTE_CLIENT, sequence));
            views.push_back(Parse(report));
            gameLocal.time += USERCMD_MSEC;
            gameLocal.frameNumber++;
            zkEvent::ServiceEvents();
        }
        SendFrame(fd, FRAME_DONE, {});
        close(fd);
        int status = -1;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "client status " << status;
        networkSwap.Restore();
        return views;
    }

    // A shot of the definition, launched by the remote client's player across the room.
    static wqProjectile* Fire(const char* defName, const char* name, const char* fuse = nullptr) {
        zkDict args;
        args.Set("classname", defName);
        args.Set("name", name);
        if (fuse != nullptr) {
            args.Set("fuse", fuse);
        }
        zkEntity* ent = nullptr;
        gameLocal.SpawnEntityDef(args, &ent);
        if (ent == nullptr || !ent->IsType(wqProjectile::Type)) {
            ADD_FAILURE() << defName << " did not spawn a projectile";
            return nullptr;
        }
        auto* shot = static_cast<wqProjectile*>(ent);
        shot->Create(gameLocal.entities[REMOTE_CLIENT], SHOT_START, mat3Identity);
        shot->Launch(SHOT_START, mat3Identity, vec3Zero, 0.0f, 1.0f, 1.0f);
        EXPECT_EQ(shot->GetState(), zkProjectile::LAUNCHED) << defName << " flies";
        return shot;
    }

    OneRoomWorld world;
};

bool ShowsMine(const ClientView& view) {
    for (const ClientEntity& ent : view) {
        if (ent.name == MINE && !ent.hidden) {
            return true;
        }
    }
    return false;
}

// A player walks into the mine on the server: it explodes there and is removed after its remove_time. The
// client's copy must not go on lying in wait where the server's was.
TEST_F(ClientCopiesTwoProcess, TheArenasMineExplodesAndGoesOnAClientWhenItDoesOnTheServer) {
    constexpr int EXPLODE_AT = 3;
    constexpr int SNAPSHOTS = 30;  // the mine's 200 ms and some
    int mineHandle = 0;
    const std::vector<ClientView> views = Play(SNAPSHOTS, [&](int sequence) {
        zkEntity* mine = gameLocal.FindEntity(MINE);
        if (sequence == 1) {
            ASSERT_NE(mine, nullptr);
            mineHandle = gameLocal.HandleOf(mine);
        }
        if (sequence == EXPLODE_AT) {
            mine->ProcessEvent(&EV_Activate, gameLocal.entities[REMOTE_CLIENT]);
            ASSERT_EQ(static_cast<wqHarvesterMine*>(mine)->GetMineState(), wqHarvesterMine::EXPLODED);
        }
    });
    ASSERT_EQ(views.size(), static_cast<size_t>(SNAPSHOTS));
    EXPECT_EQ(gameLocal.EntityForHandle(mineHandle), nullptr) << "the server's mine went";
    EXPECT_TRUE(ShowsMine(views[0])) << "the client has the map's mine";
    EXPECT_FALSE(ShowsMine(views[EXPLODE_AT - 1])) << "hidden with the server's at its explosion";
    EXPECT_FALSE(ShowsMine(views.back())) << "still lying in wait on the client";
    for (const ClientEntity& ent : views.back()) {
        EXPECT_NE(ent.name, MINE) << "the client's copy is removed with the server's";
    }
}

// A rocket carries a model proxy made on each machine. The client's is its own entity and must stay with its
// rocket, out of the slots the server's snapshots fill: here the server's own marker holds the slot below the
// rocket, which is free on the client, and a shot fired later takes that slot on the server.
TEST_F(ClientCopiesTwoProcess, AClientsRocketKeepsItsOwnModelProxyInAClientSlot) {
    constexpr int SECOND_SHOT_AT = 3;
    constexpr int SNAPSHOTS = 8;
    int markerNumber = -1;
    int secondNumber = -2;
    zkEntity* marker = nullptr;
    const std::vector<ClientView> views = Play(SNAPSHOTS, [&](int sequence) {
        if (sequence == 1) {
            marker = SpawnPlain("marker");
            ASSERT_FALSE(marker->IsNetworkSynced());
            markerNumber = marker->entityNumber;
            ASSERT_NE(Fire("projectile_rocket", "rocket"), nullptr);
        }
        if (sequence == SECOND_SHOT_AT) {
            delete marker;
            wqProjectile* second = Fire("projectile_shuttle", "second");
            ASSERT_NE(second, nullptr);
            secondNumber = second->entityNumber;
        }
    });
    ASSERT_EQ(views.size(), static_cast<size_t>(SNAPSHOTS));
    EXPECT_EQ(secondNumber, markerNumber) << "the second shot took the marker's slot";
    for (int i = 0; i < SNAPSHOTS; i++) {
        SCOPED_TRACE("snapshot " + std::to_string(i + 1));
        ASSERT_EQ(OfType(views[i], "wqProjectileRocketLauncher").size(), 1u);
        const std::vector<ClientEntity> proxies = OfType(views[i], "wqGenericAnimatedPart");
        ASSERT_EQ(proxies.size(), 1u) << "one proxy, the client's own";
        EXPECT_TRUE(proxies[0].clientSpawned);
        EXPECT_GE(proxies[0].number, CLIENT_ENTITY_BASE);
        EXPECT_FALSE(proxies[0].hidden);
        EXPECT_EQ(proxies[0].masterType, "wqProjectileRocketLauncher") << "bound to its rocket";
    }
    EXPECT_EQ(OfType(views.back(), "wqProjectileShuttle").size(), 1u) << "the client has the second shot";
}

// A trigger shot lands on the server, which leaves its damage trigger there and sends the landing to the client.
// The client replays the landing, but the trigger is the server's alone.
TEST_F(ClientCopiesTwoProcess, ATriggerShotsLandingReplayedOnAClientLeavesNoSecondTrigger) {
    constexpr int LAND_AT = 3;
    constexpr int SNAPSHOTS = 8;
    int serverTriggers = 0;
    wqProjectile* shot = nullptr;
    const std::vector<ClientView> views = Play(SNAPSHOTS, [&](int sequence) {
        if (sequence == 1) {
            // Without a fuse the data set's shot is removed after its remove_time, read as 5 ms; this one flies on.
            shot = Fire("projectile_trigger", "shot", "2");
            ASSERT_NE(shot, nullptr);
        }
        if (sequence == LAND_AT) {
            traceResult_t floor{};
            floor.fraction = 0.5f;
            floor.endpos = shot->GetPhysics()->GetOrigin();
            floor.endAxis = mat3Identity;
            floor.c.point = floor.endpos - zkVec3(0.0f, 0.0f, 2.0f);
            floor.c.normal.Set(0.0f, 0.0f, 1.0f);
            floor.c.entityNum = WORLD_ENTITY_NUMBER;
            shot->Collide(floor, zkVec3(600.0f, 0.0f, -100.0f));
            ASSERT_EQ(shot->GetState(), zkProjectile::EXPLODED);
        }
        serverTriggers = 0;
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            serverTriggers += std::string(ent->GetType()->classname) == "zkTrigger_Hurt" ? 1 : 0;
        }
    });
    ASSERT_EQ(views.size(), static_cast<size_t>(SNAPSHOTS));
    EXPECT_EQ(serverTriggers, 1) << "the server's trigger";
    EXPECT_EQ(OfType(views[0], "wqProjectileTrigger").size(), 1u) << "the client has the shot";
    const std::vector<ClientEntity> landed = OfType(views[LAND_AT - 1], "wqProjectileTrigger");
    ASSERT_EQ(landed.size(), 1u);
    EXPECT_TRUE(landed[0].hidden) << "the client sees the landing";
    for (int i = 0; i < SNAPSHOTS; i++) {
        EXPECT_TRUE(OfType(views[i], "zkTrigger_Hurt").empty()) << "snapshot " << i + 1;
    }
}

}  // namespace
