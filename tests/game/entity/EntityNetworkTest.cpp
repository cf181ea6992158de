// The entity's network state: the bind word of a snapshot, the colour
// word, the entity-event message a server sends (and when it sends none),
// and what a client does with received events, malformed ones included.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/extras/BitPacking.h"
#include "baselib/math/Vector.h"
#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "framework/NetworkSystem.h"
#include "game/entity/Entity.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/net/NetworkState.h"
#include "game/physics/clip/ClipModel.h"
#include "game/specific/player/ArtificialPlayer.h"
#include "game/specific/player/Player.h"
#include "game/world/WorldSpawn.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/support/QuietGui.h"
#include "tests/game/support/ScopedNetworkSystem.h"
#include "tests/game/support/SnapshotBuffer.h"

namespace {

// Stands in for the network: each of the three reliable sends goes through Keep, which appends a
// record to sent, in call order. Tests read that list to see who was addressed and to decode the
// bytes. Events queued per client do not pass through here; QueuedBytes covers those.
class SentMessages : public zkNetworkSystem {
public:
    struct Sent {
        int to;
        bool excluding;
        std::vector<uint8_t> bytes;
    };
    std::vector<Sent> sent;

    void ServerSendReliableMessage(int clientNum, const zkBitMsg& msg) override { Keep(clientNum, false, msg); }
    void ServerSendReliableMessageExcluding(int clientNum, const zkBitMsg& msg) override {
        Keep(clientNum, true, msg);
    }
    // A client's send carries no client number, so -2 marks the server as the target. It has to
    // differ from -1, which a server's send to everyone uses.
    void ClientSendReliableMessage(const zkBitMsg& msg) override { Keep(-2, false, msg); }

private:
    void Keep(int to, bool excluding, const zkBitMsg& msg) {
        // The bytes are copied, so a record stays readable after the sender's message and its
        // buffer are gone.
        sent.push_back({to, excluding, std::vector<uint8_t>(msg.GetReadData(), msg.GetReadData() + msg.GetSize())});
    }
};

// A GUI that keeps its state and notes the named events it is sent.
class NetworkStateGui : public QuietGui {
public:
    const zkDict& State() const override { return values; }
    void SetStateInt(const char* name, int value) override { values.Set(name, std::to_string(value).c_str()); }
    void HandleNamedEvent(const char* name) override { events.push_back(name); }
    zkDict values;
    std::vector<std::string> events;
};

// A render world that counts the decals projected onto it.
class DecalWorld : public FakeRenderWorld {
public:
    void ProjectDecalOntoWorld(const zkFixedWinding&, const zkVec3&, bool, float, const zkMaterial*, int) override {
        decals++;
    }
    int decals = 0;
};

class EntityNetworkTest : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        networkSwap.Use(network);
    }
    void TearDown() override {
        // One test turns the developer flag on in the shared host, so it is cleared here for the
        // tests that follow. The network system is swapped back before the base class takes the
        // game down.
        TestHost().common.developer = false;
        networkSwap.Restore();
        GameWorldTest::TearDown();
    }

    // The game object outlives each test: a queue an earlier test filled (client 0's too) starts empty.
    void StartServer() {
        StartGame();
        StartMap("maps/tiny", true);
        // Emptied only after the map has started, so that sent[0] is the first message the test
        // itself causes.
        network.sent.clear();
        for (zkMsgQueue& queue : gameLocal.clientMessageQueues) {
            queue.Init(0);
        }
    }

    // Declared before networkSwap, so it is destroyed after it: members go in reverse order, and
    // the swap never outlives the object it points the game at.
    SentMessages network;
    ScopedNetworkSystem networkSwap;
};

// --- snapshot words ---

TEST_F(EntityNetworkTest, TheBindWordCarriesMasterOrientationKindAndPosition) {
    StartTinyMap();
    zkEntity* master = SpawnNamed("master");
    zkEntity* rider = SpawnNamed("rider");
    const int m = master->entityNumber;
    struct Case {
        const char* what;
        bool bound;
        bool oriented;
        int joint;
        int body;
        int word;
    };
    // The 24-bit word, low bits first: 12 bits of master number (4095 when unbound), 1 bit for
    // oriented, 2 bits of kind (0 plain, 1 joint, 2 body), 9 bits of joint or body number. With
    // master 100, "body 7, oriented" gives 100 + 4096 + 16384 + 229376 = 249956. Nine bits hold 0
    // to 511, so 512 is the first number that does not fit; the word then falls back to a plain
    // bind to the same master.
    const Case cases[] = {
        {"unbound", false, false, -1, -1, 4095},
        {"plain, oriented", true, true, -1, -1, m | 1 << 12},
        {"joint 300", true, false, 300, -1, m | 1 << 13 | 300 << 15},
        {"body 7, oriented", true, true, -1, 7, m | 1 << 12 | 2 << 13 | 7 << 15},
        {"joint 600 does not fit", true, false, 600, -1, m},
        {"body 512 does not fit", true, false, -1, 512, m},
    };
    for (const Case& c : cases) {
        rider->Unbind();
        if (c.bound) {
            rider->Bind(master, c.oriented);
        }
        // The numbers are put straight into the fields, after Bind, so the test needs no master
        // that really has 300 joints or 8 bodies.
        rider->bindJoint = c.joint;
        rider->bindBody = c.body;
        // Without this, the warning of one case would still be in the output when the next case
        // looks for it.
        TestHost().common.Clear();
        SnapshotBuffer word;
        rider->WriteBindToSnapshot(word.Writing());
        EXPECT_EQ(word.msg.GetNumBitsWritten(), 24) << c.what;
        EXPECT_EQ(word.Bits(24), c.word) << c.what;
        const bool warned = Output().find("does not fit a snapshot") != std::string::npos;
        // In this table only the two refused cases encode to the bare master number. A plain bind
        // that is not oriented would give the same word without a warning, so adding such a case
        // needs a separate flag for the expected warning.
        EXPECT_EQ(warned, c.word == m) << c.what << Output();
        rider->bindJoint = -1;
        rider->bindBody = -1;
    }
}

TEST_F(EntityNetworkTest, ReadingABindOnlyRebindsToAnotherMaster) {
    StartTinyMap();
    zkEntity* master = SpawnNamed("master");
    zkEntity* other = SpawnNamed("other");
    zkEntity* rider = SpawnNamed("rider");
    rider->Bind(master, false);
    // Set by hand as a marker: a new bind would replace the 2, so finding it unchanged proves that
    // no rebind took place.
    rider->bindJoint = 2;

    SnapshotBuffer word;
    word.Writing().WriteBits(4095, 24);
    rider->ReadBindFromSnapshot(word.Reading());
    EXPECT_EQ(rider->GetBindMaster(), master) << "4095 leaves the bind alone";

    // The word names the current master but asks for joint 7. Only the master is compared, so the
    // differing joint is ignored and the marker stays 2.
    word.Writing().WriteBits(master->entityNumber | 1 << 13 | 7 << 15, 24);
    rider->ReadBindFromSnapshot(word.Reading());
    EXPECT_EQ(rider->GetBindJoint(), 2) << "the same master is not bound again";

    // Bit 12 alone, with kind 0, is a plain oriented bind. The rebind therefore also has to clear
    // the old joint to -1.
    word.Writing().WriteBits(other->entityNumber | 1 << 12, 24);
    rider->ReadBindFromSnapshot(word.Reading());
    EXPECT_EQ(rider->GetBindMaster(), other);
    EXPECT_EQ(rider->GetBindJoint(), -1);
    EXPECT_TRUE(rider->entityFlags.bindOriented);

    // A hostile server asking for a bind to itself or into a loop is refused, not a game error.
    word.Writing().WriteBits(rider->entityNumber, 24);
    EXPECT_NO_THROW(rider->ReadBindFromSnapshot(word.Reading()));
    EXPECT_EQ(rider->GetBindMaster(), other);
    // By now rider is bound to other, so the same word, read by other this time, would close a
    // loop of two entities.
    word.Writing().WriteBits(rider->entityNumber, 24);
    EXPECT_NO_THROW(other->ReadBindFromSnapshot(word.Reading()));
    EXPECT_EQ(other->GetBindMaster(), nullptr);
    EXPECT_NE(Output().find("snapshot bind to entity"), std::string::npos);
}

TEST_F(EntityNetworkTest, TheColourWordStoresTheFourParametersOnly) {
    StartTinyMap();
    zkEntity* sender = SpawnPlain("sender");
    zkEntity* receiver = SpawnPlain("receiver");
    sender->renderEntity.materialParms[0] = 1.0f;
    sender->renderEntity.materialParms[1] = 0.0f;
    // Each parameter travels as one byte. 128/255 lands exactly on 128 and comes back unchanged,
    // while 0.5 is 127.5 steps and has to be rounded, which is why it is compared with a tolerance
    // of 1/255.
    sender->renderEntity.materialParms[2] = 128.0f / 255.0f;
    sender->renderEntity.materialParms[3] = 0.5f;
    // Parameter 4 lies just past the four that are sent; the receiver's 9 must survive the read.
    receiver->renderEntity.materialParms[4] = 9.0f;
    SnapshotBuffer word;
    sender->WriteColorToSnapshot(word.Writing());
    EXPECT_EQ(word.msg.GetNumBitsWritten(), 32);
    EXPECT_EQ(word.Bits(8), 255) << "red in the low byte";
    receiver->ReadColorFromSnapshot(word.Reading());
    EXPECT_FLOAT_EQ(receiver->renderEntity.materialParms[0], 1.0f);
    EXPECT_FLOAT_EQ(receiver->renderEntity.materialParms[1], 0.0f);
    EXPECT_FLOAT_EQ(receiver->renderEntity.materialParms[2], 128.0f / 255.0f);
    EXPECT_NEAR(receiver->renderEntity.materialParms[3], 0.5f, 1.0f / 255.0f);
    EXPECT_EQ(receiver->renderEntity.materialParms[4], 9.0f);
}

TEST_F(EntityNetworkTest, TheGuiStateReachesTheGuiOnceAndOnlyWhenItChanges) {
    StartTinyMap();
    zkEntity* sender = SpawnPlain("sender");
    zkEntity* receiver = SpawnPlain("receiver");
    SnapshotBuffer word;
    sender->WriteGuiNetworkState(word.Writing());
    EXPECT_EQ(word.msg.GetNumBitsWritten(), 8);
    EXPECT_EQ(word.Bits(8), 0) << "no GUI: state 0";

    NetworkStateGui senderGui;
    // 200 needs the full unsigned byte: read as a signed one it would arrive as -56.
    senderGui.values.Set("networkState", "200");
    sender->renderEntity.gui[0] = &senderGui;
    NetworkStateGui receiverGui;
    receiver->renderEntity.gui[0] = &receiverGui;
    sender->WriteGuiNetworkState(word.Writing());
    receiver->ReadGuiNetworkState(word.Reading());
    EXPECT_EQ(receiverGui.values.GetInt("networkState"), 200);
    EXPECT_EQ(receiver->guiNetworkState, 200);
    // Reads the same word a second time. The receiver remembers the last state in guiNetworkState
    // and compares against it, so the GUI gets no second event.
    receiver->ReadGuiNetworkState(word.Reading());
    EXPECT_EQ(receiverGui.events, (std::vector<std::string>{"networkState"})) << "the same state fires nothing again";
    // Both GUIs are locals while the entities live on until the fixture's teardown, so the
    // pointers are cleared before the GUIs go out of scope.
    sender->renderEntity.gui[0] = nullptr;
    receiver->renderEntity.gui[0] = nullptr;
}

// --- sending ---

TEST_F(EntityNetworkTest, AServerSendsTheEventMessageAndSavesItWhenAsked) {
    StartServer();
    zkEntity* ent = SpawnNamed("sender");
    ent->entityFlags.networkSync = true;
    gameLocal.time = 4321;
    uint8_t payloadBytes[4] = {};
    zkBitMsg payload;
    payload.Init(payloadBytes, sizeof(payloadBytes));
    payload.WriteBits(0xBEEF, 16);
    const int savedBefore = gameLocal.savedEventQueue.Num();

    // After the payload come the flag to save the event, the client to leave out (-1 for none),
    // the client the event belongs to (-1 for none), and the flag that limits the event to clients
    // who can see the entity.
    ent->ServerSendEvent(zkEntity::EVENT_STOPSOUNDSHADER, &payload, true, -1, -1, false);
    ASSERT_EQ(network.sent.size(), 1u);
    EXPECT_EQ(network.sent[0].to, -1);
    zkBitMsg in;
    in.Init(network.sent[0].bytes.data(), static_cast<int>(network.sent[0].bytes.size()));
    in.SetSize(static_cast<int>(network.sent[0].bytes.size()));
    // The fields in order: message kind (8 bits), spawn id (32), event (8), game time (32),
    // payload length in bytes (8), then the payload. Here that is 88 bits of header and 16 of
    // payload, 13 bytes in total, with nothing left over. Client and server must agree on these
    // widths.
    EXPECT_EQ(in.ReadBits(8), GAME_RELIABLE_MESSAGE_EVENT);
    EXPECT_EQ(in.ReadBits(32), gameLocal.GetSpawnId(ent));
    EXPECT_EQ(in.ReadBits(8), zkEntity::EVENT_STOPSOUNDSHADER);
    EXPECT_EQ(in.ReadBits(32), 4321);
    EXPECT_EQ(in.ReadBits(8), 2);
    EXPECT_EQ(in.ReadBits(16), 0xBEEF);
    EXPECT_EQ(in.GetRemainingReadBits(), 0);
    EXPECT_EQ(gameLocal.savedEventQueue.Num(), savedBefore + 1);

    // Naming client 3 as the one to leave out switches to the excluding send; its record then
    // holds the client who does not get the message.
    ent->ServerSendEvent(zkEntity::EVENT_STOPSOUNDSHADER, nullptr, false, 3, -1, false);
    ASSERT_EQ(network.sent.size(), 2u);
    EXPECT_TRUE(network.sent[1].excluding);
    EXPECT_EQ(network.sent[1].to, 3);
}

TEST_F(EntityNetworkTest, NothingIsSentFromAClientAReRunFrameOrAnUnsyncedEntitySpawnedInPlay) {
    StartServer();
    zkEntity* ent = SpawnNamed("sender");
    const int savedBefore = gameLocal.savedEventQueue.Num();

    // Each guard is tried alone, with the other condition put right, and saving is asked for each
    // time. The saved queue must not grow either, so the guards have to come before the save.
    gameLocal.isNewClientFrame = false;
    ent->ServerSendEvent(zkEntity::EVENT_STOPSOUNDSHADER, nullptr, true, -1, -1, false);
    gameLocal.isNewClientFrame = true;
    gameLocal.isServer = false;
    ent->ServerSendEvent(zkEntity::EVENT_STOPSOUNDSHADER, nullptr, true, -1, -1, false);
    gameLocal.isServer = true;
    EXPECT_TRUE(network.sent.empty());
    EXPECT_EQ(gameLocal.savedEventQueue.Num(), savedBefore);

    ASSERT_TRUE(gameLocal.isMultiplayer);
    // Pins the boundary: an entity whose spawn count equals the counter taken when the map was
    // populated already counts as spawned in play. Were the sender a later entity, an off-by-one
    // in that comparison would go unnoticed.
    ASSERT_EQ(gameLocal.entitySpawnCounts[ent->entityNumber], gameLocal.spawnCounterAtPopulate)
        << "the first entity spawned in play";
    ent->entityFlags.networkSync = false;
    ent->ServerSendEvent(zkEntity::EVENT_STOPSOUNDSHADER, nullptr, false, -1, -1, true);
    ent->ServerSendEventToPVS(zkEntity::EVENT_STOPSOUNDSHADER, nullptr, vec3Zero);
    EXPECT_TRUE(network.sent.empty()) << "spawned during play without networkSync";

    // The world came with the map, so the rule for entities spawned in play does not apply to it.
    // Its event turns up in network.sent and not in the client queues, which shows that it went to
    // everyone although the limit was asked for.
    zkEntity* fromMap = gameLocal.worldEntity;
    fromMap->ServerSendEvent(zkEntity::EVENT_STOPSOUNDSHADER, nullptr, false, -1, -1, true);
    ASSERT_EQ(network.sent.size(), 1u) << "the world never takes the PVS limit";
    EXPECT_EQ(network.sent[0].to, -1);
}

// Bytes waiting in each client's reliable queue.
std::vector<int> QueuedBytes() {
    std::vector<int> bytes;
    // The index is the client number; slots 0 to 3 are the ones these tests fill.
    for (int i = 0; i < 4; i++) {
        bytes.push_back(gameLocal.clientMessageQueues[i].GetTotalSize());
    }
    return bytes;
}

// Overwrites the entity's stored visibility areas, so it counts as being in this one area wherever
// its origin really is.
void PlaceInArea(zkEntity* ent, int area) {
    ent->numPVSAreas = 1;
    ent->pvsAreas[0] = area;
}

TEST_F(EntityNetworkTest, APvsLimitedEventIsQueuedForTheClientsWhoseViewSeesTheEntity) {
    StartServer();
    for (int client = 1; client <= 3; client++) {
        gameLocal.ServerClientConnect(client, "guid");
        gameLocal.ServerClientEnter(client);
        ASSERT_TRUE(gameLocal.entities[client] != nullptr && gameLocal.entities[client]->IsType(wqPlayer::Type));
        // Emptied after entering the game, so that the bytes counted later come from the events
        // alone.
        gameLocal.clientMessageQueues[client].Init(0);
    }
    zkEntity* ent = SpawnNamed("sender");
    ent->entityFlags.networkSync = true;
    // The fixture's areas have no portals between them: each sees itself only.
    PlaceInArea(ent, 0);
    // Client 1 shares area 0 with the sender, while clients 2 and 3 sit alone in areas 1 and 2 and
    // see nothing of it.
    PlaceInArea(gameLocal.entities[1], 0);
    PlaceInArea(gameLocal.entities[2], 1);
    PlaceInArea(gameLocal.entities[3], 2);
    network.sent.clear();

    // An event with the limit goes into the queue of each client that sees the entity, so the
    // broadcast list stays empty and the queue sizes tell who was chosen.
    ent->ServerSendEvent(zkEntity::EVENT_STOPSOUNDSHADER, nullptr, false, -1, -1, true);
    EXPECT_TRUE(network.sent.empty()) << "nothing goes to everyone";
    const std::vector<int> once = QueuedBytes();
    EXPECT_EQ(once[0], 0) << "never the local client";
    EXPECT_GT(once[1], 0) << "a view in the same area";
    EXPECT_EQ(once[2], 0);
    EXPECT_EQ(once[3], 0);

    auto* follower = static_cast<wqPlayer*>(gameLocal.entities[2]);
    // Client 2 stays in area 1, but as a spectator of client 1 its view is taken from area 0.
    // Client 1 is left out of the next event, which shows that leaving out a player does not leave
    // out those who follow it.
    follower->spectating = true;
    follower->spectator = 1;
    ent->ServerSendEvent(zkEntity::EVENT_STOPSOUNDSHADER, nullptr, false, 1, -1, true);
    const std::vector<int> twice = QueuedBytes();
    EXPECT_EQ(twice[1], once[1]) << "the excluded client";
    EXPECT_GT(twice[2], 0) << "a spectator sees what the followed player sees";

    // A player's own event with the PVS limit, not saved, goes to its client whatever it sees.
    zkEntity* player3 = gameLocal.entities[3];
    player3->entityFlags.networkSync = true;
    const int savedBefore = gameLocal.savedEventQueue.Num();
    // Client 3 is in area 2 and cannot see area 0. It still gets the event because the fifth
    // argument names it as the owner.
    player3->ServerSendEvent(zkEntity::EVENT_STOPSOUNDSHADER, nullptr, false, -1, 3, true);
    EXPECT_GT(QueuedBytes()[3], 0);
    EXPECT_EQ(gameLocal.savedEventQueue.Num(), savedBefore);

    // To the PVS of a point: the viewers in the point's area, the spectator following one of them too.
    const zkVec3 point = gameLocal.entities[1]->GetPhysics()->GetOrigin();
    const int area = gameLocal.pvs.GetPVSArea(point);
    ASSERT_GE(area, 0);
    // The queues still hold the bytes of the earlier events, so they are emptied before sizes are
    // compared with zero again.
    for (int client = 1; client <= 3; client++) {
        gameLocal.clientMessageQueues[client].Init(0);
    }
    PlaceInArea(gameLocal.entities[1], area);
    // Picks an area other than the point's: 1 when the point is in area 0, otherwise 0. Client 2
    // needs no move, since it still follows client 1.
    PlaceInArea(gameLocal.entities[3], area == 0 ? 1 : 0);
    ent->ServerSendEventToPVS(zkEntity::EVENT_STOPSOUNDSHADER, nullptr, point);
    const std::vector<int> toPoint = QueuedBytes();
    EXPECT_GT(toPoint[1], 0);
    EXPECT_GT(toPoint[2], 0);
    EXPECT_EQ(toPoint[3], 0);
    EXPECT_EQ(gameLocal.savedEventQueue.Num(), savedBefore) << "events to a point are never saved";
}

// A viewer in a bind team sees what any part of its team sees: a player carrying an entity into the sender's
// area hears the sender; once the entity is dropped, the player's own areas decide again.
TEST_F(EntityNetworkTest, APvsLimitedEventReachesAViewerWhoseBindTeamSeesTheEntity) {
    StartServer();
    for (int client = 1; client <= 2; client++) {
        gameLocal.ServerClientConnect(client, "guid");
        gameLocal.ServerClientEnter(client);
        ASSERT_TRUE(gameLocal.entities[client] != nullptr && gameLocal.entities[client]->IsType(wqPlayer::Type));
    }
    zkEntity* ent = SpawnNamed("sender");
    ent->entityFlags.networkSync = true;
    zkEntity* carried = SpawnNamed("carried");
    carried->Bind(gameLocal.entities[2], true);
    // The rest of the test relies on the player leading the team, with the carried entity as a
    // member of it.
    ASSERT_EQ(carried->GetTeamMaster(), gameLocal.entities[2]);
    PlaceInArea(ent, 0);
    PlaceInArea(gameLocal.entities[1], 1);
    PlaceInArea(gameLocal.entities[2], 2);
    // Only the carried entity shares the sender's area. Client 1, alone in area 1, is the control
    // that must hear nothing in either case.
    PlaceInArea(carried, 0);
    const struct {
        bool carrying;
        // The order matters: the first case uses the bind made above and the second undoes it. The
        // dropped entity stays in area 0, so only its leaving the team can change the result.
        bool heard;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        if (!c.carrying) {
            carried->Unbind();
        }
        for (zkMsgQueue& queue : gameLocal.clientMessageQueues) {
            queue.Init(0);
        }
        ent->ServerSendEvent(zkEntity::EVENT_STOPSOUNDSHADER, nullptr, false, -1, -1, true);
        const std::vector<int> queued = QueuedBytes();
        EXPECT_EQ(queued[1], 0) << "carrying " << c.carrying;
        EXPECT_EQ(queued[2] > 0, c.heard) << "carrying " << c.carrying;
    }
}

// An artificial player gets no snapshots, so its slot's queue would never be
// emptied: events it can see are queued for the real clients only, and a long
// fight near it never fills its queue.
TEST_F(EntityNetworkTest, NothingIsQueuedForAnArtificialPlayerThatSeesTheEvent) {
    // Added before the server starts, so that the definition is there when the artificial player
    // is spawned.
    decls.AddDefinitions("entityDef player_artificial_mp {\n \"inherit\" \"player_vider_mp\"\n"
                         " \"spawnclass\" \"wqArtificialPlayer\"\n}\n");
    StartServer();
    gameLocal.serverInfo.Set("si_maxPlayers", "4");
    // The server's own player, a real client, then the bot in the next slot.
    for (int client = 0; client <= 1; client++) {
        gameLocal.ServerClientConnect(client, "guid");
        gameLocal.ServerClientEnter(client);
    }
    gameLocal.AddArtificialPlayer();
    // Clients 0 and 1 are taken, so the artificial player should get slot 2; the next line checks
    // this before the slot is used.
    constexpr int bot = 2;
    ASSERT_TRUE(gameLocal.entities[bot] != nullptr && gameLocal.entities[bot]->IsType(wqArtificialPlayer::Type));
    // In play, so its own view sees what happens in its area.
    static_cast<wqPlayer*>(gameLocal.entities[bot])->spectating = false;
    zkEntity* ent = SpawnNamed("sender");
    ent->entityFlags.networkSync = true;
    const zkVec3 point = gameLocal.entities[1]->GetPhysics()->GetOrigin();
    const int area = gameLocal.pvs.GetPVSArea(point);
    ASSERT_GE(area, 0);
    // The three players and the sender share one area, so visibility cannot be the reason the
    // artificial player's queue stays empty.
    for (int client : {0, 1, bot}) {
        PlaceInArea(gameLocal.entities[client], area);
        gameLocal.clientMessageQueues[client].Init(0);
    }
    PlaceInArea(ent, area);

    // Both ways of limiting an event by visibility are used, since each has to pass over the
    // artificial player.
    ent->ServerSendEventToPVS(zkEntity::EVENT_STOPSOUNDSHADER, nullptr, point);
    ent->ServerSendEvent(zkEntity::EVENT_STOPSOUNDSHADER, nullptr, false, -1, -1, true);
    EXPECT_GT(QueuedBytes()[1], 0) << "the real client";
    EXPECT_EQ(QueuedBytes()[bot], 0) << "the artificial player";

    // Far more events than one queue holds; the real client's snapshots take its share each time.
    constexpr int EVENTS = 4000;
    // The real client's queue is emptied after each event, so a report of a full queue could not
    // come from that client.
    for (int i = 0; i < EVENTS; i++) {
        ent->ServerSendEventToPVS(zkEntity::EVENT_STOPSOUNDSHADER, nullptr, point);
        gameLocal.clientMessageQueues[1].Init(0);
    }
    EXPECT_EQ(QueuedBytes()[bot], 0);
    EXPECT_EQ(Output().find("is full"), std::string::npos) << Output().substr(0, 400);
}

TEST_F(EntityNetworkTest, AnOversizedPayloadIsNotSent) {
    StartServer();
    zkEntity* ent = SpawnNamed("sender");
    uint8_t bytes[200] = {};
    zkBitMsg payload;
    payload.Init(bytes, sizeof(bytes));
    // The buffer holds 200 bytes, so writing 129 succeeds and it is ServerSendEvent that turns the
    // payload down.
    payload.WriteData(bytes, 129);
    ent->ServerSendEvent(zkEntity::EVENT_STOPSOUNDSHADER, &payload, true, -1, -1, false);
    EXPECT_TRUE(network.sent.empty());
    EXPECT_NE(Output().find("payload of 129 bytes"), std::string::npos);
}

// A client hides what its snapshot leaves out: no drawing, nothing to collide with, until shown again.
TEST_F(EntityNetworkTest, HidingForTheNetworkDropsTheDrawingAndTheClipUntilShown) {
    StartTinyMap();
    zkEntity* ent = SpawnWithKeys({{"classname", "info_plain"}, {"name", "crate"}, {"size", "16 16 16"}});
    ASSERT_NE(ent, nullptr);
    // The size key gives the entity a clip model. That it exists and is linked is checked first,
    // or the unlinked result after hiding would prove nothing.
    ASSERT_NE(ent->GetPhysics()->GetClipModel(), nullptr);
    ASSERT_TRUE(ent->GetPhysics()->GetClipModel()->IsLinked());
    ent->modelDefHandle = renderWorld.AddEntityDef(&ent->renderEntity);
    // Kept aside because hiding resets the entity's own handle to -1, and the old number is needed
    // to see that the render world dropped the definition.
    const int handle = ent->modelDefHandle;

    ent->HideForNetwork();
    EXPECT_TRUE(ent->entityFlags.networkHidden);
    EXPECT_EQ(ent->modelDefHandle, -1);
    EXPECT_EQ(renderWorld.entityDefs.count(handle), 0u);
    EXPECT_FALSE(ent->GetPhysics()->GetClipModel()->IsLinked());

    ent->ShowForNetwork();
    EXPECT_FALSE(ent->entityFlags.networkHidden);
    EXPECT_TRUE(ent->GetPhysics()->GetClipModel()->IsLinked());
}

// A client's event goes to the server once, on the frame it is first run.
TEST_F(EntityNetworkTest, AClientSendsItsEventOnlyOnANewFrame) {
    StartTinyMap();
    zkEntity* ent = SpawnNamed("sender");
    gameLocal.isClient = true;
    gameLocal.isNewClientFrame = false;
    // A client runs a frame again when it predicts; without this guard the server would get the
    // same event once for each run.
    ent->ClientSendEvent(zkEntity::EVENT_STOPSOUNDSHADER, nullptr);
    EXPECT_TRUE(network.sent.empty()) << "a frame predicted again";
    gameLocal.isNewClientFrame = true;
    ent->ClientSendEvent(zkEntity::EVENT_STOPSOUNDSHADER, nullptr);
    ASSERT_EQ(network.sent.size(), 1u);
    EXPECT_EQ(network.sent[0].to, -2) << "to the server";
    // The client's message opens with the same kind byte as the server's event message.
    EXPECT_EQ(network.sent[0].bytes[0], GAME_RELIABLE_MESSAGE_EVENT);
    gameLocal.isClient = false;
    ent->ClientSendEvent(zkEntity::EVENT_STOPSOUNDSHADER, nullptr);
    EXPECT_EQ(network.sent.size(), 1u) << "not from a server or a single-player game";
}

// --- receiving ---

TEST_F(EntityNetworkTest, MalformedEventsOnAClientAreDroppedWithoutEndingTheMap) {
    StartTinyMap();
    gameLocal.isClient = true;
    zkEntity* ent = SpawnNamed("receiver");
    TestHost().common.developer = true;
    struct Case {
        const char* what;
        int event;
        std::vector<std::pair<int, int>> fields;  // value, bits
        // True means that the entity knew the event, even if its payload was then dropped. False
        // is expected for an unknown identifier and for the script and declaration events, which a
        // client does not run.
        bool handled;
    };
    // Fields are written one after another at the given widths, so a short list is a message that
    // ends early. Numbers of 16 bits are read back signed: 0xFFFF arrives as -1, below the entity
    // range, and 4000 is tried as a number with no entity behind it.
    const std::vector<Case> cases = {
        {"sound without payload", zkEntity::EVENT_STARTSOUNDSHADER, {}, true},
        {"sound index never mapped", zkEntity::EVENT_STARTSOUNDSHADER, {{12345, 32}, {1, 8}}, true},
        {"stop without channel", zkEntity::EVENT_STOPSOUNDSHADER, {}, true},
        {"wound cut short", zkEntity::EVENT_ADD_LOCAL_MATTER_WOUND, {{3, 16}, {0, 32}}, true},
        {"wound with unknown indexes", zkEntity::EVENT_ADD_LOCAL_MATTER_WOUND,
         {{3, 16}, {0, 32}, {0, 32}, {0, 32}, {0, 24}, {0, 24}, {-5, 16}, {30000, 16}}, true},
        {"decal on entity -1", zkEntity::EVENT_PROJECT_DECAL,
         {{0, 32}, {0, 32}, {0, 32}, {0, 24}, {0, 24}, {0, 8}, {1, 1}, {0xFFFF, 16}}, true},
        {"decal on entity 4000", zkEntity::EVENT_PROJECT_DECAL,
         {{0, 32}, {0, 32}, {0, 32}, {0, 24}, {0, 24}, {0, 8}, {1, 1}, {4000, 16}}, true},
        {"decal on a light", zkEntity::EVENT_PROJECT_DECAL,
         {{0, 32}, {0, 32}, {0, 32}, {0, 24}, {0, 24}, {0, 8}, {1, 1}, {ent->entityNumber, 16}}, true},
        {"decal cut short", zkEntity::EVENT_PROJECT_DECAL, {{0, 32}}, true},
        {"script event on a client", zkEntity::EVENT_PROCESS_EVENT, {{1, 13}}, false},
        {"declaration event on a client", zkEntity::EVENT_PROCESS_DECL_EVENT, {{1, 6}, {0, 16}, {1, 13}}, false},
        {"unknown identifier", 17, {}, false},
    };
    for (const Case& c : cases) {
        uint8_t bytes[MAX_EVENT_PARAM_SIZE] = {};
        zkBitMsg payload;
        payload.Init(bytes, sizeof(bytes));
        for (const auto& field : c.fields) {
            payload.WriteBits(field.first, field.second);
        }
        // Reading has to begin at the first bit again after the fields have been written.
        payload.RestartReading();
        bool handled = false;
        EXPECT_NO_THROW(handled = ent->ClientReceiveEvent(c.event, gameLocal.time, payload)) << c.what;
        EXPECT_EQ(handled, c.handled) << c.what;
    }
    // These two reports show that the decal cases got as far as looking up the entity: one found
    // an entity of the wrong type, the other found none.
    EXPECT_NE(Output().find("is not breakable glass"), std::string::npos);
    EXPECT_NE(Output().find("no such entity"), std::string::npos);
    // A frame is run afterwards to show that the map still goes on and that the entity is still in
    // it.
    Frame();
    EXPECT_EQ(gameLocal.FindEntity("receiver"), ent);
}

TEST_F(EntityNetworkTest, ADecalEventProjectsItsMaterialsFromTheLastToTheFirst) {
    StartGame();
    const ScopedCVarValue decalsOn(g_decals, 1);
    DecalWorld decals;
    // The map is started directly instead of through the fixture's helper, because it has to be
    // given the counting render world.
    gameLocal.InitFromMap("maps/tiny", &decals, &soundWorld, false, false, 0);
    gameLocal.isClient = true;
    zkEntity* ent = SpawnNamed("receiver");
    uint8_t bytes[MAX_EVENT_PARAM_SIZE] = {};
    zkBitMsg payload;
    payload.Init(bytes, sizeof(bytes));
    for (int i = 0; i < 3; i++) {
        payload.WriteBits(0, 32);
    }
    // The payload is a position of three 32-bit numbers, two directions packed into 24 bits each,
    // the material names joined by commas, and a bit saying whether an entity number follows. It
    // is 0 here, so the two floats come next, sent as their raw bits.
    payload.WriteBits(DirToBits(zkVec3(0.0f, 0.0f, -1.0f), 24), 24);
    payload.WriteBits(DirToBits(zkVec3(0.0f, 0.0f, -1.0f), 24), 24);
    payload.WriteString("decals/a,decals/b,decals/c");
    payload.WriteBits(0, 1);
    payload.WriteBits(std::bit_cast<int>(4.0f), 32);
    payload.WriteBits(std::bit_cast<int>(8.0f), 32);
    // Forgets the materials asked for while the map loaded, so that the list holds only the
    // event's own lookups.
    decls.materialsAsked.clear();
    EXPECT_TRUE(ent->ClientReceiveEvent(zkEntity::EVENT_PROJECT_DECAL, gameLocal.time, payload));
    EXPECT_EQ(decals.decals, 3);
    std::vector<std::string> asked;
    for (const auto& lookup : decls.materialsAsked) {
        asked.push_back(lookup.name);
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"decals/c", "decals/b", "decals/a"}));
    // The render world is a local of this test, so the map must be shut down before it goes out of
    // scope.
    gameLocal.MapShutdown();
}

TEST_F(EntityNetworkTest, AStartSoundOlderThanASecondIsOnlyReported) {
    StartTinyMap();
    gameLocal.isClient = true;
    zkEntity* ent = SpawnNamed("receiver");
    const ScopedCVarValue developing(developer, 1);
    gameLocal.time = 5000;
    uint8_t bytes[8] = {};
    zkBitMsg payload;
    payload.Init(bytes, sizeof(bytes));
    payload.WriteBits(0, 32);
    payload.WriteBits(1, 8);
    // The event is stamped 3999 and the game is at 5000, so it is 1001 ms old, just past the limit
    // of a second. It still counts as handled, although it is only reported.
    EXPECT_TRUE(ent->ClientReceiveEvent(zkEntity::EVENT_STARTSOUNDSHADER, 3999, payload));
    const std::string expected = "start sound shader too old (1001 ms)";
    EXPECT_NE(Output().find(expected), std::string::npos) << Output();
}

TEST_F(EntityNetworkTest, AServerRunsScriptEventsItSendsItself) {
    StartTinyMap();
    zkEntity* ent = SpawnNamed("receiver");
    const zkEventDef* hide = zkEventDef::FindEvent("hide");
    ASSERT_NE(hide, nullptr);
    uint8_t bytes[4] = {};
    zkBitMsg payload;
    payload.Init(bytes, sizeof(bytes));
    // An event number takes 13 bits, and hide has no arguments to follow it. A client turns this
    // same kind of event down; here isClient is not set, so it is run.
    payload.WriteBits(hide->GetEventNum(), 13);
    EXPECT_TRUE(ent->ClientReceiveEvent(zkEntity::EVENT_PROCESS_EVENT, gameLocal.time, payload));
    // No frame has been run since the call, so the script event took effect within
    // ClientReceiveEvent itself.
    EXPECT_TRUE(ent->IsHidden());
}

}  // namespace
