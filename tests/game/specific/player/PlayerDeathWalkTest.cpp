// The death walk: entry (the body left behind, the map's entities, the
// white-out's steps and view), the death world (health floor, wraith
// timing and count, the power ticks and success), its damage rules and the
// resurrection at the stored placement or in a safe volume.

#include <gtest/gtest.h>

#include <string>

#include "baselib/core/Exception.h"
#include "game/GameCVars.h"
#include "game/specific/monsters/DeathWraith.h"
#include "tests/game/specific/spirit/SpiritFixture.h"

namespace {

// Unlike the damage tests, the map is not started in a set-up: each test starts it itself, so it
// can leave entities out or add its own.
class DeathWalkWorld : public spirittest::SpiritWorld {
protected:
    // The names given are entities the map is built without. The ASSERT ends only this helper, not
    // the test that called it.
    void Start(const std::vector<std::string>& leaveOut = {}) {
        ASSERT_NE(StartSpiritMap(leaveOut), nullptr);
        Frame();
        player->health = 100;
    }

    // The placement of the moment: where the player stands, looking as it looks.
    wqPlayer::placement_t Here() const {
        // Fills in what the player has at this moment. The orientation and the crouch are not set
        // here and keep the struct's own defaults; the tests that need them fill them in
        // themselves.
        wqPlayer::placement_t now;
        now.origin = player->physicsObj.GetOrigin();
        now.axis = player->physicsObj.GetAxis();
        now.viewAxis = player->viewAngles.ToMat3();
        now.viewAngles = player->viewAngles;
        return now;
    }

    // Dies here and runs the white-out to the death world: its 20 steps of 20 ms take two 16 ms frames each.
    void DieAndEnter() {
        // Starts the walk directly, without Killed, so neither the ability nor a death-walk map
        // has to be set first.
        player->DeathWalk(Here());
        RunFor(WHITE_OUT_FRAMES_MS);
    }

    // 1500 + 640 + 100 = 2240 ms. The last 100 ms are slack, so the player has already been in the
    // death world for a short while when RunFor returns.
    static constexpr int WHITE_OUT_FRAMES_MS = 1500 + 20 * 32 + 100;

    static int Queued(const zkEntity* ent, const zkEventDef& ev) { return zkEvent::NumQueuedEvents(ent, &ev); }

    // Compares row by row with a small tolerance, as axes rebuilt from angles are not exact.
    static bool Near(const zkMat3& a, const zkMat3& b) {
        return a[0].Compare(b[0], 0.001f) && a[1].Compare(b[1], 0.001f) && a[2].Compare(b[2], 0.001f);
    }
};

TEST_F(DeathWalkWorld, EntryLeavesTheBodyHidesThePlayerAndTellsTheMap) {
    Start();
    player->SetSpiritPower(40);
    player->DeathWalk(Here());
    EXPECT_TRUE(player->IsDeathWalking());
    EXPECT_TRUE(player->enteringDeathWalk);
    // Health is 0 here and yet IsDead is false, so code that must know whether a player is dead
    // cannot go by the health alone.
    EXPECT_EQ(player->health, 0);
    EXPECT_FALSE(player->entityFlags.takedamage);
    EXPECT_TRUE(player->IsHidden());
    EXPECT_FALSE(player->IsDead()) << "a death walker is not dead";
    wqSpiritProxy* body = Proxy();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->IsType(wqDeathProxy::Type));
    // The map's entities are activated through events, so these have to run before the count is
    // read.
    Settle();
    EXPECT_EQ(Activations("dw_justdied"), 1);
    EXPECT_EQ(Queued(player, EV_Player_PrepareForDeathWorld), 1);
}

TEST_F(DeathWalkWorld, TheWhiteOutTakesTwentyStepsAndSixtyDegrees) {
    Start();
    player->DeathWalk(Here());
    int steps = 0;
    // The clock is moved by hand and only events are serviced. Whole frames of 16 ms would stretch
    // every 20 ms step to 32 ms and blur the count.
    gameLocal.time += 1500;
    zkEvent::ServiceEvents();
    steps++;
    // Each step posts the next one, so an empty queue means the end. The limit of 100 keeps a
    // chain that never ends from hanging the test.
    while (Queued(player, EV_Player_PrepareForDeathWorld) == 1 && steps < 100) {
        EXPECT_EQ(Queued(player, EV_Player_PrepareForDeathWorld), 1) << "at most one step queued";
        gameLocal.time += 20;
        zkEvent::ServiceEvents();
        steps++;
        // Read one step before the end, at 90 + 19 * 3 = 147 degrees, because the last step enters
        // the death world and resets the value to 0.
        if (steps == 19) {
            EXPECT_NEAR(player->deathWalkFov, 90.0f + 19 * 3.0f, 0.01f);
        }
    }
    EXPECT_EQ(steps, 20);
    EXPECT_FALSE(player->enteringDeathWalk) << "the death world was entered at once";
    EXPECT_FLOAT_EQ(player->deathWalkFov, 0.0f) << "the field-of-view override ends in the world";
    EXPECT_FLOAT_EQ(player->deathWalkFlash, 1.0f);
}

// With a death portal on the map the place of death gets a camera 64 units above it, looking down at it, and
// the portal looks through that camera at once; the camera goes with the resurrection.
TEST_F(DeathWalkWorld, ADeathPortalLooksThroughACameraAboveThePlaceOfDeath) {
    decls.AddDefinitions(R"(entityDef info_null { "spawnclass" "zkEntity" })");
    // The portal names a camera target that does not exist when the map starts; the camera of that
    // name appears only with the death.
    const std::string portal =
        spirittest::RecorderEntity("dw_deathPortal", zkVec3(0, 300, 64), "\"cameraTarget\" \"dw_deathLocation\"\n");
    ASSERT_NE(StartSpiritMap({}, {{"target", "safe_spot"}}, portal), nullptr);
    Frame();
    player->health = 100;
    // Kept from before the death, as the player is moved away later on.
    const zkVec3 diedAt = player->physicsObj.GetOrigin();
    player->DeathWalk(Here());
    zkEntity* camera = gameLocal.FindEntity("dw_deathLocation");
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->GetPhysics()->GetOrigin().Compare(diedAt + zkVec3(0, 0, 64), 0.1f))
        << camera->GetPhysics()->GetOrigin().ToString();
    // The view direction is taken from the spawn args rather than the axis: the angles there have
    // to turn forward into (0, 0, -1).
    zkVec3 angles;
    camera->spawnArgs.GetVector("angles", "0 0 0", angles);
    const zkVec3 looks = zkAngles(angles.x, angles.y, angles.z).ToForward();
    EXPECT_TRUE(looks.Compare(zkVec3(0, 0, -1), 0.001f)) << "it looks straight down, not " << looks.ToString();
    zkEntity* deathPortal = gameLocal.FindEntity("dw_deathPortal");
    ASSERT_NE(deathPortal, nullptr);
    EXPECT_EQ(deathPortal->cameraTarget, camera);
    // Checked before any event is serviced, so the view must have been set up by DeathWalk itself.
    // The activation of the portal, by contrast, arrives only after Settle.
    EXPECT_NE(deathPortal->GetRenderEntity()->remoteCameraView, nullptr) << "the portal shows the camera at once";
    EXPECT_EQ(deathPortal->GetRenderEntity()->remoteCameraView, camera->GetRenderView());
    Settle();
    EXPECT_EQ(Activations("dw_deathPortal"), 1);

    RunFor(WHITE_OUT_FRAMES_MS);
    player->ResurrectFromDeathWalk();
    RunFor(100);
    EXPECT_EQ(gameLocal.FindEntity("dw_deathLocation"), nullptr) << "the camera goes with the resurrection";
}

TEST_F(DeathWalkWorld, TheDeathWorldHealsToTheFloorAndPlacesTheFloatingBody) {
    Start();
    player->SetSpiritPower(40);
    DieAndEnter();
    EXPECT_TRUE(player->IsDeathWalking());
    EXPECT_FALSE(player->IsHidden());
    EXPECT_EQ(player->health, 50);
    // The 40 points of spirit power from before the death do not carry over into the death world.
    EXPECT_EQ(player->GetSpiritPower(), 0);
    EXPECT_TRUE(player->inventory.hasDeathwalked);
    wqDeathWalkProxy* floating = player->FindDeathWalkProxy();
    ASSERT_NE(floating, nullptr);
    // The floating body stands where the map's marker is, not where the player died.
    EXPECT_TRUE(floating->GetBodyOrigin().Compare(zkVec3(0, 200, 100), 0.01f));
    EXPECT_EQ(Activations("dw_start_a"), 1);
    EXPECT_EQ(Activations("dw_DeathWalkEntered"), 1);
}

TEST_F(DeathWalkWorld, MissingMapEntitiesSkipTheirSteps) {
    // Leaves out every map entity that the entry itself looks for. Without the marker there is no
    // floating body, while the rest of the entry, with its health floor, still runs.
    Start({"dw_justdied", "dw_floatingBodyMarker", "dw_deathWalkPlayerStartManager", "dw_DeathWalkEntered"});
    DieAndEnter();
    EXPECT_TRUE(player->IsDeathWalking());
    EXPECT_FALSE(player->enteringDeathWalk);
    EXPECT_EQ(player->FindDeathWalkProxy(), nullptr);
    EXPECT_EQ(player->health, 50);
}

TEST_F(DeathWalkWorld, AFloatingBodyThatCannotBeMadeIsAGameError) {
    Start();
    player->spawnArgs.Set("def_deathWalkProxy", "not_a_proxy");
    player->DeathWalk(Here());
    std::string error;
    try {
        // The error is raised inside an event handler and comes out through the frames, so it is
        // caught around the run and not around DeathWalk.
        RunFor(WHITE_OUT_FRAMES_MS);
    } catch (const zkException& e) {
        error = e.error;
    }
    EXPECT_NE(error.find("wqPlayer::Event_EnterDeathWorld: Could not create wqDeathWalkProxy"), std::string::npos)
        << error;
    EXPECT_EQ(Activations("dw_DeathWalkEntered"), 0) << "the rest of the entry does not run";
}

TEST_F(DeathWalkWorld, TheFirstWalkWaitsForItsWraithAndLaterOnesDoNot) {
    Start();
    player->spawnArgs.Set("deathWalk_firstTimeDelay", "15000");
    DieAndEnter();
    EXPECT_EQ(CountOf(wqDeathWraith::Type), 0);
    // The entry is only a little over 100 ms back, so 14000 ms stay under the wait of 15000 and
    // the further 1100 go past it.
    RunFor(14000);
    EXPECT_EQ(CountOf(wqDeathWraith::Type), 0) << "still inside the first walk's wait";
    RunFor(1100);
    EXPECT_EQ(CountOf(wqDeathWraith::Type), 1) << "one wraith even with a maximum of 0";
    RunFor(1000);
    EXPECT_EQ(CountOf(wqDeathWraith::Type), 1) << "no further one until a wraith hits or dies";
    // Stands for a wraith that has hit or died. Without such a request the number stays where it
    // is, however long the walk lasts.
    player->RequestDeathWraith();
    Settle();
    EXPECT_EQ(CountOf(wqDeathWraith::Type), 2);

    player->ResurrectFromDeathWalk();
    // The protection after a resurrection lasts three seconds, so this lets it run out before the
    // second death.
    RunFor(3100);
    gameLocal.time += 1000;
    DieAndEnter();
    EXPECT_EQ(CountOf(wqDeathWraith::Type), 1) << "a later walk sends its wraith at once; the first walk's left with it";
}

TEST_F(DeathWalkWorld, WraithsAreSpawnedUpToTheMaximumAndHuntThePlayer) {
    Start();
    player->spawnArgs.Set("deathWalkMaxWraiths", "3");
    // With the first walk marked as done there is no initial wait, so the wraiths are there as
    // soon as the entry is over.
    player->inventory.hasDeathwalked = true;
    DieAndEnter();
    EXPECT_EQ(CountOf(wqDeathWraith::Type), 3);
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (ent->IsType(wqDeathWraith::Type)) {
            EXPECT_EQ(static_cast<zkAI*>(ent)->GetEnemy(), player);
            // The distance is measured from the eye, and no wraith may appear closer than 550
            // units to it.
            const float distance = (ent->GetPhysics()->GetOrigin() - player->GetEyePosition()).Length();
            EXPECT_GT(distance, 550.0f);
        }
    }
}

TEST_F(DeathWalkWorld, AWraithDefinitionThatMakesNoWraithSpawnsOnceAndTheWalkGoesOn) {
    Start();
    player->spawnArgs.Set("deathWalkMaxWraiths", "3");
    player->inventory.hasDeathwalked = true;
    for (const char* defName : {"", "not_a_proxy"}) {
        SCOPED_TRACE(defName);
        player->spawnArgs.Set("def_deathWraith", defName);
        DieAndEnter();
        EXPECT_FALSE(player->enteringDeathWalk);
        EXPECT_EQ(CountOf(wqDeathWraith::Type), 0);
        // A spawn that fails must not post itself again, or a definition that can never make a
        // wraith would retry for the whole walk.
        EXPECT_EQ(Queued(player, EV_Player_SpawnDeathWraith), 0) << "nothing is posted again";
        EXPECT_EQ(Queued(player, EV_Player_AdjustSpiritPowerDeathWalk), 1) << "the power still ticks";
        // Each row ends its walk and waits out the time after it, because a death during a walk
        // would start no new one.
        player->ResurrectFromDeathWalk();
        RunFor(3100);
    }
}

TEST_F(DeathWalkWorld, PowerTicksUntilSuccessAndEnergyAddsItsBoost) {
    Start();
    player->inventory.hasDeathwalked = true;
    player->spawnArgs.Set("deathWalkDeathPowerIncreaseRate", "1");
    DieAndEnter();
    EXPECT_EQ(player->deathWalkPower, 0);
    // Called before any tick has added power, so the 100 is the boost alone.
    player->ReceiveDeathWalkEnergy(false);
    EXPECT_EQ(player->deathWalkPower, 100);
    RunFor(2000);
    // The ticks raise the power step by step: after two seconds it is well up but not enough, and
    // just after three the walk succeeds. The bounds are loose because the ticks fall on frame
    // times.
    EXPECT_GE(player->deathWalkPower, 600);
    EXPECT_FALSE(player->deathWalkSucceeded);
    RunFor(1100);
    EXPECT_TRUE(player->deathWalkSucceeded);
    EXPECT_EQ(Activations("dw_deathWalkSuccess"), 1);
    EXPECT_EQ(Queued(player, EV_Player_AdjustSpiritPowerDeathWalk), 0) << "the ticks stop at success";
}

TEST_F(DeathWalkWorld, ADeathInTheDeathWorldStartsNoSecondWalk) {
    Start();
    DieAndEnter();
    const int startedAt = player->deathWalkStartTime;
    const int body = player->spiritProxy;
    // Moves the clock so that a walk started again would have a different start time. The handle
    // of the body is compared for the same reason.
    gameLocal.time += 500;
    player->DeathWalk(Here());
    EXPECT_EQ(player->deathWalkStartTime, startedAt);
    EXPECT_EQ(player->spiritProxy, body);
    EXPECT_FALSE(player->enteringDeathWalk);
    EXPECT_EQ(player->health, 50);
}

TEST_F(DeathWalkWorld, DamageInTheDeathWorldFollowsItsOwnRules) {
    Start();
    DieAndEnter();
    player->SetSpiritPower(10);
    // The return value tells the caller whether the hit is dealt with. True covers the immune and
    // spirit-cost defs, even when nothing was taken; false leaves it to the usual health damage.
    EXPECT_TRUE(player->DeathWalkDamage("damage_immune", 1.0f));
    EXPECT_TRUE(player->DeathWalkDamage("damage_spirit_cost", 1.0f));
    // The cost is 10 - 3 = 7 points. The next hit asks for 7 again with only 3 left, and the power
    // is neither taken in part nor driven below 0.
    EXPECT_EQ(player->GetSpiritPower(), 3);
    EXPECT_TRUE(player->DeathWalkDamage("damage_spirit_cost", 1.0f));
    EXPECT_EQ(player->GetSpiritPower(), 3) << "a cost that cannot be paid takes nothing";
    // The scaled cost is far beyond the range of an int, so it has to be refused before it could
    // wrap into a small or negative number.
    EXPECT_TRUE(player->DeathWalkDamage("damage_spirit_cost", 1.0e30f));
    EXPECT_EQ(player->GetSpiritPower(), 3) << "nor does a script's huge scale";
    EXPECT_FALSE(player->DeathWalkDamage("damage_tiny", 1.0f)) << "other damage hurts health as usual";
    EXPECT_TRUE(player->DeathWalkDamage("damage_really_kill", 1.0f));
    EXPECT_FALSE(player->IsSpiritOrDeathWalking());
    EXPECT_TRUE(player->finalDeath);
    player->StartSpiritWalk(false, false);
    EXPECT_FALSE(player->IsSpiritWalking()) << "no walk after the final death";
}

// A really killing hit is final from any point of the walk: neither the entry nor a resurrection already on its
// way brings the player back.
struct reallyKillCase_t {
    // Becomes the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    bool entered;
    // Used only together with entered, as there is no resurrection before the death world is
    // reached.
    bool resurrecting;
};

const reallyKillCase_t REALLY_KILL_CASES[] = {{"WhileEntering", false, false},
                                              {"InTheDeathWorld", true, false},
                                              {"DuringTheResurrectionWhiteOut", true, true}};

class DeathWalkReallyKilled : public DeathWalkWorld, public testing::WithParamInterface<reallyKillCase_t> {};

TEST_P(DeathWalkReallyKilled, TheHitStaysFinalWhateverTheWalkHadWaiting) {
    const reallyKillCase_t& c = GetParam();
    Start();
    if (c.entered) {
        DieAndEnter();
    } else {
        player->DeathWalk(Here());
    }
    if (c.resurrecting) {
        // Starts the way back and lets it run for 100 ms, so its next step is already queued when
        // the killing hit arrives.
        player->ProcessEvent(&EV_Player_PrepareToResurrect);
        RunFor(100);
    }
    // The entry has activated the map's entities already. Clearing the record means the counts
    // below hold only what came after the hit.
    mapLogicActivations.clear();
    EXPECT_TRUE(player->DeathWalkDamage("damage_really_kill", 1.0f));
    // Long enough for a full entry or a full way back, so any step still queued would have had its
    // chance to revive the player.
    RunFor(WHITE_OUT_FRAMES_MS);
    EXPECT_TRUE(player->finalDeath);
    EXPECT_FALSE(player->IsDeathWalking());
    EXPECT_TRUE(player->IsDead()) << "health " << player->health;
    EXPECT_EQ(Activations("dw_DeathWalkEntered"), 0);
    EXPECT_EQ(Activations("dw_DeathWalkExited"), 0);
}

INSTANTIATE_TEST_SUITE_P(Walk, DeathWalkReallyKilled, testing::ValuesIn(REALLY_KILL_CASES),
                         [](const testing::TestParamInfo<reallyKillCase_t>& info) { return info.param.name; });

// The spirit key takes a developer out of the death world, once the walk has lasted its minimum time; for
// anyone else, or sooner, it does nothing.
TEST_F(DeathWalkWorld, TheSpiritKeyLeavesTheDeathWalkOnlyForADeveloperAfterTheMinimumTime) {
    constexpr int MIN_TIME_MS = 4000;
    // One frame short of the minimum fails and exactly the minimum is enough. The last row has
    // waited longer than needed, so only the developer setting holds it back.
    const struct {
        const char* name;
        const char* developer;
        int walkedMs;
        bool leaves;
    } cases[] = {
        {"a developer too soon", "1", MIN_TIME_MS - 16, false},
        {"a developer at the minimum time", "1", MIN_TIME_MS, true},
        {"not a developer", "0", MIN_TIME_MS + 1000, false},
    };
    Start();
    player->inventory.hasDeathwalked = true;
    DieAndEnter();
    ASSERT_TRUE(player->IsDeathWalking());
    ASSERT_FALSE(player->enteringDeathWalk);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        playertest::CVarRecord developerSet(developer, c.developer);
        // The row before may have started the way back; its queued event would otherwise be
        // counted in this one.
        player->CancelEvents(&EV_Player_PrepareToResurrect);
        // A value in the middle, so both outcomes show: leaving sets the flash to 0, and a refused
        // key leaves the 0.5 as it was.
        player->deathWalkFlash = 0.5f;
        // The start is moved into the past instead of running seconds of frames, which would bring
        // wraiths and power ticks into the test.
        player->deathWalkStartTime = gameLocal.time - c.walkedMs;
        player->PerformImpulse(wqPlayer::IMPULSE_SPIRIT_WALK);
        EXPECT_EQ(Queued(player, EV_Player_PrepareToResurrect), c.leaves ? 1 : 0);
        EXPECT_EQ(player->deathWalkFlash, c.leaves ? 0.0f : 0.5f);
        EXPECT_TRUE(player->IsDeathWalking()) << "the white-out of the way back comes first";
    }
}

// The map's first-death-walk function runs at once as the first death walk of the game begins, and never again.
TEST_F(DeathWalkWorld, TheMapsFirstDeathWalkFunctionRunsOnlyForTheFirstWalk) {
    // The map script activates the success entity simply because its activations are recorded, so
    // the count shows how often the function ran.
    ASSERT_NE(StartSpiritMap({}, {{"target", "safe_spot"}}, "",
                             "namespace map_deathwalk {\n"
                             "void FirstDeathwalk() { $dw_deathWalkSuccess.activate($dw_deathWalkSuccess); }\n"
                             "}\n"),
              nullptr);
    Frame();
    ASSERT_FALSE(player->inventory.hasDeathwalked);
    player->DeathWalk(Here());
    // Read before Settle or any frame, so an activation that was only queued would not be counted
    // yet.
    EXPECT_EQ(Activations("dw_deathWalkSuccess"), 1) << "run at once, not queued";
    RunFor(WHITE_OUT_FRAMES_MS);
    // The mark is set on entering the death world, not at the death itself. The walk has to get
    // that far before a second one counts as later.
    ASSERT_TRUE(player->inventory.hasDeathwalked) << "the death world marks the first walk done";
    player->ResurrectFromDeathWalk();
    ASSERT_FALSE(player->IsDeathWalking());
    player->DeathWalk(Here());
    Settle();
    EXPECT_EQ(Activations("dw_deathWalkSuccess"), 1) << "a later walk does not run it";
}

TEST_F(DeathWalkWorld, TheResurrectionWhiteOutTakesTwentyFiveStepsAndReturnsThePlayer) {
    Start();
    const zkVec3 diedAt = player->physicsObj.GetOrigin();
    player->inventory.hasDeathwalked = true;
    DieAndEnter();
    // Moves the player away from the place of death, so that being back there at the end can only
    // come from the resurrection.
    player->Teleport(zkVec3(0, 300, 1), zkAngles(0, 0, 0), nullptr);
    player->ProcessEvent(&EV_Player_PrepareToResurrect);
    float lastFlash = player->deathWalkFlash;
    int steps = 0;
    int resurrectedAt = -1;
    for (int i = 0; i < 100 && resurrectedAt < 0; i++) {
        // Events are serviced before the clock moves, so the resurrection is recorded at the very
        // time it happened. A step is seen as a change of the flash, and the loop ends after 100
        // rounds at the latest.
        zkEvent::ServiceEvents();
        if (player->deathWalkFlash != lastFlash) {
            steps++;
            lastFlash = player->deathWalkFlash;
        }
        if (!player->IsDeathWalking()) {
            resurrectedAt = gameLocal.time;
        } else {
            gameLocal.time += 20;
        }
    }
    EXPECT_EQ(steps, 25);
    EXPECT_FALSE(player->IsSpiritOrDeathWalking());
    EXPECT_TRUE(player->physicsObj.GetOrigin().Compare(diedAt, 0.5f)) << player->physicsObj.GetOrigin().ToString();
    EXPECT_FALSE(player->IsHidden());
    EXPECT_EQ(player->landChange, -10);
    EXPECT_EQ(player->lastResurrectTime, resurrectedAt);
    EXPECT_EQ(player->playerView.OverlayColor().w, 0.0f) << "the death walk's overlay is ended";
    EXPECT_EQ(player->playerView.OverlayDuration(), 0);
    EXPECT_EQ(player->playerView.OverlayEndTime(), resurrectedAt);
    Settle();
    EXPECT_EQ(Activations("dw_DeathWalkExited"), 1);
    // Wraiths still waiting to appear are called off with the walk.
    EXPECT_EQ(Queued(player, EV_Player_SpawnDeathWraith), 0);
    RunFor(3100);
    EXPECT_TRUE(player->entityFlags.takedamage) << "damage is allowed again three seconds later";
}

// The saved placement puts the player back where it was, crouched when it was forced to.
// The saved view is a world view; a saved physics axis may itself face somewhere (a safe volume's target).
TEST_F(DeathWalkWorld, TheSavedPlacementReturnsThePlaceTheViewTheOrientationAndTheCrouch) {
    Start();
    const struct {
        const char* where;
        zkMat3 axis;
    } cases[] = {
        {"where it stood", mat3Identity},
        {"a target facing the view", zkAngles(0, 135, 0).ToMat3()},
        {"a target facing elsewhere", zkAngles(0, -40, 0).ToMat3()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // The orientation is left alone, so the player comes back on level ground; only the
        // physics axis is turned from row to row.
        wqPlayer::placement_t saved;
        saved.origin = zkVec3(-250, 20, 1);
        saved.viewAngles = zkAngles(0, 135, 0);
        saved.axis = c.axis;
        saved.viewAxis = saved.viewAngles.ToMat3();
        saved.crouched = true;
        player->deathPlacement = saved;
        // Each row starts from somewhere else and facing another way, so nothing can pass on what
        // the row before left.
        player->Teleport(zkVec3(0, 300, 1), zkAngles(0, 0, 0), nullptr);
        player->ReturnToSavedPlacement();
        EXPECT_TRUE(player->physicsObj.GetOrigin().Compare(saved.origin, 0.5f))
            << player->physicsObj.GetOrigin().ToString();
        EXPECT_TRUE(player->physicsObj.IsCrouching()) << "a forced crouch";
        EXPECT_NEAR(player->viewAngles.yaw, 135.0f, 0.01f);
        EXPECT_NEAR(player->localViewAngles.yaw, 135.0f, 0.01f);
        // The turn in the saved axis must not reach the orientation. If it did, the yaw of 135
        // would be applied on top of it and the view would come out wrong in the two turned rows.
        EXPECT_TRUE(Near(player->GetOrientation(), mat3Identity)) << player->GetOrientation().ToString();
        EXPECT_TRUE(Near(player->physicsObj.GetAxis(), mat3Identity)) << "the gravity frame, unturned";
        Frame();
        EXPECT_NEAR(player->viewAngles.yaw, 135.0f, 0.01f) << "the next frame keeps the view";
    }
}

// On a wall the saved view is the local view carried into the wall's frame; both come back.
TEST_F(DeathWalkWorld, TheSavedPlacementReturnsTheLocalViewInItsGravityFrame) {
    Start();
    wqPlayer::placement_t saved;
    saved.origin = zkVec3(-250, 20, 1);
    saved.orientation = zkAngles(0, 0, 90).ToMat3();
    saved.axis = saved.orientation;
    // The local view comes first and the wall's frame second; matrix products do not commute. The
    // return undoes the frame to get the local yaw of 30 back, and the product gives the world
    // view again.
    saved.viewAxis = zkAngles(0, 30, 0).ToMat3() * saved.orientation;
    saved.viewAngles = saved.viewAxis.ToAngles();
    player->deathPlacement = saved;
    player->ReturnToSavedPlacement();
    EXPECT_NEAR(player->localViewAngles.yaw, 30.0f, 0.01f);
    EXPECT_TRUE(Near(player->GetOrientation(), saved.orientation)) << player->GetOrientation().ToString();
    EXPECT_TRUE(Near(player->viewAngles.ToMat3(), saved.viewAxis)) << player->viewAngles.ToMat3().ToString();
}

// The death walk is the player's special mode; a spirit walk is not.
TEST_F(DeathWalkWorld, TheSpecialModeIsTheDeathWalk) {
    Start();
    EXPECT_FALSE(player->IsSpecialModeActive());
    player->StartSpiritWalk(false, false);
    ASSERT_TRUE(player->IsSpiritWalking());
    EXPECT_FALSE(player->IsSpecialModeActive());
    // The spirit walk is ended first, so the mode found active afterwards belongs to the death
    // walk alone.
    player->StopSpiritWalk();
    player->inventory.hasDeathwalked = true;
    DieAndEnter();
    EXPECT_TRUE(player->IsSpecialModeActive());
}

TEST_F(DeathWalkWorld, InsideASafeVolumeTheResurrectionPointIsItsTarget) {
    Start();
    // The player starts inside the volume, so the point is the target's place and not the one
    // passed in.
    const wqPlayer::placement_t point = player->FindResurrectionPoint(Here());
    EXPECT_TRUE(point.origin.Compare(spirittest::SafeSpot(), 0.01f)) << point.origin.ToString();
    player->Teleport(zkVec3(0, 300, 1), zkAngles(0, 0, 0), nullptr);
    // Runs a frame after the teleport so that the player has left the volume before the second
    // search.
    Frame();
    const wqPlayer::placement_t same = player->FindResurrectionPoint(Here());
    EXPECT_TRUE(same.origin.Compare(player->physicsObj.GetOrigin(), 0.01f)) << "outside: where the player died";
}

TEST_F(DeathWalkWorld, ASafeVolumeWithoutTargetsEndsTheGame) {
    // The volume is built without a target key. With nothing to choose from the search raises a
    // game error instead of falling back to the place of death.
    ASSERT_NE(StartSpiritMap({}, {}), nullptr);
    Frame();
    std::string error;
    try {
        player->FindResurrectionPoint(Here());
    } catch (const zkException& e) {
        error = e.error;
    }
    EXPECT_NE(error.find("wqSafeResurrectionZone::PickRandomPoint:  No targets found within resurrection zone."),
              std::string::npos)
        << error;
}

}  // namespace
