// How hunters team up and read the fight: pairing with a partner, waking
// a backup squad, counting whether the enemy closes in or falls back,
// whether the enemy can see the hunter or sits in a docked vehicle, opening
// an escape portal, following the enemy through a portal, and which
// reactions of the world are worth the trip.

#include "framework/TraceResult.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "game/commands/SpawnCommands.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/Physics.h"
#include "game/script/Thread.h"
#include "game/specific/monsters/hunter/Hunter.h"
#include "game/specific/reactions/Reaction.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "game/specific/vehicles/Vehicle.h"
#include "renderer/material/ContentsFlags.h"

namespace {
// Solid, monster clip, body, forcefield and hunter clip.
constexpr int SEE_MASK = CONTENTS_MASK_MONSTER_SOLID;
// Compared with squared distances, so it stands for about 3162 units. It must stay above
// PAIR_RANGE_SQR, or it would shorten the pairing range.
constexpr float NO_PARTNER_YET = 9999999.0f;
constexpr float TRAVEL_RATIO_LIMIT = 2.0f;

wqHunterSimple* AsHunter(zkEntity* ent) {
    return ent != nullptr && ent->IsType(wqHunterSimple::Type) ? static_cast<wqHunterSimple*>(ent) : nullptr;
}

// Whether the entity already has a partner that is still there.
bool Paired(zkEntity* ent) {
    const wqHunterSimple* hunter = AsHunter(ent);
    return hunter != nullptr && hunter->GetAllyEntity() != nullptr;
}
}  // namespace

// ---- partner ----

zkEntity* wqHunterSimple::FindAlly() {
    if (zkEntity* partner = GetAllyEntity(); partner != nullptr) {
        if (partner->health > 0) {
            return partner;
        }
        ally = 0;
    }
    zkEntity* chosen = gameLocal.FindEntity(spawnArgs.GetString("ally", ""));
    // The partner named by the spawn key is passed over only when it is not found or already
    // paired; range, health and enemy are tested just for hunters found by the search.
    if (chosen == nullptr || Paired(chosen)) {
        chosen = nullptr;
        zkEntity* foe = GetEnemy();
        const zkLocationEntity* here = gameLocal.LocationForPoint(Origin());
        float best = NO_PARTNER_YET;
        for (int i = 0; i < monsterList.Num(); i++) {
            wqMonsterAI* other = monsterList[i];
            // A hunter without an enemy finds nobody here, since the other must have one and it
            // must be the same.
            if (other == this || other->health <= 0 || AsHunter(other) == nullptr || other->IsHidden() ||
                Paired(other) || other->GetEnemy() == nullptr || other->GetEnemy() != foe) {
                continue;
            }
            const zkVec3& at = other->GetPhysics()->GetOrigin();
            const float distance = (at - Origin()).LengthSqr();
            if (distance > PAIR_RANGE_SQR || distance >= best || gameLocal.LocationForPoint(at) != here) {
                continue;
            }
            best = distance;
            chosen = other;
        }
    }
    if (chosen == nullptr) {
        ally = 0;
        return nullptr;
    }
    ally = gameLocal.HandleOf(chosen);
    // The link is written on both sides, so the partner's own FindAlly returns this hunter and
    // Paired keeps a third one from taking either. A named ally that is not a hunter gets no link
    // back.
    if (wqHunterSimple* partner = AsHunter(chosen); partner != nullptr) {
        partner->ally = gameLocal.HandleOf(this);
    }
    return chosen;
}

void wqHunterSimple::Event_GetAlly() { zkThread::ReturnEntity(FindAlly()); }

// ---- activating others ----

void wqHunterSimple::Event_TriggerDelay(zkEntity* ent, float delay) {
    if (ent != nullptr) {
        // A negative delay counts as none; even then the activation is queued, not run inside this
        // call.
        ent->PostEventSec(&EV_Activate, delay > 0.0f ? delay : 0.0f, static_cast<zkEntity*>(this));
    }
}

void wqHunterSimple::Event_CallBackup(float delay) {
    zkEntity* backup = gameLocal.FindEntity(spawnArgs.GetString("backup", ""));
    if (backup == nullptr || !backup->IsType(zkAI::Type) || backup->spawnArgs.GetInt("portal", "0") == 0) {
        return;
    }
    backup->PostEventSec(&EV_Activate, delay > 0.0f ? delay : 0.0f, static_cast<zkEntity*>(this));
}

// ---- closing in and falling back ----

void wqHunterSimple::Event_CheckRush() {
    if (zkEntity* foe = GetEnemy(); foe != nullptr) {
        const float distance = (foe->GetPhysics()->GetOrigin() - Origin()).Length();
        // Four closer distances in a row are needed with the default threshold of 3, as the count
        // must exceed it. From 900, checks at 700, 550, 450 and 390 count 1 to 4, and the last
        // also lies under 400, so the flag is set. A check at the same or a greater distance
        // clears both count and flag.
        if (distance < lastEnemyDistance) {
            rushCount++;
            if (static_cast<float>(rushCount) > spawnArgs.GetFloat("charge_threshold", "3") &&
                distance < spawnArgs.GetFloat("rush_distance", "400")) {
                AI_ENEMY_RUSH.Set(true);
            }
        } else {
            rushCount = 0;
            AI_ENEMY_RUSH.Set(false);
        }
        // Written after the comparison, and by this check alone of the two: the retreat check only
        // reads it. Without an enemy the distance, the count and the flag stay as they were.
        lastEnemyDistance = distance;
    }
    // Each check posts the next one, with or without an enemy, so a single first posting keeps it
    // running.
    PostEventSec(&EV_Hunter_CheckRush, SpawnPeriod("rush_freq", "0.5"));
}

// Compares with the distance the last rush check recorded.
void wqHunterSimple::Event_CheckRetreat() {
    if (zkEntity* foe = GetEnemy(); foe != nullptr) {
        const float distance = (foe->GetPhysics()->GetOrigin() - Origin()).Length();
        if (distance > lastEnemyDistance) {
            retreatCount++;
            if (static_cast<float>(retreatCount) > spawnArgs.GetFloat("retreat_threshold", "3")) {
                AI_ENEMY_RETREAT.Set(true);
            }
        } else {
            retreatCount = 0;
            AI_ENEMY_RETREAT.Set(false);
        }
    }
    PostEventSec(&EV_Hunter_CheckRetreat, SpawnPeriod("retreat_freq", "0.5"));
}

// ---- what the enemy sees and sits in ----

bool wqHunterSimple::EnemySeesMe() const {
    zkEntity* foe = GetEnemy();
    if (foe == nullptr) {
        return false;
    }
    const zkVec3 from = foe->IsType(zkActor::Type) ? static_cast<zkActor*>(foe)->GetEyePosition()
                                                   : foe->GetPhysics()->GetOrigin();
    traceResult_t trace;
    // The enemy is ignored because the trace starts inside its body. A trace stopped by the hunter
    // itself still counts as seen, and where the enemy is looking plays no part.
    gameLocal.clip.Translation(trace, from, GetEyePosition(), nullptr, mat3Identity, SEE_MASK, foe);
    return trace.fraction >= 1.0f || gameLocal.GetTraceEntity(trace) == this;
}

void wqHunterSimple::Event_EnemyCanSee() { zkThread::ReturnInt(EnemySeesMe() ? 1 : 0); }

bool wqHunterSimple::EnemyVehicleDocked() const {
    zkEntity* foe = GetEnemy();
    if (foe == nullptr || !foe->IsType(zkActor::Type)) {
        return false;
    }
    const auto* actor = static_cast<const zkActor*>(foe);
    const wqPilotVehicleInterface* pilot = actor->GetVehicleInterface();
    if (!actor->InVehicle() || pilot == nullptr) {
        return false;
    }
    const wqVehicle* vehicle = pilot->GetVehicle();
    return vehicle != nullptr && vehicle->IsDocked();
}

void wqHunterSimple::Event_EnemyVehicleDocked() { zkThread::ReturnInt(EnemyVehicleDocked() ? 1 : 0); }

// ---- portals ----

void wqHunterSimple::EscapePortal() {
    const char* buddy = spawnArgs.GetString("portal_buddy", "");
    // The name alone is not enough: if no such entity exists, the fake portal is opened.
    const bool real = buddy[0] != '\0' && gameLocal.FindEntity(buddy) != nullptr;
    const char* defName = spawnArgs.GetString(real ? "def_portal" : "def_fakeportal", "");
    if (defName[0] == '\0') {
        return;
    }
    const zkVec3& origin = physicsObj.GetOrigin();
    const zkMat3& axis = physicsObj.GetAxis();
    zkVec3 offset;
    spawnArgs.GetVector("escapePortalOffset", "40 0 0", offset);
    // The offset is measured along the body's own axes, so the default 40 0 0 puts the portal 40
    // units ahead of the hunter whichever way it is turned. Subtracting 180 from the yaw then
    // turns the portal back toward it: 90 becomes -90.
    const zkVec3 at = origin + axis[0] * offset.x + axis[1] * offset.y + axis[2] * offset.z;
    zkDict args;
    args.Set("origin", at.ToString(2));
    args.Set("angle", FormatTemp("%f", axis[0].ToYaw() - 180.0f));
    args.Set("shaderParm5", "0");
    AddPortalSpawnKeys(args);
    args.Set("gamePortalName", GetName());
    zkEntity* portal = gameLocal.SpawnObject(defName, &args);
    if (portal == nullptr) {
        return;
    }
    zkPhysics* physics = portal->GetPhysics();
    physics->SetOrigin(physics->GetOrigin() + physics->GetAxis()[2] * spawnArgs.GetFloat("offset_portal", "0"));
    // This event runs at once while the activation is queued, so the camera target is updated
    // before the activation arrives.
    portal->ProcessEvent(&EV_UpdateCameraTarget);
    portal->PostEventSec(&EV_Activate, 0.0f, static_cast<zkEntity*>(gameLocal.GetLocalPlayer()));
}

void wqHunterSimple::Event_EscapePortal() { EscapePortal(); }

void wqHunterSimple::Event_EnemyPortal(zkEntity* portal) {
    if (GetEnemy() == nullptr || AI_PATHING.Get() || IsHidden()) {
        return;
    }
    // The handle is stored before the state changes, so that the script state can read it back
    // through Event_GetEnemyPortal.
    enemyPortal = gameLocal.HandleOf(portal);
    SetStateFunction(GetScriptFunction("state_PortalAttack"));
}

void wqHunterSimple::Event_GetEnemyPortal() { zkThread::ReturnEntity(gameLocal.EntityForHandle(enemyPortal)); }

// ---- reactions ----

// Damage and broadcast reactions are never used; the enemy's distance limits the others.
bool wqHunterSimple::ScreenReactionEffect(zkEntity* offering, const wqReactionInstance* instance, int effect) {
    const zkEntity* foe = GetEnemy();
    const zkVec3& at = offering->GetPhysics()->GetOrigin();
    switch (effect) {
        case REACTEFFECT_DAMAGE:
        case REACTEFFECT_BROADCAST_TARGET_MSGS:
            return false;
        case REACTEFFECT_DAMAGE_ENEMY: {
            // The limit works both ways: the enemy must be within it and the hunter at least that
            // far off. With 300, an enemy at 250 and a hunter at 400 pass, while a hunter at 200
            // is refused. A limit of 0 switches both tests off, and without an enemy only the
            // hunter's distance counts.
            const float limit = instance->description->maxEnemyDistance;
            if (foe != nullptr && limit > 0.0f &&
                (const_cast<zkEntity*>(foe)->GetPhysics()->GetOrigin() - at).Length() > limit) {
                return false;
            }
            return (at - Origin()).LengthSqr() >= limit * limit;
        }
        case REACTEFFECT_VEHICLE_DOCK:
        case REACTEFFECT_VEHICLE:
        case REACTEFFECT_HEAL:
        case REACTEFFECT_HAVE_FUN:
        case REACTEFFECT_PROVIDE_COVER: {
            if (foe == nullptr) {
                return true;
            }
            const float travel = TravelDistance(Origin(), at);
            const float enemyDistance = (const_cast<zkEntity*>(foe)->GetPhysics()->GetOrigin() - at).Length();
            // A trip of 900 to something 400 from the enemy gives 2.25 and is refused; 700 gives
            // 1.75 and is taken. A trip of at most one unit is accepted without looking at the
            // ratio.
            return !(travel > 1.0f && travel / enemyDistance > TRAVEL_RATIO_LIMIT);
        }
        default:
            return true;
    }
}
