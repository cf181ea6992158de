/*
 * Moves an entity along its animation's root motion on behalf of a passenger bound to it, and
 * removes itself once that job is over. Spawn swaps the entity's physics for the embedded delta
 * physics and queues the "move" cycle; SetPassenger then gives the carrier the passenger's shape,
 * contents and clip mask, so that it sweeps as the passenger would. Think hands the scaled root
 * motion to the delta physics before the base class's Think runs, and Collide lets the passenger
 * decide whether a hit ends the flight. The passenger is kept as a handle, and hadPassenger
 * separates a carrier that lost its passenger from one still waiting.
 */
#include "game/specific/anim/AnimCarrier.h"

#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/projectiles/Projectile.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/clip/ClipModel.h"
#include "game/specific/entity/GameEvents.h"
#include "renderer/material/ContentsFlags.h"

namespace {

constexpr float SPAWN_LIFT = 0.25f;
// A carrier needs a shape to sweep; one without a clip model of its own gets this box.
const zkBounds FALLBACK_BOX(zkVec3(-1.0f, -1.0f, -1.0f), zkVec3(1.0f, 1.0f, 1.0f));

bool SpawnFlagOf(const zkDict& args, const char* key, const char* defaultText) {
    bool value = false;
    args.GetBool(key, defaultText, value);
    return value;
}

}  // namespace

ZK_CLASS_DECLARATION(wqAnimatedEntity, wqAnimDriven)
    ZK_EVENT(EV_WqPlayCycle, wqAnimDriven::Event_PlayCycle)
ZK_END_CLASS

wqAnimDriven::wqAnimDriven() : deltaScale(1.0f, 1.0f, 1.0f) {}

// The delta physics puts the entity's default physics back when it is destroyed.
wqAnimDriven::~wqAnimDriven() = default;

void wqAnimDriven::Spawn() {
    passenger = 0;
    hadPassenger = false;
    spawnTime = gameLocal.time;
    animator.SetOptionFlag(true);
    deltaPhysics.SetSelf(this);

    zkPhysics* previous = GetPhysics();
    const bool solid = SpawnFlagOf(spawnArgs, "solid", "0");
    entityFlags.takedamage = solid;
    // A solid carrier's own shape keeps the contents it was spawned with; only the physics it leaves behind
    // turns solid. A non-solid one empties that physics first, so its own shape is empty too.
    if (!solid) {
        previous->SetContents(0);
    }
    if (previous->GetClipModel() != nullptr) {
        // The copy is taken between the two contents changes on purpose: after a non-solid
        // carrier's shape is emptied, but before a solid one's old physics turns solid. Moving it
        // changes which contents the carrier sweeps with.
        deltaPhysics.SetClipModel(new zkClipModel(previous->GetClipModel()), 1.0f);
    } else {
        deltaPhysics.SetClipBox(FALLBACK_BOX, 1.0f);
    }
    if (solid) {
        previous->SetContents(CONTENTS_SOLID);
    } else {
        previous->UnlinkClip();
        // Without a shape of its own the physics left behind holds the clip world's shared default box, which the
        // emptying above does not reach: the copy is emptied itself.
        deltaPhysics.SetContents(0);
    }
    deltaPhysics.SetOrigin(previous->GetOrigin() + zkVec3(0.0f, 0.0f, SPAWN_LIFT));
    // Comes after the shape and origin have been read from the previous physics; from here on
    // GetPhysics answers with the delta physics.
    SetPhysics(&deltaPhysics);

    const int initial = animator.GetAnim("initial");
    if (initial != 0) {
        animator.PlayAnim(ANIMCHANNEL_ALL, initial, gameLocal.time, 0);
        const zkAnimBlend* blend = animator.CurrentAnim(ANIMCHANNEL_ALL);
        // The delay is what remains of the initial anim, so the cycle starts as it ends: begun at
        // 5000 and ending at 5800, it waits 800 ms.
        PostEventMS(&EV_WqPlayCycle, blend->GetEndTime() - gameLocal.time, ANIMCHANNEL_ALL, "move");
    } else {
        PostEventMS(&EV_WqPlayCycle, 0, ANIMCHANNEL_ALL, "move");
    }
    DrawDeltaScale();
    BecomeActive(THINK_TICKER);
}

void wqAnimDriven::DrawDeltaScale() {
    const float low = spawnArgs.GetFloat("delta_scale_min", "1.0");
    const float high = spawnArgs.GetFloat("delta_scale_max", "1.0");
    if (low == 1.0f && high == 1.0f) {
        deltaScale.Set(1.0f, 1.0f, 1.0f);
        return;
    }
    // The draw lies in [0, 1), so a maximum above 1 is never reached.
    for (int i = 0; i < 3; i++) {
        const float draw = gameLocal.RandomFraction();
        deltaScale[i] = draw < low ? low : (draw > high ? high : draw);
    }
}

void wqAnimDriven::Save(zkSaveGame* savefile) const {
    savefile->WriteEmbeddedObject(deltaPhysics);
    savefile->WriteInt(passenger);
    savefile->WriteInt(spawnTime);
    savefile->WriteBool(hadPassenger);
}

void wqAnimDriven::Restore(zkRestoreGame* savefile) {
    savefile->ReadEmbeddedObject(deltaPhysics);
    savefile->ReadInt(passenger);
    savefile->ReadInt(spawnTime);
    savefile->ReadBool(hadPassenger);
    // The physics in use is the embedded member, so the entity must be pointed at it again after
    // its state is read.
    SetPhysicsPointer(&deltaPhysics);
    DrawDeltaScale();
}

zkEntity* wqAnimDriven::GetPassenger() const { return gameLocal.EntityForHandle(passenger); }

void wqAnimDriven::Event_PlayCycle(int channel, const char* animName) {
    const int anim = animator.GetAnim(animName);
    if (anim != 0) {
        // The game's cycle: a "move" with numbered variants rotates among them as each pass ends.
        animator.CycleAnim(channel, anim, gameLocal.time, 0, nullptr);
    }
}

// Takes over the passenger's collision setup and then binds it. A null entity is ignored, though
// while another passenger rides it still draws the warning.
void wqAnimDriven::SetPassenger(zkEntity* ent, bool takePose) {
    if (zkEntity* current = GetPassenger()) {
        gameLocal.Warning("Error: wqAnimDriven::SetPassenger tried to add passenger %s but already had %s\n",
                          ent != nullptr ? ent->GetName() : "NULL", current->GetName());
        return;
    }
    if (ent == nullptr) {
        return;
    }
    passenger = gameLocal.HandleOf(ent);
    hadPassenger = true;
    entityFlags.takedamage = true;
    const zkPhysics* riding = ent->GetPhysics();
    // A passenger without a shape leaves the carrier its own one, which still receives the
    // passenger's contents and clip mask below.
    if (riding->GetClipModel() != nullptr) {
        GetPhysics()->SetClipModel(new zkClipModel(riding->GetClipModel()), 1.0f);
    }
    GetPhysics()->SetContents(riding->GetContents());
    GetPhysics()->SetClipMask(riding->GetClipMask());
    // The carrier goes to the passenger before the bind; moved afterwards, it would drag the bound
    // passenger along.
    if (takePose) {
        SetOrigin(riding->GetOrigin());
        SetAxis(riding->GetAxis());
    }
    ent->Bind(this, true);
}

void wqAnimDriven::Think() {
    if (GetPassenger() != nullptr) {
        zkVec3 delta;
        // The window is a fixed 16 ms that ends now, whatever the real length of the frame.
        animator.GetOriginDelta(gameLocal.time - DELTA_WINDOW_MS, gameLocal.time, delta);
        const zkMat3& axis = GetPhysics()->GetAxis();
        // The delta is in the carrier's own space and the axis rows are its directions in the
        // world. Turned 90 degrees left, axis[0] is (0, 1, 0), so 4 units forward become (0, 4,
        // 0). Scaling follows the turn, so a y scale of 0.5 makes that 2 units.
        zkVec3 world = delta.x * axis[0] + delta.y * axis[1] + delta.z * axis[2];
        world.x *= deltaScale.x;
        world.y *= deltaScale.y;
        world.z *= deltaScale.z;
        deltaPhysics.SetDelta(world);
        wqAnimatedEntity::Think();
        return;
    }
    // The handle no longer finds an entity although one once rode: the passenger is gone, so the
    // carrier goes too.
    if (hadPassenger) {
        PostEventMS(&EV_ImmediateRemove, 0);
        return;
    }
    if (gameLocal.time - spawnTime > PASSENGER_WAIT_MS) {
        PostEventMS(&EV_ImmediateRemove, 0);
        gameLocal.Warning("wqAnimDriven %s existed for a second w/out a passenger.  Removing.", GetName());
    }
}

void wqAnimDriven::UpdateAnimation() {
    if ((thinkFlags & THINK_ANIMATE) == 0 || animator.ModelHandle() == nullptr) {
        return;
    }
    // A hidden carrier skips servicing its anims but still refreshes its visuals while one is
    // playing.
    if (!IsHidden()) {
        animator.ServiceAnims(gameLocal.previousTime, gameLocal.time);
    }
    if (animator.IsAnimating(gameLocal.time)) {
        RefreshVisuals();
        animator.ClearForceUpdate();
    }
}

bool wqAnimDriven::Collide(const traceResult_t& trace, const zkVec3& velocity) {
    zkEntity* riding = GetPassenger();
    // A passenger that answers false has not ended its flight, so the carrier keeps it and stays
    // as it is.
    if (riding != nullptr && !riding->Collide(trace, velocity)) {
        return false;
    }
    if (riding != nullptr) {
        riding->Unbind();
    }
    // Removal is only posted, so the carrier exists a little longer. Emptying and unlinking its
    // shape and refusing damage keep it from being hit meanwhile.
    entityFlags.takedamage = false;
    GetPhysics()->SetContents(0);
    GetPhysics()->UnlinkClip();
    animator.ClearAllAnims(gameLocal.time, 0);
    PostEventMS(&EV_ImmediateRemove, 0);
    return true;
}

// With "projectile_collision" on, the default, each hit counts. With it off, a hit counts only on
// an existing entity that is not a projectile; an empty slot or an index out of range is refused.
bool wqAnimDriven::AllowCollision(const traceResult_t& trace) {
    if (SpawnFlagOf(spawnArgs, "projectile_collision", "1")) {
        return true;
    }
    const int hit = trace.c.entityNum;
    zkEntity* ent = hit >= 0 && hit < MAX_GENTITIES ? gameLocal.entities[hit] : nullptr;
    return ent != nullptr && !ent->IsType(zkProjectile::Type);
}
