/*
 * Sets a monster up from its spawn keys, keeps the global monster list and adapts the base AI's
 * hiding, vehicle and effect handling. Spawn reads the keys at once and leaves work that depends
 * on other entities to posted events. Hide may park the think flags in deferredThinkFlags;
 * BecomeActive then adds to the parked set, and Show or Activate hands it back. Most overrides do
 * their own step and pass on to zkAI, and the order of the two matters wherever state has to be
 * saved or released first.
 */
#include "game/specific/ai/MonsterAI.h"

#include <cstdlib>
#include <cstring>

#include "baselib/math/Math.h"
#include "game/actors/AFEntity.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/commands/SpawnCommands.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "game/specific/ai/MonsterEvents.h"
#include "game/specific/entity/FxInfo.h"
#include "game/ai/AI.h"
#include "game/specific/vehicles/Vehicle.h"

namespace {
constexpr int INITIAL_WALLWALK_MS = 100;
constexpr int ENEMY_ON_SPAWN_MS = 10;
constexpr int SET_VEHICLE_STATE_MS = 100;
constexpr float PERCENT = 0.01f;
constexpr const char* HEALTH_TRIGGER_PREFIX = "health_percent_trigger_";

}  // namespace

zkList<wqMonsterAI*> wqMonsterAI::monsterList;

wqReactionInstance* wqReactionRef::GetReaction() const {
    // Null for a missing entity or an index outside its reactions, -1 included, so callers have to
    // test the result.
    if (entity == nullptr || index < 0 || index >= entity->reactions.Num()) {
        return nullptr;
    }
    return entity->reactions[index];
}

void wqMonsterAI::AddToMonsterList(wqMonsterAI* monster) {
    monsterList.SetGranularity(LIST_DEFAULT_GRANULARITY);
    // Adding a monster twice leaves one entry, so the single removal in the destructor is enough.
    if (monsterList.FindIndex(monster) < 0) {
        monsterList.Append(monster);
    }
}

void wqMonsterAI::RemoveFromMonsterList(wqMonsterAI* monster) {
    const int index = monsterList.FindIndex(monster);
    if (index >= 0) {
        monsterList.RemoveIndex(index);
    }
}

// ---- construction ----

wqMonsterAI::wqMonsterAI() {
    healthTriggers.SetGranularity(LIST_DEFAULT_GRANULARITY);
    lastGroundTime = gameLocal.time;
    nextSpeechTime = gameLocal.time;
}

wqMonsterAI::~wqMonsterAI() {
    // The list is static and holds bare pointers; an entry left behind would point at a destroyed
    // monster.
    RemoveFromMonsterList(this);
    if (bossBarShown && DictBool(spawnArgs, "remove_bar_on_dissolve", "0")) {
        HideBossBar();
    }
    healthTriggers.Clear();
}

// ---- spawning ----

void wqMonsterAI::Spawn() {
    AI_HAS_RANGE_ATTACK.Set(spawnArgs.GetInt("has_range_attack", "0") != 0);
    AI_HAS_MELEE_ATTACK.Set(spawnArgs.GetInt("has_melee_attack", "0") != 0);
    reactionEntity = 0;
    reactionIndex = -1;
    AddToMonsterList(this);
    ReadSpawnFlags();
    playerReactionTime = 0;
    nextTurnDirTime = 0;
    // A monster that spawns hidden gets neither event here. Show makes up for it when the monster
    // appears.
    if (!IsHidden()) {
        PostEventMS(&EV_MonsterAI_InitialWallwalk, INITIAL_WALLWALK_MS);
        PostEventMS(&EV_MonsterAI_EnemyOnSpawn, ENEMY_ON_SPAWN_MS);
    }
    // Posted and not called, because the health triggers look up their targets by name and those
    // entities may not have spawned yet.
    PostEventMS(&EV_PostSpawn, 0);
    if (spawnArgs.GetInt("wander_radius", "0") != 0) {
        wanderHome = GetPhysics()->GetOrigin();
    }
    ddaDamageDealt = 0.0f;
}

void wqMonsterAI::ReadSpawnFlags() {
    bindAxis = spawnArgs.GetInt("bind_axis", "0") != 0;
    canFall = spawnArgs.GetInt("can_fall", "0") != 0;
    canSeePortals = spawnArgs.GetInt("can_see_portals", "0") != 0;
    bindOrient = spawnArgs.GetInt("bind_orient", "0") != 0;
    hearingRange = spawnArgs.GetInt("hearing_range", "1024");
    canWallWalk = spawnArgs.GetInt("can_wallwalk", "0") != 0;
    fallDelay = spawnArgs.GetInt("fall_delay", "0");
    overrideKilledByGravityZones = spawnArgs.GetInt("overrideKilledByGravityZones", "0") != 0;
    neverTarget = spawnArgs.GetInt("never_target", "0") != 0;
    noCombat = spawnArgs.GetInt("no_combat", "0") != 0;
    // Only the presence of the key counts, whatever its value.
    customBlood = spawnArgs.FindKey("fx_custom_blood") != nullptr;
}

void wqMonsterAI::Event_PostSpawn() {
    BuildHealthTriggers();
    SpawnEarrings();
}

void wqMonsterAI::BuildHealthTriggers() {
    // Makes a repeated call rebuild the list instead of doubling it.
    healthTriggers.Clear();
    const int prefixLength = static_cast<int>(std::strlen(HEALTH_TRIGGER_PREFIX));
    for (const zkDictPair* kv = spawnArgs.MatchPrefix(HEALTH_TRIGGER_PREFIX); kv != nullptr;
         kv = spawnArgs.MatchPrefix(HEALTH_TRIGGER_PREFIX, kv)) {
        // The percentage is the number right after the prefix. With health 200,
        // "health_percent_trigger_50" gives a threshold of 100. Parsing stops at the first
        // character that is not a digit, so "50_b" also means 50, and a suffix without a number
        // means 0.
        const int percent = std::atoi(kv->GetKey() + prefixLength);
        monsterHealthTrigger_t trigger;
        // A map's health and percentage may multiply past the int range: the threshold holds at its edge.
        trigger.healthThreshold = TruncateToInt(static_cast<float>(health) * static_cast<float>(percent) * PERCENT);
        zkEntity* target = gameLocal.FindEntity(kv->GetValue());
        // A missing target only warns; the trigger is still added, so the list keeps one entry per
        // key.
        if (target == nullptr) {
            gameLocal.Warning("%s specified %s key with entity \"%s\", but that entity does not exist!", GetName(),
                              kv->GetKey(), kv->GetValue());
        }
        trigger.target = gameLocal.HandleOf(target);
        healthTriggers.Append(trigger);
    }
}

void wqMonsterAI::SpawnEarrings() {
    const char* earringDef = spawnArgs.GetString("def_earring", "");
    zkAFAttachment* headEnt = GetHeadEntity();
    if (earringDef[0] == '\0' || headEnt == nullptr) {
        return;
    }
    for (const char* boneKey : {"earringboneL", "earringboneR"}) {
        zkDict args;
        args.Set("origin", GetPhysics()->GetOrigin().ToString());
        args.Set("classname", earringDef);
        zkEntity* earring = nullptr;
        // A failure on one side skips that earring only; the other is still tried.
        if (!gameLocal.SpawnEntityDef(args, &earring) || earring == nullptr) {
            continue;
        }
        const char* joint = spawnArgs.GetString(boneKey, "");
        // The earring spawned at the monster's origin, so it is moved onto the head's joint before
        // it is bound there.
        earring->MoveToJointWeighted(headEnt, joint, zkVec3(1.0f, 1.0f, 1.0f));
        earring->BindToJoint(headEnt, joint, false);
    }
}

// ---- script variables ----

bool wqMonsterAI::SwitchStateIfPresent(const char* stateName) {
    // The lookup comes first so that a script without this state keeps its current one and the
    // caller learns it from the false result.
    const zkScriptFunction* func = scriptObject.GetFunction(stateName);
    if (func == nullptr) {
        return false;
    }
    SetStateFunction(func);
    UpdateScript();
    return true;
}

void wqMonsterAI::LinkScriptVariables() {
    zkAI::LinkScriptVariables();
    // Each row fills one of the two pointer slots and leaves the other null; AI_TURN_DIR alone
    // uses the second. The count passed below is derived from the array, so a new row needs no
    // other change.
    const scriptBinding_t bindings[] = {
        {"AI_HAS_RANGE_ATTACK", &AI_HAS_RANGE_ATTACK, nullptr},
        {"AI_HAS_MELEE_ATTACK", &AI_HAS_MELEE_ATTACK, nullptr},
        {"AI_USING_REACTION", &AI_USING_REACTION, nullptr},
        {"AI_REACTION_FAILED", &AI_REACTION_FAILED, nullptr},
        {"AI_REACTION_ANIM", &AI_REACTION_ANIM, nullptr},
        {"AI_BACKWARD", &AI_BACKWARD, nullptr},
        {"AI_STRAFE_LEFT", &AI_STRAFE_LEFT, nullptr},
        {"AI_STRAFE_RIGHT", &AI_STRAFE_RIGHT, nullptr},
        {"AI_UPWARD", &AI_UPWARD, nullptr},
        {"AI_DOWNWARD", &AI_DOWNWARD, nullptr},
        {"AI_SHUTTLE_DOCKED", &AI_SHUTTLE_DOCKED, nullptr},
        {"AI_VEHICLE_ATTACK", &AI_VEHICLE_ATTACK, nullptr},
        {"AI_VEHICLE_ALT_ATTACK", &AI_VEHICLE_ALT_ATTACK, nullptr},
        {"AI_WALLWALK", &AI_WALLWALK, nullptr},
        {"AI_FALLING", &AI_FALLING, nullptr},
        {"AI_PATHING", &AI_PATHING, nullptr},
        {"AI_TURN_DIR", nullptr, &AI_TURN_DIR},
        {"AI_FLY_NO_SEEK", &AI_FLY_NO_SEEK, nullptr},
        {"AI_FOLLOWING_PATH", &AI_FOLLOWING_PATH, nullptr},
    };
    BindScriptVariables(bindings, sizeof(bindings) / sizeof(bindings[0]));
}

// ---- hiding, showing and activation ----

bool wqMonsterAI::HidesWithoutThinking() const {
    // Flags already parked rule out a second parking: by then thinkFlags has been cleared, and a
    // repeated Hide would overwrite the parked set with an almost empty one.
    return ai_hideSkipThink.GetInteger() != 0 && deferredThinkFlags == 0 &&
           (spawnArgs.GetInt("hide", "0") != 0 || spawnArgs.GetInt("portal", "0") != 0);
}

void wqMonsterAI::BecomeActive(int flags) {
    // While flags are parked, a request to think is remembered and not carried out, so nothing
    // wakes the hidden monster by accident and nothing asked for is lost.
    if (deferredThinkFlags != 0) {
        deferredThinkFlags |= flags;
        return;
    }
    zkAI::BecomeActive(flags);
}

void wqMonsterAI::Hide() {
    if (HidesWithoutThinking()) {
        // A hidden monster that thinks costs a frame's work for nothing; the
        // flags wait here (with a marker bit so an idle monster still defers).
        deferredThinkFlags = thinkFlags | THINK_GENERAL;
        // Has to follow the copy above, since it clears the very flags that were copied.
        BecomeInactive(thinkFlags);
    }
    zkAI::Hide();
}

// Goes straight to the base class, so the think flags are not parked and the monster goes on
// thinking while hidden.
void wqMonsterAI::Event_HideNoDormant() { zkAI::Hide(); }

void wqMonsterAI::Show() {
    if (deferredThinkFlags != 0) {
        const int flags = deferredThinkFlags;
        // Cleared before BecomeActive is called; otherwise the override would see parked flags and
        // merely park these again.
        deferredThinkFlags = 0;
        BecomeActive(flags);
    }
    zkAI::Show();
    PostEventMS(&EV_MonsterAI_EnemyOnSpawn, ENEMY_ON_SPAWN_MS);
    // Called directly here, while Spawn posts the same work with a delay of 100 ms.
    InitialWallwalk();
}

void wqMonsterAI::Activate(zkEntity* activator) {
    // The same handover as in Show, for a monster activated while still hidden. A later Show then
    // finds nothing parked and skips its own.
    if (deferredThinkFlags != 0) {
        const int flags = deferredThinkFlags;
        deferredThinkFlags = 0;
        BecomeActive(flags);
    }
    zkAI::Activate(activator);
}

void wqMonsterAI::SetNeverDormant(bool enable) {
    zkAI::SetNeverDormant(enable);
    // The head is an entity of its own, so it has to be told separately or it could go dormant
    // while the body stays awake.
    if (zkAFAttachment* headEnt = GetHeadEntity(); headEnt != nullptr) {
        headEnt->SetNeverDormant(enable);
    }
}

// ---- removal and vehicles ----

void wqMonsterAI::ImmediateRemove() {
    // The pilot is ejected while it still exists, so the vehicle is not left holding a removed
    // monster. The vehicle is tested too, as the interface may return none.
    if (InVehicle()) {
        if (wqVehicle* vehicle = pilotInterface.GetVehicle(); vehicle != nullptr) {
            vehicle->EjectPilot();
        }
    }
    zkAI::ImmediateRemove();
}

void wqMonsterAI::UseShuttleNavigation() {
    // The choice is written into the spawn arguments, where it replaces the monster's own
    // "use_aas" value, before SetAAS is called.
    spawnArgs.Set("use_aas", spawnArgs.GetString("aas_shuttle", "aasDroid"));
    SetAAS();
}

void wqMonsterAI::EnterVehicle(zkEntity* vehicle) {
    // The type test has to precede the cast. A refusal returns before anything has changed, so the
    // monster keeps its navigation and state.
    if (vehicle == nullptr || !vehicle->IsType(wqVehicle::Type) ||
        !static_cast<wqVehicle*>(vehicle)->WillAcceptPilot(this)) {
        return;
    }
    UseShuttleNavigation();
    zkAI::EnterVehicle(vehicle);
    PostEventMS(&EV_MonsterAI_SetVehicleState, SET_VEHICLE_STATE_MS);
}

void wqMonsterAI::OnTractorHold() { SetState(EMPTY_STATE); }

void wqMonsterAI::OnTractorRelease() {
    // A monster that died while held must not be put back into the idle state.
    if (health > 0) {
        SetState(IDLE_STATE);
    }
}

// ---- small answers ----

bool wqMonsterAI::ShouldTouchTrigger(zkEntity* /*trigger*/) const { return entityFlags.touchTriggers; }

bool wqMonsterAI::CanPushEntities() const { return pushes && !HasNoMoveCommand(); }

zkStr wqMonsterAI::FormatName(const char* name) const {
    // Keeps the part before the first blank: "guard two" becomes "guard". A name without a blank
    // is returned whole, and one that starts with a blank becomes empty.
    const char* blank = std::strchr(name, ' ');
    return blank != nullptr ? zkStr(name).Left(static_cast<int>(blank - name)) : zkStr(name);
}

bool wqMonsterAI::IsScriptDead() const { return AI_DEAD.Get(); }

zkVec3 wqMonsterAI::FacingOf(const zkEntity* shooter) {
    // For a player the forward row is also turned by the physics axis; for other shooters the
    // entity's axis is used as it is.
    if (shooter->IsType(zkPlayer::Type)) {
        return shooter->GetAxis()[0] * shooter->GetPhysics()->GetAxis();
    }
    return shooter->GetAxis()[0];
}

void wqMonsterAI::AcquireEnemy(zkActor* actor) { SetEnemy(actor); }

void wqMonsterAI::SetEnemy(zkActor* newEnemy) { zkAI::SetEnemy(newEnemy); }

bool wqMonsterAI::TurnTowardYaw(float yaw) { return zkAI::TurnTowardYaw(yaw); }

// A monster's effect on a bind joint starts at that joint of the monster itself, whatever entity it
// is bound to, and leaves the info's "triggered" key out.
zkEntity* wqMonsterAI::SpawnFx(const char* fxName, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* info,
                               bool spawnAsClient) {
    zkEntity* fx = SpawnUnboundFx(fxName, origin, axis, info, spawnAsClient, false);
    if (fx == nullptr) {
        return nullptr;
    }
    if (zkEntity* master = info != nullptr ? info->GetBindEntity() : nullptr; master != nullptr) {
        if (info->HasBindJoint()) {
            zkVec3 jointOrigin;
            zkMat3 jointAxis;
            // If the joint is not found on this monster, the effect stays at the origin passed in,
            // but it is still bound to the master's joint below.
            if (GetJointWorldTransformByName(info->GetBindJoint(), jointOrigin, jointAxis)) {
                fx->SetOrigin(jointOrigin);
            }
            fx->BindToJoint(master, info->GetBindJoint(), true);
        } else if (!BindFxToOwnJoint(fx, master)) {
            fx->Bind(master, true);
        }
    }
    // Shown last, after placing and binding, so the effect does not appear at a place it is about
    // to leave.
    fx->Show();
    return fx;
}
