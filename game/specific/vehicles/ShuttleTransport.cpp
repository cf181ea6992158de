/*
 * Carries a shuttle that is docked to it, driven by the same zone reports as the other dock but
 * without a beam or a distance limit. Dock stores the handle, attaches the pulling force and
 * starts the thinking that Think needs to pull; Release undoes this. Unlocked, the shuttle is held
 * by the force alone, while locking also binds it to the transport at the shuttle point. The
 * handle is the link between these steps, so the order in which it is set and cleared matters.
 */
#include "game/specific/vehicles/ShuttleTransport.h"

#include "baselib/math/Angles.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/vehicles/Shuttle.h"

ZK_CLASS_DECLARATION(wqDock, wqShuttleTransport)
    ZK_EVENT(EV_WqLockVehicleInDock, wqShuttleTransport::LockVehicle)
    ZK_EVENT(EV_WqUnlockDock, wqShuttleTransport::Unlock)
    ZK_EVENT(EV_WqFadeOutTransporter, wqShuttleTransport::Event_FadeOutTransporter)
ZK_END_CLASS

void wqShuttleTransport::Spawn() {
    dockedShuttle = 0;
    occupantCount = 0;
    locked = false;
    ReadDockingTerms();
    allowFiring = spawnArgs.GetInt("allowFiring", "0") != 0;
    spawnArgs.GetVector("offset_shuttlepoint", "0 0 0", shuttlePointOffset);
    dockingForce.tension = spawnArgs.GetFloat("dockingforce", "0");
    // The target needs the offset read two lines earlier, as it is worked out from it.
    dockingForce.SetTarget(FramePoint(shuttlePointOffset));
    SetShaderParm(4, -static_cast<float>(gameLocal.time) / 1000.0f);
    SetShaderParm(5, 1.0f);
    // This parameter is 1 while the transport is free and 0 while it carries a shuttle or fades
    // out.
    SetShaderParm(6, 1.0f);
    StartSound("snd_fadein", SOUND_CHANNEL_ANY, 0, false, nullptr);
}

void wqShuttleTransport::Event_FadeOutTransporter() {
    SetShaderParm(4, -static_cast<float>(gameLocal.time) / 1000.0f);
    SetShaderParm(5, -1.0f);
    SetShaderParm(6, 0.0f);
    StartSound("snd_fadeout", SOUND_CHANNEL_ANY, 0, false, nullptr);
    // Removal is queued and not done here, which leaves the fade and its sound time to play.
    PostEventMS(&EV_ImmediateRemove, FADE_OUT_REMOVE_MS);
}

wqShuttle* wqShuttleTransport::GetDockedShuttle() const { return AsShuttle(gameLocal.EntityForHandle(dockedShuttle)); }

// ---------------------------------------------------------------------------
// What the zone reports

bool wqShuttleTransport::IsDockableVehicle(zkEntity* entity) {
    // Any visible shuttle will do; unlike the other dock, no definition name is compared.
    return AsShuttle(entity) != nullptr && !entity->IsHidden();
}

void wqShuttleTransport::EntityEntered(zkEntity* entity) {
    wqShuttle* shuttle = AsShuttle(entity);
    if (shuttle == nullptr) {
        return;
    }
    occupantCount++;
    // A shuttle without a pilot is only counted. If it is boarded inside the zone, EntityInside
    // docks it.
    if (shuttle->HasPilot()) {
        Dock(shuttle);
    }
}

void wqShuttleTransport::EntityInside(zkEntity* entity) {
    wqShuttle* shuttle = AsShuttle(entity);
    if (shuttle == nullptr) {
        return;
    }
    if (GetDockedShuttle() == nullptr && shuttle->HasPilot()) {
        Dock(shuttle);
    }
    // Tested after the docking above, so a shuttle gets its first refill in the same report that
    // docks it. Others in the zone get nothing.
    if (shuttle == GetDockedShuttle()) {
        shuttle->GiveHealth(amountHealth);
        shuttle->GivePower(amountPower);
    }
}

void wqShuttleTransport::EntityLeft(zkEntity* entity) {
    wqShuttle* shuttle = AsShuttle(entity);
    if (shuttle == nullptr) {
        return;
    }
    CountLeaving(occupantCount);
    // A locked shuttle stays docked even when the zone reports it gone.
    if (shuttle == GetDockedShuttle() && !locked) {
        Release();
    }
}

void wqShuttleTransport::ReleaseVehicle(wqVehicle* /*vehicle*/) {
    Release();
    CountLeaving(occupantCount);
}

// ---------------------------------------------------------------------------
// Carrying

void wqShuttleTransport::Dock(wqShuttle* shuttle) {
    // The first shuttle keeps the place; a second piloted one is ignored until the transport is
    // free.
    if (GetDockedShuttle() != nullptr) {
        return;
    }
    dockedShuttle = gameLocal.HandleOf(shuttle);
    dockingForce.SetEntity(shuttle, 0, vec3Zero);
    shuttle->SetDock(this);
    shuttle->NotifyDocked();
    StartSound("snd_getin", SOUND_CHANNEL_ANY, 0, false, nullptr);
    StartSound("snd_looper", CHANNEL_LOOPER, 0, false, nullptr);
    // Locking has to come after the handle is set, because LockVehicle finds the shuttle to bind
    // through it.
    if (lockOnEntry) {
        LockVehicle();
    }
    ActivateTargets(shuttle);
    BecomeActive(THINK_GENERAL);
    SetShaderParm(6, 0.0f);
}

void wqShuttleTransport::Release() {
    dockingForce.SetEntity(nullptr, 0, vec3Zero);
    // The shuttle is told while the handle still leads to it; after the handle is cleared it could
    // no longer be found.
    if (wqShuttle* shuttle = GetDockedShuttle()) {
        shuttle->SetDock(nullptr);
        shuttle->NotifyUndocked();
    }
    dockedShuttle = 0;
    StartSound("snd_getout", SOUND_CHANNEL_ANY, 0, false, nullptr);
    StopSound(CHANNEL_LOOPER, false);
    Unlock();
    BecomeInactive(THINK_GENERAL);
    SetShaderParm(6, 1.0f);
}

void wqShuttleTransport::LockVehicle() {
    locked = true;
    dockingForce.tension = spawnArgs.GetFloat("dockingforce_locked", "0");
    if (wqShuttle* shuttle = GetDockedShuttle()) {
        // The shuttle is moved to the shuttle point before it is bound, since binding keeps the
        // place it has at that moment. With no shuttle docked, only the flag and the tension
        // change.
        shuttle->SetOrigin(FramePoint(shuttlePointOffset));
        shuttle->Bind(this, false);
    }
}

void wqShuttleTransport::Unlock() {
    locked = false;
    dockingForce.tension = spawnArgs.GetFloat("dockingforce", "0");
    wqShuttle* shuttle = GetDockedShuttle();
    // An unlocked shuttle is held by the force and has no bind master, so there may be nothing to
    // undo.
    if (shuttle != nullptr && shuttle->GetBindMaster() != nullptr) {
        shuttle->Unbind();
    }
}

void wqShuttleTransport::AlignToVehicle(const zkMat3& vehicleAxis) {
    // Only the heading is taken over, so the transport stays level: a vehicle pitched by 30
    // degrees and heading 90 gives the angles 0, 90, 0.
    SetAxis(zkAngles(0.0f, vehicleAxis[0].ToYaw(), 0.0f).ToMat3());
}

void wqShuttleTransport::Think() {
    zkEntity::Think();
    if ((thinkFlags & THINK_GENERAL) != 0) {
        PullTowards(dockingForce, shuttlePointOffset);
    }
}

void wqShuttleTransport::ImmediateRemove() {
    // Unlocking comes first, while the handle is still set, so that a bound shuttle is found and
    // unbound before the transport is removed.
    if (locked) {
        Unlock();
    }
    if (GetDockedShuttle() != nullptr) {
        Release();
    }
    zkEntity::ImmediateRemove();
}

// ---------------------------------------------------------------------------
// Save and restore

void wqShuttleTransport::Save(zkSaveGame* savefile) const {
    savefile->WriteVec3(shuttlePointOffset);
    // The shuttle is saved as an object and not as a handle; Restore makes a handle from it again.
    // The order of the fields must be the same in both.
    savefile->WriteObject(GetDockedShuttle());
    savefile->WriteEmbeddedObject(dockingForce);
    savefile->WriteInt(occupantCount);
    savefile->WriteInt(amountHealth);
    savefile->WriteInt(amountPower);
    savefile->WriteBool(locked);
    savefile->WriteBool(lockOnEntry);
    savefile->WriteBool(canExitLocked);
    savefile->WriteBool(allowFiring);
}

void wqShuttleTransport::Restore(zkRestoreGame* savefile) {
    savefile->ReadVec3(shuttlePointOffset);
    wqShuttle* shuttle = nullptr;
    savefile->ReadObject(shuttle);
    dockedShuttle = gameLocal.HandleOf(shuttle);
    savefile->ReadEmbeddedObject(dockingForce);
    savefile->ReadInt(occupantCount);
    savefile->ReadInt(amountHealth);
    savefile->ReadInt(amountPower);
    savefile->ReadBool(locked);
    savefile->ReadBool(lockOnEntry);
    savefile->ReadBool(canExitLocked);
    savefile->ReadBool(allowFiring);
    // The count only goes up from zero and down as shuttles leave, so a negative one means that
    // the saved data is bad.
    if (occupantCount < 0) {
        savefile->Error("shuttle transport '%s' counts %d shuttles", GetName(), occupantCount);
    }
}
