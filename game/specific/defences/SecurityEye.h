#ifndef GAME_SPECIFIC_DEFENCES_SECURITYEYE_H
#define GAME_SPECIFIC_DEFENCES_SECURITYEYE_H

// A security camera in two entities: the base placed in the map spawns the
// moving eye and hands it its settings. The eye sweeps between yaw and pitch
// limits or looks at a list of path nodes in turn, carries a tripwire along
// its view that fires its scripts and targets when crossed, freezes when the
// wire reports an intruder, offers a view for monitors and explodes into
// debris when killed. The eye's angles are relative to its base.

#include "baselib/containers/List.h"
#include "baselib/math/Angles.h"
#include "baselib/text/Str.h"
#include "game/entity/Entity.h"
#include "game/world/Target.h"

class wqTriggerTripwire;

class wqSecurityEyeBase : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqSecurityEyeBase)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    zkEntity* GetEye() const;

private:
    // The spawn arguments the eye is made from: the passed-on settings, its origin and its rotation.
    void BuildEyeArgs(zkDict& args) const;
    void Event_Enable();
    void Event_Disable();
    void Event_Activate(zkEntity* activator);

    int eye = 0;  // entity handle
};

class wqSecurityEye : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqSecurityEye)

public:
    enum eyeState_t { EYE_OFF = 0, EYE_SWEEPING = 1, EYE_PATH_SCAN = 2, EYE_ALERTED = 3, EYE_DESTROYED = 4 };

    ~wqSecurityEye() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    const renderViewParms_t* GetRenderView() override;
    void Ticker() override;
    void EnterDormancy() override;
    void LeaveDormancy() override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;

    void RotateTo(const zkAngles& angles);
    void LookAtPoint(const zkVec3& point);
    void SetBase(zkEntity* newBase);

    int GetEyeState() const { return eyeState; }
    zkEntity* GetBase() const;
    wqTriggerTripwire* GetTrigger() const;
    const zkList<zkStr>& GetPathNodes() const { return pathNodes; }
    int GetPathIndex() const { return pathIndex; }
    bool UsesPathScan() const { return usePathScan; }
    zkEntity* GetAlertEntity() const;
    // The pitch and yaw the eye has at the game time.
    zkAngles AnglesAt(int time);
    const zkAngles& GetTargetAngles() const { return targetAngles; }

private:
    void SpawnTrigger();
    void ReadPathNodes();
    void Enable();
    void SwitchOff();
    void SendToTrigger(const zkEventDef& ev) const;
    void SweepStep();
    void PathScanStep();
    void Explode();
    // The axes the eye's angles are measured in: its base's, the world's without a base.
    zkMat3 ReferenceAxis() const;

    void Event_Enable();
    void Event_Disable();
    void Event_Notify(zkEntity* intruder);
    void Event_Activate(zkEntity* activator);

    int eyeState = EYE_OFF;
    int trigger = 0;  // entity handle
    bool triggerOnce = false;
    float fovCosine = 1.0f;
    int pvsArea = -1;
    zkAngles startAngles = zkAngles(0.0f, 0.0f, 0.0f);
    zkAngles maxAngles = zkAngles(0.0f, 0.0f, 0.0f);
    zkAngles minAngles = zkAngles(0.0f, 0.0f, 0.0f);
    zkAngles targetAngles = zkAngles(0.0f, 0.0f, 0.0f);
    bool pitchToMin = true;
    bool yawToMin = true;
    zkList<zkStr> pathNodes;
    int pathIndex = 0;
    bool usePathScan = false;
    float pathScanRate = 0.0f;
    int base = 0;          // entity handle
    int alertEntity = 0;   // entity handle
    zkInterpolate<float> yawInterp;
    zkInterpolate<float> pitchInterp;
    zkAngles rotationRates = zkAngles(0.0f, 0.0f, 0.0f);
    float beamLength = 0.0f;
    zkVec3 triggerOffset = zkVec3(0.0f, 0.0f, 0.0f);
};

#endif
