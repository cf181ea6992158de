#ifndef GAME_SPECIFIC_WEAPONS_FIRECONTROLLER_H
#define GAME_SPECIFIC_WEAPONS_FIRECONTROLLER_H

// Turns one fire-info declaration into shots: reads its keys (projectile,
// count, spread, ammunition per shot, muzzle flash light and effect), works
// out where and along which axis the projectiles leave, spawns and launches
// them (on a multiplayer server large bursts go out three at a time, 50 ms
// apart) and shows the muzzle flash. Only subclasses that answer the
// ammunition and ownership questions are made.

#include "baselib/containers/Dict.h"
#include "baselib/containers/List.h"
#include "baselib/geometry/Bounds.h"
#include "baselib/math/Matrix.h"
#include "game/gamesys/Class.h"
#include "renderer/RenderWorldRecords.h"

class zkEntity;

// A list that hands out its elements in turn (muzzles, barrel and eject joints).
template <class T>
class wqCycleList {
public:
    static constexpr int GRANULARITY = 16;

    wqCycleList() { list.SetGranularity(GRANULARITY); }
    virtual ~wqCycleList() = default;

    // Advances first (wrapping), so the first call after a reset hands out element 1
    // (element 0 when there is one); the list must not be empty.
    const T& Next() {
        index = (index + 1) % list.Num();
        return list[index];
    }
    const T& Current() const { return list[index]; }
    void Append(const T& element) { list.Append(element); }
    void Clear() {
        list.Clear();
        index = 0;
    }
    int Num() const { return list.Num(); }
    const T& operator[](int i) const { return list[i]; }
    void ResetIndex() { index = 0; }
    int GetIndex() const { return index; }
    void SetIndex(int position) { index = position; }

private:
    int index = 0;
    zkList<T> list;
};

class wqFireController : public zkClass {
    ZK_CLASS_PROTOTYPE(wqFireController)

public:
    static constexpr int DEFERRED_LAUNCHES_PER_CALL = 3;
    static constexpr int DEFERRED_LAUNCH_INTERVAL_MS = 50;
    static constexpr float LIGHT_RADIUS_EPSILON = 0.001f;

    wqFireController();
    ~wqFireController() override;

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    virtual void Clear();
    virtual void Init(const zkDict* newFireInfo);
    virtual bool UsesCrosshair() const = 0;
    virtual void GetMuzzlePosition(zkVec3& out);
    virtual bool HasAmmo();
    virtual void UseAmmo() = 0;
    virtual int AmmoAvailable() = 0;
    virtual int GetAmmoRequired() const { return ammoRequired; }
    virtual void CreateMuzzleFlash(const zkVec3& origin, const zkMat3& axis);
    virtual void ApplySpread(zkMat3& out, const zkMat3& axis);
    virtual void SpawnProjectiles(const zkVec3& origin, const zkMat3& axis, const zkVec3& pushVelocity,
                                  zkEntity* owner);
    virtual bool Fire(const zkVec3& pushVelocity);
    virtual void ApplyRecoil() = 0;
    virtual const zkDict* GetProjectileDict() const { return projectileDict; }
    virtual bool GetJointLaunchPosition(zkVec3& origin, zkMat3& axis);
    virtual zkEntity* GetSourceEntity() = 0;
    virtual zkEntity* CreateProjectile();
    virtual const zkBounds& GetLaunchBounds() = 0;
    virtual void ComputeLaunchPoint(zkVec3& origin, zkMat3& axis);
    virtual void AdjustLaunchAxis(zkMat3& out, const zkVec3& launchPoint, const zkMat3& axis);
    virtual zkEntity* GetLaunchEntity() = 0;
    virtual zkEntity* GetMuzzleEntity() = 0;

    void SetProjectileDef(const char* declName);
    void UpdateDeferredLaunch();
    void StartMuzzleFlashLight();
    void UpdateMuzzleFlashLight();
    void UpdateMuzzleFlashLightPosition();
    void GetLaunchStart(zkVec3& out, const zkVec3& origin, const zkMat3& axis, const zkBounds& bounds,
                        float radius);

    const zkDict* GetFireInfo() const { return fireInfo; }
    float GetFireRate() const { return fireRate; }
    float GetSpread() const { return spread; }
    float GetYawSpread() const { return yawSpread; }
    bool GetCrosshair() const { return crosshair; }
    int GetNumProjectiles() const { return numProjectiles; }
    float GetLaunchRadius() const { return launchRadius; }
    const zkStr& GetProjectileDefName() const { return projectileDefName; }
    const zkVec3& GetLaunchOrigin() const { return launchOrigin; }
    const zkMat3& GetLaunchAxis() const { return launchAxis; }
    const renderLightParms_t& GetMuzzleFlashLight() const { return muzzleFlash; }
    int GetMuzzleFlashHandle() const { return muzzleFlashHandle; }
    int GetFlashTime() const { return flashTime; }
    int GetDeferredRemaining() const { return deferredRemaining; }

protected:
    void ReadMuzzleFlashLight();
    // Stops a start beyond a wall where the projectile's box, swept from inside the bounds, meets the world.
    void KeepLaunchStartInsideWorld(zkVec3& start, const zkBounds& bounds);
    void FreeMuzzleFlashLight();
    bool LightHasRadius() const;
    bool ClientProjectilesAllowed() const;
    // Created at the origin and axis for the owner, named after the launch entity's weapon type and launched.
    void CreateAndLaunch(zkEntity* projectile, const zkVec3& origin, const zkMat3& axis,
                         const zkVec3& pushVelocity, zkEntity* owner);
    void DrawLaunchPoint(const zkVec3& origin);

    zkDict savedFireInfo;
    const zkDict* fireInfo;
    const zkDict* projectileDict;
    zkStr projectileDefName;
    zkVec3 launchOrigin;
    zkMat3 launchAxis;
    renderLightParms_t muzzleFlash;
    int muzzleFlashHandle;
    int muzzleFlashEnd;
    int flashTime;
    int ammoRequired;
    float fireRate;
    float spread;
    float yawSpread;
    bool crosshair;
    float launchRadius;
    int numProjectiles;
    int deferredRemaining;
    int deferredNextTime;
    zkVec3 deferredOrigin;
    zkMat3 deferredAxis;
    zkVec3 deferredPushVelocity;
    int deferredOwner;
};

#endif
