// The droid in the AI hall: its beams at spawn (a failed one keeps its
// place), healer lives, the burst and the lash-out when hurt or killed,
// the static beam's cycle, the charge shot, the healer's spin, its own air
// friction and height keeping, turning toward a visible enemy, zips with their
// beam, launches that take the projectile's own count and leave the cone on a
// wall, pathing without bob and with a dead stop at each point, and its saves.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "baselib/file/File_Memory.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "tests/game/specific/monsters/BossFixture.h"

namespace {

using bosstest::BossWorld;

// Puts one or more droids in a fresh hall, overrides a few spawn keys, drives them with script
// events found by name through Ev or with direct method calls, and reads back their state. Time
// moves by Frame, Frames or RunUntil, and checks made before any of these see what the event did
// at once. Queued counts show what a droid has scheduled for later, while ActiveBeams shows which
// burst beams are lit now. The save tests at the end pass a droid through a stream into another
// droid, put the whole game through a load, or build a stream by hand.
const zkEventDef* Ev(const char* name) {
    const zkEventDef* ev = zkEventDef::FindEvent(name);
    // EXPECT notes the failure and goes on, so an unknown name is reported here by name and null
    // is still returned to the caller.
    EXPECT_NE(ev, nullptr) << name;
    return ev;
}

// Both inherit a working shot and differ in the count alone. A count of 3 is one of the
// projectile's own; a count of 0 stands for having none, so the droid's key decides.
constexpr const char* DROID_SHOT_DEFS = R"(
entityDef ai_triple_shot { "classname" "ai_triple_shot" "inherit" "ai_shot" "num_projectiles" "3" }
entityDef ai_plain_shot { "classname" "ai_plain_shot" "inherit" "ai_shot" "num_projectiles" "0" }
)";

// Holds what the droid tests share on top of the hall: the two extra shots, a count of beams by
// declaration, and a way to kill through the normal damage path.
class Droid : public BossWorld {
protected:
    void SetUp() override {
        BossWorld::SetUp();
        // Added before a test body runs, because the droids spawned there name these declarations
        // in their keys.
        decls.AddDefinitions(DROID_SHOT_DEFS);
    }

    // Takes the declaration name without its extension; ".beam" is appended before the comparison,
    // so "burst_a" matches a beam named "burst_a.beam".
    static int BeamsOf(const char* decl) {
        return CountEntities([decl](zkEntity* ent) {
            // The type test has to come first: it guards the cast on the next line, since
            // CountEntities hands over entities of other classes too.
            return ent->IsType(wqBeamSystem::Type) &&
                   static_cast<wqBeamSystem*>(ent)->GetBeamName() == zkStr(decl) + ".beam";
        });
    }

    // Goes through Damage and not straight to Killed, so a droid with takedamage off is left
    // alone. The healer test depends on that for its second hit.
    static void Kill(zkEntity* ent) { ent->Damage(nullptr, nullptr, zkVec3(0, 1, 0), "damage_telefrag", 1.0f, -1); }
};

TEST_F(Droid, SpawnFliesWithAZipBeamAndItsBurstBeamsBoundToIt) {
    wqDroid* droid = SpawnDroid();
    EXPECT_EQ(droid->move.type, MOVEMODE_FLY);
    ASSERT_NE(droid->ZipBeam(), nullptr);
    EXPECT_EQ(droid->ZipBeam()->GetBindMaster(), droid);
    EXPECT_FALSE(droid->ZipBeam()->IsActivated());
    // Five is the count without a numBurstBeams key; this is an ASSERT because the loop below
    // indexes five places.
    ASSERT_EQ(droid->BurstBeams().Num(), 5);
    // The split between the two declarations is left open and the sum alone is checked, so 5 and 0
    // passes as well as 3 and 2.
    EXPECT_EQ(BeamsOf("burst_a") + BeamsOf("burst_b"), 5) << "each from one of the two declarations";
    for (int i = 0; i < 5; i++) {
        ASSERT_NE(droid->BurstBeam(i), nullptr);
        EXPECT_EQ(droid->BurstBeam(i)->GetBindMaster(), droid);
        EXPECT_FALSE(droid->BurstBeam(i)->IsActivated());
        // The beams sit 8 units above the droid's origin, with a tenth of a unit allowed for
        // rounding.
        EXPECT_NEAR(droid->BurstBeam(i)->GetPhysics()->GetOrigin().z, droid->GetPhysics()->GetOrigin().z + 8.0f, 0.1f);
    }
    EXPECT_EQ(Queued(droid, "startStaticBeam"), 1);

    wqDroid* failed = SpawnDroid(zkVec3(200, 0, 100), {{"def_beamBurst1", ""}, {"def_beamBurst2", ""},
                                                       {"numBurstBeams", "3"}});
    // A place whose beam could not be made holds handle 0 and is not dropped, so the list length
    // still equals numBurstBeams and an index keeps its meaning.
    ASSERT_EQ(failed->BurstBeams().Num(), 3) << "failed beams keep their places";
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(failed->BurstBeams()[i], 0);
    }
    // The burst runs over three places without a beam, and the frames after it give queued events
    // their turn. Code that follows a handle here without testing it would fail.
    failed->ProcessEvent(Ev("startBurst"));
    Frames(2);
    EXPECT_EQ(GameError([&] { delete failed; }), "");
}

// With three lives the first two kills leave 2 and 1 and bring it back; the third reaches 0 and is
// a real death.
TEST_F(Droid, AHealerComesBackTwiceAndDiesTheThirdTimeWithoutABurst) {
    wqDroid* droid = SpawnDroid(zkVec3(0, 0, 100), {{"healer", "1"}, {"lives", "3"}, {"fx_pain", "fx/pain"}});
    for (const int livesLeft : {2, 1}) {
        SCOPED_TRACE(livesLeft);
        Kill(droid);
        EXPECT_EQ(droid->Lives(), livesLeft);
        EXPECT_FALSE(droid->AI_DEAD.Get());
        EXPECT_EQ(droid->health, 40) << "health restored";
        EXPECT_FALSE(droid->entityFlags.takedamage);
        // A second hit in the same frame must cost nothing. If takedamage were still on, one burst
        // of hits could use up several lives.
        Kill(droid);
        EXPECT_EQ(droid->Lives(), livesLeft) << "invulnerable for the reset delay";
        // No frame has run since the first kill of this pass, so this is still the time at which
        // that life was lost.
        const int killedAt = gameLocal.time;
        // The two times bracket the 800 ms reset: still invulnerable at 780, open to damage again
        // at 800.
        RunUntil(killedAt + 780);
        EXPECT_FALSE(droid->entityFlags.takedamage);
        RunUntil(killedAt + 800);
        EXPECT_TRUE(droid->entityFlags.takedamage);
    }
    // One pain effect for each revival, so the count has to be 2 before the last kill.
    EXPECT_EQ(Effects("fx/pain"), 2);
    Kill(droid);
    EXPECT_TRUE(droid->AI_DEAD.Get());
    EXPECT_EQ(droid->Lives(), 0);
    EXPECT_EQ(ActiveBeams(droid->BurstBeams()), 0) << "no death burst";
}

TEST_F(Droid, ANonHealerLashesOutAtDeathAndASecondKillOnlyFlagsDamage) {
    // The two durations differ on purpose: beams gone after 500 ms can only have used
    // staticDuration, since burstDuration would keep them lit for 3000.
    wqDroid* droid = SpawnDroid(zkVec3(0, 0, 100), {{"staticDuration", "0.5"}, {"burstDuration", "3"}});
    Kill(droid);
    EXPECT_TRUE(droid->AI_DEAD.Get());
    EXPECT_EQ(ActiveBeams(droid->BurstBeams()), 5);
    EXPECT_EQ(Queued(droid, "endBurst"), 5) << "one end for each beam";
    // Cleared by hand so that the check after the next call proves that the second Killed sets it
    // again.
    droid->AI_DAMAGE.Set(false);
    // Called directly because the droid is dead already and the point is what Killed does the
    // second time, whatever Damage would let through.
    droid->Killed(nullptr, nullptr, 10, zkVec3(0, 1, 0), -1);
    EXPECT_TRUE(droid->AI_DAMAGE.Get());
    RunUntil(gameLocal.time + 500);
    EXPECT_EQ(ActiveBeams(droid->BurstBeams()), 0) << "the lash-out lasts the static duration";
}

TEST_F(Droid, AHurtDroidFiresAlongTheDamageForTheStaticDuration) {
    // With burstSpread 0 the beams do not scatter, so their direction can be compared with the
    // damage direction itself.
    wqDroid* droid = SpawnDroid(zkVec3(0, 0, 100), {{"staticDuration", "0.5"}, {"burstDuration", "3"},
                                                    {"burstSpread", "0"}});
    ASSERT_TRUE(droid->Pain(nullptr, nullptr, 5, zkVec3(0, 1, 0), -1));
    EXPECT_EQ(ActiveBeams(droid->BurstBeams()), 5);
    for (int i = 0; i < 5; i++) {
        wqBeamSystem* beam = droid->BurstBeam(i);
        // The beam's length and direction are its target less its own origin, not the droid's,
        // because the beams are mounted above the droid.
        const zkVec3 reach = beam->GetTargetLocation() - beam->GetPhysics()->GetOrigin();
        EXPECT_NEAR(reach.y, 250.0f, 0.5f) << "along the damage, burstLength long";
    }
    const int hurtAt = gameLocal.time;
    // As with the death burst, 0.5 seconds against 3 tells which of the two durations was used.
    RunUntil(hurtAt + 500);
    EXPECT_EQ(ActiveBeams(droid->BurstBeams()), 0);
}

TEST_F(Droid, StartBurstHurtsAroundItAndLastsTheBurstDuration) {
    wqDroid* droid = SpawnDroid(zkVec3(0, 0, 30), {{"burstDuration", "0.5"}});
    // One victim is 40 units to the side and the other 400, so the splash must reach the first and
    // fall short of the second.
    zkActor* near = SpawnVictim(zkVec3(40, 0, 1));
    zkActor* far = SpawnVictim(zkVec3(400, 0, 1));
    droid->ProcessEvent(Ev("startBurst"));
    EXPECT_LT(near->health, 100);
    EXPECT_EQ(far->health, 100);
    // 40 is the droid's full health; it stands at the centre of its own burst and must lose
    // nothing.
    EXPECT_EQ(droid->health, 40) << "the droid spares itself";
    EXPECT_EQ(ActiveBeams(droid->BurstBeams()), 5);
    RunUntil(gameLocal.time + 500);
    EXPECT_EQ(ActiveBeams(droid->BurstBeams()), 0);
}

TEST_F(Droid, WithoutAMarkedEntityInRangeTheStaticCycleWaitsForTheNextShow) {
    wqDroid* droid = SpawnDroid(zkVec3(0, 0, 100), {{"staticRange", "200"}});
    // The target is 400 units away against a range of 200, so the search has a candidate and must
    // turn it down for distance.
    SpawnPlain("test_droid_target", zkVec3(400, 0, 100));
    // Spawning has queued one start already. Without removing it, the zero expected below would
    // count that event instead of what the direct call does.
    droid->CancelEvents(Ev("startStaticBeam"));
    droid->ProcessEvent(Ev("startStaticBeam"));
    EXPECT_EQ(droid->StaticTarget(), nullptr);
    EXPECT_EQ(Queued(droid, "startStaticBeam"), 0);
    EXPECT_EQ(Queued(droid, "endStaticBeam"), 0);
    // Hiding and showing is what sets the cycle going again after a search that found nothing;
    // otherwise the droid would stay without a static beam.
    droid->Hide();
    droid->Show();
    EXPECT_EQ(Queued(droid, "startStaticBeam"), 1);
}

TEST_F(Droid, TheStaticBeamLocksOnAMarkedEntityForItsDurationThenWaits) {
    wqDroid* droid = SpawnDroid(zkVec3(0, 0, 100), {{"staticRange", "200"}, {"staticDuration", "0.5"}});
    // At 120 units it lies inside the range of 200.
    zkEntity* marked = SpawnPlain("test_droid_target", zkVec3(120, 0, 100));
    droid->CancelEvents(Ev("startStaticBeam"));
    droid->ProcessEvent(Ev("startStaticBeam"));
    ASSERT_EQ(droid->StaticTarget(), marked);
    wqBeamSystem* first = droid->BurstBeam(0);
    EXPECT_TRUE(first->IsActivated());
    // The static beam borrows burst beam 0; the other four must stay dark.
    EXPECT_EQ(ActiveBeams(droid->BurstBeams()), 1);
    Frame();
    EXPECT_LT((first->GetTargetLocation() - marked->GetPhysics()->GetOrigin()).Length(), 0.01f);
    // Taken one frame after the beam started, so 500 ms from here is certainly past the end of its
    // half second.
    const int startedAt = gameLocal.time;
    RunUntil(startedAt + 500);
    EXPECT_EQ(droid->StaticTarget(), nullptr);
    EXPECT_FALSE(first->IsActivated());
    EXPECT_EQ(Queued(droid, "startStaticBeam"), 1) << "the next after a random wait";
}

// With no static duration and no wait between beams the beam would start and end again inside one
// frame, until the event queue gave up on the map: the next beam waits at least a frame.
TEST_F(Droid, AStaticBeamWithoutDurationOrWaitStartsAtMostOnceAFrame) {
    // Both the duration and the wait are 0, the one pairing in which end and start could chase
    // each other at the same game time.
    wqDroid* droid =
        SpawnDroid(zkVec3(0, 0, 100), {{"staticRange", "200"}, {"staticDuration", "0"}, {"staticFreq", "0"}});
    SpawnPlain("test_droid_target", zkVec3(120, 0, 100));
    for (int frame = 0; frame < 4; frame++) {
        // A runaway event queue surfaces as an exception, which ASSERT_NO_THROW turns into a plain
        // failure for the frame in which it happens.
        ASSERT_NO_THROW(Frame());
        EXPECT_EQ(Queued(droid, "startStaticBeam"), 1) << "after frame " << frame;
    }
}

TEST_F(Droid, TheChargeShotGrowsByItsDeltaOnlyAndTracksWhenReleased) {
    // Delta 0 shows that nothing else makes the shot grow; delta 0.5 gives steps large enough to
    // count.
    for (const char* delta : {"0", "0.5"}) {
        SCOPED_TRACE(delta);
        wqDroid* droid = SpawnDroid(zkVec3(0, 0, 100), {{"def_chargeshot", "ai_shot"}, {"chargeSizeStart", "2"},
                                                        {"chargeSizeDelta", delta}});
        droid->ProcessEvent(Ev("startChargeShot"));
        zkEntity* shot = droid->ChargeShot();
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->GetBindMaster(), droid);
        Frames(4);
        const float step = std::stof(delta);
        EXPECT_FLOAT_EQ(shot->GetRenderEntity()->materialParms[9], 1.0f);
        // The shown size lags the stored one by a step, because a frame writes the parameter
        // before it adds the delta. After four frames with 0.5 the parameter is 2 + 3 * 0.5 = 3.5
        // and ChargeSize is 2 + 4 * 0.5 = 4.
        EXPECT_FLOAT_EQ(shot->GetRenderEntity()->materialParms[10], 2.0f + 3.0f * step);
        EXPECT_FLOAT_EQ(droid->ChargeSize(), 2.0f + 4.0f * step);
        droid->ProcessEvent(Ev("endChargeShot"));
        // Release lets go in both directions: the droid forgets the shot and the shot is unbound.
        // The shot itself lives on, which is why the test deletes it.
        EXPECT_EQ(droid->ChargeShot(), nullptr);
        EXPECT_EQ(shot->GetBindMaster(), nullptr);
        delete shot;
        delete droid;
    }
    // A declaration that does not exist leaves no shot, and ending a charge that never began must
    // do no harm.
    wqDroid* undefined = SpawnDroid(zkVec3(0, 0, 100), {{"def_chargeshot", "nosuch"}});
    undefined->ProcessEvent(Ev("startChargeShot"));
    EXPECT_EQ(undefined->ChargeShot(), nullptr);
    undefined->ProcessEvent(Ev("endChargeShot"));
}

TEST_F(Droid, AHealerSpinsTenDegreesAModelUpdateAndTurnsOnceInThirtySix) {
    wqDroid* healer = SpawnDroid(zkVec3(0, 0, 100), {{"healer", "1"}});
    wqDroid* plain = SpawnDroid(zkVec3(200, 0, 100));
    // Spawning may have updated the model already, so the angle is read and not taken to be 0.
    const float start = healer->SpinAngle();
    // Turns the angle into steps already made. From 10 degrees that is 1, and the loop makes the
    // other 35 to arrive at 360.
    const int before = static_cast<int>(start / 10.0f);
    for (int i = before; i < 36; i++) {
        healer->UpdateModelTransform();
        plain->UpdateModelTransform();
    }
    EXPECT_FLOAT_EQ(healer->SpinAngle(), 360.0f);
    // 360 itself is allowed to stand. The next step would give 370, which is above a full turn and
    // becomes 0, not 10.
    healer->UpdateModelTransform();
    EXPECT_FLOAT_EQ(healer->SpinAngle(), 0.0f) << "wraps once above a full turn";
    EXPECT_FLOAT_EQ(plain->SpinAngle(), 0.0f);
    // One more step brings the angle to 10, the roll that the comparison below is built with.
    healer->UpdateModelTransform();
    zkVec3 origin;
    zkMat3 axis;
    healer->ComputeRenderTransform(origin, axis);
    zkVec3 plainOrigin;
    zkMat3 plainAxis;
    // The qualified call skips the droid's override and gives the transform without spin, taken
    // from the same droid in the same state.
    healer->wqMonsterAI::ComputeRenderTransform(plainOrigin, plainAxis);
    // Row 2 is compared because a roll turns it, while row 0, the axis of the roll, would look the
    // same with or without the spin.
    EXPECT_LT((axis[2] - (zkAngles(0, 0, 10).ToMat3() * plainAxis)[2]).Length(), 1e-4f) << "rolled by the spin";
}

// ---- flight ----

TEST_F(Droid, ItsAirFrictionIsTheBaseFrictionAtTheDefault) {
    wqDroid* droid = SpawnDroid();
    droid->move.speed = 120.0f;
    zkVec3 own(90, -40, 15);
    zkVec3 base = own;
    droid->AdjustFlySpeed(own);
    // The base version runs on the same droid with the same starting velocity, so any difference
    // comes from the override.
    droid->zkAI::AdjustFlySpeed(base);
    // Compares bits and not nearness: at the default the override may not add even a rounding
    // step.
    EXPECT_EQ(std::memcmp(&own, &base, sizeof(own)), 0) << "exactly the base result";
    // A higher fly_dampening must leave less speed than the default from the same start.
    wqDroid* thick = SpawnDroid(zkVec3(200, 0, 100), {{"fly_dampening", "5"}});
    thick->move.speed = 120.0f;
    zkVec3 slowed(90, -40, 15);
    thick->AdjustFlySpeed(slowed);
    EXPECT_LT(slowed.Length(), base.Length());
}

TEST_F(Droid, AnEnemyBeyondItsRangeDoesNotPullItsHeight) {
    // With the bob off, a change in height can come from the pull toward the enemy and not from
    // the droid's own swaying.
    const Keys still = {{"fly_bob_strength", "0"}};
    Keys farKeys = still;
    farKeys.push_back({"enemy_range", "300"});
    wqDroid* near = SpawnDroid(zkVec3(0, -100, 200), still);
    wqDroid* far = SpawnDroid(zkVec3(0, 100, 200), farKeys);
    // About 600 units off and near the floor: beyond the far droid's range of 300, while the near
    // droid has no such key and is drawn down.
    zkActor* foe = SpawnVictim(zkVec3(600, 0, 1));
    near->SetEnemy(foe);
    far->SetEnemy(foe);
    Frames(30);
    EXPECT_LT(near->GetPhysics()->GetOrigin().z, 195.0f) << "pulled toward the enemy's height";
    EXPECT_NEAR(far->GetPhysics()->GetOrigin().z, 200.0f, 0.5f);
}

TEST_F(Droid, AZipThatMovesLeavesItsBeamBehindAndAFailedOneNothing) {
    wqDroid* droid = SpawnDroid(zkVec3(0, 0, 100), {{"zip_range", "200"}});
    droid->ProcessEvent(Ev("flyZip"));
    EXPECT_FALSE(droid->ZipBeam()->IsActivated()) << "no enemy, no zip";
    EXPECT_EQ(Queued(droid, "<endZipBeams>"), 0);
    droid->SetEnemy(SpawnVictim(zkVec3(400, 0, 100)));
    const zkVec3 before = droid->GetPhysics()->GetOrigin();
    droid->ProcessEvent(Ev("flyZip"));
    // An ASSERT, because the beam checks below mean nothing unless the zip really moved the droid.
    // The move happens inside the event, with no frame in between.
    ASSERT_NE(droid->GetPhysics()->GetOrigin(), before);
    EXPECT_TRUE(droid->ZipBeam()->IsActivated());
    // The beam's far end is the place the droid left, so it draws the way from there to the droid.
    EXPECT_EQ(droid->ZipBeam()->GetTargetLocation(), before);
    EXPECT_EQ(Queued(droid, "<endZipBeams>"), 1);
    RunUntil(gameLocal.time + 1000);
    EXPECT_FALSE(droid->ZipBeam()->IsActivated());
}

TEST_F(Droid, AProjectilesOwnCountWinsOverTheDroidsAndTheDroidsKeysStay) {
    const struct {
        const char* def;
        // Expected shots with the droid's own key at 2: the projectile's 3 wins, and a projectile
        // count of 0 falls back to the droid's 2.
        size_t shots;
    } cases[] = {{"ai_triple_shot", 3}, {"ai_plain_shot", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.def);
        wqDroid* droid = SpawnDroid(zkVec3(0, 0, 100), {{"def_projectile", c.def}, {"num_projectiles", "2"}});
        droid->SetEnemy(SpawnVictim(zkVec3(400, 0, 1)));
        droid->ProcessEvent(Ev("attackMissile"), "eye");
        EXPECT_EQ(LiveProjectiles().size(), c.shots);
        EXPECT_STREQ(droid->spawnArgs.GetString("num_projectiles"), "2");
        // The droid was spawned without this key, so finding it now would mean that the launch
        // wrote into the spawn keys and would change later shots.
        EXPECT_EQ(droid->spawnArgs.FindKey("attack_accuracy"), nullptr);
        // Removed so that the next case counts its own shots alone.
        for (zkProjectile* shot : LiveProjectiles()) {
            delete shot;
        }
        delete droid;
    }
}

TEST_F(Droid, AVisibleEnemyIsFacedOverItsFlightExceptWhilePathing) {
    wqDroid* droid = SpawnDroid();
    droid->move.speed = 100.0f;
    droid->GetPhysics()->SetLinearVelocity(zkVec3(100, 0, 0));
    // Straight to the side, which is yaw 90, while the velocity points along x, which is yaw 0.
    // The two sources of the yaw cannot be mistaken for each other.
    droid->visibleEnemyPos = droid->GetPhysics()->GetOrigin() + zkVec3(0, 300, 0);
    const struct {
        bool visible;
        bool pathing;
        float yaw;
    } cases[] = {{true, false, 90.0f}, {false, false, 0.0f}, {true, true, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.visible) + " " + std::to_string(c.pathing));
        droid->AI_ENEMY_VISIBLE.Set(c.visible);
        droid->ProcessEvent(Ev(c.pathing ? "startPathing" : "endPathing"));
        // 45 is neither expected answer, so FlyTurn must write a yaw in every case for the test to
        // pass.
        droid->idealYaw = 45.0f;
        droid->FlyTurn();
        EXPECT_NEAR(droid->idealYaw, c.yaw, 0.5f);
    }
}

TEST_F(Droid, PathingStopsItDeadAtAReachedPoint) {
    for (const bool pathing : {true, false}) {
        SCOPED_TRACE(pathing);
        // The first droid is still there in the second pass, so the two are spawned 300 units
        // apart to keep out of each other's way.
        wqDroid* droid = SpawnDroid(zkVec3(pathing ? 0 : 300, 0, 100), {{"fly_bob_strength", "0"}});
        if (pathing) {
            droid->ProcessEvent(Ev("startPathing"));
        }
        droid->move.command = MOVE_TO_POSITION;
        // The destination is where it already stands, so the first FlyMove finds the point
        // reached.
        droid->move.destination = droid->GetPhysics()->GetOrigin();
        droid->move.speed = 0.0f;
        droid->GetPhysics()->SetLinearVelocity(zkVec3(50, 0, 0));
        droid->FlyMove();
        EXPECT_EQ(droid->move.command, MOVE_NONE) << "the move is done";
        const float speed = droid->GetPhysics()->GetLinearVelocity().Length();
        if (pathing) {
            EXPECT_LT(speed, 0.01f);
        } else {
            // Without pathing, most of the 50 units a second set above must be left after the move
            // ends.
            EXPECT_GT(speed, 40.0f) << "it drifts on";
        }
    }
}

TEST_F(Droid, ItsAttackConeHoldsItsShotsExceptOnAWall) {
    for (const bool onWall : {false, true}) {
        SCOPED_TRACE(onWall);
        wqDroid* droid = SpawnDroid(zkVec3(0, 0, 100), {{"attack_accuracy", "0"}, {"attack_cone", "10"}});
        // Directly behind the droid, far outside a cone of 10, so the sign of the shot's x
        // velocity tells whether the cone was applied.
        zkActor* foe = SpawnVictim(zkVec3(-400, 0, 100));
        droid->SetEnemy(foe);
        droid->AI_WALLWALK.Set(onWall);
        droid->ProcessEvent(Ev("attackMissile"), "eye");
        const auto shots = LiveProjectiles();
        ASSERT_EQ(shots.size(), 1u);
        const float forward = shots[0]->GetPhysics()->GetLinearVelocity().x;
        if (onWall) {
            EXPECT_LT(forward, 0.0f) << "straight at the enemy behind it";
        } else {
            EXPECT_GT(forward, 0.0f) << "held within the cone ahead";
        }
        // The next pass again expects exactly one live projectile, and a clear line for it, so the
        // shot, the droid and the enemy are all removed.
        delete shots[0];
        delete droid;
        delete foe;
    }
}

TEST_F(Droid, PathingStopsTheBobUntilItEnds) {
    wqDroid* droid = SpawnDroid(zkVec3(0, 0, 100), {{"fly_bob_strength", "5"}});
    ASSERT_FLOAT_EQ(droid->fly_bob_strength, 5.0f);
    droid->ProcessEvent(Ev("startPathing"));
    EXPECT_TRUE(droid->AI_PATHING.Get());
    EXPECT_FLOAT_EQ(droid->fly_bob_strength, 0.0f);
    EXPECT_TRUE(droid->ignore_obstacles);
    // The frames show that pathing keeps the old strength of 5 aside while time runs, not merely
    // between two events.
    Frames(3);
    droid->ProcessEvent(Ev("endPathing"));
    EXPECT_FALSE(droid->AI_PATHING.Get());
    EXPECT_FLOAT_EQ(droid->fly_bob_strength, 5.0f);
    EXPECT_FALSE(droid->ignore_obstacles);
}

// ---- saves ----

TEST_F(Droid, ASaveCarriesItsBeamsChargeAndLives) {
    // Keys are given values that the copy is not spawned with, so a field that the save leaves out
    // shows up as a difference.
    wqDroid* droid = SpawnDroid(zkVec3(0, 0, 100), {{"healer", "1"}, {"def_chargeshot", "ai_shot"},
                                                    {"fly_dampening", "0.2"}, {"enemy_range", "900"}});
    Kill(droid);
    droid->ProcessEvent(Ev("startChargeShot"));
    droid->ProcessEvent(Ev("startPathing"));
    droid->UpdateModelTransform();
    Frames(2);
    // Spawned plain and without burst beams on purpose: five beams, healer status and the rest can
    // then come from the save alone.
    wqDroid* copy = SpawnDroid(zkVec3(200, 0, 100), {{"numBurstBeams", "0"}});
    EXPECT_EQ(CarrySave(droid, copy), 0);
    ASSERT_EQ(copy->BurstBeams().Num(), 5);
    for (int i = 0; i < 5; i++) {
        // The handles are equal, so the copy points at the very same beam entities and does not
        // make its own.
        EXPECT_EQ(copy->BurstBeams()[i], droid->BurstBeams()[i]);
    }
    EXPECT_EQ(copy->ZipBeam(), droid->ZipBeam());
    EXPECT_EQ(copy->ChargeShot(), droid->ChargeShot());
    EXPECT_EQ(copy->ChargeSize(), droid->ChargeSize());
    // One life was spent by the kill above, so 2 also shows that the count is saved and not reset
    // to its starting value.
    EXPECT_EQ(copy->Lives(), 2);
    EXPECT_TRUE(copy->IsHealer());
    EXPECT_EQ(copy->SpinAngle(), droid->SpinAngle());
    EXPECT_EQ(copy->FlyDampening(), 0.2f);
    EXPECT_EQ(copy->EnemyRange(), 900.0f);
    EXPECT_EQ(copy->SavedFlyBobStrength(), droid->SavedFlyBobStrength());
    // Both droids now refer to the same beams and the same shot, and a few frames of thinking must
    // get along with that.
    EXPECT_EQ(GameError([this] { Frames(3); }), "");
}

// The load's present pass draws every restored entity again; a healer's spin
// must come back as saved, not one step further.
TEST_F(Droid, ALoadedSpinningHealerSavesAgainByteForByte) {
    SpawnDroid(zkVec3(0, 0, 100), {{"healer", "1"}});
    Frames(3);
    // Takes the bytes with their length, since a save contains zero bytes that would cut a plain C
    // string short.
    const auto save = [] {
        zkFile_Memory file("save");
        gameLocal.WriteSaveGame(&file);
        return std::string(file.GetDataPtr(), file.Length());
    };
    const auto load = [this](const std::string& bytes) {
        // The engine loads into a fresh render world, whose handles count from the start again.
        renderWorld.renderEntities = 0;
        renderWorld.renderLights = 0;
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        return gameLocal.InitFromSaveGame("maps/hall", &renderWorld, &soundWorld, &file);
    };
    // The game goes through one load before the reference save is taken, so both saves compared
    // below are written by a loaded game.
    ASSERT_TRUE(load(save())) << TestHost().common.Output();
    const std::string first = save();
    ASSERT_TRUE(load(first)) << TestHost().common.Output();
    // Compared with == inside EXPECT_TRUE so that a failure does not print two whole binary saves.
    EXPECT_TRUE(save() == first) << "the loaded game writes the save it came from";
    // The load builds the entities anew, so the droid has to be looked up in the spawned list
    // again.
    wqDroid* loaded = nullptr;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (ent->IsType(wqDroid::Type)) {
            loaded = static_cast<wqDroid*>(ent);
        }
    }
    ASSERT_NE(loaded, nullptr);
    const float spin = loaded->SpinAngle();
    EXPECT_EQ(GameError([this] { Frames(1); }), "");
    EXPECT_NE(loaded->SpinAngle(), spin) << "and it spins on after the load";
}

TEST_F(Droid, ASaveWithAnImpossibleBeamCountFailsTheLoad) {
    wqDroid* droid = SpawnDroid(zkVec3(0, 0, 100), {{"numBurstBeams", "0"}});
    // The cases are a negative list, a list far longer than the stream, a list of 2 that disagrees
    // with a count of 3, and a negative count beside an empty list.
    for (const auto& [listCount, numBurstBeams] : {std::pair{-3, 0}, {5000, 0}, {2, 3}, {0, -1}}) {
        zkFile_Memory file("save");
        {
            // The stream is laid out by hand in the order Restore reads it: list length, handles,
            // three integers, a vector, six floats and the beam count last. A field added to the
            // save must be added here too, or the last number lands in the wrong place.
            zkSaveGame savefile(&file);
            savefile.WriteInt(listCount);
            // At most four handles are written, so the list of 5000 claims more than the stream
            // holds; a negative length writes none.
            for (int i = 0; i < listCount && i < 4; i++) {
                savefile.WriteInt(0);
            }
            for (int i = 0; i < 3; i++) {
                savefile.WriteInt(0);
            }
            savefile.WriteVec3(vec3Zero);
            for (int i = 0; i < 6; i++) {
                savefile.WriteFloat(0.0f);
            }
            savefile.WriteInt(numBurstBeams);
            savefile.Close();
        }
        zkFile_Memory reading("save", file.GetDataPtr(), file.Length());
        zkRestoreGame restoring(&reading);
        // The qualified call reads the droid's own part and nothing of its base classes, which
        // this stream does not contain.
        const std::string error = GameError([&] { droid->wqDroid::Restore(&restoring); });
        // The message must name the function, so an error raised elsewhere with some other text
        // does not pass.
        EXPECT_NE(error.find("wqDroid::Restore"), std::string::npos) << listCount << " / " << numBurstBeams;
    }
}

}  // namespace
