// The volume force and the spring in the room map: which bodies a field
// selects and how it pushes them, the spring's stretch, compression and
// damping between entity points and fixed points, and both save records.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/file/File_Memory.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/forces/Force_Field.h"
#include "game/physics/forces/Force_Spring.h"
#include "game/physics/Physics_Base.h"
#include "game/physics/actor/Physics_Monster.h"
#include "game/physics/actor/Physics_Player.h"
#include "game/physics/Physics_StaticForceField.h"
#include "game/specific/player/Player.h"
#include "tests/game/physics/CollisionWorldFixture.h"

namespace {

// A body at a settable place that records what forces do to it, as an
// object of the physics class Base.
template <class Base>
class Recording : public Base {
public:
    // One recorded call. `what` names the method that was called, so a test can tell a force from
    // an impulse or a velocity change.
    struct push_t {
        std::string what;
        int bodyId;
        zkVec3 point;
        zkVec3 value;
    };
    // Calls are kept in the order they arrive and pile up across evaluations, so a test that
    // evaluates more than once clears the list before it counts again.
    std::vector<push_t> pushes;
    zkVec3 origin = vec3Zero;
    // Velocity reported for any point of the body. A spring's damping reads it, so a test can make
    // an end recede without moving `origin`.
    zkVec3 pointVelocity = vec3Zero;

    // The body id is ignored: a recorder has one place, whichever body is asked for.
    const zkVec3& GetOrigin(int = 0) const override { return origin; }
    void AddForce(int bodyId, const zkVec3& point, const zkVec3& force) override {
        pushes.push_back({"force", bodyId, point, force});
    }
    void ApplyImpulse(int bodyId, const zkVec3& point, const zkVec3& impulse) override {
        pushes.push_back({"impulse", bodyId, point, impulse});
    }
    // A velocity change has no point of attack, so the zero vector fills that slot and says
    // nothing about where the field acted.
    void SetLinearVelocity(const zkVec3& velocity, int bodyId = 0) override {
        pushes.push_back({"velocity", bodyId, vec3Zero, velocity});
    }
    // The impact info is cleared first and then given its velocity, so nothing uninitialized
    // reaches the caller. Body id and point do not change the answer.
    void GetImpactInfo(int, const zkVec3&, impactInfo_t* info) const override {
        ClearImpactInfo(info);
        info->velocity = pointVelocity;
    }
};
using RecordingPhysics = Recording<zkPhysics_Base>;

// Compares each component with a tolerance of 1e-3. The checks are non-fatal, so one call can
// report all three components that differ.
void ExpectNear(const zkVec3& a, const zkVec3& b, const std::string& what) {
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(a[i], b[i], 1e-3f) << what << " component " << i << ": " << a.ToString() << " vs "
                                       << b.ToString();
    }
}

// Starts the room for every test and keeps the linked boxes of its bodies. A recorder stands in
// for the physics of each entity, so forces are read from its list and nothing has to be
// simulated.
class ForceTest : public CollisionWorldTest {
protected:
    void SetUp() override {
        // The base fixture is set up before the room starts, and TearDown undoes things in the
        // reverse order.
        CollisionWorldTest::SetUp();
        StartRoom();
    }

    // An entity with a linked box of half-size 4 at the origin whose pushes are recorded.
    template <class Base>
    zkEntity* Body(const char* name, const zkVec3& origin, Recording<Base>& recorder) {
        // The template parameter picks the physics class that the entity appears to have, which is
        // what the selective fields go by.
        zkEntity* ent = SpawnNamed(name);
        Record(ent, origin, recorder);
        return ent;
    }

    // Also used on its own for entities that already exist, such as the spawned player.
    template <class Base>
    void Record(zkEntity* ent, const zkVec3& origin, Recording<Base>& recorder) {
        // The same origin goes to the recorder and to the box. The box decides whether a field's
        // volume finds the body, the recorder's origin decides where it is pushed, so the two must
        // agree.
        recorder.origin = origin;
        // The entity gets the address of a recorder that is a local of the test. Tests that spawn
        // a player take it away again before that local goes out of scope.
        ent->SetPhysics(&recorder);
        boxes.push_back(std::make_unique<LinkedBox>(ent, origin, 4.0f, 1));
    }

    // Boxes go before the game clears the trace-model cache.
    void TearDown() override {
        boxes.clear();
        CollisionWorldTest::TearDown();
    }

    std::vector<std::unique_ptr<LinkedBox>> boxes;

    // A field whose volume is a cube of half-size 32 at the origin.
    static void GiveVolume(zkForce_Field& field) {
        // The model is handed to the field and is not deleted here.
        auto* volume = new zkClipModel(Box(32.0f));
        volume->SetPosition(vec3Zero, mat3Identity);
        field.SetClipModel(volume);
    }
};

using ForceFieldTest = ForceTest;
using ForceSpringTest = ForceTest;

TEST_F(ForceFieldTest, SettersKeepTheDirectionUnitAndTheTypeTheirOwn) {
    zkForce_Field field;
    // A zero vector has no direction to normalize; its magnitude must still come out as exactly 0.
    field.SetUniform(vec3Zero);
    EXPECT_EQ(field.GetMagnitude(), 0.0f);
    // A 3-4-5 triangle scaled by ten: the length of (0, 30, 40) is 50, and dividing by it gives
    // (0, 0.6, 0.8).
    field.SetUniform(zkVec3(0, 30, 40));
    EXPECT_EQ(field.GetMagnitude(), 50.0f);
    ExpectNear(field.GetDir(), zkVec3(0, 0.6f, 0.8f), "unit direction");
    field.SetExplosion(7.0f);
    EXPECT_EQ(field.GetFieldType(), zkForce_Field::FORCEFIELD_EXPLOSION);
    ExpectNear(field.GetDir(), zkVec3(0, 0.6f, 0.8f), "an explosion keeps the direction");
}

TEST_F(ForceFieldTest, EachTypePushesOnlyTheBodiesInsideTheVolume) {
    RecordingPhysics inside;
    RecordingPhysics outside;
    // With boxes of half-size 4 and a volume reaching to 32, the first body spans 16 to 24 on x
    // and lies inside, the second spans 76 to 84 and lies clear of it.
    Body("inside", zkVec3(20, 0, 0), inside);
    Body("outside", zkVec3(80, 0, 0), outside);
    zkForce_Field field;
    GiveVolume(field);
    // Each row pairs a field type with a different way to apply it, so three rows cover all three
    // of both. The uniform field pushes along its own vector; for the body at x = 20 the explosion
    // points away from the origin, (5, 0, 0), and the implosion back to it, (-5, 0, 0).
    const struct {
        int type;
        int applyType;
        const char* what;
        zkVec3 value;
    } cases[] = {
        {zkForce_Field::FORCEFIELD_UNIFORM, zkForce_Field::FORCEFIELD_APPLY_FORCE, "force", zkVec3(0, 0, 5)},
        {zkForce_Field::FORCEFIELD_EXPLOSION, zkForce_Field::FORCEFIELD_APPLY_IMPULSE, "impulse", zkVec3(5, 0, 0)},
        {zkForce_Field::FORCEFIELD_IMPLOSION, zkForce_Field::FORCEFIELD_APPLY_VELOCITY, "velocity", zkVec3(-5, 0, 0)},
    };
    for (const auto& c : cases) {
        inside.pushes.clear();
        // Every round starts from the uniform setting, which the other two types then replace with
        // their own type and magnitude.
        field.SetUniform(zkVec3(0, 0, 5));
        if (c.type == zkForce_Field::FORCEFIELD_EXPLOSION) {
            field.SetExplosion(5.0f);
        } else if (c.type == zkForce_Field::FORCEFIELD_IMPLOSION) {
            field.SetImplosion(5.0f);
        }
        field.applyType = c.applyType;
        field.Evaluate(0);
        ASSERT_EQ(inside.pushes.size(), 1u) << c.what;
        EXPECT_EQ(inside.pushes[0].what, c.what);
        ExpectNear(inside.pushes[0].value, c.value, c.what);
        // Only forces and impulses carry a point; the velocity record holds a filler there.
        if (c.applyType != zkForce_Field::FORCEFIELD_APPLY_VELOCITY) {
            ExpectNear(inside.pushes[0].point, zkVec3(20, 0, 0), "at the body's origin");
        }
    }
    // This list is never cleared in the loop, so one check covers all three rounds.
    EXPECT_TRUE(outside.pushes.empty());
}

TEST_F(ForceFieldTest, APlayerInNoclipIsLeftAlone) {
    RecordingPhysics crate;
    Body("crate", zkVec3(0, 10, 0), crate);
    gameLocal.SpawnPlayer(0);
    // Client 0's player sits in entity slot 0. The cast keeps a null pointer null, so the
    // assertion after it still catches a failed spawn.
    auto* player = static_cast<zkPlayer*>(gameLocal.entities[0]);
    ASSERT_NE(player, nullptr);
    RecordingPhysics playerPushes;
    Record(player, zkVec3(0, -10, 0), playerPushes);
    zkForce_Field field;
    GiveVolume(field);
    field.SetUniform(zkVec3(1, 0, 0));

    player->noclip = true;
    field.Evaluate(0);
    EXPECT_TRUE(playerPushes.pushes.empty()) << "noclip";
    // The crate shows that the field did run, so the player's empty list comes from noclip and not
    // from an evaluation that did nothing.
    EXPECT_EQ(crate.pushes.size(), 1u);
    player->noclip = false;
    field.Evaluate(0);
    // Nothing was recorded under noclip and the list was not cleared, so the single push belongs
    // to this second evaluation.
    EXPECT_EQ(playerPushes.pushes.size(), 1u);
    player->SetPhysics(nullptr);
}

TEST_F(ForceFieldTest, SelectiveFieldsChooseByPhysicsClassAndBothFlagsSkipTheNoclipTest) {
    RecordingPhysics crate;
    Body("crate", zkVec3(0, 10, 0), crate);
    // The recorder derives from the monster physics class here, and from the player class below,
    // because the selection looks at the physics object and not at the entity.
    Recording<zkPhysics_Monster> monster;
    Body("monster", zkVec3(10, 0, 0), monster);
    gameLocal.SpawnPlayer(0);
    auto* player = static_cast<zkPlayer*>(gameLocal.entities[0]);
    ASSERT_NE(player, nullptr);
    Recording<zkPhysics_Player> playerPushes;
    Record(player, zkVec3(0, -10, 0), playerPushes);
    zkForce_Field field;
    GiveVolume(field);
    field.SetUniform(zkVec3(1, 0, 0));
    // Expected push counts for each flag combination. With both flags set the player alone is
    // pushed, even in noclip, and the monster is not: the result is neither the union of the two
    // flags nor an empty set. With only the player flag, noclip still shields the player; with no
    // flag, crate and monster are pushed and the noclip player is left out.
    const struct {
        bool playerOnly;
        bool monsterOnly;
        bool noclip;
        size_t crate, monster, player;
    } cases[] = {
        {true, false, false, 0, 0, 1},
        {true, false, true, 0, 0, 0},
        {true, true, true, 0, 0, 1},
        {false, true, true, 0, 1, 0},
        {false, false, true, 1, 1, 0},
    };
    for (const auto& c : cases) {
        crate.pushes.clear();
        monster.pushes.clear();
        playerPushes.pushes.clear();
        field.playerOnly = c.playerOnly;
        field.monsterOnly = c.monsterOnly;
        player->noclip = c.noclip;
        field.Evaluate(0);
        const std::string what = std::string("player only ") + (c.playerOnly ? "1" : "0") + ", monster only " +
                                 (c.monsterOnly ? "1" : "0") + ", noclip " + (c.noclip ? "1" : "0");
        EXPECT_EQ(crate.pushes.size(), c.crate) << what;
        EXPECT_EQ(monster.pushes.size(), c.monster) << what;
        EXPECT_EQ(playerPushes.pushes.size(), c.player) << what;
    }
    player->SetPhysics(nullptr);
}

TEST_F(ForceFieldTest, ARandomTwistMovesThePointAcrossTheStoredDirection) {
    RecordingPhysics inside;
    Body("inside", zkVec3(0, 0, 10), inside);
    zkForce_Field field;
    GiveVolume(field);
    field.SetUniform(zkVec3(0, 0, 3));
    field.SetExplosion(3.0f);
    field.SetRandomTorque(2.0f);
    // The generator's state is saved before the evaluation so that the number of draws can be
    // worked out afterwards.
    const unsigned int before = gameLocal.random;
    field.Evaluate(0);
    ASSERT_EQ(inside.pushes.size(), 1u);
    ExpectNear(inside.pushes[0].value, zkVec3(0, 0, 3), "the stored direction, not the explosion's");
    // The twist shifts the point of attack, not the force: the arm is the offset of that point
    // from the body's origin.
    const zkVec3 arm = inside.pushes[0].point - zkVec3(0, 0, 10);
    // The torque value of 2 bounds the length of the arm; the small excess allows for float
    // rounding.
    EXPECT_LE(arm.Length(), 2.0f + 1e-4f);
    EXPECT_NEAR(arm.z, 0.0f, 1e-5f) << "across the direction";
    // Each draw advances the state to state * 69069 + 1, wrapping as unsigned arithmetic does.
    // Nesting that three times gives the state after three draws, so an extra or a missing draw
    // changes the result.
    const unsigned int step = 69069u;
    EXPECT_EQ(gameLocal.random, ((before * step + 1u) * step + 1u) * step + 1u) << "three draws for the twist";
}

TEST_F(ForceFieldTest, TheSaveRecordKeepsTheFieldAndRefusesUnknownTypes) {
    // Declared outside the block so that the stream outlives the file and the savegame that
    // produced it.
    std::string bytes;
    {
        zkForce_Field field;
        field.SetUniform(zkVec3(0, 0, -9));
        field.applyType = zkForce_Field::FORCEFIELD_APPLY_IMPULSE;
        field.monsterOnly = true;
        field.SetRandomTorque(0.5f);
        GiveVolume(field);
        zkFile_Memory file("save");
        zkSaveGame savefile(&file);
        // Trace models come first, then the object list, then the field. The restore below reads
        // in this same order, and any change here must be made there too.
        zkClipModel::SaveTraceModels(&savefile);
        savefile.WriteObjectList();
        field.Save(&savefile);
        // The length is passed explicitly because the binary stream contains zero bytes that would
        // end a plain C string.
        bytes.assign(file.GetDataPtr(), file.Length());
    }
    const auto restore = [](const std::string& stream, zkForce_Field& field) {
        zkFile_Memory file("save", stream.data(), static_cast<int>(stream.size()));
        zkRestoreGame savefile(&file);
        zkClipModel::RestoreTraceModels(&savefile);
        savefile.CreateObjects();
        field.Restore(&savefile);
        // Nothing left over means that Restore consumed exactly as many bytes as Save wrote.
        EXPECT_EQ(savefile.BytesLeft(), 0);
    };
    {
        zkForce_Field field;
        restore(bytes, field);
        EXPECT_EQ(field.GetMagnitude(), 9.0f);
        EXPECT_EQ(field.GetDir(), zkVec3(0, 0, -1));
        EXPECT_EQ(field.applyType, zkForce_Field::FORCEFIELD_APPLY_IMPULSE);
        EXPECT_TRUE(field.monsterOnly);
        ASSERT_NE(field.GetClipModel(), nullptr);
        EXPECT_EQ(field.GetClipModel()->GetBounds().max, zkVec3(32, 32, 32));
    }
    // The type sits right after the trace-model cache and the object list, the apply type after it.
    for (int field_offset : {0, 4}) {
        // Each round damages a fresh copy, so only one of the two values is bad at a time.
        std::string damaged = bytes;
        zkFile_Memory probe("save", bytes.data(), static_cast<int>(bytes.size()));
        zkRestoreGame reader(&probe);
        zkClipModel::RestoreTraceModels(&reader);
        reader.CreateObjects();
        // The position is found by reading the two leading sections and subtracting what is left
        // from the total size, so the test does not depend on how long those sections are.
        const size_t at = bytes.size() - static_cast<size_t>(reader.BytesLeft()) + field_offset;
        const int bad = 7;
        // Overwrites four bytes in place, so the stream keeps its length and only the value
        // differs.
        damaged.replace(at, 4, reinterpret_cast<const char*>(&bad), 4);
        zkForce_Field field;
        try {
            restore(damaged, field);
            // Reached only if Restore returns normally; the exception jumps past it.
            ADD_FAILURE() << "accepted a bad value at " << field_offset;
        } catch (const zkException& error) {
            EXPECT_NE(std::string(error.error).find("zkForce_Field::Restore: bad field type"), std::string::npos)
                << error.error;
        }
    }
}

TEST_F(ForceSpringTest, StretchedAndCompressedSpringsPushTheEndsAlongTheLine) {
    RecordingPhysics a;
    RecordingPhysics b;
    zkEntity* first = Body("a", zkVec3(0, 0, 0), a);
    zkEntity* second = Body("b", zkVec3(10, 0, 0), b);
    // The force grows with the square of the length difference. Ends 10 apart with rest length 4
    // are stretched by 6, so 2 * 6 * 6 = 72; with rest length 14 they are compressed by 4, so 3 *
    // 4 * 4 = 48 the other way.
    const struct {
        float restLength;
        float stiffness;
        zkVec3 onFirst;
    } cases[] = {
        {4.0f, 2.0f, zkVec3(72, 0, 0)},     // stretched by 6: pulled together
        {14.0f, 3.0f, zkVec3(-48, 0, 0)},   // compressed by 4: pushed apart
        {10.0f, 3.0f, zkVec3(0, 0, 0)},     // at rest length
    };
    for (const auto& c : cases) {
        a.pushes.clear();
        b.pushes.clear();
        zkForce_Spring spring;
        // Stretch and compression share one stiffness, so the sign comes from the length
        // difference alone. Damping is 0 to keep velocities out of the result.
        spring.InitSpring(c.stiffness, c.stiffness, 0.0f, c.restLength);
        spring.SetEndpoints(first, 0, vec3Zero, second, 0, vec3Zero);
        spring.Evaluate(0);
        // A spring at rest length still pushes each end once, with a zero force.
        ASSERT_EQ(a.pushes.size(), 1u);
        ASSERT_EQ(b.pushes.size(), 1u);
        ExpectNear(a.pushes[0].value, c.onFirst, "first end");
        ExpectNear(b.pushes[0].value, zkVec3(0, 0, 0) - c.onFirst, "second end");
        ExpectNear(b.pushes[0].point, zkVec3(10, 0, 0), "at the second end");
    }
    zkForce_Spring slack;
    // The ends are 10 apart and the rest length is 4, so the spring is stretched and the
    // compression stiffness of 5 plays no part. Unlike the rest-length row, no call is made at
    // all.
    slack.InitSpring(0.0f, 5.0f, 0.0f, 4.0f);
    slack.SetEndpoints(first, 0, vec3Zero, second, 0, vec3Zero);
    a.pushes.clear();
    slack.Evaluate(0);
    EXPECT_TRUE(a.pushes.empty()) << "no stretch stiffness, no force";

    // Both ends at one place with no rest length: no direction, no damping term, no force.
    zkForce_Spring together;
    together.InitSpring(2.0f, 3.0f, 0.5f, 0.0f);
    // Both ends are the same entity at the same offset, which makes the distance zero and leaves
    // no line to normalize. An exact compare with zero would also fail on a NaN.
    together.SetEndpoints(first, 0, vec3Zero, first, 0, vec3Zero);
    a.pushes.clear();
    together.Evaluate(0);
    ASSERT_EQ(a.pushes.size(), 2u) << "each end is pushed";
    for (const auto& push : a.pushes) {
        EXPECT_EQ(push.value, vec3Zero);
    }
}

TEST_F(ForceSpringTest, DampingResistsTheEndsSeparatingAndFixedEndsGetNothing) {
    RecordingPhysics a;
    RecordingPhysics b;
    zkEntity* first = Body("a", zkVec3(0, 0, 0), a);
    zkEntity* second = Body("b", zkVec3(10, 0, 0), b);
    b.pointVelocity = zkVec3(5, 0, 0);
    zkForce_Spring spring;
    // The rest length equals the distance of 10, so the spring term vanishes and only damping is
    // left: 2 times the separation speed 5 gives 10.
    spring.InitSpring(1.0f, 1.0f, 2.0f, 10.0f);
    spring.SetEndpoints(first, 0, vec3Zero, second, 0, vec3Zero);
    spring.Evaluate(0);
    ASSERT_EQ(a.pushes.size(), 1u);
    ExpectNear(a.pushes[0].value, zkVec3(10, 0, 0), "drawn after the receding end");
    ExpectNear(b.pushes[0].value, zkVec3(-10, 0, 0), "held back");

    zkForce_Spring anchored;
    anchored.InitSpring(1.0f, 1.0f, 0.0f, 0.0f);
    // With no entity the offset is a point in the world. The distance is 3 and the rest length 0,
    // so the pull is 1 * 3 * 3 = 9 towards it, and only the entity's end records a push.
    anchored.SetEndpoints(first, 0, vec3Zero, nullptr, 0, zkVec3(0, 0, 3));
    a.pushes.clear();
    anchored.Evaluate(0);
    ASSERT_EQ(a.pushes.size(), 1u);
    ExpectNear(a.pushes[0].value, zkVec3(0, 0, 9), "pulled towards the world point");

    zkForce_Spring together;
    // InitSpring is not called, so this runs on the values the constructor gives a spring.
    together.SetEndpoints(first, 0, vec3Zero, first, 0, vec3Zero);
    a.pushes.clear();
    together.Evaluate(0);
    ASSERT_EQ(a.pushes.size(), 2u) << "both ends, one place";
    EXPECT_EQ(a.pushes[0].value, vec3Zero);
    EXPECT_EQ(a.pushes[1].value, vec3Zero);
}

TEST_F(ForceSpringTest, RemovedEntitiesFreeTheirEndsAndTheRecordKeepsTheHandles) {
    RecordingPhysics a;
    RecordingPhysics b;
    zkEntity* first = Body("a", zkVec3(0, 0, 0), a);
    zkEntity* second = Body("b", zkVec3(10, 0, 0), b);
    zkForce_Spring spring;
    spring.SetEndpoints(first, 2, zkVec3(1, 2, 3), second, 0, vec3Zero);
    const int firstHandle = spring.GetHandle(0);
    // Handle 0 stands for a free end, as the checks after RemoveEntity show.
    EXPECT_NE(firstHandle, 0);

    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        spring.Save(&savefile);
    }
    // Four 4-byte values for the spring, then for each end a handle, a body id and a three-float
    // offset: 16 + 2 * 20 = 56 bytes.
    ASSERT_EQ(file.Length(), 4 * 4 + 2 * (4 + 4 + 12));
    zkForce_Spring restored;
    {
        zkFile_Memory in("save", file.GetDataPtr(), file.Length());
        zkRestoreGame savefile(&in);
        restored.Restore(&savefile);
    }
    // The handles come back as numbers, so the record is compared without looking up the entities.
    EXPECT_EQ(restored.GetHandle(0), firstHandle);
    EXPECT_EQ(restored.GetHandle(1), spring.GetHandle(1));

    // Only the end that belongs to the given entity is freed; the other keeps its handle.
    spring.RemoveEntity(second);
    EXPECT_EQ(spring.GetHandle(1), 0);
    EXPECT_EQ(spring.GetHandle(0), firstHandle);
    // The entity and its recorder are detached from each other in both directions before the
    // delete, so neither keeps a pointer to the other.
    first->SetPhysics(nullptr);
    a.SetSelf(nullptr);
    delete first;
    // With null, the call frees an end whose entity is already gone, so a caller needs no pointer
    // to the deleted entity.
    spring.RemoveEntity(nullptr);
    EXPECT_EQ(spring.GetHandle(0), 0) << "a handle that no longer resolves is freed";
    second->SetPhysics(nullptr);
}

// A force-field entity whose map entity has no model of its own gives its
// field no volume, and a save may bring the field's physics back without its
// clip model: such a field pushes and touches nothing, in any build.
TEST_F(ForceFieldTest, AFieldWithoutItsVolumePushesAndTouchesNothing) {
    RecordingPhysics inside;
    Body("inside", zkVec3(0, 0, 10), inside);
    zkForce_Field field;
    // The field has a direction and a strength, so the missing volume is the only reason for the
    // body to stay untouched.
    field.SetUniform(zkVec3(1, 0, 0));
    field.Evaluate(0);
    EXPECT_TRUE(inside.pushes.empty());
    wqPhysics_StaticForceField physics;
    // Contacts need the volume as well: without it the evaluation reports none and the count stays
    // at zero.
    EXPECT_FALSE(physics.EvaluateContacts());
    EXPECT_EQ(physics.GetNumContacts(), 0);
}

}  // namespace
