/*
 * Carries an entity from spawn arguments to removal: it takes a slot, builds default physics from
 * its keys, enters the name hash, and leaves all of these again in the destructor. The physics
 * pointer refers either to the built-in default object or to one set through SetPhysics, and is
 * never null after that call. Thinking is governed by flag bits that put the entity on the active
 * list, while binding hands the master to the physics. Signals hold script functions that wait to
 * be started once. The save and snapshot pairs depend on reading in exactly the order of writing.
 */
#include "game/standins/Entity.h"

#include "baselib/geometry/TraceModel.h"
#include "baselib/math/Angles.h"
#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Thread.h"
#include "renderer/RenderWorld.h"

ZK_CLASS_DECLARATION(zkClass, zkEntity)
ZK_END_CLASS

zkEntity::zkEntity() : entityNumber(NO_ENTITY_NUMBER) {
    // The list nodes need their owner before use, because walking a list gets from a node back to
    // its entity through it.
    defaultPhysicsObj.SetSelf(this);
    spawnNode.SetOwner(this);
    activeNode.SetOwner(this);
    snapshotNode.SetOwner(this);
}

zkEntity::~zkEntity() {
    gameLocal.RemoveEntityFromHash(name.c_str(), this);
    gameLocal.UnregisterEntity(this);
    activeNode.Remove();
    snapshotNode.Remove();
    // Members of derived classes are already destroyed at this point, so a physics object kept
    // there is gone and must not stay referenced.
    physics = &defaultPhysicsObj;
}

void zkEntity::Spawn() {
    // Registration precedes naming because the fallback name is built from the entity number:
    // classname "light" in slot 37 becomes "light_37".
    gameLocal.RegisterEntity(this);
    InitDefaultPhysics();
    spawnArgs.GetBool("cinematic", "0", cinematic);
    const char* newName = spawnArgs.GetString("name");
    if (newName[0] == '\0') {
        newName = FormatTemp("%s_%d", spawnArgs.GetString("classname", GetClassname()), entityNumber);
    }
    SetName(newName);
}

void zkEntity::InitDefaultPhysics() {
    zkVec3 origin;
    zkMat3 axis;
    spawnArgs.GetVector("origin", "0 0 0", origin);
    // A full "rotation" matrix wins over "angle", which is only a turn about the vertical axis.
    // With neither key the axis stays at the identity default.
    if (!spawnArgs.GetMatrix("rotation", "1 0 0 0 1 0 0 0 1", axis) && spawnArgs.FindKey("angle") != nullptr) {
        axis = zkAngles(0.0f, spawnArgs.GetFloat("angle", "0"), 0.0f).ToMat3();
    }
    zkBounds bounds;
    bool hasBox = false;
    zkVec3 size;
    // Both corners are required. A lone "mins" falls through to "size", which overwrites the whole
    // box.
    if (spawnArgs.GetVector("mins", nullptr, bounds.min) && spawnArgs.GetVector("maxs", nullptr, bounds.max)) {
        hasBox = true;
    } else if (spawnArgs.GetVector("size", nullptr, size)) {
        // The box is centred sideways but stands on the origin: size 32 32 64 gives mins -16 -16 0
        // and maxs 16 16 64.
        bounds = zkBounds(zkVec3(-size.x * 0.5f, -size.y * 0.5f, 0.0f), zkVec3(size.x * 0.5f, size.y * 0.5f, size.z));
        hasBox = true;
    }
    defaultPhysicsObj.SetSelf(this);
    // An inverted box, or no box at all, leaves the entity without a new clip model; a flat one
    // with equal sides passes.
    if (hasBox && bounds.min.x <= bounds.max.x && bounds.min.y <= bounds.max.y && bounds.min.z <= bounds.max.z) {
        zkTraceModel trm;
        trm.SetupBox(bounds);
        defaultPhysicsObj.SetClipModel(new zkClipModel(trm), 1.0f);
    }
    defaultPhysicsObj.SetOrigin(origin);
    defaultPhysicsObj.SetAxis(axis);
}

void zkEntity::SetPhysics(zkPhysics* phys) {
    // Contacts belong to the outgoing physics, so they are cleared before the pointer changes.
    // Passing null returns to the built-in object.
    physics->ClearContacts();
    physics = phys != nullptr ? phys : &defaultPhysicsObj;
    physics->SetSelf(this);
}

bool zkEntity::GetMasterTransform(zkVec3& masterOrigin, zkMat3& masterAxis) const {
    if (bindMaster == nullptr) {
        masterOrigin = vec3Zero;
        masterAxis = mat3Identity;
        return false;
    }
    // The master's physics placement is used even when bound to a joint; the joint number does not
    // enter into it.
    masterOrigin = bindMaster->GetPhysics()->GetOrigin();
    masterAxis = bindMaster->GetPhysics()->GetAxis();
    return true;
}

// Only records the hit for others to read. Health is not reduced here, so a class that should lose
// health has to override this.
void zkEntity::Damage(zkEntity*, zkEntity* attacker, const zkVec3& dir, const char* damageDefName, float damageScale,
                      int) {
    lastDamageDef = damageDefName;
    lastDamageScale = damageScale;
    lastDamageDir = dir;
    lastDamageAttacker = attacker;
}

void zkEntity::Teleport(const zkVec3& origin, const zkAngles& angles, zkEntity*) {
    physics->SetOrigin(origin);
    physics->SetAxis(angles.ToMat3());
}

void zkEntity::Bind(zkEntity* master, bool orientated) {
    // Releases an earlier master first, so rebinding needs no separate Unbind call.
    Unbind();
    bindMaster = master;
    bindJoint = -1;
    bindBody = -1;
    bindOrientated = orientated;
    physics->SetMaster(master, orientated);
    // The physics think flag keeps a bound entity on the active list, so it is visited while its
    // master moves.
    BecomeActive(TH_PHYSICS);
}

void zkEntity::BindToJoint(zkEntity* master, int joint) {
    Bind(master, true);
    // Must follow Bind, which resets the joint to -1.
    bindJoint = joint;
}

void zkEntity::Unbind() {
    // The physics is told only if there was a master, with the orientation flag of the binding
    // being ended. This makes a repeated Unbind harmless.
    if (bindMaster != nullptr) {
        physics->SetMaster(nullptr, bindOrientated);
    }
    bindMaster = nullptr;
    bindJoint = -1;
    bindBody = -1;
}

void zkEntity::SetName(const char* newName) {
    // The hash entry is filed under the old name, so it has to go before the name is overwritten.
    // An empty name was never entered.
    if (name.Length() > 0) {
        gameLocal.RemoveEntityFromHash(name.c_str(), this);
    }
    name = newName;
    // Scripts use these two words for "no entity", so an entity bearing one could not be told
    // apart from none.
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
bool TakeNetEvent(zkEntity& ent, int event, int time, zkBitMsg& msg) {
    // An unknown event returns false with the message unread and the previous event still
    // recorded.
    if (event < 0 || event >= zkEntity::EVENT_MAXEVENTS) {
        return false;
    }
    ent.lastNetEvent = event;
    ent.lastNetEventTime = time;
    // The parameter is optional: with fewer than 8 bits left, -1 stands for none, a value outside
    // the 0 to 255 range of a plain byte.
    ent.lastNetEventParam = msg.GetRemainingReadBits() >= 8 ? msg.ReadBits(8) : -1;
    return true;
}
}  // namespace

void zkEntity::WriteToSnapshot(zkBitMsgDelta& msg) const {
    // Physics goes first and health second; ReadFromSnapshot mirrors this, since the bit stream
    // carries no field markers. Health is coded as a difference from 0 in 32 bits.
    physics->WriteToSnapshot(msg);
    msg.WriteDeltaBits(0, health, 32);
}

void zkEntity::ReadFromSnapshot(zkBitMsgDelta& msg) {
    physics->ReadFromSnapshot(msg);
    health = msg.ReadDeltaBits(0, 32);
}

bool zkEntity::ServerReceiveEvent(int event, int time, zkBitMsg& msg) { return TakeNetEvent(*this, event, time, msg); }

bool zkEntity::ClientReceiveEvent(int event, int time, zkBitMsg& msg) { return TakeNetEvent(*this, event, time, msg); }

bool zkEntity::PhysicsTeamInPVS(pvsHandle_t pvsHandle) const {
    if (gameRenderWorld == nullptr) {
        return false;
    }
    constexpr int MAX_AREAS = 4;
    int areas[MAX_AREAS];
    // The entity's box is turned into render areas, with room for four, and those are tested
    // against the set. Without a render world the answer is false.
    const int count = RenderWorldBoundsInAreas(gameRenderWorld, physics->GetAbsBounds(), areas, MAX_AREAS);
    return gameLocal.pvs.InCurrentPVS(pvsHandle, areas, count);
}

void zkEntity::BecomeActive(int flags) {
    thinkFlags |= flags;
    // An entity already listed keeps its place, so adding a second flag does not queue it twice. A
    // call with 0 on an idle entity does nothing.
    if (thinkFlags != 0 && !activeNode.InList()) {
        activeNode.AddToEnd(gameLocal.activeList);
    }
}

void zkEntity::BecomeInactive(int flags) {
    thinkFlags &= ~flags;
    // The entity stays on the list and is only counted as pending, so a walk over the list is not
    // broken when an entity stops itself. Removing flag 1 from 3 leaves 2, and it remains active.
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
    defaultPhysicsObj.Save(savefile);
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
    defaultPhysicsObj.Restore(savefile);
    // Restoring always ends on the built-in physics; a class with its own object must call
    // SetPhysics again afterwards.
    physics = &defaultPhysicsObj;
    // Only an entity that holds its slot can be found by name.
    if (name.Length() > 0 && entityNumber >= 0 && entityNumber < ENTITY_SLOT_COUNT &&
        gameLocal.entities[entityNumber] == this) {
        // The lookup comes before the insertion, or the entity would find itself and report a
        // duplicate.
        if (gameLocal.FindEntity(name.c_str()) != nullptr) {
            savefile->Error("Multiple entities named '%s'", name.c_str());
        }
        gameLocal.AddEntityToHash(name.c_str(), this);
    }
}

void SpawnArgsToRenderEntity(const zkDict& args, renderEntity_t& renderEntity) {
    renderEntity.hModel = FindRenderModel(args.GetString("model"));
    args.GetVector("origin", "0 0 0", renderEntity.origin);
    // The angle is applied whenever "rotation" is missing; a missing angle counts as 0 and gives
    // no turn.
    if (!args.GetMatrix("rotation", "1 0 0 0 1 0 0 0 1", renderEntity.axis)) {
        renderEntity.axis = zkAngles(0.0f, args.GetFloat("angle", "0"), 0.0f).ToMat3();
    }
}

void zkEntity::Signal(int signalNum) {
    // Noted before the range check, so even a signal number without a list is counted.
    lastSignal = signalNum;
    signalCount++;
    if (signalNum < 0 || signalNum >= NUM_SIGNALS) {
        return;
    }
    // The list is taken first: a started function may register again.
    zkList<signal_t> waiting = signals[signalNum];
    // Emptying the list makes each registration good for one signal; a function that wants the
    // next one has to register again.
    signals[signalNum].Clear();
    for (int i = 0; i < waiting.Num(); i++) {
        const zkScriptFunction* function = waiting[i].function;
        auto* thread = new zkThread();
        // A function that takes parameters receives this entity as its argument; one without is
        // called bare.
        if (function->parmBytes > 0) {
            thread->CallFunction(this, function, false);
        } else {
            thread->CallFunction(function, false);
        }
        thread->DelayedStart(0);
    }
}

void zkEntity::SetSignal(int signalNum, zkThread* thread, const zkScriptFunction* function) {
    if (signalNum < 0 || signalNum >= NUM_SIGNALS || function == nullptr) {
        return;
    }
    // Duplicates are kept, so a function registered twice starts twice. Thread number 0 marks a
    // registration made without a thread.
    signals[signalNum].Append({thread != nullptr ? thread->GetThreadNum() : 0, function});
}

void zkEntity::ClearSignalThread(int signalNum, zkThread* thread) {
    if (signalNum < 0 || signalNum >= NUM_SIGNALS) {
        return;
    }
    const int threadNum = thread != nullptr ? thread->GetThreadNum() : 0;
    // Walking backwards keeps the remaining indices valid, because removal shifts later entries
    // down. A null thread clears the registrations stored under number 0.
    for (int i = signals[signalNum].Num() - 1; i >= 0; i--) {
        if (signals[signalNum][i].threadNum == threadNum) {
            signals[signalNum].RemoveIndex(i);
        }
    }
}
