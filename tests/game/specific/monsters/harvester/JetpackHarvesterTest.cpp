// The jetpack harvester in the AI hall: its thruster effects (made once,
// removed, stopped while hidden), the dodge's rate cut to whole seconds and
// its head-on test, its mine list counting only the living, the pre-death
// over near ground and its absence over a long drop or with "bAlwaysGib",
// mines set off at death, the freezing and no-special-death rules, its own
// floating height, what it saves, its falling ragdoll bursting at the first
// contact, and a fight in which it dodges a shot.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/projectiles/Projectile.h"
#include "game/gamesys/Event.h"
#include "game/physics/Physics.h"
#include "game/specific/monsters/harvester/JetpackHarvester.h"
#include "game/specific/ai/MonsterEvents.h"
#include "game/specific/player/Player.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/specific/ai/MonsterClassFixture.h"

// Defined elsewhere in the game. Declaring it here lets the tests send the launch notice straight
// to a jetpack.
extern const zkEventDef EV_Projectile_OnProjectileLaunch;

namespace {

// Several values are tuned to the tests: the dodge rate of 2.9 has a fraction to cut, the huge
// damage far exceeds the 100 health, and the mine has health of its own so that a test can kill
// it. "func_fx" is a bare entity, which lets effects be counted by class name.
constexpr const char* JETPACK_DEFS = R"(
entityDef test_jetpack {
    "spawnclass" "wqJetpackHarvesterSimple"
    "scriptobject" "jetpack"
    "model" "ai_gunner"
    "size" "32 32 72"
    "use_aas" "aas48"
    "health" "100"
    "def_projectile" "jet_mine_shot"
    "bone_thrust_left" "hip1"
    "bone_thrust_right" "hip2"
    "fx_thruster_idle" "fx/flame"
    "fx_thruster_hover" "fx/hover"
    "dodge_freq" "2.9"
    "dodge_delay" "0.5"
    "dda_dodge_min" "1"
    "dda_dodge_max" "1"
}
entityDef jet_mine_shot {
    "classname" "jet_mine_shot"
    "inherit" "ai_shot"
    "mine" "1"
    "health" "10"
    "velocity" "100 0 0"
}
entityDef func_fx { "spawnclass" "zkEntity" }
entityDef damage_frost { "damage" "5" "ice" "1" }
entityDef damage_plain_end { "damage" "5" "no_special_death" "1" }
entityDef damage_huge { "damage" "500" }
)";

// The states the tests look for by name. They go into the script object "jetpack", which the
// entity definition names as its own.
const std::vector<std::string> JETPACK_STATES = {"state_DodgeLeft", "state_DodgeRight", "state_StartPreDeath",
                                                 "state_Killed"};

class JetpackHarvester : public monstertest::MonsterClassWorld {
protected:
    // The base sets up the world first. The definitions are then added before a test can spawn
    // anything that refers to them.
    void SetUp() override {
        MonsterClassWorld::SetUp();
        decls.AddDefinitions(JETPACK_DEFS);
    }

    std::string ExtraScript() const override { return monstertest::ScriptObject("jetpack", {}, JETPACK_STATES); }

    wqJetpackHarvesterSimple* SpawnJetpack(const zkVec3& at = zkVec3(0, 0, 1), float yaw = 0.0f,
                                           const Keys& extra = {}) {
        return SpawnMonster<wqJetpackHarvesterSimple>("test_jetpack", at, yaw, extra);
    }

    // Cuts after the last colon, so "jetpack::state_Killed" becomes "state_Killed". A name without
    // a colon is kept whole, and an actor with no state gives an empty string.
    static std::string StateName(const zkActor* actor) {
        // The state's name without its object's.
        const std::string name = actor->CurrentState() != nullptr ? actor->CurrentState()->name.c_str() : "";
        return name.substr(name.rfind(':') == std::string::npos ? 0 : name.rfind(':') + 1);
    }

    // Counts effects in the whole world, whoever owns them, so tests with several jetpacks compare
    // against an earlier count.
    static int Effects() { return CountOfClassName("func_fx"); }

    // Whether a death burst stands within a body's reach of the point.
    static bool BurstNear(const zkVec3& point) {
        // Goes by the effect's spawn keys: it must carry the burst's name and an origin less than
        // 48 units from the point. One without a readable origin is not counted.
        return CountEntities([&point](zkEntity* ent) {
                   zkVec3 at;
                   return std::string(ent->spawnArgs.GetString("fx", "")) == "fx/burst" &&
                          ent->spawnArgs.GetVector("origin", "0 0 0", at) && (at - point).Length() < 48.0f;
               }) > 0;
    }

    // Mines fired the way its attack fires them.
    static std::vector<zkProjectile*> FireMines(wqJetpackHarvesterSimple* jetpack, int count) {
        // The mines are returned in launch order, so an index here matches the same index in the
        // jetpack's own list as long as nothing has been dropped from it.
        std::vector<zkProjectile*> fired;
        for (int i = 0; i < count; i++) {
            fired.push_back(jetpack->LaunchProjectile("eye", nullptr, false, nullptr));
        }
        return fired;
    }
};

TEST_F(JetpackHarvester, FlamesAndHoverEffectsSitOnBothThrustersAndAreMadeOnce) {
    const int before = Effects();
    wqJetpackHarvesterSimple* jetpack = SpawnJetpack();
    // An idle flame and a hover effect on each of the two thrusters make four.
    EXPECT_EQ(Effects() - before, 4);
    for (int side = 0; side < 2; side++) {
        EXPECT_NE(jetpack->IdleFx(side), nullptr) << side;
        EXPECT_NE(jetpack->HoverFx(side), nullptr) << side;
    }
    EXPECT_NE(jetpack->IdleFx(0), jetpack->IdleFx(1));
    // A second creation is refused with an error while the first set still stands.
    EXPECT_EQ(GameError([&] { jetpack->ProcessEvent(&EV_Jetpack_CreateJetFx); }),
              "Jetpack harvester already had flamejet made.");

    // Fetched before the removal, because the accessors give null afterwards while the entity
    // itself is still waiting in the event queue.
    zkEntity* flame = jetpack->IdleFx(0);
    jetpack->ProcessEvent(&EV_Jetpack_RemoveJetFx);
    EXPECT_EQ(zkEvent::NumQueuedEvents(flame, &EV_ImmediateRemove), 1);
    zkEvent::ServiceEvents();
    for (int side = 0; side < 2; side++) {
        EXPECT_EQ(jetpack->IdleFx(side), nullptr);
        EXPECT_EQ(jetpack->HoverFx(side), nullptr);
    }
    // An empty text means no error was raised: once the old set is removed, a new one may be made.
    EXPECT_EQ(GameError([&] { jetpack->ProcessEvent(&EV_Jetpack_CreateJetFx); }), "");
    EXPECT_NE(jetpack->IdleFx(1), nullptr);
}

TEST_F(JetpackHarvester, TheDodgeRateIsCutToWholeSeconds) {
    wqJetpackHarvesterSimple* jetpack = SpawnJetpack();
    jetpack->SetEnemy(SpawnVictim(zkVec3(300, 0, 1)));
    zkEntity* shot = SpawnPlain("ai_shot", zkVec3(200, 0, 40));
    // Taken as the zero point of the table, so the cases do not depend on what the clock showed at
    // the spawn.
    const int spawnedAt = jetpack->LastDodgeTime();
    const struct {
        int afterMs;
        bool posted;
    } cases[] = {{0, false}, {1999, false}, {2000, true}, {2899, true}};
    // A rate of 2.9 s is cut to 2 s, so 1999 ms is refused and 2000 ms accepted. With the fraction
    // kept, the limit would be 2900 ms and the last two cases would fail.
    for (const auto& c : cases) {
        // The dodge queued by the case before is withdrawn, so the count is 0 or 1 for this case
        // alone. As it never runs, the last dodge time stays where it was.
        jetpack->CancelEvents(&EV_Jetpack_DodgeProjectile);
        gameLocal.time = spawnedAt + c.afterMs;
        jetpack->ProcessEvent(&EV_Projectile_OnProjectileLaunch, shot);
        EXPECT_EQ(zkEvent::NumQueuedEvents(jetpack, &EV_Jetpack_DodgeProjectile), c.posted ? 1 : 0) << c.afterMs;
    }
    jetpack->CancelEvents(&EV_Jetpack_DodgeProjectile);
    jetpack->ClearEnemy();
    // The clock still stands at 2899 ms, where the rate allows a dodge, so the missing enemy is
    // the one thing that can refuse it.
    jetpack->ProcessEvent(&EV_Projectile_OnProjectileLaunch, shot);
    EXPECT_EQ(zkEvent::NumQueuedEvents(jetpack, &EV_Jetpack_DodgeProjectile), 0) << "no enemy";
}

TEST_F(JetpackHarvester, OnlyShotsComingRoughlyHeadOnAreDodged) {
    const struct {
        float shooterYaw;
        bool dodges;
    } cases[] = {{180.0f, true}, {135.5f, true}, {133.0f, false}, {90.0f, false}, {0.0f, false}, {225.0f, true}};
    float y = -500.0f;
    for (const auto& c : cases) {
        wqJetpackHarvesterSimple* jetpack = SpawnJetpack(zkVec3(0, y, 1));
        AIProbe* shooter = SpawnFighter(zkVec3(300, y, 1), c.shooterYaw);
        y += 150.0f;
        jetpack->SetEnemy(shooter);
        // The clock is moved past the spawn. Otherwise the last dodge time could equal the current
        // time without a dodge, and the check below would prove nothing.
        gameLocal.time += 16;
        zkProjectile* shot = shooter->LaunchProjectile("eye", nullptr, false, nullptr);
        ASSERT_NE(shot, nullptr);
        // Sends the dodge event itself, which passes over the launch notice with its rate and
        // delay and leaves the head-on test to decide.
        jetpack->ProcessEvent(&EV_Jetpack_DodgeProjectile, static_cast<zkEntity*>(shot));
        const std::string state = StateName(jetpack);
        // Either side will do, since the test is about whether it dodges and not which way.
        EXPECT_EQ(state == "state_DodgeLeft" || state == "state_DodgeRight", c.dodges) << c.shooterYaw << " " << state;
        EXPECT_EQ(jetpack->LastDodgeTime() == gameLocal.time, c.dodges) << c.shooterYaw;
    }
}

// A player's facing is his body's, turned about the up axis only, in his own gravity frame: looking down or up
// at the monster he still faces it head-on, and turned away he does not, whatever his pitch.
TEST_F(JetpackHarvester, APlayerLookingDownOrUpAtItIsStillAShooterFacingIt) {
    wqPlayer* player = playertest::SpawnedPlayer(0);
    ASSERT_NE(player, nullptr);
    player->SetOrigin(zkVec3(300, 0, 1));
    const struct {
        float pitch;
        float yaw;
        float frameYaw;  // the player's gravity frame turned about the up axis
        bool dodges;
    } cases[] = {{60.0f, 180.0f, 0.0f, true}, {-60.0f, 180.0f, 0.0f, true}, {0.0f, 180.0f, 0.0f, true},
                 {60.0f, 0.0f, 0.0f, false},  {0.0f, 90.0f, 90.0f, true},   {0.0f, 180.0f, 90.0f, false}};
    float y = -450.0f;
    for (const auto& c : cases) {
        wqJetpackHarvesterSimple* jetpack = SpawnJetpack(zkVec3(0, y, 1));
        y += 150.0f;
        player->SetViewAngles(zkAngles(c.pitch, c.yaw, 0.0f));
        // The frame is written to the player's physics axis, apart from his view angles, so the
        // two turns can be varied independently.
        player->GetPhysics()->SetAxis(zkAngles(0.0f, c.frameYaw, 0.0f).ToMat3());
        jetpack->SetEnemy(player);
        auto* shot = static_cast<zkProjectile*>(SpawnPlain("ai_shot", zkVec3(250, y, 40)));
        // The shot is given the pitched view as its axis and the player as its owner. The result
        // still has to follow the owner's level facing, not the slope of the shot.
        shot->Create(player, zkVec3(250, y, 40), zkAngles(c.pitch, c.yaw, 0.0f).ToMat3());
        gameLocal.time += 16;
        jetpack->ProcessEvent(&EV_Jetpack_DodgeProjectile, static_cast<zkEntity*>(shot));
        const std::string state = StateName(jetpack);
        EXPECT_EQ(state == "state_DodgeLeft" || state == "state_DodgeRight", c.dodges)
            << c.pitch << " " << c.yaw << " " << c.frameYaw << " " << state;
    }
}

TEST_F(JetpackHarvester, TheMineCountDropsEveryDeadEntry) {
    wqJetpackHarvesterSimple* jetpack = SpawnJetpack();
    Frames(1);
    const std::vector<zkProjectile*> mines = FireMines(jetpack, 4);
    ASSERT_EQ(jetpack->Mines().Num(), 4);
    // One mine is dead by health and its neighbour is gone altogether, so both ways of dying are
    // covered. The two entries are adjacent, which catches a loop that steps over the entry
    // sliding into a removed one's place.
    mines[1]->health = 0;
    delete mines[2];
    // Asking for the number is also what prunes the list: it holds four entries before the call
    // and two after it, with the survivors in their old order.
    EXPECT_EQ(CallFloat(jetpack, &EV_Jetpack_NumMines), 2.0f);
    ASSERT_EQ(jetpack->Mines().Num(), 2);
    EXPECT_EQ(gameLocal.EntityForHandle(jetpack->Mines()[0]), mines[0]);
    EXPECT_EQ(gameLocal.EntityForHandle(jetpack->Mines()[1]), mines[3]);
    EXPECT_EQ(CallInt(jetpack, &EV_Jetpack_IsEnemySniping), 0);
}

TEST_F(JetpackHarvester, ThePreDeathNeedsNearReachableGroundAndNoGibbing) {
    const struct {
        const char* what;
        zkVec3 at;
        Keys keys;
        bool preDeath;
    } cases[] = {
        {"level ground", zkVec3(0, 0, 1), {}, true},
        {"a long drop", zkVec3(0, 300, 1100), {}, false},
        {"always gibbed", zkVec3(0, -300, 1), {{"bAlwaysGib", "1"}}, false},
        {"no pre-death", zkVec3(300, 0, 1), {{"no_pre_death", "1"}}, false},
    };
    for (const auto& c : cases) {
        wqJetpackHarvesterSimple* jetpack = SpawnJetpack(c.at, 0.0f, c.keys);
        // The place is set again after the spawn, so the height over the ground is the one in the
        // table.
        jetpack->SetOrigin(c.at);
        jetpack->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_huge", 1.0f, -1);
        EXPECT_EQ(!jetpack->AI_DEAD.Get(), c.preDeath) << c.what;
        // False in all four cases, for different reasons: the pre-death has either been used up or
        // was ruled out.
        EXPECT_FALSE(jetpack->PreDeathAllowed()) << c.what;
        if (c.preDeath) {
            // The blow is taken in full and 30 is added back: 100 - 500 + 30 = -370. Health is
            // thus below zero while the monster does not yet count as dead.
            EXPECT_EQ(jetpack->health, 100 - 500 + 30) << c.what;
            EXPECT_EQ(StateName(jetpack), "state_StartPreDeath");
            EXPECT_EQ(jetpack->move.type, MOVEMODE_ANIM);
            EXPECT_EQ(jetpack->IdleFx(0), nullptr) << "the flames go out";
        }
    }
}

TEST_F(JetpackHarvester, DyingForGoodSetsOffItsMines) {
    // Without this key the blow would start the pre-death over this level floor, and the monster
    // would not be dead when the mines are looked at.
    wqJetpackHarvesterSimple* jetpack = SpawnJetpack(zkVec3(0, 0, 1), 0.0f, {{"no_pre_death", "1"}});
    Frames(1);
    const std::vector<zkProjectile*> mines = FireMines(jetpack, 3);
    jetpack->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_huge", 1.0f, -1);
    ASSERT_TRUE(jetpack->AI_DEAD.Get());
    // Read straight after the blow with no frame in between, so the mine pointers are still good
    // and the explosion must have come from the death itself.
    for (const zkProjectile* mine : mines) {
        EXPECT_EQ(mine->GetState(), zkProjectile::EXPLODED);
    }
}

// Each dies 120 units over the floor into the gunner's ragdoll and falls until it bursts or two seconds pass.
TEST_F(JetpackHarvester, ItsFallingRagdollBurstsAtTheFirstContact) {
    combatDecls.AddFigure("gunner_figure", aitest::GUNNER_FIGURE);
    const struct {
        const char* what;
        Keys keys;
        const char* damage;
        bool bursts;
    } cases[] = {
        {"a plain death", {}, "damage_huge", true},
        {"no death effect", {{"fx_death", ""}}, "damage_huge", false},
        {"a death without special deaths", {}, "damage_plain_end", false},
    };
    float y = -300.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // No thruster flames, whose removal at death would hide the burst's effect in the count.
        Keys keys = {{"no_pre_death", "1"},        {"ragdoll", "gunner_figure"}, {"fx_death", "fx/burst"},
                     {"health", "1"},              {"fx_thruster_idle", ""},     {"fx_thruster_hover", ""}};
        // The case's own keys come last so that they override the shared ones, as the empty
        // "fx_death" has to.
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        // With health 1 even the 5 points of "damage_plain_end" kill, so the three cases share the
        // same fall from 120 units.
        wqJetpackHarvesterSimple* jetpack = SpawnJetpack(zkVec3(0, y, 120), 0.0f, keys);
        y += 300.0f;
        Frame();
        const int effectsBefore = Effects();
        jetpack->Damage(nullptr, nullptr, zkVec3(1, 0, 0), c.damage, 1.0f, -1);
        ASSERT_TRUE(jetpack->AI_DEAD.Get());
        ASSERT_TRUE(jetpack->IsActiveAF()) << "it falls as a ragdoll";
        // 125 frames of 16 ms are the two seconds. Hiding marks the burst, so the loop ends there
        // and the body's origin is still the place of contact.
        for (int i = 0; i < 125 && !jetpack->IsHidden(); i++) {
            Frame();
        }
        EXPECT_EQ(jetpack->IsHidden(), c.bursts);
        EXPECT_EQ(Effects() - effectsBefore, c.bursts ? 1 : 0);
        // The burst hides the body at once and leaves its removal in the queue, so the jetpack can
        // still be questioned here.
        EXPECT_EQ(zkEvent::NumQueuedEvents(jetpack, &EV_ImmediateRemove), c.bursts ? 1 : 0);
        EXPECT_EQ(BurstNear(jetpack->GetPhysics()->GetOrigin()), c.bursts) << "the burst is where the body fell";
        if (!c.bursts) {
            // Rules out a false pass: a body that hung in the air would have touched nothing and
            // would not have burst either.
            EXPECT_LT(jetpack->GetPhysics()->GetOrigin().z, 60.0f) << "it fell all the same";
        }
    }
}

TEST_F(JetpackHarvester, FreezingAndPlainDeathsRuleOutTheSpecialDeaths) {
    // Health of 1000 keeps the hits from killing, so the flags are seen on a living monster.
    wqJetpackHarvesterSimple* frozen = SpawnJetpack(zkVec3(0, 0, 1), 0.0f, {{"can_freeze", "1"}, {"health", "1000"}});
    frozen->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_frost", 1.0f, -1);
    EXPECT_TRUE(frozen->Frozen());
    EXPECT_FALSE(frozen->PreDeathAllowed());
    frozen->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_1", 1.0f, -1);
    EXPECT_FALSE(frozen->Frozen()) << "a later hit thaws it";

    // The same frost damage without the "can_freeze" key neither freezes it nor costs it the
    // pre-death, so the key is what makes the difference.
    wqJetpackHarvesterSimple* unfreezable = SpawnJetpack(zkVec3(200, 0, 1), 0.0f, {{"health", "1000"}});
    unfreezable->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_frost", 1.0f, -1);
    EXPECT_FALSE(unfreezable->Frozen());
    EXPECT_TRUE(unfreezable->PreDeathAllowed());
    // The rule is taken from a hit that does not kill, and it closes the pre-death from then on.
    unfreezable->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_plain_end", 1.0f, -1);
    EXPECT_TRUE(unfreezable->NoSpecialDeath());
    EXPECT_FALSE(unfreezable->PreDeathAllowed());
}

TEST_F(JetpackHarvester, EachFloatsAtItsOwnHeightWithinTheKeys) {
    std::vector<float> heights;
    for (int i = 0; i < 6; i++) {
        wqJetpackHarvesterSimple* jetpack = SpawnJetpack(zkVec3(-400.0f + 150.0f * static_cast<float>(i), 400, 1),
                                                         0.0f, {{"offset_z_min", "-8"}, {"offset_z_max", "8"}});
        heights.push_back(jetpack->GetModelOffset().z);
        // The lower end belongs to the range and the upper one does not, so -8 may be drawn and 8
        // may not.
        EXPECT_GE(heights.back(), -8.0f);
        EXPECT_LT(heights.back(), 8.0f);
    }
    EXPECT_NE(heights[0], heights[1]);
    // No height keys are given here, and the height comes out as 0 instead of the 12 in
    // "offsetModel".
    wqJetpackHarvesterSimple* plain = SpawnJetpack(zkVec3(0, -400, 1), 0.0f, {{"offsetModel", "0 0 12"}});
    EXPECT_EQ(plain->GetModelOffset().z, 0.0f) << "the keys' height replaces the model offset's";
}

TEST_F(JetpackHarvester, SavesItsEffectsMinesAndRules) {
    wqJetpackHarvesterSimple* jetpack = SpawnJetpack();
    Frames(1);
    FireMines(jetpack, 2);
    // Costs 5 of 100 health, so the jetpack lives on with both rule flags changed from what a
    // fresh copy has.
    jetpack->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_plain_end", 1.0f, -1);
    wqJetpackHarvesterSimple* copy = SpawnJetpack(zkVec3(300, 0, 1));
    // The copy's own effects are taken away first, so the matching effects checked below must have
    // come from the save.
    copy->ProcessEvent(&EV_Jetpack_RemoveJetFx);
    EXPECT_EQ(CarrySave(jetpack, copy), 0);
    EXPECT_EQ(copy->Mines().Num(), 2);
    EXPECT_EQ(copy->Mines()[1], jetpack->Mines()[1]);
    EXPECT_EQ(copy->IdleFx(1), jetpack->IdleFx(1));
    EXPECT_EQ(copy->HoverFx(0), jetpack->HoverFx(0));
    EXPECT_TRUE(copy->NoSpecialDeath());
    EXPECT_FALSE(copy->PreDeathAllowed());
    EXPECT_EQ(copy->LastDodgeTime(), jetpack->LastDodgeTime());
    // Lets the world run on with the restored copy, so that trouble with what it was given would
    // show in its normal frames.
    Frames(2);
}

TEST_F(JetpackHarvester, AHostileMineCountFailsTheLoad) {
    wqJetpackHarvesterSimple* jetpack = SpawnJetpack();
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        // The stream is built by hand in the order Restore reads it, so that the -3 arrives where
        // the number of mines is expected.
        for (int i = 0; i < 5; i++) {
            savefile.WriteInt(0);
        }
        savefile.WriteBool(true);
        savefile.WriteInt(-3);
        savefile.WriteBool(false);
        // Closed before its bytes are handed to the reading file, so that nothing written is still
        // held back.
        savefile.Close();
    }
    zkFile_Memory reading("save", file.GetDataPtr(), file.Length());
    zkRestoreGame restoring(&reading);
    // The qualified name calls this class's own Restore without virtual dispatch, matching the
    // handmade stream. Some error text is required, whatever its wording.
    EXPECT_NE(GameError([&] { jetpack->wqJetpackHarvesterSimple::Restore(&restoring); }), "");
}

// A fight: a shooter facing it fires; the launch notice arms the dodge, which runs after the delay.
TEST_F(JetpackHarvester, ItSidestepsAShotFromAShooterFacingIt) {
    wqJetpackHarvesterSimple* jetpack = SpawnJetpack(zkVec3(0, 0, 1));
    // Every AI is of team 1 unless told otherwise: a shooter of its own team would be no one to dodge.
    AIProbe* shooter = SpawnFighter(zkVec3(400, 0, 1), 180.0f, {{"team", "2"}});
    jetpack->SetEnemy(shooter);
    // 190 frames of 16 ms make 3040 ms, past the 2 s dodge rate counted from the spawn.
    Frames(190);
    zkProjectile* shot = shooter->LaunchProjectile("eye", jetpack, false, nullptr);
    ASSERT_NE(shot, nullptr);
    jetpack->ProcessEvent(&EV_Projectile_OnProjectileLaunch, static_cast<zkEntity*>(shot));
    // Exactly one dodge must be waiting at this point, and the state must not have been changed by
    // the notice alone.
    EXPECT_EQ(zkEvent::NumQueuedEvents(jetpack, &EV_Jetpack_DodgeProjectile), 1);
    const std::string before = StateName(jetpack);
    // 40 frames give 640 ms, enough for the dodge delay of 0.5 s to run out. The loop stops at the
    // first change of state.
    for (int i = 0; i < 40 && StateName(jetpack) == before; i++) {
        Frames(1);
    }
    const std::string state = StateName(jetpack);
    EXPECT_TRUE(state == "state_DodgeLeft" || state == "state_DodgeRight") << state;
}

TEST_F(JetpackHarvester, ItsWalkStrikesOnlyAnEnemyInsideItsMeleeBox) {
    // The spawner is passed in so that the shared check can put a jetpack wherever it needs one.
    ExpectContactBiteOnlyInsideTheMeleeBox([&](const zkVec3& at) { return SpawnJetpack(at); });
}


TEST_F(JetpackHarvester, ItsStrideFollowsFlyScaleBeyondTheModifiersRange) {
    const float plainStride = WalkedDistance(SpawnJetpack(zkVec3(-300, -200, 1)));
    // A jetpack that did not move would make both sides zero and the comparison below meaningless.
    ASSERT_GT(plainStride, 1.0f);
    // The second one walks on a lane 400 units away from the first. It has to cover 2.5 times the
    // distance, give or take 5 percent of the plain stride.
    EXPECT_NEAR(WalkedDistance(SpawnJetpack(zkVec3(-300, 200, 1), 0.0f, {{"fly_scale", "2.5"}})), plainStride * 2.5f,
                0.05f * plainStride);
}

}  // namespace
