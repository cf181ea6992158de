// The AI entity: what its spawn reads and refuses, its talk state, the
// monster list, activation and dormancy, and its save record.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "baselib/file/File_Memory.h"
#include "baselib/text/CmdArgs.h"
#include "game/player/Player.h"
#include "game/ai/AI.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "game/specific/vehicles/Vehicle.h"
#include "tests/game/ai/AIFixture.h"

// A vehicle that takes any pilot.
class AIRideVehicle : public wqVehicle {
    ZK_CLASS_PROTOTYPE(AIRideVehicle)

public:
    bool WillAcceptPilot(zkEntity*) override { return true; }
};

// Registers the class with the game's type system, which lets the vehicle test spawn it by putting
// its name in the "spawnclass" key.
ZK_CLASS_DECLARATION(wqVehicle, AIRideVehicle)
ZK_END_CLASS

namespace {

using aitest::AIWorld;

// Holds the open hall and the save and load helpers. A load replaces the entities of the running
// game, so a pointer taken before it must not be used afterwards; the tests look their entities up
// again by name.
class AIEntity : public AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        StartHall();
    }

    std::string SaveGame() {
        zkFile_Memory file("save");
        gameLocal.WriteSaveGame(&file);
        // The length is passed along because the save is binary and may hold zero bytes, at which
        // a plain C string would end.
        return std::string(file.GetDataPtr(), file.Length());
    }

    // Loads into the same gameLocal, with the map and the worlds the hall was started with. A
    // damaged record shows up as a zkException, not as a false return, so the tests for refused
    // saves expect the throw.
    bool LoadGame(const std::string& bytes) {
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        return gameLocal.InitFromSaveGame("maps/hall", &renderWorld, &soundWorld, &file);
    }

    // A fresh hall, whatever the last load left of it.
    void RestartHall() {
        StartMap("maps/hall");
        // Old output is dropped so that a search in Output() finds only what this round printed.
        TestHost().common.Clear();
    }

    // In a fresh hall, "walker" set walking east across it.
    zkAI* WalkerSetOff() {
        RestartHall();
        zkAI* ai = SpawnAI(zkVec3(-300, 0, 1), 0.0f, {{"name", "walker"}});
        Walk(ai);
        // An EXPECT is used because the ASSERT macros return without a value and so cannot stand
        // in a function that returns one.
        EXPECT_TRUE(ai->MoveToPosition(zkVec3(300, 0, 1), false));
        return ai;
    }

    // The game saved and loaded again: the walker as it was loaded, or null when the load is refused, as it
    // must be when `loads` is false.
    zkAI* WalkerAfterSaveAndLoad(bool loads) {
        const std::string bytes = SaveGame();
        if (!loads) {
            // The exception is the pass condition here. The game may be left partly loaded, which
            // is why the next round begins with RestartHall.
            EXPECT_THROW(LoadGame(bytes), zkException);
            return nullptr;
        }
        EXPECT_TRUE(LoadGame(bytes)) << Output();
        // A walker that was not found comes back as null, so callers check the pointer before
        // using it.
        return static_cast<zkAI*>(gameLocal.FindEntity("walker"));
    }
};

TEST_F(AIEntity, SpawnReadsItsKeysWithTheirDefaults) {
    zkAI* plain = SpawnAI(zkVec3(0, 0, 1));
    EXPECT_EQ(plain->GetTeam(), 1);
    EXPECT_FLOAT_EQ(plain->kick_force, 4096.0f);
    EXPECT_FLOAT_EQ(plain->blockedRadius, -1.0f);
    EXPECT_EQ(plain->blockedMoveTime, 750);
    EXPECT_FLOAT_EQ(plain->fly_speed, 100.0f);
    EXPECT_FLOAT_EQ(plain->fly_seek_scale, 4.0f);
    EXPECT_FLOAT_EQ(plain->turn_rate, 360.0f);
    EXPECT_FLOAT_EQ(plain->melee_range, 64.0f);
    EXPECT_EQ(plain->headAlignInterval, 1000);
    EXPECT_TRUE(plain->allowMove);
    EXPECT_EQ(plain->GetAAS(), gameLocal.GetAAS("aas48"));
    // The AI moves with the physics object it holds itself, not with one made elsewhere.
    EXPECT_EQ(plain->GetPhysics(), &plain->GetAIPhysics());
    EXPECT_FLOAT_EQ(plain->Origin().z, 1.25f) << "the body starts a quarter unit above its spawn point";
    EXPECT_EQ(plain->move.command, MOVE_NONE);
    // An AI that has never moved counts as done, not as failed, and AI_MOVE_DONE agrees with that
    // from the start.
    EXPECT_EQ(plain->move.status, MOVERESULT_DONE);
    EXPECT_TRUE(plain->AI_MOVE_DONE.Get());

    zkAI* tuned = SpawnAI(zkVec3(100, 0, 1), 90.0f,
                          {{"team", "3"}, {"turn_rate", "90"}, {"kick_force", "10"}, {"focus_align_time", "2.5"}});
    EXPECT_EQ(tuned->GetTeam(), 3);
    EXPECT_FLOAT_EQ(tuned->turn_rate, 90.0f);
    EXPECT_FLOAT_EQ(tuned->kick_force, 10.0f);
    // The key is in seconds and the field in milliseconds: 2.5 becomes 2500, as the default of
    // 1000 stands for one second.
    EXPECT_EQ(tuned->headAlignInterval, 2500);
    // The spawn angle goes into both the current and the ideal yaw, so a new AI has no turn to
    // make.
    EXPECT_NEAR(tuned->currentYaw, 90.0f, 1e-3f);
    EXPECT_NEAR(tuned->idealYaw, 90.0f, 1e-3f);
}

// The name decides first. Without npc_name the state is 0 whatever "talks" says; with a name,
// "talks" 1 gives 2, and 0 or no key at all gives 3.
TEST_F(AIEntity, TheTalkStateFollowsTheNpcNameAndTalks) {
    struct Case {
        const char* npcName;
        const char* talks;
        int talkState;
    };
    const Case cases[] = {
        {nullptr, "1", 0}, {nullptr, "0", 0}, {"Mira", "1", 2}, {"Mira", "0", 3}, {"Mira", nullptr, 3},
    };
    int i = 0;
    for (const Case& c : cases) {
        AIWorld::Keys keys;
        // A null entry leaves the key out altogether, which tests the default and not an empty
        // value.
        if (c.npcName != nullptr) {
            keys.push_back({"npc_name", c.npcName});
        }
        if (c.talks != nullptr) {
            keys.push_back({"talks", c.talks});
        }
        // Each AI is placed 64 units east of the last, from x -300 to x -44, because all of them
        // stay in the hall together.
        zkAI* ai = SpawnAI(zkVec3(-300.0f + 64.0f * static_cast<float>(i++), 0, 1), 0.0f, keys);
        EXPECT_EQ(ai->talkState, c.talkState) << (c.npcName != nullptr) << c.talks;
    }
}

// The first AI has talk state 2 and the second, named but without "talks", has 3. Only state 2
// accepts a target, and the target and AI_TALK are set and cleared together.
TEST_F(AIEntity, OnlyAReadyTalkerTakesATalkTargetAndADeadOneReportsDead) {
    zkAI* ready = SpawnAI(zkVec3(0, 0, 1), 0.0f, {{"npc_name", "Mira"}, {"talks", "1"}});
    zkAI* busy = SpawnAI(zkVec3(100, 0, 1), 0.0f, {{"npc_name", "Ode"}});
    zkActor* listener = SpawnTarget(zkVec3(0, 200, 1));
    ready->SetTalkTarget(listener);
    busy->SetTalkTarget(listener);
    EXPECT_EQ(ready->talkTarget, gameLocal.HandleOf(listener));
    EXPECT_TRUE(ready->AI_TALK.Get());
    EXPECT_EQ(busy->talkTarget, 0);
    EXPECT_FALSE(busy->AI_TALK.Get());
    ready->SetTalkTarget(nullptr);
    EXPECT_EQ(ready->talkTarget, 0);
    EXPECT_FALSE(ready->AI_TALK.Get());

    EXPECT_EQ(ready->EffectiveTalkState(), 2);
    // Only the flag changes here, so EffectiveTalkState must work out its answer when called: a
    // dead AI gives 1 in place of 2.
    ready->AI_DEAD.Set(true);
    EXPECT_EQ(ready->EffectiveTalkState(), 1);
    // Hiding overrides the state as well, and the second AI goes from 3 to 0.
    busy->Hide();
    EXPECT_EQ(busy->EffectiveTalkState(), 0);
}

// The two objects fail at different fields, so the text must come from the lookup that failed. The
// spawn ends there with an error and does not go on with an unbound field.
TEST_F(AIEntity, AScriptObjectWithoutAFieldStopsTheSpawnNamingTheFirstOneMissing) {
    EXPECT_EQ(SpawnError({{"scriptobject", "lacks_dead"}}), "Missing 'AI_DEAD' field in script object 'lacks_dead'");
    EXPECT_EQ(SpawnError({{"scriptobject", "boolean_damage"}}),
              "Missing 'AI_SPECIAL_DAMAGE' field in script object 'boolean_damage'");
}

// Each refused size differs from 32 32 72 in one number, 34 for the width or 73 for the height, so
// a single axis that is too large is enough. A smaller body is accepted; it need not match the
// box.
TEST_F(AIEntity, ABodyLargerThanTheNavigationBoxCannotUseIt) {
    EXPECT_EQ(SpawnError({{"size", "34 32 72"}, {"name", "wide"}}), "wide cannot use use_aas aas48\n");
    EXPECT_EQ(SpawnError({{"size", "32 32 73"}, {"name", "tall"}}), "tall cannot use use_aas aas48\n");
    EXPECT_EQ(SpawnError({{"size", "30 30 70"}, {"name", "small"}}), "");
}

TEST_F(AIEntity, WithoutNavigationTheAIHasNoneAndWarnsOnlyWhenAsked) {
    zkAI* quiet = SpawnAI(zkVec3(0, 0, 1), 0.0f, {{"use_aas", "aas96"}});
    // Missing navigation is no spawn error: the AI lives on with a null AAS, and code that uses it
    // has to allow for that.
    EXPECT_EQ(quiet->GetAAS(), nullptr) << "the hall has no aas96 file";
    EXPECT_EQ(Output().find("has no AAS file"), std::string::npos);
    // The same missing file is reported once the entity asks for it with noaas_warning.
    SpawnAI(zkVec3(100, 0, 1), 0.0f, {{"use_aas", "aas96"}, {"noaas_warning", "1"}, {"name", "lost"}});
    EXPECT_NE(Output().find("WARNING: lost has no AAS file\n"), std::string::npos) << Output();
}

TEST_F(AIEntity, AnAIWithoutHealthWarnsAndGetsOne) {
    zkAI* ai = SpawnAI(zkVec3(0, 0, 1), 0.0f, {{"health", "0"}, {"name", "frail"}});
    // Zero is raised to 1, so the AI does not begin its life with the health of a dead one.
    EXPECT_EQ(ai->health, 1);
    ASSERT_FALSE(TestHost().common.warnings.empty());
    EXPECT_NE(TestHost().common.warnings.back().find("entity 'frail' doesn't have health set"), std::string::npos);
}

TEST_F(AIEntity, WithMonstersOffAnAIReadsNothingAndIsGoneAtTheFirstEventService) {
    ScopedCVarValue monstersOff(g_monsters, 0);
    zkAI* ai = SpawnAI(zkVec3(0, 0, 1), 0.0f, {{"turn_rate", "5"}, {"name", "ghost"}});
    // The key asks for 5, and 360 is the value the AI holds when its keys are not read, so its
    // spawn must have stopped before reading them.
    EXPECT_FLOAT_EQ(ai->turn_rate, 360.0f) << "its own spawn reads no key";
    EXPECT_EQ(ai->GetPhysics() == &ai->GetAIPhysics(), false);
    // The removal waits as an event, so the entity exists until the events are serviced. From here
    // on the pointer is stale, and the check goes by name.
    zkEvent::ServiceEvents();
    EXPECT_EQ(gameLocal.FindEntity("ghost"), nullptr);
}

TEST_F(AIEntity, ListMonstersPrintsAHeaderAndOneLinePerAI) {
    SpawnAI(zkVec3(0, 0, 1), 0.0f, {{"name", "alpha"}});
    zkAI* beta = SpawnAI(zkVec3(100, 0, 1), 0.0f, {{"name", "beta"}});
    // Gives the two lines different endings, so that the printed move value is seen to come from
    // each AI.
    beta->allowMove = false;
    // A plain actor is no AI, so it must appear neither in a line nor in the count of 2.
    SpawnTarget(zkVec3(0, 200, 1));
    // Output of the spawns is dropped, because the whole text is compared and not searched.
    TestHost().common.Clear();
    zkAI::List_f(zkCmdArgs("listMonsters", false));
    char alphaLine[128];
    char betaLine[128];
    std::snprintf(alphaLine, sizeof(alphaLine), "%4i: %-20s %-20s %s  move: 1\n",
                  gameLocal.FindEntity("alpha")->entityNumber, "test_monster", "alpha", "NULL state");
    std::snprintf(betaLine, sizeof(betaLine), "%4i: %-20s %-20s %s  move: 0\n", beta->entityNumber, "test_monster",
                  "beta", "NULL state");
    const std::string expected = " Num  EntityDef            Name\n" + std::string(48, '-') + "\n" + alphaLine +
                                 betaLine + "...2 monsters\n";
    EXPECT_EQ(Output(), expected);
}

TEST_F(AIEntity, ActivationByAnEnemyActorMakesItTheEnemy) {
    zkAI* ai = SpawnAI(zkVec3(0, 0, 1));
    zkActor* friendly = SpawnTarget(zkVec3(0, 200, 1), {{"team", "1"}});
    zkActor* foe = SpawnTarget(zkVec3(200, 0, 1), {{"team", "0"}});
    // A value other than 0 is planted so that the reset by Activate can be seen.
    ai->dormantSince = 1234;
    // A team mate still wakes the AI: the flag is set and the dormancy time cleared, and only the
    // choice of an enemy is left out.
    ai->Activate(friendly);
    EXPECT_TRUE(ai->AI_ACTIVATED.Get());
    EXPECT_EQ(ai->dormantSince, 0);
    EXPECT_EQ(ai->GetEnemy(), nullptr) << "a team mate is no enemy";
    ai->Activate(foe);
    EXPECT_EQ(ai->GetEnemy(), foe);
    EXPECT_TRUE(ai->EnemyNode().InList());
    EXPECT_EQ(ai->visibleEnemyPos, foe->GetPhysics()->GetOrigin());

    zkAI* dead = SpawnAI(zkVec3(-200, 0, 1));
    // A dead AI ignores the activation altogether: even the foe that the other AI accepted sets
    // neither the flag nor the enemy.
    dead->AI_DEAD.Set(true);
    dead->Activate(foe);
    EXPECT_FALSE(dead->AI_ACTIVATED.Get());
    EXPECT_EQ(dead->GetEnemy(), nullptr);
}

TEST_F(AIEntity, DormancyLeavesTheEnemysListAndWakingJoinsItAgain) {
    zkAI* ai = SpawnAI(zkVec3(0, 0, 1));
    zkActor* foe = SpawnTarget(zkVec3(200, 0, 1), {{"team", "0"}});
    ai->SetEnemy(foe);
    ASSERT_EQ(foe->EnemyList().Next(), ai);
    // While dormant, the AI keeps its enemy but is missing from that enemy's list, so the list
    // alone does not tell who has the actor as an enemy. The kept pointer is what lets
    // LeaveDormancy join the right list again.
    ai->EnterDormancy();
    EXPECT_FALSE(ai->EnemyNode().InList());
    EXPECT_EQ(ai->GetEnemy(), foe) << "the enemy stays";
    ai->LeaveDormancy();
    EXPECT_EQ(foe->EnemyList().Next(), ai);
}

// These values last until the AI's next frame, so whatever reacts to them must read them before
// they are cleared. The damage is a number and goes back to 0, the others to false.
TEST_F(AIEntity, TheFrameClearsTheOneFrameFlags) {
    zkAI* ai = SpawnAI(zkVec3(0, 0, 1));
    ai->AI_PAIN.Set(true);
    ai->AI_PUSHED.Set(true);
    ai->AI_SPECIAL_DAMAGE.Set(3.0f);
    ai->AI_HIT_ENEMY.Set(true);
    Frame();
    EXPECT_FALSE(ai->AI_PAIN.Get());
    EXPECT_FALSE(ai->AI_PUSHED.Get());
    EXPECT_EQ(ai->AI_SPECIAL_DAMAGE.Get(), 0.0f);
    EXPECT_FALSE(ai->AI_HIT_ENEMY.Get());
}

TEST_F(AIEntity, ARestoredAIKeepsItsMoveAndWalksOnAfterTheLoad) {
    zkAI* ai = SpawnAI(zkVec3(-300, 0, 1), 0.0f, {{"name", "walker"}, {"turn_rate", "180"}, {"npc_name", "Mira"}});
    Walk(ai);
    ASSERT_TRUE(ai->MoveToPosition(zkVec3(300, 0, 1), false));
    // The first move is put aside in savedMove before another begins, so the save holds two filled
    // move records and the load must restore both.
    ai->SaveMove();
    ai->SlideTo(zkVec3(-300, 100, 1), 2.0f);
    ai->StopMove(MOVERESULT_DONE);
    ASSERT_TRUE(ai->MoveToPosition(zkVec3(300, 0, 1), false));
    Frames(10);
    // The states are copied by value, since the AI they belong to is gone after the load.
    const zkAIMoveState moving = ai->move;
    const zkAIMoveState saved = ai->savedMove;
    const zkVec3 origin = ai->Origin();
    const std::string bytes = SaveGame();
    ASSERT_TRUE(LoadGame(bytes)) << Output();

    auto* restored = static_cast<zkAI*>(gameLocal.FindEntity("walker"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->move.command, moving.command);
    EXPECT_EQ(restored->move.destination, moving.destination);
    EXPECT_EQ(restored->move.goalAreaNum, moving.goalAreaNum);
    EXPECT_EQ(restored->move.startTime, moving.startTime);
    EXPECT_EQ(restored->savedMove.command, saved.command);
    EXPECT_EQ(restored->savedMove.destination, saved.destination);
    EXPECT_FLOAT_EQ(restored->turn_rate, 180.0f);
    // The name was given without "talks", which makes the talk state 3, and the loaded AI must
    // still have it.
    EXPECT_EQ(restored->talkState, 3);
    EXPECT_EQ(restored->Origin(), origin);
    EXPECT_EQ(restored->GetAAS(), gameLocal.GetAAS("aas48")) << "the navigation is bound again";
    EXPECT_EQ(restored->GetPhysics(), &restored->GetAIPhysics());
    // Reading the flag goes through the script object, so a true value shows that the link to the
    // script's memory works and that the walk was saved with it.
    EXPECT_TRUE(restored->AI_FORWARD.Get()) << "the script fields are bound again";

    Walk(restored);
    Frames(20);
    // Matching fields alone would not prove a working move; the loaded AI must really gain ground
    // toward x 300.
    EXPECT_GT(restored->Origin().x, origin.x + 10.0f) << "it walks on toward its goal";
}

// A load must not wake an AI the save had standing at rest: woken, its physics
// runs again, and the next frame sorts the active list anew, which turns the
// order the AIs think in around, so the loaded game plays on unlike the saved one.
TEST_F(AIEntity, ALoadedGameKeepsItsRestingAIsAtRestAndThinksInTheSavedOrder) {
    const char* const names[] = {"first", "second", "third"};
    for (int i = 0; i < 3; i++) {
        SpawnAI(zkVec3(-300.0f + 200.0f * i, 0, 1), 0.0f, {{"name", names[i]}});
    }
    // Gives the three AIs time to come to rest; the checks before the save make sure that they
    // did, or the test would prove nothing.
    Frames(60);
    // Writes the names in the order of the active list, so that two orders can be compared as
    // text.
    const auto thinkOrder = [] {
        std::string order;
        for (zkEntity* ent = gameLocal.activeList.Next(); ent != nullptr; ent = ent->activeListNode.Next()) {
            order += std::string(ent->GetName()) + " ";
        }
        return order;
    };
    for (const char* name : names) {
        const zkEntity* ai = gameLocal.FindEntity(name);
        ASSERT_TRUE(ai->GetPhysics()->IsAtRest()) << name << " must stand at rest before the save";
        ASSERT_EQ(ai->thinkFlags & THINK_PHYSICS, 0) << name;
    }
    const std::string bytes = SaveGame();
    // The saved game is played one frame on to get the reference order. The load then goes back to
    // the moment before this frame, and the loaded game plays the same frame.
    Frame();
    const std::string straight = thinkOrder();

    ASSERT_TRUE(LoadGame(bytes)) << Output();
    for (const char* name : names) {
        const zkEntity* ai = gameLocal.FindEntity(name);
        EXPECT_TRUE(ai->GetPhysics()->IsAtRest()) << name;
        // At rest means two things that must both survive: the physics says so, and the think
        // flags no longer ask for physics.
        EXPECT_EQ(ai->thinkFlags & THINK_PHYSICS, 0) << name;
    }
    Frame();
    EXPECT_EQ(thinkOrder(), straight);
}

// The hall's file has 36 areas after the placeholder area 0.
TEST_F(AIEntity, AMoveGoalAreaOutsideTheNavigationFileFailsTheLoad) {
    struct Case {
        int goalAreaNum;
        bool loads;
    };
    // With areas 0 to 36 the last valid number is 36 and the first invalid one is 37. Area 0 loads
    // too, although it is only the placeholder, while a negative number is refused like one that
    // is too large.
    for (const Case& c : {Case{36, true}, Case{0, true}, Case{37, false}, Case{100000, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.goalAreaNum);
        zkAI* ai = WalkerSetOff();
        Frame();
        // Set after the frame and right before the save, so that no thinking can replace the
        // number in between.
        ai->move.goalAreaNum = c.goalAreaNum;
        zkAI* restored = WalkerAfterSaveAndLoad(c.loads);
        if (!c.loads) {
            continue;
        }
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->move.goalAreaNum, c.goalAreaNum);
        // The accepted number is also put to use: the walker thinks with it for two frames.
        Frames(2);
    }
}

// A flyer's move debug output names its command: a command that is none of them must not load.
TEST_F(AIEntity, AMoveCommandOutsideTheCommandsFailsTheLoad) {
    struct Case {
        int command;
        bool inSavedMove;
        bool loads;
    };
    // The first number past the commands, a negative one and the largest int are refused, and a
    // valid command loads. Both the current and the saved move are tried, as each has a command of
    // its own that must be checked.
    for (const Case& c : {Case{MOVE_WANDER, false, true}, Case{MOVE_WANDER, true, true},
                          Case{NUM_MOVE_COMMANDS, false, false}, Case{-1, false, false},
                          Case{NUM_MOVE_COMMANDS, true, false}, Case{0x7fffffff, true, false}}) {
        SCOPED_TRACE(std::to_string(c.command) + (c.inSavedMove ? " saved" : " current"));
        zkAI* ai = WalkerSetOff();
        // Fills the saved move with a real one, so that its command is the only value out of
        // place.
        ai->SaveMove();
        Frame();
        (c.inSavedMove ? ai->savedMove : ai->move).command = c.command;
        zkAI* restored = WalkerAfterSaveAndLoad(c.loads);
        if (!c.loads) {
            continue;
        }
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ((c.inSavedMove ? restored->savedMove : restored->move).command, c.command);
        // The debug line is printed for a flying AI, so the walker is switched over before the
        // frame that should print it.
        restored->SetMoveType(MOVEMODE_FLY);
        ScopedCVarValue debugMove(ai_debugMove, 1);
        TestHost().common.Clear();
        Frame();
        EXPECT_NE(Output().find(": walker: MOVE_"), std::string::npos) << Output();
    }
}

TEST_F(AIEntity, APlayerNavigationAreaOutsideTheFileFailsTheLoad) {
    // Uses the same limits as the move's goal area: 36 is the last area of the file, and 37,
    // 100000 and -1 lie outside it.
    for (int areaNum : {36, 37, 100000, -1}) {
        SCOPED_TRACE(areaNum);
        RestartHall();
        gameLocal.SpawnPlayer(0);
        zkPlayer* player = gameLocal.GetLocalPlayer();
        ASSERT_NE(player, nullptr);
        SpawnAI(zkVec3(300, 0, 1), 0.0f, {{"name", "hunter"}});
        // The player keeps one location for each navigation, so the index used below is also the
        // index of the navigation it belongs to.
        ASSERT_EQ(player->aasLocation.Num(), gameLocal.NumNavigationAreas());
        ASSERT_NE(gameLocal.GetAAS(0), nullptr);
        player->aasLocation[0].areaNum = areaNum;
        const std::string bytes = SaveGame();
        if (areaNum > 36 || areaNum < 0) {
            EXPECT_THROW(LoadGame(bytes), zkException);
            continue;
        }
        ASSERT_TRUE(LoadGame(bytes)) << Output();
        zkPlayer* restored = gameLocal.GetLocalPlayer();
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->aasLocation[0].areaNum, areaNum);
        auto* hunter = static_cast<zkAI*>(gameLocal.FindEntity("hunter"));
        ASSERT_NE(hunter, nullptr);
        zkVec3 pos;
        int area = 0;
        // The lookup goes by the hunter's own navigation and must lead back to entry 0, the one
        // that was changed.
        restored->GetAASLocation(hunter->GetAAS(), pos, area);
        EXPECT_EQ(area, areaNum) << "the monster routes to the restored area";
        Frame();
    }
}

TEST_F(AIEntity, AnAIThatSitsInAVehicleKeepsNoNavigationAfterTheLoad) {
    zkAI* rider = SpawnAI(zkVec3(0, 0, 1), 0.0f, {{"name", "rider"}});
    SpawnAI(zkVec3(200, 0, 1), 0.0f, {{"name", "walker"}});
    // The flag is written straight into the script object, and no vehicle exists here. The load
    // therefore has only this script field to go by when it leaves the navigation out.
    uint8_t* inVehicle = rider->scriptObject.GetVariable("AI_VEHICLE", KIND_BOOLEAN);
    ASSERT_NE(inVehicle, nullptr);
    *inVehicle = 1;
    ASSERT_TRUE(LoadGame(SaveGame())) << Output();
    auto* restored = static_cast<zkAI*>(gameLocal.FindEntity("rider"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetAAS(), nullptr);
    // The walker in the same save gets its navigation back, so the rider's null comes from its
    // flag and not from a failed load of the file.
    EXPECT_EQ(static_cast<zkAI*>(gameLocal.FindEntity("walker"))->GetAAS(), gameLocal.GetAAS("aas48"));
    Frame();
    EXPECT_EQ(restored->move.command, MOVE_NONE) << "a frame runs without navigation";
}

TEST_F(AIEntity, APilotIsSeatedInItsVehicleAgainAfterTheLoad) {
    zkAI* pilot = SpawnAI(zkVec3(0, 0, 1), 0.0f, {{"name", "pilot"}});
    zkDict args;
    args.Set("classname", "test_target");
    // Makes the entity an AIRideVehicle, which the cast to wqVehicle further down relies on.
    args.Set("spawnclass", "AIRideVehicle");
    args.Set("name", "ride");
    args.Set("origin", "300 0 1");
    zkEntity* ride = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &ride));
    ASSERT_NE(pilot->GetVehicleInterface(), nullptr) << "the AI registers its own pilot interface";
    // Seats the pilot through its own interface, which ties the two together; the vehicle class
    // used here turns no pilot away.
    pilot->GetVehicleInterface()->AttachToVehicle(static_cast<wqVehicle*>(ride), pilot);
    ASSERT_TRUE(pilot->InVehicle());
    Frame();

    ASSERT_TRUE(LoadGame(SaveGame())) << Output();
    auto* restored = static_cast<zkAI*>(gameLocal.FindEntity("pilot"));
    auto* restoredRide = static_cast<wqVehicle*>(gameLocal.FindEntity("ride"));
    ASSERT_NE(restored, nullptr);
    ASSERT_NE(restoredRide, nullptr);
    ASSERT_NE(restored->GetVehicleInterface(), nullptr);
    // The link is checked from every side, since interface, pilot and vehicle each refer to
    // another: a load that restored only one direction would leave a driver without a vehicle or a
    // vehicle without a driver.
    EXPECT_EQ(restored->GetVehicleInterface()->GetVehicle(), restoredRide);
    EXPECT_EQ(restored->GetVehicleInterface()->GetPilot(), restored);
    EXPECT_EQ(restoredRide->GetPilot(), restored) << "the vehicle has its pilot back";
    EXPECT_TRUE(restored->InVehicle());
    Frame();
    EXPECT_TRUE(restored->InVehicle()) << "a frame later it still drives";
}

TEST_F(AIEntity, AnimationDebugOutputCanAskForAIEntitiesOnly) {
    zkAI* ai = SpawnAI(zkVec3(0, 0, 1), 0.0f, {{"name", "walker_ai"}});
    // The plain actor gets an AI's model, so it has animations to report. When it stays silent,
    // that is due to its being no AI.
    zkActor* plain = SpawnTarget(zkVec3(200, 0, 1), {{"model", "ai_walker"}, {"name", "plain_actor"}});
    ASSERT_NE(plain->GetAnimator()->ModelDef(), nullptr) << "the plain actor animates too";
    // The cvar takes an entity number or one of the negative values: -3 for AIs, -2 for every
    // entity and -1 for none. A number shows that entity alone, whether it is an AI or not.
    const struct {
        const char* what;
        int debugAnim;
        bool aiShown;
        bool plainShown;
    } cases[] = {
        {"AI entities only", -3, true, false},
        {"every entity", -2, true, true},
        {"the plain actor by number", plain->entityNumber, false, true},
        {"off", -1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedCVarValue debugAnim(g_debugAnim, c.debugAnim);
        TestHost().common.Clear();
        // The animators are run directly, without a game frame, so the output holds only what
        // these two calls print.
        ai->GetAnimator()->CreateFrame(gameLocal.time, true);
        plain->GetAnimator()->CreateFrame(gameLocal.time, true);
        EXPECT_EQ(Output().find("entity 'walker_ai'") != std::string::npos, c.aiShown) << Output();
        EXPECT_EQ(Output().find("entity 'plain_actor'") != std::string::npos, c.plainShown) << Output();
    }
}

TEST_F(AIEntity, AHostileListCountInTheSaveFailsTheLoad) {
    zkAI* ai = SpawnAI(zkVec3(0, 0, 1), 0.0f, {{"name", "victim"}});
    // The two lists get one entry each, so their lengths agree. The joint's value is a pattern
    // easy to find again in the bytes of the save.
    ai->lookJoints.Append(0x5A5A5A5A);
    ai->lookJointAngles.Append(zkAngles(1, 2, 0));
    std::string bytes = SaveGame();
    // The look-joint record is the count 1 and the joint 0x5A5A5A5A: make the count huge.
    const std::string record = std::string("\x01\x00\x00\x00\x5A\x5A\x5A\x5A", 8);
    const size_t at = bytes.find(record);
    ASSERT_NE(at, std::string::npos);
    // The count is stored with its lowest byte first, so the fourth byte is the highest. 01 00 00
    // 7F reads as 0x7F000001, over two thousand million entries and still positive, so a check for
    // negative counts alone would let it pass.
    bytes[at + 3] = '\x7f';
    EXPECT_THROW(LoadGame(bytes), zkException);
}

}  // namespace
