/*
 * Gives a pickup a simulated body, so that it can fall, slide and bounce, and a separate trigger
 * box that travels with it and catches the player's touch. Spawn builds the trigger and then the
 * body, and Think moves the trigger, runs physics, feeds the smoke trail and presents the item.
 * Items that are gibbed, killed or crushed leave through a posted removal event. The functions at
 * the end create items dropped by other entities, with joint, rotation and offset read from the
 * dropping entity's keys.
 */
#include "game/world/MoveableItem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "baselib/geometry/TraceModel.h"
#include "baselib/math/Angles.h"
#include "baselib/message/BitMsgDelta.h"
#include "collision/CollisionModel.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/props/Moveable.h"
#include "game/world/SmokeParticles.h"
#include "game/anim/Animator.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"

ZK_CLASS_DECLARATION(wqItem, zkMoveableItem)
    ZK_EVENT(EV_DropToFloor, zkMoveableItem::Event_DropToFloor)
    ZK_EVENT(EV_Gib, zkMoveableItem::Event_Gib)
ZK_END_CLASS

namespace {
constexpr float ITEM_CLIP_SHRINK = 0.25f;
constexpr float BODY_FRICTION = 0.6f;

// Whether the key ends with the suffix, ignoring case.
bool EndsWithNoCase(const char* key, const char* suffix) {
    const size_t keyLength = std::strlen(key);
    const size_t suffixLength = std::strlen(suffix);
    // The length test must come first, or a short key would be read from before its start. For
    // "def_dropDeathItemJoint" and "Joint" the comparison begins at character 17 of 22.
    return keyLength >= suffixLength && zkStr::CompareNoCase(key + keyLength - suffixLength, suffix) == 0;
}

// The world transform of the named joint of the entity's model; false without such a joint.
bool JointWorldTransform(zkEntity* ent, const char* jointName, zkVec3& origin, zkMat3& axis) {
    zkAnimator* animator = ent->GetAnimator();
    if (animator == nullptr) {
        return false;
    }
    const int joint = animator->GetJointHandle(jointName);
    if (joint == -1 || !animator->GetJointTransform(joint, gameLocal.time, origin, axis)) {
        return false;
    }
    zkVec3 renderOrigin;
    zkMat3 renderAxis;
    ent->ComputeRenderTransform(renderOrigin, renderAxis);
    // The animator gives the joint relative to the model, so it is turned and moved by the
    // entity's render transform to reach the world.
    origin = renderOrigin + origin * renderAxis;
    axis = axis * renderAxis;
    return true;
}

// "def_" in front of a drop key.
constexpr int DEF_PREFIX_LENGTH = 4;

// The rotation a dropped item gets: the cvar's three numbers when it is set, else the item's own key.
zkAngles DropRotation(const zkEntity* ent, const char* dropBase) {
    zkAngles angles(0.0f, 0.0f, 0.0f);
    const char* rotation = g_dropItemRotation.GetString();
    if (rotation != nullptr && rotation[0] != '\0') {
        // The angles start at zero, so a cvar with fewer numbers leaves the rest zero: "45 90"
        // gives pitch 45, yaw 90, roll 0. A set cvar overrides the key of every dropped item.
        std::sscanf(rotation, "%f %f %f", &angles.pitch, &angles.yaw, &angles.roll);
        return angles;
    }
    zkVec3 keyAngles = vec3Zero;
    ent->spawnArgs.GetVector((zkStr(dropBase) + "Rotation").c_str(), "0 0 0", keyAngles);
    return zkAngles(keyAngles.x, keyAngles.y, keyAngles.z);
}
}  // namespace

zkMoveableItem::~zkMoveableItem() {
    // The item owns its trigger; the body's physics is a member and needs no delete.
    delete pickupTrigger;
    pickupTrigger = nullptr;
}

void zkMoveableItem::Spawn() {
    // Both helpers take the item's place from the physics object in use at this point, which
    // CreateBody replaces at its end.
    CreatePickupTrigger();
    CreateBody();
    smokeTrail = nullptr;
    smokeTime = 0;
    const char* smokeName = spawnArgs.GetString("smoke_trail");
    if (smokeName[0] != '\0') {
        smokeTrail = declManager->FindType(DECL_PARTICLE, smokeName, true);
        smokeTime = gameLocal.time;
        BecomeActive(THINK_PARTICLES);
    }
    entityFlags.takedamage = spawnArgs.GetInt("takedamage") != 0;
}

void zkMoveableItem::CreatePickupTrigger() {
    // Half the width of the box: the default of 16 gives a cube 32 units across, centred on the
    // item.
    const float size = spawnArgs.GetFloat("triggersize", "16.0");
    zkTraceModel box;
    box.SetupBox(zkBounds(zkVec3(-size, -size, -size), zkVec3(size, size, size)));
    pickupTrigger = new zkClipModel(box);
    pickupTrigger->Link(gameLocal.clip, this, 0, GetPhysics()->GetOrigin(), GetPhysics()->GetAxis());
    pickupTrigger->SetContents(CONTENTS_TRIGGER);
    pickupTrigger->UpdateDynamicContents();
}

void zkMoveableItem::CreateBody() {
    const char* clipModelName = spawnArgs.GetString("clipmodel");
    // The visible model serves as collision shape when no separate one is named.
    if (clipModelName[0] == '\0') {
        clipModelName = spawnArgs.GetString("model");
    }
    zkTraceModel trm;
    if (collisionModelManager == nullptr || !collisionModelManager->TrmFromModel(nullptr, clipModelName, trm)) {
        gameLocal.Error("zkMoveableItem '%s': cannot load collision model %s", GetName(), clipModelName);
    }
    if (spawnArgs.GetInt("clipshrink") != 0) {
        ShrinkTraceModel(trm, ITEM_CLIP_SHRINK);
    }
    // The clamps keep map values usable: a density of 0 becomes 0.001, so the body keeps some
    // mass, and friction and bounce stay within 0 to 1.
    const float density = std::clamp(spawnArgs.GetFloat("density", "0.5"), 0.001f, 1000.0f);
    const float friction = std::clamp(spawnArgs.GetFloat("friction", "0.05"), 0.0f, 1.0f);
    const float bouncyness = std::clamp(spawnArgs.GetFloat("bouncyness", "0.6"), 0.0f, 1.0f);
    physics.SetSelf(this);
    physics.SetClipModel(new zkClipModel(trm), density);
    // GetPhysics still returns the old object here, so the new body takes over its place.
    // SetPhysics has to come last, or the body would be copying from itself.
    physics.SetOrigin(GetPhysics()->GetOrigin());
    physics.SetAxis(GetPhysics()->GetAxis());
    physics.SetBouncyness(bouncyness);
    // Only the third value comes from the "friction" key; the first two are the same for all these
    // items.
    physics.SetFriction(BODY_FRICTION, BODY_FRICTION, friction);
    physics.SetGravity(gameLocal.GetGravity());
    physics.SetContents(CONTENTS_SHOOTABLE);
    physics.SetClipMask(CONTENTS_MASK_MOVEABLE_CLIP);
    SetPhysics(&physics);
}

// Restore must read in this order. The smoke's start time is saved along with its particle, so a
// trail resumes at the age it had.
void zkMoveableItem::Save(zkSaveGame* savefile) const {
    savefile->WriteEmbeddedObject(physics);
    savefile->WriteClipModel(pickupTrigger);
    savefile->WriteDecl(smokeTrail);
    savefile->WriteInt(smokeTime);
}

void zkMoveableItem::Restore(zkRestoreGame* savefile) {
    savefile->ReadEmbeddedObject(physics);
    // The body is a member of this object, so the entity's pointer has to be set to it again after
    // its state is read.
    SetPhysicsPointer(&physics);
    // A trigger that already exists is freed first, because reading replaces the pointer.
    delete pickupTrigger;
    pickupTrigger = nullptr;
    savefile->ReadClipModel(pickupTrigger);
    savefile->ReadParticle(smokeTrail);
    savefile->ReadInt(smokeTime);
}

// ---------------------------------------------------------------------------

bool zkMoveableItem::Pickup(zkPlayer* player) {
    // The base result is not used; being hidden afterwards is what counts as picked up. The
    // trigger then loses its contents, so the hidden item cannot be touched again.
    wqItem::Pickup(player);
    if (IsHidden() && pickupTrigger != nullptr) {
        pickupTrigger->SetContents(0);
        pickupTrigger->UpdateDynamicContents();
    }
    return IsHidden();
}

void zkMoveableItem::Think() {
    // Relinked only while physics is active, since a body at rest leaves the box where it is. The
    // identity axis keeps the box upright while the item tumbles.
    if ((thinkFlags & THINK_PHYSICS) != 0 && pickupTrigger != nullptr) {
        pickupTrigger->Link(gameLocal.clip, this, 0, GetPhysics()->GetOrigin(), mat3Identity);
    }
    RunPhysics();
    if ((thinkFlags & THINK_PARTICLES) != 0) {
        EmitSmokeTrail();
    }
    PresentRenderEntity();
}

void zkMoveableItem::EmitSmokeTrail() {
    const float diversity = gameLocal.RandomCentred();
    // A refusal from EmitSmoke means that the trail is over, or that there is no particle system.
    // Dropping THINK_PARTICLES then keeps Think from asking again every frame.
    if (gameLocal.smokeParticles == nullptr ||
        !gameLocal.smokeParticles->EmitSmoke(smokeTrail, smokeTime, diversity, GetPhysics()->GetOrigin(),
                                             GetPhysics()->GetAxis())) {
        smokeTime = 0;
        BecomeInactive(THINK_PARTICLES);
    }
}

void zkMoveableItem::Event_Gib(const char* damageDefName) {
    (void)damageDefName;
    const char* smokeName = spawnArgs.GetString("smoke_gib");
    if (smokeName[0] != '\0' && gameLocal.smokeParticles != nullptr) {
        const zkDecl* smoke = declManager->FindType(DECL_PARTICLE, smokeName, true);
        gameLocal.smokeParticles->EmitSmoke(smoke, gameLocal.time, gameLocal.RandomCentred(), renderEntity.origin,
                                            renderEntity.axis);
    }
    // Posted instead of removed on the spot, so the object still exists while the caller finishes.
    PostEventMS(&EV_ImmediateRemove, 0);
}

void zkMoveableItem::Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) {
    (void)inflictor;
    (void)attacker;
    (void)damage;
    (void)dir;
    (void)location;
    // Cleared at once, because the item lives on until the posted event runs and more damage in
    // between would kill it again.
    entityFlags.takedamage = false;
    PostEventMS(&EV_ImmediateRemove, 0);
}

void zkMoveableItem::BlockedByMover(zkEntity* mover) {
    // Calls Killed directly, so a mover crushes the item even when its "takedamage" key is off.
    Killed(mover, mover, 0, vec3Zero, 0);
}

void zkMoveableItem::WriteToSnapshot(zkBitMsgDelta& msg) const {
    // Only the body is sent; Think places the trigger from the body's origin.
    physics.WriteToSnapshot(msg);
}

void zkMoveableItem::ReadFromSnapshot(zkBitMsgDelta& msg) {
    physics.ReadFromSnapshot(msg);
    if (msg.HasChanged()) {
        UpdateVisuals();
    }
}

// ---------------------------------------------------------------------------
// Dropping items

zkEntity* zkMoveableItem::SpawnDroppedItem(const char* className, const zkVec3& origin, const zkMat3& axis,
                                           const zkVec3& velocity, int activateDelay, int removeDelay) {
    // Spawns the item through a small dictionary, then places it. Returns null if the spawn fails,
    // so callers must check.
    zkDict args;
    args.Set("classname", className);
    args.Set("dropped", "1");
    args.Set("nodrop", "1");
    // With a delay the item is spawned to wait for an activation, and the event posted below
    // supplies it with the item as its own activator. A delay of 0 leaves out both.
    if (activateDelay != 0) {
        args.Set("triggerFirst", "1");
    }
    zkEntity* item = nullptr;
    if (!gameLocal.SpawnEntityDef(args, &item) || item == nullptr) {
        return nullptr;
    }
    item->GetPhysics()->SetOrigin(origin);
    item->GetPhysics()->SetAxis(axis);
    item->GetPhysics()->SetLinearVelocity(velocity);
    item->UpdateVisuals();
    if (activateDelay != 0) {
        item->PostEventMS(&EV_Activate, activateDelay, item);
    }
    // A dropped item does not stay for good: a removeDelay of 0 selects the default time, not an
    // endless one.
    item->PostEventMS(&EV_ImmediateRemove, removeDelay != 0 ? removeDelay : DROPPED_REMOVE_DELAY_MS);
    return item;
}

void zkMoveableItem::DropItemsFromEntity(zkEntity* ent, const char* type, zkList<zkEntity*>* list) {
    if (ent == nullptr) {
        return;
    }
    // A drop key's joint, rotation and offset are read from the key without its "def_" ("dropDeathItem" +
    // "Joint", "Rotation", "Offset"). Keys of the prefix that end in "Joint" or "Rotation" are no items.
    const zkStr prefix = zkStr("def_drop") + type + "Item";
    // For the type "Death" this walks all keys starting with "def_dropDeathItem". A numbered key
    // such as "def_dropDeathItem2" is a drop of its own, with its own "dropDeathItem2Joint" and so
    // on.
    for (const zkDictPair* pair = ent->spawnArgs.MatchPrefix(prefix.c_str()); pair != nullptr;
         pair = ent->spawnArgs.MatchPrefix(prefix.c_str(), pair)) {
        const char* key = pair->GetKey();
        if (pair->GetValue()[0] == '\0' || EndsWithNoCase(key, "Joint") || EndsWithNoCase(key, "Rotation")) {
            continue;
        }
        const zkStr base = key + DEF_PREFIX_LENGTH;
        const zkStr jointKey = base + "Joint";
        const char* jointName = ent->spawnArgs.GetString(jointKey.c_str());
        zkVec3 origin;
        zkMat3 jointAxis;
        // A missing joint, or no joint key at all, does not lose the item: after a warning it
        // drops at the entity's own origin and axis.
        if (!JointWorldTransform(ent, jointName, origin, jointAxis)) {
            gameLocal.Warning("%s refers to invalid joint '%s' on entity '%s'\n", jointKey.c_str(), jointName,
                              ent->GetName());
            origin = ent->GetPhysics()->GetOrigin();
            jointAxis = ent->GetPhysics()->GetAxis();
        }
        // The item's own rotation is applied first and the joint's on top, so the key is relative
        // to the joint.
        const zkMat3 axis = DropRotation(ent, base.c_str()).ToMat3() * jointAxis;
        zkVec3 offset = vec3Zero;
        ent->spawnArgs.GetVector((base + "Offset").c_str(), "0 0 0", offset);
        // The offset is added in world axes and is not turned with the joint. The item starts at
        // rest, needs no activation and gets the default removal time.
        zkEntity* item = SpawnDroppedItem(pair->GetValue(), origin + offset, axis, vec3Zero, 0, 0);
        if (list != nullptr && item != nullptr) {
            list->Append(item);
        }
    }
    // Runs after the loop and does not depend on it, so the entity changes skin even if nothing
    // was dropped. For "Death" the key is "skin_dropDeath".
    const zkStr skinKey = zkStr("skin_drop") + type;
    const char* skinName = ent->spawnArgs.GetString(skinKey.c_str());
    if (skinName[0] != '\0') {
        ent->SetSkin(declManager->FindSkin(skinName, true));
    }
}
