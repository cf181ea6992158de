// The game's animated prop and ragdoll figures on the tiny map with the
// test figure: the anim-done flag, anims set by name, footsteps on their
// channel, the ragdoll on trigger and on death, damage that gibs first,
// the follow-master switch and the gravity reset after spawning.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/input/UsercmdGen.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameCVars.h"
#include "game/gamesys/Event.h"
#include "game/specific/props/AFEntities.h"
#include "game/specific/props/AnimatedProp.h"
#include "tests/game/actors/FigureFixture.h"
#include "tests/game/GameTestFixture.h"

// Drives animated props and articulated figures by sending events straight to them and moving the
// game clock by hand, then reads back flags, queued events and step lengths. The fixture registers
// the entity definitions and model assets before the map starts, because spawning looks up both.
// Tests spawn through SpawnDef, which lays extra keys over a definition, and let time pass through
// Advance, which services events but calls no Think. Much of what is checked happens only once a
// queued event runs, so where events are serviced decides what a check sees.
extern const zkEventDef EV_Activate;
extern const zkEventDef EV_WqSetAnim;
extern const zkEventDef EV_WqStartDefaultAnim;
extern const zkEventDef EV_WqEnableRagdoll;
extern const zkEventDef EV_WqDisableRagdoll;

namespace {

std::vector<std::string> propSounds;

// An animated prop whose sounds are noted with their channels.
class SoundingProp : public wqAnimated {
    ZK_CLASS_PROTOTYPE(SoundingProp)

public:
    void Spawn() {}
    void Save(zkSaveGame*) const {}
    void Restore(zkRestoreGame*) {}
    // Plays nothing and reports success. The note reads "name channel", with " all" added for a
    // broadcast sound, so a comparison of the whole string also checks the broadcast flag.
    bool StartSound(const char* soundName, int channel, int, bool broadcast, int*) override {
        propSounds.push_back(std::string(soundName) + " " + std::to_string(channel) + (broadcast ? " all" : ""));
        return true;
    }
};

}  // namespace

ZK_CLASS_DECLARATION(wqAnimated, SoundingProp)
ZK_END_CLASS

namespace {

// Holds just the keys the tests share; the rest come in through SpawnDef's extra pairs. The
// numbers matter to the damage test: 5 damage takes a health of 20 to 15, and a health of -11 lies
// just below the gibhealth of -10.
const char* const PROP_DEFS = R"(
entityDef prop_walker { "spawnclass" "wqAnimated" "model" "figure" "anim" "walk" }
entityDef prop_ragdoll { "spawnclass" "wqAnimated" "model" "figure" "anim" "walk" "ragdoll" "figure"
    "ragdollOnTrigger" "1" }
entityDef prop_figure { "spawnclass" "wqAFEntity" "model" "figure" "articulatedFigure" "figure"
    "gib" "1" "gibhealth" "-10" }
entityDef prop_headed { "spawnclass" "wqAFEntity_WithAttachedHead" "model" "figure"
    "articulatedFigure" "figure" "model_head" "figure" "head_joint" "head" }
entityDef damage_gib { "damage" "5" "gib" "1" }
entityDef damage_plain { "damage" "5" }
)";

// The walk anim of the figure runs about a second.
constexpr int ANIM_WAIT_MS = 1200;

class GameAnimatedProps : public GameWorldTest {
protected:
    // propSounds is a global that outlives each fixture object, so it is emptied here; otherwise
    // notes from an earlier test would show up in the next one.
    void SetUp() override {
        GameWorldTest::SetUp();
        decls.AddDefinitions(PROP_DEFS);
        assets.Install();
        StartTinyMap();
        propSounds.clear();
    }

    void TearDown() override {
        assets.Remove();
        GameWorldTest::TearDown();
    }

    // Spawns through the definition named by "classname", so its keys apply beneath those given
    // here. The checks are EXPECT because gtest's ASSERT macros need a function that returns void.
    template <class T>
    T* SpawnDef(const char* def, const char* name, std::initializer_list<std::pair<const char*, const char*>> extra = {}) {
        zkDict args;
        args.Set("classname", def);
        args.Set("name", name);
        args.Set("origin", "0 0 40");
        args.Set("neverDormant", "1");
        // Set last, so a pair can also replace one of the common keys above, such as the origin.
        for (const auto& pair : extra) {
            args.Set(pair.first, pair.second);
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent)) << def;
        EXPECT_TRUE(ent != nullptr && ent->IsType(T::Type)) << def;
        return static_cast<T*>(ent);
    }

    // Moves in whole 16 ms frames until the end is reached, so it can overshoot: 96 ms is exactly
    // six frames, while 600 ms becomes 38 frames, or 608 ms.
    static void Advance(int ms) {
        const int end = gameLocal.time + ms;
        while (gameLocal.time < end) {
            gameLocal.previousTime = gameLocal.time;
            gameLocal.time += 16;
            zkEvent::ServiceEvents();
        }
    }
    static int Queued(const zkEntity* ent, const zkEventDef& ev) { return zkEvent::NumQueuedEvents(ent, &ev); }

    figuretest::FigureAssets assets{&decls};
};

TEST_F(GameAnimatedProps, AnimDoneIsSetAfterSpawnClearedByAStartAndSetAgainAtTheEnd) {
    auto* prop = SpawnDef<wqAnimated>("prop_walker", "walker");
    // Lets the events queued by spawning run first; the flag is expected up only after that.
    zkEvent::ServiceEvents();
    EXPECT_TRUE(prop->IsAnimDone());
    prop->ProcessEvent(&EV_Activate, prop);
    EXPECT_FALSE(prop->IsAnimDone());
    // 608 ms pass here, still inside an anim of about a second. The next call brings the total to
    // 1808 ms, well past its end.
    Advance(ANIM_WAIT_MS / 2);
    EXPECT_FALSE(prop->IsAnimDone());
    Advance(ANIM_WAIT_MS);
    EXPECT_TRUE(prop->IsAnimDone());

    auto* looping = SpawnDef<wqAnimated>("prop_walker", "looping", {{"resetDefaultAnim", "1"}});
    looping->ProcessEvent(&EV_Activate, looping);
    Advance(ANIM_WAIT_MS);
    EXPECT_FALSE(looping->IsAnimDone()) << "with the reset the flag stays down";
    // Anim number 0 stands for no anim, so the channel is empty rather than playing the walk
    // again.
    EXPECT_EQ(looping->animator.CurrentAnim(0)->AnimNum(), 0) << "and no anim plays afterwards";
}

TEST_F(GameAnimatedProps, SetAnimPicksByNameAndAlwaysActivates) {
    auto* prop = SpawnDef<wqAnimated>("prop_walker", "walker");
    prop->ProcessEvent(&EV_WqSetAnim, "no_such_anim");
    EXPECT_EQ(prop->GetAnim(), 0);
    EXPECT_TRUE(prop->IsActivated()) << "an unknown name still activates the prop";

    auto* other = SpawnDef<wqAnimated>("prop_walker", "other");
    other->ProcessEvent(&EV_WqSetAnim, "idle");
    EXPECT_EQ(other->GetAnim(), other->animator.GetAnim("idle"));
    // Without this check the comparison above would also pass if "idle" were missing, since both
    // sides would then be 0.
    EXPECT_NE(other->GetAnim(), 0);
    EXPECT_TRUE(other->IsActivated());
}

TEST_F(GameAnimatedProps, FootstepsSoundOnTheThirdBodyChannel) {
    zkDict args;
    args.Set("model", "figure");
    args.Set("name", "stepper");
    // Spawned by type rather than by definition, since the class that notes sounds has no
    // entityDef.
    auto* prop = static_cast<SoundingProp*>(gameLocal.SpawnEntityType(SoundingProp::Type, &args));
    // The events are looked up by their text names, so the test also fails if one of them is
    // renamed. The ASSERT stops before a null event would be sent.
    for (const char* name : {"footstep", "leftFoot", "rightFoot"}) {
        const zkEventDef* ev = zkEventDef::FindEvent(name);
        ASSERT_NE(ev, nullptr) << name;
        prop->ProcessEvent(ev);
    }
    EXPECT_EQ(propSounds, (std::vector<std::string>{"snd_footstep 5", "snd_footstep 5", "snd_footstep 5"}));
}

TEST_F(GameAnimatedProps, ARagdollOnTriggerNeverAnimatesAndDeathRagdollsOnce) {
    auto* prop = SpawnDef<wqAnimated>("prop_ragdoll", "ragdoll");
    ASSERT_TRUE(prop->GetAF()->IsLoaded());
    EXPECT_FALSE(prop->GetAF()->IsActive());
    prop->ProcessEvent(&EV_Activate, prop);
    EXPECT_TRUE(prop->GetAF()->IsActive()) << "triggering starts the ragdoll";
    EXPECT_FALSE(prop->IsActivated()) << "and plays no anim";
    EXPECT_EQ(Queued(prop, EV_AnimDone), 0);
    // The figure is already active here, and the call still returns true: the result tells whether
    // there is a ragdoll, not whether this call started it.
    EXPECT_TRUE(prop->StartRagdoll()) << "a second start returns at once";

    prop->Killed(nullptr, nullptr, 10, vec3Zero, 0);
    EXPECT_EQ(Queued(prop, EV_StartRagdoll), 0) << "already a ragdoll";

    // Has a ragdoll figure but not "ragdollOnTrigger", which leaves death as what starts it.
    auto* walker = SpawnDef<wqAnimated>("prop_walker", "walker", {{"ragdoll", "figure"}});
    walker->Killed(nullptr, nullptr, 10, vec3Zero, 0);
    EXPECT_EQ(Queued(walker, EV_StartRagdoll), 1);
    // Killed only queues the ragdoll start; the figure becomes active when the event runs.
    zkEvent::ServiceEvents();
    EXPECT_TRUE(walker->GetAF()->IsActive());

    auto* plain = SpawnDef<wqAnimated>("prop_walker", "plain");
    EXPECT_FALSE(plain->StartRagdoll()) << "without a figure there is no ragdoll";
}

TEST_F(GameAnimatedProps, NoDamageFiguresStillGibAndGravityIsReadAgainAfterATenthOfASecond) {
    auto* immune = SpawnDef<wqAFEntity>("prop_figure", "immune", {{"noDamage", "1"}, {"health", "20"}});
    EXPECT_FALSE(immune->entityFlags.takedamage);
    gameLocal.time += 1000;
    immune->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_plain", 1.0f, 0);
    EXPECT_EQ(immune->health, 20) << "no damage";
    // Below the gib health the gib test gibs it although it takes no damage.
    immune->health = -11;
    gameLocal.time += 1000;
    // The health of -11 is below the gibhealth of -10 and this damage definition has "gib" set, so
    // the figure gibs even with takedamage off.
    immune->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_gib", 1.0f, 0);
    EXPECT_TRUE(immune->IsGibbed()) << "the gib test runs first and ignores the flag";

    auto* plain = SpawnDef<wqAFEntity>("prop_figure", "plain", {{"health", "20"}});
    EXPECT_TRUE(plain->entityFlags.takedamage);
    gameLocal.time += 1000;
    plain->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_plain", 1.0f, 0);
    EXPECT_EQ(plain->health, 15);
    EXPECT_EQ(Queued(plain, EV_ResetGravity), 0);

    auto* weightless = SpawnDef<wqAFEntity>("prop_figure", "weightless", {{"gravity", "0"}});
    EXPECT_EQ(Queued(weightless, EV_ResetGravity), 1) << "the key's presence is enough, even with 0";
    // Six frames end at 96 ms, just short of the 100 ms delay, so the event is still waiting. The
    // seventh frame reaches 112 ms and runs it.
    Advance(96);
    EXPECT_EQ(Queued(weightless, EV_ResetGravity), 1);
    Advance(16);
    EXPECT_EQ(Queued(weightless, EV_ResetGravity), 0);
}

TEST_F(GameAnimatedProps, ScriptsSwitchFollowingTheMasterAndWakingAlwaysSimulates) {
    auto* figure = SpawnDef<wqAFEntity>("prop_figure", "figure");
    auto* headed = SpawnDef<wqAFEntity_WithAttachedHead>("prop_headed", "headed");
    for (zkEntity* ent : {static_cast<zkEntity*>(figure), static_cast<zkEntity*>(headed)}) {
        // The loop holds plain zkEntity pointers, so the runtime type picks the class to cast to
        // before FollowsMaster is called.
        auto follows = [&]() {
            return ent->IsType(wqAFEntity::Type) ? static_cast<wqAFEntity*>(ent)->FollowsMaster()
                                                 : static_cast<wqAFEntity_WithAttachedHead*>(ent)->FollowsMaster();
        };
        EXPECT_FALSE(follows()) << ent->GetName();
        ent->ProcessEvent(&EV_WqDisableRagdoll);
        EXPECT_TRUE(follows()) << ent->GetName();
        ent->ProcessEvent(&EV_WqEnableRagdoll);
        EXPECT_FALSE(follows()) << ent->GetName();
        ent->EnterDormancy();
        EXPECT_TRUE(follows()) << ent->GetName();
        // Sets the script's switch while the figure is dormant, so waking has both reasons for
        // following to clear, not just the dormancy.
        ent->ProcessEvent(&EV_WqDisableRagdoll);
        ent->LeaveDormancy();
        EXPECT_FALSE(follows()) << ent->GetName() << ": waking clears what the script set";
    }
}

TEST_F(GameAnimatedProps, TheRagdollsSlowMotionRampIsPlacedAroundTheMomentItStarts) {
    // Ramp bounds in milliseconds relative to the start; the keys are in seconds, so "0.25" and
    // "3" become 250 and 3000. The default ramp begins 1600 ms before the ragdoll does, so the
    // figure starts out two thirds of the way up it.
    const struct {
        const char* what;
        const char* start;
        const char* end;
        int fromMs, toMs;  // from the moment the ragdoll starts
    } cases[] = {
        {"the defaults", nullptr, nullptr, -1600, 800},
        {"the keys", "0.25", "3", 250, 3000},
    };
    constexpr int STEP_MS = USERCMD_MSEC;
    constexpr float FULL_STEP = STEP_MS / 1000.0f;
    // Outside the ramp a step runs at the figure's own speed when the time-scale cvar is left at 1.
    const ScopedCVarValue timeScale(af_timeScale, 1);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The earliest sample lies 1601 ms before the start, so moving on 2000 ms first keeps the
        // sampled times from going negative.
        Advance(2000);
        const std::string name = "ragdoll" + std::to_string(n++);
        auto* prop = c.start == nullptr
                         ? SpawnDef<wqAnimated>("prop_ragdoll", name.c_str())
                         : SpawnDef<wqAnimated>("prop_ragdoll", name.c_str(),
                                                {{"ragdoll_slomoStart", c.start}, {"ragdoll_slomoEnd", c.end}});
        ASSERT_TRUE(prop->StartRagdoll());
        const int now = gameLocal.time;
        const zkPhysics_AF* figure = prop->GetAF()->GetPhysics();
        // Speed grows linearly from zero across the ramp. For the defaults the middle is 400 ms
        // before the start and gives half a step, and the quarter point is 1000 ms before it and
        // gives a quarter step.
        const int middle = now + (c.fromMs + c.toMs) / 2;
        EXPECT_NEAR(figure->StepSeconds(STEP_MS, middle), FULL_STEP * 0.5f, 1e-5f);
        // Integer division drops half a millisecond for the keyed case (2750 / 4 is 687), an error
        // far below the tolerance.
        const int quarter = now + c.fromMs + (c.toMs - c.fromMs) / 4;
        EXPECT_NEAR(figure->StepSeconds(STEP_MS, quarter), FULL_STEP * 0.25f, 1e-5f);
        // One millisecond outside either end the step is full again, so the speed drops sharply
        // where the ramp begins instead of easing into it.
        EXPECT_FLOAT_EQ(figure->StepSeconds(STEP_MS, now + c.toMs + 1), FULL_STEP);
        EXPECT_FLOAT_EQ(figure->StepSeconds(STEP_MS, now + c.fromMs - 1), FULL_STEP);
    }
}

}  // namespace
