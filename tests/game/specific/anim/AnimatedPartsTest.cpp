// The organic parts: a sphere part's pulses (never with "pulsetime" 0 or
// without a pulse anim) and its one pain reaction per pain anim; cilia that
// pull in when touched and pass the pull to their neighbours as a wave,
// sting what overlaps them, stick out once nothing does and break for good
// when hurt; the owned part that passes its damage to its owner; and the
// state each keeps through a loaded save or a snapshot.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/entity/EntityEventDefs.h"
#include "game/commands/SpawnCommands.h"
#include "game/physics/Physics.h"
#include "game/specific/anim/AnimatedParts.h"
#include "game/specific/entity/GameEvents.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/specific/world/WorldPiecesFixture.h"

namespace {

using namespace worldpieces;

// Every part gets all six sounds, whichever it plays, so a test can also show that a sound did not
// start.
const Keys PART_SOUNDS = {{"snd_idle", "part_idle"}, {"snd_pulse", "part_pulse"}, {"snd_pain", "part_pain"},
                          {"snd_in", "cilia_in"},    {"snd_out", "cilia_out"},    {"snd_explode", "cilia_pop"}};

// Parts are spawned with known sounds and anims, and the tests read behaviour from three records:
// the current anim, the list of sound starts and mapLogicActivations, where each RecordingTarget
// notes who activated it. Time moves only through Frame(), RunFor() and RunUntil().
class AnimatedParts : public WorldPiecesTest {
protected:
    void SetUp() override {
        WorldPiecesTest::SetUp();
        pieceDecls.soundShaders = {"part_idle", "part_pulse", "part_pain", "cilia_in", "cilia_out", "cilia_pop"};
        // This list lives outside the fixture, so entries from an earlier test would otherwise
        // still be in it.
        mapLogicActivations.clear();
        Begin();
    }

    // Sounds, then the default model, then the caller's keys. A test that gives its own "model",
    // such as "blob_bare", relies on the later entry winning.
    template <class T>
    T* SpawnPart(const Keys& extra) {
        Keys keys = PART_SOUNDS;
        keys.push_back({"model", "blob"});
        keys.insert(keys.end(), extra.begin(), extra.end());
        return Spawn<T>(keys);
    }
    // Compares the whole recorded entry, suffix included, so "part_pulse@0/0" does not count a
    // start of the same sound recorded with another suffix.
    static int CountStarts(zkEntity* ent, const std::string& start) {
        int count = 0;
        for (const std::string& s : Starts(ent)) {
            count += s == start ? 1 : 0;
        }
        return count;
    }
    // A cilium with a 16-unit box at x along the row.
    wqSphereCilia* Cilium(const char* name, float x, const Keys& extra = {}) {
        const std::string origin = std::to_string(x) + " 30 8";
        // The defaults give an idleDelay of half a second, and a cilium adds 5 s to it before it
        // tries to stick out. The waits in the tests build on that 5.5 s.
        Keys keys = {{"name", name}, {"origin", origin.c_str()}, {"mins", "-8 -8 -8"}, {"maxs", "8 8 8"},
                     {"idleDelay", "0.5"}, {"damageType", "damage_sting"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        auto* cilium = SpawnPart<wqSphereCilia>(keys);
        return cilium;
    }
    // A solid, damageable box of the bounds at the origin.
    zkEntity* Body(const char* name, const char* origin, int health = 10) {
        auto* body = Spawn<RecordingTarget>({{"name", name}, {"origin", origin}, {"mins", "-8 -8 -8"}, {"maxs", "8 8 8"}});
        // Contents let the cilium's overlap test find the body, and takedamage lets the sting
        // count; the plain walkers elsewhere are spawned without either.
        body->GetPhysics()->SetContents(1);
        body->health = health;
        body->entityFlags.takedamage = true;
        return body;
    }
};

TEST_F(AnimatedParts, ASpherePartPulsesOnItsTimeUnlessItsPulseTimeIsZeroOrItHasNoPulse) {
    auto* pulsing =
        SpawnPart<wqSpherePart>({{"pulsetime", "1"}, {"pulserandom", "0"}, {"mins", "-8 -8 -8"}, {"maxs", "8 8 8"}});
    auto* still = SpawnPart<wqSpherePart>({{"pulsetime", "0"}});
    auto* bare = SpawnPart<wqSpherePart>({{"pulsetime", "1"}, {"pulserandom", "0"}, {"model", "blob_bare"}});
    EXPECT_EQ(CurrentAnim(pulsing), Anim(pulsing, "idle"));
    EXPECT_EQ(Starts(pulsing), std::vector<std::string>{"part_idle@0/0"});
    EXPECT_EQ(pulsing->GetPhysics()->GetContents(), 0x100);
    const int spawned = gameLocal.time;
    // With no random spread the first pulse falls exactly one second after the spawn, so the test
    // can stop on the very frame.
    RunUntil(spawned + 1000);
    EXPECT_EQ(CurrentAnim(pulsing), Anim(pulsing, "pulse"));
    EXPECT_EQ(CountStarts(pulsing, "part_pulse@0/0"), 1);
    RunUntil(spawned + 1000 + PULSE_MS + 16);
    EXPECT_EQ(CurrentAnim(pulsing), Anim(pulsing, "idle")) << "back to idle after the pulse";
    // The second pulse is due at 2000 ms, a period after the first one began and not after it
    // ended; PULSE_MS does not add to it.
    RunUntil(spawned + 2000 + 16);
    EXPECT_EQ(CountStarts(pulsing, "part_pulse@0/0"), 2) << "pulses keep coming";

    // The event is sent by hand, so both parts must refuse the pulse itself and not merely leave
    // it unscheduled. The 3 s that follow would hold three periods of the one with "pulsetime" 1.
    still->ProcessEvent(&EV_WqPulse);
    bare->ProcessEvent(&EV_WqPulse);
    RunFor(3000);
    EXPECT_EQ(CountStarts(still, "part_pulse@0/0"), 0);
    EXPECT_EQ(CountStarts(bare, "part_pulse@0/0"), 0);
    EXPECT_EQ(CurrentAnim(still), Anim(still, "idle"));
}

// A pulse period under a game frame pulsed again inside the frame that pulsed, until the event queue
// gave up on the map; the time becomes a frame and a negative spread none, each with one warning.
TEST_F(AnimatedParts, ASpherePartPulsesAtMostOncePerFrameWhateverItsKeys) {
    // The first two rows have a period below one 16 ms frame, given in seconds as 0.016. The third
    // has a valid period, but a spread of -20 could put the next pulse in the past.
    const struct {
        const char* name;
        const char* time;
        const char* spread;
        const char* warning;
    } cases[] = {
        {"eager", "-1", "0", "Entity 'eager': key 'pulsetime' is -1, below 0.016; 0.016 is used"},
        {"hasty", "0.0001", "0", "Entity 'hasty': key 'pulsetime' is 0.0001, below 0.016; 0.016 is used"},
        {"early", "1", "-20", "Entity 'early': key 'pulserandom' is -20, below 0; 0 is used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* part = SpawnPart<wqSpherePart>({{"name", c.name}, {"pulsetime", c.time}, {"pulserandom", c.spread}});
        // A reference to the live list, so the second count also sees warnings logged while the
        // frames ran.
        const auto& warnings = TestHost().common.warnings;
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), c.warning), 1);
        // Four frames may hold four pulses at most. The no-throw check turns an event queue that
        // never empties into a failure of this test.
        ASSERT_NO_THROW(RunFor(4 * USERCMD_MSEC));
        EXPECT_LE(CountStarts(part, "part_pulse@0/0"), 4);
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), c.warning), 1) << "warned once";
        // Removed, and one frame run to carry that out, so this part no longer pulses during the
        // next case.
        part->PostEventMS(&EV_Remove, 0);
        RunFor(USERCMD_MSEC);
    }
}

TEST_F(AnimatedParts, HittingASpherePartTwiceDuringItsPainGivesOnePainAndNoHurt) {
    // With "pulsetime" 0 no pulse can replace the pain anim, so the anim checks see nothing but
    // pain and idle.
    auto* part = SpawnPart<wqSpherePart>({{"pulsetime", "0"}, {"health", "5"}});
    for (int hit = 0; hit < 2; hit++) {
        // The hits come at 0 and 100 ms, and the checks at 200 ms still find the pain anim
        // playing, so the second hit fell inside the first pain.
        part->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_lethal", 1.0f, -1);
        RunFor(100);
    }
    EXPECT_EQ(CountStarts(part, "part_pain@0/0"), 1);
    EXPECT_EQ(CurrentAnim(part), Anim(part, "pain"));
    EXPECT_EQ(part->health, 5) << "a sphere part never loses health";
    RunFor(PAIN_MS);
    EXPECT_EQ(CurrentAnim(part), Anim(part, "idle"));
    part->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_lethal", 1.0f, -1);
    EXPECT_EQ(CountStarts(part, "part_pain@0/0"), 2) << "a new pain once the first is over";
}

TEST_F(AnimatedParts, ActivatingASpherePartPlaysItsTriggerAnimThenIdles) {
    auto* part = SpawnPart<wqSpherePart>({{"pulsetime", "0"}});
    part->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(part));
    EXPECT_EQ(CurrentAnim(part), Anim(part, "trigger"));
    RunFor(TRIGGER_MS + 16);
    EXPECT_EQ(CurrentAnim(part), Anim(part, "idle"));
}

TEST_F(AnimatedParts, TouchingOneCiliumRunsAWaveDownTheRowFiringEachOnesTargetsOnce) {
    // Each cilium targets this bell, so the activation list shows which one fired, in what order
    // and through whom.
    Spawn<RecordingTarget>({{"name", "bell"}});
    wqSphereCilia* row[4];
    const char* names[4] = {"c0", "c1", "c2", "c3"};
    for (int i = 0; i < 4; i++) {
        // At 100 units apart the boxes do not touch, so a pull can reach the next cilium only by
        // being passed on.
        row[i] = Cilium(names[i], 100.0f * i, {{"target", "bell"}});
    }
    zkEntity* walker = Spawn<RecordingTarget>({{"name", "walker"}});
    RunFor(32);
    const int touched = gameLocal.time;
    row[0]->ProcessEvent(&EV_Touch, walker, static_cast<traceResult_t*>(nullptr));
    EXPECT_TRUE(row[0]->IsRetracted());
    // Without contents it can no longer be touched or hit while it is in.
    EXPECT_EQ(row[0]->GetPhysics()->GetContents(), 0);
    EXPECT_EQ(CurrentAnim(row[0]), Anim(row[0], "pullin"));
    EXPECT_EQ(CountStarts(row[0], "cilia_in@0/0"), 1);
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"bell by walker"});

    // The time each cilium went in, with -1 for not yet. The first is known to be the touch
    // itself; the loop fills in the others on the frame they are seen retracted.
    int retractedAt[4] = {touched, -1, -1, -1};
    while (gameLocal.time < touched + 2000) {
        Frame();
        for (int i = 1; i < 4; i++) {
            if (retractedAt[i] < 0 && row[i]->IsRetracted()) {
                retractedAt[i] = gameLocal.time;
            }
        }
    }
    for (int i = 1; i < 4; i++) {
        ASSERT_GE(retractedAt[i], 0) << names[i];
        // Measured from the neighbour before it and not from the touch, which proves a wave: each
        // gap is 200 to 300 ms, with a frame of slack at either end. Three gaps take at most 948
        // ms, well inside the loop's 2000.
        const int gap = retractedAt[i] - retractedAt[i - 1];
        EXPECT_GE(gap, 200 - 16) << names[i];
        EXPECT_LE(gap, 300 + 16) << names[i];
    }
    // The activator moves along the row: the walker fires c0, c0 fires c1, and so on. Each name
    // appears once although a pull also reaches back, because a cilium that is already in ignores
    // it.
    EXPECT_EQ(mapLogicActivations, (std::vector<std::string>{"bell by walker", "bell by c0", "bell by c1",
                                                              "bell by c2"}));
    // Half a second of idleDelay plus 5 s makes 5.5 s after the touch, so by 6 s the first cilium
    // must be out.
    RunUntil(touched + 6000);
    ASSERT_FALSE(row[0]->IsRetracted()) << "out again after idleDelay + 5 s";
    row[0]->ProcessEvent(&EV_Touch, walker, static_cast<traceResult_t*>(nullptr));
    EXPECT_TRUE(row[0]->IsRetracted());
    EXPECT_EQ(mapLogicActivations.size(), 4u) << "targets fire only on the first pull";
}

TEST_F(AnimatedParts, ACiliumStingsWhatOverlapsItButNeitherOtherCiliaNorItself) {
    wqSphereCilia* cilium = Cilium("stinger", 200.0f);
    // Its box spans 196 to 212 and overlaps the stinger's 192 to 208. The victim spans 198 to 214
    // and overlaps too, while the distant body starts at 252, out of reach.
    wqSphereCilia* twin = Cilium("twin", 204.0f);
    zkEntity* victim = Body("victim", "206 30 8");
    zkEntity* distant = Body("distant", "260 30 8");
    RunFor(32);
    // Activation by the victim pulls the cilium in, and the sting comes in the same call, since no
    // frame runs before the health is checked.
    cilium->ProcessEvent(&EV_Activate, victim);
    EXPECT_EQ(victim->health, 8) << "stung by damage_sting";
    EXPECT_EQ(distant->health, 10);
    EXPECT_EQ(cilium->health, 0);
    // A hurt cilium breaks and loses takedamage, so the flag still being set shows that no sting
    // reached the twin.
    EXPECT_TRUE(twin->entityFlags.takedamage) << "the other cilium is pulled, not stung";
}

TEST_F(AnimatedParts, SomethingInsideARetractedCiliumKeepsItInAndItSticksOutWithinFiveSecondsOfLeaving) {
    wqSphereCilia* cilium = Cilium("kept", 300.0f, {{"damageType", "damage_cilia"}});
    RunFor(32);
    // Enough health to outlast the stings, so the body stays in the box for the whole wait.
    zkEntity* stander = Body("stander", "300 30 8", 1000);
    const int pulled = gameLocal.time;
    cilium->ProcessEvent(&EV_Activate, stander);
    // More than twice the 5.5 s after which a cilium would stick out, so at least one attempt must
    // have found the body and been put off.
    RunUntil(pulled + 12000);
    EXPECT_TRUE(cilium->IsRetracted()) << "kept in while something overlaps it";
    delete stander;
    const int left = gameLocal.time;
    // The limit lies a second past the 5 s allowed, so a cilium that never comes out fails the
    // checks below instead of hanging the loop.
    while (cilium->IsRetracted() && gameLocal.time < left + 6000) {
        Frame();
    }
    EXPECT_FALSE(cilium->IsRetracted());
    EXPECT_LE(gameLocal.time - left, 5000 + 16);
    EXPECT_EQ(cilium->GetPhysics()->GetContents(), 0x1800);
    EXPECT_EQ(CurrentAnim(cilium), Anim(cilium, "stickout"));
    // The attempts that were blocked made no sound; only the one that succeeded did.
    EXPECT_EQ(CountStarts(cilium, "cilia_out@0/0"), 1);
    RunFor(116);
    EXPECT_EQ(CurrentAnim(cilium), Anim(cilium, "idle"));
}

// However many things crowd a retracted cilium, it stays in and tries again later; a short list of what touches it
// stopped the game at the ninth.
TEST_F(AnimatedParts, ARetractedCiliumCrowdedByManyThingsStaysInAndTriesAgain) {
    wqSphereCilia* cilium = Cilium("crowded", 400.0f);
    RunFor(32);
    std::vector<zkEntity*> crowd;
    // All twelve stand at the cilium's own centre, so each overlaps it, and twelve is more than
    // the nine that matter here.
    for (int i = 0; i < 12; i++) {
        crowd.push_back(Body(("crowd" + std::to_string(i)).c_str(), "400 30 8", 1000));
    }
    const int pulled = gameLocal.time;
    cilium->ProcessEvent(&EV_Activate, crowd[0]);
    // Long enough for a first attempt at 5.5 s and another one after it, each with the full crowd
    // in the way.
    RunUntil(pulled + 12000);
    EXPECT_TRUE(cilium->IsRetracted()) << "kept in while the crowd overlaps it";
    for (zkEntity* ent : crowd) {
        delete ent;
    }
}

// The consoles map's cilium, spawned from the data set's definition where the map places it: it stands in the
// figure's box, so what walks into it touches it, pulls it in and is stung by the data set's sting.
TEST_F(AnimatedParts, TheConsolesMapsCiliumPullsInAndStingsWhatWalksIntoIt) {
    pieceDecls.AddDefinitions("entityDef func_sphere_cilia " +
                              DeclBlock(DataSetFile("def/props_game.def"), "entityDef", "func_sphere_cilia"));
    const zkDict args = MapPlacement(DataSetFile("maps/consoles.map"), "func_sphere_cilia");
    // An empty origin would mean that the map text gave no placement, and the later steps would
    // then test nothing.
    ASSERT_FALSE(args.GetString("origin")[0] == '\0') << "the consoles map places a cilium";
    zkEntity* spawned = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &spawned));
    ASSERT_TRUE(spawned != nullptr && spawned->IsType(wqSphereCilia::Type));
    auto* cilium = static_cast<wqSphereCilia*>(spawned);
    const zkBounds& box = cilium->GetPhysics()->GetAbsBounds();
    EXPECT_GT(box.max.z - box.min.z, 64.0f) << "as high as the figure";
    RunFor(32);

    const zkVec3 centre = cilium->GetPhysics()->GetOrigin();
    // The walker's box reaches 8 units to each side, so standing 16 past the cilium's edge leaves
    // a gap of 8 and nothing touches.
    const zkVec3 beside = centre + zkVec3(box.max.x - centre.x + 16.0f, 0.0f, 16.0f);
    zkEntity* walker = Body("walker", beside.ToString(), 100);
    walker->TouchTriggers();
    EXPECT_FALSE(cilium->IsRetracted()) << "beside its box";
    // SetOrigin() alone touches nothing; TouchTriggers() has to follow it for the overlap to be
    // noticed.
    walker->SetOrigin(centre + zkVec3(0.0f, 0.0f, 16.0f));
    walker->TouchTriggers();
    EXPECT_TRUE(cilium->IsRetracted()) << "walked into";
    const zkDict* sting = gameLocal.FindEntityDefDict("damage_cilia", false);
    ASSERT_NE(sting, nullptr) << "the data set defines the cilia's sting";
    // Without this a sting of 0 would let the health check below pass with no harm done. The
    // amount is read from the data, so a change of the value there does not break the test.
    ASSERT_GT(sting->GetInt("damage"), 0);
    EXPECT_EQ(walker->health, 100 - sting->GetInt("damage"));
}

TEST_F(AnimatedParts, AHurtCiliumBreaksForGoodAndIgnoresEverythingAfter) {
    // Has a mesh but no anims, so a broken cilium has nothing left to play.
    pieceDecls.AddModelDef("blob_broken", "{ mesh models/blob.md5mesh\n}");
    wqSphereCilia* cilium = Cilium("fragile", 0.0f, {{"model_broken", "blob_broken"}});
    wqSphereCilia* neighbour = Cilium("neighbour", 90.0f);
    zkEntity* walker = Spawn<RecordingTarget>({{"name", "walker"}});
    RunFor(32);
    cilium->Damage(walker, walker, zkVec3(1, 0, 0), "damage_lethal", 1.0f, -1);
    EXPECT_TRUE(cilium->IsRetracted());
    EXPECT_FALSE(cilium->entityFlags.takedamage);
    EXPECT_FALSE(cilium->entityFlags.applyDamageEffects);
    EXPECT_EQ(cilium->GetPhysics()->GetContents(), 0);
    ASSERT_NE(cilium->animator.ModelDef(), nullptr);
    EXPECT_STREQ(cilium->animator.ModelDef()->GetName(), "blob_broken") << "the broken model";
    EXPECT_EQ(CountStarts(cilium, "cilia_pop@0/0"), 1);
    // Breaking is no first pull: the cilium counts as retracted, yet its targets have not fired.
    EXPECT_FALSE(cilium->HaveTargetsFired());
    // More than the 300 ms a pull may take to reach a neighbour, plus a few frames.
    RunFor(400);
    EXPECT_TRUE(neighbour->IsRetracted()) << "breaking pulls its neighbours in";
    // A touch, an activation and a second hit: the three ways a whole cilium reacts. The sound
    // counts below show that none of them did anything, neither a second pop nor a pull-in.
    cilium->ProcessEvent(&EV_Touch, walker, static_cast<traceResult_t*>(nullptr));
    cilium->ProcessEvent(&EV_Activate, walker);
    cilium->Damage(walker, walker, zkVec3(1, 0, 0), "damage_lethal", 1.0f, -1);
    // Several times the 5.5 s after which a whole cilium comes out, as the neighbour does here, so
    // staying in is no matter of waiting longer.
    RunFor(20000);
    EXPECT_TRUE(cilium->IsRetracted()) << "a broken cilium never sticks out";
    EXPECT_EQ(CountStarts(cilium, "cilia_pop@0/0"), 1);
    EXPECT_EQ(CountStarts(cilium, "cilia_in@0/0"), 0);
    EXPECT_FALSE(neighbour->IsRetracted()) << "the neighbour came back";
}

TEST_F(AnimatedParts, ASpherePartAndACiliumComeBackFromALoadedSaveAsTheyWere) {
    SpawnPart<wqSpherePart>({{"name", "sphere"}, {"pulsetime", "2"}, {"pulserandom", "0"}});
    wqSphereCilia* cilium = Cilium("cilium", 0.0f, {{"nearbySize", "64"}});
    zkEntity* walker = Spawn<RecordingTarget>({{"name", "walker"}});
    RunFor(32);
    cilium->ProcessEvent(&EV_Touch, walker, static_cast<traceResult_t*>(nullptr));
    // An empty string is the success answer; on failure the assert prints the text that came back.
    ASSERT_EQ(SaveAndLoad(), "");
    auto* sphere = static_cast<wqSpherePart*>(gameLocal.FindEntity("sphere"));
    auto* back = static_cast<wqSphereCilia*>(gameLocal.FindEntity("cilium"));
    ASSERT_TRUE(sphere != nullptr && sphere->IsType(wqSpherePart::Type));
    ASSERT_TRUE(back != nullptr && back->IsType(wqSphereCilia::Type));
    EXPECT_TRUE(back->IsRetracted());
    EXPECT_TRUE(back->HaveTargetsFired());
    back->ProcessEvent(&EV_Touch, walker, static_cast<traceResult_t*>(nullptr));
    // The retracted state has to be loaded before it can block the touch; if it were lost, the
    // cilium would pull in again and "cilia_in" would be in the list.
    EXPECT_EQ(Starts(back), std::vector<std::string>{}) << "still retracted: the touch is ignored";
    // The pulse was due 2 s after the spawn, so 2.1 s after the load it must have come if the
    // pending pulse was saved.
    RunFor(2100);
    EXPECT_GE(CountStarts(sphere, "part_pulse@0/0"), 1) << "the restored sphere keeps pulsing";
    // Brings the time since the load to 6.1 s, past the 5.5 s of the pull made just before the
    // save.
    RunFor(4000);
    EXPECT_FALSE(back->IsRetracted()) << "the restored cilium sticks out on time";
}

class OwnedParts : public AnimatedParts {
protected:
    // The name "part" is only a default; tests that spawn several parts pass their own, as they
    // look entities up by name.
    wqGenericAnimatedPart* Part(const Keys& extra) {
        Keys keys = {{"name", "part"}, {"model", "blob"}, {"mins", "-4 -4 -4"}, {"maxs", "4 4 4"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        return Spawn<wqGenericAnimatedPart>(keys);
    }
};

TEST_F(OwnedParts, DamagePassesToALiveOwnerOnlyWhenAskedAndStaysWithoutOne) {
    zkEntity* owner = Body("boss", "0 40 8", 100);
    // The blow takes 5, from one side only: the owner drops from 100 to 95 while the part keeps
    // its 50, or the part drops to 45 and the owner keeps 100. An owner name that matches no
    // entity leaves the damage with the part even when transfer is asked for.
    const struct {
        const char* ownerName;
        const char* transfer;
        int partHealth;
        int ownerHealth;
    } cases[] = {
        {"boss", "1", 50, 95},
        {"boss", "0", 45, 100},
        {"nobody", "1", 45, 100},
        {"", "1", 45, 100},
    };
    int index = 0;
    for (const auto& c : cases) {
        // One boss serves all the rows, so its health is reset before each blow.
        owner->health = 100;
        const std::string name = "part" + std::to_string(index++);
        wqGenericAnimatedPart* part =
            Part({{"name", name.c_str()}, {"owner", c.ownerName}, {"transferDamage", c.transfer}, {"health", "50"}});
        // The owner is named by a key and found after the spawn, so a frame has to pass before
        // GetOwner() can answer.
        Frame();
        EXPECT_EQ(part->GetOwner(), std::string(c.ownerName) == "boss" ? owner : nullptr) << name;
        part->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_light", 1.0f, -1);
        EXPECT_EQ(part->health, c.partHealth) << name;
        EXPECT_EQ(owner->health, c.ownerHealth) << name;
    }
}

TEST_F(OwnedParts, ANonSolidPartTakesNoDamageAndHasNoContents) {
    wqGenericAnimatedPart* solid = Part({{"name", "solid"}, {"health", "50"}});
    wqGenericAnimatedPart* ghost = Part({{"name", "ghost"}, {"solid", "0"}, {"health", "50"}});
    EXPECT_TRUE(solid->entityFlags.takedamage);
    EXPECT_EQ(solid->GetPhysics()->GetContents(), 1);
    EXPECT_FALSE(ghost->entityFlags.takedamage);
    EXPECT_EQ(ghost->GetPhysics()->GetContents(), 0);
    EXPECT_TRUE(ghost->IsNetworkSynced());
    // The part has health to lose, so the unchanged 50 comes from its takedamage flag being off.
    ghost->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_light", 1.0f, -1);
    EXPECT_EQ(ghost->health, 50);
}

TEST_F(OwnedParts, AnimsPlayByNameAndReportTheirRemainingTime) {
    wqGenericAnimatedPart* part = Part({});
    // Returns the length of the anim it started, and 0 if the model has none of that name.
    EXPECT_EQ(part->PlayAnimByName("pulse", ANIMCHANNEL_ALL), PULSE_MS);
    EXPECT_EQ(CurrentAnim(part), Anim(part, "pulse"));
    EXPECT_EQ(part->PlayAnimByName("no_such_anim", ANIMCHANNEL_ALL), 0);
    EXPECT_EQ(CurrentAnim(part), 0) << "cleared even when the anim is missing";
    part->CycleAnimByName("idle", ANIMCHANNEL_ALL);
    EXPECT_EQ(CurrentAnim(part), Anim(part, "idle"));
    // Three times the anim's length: one played just once would have ended by now.
    RunFor(3 * IDLE_MS);
    EXPECT_EQ(CurrentAnim(part), Anim(part, "idle")) << "cycling";
    part->ClearAnims();
    EXPECT_EQ(CurrentAnim(part), 0);
}

TEST_F(OwnedParts, ASnapshotTakesAnOwnerOnlyWhenItExistsHereAndASaveKeepsIt) {
    zkEntity* boss = Body("boss", "0 40 8", 100);
    wqGenericAnimatedPart* sent = Part({{"name", "sent"}, {"owner", "boss"}});
    wqGenericAnimatedPart* received = Part({{"name", "received"}});
    Frame();
    ASSERT_EQ(sent->GetOwner(), boss);
    uint8_t buffer[512];
    // The same message is read twice, first with its owner gone on the reading side, then with the
    // owner there. Only the second read may set an owner.
    for (bool ownerAlive : {false, true}) {
        zkBitMsg delta;
        delta.Init(buffer, sizeof(buffer));
        zkBitMsgDelta writer;
        writer.InitWriting(nullptr, nullptr, &delta);
        // Written while the boss is still alive, so the message holds a real handle that is made
        // stale only afterwards.
        sent->WriteToSnapshot(writer);
        if (!ownerAlive) {
            received->SetOwner(nullptr);
            // Taken before the delete, as it could not be asked for later; the check below uses it
            // to show that the handle in the message leads to no entity.
            const int bossHandle = gameLocal.HandleOf(boss);
            delete boss;
            boss = nullptr;
            delta.RestartReading();
            zkBitMsgDelta reader;
            reader.InitReading(nullptr, nullptr, &delta);
            received->ReadFromSnapshot(reader);
            EXPECT_EQ(received->GetOwner(), nullptr) << "a handle of no entity here is ignored";
            EXPECT_EQ(gameLocal.EntityForHandle(bossHandle), nullptr);
            // A new boss for the second round, and the sender must be given it by hand, since its
            // old owner was deleted.
            boss = Body("boss", "0 40 8", 100);
            sent->SetOwner(boss);
            continue;
        }
        delta.RestartReading();
        zkBitMsgDelta reader;
        reader.InitReading(nullptr, nullptr, &delta);
        received->ReadFromSnapshot(reader);
        EXPECT_EQ(received->GetOwner(), boss);
    }
    ASSERT_EQ(SaveAndLoad(), "");
    // The received part had no "owner" key, so its owner after the load can come only from the
    // saved state and not from finding it by name again.
    auto* back = static_cast<wqGenericAnimatedPart*>(gameLocal.FindEntity("received"));
    ASSERT_TRUE(back != nullptr && back->IsType(wqGenericAnimatedPart::Type));
    EXPECT_EQ(back->GetOwner(), gameLocal.FindEntity("boss"));
}

}  // namespace
