// The debris spawner with an actor for its source, in the AI hall: pieces that
// start at a joint of an AI ("debris_bone"), but not of a plain actor, and a
// burst that fills the bodies of a ragdoll ("useAFBounds").

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/actors/AF.h"
#include "game/actors/AFEntity.h"
#include "game/physics/af/AF_Body.h"
#include "game/physics/af/Physics_AF.h"
#include "game/physics/clip/ClipModel.h"
#include "game/specific/scenery/DebrisSpawner.h"
#include "tests/game/ai/AICombatFixture.h"

namespace {

const char* const DEBRIS_DEFS = R"(
entityDef actor_chip { "spawnclass" "zkMoveable" "clipmodel" "models/test_box8" "nodrop" "1" "gravity" "0" "mins" "-1 -1 -1" "maxs" "1 1 1" }
)";

class DebrisFromActors : public aitest::AICombatWorld {
protected:
    void SetUp() override {
        AICombatWorld::SetUp();
        decls.AddDefinitions(DEBRIS_DEFS);
    }

    // A spawner at the point that waits for its source, then bursts around it.
    wqDebrisSpawner* BurstAround(zkEntity* source, const zkVec3& at, const Keys& extra) {
        zkDict args;
        args.Set("name", ("burst" + std::to_string(spawned++)).c_str());
        args.Set("origin", at.ToString());
        args.Set("mins", "-4 -4 -4");
        args.Set("maxs", "4 4 4");
        args.Set("spawnUsingEntity", "1");
        args.Set("def_debris1", "actor_chip");
        args.Set("debris_num1", "3");
        args.Set("testBounds", "0");
        for (const auto& [key, value] : extra) {
            args.Set(key.c_str(), value.c_str());
        }
        auto* spawner = static_cast<wqDebrisSpawner*>(gameLocal.SpawnEntityType(wqDebrisSpawner::Type, &args));
        EXPECT_NE(spawner, nullptr);
        if (spawner != nullptr) {
            spawner->Activate(source);
        }
        return spawner;
    }

    static std::vector<zkEntity*> Chips() {
        std::vector<zkEntity*> found;
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            if (std::string(ent->GetEntityDefName()) == "actor_chip") {
                found.push_back(ent);
            }
        }
        return found;
    }

    // Whether the point lies in the bounds, give or take the two decimals the origins are written with.
    static bool Inside(const zkBounds& bounds, const zkVec3& point) {
        for (int i = 0; i < 3; i++) {
            if (point[i] < bounds.min[i] - 0.01f || point[i] > bounds.max[i] + 0.01f) {
                return false;
            }
        }
        return true;
    }

    static void RemoveChips() {
        for (zkEntity* chip : Chips()) {
            delete chip;
        }
    }
};

// Untested bounds take the first position: for an AI the joint, turned by the entry's angles.
TEST_F(DebrisFromActors, PiecesOfAnAIStartAtItsBoneAndThoseOfAnotherActorDoNot) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f);
    zkActor* plain = SpawnTarget(zkVec3(300, 0, 1));
    Frame();
    const int head = ai->animator.GetJointHandle("head");
    ASSERT_NE(head, -1);
    zkVec3 headAt;
    zkMat3 headAxis;
    ASSERT_TRUE(ai->GetJointWorldTransformAt(head, gameLocal.time, headAt, headAxis));
    ASSERT_FALSE(headAt.Compare(ai->GetPhysics()->GetOrigin(), 1.0f)) << "the head is away from the origin";

    BurstAround(ai, ai->GetPhysics()->GetOrigin(), {{"debris_bone1", "head"}, {"debris_angle1", "0 90 0"}});
    std::vector<zkEntity*> chips = Chips();
    ASSERT_EQ(chips.size(), 3u);
    for (zkEntity* chip : chips) {
        EXPECT_STREQ(chip->spawnArgs.GetString("origin"), headAt.ToString(2));
        zkMat3 rotation;
        ASSERT_TRUE(chip->spawnArgs.GetMatrix("rotation", "1 0 0 0 1 0 0 0 1", rotation));
        const zkMat3 turned = zkAngles(0, 90, 0).ToMat3();
        for (int i = 0; i < 3; i++) {
            EXPECT_TRUE(rotation[i].Compare(turned[i], 0.01f)) << rotation.ToString(2);
        }
    }
    RemoveChips();

    BurstAround(plain, plain->GetPhysics()->GetOrigin(), {{"debris_bone1", "head"}});
    chips = Chips();
    ASSERT_EQ(chips.size(), 3u);
    const zkBounds within = plain->GetPhysics()->GetAbsBounds();
    for (zkEntity* chip : chips) {
        zkVec3 at;
        ASSERT_TRUE(chip->spawnArgs.GetVector("origin", "0 0 0", at));
        EXPECT_TRUE(Inside(within, at)) << at.ToString(2) << " inside the actor's bounds";
    }
}

// With "useAFBounds" a ragdoll's bodies, taken about the spawner, are the volume: each
// body's clip bounds grown to its origin's offset from the spawner, and the spawner itself.
TEST_F(DebrisFromActors, ARagdollsBodiesAreTheVolumeOnlyWithUseAFBounds) {
    combatDecls.AddFigure("gunner_figure", aitest::GUNNER_FIGURE);
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f, {{"ragdoll", "gunner_figure"}});
    Frame();
    ai->Killed(nullptr, nullptr, 100, zkVec3(1, 0, 0), -1);
    ASSERT_TRUE(ai->IsActiveAF());
    const zkVec3 spawnerAt(0, 0, 100);
    const zkPhysics_AF* figure = ai->GetAF()->GetPhysics();
    zkBounds volume;
    volume.Clear();
    for (int i = 0; i < figure->GetNumBodies(); i++) {
        const zkClipModel* model = figure->GetBody(i)->GetClipModel();
        if (model != nullptr) {
            volume.AddPoint(model->GetBounds().min);
            volume.AddPoint(model->GetBounds().max);
            volume.AddPoint(figure->GetOrigin(i) - spawnerAt);
        }
    }
    volume.AddPoint(vec3Zero);
    ASSERT_GT(volume.max.z - volume.min.z, 60.0f) << "the bodies lie far below the spawner";

    BurstAround(ai, spawnerAt, {{"useAFBounds", "1"}, {"debris_num1", "12"}});
    std::vector<zkEntity*> chips = Chips();
    ASSERT_EQ(chips.size(), 12u);
    float lowest = spawnerAt.z;
    for (zkEntity* chip : chips) {
        zkVec3 at;
        ASSERT_TRUE(chip->spawnArgs.GetVector("origin", "0 0 0", at));
        EXPECT_TRUE(Inside(volume, at - spawnerAt)) << at.ToString(2);
        lowest = std::min(lowest, at.z);
    }
    EXPECT_LT(lowest, spawnerAt.z - 20.0f) << "the pieces fill down toward the bodies";
    RemoveChips();

    BurstAround(ai, spawnerAt, {{"debris_num1", "12"}});
    const zkBounds whole = ai->GetPhysics()->GetBounds(-1);
    for (zkEntity* chip : Chips()) {
        zkVec3 at;
        ASSERT_TRUE(chip->spawnArgs.GetVector("origin", "0 0 0", at));
        EXPECT_TRUE(Inside(whole, at - spawnerAt)) << "without the key, the source's bounds";
    }
}

}  // namespace
