// Shaking models and tremors: the swing a shaking model makes and its
// restart, a random tremor's schedule and its outside switch, a triggered
// tremor's lock-out, a one-shot tremor, pushes that follow the shake
// loudness, and what a save keeps of both.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/world/Shaking.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/Event.h"
#include "game/physics/motion/Extrapolate.h"
#include "game/specific/player/Player.h"
#include "tests/game/MapLogicFixture.h"

// An entity that keeps the impulses it receives.
class ImpulseCatcher : public zkEntity {
    ZK_CLASS_PROTOTYPE(ImpulseCatcher)

public:
    // Keeps the impulse without passing it to the base class, so a push does not move the entity
    // and later pushes meet it in the same place.
    void ApplyImpulse(zkEntity*, int, const zkVec3&, const zkVec3& impulse) override { impulses.push_back(impulse); }
    std::vector<zkVec3> impulses;
};

// Pairs with the prototype macro inside the class; SpawnClass needs the class registered to make
// one by type.
ZK_CLASS_DECLARATION(zkEntity, ImpulseCatcher)
ZK_END_CLASS

namespace {

// A sound world whose shake sounds play at a set loudness, noting where they are heard.
class ShakingSoundWorld : public FakeSoundWorld {
public:
    // Notes the position and hands the question on to the base fake, so tests still choose the
    // loudness through shakeAmplitude.
    float CurrentShakeAmplitudeAt(int time, const zkVec3& position) override {
        listeners.push_back(position);
        return CurrentShakeAmplitude(time, position);
    }
    std::vector<zkVec3> listeners;
};

class Tremors : public MapLogicTest {
protected:
    // The same start as the tiny map except that shakingWorld is the sound world. Without it the
    // listeners list would stay empty.
    void StartShakingMap() {
        StartGame();
        gameLocal.InitFromMap("maps/tiny", &renderWorld, &shakingWorld, false, false, 0);
    }

    // A tremor does nothing when there is no local player, so the tests that expect one to play
    // begin here.
    zkPlayer* StartWithPlayer() {
        StartShakingMap();
        gameLocal.SpawnPlayer(0);
        return gameLocal.GetLocalPlayer();
    }

    // Game times at which the recording target was activated, while running until the time.
    std::vector<int> ActivationTimesUntil(int time) {
        std::vector<int> times;
        size_t seen = mapLogicActivations.size();
        while (gameLocal.time < time) {
            Frame();
            for (; seen < mapLogicActivations.size(); seen++) {
                times.push_back(gameLocal.time);
            }
        }
        return times;
    }

    // The third number of a shake key is roll, so a shake of "0 0 10" shows here and leaves pitch
    // at zero.
    static float Roll(const zkEntity* ent) { return ent->GetPhysics()->GetAxis().ToAngles().roll; }

    ShakingSoundWorld shakingWorld;
};

TEST_F(Tremors, AShakingModelSwingsByItsShakeOncePerPeriod) {
    StartTinyMap();
    // neverDormant keeps the model thinking although this map has no player near it.
    auto* shaking = SpawnClass<zkShaking>({{"period", "1"}, {"shake", "0 0 10"}, {"neverDormant", "1"}});
    ASSERT_TRUE(shaking->IsShaking());
    float lowest = 0.0f;
    float highest = 0.0f;
    std::vector<float> firstSecond;
    const int start = gameLocal.time;
    // Two seconds are two whole periods, enough to meet both ends of the swing whatever phase it
    // started in.
    while (gameLocal.time < start + 2000) {
        Frame();
        const float roll = Roll(shaking);
        lowest = std::min(lowest, roll);
        highest = std::max(highest, roll);
        EXPECT_LE(std::fabs(roll), 10.01f);
        EXPECT_NEAR(shaking->GetPhysics()->GetAxis().ToAngles().pitch, 0.0f, 1e-3f);
    }
    EXPECT_NEAR(highest, 10.0f, 0.1f);
    EXPECT_NEAR(lowest, -10.0f, 0.1f);
    // Four periods in whole frames, so that the later sample falls on the same phase.
    const float now = Roll(shaking);
    const int sampled = gameLocal.time;
    RunUntil(sampled + 4000);
    // Checks that the run stopped exactly 4000 ms on; a stop a little later would compare two
    // different phases.
    ASSERT_EQ(gameLocal.time, sampled + 4000);
    EXPECT_NEAR(Roll(shaking), now, 0.01f) << "the same place whole periods later";
}

TEST_F(Tremors, ActivatingTwiceFreezesThenRestartsWithOneNewRandomPhase) {
    StartTinyMap();
    auto* shaking = SpawnClass<zkShaking>({{"period", "0.4"}, {"shake", "5 0 0"}, {"neverDormant", "1"}});
    // 130 ms into a 400 ms period the model is part of the way through a swing, so stopping has a
    // pose to hold.
    RunUntil(gameLocal.time + 130);
    shaking->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_FALSE(shaking->IsShaking());
    EXPECT_EQ(shaking->GetParametricPhysics().GetAngularExtrapolationType(), EXTRAP_NONE);
    const float frozen = shaking->GetPhysics()->GetAxis().ToAngles().pitch;
    RunUntil(gameLocal.time + 150);
    EXPECT_FLOAT_EQ(shaking->GetPhysics()->GetAxis().ToAngles().pitch, frozen) << "frozen where it was";

    // No frame runs between this and the check on the seed, so nothing but the activation can draw
    // from the generator.
    const unsigned int seed = gameLocal.random;
    shaking->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_TRUE(shaking->IsShaking());
    // One step of the generator is seed * 69069 + 1, wrapping in unsigned arithmetic. A second
    // draw, or none, would give another value.
    EXPECT_EQ(gameLocal.random, seed * 69069u + 1u) << "one draw for the phase";
    EXPECT_EQ(shaking->GetParametricPhysics().GetAngularExtrapolationType(), EXTRAP_DECEL_SINE | EXTRAP_NO_STOP);
    EXPECT_FALSE(SpawnClass<zkShaking>({{"start_off", "1"}})->IsShaking());
}

TEST_F(Tremors, ARandomTremorRecursWithinWaitPlusOrMinusRandomUntilSwitchedOff) {
    StartWithPlayer();
    SpawnTarget("bulb");
    auto* tremor = SpawnClass<zkEarthQuake>({{"name", "tremor"}, {"wait", "10"}, {"random", "2"}, {"target", "bulb"}});
    // The first tremor comes at 10 s and each later one at most 12 s after the last, so the
    // slowest series is 10, 22, 34 and 46 s: four inside the 50 s run.
    const std::vector<int> times = ActivationTimesUntil(gameLocal.time + 50000);
    ASSERT_GE(times.size(), 4u);
    EXPECT_GE(times[0], 10000 - 32) << "the first tremor waits the written wait";
    for (size_t i = 1; i < times.size(); i++) {
        // Wait 10 with random 2 gives gaps of 8000 to 12000 ms, and the 32 ms allow for
        // activations being seen at frame times.
        EXPECT_GE(times[i] - times[i - 1], 8000 - 32);
        EXPECT_LE(times[i] - times[i - 1], 12000 + 32);
    }
    auto* outsider = SpawnTarget("switch");
    // An activation by another entity switches the series off, where the tremor's own scheduled
    // ones keep it going.
    tremor->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(outsider));
    EXPECT_TRUE(tremor->IsDisabled());
    // 30 s is well beyond the longest gap of 12 s, so silence means the series has stopped and is
    // not just waiting.
    EXPECT_TRUE(ActivationTimesUntil(gameLocal.time + 30000).empty()) << "the series stopped";
    const size_t before = mapLogicActivations.size();
    tremor->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(outsider));
    EXPECT_FALSE(tremor->IsDisabled());
    // Counted before any frame runs: switching on again plays a tremor inside the call itself.
    EXPECT_EQ(mapLogicActivations.size(), before + 1) << "an immediate tremor";
    EXPECT_EQ(mapLogicActivations.back(), "bulb by switch");
    // The activation that plays at once must queue a single follow-up. Two queued events would
    // each carry on a series of their own and break the gaps checked below.
    EXPECT_EQ(zkEvent::NumQueuedEvents(tremor, &EV_Activate), 1) << "one series restarts, not two side by side";
    const int restarted = gameLocal.time;
    // The immediate tremor is already recorded, so this list starts with the next one. At no more
    // than 12 s apart, three fall by 36 s, within the 40 s run.
    const std::vector<int> again = ActivationTimesUntil(gameLocal.time + 40000);
    ASSERT_GE(again.size(), 3u);
    EXPECT_GE(again[0] - restarted, 8000 - 32);
    for (size_t i = 1; i < again.size(); i++) {
        EXPECT_GE(again[i] - again[i - 1], 8000 - 32) << "still one tremor every wait +- random";
        EXPECT_LE(again[i] - again[i - 1], 12000 + 32);
    }
}

// A wait under a frame with no spread (or a spread that reaches below a frame) would tremor again
// inside the frame that tremored, until the event queue gave up on the map.
TEST_F(Tremors, ARandomTremorRecursAtMostOnceAFrameWhateverItsWaitAndSpread) {
    StartWithPlayer();
    SpawnTarget("bulb");
    const struct {
        const char* name;
        const char* wait;
        // 0.0005 s is half a millisecond, which is nothing in whole milliseconds. A wait of 1 with
        // a spread of 5 reaches from -4 to 6 s, so some draws are negative.
        const char* random;
    } cases[] = {{"hum", "0.0005", "0"}, {"jitter", "1", "5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* tremor =
            SpawnClass<zkEarthQuake>({{"name", c.name}, {"wait", c.wait}, {"random", c.random}, {"target", "bulb"}});
        for (int frame = 0; frame < 200; frame++) {
            // Taken anew before each frame, so the limit of one applies to every single frame and
            // not to the average.
            const size_t before = mapLogicActivations.size();
            ASSERT_NO_THROW(Frame());
            ASSERT_LE(mapLogicActivations.size() - before, 1u) << "frame " << frame;
        }
        // The removal is an event and takes effect in the frame after it. It has to happen before
        // the next case, whose counts would otherwise include this tremor's activations.
        tremor->PostEventMS(&EV_Remove, 0);
        Frame();
    }
}

TEST_F(Tremors, ATriggeredTremorRefusesActivationsUntilItsLockOutEnds) {
    StartWithPlayer();
    SpawnTarget("bulb");
    auto* tremor = SpawnClass<zkEarthQuake>({{"triggered", "1"}, {"wait", "5"}, {"random", "1"}, {"target", "bulb"}});
    EXPECT_EQ(zkEvent::NumQueuedEvents(tremor, &EV_Activate), 0) << "no self-activation";
    tremor->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    ASSERT_EQ(mapLogicActivations.size(), 1u);
    // Wait 5 with random 1 puts the end of the lock-out 4000 to 6000 ms from now. The draw is not
    // known beforehand, so the runs below aim at the stored time.
    const int lockOut = tremor->GetNextTriggerTime() - gameLocal.time;
    EXPECT_GE(lockOut, 4000);
    EXPECT_LE(lockOut, 6000);
    RunUntil(tremor->GetNextTriggerTime() - 100);
    tremor->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(mapLogicActivations.size(), 1u) << "refused during the lock-out";
    // An activation counts again as soon as the stored time is reached, not one frame later.
    RunUntil(tremor->GetNextTriggerTime());
    tremor->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(mapLogicActivations.size(), 2u);
}

TEST_F(Tremors, ATremorWithoutWaitOrShakeTimePlaysOnceAndGoesThatFrame) {
    StartWithPlayer();
    SpawnTarget("bulb");
    SpawnClass<zkEarthQuake>({{"name", "once"}, {"triggered", "1"}, {"wait", "0"}, {"target", "bulb"}});
    // The target fires during the call, while the tremor itself goes in the next frame. It is
    // therefore looked up by name each time and no pointer to it is kept.
    gameLocal.FindEntity("once")->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(mapLogicActivations.size(), 1u);
    Frame();
    EXPECT_EQ(gameLocal.FindEntity("once"), nullptr);
}

TEST_F(Tremors, ATremorWithoutWaitButWithShakeTimeGoesWhenItsShakingEnds) {
    StartWithPlayer();
    SpawnTarget("bulb");
    auto* tremor = SpawnClass<zkEarthQuake>({{"name", "last"}, {"triggered", "1"}, {"wait", "0"}, {"shakeTime", "2"},
                                            {"target", "bulb"}, {"neverDormant", "1"}});
    tremor->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(mapLogicActivations.size(), 1u);
    const int stop = tremor->GetShakeStopTime();
    EXPECT_EQ(stop, gameLocal.time + 2000);
    // The entity must last through its shaking, since its own thinking makes the pushes. After the
    // stop time it gets up to 64 ms to notice the end and remove itself.
    RunUntil(stop);
    EXPECT_NE(gameLocal.FindEntity("last"), nullptr) << "still shaking";
    RunUntil(stop + 64);
    EXPECT_EQ(gameLocal.FindEntity("last"), nullptr) << "gone once the shaking is over";
}

TEST_F(Tremors, WithoutALocalPlayerATremorDoesNothing) {
    StartShakingMap();
    SpawnTarget("bulb");
    auto* tremor = SpawnClass<zkEarthQuake>({{"triggered", "1"}, {"wait", "5"}, {"target", "bulb"}});
    tremor->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_TRUE(mapLogicActivations.empty());
    // With no player the activation must not start a lock-out either: the next trigger time stays
    // at 0 and the target is not fired.
    EXPECT_EQ(tremor->GetNextTriggerTime(), 0);
}

TEST_F(Tremors, PushesFollowTheShakeLoudnessHeardAtTheEyeForTheShakeTime) {
    zkPlayer* player = StartWithPlayer();
    auto* catcher = SpawnClass<ImpulseCatcher>({{"origin", "40 0 0"}});
    // The catcher gets a solid box around x = 40, near the tremor at the origin, so that the push
    // has something to hit.
    GiveBox(catcher, zkBounds(zkVec3(-8, -8, -8), zkVec3(8, 8, 8)));
    auto* tremor = SpawnClass<zkEarthQuake>({{"name", "rumble"}, {"triggered", "1"}, {"wait", "20"},
                                            {"shakeTime", "3"}, {"origin", "0 0 0"}});
    shakingWorld.shakeAmplitude = 0.5f;
    tremor->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(tremor->GetShakeStopTime(), gameLocal.time + 3000);
    Frame();
    ASSERT_FALSE(catcher->impulses.empty());
    const float halfLoud = catcher->impulses.back().z;
    EXPECT_GT(halfLoud, 0.0f);
    ASSERT_FALSE(shakingWorld.listeners.empty());
    // The loudness is asked for at the player's eye and not at the tremor, so how hard things are
    // pushed depends on where the player listens.
    EXPECT_EQ(shakingWorld.listeners.back(), player->GetEyePosition());
    shakingWorld.shakeAmplitude = 1.0f;
    Frame();
    // Everything except the loudness is unchanged between the two frames, so going from 0.5 to 1.0
    // must double the upward push.
    EXPECT_NEAR(catcher->impulses.back().z, 2.0f * halfLoud, 1e-3f) << "twice as loud, twice the push";
    const int stop = tremor->GetShakeStopTime();
    // Two frames' worth of slack lets the last push land before the count is taken; the half
    // second after it must add none.
    RunUntil(stop + 32);
    const size_t pushes = catcher->impulses.size();
    RunUntil(stop + 500);
    EXPECT_EQ(catcher->impulses.size(), pushes) << "no push after the shake time";
}

TEST_F(Tremors, ATremorsListenerFallsBackToItsOwnOriginWithoutALocalPlayer) {
    zkPlayer* player = StartWithPlayer();
    auto* tremor = SpawnClass<zkEarthQuake>({{"triggered", "1"}, {"wait", "20"}, {"shakeTime", "3"},
                                            {"origin", "30 20 10"}});
    tremor->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    // The player goes after the activation because a tremor needs one to start. The shaking
    // already under way must then do without.
    delete player;
    ASSERT_EQ(gameLocal.GetLocalPlayer(), nullptr);
    Frame();
    ASSERT_FALSE(shakingWorld.listeners.empty());
    EXPECT_EQ(shakingWorld.listeners.back(), zkVec3(30, 20, 10));
}

TEST_F(Tremors, SavesKeepTheTremorsScheduleAndTheShakersSwing) {
    StartWithPlayer();
    // With random at 0 the next trigger is exactly 7 s away, and a shake time of 4 s means the
    // tremor is still shaking when the save is made 300 ms in.
    auto* tremor = SpawnClass<zkEarthQuake>({{"name", "rumble"}, {"triggered", "1"}, {"wait", "7"}, {"random", "0"},
                                            {"shakeTime", "4"}, {"playerOriented", "1"}});
    SpawnClass<zkShaking>({{"name", "bulb"}, {"period", "1"}, {"shake", "0 0 10"}, {"neverDormant", "1"}});
    tremor->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    RunUntil(gameLocal.time + 300);
    const int nextTrigger = tremor->GetNextTriggerTime();
    const int stop = tremor->GetShakeStopTime();
    const std::string saved = Save();
    // Read before the load, which replaces the entities. No frame runs in between, so the restored
    // roll has to match it.
    const float rollAtSave = Roll(gameLocal.FindEntity("bulb"));
    ASSERT_EQ(LoadError(saved), "");
    auto* back = static_cast<zkEarthQuake*>(gameLocal.FindEntity("rumble"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetNextTriggerTime(), nextTrigger);
    EXPECT_EQ(back->GetShakeStopTime(), stop);
    EXPECT_NE(back->thinkFlags & THINK_GENERAL, 0) << "still shaking";
    auto* lamp = static_cast<zkShaking*>(gameLocal.FindEntity("bulb"));
    ASSERT_NE(lamp, nullptr);
    EXPECT_TRUE(lamp->IsShaking());
    // The physics pointer must lead to the restored object's own member; if it led elsewhere the
    // swing would not move the model.
    EXPECT_EQ(lamp->GetPhysics(), &lamp->GetParametricPhysics());
    EXPECT_NEAR(Roll(lamp), rollAtSave, 1e-3f);
    Frame();
    // An equal roll alone could be a frozen pose, so one more frame has to change it.
    EXPECT_NE(Roll(lamp), rollAtSave) << "the restored swing goes on";
}

}  // namespace
