// The game's player on the player course: the movement type, contents,
// clip mask and eye height each body state chooses, sliding off a creature,
// which impulses move it, what Init keeps, the lighter impulse and the
// script field it needs.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/actors/AFVehicle.h"
#include "game/ai/AI.h"
#include "game/net/NetworkState.h"
#include "game/specific/player/Player.h"
#include "tests/game/physics/actor/PlayerFixture.h"
#include "tests/support/TestHost.h"

namespace {

// Spawns the game's player for client 0 on the course and lets each test set body state directly
// on it, then read back what the physics object and the player derived. Tests call Move when only
// the player's own movement step matters, and Frame when a whole game frame with a user command is
// needed. Land comes first in tests that depend on standing. The player is shared by all steps of
// one test, so a state set for one check has to be undone before the next.
class GamePlayerCourse : public PlayerCourse {
protected:
    void SetUp() override {
        PlayerCourse::SetUp();
        TestHost().cvarSystem.Set("timescale", "1");
        gameLocal.SpawnPlayer(0);
        // The cast is unchecked and the assertion below catches only an empty slot, so the spawn
        // must yield a wqPlayer. A fatal failure in SetUp keeps the test body from running.
        player = static_cast<wqPlayer*>(gameLocal.entities[0]);
        ASSERT_NE(player, nullptr);
    }

    // Every slot starts zeroed and only client 0 receives the command. Without an argument the
    // player gets a neutral command, which is how tests let time pass or release a held move.
    void Frame(const userCommand_t& cmd = Command(0)) {
        userCommand_t cmds[MAX_CLIENTS] = {};
        cmds[0] = cmd;
        gameLocal.RunFrame(cmds);
    }

    // Settles the player on the floor of the first lane's open start.
    void Land() {
        // Ends at the first ground contact, with 200 frames as the limit so that a player who
        // never lands fails the assertion instead of looping forever.
        for (int i = 0; i < 200 && !player->physicsObj.HasGroundContacts(); i++) {
            Frame();
        }
        // One more frame after touchdown, so that callers start from a player who was already
        // standing when the frame began.
        Frame();
        // A fatal assertion in a helper returns from the helper only; the calling test carries on
        // after it.
        ASSERT_TRUE(player->physicsObj.HasGroundContacts());
    }

    int Contents() const { return player->physicsObj.GetContents(); }
    int ClipMask() const { return player->physicsObj.GetClipMask(); }
    int MovementType() const { return player->physicsObj.GetCurrentState().movementType; }

    // These members are constructed before SetUp runs, so the values are in place when the player
    // spawns. The tests expect them literally: 140 is the push-off speed on a creature, and 68, 32
    // and 10 are the standing, crouched and dead eye heights.
    ScopedCVarValue walkSpeed{pm_walkspeed, 140};
    ScopedCVarValue runSpeed{pm_runspeed, 220};
    ScopedCVarValue crouchSpeed{pm_crouchspeed, 80};
    ScopedCVarValue jumpHeight{pm_jumpheight, 48};
    ScopedCVarValue stepSize{pm_stepsize, 16};
    ScopedCVarValue wallStepSize{pm_wallwalkstepsize, 8};
    ScopedCVarValue viewHeight{pm_normalviewheight, 68};
    ScopedCVarValue crouchViewHeight{pm_crouchviewheight, 32};
    ScopedCVarValue deadViewHeight{pm_deadviewheight, 10};
    ScopedCVarValue normalHeight{pm_normalheight, 74};
    ScopedCVarValue rateScale{p_camRotRateScale, 1};
    ScopedCVarValue noDormancy{g_nodormant, 1};
    wqPlayer* player = nullptr;
};

// One row of the table. The arrange function gets a player already reset to alive with all state
// flags off, so it sets only what its case needs. It is a plain function pointer, so the lambdas
// must not capture anything.
struct bodyStateCase_t {
    const char* name;
    void (*arrange)(wqPlayer&);
    bool multiplayer;
    int contents;
    int clipMask;
    int movementType;
};

TEST_F(GamePlayerCourse, EachBodyStateChoosesItsContentsClipMaskAndMovementType) {
    // Rows with several states set fix which one wins. Noclip empties the contents but keeps the
    // living clip mask, while a dead body has contents 0x410 in single player and none in
    // multiplayer.
    const bodyStateCase_t cases[] = {
        {"alive", [](wqPlayer&) {}, false, 0x100, 0x10109, wqPlayer::MOVE_NORMAL},
        {"noclip", [](wqPlayer& p) { p.noclip = true; }, false, 0, 0x10109, wqPlayer::MOVE_NOCLIP},
        {"spectating", [](wqPlayer& p) { p.spectating = true; }, false, 0, 0x409, wqPlayer::MOVE_SPECTATOR},
        {"entering the death walk",
         [](wqPlayer& p) {
             // Health is zero as well, so this row shows that entering the death walk wins over
             // being dead: the movement stays normal and the contents are empty, though the clip
             // mask equals that of the dead.
             p.enteringDeathWalk = true;
             p.health = 0;
         },
         false, 0, 0x10409, wqPlayer::MOVE_NORMAL},
        {"dead", [](wqPlayer& p) { p.health = 0; }, false, 0x410, 0x10409, wqPlayer::MOVE_DEAD},
        {"dead in multiplayer", [](wqPlayer& p) { p.health = -5; }, true, 0, 0x10409, wqPlayer::MOVE_DEAD},
        {"death walking is not dead",
         [](wqPlayer& p) {
             // Zero health alone would give MOVE_DEAD. With the death walk on, the result is the
             // same as for spirit walking alone, clip mask 0x20109 included.
             p.health = 0;
             p.deathWalking = true;
             p.spiritWalking = true;
         },
         false, 0x100, 0x20109, wqPlayer::MOVE_NORMAL},
        {"spirit walking", [](wqPlayer& p) { p.spiritWalking = true; }, false, 0x100, 0x20109,
         wqPlayer::MOVE_NORMAL},
        {"frozen", [](wqPlayer& p) { p.frozen = true; }, false, 0x100, 0x10109, wqPlayer::MOVE_FROZEN},
        {"frozen but out of body",
         [](wqPlayer& p) {
             // Spirit walking beats frozen: the movement type is normal, not MOVE_FROZEN, and the
             // clip mask is the spirit one.
             p.frozen = true;
             p.spiritWalking = true;
         },
         false, 0x100, 0x20109, wqPlayer::MOVE_NORMAL},
    };
    for (const bodyStateCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        // One player serves all rows, so the flags and health are reset first. Otherwise noclip
        // from the second row would still be set in the third.
        player->noclip = player->spectating = player->enteringDeathWalk = false;
        player->frozen = player->spiritWalking = player->deathWalking = false;
        player->health = 100;
        gameLocal.isMultiplayer = c.multiplayer;
        c.arrange(*player);
        player->Move();
        // Put back before the checks, so the multiplayer setting covers only the Move under test
        // and does not reach later rows or the teardown.
        gameLocal.isMultiplayer = false;
        EXPECT_EQ(Contents(), c.contents);
        EXPECT_EQ(ClipMask(), c.clipMask);
        EXPECT_EQ(MovementType(), c.movementType);
    }
}

TEST_F(GamePlayerCourse, ACinematicOrAPrivateCameraFreezesTheBody) {
    gameLocal.cinematicActive = true;
    player->Move();
    gameLocal.cinematicActive = false;
    EXPECT_EQ(MovementType(), wqPlayer::MOVE_FROZEN);
    EXPECT_EQ(player->ScriptFlag(zkPlayer::AI_REALLYFALL), 1.0f) << "in a cinematic the player counts as falling";
    EXPECT_EQ(player->ScriptFlag(zkPlayer::AI_ONGROUND), 0.0f);

    // The cinematic is off by now, so the camera pointer alone must cause the freeze. Clearing it
    // brings normal movement back on the next Move: the type is chosen anew each time, not
    // latched.
    player->privateCameraView = SpawnNamed("camera");
    player->Move();
    EXPECT_EQ(MovementType(), wqPlayer::MOVE_FROZEN);
    player->privateCameraView = nullptr;
    player->Move();
    EXPECT_EQ(MovementType(), wqPlayer::MOVE_NORMAL);
}

TEST_F(GamePlayerCourse, TheEyeHeightFollowsCrouchDeathSpectatingAndTheFiguresVehicle) {
    Land();
    EXPECT_FLOAT_EQ(player->GetViewHeight(), 68.0f);
    // The third command value is the vertical move: negative crouches, and a positive one jumps in
    // the jump test.
    Frame(Command(0, 0, -127));
    Frame(Command(0, 0, -127));
    EXPECT_FLOAT_EQ(player->GetViewHeight(), 32.0f) << "crouched";
    // Two neutral frames stand the player up again, so the following checks do not start from a
    // crouch.
    Frame();
    Frame();

    player->health = 0;
    player->Move();
    EXPECT_FLOAT_EQ(player->GetViewHeight(), 10.0f) << "dead";
    // Health goes back up before spectating is set, so the zero eye height comes from spectating
    // alone.
    player->health = 100;
    player->spectating = true;
    player->Move();
    EXPECT_FLOAT_EQ(player->GetViewHeight(), 0.0f) << "spectating";
    player->spectating = false;

    zkEntity* lamp = SpawnNamed("lamp");
    player->Bind(lamp, true);
    player->Move();
    EXPECT_FLOAT_EQ(player->GetViewHeight(), 68.0f) << "bound to anything but a figure's vehicle";
    player->Unbind();

    zkAFEntity_VehicleSimple car;
    player->Bind(&car, true);
    player->Move();
    EXPECT_FLOAT_EQ(player->GetViewHeight(), 0.0f) << "riding a figure's vehicle";
    // The car is a local of this test and the player outlives it, so the bind must be released
    // before the car is destroyed.
    player->Unbind();
}

TEST_F(GamePlayerCourse, OnGroundAndReallyFallFollowTheGroundContact) {
    // 200 units up is too far to fall in one frame, so the next frame is sure to end in the air.
    player->physicsObj.SetOrigin(player->physicsObj.GetOrigin() + zkVec3(0, 0, 200));
    Frame();
    EXPECT_EQ(player->ScriptFlag(zkPlayer::AI_ONGROUND), 0.0f);
    EXPECT_EQ(player->ScriptFlag(zkPlayer::AI_REALLYFALL), 1.0f);
    Land();
    EXPECT_EQ(player->ScriptFlag(zkPlayer::AI_ONGROUND), 1.0f);
    EXPECT_EQ(player->ScriptFlag(zkPlayer::AI_REALLYFALL), 0.0f);
}

TEST_F(GamePlayerCourse, AJumpLogsAnUpwardAccelerationForTheWeaponBounce) {
    Land();
    // The counter keeps rising and is masked only when used as an index, so its value before a log
    // names the slot that the log will fill.
    const int before = player->currentLoggedAccel;
    // Allows up to five frames for the jump to start and stops at the first new entry, so the
    // logged time must equal the current game time.
    for (int i = 0; i < 5 && player->currentLoggedAccel == before; i++) {
        Frame(Command(0, 0, 127));
    }
    ASSERT_EQ(player->currentLoggedAccel, before + 1);
    // The mask wraps the counter into the ring, which works only while LOGGED_ACCELERATIONS is a
    // power of two.
    const zkPlayer::loggedAccel_t& logged = player->loggedAccel[before & (zkPlayer::LOGGED_ACCELERATIONS - 1)];
    EXPECT_EQ(logged.time, gameLocal.time);
    EXPECT_EQ(logged.dir, zkVec3(0, 0, 200));
}

TEST_F(GamePlayerCourse, ChangingTheForwardOrRightMoveLogsTheChangeForTheWeaponBob) {
    Land();
    struct step_t {
        int forward, right;
        bool logs;
        zkVec3 dir;  // x forward, y to the left
    };
    // Each row is compared with the command before it, so the order matters. From 127, 64 to 0,
    // -64 the forward change is -127 and the right change is -128, logged as +128 because y points
    // left. A repeated command logs nothing.
    const step_t steps[] = {
        {127, 0, true, zkVec3(127, 0, 0)},   {127, 0, false, vec3Zero},         {127, 64, true, zkVec3(0, -64, 0)},
        {0, -64, true, zkVec3(-127, 128, 0)}, {0, -64, false, vec3Zero},
    };
    for (const step_t& step : steps) {
        const int before = player->currentLoggedAccel;
        Frame(Command(step.forward, step.right));
        ASSERT_EQ(player->currentLoggedAccel, before + (step.logs ? 1 : 0)) << step.forward << " " << step.right;
        if (step.logs) {
            const zkPlayer::loggedAccel_t& logged = player->loggedAccel[before & (zkPlayer::LOGGED_ACCELERATIONS - 1)];
            EXPECT_EQ(logged.time, gameLocal.time);
            EXPECT_EQ(logged.dir, step.dir) << step.forward << " " << step.right;
        }
    }
}

TEST_F(GamePlayerCourse, OnlyForceFieldsAndDeathWraithsMoveThePlayerByImpulse) {
    Land();
    // No frame runs between this reading and the check, so gravity and friction cannot change the
    // velocity and exact equality is fair. An accepted impulse of 5000 would show clearly.
    const zkVec3 before = player->physicsObj.GetLinearVelocity();
    zkEntity* lamp = SpawnNamed("pusher");
    player->ApplyImpulse(lamp, 0, player->GetPhysics()->GetOrigin(), zkVec3(5000, 0, 0));
    player->ApplyImpulse(nullptr, 0, player->GetPhysics()->GetOrigin(), zkVec3(5000, 0, 0));
    player->ApplyImpulse(player, 0, player->GetPhysics()->GetOrigin(), zkVec3(5000, 0, 0));
    EXPECT_EQ(player->physicsObj.GetLinearVelocity(), before);
}

TEST_F(GamePlayerCourse, APlayerOnACreatureIsPushedOffAndSpeedsUpWhileMoving) {
    // The creature is 72 units tall, so a player placed 73 above the floor starts just over its
    // top and drops onto it.
    decls.AddDefinitions(R"(entityDef monster_grunt { "spawnclass" "zkAI" "scriptobject" "creature" "size" "32 32 72" })");
    Land();
    const zkVec3 floor = player->physicsObj.GetOrigin();
    zkDict args;
    args.Set("classname", "monster_grunt");
    args.Set("name", "beast");
    args.Set("origin", (floor + zkVec3(200, 0, 0)).ToString());
    zkEntity* beast = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &beast));
    // Standing a little off the creature's centre along +x, still.
    player->physicsObj.SetOrigin(floor + zkVec3(204, 0, 73));
    player->physicsObj.SetLinearVelocity(vec3Zero);
    int frames = 0;
    // Move is called directly instead of running game frames, so the creature gets no turn of its
    // own and stays where it spawned. The loop stops at the first step whose ground trace hits it.
    while (frames < 30 && !(player->physicsObj.HasGroundContacts() &&
                            gameLocal.GetTraceEntity(player->physicsObj.GetGroundTrace()) == beast)) {
        player->Move();
        frames++;
    }
    ASSERT_LT(frames, 30) << "the player never stood on the creature";
    const zkVec3 pushed = player->physicsObj.GetLinearVelocity();
    // The player stands at 204 and the creature at 200, an offset of 4 along x and 0 along y. The
    // push direction is therefore (1, 0), and at walk speed 140 that gives (140, 0).
    EXPECT_NEAR(pushed.x, 140.0f, 0.01f) << "pushed away from the creature's centre at the walk speed";
    EXPECT_NEAR(pushed.y, 0.0f, 0.01f);

    // Moving, it speeds up until it has left the creature.
    for (frames = 0; frames < 60 && player->physicsObj.HasGroundContacts() &&
                     gameLocal.GetTraceEntity(player->physicsObj.GetGroundTrace()) == beast;
         frames++) {
        player->Move();
    }
    EXPECT_LT(frames, 60) << "the player stayed on the creature";
    // The creature is 32 wide, so its edge lies 16 from its centre at 200.
    EXPECT_GT(player->physicsObj.GetOrigin().x, floor.x + 200.0f + 16.0f) << "it left along +x";
}

TEST_F(GamePlayerCourse, InitKeepsTheDeathWalkAndInSinglePlayerTheFinalDeath) {
    // Every field gets a value other than the one Init should leave, so a field that Init skips
    // cannot pass by chance.
    player->finalDeath = true;
    player->deathWalking = true;
    player->spiritWalking = true;
    player->possessed = true;
    player->tunnelMode = true;
    player->guiLockConsole = 7;
    player->attackerSlots[1] = {gameLocal.HandleOf(player), gameLocal.time, true};
    player->boundViewLimited = true;
    player->boundYawLimit = 30.0f;
    player->boundPitchLimit = 20.0f;
    player->Init();
    EXPECT_EQ(player->attackerSlots[1].handle, 0) << "the attacker list starts empty";
    EXPECT_FALSE(player->boundViewLimited);
    EXPECT_FLOAT_EQ(player->boundYawLimit, 180.0f);
    EXPECT_FLOAT_EQ(player->boundPitchLimit, 0.0f);
    EXPECT_TRUE(player->finalDeath);
    EXPECT_TRUE(player->deathWalking);
    EXPECT_FALSE(player->spiritWalking);
    EXPECT_FALSE(player->possessed);
    EXPECT_FALSE(player->tunnelMode);
    EXPECT_EQ(player->guiLockConsole, 0);

    // The final death survived the first Init, so it is this second call, in multiplayer, that
    // clears it.
    gameLocal.isMultiplayer = true;
    player->Init();
    gameLocal.isMultiplayer = false;
    EXPECT_FALSE(player->finalDeath) << "multiplayer clears the final death";
    EXPECT_TRUE(player->deathWalking);
}

// A player zoomed through a scope has its aim slowed; becoming a spectator or respawning starts at full speed.
TEST_F(GamePlayerCourse, InitRestoresTheFullViewSensitivity) {
    player->SetViewSensitivity(0.25f);
    ASSERT_FLOAT_EQ(player->viewSensitivity, 0.25f);
    player->Init();
    EXPECT_FLOAT_EQ(player->viewSensitivity, 1.0f);
}

TEST_F(GamePlayerCourse, TheViewDebugInfoNamesTheForwardRowsToo) {
    zkDict info;
    player->GetDebugInfo(info, 2);
    // Row 0 of an axis is its forward vector. The comparison is between formatted strings, so both
    // sides must print with the same precision.
    EXPECT_STREQ(info.GetString("xPhysics Axis"), player->physicsObj.GetAxis()[0].ToString());
    // The body's view axis is its local one (the gravity frame turns it for the renderer).
    EXPECT_STREQ(info.GetString("xviewAxis"), player->GetLocalViewAxis()[0].ToString());
}

TEST_F(GamePlayerCourse, TheDebugInfoNamesTheWaterThePlayerStandsIn) {
    player->physicsObj.SetOrigin(LaneStart(LANE_WATER, 256.0f, 10.0f));
    // The water level is worked out when the physics runs, so moving the origin is not enough
    // without a frame.
    Frame();
    ASSERT_EQ(player->physicsObj.GetWaterLevel(), WATERLEVEL_WAIST);
    zkDict info;
    player->GetDebugInfo(info, 2);
    EXPECT_STREQ(info.GetString("waterlevel"), "waist");
    EXPECT_STREQ(info.GetString("watertype"), "water") << "the contents by name, not as a number";
}

TEST_F(GamePlayerCourse, TheLighterImpulseNeedsAnUnlockedWeaponAndTheServer) {
    // Counting the render lights shows that switching off also removes the light, not just the
    // player's flag.
    const int lightsBefore = static_cast<int>(renderWorld.lightDefs.size());
    player->PerformImpulse(16);
    ASSERT_TRUE(player->IsLighterOn());
    EXPECT_EQ(static_cast<int>(renderWorld.lightDefs.size()), lightsBefore + 1);
    player->PerformImpulse(16);
    EXPECT_FALSE(player->IsLighterOn());
    EXPECT_EQ(static_cast<int>(renderWorld.lightDefs.size()), lightsBefore);

    // The lighter is off at this point, so an impulse that got through would turn it on and be
    // noticed. The value is a bit mask: 0 locks every weapon and -1 sets all bits.
    player->unlockedWeapons = 0;
    player->PerformImpulse(16);
    EXPECT_FALSE(player->IsLighterOn()) << "every weapon locked";
    player->unlockedWeapons = -1;

    player->spiritWalking = true;
    player->PerformImpulse(16);
    EXPECT_FALSE(player->IsLighterOn()) << "out of body";
    player->spiritWalking = false;

    player->PerformImpulse(16);
    ASSERT_TRUE(player->IsLighterOn());
    player->Init();
    EXPECT_FALSE(player->IsLighterOn()) << "a respawn puts the lighter out";
    EXPECT_EQ(static_cast<int>(renderWorld.lightDefs.size()), lightsBefore);
}

TEST_F(GamePlayerCourse, CentreViewGlidesThePitchToLevelOver200Ms) {
    player->viewAngles.pitch = 40.0f;
    player->PerformImpulse(18);
    // The clock stands still here; the glide is sampled at chosen times instead. It is linear:
    // after 100 of 200 ms, half of the 40 degrees is left, which is 20.
    const float start = static_cast<float>(gameLocal.time);
    EXPECT_FLOAT_EQ(player->centerView.ValueAt(start), 40.0f);
    EXPECT_FLOAT_EQ(player->centerView.ValueAt(start + 100.0f), 20.0f);
    EXPECT_FLOAT_EQ(player->centerView.ValueAt(start + 200.0f), 0.0f);
}

// A client's impulse comes to the server in its user command and again as the player's client
// event 6; the server frame delivers the queued event and the command alone acts.
TEST_F(GamePlayerCourse, TheServerRunsAClientsImpulseOnce) {
    constexpr int LIGHTER = 16;
    // A neutral frame first, so the player has already seen flags 0 and the 1 sent below counts as
    // a new impulse.
    Frame(Command(0));
    uint8_t bytes[64];
    zkBitMsg event;
    event.Init(bytes, sizeof(bytes));
    // The fields must be written in the order and widths the server reads: message type, spawn id,
    // event, time, payload size, then the payload on a byte boundary. The size of 1 matches the
    // single impulse byte.
    event.WriteBits(GAME_RELIABLE_MESSAGE_EVENT, 8);
    event.WriteBits(gameLocal.GetSpawnId(player), 32);
    event.WriteBits(zkPlayer::EVENT_IMPULSE, 8);
    event.WriteBits(gameLocal.time, 32);
    event.WriteBits(1, 8);
    event.WriteByteAlign();
    const uint8_t impulse = LIGHTER;
    event.WriteData(&impulse, 1);
    gameLocal.ServerProcessReliableMessage(0, event);
    // Receiving the message only queues the event; nothing acts on it until the next server frame.
    ASSERT_EQ(gameLocal.clientEventQueues[0].Num(), 1);

    userCommand_t flipped = Command(0);
    flipped.flags = 1;
    flipped.impulse = LIGHTER;
    Frame(flipped);
    EXPECT_EQ(gameLocal.clientEventQueues[0].Num(), 0) << "the frame delivers the client's events";
    EXPECT_TRUE(player->IsLighterOn()) << "one toggle: on, not on and off again";

    zkBitMsg other;
    other.Init(bytes, sizeof(bytes));
    // An event number the player does not handle is reported through the return value.
    EXPECT_FALSE(player->ServerReceiveEvent(5, gameLocal.time, other));
}

TEST_F(GamePlayerCourse, AScriptObjectWithoutTheAsideFieldIsAnError) {
    player->scriptObject.SetType("creature");
    EXPECT_NO_THROW(player->LinkScriptVariables());
    ASSERT_TRUE(player->scriptObject.SetType("vesk_noaside"));
    try {
        player->LinkScriptVariables();
        // Reached only when nothing was thrown. It records the failure and returns from the test.
        FAIL() << "a missing field must stop";
    } catch (const zkException& error) {
        EXPECT_EQ(std::string(error.error), "Missing 'AI_ASIDE' field in script object 'vesk_noaside'");
    }
}

TEST_F(GamePlayerCourse, DeadMeansNoHealthAndNoDeathWalk) {
    player->health = 0;
    EXPECT_TRUE(player->IsDead());
    player->deathWalking = true;
    EXPECT_FALSE(player->IsDead());
    player->health = 1;
    player->deathWalking = false;
    EXPECT_FALSE(player->IsDead());
}

TEST_F(GamePlayerCourse, PossessionIsRefusedInGodModeNoclipOutOfBodyOrWhilePossessed) {
    // The refusals below mean something only if possession is allowed to begin with.
    EXPECT_TRUE(player->CanBePossessed());
    struct refusal_t {
        const char* name;
        bool wqPlayer::*flag;
    };
    for (const refusal_t& r : {refusal_t{"god mode", &wqPlayer::godmode}, refusal_t{"noclip", &wqPlayer::noclip},
                               refusal_t{"possessed", &wqPlayer::possessed},
                               refusal_t{"spirit walking", &wqPlayer::spiritWalking}}) {
        // Each flag is raised alone and lowered again, so a refusal can come only from the flag
        // named in the trace.
        player->*r.flag = true;
        EXPECT_FALSE(player->CanBePossessed()) << r.name;
        player->*r.flag = false;
    }
    player->spiritEnabled = false;
    EXPECT_FALSE(player->CanBePossessed()) << "spirit disabled";
}

TEST_F(GamePlayerCourse, GivingAStatGoesThroughTheGameInventoryAndNeverToTheDead) {
    player->inventory.maxHealth = 100;
    player->health = 50;
    EXPECT_TRUE(player->GiveStat("health", "20"));
    EXPECT_EQ(player->health, 70);
    // 70 plus 80 would be 150, which is cut to the maximum of 100. The call still succeeds because
    // some health was added.
    EXPECT_TRUE(player->GiveStat("health", "80"));
    EXPECT_EQ(player->health, 100) << "held to the inventory's maximum";
    EXPECT_FALSE(player->GiveStat("health", "5")) << "nothing to give at the maximum";
    EXPECT_FALSE(player->GiveStat("armor", "5")) << "a stat the inventory does not know";

    // The number in the key is the weapon's slot: def_weapon3 leads to bit 1 << 3 in the owned
    // weapons and to 3 as the ideal weapon.
    player->spawnArgs.Set("def_weapon3", "weaponobj_third");
    player->inventory.weapons = 0;
    player->idealWeapon = 0;
    // Calling through the base pointer checks that the player's version overrides the actor's and
    // is not merely hidden behind the derived type.
    zkActor* asActor = player;
    EXPECT_TRUE(asActor->GiveStat("weapon", "weaponobj_third")) << "through the actor's operation";
    EXPECT_NE(player->inventory.weapons & (1 << 3), 0);
    EXPECT_EQ(player->idealWeapon, 3) << "single player switches to a new weapon";

    player->health = 0;
    EXPECT_FALSE(player->GiveStat("health", "20"));
    EXPECT_EQ(player->health, 0) << "the dead take nothing";
}

TEST_F(GamePlayerCourse, ABodyCarriedByAPusherDoesNotBobFromTheRide) {
    Land();
    // A pusher moved the standing body 8 units along x over one 16 ms frame: a ride of 500 units a second.
    player->physicsObj.SaveState();
    zkVec3 moved = player->physicsObj.GetOrigin();
    moved.x += 8.0f;
    player->physicsObj.SetOrigin(moved);
    // Compares the current origin with the saved one, so SaveState has to come before the move: 8
    // units in 0.016 s gives 500.
    player->physicsObj.SetPushed(16);
    const zkVec3 pushed = player->physicsObj.GetPushedLinearVelocity();
    ASSERT_GT(pushed.x, 400.0f);
    // The body's whole velocity is now the ride. If Move did not take the push out, xyspeed would
    // come out near 500 instead of near zero.
    player->physicsObj.SetLinearVelocity(pushed);
    player->Move();
    EXPECT_LT(player->xyspeed, 1.0f) << "the ride is not the player's own speed";
    EXPECT_TRUE(player->physicsObj.GetPushedLinearVelocity().Compare(vec3Zero)) << "the evaluation used the push up";
}

}  // namespace
