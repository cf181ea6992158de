/*
 * Holds at most one entity at the controller's origin, either bound to it as a rider or pulled to
 * it by a force. Attach refuses while something is held, Think renews the pull or the player's
 * orientation, and Detach undoes the hold and also runs on destruction. The tractor flag decides
 * where the held entity's handle lives, in the force or in this object, so it must be set before
 * either is filled. Actors get further treatment on both ways, through a script flag, animation
 * states and hooks.
 */
#include "game/specific/hands/BindController.h"

#include "game/actors/AFEntity.h"
#include "game/actors/Actor.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/ScriptTypes.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/hands/Hand.h"
#include "game/specific/player/Player.h"

namespace {

constexpr int STATE_BLEND_FRAMES = 4;
// Floor for the converge time, which keeps it above zero at full tension.
constexpr float MIN_CONVERGE_FACTOR = 0.02f;
constexpr float CONVERGE_SCALE = 5.0f;

bool IsGamePlayer(const zkEntity* ent) { return ent != nullptr && ent->IsType(wqPlayer::Type); }

}  // namespace

ZK_CLASS_DECLARATION(zkEntity, wqBindController)
    ZK_EVENT(EV_WqBindattach, wqBindController::Event_BindAttach)
    ZK_EVENT(EV_WqBinddrop, wqBindController::Event_BindDrop)
    ZK_EVENT(EV_WqBindattachbody, wqBindController::Event_BindAttachBody)
ZK_END_CLASS

wqBindController::~wqBindController() { Detach(); }

void wqBindController::Spawn() {
    boundEntity = 0;
    bindHand = 0;
    tractorMode = false;
    hangId = 0;
    orientPlayer = DictBool(spawnArgs, "orientplayer", "0");
    boundAnimPrefix = spawnArgs.GetString("boundanim", "");
    handDefName = spawnArgs.GetString("def_hand", "");
    yawLimit = spawnArgs.GetFloat("yawlimit", "180");
    pitchLimit = spawnArgs.GetFloat("pitchlimit", "75");
    SetTension(spawnArgs.GetFloat("tension", "0.01"));
}

// Restore reads these fields in exactly this order, so a change here needs the same change there.
// The hand goes out as an object and is turned back into a handle on loading, while the bound
// entity is written as the handle itself.
void wqBindController::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(boundEntity);
    savefile->WriteObject(GetBindHand());
    savefile->WriteBool(tractorMode);
    savefile->WriteBool(orientPlayer);
    savefile->WriteEmbeddedObject(force);
    savefile->WriteString(boundAnimPrefix.c_str());
    savefile->WriteString(handDefName.c_str());
    savefile->WriteFloat(yawLimit);
    savefile->WriteFloat(pitchLimit);
    savefile->WriteInt(hangId);
}

void wqBindController::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(boundEntity);
    wqHand* hand = nullptr;
    savefile->ReadObject(hand);
    bindHand = gameLocal.HandleOf(hand);
    savefile->ReadBool(tractorMode);
    savefile->ReadBool(orientPlayer);
    savefile->ReadEmbeddedObject(force);
    savefile->ReadString(boundAnimPrefix);
    savefile->ReadString(handDefName);
    savefile->ReadFloat(yawLimit);
    savefile->ReadFloat(pitchLimit);
    savefile->ReadInt(hangId);
}

// Resolved and type-checked on each call, since the hand can be removed elsewhere. Callers must
// expect null even after a hand was given.
wqHand* wqBindController::GetBindHand() const {
    zkEntity* ent = gameLocal.EntityForHandle(bindHand);
    return ent != nullptr && ent->IsType(wqHand::Type) ? static_cast<wqHand*>(ent) : nullptr;
}

// Asks only the holder that the current mode uses; reading the other one could make an occupied
// controller look free.
zkEntity* wqBindController::GetBoundEntity() const {
    return gameLocal.EntityForHandle(tractorMode ? force.GetEntityHandle() : boundEntity);
}

// Takes effect at the next Attach. A player already held keeps the limits copied to it when it was
// attached.
void wqBindController::SetBindParms(const char* animPrefix, const char* handDef, float yaw, float pitch) {
    boundAnimPrefix = animPrefix;
    handDefName = handDef;
    yawLimit = yaw;
    pitchLimit = pitch;
}

void wqBindController::SetTension(float tension) {
    // Higher tension gives a shorter converge time: 0.01 gives 0.99 * 5 = 4.95, and 1 gives 0,
    // which is raised to 0.02. Values above 1 come out negative and end at the same floor.
    const float converge = (1.0f - tension) * CONVERGE_SCALE;
    force.SetConvergeTime(converge > MIN_CONVERGE_FACTOR ? converge : MIN_CONVERGE_FACTOR);
    // The spring constant is read here only, so a later change of the variable reaches the force
    // at the next SetTension call.
    force.tension = tension * g_springConstant.GetFloat();
}

void wqBindController::SetBoundFlag(zkEntity* actor, bool bound) {
    uint8_t* flag = actor->scriptObject.GetVariable("AI_BOUND", KIND_BOOLEAN);
    if (flag != nullptr) {
        *flag = bound ? 1 : 0;
    }
}

void wqBindController::OrientPlayer(wqPlayer* player, const zkVec3& origin, const zkMat3& axis) {
    // Read before the player is moved and turned, and put back last, so the player goes on looking
    // the same way relative to its new orientation.
    const zkAngles localAngles = player->GetLocalViewAngles();
    // A player held here is placed relative to this controller, not at the world point's coordinates.
    zkVec3 placement;
    player->GetLocalCoordinates(placement, origin);
    player->SetOrigin(placement);
    player->SetOrientation(axis);
    player->SetLocalViewAngles(localAngles);
}

// ---------------------------------------------------------------------------
// Attaching

void wqBindController::Attach(zkEntity* ent, bool tractor, int bodyId, const zkVec3& offset) {
    // The first entity keeps its place: a second Attach is ignored until Detach has run.
    if (GetBoundEntity() != nullptr || ent == nullptr) {
        return;
    }
    tractorMode = tractor;
    if (tractorMode) {
        force.SetEntity(ent, bodyId, offset);
        force.SetTarget(GetPhysics()->GetOrigin());
        // An entity with "stable_tractor" set has the controller as the force's reference entity;
        // otherwise any earlier reference is cleared.
        force.SetReferenceEntity(DictBool(ent->spawnArgs, "stable_tractor", "0") ? this : nullptr);
        // The pull is applied from Think, so the controller has to be made active or the force
        // would never be evaluated.
        BecomeActive(THINK_GENERAL);
    } else {
        AttachRider(ent);
    }
    // Applies to both modes, so a single player caught by the tractor also gets the view limits
    // and the hand.
    if (IsGamePlayer(ent) && !gameLocal.isMultiplayer) {
        GivePlayerLimitsAndHand(static_cast<wqPlayer*>(ent));
    }
    // Players in multiplayer and actors too heavy for the tractor are still held, but skip the
    // bound flag, the bound animations and the hook.
    const bool playerInMultiplayer = gameLocal.isMultiplayer && IsGamePlayer(ent);
    if (ent->IsType(zkActor::Type) && !ent->entityFlags.tooHeavyForTractor && !playerInMultiplayer) {
        BindActor(ent);
    }
    // Set on every attach, so the value of an earlier entity does not linger when the new one is
    // not an articulated figure.
    hangId = ent->IsType(zkAFEntity_Base::Type) ? ent->spawnArgs.GetInt("hangID", "0") : 0;
}

void wqBindController::AttachRider(zkEntity* ent) {
    boundEntity = gameLocal.HandleOf(ent);
    const zkVec3& origin = GetPhysics()->GetOrigin();
    ent->SetOrigin(origin);
    if (IsGamePlayer(ent) && orientPlayer) {
        OrientPlayer(static_cast<wqPlayer*>(ent), origin, GetPhysics()->GetAxis());
    } else {
        ent->SetAxis(GetPhysics()->GetAxis());
    }
    // Binding comes last, once the entity stands at the controller's origin and axis, so that this
    // placement is what the bind holds.
    ent->Bind(this, false);
}

void wqBindController::GivePlayerLimitsAndHand(wqPlayer* player) {
    player->boundYawLimit = yawLimit;
    player->boundPitchLimit = pitchLimit;
    // Only the yaw limit switches the view limiting on; a narrow pitch limit with full yaw leaves
    // it off.
    player->boundViewLimited = yawLimit < wqPlayer::FULL_BOUND_YAW_LIMIT;
    // Clients and controllers without a hand definition stop here, with the view limits already in
    // place.
    if (gameLocal.isClient || handDefName.Length() == 0) {
        return;
    }
    // Any earlier hand is taken down first, because its handle is about to be overwritten and
    // nothing here could reach it afterwards.
    if (GetBindHand() != nullptr) {
        GetBindHand()->RemoveHand();
    }
    bindHand = gameLocal.HandleOf(wqHand::AddHand(player, handDefName.c_str(), false));
}

void wqBindController::BindActor(zkEntity* ent) {
    auto* actor = static_cast<zkActor*>(ent);
    SetBoundFlag(actor, true);
    // A dead actor keeps its current animation but still gets the flag and the hook. For a living
    // one the prefix is sent first, so it is in place when the bound states start.
    if (actor->health > 0) {
        const zkEventDef* setPrefix = zkEventDef::FindEvent("setAnimPrefix");
        if (setPrefix != nullptr) {
            actor->ProcessEvent(setPrefix, boundAnimPrefix.c_str());
        }
        actor->SetAnimState(ANIMCHANNEL_LEGS, "Legs_Bound", STATE_BLEND_FRAMES);
        actor->SetAnimState(ANIMCHANNEL_TORSO, "Torso_Bound", STATE_BLEND_FRAMES);
    }
    // The actor's hook for being held (a single-player game player puts its weapon out of sight).
    actor->ActorHook173();
}

// ---------------------------------------------------------------------------
// Detaching

void wqBindController::Detach() {
    zkEntity* ent = GetBoundEntity();
    // Makes a repeated Detach, or the one from the destructor, end here when nothing is held.
    if (ent == nullptr) {
        return;
    }
    if (IsGamePlayer(ent)) {
        ReleasePlayer(static_cast<wqPlayer*>(ent));
    }
    if (ent->IsType(zkActor::Type)) {
        SetBoundFlag(ent, false);
        // The actor's hook for being let go (the game player's weapon shows again).
        static_cast<zkActor*>(ent)->ActorHook174();
    }
    // A pulled entity was never bound, so it is let go as it stands, with no unbinding and no axis
    // reset. The mode stays set, and GetBoundEntity goes on asking the force, which now has no
    // entity.
    if (tractorMode) {
        force.SetEntity(nullptr, 0, vec3Zero);
        return;
    }
    ent->Unbind();
    // The rider took the controller's axis when attached, so it is set upright again once free.
    ent->SetAxis(mat3Identity);
    if (IsGamePlayer(ent) && orientPlayer) {
        OrientPlayer(static_cast<wqPlayer*>(ent), GetPhysics()->GetOrigin(), mat3Identity);
    }
    boundEntity = 0;
}

void wqBindController::ReleasePlayer(wqPlayer* player) {
    player->boundViewLimited = false;
    // Multiplayer has to put the player back to idle here. BindActor skips multiplayer players, so
    // this does not mirror a step of its own.
    if (gameLocal.isMultiplayer) {
        SetBoundFlag(player, false);
        player->SetAnimState(ANIMCHANNEL_TORSO, "Torso_Idle", STATE_BLEND_FRAMES);
        player->SetAnimState(ANIMCHANNEL_LEGS, "Legs_Idle", STATE_BLEND_FRAMES);
    }
    if (GetBindHand() != nullptr) {
        GetBindHand()->RemoveHand();
    }
    bindHand = 0;
}

// ---------------------------------------------------------------------------
// Per frame and events

void wqBindController::Think() {
    zkEntity::Think();
    zkEntity* ent = GetBoundEntity();
    if (ent == nullptr) {
        return;
    }
    if (tractorMode) {
        // The target is renewed before each evaluation, so a moving controller draws the entity
        // along with it.
        force.SetTarget(GetPhysics()->GetOrigin());
        force.Evaluate(gameLocal.time);
    } else if (IsGamePlayer(ent) && orientPlayer) {
        // Binding alone does not keep a player's orientation here; it is set again every frame to
        // follow the controller as it turns.
        OrientPlayer(static_cast<wqPlayer*>(ent), GetPhysics()->GetOrigin(), GetPhysics()->GetAxis());
    }
}

void wqBindController::Event_BindAttach(zkEntity* ent, int tractor) { Attach(ent, tractor != 0, 0, vec3Zero); }

void wqBindController::Event_BindDrop() { Detach(); }

// The body number matters only for the tractor, since a rider is bound as a whole.
void wqBindController::Event_BindAttachBody(zkEntity* ent, int tractor, int bodyId) {
    Attach(ent, tractor != 0, bodyId, vec3Zero);
}
