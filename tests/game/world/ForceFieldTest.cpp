// Force fields and springs in the hall: the mode and apply type the keys
// choose, the volume taken from the entity, switching on, off and pulsed,
// aiming at a target, a crate tossed by a field, springs linked to their
// ends (or the world), their drawn line and what a save keeps.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/file/File_Memory.h"
#include "game/world/ForceField.h"
#include "game/entity/EntityEventDefs.h"
#include "game/props/Moveable.h"
#include "game/world/WorldSpawn.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/Event.h"
#include "tests/game/physics/MoverFixture.h"

namespace {

// Runs on the hall map, with helpers that spawn fields and crates, step time in whole frames and
// pass a save through memory. After a load the tests look entities up by name again, because
// pointers taken before it belong to the replaced world.
class ForceFields : public MoverWorld {
protected:
    const char* MapName() const override { return "maps/hall"; }

    // The keys come in by value, so adding the volume leaves the caller's table as it was. The box
    // is 128 units wide on each axis around the field's origin: a field at x 0 reaches from -64 to
    // 64.
    zkForceField* Field(Keys keys) {
        keys.push_back({"mins", "-64 -64 -64"});
        keys.push_back({"maxs", "64 64 64"});
        return Spawn<zkForceField>(keys);
    }

    zkMoveable* Crate(const char* name, const char* origin) {
        // Never dormant: the hall has no player to see the crates.
        return Spawn<zkMoveable>(
            {{"name", name}, {"clipmodel", "models/test_box8"}, {"origin", origin}, {"neverDormant", "1"}});
    }

    void Frames(int count) {
        for (int i = 0; i < count; i++) {
            Frame();
        }
    }

    // Stops at the first frame whose time is not before the given one, so the clock may end up
    // somewhat past it. Tests that use this need a margin around the moment they check.
    void RunUntil(int time) {
        while (gameLocal.time < time) {
            Frame();
        }
    }

    // The length is passed along with the pointer because a save is binary, and a zero byte would
    // otherwise end the string early.
    std::string Save() {
        zkFile_Memory file("save");
        gameLocal.WriteSaveGame(&file);
        return std::string(file.GetDataPtr(), file.Length());
    }

    // Turns both ways a load can fail into text: a false result gives "load refused", a thrown
    // zkException gives its message. An empty string means the load worked, so a failing assertion
    // prints the reason.
    std::string LoadOverTheHall(const std::string& bytes) {
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        try {
            return gameLocal.InitFromSaveGame("maps/hall", &renderWorld, &soundWorld, &file) ? "" : "load refused";
        } catch (const zkException& error) {
            return error.error;
        }
    }

    // Compares whole lines, so the caller has to build the text with the same number format the
    // fake render world uses.
    size_t Drawn(const std::string& line) const {
        return static_cast<size_t>(std::count(renderWorld.drawn.begin(), renderWorld.drawn.end(), line));
    }
};

// Each row differs in one choice. With both applyForce and applyImpulse set, force wins;
// applyForce "0" counts as not set and leaves velocity. The vector "30 40 0" is split into its
// length, sqrt(900 + 1600) = 50, and the direction (0.6, 0.8, 0). Without any mode key the field
// is uniform with magnitude 0, yet its direction is still the unit vector (0, 0, 1).
TEST_F(ForceFields, TheFirstModeKeyPresentWinsAndVelocityIsTheDefaultApplyType) {
    const struct {
        Keys keys;
        int type;
        float magnitude;
        zkVec3 dir;
        int applyType;
    } cases[] = {
        {{{"uniform", "0 0 200"}, {"explosion", "50"}}, zkForce_Field::FORCEFIELD_UNIFORM, 200.0f, zkVec3(0, 0, 1),
         zkForce_Field::FORCEFIELD_APPLY_VELOCITY},
        {{{"explosion", "50"}, {"applyForce", "1"}, {"applyImpulse", "1"}}, zkForce_Field::FORCEFIELD_EXPLOSION, 50.0f,
         zkVec3(0, 0, 1), zkForce_Field::FORCEFIELD_APPLY_FORCE},
        {{{"implosion", "30"}, {"applyImpulse", "1"}}, zkForce_Field::FORCEFIELD_IMPLOSION, 30.0f, zkVec3(0, 0, 1),
         zkForce_Field::FORCEFIELD_APPLY_IMPULSE},
        {{{"uniform", "30 40 0"}, {"applyForce", "0"}}, zkForce_Field::FORCEFIELD_UNIFORM, 50.0f,
         zkVec3(0.6f, 0.8f, 0), zkForce_Field::FORCEFIELD_APPLY_VELOCITY},
        {{}, zkForce_Field::FORCEFIELD_UNIFORM, 0.0f, zkVec3(0, 0, 1), zkForce_Field::FORCEFIELD_APPLY_VELOCITY},
    };
    for (const auto& c : cases) {
        const zkForce_Field& field = Field(c.keys)->GetForceField();
        EXPECT_EQ(field.GetFieldType(), c.type);
        EXPECT_FLOAT_EQ(field.GetMagnitude(), c.magnitude);
        EXPECT_TRUE(field.GetDir().Compare(c.dir, 1e-5f)) << field.GetDir().ToString();
        EXPECT_EQ(field.applyType, c.applyType);
    }
}

// After spawning, the box built from mins and maxs belongs to the force field, and the entity's
// physics is left with the shared default clip model.
TEST_F(ForceFields, TheVolumeMovesFromTheEntityToTheField) {
    zkForceField* field = Field({{"playerOnly", "1"}});
    EXPECT_EQ(field->GetPhysics()->GetClipModel(), gameLocal.clip.DefaultClipModel()) << "no own clip model";
    ASSERT_NE(field->GetForceField().GetClipModel(), nullptr);
    EXPECT_EQ(field->GetForceField().GetClipModel()->GetBounds().max, zkVec3(64, 64, 64));
    EXPECT_TRUE(field->GetForceField().playerOnly);
    EXPECT_FALSE(field->GetForceField().monsterOnly);
    EXPECT_FALSE(field->IsOn()) << "off without start_on";
    EXPECT_TRUE(Field({{"start_on", "1"}})->IsOn());
}

// A wait of 0.5 means 500 ms after the activation. The checks at 450 and 550 ms leave room on both
// sides because time advances in whole frames.
TEST_F(ForceFields, AWaitPulsesTheFieldAndWithoutOneTheStateStays) {
    zkForceField* pulsed = Field({{"wait", "0.5"}});
    zkForceField* plain = Field({});
    // The cast gives the event argument the entity pointer type; a bare nullptr has a type of its
    // own. Activation has to work without an activator.
    pulsed->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    plain->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_TRUE(pulsed->IsOn());
    EXPECT_TRUE(plain->IsOn());
    const int activated = gameLocal.time;
    RunUntil(activated + 450);
    EXPECT_TRUE(pulsed->IsOn());
    RunUntil(activated + 550);
    EXPECT_FALSE(pulsed->IsOn()) << "back off after half a second";
    EXPECT_TRUE(plain->IsOn());
    plain->ProcessEvent(zkEventDef::FindEvent("Toggle"));
    EXPECT_FALSE(plain->IsOn());
}

// Aiming replaces both the mode and the strength. From (0 0 0) to the target at (0 30 40) the
// distance is 50, which becomes the magnitude in place of the explosion's 75, and the direction is
// (0, 0.6, 0.8). Without a target the event must leave the field alone.
TEST_F(ForceFields, FindTargetsAimsAUniformFieldAtTheFirstTargetAndKeepsTheModeWithoutOne) {
    zkForceField* lonely = Field({{"explosion", "75"}});
    lonely->ProcessEvent(&EV_FindTargets);
    EXPECT_EQ(lonely->GetForceField().GetFieldType(), zkForce_Field::FORCEFIELD_EXPLOSION);
    EXPECT_FLOAT_EQ(lonely->GetForceField().GetMagnitude(), 75.0f);

    // Serves only as a named point to aim at; the target has to exist by the time the aiming field
    // handles its event.
    Spawn<zkForceField>({{"name", "aim"}, {"origin", "0 30 40"}});
    zkForceField* aimed = Field({{"explosion", "75"}, {"target", "aim"}, {"origin", "0 0 0"}});
    aimed->ProcessEvent(&EV_FindTargets);
    EXPECT_EQ(aimed->GetForceField().GetFieldType(), zkForce_Field::FORCEFIELD_UNIFORM);
    EXPECT_FLOAT_EQ(aimed->GetForceField().GetMagnitude(), 50.0f);
    EXPECT_TRUE(aimed->GetForceField().GetDir().Compare(zkVec3(0, 0.6f, 0.8f), 1e-5f));
}

// The field spans -64 to 64 in x and y, so the crate at 100, 100 lies outside it and shows that
// the push stops at the volume.
TEST_F(ForceFields, AFieldThatIsOnTossesACrateInsideItAndLeavesOneOutside) {
    zkMoveable* inside = Crate("inside", "0 0 -100");
    zkMoveable* outside = Crate("outside", "100 100 -100");
    // Gives both crates time to settle before the field exists, so that later movement of the
    // outer one can't be put down to its fall.
    Frames(30);
    const zkVec3 outsideRest = outside->GetPhysics()->GetOrigin();
    Field({{"uniform", "0 0 400"}, {"origin", "0 0 -100"}, {"start_on", "1"}});
    Frame();
    EXPECT_GT(inside->GetPhysics()->GetLinearVelocity().z, 300.0f);
    // Read after the first push, so the rise measured below comes from the crate travelling on
    // over the next five frames.
    const float insideRest = inside->GetPhysics()->GetOrigin().z;
    Frames(5);
    EXPECT_GT(inside->GetPhysics()->GetOrigin().z, insideRest + 20.0f);
    EXPECT_TRUE(outside->GetPhysics()->GetOrigin().Compare(outsideRest, 0.5f));
}

// The field is switched on by an event rather than by start_on, so the restored state has to come
// from the save and can't be had by reading the spawn keys again.
TEST_F(ForceFields, AFieldComesBackFromASaveWithItsModeAndVolume) {
    zkForceField* field = Field({{"name", "fan"}, {"uniform", "0 300 0"}, {"applyImpulse", "1"}, {"randomTorque", "2"}});
    field->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    const std::string saved = Save();
    ASSERT_EQ(LoadOverTheHall(saved), "");
    // The entity from before the load must not be used here, so the field is found by name.
    auto* back = static_cast<zkForceField*>(gameLocal.FindEntity("fan"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetForceField().GetFieldType(), zkForce_Field::FORCEFIELD_UNIFORM);
    EXPECT_FLOAT_EQ(back->GetForceField().GetMagnitude(), 300.0f);
    EXPECT_EQ(back->GetForceField().applyType, zkForce_Field::FORCEFIELD_APPLY_IMPULSE);
    ASSERT_NE(back->GetForceField().GetClipModel(), nullptr);
    EXPECT_TRUE(back->IsOn());
    // One more frame proves that the restored field can run, not just that its values can be read.
    Frame();
}

// The ends are looked up in an event after spawning, so Spawn succeeds and the error is thrown
// while events are serviced.
TEST_F(ForceFields, ASpringNamingAMissingEntityStopsTheMap) {
    const struct {
        const char* key;
        const char* message;
    } cases[] = {
        {"ent1", "zkSpring 'sp' at (0 0 0): cannot find first entity 'ghost'"},
        {"ent2", "zkSpring 'sp' at (0 0 0): cannot find second entity 'ghost'"},
    };
    for (const auto& c : cases) {
        zkSpring* spring = Spawn<zkSpring>({{"name", "sp"}, {c.key, "ghost"}});
        try {
            zkEvent::ServiceEvents();
            ADD_FAILURE() << "linked";
        } catch (const zkException& error) {
            EXPECT_STREQ(error.error, c.message);
        }
        // Both rows use the name 'sp', so the unlinked spring is deleted before the next one is
        // spawned.
        delete spring;
    }
}

// The loose crate starts at the same height with no spring and acts as the control: the test
// compares the two heights instead of relying on an exact position.
TEST_F(ForceFields, ASpringWithoutAFirstEntityHangsFromTheWorldAndDrawsItsLine) {
    zkMoveable* crate = Crate("weight", "0 0 -60");
    zkMoveable* loose = Crate("loose", "60 0 -60");
    zkSpring* spring =
        Spawn<zkSpring>({{"name", "sp"}, {"ent2", "weight"}, {"point1", "0 0 200"}, {"point2", "0 0 4"}});
    EXPECT_EQ(spring->GetSpring().GetHandle(0), 0) << "unlinked until its post-spawn event";
    Frame();
    EXPECT_EQ(spring->GetSpring().GetHandle(0), gameLocal.HandleOf(gameLocal.worldEntity));
    EXPECT_EQ(spring->GetSpring().GetHandle(1), gameLocal.HandleOf(crate));
    const zkVec3 start(0, 0, 200);
    Frame();
    // point2 is given in the crate's own space, so it is turned by the crate's axis before its
    // origin is added. The position is read after the frame to match the line drawn in it.
    const zkVec3 end = crate->GetPhysics()->GetOrigin() + zkVec3(0, 0, 4) * crate->GetPhysics()->GetAxis();
    char line[160];
    std::snprintf(line, sizeof(line), "line 1 1 0 1 %g %g %g to %g %g %g", start.x, start.y, start.z, end.x, end.y,
                  end.z);
    EXPECT_GE(Drawn(line), 1u) << line;
    Frames(20);
    EXPECT_GT(crate->GetPhysics()->GetOrigin().z, loose->GetPhysics()->GetOrigin().z + 5.0f)
        << "the spring holds the crate up against its fall";
}

TEST_F(ForceFields, ASpringComesBackFromASaveLinkedToTheSameEnds) {
    Crate("left", "-50 0 -100");
    Crate("right", "50 0 -100");
    Spawn<zkSpring>({{"name", "band"}, {"ent1", "left"}, {"ent2", "right"}, {"id1", "0"}, {"point1", "1 2 3"},
                     {"point2", "4 5 6"}, {"restlength", "80"}});
    Frame();
    const std::string saved = Save();
    ASSERT_EQ(LoadOverTheHall(saved), "");
    auto* back = static_cast<zkSpring*>(gameLocal.FindEntity("band"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSpring().GetHandle(0), gameLocal.HandleOf(gameLocal.FindEntity("left")));
    EXPECT_EQ(back->GetSpring().GetHandle(1), gameLocal.HandleOf(gameLocal.FindEntity("right")));
    // Lines from before the load would still be in the list, so it is emptied to make the count
    // cover a single frame.
    renderWorld.drawn.clear();
    Frame();
    // rfind with position 0 matches only at the start, which makes this a prefix test; the end
    // points may differ without failing it.
    EXPECT_EQ(std::count_if(renderWorld.drawn.begin(), renderWorld.drawn.end(),
                            [](const std::string& s) { return s.rfind("line 1 1 0 1", 0) == 0; }),
              1)
        << "the restored spring draws again";
}

}  // namespace
