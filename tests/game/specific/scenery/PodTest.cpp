// Pods over the ramp: the drawn roll that follows the ground distance and
// skips jumps and rest, the swelling with damage, unhovering that arms the
// pod; the fixed pod's explosion with its timed debris, damage and removal,
// its debris counts from the pinned generator and a debris def of the
// wrong class; the pod's saved roll and the fixed pod's saved energy effect.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "baselib/math/Math.h"
#include "baselib/math/Rotation.h"
#include "game/props/Debris.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/gamesys/Event.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/scenery/Pod.h"
#include "tests/game/specific/scenery/SceneryFixture.h"
#include "tests/game/specific/scenery/ScenerySpies.h"

// Spawns pods in a scenery world and compares their behaviour with results the tests work out for
// themselves. The rolling tests step a single pod through its Think by hand, while the explosion
// tests run the event queue and look for lines the spies have logged. Both fixtures share the
// global clock, generator and entity list, so start times, seeds and counts are pinned or taken
// before the action under test. Tests that save and load find their entities again by name
// afterwards.
extern const zkEventDef EV_Activate;

namespace {

using scenerytest::CountLogged;
using scenerytest::Generator;
using scenerytest::Logged;
using scenerytest::SceneryWorld;

class Pods : public SceneryWorld {
protected:
    // The extra keys are appended, so SpawnNamed sets them after the defaults. Zero friction keeps
    // the pod from being slowed on the ramp.
    wqPod* Pod(const Keys& extra, const char* name = "pod") {
        Keys keys = {{"name", name}, {"clipmodel", "models/test_box8"}, {"nodrop", "1"}, {"friction", "0"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        return SpawnNamed<wqPod>(keys);
    }
    // Advances the clock by one physics step and thinks for this entity alone; the helper itself
    // services no events. The old time has to be stored before the clock moves, or the frame would
    // have no length.
    static void Frame(zkEntity* ent) {
        gameLocal.previousTime = gameLocal.time;
        gameLocal.time += zkPhysics::PHYSICS_FRAME_MSEC;
        ent->Think();
    }
    // Compares row by row. Callers pass an epsilon of 0 where the matrix must come back unchanged
    // rather than merely close.
    static bool Near(const zkMat3& a, const zkMat3& b, float epsilon) {
        return a[0].Compare(b[0], epsilon) && a[1].Compare(b[1], epsilon) && a[2].Compare(b[2], epsilon);
    }
};

TEST_F(Pods, APodRollsByTheGroundDistanceButNotOverJumpsOrAtRest) {
    wqPod* pod = Pod({{"origin", "-40 0 -30"}});
    EXPECT_FLOAT_EQ(pod->GetRollRadius(), 8.0f);
    EXPECT_EQ(pod->GetPhysics()->GetClipMask() & CONTENTS_CORPSE, 0) << "pods roll through corpses";
    pod->GetPhysics()->Activate();
    // The vector (2, 0, -1) has length sqrt(5), so the division makes the speed exactly 150,
    // heading down one unit for every two along x.
    pod->GetPhysics()->SetLinearVelocity(zkVec3(2, 0, -1) * (150.0f / std::sqrt(5.0f)));
    zkMat3 expected = mat3Identity;
    zkVec3 last = pod->GetLastOrigin();
    float path = 0.0f;
    for (int frame = 0; frame < 20; frame++) {
        // Read before the step because thinking can change the rest state. A frame that begins at
        // rest must leave both the roll and the last origin alone, so the loop skips it whole.
        const bool wasAtRest = pod->GetPhysics()->IsAtRest();
        Frame(pod);
        if (wasAtRest) {
            continue;
        }
        const zkVec3 now = pod->GetPhysics()->GetOrigin();
        const zkVec3 move = now - last;
        // A zero move has no direction to divide out, and a squared length of 100 or more, meaning
        // ten units in one frame, counts as a jump.
        if (move.LengthSqr() > 0.0f && move.LengthSqr() < 100.0f) {
            const float step = move.Length();
            // The roll axis is perpendicular to both gravity and travel: with gravity (0, 0, -1)
            // and a move along +x it is (0, -1, 0).
            const zkVec3 turn = pod->GetPhysics()->GetGravityNormal().Cross(move / step);
            // Distance over the radius of 8 is the angle in radians, so a step of 2 units turns
            // 0.25 radians, about 14.3 degrees. Each new turn is multiplied on the right; the
            // order matters because rotations do not commute.
            expected = expected * zkRotation(vec3Zero, turn, step * zkMath::RAD2DEG_FLOAT_PI / 8.0f).ToMat3();
            path += step;
        }
        last = now;
        EXPECT_EQ(pod->GetLastOrigin(), now);
    }
    // Guards the comparison below: for a pod that never moved, expected would still be the
    // identity and a match would prove nothing.
    ASSERT_GT(path, 5.0f) << "it rolled down the ramp";
    EXPECT_TRUE(Near(pod->GetRollAxis(), expected, 1e-4f));
    EXPECT_FALSE(Near(pod->GetRollAxis(), mat3Identity, 1e-2f));

    // Starts away from zero so that the check shows GetVisualOffset really writes the origin.
    zkVec3 origin(1, 1, 1);
    zkMat3 axis;
    ASSERT_TRUE(pod->GetVisualOffset(origin, axis));
    EXPECT_EQ(origin, vec3Zero);
    // The offset is relative to the physics axis. Combined with it, the result is the roll alone,
    // so the body's own turning does not show in the drawn model.
    EXPECT_TRUE(Near(axis * pod->GetPhysics()->GetAxis(), pod->GetRollAxis(), 1e-4f));

    // A jump of twelve units in one frame rolls nothing, yet the last origin follows.
    const zkMat3 before = pod->GetRollAxis();
    pod->GetPhysics()->SetOrigin(pod->GetPhysics()->GetOrigin() + zkVec3(0, 12, 0));
    // With no velocity left, the frame's displacement comes from the twelve units set by hand, 144
    // when squared and so past the limit of 100.
    pod->GetPhysics()->SetLinearVelocity(vec3Zero);
    Frame(pod);
    EXPECT_TRUE(Near(pod->GetRollAxis(), before, 0.0f));
    EXPECT_EQ(pod->GetLastOrigin(), pod->GetPhysics()->GetOrigin());

    // Put somewhere else and at rest before the step: neither the roll nor the last origin changes.
    const zkVec3 rested = pod->GetLastOrigin();
    // Three units is well within the rolling range, so it is the rest state, not the distance,
    // that must stop the roll here.
    pod->GetPhysics()->SetOrigin(rested + zkVec3(3, 0, 0));
    pod->GetPhysics()->PutToRest();
    Frame(pod);
    EXPECT_EQ(pod->GetLastOrigin(), rested);
    EXPECT_TRUE(Near(pod->GetRollAxis(), before, 0.0f));
}

TEST_F(Pods, APodSwellsAsItLosesHealthUpToOneAndAHalf) {
    wqPod* pod = Pod({{"origin", "60 0 100"}, {"health", "100"}, {"gravity", "0"}});
    // The swell grows by half of the lost share of health: at 20 of 100 it is 1 + 0.8 / 2 = 1.4.
    // The last two rows pin the clamps, since negative health stays at 1.5 and health above the
    // full amount stays at 1.
    const struct {
        int health;
        float swell;
    } cases[] = {{100, 1.0f}, {50, 1.25f}, {20, 1.4f}, {0, 1.5f}, {-30, 1.5f}, {150, 1.0f}};
    for (const auto& c : cases) {
        pod->health = c.health;
        // The damage passed is 1 every time, so the swell must come from the health set just
        // before and not from the size of the hit.
        EXPECT_FALSE(pod->Pain(nullptr, nullptr, 1, vec3Zero, 0));
        EXPECT_FLOAT_EQ(pod->GetRenderEntity()->materialParms[wqPod::SWELL_PARM], c.swell) << c.health;
    }
}

TEST_F(Pods, UnhoveringArmsThePodForContact) {
    wqPod* pod = Pod({{"origin", "60 0 100"}, {"gravity", "0"}});
    // Establishes that a fresh pod is not armed, so the final check can be credited to the hover
    // and unhover in between.
    EXPECT_FALSE(pod->DetonatesOnCollision());
    const zkVec3 point(60, 0, 120);
    pod->Event_HoverTo(point);
    EXPECT_TRUE(pod->IsHovering());
    pod->Event_Unhover();
    EXPECT_FALSE(pod->IsHovering());
    EXPECT_TRUE(pod->DetonatesOnCollision());
}

TEST_F(Pods, DroppingAPodGivesItsVelocitiesAndTheDropDeform) {
    wqPod* pod = Pod({{"origin", "60 0 100"},
                      {"gravity", "0"},
                      {"init_velocity", "0 0 -40"},
                      {"init_avelocity", "5 0 0"},
                      {"deformParm1", "3"},
                      {"deformParm2", "4"}});
    pod->Drop();
    EXPECT_EQ(pod->GetPhysics()->GetLinearVelocity(), zkVec3(0, 0, -40));
    const zkVec3 spin = pod->GetPhysics()->GetAngularVelocity();
    // Only the sign of the spin about x is pinned, whereas the other two axes must be exactly
    // zero.
    EXPECT_GT(spin.x, 0.0f) << "spinning about x";
    EXPECT_EQ(spin.y, 0.0f);
    EXPECT_EQ(spin.z, 0.0f);
    EXPECT_FALSE(pod->GetPhysics()->IsAtRest());
    EXPECT_FLOAT_EQ(pod->GetRenderEntity()->materialParms[9], 16.0f);
}

class FixedPods : public SceneryWorld {
protected:
    SceneryFixedPodSpy* FixedPod(const Keys& extra, const char* name = "fixed") {
        Keys keys = {{"name", name},           {"origin", "-60 0 100"},      {"mins", "-8 -8 -8"},
                     {"maxs", "8 8 8"},        {"snd_idle", "pod_hum"},       {"snd_explode", "pod_boom"},
                     {"fx_detonate", "fx/pop"}, {"def_explodedamage", "scenery_splash"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        return SpawnNamed<SceneryFixedPodSpy>(keys);
    }
    // Counts debris in the whole world, not per pod, so a test with several pods has to compare
    // before and after.
    static int Splinters() { return static_cast<int>(AllOf<zkDebris>().size()); }
};

TEST_F(FixedPods, AnExplosionHidesAtOnceThenThrowsDebrisHurtsAndGoes) {
    // Stands 20 units from the pod, inside the splash radius of 96; the igniter is about 189 units
    // away and outside it.
    SpawnNamed<SceneryHitNotes>({{"name", "victim"}, {"origin", "-40 0 100"}, {"mins", "-8 -8 -8"}, {"maxs", "8 8 8"}});
    SceneryHitNotes* igniter =
        SpawnNamed<SceneryHitNotes>({{"name", "igniter"}, {"origin", "100 100 100"}, {"mins", "-4 -4 -4"}, {"maxs", "4 4 4"}});
    SceneryFixedPodSpy* pod = FixedPod({{"debris_count", "1"}, {"def_debris1", "scenery_splinter"}});
    EXPECT_TRUE(pod->entityFlags.takedamage);
    EXPECT_EQ(pod->GetPhysics()->GetContents(), 1);
    EXPECT_TRUE(Logged("fixed sound snd_idle@20"));
    const int boom = gameLocal.time;
    pod->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(igniter));
    EXPECT_TRUE(pod->IsHidden());
    EXPECT_TRUE(Logged("fixed stop 20"));
    EXPECT_TRUE(Logged("fixed sound snd_explode@0"));
    EXPECT_TRUE(Logged("fixed fx fx_detonate 0 0 1 once"));
    EXPECT_EQ(Splinters(), 0);
    // The hiding, sounds and effect above happen within the activation itself, but the debris is
    // only queued at this point.
    EXPECT_EQ(Queued(pod, EV_WqSpawnDebris), 1);
    RunUntil(boom + 16);
    EXPECT_EQ(Queued(pod, EV_WqSpawnDebris), 0) << "debris 10 ms after the blast";
    RunUntil(boom + 250 - 16);
    // Still unhurt 234 ms after the blast and hurt by 256 ms, which brackets the delay of the
    // damage. The hit is credited to the igniter, not to the pod.
    EXPECT_FALSE(Logged("victim hit scenery_splash by igniter"));
    RunUntil(boom + 256);
    EXPECT_TRUE(Logged("victim hit scenery_splash by igniter"));
    RunUntil(boom + 512);
    EXPECT_FALSE(Exists("fixed"));
}

TEST_F(FixedPods, KilledItFiresItsTargetsAndExplodesByTheAttacker) {
    SpawnNamed<SceneryHitNotes>({{"name", "witness"}, {"origin", "60 60 100"}, {"mins", "-4 -4 -4"}, {"maxs", "4 4 4"}});
    SceneryHitNotes* igniter =
        SpawnNamed<SceneryHitNotes>({{"name", "igniter"}, {"origin", "100 100 100"}, {"mins", "-4 -4 -4"}, {"maxs", "4 4 4"}});
    SceneryFixedPodSpy* pod = FixedPod({{"target", "witness"}});
    pod->Killed(nullptr, igniter, 5, vec3Zero, 0);
    EXPECT_FALSE(pod->entityFlags.takedamage);
    EXPECT_EQ(pod->GetPhysics()->GetContents(), 0);
    // Logged before any event is serviced, so Killed fires the targets itself; hiding is checked
    // only after the queue has run.
    EXPECT_TRUE(Logged("witness activated by igniter"));
    zkEvent::ServiceEvents();
    EXPECT_TRUE(pod->IsHidden());
}

TEST_F(FixedPods, EachDebrisKeyYieldsOneUpToOneLessThanTheCount) {
    const struct {
        const char* count;
        unsigned int seed;
    } cases[] = {{"1", 5u}, {"1", 999u}, {"3", 5u}, {"3", 17u}, {"3", 123456u}, {"0", 5u}};
    int index = 0;
    for (const auto& c : cases) {
        // Pods of earlier cases are not removed, so each needs a name of its own.
        const std::string name = "pod" + std::to_string(index++);
        SceneryFixedPodSpy* pod = FixedPod({{"debris_count", c.count},
                                            {"def_debris1", "scenery_splinter"},
                                            {"def_debris2", "scenery_nothing"},
                                            {"def_debris3", ""}},
                                           name.c_str());
        const int before = Splinters();
        // Seeded after the spawn, so nothing drawn while spawning can shift the sequence, and the
        // replica starts from the same seed.
        gameLocal.random = c.seed;
        Generator draws(c.seed);
        pod->SpawnDebris();
        const int count = std::atoi(c.count);
        // Zero is split off first because a remainder by zero is undefined. Seed 5 draws 17666,
        // which leaves 2 with a count of 3; seed 17 draws 27294, which leaves 0 and is raised to
        // 1. Only def_debris1 is expected to add anything.
        const int expected = count == 0 ? 0 : std::max(1, draws.Int() % count);
        EXPECT_EQ(Splinters() - before, expected) << c.count << " seed " << c.seed;
        EXPECT_LT(Splinters() - before, std::max(count, 2));
    }
}

TEST_F(FixedPods, ADebrisDefOfTheWrongClassStopsWithAnError) {
    // scenery_chip spawns a zkMoveable, whereas scenery_splinter is a zkDebris.
    SceneryFixedPodSpy* pod = FixedPod({{"debris_count", "1"}, {"def_debris1", "scenery_chip"}});
    EXPECT_THROW(pod->SpawnDebris(), zkException);
}

TEST_F(FixedPods, TheEnergyEffectOfALoadedPodStillGoesWithItsExplosion) {
    SpawnNamed<SceneryHitNotes>({{"name", "glow"}, {"origin", "-60 40 100"}, {"mins", "-4 -4 -4"}, {"maxs", "4 4 4"}});
    SceneryFixedPodSpy* pod = FixedPod({});
    pod->ProcessEvent(&EV_AssignFx, gameLocal.FindEntity("glow"));
    ASSERT_EQ(SaveAndLoad(), "");
    auto* loaded = static_cast<wqFixedPod*>(gameLocal.FindEntity("fixed"));
    ASSERT_TRUE(loaded != nullptr && loaded->IsType(wqFixedPod::Type));
    zkEntity* glow = gameLocal.FindEntity("glow");
    ASSERT_TRUE(glow != nullptr);
    EXPECT_EQ(loaded->GetEnergyFx(), glow);
    // Activated without an activator, which the explosion has to cope with.
    loaded->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_TRUE(glow->IsHidden());
    zkEvent::ServiceEvents();
    EXPECT_FALSE(Exists("glow")) << "the effect goes with the pod's explosion";
}

TEST_F(FixedPods, APodFromABuildThatKeptNoEffectReadsNothingOfItsOwn) {
    SceneryFixedPodSpy* pod = FixedPod({});
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        // One below the build that introduced the effect, so Restore must take the path for older
        // saves.
        savefile.WriteBuildNumber(BUILD_WITH_FIXED_POD_FX - 1);
        savefile.WriteInt(12345);  // what follows the pod in the older stream
        savefile.Close();
    }
    zkFile_Memory reading("save", file.GetDataPtr(), file.Length());
    zkRestoreGame restoring(&reading);
    // Consumes the build number first, leaving the stream at the marker when Restore begins.
    restoring.ReadBuildNumber();
    pod->Restore(&restoring);
    int next = 0;
    restoring.ReadInt(next);
    // The marker arriving intact shows that Restore consumed nothing; a single extra read would
    // have swallowed it.
    EXPECT_EQ(next, 12345);
    EXPECT_EQ(pod->GetEnergyFx(), nullptr);
}

TEST_F(Pods, SavedRollStateComesBackAfterALoad) {
    wqPod* pod = Pod({{"origin", "-40 0 -30"}});
    pod->GetPhysics()->Activate();
    pod->GetPhysics()->SetLinearVelocity(zkVec3(150, 0, -75));
    for (int frame = 0; frame < 10; frame++) {
        Frame(pod);
    }
    // Hovering is switched on after the rolling so that the save carries it along with a roll
    // already built up.
    pod->Event_HoverTo(zkVec3(0, 0, 0));
    const zkMat3 roll = pod->GetRollAxis();
    const zkVec3 last = pod->GetLastOrigin();
    ASSERT_EQ(SaveAndLoad(), "");
    auto* loaded = static_cast<wqPod*>(gameLocal.FindEntity("pod"));
    ASSERT_TRUE(loaded != nullptr && loaded->IsType(wqPod::Type));
    // Compared with no tolerance: the saved matrix must return exactly, not be rebuilt
    // approximately.
    EXPECT_TRUE(Near(loaded->GetRollAxis(), roll, 0.0f));
    EXPECT_EQ(loaded->GetLastOrigin(), last);
    EXPECT_FLOAT_EQ(loaded->GetRollRadius(), 8.0f);
    EXPECT_TRUE(loaded->IsHovering());
}

}  // namespace
