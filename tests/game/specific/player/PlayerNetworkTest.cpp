// The game player's network form, carried from one player (the server's
// state) into another (a client's copy): the fields that travel, the
// transitions a client runs once each (death, respawn, pain), what a hitch
// skips, the spirit flag waiting for its weapon, the ammunition other
// clients see, the owner's private record, and the events a client runs,
// among them the attacker notice carried from the server to the victim's client.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "baselib/message/BitMsg.h"
#include "framework/DeclManager.h"
#include "game/multiplayer/MultiplayerGame.h"
#include "game/specific/player/Player.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/net/MultiplayerFixture.h"
#include "tests/game/support/CarrySnapshot.h"
#include "tests/game/support/HudDouble.h"
#include "tests/game/support/ScopedNetworkSystem.h"
#include "tests/game/support/SnapshotBuffer.h"
#include "tests/support/TestHost.h"

namespace {

class PlayerNetwork : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        StartTinyMap();
        server = playertest::SpawnedPlayer(0);
        client = playertest::SpawnedPlayer(1);
        ASSERT_NE(server, nullptr);
        ASSERT_NE(client, nullptr);
        gameLocal.localClientNum = 0;
        gameLocal.isMultiplayer = true;
    }

    void TearDown() override {
        gameLocal.isMultiplayer = false;
        gameLocal.gameType = zkMultiplayerGame::GAME_SP;
        GameWorldTest::TearDown();
    }

    // Carries the server player's snapshot into the client's copy as the snapshot of that sequence.
    int Carry(int sequence) {
        client->lastSnapshotSequence = sequence;
        return CarrySnapshot(*server, *client);
    }

    // The client's copy as it stands after a first, ordinary snapshot.
    void Settle() { Carry(1); }

    // What was printed since the mark.
    std::string OutputSince(size_t mark) const { return Output().substr(mark); }

    playertest::PlayerCVarDefaults cvars;
    wqPlayer* server = nullptr;
    wqPlayer* client = nullptr;
};

TEST_F(PlayerNetwork, TheRecordCarriesThePlayersStateAndItsIconBitsLast) {
    server->idealWeapon = 7;
    server->inventory.weapons = 0x8001;  // the highest slot's bit survives: the mask is unsigned
    server->inventory.maxHealth = 150;
    server->spectator = 33;
    server->weaponGone = true;
    server->isLagged = true;
    server->isChatting = true;
    server->SetEyeHeight(40.0f);
    Settle();
    EXPECT_EQ(client->health, server->health);
    EXPECT_EQ(client->idealWeapon, 7);
    EXPECT_EQ(client->inventory.weapons, 0x8001);
    EXPECT_EQ(client->inventory.maxHealth, 150);
    EXPECT_EQ(client->spectator, 33);
    EXPECT_TRUE(client->weaponGone);
    EXPECT_TRUE(client->isLagged);
    EXPECT_TRUE(client->isChatting);
    EXPECT_FLOAT_EQ(client->zkActor::GetEyeHeight(), 40.0f) << "the wanted eye height; the view glides to it";

    // The two icon bits end the record.
    SnapshotBuffer buffer;
    server->isLagged = true;
    server->isChatting = false;
    server->WriteToSnapshot(buffer.Writing());
    buffer.msg.RestartReading();
    for (int toSkip = buffer.msg.GetNumBitsWritten() - 2; toSkip > 0;) {
        const int step = toSkip > 31 ? 31 : toSkip;
        buffer.msg.ReadBits(step);
        toSkip -= step;
    }
    EXPECT_EQ(buffer.msg.ReadBits(1), 1) << "lagged";
    EXPECT_EQ(buffer.msg.ReadBits(1), 0) << "not chatting";
}

// A crouch seen on a client that gets a snapshot every third frame: each brings the server's eye-height blend (where
// it started, where it is, how far along), and the eye height read after it leaves that blend going. The client's
// eye then glides down with the server's, off it only by the fraction's few bits on the wire, instead of starting
// its glide anew from wherever each snapshot found it (lagging some 4 units, then leaping back at the next one).
TEST_F(PlayerNetwork, AClientsEyeGlidesWithTheServersThroughTheSnapshots) {
    constexpr float STANDING = 68.0f;
    constexpr float CROUCHED = 32.0f;
    constexpr float FRAME_SECONDS = 0.016f;
    constexpr int FRAMES_A_SNAPSHOT = 3;
    constexpr float WIRE_ROUNDING = 1.0f;  // the 9-bit fraction's rounding, in units of eye height
    TestHost().cvarSystem.Set("timescale", "1");
    for (wqPlayer* player : {server, client}) {
        player->cameraInterpolator.SetInterpolationTypeAndRate(1.3f, 1);
        player->SetEyeHeight(STANDING);
        player->cameraInterpolator.Evaluate(1.0f);
        ASSERT_FLOAT_EQ(player->GetEyeHeight(), STANDING);
    }
    Settle();
    server->SetEyeHeight(CROUCHED);
    float last = STANDING;
    for (int frame = 0; frame < 30; frame++) {
        if (frame % FRAMES_A_SNAPSHOT == 0) {
            Carry(frame / FRAMES_A_SNAPSHOT + 2);
        }
        server->cameraInterpolator.Evaluate(FRAME_SECONDS);
        client->cameraInterpolator.Evaluate(FRAME_SECONDS);
        EXPECT_NEAR(client->GetEyeHeight(), server->GetEyeHeight(), WIRE_ROUNDING) << "frame " << frame;
        EXPECT_LE(client->GetEyeHeight(), last) << "frame " << frame;
        last = client->GetEyeHeight();
    }
    EXPECT_FLOAT_EQ(client->GetEyeHeight(), CROUCHED);
    EXPECT_FLOAT_EQ(client->zkActor::GetEyeHeight(), CROUCHED);
}

// A view float that is no number, infinite or absurd fails the client's read with the game error of a bad
// snapshot, so it never reaches the view; a sound record is taken and the client plays a frame on it.
TEST_F(PlayerNetwork, AViewFloatThatIsNoUsableNumberFailsTheSnapshotAndASoundOneIsTaken) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        zkAngles delta;
        zkAngles local;
        float eyeHeight;
        bool refused;
    } cases[] = {
        {"a sound view", zkAngles(5.0f, 10.0f, 0.0f), zkAngles(-20.0f, 45.0f, 0.0f), 50.0f, false},
        {"a delta angle that is no number", zkAngles(nan, 1.0f, 0.0f), zkAngles(0, 45.0f, 0), 50.0f, true},
        {"an absurd delta angle", zkAngles(0, 0, 1e30f), zkAngles(0, 45.0f, 0), 50.0f, true},
        {"an infinite view angle", zkAngles(0, 10.0f, 0), zkAngles(0.0f, inf, 0.0f), 50.0f, true},
        {"an infinite eye height", zkAngles(0, 10.0f, 0), zkAngles(0, 45.0f, 0), -inf, true},
        {"an eye height that is no number", zkAngles(0, 10.0f, 0), zkAngles(0, 45.0f, 0), nan, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->SetDeltaViewAngles(c.delta);
        server->SetLocalViewAngles(c.local);
        server->SetLocalViewAxis(zkAngles(-20.0f, 45.0f, 0.0f).ToMat3());
        server->zkActor::SetEyeHeight(c.eyeHeight);
        const std::string error = SnapshotReadError([&] { Carry(2); });
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(error, "");
        EXPECT_FLOAT_EQ(client->GetDeltaViewAngles().yaw, 10.0f);
        EXPECT_FLOAT_EQ(client->GetLocalViewAngles().yaw, 45.0f);
        EXPECT_FLOAT_EQ(client->zkActor::GetEyeHeight(), 50.0f);
        Frame();
        EXPECT_TRUE(client->GetLocalViewAxis()[0].IsFinite());
        EXPECT_TRUE(client->GetRenderEntity()->origin.IsFinite());
    }
}

TEST_F(PlayerNetwork, OtherPlayersAmmunitionReadsPlentyButTheOwnersIsLeftAlone) {
    server->inventory.ammo[3] = 12;
    gameLocal.isClient = true;
    Settle();
    for (int type = 0; type < zkInventory::MAX_AMMO_TYPES; type++) {
        EXPECT_EQ(client->inventory.ammo[type], 999) << "type " << type << " of a player without a weapon";
    }
    gameLocal.localClientNum = 1;
    client->inventory.ammo[3] = 5;
    Carry(2);
    gameLocal.isClient = false;
    EXPECT_EQ(client->inventory.ammo[3], 5) << "the owner's counts come in its private record";
}

// Another player's held weapon brings the counts of its two ammunition types; every other type reads plenty.
TEST_F(PlayerNetwork, OtherPlayersHeldWeaponCarriesTheCountsOfItsTwoTypes) {
    decls.AddDefinitions(R"(entityDef net_weapon { "spawnclass" "wqWeapon" })");
    zkDict args;
    args.Set("classname", "net_weapon");
    zkEntity* held = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &held));
    constexpr int WEAPON = 2;
    constexpr int PRIMARY = 3;
    constexpr int ALTERNATE = 5;
    for (wqPlayer* p : {server, client}) {
        p->weapon = gameLocal.HandleOf(held);
        p->currentWeapon = WEAPON;
        p->fireInfo[WEAPON].ammoType = PRIMARY;
        p->altFireInfo[WEAPON].ammoType = ALTERNATE;
    }
    server->inventory.ammo[PRIMARY] = 12;
    server->inventory.ammo[ALTERNATE] = 7;
    server->inventory.ammo[4] = 30;
    gameLocal.isClient = true;
    Settle();
    gameLocal.isClient = false;
    for (int type = 0; type < zkInventory::MAX_AMMO_TYPES; type++) {
        const int expected = type == PRIMARY ? 12 : (type == ALTERNATE ? 7 : 999);
        EXPECT_EQ(client->inventory.ammo[type], expected) << "type " << type;
    }
}

TEST_F(PlayerNetwork, ADeathSeenInSequenceRunsOnceWithoutTheInstantSkin) {
    Settle();
    server->health = 0;
    Carry(2);
    EXPECT_EQ(client->health, 0);
    EXPECT_EQ(client->ScriptFlag(zkPlayer::AI_DEAD), 1.0f);
    EXPECT_TRUE(client->IsHidden());
    EXPECT_FALSE(client->doingDeathSkin) << "the skin starts with the death skin update, not at once";
    EXPECT_EQ(client->minRespawnTime, gameLocal.time + 500);
    EXPECT_EQ(client->maxRespawnTime, gameLocal.time + 10500);

    // The next snapshot of the same death runs nothing again.
    client->minRespawnTime = 0;
    Carry(3);
    EXPECT_EQ(client->minRespawnTime, 0);
}

TEST_F(PlayerNetwork, ADeathSeenAfterAHitchAppliesTheSkinAtOnce) {
    Settle();
    server->health = -20;
    Carry(5);
    EXPECT_EQ(client->ScriptFlag(zkPlayer::AI_DEAD), 1.0f);
    EXPECT_TRUE(client->doingDeathSkin);
    EXPECT_FLOAT_EQ(client->renderEntity.materialParms[7], static_cast<float>(gameLocal.time) * 0.001f - 2.0f);
}

// The death sounds have no shaders here; their repeat slots show which one was asked for at this time. This game's
// models are counted from the default one: every model but 0 has the female voice, and a hitch plays neither.
TEST_F(PlayerNetwork, ADeathSeenPlaysTheVoiceOfTheModelUnlessAfterAHitch) {
    struct Case {
        const char* modelNum;
        int jump;
        const char* heard;
    };
    const Case cases[] = {
        {"0", 1, "snd_death"}, {"1", 1, "snd_death_female"}, {"2", 1, "snd_death_female"},
        {"15", 1, "snd_death_female"}, {"1", 4, nullptr}, {"0", 4, nullptr},
    };
    for (const char* key : {"snd_death", "snd_death_female"}) {
        client->spawnArgs.Set(key, key);
        client->spawnArgs.Set((std::string("min_") + key).c_str(), "0.001");
    }
    int sequence = 1;
    Settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("model ") + c.modelNum + " jump " + std::to_string(c.jump));
        gameLocal.userInfo[client->entityNumber].Set("ui_modelNum", c.modelNum);
        client->GetSoundRepeatTimes()->Clear();
        server->health = 0;
        sequence += c.jump;
        Carry(sequence);
        ASSERT_EQ(client->ScriptFlag(zkPlayer::AI_DEAD), 1.0f);
        for (const char* key : {"snd_death", "snd_death_female"}) {
            const bool heard = c.heard != nullptr && std::string(c.heard) == key;
            EXPECT_EQ(client->GetSoundRepeatTimes()->GetInt(key, "-1") == gameLocal.time, heard) << key;
        }
        server->health = 100;
        Carry(++sequence);
        ASSERT_FALSE(client->IsHidden());
    }
}

// The client's copy drops the pilot's animation prefix and every joint bend it had when the death arrives.
TEST_F(PlayerNetwork, ADeathSeenClearsTheAnimationPrefixAndTheJointBends) {
    Settle();
    client->ProcessEvent(zkEventDef::FindEvent("setAnimPrefix"), "pilot");
    client->animator.SetJointPos(0, JMOD_WORLD, zkVec3(1.0f, 2.0f, 3.0f));
    ASSERT_STREQ(client->GetAnimPrefix(), "pilot");
    ASSERT_GT(client->animator.JointMods().Num(), 0);
    server->health = 0;
    Carry(2);
    EXPECT_EQ(client->ScriptFlag(zkPlayer::AI_DEAD), 1.0f);
    EXPECT_STREQ(client->GetAnimPrefix(), "");
    EXPECT_EQ(client->animator.JointMods().Num(), 0);
}

TEST_F(PlayerNetwork, ARespawnSeenShowsThePlayerAgainOnce) {
    Settle();
    server->health = 0;
    Carry(2);
    ASSERT_TRUE(client->IsHidden());
    server->health = 100;
    Carry(3);
    EXPECT_EQ(client->health, 100);
    EXPECT_FALSE(client->IsHidden());
    EXPECT_EQ(client->ScriptFlag(zkPlayer::AI_DEAD), 0.0f);
    EXPECT_FALSE(client->IsActiveAF());
}

TEST_F(PlayerNetwork, PainWithoutItsDamageDefWarnsWithTheIndexAndAHitchSkipsIt) {
    Settle();
    // None, the first index past this machine's definitions, and the highest the field (signed, of the width the
    // game chose) holds name no definition here.
    const int defs = declManager->GetNumDecls(DECL_ENTITYDEF);
    const int missing = (1 << (-gameLocal.entityDefIndexBits - 1)) - 1;
    ASSERT_GT(missing, defs);
    int health = 100;
    int sequence = 1;
    for (const int index : {-1, defs, missing}) {
        SCOPED_TRACE("index " + std::to_string(index));
        server->lastDamageDefIndex = index;
        client->lastDmgTime = -1;
        health -= 10;
        server->health = health;
        const size_t before = Output().size();
        Carry(++sequence);
        EXPECT_NE(OutputSince(before).find("NET: no damage def for damage feedback '" + std::to_string(index) + "'"),
                  std::string::npos);
        EXPECT_EQ(client->lastDmgTime, gameLocal.time);
        EXPECT_EQ(client->health, health);
    }
    Frame();
    EXPECT_GT(client->health, 0);

    client->lastDmgTime = -1;
    server->health = 30;
    const size_t mark = Output().size();
    Carry(sequence + 7);
    EXPECT_EQ(OutputSince(mark).find("no damage def"), std::string::npos) << "a hitch skips the feedback";
    EXPECT_EQ(client->lastDmgTime, gameLocal.time);
}

TEST_F(PlayerNetwork, TheSpiritFlagWaitsForItsWeaponButTurningOffIsAtOnce) {
    server->weapon = 0;
    client->weapon = 0;
    Settle();
    ASSERT_EQ(client->GetWeaponEntity(), nullptr);
    server->spiritWalking = true;
    Carry(2);
    EXPECT_FALSE(client->spiritWalking) << "no weapon entity yet";

    client->spiritWalking = true;
    server->spiritWalking = false;
    Carry(3);
    EXPECT_FALSE(client->spiritWalking);
}

TEST_F(PlayerNetwork, TheHitBitSetsTheLastHitTimeWhenItFlips) {
    Settle();
    const bool before = client->lastHitToggle;
    server->lastHitToggle = !before;
    gameLocal.clientFrameTime = gameLocal.time + 48;
    Carry(2);
    EXPECT_EQ(client->lastHitTime, gameLocal.clientFrameTime);
    EXPECT_EQ(client->lastHitToggle, !before);
}

TEST_F(PlayerNetwork, ThePrivateRecordKeepsAmmunitionTheClientSpentSinceTheSnapshot) {
    server->inventory.ammo[2] = 40;
    server->inventory.weapons = 0x8000;
    server->bobCycle = 200;
    server->scopeView = true;
    server->viewSensitivity = 0.5f;
    SnapshotBuffer buffer;
    server->WritePlayerStateToSnapshot(buffer.Writing());

    client->inventory.ammo[2] = 38;
    client->inventory.ammoPredictTime = gameLocal.time + 100;
    client->ReadPlayerStateFromSnapshot(buffer.Reading());
    EXPECT_EQ(client->inventory.ammo[2], 38) << "a shot newer than the snapshot";
    EXPECT_EQ(client->inventory.weapons, 0x8000);
    EXPECT_EQ(client->bobCycle, 200);
    EXPECT_TRUE(client->scopeView);
    EXPECT_FLOAT_EQ(client->viewSensitivity, 0.5f);

    client->inventory.ammoPredictTime = gameLocal.time;
    client->ReadPlayerStateFromSnapshot(buffer.Reading());
    EXPECT_EQ(client->inventory.ammo[2], 40);
}

// The private record's zoom blend and mouse sensitivity are checked as every snapshot float is (the blend's
// times against the bound on times, so a zoom started late in a long map is taken); a record cut short reads
// its last float as all ones, no number, and fails the read too.
TEST_F(PlayerNetwork, APrivateRecordFloatThatIsNoUsableNumberOrCutShortFailsTheSnapshot) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        float startTime;
        float duration;
        float endValue;
        float sensitivity;
        int bytesCut;
        bool refused;
    } cases[] = {
        {"a sound zoom", 0.0f, 300.0f, 30.0f, 0.5f, 0, false},
        {"a zoom started late in a long map", 2.0e9f, 300.0f, 30.0f, 0.5f, 0, false},
        {"a record cut short", 0.0f, 300.0f, 30.0f, 0.5f, 1, true},
        {"a zoom start time that is no number", nan, 300.0f, 30.0f, 0.5f, 0, true},
        {"an absurdly long zoom", 0.0f, 1e30f, 30.0f, 0.5f, 0, true},
        {"an infinite field of view", 0.0f, 300.0f, -INFINITY, 0.5f, 0, true},
        {"a sensitivity that is no number", 0.0f, 300.0f, 30.0f, nan, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->scopeView = true;
        server->fovInterp.Init(c.startTime, c.duration, 90.0f, c.endValue);
        server->viewSensitivity = c.sensitivity;
        SnapshotBuffer buffer;
        server->WritePlayerStateToSnapshot(buffer.Writing());
        client->scopeView = false;
        client->viewSensitivity = 1.0f;
        client->fovInterp.Init(0.0f, 0.0f, 90.0f, 90.0f);
        buffer.msg.SetSize(buffer.msg.GetSize() - c.bytesCut);
        const std::string error = SnapshotReadError([&] { client->ReadPlayerStateFromSnapshot(buffer.Reading()); });
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(error, "");
        EXPECT_TRUE(client->scopeView);
        EXPECT_FLOAT_EQ(client->viewSensitivity, 0.5f);
        EXPECT_FLOAT_EQ(client->fovInterp.startTime, c.startTime);
        EXPECT_FLOAT_EQ(client->fovInterp.endValue, 30.0f);
        Frame();
        EXPECT_TRUE(client->GetRenderEntity()->origin.IsFinite());
    }
}

// The private record's float word is checked as every snapshot float is.
TEST_F(PlayerNetwork, APrivateFloatWordThatIsNoUsableNumberFailsTheSnapshot) {
    const struct {
        float word;
        bool refused;
    } cases[] = {{0.5f, false}, {std::numeric_limits<float>::quiet_NaN(), true}, {-INFINITY, true}, {1e30f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        server->playerStateWordB = c.word;
        SnapshotBuffer buffer;
        server->WritePlayerStateToSnapshot(buffer.Writing());
        client->playerStateWordB = 0.0f;
        const std::string error = SnapshotReadError([&] { client->ReadPlayerStateFromSnapshot(buffer.Reading()); });
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(error, "");
        EXPECT_EQ(client->playerStateWordB, c.word);
        Frame();
        EXPECT_TRUE(client->GetRenderEntity()->origin.IsFinite());
    }
}

TEST_F(PlayerNetwork, AnAmmunitionCountTooLargeForItsFieldIsSentAsTheMost) {
    server->inventory.ammo[1] = 5000;
    SnapshotBuffer buffer;
    server->WritePlayerStateToSnapshot(buffer.Writing());
    client->ReadPlayerStateFromSnapshot(buffer.Reading());
    EXPECT_EQ(client->inventory.ammo[1], 1023);
}

// An entity event's payload: one 32-bit spawn identifier.
struct EventPayload {
    uint8_t bytes[16] = {};
    zkBitMsg msg;
    explicit EventPayload(int value) {
        msg.Init(bytes, sizeof(bytes));
        msg.WriteBits(value, 32);
        msg.RestartReading();
    }
};

TEST_F(PlayerNetwork, AHitOnATeamMateLeavesTheVictimsShaderAlone) {
    gameLocal.gameType = zkMultiplayerGame::GAME_TDM;
    client->renderEntity.materialParms[3] = 0.9f;
    EventPayload payload(gameLocal.GetSpawnId(client));
    ASSERT_EQ(server->GetTeam(), client->GetTeam());
    EXPECT_TRUE(server->ClientReceiveEvent(12, gameLocal.time, payload.msg));
    EXPECT_FLOAT_EQ(client->renderEntity.materialParms[3], 0.9f);
}

TEST_F(PlayerNetwork, AHitOnAnEnemyShadesTheVictimByItsHealth) {
    struct Case {
        int health;
        float shade;
    };
    for (const Case& c : {Case{150, 0.0f}, Case{100, 0.25f}, Case{76, 0.25f}, Case{75, 0.5f}, Case{26, 0.5f},
                          Case{25, 0.75f}}) {
        client->health = c.health;
        EventPayload payload(gameLocal.GetSpawnId(client));
        EXPECT_TRUE(server->ClientReceiveEvent(12, gameLocal.time, payload.msg));
        EXPECT_FLOAT_EQ(client->renderEntity.materialParms[3], c.shade) << "health " << c.health;
        EXPECT_FLOAT_EQ(client->renderEntity.materialParms[5], -2.0f * gameLocal.time / 1000.0f);
    }
    EventPayload nobody(12345);
    EXPECT_TRUE(server->ClientReceiveEvent(12, gameLocal.time, nobody.msg)) << "an unknown victim is ignored";
}

TEST_F(PlayerNetwork, ThePickupNoticeFiresTheHudPulses) {
    HudDouble hudGui;
    server->hud = &hudGui;
    uint8_t bytes[16] = {};
    zkBitMsg msg;
    msg.Init(bytes, sizeof(bytes));
    msg.WriteBits(zkPlayer::PICKUP_HEALTH_PULSE | zkPlayer::PICKUP_AMMO_PULSE | zkPlayer::PICKUP_ITEM_NOTICE, 6);
    msg.WriteBits(0, 32);  // no live item: only the pulses
    msg.RestartReading();
    EXPECT_TRUE(server->ClientReceiveEvent(11, gameLocal.time, msg));
    EXPECT_EQ(hudGui.events, (std::vector<std::string>{"healthPulse", "ammoPulse"}));
    EXPECT_EQ(msg.GetNumBitsRead(), 38) << "the whole payload was read";
    server->hud = nullptr;
}

// The server names the attacker to the victim's own client, whose copy of the player records it for its HUD.
TEST_F(PlayerNetwork, TheVictimsClientLearnsWhoHurtItsPlayer) {
    mptest::RecordingNetwork network;
    ScopedNetworkSystem networkSwap(network);
    gameLocal.isServer = true;
    client->RecordAttacker(server);
    server->RecordAttacker(client);
    gameLocal.isServer = false;
    ASSERT_EQ(network.server.size(), 1u) << "the server's own player needs no message";
    EXPECT_EQ(network.server[0].to, client->entityNumber) << "only the victim's client hears of it";
    EXPECT_EQ(network.server[0].Type(), GAME_RELIABLE_MESSAGE_EVENT);

    for (wqPlayer::attackerSlot_t& slot : client->attackerSlots) {
        slot = {};
    }
    std::vector<uint8_t> bytes = network.server[0].bytes;
    zkBitMsg message;
    message.Init(bytes.data(), static_cast<int>(bytes.size()));
    message.SetSize(static_cast<int>(bytes.size()));
    gameLocal.ClientProcessReliableMessage(client->entityNumber, message);
    gameLocal.ClientDeliverEvents();
    gameLocal.isClient = false;
    networkSwap.Restore();
    EXPECT_EQ(client->attackerSlots[0].handle, gameLocal.HandleOf(server));
    EXPECT_EQ(client->attackerSlots[0].time, gameLocal.time);
    EXPECT_EQ(network.server.size(), 1u) << "a client sends nothing on";

    EventPayload nobody(12345);
    for (wqPlayer::attackerSlot_t& slot : client->attackerSlots) {
        slot = {};
    }
    EXPECT_TRUE(client->ClientReceiveEvent(14, gameLocal.time, nobody.msg)) << "an unknown attacker is ignored";
    EXPECT_EQ(client->attackerSlots[0].handle, 0);
}

}  // namespace
