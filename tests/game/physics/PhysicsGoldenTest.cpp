// Goldens of the physics streams: a static object following a moving,
// turning master frame by frame with its snapshot each frame, and the save
// records of the static, several-piece, contact-keeping and force classes.
// Nothing in them may depend on an address or on the build: the test and
// release builds produce the same bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "baselib/file/File_Memory.h"
#include "baselib/math/Angles.h"
#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/forces/Force_Field.h"
#include "game/physics/forces/Force_Spring.h"
#include "game/physics/Physics_Base.h"
#include "game/physics/Physics_StaticForceField.h"
#include "game/physics/Physics_StaticMulti.h"
#include "tests/game/physics/CollisionWorldFixture.h"

namespace {

// Runs physics objects through fixed scenes and compares text made from their state with stored
// golden files. One test moves a master for eight frames and logs the bound rider's pose and
// snapshot after each. The other fills one object of each class and dumps the save file they write
// one after another. Floats go into the text as raw bit patterns and buffers as hex, so a
// difference in a single bit fails the comparison.
constexpr size_t HEX_LINE_BYTES = 64;

// Starts a new line after 64 bytes (128 digits) and after the last byte. The two conditions share
// one test, so exactly 64 bytes end in one newline, not two; no bytes give an empty string.
std::string HexLines(const uint8_t* data, size_t size) {
    std::string text;
    char digits[3];
    for (size_t i = 0; i < size; i++) {
        std::snprintf(digits, sizeof(digits), "%02x", data[i]);
        text += digits;
        if ((i + 1) % HEX_LINE_BYTES == 0 || i + 1 == size) {
            text += '\n';
        }
    }
    return text;
}

// Copies the bits rather than printing a decimal, so nothing is rounded away: 1.0f gives "
// 3f800000", and 0.0f and -0.0f differ.
std::string Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    char text[12];
    std::snprintf(text, sizeof(text), " %08x", bits);
    return text;
}

// Gives twelve words, the origin's three and then the axis row by row. The golden file depends on
// this order.
std::string Placement(const zkVec3& origin, const zkMat3& axis) {
    std::string text;
    for (int i = 0; i < 3; i++) {
        text += Bits(origin[i]);
    }
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            text += Bits(axis[i][j]);
        }
    }
    return text;
}

class PhysicsGolden : public CollisionWorldTest {
protected:
    void SetUp() override {
        CollisionWorldTest::SetUp();
        StartRoom();
    }

    zkEntity* Crate(const char* name, const zkVec3& origin, float half) {
        zkEntity* ent = SpawnNamed(name);
        ent->GetPhysics()->SetOrigin(origin);
        GiveBox(ent, zkBounds(zkVec3(-half, -half, -half), zkVec3(half, half, half)), 1);
        return ent;
    }
};

TEST_F(PhysicsGolden, AStaticObjectFollowingItsMasterGivesTheSamePlacementsAndSnapshots) {
    zkEntity* master = Crate("master", zkVec3(0, 0, 0), 8.0f);
    zkEntity* rider = Crate("rider", zkVec3(20, 5, -3), 4.0f);
    rider->GetPhysics()->SetAxis(zkAngles(10, 20, 30).ToMat3());
    rider->Bind(master, true);
    rider->GetPhysics()->SetMaster(master, true);
    std::string run;
    // The master is placed before the rider is evaluated, so each line shows the rider following
    // this frame's pose. By frame 8 the master stands at (24, 8, 4).
    for (int frame = 1; frame <= 8; frame++) {
        const float t = static_cast<float>(frame);
        master->GetPhysics()->SetOrigin(zkVec3(3.0f * t, 1.0f * t, 0.5f * t));
        master->GetPhysics()->SetAxis(zkAngles(5.0f * t, 17.0f * t, -3.0f * t).ToMat3());
        const bool changed = rider->GetPhysics()->Evaluate(zkPhysics::PHYSICS_FRAME_MSEC,
                                                           frame * zkPhysics::PHYSICS_FRAME_MSEC);
        run += "frame " + std::to_string(frame) + (changed ? " moved" : " still") +
               Placement(rider->GetPhysics()->GetOrigin(), rider->GetPhysics()->GetAxis()) + "\n";
        // Buffer, message and delta are new in each frame, and the delta gets no base message, so
        // no frame's bytes carry over into the next. Only the bytes written, not all 256, reach
        // the text.
        uint8_t storage[256] = {};
        zkBitMsg message;
        message.Init(storage, sizeof(storage));
        message.RestartWriting();
        zkBitMsgDelta delta;
        delta.InitWriting(nullptr, nullptr, &message);
        rider->GetPhysics()->WriteToSnapshot(delta);
        run += HexLines(storage, static_cast<size_t>(message.GetSize()));
    }
    EXPECT_EQ(run, ReadTestData("game/physics/static_master_run.txt"));
}

TEST_F(PhysicsGolden, TheSaveRecordsOfThePhysicsAndForceClassesKeepTheirBytes) {
    zkEntity* crate = Crate("crate", zkVec3(30, 0, -120), 8.0f);
    zkEntity* owner = SpawnNamed("owner");

    zkPhysics_StaticMulti pieces;
    pieces.SetSelf(owner);
    // Each piece gets its own size and place, x 0, 10 and 20, so pieces swapped or dropped in the
    // record change the bytes.
    for (int i = 0; i < 3; i++) {
        pieces.SetClipModel(new zkClipModel(Box(2.0f + static_cast<float>(i))), 1.0f, i);
        pieces.SetOrigin(zkVec3(10.0f * static_cast<float>(i), -20, -100), i);
    }
    pieces.SetAxis(zkAngles(0, 30, 0).ToMat3(), -1);

    zkPhysics_Base resting;
    resting.SetSelf(owner);
    resting.SetClipMask(1);
    resting.SetGravity(zkVec3(0, 0, -1066));
    zkClipModel onCrate(Box(4.0f));
    onCrate.SetPosition(zkVec3(30, 0, -108), mat3Identity);
    resting.AddGroundContacts(&onCrate);
    // Without a contact the record would not cover the contact list, so the test stops here rather
    // than compare it.
    ASSERT_GT(resting.GetNumContacts(), 0);
    resting.AddContactEntity(crate);

    wqPhysics_StaticForceField barrier;
    barrier.SetSelf(owner);
    barrier.SetClipBox(zkBounds(zkVec3(-8, -8, -8), zkVec3(8, 8, 8)), 1.0f);
    barrier.SetOrigin(zkVec3(30, 0, -96));
    barrier.EvaluateContacts();

    zkForce_Spring spring;
    spring.InitSpring(50.0f, 25.0f, 0.5f, 12.0f);
    // One end has an entity and the other has none, so the record covers both kinds of reference.
    spring.SetEndpoints(crate, 0, zkVec3(1, 2, 3), nullptr, 0, zkVec3(-4, 5, 6));
    zkForce_Field field;
    field.SetUniform(zkVec3(0, 300, 400));
    field.SetRandomTorque(0.25f);
    field.SetClipModel(new zkClipModel(Box(32.0f)));

    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        // Both entities are entered before the object list is written, and the list comes before
        // the records of the objects that refer to them. The golden holds the bytes in this order.
        savefile.AddObject(owner);
        savefile.AddObject(crate);
        zkClipModel::SaveTraceModels(&savefile);
        savefile.WriteObjectList();
        pieces.Save(&savefile);
        resting.Save(&savefile);
        owner->defaultPhysics.Save(&savefile);
        barrier.Save(&savefile);
        spring.Save(&savefile);
        field.Save(&savefile);
    }
    const std::string hex =
        HexLines(reinterpret_cast<const uint8_t*>(file.GetDataPtr()), static_cast<size_t>(file.Length()));
    EXPECT_EQ(hex, ReadTestData("game/physics/physics_save.hex"));
    // Contacts and the barrier's clip model are dropped while the crate and the owner still exist,
    // before the local physics objects are destroyed.
    resting.ClearContacts();
    barrier.ClearContacts();
    barrier.SetClipModel(nullptr, 1.0f);
}

}  // namespace
