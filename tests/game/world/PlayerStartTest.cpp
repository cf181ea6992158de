// Player starts teleporting players (plain, through a view effect, from a
// client's event), path corners picking a random next corner, and debug
// texts: what they draw, which way they face and what a save keeps.

#include <gtest/gtest.h>

#include "baselib/message/BitMsg.h"
#include "framework/NetworkSystem.h"
#include "game/GameCVars.h"
#include "game/world/PlayerStart.h"
#include "game/commands/SpawnCommands.h"
#include "game/net/NetworkState.h"
#include "game/specific/player/Player.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/support/ScopedNetworkSystem.h"
#include "tests/game/support/TextAxisWorld.h"

namespace {

// Keeps the reliable messages a server sends.
class SentMessages : public zkNetworkSystem {
public:
    // The bytes are copied because the message's buffer belongs to the caller and may be reused
    // once this returns. The client number is ignored, so messages to any client land in the same
    // list.
    void ServerSendReliableMessage(int, const zkBitMsg& msg) override {
        sent.emplace_back(msg.GetReadData(), msg.GetReadData() + msg.GetSize());
    }
    std::vector<std::vector<uint8_t>> sent;
};

// Compares row by row with a small tolerance, because the two matrices may be worked out from
// angles by different routes and differ in their last digits.
bool SameAxis(const zkMat3& a, const zkMat3& b) {
    return a[0].Compare(b[0], 1e-5f) && a[1].Compare(b[1], 1e-5f) && a[2].Compare(b[2], 1e-5f);
}

// Returns null after recording a failure when no event has that name, so the caller's next use of
// the result is covered by a message that names the event.
const zkEventDef* Event(const char* name) {
    const zkEventDef* ev = zkEventDef::FindEvent(name);
    EXPECT_NE(ev, nullptr) << name;
    return ev;
}

class PlayerStarts : public MapLogicTest {
protected:
    // The flags are cleared first, so that the map is shut down as in single player even when a
    // test stopped early with one of them set. The network system comes back last, so that
    // messages sent during the shutdown still reach a live recorder.
    void TearDown() override {
        gameLocal.isMultiplayer = false;
        gameLocal.isClient = false;
        MapLogicTest::TearDown();
        networkSwap.Restore();
    }

    // Sends the server's reliable messages to the fixture's recorder until the test ends.
    void UseNetwork() {
        networkSwap.Use(network);
    }

    // EXPECT is used because ASSERT cannot be used in a function that returns a value. On failure
    // the caller gets null.
    zkPlayer* StartWithPlayer() {
        StartTinyMap();
        gameLocal.SpawnPlayer(0);
        zkPlayer* player = gameLocal.GetLocalPlayer();
        EXPECT_NE(player, nullptr);
        return player;
    }

    // A message of the event's 12-bit entity number, ready for reading.
    struct NumberMessage {
        // The message is filled and then turned round for reading, as the receiving side expects
        // it. The 12 bits take up two of the eight bytes of storage.
        explicit NumberMessage(int entityNumber) {
            msg.Init(storage, sizeof(storage));
            msg.RestartWriting();
            msg.WriteBits(entityNumber, GENTITYNUM_BITS);
            msg.RestartReading();
        }
        uint8_t storage[8] = {};
        zkBitMsg msg;
    };

    TextAxisWorld<FakeRenderWorld> textWorld;
    // Declared before `networkSwap`, so it is destroyed after it and the recorder outlives the
    // object that installs it.
    SentMessages network;
    ScopedNetworkSystem networkSwap;
};

// The start faces yaw 90, which is the +y direction, so a push shows up in the y velocity alone.
// Single player gets no push, multiplayer gets 300 by default, and a "push" key of 50 replaces
// that default.
TEST_F(PlayerStarts, APlainTeleportSetsOriginAndFacingAndPushesOnlyInMultiplayer) {
    zkPlayer* player = StartWithPlayer();
    const struct {
        bool multiplayer;
        const char* push;
        float speed;
    } cases[] = {{false, nullptr, 0.0f}, {true, nullptr, 300.0f}, {true, "50", 50.0f}};
    for (const auto& c : cases) {
        Keys keys = {{"origin", "120 40 8"}, {"angle", "90"}};
        if (c.push != nullptr) {
            keys.push_back({"push", c.push});
        }
        auto* start = SpawnClass<zkPlayerStart>(keys);
        // The same player is used for all cases, so the velocity left by the previous push has to
        // be cleared before the next teleport.
        player->GetPhysics()->SetLinearVelocity(vec3Zero);
        // The flag is raised just around the activation. The player and the start are spawned as
        // in single player, and only the teleport sees multiplayer.
        gameLocal.isMultiplayer = c.multiplayer;
        start->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
        gameLocal.isMultiplayer = false;
        EXPECT_EQ(player->GetPhysics()->GetOrigin(), zkVec3(120, 40, 8));
        EXPECT_NEAR(player->viewAngles.yaw, 90.0f, 1e-3f);
        const zkVec3 velocity = player->GetPhysics()->GetLinearVelocity();
        EXPECT_NEAR(velocity.x, 0.0f, 1e-3f);
        EXPECT_NEAR(velocity.y, c.speed, 1e-3f) << "along the start's facing";
        EXPECT_EQ(player->privateCameraView, nullptr);
        EXPECT_EQ(start->GetTeleportStage(), 0);
    }
}

TEST_F(PlayerStarts, AViewEffectTeleportsToTheViewAndEndsTheViewLater) {
    zkPlayer* player = StartWithPlayer();
    auto* view = SpawnClass<RecordingTarget>({{"name", "vault_view"}, {"origin", "300 0 64"}});
    auto* start = SpawnClass<zkPlayerStart>(
        {{"origin", "10 10 0"}, {"visualEffect", "2"}, {"visualView", "vault_view"}, {"angle", "45"}});
    // The activator is the view entity, which is not a player, so the start has to fall back to
    // the local player.
    start->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(view));
    EXPECT_EQ(player->GetPhysics()->GetOrigin(), zkVec3(300, 0, 64)) << "a non-player activator means the local one";
    // The angles are those of the view, which has no "angle" key, and not the 45 degrees of the
    // start. The start's own facing is applied when the view ends.
    EXPECT_EQ(player->viewAngles, zkAngles(0, 0, 0));
    EXPECT_EQ(player->privateCameraView, view);
    EXPECT_EQ(zkEvent::NumQueuedEvents(player, Event("exitTeleporter")), 1);
    const int teleported = gameLocal.time;
    // 1900 ms is just short of the two-second delay, so the view must still be held. This catches
    // an exit that comes too early, and the loop below catches one that comes too late.
    RunUntil(teleported + 1900);
    EXPECT_EQ(player->privateCameraView, view);
    // Steps frame by frame and stops at the first frame after the exit, so the player has hardly
    // moved when the position is checked. The limit of 2100 ms ends the loop if the exit never
    // comes.
    while (player->privateCameraView != nullptr && gameLocal.time < teleported + 2100) {
        Frame();
    }
    EXPECT_EQ(player->privateCameraView, nullptr) << "the exit came two seconds later";
    // Let out at the start and pushed along its facing: at most a frame's push away from it.
    EXPECT_NEAR((player->GetPhysics()->GetOrigin() - zkVec3(10, 10, 0)).ToVec2().Length(), 0.0f, 10.0f)
        << "the start is where the view effect lets the player out";
    EXPECT_NEAR(player->viewAngles.yaw, 45.0f, 1e-3f) << "facing the way the start faces";
}

// The named view does not exist, so the player goes to the start's own origin at once. No exit
// event may be queued, since there is no view to leave.
TEST_F(PlayerStarts, AMissingViewFallsBackToThePlainTeleport) {
    zkPlayer* player = StartWithPlayer();
    auto* start = SpawnClass<zkPlayerStart>({{"origin", "70 0 0"}, {"visualEffect", "2"}, {"visualView", "nowhere"}});
    start->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    EXPECT_EQ(player->GetPhysics()->GetOrigin(), zkVec3(70, 0, 0));
    EXPECT_EQ(player->privateCameraView, nullptr);
    EXPECT_EQ(zkEvent::NumQueuedEvents(player, Event("exitTeleporter")), 0);
}

// Neither the activator nor the local player is a player here. The start must cope with having
// nobody to teleport and must not move the activator instead.
TEST_F(PlayerStarts, WithoutAPlayerAnActivationDoesNothing) {
    StartTinyMap();
    ASSERT_EQ(gameLocal.GetLocalPlayer(), nullptr);
    auto* start = SpawnClass<zkPlayerStart>({{"origin", "70 0 0"}});
    auto* bystander = SpawnTarget("bystander");
    const zkVec3 before = bystander->GetPhysics()->GetOrigin();
    start->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(bystander));
    EXPECT_EQ(bystander->GetPhysics()->GetOrigin(), before) << "only players are teleported";
}

TEST_F(PlayerStarts, AClientTeleportsTheNamedPlayerAndTakesEveryOtherSlotAsHandled) {
    zkPlayer* player = StartWithPlayer();
    // The start is spawned before the camera it names, so the name has to be resolved at the
    // teleport and not when the start spawns.
    auto* start = SpawnClass<zkPlayerStart>({{"origin", "90 20 0"}, {"visualEffect", "1"}, {"visualView", "cam"}});
    auto* camera = SpawnClass<RecordingTarget>({{"name", "cam"}, {"origin", "0 200 0"}});
    auto* other = SpawnTarget("not_a_player");
    const zkVec3 before = player->GetPhysics()->GetOrigin();
    // One number belongs to an entity that is not a player, the other lies near the end of the
    // entity table. In both cases the event counts as handled, and the player stays where it was.
    for (int slot : {other->entityNumber, MAX_GENTITIES - 3}) {
        NumberMessage message(slot);
        EXPECT_TRUE(start->ClientReceiveEvent(zkPlayerStart::EVENT_TELEPORTPLAYER, gameLocal.time, message.msg));
        EXPECT_EQ(player->GetPhysics()->GetOrigin(), before) << slot;
    }
    // The client flag is raised just for this call, so spawning and the rest of the test run as on
    // a server. It is what keeps the exit event from being queued.
    gameLocal.isClient = true;
    NumberMessage message(player->entityNumber);
    EXPECT_TRUE(start->ClientReceiveEvent(zkPlayerStart::EVENT_TELEPORTPLAYER, gameLocal.time, message.msg));
    gameLocal.isClient = false;
    EXPECT_EQ(player->GetPhysics()->GetOrigin(), zkVec3(0, 200, 0));
    EXPECT_EQ(player->privateCameraView, camera);
    EXPECT_EQ(zkEvent::NumQueuedEvents(player, Event("exitTeleporter")), 0) << "a client leaves the exit to the server";
}

TEST_F(PlayerStarts, AServerSendsTheTeleportedPlayersNumberInTwelveBits) {
    UseNetwork();
    StartGame();
    StartMap("maps/tiny", true);
    gameLocal.SpawnPlayer(0);
    zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    auto* start = static_cast<zkPlayerStart*>(gameLocal.FindEntity("start"));
    ASSERT_NE(start, nullptr);
    // Drops whatever was sent while the map and the player came up, so the teleport's message is
    // the only one counted.
    network.sent.clear();
    start->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    ASSERT_EQ(network.sent.size(), 1u);
    zkBitMsg in;
    in.Init(network.sent[0].data(), static_cast<int>(network.sent[0].size()));
    // Init only attaches the buffer. The size says how many of its bytes are filled and may be
    // read.
    in.SetSize(static_cast<int>(network.sent[0].size()));
    // The reads must follow the order and widths in which the event was written: type, spawn id,
    // event number, a 32-bit field that is skipped, payload length and payload. The length is in
    // whole bytes, so 12 bits give (12 + 7) / 8 = 2.
    EXPECT_EQ(in.ReadBits(8), GAME_RELIABLE_MESSAGE_EVENT);
    EXPECT_EQ(in.ReadBits(32), gameLocal.GetSpawnId(start));
    EXPECT_EQ(in.ReadBits(8), zkPlayerStart::EVENT_TELEPORTPLAYER);
    in.ReadBits(32);
    EXPECT_EQ(in.ReadBits(8), (GENTITYNUM_BITS + 7) / 8) << "payload bytes";
    EXPECT_EQ(in.ReadBits(GENTITYNUM_BITS), player->entityNumber);
}

// The plain target is passed over, which leaves three candidates in the order of the target keys.
TEST_F(PlayerStarts, ARandomPathPicksAmongPathCornersWithOneDrawOfTheGenerator) {
    StartTinyMap();
    SpawnClass<zkPathCorner>({{"name", "pc_a"}});
    SpawnClass<zkPathCorner>({{"name", "pc_b"}});
    SpawnTarget("not_a_corner");
    SpawnClass<zkPathCorner>({{"name", "pc_c"}});
    auto* from = SpawnClass<zkPathCorner>(
        {{"target", "pc_a"}, {"target1", "not_a_corner"}, {"target2", "pc_b"}, {"target3", "pc_c"}});
    auto* deadEnd = SpawnClass<zkPathCorner>({{"target", "not_a_corner"}});
    Frame();
    const char* corners[] = {"pc_a", "pc_b", "pc_c"};
    for (unsigned int seed : {1u, 77u, 123456789u}) {
        gameLocal.random = seed;
        // Repeats one step of the generator, then takes the low 15 bits modulo the three corners.
        // Seed 1 gives 69070, of which 3534 remains, and 3534 % 3 = 0 picks pc_a. Seed 77 leaves
        // 9898 and picks pc_b. The multiplication is unsigned, so it wraps without harm for the
        // large seed.
        const int expected = static_cast<int>(((seed * 69069u + 1u) & 0x7fffu) % 3u);
        zkPathCorner* picked = from->RandomPath(nullptr);
        ASSERT_NE(picked, nullptr);
        EXPECT_STREQ(picked->GetName(), corners[expected]) << seed;
        EXPECT_EQ(gameLocal.random, seed * 69069u + 1u) << "one step";
    }
    // A corner with no corner among its targets must leave the generator alone, or a dead end
    // would shift the random numbers that follow it.
    const unsigned int before = gameLocal.random;
    EXPECT_EQ(deadEnd->RandomPath(nullptr), nullptr);
    EXPECT_EQ(gameLocal.random, before) << "no draw without a candidate";
    EXPECT_TRUE(from->RespondsTo(*Event("randomPath")));
}

// The expected string is a red box around the corner at 10 20 30: 4 units to each side, 8 down and
// 64 up, so z runs from 22 to 94. It must be missing while ai_showPaths is off, even with
// developer set.
TEST_F(PlayerStarts, PathCornersAreMarkedWhileTheCvarIsSet) {
    StartWithPlayer();
    SpawnClass<zkPathCorner>({{"origin", "10 20 30"}});
    const ScopedCVarValue developerOn(developer, 1);
    Frame();
    EXPECT_EQ(std::count(renderWorld.drawn.begin(), renderWorld.drawn.end(), "bounds 1 0 0 1 6 16 22 14 24 94"), 0);
    const ScopedCVarValue showPaths(ai_showPaths, 1);
    Frame();
    EXPECT_EQ(std::count(renderWorld.drawn.begin(), renderWorld.drawn.end(), "bounds 1 0 0 1 6 16 22 14 24 94"), 1);
}

// "force" is what sets the think flag, and a text without it neither thinks nor is drawn. The
// arrow is blue and runs from the text's origin to that of its target.
TEST_F(PlayerStarts, AForcedTextIsDrawnWithArrowsToItsTargets) {
    StartTinyMap();
    SpawnClass<RecordingTarget>({{"name", "aim"}, {"origin", "0 50 0"}});
    auto* hidden = SpawnClass<zkTextEntity>({{"text", "quiet"}, {"origin", "1 2 3"}});
    auto* text =
        SpawnClass<zkTextEntity>({{"text", "look here"}, {"force", "1"}, {"origin", "5 6 7"}, {"target", "aim"}});
    Frame();
    EXPECT_EQ(hidden->thinkFlags & THINK_GENERAL, 0);
    EXPECT_NE(text->thinkFlags & THINK_GENERAL, 0);
    const auto& drawn = renderWorld.drawn;
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "text look here at 5 6 7"), 1);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "arrow 0 0 1 1 5 6 7 to 0 50 0"), 1);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "text quiet at 1 2 3"), 0);
}

TEST_F(PlayerStarts, APlayerOrientedTextFacesTheViewAndWithoutAPlayerItsOwnAxis) {
    TextAxisWorld<FakeRenderWorld>& world = textWorld;
    StartGame();
    // The map is started by hand because it needs the render world that records text axes, where
    // StartTinyMap would use the fixture's own.
    gameLocal.InitFromMap("maps/tiny", &world, &soundWorld, false, false, 0);
    auto* text = SpawnClass<zkTextEntity>({{"text", "hi"}, {"force", "1"}, {"playerOriented", "1"}, {"angle", "30"}});
    Frame();
    ASSERT_FALSE(world.axes.empty());
    // The last recorded axis is the one from the latest frame. With no local player to face, the
    // text falls back to its own axis, turned by its "angle" of 30.
    EXPECT_TRUE(SameAxis(world.axes.back(), text->GetPhysics()->GetAxis())) << "no local player";
    gameLocal.SpawnPlayer(0);
    zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    // Pitch and yaw both differ from the text's own facing, so a match with the view's matrix
    // cannot come from the entity's axis.
    player->SetViewAngles(zkAngles(10.0f, 120.0f, 0.0f));
    Frame();
    EXPECT_TRUE(SameAxis(world.axes.back(), zkAngles(10.0f, 120.0f, 0.0f).ToMat3()));
}

// The entities are looked up by name after the load, and "start" is the map's own player start.
// The holder must come back as never dormant, and the closing frame shows that the restored map
// still runs.
TEST_F(PlayerStarts, SavesKeepTheTextAndItsOrientationAndTheStartsStage) {
    StartTinyMap();
    SpawnClass<zkTextEntity>({{"name", "sign"}, {"text", "exit"}, {"playerOriented", "1"}});
    SpawnClass<zkSpawnableEntity>({{"name", "holder"}});
    const std::string saved = Save();
    ASSERT_EQ(LoadError(saved), "");
    auto* sign = static_cast<zkTextEntity*>(gameLocal.FindEntity("sign"));
    ASSERT_NE(sign, nullptr);
    EXPECT_STREQ(sign->GetText(), "exit");
    EXPECT_TRUE(sign->IsPlayerOriented());
    auto* holder = gameLocal.FindEntity("holder");
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(holder->entityFlags.neverDormant);
    auto* start = static_cast<zkPlayerStart*>(gameLocal.FindEntity("start"));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->GetTeleportStage(), 0);
    Frame();
}

}  // namespace
