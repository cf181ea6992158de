/*
 * Lets an articulated figure drive an animated entity, and lets a separate entity attached at a
 * joint, such as a head, act as part of its body. Loading places the figure at the recorded spawn
 * transform and poses the animator from it; each think then runs physics, animation, presentation
 * and the relinking of the combat model, in that order. Impulses, forces and impact queries go to
 * the figure or to the plain entity code depending on whether the figure is loaded and active. The
 * attachment passes what hits it on to its body, naming its joint in place of the part that was
 * hit.
 */
#include <cmath>

#include "baselib/math/Random.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "game/actors/AFEntity.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"
#include "game/specific/projectiles/Projectile.h"

namespace {

// Speeds here are measured along the surface normal. A bounce at 80 or less is silent, and the
// volume reaches its full 1 at 200.
constexpr float BOUNCE_MIN_SPEED = 80.0f;
constexpr float BOUNCE_FULL_SPEED = 200.0f;
constexpr float SPLAT_MIN_SPEED = 2.0f;
constexpr float SPLAT_DEPTH = 10.0f;
// The shader parms a scaled head reads: 1, then the scale.
constexpr int HEAD_SCALE_ONE_PARM = 9;
constexpr int HEAD_SCALE_PARM = 10;

}  // namespace

// The format letters must match the handler's parameters: a string and a vector, the latter
// arriving as a pointer.
const zkEventDef EV_SetConstraintPosition("SetConstraintPosition", "sv");
const zkEventDef EV_SetAFCollision("setAFCollision", "d");

ZK_CLASS_DECLARATION(wqAnimatedEntity, zkAFEntity_Base)
    ZK_EVENT(EV_SetConstraintPosition, zkAFEntity_Base::Event_SetConstraintPosition)
    ZK_EVENT(EV_SetAFCollision, zkAFEntity_Base::Event_SetAFCollision)
ZK_END_CLASS

zkAFEntity_Base::zkAFEntity_Base() = default;

// The entity owns its combat model, whether SetCombatModel made it or Restore read it.
zkAFEntity_Base::~zkAFEntity_Base() {
    delete combatModel;
    combatModel = nullptr;
}

void zkAFEntity_Base::Spawn() {
    // Recorded while the entity still has the physics it was spawned with. LoadAF moves the figure
    // to this transform, so this has to run before it.
    spawnOrigin = GetPhysics()->GetOrigin(0);
    spawnAxis = GetPhysics()->GetAxis(0);
    nextSoundTime = 0;
    selfImpulse = false;
}

// False means only that the entity names no figure; a named figure that cannot be loaded raises an
// error instead.
bool zkAFEntity_Base::LoadAF() {
    if (spawnArgs.FindKey("articulatedFigure") == nullptr) {
        return false;
    }
    const char* fileName = spawnArgs.GetString("articulatedFigure");
    af.SetAnimator(GetAnimator());
    if (!af.Load(this, fileName)) {
        gameLocal.Error("zkAFEntity_Base::LoadAF: Couldn't load af file '%s' on entity '%s'", fileName, GetName());
    }
    af.Start();
    // The rotation is made from the axis alone and carries no position, so the figure is turned
    // before it is moved. In the other order, a figure already moved to its spawn point would be
    // swung around the world origin.
    af.GetPhysics()->Rotate(spawnAxis.ToRotation(), -1);
    af.GetPhysics()->Translate(spawnOrigin, -1);
    // Poses stored in the spawn arguments are applied after the general placement, and the
    // animator takes the result before its frame is created, so the first visible frame already
    // shows the figure's pose.
    af.ReadBodyPoses(spawnArgs);
    af.UpdateAnimatorPose();
    animator.CreateFrame(gameLocal.time, true);
    RefreshVisuals();
    return true;
}

void zkAFEntity_Base::OpenEditor() { common->ReservedHook9(TOOL_FLAG_FIGURE, &spawnArgs); }

void zkAFEntity_Base::Think() {
    // Physics runs first so that the animation update can pick up where the bodies are now,
    // through UpdateJointControllers.
    RunPhysics();
    UpdateAnimation();
    if ((thinkFlags & THINK_PRESENT) != 0) {
        PresentRenderEntity();
        // Linking reads the render entity's transform and the model handle, so it follows the
        // presentation. It shares the condition because a presentation may clear the flag.
        LinkCombatModel();
    }
    if (entityFlags.touchTriggers) {
        TouchTriggers();
    }
    PostThinkHook();
}

// Reuses an existing clip model, taking it out of the clip world before its model changes. Either
// way the model is left unlinked, and LinkCombatModel must follow before traces can find it.
void zkAFEntity_Base::SetCombatModel() {
    if (combatModel != nullptr) {
        combatModel->Unlink();
        combatModel->LoadModel(modelDefHandle);
    } else {
        combatModel = new zkClipModel(modelDefHandle);
    }
}

void zkAFEntity_Base::LinkCombatModel() {
    if (IsHidden() || combatModel == nullptr) {
        return;
    }
    combatModel->Link(gameLocal.clip, this, 0, renderEntity.origin, renderEntity.axis, modelDefHandle);
}

void zkAFEntity_Base::UnlinkCombatModel() {
    if (combatModel != nullptr) {
        combatModel->Unlink();
    }
}

// A nonzero combatModelContents holds the contents put aside while collision is off. With contents
// 5, disabling stores 5 and sets 0; disabling again finds 0 and leaves the stored 5 alone;
// enabling puts 5 back and clears the store. Repeated calls therefore lose nothing.
void zkAFEntity_Base::SetCombatContents(bool enable) {
    if (combatModel == nullptr) {
        return;
    }
    if (enable && combatModelContents != 0) {
        combatModel->SetContents(combatModelContents);
        combatModel->UpdateDynamicContents();
        combatModelContents = 0;
    } else if (!enable && combatModel->GetContents() != 0) {
        combatModelContents = combatModel->GetContents();
        combatModel->SetContents(0);
        combatModel->UpdateDynamicContents();
    }
}

void zkAFEntity_Base::FreeModelDef() {
    // The combat model is linked with the render model's handle, so it must leave the clip world
    // before that handle is freed.
    UnlinkCombatModel();
    zkEntity::FreeModelDef();
}

// While the figure is inactive the pose update is not even tried, and the joints stay with the
// animation.
bool zkAFEntity_Base::UpdateJointControllers() { return af.IsActive() && af.UpdateAnimatorPose(); }

bool zkAFEntity_Base::GetVisualOffset(zkVec3& origin, zkMat3& axis) {
    if (!af.IsActive()) {
        // The caller's origin and axis are left untouched in this case.
        return false;
    }
    af.GetVisualOffset(origin, axis);
    return true;
}

void zkAFEntity_Base::WritePoseToDict(zkDict& args) const {
    af.WriteBodyPoses(args);
    // Passing the previous pair back in continues the search, so every key with the prefix is
    // copied. The bindings come from the spawn arguments, while the body poses above come from the
    // figure's present state.
    for (const zkDictPair* pair = spawnArgs.MatchPrefix(AF_BIND_CONSTRAINT_PREFIX); pair != nullptr;
         pair = spawnArgs.MatchPrefix(AF_BIND_CONSTRAINT_PREFIX, pair)) {
        args.Set(pair->GetKey(), pair->GetValue());
    }
    for (const char* key : {"bind", "bindToJoint", "bindToBody"}) {
        if (const zkDictPair* pair = spawnArgs.FindKey(key); pair != nullptr) {
            args.Set(key, pair->GetValue());
        }
    }
}

bool zkAFEntity_Base::Collide(const traceResult_t& collision, const zkVec3& velocity) {
    if (!af.IsActive()) {
        return false;
    }
    // The product of two vectors is their dot product, so this is the closing speed: moving at (0,
    // 0, -100) onto a floor with normal (0, 0, 1) gives 100. Sliding along the surface gives 0 and
    // moving away a negative value, both too low for a sound or a splat.
    const float speed = -(velocity * collision.c.normal);
    PlayBounceSound(speed);
    LeaveBloodSplat(collision, speed);
    return false;
}

void zkAFEntity_Base::PlayBounceSound(float speed) {
    if (speed <= BOUNCE_MIN_SPEED || gameLocal.time <= nextSoundTime) {
        return;
    }
    if (StartSound("snd_bounce", 0, 0, false, nullptr)) {
        SetSoundVolume(BounceVolume(speed), 0);
    }
    // The wait starts even if no sound could be started. After a bounce at time 1000 the next is
    // considered from 1501 on.
    nextSoundTime = gameLocal.time + BOUNCE_SOUND_INTERVAL;
}

// The volume grows with the square root of the speed above the minimum: 110 gives sqrt(30) /
// sqrt(120), which is 0.5. The speed must not be below 80, where the root would be of a negative
// number; PlayBounceSound checks this first.
float zkAFEntity_Base::BounceVolume(float speed) {
    if (speed > BOUNCE_FULL_SPEED) {
        return 1.0f;
    }
    return std::sqrt(speed - BOUNCE_MIN_SPEED) / std::sqrt(BOUNCE_FULL_SPEED - BOUNCE_MIN_SPEED);
}

void zkAFEntity_Base::LeaveBloodSplat(const traceResult_t& collision, float speed) {
    if (!g_bloodEffects.GetBool() || !g_ragdollDecals.GetBool() || speed <= SPLAT_MIN_SPEED ||
        !DictBool(spawnArgs, "produces_splats", "0")) {
        return;
    }
    // The array's size is also the limit on splats, so this check keeps the store at the end
    // within bounds.
    if (numSplats >= MAX_SPLATS) {
        return;
    }
    for (int i = 0; i < numSplats; i++) {
        // The limit is a squared distance, so a new splat must be about 5.9 units or more from
        // each earlier one.
        if ((splatPositions[i] - collision.c.point).LengthSqr() < SPLAT_MIN_DISTANCE_SQR) {
            return;
        }
    }
    // The pick is made with a local generator seeded from the game's, and its seed is written
    // back. Without that, the game's random sequence would not advance and the next draw would
    // repeat this one.
    zkRandom random(static_cast<int>(gameLocal.random));
    const zkStr material = spawnArgs.CollectPrefixedValues("mtr_splat", random, "");
    gameLocal.random = static_cast<unsigned int>(random.GetSeed());
    const float size = spawnArgs.GetFloat("splat_size", "20");
    gameLocal.ProjectDecal(collision.c.point, -collision.c.normal, SPLAT_DEPTH, true, size, material.c_str(), 0.0f);
    splatPositions[numSplats++] = collision.c.point;
}

// Decides whether the figure may take the impulse. With gore disabled, projectiles are refused
// unless the entity is marked "not_gory", and a refusal leaves selfImpulse as the last accepted
// impulse set it. The impulse sound plays only for a source other than the entity itself.
bool zkAFEntity_Base::HandleImpulseSource(zkEntity* source) {
    if (g_nogore.GetBool() && !DictBool(spawnArgs, "not_gory", "0") && source != nullptr &&
        source->IsType(wqProjectile::Type)) {
        return false;
    }
    selfImpulse = source == this;
    if (!selfImpulse) {
        StartSound("snd_impulse", 0, 0, true, nullptr);
    }
    return true;
}

// A figure that is loaded but not active receives the impulse and so does the plain entity code.
// With an active figure only the figure is pushed, so an impulse refused by HandleImpulseSource
// has no effect there.
void zkAFEntity_Base::ApplyImpulse(zkEntity* ent, int id, const zkVec3& point, const zkVec3& impulse) {
    if (af.IsLoaded() && HandleImpulseSource(ent)) {
        af.ApplyImpulse(id, point, impulse);
    }
    if (!af.IsActive()) {
        zkEntity::ApplyImpulse(ent, id, point, impulse);
    }
}

// Routed like an impulse but without the source check, so disabling gore does not hold forces
// back.
void zkAFEntity_Base::AddForce(zkEntity* ent, int id, const zkVec3& point, const zkVec3& force) {
    if (af.IsLoaded()) {
        af.AddForce(id, point, force);
    }
    if (!af.IsActive()) {
        zkEntity::AddForce(ent, id, point, force);
    }
}

void zkAFEntity_Base::GetImpactInfo(zkEntity* ent, int id, const zkVec3& point, impactInfo_t* info) {
    if (af.IsActive()) {
        af.GetImpactInfo(id, point, info);
    } else {
        zkEntity::GetImpactInfo(ent, id, point, info);
    }
}

void zkAFEntity_Base::Event_SetConstraintPosition(const char* name, const zkVec3* position) {
    af.SetConstraintPosition(name, *position);
}

void zkAFEntity_Base::Event_SetAFCollision(int enable) {
    // The entity may be running on other physics than its figure's, so the type is checked before
    // the cast.
    if (GetPhysics() != nullptr && GetPhysics()->IsType(zkPhysics_AF::Type)) {
        static_cast<zkPhysics_AF*>(GetPhysics())->enableCollision = enable != 0;
    }
}

void zkAFEntity_Base::DropAFs(zkEntity* ent, const char* type, zkList<zkEntity*>* list) {
    // With type "Head" the prefix is "def_dropHeadAF". Keys that go on after it, such as
    // "def_dropHeadAF2", match too, so one entity can drop several figures.
    const zkStr prefix = zkStr(FormatTemp("def_drop%sAF", type));
    for (const zkDictPair* pair = ent->spawnArgs.MatchPrefix(prefix.c_str()); pair != nullptr;
         pair = ent->spawnArgs.MatchPrefix(prefix.c_str(), pair)) {
        zkDict args;
        args.Set("classname", pair->GetValue());
        zkEntity* newEnt = nullptr;
        gameLocal.SpawnEntityDef(args, &newEnt);
        // A spawned entity that is not one of these figures is neither posed nor listed.
        if (newEnt == nullptr || !newEnt->IsType(zkAFEntity_Base::Type)) {
            continue;
        }
        auto* figure = static_cast<zkAFEntity_Base*>(newEnt);
        // The figure is brought to where ent stands and then takes its bodies' poses from ent's
        // animation at the current time, so it appears in the same stance.
        figure->GetPhysics()->SetOrigin(ent->GetPhysics()->GetOrigin(0), -1);
        figure->GetPhysics()->SetAxis(ent->GetPhysics()->GetAxis(0), -1);
        figure->af.PoseBodiesFromAnimation(ent, gameLocal.time, false);
        if (list != nullptr) {
            list->Append(newEnt);
        }
    }
    // This changes the skin of ent itself, not of the dropped figures, and happens even when no
    // key matched.
    const char* skinName = ent->spawnArgs.GetString(FormatTemp("skin_drop%s", type), "");
    if (skinName[0] != '\0') {
        ent->SetSkin(declManager->FindSkin(skinName, true));
    }
}

// Restore reads these values in exactly this order, so a change here needs the same change there.
void zkAFEntity_Base::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(combatModelContents);
    savefile->WriteClipModel(combatModel);
    savefile->WriteVec3(spawnOrigin);
    savefile->WriteMat3(spawnAxis);
    savefile->WriteInt(nextSoundTime);
    af.Save(savefile);
    savefile->WriteBool(selfImpulse);
    savefile->WriteInt(numSplats);
    // All the slots are written, used or not, so the record's length does not depend on numSplats.
    for (const zkVec3& position : splatPositions) {
        savefile->WriteVec3(position);
    }
}

void zkAFEntity_Base::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(combatModelContents);
    savefile->ReadClipModel(combatModel);
    savefile->ReadVec3(spawnOrigin);
    savefile->ReadMat3(spawnAxis);
    savefile->ReadInt(nextSoundTime);
    LinkCombatModel();
    af.Restore(savefile);
    savefile->ReadBool(selfImpulse);
    savefile->ReadInt(numSplats);
    for (zkVec3& position : splatPositions) {
        savefile->ReadVec3(position);
    }
    // The count comes from the file and is used as an index into splatPositions, so a value
    // outside 0 to 16 is rejected.
    if (numSplats < 0 || numSplats > MAX_SPLATS) {
        savefile->Error("zkAFEntity_Base::Restore: %d splats", numSplats);
    }
}

// ---- attachment ----

ZK_CLASS_DECLARATION(wqAnimatedEntity, zkAFAttachment)
ZK_END_CLASS

zkAFAttachment::~zkAFAttachment() {
    StopSound(0, false);
    delete combatModel;
    combatModel = nullptr;
}

void zkAFAttachment::Spawn() { idleAnim = animator.GetAnim("idle"); }

float zkAFAttachment::TakeBodyScale(const zkDict& bodyArgs) {
    if (bodyArgs.FindKey("scale") == nullptr) {
        return 1.0f;
    }
    const float scale = bodyArgs.GetFloat("scale", "1.0");
    SetShaderParm(HEAD_SCALE_ONE_PARM, 1.0f);
    SetShaderParm(HEAD_SCALE_PARM, scale);
    return scale;
}

// The body must not be null, as its spawn arguments are read here. Its "bleed" setting is copied
// into the attachment's own arguments as "1" or "0".
void zkAFAttachment::SetBody(zkEntity* bodyEnt, const char* headModel, int joint) {
    body = bodyEnt;
    attachJoint = joint;
    SetModel(headModel);
    // The attachment is spawned before it has a model, so its idle animation can only be found once the model is set.
    idleAnim = animator.GetAnim("idle");
    entityFlags.takedamage = true;
    const bool bleed = DictBool(body->spawnArgs, "bleed", "0");
    spawnArgs.Set("bleed", FormatTemp("%i", bleed ? 1 : 0));
}

// Afterwards damage to the attachment is dropped, while impulses and forces go to its own entity
// code. Hiding it also unlinks its combat model.
void zkAFAttachment::ClearBody() {
    body = nullptr;
    attachJoint = -1;
    Hide();
}

void zkAFAttachment::SetCombatModel() {
    if (combatModel != nullptr) {
        combatModel->Unlink();
        combatModel->LoadModel(modelDefHandle);
    } else {
        combatModel = new zkClipModel(modelDefHandle);
    }
    // Set on both paths, so a reused clip model also gets the present body as owner. SetBody
    // therefore has to come before this.
    combatModel->SetOwner(body);
}

void zkAFAttachment::LinkCombatModel() {
    if (IsHidden() || combatModel == nullptr) {
        return;
    }
    combatModel->Link(gameLocal.clip, this, 0, renderEntity.origin, renderEntity.axis, modelDefHandle);
}

void zkAFAttachment::UnlinkCombatModel() {
    if (combatModel != nullptr) {
        combatModel->Unlink();
    }
}

void zkAFAttachment::PlayIdleAnim(int blendTime) {
    const zkAnimBlend* current = animator.CurrentAnim(ANIMCHANNEL_ALL);
    // An idle animation that is already current is left running instead of being restarted, and 0
    // means the model has none.
    if (idleAnim != 0 && (current == nullptr || current->AnimNum() != idleAnim)) {
        animator.CycleAnim(ANIMCHANNEL_ALL, idleAnim, gameLocal.time, blendTime);
    }
}

void zkAFAttachment::Hide() {
    zkEntity::Hide();
    UnlinkCombatModel();
}

void zkAFAttachment::Show() {
    // The entity must be shown first, since LinkCombatModel does nothing while it is hidden.
    zkEntity::Show();
    LinkCombatModel();
}

void zkAFAttachment::Think() {
    wqAnimatedEntity::Think();
    if ((thinkFlags & THINK_PARTICLES) != 0) {
        UpdateDamageEffects();
    }
}

void zkAFAttachment::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                            float damageScale, int /*location*/) {
    if (body != nullptr) {
        // The location passed on is the plain joint number, unlike the calls below, which pass its
        // bitwise complement.
        body->Damage(inflictor, attacker, dir, damageDefName, damageScale, attachJoint);
    }
}

void zkAFAttachment::AddDamageEffect(const traceResult_t& collision, const zkVec3& velocity,
                                     const char* damageDefName, bool broadcast) {
    if (body != nullptr) {
        // The collision is constant, so a copy carries the changed contact id. Joint 5 becomes -6
        // and joint 0 becomes -1: a joint is always negative in this form and cannot be mistaken
        // for a body number.
        traceResult_t copy = collision;
        copy.c.contactId = JointClipModelId();
        body->AddDamageEffect(copy, velocity, damageDefName, broadcast);
    }
}

void zkAFAttachment::GetImpactInfo(zkEntity* ent, int id, const zkVec3& point, impactInfo_t* info) {
    if (body != nullptr) {
        // The id that was hit on the attachment means nothing to the body, so the joint's id
        // replaces it; only without a body is the original id used.
        body->GetImpactInfo(ent, JointClipModelId(), point, info);
    } else {
        zkEntity::GetImpactInfo(ent, id, point, info);
    }
}

void zkAFAttachment::ApplyImpulse(zkEntity* ent, int id, const zkVec3& point, const zkVec3& impulse) {
    if (body != nullptr) {
        body->ApplyImpulse(ent, JointClipModelId(), point, impulse);
    } else {
        zkEntity::ApplyImpulse(ent, id, point, impulse);
    }
}

void zkAFAttachment::AddForce(zkEntity* ent, int id, const zkVec3& point, const zkVec3& force) {
    if (body != nullptr) {
        body->AddForce(ent, JointClipModelId(), point, force);
    } else {
        zkEntity::AddForce(ent, id, point, force);
    }
}

// The combat model is not written, because Restore makes it again from the render model.
void zkAFAttachment::Save(zkSaveGame* savefile) const {
    savefile->WriteObject(body);
    savefile->WriteInt(idleAnim);
    savefile->WriteInt(attachJoint);
}

void zkAFAttachment::Restore(zkRestoreGame* savefile) {
    savefile->ReadObject(body);
    savefile->ReadInt(idleAnim);
    savefile->ReadInt(attachJoint);
    // Needs the body read above, which becomes the clip model's owner, and must come before the
    // linking, which does nothing without a combat model.
    SetCombatModel();
    LinkCombatModel();
}
