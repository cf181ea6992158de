// The multiplayer bot: its command written into its slot before the player
// reads it, its heading and the turn at a wall, the crouch timer, a dead bot's clicks and its asking to respawn,
// its choice of enemy, and the command and spectating bit its snapshot
// carries for clients to predict with.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "baselib/geometry/Bounds.h"
#include "collision/CollisionModel.h"
#include "game/specific/player/ArtificialPlayer.h"
#include "game/specific/spirit/DeathProxies.h"
#include "tests/game/net/MultiplayerFixture.h"
#include "tests/game/support/CarrySnapshot.h"
#include "tests/game/support/GameFakes.h"

namespace {

// Lines of sight on the tiny map: its one brush (x 0..400, y 0..64, z 0..64,
// the world model at the origin) stops a line, and every other model is a
// ball of 16 units around its origin; the game's fake collision hits nothing.
class SightCollision : public FakeCollisionModelManager {
public:
    static constexpr float BODY_RADIUS = 16.0f;
    void Translation(traceResult_t* results, const zkVec3& start, const zkVec3& end, const zkTraceModel*,
                     const zkMat3& trmAxis, int, zkCollisionModel*, const zkVec3& modelOrigin,
                     const zkMat3&) override {
        *results = traceResult_t{};
        results->fraction = modelOrigin == vec3Zero ? BrushEntry(start, end) : BallEntry(start, end, modelOrigin);
        results->endpos = start + (end - start) * results->fraction;
        results->endAxis = trmAxis;
    }

private:
    static float BrushEntry(const zkVec3& start, const zkVec3& end) {
        const zkBounds brush(zkVec3(0, 0, 0), zkVec3(400, 64, 64));
        float scale = 1.0f;
        return brush.LineIntersection(start, end) && brush.RayIntersection(start, end - start, scale) ? scale : 1.0f;
    }
    static float BallEntry(const zkVec3& start, const zkVec3& end, const zkVec3& centre) {
        const zkVec3 dir = end - start;
        const float length = dir.Length();
        const float along = (centre - start) * dir / length;
        const float miss = (start + dir * (along / length) - centre).Length();
        if (miss > BODY_RADIUS || along < 0.0f) {
            return 1.0f;
        }
        return std::max(0.0f, (along - BODY_RADIUS) / length);
    }
};

class ArtificialPlayer : public mptest::MultiplayerTest {
protected:
    void SetUp() override {
        MultiplayerTest::SetUp();
        saved = collisionModelManager;
        collisionModelManager = &sight;
        decls.AddDefinitions(
            "entityDef player_artificial_mp {\n"
            "  \"inherit\" \"player_vider_mp\"\n"
            "  \"spawnclass\" \"wqArtificialPlayer\"\n"
            "  \"def_deathProxy_mp\" \"proxy_mp_death\"\n"
            "}\n"
            "entityDef proxy_mp_death { \"spawnclass\" \"wqMPDeathProxy\" \"scriptobject\" \"creature\" }\n"
            "entityDef damage_shot { \"damage\" \"500\" \"knockback\" \"0\" }\n");
    }

    void TearDown() override {
        collisionModelManager = saved;
        MultiplayerTest::TearDown();
    }

    wqArtificialPlayer* AddBot() {
        gameLocal.AddArtificialPlayer();
        for (int i = MAX_CLIENTS - 1; i >= 0; i--) {
            if (gameLocal.entities[i] != nullptr && gameLocal.entities[i]->IsType(wqArtificialPlayer::Type)) {
                return static_cast<wqArtificialPlayer*>(gameLocal.entities[i]);
            }
        }
        return nullptr;
    }

    // A deathmatch with a player and two bots: one plays, the other stands for a client's copy of it.
    void StartWithABotAndItsCopy(wqArtificialPlayer*& bot, wqArtificialPlayer*& copy) {
        StartServer(zkMultiplayerGame::GAME_DM);
        AddPlayer(0, "me");
        bot = AddBot();
        copy = AddBot();
        ASSERT_NE(bot, nullptr);
        ASSERT_NE(copy, nullptr);
    }

    // The tiny map's one brush fills x 0..400, y 0..64, z 0..64; the bot stands just beside it.
    static void Place(zkPlayer* p, const zkVec3& origin) { p->GetPhysics()->SetOrigin(origin); }
    static inline const zkVec3 BESIDE_BRUSH{-20.0f, 32.0f, 32.0f};

    SightCollision sight;
    zkCollisionModelManager* saved = nullptr;
};

TEST_F(ArtificialPlayer, ChoosesTheNearestVisibleLivingEnemyWithinReach) {
    StartServer(zkMultiplayerGame::GAME_DM);
    zkPlayer* far = AddPlayer(0, "far");
    zkPlayer* near = AddPlayer(1, "near");
    zkPlayer* hidden = AddPlayer(2, "hidden");
    wqArtificialPlayer* bot = AddBot();
    ASSERT_NE(bot, nullptr);
    Place(bot, BESIDE_BRUSH);
    Place(near, BESIDE_BRUSH + zkVec3(0, 0, 300));
    Place(far, BESIDE_BRUSH + zkVec3(-300, 0, 500));
    // Nearest of all, but inside the brush.
    Place(hidden, BESIDE_BRUSH + zkVec3(220, 0, 0));
    EXPECT_EQ(bot->FindEnemy(), near);
    near->health = 0;
    EXPECT_EQ(bot->FindEnemy(), far) << "the dead are no enemies";
    const zkVec3 away = zkVec3(-1, 0, 0);
    Place(far, BESIDE_BRUSH + away * wqArtificialPlayer::ENEMY_RANGE);
    EXPECT_EQ(bot->FindEnemy(), nullptr) << "exactly 4096 away is out of reach";
    Place(far, BESIDE_BRUSH + away * (wqArtificialPlayer::ENEMY_RANGE - 1.0f));
    EXPECT_EQ(bot->FindEnemy(), far);
}

// The bot looks at its enemy, whether the enemy stands above or below it: a look down is never taken for a look
// straight up. Each case plays in a lane of its own, so that nothing the bot fired before stands in its sight.
TEST_F(ArtificialPlayer, LooksUpOrDownAtItsEnemy) {
    StartServer(zkMultiplayerGame::GAME_DM);
    zkPlayer* enemy = AddPlayer(0, "enemy");
    wqArtificialPlayer* bot = AddBot();
    ASSERT_NE(bot, nullptr);
    gameLocal.time += USERCMD_MSEC;
    bot->Think();  // the first think takes the spawn angles
    bot->ServerSpectate(false);  // brought into play, as the rules do when it may play
    struct lookCase_t {
        const char* name;
        float height;
        float pitch;  // positive looks down
    };
    // The enemy 200 units away from the bot, at the height given: atan(height / 200).
    const lookCase_t cases[] = {
        {"above", 20.0f, -5.71f},
        {"below", -20.0f, 5.71f},
        {"far below", -200.0f, 45.0f},
    };
    float lane = 0.0f;
    for (const lookCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        lane += 300.0f;
        const zkVec3 at = BESIDE_BRUSH + zkVec3(0.0f, lane, 0.0f);
        Place(bot, at);
        Place(enemy, at + zkVec3(-200.0f, 0.0f, c.height));
        ASSERT_EQ(bot->FindEnemy(), enemy);
        gameLocal.time += USERCMD_MSEC;
        bot->Think();
        EXPECT_NEAR(bot->viewAngles.pitch, c.pitch, 0.05f);
        zkAngles off(0.0f, bot->viewAngles.yaw - 180.0f, 0.0f);
        EXPECT_NEAR(off.Normalize180().yaw, 0.0f, 0.05f) << bot->viewAngles.yaw;
    }
}

TEST_F(ArtificialPlayer, InTeamPlayTeamMatesAreNoEnemies) {
    StartServer(zkMultiplayerGame::GAME_TDM);
    wqArtificialPlayer* bot = AddBot();
    ASSERT_NE(bot, nullptr);
    const int botTeam = bot->GetTeam();
    zkPlayer* mate = AddPlayer(bot->entityNumber + 1, "mate", botTeam);
    zkPlayer* foe = AddPlayer(bot->entityNumber + 2, "foe", 1 - botTeam);
    ASSERT_EQ(mate->GetTeam(), botTeam);
    ASSERT_NE(foe->GetTeam(), botTeam);
    Place(bot, BESIDE_BRUSH);
    Place(mate, BESIDE_BRUSH + zkVec3(0, 0, 100));
    Place(foe, BESIDE_BRUSH + zkVec3(-400, 0, 300));
    EXPECT_EQ(bot->FindEnemy(), foe) << "the nearer team mate is passed over";
    foe->health = 0;
    EXPECT_EQ(bot->FindEnemy(), nullptr);
}

TEST_F(ArtificialPlayer, TakesTheLowestFreeSlotAndWritesItsCommandThere) {
    StartServer(zkMultiplayerGame::GAME_DM);
    AddPlayer(0, "me");
    wqArtificialPlayer* bot = AddBot();
    ASSERT_NE(bot, nullptr);
    EXPECT_EQ(bot->entityNumber, 1);
    EXPECT_STREQ(gameLocal.userInfo[1].GetString("ui_spectate"), "Play");

    gameLocal.frameNumber = 77;
    gameLocal.usercmds[1] = {};
    bot->Think();
    const userCommand_t& cmd = gameLocal.usercmds[1];
    EXPECT_EQ(cmd.gameFrame, 77);
    EXPECT_EQ(cmd.gameTime, gameLocal.time);
    EXPECT_EQ(cmd.forwardmove, 127);
    EXPECT_EQ(bot->usercmd.forwardmove, 127) << "the player read the bot's command in the same think";
}

// A client that has connected loads the map before it enters and gets its player: a bot added meanwhile
// takes another slot, so the entering client deletes no bot, and the slot is a bot's to take once the
// client has left.
TEST_F(ArtificialPlayer, LeavesTheSlotOfAClientThatHasConnectedButNotEntered) {
    StartServer(zkMultiplayerGame::GAME_DM);
    AddPlayer(0, "me");
    gameLocal.ServerClientConnect(1, "guid");
    wqArtificialPlayer* bot = AddBot();
    ASSERT_NE(bot, nullptr);
    EXPECT_EQ(bot->entityNumber, 2);

    gameLocal.ServerClientEnter(1);
    ASSERT_NE(Player(1), nullptr);
    EXPECT_FALSE(Player(1)->IsType(wqArtificialPlayer::Type));
    EXPECT_EQ(Player(2), bot) << "the entering client left the bot in its slot";

    gameLocal.ServerClientLeave(1);
    EXPECT_EQ(Player(1), nullptr);
    AddBot();
    ASSERT_NE(Player(1), nullptr);
    EXPECT_TRUE(Player(1)->IsType(wqArtificialPlayer::Type)) << "the slot the client left is free again";
}

// A bot in the slot of a client that was in the game and left enters the game as its own player:
// everybody is told it joined, as for a bot in a slot nobody held before.
TEST_F(ArtificialPlayer, InTheSlotOfAClientThatLeftIsAnnouncedAsItEnters) {
    StartServer(zkMultiplayerGame::GAME_DM);
    AddPlayer(0, "me");
    AddPlayer(1, "leaving");
    ASSERT_TRUE(State(1).inGame);
    gameLocal.ServerClientLeave(1);
    for (int slot : {1, 2}) {
        network.server.clear();
        AddBot();
        ASSERT_NE(Player(slot), nullptr);
        ASSERT_TRUE(Player(slot)->IsType(wqArtificialPlayer::Type));
        EXPECT_TRUE(State(slot).inGame);
        const std::vector<int> types = network.TypesTo(-1);
        EXPECT_EQ(std::count(types.begin(), types.end(), GAME_RELIABLE_MESSAGE_SPECIAL), 1)
            << "the bot in slot " << slot << " is announced once";
    }
}

// Bots join a team game on the smaller team, as joining clients do, so a match of bots alone starts.
TEST_F(ArtificialPlayer, JoinsTheSmallerTeamSoATeamMatchOfBotsStarts) {
    playertest::CVarRecord balance{g_balanceTDM, "1"};
    StartServer(zkMultiplayerGame::GAME_TDM);
    int perTeam[2] = {0, 0};
    for (int slot = 0; slot < 4; slot++) {
        AddBot();
        ASSERT_NE(Player(slot), nullptr);
        const int team = Player(slot)->GetTeam();
        ASSERT_TRUE(team == 0 || team == 1) << "bot " << slot;
        perTeam[team]++;
        EXPECT_LE(std::abs(perTeam[0] - perTeam[1]), 1) << "bot " << slot << " joined the larger team";
        EXPECT_STREQ(gameLocal.userInfo[slot].GetString("ui_team", "Red"), team == 0 ? "Red" : "Blue")
            << "bot " << slot;
    }
    EXPECT_EQ(perTeam[0], 2);
    EXPECT_TRUE(RunUntil(zkMultiplayerGame::COUNTDOWN)) << "state " << Rules().state;
}

// Alone, a bot runs on along its heading while the way is open; facing the brush within 64 units it jumps
// and takes the heading of the game's next random draw.
TEST_F(ArtificialPlayer, AloneItKeepsItsHeadingUntilAWallTurnsItAtRandom) {
    StartServer(zkMultiplayerGame::GAME_DM);
    wqArtificialPlayer* bot = AddBot();
    ASSERT_NE(bot, nullptr);
    gameLocal.time += USERCMD_MSEC;
    bot->Think();  // the first think takes the spawn angles
    struct headingCase_t {
        const char* name;
        float yaw;
        bool blocked;
    };
    const headingCase_t cases[] = {
        {"away from the brush", 180.0f, false},
        {"along the brush", 90.0f, false},
        {"at the brush", 0.0f, true},
    };
    for (const headingCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        Place(bot, BESIDE_BRUSH);
        bot->SetViewAngles(zkAngles(0.0f, c.yaw, 0.0f));
        unsigned int seed = gameLocal.random;
        seed = seed * 69069u + 1u;
        const int draw = static_cast<int>(seed & 0x7fffu) % 360;
        const float expectedYaw = c.blocked ? static_cast<float>(draw > 180 ? draw - 360 : draw) : c.yaw;
        gameLocal.time += USERCMD_MSEC;
        bot->Think();
        const userCommand_t& cmd = gameLocal.usercmds[bot->entityNumber];
        EXPECT_EQ(cmd.forwardmove, 127);
        EXPECT_EQ(cmd.upmove == 127, c.blocked);
        zkAngles off(0.0f, bot->GetLocalViewAngles().yaw - expectedYaw, 0.0f);
        EXPECT_NEAR(off.Normalize180().yaw, 0.0f, 0.01f) << bot->GetLocalViewAngles().yaw;
    }
}

TEST_F(ArtificialPlayer, CrouchTogglesOnARandomTimerOfUpToFourSeconds) {
    StartServer(zkMultiplayerGame::GAME_DM);
    AddPlayer(0, "me");
    wqArtificialPlayer* bot = AddBot();
    ASSERT_NE(bot, nullptr);
    bool crouched = bot->botCrouch;
    int toggles = 0;
    for (int frame = 0; frame < 2000; frame++) {
        gameLocal.time += USERCMD_MSEC;
        bot->Think();
        if (bot->botCrouch != crouched) {
            toggles++;
            crouched = bot->botCrouch;
            EXPECT_GE(bot->botCrouchToggleTime, gameLocal.time);
            EXPECT_LT(bot->botCrouchToggleTime, gameLocal.time + wqArtificialPlayer::CROUCH_TOGGLE_MS);
        }
        const int8_t up = gameLocal.usercmds[bot->entityNumber].upmove;
        EXPECT_TRUE(up == 127 || up == (bot->botCrouch ? -127 : 0)) << "frame " << frame;
    }
    // 32 s of play at most 4 s apart: at least 8 toggles.
    EXPECT_GE(toggles, 8);
}

TEST_F(ArtificialPlayer, ADeadBotClicksAttackOnAboutHalfItsFrames) {
    StartServer(zkMultiplayerGame::GAME_DM);
    AddPlayer(0, "me");
    wqArtificialPlayer* bot = AddBot();
    ASSERT_NE(bot, nullptr);
    int presses = 0;
    constexpr int FRAMES = 400;
    for (int frame = 0; frame < FRAMES; frame++) {
        bot->health = 0;
        gameLocal.time += USERCMD_MSEC;
        bot->Think();
        presses += (gameLocal.usercmds[bot->entityNumber].buttons & BUTTON_ATTACK) != 0 ? 1 : 0;
    }
    EXPECT_GT(presses, FRAMES / 4);
    EXPECT_LT(presses, FRAMES * 3 / 4);
}

// The player sees a dead bot's clicks as presses and releases, so the bot
// asks to respawn once it may, long before the respawn the game forces.
TEST_F(ArtificialPlayer, ADeadBotAsksToRespawnOnceItMayByItsClicks) {
    StartServer(zkMultiplayerGame::GAME_DM);
    AddPlayer(0, "me");
    wqArtificialPlayer* bot = AddBot();
    ASSERT_NE(bot, nullptr);
    bot->health = 0;
    bot->forceRespawn = false;
    const int diedAt = gameLocal.time;
    bot->minRespawnTime = diedAt + 500;
    bot->maxRespawnTime = diedAt + 10000;
    while (!bot->forceRespawn && gameLocal.time < bot->maxRespawnTime) {
        gameLocal.time += USERCMD_MSEC;
        bot->Think();
    }
    EXPECT_TRUE(bot->forceRespawn);
    EXPECT_GT(gameLocal.time, bot->minRespawnTime);
    EXPECT_LT(gameLocal.time, bot->minRespawnTime + 1000) << "the bot waited for the forced respawn";
}

// A bot never fetches ammunition: with every weapon it carries spent it
// kills itself and comes back with its spawn weapons, so a match of bots
// that all ran dry does not stand still. One shot left anywhere keeps it.
TEST_F(ArtificialPlayer, ABotWithEveryWeaponSpentKillsItselfToComeBackArmed) {
    decls.AddDefinitions(R"(
entityDef ammo_types { "ammo_none" "0" "ammo_sniper" "2" "ammo_bolts" "11" }
entityDef fire_bolts { "ammoType" "ammo_bolts" "ammoRequired" "1" }
entityDef fire_sniper { "ammoType" "ammo_sniper" "ammoRequired" "1" }
entityDef weaponobj_gun { "def_fireInfo" "fire_bolts" }
entityDef weaponobj_scope { "def_fireInfo" "fire_sniper" }
)");
    StartServer(zkMultiplayerGame::GAME_DM);
    AddPlayer(0, "me");
    wqArtificialPlayer* bot = AddBot();
    ASSERT_NE(bot, nullptr);
    StartMatch();
    ASSERT_FALSE(bot->spectating);
    ASSERT_GT(bot->health, 0);
    constexpr int BOLTS = 11;
    constexpr int SNIPER = 2;
    bot->inventory.weapons = 0;
    EXPECT_FALSE(bot->OutOfAmmunition()) << "a bot carrying no weapon has nothing to run out of";

    bot->spawnArgs.Set("def_weapon1", "weaponobj_gun");
    bot->spawnArgs.Set("def_weapon2", "weaponobj_scope");
    bot->inventory.weapons = 1 << 1 | 1 << 2;
    bot->inventory.ammo[BOLTS] = 0;
    bot->inventory.ammo[SNIPER] = 1;
    for (int frame = 0; frame < 10; frame++) {
        gameLocal.time += USERCMD_MSEC;
        bot->Think();
    }
    EXPECT_FALSE(bot->OutOfAmmunition());
    EXPECT_GT(bot->health, 0) << "one round left in the second weapon";

    bot->inventory.ammo[SNIPER] = 0;
    EXPECT_TRUE(bot->OutOfAmmunition());
    gameLocal.time += USERCMD_MSEC;
    bot->Think();
    EXPECT_LE(bot->health, 0) << "the spent bot killed itself";
    EXPECT_NE(Output().find(" died"), std::string::npos) << "the rules saw the death";
}

// A bot shot dead in a match is gone for good until it respawns: its body lies where it fell as a corpse, the bot
// itself is hidden, out of the way and waits out its respawn window, its weapon goes, and the shooter scores.
TEST_F(ArtificialPlayer, ABotShotDeadLeavesItsCorpseWaitsToRespawnAndCreditsTheShooter) {
    StartServer(zkMultiplayerGame::GAME_DM);
    zkPlayer* me = AddPlayer(0, "me");
    wqArtificialPlayer* bot = AddBot();
    ASSERT_NE(bot, nullptr);
    StartMatch();
    ASSERT_GT(bot->health, 0);
    const zkVec3 fellAt = bot->GetPhysics()->GetOrigin();
    const int fragsBefore = State(0).frags;
    bot->Damage(me, me, zkVec3(1, 0, 0), "damage_shot", 1.0f, zkEntity::NO_LOCATION);
    ASSERT_LE(bot->health, 0);
    EXPECT_TRUE(bot->finalDeath) << "no death walk in a match";
    EXPECT_TRUE(bot->IsHidden());
    EXPECT_EQ(bot->GetPhysics()->GetContents(), 0);
    EXPECT_EQ(bot->minRespawnTime, gameLocal.time + 500);
    EXPECT_EQ(bot->maxRespawnTime, gameLocal.time + 10500);
    EXPECT_EQ(bot->GetWeaponEntity(), nullptr) << "the weapon is forgotten";
    EXPECT_EQ(State(0).frags, fragsBefore + 1) << "the shooter gets the kill";
    const wqMPDeathProxy* corpse = nullptr;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (ent->IsType(wqMPDeathProxy::Type)) {
            corpse = static_cast<wqMPDeathProxy*>(ent);
        }
    }
    ASSERT_NE(corpse, nullptr);
    EXPECT_EQ(corpse->GetPlayer(), bot);
    EXPECT_TRUE(corpse->GetNetOrigin().Compare(fellAt, 0.01f)) << corpse->GetNetOrigin().ToString();
}

TEST_F(ArtificialPlayer, ClientsPredictWithTheCommandAndSpectatingBitFromTheSnapshot) {
    wqArtificialPlayer* bot = nullptr;
    wqArtificialPlayer* copy = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartWithABotAndItsCopy(bot, copy));
    userCommand_t& cmd = gameLocal.usercmds[bot->entityNumber];
    cmd.gameTime = 4321;
    cmd.buttons = BUTTON_ATTACK;
    cmd.forwardmove = 127;
    cmd.rightmove = -5;
    cmd.upmove = -127;
    cmd.viewAngles[1] = -1234;
    cmd.mouseX = -7;
    bot->spectating = true;
    copy->spectating = false;
    CarrySnapshot(*bot, *copy);
    EXPECT_EQ(copy->botCommand.gameTime, 4321);
    EXPECT_EQ(copy->botCommand.buttons, BUTTON_ATTACK);
    EXPECT_EQ(copy->botCommand.rightmove, -5);
    EXPECT_EQ(copy->botCommand.upmove, -127);
    EXPECT_EQ(copy->botCommand.viewAngles[1], -1234);
    EXPECT_EQ(copy->botCommand.mouseX, -7);
    EXPECT_TRUE(copy->spectating) << "the spectating bit switched the copy";

    gameLocal.usercmds[copy->entityNumber] = {};
    gameLocal.isClient = true;
    copy->ClientPredictionThink();
    gameLocal.isClient = false;
    EXPECT_EQ(copy->usercmd.gameTime, 4321) << "prediction used the snapshot's command";
}

// The snapshot's spectating bit takes a client's copy of the bot both ways: into spectating and back into play.
TEST_F(ArtificialPlayer, TheSpectatingBitTakesTheClientsCopyIntoAndOutOfSpectating) {
    wqArtificialPlayer* bot = nullptr;
    wqArtificialPlayer* copy = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartWithABotAndItsCopy(bot, copy));
    for (const bool spectating : {true, false, false, true}) {
        SCOPED_TRACE(spectating ? "to spectating" : "to play");
        bot->spectating = spectating;
        CarrySnapshot(*bot, *copy);
        EXPECT_EQ(copy->spectating, spectating);
    }
}

}  // namespace
