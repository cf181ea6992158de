/*
 * Sets up the world the harvester tests run in and gives them helpers to spawn harvesters and
 * passageways. SetUp runs the base class first and then adds the entity definitions and the model,
 * which the helpers refer to by name, so nothing can be spawned before it. The script objects come
 * in through ExtraScript, which a derived fixture can extend by appending to its result. Both
 * helpers take extra spawn keys, so a test changes one entity without touching the shared
 * definitions.
 */
#ifndef TESTS_GAME_SPECIFIC_MONSTERS_HARVESTER_HARVESTERFIXTURE_H
#define TESTS_GAME_SPECIFIC_MONSTERS_HARVESTER_HARVESTERFIXTURE_H

// Harvesters in the AI hall with the definitions their chaff, torso, smokes
// and passageways use, and passageways made of the walker model.

#include <string>
#include <vector>

#include "game/specific/monsters/harvester/Harvester.h"
#include "game/specific/props/Passageway.h"
#include "tests/game/specific/ai/MonsterClassFixture.h"

namespace harvestertest {

// The health of 100 is the measure for being hurt: a test lowers it to 90 after the spawn to make
// an entry count as hurt.
inline const char* const HARVESTER_DEFS = R"(
entityDef test_harvester {
    "spawnclass" "wqHarvesterSimple"
    "scriptobject" "harvester"
    "model" "ai_gunner"
    "size" "32 32 72"
    "use_aas" "aas48"
    "health" "100"
    "def_projectile" "ai_shot"
    "def_chaff" "ai_shot"
    "shieldNumProj" "3"
    "dda_delay_min" "1000"
    "dda_delay_max" "3000"
    "def_torso" "harvester_torso"
    "fx_smoke" "fx/smoke"
    "bone_smoke_front_left" "eye"
    "bone_smoke_front_right" "head"
    "bone_smoke_rear_left" "hip1"
    "bone_smoke_rear_right" "hip2"
}
entityDef harvester_torso { "spawnclass" "zkEntity" }
entityDef broken_torso { "spawnclass" "NoSuchClassAtAll" }
entityDef func_fx { "spawnclass" "zkEntity" }
entityDef damage_freeze { "damage" "7" "ice" "1" }
entityDef damage_gib { "damage" "1000" }
)";

inline const std::vector<std::string> HARVESTER_FIELDS = {"float AI_CLIMB_RANGE", "float AI_PASSAGEWAY_HEALTH"};

class HarvesterWorld : public monstertest::MonsterClassWorld {
protected:
    void SetUp() override {
        MonsterClassWorld::SetUp();
        decls.AddDefinitions(HARVESTER_DEFS);
        // The animations share one still file, so only their names and the frame command differ:
        // frame 1 of die calls gibOnDeath.
        combatDecls.AddModelDef("ai_harvester",
                                "{ mesh models/walker.md5mesh\n"
                                " anim ik_pose models/walker_still.md5anim anim af_pose models/walker_still.md5anim\n"
                                " anim idle models/walker_still.md5anim\n"
                                " anim die models/walker_still.md5anim {\n frame 1 event_args gibOnDeath 1\n }\n}");
    }

    std::string ExtraScript() const override {
        return monstertest::ScriptObject("harvester", HARVESTER_FIELDS, {"Legs_Idle", "Torso_Idle", "state_Killed"}) +
               monstertest::ScriptObject("harvester_noclimb", HARVESTER_FIELDS, {}, "AI_CLIMB_RANGE");
    }

    wqHarvesterSimple* SpawnHarvester(const zkVec3& at, const Keys& extra = {}) {
        return SpawnMonster<wqHarvesterSimple>("test_harvester", at, 0.0f, extra);
    }

    // A passageway of the walker model; its targets are found once events run.
    wqAIPassageway* Passage(const char* name, const zkVec3& at, const Keys& extra = {}) {
        zkDict args;
        args.Set("name", name);
        args.Set("model", "ai_walker");
        args.Set("anim", "walk");
        args.Set("origin", at.ToString());
        args.Set("neverDormant", "1");
        args.Set("mins", "-16 -16 0");
        args.Set("maxs", "16 16 64");
        // The extra keys go in last, so a test's value wins over a default of the same key.
        for (const auto& [key, value] : extra) {
            args.Set(key.c_str(), value.c_str());
        }
        zkEntity* ent = gameLocal.SpawnEntityType(wqAIPassageway::Type, &args);
        // An ASSERT_ macro can't be used in a function that returns a value, hence EXPECT_ here.
        EXPECT_TRUE(ent != nullptr && ent->IsType(wqAIPassageway::Type));
        return static_cast<wqAIPassageway*>(ent);
    }
};

}  // namespace harvestertest

#endif
