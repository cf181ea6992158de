#ifndef GAME_SPECIFIC_WEAPONS_WEAPONRIFLE_H
#define GAME_SPECIFIC_WEAPONS_WEAPONRIFLE_H

// The sniper rifle: a zoomable weapon that, while scoped, hides its own
// model from its wielder's view, shows a zoom overlay GUI with key tips,
// switches the renderer's scope view for the local player and draws a laser
// sight from a joint to whatever it points at. Its alternate fire leaves
// from the wielder's eye along the weapon's aim.

#include "game/specific/weapons/WeaponZoomable.h"
#include "renderer/material/ContentsFlags.h"

class zkUserInterface;
class wqBeamSystem;

class wqWeaponRifle : public wqWeaponZoomable {
    ZK_CLASS_PROTOTYPE(wqWeaponRifle)

public:
    static constexpr float LASER_RANGE = 4096.0f;
    // Opaque, body and render model: the laser stops on what the eye would see.
    static constexpr int LASER_TRACE_MASK = CONTENTS_OPAQUE | CONTENTS_BODY | CONTENTS_RENDERMODEL;
    static constexpr float OVERLAY_FOV_SPAN = 0.7f;
    static constexpr float OVERLAY_FOV_LEAST = 0.3f;

    ~wqWeaponRifle() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Ticker() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    void UpdateHudAmmo() override;
    void ParseDef(const char* declName) override;
    wqWeaponFireController* CreateAltFireController() override;
    void ZoomIn() override;
    void ZoomOut() override;

    virtual void LaserSightOn();
    virtual void LaserSightOff();

    wqBeamSystem* GetLaserSight() const;
    zkUserInterface* GetZoomOverlay() const { return zoomOverlay; }
    bool LaserSightIsOn() const;

protected:
    void Event_SuppressSurfaceInViewID(int id) { renderEntity.suppressSurfaceInViewID = id; }
    void CreateOverlay();
    void ShowKeyTips();
    void SetOwnerScopeView(bool on);

    zkUserInterface* zoomOverlay = nullptr;  // kept by the GUI manager
    int laserSight = 0;                      // entity handle, 0 for none
};

// Shots leave from the wielder's eye along the weapon's aim, not from a barrel.
class wqSniperRifleFireController : public wqWeaponFireController {
    ZK_CLASS_PROTOTYPE(wqSniperRifleFireController)

public:
    void ComputeLaunchPoint(zkVec3& origin, zkMat3& axis) override;
};

#endif
