// The contact-keeping physics base in the room map: its defaults, the
// contact-entity list healing itself, ground contacts on the floor and on a
// crate, the world-escape margin, velocity drawing and the save stream.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "baselib/core/Exception.h"
#include "baselib/file/File_Memory.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/forces/Force.h"
#include "game/physics/Physics_Base.h"
#include "tests/game/physics/CollisionWorldFixture.h"

namespace {

// A base object whose placement, velocities and bounds the test sets, and
// which counts the times it is woken.
class ProbePhysics : public zkPhysics_Base {
public:
    // Installing the probe on an entity counts as a wake-up too, so tests that count set this back
    // to 0 after SetPhysics.
    int activations = 0;
    zkVec3 origin = vec3Zero;
    zkMat3 axis = mat3Identity;
    zkVec3 linear = vec3Zero;
    zkVec3 angular = vec3Zero;
    zkBounds absBounds = zkBounds(vec3Zero, vec3Zero);

    // The base's own Activate isn't called, so a wake-up has no effect here beyond the count.
    void Activate() override { activations++; }
    const zkVec3& GetOrigin(int = 0) const override { return origin; }
    const zkMat3& GetAxis(int = 0) const override { return axis; }
    const zkVec3& GetLinearVelocity(int = 0) const override { return linear; }
    const zkVec3& GetAngularVelocity(int = 0) const override { return angular; }
    // Like the other queries, this ignores the body number and returns a reference to the field,
    // so a value the test assigns is seen by the base's next query.
    const zkBounds& GetAbsBounds(int = -1) const override { return absBounds; }

    void AddContact(int entityNum, const zkVec3& normal, int contactId = 0) {
        // Value initialization leaves the unset fields zero, among them the material pointer,
        // which a later test expects to read back as null. Appending a contact doesn't register
        // anything with the entity touched; that takes AddContactEntitiesForContacts.
        contactPoint_t contact{};
        contact.entityNum = entityNum;
        contact.normal = normal;
        contact.contactId = contactId;
        contacts.Append(contact);
    }
    int NumContactEntities() const { return contactEntities.Num(); }
};

class PhysicsBase : public CollisionWorldTest {
protected:
    void SetUp() override {
        CollisionWorldTest::SetUp();
        StartRoom();
        // Starting the room may already have drawn something, so the list is emptied for tests
        // that count items.
        renderWorld.drawn.clear();
    }
    // The map's end deletes b; the probe then no longer names it.
    void TearDown() override {
        // The order matters. Ending the map deletes b while the probe is still a live member of
        // the fixture. Clearing the probe's owner afterwards keeps its destructor, which hands the
        // owner back its default physics, from reaching for a deleted entity.
        CollisionWorldTest::TearDown();
        probeB.SetSelf(nullptr);
    }

    // Number of drawn items starting with the prefix.
    int Drawn(const std::string& prefix) const {
        int count = 0;
        for (const std::string& item : renderWorld.drawn) {
            // Searching backwards from position 0 can match at the very start alone, which makes
            // this a test for a prefix.
            count += item.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return count;
    }

    // Entities a, b and c; b moves by the probe, which starts with no wake-ups counted.
    void SpawnThreeMovingBByTheProbe(zkEntity*& a, zkEntity*& b, zkEntity*& c) {
        a = SpawnNamed("a");
        b = SpawnNamed("b");
        c = SpawnNamed("c");
        b->SetPhysics(&probeB);
        probeB.activations = 0;  // installing wakes it
    }

    // A member and not a local of the test, because b points to it until the map ends in TearDown.
    ProbePhysics probeB;

    // The end point of the last item drawn.
    zkVec3 LastEnd() const {
        zkVec3 end;
        const std::string& last = renderWorld.drawn.back();
        // The 4 skips the separator itself, so "arrow 1 0 0 1 1 2 3 to 1 12 3" is read from "1 12
        // 3" on. At least one item has to have been drawn, since back() needs a list that isn't
        // empty.
        EXPECT_EQ(std::sscanf(last.c_str() + last.find(" to ") + 4, "%f %f %f", &end.x, &end.y, &end.z), 3) << last;
        return end;
    }
};

TEST_F(PhysicsBase, AnObjectThatOverridesNothingAnswersTheDefaults) {
    const zkTypeRecord* type = zkClass::GetClass("zkPhysics_Base");
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->superclass, "zkPhysics");
    // The caller owns the new object, which is why the test ends with a delete.
    zkClass* made = type->CreateInstance();
    ASSERT_NE(made, nullptr) << "the base can be created by class name";
    auto* physics = static_cast<zkPhysics_Base*>(made);
    EXPECT_EQ(physics->GetOrigin(), vec3Zero);
    EXPECT_EQ(physics->GetAxis(), mat3Identity);
    EXPECT_EQ(physics->GetMass(), 0.0f);
    EXPECT_TRUE(physics->IsAtRest());
    EXPECT_TRUE(physics->IsPushable());
    EXPECT_EQ(physics->GetNumContacts(), 0);
    EXPECT_EQ(physics->GetClipModel(), nullptr);
    EXPECT_EQ(physics->GetAbsBounds().max, vec3Zero);
    EXPECT_EQ(physics->GetGravity(), gameLocal.GetGravity());
    physics->SetClipMask(0x41);
    EXPECT_EQ(physics->GetClipMask(7), 0x41) << "the body is ignored";

    traceResult_t trace;
    // Filling the record with a pattern first makes any byte that ClipTranslation leaves untouched
    // show up in the comparison.
    std::memset(&trace, 0x5A, sizeof(trace));
    physics->ClipTranslation(trace, zkVec3(10, 0, 0), nullptr);
    const traceResult_t zero{};
    EXPECT_EQ(std::memcmp(&trace, &zero, sizeof(trace)), 0) << "the whole record is cleared";
    impactInfo_t info;
    info.invMass = 3.0f;
    info.velocity = zkVec3(1, 1, 1);
    physics->GetImpactInfo(0, vec3Zero, &info);
    EXPECT_EQ(info.invMass, 0.0f);
    EXPECT_EQ(info.velocity, vec3Zero);

    physics->SetGravity(zkVec3(0, 0, -800));
    EXPECT_EQ(physics->GetGravityNormal(), zkVec3(0, 0, -1));
    // A zero vector has no direction. The normal has to come out as zero too, and not keep the (0,
    // 0, -1) of the gravity set before.
    physics->SetGravity(vec3Zero);
    EXPECT_EQ(physics->GetGravityNormal(), vec3Zero) << "a zero gravity keeps a zero normal";
    delete physics;
}

TEST_F(PhysicsBase, ContactEntitiesStayUniqueAndStaleOnesDropOutOnTheNextWalk) {
    zkEntity* a = nullptr;
    zkEntity* b = nullptr;
    zkEntity* c = nullptr;
    SpawnThreeMovingBByTheProbe(a, b, c);
    {
        zkPhysics_Base physics;
        physics.AddContactEntity(a);
        physics.AddContactEntity(a);
        EXPECT_EQ(physics.GetNumContactEntities(), 1) << "never duplicated";
        physics.AddContactEntity(b);
        physics.RemoveContactEntity(c);
        EXPECT_EQ(physics.GetNumContactEntities(), 2) << "removing an unlisted entity changes nothing";

        // Deleting the entity doesn't reach into the list, where a's handle stays behind and no
        // longer resolves. The next walk drops it.
        delete a;
        // c was never listed, so this walk passes over the whole list without a match. Purging a
        // on the way leaves b as the one entry.
        physics.RemoveContactEntity(c);
        EXPECT_EQ(physics.GetNumContactEntities(), 1) << "the removed entity's handle was purged";

        physics.AddContactEntity(c);
        // b is woken through its probe, which counts it. c moves by its default physics and leaves
        // the count alone.
        physics.ActivateContactEntities();
        EXPECT_EQ(probeB.activations, 1);
        physics.RemoveContactEntity(b);
        physics.ActivateContactEntities();
        EXPECT_EQ(probeB.activations, 1) << "b left the list";
        EXPECT_EQ(physics.GetNumContactEntities(), 1);
    }
    EXPECT_EQ(b->GetPhysics(), &probeB) << "a base object not installed leaves the owner alone";
}

TEST_F(PhysicsBase, AGroundContactIsOneWhoseNormalOpposesGravity) {
    ProbePhysics physics;
    physics.SetGravity(zkVec3(0, 0, -1));
    // A sideways normal is perpendicular to gravity, so the contact holds nothing up.
    physics.AddContact(5, zkVec3(1, 0, 0));
    EXPECT_FALSE(physics.HasGroundContacts()) << "only a wall";
    physics.AddContact(7, zkVec3(0, 0, 1), 2);
    const struct {
        int entityNum;
        int bodyId;
        bool ground;
        bool groundModel;
    } cases[] = {{5, 0, false, false}, {7, 2, true, true}, {7, 0, true, false}, {9, 2, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(physics.IsGroundEntity(c.entityNum), c.ground) << c.entityNum;
        EXPECT_EQ(physics.IsGroundClipModel(c.entityNum, c.bodyId), c.groundModel) << c.entityNum << " " << c.bodyId;
    }
    EXPECT_TRUE(physics.HasGroundContacts());
    // The contact normals are added and the sum brought to length 1: (1, 0, 0) + (0, 0, 1) gives
    // (1, 0, 1), whose parts become 0.7071.
    const zkVec3 normal = physics.GetContactNormal();
    EXPECT_NEAR(normal.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(normal.z, std::sqrt(0.5f), 1e-6f);
    physics.ClearContacts();
    EXPECT_FALSE(physics.HasContacts());
    EXPECT_EQ(physics.GetContactNormal(), vec3Zero);
}

TEST_F(PhysicsBase, GroundContactsAppendWhatLiesBelowAndRegisterWithTheEntitiesTouched) {
    zkEntity* owner = SpawnNamed("owner");
    zkEntity* crate = SpawnNamed("crate");
    ProbePhysics crateProbe;
    crate->SetPhysics(&crateProbe);
    // The crate reaches 8 units each way from z = -120, so it stands on the floor at -128 and its
    // top is at -112.
    LinkedBox crateBox(crate, zkVec3(30, 0, -120), 8.0f, 1);
    ProbePhysics physics;
    physics.SetSelf(owner);
    physics.SetClipMask(1);
    physics.SetGravity(zkVec3(0, 0, -1066));
    // These two stand for contacts found earlier. They show that AddGroundContacts appends to the
    // list and doesn't start it afresh.
    physics.AddContact(1234, zkVec3(1, 0, 0));
    physics.AddContact(1235, zkVec3(0, 1, 0));

    zkClipModel onFloor(Box(4.0f));
    // With 4 units each way, the box's underside lies at -128, right on the floor.
    onFloor.SetPosition(zkVec3(-30, 0, -124), mat3Identity);
    physics.AddGroundContacts(&onFloor);
    const int afterFloor = physics.GetNumContacts();
    ASSERT_GT(afterFloor, 2);
    // The limit applies to what one call adds, so the two contacts already there come on top of
    // it.
    EXPECT_LE(afterFloor, 2 + zkPhysics_Base::MAX_GROUND_CONTACTS);
    EXPECT_EQ(physics.GetContact(0).entityNum, 1234) << "the earlier contacts stay in place";
    EXPECT_EQ(physics.GetContact(1).entityNum, 1235);
    EXPECT_EQ(physics.GetContact(2).entityNum, WORLD_ENTITY_NUMBER);
    EXPECT_TRUE(physics.IsGroundEntity(WORLD_ENTITY_NUMBER));

    zkClipModel onCrate(Box(4.0f));
    // The underside is at -108 - 4 = -112, the height of the crate's top.
    onCrate.SetPosition(zkVec3(30, 0, -108), mat3Identity);
    physics.AddGroundContacts(&onCrate);
    ASSERT_GT(physics.GetNumContacts(), afterFloor);
    EXPECT_TRUE(physics.IsGroundEntity(crate->entityNumber));
    EXPECT_TRUE(physics.IsGroundClipModel(crate->entityNumber, 0));

    // Registration goes the other way round: the owner is entered in the contact list of the
    // crate's physics, so that the crate can wake it later.
    physics.AddContactEntitiesForContacts();
    EXPECT_EQ(crateProbe.NumContactEntities(), 1) << "the owner registered with the crate";
    physics.ClearContacts();
    EXPECT_EQ(crateProbe.NumContactEntities(), 0) << "clearing withdraws the owner";
    EXPECT_EQ(physics.GetNumContacts(), 0);
}

TEST_F(PhysicsBase, AnObjectIsOutsideTheWorldOnlyWhollyBeyondTheMargin) {
    ProbePhysics physics;
    const float edge = gameLocal.clip.GetWorldBounds().max.x + zkPhysics_Base::WORLD_ESCAPE_MARGIN;
    const float low = gameLocal.clip.GetWorldBounds().min.z - zkPhysics_Base::WORLD_ESCAPE_MARGIN;
    const struct {
        zkBounds bounds;
        bool outside;
    } cases[] = {
        {zkBounds(zkVec3(edge, 0, 0), zkVec3(edge + 10, 1, 1)), false},
        {zkBounds(zkVec3(edge + 0.5f, 0, 0), zkVec3(edge + 10, 1, 1)), true},
        {zkBounds(zkVec3(-1, -1, low - 10), zkVec3(1, 1, low)), false},
        {zkBounds(zkVec3(-1, -1, low - 10), zkVec3(1, 1, low - 0.5f)), true},
        {zkBounds(zkVec3(-1000, 0, 0), zkVec3(1000, 1, 1)), false},
    };
    for (const auto& c : cases) {
        physics.absBounds = c.bounds;
        EXPECT_EQ(physics.IsOutsideWorld(), c.outside) << c.bounds.min.ToString() << " " << c.bounds.max.ToString();
    }
}

TEST_F(PhysicsBase, VelocityDrawingCapsTheArrowAndDrawsTheArcInTwentyDegreeSteps) {
    ProbePhysics physics;
    physics.origin = zkVec3(1, 2, 3);
    physics.linear = zkVec3(0.05f, 0, 0);
    physics.DrawVelocity(0, 1.0f, 1.0f);
    EXPECT_TRUE(renderWorld.drawn.empty()) << "too slow to draw";

    physics.linear = zkVec3(0, 50, 0);
    physics.DrawVelocity(0, 1.0f, 1.0f);
    ASSERT_EQ(renderWorld.drawn.size(), 1u);
    // The velocity of 50 along y is cut to 10, so the arrow runs from y = 2 to y = 12.
    EXPECT_EQ(renderWorld.drawn[0], "arrow 1 0 0 1 1 2 3 to 1 12 3") << "cut to length 10";

    physics.linear = vec3Zero;
    const struct {
        float speed;
        int lines;
        float arc;
    } cases[] = {{30.0f, 2, 60.0f}, {100.0f, 4, 100.0f}, {720.0f, 17, 360.0f}};
    for (const auto& c : cases) {
        renderWorld.drawn.clear();
        physics.angular = zkVec3(0, 0, c.speed);
        physics.DrawVelocity(0, 1.0f, 1.0f);
        EXPECT_EQ(Drawn("line 0 0 1 1"), c.lines) << c.speed;
        ASSERT_EQ(Drawn("arrow 0 0 1 1"), 1) << c.speed;
        // The arm is row 0 (row 2 lies along the spin), 4 long; the arrow ends the arc's angle away.
        const zkVec3 tip = LastEnd() - physics.origin;
        EXPECT_NEAR(tip.Length(), 4.0f, 1e-3f);
        // The arc starts along x, so the tip's share of x is the cosine of the angle swept: 60
        // degrees give 0.5, or 2 of the 4 units.
        EXPECT_NEAR(tip.x / 4.0f, std::cos(c.arc * 3.14159265f / 180.0f), 1e-3f) << c.speed;
    }
    renderWorld.drawn.clear();
    physics.angular = zkVec3(0, 0, 0.05f);
    physics.DrawVelocity(0, 1.0f, 1.0f);
    EXPECT_TRUE(renderWorld.drawn.empty()) << "too slow to draw";
}

// A base record's object list and fields before its two lists: no entity,
// clip mask 0, gravity straight down.
void WriteRecordUpToTheLists(zkSaveGame& savefile) {
    savefile.WriteObjectList();
    savefile.WriteObject(nullptr);
    savefile.WriteInt(0);
    // Gravity and its normal are separate fields of the record. They are equal here because this
    // gravity already has length 1.
    savefile.WriteVec3(zkVec3(0, 0, -1));
    savefile.WriteVec3(zkVec3(0, 0, -1));
}

std::string SavedBase(const zkPhysics_Base& physics) {
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        savefile.WriteObjectList();
        physics.Save(&savefile);
        savefile.Close();
    }
    return std::string(file.GetDataPtr(), file.Length());
}

void RestoreBase(const std::string& bytes, zkPhysics_Base& physics) {
    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame savefile(&file);
    savefile.CreateObjects();
    physics.Restore(&savefile);
    // Leftover bytes would mean that Restore and the writer disagree on the layout. A refused
    // record throws out of Restore and never gets here.
    EXPECT_EQ(savefile.BytesLeft(), 0);
}

TEST_F(PhysicsBase, ARestoredObjectKeepsItsContactsAndItsContactEntitiesResolveAgain) {
    zkEntity* a = SpawnNamed("a");
    ProbePhysics probeA;
    a->SetPhysics(&probeA);
    probeA.activations = 0;  // installing wakes it
    ProbePhysics saved;
    saved.SetClipMask(0x11);
    saved.SetGravity(zkVec3(0, 0, -400));
    saved.AddContact(WORLD_ENTITY_NUMBER, zkVec3(0, 0, 1), 3);
    saved.AddContactEntity(a);
    const std::string bytes = SavedBase(saved);

    ProbePhysics restored;
    RestoreBase(bytes, restored);
    EXPECT_EQ(restored.GetClipMask(), 0x11);
    EXPECT_EQ(restored.GetGravity(), zkVec3(0, 0, -400));
    EXPECT_EQ(restored.GetGravityNormal(), zkVec3(0, 0, -1));
    ASSERT_EQ(restored.GetNumContacts(), 1);
    EXPECT_EQ(restored.GetContact(0).contactId, 3);
    // The null material of the saved contact has to come back as null.
    EXPECT_EQ(restored.GetContact(0).materialType, nullptr);
    EXPECT_TRUE(restored.IsGroundClipModel(WORLD_ENTITY_NUMBER, 3));
    restored.ActivateContactEntities();
    EXPECT_EQ(probeA.activations, 1) << "the handle resolves to the live entity";
    EXPECT_EQ(SavedBase(restored), bytes);
    restored.ClearContacts();
}

TEST_F(PhysicsBase, DamagedListCountsAreRefusedAndNegativeOnesLeaveEmptyLists) {
    const auto stream = [](int contacts, int entities) {
        zkFile_Memory file("save");
        {
            zkSaveGame savefile(&file);
            WriteRecordUpToTheLists(savefile);
            // The counts are written with no entries behind them. A negative count must therefore
            // be read as an empty list for the stream to come out fully used.
            savefile.WriteInt(contacts);
            savefile.WriteInt(entities);
            savefile.Close();
        }
        return std::string(file.GetDataPtr(), file.Length());
    };
    zkPhysics_Base physics;
    RestoreBase(stream(-5, -1), physics);
    EXPECT_EQ(physics.GetNumContacts(), 0);
    EXPECT_EQ(physics.GetNumContactEntities(), 0);
    // The first pair has a bad contact count, the second a bad entity count. At four bytes each, 1
    // << 29 handles would take 2^31 bytes, one more than an int can hold, so such a count has to
    // be turned down before any size is worked out from it.
    for (const auto& counts : {std::pair{1000000, 0}, std::pair{0, 1 << 29}}) {
        try {
            RestoreBase(stream(counts.first, counts.second), physics);
            ADD_FAILURE() << "accepted " << counts.first << " " << counts.second;
        } catch (const zkException& error) {
            // The text stops at "bad contact" so that it matches the messages of both lists.
            EXPECT_NE(std::string(error.error).find("physics restore: bad contact"), std::string::npos)
                << error.error;
        }
    }
}

// A list holds distinct entities that were alive when they were added, so a
// save never lists more handles than there are entity slots; a longer list is
// refused. Up to that many, the walks drop the dead handles in one pass, keep
// the live entries in their order, and leave what lies past the entry a
// removal stops at for a later walk.
TEST_F(PhysicsBase, DeadHandlesCloseUpInOneWalkKeepingTheLiveOnesInOrderAndLongerListsAreRefused) {
    zkEntity* a = nullptr;
    zkEntity* b = nullptr;
    zkEntity* c = nullptr;
    SpawnThreeMovingBByTheProbe(a, b, c);
    // Dead ones, a, dead ones, b: the null handle resolves to nothing.
    const auto stream = [&](int dead) {
        zkFile_Memory file("save");
        {
            zkSaveGame savefile(&file);
            WriteRecordUpToTheLists(savefile);
            savefile.WriteInt(0);
            savefile.WriteInt(2 * dead + 2);
            for (const int live : {gameLocal.GetSpawnId(a), gameLocal.GetSpawnId(b)}) {
                for (int i = 0; i < dead; i++) {
                    savefile.WriteInt(0);
                }
                savefile.WriteInt(live);
            }
            savefile.Close();
        }
        return std::string(file.GetDataPtr(), file.Length());
    };
    // With this value the list holds 2 * DEAD + 2 handles, exactly the number of entity slots and
    // so the longest list accepted. One more dead handle in each group makes two too many.
    constexpr int DEAD = ENTITY_SLOT_COUNT / 2 - 1;
    ProbePhysics physics;
    try {
        RestoreBase(stream(DEAD + 1), physics);
        ADD_FAILURE() << "accepted more handles than entity slots";
    } catch (const zkException& error) {
        EXPECT_NE(std::string(error.error).find("bad contact entity count"), std::string::npos) << error.error;
    }
    RestoreBase(stream(DEAD), physics);
    ASSERT_EQ(physics.GetNumContactEntities(), ENTITY_SLOT_COUNT);
    physics.RemoveContactEntity(a);
    // Dropped are the dead handles before a, and a itself. What stays is the second group of DEAD
    // handles and b.
    EXPECT_EQ(physics.GetNumContactEntities(), DEAD + 1) << "the walk stopped at a: the later dead ones stay";
    // Adding has to walk the whole list to find out whether c is already there, which clears out
    // the remaining dead handles.
    physics.AddContactEntity(c);
    EXPECT_EQ(physics.GetNumContactEntities(), 2) << "b, then c";
    physics.RemoveContactEntity(b);
    physics.ActivateContactEntities();
    EXPECT_EQ(probeB.activations, 0) << "b was removed: c is the one left";
    EXPECT_EQ(physics.GetNumContactEntities(), 1);
    b->SetPhysics(nullptr);
}

TEST_F(PhysicsBase, DestructionWithdrawsTheObjectFromItsOwnerAndTheForces) {
    zkEntity* owner = SpawnNamed("owner");
    zkEntity* crate = SpawnNamed("crate");
    ProbePhysics crateProbe;
    crate->SetPhysics(&crateProbe);
    LinkedBox crateBox(crate, zkVec3(30, 0, -120), 8.0f, 1);
    // The force is declared outside the block so that it outlives the physics object it is pointed
    // at and can be asked about it afterwards.
    zkForce_Drag drag;
    {
        ProbePhysics physics;
        owner->SetPhysics(&physics);
        physics.AddContact(crate->entityNumber, zkVec3(0, 0, 1));
        physics.AddContactEntitiesForContacts();
        ASSERT_EQ(crateProbe.NumContactEntities(), 1);
        drag.Init(&physics, 0, vec3Zero);
    }
    // Entities carry a physics object of their own, and the destructor puts the owner back on it,
    // so its pointer never refers to the destroyed one.
    EXPECT_EQ(owner->GetPhysics(), &owner->defaultPhysics);
    EXPECT_EQ(drag.GetPhysics(), nullptr);
    // The contact was never cleared by hand, so it is the destruction that took the owner out of
    // the crate's list.
    EXPECT_EQ(crateProbe.NumContactEntities(), 0);
}

}  // namespace
