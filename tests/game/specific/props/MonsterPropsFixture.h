#ifndef TESTS_GAME_SPECIFIC_PROPS_MONSTERPROPSFIXTURE_H
#define TESTS_GAME_SPECIFIC_PROPS_MONSTERPROPSFIXTURE_H

// The navigation hall with the game's monsters and animated props made of
// the walker model: its "walk" anim runs about a second, "idle" and "hold"
// stand still. A monster script object "beast" with every field the monster
// base binds.

#include <string>
#include <vector>

#include "game/gamesys/Event.h"
#include "game/specific/ai/MonsterAI.h"
#include "tests/game/ai/AIFixture.h"
#include "tests/game/support/MonsterScriptFields.h"

namespace monsterprops {

inline std::string BeastScript() {
    std::string text = "object beast {\n" + monsterscript::Declarations();
    text += "    void init(); void state_Idle(); void state_Killed(); void Torso_Fall(); void Legs_Fall();\n};\n";
    for (const char* fn : {"init", wqMonsterAI::IDLE_STATE, "state_Killed", "Torso_Fall", "Legs_Fall"}) {
        text += "void beast::" + std::string(fn) + "() { }\n";
    }
    return text;
}

inline const char* const MONSTER_PROP_DEFS = R"(
entityDef test_beast {
    "spawnclass" "wqMonsterAI"
    "scriptobject" "beast"
    "model" "ai_walker"
    "size" "32 32 72"
    "use_aas" "aas48"
    "health" "100"
}
)";

class MonsterProps : public aitest::AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        decls.AddDefinitions(MONSTER_PROP_DEFS);
        TestHost().fileSystem.AddFile("maps/hall.script", std::string(aitest::HALL_SCRIPT) + BeastScript());
        wqMonsterAI::monsterList.Clear();
        StartHall();
    }

    wqMonsterAI* SpawnBeast(const zkVec3& at) {
        zkAI* ai = SpawnAI(at, 0.0f, {{"classname", "test_beast"}});
        EXPECT_TRUE(ai != nullptr && ai->IsType(wqMonsterAI::Type));
        return static_cast<wqMonsterAI*>(ai);
    }

    // An animated prop of the class made of the walker model.
    template <class T>
    T* SpawnProp(const char* name, const zkVec3& at, const Keys& extra = {}) {
        zkDict args;
        args.Set("name", name);
        args.Set("model", "ai_walker");
        args.Set("origin", at.ToString());
        args.Set("neverDormant", "1");
        args.Set("mins", "-16 -16 0");
        args.Set("maxs", "16 16 64");
        for (const auto& [key, value] : extra) {
            args.Set(key.c_str(), value.c_str());
        }
        zkEntity* ent = gameLocal.SpawnEntityType(T::Type, &args);
        EXPECT_TRUE(ent != nullptr && ent->IsType(T::Type));
        return static_cast<T*>(ent);
    }

    // Game time moves on by the milliseconds and the events due by then run.
    static void Advance(int ms) {
        const int end = gameLocal.time + ms;
        while (gameLocal.time < end) {
            gameLocal.previousTime = gameLocal.time;
            gameLocal.time += 16;
            zkEvent::ServiceEvents();
        }
    }
    static int Queued(const zkEntity* ent, const zkEventDef& ev) { return zkEvent::NumQueuedEvents(ent, &ev); }
};

}  // namespace monsterprops

#endif
