/*
 * Runs the organ as a chain of posted events around a trigger it holds only by handle. Killed
 * starts the pain animation, fires the trigger and disables both; EV_WqPpi then loops the pain
 * idle, EV_WqResetorg plays the reset, and EV_WqPlayidle enables organ and trigger again. Each
 * step finds the trigger anew through GetTrigger, so every use must allow for null.
 */
#include "game/specific/triggers/OrganTrigger.h"

#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/world/Trigger.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/triggers/GameTrigger.h"
#include "renderer/material/ContentsFlags.h"

namespace {

// The pain and reset steps blend over this time, while the return to idle cuts over with a blend
// of 0.
constexpr int ANIM_BLEND_MS = 100;
// The trigger is a two-unit box at the organ; it only fires when the organ dies.
const zkVec3 TRIGGER_MINS(-1.0f, -1.0f, -1.0f);
const zkVec3 TRIGGER_MAXS(1.0f, 1.0f, 1.0f);

// A boolean spawn argument, the default text when the key is missing.
bool SpawnFlagOf(const zkDict& args, const char* key, const char* defaultText) {
    bool value = false;
    args.GetBool(key, defaultText, value);
    return value;
}

}  // namespace

// The Forward methods call the virtual handlers, so an override in a derived class answers these
// events too.
ZK_CLASS_DECLARATION(wqAnimatedEntity, wqOrganTrigger)
    ZK_EVENT(EV_Enable, wqOrganTrigger::ForwardEnable)
    ZK_EVENT(EV_Disable, wqOrganTrigger::ForwardDisable)
    ZK_EVENT(EV_WqPlayidle, wqOrganTrigger::Event_PlayIdle)
    ZK_EVENT(EV_WqPpi, wqOrganTrigger::Event_PainIdle)
    ZK_EVENT(EV_WqResetorg, wqOrganTrigger::Event_Reset)
    ZK_EVENT(EV_PostSpawn, wqOrganTrigger::ForwardPostSpawn)
ZK_END_CLASS

wqOrganTrigger::~wqOrganTrigger() {
    // The trigger is a separate entity and would outlive the organ without this.
    if (wqTrigger* owned = GetTrigger()) {
        owned->PostEventMS(&EV_ImmediateRemove, 0);
    }
}

void wqOrganTrigger::Spawn() {
    entityFlags.takedamage = true;
    GetPhysics()->SetContents(CONTENTS_SOLID);
    idleAnim = animator.GetAnim("idle");
    painAnim = animator.GetAnim("pain");
    resetAnim = animator.GetAnim("reset");
    painIdleAnim = animator.GetAnim("painidle");
    trigger = 0;
    if (!gameLocal.isClient) {
        if (gameLocal.isMultiplayer) {
            PostEventMS(&EV_PostSpawn, 0);
        } else {
            // Run inside Spawn so that the enabling below already finds the trigger.
            Event_PostSpawn();
        }
    }
    // This also enables the organ, so the "enabled" key has to be applied afterwards; the other
    // way round, a value of 0 would be lost.
    Event_PlayIdle();
    if (SpawnFlagOf(spawnArgs, "enabled", "1")) {
        Event_Enable();
    } else {
        Event_Disable();
    }
}

void wqOrganTrigger::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(idleAnim);
    savefile->WriteInt(painAnim);
    savefile->WriteInt(resetAnim);
    savefile->WriteInt(painIdleAnim);
    savefile->WriteInt(trigger);
}

void wqOrganTrigger::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(idleAnim);
    savefile->ReadInt(painAnim);
    savefile->ReadInt(resetAnim);
    savefile->ReadInt(painIdleAnim);
    savefile->ReadInt(trigger);
}

// Gives null when there is no trigger, when it is gone, or when the handle names an entity of
// another type.
wqTrigger* wqOrganTrigger::GetTrigger() const {
    zkEntity* ent = gameLocal.EntityForHandle(trigger);
    return ent != nullptr && ent->IsType(wqTrigger::Type) ? static_cast<wqTrigger*>(ent) : nullptr;
}

void wqOrganTrigger::Event_Enable() {
    entityFlags.takedamage = true;
    if (wqTrigger* owned = GetTrigger()) {
        owned->Enable();
    }
}

void wqOrganTrigger::Event_Disable() {
    entityFlags.takedamage = false;
    if (wqTrigger* owned = GetTrigger()) {
        owned->Disable();
    }
}

void wqOrganTrigger::Event_PostSpawn() {
    const char* defName = spawnArgs.GetString("def_trigger");
    if (defName[0] == '\0') {
        // Spawning an unnamed definition is a game error; an organ without one simply fires nothing.
        gameLocal.Warning("wqOrganTrigger '%s' has no \"def_trigger\"", GetName());
        return;
    }
    // The trigger starts from a copy of the organ's arguments, so keys such as "wait" set on the
    // organ reach it.
    zkDict args = spawnArgs;
    args.Set("mins", FormatTemp("%.2f %.2f %.2f", TRIGGER_MINS.x, TRIGGER_MINS.y, TRIGGER_MINS.z));
    args.Set("maxs", FormatTemp("%.2f %.2f %.2f", TRIGGER_MAXS.x, TRIGGER_MAXS.y, TRIGGER_MAXS.z));
    args.Set("noTouch", "1");
    // Overrides the organ's own value in the copy; the trigger is switched through the organ's
    // Event_Enable and Event_Disable.
    args.Set("enabled", "0");
    // These keys describe the organ. Left in, they would override the definition's class, reuse
    // the organ's name and give the trigger its model.
    args.Delete("spawnclass");
    args.Delete("name");
    args.Delete("model");
    zkEntity* spawned = gameLocal.SpawnObject(defName, &args);
    trigger = gameLocal.HandleOf(spawned);
    if (spawned != nullptr) {
        spawned->Bind(this, true);
    }
}

void wqOrganTrigger::Event_PlayIdle() {
    Event_Enable();
    if (idleAnim != 0) {
        animator.ClearAllAnims(gameLocal.time, 0);
        animator.CycleAnim(ANIMCHANNEL_ALL, idleAnim, gameLocal.time, 0);
    }
}

void wqOrganTrigger::Event_PainIdle() {
    if (painIdleAnim != 0) {
        animator.ClearAllAnims(gameLocal.time, 0);
        animator.CycleAnim(ANIMCHANNEL_ALL, painIdleAnim, gameLocal.time, ANIM_BLEND_MS);
    }
}

void wqOrganTrigger::Event_Reset() {
    if (resetAnim != 0) {
        animator.ClearAllAnims(gameLocal.time, 0);
        animator.PlayAnim(ANIMCHANNEL_ALL, resetAnim, gameLocal.time, ANIM_BLEND_MS);
        // The idle step waits for the full reset animation, so the organ is not enabled by it
        // before then.
        PostEventMS(&EV_WqPlayidle, animator.AnimLength(resetAnim));
    }
}

void wqOrganTrigger::Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) {
    (void)inflictor;
    (void)damage;
    (void)dir;
    (void)location;
    animator.ClearAllAnims(gameLocal.time, 0);
    animator.PlayAnim(ANIMCHANNEL_ALL, painAnim, gameLocal.time, ANIM_BLEND_MS);
    PostEventMS(&EV_WqPpi, animator.AnimLength(painAnim));
    // The action is called directly, without the checks and delay of an activation, and before
    // Event_Disable switches the trigger off.
    if (wqTrigger* owned = GetTrigger()) {
        owned->TriggerAction(attacker);
    }
    Event_Disable();
    wqTrigger* owned = GetTrigger();
    // A negative "wait" means no reset is posted and the organ stays down; a missing key counts as
    // 0.5.
    if (owned != nullptr && owned->spawnArgs.GetFloat("wait", "0.5") >= 0.0f) {
        // The event takes a delay, not a time: at 10000 with the next trigger time at 12000, the
        // reset comes after 2000 ms.
        PostEventMS(&EV_WqResetorg, owned->GetNextTriggerTime() - gameLocal.time);
    }
}
