#ifndef GAME_SPECIFIC_ENTITYFX_H
#define GAME_SPECIFIC_ENTITYFX_H

// The effect entity the game spawns. It runs the actions of its effect
// declaration frame by frame (lights, particles, decals, models, sounds,
// shakes with a view kick and a radius push, attached lights and models,
// projectile launches), orients them by its spawn description, and adds the
// game's rules for activation, toggling, restarting and removal.
//
// The base code this layer refines is game/entity/EntityFx.h.

#include "game/entity/EntityFx.h"
#include "game/specific/entity/FxInfo.h"

class zkDict;

class wqEntityFx : public zkEntityFx {
    ZK_CLASS_PROTOTYPE(wqEntityFx)

public:
    ~wqEntityFx() override;

    void Run(int time) override;
    void SetFxInfo(const wqFxInfo* info) override;
    void SetRemoveWhenDone(bool remove) override { removeWhenDone = remove; }
    bool GetRemoveWhenDone() const override { return removeWhenDone; }
    void ToggleEffect() override;
    void SetEffectOn(bool on) override;
    void FreeActionResources(const fxAction_t& action, zkFXLocalAction& local) override;

    void EnterDormancy() override;
    void LeaveDormancy() override;
    void Hide() override;
    void SetShaderParm(int index, float value) override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    // The world axis of an action: by its "useAxis" vector of the description, or its explicit axis.
    zkMat3 GetActionAxis(const fxAction_t& action) const;

    const wqFxInfo& GetFxInfo() const { return fxInfo; }
    bool HasFxInfo() const { return hasFxInfo; }
    bool IsRestartArmed() const { return restartArmed; }
    bool IsRunning() const { return (thinkFlags & THINK_GENERAL) != 0; }

protected:
    // Kicks the client's view for a shake.
    virtual void KickView(zkEntity* client, const zkVec3& direction, const zkDict& kick);

private:
    // The highest shader parameter index a model action takes.
    static constexpr int MAX_SHADER_PARM = 12;

    void Event_Activate(zkEntity* activator);
    void Event_KillFx();
    void StartEffect(zkEntity* activator);
    void StopForGood();
    bool Skipped() const;
    float RestartValue() const;

    zkVec3 ActionOrigin(const fxAction_t& action, const zkMat3& axis) const;
    static zkMat3 RenderAxis(const zkMat3& axis);
    void RunLight(const fxAction_t& action, zkFXLocalAction& local, int time, int actualStart);
    void RunParticle(const fxAction_t& action, zkFXLocalAction& local, int time);
    void RunDecal(const fxAction_t& action, zkFXLocalAction& local);
    void RunModel(const fxAction_t& action, zkFXLocalAction& local, int time, int actualStart);
    void RunSound(const fxAction_t& action, zkFXLocalAction& local);
    void RunShake(const fxAction_t& action, zkFXLocalAction& local);
    void RunLaunch(const fxAction_t& action, zkFXLocalAction& local);
    // The state the action uses: its sibling's when it shares one.
    zkFXLocalAction& StateOf(int index);

    wqFxInfo fxInfo;
    bool hasFxInfo = false;
    bool removeWhenDone = false;
    bool restartArmed = false;
};

#endif
