#include "game/standins/Entity.h"

#include "baselib/math/Angles.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "renderer/RenderWorld.h"

ZK_CLASS_DECLARATION(zkClass, zkEntity)
ZK_END_CLASS

zkBounds zkPhysics::GetAbsBounds() const {
    zkBounds absolute = bounds;
    absolute.min += origin;
    absolute.max += origin;
    return absolute;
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

void SpawnArgsToRenderEntity(const zkDict& args, renderEntity_t& renderEntity) {
    renderEntity.hModel = FindRenderModel(args.GetString("model"));
    args.GetVector("origin", "0 0 0", renderEntity.origin);
    if (!args.GetMatrix("rotation", "1 0 0 0 1 0 0 0 1", renderEntity.axis)) {
        renderEntity.axis = zkAngles(0.0f, args.GetFloat("angle", "0"), 0.0f).ToMat3();
    }
}
