// Animated props: numbered sequences advanced by activation or by
// themselves, with and without removal; single animations that refuse
// activations while playing; self-activation; spawn failures; footsteps and
// the sound origin; ragdolls; missile volleys and their aim; saves.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "baselib/math/Angles.h"
#include "game/world/Animated.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/Event.h"
#include "game/GameCVars.h"
#include "tests/game/actors/FigureFixture.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/support/PlayingSound.h"
#include "game/specific/projectiles/Projectile.h"

namespace {

// One noted call to StartSound. The name is the sound key as the caller passed it, such as
// "snd_footstep", so tests can check which key was asked for.
struct SoundStart {
    std::string name;
    int channel;
};

// A prop whose sound starts are noted.
class ProbeAnimated : public zkAnimated {
    // The probe is a type of its own, so the fixture can spawn it by class. Its event table
    // further down is empty, so activations, footsteps and launches are handled by what it
    // inherits from zkAnimated.
    ZK_CLASS_PROTOTYPE(ProbeAnimated)

public:
    // Notes the request in place of the inherited playback and reports success. Only the key and
    // the channel are kept; the three unnamed arguments are ignored.
    bool StartSound(const char* soundName, int channel, int, bool, int*) override {
        sounds.push_back({soundName, channel});
        return true;
    }
    // Where the entity core places the sound emitter, given one to place.
    zkVec3 EmitterOrigin() {
        // The emitter lives on this stack frame, so the pointer to it must be cleared again before
        // returning, or the prop would keep a dangling one. The origin is read from refSound
        // afterwards, where the update has left it.
        PlayingEmitter emitter;
        refSound.referenceSound = &emitter;
        UpdateSoundOrigin();
        refSound.referenceSound = nullptr;
        return refSound.origin;
    }
    std::vector<SoundStart> sounds;
};

ZK_CLASS_DECLARATION(zkAnimated, ProbeAnimated)
ZK_END_CLASS

const char* const PROP_DEFS = R"(
entityDef test_missile { "classname" "test_missile" "spawnclass" "wqProjectile" "mass" "1" "velocity" "100 0 0"
                         "remove_time" "10000" }
entityDef test_not_missile { "classname" "test_not_missile" "spawnclass" "zkEntity" }
)";

// One second per pass ("walk", 25 frames), and a still pose.
constexpr int WALK_MS = 1000;

// Base fixture of the suite: a tiny map, an animated figure model called "prop", and helpers to
// spawn, activate and time props. The volley and save fixtures build on it.
class AnimatedProps : public MapLogicTest {
protected:
    void SetUp() override {
        MapLogicTest::SetUp();
        // The test definitions and the model are registered before the map starts, and so before a
        // test can spawn anything that refers to them.
        decls.AddDefinitions(PROP_DEFS);
        assets.Install();
        // "first" and "second" play the same walk file but are separate animations of the model. A
        // test can thus tell them apart by number while both last one second.
        assets.decls.AddModelDef("prop",
                                 "{ mesh models/figure.md5mesh anim af_pose models/figure_pose.md5anim"
                                 " anim first models/figure_walk.md5anim anim second models/figure_walk.md5anim"
                                 " anim still models/figure_pose.md5anim }");
        StartTinyMap();
        // Drops what starting the map printed, so that a test searching the output sees messages
        // from its own steps.
        TestHost().common.Clear();
    }

    void TearDown() override {
        // The assets go before the base fixture is torn down, the reverse of the order in SetUp.
        assets.Remove();
        MapLogicTest::TearDown();
    }

    ProbeAnimated* SpawnProp(const Keys& extra) {
        Keys keys = {{"name", "prop"}, {"model", "prop"}, {"target", "watcher"}};
        // The extra keys are appended after the defaults, and a later key overrides an earlier one
        // of the same name: passing {"name", "quiet"} yields a prop called "quiet", still with the
        // model and target given above.
        keys.insert(keys.end(), extra.begin(), extra.end());
        return SpawnClass<ProbeAnimated>(keys);
    }

    // The game times at which the watcher was activated while running until the time.
    std::vector<int> ActivationTimesUntil(int time) {
        std::vector<int> times;
        // Starts from the activations already noted, so a second call reports only new ones. Each
        // gets the time of the frame that served it, and two within one frame give the same time
        // twice. The loop runs whole frames and may therefore end slightly past the requested
        // time.
        size_t seen = mapLogicActivations.size();
        while (gameLocal.time < time) {
            Frame();
            for (; seen < mapLogicActivations.size(); seen++) {
                times.push_back(gameLocal.time);
            }
        }
        return times;
    }

    // Processes the event at once instead of queueing it, so its effects can be checked on the
    // next line without running a frame. A null activator is allowed.
    static void Activate(zkEntity* ent, zkEntity* by) { ent->ProcessEvent(&EV_Activate, by); }

    // The error a spawn with the keys raises ("" when it spawns).
    std::string SpawnError(const Keys& keys) {
        // Spawn errors arrive as zkException, and its text is returned for comparison. When no
        // error is raised, the prop stays in the map.
        try {
            SpawnProp(keys);
            return "";
        } catch (const zkException& error) {
            return error.error;
        }
    }

    figuretest::FigureAssets assets{&decls};
};

// Within a frame of the expected time (events are served at frame starts).
void ExpectTimesNear(const std::vector<int>& times, const std::vector<int>& expected, int start) {
    // The sizes must match before the loop indexes both lists. A failed ASSERT here leaves only
    // this helper; the calling test goes on.
    ASSERT_EQ(times.size(), expected.size());
    for (size_t i = 0; i < times.size(); i++) {
        // The times are made relative to the start. The tolerance of 20 ms is a little more than
        // one 16 ms frame: an end due at 1000 ms may be served at 1008 ms.
        EXPECT_NEAR(times[i] - start, expected[i], 20) << "activation " << i;
    }
}

TEST_F(AnimatedProps, AnAutoAdvancingSequencePlaysBothFiringTargetsAfterEachThenGoes) {
    SpawnTarget("watcher");
    ProbeAnimated* prop = SpawnProp({{"num_anims", "2"}, {"anim1", "first"}, {"anim2", "second"},
                                     {"auto_advance", "1"}, {"remove", "1"}});
    // Kept because the prop is removed during the test. Its slot in the entity list can still be
    // looked up then, while the pointer may no longer be used.
    const int number = prop->entityNumber;
    zkEntity* player = SpawnTarget("activator");
    const int start = gameLocal.time;
    Activate(prop, player);
    EXPECT_EQ(prop->GetCurrentAnimIndex(), 1);
    EXPECT_EQ(prop->GetAnim(), prop->GetAnimator()->GetAnim("first"));
    // Runs 100 ms beyond the first pass: long enough for the end to be served and the second
    // animation to start, and far short of that one's end at 2000 ms.
    ExpectTimesNear(ActivationTimesUntil(start + WALK_MS + 100), {WALK_MS}, start);
    ASSERT_EQ(gameLocal.entities[number], prop);
    EXPECT_EQ(prop->GetCurrentAnimIndex(), 2);
    EXPECT_EQ(prop->GetAnim(), prop->GetAnimator()->GetAnim("second"));
    EXPECT_FALSE(prop->IsHidden());
    // Only the second firing is returned here, since the first was already noted when this call
    // began.
    ExpectTimesNear(ActivationTimesUntil(start + 2 * WALK_MS + 100), {2 * WALK_MS}, start);
    EXPECT_EQ(mapLogicActivations, (std::vector<std::string>{"watcher by activator", "watcher by activator"}));
    EXPECT_EQ(gameLocal.entities[number], nullptr) << "removed after the last animation";
}

TEST_F(AnimatedProps, WithoutRemovalTheLastAnimationHidesAndTheNextActivationStartsOver) {
    SpawnTarget("watcher");
    ProbeAnimated* prop =
        SpawnProp({{"num_anims", "2"}, {"anim1", "first"}, {"anim2", "second"}, {"auto_advance", "1"}});
    Activate(prop, nullptr);
    // One activation is enough for both passes because of auto_advance. Without "remove" the prop
    // survives the end of the sequence, so the same pointer can be activated again below.
    RunUntil(gameLocal.time + 2 * WALK_MS + 100);
    EXPECT_EQ(mapLogicActivations.size(), 2u);
    EXPECT_TRUE(prop->IsHidden());
    // Index 0 means that no animation of the sequence is current; the animations themselves count
    // from 1.
    EXPECT_EQ(prop->GetCurrentAnimIndex(), 0);
    Activate(prop, nullptr);
    EXPECT_FALSE(prop->IsHidden());
    EXPECT_EQ(prop->GetCurrentAnimIndex(), 1);
    EXPECT_EQ(prop->GetAnim(), prop->GetAnimator()->GetAnim("first"));
    // Asks the animator itself, so the test shows that the animation really plays and not just
    // that the prop's own number was reset.
    EXPECT_EQ(prop->GetAnimator()->CurrentAnim(0)->AnimNum(), prop->GetAnimator()->GetAnim("first"));
}

TEST_F(AnimatedProps, ASequenceWithoutAutoAdvanceMovesOnePerActivationAndWarnsOfMissingAnims) {
    SpawnTarget("watcher");
    // Three steps are declared, but "anim2" names an animation the model lacks and "anim3" has no
    // key at all. Both still take up a step: the activations lead to index 1, 2, 3 and then back
    // to 0 with the prop hidden. A bad name at a later step only warns, whereas a bad first
    // animation stops the spawn.
    ProbeAnimated* prop = SpawnProp({{"num_anims", "3"}, {"anim1", "first"}, {"anim2", "nosuch"}});
    Activate(prop, nullptr);
    RunUntil(gameLocal.time + WALK_MS + 100);
    EXPECT_EQ(prop->GetCurrentAnimIndex(), 1) << "waits for the next activation";
    EXPECT_EQ(mapLogicActivations.size(), 1u);
    Activate(prop, nullptr);
    EXPECT_EQ(prop->GetCurrentAnimIndex(), 2);
    EXPECT_NE(Output().find("missing anim 'nosuch' on prop"), std::string::npos) << Output();
    Activate(prop, nullptr);
    EXPECT_EQ(prop->GetCurrentAnimIndex(), 3);
    EXPECT_EQ(prop->GetAnim(), 0) << "no \"anim3\" key: the channel is cleared";
    Activate(prop, nullptr);
    EXPECT_TRUE(prop->IsHidden());
    EXPECT_EQ(prop->GetCurrentAnimIndex(), 0);
}

TEST_F(AnimatedProps, ASingleAnimationIgnoresActivationsUntilItEndsAndAnEndlessOneForever) {
    struct Case {
        const char* cycle;
        size_t targetsFired;
        bool acceptsAgain;
    };
    // The run below lasts 3000 ms. Cycle 1 ends at about 1000 ms and cycle 2 at about 2000 ms, so
    // both have fired their targets once and accept activations again. Cycle -1 never ends, so its
    // targets stay silent and the prop stays activated.
    for (const Case& c : {Case{"1", 1, true}, Case{"2", 1, true}, Case{"-1", 0, false}}) {
        SCOPED_TRACE(c.cycle);
        // The list outlives the map clearing at the end of the pass, so the firings of the
        // previous case have to be dropped here.
        mapLogicActivations.clear();
        SpawnTarget("watcher");
        ProbeAnimated* prop = SpawnProp({{"anim", "first"}, {"cycle", c.cycle}});
        EXPECT_FALSE(prop->IsActivated());
        zkEntity* first = SpawnTarget("first_activator");
        zkEntity* second = SpawnTarget("second_activator");
        Activate(prop, first);
        EXPECT_TRUE(prop->IsActivated());
        Activate(prop, second);
        EXPECT_EQ(prop->GetActivator(), first) << "the second activation is ignored";
        RunUntil(gameLocal.time + 3 * WALK_MS);
        EXPECT_EQ(mapLogicActivations.size(), c.targetsFired);
        EXPECT_EQ(prop->IsActivated(), !c.acceptsAgain);
        // The same call that was ignored during play is repeated after the wait. The activator
        // changes to the second one only if the animation has ended.
        Activate(prop, second);
        EXPECT_EQ(prop->GetActivator(), c.acceptsAgain ? second : first);
        // Empties the map, since the next case spawns entities under the same names. Pointers from
        // this pass are invalid afterwards.
        gameLocal.MapClear(true);
    }
}

TEST_F(AnimatedProps, ACycleCountLengthensThePlayBeforeTheTargetsFire) {
    SpawnTarget("watcher");
    ProbeAnimated* prop = SpawnProp({{"anim", "first"}, {"cycle", "2"}});
    const int start = gameLocal.time;
    Activate(prop, nullptr);
    // Expects exactly one firing, at 2000 ms. A firing after the first cycle would make the list
    // two entries long and fail the size check.
    ExpectTimesNear(ActivationTimesUntil(start + 2 * WALK_MS + 100), {2 * WALK_MS}, start);
}

TEST_F(AnimatedProps, CinematicDebuggingPrintsEachStartAndEndWithTheFrame) {
    SpawnTarget("watcher");
    ProbeAnimated* quiet = SpawnProp({{"name", "quiet"}, {"anim", "first"}});
    Activate(quiet, nullptr);
    RunUntil(gameLocal.time + WALK_MS + 100);
    EXPECT_EQ(Output().find(" anim '"), std::string::npos) << "silent without the cvar";
    // Set only after the quiet prop has played to its end, so the check above covers both its
    // start and its end without the cvar.
    const ScopedCVarValue debug(g_debugCinematic, 1);
    struct Case {
        const char* name;
        Keys keys;
        const char* anim;
    };
    const Case cases[] = {{"single", {{"anim", "first"}}, "first"},
                          {"sequence", {{"num_anims", "1"}, {"anim1", "second"}}, "second"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Keys keys = c.keys;
        keys.push_back({"name", c.name});
        ProbeAnimated* prop = SpawnProp(keys);
        // Cleared after the spawn and right before the activation, so a matching line must come
        // from this prop's play.
        TestHost().common.Clear();
        Activate(prop, nullptr);
        // The activation is processed immediately, so the frame number read after it is still the
        // one printed. In frame 120 the expected line would be "120: 'single' start anim 'first'".
        const std::string started = std::to_string(gameLocal.frameNumber) + ": '" + c.name + "' start anim '" + c.anim +
                                    "'\n";
        EXPECT_NE(Output().find(started), std::string::npos) << Output();
        int endFrame = -1;
        const int deadline = gameLocal.time + 2 * WALK_MS;
        while (gameLocal.time < deadline && endFrame == -1) {
            // The end is found through the watcher: the frame in which its activation count grows
            // is the one that must appear in the end message. Counting before the frame makes a
            // firing within it visible. The deadline of two seconds, twice the length of the
            // animation, keeps the loop finite if nothing fires.
            const size_t fired = mapLogicActivations.size();
            Frame();
            if (mapLogicActivations.size() != fired) {
                endFrame = gameLocal.frameNumber;
            }
        }
        ASSERT_NE(endFrame, -1) << "the animation ended";
        const std::string ended = std::to_string(endFrame) + ": '" + c.name + "' end anim '" + c.anim + "'\n";
        EXPECT_NE(Output().find(ended), std::string::npos) << Output();
    }
}

TEST_F(AnimatedProps, WaitZeroActivatesItselfOnTheFirstFrame) {
    // An explicit "0" differs from a missing key: with it the prop activates itself and becomes
    // its own activator, while the idle prop below stays still. Spawning alone starts nothing; a
    // frame must run first.
    ProbeAnimated* prop = SpawnProp({{"anim", "first"}, {"wait", "0"}});
    EXPECT_FALSE(prop->IsActivated());
    Frame();
    EXPECT_TRUE(prop->IsActivated());
    EXPECT_EQ(prop->GetActivator(), prop);
    ProbeAnimated* idle = SpawnProp({{"name", "idle"}, {"anim", "first"}});
    Frame();
    EXPECT_FALSE(idle->IsActivated()) << "no \"wait\": it waits for an activation";
}

TEST_F(AnimatedProps, SpawnKeysChooseTheStartingPoseAndBlend) {
    // Uses the same blend_in of 6 as the sequence below. Only the sequence keeps it; a prop with a
    // single "anim" ends up with 0.
    ProbeAnimated* hidden = SpawnProp({{"name", "hidden"}, {"anim", "first"}, {"hide", "1"}, {"blend_in", "6"}});
    EXPECT_TRUE(hidden->IsHidden());
    EXPECT_EQ(hidden->GetBlendFrames(), 0) << "single mode drops the blend";
    ProbeAnimated* sequence = SpawnProp({{"name", "sequence"}, {"num_anims", "2"}, {"anim1", "first"},
                                         {"blend_in", "6"}});
    EXPECT_EQ(sequence->GetBlendFrames(), 6);
    EXPECT_EQ(sequence->GetAnimator()->CurrentAnim(0)->AnimNum(), sequence->GetAnimator()->GetAnim("first"))
        << "posed at frame 1 of its first animation";
    // The pose shown and the animation to play are separate here: the animator holds "still",
    // while the prop remembers "first" for its activation.
    ProbeAnimated* starting = SpawnProp({{"name", "starting"}, {"anim", "first"}, {"start_anim", "still"}});
    EXPECT_EQ(starting->GetAnimator()->CurrentAnim(0)->AnimNum(), starting->GetAnimator()->GetAnim("still"));
    EXPECT_EQ(starting->GetAnim(), starting->GetAnimator()->GetAnim("first"));
}

TEST_F(AnimatedProps, MissingAnimationsEndTheMapAndAMissingSoundJointWarns) {
    struct Case {
        Keys keys;
        std::string error;
    };
    // The texts are compared whole, including the entity's name and origin. The last case has
    // valid keys and expects an empty string, which shows that the failures come from the
    // animation names and not from the other keys.
    const std::vector<Case> cases = {
        {{{"anim", "nosuch"}}, "zkAnimated 'prop' at (0 0 0): cannot find anim 'nosuch'"},
        {{{"num_anims", "1"}, {"anim1", "gone"}}, "zkAnimated 'prop' at (0 0 0): cannot find anim 'gone'"},
        {{{"anim", "first"}, {"start_anim", "absent"}},
         "zkAnimated 'prop' at (0 0 0): cannot find start_anim 'absent'"},
        {{{"anim", "first"}}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpawnError(c.keys), c.error);
    }
    TestHost().common.Clear();
    // Unlike a missing animation, a missing joint does not stop the spawn. The prop remains, with
    // -1 as its sound joint. It also has no "anim" key, which is accepted.
    ProbeAnimated* deaf = SpawnProp({{"name", "deaf"}, {"sound_bone", "ear"}});
    EXPECT_EQ(deaf->GetSoundJoint(), -1);
    EXPECT_NE(Output().find("zkAnimated 'deaf' at (0 0 0): cannot find joint 'ear' for sound playback"),
              std::string::npos)
        << Output();
}

TEST_F(AnimatedProps, FootstepsSoundOnChannelThreeFromTheSoundJoint) {
    ProbeAnimated* prop =
        SpawnProp({{"origin", "10 20 0"}, {"angle", "90"}, {"sound_bone", "head"}, {"anim", "still"}});
    // The events are looked up by name. All three must ask for the same sound key on the same
    // channel.
    for (const char* event : {"footstep", "leftFoot", "rightFoot"}) {
        prop->ProcessEvent(zkEventDef::FindEvent(event));
    }
    ASSERT_EQ(prop->sounds.size(), 3u);
    for (const SoundStart& sound : prop->sounds) {
        EXPECT_EQ(sound.name, "snd_footstep");
        EXPECT_EQ(sound.channel, 3);
    }
    prop->UpdateVisuals();
    zkVec3 origin;
    zkMat3 axis;
    ASSERT_TRUE(prop->GetSoundOrigin(origin, axis));
    // GetSoundOrigin gives the offset in model space, (0 0 40), without the prop's position. The
    // entity core adds the origin (10 20 0), which gives the emitter's (10 20 40) below. The turn
    // of 90 degrees does not move the point, since it lies on the vertical axis, but it does turn
    // the forward axis towards +y.
    EXPECT_NEAR((origin - zkVec3(0.0f, 0.0f, 40.0f)).Length(), 0.0f, 1e-3f) << "the head in model space";
    EXPECT_NEAR(axis[0].y, 1.0f, 1e-5f) << "the entity's own axis";
    EXPECT_NEAR((prop->EmitterOrigin() - zkVec3(10.0f, 20.0f, 40.0f)).Length(), 0.0f, 1e-3f)
        << "the emitter stands on the head, 40 above the prop's origin";
}

TEST_F(AnimatedProps, StartRagdollNeedsAFigureAndStartsItOnce) {
    ProbeAnimated* plain = SpawnProp({{"name", "plain"}});
    // Calls the handler directly because its result matters: false without a loaded figure, true
    // once the ragdoll is active, including when it was active already.
    EXPECT_FALSE(plain->Event_StartRagdoll());
    ProbeAnimated* doll = SpawnProp({{"name", "doll"}, {"ragdoll", "figure"}, {"origin", "0 0 40"}});
    ASSERT_TRUE(doll->GetAF()->IsLoaded());
    EXPECT_FALSE(doll->IsActiveAF());
    doll->ProcessEvent(&EV_StartRagdoll);
    EXPECT_TRUE(doll->IsActiveAF());
    // Starting the ragdoll hands the entity's physics over to the figure, so both pointers must
    // now be the same object.
    EXPECT_EQ(doll->GetPhysics(), doll->GetAF()->GetPhysics());
    EXPECT_TRUE(doll->Event_StartRagdoll());
}

// ---- missile volleys ----

class Volleys : public AnimatedProps {
protected:
    // Every projectile spawned so far with the time it was launched.
    std::vector<std::pair<int, wqProjectile*>> LaunchedUntil(int time) {
        // Collecting after each frame stamps a projectile with the time of the frame that spawned
        // it. A shot fired directly by Launch must be collected by the test before this runs, or
        // it would get the time of the following frame.
        while (gameLocal.time < time) {
            Frame();
            Collect();
        }
        return launched;
    }

    void Collect() {
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            // The whole spawn list is walked each time, so projectiles already noted have to be
            // skipped. They are recognised by address.
            if (ent->IsType(wqProjectile::Type) && !Seen(ent)) {
                launched.emplace_back(gameLocal.time, static_cast<wqProjectile*>(ent));
            }
        }
    }

    bool Seen(const zkEntity* ent) const {
        for (const auto& [time, projectile] : launched) {
            if (projectile == ent) {
                return true;
            }
        }
        return false;
    }

    static void Launch(zkEntity* prop, const char* def, const char* launchJoint, const char* targetJoint, int shots,
                       float frameDelay) {
        // The order is fixed by the event: projectile definition, sound, launch joint, target
        // joint, number of shots, and delay between shots in animation frames. The count passed
        // below must match this array.
        const zkEventArg args[] = {zkEventArg(def),         zkEventArg("snd_launch"), zkEventArg(launchJoint),
                                   zkEventArg(targetJoint), zkEventArg(shots),        zkEventArg(frameDelay)};
        prop->ProcessEventArgs(&EV_LaunchMissiles, 6, args);
    }

    std::vector<std::pair<int, wqProjectile*>> launched;
};

TEST_F(Volleys, ThreeShotsTwelveFramesApartFireAtZeroFiveHundredAndOneThousand) {
    // Body and head lie at heights 32 and 40 of the model, both on the vertical axis. With the
    // prop at (5 0 0) a shot starts at (5 0 32) and flies along (0 0 1), and the definition's
    // forward velocity of 100 becomes (0 0 100).
    ProbeAnimated* prop = SpawnProp({{"origin", "5 0 0"}, {"angle", "90"}, {"anim", "still"}});
    const int start = gameLocal.time;
    Launch(prop, "test_missile", "body", "head", 3, 12.0f);
    Collect();
    // A delay of 500 ms is served at the first 16 ms frame not before it, which is 512 ms later.
    // The next delay counts from there, so the shots fall at about 0, 512 and 1024 ms, all within
    // the 1500 ms run.
    const auto shots = LaunchedUntil(start + 1500);
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[0].first, start) << "the first at once";
    for (size_t i = 0; i < shots.size(); i++) {
        if (i > 0) {
            // Each shot waits 12 frames (500 ms) from the one before, served at the next 16 ms frame.
            EXPECT_GE(shots[i].first - shots[i - 1].first, 500) << "shot " << i;
            EXPECT_LT(shots[i].first - shots[i - 1].first, 516) << "shot " << i;
        }
        const wqProjectile* projectile = shots[i].second;
        EXPECT_EQ(projectile->GetOwner(), prop);
        EXPECT_EQ(projectile->GetState(), zkProjectile::LAUNCHED);
        EXPECT_EQ(projectile->GetLaunchTime(), shots[i].first) << "launched along a direction when spawned";
        EXPECT_NEAR((projectile->GetLaunchOrigin() - zkVec3(5, 0, 32)).Length(), 0.0f, 1e-3f) << "from the body joint";
        EXPECT_NEAR((projectile->GetLaunchAxis()[0] - zkVec3(0, 0, 1)).Length(), 0.0f, 1e-3f) << "towards the head";
        EXPECT_NEAR((projectile->GetRigidBody().GetLinearVelocity() - zkVec3(0, 0, 100)).Length(), 0.0f, 0.1f)
            << "flying along it";
    }
    // The prop stores the event's arguments in its own spawn arguments. The sound is then started
    // through the key "snd_missile", not through the name passed to the event.
    EXPECT_EQ(prop->spawnArgs.GetString("projectilename"), std::string("test_missile"));
    EXPECT_EQ(prop->spawnArgs.GetString("missilesound"), std::string("snd_launch"));
    ASSERT_EQ(prop->sounds.size(), 3u);
    EXPECT_EQ(prop->sounds[0].name, "snd_missile");
    EXPECT_EQ(prop->sounds[0].channel, 6);
}

TEST_F(Volleys, ANewVolleyCancelsTheRestOfThePreviousOne) {
    ProbeAnimated* prop = SpawnProp({});
    const int start = gameLocal.time;
    Launch(prop, "test_missile", "body", "head", 5, 12.0f);
    Collect();
    LaunchedUntil(start + 600);
    // By 600 ms the shots at 0 and 512 ms have been fired, and three of the five are still to
    // come.
    ASSERT_EQ(launched.size(), 2u);
    Launch(prop, "test_missile", "body", "head", 1, 12.0f);
    Collect();
    // Running to 3000 ms covers the times at which the three cancelled shots would have been
    // fired, at about 1024, 1536 and 2048 ms. Had any survived, the total would exceed three.
    EXPECT_EQ(LaunchedUntil(start + 3000).size(), 3u) << "two of the first volley and the one of the second";
}

// A script's frame delay of 0 would fire a volley's remaining shots inside one frame (a large count
// overflowing the event queue): each shot still waits for the next frame.
TEST_F(Volleys, AVolleyWithoutFrameDelayFiresOneShotAFrame) {
    ProbeAnimated* prop = SpawnProp({});
    Launch(prop, "test_missile", "body", "head", 4, 0.0f);
    Collect();
    // The first shot is fired by the call itself. The 200 ms leave about twelve frames for the
    // other three, so a surplus shot would show as well.
    const auto shots = LaunchedUntil(gameLocal.time + 200);
    ASSERT_EQ(shots.size(), 4u);
    for (size_t i = 1; i < shots.size(); i++) {
        EXPECT_EQ(shots[i].first - shots[i - 1].first, USERCMD_MSEC) << "shot " << i;
    }
}

// A missing target joint leaves the aim to the launch joint: the volley flies
// along the launch joint's forward axis turned by the entity, not at the origin.
TEST_F(Volleys, AMissingTargetJointWarnsAndAimsAlongTheLaunchJoint) {
    ProbeAnimated* prop = SpawnProp({{"angle", "90"}, {"anim", "still"}});
    Launch(prop, "test_missile", "body", "nosuch", 1, 12.0f);
    Collect();
    ASSERT_EQ(launched.size(), 1u);
    zkVec3 jointOrigin;
    zkMat3 jointAxis;
    // The expected direction is read from the prop before any further frame runs, at the same game
    // time as the launch, so both come from the same pose.
    ASSERT_TRUE(prop->GetJointWorldTransformAt(prop->GetAnimator()->GetJointHandle("body"), gameLocal.time, jointOrigin,
                                               jointAxis));
    const zkVec3 launchDir = launched[0].second->GetLaunchAxis()[0];
    EXPECT_NEAR((launchDir - jointAxis[0]).Length(), 0.0f, 1e-3f)
        << launchDir.ToString() << " along " << jointAxis[0].ToString();
    // Without the entity's turn of 90 degrees the forward axis would point mostly along x and
    // leave y near 0. This check therefore fails if the joint axis is used in model space,
    // whatever the comparison above says.
    EXPECT_GT(launchDir.y, 0.9f) << "the joint's forward axis turned with the entity";
    EXPECT_NE(Output().find("zkAnimated 'prop' at (0 0 0): unknown target joint 'nosuch'"), std::string::npos)
        << Output();
}

TEST_F(Volleys, BadProjectilesAndLaunchJointsStopTheVolley) {
    ProbeAnimated* prop = SpawnProp({});
    // An unknown definition only prints a warning and launches nothing, so no exception is
    // expected here, in contrast to the cases below.
    Launch(prop, "no_such_def", "body", "head", 2, 12.0f);
    Collect();
    EXPECT_TRUE(launched.empty());
    EXPECT_NE(Output().find("zkAnimated 'prop' at (0 0 0): unknown projectile 'no_such_def'"), std::string::npos);
    struct Case {
        const char* def;
        const char* launchJoint;
        std::string error;
    };
    // Both cases raise an error out of the launch call. The first has a valid projectile but a
    // missing launch joint, which is fatal, unlike a missing target joint. The second names a
    // definition that exists but spawns a plain zkEntity.
    for (const Case& c : {Case{"test_missile", "nosuch", "Unknown joint 'nosuch'"},
                          Case{"test_not_missile", "body",
                               "zkAnimated 'prop' at (0 0 0): in 'launchMissiles' call 'test_not_missile' is not an "
                               "zkProjectile"}}) {
        std::string error;
        try {
            Launch(prop, c.def, c.launchJoint, "head", 1, 12.0f);
        } catch (const zkException& thrown) {
            error = thrown.error;
        }
        EXPECT_EQ(error, c.error);
    }
}

// ---- saves ----

class AnimatedSaves : public AnimatedProps {
protected:
    // The save with the int at the blend field's place plus the offset replaced.
    static std::string Patched(std::string bytes, int offset, int value) {
        // The blend field is found by the bytes of its value, so the test need not know where the
        // prop's record starts in the save. This works only if that value occurs once, which the
        // second search checks. The bytes are taken by value, so the caller's save stays intact
        // for the next patch.
        const int marker = BLEND_MARKER;
        std::string needle(reinterpret_cast<const char*>(&marker), sizeof(marker));
        const size_t at = bytes.find(needle);
        EXPECT_NE(at, std::string::npos);
        EXPECT_EQ(bytes.find(needle, at + 1), std::string::npos) << "the marker is unique";
        // Copies the bytes because the field need not be aligned within the string.
        std::memcpy(&bytes[at + offset], &value, sizeof(value));
        return bytes;
    }

    // Given to the prop as its blend_in, so that the save contains this number. It has to be a
    // value that nothing else in the save holds.
    static constexpr int BLEND_MARKER = 77713;
};

TEST_F(AnimatedSaves, ASequenceHalfwayGoesOnAfterALoad) {
    SpawnTarget("watcher");
    ProbeAnimated* prop = SpawnProp({{"num_anims", "2"}, {"anim1", "first"}, {"anim2", "second"},
                                     {"sound_bone", "head"}, {"blend_in", "4"}});
    zkEntity* by = SpawnTarget("activator");
    Activate(prop, by);
    Frame();
    const std::string bytes = Save();
    ASSERT_TRUE(Load(bytes));
    // The load builds the entities anew, so the earlier pointers are not used again; the prop and
    // its activator are looked up by name.
    auto* loaded = static_cast<ProbeAnimated*>(gameLocal.FindEntity("prop"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded->thinkFlags & THINK_ANIMATE, 0) << "a playing prop goes on animating";
    EXPECT_EQ(Save().size(), bytes.size()) << "saved again at once, the game writes as much as before";
    EXPECT_EQ(loaded->GetCurrentAnimIndex(), 1);
    EXPECT_EQ(loaded->GetNumAnims(), 2);
    EXPECT_EQ(loaded->GetAnim(), loaded->GetAnimator()->GetAnim("first"));
    EXPECT_EQ(loaded->GetBlendFrames(), 4);
    EXPECT_EQ(loaded->GetSoundJoint(), loaded->GetAnimator()->GetJointHandle("head"));
    EXPECT_EQ(loaded->GetActivator(), gameLocal.FindEntity("activator"));
    mapLogicActivations.clear();
    // The animation was saved after one frame, so it ends within the next second. The single
    // firing shows that the pending end came through the load once, and its text that the
    // activator did too.
    RunUntil(gameLocal.time + WALK_MS + 100);
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"watcher by activator"});
    // Without auto_advance the prop has waited at index 1, so this activation must continue with
    // the second step instead of starting over.
    Activate(loaded, nullptr);
    EXPECT_EQ(loaded->GetCurrentAnimIndex(), 2);
    EXPECT_EQ(loaded->GetAnim(), loaded->GetAnimator()->GetAnim("second"));
}

TEST_F(AnimatedSaves, HostileNumbersFailTheLoad) {
    SpawnProp({{"num_anims", "2"}, {"anim1", "first"}, {"blend_in", std::to_string(BLEND_MARKER).c_str()}});
    const std::string bytes = Save();
    // The untouched save must load first. Otherwise the failures below would prove nothing about
    // the patched numbers.
    ASSERT_EQ(LoadError(bytes), "");
    Frame();
    struct Case {
        const char* field;
        int offset;
        int value;
    };
    // Record: index, count, animation, blend, sound joint, activator, activated.
    for (const Case& c : {Case{"index", -12, 3}, Case{"index", -12, -1}, Case{"count", -8, -2},
                          Case{"animation", -4, 999}, Case{"animation", -4, -3}, Case{"blend", 0, -1},
                          Case{"sound joint", 4, 3}, Case{"sound joint", 4, -2}}) {
        EXPECT_NE(LoadError(Patched(bytes, c.offset, c.value)), "") << c.field << " " << c.value;
    }
}

}  // namespace
