#ifndef TESTS_GAME_SPECIFIC_MONSTERS_HUNTER_HUNTERFIXTURE_H
#define TESTS_GAME_SPECIFIC_MONSTERS_HUNTER_HUNTERFIXTURE_H

// Hunters in the AI hall: a hunter definition with sound lines, AI nodes,
// escape portals and a backup squad; the hunter's script object with its
// states (and one without the dodge states); and a wall across the west of
// the hall that hides what stands east of it from an enemy further west.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/specific/ai/AINode.h"
#include "game/specific/monsters/hunter/Hunter.h"
#include "tests/game/specific/ai/MonsterClassFixture.h"

namespace huntertest {

inline const char* const HUNTER_DEFS = R"(
entityDef test_hunter {
    "spawnclass" "wqHunterSimple"
    "scriptobject" "hunter"
    "model" "ai_gunner"
    "size" "32 32 72"
    "use_aas" "aas48"
    "health" "100"
    "def_projectile" "ai_shot"
    "snd_over_here" "over_here"
    "snd_over_there" "over_there"
    "snd_down_here" "down_here"
    "snd_behind_cover" "behind_cover"
    "snd_taunt" "taunt"
    "def_fakeportal" "test_fakeportal"
    "def_portal" "test_portal"
}
entityDef test_ainode { "spawnclass" "wqAINode" }
entityDef test_fakeportal { "spawnclass" "zkEntity" }
entityDef test_portal { "spawnclass" "zkEntity" }
entityDef test_fx { "spawnclass" "zkEntityFx" }
entityDef damage_knock { "damage" "1" "pain_knockback" "1" }
)";

inline const std::vector<std::string> HUNTER_FIELDS = {
    "float AI_DIR",          "boolean AI_DIR_MOVEMENT",  "float AI_LAST_DAMAGE_TIME", "boolean AI_ENEMY_RUSH",
    "boolean AI_ENEMY_RETREAT", "boolean AI_ENEMY_HEALTH_LOW", "boolean AI_ENEMY_RESURRECTED",
    "boolean AI_ALLOW_ORDERS", "boolean AI_ENEMY_SHOOTABLE", "float AI_ENEMY_LAST_SEEN",
    "boolean AI_SHOTBLOCK",  "float AI_NEXT_DIR_TIME", "boolean AI_BLOCKED_FAILSAFE", "boolean AI_KNOCKBACK"};

inline const std::vector<std::string> HUNTER_STATES = {"state_Killed",    "state_Combat",     "state_HawkCombat",
                                                       "state_DodgeLeft", "state_DodgeRight", "state_PortalAttack"};

// A wall from x -200 to -184 and y -300 to 300, full height: what stands east of it is hidden from the west.
// Its faces stop only lines that enter it from outside: a line from a point inside it runs out freely.
constexpr float WALL_WEST_X = -200.0f;
constexpr float WALL_EAST_X = -184.0f;
constexpr float WALL_HALF_LENGTH = 300.0f;
inline std::string Wall() { return BoxBrush(WALL_WEST_X, -WALL_HALF_LENGTH, 0, WALL_EAST_X, WALL_HALF_LENGTH, 256); }

class HunterWorld : public monstertest::MonsterClassWorld {
protected:
    void SetUp() override {
        MonsterClassWorld::SetUp();
        decls.AddDefinitions(HUNTER_DEFS);
    }

    std::string ExtraScript() const override {
        return monstertest::ScriptObject("hunter", HUNTER_FIELDS, HUNTER_STATES) +
               monstertest::ScriptObject("hunter_nododge", HUNTER_FIELDS,
                                         {"state_Killed", "state_Combat", "state_PortalAttack"}) +
               monstertest::ScriptObject("hunter_noshotblock", HUNTER_FIELDS, HUNTER_STATES, "AI_SHOTBLOCK");
    }

    std::string ExtraBrushes() const override { return Wall(); }

    wqHunterSimple* SpawnHunter(const zkVec3& at, const Keys& extra = {}, float yaw = 0.0f) {
        return SpawnMonster<wqHunterSimple>("test_hunter", at, yaw, extra);
    }

    // A node's entity; the name is given so that hunters can target it.
    wqAINode* SpawnNode(const zkVec3& at, const char* name) {
        return static_cast<wqAINode*>(SpawnPlain("test_ainode", at, {{"name", name}}));
    }

    // The hunter's own runs of its post-spawn work and the first think.
    void Settle() { Frames(2); }

    static zkEntity* ReturnedEntity() {
        const int number = *gameLocal.program.GetReturnDef()->value.intPtr;
        return number > 0 ? gameLocal.entities[number - 1] : nullptr;
    }

    // Runs the named event and reads the vector it answered.
    static zkVec3 CallVector(zkEntity* ent, const char* eventName) {
        float* slot = gameLocal.program.GetReturnDef()->value.floatPtr;
        slot[0] = slot[1] = slot[2] = -1.0f;
        ent->ProcessEvent(zkEventDef::FindEvent(eventName));
        return zkVec3(slot[0], slot[1], slot[2]);
    }
};

}  // namespace huntertest

#endif
