// The converging force: a damped spring for ordinary bodies, a velocity
// set-point for articulated figures, the aligned mode, entities that go
// away, and the save record with its converge-time floor.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/forces/Force_Converge.h"
#include "game/physics/Physics_Base.h"
#include "game/physics/actor/Physics_Player.h"
#include "tests/game/physics/MoverFixture.h"

namespace {

// A body at a settable place and speed that records the forces and velocities
// it is given, as an object of the physics class Base.
template <class Base>
class ConvergeProbeOf : public Base {
public:
    struct push_t {
        std::string what;
        int bodyId;
        zkVec3 point;
        // The force for an AddForce call, or the new velocity for a SetLinearVelocity call; what
        // tells which.
        zkVec3 value;
    };
    std::vector<push_t> pushes;
    zkVec3 origin = vec3Zero;
    zkMat3 axis = mat3Identity;
    zkVec3 velocity = vec3Zero;
    float mass = 4.0f;
    // Lopsided along x (-2 to 3), so a mix-up of the near and far ends shows in the points and
    // forces the aligned mode yields.
    zkBounds bounds = zkBounds(zkVec3(-2, -1, -1), zkVec3(3, 1, 1));

    const zkVec3& GetOrigin(int = 0) const override { return origin; }
    const zkMat3& GetAxis(int = 0) const override { return axis; }
    const zkVec3& GetLinearVelocity(int = 0) const override { return velocity; }
    float GetMass(int = -1) const override { return mass; }
    const zkBounds& GetBounds(int = -1) const override { return bounds; }
    // Only records the push and moves nothing, so origin and velocity keep the values a test gave
    // them through repeated evaluations.
    void AddForce(int bodyId, const zkVec3& point, const zkVec3& force) override {
        pushes.push_back({"force", bodyId, point, force});
    }
    // The velocity field stays as the test set it, so GetLinearVelocity does not report this new
    // value. A velocity has no point of application, hence the zero point in the record.
    void SetLinearVelocity(const zkVec3& newVelocity, int bodyId = 0) override {
        pushes.push_back({"velocity", bodyId, vec3Zero, newVelocity});
    }
};
using ConvergeProbe = ConvergeProbeOf<zkPhysics_Base>;

// A player's physics that stands on the ground or not, as the test says.
class GroundedPlayerProbe : public ConvergeProbeOf<zkPhysics_Player> {
public:
    bool grounded = true;
    bool HasGroundContacts() const override { return grounded; }
};

void ExpectNear(const zkVec3& a, const zkVec3& b, const std::string& what) {
    EXPECT_TRUE(a.Compare(b, 1e-3f)) << what << ": " << a.ToString(4) << " vs " << b.ToString(4);
}

class ConvergeForce : public MoverWorld {
protected:
    // The probes are members of the fixture, not heap objects of the entities. Each side drops its
    // pointer to the other while both still exist, before the base class takes the world down.
    void TearDown() override {
        for (zkEntity* ent : owners) {
            ent->SetPhysics(nullptr);
        }
        for (ConvergeProbe* probe : {&body, &figure, &reference}) {
            probe->SetSelf(nullptr);
        }
        MoverWorld::TearDown();
    }

    // Lends a fixture probe to a new entity and notes the entity for TearDown. The probe stays the
    // fixture's. A test that deletes the entity itself must also take it out of owners.
    zkEntity* Owned(const char* name, const char* spawnclass, ConvergeProbe& probe, const zkVec3& origin) {
        zkEntity* ent = SpawnClass(name, spawnclass);
        probe.origin = origin;
        ent->SetPhysics(&probe);
        owners.push_back(ent);
        return ent;
    }

    // Not owning; each entry must still be a live entity when TearDown runs.
    std::vector<zkEntity*> owners;
    ConvergeProbe body;
    ConvergeProbe figure;
    ConvergeProbe reference;
    // Declared after the probes, so it is destroyed before the bodies it may still point at.
    wqForce_Converge force;
};

TEST_F(ConvergeForce, AnOrdinaryBodyGetsADampedSpringForceAtItsPoint) {
    zkEntity* crate = Owned("crate", "zkEntity", body, zkVec3(10, 0, 0));
    // A yaw of 90 degrees turns the local point (1, 0, 0) into (0, 1, 0), which puts it at (10, 1,
    // 0) in the world.
    body.axis = zkAngles(0, 90, 0).ToMat3();
    body.velocity = zkVec3(0, 2, 0);
    force.SetEntity(crate, 3, zkVec3(1, 0, 0));
    force.SetTarget(zkVec3(4, 5, 0));
    force.tension = 2.0f;
    force.slack = 0.5f;
    force.Evaluate(0);
    ASSERT_EQ(body.pushes.size(), 1u);
    const zkVec3 pos(10, 1, 0);  // the body point turned by the axis
    // Displacement from target to point, scaled by the slack: (6, -4, 0) * 0.5 = (3, -2, 0). Times
    // minus the tension, the spring part is (-6, 4, 0).
    const zkVec3 d = (pos - zkVec3(4, 5, 0)) * 0.5f;
    // Twice the root of tension times mass, the critical damping of a spring: 2 * sqrt(2 * 4) is
    // about 5.66. The slack does not enter it. At speed (0, 2, 0) the whole force is about (-6,
    // -7.31, 0).
    const float damping = std::sqrt(2.0f * 4.0f * 4.0f);
    EXPECT_EQ(body.pushes[0].what, "force");
    EXPECT_EQ(body.pushes[0].bodyId, 3);
    ExpectNear(body.pushes[0].point, pos, "at the body point");
    ExpectNear(body.pushes[0].value, d * -2.0f - body.velocity * damping, "spring and damping");
    EXPECT_EQ(force.GetPhysics(), &body);

    body.pushes.clear();
    body.velocity = vec3Zero;
    force.SetTarget(pos);
    force.Evaluate(0);
    // A push is still made at rest; it is its value that is zero.
    ASSERT_EQ(body.pushes.size(), 1u);
    EXPECT_EQ(body.pushes[0].value, vec3Zero) << "at the target and still: no force";
}

TEST_F(ConvergeForce, AFigureGetsTheVelocityThatReachesTheTargetInTheConvergeTime) {
    // The probe is of the same class as the crate's in the test before; the entity's class is what
    // differs and brings a velocity instead of a force.
    zkEntity* actor = Owned("actor", "zkActor", figure, zkVec3(0, 0, 10));
    force.SetEntity(actor, 0, vec3Zero);
    force.SetConvergeTime(0.5f);
    force.SetTarget(zkVec3(0, 4, 0));
    force.Evaluate(0);
    ASSERT_EQ(figure.pushes.size(), 1u);
    EXPECT_EQ(figure.pushes[0].what, "velocity");
    // The displacement is (0, 0, 10) - (0, 4, 0) = (0, -4, 10); negated and divided by 0.5 s it
    // gives (0, 8, -20).
    ExpectNear(figure.pushes[0].value, zkVec3(0, 8, -20), "minus the displacement over the time");

    figure.pushes.clear();
    force.SetTarget(zkVec3(0, 0, 10));
    force.Evaluate(0);
    ASSERT_EQ(figure.pushes.size(), 1u);
    EXPECT_EQ(figure.pushes[0].value, vec3Zero) << "at the target: standing still";

    figure.pushes.clear();
    // Checked at evaluation, so it takes effect on a force already attached. Not even a zero
    // velocity is set, unlike at the target.
    actor->entityFlags.tooHeavyForTractor = true;
    force.SetTarget(zkVec3(0, 4, 0));
    force.Evaluate(0);
    EXPECT_TRUE(figure.pushes.empty()) << "too heavy to be moved";
}

// Standing on a floor, a wall or a ceiling, only the pull along the gravity
// axis is kept, and it still points at the target.
TEST_F(ConvergeForce, APlayerOnTheGroundKeepsOnlyThePartOfTheConvergingVelocityAlongGravity) {
    // Based on the player physics, so Owned cannot take it; the test detaches it by hand at its
    // end, before this local goes out of scope.
    GroundedPlayerProbe player;
    zkEntity* actor = SpawnClass("held", "zkActor");
    player.origin = zkVec3(0, 0, 10);
    actor->SetPhysics(&player);
    force.SetEntity(actor, 0, vec3Zero);
    force.SetConvergeTime(0.5f);
    force.SetTarget(zkVec3(0, 4, 0));
    // The unrestricted velocity is (0, 8, -20) in each case; the grounded ones keep its projection
    // on the gravity axis. On the ceiling gravity points up, yet the kept part is still -20 in z:
    // the sign comes from the target, not from gravity.
    const struct {
        const char* what;
        zkVec3 gravity;
        bool grounded;
        zkVec3 velocity;
    } cases[] = {
        {"on the floor", zkVec3(0, 0, -1066), true, zkVec3(0, 0, -20)},
        {"in the air", zkVec3(0, 0, -1066), false, zkVec3(0, 8, -20)},
        {"on the ceiling", zkVec3(0, 0, 1066), true, zkVec3(0, 0, -20)},
        {"on a wall", zkVec3(0, 1066, 0), true, zkVec3(0, 8, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        player.pushes.clear();
        player.SetGravity(c.gravity);
        player.grounded = c.grounded;
        force.Evaluate(0);
        ASSERT_EQ(player.pushes.size(), 1u);
        EXPECT_EQ(player.pushes[0].what, "velocity");
        ExpectNear(player.pushes[0].value, c.velocity, c.what);
    }
    actor->SetPhysics(nullptr);
    player.SetSelf(nullptr);
}

TEST_F(ConvergeForce, TheConvergeTimeNeverDropsBelowItsFloor) {
    // The velocity is a displacement divided by this time, so zero or a negative value must not
    // get through. Values at or above 0.02 are kept exactly.
    for (const auto& c : {std::pair{0.0f, 0.02f}, std::pair{-1.0f, 0.02f}, std::pair{0.02f, 0.02f},
                          std::pair{0.3f, 0.3f}}) {
        force.SetConvergeTime(c.first);
        EXPECT_EQ(force.GetConvergeTime(), c.second) << c.first;
    }
}

TEST_F(ConvergeForce, TheAlignedModeHoldsTheBodyBesideTheReferenceInsteadOfPullingIt) {
    zkEntity* crate = Owned("crate", "zkEntity", body, zkVec3(10, 0, 0));
    zkEntity* holder = Owned("holder", "zkEntity", reference, zkVec3(0, 20, 0));
    body.velocity = zkVec3(1, 0, 0);
    force.SetEntity(crate, 0, vec3Zero);
    force.SetReferenceEntity(holder);
    // Far from both bodies: had the target any part in the aligned mode, the expected forces below
    // would be missed widely.
    force.SetTarget(zkVec3(1000, 1000, 1000));
    force.tension = 2.0f;
    force.Evaluate(0);
    ASSERT_EQ(body.pushes.size(), 2u);
    // The ends are paired crosswise along x: the body's low end (8, 0, 0) with the reference's
    // high end (0, 23, 0), and the body's high end (13, 0, 0) with the reference's low end (0, 18,
    // 0).
    const zkVec3 a(10 - 2, 0, 0);
    const zkVec3 b(0, 20 + 3, 0);
    const zkVec3 c(10 + 3, 0, 0);
    const zkVec3 d(0, 20 - 2, 0);
    const float damping = std::sqrt(2.0f * 4.0f * 4.0f);
    ExpectNear(body.pushes[0].point, a, "first point");
    // (8, -23, 0) * -2 = (-16, 46, 0), less the damping of about (5.66, 0, 0), then halved: about
    // (-10.83, 23, 0).
    ExpectNear(body.pushes[0].value, ((a - b) * -2.0f - body.velocity * damping) * 0.5f, "first force");
    ExpectNear(body.pushes[1].point, c, "second point");
    // (-13, 18, 0) * 16 = (-208, 288, 0), with neither tension nor damping in it.
    ExpectNear(body.pushes[1].value, (d - c) * 16.0f, "second force");
}

TEST_F(ConvergeForce, AGoneEntityLeavesNothingToPullAndRemovedPhysicsIsForgotten) {
    zkEntity* crate = Owned("crate", "zkEntity", body, zkVec3(10, 0, 0));
    force.SetEntity(crate, 0, vec3Zero);
    force.Evaluate(0);
    ASSERT_EQ(force.GetPhysics(), &body);
    force.RemovePhysics(&figure);
    EXPECT_EQ(force.GetPhysics(), &body) << "another object is not forgotten";
    force.RemovePhysics(&body);
    EXPECT_EQ(force.GetPhysics(), nullptr);
    // Forgetting the physics drops the entity as well, so the force has to be given its entity
    // again below.
    EXPECT_EQ(force.GetEntityHandle(), 0);

    force.SetEntity(crate, 0, vec3Zero);
    force.Evaluate(0);
    ASSERT_EQ(force.GetPhysics(), &body);
    // The probe is taken back before the delete, and owners emptied so that TearDown does not
    // touch the dead entity. The force is told nothing and must notice at its next evaluation.
    crate->SetPhysics(nullptr);
    owners.clear();
    delete crate;
    body.pushes.clear();
    force.Evaluate(0);
    EXPECT_EQ(force.GetPhysics(), nullptr);
    EXPECT_TRUE(body.pushes.empty());
}

// The record as the stream writes it, with the converge time given.
std::string ConvergeRecord(float convergeTime) {
    zkFile_Memory file("save");
    {
        // The inner scope ends the save stream before the buffer is copied out.
        zkSaveGame savefile(&file);
        savefile.WriteObjectList();
        savefile.WriteInt(0);
        savefile.WriteInt(0);
        savefile.WriteVec3(zkVec3(1, 2, 3));
        savefile.WriteVec3(zkVec3(4, 5, 6));
        savefile.WriteInt(2);
        savefile.WriteFloat(convergeTime);
        savefile.WriteFloat(3.0f);
        savefile.WriteFloat(0.25f);
        savefile.WriteBool(false);
    }
    // The length is passed because the record is binary and holds zero bytes.
    return std::string(file.GetDataPtr(), file.Length());
}

TEST_F(ConvergeForce, TheSaveRecordRoundTripsAndAStoredZeroTimeComesBackAtTheFloor) {
    for (const auto& c : {std::pair{0.0f, 0.02f}, std::pair{0.5f, 0.5f}}) {
        // Writes the time straight into the record; a zero could not be had through
        // SetConvergeTime, which raises it to the floor.
        const std::string bytes = ConvergeRecord(c.first);
        zkFile_Memory in("save", bytes.data(), static_cast<int>(bytes.size()));
        zkRestoreGame restore(&in);
        restore.CreateObjects();
        wqForce_Converge restored;
        restore.ReadEmbeddedObject(restored);
        // The reader takes exactly the fields ConvergeRecord writes, no more and no fewer.
        EXPECT_EQ(restore.BytesLeft(), 0);
        EXPECT_EQ(restored.GetConvergeTime(), c.second) << c.first;
        EXPECT_EQ(restored.tension, 3.0f);
        EXPECT_EQ(restored.slack, 0.25f);
        EXPECT_EQ(restored.GetPhysics(), nullptr);
        restore.DeleteObjects();
    }
    zkEntity* actor = Owned("actor", "zkActor", figure, zkVec3(0, 0, 10));
    force.SetEntity(actor, 0, vec3Zero);
    force.SetTarget(zkVec3(0, 0, 8));
    const std::string bytes = [&] {
        zkFile_Memory file("save");
        {
            zkSaveGame savefile(&file);
            savefile.WriteObjectList();
            savefile.WriteEmbeddedObject(force);
        }
        return std::string(file.GetDataPtr(), file.Length());
    }();
    // Compares the layout only; the time passed here does not change the length.
    EXPECT_EQ(bytes.size(), ConvergeRecord(0.1f).size());
    zkFile_Memory in("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame restore(&in);
    restore.CreateObjects();
    wqForce_Converge restored;
    restore.ReadEmbeddedObject(restored);
    // The actor was not recreated by the load, so the push lands on the same figure probe: from z
    // = 10 to 8 in 0.1 s is -20.
    restored.Evaluate(0);
    ASSERT_EQ(figure.pushes.size(), 1u) << "the restored force finds its entity again";
    ExpectNear(figure.pushes[0].value, zkVec3(0, 0, -20), "pulled down over the default 0.1 s");
    restore.DeleteObjects();
}

}  // namespace
