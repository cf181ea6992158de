// Delta physics in the room: a queued displacement moves the shape once,
// stops at what the owner accepts as a hit or passes through what it
// refuses, and an empty step puts the owner's physics to sleep.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "baselib/file/File_Memory.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/actor/Physics_Delta.h"
#include "tests/game/physics/actor/ActorFixture.h"

namespace {

// A carrier that may refuse collisions and notes those it accepts.
class DeltaCarrier : public zkEntity {
    ZK_CLASS_PROTOTYPE(DeltaCarrier)

public:
    bool AllowCollision(const traceResult_t&) override { return allow; }
    // Only the latest hit is kept, while the count runs on until a test clears it.
    bool Collide(const traceResult_t& trace, const zkVec3& velocity) override {
        collides++;
        lastTrace = trace;
        lastVelocity = velocity;
        return false;
    }

    bool allow = true;
    int collides = 0;
    traceResult_t lastTrace{};
    zkVec3 lastVelocity = vec3Zero;
};

ZK_CLASS_DECLARATION(zkEntity, DeltaCarrier)
ZK_END_CLASS

class DeltaPhysics : public ActorWorld {
protected:
    void SetUp() override {
        ActorWorld::SetUp();
        carrier = static_cast<DeltaCarrier*>(SpawnClass("carrier", "DeltaCarrier"));
        Install(delta, carrier, Cube(8), zkVec3(0, -64, -64));
    }
    // The carrier drops its pointer before the physics is destroyed, and both happen while the
    // world still stands.
    void TearDown() override {
        carrier->SetPhysics(nullptr);
        deltaHolder.reset();
        ActorWorld::TearDown();
    }

    // The holder is declared before the reference because members are initialised in this order
    // and the reference binds to the object it holds.
    std::unique_ptr<wqPhysics_Delta> deltaHolder = std::make_unique<wqPhysics_Delta>();
    wqPhysics_Delta& delta = *deltaHolder;
    DeltaCarrier* carrier = nullptr;
};

TEST_F(DeltaPhysics, AnEmptyStepSleepsWithoutTouchingTheShape) {
    // The think flag is set by hand first, so that finding it cleared afterwards shows that the
    // step did it.
    carrier->BecomeActive(THINK_PHYSICS);
    EXPECT_FALSE(delta.Evaluate(16, 16));
    EXPECT_EQ(carrier->thinkFlags & THINK_PHYSICS, 0);
    EXPECT_EQ(delta.GetOrigin(), zkVec3(0, -64, -64));
    EXPECT_TRUE(delta.GetClipModel()->IsLinked());
}

TEST_F(DeltaPhysics, OnlyTheLastQueuedDeltaMovesAndItIsUsedOnce) {
    delta.SetDelta(zkVec3(5, 0, 0));
    EXPECT_NE(carrier->thinkFlags & THINK_PHYSICS, 0) << "a delta wakes the owner";
    // The second call replaces the first instead of adding to it: y goes from -64 to -57 while x
    // stays 0, where a sum would have left x at 5.
    delta.SetDelta(zkVec3(0, 7, 0));
    EXPECT_TRUE(delta.Evaluate(16, 16));
    EXPECT_EQ(delta.GetOrigin(), zkVec3(0, -57, -64));
    EXPECT_TRUE(delta.GetClipModel()->IsLinked());
    EXPECT_EQ(delta.GetDelta(), vec3Zero);
    EXPECT_FALSE(delta.Evaluate(16, 32));
    EXPECT_EQ(delta.GetOrigin(), zkVec3(0, -57, -64));
    EXPECT_EQ(carrier->collides, 0);
}

TEST_F(DeltaPhysics, AWallStopsTheMoveOnlyWhenTheOwnerAcceptsTheHit) {
    struct Case {
        bool allow;
        float endX;
        int collides;
    };
    // The wall is at x = 128 and the box reaches 8 from its centre, so an accepted hit stops it at
    // 119.75, a quarter unit short. With the hit refused the whole delta is used: 100 + 50 = 150.
    for (const Case& c : {Case{true, 128.0f - 8.0f - 0.25f, 1}, Case{false, 150.0f, 0}}) {
        carrier->allow = c.allow;
        carrier->collides = 0;
        delta.SetOrigin(zkVec3(100, -64, -64));
        delta.SetDelta(zkVec3(50, 0, 0));
        EXPECT_TRUE(delta.Evaluate(16, 16));
        EXPECT_NEAR(delta.GetOrigin().x, c.endX, 0.01f) << c.allow;
        EXPECT_EQ(carrier->collides, c.collides);
    }
    // The loop ended with hits refused, so they are accepted again here. The move of 50 in 16 ms
    // makes the reported velocity 50 / 0.016 = 3125.
    carrier->allow = true;
    delta.SetOrigin(zkVec3(100, -64, -64));
    delta.SetDelta(zkVec3(50, 0, 0));
    delta.Evaluate(16, 16);
    EXPECT_TRUE(carrier->lastVelocity.Compare(zkVec3(3125, 0, 0), 1e-2f)) << "the delta over the step";
    EXPECT_EQ(carrier->lastTrace.c.normal, zkVec3(-1, 0, 0));
    delta.SetOrigin(zkVec3(100, -64, -64));
    delta.SetDelta(zkVec3(50, 0, 0));
    // The same wall is hit again, so the zero vector overwrites the 3125 left by the step before.
    delta.Evaluate(0, 16);
    EXPECT_EQ(carrier->lastVelocity, vec3Zero) << "a zero step gives no velocity";
}

TEST_F(DeltaPhysics, PlacementSettersRelinkWithoutTouchingTheGravityAxis) {
    const zkMat3 turned = zkAngles(0, 90, 0).ToMat3();
    delta.SetAxis(turned);
    EXPECT_EQ(delta.GetAxis(), turned);
    EXPECT_EQ(delta.GetClipModelAxis(), mat3Identity);
    delta.SetOrigin(zkVec3(1, 2, 3));
    EXPECT_EQ(delta.GetOrigin(), zkVec3(1, 2, 3));
    EXPECT_EQ(delta.GetAxis(), turned);
}

TEST_F(DeltaPhysics, TheQueuedDeltaIsSavedAfterTheActorRecord) {
    delta.SetDelta(zkVec3(1, 2, 3));
    zkFile_Memory file("save");
    int recordEnd = 0;
    {
        zkSaveGame savefile(&file);
        savefile.AddObject(carrier);
        savefile.WriteObjectList();
        savefile.WriteEmbeddedObject(delta);
        // The length is taken before Close, so the copied bytes end with the physics record and
        // its last zkVec3 can be read from the tail.
        recordEnd = file.Length();
        savefile.Close();
    }
    const std::string bytes(file.GetDataPtr(), recordEnd);
    zkVec3 tail;
    std::memcpy(&tail, bytes.data() + bytes.size() - sizeof(tail), sizeof(tail));
    EXPECT_EQ(tail, zkVec3(1, 2, 3));

    zkFile_Memory in("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame restore(&in);
    restore.CreateObjects();
    {
        wqPhysics_Delta restored;
        restore.ReadEmbeddedObject(restored);
        EXPECT_EQ(restore.BytesLeft(), 0);
        EXPECT_EQ(restored.GetDelta(), zkVec3(1, 2, 3));
        EXPECT_EQ(restored.GetOrigin(), zkVec3(0, -64, -64));
        // The carrier is freed of the live physics before the restored one takes its place. The
        // loaded delta is still waiting, so one step moves the shape from (0, -64, -64) by (1, 2,
        // 3).
        carrier->SetPhysics(nullptr);
        restored.SetSelf(carrier);
        carrier->SetPhysics(&restored);
        EXPECT_TRUE(restored.Evaluate(16, 16)) << "played on after the load";
        EXPECT_EQ(restored.GetOrigin(), zkVec3(1, -62, -61));
        // The restored physics dies at the end of this block, so the carrier must be pointed back
        // at delta before that.
        carrier->SetPhysics(&delta);
    }
    restore.DeleteObjects();
}

}  // namespace
