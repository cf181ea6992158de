// Declaration remapping between server and client, the width of entity-def
// numbers, the bit layouts of the messages the game builds, and a client
// snapshot that recycles a player slot.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/message/BitMsg.h"
#include "framework/DeclManager.h"
#include "framework/decl/Decl.h"
#include "framework/NetworkSystem.h"
#include "game/GameLocal.h"
#include "game/specific/player/Player.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/support/NamedDecl.h"
#include "tests/game/support/ScopedNetworkSystem.h"

namespace {

// Materials and sound shaders by index and name; other types as the fake's.
class RemapDecls : public FakeDeclManager {
public:
    std::vector<std::unique_ptr<NamedDecl>> sounds;
    std::vector<std::unique_ptr<NamedDecl>> materials;
    // Below zero: as many as the definitions found so far.
    int entityDefCount = -1;

    void AddSound(const std::string& name, bool implicit) {
        sounds.push_back(std::make_unique<NamedDecl>(name, DECL_SOUND, static_cast<int>(sounds.size()), implicit));
    }
    std::vector<std::unique_ptr<NamedDecl>>* ListOf(zkDeclType type) {
        return type == DECL_SOUND ? &sounds : type == DECL_MATERIAL ? &materials : nullptr;
    }
    int GetNumDecls(zkDeclType type) override {
        if (type == DECL_ENTITYDEF) {
            return entityDefCount >= 0 ? entityDefCount : FakeDeclManager::GetNumDecls(type);
        }
        auto* list = ListOf(type);
        return list != nullptr ? static_cast<int>(list->size()) : 0;
    }
    const zkDecl* DeclByIndex(zkDeclType type, int index, bool forceParse) override {
        auto* list = ListOf(type);
        if (list == nullptr) {
            return FakeDeclManager::DeclByIndex(type, index, forceParse);
        }
        if (index < 0 || index >= static_cast<int>(list->size())) {
            return nullptr;
        }
        return &(*list)[index]->decl;
    }
    const zkDecl* FindType(zkDeclType type, const char* name, bool makeDefault) override {
        auto* list = ListOf(type);
        if (list == nullptr) {
            return FakeDeclManager::FindType(type, name, makeDefault);
        }
        lookups.emplace_back(type, name);
        for (auto& entry : *list) {
            if (std::string(entry->decl.GetName()) == name) {
                return &entry->decl;
            }
        }
        return nullptr;
    }
    const char* GetDeclNameFromType(zkDeclType type) const override {
        return type == DECL_SOUND ? "sound" : type == DECL_MATERIAL ? "material" : "other";
    }
};

class RecordingNetwork : public zkNetworkSystem {
public:
    std::vector<std::pair<int, std::string>> sent;  // to, hex
    std::vector<std::string> fromClient;
    void ServerSendReliableMessage(int clientNum, const zkBitMsg& msg) override {
        sent.emplace_back(clientNum, Hex(msg));
    }
    void ClientSendReliableMessage(const zkBitMsg& msg) override { fromClient.push_back(Hex(msg)); }
    static std::string Hex(const zkBitMsg& msg) {
        static const char* digits = "0123456789abcdef";
        std::string text;
        for (int i = 0; i < msg.GetSize(); i++) {
            text += digits[msg.GetReadData()[i] >> 4];
            text += digits[msg.GetReadData()[i] & 15];
        }
        return text;
    }
};

class GameRemapTest : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        remapDecls.AddDefinitions(ReadTestData("game/def/test.def"));
        declManager = &remapDecls;
        networkSwap.Use(network);
    }
    void TearDown() override {
        networkSwap.Restore();
        GameWorldTest::TearDown();
    }
    void StartServer() {
        StartGame();
        gameLocal.InitFromMap("maps/tiny", &world, &soundWorld, true, false, 0);
        gameLocal.ServerClientConnect(0, "guid");
        gameLocal.ServerClientEnter(0);
        network.sent.clear();
    }
    // The server's snapshot `sequence` for client 0, read by the client at once (game frame `sequence`, 16 ms a
    // frame); each side frees its record of it.
    static void PassSnapshot(int sequence) {
        uint8_t buffer[16384];
        zkBitMsg msg;
        msg.Init(buffer, sizeof(buffer));
        gameLocal.ServerWriteSnapshot(0, sequence, msg, nullptr, 0);
        gameLocal.FreeClientNetState(0);
        gameLocal.ClientReadSnapshot(0, sequence, sequence, 16 * sequence, 0, 0, msg);
        gameLocal.FreeClientNetState(0);
    }
    void Receive(const std::vector<std::pair<int, int>>& fields) {
        uint8_t buffer[MAX_GAME_MESSAGE_SIZE];
        zkBitMsg msg;
        msg.Init(buffer, sizeof(buffer));
        for (const auto& field : fields) {
            msg.WriteBits(field.first, field.second);
        }
        gameLocal.ClientProcessReliableMessage(0, msg);
    }
    void ReceiveRemap(int type, int index, const char* name) {
        uint8_t buffer[MAX_GAME_MESSAGE_SIZE];
        zkBitMsg msg;
        msg.Init(buffer, sizeof(buffer));
        msg.WriteBits(GAME_RELIABLE_MESSAGE_REMAP_DECL, 8);
        msg.WriteBits(type, 8);
        msg.WriteBits(index, 32);
        msg.WriteString(name);
        gameLocal.ClientProcessReliableMessage(0, msg);
    }

    RemapDecls remapDecls;
    OneAreaWorld world;
    RecordingNetwork network;
    ScopedNetworkSystem networkSwap;
};

TEST_F(GameRemapTest, ExplicitDeclarationsMapToThemselvesUpToTheFirstImplicitOne) {
    remapDecls.AddSound("snd_a", false);
    remapDecls.AddSound("snd_b", false);
    remapDecls.AddSound("snd_made", true);
    remapDecls.AddSound("snd_c", false);
    StartServer();
    gameLocal.ResetClientDeclRemap(0);
    const zkList<int>& remap = gameLocal.clientDeclRemap[0][DECL_SOUND];
    ASSERT_EQ(remap.Num(), 4);
    EXPECT_EQ(remap[0], 0);
    EXPECT_EQ(remap[1], 1);
    EXPECT_EQ(remap[2], -1);
    EXPECT_EQ(remap[3], -1);
    EXPECT_EQ(gameLocal.clientDeclRemap[0][DECL_MATERIAL].Num(), 0);
}

TEST_F(GameRemapTest, ServerSendsEachRemapOnceWithTypeIndexAndName) {
    remapDecls.AddSound("a", false);
    remapDecls.AddSound("b", true);
    StartServer();
    EXPECT_EQ(gameLocal.ServerRemapDecl(0, DECL_SOUND, 1), 1);
    EXPECT_EQ(gameLocal.ServerRemapDecl(0, DECL_SOUND, 1), 1);
    EXPECT_EQ(gameLocal.ServerRemapDecl(-1, DECL_ENTITYDEF, 1), 1);
    ASSERT_EQ(network.sent.size(), 1u);
    EXPECT_EQ(network.sent[0].first, 0);
    // Type 1, declaration type 3, index 1 (32 bits), "b" and its NUL.
    EXPECT_EQ(network.sent[0].second, "0103010000006200");
    EXPECT_THROW(gameLocal.ServerRemapDecl(0, DECL_SOUND, 9), zkException);
}

TEST_F(GameRemapTest, ARemapForEveryoneReachesEachClientWithAPlayerOnce) {
    remapDecls.AddSound("a", false);
    remapDecls.AddSound("b", true);
    StartServer();
    gameLocal.ServerClientConnect(2, "guid2");
    gameLocal.ServerClientEnter(2);
    network.sent.clear();
    EXPECT_EQ(gameLocal.ServerRemapDecl(-1, DECL_SOUND, 1), 1);
    EXPECT_EQ(gameLocal.ServerRemapDecl(-1, DECL_SOUND, 1), 1);
    EXPECT_EQ(gameLocal.ServerRemapDecl(2, DECL_SOUND, 1), 1);
    EXPECT_EQ(gameLocal.ServerRemapDecl(MAX_CLIENTS, DECL_SOUND, 1), 1) << "no such client: nothing to do";
    const std::vector<std::pair<int, std::string>> expected = {{0, "0103010000006200"}, {2, "0103010000006200"}};
    EXPECT_EQ(network.sent, expected);
    EXPECT_EQ(gameLocal.clientDeclRemap[1][DECL_SOUND].Num(), 0) << "a slot without a player learns nothing";
}

TEST_F(GameRemapTest, ClientMapsServerIndexesAndRefusesWhatItCannotHold) {
    remapDecls.AddSound("local0", false);
    remapDecls.AddSound("shared", false);
    StartServer();
    gameLocal.isServer = false;
    Receive({{GAME_RELIABLE_MESSAGE_INIT_DECL_REMAP, 8}});
    ReceiveRemap(DECL_SOUND, 2, "shared");
    EXPECT_EQ(gameLocal.ClientRemapDecl(DECL_SOUND, 2), 1);
    ReceiveRemap(DECL_SOUND, 1000000000, "shared");
    EXPECT_LE(gameLocal.clientDeclRemap[0][DECL_SOUND].Num(), 3);
    ReceiveRemap(DECL_SOUND, 2, "unknown");
    EXPECT_EQ(gameLocal.ClientRemapDecl(DECL_SOUND, 2), 1);
    EXPECT_THROW(gameLocal.ClientRemapDecl(DECL_SOUND, 7), zkException);
    EXPECT_EQ(gameLocal.ClientRemapDecl(DECL_ENTITYDEF, 7), 7);
    // A sound index never remapped is an error, not a silent skip.
    EXPECT_THROW(Receive({{GAME_RELIABLE_MESSAGE_SOUND_INDEX, 8}, {5, 32}}), zkException);
    // A mapped index plays the client's own declaration of that name.
    struct PlayedSounds : zkNullSoundWorld {
        std::vector<std::string> played;
        int PlayShaderDirectly(const char* name, int channel) override {
            played.push_back(std::string(name) + " " + std::to_string(channel));
            return 0;
        }
    } sounds;
    zkSoundWorld* const savedSoundWorld = gameSoundWorld;
    gameSoundWorld = &sounds;
    Receive({{GAME_RELIABLE_MESSAGE_SOUND_INDEX, 8}, {2, 32}});
    gameSoundWorld = savedSoundWorld;
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"shared -1"}));
}

TEST_F(GameRemapTest, EntityDefWidthIsSignedBitLengthOfTheCount) {
    StartGame();
    const std::pair<int, int> cases[] = {{0, -1}, {1, -2}, {2, -3}, {300, -10}, {511, -10}, {512, -11}};
    for (const auto& [count, width] : cases) {
        remapDecls.entityDefCount = count;
        gameLocal.InitNetworkState();
        EXPECT_EQ(gameLocal.entityDefIndexBits, width) << count;
    }
}

TEST_F(GameRemapTest, MessageLayouts) {
    StartServer();
    gameLocal.ServerSendChatMessage(3, "ab", "c");
    const char* argv[] = {"#x"};
    gameLocal.ServerSendSpecialMessage(3, 5, "L", 1, argv);
    static_cast<zkPlayer*>(gameLocal.entities[0])->spectating = false;  // a multiplayer player spawns spectating; the rules bring it into play
    gameLocal.SetClientTeam(0, -1);
    // The third message is the player's own news that it now spectates.
    ASSERT_EQ(network.sent.size(), 3u);
    EXPECT_EQ(network.sent[0].second, "0461620063" "00");
    // Label, kind 3 in 4 bits and count 1 in 8 bits, then the argument.
    EXPECT_EQ(network.sent[1].second, "054c00" "1300" "237800");
    EXPECT_TRUE(static_cast<zkPlayer*>(gameLocal.entities[0])->spectating);

    gameLocal.isClient = true;
    commands.Run("kill");
    commands.Run("say hi");
    ASSERT_EQ(network.fromClient.size(), 2u);
    EXPECT_EQ(network.fromClient[0], "0b");
    // Chat from a client with a player: "^3" before name and text.
    const std::string name = std::string("^3") + gameLocal.userInfo[0].GetString("ui_name", "player");
    std::string expected = "04";
    for (unsigned char c : name) {
        static const char* digits = "0123456789abcdef";
        expected += digits[c >> 4];
        expected += digits[c & 15];
    }
    expected += "00" "5e33686900";
    EXPECT_EQ(network.fromClient[1], expected);

    // Team chat only in team games; elsewhere sayTeam is plain chat.
    const struct {
        int gameType;
        const char* messageType;
    } teamChats[] = {{zkMultiplayerGame::GAME_DM, "04"},
                     {zkMultiplayerGame::GAME_DUEL, "04"},
                     {zkMultiplayerGame::GAME_TDM, "06"},
                     {zkMultiplayerGame::GAME_LASTMAN, "04"}};
    for (const auto& c : teamChats) {
        network.fromClient.clear();
        gameLocal.gameType = c.gameType;
        commands.Run("sayTeam hi");
        ASSERT_EQ(network.fromClient.size(), 1u) << c.gameType;
        EXPECT_EQ(network.fromClient[0], c.messageType + expected.substr(2)) << c.gameType;
    }
}

TEST_F(GameRemapTest, ChangedSpawnCountInAPlayerSlotRecyclesTheEntity) {
    StartServer();
    gameLocal.ServerClientConnect(1, "guid1");
    gameLocal.ServerClientEnter(1);
    const int serverCount = gameLocal.entitySpawnCounts[1];
    uint8_t buffer[16384];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    gameLocal.ServerWriteSnapshot(0, 1, msg, nullptr, 0);
    gameLocal.FreeClientNetState(0);

    gameLocal.entitySpawnCounts[1] = serverCount + 1;  // this side knows an older player there
    gameLocal.ClientReadSnapshot(0, 1, 1, 16, 0, 0, msg);
    EXPECT_NE(Output().find("ClientReadSnapshot: recycling client entity 1"), std::string::npos);
    ASSERT_NE(gameLocal.entities[1], nullptr);
    EXPECT_EQ(gameLocal.entitySpawnCounts[1], serverCount);
    EXPECT_TRUE(gameLocal.entities[1]->IsType(zkPlayer::Type));
    EXPECT_NE(Output().find("recycling client entity 1"), std::string::npos);
    EXPECT_EQ(Output().find("recycling client entity 0"), std::string::npos);
    EXPECT_EQ(Output().find("recycling client entity 1\n\n"), std::string::npos) << "no blank line after the warning";
}

TEST_F(GameRemapTest, AFollowedPlayersWeaponWithoutRenderBoundsIsRefreshedFromTheSnapshot) {
    StartServer();
    gameLocal.ServerClientConnect(1, "guid1");
    gameLocal.ServerClientEnter(1);
    auto* viewer = static_cast<zkPlayer*>(gameLocal.entities[0]);
    auto* followed = static_cast<zkPlayer*>(gameLocal.entities[1]);
    zkDict args;
    args.Set("classname", "light");
    zkEntity* weapon = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &weapon));
    followed->weapon = gameLocal.HandleOf(weapon);
    // Not following anyone, following with the weapon's bounds known, following with them empty.
    struct Case {
        bool spectating;
        zkBounds bounds;
        bool refreshed;
    };
    const Case cases[] = {
        {false, zkBounds(vec3Zero, vec3Zero), false},
        {true, zkBounds(zkVec3(-1, -1, -1), zkVec3(1, 1, 1)), false},
        {true, zkBounds(vec3Zero, vec3Zero), true},
    };
    for (const Case& c : cases) {
        viewer->spectating = c.spectating;
        viewer->spectator = c.spectating ? 1 : -1;
        weapon->renderEntity.bounds = c.bounds;
        weapon->BecomeInactive(THINK_PRESENT);
        PassSnapshot(1);
        EXPECT_EQ((weapon->thinkFlags & THINK_PRESENT) != 0, c.refreshed) << c.spectating;
    }
}

// What a client does with an entity the snapshot leaves out of its view:
// the server counts everything it holds there, so the entity is gone on the
// server and is hidden, whether spawned in play or one of the map's own that
// the server synchronises (a client that joins after a pickup was taken for
// good never sees it). A map entity the server never sends (a light) stays:
// the client's view may run ahead of the server's. A later snapshot that
// counts them again shows them again.
TEST_F(GameRemapTest, EntitiesASnapshotLeavesOutAreHiddenSynchronisedMapEntitiesTooUntilOneCountsThemAgain) {
    StartServer();
    uint8_t buffer[16384];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    gameLocal.ServerWriteSnapshot(0, 1, msg, nullptr, 0);
    gameLocal.FreeClientNetState(0);

    auto spawnLight = [](const char* name) {
        zkDict args;
        args.Set("classname", "light");
        args.Set("name", name);
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return ent;
    };
    zkEntity* mapLight = spawnLight("map_light");
    zkEntity* mapSynced = spawnLight("map_synced");
    gameLocal.spawnCounterAtPopulate = gameLocal.spawnCounter;  // the map ends here
    zkEntity* first = spawnLight("first_in_play");
    zkEntity* second = spawnLight("second_in_play");
    ASSERT_TRUE(mapLight != nullptr && mapSynced != nullptr && first != nullptr && second != nullptr);
    ASSERT_EQ(gameLocal.entitySpawnCounts[first->entityNumber], gameLocal.spawnCounterAtPopulate);
    ASSERT_FALSE(mapLight->entityFlags.networkSync) << "a light is the client's own";
    mapSynced->entityFlags.networkSync = true;

    gameLocal.ClientReadSnapshot(0, 1, 1, 16, 0, 0, msg);
    gameLocal.FreeClientNetState(0);
    EXPECT_FALSE(mapLight->entityFlags.networkHidden) << "the server never sends it: it stays";
    EXPECT_TRUE(mapSynced->entityFlags.networkHidden);
    EXPECT_TRUE(first->entityFlags.networkHidden);
    EXPECT_TRUE(second->entityFlags.networkHidden);
    EXPECT_TRUE(gameLocal.entities[WORLD_ENTITY_NUMBER] == nullptr ||
                !gameLocal.entities[WORLD_ENTITY_NUMBER]->entityFlags.networkHidden)
        << "the world is never hidden";

    PassSnapshot(2);
    EXPECT_FALSE(mapSynced->entityFlags.networkHidden) << "counted again";
    EXPECT_FALSE(first->entityFlags.networkHidden);
}

// After a map restart a client's own spawning can put another entity in a
// slot than the server has there. The server leaves out what the client
// acknowledged, so the client makes the slot hold the acknowledged entity
// again; a slot that matches keeps its entity.
TEST_F(GameRemapTest, AnUnsentEntityThatIsNotTheAcknowledgedOneIsRebuiltFromThatState) {
    StartServer();
    auto spawn = [](const char* classname, const char* name, int number = -1) {
        zkDict args;
        args.Set("classname", classname);
        args.Set("name", name);
        if (number >= 0) {
            args.Set("spawn_entnum", FormatTemp("%d", number));
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return ent;
    };
    zkEntity* served = spawn("light", "served");
    zkEntity* kept = spawn("light", "kept");
    ASSERT_TRUE(served != nullptr && kept != nullptr);
    served->entityFlags.networkSync = kept->entityFlags.networkSync = true;
    const int number = served->entityNumber;
    const zkTypeRecord* servedType = served->GetType();
    const int servedDef = served->entityDefIndex;
    const int servedCount = gameLocal.entitySpawnCounts[number];

    uint8_t first[16384];
    zkBitMsg firstMsg;
    firstMsg.Init(first, sizeof(first));
    gameLocal.ServerWriteSnapshot(0, 1, firstMsg, nullptr, 0);
    ASSERT_TRUE(gameLocal.ServerApplySnapshot(0, 1));
    uint8_t second[16384];
    zkBitMsg secondMsg;
    secondMsg.Init(second, sizeof(second));
    gameLocal.ServerWriteSnapshot(0, 2, secondMsg, nullptr, 0);
    gameLocal.FreeSnapshotsBefore(0, 3);

    // The client's own spawning put something else in the served slot.
    delete served;
    ASSERT_NE(spawn("info_plain", "own", number), nullptr);
    ASSERT_FALSE(gameLocal.entities[number]->GetType() == servedType);

    gameLocal.ClientReadSnapshot(0, 2, 2, 32, 0, 0, secondMsg);
    zkEntity* now = gameLocal.entities[number];
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->GetType(), servedType);
    EXPECT_EQ(now->entityDefIndex, servedDef);
    EXPECT_EQ(gameLocal.entitySpawnCounts[number], servedCount);
    EXPECT_EQ(now->lastSnapshotSequence, 2);
    EXPECT_EQ(gameLocal.entities[kept->entityNumber], kept);
    EXPECT_EQ(kept->lastSnapshotSequence, 2);
    gameLocal.FreeClientNetState(0);
}

TEST_F(GameRemapTest, TheNullHandleNamesNoEntityEvenWhenAServerGaveSlotZeroSpawnCountZero) {
    StartGame();
    gameLocal.MapClear(true);
    gameLocal.InitNetworkState();
    gameLocal.time = 0;
    const int liveBefore = zkClass::GetLiveObjects();
    // A snapshot found by fuzzing: it spawns a player into slot 0 with spawn
    // count 0, whose spawn then fails; deleting it asked the null handle for
    // its drag cursor and got the player itself.
    std::vector<uint8_t> bytes = {0x00, 0x00, 0x5b, 0xff, 0xff, 0x54, 0x87, 0x9b, 0xf7, 0xf7, 0xf7, 0xff, 0x02,
                                  0x27, 0x00, 0x00, 0x00, 0x04, 0xff, 0x26, 0x2a, 0xeb, 0x0a, 0x1a, 0x00};
    const int size = static_cast<int>(bytes.size());
    bytes.push_back(0);
    zkBitMsg msg;
    msg.Init(bytes.data(), static_cast<int>(bytes.size()));
    msg.SetSize(size);
    try {
        gameLocal.ClientReadSnapshot(4, 1, 1, 16, 0, 0, msg);
        gameLocal.ClientApplySnapshot(4, 1);
    } catch (const zkException&) {
        // A refused snapshot is fine; what matters is what the refusal left.
    }
    gameLocal.MapClear(true);
    gameLocal.ShutdownNetworkState();
    EXPECT_EQ(zkClass::GetLiveObjects(), liveBefore);

    zkEntity zero;
    zero.entityNumber = 0;
    gameLocal.entities[0] = &zero;
    gameLocal.entitySpawnCounts[0] = 0;
    EXPECT_EQ(gameLocal.EntityForHandle(0), nullptr);
    EXPECT_EQ(gameLocal.EntityForHandle(gameLocal.HandleOf(nullptr)), nullptr);
    gameLocal.entities[0] = nullptr;
    gameLocal.entitySpawnCounts[0] = -1;
}

}  // namespace
