// The shuttle's HUD values and the key tips shown to a player pilot when it
// docks (how to get out) and when it leaves a dock (how to fire and tractor).

#include <algorithm>

#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/specific/player/Player.h"
#include "game/specific/vehicles/Dock.h"
#include "game/specific/vehicles/Shuttle.h"
#include "game/specific/vehicles/ShuttleTransport.h"
#include "game/specific/vehicles/VehicleFireController.h"
#include "ui/UserInterface.h"

namespace {
// The test is strictly below this share: 19 of 100 counts as low, 20 of 100 does not.
constexpr float LOW_FRACTION = 0.2f;
// These are the values of tipRequest and tipShown, where 0 stands for no tip.
constexpr int TIP_EXIT = 1;
constexpr int TIP_WEAPONS = 2;

// A limit of zero gives 0 and not a division by zero, so such a value shows as low.
float Fraction(int value, int limit) { return limit != 0 ? static_cast<float>(value) / limit : 0.0f; }
}  // namespace

void wqShuttle::UpdateHud(zkUserInterface* hud) {
    if (hud == nullptr) {
        return;
    }
    const wqDock* dockEnt = wqDock::ForHandle(dock);
    const bool docked = GetDock() != nullptr;
    const int maxHealth = GetMaxHealth();
    const int maxPower = PowerLimit();
    // One value short of its limit is enough for the recharging sign on a dock that recharges.
    const bool needsRefill = health < maxHealth || currentPower < maxPower;
    hud->SetStateBool("docked", docked);
    hud->SetStateBool("dockedtransporter", dockEnt != nullptr && dockEnt->IsType(wqShuttleTransport::Type));
    hud->SetStateBool("docklocked", dockEnt != nullptr && dockEnt->IsLocked());
    hud->SetStateBool("recharging", dockEnt != nullptr && dockEnt->IsRechargeStation() && needsRefill);
    hud->SetStateBool("crosshair", fireController != nullptr && fireController->GetCrosshair());
    hud->SetStateBool("lowhealth", Fraction(health, maxHealth) < LOW_FRACTION);
    hud->SetStateBool("lowpower", Fraction(currentPower, maxPower) < LOW_FRACTION);
    // Both speeds stay squared, so the bar does not rise evenly: half the terminal speed shows as
    // 0.25.
    const float speedSqr = GetPhysics()->GetLinearVelocity(0).LengthSqr();
    // Without a terminal speed any movement is already past it.
    const float velocityFraction =
        terminalVelocitySqr > 0.0f ? speedSqr / terminalVelocitySqr : (speedSqr > 0.0f ? 1.0f : 0.0f);
    hud->SetStateFloat("velocityfraction", std::clamp(velocityFraction, 0.0f, 1.0f));
    hud->SetStateBool("hastractor", tractorBeam.Exists());
    hud->SetStateBool("tractoractive", tractorBeam.IsActive());
    hud->SetStateBool("tractorsighted", tractorBeam.IsAllowed() && tractorBeam.GetSightedEntity() != nullptr);
    hud->SetStateBool("tractorlocked", tractorBeam.IsHolding());
    hud->SetStateBool("tractorallowed", tractorBeam.IsAllowed());
    ShowTips(hud);
    wqVehicle::UpdateHud(hud);
}

// Moves the tip window at most one step per call towards the requested tip. tipTime is the
// earliest time of the next step.
void wqShuttle::ShowTips(zkUserInterface* hud) {
    if (GetPlayerPilot() == nullptr) {
        return;
    }
    // With tips turned off the request is dropped and the wait cut short, so a tip still on screen
    // is lowered in this same call.
    if (!g_tips.GetBool()) {
        tipRequest = 0;
        tipTime = gameLocal.time;
    }
    if (gameLocal.time < tipTime || tipRequest == tipShown) {
        return;
    }
    // A shown tip is lowered before another is raised. Going from the exit tip to the weapons tip
    // takes two steps, with TIP_DOWN_MS between them.
    if (tipShown != 0) {
        hud->HandleNamedEvent("shuttleTipWindowDown");
        tipShown = 0;
        tipTime = gameLocal.time + TIP_DOWN_MS;
    } else if (tipRequest == TIP_EXIT) {
        // The exit tip uses only the second slot, so the first is set without key or text.
        gameLocal.SetGuiKeyTip(hud, nullptr, nullptr, nullptr, "tip1");
        gameLocal.SetGuiKeyTip(hud, "_attackalt", spawnArgs.GetString("text_exittip", ""), nullptr, "tip2");
        hud->HandleNamedEvent("shuttleTipWindowUp");
        tipShown = TIP_EXIT;
    } else if (tipRequest == TIP_WEAPONS) {
        gameLocal.SetGuiKeyTip(hud, "_attack", spawnArgs.GetString("text_cannontip", ""), nullptr, "tip1");
        gameLocal.SetGuiKeyTip(hud, "_attackalt", spawnArgs.GetString("text_tractortip", ""), nullptr, "tip2");
        hud->HandleNamedEvent("shuttleTipWindowUp");
        tipShown = TIP_WEAPONS;
        // Clearing the request makes this tip end by itself: after TIP_UP_MS the request differs
        // from what is shown and the window goes down. The exit tip keeps its request and stays
        // until that changes.
        tipRequest = 0;
        tipTime = gameLocal.time + TIP_UP_MS;
    }
    hud->StateChanged(gameLocal.time);
}
