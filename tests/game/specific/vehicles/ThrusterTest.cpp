// Thrusters: the sound master keeps its smoke and starts the thrust sound
// once, a zero thrust stops it, the sound sits at the pilot's eye shifted
// against the thrust, and snapshots only take live handles and usable numbers.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "baselib/extras/BitPacking.h"
#include "game/entity/EntityScriptEvents.h"
#include "tests/game/specific/vehicles/VehicleFixture.h"
#include "tests/game/support/CarrySnapshot.h"

namespace {

using vehicletest::VehicleWorld;

// Drives a recording thruster by hand and checks what it does to its smoke, its thrust sound and
// its replicated state. A test starts the hall, spawns thrusters through SpawnThruster, which
// turns its arguments into spawn keys, and hands them a craft as owner, since the sound's position
// is worked out from that craft's view. TestThruster's sound overrides log the call and go no
// further, so the logs show exactly what SetThrust asked for. The snapshot tests either carry a
// state from one thruster to another or write the fields by hand, where order and bit widths must
// match what the thruster reads.
class Thrusters : public VehicleWorld {
protected:
    TestThruster* SpawnThruster(const char* name, bool master, float distance = 0.0f) {
        const std::string distanceText = std::to_string(distance);
        auto* thruster = SpawnClass<TestThruster>(
            {{"name", name}, {"soundmaster", master ? "1" : "0"}, {"soundDistance", distanceText.c_str()}});
        return thruster;
    }
};

TEST_F(Thrusters, TheSoundMasterKeepsItsSmokeAndStartsTheThrustSoundOnce) {
    StartHall();
    TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100));
    TestThruster* master = SpawnThruster("master", true);
    TestThruster* plain = SpawnThruster("plain", false);
    EXPECT_EQ(master->GetPhysics()->GetContents(-1), 0);
    for (TestThruster* t : {master, plain}) {
        t->SetOwner(craft);
        zkEntity* smoke = SpawnTarget(t == master ? "smoke_master" : "smoke_plain");
        t->ProcessEvent(&EV_AssignFx, smoke);
        ASSERT_EQ(t->GetFx(), smoke);
        // Turning the smoke off is what separates the two: the plain thruster gives up the entity
        // it was just assigned, the master still holds it afterwards.
        t->SetSmoke(false);
    }
    EXPECT_NE(master->GetFx(), nullptr);
    EXPECT_EQ(plain->GetFx(), nullptr);

    // Nothing has started yet, but a zero thrust still issues a stop, so the log holds one entry
    // before the first start.
    master->SetThrust(vec3Zero);
    EXPECT_FALSE(master->IsSoundPlaying());
    EXPECT_EQ(master->stops, (std::vector<int>{wqVehicle::CHANNEL_THRUST}));
    master->SetThrust(zkVec3(1, 0, 0));
    master->SetThrust(zkVec3(2, 0, 0));
    // An entry is the sound name, an at sign and the channel. The second thrust changes the vector
    // while the sound is already on, so it must add no second entry.
    EXPECT_EQ(master->starts, (std::vector<std::string>{"snd_thrust@22"}));
    EXPECT_TRUE(master->IsSoundPlaying());
    master->SetThrust(vec3Zero);
    EXPECT_FALSE(master->IsSoundPlaying());
    // A thruster that is not the master drops the vector itself as well as the sound, so its
    // thrust still reads zero.
    plain->SetThrust(zkVec3(1, 0, 0));
    EXPECT_TRUE(plain->starts.empty());
    EXPECT_EQ(plain->GetThrust(), vec3Zero);
}

TEST_F(Thrusters, TheThrustIsHeardAtThePilotsEyeShiftedAgainstTheThrust) {
    StartHall();
    TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100));
    // Turned by 90 degrees, the craft's forward axis lies along world +y. The thrust (5, 0, 0) is
    // in the craft's frame and so pushes towards +y, and a distance of 10 moves the sound to -10
    // on y. The thrust's length of 5 plays no part.
    craft->SetAxis(zkAngles(0, 90, 0).ToMat3());
    const zkVec3 eye = craft->GetViewOrigin();
    const struct {
        float distance;
        zkVec3 thrust;
        zkVec3 shift;   // world shift from the eye
    } cases[] = {
        {0.0f, zkVec3(5, 0, 0), vec3Zero},
        {10.0f, zkVec3(5, 0, 0), zkVec3(0, -10, 0)},
        {10.0f, vec3Zero, vec3Zero},
    };
    for (const auto& c : cases) {
        TestThruster* t = SpawnThruster("t", true, c.distance);
        // Placed well away from the eye, because GetSoundOrigin answers with an offset from the
        // thruster's own origin; the check adds that origin back.
        t->SetOrigin(zkVec3(50, 60, 70));
        t->SetOwner(craft);
        t->SetThrust(c.thrust);
        zkVec3 offset;
        zkMat3 axis;
        ASSERT_TRUE(t->GetSoundOrigin(offset, axis));
        EXPECT_TRUE((t->GetPhysics()->GetOrigin() + offset).Compare(eye + c.shift, 0.01f))
            << (t->GetPhysics()->GetOrigin() + offset).ToString();
        // The removal is queued first and carried out when the events are serviced, so the next
        // case can use the name "t" again.
        t->PostEventMS(&EV_Remove, 0);
        zkEvent::ServiceEvents();
    }
    TestThruster* orphan = SpawnThruster("orphan", true);
    zkVec3 offset;
    zkMat3 axis;
    EXPECT_FALSE(orphan->GetSoundOrigin(offset, axis));
}

TEST_F(Thrusters, SnapshotsCarryTheStateAndTakeOnlyLiveHandles) {
    StartHall();
    TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100));
    TestThruster* server = SpawnThruster("server", true, 12.0f);
    // The receiver begins as a non-master without owner, thrust or sound, so what it shows after
    // the carry came from the sender.
    TestThruster* client = SpawnThruster("client", false);
    server->SetOwner(craft);
    server->Setup(false, zkVec3(1, 2, 3), zkVec3(0, 0, -1));
    server->SetThrust(zkVec3(4, 0, 0));
    server->Hide();
    CarrySnapshot(*server, *client);
    EXPECT_EQ(client->GetOwner(), craft);
    EXPECT_TRUE(client->IsSoundMaster());
    EXPECT_TRUE(client->IsSoundPlaying());
    EXPECT_EQ(client->GetThrust(), zkVec3(4, 0, 0));
    EXPECT_TRUE(client->IsHidden());

    // The sender outlives its owner here. A new receiver is used because the earlier one was
    // already given that owner.
    craft->PostEventMS(&EV_Remove, 0);
    zkEvent::ServiceEvents();
    TestThruster* fresh = SpawnThruster("fresh", false);
    CarrySnapshot(*server, *fresh);
    EXPECT_EQ(fresh->GetOwner(), nullptr) << "a dead owner handle is not taken";
}

// A vector or the sound distance that is no number, infinite or absurd fails the read with the game error of a
// bad snapshot; sound ones are taken, and the thruster's sound sits where they put it on the next frame.
TEST_F(Thrusters, ASnapshotFloatThatIsNoUsableNumberFailsTheRead) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The defaults form a snapshot that reads without error. A case spoils one field of its own
    // copy, so a refusal can be pinned on that field.
    struct Sent {
        zkVec3 offset = zkVec3(1, 2, 3);
        zkVec3 direction = zkVec3(0, 0, -1);
        float distance = 10.0f;
        zkVec3 thrust = zkVec3(5, 0, 0);
    };
    const struct {
        const char* name;
        std::function<void(Sent&)> set;
        bool refused;
    } cases[] = {
        {"sound values", [](Sent&) {}, false},
        {"an offset that is no number", [&](Sent& s) { s.offset.x = nan; }, true},
        {"an infinite direction", [&](Sent& s) { s.direction.z = -inf; }, true},
        {"an absurd sound distance", [](Sent& s) { s.distance = 1e30f; }, true},
        {"a sound distance that is no number", [&](Sent& s) { s.distance = nan; }, true},
        {"a thrust that is no number", [&](Sent& s) { s.thrust.y = nan; }, true},
    };
    StartHall();
    TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100));
    craft->SetAxis(zkAngles(0, 90, 0).ToMat3());
    const zkVec3 eye = craft->GetViewOrigin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sent sent;
        c.set(sent);
        TestThruster* client = SpawnThruster("client", false);
        client->SetOrigin(zkVec3(50, 60, 70));
        const std::string error = SnapshotReadError([&] {
            // The fields carry no tags, so this sequence has to follow the thruster's read order
            // bit for bit. Floats go as raw 32-bit patterns, which lets a NaN or an infinity
            // through to the reader.
            ReadRawSnapshot(*client, [&](zkBitMsgDelta& msg) {
                client->WriteBindToSnapshot(msg);
                client->GetPhysics()->WriteToSnapshot(msg);
                msg.WriteBits(gameLocal.HandleOf(craft), 32);
                msg.WriteBits(0, 32);
                for (const zkVec3& v : {sent.offset, sent.direction}) {
                    for (int i = 0; i < 3; i++) {
                        msg.WriteBits(FloatBits(v[i]), 32);
                    }
                }
                msg.WriteBits(FloatBits(sent.distance), 32);
                msg.WriteBits(1, 1);
                msg.WriteBits(1, 1);
                for (int i = 0; i < 3; i++) {
                    msg.WriteBits(FloatBits(sent.thrust[i]), 32);
                }
                msg.WriteBits(0, 1);
            });
        });
        if (c.refused) {
            // The distance of 1e30 is finite and is refused with the same message, so the reader
            // holds values to a range as well as turning away NaN and infinity.
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(client->GetThrust(), sent.thrust);
            Frame();
            zkVec3 offset;
            zkMat3 axis;
            ASSERT_TRUE(client->GetSoundOrigin(offset, axis));
            EXPECT_TRUE((client->GetPhysics()->GetOrigin() + offset).Compare(eye + zkVec3(0, -10, 0), 0.01f))
                << "the sound distance shifts it against the thrust";
        }
        client->PostEventMS(&EV_Remove, 0);
        zkEvent::ServiceEvents();
    }
}

}  // namespace
