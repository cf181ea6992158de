// Figure vehicles in the room map, driven by a player's user command: the
// steering rate, motor velocity and force, the wheels slowed on the inner
// side, hinges turning back without a driver, the joints turned after the
// physics, dust on every eighth frame, the spawn errors, climbing in and
// out, and what a restored vehicle keeps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/decl/types/DeclParticle.h"
#include "game/actors/AFVehicle.h"
#include "game/edit/GameEdit.h"
#include "game/physics/af/AF_Hinge.h"
#include "game/physics/af/AF_Suspension.h"
#include "game/specific/player/Player.h"
#include "tests/game/actors/FigureDeviceFixture.h"
#include "tests/game/support/NamedDecl.h"

namespace {

// A chassis joint, the driver's eyes, a steering wheel and six wheel joints (the four-wheel
// figure leaves the middle two out), all hanging from the origin.
animtest::AnimSpec CarPose() {
    // Places are in model space with x forward and y to the left. The wheels sit 32 units before
    // and behind the middle and 24 to each side, 12 up. With the wheels' radius of 10 they end 2
    // units above the origin, so a car spawned at z = -127 starts with its wheels 3 units over the
    // floor.
    return FlatSkeleton({{"origin", 0, 0, 0},
                         {"chassis", 0, 0, 24},
                         {"eyes", 0, 0, 48},
                         {"steeringWheel", 16, 0, 36},
                         {"wheel_fl", 32, 24, 12},
                         {"wheel_fr", 32, -24, 12},
                         {"wheel_ml", 0, 24, 12},
                         {"wheel_mr", 0, -24, 12},
                         {"wheel_rl", -32, 24, 12},
                         {"wheel_rr", -32, -24, 12}});
}

std::string WheelBody(const char* name, const char* joint) {
    // The cylinder is modelled standing, 10 in radius and 8 wide, and the 90-degree roll lays its
    // axis across the car. At y = 24 the wheel reaches from 20 to 28, just beside the chassis box,
    // whose half width is 20. The contact motor pushes along x and the friction direction is y.
    return std::string("body \"") + name + "\" { joint \"" + joint + "\" mod orientation" +
           " model cylinder( ( -10, -10, -4 ), ( 10, 10, 4 ), 8 ) origin joint( " + joint + " )" +
           " angles ( 0, 0, 90 ) density 0.02 frictionDirection ( 0, 1, 0 ) contactMotorDirection ( 1, 0, 0 ) containedJoints \"" + joint + "\" }\n";
}

// Wheels slide on their contact motors instead of rolling: a steered wheel turns on a
// vertical hinge, the others are fixed to the chassis.
std::string SteeringHinge(const char* name, const char* body, const char* joint) {
    // The hinge stands at the wheel's own joint with a vertical axis. The vehicle finds it by name
    // through its "steeringHinge..." keys, so the names here and in the entity definitions have to
    // match.
    return std::string("hinge \"") + name + "\" { body1 \"" + body + "\" body2 \"chassis\" anchor joint( " + joint +
           " ) axis ( 0, 0, 1 ) }\n";
}

std::string FixedWheel(const char* name, const char* body) {
    // Holds a wheel rigidly to the chassis. These names also serve as constraints that exist but
    // are no hinge, which a spawn error test relies on.
    return std::string("fixed \"") + name + "\" { body1 \"" + body + "\" body2 \"chassis\" }\n";
}

// Builds the figure text for both cars. The chassis is declared first and drives the joint
// "origin": a figure needs a body that does, and WheelsOnChassis() counts on the chassis being
// body 0.
std::string CarFigure(bool sixWheels) {
    std::string text =
        "{\n settings { model \"car\" contents solid clipMask solid selfCollision 0 }\n"
        " body \"chassis\" { joint \"origin\" mod orientation model box( ( -40, -20, -6 ), ( 40, 20, 6 ) )"
        " origin joint( chassis ) density 0.02 containedJoints \"origin chassis eyes steeringWheel\" }\n";
    text += WheelBody("wheelFL", "wheel_fl") + WheelBody("wheelFR", "wheel_fr");
    if (sixWheels) {
        text += WheelBody("wheelML", "wheel_ml") + WheelBody("wheelMR", "wheel_mr");
    }
    text += WheelBody("wheelRL", "wheel_rl") + WheelBody("wheelRR", "wheel_rr");
    text += SteeringHinge("steerFL", "wheelFL", "wheel_fl") + SteeringHinge("steerFR", "wheelFR", "wheel_fr");
    // With six wheels the front and rear pairs steer and the middle pair is fixed; with four, the
    // front pair steers and the rear is fixed. The vehicle classes ask for hinges to match: four
    // for the six-wheeler, two for the four-wheeler.
    if (sixWheels) {
        text += FixedWheel("axleML", "wheelML") + FixedWheel("axleMR", "wheelMR");
        text += SteeringHinge("steerRL", "wheelRL", "wheel_rl") + SteeringHinge("steerRR", "wheelRR", "wheel_rr");
    } else {
        text += FixedWheel("axleRL", "wheelRL") + FixedWheel("axleRR", "wheelRR");
    }
    return text + "}\n";
}

// The keys tie each wheel place of a vehicle class to a body and a joint of the figure. The simple
// vehicle shares the four-wheel figure but names only joints, because it makes its own suspensions
// for the wheels instead of using wheel bodies and hinges.
const char* const VEHICLE_DEFS = R"(
entityDef car_four { "spawnclass" "zkAFEntity_VehicleFourWheels" "model" "car" "articulatedFigure" "car4"
    "wheelBodyFrontLeft" "wheelFL" "wheelJointFrontLeft" "wheel_fl"
    "wheelBodyFrontRight" "wheelFR" "wheelJointFrontRight" "wheel_fr"
    "wheelBodyRearLeft" "wheelRL" "wheelJointRearLeft" "wheel_rl"
    "wheelBodyRearRight" "wheelRR" "wheelJointRearRight" "wheel_rr"
    "steeringHingeFrontLeft" "steerFL" "steeringHingeFrontRight" "steerFR" "neverDormant" "1" }
entityDef car_six { "spawnclass" "zkAFEntity_VehicleSixWheels" "model" "car" "articulatedFigure" "car6"
    "wheelBodyFrontLeft" "wheelFL" "wheelJointFrontLeft" "wheel_fl"
    "wheelBodyFrontRight" "wheelFR" "wheelJointFrontRight" "wheel_fr"
    "wheelBodyMiddleLeft" "wheelML" "wheelJointMiddleLeft" "wheel_ml"
    "wheelBodyMiddleRight" "wheelMR" "wheelJointMiddleRight" "wheel_mr"
    "wheelBodyRearLeft" "wheelRL" "wheelJointRearLeft" "wheel_rl"
    "wheelBodyRearRight" "wheelRR" "wheelJointRearRight" "wheel_rr"
    "steeringHingeFrontLeft" "steerFL" "steeringHingeFrontRight" "steerFR"
    "steeringHingeRearLeft" "steerRL" "steeringHingeRearRight" "steerRR" "neverDormant" "1" }
entityDef car_simple { "spawnclass" "zkAFEntity_VehicleSimple" "model" "car" "articulatedFigure" "car4"
    "wheelJointFrontLeft" "wheel_fl" "wheelJointFrontRight" "wheel_fr"
    "wheelJointRearLeft" "wheel_rl" "wheelJointRearRight" "wheel_rr" "neverDormant" "1" }
)";

class VehicleTest : public FigureDeviceTest {
protected:
    void SetUp() override {
        FigureDeviceTest::SetUp();
        decls.AddDefinitions(VEHICLE_DEFS);
        // A bare particle declaration under the name the vehicles use for dust by default, so the
        // lookup finds something. The fixture owns its base and frees it in TearDown.
        dust.base = new NamedDeclBase("muzzlesmoke", DECL_PARTICLE, 0, false);
        decls.particles["muzzlesmoke"] = &dust;
        assets.Install();
        AddSkeletalModel(assets, "car", CarPose());
        assets.decls.AddFigure("car4", CarFigure(false));
        assets.decls.AddFigure("car6", CarFigure(true));
        // The room starts after the definitions, the model and both figures are in place. The log
        // is cleared afterwards, so a test starts with an empty one.
        StartRoom();
        TestHost().common.Clear();
    }

    void TearDown() override {
        assets.Remove();
        FigureDeviceTest::TearDown();
        // Freed only after the base fixture has shut the game down, since vehicles may point to
        // the dust declaration until then.
        delete dust.base;
        dust.base = nullptr;
    }

    // The extra pairs are set last and so replace the defaults: a test that passes an origin of "0
    // 0 -100" overrides "0 0 -127". The dynamic_cast gives null when the definition spawned some
    // other class, which the callers' null checks catch.
    template <class T>
    T* SpawnVehicle(const char* def, const char* name,
                    std::initializer_list<std::pair<const char*, const char*>> extra = {}) {
        zkDict args;
        args.Set("classname", def);
        args.Set("name", name);
        args.Set("origin", "0 0 -127");
        for (const auto& pair : extra) {
            args.Set(pair.first, pair.second);
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent)) << def;
        return dynamic_cast<T*>(ent);
    }

    // The game error the spawn raises, "" when it spawns.
    std::string SpawnError(const char* def, std::initializer_list<std::pair<const char*, const char*>> extra) {
        zkDict args;
        args.Set("classname", def);
        // The fixed name matters, because the expected messages quote it.
        args.Set("name", "broken");
        args.Set("origin", "0 0 -127");
        for (const auto& pair : extra) {
            args.Set(pair.first, pair.second);
        }
        try {
            zkEntity* ent = nullptr;
            gameLocal.SpawnEntityDef(args, &ent);
            return "";
        } catch (const zkException& error) {
            return error.error;
        }
    }

    zkPlayer* SpawnDriver() {
        // The driver takes client slot 0, the slot whose user command the tests set. Once the
        // player in it has been deleted, another call fills the slot again.
        gameLocal.SpawnPlayer(0);
        return static_cast<zkPlayer*>(gameLocal.entities[0]);
    }

    // The moves are stored as signed bytes, so 127 is the largest forward or right value and
    // negative ones mean back and left. The other fields of the command are zero.
    static userCommand_t Command(int forward, int right) {
        userCommand_t cmd{};
        cmd.forwardmove = static_cast<int8_t>(forward);
        cmd.rightmove = static_cast<int8_t>(right);
        return cmd;
    }

    figuretest::FigureAssets assets{&decls};
    zkDeclParticle dust;
};

TEST_F(VehicleTest, SteeringMovesAtMostTheSteerSpeedPerThinkTowardThirtyDegreesPerFullMove) {
    auto* car = SpawnVehicle<zkAFEntity_VehicleFourWheels>("car_four", "car");
    ASSERT_NE(car, nullptr) << Output();
    zkPlayer* driver = SpawnDriver();
    car->Use(driver);
    ASSERT_EQ(car->GetDriver(), driver);
    gameLocal.usercmds[0] = Command(0, 127);
    // A full move of 127 asks for 127 / 128 * 30 = 29.765625 degrees. The angle goes there in
    // steps of 5; after 25 the rest is only 4.765625, less than a step, so it lands exactly on the
    // target and stays.
    const float expected[] = {5, 10, 15, 20, 25, 29.765625f, 29.765625f};
    for (float angle : expected) {
        // GetSteerAngle() is more than a getter: each call moves the angle one step toward the
        // driver's input. CurrentSteerAngle(), used in later tests, reads it without a step.
        EXPECT_FLOAT_EQ(car->GetSteerAngle(), angle);
    }
    gameLocal.usercmds[0] = Command(0, -64);
    // A move of -64 asks for -15 degrees, but one call goes only one step: 29.765625 - 5 =
    // 24.765625.
    EXPECT_FLOAT_EQ(car->GetSteerAngle(), 24.765625f);
    gameLocal.usercmds[0] = Command(0, 0);
    // From 24.765625 four steps lead to 4.765625, and the fifth snaps to 0. The call in the check
    // below is a sixth, which must stay there.
    for (int i = 0; i < 5; i++) {
        car->GetSteerAngle();
    }
    EXPECT_FLOAT_EQ(car->GetSteerAngle(), 0.0f) << "within one step it snaps to the ideal";
}

TEST_F(VehicleTest, ADriversForwardMoveGivesTheRearMotorsVelocityAndAForceOfAFullMoveScaled) {
    auto* car = SpawnVehicle<zkAFEntity_VehicleFourWheels>("car_four", "car");
    zkPlayer* driver = SpawnDriver();
    car->Use(driver);
    const struct {
        int forward;
        int right;
        float velocity;
        float force;
    } cases[] = {
        {127, 0, 1000.0f, 49609.375f},
        {-127, 0, -1000.0f, 49609.375f},
        {0, 0, 1000.0f, 0.0f},  // no forward input: the wheels coast
        {64, 0, 1000.0f, 25000.0f},
    };
    for (const auto& c : cases) {
        Frames(1, Command(c.forward, c.right));
        // Wheels 2 and 3 are the rear pair and 0 and 1 the front pair, which only steers.
        for (int wheel : {2, 3}) {
            EXPECT_FLOAT_EQ(car->GetWheelBody(wheel)->contactMotionVelocity, c.velocity) << c.forward;
            EXPECT_FLOAT_EQ(car->GetWheelBody(wheel)->contactMotionMaxForce, c.force) << c.forward;
        }
        for (int wheel : {0, 1}) {
            EXPECT_EQ(car->GetWheelBody(wheel)->contactMotionMaxForce, 0.0f) << "front wheels are not driven";
        }
    }
}

TEST_F(VehicleTest, TheInnerWheelsTurnAtHalfSpeedAndTheHingesFollowTheSteering) {
    auto* four = SpawnVehicle<zkAFEntity_VehicleFourWheels>("car_four", "four");
    zkPlayer* driver = SpawnDriver();
    four->Use(driver);
    Frames(1, Command(127, 127));
    // One frame of full right has brought the steering to 5 degrees, which is enough to halve the
    // speed of the right side. The hinges get that angle as their target, together with the speed
    // they may turn at.
    EXPECT_FLOAT_EQ(four->GetWheelBody(2)->contactMotionVelocity, 1000.0f);
    EXPECT_FLOAT_EQ(four->GetWheelBody(3)->contactMotionVelocity, 500.0f) << "steering right slows the right";
    for (int hinge : {0, 1}) {
        EXPECT_FLOAT_EQ(four->GetSteeringHinge(hinge)->GetSteering()->GetSteerAngle(), 5.0f);
        EXPECT_FLOAT_EQ(four->GetSteeringHinge(hinge)->GetSteering()->GetSteerSpeed(), 3.0f);
    }
    // The same player drives the second car, so he has to climb out of the first before he can be
    // put in the next.
    four->Use(driver);

    auto* six = SpawnVehicle<zkAFEntity_VehicleSixWheels>("car_six", "six");
    ASSERT_NE(six, nullptr) << Output();
    six->Use(driver);
    Frames(1, Command(127, -127));
    // The wheels are numbered in pairs from front to rear with the left one first, so steering
    // left slows the even ones. The force is not halved, only the velocity.
    const float velocities[] = {500, 1000, 500, 1000, 500, 1000};
    for (int wheel = 0; wheel < 6; wheel++) {
        EXPECT_FLOAT_EQ(six->GetWheelBody(wheel)->contactMotionVelocity, velocities[wheel]) << wheel;
        EXPECT_FLOAT_EQ(six->GetWheelBody(wheel)->contactMotionMaxForce, 49609.375f) << "all six drive";
    }
    // After one frame to the left the steering is at -5. The front hinges, 0 and 1, follow it, and
    // the rear ones, 2 and 3, get the opposite angle.
    const float hingeAngles[] = {-5, -5, 5, 5};
    for (int hinge = 0; hinge < 4; hinge++) {
        EXPECT_FLOAT_EQ(six->GetSteeringHinge(hinge)->GetSteering()->GetSteerAngle(), hingeAngles[hinge])
            << "the rear hinges mirror the front";
    }
}

TEST_F(VehicleTest, WithoutADriverEverythingIsZeroButTheSteerAngleIsKeptForTheNextDriver) {
    auto* car = SpawnVehicle<zkAFEntity_VehicleFourWheels>("car_four", "car");
    zkPlayer* driver = SpawnDriver();
    car->Use(driver);
    // Three frames at 5 degrees each bring the steering to 15.
    Frames(3, Command(127, 127));
    EXPECT_FLOAT_EQ(car->CurrentSteerAngle(), 15.0f);
    car->Use(driver);
    EXPECT_EQ(car->GetDriver(), nullptr);
    // The command still asks for full drive and full right. It must have no effect, as the player
    // is no longer the driver.
    Frames(1, Command(127, 127));
    for (int wheel : {2, 3}) {
        EXPECT_EQ(car->GetWheelBody(wheel)->contactMotionVelocity, 0.0f);
        EXPECT_EQ(car->GetWheelBody(wheel)->contactMotionMaxForce, 0.0f);
    }
    EXPECT_EQ(car->GetSteeringHinge(0)->GetSteering()->GetSteerAngle(), 0.0f) << "the hinges turn back";
    // The hinge target drops to 0 at once, but the speed stays at 3, so the wheels are turned back
    // by the physics and do not jump straight.
    EXPECT_FLOAT_EQ(car->GetSteeringHinge(0)->GetSteering()->GetSteerSpeed(), 3.0f);
    EXPECT_FLOAT_EQ(car->CurrentSteerAngle(), 15.0f) << "kept when the driver leaves";
    car->Use(driver);
    // One step further from the kept angle: 15 + 5 = 20. A vehicle that forgot it would show 5.
    Frames(1, Command(0, 127));
    EXPECT_FLOAT_EQ(car->CurrentSteerAngle(), 20.0f) << "the next driver starts from it";
}

TEST_F(VehicleTest, ClimbingInPutsThePlayerAtTheEyesBoundToTheChassisAndOnlyTheDriverClimbsOut) {
    auto* car = SpawnVehicle<zkAFEntity_VehicleFourWheels>("car_four", "car");
    zkPlayer* driver = SpawnDriver();
    // Put to rest first, so that the checks below show climbing in wakes the figure and keeps it
    // from resting while it is driven.
    car->GetAF()->GetPhysics()->PutToRest();
    car->Use(driver);
    EXPECT_EQ(driver->GetBindMaster(), car);
    // The car's origin is at z = -127 and the eyes joint 48 above it, which puts the driver at z =
    // -79.
    EXPECT_LT((driver->GetPhysics()->GetOrigin() - zkVec3(0, 0, -127 + 48)).Length(), 0.5f)
        << "at the eyes joint in the world";
    EXPECT_FALSE(car->GetAF()->GetPhysics()->comeToRest);
    EXPECT_FALSE(car->GetAF()->GetPhysics()->IsAtRest());

    // A second player in slot 1. His use of an occupied car must neither throw out the driver nor
    // bind him to the car.
    gameLocal.SpawnPlayer(1);
    auto* other = static_cast<zkPlayer*>(gameLocal.entities[1]);
    ASSERT_NE(other, nullptr);
    car->Use(other);
    EXPECT_EQ(car->GetDriver(), driver) << "another player is ignored";
    EXPECT_EQ(other->GetBindMaster(), nullptr);
    car->Use(driver);
    EXPECT_EQ(car->GetDriver(), nullptr);
    EXPECT_EQ(driver->GetBindMaster(), nullptr);
    // Resting is allowed again once the seat is empty.
    EXPECT_TRUE(car->GetAF()->GetPhysics()->comeToRest);
}

TEST_F(VehicleTest, AScriptedDriverDrivesAFourWheelFigureAlongTheFloorAndItsWheelsTurn) {
    auto* car = SpawnVehicle<zkAFEntity_VehicleFourWheels>("car_four", "car");
    zkPlayer* driver = SpawnDriver();
    car->Use(driver);
    const zkVec3 start = car->GetPhysics()->GetOrigin(0);
    Frames(60, Command(127, 0));
    const zkVec3 moved = car->GetPhysics()->GetOrigin(0) - start;
    EXPECT_GT(moved.x, 16.0f) << "driven forward along the chassis";
    // Bounds the sideways drift by the way driven instead of asking for none, as contacts may push
    // the car a little off its line.
    EXPECT_LT(std::fabs(moved.y), moved.x);
    EXPECT_NE(car->GetWheelAngle(2), 0.0f);
    EXPECT_GT(car->GetWheelAngle(2), 0.0f) << "forward drive turns the wheels forward";
    // The heading is the yaw of the chassis axis' first row, its forward direction. It is taken
    // after the straight drive, so only the change from the steered frames counts.
    const float beforeTurn = car->GetPhysics()->GetAxis(0)[0].ToYaw();
    Frames(90, Command(127, 127));
    const float afterTurn = car->GetPhysics()->GetAxis(0)[0].ToYaw();
    EXPECT_GT(std::fabs(afterTurn - beforeTurn), 2.0f) << "steering turns the chassis";
}

TEST_F(VehicleTest, DustRisesOnlyOnEveryEighthFrameWhileTheMotorsPush) {
    auto* car = SpawnVehicle<zkAFEntity_VehicleFourWheels>("car_four", "car");
    // Only the dust may draw random numbers here: the game's own player draws for its view and
    // body, so the base player drives.
    decls.AddDefinitions(R"(entityDef player_vider { "spawnclass" "zkPlayer" })");
    zkPlayer* driver = SpawnDriver();
    // Makes sure the spawn took the plain player class from the definition above. With wqPlayer
    // his own random draws would be counted as dust.
    ASSERT_FALSE(driver->IsType(wqPlayer::Type));
    car->Use(driver);
    // Ten frames without input let the car drop onto its wheels before draws are counted.
    Frames(10, Command(0, 0));
    // The frame itself draws once; dust draws once more per wheel contact.
    const auto extraDraws = [](unsigned int before, unsigned int after) {
        int draws = 0;
        for (unsigned int seed = before * 69069u + 1u; seed != after && draws < 64; seed = seed * 69069u + 1u) {
            draws++;
        }
        return draws;
    };
    for (int frame = 0; frame < 24; frame++) {
        const unsigned int seed = gameLocal.random;
        // The motors still have a velocity of 1000 here, but no force. This shows that dust
        // depends on the force.
        Frames(1, Command(0, 0));
        EXPECT_EQ(extraDraws(seed, gameLocal.random), 0) << "no force, no dust";
    }
    int dustFrames = 0;
    for (int frame = 0; frame < 32; frame++) {
        const unsigned int seed = gameLocal.random;
        // The number is read before the frame runs, so the one the frame will have is one higher.
        const int frameNumber = gameLocal.frameNumber + 1;
        Frames(1, Command(127, 0));
        const int draws = extraDraws(seed, gameLocal.random);
        EXPECT_LE(draws, 8) << "at most two contacts of each of four wheels";
        if (draws > 0) {
            dustFrames++;
            EXPECT_EQ(frameNumber % 8, 0) << "dust only on frames divisible by 8";
        }
    }
    // Any 32 frames in a row hold four that are divisible by 8. Only two of them need to raise
    // dust, which leaves room for frames in which no wheel touches the floor.
    EXPECT_GE(dustFrames, 2) << "the wheels on the floor raise dust";
}

TEST_F(VehicleTest, AnEmptyDustKeyMeansNoDustAndTheDefaultIsTheMuzzleSmoke) {
    auto* plain = SpawnVehicle<zkAFEntity_VehicleFourWheels>("car_four", "plain");
    auto* clean = SpawnVehicle<zkAFEntity_VehicleFourWheels>("car_four", "clean", {{"smoke_vehicle_dust", ""}});
    EXPECT_EQ(clean->GetDustParticle(), nullptr);
    EXPECT_NE(plain->GetDustParticle(), nullptr);
    // The name resolves because SetUp registered a particle under it; the definition of "car_four"
    // has no dust key of its own.
    EXPECT_STREQ(plain->GetDustParticle()->GetName(), "muzzlesmoke");
}

TEST_F(VehicleTest, EveryMissingKeyBodyJointOrHingeStopsTheSpawnWithItsMessage) {
    const struct {
        const char* def;
        const char* key;
        const char* value;
        const char* error;
    } cases[] = {
        {"car_four", "eyesJoint", "", "zkAFEntity_Vehicle 'broken' no eyes joint specified"},
        {"car_four", "steeringWheelJoint", "", "zkAFEntity_Vehicle 'broken' no steering wheel joint specified"},
        {"car_four", "wheelBodyRearLeft", "", "zkAFEntity_VehicleFourWheels 'broken' no 'wheelBodyRearLeft' specified"},
        {"car_four", "wheelBodyRearLeft", "nothing",
         "zkAFEntity_VehicleFourWheels 'broken' can't find wheel body 'nothing'"},
        {"car_four", "wheelJointFrontRight", "nothing",
         "zkAFEntity_VehicleFourWheels 'broken' can't find wheel joint 'nothing'"},
        {"car_four", "steeringHingeFrontLeft", "axleRL",
         "zkAFEntity_VehicleFourWheels 'broken': can't find steering hinge 'axleRL'"},  // a fixed joint is no hinge
        {"car_four", "steeringHingeFrontLeft", "nothing",
         "zkAFEntity_VehicleFourWheels 'broken': can't find steering hinge 'nothing'"},
        {"car_six", "wheelJointMiddleLeft", "", "zkAFEntity_VehicleSixWheels 'broken' no 'wheelJointMiddleLeft' specified"},
        {"car_six", "wheelBodyMiddleRight", "nothing",
         "zkAFEntity_VehicleSixWheels 'broken' can't find wheel body 'nothing'"},
        {"car_six", "steeringHingeRearRight", "nothing",
         "zkAFEntity_VehicleSixWheels 'broken': can't find steering hinge 'nothing'"},
        {"car_simple", "wheelJointRearRight", "", "zkAFEntity_VehicleSimple 'broken' no 'wheelJointRearRight' specified"},
        {"car_simple", "wheelJointFrontLeft", "nothing",
         "zkAFEntity_VehicleSimple 'broken' can't find wheel joint 'nothing'"},
    };
    for (const auto& c : cases) {
        const std::string error = SpawnError(c.def, {{c.key, c.value}});
        // The message is searched for inside the error, not compared with the whole of it, so text
        // around it does not matter.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.def << " " << c.key << ": " << error;
        // Empties the map after each case, as the next one spawns an entity with the same name,
        // "broken".
        gameLocal.MapClear(true);
    }
}

TEST_F(VehicleTest, AZeroWheelRadiusLeavesTheWheelsStillInsteadOfDividingByZero) {
    auto* car = SpawnVehicle<zkAFEntity_VehicleFourWheels>("car_four", "car", {{"wheelRadius", "0"}});
    zkPlayer* driver = SpawnDriver();
    car->Use(driver);
    // The car is driven for 20 frames, so the wheels would have turned with a usable radius. A
    // division by zero would show here as infinity or NaN, neither of which equals 0.
    Frames(20, Command(127, 0));
    for (int wheel = 0; wheel < 4; wheel++) {
        EXPECT_EQ(car->GetWheelAngle(wheel), 0.0f) << wheel;
    }
}

TEST_F(VehicleTest, TheSimpleVehicleHangsOnFourSuspensionsAndDrivesItsFrontWheels) {
    // Spawned 27 units higher than the other cars, leaving the suspensions room to reach down to
    // the floor.
    auto* car = SpawnVehicle<zkAFEntity_VehicleSimple>("car_simple", "simple", {{"origin", "0 0 -100"}});
    ASSERT_NE(car, nullptr) << Output();
    for (int i = 0; i < 4; i++) {
        ASSERT_NE(car->GetSuspension(i), nullptr);
        EXPECT_STREQ(car->GetSuspension(i)->GetName(), FormatTemp("suspension%d", i));
        // The vehicle's own pointer and the constraint the physics holds under that name have to
        // be the same object, since the vehicle drives its wheels through that pointer.
        EXPECT_EQ(car->GetAF()->GetPhysics()->FindConstraint(FormatTemp("suspension%d", i)), car->GetSuspension(i));
    }
    zkPlayer* driver = SpawnDriver();
    car->Use(driver);
    const zkVec3 start = car->GetPhysics()->GetOrigin(0);
    Frames(60, Command(127, 0));
    // Only a modest distance in 60 frames is asked for, to show that the front motors pull without
    // tying the test to an exact speed.
    EXPECT_GT(car->GetPhysics()->GetOrigin(0).x - start.x, 8.0f) << "the front motors pull it forward";
    EXPECT_GT(car->GetPhysics()->GetOrigin(0).z, -128.0f) << "standing on its suspensions";
    EXPECT_GT(car->GetWheelAngle(0), 0.0f);
}

TEST_F(VehicleTest, ARefreshedSimpleVehicleHangsOnNewSuspensionsAndDrivesOn) {
    auto* car = SpawnVehicle<zkAFEntity_VehicleSimple>("car_simple", "simple", {{"origin", "0 0 -100"}});
    ASSERT_NE(car, nullptr) << Output();
    car->Use(SpawnDriver());
    Frames(10, Command(127, 0));
    // Reloads the figure of the vehicles that use this file while one is being driven. The
    // suspensions are not part of the declaration, so the vehicle has to make them again and
    // replace its pointers to the old ones.
    gameEditLocal.AFRefreshEntities("car4.af");
    zkPhysics_AF* physics = car->GetAF()->GetPhysics();
    for (int i = 0; i < zkAFEntity_VehicleSimple::NUM_WHEELS; i++) {
        ASSERT_NE(car->GetSuspension(i), nullptr) << i;
        EXPECT_EQ(physics->FindConstraint(FormatTemp("suspension%d", i)), car->GetSuspension(i)) << i;
    }
    // The refresh put the figure to rest; the drive goes on through the new suspensions.
    physics->Activate();
    Frames(60, Command(127, 0));
    EXPECT_GT(car->GetPhysics()->GetOrigin(0).z, -128.0f) << "standing on its suspensions";
}

// The vehicle does not save its driver: the player, restored bound to it, hands himself back, so the loaded game
// drives on under his keys and the use key lets him out, as the saved one would.
TEST_F(VehicleTest, ARestoredFourWheelVehicleFindsItsWheelsAgainAndItsSeatedDriverDrivesOnAndClimbsOut) {
    auto* car = SpawnVehicle<zkAFEntity_VehicleFourWheels>("car_four", "saved");
    zkPlayer* driver = SpawnDriver();
    car->Use(driver);
    // Three steered frames, so the save is taken with the motors and the steering at work.
    Frames(3, Command(127, 127));
    const std::string bytes = Save();
    // Loading replaces the game's entities, so car and driver must not be used from here on. The
    // vehicle is looked up again by name and the player by his slot.
    ASSERT_TRUE(LoadRoom(bytes)) << Output();
    auto* restored = dynamic_cast<zkAFEntity_VehicleFourWheels*>(gameLocal.FindEntity("saved"));
    ASSERT_NE(restored, nullptr);
    auto* player = static_cast<zkPlayer*>(gameLocal.entities[0]);
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->GetBindMaster(), restored) << "restored in his seat";
    EXPECT_EQ(restored->GetDriver(), player);
    // Wheels and hinges are pointers into the figure and have to be found again after a load.
    // Comparing them with a fresh lookup by name shows that they belong to the restored figure.
    EXPECT_EQ(restored->GetWheelBody(2), restored->GetAF()->GetPhysics()->FindBody("wheelRL"));
    EXPECT_EQ(restored->GetSteeringHinge(1), restored->GetAF()->GetPhysics()->FindConstraint("steerFR"));
    EXPECT_NE(restored->GetWheelJoint(3), -1);
    Frames(1, Command(127, 0));
    EXPECT_FLOAT_EQ(restored->GetWheelBody(3)->contactMotionMaxForce, 49609.375f) << "his keys drive it";
    restored->Use(player);
    EXPECT_EQ(restored->GetDriver(), nullptr);
    EXPECT_EQ(player->GetBindMaster(), nullptr) << "the use key lets him out";
    // Full forward is still sent after he has climbed out, so a force of 0 shows that the vehicle
    // has let go of him as its driver.
    Frames(1, Command(127, 0));
    EXPECT_EQ(restored->GetWheelBody(3)->contactMotionMaxForce, 0.0f) << "empty again";
}

// A client that leaves the server while driving takes his player with him: the vehicle goes on without a driver,
// and the next player to climb in drives it.
TEST_F(VehicleTest, ADriverWhoseEntityIsRemovedLeavesTheVehicleEmptyForTheNextPlayer) {
    auto* car = SpawnVehicle<zkAFEntity_VehicleFourWheels>("car_four", "car");
    car->Use(SpawnDriver());
    Frames(2, Command(127, 0));
    ASSERT_FLOAT_EQ(car->GetWheelBody(3)->contactMotionMaxForce, 49609.375f);
    // Deleted outright, without climbing out first. The vehicle must notice that its driver is
    // gone and not keep a pointer to the freed player.
    delete gameLocal.entities[0];
    EXPECT_EQ(car->GetDriver(), nullptr);
    // Commands for slot 0 keep coming with no player behind them. The vehicle has to run these
    // frames as an empty one.
    Frames(2, Command(127, 0));
    EXPECT_EQ(car->GetWheelBody(3)->contactMotionMaxForce, 0.0f) << "no one drives it";
    zkPlayer* next = SpawnDriver();
    car->Use(next);
    EXPECT_EQ(car->GetDriver(), next);
    Frames(1, Command(127, 0));
    EXPECT_FLOAT_EQ(car->GetWheelBody(3)->contactMotionMaxForce, 49609.375f) << "the next player drives it";
}

// Where each wheel of a simple vehicle rests, in the chassis body's frame.
std::vector<zkVec3> WheelsOnChassis(zkAFEntity_VehicleSimple* car) {
    const zkAFBody* chassis = car->GetAF()->GetPhysics()->GetBody(0);
    std::vector<zkVec3> wheels;
    for (int i = 0; i < zkAFEntity_VehicleSimple::NUM_WHEELS; i++) {
        // Measured from the chassis instead of in the world, so the mounts of a car that has
        // driven on can be compared with those from before.
        const zkVec3 offset = car->GetSuspension(i)->GetWheelOrigin() - chassis->current->worldOrigin;
        wheels.push_back(chassis->current->worldAxis * offset);
    }
    return wheels;
}

TEST_F(VehicleTest, ASimpleVehicleSavedMidDriveRestoresOnItsSuspensionsAndDrivesOn) {
    auto* car = SpawnVehicle<zkAFEntity_VehicleSimple>("car_simple", "simple", {{"origin", "0 0 -100"}});
    ASSERT_NE(car, nullptr) << Output();
    car->Use(SpawnDriver());
    Frames(30, Command(127, 0));
    // Taken just before the save, with the car in motion, as the reference for the restored
    // mounts.
    const std::vector<zkVec3> wheelsBefore = WheelsOnChassis(car);
    const std::string bytes = Save();
    ASSERT_TRUE(LoadRoom(bytes)) << Output();
    auto* restored = dynamic_cast<zkAFEntity_VehicleSimple*>(gameLocal.FindEntity("simple"));
    ASSERT_NE(restored, nullptr);
    auto* player = static_cast<zkPlayer*>(gameLocal.entities[0]);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(restored->GetDriver(), player) << "the seated player drives it again";
    for (int i = 0; i < zkAFEntity_VehicleSimple::NUM_WHEELS; i++) {
        ASSERT_NE(restored->GetSuspension(i), nullptr) << i;
        EXPECT_EQ(restored->GetAF()->GetPhysics()->FindConstraint(FormatTemp("suspension%d", i)),
                  restored->GetSuspension(i));
        EXPECT_NE(restored->GetWheelJoint(i), -1) << i;
    }
    // One frame runs first, so that the wheel places come from the restored car at work.
    Frames(1, Command(127, 0));
    const std::vector<zkVec3> wheelsAfter = WheelsOnChassis(restored);
    for (int i = 0; i < zkAFEntity_VehicleSimple::NUM_WHEELS; i++) {
        EXPECT_NEAR(wheelsAfter[i].x, wheelsBefore[i].x, 0.5f) << "wheel " << i << " mounted where it was";
        EXPECT_NEAR(wheelsAfter[i].y, wheelsBefore[i].y, 0.5f) << "wheel " << i << " mounted where it was";
        // The height gets a wider margin than the other two directions, 2 units against 0.5,
        // because a wheel moves up and down on its spring during that frame.
        EXPECT_NEAR(wheelsAfter[i].z, wheelsBefore[i].z, 2.0f) << "wheel " << i << " on the same spring";
    }
    // The start is taken again from the restored car. The way driven before the save does not
    // count toward the 8 units.
    const zkVec3 start = restored->GetPhysics()->GetOrigin(0);
    Frames(60, Command(127, 0));
    EXPECT_GT(restored->GetPhysics()->GetOrigin(0).x - start.x, 8.0f) << "drives on after the restore";
    EXPECT_GT(restored->GetPhysics()->GetOrigin(0).z, -128.0f) << "still standing on its suspensions";
    EXPECT_GT(restored->GetWheelAngle(0), 0.0f);
}

// The wheel joints carry the wheels' last places on the ground into a save; the suspensions of the loaded game
// must hang from where the model puts the wheels, or each load lifts the chassis by the springs' stretch. Stiff
// springs stretch far under this chassis, so a wrong mount shows.
TEST_F(VehicleTest, ASimpleVehicleLoadedAtRestStandsAsHighAsItWasSaved) {
    // Stays set to the end of the test, so the car is saved and loaded with the same springs. A
    // different stiffness after the load would change the height by itself.
    ScopedCVarValue stiff(g_vehicleSuspensionKCompress, 2000);
    auto* car = SpawnVehicle<zkAFEntity_VehicleSimple>("car_simple", "simple", {{"origin", "0 0 -100"}});
    ASSERT_NE(car, nullptr) << Output();
    car->Use(SpawnDriver());
    // Without input for 120 frames, so that the car has settled before its height is noted.
    Frames(120, Command(0, 0));
    const float height = car->GetPhysics()->GetOrigin(0).z;
    ASSERT_TRUE(LoadRoom(Save())) << Output();
    auto* restored = dynamic_cast<zkAFEntity_VehicleSimple*>(gameLocal.FindEntity("simple"));
    ASSERT_NE(restored, nullptr);
    restored->Use(static_cast<zkPlayer*>(gameLocal.entities[0]));
    // As many frames as before the save, giving the springs the same time to settle. A mount moved
    // by the springs' stretch would then show as a height off by more than one unit.
    Frames(120, Command(0, 0));
    EXPECT_NEAR(restored->GetPhysics()->GetOrigin(0).z, height, 1.0f) << "the load lifted or dropped the chassis";
}

}  // namespace
