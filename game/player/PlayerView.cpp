// The game's own layer over this code is game/specific/player/PlayerView.cpp.

#include "game/player/PlayerView.h"

#include <algorithm>
#include <cstring>

#include "baselib/containers/Dict.h"
#include "framework/DeclManager.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "game/gamesys/SaveGame.h"
#include "renderer/RenderSystem.h"
#include "sound/SoundWorld.h"

namespace {
// A blob lands within 32 units of its spot and is scaled by 224/256 to 287/256.
constexpr int BLOB_JITTER_MASK = 63;
// The mask makes a draw run from 0 to 63, so taking 32 off gives an offset from -32 to 31.
constexpr float BLOB_JITTER_CENTRE = 32.0f;
constexpr float BLOB_SCALE_BASE = 224.0f;
constexpr float BLOB_SCALE_DIVISOR = 256.0f;
// At this field of view the sound world's amplitude is used as it is; a narrower view shakes less.
constexpr float SHAKE_FOV_BASE = 90.0f;
}  // namespace

// The blobs are zeroed before ClearEffects because that call sets nothing but their finish times;
// materials and coordinates would otherwise hold garbage. A virtual call from a constructor runs
// this class's own ClearEffects, not an override in a derived view.
zkPlayerView::zkPlayerView() {
    std::memset(screenBlobs, 0, sizeof(screenBlobs));
    std::memset(&view, 0, sizeof(view));
    dvMaterial = declManager->FindMaterial("textures/decals/painview");
    scratchMaterial = declManager->FindMaterial("_scratch");
    tunnelMaterial = declManager->FindMaterial("textures/decals/hurtview");
    lagoMaterial = declManager->FindMaterial("textures/sfx/lagometer", false);
    ClearEffects();
    fadeTime = 0;
}

// Effects are ended by moving their finish times back, not by wiping their data: kick angles,
// shake angles and fade colours keep their old values. With fadeTime at 0, ScreenFade draws
// nothing and the next Fade ignores the old colour.
void zkPlayerView::ClearEffects() {
    const int now = gameLocal.time;
    // Kept in seconds, while the other times here are in milliseconds. Early in a game it is
    // negative: at 5000 ms it becomes -94.999, which DamageImpulse reads as no earlier hit.
    lastDamageTime = static_cast<float>(now - CLEARED_EFFECT_AGE_MS) * 0.001f;
    dvFinishTime = now - CLEARED_EFFECT_AGE_MS;
    kickFinishTime = now - CLEARED_EFFECT_AGE_MS;
    // Equal finish times make GetEmptyBlob hand out slot 0 first.
    for (screenBlob_t& blob : screenBlobs) {
        blob.finishTime = now;
    }
    fadeTime = 0;
}

// Starts whichever of the three effects the damage def gives a time for. damageDef must not be
// null, since the helpers read it unchecked.
void zkPlayerView::DamageImpulse(zkVec3 localKickDir, const zkDict* damageDef) {
    const int now = gameLocal.time;
    // After a hit at 10000 ms the next one counts from 10150 ms. An ignored hit leaves
    // lastDamageTime alone, so steady damage still gets through once per interval instead of
    // holding the effects off.
    if (lastDamageTime > 0.0f && now < SecondsToMs(lastDamageTime) + DAMAGE_IMPULSE_INTERVAL_MS) {
        return;
    }
    StartDoubleVision(damageDef, now);
    StartKick(localKickDir, damageDef, now);
    StartBlob(damageDef, now);
    lastDamageTime = static_cast<float>(now) * 0.001f;
}

// Hits add up: with now at 10000, a finish time of 10400 and a period of 1000 ms, double vision
// lasts until 11400. However many hits follow at that moment, it stops at 15000.
void zkPlayerView::StartDoubleVision(const zkDict* damageDef, int now) {
    const float dv = damageDef->GetFloat("dv_time");
    if (dv == 0.0f) {
        return;
    }
    // A finish time in the past is pulled up to now first; otherwise the new period would count
    // from the old time and could be over before it began.
    if (dvFinishTime < now) {
        dvFinishTime = now;
    }
    // Added in 64 bits: a finish time already near the cap plus a long time stays in range.
    const long long extended = static_cast<long long>(dvFinishTime) + PeriodMs(dv * g_dvTime.GetFloat());
    dvFinishTime = static_cast<int>(std::min<long long>(extended, static_cast<long long>(now) + MAX_DOUBLE_VISION_MS));
}

// Unlike double vision, a new kick replaces the running one, angles and finish time alike, even
// when the old one would have lasted longer.
void zkPlayerView::StartKick(const zkVec3& localKickDir, const zkDict* damageDef, int now) {
    const float kick = damageDef->GetFloat("kick_time");
    if (kick == 0.0f) {
        return;
    }
    kickFinishTime = now + PeriodMs(kick * g_kickTime.GetFloat());
    // A direction of (1, 0.5, 0) gives pitch 1, yaw 0.25 and roll 0.5; an amplitude of 4 turns
    // these into 4, 1 and 2.
    kickAngles.pitch = localKickDir.z + localKickDir.x;
    kickAngles.yaw = localKickDir.y * 0.5f;
    kickAngles.roll = localKickDir.y;
    const float amplitude = damageDef->GetFloat("kick_amplitude");
    // An amplitude of zero leaves the angles unscaled; it does not cancel the kick.
    if (amplitude != 0.0f) {
        kickAngles.pitch *= amplitude;
        kickAngles.yaw *= amplitude;
        kickAngles.roll *= amplitude;
    }
}

void zkPlayerView::StartBlob(const zkDict* damageDef, int now) {
    const float blobTime = damageDef->GetFloat("blob_time");
    if (blobTime == 0.0f) {
        return;
    }
    // There is always a slot: when all of them are still showing, the blob nearest its end is
    // overwritten.
    screenBlob_t* blob = GetEmptyBlob();
    blob->startFadeTime = now;
    blob->finishTime = now + PeriodMs(blobTime * g_blobTime.GetFloat());
    blob->material = declManager->FindMaterial(damageDef->GetString("mtr_blob"));
    // The draws are taken in the order x, y, scale. Swapping them would give different blobs for
    // the same random sequence.
    const float jitterX = static_cast<float>(gameLocal.RandomInt() & BLOB_JITTER_MASK);
    const float jitterY = static_cast<float>(gameLocal.RandomInt() & BLOB_JITTER_MASK);
    const float scaleDraw = static_cast<float>(gameLocal.RandomInt() & BLOB_JITTER_MASK);
    blob->x = damageDef->GetFloat("blob_x") + jitterX - BLOB_JITTER_CENTRE;
    blob->y = damageDef->GetFloat("blob_y") + jitterY - BLOB_JITTER_CENTRE;
    // A draw of 32 gives exactly 1, a draw of 0 gives 0.875.
    const float scale = (BLOB_SCALE_BASE + scaleDraw) / BLOB_SCALE_DIVISOR;
    SizeBlob(*blob, *damageDef, scale);
}

// One scale serves both sides, so the random size keeps the proportions the damage def asks for.
void zkPlayerView::SizeBlob(screenBlob_t& blob, const zkDict& damageDef, float scale) {
    blob.w = damageDef.GetFloat("blob_width") * g_blobSize.GetFloat() * scale;
    blob.h = damageDef.GetFloat("blob_height") * g_blobSize.GetFloat() * scale;
    blob.s1 = 0.0f;
    blob.t1 = 0.0f;
    blob.s2 = 1.0f;
    blob.t2 = 1.0f;
}

// Does not check whether the slot it returns has finished, and never returns null. Finish times of
// 500, 300 and 300 in the first slots, with later ones above, give index 1.
screenBlob_t* zkPlayerView::GetEmptyBlob() {
    screenBlob_t* earliest = &screenBlobs[0];
    for (screenBlob_t& blob : screenBlobs) {
        if (blob.finishTime < earliest->finishTime) {
            earliest = &blob;
        }
    }
    return earliest;
}

void zkPlayerView::Fade(const zkVec4& color, int timeMs) {
    // A running fade goes on from the colour ScreenFade last computed, so the screen does not
    // jump. With no fade running it starts from black at the opposite opacity: a target alpha of 1
    // starts clear, a target alpha of 0 starts fully black.
    fadeFromColor = fadeTime != 0 ? fadeColor : zkVec4(0.0f, 0.0f, 0.0f, 1.0f - color[3]);
    fadeToColor = color;
    if (timeMs > 0) {
        fadeRate = 1.0f / static_cast<float>(timeMs);
    } else {
        // With no time to fade over, the target applies at once, and the zero rate avoids a
        // division by zero.
        fadeColor = color;
        timeMs = 0;
        fadeRate = 0.0f;
    }
    const int end = gameLocal.RealClientTime() + timeMs;
    // Zero is reserved for no fade, so an end time that happens to be 0 is stored as 1.
    fadeTime = end != 0 ? end : 1;
}

void zkPlayerView::Flash(int timeMs) {
    Fade(zkVec4(0.0f, 0.0f, 0.0f, 0.0f), timeMs);
    // White has to be set after Fade, which writes its own starting colour.
    fadeFromColor = zkVec4(1.0f, 1.0f, 1.0f, 1.0f);
}

void zkPlayerView::ScreenFade() {
    if (fadeTime == 0) {
        return;
    }
    // Fades run on the client's real time, not on the game time the damage effects use.
    const int left = fadeTime - gameLocal.RealClientTime();
    if (left > 0) {
        // The share of the starting colour falls from 1 to 0: with 250 ms left of 1000, t is 0.25
        // and the target colour makes up three quarters.
        const float t = static_cast<float>(left) * fadeRate;
        for (int i = 0; i < 4; i++) {
            fadeColor[i] = t * fadeFromColor[i] + (1.0f - t) * fadeToColor[i];
        }
    } else {
        fadeColor = fadeToColor;
        // A fade that ends clear switches itself off. One that ends with some opacity keeps
        // fadeTime set and is drawn on each call until another fade or ClearEffects replaces it.
        if (fadeColor[3] == 0.0f) {
            fadeTime = 0;
        }
    }
    if (fadeColor[3] != 0.0f && renderSystem != nullptr) {
        renderSystem->SetColor(fadeColor.ToFloatPtr());
        renderSystem->DrawStretchPic(0.0f, 0.0f, zkRenderSystem::SCREEN_WIDTH, zkRenderSystem::SCREEN_HEIGHT, 0.0f,
                                     0.0f, 1.0f, 1.0f, declManager->FindMaterial("_white"));
    }
}

void zkPlayerView::UpdateShake() {
    const float amplitude = gameSoundWorld != nullptr && player != nullptr
                                ? gameSoundWorld->CurrentShakeAmplitude(gameLocal.time, player->firstPersonViewOrigin)
                                : 0.0f;
    const float fov = player != nullptr ? player->CalcPlayerFov(true) : g_fov.GetFloat();
    for (int i = 0; i < 3; i++) {
        // Each axis gets its own draw, also at zero amplitude. At a field of view of 45 the angles
        // are half of those at 90.
        shakeAng[i] = gameLocal.RandomCentred() * fov / SHAKE_FOV_BASE * amplitude;
    }
}

// Values carry no names in the save, so order and types here must match Restore line for line. The
// scratch, tunnel and lagometer materials are left out and keep what the constructor looked up.
void zkPlayerView::Save(zkSaveGame* savefile) const {
    for (const screenBlob_t& blob : screenBlobs) {
        savefile->WriteMaterial(blob.material);
        for (float value : {blob.x, blob.y, blob.w, blob.h, blob.s1, blob.t1, blob.s2, blob.t2}) {
            savefile->WriteFloat(value);
        }
        savefile->WriteInt(blob.finishTime);
        savefile->WriteInt(blob.startFadeTime);
        savefile->WriteFloat(blob.driftAmount);
    }
    savefile->WriteInt(dvFinishTime);
    savefile->WriteMaterial(dvMaterial);
    savefile->WriteInt(kickFinishTime);
    savefile->WriteAngles(kickAngles);
    savefile->WriteFloat(lastDamageTime);
    savefile->WriteVec4(fadeColor);
    savefile->WriteVec4(fadeToColor);
    savefile->WriteVec4(fadeFromColor);
    savefile->WriteFloat(fadeRate);
    savefile->WriteInt(fadeTime);
    savefile->WriteAngles(shakeAng);
    savefile->WriteObject(player);
    savefile->WriteRenderView(view);
}

void zkPlayerView::Restore(zkRestoreGame* savefile) {
    for (screenBlob_t& blob : screenBlobs) {
        savefile->ReadMaterial(blob.material);
        // The same eight fields in the same order as in Save, as pointers so the loop can write
        // them.
        for (float* value : {&blob.x, &blob.y, &blob.w, &blob.h, &blob.s1, &blob.t1, &blob.s2, &blob.t2}) {
            savefile->ReadFloat(*value);
        }
        savefile->ReadInt(blob.finishTime);
        savefile->ReadInt(blob.startFadeTime);
        savefile->ReadFloat(blob.driftAmount);
    }
    savefile->ReadInt(dvFinishTime);
    savefile->ReadMaterial(dvMaterial);
    savefile->ReadInt(kickFinishTime);
    savefile->ReadAngles(kickAngles);
    savefile->ReadFloat(lastDamageTime);
    savefile->ReadVec4(fadeColor);
    savefile->ReadVec4(fadeToColor);
    savefile->ReadVec4(fadeFromColor);
    savefile->ReadFloat(fadeRate);
    savefile->ReadInt(fadeTime);
    savefile->ReadAngles(shakeAng);
    savefile->ReadObject(player);
    savefile->ReadRenderView(view);
}
