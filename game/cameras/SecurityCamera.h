#ifndef GAME_SECURITYCAMERA_H
#define GAME_SECURITYCAMERA_H

// A camera that pans back and forth about its vertical axis, watches a cone
// in front of it for players and, when it keeps one in sight long enough,
// fires its targets. It can carry a spot light showing its view cone, serves
// monitors as a view source, and when destroyed falls as a rigid body.

#include "baselib/geometry/TraceModel.h"
#include "game/entity/Entity.h"
#include "game/physics/Physics_RigidBody.h"
#include "renderer/material/ContentsFlags.h"

extern const zkEventDef EV_SecurityCam_ReverseSweep;
extern const zkEventDef EV_SecurityCam_ContinueSweep;
extern const zkEventDef EV_SecurityCam_Pause;
extern const zkEventDef EV_SecurityCam_Alert;
extern const zkEventDef EV_SecurityCam_AddLight;

class zkSecurityCamera : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkSecurityCamera)

public:
    enum alertLevel_t { SCANNING = 0, LOSINGINTEREST = 1, SPOTTED = 2, ACTIVATED = 3 };
    static constexpr float DESTROYED_DENSITY = 0.02f;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    const renderViewParms_t* GetRenderView() override;
    void Think() override;
    void PresentRenderEntity() override;
    bool Pain(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;

    zkVec3 GetViewDirection() const;
    bool IsPlayerInView();
    int GetAlertLevel() const { return alertLevel; }
    bool IsSweeping() const { return isSweeping; }
    bool IsYawIncreasing() const { return yawIncreasing; }
    float GetSweepAngle() const { return sweepAngle; }
    float GetSweepBaseYaw() const { return sweepBaseYaw; }
    float GetSweepStartTime() const { return sweepStartTime; }
    float GetSweepEndTime() const { return sweepEndTime; }
    float GetViewConeCos() const { return viewConeCos; }
    int GetModelAxis() const { return modelAxis; }
    const zkPhysics_RigidBody& GetRigidBody() const { return rigidBody; }

private:
    void Event_ReverseSweep();
    void Event_ContinueSweep();
    void Event_Pause();
    void Event_Alert();
    void Event_AddLight();

    void BeginSweep();
    void SetAlertLevel(int level);
    void NoticePlayer();
    void LoseSight();
    void TurnAlongSweep();
    // The share of the current sweep done at the time; a sweep of no length is done at once.
    float SweepFraction(float time) const;
    int SweepSpeedMs() const;
    float PhysicsYaw() const;
    void LoadCollisionModel();
    void DrawViewCone() const;
    // The view direction and the two directions across it (left and down).
    void ViewBasis(zkVec3& dir, zkVec3& left, zkVec3& down) const;
    bool SeesPlayer(zkEntity* player, pvsHandle_t pvs);

    float sweepBaseYaw = 0.0f;
    float sweepAngle = 0.0f;
    int modelAxis = 0;
    bool flipAxis = false;
    float scanDist = 0.0f;
    float scanFov = 0.0f;
    float sweepStartTime = 0.0f;
    float sweepEndTime = 0.0f;
    bool yawIncreasing = false;
    bool isSweeping = false;
    int alertLevel = SCANNING;
    float spottedTime = 0.0f;
    float viewConeCos = 0.0f;
    zkVec3 viewOffset = vec3Zero;
    int visibilityArea = -1;
    zkPhysics_RigidBody rigidBody;
    zkTraceModel collisionTrm;
};

#endif
