// Save games of the whole game object on the fixture world: a save read
// back restores the game's fields, the entities in their slots with their
// cross references and queued events, and writes the same bytes again; a
// failed save leaves the game running; a damaged or foreign save is refused
// without leaving objects behind.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "framework/TraceResult.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/commands/DebugCommands.h"
#include "game/gamesys/Event.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/Clip.h"
#include "game/script/Thread.h"
#include "game/world/WorldSpawn.h"
#include "game/world/PlayerStart.h"
#include "renderer/RenderWorldRecords.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/support/PlayAfterLoad.h"

namespace {

// Each test builds a small running game, turns it into a byte string with Save, and feeds that
// string, intact or edited, to Load or LoadError, then compares the global gameLocal with what it
// held before. A load replaces the entities, so tests look them up again by name, slot or handle
// instead of using pointers taken earlier. Edited saves plant a marker string in a dictionary or
// command and count bytes from it, so those offsets depend on the exact order in which the game
// writes its fields.
const zkEventDef EV_SavedGameAll("savedGameAll", "dfvseE");
const zkEventDef EV_SavedGameTrace("savedGameTrace", "t");

// Handlers append here and tests compare the whole vector, which checks the order and the number
// of delivered events as well as their arguments. The static outlives a single test, so SetUp has
// to empty it.
std::vector<std::string>& EventLog() {
    static std::vector<std::string> log;
    return log;
}

std::string NameOf(const zkEntity* ent) { return ent != nullptr ? ent->GetName() : "null"; }

// An entity that refers to another one and answers events of every argument letter.
class SavedGameCrate : public zkEntity {
    ZK_CLASS_PROTOTYPE(SavedGameCrate)
public:
    // Not owned by the crate. It is saved as a reference, and after a load it has to point to the
    // restored object, even when two crates point at each other.
    zkEntity* partner = nullptr;
    int counter = 0;

    // Writes the fields this class adds; health and origin also come back in the first test,
    // though nothing here saves them. Restore must read in the same order, since these calls pass
    // no field name by which a mix-up could be noticed.
    void Save(zkSaveGame* savefile) const {
        savefile->WriteObject(partner);
        savefile->WriteInt(counter);
    }
    void Restore(zkRestoreGame* savefile) {
        savefile->ReadObject(partner);
        savefile->ReadInt(counter);
    }
    // The parameters follow the letters of "dfvseE" one by one: int, float, vector, string,
    // entity, and an entity that may be null. Changing the string means changing this signature
    // and the posted arguments with it.
    void Event_All(int number, float fraction, const zkVec3* vec, const char* text, zkEntity* ent,
                   zkEntity* entOrNone) {
        // std::to_string prints a float with six decimals, so 0.5 is logged as "0.500000"; the
        // expected strings in the tests rely on that. Of the vector, y alone is logged.
        EventLog().push_back(NameOf(this) + " all " + std::to_string(number) + " " + std::to_string(fraction) + " " +
                             std::to_string(vec->y) + " " + text + " " + NameOf(ent) + " " + NameOf(entOrNone));
    }
    void Event_Trace(const traceResult_t* trace) {
        EventLog().push_back(NameOf(this) + " trace " + std::to_string(trace->fraction) + " " +
                             std::to_string(trace->c.contactId) + " " + std::to_string(trace->c.contents));
    }
};

ZK_CLASS_DECLARATION(zkEntity, SavedGameCrate)
ZK_EVENT(EV_SavedGameAll, SavedGameCrate::Event_All)
ZK_EVENT(EV_SavedGameTrace, SavedGameCrate::Event_Trace)
ZK_END_CLASS

// A memory file that takes only the first `budget` bytes written, as a full disk would.
class ShortFile : public zkFile_Memory {
public:
    explicit ShortFile(int bytes) : zkFile_Memory("short"), budget(bytes) {}
    // Returns the count really taken, which is how the caller learns of the shortage. With a
    // budget of 5, a write of 4 returns 4, the next write of 4 returns 1, and later ones return 0.
    int Write(const void* buffer, int length) override {
        const int taken = length < budget ? length : budget;
        budget -= taken;
        return taken > 0 ? zkFile_Memory::Write(buffer, taken) : 0;
    }

private:
    // Bytes still accepted; it shrinks with each write and never grows, so a ShortFile serves for
    // one save.
    int budget;
};

// Equal byte strings, or where they first differ (saves are too long to print).
::testing::AssertionResult SameBytes(const std::string& a, const std::string& b) {
    if (a == b) {
        return ::testing::AssertionSuccess();
    }
    size_t at = 0;
    // Stops at the end of the shorter string, so when one save is a prefix of the other the
    // reported offset is the shorter length: "abc" against "abcd" gives 3.
    while (at < a.size() && at < b.size() && a[at] == b[at]) {
        at++;
    }
    return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size() << ", first difference at "
                                         << at;
}

class GameSaveGame : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        EventLog().clear();
    }
    void TearDown() override {
        // A load leaves values in this global, such as the restoreTraceModels pointer that a later
        // test checks. Resetting it keeps them from reaching the next test.
        saveGameWorld = {};
        GameWorldTest::TearDown();
    }

    // The "name" key is what lets FindEntity locate the crate again after a load. The static cast
    // holds because the type asked for is SavedGameCrate itself.
    SavedGameCrate* SpawnCrate(const char* name) {
        zkDict args;
        args.Set("name", name);
        return static_cast<SavedGameCrate*>(gameLocal.SpawnEntityType(SavedGameCrate::Type, &args));
    }



    // The game error a load of these bytes raises ("" when none).
    std::string LoadError(const std::string& bytes) {
        try {
            Load(bytes);
        } catch (const zkException& error) {
            return error.error;
        }
        return "";
    }

    // Walks any list threaded through entities: the head gives the first entity, and the member
    // pointer picks which of the entity's nodes to follow from there. It must be the node that
    // links that same list.
    static int CountList(const zkLinkList<zkEntity>& list, zkLinkList<zkEntity> zkEntity::*node) {
        int count = 0;
        for (zkEntity* ent = list.Next(); ent != nullptr; ent = (ent->*node).Next()) {
            count++;
        }
        return count;
    }
    // Active entities that keep thinking beyond their next present: one whose
    // last flag went stays linked until the frame's end, and a load presents.
    static int CountThinking() {
        int count = 0;
        for (zkEntity* ent = gameLocal.activeList.Next(); ent != nullptr; ent = ent->activeListNode.Next()) {
            // Masking out THINK_PRESENT leaves the other flags: an entity with that flag alone
            // adds 0, one that also has THINK_GENERAL adds 1.
            count += (ent->thinkFlags & ~THINK_PRESENT) != 0 ? 1 : 0;
        }
        return count;
    }
};

TEST_F(GameSaveGame, ALoadRestoresTheGameFieldsEntitiesReferencesAndEvents) {
    StartTinyMap();
    // Moves the clock and the frame counter on, so the values compared after the load are not
    // simply those of a freshly started map.
    for (int i = 0; i < 3; i++) {
        Frame();
    }
    SavedGameCrate* first = SpawnCrate("first");
    SavedGameCrate* second = SpawnCrate("second");
    // A cycle: whichever crate is restored first refers to one whose fields have not been read
    // yet, so references can't depend on the order of restoring.
    first->partner = second;
    second->partner = first;
    first->counter = 7;
    first->health = 35;
    first->GetPhysics()->SetOrigin(zkVec3(1.0f, 2.0f, 3.0f));
    first->BecomeActive(THINK_GENERAL);
    // A handle is a number rather than a pointer, so it may be kept across the load and must then
    // lead to the new object.
    const int secondHandle = gameLocal.HandleOf(second);
    const zkVec3 vec(0.0f, 4.5f, 0.0f);
    // The last argument is built by hand to carry the type for the letter E, an entity that may be
    // null; the pointer travels as an integer. This event is posted first but is due at 100 ms,
    // after the trace event at 50 ms.
    first->PostEventMS(&EV_SavedGameAll, 100, 11, 0.5f, vec, "words", second,
                       zkEventArg(D_EVENT_ENTITY_NULL, reinterpret_cast<intptr_t>(first)));
    traceResult_t trace{};
    trace.fraction = 0.75f;
    trace.c.contactId = 12;
    trace.c.contents = 5;
    second->PostEventMS(&EV_SavedGameTrace, 50, &trace);

    gameLocal.random = 0x12345678u;
    gameLocal.serverInfo.Set("si_name", "room");
    gameLocal.levelPersistentInfo.Set("visited", "1");
    gameLocal.globalShaderParams[5] = 0.5f;
    gameLocal.pendingSessionCommand = "died";
    gameLocal.gravity = zkVec3(0.0f, 0.0f, -800.0f);
    gameLocal.alertValue = 0.25f;
    // References are kept in two forms, and both are tested: pointers, which a load must redirect
    // to the new objects, and the handle in handEntities, which must come back as the same number.
    gameLocal.RegisterHawkTarget(second);
    gameLocal.handEntities.Append(secondHandle);
    gameLocal.sunCorona = first;
    const int time = gameLocal.time;
    const int frameNumber = gameLocal.frameNumber;
    const int spawnCounter = gameLocal.spawnCounter;
    // These counts catch what the field checks would miss, such as an entity or clip model that is
    // linked twice, or not at all, after the load.
    const int spawned = CountList(gameLocal.spawnedList, &zkEntity::spawnedNode);
    const int active = CountThinking();
    const int linked = LinkedClipModels();
    const int inlinedRenderEntities = gameLocal.inlinedRenderEntities.Num();
    const std::string saved = Save();

    // Empties the captured output, so the banner looked for below can only come from this load.
    TestHost().common.Clear();
    ASSERT_TRUE(Load(saved));
    EXPECT_NE(Output().find("------- Game Map Init SaveGame -------\n"), std::string::npos);
    EXPECT_EQ(gameLocal.gameState, GS_RUNNING);
    EXPECT_EQ(gameLocal.time, time);
    EXPECT_EQ(gameLocal.frameNumber, frameNumber);
    EXPECT_EQ(gameLocal.spawnCounter, spawnCounter);
    EXPECT_EQ(gameLocal.random, 0x12345678u);
    // Compared with the restored clock rather than with a value read before the save: the load
    // begins a new stretch of play time at the moment it resumes.
    EXPECT_EQ(gameLocal.playTimeStart, time);
    EXPECT_STREQ(gameLocal.serverInfo.GetString("si_name"), "room");
    EXPECT_STREQ(gameLocal.levelPersistentInfo.GetString("visited"), "1");
    EXPECT_EQ(gameLocal.globalShaderParams[5], 0.5f);
    EXPECT_STREQ(gameLocal.pendingSessionCommand.c_str(), "died");
    EXPECT_EQ(gameLocal.gravity, zkVec3(0.0f, 0.0f, -800.0f));
    EXPECT_EQ(gameLocal.alertValue, 0.25f);
    EXPECT_EQ(CountList(gameLocal.spawnedList, &zkEntity::spawnedNode), spawned);
    EXPECT_EQ(CountThinking(), active);
    EXPECT_EQ(LinkedClipModels(), linked);
    EXPECT_EQ(gameLocal.inlinedRenderEntities.Num(), inlinedRenderEntities);
    ASSERT_NE(gameLocal.worldEntity, nullptr);
    EXPECT_EQ(gameLocal.worldEntity->entityNumber, WORLD_ENTITY_NUMBER);
    ASSERT_NE(gameLocal.frameCommandsThread, nullptr);
    EXPECT_STREQ(gameLocal.frameCommandsThread->GetThreadName(), "frameCommands");
    ASSERT_NE(gameLocal.areaLocations, nullptr);
    EXPECT_EQ(gameLocal.numAreaLocations, renderWorld.NumAreas());
    ASSERT_NE(gameLocal.areaLocations[0], nullptr);
    EXPECT_STREQ(gameLocal.areaLocations[0]->GetName(), "loc_hall");

    // The stored handle resolves to the restored entity, which is found by name too.
    auto* restoredSecond = static_cast<SavedGameCrate*>(gameLocal.EntityForHandle(secondHandle));
    ASSERT_NE(restoredSecond, nullptr);
    EXPECT_EQ(gameLocal.FindEntity("second"), restoredSecond);
    auto* restoredFirst = static_cast<SavedGameCrate*>(gameLocal.FindEntity("first"));
    ASSERT_NE(restoredFirst, nullptr);
    ASSERT_TRUE(restoredFirst->IsType(SavedGameCrate::Type));
    EXPECT_EQ(restoredFirst->partner, restoredSecond);
    EXPECT_EQ(restoredSecond->partner, restoredFirst);
    EXPECT_EQ(restoredFirst->counter, 7);
    EXPECT_EQ(restoredFirst->health, 35);
    EXPECT_EQ(restoredFirst->GetPhysics()->GetOrigin(), zkVec3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(restoredFirst->IsActive());
    ASSERT_EQ(gameLocal.hawkTargets.Num(), 1);
    EXPECT_EQ(gameLocal.hawkTargets[0], restoredSecond);
    EXPECT_EQ(gameLocal.sunCorona, restoredFirst);
    ASSERT_EQ(gameLocal.handEntities.Num(), 1);
    EXPECT_EQ(gameLocal.handEntities[0], secondHandle);

    // The later event is due 100 ms after it was posted, so eight frames are enough as long as a
    // frame lasts at least 12.5 ms.
    for (int i = 0; i < 8; i++) {
        Frame();
    }
    // The trace comes first because it was due earlier, although it was posted second. The names
    // are read from the entities the events reach, which shows that target and entity arguments
    // were redirected to the restored crates.
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"second trace 0.750000 12 5",
                                                    "first all 11 0.500000 4.500000 words second first"}));
}

TEST_F(GameSaveGame, ALoadedGameWritesTheSameSaveAgain) {
    StartTinyMap();
    Frame();
    // The world sits in slot 4094, behind the crate's, so this reference points forward to an
    // object that comes later in the save's list.
    SpawnCrate("crate")->partner = gameLocal.worldEntity;
    const std::string saved = Save();
    // Two saves in a row must agree first; otherwise a difference after the load could be the work
    // of saving itself and not of loading.
    EXPECT_TRUE(SameBytes(Save(), saved)) << "saving changes nothing";
    ASSERT_TRUE(Load(saved));
    EXPECT_TRUE(SameBytes(Save(), saved));
}

// A save taken after the spawn counter wrapped holds live counts above the
// counter; the loaded game must go on skipping them.
TEST_F(GameSaveGame, ALoadAfterTheSpawnCountWrappedStillSkipsTheCountsLiveEntitiesHold) {
    StartTinyMap();
    Frame();
    zkEntity* crate = SpawnCrate("crate");
    const int held = gameLocal.entitySpawnCounts[crate->entityNumber];
    // Sets the counter just below a count in use: if the crate holds 40, the counter becomes 39,
    // and one of the next two spawns would be given 40 again unless held counts are skipped.
    gameLocal.spawnCounter = held - 1;
    gameLocal.spawnCounterWrapped = true;
    ASSERT_TRUE(Load(Save()));
    EXPECT_TRUE(gameLocal.spawnCounterWrapped);
    EXPECT_NE(gameLocal.entitySpawnCounts[SpawnCrate("first")->entityNumber], held);
    // Two spawns are needed to be sure of meeting the held count, whether the counter is used
    // before or after it is raised.
    EXPECT_NE(gameLocal.entitySpawnCounts[SpawnCrate("second")->entityNumber], held);
}

// A load starts its map afresh, network state included: the declaration
// numbers a client was told on the last map mean nothing on this one.
TEST_F(GameSaveGame, ALoadForgetsTheLastMapsDeclarationRemaps) {
    StartTinyMap();
    const std::string saved = Save();
    // Appended after the save was taken, so the entry exists in the running game and not in the
    // bytes; an empty list afterwards shows that the load cleared it.
    gameLocal.clientDeclRemap[1][DECL_ENTITYDEF].Append(7);
    ASSERT_TRUE(Load(saved));
    EXPECT_EQ(gameLocal.clientDeclRemap[1][DECL_ENTITYDEF].Num(), 0);
}

TEST_F(GameSaveGame, TheStreamOpensWithTheBuildAndTheObjectList) {
    StartTinyMap();
    const std::string saved = Save();
    zkFile_Memory file("save", saved.data(), static_cast<int>(saved.size()));
    int build = 0;
    // Starts as true so that a read which changes nothing fails the check for false below.
    bool deathWalk = true;
    int objects = 0;
    file.ReadInt(build);
    file.ReadBool(deathWalk);
    file.ReadInt(objects);
    // The build number 1288 is 0x508, stored low byte first as 08 05 00 00; the fifth byte is the
    // false death walk flag. The length is passed because the literal holds zero bytes, at which a
    // plain conversion would stop.
    EXPECT_EQ(saved.substr(0, 5), std::string("\x08\x05\x00\x00\x00", 5));
    EXPECT_EQ(build, 1288);
    EXPECT_FALSE(deathWalk);
    // Entities by slot (the world's is 4094), then the threads.
    std::vector<std::string> names;
    for (int i = 0; i < objects; i++) {
        zkStr name;
        file.ReadString(name);
        names.emplace_back(name.c_str());
    }
    std::vector<std::string> expected;
    // Stops at MAX_GENTITIES and not at ENTITY_SLOT_COUNT, because client-side slots are not
    // written. The running game can serve as the reference, since saving left its entities in
    // place.
    for (int i = 0; i < MAX_GENTITIES; i++) {
        if (gameLocal.entities[i] != nullptr) {
            expected.emplace_back(gameLocal.entities[i]->GetClassname());
        }
    }
    zkThread::ForEachThread([&](zkThread*) { expected.emplace_back("zkThread"); });
    EXPECT_EQ(names, expected);
    // Entities come before threads, so stepping back over the threads reaches the last entity.
    // With 10 entities and 1 thread the list has 11 names and the index is 9.
    EXPECT_EQ(expected.at(expected.size() - 1 - zkThread::NumThreads()), "zkWorldspawn");
}

TEST_F(GameSaveGame, TheTestToolsEntitiesAreForgottenAndLeftOut) {
    StartTinyMap();
    SavedGameCrate* model = SpawnCrate("testmodel");
    SavedGameCrate* fx = SpawnCrate("testfx");
    SpawnCrate("kept")->partner = nullptr;
    gameLocal.testModelEntity = model;
    gameLocal.testFxEntity = fx;
    const std::string saved = Save();
    // Checked before the load, so it is the save that drops these two pointers in the running
    // game.
    EXPECT_EQ(gameLocal.testModelEntity, nullptr);
    EXPECT_EQ(gameLocal.testFxEntity, nullptr);

    ASSERT_TRUE(Load(saved));
    EXPECT_EQ(gameLocal.FindEntity("testmodel"), nullptr);
    EXPECT_EQ(gameLocal.FindEntity("testfx"), nullptr);
    EXPECT_NE(gameLocal.FindEntity("kept"), nullptr);
}

TEST_F(GameSaveGame, ClientSideEntitiesAreNeitherWrittenNorRestored) {
    StartTinyMap();
    const std::string saved = Save();
    // An entity a network client made for itself, in the first client-side slot and the spawned list.
    auto* client = new zkEntity;
    client->entityNumber = CLIENT_ENTITY_BASE;
    client->name = "clientside";
    gameLocal.entities[CLIENT_ENTITY_BASE] = client;
    gameLocal.entitySpawnCounts[CLIENT_ENTITY_BASE] = gameLocal.spawnCounter;
    // The entity was made without the spawn code, so the slot, spawn count and list link are set
    // by hand. Being in the spawned list matters: a save that walked that list would meet it.
    client->spawnedNode.AddToEnd(gameLocal.spawnedList);
    EXPECT_TRUE(SameBytes(Save(), saved)) << "the client-side entity left no trace in the save";
    delete client;
    ASSERT_TRUE(Load(saved));
    for (int i = CLIENT_ENTITY_BASE; i < ENTITY_SLOT_COUNT; i++) {
        ASSERT_EQ(gameLocal.entities[i], nullptr) << i;
    }
}

TEST_F(GameSaveGame, ADeathWalkSaveWithoutItsMapLoadsWithoutOne) {
    StartTinyMap();
    gameLocal.appendDeathWalkMap = true;
    const std::string saved = Save();
    ASSERT_TRUE(Load(saved));
    EXPECT_TRUE(gameLocal.appendDeathWalkMap);
    // The flag comes back as saved while the map file stays null, so after a load the flag alone
    // does not prove that a death walk map is there.
    EXPECT_EQ(gameLocal.deathWalkMapFile, nullptr);
}

TEST_F(GameSaveGame, AFailedWriteRaisesAGameErrorAndTheGameRunsOn) {
    StartTinyMap();
    Frame();  // the map's spawn-function threads run and end
    const int size = static_cast<int>(Save().size());
    // The budgets fall on different parts of the stream: 0 fails the first write, 4 takes the
    // build number and fails on the flag, 5 fails on the object count, and size - 1 loses just the
    // last byte.
    for (int budget : {0, 4, 5, 100, size / 2, size - 1}) {
        ShortFile file(budget);
        std::string error;
        try {
            gameLocal.WriteSaveGame(&file);
        } catch (const zkException& caught) {
            error = caught.error;
        }
        EXPECT_NE(error.find("write failed"), std::string::npos) << budget << ": " << error;
        // The state must hold after each failure, because the next round saves from the same game.
        EXPECT_EQ(gameLocal.gameState, GS_RUNNING);
    }
    const int frame = gameLocal.frameNumber;
    Frame();
    EXPECT_EQ(gameLocal.frameNumber, frame + 1);
    // The exact size is the other side of the limit: nothing is cut off. The equal length also
    // shows that the failed attempts and the frame in between added nothing to the save.
    ShortFile roomy(size);
    gameLocal.WriteSaveGame(&roomy);
    EXPECT_EQ(roomy.Length(), size);
}

// A reference to an object the save leaves out is written as none, with a
// message for developers only; the save completes and loads.
TEST_F(GameSaveGame, AReferenceToAnUnlistedObjectSavesAsNone) {
    StartTinyMap();
    // Constructed directly and put in no entity slot, so the save's object list does not include
    // it.
    zkEntity stray;
    gameLocal.RegisterHawkTarget(&stray);
    const std::string message = "zkSaveGame::WriteObject - WriteObject FindIndex failed\n";
    TestHost().common.Clear();
    Save();
    EXPECT_EQ(Output().find(message), std::string::npos);
    std::string saved;
    {
        // Raises developer for this one save. The first save must have printed no message, so the
        // one found below belongs to the second.
        const ScopedCVarValue on(developer, 1);
        saved = Save();
    }
    EXPECT_NE(Output().find(message), std::string::npos);
    EXPECT_EQ(gameLocal.gameState, GS_RUNNING);
    // The running list still holds the address of a local object that ends with this function.
    // After the load the list must be empty too, since the null written in its place is dropped.
    gameLocal.hawkTargets.Clear();
    ASSERT_TRUE(Load(saved));
    EXPECT_EQ(gameLocal.hawkTargets.Num(), 0);
    PlayAfterLoad();
}

// An event posted to a test tool's entity ("testFx") goes with its entity:
// the save leaves it out, and the loaded game runs only the others.
TEST_F(GameSaveGame, EventsOfTheTestToolsEntitiesAreLeftOutOfTheSave) {
    StartTinyMap();
    SavedGameCrate* fx = SpawnCrate("testfx");
    SavedGameCrate* kept = SpawnCrate("kept");
    gameLocal.testFxEntity = fx;
    traceResult_t trace{};
    trace.fraction = 0.5f;
    // A delay of 0 leaves both events waiting in the queue at the moment of the save, one for an
    // entity left out and one for an entity that is kept.
    fx->PostEventMS(&EV_SavedGameTrace, 0, &trace);
    kept->PostEventMS(&EV_SavedGameTrace, 0, &trace);
    const std::string saved = Save();

    ASSERT_TRUE(Load(saved));
    EventLog().clear();
    PlayAfterLoad();
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"kept trace 0.500000 0 0"}));
}

TEST_F(GameSaveGame, ADifferentAreaCountIsARestoreErrorThatLeavesNoObjects) {
    StartTinyMap();
    const std::string saved = Save();
    // Changed after the save was taken, so the bytes and the render world disagree on the area
    // count. The load must then undo what it had already created, threads as well as entities.
    renderWorld.areaGroups = {0, 0, 1};
    EXPECT_EQ(LoadError(saved), "zkGameLocal::InitFromSaveGame: number of areas in map differs from save game.");
    EXPECT_EQ(zkThread::NumThreads(), 0);
    EXPECT_EQ(gameLocal.worldEntity, nullptr);
    EXPECT_EQ(gameLocal.frameCommandsThread, nullptr);
    for (int i = 0; i < ENTITY_SLOT_COUNT; i++) {
        ASSERT_EQ(gameLocal.entities[i], nullptr) << i;
    }
}

TEST_F(GameSaveGame, ASaveWithoutAreaLocationsLoadsWithNone) {
    // Set before the map starts, unlike in the test above, so save and world agree that there are
    // no areas and the location table stays null.
    renderWorld.areaGroups = {};
    StartTinyMap();
    const std::string saved = Save();
    ASSERT_TRUE(Load(saved));
    EXPECT_EQ(gameLocal.areaLocations, nullptr);
    EXPECT_EQ(gameLocal.gameState, GS_RUNNING);
}

TEST_F(GameSaveGame, ASaveOfOtherScriptsIsRefusedAndTheGameStaysStarting) {
    StartTinyMap();
    std::string saved = Save();
    // The program's checksum closes its section; another checksum is a save made with other scripts.
    const uint32_t checksum = gameLocal.program.ComputeChecksum();
    const std::string bytes(reinterpret_cast<const char*>(&checksum), sizeof(checksum));
    // Searches from the end, as the same four bytes could occur earlier by chance. Flipping a
    // single bit gives another checksum without moving any later field.
    const size_t at = saved.rfind(bytes);
    ASSERT_NE(at, std::string::npos);
    saved[at] = static_cast<char>(saved[at] ^ 1);
    // This refusal comes as a false return and not as an exception, and the game is left in
    // GS_STARTING rather than running.
    EXPECT_FALSE(Load(saved));
    EXPECT_EQ(gameLocal.gameState, GS_STARTING);
    EXPECT_EQ(zkThread::NumThreads(), 0);
}

TEST_F(GameSaveGame, ATruncatedSaveIsRefusedAtEveryCut) {
    StartTinyMap();
    SpawnCrate("crate")->partner = gameLocal.worldEntity;
    const std::string saved = Save();
    // Cuts through the header, the object list, the slots and the tail.
    for (size_t cut : {size_t{0}, size_t{3}, size_t{9}, size_t{200}, saved.size() / 2, saved.size() - 40,
                       saved.size() - 1}) {
        // A cut save must raise an error, as a false return would give an empty string here. Cut 0
        // has no build number, 3 ends inside it, and 9 ends right after the build number, flag and
        // object count (4 + 1 + 4 bytes).
        EXPECT_NE(LoadError(saved.substr(0, cut)), "") << cut;
        EXPECT_EQ(zkClass::GetLiveObjects(), 0) << cut << ": every created object deleted";
    }
    // The intact bytes must still load after all the refused ones, so a failed load may not leave
    // anything that blocks the next.
    ASSERT_TRUE(Load(saved));
}

TEST_F(GameSaveGame, UntrustedCountsAndSlotsAreRestoreErrors) {
    StartTinyMap();
    // The server information's last value marks where the client count and then the slots start.
    gameLocal.serverInfo.Set("zz_last", "endmark");
    // The pending session command marks the run of fields before the local client number.
    gameLocal.pendingSessionCommand = "commandmark";
    const std::string saved = Save();
    // The 7 is the length of "endmark". The client count takes 4 bytes after it, then each slot
    // takes 8, the object index being the first 4, so slot n's index lies at slots + 8 * n.
    const size_t clients = saved.find("endmark") + 7;
    const size_t slots = clients + 4;
    const size_t counters = slots + 8 * MAX_GENTITIES;
    // Three cinematic times, two cinematic flags, the multiplayer flag, six
    // ints from the game type to the definition index bits, server and client flags.
    const size_t localClient = saved.find("commandmark") + 11 + 3 * 4 + 3 + 6 * 4 + 2;
    // Overwrites four bytes in a copy, so the save keeps its length, later offsets stay valid and
    // cases do not affect one another.
    auto withInt = [&saved](size_t at, int value) {
        std::string bytes = saved;
        bytes.replace(at, 4, reinterpret_cast<const char*>(&value), 4);
        return bytes;
    };
    int worldIndex = 0;
    std::memcpy(&worldIndex, saved.data() + slots + 8 * WORLD_ENTITY_NUMBER, 4);
    // Index 0 marks an empty slot, so a real object's index is positive. The assertion also shows
    // early if the computed slot offset is wrong.
    ASSERT_GT(worldIndex, 0);
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    };
    // Offset 5 is the object count, behind the 4-byte build number and the 1-byte flag. Several
    // values lie one step outside their limit to catch checks that are off by one: a client count
    // may equal MAX_CLIENTS, so MAX_CLIENTS + 1 is tried, while a client number may not, so
    // MAX_CLIENTS itself is tried.
    const Case cases[] = {
        {"negative object count", withInt(5, -1), "invalid object count"},
        {"object count beyond the bytes", withInt(5, 0x7FFFFFFF), "invalid object count"},
        {"negative client count", withInt(clients, -1), "invalid client count"},
        {"client count past the clients", withInt(clients, MAX_CLIENTS + 1), "invalid client count"},
        {"object index past the list", withInt(slots, 1 << 20), "invalid object index"},
        {"one entity in two slots", withInt(slots + 8 * (WORLD_ENTITY_NUMBER - 1), worldIndex), "in slots"},
        {"an entity in no slot", withInt(slots + 8 * WORLD_ENTITY_NUMBER, 0), "in no slot"},
        {"negative next free slot", withInt(counters, -3), "invalid next free entity slot"},
        {"next free slot among the players", withInt(counters, MAX_CLIENTS - 1), "invalid next free entity slot"},
        {"next free slot past the world", withInt(counters, WORLD_ENTITY_NUMBER + 1), "invalid next free entity slot"},
        {"negative slots in use", withInt(counters + 4, -1), "invalid entity slot count"},
        {"slots in use past the table", withInt(counters + 4, ENTITY_SLOT_COUNT + 1), "invalid entity slot count"},
        {"negative local client", withInt(localClient, -1), "invalid local client number"},
        {"local client past the clients", withInt(localClient, MAX_CLIENTS), "invalid local client number"},
    };
    for (const Case& c : cases) {
        const std::string error = LoadError(c.bytes);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(zkThread::NumThreads(), 0) << c.what;
        EXPECT_EQ(gameLocal.worldEntity, nullptr) << c.what;
        EXPECT_EQ(zkClass::GetLiveObjects(), 0) << c.what << ": every created object deleted";
        // No error means the damaged value was accepted. The expectation above has failed by then,
        // and running the game on shows whether it can live with that value.
        if (error.empty()) {
            PlayAfterLoad();
        }
    }
    ASSERT_TRUE(Load(saved));
    PlayAfterLoad();
}

TEST_F(GameSaveGame, APendingDeactivationCountBeyondTheEntitiesIsRefused) {
    StartTinyMap();
    // The count (always 0 when written), four sort flags, then the level's persistent
    // dictionary: its pair count, the key's length and the key.
    gameLocal.levelPersistentInfo.Clear();
    // The dictionary was emptied first so that this is its first pair; another key in front would
    // shift the marker away from the count.
    gameLocal.levelPersistentInfo.Set("deactmark", "1");
    const std::string saved = Save();
    const size_t key = saved.find("deactmark");
    ASSERT_NE(key, std::string::npos);
    // Steps back over the key length, the pair count and the four one-byte flags to the start of
    // the count itself, 16 bytes before the key.
    const size_t at = key - 4 - 4 - 4 - 4;
    ASSERT_EQ(saved.substr(at, 4), std::string(4, '\0'));
    // ENTITY_SLOT_COUNT is the largest count taken and one more is refused. A count of 2 is taken
    // although no entity was waiting, so the loaded game must also run with a count that does not
    // match its entities.
    const struct {
        int count;
        bool taken;
    } cases[] = {{-1, false}, {ENTITY_SLOT_COUNT + 1, false}, {0x7FFFFFFF, false}, {ENTITY_SLOT_COUNT, true}, {2, true}};
    for (const auto& c : cases) {
        std::string bytes = saved;
        bytes.replace(at, 4, reinterpret_cast<const char*>(&c.count), 4);
        const std::string error = LoadError(bytes);
        EXPECT_EQ(error.find("invalid pending deactivation count") != std::string::npos, !c.taken)
            << c.count << ": " << error;
        if (c.taken) {
            PlayAfterLoad();
        }
    }
}

TEST_F(GameSaveGame, AnEntityInTheNoEntitySlotIsRefusedAndNoSlotKeepsIt) {
    StartTinyMap();
    const int number = SpawnCrate("crate")->entityNumber;
    gameLocal.serverInfo.Set("zz_last", "endmark");
    std::string bytes = Save();
    const size_t slots = bytes.find("endmark") + 7 + 4;
    int crateIndex = 0;
    std::memcpy(&crateIndex, bytes.data() + slots + 8 * number, 4);
    // An index of 0 would mean the crate's slot was written as empty, and moving it below would
    // test nothing.
    ASSERT_GT(crateIndex, 0);
    const int none = 0;
    // The crate moved from its own slot to the one whose number means "in no slot".
    bytes.replace(slots + 8 * number, 4, reinterpret_cast<const char*>(&none), 4);
    // The index itself stays valid and still appears in exactly one slot, so the error can only be
    // about which slot holds it.
    bytes.replace(slots + 8 * NO_ENTITY_NUMBER, 4, reinterpret_cast<const char*>(&crateIndex), 4);

    const std::string error = LoadError(bytes);
    EXPECT_NE(error.find("reserved slot 4095"), std::string::npos) << error;
    EXPECT_EQ(zkClass::GetLiveObjects(), 0) << "every created object deleted";
    for (int i = 0; i < ENTITY_SLOT_COUNT; i++) {
        ASSERT_EQ(gameLocal.entities[i], nullptr) << i;
    }
    // The next map's start shuts this one down through the slots: nothing is deleted twice.
    StartMap();
    PlayAfterLoad();
}

// The world's own clip models are read before the trace-model cache, which
// the load then replaces: one that names a cache entry (the default box, so
// the index is in range when it is read) is refused while its entry is still
// there, and the world it was read for goes without a release on a freed entry.
TEST_F(GameSaveGame, AWorldClipModelReadBeforeTheTraceModelCacheIsRefused) {
    StartGame();
    // Both places that hold the world's own clip models are tried in turn: first the inlined list,
    // then the death walk model.
    for (const bool deathWalk : {false, true}) {
        StartMap();
        const zkTraceModel& box = *gameLocal.clip.DefaultClipModel()->GetTraceModel();
        if (deathWalk) {
            // The pointer is about to be replaced, so the old model is deleted first; the game
            // will delete the new one in its turn.
            delete gameLocal.deathWalkClipModel;
            gameLocal.deathWalkClipModel = new zkClipModel(box);
        } else {
            gameLocal.inlinedClipModels.Append(new zkClipModel(box));
        }
        const std::string error = LoadError(Save());
        EXPECT_NE(error.find("held by a model read before it"), std::string::npos) << deathWalk << ": " << error;
        EXPECT_EQ(zkClass::GetLiveObjects(), 0) << deathWalk;
        EXPECT_EQ(gameLocal.inlinedClipModels.Num(), 0) << deathWalk;
        EXPECT_EQ(gameLocal.deathWalkClipModel, nullptr) << deathWalk;
        StartMap();
        ASSERT_NE(gameLocal.clip.DefaultClipModel()->GetTraceModel(), nullptr) << deathWalk;
        // The map was started again after the refused load. A reference left over from that load
        // would make this 2, and the entry would outlive its last real user.
        EXPECT_EQ(zkClipModel::GetCachedTraceModel(gameLocal.clip.DefaultClipModel()->GetTraceModelIndex())->refCount,
                  1)
            << deathWalk << ": only the clip's default model holds the box";
        ASSERT_TRUE(Load(Save())) << deathWalk;
        PlayAfterLoad();
    }
}

TEST_F(GameSaveGame, ANullHawkTargetIsDroppedAndTheToggleSkipsNullTargets) {
    StartTinyMap();
    SavedGameCrate* crate = SpawnCrate("hawk");
    // Registered ahead of the crate on purpose: a toggle that stopped at the first null would
    // never reach the crate.
    gameLocal.RegisterHawkTarget(nullptr);
    gameLocal.RegisterHawkTarget(crate);
    const std::string saved = Save();
    ToggleHawkTargets_f(zkCmdArgs("toggleHawkTargets", false));
    EXPECT_TRUE(crate->IsHidden()) << "the null first target does not stop the toggle";

    ASSERT_TRUE(Load(saved));
    // Two targets were registered and one comes back, so the null is removed and not kept as an
    // empty entry.
    ASSERT_EQ(gameLocal.hawkTargets.Num(), 1);
    EXPECT_EQ(gameLocal.hawkTargets[0], gameLocal.FindEntity("hawk"));
    PlayAfterLoad();
    EXPECT_TRUE(gameLocal.hawkTargets[0]->IsHidden());
}

TEST_F(GameSaveGame, ADeathWalkMapNameOutsideTheGameFoldersIsRefused) {
    StartTinyMap();
    gameLocal.appendDeathWalkMap = true;
    // An absolute path, a climb out of the folder, a climb that begins inside maps, a drive
    // letter, and a climb written with backslashes: a check of the first characters or of forward
    // slashes alone would let some of them through.
    for (const char* name : {"/etc/passwd", "../../outside", "maps/../../outside", "c:maps/x", "maps\\..\\..\\x"}) {
        gameLocal.serverInfo.Set("deathwalkmap", name);
        EXPECT_NE(LoadError(Save()).find("invalid death walk map name"), std::string::npos) << name;
        EXPECT_EQ(gameLocal.deathWalkMapFile, nullptr) << name;
        // The refused load left no map to save from, so a new one is started for the next name,
        // and the flag is set again because that save needs it.
        StartMap();
        gameLocal.appendDeathWalkMap = true;
    }
}

TEST_F(GameSaveGame, TheDifficultyAndReactionStateSurviveALoad) {
    StartTinyMap();
    gameLocal.difficultyManager->SetDifficulty(0.8f);
    gameLocal.difficultyManager->entries[1].damageHead = 3;
    const std::string saved = Save();
    // Both values are changed after the save, so the 0.8 and 3 expected below have to come from
    // the bytes and not from what was left in memory.
    gameLocal.difficultyManager->SetDifficulty(-1.0f);
    gameLocal.difficultyManager->entries[1].damageHead = 0;
    ASSERT_TRUE(Load(saved));
    EXPECT_EQ(gameLocal.GetDDAValue(), 0.8f);
    EXPECT_TRUE(gameLocal.difficultyManager->forced);
    EXPECT_EQ(gameLocal.difficultyManager->entries[1].damageHead, 3);
    ASSERT_NE(gameLocal.reactionHandler, nullptr);
    EXPECT_TRUE(SameBytes(Save(), saved));
}

TEST_F(GameSaveGame, ALoadPresentsEveryRestoredEntityOnce) {
    StartTinyMap();
    SpawnCrate("crate");
    const std::string saved = Save();
    ASSERT_TRUE(Load(saved));
    int entities = 0;
    for (int i = 0; i < MAX_GENTITIES; i++) {
        if (const zkEntity* ent = gameLocal.entities[i]; ent != nullptr) {
            entities++;
            // Refreshed and then presented: the present took the flag the refresh set.
            EXPECT_EQ(ent->thinkFlags & THINK_PRESENT, 0) << ent->GetName();
            // A model handle must exist exactly when the entity has a model and is not hidden; a
            // leftover handle and a missing one both fail.
            EXPECT_EQ(ent->modelDefHandle != -1, ent->renderEntity.hModel != nullptr && !ent->IsHidden())
                << ent->GetName();
        }
    }
    // Guards against a loop that met nothing: the world and the crate alone already make two.
    EXPECT_GT(entities, 1);
    EXPECT_NE(saveGameWorld.restoreTraceModels, nullptr) << "the game's own load reads the trace-model cache";
}

// Console text has no file to compile it from again: the save carries it, and
// a thread waiting inside it runs on after the load.
TEST_F(GameSaveGame, AGameSavedAfterConsoleScriptLoadsAndItsThreadRunsOn) {
    TestHost().fileSystem.AddFile("script/tolm_defs.script", ReadTestData("game/script/tolm_defs.script") +
                                                                 "scriptEvent void wait(float value1);\n");
    // The global is declared in the main script, so it exists before any console line runs, and
    // console code and the test can both reach it.
    TestHost().fileSystem.AddFile(zkGameLocal::MAIN_SCRIPT,
                                  ReadTestData("game/script/vesk_main.script") + "float consoleMark;\n");
    // The console's script command is a cheat: a developer may use it without a player.
    const ScopedCVarValue cheats(developer, 1);
    StartTinyMap();
    Frame();
    // Looks the variable up on every call. The load rebuilds the program, so a float pointer kept
    // from before it would no longer be valid.
    auto mark = [] { return *gameLocal.program.FirstDefNamed("consoleMark")->value.floatPtr; };
    // A line that fails leaves its function's definition behind; the load must rebuild that too.
    ASSERT_TRUE(commands.Run("script thing go"));
    ASSERT_TRUE(commands.Run("script sys.wait(0.2); consoleMark = 5"));
    Frame();
    // The wait stands before the assignment in the same line, so 0 here proves that the save
    // catches the thread in the middle of its function.
    ASSERT_EQ(mark(), 0.0f) << "the console thread waits";
    const std::string saved = Save();

    ASSERT_EQ(LoadError(saved), "") << Output();
    EXPECT_TRUE(SameBytes(Save(), saved)) << "the loaded program is the saved one";
    PlayAfterLoad();
    // Ends as soon as the value changes; 60 frames is only an upper bound that keeps a thread
    // which never resumes from hanging the test.
    for (int i = 0; i < 60 && mark() == 0.0f; i++) {
        Frame();
    }
    EXPECT_EQ(mark(), 5.0f) << "the restored thread went on in the console's code";

    // A game module started afresh numbers its console functions from 0 again; the loaded ones keep their names.
    ResetDebugCommands();
    TestHost().common.Clear();
    ASSERT_TRUE(commands.Run("script consoleMark = 7"));
    EXPECT_EQ(Output().find("Error"), std::string::npos) << Output();
    // The two earlier console lines hold numbers 0 and 1, the failed one included, so a counter
    // that starts from 0 again has to pass both and settle on 2.
    EXPECT_NE(gameLocal.program.FindFunction("ConsoleFunction_2"), nullptr);
    EXPECT_EQ(mark(), 7.0f);
}

TEST_F(GameSaveGame, ASaveNamingAScriptItCannotCompileAgainIsRefused) {
    const ScopedCVarValue cheats(developer, 1);
    StartTinyMap();
    Frame();
    ASSERT_TRUE(commands.Run("script thing go"));
    const std::string saved = Save();
    // Builds a string as the save stores it, a 4-byte length and then the characters. Searching
    // with the length in front avoids a match on "console" inside some longer text.
    auto text = [](const std::string& value) {
        const int length = static_cast<int>(value.size());
        return std::string(reinterpret_cast<const char*>(&length), 4) + value;
    };
    const size_t console = saved.find(text("console"));
    ASSERT_NE(console, std::string::npos);
    const int olderBuild = BUILD_WITH_CONSOLE_TEXT - 1;
    const int hugeCount = 1 << 30;
    std::string missingFile = saved;
    // The new name is longer, so everything after it moves. That does no harm here, because the
    // load reads in sequence and stops at this name.
    missingFile.replace(console, text("console").size(), text("maps/gone.script"));
    std::string olderSave = saved;
    olderSave.replace(0, 4, reinterpret_cast<const char*>(&olderBuild), 4);
    std::string hugeTextCount = saved;
    // The count of console texts comes straight after the name "console", so its offset is the
    // name's position plus the length of the stored name.
    hugeTextCount.replace(console + text("console").size(), 4, reinterpret_cast<const char*>(&hugeCount), 4);
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    };
    const Case cases[] = {
        {"a script file that is not there", missingFile, "Couldn't load maps/gone.script\n"},
        {"console text from a build that did not keep it", olderSave,
         "zkProgram::Restore: refusing script file 'console'"},
        {"more console texts than the save holds", hugeTextCount, "zkProgram::Restore: invalid console text count"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadError(c.bytes), c.error) << c.what;
        EXPECT_EQ(zkClass::GetLiveObjects(), 0) << c.what << ": every created object deleted";
    }
    ASSERT_EQ(LoadError(saved), "");
    PlayAfterLoad();
}

}  // namespace

TEST_F(GameSaveGame, AGameClockOrFrameCountNoGameReachesIsRefused) {
    StartTinyMap();
    gameLocal.pendingSessionCommand = "commandmark";
    const std::string saved = Save();
    // Three cinematic times, two cinematic flags, the multiplayer flag, the
    // game type and the frame number come before the two clock values.
    const size_t previous = saved.find("commandmark") + 11 + 3 * 4 + 3 + 2 * 4;
    // Half the int range, 1073741823, is the highest clock or frame value a load accepts, which
    // leaves later additions far from overflow.
    const int latest = std::numeric_limits<int>::max() / 2;
    // The two times are judged as a pair: neither may be negative, the current one may not lie
    // before the previous one, and neither may pass the limit. So 3200 then 1600 is refused
    // although both are fine alone, and latest - 16 then latest is taken.
    const struct {
        int previousTime;
        int time;
        bool taken;
    } cases[] = {
        {-16, 0, false},
        {0, -16, false},
        {-0x7FFFFFFF, -0x7FFFFFF0, false},
        {3200, 1600, false},
        {0, std::numeric_limits<int>::max() - 8, false},
        {latest, latest + 1, false},
        {latest - 16, latest, true},
        {1600, 1616, true},
        {0, 0, true},
    };
    // The frame number is the int directly in front of the previous time.
    const size_t frame = previous - 4;
    const struct {
        int frameNumber;
        bool taken;
    } frames[] = {{-1, false}, {std::numeric_limits<int>::max(), false}, {latest + 1, false}, {latest, true}};
    for (const auto& c : frames) {
        std::string bytes = saved;
        bytes.replace(frame, 4, reinterpret_cast<const char*>(&c.frameNumber), 4);
        const std::string error = LoadError(bytes);
        EXPECT_EQ(error.find("invalid frame number") != std::string::npos, !c.taken) << c.frameNumber << ": " << error;
        if (c.taken) {
            PlayAfterLoad();
            EXPECT_EQ(gameLocal.frameNumber, c.frameNumber + 1);
        }
    }
    for (const auto& c : cases) {
        std::string bytes = saved;
        bytes.replace(previous, 4, reinterpret_cast<const char*>(&c.previousTime), 4);
        bytes.replace(previous + 4, 4, reinterpret_cast<const char*>(&c.time), 4);
        const std::string error = LoadError(bytes);
        EXPECT_EQ(error.find("invalid game time") != std::string::npos, !c.taken)
            << c.previousTime << " then " << c.time << ": " << error;
        if (c.taken) {
            EXPECT_EQ(gameLocal.time, c.time);
            PlayAfterLoad();
            EXPECT_EQ(gameLocal.time, c.time + USERCMD_MSEC);
        } else {
            EXPECT_EQ(zkClass::GetLiveObjects(), 0) << c.time << ": every created object deleted";
        }
    }
}

TEST_F(GameSaveGame, ASkipInProgressRunsNoLongerThanTheLongestSkipAllowedNow) {
    StartTinyMap();
    gameLocal.pendingSessionCommand = "commandmark";
    std::string bytes = Save();
    // The marked session command goes (a frame stops at a session command); the
    // skip limit is the third of the cinematic times after it, the two flags follow.
    const size_t command = bytes.find("commandmark") - 4;
    // Puts four zero bytes, the length of an empty string, in place of the length and 11
    // characters. The save becomes 11 bytes shorter, so the offsets below are counted from here
    // and not from the old marker.
    bytes.replace(command, 4 + 11, std::string(4, '\0'));
    const size_t limit = command + 4 + 2 * 4;
    const size_t active = limit + 4;
    const int savedTime = gameLocal.time;
    const int tenMinutesAhead = savedTime + 600000;
    bytes.replace(limit, 4, reinterpret_cast<const char*>(&tenMinutesAhead), 4);
    bytes[active] = 1;
    bytes[active + 1] = 1;
    {
        const ScopedCVarValue oneSecond(g_cinematicMaxSkipTime, 1);
        ASSERT_EQ(LoadError(bytes), "");
        // The saved limit lay 600000 ms ahead, but one second is the longest skip allowed now, so
        // the load pulls it in to the saved time plus 1000 ms.
        EXPECT_EQ(gameLocal.cinematicSkipLimitTime, savedTime + 1000);
        userCommand_t cmds[MAX_CLIENTS] = {};
        gameLocal.RunFrame(cmds);
        // The frame ran the skip to its limit and gave it up there.
        EXPECT_GT(gameLocal.time, savedTime + 1000);
        // A skip advances in whole frames, so it may pass its limit by at most one frame.
        EXPECT_LE(gameLocal.time, savedTime + 1000 + USERCMD_MSEC);
        EXPECT_FALSE(gameLocal.cinematicSkipRequested);
        PlayAfterLoad();
    }
    // Within the longest skip, a saved limit stays as it was.
    const ScopedCVarValue tenMinutes(g_cinematicMaxSkipTime, 600);
    // Ten minutes is 600 seconds, exactly the 600000 ms in the save, so this also covers the case
    // where the saved limit equals the longest skip.
    ASSERT_EQ(LoadError(bytes), "");
    EXPECT_EQ(gameLocal.cinematicSkipLimitTime, tenMinutesAhead);
}

TEST_F(GameSaveGame, APlayTimePastTheClocksHeadroomIsRefused) {
    StartTinyMap();
    gameLocal.pendingSpawnArgs.Clear();
    gameLocal.pendingSpawnArgs.Set("mark", "spawnmark");
    const std::string saved = Save();
    // After the pending spawn arguments: two visibility handles of two ints,
    // the gravity, a flag, two ints and the co-op flag.
    const size_t playTime = saved.find("spawnmark") + 9 + 4 * 4 + 3 * 4 + 1 + 2 * 4 + 1;
    int written = -1;
    std::memcpy(&written, saved.data() + playTime, 4);
    // Proves that the counted offset really lands on the play time before any case writes there;
    // the -1 it starts from could not pass.
    ASSERT_EQ(written, gameLocal.GetPlayTimeMs());
    const int latest = std::numeric_limits<int>::max() / 2;
    // The value just above the limit is refused and the limit itself is taken; the last case
    // writes back the original value, so the edited save equals the real one.
    const struct {
        int playTime;
        bool taken;
    } cases[] = {{-1, false}, {std::numeric_limits<int>::max() - 5, false}, {latest + 1, false}, {latest, true},
                 {written, true}};
    for (const auto& c : cases) {
        std::string bytes = saved;
        bytes.replace(playTime, 4, reinterpret_cast<const char*>(&c.playTime), 4);
        const std::string error = LoadError(bytes);
        EXPECT_EQ(error.find("invalid play time") != std::string::npos, !c.taken) << c.playTime << ": " << error;
        EXPECT_LE(gameLocal.GetPlayTimeMs(), latest) << c.playTime << ": a refused play time is not kept";
        if (c.taken) {
            PlayAfterLoad();
            // The saved play time carries on from where it stood and grows by one frame, even when
            // it starts at the limit.
            EXPECT_EQ(gameLocal.GetPlayTimeMs(), c.playTime + USERCMD_MSEC);
            EXPECT_FALSE(Save().empty());
        }
    }
}
