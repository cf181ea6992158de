#ifndef GAME_ACTOR_H
#define GAME_ACTOR_H

// The base of every creature: a gibbable articulated figure with a team,
// a view axis apart from its physics axis, an enemy list, a script object
// whose state functions drive its behaviour on a thread the actor runs
// itself, and three animation channels (head, torso, legs) each driven by
// a script function on a thread of its own. Its feet are planted by the
// walk IK.

#include "baselib/containers/LinkList.h"
#include "baselib/math/Angles.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "framework/input/UsercmdGen.h"
#include "game/actors/AFEntity.h"
#include "game/actors/ActorAnimState.h"
#include "game/anim/AnimTypes.h"
#include "game/anim/WalkIK.h"

class zkAAS;
class zkThread;
class wqPilotVehicleInterface;
class wqVehicle;
struct contactPoint_t;

// "<animSyncLegs>": a cycling animation switched variant; idle legs follow the torso again.
extern const zkEventDef EV_SyncLegsAnim;
// "<afTestSolid>": the ragdoll tests whether it is stuck in solid geometry.
extern const zkEventDef EV_AFTestSolid;

class zkActor : public zkAFEntity_Gibbable {
    ZK_CLASS_PROTOTYPE(zkActor)

public:
    // The behaviour may switch state at most this often in one update.
    static constexpr int MAX_STATE_CHANGES = 20;
    // Damage effects on a material without a surface type show flesh.
    static constexpr int ACTOR_SURFACE_TYPE = 3;
    // Without an eye joint the eyes sit this far below the top of the physics bounds.
    static constexpr float EYE_BELOW_BOUNDS_TOP = 6.0f;
    // How far below an actor its floor position is searched for.
    static constexpr float FLOOR_SEARCH_DISTANCE = 64.0f;
    // A separate head entity plays its animations on its animator's whole-body channel.
    static constexpr int HEAD_ENTITY_CHANNEL = ANIMCHANNEL_ALL;

    zkActor();
    ~zkActor() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    // ---- the actor's own virtual operations, in their fixed order ----
    virtual void InitActorState();
    virtual void SetEyeHeight(float height);
    virtual float GetEyeHeight() const;
    virtual zkVec3 GetEyeOffset() const;
    virtual zkVec3 GetEyePosition() const;
    virtual void GetEyeTransform(zkVec3& origin, zkMat3& axis) const;
    virtual bool IsInFieldOfView(const zkVec3& point) const;
    virtual bool CanSee(zkEntity* ent, bool useFov) const;
    virtual void GetAimTargets(const zkVec3& lastSightPos, zkVec3& headPos, zkVec3& chestPos);
    virtual float GetViewHeight() const;
    virtual bool ActorQuery157() const { return false; }
    virtual bool ActorQuery158() const { return false; }
    virtual bool GiveStat(const char* key, const char* value);
    // Spawns the "possessedVersion" entity in the actor's place, then removes the actor.
    virtual void SpawnPossessedVersion();
    virtual void ActorHook161() {}
    // "canBePossessed" set and not piloting a vehicle.
    virtual bool CanBePossessed() const;
    virtual void ActorHook163() {}
    virtual void GetOriginViewAxis(zkVec3& origin, zkMat3& axis) const;
    // Spawn cases turn an encased monster's view to the case's axis.
    void SetViewAxis(const zkMat3& axis) { viewAxis = axis; }
    // The vector with the actor's view dip added, scaled; unchanged here.
    virtual zkVec3 AdjustVector(const zkVec3& vector, float scale) const {
        (void)scale;
        return vector;
    }
    // The footstep sound of the first ground contact's matter.
    virtual void Footstep();
    virtual void PlayFootstepSoundMatter(const traceResult_t& trace);
    virtual void SyncLegsAnim();
    // Piloting goes through the vehicle interface the player or the AI gave the actor; without one nothing happens.
    virtual void EnterVehicle(zkEntity* vehicle);
    virtual void ExitVehicle(zkEntity* vehicle);
    // Fills in a user command and view angles for whoever drives the actor; nothing here.
    virtual void ActorHook171(userCommand_t& cmd, zkAngles& angles) {
        (void)cmd;
        (void)angles;
    }
    // A box over the default physics' bounds becomes the physics' clip model.
    virtual void CreateBodyClipModel();
    virtual void ActorHook173() {}
    virtual void ActorHook174() {}
    // The pain sound that fits the remaining health.
    virtual void PlayPainSound();
    virtual bool ActorQuery176() const { return false; }
    // The floor position and the navigation area it lies in (0 for none).
    virtual void GetAASLocation(zkAAS* aas, zkVec3& pos, int& areaNum) const;
    virtual void PlaceLeftFootprint();
    virtual void PlaceRightFootprint();
    // Plays as "playAnim" does, started the given seconds ago; false for a missing animation.
    virtual bool PlayAnimSkip(int channel, const char* animName, float skipSeconds);
    // Whether the actor's vehicle interface drives a vehicle that has a pilot.
    virtual bool InVehicle() const;

    // ---- replaced operations of the entity and the figure ----
    const zkMat3& GetAxis(int id = 0) const override;
    void SetAxis(const zkMat3& axis) override;
    bool GetVisualOffset(zkVec3& origin, zkMat3& axis) override;
    bool UpdateJointControllers() override;
    void ReleaseTrackingReferences(zkEntity* portal) override;
    bool WantsScriptObjectAtSpawn() const override { return false; }
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    bool Pain(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    bool LoadAF() override;
    void LinkCombatModel() override;
    void UnlinkCombatModel() override;
    void Gib(const zkVec3& dir, const char* damageDefName) override;
    void SpawnGibs(const zkVec3& dir, const char* damageDefName) override;
    zkThread* RunScriptConstructor() override;
    void Teleport(const zkVec3& origin, const zkAngles& angles, zkEntity* destination) override;
    void ClientPredictionThink() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    void GetAimPosition(zkVec3& out) override;
    bool GetSoundOrigin(zkVec3& origin, zkMat3& axis) override;
    const renderViewParms_t* GetRenderView() override;
    int GetDefaultSurfaceType(int jointNum, const zkVec3& localOrigin, const zkVec3& localNormal) const override {
        (void)jointNum;
        (void)localOrigin;
        (void)localNormal;
        return ACTOR_SURFACE_TYPE;
    }

    // ---- behaviour state machine ----
    void SetState(const char* statename);
    void SetStateFunction(const zkScriptFunction* newState);
    // A state content may leave out: without it the actor warns and keeps the state it has.
    bool SetOptionalState(const char* statename);
    // The script object's function; an unknown name is a script error of the actor's thread.
    const zkScriptFunction* GetScriptFunction(const char* funcname) const;
    void UpdateScript();
    void ShutdownThreads();
    const char* WaitState() const { return waitState.Length() > 0 ? waitState.c_str() : nullptr; }
    void SetWaitState(const char* name) { waitState = name; }
    zkThread* GetScriptThread() const { return scriptThread; }
    const zkScriptFunction* CurrentState() const { return state; }
    const zkScriptFunction* IdealState() const { return idealState; }

    // ---- animation channels ----
    void SetupBody();
    void UpdateAnimState();
    int GetAnim(int channel, const char* name);
    void SyncAnimChannels(int channel, int syncToChannel, int blendFrames);
    void SetAnimState(int channel, const char* name, int blendFrames);
    const char* GetAnimState(int channel) const;
    zkAnimState& ChannelState(int channel);
    const char* GetAnimPrefix() const { return animPrefix.c_str(); }

    // ---- damage zones, pain and the ragdoll (ActorDamage.cpp) ----
    void SetupDamageGroups();
    // The damage scaled by the zone of the joint at the location.
    int GetDamageForLocation(int damage, int location) const;
    // The zone name of the joint at the location, "" for none.
    const char* GetDamageGroup(int location) const;
    bool StartRagdoll();
    void StopRagdoll();
    // Pushes the corpse along the killing hit until the push time is over.
    void ApplyDeathPush();
    void SetCombatModel();
    // Whether the physics bounds touch a gravity zone that is switched on.
    bool TestBodyBounds();
    void RemoveAttachments();
    const char* GetPainAnim() const { return painAnim.c_str(); }

    // ---- senses and enemies (ActorSenses.cpp) ----
    // The visible enemy with the most health, the first of equals; null for none.
    zkActor* GetHealthiestEnemy() const;
    // The visible enemy nearest the point, the first of equals; null for none.
    zkActor* ClosestEnemyToPoint(const zkVec3& point) const;

    // ---- feet and seat (ActorFeet.cpp) ----
    // The landing sound of the matter landed on; true when it started.
    bool PlayCrashLandSound(const traceResult_t& trace, float volume);
    // The velocity relative to what the trace hit.
    zkVec3& ComputeRelativeVelocity(zkVec3& out, const zkVec3& velocity, const traceResult_t& trace) const;

    // ---- the rest other code asks of an actor ----
    wqPilotVehicleInterface* GetVehicleInterface() const { return vehicleInterface; }
    void SetVehicleInterface(wqPilotVehicleInterface* vehicle) { vehicleInterface = vehicle; }
    const zkAngles& GetDeltaViewAngles() const { return deltaViewAngles; }
    void SetDeltaViewAngles(const zkAngles& angles) { deltaViewAngles = angles; }
    zkMat3 GetLocalAxisInWorld() const;
    zkAFAttachment* GetHeadEntity() const;
    const zkVec3& GetModelOffset() const { return modelOffset; }
    void ClearPain() { painDebounceTime = 0; }
    zkIK_Walk& GetWalkIK() { return walkIK; }
    int GetTeam() const { return team; }
    int GetRank() const { return rank; }
    float GetFovDot() const { return fovDot; }
    void SetFovDot(float dot) { fovDot = dot; }
    bool FinalBoss() const { return finalBoss; }
    int GetSoundJoint() const { return soundJoint; }
    bool HasScriptBooleans() const { return boundVar != nullptr && vehicleVar != nullptr; }
    // The actors that have this one as their enemy, in list order.
    zkLinkList<zkActor>& EnemyList() { return enemyList; }
    zkLinkList<zkActor>& EnemyNode() { return enemyNode; }

    // ---- head, eyes, attachments and possession (ActorHead.cpp) ----
    void SetupHead();
    // The "copy_joint" keys: body joints copied to head joints every frame.
    void SetupCopyJoints();
    void SyncHeadJoints();
    void CheckBlink();
    // Spawns and attaches the "def_attach" entities.
    void AttachSpawnDefs();
    // Binds the entity to the body joint its "joint" key names, placed by its "origin" and "angles".
    void Attach(zkEntity* ent);
    void Hide() override;
    void Show() override;
    void SetSkin(const zkDeclSkin* skin) override;
    void SetShaderParm(int index, float value) override;
    void ProjectOverlay(const zkVec3& origin, const zkVec3& dir, float size, const char* material) override;

private:
    // The head entity's animator, or the actor's own without a head.
    wqAnimator& HeadAnimator();
    int HeadDamageJoint(int headJoint) const;
    void ReleaseHead();
    void ScheduleBlink();
    template <class Action>
    void ForEachBoundEntity(Action action);

protected:
    void FinishSetup();
    void FindScriptBooleans();
    bool DebugScriptFor() const;

    int team = 0;
    int rank = 0;
    zkMat3 viewAxis = mat3Identity;
    zkLinkList<zkActor> enemyNode;
    zkLinkList<zkActor> enemyList;
    uint8_t* boundVar = nullptr;
    uint8_t* vehicleVar = nullptr;
    float fovDot = 0.0f;
    zkVec3 eyeOffset = vec3Zero;
    zkVec3 modelOffset = vec3Zero;
    zkAngles deltaViewAngles = zkAngles(0.0f, 0.0f, 0.0f);
    int painDebounceTime = 0;
    int painDelay = 0;
    int painThreshold = 0;
    zkList<zkStr> damageGroups;
    zkList<float> damageScale;
    bool useCombatBBox = false;
    int head = 0;
    struct copyJoints_t {
        int mod;
        int from;
        int to;
    };
    zkList<copyJoints_t> copyJoints;
    const zkScriptFunction* state = nullptr;
    const zkScriptFunction* idealState = nullptr;
    int leftEyeJoint = -1;
    int rightEyeJoint = -1;
    int soundJoint = -1;
    zkIK_Walk walkIK;
    zkStr animPrefix;
    zkStr painAnim;
    int blinkAnim = 0;
    int blinkTime = 0;
    int blinkMin = 0;
    int blinkMax = 0;
    wqPilotVehicleInterface* vehicleInterface = nullptr;
    zkThread* scriptThread = nullptr;
    zkStr waitState;
    zkAnimState headAnim;
    zkAnimState torsoAnim;
    zkAnimState legsAnim;
    bool allowPain = false;
    bool allowEyeFocus = false;
    bool finalBoss = false;
    int painTime = 0;
    struct attachment_t {
        int ent;
        int channel;
    };
    zkList<attachment_t> attachments;
    int solidTestCount = 0;
    int pushEndTime = 0;
    zkVec3 pushVector = vec3Zero;
    int pushLocation = 0;

private:
    void ReadSpawnSettings();
    void StartPoseAnim();
    void PlayHeadModelAnim();
    void FindSoundJoint();
    void DeleteScriptThread();
    void ReleaseHeadAndAttachments();
    void RestoreLists(zkRestoreGame* savefile);
    void RestoreStates(zkRestoreGame* savefile);
    const zkScriptFunction* RestoredState(const zkStr& name) const;
    static zkStr BareStateName(const zkScriptFunction* func);

    // Whether the channel's state plays an animation flagged "prevent_idle_override".
    static bool Prevented(const zkAnimState& channel);
    void SyncAfterTorsoPlay();
    void SyncAfterLegsPlay();
    void SyncAfterHeadPlay();
    void IdleHead(int anim);
    // The state that plays for "playAnim" and "playAnimSkip"; false for a missing animation.
    bool StartChannelAnim(int channel, const char* animName, int skipMs);
    void ReportMissingAnim(int channel, const char* animName) const;
    zkAnimator* ChannelLookupAnimator(int channel);

    // Script events (ActorScriptEvents.cpp and ActorAnimEvents.cpp).
    void Event_EnableEyeFocus();
    void Event_DisableEyeFocus();
    void Event_Footstep() { Footstep(); }
    void Event_EnableWalkIK() { walkIK.EnableAll(); }
    void Event_DisableWalkIK() { walkIK.DisableAll(); }
    void Event_EnableLegIK(int leg) { walkIK.EnableLeg(leg); }
    void Event_DisableLegIK(int leg) { walkIK.DisableLeg(leg); }
    void Event_PreventPain(float duration);
    void Event_DisablePain() { allowPain = false; }
    void Event_EnablePain() { allowPain = true; }
    void Event_GetPainAnim();
    void Event_SetAnimPrefix(const char* prefix) { animPrefix = prefix; }
    void Event_StopAnim(int channel, int frames);
    void Event_PlayAnim(int channel, const char* animName);
    void Event_PlayCycle(int channel, const char* animName);
    void Event_IdleAnim(int channel, const char* animName);
    void Event_SetSyncedAnimWeight(int channel, int anim, float weight);
    void Event_SetBlendFrames(int channel, int blendFrames);
    void Event_GetBlendFrames(int channel);
    void Event_AnimState(int channel, const char* statename, int blendFrames);
    void Event_GetAnimState(int channel);
    void Event_InAnimState(int channel, const char* statename);
    void Event_FinishAction(const char* actionname);
    void Event_AnimDone(int channel, int blendFrames);
    void Event_OverrideAnim(int channel);
    void Event_EnableAnim(int channel, int blendFrames);
    void Event_HasAnim(int channel, const char* animName);
    void Event_CheckAnim(int channel, const char* animName);
    void Event_ChooseAnim(int channel, const char* animName);
    void Event_AnimLength(int channel, const char* animName);
    void Event_AnimDistance(int channel, const char* animName);
    void Event_HasEnemies();
    void Event_NextEnemy(zkEntity* ent);
    void Event_ClosestEnemyToPoint(const zkVec3* pos);
    void Event_StopSound(int channel, int netSync);
    void Event_SetNextState(const char* name);
    void Event_SetState(const char* name);
    void Event_GetState();
    void Event_GetHead();
    void Event_SyncLegsAnim() { SyncLegsAnim(); }
    void Event_LeftFootPrint() { PlaceLeftFootprint(); }
    void Event_RightFootPrint() { PlaceRightFootprint(); }
    void Event_PlayAnimSkip(int channel, const char* animName, float skipSeconds);
    void Event_AFTestSolid();
    // Damage that got through the immunities: health, then pain or death.
    void TakeHealthDamage(const zkDict& damageDef, zkEntity* inflictor, zkEntity* attacker, int damage,
                          const zkVec3& dir, const char* damageDefName, int location);
    void RemoveAfterDeath();
    zkStr ChoosePainAnim(const char* zone) const;
    void SetRagdollRamps();
    void GiveUpStuckRagdoll();
    void PlaceFootprint(const char* boneKey, const char* materialKey);
    void TakeSeat(wqVehicle* vehicle);
    void SetPilotExposed(bool exposed);
    bool AnimStateChannel(int channel) const { return channel >= 1 && channel <= 3; }
};

// The body an attachment hangs from (null when it hangs from none) stands for
// it; any other entity, or null, is itself.
zkEntity* AttachmentBodyOrSelf(zkEntity* ent);

#endif
