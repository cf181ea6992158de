// Movers that no player sees: every map entity may go dormant, yet a move or
// a door's travel still ends on time with its arrival, and the mover sleeps
// once it has arrived. The tiny map has no player, so an entity outside
// every player's view goes dormant 80 ms after it spawns.

#include <gtest/gtest.h>

#include <utility>

#include "game/movers/Door.h"
#include "game/movers/Elevator.h"
#include "game/entity/EntityEventDefs.h"
#include "game/movers/Mover.h"
#include "game/commands/SpawnCommands.h"
#include "tests/game/MapLogicFixture.h"

namespace {

// Looks the event up by name at run time and prints that name when nothing is found.
const zkEventDef* Event(const char* name) {
    const zkEventDef* ev = zkEventDef::FindEvent(name);
    EXPECT_NE(ev, nullptr) << name;
    return ev;
}

using DormantMovers = MapLogicTest;

TEST_F(DormantMovers, AMoveEndsOnTimeAndTheMoverSleepsAfterwards) {
    StartTinyMap();
    const struct {
        const char* name;
        bool riding;  // bound to a master that has nothing of its own to do
    } cases[] = {{"alone", false}, {"riding an idle master", true}};
    for (const auto& c : cases) {
        // Puts the case name into any failure message, since both cases run through the same
        // checks.
        SCOPED_TRACE(c.name);
        auto* mover = SpawnClass<zkMover>({{"move_time", "0.5"}});
        zkEntity* master = c.riding ? SpawnPlain("carrier") : nullptr;
        if (master != nullptr) {
            mover->Bind(master, false);
        }
        RunUntil(gameLocal.time + 200);
        ASSERT_TRUE(mover->ShouldBeDormant()) << "unseen, the mover may sleep";
        // The target is relative to wherever the mover stands now, 64 units up, so one formula
        // serves the bound and the unbound case.
        const zkVec3 destination = mover->GetPhysics()->GetOrigin() + zkVec3(0.0f, 0.0f, 64.0f);
        mover->ProcessEvent(Event("moveToPos"), destination);
        // A move_time of 0.5 is 500 ms, and 512 is the first multiple of 16 past it (31 * 16 =
        // 496).
        const int arrival = gameLocal.time + 512;
        // Checking one frame before the arrival and again at it pins the end of the move to a
        // single frame: too early fails here, too late fails below.
        RunUntil(arrival - USERCMD_MSEC);
        EXPECT_EQ(mover->GetLastCommand(), zkMover::MOVER_MOVING) << "still on its way";
        RunUntil(arrival);
        EXPECT_EQ(mover->GetLastCommand(), zkMover::MOVER_NONE) << "it arrived";
        EXPECT_EQ(mover->GetParametricPhysics().GetLinearExtrapolationType(), EXTRAP_NONE) << "isMoving answers 0";
        EXPECT_EQ(mover->GetPhysics()->GetOrigin(), destination);
        Frame();
        EXPECT_TRUE(mover->ShouldBeDormant()) << "free to sleep again once it has arrived";
        // The ride must not leave the master awake either.
        if (master != nullptr) {
            EXPECT_TRUE(master->ShouldBeDormant());
        }
    }
}

TEST_F(DormantMovers, ADoorOpensAndClosesWithoutAnyoneWatching) {
    StartTinyMap();
    // Timeline from the activation: 1000 ms of opening, 1000 ms of waiting, 1000 ms of closing.
    // The checks fall at 1100 ms, when the door is open, and at 1100 + 2100 = 3200 ms, when it is
    // shut again.
    auto* door = SpawnClass<zkDoor>(
        {{"time", "1"}, {"wait", "1"}, {"mins", "-31 -3 0"}, {"maxs", "31 3 62"}, {"origin", "0 0 0"}});
    RunUntil(gameLocal.time + 200);
    ASSERT_TRUE(door->ShouldBeDormant());
    // The door is activated with no activator. The cast gives the argument the type zkEntity*,
    // which a bare nullptr does not have.
    door->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_1TO2);
    RunUntil(gameLocal.time + 1100);
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_POS2) << "opened";
    RunUntil(gameLocal.time + 2100);
    EXPECT_EQ(door->GetMoverState(), zkMover_Binary::MOVER_POS1) << "closed again after its wait";
}

TEST_F(DormantMovers, AnElevatorGoesToAFloorWithoutAnyoneWatching) {
    StartTinyMap();
    // The first element spells out std::pair so that the list has a type; the other two can then
    // be plain braces.
    for (const auto& [name, origin] : {std::pair{"inner", "0 40 8"}, {"door1", "0 80 0"}, {"door2", "0 80 128"}}) {
        SpawnClass<zkDoor>({{"name", name}, {"origin", origin}, {"mins", "-32 -4 0"}, {"maxs", "32 4 64"},
                            {"movedir", "-1"}, {"time", "0.25"}, {"wait", "0.5"}});
    }
    auto* car = SpawnClass<zkElevator>({{"name", "car"}, {"mins", "-64 -64 -8"}, {"maxs", "64 64 0"},
                                        {"floorPos_1", "0 0 0"}, {"floorPos_2", "0 0 128"},
                                        {"floorDoor_1", "door1"}, {"floorDoor_2", "door2"}, {"innerdoor", "inner"},
                                        {"move_time", "0.5"}});
    // Leaves time for the car to settle on floor 1 and for a door cycle of 0.25 + 0.5 + 0.25 = 1
    // s, so that the car is dormant before the request.
    RunUntil(gameLocal.time + 3000);
    ASSERT_EQ(car->GetCurrentFloor(), 1);
    ASSERT_TRUE(car->ShouldBeDormant());
    car->ProcessEvent(Event("gotoFloor"), 2);
    RunUntil(gameLocal.time + 3000);
    EXPECT_EQ(car->GetCurrentFloor(), 2);
    EXPECT_EQ(car->GetPhysics()->GetOrigin().z, 128.0f);
    EXPECT_FALSE(car->ControlsDisabled()) << "arrived: its controls answer again";
}

}  // namespace
