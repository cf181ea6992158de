// The steam pipe and the four-fingered claw in the room map: the steam jet's
// two random draws per think and the force they make, the steam model's
// lookup, the claw's finger events, the spawn errors, and both after a
// restore.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/actors/AFDevices.h"
#include "game/physics/af/AF_Hinge.h"
#include "tests/game/actors/FigureDeviceFixture.h"

namespace {

// One light body holding the whole three-joint skeleton.
const char* const NOZZLE_AF = R"(
{
    settings { model "nozzle" contents solid clipMask solid selfCollision 0 }
    body "nozzle" { joint "origin" mod orientation model box( ( -4, -4, -4 ), ( 4, 4, 4 ) )
        origin joint( origin ) density 0.001 containedJoints "*origin" }
}
)";

// A palm and four fingers on the hinges claw1..claw4 (claw3 left out of the broken one).
std::string ClawFigure(bool withThirdFinger) {
    std::string text =
        "{\n settings { model \"claw\" contents solid clipMask solid selfCollision 0 }\n"
        " body \"palm\" { joint \"origin\" mod orientation model box( ( -8, -8, -4 ), ( 8, 8, 4 ) )"
        " origin joint( origin ) density 0.02 containedJoints \"origin\" }\n";
    const char* fingers[] = {"finger1", "finger2", "finger3", "finger4"};
    // Each finger is a box reaching from 8 below its joint up to the joint, so the hinge added
    // further down turns it about its top end.
    for (const char* finger : fingers) {
        text += std::string(" body \"") + finger + "\" { joint \"" + finger + "\" mod orientation" +
                " model box( ( -2, -2, -8 ), ( 2, 2, 0 ) ) origin joint( " + finger + " ) density 0.02" +
                " containedJoints \"" + finger + "\" }\n";
    }
    for (int i = 0; i < 4; i++) {
        // Leaves out the third hinge while its finger body stays, so the figure is complete except
        // for the constraint that the claw looks up by name.
        if (i == 2 && !withThirdFinger) {
            continue;
        }
        // Hinges are named from 1 while the finger array counts from 0, so claw1 turns finger1.
        // Fingers 1 and 2 sit at x 6 and -6 and turn about y; fingers 3 and 4 sit at y 6 and -6
        // and turn about x, which lets each swing toward or away from the palm.
        text += std::string(" hinge \"claw") + std::to_string(i + 1) + "\" { body1 \"" + fingers[i] +
                "\" body2 \"palm\" anchor joint( " + fingers[i] + " ) axis ( " + (i < 2 ? "0, 1, 0" : "1, 0, 0") +
                " ) }\n";
    }
    return text + "}\n";
}

// claw_broken differs from claw in its figure, the one without the third hinge.
const char* const DEVICE_DEFS = R"(
entityDef steam_pipe { "spawnclass" "zkAFEntity_SteamPipe" "model" "figure" "articulatedFigure" "nozzle"
    "steamBody" "nozzle" "neverDormant" "1" }
entityDef claw { "spawnclass" "zkAFEntity_ClawFourFingers" "model" "claw" "articulatedFigure" "claw"
    "neverDormant" "1" }
entityDef claw_broken { "spawnclass" "zkAFEntity_ClawFourFingers" "model" "claw" "articulatedFigure" "claw3less" }
)";

// Adds the pipe and claw definitions, their skeleton and their figures to the room, and offers
// helpers to spawn a device or to catch the error of a failed spawn.
class DeviceTest : public FigureDeviceTest {
protected:
    void SetUp() override {
        FigureDeviceTest::SetUp();
        decls.AddDefinitions(DEVICE_DEFS);
        assets.Install();
        assets.decls.AddFigure("nozzle", NOZZLE_AF);
        // The finger joints lie 6 units from the centre, in pairs along x and y, to match the
        // hinge axes written by ClawFigure.
        AddSkeletalModel(assets, "claw",
                         FlatSkeleton({{"origin", 0, 0, 0},
                                       {"finger1", 6, 0, -4},
                                       {"finger2", -6, 0, -4},
                                       {"finger3", 0, 6, -4},
                                       {"finger4", 0, -6, -4}}));
        assets.decls.AddFigure("claw", ClawFigure(true));
        assets.decls.AddFigure("claw3less", ClawFigure(false));
        StartRoom();
        // Comes last, so messages from starting the room are not mixed with those of a test.
        TestHost().common.Clear();
    }

    void TearDown() override {
        // The assets installed in SetUp are taken out first, before the base fixture that was set
        // up ahead of them.
        assets.Remove();
        FigureDeviceTest::TearDown();
    }

    // Spawns through an entity definition, with extra keys set after the common ones. The result
    // is null if the spawn gives no entity or one of another class, so a test that uses the
    // pointer at once relies on the spawn having worked.
    template <class T>
    T* Spawn(const char* def, const char* name, std::initializer_list<std::pair<const char*, const char*>> extra = {}) {
        zkDict args;
        args.Set("classname", def);
        args.Set("name", name);
        args.Set("origin", "0 0 40");
        for (const auto& pair : extra) {
            args.Set(pair.first, pair.second);
        }
        zkEntity* ent = nullptr;
        // An EXPECT, since the ASSERT forms return without a value and can't be used in a function
        // that returns a pointer.
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent)) << def;
        return dynamic_cast<T*>(ent);
    }

    // Returns the text of the error that stopped the spawn, or an empty string if the spawn went
    // through, which then fails the comparison with the expected text.
    std::string SpawnError(const char* def, std::initializer_list<std::pair<const char*, const char*>> extra) {
        try {
            Spawn<zkEntity>(def, "broken", extra);
            return "";
        } catch (const zkException& error) {
            return error.error;
        }
    }

    // A plain model the figure assets' model manager finds by the name.
    void AddSteamModel(const std::string& name) {
        assets.models.models[name] = std::make_unique<animtest::SkeletonModel>(name, std::vector<animtest::JointSpec>{});
    }

    // The next centred value of the game's generator from the seed, which it steps.
    static float CenteredDraw(unsigned int& seed) {
        // Must step exactly as the game's generator does, with the unsigned product wrapping
        // around; otherwise the draws predicted by the tests drift from the game's.
        seed = seed * 69069u + 1u;
        // Uses the low 15 bits: 0 gives -1, 0x4000 gives 0 and 0x7FFF gives just under 1, so 1
        // itself is not reached.
        return (static_cast<float>(seed & 0x7FFF) / 32768.0f - 0.5f) * 2.0f;
    }

    figuretest::FigureAssets assets{&decls};
};

TEST_F(DeviceTest, EachThinkDrawsTwiceAndPushesTheSteamBodyByTheJitteredForce) {
    auto* pipe = Spawn<zkAFEntity_SteamPipe>("steam_pipe", "pipe");
    ASSERT_NE(pipe, nullptr) << Output();
    EXPECT_EQ(pipe->GetSteamBody(), 0);
    const float mass = pipe->GetAF()->GetPhysics()->GetBody(0)->mass;
    for (int frame = 0; frame < 3; frame++) {
        // A copy of the game's seed, stepped alongside the game to predict the draws of the coming
        // frame.
        unsigned int seed = gameLocal.random;
        // Cleared before each frame, so the velocity read afterwards comes from one frame's push
        // and does not build up.
        pipe->GetAF()->GetPhysics()->SetLinearVelocity(vec3Zero, 0);
        Frames(1);
        CenteredDraw(seed);  // the frame's own draw
        // The x draw comes before the y draw; swapping these two lines would predict the wrong
        // force for each axis.
        const float jitterX = CenteredDraw(seed);
        const float jitterY = CenteredDraw(seed);
        EXPECT_EQ(gameLocal.random, seed) << "exactly two draws for the jet";
        const zkVec3 velocity = pipe->GetAF()->GetPhysics()->GetLinearVelocity(0);
        // Within the figure's linear friction of the free push.
        const float pushX = jitterX * 2000.0f / mass * 0.016f;
        // Force over mass times the frame of 0.016 seconds: a jitter of 0.5 gives a force of 1000,
        // which adds 16 divided by the mass to the velocity.
        const float pushY = jitterY * 2000.0f / mass * 0.016f;
        EXPECT_NEAR(velocity.x, pushX, 0.02f * std::fabs(pushX) + 0.01f) << frame;
        EXPECT_NEAR(velocity.y, pushY, 0.02f * std::fabs(pushY) + 0.01f) << frame;
    }
}

TEST_F(DeviceTest, WithoutHorizontalForceTheJetPushesStraightUp) {
    // Both draws are still made with a force of zero, so the setting does not shift the random
    // sequence for the rest of the game.
    auto* pipe = Spawn<zkAFEntity_SteamPipe>("steam_pipe", "pipe", {{"steamForce", "0"}, {"steamUpForce", "50"}});
    const unsigned int seed = gameLocal.random;
    Frames(5);
    unsigned int expected = seed;
    // Five frames of three draws: one for the frame itself and two for the jet.
    for (int i = 0; i < 15; i++) {
        expected = expected * 69069u + 1u;
    }
    EXPECT_EQ(gameLocal.random, expected) << "still two draws per think";
    const zkVec3 velocity = pipe->GetAF()->GetPhysics()->GetLinearVelocity(0);
    // Exactly zero, since any jitter times a force of zero leaves no sideways push.
    EXPECT_EQ(velocity.x, 0.0f);
    EXPECT_EQ(velocity.y, 0.0f);
    EXPECT_LT(velocity.z, 0.0f) << "gravity outweighs the light jet";
}

TEST_F(DeviceTest, AnUnknownSteamBodyStopsTheSpawn) {
    // The spawn argument hose takes the place of the definition's nozzle, and the lookup of that
    // body raises the error.
    EXPECT_EQ(SpawnError("steam_pipe", {{"steamBody", "hose"}}),
              "GetBodyId: no body with the name 'hose' is not part of the articulated figure.\n");
}

TEST_F(DeviceTest, TheSteamModelIsAModelDefinitionUnlessItsNameHasADotAndItFollowsTheBody) {
    AddSteamModel("steam");
    AddSteamModel("steam.def");
    // Each name exists both as a model definition and as a plain model, so the outcome depends on
    // the dot alone: steam resolves to the definition's mesh, steam.def to the plain model of that
    // name.
    assets.decls.AddModelDef("steam", "{ mesh models/claw.md5mesh }");
    assets.decls.AddModelDef("steam.def", "{ mesh models/claw.md5mesh }");
    const struct {
        const char* modelName;
        const char* expected;
    } cases[] = {{"steam", "models/claw.md5mesh"}, {"steam.def", "steam.def"}};
    int n = 0;
    for (const auto& c : cases) {
        // The counter gives each pipe its own name, as both stay in the room.
        auto* pipe = Spawn<zkAFEntity_SteamPipe>("steam_pipe", FormatTemp("pipe%d", n++), {{"model_steam", c.modelName}});
        ASSERT_GE(pipe->GetSteamModelDefHandle(), 0) << c.modelName;
        const renderEntity_t& record = renderWorld.entityDefs.at(pipe->GetSteamModelDefHandle());
        ASSERT_NE(record.hModel, nullptr);
        EXPECT_STREQ(record.hModel->Name(), c.expected) << c.modelName;
        EXPECT_EQ(record.materialParms[MATERIALPARM_RED], 1.0f);
        EXPECT_EQ(record.materialParms[MATERIALPARM_BLUE], 1.0f);
        EXPECT_EQ(record.materialParms[MATERIALPARM_ALPHA], 0.0f);
    }
    auto* plain = Spawn<zkAFEntity_SteamPipe>("steam_pipe", "plain");
    EXPECT_EQ(plain->GetSteamModelDefHandle(), -1) << "no \"model_steam\", no jet";
    auto* moving = Spawn<zkAFEntity_SteamPipe>("steam_pipe", "moving", {{"model_steam", "steam"}});
    Frames(5);
    // After five frames the steam model must stand exactly where the body is, not where it was at
    // the spawn.
    EXPECT_EQ(renderWorld.entityDefs.at(moving->GetSteamModelDefHandle()).origin,
              moving->GetAF()->GetPhysics()->GetOrigin(0));
    // Read before the delete, to look for the freed entry afterwards.
    const int handle = moving->GetSteamModelDefHandle();
    delete moving;
    EXPECT_EQ(renderWorld.entityDefs.count(handle), 0u) << "freed with the pipe";
}

TEST_F(DeviceTest, ARestoredSteamPipeKeepsItsPoseRunsTheRestOfItsSpawnAgainAndKeepsBlowing) {
    AddSteamModel("steam.def");
    auto* pipe = Spawn<zkAFEntity_SteamPipe>("steam_pipe", "pipe", {{"model_steam", "steam.def"}});
    const zkVec3 placed = pipe->GetAF()->GetPhysics()->GetOrigin(0);
    Frames(3);
    // Taken right before the save; it must differ from the placed position, or the check after the
    // load could not tell a kept pose from a respawned one.
    const zkVec3 blown = pipe->GetAF()->GetPhysics()->GetOrigin(0);
    ASSERT_NE(blown, placed) << "the jet has moved the pipe";
    const unsigned int savedSeed = gameLocal.random;
    const std::string bytes = Save();
    ASSERT_TRUE(LoadRoom(bytes)) << Output();
    // Repeating part of the spawn must not step the generator, or a loaded game would run
    // differently from the one that was saved.
    EXPECT_EQ(gameLocal.random, savedSeed) << "the restore draws no number: the game goes on as saved";
    auto* restored = dynamic_cast<zkAFEntity_SteamPipe*>(gameLocal.FindEntity("pipe"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetAF()->GetPhysics()->GetOrigin(0), blown) << "not put back where the map placed it";
    EXPECT_EQ(restored->GetPhysics(), restored->GetAF()->GetPhysics());
    ASSERT_GE(restored->GetSteamModelDefHandle(), 0) << "the steam model comes back";
    EXPECT_STREQ(renderWorld.entityDefs.at(restored->GetSteamModelDefHandle()).hModel->Name(), "steam.def");
    unsigned int seed = gameLocal.random;
    Frames(1);
    // One draw for the frame and two for the jet. If the restored pipe did not think, the seed
    // would have moved by one step.
    for (int i = 0; i < 3; i++) {
        seed = seed * 69069u + 1u;
    }
    EXPECT_EQ(gameLocal.random, seed) << "it thinks again";
}

TEST_F(DeviceTest, SetFingerAngleSteersEveryFingerAndWakesTheClawWhileStopFingersDoesNot) {
    auto* claw = Spawn<zkAFEntity_ClawFourFingers>("claw", "claw");
    ASSERT_NE(claw, nullptr) << Output();
    zkPhysics_AF* physics = claw->GetAF()->GetPhysics();
    EXPECT_TRUE(physics->worldConstraintsLocked);
    // Set by the claw's spawn along with the locked world constraints, and checked before any
    // event has been sent.
    EXPECT_TRUE(physics->forcePushable);
    EXPECT_EQ(claw->GetPhysics(), physics);
    EXPECT_TRUE(claw->entityFlags.takedamage);
    for (int i = 0; i < 4; i++) {
        EXPECT_STREQ(claw->GetFinger(i)->GetName(), FormatTemp("claw%d", i + 1));
    }

    // Put to rest first, so that waking can be put down to the event that follows.
    physics->PutToRest();
    claw->ProcessEvent(&EV_SetFingerAngle, 0.0f);
    EXPECT_FALSE(physics->IsAtRest()) << "even the current angle wakes it";
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(claw->GetFinger(i)->GetSteering()->GetSteerAngle(), 0.0f);
        // The definition gives no speed, so 0.5 is what the fingers get by default.
        EXPECT_FLOAT_EQ(claw->GetFinger(i)->GetSteering()->GetSteerSpeed(), 0.5f);
    }
    // Put to rest once more, because the angle event has just woken the figure.
    physics->PutToRest();
    claw->ProcessEvent(&EV_StopFingers);
    EXPECT_TRUE(physics->IsAtRest());
}

TEST_F(DeviceTest, AClawOpensTowardItsAngleAndStopsWhereItIs) {
    auto* claw = Spawn<zkAFEntity_ClawFourFingers>("claw", "claw");
    // The event sets a goal that the fingers approach over several frames, so the angle after 20
    // frames need not be 30 yet.
    claw->ProcessEvent(&EV_SetFingerAngle, 30.0f);
    Frames(20);
    const float opened = claw->GetFinger(0)->GetAngle();
    EXPECT_GT(std::fabs(opened), 3.0f) << "the fingers turn";
    // The size of the angle is compared because the sign depends on the hinge's direction; half a
    // degree past the goal is allowed.
    EXPECT_LE(std::fabs(opened), 30.5f);
    claw->ProcessEvent(&EV_StopFingers);
    for (int i = 0; i < 4; i++) {
        // Stopping makes each finger's present angle its new goal, so the steering holds it there
        // and does not carry on toward 30.
        EXPECT_EQ(claw->GetFinger(i)->GetSteering()->GetSteerAngle(), claw->GetFinger(i)->GetAngle());
    }
}

TEST_F(DeviceTest, AClawWithoutAFingerHingeStopsTheSpawn) {
    // The error names the entity, which SpawnError calls broken, and the hinge missing from the
    // figure.
    EXPECT_EQ(SpawnError("claw_broken", {}), "zkClaw_FourFingers 'broken': can't find claw constraint 'claw3'");
}

TEST_F(DeviceTest, ARestoredClawFindsItsFingersWithTheirSteeringAndKeepsMoving) {
    auto* claw = Spawn<zkAFEntity_ClawFourFingers>("claw", "claw");
    claw->ProcessEvent(&EV_SetFingerAngle, -25.0f);
    // Few enough frames that the fingers are still on their way to -25 when the game is saved,
    // which the last check depends on.
    Frames(4);
    const std::string bytes = Save();
    ASSERT_TRUE(LoadRoom(bytes)) << Output();
    auto* restored = dynamic_cast<zkAFEntity_ClawFourFingers*>(gameLocal.FindEntity("claw"));
    ASSERT_NE(restored, nullptr);
    for (int i = 0; i < 4; i++) {
        // The finger pointers must lead into the restored figure, so each is compared with a fresh
        // lookup by name.
        ASSERT_EQ(restored->GetFinger(i), restored->GetAF()->GetPhysics()->FindConstraint(FormatTemp("claw%d", i + 1)));
        // The goal comes from the save, as no angle event is sent after the load.
        EXPECT_EQ(restored->GetFinger(i)->GetSteering()->GetSteerAngle(), -25.0f);
    }
    EXPECT_NE(restored->GetCombatModel(), nullptr);
    const float before = restored->GetFinger(0)->GetAngle();
    Frames(10);
    EXPECT_NE(restored->GetFinger(0)->GetAngle(), before) << "the restored claw keeps closing";
}

}  // namespace
