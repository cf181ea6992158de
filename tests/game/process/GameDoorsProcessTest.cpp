// The world map's game doors in the engine with the real game module, as a
// player meets them: walking north into the sliding door opens it and it
// shuts again after its wait; walking west into the model door, the player
// goes on through where the door stands, which opens for him; walking north
// at the proximity door, its two panels, shut across the doorway, slide
// apart as he comes near and he goes on through.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"

namespace {

using datasetvalues::MapValue;
using processoutput::Place;

// The entity's origin as "entityState" printed it after the marker; fails the test when it is missing.
Place EntityOrigin(const std::string& output, const std::string& marker, const std::string& name) {
    Place p;
    if (!processoutput::OriginAfter(output, marker, name + ": ", p)) {
        ADD_FAILURE() << "no state of " << name << " after " << marker << "\n" << processoutput::Tail(output);
    }
    return p;
}

// The first view position that "getviewpos" printed after the marker; fails the test when there is none.
Place ViewPosition(const std::string& output, const std::string& marker) {
    Place p;
    if (!processoutput::ViewAfter(output, marker, p)) {
        ADD_FAILURE() << "no view position after " << marker << "\n" << processoutput::Tail(output);
    }
    return p;
}

// The origin of the first entity whose name starts with the prefix, as "entityState" printed it after the marker
// (the door's panels are named by the game); fails the test when there is none.
Place OriginByPrefix(const std::string& output, const std::string& marker, const std::string& prefix) {
    Place p;
    if (!processoutput::OriginAfter(output, marker, prefix, p)) {
        ADD_FAILURE() << "no state of " << prefix << "* after " << marker << "\n" << processoutput::Tail(output);
    }
    return p;
}

Place MapOrigin(const std::string& name) {
    Place p;
    EXPECT_EQ(std::sscanf(MapValue("world", name, "origin").c_str(), "%f %f %f", &p.x, &p.y, &p.z), 3) << name;
    return p;
}

std::string Number(float value) { return std::to_string(static_cast<int>(value)); }

EngineRun RunWorld(const std::vector<std::string>& commands) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    std::vector<std::string> arguments = {"+set", "com_fixedTic", "1", "+devmap", "world", "+wait", "10"};
    arguments.insert(arguments.end(), commands.begin(), commands.end());
    arguments.push_back("+quit");
    return demo.engine.Run(arguments, 120);
}

// A push of the player along the vector (units a second), as a step of walking.
std::vector<std::string> Push(const std::string& velocity) {
    return {"+script", "$player1.setLinearVelocity('" + velocity + "');"};
}

TEST(GameProcessDoors, TheWorldMapsSlidingDoorOpensForAPlayerWalkingIntoItAndShutsAfterItsWait) {
    const Place door = MapOrigin("func_door_game");
    const int waitTics = static_cast<int>(std::stof(datasetvalues::DefValue("world_game.def", "func_door_game",
                                                                              "wait")) * 1000.0f / 16.0f);
    // South of the door, facing it, outside its trigger; a push north takes him into the trigger.
    std::vector<std::string> commands = {"+setviewpos", Number(door.x), Number(door.y - 92.0f), "70", "90",
                                         "+wait", "5", "+echo", "door-closed", "+entityState", "func_door_game"};
    const std::vector<std::string> north = Push("0 300 0");
    commands.insert(commands.end(), north.begin(), north.end());
    const std::vector<std::string> rest = {"+wait", "40", "+echo", "door-open", "+entityState", "func_door_game",
                                           "+setviewpos", Number(door.x), Number(door.y - 400.0f), "70", "90",
                                           "+wait", std::to_string(waitTics + 60), "+echo", "door-shut",
                                           "+entityState", "func_door_game"};
    commands.insert(commands.end(), rest.begin(), rest.end());
    const EngineRun run = RunWorld(commands);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const Place closed = EntityOrigin(run.output, "door-closed", "func_door_game");
    EXPECT_NEAR(closed.x, door.x, 0.5f) << "the door stands where the map puts it";
    const Place open = EntityOrigin(run.output, "door-open", "func_door_game");
    EXPECT_GT(std::abs(open.x - closed.x) + std::abs(open.y - closed.y) + std::abs(open.z - closed.z), 16.0f)
        << "the door did not open for the player walking into it";
    const Place shut = EntityOrigin(run.output, "door-shut", "func_door_game");
    EXPECT_NEAR(shut.x, closed.x, 0.5f) << "the door did not shut after its wait";
    EXPECT_NEAR(shut.y, closed.y, 0.5f);
}

TEST(GameProcessDoors, APlayerWalkingWestIntoTheWorldMapsModelDoorGoesOnThroughWhereItStands) {
    const Place door = MapOrigin("func_door_model");
    // East of the door, inside its trigger, facing west; two pushes west take him past it.
    std::vector<std::string> commands = {"+setviewpos", Number(door.x + 44.0f), Number(door.y), "70", "180",
                                         "+wait", "10"};
    for (int i = 0; i < 2; i++) {
        const std::vector<std::string> west = Push("-400 0 0");
        commands.insert(commands.end(), west.begin(), west.end());
        commands.insert(commands.end(), {"+wait", "30"});
    }
    commands.insert(commands.end(), {"+echo", "door-passed", "+getviewpos"});
    const EngineRun run = RunWorld(commands);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const Place passed = ViewPosition(run.output, "door-passed");
    EXPECT_LT(passed.x, door.x - 40.0f) << "the player did not get through the model door\n"
                                        << processoutput::Tail(run.output);
    EXPECT_NEAR(passed.y, door.y, 2.0f);
}

TEST(GameProcessDoors, TheWorldMapsProximityDoorSlidesItsPanelsApartForAPlayerWalkingThrough) {
    const Place door = MapOrigin("func_door_proximity");
    const std::string left = "wqProxDoorTranslator_func_door_proximity_panel_left_";
    const std::string right = "wqProxDoorTranslator_func_door_proximity_panel_right_";
    // South of the door, facing it, beyond its reach; pushes north take him to the doorway and, as the panels
    // part (they open by at most a step a frame), on through it.
    std::vector<std::string> commands = {"+setviewpos", Number(door.x), Number(door.y - 160.0f), "70", "90",
                                         "+wait", "5", "+echo", "prox-shut", "+entityState", "wqProxDoor*"};
    for (int i = 0; i < 4; i++) {
        const std::vector<std::string> north = Push("0 400 0");
        commands.insert(commands.end(), north.begin(), north.end());
        commands.insert(commands.end(), {"+wait", "25"});
    }
    commands.insert(commands.end(), {"+echo", "prox-passed", "+getviewpos", "+entityState", "wqProxDoor*"});
    const EngineRun run = RunWorld(commands);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const Place leftShut = OriginByPrefix(run.output, "prox-shut", left);
    const Place rightShut = OriginByPrefix(run.output, "prox-shut", right);
    EXPECT_NEAR(leftShut.x, door.x, 0.5f) << "the panels close the doorway while nobody is near";
    EXPECT_NEAR(rightShut.x, door.x, 0.5f);
    const Place passed = ViewPosition(run.output, "prox-passed");
    EXPECT_GT(passed.y, door.y + 24.0f) << "the player did not get through the proximity door\n"
                                        << processoutput::Tail(run.output);
    const Place leftOpen = OriginByPrefix(run.output, "prox-passed", left);
    const Place rightOpen = OriginByPrefix(run.output, "prox-passed", right);
    EXPECT_LT(leftOpen.x, door.x - 8.0f) << "the left panel slid aside along -x";
    EXPECT_GT(rightOpen.x, door.x + 8.0f) << "the right panel slid aside along x";
}

}  // namespace
