// The entity spawner over the ramp: its limit (none, zero, a number), the
// "ent_" keys, place and targets handed on, the script's answer, a spawn
// refused while an actor stands in the box but not for other entities,
// unknown and missing defs, and its saved count.

#include <gtest/gtest.h>

#include <string>

#include "game/ai/AI.h"
#include "game/script/Program.h"
#include "game/script/Thread.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/scenery/EntitySpawner.h"
#include "renderer/material/ContentsFlags.h"
#include "tests/game/specific/scenery/SceneryFixture.h"
#include "tests/game/specific/scenery/ScenerySpies.h"

// Drives the entity spawner through its script event and through plain activation, and compares
// what it answers with what it counted and what exists in the world. Ask is the common path: it
// plants a marker in the script return value, sends the event and reads the value back. That
// separates three outcomes, 1 for a spawn, 0 for a blocked one and 7 for no answer at all.
extern const zkEventDef EV_Activate;

namespace {

using scenerytest::SceneryWorld;

class EntitySpawners : public SceneryWorld {
protected:
    // Extras follow the defaults, so a test can replace def_entity by passing the key again.
    wqEntitySpawner* Spawner(const Keys& extra, const char* name = "spawner") {
        Keys keys = {{"name", name}, {"origin", "-60 0 100"}, {"def_entity", "scenery_box"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        return SpawnNamed<wqEntitySpawner>(keys);
    }
    // The script's answer to "spawnEntity"; 7 when the event gave none.
    static int Ask(wqEntitySpawner* spawner) {
        // The return value is shared script state and keeps its last content when an event returns
        // nothing. Without the marker, the 1 from an earlier call would look like a fresh answer.
        zkThread::ReturnInt(7);
        spawner->ProcessEvent(&EV_WqSpawnEntity);
        return static_cast<int>(*gameLocal.program.GetReturnDef()->value.floatPtr);
    }
};

TEST_F(EntitySpawners, TheLimitCountsSpawnsAndBelowZeroMeansNone) {
    const struct {
        // A limit of "2" over five calls answers 1, 1, 7, 7, 7; "0" answers 7 from the first call
        // and "-1" answers 1 throughout.
        const char* max;
        int spawned;
    } cases[] = {{"0", 0}, {"2", 2}, {"-1", 5}};
    for (const auto& c : cases) {
        const std::string name = std::string("spawner") + c.max;
        wqEntitySpawner* spawner = Spawner({{"max_spawn", c.max}}, name.c_str());
        // Boxes from earlier rows stay in the world, so the difference is what counts: the last
        // row starts with 2 boxes and ends with 7, which is 5 of its own.
        const int before = CountDef("scenery_box");
        for (int i = 0; i < 5; i++) {
            const int answer = Ask(spawner);
            EXPECT_EQ(answer, i < c.spawned ? 1 : 7) << c.max << ": past the limit the event answers nothing";
        }
        EXPECT_EQ(spawner->GetSpawnedCount(), c.spawned) << c.max;
        EXPECT_EQ(CountDef("scenery_box") - before, c.spawned) << c.max;
    }
    wqEntitySpawner* activated = Spawner({{"max_spawn", "1"}}, "activated");
    activated->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(activated->GetSpawnedCount(), 1) << "\"activate\" spawns as well";
}

TEST_F(EntitySpawners, TheNewEntityTakesThePlaceRotationExtraKeysAndTargetsOnce) {
    SpawnNamed<SceneryHitNotes>({{"name", "witness"}, {"origin", "100 100 100"}, {"mins", "-4 -4 -4"}, {"maxs", "4 4 4"}});
    // The definition targets the witness itself, so handing over the spawner's targets meets a
    // duplicate.
    decls.AddDefinitions(
        "entityDef scenery_marked { \"spawnclass\" \"SceneryHitNotes\" \"size\" \"4 4 4\" \"target\" \"witness\" }\n");
    wqEntitySpawner* spawner = Spawner({{"def_entity", "scenery_marked"},
                                        {"rotation", "0 1 0 -1 0 0 0 0 1"},
                                        {"ent_health", "30"},
                                        {"ent_snd_hit", "thud"},
                                        {"target", "witness"}});
    // The "ent_" part is cut off before the key is stored. Cutting at the last '_' instead would
    // turn "ent_snd_hit" into "hit".
    EXPECT_STREQ(spawner->GetExtraArgs().GetString("health"), "30");
    EXPECT_STREQ(spawner->GetExtraArgs().GetString("snd_hit"), "thud") << "named by the text after the first '_'";
    EXPECT_EQ(Ask(spawner), 1);
    std::vector<SceneryHitNotes*> made;
    // The witness has the same class, so the definition name picks out the spawned entity.
    for (SceneryHitNotes* ent : AllOf<SceneryHitNotes>()) {
        if (std::string(ent->GetEntityDefName()) == "scenery_marked") {
            made.push_back(ent);
        }
    }
    ASSERT_EQ(made.size(), 1u);
    EXPECT_STREQ(made[0]->spawnArgs.GetString("health"), "30");
    EXPECT_STREQ(made[0]->spawnArgs.GetString("origin"), zkVec3(-60, 0, 100).ToString(2));
    EXPECT_STREQ(made[0]->spawnArgs.GetString("rotation"), spawner->GetPhysics()->GetAxis().ToString(2));
    EXPECT_EQ(made[0]->targets.Num(), 1) << "the witness it already had is not added twice";
}

TEST_F(EntitySpawners, AnActorInTheBoxBlocksButOtherEntitiesDoNot) {
    wqEntitySpawner* spawner = Spawner({});
    // The crate stands exactly on the spawn point, so the spawn succeeds because of what the crate
    // is, not where it is.
    SpawnNamed<SceneryHitNotes>({{"name", "crate"}, {"origin", "-60 0 100"}, {"mins", "-4 -4 -4"}, {"maxs", "4 4 4"}});
    EXPECT_EQ(Ask(spawner), 1) << "a crate in the way does not block";
    zkEntity* walker = SpawnClass("walker", "zkAI", zkVec3(-60, 0, 100));
    ASSERT_TRUE(walker != nullptr && walker->IsType(zkAI::Type));
    // The actor's body as the clip world sees it, standing on the spawn point.
    LinkedBox body(walker, zkVec3(-60, 0, 100), 16.0f, CONTENTS_BODY);
    // A blocked spawn answers 0, which a script can tell from the 7 left by a spent limit or an
    // unknown definition.
    EXPECT_EQ(Ask(spawner), 0);
    EXPECT_EQ(spawner->GetSpawnedCount(), 1) << "a blocked spawn does not count";
    // Moving the linked box is enough to free the spot; the walker entity itself is not moved.
    body.MoveTo(zkVec3(100, -100, -100));
    EXPECT_EQ(Ask(spawner), 1);
}

TEST_F(EntitySpawners, AnUnknownDefWarnsAndAMissingOneIsAnError) {
    wqEntitySpawner* unknown = Spawner({{"def_entity", "scenery_nowhere"}});
    // The unknown definition comes to light at the spawn attempt, so the spawner itself is created
    // without trouble.
    EXPECT_EQ(Ask(unknown), 7);
    EXPECT_TRUE(WarnedWith("Unknown Def 'scenery_nowhere'"));
    EXPECT_EQ(unknown->GetSpawnedCount(), 0);

    // The arguments are built by hand because the Spawner helper would fill in def_entity.
    zkDict args;
    args.Set("name", "nameless");
    EXPECT_THROW(gameLocal.SpawnEntityType(wqEntitySpawner::Type, &args), zkException);
}

TEST_F(EntitySpawners, TheSavedCountAndKeysComeBackAfterALoad) {
    wqEntitySpawner* spawner = Spawner({{"max_spawn", "3"}, {"ent_health", "12"}});
    Ask(spawner);
    Ask(spawner);
    // Two of three spawns are used up before saving. After the load one call may still answer 1
    // and the next must answer nothing; a count lost in the save would allow three more.
    ASSERT_EQ(SaveAndLoad(), "");
    auto* loaded = static_cast<wqEntitySpawner*>(gameLocal.FindEntity("spawner"));
    ASSERT_TRUE(loaded != nullptr && loaded->IsType(wqEntitySpawner::Type));
    EXPECT_EQ(loaded->GetSpawnedCount(), 2);
    EXPECT_EQ(loaded->GetMaxSpawn(), 3);
    EXPECT_STREQ(loaded->GetExtraArgs().GetString("health"), "12");
    EXPECT_EQ(Ask(loaded), 1);
    EXPECT_EQ(Ask(loaded), 7) << "the limit holds across the load";
}

}  // namespace
