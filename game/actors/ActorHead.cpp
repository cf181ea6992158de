// The actor's separate head (an attachment bound to a body joint, with its
// own animator, eyes and joints copied from the body every frame), the
// entities attached to its joints at spawn, blinking, the visibility, skins,
// shader parameters and wound overlays it passes on to what hangs from it,
// and its replacement by a possessed version of itself.

#include <cstring>

#include "game/actors/Actor.h"
#include "game/GameLocal.h"
#include "game/world/Light.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "game/physics/Physics.h"

namespace {

// Builds and maintains a separate head for actors that name one, and passes the actor's state on
// to what is bound to him. SetupHead must run before SetupCopyJoints, which resolves joint names
// on both models into the list that SyncHeadJoints then applies. The head is held as a handle and
// looked up on each use, so the code here copes with its absence. Spawned attachments and the head
// share one attachment list and the same joint binding.
constexpr int BLINK_BLEND_MS = 1;
// The eyelids close over two frames when the eyes stop focusing.
constexpr int EYELIDS_CLEAR_MS = FramesToMs(2);
// The bare prefix finds both kinds of key. The two longer ones end in a space, which keeps a world
// key from passing as a local one.
constexpr const char* COPY_JOINT_PREFIX = "copy_joint";
constexpr const char* COPY_LOCAL_PREFIX = "copy_joint ";
constexpr const char* COPY_WORLD_PREFIX = "copy_joint_world ";

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

}  // namespace

// ---- the head ----

wqAnimator& zkActor::HeadAnimator() {
    // An actor without a separate head has its eyelids on the body model, so blinking falls back
    // to the body's animator.
    zkAFAttachment* headEnt = GetHeadEntity();
    return headEnt != nullptr ? headEnt->animator : animator;
}

// The first joint whose damage zone is "head" takes the head's hits; without one, the head joint.
int zkActor::HeadDamageJoint(int headJoint) const {
    // The damage groups are indexed by joint number, so the index found is itself the joint to
    // return.
    for (int joint = 0; joint < damageGroups.Num(); joint++) {
        if (damageGroups[joint] == "head") {
            return joint;
        }
    }
    return headJoint;
}

void zkActor::SetupHead() {
    // Clients and multiplayer games get no separate head, which is why the rest of the code must
    // accept a null one.
    if (gameLocal.isClient || gameLocal.isMultiplayer) {
        return;
    }
    const char* headModel = spawnArgs.GetString("model_head");
    if (headModel[0] == '\0') {
        return;
    }
    const char* jointName = spawnArgs.GetString("head_joint");
    const int joint = animator.GetJointHandle(jointName);
    if (joint == -1) {
        gameLocal.Error("Joint '%s' not found for 'head_joint' on '%s'", jointName, GetName());
    }
    // Setting up again (a player re-initialised) replaces the head instead of adding a second one.
    ReleaseHead();

    zkDict headArgs;
    // The head is spawned with only the body's sound keys, so that sounds started on it find the
    // same entries as on the body.
    for (const zkDictPair* kv = spawnArgs.MatchPrefix("snd_"); kv != nullptr; kv = spawnArgs.MatchPrefix("snd_", kv)) {
        headArgs.Set(kv->GetKey(), kv->GetValue());
    }
    auto* headEnt = static_cast<zkAFAttachment*>(gameLocal.SpawnEntityType(zkAFAttachment::Type, &headArgs));
    headEnt->SetName(FormatTemp("%s_head", GetName()));
    headEnt->SetBody(this, headModel, HeadDamageJoint(joint));
    head = gameLocal.HandleOf(headEnt);

    const float scale = headEnt->TakeBodyScale(spawnArgs);

    attachment_t entry{};
    entry.channel = animator.GetChannelForJoint(joint);
    zkVec3 jointOrigin;
    zkMat3 jointAxis;
    animator.GetJointTransform(joint, gameLocal.time, jointOrigin, jointAxis);
    const zkVec3 headOffset = DictVector(spawnArgs, "head_offset", "0 0 0");
    // Joint origin, model offset and head offset are added in model space, then turned by the
    // render axis and scaled. With an unturned axis, a joint at height 60, a head offset of 2 and
    // a scale of 1.5, the head sits 93 above the render origin.
    const zkVec3 origin = renderEntity.origin + ((jointOrigin + modelOffset + headOffset) * renderEntity.axis) * scale;
    entry.ent = head;
    attachments.Append(entry);
    // Position and axis are set before the binding, which ties the head to the joint from where it
    // stands.
    headEnt->SetOrigin(origin);
    headEnt->SetAxis(renderEntity.axis);
    headEnt->BindToJointNumber(this, joint, true);
    // SetSkin reaches only a head that already exists, so a new one has to be given the body's
    // current skin here.
    headEnt->SetSkin(GetSkin());
}

void zkActor::ReleaseHead() {
    zkAFAttachment* oldHead = GetHeadEntity();
    if (oldHead == nullptr) {
        return;
    }
    // The list entry goes while the handle still identifies the old head; a stale entry would
    // otherwise stay beside the new one.
    for (int i = 0; i < attachments.Num(); i++) {
        if (attachments[i].ent == head) {
            attachments.RemoveIndex(i);
            break;
        }
    }
    // At once: the new head takes the old one's name.
    oldHead->ClearBody();
    oldHead->ImmediateRemove();
    head = 0;
}

// Each key names a body joint after its prefix, and its value names the head joint that follows
// it. Pairs with an unknown joint on either side are reported and dropped, so SyncHeadJoints can
// use the stored handles unchecked.
void zkActor::SetupCopyJoints() {
    zkAFAttachment* headEnt = GetHeadEntity();
    if (headEnt == nullptr) {
        return;
    }
    for (const zkDictPair* kv = spawnArgs.MatchPrefix(COPY_JOINT_PREFIX); kv != nullptr;
         kv = spawnArgs.MatchPrefix(COPY_JOINT_PREFIX, kv)) {
        const char* headJointName = kv->GetValue();
        if (headJointName[0] == '\0') {
            continue;
        }
        const char* key = kv->GetKey();
        copyJoints_t copy{};
        // The key "copy_joint_world neck" yields body joint "neck" copied in world space, and
        // "copy_joint jaw" yields "jaw" copied relative to its parent. A key with neither full
        // prefix is looked up whole as a joint name.
        if (StartsWith(key, COPY_WORLD_PREFIX)) {
            key += std::strlen(COPY_WORLD_PREFIX);
            copy.mod = JMOD_WORLD_OVERRIDE;
        } else {
            key += StartsWith(key, COPY_LOCAL_PREFIX) ? std::strlen(COPY_LOCAL_PREFIX) : 0;
            copy.mod = JMOD_LOCAL_OVERRIDE;
        }
        copy.from = animator.GetJointHandle(key);
        if (copy.from == -1) {
            gameLocal.Warning("Unknown copy_joint '%s' on entity %s", key, GetName());
            continue;
        }
        copy.to = headEnt->animator.GetJointHandle(headJointName);
        if (copy.to == -1) {
            gameLocal.Warning("Unknown copy_joint '%s' on head of entity %s", headJointName, GetName());
            continue;
        }
        copyJoints.Append(copy);
    }
}

void zkActor::SyncHeadJoints() {
    zkAFAttachment* headEnt = GetHeadEntity();
    if (headEnt == nullptr) {
        return;
    }
    for (int i = 0; i < copyJoints.Num(); i++) {
        const copyJoints_t& copy = copyJoints[i];
        const auto kind = static_cast<jointModTransform_t>(copy.mod);
        zkVec3 position;
        zkMat3 axis;
        // A world copy has to end up where the body's joint is, so the world transform is
        // converted into the head's own space. With an unturned head at height 60 and the joint at
        // 65, the head joint is set to 5.
        if (kind == JMOD_WORLD_OVERRIDE) {
            GetJointWorldTransformAt(copy.from, gameLocal.time, position, axis);
            // The transpose of a rotation matrix is its inverse, so multiplying by it takes world
            // directions into head space.
            const zkMat3 toHead = headEnt->GetPhysics()->GetAxis().Transpose();
            position = (position - headEnt->GetPhysics()->GetOrigin()) * toHead;
            axis = axis * toHead;
        } else {
            // A local copy takes the transform relative to the parent joint as it is; it carries
            // over the pose but not the place.
            animator.GetJointLocalTransform(copy.from, gameLocal.time, position, axis);
        }
        headEnt->animator.SetJointPos(copy.to, kind, position);
        headEnt->animator.SetJointAxis(copy.to, kind, axis);
    }
}

// ---- eyes ----

// The game's own fraction in [0, 1), in multiplayer too: the next blink never comes before the shortest interval.
void zkActor::ScheduleBlink() {
    // With a minimum of 500, a maximum of 8000 and a fraction of 0.5, the next blink comes 500 +
    // 3750 = 4250 ms from now.
    const float interval = static_cast<float>(blinkMax - blinkMin);
    blinkTime = gameLocal.time + blinkMin + static_cast<int>(gameLocal.RandomFraction() * interval);
}

void zkActor::CheckBlink() {
    // A blink needs an animation, a living actor and eyes that may focus. Nothing is rescheduled
    // when one is lacking, so the due time can slip into the past.
    if (blinkAnim == 0 || health <= 0 || !allowEyeFocus || gameLocal.time < blinkTime) {
        return;
    }
    HeadAnimator().PlayAnim(ANIMCHANNEL_EYELIDS, blinkAnim, gameLocal.time, BLINK_BLEND_MS);
    ScheduleBlink();
}

void zkActor::Event_EnableEyeFocus() {
    allowEyeFocus = true;
    // The old blink time may have passed while focusing was off; a new one prevents a blink the
    // moment it is switched on.
    ScheduleBlink();
}

void zkActor::Event_DisableEyeFocus() {
    allowEyeFocus = false;
    // Clearing the channel ends a blink that is still playing, since CheckBlink starts nothing
    // more while focusing is off.
    HeadAnimator().Clear(ANIMCHANNEL_EYELIDS, gameLocal.time, EYELIDS_CLEAR_MS);
}

// ---- attachments ----

void zkActor::AttachSpawnDefs() {
    // Spawns one entity for each matching key, with the value as its class. Attach then reads the
    // joint and offsets from the spawned entity's arguments, not from the actor's.
    for (const zkDictPair* kv = spawnArgs.MatchPrefix("def_attach"); kv != nullptr;
         kv = spawnArgs.MatchPrefix("def_attach", kv)) {
        zkDict args;
        args.Set("classname", kv->GetValue());
        args.Set("no_touch", "1");
        args.Set("dropToFloor", "0");
        zkEntity* ent = nullptr;
        if (!gameLocal.SpawnEntityDef(args, &ent) || ent == nullptr) {
            gameLocal.Error("Couldn't spawn '%s' to attach to entity '%s'", kv->GetValue(), GetName());
        }
        Attach(ent);
    }
}

// The entry is added only once its joint is known: a failed attach leaves no entry naming nothing.
void zkActor::Attach(zkEntity* ent) {
    const char* jointName = ent->spawnArgs.GetString("joint");
    const int joint = animator.GetJointHandle(jointName);
    if (joint == -1) {
        gameLocal.Error("Joint '%s' not found for attaching '%s' on '%s'", jointName, ent->GetClassname(), GetName());
    }
    const zkVec3 angleOffset = DictVector(ent->spawnArgs, "angles", "0 0 0");
    const zkVec3 originOffset = DictVector(ent->spawnArgs, "origin", "0 0 0");

    attachment_t entry{};
    entry.channel = animator.GetChannelForJoint(joint);
    zkVec3 jointOrigin;
    zkMat3 jointAxis;
    GetJointWorldTransformAt(joint, gameLocal.time, jointOrigin, jointAxis);
    entry.ent = gameLocal.HandleOf(ent);
    attachments.Append(entry);

    const zkMat3 rotation = zkAngles(angleOffset.x, angleOffset.y, angleOffset.z).ToMat3();
    // The two offsets use different frames: the position offset turns with the actor's render
    // axis, while the angles are applied on top of the joint's axis. Turning the joint therefore
    // changes the entity's facing but not the direction of its offset.
    ent->SetOrigin(jointOrigin + originOffset * renderEntity.axis);
    ent->SetAxis(rotation * jointAxis);
    ent->BindToJointNumber(this, joint, true);
    ent->cinematic = cinematic;
}

// ---- what hangs from the actor follows its looks ----

template <class Action>
void zkActor::ForEachBoundEntity(Action action) {
    // The walk starts at the team master because the actor may itself be bound to something, such
    // as a vehicle. The team also holds entities bound elsewhere in the chain, so only those bound
    // directly to this actor get the action.
    for (zkEntity* ent = GetTeamMaster(); ent != nullptr; ent = ent->GetNextTeamEntity()) {
        if (ent != this && ent->GetBindMaster() == this) {
            action(ent);
        }
    }
}

void zkActor::Hide() {
    zkAFEntity_Gibbable::Hide();
    if (zkAFAttachment* headEnt = GetHeadEntity(); headEnt != nullptr) {
        headEnt->Hide();
    }
    ForEachBoundEntity([](zkEntity* ent) {
        ent->Hide();
        if (ent->IsType(zkLight::Type)) {
            static_cast<zkLight*>(ent)->Off();
        }
    });
    // The combat model is unlinked along with the looks, so a hidden actor can't be hit through
    // it; Show links it again.
    UnlinkCombatModel();
}

void zkActor::Show() {
    zkAFEntity_Gibbable::Show();
    if (zkAFAttachment* headEnt = GetHeadEntity(); headEnt != nullptr) {
        headEnt->Show();
    }
    ForEachBoundEntity([](zkEntity* ent) {
        ent->Show();
        if (ent->IsType(zkLight::Type)) {
            static_cast<zkLight*>(ent)->On();
        }
    });
    LinkCombatModel();
}

// Only the head follows a skin change; other bound entities keep their own. Setting a null skin,
// as on leaving a vehicle, reaches the head too.
void zkActor::SetSkin(const zkDeclSkin* skin) {
    if (zkAFAttachment* headEnt = GetHeadEntity(); headEnt != nullptr) {
        headEnt->SetSkin(skin);
    }
    zkAFEntity_Gibbable::SetSkin(skin);
}

void zkActor::SetShaderParm(int index, float value) {
    if (zkAFAttachment* headEnt = GetHeadEntity(); headEnt != nullptr) {
        headEnt->SetShaderParm(index, value);
    }
    zkAFEntity_Gibbable::SetShaderParm(index, value);
}

void zkActor::ProjectOverlay(const zkVec3& origin, const zkVec3& dir, float size, const char* material) {
    zkAFEntity_Gibbable::ProjectOverlay(origin, dir, size, material);
    ForEachBoundEntity([&](zkEntity* ent) {
        // Wounds spread only to bound entities that take damage and ask for it with "bleed". A
        // pilot's head has its damage flag off, so it gets none.
        if (ent->entityFlags.takedamage && DictBool(ent->spawnArgs, "bleed", "0")) {
            ent->ProjectOverlay(origin, dir, size, material);
        }
    });
}

// ---- possession ----

// An actor piloting a vehicle cannot be possessed.
bool zkActor::CanBePossessed() const {
    // Possession is opt-in: without the key the answer is no.
    return DictBool(spawnArgs, "canBePossessed", "0") && (vehicleInterface == nullptr || !vehicleInterface->IsPiloting());
}

void zkActor::SpawnPossessedVersion() {
    const char* possessed = spawnArgs.GetString("possessedVersion");
    // With no possessed version named, nothing is spawned, but the actor is still removed.
    if (possessed[0] != '\0') {
        zkDict args;
        // The replacement takes its place and facing as text in its spawn arguments, written with
        // two decimals. The rotation comes from the view axis, so it looks the way the actor did.
        args.Set("origin", GetPhysics()->GetOrigin().ToString(2));
        args.Set("rotation", viewAxis.ToString(2));
        args.Set("classname", possessed);
        gameLocal.SpawnEntityDef(args);
    }
    // Removal is posted rather than done here, so the actor still exists when this method returns
    // to its caller.
    PostEventMS(&EV_ImmediateRemove, 0);
}
