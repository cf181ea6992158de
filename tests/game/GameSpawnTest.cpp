// Entity registration and spawning: numbers, spawn counts and handles, the
// name hash, spawning from definitions and class types, a map's entities
// with the inlining of static models.

#include <gtest/gtest.h>

#include <algorithm>

#include "game/script/Thread.h"
#include "game/world/PlayerStart.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/anim/AnimDoubles.h"
#include "game/world/Light.h"

namespace {

// Spawns entities through the global gameLocal and checks the numbers, counts, handles, names and
// messages that result. Tests of single spawns call StartWithoutMap first, then Spawn, or
// SpawnEntityDef directly where a failure is expected. Map tests start the game and load a map,
// whose loading sets up the entity table itself. Both kinds leave their entities in gameLocal, and
// TearDown clears them before the base fixture goes down.
class GameSpawn : public GameWorldTest {
protected:
    // A started game with an empty entity table, numbered as after a map load.
    void StartWithoutMap() {
        StartGame();
        // Slots below MAX_CLIENTS (32) belong to players. Without these two lines no map load
        // would have moved the search for a free slot past them.
        gameLocal.nextFreeEntitySlot = MAX_CLIENTS;
        gameLocal.entitySlotsUsed = MAX_CLIENTS;
    }

    zkEntity* Spawn(const char* classname, std::initializer_list<std::pair<const char*, const char*>> pairs = {},
                    bool clientSide = false) {
        zkDict args;
        args.Set("classname", classname);
        for (const auto& pair : pairs) {
            args.Set(pair.first, pair.second);
        }
        zkEntity* ent = nullptr;
        // EXPECT is used because a gtest ASSERT cannot return from a function with a result. After
        // a failed spawn the caller may therefore get null, with the captured output in the
        // failure message.
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent, true, clientSide)) << Output();
        return ent;
    }

    void TearDown() override {
        // The model manager may point at an object local to a test that left by an exception, so
        // it is dropped before clearing the map can reach it.
        renderModelManager = nullptr;
        gameLocal.MapClear(true);
        GameWorldTest::TearDown();
    }
};

TEST_F(GameSpawn, AutomaticNumbersStartAfterThePlayersAndReuseTheLowestFreedSlot) {
    StartWithoutMap();
    std::vector<zkEntity*> spawned;
    for (int i = 0; i < 10; i++) {
        spawned.push_back(Spawn("func_static"));
        EXPECT_EQ(spawned.back()->entityNumber, MAX_CLIENTS + i);
    }
    EXPECT_EQ(gameLocal.entitySlotsUsed, MAX_CLIENTS + 10);
    // The handle has to be taken while the entity lives. It covers the spawn count as well as the
    // slot, which is why it differs from the one the slot's next entity gets.
    const int oldHandle = gameLocal.HandleOf(spawned[8]);
    delete spawned[8];
    EXPECT_EQ(gameLocal.EntityForHandle(oldHandle), nullptr);

    zkEntity* reused = Spawn("func_static");
    // The ten entities hold 32 to 41, so index 8 had slot 40. With 40 filled again and 41 still
    // held, the following spawn gets 42.
    EXPECT_EQ(reused->entityNumber, 40);
    EXPECT_EQ(gameLocal.EntityForHandle(oldHandle), nullptr) << "a handle to the slot's earlier entity stays dead";
    EXPECT_EQ(gameLocal.EntityForHandle(gameLocal.HandleOf(reused)), reused);
    EXPECT_NE(gameLocal.HandleOf(reused), oldHandle);
    EXPECT_EQ(Spawn("func_static")->entityNumber, MAX_CLIENTS + 10);

    // Registration order is spawn order; the spawn arguments were taken over.
    int count = 0;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        count++;
    }
    // Ten spawned, one deleted, two more spawned: 10 - 1 + 2 = 11. Deleting an entity must also
    // unlink it from this list.
    EXPECT_EQ(count, 11);
    // The caller gave just a classname, so the spawnclass seen here was merged in from the
    // definition. The pending arguments must end up empty, or they would leak into the next spawn.
    EXPECT_STREQ(reused->spawnArgs.GetString("spawnclass"), "zkStaticEntity");
    EXPECT_EQ(gameLocal.pendingSpawnArgs.GetNumPairs(), 0);
}

// A long match spawns without end: past the handles' range the counter starts
// again above the map's own entities and skips the counts live entities hold.
TEST_F(GameSpawn, TheSpawnCountWrapsAboveTheMapsEntitiesAndSkipsTheCountsLiveEntitiesHold) {
    StartWithoutMap();
    zkEntity* mapEntity = Spawn("func_static");
    // Marks the border between map and play: entities spawned up to here count as the map's, and a
    // wrapped counter restarts from this value.
    gameLocal.spawnCounterAtPopulate = gameLocal.spawnCounter;
    zkEntity* firstInPlay = Spawn("func_static");
    zkEntity* secondInPlay = Spawn("func_static");
    const int firstCount = gameLocal.entitySpawnCounts[firstInPlay->entityNumber];
    // Frees both slot 34 and the count firstCount + 1, which the wrapped counter is expected to
    // hand out again.
    delete secondInPlay;

    // MAX_SPAWN_COUNT - 1 is the highest count given out, so the next spawn takes it and the one
    // after has to wrap.
    gameLocal.spawnCounter = MAX_SPAWN_COUNT - 1;
    zkEntity* last = Spawn("func_static");
    EXPECT_EQ(gameLocal.entitySpawnCounts[last->entityNumber], MAX_SPAWN_COUNT - 1);
    // The first count of play is still held, the second is free again.
    zkEntity* wrapped = Spawn("func_static");
    EXPECT_EQ(gameLocal.entitySpawnCounts[wrapped->entityNumber], firstCount + 1) << Output();
    EXPECT_TRUE(gameLocal.SpawnedAfterPopulate(wrapped->entityNumber));
    EXPECT_FALSE(gameLocal.SpawnedAfterPopulate(mapEntity->entityNumber));

    // Every live entity keeps a handle of its own, and each names only it.
    const std::vector<zkEntity*> live = {mapEntity, firstInPlay, last, wrapped};
    for (zkEntity* ent : live) {
        EXPECT_EQ(gameLocal.EntityForHandle(gameLocal.HandleOf(ent)), ent) << ent->entityNumber;
        for (zkEntity* other : live) {
            if (other != ent) {
                // Live entities differ in slot anyway, so the counts themselves are compared to
                // show that the wrap gave none out twice.
                EXPECT_NE(gameLocal.entitySpawnCounts[ent->entityNumber],
                          gameLocal.entitySpawnCounts[other->entityNumber]);
            }
        }
    }
    // The counts live entities hold above the counter are skipped as it comes to them.
    gameLocal.spawnCounter = firstCount;
    // With the counter back at firstCount, that count is held by firstInPlay and firstCount + 1 by
    // wrapped, so firstCount + 2 is the first free one.
    zkEntity* skipping = Spawn("func_static");
    EXPECT_EQ(gameLocal.entitySpawnCounts[skipping->entityNumber], firstCount + 2);
}

TEST_F(GameSpawn, ClientSideEntitiesAreNumberedFrom4096) {
    StartWithoutMap();
    zkEntity* first = Spawn("func_static", {}, true);
    EXPECT_EQ(first->entityNumber, CLIENT_ENTITY_BASE);
    EXPECT_EQ(Spawn("func_static", {}, true)->entityNumber, CLIENT_ENTITY_BASE + 1);
    // On the client side spawn_entnum is relative to the base: "2" gives 4096 + 2 = 4098.
    EXPECT_EQ(Spawn("func_static", {{"spawn_entnum", "2"}}, true)->entityNumber, CLIENT_ENTITY_BASE + 2);
    EXPECT_EQ(Spawn("func_static", {}, true)->entityNumber, CLIENT_ENTITY_BASE + 3) << "the lowest free slot";
    // The two ranges are searched separately, so four client-side entities do not move the first
    // ordinary number from 32.
    EXPECT_EQ(Spawn("func_static")->entityNumber, MAX_CLIENTS);
    delete first;
    // The freed base slot is taken first. Offsets 1, 2 and 3 are still held, so the next entity
    // lands on offset 4.
    EXPECT_EQ(Spawn("func_static", {}, true)->entityNumber, CLIENT_ENTITY_BASE);
    EXPECT_EQ(Spawn("func_static", {}, true)->entityNumber, CLIENT_ENTITY_BASE + 4);
}

TEST_F(GameSpawn, AFullTablePrintsTheEntityListAndRefusesTheNextEntity) {
    StartWithoutMap();
    // The world's slot bounds the automatic numbers: 4094 - 32 = 4062 entities, numbered 32 to
    // 4093.
    const int automaticSlots = WORLD_ENTITY_NUMBER - MAX_CLIENTS;
    for (int i = 0; i < automaticSlots; i++) {
        // ASSERT ends the test at the first wrong number, where EXPECT could report thousands of
        // failures.
        ASSERT_EQ(Spawn("func_static")->entityNumber, MAX_CLIENTS + i);
    }
    // Earlier output is dropped so that the list's heading can be expected at position 0.
    TestHost().common.Clear();
    zkDict args;
    args.Set("classname", "func_static");
    EXPECT_THROW(gameLocal.SpawnEntityDef(args), zkException);
    EXPECT_EQ(TestHost().common.errors.back(), "no free entities");
    const std::string output = Output();
    EXPECT_EQ(output.find(" Num  EntityDef            Class                Name\n"), 0u) << output.substr(0, 200);
    // An entity spawned without a name gets one built from its class, its classname and its
    // number.
    EXPECT_NE(output.find("  32: func_static          zkStaticEntity       zkStaticEntity_func_static_32\n"), std::string::npos);
    EXPECT_NE(output.find("...4062 entities\n"), std::string::npos);
    // The world's own slot stays free for the world.
    EXPECT_EQ(gameLocal.entities[WORLD_ENTITY_NUMBER], nullptr);
}

TEST_F(GameSpawn, AFixedNumberOutOfRangeOrTakenIsRefusedAndNothingIsOverwritten) {
    StartWithoutMap();
    zkEntity* first = Spawn("func_static", {{"spawn_entnum", "50"}, {"name", "first"}});
    ASSERT_EQ(first->entityNumber, 50);
    struct Case {
        const char* number;
        bool clientSide;
    };
    // Ordinary numbers fail above the range, below zero, just past the world's slot 4094 and on
    // the taken slot 50. Client-side numbers are offsets, so 4096 lies past the end of their range
    // and -1 would fall below the base, into the ordinary numbers.
    for (const Case& c : {Case{"9000", false}, Case{"-1", false}, Case{"4095", false}, Case{"50", false},
                          Case{"4096", true}, Case{"-1", true}}) {
        zkDict args;
        args.Set("classname", "func_static");
        args.Set("spawn_entnum", c.number);
        EXPECT_THROW(gameLocal.SpawnEntityDef(args, nullptr, true, c.clientSide), zkException)
            << c.number << (c.clientSide ? " client-side" : "");
    }
    EXPECT_EQ(gameLocal.entities[50], first);
    EXPECT_EQ(gameLocal.FindEntity("first"), first);
}

TEST_F(GameSpawn, NamesHashCaseSensitivelyButCompareIgnoringCase) {
    StartWithoutMap();
    zkEntity* door = Spawn("func_static", {{"name", "Door1"}});
    EXPECT_EQ(gameLocal.FindEntity("Door1"), door);
    constexpr int BUCKET_MASK = 1023;
    // 'd' is 32 above 'D', and the first letter is weighted by 119, so the hashes differ by 32 *
    // 119 = 3808. Modulo 1024 that is 736, which puts the two spellings in different buckets and
    // makes the failed lookup below certain.
    ASSERT_NE(zkGameLocal::NameHash("door1") & BUCKET_MASK, zkGameLocal::NameHash("Door1") & BUCKET_MASK);
    EXPECT_EQ(gameLocal.FindEntity("door1"), nullptr) << "another spelling is found only on a hash collision";
    // The weight starts at 119 and grows by one per letter: 97 * 119 + 98 * 120 = 23303. The order
    // of letters therefore matters.
    EXPECT_EQ(zkGameLocal::NameHash("ab"), 'a' * 119 + 'b' * 120);

    zkDict twin;
    twin.Set("classname", "func_static");
    twin.Set("name", "Door1");
    EXPECT_THROW(gameLocal.SpawnEntityDef(twin), zkException);
    EXPECT_EQ(TestHost().common.errors.back(), "Multiple entities named 'Door1'");

    // Deleting the entity must also take its name out of the hash, or the lookup would return a
    // dangling pointer.
    delete door;
    EXPECT_EQ(gameLocal.FindEntity("Door1"), nullptr);
}

TEST_F(GameSpawn, SpawningFromADefinitionWarnsAndFailsWhereNothingCanBeSpawned) {
    decls.AddDefinitions(R"(
        entityDef bad_class { "spawnclass" "zkNoSuchClass" }
        entityDef bare { "model" "x" }
        entityDef bad_func { "spawnfunc" "no_such_function" }
        entityDef a_thread { "spawnclass" "zkThread" }
        entityDef a_light { "spawnclass" "zkLight" }
    )");
    StartWithoutMap();
    struct Case {
        const char* classname;
        const char* name;
        const char* spawnclass;  // the map's own key, over the definition's
        const char* warning;
    };
    // An empty name or spawnclass means the key is not set at all. The warnings end in " on '...'"
    // where the entity has a name. zkThread and zkForce_Field are known classes but no entities,
    // so they take a different path from the class that is not found.
    const Case cases[] = {
        {"nothing_like_it", "", "", "Unknown classname 'nothing_like_it'."},
        {"nothing_like_it", "n1", "", "Unknown classname 'nothing_like_it' on 'n1'."},
        {"bad_class", "", "", "Could not spawn 'bad_class'.  Class 'zkNoSuchClass' not found."},
        {"bare", "b1", "", "bare doesn't include a spawnfunc or spawnclass on 'b1'."},
        {"bad_func", "", "", "Could not spawn 'bad_func'.  Script function 'no_such_function' not found."},
        {"a_thread", "t1", "", "Could not spawn 'a_thread'.  Class 'zkThread' is not an entity on 't1'."},
        {"a_light", "f1", "zkForce_Field",
         "Could not spawn 'a_light'.  Class 'zkForce_Field' is not an entity on 'f1'."},
    };
    // Taken once before the loop, so an object left behind by one case also shows up in the cases
    // after it.
    const int liveBefore = zkClass::GetLiveObjects();
    for (const Case& c : cases) {
        TestHost().common.warnings.clear();
        zkDict args;
        args.Set("classname", c.classname);
        if (c.name[0] != '\0') {
            args.Set("name", c.name);
        }
        if (c.spawnclass[0] != '\0') {
            args.Set("spawnclass", c.spawnclass);
        }
        // A non-null start value proves that a failed spawn writes null to the result. The pointer
        // is compared and not followed.
        zkEntity* ent = reinterpret_cast<zkEntity*>(&args);
        EXPECT_FALSE(gameLocal.SpawnEntityDef(args, &ent)) << c.classname;
        EXPECT_EQ(ent, nullptr);
        ASSERT_EQ(TestHost().common.warnings.size(), 1u) << c.classname;
        EXPECT_EQ(TestHost().common.warnings[0], c.warning);
        EXPECT_EQ(zkClass::GetLiveObjects(), liveBefore) << c.classname << ": nothing made and left";
    }
}

TEST_F(GameSpawn, ASpawnFunctionStartsAThreadThatEndsAtTheNextEventService) {
    StartWithoutMap();
    const int threadsBefore = zkThread::NumThreads();
    zkDict args;
    args.Set("classname", "func_spawnscript");
    zkEntity* ent = nullptr;
    // A spawnfunc counts as success although no entity comes of it, so callers cannot take a true
    // result to mean that ent is set.
    EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
    EXPECT_EQ(ent, nullptr);
    EXPECT_EQ(zkThread::NumThreads(), threadsBefore + 1);
    // The new thread waits for the event queue. Time moves on by one frame so that its start is
    // due when events are serviced; it then runs to its end and is gone.
    gameLocal.time += USERCMD_MSEC;
    zkEvent::ServiceEvents();
    EXPECT_EQ(zkThread::NumThreads(), threadsBefore);
}

TEST_F(GameSpawn, SpawningAClassTypeNeedsAnEntityClass) {
    StartWithoutMap();
    zkDict args;
    args.Set("name", "typed");
    zkEntity* ent = gameLocal.SpawnEntityType(zkLight::Type, &args);
    ASSERT_NE(ent, nullptr);
    EXPECT_EQ(gameLocal.FindEntity("typed"), ent);
    EXPECT_EQ(gameLocal.pendingSpawnArgs.GetNumPairs(), 0);
    // A wrong class raises an error here, while SpawnEntityDef answers the same mistake with a
    // warning and a false result.
    EXPECT_THROW(gameLocal.SpawnEntityType(zkThread::Type), zkException);
    EXPECT_EQ(TestHost().common.errors.back(), "Attempted to spawn non-entity class 'zkThread'");
}

TEST_F(GameSpawn, TheTinyMapSpawnsItsEntitiesInlinesItsStaticsAndCountsWhatItLeftOut) {
    struct Case {
        bool multiplayer;
        bool inlineAll;
        const char* summary;
        int clipModels;
        bool crate0Spawned;
        bool lampSpawned;
    };
    // Spawned and inhibited add up to nine in each case. Multiplayer leaves out the lamp, 7 to 6;
    // inlining all statics turns crate0 from an entity into a third inlined clip model, also 7 to
    // 6.
    const Case cases[] = {
        {false, false, "...7 entities spawned, 2 inhibited\n", 2, true, true},
        {true, false, "...6 entities spawned, 3 inhibited\n", 2, true, false},
        {false, true, "...6 entities spawned, 3 inhibited\n", 3, false, true},
    };
    StartGame();
    collision.models.insert("models/crate");
    for (const Case& c : cases) {
        std::string map = ReadTestData("game/maps/tiny.map");
        if (c.inlineAll) {
            // The 24 characters replaced are exactly the worldspawn pair, which is written back
            // with the extra key after it. Were the pair not in the map, replace would throw and
            // not quietly test the wrong setup.
            map.replace(map.find("\"classname\" \"worldspawn\""), 24, "\"classname\" \"worldspawn\"\n\"inlineAllStatics\" \"1\"");
        }
        // c refers into the array, so the pointer difference is the case's index and each case
        // loads a map file of its own.
        const std::string name = "maps/case" + std::to_string(&c - cases);
        TestHost().fileSystem.AddFile(name + ".map", map);
        TestHost().common.Clear();
        // The render world is shared by the three loads, so its count must restart for the check
        // of two below.
        renderWorld.renderEntities = 0;
        gameLocal.InitFromMap(name.c_str(), &renderWorld, &soundWorld, c.multiplayer, false, 0);
        SCOPED_TRACE(c.summary);
        EXPECT_NE(Output().find(c.summary), std::string::npos) << Output();
        EXPECT_EQ(gameLocal.inlinedClipModels.Num(), c.clipModels);
        EXPECT_EQ(gameLocal.inlinedRenderEntities.Num(), 1);
        // The inlined statics' entity and the smoke pool's.
        EXPECT_EQ(renderWorld.renderEntities, 2);
        EXPECT_EQ(gameLocal.FindEntity("crate0") != nullptr, c.crate0Spawned);
        // A spawned static collides through its own default physics.
        EXPECT_EQ(LinkedClipModels(), c.clipModels + (c.crate0Spawned ? 1 : 0));
        EXPECT_EQ(gameLocal.FindEntity("crate1"), nullptr);
        EXPECT_EQ(gameLocal.FindEntity("crate2"), nullptr);
        EXPECT_EQ(gameLocal.FindEntity("lamp") != nullptr, c.lampSpawned);
        // The statics in map order: a clip model of the model itself, then of the named clip model.
        const int last = gameLocal.inlinedClipModels.Num() - 1;
        ASSERT_GE(last, 1);
        EXPECT_STREQ(gameLocal.inlinedClipModels[last - 1]->GetCollisionModel()->GetName(), "models/crate");
        EXPECT_EQ(gameLocal.inlinedClipModels[last - 1]->GetContents(), 1);
        EXPECT_STREQ(gameLocal.inlinedClipModels[last]->GetCollisionModel()->GetName(), "models/crate_clip");
        // An inlined static has no entity of its own, so the world owns its clip model.
        EXPECT_EQ(gameLocal.inlinedClipModels[last]->GetOwner(), gameLocal.entities[WORLD_ENTITY_NUMBER]);
        EXPECT_EQ(gameLocal.inlinedClipModels[last]->GetOrigin(), zkVec3(40.0f, 0.0f, 0.0f));
        EXPECT_EQ(gameLocal.inlinedClipModels[last]->GetAxis(), mat3Identity);
        EXPECT_TRUE(gameLocal.inlinedClipModels[last]->IsLinked());
        gameLocal.MapShutdown();
        EXPECT_EQ(gameLocal.inlinedClipModels.Num(), 0) << "the world's end frees what was inlined";
        EXPECT_EQ(LinkedClipModels(), 0);
    }
}

TEST_F(GameSpawn, AnInlinedStaticDrawsItsOwnModel) {
    animtest::SkeletonModels models;
    models.models["models/crate"] =
        std::make_unique<animtest::SkeletonModel>("models/crate", std::vector<animtest::JointSpec>{});
    renderModelManager = &models;
    StartTinyMap();
    // Reset before the first ASSERT, which may return early and destroy models while the global
    // still points at it.
    renderModelManager = nullptr;
    // The inlined statics' entity and the smoke pool's, which has no model from this manager.
    ASSERT_EQ(renderWorld.entityModels.size(), 2u);
    // The crate's model is counted, not looked up by index, so the order in which the two render
    // entities were added does not matter.
    EXPECT_EQ(std::count(renderWorld.entityModels.begin(), renderWorld.entityModels.end(),
                         models.models["models/crate"].get()),
              1);
}

TEST_F(GameSpawn, AMapWhoseFirstEntityIsNoWorldStops) {
    StartGame();
    // The loader takes the first entity of a map as the world. A light in that place stops the
    // load, even though the file itself is well formed.
    TestHost().fileSystem.AddFile("maps/noworld.map",
                                  "Version 3\n{\n\"classname\" \"light\"\n}\n{\n\"classname\" \"light\"\n}\n");
    EXPECT_THROW(StartMap("maps/noworld"), zkException);
    EXPECT_EQ(TestHost().common.errors.back(), "Problem spawning world entity");
}

TEST_F(GameSpawn, UniqueObjectsAreKeptUntilUnregistered) {
    zkThread a;
    zkThread b;
    gameLocal.RegisterUniqueObject(&a);
    gameLocal.RegisterUniqueObject(&b);
    gameLocal.UnregisterUniqueObject(&a);
    ASSERT_EQ(gameLocal.registeredObjects.Num(), 1);
    EXPECT_EQ(gameLocal.registeredObjects[0], &b);
    // Removing an object that is no longer registered warns and leaves the list as it was.
    gameLocal.UnregisterUniqueObject(&a);
    EXPECT_EQ(TestHost().common.warnings.back(), "zkGameLocal::UnregisterUniqueObject:  Object not found.");
    // The list still holds a pointer to b, which lives on this function's stack, so it is emptied
    // before b is destroyed.
    gameLocal.registeredObjects.Clear();
}

}  // namespace
