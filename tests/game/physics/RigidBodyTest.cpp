// Rigid bodies in the room and the hall: dropping, bouncing and resting,
// mass properties and their balancing, friction limits, binding, push
// velocities, impulses, dropping to the floor, the save-game record and the
// snapshot.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/file/File_Memory.h"
#include "baselib/math/Angles.h"
#include "baselib/math/Math.h"
#include "game/GameCVars.h"
#include "game/props/Moveable.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics_Parametric.h"
#include "game/physics/Physics_RigidBody.h"
#include "game/physics/actor/Physics_Monster.h"
#include "game/standins/PushedEntities.h"
#include "renderer/material/ContentsFlags.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/physics/MoverFixture.h"
#include "tests/game/support/CarrySnapshot.h"

namespace {

// Runs rigid bodies through single steps and whole falls and compares their motion, stored state
// and warnings with worked-out values. Most tests build a body on the stack, hand it to an entity
// through MakeCrate, advance the clock with Tick and then call Evaluate with a step of 16
// milliseconds. RigidBodyProbe opens the collision response, the rest test and the raw state, so
// these can be tried without a fall, and StickyCrate plays an owner that stops its body. The save
// and snapshot tests write one body out and read it into a second. Tests that make a fresh body in
// a loop take it away from its entity before the next pass.
class RigidBody : public MoverWorld {
protected:
    // A crate body of the half-size at the origin, owned by the entity.
    static void MakeCrate(zkPhysics_RigidBody& body, zkEntity* ent, float half, const zkVec3& origin) {
        // The owner has to be set before the clip model, because the model is linked for whichever
        // entity is the owner at that moment and keeps it when the owner changes later. With
        // density 1 the mass equals the volume, so a half-size of 4 gives 8 * 8 * 8 = 512.
        body.SetSelf(ent);
        body.SetClipModel(BoxModel(Cube(half)), 1.0f);
        body.SetOrigin(origin);
        ent->SetPhysics(&body);
    }

    // Steps the body until it rests or the frames run out; returns the frames stepped.
    int RunUntilRest(zkPhysics_RigidBody& body, int maxFrames, std::string* golden = nullptr) {
        int frame = 0;
        while (frame < maxFrames && !body.IsAtRest()) {
            Tick();
            body.Evaluate(16, gameLocal.time);
            frame++;
            if (golden != nullptr) {
                const rbMotionState_t& s = body.GetState().i;
                *golden += std::to_string(frame) + " " + Hex(&s.position.x, 3) + " " +
                           Hex(s.orientation.ToFloatPtr(), 9) + " " + Hex(&s.linearMomentum.x, 3) + " " +
                           Hex(&s.angularMomentum.x, 3) + "\n";
            }
        }
        return frame;
    }
};

// A crate that stops at the first thing it hits.
class StickyCrate : public zkMoveable {
public:
    // Returning true tells the body that its owner took the collision, which ends the body's
    // movement in that step. The velocity is kept so that a test can see it was handed over before
    // the impulse changed it.
    bool Collide(const traceResult_t& /*trace*/, const zkVec3& velocity) override {
        collisions++;
        lastVelocity = velocity;
        return true;
    }
    int collisions = 0;
    zkVec3 lastVelocity = vec3Zero;
};

// The collision response and the rest test of a body, taken one at a time.
class RigidBodyProbe : public zkPhysics_RigidBody {
public:
    using zkPhysics_RigidBody::CanComeToRest;
    using zkPhysics_RigidBody::ResolveCollision;
    // Hands out the live state for writing, so a test can plant a value such as a NaN position
    // straight into it without going through the setters.
    rbState_t& State() { return current; }
    // Contacts at the points, all with the normal.
    void SetContacts(const std::vector<zkVec3>& points, const zkVec3& normal) {
        // Earlier contacts are dropped first, so the rest test sees exactly the given points. The
        // contacts are credited to the world, and the fields not set here stay zero.
        contacts.Clear();
        for (const zkVec3& point : points) {
            contactPoint_t contact{};
            contact.point = point;
            contact.normal = normal;
            contact.entityNum = WORLD_ENTITY_NUMBER;
            contacts.Append(contact);
        }
    }
};

class RigidBodyInTheHall : public RigidBody {
protected:
    // The tests on this map count on a floor at z -128 with free height above it: a centre at 172
    // is 300 units up, and one at 300 still has room.
    const char* MapName() const override { return "maps/hall"; }
};

TEST_F(RigidBodyInTheHall, ACrateDroppedFrom300UnitsBouncesAndComesToRestOnTheFloor) {
    zkEntity* ent = SpawnClass("crate", "zkMoveable");
    zkPhysics_RigidBody body;
    MakeCrate(body, ent, 8.0f, zkVec3(0, 0, 172));
    // The tilt makes the crate land on a corner or an edge first, so the fall also exercises
    // turning and not just a flat landing.
    body.SetAxis(zkAngles(10, 20, 30).ToMat3());
    EXPECT_EQ(body.GetGravity(), zkVec3(0, 0, -1066));
    // Collects the state after each frame, so a change anywhere along the fall shows up in the
    // comparison at the end, even if the crate comes to rest in the same place.
    std::string golden;
    bool bounced = false;
    float lastVz = 0.0f;
    int frames = 0;
    while (frames < 400 && !body.IsAtRest()) {
        Tick();
        body.Evaluate(16, gameLocal.time);
        frames++;
        const rbMotionState_t& s = body.GetState().i;
        const float vz = s.linearMomentum.z * (1.0f / body.GetMass());
        // A bounce is a frame that ends rising straight after one that ended falling faster than
        // 100. Gravity adds about 17 units per second a frame (1066 * 0.016), so the crate needs
        // at least six frames of falling to qualify. Small hops near the end don't count, and
        // lastVz must be updated after this test, or it would compare a frame with itself.
        bounced = bounced || (lastVz < -100.0f && vz > 0.0f);
        lastVz = vz;
        golden += std::to_string(frames) + " " + Hex(&s.position.x, 3) + " " + Hex(s.orientation.ToFloatPtr(), 9) +
                  " " + Hex(&s.linearMomentum.x, 3) + " " + Hex(&s.angularMomentum.x, 3) + "\n";
    }
    EXPECT_TRUE(bounced);
    ASSERT_TRUE(body.IsAtRest()) << "still moving after " << frames << " frames";
    EXPECT_EQ(ent->thinkFlags & THINK_PHYSICS, 0);
    EXPECT_EQ(body.GetState().i.linearMomentum, vec3Zero);
    // The crate may settle on any of its sides, so its height is judged by the lowest of the eight
    // corners. The three bits of the index pick the signs: corner 5 is binary 101 and gives (8,
    // -8, 8), which the axis then turns and the origin moves into the world.
    float lowest = 1e9f;
    for (int corner = 0; corner < 8; corner++) {
        const zkVec3 local((corner & 1) ? 8.0f : -8.0f, (corner & 2) ? 8.0f : -8.0f, (corner & 4) ? 8.0f : -8.0f);
        lowest = std::fmin(lowest, (local * body.GetAxis() + body.GetOrigin()).z);
    }
    EXPECT_NEAR(lowest, -128.0f, 0.5f) << "resting on the floor";
    const zkVec3 restingAt = body.GetOrigin();
    Tick();
    // Evaluate answers whether the body moved, so false here means that the step was skipped for a
    // resting body.
    EXPECT_FALSE(body.Evaluate(16, gameLocal.time)) << "a body at rest stays, gravity or not";
    EXPECT_EQ(body.GetOrigin(), restingAt);
    ExpectGolden("drop", golden);
}

TEST_F(RigidBodyInTheHall, DroppingToTheFloorTakesSeveralStepsFromHighUpAndOneFromTheFloor) {
    zkEntity* ent = SpawnClass("crate", "zkMoveable");
    zkPhysics_RigidBody body;
    MakeCrate(body, ent, 8.0f, zkVec3(0, 0, 300));
    body.DropToFloor();
    int steps = 0;
    // The underside starts at 300 - 8 = 292, which is 420 above the floor at -128. Three steps of
    // 128 cover 384, the fourth covers the last 36 and meets the floor, and the fifth finds the
    // floor at once and puts the body to rest. The limit of 10 keeps a body that never settles
    // from hanging the test.
    while (!body.IsAtRest() && steps < 10) {
        Tick();
        EXPECT_TRUE(body.Evaluate(16, gameLocal.time));
        steps++;
    }
    EXPECT_EQ(steps, 5) << "128 units a step over 420, then one step on the floor";
    EXPECT_NEAR(body.GetOrigin().z, -120.0f, 0.5f);
    EXPECT_FALSE(body.IsDroppingToFloor());
    // A resting body skips its step, so it has to be woken before it can be asked to drop again.
    body.Activate();
    body.DropToFloor();
    Tick();
    body.Evaluate(16, gameLocal.time);
    EXPECT_TRUE(body.IsAtRest()) << "already on the floor: at rest in the first step";
}

// A body placed inside the pillar cannot drop: it rests where it is, and a
// developer hears which one it was.
TEST_F(RigidBody, ABodyDroppedInsideSolidRestsWhereItIsWithADeveloperWarning) {
    TestHost().common.developer = true;
    const ScopedCVarValue developerOn(developer, 1);
    zkEntity* ent = SpawnClass("stuck", "zkMoveable");
    zkPhysics_RigidBody body;
    MakeCrate(body, ent, 2.0f, zkVec3(-72, 0, 0));
    body.DropToFloor();
    // This is a reference to the host's growing list. The size is taken just before the step, so
    // that warnings from the setup are not counted.
    const std::vector<std::string>& warnings = TestHost().common.warnings;
    const size_t before = warnings.size();
    Tick();
    EXPECT_TRUE(body.Evaluate(16, gameLocal.time));
    EXPECT_TRUE(body.IsAtRest());
    EXPECT_FALSE(body.IsDroppingToFloor());
    EXPECT_EQ(body.GetOrigin(), zkVec3(-72, 0, 0)) << "not moved";
    EXPECT_EQ(ent->thinkFlags & THINK_PHYSICS, 0);
    ASSERT_EQ(warnings.size() - before, 1u);
    EXPECT_EQ(warnings.back(), "rigid body in solid for entity 'stuck' type 'zkMoveable' at (-72 0 0)");
    ent->SetPhysics(nullptr);
}

TEST_F(RigidBody, AnOwnerThatTakesTheCollisionStopsTheBodyInThatStep) {
    // The same fall is run with and without contacts, because the rest test that clears the
    // momentum needs contacts to work on, while the stop itself must not depend on them.
    for (const bool contacts : {true, false}) {
        SCOPED_TRACE(contacts);
        std::unique_ptr<StickyCrate> sticky(new StickyCrate);
        zkPhysics_RigidBody body;
        MakeCrate(body, sticky.get(), 4.0f, zkVec3(0, -100, -60));
        if (!contacts) {
            body.DisableContacts();
        }
        int frames = 0;
        // Ends with the step that reports the first collision, so the time and the state checked
        // below still belong to that step.
        while (sticky->collisions == 0 && frames < 100) {
            Tick();
            body.Evaluate(16, gameLocal.time);
            frames++;
        }
        ASSERT_EQ(sticky->collisions, 1);
        EXPECT_LT(sticky->lastVelocity.z, -100.0f) << "the velocity before the impulse";
        EXPECT_EQ(body.GetRestStartTime(), gameLocal.time) << "stamped in the step of the collision";
        if (contacts) {
            EXPECT_EQ(body.GetState().i.linearMomentum, vec3Zero) << "and put to rest by the rest test";
            EXPECT_EQ(sticky->thinkFlags & THINK_PHYSICS, 0);
        } else {
            EXPECT_NE(body.GetState().i.linearMomentum, vec3Zero) << "without contacts only the stamp is set";
            EXPECT_EQ(body.GetNumContacts(), 0);
        }
        // In the pass without contacts the body still holds momentum here, yet the next step must
        // not move it. What holds it in place is therefore the rest start time and not a momentum
        // of zero.
        const zkVec3 stoppedAt = body.GetOrigin();
        Tick();
        EXPECT_FALSE(body.Evaluate(16, gameLocal.time));
        EXPECT_EQ(body.GetOrigin(), stoppedAt);
    }
}

// A hit straight below the centre of a crate (no turning part): the impulse
// stops a slow body at the stop speed instead of bouncing it, bounces a fast
// one, and a hit at almost no fraction of the move halves what is left.
TEST_F(RigidBody, TheImpulseOfAHitStopsSlowBodiesBouncesFastOnesAndHalvesTinyFractions) {
    zkEntity* ent = SpawnNamed("crate");
    const zkVec3 origin(0, -100, -60);
    const struct {
        float speed;
        float fraction;
        float after;
        const char* what;
    } cases[] = {
        {-5.0f, 0.5f, 5.0f, "slower than the stop speed: pushed back at it"},
        {-9.99f, 0.5f, 0.01f, "just slower than the stop speed"},
        {-10.0f, 0.5f, -10.0f + 1.6f * 10.0f, "at the stop speed it bounces"},
        {-100.0f, 0.5f, 60.0f, "bounced by 1 + 0.6"},
        {-100.0f, 0.0001f, 60.0f, "a fraction of 0.0001 is not tiny"},
        {-100.0f, 0.00005f, 30.0f, "a tiny fraction halves the momenta"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RigidBodyProbe body;
        MakeCrate(body, ent, 4.0f, origin);
        body.SetLinearVelocity(zkVec3(0, 0, c.speed));
        traceResult_t hit{};
        hit.fraction = c.fraction;
        // The point lies on the line through the centre along the normal, so the impulse has no
        // lever arm. That keeps the angular momentum at exactly zero and lets the plain mass stand
        // in the expected impulse.
        hit.c.point = origin - zkVec3(0, 0, 4);
        hit.c.normal = zkVec3(0, 0, 1);
        hit.c.entityNum = WORLD_ENTITY_NUMBER;
        zkVec3 impulse;
        EXPECT_FALSE(body.ResolveCollision(hit, impulse)) << "the owner did not take the collision";
        EXPECT_NEAR(body.GetLinearVelocity().z, c.after, 1e-3f);
        // The comparison is strict, so a speed of exactly -10 takes the bouncing branch. The
        // halving for a tiny fraction acts on the body's momentum and not on the impulse reported:
        // at -100 it is 160 * 512 = 81920 with either fraction.
        const float numerator = c.speed > -zkPhysics_RigidBody::STOP_SPEED ? zkPhysics_RigidBody::STOP_SPEED
                                                                           : -1.6f * c.speed;
        EXPECT_NEAR(impulse.z, numerator * body.GetMass(), 1e-2f);
        EXPECT_EQ(body.GetState().i.angularMomentum, vec3Zero);
        ent->SetPhysics(nullptr);
    }
    RigidBodyProbe body;
    MakeCrate(body, ent, 4.0f, origin);
    body.SetLinearVelocity(zkVec3(0, 0, -100));
    traceResult_t nobody{};
    nobody.fraction = 0.5f;
    nobody.c.normal = zkVec3(0, 0, 1);
    // No entity sits in this slot. The impulse is filled with 1, 2, 3 beforehand, so the test can
    // tell an untouched result from one that was set to zero.
    nobody.c.entityNum = 3000;
    zkVec3 impulse(1, 2, 3);
    EXPECT_FALSE(body.ResolveCollision(nobody, impulse));
    EXPECT_EQ(impulse, zkVec3(1, 2, 3)) << "no entity there: no response";
    EXPECT_NEAR(body.GetLinearVelocity().z, -100.0f, 1e-3f);
    ent->SetPhysics(nullptr);
}

// Contacts under a crate's centre: it may rest on three or more around the
// centre of mass on a flat enough floor while it hardly moves.
TEST_F(RigidBody, ABodyRestsOnlyOnThreeContactsAroundItsCentreWhileItHardlyMoves) {
    zkEntity* ent = SpawnNamed("crate");
    const zkVec3 origin(0, -100, -60);
    const zkVec3 up(0, 0, 1);
    // Seen from above, the points (-4, -4), (4, -4) and (0, 4) form a triangle with the centre
    // inside it.
    const std::vector<zkVec3> around = {origin + zkVec3(-4, -4, -4), origin + zkVec3(4, -4, -4),
                                        origin + zkVec3(0, 4, -4)};
    const std::vector<zkVec3> twoOfThem(around.begin(), around.begin() + 2);
    // All three points have an x of 1 or more, so the centre at 0 lies outside their triangle and
    // the crate would tip over.
    const std::vector<zkVec3> aside = {origin + zkVec3(1, -4, -4), origin + zkVec3(4, -4, -4),
                                       origin + zkVec3(4, 4, -4)};
    // A unit normal, since 0.64 + 0.36 = 1, of a slope of about 53 degrees.
    const zkVec3 steep = zkVec3(0.8f, 0, 0.6f);
    const struct {
        const char* what;
        const std::vector<zkVec3>& points;
        zkVec3 normal;
        zkVec3 velocity;
        zkVec3 spin;
        bool rests;
    } cases[] = {
        {"three around the centre", around, up, vec3Zero, vec3Zero, true},
        {"two contacts", twoOfThem, up, vec3Zero, vec3Zero, false},
        {"three beside the centre", aside, up, vec3Zero, vec3Zero, false},
        {"too steep", around, steep, vec3Zero, vec3Zero, false},
        {"sliding at 9", around, up, zkVec3(9, 0, 0), vec3Zero, true},
        {"sliding at 11", around, up, zkVec3(11, 0, 0), vec3Zero, false},
        {"falling at 19", around, up, zkVec3(0, 0, -19), vec3Zero, true},
        {"falling at 21", around, up, zkVec3(0, 0, -21), vec3Zero, false},
        {"rising at 21", around, up, zkVec3(0, 0, 21), vec3Zero, false},
        {"spinning at 3.1", around, up, vec3Zero, zkVec3(0, 0, 3.1f), true},
        {"spinning at 3.2", around, up, vec3Zero, zkVec3(0, 0, 3.2f), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RigidBodyProbe body;
        MakeCrate(body, ent, 4.0f, origin);
        body.SetLinearVelocity(c.velocity);
        // The spin the body reads back from its momentum is a fixed share of the one it is given.
        body.SetAngularVelocity(zkVec3(0, 0, 1));
        // Setting a spin of 1 and reading it back measures the share. Dividing by it gives the
        // spin to ask for: with a share of 1/6, asking for 18.6 reads back as 3.1. Without this
        // the cases would test far slower spins than they name.
        const float share = body.GetAngularVelocity().z;
        ASSERT_GT(share, 0.0f);
        body.SetAngularVelocity(c.spin * (1.0f / share));
        ASSERT_LT((body.GetAngularVelocity() - c.spin).Length(), 1e-4f);
        body.SetContacts(c.points, c.normal);
        EXPECT_EQ(body.CanComeToRest(), c.rests);
        ent->SetPhysics(nullptr);
    }
}

// The object list and the body's record; the owner's own record, which the
// stream appends when it closes, is left out.
std::string SavedBody(const zkPhysics_RigidBody& body, std::string* whole = nullptr) {
    // Gives back just the list and the body's record, which can be compared byte for byte between
    // two bodies. The whole file, with what the stream adds on closing, goes to the optional
    // second result, because a load needs all of it.
    zkFile_Memory file("save");
    int recordEnd = 0;
    {
        zkSaveGame savefile(&file);
        // The owner has to be on the object list, as the record refers to it. Being added first
        // makes it object number 1 when the file is loaded.
        savefile.AddObject(body.GetSelf());
        savefile.WriteObjectList();
        body.Save(&savefile);
        // The length has to be taken before Close, since closing appends the owner's record.
        recordEnd = file.Length();
        savefile.Close();
    }
    if (whole != nullptr) {
        *whole = std::string(file.GetDataPtr(), file.Length());
    }
    return std::string(file.GetDataPtr(), recordEnd);
}

TEST_F(RigidBody, TheSaveGameRecordRoundTrips) {
    zkEntity* ent = SpawnClass("crate", "zkMoveable");
    zkPhysics_RigidBody body;
    MakeCrate(body, ent, 4.0f, zkVec3(3, 2, 1));
    body.SetFriction(0.1f, 0.2f, 0.3f);
    body.SetLinearVelocity(zkVec3(5, 6, 7));
    // Saving the state at (3, 2, 1) and then moving on by 1 makes the saved and the current place
    // differ, so a load that mixed up the two would be noticed.
    body.SaveState();
    body.Translate(zkVec3(1, 0, 0));
    body.DropToFloor();
    std::string whole;
    const std::string bytes = SavedBody(body, &whole);

    zkFile_Memory file("save", whole.data(), static_cast<int>(whole.size()));
    zkRestoreGame savefile(&file);
    // The entities must exist before the body's record is read, since the record refers to them
    // and the body needs its owner first.
    savefile.CreateObjects();
    auto restored = std::make_unique<zkPhysics_RigidBody>();
    // The class chain's base record, which names the entity, comes before the body's own.
    restored->SetSelf(static_cast<zkEntity*>(savefile.GetObject(1)));
    restored->Restore(&savefile);
    // What is left must be exactly what closing the stream appended. A field read too many or too
    // few would show here, even if the values checked below happened to be right.
    EXPECT_EQ(savefile.BytesLeft(), static_cast<int>(whole.size() - bytes.size())) << "read exactly the record";
    EXPECT_EQ(restored->GetOrigin(), zkVec3(4, 2, 1));
    EXPECT_EQ(restored->GetSavedState().i.position, zkVec3(3, 2, 1));
    EXPECT_EQ(restored->GetContactFriction(), 0.3f);
    EXPECT_EQ(restored->GetMass(), body.GetMass());
    EXPECT_TRUE(restored->IsDroppingToFloor());
    ASSERT_NE(restored->GetClipModel(), nullptr);
    // Saving once more covers the fields that have no check of their own above.
    EXPECT_EQ(SavedBody(*restored), bytes) << "a restored body saves the same bytes";
    // The body goes first, because its owner is one of the objects that the next line deletes.
    restored.reset();
    savefile.DeleteObjects();
}

// A physics object's clip model is linked for the object's entity. Taken from a
// save that names another one, the clip world would hand out that entity after
// its removal. The load's error text, or "" when the load took the record of
// the class level that keeps the clip model.
template <typename Physics, typename Level = Physics>
std::string ForeignClipModelLoadError(zkEntity* owner, zkEntity* other) {
    Physics physics;
    // Builds the mismatch on purpose: the model is linked while the other entity is the owner, and
    // changing the owner afterwards doesn't relink it. The check below makes sure of that, or the
    // load would have nothing to refuse.
    physics.SetSelf(other);
    physics.SetClipModel(BoxModel(zkBounds(zkVec3(-4, -4, -4), zkVec3(4, 4, 4))), 1.0f);
    physics.SetSelf(owner);
    EXPECT_EQ(physics.GetClipModel()->GetEntity(), other);
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        // The order fixes the numbers: the owner becomes object 1, which the restored physics is
        // given below, while the model in the record still names the second entity.
        savefile.AddObject(owner);
        savefile.AddObject(other);
        savefile.WriteObjectList();
        // Naming the class level calls that level's own Save and not an override, so the file
        // holds just the part of the record with the clip model. The Restore below has to name the
        // same level, or it would read the fields out of step.
        physics.Level::Save(&savefile);
        savefile.Close();
    }
    physics.SetSelf(nullptr);
    zkFile_Memory saved("save", file.GetDataPtr(), file.Length());
    zkRestoreGame savefile(&saved);
    savefile.CreateObjects();
    Physics restored;
    // The class chain's base record, which names the entity, comes before the object's own.
    restored.SetSelf(static_cast<zkEntity*>(savefile.GetObject(1)));
    std::string error;
    // The text is copied out of the exception, so that the caller can look for the reason. A load
    // that is accepted leaves it empty and cleans up its own entities here.
    try {
        restored.Level::Restore(&savefile);
        savefile.DeleteObjects();
    } catch (const zkException& failure) {
        error = failure.error;
    }
    restored.SetSelf(nullptr);  // the entities the load made are gone
    return error;
}

TEST_F(RigidBody, ASavedPhysicsWhoseClipModelIsLinkedForAnotherEntityFailsTheLoad) {
    zkEntity* crate = SpawnClass("crate", "zkMoveable");
    zkEntity* barrel = SpawnClass("barrel", "zkMoveable");
    const std::string message = "belongs to another entity";
    EXPECT_NE(ForeignClipModelLoadError<zkPhysics_RigidBody>(crate, barrel).find(message), std::string::npos);
    EXPECT_NE(ForeignClipModelLoadError<zkPhysics_Parametric>(crate, barrel).find(message), std::string::npos);
    // The monster is saved and loaded at its actor level, where its clip model is kept. The other
    // two use the level of their own class.
    const std::string monster = ForeignClipModelLoadError<zkPhysics_Monster, zkPhysics_Actor>(crate, barrel);
    EXPECT_NE(monster.find(message), std::string::npos) << monster;
}

TEST_F(RigidBody, MassPropertiesComeFromTheShapeAndAnUnbalancedTensorIsEvenedOut) {
    TestHost().common.developer = true;
    const ScopedCVarValue developerOn(developer, 1);
    const std::vector<std::string>& warnings = TestHost().common.warnings;
    zkEntity* ent = SpawnClass("plank", "zkMoveable");
    zkPhysics_RigidBody plank;
    plank.SetSelf(ent);
    size_t warned = warnings.size();
    // The plank is 64 by 4 by 4, so a density of 0.5 gives a mass of 512. For an even box the
    // moments across the length and along it relate as 64² + 4² to 4² + 4², that is 4112 to 32 or
    // about 128 to 1. That is far past the 10 to 1 that the body allows, so the two large ones are
    // cut down and a warning is given.
    plank.SetClipModel(BoxModel(zkBounds(zkVec3(-32, -2, -2), zkVec3(32, 2, 2))), 0.5f);
    // Compares everything added since the count was taken, so a second warning would fail the test
    // as surely as a missing one.
    EXPECT_EQ(std::vector<std::string>(warnings.begin() + warned, warnings.end()),
              std::vector<std::string>{
                  "zkPhysics_RigidBody::SetClipModel: unbalanced inertia tensor for entity 'plank' type 'zkMoveable'"});
    EXPECT_FLOAT_EQ(plank.GetMass(), 64.0f * 4 * 4 * 0.5f);
    const zkMat3& tensor = plank.GetInertiaTensor();
    EXPECT_NEAR(tensor[1][1], 10.0f * tensor[0][0], 1e-5f * tensor[1][1]) << "10 times the smallest";
    EXPECT_NEAR(tensor[2][2], 10.0f * tensor[0][0], 1e-5f * tensor[2][2]);
    EXPECT_NEAR(plank.GetInverseInertiaTensor()[0][0] * tensor[0][0], 1.0f / 6.0f, 1e-6f) << "inverse scaled by 1/6";

    zkPhysics_RigidBody cube;
    cube.SetSelf(ent);
    warned = warnings.size();
    cube.SetClipModel(BoxModel(Cube(4)), 1.0f);
    EXPECT_EQ(warnings.size(), warned) << "a cube is balanced";
    // These have to be copies, because SetMass changes the tensors that the getters refer to. The
    // tensor grows with the mass and its inverse shrinks: twice the mass means half the inverse.
    const zkMat3 before = cube.GetInertiaTensor();
    const zkMat3 inverseBefore = cube.GetInverseInertiaTensor();
    cube.SetMass(cube.GetMass() * 2.0f);
    EXPECT_FLOAT_EQ(cube.GetInertiaTensor()[0][0], 2.0f * before[0][0]);
    EXPECT_FLOAT_EQ(cube.GetInverseInertiaTensor()[0][0], 0.5f * inverseBefore[0][0]);
    ent->SetPhysics(nullptr);
}

TEST_F(RigidBody, FrictionAndBouncynessOutsideTheirRangeAreIgnored) {
    zkPhysics_RigidBody body;
    // One value outside the range from 0 to 1 rejects the whole call. The two values of 0.5 would
    // be fine by themselves, yet the linear friction stays at its default of 0.6.
    body.SetFriction(0.5f, 0.5f, 1.5f);
    EXPECT_EQ(body.GetLinearFriction(), 0.6f);
    EXPECT_EQ(body.GetContactFriction(), 0.0f);
    body.SetFriction(0.1f, 0.2f, 0.3f);
    EXPECT_EQ(body.GetAngularFriction(), 0.2f);
    body.SetBouncyness(-0.1f);
    EXPECT_EQ(body.GetBouncyness(), 0.6f);
    // The upper end of the range belongs to it, so 1 is taken, while the negative value before it
    // left the default of 0.6 in place.
    body.SetBouncyness(1.0f);
    EXPECT_EQ(body.GetBouncyness(), 1.0f);
    EXPECT_EQ(body.GetClipMask(), 0x10001);
}

TEST_F(RigidBody, VelocitiesShareOneVectorAndImpulsesWakeTheBody) {
    zkEntity* ent = SpawnClass("crate", "zkMoveable");
    zkPhysics_RigidBody body;
    MakeCrate(body, ent, 4.0f, zkVec3(0, 0, 0));
    body.PutToRest();
    // An impulse through the centre changes the speed by impulse over mass, so mass * 10 gives
    // exactly 10. It must also wake the body, which was put to rest just before.
    body.ApplyImpulse(0, body.GetOrigin(), zkVec3(body.GetMass() * 10.0f, 0, 0));
    EXPECT_FALSE(body.IsAtRest());
    // Both getters fill and return the same vector, so the linear velocity has to be used before
    // the angular one is asked for. Afterwards the first reference shows the angular result. Code
    // that needs both at once must copy the first.
    const zkVec3& first = body.GetLinearVelocity();
    EXPECT_NEAR(first.x, 10.0f, 1e-4f);
    const zkVec3& second = body.GetAngularVelocity();
    EXPECT_EQ(&first, &second) << "one shared result";
    body.DisableImpact();
    // With a mass of 512 this impulse would add almost 2 units per second, so a speed near zero
    // shows that it was ignored.
    body.ApplyImpulse(0, body.GetOrigin(), zkVec3(0, 0, 1000));
    EXPECT_NEAR(body.GetLinearVelocity().z, 0.0f, 1e-6f) << "ignored without impact";
    EXPECT_FALSE(body.IsPushable());
}

TEST_F(RigidBody, ABoundBodyFollowsItsMasterAndATimeStepOfZeroLeavesNoMomentum) {
    zkEntity* master = SpawnNamed("master");
    zkEntity* ent = SpawnClass("crate", "zkMoveable");
    zkPhysics_RigidBody body;
    MakeCrate(body, ent, 4.0f, zkVec3(10, 0, 0));
    ent->Bind(master, true);
    body.SetMaster(master, true);
    EXPECT_FALSE(body.IsPushable());
    // The master rises 16 units within a step of 16 milliseconds, which is 1000 units per second.
    // The body keeps its offset of 10 along x and takes its momentum from the distance it was
    // carried.
    master->GetPhysics()->SetOrigin(zkVec3(0, 0, 16));
    Tick();
    EXPECT_TRUE(body.Evaluate(16, gameLocal.time));
    EXPECT_EQ(body.GetOrigin(), zkVec3(10, 0, 16));
    EXPECT_NEAR(body.GetState().i.linearMomentum.z, body.GetMass() * 1000.0f, 1e-6f * body.GetMass() * 1000.0f);
    master->GetPhysics()->SetOrigin(zkVec3(0, 0, 32));
    // The master has moved again, so the body does follow, but a step of zero length has no speed
    // to derive. The momenta must come out as zero instead of infinite.
    EXPECT_TRUE(body.Evaluate(0, gameLocal.time));
    EXPECT_EQ(body.GetState().i.linearMomentum, vec3Zero) << "no division by a zero step";
    EXPECT_EQ(body.GetState().i.angularMomentum, vec3Zero);
    zkEntity* other = SpawnNamed("other");
    // The body already has a master, so this call must not work out the placement anew. The local
    // origin remains the one taken relative to the first master.
    body.SetMaster(other, false);
    zkVec3 expected(10, 0, 0);
    EXPECT_EQ(body.GetState().localOrigin, expected) << "the first binding's placement is kept";
    body.SetMaster(nullptr);
    EXPECT_TRUE(body.IsPushable());
}

// A body carried by its master pushes what lies in its way, unless the master
// is solid and at least a quarter of the body's size: then the master is the
// one to push, and the body follows into whatever is there.
TEST_F(RigidBody, ABoundBodyPushesOnlyWhenItsMasterIsSmallOrNotSolid) {
    const struct {
        const char* what;
        zkBounds masterBounds;
        int masterContents;
        bool pushes;
    } cases[] = {
        {"a big solid master", Cube(8.0f), CONTENTS_SOLID, false},
        {"a small solid master", Cube(1.0f), CONTENTS_SOLID, true},
        {"a big master of no contents", Cube(8.0f), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zkEntity* crateEnt = SpawnClass("crate", "zkMoveable");
        zkPhysics_RigidBody crate;
        MakeCrate(crate, crateEnt, 8.0f, zkVec3(110, -100, -119));
        // Lets the crate settle first. Its place is noted afterwards, so that movement from
        // settling is not taken for a push.
        for (int frame = 0; frame < 30; frame++) {
            Tick();
            TeamStep(crateEnt);
        }
        const zkVec3 crateAt = crate.GetOrigin();

        zkEntity* master = SpawnNamed("master");
        zkPhysics_Parametric masterPhysics;
        masterPhysics.SetSelf(master);
        masterPhysics.SetClipModel(BoxModel(c.masterBounds), 1.0f);
        // The master stands well away along y, so it can't touch the crate itself in this test. If
        // the crate moves, the carried body did it.
        masterPhysics.SetOrigin(zkVec3(0, 60, -100));
        masterPhysics.SetContents(c.masterContents);
        master->SetPhysics(&masterPhysics);
        zkEntity* ent = SpawnClass("carried", "zkMoveable");
        zkPhysics_RigidBody body;
        MakeCrate(body, ent, 4.0f, zkVec3(90, -100, -119));
        body.SetContents(CONTENTS_SOLID);
        ent->Bind(master, true);
        body.SetMaster(master, true);
        // The carried body follows from x 90 to 100, and its front face goes from 94 to 104. The
        // crate's near face is at about 102, so the two overlap by about 2 units unless the crate
        // is pushed, which is why a shift of more than 1 counts as a push.
        masterPhysics.SetOrigin(zkVec3(10, 60, -100));
        Tick();
        EXPECT_TRUE(body.Evaluate(16, gameLocal.time));
        EXPECT_EQ(body.GetOrigin(), zkVec3(100, -100, -119)) << "the body follows whatever blocks";
        EXPECT_EQ(crate.GetOrigin().x > crateAt.x + 1.0f, c.pushes) << crate.GetOrigin().x;

        // The binding is undone while both entities and their physics are still whole. Then the
        // links between entities and physics are cut in both directions, because the entities are
        // deleted here while the physics objects live on to the end of the pass.
        ent->Unbind();
        ent->SetPhysics(nullptr);
        master->SetPhysics(nullptr);
        crateEnt->SetPhysics(nullptr);
        body.SetSelf(nullptr);
        masterPhysics.SetSelf(nullptr);
        crate.SetSelf(nullptr);
        delete ent;
        delete master;
        delete crateEnt;
    }
}

TEST_F(RigidBody, SetPushedTurnsTheStepIntoVelocityAndAZeroStepIntoNone) {
    zkEntity* ent = SpawnClass("crate", "zkMoveable");
    zkPhysics_RigidBody body;
    MakeCrate(body, ent, 4.0f, zkVec3(0, 0, 0));
    // The saved state marks where the push began. SetPushed takes the way from there to the
    // current place and divides it by the step: 1.6 units in 0.016 seconds make 100 units per
    // second. With a step of 0 there is nothing to divide by and the velocity is zero.
    body.SaveState();
    body.Translate(zkVec3(1.6f, 0, 0));
    body.SetPushed(0);
    EXPECT_EQ(body.GetPushedLinearVelocity(), vec3Zero);
    body.SetPushed(16);
    EXPECT_NEAR(body.GetPushedLinearVelocity().x, 100.0f, 1e-3f);
    EXPECT_EQ(body.GetPushedAngularVelocity(), vec3Zero);
}

// Only the turn a push gave the body becomes angular push velocity, about the
// pusher's axis, whatever way the body faced before.
TEST_F(RigidBody, SetPushedTurnsOnlyThePushersTurnIntoAngularVelocity) {
    zkEntity* ent = SpawnClass("crate", "zkMoveable");
    const zkVec3 up(0, 0, 1);
    const struct {
        const char* what;
        float facing;
        float turn;
    } cases[] = {
        {"carried along facing ahead", 0.0f, 0.0f},
        {"carried along facing aside", 45.0f, 0.0f},
        {"turned facing ahead", 0.0f, 8.0f},
        {"turned facing aside", 45.0f, 8.0f},
    };
    // The cases facing aside catch a spin worked out from the body's whole orientation: a body at
    // 45 degrees that is merely carried along must get none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zkPhysics_RigidBody body;
        MakeCrate(body, ent, 4.0f, zkVec3(0, 0, 0));
        body.SetAxis(zkAngles(0, c.facing, 0).ToMat3());
        body.SaveState();
        body.Translate(zkVec3(1.6f, 0, 0));
        if (c.turn != 0.0f) {
            // Turning about the body's own centre leaves its origin where the move put it, so the
            // turn doesn't alter the distance pushed.
            body.Rotate(zkRotation(body.GetOrigin(), up, c.turn));
        }
        body.SetPushed(16);
        const zkVec3& spin = body.GetPushedAngularVelocity();
        // A turn of 8 degrees in 0.016 seconds is 500 degrees or about 8.73 radians per second.
        EXPECT_NEAR(spin.Length(), c.turn * zkMath::DEG2RAD / 0.016f, 1e-2f) << spin.ToString(3);
        // The product is the part of the spin along the vertical. If it is as long as the whole
        // spin, no part points sideways; the absolute value leaves the sense of the turn open.
        EXPECT_NEAR(std::fabs(spin * up), spin.Length(), 1e-3f) << "about the pusher's axis";
        ent->SetPhysics(nullptr);
    }
}

// A body thrown out of the map stops there; only a sniper round, which is
// meant to fly far, leaves without a word.
TEST_F(RigidBody, ABodyThatLeavesTheWorldIsPutToRestWithAWarningUnlessItIsASniperRound) {
    const struct {
        const char* spawnclass;
        bool warns;
    } cases[] = {{"zkMoveable", true}, {"wqProjectileRifleSniper", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spawnclass);
        zkEntity* ent = SpawnClass("thrown", c.spawnclass);
        ASSERT_NE(ent, nullptr);
        zkPhysics_RigidBody body;
        MakeCrate(body, ent, 4.0f, zkVec3(0, -100, 5000));
        // Without gravity the step is easy to foresee: 62.5 * 0.016 = 1 unit up, from 5000 to the
        // 5001 that the warning names.
        body.SetGravity(vec3Zero);
        body.SetLinearVelocity(zkVec3(0, 0, 62.5f));
        const std::vector<std::string>& warnings = TestHost().common.warnings;
        const size_t before = warnings.size();
        Tick();
        EXPECT_TRUE(body.Evaluate(16, gameLocal.time));
        EXPECT_TRUE(body.IsAtRest());
        EXPECT_EQ(body.GetState().i.linearMomentum, vec3Zero);
        EXPECT_EQ(ent->thinkFlags & THINK_PHYSICS, 0);
        // Both bodies are stopped in the same way, and the owner's class decides just whether a
        // warning is given.
        ASSERT_EQ(warnings.size() - before, c.warns ? 1u : 0u);
        if (c.warns) {
            EXPECT_NE(warnings.back().find("rigid body moved outside world bounds for entity 'thrown' type "
                                           "'zkMoveable' at (0 -100 5001)"),
                      std::string::npos)
                << warnings.back();
        }
        ent->SetPhysics(nullptr);
        body.SetSelf(nullptr);
        delete ent;
    }
}

TEST_F(RigidBody, TheSnapshotKeepsPlacementAndRestExactlyMomentaTo7BitsAndLosesTheAngularPush) {
    zkEntity* ent = SpawnClass("crate", "zkMoveable");
    zkPhysics_RigidBody body;
    MakeCrate(body, ent, 4.0f, zkVec3(1.5f, -2.25f, 3.0f));
    body.SetAxis(zkAngles(0, 45, 0).ToMat3());
    body.SetLinearVelocity(zkVec3(123.456f, -7.0f, 0.5f));
    body.SetAngularVelocity(zkVec3(0, 0, 2.0f));
    body.AddForce(0, body.GetOrigin(), zkVec3(0, 5, 0));
    body.SaveState();
    body.Translate(zkVec3(1, 0, 0));
    body.SetPushed(16);
    SnapshotBuffer buffer;
    body.WriteToSnapshot(buffer.Writing());
    zkEntity* clientEnt = SpawnClass("client", "zkMoveable");
    zkPhysics_RigidBody client;
    MakeCrate(client, clientEnt, 4.0f, zkVec3(0, 0, 0));
    // Differs from the server's gravity on purpose, so the values can agree afterwards only if the
    // gravity was sent and read.
    client.SetGravity(zkVec3(0, 0, -5));
    client.ReadFromSnapshot(buffer.Reading());
    // The reader must take exactly as much as the writer put in, or whatever follows in the
    // message would be read from the wrong place.
    EXPECT_EQ(buffer.msg.GetReadCount(), buffer.msg.GetSize());
    const rbState_t& a = body.GetState();
    const rbState_t& b = client.GetState();
    EXPECT_EQ(client.GetGravity(), body.GetGravity());
    EXPECT_EQ(b.i.position, a.i.position);
    EXPECT_EQ(b.atRest, a.atRest);
    EXPECT_TRUE(b.i.orientation.Compare(a.i.orientation) ||
                (b.i.orientation[0] - a.i.orientation[0]).Length() < 1e-5f);
    for (int i = 0; i < 3; i++) {
        // Seven bits of mantissa allow an error of up to 1/128 of the value. For the x momentum,
        // 123.456 * 512 or about 63209, that is some 494 either way. The tiny constant gives
        // components at zero a margin.
        EXPECT_NEAR(b.i.linearMomentum[i], a.i.linearMomentum[i], std::fabs(a.i.linearMomentum[i]) / 128.0f + 1e-9f);
    }
    // The body was moved by 1 unit in 0.016 seconds, which makes a push of 62.5.
    EXPECT_NEAR(b.pushVelocity[0], 62.5f, 0.1f);
    EXPECT_EQ(b.pushVelocity[3], 0.0f) << "the angular push is not sent";
    EXPECT_NEAR(b.externalForce.y, 5.0f, 5.0f / 128.0f);
    // Reading must also move the clip model, or the client would go on colliding at its old place.
    EXPECT_EQ(client.GetClipModel()->GetOrigin(), a.i.position);
    Tick();
    EXPECT_TRUE(client.Evaluate(16, gameLocal.time)) << "the received body plays on";
    // The received speed of about 123 carries the body nearly 2 units along x in a step, so 1 unit
    // leaves room for the rounding of the momentum.
    EXPECT_GT(client.GetOrigin().x, a.i.position.x + 1.0f) << "with the received momentum";
    EXPECT_TRUE(client.GetClipModel()->GetOrigin().Compare(client.GetOrigin(), 1e-4f));
}


// A server's float that is no number, infinite or absurdly large, or a
// rotation component past 1, fails the client's read with the game error of
// a bad snapshot instead of reaching the body's next step; a place far past
// the world's bound is still a place, and the body plays on from it.
TEST_F(RigidBody, ASnapshotFloatThatIsNoUsableNumberFailsTheReadAndAFarPlaceIsTaken) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const zkMat3 skewed = AxisThatIsNoRotation();
    const struct {
        const char* name;
        // Changes the server's body just before it is written. Most cases go through the raw
        // state, so that the bad value is what reaches the snapshot.
        std::function<void(RigidBodyProbe&)> set;
        bool refused;
    } cases[] = {
        {"a place beyond the world's bound",
         [](RigidBodyProbe& b) { b.State().i.position = zkVec3(2e5f, -3e5f, 5e5f); }, false},
        {"a place that is no number", [&](RigidBodyProbe& b) { b.State().i.position.y = nan; }, true},
        {"an absurdly far place", [](RigidBodyProbe& b) { b.State().i.position.z = 1e30f; }, true},
        {"an infinite gravity", [&](RigidBodyProbe& b) { b.SetGravity(zkVec3(0, 0, -inf)); }, true},
        {"an axis that is no rotation", [&](RigidBodyProbe& b) { b.State().i.orientation = skewed; }, true},
        {"a local place that is no number", [&](RigidBodyProbe& b) { b.State().localOrigin.x = nan; }, true},
        {"a local axis that is no rotation", [&](RigidBodyProbe& b) { b.State().localAxis = skewed; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zkEntity* serverEnt = SpawnClass("server", "zkMoveable");
        RigidBodyProbe server;
        MakeCrate(server, serverEnt, 4.0f, zkVec3(0, 0, 64));
        // This has to follow MakeCrate, which sets the origin and would overwrite a planted
        // position.
        c.set(server);
        SnapshotBuffer buffer;
        server.WriteToSnapshot(buffer.Writing());
        zkEntity* clientEnt = SpawnClass("client", "zkMoveable");
        zkPhysics_RigidBody client;
        MakeCrate(client, clientEnt, 4.0f, zkVec3(0, 0, 0));
        // The read runs inside a helper that returns the text of the game error, or an empty
        // string if the read went through.
        const std::string error = SnapshotReadError([&] { client.ReadFromSnapshot(buffer.Reading()); });
        if (c.refused) {
            // The message is checked in two pieces, leaving room for the details that stand
            // between them.
            EXPECT_NE(error.find("snapshot value"), std::string::npos) << error;
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(client.GetOrigin(), server.GetState().i.position);
            Tick();
            client.Evaluate(16, gameLocal.time);
            EXPECT_TRUE(client.GetOrigin().IsFinite()) << "the body plays on";
        }
        // Both pairs are parted in both directions before the entities are deleted, since the
        // bodies are destroyed later, at the end of the pass.
        const std::pair<zkEntity*, zkPhysics_RigidBody*> made[] = {{serverEnt, &server}, {clientEnt, &client}};
        for (const auto& [ent, body] : made) {
            ent->SetPhysics(nullptr);
            body->SetSelf(nullptr);
            delete ent;
        }
    }
}
}  // namespace
