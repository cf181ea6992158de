// The game's moveable on the ramp map: its timed fade and removal, damage
// by closing speed at most every half second, bounce sounds over five
// channels, the walk-through kick, pushes from AI, hovering under a bind
// controller, death with its drop, and its saved fields.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "baselib/math/Math.h"
#include "game/gamesys/Utils.h"
#include "game/ai/AI.h"
#include "game/specific/hands/BindController.h"
#include "game/specific/props/Moveable.h"
#include "renderer/material/Material.h"
#include "tests/game/support/MaterialStorage.h"
#include "game/specific/scenery/DebrisSpawner.h"
#include "sound/SoundEmitter.h"
#include "tests/game/specific/props/PropsFixture.h"
#include "tests/game/support/EffectEntities.h"
#include "game/specific/projectiles/Projectile.h"
#include "tests/game/support/VolumeEmitter.h"

extern const zkEventDef EV_Touch;
extern const zkEventDef EV_Projectile_SpawnFxFlyLocal;
extern const zkEventDef EV_WqFadedebris;
extern const zkEventDef EV_WqHovermove;
extern const zkEventDef EV_WqHoverTo;
extern const zkEventDef EV_WqUnhover;

namespace {

// Notes the hits it takes.
class PropHitNotes : public zkEntity {
    ZK_CLASS_PROTOTYPE(PropHitNotes)

public:
    void Spawn() {}
    void Save(zkSaveGame*) const {}
    void Restore(zkRestoreGame*) {}
    // Records the call and leaves health alone, so the victim survives any number of hits. The
    // tests count the entries of hits to tell whether a collision hurt.
    void Damage(zkEntity* inflictor, zkEntity*, const zkVec3& dir, const char* damageDefName, float scale,
                int) override {
        hits.push_back(scale);
        lastInflictor = inflictor;
        lastDir = dir;
        lastDef = damageDefName;
    }
    std::vector<float> hits;
    zkEntity* lastInflictor = nullptr;
    zkVec3 lastDir = vec3Zero;
    std::string lastDef;
};

// Shared by the ListeningProp objects and emptied in SetUp, so the order of entries is the order
// of bounces within one test.
std::vector<int> startedChannels;

// A prop whose sounds always start; it notes their channels.
class ListeningProp : public wqMoveable {
    ZK_CLASS_PROTOTYPE(ListeningProp)

public:
    void Spawn() {}
    void Save(zkSaveGame*) const {}
    void Restore(zkRestoreGame*) {}
    // Other sounds are let through unrecorded, so that only bounces count in the channel sequence.
    bool StartSound(const char* soundName, int channel, int, bool, int*) override {
        if (std::string(soundName) == "snd_bounce") {
            startedChannels.push_back(channel);
        }
        return true;
    }
};

}  // namespace

ZK_CLASS_DECLARATION(zkEntity, PropHitNotes)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqMoveable, ListeningProp)
ZK_END_CLASS

namespace {

using propstest::PropsWorld;

class GameMoveables : public PropsWorld {
protected:
    // The drop and debris definitions carry a fixed "name", which is how the tests find those
    // entities after the prop has spawned them.
    void SetUp() override {
        PropsWorld::SetUp();
        decls.AddDefinitions(
            "entityDef prop_damage { \"damage\" \"10\" }\n"
            "entityDef prop_hover { \"spawnclass\" \"wqBindController\" }\n"
            "entityDef prop_drop { \"spawnclass\" \"PropHitNotes\" \"name\" \"dropped\" }\n"
            "entityDef prop_debris { \"spawnclass\" \"wqDebrisSpawner\" \"name\" \"debris\" }\n"
            "entityDef func_fx { \"spawnclass\" \"wqEntityFx\" }\n");
        startedChannels.clear();
    }

    // Tests that spawn several props pass their own names, because lookups such as Exists and
    // FindEntity go by name.
    wqMoveable* Prop(const Keys& keys, const char* name = "crate") { return SpawnProp<wqMoveable>(keys, name); }

    // A contact below the prop's origin, against the entity, hit with the velocity.
    static traceResult_t Contact(const wqMoveable* prop, const zkEntity* hit, const zkMaterial* material = nullptr) {
        // Starts zeroed, so fields not set below are zero. With the normal pointing up and the
        // point 8 units under the origin, a negative z velocity closes on the contact and a
        // positive one leaves it.
        traceResult_t trace{};
        trace.fraction = 0.5f;
        trace.c.normal.Set(0, 0, 1);
        trace.c.point = prop->GetPhysics()->GetOrigin() - zkVec3(0, 0, 8);
        // A null hit stands for the world, which has no damage to take.
        trace.c.entityNum = hit != nullptr ? hit->entityNumber : WORLD_ENTITY_NUMBER;
        trace.c.material = material;
        return trace;
    }

    // Runs the prop's frames until it rests on what is below it.
    static void Settle(zkEntity* prop) {
        // The limit of 600 frames turns a prop that keeps moving into a failed check instead of an
        // endless loop. Only Think is called here, so queued events stay waiting.
        for (int frames = 0; frames < 600 && !prop->IsAtRest(); frames++) {
            gameLocal.previousTime = gameLocal.time;
            gameLocal.time += zkPhysics::PHYSICS_FRAME_MSEC;
            prop->Think();
        }
        ASSERT_TRUE(prop->IsAtRest());
    }
};

TEST_F(GameMoveables, DurationFadesOutAndRemovesWhileRemoveTimeOnlyCountsAlone) {
    // The fade is placed so that it ends at the duration: 10 s with a 3 s fade starts at 7000 ms.
    // A fade longer than the duration is cut to it, so 20 s becomes 10000 ms from the start. A
    // fade time of 0 turns off both the fade and the removal. "removeTime" counts only without a
    // duration and without "removeOnCollision".
    const struct {
        const char* duration;
        const char* fadeOut;
        const char* removeTime;
        const char* removeOnCollision;
        int fadeAt;      // ms after spawn, -1 none
        int fadeLength;  // ms
        int removedAt;   // ms after spawn, -1 stays
    } cases[] = {
        {"10", "3", "0", "0", 7000, 3000, 10000}, {"10", "20", "0", "0", 0, 10000, 10000},
        {"10", "0", "0", "0", -1, 0, -1},         {"0", "0", "4", "0", -1, 0, 4000},
        {"10", "3", "4", "0", 7000, 3000, 10000}, {"0", "0", "4", "1", -1, 0, -1},
    };
    int index = 0;
    for (const auto& c : cases) {
        const std::string name = "timed" + std::to_string(index++);
        // The cases run one after another on the same clock, so their times are counted from here
        // and not from zero.
        const int born = gameLocal.time;
        wqMoveable* prop = Prop({{"duration", c.duration},
                                 {"fadeouttime", c.fadeOut},
                                 {"removeTime", c.removeTime},
                                 {"removeOnCollision", c.removeOnCollision},
                                 {"origin", "-100 100 -100"}},
                                name.c_str());
        // Reads the value from a copy of the fade; a prop that has not begun to fade stands at
        // full strength.
        EXPECT_FLOAT_EQ(zkInterpolate<float>(prop->GetFade()).ValueAt(static_cast<float>(born)), 1.0f) << name;
        EXPECT_EQ(Queued(prop, EV_WqFadedebris), c.fadeAt >= 0 ? 1 : 0) << name;
        if (c.fadeAt >= 0) {
            // Events run on the 16 ms frame that reaches their time.
            RunUntil(born + c.fadeAt + zkPhysics::PHYSICS_FRAME_MSEC);
            // The start is stamped when the event runs, not when it was due, so it may lie up to
            // one frame late.
            EXPECT_GE(static_cast<int>(prop->GetFade().startTime), born + c.fadeAt) << name;
            EXPECT_LE(static_cast<int>(prop->GetFade().startTime), born + c.fadeAt + zkPhysics::PHYSICS_FRAME_MSEC)
                << name;
            EXPECT_EQ(static_cast<int>(prop->GetFade().duration), c.fadeLength) << name;
            EXPECT_FLOAT_EQ(prop->GetFade().endValue, 0.01f) << name;
            EXPECT_NE(prop->thinkFlags & THINK_TICKER, 0) << name << ": the fade runs on the ticker";
            // Half way through, the fade modifier stands half way from 1 to 0.01.
            RunUntil(born + c.fadeAt + c.fadeLength / 2);
            // Called by hand so that the material parms match the current time before they are
            // read.
            prop->Ticker();
            EXPECT_FLOAT_EQ(prop->GetRenderEntity()->materialParms[9], 1.0f) << name;
            // Half way between 1 and 0.01 is 0.505. The tolerance covers the late start: 16 ms of
            // a 3000 ms fade shifts the value by about 0.005.
            EXPECT_NEAR(prop->GetRenderEntity()->materialParms[10], 0.505f, 0.01f) << name;
        }
        if (c.removedAt >= 0) {
            // Brackets the removal to a single frame: still there one frame before, gone at the
            // time itself.
            RunUntil(born + c.removedAt - zkPhysics::PHYSICS_FRAME_MSEC);
            EXPECT_TRUE(Exists(name.c_str())) << name << " is removed early";
            RunUntil(born + c.removedAt);
            EXPECT_FALSE(Exists(name.c_str())) << name << " outlives its time";
        } else {
            // 12 s is beyond the latest removal in the table, so a prop still present here was not
            // merely waiting.
            RunUntil(born + 12000);
            EXPECT_TRUE(Exists(name.c_str())) << name;
        }
    }
}

TEST_F(GameMoveables, CollisionDamageNeedsClosingSpeedAboveTheDropSpeedAndWaitsHalfASecond) {
    auto* victim = static_cast<PropHitNotes*>(gameLocal.SpawnEntityType(PropHitNotes::Type, nullptr));
    wqMoveable* prop = Prop({{"def_damage", "prop_damage"}, {"collideDist_min", "100"}, {"origin", "0 100 0"}});
    // The speed reached by falling "collideDist_min" units from rest: the fall takes sqrt(2 *
    // distance / gravity) seconds, and multiplying by gravity gives the speed.
    const float dropSpeed = std::sqrt(2.0f * 100.0f / DEFAULT_GRAVITY) * DEFAULT_GRAVITY;
    EXPECT_NEAR(prop->GetMinDamageSpeed(), dropSpeed, 0.01f);

    struct hit_t {
        float vz;  // the prop's own vertical speed; the contact lies below it
        int after;  // ms since the previous hit
        bool hurts;
    };
    // Hits that do not hurt leave the waiting time alone, which is why the third can follow at
    // once. After it, 400 ms is too soon, but the further 116 ms make 516 and pass the half
    // second.
    const hit_t hits[] = {
        {-(dropSpeed - 5.0f), 1000, false},  // too slow
        {+600.0f, 0, false},                  // moving away from the contact
        {-(dropSpeed + 5.0f), 0, true},
        {-900.0f, 400, false},                // within half a second of the last damage
        {-900.0f, 116, true},
    };
    size_t expected = 0;
    for (const hit_t& h : hits) {
        gameLocal.time += h.after;
        prop->GetRigidBody().SetLinearVelocity(zkVec3(0, 0, h.vz));
        // Collide returns false for hits that hurt as well as for those that do not, so the damage
        // has to be read from the victim.
        EXPECT_FALSE(prop->Collide(Contact(prop, victim), zkVec3(0, 0, h.vz)));
        expected += h.hurts ? 1 : 0;
        ASSERT_EQ(victim->hits.size(), expected) << "speed " << h.vz;
    }
    EXPECT_EQ(victim->lastInflictor, prop);
    EXPECT_EQ(victim->lastDef, "prop_damage");
    // The damage pushes the victim the way the prop was moving, here straight down.
    EXPECT_FLOAT_EQ(victim->lastDir.z, -1.0f);
    EXPECT_EQ(prop->GetNextDamageTime(), gameLocal.time + 500);

    // The closing speed counts the other's motion along the contact normal.
    const zkVec3 origin(0, 0, 0);
    const zkVec3 below(0, 0, -8);
    // The prop falls at 50 while the victim below rises at 100, so they close at 150. In the next
    // case both fall and the prop gains on the victim by 150 - 100 = 50.
    EXPECT_FLOAT_EQ(prop->ClosingSpeed(victim, below, zkVec3(0, 0, 100), origin, zkVec3(0, 0, -50)), 150.0f);
    EXPECT_FLOAT_EQ(prop->ClosingSpeed(victim, below, zkVec3(0, 0, -100), origin, zkVec3(0, 0, -150)), 50.0f);
    // The prop itself moves away from the contact at 10, and that alone makes the result 0,
    // although the victim comes up much faster.
    EXPECT_FLOAT_EQ(prop->ClosingSpeed(victim, below, zkVec3(0, 0, 500), origin, zkVec3(0, 0, 10)), 0.0f);
}

TEST_F(GameMoveables, BounceSoundsCycleFiveChannelsAtAVolumeOfTheImpactSpeed) {
    MaterialStorage plain;
    MaterialStorage quiet;
    const zkMaterial* floor = plain.WithFlags(0);
    const zkMaterial* noImpact = quiet.WithFlags(SURF_NOIMPACT);
    auto* prop = SpawnProp<ListeningProp>({{"origin", "0 100 0"}}, "bouncer");
    VolumeEmitter emitter;
    // Put in place by hand so that the volume set for a bounce can be read back from the emitter.
    prop->refSound.referenceSound = &emitter;

    // Each of these three bounces fails on one condition alone: the first is too slow, the second
    // hits a noimpact surface, the third has no material.
    prop->Collide(Contact(prop, nullptr, floor), zkVec3(0, 0, -20));
    prop->Collide(Contact(prop, nullptr, noImpact), zkVec3(0, 0, -300));
    prop->Collide(Contact(prop, nullptr, nullptr), zkVec3(0, 0, -300));
    EXPECT_TRUE(startedChannels.empty()) << "slow, noimpact and material-less bounces are silent";
    // A silent bounce must not use up a channel, or the sequence checked below would start later.
    EXPECT_EQ(prop->GetBounceChannel(), 0);

    for (int i = 0; i < 7; i++) {
        prop->Collide(Contact(prop, nullptr, floor), zkVec3(0, 0, -335));
    }
    // Seven bounces show the wrap: after channel 5 comes 1 again, not 0, which is only the value
    // before the first bounce.
    EXPECT_EQ(startedChannels, (std::vector<int>{1, 2, 3, 4, 5, 1, 2}));
    // An impact at 335 lies half way up the speed range, giving 0.05 + 0.95 * 0.5 = 0.525 of full
    // volume, which is then lowered by 3 dB.
    const float expected = DBToLinear(LinearToDB(0.05f + 0.95f * 0.5f) - 3.0f);
    EXPECT_NEAR(emitter.lastVolume, LinearToDB(expected), 1e-3f);
    EXPECT_EQ(emitter.lastChannel, 2);
    // The emitter is a local that ends with this function while the prop lives on until teardown,
    // so the pointer has to be taken back.
    prop->refSound.referenceSound = nullptr;
}

TEST_F(GameMoveables, WalkersFasterThanFiftyKickARestingWalkThroughPropAside) {
    wqMoveable* prop = Prop({{"walkthrough", "1"}, {"origin", "-60 100 -110"}}, "walkthrough");
    EXPECT_EQ(prop->GetPhysics()->GetContents(), wqMoveable::WALKTHROUGH_CONTENTS);
    EXPECT_EQ(prop->GetPhysics()->GetClipMask(), wqMoveable::WALKTHROUGH_CLIPMASK);
    // The kick applies only to a prop at rest, so it has to land and settle before the first
    // touch.
    Settle(prop);
    wqMoveable* walker = Prop({{"origin", "-100 60 -110"}}, "walker");
    traceResult_t trace{};

    // Any entity with a velocity can play the walker; here it is a second moveable whose speed is
    // set by hand, 40 being below the limit of 50.
    walker->GetRigidBody().SetLinearVelocity(zkVec3(40, 0, 0));
    prop->ProcessEvent(&EV_Touch, walker, &trace);
    EXPECT_EQ(prop->GetPhysics()->GetLinearVelocity(), vec3Zero) << "a walker at 40 kicks nothing";

    walker->GetRigidBody().SetLinearVelocity(zkVec3(100, 0, 0));
    prop->ProcessEvent(&EV_Touch, walker, &trace);
    const zkVec3 kicked = prop->GetPhysics()->GetLinearVelocity();
    // 100 * 1.5 = 150. The checks below leave the exact direction open and pin only its shape:
    // some forward, more sideways, a little up.
    EXPECT_NEAR(kicked.Length(), 150.0f, 0.5f) << "one and a half times the walker's speed";
    EXPECT_GT(kicked.x, 0.0f) << "forward along the walker's motion";
    EXPECT_GT(std::fabs(kicked.y), std::fabs(kicked.x)) << "mostly to a side";
    EXPECT_GT(kicked.z, 0.0f) << "slightly upward";

    // Moving now, the prop ignores the next walker.
    walker->GetRigidBody().SetLinearVelocity(zkVec3(0, 300, 0));
    prop->ProcessEvent(&EV_Touch, walker, &trace);
    // Compared exactly, since even a small added push would mean that the touch was not ignored.
    EXPECT_EQ(prop->GetPhysics()->GetLinearVelocity(), kicked);

    // Without the "walkthrough" key the prop keeps ordinary solid contents.
    wqMoveable* solid = Prop({{"origin", "60 100 -100"}}, "solid");
    EXPECT_EQ(solid->GetPhysics()->GetContents(), CONTENTS_SOLID);
}

TEST_F(GameMoveables, PushesFromAIAreIgnoredOnlyWhenTheKeySaysSo) {
    zkEntity* monster = SpawnClass("monster", "zkAI", zkVec3(100, -100, -100));
    ASSERT_TRUE(monster != nullptr && monster->IsType(zkAI::Type));
    zkEntity* other = gameLocal.SpawnEntityType(PropHitNotes::Type, nullptr);
    const zkVec3 impulse(0, 4000, 0);
    for (const char* flag : {"0", "1"}) {
        // The two props stand 120 units apart, so the one from the first round does not get in the
        // way of the second.
        const float x = flag[0] == '1' ? 60.0f : -60.0f;
        wqMoveable* prop = Prop({{"notPushableAI", flag}, {"origin", zkVec3(x, -60, -110).ToString()}},
                                (std::string("pushed") + flag).c_str());
        Settle(prop);
        // No frame runs between the push and the check, so the velocity read is the direct result
        // of the impulse.
        prop->ApplyImpulse(monster, 0, prop->GetPhysics()->GetOrigin(), impulse);
        const bool ignoresAI = flag[0] == '1';
        EXPECT_EQ(prop->GetPhysics()->GetLinearVelocity().y > 0.0f, !ignoresAI) << flag;
        // Tells most for the prop with the key set: it is still at rest after the monster's push,
        // so the speed seen here can come only from this one.
        prop->ApplyImpulse(other, 0, prop->GetPhysics()->GetOrigin(), impulse);
        EXPECT_GT(prop->GetPhysics()->GetLinearVelocity().y, 0.0f) << flag << ": other pushes always move it";
    }
}

TEST_F(GameMoveables, HoveringBobsTheControllerAroundThePointUntilUnhovered) {
    wqMoveable* bare = Prop({{"origin", "-100 -100 0"}}, "bare");
    // With no "def_hoverController" each of the three hover events must warn and do nothing more,
    // leaving neither a controller nor a queued move behind.
    bare->ProcessEvent(&EV_WqUnhover);
    EXPECT_TRUE(WarnedWith("Event_Unhover: Tried to unhover with an invalid def_hoverController"));
    bare->ProcessEvent(&EV_WqHovermove);
    EXPECT_TRUE(WarnedWith("Event_HoverMove: Tried to hover move with an invalid def_hoverController"));
    const zkVec3 point(-100, -100, 40);
    bare->ProcessEvent(&EV_WqHoverTo, &point);
    EXPECT_TRUE(WarnedWith("Event_HoverTo: Tried to hover with an invalid def_hoverController"));
    EXPECT_EQ(bare->GetHoverController(), nullptr);
    EXPECT_EQ(Queued(bare, EV_WqHovermove), 0);

    wqMoveable* prop = Prop({{"origin", "0 0 0"}, {"def_hoverController", "prop_hover"}, {"hover_rotation", "2"}});
    const zkVec3 target(0, 0, 64);
    prop->ProcessEvent(&EV_WqHoverTo, &target);
    wqBindController* controller = prop->GetHoverController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetBoundEntity(), prop);
    EXPECT_TRUE(controller->IsTractorMode());
    // The controller is placed at the target at once; the prop is bound to it and is drawn there
    // afterwards.
    EXPECT_EQ(controller->GetPhysics()->GetOrigin(), target);
    // "hover_rotation" spins it equally about the three axes.
    const zkVec3 spin = prop->GetPhysics()->GetAngularVelocity();
    EXPECT_GT(spin.x, 0.0f);
    EXPECT_FLOAT_EQ(spin.x, spin.y);
    EXPECT_FLOAT_EQ(spin.x, spin.z);
    // The bob runs along the line from the point to the prop.
    EXPECT_EQ(prop->GetHoverDirection(), zkVec3(0, 0, -1));

    const float amplitude = 0.1f * 16.0f;
    for (int step = 0; step < 3; step++) {
        RunUntil(gameLocal.time + 100);
        // The phase comes from the game clock itself, not from the start of the hover, with a
        // cycle of 2000 ms. At 500 ms into a cycle the sine is 1 and the controller is 1.6 units
        // below the target.
        const float phase = static_cast<float>(gameLocal.time % 2000) / 2000.0f * zkMath::TWO_PI;
        const zkVec3 expected = target + zkVec3(0, 0, -1) * (std::sin(phase) * amplitude);
        EXPECT_NEAR((controller->GetPhysics()->GetOrigin() - expected).Length(), 0.0f, 1e-3f) << step;
        // Each move queues the next one, so exactly one must be waiting; two would mean that the
        // chain had been started twice.
        EXPECT_EQ(Queued(prop, EV_WqHovermove), 1);
    }
    // A second hoverTo reuses the controller with the new point.
    const zkVec3 next(0, 32, 64);
    prop->ProcessEvent(&EV_WqHoverTo, &next);
    // The same pointer shows that no second controller was spawned; a new one would leave the
    // first behind.
    EXPECT_EQ(prop->GetHoverController(), controller);
    EXPECT_EQ(prop->GetHoverPosition(), next);

    prop->ProcessEvent(&EV_WqUnhover);
    // Unhovering lets go at once: the controller is forgotten, the pending move is cancelled and
    // the prop is unbound. Only the controller's own removal waits for the event queue.
    EXPECT_EQ(prop->GetHoverController(), nullptr);
    EXPECT_EQ(Queued(prop, EV_WqHovermove), 0);
    EXPECT_EQ(controller->GetBoundEntity(), nullptr);
    // Taken while the controller still exists; afterwards the pointer may not be used, but the
    // handle can still be asked.
    const int controllerHandle = gameLocal.HandleOf(controller);
    zkEvent::ServiceEvents();
    EXPECT_EQ(gameLocal.EntityForHandle(controllerHandle), nullptr) << "the controller is removed";

    wqMoveable* still = Prop({{"origin", "50 50 0"}, {"def_hoverController", "prop_hover"}, {"hover_freq", "0"}},
                             "still");
    still->ProcessEvent(&EV_WqHoverTo, &target);
    RunUntil(gameLocal.time + 100);
    // A "hover_freq" of 0 leaves out the repeating move, yet the controller is still created and
    // holds the prop at the target.
    EXPECT_EQ(Queued(still, EV_WqHovermove), 0) << "no frequency, no bobbing";
    ASSERT_NE(still->GetHoverController(), nullptr);
    EXPECT_EQ(still->GetHoverController()->GetPhysics()->GetOrigin(), target) << "the controller still holds it";
    EXPECT_EQ(still->GetHoverController()->GetBoundEntity(), still);
    EXPECT_EQ(still->GetPhysics()->GetAngularVelocity(), vec3Zero) << "no \"hover_rotation\", no spin";
}

TEST_F(GameMoveables, KilledOrBlockedPropsDropTheirItemAndGo) {
    // The third decimal of 10.004 is there on purpose: the drop's origin is written with two
    // decimals, and the check below compares the text.
    wqMoveable* prop = Prop({{"origin", "10.004 20 -110"}, {"health", "5"}, {"def_drop", "prop_drop"}}, "breakable");
    EXPECT_TRUE(prop->entityFlags.takedamage);
    prop->Killed(nullptr, nullptr, 5, vec3Zero, 0);
    // Damage and contents are switched off inside Killed, so the dying prop can neither be hurt
    // again nor block its drop in the time until the removal event runs.
    EXPECT_FALSE(prop->entityFlags.takedamage);
    EXPECT_EQ(prop->GetPhysics()->GetContents(), 0);
    zkEntity* dropped = gameLocal.FindEntity("dropped");
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(std::string(dropped->spawnArgs.GetString("origin")),
              std::string(prop->GetPhysics()->GetOrigin().ToString(2)));
    zkEvent::ServiceEvents();
    EXPECT_FALSE(Exists("breakable"));

    wqMoveable* crushed = Prop({{"origin", "50 20 -110"}}, "crushed");
    EXPECT_FALSE(crushed->entityFlags.takedamage) << "no health, no damage";
    crushed->BlockedByMover(prop);
    zkEvent::ServiceEvents();
    EXPECT_FALSE(Exists("crushed"));
}

TEST_F(GameMoveables, TheFlyingEffectRidesUntilTheFirstImpactAndHardImpactsLeaveEffectsAtTheContact) {
    wqMoveable* prop = Prop({{"origin", "0 0 -110"}, {"fx_collide", "fx/thud"}}, "flier");
    // What spawning does with a known "fx_fly" effect.
    prop->ProcessEvent(&EV_Projectile_SpawnFxFlyLocal, "fx/trail");
    zkEntity* fly = prop->GetFlyFx();
    ASSERT_NE(fly, nullptr);
    EXPECT_STREQ(fly->spawnArgs.GetString("fx"), "fx/trail");
    EXPECT_EQ(fly->GetBindMaster(), prop) << "the trail flies with the prop";
    // Kept so that the trail's removal can be checked at the end, when its pointer is no longer
    // usable.
    const int flyHandle = gameLocal.HandleOf(fly);
    // Filters by effect name, since the trail is an effect entity too and would otherwise be
    // counted.
    const auto thuds = [] {
        int count = 0;
        for (const zkEntity* effect : EffectEntities()) {
            count += std::string(effect->spawnArgs.GetString("fx")) == "fx/thud" ? 1 : 0;
        }
        return count;
    };
    // The first impact leaves an effect and starts a wait of one second. The one at 2500 comes too
    // early; at 3001 the wait is over, but 40 is too slow. That slow impact starts no new wait, so
    // the fast one at the same time brings the count to 2.
    const struct {
        int time;
        float speed;
        int effects;
    } impacts[] = {
        {2000, 300.0f, 1},
        {2500, 300.0f, 1},  // within a second of the last
        {3001, 40.0f, 1},   // too slow
        {3001, 300.0f, 2},
    };
    for (const auto& impact : impacts) {
        SCOPED_TRACE(impact.time);
        gameLocal.time = impact.time;
        const traceResult_t trace = Contact(prop, nullptr);
        EXPECT_FALSE(prop->Collide(trace, zkVec3(0, 0, -impact.speed)));
        EXPECT_EQ(thuds(), impact.effects);
    }
    const std::vector<zkEntity*> effects = EffectEntities();
    const zkEntity* thud = effects.back();
    // The effect sits at the contact point, 8 units under the prop's origin, and is not bound to
    // the prop, so it stays there when the prop moves on.
    EXPECT_EQ(thud->GetPhysics()->GetOrigin(), Contact(prop, nullptr).c.point);
    EXPECT_EQ(thud->GetBindMaster(), nullptr);
    EXPECT_EQ(prop->GetFlyFx(), nullptr) << "the first impact ends the trail";
    zkEvent::ServiceEvents();
    // The prop drops its pointer to the trail at the impact; the entity itself goes when the
    // events are serviced.
    EXPECT_EQ(gameLocal.EntityForHandle(flyHandle), nullptr);
}

TEST_F(GameMoveables, AKilledPropLeavesItsDebrisWhereItWasAndMovingAsItMoved) {
    wqMoveable* prop = Prop({{"origin", "12 -8 -100"}, {"health", "5"}, {"def_debrisspawner", "prop_debris"}},
                            "crumbling");
    // Set before the death, because the debris takes over the velocity the prop has at that
    // moment.
    prop->GetRigidBody().SetLinearVelocity(zkVec3(30, 0, 0));
    // Copied beforehand, so the comparison does not depend on what dying does to the prop.
    const zkVec3 origin = prop->GetPhysics()->GetOrigin();
    prop->Killed(nullptr, nullptr, 5, vec3Zero, 0);
    zkEntity* found = gameLocal.FindEntity("debris");
    ASSERT_TRUE(found != nullptr && found->IsType(wqDebrisSpawner::Type));
    auto* debris = static_cast<wqDebrisSpawner*>(found);
    // Origin and velocity reach the spawner as text keys with two decimals, so they are compared
    // as strings.
    EXPECT_STREQ(debris->spawnArgs.GetString("origin"), origin.ToString(2));
    EXPECT_STREQ(debris->spawnArgs.GetString("velocity"), zkVec3(30, 0, 0).ToString(2));
    EXPECT_EQ(debris->GetSourceEntity(), prop) << "the spawner is set off by the dying prop";
    zkEvent::ServiceEvents();
    // The removal event takes the prop alone; the spawner it left behind goes on existing.
    EXPECT_FALSE(Exists("crumbling"));
    EXPECT_TRUE(Exists("debris"));
}

TEST_F(GameMoveables, SavedFieldsComeBackInOrderAndPlayOn) {
    auto* victim = static_cast<PropHitNotes*>(gameLocal.SpawnEntityType(PropHitNotes::Type, nullptr));
    wqMoveable* prop = Prop({{"origin", "0 0 0"},
                             {"def_damage", "prop_damage"},
                             {"collideDist_min", "30"},
                             {"notPushableAI", "1"},
                             {"def_hoverController", "prop_hover"}},
                            "saved");
    // Moves the channel from 0 to 2, a value a freshly spawned prop would not have, so a field
    // that was not restored shows up.
    prop->NextBounceChannel();
    prop->NextBounceChannel();
    gameLocal.time += 1000;
    prop->GetRigidBody().SetLinearVelocity(zkVec3(0, 0, -900));
    // The hit at 900 is above the damage speed, so it sets the next damage time to half a second
    // from now, another value worth saving.
    prop->Collide(Contact(prop, victim), zkVec3(0, 0, -900));
    prop->ProcessEvent(&EV_WqFadedebris, 2.5f);
    const zkVec3 point(0, 0, 64);
    prop->ProcessEvent(&EV_WqHoverTo, &point);
    // The expected values are copied out before loading; from then on the old pointers are not
    // used and the prop is looked up by name.
    const float minSpeed = prop->GetMinDamageSpeed();
    const int nextDamage = prop->GetNextDamageTime();
    const float fadeStart = prop->GetFade().startTime;

    ASSERT_EQ(SaveAndLoad(), "");
    zkEntity* found = gameLocal.FindEntity("saved");
    ASSERT_TRUE(found != nullptr && found->IsType(wqMoveable::Type));
    auto* back = static_cast<wqMoveable*>(found);
    EXPECT_FLOAT_EQ(back->GetMinDamageSpeed(), minSpeed);
    EXPECT_EQ(back->GetBounceChannel(), 2);
    EXPECT_EQ(back->GetNextDamageTime(), nextDamage);
    EXPECT_TRUE(back->IsNotPushableAI());
    EXPECT_FALSE(back->RemovesOnCollision());
    EXPECT_FLOAT_EQ(back->GetFade().startTime, fadeStart);
    // The event was given 2.5 seconds, and the fade holds milliseconds.
    EXPECT_FLOAT_EQ(back->GetFade().duration, 2500.0f);
    EXPECT_FLOAT_EQ(back->GetFade().endValue, 0.01f);
    EXPECT_EQ(back->GetHoverPosition(), point);
    EXPECT_EQ(back->GetHoverDirection(), zkVec3(0, 0, -1));
    wqBindController* controller = back->GetHoverController();
    ASSERT_NE(controller, nullptr);
    // The link must hold in both directions: the loaded prop knows its controller, and the
    // controller is bound to the loaded prop.
    EXPECT_EQ(controller->GetBoundEntity(), back);

    // The loaded prop plays on: the next channel, the bob and the fade.
    EXPECT_EQ(back->NextBounceChannel(), 3);
    RunUntil(gameLocal.time + 100);
    const float phase = static_cast<float>(gameLocal.time % 2000) / 2000.0f * zkMath::TWO_PI;
    const zkVec3 expected = point + zkVec3(0, 0, -1) * (std::sin(phase) * 1.6f);
    // The bob goes on only if the queued move was restored with the prop, together with the point
    // and the direction it uses.
    EXPECT_NEAR((controller->GetPhysics()->GetOrigin() - expected).Length(), 0.0f, 1e-3f);
    back->Ticker();
    const float elapsed = static_cast<float>(gameLocal.time) - fadeStart;
    // The fade continues from its old start instead of beginning again. At 100 ms after that
    // start, for example, the value is 1 - 0.99 * 100 / 2500 = 0.9604.
    EXPECT_NEAR(back->GetRenderEntity()->materialParms[10], 1.0f + (0.01f - 1.0f) * elapsed / 2500.0f, 1e-3f);
}

}  // namespace
