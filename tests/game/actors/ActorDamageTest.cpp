// Actor damage: zones and their scales, the damage formula with its
// immunities, death by removal, gibbing or a push, pain with its debounce,
// threshold, sounds and zone animations, and the ragdoll: its start, the
// test that frees it from a wall or gives it up, and saves mid-ragdoll.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/entity/EntityEventDefs.h"
#include "game/GameCVars.h"
#include "game/physics/Push.h"
#include "game/world/Light.h"
#include "game/world/Trigger.h"
#include "game/gamesys/Event.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/zones/GravityZones.h"
#include "tests/game/actors/ActorDamageFixture.h"

namespace actortest {
// Registers the class under the name that the hurt_probe definition gives as its spawnclass, which
// is what lets SpawnHurt cast the spawned entity to HurtProbe. The event table is empty, so events
// such as enablePain are handled by the classes above it.
ZK_CLASS_DECLARATION(ActorProbe, HurtProbe)
ZK_END_CLASS
}  // namespace actortest

namespace {

using actortest::HurtProbe;
using actortest::HurtWorld;

// Head hits count double and leg hits half. The waist is left out of both zones, so it serves as
// the joint that exists on the model but belongs to no zone.
const HurtWorld::Keys ZONED_KEYS = {{"damage_zone head", "head eye"},
                                    {"damage_zone legs", "hip1 knee1 ankle1 foot1 hip2 knee2 ankle2 foot2"},
                                    {"damage_scale head", "2"},
                                    {"damage_scale legs", "0.5"}};

// Turns a joint name into the handle that Damage, Pain and the zone lookups take as a hit
// location. A hit without a location is passed as -1 instead.
int Joint(HurtProbe* actor, const char* name) { return actor->GetAnimator()->GetJointHandle(name); }

TEST_F(HurtWorld, ZoneKeysNameTheirJointsAndScaleKeysScaleTheZone) {
    HurtProbe* actor = SpawnHurt(ZONED_KEYS);
    EXPECT_STREQ(actor->GetDamageGroup(Joint(actor, "eye")), "head");
    EXPECT_STREQ(actor->GetDamageGroup(Joint(actor, "knee2")), "legs");
    // A joint outside the zones, a negative handle and a handle past the last joint must all give
    // the empty name. The lookup therefore has to check its range before it indexes by joint.
    EXPECT_STREQ(actor->GetDamageGroup(Joint(actor, "waist")), "");
    EXPECT_STREQ(actor->GetDamageGroup(-1), "");
    EXPECT_STREQ(actor->GetDamageGroup(1000), "");
    // The scaled value is rounded up, not cut off, so a small hit on a halved zone still costs
    // something: 3 * 0.5 = 1.5 becomes 2.
    EXPECT_EQ(actor->GetDamageForLocation(3, Joint(actor, "knee1")), 2) << "ceil(1.5)";
    EXPECT_EQ(actor->GetDamageForLocation(3, Joint(actor, "head")), 6);
    EXPECT_EQ(actor->GetDamageForLocation(3, Joint(actor, "waist")), 3);
    EXPECT_EQ(actor->GetDamageForLocation(3, -1), 3);
}

// The zone is "head" and the scale key says "Head", so the scale of 4 finds no zone and a hit of 5
// stays 5 instead of becoming 20. The damage definition names in the immunity keys, by contrast,
// match in any case.
TEST_F(HurtWorld, AScaleKeyMatchesTheZoneNameCaseSensitively) {
    HurtProbe* actor = SpawnHurt({{"damage_zone head", "head"}, {"damage_scale Head", "4"}});
    EXPECT_EQ(actor->GetDamageForLocation(5, Joint(actor, "head")), 5);
}

// One hit on a fresh actor. The keys are added to those of SpawnHurt, so health starts at 100
// unless a case sets it.
struct DamageCase {
    const char* name;
    HurtWorld::Keys keys;
    const char* damageDef;
    float scale;
    const char* joint;  // nullptr: no location
    // This also settles the expected number of deaths: zero or less means that Killed ran once.
    int expectedHealth;
};

TEST_F(HurtWorld, DamageIsTheDefsTimesTheScaleTimesTheMultiplierThenTheZone) {
    // The noscaling row shows the order of the factors: 10 * 2.0 from the event * 1.5 from the
    // spawn key = 30, leaving 70. The zone's 0.1 would have made it 3 and left 97. In the rows
    // with huge factors the product is far beyond an int, so it has to be limited before it is
    // converted, and health stops at -999. On the corpse at -999, subtracting the largest int
    // would overflow.
    const std::vector<DamageCase> cases = {
        {"plain", {}, "damage_test", 1.0f, nullptr, 90},
        {"event scale", {}, "damage_test", 0.5f, nullptr, 95},
        {"spawn multiplier", {{"damage_test", "2"}}, "damage_test", 1.0f, nullptr, 80},
        {"zone scale rounds up", ZONED_KEYS, "damage_three", 1.0f, "knee1", 98},
        {"zone scale doubles", ZONED_KEYS, "damage_test", 1.0f, "eye", 80},
        {"noscaling skips the zone only", {{"damage_unscaled", "1.5"}, {"damage_zone legs", "knee1"},
                                           {"damage_scale legs", "0.1"}},
         "damage_unscaled", 2.0f, "knee1", 70},
        {"immune", {{"immunity1", "DAMAGE_TEST"}}, "damage_test", 1.0f, nullptr, 100},
        {"immunity list ends at an empty value", {{"immunity1", ""}, {"immunity2", "damage_test"}}, "damage_test",
         1.0f, nullptr, 90},
        {"only damaged by another", {{"onlyDamagedBy", "damage_three"}}, "damage_test", 1.0f, nullptr, 100},
        {"only damaged by this one", {{"onlyDamagedBy", "damage_three"}, {"onlyDamagedBy2", "Damage_Test"}},
         "damage_test", 1.0f, nullptr, 90},
        {"crushed to the floor value", {}, CRUSH_DAMAGE_DEF, 1.0f, nullptr, -999},
        {"a script's huge scale", {}, "damage_test", 1e30f, nullptr, -999},
        {"a huge spawn multiplier", {{"damage_test", "1e30"}}, "damage_test", 1.0f, nullptr, -999},
        {"a huge zone scale", {{"damage_zone head", "head"}, {"damage_scale head", "1e30"}}, "damage_test", 1.0f,
         "head", -999},
        {"the most damage on a corpse", {{"health", "-999"}}, "damage_most", 1.0f, nullptr, -999},
        {"no damage", {}, "damage_none", 1.0f, nullptr, 100},
    };
    int n = 0;
    for (const DamageCase& c : cases) {
        HurtWorld::Keys keys = c.keys;
        // The earlier victims stay in the map while the loop goes on, so every case spawns its
        // actor under a name of its own.
        keys.push_back({"name", "victim" + std::to_string(n++)});
        HurtProbe* actor = SpawnHurt(keys);
        const int location = c.joint != nullptr ? Joint(actor, c.joint) : -1;
        actor->Damage(nullptr, nullptr, zkVec3(1, 0, 0), c.damageDef, c.scale, location);
        EXPECT_EQ(actor->health, c.expectedHealth) << c.name;
        // This holds for the immune and zero-damage rows too: the time is set even when health
        // does not change.
        EXPECT_EQ(actor->lastDamageTime, gameLocal.time) << c.name << ": every hit that gets in is stamped";
        // The corpse that starts at -999 is counted as well, so Killed is called for a hit on an
        // actor that was already dead.
        EXPECT_EQ(actor->kills, c.expectedHealth <= 0 ? 1 : 0) << c.name;
    }
}

TEST_F(HurtWorld, AnActorThatTakesNoDamageIgnoresEvenUnknownDefs) {
    HurtProbe* actor = SpawnHurt();
    actor->entityFlags.takedamage = false;
    // No game time is -1, so a stamp written by the hit could not be mistaken for the old value.
    actor->lastDamageTime = -1;
    // The same definition name raises a game error on an actor that can be hurt. That nothing is
    // thrown here shows that takedamage is looked at before the definition is searched for.
    actor->Damage(nullptr, nullptr, vec3Zero, "no_such_def", 1.0f, -1);
    EXPECT_EQ(actor->health, 100);
    EXPECT_EQ(actor->lastDamageTime, -1);
}

TEST_F(HurtWorld, AnUnknownDamageDefIsAGameError) {
    HurtProbe* actor = SpawnHurt();
    try {
        actor->Damage(nullptr, nullptr, vec3Zero, "no_such_def", 1.0f, -1);
        // Reached only if Damage returns normally. ADD_FAILURE records the failure without
        // throwing, so the handler below does not run for it.
        ADD_FAILURE() << "no error";
    } catch (const zkException& error) {
        EXPECT_NE(std::string(error.error).find("Unknown damageDef 'no_such_def'"), std::string::npos)
            << error.error;
    }
}

TEST_F(HurtWorld, ARemovingDeathHidesTheActorAndRemovesItAtTheNextEvents) {
    HurtProbe* actor = SpawnHurt();
    // The number is noted while the actor exists. After the frame the object is gone, and only its
    // slot in the entity list may be looked at.
    const int number = actor->entityNumber;
    actor->Damage(nullptr, nullptr, vec3Zero, "damage_remove", 1.0f, -1);
    EXPECT_EQ(actor->kills, 1);
    EXPECT_TRUE(actor->IsHidden());
    // Removal waits for the event queue, so until then the actor has to stop colliding: it neither
    // blocks others nor is blocked itself.
    EXPECT_EQ(actor->GetPhysics()->GetContents(), 0);
    EXPECT_EQ(actor->GetPhysics()->GetClipMask(), 0);
    Frame();
    EXPECT_EQ(gameLocal.entities[number], nullptr);
}

TEST_F(HurtWorld, AGibbingDeathBelowTheGibHealthGibsAndDoesNotPush) {
    HurtProbe* low = SpawnHurt({{"name", "low"}, {"gibhealth", "-10"}, {"ragdoll", "walker"}});
    ASSERT_TRUE(low->StartRagdoll());
    low->health = 5;
    // The hit takes health from 5 to -495, well below the gib health of -10.
    low->Damage(nullptr, nullptr, zkVec3(0, 0, 1), "damage_gib", 1.0f, -1);
    EXPECT_TRUE(low->IsHidden()) << "gibbed";
    EXPECT_EQ(low->PushEndTime(), 0);

    HurtProbe* noGib = SpawnHurt({{"name", "nogib"}, {"ragdoll", "walker"}});
    ASSERT_TRUE(noGib->StartRagdoll());
    // Health falls to -400 here, so depth alone does not gib an actor whose gib health was not
    // set.
    noGib->Damage(nullptr, nullptr, zkVec3(0, 0, 1), "damage_gib", 1.0f, -1);
    EXPECT_FALSE(noGib->IsHidden()) << "gibhealth 0 never gibs";
}

TEST_F(HurtWorld, ACorpseAlreadyBelowTheGibHealthGibsBeforeAnythingElse) {
    HurtProbe* corpse = SpawnHurt({{"gibhealth", "-20"}, {"ragdoll", "walker"}});
    ASSERT_TRUE(corpse->StartRagdoll());
    // Health is below the gib health of -20 before the hit arrives. Damage has to test for this
    // first and return, or the 500 points would be taken and Killed would run a second time for
    // the same corpse.
    corpse->health = -50;
    corpse->lastDamageTime = -1;
    corpse->Damage(nullptr, nullptr, zkVec3(0, 0, 1), "damage_gib", 1.0f, -1);
    EXPECT_TRUE(corpse->IsGibbed());
    EXPECT_EQ(corpse->health, -50) << "no damage was taken";
    EXPECT_EQ(corpse->kills, 0) << "not killed again";
    EXPECT_EQ(corpse->lastDamageTime, -1) << "gibbed before the hit is stamped";
}

TEST_F(HurtWorld, AHarmlessHitPutsTheRagdollToRestAndWakesItsPhysics) {
    HurtProbe* actor = SpawnHurt({{"ragdoll", "walker"}});
    ASSERT_TRUE(actor->StartRagdoll());
    // A scale of 0 turns the 500 points into none. The actor survives, so the definition's push
    // keys have no effect, yet the hit still reaches the ragdoll's physics.
    actor->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_push", 0.0f, -1);
    EXPECT_EQ(actor->health, 100);
    EXPECT_TRUE(actor->Figure().GetPhysics()->IsAtRest());
    EXPECT_NE(actor->thinkFlags & THINK_PHYSICS, 0);
    EXPECT_EQ(actor->PushEndTime(), 0);
}

TEST_F(HurtWorld, ADeathOnAnActiveRagdollPushesItAlongTheHitForTheDefsTime) {
    HurtProbe* actor = SpawnHurt({{"ragdoll", "walker"}});
    ASSERT_TRUE(actor->StartRagdoll());
    const int head = Joint(actor, "head");
    // The direction has length 5 and is normalized before use: (0, 3, 4) becomes (0, 0.6, 0.8),
    // and the push of 3000 gives (0, 1800, 2400). A caller's vector length thus does not change
    // the strength.
    actor->Damage(nullptr, nullptr, zkVec3(0, 3, 4), "damage_push", 1.0f, head);
    EXPECT_EQ(actor->PushEndTime(), gameLocal.time + 200);
    EXPECT_NEAR(actor->PushVector().y, 3000.0f * 0.6f, 0.1f);
    EXPECT_NEAR(actor->PushVector().z, 3000.0f * 0.8f, 0.1f);
    EXPECT_EQ(actor->PushLocation(), head);

    const int endTime = actor->PushEndTime();
    // This hit comes in the same frame with another direction and no joint. The actor is already
    // dead, so the running push keeps its end time.
    actor->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_push", 1.0f, -1);
    EXPECT_EQ(actor->PushEndTime(), endTime) << "only the first hit pushes";

    // No frame runs between the two readings, so gravity and contacts cannot account for the
    // difference in velocity.
    const zkVec3 before = actor->GetPhysics()->GetLinearVelocity();
    actor->ApplyDeathPush();
    const zkVec3 pushed = actor->GetPhysics()->GetLinearVelocity();
    EXPECT_GT(pushed.z - before.z, 1.0f) << "the push lifts the corpse";
    // The push is over as soon as the game time is no longer below the end time. After that
    // ApplyDeathPush must leave the velocity exactly as it was.
    while (gameLocal.time < endTime) {
        Frame();
    }
    const zkVec3 after = actor->GetPhysics()->GetLinearVelocity();
    actor->ApplyDeathPush();
    EXPECT_EQ(actor->GetPhysics()->GetLinearVelocity(), after) << "the push time is over";
}

// A definition's push time is any int: the push lasts the longest period a game time may be given.
TEST_F(HurtWorld, AHugePushTimePushesForTheLongestPeriod) {
    HurtProbe* actor = SpawnHurt({{"ragdoll", "walker"}});
    ASSERT_TRUE(actor->StartRagdoll());
    // At time 0 the sum 0 + 2147483647 would still fit in an int. One frame makes the time
    // positive, so an unlimited sum would overflow to a negative end time and the push would be
    // over at once.
    Frame();
    ASSERT_GT(gameLocal.time, 0) << "a time that the push time would carry past the int range";
    actor->Damage(nullptr, nullptr, zkVec3(0, 0, 1), "damage_push_forever", 1.0f, -1);
    EXPECT_EQ(actor->PushEndTime(), gameLocal.time + MAX_PERIOD_MS);
    Frame();
    const zkVec3 before = actor->GetPhysics()->GetLinearVelocity();
    actor->ApplyDeathPush();
    EXPECT_GT(actor->GetPhysics()->GetLinearVelocity().z - before.z, 1.0f) << "still pushed a frame later";
}

// The same definition that pushes an active ragdoll is used here. The actor dies at -400, but with
// no figure running there is nothing to push and the end time stays 0.
TEST_F(HurtWorld, ADeathWithoutARagdollIsNotPushed) {
    HurtProbe* actor = SpawnHurt();
    actor->Damage(nullptr, nullptr, zkVec3(0, 0, 1), "damage_push", 1.0f, -1);
    EXPECT_EQ(actor->kills, 1);
    EXPECT_EQ(actor->PushEndTime(), 0);
}

// ---- pain ----

TEST_F(HurtWorld, PainSoundsFollowTheRemainingHealth) {
    // The values sit on both sides of each border, and a border value belongs to the more severe
    // sound: 76 is still small, 75 is medium, 50 is large and 25 is huge.
    const std::vector<std::pair<int, const char*>> cases = {
        {100, "snd_pain_small"}, {76, "snd_pain_small"}, {75, "snd_pain_medium"}, {51, "snd_pain_medium"},
        {50, "snd_pain_large"},  {26, "snd_pain_large"}, {25, "snd_pain_huge"},   {1, "snd_pain_huge"},
    };
    HurtProbe* actor = SpawnHurt();
    for (const auto& [health, key] : cases) {
        actor->health = health;
        actor->sounds.clear();
        // No game time passes between the cases, so without this the debounce started by the
        // previous call would swallow the next sound.
        actor->ClearPain();
        actor->Pain(nullptr, nullptr, 1, vec3Zero, -1);
        ASSERT_EQ(actor->sounds.size(), 1u) << health;
        EXPECT_EQ(actor->sounds[0].key, key) << health;
        EXPECT_EQ(actor->sounds[0].channel, 1) << health;
    }
}

TEST_F(HurtWorld, PainIsDebouncedByThePainDelay) {
    HurtProbe* actor = SpawnHurt({{"pain_delay", "0.5"}});
    EXPECT_TRUE(actor->Pain(nullptr, nullptr, 10, vec3Zero, -1));
    // The key is in seconds and the game clock in milliseconds, so 0.5 becomes 500.
    EXPECT_EQ(actor->PainDebounceTime(), gameLocal.time + 500);
    EXPECT_FALSE(actor->Pain(nullptr, nullptr, 10, vec3Zero, -1));
    EXPECT_EQ(actor->sounds.size(), 1u) << "no sound inside the debounce";
    const int until = actor->PainDebounceTime();
    while (gameLocal.time < until) {
        Frame();
    }
    EXPECT_TRUE(actor->Pain(nullptr, nullptr, 10, vec3Zero, -1));
    EXPECT_EQ(actor->sounds.size(), 2u);
}

TEST_F(HurtWorld, BelowTheThresholdPainOnlyMakesItsSound) {
    // With the threshold at 20, the hit of 25 chooses an animation and returns true, while the hit
    // of 10 returns false.
    HurtProbe* actor = SpawnHurt({{"pain_threshold", "20"}, {"damage_zone head", "head"}});
    EXPECT_TRUE(actor->Pain(nullptr, nullptr, 25, vec3Zero, Joint(actor, "head")));
    EXPECT_STREQ(actor->GetPainAnim(), "pain_head");
    // Clears the debounce but keeps the chosen animation, which is why pain_head can still be read
    // after the weak hit below.
    actor->ClearPain();
    actor->sounds.clear();
    EXPECT_FALSE(actor->Pain(nullptr, nullptr, 10, vec3Zero, -1));
    EXPECT_EQ(actor->sounds.size(), 1u);
    EXPECT_STREQ(actor->GetPainAnim(), "pain_head") << "the animation stays";
}

TEST_F(HurtWorld, DisabledOrPreventedPainPlaysTheSoundButChoosesNothing) {
    HurtProbe* actor = SpawnHurt();
    actor->ProcessEvent(Event("disablePain"));
    EXPECT_FALSE(actor->Pain(nullptr, nullptr, 10, vec3Zero, -1));
    EXPECT_EQ(actor->sounds.size(), 1u);
    actor->ProcessEvent(Event("enablePain"));
    actor->ProcessEvent(Event("preventPain"), 1.0f);
    // The first call has started a debounce, which would also make Pain return false, but without
    // a sound. Clearing it leaves the one-second prevention as the reason for the refusal, and
    // that prevention outlasts ClearPain.
    actor->ClearPain();
    EXPECT_FALSE(actor->Pain(nullptr, nullptr, 10, vec3Zero, -1));
    EXPECT_EQ(actor->sounds.size(), 2u);
}

// The prefix is set directly on the actor, and the joint picks the damage zone. Together they
// decide which animation names are tried.
struct PainAnimCase {
    const char* prefix;
    const char* zoneJoint;  // nullptr: no location
    const char* expected;
};

// Names are tried from the most exact down. With a zone, prefix_pain_zone comes first and then
// pain_zone; after those come prefix_pain and at last plain "pain". So crawl with a head hit takes
// pain_head although crawl_pain exists. The legs zone gets no zone animation at all, even though
// the model has pain_legs: run with a knee hit gives run_pain. Plain "pain" is returned without
// being in the model.
TEST_F(HurtWorld, ThePainAnimationIsChosenByPrefixAndZone) {
    // The model has pain_head, pain_legs, run_pain_head, run_pain and crawl_pain.
    const std::vector<PainAnimCase> cases = {
        {"", "eye", "pain_head"},     {"", "knee1", "pain"},         {"", nullptr, "pain"},
        {"run", "eye", "run_pain_head"}, {"crawl", "eye", "pain_head"}, {"run", "knee1", "run_pain"},
        {"run", nullptr, "run_pain"}, {"swim", nullptr, "pain"},     {"swim", "waist", "pain"},
    };
    HurtProbe* actor = SpawnHurt({{"damage_zone head", "head eye"}, {"damage_zone legs", "knee1"}});
    for (const PainAnimCase& c : cases) {
        actor->SetAnimPrefix(c.prefix);
        actor->ClearPain();
        const int location = c.zoneJoint != nullptr ? Joint(actor, c.zoneJoint) : -1;
        EXPECT_TRUE(actor->Pain(nullptr, nullptr, 10, vec3Zero, location));
        EXPECT_STREQ(actor->GetPainAnim(), c.expected) << c.prefix << " " << (c.zoneJoint ? c.zoneJoint : "-");
    }
}

TEST_F(HurtWorld, TheScriptReadsPainUntilAPainAnimationIsChosen) {
    HurtProbe* actor = SpawnHurt({{"damage_zone head", "head eye"}});
    // Nothing has hurt the actor yet, so its animation name is empty and the event has to answer
    // with the default name rather than an empty string.
    actor->ProcessEvent(Event("getPainAnim"));
    EXPECT_EQ(ReturnedString(), "pain");
    ASSERT_TRUE(actor->Pain(nullptr, nullptr, 10, vec3Zero, Joint(actor, "eye")));
    actor->ProcessEvent(Event("getPainAnim"));
    EXPECT_EQ(ReturnedString(), "pain_head");
}

TEST_F(HurtWorld, DamageDebugPrintsTheJointZoneAndAnimation) {
    HurtProbe* actor = SpawnHurt({{"damage_zone head", "head eye"}});
    {
        // The inner block ends the setting's life before the second call, so that call runs with
        // the debug print off.
        const ScopedCVarValue debug(g_debugDamage, 1);
        actor->Pain(nullptr, nullptr, 10, vec3Zero, Joint(actor, "eye"));
    }
    EXPECT_NE(Output().find("Damage: joint: 'eye', zone 'head', anim 'pain_head'"), std::string::npos) << Output();
    // Both the old output and the debounce have to go. The first line would otherwise still be
    // found, and a debounced Pain would print nothing whatever the setting was.
    TestHost().common.Clear();
    actor->ClearPain();
    actor->Pain(nullptr, nullptr, 10, vec3Zero, Joint(actor, "eye"));
    EXPECT_EQ(Output().find("Damage:"), std::string::npos);
}

TEST_F(HurtWorld, DamageThatHurtsButDoesNotKillRunsPain) {
    HurtProbe* actor = SpawnHurt({{"damage_zone head", "head"}});
    // The head zone has no scale key, so the full 10 points are taken. The actor lives, so Damage
    // hands the hit and its joint on to Pain, which picks the sound from the health after the hit:
    // 90 is above 75.
    actor->Damage(nullptr, nullptr, vec3Zero, "damage_test", 1.0f, Joint(actor, "head"));
    EXPECT_EQ(actor->health, 90);
    ASSERT_EQ(actor->sounds.size(), 1u);
    EXPECT_EQ(actor->sounds[0].key, "snd_pain_small");
    EXPECT_STREQ(actor->GetPainAnim(), "pain_head");
}

// ---- the ragdoll ----

TEST_F(HurtWorld, WithoutARagdollKeyThereIsNoRagdoll) {
    HurtProbe* actor = SpawnHurt({{"ragdoll", ""}});
    EXPECT_FALSE(actor->Figure().IsLoaded());
    EXPECT_FALSE(actor->StartRagdoll());
}

TEST_F(HurtWorld, TheRagdollStartsALittleAgainstGravityWithItsRampsAndATestPosted) {
    HurtProbe* actor = SpawnHurt({{"ragdoll", "walker"}, {"ragdoll_slomoStart", "-1"}, {"ragdoll_slomoEnd", "2"}});
    ASSERT_TRUE(actor->Figure().IsLoaded());
    // Cleared beforehand so that finding the flag set afterwards proves that StartRagdoll set it.
    actor->entityFlags.takedamage = false;
    // The pelvis body sits on the waist joint.
    zkVec3 waist;
    zkMat3 waistAxis;
    // The joint and the actor's origin have to be read before the start. From then on GetPhysics
    // returns the figure's physics, whose origin is that of the pelvis body and not the actor's
    // feet. The expected height is the old origin plus the waist's height plus a lift of 5.
    ASSERT_TRUE(actor->GetAnimator()->GetJointTransform(Joint(actor, "waist"), gameLocal.time, waist, waistAxis));
    const zkVec3 origin = actor->GetPhysics()->GetOrigin();
    ASSERT_TRUE(actor->StartRagdoll());
    EXPECT_TRUE(actor->Figure().IsActive());
    EXPECT_EQ(actor->GetPhysics(), actor->Figure().GetPhysics());
    EXPECT_TRUE(actor->entityFlags.takedamage) << "the corpse can be gibbed";
    EXPECT_EQ(zkEvent::NumQueuedEvents(actor, &EV_AFTestSolid), 1);
    EXPECT_NEAR(actor->GetPhysics()->GetOrigin().z, origin.z + waist.z + 5.0f, 0.5f) << "lifted against gravity";
    // Slow motion from a second before the death to two seconds after: the next step is scaled down.
    const float rampStart = static_cast<float>(gameLocal.time) * 0.001f - 1.0f;
    // The ramp is 3 seconds long and the ragdoll starts 1 second into it. After this frame the
    // time step is scaled by a little over one third.
    Frame();
    const float now = static_cast<float>(gameLocal.time) * 0.001f;
    const float step = static_cast<float>(USERCMD_MSEC) * 0.001f;
    EXPECT_NEAR(actor->Figure().GetPhysics()->GetLastTimeStep(), step * (now - rampStart) / 3.0f, 1e-4f);
    // A second start reports success but must not post another test, or two chains of tests would
    // raise the same counter.
    EXPECT_TRUE(actor->StartRagdoll()) << "already active";
    EXPECT_EQ(zkEvent::NumQueuedEvents(actor, &EV_AFTestSolid), 1);
    actor->StopRagdoll();
    EXPECT_FALSE(actor->Figure().IsActive());
}

// What falls with the body: figures dropped for death, attachments marked
// for removal, and whether the corpse can still be hurt.
class RagdollDeath : public HurtWorld {
protected:
    // The two lamps hang on different joints so that the joint name tells which one is left. Only
    // the one on the waist carries the remove key.
    void BeforeMap() override {
        HurtWorld::BeforeMap();
        decls.AddDefinitions(R"(
entityDef dropped_walker { "spawnclass" "zkAFEntity_Generic" "model" "walker_hurt" "articulatedFigure" "walker" }
entityDef falling_lamp { "spawnclass" "zkLight" "joint" "waist" "remove" "1" "light_radius" "8 8 8" }
entityDef kept_lamp { "spawnclass" "zkLight" "joint" "head" "light_radius" "8 8 8" }
)");
    }

    static int CountOfClass(const zkTypeRecord& type) {
        int count = 0;
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            count += ent->IsType(type) ? 1 : 0;
        }
        return count;
    }

    // The joints of the lamps hanging from the actor.
    static std::vector<std::string> LampJoints(const zkEntity* actor) {
        std::vector<std::string> joints;
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            // The list holds every spawned entity, so lamps are counted only if they are bound to
            // this very actor.
            if (ent->IsType(zkLight::Type) && ent->GetBindMaster() == actor) {
                joints.push_back(ent->spawnArgs.GetString("joint"));
            }
        }
        return joints;
    }
};

TEST_F(RagdollDeath, TheRagdollDropsItsDeathFiguresAndLosesItsRemovableAttachments) {
    HurtProbe* actor = SpawnHurt({{"ragdoll", "walker"},
                                  {"def_dropdeathAF", "dropped_walker"},
                                  {"def_attach", "falling_lamp"},
                                  {"def_attach2", "kept_lamp"}});
    ASSERT_EQ(LampJoints(actor).size(), 2u);
    // Counted before the start, since the check is on the difference and not on how many figures
    // the map holds.
    const int figuresBefore = CountOfClass(zkAFEntity_Generic::Type);
    ASSERT_TRUE(actor->StartRagdoll());
    EXPECT_EQ(CountOfClass(zkAFEntity_Generic::Type), figuresBefore + 1) << "the death figure dropped";
    // The lamp's removal is a queued event. Serving the queue directly carries it out without
    // running a whole frame and its physics.
    zkEvent::ServiceEvents();
    EXPECT_EQ(LampJoints(actor), std::vector<std::string>{"head"}) << "only the lamp marked for removal went";
    EXPECT_NE(gameLocal.FindEntity("walker"), nullptr);
}

TEST_F(RagdollDeath, AGibbedActorHidesItsHeadAndLosesItsRemovableAttachments) {
    const ScopedCVarValue blood(g_bloodEffects, 1);
    gameLocal.nextGibTime = gameLocal.time - 1;
    HurtProbe* actor = SpawnHurt({{"gibhealth", "-10"},
                                  {"ragdoll", "walker"},
                                  {"model_head", "walker_hurt"},
                                  {"head_joint", "head"},
                                  {"def_attach", "falling_lamp"},
                                  {"def_attach2", "kept_lamp"}});
    zkAFAttachment* head = actor->GetHeadEntity();
    ASSERT_NE(head, nullptr);
    ASSERT_FALSE(actor->Figure().IsActive()) << "killed outright, not as a ragdoll";
    actor->health = 5;
    // Health goes from 5 to -495, below the gib health of -10. The ragdoll key loaded a figure
    // that was not started, so the attachments have to be dropped by the gibbing itself.
    actor->Damage(nullptr, nullptr, zkVec3(0, 0, 1), "damage_gib", 1.0f, -1);
    EXPECT_TRUE(actor->IsGibbed());
    EXPECT_TRUE(head->IsHidden());
    zkEvent::ServiceEvents();
    EXPECT_EQ(LampJoints(actor), std::vector<std::string>{"head"}) << "only the lamp marked for removal went";
}

TEST_F(RagdollDeath, WithoutGoreTheRagdollOfAnUnhurtableActorStaysUnhurtable) {
    // With gore on, starting the ragdoll makes even an unhurtable actor hurtable so that the
    // corpse can be gibbed. With g_nogore set that step is left out and the flag stays false.
    for (const int nogore : {0, 1}) {
        const ScopedCVarValue gore(g_nogore, nogore);
        HurtProbe* actor = SpawnHurt({{"name", nogore != 0 ? "tidy" : "gory"}, {"ragdoll", "walker"}});
        actor->entityFlags.takedamage = false;
        ASSERT_TRUE(actor->StartRagdoll());
        EXPECT_EQ(actor->entityFlags.takedamage, nogore == 0) << "g_nogore " << nogore;
    }
}

TEST_F(HurtWorld, InMultiplayerNoSolidTestIsPostedAndNothingGibs) {
    HurtProbe* actor = SpawnHurt({{"ragdoll", "walker"}, {"gibhealth", "1000"}});
    // Set after spawning and put back by hand at the end. The checks in between are EXPECT and not
    // ASSERT, because a failed ASSERT would leave the function early and the flag would stay set
    // for later tests.
    gameLocal.isMultiplayer = true;
    EXPECT_TRUE(actor->StartRagdoll());
    EXPECT_EQ(zkEvent::NumQueuedEvents(actor, &EV_AFTestSolid), 0);
    actor->Gib(zkVec3(0, 0, 1), "damage_gib");
    EXPECT_FALSE(actor->IsGibbed());
    EXPECT_FALSE(actor->IsHidden());
    gameLocal.isMultiplayer = false;
}

TEST_F(HurtWorld, ARagdollThatIsFreeAtTheFirstTestSaysNothing) {
    actortest::DeveloperOutput developer;
    const ScopedCVarValue testSolid(af_testSolid, 1);
    HurtProbe* actor = SpawnHurt({{"ragdoll", "walker"}});
    ASSERT_TRUE(actor->StartRagdoll());
    // Drops what spawning and starting printed, so the check at the end sees only what the solid
    // tests had to say.
    developer.ClearOutput();
    for (int i = 0; i < 20; i++) {
        Frame();
    }
    // One test ran, found the body free and posted no successor. The "Cleared solid" message is
    // kept for ragdolls that needed more than one try.
    EXPECT_EQ(actor->SolidTestCount(), 1);
    EXPECT_EQ(zkEvent::NumQueuedEvents(actor, &EV_AFTestSolid), 0);
    EXPECT_EQ(Output().find("Cleared solid"), std::string::npos) << Output();
}

}  // namespace

namespace {

using actortest::HurtProbe;
using actortest::HurtWorld;

// Runs frames until the ragdoll has no solid test pending (at most two seconds).
void RunSolidTests(HurtProbe* actor, const std::function<void()>& frame) {
    // 125 frames of 16 ms make the two seconds. Reaching the limit is not reported, so callers
    // have to check the counter or the output to learn how the tests ended.
    for (int i = 0; i < 125 && zkEvent::NumQueuedEvents(actor, &EV_AFTestSolid) > 0; i++) {
        frame();
    }
}

TEST_F(HurtWorld, ARagdollStartedInAWallIsFreedByALaterTestThatCountsItsTries) {
    actortest::DeveloperOutput developer;
    // Half the pelvis box inside the block's west face (x = 0).
    HurtProbe* actor = SpawnHurt({{"ragdoll", "walker"}, {"origin", "-4 32 16"}});
    {
        // The setting is off only while the ragdoll starts, so the start leaves the body in the
        // wall. It has to be on again before any frame runs, since the posted tests depend on it.
        const ScopedCVarValue noStartPush(af_testSolid, 0);
        ASSERT_TRUE(actor->StartRagdoll());
    }
    const ScopedCVarValue testSolid(af_testSolid, 1);
    developer.ClearOutput();
    RunSolidTests(actor, [this] { Frame(); });
    // The first test finds the body stuck and posts another; the second finds it free. Both are
    // counted.
    EXPECT_EQ(actor->SolidTestCount(), 2);
    EXPECT_NE(Output().find("Cleared solid after 2 tries."), std::string::npos) << Output();
    // TestStuckBodies reports through this whether the contact forces are high. The value is
    // needed for the call but not checked here.
    bool highForce = false;
    EXPECT_FALSE(actor->Figure().TestStuckBodies(highForce)) << "out of the wall";
    EXPECT_EQ(actor->GetPhysics(), actor->Figure().GetPhysics());
}

// The origins differ so that the two ragdolls lie apart in the block. The no_gib_in_solid key
// decides whether an actor that gives up is also marked as disposed.
struct StuckCase {
    const char* name;
    const char* origin;
    HurtWorld::Keys keys;
    bool disposed;
};

// Deep in the block a ragdoll is still stuck at its first test; one that has
// used up 59 tries by then gives up at the next.
TEST_F(HurtWorld, ARagdollStillStuckAfterSixtyTriesGoesNonSolidWhereItWas) {
    actortest::DeveloperOutput developer;
    const ScopedCVarValue testSolid(af_testSolid, 1);
    const std::vector<StuckCase> cases = {
        {"disposed", "100 32 8", {}, true},
        {"kept", "300 32 8", {{"no_gib_in_solid", "1"}}, false},
    };
    for (const StuckCase& c : cases) {
        HurtWorld::Keys keys = {{"name", c.name}, {"ragdoll", "walker"}, {"origin", c.origin}};
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        HurtProbe* actor = SpawnHurt(keys);
        ASSERT_TRUE(actor->StartRagdoll()) << c.name;
        // Saves running sixty real tests. The first test raises the count to 60, which is still
        // allowed; the next makes it 61, and the ragdoll gives up.
        actor->SetSolidTestCount(59);
        developer.ClearOutput();
        RunSolidTests(actor, [this] { Frame(); });
        // Read after the giving up, from the figure, which keeps its place. The actor's default
        // physics has to take over exactly this origin, or the body would jump back to where the
        // actor died.
        const zkVec3 origin = actor->Figure().GetPhysics()->GetOrigin();
        EXPECT_EQ(actor->SolidTestCount(), 61) << c.name;
        EXPECT_NE(Output().find(std::string(c.name) + " STILL STUCK, going nonsolid."), std::string::npos)
            << Output();
        Frame();
        EXPECT_EQ(Output().find("Cleared solid"), std::string::npos) << c.name;
        EXPECT_FALSE(actor->entityFlags.takedamage) << c.name;
        EXPECT_NE(actor->GetPhysics(), actor->Figure().GetPhysics()) << c.name << ": the default physics";
        EXPECT_EQ(actor->GetPhysics()->GetOrigin(), origin) << c.name;
        EXPECT_EQ(actor->Figure().GetPhysics()->GetContents(), 0) << c.name;
        EXPECT_EQ(actor->Figure().GetPhysics()->GetClipMask(), 0) << c.name;
        EXPECT_EQ(actor->entityFlags.disposed, c.disposed) << c.name;
    }
}

// A ragdoll held in the block by twice the force the figure calls high:
// only once it has used up ten tries does it give up at its next test, as
// one still stuck after sixty would.
TEST_F(HurtWorld, AStuckRagdollUnderHighForceGoesNonSolidOnlyAfterTenTries) {
    actortest::DeveloperOutput developer;
    const ScopedCVarValue testSolid(af_testSolid, 1);
    struct ForceCase {
        const char* name;
        int triesUsed;
        bool givesUp;
    };
    // The test counts itself before it compares: 9 used tries become 10, which is not yet more
    // than ten, while 10 become 11 and the ragdoll gives up.
    const std::vector<ForceCase> cases = {{"first", 0, false}, {"tenth", 9, false}, {"eleventh", 10, true}};
    for (const ForceCase& c : cases) {
        HurtProbe* actor = SpawnHurt({{"name", c.name}, {"ragdoll", "walker"}, {"origin", "200 32 8"}});
        ASSERT_TRUE(actor->StartRagdoll()) << c.name;
        actor->SetSolidTestCount(c.triesUsed);
        developer.ClearOutput();
        zkPhysics* figure = actor->Figure().GetPhysics();
        const zkVec3 down(0, 0, -2.0f * zkAF::HIGH_FORCE);
        for (int i = 0; i < 20 && actor->SolidTestCount() == c.triesUsed; i++) {
            // The force is added again before each frame so that it is present in whichever frame
            // the test falls. The loop stops as soon as the counter moves, which means that one
            // test has run.
            figure->AddForce(0, figure->GetOrigin(0), down);
            Frame();
        }
        // Giving up because of force sets the counter straight to 61. The next test then sees a
        // count above sixty and goes the same way as a ragdoll that was stuck all along.
        ASSERT_EQ(actor->SolidTestCount(), c.givesUp ? 61 : c.triesUsed + 1) << c.name << Output();
        const std::string warning = std::string(c.name) + " going nonsolid because of high force after 10 frames.";
        const bool warned = Output().find(warning) != std::string::npos;
        EXPECT_EQ(warned, c.givesUp) << c.name << ": " << Output();
        EXPECT_EQ(zkEvent::NumQueuedEvents(actor, &EV_AFTestSolid), 1) << c.name << ": tested again in any case";
        if (!c.givesUp) {
            continue;
        }
        const zkVec3 origin = actor->GetPhysics()->GetOrigin();
        RunSolidTests(actor, [this] { Frame(); });
        EXPECT_NE(Output().find(std::string(c.name) + " STILL STUCK, going nonsolid."), std::string::npos) << Output();
        EXPECT_FALSE(actor->entityFlags.takedamage) << c.name;
        EXPECT_NE(actor->GetPhysics(), actor->Figure().GetPhysics()) << c.name;
        // The origin was read before the last test, and the figure went on moving for the frames
        // in between, so a difference of up to one unit is allowed.
        EXPECT_TRUE(actor->GetPhysics()->GetOrigin().Compare(origin, 1.0f)) << c.name;
        EXPECT_EQ(actor->Figure().GetPhysics()->GetContents(), 0) << c.name;
        EXPECT_TRUE(actor->entityFlags.disposed) << c.name;
    }
}

TEST_F(HurtWorld, ARagdollSavedMidTestGoesOnTestingAfterTheLoad) {
    actortest::DeveloperOutput developer;
    const ScopedCVarValue testSolid(af_testSolid, 1);
    HurtProbe* actor = SpawnHurt({{"name", "saved"}, {"ragdoll", "walker"}, {"origin", "200 32 8"}});
    ASSERT_TRUE(actor->StartRagdoll());
    // Kills the actor (100 - 500) and starts a 200 ms push, so that the saved game holds a running
    // push as well as a pending test.
    actor->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_push", 1.0f, -1);
    for (int i = 0; i < 20 && actor->SolidTestCount() == 0; i++) {
        Frame();
    }
    ASSERT_EQ(actor->SolidTestCount(), 1);
    ASSERT_EQ(zkEvent::NumQueuedEvents(actor, &EV_AFTestSolid), 1) << "stuck at the first test";
    const int pushEnd = actor->PushEndTime();
    // The push must still be running when the game is saved, or comparing the end times would say
    // little about restoring it.
    ASSERT_GT(pushEnd, gameLocal.time);
    const std::string bytes = Save();

    ASSERT_EQ(LoadError(bytes), "");
    // Loading builds new entities, so the actor is looked up by name and the old pointer is not
    // used again.
    auto* loaded = static_cast<HurtProbe*>(gameLocal.FindEntity("saved"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->Figure().IsActive());
    EXPECT_EQ(loaded->GetPhysics(), loaded->Figure().GetPhysics());
    EXPECT_EQ(loaded->PushEndTime(), pushEnd);
    EXPECT_EQ(zkEvent::NumQueuedEvents(loaded, &EV_AFTestSolid), 1) << "the pending test was saved";
    developer.ClearOutput();
    RunSolidTests(loaded, [this] { Frame(); });
    // The count goes on from the saved 1. Had it been lost, the message would not speak of two
    // tries.
    EXPECT_EQ(loaded->SolidTestCount(), 2);
    EXPECT_NE(Output().find("Cleared solid after 2 tries."), std::string::npos) << Output();
    EXPECT_EQ(loaded->GetPhysics(), loaded->Figure().GetPhysics()) << "free, the figure goes on driving the actor";
}

}  // namespace

namespace {

using actortest::HurtProbe;
using actortest::HurtWorld;

TEST_F(HurtWorld, TheBodyBoundsTestFindsOnlyAGravityZoneThatIsSwitchedOn) {
    HurtProbe* actor = SpawnHurt();
    GiveBox(actor, zkBounds(zkVec3(-8, -8, 0), zkVec3(8, 8, 60)));
    zkDict args;
    args.Set("name", "zone");
    auto* zone = static_cast<wqGravityZone*>(gameLocal.SpawnEntityType(wqGravityZone::Type, &args));
    ASSERT_NE(zone, nullptr);
    // Runs what spawning posted before the zone is switched by hand, so that a late event cannot
    // undo the states set below.
    zkEvent::ServiceEvents();
    zone->SetOrigin(actor->GetPhysics()->GetOrigin());
    GiveBox(zone, zkBounds(zkVec3(-32, -32, -32), zkVec3(32, 32, 32)), 0x1000);
    // The zone lies right on the actor throughout these steps, so its state alone decides the
    // answer. Disabled, and enabled but deactivated, both count as off; a touch then activates it.
    zone->ProcessEvent(&EV_Disable);
    EXPECT_FALSE(actor->TestBodyBounds()) << "switched off";
    zone->ProcessEvent(&EV_Enable);
    zone->ProcessEvent(&EV_WqDeactivatezone);
    EXPECT_FALSE(actor->TestBodyBounds()) << "enabled but not triggered";
    zone->Event_Touch(actor, nullptr);
    EXPECT_TRUE(actor->TestBodyBounds());
    // The zone reaches 32 units from its origin and the actor 8, so at 200 units along y the boxes
    // no longer overlap.
    zone->SetOrigin(actor->GetPhysics()->GetOrigin() + zkVec3(0, 200, 0));
    EXPECT_FALSE(actor->TestBodyBounds()) << "out of reach";
}

TEST_F(HurtWorld, ACombatBoxActorMakesNoCombatModel) {
    HurtProbe* boxed = SpawnHurt({{"use_combat_bbox", "1"}});
    boxed->SetCombatModel();
    EXPECT_EQ(boxed->GetCombatModel(), nullptr);
    HurtProbe* modelled = SpawnHurt({{"name", "modelled"}});
    modelled->SetCombatModel();
    EXPECT_NE(modelled->GetCombatModel(), nullptr);
    modelled->Hide();
    // Unlinked first, so that the model being out of the clip world afterwards shows that
    // LinkCombatModel refused and not merely that nothing changed.
    modelled->UnlinkCombatModel();
    modelled->LinkCombatModel();
    EXPECT_FALSE(modelled->GetCombatModel()->IsLinked()) << "hidden actors stay out of the clip world";
    // Showing the actor lifts the refusal, and the next call links the same model without building
    // a new one.
    modelled->Show();
    modelled->LinkCombatModel();
    EXPECT_TRUE(modelled->GetCombatModel()->IsLinked());
}

}  // namespace
