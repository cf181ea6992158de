#include "game/standins/Entity.h"

#include <cstring>

#include "baselib/math/Angles.h"
#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "renderer/RenderWorld.h"

ZK_CLASS_DECLARATION(zkClass, zkEntity)
ZK_END_CLASS

zkBounds zkPhysics::GetAbsBounds() const {
    zkBounds absolute = bounds;
    absolute.min += origin;
    absolute.max += origin;
    return absolute;
}

zkClipModel* zkPhysics::GetClipModel(zkEntity* owner) {
    clipModel.SetOwner(owner);
    clipModel.SetContents(contents);
    clipModel.SetBounds(bounds);
    clipModel.SetPosition(origin, mat3Identity);
    clipModel.SetTraceModelIndex(traceModelIndex);
    return &clipModel;
}

int zkPhysics::ClipContents(const zkClipModel* model) const {
    if (numClipModels == 0 || model == nullptr) {
        return 0;
    }
    const zkBounds mine = GetAbsBounds();
    const zkBounds theirs = model->GetAbsBounds();
    const bool touch = mine.min.x <= theirs.max.x && mine.max.x >= theirs.min.x && mine.min.y <= theirs.max.y &&
                       mine.max.y >= theirs.min.y && mine.min.z <= theirs.max.z && mine.max.z >= theirs.min.z;
    return touch ? model->GetContents() : 0;
}

zkEntity::zkEntity() : entityNumber(NO_ENTITY_NUMBER) {
    spawnNode.SetOwner(this);
    activeNode.SetOwner(this);
    snapshotNode.SetOwner(this);
}

zkEntity::~zkEntity() {
    gameLocal.RemoveEntityFromHash(name.c_str(), this);
    gameLocal.UnregisterEntity(this);
    activeNode.Remove();
    snapshotNode.Remove();
}

void zkEntity::Spawn() {
    gameLocal.RegisterEntity(this);
    spawnArgs.GetVector("origin", "0 0 0", physics.origin);
    spawnArgs.GetBool("cinematic", "0", cinematic);
    const char* newName = spawnArgs.GetString("name");
    if (newName[0] == '\0') {
        newName = FormatTemp("%s_%d", spawnArgs.GetString("classname", GetClassname()), entityNumber);
    }
    SetName(newName);
}

void zkEntity::Damage(zkEntity*, zkEntity* attacker, const zkVec3& dir, const char* damageDefName, float damageScale,
                      int) {
    lastDamageDef = damageDefName;
    lastDamageScale = damageScale;
    lastDamageDir = dir;
    lastDamageAttacker = attacker;
}

void zkEntity::Teleport(const zkVec3& origin, const zkAngles& angles, zkEntity*) {
    physics.origin = origin;
    physics.axis = angles.ToMat3();
}

void zkEntity::Bind(zkEntity* master, bool orientated) {
    bindMaster = master;
    bindJoint = -1;
    bindBody = -1;
    bindOrientated = orientated;
}

void zkEntity::BindToJoint(zkEntity* master, int joint) {
    Bind(master, true);
    bindJoint = joint;
}

void zkEntity::Unbind() {
    bindMaster = nullptr;
    bindJoint = -1;
    bindBody = -1;
}

void zkEntity::SetName(const char* newName) {
    if (name.Length() > 0) {
        gameLocal.RemoveEntityFromHash(name.c_str(), this);
    }
    name = newName;
    if (name == "NULL" || name == "null_entity") {
        gameLocal.Error("Cannot name entity '%s'.  '%s' is reserved for script.", name.c_str(), name.c_str());
    }
    gameLocal.AddEntityToHash(name.c_str(), this);
}

const char* zkEntity::GetEntityDefName() const {
    const char* classname = spawnArgs.GetString("classname");
    return classname[0] != '\0' ? classname : "*unknown*";
}

namespace {
int FloatBits(float value) {
    int bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float BitsFloat(int bits) {
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

bool TakeNetEvent(zkEntity& ent, int event, int time, zkBitMsg& msg) {
    if (event < 0 || event >= zkEntity::EVENT_MAXEVENTS) {
        return false;
    }
    ent.lastNetEvent = event;
    ent.lastNetEventTime = time;
    ent.lastNetEventParam = msg.GetRemainingReadBits() >= 8 ? msg.ReadBits(8) : -1;
    return true;
}
}  // namespace

void zkEntity::WriteToSnapshot(zkBitMsgDelta& msg) const {
    for (int i = 0; i < 3; i++) {
        msg.WriteBits(0, FloatBits(physics.origin[i]), 32);
    }
    msg.WriteBits(0, health, 32);
}

void zkEntity::ReadFromSnapshot(zkBitMsgDelta& msg) {
    for (int i = 0; i < 3; i++) {
        physics.origin[i] = BitsFloat(msg.ReadBits(0, 32));
    }
    health = msg.ReadBits(0, 32);
}

bool zkEntity::ServerReceiveEvent(int event, int time, zkBitMsg& msg) { return TakeNetEvent(*this, event, time, msg); }

bool zkEntity::ClientReceiveEvent(int event, int time, zkBitMsg& msg) { return TakeNetEvent(*this, event, time, msg); }

bool zkEntity::PhysicsTeamInPVS(pvsHandle_t pvsHandle) const {
    if (gameRenderWorld == nullptr) {
        return false;
    }
    constexpr int MAX_AREAS = 4;
    int areas[MAX_AREAS];
    const int count = RenderWorldBoundsInAreas(gameRenderWorld, physics.GetAbsBounds(), areas, MAX_AREAS);
    return gameLocal.pvs.InCurrentPVS(pvsHandle, areas, count);
}

void zkEntity::BecomeActive(int flags) {
    thinkFlags |= flags;
    if (thinkFlags != 0 && !activeNode.InList()) {
        activeNode.AddToEnd(gameLocal.activeList);
    }
}

void zkEntity::BecomeInactive(int flags) {
    thinkFlags &= ~flags;
    if (thinkFlags == 0 && activeNode.InList()) {
        gameLocal.pendingDeactivations++;
    }
}

void zkEntity::Save(zkSaveGame* savefile) const {
    savefile->WriteString(name.c_str());
    savefile->WriteDict(&spawnArgs);
    savefile->WriteInt(entityDefNumber);
    savefile->WriteByte(fl);
    savefile->WriteBool(networkSync);
    savefile->WriteBool(cinematic);
    savefile->WriteBool(hidden);
    savefile->WriteInt(thinkFlags);
    savefile->WriteInt(health);
    savefile->WriteVec3(physics.origin);
    savefile->WriteMat3(physics.axis);
    savefile->WriteBounds(physics.bounds);
    savefile->WriteInt(physics.contents);
}

void zkEntity::Restore(zkRestoreGame* savefile) {
    savefile->ReadString(name);
    savefile->ReadDict(&spawnArgs);
    savefile->ReadInt(entityDefNumber);
    savefile->ReadByte(fl);
    savefile->ReadBool(networkSync);
    savefile->ReadBool(cinematic);
    savefile->ReadBool(hidden);
    savefile->ReadInt(thinkFlags);
    savefile->ReadInt(health);
    savefile->ReadVec3(physics.origin);
    savefile->ReadMat3(physics.axis);
    savefile->ReadBounds(physics.bounds);
    savefile->ReadInt(physics.contents);
    // Only an entity that holds its slot can be found by name.
    if (name.Length() > 0 && entityNumber >= 0 && entityNumber < ENTITY_SLOT_COUNT &&
        gameLocal.entities[entityNumber] == this) {
        if (gameLocal.FindEntity(name.c_str()) != nullptr) {
            savefile->Error("Multiple entities named '%s'", name.c_str());
        }
        gameLocal.AddEntityToHash(name.c_str(), this);
    }
}

void SpawnArgsToRenderEntity(const zkDict& args, renderEntity_t& renderEntity) {
    renderEntity.hModel = FindRenderModel(args.GetString("model"));
    args.GetVector("origin", "0 0 0", renderEntity.origin);
    if (!args.GetMatrix("rotation", "1 0 0 0 1 0 0 0 1", renderEntity.axis)) {
        renderEntity.axis = zkAngles(0.0f, args.GetFloat("angle", "0"), 0.0f).ToMat3();
    }
}
