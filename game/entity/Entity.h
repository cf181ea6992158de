#ifndef GAME_ENTITY_H
#define GAME_ENTITY_H

// The base class of every game object that lives in the world. The order of
// the fields and of the virtual operations is binding (other classes and
// the save format rely on it), so both are kept exactly as declared here;
// operations whose behaviour arrives with later work already hold their
// slot and do the neutral thing ("nothing", false, null).
//
// Work that needs other map entities (targets, binds, reactions, camera
// targets, the script constructor) is posted at 0 ms during Spawn rather
// than done inside it, so the order in which a map spawns does not matter.

#include <bit>
#include <cstdint>

#include "baselib/containers/Dict.h"
#include "baselib/containers/LinkList.h"
#include "baselib/containers/List.h"
#include "baselib/geometry/Bounds.h"
#include "baselib/math/Curve.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"
#include "game/ai/PVS.h"
#include "game/entity/EntityChannels.h"
#include "game/gamesys/Class.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/Physics_Static.h"
#include "game/script/ScriptObject.h"
#include "renderer/RenderWorldRecords.h"
#include "sound/SoundEmitter.h"

class zkAnimator;
template <class T>
class zkCurve_Spline;
class zkAngles;
class zkBitMsg;
class zkBitMsgDelta;
class zkDeclSkin;
class zkEventDef;
class zkLexer;
class zkMaterial;
class zkSoundShader;
class zkThread;
class zkUserInterface;
class zkVec4;
class wqFxInfo;
class wqReactionInstance;
class wqWoundManagerRenderEntity;
struct scriptFunction_t;
using zkScriptFunction = scriptFunction_t;
struct renderViewParms_t;

// The entity's flag word. It is saved as one 32-bit value, so every bit
// position is part of the save format (checked below).
struct entityFlags_t {
    bool noRemoveWhenUnbound : 1;   // 0: survives its master's RemoveBinds
    bool refreshReactions : 1;      // 1: the entity offers its reactions (the reaction search skips it when clear)
    bool touchTriggers : 1;         // 2: "touch_triggers": Think touches triggers every frame
    bool tractorTether : 1;         // 3: set by the tractor beam on what it tethers
    bool shuttleAttachable : 1;     // 4: "ShuttleAttachable"
    bool tooHeavyForTractor : 1;    // 5: "TooHeavyForTractor"
    bool tractorHeld : 1;           // 6: held by a tractor beam; cleared by Spawn
    bool onlySpiritWalkTouch : 1;   // 7: "onlySpiritWalkTouch"
    bool allowSpiritWalkTouch : 1;  // 8: "allowSpiritWalkTouch"; always set in multiplayer
    bool applyDamageEffects : 1;    // 9: "applyDamageEffects"; set by the constructor
    bool clientSpawned : 1;         // 10: spawned on a network client by the client itself
    bool clientEvents : 1;          // 11: posted events run for it on network clients
    bool networkHidden : 1;         // 12: hidden for network reasons
    bool disposed : 1;              // 13: Dispose has run
    bool ignoreGravityZones : 1;    // 14: "ignoreGravityZones"
    bool noPortal : 1;              // 15: "noPortal"
    bool noJawFlap : 1;             // 16: "noJawFlap"
    bool acceptsWounds : 1;         // 17: "accepts_wounds"
    bool accurateGuiTrace : 1;      // 18: "accurateguitrace"
    bool forcePusherSort : 1;       // 19: "forcePusherSort": the team-master sort leaves it in place
    bool notarget : 1;              // 20: monsters ignore it
    bool noknockback : 1;           // 21: damage gives no knockback
    bool takedamage : 1;            // 22: accepts damage; Dispose clears it
    bool hidden : 1;                // 23: "hide"; Hide / Show
    bool bindOriented : 1;          // 24: the bind follows the master's rotation
    bool solidForTeam : 1;          // 25: "solidForTeam": stays solid while its team moves
    bool forcePhysicsUpdate : 1;    // 26: visuals follow physics even without motion
    bool selected : 1;              // 27: selected by the edit interface
    bool neverDormant : 1;          // 28: "neverDormant"; SetNeverDormant
    bool isDormant : 1;             // 29: currently dormant
    bool hasAwakened : 1;           // 30: has been inside a player's view once
    bool networkSync : 1;           // 31: "networkSync": state and events travel to clients
};
static_assert(sizeof(entityFlags_t) == 4);

#ifndef __clang__  // Debian's clang cannot bit_cast bit-fields at compile time; see EntityFlagWord.
template <class SetFlag>
constexpr uint32_t EntityFlagBit(SetFlag setFlag) {
    entityFlags_t flags{};
    setFlag(flags);
    return std::bit_cast<uint32_t>(flags);
}
static_assert(EntityFlagBit([](entityFlags_t& f) { f.noRemoveWhenUnbound = true; }) == 1u << 0);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.refreshReactions = true; }) == 1u << 1);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.touchTriggers = true; }) == 1u << 2);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.tractorTether = true; }) == 1u << 3);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.shuttleAttachable = true; }) == 1u << 4);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.tooHeavyForTractor = true; }) == 1u << 5);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.tractorHeld = true; }) == 1u << 6);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.onlySpiritWalkTouch = true; }) == 1u << 7);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.allowSpiritWalkTouch = true; }) == 1u << 8);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.applyDamageEffects = true; }) == 1u << 9);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.clientSpawned = true; }) == 1u << 10);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.clientEvents = true; }) == 1u << 11);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.networkHidden = true; }) == 1u << 12);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.disposed = true; }) == 1u << 13);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.ignoreGravityZones = true; }) == 1u << 14);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.noPortal = true; }) == 1u << 15);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.noJawFlap = true; }) == 1u << 16);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.acceptsWounds = true; }) == 1u << 17);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.accurateGuiTrace = true; }) == 1u << 18);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.forcePusherSort = true; }) == 1u << 19);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.notarget = true; }) == 1u << 20);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.noknockback = true; }) == 1u << 21);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.takedamage = true; }) == 1u << 22);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.hidden = true; }) == 1u << 23);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.bindOriented = true; }) == 1u << 24);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.solidForTeam = true; }) == 1u << 25);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.forcePhysicsUpdate = true; }) == 1u << 26);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.selected = true; }) == 1u << 27);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.neverDormant = true; }) == 1u << 28);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.isDormant = true; }) == 1u << 29);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.hasAwakened = true; }) == 1u << 30);
static_assert(EntityFlagBit([](entityFlags_t& f) { f.networkSync = true; }) == 1u << 31);
#endif
// Think flags (thinkFlags). 0x80, 0x100 and 0x200 belong to subclasses.
enum zkThinkFlag : int {
    THINK_GENERAL = 0x1,   // the subclass's own per-frame work
    THINK_PHYSICS = 0x2,   // run physics (RunPhysics)
    THINK_ANIMATE = 0x4,   // update the animation
    THINK_PRESENT = 0x8,   // push changed visuals to the render world
    THINK_PARTICLES = 0x10,  // run the entity's particle emitters (smoke, trails, joint emitters)
    THINK_TICKER = 0x20,   // call Ticker every Think
};


// Tool flags an entity hands the engine's tool hook when it opens its editor.
constexpr int TOOL_FLAG_LIGHT = 32;
constexpr int TOOL_FLAG_SOUND = 64;
constexpr int TOOL_FLAG_FIGURE = 256;
constexpr int TOOL_FLAG_STATIC = 512;

class zkEntity : public zkClass {
    ZK_CLASS_PROTOTYPE(zkEntity)

public:
    static constexpr int NUM_SIGNALS = 10;
    static constexpr int DORMANT_DELAY_MS = 3000;
    // Spawn starts the dormancy clock this far back, so an entity that
    // starts out of every player's areas sleeps after 80 ms.
    static constexpr int SPAWN_DORMANT_HEAD_START_MS = 2920;
    static constexpr float RUNNING_AVERAGE_KEEP = 0.98f;
    // Entity events a client runs (6 belongs to animated entities); subclasses number theirs from EVENT_MAXEVENTS.
    enum {
        EVENT_STARTSOUNDSHADER = 0,
        EVENT_STOPSOUNDSHADER = 1,
        EVENT_ADD_LOCAL_MATTER_WOUND = 2,
        EVENT_PROJECT_DECAL = 3,
        EVENT_PROCESS_EVENT = 4,
        EVENT_PROCESS_DECL_EVENT = 5,
        EVENT_MAXEVENTS = 6
    };
    // The sound events' payload: the shader's (remapped) number and the channel.
    static constexpr int SOUND_INDEX_BITS = 32;
    static constexpr int SOUND_CHANNEL_BITS = 8;
    // The shader parameter a lockable entity's lock lights read (GetLockValue).
    static constexpr int LOCK_PARM = 7;

    zkEntity();
    ~zkEntity() override;                                                                           // 1, 2
    void ImmediateRemove() override;                                                                // 3

    virtual wqWoundManagerRenderEntity* CreateWoundManager() const;
    virtual wqWoundManagerRenderEntity* GetWoundManager();
    virtual void ApplyChangeableSpawnArgs(const zkDict* args);
    virtual const renderViewParms_t* GetRenderView();
    virtual void FocusReleased(zkEntity* player) { (void)player; }
    virtual void BlockedByMover(zkEntity* mover);
    virtual bool GetMasterPosition(zkVec3& masterOrigin, zkMat3& masterAxis) const;
    virtual void Ticker() {}
    virtual void DrawMassInfo();
    // Fills info with the entity's state of the asked kind; DEBUG_INFO_GENERAL is the general one.
    static constexpr int DEBUG_INFO_GENERAL = 1;
    virtual void GetDebugInfo(zkDict& info, int kind);
    virtual const zkVec3& GetViewOrigin();
    // After a portal moved the entity: what held on to it where it was lets go. The portal is the one passed.
    virtual void ReleaseTrackingReferences(zkEntity* portal);
    virtual bool CheckPortalClip(const zkClipModel* mdl, int contentMask);
    virtual bool CheckPortalEntity(const zkEntity* ent) { (void)ent; return false; }
    virtual void CollideWithPortalClip(const zkClipModel* mdl);
    virtual void CollideWithPortalEntity(const zkEntity* ent) { (void)ent; }
    virtual int GetMaxHealth() const { return maxHealth; }
    virtual void SetHealth(int newHealth);
    virtual float GetHealthFraction() const;
    virtual float GetDamageFraction() const { return 1.0f - GetHealthFraction(); }
    virtual const zkMat3& GetAxis(int id = 0) const;
    virtual const zkVec3& GetOrigin(int id = 0) const;
    virtual void SetGravity(const zkVec3& newGravity);
    virtual const zkVec3& GetGravity() const;
    virtual bool AllowCollision(const traceResult_t& trace);
    virtual bool ShouldTouchTrigger(zkEntity* trigger) const { (void)trigger; return true; }
    virtual void GetAimPosition(zkVec3& out);
    virtual int GetChannelForAnim(const char* animName) const;
    virtual int GetChannelByName(const char* key) const;
    virtual const char* GetChannelNameForAnim(const char* animName) const;
    virtual bool CanPushEntities() const { return pushes; }
    virtual void CreateGui(const char* key, zkUserInterface** slot);
    virtual void LoadGuis();
    virtual void ScheduleDispose();
    virtual void GuiActivated(zkEntity* activator) { (void)activator; }
    virtual void GuiCommandReceived(const char* command) { (void)command; }
    virtual zkEntity* SpawnFx(const char* fxName, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* info,
                              bool spawnAsClient);
    // The effect spawned with the info applied, not yet bound nor shown; null when effects are skipped.
    // withTriggered writes the info's "triggered" key.
    zkEntity* SpawnUnboundFx(const char* fxName, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* info,
                             bool spawnAsClient, bool withTriggered);
    // An effect whose declaration names a joint goes onto that joint of the master; false when it names none.
    static bool BindFxToOwnJoint(zkEntity* fx, zkEntity* master);
    virtual bool ProcessEventOnClients(const zkEventDef* event);
    virtual bool ProcessDeclEventOnClients(int declType, const char* declName, const zkEventDef* event);
    virtual void ProcessFxEvent(const char* fxName, const zkEventDef* event);
    virtual bool ProcessEntityDefEventOnClients(const char* name, const zkEventDef* event);
    virtual bool ProcessBeamEventOnClients(const char* name, const zkEventDef* event);
    virtual void SpawnFxAndNotify(const char* fxName, const zkVec3& origin, const zkMat3& axis,
                                  const wqFxInfo* info, const zkEventDef* event, bool broadcast);
    virtual void SpawnFxPrefix(const char* prefix, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* info,
                               const zkEventDef* event, bool broadcast);
    virtual void SpawnFxFromKey(const char* prefix, const zkVec3& origin, const zkMat3& axis,
                                const wqFxInfo* info, const zkEventDef* event);
    virtual void ProcessFxEventFromKey(const char* prefix, const zkEventDef* event);
    virtual void AddLocalMatterWound(int jointNum, const zkVec3& origin, const zkVec3& normal, const zkVec3& dir,
                                     int damageDefIndex, const zkMaterial* material);
    virtual void DamageEntity(zkEntity* target, const char* damageDefName);
    virtual void DelayDamageEntity(zkEntity* target, const char* damageDefName, float delay);
    virtual void Dispose();
    virtual void ResetGravity();
    virtual void Think();
    virtual void EnterDormancy() {}
    virtual void LeaveDormancy() {}
    virtual void BecomeActive(int flags);
    virtual void PresentRenderEntity();
    // Hands the render entity to the render world: its definition added the first time, updated
    // after; nothing, and false, without a model, while hidden or without a world.
    bool PushModelDef();
    virtual renderEntity_t* GetRenderEntity() { return &renderEntity; }
    virtual int GetModelDefHandle() const { return modelDefHandle; }
    virtual void SetModel(const char* modelName);
    virtual void SetSkin(const zkDeclSkin* skin);
    virtual void SetShaderParm(int index, float value);
    virtual void SetColor4(const zkVec4& color);
    virtual void SetColorVec3(const zkVec3& color);
    virtual void SetColor(float red, float green, float blue);
    virtual void GetColor4(zkVec4& out) const;
    virtual void GetColorVec3(zkVec3& out) const;
    virtual void FreeModelDef();
    virtual void FreeLightDef() {}
    virtual void Hide();
    virtual void Show();
    // Hides or shows the entity when it is not already so (a state read from the network).
    void MatchHidden(bool hidden);
    virtual void UpdateVisuals();
    virtual void UpdateModelTransform();
    virtual void ComputeRenderTransform(zkVec3& origin, zkMat3& axis);
    virtual void ProjectOverlay(const zkVec3& origin, const zkVec3& dir, float size, const char* material);
    virtual bool UpdateJointControllers() { return false; }
    virtual bool UpdateAnimationFrame(renderEntity_t* ent, const frameView_t* view);
    virtual zkAnimator* GetChannelAnimator(int channel) { (void)channel; return nullptr; }
    virtual zkAnimator* GetAnimator() { return nullptr; }
    virtual bool CanPlayChatterSounds() const { return true; }
    virtual bool StartSound(const char* soundName, int channel, int soundShaderFlags, bool broadcast, int* length);
    // Server: tells the clients that see the entity to start the shader on the channel.
    void BroadcastSoundStart(const zkSoundShader& shader, int channel);
    virtual bool StartSoundShader(const zkSoundShader* shader, int channel, int soundShaderFlags, bool broadcast,
                                  int* length);
    virtual void StopSound(int channel = 0, bool broadcast = false);
    virtual void BeforeBind(zkEntity* master) { (void)master; }
    virtual void AfterBind() {}
    virtual void BeforeUnbind() {}
    virtual void AfterUnbind() {}
    virtual zkEntity* GetBindMaster() const { return bindMaster; }
    virtual bool RunPhysics();
    virtual void SetAxis(const zkMat3& axis);
    virtual bool GetVisualOffset(zkVec3& origin, zkMat3& axis) { (void)origin; (void)axis; return false; }
    virtual bool GetSoundOrigin(zkVec3& origin, zkMat3& axis);
    virtual bool Collide(const traceResult_t& trace, const zkVec3& velocity);
    virtual void GetImpactInfo(zkEntity* ent, int id, const zkVec3& point, impactInfo_t* info);
    virtual void ApplyImpulse(zkEntity* ent, int id, const zkVec3& point, const zkVec3& impulse);
    virtual void AddForce(zkEntity* ent, int id, const zkVec3& point, const zkVec3& force);
    virtual void ActivatePhysics(zkEntity* activator);
    virtual bool IsAtRest() const;
    virtual int GetRestStartTime() const;
    virtual void AddContactEntity(zkEntity* ent);
    virtual void RemoveContactEntity(zkEntity* ent);
    virtual bool CanBeDamagedFrom(const zkVec3& origin, zkVec3& damagePoint);
    // The damage location of a hit that struck no joint (a trigger, a fall, a script).
    static constexpr int NO_LOCATION = -1;
    virtual void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                        float damageScale, int location);
    virtual void AddDamageEffect(const traceResult_t& collision, const zkVec3& velocity, const char* damageDefName,
                                 bool broadcast);
    virtual void DamageFeedback(zkEntity* victim, zkEntity* inflictor, int& damage);
    virtual bool Pain(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location);
    virtual void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location);
    virtual bool WantsScriptObjectAtSpawn() const { return true; }
    virtual zkThread* RunScriptConstructor();
    virtual void RunScriptDestructor();
    virtual bool HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src);
    virtual void ActivateTargets(zkEntity* activator) const;
    virtual void DeactivateTargetsOfType(const zkTypeRecord* type);
    virtual void Teleport(const zkVec3& origin, const zkAngles& angles, zkEntity* destination);
    // Asks the engine for the editing tool of the entity's kind (the tool flags below).
    virtual void OpenEditor();
    virtual void ClientPredictionThink();
    virtual void WriteToSnapshot(zkBitMsgDelta& msg) const;
    virtual void ReadFromSnapshot(zkBitMsgDelta& msg);
    virtual bool ServerReceiveEvent(int event, int time, zkBitMsg& msg);
    virtual bool ClientReceiveEvent(int event, int time, zkBitMsg& msg);
    virtual void HideForNetwork();
    virtual void ShowForNetwork();
    virtual void UpdateFromPhysics(bool moveBack);
    virtual void SetNeverDormant(bool enable);
    // True while the entity travels towards an arrival its physics run has still to signal.
    virtual bool AwaitsArrival() const;

    // --- spawning and lifecycle ---
    void Spawn();
    void BecomeInactive(int flags);
    bool IsActive() const { return activeListNode.InList(); }
    // True when the entity is dormant this frame; EnterDormancy / LeaveDormancy mark the edges.
    bool CheckDormant();
    bool ShouldBeDormant();
    // True while a part of the entity's bind team awaits an arrival (AwaitsArrival).
    bool TeamAwaitsArrival() const;
    // A float key of at least the minimum. A smaller value becomes the minimum, with one warning
    // naming the entity and the key: the key is rewritten, so later reads agree and stay quiet.
    float SpawnFloatAtLeast(const char* key, const char* defaultValue, float minimum);
    // Seconds of a period or wait key, at least one game frame: a shorter one would let the event
    // it times come round again inside the frame that runs it.
    float SpawnPeriod(const char* key, const char* defaultValue);
    const char* GetName() const { return name.c_str(); }
    void SetName(const char* newName);
    const char* GetEntityDefName() const;
    void TriggerGuis();
    int GetListenerId() const { return refSound.listenerId; }
    zkDict* GetSoundRepeatTimes();
    void RemoveNullTargets();
    zkEntity* PickRandomTarget();
    // Whether the entity shows the networkSync bit (its state travels to clients).
    bool IsNetworkSynced() const { return entityFlags.networkSync; }

    // --- visuals ---
    void RefreshVisuals();
    void SetSkinByName(const char* skinName);
    const zkDeclSkin* GetSkin() const { return renderEntity.skinOverride; }
    float GetRenderScale() const;
    bool HasRenderScale() const;
    bool IsHidden() const { return entityFlags.hidden; }
    static bool ModelCallback(renderEntity_t* ent, const frameView_t* view);
    // The deformation that scales the model by the first value (SetDeformation's type).
    static constexpr int DEFORM_SCALE = 1;
    static void SetDeformation(renderEntity_t* ent, int type, float parm1, float parm2);
    // The model modifier (deform kind and its two values in shader parms 9-11, see SetDeformation), shown at once.
    void ApplyModifier(int kind, float value, float secondValue);
    // The "gui_parm" keys become GUI state strings; "gui_noninteractive" sets "noninteractive".
    static void ApplyGuiSpawnParms(zkUserInterface* gui, const zkDict* args);

    // --- physics and binding ---
    void InitDefaultPhysics(const zkVec3& origin, const zkMat3& axis);
    zkPhysics* GetPhysics() const { return physics; }
    void SetPhysics(zkPhysics* phys);
    void SetOrigin(const zkVec3& origin);
    bool GetMasterTransform(zkVec3& masterOrigin, zkMat3& masterAxis) const;
    zkEntity* GetTeamMaster() const { return teamMaster; }
    zkEntity* GetNextTeamEntity() const { return teamNext; }
    int GetBindJoint() const { return bindJoint; }
    int GetBindBody() const { return bindBody; }
    bool IsBound() const { return bindMaster != nullptr; }
    // Forgets its bind and team without touching the entities they name: a
    // refused load deletes its entities so, whose links may be damaged, run in
    // a cycle or name an entity already deleted.
    void DropLinks();
    void Bind(zkEntity* master, bool oriented);
    void Unbind();
    void RemoveBinds();
    // RemoveBinds kept to the entities of the type.
    void RemoveBindsOfType(const zkTypeRecord& type);
    void QuitTeam();
    // A new curve from the first "curve_" spawn key (the caller owns it), or null without one.
    zkCurve_Spline<zkVec3>* GetSpline() const;

    // --- signals, targets and touch ---
    const zkScriptFunction* GetScriptFunction(const char* funcName) const { return scriptObject.GetFunction(funcName); }
    void Signal(int signalNum);
    void CollectTargets();

    // --- sounds ---
    void UpdateSoundOrigin();
    void FreeSoundEmitter(bool immediate);

    // --- deformation, reactions, persistence ---
    void UpdateDeformCallback();
    void LoadReactions();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    // Once every entity of a load is restored: each bind master must be a member of its bound
    // entity's team, each entity in a team reachable along it, and each next member of the same
    // team. A slave left outside its master's team would keep a pointer the master's deletion
    // never clears.
    static void RefuseBindsOutsideTheirTeams(zkRestoreGame* savefile);

    // --- network state ---
    // Snapshot words for subclasses: the bind (24 bits), the colour (32) and the first GUI's state (8).
    void WriteBindToSnapshot(zkBitMsgDelta& msg) const;
    void ReadBindFromSnapshot(zkBitMsgDelta& msg);
    void WriteColorToSnapshot(zkBitMsgDelta& msg) const;
    void ReadColorFromSnapshot(zkBitMsgDelta& msg);
    void WriteGuiNetworkState(zkBitMsgDelta& msg) const;
    void ReadGuiNetworkState(zkBitMsgDelta& msg);
    // Server only, on a new frame. excludeClient and clientNum -1 reach every client.
    void ServerSendEvent(int eventId, const zkBitMsg* msg, bool saveEvent, int excludeClient, int clientNum,
                         bool pvsOnly);
    // Server only: to the clients whose view can see the point's area.
    void ServerSendEventToPVS(int eventId, const zkBitMsg* msg, const zkVec3& point);
    // Network client only, on a new frame: to the server.
    void ClientSendEvent(int eventId, const zkBitMsg* msg) const;

    // The functions waiting on each signal, with the number of the thread that registered them.
    struct signal_t {
        int threadNum;
        const zkScriptFunction* function;
    };
    struct signalList_t {
        zkList<signal_t> signal[NUM_SIGNALS];
    };

    int entityNumber;                                // slot in the game's entity table
    int entityDefIndex;                              // declaration index of the "classname" def, -1 = none
    zkLinkList<zkEntity> spawnedNode;                // the game's list of spawned entities
    zkLinkList<zkEntity> activeListNode;             // the game's active list
    zkLinkList<zkEntity> snapshotListNode;           // the game's snapshot bookkeeping
    int lastSnapshotSequence;                        // snapshot sequence of the last written state
    int snapshotBitCount;                            // its size in bits
    zkStr name;
    zkDict spawnArgs;
    zkScriptObject scriptObject;
    int thinkFlags;
    int dormantSince;                                // ms; 0 = not counting
    bool cinematic;                                  // keeps updating during cinematics
    renderViewParms_t* renderView;                   // created by GetRenderView on first use
    zkEntity* cameraTarget;
    // Sets the camera target and marks it as one, so that its removal clears it from its viewers.
    void SetCameraTarget(zkEntity* target);
    zkList<int> targets;                             // entity handles of the "target" keys
    int health;
    entityFlags_t entityFlags;
    zkDict* soundRepeatTimes;                        // sound key -> game time of its last start
    int maxHealth;
    int lastDamageTime;                              // ms, -1 = never
    int lastHealTime;                                // ms, -1 = never
    int deformStartTime;                             // ms
    deferredEntityCallback_t savedModelCallback;
    bool pushes;                                     // movers may push it
    float pushCosine;
    zkList<wqReactionInstance*> reactions;           // owned reaction instances
    wqWoundManagerRenderEntity* woundManager;
    renderEntity_t renderEntity;
    int modelDefHandle;                              // -1 = no definition in the render world
    refSound_t refSound;
    zkPhysics_Static defaultPhysics;
    zkPhysics* physics;                              // the default physics until another is installed
    zkEntity* bindMaster;
    int bindJoint;                                   // -1 = none
    int bindBody;                                    // -1 = none
    zkEntity* teamMaster;                            // null = no team
    zkEntity* teamNext;
    int numPVSAreas;                                 // negative = must be recomputed
    int pvsAreas[MAX_PVS_AREAS];
    signalList_t* signals;
    int guiNetworkState;

    // Think and dormancy-check time averages for the dormancy test report; the
    // last hit taken (a player's view kicks along its direction); debug marks.
    float thinkMsAverage = 0.0f;
    float dormantMsAverage = 0.0f;
    zkStr lastDamageDef;            // the definition of the last hit taken, empty before any
    float lastDamageScale = 0.0f;
    zkVec3 lastDamageDir = vec3Zero;
    zkEntity* lastDamageAttacker = nullptr;
    zkEntity* blockedBy = nullptr;  // the last mover it blocked
    int predictedFrames = 0;
    bool editorOpened = false;

private:
    void SaveSignals(zkSaveGame* savefile) const;
    void RestoreIdentity(zkRestoreGame* savefile);
    void RestoreState(zkRestoreGame* savefile);
    void RestoreVisualsAndBinds(zkRestoreGame* savefile);
    void RefusePVSAreasOutsideTheMap(zkRestoreGame* savefile) const;
    void RefuseLinkCycles(zkRestoreGame* savefile);
    // The spawn bind onto a master's joint: the joint must exist, and the master is posed in its
    // bind anim first when it names one.
    void SpawnBindToJoint(zkEntity* master, const char* joint, bool oriented);
    bool InTeamChain(const zkEntity* member) const;
    bool BindAgreesWithTeam() const;
    bool TeamLinkAgreesWithTeam() const;
    void RestoreSignals(zkRestoreGame* savefile);
    void RestoreReactions(zkRestoreGame* savefile);
    // Deletes the owned reaction instances and takes the entity out of the handler's offers.
    void ClearReactions();
    // Takes this entity and its view away from the entities that show what it sees.
    void ReleaseCameraViewers();
    // Some entity has had this one as its camera target: its removal must look for viewers.
    bool watchedAsCameraTarget = false;
    void ReadSpawnFlags();
    void StartScriptObject();
    // Whether a later team member still needs this master to run physics.
    bool TeamNeedsMasterPhysics() const;
    void ShowJustWentDormant();

public:
    // ---- binding, signals, targets, touch and sounds: members of that work below ----
    // Signal numbers the program raises itself; 6 to 9 belong to two-position movers.
    static constexpr int SIGNAL_TOUCHED = 0;
    static constexpr int SIGNAL_ACTIVATED = 2;
    static constexpr int SIGNAL_REMOVED = 3;
    static constexpr int SIGNAL_BLOCKED = 5;

    void BindToJoint(zkEntity* master, const char* jointName, bool oriented);
    void BindToJointNumber(zkEntity* master, int jointHandle, bool oriented);
    void BindToBody(zkEntity* master, int bodyId, bool oriented);
    // Exchanges the masters (with joint, body and orientation); false when neither is bound.
    bool SwapBinds(zkEntity* other);
    void JoinTeam(zkEntity* teamMember);
    // Whether the master is anywhere up the chain of bind masters.
    bool IsBoundTo(const zkEntity* master) const;
    void GetLocalCoordinates(zkVec3& out, const zkVec3& world) const;
    void GetWorldCoordinates(zkVec3& out, const zkVec3& local) const;
    void GetWorldDirection(zkVec3& out, const zkVec3& local) const;
    // Stores the pointer and nothing else, for subclasses that install the rest themselves.
    void SetPhysicsPointer(zkPhysics* phys) { physics = phys; }
    void SetAngles(const zkAngles& angles);
    bool GetFloorPos(float maxDistance, zkVec3& floorPos) const;
    // The PVS areas of the render entity's bounds, recomputed after the visuals changed.
    int GetNumPVSAreas();
    const int* GetPVSAreas();
    void UpdatePVSAreas();
    void InvalidatePVSAreas() { numPVSAreas = -1; }
    void UpdatePVSAreasAt(const zkVec3& point);
    bool PhysicsTeamInPVS(pvsHandle_t pvsHandle);

    void AddSignalWaiter(int signalNum, zkThread* thread, const zkScriptFunction* func);
    void RemoveSignalWaiter(int signalNum, zkThread* thread);
    bool HasSignal(int signalNum) const;
    // Activates the entities named by the values of the keys that begin with the prefix.
    void ForEachTargetKey(const char* prefix, zkEntity* activator);
    // True when at least one trigger was touched.
    bool TouchTriggers();

    bool GetSoundShaderName(const char* soundName, const char** shaderName) const;
    void SetSoundVolume(float volume, int channel);
    void SetSoundParmVolume(float volume) { refSound.parms.volume = volume; }
    zkSoundEmitter* GetSoundEmitter() const { return refSound.referenceSound; }

    // ---- joint moves, deformation callbacks, splines and the lock indicator ----
    void MoveToJointWeighted(zkEntity* master, const char* joint, const zkVec3& weights);
    void MoveJointToJointOffset(const char* ownJoint, zkEntity* master, const char* masterJoint,
                                const zkVec3& offset);
    void MoveJointToJoint(const char* ownJoint, zkEntity* master, const char* masterJoint);
    void AlignToJoint(zkEntity* master, const char* joint);
    // The timed render callback of deformations: runs the saved model callback
    // and asks for a refresh once the interval since the last one has passed.
    static bool MSCallback(renderEntity_t* renderEnt, const frameView_t* view, int intervalMs);
    // The LOCK_PARM value: 3 always locked, 2 locked, 0 unlocked at set-up, 1 unlocked.
    float GetLockValue(bool locked, bool atSetUp) const;

private:
    struct bindState_t {
        zkEntity* master;
        int joint;
        int body;
        bool oriented;
    };

    // The checks and the unbinding every bind starts with; false when nothing is left to bind to.
    bool StartBind(zkEntity* master);
    void SetBind(zkEntity* master, int joint, int body, bool oriented);
    void FinishBind();
    bindState_t CurrentBind() const;
    void Rebind(const bindState_t& bind);
    // The team member whose teamNext is this entity, null for the team master.
    zkEntity* TeamPredecessor() const;
    // Hands this entity's branch to it; returns the branch's last member.
    zkEntity* CutOutBranch();
    // Sets the team master of this entity and every one after it; returns the chain's last member.
    zkEntity* SetTeamMasterAlongChain(zkEntity* master);
    zkClipModel* ClipModelFromBoundsKeys() const;
    void DisableTeamClipAndSave();
    void EnableTeamClip();
    // Evaluates the parts in chain order; the part that was blocked, or null.
    zkEntity* EvaluateTeam(int startTime, int endTime);
    bool FinishTeamStep(int startTime, int endTime);
    void MoveTeamBack(zkEntity* blockedPart, int endTime);
    void StoreAreas(const int* areas, int count);
    void ActivateAsTarget(zkEntity* activator);
    bool WantsToTouch(zkEntity* trigger);
    // False when a "min_" delay refuses the start; otherwise notes the start time.
    bool TakeRepeatSlot(const char* soundName);
    // The master's animator for a joint move; stops with a game error for this entity itself or no animator.
    zkAnimator* JointMoveMasterAnimator(zkEntity* master, const char* what);

public:
    // ---- effects on entities and replicated script events ----
    // Spawns an effect for every key of the dictionary with the prefix, client-side, each handed to the event.
    void SpawnFxFromDictPrefix(const zkDict& dict, const char* prefix, const zkVec3& origin, const zkMat3& axis,
                               const wqFxInfo* info, const zkEventDef* event);

    // ---- GUIs ----
    // Finds the GUI (a private copy when the arguments hold "gui_parm" keys) and applies the parameters.
    static void LoadEntityGui(const char* guiName, zkUserInterface** slot, const zkDict& args);
    // Runs a GUI's command string; true when "close" was among the commands.
    static bool HandleGuiCommands(zkEntity* activator, zkEntity* guiEntity, const char* commands);
    // The named event to every GUI of the entity, then the commands each returns.
    void HandleGuiNamedEvent(const char* eventName);

    // ---- script events ----
    // The distance by one Newton step of the fast inverse square root of the squared distance.
    static float FastDistance(const zkVec3& a, const zkVec3& b);
    void Event_MoveToJoint(zkEntity* master, const char* joint);
    void Event_MoveToJointWeighted(zkEntity* master, const char* joint, const zkVec3* weights);
    void Event_MoveJointToJointOffset(const char* ownJoint, zkEntity* master, const char* masterJoint,
                                      const zkVec3* offset);
    void Event_SetSkin(const char* skinName);
    void Event_SpawnDebris(const char* key);
    void Event_DamageEntity(zkEntity* target, const char* damageDefName);
    void Event_DelayDamageEntity(zkEntity* target, const char* damageDefName, float delay);
    void Event_SetDeformation(int type, float parm1, float parm2);
    void Event_SetFloatKey(const char* key, float value);
    void Event_SetVectorKey(const char* key, const zkVec3* value);
    void Event_SetEntityKey(const char* key, zkEntity* ent);
    void Event_PlayerCanSee();
    void Event_SetContents(int contents);
    void Event_SetClipmask(int mask);
    void Event_SetPortalCollision(int on);
    void Event_KillBox();
    void Event_GetName();
    void Event_ActivateTargets(zkEntity* activator);
    void Event_NumTargets();
    void Event_GetTarget(float index);
    void Event_RandomTarget(const char* ignore);
    void Event_BindToJoint(zkEntity* master, const char* jointName, float oriented);
    void Event_Bind(zkEntity* master);
    void Event_BindPosition(zkEntity* master);
    void Event_SpawnBind();
    void Event_SetOwner(zkEntity* owner);
    void Event_SetModel(const char* modelName);
    void Event_SetSkinNumber(int unused);
    void Event_GetShaderParm(int index);
    void Event_SetShaderParm(int index, float value);
    void Event_SetShaderParms(float parm0, float parm1, float parm2, float parm3);
    void Event_SetColor(float red, float green, float blue);
    void Event_GetColor();
    void Event_IsHidden();
    void Event_CacheSoundShader(const char* shaderName);
    void Event_StartSoundShader(const char* shaderName, int channel);
    void Event_StartSound(const char* soundName, int channel, int netSync);
    void Event_StopSound(int channel, int netSync);
    void Event_FadeSound(int channel, float to, float over);
    void Event_GetWorldOrigin();
    void Event_SetWorldOrigin(const zkVec3* origin);
    void Event_GetOrigin();
    void Event_SetOrigin(const zkVec3* origin);
    void Event_GetAngles();
    void Event_SetAngles(const zkVec3* angles);
    void Event_GetLinearVelocity();
    void Event_SetLinearVelocity(const zkVec3* velocity);
    void Event_GetAngularVelocity();
    void Event_SetAngularVelocity(const zkVec3* velocity);
    void Event_GetSize();
    void Event_SetSize(const zkVec3* mins, const zkVec3* maxs);
    void Event_GetMins();
    void Event_GetMaxs();
    void Event_Touches(zkEntity* other);
    void Event_SetGuiParm(const char* key, const char* value);
    void Event_SetGuiFloat(const char* key, float value);
    void Event_GetNextKey(const char* prefix, const char* lastKey);
    void Event_SetKey(const char* key, const char* value);
    void Event_GetKey(const char* key);
    void Event_GetIntKey(const char* key);
    void Event_GetFloatKey(const char* key);
    void Event_GetVectorKey(const char* key);
    void Event_GetEntityKey(const char* key);
    void Event_RestorePosition();
    void Event_UpdateCameraTarget();
    void Event_DistanceTo(zkEntity* other);
    void Event_DistanceToPoint(const zkVec3* point);
    void Event_StartFx(const char* fx);
    void Event_WaitFrame();
    void Event_Wait(float seconds);
    void Event_HasFunction(const char* funcName);
    void Event_CallFunction(const char* funcName);
    void Event_SetNeverDormant(int enable);
    void Event_Dispose() { Dispose(); }
    void Event_ResetGravity() { ResetGravity(); }
    void Event_ImmediateRemove() { ImmediateRemove(); }
    void Event_Hide() { Hide(); }
    void Event_Show() { Show(); }
};

#endif
