// The elevator: its first think, floor requests from GUI commands,
// activations and touches, arrival with the doors and status GUIs, pauses,
// returns to a home floor, blocking, and a save.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "baselib/parse/Lexer.h"
#include "framework/TraceResult.h"
#include "game/movers/Door.h"
#include "game/movers/Elevator.h"
#include "game/entity/EntityEventDefs.h"
#include "game/commands/SpawnCommands.h"
#include "game/specific/player/Player.h"
#include "game/gamesys/SaveGame.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/support/GuiManagerDouble.h"

namespace {

// Serves events sent by name, such as gotoFloor; EV_Touch and EV_TeamBlocked are passed directly.
const zkEventDef* Event(const char* name) {
    const zkEventDef* ev = zkEventDef::FindEvent(name);
    EXPECT_NE(ev, nullptr) << name;
    return ev;
}

// Gives each test a freshly started map, helpers that spawn a two-floor car with its three doors,
// and helpers that send GUI commands and run frames until the car has arrived.
class Elevators : public MapLogicTest {
protected:
    // A load points the save streams at this fixture's worlds; later tests must not reach them.
    void TearDown() override {
        saveGameWorld = {};
        MapLogicTest::TearDown();
    }

    void SetUp() override {
        // The base set-up runs before the map starts, so a test body can spawn entities straight
        // away.
        MapLogicTest::SetUp();
        StartTinyMap();
    }

    // A full cycle takes 250 ms to open, 500 ms of waiting and 250 ms to close. The waits in the
    // tests build on these numbers, so change them together. neverDormant keeps the door running
    // though no player may see it.
    zkDoor* SpawnDoor(const char* name, const char* origin) {
        return SpawnClass<zkDoor>({{"name", name}, {"origin", origin}, {"mins", "-32 -4 0"}, {"maxs", "32 4 64"},
                                   {"movedir", "-1"}, {"time", "0.25"}, {"wait", "0.5"}, {"neverDormant", "1"}});
    }

    // A car with floors 1 (at 0) and 2 (at 128), an inner door and a door on each floor.
    zkElevator* SpawnElevator(Keys extra = {}) {
        // The doors spawn before the car, and their names must match the innerdoor and floorDoor
        // keys below. Each floor door stands at the height of its floor: door1 at 0, door2 at 128.
        SpawnDoor("inner", "0 40 8");
        SpawnDoor("door1", "0 80 0");
        SpawnDoor("door2", "0 80 128");
        Keys keys = {{"name", "car"},          {"mins", "-64 -64 -8"},     {"maxs", "64 64 0"},
                     {"neverDormant", "1"},    {"floorPos_1", "0 0 0"},    {"floorPos_2", "0 0 128"},
                     {"floorDoor_1", "door1"}, {"floorDoor_2", "door2"},   {"innerdoor", "inner"},
                     {"move_time", "0.5"}};
        // Extra keys follow the defaults; the tests pass only keys that the defaults do not hold.
        keys.insert(keys.end(), extra.begin(), extra.end());
        return SpawnClass<zkElevator>(keys);
    }

    // The cast is unchecked, so the name must belong to a zkDoor.
    static zkDoor* Door(const char* name) { return static_cast<zkDoor*>(gameLocal.FindEntity(name)); }

    // Runs the text through the car's GUI command handler and returns whether the car took it. If
    // asked, left receives the next token still in the lexer, or an empty string at the end. That
    // shows a push-back: after "activate door1" it holds "activate", where a swallowed word would
    // leave "door1".
    static bool Command(zkElevator* car, const char* text, std::string* left = nullptr) {
        zkLexer lexer;
        lexer.LoadMemory(text, static_cast<int>(std::strlen(text)), "gui", 1);
        const bool taken = car->HandleSingleGuiCommand(nullptr, &lexer);
        if (left != nullptr) {
            zkToken token;
            *left = lexer.ReadToken(&token) ? token.text.c_str() : "";
        }
        return taken;
    }

    // Runs frames until the car rests at the floor with its doors open, or the time has passed.
    void RunUntilOpenAt(zkElevator* car, int floor, int within) {
        // The floor number alone is not enough, because it already names the destination while the
        // car is still under way; the open inner door marks the real arrival. Running out of time
        // is not reported here, so callers check the floor or height themselves. If the condition
        // already holds, no frame runs.
        const int end = gameLocal.time + within;
        while (gameLocal.time < end &&
               !(car->GetCurrentFloor() == floor && Door("inner")->GetMoverState() == zkMover_Binary::MOVER_POS2)) {
            Frame();
        }
    }

    static float Z(const zkEntity* ent) { return ent->GetPhysics()->GetOrigin().z; }
};

TEST_F(Elevators, TheFirstThinkBindsTheInnerDoorAndGoesToTheStartFloor) {
    zkElevator* car = SpawnElevator({{"floor", "2"}});
    ASSERT_EQ(car->GetFloors().Num(), 2);
    EXPECT_EQ(car->FindFloor(2)->door, "door2");
    EXPECT_EQ(car->GetState(), zkElevator::INIT);
    // One frame is enough for the first think, which does the binding and disabling checked next.
    Frame();
    EXPECT_TRUE(Door("inner")->IsBound());
    EXPECT_STREQ(Door("inner")->spawnArgs.GetString("snd_open", "x"), "") << "the inner door moves silently";
    EXPECT_EQ(Door("door1")->GetCompanion(), Door("inner"));
    EXPECT_FALSE(Door("door2")->IsEnabled()) << "all doors disabled while moving";
    RunUntilOpenAt(car, 2, 3000);
    EXPECT_EQ(Z(car), 128.0f);
    // 0 is neither of the car's floors: before this first trip there was no floor to come from.
    EXPECT_EQ(car->GetLastFloor(), 0);
    // Only the inner door is known to be fully open at this point, so the floor door just has to
    // have left its closed position.
    EXPECT_NE(Door("door2")->GetMoverState(), zkMover_Binary::MOVER_POS1) << "the floor's door opens";
    EXPECT_EQ(Door("door1")->GetMoverState(), zkMover_Binary::MOVER_POS1);
    EXPECT_TRUE(Door("inner")->IsEnabled());
    EXPECT_FALSE(car->ControlsDisabled());
}

TEST_F(Elevators, TheChangeFloorCommandAnswersAsItsTableSays) {
    zkElevator* car = SpawnElevator();
    RunUntilOpenAt(car, 1, 3000);
    std::string left;
    EXPECT_FALSE(Command(car, ""));
    EXPECT_FALSE(Command(car, ";"));
    EXPECT_FALSE(Command(car, "activate door1", &left));
    EXPECT_EQ(left, "activate") << "another word is pushed back";
    EXPECT_FALSE(Command(car, "changefloor", &left));
    EXPECT_EQ(left, "changefloor") << "without a floor it is pushed back";
    // The command word also matches in mixed case. A floor that does not exist still counts as
    // taken, but starts no move.
    EXPECT_TRUE(Command(car, "ChangeFloor 7"));
    EXPECT_EQ(car->GetState(), zkElevator::IDLE) << "no such floor";
    EXPECT_TRUE(Command(car, "changefloor 2"));
    RunUntilOpenAt(car, 2, 5000);
    EXPECT_EQ(car->GetCurrentFloor(), 2);
    EXPECT_EQ(Z(car), 128.0f);
}

TEST_F(Elevators, ACommandWhileMovingIsTakenAndIgnored) {
    zkElevator* car = SpawnElevator();
    RunUntilOpenAt(car, 1, 3000);
    car->ProcessEvent(Event("gotoFloor"), 2);
    // The controls are not disabled at once after the request, so the loop runs until they are.
    // The time limit ends it if that never happens, and the assertion below then fails.
    while (!car->ControlsDisabled() && gameLocal.time < 10000) {
        Frame();
    }
    ASSERT_TRUE(car->ControlsDisabled());
    EXPECT_TRUE(Command(car, "changefloor 1"));
    RunUntilOpenAt(car, 2, 5000);
    // Shutting the doors takes 500 + 250 = 750 ms from here, so a request kept for later would
    // have had time to send the car off again.
    RunUntil(gameLocal.time + 1000);
    EXPECT_EQ(car->GetCurrentFloor(), 2);
}

TEST_F(Elevators, TouchesRequestTheTriggerFloorAtMostOnceInTwoSeconds) {
    zkElevator* car = SpawnElevator({{"trigger", "1"}, {"triggerFloor", "1"}});
    zkPlayer* player = SpawnPlayerNamed("player");
    RecordingTarget* crate = SpawnTarget("crate");
    RunUntilOpenAt(car, 1, 3000);
    RunUntil(gameLocal.time + 2000);  // the doors have shut again and the car has settled
    ASSERT_EQ(car->thinkFlags & 2, 0) << "the car rests";
    const traceResult_t trace = {};
    // Times from this touch: at 1500 ms another touch is refused; at 1900 ms, well past the 250 ms
    // request delay, floor 1 is still pending; at 2100 ms a touch is accepted again.
    car->ProcessEvent(&EV_Touch, static_cast<zkEntity*>(player), &trace);  // accepted, the car is there already
    // Changed on the live entity: the later trip to floor 2 works only because the car does not
    // rely on a value kept from its spawn.
    car->spawnArgs.Set("triggerFloor", "2");
    RunUntil(gameLocal.time + 1500);
    car->ProcessEvent(&EV_Touch, static_cast<zkEntity*>(player), &trace);
    car->ProcessEvent(&EV_Touch, static_cast<zkEntity*>(crate), &trace);
    RunUntil(gameLocal.time + 400);
    EXPECT_EQ(car->GetPendingFloor(), 1) << "within 2 s of the last accepted touch, and only players count";
    RunUntil(gameLocal.time + 200);
    car->ProcessEvent(&EV_Touch, static_cast<zkEntity*>(player), &trace);
    EXPECT_EQ(car->GetPendingFloor(), 1) << "the request comes 0.25 s later";
    RunUntilOpenAt(car, 2, 5000);
    EXPECT_EQ(car->GetCurrentFloor(), 2);
}

TEST_F(Elevators, ArrivingAwayFromTheReturnFloorSchedulesTheReturn) {
    zkElevator* car = SpawnElevator({{"returnTime", "1"}, {"returnFloor", "1"}});
    RunUntilOpenAt(car, 1, 3000);
    const int settled = gameLocal.time;
    // Twice the return time of 1 s, so a return scheduled by mistake would have come due.
    RunUntil(settled + 2000);
    EXPECT_EQ(car->GetPendingFloor(), 1) << "no return from the return floor itself";
    car->ProcessEvent(Event("gotoFloor"), 2);
    RunUntilOpenAt(car, 2, 5000);
    ASSERT_EQ(car->GetCurrentFloor(), 2);
    // 900 ms stays below the 1000 ms of returnTime.
    RunUntil(gameLocal.time + 900);
    EXPECT_EQ(car->GetPendingFloor(), 2) << "not before the return time";
    RunUntilOpenAt(car, 1, 5000);
    EXPECT_EQ(car->GetCurrentFloor(), 1) << "back once the doors had shut";
}

TEST_F(Elevators, APauseKeepsTheFloorDoorsShutForThePauseTime) {
    zkElevator* car = SpawnElevator({{"pauseOnFloor", "2"}, {"pauseTime", "1"}});
    RunUntilOpenAt(car, 1, 3000);
    car->ProcessEvent(Event("gotoFloor"), 2);
    // Waits for the height and not for open doors, because the pause begins on arrival, before the
    // doors open.
    while (Z(car) < 128.0f && gameLocal.time < 20000) {
        Frame();
    }
    // 800 ms lies inside the 1000 ms pause; the further 400 ms below make 1200 ms, just past it.
    // The door may still be opening then, so the check only asks that it is no longer closed.
    RunUntil(gameLocal.time + 800);
    EXPECT_EQ(Door("door2")->GetMoverState(), zkMover_Binary::MOVER_POS1);
    EXPECT_TRUE(car->ControlsDisabled());
    RunUntil(gameLocal.time + 400);
    EXPECT_NE(Door("door2")->GetMoverState(), zkMover_Binary::MOVER_POS1);
    EXPECT_FALSE(car->ControlsDisabled());
}

TEST_F(Elevators, BlockingTheCarSendsItBackToTheLastFloor) {
    zkElevator* car = SpawnElevator();
    RunUntilOpenAt(car, 1, 3000);
    car->ProcessEvent(Event("gotoFloor"), 2);
    // Stops the car shortly after it has left floor 1, well short of 128, so that it is blocked
    // between floors.
    while (Z(car) < 30.0f && gameLocal.time < 20000) {
        Frame();
    }
    ASSERT_EQ(car->GetCurrentFloor(), 2);
    // The first argument names the part that is blocked. Here it is the car itself, which turns
    // back; the next test passes the inner door and gets its doors reopened instead.
    car->ProcessEvent(&EV_TeamBlocked, static_cast<zkEntity*>(car), static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(car->GetPendingFloor(), 1);
    RunUntilOpenAt(car, 1, 5000);
    EXPECT_EQ(Z(car), 0.0f);
}

TEST_F(Elevators, ABlockedInnerDoorOpensTheInnerAndFloorDoors) {
    zkElevator* car = SpawnElevator();
    RunUntilOpenAt(car, 1, 3000);
    Door("inner")->Close();
    Door("door1")->Close();
    // 100 ms into a 250 ms closing move, both doors are still travelling, so MOVER_1TO2 below
    // means that they have reversed.
    RunUntil(gameLocal.time + 100);
    car->ProcessEvent(&EV_TeamBlocked, static_cast<zkEntity*>(Door("inner")), static_cast<zkEntity*>(nullptr));
    EXPECT_TRUE(Door("inner")->IsBlocked());
    EXPECT_EQ(Door("inner")->GetMoverState(), zkMover_Binary::MOVER_1TO2);
    // Only the inner door was reported as blocked, yet the floor door has to open along with it.
    EXPECT_EQ(Door("door1")->GetMoverState(), zkMover_Binary::MOVER_1TO2);
}

TEST_F(Elevators, StatusGuisShowNothingWhileMovingAndTheFloorOnArrival) {
    // Set up before the panel spawns, so that the panel's gui is one the test can read.
    GuiManagerDouble guis;
    SpawnClass<RecordingTarget>({{"name", "panel"}, {"gui", "guis/status.gui"}});
    zkElevator* car = SpawnElevator({{"statusGui", "panel"}});
    RecordingGui* gui = guis.Gui("guis/status.gui");
    ASSERT_NE(gui, nullptr);
    RunUntilOpenAt(car, 1, 3000);
    car->ProcessEvent(Event("gotoFloor"), 2);
    // Disabled controls mark the moment when the car is moving and the status text has to be
    // empty.
    while (!car->ControlsDisabled() && gameLocal.time < 10000) {
        Frame();
    }
    EXPECT_EQ(gui->strings["floor"], "");
    RunUntilOpenAt(car, 2, 5000);
    EXPECT_EQ(gui->strings["floor"], "2");
}

TEST_F(Elevators, ASavedElevatorKeepsItsFloors) {
    zkElevator* car = SpawnElevator({{"returnTime", "3"}, {"returnFloor", "1"}});
    RunUntilOpenAt(car, 1, 3000);
    const std::string bytes = Save();
    ASSERT_TRUE(Load(bytes)) << Output();
    // The car is looked up again by name after the load; the old pointer is not used from here on.
    auto* restored = static_cast<zkElevator*>(gameLocal.FindEntity("car"));
    ASSERT_NE(restored, nullptr);
    ASSERT_EQ(restored->GetFloors().Num(), 2);
    EXPECT_EQ(restored->FindFloor(2)->pos, zkVec3(0, 0, 128));
    EXPECT_EQ(restored->GetCurrentFloor(), 1);
    // A trip to floor 2 shows that the restored car can still use its floors and doors, not just
    // report them. The run stops as soon as the doors are open, before the 3 s return can take the
    // car back.
    restored->ProcessEvent(Event("gotoFloor"), 2);
    RunUntilOpenAt(restored, 2, 5000);
    EXPECT_EQ(Z(restored), 128.0f);
}

}  // namespace
