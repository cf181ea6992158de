#ifndef GAME_SPECIFIC_WEAPONS_WEAPONZOOMABLE_H
#define GAME_SPECIFIC_WEAPONS_WEAPONZOOMABLE_H

// A weapon with a scope: zooming in narrows the owner's field of view to the
// weapon's zoom field of view over the declaration's "zoomDuration", and the
// zoom steps between "zoomFovMin" and "zoomFovMax". A local zoom change
// holds for a short guard time against snapshots that still carry the old
// state, so the server's echo cannot undo what the player just did.

#include "game/specific/weapons/Weapon.h"

class wqWeaponZoomable : public wqWeapon {
    ZK_CLASS_PROTOTYPE(wqWeaponZoomable)

public:
    static constexpr int ZOOM_GUARD_MS = 100;

    ~wqWeaponZoomable() override;

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    virtual void IncreaseZoomFov();
    virtual void DecreaseZoomFov();
    virtual void ZoomIn();
    virtual void ZoomOut();

    bool IsZoomed() const { return zoomed; }
    int GetZoomGuardTime() const { return zoomGuardTime; }
    // A local zoom change is still settling: snapshots leave the zoom alone.
    bool ZoomGuarded() const;

protected:
    // Restarts the owner's zoom ramp from its current field of view to the target.
    void StartOwnerZoom(float target);
    void MarkZoomChange(bool nowZoomed);
    void RememberZoomFov();
    // The shared snapshot fields; the guard decides whether the read ones are applied.
    void WriteZoomState(zkBitMsgDelta& msg) const;
    void ReadZoomState(zkBitMsgDelta& msg);
    float ZoomDuration() const;

    void Event_ZoomIn() { ZoomIn(); }
    void Event_ZoomOut() { ZoomOut(); }

    bool zoomed = false;
    int zoomGuardTime = 0;  // game ms
};

#endif
