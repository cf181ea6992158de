/*
 * Builds a world in which tests can spawn the boss creature and the droid from text definitions
 * and then look at what they did. The definitions name script objects, and BossScripts() supplies
 * those objects, so the two must agree on names. SetUp() adds the definitions before a test body
 * can spawn anything, while the scripts reach the base fixture through ExtraScript(). After a
 * spawn, the static helpers turn the handles held by the monsters into beams and count beams,
 * effects and queued events.
 */
#ifndef TESTS_GAME_SPECIFIC_MONSTERS_BOSSFIXTURE_H
#define TESTS_GAME_SPECIFIC_MONSTERS_BOSSFIXTURE_H

// The boss creature and the droid in the AI hall: definitions whose joint
// keys name the walker's joints (left gun on the +y hip, right on the -y
// hip), plain monsters as rechargers, effects as plain entities, and
// script objects with every field and state the classes use.

#include <string>
#include <vector>

#include "game/gamesys/Event.h"
#include "game/specific/monsters/creaturex/CreatureX.h"
#include "game/specific/monsters/Droid.h"
#include "game/specific/weapons/BeamSystem.h"
#include "tests/game/specific/ai/MonsterClassFixture.h"

namespace bosstest {

// Entries refer to one another by name, as "def_recharger" does to test_recharger, so renaming one
// means changing its users too. An effect spawns here as a plain zkEntity and stays in the world
// with its "fx" key, which is what Effects() compares.
inline const char* const BOSS_DEFS = R"(
entityDef test_creature {
    "spawnclass" "wqCreatureX"
    "scriptobject" "creature_x"
    "model" "ai_gunner"
    "size" "32 32 72"
    "use_aas" "aas48"
    "health" "100"
    "def_projectile" "ai_shot"
    "def_beamLaser" "laser"
    "laser_bone_left" "hip1"
    "laser_bone_right" "hip2"
    "muzzle_bone_left" "hip1"
    "muzzle_bone_right" "hip2"
    "damage_bone_left" "foot1"
    "damage_bone_right" "foot2"
    "gun_bone_left" "knee1"
    "gun_bone_right" "knee2"
    "recharge_bone_left" "ankle1"
    "recharge_bone_right" "ankle2"
    "use_recharge" "1"
    "def_beamBurst" "burst"
    "def_beamRecharge" "recharge"
    "def_beamDamage" "hurt"
    "def_beamRetract" "retract"
    "def_recharger" "test_recharger"
    "def_laserDamage" "damage_7"
    "fx_muzzle" "fx/muzzle"
    "fx_impact" "fx/impact"
    "fx_weakpoint" "fx/weakpoint"
    "fx_recharger_enter" "fx/enter"
    "fx_retract" "fx/retract"
    "fx_smoke" "fx/smoke"
    "fx_gun_death" "fx/gundeath"
    "fx_spark" "fx/spark"
    "skin_nogun_left" "skins/noleft"
    "skin_nogun_right" "skins/noright"
    "skin_nogun_both" "skins/noguns"
}
entityDef test_recharger {
    "classname" "test_recharger"
    "spawnclass" "wqMonsterAI"
    "scriptobject" "recharger"
    "model" "ai_gunner"
    "size" "16 16 16"
    "use_aas" "aas48"
    "health" "50"
    "offsetModel" "0 0 20"
}
entityDef test_droid {
    "spawnclass" "wqDroid"
    "scriptobject" "droid"
    "model" "ai_gunner"
    "size" "16 16 16"
    "use_aas" "aas48"
    "health" "40"
    "def_projectile" "ai_shot"
    "def_beamZip" "zip"
    "def_beamBurst1" "burst_a"
    "def_beamBurst2" "burst_b"
    "def_burstdamage" "damage_burst"
    "beamOffset" "0 0 8"
}
entityDef test_droid_target { "spawnclass" "zkEntity" "droidBeam" "1" "mins" "-8 -8 -8" "maxs" "8 8 8" }
entityDef damage_burst { "damage" "5" "radius" "100" }
entityDef damage_splash { "damage" "5" "radius" "50" }
entityDef damage_telefrag { "damage" "1000" }
entityDef func_fx { "spawnclass" "zkEntity" }
entityDef test_deathclip { "spawnclass" "zkEntity" "mins" "-8 -8 0" "maxs" "8 8 8" }
)";

// Each entry is a type and a field name. Both creature script objects are built from this list, so
// a field added here reaches both.
inline const std::vector<std::string> CREATURE_FIELDS = {
    "boolean AI_GUN_TRACKING", "boolean AI_RECHARGING",    "boolean AI_LEFT_FIRE",
    "boolean AI_RIGHT_FIRE",   "boolean AI_LEFT_DAMAGED",  "boolean AI_RIGHT_DAMAGED",
    "boolean AI_FIRING_LASER", "boolean AI_HEALTH_TICK",   "boolean AI_GUN_EXPLODE"};

inline const std::vector<std::string> CREATURE_STATES = {"state_Telefragged", "state_RealDeath", "state_Predeath",
                                                         "state_Killed"};

// The last argument names a field to leave out: creature_x_notick is creature_x without
// AI_HEALTH_TICK, for a spawn that has to do without that field.
inline std::string BossScripts() {
    return monstertest::ScriptObject("creature_x", CREATURE_FIELDS, CREATURE_STATES) +
           monstertest::ScriptObject("creature_x_notick", CREATURE_FIELDS, CREATURE_STATES, "AI_HEALTH_TICK") +
           monstertest::ScriptObject("recharger", {}, {"state_Healer", "state_Return", "state_Killed"}) +
           monstertest::ScriptObject("droid", {}, {"state_Killed"});
}

class BossWorld : public monstertest::MonsterClassWorld {
protected:
    // The base class goes first, so that the definitions are added to the world it has set up.
    void SetUp() override {
        MonsterClassWorld::SetUp();
        decls.AddDefinitions(BOSS_DEFS);
    }

    // A derived fixture that overrides this must put BossWorld::ExtraScript() into its own text,
    // or the script objects named by the definitions are lost.
    std::string ExtraScript() const override { return BossScripts(); }

    wqCreatureX* SpawnCreature(const zkVec3& at = zkVec3(0, 0, 1), float yaw = 0.0f, const Keys& extra = {}) {
        return SpawnMonster<wqCreatureX>("test_creature", at, yaw, extra);
    }

    wqDroid* SpawnDroid(const zkVec3& at = zkVec3(0, 0, 100), const Keys& extra = {}) {
        return SpawnMonster<wqDroid>("test_droid", at, 0.0f, extra);
    }

    // Gives nullptr when the handle leads to no entity or to one of another type, so a caller that
    // uses the result unchecked relies on the beam being there.
    static wqBeamSystem* BeamOf(int handle) {
        zkEntity* ent = gameLocal.EntityForHandle(handle);
        return ent != nullptr && ent->IsType(wqBeamSystem::Type) ? static_cast<wqBeamSystem*>(ent) : nullptr;
    }

    // Counts beams whether switched on or not; ActiveBeams() tells the two apart.
    static int Beams() { return CountEntities([](zkEntity* ent) { return ent->IsType(wqBeamSystem::Type); }); }

    static int Effects(const char* fxName) {
        return CountEntities([fxName](zkEntity* ent) { return std::string(ent->spawnArgs.GetString("fx")) == fxName; });
    }

    // A beam that is gone counts the same as one switched off, so 0 does not prove that the beams
    // still exist.
    static int ActiveBeams(const zkList<int>& handles) {
        int count = 0;
        for (int i = 0; i < handles.Num(); i++) {
            const wqBeamSystem* beam = BeamOf(handles[i]);
            count += beam != nullptr && beam->IsActivated() ? 1 : 0;
        }
        return count;
    }

    static int Queued(const zkEntity* ent, const char* eventName) {
        return zkEvent::NumQueuedEvents(ent, zkEventDef::FindEvent(eventName));
    }

    // The state function's name without its object's prefix.
    static std::string IdealStateName(const zkActor* actor) {
        // For "creature_x::state_Killed" the last "::" is at 10, and the text from 12 on is
        // "state_Killed". An actor with no ideal state gives an empty name.
        const std::string name = actor->IdealState() != nullptr ? actor->IdealState()->name.c_str() : "";
        const size_t colons = name.rfind("::");
        return colons == std::string::npos ? name : name.substr(colons + 2);
    }

    // Frames until the game time has passed the given time.
    void RunUntil(int time) {
        // Reaching the time exactly is enough. Time moves by whole frames, so the loop may end
        // somewhat past it, and a time already reached runs no frame.
        while (gameLocal.time < time) {
            Frame();
        }
    }
};

}  // namespace bosstest

#endif
