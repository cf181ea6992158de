#include "game/specific/monsters/WallWalkable.h"

#include "baselib/message/BitMsgDelta.h"
#include "framework/DeclManager.h"
#include "framework/decl/types/DeclSkin.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"

ZK_CLASS_DECLARATION(zkStaticEntity, wqWallWalkable)
    ZK_EVENT(EV_Activate, wqWallWalkable::Event_Activate)
ZK_END_CLASS

namespace {

constexpr int SND_ANY = 0;
constexpr float RISE_END_TANGENT = -2.0f;
constexpr float FALL_END_TANGENT = 1.0f;
constexpr float START_TANGENT = 1.0f;

}  // namespace

void wqWallWalkable::Spawn() {
    active = spawnArgs.GetInt("active", "0") != 0;
    flicker = spawnArgs.GetInt("flicker", "0") != 0;
    skinOn = declManager->FindSkin(spawnArgs.GetString("skinOn", ""), true);
    skinOff = declManager->FindSkin(spawnArgs.GetString("skinOff", ""), true);
    SetSkin(active ? skinOn : skinOff);
    const float level = active ? 1.0f : 0.0f;
    glowStartTime = gameLocal.time;
    glowDuration = 0;
    glowStartValue = glowEndValue = level;
    glowCacheTime = gameLocal.time - 1;
    glowStartTangent = START_TANGENT;
    glowEndTangent = RISE_END_TANGENT;
    SetShaderParm(SHADER_GLOW, GlowAt(gameLocal.time));
    UpdateVisuals();
    entityFlags.networkSync = true;
}

void wqWallWalkable::Save(zkSaveGame* savefile) const {
    savefile->WriteFloat(static_cast<float>(glowStartTime));
    savefile->WriteFloat(static_cast<float>(glowDuration));
    savefile->WriteFloat(glowStartValue);
    savefile->WriteFloat(glowEndValue);
    savefile->WriteFloat(glowStartTangent);
    savefile->WriteFloat(glowEndTangent);
    savefile->WriteBool(active);
    savefile->WriteBool(flicker);
    savefile->WriteDecl(skinOn);
    savefile->WriteDecl(skinOff);
}

void wqWallWalkable::Restore(zkRestoreGame* savefile) {
    float startTime = 0.0f;
    float duration = 0.0f;
    savefile->ReadFloat(startTime);
    savefile->ReadFloat(duration);
    glowStartTime = static_cast<int>(startTime);
    glowDuration = static_cast<int>(duration);
    savefile->ReadFloat(glowStartValue);
    savefile->ReadFloat(glowEndValue);
    savefile->ReadFloat(glowStartTangent);
    savefile->ReadFloat(glowEndTangent);
    savefile->ReadBool(active);
    savefile->ReadBool(flicker);
    savefile->ReadSkin(skinOn);
    savefile->ReadSkin(skinOff);
    glowCacheTime = gameLocal.time - 1;
}

float wqWallWalkable::GlowAt(int time) {
    if (time == glowCacheTime) {
        return glowCacheValue;
    }
    const int elapsed = time - glowStartTime;
    float value = glowEndValue;
    if (elapsed <= 0) {
        value = glowStartValue;
    } else if (elapsed < glowDuration) {
        const float s = static_cast<float>(elapsed) / static_cast<float>(glowDuration);
        const float s2 = s * s;
        const float s3 = s2 * s;
        const float h = (3.0f * s2 - 2.0f * s3) + (s3 - 2.0f * s2 + s) * glowStartTangent + (s3 - s2) * glowEndTangent;
        value = glowStartValue + (glowEndValue - glowStartValue) * h;
    }
    glowCacheTime = time;
    glowCacheValue = value;
    return value;
}

void wqWallWalkable::StartFade(float from, float to, float endTangent) {
    glowEndValue = to;
    glowEndTangent = endTangent;
    glowStartTime = gameLocal.time;
    glowDuration = FADE_MS;
    glowStartValue = from;
    glowStartTangent = START_TANGENT;
    glowCacheTime = gameLocal.time - 1;
    glowCacheValue = from;
}

void wqWallWalkable::SetActive(bool on) {
    active = on;
    const float current = GlowAt(gameLocal.time);
    BecomeActive(THINK_GENERAL);
    if (on) {
        SetSkin(skinOn);
        StartSound("snd_powerup", SND_ANY, 0, false, nullptr);
        StartFade(current, 1.0f, RISE_END_TANGENT);
    } else {
        StartSound("snd_powerdown", SND_ANY, 0, false, nullptr);
        StartFade(current, 0.0f, FALL_END_TANGENT);
    }
}

void wqWallWalkable::Event_Activate(zkEntity* /*activator*/) { SetActive(!active); }

void wqWallWalkable::Think() {
    zkEntity::Think();
    if ((thinkFlags & THINK_GENERAL) == 0) {
        return;
    }
    SetShaderParm(SHADER_GLOW, GlowAt(gameLocal.time));
    if (gameLocal.time >= glowStartTime + glowDuration) {
        BecomeInactive(THINK_GENERAL);
        if (!active) {
            SetSkin(skinOff);
        }
    }
}

void wqWallWalkable::WriteToSnapshot(zkBitMsgDelta& msg) const {
    msg.WriteBits(active ? 1 : 0, 1);
    msg.WriteBits((thinkFlags & THINK_GENERAL) != 0 ? 1 : 0, 1);
}

void wqWallWalkable::ReadFromSnapshot(zkBitMsgDelta& msg) {
    const bool on = msg.ReadBits(1) != 0;
    if (on != active) {
        SetActive(on);
    }
    const bool thinking = msg.ReadBits(1) != 0;
    if (thinking != ((thinkFlags & THINK_GENERAL) != 0)) {
        if (thinking) {
            BecomeActive(THINK_GENERAL);
        } else {
            BecomeInactive(THINK_GENERAL);
        }
    }
}
