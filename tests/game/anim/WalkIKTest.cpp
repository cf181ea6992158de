// Walk IK: the two-bone geometry, the set-up from an actor's keys, the
// per-frame foot planting on the floor below each foot, smoothing and its
// restarts, the pivot foot, clearing and the save record.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "game/movers/Door.h"
#include "game/anim/AnimTypes.h"
#include "game/GameCVars.h"
#include "game/anim/WalkIK.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/Physics_Static.h"
#include "renderer/material/ContentsFlags.h"
#include "tests/collision/MapText.h"
#include "tests/game/actors/ActorFixture.h"
#include "tests/game/support/BoxTrmCollision.h"
#include "tests/game/support/CollisionService.h"

namespace {

using actortest::ActorProbe;
using actortest::ActorWorld;

// ---- geometry ----

TEST(TwoBoneChain, TheMiddleJointSitsAtBothBoneLengthsTowardsTheBend) {
    // The four cases cover an ordinary bend and both limits. In the first the ends are 28 apart
    // with bones of sqrt(200), so the joint lies 14 along and sqrt(200 - 196) = 2 out, at (2, 0,
    // 16). The third is folded flat: the distance 5 equals 10 - 5, and the joint falls behind the
    // start at (0, -3, -4). The last is fully stretched, 10 + 10 = 20. Both limits still count as
    // reachable.
    const struct {
        zkVec3 start;
        zkVec3 end;
        zkVec3 dir;
        float len0;
        float len1;
    } reachable[] = {
        {zkVec3(0, 0, 30), zkVec3(0, 0, 2), zkVec3(1, 0, 0), 14.1421356f, 14.1421356f},
        {zkVec3(5, 5, 5), zkVec3(25, 5, 5), zkVec3(0, 0, 1), 15.0f, 10.0f},
        {zkVec3(0, 0, 0), zkVec3(0, 3, 4), zkVec3(1, 1, 0), 5.0f, 10.0f},
        {zkVec3(0, 0, 0), zkVec3(0, 0, 20), zkVec3(0, 1, 0), 10.0f, 10.0f},
    };
    for (const auto& c : reachable) {
        zkVec3 joint;
        EXPECT_TRUE(zkIK::SolveTwoBoneChain(c.start, c.end, c.dir, c.len0, c.len1, joint));
        EXPECT_NEAR((joint - c.start).Length(), c.len0, 1e-3f);
        EXPECT_NEAR((joint - c.end).Length(), c.len1, 1e-3f);
        // The bend direction need not be perpendicular to the chain, so the part along the chain
        // is taken out before the side is checked. The flat and stretched cases give a product
        // near zero, which the small negative tolerance lets through.
        zkVec3 along = c.end - c.start;
        along.Normalize();
        const zkVec3 bend = c.dir - along * (c.dir * along);
        EXPECT_GE((joint - c.start) * bend, -1e-3f) << "the joint bends towards the direction";
    }
    // With bones of 10 and 10 the reach ends at 20, so 40 is too far. With 12 and 4 the ends
    // cannot come closer than 12 - 4 = 8, so 2 is too close. Coinciding ends leave no line to bend
    // away from.
    const struct {
        zkVec3 end;
        float len0;
        float len1;
    } unreachable[] = {
        {zkVec3(0, 0, 40), 10.0f, 10.0f},   // too far
        {zkVec3(0, 0, 2), 12.0f, 4.0f},     // too close
        {zkVec3(0, 0, 0), 10.0f, 10.0f},    // no direction at all
    };
    for (const auto& c : unreachable) {
        // The joint starts at a value no case expects, which shows that the solver writes a result
        // even when it returns false. Callers thus get the midpoint of the ends, here half the end
        // since the start is zero.
        zkVec3 joint(99, 99, 99);
        EXPECT_FALSE(zkIK::SolveTwoBoneChain(vec3Zero, c.end, zkVec3(1, 0, 0), c.len0, c.len1, joint));
        EXPECT_EQ(joint, c.end * 0.5f) << "halfway";
        EXPECT_FALSE(std::isnan(joint.x));
    }
}

TEST(TwoBoneChain, BoneAxisIsAFrameAlongTheBoneTurnedTowardsTheBend) {
    zkMat3 axis;
    // The first row points from the first point to the second and the returned value is the
    // distance between them. The direction (1, 0, 1) has its part along the bone removed, which
    // leaves (1, 0, 0) for the second row.
    EXPECT_FLOAT_EQ(zkIK::BoneAxis(zkVec3(0, 0, 10), zkVec3(0, 0, 0), zkVec3(1, 0, 1), axis), 10.0f);
    EXPECT_EQ(axis[0], zkVec3(0, 0, -1));
    EXPECT_EQ(axis[1], zkVec3(1, 0, 0));
    // The order of the cross product fixes the handedness: (1, 0, 0) crossed with (0, 0, -1) is
    // (0, 1, 0). Swapping the operands would flip the third row.
    EXPECT_EQ(axis[2], axis[1].Cross(axis[0]));
    EXPECT_EQ(zkIK::BoneAxis(zkVec3(1, 1, 1), zkVec3(1, 1, 1), zkVec3(1, 0, 0), axis), 0.0f);
    EXPECT_EQ(axis[0], vec3Zero) << "no bone, no direction";
}

// ---- on an actor ----

// A foot trace stops a collision epsilon short of the floor.
constexpr float TRACE_GAP = 0.3f;

// The actor's physics with ground contacts and gravity under test control.
class GroundedPhysics : public zkPhysics_Static {
public:
    bool HasGroundContacts() const override { return grounded; }
    int GetNumContacts() const override { return static_cast<int>(contacts.size()); }
    // The index is not checked, so it has to be below GetNumContacts().
    const contactPoint_t& GetContact(int num) const override { return contacts[static_cast<size_t>(num)]; }
    // A reference to the member is returned, so a test that assigns a new direction to it changes
    // the gravity seen by the next evaluation without any further call.
    const zkVec3& GetGravityNormal() const override { return down; }

    bool grounded = true;
    std::vector<contactPoint_t> contacts;
    zkVec3 down = zkVec3(0, 0, -1);
};

// Walkers on the engine's collision model manager, so that their foot
// traces meet the test's floor boxes.
class WalkIK : public ActorWorld {
protected:
    // The material file has to be in place before the collision service starts, as the service is
    // handed that file system. The trace model cache is emptied once the new manager is set, so
    // that foot models are built against this manager and not taken from an earlier one.
    void BeforeMap() override {
        TestHost().fileSystem.AddFile("materials/collision.mtr", FIXTURE_MATERIALS);
        boxModels = std::make_unique<BoxTrmCollision>(
            StartCollisionService(&TestHost().sys, &TestHost().common, &TestHost().fileSystem));
        collisionModelManager = boxModels.get();
        zkClipModel::ClearTraceModelCache();
    }

    // The test's physics objects go first, handing the walkers back their own.
    void TearDown() override {
        physicsObjects.clear();
        // The walkers are torn down while the collision manager is still in place. After that the
        // cache is emptied, the service stopped and the global pointer cleared before the object
        // behind it is destroyed, so the pointer does not dangle at any step.
        ActorWorld::TearDown();
        zkClipModel::ClearTraceModelCache();
        StopCollisionService();
        collisionModelManager = nullptr;
        boxModels.reset();
    }

    // A walker standing at the origin with both legs on IK and no smoothing.
    ActorProbe* Walker(Keys extra = {}) {
        // The order of the keys matters, because a later key replaces an earlier one of the same
        // name. Extra keys come after the zero smoothing values, so a test can pass ik_smoothing
        // 0.5, while the origin comes last and cannot be moved by a caller.
        Keys keys = actortest::WalkerLegKeys();
        keys.push_back({"ik_smoothing", "0"});
        keys.push_back({"ik_waistSmoothing", "0"});
        keys.insert(keys.end(), extra.begin(), extra.end());
        keys.push_back({"origin", WALKER_ORIGIN.ToString()});
        ActorProbe* actor = Spawn(keys);
        actor->animator.CycleAnim(ANIMCHANNEL_ALL, actor->animator.GetAnim("idle"), gameLocal.time, 0);
        physics = &physicsObjects.emplace_back();
        // The origin is copied from the actor's own physics before the replacement is installed;
        // otherwise the walker would not stand at WALKER_ORIGIN and would miss the floor boxes
        // placed relative to it.
        physics->SetOrigin(actor->GetPhysics()->GetOrigin());
        actor->SetPhysics(physics);
        return actor;
    }

    // A solid box whose top is at the height, under the square around the
    // point (x and y relative to the walker).
    zkEntity* Floor(const char* name, float x, float y, float top, int contents = CONTENTS_SOLID) {
        // The box reaches from 16 below its origin up to the origin itself, so the entity's origin
        // is the standing surface. Floor("step", 4, 6, 4) covers x -1 to 9, y 1 to 11 and z -12 to
        // 4 relative to the walker. A box at y -6 covers y -11 to -1, so the floors of the two
        // feet do not touch.
        zkEntity* floor = SpawnPlain(name);
        floor->GetPhysics()->SetOrigin(WALKER_ORIGIN + zkVec3(x, y, top));
        GiveBox(floor, zkBounds(zkVec3(-5, -5, -16), zkVec3(5, 5, 0)), contents);
        // Linking comes last so that the box enters the clip world with its final origin and
        // shape.
        floor->GetPhysics()->LinkClip();
        return floor;
    }

    // The position is in the actor's model space, before the entity's own origin is added, and
    // includes the joint modifications set at the time of the call.
    static zkVec3 JointNow(zkActor* actor, const char* name) {
        zkVec3 origin = vec3Zero;
        zkMat3 axis;
        actor->animator.GetJointTransform(actor->animator.GetJointHandle(name), gameLocal.time, origin, axis);
        return origin;
    }

    // One game frame's evaluation.
    static void Evaluate(zkActor* actor) {
        // The frame number has to advance, because a walk IK ignores a second evaluation in the
        // same frame. The IK is called directly and not through the actor's joint controllers, so
        // modifications of the previous evaluation are still present when the next one begins.
        gameLocal.frameNumber++;
        gameLocal.time += 16;
        actor->GetWalkIK().Evaluate();
    }

    static int ModifiedJoints(zkActor* actor) {
        int modified = 0;
        for (int i = 0; i < actor->animator.JointMods().Num(); i++) {
            // A joint counts once even if both its axis and its position are modified. An entry
            // whose two transforms are both none counts as unmodified.
            const jointMod_t* mod = actor->animator.JointMods()[i];
            modified += mod->transform_axis != JMOD_NONE || mod->transform_pos != JMOD_NONE ? 1 : 0;
        }
        return modified;
    }

    // Clear of the tiny map's solid block.
    static inline const zkVec3 WALKER_ORIGIN = zkVec3(0, -200, 0);

    // A list keeps the address of each element when more are added. Tests that spawn several
    // walkers depend on this, since the earlier actors still hold pointers into it; a growing
    // vector would invalidate them.
    std::list<GroundedPhysics> physicsObjects;
    GroundedPhysics* physics = nullptr;  // the last walker's
    std::unique_ptr<BoxTrmCollision> boxModels;
};

TEST_F(WalkIK, SetUpMeasuresTheLegsFromThePose) {
    ActorProbe* actor = Walker();
    const zkIK_Walk& ik = actor->GetWalkIK();
    EXPECT_TRUE(ik.IsInitialized());
    EXPECT_EQ(ik.NumLegs(), 2);
    // The enabled legs are a bit mask with leg 0 in the lowest bit, so two legs give 1 + 2 = 3.
    EXPECT_EQ(ik.EnabledLegs(), 3);
    for (int leg = 0; leg < 2; leg++) {
        // The first leg's knee rests at height 16 and its ankle at height 2. A length of sqrt(200)
        // therefore means 14 down and 2 across, since 196 + 4 = 200.
        EXPECT_NEAR(ik.ThighLength(leg), std::sqrt(200.0f), 1e-4f);
        EXPECT_NEAR(ik.ShinLength(leg), std::sqrt(200.0f), 1e-4f);
    }
    EXPECT_NE(ik.FootModel(), nullptr) << "a four-unit foot by default";
    EXPECT_NE(ik.PoseAnim(), 0);
    EXPECT_TRUE(ik.IsReady());
    {
        // Readiness follows the cvar at the time of the call, while the set-up made at spawn is
        // left alone. The inner block limits how long the cvar is off.
        const ScopedCVarValue off(ik_enable, 0);
        EXPECT_FALSE(ik.IsReady());
    }
}

TEST_F(WalkIK, TheLegCountIsClampedAndZeroLegsLeaveTheIKUnset) {
    EXPECT_FALSE(Spawn({{"name", "legless"}})->GetWalkIK().IsInitialized());
    EXPECT_FALSE(Spawn({{"name", "zero"}, {"ik_numLegs", "0"}})->GetWalkIK().IsInitialized());

    // Twelve legs are asked for and eight kept, so the mask is 2^8 - 1 = 255. The skeleton has
    // joints for two sides, so odd legs name side 1 and even legs side 2; several legs may share
    // the same joints.
    Keys many = {{"name", "many"}, {"ik_numLegs", "12"}, {"ik_waist", "waist"}};
    for (int leg = 1; leg <= 12; leg++) {
        const std::string side = leg % 2 != 0 ? "1" : "2";
        for (const char* part : {"foot", "ankle", "knee", "hip"}) {
            many.push_back({std::string("ik_") + part + std::to_string(leg), part + side});
        }
    }
    const zkIK_Walk& ik = Spawn(many)->GetWalkIK();
    EXPECT_EQ(ik.NumLegs(), 8);
    EXPECT_EQ(ik.EnabledLegs(), 255);
}

TEST_F(WalkIK, UnknownJointsAbandonTheMapWithAGameError) {
    const struct {
        const char* key;
        const char* error;
    } cases[] = {
        {"ik_foot2", "zkIK_Walk::Init: invalid foot joint 'nothing'"},
        {"ik_ankle1", "zkIK_Walk::Init: invalid ankle joint 'nothing'"},
        {"ik_knee2", "zkIK_Walk::Init: invalid knee joint 'nothing'\n"},
        {"ik_hip1", "zkIK_Walk::Init: invalid hip joint 'nothing'\n"},
        {"ik_waist", "zkIK_Walk::Init: invalid waist joint 'nothing'\n"},
    };
    // The bad name is appended after the valid keys and replaces the one under the same key, so
    // exactly one joint is wrong per spawn. The comparison is exact: the knee, hip and waist
    // messages end in a newline, those for foot and ankle do not.
    for (const auto& c : cases) {
        Keys keys = actortest::WalkerLegKeys();
        keys.push_back({c.key, "nothing"});
        EXPECT_EQ(SpawnError(keys), c.error) << c.key;
    }
}

TEST_F(WalkIK, AForcedDirectionOfMinusOnesCountsAsNone) {
    const ScopedCVarValue debug(ik_debug, 1);
    // The directions are checked through the debug text written during set-up, so the cvar must be
    // on before the walker spawns. Leg 1 falls back to its rotated default direction, while leg 2
    // uses its forced direction as given.
    Walker({{"ik_force_dir1", "-1 -1 -1"}, {"ik_dir_rotation1", "0 90 0"}, {"ik_force_dir2", "0 0 1"}});
    // (1, 0, 0) turned by a quarter yaw: the x prints as 0 or -0.
    EXPECT_NE(Output().find("0.000000, 1.000000, 0.000000), dirOrigin(-1.000000, -1.000000, -1.000000), "
                            "kneeOrigin(2.000000, 6.000000, 16.000000)"),
              std::string::npos)
        << Output();
    EXPECT_NE(Output().find("joint 2:  dir(0.000000, 0.000000, 1.000000)"), std::string::npos) << Output();
}

TEST_F(WalkIK, ANonPositiveFootSizeMeansPointTraces) {
    for (const char* size : {"0", "-2"}) {
        Keys keys = actortest::WalkerLegKeys();
        keys.push_back({"ik_footSize", size});
        keys.push_back({"name", std::string("size") + size});
        EXPECT_EQ(Spawn(keys)->GetWalkIK().FootModel(), nullptr) << size;
    }
}

TEST_F(WalkIK, WithIKDebugEachFootPolygonIsDrawnRedWhereItsFloorTraceEnded) {
    ActorProbe* actor = Walker();
    Floor("step", 4, 6, 4);
    Floor("pit", 4, -6, -3);
    // Each drawn line is text: a colour, then the points as x, y, z triples. Lines with another
    // prefix are other debug drawing and are skipped. The result holds one flat list of numbers
    // per red polygon.
    const auto footPolygons = [this] {
        std::vector<std::vector<float>> polygons;
        for (const std::string& line : renderWorld.drawn) {
            if (line.rfind("winding 1 0 0 1 ", 0) != 0) {
                continue;
            }
            std::istringstream numbers(line.substr(std::strlen("winding 1 0 0 1 ")));
            polygons.emplace_back(std::istream_iterator<float>(numbers), std::istream_iterator<float>());
        }
        return polygons;
    };
    Evaluate(actor);
    EXPECT_TRUE(footPolygons().empty()) << "nothing is drawn without the cvar";
    const ScopedCVarValue debug(ik_debug, 1);
    // The record is emptied so that the polygons counted below come from a single evaluation.
    renderWorld.drawn.clear();
    Evaluate(actor);
    const std::vector<std::vector<float>> polygons = footPolygons();
    ASSERT_EQ(polygons.size(), 2u) << "one per leg";
    std::vector<float> heights;
    for (const std::vector<float>& points : polygons) {
        ASSERT_EQ(points.size(), 12u) << "the four corners of the foot square";
        // Corner k keeps its height at index 3k + 2, so corners 1 to 3 are compared with index 2.
        for (int k = 1; k < 4; k++) {
            EXPECT_EQ(points[3 * k + 2], points[2]) << "flat at the trace end";
        }
        const zkVec3 first(points[0], points[1], points[2]);
        const zkVec3 second(points[3], points[4], points[5]);
        EXPECT_NEAR((second - first).Length(), 4.0f, 1e-3f) << "the default foot size";
        heights.push_back(points[2] - WALKER_ORIGIN.z);
    }
    // Sorting makes the check independent of the order in which the legs are drawn: the pit at -3
    // comes first, the step at 4 second.
    std::sort(heights.begin(), heights.end());
    EXPECT_NEAR(heights[0], -3.0f, TRACE_GAP) << "on the pit's floor";
    EXPECT_NEAR(heights[1], 4.0f, TRACE_GAP) << "on the step";
}

TEST_F(WalkIK, TheFirstEvaluationAfterEnablingOnlyRecordsHeights) {
    ActorProbe* actor = Walker();
    Floor("floor1", 4, 6, 0);
    Floor("floor2", 4, -6, 0);
    zkIK_Walk& ik = actor->GetWalkIK();
    ik.EnableAll();
    // After enabling there are no earlier heights to smooth from, so this call stores them and
    // leaves the joints alone. This is why tests that look at planted feet evaluate twice.
    Evaluate(actor);
    EXPECT_TRUE(ik.HeightsValid());
    EXPECT_EQ(ModifiedJoints(actor), 0);
    EXPECT_FALSE(ik.JointModsActive());
    Evaluate(actor);
    EXPECT_EQ(ModifiedJoints(actor), 1 + 3 * 2) << "the waist and hip, knee and ankle of both legs";
    EXPECT_TRUE(ik.JointModsActive());
}

TEST_F(WalkIK, AnEvaluationRunsOncePerGameFrame) {
    ActorProbe* actor = Walker();
    zkIK_Walk& ik = actor->GetWalkIK();
    Evaluate(actor);
    // Invalid heights serve as the marker here. The next call goes to the IK itself, without
    // advancing the frame; had it done its work, the heights would be valid again.
    ik.InvalidateHeights();
    ik.Evaluate();
    EXPECT_FALSE(ik.HeightsValid()) << "a second evaluation in the same frame ran";
    Evaluate(actor);
    EXPECT_TRUE(ik.HeightsValid());
}

TEST_F(WalkIK, FeetStandOnTheFloorBelowThemAndTheWaistFollowsTheLowest) {
    ActorProbe* actor = Walker();
    Floor("step", 4, 6, 4);
    Floor("pit", 4, -6, -3);
    Evaluate(actor);
    Evaluate(actor);
    // The animation holds both ankles 2 above the walker's origin. A floor at 4 therefore puts one
    // at 6, and a floor at -3 puts the other at -1.
    const float ankle1 = JointNow(actor, "ankle1").z;
    const float ankle2 = JointNow(actor, "ankle2").z;
    EXPECT_NEAR(ankle1, 2.0f + 4.0f, TRACE_GAP) << "raised onto the step";
    EXPECT_NEAR(ankle2, 2.0f - 3.0f, TRACE_GAP) << "lowered into the pit";
    // Both traces stop the same small gap above their floors. The gap cancels in the difference,
    // so a much tighter tolerance holds than for each height alone.
    EXPECT_NEAR(ankle1 - ankle2, 7.0f, 1e-3f);
    // The waist takes the smaller of the two foot offsets, here -3 rather than 4, which brings the
    // lower foot within reach of the pit. Its height goes from 32 to about 29.
    const float waistOffset = actor->GetWalkIK().WaistOffset().z;
    EXPECT_NEAR(waistOffset, -3.0f, TRACE_GAP) << "down to the lowest foot";
    EXPECT_NEAR(ankle2 - 2.0f, waistOffset, 1e-3f);
    EXPECT_NEAR(JointNow(actor, "waist").z, 32.0f + waistOffset, 1e-3f);
    // The waist is lowered while this ankle is raised, so the leg has less room. The knee has to
    // bend further to make up for it, because stretching or shrinking a bone would deform the
    // mesh.
    const zkVec3 hip = JointNow(actor, "hip1");
    const zkVec3 knee = JointNow(actor, "knee1");
    EXPECT_NEAR((knee - hip).Length(), std::sqrt(200.0f), 1e-2f) << "the thigh keeps its length";
    EXPECT_NEAR((JointNow(actor, "ankle1") - knee).Length(), std::sqrt(200.0f), 1e-2f);
}

TEST_F(WalkIK, FeetStandOnSolidAndIKClipButNotOnBodies) {
    ActorProbe* actor = Walker();
    Floor("ikclip", 4, 6, 5, CONTENTS_IKCLIP);
    // The body's top at 9 lies above the ground under the same foot. A trace stopped by it would
    // put the ankle at about 11 instead of 2.
    Floor("body", 4, -6, 9, CONTENTS_BODY);
    Floor("ground", 4, -6, 0);
    Evaluate(actor);
    Evaluate(actor);
    EXPECT_NEAR(JointNow(actor, "ankle1").z, 2.0f + 5.0f, TRACE_GAP) << "the IK clip holds the foot";
    EXPECT_NEAR(JointNow(actor, "ankle2").z, 2.0f, TRACE_GAP) << "the body was traced through";
}

TEST_F(WalkIK, WithoutGroundContactTheLegsKeepTheirAnimation) {
    ActorProbe* actor = Walker();
    // The step under the first foot would lift its ankle to 6. Two evaluations are made because
    // the first would leave the pose alone even with ground contact.
    physics->grounded = false;
    Floor("step", 4, 6, 4);
    Evaluate(actor);
    Evaluate(actor);
    EXPECT_NEAR(JointNow(actor, "ankle1").z, 2.0f, 1e-3f);
    EXPECT_NEAR(actor->GetWalkIK().WaistOffset().z, 0.0f, 1e-5f);
}

TEST_F(WalkIK, SmoothingMovesHalfWayButNotOnAPlat) {
    ActorProbe* actor = Walker({{"ik_smoothing", "0.5"}});
    Floor("step", 4, 6, 0);
    Floor("other", 4, -6, 0);
    Evaluate(actor);
    Evaluate(actor);
    // The new box covers the old floor, so the foot's target jumps from 0 to 8. With a factor of
    // 0.5 one evaluation reaches 4, and the ankle stands at 2 + 4 = 6.
    Floor("higher", 4, 6, 8);
    Evaluate(actor);
    EXPECT_NEAR(JointNow(actor, "ankle1").z, 2.0f + 4.0f, TRACE_GAP) << "half of the 8 units";

    // The plat is spawned far below and to the side of the walker, so it cannot hold a foot
    // itself. What puts the walker on it is the contact added by hand, whose entity number leads
    // to the plat.
    zkDict platArgs;
    platArgs.Set("origin", "0 0 -200");
    platArgs.Set("mins", "-8 -8 -8");
    platArgs.Set("maxs", "8 8 0");
    zkEntity* plat = gameLocal.SpawnEntityType(zkPlat::Type, &platArgs);
    ASSERT_NE(plat, nullptr);
    contactPoint_t contact{};
    contact.entityNum = plat->entityNumber;
    physics->contacts.push_back(contact);
    // Smoothing from about 4 towards 16 would stop near 10, with the ankle at 12. The expected 18
    // shows that the contact with the plat switches the smoothing off.
    Floor("highest", 4, 6, 16);
    Evaluate(actor);
    EXPECT_NEAR(JointNow(actor, "ankle1").z, 2.0f + 16.0f, TRACE_GAP) << "on a plat the ankles follow at once";
}

TEST_F(WalkIK, ANewUpVectorRestartsTheSmoothing) {
    ActorProbe* actor = Walker();
    Floor("floor1", 4, 6, 0);
    Floor("floor2", 4, -6, 0);
    Evaluate(actor);
    Evaluate(actor);
    Floor("step", 4, 6, 4);
    Evaluate(actor);
    const float planted = JointNow(actor, "ankle1").z;
    ASSERT_NEAR(planted, 6.0f, TRACE_GAP);
    // Reversed gravity reverses the up vector, which makes the stored heights meaningless. The
    // next evaluation records new ones and leaves the old joint modifications in place, so the leg
    // does not snap back to the animation for one frame.
    physics->down = zkVec3(0, 0, 1);
    Evaluate(actor);
    EXPECT_EQ(ModifiedJoints(actor), 7) << "the modifications of the previous evaluation stay";
    EXPECT_NEAR(JointNow(actor, "ankle1").z, planted, 1e-3f) << "the record-only evaluation moved the ankle";
    EXPECT_TRUE(actor->GetWalkIK().HeightsValid());
    Evaluate(actor);
    EXPECT_GT(std::fabs(JointNow(actor, "ankle1").z - planted), 0.5f) << "the next one solves for the new up";
}

TEST_F(WalkIK, ThePivotFootIsKeptUpToThirtyDegreesOfTurn) {
    // The third value is the pivot yaw expected after the turn: 0 while the old pivot is kept, the
    // new yaw once it is picked again. The cases lie half a degree to either side of the limit,
    // and one turns the other way to show that the size of the turn counts, not its sign.
    const struct {
        const char* name;
        float yaw;
        float pivotYaw;
    } turns[] = {{"kept", 29.5f, 0.0f}, {"kept left", -29.5f, 0.0f}, {"re-picked", 30.5f, 30.5f}};
    for (const auto& turn : turns) {
        ActorProbe* actor = Walker({{"ik_usePivot", "1"}, {"name", turn.name}});
        zkIK_Walk& ik = actor->GetWalkIK();
        Evaluate(actor);
        ASSERT_EQ(ik.PivotFoot(), 0) << "both feet as low: the first";
        const zkVec3 planted = ik.PivotPosition();
        // The IK takes its heading from the render entity's axis, so the turn is written there
        // directly.
        actor->GetRenderEntity()->axis = zkAngles(0, turn.yaw, 0).ToMat3();
        Evaluate(actor);
        EXPECT_NEAR(ik.PivotYaw(), turn.pivotYaw, 1e-4f) << turn.name;
        // A kept pivot must stay at exactly the same position, and a re-picked one must move,
        // because the foot is off the turning centre.
        EXPECT_EQ(ik.PivotPosition() == planted, turn.pivotYaw == 0.0f) << turn.name;
    }
}

TEST_F(WalkIK, ClearingTwiceChangesTheAnimatorOnce) {
    ActorProbe* actor = Walker();
    Evaluate(actor);
    Evaluate(actor);
    ASSERT_TRUE(actor->GetWalkIK().JointModsActive());
    // Planting the feet has already asked the animator for an update. The flag is reset so that
    // what is read next was set by the clear alone.
    actor->animator.ClearForceUpdate();
    actor->GetWalkIK().ClearJoints();
    EXPECT_TRUE(actor->animator.ForceUpdateSet());
    EXPECT_EQ(ModifiedJoints(actor), 0);
    actor->animator.ClearForceUpdate();
    actor->GetWalkIK().ClearJoints();
    EXPECT_FALSE(actor->animator.ForceUpdateSet()) << "the second clear touched the animator";
}

TEST_F(WalkIK, TheActorEvaluatesItsIKFromItsJointControllers) {
    ActorProbe* actor = Walker();
    Floor("step", 4, 6, 4);
    Floor("other", 4, -6, 0);
    // The frame is advanced by hand because the actor's own update is under test here, not the
    // helper's direct call. The first update records heights and the second plants the feet.
    gameLocal.frameNumber++;
    EXPECT_TRUE(actor->UpdateJointControllers());
    gameLocal.frameNumber++;
    actor->UpdateJointControllers();
    EXPECT_NEAR(JointNow(actor, "ankle1").z, 6.0f, TRACE_GAP);
    actor->ProcessEvent(zkEventDef::FindEvent("DisableWalkIK"));
    EXPECT_EQ(actor->GetWalkIK().EnabledLegs(), 0);
    // Leg 33 wraps to 33 - 32 = 1, which is bit 1 of the mask, hence the value 2. Disabling leg 1
    // then clears that same bit and leaves 0.
    actor->ProcessEvent(zkEventDef::FindEvent("EnableLegIK"), 33);
    EXPECT_EQ(actor->GetWalkIK().EnabledLegs(), 2) << "leg numbers wrap at 32";
    actor->ProcessEvent(zkEventDef::FindEvent("DisableLegIK"), 1);
    EXPECT_EQ(actor->GetWalkIK().EnabledLegs(), 0);
    const ScopedCVarValue off(ik_enable, 0);
    EXPECT_FALSE(actor->UpdateJointControllers());
}

// Each frame's joint controllers start from the animation's pose: the IK's
// last modifications do not outlive its switching off, nor does a
// modification some other controller left behind.
TEST_F(WalkIK, TheActorsJointControllersStartEveryFrameFromTheAnimation) {
    ActorProbe* actor = Walker();
    Floor("step", 4, 6, 4);
    Floor("other", 4, -6, 0);
    // These poses are read before any evaluation, so they are the plain animation that later
    // frames have to return to.
    const float animatedAnkle = JointNow(actor, "ankle1").z;
    const zkVec3 animatedHead = JointNow(actor, "head");
    for (int i = 0; i < 2; i++) {
        gameLocal.frameNumber++;
        ASSERT_TRUE(actor->UpdateJointControllers());
    }
    ASSERT_NEAR(JointNow(actor, "ankle1").z, 6.0f, TRACE_GAP) << "planted on the step";

    actor->ProcessEvent(zkEventDef::FindEvent("DisableWalkIK"));
    gameLocal.frameNumber++;
    EXPECT_TRUE(actor->UpdateJointControllers()) << "the IK is still ready, with no leg on";
    EXPECT_EQ(ModifiedJoints(actor), 0);
    EXPECT_NEAR(JointNow(actor, "ankle1").z, animatedAnkle, 1e-4f) << "the leg is the animation's again";

    const int head = actor->animator.GetJointHandle("head");
    // This override does not come from the IK, so the IK's own clearing cannot account for its
    // removal. The check after it makes sure the override took effect before the update is
    // expected to drop it.
    actor->animator.SetJointPos(head, JMOD_WORLD_OVERRIDE, zkVec3(9, 9, 9));
    ASSERT_EQ(JointNow(actor, "head"), zkVec3(9, 9, 9));
    const ScopedCVarValue off(ik_enable, 0);
    gameLocal.frameNumber++;
    // With the IK switched off no controller has work to do, so the result is false, yet the
    // leftover modification is still removed.
    EXPECT_FALSE(actor->UpdateJointControllers());
    EXPECT_EQ(ModifiedJoints(actor), 0);
    EXPECT_TRUE(JointNow(actor, "head").Compare(animatedHead, 1e-4f));
}

TEST_F(WalkIK, SavesCarryEveryLegAndRefuseImpossibleCounts) {
    ActorProbe* actor = Walker({{"ik_usePivot", "1"}});
    Floor("step", 4, 6, 4);
    Evaluate(actor);
    Evaluate(actor);
    // The pivot foot is noted before the save, because the walker after loading is another object
    // and has to be found again by name.
    const int pivot = actor->GetWalkIK().PivotFoot();
    // The test's physics object is no part of a save.
    physicsObjects.clear();
    const std::string bytes = Save();
    ASSERT_EQ(LoadError(bytes), "");
    zkActor* loaded = static_cast<zkActor*>(gameLocal.FindEntity("walker"));
    const zkIK_Walk& ik = loaded->GetWalkIK();
    EXPECT_TRUE(ik.IsInitialized());
    EXPECT_EQ(ik.NumLegs(), 2);
    EXPECT_EQ(ik.PivotFoot(), pivot);
    EXPECT_NE(ik.FootModel(), nullptr);
    EXPECT_NEAR(ik.ThighLength(1), std::sqrt(200.0f), 1e-4f);
    EXPECT_NE(ik.PoseAnim(), 0) << "the pose found again by its name";
    Frame();
}

TEST_F(WalkIK, ARestoredIKLeavesTheGamesRandomSequenceAsSaved) {
    Walker();
    physicsObjects.clear();
    // The seed is noted before saving. Restoring a walk IK must not draw random numbers, or the
    // sequence after a load would differ from the one that was saved.
    const unsigned int saved = gameLocal.random;
    const std::string bytes = Save();
    ASSERT_EQ(LoadError(bytes), "");
    EXPECT_EQ(gameLocal.random, saved) << "a loaded game saves again byte for byte";
}

// A walk IK's own record, read back into a fresh one: an unowned IK (no
// entity, so every joint is -1) after the stream's empty object list.
class WalkIKRecord : public WalkIK {
protected:
    // The object list's count, then the base record up to the leg count:
    // two bools, the owner, the empty pose name, two vectors, no foot model.
    static constexpr size_t NUM_LEGS = 4 + 1 + 1 + 4 + 4 + 12 + 12 + 1;
    // Leg count, mask, 41 joints, 16 directions, 16 lengths, 16 axes, 8 settings, two bools.
    static constexpr size_t PIVOT_FOOT = NUM_LEGS + 4 + 4 + 41 * 4 + 16 * 12 + 16 * 4 + 16 * 36 + 8 * 4 + 2;

    // The offsets work because the record's arrays have a fixed size whatever the leg count: this
    // IK has no legs and still writes them in full. The leg count is at byte 39 and the pivot foot
    // at byte 1077. A field added to Save() before either of them must be added to the sums as
    // well.
    static std::string Record() {
        const zkIK_Walk ik;
        zkFile_Memory file("record");
        {
            zkSaveGame savefile(&file);
            // The empty object list is written first because reading starts with CreateObjects(),
            // which takes it off the stream ahead of the IK's own fields.
            savefile.WriteObjectList();
            ik.Save(&savefile);
        }
        // The length is passed explicitly, since the binary record contains zero bytes that would
        // end a plain C string.
        return std::string(file.GetDataPtr(), file.Length());
    }

    // Four bytes are exchanged for four, so the fields that follow keep their offsets. The string
    // is taken by value, which leaves the caller's record unchanged for the next case.
    static std::string Patched(std::string bytes, size_t offset, int value) {
        bytes.replace(offset, 4, std::string(reinterpret_cast<const char*>(&value), 4));
        return bytes;
    }

    // The game error reading the record raises, "" when it reads.
    static std::string RestoreError(const std::string& bytes) {
        zkFile_Memory file("record", bytes.data(), static_cast<int>(bytes.size()));
        zkRestoreGame savefile(&file);
        zkIK_Walk ik;
        // Game errors arrive as exceptions and are turned into their text, so that refusals can be
        // compared as strings. An exception of another type passes through and fails the test.
        try {
            savefile.CreateObjects();
            ik.Restore(&savefile);
            return "";
        } catch (const zkException& error) {
            return error.error;
        }
    }
};

TEST_F(WalkIKRecord, LegCountsAndPivotFeetOutsideTheLegsAreRefused) {
    const std::string bytes = Record();
    ASSERT_EQ(RestoreError(bytes), "");
    ASSERT_EQ(RestoreError(Patched(bytes, NUM_LEGS, 0)), "") << "the offsets hit the leg count";
    ASSERT_EQ(RestoreError(Patched(bytes, PIVOT_FOOT, -1)), "") << "the offsets hit the pivot foot";
    // Counts from 0 to 8 are allowed, so 9 and -1 lie just outside. A pivot foot of -1 stands for
    // none, and other values must name an existing leg; with no legs even 0 is refused.
    const struct {
        size_t offset;
        int value;
        const char* error;
    } cases[] = {
        {NUM_LEGS, 9, "zkIK_Walk::Restore: 9 legs"},
        {NUM_LEGS, -1, "zkIK_Walk::Restore: -1 legs"},
        {PIVOT_FOOT, 0, "zkIK_Walk::Restore: pivot foot 0 of 0 legs"},
        {PIVOT_FOOT, -2, "zkIK_Walk::Restore: pivot foot -2 of 0 legs"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RestoreError(Patched(bytes, c.offset, c.value)), c.error) << c.value;
    }
}

}  // namespace
