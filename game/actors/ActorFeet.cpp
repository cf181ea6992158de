// An actor's feet and seat: footstep and landing sounds by the matter
// underfoot, footprint decals, and getting into and out of a vehicle as its
// pilot.

#include "game/actors/Actor.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/Physics.h"
#include "game/specific/rails/RailShuttle.h"
#include "game/specific/vehicles/Vehicle.h"
#include "renderer/material/Material.h"

namespace {

// Turns ground contacts and landings into sounds by matter, stamps footprint decals, and moves the
// actor into and out of a pilot's seat. Footstep picks a contact and hands it on as a trace, and
// the landing path shares the surface filter and the force-field push with it. EnterVehicle does
// its checks and changes the actor's state before TakeSeat attaches, places and binds him, and
// ExitVehicle undoes that state. Both go through the vehicle interface, whose piloting state is
// what InVehicle reports.
constexpr int MATTER_FORCEFIELD = 11;
constexpr int SOUND_CHANNEL_LANDING = 10;
constexpr float FOOTPRINT_DEPTH = 8.0f;
// The pilot's box stays this far inside the vehicle's bounds on every side.
constexpr float PILOT_BOX_INSET = 20.0f;
// A hidden pilot turns invisible once the boarding animation has had time to play.
constexpr int HIDE_PILOT_DELAY_MS = 1000;
const char* const INVISIBLE_SKIN = "skins/invisible";

// A null material counts as not silent. Landings rely on that, while footsteps reject a null
// material themselves before asking.
bool SilentSurface(const zkMaterial* material) {
    return material != nullptr && (MaterialSurfaceFlags(material) & SURF_NOSTEPS) != 0;
}

// A step on a force field pushes the field straight back along the contact.
void PushForceField(zkActor* actor, zkEntity* field, const contactPoint_t& contact) {
    // The contact normal points away from the field, so its negative drives the impulse into the
    // field at the point touched.
    field->ApplyImpulse(actor, 0, contact.point, -contact.normal);
}

bool HidesPilot(const zkEntity* vehicle) { return DictBool(vehicle->spawnArgs, "hidepilot", "0"); }

}  // namespace

// ---- footsteps and landings ----

void zkActor::Footstep() {
    const zkPhysics* body = GetPhysics();
    for (int i = 0; i < body->GetNumContacts(); i++) {
        const contactPoint_t& contact = body->GetContact(i);
        // Contacts with walls or other things that don't carry the actor are passed over. The
        // first ground contact ends the search, so standing on two entities still gives one sound.
        if (!body->IsGroundEntity(contact.entityNum)) {
            continue;
        }
        // The sound code takes a trace, so the contact is wrapped in an otherwise zeroed one; only
        // its contact part carries information.
        traceResult_t trace{};
        trace.c = contact;
        PlayFootstepSoundMatter(trace);
        return;
    }
}

void zkActor::PlayFootstepSoundMatter(const traceResult_t& trace) {
    if (trace.c.material == nullptr || SilentSurface(trace.c.material)) {
        return;
    }
    const int matter = gameLocal.GetMatterTypeForTrace(trace, "zkActor::PlayFootstepSoundMatter");
    // The push comes on top of the footstep sound, not instead of it: a force field still plays
    // the sound for its own matter.
    if (matter == MATTER_FORCEFIELD) {
        zkEntity* field = gameLocal.GetTraceEntity(trace);
        if (field != nullptr) {
            PushForceField(this, field, trace.c);
        }
    }
    StartSound(gameLocal.MatterKey("snd_footstep", matter), SOUND_CHANNEL_BODY3, 0, false, nullptr);
}

bool zkActor::PlayCrashLandSound(const traceResult_t& trace, float volume) {
    if (SilentSurface(trace.c.material)) {
        return false;
    }
    zkEntity* hit = gameLocal.GetTraceEntity(trace);
    const int matter = gameLocal.GetMatterType(hit, trace.c.material, "zkActor::PlayCrashLandSound");
    // The field is pushed before the volume is looked at, so a landing too soft to be heard still
    // disturbs it. A silent surface has already returned by then and pushes nothing.
    if (matter == MATTER_FORCEFIELD && hit != nullptr) {
        PushForceField(this, hit, trace.c);
    }
    if (volume <= 0.0f) {
        return false;
    }
    const bool started =
        StartSound(gameLocal.MatterKey("snd_land", matter), SOUND_CHANNEL_LANDING, 0, false, nullptr);
    // The volume is changed only if a sound really started. A landing on a force field keeps the
    // volume its sound started with.
    if (started && matter != MATTER_FORCEFIELD) {
        SetSoundVolume(volume, SOUND_CHANNEL_ANY);
    }
    return started;
}

// Gives the velocity as seen from whatever was hit, through the caller's own variable. Falling at
// -300 onto a lift that sinks at -100 yields -200, so the landing counts as softer than the raw
// speed suggests.
zkVec3& zkActor::ComputeRelativeVelocity(zkVec3& out, const zkVec3& velocity, const traceResult_t& trace) const {
    out = velocity;
    // A fraction of 1 means the trace ran its full length without hitting anything, so there is no
    // motion to subtract.
    if (trace.fraction == 1.0f) {
        return out;
    }
    const zkEntity* hit = gameLocal.GetTraceEntity(trace);
    if (hit != nullptr && hit->GetPhysics() != nullptr) {
        out = velocity - hit->GetPhysics()->GetLinearVelocity();
    }
    return out;
}

// ---- footprints ----

void zkActor::PlaceLeftFootprint() { PlaceFootprint("footstep_bone_left", "mtr_decal_footstep_left"); }

void zkActor::PlaceRightFootprint() { PlaceFootprint("footstep_bone_right", "mtr_decal_footstep_right"); }

// Decals are opt-in through the spawn arguments and need ground contact. The named bone gives the
// position; without a bone name the mark goes under the actor's origin. The projection runs
// straight down the world's z axis.
void zkActor::PlaceFootprint(const char* boneKey, const char* materialKey) {
    const zkPhysics* body = GetPhysics();
    if (body == nullptr || !body->HasGroundContacts() || !DictBool(spawnArgs, "use_footstep_decals", "0")) {
        return;
    }
    zkVec3 position = body->GetOrigin();
    const char* bone = spawnArgs.GetString(boneKey, "");
    if (bone[0] != '\0') {
        zkMat3 axis;
        GetJointWorldTransformByName(bone, position, axis);
    }
    gameLocal.ProjectDecal(position, zkVec3(0.0f, 0.0f, -1.0f), FOOTPRINT_DEPTH, false,
                           spawnArgs.GetFloat("decal_footstep_size", "32"), spawnArgs.GetString(materialKey, ""),
                           0.0f);
}

// ---- piloting ----

void zkActor::EnterVehicle(zkEntity* vehicleEnt) {
    // A pilot keeps to the vehicle he is in: taking a second would leave the first holding his interface.
    if (vehicleInterface == nullptr || vehicleEnt == nullptr || !vehicleEnt->IsType(wqVehicle::Type) || InVehicle()) {
        return;
    }
    auto* vehicle = static_cast<wqVehicle*>(vehicleEnt);
    // A client skips the question whether the vehicle accepts him and goes straight on to
    // boarding.
    if (!gameLocal.isClient && !vehicle->WillAcceptPilot(this)) {
        return;
    }
    entityFlags.noRemoveWhenUnbound = true;
    SetPilotExposed(false);
    if (HidesPilot(vehicle)) {
        // The skin change is delayed, so it can still be pending when the pilot leaves;
        // ExitVehicle cancels it for that reason.
        PostEventMS(&EV_SetSkin, HIDE_PILOT_DELAY_MS, INVISIBLE_SKIN);
        if (zkAFAttachment* headEnt = GetHeadEntity(); headEnt != nullptr) {
            headEnt->PostEventMS(&EV_SetSkin, HIDE_PILOT_DELAY_MS, INVISIBLE_SKIN);
        }
    }
    if (vehicleVar != nullptr) {
        *vehicleVar = 1;
    }
    animPrefix = vehicle->spawnArgs.GetString("pilotanim", "");
    SetAnimState(ANIMCHANNEL_LEGS, "Legs_Vehicle", 0);
    SetAnimState(ANIMCHANNEL_TORSO, "Torso_Vehicle", 0);
    // Leg placement on the ground has no meaning in a seat. It stays off until ExitVehicle enables
    // it again.
    walkIK.DisableAll();
    TakeSeat(vehicle);
}

void zkActor::TakeSeat(wqVehicle* vehicle) {
    vehicleInterface->AttachToVehicle(vehicle, this);
    // Seat position and axis start as the actor's own, then the interface is asked for the
    // pilot's. The actor is moved there before he is bound, so the binding starts from the seat.
    zkVec3 seat = GetPhysics()->GetOrigin();
    zkMat3 seatAxis = GetPhysics()->GetAxis();
    vehicleInterface->GetPilotPosition(seat);
    vehicleInterface->GetPilotAxis(seatAxis);
    SetOrigin(seat);
    SetAxis(seatAxis);
    // In a rail shuttle the pilot is bound to the turret rather than to the hull. If the shuttle
    // has no turret he is not bound at all.
    if (vehicle->IsType(wqRailShuttle::Type)) {
        zkEntity* turret = static_cast<wqRailShuttle*>(vehicle)->GetTurret();
        if (turret != nullptr) {
            Bind(turret, false);
        }
    } else {
        Bind(vehicle, true);
    }
    const zkBounds& bounds = vehicle->GetPhysics()->GetBounds();
    // Bounds that are all zero give no box to build, and the actor keeps his clip model. Otherwise
    // the box shrinks on both ends of each axis: a vehicle reaching from -100 to 100 gives a pilot
    // box from -80 to 80.
    if (bounds.min != vec3Zero || bounds.max != vec3Zero) {
        const zkVec3 inset(PILOT_BOX_INSET, PILOT_BOX_INSET, PILOT_BOX_INSET);
        zkTraceModel trm;
        trm.SetupBox(zkBounds(bounds.min + inset, bounds.max - inset));
        GetPhysics()->SetClipModel(new zkClipModel(trm), 1.0f, 0, true);
    }
    // Clearing the contents comes after the possible swap, so it applies to whichever clip model
    // is now in place.
    GetPhysics()->SetContents(0, -1);
}

void zkActor::ExitVehicle(zkEntity* vehicle) {
    Unbind();
    zkAFAttachment* headEnt = GetHeadEntity();
    if (gameLocal.isClient || (vehicle != nullptr && HidesPilot(vehicle))) {
        // Without the cancel, a pilot who leaves within the delay would turn invisible after he is
        // already out. The head has its own pending event and needs its own cancel.
        CancelEvents(&EV_SetSkin);
        SetSkin(nullptr);
        if (headEnt != nullptr) {
            headEnt->CancelEvents(&EV_SetSkin);
            headEnt->SetSkin(nullptr);
        }
    }
    if (vehicleInterface != nullptr) {
        vehicleInterface->ReleaseVehicle();
    }
    if (vehicleVar != nullptr) {
        *vehicleVar = 0;
    }
    animPrefix = "";
    SetPilotExposed(true);
    BecomeActive(THINK_PHYSICS);
    walkIK.EnableAll();
    // Replaces the box that TakeSeat may have installed with the actor's normal body model.
    CreateBodyClipModel();
    PostEventMS(&EV_ResetGravity, 0);
    UpdateVisuals();
}

// A pilot takes no damage and casts no shadow, nor does its head.
void zkActor::SetPilotExposed(bool exposed) {
    entityFlags.takedamage = exposed;
    renderEntity.castsNoShadow = !exposed;
    // The head is an entity of its own with its own damage flag and render entity, so changing
    // only the body would leave it open to hits and casting a shadow.
    zkAFAttachment* headEnt = GetHeadEntity();
    if (headEnt != nullptr) {
        headEnt->entityFlags.takedamage = exposed;
        headEnt->GetRenderEntity()->castsNoShadow = !exposed;
    }
}

bool zkActor::InVehicle() const { return vehicleInterface != nullptr && vehicleInterface->IsPiloting(); }
