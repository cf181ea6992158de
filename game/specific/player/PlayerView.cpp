// The base code this layer refines is game/player/PlayerView.cpp.

#include "game/specific/player/PlayerView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "baselib/containers/Dict.h"
#include "baselib/extras/BitPacking.h"
#include "baselib/math/Math.h"
#include "baselib/message/BitMsgDelta.h"
#include "framework/DeclManager.h"
#include "framework/decl/Decl.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/player/Player.h"
#include "game/specific/world/SpringAndCorona.h"
#include "renderer/material/ContentsFlags.h"
#include "renderer/material/Material.h"
#include "renderer/RenderSystem.h"
#include "sound/SoundWorld.h"
#include "ui/UserInterface.h"

namespace {
// Effects are placed in the fixed 640 x 480 space of the 2D drawing, so the middle of the screen
// is at 320, 240 whatever the real resolution.
constexpr float HALF_WIDTH = zkRenderSystem::SCREEN_WIDTH * 0.5f;
constexpr float HALF_HEIGHT = zkRenderSystem::SCREEN_HEIGHT * 0.5f;
constexpr float BLOB_SCALE_BASE = 256.0f;
// The longest step the kick spring takes in one update, in milliseconds. After a longer frame the
// rest of the time is dropped, because a large step would make the explicit integration overshoot.
constexpr int KICK_STEP_LIMIT_MS = 48;
constexpr int LOW_RES_CAPTURE = 512;
constexpr float VIGNETTE_BLEND = 0.05f;
// The first blur pass is opaque and hides whatever was on the screen. The later passes are laid
// over it thinly, so the trail adds to the picture without replacing it.
constexpr float BLUR_FIRST_ALPHA = 1.0f;
constexpr float BLUR_LATER_ALPHA = 0.2f;
constexpr float LAGOMETER_X = 10.0f;
constexpr float LAGOMETER_Y = 380.0f;
constexpr float LAGOMETER_SIZE = 64.0f;
// The sun corona's size on the 640 x 480 screen at scale 1.
constexpr float CORONA_SIZE = 128.0f;
constexpr int NO_MATERIAL = -1;
constexpr int NETWORKED_BLOBS = 2;

// The colour is set on the renderer before the picture is drawn and stays there afterwards, which
// is why each drawing step sets its own. Passing t1 = 1 and t2 = 0 turns the picture upside down,
// as is done for the captured frame and the spirit-walk tint.
void DrawFullScreen(const zkMaterial* material, const zkVec4& colour, float s1, float t1, float s2, float t2) {
    renderSystem->SetColor4(colour.x, colour.y, colour.z, colour.w);
    renderSystem->DrawStretchPic(0.0f, 0.0f, zkRenderSystem::SCREEN_WIDTH, zkRenderSystem::SCREEN_HEIGHT, s1, t1, s2,
                                 t2, material);
}

// Turns a material into the number that a snapshot carries, by way of its declaration and the
// server's remapping. No material and a material without a declaration both give NO_MATERIAL, and
// MaterialFromNetIndex turns that back into null.
int MaterialNetIndex(const zkMaterial* material) {
    if (material == nullptr) {
        return NO_MATERIAL;
    }
    const zkDecl* decl = declManager->FindType(DECL_MATERIAL, MaterialName(material), false);
    return decl != nullptr ? gameLocal.ServerRemapDecl(-1, DECL_MATERIAL, decl->GetIndex()) : NO_MATERIAL;
}

// A peer's index outside the known materials resolves to none rather than reaching past the list.
const zkMaterial* MaterialFromNetIndex(int index) {
    if (index == NO_MATERIAL) {
        return nullptr;
    }
    // The number is the server's, so it is mapped to this machine's own list before the range
    // check. The bounds apply to the local index, not to the one received.
    const int local = gameLocal.ClientRemapDecl(DECL_MATERIAL, index);
    if (local < 0 || local >= declManager->GetNumDecls(DECL_MATERIAL)) {
        return nullptr;
    }
    const zkDecl* decl = declManager->DeclByIndex(DECL_MATERIAL, local, false);
    return decl != nullptr ? declManager->FindMaterial(decl->GetName()) : nullptr;
}
}  // namespace

wqPlayerView::wqPlayerView() {
    blackMaterial = declManager->FindMaterial("_black");
    damageLeftMaterial = declManager->FindMaterial("textures/interface/directionalDamageLeft");
    damageFrontMaterial = declManager->FindMaterial("textures/interface/directionalDamageFront");
}

void wqPlayerView::ClearEffects() {
    zkPlayerView::ClearEffects();
    // RenderPlayerView blurs only while the game time is below this end time, so setting it to the
    // present moment stops a running blur at once.
    motionBlurEndTime = gameLocal.time;
}

bool wqPlayerView::OwnerIsSpiritWalking() const {
    // The type is tested before the cast, since the owner is held as a base player and need not be
    // a wqPlayer. No owner, or another kind of owner, counts as not spirit walking.
    return player != nullptr && player->IsType(wqPlayer::Type) && static_cast<const wqPlayer*>(player)->IsSpiritWalking();
}

bool wqPlayerView::OwnerIsOutOfBody() const {
    return player != nullptr && player->IsType(wqPlayer::Type) &&
           static_cast<const wqPlayer*>(player)->IsSpiritOrDeathWalking();
}

// ---- damage, kick and recoil ----

void wqPlayerView::DamageImpulse(zkVec3 localKickDir, const zkDict* damageDef) {
    const int now = gameLocal.time;
    if (pm_thirdPerson.GetBool() || damageDef == nullptr) {
        return;
    }
    // lastDamageTime is kept in seconds, and zero means no hit so far. A hit inside the interval
    // is dropped whole and doesn't move the time, so a steady stream of hits still gives one
    // impulse per interval and can't hold the effects off for good.
    if (lastDamageTime > 0.0f && now < SecondsToMs(lastDamageTime) + DAMAGE_IMPULSE_INTERVAL_MS) {
        return;
    }
    // In a vehicle the three effects are skipped, but the hit time below is still recorded, so the
    // interval also runs for hits taken there.
    if (player == nullptr || !player->InVehicle()) {
        StartMotionBlur(localKickDir, damageDef, now);
        StartSpringKick(localKickDir, damageDef, now);
        StartDirectionalBlob(localKickDir, damageDef, now);
    }
    lastDamageTime = static_cast<float>(now) * MS_TO_SECONDS;
}

void wqPlayerView::StartMotionBlur(const zkVec3& dir, const zkDict* damageDef, int now) {
    // Without an mb_time the definition asks for no blur, and one already running from an earlier
    // hit goes on unchanged.
    const float blurTime = damageDef->GetFloat("mb_time");
    if (blurTime == 0.0f) {
        return;
    }
    // A definition's time is any number: held to the longest period, as the kick's and the blob's are.
    motionBlurDuration = PeriodMs(blurTime);
    motionBlurEndTime = now + motionBlurDuration;
    // The vector is in screen terms: x carries the sideways part of the blow, y its forward and
    // vertical parts together. RenderMotionBlurView uses x to shift the picture across and y to
    // shift it up or down.
    motionBlurVector = zkVec3(dir.y, dir.x + dir.z, 0.0f);
    motionBlurAmplitude = damageDef->GetFloat("mb_amplitude");
}

void wqPlayerView::StartSpringKick(const zkVec3& dir, const zkDict* damageDef, int now) {
    const float kickTime = damageDef->GetFloat("kick_time");
    if (kickTime == 0.0f) {
        return;
    }
    kickFinishTime = now + PeriodMs(kickTime * g_kickTime.GetFloat());
    // The new angles replace the old ones, while kickVelocity is left alone, so swing already in
    // the spring carries on from the new position. A push along x or z tips the pitch; a sideways
    // push goes half into the yaw and fully into the roll.
    kickAngles = zkAngles(dir.x + dir.z, dir.y * 0.5f, dir.y);
    const float amplitude = damageDef->GetFloat("kick_amplitude");
    // An amplitude of zero, which is also what a missing key reads as, means unscaled and not "no
    // kick". With an amplitude of 3 a direction of (1, 0, 0) gives a pitch of 3; with none it
    // gives 1.
    if (amplitude != 0.0f) {
        kickAngles = kickAngles * amplitude;
    }
}

void wqPlayerView::StartDirectionalBlob(const zkVec3& dir, const zkDict* damageDef, int now) {
    const float blobTime = damageDef->GetFloat("blob_time");
    if (blobTime == 0.0f) {
        return;
    }
    screenBlob_t* blob = GetEmptyBlob();
    // The fade starts with the hit, so the blob loses strength over its whole life and has no
    // spell at full strength first.
    blob->startFadeTime = now;
    blob->finishTime = now + PeriodMs(blobTime * g_blobTime.GetFloat());
    blob->material = declManager->FindMaterial(damageDef->GetString("mtr_blob"));
    // The base size cancels out, leaving 1 + random * blob_devscale. A random value of 0.5 and a
    // deviation of 0.2 give a scale of 1.1.
    const float scale =
        (gameLocal.RandomCentred() * damageDef->GetFloat("blob_devscale") * BLOB_SCALE_BASE + BLOB_SCALE_BASE) /
        BLOB_SCALE_BASE;
    // The size has to be settled before the placing below, because each of the three ways takes
    // half the blob's width and height off to centre it on its point.
    SizeBlob(*blob, *damageDef, scale);
    float screenX = 0.0f;
    float screenY = 0.0f;
    // A projected blob whose origin can't be put on the screen, being behind the view for one,
    // falls through to the directional or the fixed placing, so it is still shown.
    if (damageDef->GetInt("blob_projected") != 0 && ProjectDamageOrigin(screenX, screenY)) {
        blob->x = screenX - blob->w * 0.5f;
        blob->y = screenY - blob->h * 0.5f;
    } else if (damageDef->GetInt("blob_directional") != 0) {
        const float distance = damageDef->GetFloat("blob_dirdistance");
        // The blob moves away from the middle along the blow. With a distance of 0.5, dir.y of 1
        // and a width of 64, x is 0.5 * 320 + 320 - 32 = 448, right of the middle. A positive
        // dir.x moves it down in the same way.
        blob->x = distance * HALF_WIDTH * dir.y + HALF_WIDTH - blob->w * 0.5f;
        blob->y = distance * HALF_HEIGHT * dir.x + HALF_HEIGHT - blob->h * 0.5f;
    } else {
        blob->x = damageDef->GetFloat("blob_x") - blob->w * 0.5f;
        blob->y = damageDef->GetFloat("blob_y") - blob->h * 0.5f;
    }
    // The scatter is added after whichever placing was used, so a projected blob can also land a
    // little off its point.
    blob->x += gameLocal.RandomCentred() * damageDef->GetFloat("blob_devx");
    blob->y += gameLocal.RandomCentred() * damageDef->GetFloat("blob_devy");
}

bool wqPlayerView::ProjectDamageOrigin(float& x, float& y) const {
    const renderViewParms_t* renderView = player != nullptr ? player->renderView : nullptr;
    return renderView != nullptr && ProjectPoint(*renderView, damageOrigin, x, y);
}

bool wqPlayerView::ProjectPoint(const renderViewParms_t& view, const zkVec3& point, float& x, float& y) {
    // A field of view of zero or less would give a zero or negative tangent to divide by below.
    if (view.fov_horizontal <= 0.0f || view.fov_y <= 0.0f) {
        return false;
    }
    // Multiplying by the transposed axes takes the point from world to view space, where x runs
    // forward, y to the left and z up. A point with x at or below zero is beside or behind the eye
    // and has no place on the screen.
    const zkVec3 local = (point - view.viewOrigin) * view.viewAxis.Transpose();
    if (local.x <= 0.0f) {
        return false;
    }
    const float halfX = std::tan(view.fov_horizontal * 0.5f * 3.14159265f / 180.0f);
    const float halfY = std::tan(view.fov_y * 0.5f * 3.14159265f / 180.0f);
    const float width = static_cast<float>(std::max(1, view.width));
    const float height = static_cast<float>(std::max(1, view.height));
    // With a field of view of 90 the half tangent is 1. A point 100 ahead and 50 to the left in a
    // view 1280 wide gives (1 - 0.5) * 0.5 * 1280 = 320, which scales to 160 on the 640-wide
    // screen. The result may lie outside the screen; DrawSunCorona checks for that itself.
    const float viewX = (1.0f - local.y / (local.x * halfX)) * 0.5f * width;
    const float viewY = (1.0f - local.z / (local.x * halfY)) * 0.5f * height;
    x = zkRenderSystem::SCREEN_WIDTH / width * viewX;
    y = zkRenderSystem::SCREEN_HEIGHT / height * viewY;
    return true;
}

zkAngles wqPlayerView::ComputeKickAngles(float spring, float damping) {
    // On a client the spring runs only for the local player. For the others both angles and
    // velocity are cleared, so no old kick is left to spring back if this view becomes the local
    // one.
    if (gameLocal.isMultiplayer && gameLocal.isClient && !gameLocal.IsLocalClientEntity(player)) {
        kickVelocity.Zero();
        kickAngles.Zero();
        return zkAngles(0.0f, 0.0f, 0.0f);
    }
    const int now = gameLocal.time;
    // Taken wide, and never back in time: a clock ahead of the game's (a damaged save's) steps the spring by
    // nothing rather than winding it up without end.
    const int64_t elapsed = std::clamp<int64_t>(int64_t{now} - lastKickUpdateTime, 0, KICK_STEP_LIMIT_MS);
    const float seconds = static_cast<float>(elapsed) * MS_TO_SECONDS;
    // Storing the time on each call means that a second call at the same game time gets an elapsed
    // time of zero and changes nothing.
    lastKickUpdateTime = now;
    for (int i = 0; i < 3; i++) {
        // Damping comes first, then the spring's pull towards zero. With velocity 10, angle 2,
        // damping 11, spring 150 and a step of 16 ms, the velocity goes to 10 - 1.76 = 8.24 and
        // then to 8.24 - 4.8 = 3.44.
        kickVelocity[i] -= kickVelocity[i] * damping * seconds;
        kickVelocity[i] -= spring * kickAngles[i] * seconds;
    }
    if (gameLocal.isNewClientFrame) {
        // The angles move by the velocity just updated, not the one from before the step, which
        // keeps the spring steadier. In the example above, 2 becomes 2 + 3.44 * 0.016, about
        // 2.055.
        kickAngles = kickAngles + kickVelocity * seconds;
    }
    return kickAngles;
}

void wqPlayerView::ApplyRecoil(const zkDict* fireDef) {
    zkVec2 pitchRange;
    zkVec2 yawRange;
    zkVec2 viewSpring;
    // A weapon without these keys gives no recoil but still sets the default spring of 150 and
    // damping of 11. The definition is read without a check, so the caller must have one.
    fireDef->GetVec2("recoilPitch", "0 0", pitchRange);
    fireDef->GetVec2("recoilYaw", "0 0", yawRange);
    fireDef->GetVec2("viewSpring", "150 11", viewSpring);
    if (player != nullptr && player->IsType(wqPlayer::Type)) {
        auto* owner = static_cast<wqPlayer*>(player);
        owner->kickSpring = viewSpring.x;
        owner->kickDamping = viewSpring.y;
    }
    // Both numbers are drawn even when the ranges are zero, so each call moves the game's random
    // sequence on by the same two steps.
    const float r1 = gameLocal.RandomFraction();
    const float r2 = gameLocal.RandomFraction();
    // The push goes into the velocity, not the angles, so shots in quick succession build up and
    // ComputeKickAngles turns them into movement. The whole sum is subtracted: a range of 10 to 20
    // with a random 0.5 takes 15 off the pitch velocity.
    kickVelocity.pitch -= r1 * (pitchRange.y - pitchRange.x) + pitchRange.x;
    kickVelocity.yaw -= r2 * (yawRange.y - yawRange.x) + yawRange.x;
}

// ---- drawing ----

void wqPlayerView::RenderPlayerView(zkUserInterface* hud) {
    if (player == nullptr) {
        return;
    }
    const renderViewParms_t* renderView = player->GetRenderView();
    // Without a render system (a dedicated server) only the scene and the listener are placed.
    if (renderSystem == nullptr) {
        if (renderView != nullptr && gameRenderWorld != nullptr) {
            RenderWorldRenderScene(gameRenderWorld, renderView);
        }
        return;
    }
    const bool aspectCorrection = renderSystem->Is2DAspectCorrection();
    // The effects are stretched over the full screen, so aspect correction is off while they and
    // the HUD are drawn. The earlier setting is put back at the end, and a new early return after
    // this point would have to restore it too.
    renderSystem->Set2DAspectCorrection(false);
    if (g_skipViewEffects.GetBool()) {
        SingleView(hud, renderView);
    } else {
        // A running blur takes precedence over the spirit walk: until it ends, the tint isn't
        // drawn and the timed overlay shows as usual.
        if (gameLocal.time < motionBlurEndTime) {
            RenderMotionBlurView(hud, renderView);
        } else if (OwnerIsSpiritWalking()) {
            // The overlay is set aside so that the spirit tint stands alone. The duration of -1
            // matters as much as the null material, since it keeps DrawOverlay from ending the
            // overlay and clearing its capture flag. One that runs out meanwhile is dropped at the
            // first ordinary view afterwards.
            const zkMaterial* suspendedMaterial = overlayMaterial;
            const int suspendedDuration = overlayDuration;
            overlayMaterial = nullptr;
            overlayDuration = -1;
            SingleView(hud, renderView);
            overlayMaterial = suspendedMaterial;
            overlayDuration = suspendedDuration;
            // The material's name is in the owner's spawn arguments, so it is looked up at the
            // first spirit walk and kept from then on.
            if (spiritWalkMaterial == nullptr) {
                spiritWalkMaterial = declManager->FindMaterial(player->spawnArgs.GetString("mtr_spiritwalk"));
            }
            DrawFullScreen(spiritWalkMaterial, DEBUG_WHITE, 0.0f, 1.0f, 1.0f, 0.0f);
        } else {
            SingleView(hud, renderView);
        }
        // These follow the scene in a fixed order: the fade also covers the corona, and the
        // letterbox bars lie over the fade. The bars take up the rows 0 to 50 and 430 to 480.
        DrawSunCorona(renderView);
        ScreenFade();
        if (letterbox) {
            renderSystem->SetColor4(1.0f, 1.0f, 1.0f, 1.0f);
            renderSystem->DrawStretchPic(0.0f, 0.0f, zkRenderSystem::SCREEN_WIDTH, LETTERBOX_HEIGHT, 0.0f, 0.0f, 1.0f,
                                         1.0f, blackMaterial);
            renderSystem->DrawStretchPic(0.0f, zkRenderSystem::SCREEN_HEIGHT - LETTERBOX_HEIGHT,
                                         zkRenderSystem::SCREEN_WIDTH, LETTERBOX_HEIGHT, 0.0f, 0.0f, 1.0f, 1.0f,
                                         blackMaterial);
        }
    }
    if (hud != nullptr) {
        hud->SetStateBool("letterbox", letterbox);
        player->DrawHUD(hud);
    }
    if (net_clientLagOMeter.GetBool() && lagoMaterial != nullptr && gameLocal.isClient) {
        renderSystem->SetColor4(1.0f, 1.0f, 1.0f, 1.0f);
        renderSystem->DrawStretchPic(LAGOMETER_X, LAGOMETER_Y, LAGOMETER_SIZE, LAGOMETER_SIZE, 0.0f, 0.0f, 1.0f, 1.0f,
                                     lagoMaterial);
    }
    renderSystem->Set2DAspectCorrection(aspectCorrection);
}

void wqPlayerView::SingleView(zkUserInterface* hud, const renderViewParms_t* renderView) {
    if (renderView == nullptr || player == nullptr) {
        return;
    }
    const int now = gameLocal.time;
    if (gameSoundWorld != nullptr) {
        gameSoundWorld->PlaceListener(renderView->viewOrigin, renderView->viewAxis, player->entityNumber + 1);
    }
    (void)hud;
    // The shake is applied to a copy, so the owner's view stays unshaken for the corona, which is
    // placed later from the original.
    renderViewParms_t shaken = *renderView;
    shaken.viewAxis = shaken.viewAxis * ShakeAxis();
    if (gameRenderWorld != nullptr) {
        RenderWorldRenderScene(gameRenderWorld, &shaken);
    }
    // A spectator sees the bare scene, without blobs, overlay, vignette or the test material.
    if (player->spectating) {
        return;
    }
    if (!pm_thirdPerson.GetBool() && !g_skipViewEffects.GetBool()) {
        DrawBlobs(now);
        DrawOverlay(now);
        DrawVignette();
    }
    DrawTestPostProcess();
}

// The glow sits where the sun shows, its size the corona's scale times CORONA_SIZE, brightest when the view looks
// straight at the sun. Anything solid on the line to the sun hides it, but the sky's surfaces, which take no impacts,
// are open.
void wqPlayerView::DrawSunCorona(const renderViewParms_t* renderView) {
    const zkEntity* ent = gameLocal.sunCorona;
    if (renderView == nullptr || ent == nullptr || !ent->IsType(wqSunCorona::Type)) {
        return;
    }
    const auto* corona = static_cast<const wqSunCorona*>(ent);
    if (!corona->Glows()) {
        return;
    }
    // The corona's vector points from the sun to the world, so it is turned round. Its product
    // with the view's forward axis is 1 when looking straight at the sun and zero at a right
    // angle, and serves as the glow's alpha below.
    const zkVec3 toSun = -corona->GetSunVector();
    const float facing = toSun * renderView->viewAxis[0];
    const zkVec3 sun = renderView->viewOrigin + toSun * corona->GetSunDistance();
    float x = 0.0f;
    float y = 0.0f;
    if (facing <= 0.0f || !ProjectPoint(*renderView, sun, x, y) || x < 0.0f || x > zkRenderSystem::SCREEN_WIDTH ||
        y < 0.0f || y > zkRenderSystem::SCREEN_HEIGHT) {
        return;
    }
    traceResult_t trace;
    // The trace leaves out the player, whose own body surrounds the starting point. A hit without
    // a material counts as solid and hides the glow.
    gameLocal.clip.Translation(trace, renderView->viewOrigin, sun, nullptr, mat3Identity, CONTENTS_SOLID, player);
    const zkMaterial* hit = trace.c.material;
    if (trace.fraction < 1.0f && (hit == nullptr || (hit->GetSurfaceFlags() & SURF_NOIMPACT) == 0)) {
        return;
    }
    const float size = CORONA_SIZE * corona->GetScale();
    renderSystem->SetColor4(1.0f, 1.0f, 1.0f, facing);
    renderSystem->DrawStretchPic(x - size * 0.5f, y - size * 0.5f, size, size, 0.0f, 0.0f, 1.0f, 1.0f,
                                 corona->GetMaterial());
}

void wqPlayerView::DrawBlobs(int now) {
    for (screenBlob_t& blob : screenBlobs) {
        if (blob.finishTime <= now) {
            continue;
        }
        // The drift is added per drawn frame, not per unit of time.
        blob.x += blob.driftAmount;
        // A server's times are any two words: their span may pass what an int holds.
        const int64_t fadeSpan = int64_t{blob.finishTime} - blob.startFadeTime;
        // For a fade from 1000 to 1500, the alpha at 1250 is 250 / 500 = 0.5. Before the fade
        // starts the quotient is above 1 and is held at 1, and a span of zero or less draws at
        // full strength in place of dividing by it.
        const float alpha = fadeSpan > 0 ? std::min(1.0f, static_cast<float>(int64_t{blob.finishTime} - now) /
                                                              static_cast<float>(fadeSpan))
                                         : 1.0f;
        if (alpha != 0.0f) {
            renderSystem->SetColor4(1.0f, 1.0f, 1.0f, alpha);
            renderSystem->DrawStretchPic(blob.x, blob.y, blob.w, blob.h, blob.s1, blob.t1, blob.s2, blob.t2,
                                         blob.material);
        }
    }
}

void wqPlayerView::DrawOverlay(int now) {
    // A duration of -1 marks an overlay without an end. For the others the end time alone decides,
    // and the duration isn't counted down.
    if (overlayDuration != -1 && now >= overlayEndTime) {
        SetOverlay(nullptr, -1, overlayEndTime, false);
    }
    if (overlayMaterial == nullptr) {
        return;
    }
    // The capture must come before the overlay is drawn, so that a material reading the scratch
    // image finds the scene and the blobs without the overlay itself.
    if (overlayCaptureScratch) {
        renderSystem->CaptureRenderToImage("_scratch");
    }
    DrawFullScreen(overlayMaterial, overlayColor, 0.0f, 0.0f, 1.0f, 1.0f);
}

void wqPlayerView::DrawVignette() {
    const int health = player->health;
    if (health < 1 || health >= VIGNETTE_HEALTH || OwnerIsOutOfBody()) {
        return;
    }
    // Each drawn frame closes a twentieth of the gap to the health, so the tint glides after a
    // sudden change. From a level of 20 with a health of 10 it goes to 19.5, giving a red of 19.5
    // / 25 = 0.78. While the vignette is hidden the level stands still.
    vignetteLevel += (static_cast<float>(health) - vignetteLevel) * VIGNETTE_BLEND;
    DrawFullScreen(tunnelMaterial, zkVec4(vignetteLevel / static_cast<float>(VIGNETTE_HEALTH), 1.0f, 1.0f, 1.0f),
                   0.0f, 0.0f, 1.0f, 1.0f);
}

void wqPlayerView::DrawTestPostProcess() {
    const char* name = g_testPostProcess.GetString();
    if (name == nullptr || name[0] == '\0') {
        return;
    }
    const zkMaterial* material = declManager->FindMaterial(name, false);
    if (material == nullptr) {
        gameLocal.Printf("Material not found.\n");
        // Emptying the setting makes the message appear once and not on each frame.
        g_testPostProcess.SetString("");
        return;
    }
    DrawFullScreen(material, DEBUG_WHITE, 0.0f, 0.0f, 1.0f, 1.0f);
}

void wqPlayerView::RenderMotionBlurView(zkUserInterface* hud, const renderViewParms_t* renderView) {
    if (!g_doubleVision.GetBool()) {
        SingleView(hud, renderView);
        return;
    }
    int width = static_cast<int>(zkRenderSystem::SCREEN_WIDTH);
    int height = static_cast<int>(zkRenderSystem::SCREEN_HEIGHT);
    bool lowRes = false;
    if (g_lowresFullscreenFX.GetBool() && renderView != nullptr) {
        const float aspect =
            static_cast<float>(std::max(1, renderView->width)) / static_cast<float>(std::max(1, renderView->height));
        // The longer side gets 512 and the other follows the view's shape: 16 to 9 gives 512 x
        // 288, and a view half as wide as it is high gives 256 x 512.
        if (aspect >= 1.0f) {
            width = LOW_RES_CAPTURE;
            height = std::max(1, static_cast<int>(std::lround(LOW_RES_CAPTURE / aspect)));
        } else {
            width = std::max(1, static_cast<int>(std::lround(aspect * LOW_RES_CAPTURE)));
            height = LOW_RES_CAPTURE;
        }
        lowRes = true;
    }
    const int now = gameLocal.time;
    const float duration = static_cast<float>(std::max(1, motionBlurDuration));
    // The subtraction is done in 64 bits because the end time can come from a snapshot or a save
    // and lie far from the present time.
    const int64_t untilEnd = int64_t{motionBlurEndTime} - now;
    const float left = static_cast<float>(untilEnd) / duration;
    const float elapsed = static_cast<float>(motionBlurDuration - untilEnd);

    renderSystem->SetCameraViewHint();
    // The scene is drawn into the cropped area, captured from there, and only then is the crop
    // lifted; the passes below stretch the capture back over the full screen. Blobs and overlay
    // are part of the capture and blur with the scene.
    renderSystem->CropRenderSize(width, height, false, lowRes);
    SingleView(hud, renderView);
    renderSystem->CaptureRenderToImage("_scratch");
    renderSystem->UnCrop();
    renderSystem->SetCameraViewHint();

    const int passes = g_mbNumBlurs.GetInteger();
    for (int i = 0; i < passes; i++) {
        // Later passes are shifted further, and all shifts shrink as the blur runs out. With four
        // passes and half the time left, l is 0.125, 0.25, 0.375 and 0.5.
        const float l = static_cast<float>(i + 1) / static_cast<float>(passes) * left;
        // Each pass looks a little further back in the blur's time than the one before, by the
        // frame span scaled with the time left.
        const float m = (elapsed - static_cast<float>(i) * g_mbFrameSpan.GetFloat() * left) / duration;
        const float m2 = m * m;
        const float m3 = m2 * m;
        // A cubic Hermite curve from 0.2 to 0 with a slope of 1 at both ends: it gives 0.2 at m =
        // 0, 0.1 at m = 0.5 and 0 at m = 1, so the first pass comes to rest unshifted.
        const float curve = (2.0f * m3 - 3.0f * m2 + 1.0f) * 0.2f + (m3 - 2.0f * m2 + m) + (m3 - m2);
        const float u = l * motionBlurVector.y * curve * motionBlurAmplitude;
        const float v = l * motionBlurVector.x * curve * motionBlurAmplitude;
        const zkVec4 colour(1.0f, 1.0f, 1.0f, i == 0 ? BLUR_FIRST_ALPHA : BLUR_LATER_ALPHA);
        // The coordinates are held to the image, so a shift cuts off one edge and stretches the
        // remainder slightly. With v = 0.1 the width runs from 0.1 to 1.
        DrawFullScreen(scratchMaterial, colour, std::clamp(v, 0.0f, 1.0f), std::clamp(u + 1.0f, 0.0f, 1.0f),
                       std::clamp(v + 1.0f, 0.0f, 1.0f), std::clamp(u, 0.0f, 1.0f));
    }
}

// ---- persistence ----

void wqPlayerView::Save(zkSaveGame* savefile) const {
    zkPlayerView::Save(savefile);
    SaveEffects(savefile);
}

void wqPlayerView::Restore(zkRestoreGame* savefile) {
    zkPlayerView::Restore(savefile);
    RestoreEffects(savefile);
}

// RestoreEffects reads these values back in exactly this order and with these types, so a field
// added or moved here must be added or moved there as well.
void wqPlayerView::SaveEffects(zkSaveGame* savefile) const {
    savefile->WriteBool(letterbox);
    savefile->WriteFloat(motionBlurAmplitude);
    savefile->WriteInt(motionBlurEndTime);
    savefile->WriteInt(motionBlurDuration);
    savefile->WriteVec3(motionBlurVector);
    savefile->WriteVec3(reservedVector);
    savefile->WriteMaterial(overlayMaterial);
    savefile->WriteVec4(overlayColor);
    savefile->WriteInt(overlayEndTime);
    savefile->WriteInt(overlayDuration);
    savefile->WriteInt(overlayCaptureScratch ? 1 : 0);
    savefile->WriteMaterial(blackMaterial);
    savefile->WriteMaterial(damageLeftMaterial);
    savefile->WriteMaterial(damageFrontMaterial);
    savefile->WriteMaterial(spiritWalkMaterial);
    savefile->WriteVec3(damageOrigin);
    // The spring's clock is saved relative to the game time: a last update at 4990 with the game
    // at 5000 is stored as -10. Restored at a game time of 200 it becomes 190, so the first step
    // after loading is as long as it would have been.
    savefile->WriteInt(ClampToInt(int64_t{lastKickUpdateTime} - gameLocal.time));
    savefile->WriteAngles(kickVelocity);
    savefile->WriteFloat(vignetteLevel);
}

void wqPlayerView::RestoreEffects(zkRestoreGame* savefile) {
    savefile->ReadBool(letterbox);
    savefile->ReadFloat(motionBlurAmplitude);
    savefile->ReadInt(motionBlurEndTime);
    savefile->ReadInt(motionBlurDuration);
    savefile->ReadVec3(motionBlurVector);
    savefile->ReadVec3(reservedVector);
    savefile->ReadMaterial(overlayMaterial);
    savefile->ReadVec4(overlayColor);
    savefile->ReadInt(overlayEndTime);
    savefile->ReadInt(overlayDuration);
    int capture = 0;
    savefile->ReadInt(capture);
    overlayCaptureScratch = capture != 0;
    savefile->ReadMaterial(blackMaterial);
    savefile->ReadMaterial(damageLeftMaterial);
    savefile->ReadMaterial(damageFrontMaterial);
    savefile->ReadMaterial(spiritWalkMaterial);
    savefile->ReadVec3(damageOrigin);
    int kickClockOffset = 0;
    savefile->ReadInt(kickClockOffset);
    lastKickUpdateTime = ClampToInt(int64_t{kickClockOffset} + gameLocal.time);
    savefile->ReadAngles(kickVelocity);
    savefile->ReadFloat(vignetteLevel);
}

// The layout is bare, with no tags or counts, so ReadFromSnapshot has to take the same fields in
// the same order and widths. Only the first two blobs are sent, and the kick and the vignette
// level are not sent at all.
void wqPlayerView::WriteToSnapshot(zkBitMsgDelta& msg) const {
    for (int i = 0; i < 3; i++) {
        msg.WriteBits(FloatBits(reservedVector[i]), FLOAT_BITS);
    }
    msg.WriteBits(overlayDuration, FLOAT_BITS);
    msg.WriteBits(overlayEndTime, FLOAT_BITS);
    msg.WriteBits(overlayCaptureScratch ? 1 : 0, 1);
    msg.WriteBits(MaterialNetIndex(overlayMaterial), FLOAT_BITS);
    for (int b = 0; b < NETWORKED_BLOBS; b++) {
        const screenBlob_t& blob = screenBlobs[b];
        msg.WriteBits(MaterialNetIndex(blob.material), FLOAT_BITS);
        for (float value : {blob.x, blob.y, blob.w, blob.h, blob.s1, blob.t1, blob.s2, blob.t2}) {
            msg.WriteBits(FloatBits(value), FLOAT_BITS);
        }
        msg.WriteBits(blob.finishTime, FLOAT_BITS);
        msg.WriteBits(blob.startFadeTime, FLOAT_BITS);
        msg.WriteBits(FloatBits(blob.driftAmount), FLOAT_BITS);
    }
    msg.WriteBits(FloatBits(motionBlurAmplitude), FLOAT_BITS);
    msg.WriteBits(motionBlurEndTime, FLOAT_BITS);
    msg.WriteBits(motionBlurDuration, FLOAT_BITS);
    for (int i = 0; i < 3; i++) {
        msg.WriteBits(FloatBits(motionBlurVector[i]), FLOAT_BITS);
    }
    // The colour's fourth component goes first; the reader uses the same order.
    for (int i : {3, 0, 1, 2}) {
        msg.WriteBits(FloatBits(overlayColor[i]), FLOAT_BITS);
    }
}

void wqPlayerView::ReadFromSnapshot(zkBitMsgDelta& msg) {
    for (int i = 0; i < 3; i++) {
        reservedVector[i] = SnapshotFloat(msg.ReadBits(FLOAT_BITS));
    }
    overlayDuration = msg.ReadBits(FLOAT_BITS);
    overlayEndTime = msg.ReadBits(FLOAT_BITS);
    overlayCaptureScratch = msg.ReadBits(1) != 0;
    // The index is read before it is judged, so the stream stays in step even when the overlay has
    // already run out by this machine's clock. In that case the overlay is cleared and not shown
    // for a frame.
    const int overlayIndex = msg.ReadBits(FLOAT_BITS);
    if (overlayIndex != NO_MATERIAL && (overlayDuration == -1 || overlayEndTime > gameLocal.time)) {
        overlayMaterial = MaterialFromNetIndex(overlayIndex);
    } else {
        SetOverlay(nullptr, -1, overlayEndTime, false);
    }
    for (int b = 0; b < NETWORKED_BLOBS; b++) {
        screenBlob_t& blob = screenBlobs[b];
        blob.material = MaterialFromNetIndex(msg.ReadBits(FLOAT_BITS));
        for (float* value : {&blob.x, &blob.y, &blob.w, &blob.h, &blob.s1, &blob.t1, &blob.s2, &blob.t2}) {
            *value = SnapshotFloat(msg.ReadBits(FLOAT_BITS));
        }
        blob.finishTime = msg.ReadBits(FLOAT_BITS);
        blob.startFadeTime = msg.ReadBits(FLOAT_BITS);
        blob.driftAmount = SnapshotFloat(msg.ReadBits(FLOAT_BITS));
    }
    motionBlurAmplitude = SnapshotFloat(msg.ReadBits(FLOAT_BITS));
    motionBlurEndTime = msg.ReadBits(FLOAT_BITS);
    motionBlurDuration = msg.ReadBits(FLOAT_BITS);
    for (int i = 0; i < 3; i++) {
        motionBlurVector[i] = SnapshotFloat(msg.ReadBits(FLOAT_BITS));
    }
    for (int i : {3, 0, 1, 2}) {
        overlayColor[i] = SnapshotFloat(msg.ReadBits(FLOAT_BITS));
    }
}
