#ifndef GAME_SPECIFIC_PLAYER_PLAYERVIEW_H
#define GAME_SPECIFIC_PLAYER_PLAYERVIEW_H

// The game player's view: renders the scene each frame and draws the game's
// screen effects over it. Damage gives a kick that a damped spring pulls back
// (rather than the base view's fixed-length kick, so recoil and hits add up),
// a directional motion blur built from the captured frame, and blood blobs
// placed where the hit came from. A timed overlay material, the spirit-walk
// tint, a low-health vignette and cinematic letterbox bars complete it.
//
// The base code this layer refines is game/player/PlayerView.h.

#include "game/player/PlayerView.h"

class zkBitMsgDelta;

class wqPlayerView : public zkPlayerView {
public:
    // Letterbox bars cover this much of the 640 x 480 screen at the top and the bottom.
    static constexpr float LETTERBOX_HEIGHT = 50.0f;
    // The vignette shows below this health.
    static constexpr int VIGNETTE_HEALTH = 25;

    wqPlayerView();

    // ---- virtual operations, in their fixed order ----
    void ClearEffects() override;
    void DamageImpulse(zkVec3 localKickDir, const zkDict* damageDef) override;
    void RenderPlayerView(zkUserInterface* hud) override;
    virtual void SingleView(zkUserInterface* hud, const renderViewParms_t* renderView);
    virtual void WriteToSnapshot(zkBitMsgDelta& msg) const;
    virtual void ReadFromSnapshot(zkBitMsgDelta& msg);

    // This frame's view kick from the spring and damping; advances the spring by the time since the last call.
    zkAngles ComputeKickAngles(float spring, float damping);
    // The firing pushes the view by a random recoil and sets the player's kick spring.
    void ApplyRecoil(const zkDict* fireDef);
    void RenderMotionBlurView(zkUserInterface* hud, const renderViewParms_t* renderView);
    void SetDamageOrigin(const zkVec3& origin) { damageOrigin = origin; }
    void SetLetterbox(bool on) { letterbox = on; }
    // The kick angles as they stand, for the base player's first-person view.
    zkAngles AngleOffset() const { return kickAngles; }

    // The overlay the player's script events set: none, or a material with a colour and an end time.
    void SetOverlay(const zkMaterial* material, int duration, int endTime, bool captureScratch) {
        overlayMaterial = material;
        overlayDuration = duration;
        overlayEndTime = endTime;
        overlayCaptureScratch = captureScratch;
    }
    void SetOverlayColor(const zkVec4& colour) { overlayColor = colour; }

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    // The game view's own fields, after the base view's (which the base player saves itself).
    void SaveEffects(zkSaveGame* savefile) const;
    void RestoreEffects(zkRestoreGame* savefile);

    bool Letterbox() const { return letterbox; }
    const zkMaterial* OverlayMaterial() const { return overlayMaterial; }
    int OverlayDuration() const { return overlayDuration; }
    int OverlayEndTime() const { return overlayEndTime; }
    const zkVec4& OverlayColor() const { return overlayColor; }
    int MotionBlurEndTime() const { return motionBlurEndTime; }
    int MotionBlurDuration() const { return motionBlurDuration; }
    const zkVec3& MotionBlurVector() const { return motionBlurVector; }
    float MotionBlurAmplitude() const { return motionBlurAmplitude; }
    const zkAngles& KickVelocity() const { return kickVelocity; }
    float VignetteLevel() const { return vignetteLevel; }

private:
    void StartMotionBlur(const zkVec3& dir, const zkDict* damageDef, int now);
    void StartSpringKick(const zkVec3& dir, const zkDict* damageDef, int now);
    void StartDirectionalBlob(const zkVec3& dir, const zkDict* damageDef, int now);
    // Where the hit shows on the 640 x 480 screen; false when it is behind the view or there is no view.
    bool ProjectDamageOrigin(float& x, float& y) const;
    // Where the point shows on the 640 x 480 screen in the view; false when it is behind the view.
    static bool ProjectPoint(const renderViewParms_t& view, const zkVec3& point, float& x, float& y);
    // The map's sun corona over the scene, when the view faces the sun and the sky between is open.
    void DrawSunCorona(const renderViewParms_t* renderView);
    void DrawBlobs(int now);
    void DrawOverlay(int now);
    void DrawVignette();
    void DrawTestPostProcess();
    bool OwnerIsSpiritWalking() const;
    bool OwnerIsOutOfBody() const;

    bool letterbox = false;
    float motionBlurAmplitude = 0.0f;
    int motionBlurEndTime = 0;
    int motionBlurDuration = 0;
    zkVec3 motionBlurVector = vec3Zero;
    int lastKickUpdateTime = 0;
    zkAngles kickVelocity = zkAngles(0.0f, 0.0f, 0.0f);
    zkVec3 reservedVector = vec3Zero;
    const zkMaterial* overlayMaterial = nullptr;
    zkVec4 overlayColor = zkVec4(1.0f, 1.0f, 1.0f, 1.0f);
    int overlayEndTime = 0;
    int overlayDuration = -1;
    bool overlayCaptureScratch = false;
    const zkMaterial* blackMaterial = nullptr;
    const zkMaterial* damageLeftMaterial = nullptr;
    const zkMaterial* damageFrontMaterial = nullptr;
    const zkMaterial* spiritWalkMaterial = nullptr;
    zkVec3 damageOrigin = vec3Zero;
    float vignetteLevel = 100.0f;
};

#endif
