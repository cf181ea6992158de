// Two-position movers, doors and platforms: travel set-up, use and reversal,
// move teams, trigger volumes and touches, locks, sync locks, blocking,
// spectators, platforms, saves and snapshots.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "framework/TraceResult.h"
#include "game/movers/Door.h"
#include "game/entity/EntityEventDefs.h"
#include "game/movers/Mover.h"
#include "game/commands/SpawnCommands.h"
#include "game/physics/clip/ClipModel.h"
#include "game/script/Thread.h"
#include "game/script/ThreadEventDefs.h"
#include "renderer/material/Material.h"
#include "game/specific/player/Player.h"
#include "game/gamesys/SaveGame.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/support/CarrySnapshot.h"

namespace {

// Finds an event by its name, for the events these tests have no declared constant for at hand. An
// unknown name is recorded as a failure, but the null pointer is still returned and the test goes
// on with it.
const zkEventDef* Event(const char* name) {
    const zkEventDef* ev = zkEventDef::FindEvent(name);
    EXPECT_NE(ev, nullptr) << name;
    return ev;
}

class Doors : public MapLogicTest {
protected:
    // A load points the save streams at this fixture's worlds; later tests must not reach them.
    void TearDown() override {
        saveGameWorld = {};
        MapLogicTest::TearDown();
    }

    // A door whose linked bounds are 64 wide (x), 8 deep (y) and 64 high, at the origin given; it
    // travels for 1 s unless the keys give a speed or a time.
    zkDoor* SpawnDoor(Keys keys, const char* origin = "0 0 0") {
        const bool timed = std::any_of(keys.begin(), keys.end(), [](const auto& kv) {
            return std::string(kv.first) == "time" || std::string(kv.first) == "speed";
        });
        if (!timed) {
            // One second becomes 1008 ms, 63 frames of 16 ms, because travel times are rounded up
            // to whole frames. That is why many tests run for 1100 ms to see a door arrive.
            keys.push_back({"time", "1"});
        }
        keys.push_back({"origin", origin});
        // Linking a clip model widens it by one unit on each side, so this box of 62 by 6 by 62
        // gives the 64 by 8 by 64 stated above, with z running from -1 to 63. Expected positions
        // in the tests depend on these numbers.
        keys.push_back({"mins", "-31 -3 0"});
        keys.push_back({"maxs", "31 3 62"});
        // Keeps the door running although no player is near to look at it.
        keys.push_back({"neverDormant", "1"});
        return SpawnClass<zkDoor>(keys);
    }

    zkPlayer* SpawnPlayer(const char* name = "player") {
        zkPlayer* player = SpawnPlayerNamed(name);
        // Platforms ignore a player whose health is 0, so the player must be given some before
        // touching one.
        player->health = 100;
        return player;
    }

    // Builds the little of a trace that the touch handlers here depend on: the contact id tells
    // which clip model was touched, and the end point tells from which side a spectator comes. The
    // rest stays zero.
    static traceResult_t TraceOn(int clipId, const zkVec3& end = vec3Zero) {
        traceResult_t trace = {};
        trace.c.contactId = clipId;
        trace.endpos = end;
        return trace;
    }

    // Sends the touch event straight to the door. Nothing has to move or overlap, so where the
    // other entity stands does not matter; the clip id alone says whether the trigger was hit.
    static void Touch(zkEntity* door, zkEntity* other, int clipId) {
        const traceResult_t trace = TraceOn(clipId);
        door->ProcessEvent(&EV_Touch, other, &trace);
    }

    static void Activate(zkEntity* ent, zkEntity* activator = nullptr) {
        ent->ProcessEvent(&EV_Activate, activator);
    }

    static float Z(const zkEntity* ent) { return ent->GetPhysics()->GetOrigin().z; }

    void RunFor(int ms) { RunUntil(gameLocal.time + ms); }
};

// --- travel ---

TEST_F(Doors, TheTravelIsSetUpFromTheDirectionSizeLipSpeedAndTime) {
    StartTinyMap();
    // A "movedir" of -1 is up, -2 is down and other values are a yaw angle. The distance is the
    // linked size along that direction less the lip, which is 8 when not given: 64 - 8 = 56 units,
    // at 400 a second 140 ms, rounded up to 144. With no lip 64 units take exactly 160 ms, ten
    // frames, and the 8 units along y take 20 ms, rounded up to 32. The minimum of 1 ms is not
    // rounded up to a frame.
    const struct {
        Keys keys;
        zkVec3 pos2;
        int duration;
    } cases[] = {
        {{{"movedir", "-1"}, {"speed", "400"}}, zkVec3(0, 0, 56), 144},                     // 64 high less the lip at 400 a second
        {{{"movedir", "-2"}, {"lip", "0"}, {"speed", "400"}}, zkVec3(0, 0, -64), 160},
        {{{"angle", "0"}, {"speed", "0"}, {"time", "1"}}, zkVec3(56, 0, 0), 1008},  // a "time" key wins
        {{{"movedir", "-1"}, {"time", "0"}}, zkVec3(0, 0, 56), 1},         // at least 1 ms
        {{{"movedir", "90"}, {"lip", "0"}, {"speed", "400"}}, zkVec3(0, 8, 0), 32},           // along y the door is 8 deep
        // Travels past the int range of milliseconds are held at the longest period, 2^29 ms.
        {{{"movedir", "-1"}, {"time", "1e7"}}, zkVec3(0, 0, 56), 1 << 29},
        {{{"movedir", "-1"}, {"speed", "1e-6"}}, zkVec3(0, 0, 56), 1 << 29},
        {{{"movedir", "-1"}, {"time", "-1e7"}}, zkVec3(0, 0, 56), 1},
    };
    for (const auto& c : cases) {
        zkDoor* door = SpawnDoor(c.keys);
        EXPECT_EQ(door->GetPosition1(), zkVec3(0, 0, 0));
        EXPECT_TRUE(door->GetPosition2().Compare(c.pos2, 1e-3f)) << door->GetPosition2().ToString();
        EXPECT_EQ(door->GetDuration(), c.duration);
        EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_POS1);
        delete door;
    }
}

TEST_F(Doors, ASpeedOfZeroIsAHundredUnitsASecondSnappedToAFrame) {
    StartTinyMap();
    zkDoor* door = SpawnDoor({{"movedir", "-1"}, {"speed", "0"}});
    // The speed of 0 is replaced by 100, so 50 units take 500 ms. The acceleration time is rounded
    // in the same way: 100 ms become 112, seven frames.
    door->SetupBySpeed(zkVec3(0, 0, 0), zkVec3(0, 0, 50), 0.0f, 0.1f, 0.0f);
    EXPECT_EQ(door->GetDuration(), 512) << "500 ms rounded up to a 16 ms frame";
    EXPECT_EQ(door->GetAccelerationTime(), 112);
    // Two equal positions leave nothing to travel, yet the duration is held at 1 ms and does not
    // become 0.
    door->SetupBySpeed(zkVec3(0, 0, 0), zkVec3(0, 0, 0), 100.0f, 0.0f, 0.0f);
    EXPECT_EQ(door->GetDuration(), 1);
}

TEST_F(Doors, UsingAClosedDoorStartsOneFrameLaterAndItComesBackAfterItsWait) {
    StartTinyMap();
    zkDoor* door = SpawnDoor({{"movedir", "-1"}, {"wait", "0.5"}});
    Frame();
    const int used = gameLocal.time;
    Activate(door);
    // The state changes at once, before the door has moved at all, so code that asks for the state
    // sees an opening door one frame early.
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_1TO2);
    RunUntil(used + 16);
    EXPECT_EQ(Z(door), 0.0f) << "the travel starts at time + 16";
    RunUntil(used + 16 + 1008);
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_POS2);
    EXPECT_NEAR(Z(door), 56.0f, 1e-3f);
    RunFor(400);
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_POS2) << "still waiting";
    // The wait of 500 ms and the 1008 ms of return end about 1508 ms after the arrival, give or
    // take a frame, which lies within the 400 + 1200 ms run here.
    RunFor(1200);
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_POS1);
    EXPECT_EQ(Z(door), 0.0f);
}

TEST_F(Doors, UsingADoorHalfwayOpenTurnsItBackFromWhereItIs) {
    StartTinyMap();
    zkDoor* door = SpawnDoor({{"movedir", "-1"}, {"time", "1"}});
    Frame();
    Activate(door);
    RunFor(16 + 496);
    // After the one-frame delay the door has travelled for 496 of its 1008 ms, so it should be
    // near 56 * 496 / 1008, or 27.6 units up. The limits leave room on both sides.
    const float reached = Z(door);
    EXPECT_GT(reached, 20.0f);
    EXPECT_LT(reached, 36.0f);
    const int reversed = gameLocal.time;
    Activate(door);
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_2TO1);
    Frame();
    EXPECT_LT(Z(door), reached) << "turned back at once";
    // The way back takes as long as the part already travelled, about 496 ms, not the full 1008.
    // At 480 ms the door must therefore still be above its closed position, and at 512 ms it must
    // be home.
    RunUntil(reversed + 480);
    EXPECT_GT(Z(door), 0.0f);
    RunUntil(reversed + 512);
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_POS1) << "back after the time it had travelled";
    EXPECT_EQ(Z(door), 0.0f);
}

TEST_F(Doors, AWaitOfMinusOneStaysOpenAndAToggleReturnsAtOnce) {
    StartTinyMap();
    // Both doors stay open on their own, but they differ in what the next use does: a wait of -1
    // ignores it, while a toggle goes back.
    zkDoor* stays = SpawnDoor({{"movedir", "-1"}, {"wait", "-1"}});
    zkDoor* toggles = SpawnDoor({{"movedir", "-1"}, {"toggle", "1"}}, "200 0 0");
    Frame();
    Activate(stays);
    Activate(toggles);
    RunFor(1100);
    ASSERT_EQ(stays->GetMoverState(), zkMover_Binary::MOVER_POS2);
    ASSERT_EQ(toggles->GetMoverState(), zkMover_Binary::MOVER_POS2);
    RunFor(5000);
    EXPECT_EQ(toggles->GetMoverState(), zkMover_Binary::MOVER_POS2) << "a toggle waits for the next use";
    Activate(stays);
    Activate(toggles);
    // The toggle's return is an event posted with no delay, so a frame has to run before its state
    // is looked at.
    Frame();
    EXPECT_EQ(stays->GetMoverState(), zkMover_Binary::MOVER_POS2);
    EXPECT_EQ(toggles->GetMoverState(), zkMover_Binary::MOVER_2TO1) << "posted after 0 s";
}

TEST_F(Doors, AContinuousDoorOpensAgainAfterEachReturn) {
    StartTinyMap();
    zkDoor* door = SpawnDoor({{"movedir", "-1"}, {"continuous", "1"}, {"wait", "0.1"}});
    std::vector<int> states;
    // Nobody uses the door; it starts by itself. Only changes of state are recorded, and the limit
    // of 300 frames, 4.8 s, ends the loop if the door stops cycling. One cycle takes a little over
    // 2.1 s, so six states fit.
    for (int i = 0; i < 300 && states.size() < 6; i++) {
        Frame();
        if (states.empty() || states.back() != door->GetMoverState()) {
            states.push_back(door->GetMoverState());
        }
    }
    // The numbers are the mover states: 2 opening, 1 open, 3 closing, 0 closed, and then 2 and 1
    // again for the second round.
    EXPECT_EQ(states, (std::vector<int>{2, 1, 3, 0, 2, 1}));
}

TEST_F(Doors, ArrivingAtRestIsAGameError) {
    StartTinyMap();
    zkDoor* door = SpawnDoor({{"movedir", "-1"}});
    try {
        // The arrival event makes sense only for a mover under way. This door rests at position 1,
        // so the handler has no next state to go to and raises the game's error, which reaches the
        // test as an exception.
        door->ProcessEvent(&EV_ReachedPos);
        ADD_FAILURE() << "no error";
    } catch (const zkException& e) {
        EXPECT_NE(std::string(e.error).find("Event_Reached_BinaryMover: bad moverState"), std::string::npos);
    }
}

TEST_F(Doors, TheStatesRaiseTheirSignalsAndAWaitingThreadIsAnsweredOnlyWhileMoving) {
    StartTinyMap();
    zkDoor* door = SpawnDoor({{"movedir", "-1"}});
    // Puts -1 in the script return value first, so that an event that answers nothing cannot be
    // mistaken for the 0 or 1 it should write there. The answer is 1 when the thread is to wait
    // for the mover and 0 when there is nothing to wait for.
    const auto callback = [&] {
        zkThread::ReturnFloat(-1.0f);
        door->ProcessEvent(&EV_Thread_SetCallback);
        return *gameLocal.program.GetReturnDef()->value.floatPtr;
    };
    EXPECT_EQ(callback(), 0.0f);
    Activate(door);
    EXPECT_EQ(callback(), 1.0f);
}

// --- move teams ---

TEST_F(Doors, APairOnOneTeamMovesTogetherUnderTheFirstSpawnedPiece) {
    StartTinyMap();
    zkDoor* left = SpawnDoor({{"name", "left"}, {"team", "Pair"}, {"angle", "180"}, {"lip", "0"}}, "-32 0 0");
    zkDoor* right = SpawnDoor({{"name", "right"}, {"team", "pAIR"}, {"angle", "0"}, {"lip", "0"}}, "32 0 0");
    zkDoor* alone = SpawnDoor({{"team", "other"}}, "300 0 0");
    EXPECT_EQ(left->GetMoveMaster(), left);
    EXPECT_EQ(right->GetMoveMaster(), left) << "team names match ignoring case";
    EXPECT_EQ(left->GetActivateChain(), right);
    EXPECT_EQ(alone->GetMoveMaster(), alone);
    EXPECT_EQ(right->GetTeamMaster(), left) << "one physics team";
    // The two linked boxes together span x -64 to 64, y -4 to 4 and z -1 to 63, which puts the
    // middle at (0, 0, 31).
    EXPECT_EQ(left->refSound.origin, zkVec3(0, 0, 31)) << "the sound comes from the middle of the pair's linked bounds";
    Frame();
    // The use goes to the piece that is not the master and must still move both, since the master
    // acts for its whole chain.
    Activate(right);
    RunFor(1100);
    EXPECT_EQ(left->GetMoverState(), zkMover_Binary::MOVER_POS2);
    EXPECT_EQ(right->GetMoverState(), zkMover_Binary::MOVER_POS2);
    // Without a lip each piece slides its full linked width of 64 outwards, in opposite
    // directions: -32 - 64 = -96 and 32 + 64 = 96.
    EXPECT_EQ(left->GetPhysics()->GetOrigin().x, -96.0f);
    EXPECT_EQ(right->GetPhysics()->GetOrigin().x, 96.0f);
}

TEST_F(Doors, RemovingTheMasterHandsTheTeamToTheNextPiece) {
    StartTinyMap();
    zkDoor* first = SpawnDoor({{"team", "three"}, {"movedir", "-1"}});
    zkDoor* second = SpawnDoor({{"team", "three"}, {"movedir", "-1"}}, "100 0 0");
    zkDoor* third = SpawnDoor({{"team", "three"}, {"movedir", "-1"}}, "200 0 0");
    EXPECT_EQ(first->GetActivateChain(), third) << "each new piece goes right after the master";
    // The chain at this point is first, third, second. The piece next in the chain takes over, not
    // the one spawned next, so third becomes master and second has to be pointed at it.
    delete first;
    EXPECT_EQ(third->GetMoveMaster(), third);
    EXPECT_EQ(second->GetMoveMaster(), third);
    zkDoor* fourth = SpawnDoor({{"team", "THREE"}, {"movedir", "-1"}}, "300 0 0");
    EXPECT_EQ(fourth->GetMoveMaster(), third) << "a late piece joins the team's one master";
    // The chain is now third, fourth, second, the same insertion right after the master as before
    // the handover.
    EXPECT_EQ(third->GetActivateChain(), fourth);
    EXPECT_EQ(fourth->GetActivateChain(), second);
    delete second;
    EXPECT_EQ(fourth->GetActivateChain(), nullptr) << "a piece that goes leaves the chain";
    Frame();
    Activate(fourth);
    RunFor(1100);
    EXPECT_EQ(third->GetMoverState(), zkMover_Binary::MOVER_POS2) << "the rest still moves as one";
}

// --- trigger volumes and touching ---

TEST_F(Doors, TheTriggerSpansTheTeamWidenedAlongItsThinnestAxis) {
    StartTinyMap();
    zkDoor* left = SpawnDoor({{"team", "t"}}, "-32 0 0");
    SpawnDoor({{"team", "t"}}, "32 0 0");
    EXPECT_EQ(left->GetTrigger(), nullptr) << "made on the first frame";
    Frame();
    const zkClipModel* trigger = left->GetTrigger();
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->GetId(), zkDoor::TRIGGER_CLIP_ID);
    EXPECT_EQ(trigger->GetContents(), CONTENTS_TRIGGER);
    // Axis 1 is y: the pair is about 128 wide and 64 high but only 8 deep, so the trigger is
    // widened along y, out of the front and back of the doorway.
    EXPECT_EQ(left->GetNormalAxisIndex(), 1);
    // The first piece's own box at position 1 and the second's linked bounds, 120 out along y, linked again.
    EXPECT_TRUE(trigger->GetAbsBounds().min.Compare(zkVec3(-64, -125, -2), 0.5f))
        << trigger->GetAbsBounds().min.ToString();
    // Traced along x, the first box ends at -1 and the second's linked bounds at 64, and linking
    // adds one: 65. Along y the linked bounds reach 4, and 4 + 120 + 1 = 125. Along z the top of
    // 63 becomes 64.
    EXPECT_TRUE(trigger->GetAbsBounds().max.Compare(zkVec3(65, 125, 64), 0.5f))
        << trigger->GetAbsBounds().max.ToString();
    EXPECT_EQ(left->GetSoundTrigger(), nullptr);
}

TEST_F(Doors, TheNormalAxisTakesALaterAxisOnlyWhenStrictlySmaller) {
    StartTinyMap();
    // On a tie the earlier axis stays: a cube gives 0, and with sizes 16, 8, 8 y beats x while z
    // merely equals y, so the answer is 1. Linking adds the same amount to each size and leaves
    // the order alone.
    const struct {
        const char* maxs;
        int axis;
    } cases[] = {{"8 8 64", 0}, {"8 4 64", 1}, {"8 8 8", 0}, {"16 8 8", 1}, {"16 16 8", 2}};
    for (const auto& c : cases) {
        auto* door = SpawnClass<zkDoor>({{"mins", "0 0 0"}, {"maxs", c.maxs}});
        Frame();
        EXPECT_EQ(door->GetNormalAxisIndex(), c.axis) << c.maxs;
        delete door;
    }
}

TEST_F(Doors, TouchingTheTriggerOpensTheDoorAndActivatesItsTargets) {
    StartTinyMap();
    SpawnTarget("doorbell");
    zkDoor* door = SpawnDoor({{"movedir", "-1"}, {"target", "doorbell"}});
    zkPlayer* player = SpawnPlayer();
    Frame();
    Touch(door, player, 0);
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_POS1) << "not the trigger's clip id";
    Touch(door, player, zkDoor::TRIGGER_CLIP_ID);
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_1TO2);
    // The targets fire as the door opens, and the one who touched the trigger is passed on as
    // their activator.
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"doorbell by player"});
}

TEST_F(Doors, NoTouchDisabledAndOpeningDoorsIgnoreTheTrigger) {
    StartTinyMap();
    zkPlayer* player = SpawnPlayer();
    zkDoor* noTouch = SpawnDoor({{"no_touch", "1"}, {"movedir", "-1"}});
    zkDoor* disabled = SpawnDoor({{"movedir", "-1"}}, "100 0 0");
    Frame();
    EXPECT_EQ(noTouch->GetTrigger(), nullptr);
    // Without a trigger volume no such touch would arise in play. Sending one by hand shows that
    // the handler turns it away as well.
    Touch(noTouch, player, zkDoor::TRIGGER_CLIP_ID);
    disabled->ProcessEvent(Event("disable"));
    Touch(disabled, player, zkDoor::TRIGGER_CLIP_ID);
    EXPECT_EQ(noTouch->GetMoverState(), zkMover_Binary::MOVER_POS1);
    EXPECT_EQ(disabled->GetMoverState(), zkMover_Binary::MOVER_POS1);
    disabled->ProcessEvent(Event("enable"));
    Touch(disabled, player, zkDoor::TRIGGER_CLIP_ID);
    ASSERT_EQ(disabled->GetMoverState(), zkMover_Binary::MOVER_1TO2);
    // A use turns a moving door back, but a touch must not: a player who stays in the volume would
    // otherwise send the door back and forth.
    Touch(disabled, player, zkDoor::TRIGGER_CLIP_ID);
    EXPECT_EQ(disabled->GetMoverState(), zkMover_Binary::MOVER_1TO2) << "an opening door is not turned back by touch";
}

TEST_F(Doors, TheRequiredItemIsTakenOnlyWhenTheDoorReallyOpens) {
    StartTinyMap();
    SpawnDoor({{"name", "first"}, {"movedir", "-1"}}, "300 0 0");
    // This door depends on two conditions, the card and the sync lock. They are tested one after
    // the other: first without the card, then with the card while the other door is open, and last
    // with both met.
    zkDoor* door = SpawnDoor({{"movedir", "-1"}, {"requires", "keycard"}, {"removeItem", "1"}, {"syncLock", "first"}});
    zkPlayer* player = SpawnPlayer();
    Frame();
    Touch(door, player, zkDoor::TRIGGER_CLIP_ID);
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_POS1) << "no card";
    zkDict card;
    // The item is matched by its "inv_name", which has to equal the value of the door's "requires"
    // key.
    card.Set("inv_name", "keycard");
    player->GiveInventoryItem(&card);
    Activate(gameLocal.FindEntity("first"));
    Touch(door, player, zkDoor::TRIGGER_CLIP_ID);
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_POS1) << "the sync-locked door waits";
    EXPECT_EQ(player->inventory.items.Num(), 1) << "and keeps the card where it was";
    // Long enough for the first door to open, stay its default wait and close again, which
    // releases the sync lock.
    RunFor(6000);
    Touch(door, player, zkDoor::TRIGGER_CLIP_ID);
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_1TO2);
    EXPECT_EQ(player->inventory.items.Num(), 0);
}

TEST_F(Doors, AMoverThatIsNotADoorIsNoSyncLock) {
    StartTinyMap();
    SpawnClass<zkMover>({{"name", "lift"}});
    // The key names an entity that exists but is of another class. It has to be disregarded, not
    // treated as a door that is open or shut.
    zkDoor* door = SpawnDoor({{"movedir", "-1"}, {"syncLock", "lift"}});
    Activate(door);
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_1TO2);
}

// --- locks ---

TEST_F(Doors, ALockShowsOnTheDoorAndItsBuddiesAndLevelTwoOnlyUnlocks) {
    StartTinyMap();
    zkEntity* panel = SpawnTarget("panel");
    zkEntity* sign = SpawnTarget("sign");
    // Both "buddy" and "buddy2" are followed, so a door can have several buddies under numbered
    // keys.
    zkDoor* door = SpawnDoor({{"movedir", "-1"}, {"locked", "2"}, {"buddy", "panel"}, {"buddy2", "sign"}});
    zkDoor* open = SpawnDoor({{"movedir", "-1"}}, "100 0 0");
    // Material parm 7 shows the state of the lock, not its level: 2 is locked, at level 1 as well
    // as level 2, 1 is unlocked after having been locked, 0 is a door that spawned unlocked and 3
    // is one that is always locked.
    EXPECT_EQ(door->GetRenderEntity()->materialParms[7], 2.0f);
    EXPECT_EQ(open->GetRenderEntity()->materialParms[7], 0.0f) << "unlocked at spawn";
    Frame();
    EXPECT_EQ(panel->GetRenderEntity()->materialParms[7], 2.0f);
    EXPECT_EQ(sign->GetRenderEntity()->materialParms[7], 2.0f);
    EXPECT_TRUE(door->IsNavigationAreaClosed());
    // At level 2 the first use is spent on the lock: it also updates the buddies and opens the
    // navigation areas, and it takes a second use to move the door.
    Activate(door);
    EXPECT_EQ(door->IsLocked(), 0);
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_POS1) << "level 2 only unlocks";
    EXPECT_EQ(door->GetRenderEntity()->materialParms[7], 1.0f);
    EXPECT_EQ(panel->GetRenderEntity()->materialParms[7], 1.0f);
    EXPECT_FALSE(door->IsNavigationAreaClosed());
    Activate(door);
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_1TO2);
}

TEST_F(Doors, ALockLevelOneUnlocksAndOpensAndLockingAnOpenDoorClosesIt) {
    StartTinyMap();
    // The wait of -1 keeps the door open, so the lock event further down finds it open and must
    // close it itself.
    zkDoor* door = SpawnDoor({{"movedir", "-1"}, {"locked", "1"}, {"wait", "-1"}});
    zkPlayer* player = SpawnPlayer();
    Frame();
    Touch(door, player, zkDoor::TRIGGER_CLIP_ID);
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_POS1) << "locked doors ignore touch";
    Activate(door);
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_1TO2);
    RunFor(1100);
    // Locking takes effect in two steps. The lock shows at once and the door starts back, but the
    // navigation areas are closed only on arrival, since the doorway can still be passed until
    // then.
    door->ProcessEvent(Event("lock"), 1);
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_2TO1);
    EXPECT_EQ(door->GetRenderEntity()->materialParms[7], 2.0f);
    EXPECT_FALSE(door->IsNavigationAreaClosed()) << "an open door leaves the areas open until it is shut";
    RunFor(1100);
    EXPECT_TRUE(door->IsNavigationAreaClosed()) << "shut and locked";
}

TEST_F(Doors, AnAlwaysLockedDoorShowsThreeAndIsNeverTouched) {
    StartTinyMap();
    zkDoor* door = SpawnDoor({{"movedir", "-1"}, {"alwaysLocked", "1"}, {"locked", "1"}});
    Frame();
    EXPECT_TRUE(door->IsNoTouch());
    // "alwaysLocked" wins over the "locked" key, which alone would show 2.
    EXPECT_EQ(door->GetRenderEntity()->materialParms[7], 3.0f);
}

TEST_F(Doors, ScriptsAskWhetherADoorIsOpenOrLocked) {
    StartTinyMap();
    zkDoor* door = SpawnDoor({{"movedir", "-1"}, {"locked", "1"}});
    const auto ask = [&](const char* name) {
        zkThread::ReturnFloat(-1.0f);
        door->ProcessEvent(Event(name));
        return *gameLocal.program.GetReturnDef()->value.floatPtr;
    };
    EXPECT_EQ(ask("isOpen"), 0.0f);
    EXPECT_EQ(ask("isLocked"), 1.0f);
    // The script's event opens the door although it is locked. No frame runs before the next
    // question, so a door counts as open from the moment it sets off, not when it arrives.
    door->ProcessEvent(Event("open"));
    EXPECT_EQ(ask("isOpen"), 1.0f);
}

// --- blocking ---

TEST_F(Doors, ANormalDoorReversesWhenBlockedAndTellsItsCompanionACrusherKeepsGoing) {
    StartTinyMap();
    SpawnTarget("alarm");
    zkDoor* normal = SpawnDoor({{"movedir", "-1"}, {"damage", "2"}, {"triggerBlocked", "alarm"}});
    zkDoor* crusher = SpawnDoor({{"movedir", "-1"}, {"crusher", "1"}}, "100 0 0");
    zkDoor* companion = SpawnDoor({{"movedir", "-1"}}, "200 0 0");
    // The companion is set on the normal door alone and is no member of its team, so its turning
    // back can only come from being told.
    normal->SetCompanion(companion);
    RecordingTarget* crate = SpawnTarget("crate");
    Frame();
    for (zkDoor* door : {normal, crusher, companion}) {
        Activate(door);
    }
    // Stops well inside the travel of 1008 ms, so all three doors are still opening when the block
    // is reported.
    RunFor(300);
    normal->ProcessEvent(&EV_TeamBlocked, static_cast<zkEntity*>(normal), static_cast<zkEntity*>(crate));
    crusher->ProcessEvent(&EV_TeamBlocked, static_cast<zkEntity*>(crusher), static_cast<zkEntity*>(crate));
    EXPECT_EQ(normal->GetMoverState(), zkMover_Binary::MOVER_2TO1);
    EXPECT_TRUE(normal->IsBlocked());
    EXPECT_EQ(companion->GetMoverState(), zkMover_Binary::MOVER_2TO1) << "the companion turns back too";
    EXPECT_EQ(crusher->GetMoverState(), zkMover_Binary::MOVER_1TO2);
    EXPECT_TRUE(crusher->IsBlocked());
    Frame();
    // The target of "triggerBlocked" fires once. The door was used with a null activator, which
    // replaces the door itself as activator, hence "nobody".
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"alarm by nobody"});
    // Reversing and hurting are separate events: the team's block turned the door back, while the
    // block of a single part damages what is in the way, with the "damage" key as the scale.
    normal->ProcessEvent(&EV_PartBlocked, static_cast<zkEntity*>(crate));
    EXPECT_EQ(crate->lastDamageDef, "damage_moverCrush");
    EXPECT_EQ(crate->lastDamageScale, 2.0f);
    EXPECT_EQ(crate->blockedBy, normal);
    RunFor(1100);
    EXPECT_FALSE(normal->IsBlocked()) << "cleared on arrival";
}

// Before anyone uses it, a door is its own activator: opened by a script, it fires its targets and
// its opened and closed targets as itself.
TEST_F(Doors, ADoorAScriptOpensBeforeAnyUseFiresItsTargetsAsItself) {
    StartTinyMap();
    SpawnTarget("bell");
    SpawnTarget("chime");
    SpawnTarget("gong");
    zkDoor* gate = SpawnDoor({{"name", "gate"}, {"target", "bell"}, {"triggerOpened", "chime"},
                              {"triggerClosed", "gong"}, {"wait", "0.5"}});
    Frame();
    EXPECT_EQ(gate->GetActivator(), gate);
    gate->ProcessEvent(Event("open"));
    // Opening, waiting and closing take 1008 + 500 + 1008 = 2516 ms, so the closed target has
    // fired too by 3500 ms.
    RunFor(3500);
    EXPECT_NE(std::find(mapLogicActivations.begin(), mapLogicActivations.end(), "bell by gate"),
              mapLogicActivations.end());
    EXPECT_NE(std::find(mapLogicActivations.begin(), mapLogicActivations.end(), "chime by gate"),
              mapLogicActivations.end());
    EXPECT_NE(std::find(mapLogicActivations.begin(), mapLogicActivations.end(), "gong by gate"),
              mapLogicActivations.end());
}

// --- spectators ---

TEST_F(Doors, ASpectatorPassesThroughAClosedDoorOnceASecond) {
    StartTinyMap();
    zkDoor* door = SpawnDoor({{"movedir", "-1"}});
    zkPlayer* spectator = SpawnPlayer("spectator");
    spectator->spectating = true;
    // More than a second of game time passes first, so the limit of once a second cannot hold back
    // the first pass.
    RunFor(1100);
    const traceResult_t fromFront = TraceOn(0, zkVec3(0, -100, 32));
    door->ProcessEvent(Event("<spectatorTouch>"), static_cast<zkEntity*>(spectator), &fromFront);
    // The trace ended at y -100, so the spectator comes out on the far side, at y 62. The height
    // of 31 is the middle of the door's linked bounds, which run from -1 to 63.
    EXPECT_TRUE(spectator->GetPhysics()->GetOrigin().Compare(zkVec3(0, 62, 31), 0.01f))
        << spectator->GetPhysics()->GetOrigin().ToString();
    const traceResult_t fromBehind = TraceOn(0, zkVec3(0, 100, 32));
    door->ProcessEvent(Event("<spectatorTouch>"), static_cast<zkEntity*>(spectator), &fromBehind);
    EXPECT_TRUE(spectator->GetPhysics()->GetOrigin().Compare(zkVec3(0, 62, 31), 0.01f)) << "not twice in a second";
    RunFor(1000);
    door->ProcessEvent(Event("<spectatorTouch>"), static_cast<zkEntity*>(spectator), &fromBehind);
    EXPECT_TRUE(spectator->GetPhysics()->GetOrigin().Compare(zkVec3(0, -62, 31), 0.01f));
}

// --- bound doors ---

TEST_F(Doors, ADoorBoundToAMoverKeepsItsTriggerIdsAndStillOpensOnTouch) {
    StartTinyMap();
    auto* car = SpawnClass<zkMover>({{"name", "car"}, {"mins", "-64 -64 -8"}, {"maxs", "64 64 0"},
                                     {"neverDormant", "1"}, {"move_time", "0.5"}});
    zkDoor* door = SpawnDoor({{"movedir", "-1"}, {"bind", "car"}});
    zkPlayer* player = SpawnPlayer();
    Frame();
    ASSERT_TRUE(door->IsBound());
    car->ProcessEvent(Event("moveToPos"), zkVec3(0, 0, 100));
    // The move takes 0.5 s, so the mover has come to rest before the trigger is examined.
    RunFor(600);
    ASSERT_NE(door->GetTrigger(), nullptr);
    // Touches are told apart by this id alone, so it has to survive the binding and the ride; with
    // another id the touch below would not open the door.
    EXPECT_EQ(door->GetTrigger()->GetId(), zkDoor::TRIGGER_CLIP_ID);
    EXPECT_GT(door->GetTrigger()->GetAbsBounds().min.z, 50.0f) << "the trigger rode along";
    Touch(door, player, door->GetTrigger()->GetId());
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_1TO2);
}

// --- platforms ---

// Negative acceleration and deceleration times would plan the travel with negative stages; each is
// raised to 0 with a warning, and the platform rises steadily from bottom to top in its time.
TEST_F(Doors, APlatformsNegativeAccelerationTimesAreRaisedToZero) {
    StartTinyMap();
    auto* plat = SpawnClass<zkPlat>({{"name", "lift"}, {"origin", "0 0 100"}, {"mins", "-64 -64 -8"},
                                     {"maxs", "64 64 0"}, {"height", "100"}, {"accel_time", "-1"},
                                     {"decel_time", "-0.5"}, {"neverDormant", "1"}});
    const auto& warnings = TestHost().common.warnings;
    for (const char* warning : {"Entity 'lift': key 'accel_time' is -1, below 0; 0 is used",
                                "Entity 'lift': key 'decel_time' is -0.5, below 0; 0 is used"}) {
        // Counting, instead of just finding, also catches a warning that is given twice for one
        // key.
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), warning), 1) << warning;
    }
    Activate(plat);
    // The extremes of the whole ride are kept because a badly planned travel could dip below the
    // start or overshoot the top and still end at the right height. The platform starts at 0, its
    // origin of 100 less the height.
    float lowest = 0.0f;
    float highest = 0.0f;
    for (int frame = 0; frame < 80; frame++) {
        Frame();
        lowest = std::min(lowest, Z(plat));
        highest = std::max(highest, Z(plat));
    }
    EXPECT_GE(lowest, 0.0f);
    EXPECT_LE(highest, 100.0f + 1e-3f);
    EXPECT_EQ(plat->GetMoverState(), zkMover_Binary::MOVER_POS2);
    EXPECT_NEAR(Z(plat), 100.0f, 1e-3f);
}

// A platform's times past the int range of milliseconds are held at the longest period, 2^29 ms,
// rather than turning negative (or leaving the int range).
TEST_F(Doors, APlatformsHugeTimesAreHeldAtTheLongestPeriod) {
    StartTinyMap();
    // 1e7 seconds are 1e10 ms, far beyond the largest int, 2147483647, while 1 << 29 is 536870912.
    // Each case spoils one key and expects the other two to keep their usual values: 1008 for a
    // time of one second and 256, sixteen frames, for the default acceleration and deceleration.
    const struct {
        const char* key;
        int duration;
        int accel;
        int decel;
    } cases[] = {{"time", 1 << 29, 256, 256}, {"accel_time", 1008, 1 << 29, 256}, {"decel_time", 1008, 256, 1 << 29}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Keys keys = {{"origin", "0 0 100"}, {"mins", "-64 -64 -8"}, {"maxs", "64 64 0"}, {"height", "100"},
                     {"neverDormant", "1"}, {c.key, "1e7"}};
        // When "time" is the key under test it is already in the list, and a second one would
        // compete with it.
        if (std::string(c.key) != "time") {
            keys.push_back({"time", "1"});
        }
        auto* plat = SpawnClass<zkPlat>(keys);
        EXPECT_EQ(plat->GetDuration(), c.duration);
        EXPECT_EQ(plat->GetAccelerationTime(), c.accel);
        EXPECT_EQ(plat->GetDecelerationTime(), c.decel);
        delete plat;
    }
}

TEST_F(Doors, APlatformRisesForALivingPlayerStandingOnIt) {
    StartTinyMap();
    auto* plat = SpawnClass<zkPlat>({{"origin", "0 0 100"}, {"mins", "-64 -64 -8"}, {"maxs", "64 64 0"},
                                     {"height", "100"}, {"neverDormant", "1"}});
    // The origin in the map is the raised position. The lowered one is found by taking the height
    // off: 100 - 100 = 0.
    EXPECT_EQ(plat->GetPosition1(), zkVec3(0, 0, 0));
    EXPECT_EQ(plat->GetPosition2(), zkVec3(0, 0, 100));
    EXPECT_EQ(plat->GetPhysics()->GetOrigin(), zkVec3(0, 0, 0)) << "it starts down";
    // No frame has run yet: unlike a door, a platform has its trigger as soon as it is spawned.
    ASSERT_NE(plat->GetTrigger(), nullptr);
    EXPECT_TRUE(plat->GetTrigger()->GetAbsBounds().min.Compare(zkVec3(-32, -32, -9), 0.5f)) << "linked one unit out";
    // Before linking, the volume runs from -31 to 31, 33 units in from each edge of the platform,
    // and from the underside at -8 to 8 units above the top.
    EXPECT_TRUE(plat->GetTrigger()->GetAbsBounds().max.Compare(zkVec3(32, 32, 9), 0.5f));
    zkPlayer* dead = SpawnPlayer("dead");
    dead->health = 0;
    RecordingTarget* crate = SpawnTarget("crate");
    zkPlayer* player = SpawnPlayer();
    Touch(plat, dead, zkDoor::TRIGGER_CLIP_ID);
    // The crate shows that being alive is not asked of players alone: an entity that is no player
    // does not raise the platform either.
    Touch(plat, crate, zkDoor::TRIGGER_CLIP_ID);
    EXPECT_EQ(plat->GetMoverState(), zkMover_Binary::MOVER_POS1);
    Touch(plat, player, zkDoor::TRIGGER_CLIP_ID);
    EXPECT_EQ(plat->GetMoverState(), zkMover_Binary::MOVER_1TO2);
    RunFor(1100);
    EXPECT_EQ(Z(plat), 100.0f);
}

TEST_F(Doors, ANarrowPlatformGetsAOneUnitTriggerAtItsCentre) {
    StartTinyMap();
    auto* plat = SpawnClass<zkPlat>({{"mins", "-16 -64 -8"}, {"maxs", "16 64 0"}});
    ASSERT_NE(plat->GetTrigger(), nullptr);
    const zkBounds& bounds = plat->GetTrigger()->GetAbsBounds();
    // Linked one unit out on every side.
    EXPECT_NEAR(bounds.min.x, -1.0f, 0.01f);
    // Taking 33 units off each side of a platform 32 wide would turn the range around, from 17 to
    // -17. The middle and one unit more are used instead, 0 to 1, which linking makes -1 to 2.
    // Along y the platform is wide enough and keeps -31 to 31, 64 when linked.
    EXPECT_NEAR(bounds.max.x, 2.0f, 0.01f);
    EXPECT_NEAR(bounds.max.y - bounds.min.y, 64.0f, 0.01f);
}

// --- saves and snapshots ---

TEST_F(Doors, ASavedDoorComesBackInItsStateAndStillWorks) {
    StartTinyMap();
    SpawnDoor({{"name", "left"}, {"team", "pair"}, {"movedir", "-1"}, {"locked", "1"}});
    SpawnDoor({{"name", "right"}, {"team", "pair"}, {"movedir", "-1"}}, "100 0 0");
    // The frame makes the trigger and lets the lock close the navigation areas, so that both are
    // part of what is saved.
    Frame();
    const std::string bytes = Save();
    ASSERT_TRUE(Load(bytes)) << Output();
    // The load builds the entities anew, so the doors must be looked up by name; pointers from
    // before the save would be of no use.
    auto* left = static_cast<zkDoor*>(gameLocal.FindEntity("left"));
    auto* right = static_cast<zkDoor*>(gameLocal.FindEntity("right"));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->GetMoveMaster(), left);
    EXPECT_EQ(left->GetActivateChain(), right);
    EXPECT_TRUE(left->IsNavigationAreaClosed());
    ASSERT_NE(left->GetTrigger(), nullptr);
    EXPECT_EQ(left->GetTrigger()->GetId(), zkDoor::TRIGGER_CLIP_ID);
    // One use unlocks and opens at level 1. It is sent to the master, and the other piece can
    // follow only if the chain was restored.
    Activate(left);
    EXPECT_EQ(left->IsLocked(), 0);
    RunFor(1100);
    EXPECT_EQ(right->GetMoverState(), zkMover_Binary::MOVER_POS2) << "the restored pair still moves together";
}

TEST_F(Doors, ASnapshotCarriesTheStateInThreeBitsAndDropsStatesOutOfRange) {
    StartTinyMap();
    zkDoor* server = SpawnDoor({{"movedir", "-1"}});
    zkDoor* client = SpawnDoor({{"movedir", "-1"}}, "100 0 0");
    Activate(server);
    CarrySnapshot(*server, *client);
    EXPECT_EQ(client->GetMoverState(), zkMover_Binary::MOVER_1TO2);
    EXPECT_EQ(client->GetParametricPhysics().GetLinearExtrapolationType(), EXTRAP_LINEAR);

    // Three bits can carry 0 to 7, but there are just the four states 0 to 3. The smallest and the
    // largest value out of range are tried.
    for (const int hostile : {4, 7}) {
        ReadRawSnapshot(*client, [&](zkBitMsgDelta& msg) {
            // The message has to hold the same fields in the same order as the door reads them:
            // physics, state, binding. Otherwise the bad bits would be read as something else.
            client->GetPhysics()->WriteToSnapshot(msg);
            msg.WriteBits(hostile, 3);
            client->WriteBindToSnapshot(msg);
        });
        EXPECT_EQ(client->GetMoverState(), zkMover_Binary::MOVER_1TO2) << "state " << hostile << " is dropped";
    }
    // A dropped state leaves the earlier one and its travel in place, so the client finishes
    // opening without another snapshot.
    RunFor(1100);
    EXPECT_EQ(client->GetMoverState(), zkMover_Binary::MOVER_POS2) << "the door still arrives";
}

}  // namespace
