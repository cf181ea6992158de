// The shuttle dock on the hall map: the abstract dock and its docking zone,
// shuttles made at the console for a pedestrian, docking, recharging,
// locking, release and ejection by distance, save/restore while docked,
// hostile saves and malformed snapshots, and the docked gun's record.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "baselib/file/File_Memory.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/vehicles/DockedGun.h"
#include "game/specific/weapons/BeamSystem.h"
#include "tests/game/specific/vehicles/DockFixture.h"
#include "tests/support/VtableIndex.h"

extern const zkEventDef EV_Activate;

// The console event goes to Event_CountTry in the test subclass, so tries the dock makes by event
// can be read back from its tries list. Tests also call that method directly when they want one
// try without a pedestrian.
ZK_CLASS_DECLARATION(wqShuttleDock, TestShuttleDock)
    ZK_EVENT(EV_WqTryspawnconsole, TestShuttleDock::Event_CountTry)
ZK_END_CLASS

namespace {

using docktest::DockWorld;

class ShuttleDocks : public DockWorld {
protected:
    // isClient is cleared before the base teardown because some tests leave it set, and a failed
    // ASSERT can return from a test before it resets the flag. Several tests also call TearDown
    // and SetUp themselves to get a fresh world, so every pointer into the old world must be
    // fetched again afterwards.
    void TearDown() override {
        gameLocal.isClient = false;
        DockWorld::TearDown();
    }

    // A piloted shuttle flown into the dock's zone and docked there.
    wqShuttle* DockedShuttle() {
        // StartDocks must have run first, since the zone has to exist before the shuttle is moved
        // into it. The check is an EXPECT because an ASSERT cannot be used in a function that
        // returns a value, so the shuttle comes back even when docking failed.
        wqShuttle* shuttle = PilotedShuttle();
        MoveTo(shuttle, ShuttlePoint());
        Frame();
        EXPECT_EQ(Dock()->GetDockedVehicle(), shuttle) << Output();
        return shuttle;
    }
};

TEST_F(ShuttleDocks, TheDockIsAbstractWithItsOperationsInOrderAndItsEventsForwardToThem) {
    StartDocks();
    // The class record of an abstract type raises a game error instead of returning an object. The
    // text is compared exactly, spelling included.
    EXPECT_EQ(GameError([] { wqDock::Type.CreateInstance(); }), "Cannot instanciate abstract class wqDock.");
    // The list holds the virtual functions in the order their slots must have. Adding, removing or
    // moving one of them in wqDock means changing this list too.
    const int order[] = {
        VtableIndex(&wqDock::IsDockableVehicle), VtableIndex(&wqDock::EntityEntered),
        VtableIndex(&wqDock::EntityInside),      VtableIndex(&wqDock::EntityLeft),
        VtableIndex(&wqDock::ReleaseVehicle),    VtableIndex(&wqDock::IsLocked),
        VtableIndex(&wqDock::CanExitLocked),     VtableIndex(&wqDock::IsUnlocked),
        VtableIndex(&wqDock::AllowsFiring),      VtableIndex(&wqDock::CanExit),
        VtableIndex(&wqDock::AlignToVehicle),    VtableIndex(&wqDock::IsRechargeStation),
        VtableIndex(&wqDock::Event_PostSpawn),   VtableIndex(&wqDock::LockVehicle),
        VtableIndex(&wqDock::Unlock)};
    // Each slot must be exactly one after the slot before it, so a new virtual in the middle fails
    // as surely as a swap. Where the first slot lies is left open.
    for (size_t i = 1; i < std::size(order); i++) {
        EXPECT_EQ(order[i], order[i - 1] + 1) << i;
    }
    TestShuttleDock* dock = Dock();
    // ProcessEvent delivers the event at once, so the lock state can be checked without running a
    // frame.
    dock->ProcessEvent(&EV_WqLockVehicleInDock);
    EXPECT_TRUE(dock->IsLocked());
    EXPECT_FALSE(dock->CanExit());
    dock->ProcessEvent(&EV_WqUnlockDock);
    EXPECT_TRUE(dock->IsUnlocked());
    // The dock is locked again first, so that the unlocking seen below can only come from the
    // activation.
    dock->ProcessEvent(&EV_WqLockVehicleInDock);
    dock->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    EXPECT_FALSE(dock->IsLocked()) << "activate unlocks, whoever the activator";
    // 40 is the tension of an unlocked dock here; a locked one is held at 400, as the locking
    // tests check.
    EXPECT_FLOAT_EQ(dock->GetDockingForce().tension, 40.0f);
}

TEST_F(ShuttleDocks, TheDockingZoneIsBoundToTheDockWithItsOrientationAndReportsToIt) {
    StartDocks({{"angle", "90"}});
    TestShuttleDock* dock = Dock();
    wqDockingZone* zone = dock->GetDockingZone();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->GetDock(), dock);
    EXPECT_EQ(zone->GetBindMaster(), dock);
    EXPECT_TRUE(zone->IsNetworkSynced());
    EXPECT_TRUE(zone->GetPhysics()->GetOrigin().Compare(DockOrigin(), 0.01f));
    // The box is equally wide in x and y, so a quarter turn could not be told from the bounds. The
    // axis check below shows it: at 90 degrees the forward vector (1, 0, 0) becomes (0, 1, 0).
    const zkBounds& bounds = zone->GetPhysics()->GetBounds(-1);
    EXPECT_TRUE(bounds.min.Compare(zkVec3(-128, -128, -100), 0.01f)) << bounds.min.ToString();
    EXPECT_TRUE(bounds.max.Compare(zkVec3(128, 128, 150), 0.01f)) << bounds.max.ToString();
    EXPECT_TRUE(zone->GetPhysics()->GetAxis()[0].Compare(zkVec3(0, 1, 0), 0.01f)) << "turned with the dock";
    EXPECT_NE(dock->GetDockingBeam(), nullptr);
    EXPECT_FALSE(dock->GetDockingBeam()->IsActivated());
    EXPECT_EQ(dock->GetDockingBeam()->GetBindMaster(), dock);
}

// The zone takes what its dock calls dockable, and besides that only actors that could fly a shuttle, whatever the
// dock says of them; without a dock it keeps taking those actors but reports nothing.
TEST_F(ShuttleDocks, TheDockingZoneTakesDockableVehiclesAndShuttleCapableActorsAndReportsOnlyToALiveDock) {
    StartDocks();
    TestShuttleDock* dock = Dock();
    wqDockingZone* zone = dock->GetDockingZone();
    ASSERT_NE(zone, nullptr);
    wqShuttle* shuttle = SpawnShuttle("shuttle", Away());
    EXPECT_FALSE(zone->AcceptsEntity(nullptr));

    ASSERT_TRUE(dock->IsDockableVehicle(shuttle));
    EXPECT_TRUE(zone->AcceptsEntity(shuttle));
    // The dock itself refuses the player, so the acceptance that follows must come from the zone's
    // own rule about actors.
    ASSERT_FALSE(dock->IsDockableVehicle(player));
    EXPECT_TRUE(zone->AcceptsEntity(player)) << "a living player on foot could fly a shuttle";
    player->health = 0;
    EXPECT_FALSE(zone->AcceptsEntity(player)) << "a dead one could not";
    player->health = 100;
    shuttle->Hide();
    ASSERT_FALSE(dock->IsDockableVehicle(shuttle));
    EXPECT_FALSE(zone->AcceptsEntity(shuttle)) << "a shuttle the dock refuses is no actor";
    // The shuttle is shown again so that the next refusal is due to the missing dock and not to
    // its being hidden.
    shuttle->Show();

    zone->SetDock(nullptr);
    EXPECT_EQ(zone->GetDockHandle(), 0);
    EXPECT_EQ(zone->GetDock(), nullptr);
    EXPECT_FALSE(zone->AcceptsEntity(shuttle));
    EXPECT_TRUE(zone->AcceptsEntity(player));
    // The zone's methods are called directly and no frame runs in this test, so the occupant count
    // changes only through these calls.
    zone->EntityEntered(shuttle);
    EXPECT_EQ(dock->GetOccupantCount(), 0) << "nothing reported without a dock";

    // With the dock back, the same call that was dropped above reaches it: the count goes from 0
    // to 1 and back to 0.
    zone->SetDock(dock);
    zone->EntityEntered(shuttle);
    EXPECT_EQ(dock->GetOccupantCount(), 1);
    zone->EntityLeft(shuttle);
    EXPECT_EQ(dock->GetOccupantCount(), 0);
}

TEST_F(ShuttleDocks, AZoneWithoutBoundsIsAPointAtTheDockAndAClientBuildsNone) {
    StartDocks();
    zkDict args;
    args.Set("origin", "0 -200 100");
    // wqDock is abstract and cannot be spawned itself, so a concrete dock class is spawned with
    // nothing but an origin.
    auto* bare = static_cast<wqDock*>(gameLocal.SpawnEntityType(wqShuttleTransport::Type, &args));
    ASSERT_NE(bare, nullptr);
    // The zone is built by an event posted at spawn, not during the spawn, so the queue must be
    // serviced before GetDockingZone has anything to return.
    zkEvent::ServiceEvents();
    wqDockingZone* zone = bare->GetDockingZone();
    ASSERT_NE(zone, nullptr);
    EXPECT_TRUE(zone->GetPhysics()->GetOrigin().Compare(zkVec3(0, -200, 100), 0.01f));
    EXPECT_EQ(zone->GetPhysics()->GetBounds(-1).min, vec3Zero);
    EXPECT_EQ(zone->GetPhysics()->GetBounds(-1).max, vec3Zero);

    gameLocal.isClient = true;
    args.Set("origin", "0 200 100");
    auto* clientDock = static_cast<wqDock*>(gameLocal.SpawnEntityType(wqShuttleTransport::Type, &args));
    ASSERT_NE(clientDock, nullptr);
    // A client never queues the event that builds the zone. The queue is serviced all the same, to
    // show that nothing else builds one either. isClient stays set here and is cleared in
    // TearDown.
    EXPECT_EQ(zkEvent::NumQueuedEvents(clientDock, &EV_PostSpawn), 0);
    zkEvent::ServiceEvents();
    EXPECT_EQ(clientDock->GetDockingZone(), nullptr);
}

TEST_F(ShuttleDocks, APedestrianWithNoShuttleAroundMakesTheDockSpawnOneAtItsConsolePoint) {
    StartDocks({{"consolespawn", "1"}});
    TestShuttleDock* dock = Dock();
    // With the zone reaching from -128 to 128 sideways and from -100 to 150 in height, a point at
    // -80 and -99 lies inside, one unit above the bottom of the box.
    MoveTo(player, DockOrigin() + zkVec3(-80, 0, -99));
    Frame();
    std::vector<wqShuttle*> shuttles = Shuttles();
    ASSERT_EQ(shuttles.size(), 1u) << Output();
    EXPECT_TRUE(shuttles[0]->GetPhysics()->GetOrigin().Compare(ConsolePoint(), 0.5f))
        << shuttles[0]->GetPhysics()->GetOrigin().ToString();
    // The new shuttle carries the name of the dock that made it in its spawn arguments.
    EXPECT_STREQ(shuttles[0]->spawnArgs.GetString("startDock"), "dock");
    EXPECT_EQ(Count(dock->sounds, "snd_spawn@0"), 1);
    RunFor(500);
    EXPECT_EQ(Shuttles().size(), 1u) << "the shuttle waiting in the zone stops further spawns";
    // The pedestrian is still standing in the zone, yet only the shuttle is counted as an
    // occupant.
    EXPECT_EQ(dock->GetOccupantCount(), 1);
    // Once a shuttle waits in the zone the dock does not even try again, so half a second later
    // there is still just the first try.
    EXPECT_EQ(dock->tries.size(), 1u);
}

TEST_F(ShuttleDocks, AnOccupiedConsoleSpotIsTriedAgainNoSoonerThanEveryHundredMilliseconds) {
    StartDocks({{"consolespawn", "1"}});
    TestShuttleDock* dock = Dock();
    // The blocker stands exactly where the new shuttle would go. It is not among the entities
    // Shuttles returns, so that list stays empty until the dock succeeds.
    TestCraft* blocker = SpawnCraft("blocker", ConsolePoint());
    MoveTo(player, DockOrigin() + zkVec3(-80, 0, -99));
    RunFor(600);
    EXPECT_TRUE(Shuttles().empty());
    EXPECT_EQ(Count(dock->sounds, "snd_spawn@0"), 0);
    // Tries fall on frames, so their real spacing is somewhat over 100 ms. Four in 600 ms is a
    // lower limit that leaves room for this and still proves that the dock keeps trying.
    ASSERT_GE(dock->tries.size(), 4u);
    for (size_t i = 1; i < dock->tries.size(); i++) {
        EXPECT_GT(dock->tries[i] - dock->tries[i - 1], wqShuttleDock::CONSOLE_RETRY_MS) << i;
    }
    delete blocker;
    const int freed = gameLocal.time;
    // The one-second limit ends the loop if no shuttle ever appears, so a failure is reported
    // instead of hanging the run.
    while (Shuttles().empty() && gameLocal.time < freed + 1000) {
        Frame();
    }
    ASSERT_EQ(Shuttles().size(), 1u);
    // After the spot is freed the dock may still have a whole retry interval to wait. Two frames
    // are added because tries and spawns happen only on frame steps.
    EXPECT_LE(gameLocal.time - freed, wqShuttleDock::CONSOLE_RETRY_MS + 2 * USERCMD_MSEC);
}

TEST_F(ShuttleDocks, OnAClientTheDockOnlySoundsTheSpawnAndWithoutConsoleSpawnNothingHappens) {
    StartDocks({{"consolespawn", "1"}});
    TestShuttleDock* dock = Dock();
    gameLocal.isClient = true;
    dock->Event_CountTry();
    gameLocal.isClient = false;
    EXPECT_EQ(Count(dock->sounds, "snd_spawn@0"), 1);
    EXPECT_TRUE(Shuttles().empty());

    // A fresh world is needed for the dock without consolespawn. The dock pointer from the first
    // half is dead from here on, so the checks below call Dock() again.
    TearDown();
    SetUp();
    StartDocks();
    MoveTo(player, DockOrigin() + zkVec3(-80, 0, -99));
    RunFor(300);
    // The try is made even without consolespawn; it is the try itself that then neither spawns nor
    // makes a sound.
    EXPECT_FALSE(Dock()->tries.empty()) << "the pedestrian is seen";
    EXPECT_TRUE(Shuttles().empty());
    EXPECT_TRUE(Dock()->sounds.empty());
}

// The dock docks the shuttles it makes: in multiplayer the second definition
// stands for both only when it is set.
TEST_F(ShuttleDocks, TheDockRecognisesTheShuttlesItSpawnsInEitherGame) {
    // In single player the multiplayer definition is ignored even when it is set (second row); in
    // multiplayer it replaces the ordinary one (fourth row).
    const struct {
        bool multiplayer;
        const char* mpDef;
        const char* spawned;
    } cases[] = {
        {false, "", "test_shuttle"},
        {false, "test_docked_gun", "test_shuttle"},
        {true, "", "test_shuttle"},
        {true, "test_docked_gun", "test_docked_gun"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.multiplayer ? "multiplayer" : "single player") + " '" + c.mpDef + "'");
        TearDown();
        SetUp();
        StartDocks({{"consolespawn", "1"}, {"def_shuttle_mp", c.mpDef}});
        TestShuttleDock* dock = Dock();
        wqShuttle* plain = SpawnShuttle("plain", Away());
        wqShuttle* gun = SpawnShuttle("gun", Away() + zkVec3(0, 150, 0), "test_docked_gun");
        // The flag is set only after the dock and both comparison shuttles exist, so it affects
        // just the try and the dockable checks. It is cleared before the next world is built.
        gameLocal.isMultiplayer = c.multiplayer;
        dock->Event_CountTry();
        zkEntity* made = nullptr;
        for (wqShuttle* shuttle : Shuttles()) {
            // The shuttle made by the dock is found by elimination: it is the one that is neither
            // of the two spawned above.
            made = shuttle != plain && shuttle != gun ? shuttle : made;
        }
        ASSERT_NE(made, nullptr) << Output();
        EXPECT_STREQ(made->GetEntityDefName(), c.spawned);
        EXPECT_TRUE(dock->IsDockableVehicle(made)) << "what the dock makes it docks";
        // Exactly one of the two comparison shuttles is dockable in each row, namely the one whose
        // definition matches what the dock spawned.
        EXPECT_EQ(dock->IsDockableVehicle(plain), std::strcmp(c.spawned, "test_shuttle") == 0);
        EXPECT_EQ(dock->IsDockableVehicle(gun), std::strcmp(c.spawned, "test_docked_gun") == 0);
        gameLocal.isMultiplayer = false;
    }
}

TEST_F(ShuttleDocks, APilotedShuttleDocksAndIsRechargedUntilFull) {
    StartDocks();
    TestShuttleDock* dock = Dock();
    wqShuttle* shuttle = PilotedShuttle();
    shuttle->health = 80;
    // Power starts at 100, so this leaves 50. Each update then adds 5 health and 7 power: 80 and
    // 50 become 85 and 57, then 90 and 64.
    shuttle->GivePower(-50);
    MoveTo(shuttle, ShuttlePoint());
    Frame();
    ASSERT_EQ(dock->GetDockedVehicle(), shuttle);
    EXPECT_EQ(shuttle->GetDock(), dock);
    EXPECT_EQ(dock->GetOccupantCount(), 1);
    EXPECT_EQ(dock->GetDockingForce().GetEntityHandle(), gameLocal.HandleOf(shuttle));
    ASSERT_NE(dock->GetDockingBeam(), nullptr);
    EXPECT_TRUE(dock->GetDockingBeam()->IsActivated());
    EXPECT_FLOAT_EQ(Parm(dock, 5), 1.0f);
    EXPECT_FLOAT_EQ(Parm(dock, 4), -static_cast<float>(gameLocal.time) / 1000.0f);
    EXPECT_EQ(Count(dock->sounds, "snd_looper@23"), 1);
    EXPECT_EQ(Count(dock->sounds, "snd_recharge@25"), 1);
    EXPECT_EQ(shuttle->health, 85) << "one recharge step in the docking update";
    EXPECT_EQ(shuttle->GetPower(), 57);
    Frame();
    EXPECT_EQ(shuttle->health, 90);
    EXPECT_EQ(shuttle->GetPower(), 64);
    // Twenty frames are more than enough: power needs six more steps from 64, and the last would
    // give 106 but stops at 100. The updates left over find nothing to fill, which is what ends
    // the recharging.
    RunFor(20 * USERCMD_MSEC);
    EXPECT_EQ(shuttle->health, 100);
    EXPECT_EQ(shuttle->GetPower(), 100);
    EXPECT_FALSE(dock->IsRecharging());
    EXPECT_EQ(Count(dock->sounds, "snd_recharge@25"), 1);
    // One missing point starts a new recharge. The step of 5 is cut to 100, and IsRecharging is
    // still true because this update did add something.
    shuttle->health = 99;
    Frame();
    EXPECT_EQ(shuttle->health, 100);
    EXPECT_TRUE(dock->IsRecharging());
    EXPECT_EQ(Count(dock->sounds, "snd_recharge@25"), 2) << "the first step after full restarts the sound";
}

// A script that removes the docked shuttle outright leaves the dock empty: it counts it no more and its beam is off.
TEST_F(ShuttleDocks, ADockedShuttleRemovedByAScriptLeavesTheDockEmpty) {
    StartDocks();
    TestShuttleDock* dock = Dock();
    wqShuttle* shuttle = PilotedShuttle();
    MoveTo(shuttle, ShuttlePoint());
    Frame();
    ASSERT_EQ(dock->GetDockedVehicle(), shuttle);
    ASSERT_EQ(dock->GetOccupantCount(), 1);
    // The removal is posted and not carried out here, so it takes effect while a frame runs. The
    // second frame gives the dock one full frame with the shuttle gone.
    shuttle->PostEventMS(&EV_Remove, 0);
    Frame();
    Frame();
    ASSERT_EQ(gameLocal.FindEntity("shuttle"), nullptr);
    EXPECT_EQ(dock->GetOccupantCount(), 0);
    // A handle of 0 means the docking force holds no entity.
    EXPECT_EQ(dock->GetDockingForce().GetEntityHandle(), 0);
    ASSERT_NE(dock->GetDockingBeam(), nullptr);
    EXPECT_FALSE(dock->GetDockingBeam()->IsActivated());
}

TEST_F(ShuttleDocks, AnEmptyShuttleIsCountedAndDocksOnTheFirstUpdateAfterAPilotGetsIn) {
    StartDocks();
    TestShuttleDock* dock = Dock();
    wqShuttle* shuttle = SpawnShuttle("shuttle", ShuttlePoint());
    RunFor(100);
    EXPECT_EQ(dock->GetOccupantCount(), 1);
    EXPECT_EQ(dock->GetDockedVehicle(), nullptr);
    EXPECT_FALSE(shuttle->IsDocked());
    // The shuttle has not moved, so no new entry into the zone can cause the docking. The dock
    // must look again at shuttles already inside and find that this one now has a pilot.
    player->EnterVehicle(shuttle);
    ASSERT_TRUE(shuttle->HasPilot());
    Frame();
    EXPECT_EQ(dock->GetDockedVehicle(), shuttle);
    EXPECT_EQ(dock->GetOccupantCount(), 1) << "counted once";
}

TEST_F(ShuttleDocks, ThePilotLeavingOrTheShuttleFlyingOutReleasesIt) {
    for (const bool byExit : {true, false}) {
        SCOPED_TRACE(byExit ? "pilot leaves" : "flies out");
        StartDocks();
        TestShuttleDock* dock = Dock();
        wqShuttle* shuttle = DockedShuttle();
        if (byExit) {
            shuttle->EjectPilot();
        } else {
            MoveTo(shuttle, Away());
        }
        Frame();
        EXPECT_EQ(dock->GetDockedVehicle(), nullptr);
        EXPECT_FALSE(shuttle->IsDocked());
        EXPECT_EQ(dock->GetDockingForce().GetEntityHandle(), 0);
        EXPECT_FALSE(dock->GetDockingBeam()->IsActivated());
        EXPECT_FLOAT_EQ(Parm(dock, 5), -1.0f);
        EXPECT_FALSE(dock->IsRecharging());
        // When only the pilot leaves, the shuttle still stands in the zone, so the empty count is
        // expected only after it has flown out.
        if (!byExit) {
            EXPECT_EQ(dock->GetOccupantCount(), 0);
        }
        // The rebuild comes at the end of each pass, so the next pass begins in a fresh world and
        // the framework's own TearDown after the last one also finds a world to take down.
        TearDown();
        SetUp();
    }
}

TEST_F(ShuttleDocks, ALockedShuttleStaysDockedOutsideTheZoneAndItsPilotCannotFireOut) {
    StartDocks({{"lockOnEntry", "1"}});
    TestShuttleDock* dock = Dock();
    wqShuttle* shuttle = PilotedShuttle();
    // The shuttle itself allows firing to exit, so if the pilot stays in, it is the dock that held
    // him.
    shuttle->spawnArgs.Set("fireToExit", "1");
    MoveTo(shuttle, ShuttlePoint());
    Frame();
    ASSERT_EQ(dock->GetDockedVehicle(), shuttle);
    EXPECT_TRUE(dock->IsLocked());
    EXPECT_FLOAT_EQ(dock->GetDockingForce().tension, 400.0f);
    const userCommand_t none = Move(0, 0, 0);
    const userCommand_t fire = Move(0, 0, 0, BUTTON_ATTACK);
    // A command without buttons goes first so that the attack in the next one arrives as a new
    // press.
    shuttle->ProcessPilotInput(&none, nullptr);
    shuttle->ProcessPilotInput(&fire, nullptr);
    EXPECT_TRUE(shuttle->HasPilot()) << "locked in, without canExitLocked";

    MoveTo(shuttle, Away());
    Frame();
    EXPECT_EQ(dock->GetDockedVehicle(), shuttle) << "locked: leaving the zone does not release";
    dock->ProcessEvent(&EV_WqUnlockDock);
    EXPECT_FLOAT_EQ(dock->GetDockingForce().tension, 40.0f);
    // Unlocking does not itself release a shuttle that left the zone while locked. It is brought
    // back inside so that it can leave once more, this time unlocked.
    MoveTo(shuttle, ShuttlePoint());
    Frame();
    MoveTo(shuttle, Away());
    Frame();
    EXPECT_EQ(dock->GetDockedVehicle(), nullptr) << "unlocked, the next exit releases";

    TearDown();
    SetUp();
    // The same two commands are repeated with canExitLocked as the only new dock setting, which
    // makes it the reason for the different result.
    StartDocks({{"lockOnEntry", "1"}, {"canExitLocked", "1"}});
    wqShuttle* other = PilotedShuttle("other");
    other->spawnArgs.Set("fireToExit", "1");
    MoveTo(other, ShuttlePoint());
    Frame();
    ASSERT_TRUE(Dock()->IsLocked());
    other->ProcessPilotInput(&none, nullptr);
    other->ProcessPilotInput(&fire, nullptr);
    EXPECT_FALSE(other->HasPilot()) << "canExitLocked lets the pilot out";
}

TEST_F(ShuttleDocks, AShuttleDraggedOneAndAHalfTimesTheMaximumDistanceAwayLosesItsPilot) {
    const struct {
        const char* maxDistance;
        float offset;
        bool ejected;
    } cases[] = {{"40", 70.0f, true}, {"40", 50.0f, false}, {"0", 100.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.maxDistance) + " at " + std::to_string(c.offset));
        StartDocks({{"maxdistance", c.maxDistance}});
        TestShuttleDock* dock = Dock();
        wqShuttle* shuttle = DockedShuttle();
        // With a maximum distance set, the tension is worked out from the docked shuttle's thrust,
        // recoil, fire rate and mass. With 0 the dock keeps its plain tension of 40.
        if (std::atof(c.maxDistance) != 0.0f) {
            const float push = shuttle->GetThrustFactor() + shuttle->GetFireRecoil() * shuttle->GetFireRate() / 128.0f;
            const float expected = push * shuttle->GetPhysics()->GetMass(-1) * 128.0f / 40.0f * 60.0f;
            EXPECT_FLOAT_EQ(dock->GetDockingForce().tension, expected) << "worked out from the docked shuttle";
            EXPECT_GT(expected, 0.0f);
        } else {
            EXPECT_FLOAT_EQ(dock->GetDockingForce().tension, 40.0f);
        }
        MoveTo(shuttle, ShuttlePoint() + zkVec3(c.offset, 0, 0));
        Frame();
        EXPECT_EQ(shuttle->HasPilot(), !c.ejected);
        // The first frame throws the pilot out and the second releases the shuttle, because the
        // dock finds it without a pilot only on its next update.
        Frame();
        EXPECT_EQ(dock->GetDockedVehicle() == nullptr, c.ejected) << "released on the update after the ejection";
        TearDown();
        SetUp();
    }
}

TEST_F(ShuttleDocks, RemovingTheDockReleasesItsShuttle) {
    // The dock is locked on entry, so its removal has to release even a shuttle that could not
    // have left.
    StartDocks({{"lockOnEntry", "1"}});
    wqShuttle* shuttle = DockedShuttle();
    Dock()->ProcessEvent(&EV_ImmediateRemove);
    EXPECT_EQ(gameLocal.FindEntity("dock"), nullptr);
    EXPECT_FALSE(shuttle->IsDocked());
    // The shuttle must go on running for some frames with its dock gone and still keep its pilot.
    RunFor(100);
    EXPECT_TRUE(shuttle->HasPilot());
}

TEST_F(ShuttleDocks, ADockSavedWithItsShuttleLockedInCarriesOnAfterTheLoad) {
    StartDocks({{"lockOnEntry", "1"}});
    wqShuttle* shuttle = DockedShuttle();
    // Health well below full leaves something to recharge, so the step from 40 to 45 after the
    // load proves that the restored dock is really working.
    shuttle->health = 40;
    ASSERT_EQ(LoadGame(SaveGame()), "") << Output();
    TestShuttleDock* dock = Dock();
    // Loading replaces the entities, so dock and shuttle are looked up anew; the old shuttle
    // pointer must not be used past this point.
    auto* back = static_cast<wqShuttle*>(gameLocal.FindEntity("shuttle"));
    ASSERT_NE(dock, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(dock->GetDockedVehicle(), back);
    EXPECT_EQ(back->GetDock(), dock);
    EXPECT_TRUE(dock->IsLocked());
    EXPECT_FLOAT_EQ(dock->GetDockingForce().tension, 400.0f);
    EXPECT_EQ(dock->GetDockingForce().GetEntityHandle(), gameLocal.HandleOf(back));
    ASSERT_NE(dock->GetDockingZone(), nullptr);
    EXPECT_EQ(dock->GetDockingZone()->GetDock(), dock);
    EXPECT_TRUE(dock->GetDockingBeam()->IsActivated());
    Frame();
    EXPECT_EQ(back->health, 45) << "recharging goes on";
    MoveTo(back, Away());
    Frame();
    EXPECT_EQ(dock->GetDockedVehicle(), back) << "still locked";
}

TEST_F(ShuttleDocks, ASaveWithANegativeShuttleCountOrADistanceThatIsNoNumberFailsTheLoad) {
    StartDocks();
    TestShuttleDock* dock = Dock();
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        // The call names the class, so only wqShuttleDock's own Save runs and the test subclass
        // adds nothing after it. The offsets counted from the end below depend on that.
        dock->wqShuttleDock::Save(&savefile);
        savefile.Close();
    }
    const std::string saved(file.GetDataPtr(), file.Length());
    {
        // The unchanged bytes are restored first and must be used up exactly. This shows that the
        // exceptions further down come from the altered values alone.
        zkFile_Memory reading("save", saved.data(), static_cast<int>(saved.size()));
        zkRestoreGame restoring(&reading);
        dock->wqShuttleDock::Restore(&restoring);
        EXPECT_EQ(restoring.BytesLeft(), 0);
    }
    // From the end: four bools, the distance, then four ints of which the count is the first.
    const size_t distanceAt = saved.size() - 4 - 4;
    const size_t countAt = distanceAt - 4 * 4;
    const int negative = -1;
    const float notANumber = std::nanf("");
    for (const auto& [at, value] : {std::pair<size_t, const void*>{countAt, &negative},
                                    std::pair<size_t, const void*>{distanceAt, &notANumber}}) {
        // Each case starts from a new copy of the good save, so only one value is bad at a time.
        std::string bytes = saved;
        bytes.replace(at, 4, static_cast<const char*>(value), 4);
        zkFile_Memory bad("save", bytes.data(), static_cast<int>(bytes.size()));
        zkRestoreGame restoring(&bad);
        EXPECT_THROW(dock->wqShuttleDock::Restore(&restoring), zkException) << at;
    }
}

TEST_F(ShuttleDocks, SnapshotsCarryTheZoneShuttleAndBeamAndIgnoreHandlesOfTheWrongKind) {
    StartDocks();
    TestShuttleDock* server = Dock();
    wqShuttle* shuttle = DockedShuttle();
    zkDict args;
    args.Set("classname", "test_shuttle_dock");
    args.Set("name", "client");
    args.Set("origin", "0 -300 100");
    zkEntity* ent = nullptr;
    // The client dock is a second dock in the same world, so handles written by the server dock
    // can be looked up by both. Its events are serviced so that it gets a zone of its own.
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
    zkEvent::ServiceEvents();
    auto* client = static_cast<TestShuttleDock*>(ent);
    // The client's own zone is kept here because the snapshot makes the client dock point at the
    // server's zone, after which GetDockingZone no longer returns it.
    wqDockingZone* clientZone = client->GetDockingZone();
    ASSERT_NE(clientZone, nullptr);

    CarrySnapshot(*server, *client);
    EXPECT_EQ(client->GetDockingZone(), server->GetDockingZone());
    EXPECT_EQ(client->GetDockedVehicle(), shuttle);
    EXPECT_TRUE(client->GetDockingBeam()->IsActivated());

    // A handle has the entity number in its low bits. Adding one just above them keeps the number
    // but changes the rest, so the slot is in use and the handle still names nobody.
    const int stale = gameLocal.HandleOf(shuttle) + (1 << ENTITY_HANDLE_NUMBER_BITS);
    for (int wrong : {gameLocal.HandleOf(player), stale}) {
        SCOPED_TRACE(wrong);
        // The fields must be written in the order the dock reads them: zone handle, shuttle
        // handle, then one bit. A bad zone handle leaves the known zone in place, while a bad
        // shuttle handle clears the docked shuttle.
        ReadRawSnapshot(*client, [&](zkBitMsgDelta& msg) {
            msg.WriteBits(wrong, 32);
            msg.WriteBits(wrong, 32);
            msg.WriteBits(0, 1);
        });
        EXPECT_EQ(client->GetDockingZone(), server->GetDockingZone()) << "only a live docking zone is taken";
        EXPECT_EQ(client->GetDockedVehicle(), nullptr) << "a handle naming no shuttle is none";
        EXPECT_FALSE(client->GetDockingBeam()->IsActivated());
    }

    // The zone takes a dock from a server only when the handle names a live dock.
    const int before = clientZone->GetDockHandle();
    for (int wrong : {gameLocal.HandleOf(player), gameLocal.HandleOf(server) + (1 << ENTITY_HANDLE_NUMBER_BITS)}) {
        ReadRawSnapshot(*clientZone, [&](zkBitMsgDelta& msg) {
            // The zone reads its physics state before the dock handle, so a valid state has to
            // come first or the handle would be read from the wrong bits.
            clientZone->GetPhysics()->WriteToSnapshot(msg);
            msg.WriteBits(wrong, 32);
        });
        EXPECT_EQ(clientZone->GetDockHandle(), before) << wrong;
    }
    // A good handle sent in the same form is accepted, which proves that the earlier ones were
    // refused for their value and not because the message was misread.
    ReadRawSnapshot(*clientZone, [&](zkBitMsgDelta& msg) {
        clientZone->GetPhysics()->WriteToSnapshot(msg);
        msg.WriteBits(gameLocal.HandleOf(server), 32);
    });
    EXPECT_EQ(clientZone->GetDock(), server);
}

TEST_F(ShuttleDocks, TheDockedGunIsAShuttleWhoseRecordRunsTheShuttlesSaveOnce) {
    StartDocks();
    // Equal entries mean that the docked gun has no Save or Restore of its own in its class
    // record, only the shuttle's. Its Spawn entry differs, so that one is its own.
    EXPECT_TRUE(wqDockedGun::Type.Save == wqShuttle::Type.Save);
    EXPECT_TRUE(wqDockedGun::Type.Restore == wqShuttle::Type.Restore);
    EXPECT_FALSE(wqDockedGun::Type.Spawn == wqShuttle::Type.Spawn);
    wqShuttle* gun = SpawnShuttle("gun", Away(), "test_docked_gun");
    ASSERT_TRUE(gun->IsType(wqDockedGun::Type));
    player->EnterVehicle(gun);
    ASSERT_TRUE(gun->HasPilot());
    // Power goes from 100 to 70, a value a newly spawned gun would not have, so finding it after
    // the load shows that it came from the save.
    gun->GivePower(-30);
    ASSERT_EQ(LoadGame(SaveGame()), "") << Output();
    auto* back = static_cast<wqShuttle*>(gameLocal.FindEntity("gun"));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsType(wqDockedGun::Type));
    EXPECT_EQ(back->GetPower(), 70);
    EXPECT_TRUE(back->HasPilot());
    // The restored gun, with its pilot in it, must also get through a frame after the load.
    Frame();
}

}  // namespace
