// The health basin: its volume, its states, how much it gives from its pool
// and its animation timing; the health spore: who bursts it, what it gives
// and when it grows back; and both leaving a wicked game.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "baselib/extras/BitPacking.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameCVars.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/Event.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/items/HealthBasin.h"
#include "game/specific/player/Player.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/actors/ActorFixture.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/anim/AnimFixture.h"
#include "tests/game/support/CarrySnapshot.h"
#include "tests/game/support/SnapshotBuffer.h"

namespace {

// Sets the clock to an absolute time, not a step, then runs the events that are due by then.
// Calling it with the current time leaves the clock alone and runs only what was posted without
// delay, which is how the tests let a basin or spore finish its deferred work.
void At(int time) {
    gameLocal.time = time;
    zkEvent::ServiceEvents();
}

// Compares only the pointer with the slot and never dereferences it, so it may be asked about an
// entity that has already been removed. The number therefore has to be read while the entity still
// exists.
bool Exists(const zkEntity* ent, int number) { return gameLocal.entities[number] == ent; }

// A hurt walker actor to heal (the player takes its health through the game
// inventory, which is still a stand-in that gives nothing).
class HealthBasins : public actortest::ActorWorld {
protected:
    using Pairs = std::vector<std::pair<const char*, const char*>>;

    void SetUp() override {
        ActorWorld::SetUp();
        // The activation log is shared between tests, and some compare it as a whole, so entries
        // left by an earlier test would break them.
        mapLogicActivations.clear();
        patient = Spawn({{"name", "patient"}, {"origin", "0 0 0"}});
        ASSERT_NE(patient, nullptr);
        // With 50 of 100 health the patient is missing 50, the figure the pool sums below start
        // from.
        patient->maxHealth = 100;
        patient->health = 50;
    }

    // Spawns an entity of class T from key/value pairs. The type passed to the spawner is T's own,
    // which is what makes the unchecked downcast valid. Pairs are set in order, so a later pair
    // with the same key replaces the earlier one.
    template <class T>
    static T* SpawnClass(const Pairs& keys) {
        zkDict args;
        for (const auto& [key, value] : keys) {
            args.Set(key, value);
        }
        return static_cast<T*>(gameLocal.SpawnEntityType(T::Type, &args));
    }

    // The target logs each activation as its name, "by" and the activator's name, for example
    // "fountain by patient". Only tests that look at the log need to spawn it.
    static void SpawnTarget(const char* name) { SpawnClass<RecordingTarget>({{"name", name}}); }

    // A basin 20 units behind the patient, facing it along +x, level with its middle.
    wqHealthBasin* SpawnBasinByPatient(const char* pool, Pairs keys = {}) {
        const zkBounds& body = patient->GetPhysics()->GetAbsBounds(-1);
        const zkVec3 at((body.min.x + body.max.x) * 0.5f - 20.0f, (body.min.y + body.max.y) * 0.5f,
                        (body.min.z + body.max.z) * 0.5f);
        // The pairs hold bare char pointers, so this string must stay alive until the spawn below
        // has read them.
        const std::string origin = at.ToString();
        Pairs all = {{"name", "basin"}, {"origin", origin.c_str()}, {"maxHealth", pool},
                     {"target", "fountain"}, {"mins", "-8 -8 0"}, {"maxs", "8 8 16"}};
        // The caller's keys go after the defaults so that they win: passing a name of "second"
        // overrides "basin".
        all.insert(all.end(), keys.begin(), keys.end());
        wqHealthBasin* basin = SpawnClass<wqHealthBasin>(all);
        At(gameLocal.time);  // its idle mode
        return basin;
    }

    // ProcessEvent runs the handler at once, so the state can be checked right after the call,
    // while follow-up events wait for At(). The cast makes the argument the base entity pointer
    // that the event takes.
    void Activate(zkEntity* ent) { ent->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(patient)); }

    zkActor* patient = nullptr;
};

TEST_F(HealthBasins, AHurtActorInTheVolumeIsServedFromThePoolAndTheBasinRunsDry) {
        SpawnTarget("fountain");
    wqHealthBasin* basin = SpawnBasinByPatient("30");
    ASSERT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_IDLE);
    EXPECT_TRUE(basin->CanGiveHealth(gameLocal.HandleOf(patient)));
    // Without a model the puke animation lasts no time, so look at the state before servicing events.
    Activate(basin);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_DISPENSING);
    EXPECT_EQ(basin->GetActivator(), patient);
    basin->ProcessEvent(&EV_WqGiveHealth);
    // The gift is the smaller of the wound and the pool: min(50, 30) = 30, so health goes from 50
    // to 80 and the pool from 30 to 0.
    EXPECT_EQ(patient->health, 80) << "missing 50, the pool holds 30";
    EXPECT_FLOAT_EQ(basin->GetHealthPool(), 0.0f);
    // Comparing the whole log also proves that the target has fired just once.
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{std::string("fountain by patient")});
    basin->ProcessEvent(&EV_WqGiveHealth);
    EXPECT_EQ(patient->health, 80) << "an empty pool gives nothing";
    // The clock does not move; this only lets the zero-length puke end. With the pool at 0 the
    // basin then goes to its final state instead of back to idle.
    At(gameLocal.time);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_EXPENDED);
    Activate(basin);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_EXPENDED) << "spent for good";
}

TEST_F(HealthBasins, APoolLargerThanTheWoundGivesOnlyWhatIsMissingAndGoesBackToIdle) {
    wqHealthBasin* basin = SpawnBasinByPatient("80");
    Activate(basin);
    basin->ProcessEvent(&EV_WqGiveHealth);
    EXPECT_EQ(patient->health, 100);
    // min(50, 80) = 50 is given, which leaves 80 - 50 = 30. Since something is left, the end of
    // the puke leads to idle.
    EXPECT_FLOAT_EQ(basin->GetHealthPool(), 30.0f);
    At(gameLocal.time);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_IDLE);
    Activate(basin);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_IDLE) << "a healthy actor does not start it";
    // Sent by hand although the basin is idle: with nothing missing the gift is 0, so the pool has
    // to stay at 30.
    basin->ProcessEvent(&EV_WqGiveHealth);
    EXPECT_FLOAT_EQ(basin->GetHealthPool(), 30.0f);
}

TEST_F(HealthBasins, AnEmptyPoolExpiresAtTheFirstFinishedPuke) {
    wqHealthBasin* basin = SpawnBasinByPatient("0");
    Activate(basin);
    // An empty pool does not stop the basin from starting. Emptiness decides the state only when
    // the puke ends, so this check has to come before At().
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_DISPENSING);
    basin->ProcessEvent(&EV_WqGiveHealth);
    EXPECT_EQ(patient->health, 50);
    At(gameLocal.time);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_EXPENDED);
}

TEST_F(HealthBasins, OnlyAHurtActorInsideTheVolumeStartsIt) {
    wqHealthBasin* basin = SpawnBasinByPatient("50");
    // The first half keeps the patient inside the volume and takes away the wound; the second
    // wounds it again and moves it out. Each refusal thus has a single cause.
    patient->health = 100;
    Activate(basin);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_IDLE);
    EXPECT_EQ(basin->GetActivator(), patient) << "a refused activator is still remembered";
    patient->health = 40;
    // The patient started 20 units in front of the basin, so it is now about 220 away, far beyond
    // the forward reach.
    patient->GetPhysics()->SetOrigin(patient->GetPhysics()->GetOrigin() + zkVec3(200, 0, 0));
    EXPECT_FALSE(basin->CanGiveHealth(gameLocal.HandleOf(patient)));
    Activate(basin);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_IDLE);
    EXPECT_FALSE(basin->CanGiveHealth(0)) << "no entity";
}

TEST_F(HealthBasins, TheVolumeReachesAtLeast75UnitsAlongTheBasinsForwardAxis) {
    // The volume is deliberately lopsided, with different extents on each side, so that a swapped
    // axis or a wrong sign in the rotation shows up in the bounds.
    wqHealthBasin* basin = SpawnClass<wqHealthBasin>({{"name", "b"},
                                                      {"origin", "100 0 0"},
                                                      {"angle", "90"},
                                                      {"mins", "-8 -8 0"},
                                                      {"maxs", "8 8 16"},
                                                      {"triggerMins", "-10 -4 0"},
                                                      {"triggerMaxs", "30 8 40"}});
    const zkBounds& bounds = basin->GetTriggerBounds();
    // Turned a quarter: forward is +y, left is -x.
    EXPECT_NEAR(bounds.min.y, -10.0f, 1e-3f);
    // The forward extent given is 30, below the minimum, so it is raised to 75. The backward
    // extent of -10 is kept as it is.
    EXPECT_NEAR(bounds.max.y, 75.0f, 1e-3f);
    // The sideways range -4 to 8 is measured to the left, which is -x here. It flips around the
    // origin's x of 100: 100 - 8 = 92 and 100 + 4 = 104.
    EXPECT_NEAR(bounds.min.x, 100.0f - 8.0f, 1e-3f);
    EXPECT_NEAR(bounds.max.x, 100.0f + 4.0f, 1e-3f);
    EXPECT_NEAR(bounds.min.z, 0.0f, 1e-3f);
    EXPECT_NEAR(bounds.max.z, 40.0f, 1e-3f);
    // The basin itself is a body and not a trigger; its volume is kept apart from its own clip
    // contents.
    EXPECT_EQ(basin->GetPhysics()->GetContents(), CONTENTS_BODY);
    EXPECT_TRUE(basin->entityFlags.takedamage);
}

TEST_F(HealthBasins, TheTriggerDefIsSpawnedAroundTheBasinAimedAtIt) {
    // The definition must be known before the basin spawns, because the basin spawns the trigger
    // from it.
    decls.AddDefinitions("entityDef basin_trigger { \"spawnclass\" \"zkEntity\" }\n");
    SpawnClass<wqHealthBasin>({{"name", "fount"},
                               {"origin", "1 2 3"},
                               {"def_trigger", "basin_trigger"},
                               {"triggerMins", "-8 -8 0"},
                               {"triggerMaxs", "8 8 32"}});
    zkEntity* trigger = nullptr;
    // The test does not know the trigger's entity name, so it walks the spawned list and picks it
    // by class name.
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (zkStr::CompareNoCase(ent->spawnArgs.GetString("classname"), "basin_trigger") == 0) {
            trigger = ent;
        }
    }
    ASSERT_NE(trigger, nullptr);
    // The trigger targets the basin by name, so setting it off activates the basin. Its size keys
    // are the basin's values unchanged: the forward 8 is not raised to 75 here.
    EXPECT_STREQ(trigger->spawnArgs.GetString("target"), "fount");
    EXPECT_STREQ(trigger->spawnArgs.GetString("mins"), "-8 -8 0");
    EXPECT_STREQ(trigger->spawnArgs.GetString("maxs"), "8 8 32");
    EXPECT_EQ(trigger->GetPhysics()->GetOrigin(), zkVec3(1, 2, 3));
}

TEST_F(HealthBasins, ANegativePoolNeverHurts) {
    wqHealthBasin* basin = SpawnBasinByPatient("-20");
    Activate(basin);
    basin->ProcessEvent(&EV_WqGiveHealth);
    // A plain min(50, -20) would take 20 health and leave the patient at 30. A negative pool has
    // to give nothing and stay as it was.
    EXPECT_EQ(patient->health, 50);
    EXPECT_FLOAT_EQ(basin->GetHealthPool(), -20.0f);
}

TEST_F(HealthBasins, ExpendedFromOutsideFromAnyState) {
    wqHealthBasin* basin = SpawnBasinByPatient("50");
    Activate(basin);
    // The first basin is expended while dispensing, the second one below straight from idle.
    basin->ProcessEvent(&EV_WqExpended);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_EXPENDED);
    Activate(basin);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_EXPENDED);
    wqHealthBasin* idle = SpawnBasinByPatient("50", {{"name", "second"}});
    idle->ProcessEvent(&EV_WqExpended);
    EXPECT_EQ(idle->GetBasinState(), wqHealthBasin::BASIN_EXPENDED);
}

TEST_F(HealthBasins, TheSaveRecordKeepsStatePoolAndVolume) {
    wqHealthBasin* basin = SpawnBasinByPatient("80");
    Activate(basin);
    basin->ProcessEvent(&EV_WqGiveHealth);
    // Copied by value so that the expected bounds do not depend on the old basin once the load has
    // run. For the same reason the restored basin is looked up by name.
    const zkBounds bounds = basin->GetTriggerBounds();
    const std::string bytes = Save();
    ASSERT_EQ(LoadError(bytes), "");
    const zkEntity* found = gameLocal.FindEntity("basin");
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(found->IsType(wqHealthBasin::Type));
    const wqHealthBasin* restored = static_cast<const wqHealthBasin*>(found);
    // No events were serviced between the activation and the save, so the basin was stored in the
    // middle of dispensing, with 80 - 50 = 30 left in the pool.
    EXPECT_EQ(restored->GetBasinState(), wqHealthBasin::BASIN_DISPENSING);
    EXPECT_FLOAT_EQ(restored->GetHealthPool(), 30.0f);
    EXPECT_EQ(restored->GetTriggerBounds().min, bounds.min);
    EXPECT_EQ(restored->GetTriggerBounds().max, bounds.max);
}

TEST_F(HealthBasins, AWickedGameHasNoBasinsOrSpores) {
    const ScopedCVarValue wicked(g_wicked, 1);
    zkEntity* basin = SpawnClass<wqHealthBasin>({{"name", "b"}});
    zkEntity* spore = SpawnClass<wqHealthSpore>({{"name", "s"}});
    // Both entities still spawn in a wicked game and go only when events are serviced. The numbers
    // are read first because the pointers must not be dereferenced after that.
    const int basinNumber = basin->entityNumber;
    const int sporeNumber = spore->entityNumber;
    At(gameLocal.time);
    EXPECT_FALSE(Exists(basin, basinNumber));
    EXPECT_FALSE(Exists(spore, sporeNumber));
}

// ---------------------------------------------------------------------------
// The spore

class HealthSpores : public HealthBasins {
protected:
    // The two amounts differ, 25 in single player and 10 in multiplayer, so the healed health
    // tells which one was used. Extra keys come last and override the defaults.
    wqHealthSpore* SpawnSpore(const Pairs& keys = {}) {
        Pairs all = {{"name", "spore"}, {"health", "25"}, {"health_mp", "10"},
                     {"target", "fountain"}, {"mins", "-4 -4 0"}, {"maxs", "4 4 8"}};
        all.insert(all.end(), keys.begin(), keys.end());
        return SpawnClass<wqHealthSpore>(all);
    }

    // Sends the touch directly, without moving anything into contact. The typed null says that
    // there is no trace result.
    static void Touch(zkEntity* spore, zkEntity* toucher) {
        spore->ProcessEvent(&EV_Touch, toucher, static_cast<traceResult_t*>(nullptr));
    }

    zkPlayer* SpawnPlayer() {
        gameLocal.SpawnPlayer(0);
        zkPlayer* player = gameLocal.GetLocalPlayer();
        // An ASSERT macro returns without a value and so cannot be used in a function that returns
        // one. A failure here is recorded but the caller carries on.
        EXPECT_NE(player, nullptr);
        return player;
    }
};

TEST_F(HealthSpores, AHurtActorBurstsTheSporeAndIsHealed) {
    SpawnTarget("fountain");
    wqHealthSpore* spore = SpawnSpore();
    EXPECT_TRUE(spore->IsLive());
    EXPECT_EQ(spore->GetPhysics()->GetContents(), CONTENTS_TRIGGER);
    EXPECT_TRUE(spore->IsNetworkSynced());
    Touch(spore, patient);
    EXPECT_EQ(patient->health, 75);
    EXPECT_FALSE(spore->IsLive());
    // Clearing the contents takes the burst spore out of trigger contacts, so it cannot be touched
    // again.
    EXPECT_EQ(spore->GetPhysics()->GetContents(), 0);
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{std::string("fountain by patient")});
    // A minute is four times the default multiplayer delay of 15000 ms, so a regrowth scheduled by
    // mistake would show here.
    At(gameLocal.time + 60000);
    EXPECT_FALSE(spore->IsLive()) << "never returns in single player";
}

TEST_F(HealthSpores, ANonActorBurstsItWithoutHealingAnybody) {
    wqHealthSpore* spore = SpawnSpore();
    zkEntity* crate = SpawnClass<RecordingTarget>({{"name", "crate"}});
    Touch(spore, crate);
    EXPECT_FALSE(spore->IsLive());
    EXPECT_EQ(patient->health, 50);
}

TEST_F(HealthSpores, AHealthyOrDeadActorLeavesItAlone) {
    wqHealthSpore* spore = SpawnSpore();
    // The maximum is 100: the cases are exactly full, above full, at zero and below zero. One
    // spore serves them all because none may burst it.
    for (const int health : {100, 120, 0, -5}) {
        patient->health = health;
        Touch(spore, patient);
        EXPECT_TRUE(spore->IsLive()) << health;
        EXPECT_EQ(patient->health, health);
    }
}

TEST_F(HealthSpores, InMultiplayerAPlayerAtAHundredIsFullWhateverItsMaximum) {
    gameLocal.isMultiplayer = true;
    zkPlayer* player = SpawnPlayer();
    player->maxHealth = 150;
    // The player is 50 short of its own maximum and still counts as full at 100. At 99 it is hurt
    // and bursts the spore.
    player->health = 100;
    wqHealthSpore* spore = SpawnSpore();
    Touch(spore, player);
    EXPECT_TRUE(spore->IsLive());
    player->health = 99;
    Touch(spore, player);
    EXPECT_FALSE(spore->IsLive());
    // Any other actor goes by its own maximum, in multiplayer too.
    wqHealthSpore* second = SpawnSpore({{"name", "second"}});
    patient->maxHealth = 150;
    // 120 is above the player's limit of 100 but below this actor's maximum of 150, so the spore
    // bursts and gives 10, not 25.
    patient->health = 120;
    Touch(second, patient);
    EXPECT_FALSE(second->IsLive());
    EXPECT_EQ(patient->health, 130) << "the multiplayer amount";
}

TEST_F(HealthSpores, InMultiplayerASporeGrowsBackAfterItsDelay) {
    gameLocal.isMultiplayer = true;
    int n = 0;
    // The null key leaves "respawn" unset and so checks the default of 15000 ms; the second case
    // sets the delay in milliseconds.
    for (const auto& [key, delay] : std::vector<std::pair<const char*, int>>{{nullptr, 15000}, {"4000", 4000}}) {
        const std::string name = "spore" + std::to_string(n++);
        Pairs keys = {{"name", name.c_str()}};
        if (key != nullptr) {
            keys.push_back({"respawn", key});
        }
        wqHealthSpore* spore = SpawnSpore(keys);
        // The previous round healed the patient, so the wound is reset to start each round alike.
        patient->health = 50;
        // The clock runs on from round to round, so the delay is counted from the moment of the
        // burst. One millisecond before the end the spore is still gone, and at the exact time it
        // is back.
        const int burst = gameLocal.time;
        Touch(spore, patient);
        At(burst + delay - 1);
        EXPECT_FALSE(spore->IsLive()) << delay;
        At(burst + delay);
        EXPECT_TRUE(spore->IsLive()) << delay;
        EXPECT_EQ(spore->GetPhysics()->GetContents(), CONTENTS_TRIGGER) << delay;
    }
}

TEST_F(HealthSpores, TheSnapshotCarriesTheLiveParameter) {
    wqHealthSpore* spore = SpawnSpore();
    Touch(spore, patient);
    SnapshotBuffer buffer;
    spore->WriteToSnapshot(buffer.Writing());
    // The copy spawns live, so only the snapshot taken from the burst spore can turn it off.
    wqHealthSpore* copy = SpawnSpore({{"name", "copy"}});
    ASSERT_TRUE(copy->IsLive());
    copy->ReadFromSnapshot(buffer.Reading());
    EXPECT_FALSE(copy->IsLive());
    // On a client Respawn() leaves the spore burst. The flag is set back at once so that the rest
    // of the test and its teardown do not run as a client.
    gameLocal.isClient = true;
    copy->Respawn();
    gameLocal.isClient = false;
    EXPECT_FALSE(copy->IsLive()) << "a client waits for the server's state";
}

// A live parameter that is no number, infinite or absurd fails the read with the game error of a bad snapshot.
TEST_F(HealthSpores, ALiveParameterThatIsNoUsableNumberFailsTheSnapshot) {
    const struct {
        float live;
        bool refused;
    } cases[] = {{0.0f, false}, {1.0f, false}, {std::nanf(""), true}, {-INFINITY, true}, {1e30f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.live);
        wqHealthSpore* copy = SpawnSpore({{"name", "copy"}});
        // The raw 32 bits of the float go into the message, so NaN and infinity reach the reader
        // unchanged. An empty string means that the read raised no error.
        const std::string error = SnapshotReadError(
            [&] { ReadRawSnapshot(*copy, [&](zkBitMsgDelta& msg) { msg.WriteBits(FloatBits(c.live), 32); }); });
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(copy->IsLive(), c.live != 0.0f);
        }
        // Removed each round so that the next one can spawn a spore with the same name.
        delete copy;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The basin's animation timing

namespace animtest {
namespace {

class AnimatedBasins : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        // The clips run at 24 frames a second with the first frame at time 0: 25 frames make 24
        // steps, or 1000 ms, and 13 make 12 steps, or 500 ms. Different lengths let the tests tell
        // the puke from the transition.
        AddMesh("models/basin.md5mesh", MakeTwelveJointAnim(25, 0.0f, 0.0f).joints);
        AddAnimFile("models/basin_puke.md5anim", MakeTwelveJointAnim(25, 1.0f, 0.0f));   // 1000 ms
        AddAnimFile("models/basin_trans.md5anim", MakeTwelveJointAnim(13, 2.0f, 0.0f));  // 500 ms
        AddAnimFile("models/basin_idle.md5anim", MakeTwelveJointAnim(25, 0.0f, 0.0f));
        animDecls.AddModelDef("basin", "{ mesh models/basin.md5mesh\n"
                                       "  anim idle models/basin_idle.md5anim\n"
                                       "  anim puke models/basin_puke.md5anim\n"
                                       "  anim transidle models/basin_trans.md5anim\n"
                                       "  anim transdeath models/basin_trans.md5anim\n}");
        StartTinyMap();
        gameLocal.SpawnPlayer(0);
        player = gameLocal.GetLocalPlayer();
        ASSERT_NE(player, nullptr);
        player->maxHealth = 100;
        player->health = 50;
    }

    wqHealthBasin* SpawnBasin(const char* pool) {
        // Level with the player's small body box, 20 units behind it.
        const zkVec3 at = player->GetPhysics()->GetOrigin() + zkVec3(-20, 0, 0);
        const std::string origin = at.ToString();
        zkDict args;
        args.Set("name", "basin");
        args.Set("model", "basin");
        args.Set("origin", origin.c_str());
        args.Set("maxHealth", pool);
        auto* basin = static_cast<wqHealthBasin*>(gameLocal.SpawnEntityType(wqHealthBasin::Type, &args));
        // Idle begins in an event posted at spawn, so without this call the basin would not be
        // playing its idle animation yet.
        At(gameLocal.time);
        return basin;
    }

    // Gives the name of the animation on channel 0, or an empty string when there is no blend or
    // its animation number is 0.
    static std::string Playing(wqHealthBasin* basin) {
        zkAnimBlend* blend = basin->animator.CurrentAnim(0);
        return blend != nullptr && blend->AnimNum() != 0 ? blend->AnimName() : "";
    }

    zkPlayer* player = nullptr;
};

TEST_F(AnimatedBasins, ThePukeRunsItsLengthThenTheTransitionLeadsBackToIdle) {
    wqHealthBasin* basin = SpawnBasin("80");
    EXPECT_EQ(Playing(basin), "idle");
    const int start = gameLocal.time;
    basin->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    EXPECT_EQ(Playing(basin), "puke");
    At(start + 999);
    // Each boundary is tested one millisecond before and exactly on it. The puke covers 0 to 1000
    // and the transition 1000 to 1500; the basin counts as dispensing through both and turns idle
    // only at 1500.
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_DISPENSING);
    At(start + 1000);
    EXPECT_EQ(Playing(basin), "transidle");
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_DISPENSING);
    At(start + 1499);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_DISPENSING);
    At(start + 1500);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_IDLE);
    EXPECT_EQ(Playing(basin), "idle");
}

TEST_F(AnimatedBasins, ADryBasinPlaysItsDeathAfterThePuke) {
    wqHealthBasin* basin = SpawnBasin("0");
    const int start = gameLocal.time;
    basin->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    At(start + 999);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_DISPENSING);
    At(start + 1000);
    // Unlike the way back to idle, the state changes as the death transition starts, at 1000,
    // without waiting for its 500 ms to pass.
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_EXPENDED);
    EXPECT_EQ(Playing(basin), "transdeath");
}

}  // namespace
}  // namespace animtest
