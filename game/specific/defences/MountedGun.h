#ifndef GAME_SPECIFIC_DEFENCES_MOUNTEDGUN_H
#define GAME_SPECIFIC_DEFENCES_MOUNTEDGUN_H

// A stationary gun turret. Once activated it scans for the nearest living
// target it can see, opens, turns its body in yaw and its hub joint in pitch
// toward it, fires projectile bursts from its gun joint with a muzzle flash
// and an aiming beam, reloads between bursts and closes again when nothing
// is left to shoot. It may ride the track mover its "target" names.

#include "baselib/math/Angles.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"
#include "game/physics/Physics_Parametric.h"
#include "game/specific/entity/AnimatedEntity.h"
#include "game/specific/defences/BoneTurnController.h"
#include "renderer/RenderWorldRecords.h"
#include "renderer/material/ContentsFlags.h"

class zkActor;
class wqBeamSystem;
struct traceResult_t;

class wqMountedGun : public wqAnimatedEntity {
    ZK_CLASS_PROTOTYPE(wqMountedGun)

public:
    enum gunState_t {
        GUN_CLOSED = 0,
        GUN_SCANNING = 1,
        GUN_PRE_ATTACK = 2,
        GUN_ATTACKING = 3,
        GUN_RELOADING = 4,
        GUN_DEAD = 5,
    };
    enum jointSlot_t { JOINT_HUB = 0, JOINT_GUN = 1, JOINT_SPARE = 2, JOINT_ORIGIN = 3, NUM_JOINTS = 4 };

    static constexpr int RELOAD_MS = 2000;
    static constexpr int ROTATE_SOUND_CHANNEL = 5;
    static constexpr int FLASH_LIGHT_NUMBER_OFFSET = 500;
    static constexpr float BEAM_LENGTH = 4096.0f;
    // The beam's end sits this far below a target's origin line, along its up axis.
    static constexpr float BEAM_DROP = 10.0f;

    struct jointRecord_t {
        zkStr name;
        int handle = -1;
        zkVec3 origin = zkVec3(0.0f, 0.0f, 0.0f);
        zkMat3 axis = mat3Identity;
    };

    wqMountedGun();
    ~wqMountedGun() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    void Ticker() override;
    void Hide() override;
    void Show() override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;

    // The hub pitch and body yaw the turret aims with; unchanged angles change nothing.
    void SetGunAngles(const zkAngles& angles);
    zkActor* FindClosestEnemy();
    void TurnTowardsEnemy(float maxTurn, float accel);
    void UpdateAttack();
    void Fire();
    void StartPreAttack();

    int GetGunState() const { return gunState; }
    zkEntity* GetEnemy() const;
    wqBeamSystem* GetBeam() const;
    zkEntity* GetTrackMover() const;
    const wqBoneTurnController& GetHubController() const { return hubController; }
    const jointRecord_t& GetJointRecord(int slot) const { return joints[slot]; }
    const zkAngles& GetHubAngles() const { return hubAngles; }
    const renderLightParms_t& GetFlashLight() const { return flashLight; }
    int GetFlashHandle() const { return flashHandle; }
    int GetNextFireTime() const { return nextFireTime; }
    int GetShotsFired() const { return shotsFired; }
    float GetYawVelocity() const { return yawVelocity; }

private:
    void ReadProjectileDef();
    void SetUpFlashLight();
    void SetUpJoints();
    void SpawnAimingBeam();
    void SetUpPhysics();
    void UpdateJointTransforms();
    void PlayChannelAnim(int channel, const char* name, int blend);
    void CycleChannelAnim(int channel, const char* name, int blend);
    // "open" or "close" now, its idle cycle once it has played.
    void PlayOpenOrClose(const char* anim, const char* idle);
    void CloseUp();
    void SwitchBeam(bool on);
    void SetBeamParm7(float value);
    void AimBeam();
    void UpdateFlashLight();
    void PresentFlashLight();
    void FreeFlashLight();
    void LaunchProjectile();
    void DeactivateTrackMover();
    // What the line from the turret to the point stops on; null when nothing is in the way.
    const zkEntity* FirstHitToward(const zkVec3& point) const;
    bool IgnoredAfterDeathWalk(const zkEntity* ent) const;

    void Event_Activate(zkEntity* activator);
    void Event_Deactivate();
    void Event_PostSpawn();
    void Event_ScanForClosestTarget();
    void Event_StartAttack();
    void Event_NextCycleAnim(int channel, const char* animName);

    int team = 1;
    int gunState = GUN_CLOSED;
    wqBoneTurnController hubController;
    const zkDict* projectileDef = nullptr;
    int trackMover = 0;  // entity handle
    int beam = 0;        // entity handle
    jointRecord_t joints[NUM_JOINTS];
    int enemy = 0;  // entity handle
    float reserved = 0.0f;
    float firingRange = 0.0f;
    int nextFireTime = 0;
    float burstInterval = 0.0f;
    int shotsPerBurst = 0;
    int shotsFired = 0;
    renderLightParms_t flashLight{};
    int flashHandle = -1;
    int flashEndTime = 0;
    int flashDuration = 0;
    zkAngles hubAngles = zkAngles(0.0f, 0.0f, 0.0f);
    zkAngles lastAngles = zkAngles(0.0f, 0.0f, 0.0f);
    zkPhysics_Parametric physicsObj;
    int animEndTime = 0;
    int pvsArea = -1;
    int bodyChannel = 0;
    int barrelChannel = 0;
    int deathwalkDelay = 0;
    float yawVelocity = 0.0f;
};

#endif
