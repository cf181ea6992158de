/*
 * Drives a monster that shields itself, lifts and throws props by telepathy, teleports and opens
 * portals. Most of its abilities are event handlers, and some of them switch the script state,
 * which reads the chosen entity back through another event. Beams, effects and props are held as
 * entity handles and looked up on each use, so an entity that has gone reads as null. Each frame
 * Think aims the telepathic beam, fades the shield and then runs the base monster. The script
 * variable AI_SHIELD ties the shield together: raising and dropping set it, the fade follows it,
 * and Damage blocks hits by it.
 */
#include "game/specific/monsters/Keeper.h"

#include <cstring>

#include "framework/TraceResult.h"
#include "game/actors/AFEntity.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "game/projectiles/Projectile.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/Physics.h"
#include "game/script/Thread.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/ai/MonsterEvents.h"
#include "game/specific/props/Moveable.h"
#include "game/specific/reactions/Reaction.h"
#include "game/specific/weapons/BeamSystem.h"
#include "renderer/material/ContentsFlags.h"

extern const zkEventDef EV_ImmediateRemove;
extern const zkEventDef EV_Activate;

// Ties each event to its handler. The two Assign events carry spawned effects back to the keeper,
// so without their rows the shield and head handles would stay unset.
ZK_CLASS_DECLARATION(wqMonsterAI, wqKeeperSimple)
    ZK_EVENT(EV_Keeper_KeeperStartBlast, wqKeeperSimple::Event_KeeperStartBlast)
    ZK_EVENT(EV_Keeper_KeeperEndBlast, wqKeeperSimple::Event_KeeperEndBlast)
    ZK_EVENT(EV_Keeper_KeeperUpdateTelepathicThrow, wqKeeperSimple::Event_KeeperUpdateTelepathicThrow)
    ZK_EVENT(EV_Keeper_KeeperTelepathicThrow, wqKeeperSimple::Event_KeeperTelepathicThrow)
    ZK_EVENT(EV_Keeper_KeeperStartTeleport, wqKeeperSimple::Event_KeeperStartTeleport)
    ZK_EVENT(EV_Keeper_KeeperEndTeleport, wqKeeperSimple::Event_KeeperEndTeleport)
    ZK_EVENT(EV_Keeper_KeeperTeleportExit, wqKeeperSimple::Event_KeeperTeleportExit)
    ZK_EVENT(EV_Keeper_KeeperCreatePortal, wqKeeperSimple::Event_KeeperCreatePortal)
    ZK_EVENT(EV_Keeper_KeeperEnableShield, wqKeeperSimple::Event_KeeperEnableShield)
    ZK_EVENT(EV_Keeper_KeeperDisableShield, wqKeeperSimple::Event_KeeperDisableShield)
    ZK_EVENT(EV_Keeper_AssignShieldFx, wqKeeperSimple::Event_AssignShieldFx)
    ZK_EVENT(EV_Keeper_KeeperTrigger, wqKeeperSimple::Event_KeeperTrigger)
    ZK_EVENT(EV_Keeper_KeeperTeleportEnter, wqKeeperSimple::Event_KeeperTeleportEnter)
    ZK_EVENT(EV_Keeper_KeeperStartHeadFx, wqKeeperSimple::Event_KeeperStartHeadFx)
    ZK_EVENT(EV_Keeper_KeeperEndHeadFx, wqKeeperSimple::Event_KeeperEndHeadFx)
    ZK_EVENT(EV_Keeper_AssignHeadFx, wqKeeperSimple::Event_AssignHeadFx)
    ZK_EVENT(EV_Keeper_KeeperTriggerEntity, wqKeeperSimple::Event_KeeperTriggerEntity)
    ZK_EVENT(EV_Keeper_KeeperThrowEntity, wqKeeperSimple::Event_KeeperThrowEntity)
    ZK_EVENT(EV_Keeper_KeeperGetTriggerEntity, wqKeeperSimple::Event_KeeperGetTriggerEntity)
    ZK_EVENT(EV_Keeper_KeeperGetThrowEntity, wqKeeperSimple::Event_KeeperGetThrowEntity)
    ZK_EVENT(EV_Keeper_KeeperForceDisableShield, wqKeeperSimple::Event_KeeperForceDisableShield)
ZK_END_CLASS

namespace {

// Solid, monster clip, body, force field and hunter clip: what a portal can stand on.
constexpr int PORTAL_FLOOR_CONTENTS = CONTENTS_MASK_MONSTER_SOLID;
// Matches every key that begins this way, so a map can list several destinations with different
// endings.
constexpr const char* TELEPORT_PREFIX = "teleport_info";
constexpr const char* NO_LEGS_SKIN = "skins/monsters/keeper_nolegs";

wqMoveable* AsLiftable(zkEntity* ent) {
    return ent != nullptr && ent->IsType(wqMoveable::Type) ? static_cast<wqMoveable*>(ent) : nullptr;
}

wqBeamSystem* AsBeam(zkEntity* ent) {
    return ent != nullptr && ent->IsType(wqBeamSystem::Type) ? static_cast<wqBeamSystem*>(ent) : nullptr;
}

// An effect description: bound to the entity (at the joint when one is named) or free, removed when done.
wqFxInfo RemovedWhenDone(const zkEntity* bindTo, const char* joint) {
    wqFxInfo info;
    info.SetRemoveWhenDone(true);
    if (bindTo != nullptr) {
        info.SetBindEntity(bindTo);
    }
    if (joint != nullptr) {
        info.SetBindJoint(joint);
    }
    return info;
}

// The removal is posted, not done on the spot, so the entity still exists while the caller
// finishes. The handle is cleared at once, and a handle that is already stale does no harm.
void RemoveNow(int& handle) {
    if (zkEntity* ent = gameLocal.EntityForHandle(handle); ent != nullptr) {
        ent->PostEventMS(&EV_ImmediateRemove, 0);
    }
    handle = 0;
}

}  // namespace

// Nothing is left hovering; a map being torn down has nothing left to drop.
wqKeeperSimple::~wqKeeperSimple() {
    if (gameLocal.GetGameState() != GS_RUNNING) {
        return;
    }
    if (wqMoveable* lifted = AsLiftable(ThrowTarget()); lifted != nullptr) {
        lifted->Event_Unhover();
    }
}

void wqKeeperSimple::Spawn() {
    if (wqBeamSystem* beam = SpawnJointBeam("beamAttack", "bone_beamAttack"); beam != nullptr) {
        beamAttack = gameLocal.HandleOf(beam);
    }
    if (wqBeamSystem* beam = SpawnJointBeam("beamTelepathic", "bone_beamTelepathic"); beam != nullptr) {
        beamTelepathic = gameLocal.HandleOf(beam);
        // Hidden as well as inactive: FollowThrowTarget aims this beam only while it is both shown
        // and active.
        beam->Hide();
    }
    // A keeper that starts hidden gets its shield later, when Show raises it.
    if (spawnArgs.GetInt("always_shield", "0") != 0 && spawnArgs.GetInt("hide", "0") == 0) {
        RaiseShield();
    }
    // Lets the very first blocked hit show its impact effect.
    nextShieldImpactTime = gameLocal.time;
    throwInProgress = false;
}

wqBeamSystem* wqKeeperSimple::SpawnJointBeam(const char* beamKey, const char* jointKey) {
    wqBeamSystem* beam = wqBeamSystem::SpawnBeam(vec3Zero, spawnArgs.GetString(beamKey, ""), mat3Identity, false);
    if (beam == nullptr) {
        return nullptr;
    }
    const char* joint = spawnArgs.GetString(jointKey, "");
    // The beam is spawned at the world origin, so it has to be moved onto the joint before it is
    // bound there.
    beam->MoveToJointWeighted(this, joint, zkVec3(1.0f, 1.0f, 1.0f));
    beam->BindToJoint(this, joint, false);
    beam->Activate(false);
    return beam;
}

void wqKeeperSimple::Save(zkSaveGame* savefile) const {
    // Restore reads the handles in this same order; a handle added to one list has to go into the
    // other at the same place.
    for (const int handle : {beamTelepathic, beamAttack, shieldFx, headFx, triggerEntity, throwEntity}) {
        savefile->WriteInt(handle);
    }
    savefile->WriteInt(nextShieldImpactTime);
    savefile->WriteBool(throwInProgress);
}

// The shield's fade is not saved: it starts from nothing and fades in again.
void wqKeeperSimple::Restore(zkRestoreGame* savefile) {
    for (int* handle : {&beamTelepathic, &beamAttack, &shieldFx, &headFx, &triggerEntity, &throwEntity}) {
        savefile->ReadInt(*handle);
    }
    savefile->ReadInt(nextShieldImpactTime);
    savefile->ReadBool(throwInProgress);
    shieldFade = 0.0f;
}

void wqKeeperSimple::LinkScriptVariables() {
    wqMonsterAI::LinkScriptVariables();
    const scriptBinding_t bindings[] = {{"AI_LANDED", &AI_LANDED, nullptr}, {"AI_SHIELD", &AI_SHIELD, nullptr}};
    // The count has to match the rows of the table above. Code that can run without the binding
    // tests IsBound before it uses either variable.
    BindScriptVariables(bindings, 2);
}

zkEntity* wqKeeperSimple::ShieldFx() const { return gameLocal.EntityForHandle(shieldFx); }
zkEntity* wqKeeperSimple::HeadFx() const { return gameLocal.EntityForHandle(headFx); }
wqBeamSystem* wqKeeperSimple::TelepathicBeam() const { return AsBeam(gameLocal.EntityForHandle(beamTelepathic)); }
wqBeamSystem* wqKeeperSimple::AttackBeam() const { return AsBeam(gameLocal.EntityForHandle(beamAttack)); }

// An entity named by a script comes before the one from a reaction. If the named one has gone, the
// reaction's entity is used instead.
zkEntity* wqKeeperSimple::ThrowTarget() const {
    if (zkEntity* ent = gameLocal.EntityForHandle(throwEntity); ent != nullptr) {
        return ent;
    }
    return gameLocal.EntityForHandle(reactionEntity);
}

// ---- the frame ----

void wqKeeperSimple::Think() {
    if (ai_skipThink.GetBool()) {
        return;
    }
    // The beam is aimed before the base think, so it points at where the prop stood when this
    // frame began.
    FollowThrowTarget();
    FadeShield();
    // Has to be read before the base think, which can change the ground contact. Landing is the
    // change from no ground to ground within one frame; this method only sets AI_LANDED and never
    // clears it.
    const bool wasOnGround = physicsObj.OnGround();
    wqMonsterAI::Think();
    if (physicsObj.HasGroundContacts() && !wasOnGround && AI_LANDED.IsBound()) {
        AI_LANDED.Set(true);
    }
}

void wqKeeperSimple::FollowThrowTarget() {
    wqBeamSystem* beam = TelepathicBeam();
    if (beam == nullptr) {
        return;
    }
    zkEntity* target = ThrowTarget();
    // If the prop vanishes in mid-throw, this test fails and the beam goes out on the next frame,
    // whatever throwInProgress still says.
    if (throwInProgress && target != nullptr && !beam->IsHidden() && beam->IsActivated()) {
        beam->SetTargetLocation(target->GetPhysics()->GetOrigin());
        return;
    }
    beam->Activate(false);
    beam->Hide();
}

void wqKeeperSimple::FadeShield() {
    zkEntity* fx = ShieldFx();
    if (fx == nullptr) {
        return;
    }
    const float delta = spawnArgs.GetFloat("shield_delta", "0.05");
    // The fade moves by a fixed step per frame and is held between 0 and 1: with 0.05 it takes
    // about 20 frames from nothing to full. An unbound AI_SHIELD counts as a lowered shield.
    if (AI_SHIELD.IsBound() && AI_SHIELD.Get()) {
        shieldFade = shieldFade + delta > 1.0f ? 1.0f : shieldFade + delta;
    } else {
        shieldFade = shieldFade - delta < 0.0f ? 0.0f : shieldFade - delta;
    }
    fx->SetShaderParm(SHIELD_FADE_PARM, shieldFade);
}

// ---- the shield ----

void wqKeeperSimple::RaiseShield() {
    // Wins over "always_shield": with both keys set, no shield is raised.
    if (spawnArgs.GetInt("never_shield", "0") != 0) {
        return;
    }
    // Turns off the marks of damage on the body while the shield is up; DropShield turns them on
    // again.
    entityFlags.applyDamageEffects = false;
    if (AI_SHIELD.IsBound()) {
        AI_SHIELD.Set(true);
    }
    // The old effect may still be fading out from the last drop, so it is removed before a new one
    // is bound to the head.
    RemoveNow(shieldFx);
    const wqFxInfo info = RemovedWhenDone(this, "head");
    // The effect comes back through Event_AssignShieldFx, which stores its handle. Until then
    // ShieldFx() is null and FadeShield leaves the fade value as it is.
    SpawnFxAndNotify(spawnArgs.GetString("fx_shield", ""), physicsObj.GetOrigin(), mat3Identity, &info,
                     &EV_Keeper_AssignShieldFx, true);
}

// The effect is left to fade out.
void wqKeeperSimple::DropShield() {
    // The handle stays set, so FadeShield can go on lowering the same effect to 0.
    entityFlags.applyDamageEffects = true;
    if (AI_SHIELD.IsBound()) {
        AI_SHIELD.Set(false);
    }
}

void wqKeeperSimple::Event_KeeperEnableShield() { RaiseShield(); }

void wqKeeperSimple::Event_KeeperDisableShield() {
    // With "always_shield" set an ordinary request is ignored; the forced event below skips this
    // test.
    if (spawnArgs.GetInt("always_shield", "0") == 0) {
        DropShield();
    }
}

void wqKeeperSimple::Event_KeeperForceDisableShield() { DropShield(); }

void wqKeeperSimple::Event_AssignShieldFx(zkEntity* fx) { shieldFx = gameLocal.HandleOf(fx); }

void wqKeeperSimple::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir,
                            const char* damageDefName, float damageScale, int location) {
    // Without a raised shield, or before the variable is bound, the hit is an ordinary one.
    if (!AI_SHIELD.IsBound() || !AI_SHIELD.Get()) {
        wqMonsterAI::Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
        return;
    }
    const zkDict* damageDef = gameLocal.FindEntityDefDict(damageDefName != nullptr ? damageDefName : "", false);
    // Spirit damage goes through a raised shield and hurts in full, yet the hit is still shown and
    // heard as blocked. Other damage ends at the shield.
    if (damageDef != nullptr && damageDef->GetInt("spirit_damage", "0") != 0) {
        wqMonsterAI::Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
    }
    if (inflictor != nullptr) {
        BlockHit(inflictor);
    }
}

// The impact effect at most every "shield_impact_freq" seconds; the sound and the shot's end every time.
void wqKeeperSimple::BlockHit(zkEntity* inflictor) {
    // With 0.4 seconds, hits at 0, 200 and 400 ms show the effect at 0 and 400.
    if (gameLocal.time >= nextShieldImpactTime) {
        nextShieldImpactTime =
            gameLocal.time + SecondsToMs(spawnArgs.GetFloat("shield_impact_freq", "0.4"));
        const wqFxInfo info = RemovedWhenDone(nullptr, nullptr);
        // Moved forward along the keeper's facing from where the inflictor is.
        const zkVec3 at = inflictor->GetPhysics()->GetOrigin() + viewAxis[0] * SHIELD_IMPACT_FORWARD;
        SpawnFxPrefix("fx_shield_impact", at, mat3Identity, &info, nullptr, true);
    }
    StartSound("snd_shield_impact", SHIELD_SOUND_CHANNEL, 0, false, nullptr);
    // Only projectiles are used up by the shield; another inflictor, such as an attacker's body,
    // stays.
    if (inflictor->IsType(zkProjectile::Type)) {
        inflictor->PostEventMS(&EV_ImmediateRemove, 0);
    }
}

// ---- showing, hiding and dying ----

void wqKeeperSimple::Hide() {
    // Teleporting hides the keeper through here too, so it loses its shield on the way unless it
    // has "always_shield".
    if (spawnArgs.GetInt("always_shield", "0") == 0) {
        DropShield();
    }
    wqMonsterAI::Hide();
}

void wqKeeperSimple::Show() {
    wqMonsterAI::Show();
    // An ordinary keeper comes back without a shield and has to be given one by the event.
    if (spawnArgs.GetInt("always_shield", "0") != 0) {
        RaiseShield();
    }
}

void wqKeeperSimple::Event_HideNoDormant() {
    // This way of hiding does not lower the shield, so the effect has to be hidden by itself.
    if (zkEntity* fx = ShieldFx(); fx != nullptr) {
        fx->Hide();
    }
    wqMonsterAI::Event_HideNoDormant();
}

void wqKeeperSimple::Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir,
                            int location) {
    wqMonsterAI::Killed(inflictor, attacker, damage, dir, location);
    // Both beams go for good; handlers that ask for them later get null and skip them.
    RemoveNow(beamTelepathic);
    RemoveNow(beamAttack);
    if (wqMoveable* lifted = AsLiftable(gameLocal.EntityForHandle(reactionEntity)); lifted != nullptr) {
        // Cleared first, so the prop is no longer this keeper's reaction target when it is let go.
        reactionEntity = 0;
        lifted->Event_Unhover();
    }
    // Only a body without a skin gets this one; a skin that is already set is kept.
    if (GetSkin() == nullptr) {
        SetSkinByName(NO_LEGS_SKIN);
    }
}

// ---- the telepathic throw ----

void wqKeeperSimple::Event_KeeperUpdateTelepathicThrow() {
    // One step of holding the prop in the air. It posts itself again every THROW_STEP_MS until the
    // prop is gone or the throw cancels it.
    wqMoveable* target = AsLiftable(ThrowTarget());
    if (target == nullptr) {
        return;
    }
    throwInProgress = true;
    // FollowThrowTarget hides the beam whenever no throw is running, so it has to be shown and
    // activated again here; the next Think then aims it.
    if (wqBeamSystem* beam = TelepathicBeam(); beam != nullptr) {
        if (beam->IsHidden()) {
            beam->Show();
        }
        beam->Activate(true);
    }
    // Worked out anew at each step, so the prop follows the keeper and its enemy as they move.
    const zkVec3 point = HoverPoint(target);
    target->AllowImpact(true);
    target->Event_HoverTo(point);
    // Set again at each step, so the prop keeps tumbling while it hovers.
    target->GetPhysics()->SetAngularVelocity(zkVec3(THROW_SPIN, THROW_SPIN, THROW_SPIN));
    // From now on the prop hurts by the keeper's damage definition, not its own.
    target->SetDamageDefName(spawnArgs.GetString("moveableDamageDef", "damage_movable20"));
    PostEventMS(&EV_Keeper_KeeperUpdateTelepathicThrow, THROW_STEP_MS);
}

// Above the keeper and a quarter of the way toward where the enemy was last seen; without an
// enemy straight above the prop.
zkVec3 wqKeeperSimple::HoverPoint(const zkEntity* target) {
    if (GetEnemy() == nullptr) {
        return target->GetPhysics()->GetOrigin() + zkVec3(0.0f, 0.0f, HOVER_LIFT_WITHOUT_ENEMY);
    }
    // Refreshes the enemy's position before visibleEnemyPos is read below.
    UpdateEnemyPosition();
    const zkVec3& origin = physicsObj.GetOrigin();
    const zkVec3 toEnemy = visibleEnemyPos - origin;
    // Only the ground distance is shared out: at a share of a quarter, an enemy 400 units away
    // along x puts the point 100 units out. The height comes from the keeper alone, however high
    // or low the enemy stands.
    return zkVec3(origin.x + toEnemy.x * HOVER_ENEMY_SHARE, origin.y + toEnemy.y * HOVER_ENEMY_SHARE,
                  origin.z + GetEyeHeight() + HOVER_HEIGHT);
}

void wqKeeperSimple::Event_KeeperTelepathicThrow() {
    // Cleared even when there is nothing to throw, so that FollowThrowTarget keeps the beam off.
    throwInProgress = false;
    if (wqBeamSystem* beam = TelepathicBeam(); beam != nullptr) {
        beam->Hide();
    }
    wqMoveable* target = AsLiftable(ThrowTarget());
    if (target == nullptr) {
        return;
    }
    // The target was looked up above, so the reaction can be let go here.
    reactionEntity = 0;
    // A step still waiting in the queue would lift the prop again after it was thrown.
    CancelEvents(&EV_Keeper_KeeperUpdateTelepathicThrow);
    // Hovering has to end before the velocity is set. Without an enemy this is all that happens,
    // and the prop just drops.
    target->Event_Unhover();
    zkEntity* foe = GetEnemy();
    if (foe == nullptr) {
        return;
    }
    zkVec3 aim;
    foe->GetAimPosition(aim);
    zkVec3 dir = aim - target->GetPhysics()->GetOrigin();
    // Normalised so that the spawn arg is the speed itself. The line is straight to the aim point,
    // with no allowance for gravity or for the enemy's movement.
    dir.Normalize();
    target->GetPhysics()->SetLinearVelocity(dir * spawnArgs.GetFloat("telepathic_throw_velocity", "2000"));
}

void wqKeeperSimple::Event_KeeperThrowEntity(zkEntity* ent) {
    if (ent == nullptr || !ent->IsType(zkMoveable::Type)) {
        return;
    }
    // Stored before the state changes, because UpdateScript runs at once and the state may ask for
    // the entity through Event_KeeperGetThrowEntity.
    throwEntity = gameLocal.HandleOf(ent);
    SwitchState("state_ThrowEntity");
}

void wqKeeperSimple::Event_KeeperGetThrowEntity() { zkThread::ReturnEntity(gameLocal.EntityForHandle(throwEntity)); }

// ---- triggering ----

void wqKeeperSimple::Event_KeeperTriggerEntity(zkEntity* ent) {
    if (ent == nullptr) {
        return;
    }
    // Stored before the switch for the same reason as the entity to throw.
    triggerEntity = gameLocal.HandleOf(ent);
    SwitchState("state_TriggerEntity");
}

void wqKeeperSimple::Event_KeeperGetTriggerEntity() {
    zkThread::ReturnEntity(gameLocal.EntityForHandle(triggerEntity));
}

// The reaction's entity is activated and the reaction is used up.
void wqKeeperSimple::Event_KeeperTrigger() {
    // A copy, because the activation below may change reactionEntity.
    const int handle = reactionEntity;
    zkEntity* ent = gameLocal.EntityForHandle(handle);
    if (ent == nullptr) {
        return;
    }
    ent->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(this));
    // The activation runs at once and may remove the entity, so the pointer is looked up again.
    // The index is then checked against the list as it stands now.
    ent = gameLocal.EntityForHandle(handle);
    if (ent != nullptr && reactionIndex >= 0 && reactionIndex < ent->reactions.Num()) {
        ent->reactions[reactionIndex]->active = false;
    }
}

// A missing state function is reported by the lookup and the state stays.
void wqKeeperSimple::SwitchState(const char* stateName) {
    if (const zkScriptFunction* func = GetScriptFunction(stateName); func != nullptr) {
        SetStateFunction(func);
        // Runs the script straight away, so the new state starts in this call and does not wait
        // for the next think.
        UpdateScript();
    }
}

// ---- teleporting ----

void wqKeeperSimple::Event_KeeperStartTeleport() { Hide(); }

void wqKeeperSimple::Event_KeeperEndTeleport() {
    zkList<const char*> names;
    // Keys beyond MAX_TELEPORT_KEYS are ignored. The list holds pointers into the spawn args, not
    // copies of the names.
    for (const zkDictPair* kv = spawnArgs.MatchPrefix(TELEPORT_PREFIX); kv != nullptr && names.Num() < MAX_TELEPORT_KEYS;
         kv = spawnArgs.MatchPrefix(TELEPORT_PREFIX, kv)) {
        names.Append(kv->GetValue());
    }
    // The count is tested first, as a remainder by zero is undefined. With three names a draw of 7
    // gives 7 % 3 = 1, the second name.
    const char* name = names.Num() > 0 ? names[gameLocal.RandomInt() % names.Num()] : "";
    zkVec3 destination = physicsObj.GetOrigin();
    if (zkEntity* spot = gameLocal.FindEntity(name); spot != nullptr) {
        destination = spot->GetPhysics()->GetOrigin();
    } else {
        // Reached with no keys at all or with a name that finds no entity. The keeper then stays
        // where it is but still turns to its enemy.
        gameLocal.Warning("%s doesn't have any teleport infos", GetName());
    }
    SetOrigin(destination);
    if (zkEntity* foe = GetEnemy(); foe != nullptr) {
        TurnTowardPoint(foe->GetPhysics()->GetOrigin());
        // Taking the ideal yaw as the current one leaves nothing to turn gradually, so the keeper
        // arrives already facing its enemy.
        currentYaw = idealYaw;
        Turn();
    }
}

void wqKeeperSimple::Event_KeeperTeleportExit() { SwitchState("state_TeleportExit"); }

void wqKeeperSimple::Event_KeeperTeleportEnter() { SwitchState("state_TeleportEnter"); }

// ---- the portal ----

const char* wqKeeperSimple::PortalDefKey() const {
    const char* buddy = spawnArgs.GetString("portal_buddy", "");
    // The buddy has to exist at the moment the portal is made; a name alone is not enough. Without
    // it, a camera target key still gives the real portal, and with neither the fake one is used.
    if (buddy[0] != '\0' && gameLocal.FindEntity(buddy) != nullptr) {
        return "def_portal";
    }
    return spawnArgs.FindKey("portal_cameraTarget") != nullptr ? "def_portal" : "def_fakeportal";
}

void wqKeeperSimple::Event_KeeperCreatePortal() {
    const char* defName = spawnArgs.GetString(PortalDefKey(), "");
    if (defName[0] == '\0') {
        return;
    }
    const zkVec3& origin = physicsObj.GetOrigin();
    zkDict args;
    args.Set("origin", origin.ToString(2));
    // Always set, empty too: the portal takes the keeper's turn, never one of its own definition.
    args.Set("rotation", spawnArgs.GetString("rotation", ""));
    args.Set("remove_on_close", "1");
    AddPortalSpawnKeys(args);
    zkEntity* portal = gameLocal.SpawnObject(defName, &args);
    if (portal == nullptr) {
        return;
    }
    traceResult_t trace;
    // Looks straight down from the keeper's origin with no model, so as a point, and passes over
    // the keeper itself.
    gameLocal.clip.Translation(trace, origin, origin - zkVec3(0.0f, 0.0f, PORTAL_FLOOR_TRACE), nullptr, mat3Identity,
                               PORTAL_FLOOR_CONTENTS, this);
    zkPhysics* portalPhysics = portal->GetPhysics();
    // A portal over a floor is set just above it. With no floor in reach it stays at its spawn
    // place, shifted along its own up axis by "offset_portal".
    if (trace.fraction < 1.0f) {
        portalPhysics->SetOrigin(trace.endpos + zkVec3(0.0f, 0.0f, PORTAL_FLOOR_LIFT));
    } else {
        portalPhysics->SetOrigin(portalPhysics->GetOrigin() +
                                 portalPhysics->GetAxis()[2] * spawnArgs.GetFloat("offset_portal", "0"));
    }
    // Looked up by name, so a missing event is simply skipped. It runs after the portal has been
    // put in its final place.
    if (const zkEventDef* update = zkEventDef::FindEvent("updateCameraTarget"); update != nullptr) {
        portal->ProcessEvent(update);
    }
    // Posted, so the portal opens after this handler has finished, with the local player as its
    // activator.
    portal->PostEventMS(&EV_Activate, 0, static_cast<zkEntity*>(gameLocal.GetLocalPlayer()));
}

// ---- blasts and the head effect ----

void wqKeeperSimple::Event_KeeperStartBlast(zkEntity* ent) {
    wqBeamSystem* beam = AttackBeam();
    if (beam == nullptr || ent == nullptr) {
        return;
    }
    const zkVec3& at = ent->GetPhysics()->GetOrigin();
    const zkMat3& axis = ent->GetPhysics()->GetAxis();
    const wqFxInfo info = RemovedWhenDone(ent, nullptr);
    SpawnFxAndNotify(spawnArgs.GetString("fx_portalstart", ""),
                     at + DictVector(spawnArgs, "portal_start_offset", "0 0 0") * axis, axis, &info, nullptr, true);
    // Aimed before it is switched on, so the beam does not show toward an old target. The point is
    // fixed here and does not follow the entity.
    beam->SetTargetLocation(at + DictVector(spawnArgs, "telepathic_beam_offset", "0 0 0") * axis);
    beam->Activate(true);
}

void wqKeeperSimple::Event_KeeperEndBlast() {
    if (wqBeamSystem* beam = AttackBeam(); beam != nullptr) {
        beam->Activate(false);
    }
}

void wqKeeperSimple::Event_KeeperStartHeadFx() {
    const wqFxInfo info = RemovedWhenDone(this, spawnArgs.GetString("bone_telepathic_fx", "head"));
    // As with the shield, the effect's handle arrives through its Assign event, and
    // Event_KeeperEndHeadFx removes the effect by that handle.
    SpawnFxAndNotify(spawnArgs.GetString("fx_telepathic", ""), physicsObj.GetOrigin(), mat3Identity, &info,
                     &EV_Keeper_AssignHeadFx, true);
}

void wqKeeperSimple::Event_KeeperEndHeadFx() { RemoveNow(headFx); }

void wqKeeperSimple::Event_AssignHeadFx(zkEntity* fx) { headFx = gameLocal.HandleOf(fx); }

// ---- the projectile fan ----

zkProjectile* wqKeeperSimple::LaunchProjectile(const char* jointName, zkEntity* target, bool clampToCone,
                                               const zkDict* def) {
    // Without a projectile to launch nothing is fired, and the caller gets null.
    if (!SelectLaunchProjectile(def)) {
        return nullptr;
    }
    projectileFan_t fan = SpawnArgsFan();
    // Set on a local copy, so the other fan values still come from the spawn args.
    fan.sidewaysSpread = true;
    return LaunchProjectileFan(jointName, target, clampToCone, fan);
}
