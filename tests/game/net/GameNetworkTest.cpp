// The game's network side in one process: reliable messages built by hand
// and fed to the handlers, snapshots written and acknowledged, admission,
// user info, chat and the kick and kill notices.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/extras/BitPacking.h"
#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "baselib/text/CmdArgs.h"
#include "engine/network/MsgChannel.h"
#include "framework/CVarSystem.h"
#include "framework/NetworkSystem.h"
#include "framework/input/UsercmdBits.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/commands/DebugCommands.h"
#include "game/net/NetCommands.h"
#include "game/physics/Physics_Static.h"
#include "game/specific/doors/ProxDoor.h"
#include "game/world/Beam.h"
#include "game/specific/player/ArtificialPlayer.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/support/CarrySnapshot.h"
#include "tests/game/support/ScopedNetworkSystem.h"

namespace {

// Every reliable message the game hands to the network, as bytes.
class RecordingNetwork : public zkNetworkSystem {
public:
    // Holds one recorded server message. The tests read `to` as the receiving client's number,
    // with -1 for a message to every client, and compare `bytes` with the exact layout, the
    // message type being byte 0.
    struct Sent {
        int to;
        std::vector<uint8_t> bytes;
    };
    std::vector<Sent> server;
    std::vector<std::vector<uint8_t>> client;
    // Milliseconds the game is told have passed since the last server packet. The prediction tests
    // set it at or just below net_clientMaxPrediction to decide whether a player counts as lagged.
    int sinceLastPacket = 0;

    // The bytes are copied out at once, GetSize() of them from the start of the message, so a test
    // can read them after the sender's buffer has been reused or has gone out of scope.
    void ServerSendReliableMessage(int clientNum, const zkBitMsg& msg) override {
        server.push_back({clientNum, std::vector<uint8_t>(msg.GetReadData(), msg.GetReadData() + msg.GetSize())});
    }
    void ClientSendReliableMessage(const zkBitMsg& msg) override {
        client.emplace_back(msg.GetReadData(), msg.GetReadData() + msg.GetSize());
    }
    int ClientGetTimeSinceLastPacket() override { return sinceLastPacket; }
};

// A writable message together with the storage it writes to. The zkBitMsg is initialised on this
// object's own buffer, so the two must live and stay in place together. The same object is written
// by a test and then passed straight to a handler, which reads it from the start.
struct Message {
    uint8_t buffer[MAX_GAME_MESSAGE_SIZE] = {};
    zkBitMsg msg;
    Message() {
        msg.Init(buffer, sizeof(buffer));
        msg.RestartWriting();
    }
};

// Two digits a byte, high half first, so 0x2F becomes "2f". Comparing these strings rather than
// the vectors makes a failed layout check print both layouts in a form that can be read side by
// side.
std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// An entity whose snapshot state is its colour word.
class ColouredEntity : public zkEntity {
    ZK_CLASS_PROTOTYPE(ColouredEntity)
public:
    // Only the colour word is written, without bind or physics state, which keeps the entity's
    // record small and makes one changed material parameter the only thing that can make it grow.
    // ReadFromSnapshot must take back exactly the same field.
    void WriteToSnapshot(zkBitMsgDelta& msg) const override { WriteColorToSnapshot(msg); }
    void ReadFromSnapshot(zkBitMsgDelta& msg) override { ReadColorFromSnapshot(msg); }
};

ZK_CLASS_DECLARATION(zkEntity, ColouredEntity)
ZK_END_CLASS

// The one-area world with render portals 1..n in the states given.
class PortalWorld : public OneAreaWorld {
public:
    // The state of portal n sits at index n - 1, because portals count from 1. Asking for portal 0
    // or for one past the end makes at() throw instead of reading outside the vector.
    std::vector<int> portalStates;
    int NumPortals() const override { return static_cast<int>(portalStates.size()); }
    int GetPortalState(int portal) override { return portalStates.at(static_cast<size_t>(portal - 1)); }
};

// A 32-bit value as the four bytes a message holds, low byte first.
std::vector<uint8_t> Word(int value) {
    // The value goes through an unsigned type so that the shifts are the same for negative
    // numbers. 0x1234 gives 34 12 00 00 and -1 gives four bytes of ff.
    const uint32_t bits = static_cast<uint32_t>(value);
    return {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
            static_cast<uint8_t>(bits >> 24)};
}

// Joins the parts of an expected message in order. A braced part such as {7} is one byte of value
// 7, not seven bytes, so single-byte fields can stand between the four-byte results of Word.
std::vector<uint8_t> Bytes(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> bytes;
    for (const std::vector<uint8_t>& part : parts) {
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
}

// The fixture shared by the network tests. The recorder replaces the game's network system for the
// length of one test, and the helpers bring the server to a known state, after which a test drives
// gameLocal directly as server, as client or as both in turn.
class GameNetworkTest : public GameWorldTest {
protected:
    // The base fixture is set up first and the recorder swapped in afterwards; TearDown undoes
    // this in reverse, putting the former network system back before the base fixture is torn
    // down.
    void SetUp() override {
        GameWorldTest::SetUp();
        networkSwap.Use(network);
    }
    void TearDown() override {
        // Several tests switch the host's developer flag on to see event reports. The host
        // outlives a single test, so the flag is cleared here and does not leak into the next one.
        TestHost().common.developer = false;
        networkSwap.Restore();
        GameWorldTest::TearDown();
    }

    // The events the server delivered to its entities, in order, as "event E for entity N": the
    // base entity handles none of them and the game reports each as unknown.
    std::vector<std::string> DeliveredEvents() const {
        // Works from the printed text, so a test has to clear the output and switch the developer
        // flag on before it delivers events. The list keeps the order of printing, which is the
        // order of delivery.
        std::vector<std::string> delivered;
        const std::string output = Output();
        const std::string unknown = ": unknown event";
        for (size_t end = output.find(unknown); end != std::string::npos; end = output.find(unknown, end + 1)) {
            // The search runs backwards from the ": unknown event" mark, first to "for entity" and
            // then to the "event " before it, so other text earlier in the output cannot be taken
            // for the start of the report.
            const size_t start = output.rfind("event ", output.rfind("for entity", end));
            // The offset 11 is the length of "for entity " with its space, so the next blank found
            // is the one after the entity number. From "event 3 for entity 1 7: unknown event"
            // this leaves "event 3 for entity 1", without the spawn count.
            const size_t numberEnd = output.find(' ', output.find("for entity", start) + 11);
            delivered.push_back(output.substr(start, numberEnd - start));
        }
        return delivered;
    }

    // A listen server on the tiny map where every entity is visible, with client 0 entered.
    void StartServer() {
        StartGame();
        // The two flags pick the side: true, false makes this process the server, and the tests
        // that pass false, true start the same map as a client.
        gameLocal.InitFromMap("maps/tiny", &world, &soundWorld, true, false, 0);
        gameLocal.serverInfo.Set("si_maxPlayers", "4");
        gameLocal.ServerClientConnect(0, "guid0");
        gameLocal.ServerClientEnter(0);
        // Entering client 0 sends messages of its own. Dropping them here lets a test treat index
        // 0 of network.server as the first message caused by its own steps.
        network.server.clear();
    }

    // The definition the game spawns artificial players from, of the given class.
    void AddArtificialPlayerDef(const char* spawnClass) {
        // Takes the spawn class as a parameter because the tests need both kinds: a bot class for
        // the tests about bots and the ordinary player class for the test that only counts slots.
        // The callers add the definition before the map starts.
        decls.AddDefinitions(std::string("entityDef player_artificial_mp {\n \"spawnclass\" \"") + spawnClass +
                             "\" \"scriptobject\" \"creature\"\n \"model\" \"models/player\" \"bone_hips\" \"hips\" "
                             "\"bone_chest\" \"chest\" \"bone_head\" \"head\"\n}\n");
    }

    // A multiplayer listen server of three slots that spawns artificial players, client 0 entered.
    void StartServerForArtificialPlayers() {
        AddArtificialPlayerDef("wqArtificialPlayer");
        StartServer();
        // Set after StartServer, which has started the map and put si_maxPlayers at 4; the 3
        // written here replaces that. With client 0 in the game, slots 1 and 2 are left for
        // artificial players.
        gameLocal.isMultiplayer = true;
        gameLocal.serverInfo.Set("si_maxPlayers", "3");
        // A failed ASSERT in a helper only returns from the helper. The callers therefore wrap
        // this call in ASSERT_NO_FATAL_FAILURE, which stops the test itself before it uses a
        // missing player.
        ASSERT_NE(gameLocal.entities[0], nullptr);
    }

    // Goes through the same three steps for every client: connect, enter, then user info. The name
    // that ends up in userInfo can differ from the one passed in, since the server cleans names
    // and makes them unique.
    void EnterClient(int clientNum, const char* name) {
        gameLocal.ServerClientConnect(clientNum, "guid");
        gameLocal.ServerClientEnter(clientNum);
        zkDict info;
        info.Set("ui_name", name);
        gameLocal.SetClientUserInfo(clientNum, info, false, true);
    }

    // The game-state record a server writes for the client after the PVS words: every snapshot ends with it.
    static void WriteGameStateRecord(zkBitMsg& msg, int clientNum) {
        // The order is fixed: player state, then 32 raw bits for each global shader parameter,
        // then the multiplayer rules. A snapshot has no field names, so a reader that met these in
        // another order would take one value for another. The delta has no base, so everything is
        // written as a change from nothing.
        zkBitMsgDelta delta;
        delta.InitWriting(nullptr, nullptr, &msg);
        static_cast<zkPlayer*>(gameLocal.entities[clientNum])->WritePlayerStateToSnapshot(delta);
        for (float param : gameLocal.globalShaderParams) {
            delta.WriteDeltaBits(0, FloatBits(param), 32);
        }
        gameLocal.multiplayerGame.WriteToSnapshot(delta);
    }

    // Returns the size in bits and discards the message. Bits matter here, since a difference of a
    // few of them between two snapshots could vanish when rounded to bytes. A result of 0 means
    // that nothing at all was written.
    int WriteSnapshot(int clientNum, int sequence) {
        Message out;
        unsigned char inPVS[4] = {};
        gameLocal.ServerWriteSnapshot(clientNum, sequence, out.msg, inPVS, MAX_CLIENTS);
        return out.msg.GetNumBitsWritten();
    }

    RecordingNetwork network;
    ScopedNetworkSystem networkSwap;
    PortalWorld world;
};

// --- entity event queue ---

TEST(NetEventQueueTest, DropLaterRemovesEveryLaterEventFromTheTail) {
    zkNetEventQueue queue;
    for (int t : {100, 200, 300, 400}) {
        netEntityEvent_t* event = queue.Alloc();
        event->event = t / 100;
        event->time = t;
        queue.Enqueue(event, zkNetEventQueue::QUEUE_APPEND);
    }
    // The event at 250 arrives behind 100, 200, 300 and 400. With QUEUE_DROP_LATER the tail is
    // removed while it is later than the new event, so 400 and 300 go, 200 stays, and 9 is
    // appended after 2.
    netEntityEvent_t* late = queue.Alloc();
    late->event = 9;
    late->time = 250;
    queue.Enqueue(late, zkNetEventQueue::QUEUE_DROP_LATER);

    std::vector<int> order;
    while (netEntityEvent_t* event = queue.Dequeue()) {
        order.push_back(event->event);
        queue.Free(event);
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 9}));
    // The loop freed just the three events it took out. A count of zero therefore shows that the
    // queue itself freed the two it dropped.
    EXPECT_EQ(queue.AllocCount(), 0);
    queue.Shutdown();
}

// The restart deletes every entity the last round's events name: a client's
// queue and the events kept for late joiners both start empty.
TEST_F(GameNetworkTest, AMapRestartForgetsTheLastRoundsEvents) {
    StartServer();
    // Fills both stores that outlive a single frame: the list replayed to late joiners and the
    // queue of received events. The second event is timed 1000 ms ahead, so it is still waiting
    // when the restart comes.
    gameLocal.SaveEventForLateJoiners(gameLocal.entities[WORLD_ENTITY_NUMBER], 3, nullptr);
    netEntityEvent_t* received = gameLocal.eventQueue.Alloc();
    received->time = gameLocal.time + 1000;
    gameLocal.eventQueue.Enqueue(received, zkNetEventQueue::QUEUE_APPEND);
    gameLocal.MapRestart();
    EXPECT_EQ(gameLocal.eventQueue.Start(), nullptr);
    network.server.clear();
    // The list for late joiners is not inspected directly. Sending the initial state is what
    // replays it, so the absence of any event message among those sent shows that it is empty.
    gameLocal.ServerSendInitialState(0);
    for (const RecordingNetwork::Sent& sent : network.server) {
        ASSERT_FALSE(sent.bytes.empty());
        EXPECT_NE(sent.bytes[0], GAME_RELIABLE_MESSAGE_EVENT) << "a late joiner gets no event of the last round";
    }
}

// --- golden layouts of what the server sends ---

// A client that enters late learns, before the rules' own news, who else plays, the events kept for it
// (parameters whole, after a byte boundary) and where every portal stands.
TEST_F(GameNetworkTest, TheInitialStateSendsOtherPlayersThenSavedEventsThenPortalStates) {
    StartServer();
    EnterClient(1, "one");
    world.portalStates = {1, 2, 15};
    // SetSize declares the three bytes as already written. Without it the message would have a
    // buffer but no content to save.
    uint8_t paramBytes[3] = {0xAA, 0xBB, 0xCC};
    zkBitMsg params;
    params.Init(paramBytes, sizeof(paramBytes));
    params.SetSize(sizeof(paramBytes));
    // The game time differs between the two saves so that the expected bytes prove each event is
    // replayed with the time at which it was saved, 0x1234 and 0x1240, and not with the time of
    // the replay.
    gameLocal.time = 0x1234;
    gameLocal.SaveEventForLateJoiners(gameLocal.entities[0], 7, &params);
    gameLocal.time = 0x1240;
    gameLocal.SaveEventForLateJoiners(gameLocal.entities[WORLD_ENTITY_NUMBER], 9, nullptr);
    network.server.clear();

    gameLocal.ServerSendInitialState(1);
    // One message for the other player, two events, the portal states and the start state make
    // five. More may follow from the multiplayer rules, hence a lower bound. The check is fatal
    // because the lines below index up to 4.
    ASSERT_GE(network.server.size(), 5u);
    for (const RecordingNetwork::Sent& sent : network.server) {
        EXPECT_EQ(sent.to, 1);
    }
    EXPECT_EQ(Hex(network.server[0].bytes), Hex(Bytes({{GAME_RELIABLE_MESSAGE_SPAWN_PLAYER, 0},
                                                        Word(gameLocal.entitySpawnCounts[0])})))
        << "only the other player, not the client's own";
    // Read in order: type, four bytes of spawn id, event number 7, four bytes of time, parameter
    // size 3 and then the parameters. The event without parameters below ends with a size byte of
    // 0 and nothing after it.
    EXPECT_EQ(Hex(network.server[1].bytes),
              Hex(Bytes({{GAME_RELIABLE_MESSAGE_EVENT}, Word(gameLocal.GetSpawnId(gameLocal.entities[0])), {7},
                         Word(0x1234), {3, 0xAA, 0xBB, 0xCC}})));
    EXPECT_EQ(Hex(network.server[2].bytes),
              Hex(Bytes({{GAME_RELIABLE_MESSAGE_EVENT},
                         Word(gameLocal.GetSpawnId(gameLocal.entities[WORLD_ENTITY_NUMBER])), {9}, Word(0x1240),
                         {0}})));
    // Three portals, then their states in 4 bits each, the first in the low bits.
    EXPECT_EQ(Hex(network.server[3].bytes), Hex(Bytes({{GAME_RELIABLE_MESSAGE_PORTAL_STATES}, Word(3), {0x21, 0x0F}})));
    EXPECT_EQ(network.server[4].bytes[0], GAME_RELIABLE_MESSAGE_START_STATE);
}

// A server tells every client of a portal it opens or closes and changes its own world too; a client
// changes only its own world and sends nothing.
TEST_F(GameNetworkTest, APortalChangeReachesEveryClientFromAServerAndStaysLocalOnAClient) {
    StartServer();
    // Starting the map may already have made calls on the render world. They are cleared so that
    // the comparison below sees just the one call for portal 7.
    world.calls.clear();
    gameLocal.SetPortalState(7, 3);
    ASSERT_EQ(network.server.size(), 1u);
    EXPECT_EQ(network.server[0].to, -1) << "to all clients";
    // The portal number takes four bytes and the state 4 bits, so the message ends in a byte
    // holding 3 in its low half.
    EXPECT_EQ(Hex(network.server[0].bytes), Hex(Bytes({{GAME_RELIABLE_MESSAGE_PORTAL}, Word(7), {0x03}})));
    EXPECT_EQ(world.calls, std::vector<std::string>{"SetPortalState 7 3"});

    // The same map is started again as a client. The records are cleared after that, not before,
    // so nothing the map start sends or calls is counted against SetPortalState.
    gameLocal.InitFromMap("maps/tiny", &world, &soundWorld, false, true, 0);
    network.server.clear();
    world.calls.clear();
    gameLocal.SetPortalState(2, 1);
    EXPECT_TRUE(network.server.empty());
    EXPECT_EQ(world.calls, std::vector<std::string>{"SetPortalState 2 1"});
}

TEST_F(GameNetworkTest, EnteringClientGetsRemapResetThenEveryoneLearnsItsSpawn) {
    StartServer();
    gameLocal.ServerClientConnect(1, "guid1");
    gameLocal.ServerClientEnter(1);
    // The order matters as much as the content: first a message of type 0 with no payload to the
    // entering client alone, then its spawn to everyone. The second recipient is -1, so the
    // entering client is included.
    ASSERT_EQ(network.server.size(), 2u);
    EXPECT_EQ(network.server[0].to, 1);
    EXPECT_EQ(Hex(network.server[0].bytes), "00");
    EXPECT_EQ(network.server[1].to, -1);
    // Type 2, client 1, then the slot's 32-bit spawn count, low byte first.
    const int spawnCount = gameLocal.entitySpawnCounts[1];
    std::vector<uint8_t> expected = {2, 1, static_cast<uint8_t>(spawnCount), static_cast<uint8_t>(spawnCount >> 8),
                                     static_cast<uint8_t>(spawnCount >> 16), static_cast<uint8_t>(spawnCount >> 24)};
    EXPECT_EQ(network.server[1].bytes, expected);
}

TEST_F(GameNetworkTest, ClientEnteringAgainOnTheSameMapGetsOneFreshPlayer) {
    StartServer();
    EnterClient(1, "one");
    const zkEntity* first = gameLocal.entities[1];
    // The id is read before the client enters again, because the first player entity is replaced
    // by that call and its pointer must not be used afterwards.
    const int firstSpawnId = gameLocal.GetSpawnId(first);
    gameLocal.ServerClientEnter(1);
    ASSERT_NE(gameLocal.entities[1], nullptr);
    // The slot number is the same both times, so the ids can differ only in the spawn count that
    // is part of them. This is what lets others tell the new player from the old one.
    EXPECT_NE(gameLocal.GetSpawnId(gameLocal.entities[1]), firstSpawnId);
    EXPECT_TRUE(gameLocal.entities[1]->IsType(zkPlayer::Type));
    int players = 0;
    // Looking at the slot alone would miss an old player that lost its slot but was still linked
    // among the spawned entities, so the whole spawned list is walked and counted.
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        players += ent->IsType(zkPlayer::Type) && ent->entityNumber == 1 ? 1 : 0;
    }
    EXPECT_EQ(players, 1);
}

TEST_F(GameNetworkTest, LeavingClientIsDeletedByHandleEverywhere) {
    StartServer();
    EnterClient(2, "two");
    network.server.clear();
    // An entity handle is the slot number in the low ENTITY_HANDLE_NUMBER_BITS bits with the
    // slot's spawn count above it. It is worked out while the client is still present, so the
    // expected value does not depend on what leaving does to the count.
    const int handle = 2 | (gameLocal.entitySpawnCounts[2] << ENTITY_HANDLE_NUMBER_BITS);
    gameLocal.ServerClientLeave(2);
    ASSERT_EQ(network.server.size(), 1u);
    zkBitMsg in;
    in.Init(network.server[0].bytes.data(), static_cast<int>(network.server[0].bytes.size()));
    in.SetSize(static_cast<int>(network.server[0].bytes.size()));
    EXPECT_EQ(in.ReadBits(8), GAME_RELIABLE_MESSAGE_DELETE_ENTITY);
    EXPECT_EQ(in.ReadBits(32), handle);
    EXPECT_EQ(gameLocal.entities[2], nullptr);
}

// --- what a server takes from its clients ---

TEST_F(GameNetworkTest, ClientEventIsTakenOnlyForItsOwnPlayer) {
    StartServer();
    EnterClient(1, "one");
    zkEntity* own = gameLocal.entities[1];
    zkEntity* other = gameLocal.entities[0];
    // Builds an event message field by field as client 1 would send it, with the target free to
    // choose. The parameter size is an 8-bit field, which is why 255 bytes of parameters are
    // enough for any value it can carry.
    auto sendEvent = [&](const zkEntity* target, int event, int time, int paramsSize) {
        Message m;
        m.msg.WriteBits(GAME_RELIABLE_MESSAGE_EVENT, 8);
        m.msg.WriteBits(gameLocal.GetSpawnId(target), 32);
        m.msg.WriteBits(event, 8);
        m.msg.WriteBits(time, 32);
        m.msg.WriteBits(paramsSize, 8);
        if (paramsSize > 0) {
            uint8_t params[255];
            std::memset(params, 7, sizeof(params));
            m.msg.WriteData(params, paramsSize);
        }
        gameLocal.ServerProcessReliableMessage(1, m.msg);
    };
    sendEvent(other, 1, 0, 1);     // not its own: refused
    sendEvent(own, 2, 0, 200);     // parameters too large: refused
    sendEvent(own, 3, 0, 1);
    TestHost().common.Clear();
    TestHost().common.developer = true;
    // The events carry time 0, so at time 10 all that were accepted are due. Only event 3 may
    // appear: events 1 and 2 were refused on arrival and never queued.
    gameLocal.time = 10;
    gameLocal.ServerDeliverEvents();
    EXPECT_EQ(DeliveredEvents(), (std::vector<std::string>{"event 3 for entity 1"})) << Output();
}

TEST_F(GameNetworkTest, EarlyClientEventDropsOnlyThatClientsLaterEvents) {
    StartServer();
    EnterClient(1, "one");
    EnterClient(2, "two");
    auto sendEvent = [&](int client, int event, int time) {
        Message m;
        m.msg.WriteBits(GAME_RELIABLE_MESSAGE_EVENT, 8);
        m.msg.WriteBits(gameLocal.GetSpawnId(gameLocal.entities[client]), 32);
        m.msg.WriteBits(event, 8);
        m.msg.WriteBits(time, 32);
        m.msg.WriteBits(0, 8);
        gameLocal.ServerProcessReliableMessage(client, m.msg);
    };
    // Client 2 is given an event at 500, the same time as the one client 1 is about to lose. If
    // the clients shared a queue, client 1's event at 100 would remove this one too.
    sendEvent(2, 1, 500);
    sendEvent(1, 2, 500);
    sendEvent(1, 3, 100);  // client 1's late event removes its own later one only
    TestHost().common.Clear();
    TestHost().common.developer = true;
    gameLocal.time = 1000;
    gameLocal.ServerDeliverEvents();
    EXPECT_EQ(DeliveredEvents(), (std::vector<std::string>{"event 3 for entity 1", "event 1 for entity 2"}))
        << Output();
}

// An entity event about the entity, timed at the game time given.
void WriteEvent(zkBitMsg& msg, int spawnId, int event, int time) {
    // The field order here is the one both handlers read: type, spawn id, event, time, parameter
    // size. The size of 0 means that no parameter bytes follow.
    msg.WriteBits(GAME_RELIABLE_MESSAGE_EVENT, 8);
    msg.WriteBits(spawnId, 32);
    msg.WriteBits(event, 8);
    msg.WriteBits(time, 32);
    msg.WriteBits(0, 8);
}

// Each event a late one removes is named, newest first, with the game time it happened at.
TEST_F(GameNetworkTest, ALateClientEventNamesEveryEventItRemoves) {
    StartServer();
    EnterClient(1, "one");
    // This switches on the developer console variable for the length of the test, which is a
    // different switch from the host's own developer flag used for the delivery reports.
    ScopedCVarValue developing(developer, 1);
    gameLocal.time = 150;
    TestHost().common.Clear();
    // The events at 300 and 400 are queued in order. The one at 200 then removes 400 first and 300
    // second, since removal starts at the tail, and that is the order in which the two warnings
    // must appear.
    for (const auto& [event, time] : {std::pair{1, 300}, std::pair{2, 400}, std::pair{3, 200}}) {
        Message m;
        WriteEvent(m.msg, gameLocal.GetSpawnId(gameLocal.entities[1]), event, time);
        gameLocal.ServerProcessReliableMessage(1, m.msg);
    }
    const std::string output = Output();
    const std::string newest =
        "WARNING: new event with id 3 ( time 200 ) caused removal of event with id 2 ( time 400 ), game time = 150.\n";
    const std::string older =
        "WARNING: new event with id 3 ( time 200 ) caused removal of event with id 1 ( time 300 ), game time = 150.\n";
    ASSERT_NE(output.find(newest), std::string::npos) << output;
    EXPECT_GT(output.find(older), output.find(newest)) << output;
    // Three events came in and two were removed, so just the late one with id 3 is left.
    EXPECT_EQ(gameLocal.clientEventQueues[1].Num(), 1);
}

// A client reports an event whose entity is missing only when the slot is empty: a slot holding
// another entity than the event's means the event came before that entity's replacement.
TEST_F(GameNetworkTest, ClientDeliveryReportsEventsForEmptySlotsAndDropsThoseForReplacedEntities) {
    StartServer();
    EnterClient(1, "one");
    const int live = gameLocal.GetSpawnId(gameLocal.entities[1]);
    // Slot 1 is in use, but the spawn count in this handle is one more than the slot's own. The
    // mismatch alone makes the event one for another entity than the one that stands there now.
    const int replaced = 1 | ((gameLocal.entitySpawnCounts[1] + 1) << ENTITY_HANDLE_NUMBER_BITS);
    // Slot 5 with an arbitrary spawn count of 3. The check that follows makes sure that nothing
    // lives in the slot, since an entity there would turn this into a second case of a replaced
    // entity.
    const int empty = 5 | (3 << ENTITY_HANDLE_NUMBER_BITS);
    ASSERT_EQ(gameLocal.entities[5], nullptr);
    for (const auto& [handle, event] : {std::pair{live, 200}, std::pair{empty, 201}, std::pair{replaced, 202}}) {
        Message m;
        // Timed at the current game time, so all three events are due in the next delivery and
        // none is held back or drops another.
        WriteEvent(m.msg, handle, event, gameLocal.time);
        gameLocal.ClientProcessReliableMessage(0, m.msg);
    }
    TestHost().common.Clear();
    TestHost().common.developer = true;
    gameLocal.ClientDeliverEvents();
    const std::string output = Output();
    EXPECT_NE(output.find(FormatTemp("event 200 for entity 1 %d: unknown event", HandleSpawnCount(live))),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("event 201 for entity 5 3: Entity does not exist any longer, or has not been spawned yet."),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("event 202"), std::string::npos) << output;
    EXPECT_EQ(output.find("\n\n"), std::string::npos) << "each report is one line, with no blank one after it\n"
                                                       << output;
    // Delivery takes undeliverable events off the queue as well. If they stayed, they would be
    // reported again every frame.
    EXPECT_EQ(gameLocal.eventQueue.Start(), nullptr);

    // The server names every event it cannot deliver.
    Message stale;
    // On arrival this event is accepted although its spawn count does not match: it is queued for
    // client 1 and fails only when it is delivered. The output is cleared in between, so the
    // report can come from the delivery alone.
    WriteEvent(stale.msg, replaced, 203, gameLocal.time);
    gameLocal.ServerProcessReliableMessage(1, stale.msg);
    TestHost().common.Clear();
    TestHost().common.developer = true;
    gameLocal.ServerDeliverEvents();
    EXPECT_NE(Output().find(FormatTemp("event 203 for entity 1 %d: Entity does not exist any longer",
                                       HandleSpawnCount(replaced))),
              std::string::npos)
        << Output();
}

TEST_F(GameNetworkTest, AFloodOfFutureEventsIsCappedPerQueueKeepingTheNewestAndSaysSoOnce) {
    StartServer();
    EnterClient(1, "one");
    EnterClient(2, "two");
    const int sent = CLIENT_EVENT_QUEUE_LIMIT * 4;
    TestHost().common.Clear();
    for (int i = 0; i < sent; i++) {
        Message m;
        // The times rise by one with every message, so no event removes another for being late and
        // the cap is the only thing that can shorten the queue. The last message carries event 2,
        // which marks the newest one.
        WriteEvent(m.msg, gameLocal.GetSpawnId(gameLocal.entities[1]), i == sent - 1 ? 2 : 1, 100000 + i);
        gameLocal.ServerProcessReliableMessage(1, m.msg);
    }
    Message other;
    WriteEvent(other.msg, gameLocal.GetSpawnId(gameLocal.entities[2]), 3, 100000);
    gameLocal.ServerProcessReliableMessage(2, other.msg);

    // AllocCount is checked beside Num because dropped events also have to be freed. Otherwise the
    // queue would look short while its allocations went on growing with the flood.
    EXPECT_EQ(gameLocal.clientEventQueues[1].AllocCount(), CLIENT_EVENT_QUEUE_LIMIT);
    EXPECT_EQ(gameLocal.clientEventQueues[1].Num(), CLIENT_EVENT_QUEUE_LIMIT);
    // With a limit of 256, 1024 events are sent and the first 768 are dropped, so the oldest one
    // kept has the time 100768.
    EXPECT_EQ(gameLocal.clientEventQueues[1].Start()->time, 100000 + sent - CLIENT_EVENT_QUEUE_LIMIT);
    EXPECT_EQ(gameLocal.clientEventQueues[2].Num(), 1) << "one client's flood costs another nothing";
    const std::string report = "client 1 sent more than 256 entity events ahead: the oldest are dropped";
    const std::string output = Output();
    ASSERT_NE(output.find(report), std::string::npos) << output;
    EXPECT_EQ(output.find(report, output.find(report) + 1), std::string::npos) << "reported once per flood";

    TestHost().common.Clear();
    TestHost().common.developer = true;
    gameLocal.time = 200000;
    gameLocal.ServerDeliverEvents();
    const std::vector<std::string> delivered = DeliveredEvents();
    // The 256 events kept for client 1 plus the single one of client 2. Delivery goes queue by
    // queue and not by time across clients: client 2's event at 100000 is earlier than any kept
    // for client 1 and still comes last.
    ASSERT_EQ(delivered.size(), static_cast<size_t>(CLIENT_EVENT_QUEUE_LIMIT + 1));
    EXPECT_EQ(delivered[CLIENT_EVENT_QUEUE_LIMIT - 1], "event 2 for entity 1") << "the newest event played last";
    EXPECT_EQ(delivered[CLIENT_EVENT_QUEUE_LIMIT], "event 3 for entity 2");
    EXPECT_EQ(gameLocal.clientEventQueues[1].Num(), 0);
}

TEST_F(GameNetworkTest, AServersFloodOfFutureEventsIsCappedOnTheClient) {
    StartServer();
    TestHost().common.Clear();
    // A hundred more than the limit, so exactly the first hundred are dropped and the queue starts
    // at the time 100100. The client keeps a single queue for the server's events, with a limit of
    // its own.
    const int sent = SERVER_EVENT_QUEUE_LIMIT + 100;
    for (int i = 0; i < sent; i++) {
        Message m;
        WriteEvent(m.msg, gameLocal.GetSpawnId(gameLocal.entities[0]), 1, 100000 + i);
        gameLocal.ClientProcessReliableMessage(0, m.msg);
    }
    EXPECT_EQ(gameLocal.eventQueue.AllocCount(), SERVER_EVENT_QUEUE_LIMIT);
    EXPECT_EQ(gameLocal.eventQueue.Start()->time, 100000 + sent - SERVER_EVENT_QUEUE_LIMIT);
    EXPECT_NE(Output().find("the server sent more than 4096 entity events ahead"), std::string::npos);
}

TEST_F(GameNetworkTest, ChatLinesKeepOnlyTheLatest) {
    StartServer();
    EnterClient(1, "Alice");
    static_cast<zkPlayer*>(gameLocal.entities[1])->spectating = false;  // a multiplayer player spawns spectating; the rules bring it into play
    // More than three times round the stored lines plus four, so the newest line does not fall on
    // the place where the storage starts over.
    const int sent = 3 * zkMultiplayerGame::NUM_CHAT_LINES + 4;
    for (int i = 0; i < sent; i++) {
        Message m;
        m.msg.WriteBits(GAME_RELIABLE_MESSAGE_CHAT, 8);
        m.msg.WriteString("Alice");
        m.msg.WriteString(std::to_string(i).c_str());
        gameLocal.ServerProcessReliableMessage(1, m.msg);
    }
    const zkMultiplayerGame& rules = gameLocal.multiplayerGame;
    const int kept = zkMultiplayerGame::NUM_CHAT_LINES;
    EXPECT_EQ(rules.ChatLine(kept - 1), "Alice^0: " + std::to_string(sent - kept));
    EXPECT_EQ(rules.ChatLine(0), "Alice^0: " + std::to_string(sent - 1));
    // Asking for one line past the stored range is allowed and gives an empty string.
    EXPECT_STREQ(rules.ChatLine(kept), "") << "older lines are gone";
    // Each line also went to every client as a chat message.
    int chats = 0;
    for (const RecordingNetwork::Sent& s : network.server) {
        chats += s.to == -1 && !s.bytes.empty() && s.bytes[0] == GAME_RELIABLE_MESSAGE_CHAT ? 1 : 0;
    }
    EXPECT_EQ(chats, sent);
}

TEST_F(GameNetworkTest, ChatIsNamedByTheSendersUserInfoNotByTheMessage) {
    StartServer();
    EnterClient(1, "Alice");
    static_cast<zkPlayer*>(gameLocal.entities[1])->spectating = false;  // a multiplayer player spawns spectating; the rules bring it into play
    Message m;
    m.msg.WriteBits(GAME_RELIABLE_MESSAGE_CHAT, 8);
    // This is the name the message claims. The server has to read past it to reach the text, but
    // the chat line is built from the name in the sender's user info.
    m.msg.WriteString("Admin");
    m.msg.WriteString("hello");
    gameLocal.ServerProcessReliableMessage(1, m.msg);
    EXPECT_STREQ(gameLocal.multiplayerGame.ChatLine(0), "Alice^0: hello");
}

// A client's chat goes out as one message of at most 256 bytes: the type,
// then name and text; a text too long for it is cut, never pushed past the
// type (or, longer than the message, ending the program).
TEST_F(GameNetworkTest, AClientsLongChatIsCutToFitItsMessage) {
    StartServer();
    gameLocal.userInfo[0].Set("ui_name", "Bob");
    gameLocal.isMultiplayer = true;
    // Marked as a client, the game sends chat through ClientSendReliableMessage, which is recorded
    // in network.client. The name is then the one in the local user info.
    gameLocal.isClient = true;
    // The lengths lie on both sides of the cut. With the two-character colour prefix the text is
    // 12, 242, 252, 302 and 2002 characters long, and 248 fit, so the first two pass whole and the
    // rest are shortened.
    for (const size_t length : {size_t{10}, size_t{240}, size_t{250}, size_t{300}, size_t{2000}}) {
        const std::string typed(length, 'x');
        network.client.clear();
        SayText(typed.c_str(), false);
        ASSERT_EQ(network.client.size(), 1u) << length;
        const std::vector<uint8_t>& bytes = network.client[0];
        EXPECT_LE(bytes.size(), 256u) << length;
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes[0], GAME_RELIABLE_MESSAGE_CHAT) << length;
        // The message is read back from a copy, which leaves the recorded bytes const.
        std::vector<uint8_t> copy = bytes;
        zkBitMsg in;
        in.Init(copy.data(), static_cast<int>(copy.size()));
        in.SetSize(static_cast<int>(copy.size()));
        in.ReadBits(8);
        char name[64] = {};
        char text[512] = {};
        in.ReadString(name, sizeof(name));
        in.ReadString(text, sizeof(text));
        EXPECT_STREQ(name, "^3Bob") << length;
        const std::string said = std::string("^3") + typed;
        const std::string got = text;
        EXPECT_EQ(said.compare(0, got.size(), got), 0) << length << ": " << got;
        // Of 256 bytes, 1 goes to the type, 6 to the name "^3Bob" with its terminator and 1 to the
        // text's own terminator, which leaves 248 characters.
        EXPECT_EQ(got.size(), std::min(said.size(), size_t{256} - 1 - 6 - 1)) << length;
        // Nothing may follow the text. A remainder here would mean that the cut had left part of
        // the message behind the terminator.
        EXPECT_EQ(in.GetRemainingReadBits(), 0) << length;
    }
}

TEST_F(GameNetworkTest, SpecialMessagesBecomeChatLinesOnlyForTheirThreeKinds) {
    StartServer();
    gameLocal.isServer = false;
    // The formats travel as language identifiers: a message's strings never carry a '%'.
    TestHost().fileSystem.AddFile("strings/test.lang",
                                  "{ \"#str_90001\" \"%s joined\" \"#str_90002\" \"Referee\" }");
    zkLangDict language;
    ASSERT_TRUE(language.Load("strings/test.lang"));
    // The host is pointed at a dictionary that is a local of this test, so the fixture's own has
    // to be put back before the function ends. Between the swap and the restore there are only
    // EXPECT checks; an ASSERT could return early and leave the host with a dangling pointer.
    zkLangDict* const fixtureLanguage = TestHost().common.languageDict;
    TestHost().common.languageDict = &language;
    // Kinds 1 and 2 use the first argument as a format for the second, and kind 2 also works with
    // a plain single argument. Kind 3 shows its text as it is, so "%s" stays in the line. Other
    // kinds, and kind 1 without arguments, show nothing.
    const struct {
        int kind;
        std::vector<const char*> args;
        const char* line;  // null: nothing shown
    } cases[] = {
        {1, {"#str_90001", "Bob"}, "Referee^0: Bob joined"},
        {2, {"#str_90001", "Ann"}, "Referee^0: Ann joined"},
        {2, {"nobody"}, "Referee^0: nobody"},
        {3, {"#str_90001", "ignored"}, "Referee^0: %s joined"},
        {0, {"#str_90001", "Bob"}, nullptr},
        {4, {"#str_90001", "Bob"}, nullptr},
        {15, {"#str_90001", "Bob"}, nullptr},
        {1, {}, nullptr},
    };
    for (const auto& c : cases) {
        // A known line is put in first. When a message shows nothing, it must still be the newest
        // line, which tells "nothing added" apart from "an empty line added".
        gameLocal.multiplayerGame.AddChatLine("before");
        Message m;
        m.msg.WriteBits(GAME_RELIABLE_MESSAGE_SPECIAL, 8);
        // The sender's name is itself a language identifier here, so the "Referee" in the expected
        // lines also shows that the name is looked up.
        m.msg.WriteString("#str_90002");
        m.msg.WriteBits(c.kind, 4);
        m.msg.WriteBits(static_cast<int>(c.args.size()), 8);
        for (const char* arg : c.args) {
            m.msg.WriteString(arg);
        }
        EXPECT_NO_THROW(gameLocal.ClientProcessReliableMessage(0, m.msg)) << c.kind;
        EXPECT_STREQ(gameLocal.multiplayerGame.ChatLine(0), c.line != nullptr ? c.line : "before") << c.kind;
    }
    TestHost().common.languageDict = fixtureLanguage;
}

TEST_F(GameNetworkTest, MalformedServerPayloadsAreRefusedWithoutHarm) {
    StartServer();
    gameLocal.isServer = false;
    const int entitiesBefore = gameLocal.entitySlotsUsed;
    struct Case {
        const char* what;
        // Each field is a value and the number of bits it is written with, so a case can stop
        // early to make a truncated message or put a negative number into a field of any width.
        std::vector<std::pair<int, int>> fields;  // value, bits
    };
    // Each case breaks one thing: a client number out of range, a message that ends after its
    // type, a count or an index no array could take. The handle for the world is a correct one,
    // with the right spawn count, so it can be refused only because it names the world. The event
    // announces 200 parameter bytes and then ends.
    const std::vector<Case> cases = {
        {"spawn player 40", {{GAME_RELIABLE_MESSAGE_SPAWN_PLAYER, 8}, {40, 8}, {5, 32}}},
        {"spawn player truncated", {{GAME_RELIABLE_MESSAGE_SPAWN_PLAYER, 8}}},
        {"remap of type 2", {{GAME_RELIABLE_MESSAGE_REMAP_DECL, 8}, {2, 8}, {0, 32}}},
        {"delete handle -1", {{GAME_RELIABLE_MESSAGE_DELETE_ENTITY, 8}, {-1, 32}}},
        {"delete world",
         {{GAME_RELIABLE_MESSAGE_DELETE_ENTITY, 8},
          {WORLD_ENTITY_NUMBER | (gameLocal.entitySpawnCounts[WORLD_ENTITY_NUMBER] << ENTITY_HANDLE_NUMBER_BITS), 32}}},
        {"huge portal count", {{GAME_RELIABLE_MESSAGE_PORTAL_STATES, 8}, {0x7FFFFFFF, 32}}},
        {"portal out of range", {{GAME_RELIABLE_MESSAGE_PORTAL, 8}, {-5, 32}, {3, 4}}},
        {"event with 200 bytes", {{GAME_RELIABLE_MESSAGE_EVENT, 8}, {1, 32}, {0, 8}, {0, 32}, {200, 8}}},
        {"start state bad client", {{GAME_RELIABLE_MESSAGE_START_STATE, 8}, {1, 8}, {0, 32}, {0, 16}, {-3, 16}}},
    };
    for (const Case& c : cases) {
        Message m;
        for (const auto& field : c.fields) {
            m.msg.WriteBits(field.first, field.second);
        }
        EXPECT_NO_THROW(gameLocal.ClientProcessReliableMessage(0, m.msg)) << c.what;
    }
    // Not throwing is only half of the demand. The same number of entity slots in use, the world
    // still in its place, an empty event queue and no declaration lookup show that none of the
    // messages had a partial effect.
    EXPECT_EQ(gameLocal.entitySlotsUsed, entitiesBefore);
    EXPECT_NE(gameLocal.entities[WORLD_ENTITY_NUMBER], nullptr);
    EXPECT_EQ(gameLocal.eventQueue.Start(), nullptr);
    EXPECT_TRUE(decls.Lookups(static_cast<zkDeclType>(2)).empty());
}

TEST_F(GameNetworkTest, UnknownOrMisdirectedTypesAreReported) {
    StartServer();
    Message unknown;
    // Type 24 is unknown in both directions and is used again for the client below. The other case
    // is a type that exists but may travel only from server to client, so it is unknown on this
    // side alone.
    unknown.msg.WriteBits(24, 8);
    gameLocal.ServerProcessReliableMessage(0, unknown.msg);
    EXPECT_NE(Output().find("Unknown client->server reliable message: 24"), std::string::npos);
    Message special;
    special.msg.WriteBits(GAME_RELIABLE_MESSAGE_SPECIAL, 8);
    // A client sending the server's own message is reported, never fatal.
    EXPECT_NO_THROW(gameLocal.ServerProcessReliableMessage(0, special.msg));
    EXPECT_NE(Output().find("Unknown client->server reliable message: 5"), std::string::npos);
    // A client drops what it cannot read with one line; the game goes on.
    Message fromServer;
    fromServer.msg.WriteBits(24, 8);
    EXPECT_NO_THROW(gameLocal.ClientProcessReliableMessage(0, fromServer.msg));
    EXPECT_NE(Output().find("Unknown server->client reliable message: 24 (dropped)"), std::string::npos);
}

TEST_F(GameNetworkTest, FullClientQueueReportsFailure) {
    StartServer();
    Message item;
    for (int i = 0; i < 1000; i++) {
        item.msg.WriteBits(0x55, 8);
    }
    int accepted = 0;
    // Adds until the queue says no. The bound inside the loop ends the test if the queue never
    // refuses, which would otherwise keep it running for ever.
    while (gameLocal.QueueClientReliableMessage(0, item.msg)) {
        accepted++;
        ASSERT_LT(accepted, 100);
    }
    // 16383 usable bytes, each item 1000 bytes plus its 2-byte length, 8 bytes kept free per add.
    EXPECT_EQ(accepted, 16);
    // A refused message must leave the queue as it was, so trying the same one again gives the
    // same answer.
    EXPECT_FALSE(gameLocal.QueueClientReliableMessage(0, item.msg));
}

TEST(GameNetworkTextTest, LanguageTextIsAFormatOnlyWithOnePlainString) {
    struct Case {
        const char* format;
        const char* expected;
    };
    // Text is used as a format only when its one conversion is a single "%s". Everything else,
    // including two strings, "%d" and "%n", comes back unchanged, so language text can never make
    // the formatter read an argument that was not passed.
    const Case cases[] = {
        {"%s joined", "Bob joined"}, {"no args", "no args"}, {"%s and %s", "%s and %s"},
        {"%n%n", "%n%n"},            {"%d points", "%d points"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(zkGameLocal::FormatLanguageText(c.format, "Bob").c_str(), c.expected) << c.format;
    }
}

// --- snapshots ---

TEST_F(GameNetworkTest, UnchangedEntityCostsNoBitsOnceAcknowledged) {
    StartServer();
    zkDict args;
    args.Set("networkSync", "1");
    zkEntity* coloured = gameLocal.SpawnEntityType(ColouredEntity::Type, &args);
    ASSERT_TRUE(coloured->IsNetworkSynced());
    // The first snapshot has no acknowledged base, so it carries the full state. Once it is
    // acknowledged, the second is written against it and comes out smaller, and the third, with
    // nothing changed, must cost exactly the same as the second.
    const int first = WriteSnapshot(0, 1);
    ASSERT_TRUE(gameLocal.ServerApplySnapshot(0, 1));
    const int second = WriteSnapshot(0, 2);
    EXPECT_LT(second, first);
    ASSERT_TRUE(gameLocal.ServerApplySnapshot(0, 2));
    const int third = WriteSnapshot(0, 3);
    EXPECT_EQ(third, second);
    // A changed entity costs again.
    coloured->renderEntity.materialParms[0] = 0.5f;
    // Snapshot 3 is acknowledged first, so the growth of snapshot 4 comes from the colour change
    // alone and not from a missing base.
    ASSERT_TRUE(gameLocal.ServerApplySnapshot(0, 3));
    EXPECT_GT(WriteSnapshot(0, 4), third);
}

// A prox door unbound and in place, then 255 sections of all one bits, more
// state than an entity's slot holds, and the rest of its record sound.
TEST_F(GameNetworkTest, AnEntityStateLargerThanItsSlotRefusesTheSnapshot) {
    StartServer();
    // The record below is written without a base. Dropping the client's stored state makes the
    // reader decode it without one too, so both sides agree on every field before the oversized
    // part.
    gameLocal.FreeClientNetState(0);
    static uint8_t buffer[4 * ENTITY_STATE_BUFFER_SIZE];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    // A snapshot starts with the byte size of its block of queued messages in 16 bits. Zero says
    // that there is none and the entity records follow directly.
    msg.WriteBits(0, 16);
    msg.WriteBits(100, SNAPSHOT_ENTITY_NUMBER_BITS);
    msg.WriteBits(0, 1);
    msg.WriteBits(1, 1);
    msg.WriteBits(wqProxDoor::Type.typeNum, zkClass::GetTypeNumBits());
    msg.WriteBits(1, 1);
    msg.WriteBits(-1, gameLocal.entityDefIndexBits);
    zkBitMsgDelta door;
    // The delta writes straight into the same message, so the bind and placement fields land
    // between the raw bits before and after. Their order has to match what the door reads.
    door.InitWriting(nullptr, nullptr, &msg);
    ASSERT_NE(gameLocal.worldEntity, nullptr);
    gameLocal.worldEntity->WriteBindToSnapshot(door);
    staticState_t placement;
    placement.origin = placement.localOrigin = zkVec3(64, -32, 0);
    WriteStaticState(door, placement);
    // The section count is written in 8 bits, so 255 is the largest a record can announce. At 32
    // bits each the sections alone come to 1020 bytes.
    constexpr int SECTIONS = 255;
    msg.WriteBits(SECTIONS, 8);
    for (int i = 0; i < SECTIONS; i++) {
        msg.WriteBits(-1, 32);
    }
    msg.WriteBits(-1, 8);
    msg.WriteBits(FloatBits(0.5f), 32);
    // The rest of the buffer is filled with ones, so the reader always finds more data. It
    // therefore stops because the entity's slot is full and not because the message ran out.
    while (msg.GetRemainingWriteBits() >= 32) {
        msg.WriteBits(-1, 32);
    }
    // The oversized state has to end the read with an exception, and the text checked below names
    // the entity, which separates this refusal from any other bad snapshot.
    EXPECT_THROW(gameLocal.ClientReadSnapshot(0, 1, 1, 16, 0, 0, msg), zkException);
    EXPECT_NE(Output().find("state of entity 100 does not fit"), std::string::npos) << Output();
}

// A snapshot's queued messages whose last entry is cut inside its length:
// the whole entries are taken and the rest dropped, and the snapshot reads on
// (the client once went on taking entries from past the block for ever).
TEST_F(GameNetworkTest, AQueuedBlockCutInsideALengthEndsThereAndTheSnapshotReadsOn) {
    StartServer();
    TestHost().common.Clear();
    uint8_t buffer[2048] = {};
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    // Each entry starts with a two-byte length, low byte first: 1, 0 announces one byte, which is
    // 24. The single 5 that is left cannot form another length.
    const uint8_t block[] = {1, 0, 24, 5};  // one message of the unknown type 24, then half a length
    msg.WriteBits(sizeof(block), 16);
    msg.WriteData(block, sizeof(block));
    // This number in place of an entity number ends the list of entities; the visibility words and
    // the game-state record follow it.
    msg.WriteBits(GAME_STATE_ENTITY, SNAPSHOT_ENTITY_NUMBER_BITS);
    for (int i = 0; i < ENTITY_PVS_WORDS; i++) {
        msg.WriteDelta(0, 0, 32);
    }
    WriteGameStateRecord(msg, 0);
    EXPECT_NO_THROW(gameLocal.ClientReadSnapshot(0, 1, 1, 16, 0, 0, msg));
    const std::string output = Output();
    const std::string dropped = "Unknown server->client reliable message: ";
    size_t count = 0;
    // The message is counted rather than just searched for. Exactly one report proves both that
    // the whole entry was handled and that nothing past the block was taken for another.
    for (size_t at = output.find(dropped); at != std::string::npos; at = output.find(dropped, at + 1)) {
        count++;
    }
    EXPECT_EQ(count, 1u) << output.substr(0, 2000);
    EXPECT_NE(output.find(dropped + "24 (dropped)"), std::string::npos) << output.substr(0, 2000);
    EXPECT_LT(msg.GetRemainingReadBits(), 8);  // read to its end, but for the last byte's padding
}

// The local player smooths its own view only once a snapshot says the server
// repeated more than two of its user commands; the flag then stays.
TEST_F(GameNetworkTest, MoreThanTwoDuplicatedCommandsTurnOnTheLocalPlayersSelfSmoothing) {
    StartServer();
    zkPlayer* player = static_cast<zkPlayer*>(gameLocal.entities[0]);
    ASSERT_FALSE(player->selfSmoothing);
    int sequence = 1;
    bool expected = false;
    // The expected flag goes false, false, true, true: 2 is not yet more than two, 3 turns
    // smoothing on, and the final 0 shows that a clean snapshot does not turn it off again.
    for (const int dupes : {0, 2, 3, 0}) {
        uint8_t buffer[2048] = {};
        zkBitMsg msg;
        msg.Init(buffer, sizeof(buffer));
        msg.WriteBits(0, 16);
        msg.WriteBits(GAME_STATE_ENTITY, SNAPSHOT_ENTITY_NUMBER_BITS);
        for (int i = 0; i < ENTITY_PVS_WORDS; i++) {
            msg.WriteDelta(0, 0, 32);
        }
        WriteGameStateRecord(msg, 0);
        // Sequence number and game time rise together with each pass, as they would for successive
        // snapshots of one game.
        gameLocal.ClientReadSnapshot(0, sequence, sequence, 16 * sequence, dupes, 0, msg);
        sequence++;
        expected = expected || dupes > 2;
        EXPECT_EQ(player->selfSmoothing, expected) << dupes << " duplicated commands";
    }
}

TEST_F(GameNetworkTest, SnapshotsOlderThanTheWindowAreDropped) {
    StartServer();
    // None of the seventy snapshots is acknowledged while they are written, so the server has to
    // decide by age alone which ones to keep.
    for (int sequence = 1; sequence <= 70; sequence++) {
        WriteSnapshot(0, sequence);
    }
    // Number 5 has fallen out of the window while number 7 is still held. Acknowledging 7 uses it
    // up, so a second acknowledgement of it is refused like one for an unknown snapshot.
    EXPECT_FALSE(gameLocal.ServerApplySnapshot(0, 5));
    EXPECT_TRUE(gameLocal.ServerApplySnapshot(0, 7));
    EXPECT_FALSE(gameLocal.ServerApplySnapshot(0, 7));
}

// The header the engine writes before the game's part of a snapshot message (MAX_MESSAGE_SIZE at the most).
constexpr int ENGINE_HEADER_BYTES = 17;

// More changed entities in view than one snapshot holds: each snapshot
// carries what fits and leaves room for what follows the entities (the
// engine's command relay included); the others keep their base and follow
// in the next snapshots, which the client reads and plays on from. The
// client's own player, spawned after them all, is in the first one.
TEST_F(GameNetworkTest, ChangedEntitiesBeyondOneSnapshotFollowInTheNextOnes) {
    StartServer();
    constexpr int LATE_CLIENT = 1;
    constexpr int COLOURED = 2000;  // about 21000 bytes of first states
    std::vector<zkEntity*> coloured;
    zkDict args;
    args.Set("networkSync", "1");
    for (int i = 0; i < COLOURED; i++) {
        coloured.push_back(gameLocal.SpawnEntityType(ColouredEntity::Type, &args));
        ASSERT_NE(coloured.back(), nullptr);
        // Every entity but the first gets a different non-zero parameter, so each has a state that
        // has to be sent.
        coloured.back()->renderEntity.materialParms[0] = static_cast<float>(i) / COLOURED;
    }
    // The client enters after the two thousand entities, which puts its player behind all of them
    // in spawn order. Its presence in the first snapshot therefore cannot be a matter of order.
    EnterClient(LATE_CLIENT, "late");
    zkEntity* latePlayer = gameLocal.entities[LATE_CLIENT];
    ASSERT_NE(latePlayer, nullptr);
    // An entity the client read from a snapshot's own list has a bit count.
    std::vector<bool> arrived(COLOURED, false);
    std::vector<int> arrivals;
    constexpr int SNAPSHOTS = 4;
    for (int sequence = 1; sequence <= SNAPSHOTS; sequence++) {
        static uint8_t buffer[MAX_MESSAGE_SIZE];
        zkBitMsg msg;
        msg.Init(buffer, sizeof(buffer));
        // Takes up the room of the engine's header. The content does not matter, as the reader
        // skips the same number of bytes; what counts is that the game's part begins at this
        // offset and has that much less room.
        msg.WriteData(buffer, ENGINE_HEADER_BYTES);
        unsigned char inPVS[4] = {};
        ASSERT_NO_THROW(gameLocal.ServerWriteSnapshot(LATE_CLIENT, sequence, msg, inPVS, MAX_CLIENTS));
        // The server must stop adding entities early enough to leave this reserve, sized for the
        // other MAX_CLIENTS - 1 players. A snapshot filled to the end would leave the engine
        // nowhere to write their commands.
        EXPECT_GE(msg.GetRemainingWriteBits(), UsercmdRelayReserveBits(MAX_CLIENTS - 1))
            << "snapshot " << sequence << " leaves the engine room to relay commands";

        // One process is both sides: the client reads against the bases
        // before either side acknowledges, and both records agree.
        msg.ReadData(nullptr, ENGINE_HEADER_BYTES);
        ASSERT_NO_THROW(gameLocal.ClientReadSnapshot(LATE_CLIENT, sequence, sequence, USERCMD_MSEC * sequence, 0, 0,
                                                     msg))
            << Output();
        // Up to seven bits of padding may be left in the last byte. A larger remainder would mean
        // that reader and writer disagree about some field.
        EXPECT_LT(msg.GetRemainingReadBits(), 8) << "snapshot " << sequence << " read to its end";
        EXPECT_TRUE(sequence > 1 || latePlayer->snapshotBitCount > 0) << "the client's own player came first";
        // Both sides move their base forward only after the read. Doing so earlier would make the
        // client decode the snapshot against a different base from the one it was written with.
        ASSERT_TRUE(gameLocal.ClientApplySnapshot(LATE_CLIENT, sequence));
        ASSERT_TRUE(gameLocal.ServerApplySnapshot(LATE_CLIENT, sequence));
        for (size_t i = 0; i < coloured.size(); i++) {
            // The result is accumulated, since an entity that came across in one snapshot need not
            // have a bit count in the next.
            arrived[i] = arrived[i] || coloured[i]->snapshotBitCount > 0;
        }
        arrivals.push_back(static_cast<int>(std::count(arrived.begin(), arrived.end(), true)));
    }
    // The two bounds on the first count belong together: something must get through at once, and
    // not everything may, or the test would no longer exercise a snapshot that overflows.
    EXPECT_GT(arrivals.front(), 0);
    EXPECT_LT(arrivals.front(), COLOURED) << "one snapshot cannot hold them all";
    EXPECT_EQ(arrivals.back(), COLOURED) << "every entity came across";

    userCommand_t cmds[MAX_CLIENTS] = {};
    // A predicted frame after the partial snapshots must leave every entity in its slot, the same
    // object as before. An entity that was merely late in a snapshot must not be removed or
    // replaced.
    gameLocal.ClientPrediction(LATE_CLIENT, cmds, 0);
    EXPECT_EQ(gameLocal.entities[LATE_CLIENT], latePlayer);
    for (const zkEntity* ent : coloured) {
        EXPECT_EQ(gameLocal.entities[ent->entityNumber], ent);
    }
}

// A beam's end the server sends reaches the client's beam, and a frame plays
// from it; one that is no number, infinite or absurdly far fails the
// client's read of the snapshot with the game error of a bad snapshot, so it
// never reaches a frame.
TEST_F(GameNetworkTest, ASnapshotWithAFloatThatIsNoUsableNumberIsRefusedAndASoundOnePlaysOn) {
    StartServer();
    zkDict args;
    args.Set("networkSync", "1");
    args.Set("origin", "0 0 32");
    auto* beam = static_cast<zkBeam*>(gameLocal.SpawnEntityType(zkBeam::Type, &args));
    ASSERT_NE(beam, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The two accepted ends show that the limit is not the size of the world: a coordinate of
    // 300000 still passes, while 1e30 does not. The bad value sits in a different component in
    // different cases, so each component is checked.
    const struct {
        const char* name;
        zkVec3 end;
        bool refused;
    } cases[] = {
        {"an end in the room", zkVec3(200, 0, 32), false},
        {"an end far past the world's bound", zkVec3(-2e5f, 3e5f, 32), false},
        {"an end that is no number", zkVec3(200, nan, 32), true},
        {"an infinite end", zkVec3(inf, 0, 32), true},
        {"an absurdly far end", zkVec3(0, 0, -1e30f), true},
    };
    int sequence = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case begins as the server, whatever state the client half of the preceding case
        // left behind.
        gameLocal.isServer = true;
        gameLocal.isClient = false;
        beam->SetBeamTarget(c.end);
        static uint8_t buffer[MAX_MESSAGE_SIZE];
        zkBitMsg msg;
        msg.Init(buffer, sizeof(buffer));
        unsigned char inPVS[4] = {};
        ASSERT_NO_THROW(gameLocal.ServerWriteSnapshot(0, sequence, msg, inPVS, MAX_CLIENTS));
        // Remembers how much had been printed so far, so a failure shows the output of this case
        // alone.
        const size_t mark = Output().size();
        const std::string error = SnapshotReadError(
            [&] { gameLocal.ClientReadSnapshot(0, sequence, sequence, USERCMD_MSEC * sequence, 0, 0, msg); });
        if (c.refused) {
            EXPECT_NE(error.find("ClientReadSnapshot: snapshot value"), std::string::npos) << error;
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            // Refused: the server writes the next snapshot against the last one the client took.
            gameLocal.FreeSnapshotsBefore(0, sequence + 1);
            sequence++;
            continue;
        }
        // An empty error text means that the read finished without an exception. The rest of the
        // case relies on it, which is why this check is fatal.
        ASSERT_EQ(error, "") << Output().substr(mark);
        EXPECT_GT(beam->snapshotBitCount, 0) << "the beam came in the snapshot";
        ASSERT_TRUE(gameLocal.ClientApplySnapshot(0, sequence));
        ASSERT_TRUE(gameLocal.ServerApplySnapshot(0, sequence));
        userCommand_t cmds[MAX_CLIENTS] = {};
        gameLocal.ClientPrediction(0, cmds, 0);
        // The end has to come back exactly, not nearly. The coordinates used can be held by a
        // float without rounding.
        EXPECT_EQ(beam->GetBeamEnd(), c.end) << "the frame plays with the end sent";
        sequence++;
    }
}

// A client that takes its snapshots slowly lets its queue fill up to the
// ring's size: the snapshot, of the engine's largest message size after the
// engine's own header, carries what fits and keeps the rest for the next one.
TEST_F(GameNetworkTest, AFullQueueRidesInTheSnapshotsAsFarAsTheyHoldIt) {
    StartServer();
    int queued = 0;
    // Each message is 1000 bytes: 1 for the type, 4 for its number and 995 of filler. The number
    // is what shows loss and order later. `queued` is raised only after a message is accepted, so
    // it ends as the count of accepted ones.
    for (;; queued++) {
        Message item;
        item.msg.WriteBits(GAME_RELIABLE_MESSAGE_WARMUP_TIME, 8);
        item.msg.WriteBits(queued, 32);
        for (int i = 0; i < 995; i++) {
            item.msg.WriteBits(0x55, 8);
        }
        if (!gameLocal.QueueClientReliableMessage(0, item.msg)) {
            break;
        }
    }
    ASSERT_GT(queued, 10);
    std::vector<int> delivered;
    for (int sequence = 1; sequence <= 4; sequence++) {
        static uint8_t buffer[MAX_MESSAGE_SIZE];
        zkBitMsg msg;
        msg.Init(buffer, sizeof(buffer));
        msg.WriteData(buffer, ENGINE_HEADER_BYTES);
        unsigned char inPVS[4] = {};
        ASSERT_NO_THROW(gameLocal.ServerWriteSnapshot(0, sequence, msg, inPVS, MAX_CLIENTS));
        // The block of queued messages must not crowd out the entities and the game state behind
        // it, so the whole message stays within three quarters of the largest size.
        EXPECT_LE(msg.GetSize(), MAX_MESSAGE_SIZE * 3 / 4) << "room is left for what follows the block";
        msg.ReadData(nullptr, ENGINE_HEADER_BYTES);
        zkMsgQueue block;
        // Only the block is read here; what follows it in the snapshot is left alone. Entries are
        // then taken from the front until none is left, each with its type skipped and its number
        // kept.
        ASSERT_TRUE(ReadSizedBlock(block, msg));
        uint8_t bytes[MAX_GAME_MESSAGE_SIZE];
        int size = 0;
        while (block.Get(bytes, sizeof(bytes), size, false)) {
            zkBitMsg item;
            item.Init(bytes, sizeof(bytes));
            item.SetSize(size);
            item.ReadBits(8);
            delivered.push_back(item.ReadBits(32));
        }
        ASSERT_TRUE(gameLocal.ServerApplySnapshot(0, sequence));
    }
    // Messages the snapshot could not hold must have stayed in the queue and appeared in a later
    // one. Equal counts alone could hide a loss paired with a repeat, so the loop below also
    // compares every number.
    ASSERT_EQ(delivered.size(), static_cast<size_t>(queued)) << "no queued message is lost";
    for (int i = 0; i < queued; i++) {
        EXPECT_EQ(delivered[static_cast<size_t>(i)], i) << "the messages keep their order";
    }
}

// The oldest message goes even when it is over half the room, alone; a
// message the snapshot cannot hold at all waits with everything after it.
TEST_F(GameNetworkTest, ALargeOldestQueuedMessageGoesAloneAndTheNextOnesFollow) {
    StartServer();
    // The large message is queued first and the 10-byte one behind it, so the small one can be
    // sent early only by overtaking, which must not happen.
    for (const int bytes : {MAX_GAME_MESSAGE_SIZE, 10}) {
        Message item;
        for (int i = 0; i < bytes; i++) {
            item.msg.WriteBits(GAME_RELIABLE_MESSAGE_WARMUP_TIME, 8);
        }
        ASSERT_TRUE(gameLocal.QueueClientReliableMessage(0, item.msg));
    }
    struct Case {
        int messageBytes;
        std::vector<int> carried;
    };
    // Four snapshots in a row from the same queue. At 4096 bytes the large message does not fit
    // and the small one waits behind it, so nothing goes. With 16384 bytes the large one goes
    // alone, then the small one, then the queue is empty.
    const Case cases[] = {{4096, {}}, {16384, {MAX_GAME_MESSAGE_SIZE}}, {16384, {10}}, {16384, {}}};
    int sequence = 1;
    for (const Case& c : cases) {
        std::vector<uint8_t> buffer(static_cast<size_t>(c.messageBytes));
        zkBitMsg msg;
        msg.Init(buffer.data(), c.messageBytes);
        unsigned char inPVS[4] = {};
        ASSERT_NO_THROW(gameLocal.ServerWriteSnapshot(0, sequence, msg, inPVS, MAX_CLIENTS));
        zkMsgQueue block;
        ASSERT_TRUE(ReadSizedBlock(block, msg));
        std::vector<int> carried;
        int size = 0;
        // With no buffer given, Get still takes the entry off and reports its size, and the size
        // is all that tells the two messages apart.
        while (block.Get(nullptr, 0, size, false)) {
            carried.push_back(size);
        }
        EXPECT_EQ(carried, c.carried) << "snapshot " << sequence << " of " << c.messageBytes << " bytes";
        ASSERT_TRUE(gameLocal.ServerApplySnapshot(0, sequence));
        sequence++;
    }
}

TEST_F(GameNetworkTest, SnapshotForEmptySlotWritesNothingAndKeepsQueue) {
    StartServer();
    Message item;
    item.msg.WriteBits(GAME_RELIABLE_MESSAGE_WARMUP_TIME, 8);
    item.msg.WriteBits(1234, 32);
    // A message can be queued for a slot before a player stands in it. The snapshot for that slot
    // is then zero bits long, not even an empty block, and must leave the message waiting for the
    // time when the client is there to receive it.
    ASSERT_TRUE(gameLocal.QueueClientReliableMessage(5, item.msg));
    EXPECT_EQ(WriteSnapshot(5, 1), 0);
    EXPECT_GT(gameLocal.clientMessageQueues[5].GetTotalSize(), 0);
}

TEST_F(GameNetworkTest, ClientMapForgetsTheLastMapsSpawnSpots) {
    StartServer();
    zkDict spot;
    spot.Set("classname", "info_player_deathmatch");
    ASSERT_TRUE(gameLocal.SpawnEntityDef(spot));
    // The spot is collected into the list of spawn spots here, and the check after it makes sure
    // that there is something to forget.
    gameLocal.RandomizeInitialSpawns();
    ASSERT_GT(gameLocal.numSpawnSpots, 0);
    gameLocal.InitFromMap("maps/tiny", &world, &soundWorld, false, true, 0);
    EXPECT_EQ(gameLocal.numSpawnSpots, 0);
    EXPECT_EQ(gameLocal.numInitialSpots, 0);
    // On a client the player still has to appear when there are no spots left to choose from. A
    // leftover entry would refer to an entity of the former map.
    gameLocal.SpawnPlayer(1);
    ASSERT_NE(gameLocal.entities[1], nullptr);
}

// --- prediction ---

TEST_F(GameNetworkTest, PredictionMarksLagAndRepredictedFramesAreNotNew) {
    StartServer();
    zkPlayer* player = static_cast<zkPlayer*>(gameLocal.entities[0]);
    userCommand_t cmds[MAX_CLIENTS] = {};
    // The limit itself already counts as lagged, and one millisecond less does not; the second
    // half of the test uses that other side of the boundary.
    network.sinceLastPacket = net_clientMaxPrediction.GetInteger();
    gameLocal.ClientPrediction(0, cmds, 0);
    EXPECT_TRUE(player->isLagged);
    EXPECT_TRUE(gameLocal.isNewClientFrame);
    const int newest = gameLocal.time;

    network.sinceLastPacket = net_clientMaxPrediction.GetInteger() - 1;
    // Going back two frames keeps the frame that is predicted next before the newest one already
    // shown. It is played again but is not new, and clientFrameTime stays at the newest time.
    gameLocal.time = newest - 2 * USERCMD_MSEC;
    gameLocal.ClientPrediction(0, cmds, 0);
    EXPECT_FALSE(player->isLagged);
    EXPECT_FALSE(gameLocal.isNewClientFrame);
    EXPECT_EQ(gameLocal.clientFrameTime, newest);
}

TEST_F(GameNetworkTest, DebugLinesAreDrawnOnlyForANewClientFrame) {
    StartServer();
    // Cheats are allowed just long enough for the command to add its line and are switched off
    // again before any frame is played.
    cvarSystem->SetBool("net_allowCheats", true, 0);
    AddDebugLine_f(zkCmdArgs("addline 0 0 0 1 0 0", false));
    cvarSystem->SetBool("net_allowCheats", false, 0);
    userCommand_t cmds[MAX_CLIENTS] = {};
    world.drawn.clear();
    gameLocal.ClientPrediction(0, cmds, 0);
    ASSERT_TRUE(gameLocal.isNewClientFrame);
    EXPECT_EQ(world.drawn, (std::vector<std::string>{"line 0 0 0 1 0 0 0 to 1 0 0"})) << Output();
    world.drawn.clear();
    // Without the distinction between new and repeated frames, a line would be drawn once for
    // every time its frame is predicted, several times over in a single shown frame.
    gameLocal.time -= 2 * USERCMD_MSEC;
    gameLocal.ClientPrediction(0, cmds, 0);
    ASSERT_FALSE(gameLocal.isNewClientFrame);
    EXPECT_TRUE(world.drawn.empty()) << "a frame predicted again draws nothing more";
    // The debug lines are kept outside this fixture, so they are removed here and do not turn up
    // in a later test.
    ResetDebugCommands();
}

// --- lagometer ---

TEST(LagometerTest, ColumnRowsFollowLeadLagAndDuplicates) {
    struct Case {
        int ahead;
        int dupes;
        int firstGreen;   // first of the lead rows ending at 9, -1 for none
        int lagRows;      // yellow rows from 10
        int dupeRows;     // rows ending at 43
        bool dupeYellow;
    };
    // The first number is how far ahead the client is: 7 draws nothing, 16 fills rows 8 and 9, and
    // 80 fills all of rows 0 to 9. Behind, -8 is still tolerated and -9 draws two rows. Each
    // duplicate takes two rows, so 2 give four, 3 give six, and 10 stop at the limit of twelve.
    const Case cases[] = {
        {0, 0, -1, 0, 0, false},  {7, 0, -1, 0, 0, false},  {-8, 0, -1, 0, 0, false}, {16, 0, 8, 0, 0, false},
        {80, 0, 0, 0, 0, false},  {-9, 0, -1, 2, 0, false}, {-200, 0, -1, 20, 0, false}, {0, 2, -1, 0, 4, true},
        {0, 3, -1, 0, 6, false},  {0, 10, -1, 0, 12, false},
    };
    for (const Case& c : cases) {
        // The game state is shared by all tests in the process, so both it and the picture are
        // cleared for each case and no column of an earlier one is left.
        gameLocal.Clear();
        std::memset(gameLocal.lagometer, 0, sizeof(gameLocal.lagometer));
        gameLocal.ScrollLagometer(c.ahead, c.dupes);
        for (int row = 0; row < 44; row++) {
            // The update under test lands in column 63 of the picture.
            const unsigned char* px = gameLocal.lagometer[row][63];
            const bool lead = c.firstGreen >= 0 && row >= c.firstGreen && row <= 9;
            const bool lag = row >= 10 && row < 10 + c.lagRows;
            // The rows for duplicates grow upwards from the bottom: four of them are rows 40 to
            // 43.
            const bool dupe = row >= 44 - c.dupeRows;
            // Yellow is red and green together. Lead rows are green alone, lag rows yellow, and
            // duplicate rows red, with green added for two duplicates. A row that belongs to none
            // of these keeps an alpha of 0.
            const bool green = lead || lag || (dupe && c.dupeYellow);
            const bool red = lag || dupe;
            EXPECT_EQ(px[1] == 255, green) << c.ahead << "/" << c.dupes << " row " << row;
            EXPECT_EQ(px[0] == 255, red) << c.ahead << "/" << c.dupes << " row " << row;
            EXPECT_EQ(px[3] == 255, green || red) << c.ahead << "/" << c.dupes << " row " << row;
        }
    }
}

// --- admission and user info ---

TEST_F(GameNetworkTest, AdmissionFollowsPurityRoomAndPassword) {
    StartGame();
    commands.buffered.clear();
    struct Case {
        const char* what;
        bool gameHasRun;
        const char* pure;
        const char* maxPlayers;
        int clients;
        const char* usePass;
        const char* password;
        const char* given;
        int result;
        const char* reason;
    };
    // The results are 0 for admitted, 1 for a missing or wrong password and 2 for the other
    // refusals. The capacity limit is exact: with four slots, three clients leave room for another
    // and four do not. Passwords are compared with regard to case.
    const Case cases[] = {
        {"pure not ready", false, "1", "4", 0, "0", "", "", 2, "#str_07139"},
        {"no slots", true, "0", "0", 0, "0", "", "", 2, "#str_07140"},
        {"full", true, "0", "4", 4, "0", "", "", 2, "#str_07141"},
        {"open", true, "0", "4", 3, "0", "", "", 0, ""},
        {"password unset", true, "0", "4", 0, "1", "", "x", 2, "#str_07142"},
        {"password missing", true, "0", "4", 0, "1", "secret", "", 1, "#str_07143"},
        {"password wrong case", true, "0", "4", 0, "1", "secret", "Secret", 1, "#str_07143"},
        {"password right", true, "0", "4", 0, "1", "secret", "secret", 0, ""},
    };
    for (const Case& c : cases) {
        gameLocal.multiplayerGame.gameHasRun = c.gameHasRun;
        gameLocal.serverInfo.Set("si_pure", c.pure);
        gameLocal.serverInfo.Set("si_maxPlayers", c.maxPlayers);
        cvarSystem->SetString("si_usepass", c.usePass);
        cvarSystem->SetString("g_password", c.password);
        // The buffer starts with old text, so the admitted cases prove that the reason is actively
        // emptied and not merely left alone.
        char reason[1024] = "stale";
        EXPECT_EQ(gameLocal.ServerAdmitClient(c.clients, "10.0.0.1", "guid", c.given, reason), c.result) << c.what;
        EXPECT_STREQ(reason, c.reason) << c.what;
    }
    // The configured password must not show up in the console output, whatever was tried.
    EXPECT_EQ(Output().find("secret"), std::string::npos);
    // Only the misconfigured server says so to everyone; only a wrong password is printed, once a try.
    EXPECT_EQ(commands.buffered, (std::vector<std::string>{"say si_usepass is set but g_password is empty"}));
    EXPECT_NE(Output().find("si_usepass is set but g_password is empty"), std::string::npos);
    const std::string rejected = "Rejecting client guid from IP 10.0.0.1: invalid password\n";
    const size_t first = Output().find(rejected);
    ASSERT_NE(first, std::string::npos) << Output();
    // Two cases end in a password refusal, the missing one and the one in the wrong case. Two
    // reports are therefore expected, and a third would mean that some other refusal was printed
    // as one.
    const size_t second = Output().find(rejected, first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(Output().find(rejected, second + 1), std::string::npos);
    // Console variables outlive the test, so the password settings are put back to their empty
    // state for the next one.
    cvarSystem->SetString("si_usepass", "0");
    cvarSystem->SetString("g_password", "");
}

TEST_F(GameNetworkTest, NamesBecomeUniqueAndNumericNamesGetAnUnderscore) {
    StartServer();
    gameLocal.numClients = 4;
    EnterClient(1, "Bob");
    EnterClient(2, "bob");
    // Names are compared without regard to case. "bob" clashes with "Bob" and becomes "bob_";
    // "BOB" clashes too, and "BOB_" would clash with "bob_", so it gets a second underscore.
    EnterClient(3, "BOB");
    EXPECT_STREQ(gameLocal.userInfo[1].GetString("ui_name"), "Bob");
    EXPECT_STREQ(gameLocal.userInfo[2].GetString("ui_name"), "bob_");
    EXPECT_STREQ(gameLocal.userInfo[3].GetString("ui_name"), "BOB__");
    zkDict info;
    info.Set("ui_name", "123");
    // The returned dictionary is not null when the server has changed the info that was passed in.
    // The underscore keeps an all-digit name apart from a client index, which gameKick also
    // accepts.
    const zkDict* changed = gameLocal.SetClientUserInfo(0, info, false, true);
    ASSERT_NE(changed, nullptr);
    EXPECT_STREQ(changed->GetString("ui_name"), "123_");
}

TEST_F(GameNetworkTest, KickAndKillNoticesNeverBecomeConsoleText) {
    // Added before the map starts. It gives the kill command a damage large enough to be deadly,
    // without any push.
    decls.AddDefinitions("entityDef damage_suicide { \"damage\" \"10000\" \"knockback\" \"0\" }\n");
    StartServer();
    gameLocal.numClients = 3;
    EnterClient(1, "x'; quit; say '");
    EnterClient(2, "evil\nquit");
    EXPECT_STREQ(gameLocal.userInfo[2].GetString("ui_name"), "evilquit");
    // A client enters as a spectator, which has no body to kill: client 2 is brought into play.
    static_cast<zkPlayer*>(gameLocal.entities[2])->ServerSpectate(false);
    commands.buffered.clear();
    commands.Run("gameKick 1");
    commands.Run("kill 2");
    // The kick command carries the client's number and not the name, so nothing in a name can add
    // a second command. The kill acts directly in the game and puts nothing in the console buffer.
    ASSERT_EQ(commands.buffered.size(), 1u);
    EXPECT_EQ(commands.buffered[0], "kick 1\n");
    EXPECT_LT(gameLocal.entities[2]->health, 1) << "the kill command killed client 2";
    // The notices went out as chat, names cleaned.
    bool kickNotice = false;
    for (int i = 0; i < zkMultiplayerGame::NUM_CHAT_LINES; i++) {
        const std::string line = gameLocal.multiplayerGame.ChatLine(i);
        if (line.empty()) {
            continue;
        }
        // The semicolons of the name are gone from the notice while its single quotes remain. The
        // "^0" before the closing quote is part of the notice.
        kickNotice |= line.find("kicking out client 1 'x' quit say '^0'") != std::string::npos;
        // The death notice the kill now gives has no line end of its own; no line carries one inside.
        const size_t lineEnd = line.find('\n');
        EXPECT_TRUE(lineEnd == std::string::npos || lineEnd == line.size() - 1) << line;
    }
    EXPECT_TRUE(kickNotice);
}

TEST_F(GameNetworkTest, AKickByNameFindsThePlayerIgnoringCaseAndColourOrReportsNoOne) {
    StartServer();
    gameLocal.numClients = 3;
    EnterClient(1, "Bob");
    EnterClient(2, "^2Ann");
    ASSERT_STREQ(gameLocal.userInfo[2].GetString("ui_name"), "^2Ann")
        << "the colour stays, but a typed name needs none";
    // A name has to match as a whole: "Bo" does not find "Bob". Case and colour codes are ignored,
    // so "ANN" finds "^2Ann". The kick is issued by slot number in each of the matching cases.
    const struct {
        const char* argument;
        const char* kick;  // null: nobody is kicked
    } cases[] = {
        {"Bob", "kick 1\n"}, {"bob", "kick 1\n"}, {"ANN", "kick 2\n"}, {"Bo", nullptr}, {"nobody", nullptr},
    };
    for (const auto& c : cases) {
        commands.buffered.clear();
        TestHost().common.Clear();
        commands.Run((std::string("gameKick ") + c.argument).c_str());
        if (c.kick != nullptr) {
            ASSERT_EQ(commands.buffered.size(), 1u) << c.argument << Output();
            EXPECT_EQ(commands.buffered[0], c.kick) << c.argument;
        } else {
            EXPECT_TRUE(commands.buffered.empty()) << c.argument;
            EXPECT_NE(Output().find(std::string("Player '") + c.argument + "' not found\n"), std::string::npos)
                << Output();
            EXPECT_NE(Output().find("usage: kick <client nickname> or kick <client index>"), std::string::npos);
        }
    }
}

TEST_F(GameNetworkTest, MultiplayerCommandsRefusedOnTheWrongSideSendNothing) {
    enum side_t { SINGLE_PLAYER, CLIENT, SERVER };
    const struct {
        side_t side;
        const char* line;
        const char* refusal;
        // Only the team game case names a type of its own; the other rows take the single-player
        // value by default.
        int gameType = zkMultiplayerGame::GAME_SP;
    } cases[] = {
        {SINGLE_PLAYER, "gameKick 1", "kick can only be used in a multiplayer game\n"},
        {CLIENT, "gameKick 1", "You have no such power. This is a server command\n"},
        {SINGLE_PLAYER, "say hi", "say can only be used in a multiplayer game\n"},
        // Outside a team game sayTeam is say, in its messages too.
        {SINGLE_PLAYER, "sayTeam hi", "say can only be used in a multiplayer game\n"},
        {SERVER, "say", "usage: say <text>\n"},
        {CLIENT, "sayTeam", "usage: say <text>\n"},
        {CLIENT, "sayTeam", "usage: sayTeam <text>\n", zkMultiplayerGame::GAME_TDM},
        {SINGLE_PLAYER, "clientMessageMode 1", "clientMessageMode: only valid in multiplayer\n"},
        {CLIENT, "serverForceReady", "forceReady: multiplayer server only\n"},
        {SINGLE_PLAYER, "serverForceReady", "forceReady: multiplayer server only\n"},
        {CLIENT, "serverNextMap", "server is not running\n"},
    };
    StartServer();
    EnterClient(1, "Bob");
    for (const auto& c : cases) {
        // The three sides are made from two flags: single player has neither, a client has both,
        // and a server is multiplayer without being a client. They are set again for every case,
        // so no row depends on the one before it.
        gameLocal.isMultiplayer = c.side != SINGLE_PLAYER;
        gameLocal.isClient = c.side == CLIENT;
        gameLocal.gameType = c.gameType;
        network.server.clear();
        network.client.clear();
        commands.buffered.clear();
        TestHost().common.Clear();
        commands.Run(c.line);
        EXPECT_NE(Output().find(c.refusal), std::string::npos) << c.line << ": " << Output();
        // The refusal has to be complete: besides the printed text, nothing may have gone to
        // clients, to the server or into the console buffer before the command gave up.
        EXPECT_TRUE(network.server.empty()) << c.line;
        EXPECT_TRUE(network.client.empty()) << c.line;
        EXPECT_TRUE(commands.buffered.empty()) << c.line;
    }
    gameLocal.isMultiplayer = true;
    gameLocal.isClient = false;
    EXPECT_NE(gameLocal.entities[1], nullptr) << "nobody was kicked";
    // The kick and ready commands name or affect client 1. Its player still being there, and not
    // forced ready, shows that the refused commands did not act after all.
    EXPECT_FALSE(static_cast<zkPlayer*>(gameLocal.entities[1])->forcedReady);
}

// Spectators follow the next slot after theirs that holds a player, around the end of the slots.
TEST_F(GameNetworkTest, TheNextClientIsTheNextSlotHoldingAPlayerWrappingAround) {
    StartServer();
    gameLocal.numClients = 4;
    EnterClient(2, "two");
    // Players stand in slots 0 and 2 of four. After 0 comes 2, with empty slot 1 passed over;
    // after 2 the search skips slot 3, wraps round and finds 0.
    const std::pair<int, int> cases[] = {{0, 2}, {1, 2}, {2, 0}, {3, 0}};
    for (const auto& [after, next] : cases) {
        EXPECT_EQ(gameLocal.GetNextClientNum(after), next) << after;
    }
    // With no slots there is nothing to wrap around, so this case needs an answer of its own. It
    // must return and neither divide by the count nor search for ever.
    gameLocal.numClients = 0;
    EXPECT_EQ(gameLocal.GetNextClientNum(5), 0) << "no slots: slot 0";
}

TEST_F(GameNetworkTest, OutOfRangeClientNumberPrintsUsageInsteadOfChoosingClientZero) {
    StartServer();
    gameLocal.numClients = 4;
    commands.buffered.clear();
    // There is no client 57. Treating the number as invalid is not enough if it then falls back to
    // 0, so the checks make sure that nothing is kicked and that client 0 keeps its health.
    commands.Run("gameKick 57");
    commands.Run("kill 57");
    EXPECT_TRUE(commands.buffered.empty());
    EXPECT_GT(gameLocal.entities[0]->health, 0);
    EXPECT_NE(Output().find("usage: kick <client nickname> or kick <client index>"), std::string::npos);
    EXPECT_NE(Output().find("kill <client nickname> or kill <client index>"), std::string::npos);
}

TEST_F(GameNetworkTest, WithoutItsDefinitionNoArtificialPlayerJoinsAndTheWarningIsOneLine) {
    StartServer();
    gameLocal.serverInfo.Set("si_maxPlayers", "3");
    TestHost().common.Clear();
    // No definition has been added, so the spawn fails. The slot must stay empty and the game must
    // go on with a single warning.
    gameLocal.AddArtificialPlayer();
    EXPECT_EQ(gameLocal.entities[1], nullptr);
    EXPECT_NE(Output().find("Couldn't spawn entityDef 'player_artificial_mp' for artificial player.\n"),
              std::string::npos)
        << Output();
    EXPECT_EQ(Output().find("\n\n"), std::string::npos) << "no blank line after the warning\n" << Output();
}

TEST_F(GameNetworkTest, ArtificialPlayersFillFreeSlotsWithDefaultUserInfo) {
    AddArtificialPlayerDef("wqPlayer");
    StartServer();
    gameLocal.serverInfo.Set("si_maxPlayers", "3");
    // Client 0 holds one of the three slots, so two calls fill slots 1 and 2 and the third,
    // further down, can only report that there is no room.
    gameLocal.AddArtificialPlayer();
    gameLocal.AddArtificialPlayer();
    ASSERT_NE(gameLocal.entities[1], nullptr);
    ASSERT_NE(gameLocal.entities[2], nullptr);
    // The count covers the slots up to the highest one filled, so it follows the artificial
    // players as it would real clients.
    EXPECT_EQ(gameLocal.numClients, 3);
    EXPECT_STREQ(gameLocal.userInfo[2].GetString("ui_modelNum"), "2");
    EXPECT_STREQ(gameLocal.userInfo[1].GetString("ui_ready"), "Ready");
    // Slot numbers start at 0 and the entity names at 1, so slot 2 is "player3".
    EXPECT_STREQ(gameLocal.entities[2]->GetName(), "player3");
    gameLocal.AddArtificialPlayer();
    EXPECT_NE(Output().find("No free player slots."), std::string::npos);
    zkDict info;
    zkGameLocal::SetDefaultUserInfo(info, 0);
    EXPECT_STREQ(info.GetString("ui_name"), "i have spaces in my name");
    // For a high slot number the default name ends in the number itself, which keeps it from
    // repeating a name given to a low slot.
    zkGameLocal::SetDefaultUserInfo(info, 12);
    EXPECT_STREQ(info.GetString("ui_name"), "Jory Balfen 12");
}

TEST_F(GameNetworkTest, ArtificialPlayersAreNeverLaggedAndJoinWhileARealPlayerWaits) {
    ASSERT_NO_FATAL_FAILURE(StartServerForArtificialPlayers());
    ASSERT_TRUE(gameLocal.entities[0]->IsType(wqPlayer::Type));
    ScopedCVarValue developing(developer, 1);
    {
        // The setting is a target for the number of artificial players and not a number to add
        // each time. Running the step twice must still leave just one, and the braces end the
        // setting before the larger one is made.
        ScopedCVarValue one(g_artificialPlayerCount, 1);
        gameLocal.RunDebugInfo();
        gameLocal.RunDebugInfo();
        ASSERT_NE(gameLocal.entities[1], nullptr);
        EXPECT_TRUE(gameLocal.entities[1]->IsType(wqArtificialPlayer::Type));
        EXPECT_EQ(gameLocal.entities[2], nullptr) << "one artificial player was asked for";
    }
    // Five are asked for but only two slots are free. The step has to stop at the full game
    // quietly, without an attempt that would print the complaint about free slots.
    ScopedCVarValue many(g_artificialPlayerCount, 5);
    gameLocal.RunDebugInfo();
    ASSERT_NE(gameLocal.entities[2], nullptr);
    gameLocal.RunDebugInfo();
    EXPECT_EQ(gameLocal.entities[3], nullptr) << "the slots below si_maxPlayers are full";
    EXPECT_EQ(Output().find("No free player slots."), std::string::npos) << "a full game adds nobody";
    zkDict defaults;
    zkGameLocal::SetDefaultUserInfo(defaults, 2);
    EXPECT_STREQ(gameLocal.userInfo[2].GetString("ui_name"), defaults.GetString("ui_name"));

    zkPlayer* artificial = static_cast<zkPlayer*>(gameLocal.entities[1]);
    // The flag is set by hand so that the prediction has to clear it. The packet delay is far past
    // the limit, which marks the real player in slot 0 as lagged but must not affect one that has
    // no connection.
    artificial->isLagged = true;
    network.sinceLastPacket = 10 * net_clientMaxPrediction.GetInteger();
    userCommand_t cmds[MAX_CLIENTS] = {};
    gameLocal.ClientPrediction(1, cmds, 0);
    EXPECT_FALSE(artificial->isLagged);
    gameLocal.ClientPrediction(0, cmds, 0);
    EXPECT_TRUE(static_cast<zkPlayer*>(gameLocal.entities[0])->isLagged);
}

// An artificial player has no connection: kicked, it leaves the game at once and its slot is free for another.
TEST_F(GameNetworkTest, AKickedArtificialPlayerLeavesTheGame) {
    ASSERT_NO_FATAL_FAILURE(StartServerForArtificialPlayers());
    gameLocal.AddArtificialPlayer();
    ASSERT_TRUE(gameLocal.entities[1] != nullptr && gameLocal.entities[1]->IsType(wqArtificialPlayer::Type));
    commands.buffered.clear();
    // For a real client the command buffers a kick for the engine to carry out. Here the player is
    // removed within the command itself, so its slot is already empty on the next line.
    commands.Run("gameKick 1");
    EXPECT_EQ(gameLocal.entities[1], nullptr);
    EXPECT_TRUE(commands.buffered.empty()) << "no engine kick for a slot without a connection";
    gameLocal.AddArtificialPlayer();
    EXPECT_NE(gameLocal.entities[1], nullptr) << "the slot takes the next artificial player";
}

// A client that has connected and still loads the map holds its slot: the bots the developer asked for
// fill the others and stop, rather than asking every frame for a slot there is none of.
TEST_F(GameNetworkTest, ArtificialPlayersLeaveTheSlotOfALoadingClientAndAskForNoOther) {
    ASSERT_NO_FATAL_FAILURE(StartServerForArtificialPlayers());
    // The client connects but does not enter, so its entity slot is empty while the slot is taken.
    // Looking at entities alone would make it seem free.
    gameLocal.ServerClientConnect(1, "guid");
    ScopedCVarValue developing(developer, 1);
    ScopedCVarValue many(g_artificialPlayerCount, 5);
    // Several frames are run because the fault this guards against would show as a request
    // repeated each frame. The player in slot 2 appears and later frames add nothing and print
    // nothing.
    for (int frame = 0; frame < 3; frame++) {
        gameLocal.RunDebugInfo();
    }
    EXPECT_EQ(gameLocal.entities[1], nullptr) << "the loading client's slot";
    ASSERT_NE(gameLocal.entities[2], nullptr);
    EXPECT_TRUE(gameLocal.entities[2]->IsType(wqArtificialPlayer::Type));
    EXPECT_EQ(Output().find("No free player slots."), std::string::npos) << Output();
}

TEST_F(GameNetworkTest, WithoutARealPlayerNoArtificialOneJoins) {
    AddArtificialPlayerDef("wqArtificialPlayer");
    // StartServer is not used here because it enters client 0, and this test needs a server
    // without any real player.
    StartGame();
    gameLocal.InitFromMap("maps/tiny", &world, &soundWorld, true, false, 0);
    gameLocal.isMultiplayer = true;
    gameLocal.serverInfo.Set("si_maxPlayers", "3");
    ScopedCVarValue developing(developer, 1);
    ScopedCVarValue many(g_artificialPlayerCount, 5);
    gameLocal.RunDebugInfo();
    EXPECT_EQ(gameLocal.entities[0], nullptr);
    // Asking for one directly still works on an empty server and takes slot 0. The automatic step
    // must then not count it as a real player and add others for its sake.
    gameLocal.AddArtificialPlayer();
    ASSERT_NE(gameLocal.entities[0], nullptr);
    gameLocal.RunDebugInfo();
    EXPECT_EQ(gameLocal.entities[1], nullptr) << "artificial players alone do not call for more";
}

// --- server info ---

TEST_F(GameNetworkTest, GameTypeFollowsServerInfo) {
    StartGame();
    struct Case {
        const char* name;
        int type;
    };
    const Case cases[] = {{"deathmatch", 1}, {"DEATHMATCH", 1}, {"notsupported1", 2}, {"Team DM", 3},
                          {"notsupported2", 4}, {"other", 0}};
    // A client takes its game type from the server's info and has nobody to pass it on to, which
    // is why the test can end by demanding that nothing was sent.
    gameLocal.isClient = true;
    for (const Case& c : cases) {
        zkDict info;
        info.Set("si_gameType", c.name);
        gameLocal.ApplyServerInfo(info);
        EXPECT_EQ(gameLocal.gameType, c.type) << c.name;
    }
    EXPECT_FALSE(gameLocal.coopMode);
    zkDict info;
    info.Set("si_gameType", "notsupported2");
    // A limit of -5 is raised to 1 in the stored info, and the warm-up setting, which this info
    // does not give, is filled in as 1.
    info.Set("si_fraglimit", "-5");
    gameLocal.ApplyServerInfo(info);
    EXPECT_STREQ(gameLocal.serverInfo.GetString("si_fraglimit"), "1");
    EXPECT_STREQ(gameLocal.serverInfo.GetString("si_warmup"), "1");
    // This name sets co-operative mode beside the type and leaves the type at 0, the same value an
    // unknown name gets, so the type alone does not tell the two apart.
    info.Set("si_gameType", "notsupported3");
    gameLocal.ApplyServerInfo(info);
    EXPECT_EQ(gameLocal.gameType, 0);
    EXPECT_TRUE(gameLocal.coopMode);
    info.Set("si_gameType", "deathmatch");
    gameLocal.ApplyServerInfo(info);
    EXPECT_EQ(gameLocal.gameType, 1);
    EXPECT_TRUE(gameLocal.coopMode) << "co-operative mode, once set, stays for the game";
    EXPECT_TRUE(network.server.empty());
}

TEST_F(GameNetworkTest, ClearingTheGameForgetsTheGameTypeWithTheServerInfo) {
    gameLocal.isClient = true;
    zkDict info;
    info.Set("si_gameType", "Team DM");
    gameLocal.ApplyServerInfo(info);
    ASSERT_EQ(gameLocal.gameType, 3);
    // The type is worked out from the server info and stored apart from it. Clearing just one of
    // the two would leave them contradicting each other.
    gameLocal.Clear();
    EXPECT_EQ(gameLocal.gameType, 0) << "a cleared game keeps no game type its server info no longer names";
}


}  // namespace

namespace {

TEST(GamePakListTest, SplitKeepsEmptyPositionsAndLowersCase) {
    zkList<zkStr> pieces;
    // Three semicolons make four pieces, two of them empty: the one before the first semicolon and
    // the one between the doubled pair. Empty pieces are kept so that each name stays at its
    // position in the list.
    zkGameLocal::SplitPakList(pieces, ";A.pk4;;b.PK4");
    ASSERT_EQ(pieces.Num(), 4);
    EXPECT_STREQ(pieces[0].c_str(), "");
    EXPECT_STREQ(pieces[1].c_str(), "a.pk4");
    EXPECT_STREQ(pieces[2].c_str(), "");
    EXPECT_STREQ(pieces[3].c_str(), "b.pk4");
}

TEST(GameUserInfoTest, CleanNameDropsWhatEndsOrSplitsAConsoleLine) {
    // Semicolons, double quotes, line ends and other control characters are dropped; single
    // quotes, spaces and colour codes stay. The third name is written as two string literals
    // because a "d" straight after \x01 would be read as another digit of the escape.
    const std::pair<const char*, const char*> cases[] = {
        {"x'; quit; say '", "x' quit say '"},
        {"evil\nquit", "evilquit"},
        {"a\"b\rc\x01" "d\x7f", "abcd"},
        {"^1Red Name", "^1Red Name"},
    };
    for (const auto& [name, clean] : cases) {
        EXPECT_STREQ(zkGameLocal::CleanName(name).c_str(), clean) << name;
    }
}

}  // namespace
