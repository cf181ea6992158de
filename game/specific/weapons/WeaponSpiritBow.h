#ifndef GAME_SPECIFIC_WEAPONS_WEAPONSPIRITBOW_H
#define GAME_SPECIFIC_WEAPONS_WEAPONSPIRITBOW_H

// The spirit bow: a zoomable weapon with bow vision. While its alternate
// mode is up, the wielder's screen takes a coloured overlay that fades in
// over 1.5 seconds, and entities within the reach of an arrow are marked by
// target proxies only the wielder sees. The scan walks the entity table a
// few slots per call so a frame never pays for the whole table. The bow
// fires with whatever arrows are left when fewer than a full shot remain.

#include "game/world/Target.h"
#include "game/specific/weapons/WeaponZoomable.h"

class wqWeaponSpiritBow : public wqWeaponZoomable {
    ZK_CLASS_PROTOTYPE(wqWeaponSpiritBow)

public:
    static constexpr int VISION_FADE_MS = 1500;
    static constexpr int SLOTS_PER_SCAN = 25;
    static constexpr int SCAN_SLOTS = 4096;
    static constexpr int SCAN_INDEX_BITS = 12;

    ~wqWeaponSpiritBow() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Ticker() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    void BeginAltAttack() override;
    wqWeaponFireController* CreateFireController() override;

    void UpdateBowVision();
    void StartBowVision();
    void FadeOutBowVision();
    // Ends the vision at once and gives the owner its own overlay back.
    void StopBowVision();
    void RestoreOwnerOverlay();

    bool VisionEnabled() const { return visionEnabled; }
    int GetScanIndex() const { return scanIndex; }
    const zkInterpolate<float>& GetVisionFade() const { return visionFade; }

protected:
    // Squared reach of the alternate arrow: its speed times its fuse; 0 without an alternate controller.
    float ScanRangeSquared() const;
    void MarkCandidate(zkEntity* ent);

    void Event_UpdateBowVision() { UpdateBowVision(); }
    void Event_StartBowVision() { StartBowVision(); }
    void Event_FadeOutBowVision() { FadeOutBowVision(); }
    void Event_VisionIsEnabled();

    zkInterpolate<float> visionFade;
    int scanIndex = 0;
    bool visionEnabled = false;
};

// Fires with what is left when less than a full shot remains; free while death walking or possessed.
class wqSpiritBowFireController : public wqWeaponFireController {
    ZK_CLASS_PROTOTYPE(wqSpiritBowFireController)

public:
    int GetAmmoRequired() const override;
};

#endif
