// The actor's animation channels: which channels follow which when one
// plays, cycles, idles or is overridden, the blend frames they use, the
// animation lookups, and the channel functions running on their threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/GameCVars.h"
#include "game/anim/AnimTypes.h"
#include "game/gamesys/Event.h"
#include "tests/game/actors/ActorFixture.h"

namespace {

using actortest::ActorProbe;
using actortest::ActorWorld;

constexpr int TORSO = ANIMCHANNEL_TORSO;
constexpr int LEGS = ANIMCHANNEL_LEGS;
constexpr int HEAD = ANIMCHANNEL_HEAD;

// Fixture for the channel tests. It holds one current actor, and its helpers go through that
// pointer, so a test that spawns a fresh actor and stores it in the member redirects the helpers
// as well.
class ActorChannels : public ActorWorld {
public:
    // The base set-up has to come first, because Spawn needs the world it prepares. The clock is
    // moved to 1000 after the spawn, so an animation started by a test begins at 1000 and the
    // one-second walk ends at 2000. Several expected times below rest on that.
    void SetUp() override {
        ActorWorld::SetUp();
        actor = Spawn();
        gameLocal.time = 1000;
    }

    int Anim(const char* name) const { return actor->animator.GetAnim(name); }
    // Gives 0 for a channel on which nothing has played, which is how the tests tell an untouched
    // channel from a following one.
    int AnimOn(int channel) const { return actor->animator.CurrentAnim(channel)->AnimNum(); }
    // In milliseconds, while the events and the state fields count blend frames. At 24 frames a
    // second, 12 frames read back here as 500.
    int BlendOn(int channel) const { return actor->animator.CurrentAnim(channel)->blendDuration; }

    // A channel whose state runs and plays something of its own.
    void MakeBusy(zkAnimState& state, const char* animName) {
        // Both flags must be false for a channel to count as busy. An enabled channel with
        // idleAnim set still counts as idle and can be led by another one.
        state.disabled = false;
        state.idleAnim = false;
        // Goes straight to the animator instead of through the playAnim event, so no other channel
        // follows and the channel state's blend frames stay untouched. The zero blend is what the
        // busy channels show in the table below. It plays on the actor's own animator, so it suits
        // torso and legs, not a head state that points at a head entity's animator.
        actor->animator.PlayAnim(state.channel, Anim(animName), gameLocal.time, 0);
    }

    // For events that take a channel and an animation name and return a number. The result is read
    // from the script return value directly after the event, before another event can replace it.
    float Call(const char* event, int channel, const char* animName) {
        actor->ProcessEvent(Event(event), channel, animName);
        return ReturnedFloat();
    }

    // Tests may point this at a newer actor. The earlier one stays in the world, so a second actor
    // needs a name of its own.
    ActorProbe* actor = nullptr;
};

// One row of the table: prepare an actor, send one event to one channel, then compare torso and
// legs. Both are compared even when the event addresses just one of them, since the other one's
// reaction is the point.
struct ChannelCase {
    // Serves both as the failure message and as the spawned actor's name, so it has to be unique
    // within the table.
    const char* name;
    std::function<void(ActorChannels&)> setUp;
    const char* event;
    int channel;
    const char* anim;
    // What each channel shows afterwards: its animation (null: nothing played there) and blend.
    const char* torsoAnim;
    // 0 stands both for an animation started without a blend and for a channel on which nothing
    // was played. The animation name beside it tells the two apart.
    int torsoBlendMs;
    const char* legsAnim;
    int legsBlendMs;
};

TEST_F(ActorChannels, IdleChannelsFollowTheBusyOnesAsTheTableSays) {
    // Six blend frames are 250 ms, four 166 ms (frames x 1000 / 24, truncated).
    const auto torsoBlend = [](ActorChannels& t) { t.actor->Torso().SetBlendFrames(6); };
    // The legs get a different count from the torso so that the blend time reveals whose frames
    // were used: 166 on both channels means the torso followed with the legs' frames, not with its
    // own.
    const auto legsBlend = [](ActorChannels& t) { t.actor->Legs().SetBlendFrames(4); };
    const std::vector<ChannelCase> cases = {
        {"torso plays, legs idle follow", torsoBlend, "playAnim", TORSO, "walk", "walk", 250, "walk", 250},
        {"torso plays, busy legs stay",
         [&](ActorChannels& t) {
             torsoBlend(t);
             t.MakeBusy(t.actor->Legs(), "idle");
         },
         "playAnim", TORSO, "walk", "walk", 250, "idle", 0},
        {"torso plays a preventing animation, idle legs stay",
         [&](ActorChannels& t) {
             // Only disabled is cleared here. The swing animation keeps idle legs from following
             // as long as the torso is enabled, so the legs end with nothing played. The next row
             // leaves the torso disabled, and there the same animation does lead the legs.
             torsoBlend(t);
             t.actor->Torso().disabled = false;
         },
         "playAnim", TORSO, "swing", "swing", 250, nullptr, 0},
        {"a disabled torso prevents nothing", torsoBlend, "playAnim", TORSO, "swing", "swing", 250, "swing", 250},
        {"legs play, idle torso follows", legsBlend, "playAnim", LEGS, "walk", "walk", 166, "walk", 166},
        {"legs play, busy torso stays",
         [&](ActorChannels& t) {
             // The legs' frames are pending, but the busy torso keeps the animation and the zero
             // blend that MakeBusy gave it. The 166 ms show up on the legs alone.
             legsBlend(t);
             t.MakeBusy(t.actor->Torso(), "idle");
         },
         "playAnim", LEGS, "walk", "idle", 0, "walk", 166},
        {"torso cycles, idle legs follow", torsoBlend, "playCycle", TORSO, "walk", "walk", 250, "walk", 250},
        {"legs cycle, busy torso stays",
         [&](ActorChannels& t) {
             legsBlend(t);
             t.MakeBusy(t.actor->Torso(), "idle");
         },
         "playCycle", LEGS, "walk", "idle", 0, "walk", 166},
        {"torso idles, idle legs follow", torsoBlend, "idleAnim", TORSO, "walk", "walk", 250, "walk", 250},
        {"torso idles, busy legs lead",
         [&](ActorChannels& t) {
             // The torso asks for walk, yet ends on the idle animation of the busy legs: a channel
             // going idle joins a busy partner instead of playing its own choice. It blends over
             // its own 250 ms, and the legs are not restarted.
             torsoBlend(t);
             t.MakeBusy(t.actor->Legs(), "idle");
         },
         "idleAnim", TORSO, "walk", "idle", 250, "idle", 0},
        {"torso idles, preventing legs leave it alone",
         [&](ActorChannels& t) {
             // Here the legs are busy with swing, which does not let the other channel join. The
             // torso therefore falls back to the walk it was asked for.
             torsoBlend(t);
             t.MakeBusy(t.actor->Legs(), "swing");
         },
         "idleAnim", TORSO, "walk", "walk", 250, "swing", 0},
        {"legs idle, idle torso follows", legsBlend, "idleAnim", LEGS, "walk", "walk", 166, "walk", 166},
        {"legs idle, busy torso leads",
         [&](ActorChannels& t) {
             legsBlend(t);
             t.MakeBusy(t.actor->Torso(), "idle");
         },
         "idleAnim", LEGS, "walk", "idle", 0, "idle", 166},
        {"legs idle, preventing torso leaves them alone",
         [&](ActorChannels& t) {
             legsBlend(t);
             t.MakeBusy(t.actor->Torso(), "swing");
         },
         "idleAnim", LEGS, "walk", "swing", 0, "walk", 166},
    };
    for (const ChannelCase& c : cases) {
        // A new actor for each row, because a play spends blend frames and the set-up changes
        // channel flags, either of which would leak into the next row.
        actor = Spawn({{"name", c.name}});
        // Must run after the actor is replaced, since the set-up functions reach it through the
        // fixture.
        c.setUp(*this);
        // The event reports success in every row, including those where the channel ends on its
        // partner's animation instead of the one requested.
        EXPECT_EQ(Call(c.event, c.channel, c.anim), 1.0f) << c.name;
        EXPECT_EQ(AnimOn(TORSO), c.torsoAnim != nullptr ? Anim(c.torsoAnim) : 0) << c.name;
        EXPECT_EQ(BlendOn(TORSO), c.torsoBlendMs) << c.name;
        EXPECT_EQ(AnimOn(LEGS), c.legsAnim != nullptr ? Anim(c.legsAnim) : 0) << c.name;
        EXPECT_EQ(BlendOn(LEGS), c.legsBlendMs) << c.name;
    }
}

TEST_F(ActorChannels, BlendFramesAreSpentByOnePlayAndTheLastOnesKept) {
    actor->ProcessEvent(Event("setBlendFrames"), TORSO, 6);
    actor->ProcessEvent(Event("getBlendFrames"), TORSO);
    EXPECT_EQ(ReturnedFloat(), 6.0f);
    Call("playAnim", TORSO, "walk");
    // Playing moves the pending count over: animBlendFrames drops to 0 and lastAnimBlendFrames
    // takes the 6. The kept value is what a channel that follows later blends with.
    EXPECT_EQ(actor->Torso().animBlendFrames, 0);
    EXPECT_EQ(actor->Torso().lastAnimBlendFrames, 6);
    EXPECT_EQ(actor->Legs().animBlendFrames, 6) << "the followed channel's last frames";
    Call("playAnim", TORSO, "idle");
    EXPECT_EQ(BlendOn(TORSO), 0) << "the second play blends in nothing";

    // The 24 passed to the stop is not stored as a pending count. animBlendFrames reads 0 after
    // both calls, so a later play would not pick it up.
    actor->ProcessEvent(Event("stopAnim"), LEGS, 24);
    EXPECT_EQ(actor->Legs().animBlendFrames, 0);
    actor->ProcessEvent(Event("stopAnim"), LEGS, 24);
    EXPECT_EQ(actor->Legs().animBlendFrames, 0) << "stopping a channel without pending frames";
}

// A script's frame count is any int: a huge one blends, stops and waits over the longest period a game time takes,
// and the animation still plays on.
TEST_F(ActorChannels, AScriptsHugeBlendFramesHoldToTheLongestPeriod) {
    const struct {
        int frames;
        int blendMs;
        // What animDone returns directly after the start, given the same frame count. Walk lasts
        // 1000 ms: 48 frames make 2000 ms, which already covers it, so it counts as done. A
        // negative count moves the end further away, so it does not.
        float doneAtOnce;
    } cases[] = {{0, 0, 0.0f},
                 {48, 2000, 1.0f},
                 {2147483647, MAX_PERIOD_MS, 1.0f},
                 {-2147483647, -MAX_PERIOD_MS, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        actor = Spawn({{"name", "blender" + std::to_string(c.frames)}});
        actor->ProcessEvent(Event("setBlendFrames"), TORSO, c.frames);
        Call("playAnim", TORSO, "walk");
        EXPECT_EQ(BlendOn(TORSO), c.blendMs);
        actor->ProcessEvent(Event("animDone"), TORSO, c.frames);
        EXPECT_EQ(ReturnedFloat(), c.doneAtOnce);
        // A whole game frame runs with the extreme blend in place. Walk must still be current
        // afterwards, even where animDone has just answered 1.
        Frame();
        EXPECT_EQ(AnimOn(TORSO), Anim("walk"));
        actor->ProcessEvent(Event("stopAnim"), TORSO, c.frames);
        // Runs one more frame after the stop with the same extreme count. Nothing is asserted
        // here, so it just has to get through.
        Frame();
    }
}

TEST_F(ActorChannels, OverridingAChannelDisablesItAndLetsItFollowTheOther) {
    MakeBusy(actor->Legs(), "walk");
    // Set by hand because MakeBusy bypasses the channel state. The overridden torso blends into
    // the legs' animation with the legs' last frames: 12 x 1000 / 24 = 500 ms.
    actor->Legs().lastAnimBlendFrames = 12;
    // The torso is enabled first, so that finding it disabled afterwards is the work of the event.
    actor->Torso().disabled = false;
    actor->ProcessEvent(Event("overrideAnim"), TORSO);
    EXPECT_TRUE(actor->Torso().Disabled());
    EXPECT_EQ(AnimOn(TORSO), Anim("walk"));
    EXPECT_EQ(BlendOn(TORSO), 500);

    // Enables the torso again after the first half disabled it, giving the legs a busy channel to
    // follow in the opposite direction.
    MakeBusy(actor->Torso(), "idle");
    actor->Torso().lastAnimBlendFrames = 24;
    actor->ProcessEvent(Event("overrideAnim"), LEGS);
    EXPECT_TRUE(actor->Legs().Disabled());
    EXPECT_EQ(AnimOn(LEGS), Anim("idle"));
    EXPECT_EQ(BlendOn(LEGS), 1000);
}

TEST_F(ActorChannels, TheHeadChannelWithoutAHeadEntityFindsNothing) {
    // The qualified name is needed: inside its own initialiser the plain name would already mean
    // the new local variable, not the global cvar.
    const ScopedCVarValue developer(::developer, 1);
    // The actor's model does have walk, as torso and legs show elsewhere, but a lookup through the
    // head channel needs a head entity. The miss gives 0 and a console line, not an exception.
    EXPECT_EQ(Call("playAnim", HEAD, "walk"), 0.0f);
    EXPECT_NE(Output().find("missing 'walk' animation on 'walker' (actor_probe)\n"), std::string::npos) << Output();
    EXPECT_EQ(Call("hasAnim", HEAD, "walk"), 0.0f);
    EXPECT_EQ(Call("idleAnim", HEAD, "idle"), 0.0f);
    EXPECT_TRUE(actor->Head().IsIdle()) << "a missing idle still marks the channel idle";
    EXPECT_EQ(Call("animLength", HEAD, "walk"), 0.0f);
}

TEST_F(ActorChannels, ThePrefixIsTriedFirst) {
    actor->ProcessEvent(Event("setAnimPrefix"), "crouch");
    // The prefix is joined to the name with an underscore, and the plain name is the fallback when
    // no such animation exists.
    EXPECT_EQ(actor->GetAnim(TORSO, "walk"), Anim("crouch_walk"));
    EXPECT_EQ(actor->GetAnim(TORSO, "idle"), Anim("idle")) << "no crouch_idle: the plain name";
    actor->ProcessEvent(Event("chooseAnim"), TORSO, "walk");
    EXPECT_EQ(ReturnedString(), "crouch_walk");
    // Neither crouch_run nor run exists, so the answer is an empty name. The checkAnim event
    // raises an error for the same miss.
    actor->ProcessEvent(Event("chooseAnim"), TORSO, "run");
    EXPECT_EQ(ReturnedString(), "");
}

TEST_F(ActorChannels, AnimationQueriesGiveLengthDistanceAndPresence) {
    // 25 frames span 24 intervals, hence exactly one second.
    EXPECT_NEAR(Call("animLength", LEGS, "walk"), 1.0f, 1e-6f) << "25 frames at 24 a second";
    EXPECT_NEAR(Call("animDistance", LEGS, "walk"), 48.0f, 1e-3f);
    // A missing animation has a distance of 0 and is no error, so a script has to ask hasAnim to
    // tell it from one that stays in place.
    EXPECT_EQ(Call("animDistance", LEGS, "run"), 0.0f);
    EXPECT_EQ(Call("hasAnim", LEGS, "walk"), 1.0f);
    EXPECT_EQ(Call("hasAnim", LEGS, "run"), 0.0f);
}

TEST_F(ActorChannels, AnimDoneCountsTheBlendFramesAndNeverEndsALoop) {
    Call("playAnim", TORSO, "walk");
    const auto done = [&](int frames) {
        actor->ProcessEvent(Event("animDone"), TORSO, frames);
        return ReturnedFloat();
    };
    // Walk ends at 2000 and the clock stands at 1792. Five frames are 208 ms after truncation, and
    // 2000 - 208 = 1792 is just reached, so it is done. Four frames are 166 ms, which gives 1834,
    // still ahead.
    gameLocal.time = 1000 + 1000 - 208;
    EXPECT_EQ(done(5), 1.0f) << "five frames before the end";
    EXPECT_EQ(done(4), 0.0f);
    // The end time itself already counts as done, without any blend frames.
    gameLocal.time = 2000;
    EXPECT_EQ(done(0), 1.0f);
    Call("playCycle", TORSO, "walk");
    gameLocal.time = 100000;
    EXPECT_EQ(done(0), 0.0f) << "a loop never ends";
}

TEST_F(ActorChannels, PlayAnimSkipStartsEarlierAndRefusesNegativeDelays) {
    const ScopedCVarValue developer(::developer, 1);
    EXPECT_TRUE(actor->PlayAnimSkip(TORSO, "walk", 0.5f));
    // Skipping half a second moves the start back from 1000 to 500, so the animation is already
    // 500 ms in.
    EXPECT_EQ(actor->animator.CurrentAnim(TORSO)->GetStartTime(), 500);
    // A negative skip is reported and then treated as no skip. The call still succeeds and the
    // start is the current time.
    EXPECT_TRUE(actor->PlayAnimSkip(TORSO, "walk", -0.5f));
    EXPECT_EQ(actor->animator.CurrentAnim(TORSO)->GetStartTime(), 1000) << "from the start";
    EXPECT_NE(Output().find("negative delays not allowed 'walk' (walker)\n"), std::string::npos) << Output();
}

TEST_F(ActorChannels, BadChannelsAndMissingAnimationsAreErrors) {
    // Each call must throw a zkException with exactly this text. The row that sets a prefix comes
    // last because the prefix stays on the shared actor and would change the name in the plain
    // 'run' message.
    const struct {
        std::function<void()> call;
        const char* error;
    } cases[] = {
        {[&] { Call("playAnim", 5, "walk"); }, "Unknown anim group"},
        {[&] { actor->ProcessEvent(Event("getAnimState"), 5); }, "zkActor::GetAnimState: Unknown anim group"},
        {[&] { actor->ProcessEvent(Event("inAnimState"), 0, "Torso_Idle"); },
         "zkActor::InAnimState: Unknown anim group"},
        {[&] { actor->SetAnimState(4, "Torso_Idle", 0); },
         "zkActor::SetAnimState: Unknown anim group"},
        {[&] { actor->SetAnimState(TORSO, "Torso_Missing", 0); },
         "Can't find function 'Torso_Missing' in object 'tester'"},
        {[&] { actor->ProcessEvent(Event("checkAnim"), TORSO, "run"); }, "Can't find anim 'run' for 'walker'"},
        {[&] {
             actor->ProcessEvent(Event("setAnimPrefix"), "crouch");
             actor->ProcessEvent(Event("checkAnim"), TORSO, "run");
         },
         "Can't find anim 'crouch_run' for 'walker'"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // Reached only when the call returned normally. The failure is not fatal, so the
            // remaining rows still run.
            ADD_FAILURE() << "accepted: " << c.error;
        } catch (const zkException& error) {
            EXPECT_STREQ(error.error, c.error);
        }
    }
    // The crouch prefix from the last row is still set, and crouch_walk exists, so this must pass
    // without throwing. An exception escaping here fails the test.
    actor->ProcessEvent(Event("checkAnim"), TORSO, "walk");
}

// ---- channel functions ----

TEST_F(ActorChannels, ChannelStatesRunTheirFunctionsAndEnableTheirPartner) {
    actor->SetAnimState(LEGS, "Legs_Idle", 3);
    EXPECT_FALSE(actor->Legs().Disabled());
    EXPECT_FALSE(actor->Torso().Disabled()) << "the torso was enabled with the legs";
    EXPECT_TRUE(actor->AllowPain());
    EXPECT_TRUE(actor->AllowEyeFocus());
    actor->ProcessEvent(Event("inAnimState"), LEGS, "Legs_Idle");
    EXPECT_EQ(ReturnedFloat(), 1.0f);
    actor->ProcessEvent(Event("inAnimState"), LEGS, "legs_idle");
    EXPECT_EQ(ReturnedFloat(), 0.0f) << "state names are case-sensitive";
    actor->ProcessEvent(Event("getAnimState"), LEGS);
    EXPECT_EQ(ReturnedString(), "Legs_Idle");

    // The first update brings the count to 1 and leaves the idle animation on the legs. The second
    // must not raise it, because the function has already returned.
    actor->UpdateAnimState();
    EXPECT_EQ(ScriptFloat(actor, "legsRuns"), 1.0f);
    EXPECT_EQ(AnimOn(LEGS), Anim("idle"));
    actor->UpdateAnimState();
    EXPECT_EQ(ScriptFloat(actor, "legsRuns"), 1.0f) << "a finished channel function stays finished";
}

TEST_F(ActorChannels, ATorsoFunctionWaitsForItsAnimationThenHandsOver) {
    actor->SetAnimState(TORSO, "Torso_Attack", 2);
    // Three updates at 1000, 1016 and 1032. The play counter stays at 1 because the function
    // resumes at its wait on each update instead of starting over.
    for (int frame = 0; frame < 3; frame++) {
        actor->UpdateAnimState();
        gameLocal.time += 16;
    }
    EXPECT_EQ(ScriptFloat(actor, "torsoPlays"), 1.0f);
    EXPECT_EQ(ScriptFloat(actor, "torsoDone"), 0.0f);
    // Jumps to one second after the first update, by which time the awaited animation is over and
    // the next update gets past the wait.
    gameLocal.time = 1000 + 1000;
    actor->UpdateAnimState();
    EXPECT_EQ(ScriptFloat(actor, "torsoDone"), 1.0f);
    EXPECT_EQ(actor->GetAnimState(TORSO), std::string("Torso_Idle"));
    // Differs from the 2 passed at the start, so it shows that the count came with the switch to
    // Torso_Idle.
    EXPECT_EQ(actor->Torso().lastAnimBlendFrames, 4);
}

TEST_F(ActorChannels, EnablingAnEnabledChannelChangesNothingAndADisabledOneRestarts) {
    actor->SetAnimState(LEGS, "Legs_Idle", 3);
    actor->UpdateAnimState();
    actor->ProcessEvent(Event("enableAnim"), LEGS, 9);
    // Still the 3 from SetAnimState: enabling a channel that is already enabled ignores the 9, and
    // the run count below stays at 1 as well.
    EXPECT_EQ(actor->Legs().lastAnimBlendFrames, 3);
    actor->UpdateAnimState();
    EXPECT_EQ(ScriptFloat(actor, "legsRuns"), 1.0f);

    // Disables the legs, so that the same enableAnim call now takes effect: the 9 is stored and
    // the state's function runs a second time.
    actor->ProcessEvent(Event("overrideAnim"), LEGS);
    actor->ProcessEvent(Event("enableAnim"), LEGS, 9);
    EXPECT_FALSE(actor->Legs().Disabled());
    EXPECT_EQ(actor->Legs().lastAnimBlendFrames, 9);
    actor->UpdateAnimState();
    EXPECT_EQ(ScriptFloat(actor, "legsRuns"), 2.0f) << "the function started again";
}

TEST_F(ActorChannels, AVariantSwitchSyncsIdleLegsToTheTorso) {
    MakeBusy(actor->Torso(), "walk");
    // Has to follow MakeBusy, which clears the flag. The torso is now enabled but idle, and the
    // legs sync to it over its last 24 frames, which are 1000 ms.
    actor->Torso().idleAnim = true;
    actor->Torso().lastAnimBlendFrames = 24;
    actor->ProcessEvent(&EV_SyncLegsAnim);
    EXPECT_EQ(AnimOn(LEGS), Anim("walk"));
    EXPECT_EQ(BlendOn(LEGS), 1000);

    actor = Spawn({{"name", "busy legs"}});
    MakeBusy(actor->Torso(), "walk");
    MakeBusy(actor->Legs(), "idle");
    actor->ProcessEvent(&EV_SyncLegsAnim);
    EXPECT_EQ(AnimOn(LEGS), Anim("idle")) << "busy legs keep their own";
}

// ---- synced weights ----

// A walker whose "pair" mixes two walking files by their weights.
class SyncedWeights : public ActorChannels {
public:
    // Registers the extra model before any test asks for it by name. The same file is listed
    // twice, since the tests look at the weights and not at the resulting pose.
    void BeforeMap() override {
        assets.decls.AddModelDef("walker_pair", "{ mesh models/walker.md5mesh"
                                                " anim pair models/walker_walk.md5anim, models/walker_walk.md5anim }");
    }
};

TEST_F(SyncedWeights, AWeightReachesTheChannelAndTheIdleOnesFollowingIt) {
    constexpr int ALL = ANIMCHANNEL_ALL;
    // A leading channel passes its weight to idle partners. The expected lists are about the
    // actor's own animator: rows with a head entity name ALL and never HEAD, and an idle head
    // without an entity gets nothing from torso or legs.
    const struct {
        const char* name;
        int channel;
        bool withHead;
        bool torsoBusy;
        bool legsBusy;
        bool headBusy;
        std::vector<int> weighted;  // the actor's channels that get the weight
    } cases[] = {
        {"torso, idle legs", TORSO, false, true, false, false, {TORSO, LEGS}},
        {"torso, busy legs", TORSO, false, true, true, false, {TORSO}},
        {"torso, idle head entity", TORSO, true, true, false, false, {ALL, TORSO, LEGS}},
        {"torso, busy head entity", TORSO, true, true, true, true, {TORSO}},
        {"legs, idle torso", LEGS, false, false, true, false, {TORSO, LEGS}},
        {"legs, busy torso", LEGS, false, true, true, false, {LEGS}},
        {"legs, idle torso and head entity", LEGS, true, false, true, false, {ALL, TORSO, LEGS}},
        {"legs, busy torso and idle head entity", LEGS, true, true, true, false, {LEGS}},
        {"head, all idle", HEAD, false, false, false, true, {TORSO, LEGS, HEAD}},
        {"head, busy legs", HEAD, false, false, true, true, {TORSO, HEAD}},
        {"head, busy torso", HEAD, false, true, false, true, {HEAD}},
        {"head entity, all idle", HEAD, true, false, false, true, {ALL, TORSO, LEGS}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter keeps the names distinct, as every row leaves its actor in the world.
        actor = Spawn({{"name", "paired" + std::to_string(n++)}, {"model", "walker_pair"}});
        if (c.withHead) {
            zkDict args;
            args.Set("model", "walker_pair");
            actor->SetHead(gameLocal.SpawnEntityType(zkAFAttachment::Type, &args));
            // SetupBody comes after SetHead, the same order as in ActorHeads, where the head state
            // is then found attached to the head entity's animator.
            actor->SetupBody();
        }
        const int pair = Anim("pair");
        // 0 would mean the model has no such animation. The check is fatal, because the weights
        // below would then say nothing.
        ASSERT_NE(pair, 0);
        for (int channel = ALL; channel <= HEAD; channel++) {
            // Every channel starts on the same mix at weight 0.5, played directly so that no
            // following interferes. A channel that the event reaches then reads 0.25 and an
            // untouched one 0.5. Both values are exact in a float, so they can be compared for
            // equality.
            actor->animator.CycleAnim(channel, pair, gameLocal.time, 0);
            actor->animator.CurrentAnim(channel)->SetSyncedAnimWeight(1, 0.5f);
        }
        const bool busy[] = {c.torsoBusy, c.legsBusy, c.headBusy};
        // Same order as the busy array above, since one index is used for both.
        zkAnimState* states[] = {&actor->Torso(), &actor->Legs(), &actor->Head()};
        for (int i = 0; i < 3; i++) {
            // All three channels are enabled, so idleAnim alone decides here which ones count as
            // idle.
            states[i]->disabled = false;
            states[i]->idleAnim = !busy[i];
        }

        const zkEventArg args[] = {zkEventArg(c.channel), zkEventArg(1), zkEventArg(0.25f)};
        actor->ProcessEventArgs(Event("setSyncedAnimWeight"), 3, args);
        for (int channel = ALL; channel <= HEAD; channel++) {
            const bool weighted = std::find(c.weighted.begin(), c.weighted.end(), channel) != c.weighted.end();
            EXPECT_EQ(actor->animator.CurrentAnim(channel)->animWeights[1], weighted ? 0.25f : 0.5f)
                << "channel " << channel;
        }
    }
}

// ---- with a separate head entity ----

class ActorHeads : public ActorChannels {
public:
    // The base set-up comes first because it spawns the actor that receives the head.
    void SetUp() override {
        ActorChannels::SetUp();
        zkDict args;
        // The head uses the actor's model, so both animators number their animations alike. That
        // is what allows HeadAnim to be compared with Anim, which looks names up on the actor.
        args.Set("model", "walker");
        args.Set("name", "walker_head");
        head = static_cast<zkAFAttachment*>(gameLocal.SpawnEntityType(zkAFAttachment::Type, &args));
        actor->SetHead(head);
        actor->SetupBody();
    }

    int HeadAnim() const { return head->animator.CurrentAnim(ANIMCHANNEL_ALL)->AnimNum(); }

    zkAFAttachment* head = nullptr;
};

TEST_F(ActorHeads, TheHeadChannelDrivesTheHeadEntity) {
    EXPECT_EQ(actor->Head().animator, &head->animator);
    EXPECT_EQ(actor->Head().channel, ANIMCHANNEL_ALL);
    EXPECT_EQ(Call("hasAnim", HEAD, "walk"), 1.0f);
    actor->ProcessEvent(Event("getHead"));
    // The script value is the entity number plus one, which leaves 0 free.
    EXPECT_EQ(*gameLocal.program.GetReturnDef()->value.intPtr, head->entityNumber + 1) << "the head comes back";
}

TEST_F(ActorHeads, AHeadCycleLeadsTorsoAndLegsOnlyWhenBothAreIdle) {
    // 12 frames are 500 ms, and the torso must show that same blend although the frames were set
    // on the head.
    actor->Head().SetBlendFrames(12);
    EXPECT_EQ(Call("playCycle", HEAD, "walk"), 1.0f);
    EXPECT_EQ(HeadAnim(), Anim("walk"));
    EXPECT_EQ(AnimOn(TORSO), Anim("walk"));
    EXPECT_EQ(BlendOn(TORSO), 500);
    EXPECT_EQ(AnimOn(LEGS), Anim("walk"));
    EXPECT_EQ(actor->animator.CurrentAnim(TORSO)->GetStartTime(),
              head->animator.CurrentAnim(ANIMCHANNEL_ALL)->GetStartTime())
        << "the torso continues the head's pass";

    actor = Spawn({{"name", "busy legs"}});
    actor->SetHead(head);
    actor->SetupBody();
    // Busy legs are enough to hold back the idle torso, because a head cycle needs both to be
    // idle. The next test shows that a head play is less strict.
    MakeBusy(actor->Legs(), "idle");
    Call("playCycle", HEAD, "swing");
    EXPECT_EQ(AnimOn(TORSO), 0) << "the torso waits while the legs are busy";
    EXPECT_EQ(AnimOn(LEGS), Anim("idle"));
}

TEST_F(ActorHeads, AHeadPlayLeadsAnIdleTorsoAndThenIdleLegs) {
    // With the legs busy, a play still reaches the idle torso, unlike the cycle above.
    MakeBusy(actor->Legs(), "idle");
    Call("playAnim", HEAD, "walk");
    EXPECT_EQ(AnimOn(TORSO), Anim("walk")) << "the idle torso follows";
    EXPECT_EQ(AnimOn(LEGS), Anim("idle")) << "busy legs stay";

    actor = Spawn({{"name", "busy torso"}});
    actor->SetHead(head);
    actor->SetupBody();
    // The legs are idle here but stay at 0: a head play reaches them by way of the torso, and the
    // busy torso does not pass it on.
    MakeBusy(actor->Torso(), "idle");
    Call("playAnim", HEAD, "swing");
    EXPECT_EQ(AnimOn(TORSO), Anim("idle"));
    EXPECT_EQ(AnimOn(LEGS), 0) << "the legs follow only a following torso";
}

TEST_F(ActorHeads, AnIdleHeadFollowsTheTorsoThroughItsOwnAnimator) {
    actor->Torso().SetBlendFrames(6);
    Call("playAnim", TORSO, "walk");
    EXPECT_EQ(HeadAnim(), Anim("walk"));
    // Six frames set on the torso arrive as 250 ms on the other entity's animator.
    EXPECT_EQ(head->animator.CurrentAnim(ANIMCHANNEL_ALL)->blendDuration, 250);
}

TEST_F(ActorHeads, TheHeadGoesWithTheActor) {
    // Nothing may go through the actor pointer after this, so the remaining checks use the head,
    // which still exists but is hidden and detached from its body.
    delete actor;
    EXPECT_TRUE(head->IsHidden());
    EXPECT_EQ(head->GetBody(), nullptr);
    // Copied before the events run, because the head itself is gone once they have, and only its
    // slot can be looked at.
    const int number = head->entityNumber;
    for (int i = 0; i < 2; i++) {
        zkEvent::ServiceEvents();
    }
    EXPECT_EQ(gameLocal.entities[number], nullptr);
}

}  // namespace
