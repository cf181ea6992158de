// The game's monster base on the AI hall with a wall-walk pad and a ledge
// height to fall from: the monster list, the script links, the start-up
// events, hiding without thinking, falling, wall walking, health triggers,
// the death skins with their disposal timing, drops at joints, melee with
// boxes and smart knockback, fall damage, no-gore corpses and the saved
// state. Monster definitions and the "beast" script object are the test's.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "framework/DeclManager.h"
#include "game/GameCVars.h"
#include "game/player/Player.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/Event.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/ai/MonsterEvents.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/hands/BindController.h"
#include "game/specific/vehicles/Vehicle.h"
#include "tests/game/ai/AIFixture.h"
#include "tests/game/specific/vehicles/VehicleFixture.h"
#include "tests/game/support/MonsterScriptFields.h"
#include "tests/game/support/QuietGui.h"

// The death skin test passes this event's address to zkEvent::NumQueuedEvents to count the
// disposals pending for one corpse.
extern const zkEventDef EV_Dispose;

// An actor that notes every hit it takes: the damage def and the direction.
class MeleeDummy : public zkActor {
    ZK_CLASS_PROTOTYPE(MeleeDummy)

public:
    // The base class is not called, so a hit costs no health and the dummy outlives any number of
    // them. Tests count hits by the size of the list.
    void Damage(zkEntity*, zkEntity*, const zkVec3& dir, const char* damageDefName, float, int) override {
        hits.push_back(damageDefName);
        lastDir = dir;
    }
    std::vector<std::string> hits;
    zkVec3 lastDir = vec3Zero;
};

// An entity that counts its activations.
class ActivationCounter : public zkEntity {
    ZK_CLASS_PROTOTYPE(ActivationCounter)

public:
    // The EV_Activate entry in the class declaration below routes activations here, so a trigger
    // that fires raises the count by one.
    void Event_Activate(zkEntity*) { count++; }
    int count = 0;
};

// These declarations register the two test classes with the engine's type system, which is how the
// "spawnclass" keys in the definitions can name them.
ZK_CLASS_DECLARATION(zkActor, MeleeDummy)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, ActivationCounter)
    ZK_EVENT(EV_Activate, ActivationCounter::Event_Activate)
ZK_END_CLASS

namespace {

// A script object with every field but the one left out, and the states the monster switches to.
std::string ScriptObject(const std::string& name, const std::string& leftOut = "") {
    // The name left out is passed to the field declarations only. The functions are written out in
    // full for either object, so a failed link can be blamed on the field.
    std::string text = "object " + name + " {\n" + monsterscript::Declarations(leftOut);
    text += "    void init(); void state_Idle(); void state_Nothing(); void state_VehicleCombat();\n"
            "    void state_Killed(); void Torso_Fall(); void Legs_Fall(); void Torso_Vehicle(); void Legs_Vehicle();\n"
            "    void Torso_Bound(); void Legs_Bound();\n"
            "};\n";
    // The bodies defined here must cover the functions declared in the text above. The idle and
    // empty states come from constants in wqMonsterAI, so if either changes there, the declaration
    // text has to follow.
    for (const char* fn : {"init", wqMonsterAI::IDLE_STATE, wqMonsterAI::EMPTY_STATE, "state_VehicleCombat",
                           "state_Killed", "Torso_Fall", "Legs_Fall", "Torso_Vehicle", "Legs_Vehicle", "Torso_Bound",
                           "Legs_Bound"}) {
        // The bodies are empty because the tests look at which state the monster chose, not at
        // what a state does.
        text += "void " + name + "::" + fn + "() { }\n";
    }
    return text;
}

// With 100 health a trigger percentage equals its threshold in points: 50 percent is 50.
// damage_plain takes 30 a hit, giving 70, 40, 10, while the 500 point defs kill a beast in one
// hit. damage_iceburn carries both flags to show which one wins, and melee_box reaches only
// forward, from x 0 to 64.
constexpr const char* BEAST_DEFS = R"(
entityDef test_beast {
    "spawnclass" "wqMonsterAI"
    "scriptobject" "beast"
    "model" "ai_walker"
    "size" "32 32 72"
    "use_aas" "aas48"
    "health" "100"
}
entityDef test_dummy { "spawnclass" "MeleeDummy" "scriptobject" "creature" "size" "32 32 72" "health" "100" }
entityDef test_counter { "spawnclass" "ActivationCounter" }
entityDef wallwalk_pad { "spawnclass" "zkEntity" "mins" "-64 -64 -8" "maxs" "64 64 0" "matter" "wallwalk" }
entityDef test_drop { "spawnclass" "zkEntity" }
entityDef test_grip { "spawnclass" "wqBindController" }
entityDef func_fx { "spawnclass" "zkEntity" }
entityDef damage_plain { "damage" "30" }
entityDef damage_ice { "damage" "500" "ice" "1" }
entityDef damage_burn { "damage" "500" "burn" "1" }
entityDef damage_acid { "damage" "500" "acid" "1" }
entityDef damage_iceburn { "damage" "500" "ice" "1" "burn" "1" }
entityDef damage_monsterfall { "damage" "10" }
entityDef melee_claw { "damage" "5" "kickDir" "1 0 0" }
entityDef melee_box { "damage" "5" "melee_boundmin" "0 -16 0" "melee_boundmax" "64 16 72" }
)";

// The player's HUD as the boss bar drives it: named events, the "progressbar" flag, "progress" and redraws.
class BossHud : public QuietGui {
public:
    void HandleNamedEvent(const char* name) override { named.emplace_back(name); }
    // Other keys set on the HUD are ignored, so the flag follows the bar alone.
    void SetStateBool(const char* key, bool value) override {
        if (std::string(key) == "progressbar") {
            barFlag = value;
        }
    }
    // Each value is kept, not just the last, so a test can also tell from the count that no update
    // took place.
    void SetStateFloat(const char* key, float value) override {
        if (std::string(key) == "progress") {
            progress.push_back(value);
        }
    }
    void Redraw(int time) override { redraws.push_back(time); }

    std::vector<std::string> named;
    std::vector<float> progress;
    std::vector<int> redraws;
    bool barFlag = false;
};

class MonsterBase : public aitest::AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        decls.AddDefinitions(BEAST_DEFS);
        decls.AddDefinitions(vehicletest::VEHICLE_DEFS);
        // The skins are registered up front because the death test compares a corpse's skin with
        // what declManager finds under these names.
        for (const char* skin : {"skins/ice", "skins/burn", "skins/acid", "skins/hit"}) {
            assets.decls.skins[skin] = 1;
        }
        // The map's script must be in the file system before StartHall. It carries two objects:
        // "beast" with all its fields and "beast_nofall" without AI_FALLING, for the test of the
        // link error.
        TestHost().fileSystem.AddFile("maps/hall.script", std::string(aitest::HALL_SCRIPT) + ScriptObject("beast") +
                                                             ScriptObject("beast_nofall", "AI_FALLING"));
        // The monster list is static and outlives a single test. Emptying it lets the tests rely
        // on exact counts and on indices that start at 0.
        wqMonsterAI::monsterList.Clear();
    }

    // The hall with the local player, whose HUD the boss bar draws on; null when no player spawned.
    zkPlayer* StartHallWithBossHud(BossHud& hud) {
        StartHall();
        gameLocal.SpawnPlayer(0);
        zkPlayer* player = gameLocal.GetLocalPlayer();
        if (player != nullptr) {
            // The player only borrows the HUD, which is a local variable of the test. The test has
            // to set the pointer back to null before that variable goes out of scope.
            player->hud = &hud;
        }
        return player;
    }

    // The caller chooses the place, and the beast always spawns with a yaw of 0, so it faces +x.
    // The melee tests rely on that to tell front from behind.
    wqMonsterAI* SpawnBeast(const zkVec3& at, const Keys& extra = {}) {
        Keys keys = {{"classname", "test_beast"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        zkAI* ai = SpawnAI(at, 0.0f, keys);
        EXPECT_TRUE(ai != nullptr && ai->IsType(wqMonsterAI::Type));
        return static_cast<wqMonsterAI*>(ai);
    }

    // Only the success of the spawn is checked here, not the type, so the class name and T have to
    // be chosen to match.
    template <class T>
    T* SpawnOf(const char* classname, const zkVec3& at, const Keys& extra = {}) {
        zkDict args;
        args.Set("classname", classname);
        args.Set("name", ("thing" + std::to_string(spawned++)).c_str());
        args.Set("origin", at.ToString());
        for (const auto& [key, value] : extra) {
            args.Set(key.c_str(), value.c_str());
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return static_cast<T*>(ent);
    }

    // Hidden monsters skip their thinking in this fixture, and the former value comes back when
    // the fixture is destroyed. A test can shadow it with a scoped value of its own.
    ScopedCVarValue hideSkipThink{ai_hideSkipThink, 1};

    // The ideal state is the one the monster is to be in, named with its object in front:
    // "beast::state_Idle" becomes "state_Idle". A monster without a state gives an empty string,
    // and a name without "::" is returned whole.
    static std::string StateName(const wqMonsterAI* monster) {
        const std::string full = monster->IdealState() != nullptr ? monster->IdealState()->name.c_str() : "";
        const size_t separator = full.find("::");
        return separator == std::string::npos ? full : full.substr(separator + 2);
    }
};

// ---- the monster list ----

TEST_F(MonsterBase, TheListKeepsInsertionOrderThroughRemovalsAndWalks) {
    StartHall();
    std::vector<wqMonsterAI*> beasts;
    for (int i = 0; i < 4; i++) {
        beasts.push_back(SpawnBeast(zkVec3(-300.0f + 100.0f * i, 0, 1)));
    }
    // Removing from the middle must close the gap without moving the last monster into it, so the
    // order becomes 0, 2, 3.
    delete beasts[1];
    ASSERT_EQ(wqMonsterAI::monsterList.Num(), 3);
    EXPECT_EQ(wqMonsterAI::monsterList[0], beasts[0]);
    EXPECT_EQ(wqMonsterAI::monsterList[1], beasts[2]);
    EXPECT_EQ(wqMonsterAI::monsterList[2], beasts[3]);
    wqMonsterAI::AddToMonsterList(beasts[2]);
    EXPECT_EQ(wqMonsterAI::monsterList.Num(), 3) << "a monster is in the list once";
    // A walk over a snapshot survives the removal of monsters it has not reached yet.
    int visited = 0;
    // The snapshot is a separate list, so deleting a monster changes monsterList but not this
    // copy. The copy still holds the pointer to the deleted beast, which is why the loop leaves at
    // once and does not go on to touch it.
    const zkList<wqMonsterAI*> snapshot = wqMonsterAI::SnapshotMonsters();
    for (int i = 0; i < snapshot.Num(); i++) {
        wqMonsterAI* monster = snapshot[i];
        visited++;
        if (monster == beasts[0]) {
            delete beasts[3];
            break;
        }
    }
    EXPECT_EQ(visited, 1);
    ASSERT_EQ(wqMonsterAI::monsterList.Num(), 2);
    EXPECT_EQ(wqMonsterAI::monsterList[1], beasts[2]);
}

// ---- script links and start-up ----

TEST_F(MonsterBase, AMissingMonsterFieldNamesTheFieldAndTheObject) {
    StartHall();
    // The spawn has to fail with this exact text, which tells a script writer both what to add and
    // where.
    EXPECT_EQ(SpawnError({{"classname", "test_beast"}, {"scriptobject", "beast_nofall"}}),
              "Missing 'AI_FALLING' field in script object 'beast_nofall'");
}

TEST_F(MonsterBase, SpawnReadsItsFlagsAndArmsTheHealthTriggersAfterSpawn) {
    StartHall();
    // The counter is spawned before the beast because its generated name goes into the beast's
    // trigger key.
    ActivationCounter* counter = SpawnOf<ActivationCounter>("test_counter", zkVec3(0, 0, 8));
    wqMonsterAI* beast = SpawnBeast(zkVec3(0, 0, 1), {{"has_melee_attack", "1"},
                                                      {"hearing_range", "300"},
                                                      {"fall_delay", "250"},
                                                      {"fx_custom_blood", ""},
                                                      {"health_percent_trigger_50", counter->GetName()},
                                                      {"health_percent_trigger_75", "nobody"}});
    EXPECT_TRUE(beast->AI_HAS_MELEE_ATTACK.Get());
    EXPECT_FALSE(beast->AI_HAS_RANGE_ATTACK.Get());
    EXPECT_EQ(beast->hearingRange, 300);
    EXPECT_EQ(beast->fallDelay, 250);
    // The key is given an empty value on purpose: the flag asks whether the key exists, not what
    // it says.
    EXPECT_TRUE(beast->customBlood) << "the key's presence alone";
    EXPECT_EQ(beast->healthTriggers.Num(), 0) << "built by the posted <postspawn>";
    // One frame lets the posted event run, which is when trigger keys are turned into entries and
    // entity names are looked up.
    Frame();
    // The trigger that names an unknown entity stays in the list with its threshold; it costs a
    // warning, not the entry.
    ASSERT_EQ(beast->healthTriggers.Num(), 2);
    const std::string output = TestHost().common.Output();
    EXPECT_NE(output.find("specified health_percent_trigger_75 key with entity \"nobody\", but that entity does not "
                          "exist!"),
              std::string::npos);
    // The sum of the two thresholds leaves open the order in which the keys were read: 50 + 75 and
    // 75 + 50 both pass.
    int thresholds = 0;
    for (int i = 0; i < 2; i++) {
        thresholds += beast->healthTriggers[i].healthThreshold;
    }
    EXPECT_EQ(thresholds, 50 + 75);
}

// A map's health and percentage whose product leaves the int range give a threshold at the top of the range, so
// the trigger (above the monster's health) fires on its first hit instead of breaking the spawn.
TEST_F(MonsterBase, AHealthTriggerBeyondTheIntRangeHoldsAtItsTopAndFiresOnTheFirstHit) {
    StartHall();
    ActivationCounter* counter = SpawnOf<ActivationCounter>("test_counter", zkVec3(0, 0, 8));
    wqMonsterAI* beast = SpawnBeast(zkVec3(0, 0, 1), {{"health", "2000000000"},
                                                      {"health_percent_trigger_200", counter->GetName()}});
    Frame();
    ASSERT_EQ(beast->healthTriggers.Num(), 1);
    // The threshold would be 2,000,000,000 * 200 / 100 = 4,000,000,000, which is more than the
    // 2,147,483,647 an int can hold, so it stops at that limit.
    EXPECT_EQ(beast->healthTriggers[0].healthThreshold, INT32_MAX);
    // One plain hit leaves 1,999,999,970 health, which is below the clamped threshold, so the
    // trigger fires.
    beast->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_plain", 1.0f, -1);
    EXPECT_EQ(counter->count, 1);
}

TEST_F(MonsterBase, TheEnemyOnSpawnArrivesAfterSpawnOnlyWhenVisibleAndAgainOnShow) {
    StartHall();
    zkActor* target = SpawnTarget(zkVec3(300, 0, 1));
    wqMonsterAI* shown = SpawnBeast(zkVec3(0, 0, 1), {{"enemy_on_spawn", target->GetName()}});
    // The two beasts differ only in place and in the "hide" key, so the missing enemy of the
    // second one is down to its being hidden.
    wqMonsterAI* hidden = SpawnBeast(zkVec3(-200, 0, 1), {{"enemy_on_spawn", target->GetName()}, {"hide", "1"}});
    Frames(2);
    EXPECT_EQ(shown->GetEnemy(), target);
    EXPECT_EQ(hidden->GetEnemy(), nullptr);
    // Showing the monster must set the enemy lookup going again, since the one after spawning has
    // already passed without effect.
    hidden->Show();
    Frames(2);
    EXPECT_EQ(hidden->GetEnemy(), target);

    // The nearest player is looked for among the clients; with none there is no enemy to take.
    wqMonsterAI* lonely = SpawnBeast(zkVec3(0, 200, 1), {{"enemy_on_spawn", "closest_player"}});
    Frames(2);
    EXPECT_EQ(lonely->GetEnemy(), nullptr);
    // The player joins only now, after the case without clients has been checked.
    gameLocal.SpawnPlayer(0);
    zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    // The other special value is tried with a player present, and the local player is the only one
    // there is to find.
    wqMonsterAI* hunting = SpawnBeast(zkVec3(0, -200, 1), {{"enemy_on_spawn", "players_in_view"}});
    Frames(2);
    EXPECT_EQ(hunting->GetEnemy(), player);
}

TEST_F(MonsterBase, AHiddenMonsterPutsItsThinkingAsideUntilShownOrActivated) {
    StartHall();
    // Both ways of revealing a monster run the same checks, with each beast on its own side of the
    // hall.
    for (const bool viaActivate : {false, true}) {
        wqMonsterAI* beast = SpawnBeast(zkVec3(viaActivate ? 200.0f : -200.0f, 0, 1), {{"hide", "1"}});
        EXPECT_NE(beast->deferredThinkFlags, 0);
        EXPECT_EQ(beast->thinkFlags & (THINK_GENERAL | THINK_PHYSICS), 0) << beast->thinkFlags;
        // While hidden, a request to become active must land in deferredThinkFlags. If it reached
        // thinkFlags, the hidden monster would start running its physics.
        beast->BecomeActive(THINK_PHYSICS);
        EXPECT_EQ(beast->thinkFlags & THINK_PHYSICS, 0) << "activation requests are collected";
        EXPECT_NE(beast->deferredThinkFlags & THINK_PHYSICS, 0);
        if (viaActivate) {
            beast->Activate(nullptr);
        } else {
            beast->Show();
        }
        // Revealing the monster hands the collected flags back to thinkFlags and empties the
        // store, so the physics request made while it was hidden takes effect now.
        EXPECT_EQ(beast->deferredThinkFlags, 0);
        EXPECT_TRUE(beast->IsActive());
        EXPECT_EQ(beast->thinkFlags & (THINK_GENERAL | THINK_PHYSICS), THINK_GENERAL | THINK_PHYSICS);
    }
    // This inner value shadows the fixture's 1 until the end of the test. With it at 0 nothing is
    // put aside and a hidden monster keeps thinking.
    ScopedCVarValue thinkWhileHidden{ai_hideSkipThink, 0};
    wqMonsterAI* thinking = SpawnBeast(zkVec3(0, 300, 1), {{"hide", "1"}});
    EXPECT_EQ(thinking->deferredThinkFlags, 0);
    EXPECT_NE(thinking->thinkFlags & THINK_GENERAL, 0);
}

// ---- falling and wall walking ----

TEST_F(MonsterBase, AFallStartsOnlyAfterTheDelayAndNeverAgainUntilAllowed) {
    StartHall();
    // The beast starts in the air, 200 units up, so it is without ground contact from the
    // beginning and the delay starts counting at once.
    wqMonsterAI* beast = SpawnBeast(zkVec3(0, 0, 200), {{"can_fall", "1"}, {"fall_delay", "300"}});
    const int start = gameLocal.time;
    int fellAt = -1;
    // The loop is capped at 60 frames so that a beast that never falls ends in the assertion below
    // and not in an endless loop.
    for (int i = 0; i < 60 && fellAt < 0; i++) {
        Frame();
        if (beast->AI_FALLING.Get()) {
            fellAt = gameLocal.time;
        }
    }
    ASSERT_GT(fellAt, 0) << "the beast never fell";
    // The fall must not start at exactly 300 ms but only after it. The upper limit allows three
    // frames of 16 ms, which makes the window 301 to 348 ms.
    EXPECT_GT(fellAt - start, 300);
    EXPECT_LE(fellAt - start, 300 + 3 * 16) << "the fall starts once the delay has passed";
    // During the fall the monster is parked in the empty state, and landing is what brings it back
    // to idle.
    EXPECT_EQ(StateName(beast), wqMonsterAI::EMPTY_STATE);
    for (int i = 0; i < 120 && beast->AI_FALLING.Get(); i++) {
        Frame();
    }
    EXPECT_FALSE(beast->AI_FALLING.Get()) << "landed";
    // Landing clears canFall, which is what blocks the second fall tried below.
    EXPECT_FALSE(beast->canFall);
    EXPECT_EQ(StateName(beast), wqMonsterAI::IDLE_STATE);

    beast->GetPhysics()->SetOrigin(zkVec3(0, 0, 200));
    // Forty frames of 16 ms are 640 ms, well past the 300 ms delay, so a fall that was still
    // allowed would have shown up.
    Frames(40);
    EXPECT_FALSE(beast->AI_FALLING.Get()) << "no second fall before allowFall";
    // The event switches falling back on. The beast is lifted once more because it has come down
    // in the meantime.
    beast->ProcessEvent(&EV_MonsterAI_AllowFall, 1);
    beast->GetPhysics()->SetOrigin(zkVec3(0, 0, 200));
    bool fellAgain = false;
    for (int i = 0; i < 60 && !fellAgain; i++) {
        Frame();
        fellAgain = beast->AI_FALLING.Get();
    }
    EXPECT_TRUE(fellAgain);
}

// A save from elsewhere may hold any time of the last ground contact: a monster loaded in mid-air with the
// earliest time there is falls at once, its time in the air measured without leaving the int range.
TEST_F(MonsterBase, AMonsterLoadedInTheAirWithTheEarliestGroundTimeFallsAtOnce) {
    StartHall();
    // The delay of 100 seconds keeps the fall from starting by itself, so the restored ground time
    // alone can cause it.
    wqMonsterAI* beast = SpawnBeast(zkVec3(0, 0, 400), {{"can_fall", "1"}, {"fall_delay", "100000"}});
    for (int i = 0; i < 20; i++) {
        Frame();
    }
    ASSERT_FALSE(beast->AI_FALLING.Get()) << "the delay holds the fall off";
    // The squared speed must exceed 4, so the beast is moving faster than 2 units per second.
    ASSERT_GT(beast->GetPhysics()->GetLinearVelocity().LengthSqr(), 4.0f) << "it is on its way down";
    // Plain int arithmetic would overflow here: at time 320 the time in the air is 320 +
    // 2,147,483,648, just over the largest int.
    beast->lastGroundTime = INT32_MIN;
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        beast->wqMonsterAI::Save(&savefile);
        savefile.Close();
    }
    zkFile_Memory reading("save", file.GetDataPtr(), file.Length());
    zkRestoreGame restoring(&reading);
    beast->wqMonsterAI::Restore(&restoring);
    // The restore has to keep the extreme value as it is; the care is taken later, when the time
    // in the air is worked out.
    ASSERT_EQ(beast->lastGroundTime, INT32_MIN);
    Frame();
    EXPECT_TRUE(beast->AI_FALLING.Get());
}

TEST_F(MonsterBase, TheWallWalkSurfaceTurnsGravityAgainstItsNormalAndLeavingRestoresItOnce) {
    StartHall();
    SpawnOf<zkEntity>("wallwalk_pad", zkVec3(-300, 0, 8));
    // The direction has length 1 (0.36 + 0.64), so this gravity is as strong as the normal 1066
    // but slanted. A change in direction can then be told from one in strength.
    const zkVec3 tilted = zkVec3(0.6f, 0.0f, -0.8f) * 1066.0f;
    wqMonsterAI* walker = SpawnBeast(zkVec3(-300, 0, 9), {{"can_wallwalk", "1"}});
    // This beast has the same key and gravity but stands on plain floor, which shows that the
    // surface sets off the change, not the ability.
    wqMonsterAI* plain = SpawnBeast(zkVec3(300, 0, 1), {{"can_wallwalk", "1"}});
    walker->GetAIPhysics().SetGravity(tilted);
    plain->GetAIPhysics().SetGravity(tilted);
    Frame();
    EXPECT_TRUE(walker->AI_WALLWALK.Get());
    // The pad's normal points straight up, so gravity becomes (0, 0, -1) times the unchanged
    // strength of 1066.
    EXPECT_EQ(walker->GetPhysics()->GetGravity(), zkVec3(0, 0, -1066)) << "minus the pad's up normal";
    EXPECT_FALSE(plain->AI_WALLWALK.Get());
    EXPECT_EQ(plain->GetPhysics()->GetGravity(), tilted) << "plain floor changes nothing";

    // The walker is put on plain floor with its flag still on and its gravity slanted again, the
    // situation of one that has just stepped off a pad.
    walker->AI_WALLWALK.Set(true);
    walker->GetAIPhysics().SetGravity(tilted);
    walker->GetPhysics()->SetOrigin(zkVec3(100, 300, 1));
    Frame();
    EXPECT_FALSE(walker->AI_WALLWALK.Get());
    EXPECT_EQ(walker->GetPhysics()->GetGravity(), zkVec3(0, 0, -1066));
    // The flag is off by now. Gravity slanted at this point must be left alone, otherwise a
    // monster off the wall could never keep a gravity of its own.
    walker->GetAIPhysics().SetGravity(tilted);
    Frame();
    EXPECT_EQ(walker->GetPhysics()->GetGravity(), tilted) << "restored once, not every frame";
}

// ---- damage and death ----

TEST_F(MonsterBase, AHealthTriggerFiresOnceAndNeverForAPlayersHitOnANoPlayerDamageMonster) {
    StartHall();
    ActivationCounter* counter = SpawnOf<ActivationCounter>("test_counter", zkVec3(0, 0, 8));
    wqMonsterAI* beast = SpawnBeast(zkVec3(0, 0, 1), {{"health_percent_trigger_50", counter->GetName()},
                                                      {"noPlayerDamage", "1"}});
    Frame();
    // The hit without an attacker takes health from 100 to 70, which is still above the threshold
    // of 50.
    beast->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_plain", 1.0f, -1);
    EXPECT_EQ(beast->health, 70);
    EXPECT_EQ(counter->count, 0);
    // A bare player instance is enough, since it is passed only as the attacker. It was not
    // spawned, so the test deletes it.
    zkClass* player = zkPlayer::Type.CreateInstance();
    beast->Damage(nullptr, static_cast<zkEntity*>(player), zkVec3(1, 0, 0), "damage_plain", 1.0f, -1);
    delete player;
    EXPECT_EQ(beast->health, 70) << "a player's hit has no effect at all";
    EXPECT_EQ(counter->count, 0);
    beast->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_plain", 1.0f, -1);
    EXPECT_EQ(counter->count, 1) << "health 40 is below 50";
    // Health goes from 40 to 10 and is still below 50, so only the memory of having fired keeps
    // the count at 1.
    beast->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_plain", 1.0f, -1);
    EXPECT_EQ(counter->count, 1) << "each trigger fires once";
}

TEST_F(MonsterBase, DeathSkinsFollowTheKillingDefAndSetWhenTheCorpseIsDisposed) {
    StartHall();
    // The last row kills with both ice and burn set, and the expected skin and time are those of
    // burn, so burn takes precedence over ice.
    const struct {
        const char* def;
        const char* skin;  // nullptr: the skin is cleared
        int disposeMs;
    } cases[] = {
        {"damage_ice", "skins/ice", 5000},
        {"damage_burn", "skins/burn", 0},
        {"damage_acid", "skins/acid", 1500},
        {"damage_iceburn", "skins/burn", 0},
    };
    float x = -500.0f;
    for (const auto& c : cases) {
        // The four beasts carry the keys for all three kinds of death, so nothing but the killing
        // def can decide between them.
        wqMonsterAI* beast = SpawnBeast(zkVec3(x, 0, 1), {{"can_freeze", "1"}, {"skin_freeze", "skins/ice"},
                                                          {"fx_ice", "fx/ice"}, {"skin_burn", "skins/burn"},
                                                          {"fx_burn", "fx/burn"}, {"acidburn", "1"},
                                                          {"skin_acidburn", "skins/acid"}, {"mtr_splat2", "x"}});
        x += 300.0f;
        const int killedAt = gameLocal.time;
        // An exception from the damage code is caught here so that the failure names the def at
        // work. For one of unknown type, the console output is printed instead.
        try {
            beast->Damage(nullptr, nullptr, zkVec3(1, 0, 0), c.def, 1.0f, -1);
        } catch (const zkException& error) {
            FAIL() << c.def << ": " << error.error;
        } catch (...) {
            FAIL() << c.def << ": " << TestHost().common.Output();
        }
        ASSERT_TRUE(beast->AI_DEAD.Get()) << c.def;
        ASSERT_NE(beast->GetSkin(), nullptr) << c.def;
        EXPECT_EQ(beast->GetSkin(), declManager->FindSkin(c.skin, false)) << c.def;
        // Exactly one disposal may be queued; a second would mean that two of the death effects
        // had both scheduled the corpse's end.
        EXPECT_EQ(zkEvent::NumQueuedEvents(beast, &EV_Dispose), 1) << c.def << ": one pending dispose";
        if (std::string(c.def) == "damage_acid") {
            // The acid death rewrites the corpse's own keys: its decals are kept and the splat
            // material given at spawn is taken out.
            EXPECT_STREQ(beast->spawnArgs.GetString("keepDecals"), "1");
            EXPECT_EQ(beast->spawnArgs.FindKey("mtr_splat2"), nullptr);
            // The melt is handed to the renderer through material parameters, with times in
            // milliseconds of game time. A beast killed at time 1000 would start melting at 3500.
            const float* parms = beast->GetRenderEntity()->materialParms;
            EXPECT_EQ(parms[9], 17.0f) << "the melt deform";
            EXPECT_EQ(parms[10], static_cast<float>(killedAt + 2500)) << "starts 2.5 s after death";
            EXPECT_EQ(parms[11], 8000.0f) << "and runs for 8 s";
        }
        if (std::string(c.def) == "damage_ice") {
            EXPECT_STREQ(beast->spawnArgs.GetString("fx_deatheffect"), "fx/ice");
            EXPECT_STREQ(beast->spawnArgs.GetString("produces_splats"), "0");
        }
        // The corpse removes itself some time after its disposal: follow it by handle.
        const int handle = gameLocal.HandleOf(beast);
        bool disposed = false;
        // The limit of 6000 ms lies above the longest wait in the table, 5000 ms, and ends the
        // loop if no disposal comes.
        while (!disposed && gameLocal.time - killedAt < 6000) {
            Frame();
            zkEntity* corpse = gameLocal.EntityForHandle(handle);
            disposed = corpse == nullptr || corpse->entityFlags.disposed;
        }
        EXPECT_TRUE(disposed) << c.def;
        EXPECT_GE(gameLocal.time - killedAt, c.disposeMs) << c.def;
        // Game time moves in frames, so two of them are allowed on top: the ice corpse must go
        // between 5000 and 5032 ms after the kill.
        EXPECT_LE(gameLocal.time - killedAt, c.disposeMs + 2 * 16) << c.def;
    }
}

TEST_F(MonsterBase, DropsAppearAtTheirJointOrAtTheRenderOriginWhenTheJointIsUnknown) {
    StartHall();
    // The four keys cover an unknown joint, an empty definition, a known joint and no joint key at
    // all. The drops are compared below in this order, less the empty one.
    wqMonsterAI* beast = SpawnBeast(zkVec3(0, 0, 1), {{"def_drops1", "test_drop"},
                                                      {"def_drops1Joint", "no_such_joint"},
                                                      {"def_drops2", ""},
                                                      {"def_drops3", "test_drop"},
                                                      {"def_drops3Joint", "waist"},
                                                      {"def_drops4", "test_drop"}});
    Frame();
    beast->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_ice", 1.0f, -1);
    std::vector<zkEntity*> drops;
    // Drops carry the name of the monster that left them in "monsterSpawnedBy", which picks them
    // out from the other entities in the game.
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (std::string(ent->spawnArgs.GetString("monsterSpawnedBy", "")) == beast->GetName()) {
            drops.push_back(ent);
        }
    }
    ASSERT_EQ(drops.size(), 3u) << "the empty key drops nothing";
    // An unknown joint does not cost the drop; it is reported by key, joint and entity name, and
    // the item appears at the render origin.
    EXPECT_NE(TestHost().common.Output().find("def_drops1Joint refers to invalid joint 'no_such_joint' on entity '" +
                                              std::string(beast->GetName()) + "'"),
              std::string::npos);
    const zkVec3 renderOrigin = beast->GetRenderEntity()->origin;
    EXPECT_TRUE(drops[0]->GetPhysics()->GetOrigin().Compare(renderOrigin, 0.01f));
    zkVec3 waist;
    zkMat3 waistAxis;
    // The animator gives the joint relative to the model. To compare it with a drop in the world
    // it has to be turned by the render axis and moved by the render origin, as the check below
    // does.
    ASSERT_TRUE(beast->animator.GetJointTransform(beast->animator.GetJointHandle("waist"), gameLocal.time, waist,
                                                  waistAxis));
    // Were the waist at the model's origin, this case would look just like the fallback for an
    // unknown joint.
    ASSERT_GT(waist.Length(), 1.0f) << "the waist lies away from the origin joint";
    EXPECT_TRUE(drops[1]->GetPhysics()->GetOrigin().Compare(renderOrigin + waist * beast->GetRenderEntity()->axis,
                                                           0.01f))
        << "at the waist joint";
    // Without a joint key the drop uses the physics origin, not the render origin of the fallback.
    EXPECT_TRUE(drops[2]->GetPhysics()->GetOrigin().Compare(beast->GetPhysics()->GetOrigin(), 0.01f));
}

TEST_F(MonsterBase, WithNoGoreACorpseIsNeitherSolidNorDamageable) {
    StartHall();
    ScopedCVarValue noGore{g_nogore, 1};
    // The attach key is on from the start, so finding the flag off after death shows that dying
    // cleared it.
    wqMonsterAI* beast = SpawnBeast(zkVec3(0, 0, 1), {{"ShuttleAttachable", "1"}});
    beast->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_ice", 1.0f, -1);
    ASSERT_TRUE(beast->AI_DEAD.Get());
    EXPECT_FALSE(beast->entityFlags.takedamage);
    EXPECT_FALSE(beast->entityFlags.shuttleAttachable);
    EXPECT_EQ(beast->GetPhysics()->GetContents(), 0);
}

// ---- melee ----

TEST_F(MonsterBase, MeleeHitsInRangeOrBoxAndMissesOutsideIt) {
    StartHall();
    wqMonsterAI* beast = SpawnBeast(zkVec3(0, 0, 1), {{"melee_range", "64"}});
    // The enemies stand 48 units ahead, 48 behind and 400 away, against a melee range of 64. The
    // first two are in range and differ only in the side they are on.
    MeleeDummy* front = SpawnOf<MeleeDummy>("test_dummy", zkVec3(48, 0, 1));
    MeleeDummy* behind = SpawnOf<MeleeDummy>("test_dummy", zkVec3(-48, 0, 1));
    MeleeDummy* far = SpawnOf<MeleeDummy>("test_dummy", zkVec3(400, 0, 1));
    Frame();
    const struct {
        MeleeDummy* enemy;
        const char* def;
        bool hit;
    } cases[] = {
        {front, "melee_claw", true}, {behind, "melee_claw", true}, {far, "melee_claw", false},
        {front, "melee_box", true},  {behind, "melee_box", false}, {far, "melee_box", false},
    };
    // Without a box only the distance counts, so the claw also hits the enemy behind. The box
    // covers x 0 to 64 in front of the beast and leaves out the one at -48.
    for (const auto& c : cases) {
        beast->SetEnemy(c.enemy);
        // Each dummy is used twice, so the hits are counted from before the attack. A miss must
        // add nothing.
        const size_t hitsBefore = c.enemy->hits.size();
        EXPECT_EQ(beast->AttackMelee(c.def), c.hit) << c.def << " at " << c.enemy->GetPhysics()->GetOrigin().x;
        EXPECT_EQ(c.enemy->hits.size() - hitsBefore, c.hit ? 1u : 0u);
    }
    beast->SetEnemy(front);
    beast->AttackMelee("melee_claw");
    EXPECT_TRUE(front->lastDir.Compare(zkVec3(1, 0, 0), 0.001f)) << "the def's kick, turned by the view";
    try {
        beast->AttackMelee("melee_none");
        // This line is reached only if the attack did not throw, in which case the test has to
        // fail.
        ADD_FAILURE() << "an unknown melee def is an error";
    } catch (const zkException& error) {
        EXPECT_STREQ(error.error, "Unknown melee 'melee_none'");
    }
}

TEST_F(MonsterBase, SmartKnockbackSendsTheEnemyTowardAWallBehindTheMonster) {
    StartHall();
    // Facing +x with the hall's west wall 248 units behind: -forward from the enemy meets it within 400 units.
    wqMonsterAI* cornered = SpawnBeast(zkVec3(-520, 0, 1), {{"smart_knockback", "1"}, {"melee_range", "64"}});
    MeleeDummy* enemy = SpawnOf<MeleeDummy>("test_dummy", zkVec3(-472, 0, 1));
    // In the open middle of the hall no probe meets anything: the def's kick stays.
    wqMonsterAI* open = SpawnBeast(zkVec3(0, 0, 1), {{"smart_knockback", "1"}, {"melee_range", "64"}});
    MeleeDummy* openEnemy = SpawnOf<MeleeDummy>("test_dummy", zkVec3(48, 0, 1));
    Frame();
    cornered->SetEnemy(enemy);
    ASSERT_TRUE(cornered->AttackMelee("melee_claw"));
    const zkVec3 forward = cornered->GetViewAxis()[0];
    // The beast must really face +x: only then does the expected push toward the wall, -x, differ
    // from the def's own kick of +x.
    ASSERT_TRUE(forward.Compare(zkVec3(1, 0, 0), 0.01f));
    EXPECT_TRUE(enemy->lastDir.Compare(-forward, 0.01f)) << enemy->lastDir.ToString();
    open->SetEnemy(openEnemy);
    ASSERT_TRUE(open->AttackMelee("melee_claw"));
    EXPECT_TRUE(openEnemy->lastDir.Compare(zkVec3(1, 0, 0), 0.01f)) << openEnemy->lastDir.ToString();
}

// ---- landing ----

TEST_F(MonsterBase, LandingAtTheFatalSpeedHurtsAndOneUnitLessDoesNot) {
    StartHall();
    wqMonsterAI* beast = SpawnBeast(zkVec3(0, 0, 1));
    // A few frames let the beast settle, since the damage check is about a monster that has ground
    // contact now.
    Frames(3);
    ASSERT_TRUE(beast->GetAIPhysics().HasGroundContacts());
    // The two speeds stand one unit on either side of the limit, so 900 itself must already hurt.
    for (const auto& [speed, hurt] : {std::pair{899.0f, false}, std::pair{900.0f, true}}) {
        const int before = beast->health;
        // Marking the previous frame as airborne turns the present ground contact into a landing.
        // It is set again for each speed so that both calls start from the same situation.
        beast->GetAIPhysics().SetWasOnGround(false);
        beast->CheckFallDamage(beast->GetPhysics()->GetOrigin(), zkVec3(0, 0, -speed));
        EXPECT_EQ(beast->health < before, hurt) << speed;
    }
    const int before = beast->health;
    beast->GetAIPhysics().SetWasOnGround(true);
    // The speed is far beyond the limit, so the only thing that can prevent damage is the ground
    // contact in the previous frame.
    beast->CheckFallDamage(beast->GetPhysics()->GetOrigin(), zkVec3(0, 0, -2000));
    EXPECT_EQ(beast->health, before) << "already on ground last frame";
}

// ---- piloting ----

TEST_F(MonsterBase, APilotsScriptFlagsBecomeItsVehicleCommandEachFrame) {
    StartHall();
    wqMonsterAI* beast = SpawnBeast(zkVec3(0, 0, 1));
    auto* craft = SpawnOf<TestCraft>("test_craft", zkVec3(0, 0, 100));
    // The dock only has to be some entity the craft can be given, so a counter serves as one.
    zkEntity* dock = SpawnOf<ActivationCounter>("test_counter", zkVec3(0, 0, 200));
    // Boarding goes through the craft's event, which links both sides: the monster knows it is in
    // a vehicle and its pilot interface knows which.
    craft->ProcessEvent(&EV_WqGetIn, beast);
    ASSERT_TRUE(beast->InVehicle());
    ASSERT_EQ(beast->pilotInterface.GetVehicle(), craft);
    // This points right at the byte behind the script's own variable, so the test can read it and,
    // further down, switch it off as a script would.
    uint8_t* inVehicle = beast->scriptObject.GetVariable("AI_VEHICLE", KIND_BOOLEAN);
    ASSERT_NE(inVehicle, nullptr);
    EXPECT_EQ(*inVehicle, 1) << "entering sets the script's vehicle flag";
    // The table below fills these by position, so the order of the members must stay as it is.
    struct Flags {
        bool attack, altAttack, forward, backward, right, left, up, down, docked;
    };
    const struct {
        const char* what;
        Flags flags;
        // Attack is button 1 and alternate attack is button 8, so holding both gives 9. When
        // opposite directions are held, forward, right and up win, giving 64 and not a sum of 0.
        int buttons, forward, right, up;
    } cases[] = {
        {"nothing held", {}, 0, 0, 0, 0},
        {"attack, forward, right, up", {true, false, true, false, true, false, true, false, false}, 1, 64, 64, 64},
        {"alt attack, back, left, down", {false, true, false, true, false, true, false, true, false}, 8, -64, -64, -64},
        {"both ways: the first flag wins", {true, true, true, true, true, true, true, true, true}, 9, 64, 64, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Flags& f = c.flags;
        beast->AI_VEHICLE_ATTACK.Set(f.attack);
        beast->AI_VEHICLE_ALT_ATTACK.Set(f.altAttack);
        beast->AI_FORWARD.Set(f.forward);
        beast->AI_BACKWARD.Set(f.backward);
        beast->AI_STRAFE_RIGHT.Set(f.right);
        beast->AI_STRAFE_LEFT.Set(f.left);
        beast->AI_UPWARD.Set(f.up);
        beast->AI_DOWNWARD.Set(f.down);
        // The docked flag goes the other way: it is read from the craft and written to the script
        // during Think.
        if (f.docked) {
            craft->SetDock(dock);
        } else {
            craft->ClearDock();
        }
        // Think turns the flags into a command and stores it in the pilot interface, from which it
        // is read back below.
        beast->Think();
        userCommand_t cmd{};
        zkAngles angles;
        beast->pilotInterface.GetVehicleControls(cmd, angles);
        EXPECT_EQ(cmd.buttons, c.buttons);
        EXPECT_EQ(cmd.forwardmove, c.forward);
        EXPECT_EQ(cmd.rightmove, c.right);
        EXPECT_EQ(cmd.upmove, c.up);
        EXPECT_EQ(beast->AI_SHUTTLE_DOCKED.Get(), f.docked);
    }
    *inVehicle = 0;
    // The script's vehicle flag has just been cleared. The forward flag and the dock are changed
    // as well, so a Think that still updated anything would show in the two checks below.
    beast->AI_FORWARD.Set(false);
    craft->ClearDock();
    beast->Think();
    userCommand_t cmd{};
    zkAngles angles;
    beast->pilotInterface.GetVehicleControls(cmd, angles);
    EXPECT_EQ(cmd.forwardmove, 64) << "with the script's vehicle flag off the last command stands";
    EXPECT_TRUE(beast->AI_SHUTTLE_DOCKED.Get());
}

// A pilot read back from a save takes the shuttle's navigation and goes back to fighting from its seat;
// a monster on foot keeps its state and its navigation.
TEST_F(MonsterBase, APilotRestoredFromASaveFightsOnFromItsVehicleWithTheShuttleNavigation) {
    StartHall();
    struct Case {
        // Null stands for leaving the "aas_shuttle" key out, not for an empty value.
        const char* shuttleKey;
        bool boards;
        const char* useAas;
    };
    // With the key a pilot gets the navigation it names, and without it "aasDroid". The monster on
    // foot has the key too, but must keep whatever "use_aas" holds at the time of the restore.
    const Case cases[] = {{"aas48", true, "aas48"}, {nullptr, true, "aasDroid"}, {"aas48", false, "elsewhere"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.shuttleKey != nullptr ? c.shuttleKey : "no key") << " " << c.boards);
        Keys keys;
        if (c.shuttleKey != nullptr) {
            keys.push_back({"aas_shuttle", c.shuttleKey});
        }
        wqMonsterAI* pilot = SpawnBeast(zkVec3(0, 0, 1), keys);
        auto* craft = SpawnOf<TestCraft>("test_craft", zkVec3(0, 0, 100));
        if (c.boards) {
            craft->ProcessEvent(&EV_WqGetIn, pilot);
            ASSERT_TRUE(pilot->IsPiloting());
        }
        zkFile_Memory file("save");
        {
            zkSaveGame savefile(&file);
            pilot->wqMonsterAI::Save(&savefile);
            savefile.Close();
        }
        // After saving, the state and the navigation are put wrong on purpose. What is right
        // afterwards must have been set by Restore.
        pilot->SetState(wqMonsterAI::IDLE_STATE);
        pilot->spawnArgs.Set("use_aas", "elsewhere");
        pilot->SetAAS();
        ASSERT_EQ(pilot->GetAAS(), nullptr);
        zkFile_Memory reading("save", file.GetDataPtr(), file.Length());
        zkRestoreGame restoring(&reading);
        pilot->wqMonsterAI::Restore(&restoring);
        EXPECT_EQ(StateName(pilot), c.boards ? "state_VehicleCombat" : wqMonsterAI::IDLE_STATE);
        EXPECT_STREQ(pilot->spawnArgs.GetString("use_aas", ""), c.useAas);
        // The test hall yields navigation data for "aas48" and none for the other two names, so a
        // pointer is expected in the first case alone.
        EXPECT_EQ(pilot->GetAAS() != nullptr, std::string(c.useAas) == "aas48");
        // The next case spawns its pair at the same two places, so this one is cleared away first.
        delete pilot;
        delete craft;
    }
}

// ---- whom it reacts to ----

// A monster of another team is fought, unless the monster fights nobody or the other is never a target.
TEST_F(MonsterBase, NoCombatAndNeverTargetTakeAMonsterOutOfTheFight) {
    StartHall();
    // The first row is the control, two teams with nothing else set. Each of the others adds a
    // single key to one side.
    const struct {
        const char* what;
        Keys self;
        Keys other;
        bool reacts;
    } cases[] = {
        {"another team", {{"team", "1"}}, {{"team", "2"}}, true},
        {"fights nobody", {{"team", "1"}, {"no_combat", "1"}}, {{"team", "2"}}, false},
        {"never a target", {{"team", "1"}}, {{"team", "2"}, {"never_target", "1"}}, false},
    };
    // Each pair gets a lane of its own, 200 units from the last, because earlier pairs stay in the
    // hall.
    float y = -400.0f;
    for (const auto& c : cases) {
        wqMonsterAI* self = SpawnBeast(zkVec3(0, y, 1), c.self);
        wqMonsterAI* other = SpawnBeast(zkVec3(300, y, 1), c.other);
        y += 200.0f;
        // Any nonzero reaction counts as reacting; which one it is does not matter here.
        EXPECT_EQ(self->ReactionTo(other) != 0, c.reacts) << c.what;
    }
}

// ---- the debug print-out ----

// What the entity-info command prints for a monster, line by line in its order, with an enemy and without.
TEST_F(MonsterBase, TheDebugPrintOutNamesTheEnemyOrNoneThenTheMonstersState) {
    StartHall();
    wqMonsterAI* beast = SpawnBeast(zkVec3(0, 0, 1));
    zkActor* foe = SpawnTarget(zkVec3(300, 0, 1));
    beast->SetEnemy(foe);
    // Health is set below the maximum so that both numbers in "70/100" can be told apart.
    beast->health = 70;
    TestHost().common.Clear();
    beast->PrintDebugInfo();
    const std::string withEnemy = TestHost().common.Output();
    // Both stand at y 0 and z 1, so the distance is the plain difference in x, 300.
    const std::string expectedHead = std::string("  Enemy: ") + foe->GetName() + "\n  Distance to Enemy: 300\n";
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the output begins with the expected text.
    EXPECT_EQ(withEnemy.rfind(expectedHead, 0), 0u) << withEnemy;
    size_t at = 0;
    for (const char* line : {"  Enemy Area: ", "  Enemy Reachable: ", "  Enemy Visible: ", "  Current Area: ",
                             "  Health: 70/100\n", "  Torso State: ", "  Legs State: ", "  IK: ", "  Turnrate: "}) {
        // Each search starts where the previous line was found, so a line printed out of order is
        // not found and fails the test. Values that depend on the map or the animation are not
        // compared.
        const size_t found = withEnemy.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " after byte " << at << " of\n" << withEnemy;
        at = found;
    }
    beast->ClearEnemy();
    TestHost().common.Clear();
    beast->PrintDebugInfo();
    const std::string alone = TestHost().common.Output();
    // Without an enemy, its distance, area and visibility are skipped and the current area follows
    // directly.
    EXPECT_EQ(alone.rfind("  Enemy: None\n  Current Area: ", 0), 0u) << alone;
}

// ---- boss bar ----

TEST_F(MonsterBase, TheBossBarShowsOnceFollowsHealthClampedAndHidesOnRequestDeathOrRemoval) {
    BossHud hud;
    zkPlayer* player = StartHallWithBossHud(hud);
    ASSERT_NE(player, nullptr);
    wqMonsterAI* beast = SpawnBeast(zkVec3(0, 0, 1));
    beast->Think();
    EXPECT_TRUE(hud.progress.empty()) << "no bar, no progress";
    beast->ProcessEvent(&EV_MonsterAI_BossBar, 1);
    // Asking for a bar that is already up must not send the HUD event a second time.
    beast->ProcessEvent(&EV_MonsterAI_BossBar, 1);
    EXPECT_EQ(hud.named, std::vector<std::string>{"ShowProgressBar"});
    EXPECT_TRUE(hud.barFlag);
    // The value shown is health divided by the spawn health of 100, kept between 0 and 1: 50 gives
    // 0.5, 300 would give 3 and is held at 1, and -20 is held at 0.
    for (const auto& [health, shown] : {std::pair{50, 0.5f}, {300, 1.0f}, {-20, 0.0f}}) {
        beast->health = health;
        beast->Think();
        ASSERT_FALSE(hud.progress.empty());
        EXPECT_FLOAT_EQ(hud.progress.back(), shown) << "health " << health;
    }
    // Each progress update must come with exactly one redraw.
    EXPECT_EQ(hud.redraws.size(), hud.progress.size());
    // Health was left at -20 by the loop; it is put back so that hiding the bar is tried on a
    // living monster.
    beast->health = 100;
    beast->ProcessEvent(&EV_MonsterAI_BossBar, 0);
    EXPECT_EQ(hud.named.back(), "HideProgressBar");
    const size_t updates = hud.progress.size();
    beast->Think();
    EXPECT_EQ(hud.progress.size(), updates) << "a hidden bar is not updated";

    wqMonsterAI* onDeath = SpawnBeast(zkVec3(200, 0, 1), {{"remove_bar_on_death", "1"}});
    onDeath->ProcessEvent(&EV_MonsterAI_BossBar, 1);
    // The recorded events are cleared after the bar is shown, so what is left afterwards comes
    // from the death alone.
    hud.named.clear();
    onDeath->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_ice", 1.0f, 0);
    ASSERT_LE(onDeath->health, 0);
    EXPECT_EQ(hud.named, std::vector<std::string>{"HideProgressBar"});

    // Deleting a monster with its bar up hides the bar only when the key asks for it; with "0" the
    // HUD hears nothing.
    for (const char* dissolve : {"0", "1"}) {
        SCOPED_TRACE(dissolve);
        wqMonsterAI* removed = SpawnBeast(zkVec3(-200, 0, 1), {{"remove_bar_on_dissolve", dissolve}});
        removed->ProcessEvent(&EV_MonsterAI_BossBar, 1);
        hud.named.clear();
        delete removed;
        EXPECT_EQ(hud.named.size(), std::string(dissolve) == "1" ? 1u : 0u);
    }
    // The HUD lives on this test's stack, so the player has to let go of it before the function
    // ends.
    player->hud = nullptr;
}

// A client's prediction reruns older frames at older game times; the bar redraws at the newest time reached.
TEST_F(MonsterBase, TheBossBarRedrawsAtTheNewestTimeTheGameReached) {
    BossHud hud;
    zkPlayer* player = StartHallWithBossHud(hud);
    ASSERT_NE(player, nullptr);
    wqMonsterAI* beast = SpawnBeast(zkVec3(0, 0, 1));
    beast->ProcessEvent(&EV_MonsterAI_BossBar, 1);
    // gameLocal is shared with the rest of the program, so the changed client time is put back at
    // the end.
    const int savedClientTime = gameLocal.clientFrameTime;
    for (const int ahead : {0, 500}) {
        // With 0 ahead both clocks agree. With 500 ahead the client time is the later one, and the
        // bar must be drawn at that and not at the frame's own time.
        gameLocal.clientFrameTime = gameLocal.time + ahead;
        beast->Think();
        ASSERT_FALSE(hud.redraws.empty());
        EXPECT_EQ(hud.redraws.back(), gameLocal.time + ahead) << "client time ahead by " << ahead;
    }
    gameLocal.clientFrameTime = savedClientTime;
    player->hud = nullptr;
}

// ---- held by a bind controller ----

// Taken by a bind controller (a shuttle's tractor beam holds through one), a monster waits in the empty
// state; let go, it goes back to idle while alive and stays as it is when dead.
TEST_F(MonsterBase, AHeldMonsterWaitsUntilLetGoAndOnlyALiveOneGoesBackToIdle) {
    StartHall();
    // The two loops give four combinations, since letting go must work alike for a plain hold and
    // for a tractor beam.
    for (const bool tractor : {false, true}) {
        for (const bool diesWhileHeld : {false, true}) {
            SCOPED_TRACE(testing::Message() << "tractor " << tractor << " dies " << diesWhileHeld);
            auto* grip = SpawnOf<wqBindController>("test_grip", zkVec3(0, 0, 200));
            wqMonsterAI* beast = SpawnBeast(zkVec3(0, 0, 1));
            // The starting state is neither empty nor idle, so both the change on being taken and
            // the one on being released can be seen.
            beast->SetState("state_Killed");
            grip->Attach(beast, tractor, 0, vec3Zero);
            EXPECT_EQ(StateName(beast), wqMonsterAI::EMPTY_STATE);
            if (diesWhileHeld) {
                // Health is set directly, without the death code, so no state change of its own
                // gets in the way of the one under test.
                beast->health = 0;
            }
            grip->Detach();
            // A dead monster must not be sent back to idle, where it would act as if it were
            // alive.
            EXPECT_EQ(StateName(beast), diesWhileHeld ? wqMonsterAI::EMPTY_STATE : wqMonsterAI::IDLE_STATE);
            delete grip;
            delete beast;
        }
    }
}

// ---- saved state ----

TEST_F(MonsterBase, TheSavedFieldsComeBackAndAHostileTriggerCountFailsTheLoad) {
    StartHall();
    wqMonsterAI* beast = SpawnBeast(zkVec3(0, 0, 1));
    // The frame lets the posted start-up event build the health triggers first, so the entry added
    // by hand below is the only one in the list.
    Frame();
    beast->reactionIndex = 3;
    beast->reactionEntity = 0x1234;
    beast->canFall = true;
    // The values are the threshold, the handle of the target and the number of times fired. Having
    // fired once has to survive the save, or the trigger could go off again.
    beast->healthTriggers.Append({40, 0x777, 1});
    beast->hearingRange = 77;
    beast->lookOffset = zkAngles(1, 2, 3);
    beast->wanderHome = zkVec3(4, 5, 6);
    beast->ddaHitCount = 9;
    beast->ddaDamageDealt = 12.5f;
    beast->fallDelay = 321;
    beast->neverTarget = true;
    beast->playerReactionTime = 4444;
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        beast->wqMonsterAI::Save(&savefile);
        savefile.Close();
    }
    // The state is read into a different monster, so matching values cannot be left over from the
    // one that was saved.
    wqMonsterAI* copy = SpawnBeast(zkVec3(200, 0, 1));
    {
        zkFile_Memory reading("save", file.GetDataPtr(), file.Length());
        zkRestoreGame restoring(&reading);
        copy->wqMonsterAI::Restore(&restoring);
        // Unread bytes would mean that Save writes something Restore does not take back in.
        EXPECT_EQ(restoring.BytesLeft(), 0);
    }
    EXPECT_EQ(copy->reactionIndex, 3);
    EXPECT_EQ(copy->reactionEntity, 0x1234);
    EXPECT_TRUE(copy->canFall);
    ASSERT_EQ(copy->healthTriggers.Num(), 1);
    EXPECT_EQ(copy->healthTriggers[0].target, 0x777);
    EXPECT_EQ(copy->healthTriggers[0].timesFired, 1);
    EXPECT_EQ(copy->hearingRange, 77);
    EXPECT_EQ(copy->lookOffset, zkAngles(1, 2, 3));
    EXPECT_EQ(copy->wanderHome, zkVec3(4, 5, 6));
    EXPECT_EQ(copy->ddaHitCount, 9);
    EXPECT_EQ(copy->ddaDamageDealt, 12.5f);
    EXPECT_EQ(copy->fallDelay, 321);
    EXPECT_TRUE(copy->neverTarget);
    EXPECT_EQ(copy->playerReactionTime, 4444);

    // The trigger count sits after four ints and a bool: make it claim far more than the file holds.
    std::string bytes(file.GetDataPtr(), file.Length());
    const int hostile = 0x7fffffff;
    // Four ints of 4 bytes and a bool of one byte put the count at offset 17. A field added to the
    // save before it moves this offset, and the test then patches the wrong bytes.
    bytes.replace(17, 4, reinterpret_cast<const char*>(&hostile), 4);
    zkFile_Memory bad("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame restoring(&bad);
    // The count must be refused with an exception before it is used to fill the list, since the
    // file cannot hold that many entries.
    EXPECT_THROW(copy->wqMonsterAI::Restore(&restoring), zkException);
}

}  // namespace
