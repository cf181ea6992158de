#ifndef TESTS_GAME_SPECIFIC_REACTIONS_REACTIONFIXTURE_H
#define TESTS_GAME_SPECIFIC_REACTIONS_REACTIONFIXTURE_H

// Reactions on the AI hall: definitions for a cover spot, a console to use,
// a spot to touch and a named animation to play, plain entities that offer
// them, reaction volumes and the game's monsters with the test "creature"
// script object (a "reactor" object adds the animation states a reaction
// switches to, an "inspector" object the inspector's states).
// Map entities can be added to the hall so that their reactions load while
// the map spawns.

#include <algorithm>
#include <string>
#include <vector>

#include "game/GameLocal.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/reactions/Reaction.h"
#include "game/specific/reactions/ReactionHandler.h"
#include "game/specific/reactions/ReactionVolume.h"
#include "tests/game/ai/AIFixture.h"

namespace reactiontest {

inline const char* const REACTION_DEFS = R"(
entityDef react_cover { "effect" "ProvideCover" "cause" "Touch" "touchdir" "cover" "touchoffset_all" "48 0 8" }
entityDef react_touch { "effect" "HaveFun" "cause" "touch" }
entityDef react_console { "effect" "Damage" "cause" "Use" }
entityDef react_use { "effect" "Heal" "cause" "Use" }
entityDef react_anim { "effect" "Climb" "cause" "PlayAnim" "req_anim" "hold" }
entityDef react_prefixed { "reaction1_effect" "Heal" "reaction1_cause" "None" }
entityDef react_backup { "effect" "CallBackup" "cause" "None" }
entityDef react_broadcast { "effect" "BroadcastTargetMsgs" "cause" "None" }
entityDef test_offer { "spawnclass" "zkEntity" "size" "16 16 16" }
entityDef test_volume { "spawnclass" "wqReactionVolume" "size" "64 64 64" }
entityDef test_console { "spawnclass" "wqConsole" "size" "16 16 32" "ai_can_use" "1" }
entityDef test_reactor {
    "spawnclass" "wqMonsterAI"
    "scriptobject" "reactor"
    "model" "ai_walker"
    "size" "32 32 72"
    "use_aas" "aas48"
    "health" "100"
}
entityDef test_inspector {
    "inherit" "test_reactor"
    "scriptobject" "inspector"
}
entityDef test_inspector_noidle {
    "inherit" "test_reactor"
}
)";

inline const char* const INSPECTOR_SCRIPT = R"(
object reactor : creature {
    void Torso_DoNothing(); void Legs_DoNothing(); void Torso_Idle(); void Legs_Idle();
    void follow_alternate_path(); void state_Nothing(); void Legs_Vehicle(); void Torso_Vehicle();
};
void reactor::state_Nothing() { }
void reactor::Legs_Vehicle() { }
void reactor::Torso_Vehicle() { }
void reactor::follow_alternate_path() { }
void reactor::Torso_DoNothing() { }
void reactor::Legs_DoNothing() { }
void reactor::Torso_Idle() { }
void reactor::Legs_Idle() { }
object inspector : creature {
    void state_InspectorIdle();
    void state_InspectorReactions();
};
void inspector::state_InspectorIdle() { }
void inspector::state_InspectorReactions() { }
)";

class ReactionWorld : public aitest::AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        decls.AddDefinitions(REACTION_DEFS);
        TestHost().fileSystem.AddFile("maps/hall.script", std::string(aitest::HALL_SCRIPT) + INSPECTOR_SCRIPT);
        wqMonsterAI::monsterList.Clear();
    }

    // The hall with the extra map entities (each "key" "value" lines) after the player start.
    void StartHallWith(const std::vector<std::string>& entities) {
        std::string extra;
        for (const std::string& pairs : entities) {
            extra += "{\n" + pairs + "}\n";
        }
        const std::string map = "Version 3\n" +
                                Entity("\"classname\" \"worldspawn\"\n", aitest::HallBrushes()) +
                                Entity("\"classname\" \"info_player_start\"\n\"origin\" \"-400 -400 1\"\n", "") + extra;
        TestHost().fileSystem.AddFile("maps/hall.map", map);
        zkMapFile parsed;
        ASSERT_TRUE(parsed.Parse("maps/hall.map"));
        TestHost().fileSystem.AddFile("maps/hall.aas48",
                                      aitest::HallNavigation().Text(parsed.GetGeometryChecksum()));
        StartGame();
        StartMap("maps/hall");
        TestHost().common.Clear();
    }

    zkEntity* SpawnNamed(const char* classname, const std::string& name, const zkVec3& at, const Keys& extra = {}) {
        zkDict args;
        args.Set("classname", classname);
        args.Set("name", name.c_str());
        args.Set("origin", at.ToString());
        for (const auto& [key, value] : extra) {
            args.Set(key.c_str(), value.c_str());
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent)) << name;
        return ent;
    }

    // A plain entity offering the reactions its keys name.
    zkEntity* Offer(const zkVec3& at, const Keys& keys) {
        return SpawnNamed("test_offer", "offer" + std::to_string(spawned++), at, keys);
    }

    wqMonsterAI* Reactor(const zkVec3& at, const Keys& extra = {}) {
        Keys keys = {{"classname", "test_reactor"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        zkAI* ai = SpawnAI(at, 0.0f, keys);
        EXPECT_TRUE(ai != nullptr && ai->IsType(wqMonsterAI::Type));
        return static_cast<wqMonsterAI*>(ai);
    }

    static const wqReactionDescription* DescriptionOf(const zkEntity* ent, int index = 0) {
        return index < ent->reactions.Num() ? ent->reactions[index]->description : nullptr;
    }

    static bool Warned(const std::string& text) {
        const std::vector<std::string>& warnings = TestHost().common.warnings;
        return std::any_of(warnings.begin(), warnings.end(),
                           [&](const std::string& w) { return w.find(text) != std::string::npos; });
    }

    // The game error the call raises, "" when it raises none.
    template <class Call>
    static std::string GameError(Call call) {
        try {
            call();
            return "";
        } catch (const zkException& error) {
            return error.error;
        }
    }
};

}  // namespace reactiontest

#endif
