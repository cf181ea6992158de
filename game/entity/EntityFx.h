#ifndef GAME_ENTITYFX_H
#define GAME_ENTITYFX_H

// An entity that plays one effect declaration: which declaration is set
// up, when it started, one local record per timed action, triggering and
// restarting from spawn keys, the total duration, freeing render handles,
// snapshots and saves. Running the actions frame by frame belongs to the
// game's effect class, which overrides the hooks declared here; this class
// only gives them their empty defaults.
//
// The game's own layer over this code is game/specific/entity/EntityFx.h.

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"
#include "game/entity/Entity.h"
#include "renderer/RenderWorldRecords.h"

class zkDeclFX;
struct fxAction_t;

// What one action of the effect holds while it runs; the declaration's
// action record itself is shared and read-only.
struct zkFXLocalAction {
    renderLightParms_t lightParms;
    int lightDefHandle;       // -1 none
    renderEntity_t renderEntity;
    int modelDefHandle;       // -1 none
    float delay;              // seconds, this run's (possibly randomised) delay
    const zkDecl* particle;   // null none
    int particleTime;         // -1 after PrepareEffect, -2 after Start
    int start;                // ms, -1 = not running
    bool soundDone;
    bool shakeDone;
    bool decalDone;
    bool launchDone;
};

class zkEntityFx : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkEntityFx)

public:
    zkEntityFx();
    ~zkEntityFx() override;

    virtual void Run(int time) { (void)time; }
    virtual void IdleHook() {}
    virtual void SetFxInfo(const wqFxInfo* info) { (void)info; }
    virtual void SetRemoveWhenDone(bool remove) { (void)remove; }
    virtual bool GetRemoveWhenDone() const { return false; }
    virtual void ToggleEffect() {}
    virtual void SetEffectOn(bool on) { (void)on; }
    virtual void FreeActionResources(const fxAction_t& action, zkFXLocalAction& local);

    void Think() override;
    void ClientPredictionThink() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    void Spawn();
    void PrepareEffect(const char* fx);
    void Start(int time);
    void Stop();
    void CleanUp();
    // The longest declared delay + duration over the actions, in ms.
    int TotalDuration() const;
    const char* GetJointName() const;
    const zkDeclFX* GetFxDecl() const { return fxDecl; }
    int GetRunStart() const { return runStart; }
    int GetEarliestTriggerTime() const { return earliestTriggerTime; }
    const zkList<zkFXLocalAction>& GetLocalActions() const { return localActions; }
    void SetPlayWhenLate(bool on) { playWhenLate = on; }
    void SetOwner(const zkEntity* owner);
    // The entity whose presence in the local view shows a client's own copy; null when none.
    zkEntity* GetOwner() const;

    static void FadeAction(const fxAction_t& action, zkFXLocalAction& local, int time, int actualStart);
    // A one-shot effect at a point or on an entity; null when effects are off or the name is empty.
    static zkEntityFx* StartFx(const char* fx, const zkVec3* origin, const zkMat3* axis, zkEntity* ent, bool bind);

    void Event_Activate(zkEntity* activator);
    void Event_KillFx();

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

protected:
    void SetEarliestTriggerTime(int time) { earliestTriggerTime = time; }

private:
    bool IsRunnable() const;
    // A flag spawn key: an integer other than 0.
    bool FlagKey(const char* key) const;
    void RestartOrRemove();
    void StartFromSnapshot(int index, int startTime);

    bool playWhenLate;
    int ownerHandle;
    int runStart;              // ms; -1 not set up, 0 set up but not started
    int earliestTriggerTime;   // "activate" is ignored before this game time
    const zkDeclFX* fxDecl;
    zkList<zkFXLocalAction> localActions;
    zkStr fxName;
};

extern const zkEventDef EV_FxAction;
extern const zkEventDef EV_FxKill;

// The declaration a peer names by type and index; null when either is out of range.
const zkDecl* FindDeclFromPeer(int declType, int index);

#endif
