#ifndef TESTS_GAME_SPECIFIC_MONSTERS_MONSTERCLASSFIXTURE_H
#define TESTS_GAME_SPECIFIC_MONSTERS_MONSTERCLASSFIXTURE_H

// The game's monster classes in the AI hall: script objects holding the
// AI's, the monster base's and the class's own fields (or all but one),
// definitions naming the classes, and helpers to count what a monster
// spawned and to carry a monster's own saved fields to a copy.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Program.h"
#include "game/specific/ai/MonsterAI.h"
#include "tests/game/ai/AICombatFixture.h"
#include "tests/game/specific/monsters/CarrySave.h"
#include "tests/game/support/MonsterScriptFields.h"

namespace monstertest {

// A script object with every field of the monster and of the class but the one left out, and the states named.
inline std::string ScriptObject(const std::string& name, const std::vector<std::string>& ownFields,
                                const std::vector<std::string>& states, const std::string& leftOut = "") {
    std::string text = "object " + name + " {\n" + monsterscript::Declarations(leftOut);
    for (const std::string& field : ownFields) {
        if (leftOut.empty() || field.find(" " + leftOut) == std::string::npos) {
            text += "    " + field + ";\n";
        }
    }
    text += "    void init();\n";
    for (const std::string& state : states) {
        text += "    void " + state + "();\n";
    }
    text += "};\nvoid " + name + "::init() { }\n";
    for (const std::string& state : states) {
        text += "void " + name + "::" + state + "() { }\n";
    }
    return text;
}

// A victim's script object: what a bind controller switches a held actor to.
inline const char* const HELD_SCRIPT = R"(
object held {
    boolean AI_BOUND; boolean AI_VEHICLE; boolean AI_TALK; boolean AI_DAMAGE; boolean AI_PAIN;
    float AI_SPECIAL_DAMAGE;
    void init(); void Legs_Bound(); void Torso_Bound();
};
void held::init() { }
void held::Legs_Bound() { }
void held::Torso_Bound() { }
)";

class MonsterClassWorld : public aitest::AICombatWorld {
protected:
    // Counts the live entities the predicate takes.
    template <class Pred>
    static int CountEntities(Pred pred) {
        int count = 0;
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            count += pred(ent) ? 1 : 0;
        }
        return count;
    }

    static int CountOfClassName(const char* classname) {
        return CountEntities([classname](zkEntity* ent) {
            return std::string(ent->spawnArgs.GetString("classname", "")) == classname;
        });
    }

    template <class T>
    T* SpawnMonster(const char* classname, const zkVec3& at, float yaw = 0.0f, const Keys& extra = {}) {
        Keys keys = {{"classname", classname}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        zkAI* ai = nullptr;
        const std::string error = GameError([&] { ai = SpawnAI(at, yaw, keys); });
        EXPECT_EQ(error, "") << classname << " must spawn";
        EXPECT_TRUE(ai != nullptr && ai->IsType(T::Type)) << classname;
        return static_cast<T*>(ai);
    }

    zkEntity* SpawnPlain(const char* classname, const zkVec3& at, const Keys& extra = {}) {
        zkDict args;
        args.Set("classname", classname);
        args.Set("name", ("thing" + std::to_string(spawned++)).c_str());
        args.Set("origin", at.ToString());
        for (const auto& [key, value] : extra) {
            args.Set(key.c_str(), value.c_str());
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent)) << classname;
        return ent;
    }

    // The class's own save written from one monster and read into another; the bytes left unread.
    template <class T>
    static int CarrySave(const T* from, T* to) {
        return CarryOwnSave(from, to);
    }

    // Runs the event and reads the number it answered.
    template <class... Args>
    static float CallFloat(zkEntity* ent, const zkEventDef* ev, const Args&... args) {
        *gameLocal.program.GetReturnDef()->value.floatPtr = -12345.0f;
        ent->ProcessEvent(ev, args...);
        return *gameLocal.program.GetReturnDef()->value.floatPtr;
    }

    template <class... Args>
    static int CallInt(zkEntity* ent, const zkEventDef* ev, const Args&... args) {
        return static_cast<int>(CallFloat(ent, ev, args...));
    }

    // One animation move of a monster whose bite is pending, its enemy 40 units ahead: inside
    // the base AI's reach, so only the monster's own melee box, given here, decides the strike.
    // The enemy's health afterwards (100 before; the bite takes 5).
    int HealthAfterContactBite(zkAI* monster, const char* boxMin, const char* boxMax) {
        monster->spawnArgs.Set("melee_boundmin", boxMin);
        monster->spawnArgs.Set("melee_boundmax", boxMax);
        const zkVec3 at = monster->GetPhysics()->GetOrigin();
        zkActor* victim = SpawnVictim(at + zkVec3(40, 0, 0));
        monster->SetMoveType(MOVEMODE_ANIM);
        monster->SetEnemy(victim);
        monster->BeginAttack("melee_bite");
        Frame();
        return victim->health;
    }

    // A monster from spawn(at) walking by animation strikes an enemy 40 units ahead only when its
    // own melee box holds it: not with a 2-unit box, with a 64-unit one.
    template <class SpawnAt>
    void ExpectContactBiteOnlyInsideTheMeleeBox(SpawnAt spawn) {
        EXPECT_EQ(HealthAfterContactBite(spawn(zkVec3(0, -200, 1)), "0 -1 0", "2 1 2"), 100)
            << "an enemy 40 units ahead is outside a 2-unit melee box";
        EXPECT_EQ(HealthAfterContactBite(spawn(zkVec3(0, 200, 1)), "0 -32 0", "64 32 64"), 95);
    }

    // How far the monster walks along x in a few frames toward a point 400 units ahead.
    float WalkedDistance(zkAI* monster, int frames = 10) {
        Frames(3);
        Walk(monster);
        const zkVec3 start = monster->GetPhysics()->GetOrigin();
        EXPECT_TRUE(monster->MoveToPosition(start + zkVec3(400, 0, 0), false));
        Frames(frames);
        return monster->GetPhysics()->GetOrigin().x - start.x;
    }

    // How many draws of the game's random generator led from the seed to its value now (at most 16).
    static int RandomDrawsSince(unsigned int seed) {
        for (int draws = 0; draws <= 16; draws++) {
            if (seed == gameLocal.random) {
                return draws;
            }
            seed = seed * 69069u + 1u;
        }
        return -1;
    }

    static int WarningCount(const std::string& text) {
        int count = 0;
        for (const std::string& warning : TestHost().common.warnings) {
            count += warning.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }
};

}  // namespace monstertest

#endif
