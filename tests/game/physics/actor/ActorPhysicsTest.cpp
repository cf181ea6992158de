// The actor physics base in the room: the clip-model axis under gravity,
// the touched-entity set, turning the shape to a new up direction (free,
// pushed off a wall, stuck and settled on the ground, the probes of a
// reversed up) and the save record.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "baselib/core/Exception.h"
#include "baselib/file/File_Memory.h"
#include "game/gamesys/SaveGame.h"
#include "tests/game/physics/actor/ActorFixture.h"

namespace {

// The actor base with placement setters (the subclasses' job) that relink
// the shape, and its protected state opened for the checks.
class ProbeActor : public zkPhysics_Actor {
public:
    // The actor keeps its placement in its clip model, so moving means linking the model again
    // with the other half, the axis, unchanged. The clip model id is ignored because there is just
    // one.
    void SetOrigin(const zkVec3& origin, int = -1) override {
        clipModel->Link(gameLocal.clip, self, 0, origin, clipModel->GetAxis());
    }
    void SetAxis(const zkMat3& axis, int = -1) override {
        clipModel->Link(gameLocal.clip, self, 0, clipModel->GetOrigin(), axis);
    }
    // Sets origin and axis in one link, so the shape is never linked at a mix of the old and the
    // new placement.
    void Place(const zkVec3& origin, const zkMat3& axis) { clipModel->Link(gameLocal.clip, self, 0, origin, axis); }
    // Fakes the result of a ground check. A fraction below 1 means that the trace hit something,
    // and the normal is that of the surface hit. No contacts are made by this.
    void StandOn(const zkVec3& normal) {
        groundTrace.fraction = 0.5f;
        groundTrace.c.normal = normal;
    }
    // Overwrites the stored normal without touching the gravity vector, so that a test can tell
    // whether SetGravity worked it out again.
    void ForceGravityNormal(const zkVec3& normal) { gravityNormal = normal; }
    zkVec3 ReorientAxis(const zkVec3& oldUp, const zkVec3& newUp, const zkVec3& probe) {
        return ComputeReorientAxis(oldUp, newUp, probe);
    }
    const zkVec3& ProbeDir(int i) const { return reorientProbeDirs[i]; }
    // Writes the fields directly, without binding anything. The handle is a spawn id, as
    // GetSpawnId returns it, and not a plain entity number.
    void SetMasterFields(zkEntity* master, float yaw, float deltaYaw, int handle) {
        masterEntity = master;
        masterYaw = yaw;
        masterDeltaYaw = deltaYaw;
        groundEntityHandle = handle;
    }
};

bool NearVec(const zkVec3& a, const zkVec3& b, float epsilon) { return a.Compare(b, epsilon); }

class ActorPhysics : public ActorWorld {
protected:
    // An actor 16 wide and 64 high standing on its origin.
    ProbeActor& MakeActor(const zkVec3& origin) {
        owner = SpawnClass(UniqueName("walker").c_str(), "zkEntity");
        Install(actor, owner, StandingBox(8, 64), origin);
        return actor;
    }
    // A solid box entity of the half size at the centre.
    static zkEntity* SolidBlock(const char* name, const zkVec3& centre, float half) {
        zkEntity* block = SpawnNamed(name);
        block->GetPhysics()->SetOrigin(centre);
        // Contents of 1 match the clip mask of 1 that Install gives the actor, which makes the
        // block an obstacle for it.
        GiveBox(block, Cube(half), 1);
        return block;
    }
    void TearDown() override {
        // The owner is null in tests that make no actor in the world, such as those of the
        // defaults and the touch set. Otherwise it lets go of the physics before that is
        // destroyed.
        if (owner != nullptr) {
            owner->SetPhysics(nullptr);
        }
        actorHolder.reset();
        ActorWorld::TearDown();
    }

    // Held by pointer so that TearDown can destroy the actor while the world still exists; a plain
    // member would outlive it. The reference below must stay declared after this.
    std::unique_ptr<ProbeActor> actorHolder = std::make_unique<ProbeActor>();
    ProbeActor& actor = *actorHolder;
    zkEntity* owner = nullptr;
};

TEST_F(ActorPhysics, ConstructionGivesTheDocumentedDefaults) {
    // No clip model is installed here, so just the calls that do without one may be checked. The
    // origin and the axis are not among them.
    zkPhysics_Actor fresh;
    EXPECT_EQ(fresh.GetMass(), 100.0f);
    EXPECT_EQ(fresh.GetClipModelAxis(), mat3Identity) << "gravity straight down";
    EXPECT_EQ(fresh.GetNumTouchEntities(), 0);
    EXPECT_FALSE(fresh.WasOnGround());
    EXPECT_EQ(fresh.GetStandEntity(), nullptr);
    EXPECT_EQ(fresh.GetMasterDeltaYaw(), 0.0f);
    EXPECT_TRUE(fresh.IsPushable());
    EXPECT_EQ(fresh.GetNumClipModels(), 1);
    EXPECT_FALSE(fresh.Evaluate(16, 16)) << "no motion of its own";
}

TEST_F(ActorPhysics, TheClipModelAxisFollowsGravityAndADegenerateForwardIsReplaced) {
    struct Case {
        zkVec3 gravity;
        zkMat3 expected;
        bool warns;
    };
    // Row 2 of each expected axis is the direction against gravity. Forward is normally +x, but
    // with gravity along x it is parallel to up and nothing is left of it, so z is taken and a
    // warning given. Left is up cross forward: (-1, 0, 0) x (0, 0, 1) = (0, 1, 0).
    const Case cases[] = {
        {zkVec3(0, 0, -1066), mat3Identity, false},
        {zkVec3(1066, 0, 0), zkMat3(zkVec3(0, 0, 1), zkVec3(0, 1, 0), zkVec3(-1, 0, 0)), true},
        {zkVec3(-1066, 0, 0), zkMat3(zkVec3(0, 0, -1), zkVec3(0, 1, 0), zkVec3(1, 0, 0)), true},
        {zkVec3(0, 1066, 0), zkMat3(zkVec3(1, 0, 0), zkVec3(0, 0, 1), zkVec3(0, -1, 0)), false},
    };
    MakeActor(zkVec3(0, -64, -64));
    for (const Case& c : cases) {
        // Start from a turned axis so that the straight-down case has something to undo.
        actor.SetGravity(zkVec3(0, 1066, 0));
        actor.SetClipModelAxis();
        actor.SetGravity(zkVec3(0, 0, -1066));
        actor.SetClipModelAxis();
        TestHost().common.warnings.clear();
        actor.SetGravity(c.gravity);
        // Setting the gravity does not turn the shape of this base class. The axis follows when
        // this is called.
        actor.SetClipModelAxis();
        EXPECT_EQ(actor.GetClipModelAxis(), c.expected) << c.gravity.ToString();
        EXPECT_EQ(actor.GetAxis(), c.expected) << "the shape is relinked with it";
        EXPECT_EQ(actor.GetOrigin(), zkVec3(0, -64, -64));
        // Stops the test on a wrong count, since the next check reads the first warning by index.
        ASSERT_EQ(Warnings().size(), c.warns ? 1u : 0u) << c.gravity.ToString();
        if (c.warns) {
            EXPECT_NE(Warnings()[0].find("zkPhysics_Actor::SetClipModelAxis invalid newx"), std::string::npos);
        }
    }
}

TEST_F(ActorPhysics, AnEqualGravityLeavesTheStoredNormalAloneAndANewOneIsNormalised) {
    MakeActor(zkVec3(0, -64, -64));
    actor.SetGravity(zkVec3(0, 0, -500));
    const zkVec3 marker(0.25f, 0.5f, 0.75f);
    // The marker is not of unit length, so SetGravity could not have produced it. Finding it
    // unchanged after the same gravity is set again proves that the normal was not recomputed.
    actor.ForceGravityNormal(marker);
    actor.SetGravity(zkVec3(0, 0, -500));
    EXPECT_EQ(actor.GetGravityNormal(), marker);
    // A difference of one unit is enough for a new normal, and the gravity itself is stored
    // unscaled.
    actor.SetGravity(zkVec3(0, 0, -501));
    EXPECT_EQ(actor.GetGravityNormal(), zkVec3(0, 0, -1));
    EXPECT_EQ(actor.GetGravity(), zkVec3(0, 0, -501));
}

TEST_F(ActorPhysics, TheTouchSetKeepsTheFirstThirtyTwoDistinctNumbersWithoutTheWorld) {
    ProbeActor physics;
    int numbers[44];
    // The batch is 100 to 139, then the world, two repeats and 200. That is more distinct numbers
    // than the 32 places can take.
    for (int i = 0; i < 40; i++) {
        numbers[i] = 100 + i;
    }
    numbers[40] = WORLD_ENTITY_NUMBER;
    numbers[41] = 100;
    numbers[42] = 105;
    numbers[43] = 200;
    const int firstBatch[] = {WORLD_ENTITY_NUMBER, 101, 101, 100};
    // The world is skipped and the second 101 dropped, which leaves 101 and 100 in the order in
    // which they came.
    physics.AddTouchEntities(firstBatch, 4);
    ASSERT_EQ(physics.GetNumTouchEntities(), 2);
    EXPECT_EQ(physics.GetTouchEntity(0), 101);
    EXPECT_EQ(physics.GetTouchEntity(1), 100);
    physics.AddTouchEntities(numbers, 44);
    ASSERT_EQ(physics.GetNumTouchEntities(), 32);
    EXPECT_EQ(physics.GetTouchEntity(2), 102) << "100 and 101 were present already";
    // After 101 and 100 the set goes on with 102, so from there place i holds 100 + i and the last
    // one, 31, holds 131. The rest, 200 included, finds no room.
    EXPECT_EQ(physics.GetTouchEntity(31), 131);
    for (int index : {-1, 32, 1000}) {
        EXPECT_EQ(physics.GetTouchEntity(index), NO_ENTITY_NUMBER) << index;
    }
    // Setting the count to zero is enough to empty the set: reads are checked against the count,
    // so place 0 is now out of range like the indices above.
    physics.SetNumTouchEntities(0);
    EXPECT_EQ(physics.GetTouchEntity(0), NO_ENTITY_NUMBER);
    physics.AddTouchEntities(numbers + 43, 1);
    EXPECT_EQ(physics.GetTouchEntity(0), 200) << "a cleared set fills again";
}

TEST_F(ActorPhysics, AnUnchangedOrDegenerateUpIsRefusedAndChangesNothing) {
    MakeActor(zkVec3(0, -64, -64));
    const zkVec3 up(0, 0, 1);
    // The first is the old up itself, the second differs from it by less than 0.001 in each
    // component, and the third, 0.0005 long, is too short to give a direction.
    for (const zkVec3& newUp : {zkVec3(0, 0, 1), zkVec3(0.0009f, 0, 0.9995f), zkVec3(0, 0.0005f, 0)}) {
        EXPECT_FALSE(actor.ReorientToUpVector(up, newUp, actor.GetOrigin(), actor.GetOrigin(), 5))
            << newUp.ToString(4);
        EXPECT_EQ(actor.GetOrigin(), zkVec3(0, -64, -64));
        EXPECT_EQ(actor.GetAxis(), mat3Identity);
    }
}

TEST_F(ActorPhysics, AFreeTurnPutsTheShapesUpAlongTheNewUpAndKeepsTheOrigin) {
    MakeActor(zkVec3(0, -32, 0));
    const zkVec3 newUps[] = {zkVec3(1, 0, 0), zkVec3(0, -1, 0), zkVec3(0.6f, 0, 0.8f)};
    for (const zkVec3& newUp : newUps) {
        // Stands the shape upright again for each case, since the turn before has left it tilted.
        // The spot leaves more than the height of 64 free in each of the tested directions.
        actor.Place(zkVec3(0, -32, 0), mat3Identity);
        ASSERT_TRUE(actor.ReorientToUpVector(zkVec3(0, 0, 1), newUp, actor.GetOrigin(), actor.GetOrigin(), 5));
        EXPECT_TRUE(NearVec(actor.GetAxis()[2], newUp, 1e-5f)) << actor.GetAxis()[2].ToString(6);
        EXPECT_TRUE(NearVec(actor.GetOrigin(), zkVec3(0, -32, 0), 1e-4f)) << actor.GetOrigin().ToString();
    }
}

TEST_F(ActorPhysics, ATurnIntoAWallStepsAwayFromItAndEndsInFreeSpace) {
    // Lying along +x from here, the shape of 64 would reach x 164, well past the wall at 128. To
    // fit, the origin has to come back to about 64.
    MakeActor(zkVec3(100, -64, -64));
    ASSERT_TRUE(actor.ReorientToUpVector(zkVec3(0, 0, 1), zkVec3(1, 0, 0), actor.GetOrigin(), actor.GetOrigin(), 5));
    EXPECT_TRUE(NearVec(actor.GetAxis()[2], zkVec3(1, 0, 0), 1e-4f)) << actor.GetAxis()[2].ToString(6);
    EXPECT_LT(actor.GetOrigin().x, 128.0f - 64.0f + 0.5f) << "the shape lying along x fits beside the wall";
    // The lower limit allows for one step of 20, the distance the fixture sets in
    // p_iterRotMoveTransDist. An origin further back would mean that the sweep back to the wall
    // was left out.
    EXPECT_GT(actor.GetOrigin().x, 128.0f - 64.0f - 20.0f) << "and was swept back to it";
    EXPECT_EQ(actor.ClipContents(nullptr) & 1, 0) << "not inside the wall";
}

TEST_F(ActorPhysics, AStuckTurnOverGroundFacingTheNewUpSettlesUprightBelowThePivot) {
    // Lying along x inside a solid block: every sweep from there is stuck.
    SolidBlock("block", zkVec3(0, -64, -100), 40);
    MakeActor(zkVec3(-20, -64, -100));
    const zkMat3 lying(zkVec3(0, 0, -1), zkVec3(0, 1, 0), zkVec3(1, 0, 0));
    actor.Place(zkVec3(-20, -64, -100), lying);
    // The ground's normal equals the new up. This is what lets a stuck turn fall back on standing
    // the actor up at the pivot.
    actor.StandOn(zkVec3(0, 0, 1));
    // At x 80 the upright box spans 72 to 88, clear of the block that ends at 40. It starts at z
    // -100 and has 28 units to drop to the floor.
    const zkVec3 pivot(80, -64, -100);
    ASSERT_TRUE(actor.ReorientToUpVector(zkVec3(1, 0, 0), zkVec3(0, 0, 1), actor.GetOrigin(), pivot, 5));
    EXPECT_EQ(actor.GetAxis(), zkMat3(zkVec3(0, 1, 0), zkVec3(-1, 0, 0), zkVec3(0, 0, 1)))
        << "built from the new up alone";
    EXPECT_NEAR(actor.GetOrigin().x, 80.0f, 1e-4f);
    EXPECT_NEAR(actor.GetOrigin().y, -64.0f, 1e-4f);
    EXPECT_NEAR(actor.GetOrigin().z, ROOM_FLOOR, 0.5f) << "dropped onto the floor";
}

TEST_F(ActorPhysics, AStuckTurnWithoutFittingGroundReportsSuccessAndLeavesThePlacement) {
    SolidBlock("block", zkVec3(0, -64, -100), 40);
    const zkMat3 lying(zkVec3(0, 0, -1), zkVec3(0, 1, 0), zkVec3(1, 0, 0));
    struct Case {
        zkVec3 ground;
        zkVec3 pivot;
    };
    // Against the new up (0, 0, 1) the three normals give 0, 0.714 and 1. The first two are
    // refused for their slope; the last is accepted, but its pivot lies in the middle of the
    // block.
    const Case cases[] = {
        {zkVec3(1, 0, 0), zkVec3(80, -64, -100)},              // a wall is no ground for an upright turn
        {zkVec3(0.7f, 0, 0.71414284f), zkVec3(80, -64, -100)},  // too steep for it
        {zkVec3(0, 0, 1), zkVec3(0, -64, -100)},                // fitting ground, but the pivot is stuck too
    };
    MakeActor(zkVec3(-20, -64, -100));
    for (const Case& c : cases) {
        actor.Place(zkVec3(-20, -64, -100), lying);
        actor.StandOn(c.ground);
        // The result is true although nothing moves, so a caller cannot tell from it that the turn
        // took place and has to look at the axis.
        ASSERT_TRUE(actor.ReorientToUpVector(zkVec3(1, 0, 0), zkVec3(0, 0, 1), actor.GetOrigin(), c.pivot, 5));
        EXPECT_EQ(actor.GetAxis(), lying) << c.ground.ToString();
        EXPECT_EQ(actor.GetOrigin(), zkVec3(-20, -64, -100));
    }
}

TEST_F(ActorPhysics, AReversedUpTakesTheFirstOwnerDirectionWithRoomAroundTheProbe) {
    MakeActor(zkVec3(0, -64, -64));
    // A pocket at (-20, 60, -64): blocks 20 away on all four sides.
    const zkVec3 pocket(-20, 60, -64);
    // The blocks reach 4 from their centres, so their near faces are 16 from the pocket's middle.
    // That is within the probe's 32 / 2 + 10 = 26, and all four directions are blocked.
    SolidBlock("east", pocket + zkVec3(20, 0, 0), 4);
    SolidBlock("west", pocket + zkVec3(-20, 0, 0), 4);
    SolidBlock("north", pocket + zkVec3(0, 20, 0), 4);
    SolidBlock("south", pocket + zkVec3(0, -20, 0), 4);
    const zkVec3 up(0, 0, 1);
    // Opposite directions have a zero cross product, which gives no axis to turn about. That is
    // the case in which the probes are used.
    const zkVec3 down(0, 0, -1);
    struct Case {
        zkVec3 probe;
        zkVec3 expected;
    };
    const Case cases[] = {
        {zkVec3(0, -64, -64), zkVec3(1, 0, 0)},     // open room: the owner's forward
        {zkVec3(110, -64, -64), zkVec3(-1, 0, 0)},  // a wall 18 ahead, within 32 / 2 + 10
        {pocket, vec3Zero},                         // every probe blocked: the zero cross product
    };
    for (const Case& c : cases) {
        EXPECT_EQ(actor.ReorientAxis(up, down, c.probe), c.expected) << c.probe.ToString();
        // All four directions are stored, not just the one that won. They are the unrotated
        // owner's forward, back, left and right, in the order of trying.
        EXPECT_EQ(actor.ProbeDir(0), zkVec3(1, 0, 0));
        EXPECT_EQ(actor.ProbeDir(1), zkVec3(-1, 0, 0));
        EXPECT_EQ(actor.ProbeDir(2), zkVec3(0, 1, 0));
        EXPECT_EQ(actor.ProbeDir(3), zkVec3(0, -1, 0));
    }
    // With the new up at a right angle to the old one the cross product alone gives the axis: (1,
    // 0, 0) x (0, 0, 1) = (0, -1, 0).
    const zkVec3 tilted = actor.ReorientAxis(up, zkVec3(1, 0, 0), zkVec3(0, -64, -64));
    EXPECT_EQ(tilted, zkVec3(0, -1, 0)) << "new up cross old up, normalised";
}

TEST_F(ActorPhysics, TheStandEntityIsTheGroundHandleWhileItsSpawnStillMatches) {
    MakeActor(zkVec3(0, -64, -64));
    zkEntity* crate = SpawnClass("crate", "zkEntity");
    actor.SetMasterFields(nullptr, 0.0f, 0.0f, gameLocal.GetSpawnId(crate));
    EXPECT_EQ(actor.GetStandEntity(), crate);
    // Kept before the delete, since the crate cannot be asked for its number afterwards.
    const int number = crate->entityNumber;
    delete crate;
    EXPECT_EQ(gameLocal.entities[number], nullptr);
    // The handle still names the slot, but no entity with that spawn id is in it, so the answer is
    // null and not a dangling pointer.
    EXPECT_EQ(actor.GetStandEntity(), nullptr);
}

TEST_F(ActorPhysics, TheGroundMaterialNeedsGroundContacts) {
    MakeActor(zkVec3(0, -64, ROOM_FLOOR + 0.1f));
    // A ground trace by itself is not enough for a material: it takes contacts, and those come
    // from EvaluateContacts.
    actor.StandOn(zkVec3(0, 0, 1));
    EXPECT_EQ(actor.GetGroundMaterial(), nullptr) << "no contacts evaluated yet";
    ASSERT_TRUE(actor.EvaluateContacts());
    EXPECT_TRUE(actor.HasGroundContacts());
    EXPECT_GT(actor.GetNumContacts(), 0);
    actor.Place(zkVec3(0, -64, -64), mat3Identity);
    // Evaluating in the air drops the old contacts. The faked ground trace is still in place, yet
    // there is no material any more.
    EXPECT_FALSE(actor.EvaluateContacts()) << "in the air";
    EXPECT_EQ(actor.GetGroundMaterial(), nullptr);
}

// The object list and the actor's record; the owner's own record, which the
// stream appends when it closes, is left out.
std::string SavedActor(const zkPhysics_Actor& physics, zkEntity* owner) {
    zkFile_Memory file("save");
    int recordEnd = 0;
    {
        zkSaveGame savefile(&file);
        // Added first and so object 1 of the stream, the number under which ActorRestore::Owner
        // looks it up.
        savefile.AddObject(owner);
        savefile.WriteObjectList();
        savefile.WriteEmbeddedObject(physics);
        recordEnd = file.Length();
        savefile.Close();
    }
    return std::string(file.GetDataPtr(), recordEnd);
}

// A restore of a record: the owner is created anew and lives as long as this.
class ActorRestore {
public:
    explicit ActorRestore(const std::string& bytes)
        : data(bytes), file("save", data.data(), static_cast<int>(data.size())), savefile(&file) {}
    // Deletes the entities the load created. Physics objects declared after the restore are
    // destroyed before this runs, while their owner still exists.
    ~ActorRestore() { savefile.DeleteObjects(); }

    // False, with the message, when the load failed.
    bool Into(zkPhysics_Actor& physics) {
        // A damaged record makes the read throw. The message is kept, as the exception is gone
        // once the handler ends.
        try {
            savefile.CreateObjects();
            savefile.ReadEmbeddedObject(physics);
        } catch (const zkException& e) {
            error = e.error;
            return false;
        }
        return true;
    }
    zkEntity* Owner() { return static_cast<zkEntity*>(savefile.GetObject(1)); }

    std::string error;

private:
    // The order of these three matters: the file reads from this copy of the bytes and the restore
    // game from the file, so each must be built after the one it uses and destroyed before it.
    std::string data;
    zkFile_Memory file;
    zkRestoreGame savefile;
};

TEST_F(ActorPhysics, TheSaveRecordRoundTripsAndADamagedTouchCountFailsTheLoad) {
    MakeActor(zkVec3(10, -64, -64));
    actor.SetMass(250.0f);
    // The owner serves as its own master, which gives the record a master and a ground handle
    // without a second entity in the object list.
    actor.SetMasterFields(owner, 30.0f, 5.0f, gameLocal.GetSpawnId(owner));
    const int touched[] = {7, 8, 9};
    actor.AddTouchEntities(touched, 3);
    actor.SetWasOnGround(true);
    actor.StandOn(zkVec3(0, 0, 1));
    // Called for its side effect: it fills the four probe directions, so that the round trip has
    // something to compare in them.
    actor.ReorientAxis(zkVec3(0, 0, 1), zkVec3(0, 0, -1), zkVec3(0, -64, -64));
    const std::string bytes = SavedActor(actor, owner);

    std::string fewer;
    {
        ActorRestore restore(bytes);
        ProbeActor restored;
        ASSERT_TRUE(restore.Into(restored)) << restore.error;
        ASSERT_NE(restored.GetClipModel(), nullptr);
        EXPECT_EQ(restored.GetOrigin(), zkVec3(10, -64, -64));
        EXPECT_EQ(restored.GetMass(), 250.0f);
        EXPECT_EQ(restored.GetNumTouchEntities(), 3);
        EXPECT_EQ(restored.GetTouchEntity(2), 9);
        EXPECT_TRUE(restored.WasOnGround());
        EXPECT_EQ(restored.GetMasterDeltaYaw(), 5.0f);
        EXPECT_FALSE(restored.IsPushable()) << "the master came back";
        EXPECT_EQ(restored.ProbeDir(3), zkVec3(0, -1, 0));
        EXPECT_EQ(SavedActor(restored, restore.Owner()), bytes) << "a restored actor saves the same bytes";
        // Lowers the count from 3 to 2 and nothing else. The record keeps its size, so the touch
        // entries take the same space whatever the count.
        restored.SetNumTouchEntities(2);
        fewer = SavedActor(restored, restore.Owner());
    }
    // The touch count is the only value that differs between the two records.
    ASSERT_EQ(fewer.size(), bytes.size());
    size_t at = 0;
    // The first difference is the start of the count. On a little-endian machine 3 and 2 are
    // stored low byte first and differ right there, so the whole int can be overwritten from this
    // offset.
    while (fewer[at] == bytes[at]) {
        at++;
    }
    // One more than the 32 places, a negative number and a huge one. The load must refuse each of
    // them, as the count is the limit for reading the touch set.
    for (const int count : {33, -1, 1 << 30}) {
        std::string damaged = bytes;
        std::memcpy(&damaged[at], &count, sizeof(count));
        ActorRestore restore(damaged);
        ProbeActor victim;
        EXPECT_FALSE(restore.Into(victim)) << count;
        EXPECT_NE(restore.error.find("touch count"), std::string::npos) << restore.error;
        victim.SetSelf(nullptr);  // the failed load deleted the owner it had read
    }
}

// Owners install the clip model first: a debug build stops at the first use
// without one (a release build does not check).
TEST(ActorPhysicsDeathTest, AnActorWithoutItsClipModelIsAnOwnerMistake) {
#ifdef NDEBUG
    // The skip returns from the test, so the checks below do not run in a release build, where the
    // calls would go on without a clip model.
    GTEST_SKIP() << "only debug builds check";
#endif
    // In this style the child process runs the test program anew up to the checked statement
    // instead of continuing from a bare fork, which is the sturdier way when other threads may be
    // running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    zkPhysics_Actor actor;
    EXPECT_DEATH(actor.GetOrigin(), "used before its clip model was set");
    EXPECT_DEATH(actor.EvaluateContacts(), "used before its clip model was set");
    // Each statement dies in a child process of its own, so the parent can go on with the same
    // actor. Setting a null model counts as a use too: it stops when there is no earlier one.
    EXPECT_DEATH(actor.SetClipModel(nullptr, 1.0f), "used before its clip model was set");
}

}  // namespace
