#ifndef TESTS_GAME_PHYSICS_ACTOR_ACTORFIXTURE_H
#define TESTS_GAME_PHYSICS_ACTOR_ACTORFIXTURE_H

// Characters in the room map: the rotation cvars at their defaults, box
// shapes standing on their origin, and a look at the protected state of the
// actor physics classes.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/GameCVars.h"
#include "game/physics/actor/Physics_Actor.h"
#include "tests/game/physics/actor/MonsterLanes.h"
#include "tests/game/physics/MoverFixture.h"

// The room's floor (its inside is -128..128 on every axis).
constexpr float ROOM_FLOOR = -128.0f;

// A box of the half width from the origin up to the height, as characters stand.
inline zkBounds StandingBox(float halfWidth, float height) {
    return zkBounds(zkVec3(-halfWidth, -halfWidth, 0.0f), zkVec3(halfWidth, halfWidth, height));
}

inline std::string HexVec(const zkVec3& v) { return Hex(&v.x, 3); }

class ActorWorld : public MoverWorld {
protected:
    void SetUp() override {
        MoverWorld::SetUp();
        iterations = std::make_unique<ScopedCVarValue>(p_iterRotMoveNumIterations, 5);
        moveDistance = std::make_unique<ScopedCVarValue>(p_iterRotMoveTransDist, 20);
        boxWidth = std::make_unique<ScopedCVarValue>(pm_bboxwidth, 32);
        TestHost().common.warnings.clear();
    }
    void TearDown() override {
        iterations.reset();
        moveDistance.reset();
        boxWidth.reset();
        MoverWorld::TearDown();
    }

    // Installs the physics on the entity with a box shape at the origin,
    // under the world's gravity (the object was made before the fixture set it).
    template <class T>
    static void Install(T& physics, zkEntity* ent, const zkBounds& box, const zkVec3& origin) {
        physics.SetSelf(ent);
        physics.SetGravity(gameLocal.GetGravity());
        physics.SetClipMask(1);
        zkClipModel* model = BoxModel(box);
        model->SetPosition(origin, mat3Identity);
        physics.SetClipModel(model, 1.0f);
        ent->SetPhysics(&physics);
    }

    const std::vector<std::string>& Warnings() const { return TestHost().common.warnings; }

    // Entity names must be unique: the base, then the base with a count.
    std::string UniqueName(const std::string& base) {
        const int count = ++nameCounts[base];
        return count == 1 ? base : base + std::to_string(count);
    }

private:
    std::map<std::string, int> nameCounts;
    std::unique_ptr<ScopedCVarValue> iterations;
    std::unique_ptr<ScopedCVarValue> moveDistance;
    std::unique_ptr<ScopedCVarValue> boxWidth;
};

// The walking course of MonsterLanes.h instead of the room.
class LanesWorld : public ActorWorld {
protected:
    void SetUp() override {
        TestHost().fileSystem.AddFile("maps/lanes.map", MonsterLanesMap());
        ActorWorld::SetUp();
    }
    const char* MapName() const override { return "maps/lanes"; }
};

#endif
