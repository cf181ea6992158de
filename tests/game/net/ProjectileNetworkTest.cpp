// Projectiles from server to client: snapshots carried from a server
// projectile into a client projectile over every pair of client and sent
// states, with and without the full physics and for the game's projectile or
// not, and the impact event sent by the server's entity-event message and
// delivered to the client's projectile.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "baselib/extras/BitPacking.h"
#include "baselib/message/BitMsg.h"
#include "framework/NetworkSystem.h"
#include "game/GameLocal.h"
#include "game/projectiles/Projectile.h"
#include "game/net/NetworkState.h"
#include "game/specific/projectiles/Projectile.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/support/CarrySnapshot.h"
#include "tests/game/support/ScopedNetworkSystem.h"

namespace {

// A projectile of the base alone, whose state and physics flag a test sets.
class BareProjectile : public zkProjectile {
    // Both probes carry the class macros, since Spawn hands T::Type to the game's own spawn call
    // and so needs a type record for each.
    ZK_CLASS_PROTOTYPE(BareProjectile)

public:
    void SetState(int newState) { state = newState; }
    void SetFullNetPhysics(bool on) { fullNetPhysics = on; }
    // Counts calls instead of acting on them, so a test can show that a dropped impact never got
    // as far as the hook.
    void ProjectileHook130(const traceResult_t&, zkEntity*) override { hooks++; }
    int hooks = 0;
};

// The game's projectile with the operations the base calls noted instead of run.
class GameProbe : public wqProjectile {
    ZK_CLASS_PROTOTYPE(GameProbe)

public:
    void SetState(int newState) { state = newState; }
    void SetFullNetPhysics(bool on) { fullNetPhysics = on; }
    // Moves the state on as well as noting the call, because the replay goes on from the state it
    // finds. The owner is kept as a handle, which lets a test delete the entity afterwards and
    // send a stale one.
    void Create(zkEntity* newOwner, const zkVec3& start, const zkMat3&) override {
        calls.Append("Create");
        owner = gameLocal.HandleOf(newOwner);
        createdAt = start;
        state = CREATED;
    }
    void Launch(const zkVec3&, const zkMat3&, const zkVec3&, float, float, float) override {
        calls.Append("Launch");
        state = LAUNCHED;
    }
    void Fizzle() override {
        calls.Append("Fizzle");
        state = FIZZLED;
    }
    void HideAndRemoveFx() override { calls.Append("HideAndRemoveFx"); }
    void RemoveProjectile(int delayMs) override { removeDelay = delayMs; }
    // Leaves the state alone, so a state change after this call comes from the caller or from
    // Explode. The 70 returned is a marker that must turn up again as Explode's removal delay.
    int ProcessCollision(const traceResult_t& trace, const zkVec3&) override {
        calls.Append("ProcessCollision");
        impactTrace = trace;
        return 70;
    }
    // Notes the state at the moment of the call, because the caller puts another one back before a
    // test can look.
    bool DispatchCollision(const traceResult_t& trace, const zkVec3& velocity) override {
        calls.Append("DispatchCollision");
        impactTrace = trace;
        impactVelocity = velocity;
        impactState = state;
        return true;
    }
    // The trace is read without a null check, so the replay has to pass one.
    void Explode(const traceResult_t* trace, const zkVec3&, int removeDelayMs) override {
        calls.Append("Explode");
        explodeDelay = removeDelayMs;
        impactTrace = *trace;
        state = EXPLODED;
    }

    zkList<zkStr> calls;
    zkVec3 createdAt = vec3Zero;
    traceResult_t impactTrace = {};
    zkVec3 impactVelocity = vec3Zero;
    // The -1 in these three fields means that the operation has not been called; none of the tests
    // expects -1 as a real state or delay.
    int impactState = -1;
    int removeDelay = -1;
    int explodeDelay = -1;
};

}  // namespace

// The declarations stand between two blocks of the unnamed namespace. The class names are still
// visible here, because members of an unnamed namespace can be used in the scope around it.
ZK_CLASS_DECLARATION(zkProjectile, BareProjectile)
ZK_END_CLASS
ZK_CLASS_DECLARATION(wqProjectile, GameProbe)
ZK_END_CLASS

namespace {

class RecordingNetwork : public zkNetworkSystem {
public:
    std::vector<std::vector<uint8_t>> sent;
    // Copies the bytes out, since the message only points at a buffer that belongs to the sender.
    // The client number is ignored, so a test sees how many messages went out but not to whom.
    void ServerSendReliableMessage(int, const zkBitMsg& msg) override {
        sent.emplace_back(msg.GetReadData(), msg.GetReadData() + msg.GetSize());
    }
};

// Three materials the client knows; their records are never looked into.
class MaterialDecls : public FakeDeclManager {
public:
    // Valid client indices are 0 to 2; a test maps to 7 to get past the end.
    static constexpr int COUNT = 3;
    int GetNumDecls(zkDeclType type) override {
        return type == DECL_MATERIAL ? COUNT : FakeDeclManager::GetNumDecls(type);
    }
    const zkMaterial* MaterialByIndex(int index, bool) override {
        return index >= 0 && index < COUNT ? Material(index) : nullptr;
    }
    // Each index gets the address of its own slot. That is enough to tell materials apart by
    // pointer, but the pointer must not be followed.
    const zkMaterial* Material(int index) const { return reinterpret_cast<const zkMaterial*>(&slots[index]); }

private:
    int slots[COUNT] = {};
};

// The impact payload as the server's projectile writes it.
struct Impact {
    traceResult_t trace{};
    zkVec3 velocity = vec3Zero;
    // Kept beside the trace because the trace holds a material pointer while the message carries
    // the server's index; -1 stands for no material.
    int materialIndex = -1;
};

// Order and widths must match what the client reads, as nothing in the payload names its fields.
// They add up to 400 bits, exactly 50 bytes.
void WriteImpact(zkBitMsg& msg, const Impact& impact) {
    const traceResult_t& t = impact.trace;
    msg.WriteBits(t.c.contents, 32);
    // Raw bits keep the float exact and let a NaN or an infinity through unchanged, which the test
    // of values that are not finite depends on.
    msg.WriteBits(std::bit_cast<int>(t.c.dist), 32);
    // Twelve bits hold 0 to 4095, so the entity number 4000 used below arrives intact and is
    // turned down for naming no entity, not for being cut short.
    msg.WriteBits(t.c.entityNum, 12);
    // The negative width marks a signed field: the sample's contact id of -3 and a material index
    // of -1 must come back negative.
    msg.WriteBits(t.c.contactId, -16);
    msg.WriteBits(impact.materialIndex, -16);
    msg.WriteBits(t.c.modelFeature, 32);
    // A direction packed into 24 bits loses precision, so only a normal that has already been
    // through the packing comes back the same.
    msg.WriteBits(DirToBits(t.c.normal, 24), 24);
    for (int i = 0; i < 3; i++) {
        msg.WriteBits(std::bit_cast<int>(t.c.point[i]), 32);
    }
    msg.WriteBits(t.c.trmFeature, 32);
    msg.WriteBits(t.c.type, 4);
    msg.WriteBits(std::bit_cast<int>(t.fraction), 32);
    for (int i = 0; i < 3; i++) {
        // One sign bit, 5 of exponent and 10 of mantissa make the 16 bits. Values such as 512, -3
        // and 0.125 fit without rounding.
        msg.WriteBits(FloatToBits(impact.velocity[i], 5, 10), 16);
    }
    // Only the first row of the axis travels; the client has to rebuild the other two from it.
    msg.WriteBits(DirToBits(t.endAxis[0], 24), 24);
}

std::vector<uint8_t> Encode(const Impact& impact) {
    uint8_t buffer[MAX_GAME_MESSAGE_SIZE] = {};
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    WriteImpact(msg, impact);
    // Takes the written bytes and not the whole buffer, so two encodings can be compared with ==.
    return std::vector<uint8_t>(buffer, buffer + msg.GetSize());
}

class ProjectileNetwork : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        materials.AddDefinitions(ReadTestData("game/def/test.def"));
        // The material table and the recording network go in before StartGame and InitFromMap, so
        // the game starts up with them already in place.
        declManager = &materials;
        networkSwap.Use(network);
        StartGame();
        gameLocal.InitFromMap("maps/tiny", &world, &soundWorld, true, false, 0);
        // Drops what start-up printed, so that a search of the output finds only what the test
        // caused.
        TestHost().common.Clear();
    }
    void TearDown() override {
        // gameLocal outlives the test, so a flag left set would leak into the next one.
        gameLocal.isClient = false;
        gameLocal.isServer = false;
        // The network and the materials are members of this fixture, so the globals must stop
        // pointing at them before it is destroyed.
        networkSwap.Restore();
        declManager = &decls;
        GameWorldTest::TearDown();
    }

    template <class T>
    static T* Spawn(const char* name) {
        zkDict args;
        args.Set("name", name);
        // The cast holds because the entity is spawned from T's own type record. The result is not
        // checked for null.
        return static_cast<T*>(gameLocal.SpawnEntityType(T::Type, &args));
    }

    // Reads the snapshot as the client does.
    template <class T>
    static void Carry(const T& server, T& client) {
        // The client flag is up only for the read, so spawning and deleting in the tests happen
        // outside client mode.
        gameLocal.isClient = true;
        CarrySnapshot(server, client);
        gameLocal.isClient = false;
    }

    // The server sends the impact; the client takes the message and delivers it to the projectile.
    void SendImpact(zkProjectile* projectile, const Impact& impact) {
        const std::vector<uint8_t> payload = Encode(impact);
        uint8_t buffer[MAX_GAME_MESSAGE_SIZE] = {};
        zkBitMsg params;
        params.Init(buffer, sizeof(buffer));
        params.WriteData(payload.data(), static_cast<int>(payload.size()));
        // Forgets earlier sends, so the count of one below speaks for this event alone.
        network.sent.clear();
        gameLocal.isServer = true;
        projectile->ServerSendEvent(zkProjectile::EVENT_IMPACT, &params, false, -1, -1, false);
        gameLocal.isServer = false;
        // A failed ASSERT returns from this helper only and the calling test carries on. The
        // server flag is already down by then and the client flag not yet up, so neither is left
        // set.
        ASSERT_EQ(network.sent.size(), 1u);
        gameLocal.isClient = true;
        zkBitMsg message;
        message.Init(network.sent[0].data(), static_cast<int>(network.sent[0].size()));
        // Init hands over the buffer, and SetSize declares its bytes as already filled so that
        // they can be read.
        message.SetSize(static_cast<int>(network.sent[0].size()));
        gameLocal.ClientProcessReliableMessage(0, message);
        // Taking the message only queues the event; this call delivers it to the projectile, still
        // under the client flag.
        gameLocal.ClientDeliverEvents();
        gameLocal.isClient = false;
    }

    // The client's material table: server index i is the client's index map[i].
    static void KnowMaterials(const std::vector<int>& map) {
        // With {2, 0} the server's material 0 is the client's 2 and its material 1 the client's 0.
        // An entry of -1 stands for one the server never sent.
        zkList<int>& remap = gameLocal.clientDeclRemap[gameLocal.localClientNum][REMAPPED_DECL_MATERIAL];
        remap.Clear();
        for (int index : map) {
            remap.Append(index);
        }
    }

    static Impact SampleImpact(int entityNum, int materialIndex) {
        Impact impact;
        traceResult_t& t = impact.trace;
        t.c.contents = 0x12345678;
        t.c.dist = -17.25f;
        t.c.entityNum = entityNum;
        t.c.contactId = -3;
        t.c.modelFeature = 0x7edcba98;
        // Packed and unpacked once beforehand, so the loss is already taken and encoding the
        // received normal again gives the same 24 bits. The axis direction below is treated alike.
        t.c.normal = BitsToDir(DirToBits(zkVec3(0.6f, 0.0f, 0.8f), 24), 24);
        t.c.normal.Normalize();
        t.c.point.Set(1.5f, -2.25f, 1e-3f);
        t.c.trmFeature = -9;
        t.c.type = CT_TRM_VERTEX;
        t.fraction = 0.375f;
        zkVec3 axisDir = BitsToDir(DirToBits(zkVec3(0.0f, 1.0f, 0.0f), 24), 24);
        axisDir.Normalize();
        // The whole axis is built from its first row, the one part that is sent.
        t.endAxis = axisDir.ToMat3();
        // Each component fits the 16-bit float exactly, so the test can ask for equality and not
        // just nearness.
        impact.velocity.Set(512.0f, -3.0f, 0.125f);
        impact.materialIndex = materialIndex;
        return impact;
    }

    MaterialDecls materials;
    RecordingNetwork network;
    // Declared after the network it is given, so it is destroyed before it, as members go in
    // reverse order.
    ScopedNetworkSystem networkSwap;
    OneAreaWorld world;
};

TEST_F(ProjectileNetwork, TheSnapshotCarriesOwnerStateAndHiddenThenTheFullPhysics) {
    GameProbe* server = Spawn<GameProbe>("server");
    GameProbe* client = Spawn<GameProbe>("client");
    constexpr int LAUNCH_BITS = 1 + 24 + 3 * 32;
    // The launch part is 1 + 24 + 96 = 121 bits; owner, state and hidden add 32 + 3 + 1, which
    // makes 157 in all.
    EXPECT_EQ(CarrySnapshot(*server, *client), LAUNCH_BITS + 32 + 3 + 1);
    server->SetFullNetPhysics(true);
    client->SetFullNetPhysics(true);
    server->GetRigidBody().SetLinearVelocity(zkVec3(100, 0, 0));
    EXPECT_GT(CarrySnapshot(*server, *client), LAUNCH_BITS + 32 + 3 + 1 + 24) << "then the bind and the body";
    EXPECT_NEAR(client->GetRigidBody().GetLinearVelocity().x, 100.0f, 1e-3f);
    EXPECT_NEAR(client->GetRigidBody().GetLinearVelocity().y, 0.0f, 1e-3f);
}

TEST_F(ProjectileNetwork, AnOwnerIsTakenOnlyWhenItNamesALiveEntity) {
    GameProbe* server = Spawn<GameProbe>("server");
    GameProbe* client = Spawn<GameProbe>("client");
    zkEntity* gunner = SpawnNamed("gunner");
    zkEntity* gone = SpawnNamed("gone");
    // The handle has to be taken while the entity lives. For the second owner the delete comes
    // after Create, so the server sends a handle that no longer names anything.
    server->Create(gunner, vec3Zero, mat3Identity);
    Carry(*server, *client);
    EXPECT_EQ(client->GetOwner(), gunner);
    server->Create(gone, vec3Zero, mat3Identity);
    delete gone;
    Carry(*server, *client);
    EXPECT_EQ(client->GetOwner(), gunner) << "a stale handle changes nothing";
}

TEST_F(ProjectileNetwork, TheHiddenBitHidesInAnyStateAndAClearedOneShowsUnlessExploded) {
    const struct {
        bool hidden;
        int state;
        bool expectHidden;
    } cases[] = {
        {true, zkProjectile::SPAWNED, true},   {true, zkProjectile::LAUNCHED, true},
        {true, zkProjectile::COLLIDED, true},  {false, zkProjectile::LAUNCHED, false},
        {false, zkProjectile::FIZZLED, false}, {false, zkProjectile::EXPLODED, true},
    };
    GameProbe* server = Spawn<GameProbe>("server");
    GameProbe* client = Spawn<GameProbe>("client");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "hidden " << c.hidden << " state " << c.state);
        server->SetState(c.state);
        client->SetState(c.state);
        // The client starts out opposite to the server, so agreement afterwards can only come from
        // the snapshot. In the exploded case it starts hidden and has to stay so.
        if (c.hidden) {
            server->Hide();
            client->Show();
        } else {
            server->Show();
            client->Hide();
        }
        Carry(*server, *client);
        EXPECT_EQ(client->IsHidden(), c.expectHidden);
        EXPECT_EQ(client->GetState(), c.state);
    }
    // Hiding a projectile with nothing bound to it asks for no delayed removal.
    EXPECT_EQ(client->removeDelay, -1);
    zkEntity* rider = SpawnNamed("rider");
    rider->Bind(client, true);
    server->Hide();
    Carry(*server, *client);
    EXPECT_EQ(client->removeDelay, 3000) << "a hidden projectile with a team goes in 3 s";
}

// Where the client's replay of the server's life cycle ends, for client
// state (row) and sent state (column 0..5); 6 and 7 are refused.
TEST_F(ProjectileNetwork, TheReplayEndsForEveryPairOfStatesAndKind) {
    // A row is the client's state and a character's place in it the sent one. For the game's
    // projectile with full physics, state 1 receiving 0 reads the first character of "212345" and
    // ends in 2.
    const struct {
        bool game;
        bool full;
        const char* rows[6];
    } kinds[] = {
        {true, false, {"012345", "012345", "012345", "012345", "012345", "012345"}},
        {true, true, {"012345", "212345", "222345", "012345", "012345", "012345"}},
        {false, false, {"011111", "111111", "012345", "011311", "011141", "011115"}},
        {false, true, {"011111", "111111", "222322", "011311", "011141", "011115"}},
    };
    for (const auto& kind : kinds) {
        for (int from = 0; from < 6; from++) {
            // The state travels in three bits, so 6 and 7 can arrive although they name no state.
            for (int to = 0; to < 8; to++) {
                SCOPED_TRACE(testing::Message() << (kind.game ? "game" : "bare") << (kind.full ? " full" : "")
                                                << " from " << from << " to " << to);
                // Cleared for each pair, or one refusal would make the later accepted pairs look
                // refused too.
                TestHost().common.Clear();
                int final = -1;
                if (kind.game) {
                    GameProbe* server = Spawn<GameProbe>("server");
                    GameProbe* client = Spawn<GameProbe>("client");
                    server->SetFullNetPhysics(kind.full);
                    client->SetFullNetPhysics(kind.full);
                    server->SetState(to);
                    client->SetState(from);
                    Carry(*server, *client);
                    final = client->GetState();
                    // The loops run 4 * 6 * 8 = 192 pairs; without the deletes, 384 entities under
                    // two names would pile up.
                    delete server;
                    delete client;
                } else {
                    BareProjectile* server = Spawn<BareProjectile>("server");
                    BareProjectile* client = Spawn<BareProjectile>("client");
                    server->SetFullNetPhysics(kind.full);
                    client->SetFullNetPhysics(kind.full);
                    server->SetState(to);
                    client->SetState(from);
                    Carry(*server, *client);
                    final = client->GetState();
                    delete server;
                    delete client;
                }
                const bool refused = to > 5;
                // A refused state leaves the client where it was. The row is read only for states
                // up to 5, since its string has six characters and index 7 would lie past the
                // terminator.
                EXPECT_EQ(final, refused ? from : kind.rows[from][to] - '0');
                EXPECT_EQ(Output().find("refused") != std::string::npos, refused) << Output();
            }
        }
    }
}

TEST_F(ProjectileNetwork, AGameProjectileReplaysItsLifeCycleThroughTheGamesOperations) {
    // Without the full physics an explosion only hides the projectile; with it the impact is
    // replayed first. ProcessCollision sets no state here, so 2 to 5 is completed by the base,
    // while 2 to 1 stays at 2.
    const struct {
        bool full;
        int from;
        int to;
        std::vector<std::string> calls;
    } cases[] = {
        {false, 0, 2, {"Create", "Launch"}},
        {false, 2, 4, {"HideAndRemoveFx"}},
        {true, 2, 3, {"Fizzle"}},
        {true, 2, 4, {"ProcessCollision", "Explode"}},
        {true, 2, 5, {"ProcessCollision"}},
        {true, 2, 1, {"ProcessCollision"}},
        {true, 5, 2, {"Create", "Launch"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.full ? "full " : "") << c.from << " to " << c.to);
        GameProbe* server = Spawn<GameProbe>("server");
        GameProbe* client = Spawn<GameProbe>("client");
        server->SetFullNetPhysics(c.full);
        client->SetFullNetPhysics(c.full);
        server->SetState(c.to);
        client->SetState(c.from);
        // Differs from the zero that createdAt starts with, so a replay that ignored the sent
        // origin would show.
        server->SetLaunchOrigin(zkVec3(7, 8, 9));
        Carry(*server, *client);
        std::vector<std::string> calls;
        for (int i = 0; i < client->calls.Num(); i++) {
            calls.emplace_back(client->calls[i].c_str());
        }
        EXPECT_EQ(calls, c.calls);
        if (client->calls.FindIndex("ProcessCollision") != -1) {
            EXPECT_EQ(client->impactTrace.c.entityNum, WORLD_ENTITY_NUMBER);
            EXPECT_EQ(client->impactTrace.c.normal, zkVec3(0, 0, 1));
        }
        if (client->calls.FindIndex("Explode") != -1) {
            EXPECT_EQ(client->explodeDelay, 70) << "the explosion waits for the impact's delay";
        }
        if (c.to == zkProjectile::LAUNCHED) {
            EXPECT_EQ(client->createdAt, zkVec3(7, 8, 9)) << "launched from the server's origin";
        }
        delete server;
        delete client;
    }
}

TEST_F(ProjectileNetwork, AnImpactReachesTheClientFieldForFieldAndRunsInTheLaunchedState) {
    GameProbe* shot = Spawn<GameProbe>("shot");
    // Any state but LAUNCHED will do here, so that both the switch for the call and the return
    // from it can be seen.
    shot->SetState(zkProjectile::EXPLODED);
    zkEntity* wall = SpawnNamed("wall");
    KnowMaterials({2, 0});
    const Impact sent = SampleImpact(wall->entityNumber, 0);
    SendImpact(shot, sent);
    // An ASSERT, because the next line reads calls[0].
    ASSERT_EQ(shot->calls.Num(), 1) << Output();
    EXPECT_STREQ(shot->calls[0].c_str(), "DispatchCollision");
    EXPECT_EQ(shot->impactState, zkProjectile::LAUNCHED);
    EXPECT_EQ(shot->GetState(), zkProjectile::EXPLODED) << "and back";
    EXPECT_EQ(shot->impactTrace.c.material, materials.Material(2)) << "the client's own index";
    // The payload has no end position; the client fills it in from the contact point.
    EXPECT_EQ(shot->impactTrace.endpos, sent.trace.c.point);
    Impact received;
    received.trace = shot->impactTrace;
    received.velocity = shot->impactVelocity;
    // Set by hand, as the received trace holds only a pointer. The mapping itself is checked by
    // the pointer comparison above, so the encodings compare the remaining fields.
    received.materialIndex = 0;
    EXPECT_EQ(Encode(received), Encode(sent)) << "rebuilt bit for bit";
    EXPECT_EQ(shot->impactVelocity, sent.velocity);
}

TEST_F(ProjectileNetwork, AnImpactOnAnUnknownMaterialRunsWithNoneAndOneOnNoEntityIsDropped) {
    zkEntity* wall = SpawnNamed("wall");
    // An entity of -1 means the wall. Index 5 lies beyond a table of one entry, entry -1 maps to
    // nothing, and 7 is past the client's three materials; each warns but still runs. A missing
    // entity drops the event without that warning.
    const struct {
        const char* what;
        std::vector<int> known;
        int material;
        int entity;
        bool warns;
    } cases[] = {
        {"no material", {}, -1, -1, false},
        {"unmapped material", {0}, 5, -1, true},
        {"material the server never sent", {-1, 1}, 0, -1, true},
        {"mapped past the client's materials", {7}, 0, -1, true},
        {"no such entity", {0}, 0, 4000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameProbe* shot = Spawn<GameProbe>("shot");
        KnowMaterials(c.known);
        TestHost().common.Clear();
        SendImpact(shot, SampleImpact(c.entity >= 0 ? c.entity : wall->entityNumber, c.material));
        const bool runs = c.entity < 0;
        EXPECT_EQ(shot->calls.Num(), runs ? 1 : 0);
        if (runs) {
            EXPECT_EQ(shot->impactTrace.c.material, nullptr) << "an unknown material reads as none";
        }
        EXPECT_EQ(Output().find("impact event") != std::string::npos, c.warns) << Output();
        delete shot;
    }
}

TEST_F(ProjectileNetwork, AnImpactForAProjectileOfTheBaseAloneIsDroppedWithAWarning) {
    BareProjectile* bare = Spawn<BareProjectile>("bare");
    zkEntity* wall = SpawnNamed("wall");
    KnowMaterials({0});
    SendImpact(bare, SampleImpact(wall->entityNumber, 0));
    EXPECT_NE(Output().find("this is not of type wqProjectile!"), std::string::npos) << Output();
    // Still the state it was spawned in, so the dropped event did not leave it in the launched
    // state either.
    EXPECT_EQ(bare->GetState(), zkProjectile::SPAWNED);
    EXPECT_EQ(bare->hooks, 0);

    // Other events go to the entity, without the warning.
    TestHost().common.Clear();
    uint8_t buffer[4] = {};
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    msg.WriteBits(0, 8);
    // Handed straight to the projectile, without the network, to show that the type check applies
    // to the impact alone.
    EXPECT_TRUE(bare->ClientReceiveEvent(zkEntity::EVENT_STOPSOUNDSHADER, gameLocal.time, msg));
    EXPECT_EQ(Output().find("wqProjectile"), std::string::npos) << Output();
}

TEST_F(ProjectileNetwork, AnImpactWithARawFloatThatIsNotFiniteIsDroppedWithAWarning) {
    zkEntity* wall = SpawnNamed("wall");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each case gets both bad values and uses one: NaN for the contact point and the plane
    // distance, infinity for the fraction. These are fields sent as raw bits, so the bad value
    // survives the trip.
    const struct {
        const char* what;
        void (*spoil)(traceResult_t&, float, float);
    } cases[] = {
        {"contact point", [](traceResult_t& t, float bad, float) { t.c.point.y = bad; }},
        {"fraction", [](traceResult_t& t, float, float bad) { t.fraction = bad; }},
        {"plane distance", [](traceResult_t& t, float bad, float) { t.c.dist = bad; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameProbe* shot = Spawn<GameProbe>("shot");
        // Neither the spawned nor the launched state, so a reset or a state switch that was not
        // undone would be noticed.
        shot->SetState(zkProjectile::COLLIDED);
        KnowMaterials({0});
        TestHost().common.Clear();
        Impact impact = SampleImpact(wall->entityNumber, 0);
        c.spoil(impact.trace, nan, inf);
        SendImpact(shot, impact);
        EXPECT_EQ(shot->calls.Num(), 0) << "nothing is replayed";
        EXPECT_EQ(shot->GetState(), zkProjectile::COLLIDED);
        EXPECT_NE(Output().find("impact event with a value that is not finite"), std::string::npos) << Output();
        delete shot;
    }
}

TEST_F(ProjectileNetwork, AShortImpactIsDroppedWithAWarning) {
    GameProbe* shot = Spawn<GameProbe>("shot");
    KnowMaterials({0});
    // Eight bytes of the fifty a whole impact takes.
    uint8_t buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    msg.SetSize(sizeof(buffer));
    // The event counts as handled even though it is dropped, so the result is true and only the
    // warning tells of the loss.
    EXPECT_TRUE(shot->ClientReceiveEvent(zkProjectile::EVENT_IMPACT, gameLocal.time, msg));
    EXPECT_EQ(shot->calls.Num(), 0);
    EXPECT_NE(Output().find("impact event too short"), std::string::npos) << Output();
}

}  // namespace
