/*
 * Implements three zones on top of the occupant tracking of wqZone, which calls the Entered,
 * Inside and Left hooks for the entities AcceptsEntity lets through. Recharge and slingshot act
 * again on each update while a shuttle is inside, whereas disconnect only flips a permission on
 * entry and exit. The hooks check the type again before casting, since an occupant number can name
 * a different entity later.
 */
#include "game/specific/zones/ShuttleZones.h"

#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/player/Player.h"
#include "game/specific/vehicles/Shuttle.h"

ZK_CLASS_DECLARATION(wqZone, wqShuttleRecharge)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqZone, wqShuttleDisconnect)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqZone, wqShuttleSlingshot)
ZK_END_CLASS

namespace {

bool IsShuttle(const zkEntity* entity) { return entity != nullptr && entity->IsType(wqShuttle::Type); }

// Occupants are kept by entity number: a slot a shuttle left may hold another entity by the time it is reported.
wqShuttle* AsShuttle(zkEntity* entity) { return IsShuttle(entity) ? static_cast<wqShuttle*>(entity) : nullptr; }

// The overlay the slingshot shows; an empty name takes it away.
void PostOverlay(const wqShuttle* shuttle, const char* material) {
    zkEntity* pilot = shuttle->GetPilot();
    // A shuttle without a pilot has nobody to show the overlay to, so the request is dropped.
    if (pilot != nullptr) {
        pilot->PostEventMS(&EV_Player_SetOverlayMaterial, 0, material, -1);
    }
}

}  // namespace

// ---------------------------------------------------------------- recharge

void wqShuttleRecharge::Spawn() {
    amountHealth = spawnArgs.GetInt("amounthealth", "0");
    amountPower = spawnArgs.GetInt("amountpower", "0");
}

void wqShuttleRecharge::EntityInside(zkEntity* entity) {
    // Wider than AcceptsEntity, which admits shuttles only; the calls below need no more than a
    // vehicle.
    if (entity == nullptr || !entity->IsType(wqVehicle::Type)) {
        return;
    }
    auto* vehicle = static_cast<wqVehicle*>(entity);
    // The amounts are given whole on each update and are not scaled by elapsed time.
    vehicle->GiveHealth(amountHealth);
    vehicle->GivePower(amountPower);
}

bool wqShuttleRecharge::AcceptsEntity(zkEntity* entity) { return IsShuttle(entity); }

void wqShuttleRecharge::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(amountHealth);
    savefile->WriteInt(amountPower);
}

void wqShuttleRecharge::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(amountHealth);
    savefile->ReadInt(amountPower);
}

// ---------------------------------------------------------------- disconnect

void wqShuttleDisconnect::EntityEntered(zkEntity* entity) {
    if (wqShuttle* shuttle = AsShuttle(entity); shuttle != nullptr) {
        shuttle->GetTractorBeam().SetAllowed(false);
    }
}

// Disabling the zone also ends here for its occupants, so a shuttle inside at that moment gets its
// beam permission back.
void wqShuttleDisconnect::EntityLeft(zkEntity* entity) {
    if (wqShuttle* shuttle = AsShuttle(entity); shuttle != nullptr) {
        shuttle->GetTractorBeam().SetAllowed(true);
    }
}

bool wqShuttleDisconnect::AcceptsEntity(zkEntity* entity) { return IsShuttle(entity); }

// ---------------------------------------------------------------- slingshot

void wqShuttleSlingshot::EntityInside(zkEntity* entity) {
    wqShuttle* shuttle = AsShuttle(entity);
    if (shuttle == nullptr) {
        return;
    }
    // A BoostFactor of 0.5 gives 127.5; without the key the boost is 0.
    shuttle->BoostForward(spawnArgs.GetFloat("BoostFactor", "0") * BOOST_SCALE);
    PostOverlay(shuttle, spawnArgs.GetString("mtr_speedView", ""));
}

void wqShuttleSlingshot::EntityLeft(zkEntity* entity) {
    if (const wqShuttle* shuttle = AsShuttle(entity); shuttle != nullptr) {
        PostOverlay(shuttle, "");
    }
}

bool wqShuttleSlingshot::AcceptsEntity(zkEntity* entity) { return IsShuttle(entity); }
