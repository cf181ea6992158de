// The shuttle transport on the hall map: fading in and out, taking the first
// piloted shuttle only, refilling it on every zone update, turning with its
// heading, locking by binding, no exit by fire, and save/restore while
// carrying.

#include <gtest/gtest.h>

#include "baselib/math/Angles.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/specific/entity/GameEvents.h"
#include "tests/game/specific/vehicles/DockFixture.h"

namespace {

using docktest::DockWorld;

// Each test starts the dock map, puts a shuttle at the carry point, runs a frame and then reads
// the docking state, often from both sides: the transport's docked shuttle, occupant count and
// docking force, and the shuttle's dock and bind master. Docking and release by movement are
// checked only after a Frame call, while events sent through ProcessEvent are checked at once.
// Parm 6 serves as the sign of an idle transport: 1 while it waits empty, 0 while it carries.
class ShuttleTransports : public DockWorld {
protected:
    // Also the spot a locked shuttle is pulled to, so the locking test compares against it.
    static zkVec3 CarryPoint() { return TransportOrigin() + zkVec3(0, 0, 8); }
};

TEST_F(ShuttleTransports, ATransportFadesInTakesTheFirstPilotedShuttleAndRefillsItEveryUpdate) {
    StartDocks();
    wqShuttleTransport* transport = Transport();
    EXPECT_FLOAT_EQ(Parm(transport, 5), 1.0f);
    EXPECT_FLOAT_EQ(Parm(transport, 6), 1.0f);
    EXPECT_FALSE(transport->CanExit());
    EXPECT_FALSE(transport->IsRechargeStation());
    EXPECT_FALSE(transport->IsUnlocked());

    // Stands 40 units to the side yet still within the transport's reach, so it counts as an
    // occupant. Being an occupant and being docked are separate states.
    wqShuttle* empty = SpawnShuttle("empty", CarryPoint() + zkVec3(0, 40, 0));
    Frame();
    EXPECT_EQ(transport->GetOccupantCount(), 1);
    EXPECT_EQ(transport->GetDockedShuttle(), nullptr) << "no pilot, not taken";

    wqShuttle* shuttle = PilotedShuttle();
    shuttle->health = 50;
    // Leaves 10 power, far enough below the maximum for the refill to show without being capped.
    shuttle->GivePower(-90);
    MoveTo(shuttle, CarryPoint());
    Frame();
    ASSERT_EQ(transport->GetDockedShuttle(), shuttle);
    EXPECT_EQ(shuttle->GetDock(), transport);
    EXPECT_EQ(transport->GetOccupantCount(), 2);
    EXPECT_FLOAT_EQ(Parm(transport, 6), 0.0f);
    EXPECT_EQ(transport->GetDockingForce().GetEntityHandle(), gameLocal.HandleOf(shuttle));
    // Docking and the first refill fall in the same frame: health goes 50, 52, 54 and power 10,
    // 13, 16, so a frame is worth 2 health and 3 power.
    EXPECT_EQ(shuttle->health, 52);
    EXPECT_EQ(shuttle->GetPower(), 13);
    Frame();
    EXPECT_EQ(shuttle->health, 54);
    EXPECT_EQ(shuttle->GetPower(), 16);

    // Boarding the second shuttle removes the reason it was passed over before, leaving the
    // occupied dock as what keeps it out.
    player->EnterVehicle(empty);
    Frame();
    EXPECT_EQ(transport->GetDockedShuttle(), shuttle) << "one shuttle at a time";

    MoveTo(shuttle, Away());
    Frame();
    EXPECT_EQ(transport->GetDockedShuttle(), nullptr);
    EXPECT_FALSE(shuttle->IsDocked());
    // The occupant still counted is the second shuttle, which stayed in place.
    EXPECT_EQ(transport->GetOccupantCount(), 1);
    EXPECT_FLOAT_EQ(Parm(transport, 6), 1.0f);
}

// A script that removes the carried shuttle outright leaves the transport empty, counting it no more.
TEST_F(ShuttleTransports, ACarriedShuttleRemovedByAScriptLeavesTheTransportEmpty) {
    StartDocks();
    wqShuttleTransport* transport = Transport();
    wqShuttle* shuttle = PilotedShuttle();
    MoveTo(shuttle, CarryPoint());
    Frame();
    ASSERT_EQ(transport->GetDockedShuttle(), shuttle);
    ASSERT_EQ(transport->GetOccupantCount(), 1);
    // The removal is queued rather than run on the spot, so the shuttle pointer must not be used
    // after the next frame. Two frames leave time for both the removal and the transport's own
    // update.
    shuttle->PostEventMS(&EV_Remove, 0);
    Frame();
    Frame();
    ASSERT_EQ(gameLocal.FindEntity("shuttle"), nullptr);
    EXPECT_EQ(transport->GetOccupantCount(), 0);
    EXPECT_FLOAT_EQ(Parm(transport, 6), 1.0f) << "shown empty";
    EXPECT_EQ(transport->thinkFlags & THINK_GENERAL, 0) << "it stopped carrying";
    // A handle of 0 means the force no longer refers to any entity, where a docked shuttle's
    // handle stood before.
    EXPECT_EQ(transport->GetDockingForce().GetEntityHandle(), 0);

    wqShuttle* next = PilotedShuttle("next");
    MoveTo(next, CarryPoint());
    Frame();
    EXPECT_EQ(transport->GetDockedShuttle(), next) << "the next shuttle docks";
    EXPECT_EQ(transport->GetOccupantCount(), 1);
}

TEST_F(ShuttleTransports, TheCarriedPilotCannotFireOutAndTheTransportTurnsWithTheShuttlesYaw) {
    StartDocks();
    wqShuttleTransport* transport = Transport();
    wqShuttle* shuttle = PilotedShuttle();
    shuttle->spawnArgs.Set("fireToExit", "1");
    MoveTo(shuttle, CarryPoint());
    Frame();
    ASSERT_EQ(transport->GetDockedShuttle(), shuttle);
    // The idle command goes first so that the attack button arrives as a new press and not as one
    // already held.
    const userCommand_t none = Move(0, 0, 0);
    const userCommand_t fire = Move(0, 0, 0, BUTTON_ATTACK);
    shuttle->ProcessPilotInput(&none, nullptr);
    shuttle->ProcessPilotInput(&fire, nullptr);
    EXPECT_TRUE(shuttle->HasPilot());

    // Only yaw is taken over: pitch 30, yaw 75, roll 20 must come out as 0, 75, 0, keeping the
    // transport level however the shuttle tilts.
    transport->AlignToVehicle(zkAngles(30, 75, 20).ToMat3());
    const zkAngles turned = transport->GetPhysics()->GetAxis().ToAngles();
    EXPECT_NEAR(turned.pitch, 0.0f, 0.01f);
    EXPECT_NEAR(turned.yaw, 75.0f, 0.01f);
    EXPECT_NEAR(turned.roll, 0.0f, 0.01f);
    EXPECT_FALSE(transport->AllowsFiring());

    // Rebuilds the world by hand so that one test can start the map twice with different keys. The
    // calls stay paired with the framework's own SetUp and TearDown, and the transport and shuttle
    // pointers from above are dead from here on.
    TearDown();
    SetUp();
    StartDocks({}, {{"allowFiring", "1"}});
    EXPECT_TRUE(Transport()->AllowsFiring());
}

TEST_F(ShuttleTransports, LockingBindsTheShuttleAtTheCarryPointAndUnlockingLetsItGoOnItsNextExit) {
    StartDocks({}, {{"lockOnEntry", "1"}});
    wqShuttleTransport* transport = Transport();
    wqShuttle* shuttle = PilotedShuttle();
    // Starts 20 units off the carry point, so ending within 0.5 of it shows that locking moved the
    // shuttle there.
    MoveTo(shuttle, CarryPoint() + zkVec3(20, 0, 0));
    Frame();
    ASSERT_EQ(transport->GetDockedShuttle(), shuttle);
    EXPECT_TRUE(transport->IsLocked());
    EXPECT_EQ(shuttle->GetBindMaster(), transport);
    EXPECT_FLOAT_EQ(transport->GetDockingForce().tension, 200.0f);
    EXPECT_TRUE(shuttle->GetPhysics()->GetOrigin().Compare(CarryPoint(), 0.5f));

    transport->ProcessEvent(&EV_WqUnlockDock);
    // Unlocking drops the binding and lowers the force tension from 200 to 20, but the shuttle
    // stays docked until it is moved away.
    EXPECT_EQ(shuttle->GetBindMaster(), nullptr);
    EXPECT_FLOAT_EQ(transport->GetDockingForce().tension, 20.0f);
    EXPECT_EQ(transport->GetDockedShuttle(), shuttle);
    MoveTo(shuttle, Away());
    Frame();
    EXPECT_EQ(transport->GetDockedShuttle(), nullptr);

    transport->ProcessEvent(&EV_WqLockVehicleInDock);
    EXPECT_TRUE(transport->IsLocked()) << "with nothing carried only the flag and the force change";
    EXPECT_FLOAT_EQ(transport->GetDockingForce().tension, 200.0f);
}

TEST_F(ShuttleTransports, FadingOutRemovesTheTransportASecondLaterAndLetsItsShuttleGo) {
    // Locking on entry means the removal has a binding to undo as well as a docking.
    StartDocks({}, {{"lockOnEntry", "1"}});
    wqShuttleTransport* transport = Transport();
    wqShuttle* shuttle = PilotedShuttle();
    MoveTo(shuttle, CarryPoint());
    Frame();
    ASSERT_EQ(transport->GetDockedShuttle(), shuttle);
    transport->ProcessEvent(&EV_WqFadeOutTransporter);
    EXPECT_FLOAT_EQ(Parm(transport, 5), -1.0f);
    EXPECT_FLOAT_EQ(Parm(transport, 6), 0.0f);
    // 900 ms and then 200 more bracket the one-second delay: still present at 900, gone by 1100.
    RunFor(900);
    EXPECT_EQ(gameLocal.FindEntity("transport"), transport);
    RunFor(200);
    EXPECT_EQ(gameLocal.FindEntity("transport"), nullptr);
    EXPECT_FALSE(shuttle->IsDocked());
    EXPECT_EQ(shuttle->GetBindMaster(), nullptr);
    EXPECT_TRUE(shuttle->HasPilot());
}

TEST_F(ShuttleTransports, ATransportSavedWhileCarryingCarriesOnAfterTheLoad) {
    StartDocks({}, {{"lockOnEntry", "1"}});
    wqShuttle* shuttle = PilotedShuttle();
    MoveTo(shuttle, CarryPoint());
    Frame();
    ASSERT_EQ(Transport()->GetDockedShuttle(), shuttle);
    // Changed after docking and just before saving, so the 32 read after one loaded frame proves
    // both that health was restored and that the refill of 2 goes on.
    shuttle->health = 30;
    ASSERT_EQ(LoadGame(SaveGame()), "") << Output();
    wqShuttleTransport* transport = Transport();
    // Entities are looked up again by name because pointers taken before the load no longer count.
    auto* back = static_cast<wqShuttle*>(gameLocal.FindEntity("shuttle"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(transport->GetDockedShuttle(), back);
    EXPECT_EQ(back->GetDock(), transport);
    EXPECT_TRUE(transport->IsLocked());
    EXPECT_EQ(back->GetBindMaster(), transport);
    Frame();
    EXPECT_EQ(back->health, 32);
    transport->ProcessEvent(&EV_WqUnlockDock);
    MoveTo(back, Away());
    Frame();
    EXPECT_EQ(transport->GetDockedShuttle(), nullptr);
}

}  // namespace
