// Chatter timing and its idle and combat sets, particle emitters named by
// spawn keys, and cinematic sequences stepping through their animations.

#include <cmath>

#include "game/player/Player.h"
#include "game/world/SmokeParticles.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/ai/AICombatFixture.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/support/MultiplayerSeed.h"

namespace {

using aitest::AICombatWorld;

// Drives fighters spawned in the hall, partly by running frames and partly by calling the AI's
// methods directly, then reads back the state they leave. The probe notes the name, channel and
// game time of each sound it is asked to start, so timing is judged from that list and from the
// next chatter time. Emitters are checked through their joint, particle and start time, where a
// time of 0 means stopped. A cinematic is followed through its step number, which returns to 0
// when the sequence is over.
class AIChatter : public AICombatWorld {
protected:
    // Keeps the order in which the sounds started, so neighbouring entries give the gaps between
    // them. It filters by channel alone, and a death sound shares channel 1, so use it on a living
    // AI.
    static std::vector<int> ChatterTimes(const AIProbe* ai) {
        std::vector<int> times;
        for (const AIProbe::Sound& sound : ai->sounds) {
            if (sound.channel == 1) {
                times.push_back(sound.time);
            }
        }
        return times;
    }
};

TEST_F(AIChatter, EqualBoundsChatterAtExactlyThatInterval) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f,
                               {{"snd_chatter", "growl"}, {"chatter_min", "2"}, {"chatter_max", "2"}});
    const int spawned = gameLocal.time;
    EXPECT_EQ(ai->nextChatterTime, spawned + 2000);
    // The third chatter falls due about 6000 ms after the spawn and a fourth not before 8000, so
    // stopping past 6100 leaves exactly three.
    while (gameLocal.time < spawned + 6100) {
        Frame();
    }
    const std::vector<int> times = ChatterTimes(ai);
    ASSERT_EQ(times.size(), 3u);
    // A sound can only start on a frame, so the first may come late by less than one frame. Later
    // gaps count from the chatter before and are exact.
    EXPECT_GE(times[0], spawned + 2000);
    EXPECT_LT(times[0], spawned + 2000 + USERCMD_MSEC);
    EXPECT_EQ(times[1] - times[0], 2000);
    EXPECT_EQ(times[2] - times[1], 2000);
    // The shader's own name is noted here, not the spawn key, and this is the last sound on any
    // channel.
    EXPECT_EQ(ai->sounds.back().name, "growl");
}

TEST_F(AIChatter, WithoutIdleChatterOnlyAnEnemyMakesItChatter) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f,
                               {{"snd_chatter", "growl"}, {"snd_chatter_combat", "roar"}, {"no_idle_chatter", "1"},
                                {"chatter_combat_min", "1"}, {"chatter_combat_max", "3"}});
    zkActor* enemy = SpawnTarget(zkVec3(300, 0, 1), {{"team", "0"}});
    EXPECT_EQ(ai->chatterSound, nullptr);
    EXPECT_FALSE(ai->CanPlayChatterSounds());
    ai->SetEnemy(enemy);
    EXPECT_TRUE(ai->CanPlayChatterSounds());
    ASSERT_NE(ai->chatterSound, nullptr);
    EXPECT_EQ(AIProbe::DeclName(ai->chatterSound), "roar");
    // The keys are in seconds and the fields in milliseconds, so 1 and 3 become 1000 and 3000.
    // Taking an enemy also draws a new chatter time at once.
    EXPECT_EQ(ai->chatterMin, 1000);
    EXPECT_EQ(ai->chatterMax, 3000);
    EXPECT_GE(ai->nextChatterTime, gameLocal.time + 1000);
    EXPECT_LE(ai->nextChatterTime, gameLocal.time + 3000);
    ai->ClearEnemy();
    EXPECT_EQ(ai->chatterSound, nullptr);
    ai->AI_DEAD.Set(true);
    EXPECT_FALSE(ai->CanPlayChatterSounds());
}

TEST_F(AIChatter, InMultiplayerTheNextChatterStillComesBetweenItsBounds) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f,
                               {{"snd_chatter", "growl"}, {"chatter_min", "2"}, {"chatter_max", "6"}});
    const ScopedMultiplayerSeed multiplayer;
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        // Dropping the enemy draws a new time even when there is none. The clock stands still in
        // this loop, so every round has the same limits, 2000 to 6000 ms from now.
        ai->ClearEnemy();
        EXPECT_GE(ai->nextChatterTime, gameLocal.time + 2000);
        EXPECT_LE(ai->nextChatterTime, gameLocal.time + 6000);
    }
}

// A dead actor offered as the enemy is dropped at once: only the idle chatter is chosen, with one draw of the
// game's generator, exactly as dropping the enemy chooses it.
TEST_F(AIChatter, ADeadActorTakenAsTheEnemyChoosesOnlyTheIdleChatter) {
    // Both sets run from 1 to 9 seconds, so a time within bounds cannot tell them apart. The
    // generator's state and the sound's name can.
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f,
                               {{"snd_chatter", "growl"}, {"snd_chatter_combat", "roar"}, {"chatter_min", "1"},
                                {"chatter_max", "9"}, {"chatter_combat_min", "1"}, {"chatter_combat_max", "9"}});
    zkActor* corpse = SpawnTarget(zkVec3(300, 0, 1), {{"team", "0"}});
    corpse->health = 0;
    const unsigned int seed = gameLocal.random;
    ai->ClearEnemy();
    const unsigned int afterDrop = gameLocal.random;
    const int dropChatterTime = ai->nextChatterTime;
    // Without a draw here, the generator comparison below would pass while proving nothing.
    ASSERT_NE(afterDrop, seed) << "choosing a chatter sound draws from the generator";

    // Rewound to the same state at the same game time, both ways of losing an enemy must give
    // identical results. A combat chatter chosen first would cost an extra draw and leave the
    // generator elsewhere.
    gameLocal.random = seed;
    ai->SetEnemy(corpse);
    EXPECT_EQ(ai->GetEnemy(), nullptr);
    EXPECT_EQ(gameLocal.random, afterDrop);
    EXPECT_EQ(ai->nextChatterTime, dropChatterTime);
    ASSERT_NE(ai->chatterSound, nullptr);
    EXPECT_EQ(AIProbe::DeclName(ai->chatterSound), "growl");
}

TEST_F(AIChatter, SmokeKeysNameAParticleAndAJointSplitAtADashAfterTheStart) {
    // "smoke-head" splits into particle "smoke" and joint "head". Without a dash the whole value
    // serves as both names: "head" works because the fixture has a particle and the model a joint
    // so called, while "smoke" is no joint. A dash at the very start does not split, so "-head" is
    // looked up whole.
    const struct {
        const char* value;
        bool known;
        const char* warnedJoint;
    } cases[] = {
        {"smoke-head", true, nullptr},
        {"head", true, nullptr},
        {"smoke", false, "smoke"},
        {"-head", false, "-head"},
        {"smoke-nose", false, "nose"},
    };
    float y = -600.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        TestHost().common.Clear();
        AIProbe* ai = SpawnFighter(zkVec3(0, y, 1), 0.0f, {{"smokeParticleSystem", c.value}});
        y += 200.0f;
        ASSERT_EQ(ai->particles.Num(), 1);
        const aiParticleEmitter_t& emitter = ai->particles[0];
        if (c.known) {
            EXPECT_EQ(emitter.joint, ai->animator.GetJointHandle("head"));
            EXPECT_NE(emitter.particle, nullptr);
            // As 0 marks a stopped emitter, one started at game time 0 is given 1 instead.
            EXPECT_EQ(emitter.time, gameLocal.time != 0 ? gameLocal.time : 1);
            EXPECT_NE(ai->thinkFlags & THINK_PARTICLES, 0);
            EXPECT_TRUE(TestHost().common.warnings.empty()) << TestHost().common.warnings.front();
        } else {
            // A bad joint still leaves its entry in the list, but stopped and without a particle,
            // even for "smoke-nose" whose particle exists.
            EXPECT_EQ(emitter.joint, -1);
            EXPECT_EQ(emitter.particle, nullptr);
            EXPECT_EQ(emitter.time, 0);
            EXPECT_TRUE(Warned(std::string("Unknown particleJoint '") + c.warnedJoint + "' on '" + ai->GetName() +
                               "'"));
        }
    }
}

TEST_F(AIChatter, TriggeringAJointRestartsOnlyItsEmitters) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f,
                               {{"smokeParticleSystem", "smoke-head"}, {"smokeParticleSystem2", "smoke-waist"}});
    // Each key that begins with "smokeParticleSystem" adds an emitter, here the head first and the
    // waist second.
    ASSERT_EQ(ai->particles.Num(), 2);
    ai->particles[0].time = 0;
    ai->particles[1].time = 0;
    Frame();
    ai->TriggerParticles("waist");
    EXPECT_EQ(ai->particles[0].time, 0);
    EXPECT_EQ(ai->particles[1].time, gameLocal.time);
}

// Stands in for the stage's material: the pool only needs one to emit.
const zkMaterial* const SMOKE_MATERIAL = reinterpret_cast<const zkMaterial*>(&SMOKE_MATERIAL);

TEST_F(AIChatter, JointParticlesEmitAtTheJointEveryFrameAndRestartOrStopWhenTheyEnd) {
    // "smoke": 300 particles (several a frame) over one cycle of 1000 ms, then the effect has ended.
    auto* stage = new zkParticleStage;
    stage->material = SMOKE_MATERIAL;
    stage->count = 300;
    stage->time = 1.0f;
    stage->cycleMs = 1000;
    stage->cycles = 1.0f;
    // Both fighters below name this one "smoke" declaration, so the stage has to be there before
    // their emitters run.
    particleDecls[0].stages.Append(stage);
    zkSmokeParticles* pool = gameLocal.smokeParticles;
    ASSERT_NE(pool, nullptr);

    AIProbe* restarts = SpawnFighter(zkVec3(0, 0, 1), 0.0f, {{"smokeParticleSystem", "smoke-head"}});
    AIProbe* stops = SpawnFighter(zkVec3(0, 300, 1), 0.0f, {{"smokeParticleSystem", "smoke-head"}});
    stops->particlesRestart = false;
    Frames(3);
    ASSERT_GT(pool->GetNumStages(), 0);
    const auto newest = [&] { return pool->GetStage(0).firstRecord; };
    // The margin of 16 is far less than the 200 units the fighter is moved, so a particle left at
    // the old place fails.
    const auto headAbove = [](const zkAI* ai, const zkSmokeRecord* record) {
        const zkVec3 o = ai->GetPhysics()->GetOrigin();
        return record != nullptr && std::fabs(record->origin.x - o.x) < 16.0f &&
               std::fabs(record->origin.y - o.y) < 16.0f && record->origin.z >= o.z;
    };
    const int live = pool->GetLiveCount();
    EXPECT_GT(live, 0);

    // Moved, the next frame's particles leave from the head where it is now.
    stops->Hide();
    // The other fighter is hidden for this frame, so its particles cannot be taken for the newest
    // record.
    restarts->GetPhysics()->SetOrigin(zkVec3(200, 0, 1));
    Frame();
    EXPECT_GT(pool->GetLiveCount(), live) << "emitted again this frame";
    EXPECT_TRUE(headAbove(restarts, newest())) << newest()->origin.ToString();
    stops->Show();

    const int started = restarts->particles[0].time;
    // 1100 ms is past the single 1000 ms cycle but short of a second, so the effect has ended
    // once.
    while (gameLocal.time < started + 1100) {
        Frame();
    }
    EXPECT_GT(restarts->particles[0].time, started) << "the ended effect starts again";
    EXPECT_NE(restarts->thinkFlags & THINK_PARTICLES, 0);
    EXPECT_EQ(stops->particles[0].time, 0) << "without restarting the effect runs out";
    EXPECT_EQ(stops->thinkFlags & THINK_PARTICLES, 0) << "nothing left to emit";
}

TEST_F(AIChatter, ACinematicStepsThroughItsAnimationsThenHidesAndFiresItsTargets) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f, {{"num_cinematics", "2"}, {"anim1", "idle"}});
    ASSERT_TRUE(ai->IsHidden()) << "a cinematic AI waits hidden";
    EXPECT_EQ(ai->GetPhysics()->GetContents(), 0) << "and not solid";
    EXPECT_FALSE(ai->entityFlags.takedamage);
    EXPECT_EQ(ai->GetPhysics()->GetGravity(), vec3Zero) << "and does not fall";
    // An ordinary fighter shows that the missing gravity and contents come from the cinematic
    // keys, not from the definition.
    AIProbe* plain = SpawnFighter(zkVec3(-200, 0, 1));
    EXPECT_NE(plain->GetPhysics()->GetGravity(), vec3Zero);
    EXPECT_NE(plain->GetPhysics()->GetContents(), 0);
    ai->Activate(nullptr);
    EXPECT_FALSE(ai->IsHidden());
    EXPECT_EQ(ai->currentCinematic, 1);
    EXPECT_FALSE(ai->jointControlEnabled);
    EXPECT_FALSE(ai->AllowEyeFocus());
    EXPECT_TRUE(ai->entityFlags.neverDormant);
    EXPECT_EQ(ai->animator.CurrentAnim(ANIMCHANNEL_TORSO)->AnimNum(), ai->animator.GetAnim("idle"));

    TestHost().common.Clear();
    ai->AdvanceCinematic();
    EXPECT_EQ(ai->currentCinematic, 2);
    // A step without an animation only warns. It still counts, so the next advance goes past step
    // 2 and ends the sequence.
    EXPECT_TRUE(Warned(std::string("missing 'anim2' key on ") + ai->GetName()));
    EXPECT_FALSE(ai->IsHidden());

    ai->AdvanceCinematic();
    EXPECT_EQ(ai->currentCinematic, 0);
    EXPECT_TRUE(ai->IsHidden());
    EXPECT_FALSE(ai->entityFlags.neverDormant);

    AIProbe* stays = SpawnFighter(zkVec3(200, 0, 1), 0.0f,
                                  {{"num_cinematics", "1"}, {"anim1", "idle"}, {"cinematic_no_hide", "1"}});
    stays->Activate(nullptr);
    stays->AdvanceCinematic();
    EXPECT_EQ(stays->currentCinematic, 0);
    EXPECT_FALSE(stays->IsHidden());
}

// The sequence's end hands on to what the AI targets, in the local player's name, and only at the end.
TEST_F(AIChatter, TheCinematicsEndActivatesItsTargetsWithTheLocalPlayer) {
    const playertest::PlayerCVarDefaults playerDefaults;
    gameLocal.SpawnPlayer(0);
    const zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    zkDict targetArgs;
    targetArgs.Set("name", "after_cinematic");
    ASSERT_NE(gameLocal.SpawnEntityType(RecordingTarget::Type, &targetArgs), nullptr);
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f,
                               {{"num_cinematics", "1"}, {"anim1", "idle"}, {"target", "after_cinematic"}});
    Frames(1);
    // Anything recorded while spawning is dropped, so the list holds only what the sequence itself
    // fires.
    mapLogicActivations.clear();
    ai->Activate(nullptr);
    EXPECT_EQ(ai->currentCinematic, 1);
    EXPECT_TRUE(mapLogicActivations.empty()) << "a step of the sequence fires nothing";
    ai->AdvanceCinematic();
    EXPECT_EQ(ai->currentCinematic, 0);
    // The AI was activated with a null activator, so the player's name here comes from the
    // sequence's end and not from whoever began it.
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"after_cinematic by " + std::string(player->GetName())});
}

}  // namespace
