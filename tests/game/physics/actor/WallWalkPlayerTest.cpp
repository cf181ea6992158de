// The game's player physics: wall walking and gravity realignment, the
// owner flags, the ground test relative to the box, the camera
// interpolator, the owner's snapshot forms and the save record.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "baselib/file/File_Memory.h"
#include "game/gamesys/SaveGame.h"
#include "tests/game/physics/actor/PlayerFixture.h"
#include "tests/game/support/CarrySnapshot.h"

namespace {

// The player physics a test can give any state to send.
class SendingPlayer : public wqPhysics_Player {
public:
    // Hands out the live state by reference, so a case can plant a NaN or an infinity straight
    // into one field just before the snapshot is written.
    playerPState_t& State() { return current; }
};

class WallWalk : public PlayerCourse {
protected:
    // On the wall-walk floor, walking.
    wqPhysics_Player& OnWallWalkFloor() {
        wqPhysics_Player& player = MakePlayer(LaneStart(LANE_WALLWALK, 40.0f, 2.0f));
        Settle();
        // An input of 1, where the other tests walk with 127, runs a commanded move yet leaves the
        // player close to x = 40, well clear of the edge that the walking-off test crosses.
        Step(Command(1));
        return player;
    }
};

TEST_F(WallWalk, WalkingOnWallWalkMatterTurnsGravityIntoTheSurfaceAndPinsTheOwnerFlags) {
    wqPhysics_Player& player = OnWallWalkFloor();
    ASSERT_TRUE(player.IsWallWalking());
    // On a level floor the normal is (0, 0, 1), so the turned gravity equals the ordinary downward
    // one. This check cannot tell wall walking from plain walking; the ramp test does that.
    EXPECT_EQ(player.GetGravity(), zkVec3(0, 0, -GRAVITY)) << "-normal x the local gravity's length";
    EXPECT_EQ(player.GetWallWalkAnchor(), player.GetGroundTraceStart(0)) << "the start of the trace that hit";
    EXPECT_EQ(player.GetWallWalkAnchor(), Origin() + zkVec3(0, 0, 2));
    EXPECT_FALSE(player.GetAuxFlag());
    EXPECT_TRUE(player.GetReorientEnabled());

    // Both calls ask for the opposite of the values just seen, so unchanged getters show that the
    // request had no effect.
    player.SetAuxFlag(true);
    player.SetReorientEnabled(false);
    EXPECT_FALSE(player.GetAuxFlag()) << "pinned while wall walking";
    EXPECT_TRUE(player.GetReorientEnabled());
}

TEST_F(WallWalk, AJumpWhileWallWalkingReachesATenthOfTheHeight) {
    wqPhysics_Player& player = OnWallWalkFloor();
    zkVec3 jump;
    player.GetJumpVelocity(jump);
    EXPECT_NEAR(jump.z, 101.2f, 0.05f) << "101.2 to one decimal";
    // A jump to height h needs a speed of sqrt(2 * g * h), and a tenth of the height turns the 2
    // into 0.2. Here 0.2 * 48 * 1066 = 10233.6, whose root is about 101.16. The speed itself falls
    // by sqrt(10), not by ten.
    EXPECT_NEAR(jump.z, std::sqrt(0.2f * 48.0f * 1066.0f), 1e-3f);
}

TEST_F(WallWalk, KnockbackIsIgnoredWhileWallWalking) {
    wqPhysics_Player& player = OnWallWalkFloor();
    player.SetKnockBack(300);
    EXPECT_EQ(player.GetMovementTime(), 0);
}

TEST_F(WallWalk, WalkingOffTheWallWalkFloorRestoresTheLocalGravityAndKeepUpright) {
    wqPhysics_Player& player = OnWallWalkFloor();
    Steps(60, Command(-127));
    // Stops the test if the player has not got this far, since the flags below mean nothing while
    // it still stands on the wall-walk floor.
    ASSERT_LT(Origin().x, -20.0f) << "left the wall-walk floor";
    EXPECT_FALSE(player.IsWallWalking());
    EXPECT_TRUE(player.GetAuxFlag());
    // This is the same vector as on the level wall-walk floor, so the two flag checks above are
    // what show that the state really changed.
    EXPECT_EQ(player.GetGravity(), zkVec3(0, 0, -GRAVITY));
}

TEST_F(WallWalk, WalkingUpAWallWalkRampTurnsGravityAndTheBoxAlongTheRamp) {
    wqPhysics_Player& player = OnWallWalkFloor();
    Steps(80, Command(127));
    // About 0.7071, the size of both components of a unit normal on a 45 degree ramp. The ramp
    // climbs towards +x, so its normal is (-half, 0, half) and gravity into it is (half, 0,
    // -half).
    const float half = std::sqrt(0.5f);
    ASSERT_TRUE(player.IsWallWalking());
    EXPECT_NEAR(player.GetGravityNormal().x, half, 1e-3f);
    EXPECT_NEAR(player.GetGravityNormal().z, -half, 1e-3f);
    // Row 2 of the axis is the box's up, which must oppose gravity. It is allowed ten times the
    // error of the gravity normal.
    EXPECT_NEAR(player.GetAxis()[2].x, -half, 1e-2f) << "the box's up follows";
    EXPECT_NEAR(player.GetAxis()[2].z, half, 1e-2f);
    EXPECT_GT(Origin().z, 20.0f) << "up the ramp";
}

TEST_F(WallWalk, GroundContactsAreTheOnesBelowTheBoxNotBelowTheWorld) {
    wqPhysics_Player& player = OnWallWalkFloor();
    ASSERT_TRUE(player.HasGroundContacts());
    // Turned upside down, the floor is above the box.
    player.SetAxis(zkMat3(1, 0, 0, 0, -1, 0, 0, 0, -1));
    // No step runs between the turn and these checks, so the answer changes with the box's axis
    // alone while the player stays where it was.
    EXPECT_FALSE(player.HasGroundContacts());
    EXPECT_FALSE(player.IsGroundEntity(WORLD_ENTITY_NUMBER));
}

TEST_F(WallWalk, WithoutTheSlopeCheckASteepSlopeIsWalkable) {
    for (const bool check : {true, false}) {
        const float x = FEATURE_X + 100.0f;
        // A plane whose normal has z = 0.69 rises sqrt(1 - 0.69^2) / 0.69, about 1.049, for each
        // unit of x. It is measured 16 units ahead of x, so the front edge of the box clears the
        // slope and not just its centre: 116 * 1.049 is about 121.7.
        const float height = (x + 16.0f - FEATURE_X) * std::sqrt(1.0f - 0.69f * 0.69f) / 0.69f;
        // The extra 0.1 keeps the box out of the slope while leaving it near enough for the ground
        // test to find the plane.
        wqPhysics_Player& player = MakePlayer(LaneStart(LANE_SLOPE069, x, height + 0.1f));
        player.SetSlopeCheck(check);
        player.CheckGround();
        // The plane is found with either setting; the slope check decides whether it may be walked
        // on, not whether it is there.
        EXPECT_TRUE(player.HasGroundPlane());
        EXPECT_EQ(player.IsWalking(), !check) << check;
        // Drops the fixture's player at the end of the pass, so the reference above must not be
        // used beyond this line. The next pass makes its own player.
        physics.reset();
    }
}

TEST_F(WallWalk, StuckOnASteepSlopeForMoreThan256GroundTestsThePlayerIsThrownOffAlongTheNormal) {
    const float x = FEATURE_X + 100.0f;
    const float height = (x + 16.0f - FEATURE_X) * std::sqrt(1.0f - 0.69f * 0.69f) / 0.69f;
    wqPhysics_Player& player = MakePlayer(LaneStart(LANE_SLOPE069, x, height + 0.1f));
    player.SetSlopeCheck(true);
    // Calls the ground test directly instead of stepping, so neither gravity nor a move can touch
    // the velocity. Whatever speed appears comes from the ground test itself.
    const auto groundTests = [&player](int count) {
        for (int i = 0; i < count; i++) {
            player.CheckGround();
        }
    };
    groundTests(257);
    ASSERT_TRUE(player.HasGroundPlane());
    EXPECT_EQ(Velocity(), vec3Zero) << "the first test only marks the place; 256 more stay within the limit";
    // Test 1 marks the place and tests 2 to 257 bring the count to 256, which is still allowed.
    // This one, the 258th, makes it 257 and triggers the throw.
    player.CheckGround();
    const zkVec3 normal = player.GetGroundTrace().c.normal;
    EXPECT_NEAR(normal.z, 0.69f, 1e-4f);
    // The throw has a speed of 512 along the unit normal, so its upward part is 0.69 * 512, about
    // 353.
    EXPECT_TRUE(Velocity().Compare(normal * 512.0f, 1e-3f)) << Velocity().ToString(3);

    // Moving more than a unit along the slope starts the count again.
    player.SetLinearVelocity(vec3Zero);
    // The slope rises along x, so a shift along y keeps the same distance to the surface. The two
    // units exceed the one-unit limit while the ground contact and its normal stay as they were,
    // which is why the normal read earlier can be used again below.
    player.SetOrigin(Origin() + zkVec3(0, 2, 0));
    groundTests(257);
    EXPECT_EQ(Velocity(), vec3Zero);
    player.CheckGround();
    EXPECT_TRUE(Velocity().Compare(normal * 512.0f, 1e-3f)) << Velocity().ToString(3);
}

TEST_F(WallWalk, TheForceChangedFlagReportsAChangeOnce) {
    wqPhysics_Player& player = OnWallWalkFloor();
    // Freezing the player keeps Evaluate from reporting a move of its own, so the results below
    // depend on the flag alone.
    player.SetMovementType(PM_FREEZE);
    EXPECT_FALSE(player.Evaluate(TIC, gameLocal.time)) << "nothing moved";
    player.SetForceChanged(true);
    EXPECT_TRUE(player.Evaluate(TIC, gameLocal.time));
    // The previous Evaluate used the flag up. If it stayed set, an idle player would be reported
    // as changed on each later frame.
    EXPECT_FALSE(player.Evaluate(TIC, gameLocal.time));
}

TEST_F(WallWalk, TheShortSnapshotCarriesOnlyTheLocalOrigin) {
    wqPhysics_Player& player = OnWallWalkFloor();
    SnapshotBuffer buffer;
    player.WriteToSnapshot(buffer.Writing(), true);
    // Three floats of 32 bits make 96, which leaves no room for a flag or a header.
    EXPECT_EQ(buffer.msg.GetNumBitsWritten(), 96);

    // The short form is read into a player without a clip model, which is enough here because no
    // box has to be placed.
    wqPhysics_Player copy;
    copy.ReadFromSnapshot(buffer.Reading(), true);
    EXPECT_EQ(copy.GetCurrentState().localOrigin, player.GetCurrentState().localOrigin);
}

TEST_F(WallWalk, TheFullSnapshotCarriesGravityFlagsAnchorAndTheBoxAxis) {
    wqPhysics_Player& player = OnWallWalkFloor();
    // Walks onto the ramp first, because gravity and axis are tilted there. On the level floor
    // they would match the defaults, and a snapshot that left them out could still pass.
    Steps(80, Command(127));
    player.SetStateFlag(3);
    player.SetOwnerWallWalkCopy(true);
    SnapshotBuffer buffer;
    player.WriteToSnapshot(buffer.Writing(), false);

    wqPhysics_Player copy;
    // The full form brings the box's axis with it, so the copy is given a box before it reads.
    copy.SetClipModel(BoxModel(PlayerBox()), 1.0f);
    copy.ReadFromSnapshot(buffer.Reading(), false);
    EXPECT_EQ(copy.GetCurrentState().origin, player.GetCurrentState().origin);
    EXPECT_EQ(copy.GetGravity(), player.GetGravity());
    EXPECT_TRUE(copy.IsWallWalking());
    EXPECT_TRUE(copy.GetReorientEnabled());
    EXPECT_FALSE(copy.GetAuxFlag());
    EXPECT_EQ(copy.GetInwardGravity(), 1);
    EXPECT_EQ(copy.GetWallWalkAnchor(), player.GetWallWalkAnchor());
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            // The axis may differ by 1e-5, whereas origin, gravity and anchor above are compared
            // exactly.
            EXPECT_NEAR(copy.GetAxis()[i][j], player.GetAxis()[i][j], 1e-5f);
        }
    }
    // The message is counted in whole bytes, so up to seven padding bits may remain. Eight or more
    // would mean that the reader left out something the writer sent.
    EXPECT_LT(buffer.msg.GetRemainingReadBits(), 8) << "read what was written";
}

// Returns the bytes of a save that holds the object list followed by the player. The owner is
// registered before the list is written, so that the player's record can refer to it and a restore
// can resolve that reference.
std::string SavedPlayer(const wqPhysics_Player& player, zkEntity* owner) {
    zkFile_Memory file("save");
    int recordEnd = 0;
    {
        zkSaveGame savefile(&file);
        savefile.AddObject(owner);
        savefile.WriteObjectList();
        savefile.WriteEmbeddedObject(player);
        // Taken before Close, so anything that closing the save appends stays out of the returned
        // bytes.
        recordEnd = file.Length();
        savefile.Close();
    }
    // The length is passed explicitly because the record is binary and may contain zero bytes. The
    // string is a copy and outlives the memory file.
    return std::string(file.GetDataPtr(), recordEnd);
}

TEST_F(WallWalk, TheSaveRecordRoundTripsAndTheRestoredPlayerMovesTheSame) {
    wqPhysics_Player& player = OnWallWalkFloor();
    // Both inputs are used so that the save catches a player in motion, not a settled one whose
    // velocity could match by default.
    Steps(40, Command(127, 20));
    const std::string bytes = SavedPlayer(player, owner);

    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame savefile(&file);
    // Reading follows the order of writing: the object list has to be consumed before the embedded
    // player can be read.
    savefile.CreateObjects();
    wqPhysics_Player restored;
    savefile.ReadEmbeddedObject(restored);
    // The bytes end exactly where the player's record ended, so being at the end of the file means
    // the reader took as much as the writer put in.
    EXPECT_EQ(file.Tell(), file.Length()) << "read the whole record";
    EXPECT_EQ(restored.GetCurrentState().origin, player.GetCurrentState().origin);
    EXPECT_EQ(restored.GetCurrentState().velocity, player.GetCurrentState().velocity);
    EXPECT_EQ(restored.GetWallWalkAnchor(), player.GetWallWalkAnchor());
    EXPECT_EQ(restored.GetGroundTraceStart(4), player.GetGroundTraceStart(4));
    EXPECT_EQ(restored.GetGroundTrace().c.normal, player.GetGroundTrace().c.normal) << "the second ground trace";

    // Both move on from the same state alike (the restored one first: it
    // takes the owner's place in the clip world, which the other passes).
    restored.SetSelf(owner);
    const userCommand_t cmd = Command(127, -30);
    const zkAngles angles(0, 10, 0);
    restored.SetPlayerInput(cmd, angles);
    restored.Evaluate(TIC, gameLocal.time);
    player.SetPlayerInput(cmd, angles);
    player.Evaluate(TIC, gameLocal.time);
    const playerPState_t& a = player.GetCurrentState();
    const playerPState_t& b = restored.GetCurrentState();
    // Exact equality is intended: the same state, input and time must give the same floats. A
    // field missing from the record would show up here even if no getter above exposes it.
    EXPECT_EQ(b.origin, a.origin);
    EXPECT_EQ(b.velocity, a.velocity);
    EXPECT_EQ(b.movementFlags, a.movementFlags);
    EXPECT_EQ(restored.GetAxis(), player.GetAxis());
    EXPECT_EQ(restored.IsWallWalking(), player.IsWallWalking());
    EXPECT_EQ(restored.GetGravity(), player.GetGravity());
    // Removes the objects that CreateObjects made, once the restored player has had its last use.
    savefile.DeleteObjects();
}


// A server's float that is no number, infinite or absurdly large, or a box
// axis that is no rotation, fails the client's read of either form with the
// game error of a bad snapshot instead of reaching the player's next move; a
// place far past the world's bound is still a place, and the player moves on
// from it.
TEST_F(WallWalk, ASnapshotFloatThatIsNoUsableNumberFailsTheReadAndAFarPlaceIsTaken) {
    // Comparisons of order with NaN are false, so a range check written as "refuse if above the
    // limit" would let it through. The NaN cases cover that.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const zkMat3 skewed = AxisThatIsNoRotation();
    // Each case spoils or shifts a value on a fresh server, names the form to send and says
    // whether the read must be refused. Several setters capture the locals above by reference,
    // which is sound because the table is used up within this test.
    const struct {
        const char* name;
        std::function<void(SendingPlayer&)> set;
        bool shortForm;
        bool refused;
    } cases[] = {
        {"a place beyond the world's bound", [](SendingPlayer& p) { p.State().origin = zkVec3(2e5f, 3e5f, -4e5f); },
         false, false},
        {"a place that is no number", [&](SendingPlayer& p) { p.State().origin.x = nan; }, false, true},
        {"an infinite local place", [&](SendingPlayer& p) { p.State().localOrigin.y = inf; }, false, true},
        {"an absurd step up", [](SendingPlayer& p) { p.State().stepUp = -1e30f; }, false, true},
        {"an infinite gravity", [&](SendingPlayer& p) { p.SetGravity(zkVec3(inf, 0, 0)); }, false, true},
        {"a box axis that is no rotation", [&](SendingPlayer& p) { p.SetAxis(skewed); }, false, true},
        {"a far local place in the short form", [](SendingPlayer& p) { p.State().localOrigin = zkVec3(0, 0, 9e5f); },
         true, false},
        {"a local place that is no number in the short form", [&](SendingPlayer& p) { p.State().localOrigin.z = nan; },
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SendingPlayer& server = MakePlayer<SendingPlayer>(LaneStart(LANE_WALLWALK, 40.0f, 2.0f));
        Settle();
        // Applied after settling and right before writing, because a step taken with a NaN in the
        // state would spread it to other fields and blur which one was refused.
        c.set(server);
        SnapshotBuffer buffer;
        server.WriteToSnapshot(buffer.Writing(), c.shortForm);
        wqPhysics_Player copy;
        copy.SetClipModel(BoxModel(PlayerBox()), 1.0f);
        const std::string error = SnapshotReadError([&] { copy.ReadFromSnapshot(buffer.Reading(), c.shortForm); });
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            // After a refused read the copy may be half filled, so nothing further is asked of it.
            continue;
        }
        EXPECT_EQ(error, "");
        // The local origin is the one value that both forms carry, so this comparison holds for
        // either kind of case.
        EXPECT_EQ(copy.GetCurrentState().localOrigin, server.GetCurrentState().localOrigin);
        copy.SetSelf(owner);
        copy.SetPlayerInput(Command(127), zkAngles(0, 0, 0));
        copy.Evaluate(TIC, gameLocal.time);
        EXPECT_TRUE(copy.GetCurrentState().origin.IsFinite()) << "the player moves on";
    }
}
}  // namespace
