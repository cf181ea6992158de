// The player's controls on the player course, one scripted command per
// 16 ms tic: impulses on the sequence bit, masked buttons, stamina and the
// walking speed, the movement flags, the legs' turn and the delta view
// angles.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/anim/AnimBlend.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/physics/actor/PlayerFixture.h"

namespace {

using playertest::SpawnedPlayer;

// Some tests play whole frames through Tic, so the command passes through the full game loop.
// Others write the player's fields and its command and then call one step such as AdjustSpeed or
// UpdateLegsAndAim, so that a single calculation can be checked with exact numbers. The player
// member points to the course's spawned player, and the game keeps running on it between tics.
class PlayerControls : public PlayerCourse, protected playertest::PlayerCVarDefaults {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can use the player
    // without checking it.
    void SetUp() override {
        PlayerCourse::SetUp();
        player = SpawnedPlayer();
        ASSERT_NE(player, nullptr);
    }

    // One tic with the first client's command.
    void Tic(const userCommand_t& cmd) {
        // The array starts out zeroed, so every other client sends an empty command.
        userCommand_t cmds[MAX_CLIENTS] = {};
        cmds[0] = cmd;
        gameLocal.RunFrame(cmds);
    }

    // Changes and returns its own copy, so it can wrap a fresh Command. The impulse number travels
    // with the flags because a flip has no effect to observe without it.
    static userCommand_t WithFlags(userCommand_t cmd, int flags, int impulse) {
        cmd.flags = static_cast<uint8_t>(flags);
        cmd.impulse = static_cast<uint8_t>(impulse);
        return cmd;
    }

    static userCommand_t WithButtons(userCommand_t cmd, int buttons) {
        cmd.buttons = static_cast<uint8_t>(buttons);
        return cmd;
    }

    // The centre-view impulse restarts the view's centring ramp at the time it fires.
    static constexpr int CENTER_VIEW = zkPlayer::IMPULSE_CENTER_VIEW;
    // Useful when the player is called directly and the time stands still. Over a tic, the restart
    // is seen as a change of the start time, as the next function does.
    bool CenteringStartsNow() const { return player->centerView.startTime == static_cast<float>(gameLocal.time); }
    bool CenteringRestarted(float before) const { return player->centerView.startTime != before; }

    wqPlayer* player = nullptr;
};

TEST_F(PlayerControls, AnImpulseFiresOnlyWhenTheSequenceBitFlips) {
    // One tic with clear flags fixes the starting state of the sequence bit, so the first step
    // really is no flip.
    Tic(Command(0));
    struct Step {
        int flags;
        bool fires;
    };
    const Step steps[] = {
        {0, false},  // no flip: the impulse number alone does nothing
        {1, true},   // flip
        {1, false},  // held
        {0, true},   // flipped back: a second impulse
        {2, false},  // only bit 0 counts
    };
    for (const Step& step : steps) {
        // The old start time is read again for each step, since a step fires only if it changes
        // the value left by the one before.
        const float before = player->centerView.startTime;
        Tic(WithFlags(Command(0), step.flags, CENTER_VIEW));
        EXPECT_EQ(CenteringRestarted(before), step.fires) << "flags " << step.flags;
    }
}

TEST_F(PlayerControls, ARepeatedPredictionFrameFiresNoImpulse) {
    // The command goes straight into the game's command array, because the prediction is called
    // here without running a frame.
    gameLocal.usercmds[0] = WithFlags(Command(0), 1, CENTER_VIEW);
    // The game time is never negative, so this value cannot be mistaken for a restart.
    player->centerView.startTime = -1.0f;
    gameLocal.isNewClientFrame = false;
    player->ClientPredictionThink();
    EXPECT_FALSE(CenteringStartsNow());
    // The repeated frame has already taken over the command with its bit set. Without putting the
    // bit back, the second call would see no flip and the impulse would not fire.
    player->usercmd.flags = 0;
    gameLocal.isNewClientFrame = true;
    player->ClientPredictionThink();
    EXPECT_TRUE(CenteringStartsNow());
}

TEST_F(PlayerControls, AMaskedButtonStaysClearedUntilTheTicAfterItsRelease) {
    Tic(Command(0));
    player->buttonMask = BUTTON_ATTACK;
    struct Step {
        int held;
        int seen;
    };
    // While attack is held the mask hides it, but run passes through. The release clears the mask,
    // so the next press is seen again. The steps depend on each other and must stay in this order.
    const Step steps[] = {
        {BUTTON_ATTACK | BUTTON_RUN, BUTTON_RUN},
        {BUTTON_ATTACK, 0},
        {0, 0},
        {BUTTON_ATTACK, BUTTON_ATTACK},
    };
    for (const Step& step : steps) {
        Tic(WithButtons(Command(0), step.held));
        EXPECT_EQ(player->usercmd.buttons, step.seen) << "held " << step.held;
    }
    EXPECT_EQ(player->buttonMask, 0);
}

TEST_F(PlayerControls, RunningSpendsStaminaAndStandingStillEarnsItBack) {
    // These tics let the player settle and its stamina fill up. All numbers below start from 24,
    // hence the ASSERT that follows.
    for (int i = 0; i < 10; i++) {
        Tic(Command(0));
    }
    ASSERT_FLOAT_EQ(player->stamina, 24.0f);
    Tic(WithButtons(Command(127), BUTTON_RUN));
    EXPECT_NEAR(player->stamina, 23.984f, 1e-4f) << "the tic's 0.016 is taken off first";
    // The run share is the stamina divided by 45, here 0.533. It blends the walking speed of 140
    // with the running speed of 220: 0.467 * 140 + 0.533 * 220 = 182.6.
    EXPECT_NEAR(player->runFraction, 23.984f / 45.0f, 1e-5f);
    EXPECT_NEAR((1.0f - player->runFraction) * 140.0f + player->runFraction * 220.0f, 182.6f, 0.05f);
    // With the tic above this makes 60, which spend 0.96 and leave 23.04. They also give the
    // player time to reach its speed: 23.04 / 45 = 0.512, and 140 + 80 * 0.512 is about 181.
    for (int i = 0; i < 59; i++) {
        Tic(WithButtons(Command(127), BUTTON_RUN));
    }
    EXPECT_NEAR(player->stamina, 24.0f - 60 * 0.016f, 1e-3f);
    const float runFraction = (24.0f - 60 * 0.016f) / 45.0f;
    EXPECT_NEAR(player->physicsObj.GetLinearVelocity().Length(), 140.0f + 80.0f * runFraction, 1.0f)
        << "the physics walks at the blended speed";
    const float spent = player->stamina;
    Tic(Command(0));
    EXPECT_NEAR(player->stamina, spent + 0.015f, 1e-5f) << "0.016 x 0.75 x 1.25 standing still";
    EXPECT_EQ(player->runFraction, 0.0f);
    Tic(Command(127));
    EXPECT_NEAR(player->stamina, spent + 0.015f + 0.012f, 1e-5f) << "walking earns 0.016 x 0.75";
}

TEST_F(PlayerControls, WithoutStaminaTheRunButtonAloneRuns) {
    stamina.Set("0");
    // With no stamina left, a share still taken from stamina would be 0. Getting 1 shows that the
    // setting bypasses it.
    player->stamina = 0.0f;
    for (int i = 0; i < 60; i++) {
        Tic(WithButtons(Command(127), BUTTON_RUN));
        EXPECT_EQ(player->runFraction, 1.0f);
    }
    EXPECT_EQ(player->ScriptFlag(zkPlayer::AI_RUN), 1.0f);
    EXPECT_NEAR(player->physicsObj.GetLinearVelocity().Length(), 220.0f, 1.0f);
    Tic(Command(127));
    EXPECT_EQ(player->ScriptFlag(zkPlayer::AI_RUN), 0.0f);
    EXPECT_EQ(player->runFraction, 0.0f);
}

TEST_F(PlayerControls, SpectatorsAndNoclipSpendNoStamina) {
    struct Case {
        bool spectating;
        bool noclip;
    };
    const Case cases[] = {{true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        player->spectating = c.spectating;
        player->noclip = c.noclip;
        // Both values start away from what a reset or a spent tic would give, so the share must
        // actively be set to 0 while the stamina must not move at all.
        player->stamina = 10.0f;
        player->runFraction = 0.5f;
        player->usercmd = WithButtons(Command(127), BUTTON_RUN);
        player->AdjustSpeed();
        EXPECT_EQ(player->runFraction, 0.0f);
        EXPECT_EQ(player->stamina, 10.0f) << "no stamina spent";
    }
}

TEST_F(PlayerControls, MovementFlagsNeedMoreThanTheStillSpeed) {
    struct Case {
        int damageAge;        // ms since the last damage
        float xyspeed;
        zkVec3 velocity;      // in the view's frame: forward, left, up
        int forward;
        int right;
        bool onGround;
        std::vector<zkPlayer::scriptFlag_t> raised;
    };
    // The first five cases are long after any damage: the direction comes from the command, and
    // xyspeed must be above 5. The others are 100 ms after damage: the direction comes from the
    // velocity, where 20.01 is still too slow and 20.02 is enough. In both groups the source not
    // in use is zero, and no flag is raised off the ground.
    const Case cases[] = {
        {1000, 5.0f, vec3Zero, 127, 0, true, {}},
        {1000, 5.01f, vec3Zero, 127, 0, true, {zkPlayer::AI_FORWARD}},
        {1000, 6.0f, vec3Zero, -127, 127, true, {zkPlayer::AI_BACKWARD, zkPlayer::AI_STRAFE_RIGHT}},
        {1000, 6.0f, vec3Zero, 0, -127, true, {zkPlayer::AI_STRAFE_LEFT}},
        {1000, 6.0f, vec3Zero, 127, 0, false, {}},
        {100, 0.0f, zkVec3(20.01f, -20.01f, 0.0f), 0, 0, true, {}},
        {100, 0.0f, zkVec3(20.02f, 0.0f, 0.0f), 0, 0, true, {zkPlayer::AI_FORWARD}},
        {100, 0.0f, zkVec3(-30.0f, 30.0f, 0.0f), 0, 0, true, {zkPlayer::AI_BACKWARD, zkPlayer::AI_STRAFE_LEFT}},
        {100, 0.0f, zkVec3(-30.0f, -30.0f, 0.0f), 0, 0, true, {zkPlayer::AI_BACKWARD, zkPlayer::AI_STRAFE_RIGHT}},
        {100, 0.0f, zkVec3(30.0f, 0.0f, 0.0f), 0, 0, false, {}},
    };
    // All four directions are checked in every case, so a flag raised by mistake fails as well as
    // one left out.
    const zkPlayer::scriptFlag_t directions[] = {zkPlayer::AI_FORWARD, zkPlayer::AI_BACKWARD,
                                                 zkPlayer::AI_STRAFE_LEFT, zkPlayer::AI_STRAFE_RIGHT};
    Tic(Command(0));
    int index = 0;
    for (const Case& c : cases) {
        player->lastDmgTime = gameLocal.time - c.damageAge;
        player->xyspeed = c.xyspeed;
        // The table gives velocities relative to the view. Multiplying by the player's axis turns
        // them into world space, so the cases do not depend on which way the player spawned.
        player->physicsObj.SetLinearVelocity(c.velocity * player->GetAxis());
        player->usercmd = Command(c.forward, c.right);
        player->SetScriptFlag(zkPlayer::AI_ONGROUND, c.onGround ? 1.0f : 0.0f);
        player->UpdateMovementFlags();
        for (zkPlayer::scriptFlag_t flag : directions) {
            const bool raised = std::find(c.raised.begin(), c.raised.end(), flag) != c.raised.end();
            EXPECT_EQ(player->ScriptFlag(flag), raised ? 1.0f : 0.0f) << "case " << index << " flag " << flag;
        }
        index++;
    }
}

TEST_F(PlayerControls, DeltaViewAnglesMakeTheNextTicsViewTheGivenAngles) {
    player->usercmd.viewAngles[0] = 0;
    // Command angles are 16-bit fractions of a full turn, so 16384 of 65536 is 90 degrees. The
    // command already gives the wanted yaw and the delta is 0.
    player->usercmd.viewAngles[1] = 16384;
    player->usercmd.viewAngles[2] = 0;
    player->UpdateDeltaViewAngles(zkAngles(0.0f, 90.0f, 0.0f));
    EXPECT_EQ(player->GetDeltaViewAngles(), zkAngles(0.0f, 0.0f, 0.0f));

    userCommand_t cmd = Command(0);
    // The game player's pitch follows the command only with mouse-look.
    cmd.buttons |= BUTTON_MLOOK;
    cmd.viewAngles[1] = 4096;  // 22.5 degrees
    Tic(cmd);
    // The last command holds a yaw of 22.5, so reaching 30 takes a delta of 7.5. Sending the same
    // command again then gives 22.5 + 7.5 = 30, and the pitch comes entirely from the delta.
    player->SetViewAngles(zkAngles(10.0f, 30.0f, 0.0f));
    EXPECT_FLOAT_EQ(player->GetDeltaViewAngles().yaw, 7.5f);
    Tic(cmd);
    EXPECT_FLOAT_EQ(player->viewAngles.yaw, 30.0f) << "the command's angles plus the delta";
    EXPECT_FLOAT_EQ(player->viewAngles.pitch, 10.0f);
}

TEST_F(PlayerControls, LegsPastFortyFiveDegreesSnapBackAndRaiseATurn) {
    // The legs raise turns only on the ground, so the player first gets time to land.
    for (int i = 0; i < 10; i++) {
        Tic(Command(0));
    }
    ASSERT_TRUE(player->physicsObj.HasGroundContacts());
    struct Case {
        float turn;  // degrees the view turns this tic (positive to the left)
        float ideal;
        float legs;
        zkPlayer::scriptFlag_t raised;
    };
    player->idealLegsYaw = 0.0f;
    player->legsYaw = 0.0f;
    // The game player's legs follow its view within its gravity frame: the local view turns.
    player->oldViewYaw = player->GetLocalViewAngles().yaw;
    player->usercmd = Command(0);
    // Nothing is reset between the cases, so each starts from the legs the one before left. After
    // the first, 30 + 20 = 50 is past 45: the settled legs move to 50 and blend to 50 * 0.9 = 45.
    // From then on they are unsettled and only blend, to 45 * 0.9 = 40.5 and 40.5 * 0.9 = 36.45,
    // whatever the view does. NUM_SCRIPT_FLAGS stands for no turn raised.
    const Case cases[] = {
        // Settled legs follow a 30-degree right turn of the view at once, without blending.
        {-30.0f, 30.0f, 30.0f, zkPlayer::NUM_SCRIPT_FLAGS},
        // Another 20 takes them past 45: snapped to 0, raising a right turn, blended 0.1 / 0.9.
        {-20.0f, 0.0f, 45.0f, zkPlayer::AI_TURN_RIGHT},
        // Unsettled legs and a 50-degree left turn: past -45 the other way.
        {50.0f, 0.0f, 40.5f, zkPlayer::AI_TURN_LEFT},
        // No turn: the legs keep blending towards 0.
        {0.0f, 0.0f, 36.45f, zkPlayer::NUM_SCRIPT_FLAGS},
    };
    for (const Case& c : cases) {
        // The turn is added to the yaw remembered from the last update, so each case is a change
        // against the one before and not an absolute direction.
        player->localViewAngles.yaw = player->oldViewYaw + c.turn;
        player->UpdateLegsAndAim();
        EXPECT_NEAR(player->idealLegsYaw, c.ideal, 1e-3f) << c.turn;
        EXPECT_NEAR(player->legsYaw, c.legs, 1e-3f) << c.turn;
        EXPECT_EQ(player->ScriptFlag(zkPlayer::AI_TURN_RIGHT), c.raised == zkPlayer::AI_TURN_RIGHT ? 1.0f : 0.0f);
        EXPECT_EQ(player->ScriptFlag(zkPlayer::AI_TURN_LEFT), c.raised == zkPlayer::AI_TURN_LEFT ? 1.0f : 0.0f);
    }
}

// A wide turn in one tic takes the legs beyond half a turn: they snap back
// with the turn of the view's side, not the other.
TEST_F(PlayerControls, AWideTurnInOneTicRaisesTheTurnOfItsOwnSide) {
    for (int i = 0; i < 10; i++) {
        Tic(Command(0));
    }
    ASSERT_TRUE(player->physicsObj.HasGroundContacts());
    // In the first case the legs end up at 40 + 150 = 190 degrees. Wrapped into half a turn this
    // would be -170 and raise the left turn, so the side has to be chosen before any wrapping. The
    // legs then blend to 190 * 0.9 = 171. The second case is its mirror image.
    const struct {
        float legs;  // settled legs before the tic
        float turn;  // degrees the view turns this tic (positive to the left)
        zkPlayer::scriptFlag_t raised;
    } cases[] = {
        {40.0f, -150.0f, zkPlayer::AI_TURN_RIGHT},
        {-40.0f, 150.0f, zkPlayer::AI_TURN_LEFT},
    };
    player->usercmd = Command(0);
    for (const auto& c : cases) {
        // Making both yaws equal settles the legs again, which keeps the two cases independent.
        player->idealLegsYaw = c.legs;
        player->legsYaw = c.legs;
        player->oldViewYaw = player->GetLocalViewAngles().yaw;
        player->localViewAngles.yaw = player->oldViewYaw + c.turn;
        player->UpdateLegsAndAim();
        EXPECT_EQ(player->ScriptFlag(zkPlayer::AI_TURN_RIGHT), c.raised == zkPlayer::AI_TURN_RIGHT ? 1.0f : 0.0f)
            << c.turn;
        EXPECT_EQ(player->ScriptFlag(zkPlayer::AI_TURN_LEFT), c.raised == zkPlayer::AI_TURN_LEFT ? 1.0f : 0.0f)
            << c.turn;
        EXPECT_NEAR(player->legsYaw, (c.legs - c.turn) * 0.9f, 1e-3f) << "settled at the unwrapped yaw, then blended";
    }
}

// The eyes blink on the predicted frames as on the thought ones.
TEST_F(PlayerControls, ClientPredictionBlinks) {
    // The blink fields are not accessible from a test. A derived class may form pointers to the
    // protected members of its base, and these pointers then work on any zkActor, so no
    // BlinkAccess object is ever created.
    struct BlinkAccess : zkActor {
        // The blink time lies one millisecond in the past, so a blink is due at once. With equal
        // minimum and maximum the random wait is exactly 1000, which makes the next time
        // predictable.
        static void Due(zkActor* actor, int anim) {
            actor->*(&BlinkAccess::blinkAnim) = anim;
            actor->*(&BlinkAccess::blinkTime) = gameLocal.time - 1;
            actor->*(&BlinkAccess::blinkMin) = 1000;
            actor->*(&BlinkAccess::blinkMax) = 1000;
            actor->*(&BlinkAccess::allowEyeFocus) = true;
        }
        static int Time(const zkActor* actor) { return actor->*(&BlinkAccess::blinkTime); }
    };
    Tic(Command(0));
    // The test body has no blink animation; a number it lacks plays nothing, the blink is still taken.
    BlinkAccess::Due(player, 1);
    player->ClientPredictionThink();
    EXPECT_EQ(BlinkAccess::Time(player), gameLocal.time + 1000) << "the next blink is scheduled";
}

TEST_F(PlayerControls, WalkingLegsFaceTheMoveAndBackpedallingLegsFaceAway) {
    for (int i = 0; i < 10; i++) {
        Tic(Command(0));
    }
    struct Case {
        int forward;
        int right;
        float ideal;
        bool legsForward;
    };
    const Case cases[] = {
        {127, 127, -45.0f, true},
        {127, -127, 45.0f, true},
        {-127, 127, 45.0f, false},
        {0, 127, 0.0f, true},
    };
    for (const Case& c : cases) {
        // Only the legs are reset here and the view does not turn between the calls, so the ideal
        // yaw comes from the move command alone.
        player->idealLegsYaw = 0.0f;
        player->legsYaw = 0.0f;
        player->usercmd = Command(c.forward, c.right);
        player->UpdateLegsAndAim();
        // A turn of exactly 45 does not snap.
        EXPECT_NEAR(player->idealLegsYaw, c.ideal, 1e-3f) << c.forward << " " << c.right;
        // One update moves the legs a tenth of the way from 0 to the ideal, so -45 gives -4.5.
        EXPECT_NEAR(player->legsYaw, c.ideal * 0.1f, 1e-3f);
        EXPECT_EQ(player->legsForward, true) << "standing legs always face forward again";
    }
}

// Crouched, the legs keep facing away after a backpedal, and a sidestep turns them towards the step
// (from behind when they face away); standing, a sidestep keeps them straight.
TEST_F(PlayerControls, CrouchedLegsKeepTheirWayAndTurnIntoASidestep) {
    // Crouching down takes more than one tic, so the command is held until the physics reports it.
    for (int i = 0; i < 20; i++) {
        Tic(Command(0, 0, -127));
    }
    ASSERT_TRUE(player->physicsObj.IsCrouching());
    ASSERT_TRUE(player->physicsObj.HasGroundContacts());
    struct Case {
        const char* name;
        int forward;
        int right;
        float ideal;
        bool legsForward;
    };
    // The order matters, because legsForward is carried from case to case. The backpedal turns it
    // off, both sidesteps keep it off, and walking forward turns it on. The same step to the right
    // therefore gives 45 in the second case and -45 in the last.
    const Case cases[] = {
        {"a crouched backpedal", -127, 0, 0.0f, false},
        {"a sidestep after it", 0, 127, 45.0f, false},
        {"a step the other way", 0, -127, -45.0f, false},
        {"walking forward again", 127, 0, 0.0f, true},
        {"a sidestep facing forward", 0, 127, -45.0f, true},
    };
    for (const Case& c : cases) {
        player->idealLegsYaw = 0.0f;
        player->legsYaw = 0.0f;
        player->usercmd = Command(c.forward, c.right, -127);
        player->UpdateLegsAndAim();
        EXPECT_NEAR(player->idealLegsYaw, c.ideal, 1e-3f) << c.name;
        EXPECT_EQ(player->legsForward, c.legsForward) << c.name;
    }
    for (int i = 0; i < 20; i++) {
        Tic(Command(0));
    }
    ASSERT_FALSE(player->physicsObj.IsCrouching());
    // Cleared by hand, so that the standing sidestep has to set it again where a crouched one
    // would have kept it.
    player->legsForward = false;
    player->idealLegsYaw = 0.0f;
    player->usercmd = Command(0, 127);
    player->UpdateLegsAndAim();
    EXPECT_NEAR(player->idealLegsYaw, 0.0f, 1e-3f) << "a standing sidestep";
    EXPECT_TRUE(player->legsForward) << "standing legs face forward again";
}

TEST_F(PlayerControls, ADeadPlayerAsksToRespawnAndTheGameEndsTheMap) {
    Tic(Command(0));
    player->health = 0;
    // The first press and release both happen within this second, so they must be ignored.
    player->minRespawnTime = gameLocal.time + 1000;
    player->maxRespawnTime = gameLocal.time + 5000;
    Tic(WithButtons(Command(0), BUTTON_ATTACK));
    Tic(Command(0));
    EXPECT_FALSE(player->forceRespawn) << "releasing attack before the minimum time does nothing";
    player->minRespawnTime = gameLocal.time - 1;
    Tic(WithButtons(Command(0), BUTTON_ATTACK));
    EXPECT_FALSE(player->forceRespawn) << "only the release counts";
    // This empty command is the release. The frame is run directly and not through Tic, because
    // Tic discards the result that carries the session command.
    userCommand_t cmds[MAX_CLIENTS] = {};
    const gameFrameResult_t released = gameLocal.RunFrame(cmds);
    EXPECT_TRUE(player->forceRespawn);
    EXPECT_STREQ(released.sessionCommand, "died");
}

TEST_F(PlayerControls, TheLongestWaitRespawnsWithoutAnyButton) {
    Tic(Command(0));
    player->health = 0;
    player->minRespawnTime = gameLocal.time + 1000;
    // The longest wait is set to end before the shortest, so only the rule for the longest can
    // cause the respawn. The first tic lands exactly on this time and is not enough; the second
    // one is past it.
    player->maxRespawnTime = gameLocal.time + 16;
    Tic(Command(0));
    EXPECT_FALSE(player->forceRespawn);
    Tic(Command(0));
    EXPECT_TRUE(player->forceRespawn);
}

}  // namespace
