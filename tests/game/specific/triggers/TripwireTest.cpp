// The laser tripwire in the trigger-brush map: its line is crossed by the
// player, a monster and a vehicle; noclip and spirit-walking players pass;
// a wall ends the line and the beam; the debug line; the owner's notice;
// and a save between frames.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/entity/EntityEventDefs.h"
#include "game/GameCVars.h"
#include "game/commands/SpawnCommands.h"
#include "game/world/Trigger.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/triggers/Tripwire.h"
#include "game/specific/weapons/BeamSystem.h"
#include "game/specific/player/Player.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/specific/triggers/GameTriggerFixture.h"
#include "game/actors/Actor.h"
#include "game/specific/vehicles/Vehicle.h"

// An owner that notes every entity its wire reports.
class TripwireOwner : public zkEntity {
    ZK_CLASS_PROTOTYPE(TripwireOwner)

public:
    // Stores the name and not the pointer, so an entry stays readable after its entity is gone.
    // Each notice adds one entry, which lets a test take the list's size as the number of reports;
    // a null entity is kept as "nobody" instead of being dropped.
    void Event_Notify(zkEntity* ent) { notified.emplace_back(ent != nullptr ? ent->GetName() : "nobody"); }

    // Has no save or restore code in this class, so it starts empty again after a load.
    std::vector<std::string> notified;
};

// Routes EV_WqNotify to the handler above; without this entry the notice sent by the wire would
// not be noted here.
ZK_CLASS_DECLARATION(zkEntity, TripwireOwner)
    ZK_EVENT(EV_WqNotify, TripwireOwner::Event_Notify)
ZK_END_CLASS

namespace {

using triggertest::ScriptEntityName;
using triggertest::ScriptFloatValue;

using KeyList = std::vector<std::pair<std::string, std::string>>;

// The wire runs from (-300, 0, 40) along +x for 600 units; a wall can stand across it at x -100.
class Tripwires : public triggertest::GameTriggerWorld, protected playertest::PlayerCVarDefaults {
protected:
    // Must match the x of the origin written into the map text in StartWire; the debug line test
    // adds its reach to it.
    static constexpr float WIRE_X = -300.0f;
    // The near face of the wall. The brush spans x -100 to -92, and the wire comes from the west,
    // so the trace should end at -100, 200 units from its start.
    static constexpr float WALL_X = -100.0f;

    // Writes the wire as map text, adds the test's keys after the fixed ones, starts the map and
    // finds the wire by name. The checks are EXPECT because an ASSERT cannot stand in a function
    // that returns a value, so callers that use the pointer may get null and test for it
    // themselves.
    wqTriggerTripwire* StartWire(const KeyList& keys, bool wall = false) {
        std::string wire = "\"classname\" \"trigger_tripwire_game\"\n\"name\" \"wire\"\n"
                           "\"origin\" \"-300 0 40\"\n\"angle\" \"0\"\n\"lengthBeam\" \"600\"\n";
        for (const auto& [key, value] : keys) {
            wire += "\"" + key + "\" \"" + value + "\"\n";
        }
        // The wall is 128 units wide and 128 high, centred on y 0, so the line at y 0 and z 40
        // runs into its face and not past an edge.
        StartTriggerMap({}, Entity(wire, ""), wall ? BoxBrush(WALL_X, -64, 0, WALL_X + 8, 64, 128, "textures/wall") : "");
        zkEntity* ent = gameLocal.FindEntity("wire");
        EXPECT_TRUE(ent != nullptr && ent->IsType(wqTriggerTripwire::Type));
        return static_cast<wqTriggerTripwire*>(ent);
    }

    // Moves the already spawned player 0, so the map must be running. The usual spot, x 0, is 300
    // units along the 600-unit wire and 100 units behind the wall when there is one.
    wqPlayer* PlayerAt(const zkVec3& origin) {
        wqPlayer* player = playertest::SpawnedPlayer(0);
        EXPECT_NE(player, nullptr);
        if (player != nullptr) {
            player->Teleport(origin, zkAngles(0, 0, 0), nullptr);
        }
        return player;
    }

    // Spawns into the running map, after the wire itself exists. A failed spawn is reported with
    // its class name and leaves the result null.
    zkEntity* SpawnDef(const char* classname, const char* name, const zkVec3& origin) {
        zkDict args;
        args.Set("classname", classname);
        args.Set("name", name);
        args.Set("origin", origin.ToString());
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent)) << classname;
        return ent;
    }

    // A vehicle standing on the line, with the body contents a real one has.
    zkEntity* VehicleOnTheLine() {
        zkEntity* buggy = SpawnDef("vehicle_buggy", "buggy", zkVec3(0, 0, 1));
        buggy->GetPhysics()->SetContents(CONTENTS_BODY);
        return buggy;
    }

    // Game frames; the number of trips the script counted over them.
    int TripsOver(int frames) {
        // Takes the difference of two readings, as the script's counter is not reset between
        // calls; a test can therefore call this several times in one map and get the trips of each
        // stretch alone.
        const float before = ScriptFloatValue("call_count");
        for (int i = 0; i < frames; i++) {
            Frame();
        }
        return static_cast<int>(ScriptFloatValue("call_count") - before);
    }

    // Binds the wire to call_test with the entity "wire" and the number 1, so that each trip adds
    // one to call_count. The list is taken by value, which leaves the caller's keys as they were.
    static KeyList Counting(KeyList keys = {}) {
        keys.push_back({"call", "call_test wire 1"});
        return keys;
    }
};

TEST_F(Tripwires, APlayerInTheLineTripsItEveryFrameOrOnceWithTriggerOnce) {
    const struct {
        const char* triggerOnce;
        int trips;
        // Expected state after the five frames, used for the wire and its beam alike: a
        // triggerOnce wire stops both after its first trip.
        bool ticking;
    } cases[] = {{"0", 5, true}, {"1", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("triggerOnce ") + c.triggerOnce);
        wqTriggerTripwire* wire = StartWire(Counting({{"triggerOnce", c.triggerOnce}, {"beam", "laser"}}));
        ASSERT_NE(wire, nullptr);
        ASSERT_NE(wire->GetBeam(), nullptr);
        EXPECT_TRUE(wire->GetBeam()->IsActivated());
        PlayerAt(zkVec3(0, 0, 1));
        EXPECT_EQ(TripsOver(5), c.trips);
        EXPECT_EQ(wire->IsTicking(), c.ticking);
        EXPECT_EQ(wire->GetBeam()->IsActivated(), c.ticking) << "the beam goes out with the wire";
        // Each case gets a world of its own. SetUp has to follow at the end of the loop, since the
        // framework runs TearDown once more after the test body and needs a world to end.
        TearDown();
        SetUp();
    }
}

// The walking case is the control: it shows that this spot does trip the wire, so the zeros of the
// other two come from the player's state and not from the placement.
TEST_F(Tripwires, NoclipAndSpiritWalkingPlayersPassThrough) {
    const struct {
        const char* name;
        bool noclip;
        bool spirit;
        int trips;
    } cases[] = {{"walking", false, false, 3}, {"noclip", true, false, 0}, {"spirit", false, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartWire(Counting());
        wqPlayer* player = PlayerAt(zkVec3(0, 0, 1));
        ASSERT_NE(player, nullptr);
        player->noclip = c.noclip;
        // Out of the body the player moves with the spirit's clip mask; set it now, as the
        // player's first moves come a frame or two after the wire's first trace.
        player->spiritWalking = c.spirit;
        if (c.spirit) {
            player->GetPhysics()->SetClipMask(CONTENTS_SOLID | CONTENTS_PLAYERCLIP | CONTENTS_BODY |
                                              CONTENTS_SPIRITBRIDGE);
        }
        EXPECT_EQ(TripsOver(3), c.trips);
        TearDown();
        SetUp();
    }
}

// The buggy stands on the line in each case and just the pilot changes, so the count depends on
// who drives. An empty buggy, a monster and a noclip player give no trips.
TEST_F(Tripwires, AVehicleTripsItOnlyWhileAPlayerDrivesIt) {
    const struct {
        const char* pilot;
        int trips;
    } cases[] = {{"nobody", 0}, {"player", 3}, {"monster", 0}, {"noclip player", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pilot);
        StartWire(Counting());
        auto* buggy = static_cast<wqVehicle*>(VehicleOnTheLine());
        const std::string pilot = c.pilot;
        if (pilot == "player" || pilot == "noclip player") {
            // 300 units to the side of the wire, so the player does not stand in the line itself
            // before it is attached. The noclip flag is set before boarding.
            wqPlayer* player = PlayerAt(zkVec3(-300, 300, 1));
            ASSERT_NE(player, nullptr);
            player->noclip = pilot == "noclip player";
            player->GetVehicleInterface()->AttachToVehicle(buggy, player);
        } else if (pilot == "monster") {
            auto* driver = static_cast<zkActor*>(SpawnDef("monster_grunt", "driver", zkVec3(-300, 300, 1)));
            driver->GetVehicleInterface()->AttachToVehicle(buggy, driver);
        }
        EXPECT_EQ(TripsOver(3), c.trips);
        TearDown();
        SetUp();
    }
}

// Behaviour 2 lists monsters alone, so the grunt trips the wire in all three frames. The last part
// uses the default list of players and vehicles, which the same grunt at the same spot does not
// match.
TEST_F(Tripwires, AMonsterTripsAMonsterWireEvenWhenDead) {
    for (const int health : {50, 0}) {
        SCOPED_TRACE(health);
        StartWire(Counting({{"triggerBehavior", "2"}}));
        zkEntity* grunt = SpawnDef("monster_grunt", "grunt", zkVec3(0, 0, 1));
        // Written straight to the field, so no damage or death code runs and the body stays
        // standing in the line.
        grunt->health = health;
        EXPECT_EQ(TripsOver(3), 3);
        TearDown();
        SetUp();
    }
    StartWire(Counting());
    SpawnDef("monster_grunt", "grunt", zkVec3(0, 0, 1));
    EXPECT_EQ(TripsOver(3), 0) << "the default wire is for players and vehicles";
}

TEST_F(Tripwires, AWallEndsTheLineAndTheBeamAndNothingBehindItTrips) {
    wqTriggerTripwire* wire = StartWire(Counting({{"beam", "laser"}}), true);
    PlayerAt(zkVec3(0, 0, 1));
    EXPECT_EQ(TripsOver(3), 0);
    ASSERT_NE(wire->GetBeam(), nullptr);
    // Half a unit of slack allows for a trace that stops just short of the face; y has none, as
    // the wire runs straight along x.
    EXPECT_NEAR(wire->GetBeam()->GetTargetLocation().x, WALL_X, 0.5f);
    EXPECT_EQ(wire->GetBeam()->GetTargetLocation().y, 0.0f);
}

TEST_F(Tripwires, TheDebugCvarDrawsTheRedLineToWhereTheTraceEnds) {
    const struct {
        bool wall;
        // Distance from the origin to the expected end: the full 600 ends at x 300, and with the
        // wall -100 - (-300) = 200 ends at x -100.
        float reach;
    } cases[] = {{false, 600.0f}, {true, WALL_X - WIRE_X}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wall);
        // Lives for one pass of the loop, so the cvar is back at its old value for the last block,
        // which expects nothing to be drawn.
        ScopedCVarValue debug{p_tripwireDebug, 1};
        StartWire({}, c.wall);
        // Cleared after the map start, so the first entry read below comes from the frame that
        // follows.
        renderWorld.drawn.clear();
        Frame();
        ASSERT_FALSE(renderWorld.drawn.empty());
        const std::string& line = renderWorld.drawn.front();
        const std::string start = "line 1 0 0 1 -300 0 40 to ";
        ASSERT_EQ(line.substr(0, start.size()), start) << "red, from the origin";
        float endX = 0.0f;
        // Starts at 1 so that the later check for 0 can pass on a parsed value alone.
        float endY = 1.0f;
        float endZ = 0.0f;
        ASSERT_EQ(std::sscanf(line.c_str() + start.size(), "%f %f %f", &endX, &endY, &endZ), 3);
        EXPECT_NEAR(endX, WIRE_X + c.reach, 0.5f);
        EXPECT_EQ(endY, 0.0f);
        EXPECT_EQ(endZ, 40.0f);
        TearDown();
        SetUp();
    }
    StartWire({});
    renderWorld.drawn.clear();
    Frame();
    EXPECT_TRUE(renderWorld.drawn.empty()) << "nothing drawn with the cvar off";
}

TEST_F(Tripwires, ATripCallsTheRefFunctionsActivatesTheTargetsAndTellsTheOwner) {
    // Both reference keys name ref_test, so one trip raises ref_count by two. The "call" key
    // stores the function's result under the key "tripped": double_test turns 2 into 4, written as
    // "4.00".
    wqTriggerTripwire* wire = StartWire({{"callRef", "ref_test"}, {"callRefActivator", "ref_test"},
                                         {"call", "tripped double_test 2"}, {"target", "beacon"}});
    SpawnTarget("beacon");
    // The beacon is spawned after the wire, so the target name has to be looked up again before
    // the first trip.
    wire->CollectTargets();
    auto* owner = SpawnClass<TripwireOwner>({{"name", "eye"}});
    wire->SetNotifyEntity(owner);
    wqPlayer* player = PlayerAt(zkVec3(0, 0, 1));
    ASSERT_NE(player, nullptr);
    Frame();
    EXPECT_EQ(ScriptFloatValue("ref_count"), 2.0f);
    EXPECT_EQ(ScriptEntityName("ref_owner"), "wire");
    EXPECT_EQ(ScriptEntityName("ref_other"), player->GetName());
    EXPECT_STREQ(wire->spawnArgs.GetString("tripped"), "4.00");
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{std::string("beacon by ") + player->GetName()});
    EXPECT_EQ(owner->notified, std::vector<std::string>{player->GetName()});
    delete owner;
    EXPECT_EQ(wire->GetNotifyEntity(), nullptr) << "a removed owner is no longer told";
    // The wire goes on tripping without its owner: two more reference calls bring the count from 2
    // to 4.
    Frame();
    EXPECT_EQ(ScriptFloatValue("ref_count"), 4.0f);
}

TEST_F(Tripwires, DisableAndEnableStopAndRestartTheWireAndTheBeam) {
    wqTriggerTripwire* wire = StartWire(Counting({{"beam", "laser"}}));
    PlayerAt(zkVec3(0, 0, 1));
    const struct {
        const zkEventDef* event;
        bool ticking;
        // The steps share one wire and run in order, each starting from the state the last one
        // left. A disabled wire is restarted by EV_Activate, and one stopped by EV_Deactivate by
        // EV_Enable.
        int trips;
    } steps[] = {{&EV_Disable, false, 0}, {&EV_Activate, true, 2}, {&EV_Deactivate, false, 0},
                 {&EV_Enable, true, 2}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.event->GetName());
        if (step.event == &EV_Activate) {
            // This event carries an activator; the cast gives the null an entity type to be passed
            // as.
            wire->ProcessEvent(step.event, static_cast<zkEntity*>(nullptr));
        } else {
            wire->ProcessEvent(step.event);
        }
        EXPECT_EQ(wire->IsTicking(), step.ticking);
        EXPECT_EQ(wire->GetBeam()->IsActivated(), step.ticking);
        EXPECT_EQ(TripsOver(2), step.trips);
    }
}

// Vehicles go with the players in every behaviour that lists players; the trigger's own
// table (GameTriggerTest) has the same lists without them.
TEST_F(Tripwires, TheBehaviourBuildsItsClassListWithVehiclesBesidePlayers) {
    // Behaviour 4 takes its classes from the trigger_class keys and keeps a repeated one once, so
    // two "crate" keys give one entry. Behaviours 5 and 9 give an empty list.
    const struct {
        KeyList keys;
        std::vector<std::string> classes;
    } cases[] = {
        {{}, {"player", "vehicle"}},
        {{{"triggerBehavior", "1"}}, {"player", "vehicle", "character"}},
        {{{"triggerBehavior", "2"}}, {"monster"}},
        {{{"triggerBehavior", "3"}}, {"player", "vehicle", "monster", "character"}},
        {{{"triggerBehavior", "4"}, {"trigger_class1", "crate"}, {"trigger_class2", "crate"}}, {"crate"}},
        {{{"triggerBehavior", "5"}}, {}},
        {{{"triggerBehavior", "9"}}, {}},
    };
    for (const auto& c : cases) {
        const wqTriggerTripwire* wire = StartWire(c.keys);
        ASSERT_NE(wire, nullptr);
        // The failure text shows the behaviour number; the first case has no keys, so its first
        // element must not be read.
        EXPECT_EQ(triggertest::ClassNames(wire->GetTriggerClasses()), c.classes)
            << (c.keys.empty() ? "defaults" : c.keys[0].second);
        TearDown();
        SetUp();
    }
}

TEST_F(Tripwires, ASavedWireKeepsItsBindingsOwnerAndBeamAndTripsAfterTheLoad) {
    // Behaviour 4 with a key of its own gives a one-entry list that differs from the default, so
    // the check after the load can tell a kept list from a default one.
    wqTriggerTripwire* wire = StartWire(Counting({{"beam", "laser"}, {"triggerBehavior", "4"},
                                                  {"trigger_class1", "player"}}));
    auto* owner = SpawnClass<TripwireOwner>({{"name", "eye"}});
    wire->SetNotifyEntity(owner);
    PlayerAt(zkVec3(0, 0, 1));
    EXPECT_EQ(TripsOver(1), 1);
    SaveAndLoad();
    // Loading replaces the entities, so the pointers from before the save must not be used again:
    // the wire is found by name and the owner is reached through the wire.
    wire = static_cast<wqTriggerTripwire*>(gameLocal.FindEntity("wire"));
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(wire->GetBeamLength(), 600.0f);
    EXPECT_EQ(wire->GetTriggerBehavior(), 4);
    ASSERT_EQ(wire->GetTriggerClasses().Num(), 1);
    EXPECT_STREQ(wire->GetTriggerClasses()[0].c_str(), "player");
    ASSERT_NE(wire->GetNotifyEntity(), nullptr);
    EXPECT_STREQ(wire->GetNotifyEntity()->GetName(), "eye");
    ASSERT_NE(wire->GetBeam(), nullptr);
    EXPECT_TRUE(wire->IsTicking());
    EXPECT_EQ(TripsOver(2), 2);
    // One trip came before the save and two after it; a size of 2 and not 3 counts the notices
    // since the load.
    EXPECT_EQ(static_cast<TripwireOwner*>(wire->GetNotifyEntity())->notified.size(), 2u) << "the owner's own list is not saved";
}

}  // namespace
