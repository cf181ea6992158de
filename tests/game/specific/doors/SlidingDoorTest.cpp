// The game's brush door: airlock teams (never two open, the airlock sound
// and its spacing, monsters ignored, buddies showing which door is usable,
// the start-open warning), shuttle doors, destructible doors, the arrival
// error, the targets its moves fire, and a saved airlock team that still
// holds after a load.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/doors/SlidingDoor.h"
#include "tests/game/specific/triggers/GameTriggerFixture.h"
#include "tests/game/specific/doors/DoorFixture.h"

namespace {

// Spawns real brush doors in a test world, uses, touches, kills or sends events to them, and steps
// game time until their mover state settles. Most tests follow the same path: spawn, run a frame
// or more, act, then check the state at once and again after the travel time. The pair built by
// SpawnAirlockPair shares one airlock master, so using one door can move the other. Entity
// pointers go stale across a load, so the tests that load look their entities up again by name.
class SlidingDoors : public DoorWorld {
protected:
    // A door 64 wide, 8 deep and 64 high that rises for the given seconds and waits long before closing.
    wqDoor* SpawnDoor(Keys keys, const char* origin = "0 0 0") {
        // The list is taken by value, so these shared keys are added to a copy and the caller's
        // own list stays as it was.
        keys.push_back({"origin", origin});
        keys.push_back({"mins", "-31 -3 0"});
        keys.push_back({"maxs", "31 3 62"});
        // This direction makes the door rise: the turning-back test reads the travel from the
        // origin's z.
        keys.push_back({"movedir", "-1"});
        keys.push_back({"neverDormant", "1"});
        // The tests count starts by these two sound names, so a changed name here must be changed
        // in the Starts calls as well.
        keys.push_back({"snd_airlock", "door_airlock"});
        keys.push_back({"snd_locked", "door_locked"});
        return SpawnClass<wqDoor>(keys);
    }

    // Two airlock doors whose team names differ only in case.
    void SpawnAirlockPair(const char* wait = "100") {
        // The outer door spawns first and so becomes the master of the team. With a wait of 100 s
        // it does not close by itself within the tests that use this pair.
        first = SpawnDoor({{"name", "outer"}, {"airlockTeam", "lock"}, {"time", "1"}, {"wait", wait},
                           {"buddy", "outerLight"}});
        second = SpawnDoor({{"name", "inner"}, {"airlockTeam", "LOCK"}, {"time", "1"}, {"wait", wait},
                            {"buddy", "innerLight"}},
                           "200 0 0");
        // Both doors name their lights before the lights exist. All of them, and the player, are
        // there before the first frame runs.
        outerLight = SpawnTarget("outerLight");
        innerLight = SpawnTarget("innerLight");
        player = SpawnPlayerNamed("walker");
        Frame();
    }

    // Not owned here: the game owns the entities. SpawnAirlockPair fills all five; tests that
    // spawn their own doors fill just the ones they use.
    wqDoor* first = nullptr;
    wqDoor* second = nullptr;
    zkEntity* outerLight = nullptr;
    zkEntity* innerLight = nullptr;
    zkPlayer* player = nullptr;
};

// One use of the inner door has two results: the open outer door is sent back, and the inner door
// refuses with a sound. A further use, after the outer door is shut, is what opens it.
TEST_F(SlidingDoors, UsingOneAirlockDoorWhileTheOtherIsOpenClosesItAndRefuses) {
    SpawnAirlockPair();
    EXPECT_EQ(first->GetAirlockMaster(), first);
    EXPECT_EQ(second->GetAirlockMaster(), first) << "team names compare without case";
    Activate(first, player);
    // The door takes 1 s to open, so 2000 ms leaves room while still failing if it never arrives.
    ASSERT_TRUE(RunUntilTrue([&] { return first->GetMoverState() == zkMover_Binary::MOVER_POS2; }, 2000));

    Activate(second, player);
    EXPECT_EQ(first->GetMoverState(), zkMover_Binary::MOVER_2TO1) << "the open member closes";
    EXPECT_EQ(second->GetMoverState(), zkMover_Binary::MOVER_POS1) << "and this one stays shut";
    // The sound comes from the door that refused, not from the one that closes.
    EXPECT_EQ(Starts(second, "door_airlock", wqDoor::AIRLOCK_SOUND_CHANNEL), 1);

    ASSERT_TRUE(RunUntilTrue([&] { return first->GetMoverState() == zkMover_Binary::MOVER_POS1; }, 2000));
    Activate(second, player);
    EXPECT_EQ(second->GetMoverState(), zkMover_Binary::MOVER_1TO2) << "once the other is shut it opens";
    EXPECT_EQ(first->GetMoverState(), zkMover_Binary::MOVER_POS1);
}

// Worked times: the sound lasts AIRLOCK_SOUND_MS and airlockwait adds 0.5 s, so after a first
// refusal at time t the next sound may start at t + AIRLOCK_SOUND_MS + 500.
TEST_F(SlidingDoors, TheAirlockSoundWaitsForItsLengthAndTheAirlockWait) {
    first = SpawnDoor({{"name", "outer"}, {"airlockTeam", "lock"}, {"time", "4"}, {"wait", "100"}});
    second = SpawnDoor({{"name", "inner"}, {"airlockTeam", "lock"}, {"airlockwait", "0.5"}}, "200 0 0");
    player = SpawnPlayerNamed("walker");
    Frame();
    Activate(first, player);
    ASSERT_TRUE(RunUntilTrue([&] { return first->GetMoverState() == zkMover_Binary::MOVER_POS2; }, 5000));
    // Read before the use; no frame runs in between, so this is the very time from which the door
    // counts.
    const int firstUse = gameLocal.time;
    Activate(second, player);
    ASSERT_EQ(Starts(second, "door_airlock", 3), 1);
    EXPECT_FLOAT_EQ(second->GetNextAirlockSound(), static_cast<float>(firstUse + AIRLOCK_SOUND_MS + 500));
    // The outer door takes 4 s to close: it stays busy well past 1.5 s.
    while (gameLocal.time < firstUse + AIRLOCK_SOUND_MS + 500) {
        // The use comes before the frame, so the last use in this loop still falls short of the
        // limit and must be silent, though the door refuses again and again.
        Activate(second, player);
        Frame();
    }
    EXPECT_EQ(Starts(second, "door_airlock", 3), 1) << "not again before length + airlockwait";
    // One more frame carries the time past the limit, so the result does not hang on how the exact
    // limit is compared.
    Frame();
    // The outer door must still be on its way. Were it shut, the inner door would open instead of
    // refusing, and the second sound could not be expected.
    ASSERT_NE(first->GetMoverState(), zkMover_Binary::MOVER_POS1);
    Activate(second, player);
    EXPECT_EQ(Starts(second, "door_airlock", 3), 2);
}

TEST_F(SlidingDoors, AnAirlockDoorIgnoresAnyoneButAPlayerAndAPlainDoorDoesNot) {
    SpawnAirlockPair();
    // A plain target entity serves as the monster; what matters is that it is not a player.
    zkEntity* monster = SpawnTarget("monster");
    Activate(first, monster);
    // Several frames pass, so a door that started late would be caught too.
    RunFor(100);
    EXPECT_EQ(first->GetMoverState(), zkMover_Binary::MOVER_POS1);
    Activate(first, nullptr);
    EXPECT_EQ(first->GetMoverState(), zkMover_Binary::MOVER_1TO2) << "no activator at all passes";

    // No airlockTeam key, and placed at x 400, clear of the pair at 0 and 200.
    wqDoor* plain = SpawnDoor({{"name", "plain"}, {"time", "1"}}, "400 0 0");
    Frame();
    // The same activator that the airlock door ignored opens this one, so the filter belongs to
    // the airlock and not to doors in general.
    Activate(plain, monster);
    EXPECT_EQ(plain->GetMoverState(), zkMover_Binary::MOVER_1TO2);
}

TEST_F(SlidingDoors, BuddiesOfTheOtherMembersLightWhileOneIsOpen) {
    SpawnAirlockPair();
    Activate(first, player);
    // Checked with no frame in between: the lights change as the door starts to open, not when it
    // arrives.
    EXPECT_EQ(Parm(innerLight, 6), 1.0f) << "the other door's buddy shows it is not usable";
    EXPECT_EQ(Parm(outerLight, 6), 0.0f);
    ASSERT_TRUE(RunUntilTrue([&] { return first->GetMoverState() == zkMover_Binary::MOVER_POS2; }, 2000));
    // The wait of 100 s would keep the door open past the limit below, so it is closed by hand.
    first->Close();
    ASSERT_TRUE(RunUntilTrue([&] { return first->GetMoverState() == zkMover_Binary::MOVER_POS1; }, 2000));
    EXPECT_EQ(Parm(innerLight, 6), 0.0f) << "cleared once the open member is shut";

    // The event takes the parm's index and its value, and reaches the buddies of the door it is
    // sent to, not those of the whole airlock team.
    first->ProcessEvent(&EV_WqSetBuddiesShaderParm, 3, 0.25f);
    EXPECT_EQ(Parm(outerLight, 3), 0.25f);
    EXPECT_EQ(Parm(innerLight, 3), 1.0f) << "the other door's buddy keeps its value";
}

// A door that starts open warns once for each member already open when it joins: a has none before
// it, b has one, c has two, and d starts shut and adds nothing, so 0 + 1 + 2 + 0 = 3.
TEST_F(SlidingDoors, EveryMemberStartingOpenAfterAnotherWarnsOncePerOpenMember) {
    SpawnDoor({{"name", "a"}, {"airlockTeam", "hall"}, {"start_open", "1"}});
    // Output up to here is cut off below, so the count covers what b, c and d print.
    const std::string before = Output();
    SpawnDoor({{"name", "b"}, {"airlockTeam", "hall"}, {"start_open", "1"}}, "100 0 0");
    SpawnDoor({{"name", "c"}, {"airlockTeam", "hall"}, {"start_open", "1"}}, "200 0 0");
    SpawnDoor({{"name", "d"}, {"airlockTeam", "hall"}}, "300 0 0");
    const std::string added = Output().substr(before.size());
    const std::string warning = "Airlock team 'hall' has more than one member starting open";
    int count = 0;
    // Searching on from at + 1 steps past the hit just found; searching from at would find the
    // same one for ever.
    for (size_t at = added.find(warning); at != std::string::npos; at = added.find(warning, at + 1)) {
        count++;
    }
    EXPECT_EQ(count, 3) << "b warns for a, c for a and b, d starts shut:\n" << added;
    EXPECT_EQ(static_cast<wqDoor*>(gameLocal.FindEntity("c"))->GetMoverState(), zkMover_Binary::MOVER_POS2)
        << "the doors keep their states";
}

TEST_F(SlidingDoors, AShuttleDoorOpensOnlyForAPilotAndOthersHearTheLockEveryTenSeconds) {
    wqDoor* door = SpawnDoor({{"name", "hatch"}, {"shuttle_doors", "1"}, {"time", "1"}});
    wqPlayer* walker = SpawnGamePlayer("walker");
    // Two frames of 16 ms give the door time to make its trigger, which the next check needs.
    RunFor(32);
    ASSERT_NE(door->GetTrigger(), nullptr);
    const int start = gameLocal.time;
    // A touch every 500 ms for 21 s is far denser than the sound's spacing, so the spacing alone
    // decides the count: 0, 10 and 20 s fit, and 30 s lies beyond the loop.
    while (gameLocal.time < start + 21000) {
        Touch(door, walker, zkDoor::TRIGGER_CLIP_ID);
        RunFor(500);
    }
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_POS1);
    EXPECT_EQ(Starts(door, "door_locked", 0), 3) << "at 0, 10 and 20 seconds";

    auto* shuttle = SpawnClass<TriggerTestVehicle>(
        {{"name", "shuttle"}, {"mins", "-16 -16 0"}, {"maxs", "16 16 32"}, {"nodrop", "1"}});
    // The same player touches the same trigger as before; sitting in the shuttle is the one thing
    // that has changed.
    walker->EnterVehicle(shuttle);
    ASSERT_TRUE(walker->InVehicle());
    Touch(door, walker, zkDoor::TRIGGER_CLIP_ID);
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_1TO2);
}

// A locked door's sound trigger answers players only, ten seconds apart, and falls silent once unlocked.
TEST_F(SlidingDoors, ALockedDoorsSoundTriggerPlaysTheLockToPlayersOnlyTenSecondsApart) {
    wqDoor* door = SpawnDoor({{"name", "vault"}, {"locked", "1"}, {"time", "1"}});
    wqPlayer* walker = SpawnGamePlayer("walker", "600 600 0");  // out of the trigger: only the test touches
    zkEntity* crate = SpawnTarget("crate");
    RunFor(32);
    ASSERT_NE(door->GetSoundTrigger(), nullptr);
    // The crate goes first. A sound here would both fail this check and upset the spacing measured
    // below.
    Touch(door, crate, zkDoor::SOUND_TRIGGER_CLIP_ID);
    EXPECT_EQ(Starts(door, "door_locked", 0), 0) << "not for a crate";
    const int start = gameLocal.time;
    // Touched on each frame for 25 s: the sound starts at once, then near 10 and 20 s, and a
    // fourth start would need 30 s.
    while (gameLocal.time < start + 25000) {
        Touch(door, walker, zkDoor::SOUND_TRIGGER_CLIP_ID);
        Frame();
    }
    EXPECT_EQ(Starts(door, "door_locked", 0), 3) << "at once, then after ten seconds twice";
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_POS1) << "the sound trigger never opens it";

    // A lock value of 0 unlocks the door.
    door->ProcessEvent(zkEventDef::FindEvent("lock"), 0);
    // Waiting out the whole interval first means the silence below comes from the unlocking and
    // not from the spacing.
    RunFor(zkDoor::LOCKED_SOUND_INTERVAL_MS + 100);
    Touch(door, walker, zkDoor::SOUND_TRIGGER_CLIP_ID);
    EXPECT_EQ(Starts(door, "door_locked", 0), 3) << "an unlocked door is silent";
}

// The shuttle door keeps the lock-sound spacing on the door's own saved timer.
TEST_F(SlidingDoors, AShuttleDoorsLockSoundSpacingSurvivesALoad) {
    wqDoor* door = SpawnDoor({{"name", "hatch"}, {"shuttle_doors", "1"}, {"time", "1"}});
    SpawnGamePlayer("walker");
    RunFor(32);
    Touch(door, gameLocal.FindEntity("walker"), zkDoor::TRIGGER_CLIP_ID);
    ASSERT_EQ(Starts(door, "door_locked", 0), 1);
    // Saving and loading happen in one step; an empty string means the load gave no error. The
    // door pointer from before must not be used after this.
    ASSERT_EQ(LoadGame(SaveGame()), "") << Output();
    auto* loaded = static_cast<wqDoor*>(gameLocal.FindEntity("hatch"));
    ASSERT_NE(loaded, nullptr);
    Touch(loaded, gameLocal.FindEntity("walker"), zkDoor::TRIGGER_CLIP_ID);
    // Starts are counted afresh for the loaded door, so 0 means no new sound since the load,
    // though the door had played one before the save.
    EXPECT_EQ(Starts(loaded, "door_locked", 0), 0) << "within ten seconds of the last one";
    // The full interval is run from the load, which is later than the first sound, so the saved
    // timer has surely run out.
    RunFor(zkDoor::LOCKED_SOUND_INTERVAL_MS + 100);
    Touch(loaded, gameLocal.FindEntity("walker"), zkDoor::TRIGGER_CLIP_ID);
    EXPECT_EQ(Starts(loaded, "door_locked", 0), 1);
}

// The health key is what makes a door destructible. Once killed, such a door opens as broken, and
// neither its wait nor a call to Close moves it back.
TEST_F(SlidingDoors, AKilledDestructibleDoorOpensAndStaysOpen) {
    wqDoor* door = SpawnDoor({{"name", "crate"}, {"health", "10"}, {"time", "0.5"}, {"wait", "0.2"}});
    Frame();
    EXPECT_TRUE(door->IsDestructible());
    door->Killed(nullptr, nullptr, 10, vec3Zero, 0);
    EXPECT_TRUE(door->IsBroken());
    EXPECT_FALSE(door->entityFlags.takedamage);
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_1TO2);
    // Opening takes 0.5 s and the wait is 0.2 s, so a door that still obeyed its wait would be
    // shut again after about 1.2 s, well inside these 3 s.
    RunFor(3000);
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_POS2) << "its wait does not bring it back";
    // A direct call to Close takes another path than the wait, so it is checked by itself.
    door->Close();
    RunFor(1000);
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_POS2);

    // The same call on a door without health must change nothing: not broken and still shut.
    wqDoor* sturdy = SpawnDoor({{"name", "sturdy"}, {"time", "0.5"}}, "100 0 0");
    sturdy->Killed(nullptr, nullptr, 10, vec3Zero, 0);
    EXPECT_FALSE(sturdy->IsBroken());
    EXPECT_EQ(sturdy->GetMoverState(), zkMover_Binary::MOVER_POS1);
}

TEST_F(SlidingDoors, ArrivingInAStateOtherThanMovingIsAGameError) {
    wqDoor* door = SpawnDoor({{"name", "door"}});
    try {
        // The door has just spawned and is at rest, so an arrival makes no sense for its state and
        // must raise the error.
        door->ProcessEvent(&EV_ReachedPos);
        // Reached when nothing was thrown; without this line the test would pass silently.
        ADD_FAILURE() << "no error";
    } catch (const zkException& e) {
        EXPECT_NE(std::string(e.error).find("Event_Reached_BinaryMover: bad moverState"), std::string::npos);
    }
}

// Turning back takes as long as the door has been opening, not the full move time: after 400 ms of
// a 1 s move it must be shut within 600 ms, where a full-length return would need 1000.
TEST_F(SlidingDoors, UsingAnOpeningDoorTurnsItBackWithinTheTimeItHadTravelled) {
    wqDoor* door = SpawnDoor({{"name", "door"}, {"time", "1"}, {"wait", "100"}});
    player = SpawnPlayerNamed("walker");
    Frame();
    Activate(door, player);
    RunFor(400);
    const float reached = door->GetPhysics()->GetOrigin().z;
    // Makes sure the door had really moved, so that ending at height 0 below proves a return.
    EXPECT_GT(reached, 10.0f);
    Activate(door, player);
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_2TO1);
    ASSERT_TRUE(RunUntilTrue([&] { return door->GetMoverState() == zkMover_Binary::MOVER_POS1; }, 600))
        << "back within the time it had opened";
    EXPECT_NEAR(door->GetPhysics()->GetOrigin().z, 0.0f, 1e-3f);
}

TEST_F(SlidingDoors, ASavedAirlockTeamStillRefusesASecondOpenDoorAfterALoad) {
    SpawnAirlockPair();
    Activate(first, player);
    ASSERT_TRUE(RunUntilTrue([&] { return first->GetMoverState() == zkMover_Binary::MOVER_POS2; }, 2000));
    ASSERT_EQ(LoadGame(SaveGame()), "") << Output();
    auto* outer = static_cast<wqDoor*>(gameLocal.FindEntity("outer"));
    auto* inner = static_cast<wqDoor*>(gameLocal.FindEntity("inner"));
    ASSERT_TRUE(outer != nullptr && inner != nullptr);
    // The link between the members must come back as well, and must point at the loaded outer
    // door.
    EXPECT_EQ(inner->GetAirlockMaster(), outer);
    // This is the refusal from the first test, now on loaded doors: the open one starts to close
    // and the used one stays shut.
    Activate(inner, gameLocal.FindEntity("walker"));
    EXPECT_EQ(outer->GetMoverState(), zkMover_Binary::MOVER_2TO1);
    EXPECT_EQ(inner->GetMoverState(), zkMover_Binary::MOVER_POS1);
    // One more frame shows that the loaded world still runs with the team in this state.
    Frame();
}

// The master of a move team lights its pieces' buddies too, before and after a load.
TEST_F(SlidingDoors, ATeamMasterKeepsItsPiecesBuddiesThroughALoad) {
    // The shared team key joins the two doors into one moving team. They have no airlockTeam, so
    // the airlock rules play no part here.
    SpawnDoor({{"name", "left"}, {"team", "pair"}, {"buddy", "leftLight"}});
    SpawnDoor({{"name", "right"}, {"team", "pair"}, {"buddy", "rightLight"}}, "0 64 0");
    SpawnTarget("leftLight");
    SpawnTarget("rightLight");
    Frame();
    for (const bool loaded : {false, true}) {
        SCOPED_TRACE(loaded);
        if (loaded) {
            ASSERT_EQ(LoadGame(SaveGame()), "") << Output();
        }
        // The second pass sends a new value. With 0.25 again, a light that merely kept its saved
        // value would pass.
        const float value = loaded ? 0.5f : 0.25f;
        // Sent to the master alone, and looked up by name each pass because the load replaces the
        // entities.
        gameLocal.FindEntity("left")->ProcessEvent(&EV_WqSetBuddiesShaderParm, 3, value);
        EXPECT_EQ(Parm(gameLocal.FindEntity("leftLight"), 3), value);
        EXPECT_EQ(Parm(gameLocal.FindEntity("rightLight"), 3), value) << "the piece's buddy";
    }
}

TEST_F(SlidingDoors, CloseThroughEitherPieceOfATeamShutsItAtOnce) {
    // Each pass gets its own team, since the first pair is still in the world during the second
    // pass. The pairs stand 400 units apart.
    const struct {
        const char* team;
        const char* names[2];
        const char* origins[2];
    } teams[] = {{"pairA", {"a1", "a2"}, {"0 0 0", "0 64 0"}}, {"pairB", {"b1", "b2"}, {"400 0 0", "400 64 0"}}};
    // The first pass closes through piece 0 and the second through piece 1. Opening goes through
    // piece 0 both times, so the way of closing is all that differs.
    for (const int closedPiece : {0, 1}) {
        SCOPED_TRACE(closedPiece);
        const auto& t = teams[closedPiece];
        wqDoor* pieces[2] = {
            SpawnDoor({{"name", t.names[0]}, {"team", t.team}, {"time", "0.5"}, {"wait", "100"}}, t.origins[0]),
            SpawnDoor({{"name", t.names[1]}, {"team", t.team}, {"time", "0.5"}, {"wait", "100"}}, t.origins[1])};
        Frame();
        pieces[0]->Open();
        ASSERT_TRUE(RunUntilTrue([&] { return pieces[0]->GetMoverState() == zkMover_Binary::MOVER_POS2; }, 1000));
        pieces[closedPiece]->Close();
        // A move of 0.5 s fits in 1000 ms, while a Close that was ignored would leave the door
        // open for 100 s.
        EXPECT_TRUE(RunUntilTrue([&] { return pieces[1]->GetMoverState() == zkMover_Binary::MOVER_POS1; }, 1000))
            << "closed well within the wait of 100 s";
        EXPECT_EQ(pieces[0]->GetMoverState(), zkMover_Binary::MOVER_POS1);
    }
}

// Each piece arriving open schedules the return from itself down the chain, so a later piece's arrival
// does not take the return away from a piece that arrived before it.
TEST_F(SlidingDoors, EveryPieceOfATeamGoesBackAfterTheWait) {
    wqDoor* pieces[2] = {
        SpawnDoor({{"name", "w1"}, {"team", "waiters"}, {"time", "0.5"}, {"wait", "0.5"}}),
        SpawnDoor({{"name", "w2"}, {"team", "waiters"}, {"time", "0.5"}, {"wait", "0.5"}}, "0 64 0")};
    Frame();
    // True when both pieces are in the state on the same frame; one arriving while the other has
    // left does not count.
    const auto both = [&](int state) {
        return pieces[0]->GetMoverState() == state && pieces[1]->GetMoverState() == state;
    };
    pieces[0]->Open();
    ASSERT_TRUE(RunUntilTrue([&] { return both(zkMover_Binary::MOVER_POS2); }, 1500));
    // After the 0.5 s wait the return takes 0.5 s, about 1 s in all, so 2500 ms is ample. A piece
    // that lost its return would stay open and run into the limit.
    EXPECT_TRUE(RunUntilTrue([&] { return both(zkMover_Binary::MOVER_POS1); }, 2500))
        << "w1 " << pieces[0]->GetMoverState() << ", w2 " << pieces[1]->GetMoverState();
}

// The door's own arrivals fire its state targets: "triggerStartOpen" as it starts opening, by whoever used it;
// "triggerOpened" and "triggerClosed" as it arrives, by the door itself; and its plain targets once open, by whoever
// used it (as the door's activation already fired them).
TEST_F(SlidingDoors, ItsStateTargetsFireAsItStartsOpeningAndAsItArrivesOpenAndShut) {
    for (const char* name : {"plain", "starting", "opened", "closed"}) {
        SpawnTarget(name);
    }
    wqDoor* door = SpawnDoor({{"name", "door"}, {"time", "0.5"}, {"wait", "0.5"}, {"target", "plain"},
                              {"triggerStartOpen", "starting"}, {"triggerOpened", "opened"},
                              {"triggerClosed", "closed"}});
    player = SpawnPlayerNamed("walker");
    Frame();
    Frame();
    // Clears what spawning and the first frames logged, so each list below holds one stage of the
    // move.
    mapLogicActivations.clear();
    Activate(door, player);
    Frame();
    // The whole list is compared, so order, activator and number of firings all count: the plain
    // target comes before the one for the start of opening.
    EXPECT_EQ(mapLogicActivations, (std::vector<std::string>{"plain by walker", "starting by walker"}));

    mapLogicActivations.clear();
    ASSERT_TRUE(RunUntilTrue([&] { return door->GetMoverState() == zkMover_Binary::MOVER_POS2; }, 1000));
    Frame();
    // The plain target fires a second time here, after the state target, and still in the walker's
    // name although the door's arrival set it off.
    EXPECT_EQ(mapLogicActivations, (std::vector<std::string>{"opened by door", "plain by walker"}));

    mapLogicActivations.clear();
    ASSERT_TRUE(RunUntilTrue([&] { return door->GetMoverState() == zkMover_Binary::MOVER_POS1; }, 2000));
    Frame();
    // Closing does not fire the plain target again. The 0.5 s wait and 0.5 s move fit in the 2000
    // ms limit.
    EXPECT_EQ(mapLogicActivations, (std::vector<std::string>{"closed by door"}));
}

}  // namespace
