#ifndef GAME_PLAYERVIEW_H
#define GAME_PLAYERVIEW_H

// The screen effects of one player's first-person view: the reaction to
// damage (double vision, a view kick and blood blobs over the screen),
// full-screen colour fades and white flashes, and the random view shake
// the sound world's shaking sounds drive. This base keeps the effect state
// and draws the fade; the game's own view draws the rest.
//
// The game's own layer over this code is game/specific/player/PlayerView.h.

#include "baselib/math/Angles.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "renderer/RenderWorldRecords.h"

class zkDict;
class zkMaterial;
class zkPlayer;
class zkRestoreGame;
class zkSaveGame;
class zkUserInterface;

// A blob of blood over the 640 x 480 virtual screen.
struct screenBlob_t {
    const zkMaterial* material;
    float x, y, w, h;
    float s1, t1, s2, t2;
    int finishTime;
    int startFadeTime;
    float driftAmount;
};

class zkPlayerView {
public:
    static constexpr int MAX_SCREEN_BLOBS = 8;
    // A second damage impulse this soon after the last one is ignored.
    static constexpr int DAMAGE_IMPULSE_INTERVAL_MS = 150;
    // Double vision never reaches further than this past now.
    static constexpr int MAX_DOUBLE_VISION_MS = 5000;
    // Cleared effects finish this long before now.
    static constexpr int CLEARED_EFFECT_AGE_MS = 99999;

    zkPlayerView();
    virtual ~zkPlayerView() = default;

    // ---- virtual operations, in their fixed order ----
    virtual void ClearEffects();
    virtual void DamageImpulse(zkVec3 localKickDir, const zkDict* damageDef);
    virtual void RenderPlayerView(zkUserInterface* hud) { (void)hud; }
    virtual void DrawExtraEffects() {}

    // The blob that finishes first; the lower index on equal times.
    screenBlob_t* GetEmptyBlob();
    void Fade(const zkVec4& color, int timeMs);
    void Flash(int timeMs);
    // Draws the fade over the whole screen while it shows.
    void ScreenFade();
    // A new random shake from the sound world's shake at the player.
    void UpdateShake();
    zkMat3 ShakeAxis() const { return shakeAng.ToMat3(); }
    void SetPlayerEntity(zkPlayer* owner) { player = owner; }

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    const screenBlob_t& Blob(int index) const { return screenBlobs[index]; }
    int DoubleVisionFinishTime() const { return dvFinishTime; }
    int KickFinishTime() const { return kickFinishTime; }
    const zkAngles& KickAngles() const { return kickAngles; }
    float LastDamageTime() const { return lastDamageTime; }
    const zkVec4& FadeColor() const { return fadeColor; }
    int FadeTime() const { return fadeTime; }
    float FadeRate() const { return fadeRate; }
    const zkVec4& FadeFromColor() const { return fadeFromColor; }
    const zkVec4& FadeToColor() const { return fadeToColor; }
    const zkAngles& ShakeAngles() const { return shakeAng; }

protected:
    // The damage def's blob size (times g_blobSize and the scale), over the whole material.
    static void SizeBlob(screenBlob_t& blob, const zkDict& damageDef, float scale);

    screenBlob_t screenBlobs[MAX_SCREEN_BLOBS];
    int dvFinishTime = 0;
    const zkMaterial* dvMaterial = nullptr;
    const zkMaterial* scratchMaterial = nullptr;
    const zkMaterial* tunnelMaterial = nullptr;
    int kickFinishTime = 0;
    zkAngles kickAngles = zkAngles(0.0f, 0.0f, 0.0f);
    const zkMaterial* lagoMaterial = nullptr;
    float lastDamageTime = 0.0f;  // seconds
    zkVec4 fadeColor = zkVec4(0.0f, 0.0f, 0.0f, 0.0f);
    zkVec4 fadeToColor = zkVec4(0.0f, 0.0f, 0.0f, 0.0f);
    zkVec4 fadeFromColor = zkVec4(0.0f, 0.0f, 0.0f, 0.0f);
    float fadeRate = 0.0f;  // 1 / the fade's length in ms; 0 when immediate
    int fadeTime = 0;       // client time the fade ends; 0 for no fade
    zkAngles shakeAng = zkAngles(0.0f, 0.0f, 0.0f);
    zkPlayer* player = nullptr;
    renderViewParms_t view;

private:
    void StartDoubleVision(const zkDict* damageDef, int now);
    void StartKick(const zkVec3& localKickDir, const zkDict* damageDef, int now);
    void StartBlob(const zkDict* damageDef, int now);
};

#endif
