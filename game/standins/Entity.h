#ifndef GAME_STANDINS_ENTITY_H
#define GAME_STANDINS_ENTITY_H

// Stand-in for the entity class until the entity core is built: what the
// game object's registration, lookup, frame and listings read of an entity
// (number, name, spawn arguments, list nodes, flags, think flags) and its
// physics: a default static physics object, and the current one. Spawning
// registers the entity with the game object, names and places it; a box of
// "mins" and "maxs" (or "size") becomes its clip model. Destruction
// unregisters it.

#include "baselib/containers/Dict.h"
#include "baselib/containers/LinkList.h"
#include "baselib/geometry/Bounds.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"
#include "game/gamesys/Class.h"
#include "game/physics/Clip.h"
#include "game/physics/Physics_Static.h"
#include "game/ai/PVS.h"
#include "game/script/ScriptObject.h"

class zkAnimator;
class zkThread;
class zkBitMsg;
class zkBitMsgDelta;
class zkAngles;
class zkDeclSkin;
struct scriptFunction_t;
using zkScriptFunction = scriptFunction_t;
struct renderEntity_t;
struct renderViewParms_t;

// Bits of zkEntity::fl.
enum zkEntityFlag : unsigned char {
    FL_CLIENT_ENTITY = 0x04,    // spawned by the client itself; its events pass the client filter
    FL_NO_TEAM_SORT = 0x08,     // left out of the team-master sort; its events pass the client filter
    FL_NEVER_DORMANT = 0x10,    // never goes dormant
    FL_DORMANT = 0x20,          // currently dormant
    FL_SELECTED = 0x40,         // selected for the edit interface and the edit-mode markers
    FL_NOTARGET = 0x80,         // creatures do not see it as a target
};

// Bits of zkEntity::thinkFlags.
enum zkThinkFlag : int {
    TH_THINK = 0x01,            // runs Think every frame
    TH_PHYSICS = 0x02,          // runs its physics
    TH_UPDATEVISUALS = 0x08,    // presents its render entity
};

class zkEntity : public zkClass {
    ZK_CLASS_PROTOTYPE(zkEntity)

public:
    static constexpr float RUNNING_AVERAGE_KEEP = 0.98f;

    zkEntity();
    ~zkEntity() override;

    // Registers with the game object, takes over the spawn arguments, names itself.
    void Spawn();
    // Places the default physics at "origin" with "rotation" (or "angle") and
    // gives it a box clip model of "mins" and "maxs", or "size".
    void InitDefaultPhysics();

    virtual void Think() {}
    // True while dormant; never dormant with FL_NEVER_DORMANT.
    virtual bool CheckDormant() { return (fl & FL_NEVER_DORMANT) == 0 && (fl & FL_DORMANT) != 0; }
    virtual const renderViewParms_t* GetRenderView() { return nullptr; }
    // Hurt by a named damage definition; the stand-in keeps no health rules,
    // it only notes the last hit.
    virtual void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                        float damageScale, int location);
    // Whether damage from the origin reaches it, and at which point.
    virtual bool CanBeDamagedFrom(const zkVec3& /*origin*/, zkVec3& damagePoint) {
        const zkBounds& absBounds = physics->GetAbsBounds();
        damagePoint = (absBounds.min + absBounds.max) * 0.5f;
        return true;
    }
    virtual void ApplyImpulse(zkEntity* /*ent*/, int id, const zkVec3& point, const zkVec3& impulse) {
        physics->ApplyImpulse(id, point, impulse);
    }
    virtual void AddForce(zkEntity* /*ent*/, int id, const zkVec3& point, const zkVec3& force) {
        physics->AddForce(id, point, force);
    }
    virtual void GetImpactInfo(zkEntity* /*ent*/, int id, const zkVec3& point, impactInfo_t* info) {
        physics->GetImpactInfo(id, point, info);
    }
    virtual const zkMat3& GetAxis(int id = 0) const { return physics->GetAxis(id); }
    // Portals let shapes pass; nothing else does.
    virtual bool CheckPortalClip(const zkClipModel* /*mdl*/, int /*contentMask*/) { return false; }
    virtual void CollideWithPortalClip(const zkClipModel* /*mdl*/) {}
    virtual bool AllowCollision(const traceResult_t& /*trace*/) { return true; }
    // Told of a collision of its physics after the response; true stops the body.
    virtual bool Collide(const traceResult_t& /*trace*/, const zkVec3& /*velocity*/) { return false; }
    virtual void ActivatePhysics(zkEntity* /*activator*/) { physics->Activate(); }
    virtual void AddContactEntity(zkEntity* ent) { physics->AddContactEntity(ent); }
    virtual void RemoveContactEntity(zkEntity* ent) { physics->RemoveContactEntity(ent); }
    // A mover's kill box found it in the way and could not hurt it; the mover is noted.
    virtual void BlockedByMover(zkEntity* mover) { blockedBy = mover; }

    const char* GetName() const { return name.c_str(); }
    // Removes the old name from the game's name hash and enters the new one.
    void SetName(const char* newName);
    // "*unknown*" when the entity came from no definition.
    const char* GetEntityDefName() const;
    zkPhysics* GetPhysics() const { return physics; }
    // Clears the old object's contacts and installs the new one; null installs the default static physics.
    void SetPhysics(zkPhysics* phys);
    // The bind master's origin and axis; the zero origin and identity (and false) without one.
    bool GetMasterTransform(zkVec3& masterOrigin, zkMat3& masterAxis) const;
    // The bind team: with no binding every entity is its own master.
    zkEntity* GetTeamMaster() { return nullptr; }
    zkEntity* GetNextTeamEntity() { return nullptr; }
    zkEntity* GetBindMaster() const { return bindMaster; }
    // Binding keeps only the master, the joint or body and orientation; nothing moves with it.
    void Bind(zkEntity* master, bool orientated);
    void BindToJoint(zkEntity* master, int joint);
    void Unbind();
    bool IsBound() const { return bindMaster != nullptr; }
    bool IsHidden() const { return hidden; }
    void Hide() { hidden = true; }
    void Show() { hidden = false; }
    // A function of the entity's script object, null without one.
    const zkScriptFunction* GetScriptFunction(const char* funcName) const { return scriptObject.GetFunction(funcName); }
    // Starts every script function registered for the signal, then forgets them; the last signal is noted.
    void Signal(int signalNum);
    // Registers a function to start on the signal, for the thread that asked.
    void SetSignal(int signalNum, zkThread* thread, const zkScriptFunction* function);
    // Drops the thread's registrations for the signal.
    void ClearSignalThread(int signalNum, zkThread* thread);
    static constexpr int NUM_SIGNALS = 10;
    virtual void Teleport(const zkVec3& origin, const zkAngles& angles, zkEntity* destination);
    // Trigger touching comes with the physics; the calls are counted.
    void TouchTriggers() { triggerTouches++; }
    bool IsAtRest() const { return atRest && physics->IsAtRest(); }
    void SetOrigin(const zkVec3& origin) { physics->SetOrigin(origin); }
    void SetAxis(const zkMat3& axis) { physics->SetAxis(axis); }
    // Entities have no animator until the animation system is built.
    virtual zkAnimator* GetAnimator() { return nullptr; }
    // The entity editors are tools outside the game; opening one is noted.
    virtual void OpenEditor() { editorOpened = true; }
    // Applies changed spawn arguments; nothing reads them back before the entity core is built.
    void ApplyChangeableSpawnArgs(const zkDict& args) { changedArgs = args; }
    void RefreshVisuals() { visualRefreshes++; }
    // Hands the render entity to the render world; it is not built yet, so presentations are counted.
    void PresentRenderEntity() { presentations++; }
    void SetModel(const char* modelName) { spawnArgs.Set("model", modelName); }
    void StopSound() { soundStops++; }
    void SetColor(const zkVec3& color) { colour = color; }
    bool IsActive() const { return activeNode.InList(); }

    // The network side: the state a snapshot carries (origin and health
    // stand in for the physics and the class fields) and the events a peer
    // sends; an event number at or above EVENT_MAXEVENTS is unknown.
    static constexpr int EVENT_MAXEVENTS = 4;
    virtual void WriteToSnapshot(zkBitMsgDelta& msg) const;
    virtual void ReadFromSnapshot(zkBitMsgDelta& msg);
    virtual bool ServerReceiveEvent(int event, int time, zkBitMsg& msg);
    virtual bool ClientReceiveEvent(int event, int time, zkBitMsg& msg);
    virtual void ClientPredictionThink() { predictedFrames++; }
    void ShowForNetwork() { networkHidden = false; }
    void HideForNetwork() { networkHidden = true; }
    bool IsNetworkHidden() const { return networkHidden; }
    // True when the entity's areas are in the set (the entity's absolute bounds place it).
    bool PhysicsTeamInPVS(pvsHandle_t pvsHandle) const;
    void FreeModelDef() {}

    void BecomeActive(int flags);
    // Clears the flags; an entity left with none is dropped from the active list by the frame.
    void BecomeInactive(int flags);

    // The entity's own state; its slot, lists and number come from the game object.
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    int entityNumber;
    int entityDefNumber = -1;
    zkLinkList<zkEntity> spawnNode;
    zkLinkList<zkEntity> activeNode;
    zkLinkList<zkEntity> snapshotNode;
    zkStr name;
    zkDict spawnArgs;
    unsigned char fl = 0;
    bool networkSync = true;
    bool cinematic = false;         // keeps thinking while a cinematic runs
    bool hidden = false;
    int thinkFlags = 0;
    int health = 0;
    bool takeDamage = false;        // radius damage and kill boxes hurt it
    float thinkMsAverage = 0.0f;    // running averages kept when thinking is timed
    float dormantMsAverage = 0.0f;
    zkPhysics_Static defaultPhysicsObj;
    zkPhysics* physics = &defaultPhysicsObj;
    const zkDeclSkin* skin = nullptr;  // remaps the materials of its surfaces
    int snapshotSequence = -1;
    int snapshotBits = 0;
    bool networkHidden = false;
    int predictedFrames = 0;
    int lastNetEvent = -1;          // the last event received from a peer
    int lastNetEventTime = 0;
    int lastNetEventParam = -1;     // its first byte of parameters, -1 for none

    // What the stand-in notes of the calls whose effects later issues build.
    zkEntity* bindMaster = nullptr;
    int bindJoint = -1;             // the master's joint, -1 when not bound to a joint
    int bindBody = -1;              // the master's body, -1 when not bound to a body
    bool bindOrientated = false;
    bool atRest = true;             // false while a (not yet built) rigid body of a moveable would move
    zkScriptObject scriptObject;
    // Functions waiting for each signal, with the number of the thread that registered them.
    struct signal_t {
        int threadNum;
        const zkScriptFunction* function;
    };
    zkList<signal_t> signals[NUM_SIGNALS];
    int lastSignal = -1;
    int signalCount = 0;
    int triggerTouches = 0;
    bool editorOpened = false;
    int visualRefreshes = 0;
    // The render entity's bounds; the render entity is not built yet.
    zkBounds renderBounds = zkBounds(vec3Zero, vec3Zero);
    int presentations = 0;
    int soundStops = 0;
    zkVec3 colour = zkVec3(1.0f, 1.0f, 1.0f);
    zkDict changedArgs;
    zkStr lastDamageDef;            // the definition of the last hit taken, empty before any
    float lastDamageScale = 0.0f;
    zkVec3 lastDamageDir = vec3Zero;
    zkEntity* lastDamageAttacker = nullptr;
    zkEntity* blockedBy = nullptr;  // the last mover it blocked
};

// Fills a render entity from spawn arguments: its model, origin and orientation.
void SpawnArgsToRenderEntity(const zkDict& args, renderEntity_t& renderEntity);

#endif
