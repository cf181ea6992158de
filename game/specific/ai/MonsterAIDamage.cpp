// How a monster takes damage and dies: health-percent triggers, custom
// blood, the ice, fire and acid death skins, the boss bar on death, the
// difficulty report, item drops, no-gore corpses, melee by box or range
// with smart knockback, fall damage on landing, and whom it reacts to.

#include <cstring>

#include "baselib/geometry/Box.h"
#include "framework/DeclManager.h"
#include "framework/TraceResult.h"
#include "game/actors/AFEntity.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/world/WorldSpawn.h"
#include "game/commands/SpawnCommands.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/af/AF_BallAndSocket.h"
#include "game/physics/af/AF_Hinge.h"
#include "game/physics/af/AF_Universal.h"
#include "game/specific/ai/DDAManager.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/player/Player.h"
#include "game/specific/projectiles/Projectile.h"
#include "game/specific/spirit/DeathProxies.h"
#include "renderer/material/ContentsFlags.h"

// Damage runs the engine's damage first and then reads its outcome: health for the triggers and
// AI_DEAD for the death skins. Killed does its own work only for a monster that is not yet dead,
// and wraps the engine's death with the boss bar, the difficulty report and the drops. Melee goes
// from AttackMelee through the box or range test to the enemy's own Damage, while a hard landing
// feeds back into this monster's Damage. spawnArgs is both settings and shared state: the death
// skins rewrite effect and splat keys in it. They also replace the pending EV_Dispose, so the last
// skin applied sets the delay.
extern const zkEventDef EV_Dispose;

namespace {

// Freeze pairs this friction with removed joint limits, so the friction is what holds a frozen
// pose.
constexpr float FREEZE_JOINT_FRICTION = 200.0f;
constexpr float FREEZE_DISPOSE_SECONDS = 5.0f;
constexpr float ACID_DELAY_SECONDS = 1.5f;
// The melt: a deform that starts 2.5 s after death and runs for 8 s.
constexpr int ACID_DEFORM_KIND = 17;
constexpr int ACID_DEFORM_START_MS = 2500;
constexpr float ACID_DEFORM_DURATION_MS = 8000.0f;
constexpr int FREEZE_SHADER_PARM = 7;
constexpr int FREEZE_SHADER_OFFSET_MS = 100000;
constexpr float MELEE_HEIGHT_SLACK = 4.0f;
constexpr int MELEE_SIGHT_MASK = CONTENTS_MASK_SHOT_BOXES;
constexpr int KNOCKBACK_MASK = CONTENTS_MASK_SOLID_AND_FORCEFIELD;
constexpr float KNOCKBACK_PROBE = 400.0f;
constexpr int SPIRIT_REACTION_MS = 2000;
constexpr int MELEE_DEF_DRAW_MS = 5000;
constexpr int MELEE_RANGE_DRAW_MS = 16;

// Bounds that merely touch count as overlapping: a maximum of 10 against a minimum of 10 passes,
// 9.9 against 10 fails.
bool BoundsOverlap(const zkBounds& a, const zkBounds& b) {
    for (int axis = 0; axis < 3; axis++) {
        if (a.max[axis] < b.min[axis] || a.min[axis] > b.max[axis]) {
            return false;
        }
    }
    return true;
}

// The length test comes first because a text shorter than the suffix would put the compare pointer
// before its start.
bool EndsWith(const zkStr& text, const char* suffix) {
    const int length = static_cast<int>(std::strlen(suffix));
    return text.Length() >= length && std::strcmp(text.c_str() + text.Length() - length, suffix) == 0;
}

// A skin from a key of the monster; an empty key clears the skin.
const zkDeclSkin* SkinOf(const zkDict& args, const char* key) {
    const char* name = args.GetString(key, "");
    return name[0] != '\0' ? declManager->FindSkin(name, false) : nullptr;
}

}  // namespace

// ---- damage ----

void wqMonsterAI::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                         float damageScale, int location) {
    if (!entityFlags.takedamage) {
        return;
    }
    // The attacker is tested, not the inflictor, so a projectile credited to a player is turned
    // away as well.
    if (spawnArgs.GetInt("noPlayerDamage", "0") != 0 && attacker != nullptr && attacker->IsType(zkPlayer::Type)) {
        return;
    }
    // Everything below depends on the engine's damage having run: the triggers compare the lowered
    // health, and the skins need AI_DEAD as this hit left it.
    zkAI::Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
    FireHealthTriggers();
    if (customBlood && inflictor != nullptr) {
        SpawnCustomBlood(inflictor);
    }
    const zkDict* damageDef = gameLocal.FindEntityDefDict(damageDefName, false);
    // This holds for the killing hit and also for later hits on the corpse, so an ice hit on a
    // monster already dead can still freeze it. An unknown damage def gives no skin.
    if (AI_DEAD.Get() && damageDef != nullptr) {
        ApplyDeathSkins(*damageDef);
    }
}

void wqMonsterAI::FireHealthTriggers() {
    for (int i = 0; i < healthTriggers.Num(); i++) {
        monsterHealthTrigger_t& trigger = healthTriggers[i];
        // Health must be strictly below the threshold: with a threshold of 50, health 50 does
        // nothing and 49 fires. One heavy hit can fire several triggers in the same pass.
        if (trigger.timesFired > 0 || trigger.healthThreshold <= health) {
            continue;
        }
        // The handle is looked up at each attempt since the target may be gone by now. A missing
        // target leaves timesFired at 0, so the trigger is not used up.
        zkEntity* target = gameLocal.EntityForHandle(trigger.target);
        if (target == nullptr) {
            continue;
        }
        target->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(this));
        trigger.timesFired++;
    }
}

// Takes the place of the usual wounds, which AddLocalMatterWound drops under the same customBlood
// flag. The effect sits at the inflictor's origin and is not turned to the hit direction.
void wqMonsterAI::SpawnCustomBlood(zkEntity* inflictor) {
    wqFxInfo info;
    info.SetRemoveWhenDone(true);
    SpawnFxPrefix("fx_custom_blood", inflictor->GetPhysics()->GetOrigin(), mat3Identity, &info, nullptr, false);
}

// The three tests are independent and run in the order ice, burn, acid. For a def that sets
// several, the later one overrides the skin, fx_deatheffect and the dispose time of the earlier.
// Freezing and acid need a key on the monster, while burning applies unless no_burn is set.
void wqMonsterAI::ApplyDeathSkins(const zkDict& damageDef) {
    if (damageDef.GetInt("ice", "0") != 0 && spawnArgs.GetInt("can_freeze", "0") != 0) {
        Freeze();
    }
    if (damageDef.GetInt("burn", "0") != 0 && spawnArgs.GetInt("no_burn", "0") == 0) {
        SetSkin(SkinOf(spawnArgs, "skin_burn"));
        spawnArgs.Set("fx_deatheffect", spawnArgs.GetString("fx_burn", ""));
        RemoveDecals();
        // A dispose posted earlier is cancelled first so that only the new one stays pending; here
        // it is posted with no delay.
        CancelEvents(&EV_Dispose);
        PostEventMS(&EV_Dispose, 0);
    }
    if (damageDef.GetInt("acid", "0") != 0 && spawnArgs.GetInt("acidburn", "0") != 0) {
        SetSkin(SkinOf(spawnArgs, "skin_acidburn"));
        // The start is an absolute game time: death at 10000 ms starts the melt at 12500, a second
        // after the sound and dispose events posted below for 11500.
        ApplyModifier(ACID_DEFORM_KIND, static_cast<float>(gameLocal.time + ACID_DEFORM_START_MS),
                      ACID_DEFORM_DURATION_MS);
        PostEventSec(&EV_StartSound, ACID_DELAY_SECONDS, "snd_acid", 0, 1);
        spawnArgs.Set("fx_deatheffect", spawnArgs.GetString("fx_acid", ""));
        // The acid splat becomes the only one of the four numbered splats. Unlike freezing and
        // burning, acid leaves the decals on the body and sets keepDecals.
        spawnArgs.Set("mtr_splat1", spawnArgs.GetString("mtr_acidsplat", ""));
        spawnArgs.Delete("mtr_splat2");
        spawnArgs.Delete("mtr_splat3");
        spawnArgs.Delete("mtr_splat4");
        spawnArgs.Set("keepDecals", "1");
        CancelEvents(&EV_Dispose);
        PostEventSec(&EV_Dispose, ACID_DELAY_SECONDS);
    }
}

void wqMonsterAI::Freeze() {
    SetSkin(SkinOf(spawnArgs, "skin_freeze"));
    // Without a loaded articulated figure only the skin, effects and timing below apply.
    if (af.IsLoaded()) {
        zkPhysics_AF* figure = af.GetPhysics();
        figure->selfCollision = false;
        figure->comeToRest = false;
        figure->SetTimeScaleRamp(0.0f, 2.0f);
        for (int i = 0; i < figure->GetNumConstraints(); i++) {
            zkAFConstraint* constraint = figure->GetConstraint(i);
            // Friction and limits belong to the concrete joint classes, so each cast must match
            // its case. Other constraint types keep their settings.
            switch (constraint->GetType()) {
                case CONSTRAINT_BALLANDSOCKETJOINT:
                    static_cast<zkAFConstraint_BallAndSocketJoint*>(constraint)->SetFriction(FREEZE_JOINT_FRICTION);
                    static_cast<zkAFConstraint_BallAndSocketJoint*>(constraint)->SetNoLimit();
                    break;
                case CONSTRAINT_UNIVERSALJOINT:
                    static_cast<zkAFConstraint_UniversalJoint*>(constraint)->SetFriction(FREEZE_JOINT_FRICTION);
                    static_cast<zkAFConstraint_UniversalJoint*>(constraint)->SetNoLimit();
                    break;
                case CONSTRAINT_HINGE:
                    static_cast<zkAFConstraint_Hinge*>(constraint)->SetFriction(FREEZE_JOINT_FRICTION);
                    static_cast<zkAFConstraint_Hinge*>(constraint)->SetNoLimit();
                    break;
                default:
                    break;
            }
        }
    }
    spawnArgs.Set("fx_deatheffect", spawnArgs.GetString("fx_ice", ""));
    spawnArgs.Set("produces_splats", "0");
    RemoveDecals();
    // The parameter is in seconds and carries the offset: at game time 20000 ms it is (20000 +
    // 100000) / 1000 = 120.
    SetShaderParm(FREEZE_SHADER_PARM, static_cast<float>(gameLocal.time + FREEZE_SHADER_OFFSET_MS) * MS_TO_SECONDS);
    // Another ice hit on the corpse comes through here again and restarts the five seconds.
    CancelEvents(&EV_Dispose);
    PostEventSec(&EV_Dispose, FREEZE_DISPOSE_SECONDS);
}

void wqMonsterAI::RemoveDecals() {
    if (modelDefHandle > 0) {
        RenderWorldRemoveDecals(gameRenderWorld, modelDefHandle);
    }
}

// ---- death ----

void wqMonsterAI::Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) {
    // A hit that kills an already dead monster only raises the damage flag. This keeps the drops
    // and the difficulty report to one per death.
    if (AI_DEAD.Get()) {
        AI_DAMAGE.Set(true);
        return;
    }
    if (bossBarShown && spawnArgs.GetInt("remove_bar_on_death", "0") != 0) {
        HideBossBar();
    }
    // Runs before the engine's death handling, and clears takedamage when gore is off. Damage
    // tests that flag only on entry, so a killing hit already inside it still reaches the death
    // skins.
    StartNoGoreDisposal();
    zkAI::Killed(inflictor, attacker, damage, dir, location);
    entityFlags.noPortal = false;
    if (!gameLocal.isMultiplayer) {
        ReportDifficulty();
    }
    SpawnDrops();
}

void wqMonsterAI::ReportDifficulty() {
    const int index = spawnArgs.GetInt("ddaIndex", "0");
    wqDDAManager* manager = gameLocal.difficultyManager;
    // A monster without the key reports under index 0; a negative index opts out of the report.
    if (index >= 0 && manager != nullptr) {
        // The sum is cut to a whole number, so 37.8 is reported as 37.
        manager->DDA_AddDamage(static_cast<unsigned int>(index), static_cast<int>(ddaDamageDealt));
        // Without a local player (a server-less test world) there is no survival health to report.
        if (zkPlayer* player = gameLocal.GetLocalPlayer(); player != nullptr) {
            manager->DDA_AddSurvivalHealth(static_cast<unsigned int>(index), player->health);
        }
    }
    // Cleared even when nothing was reported, so the sum is never counted twice.
    ddaDamageDealt = 0.0f;
}

void wqMonsterAI::SpawnDrops() {
    constexpr const char* prefix = "def_drops";
    for (const zkDictPair* kv = spawnArgs.MatchPrefix(prefix); kv != nullptr; kv = spawnArgs.MatchPrefix(prefix, kv)) {
        const zkStr key = kv->GetKey();
        const zkStr value = kv->GetValue();
        // Joint keys share the prefix with the item keys: "def_drops1" names the item and
        // "def_drops1Joint" its joint. Without this test the joint name would be spawned as a
        // class.
        if (value.Length() == 0 || EndsWith(key, "Joint")) {
            continue;
        }
        zkDict args;
        args.Set("classname", value.c_str());
        args.Set("monsterSpawnedBy", GetName());
        zkEntity* drop = nullptr;
        if (!gameLocal.SpawnEntityDef(args, &drop) || drop == nullptr) {
            continue;
        }
        // PlaceDrop sets only axis and origin. A dropped monster also steers by its yaw values, so
        // it takes over those of the dead one.
        if (drop->IsType(wqMonsterAI::Type)) {
            static_cast<wqMonsterAI*>(drop)->idealYaw = idealYaw;
            static_cast<wqMonsterAI*>(drop)->currentYaw = currentYaw;
        }
        PlaceDrop(drop, (key + "Joint").c_str());
    }
}

void wqMonsterAI::PlaceDrop(zkEntity* drop, const char* jointKey) {
    const char* jointName = spawnArgs.GetString(jointKey, "");
    // With no joint named, the drop takes the monster's view axis and physics origin rather than
    // the render transform used below.
    if (jointName[0] == '\0') {
        drop->SetAxis(viewAxis);
        drop->SetOrigin(GetPhysics()->GetOrigin());
        return;
    }
    zkVec3 offset = vec3Zero;
    zkMat3 jointAxis = mat3Identity;
    const int joint = animator.GetJointHandle(jointName);
    // An unknown joint is reported but still places the drop: the zero offset and identity axis
    // put it at the model's render origin.
    if (joint == -1) {
        gameLocal.Printf("%s refers to invalid joint '%s' on entity '%s'\n", jointKey, jointName, GetName());
    } else {
        animator.GetJointTransform(joint, gameLocal.time, offset, jointAxis);
    }
    // The joint transform is relative to the model, so it is turned by the render axis and then
    // moved. A joint 40 up on an unturned model at (100, 0, 0) gives (100, 0, 40).
    drop->SetAxis(jointAxis * renderEntity.axis);
    drop->SetOrigin(renderEntity.origin + offset * renderEntity.axis);
}

void wqMonsterAI::StartNoGoreDisposal() {
    if (!g_nogore.GetBool()) {
        return;
    }
    entityFlags.takedamage = false;
    entityFlags.shuttleAttachable = false;
    // With no contents left, traces and movement no longer collide with the body.
    GetPhysics()->SetContents(0);
}

// ---- melee ----

zkVec3 wqMonsterAI::KickInWorld(const zkDict& def) const {
    // The products apply from left to right: first the view, then the body's axis, which matters
    // when the monster stands on a wall. A def without kickDir gives a zero kick.
    return DictVector(def, "kickDir", "0 0 0") * viewAxis * physicsObj.GetAxis();
}

bool wqMonsterAI::AttackMelee(const char* meleeDefName) {
    const zkDict& meleeDef = MeleeDef(meleeDefName);
    zkEntity* target = GetEnemy();
    // The reach test runs before SoundBlow and its result is passed in. A refusal ends the attack
    // with no damage, skin change or attack time; the code below relies on a target being there.
    if (!SoundBlow(meleeDef, target != nullptr && TestMeleeDef(meleeDefName))) {
        return false;
    }
    zkVec3 kick = KickInWorld(meleeDef);
    if (spawnArgs.GetInt("smart_knockback", "0") != 0) {
        kick = SmartKnockback(target, kick);
    }
    target->Damage(this, this, kick, meleeDefName, 1.0f, -1);
    const char* hitSkin = spawnArgs.GetString("skin_melee_hit", "");
    if (hitSkin[0] != '\0') {
        SetSkin(declManager->FindSkin(hitSkin, false));
    }
    lastAttackTime = gameLocal.time;
    return true;
}

// Knocks the enemy toward a nearby wall behind or beside it, so it hits something.
zkVec3 wqMonsterAI::SmartKnockback(zkEntity* target, const zkVec3& kick) const {
    zkVec3 forward;
    zkVec3 right;
    viewAxis.ToAngles().ToVectors(&forward, &right, nullptr);
    const zkVec3& start = target->GetPhysics()->GetOrigin();
    zkClipModel box{zkTraceModel(target->GetPhysics()->GetBounds())};
    zkVec3 result = kick;
    // Directions follow the monster's view and the first one blocked within the probe wins, not
    // the nearest: a hit at 390 units in the first beats one at 20 in the second. The result is
    // then a unit vector that replaces the def's kick, strength included. If all three are clear,
    // the def's kick stays.
    for (const zkVec3& dir : {-forward, right, -right}) {
        traceResult_t trace;
        gameLocal.clip.Translation(trace, start, start + dir * KNOCKBACK_PROBE, &box, mat3Identity, KNOCKBACK_MASK,
                                   this);
        if (trace.fraction != 1.0f) {
            result = dir;
            break;
        }
    }
    if (ai_debugMove.GetBool()) {
        RenderWorldDebugArrow(gameRenderWorld, DEBUG_RED, start, start + result * 500.0f, 10, 10000);
    }
    return result;
}

bool wqMonsterAI::TestMeleeBounds() {
    return TestMeleeBox(DictVector(spawnArgs, "melee_boundmin", "0 0 0"),
                        DictVector(spawnArgs, "melee_boundmax", "0 0 0"), 0);
}

bool wqMonsterAI::TestMeleeDef(const char* meleeDefName) {
    const zkDict& meleeDef = MeleeDef(meleeDefName);
    return TestMeleeBox(DictVector(meleeDef, "melee_boundmin", "0 0 0"),
                        DictVector(meleeDef, "melee_boundmax", "0 0 0"), MELEE_DEF_DRAW_MS);
}

bool wqMonsterAI::TestMeleeBox(const zkVec3& boundMin, const zkVec3& boundMax, int drawMs) {
    zkEntity* target = GetEnemy();
    // A melee_range of zero turns melee off even when a box is given.
    if (target == nullptr || melee_range == 0.0f) {
        return false;
    }
    const zkVec3& origin = physicsObj.GetOrigin();
    const zkBounds enemyBounds = target->GetPhysics()->GetBounds();
    const zkVec3& enemyOrigin = target->GetPhysics()->GetOrigin();
    // Two zero vectors mean that no box was set, and the range test is used instead.
    if (boundMin != vec3Zero || boundMax != vec3Zero) {
        const zkMat3& axis = renderEntity.axis;
        // The corners are in model space. From (0, -20, 0) to (80, 20, 60) the centre is (40, 0,
        // 30) and the half sizes are (40, 20, 30), both turned with the model.
        const zkBox meleeBox(origin + ((boundMax + boundMin) * 0.5f) * axis, (boundMax - boundMin) * 0.5f, axis);
        const zkBox enemyBox((enemyBounds.min + enemyBounds.max) * 0.5f + enemyOrigin,
                             (enemyBounds.max - enemyBounds.min) * 0.5f, mat3Identity);
        if (ai_debugMove.GetBool()) {
            RenderWorldDebugBounds(gameRenderWorld, DEBUG_YELLOW,
                                   zkBounds(meleeBox.center - meleeBox.extents, meleeBox.center + meleeBox.extents),
                                   drawMs);
        }
        if (!meleeBox.IntersectsBox(enemyBox)) {
            return false;
        }
    } else {
        const zkBounds& own = physicsObj.GetBounds();
        // The range is measured from the origin to the edge of the enemy's bounds, not to its
        // centre. With a range of 50 and own bounds from 0 to 72 high, the reach spans 50 to each
        // side and -4 to 76 in height.
        const zkBounds reach(origin + zkVec3(-melee_range, -melee_range, own.min.z - MELEE_HEIGHT_SLACK),
                             origin + zkVec3(melee_range, melee_range, own.max.z + MELEE_HEIGHT_SLACK));
        if (ai_debugMove.GetBool()) {
            RenderWorldDebugBounds(gameRenderWorld, DEBUG_YELLOW, reach, MELEE_RANGE_DRAW_MS);
        }
        if (!BoundsOverlap(reach, target->GetPhysics()->GetAbsBounds())) {
            return false;
        }
    }
    const zkVec3 targetEye =
        target->IsType(zkActor::Type) ? static_cast<zkActor*>(target)->GetEyePosition() : enemyOrigin;
    traceResult_t trace;
    gameLocal.clip.Translation(trace, GetEyePosition(), targetEye, nullptr, mat3Identity, MELEE_SIGHT_MASK, this);
    // A trace stopped by the target itself still counts as sight; one stopped by anything else
    // does not.
    return trace.fraction >= 1.0f || gameLocal.GetTraceEntity(trace) == target;
}

// ---- landing ----

void wqMonsterAI::CheckFallDamage(const zkVec3& /*startOrigin*/, const zkVec3& startVelocity) {
    if (IsActiveAF()) {
        return;
    }
    const traceResult_t& ground = physicsObj.GetGroundTrace();
    const bool landed = (physicsObj.HasGroundContacts() && ground.fraction != 1.0f) || IsBound();
    // Only the change from air to ground counts, so a monster standing or walking is not tested
    // again each frame.
    if (!landed || physicsObj.WasOnGround()) {
        return;
    }
    const zkVec3& gravityNormal = physicsObj.GetGravityNormal();
    // The product is the speed along gravity; zero or less means it was moving level or upward and
    // did not fall.
    if (startVelocity * gravityNormal <= 0.0f) {
        return;
    }
    zkVec3 relative = startVelocity;
    if (ground.fraction != 1.0f) {
        zkEntity* standOn = gameLocal.GetTraceEntity(ground);
        if (standOn != nullptr && standOn->GetPhysics() != nullptr) {
            // What counts is the impact speed against the surface: falling at 1000 onto a lift
            // sinking at 200 gives 800, below the default limit of 900.
            relative -= standOn->GetPhysics()->GetLinearVelocity();
        }
    }
    const float speed = IsBound() ? relative.Length() : relative * gravityNormal;
    // The damage is all or nothing: the def and scale are fixed and do not grow with speed.
    // Exactly the limit already counts.
    if (speed >= spawnArgs.GetFloat("fatal_fall_velocity", "900") && ground.fraction != 1.0f) {
        zkVec3 dir = startVelocity;
        dir.Normalize();
        // With neither inflictor nor attacker, a fall gets past the noPlayerDamage test and spawns
        // no custom blood.
        Damage(nullptr, nullptr, dir, "damage_monsterfall", 1.0f, -1);
    }
}

// ---- pushes, wounds and reactions ----

void wqMonsterAI::ApplyImpulse(zkEntity* ent, int id, const zkVec3& point, const zkVec3& impulse) {
    // Until the ragdoll is active, shots, the world and players cannot shove the monster; a push
    // with no entity behind it goes through.
    if (!IsActiveAF() && ent != nullptr &&
        (ent->IsType(wqProjectile::Type) || ent->IsType(zkWorldspawn::Type) || ent->IsType(zkPlayer::Type))) {
        return;
    }
    if (af.IsLoaded()) {
        af.GetPhysics()->UpdateTime(gameLocal.time);
    }
    BecomeActive(THINK_GENERAL);
    zkAI::ApplyImpulse(ent, id, point, impulse);
}

void wqMonsterAI::AddLocalMatterWound(int jointNum, const zkVec3& origin, const zkVec3& normal, const zkVec3& dir,
                                      int damageDefIndex, const zkMaterial* material) {
    if (customBlood) {
        return;
    }
    zkAI::AddLocalMatterWound(jointNum, origin, normal, dir, damageDefIndex, material);
    // The head is a separate entity with its own model, so the wound has to be handed on to it.
    if (zkAFAttachment* headEnt = GetHeadEntity(); headEnt != nullptr) {
        headEnt->AddLocalMatterWound(jointNum, origin, normal, dir, damageDefIndex, material);
    }
}

int wqMonsterAI::ReactionTo(const zkEntity* ent) const {
    if (noCombat || ent->IsType(wqDeathProxy::Type)) {
        return 0;
    }
    // The first look at a spirit-walking player starts the timer and answers as if damaged. While
    // the timer is nonzero, players fall through to the engine's answer. The timer belongs to the
    // monster, not to one player, and asking for a reaction can change it.
    if (ent->IsType(wqPlayer::Type) && playerReactionTime == 0 &&
        static_cast<const wqPlayer*>(ent)->IsSpiritWalking()) {
        playerReactionTime = gameLocal.time + SPIRIT_REACTION_MS;
        return REACTION_DAMAGE;
    }
    if (ent->IsType(wqSpiritProxy::Type)) {
        // With the timer started at 10000, the proxy is ignored up to and including 12000. The
        // first query after that resets the timer, so a spirit-walking player can start it again.
        if (gameLocal.time <= playerReactionTime) {
            return 0;
        }
        playerReactionTime = 0;
        const zkEntity* current = GetEnemy();
        const zkVec3& origin = physicsObj.GetOrigin();
        // The proxy is taken when the current enemy is not a player, or is a player strictly
        // farther away. At equal distance the monster keeps its enemy. Squared lengths are enough
        // for the comparison.
        if (current == nullptr || !current->IsType(wqPlayer::Type) ||
            (current->GetPhysics()->GetOrigin() - origin).LengthSqr() >
                (ent->GetPhysics()->GetOrigin() - origin).LengthSqr()) {
            return REACTION_SIGHT;
        }
        return 0;
    }
    if (ent->IsType(wqMonsterAI::Type) && static_cast<const wqMonsterAI*>(ent)->neverTarget) {
        return 0;
    }
    return zkAI::ReactionTo(ent);
}
