// A figure in save games and snapshots: a save restores bit-exact into the
// rebuilt figure and plays on identically, damaged counts, constraint kinds
// and values fail the load, and snapshots keep the pose, fit the entity
// state buffer and are refused when they do not match the figure.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "baselib/extras/BitPacking.h"
#include "baselib/file/File_Memory.h"
#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "baselib/math/Quat.h"
#include "game/net/NetworkState.h"
#include "game/physics/af/AF_Fixed.h"
#include "game/physics/af/AF_Hinge.h"
#include "game/physics/af/AF_Slider.h"
#include "game/physics/af/AF_Spring.h"
#include "game/physics/af/AF_Universal.h"
#include "tests/game/physics/af/AFFixture.h"
#include "tests/game/support/CarrySnapshot.h"

namespace {

// Takes figures through save games and network snapshots and checks what comes out. BuildFigure
// makes the same figure on demand, because both Restore and ReadFromSnapshot fill an existing
// figure rather than create one. Save tests compare bytes or overwrite chosen bytes and expect an
// exception that names the problem. Snapshot tests write a stream, either from a figure or by
// hand, add a known bit pattern behind it and check that the reader ends exactly there, whether it
// took the pose or not.
int Occurrences(const std::string& text, const std::string& what) {
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        count++;
    }
    return count;
}

// A message with its own buffer. The message is initialised on the storage beside it, so an object
// of this type should stay where it was built and not be copied.
struct Message {
    uint8_t storage[4096] = {};
    zkBitMsg msg;
    Message() {
        msg.Init(storage, sizeof(storage));
        msg.RestartWriting();
    }
    // Call this once writing is finished: it puts the read position back to the start. The pointer
    // leads into this object and is valid for as long as the object lives.
    zkBitMsg* Rewound() {
        msg.RestartReading();
        return &msg;
    }
};

class AFPersistence : public AFTest {
protected:
    // A figure of every joint kind: a chain of boxes hanging from the world, `bodies` long (at least 6).
    AFOwner* BuildFigure(int bodies = 6, float friction = 0.0f) {
        // The caller deletes the entity. Called twice with the same arguments, this builds two
        // figures with equal names, order and counts, which is what a restore needs.
        auto* entity = static_cast<AFOwner*>(gameLocal.SpawnEntityType(AFOwner::Type));
        zkPhysics_AF& figure = entity->af;
        figure.SetSelf(entity);
        figure.SetClipMask(CONTENTS_SOLID);
        figure.SetGravity(zkVec3(0, 0, -GRAVITY));
        zkAFBody* previous = nullptr;
        for (int i = 0; i < bodies; i++) {
            zkAFBody* body = AddBox(("b" + std::to_string(i)).c_str(), zkVec3(-10.0f * i, 0, 40), 2.0f, &figure);
            // Bodies stand 10 apart along -x and each anchor lies halfway to the previous body:
            // body 1 is at -10 and its anchor at -5. Body 0 has no previous body, so its joint
            // ties it to the world.
            const zkVec3 anchor(-10.0f * i + 5.0f, 0, 40);
            const std::string name = "j" + std::to_string(i);
            switch (i % 6) {
                case 0: {
                    auto* ball = AddBall(name.c_str(), body, previous, anchor, &figure);
                    // This ball joint is also the one with friction and a cone together, so a save
                    // carries the limit along with the joint's own values.
                    ball->SetConeLimit(zkVec3(1, 0, 0), 60.0f, zkVec3(1, 0, 0));
                    ball->SetFriction(friction);
                    break;
                }
                case 1: {
                    auto* universal = new zkAFConstraint_UniversalJoint(name.c_str(), body, previous);
                    figure.AddConstraint(universal);
                    universal->SetAnchor(anchor);
                    universal->SetShafts(zkVec3(1, 0, 0), zkVec3(-1, 0, 0));
                    universal->SetPyramidLimit(zkVec3(1, 0, 0), zkVec3(0, 0, 1), 50.0f, 70.0f);
                    universal->SetFriction(friction);
                    break;
                }
                case 2: {
                    auto* hinge = new zkAFConstraint_Hinge(name.c_str(), body, previous);
                    figure.AddConstraint(hinge);
                    hinge->SetAnchor(anchor);
                    hinge->SetAxis(zkVec3(0, 1, 0));
                    hinge->SetLimit(zkVec3(1, 0, 0), 90.0f, zkVec3(1, 0, 0));
                    hinge->SetFriction(friction);
                    break;
                }
                case 3: {
                    // The second kind of hinge is steered instead of limited, which covers the
                    // hinge's other saved values.
                    auto* hinge = new zkAFConstraint_Hinge(name.c_str(), body, previous);
                    figure.AddConstraint(hinge);
                    hinge->SetAnchor(anchor);
                    hinge->SetAxis(zkVec3(0, 1, 0));
                    hinge->SetSteerAngle(20.0f);
                    hinge->SetSteerSpeed(2.0f);
                    break;
                }
                case 4: {
                    auto* slider = new zkAFConstraint_Slider(name.c_str(), body, previous);
                    figure.AddConstraint(slider);
                    slider->SetAxis(zkVec3(1, 0, 0));
                    // The slider leaves the x axis free, so a spring joins the same two bodies.
                    // Its rest length is 8 and the bodies start 10 apart, so it pulls from the
                    // start. This is the one case that adds two constraints: 6 bodies give 7
                    // constraints and 7 bodies give 8, numbers the tests below rely on.
                    auto* spring = new zkAFConstraint_Spring((name + "s").c_str(), body, previous);
                    figure.AddConstraint(spring);
                    // Reads the previous body, which exists because this case is first reached at
                    // body 4.
                    spring->SetAnchor(body->current->worldOrigin, previous->current->worldOrigin);
                    spring->SetSpring(0.5f, 0.5f, 0.1f, 8.0f);
                    spring->SetLimit(6.0f, 14.0f);
                    break;
                }
                default:
                    // With six bodies this is the last constraint, j5, which tests below find at
                    // the end of the save or replace.
                    figure.AddConstraint(new zkAFConstraint_Fixed(name.c_str(), body, previous));
                    break;
            }
            previous = body;
        }
        return entity;
    }

    static std::string Saved(const zkPhysics_AF& figure) {
        return AFSaveBytes([&](zkSaveGame* f) { figure.Save(f); });
    }
};

TEST_F(AFPersistence, ASaveRestoresBitExactIntoTheRebuiltFigureAndPlaysOnIdentically) {
    // Joint friction reads the forces of the last solve, which the save keeps.
    for (const float friction : {0.0f, 0.2f}) {
        AFOwner* original = BuildFigure(6, friction);
        Step(20, &original->af);
        // A restored figure rebuilds its trees; so does the original here.
        original->af.SetChanged();
        const std::string bytes = Saved(original->af);

        // A new figure that has taken no step; whatever matches afterwards must have come from the
        // save.
        AFOwner* rebuilt = BuildFigure(6, friction);
        EXPECT_EQ(AFRestoreBytes(bytes, [&](zkRestoreGame* f) { rebuilt->af.Restore(f); }), 0);
        EXPECT_EQ(Saved(rebuilt->af), bytes) << "friction " << friction;

        Step(30, &original->af);
        // The 30 steps of the original moved the game clock on by 480 ms. Turning it back lets the
        // rebuilt figure live through the same times, without which the two runs could differ.
        gameLocal.time -= 16 * 30;
        Step(30, &rebuilt->af);
        for (int i = 0; i < original->af.GetNumBodies(); i++) {
            const AFBodyState_t* a = original->af.GetBody(i)->current;
            const AFBodyState_t* b = rebuilt->af.GetBody(i)->current;
            // Exact equality, with no tolerance: one differing bit in the restored state would
            // grow over 30 steps.
            EXPECT_EQ(a->worldOrigin, b->worldOrigin) << "friction " << friction << " body " << i;
            EXPECT_EQ(a->spatialVelocity, b->spatialVelocity) << "friction " << friction << " body " << i;
        }
        delete original;
        delete rebuilt;
    }
}

TEST_F(AFPersistence, ASaveOfTheBuildBeforeConstraintForcesStillLoadsAndPlays) {
    AFOwner* original = BuildFigure(6, 0.2f);
    Step(20, &original->af);
    // The forces block closes the figure's record: the older build wrote none.
    std::string forces;
    // Appends a value's raw bytes, which builds the forces block just as the save holds it: for
    // each constraint an int with the row count, then that many floats.
    const auto append = [&forces](const auto& value) {
        forces.append(reinterpret_cast<const char*>(&value), sizeof(value));
    };
    for (int i = 0; i < original->af.GetNumConstraints(); i++) {
        const zkVecX& lm = original->af.GetConstraint(i)->GetMultipliers();
        append(lm.GetSize());
        for (int k = 0; k < lm.GetSize(); k++) {
            append(lm[k]);
        }
    }
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        // The header names the build before the forces were added, so the loader does not expect
        // them. Save still writes the block, which is why it is cut out of the bytes below.
        savefile.WriteBuildNumber(BUILD_WITH_CONSTRAINT_FORCES - 1);
        savefile.WriteObjectList();
        original->af.Save(&savefile);
        savefile.Close();
    }
    std::string bytes(file.GetDataPtr(), file.Length());
    // Searched from the end because the block closes the figure's record. If the layout changes,
    // the search fails here and not in some confusing way during the load.
    const size_t at = bytes.rfind(forces);
    ASSERT_NE(at, std::string::npos);
    bytes.erase(at, forces.size());

    AFOwner* rebuilt = BuildFigure(6, 0.2f);
    // The file reads from the string's own memory, so the string has to outlive the restore and
    // stay unchanged.
    zkFile_Memory old("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame in(&old);
    in.ReadBuildNumber();
    in.CreateObjects();
    rebuilt->af.Restore(&in);
    // Nothing left over means that the loader did not stop short; reading forces that are not
    // there would have run past the end.
    EXPECT_EQ(in.BytesLeft(), 0);
    for (int i = 0; i < original->af.GetNumBodies(); i++) {
        EXPECT_EQ(rebuilt->af.GetBody(i)->current->worldOrigin, original->af.GetBody(i)->current->worldOrigin);
    }
    // The poses are checked for being finite and not for matching the original, because joint
    // friction starts here without the forces of the last solve.
    Step(30, &rebuilt->af);
    for (int i = 0; i < rebuilt->af.GetNumBodies(); i++) {
        const zkVec3 origin = rebuilt->af.GetBody(i)->current->worldOrigin;
        EXPECT_TRUE(std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z)) << "body " << i;
    }
    delete original;
    delete rebuilt;
}

TEST_F(AFPersistence, SavedForcesForAnotherRowCountOrNotFiniteFailTheLoad) {
    AFOwner* original = BuildFigure(6, 0.2f);
    Step(5, &original->af);
    // The last constraint's forces are the final values of the block, so a search from the end
    // finds them.
    const zkVecX& lm = original->af.GetConstraint(original->af.GetNumConstraints() - 1)->GetMultipliers();
    std::string last;
    for (int k = 0; k < lm.GetSize(); k++) {
        const float force = lm[k];
        last.append(reinterpret_cast<const char*>(&force), sizeof(force));
    }
    const std::string bytes = Saved(original->af);
    const size_t at = bytes.rfind(last);
    ASSERT_NE(at, std::string::npos);
    std::string rows = bytes;
    const int wrongRows = lm.GetSize() + 1;
    // The row count is the int just before the forces. It now claims one row more than the rebuilt
    // constraint has, which must be noticed before the forces are read into it.
    std::memcpy(&rows[at - sizeof(int)], &wrongRows, sizeof(int));
    std::string notFinite = bytes;
    const float nan = std::nanf("");
    // Replaces the first force alone; the count stays right, so this case gets as far as the check
    // of the values.
    std::memcpy(&notFinite[at], &nan, sizeof(float));
    const struct {
        std::string bytes;
        std::string message;
    } cases[] = {{rows, "saved " + std::to_string(wrongRows) + " forces for constraint"}, {notFinite, "is not finite"}};
    for (const auto& c : cases) {
        AFOwner* rebuilt = BuildFigure(6, 0.2f);
        try {
            AFRestoreBytes(c.bytes, [&](zkRestoreGame* f) { rebuilt->af.Restore(f); });
            // Reached when Restore did not throw. Without it, a load that accepts the damaged
            // bytes would pass the test silently.
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const zkException& error) {
            EXPECT_NE(std::string(error.error).find(c.message), std::string::npos) << error.error;
        }
        delete rebuilt;
    }
    delete original;
}

// A step whose numbers overflow is discarded: the figure stays where it was, still. A push that is not a number, at
// a point that is not one, or whose torque overflows changes nothing. Either way the figure's save loads and plays on.
TEST_F(AFPersistence, AStepThatOverflowsOrAPushThatIsNotANumberLeavesAFiniteFigureWhoseSaveLoads) {
    const float huge = std::numeric_limits<float>::max();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        bool impulse;
        zkVec3 point;
        zkVec3 push;
        bool overflows;
    } cases[] = {
        // At the body's origin, so that the force itself is finite.
        {"force overflowing the step", false, zkVec3(0, 0, 0), zkVec3(huge, huge, 0), true},
        {"impulse not a number", true, zkVec3(-30, 0, 44), zkVec3(0, nan, 0), false},
        {"impulse at a point not a number", true, zkVec3(nan, 0, 0), zkVec3(0, 500, 0), false},
        {"force not a number", false, zkVec3(-30, 0, 44), zkVec3(nan, 0, 0), false},
        {"force whose torque overflows", false, zkVec3(-30, 0, 44), zkVec3(huge, 0, 0), false},
    };
    // Body 3 is built at (-30, 0, 40), so the point (-30, 0, 44) in the cases lies about 4 above
    // its centre. With that lever, the largest float as a force along x gives a torque of about
    // four times that number, which overflows although the force itself is finite.
    constexpr int PUSHED = 3;
    for (const auto& c : cases) {
        AFOwner* original = BuildFigure(6, 0.2f);
        zkPhysics_AF& figure = original->af;
        Step(5, &figure);
        // A copy, not a pointer, since the steps below change the state.
        const AFBodyState_t before = *figure.GetBody(PUSHED)->current;
        // Pushing at the body's present origin leaves no lever and no torque, so the huge force is
        // accepted and the overflow happens inside the step. The fixed point in the table would
        // not do, because the body has moved since it was built.
        const zkVec3 point = c.overflows ? before.worldOrigin : c.point;
        if (c.impulse) {
            figure.ApplyImpulse(PUSHED, point, c.push);
        } else {
            figure.AddForce(PUSHED, point, c.push);
        }
        // A refused push has to leave the state alone at once, before any step has run.
        if (!c.overflows) {
            EXPECT_EQ(figure.GetBody(PUSHED)->current->spatialVelocity, before.spatialVelocity) << c.name;
            EXPECT_EQ(figure.GetBody(PUSHED)->current->externalForce, before.externalForce) << c.name;
        }
        Step(1, &figure);
        if (c.overflows) {
            // Nothing of the discarded step remains: the place is the old one and the speed is
            // zero, not the speed from before the step.
            EXPECT_EQ(figure.GetBody(PUSHED)->current->worldOrigin, before.worldOrigin);
            EXPECT_EQ(figure.GetBody(PUSHED)->current->spatialVelocity, zkVec6(0, 0, 0, 0, 0, 0));
        }
        // Two more steps show that the bad force is not still waiting to spoil a later step.
        Step(2, &figure);
        for (int i = 0; i < figure.GetNumBodies(); i++) {
            const AFBodyState_t* state = figure.GetBody(i)->current;
            EXPECT_TRUE(state->worldOrigin.IsFinite()) << c.name << " body " << i;
            EXPECT_TRUE(state->spatialVelocity.SubVec3(0).IsFinite() && state->spatialVelocity.SubVec3(1).IsFinite())
                << c.name << " body " << i;
        }
        const std::string bytes = Saved(figure);
        AFOwner* rebuilt = BuildFigure(6, 0.2f);
        try {
            EXPECT_EQ(AFRestoreBytes(bytes, [&](zkRestoreGame* f) { rebuilt->af.Restore(f); }), 0) << c.name;
        } catch (const zkException& error) {
            ADD_FAILURE() << c.name << ": " << error.error;
        }
        Step(10, &rebuilt->af);
        EXPECT_TRUE(rebuilt->af.GetBody(0)->current->worldOrigin.IsFinite()) << c.name;
        delete original;
        delete rebuilt;
    }
}

// The first rebuilt figure differs from the save in bodies and constraints alike, and the expected
// message is the one about bodies, so that count has to be checked first. The second has the right
// 7 bodies but loses the spring j4s, which leaves 7 constraints against the 8 saved.
TEST_F(AFPersistence, ASaveForAnotherFigureFailsTheLoad) {
    AFOwner* original = BuildFigure(7);
    const std::string bytes = Saved(original->af);
    delete original;
    const struct {
        int bodies;
        bool dropSpring;
        const char* message;
    } cases[] = {
        {6, false, "saved 7 bodies, the figure has 6"},
        {7, true, "saved 8 constraints, the figure has 7"},
    };
    for (const auto& c : cases) {
        AFOwner* rebuilt = BuildFigure(c.bodies);
        if (c.dropSpring) {
            rebuilt->af.DeleteConstraint("j4s");
        }
        try {
            AFRestoreBytes(bytes, [&](zkRestoreGame* f) { rebuilt->af.Restore(f); });
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const zkException& error) {
            EXPECT_NE(std::string(error.error).find(c.message), std::string::npos) << error.error;
        }
        delete rebuilt;
    }
}

// The byte offset of the one place `marker` is stored in the save.
size_t MarkerAt(const std::string& bytes, float marker) {
    const std::string pattern(reinterpret_cast<const char*>(&marker), sizeof(marker));
    const size_t at = bytes.find(pattern);
    EXPECT_NE(at, std::string::npos) << marker;
    // A second match would mean that a test might overwrite some other field. The search compares
    // raw bytes at any offset, so a marker has to differ from everything in the save, not just
    // from other floats.
    EXPECT_EQ(bytes.find(pattern, at + 1), std::string::npos) << marker << " is not unique";
    return at;
}

TEST_F(AFPersistence, SavedValuesThatAreNotFiniteOrAMassThatIsNotPositiveFailTheLoad) {
    AFOwner* original = BuildFigure();
    Step(5, &original->af);
    // Values no other field of the save holds, to find their places by.
    constexpr float TIME_SCALE = 0.61803f;
    constexpr float MOTION_FORCE = 0.271828f;
    constexpr float REST_LENGTH = 8.0371f;
    constexpr float STEER_ANGLE = 21.4142f;
    // The markers are set after the steps and right before the save, so that no step runs with
    // them or changes them.
    original->af.timeScale = TIME_SCALE;
    original->af.GetBody(3)->contactMotionMaxForce = MOTION_FORCE;
    static_cast<zkAFConstraint_Spring*>(original->af.FindConstraint("j4s"))->SetSpring(0.5f, 0.5f, 0.1f, REST_LENGTH);
    static_cast<zkAFConstraint_Hinge*>(original->af.FindConstraint("j3"))->SetSteerAngle(STEER_ANGLE);
    const std::string bytes = Saved(original->af);
    delete original;

    // A body's record after its contact-motion force: mass, inverse mass,
    // centre of mass, inertia, inverse inertia, then the current origin.
    constexpr size_t MASS_AFTER_MOTION_FORCE = 4;
    // Counted from the start of the marker: 4 bytes for the marker, 4 for the mass, 4 for the
    // inverse mass, 12 for the centre of mass and 36 for each inertia matrix, then 8 for the
    // origin's x and y. That makes 104 bytes to reach z. A field added to the body's record has to
    // be added here too.
    constexpr size_t ORIGIN_Z_AFTER_MOTION_FORCE = 4 + 4 + 4 + 12 + 36 + 36 + 8;
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        size_t at;
        float value;
        const char* message;
    } cases[] = {
        {"figure time scale", MarkerAt(bytes, TIME_SCALE), nan, "is not finite"},
        {"body mass", MarkerAt(bytes, MOTION_FORCE) + MASS_AFTER_MOTION_FORCE, nan, "is not finite"},
        {"body mass zero", MarkerAt(bytes, MOTION_FORCE) + MASS_AFTER_MOTION_FORCE, 0.0f, "mass that is not positive"},
        {"body origin", MarkerAt(bytes, MOTION_FORCE) + ORIGIN_Z_AFTER_MOTION_FORCE, -inf, "is not finite"},
        {"spring rest length", MarkerAt(bytes, REST_LENGTH), inf, "is not finite"},
        {"steer angle", MarkerAt(bytes, STEER_ANGLE), nan, "is not finite"},
    };
    for (const auto& c : cases) {
        // Each case damages a fresh copy, so exactly one value is wrong per load. The zero mass is
        // finite and needs a check of its own, with its own message.
        std::string hostile = bytes;
        std::memcpy(&hostile[c.at], &c.value, sizeof(float));
        AFOwner* rebuilt = BuildFigure();
        try {
            AFRestoreBytes(hostile, [&](zkRestoreGame* f) { rebuilt->af.Restore(f); });
            ADD_FAILURE() << "accepted: " << c.what;
        } catch (const zkException& error) {
            EXPECT_NE(std::string(error.error).find(c.message), std::string::npos) << c.what << ": " << error.error;
        }
        delete rebuilt;
    }

    // The undamaged bytes, markers included, still load. This ties the failures above to the one
    // value that each case replaced.
    AFOwner* rebuilt = BuildFigure();
    EXPECT_EQ(AFRestoreBytes(bytes, [&](zkRestoreGame* f) { rebuilt->af.Restore(f); }), 0);
    Step(3, &rebuilt->af);
    for (int i = 0; i < rebuilt->af.GetNumBodies(); i++) {
        const zkVec3 origin = rebuilt->af.GetBody(i)->current->worldOrigin;
        EXPECT_TRUE(std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z)) << "body " << i;
    }
    delete rebuilt;
}

TEST_F(AFPersistence, ASaveWhoseConstraintKindsDifferFromTheRebuiltFigureFailsTheLoad) {
    AFOwner* original = BuildFigure();
    const std::string bytes = Saved(original->af);
    delete original;
    // The same counts, but the last joint (fixed in the save) is a ball and socket.
    AFOwner* rebuilt = BuildFigure();
    // The replacement takes the same name and, added last, the same place in the list, so names
    // and counts agree and the type is all that differs.
    rebuilt->af.DeleteConstraint("j5");
    zkAFBody* b5 = rebuilt->af.FindBody("b5");
    AddBall("j5", b5, rebuilt->af.FindBody("b4"), b5->current->worldOrigin, &rebuilt->af);
    try {
        AFRestoreBytes(bytes, [&](zkRestoreGame* f) { rebuilt->af.Restore(f); });
        ADD_FAILURE() << "accepted a fixed joint's record into a ball and socket";
    } catch (const zkException& error) {
        EXPECT_NE(std::string(error.error).find("saved a constraint of type 1 for constraint 'j5' of type 2"),
                  std::string::npos)
            << error.error;
    }
    delete rebuilt;
}

TEST_F(AFPersistence, ASnapshotKeepsPosesExactlyAndVelocitiesToSixteenBitPrecision) {
    AFOwner* sender = BuildFigure();
    Step(15, &sender->af);
    // Sizes from 0.01 to 5000 in both signs, to exercise the short float format over a wide range.
    sender->af.GetBody(2)->current->spatialVelocity = zkVec6(123.4f, -0.01f, 5000.0f, 1.5f, -2.25f, 0.3f);
    Message delta;
    zkBitMsgDelta writer;
    writer.InitWriting(nullptr, nullptr, &delta.msg);
    sender->af.WriteToSnapshot(writer);
    // Twelve known bits behind the snapshot. They read back correctly only if the reader consumed
    // as many bits as the writer produced; one bit too many or too few would garble whatever
    // follows in a real message.
    writer.WriteBits(0x2A5, 12);

    AFOwner* receiver = BuildFigure();
    zkBitMsgDelta reader;
    reader.InitReading(nullptr, nullptr, delta.Rewound());
    receiver->af.ReadFromSnapshot(reader);
    EXPECT_EQ(reader.ReadBits(12), 0x2A5) << "the stream stays aligned";
    for (int i = 0; i < sender->af.GetNumBodies(); i++) {
        const AFBodyState_t* sent = sender->af.GetBody(i)->current;
        const AFBodyState_t* got = receiver->af.GetBody(i)->current;
        // Origins travel as full floats and must arrive unchanged, unlike the velocities below.
        EXPECT_EQ(got->worldOrigin, sent->worldOrigin) << "body " << i;
        for (int k = 0; k < 6; k++) {
            const float v = sent->spatialVelocity[k];
            // The tolerance grows with the value: about 4.9 for the speed of 5000 and about
            // 0.00011 for -0.01.
            EXPECT_NEAR(got->spatialVelocity[k], v, std::fabs(v) / 1024.0f + 1e-4f) << "body " << i << " " << k;
        }
        const zkMat3& axis = got->worldAxis;
        for (int r = 0; r < 3; r++) {
            EXPECT_NEAR(axis[r].Length(), 1.0f, 1e-5f);
            // Pairing each row with the next, the last with the first, covers the three pairs.
            EXPECT_NEAR(axis[r] * axis[(r + 1) % 3], 0.0f, 1e-5f);
            // The axis is sent as three quaternion components and rebuilt on arrival, so it
            // matches closely but not bit for bit.
            EXPECT_NEAR((axis[r] - sent->worldAxis[r]).Length(), 0.0f, 1e-5f);
        }
    }
    EXPECT_EQ(receiver->af.GetRestStartTime(), sender->af.GetRestStartTime());
    Step(1, &receiver->af);
    EXPECT_TRUE(std::isfinite(receiver->af.GetBody(0)->current->worldOrigin.z)) << "the figure plays on";
    delete sender;
    delete receiver;
}

TEST_F(AFPersistence, ASnapshotForAnotherFigureOrWithANonFinitePoseChangesNothing) {
    AFOwner* sender = BuildFigure(7);
    Message delta;
    zkBitMsgDelta writer;
    writer.InitWriting(nullptr, nullptr, &delta.msg);
    sender->af.WriteToSnapshot(writer);
    writer.WriteBits(0x155, 12);
    delete sender;

    AFOwner* receiver = BuildFigure(6);
    // A place that the sender's figure does not have, so taking even one body from the snapshot
    // would show.
    receiver->af.GetBody(0)->current->worldOrigin = zkVec3(1, 2, 3);
    zkBitMsgDelta reader;
    reader.InitReading(nullptr, nullptr, delta.Rewound());
    receiver->af.ReadFromSnapshot(reader);
    // A refused snapshot is still read to its end; the 7 bodies go by the count in the stream and
    // not by the receiver's 6.
    EXPECT_EQ(reader.ReadBits(12), 0x155) << "the other figure's bodies are read past";
    EXPECT_EQ(receiver->af.GetBody(0)->current->worldOrigin, zkVec3(1, 2, 3));

    // The receiver now writes the bad snapshot itself, so the body count fits and the NaN is the
    // one reason to refuse it.
    receiver->af.GetBody(3)->current->worldOrigin.y = std::nanf("");
    Message hostile;
    zkBitMsgDelta hostileWriter;
    hostileWriter.InitWriting(nullptr, nullptr, &hostile.msg);
    receiver->af.WriteToSnapshot(hostileWriter);
    // A sound place again before reading. The snapshot's x and z for this body are finite, so
    // keeping all of (4, 5, 6) shows that no single component was taken.
    receiver->af.GetBody(3)->current->worldOrigin = zkVec3(4, 5, 6);
    zkBitMsgDelta hostileReader;
    hostileReader.InitReading(nullptr, nullptr, hostile.Rewound());
    receiver->af.ReadFromSnapshot(hostileReader);
    EXPECT_EQ(receiver->af.GetBody(0)->current->worldOrigin, zkVec3(1, 2, 3));
    EXPECT_EQ(receiver->af.GetBody(3)->current->worldOrigin, zkVec3(4, 5, 6));
    delete receiver;
}

// The rest time and the two timers that open a figure's snapshot.
struct SnapshotTimers {
    // 0 stands for a figure at rest. The timer test passes -1 for one that moves, and reads -1
    // back.
    int atRest = 0;
    float noMoveTime = 0.0f;
    float activateTime = 0.0f;
};

// A snapshot as a server writes it, unmoving, with the timers and each body's
// origin and compressed axis as given (at rest unless the timers say otherwise).
void WriteCraftedSnapshot(zkBitMsgDelta& msg, const zkVec3* origins, const zkCQuat* axes, int bodies,
                          const SnapshotTimers& timers = {}) {
    // Zero in the packed velocity format. Passing it as both the old and the new value writes a
    // delta without change.
    const int zero = FloatToBits(0.0f, VELOCITY_EXPONENT_BITS, VELOCITY_MANTISSA_BITS);
    // The order and width of the writes from here on are the stream's layout and must follow what
    // ReadFromSnapshot reads: three words, six velocities, the body count, then the bodies one by
    // one.
    msg.WriteBits(timers.atRest, WORD_BITS);
    msg.WriteBits(FloatBits(timers.noMoveTime), WORD_BITS);
    msg.WriteBits(FloatBits(timers.activateTime), WORD_BITS);
    for (int i = 0; i < 6; i++) {
        msg.WriteDeltaBits(zero, zero, VELOCITY_BITS);
    }
    // Eight bits, so the count must stay below 256. The two arrays need at least this many
    // entries.
    msg.WriteBits(bodies, 8);
    for (int b = 0; b < bodies; b++) {
        for (int i = 0; i < 3; i++) {
            msg.WriteBits(FloatBits(origins[b][i]), WORD_BITS);
        }
        // Three components per axis; the fourth of a unit quaternion follows from them, which is
        // why a vector part longer than 1 has no meaning.
        for (int i = 0; i < 3; i++) {
            msg.WriteBits(FloatBits(axes[b][i]), WORD_BITS);
        }
        for (int i = 0; i < 6; i++) {
            msg.WriteDeltaBits(zero, zero, VELOCITY_BITS);
        }
    }
}

TEST_F(AFPersistence, ASnapshotAxisThatIsNoUnitRotationChangesNothing) {
    AFOwner* receiver = BuildFigure(6);
    zkVec3 origins[6];
    zkCQuat axes[6];
    for (int b = 0; b < 6; b++) {
        // The shift of 3 along y makes an accepted snapshot differ visibly from the pose the
        // receiver has.
        origins[b] = receiver->af.GetBody(b)->current->worldOrigin + zkVec3(0, 3, 0);
        axes[b] = zkCQuat(0, 0, 0);
    }
    // A quarter turn about z: the largest vector part a unit rotation has is 1.
    axes[1] = zkCQuat(0, 0, std::sqrt(0.5f));
    // For the half turn the fourth component is sqrt(1 - 1) = 0, the edge that must still pass. A
    // part of 2 would need the root of 1 - 4 = -3, and 1e20 squared is past the largest float,
    // about 3.4e38, so it turns infinite before any comparison.
    const struct {
        const char* what;
        zkCQuat body2Axis;
        bool accepted;
    } cases[] = {
        {"a half turn", zkCQuat(1, 0, 0), true},
        {"twice a unit vector part", zkCQuat(2, 0, 0), false},
        {"a vector part whose square overflows", zkCQuat(1e20f, 0, 0), false},
    };
    for (const auto& c : cases) {
        // Taken anew per case, since the accepted first case has moved the figure.
        const zkVec3 before = receiver->af.GetBody(0)->current->worldOrigin;
        axes[2] = c.body2Axis;
        Message delta;
        zkBitMsgDelta writer;
        writer.InitWriting(nullptr, nullptr, &delta.msg);
        WriteCraftedSnapshot(writer, origins, axes, 6);
        writer.WriteBits(0x3C3, 12);
        zkBitMsgDelta reader;
        reader.InitReading(nullptr, nullptr, delta.Rewound());
        receiver->af.ReadFromSnapshot(reader);
        EXPECT_EQ(reader.ReadBits(12), 0x3C3) << c.what;
        // Body 0 is checked although body 2 carries the bad axis: one bad body must keep the whole
        // snapshot out, including bodies read before it.
        EXPECT_EQ(receiver->af.GetBody(0)->current->worldOrigin, c.accepted ? origins[0] : before) << c.what;
        const zkMat3& axis = receiver->af.GetBody(2)->current->worldAxis;
        for (int r = 0; r < 3; r++) {
            EXPECT_NEAR(axis[r].Length(), 1.0f, 1e-5f) << c.what << " row " << r;
        }
        // Woken so that the step really simulates; a bad axis that had slipped in would spread
        // into the origin here.
        receiver->af.Activate();
        Step(1, &receiver->af);
        const zkVec3 after = receiver->af.GetBody(2)->current->worldOrigin;
        EXPECT_TRUE(AllFinite({after.x, after.y, after.z})) << c.what;
    }
    delete receiver;
}

// A snapshot pose for the six bodies of the figure: each where it stands (kept in `before`) moved 3 along y, with
// the identity axis.
void PoseEveryBodyMoved(const zkPhysics_AF& figure, zkVec3* before, zkVec3* origins, zkCQuat* axes) {
    // Fixed at six bodies: the figure and all three arrays must have at least that many.
    for (int b = 0; b < 6; b++) {
        before[b] = figure.GetBody(b)->current->worldOrigin;
        origins[b] = before[b] + zkVec3(0, 3, 0);
        axes[b] = zkCQuat(0, 0, 0);
    }
}

// A body's place far past the world's bound is still a place: the figure takes
// it and plays a frame from it. One beyond the bound on floats a snapshot may
// carry is no usable place, and the figure keeps its own pose, as it does for a
// place that is no number.
TEST_F(AFPersistence, ASnapshotPlaceBeyondTheSnapshotBoundChangesNothingAndAFarOneIsTaken) {
    AFOwner* receiver = BuildFigure(6);
    const struct {
        const char* what;
        zkVec3 shift;
        bool accepted;
    } cases[] = {
        {"a shift far past the world's bound", zkVec3(3e5f, 0, -2e5f), true},
        {"a shift beyond the snapshot's bound", zkVec3(0, 0, 1e30f), false},
        {"a shift that is no number", zkVec3(0, std::nanf(""), 0), false},
    };
    for (const auto& c : cases) {
        zkVec3 before[6];
        zkVec3 origins[6];
        zkCQuat axes[6];
        // Rebuilt from the present pose in each case, because the step at the end of the previous
        // case, and a snapshot it accepted, have moved the figure.
        PoseEveryBodyMoved(receiver->af, before, origins, axes);
        // Body 4 alone gets the odd place. The others carry a harmless shift of 3, so the loop
        // below can tell a snapshot that was refused as a whole from one taken in part.
        origins[4] = before[4] + c.shift;
        ReadRawSnapshot(receiver->af, [&](zkBitMsgDelta& msg) { WriteCraftedSnapshot(msg, origins, axes, 6); });
        for (int b = 0; b < 6; b++) {
            EXPECT_EQ(receiver->af.GetBody(b)->current->worldOrigin, c.accepted ? origins[b] : before[b])
                << c.what << " body " << b;
        }
        // An accepted far place has to survive a simulated frame too, not just the read.
        receiver->af.Activate();
        Step(1, &receiver->af);
        const zkVec3 after = receiver->af.GetBody(0)->current->worldOrigin;
        EXPECT_TRUE(AllFinite({after.x, after.y, after.z})) << c.what;
    }
    delete receiver;
}

// The timers the figure's own snapshot carries again, as it would send them on.
SnapshotTimers ResentTimers(const zkPhysics_AF& figure) {
    Message delta;
    zkBitMsgDelta writer;
    writer.InitWriting(nullptr, nullptr, &delta.msg);
    figure.WriteToSnapshot(writer);
    zkBitMsgDelta reader;
    reader.InitReading(nullptr, nullptr, delta.Rewound());
    SnapshotTimers timers;
    // The three words stand first in the stream, in the order WriteCraftedSnapshot uses; the rest
    // of the snapshot is left unread. Separate statements keep that reading order fixed.
    timers.atRest = reader.ReadBits(WORD_BITS);
    timers.noMoveTime = BitsFloat(reader.ReadBits(WORD_BITS));
    timers.activateTime = BitsFloat(reader.ReadBits(WORD_BITS));
    return timers;
}

// A moving figure's timers (seconds into its no-move period, seconds since it
// woke) are taken from a snapshot, and the figure plays a frame on from them.
// A timer that is no number, infinite or beyond any game time fails the
// snapshot with the game error of a bad snapshot value and the figure keeps
// its own pose and timers.
TEST_F(AFPersistence, ASnapshotTimerThatIsNoUsableTimeFailsTheSnapshotAndASoundOneIsTaken) {
    AFOwner* receiver = BuildFigure(6);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        float noMoveTime;
        float activateTime;
        bool refused;
    } cases[] = {
        {"timers a moment in", 0.25f, 0.5f, false},
        {"timers more than a day into a map", 0.75f, 1.0e5f, false},
        {"a no-move timer that is no number", nan, 0.5f, true},
        {"an infinite wake timer", 0.25f, inf, true},
        {"a no-move timer beyond any game time", 1.0e10f, 0.5f, true},
        {"a wake timer beyond any game time, negative", 0.25f, -3.0e9f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Wakes the figure and runs a frame first, so that its own timers are in use before the
        // snapshot arrives.
        receiver->af.Activate();
        Step(1, &receiver->af);
        // The timers are read through an outgoing snapshot, so the test compares what the figure
        // would pass on to others.
        const SnapshotTimers before = ResentTimers(receiver->af);
        zkVec3 posed[6];
        zkVec3 origins[6];
        zkCQuat axes[6];
        PoseEveryBodyMoved(receiver->af, posed, origins, axes);
        // Collects the text of the error raised while reading; an empty text means that the
        // snapshot was read without one.
        const std::string error = SnapshotReadError([&] {
            ReadRawSnapshot(receiver->af, [&](zkBitMsgDelta& msg) {
                WriteCraftedSnapshot(msg, origins, axes, 6, {-1, c.noMoveTime, c.activateTime});
            });
        });
        const SnapshotTimers taken = ResentTimers(receiver->af);
        if (c.refused) {
            EXPECT_NE(error.find("ClientReadSnapshot: snapshot value"), std::string::npos) << error;
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            // Compared as bits, which asks for the identical float and also works if a NaN had got
            // in, since a NaN does not equal itself.
            EXPECT_EQ(FloatBits(taken.noMoveTime), FloatBits(before.noMoveTime));
            EXPECT_EQ(FloatBits(taken.activateTime), FloatBits(before.activateTime));
        } else {
            ASSERT_EQ(error, "");
            EXPECT_EQ(taken.atRest, -1);
            EXPECT_EQ(taken.noMoveTime, c.noMoveTime);
            EXPECT_EQ(taken.activateTime, c.activateTime);
        }
        // A refused timer must keep the bodies out as well, although their places in the snapshot
        // are sound.
        for (int b = 0; b < 6; b++) {
            EXPECT_EQ(receiver->af.GetBody(b)->current->worldOrigin, c.refused ? posed[b] : origins[b]) << b;
        }
        const float woken = taken.activateTime;
        Step(1, &receiver->af);
        // One frame adds about 0.016 s. At 1.0e5 neighbouring floats are about 0.008 apart, so the
        // timer still moves on; at a much larger value the addition would be lost in rounding and
        // the timer would stand still.
        EXPECT_GT(ResentTimers(receiver->af).activateTime, woken) << "the frame counts on from the timer";
        const zkVec3 after = receiver->af.GetBody(0)->current->worldOrigin;
        EXPECT_TRUE(AllFinite({after.x, after.y, after.z}));
    }
    delete receiver;
}

// With 16 bits per velocity a body takes 6 * 32 + 6 * 16 = 288 bits and the head 200. Thirteen
// bodies then need 3944 of the 4096 bits in 512 bytes, while fourteen would need 4232.
TEST_F(AFPersistence, AFigureTooLargeForTheStateBufferSendsNoBodiesAndWarnsOnce) {
    const struct {
        int bodies;
        int sent;
    } cases[] = {{13, 13}, {14, 0}};
    for (const auto& c : cases) {
        AFOwner* figure = BuildFigure(c.bodies);
        // The second round sends the same figure again to show that the warning is not repeated.
        for (int round = 0; round < 2; round++) {
            Message delta;
            zkBitMsgDelta writer;
            writer.InitWriting(nullptr, nullptr, &delta.msg);
            figure->af.WriteToSnapshot(writer);
            zkBitMsgDelta reader;
            reader.InitReading(nullptr, nullptr, delta.Rewound());
            // Skips the head of the stream, three words and six velocities, to get to the body
            // count.
            for (int i = 0; i < 3; i++) {
                reader.ReadBits(32);
            }
            for (int i = 0; i < 6; i++) {
                reader.ReadDeltaBits(0, 16);
            }
            // The count is written even when no bodies follow, so a reader sees 0 and stays
            // aligned.
            EXPECT_EQ(reader.ReadBits(8), c.sent) << c.bodies << " bodies";
            EXPECT_LE(delta.msg.GetSize(), 512) << c.bodies << " bodies";
            // The output is shared by both cases and keeps growing, so the figure that fits has to
            // come first; after the other one its expected count of 0 could not hold.
            EXPECT_EQ(Occurrences(Output(), "do not fit a snapshot"), c.sent == 0 ? 1 : 0) << c.bodies;
        }
        delete figure;
    }
}

}  // namespace
