#ifndef TESTS_GAME_AI_AICOMBATFIXTURE_H
#define TESTS_GAME_AI_AICOMBATFIXTURE_H

// Fighting AIs in the hall (the definitions the AI spawns name their own
// class, as the engine's declarations do): a probe AI that notes the sounds it starts,
// a gunner model whose "shoot" animation launches from the eye joint,
// projectiles, melee and damage definitions, and a script object with a
// death state that counts its runs.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <map>
#include <memory>

#include "framework/decl/types/DeclParticle.h"
#include "game/projectiles/Projectile.h"
#include "game/specific/projectiles/Projectile.h"
#include "tests/game/ai/AIFixture.h"
#include "tests/game/support/NamedDecl.h"

// An AI whose sounds are noted and whose protected state a test may read.
class AIProbe : public zkAI {
    ZK_CLASS_PROTOTYPE(AIProbe)

public:
    struct Sound {
        std::string name;
        int channel;
        int time;
    };

    bool StartSound(const char* soundName, int channel, int, bool, int*) override {
        sounds.push_back({soundName, channel, gameLocal.time});
        return true;
    }
    bool StartSoundShader(const zkSoundShader* shader, int channel, int, bool, int*) override {
        sounds.push_back({shader != nullptr ? DeclName(shader) : "", channel, gameLocal.time});
        return true;
    }
    int SoundsOn(int channel, const char* name = nullptr) const {
        int count = 0;
        for (const Sound& sound : sounds) {
            count += sound.channel == channel && (name == nullptr || sound.name == name) ? 1 : 0;
        }
        return count;
    }
    int BlinkTime() const { return blinkTime; }
    void SetBlinkTime(int time) { blinkTime = time; }
    bool AllowEyeFocus() const { return allowEyeFocus; }
    int LeftEyeJoint() const { return leftEyeJoint; }
    zkAnimState& Torso() { return torsoAnim; }

    static std::string DeclName(const zkSoundShader* shader);

    std::vector<Sound> sounds;
};

namespace aitest {

inline const char* const COMBAT_DEFS = R"(
entityDef ai_shot {
    "classname" "ai_shot"
    "spawnclass" "wqProjectile"
    "size" "4 4 4"
    "mass" "1"
    "velocity" "600 0 0"
    "neverDormant" "1"
}
entityDef ai_heavy_shot {
    "classname" "ai_heavy_shot"
    "inherit" "ai_shot"
    "velocity" "300 0 0"
}
entityDef ai_hurting_shot {
    "classname" "ai_hurting_shot"
    "spawnclass" "wqProjectile"
    "mins" "-2 -2 -2"
    "maxs" "2 2 2"
    "mass" "1"
    "velocity" "600 0 0"
    "gravity" "100"
    "fuse" "4"
    "def_damage" "damage_7"
    "neverDormant" "1"
}
entityDef ai_not_projectile {
    "classname" "ai_not_projectile"
    "spawnclass" "zkEntity"
}
entityDef ai_no_class {
    "classname" "ai_no_class"
    "spawnclass" "NoSuchClassAtAll"
}
entityDef damage_7 {
    "damage" "7"
}
entityDef damage_1 {
    "damage" "1"
}
entityDef melee_bite {
    "damage" "5"
    "snd_hit" "bite_hit"
    "snd_miss" "bite_miss"
    "kickDir" "1 0 0"
}
entityDef melee_quiet {
    "damage" "5"
}
entityDef combat_monster {
    "spawnclass" "AIProbe"
    "scriptobject" "fighter"
    "model" "ai_gunner"
    "size" "32 32 72"
    "use_aas" "aas48"
    "health" "100"
    "def_projectile" "ai_shot"
}
entityDef ai_combat_node {
    "spawnclass" "zkCombatNode"
}
)";

// Frame commands take the rest of their line.
inline const char* const AI_GUNNER_MODEL_DEF =
    "{ mesh models/walker.md5mesh\n"
    " anim ik_pose models/walker_still.md5anim anim af_pose models/walker_still.md5anim\n"
    " anim idle models/walker_still.md5anim anim walk models/ai_walk.md5anim\n"
    " anim shoot models/walker_still.md5anim {\n frame 2 launch_missile eye\n }\n}";

// A pelvis and a head body on the gunner's skeleton, so the fighter has a ragdoll to fall into.
inline const char* const GUNNER_FIGURE = R"(
{
    settings { model "ai_gunner" totalMass 60 contents corpse clipMask solid, corpse selfCollision 0 }
    body "pelvis" { joint "origin" mod orientation model box( ( -8, -8, -16 ), ( 8, 8, 16 ) )
        origin joint( waist ) density 0.2
        containedJoints "origin waist hip1 knee1 ankle1 foot1 hip2 knee2 ankle2 foot2" }
    body "head" { joint "head" mod orientation model box( ( -4, -4, -4 ), ( 4, 4, 4 ) )
        origin joint( head ) density 0.2 containedJoints "head eye" }
    hinge "neck" { body1 "head" body2 "pelvis" anchor joint( head ) axis ( 0, 1, 0 ) }
}
)";

inline const char* const AI_BADGUN_MODEL_DEF =
    "{ mesh models/walker.md5mesh\n"
    " anim idle models/walker_still.md5anim\n"
    " anim shoot models/walker_still.md5anim {\n frame 1 launch_missile muzzle\n }\n}";

// The figure fixture's declarations, and a sound shader for every name asked
// so that the sounds an AI starts from definitions are known by name.
class CombatDecls : public figuretest::FigureDecls {
public:
    explicit CombatDecls(FakeDeclManager* inner) : FigureDecls(inner) {}

    const zkSoundShader* FindSoundShader(const char* name, bool) override {
        auto& decl = sounds[name];
        if (!decl) {
            decl = std::make_unique<NamedDecl>(name, DECL_SOUND, static_cast<int>(sounds.size()), false);
        }
        return reinterpret_cast<const zkSoundShader*>(&decl->decl);
    }

private:
    std::map<std::string, std::unique_ptr<NamedDecl>> sounds;
};

// The script fields an AI's script object must declare, for the test scripts' objects.
#define AI_SCRIPT_FLAG_FIELDS                                                                                   \
    "boolean AI_BOUND; boolean AI_VEHICLE; boolean AI_TALK; boolean AI_DAMAGE; boolean AI_PAIN;\n"               \
    "float AI_SPECIAL_DAMAGE; boolean AI_DEAD; boolean AI_ENEMY_VISIBLE; boolean AI_ENEMY_IN_FOV;\n"            \
    "boolean AI_ENEMY_DEAD; boolean AI_MOVE_DONE; boolean AI_ONGROUND; boolean AI_ACTIVATED; boolean AI_FORWARD;\n" \
    "boolean AI_JUMP; boolean AI_ENEMY_REACHABLE; boolean AI_BLOCKED; boolean AI_DEST_UNREACHABLE;\n"            \
    "boolean AI_HIT_ENEMY; boolean AI_OBSTACLE_IN_PATH; boolean AI_PUSHED;\n"

// The hall's script with a fighter whose death state counts its runs.
inline const char* const FIGHTER_SCRIPT = R"(
object fighter {
)" AI_SCRIPT_FLAG_FIELDS R"(
    float deaths;
    void init();
    void state_Killed();
};
void fighter::init() { }
void fighter::state_Killed() { deaths = deaths + 1; }
)";

class AICombatWorld : public AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        decls.AddDefinitions(COMBAT_DEFS);
        for (int i = 0; i < 2; i++) {
            particleBases[i] = std::make_unique<NamedDeclBase>(PARTICLE_NAMES[i], DECL_PARTICLE, i, false);
            particleDecls[i].base = particleBases[i].get();
            decls.particles[PARTICLE_NAMES[i]] = &particleDecls[i];
        }
        combatDecls.AddModelDef("ai_walker", AI_WALKER_MODEL_DEF);
        combatDecls.AddModelDef("ai_gunner", AI_GUNNER_MODEL_DEF);
        combatDecls.AddModelDef("ai_badgun", AI_BADGUN_MODEL_DEF);
        declManager = &combatDecls;
        TestHost().fileSystem.AddFile("maps/hall.script", std::string(HALL_SCRIPT) + FIGHTER_SCRIPT + ExtraScript());
        const std::string error = GameError([this] { StartHall(ExtraBrushes()); });
        ASSERT_EQ(error, "") << "the hall must start";
    }

    // The entities go while their model definitions and animations are there.
    void TearDown() override {
        gameLocal.MapClear(true);
        combatDecls.modelDefs.clear();
        AIWorld::TearDown();
        for (zkDeclParticle& particle : particleDecls) {
            particle.base = nullptr;
        }
    }

    // Script text a test file adds to the hall's script.
    virtual std::string ExtraScript() const { return ""; }
    // Brushes a test file adds to the hall.
    virtual std::string ExtraBrushes() const { return ""; }

    AIProbe* SpawnFighter(const zkVec3& at, float yaw = 0.0f, const Keys& extra = {}) {
        Keys keys = {{"classname", "combat_monster"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        AIProbe* ai = nullptr;
        const std::string error = GameError([&] { ai = static_cast<AIProbe*>(SpawnAI(at, yaw, keys)); });
        EXPECT_EQ(error, "") << "the fighter must spawn";
        return ai;
    }

    // The game error the action raises, "" when none.
    template <class Action>
    static std::string GameError(Action action) {
        try {
            action();
        } catch (const zkException& error) {
            return error.error;
        }
        return "";
    }

    static bool Warned(const std::string& text) {
        for (const std::string& warning : TestHost().common.warnings) {
            if (warning.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // The game projectiles alive now, in spawn order.
    static std::vector<zkProjectile*> LiveProjectiles() {
        std::vector<zkProjectile*> found;
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            if (ent->IsType(zkProjectile::Type)) {
                found.push_back(static_cast<zkProjectile*>(ent));
            }
        }
        return found;
    }

    static float ScriptFloat(const zkEntity* ent, const char* field) {
        float value = -1.0f;
        const uint8_t* data = ent->scriptObject.GetVariable(field, KIND_FLOAT);
        EXPECT_NE(data, nullptr) << field;
        if (data != nullptr) {
            std::memcpy(&value, data, sizeof(value));
        }
        return value;
    }

    // A target that takes damage, as monsters' victims do.
    zkActor* SpawnVictim(const zkVec3& at, const Keys& extra = {}) {
        zkActor* victim = SpawnTarget(at, extra);
        victim->entityFlags.takedamage = true;
        return victim;
    }

    static constexpr const char* PARTICLE_NAMES[2] = {"smoke", "head"};
    CombatDecls combatDecls{&decls};
    std::unique_ptr<NamedDeclBase> particleBases[2];
    zkDeclParticle particleDecls[2];

    static zkVec3 Direction(const zkVec3& v) {
        zkVec3 dir = v;
        dir.Normalize();
        return dir;
    }
};

}  // namespace aitest

#endif
