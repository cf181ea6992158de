/*
 * Computes a glow level over time for a surface that is switched on and off, and ties it to the
 * owning entity's skins and sounds. Start takes the level reached as its new starting point, and
 * ValueAt evaluates the curve and remembers the last answer by time alone. Whatever changes the
 * curve must therefore also reset that cache, as Settle, Start and Restore do.
 */
#include "game/specific/world/PowerFade.h"

#include <cmath>

#include "framework/DeclManager.h"
#include "framework/decl/types/DeclSkin.h"
#include "game/entity/Entity.h"
#include "game/gamesys/SaveGame.h"

namespace {

constexpr float START_TANGENT = 1.0f;
constexpr float RISE_END_TANGENT = -2.0f;
constexpr float FALL_END_TANGENT = 1.0f;
// Beyond this a saved start time is no game time and would not convert to one.
constexpr float MAX_START_TIME = 2.0e9f;

}  // namespace

void wqPowerFade::Settle(float level, int time) {
    startTime = time;
    duration = 0;
    startValue = level;
    endValue = level;
    cachedValue = level;
    cachedTime = time - 1;
    startTangent = START_TANGENT;
    endTangent = RISE_END_TANGENT;
}

void wqPowerFade::Start(bool on, int time) {
    // Read before any field changes, since it is evaluated on the old curve. The cache is then
    // moved to the millisecond before the start, where the value is the start value anyway.
    const float current = ValueAt(time);
    endValue = on ? 1.0f : 0.0f;
    endTangent = on ? RISE_END_TANGENT : FALL_END_TANGENT;
    startTime = time;
    cachedTime = time - 1;
    duration = FADE_MS;
    startValue = current;
    cachedValue = current;
    startTangent = START_TANGENT;
}

float wqPowerFade::ValueAt(int time) {
    if (time == cachedTime) {
        return cachedValue;
    }
    const int elapsed = time - startTime;
    float value = 0.0f;
    if (elapsed <= 0) {
        value = startValue;
    } else if (elapsed >= duration) {
        value = endValue;
    } else {
        // The two tests above leave 0 < elapsed < duration, so a settled fade, whose duration is
        // 0, never reaches this division.
        const float s = static_cast<float>(elapsed) / static_cast<float>(duration);
        const float s2 = s * s;
        const float s3 = s2 * s;
        // With end tangent 1 this reduces to s, a straight line. With -2 it is s + 3s^2 - 3s^3: a
        // rise from 0 gives 0.875 at s = 0.5 and about 1.17 at s = 0.75, then comes back to 1.
        const float h = (3.0f * s2 - 2.0f * s3) + (s3 - 2.0f * s2 + s) * startTangent + (s3 - s2) * endTangent;
        value = startValue + (endValue - startValue) * h;
    }
    cachedTime = time;
    cachedValue = value;
    return value;
}

void wqPowerFade::Save(zkSaveGame* savefile) const {
    savefile->WriteFloat(static_cast<float>(startTime));
    savefile->WriteFloat(static_cast<float>(duration));
    savefile->WriteFloat(startValue);
    savefile->WriteFloat(endValue);
    savefile->WriteFloat(startTangent);
    savefile->WriteFloat(endTangent);
}

void wqPowerFade::Restore(zkRestoreGame* savefile, const char* owner) {
    float time = 0.0f;
    float length = 0.0f;
    savefile->ReadFloat(time);
    savefile->ReadFloat(length);
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    // Both checks precede the conversions to int, which are undefined for values out of range.
    if (!(length >= 0.0f && length <= static_cast<float>(FADE_MS))) {
        savefile->Error("%s::Restore: bad fade duration %f", owner, static_cast<double>(length));
    }
    if (!(std::fabs(time) < MAX_START_TIME)) {
        savefile->Error("%s::Restore: bad fade start %f", owner, static_cast<double>(time));
    }
    startTime = static_cast<int>(time);
    duration = static_cast<int>(length);
    savefile->ReadFloat(startValue);
    savefile->ReadFloat(endValue);
    savefile->ReadFloat(startTangent);
    savefile->ReadFloat(endTangent);
    cachedTime = startTime - 1;
    cachedValue = startValue;
}

void wqPowerSwitch::Spawn(zkEntity& owner, int time) {
    const zkDict& args = owner.spawnArgs;
    active = args.GetInt("active", "0") != 0;
    flicker = args.GetInt("flicker", "0") != 0;
    skinOn = declManager->FindSkin(args.GetString("skinOn", ""), true);
    skinOff = declManager->FindSkin(args.GetString("skinOff", ""), true);
    owner.SetSkin(active ? skinOn : skinOff);
    fade.Settle(active ? 1.0f : 0.0f, time);
}

void wqPowerSwitch::Switch(zkEntity& owner, bool on, int time) {
    active = on;
    owner.BecomeActive(THINK_GENERAL);
    if (on) {
        owner.SetSkin(skinOn);
        owner.StartSound("snd_powerup", SOUND_CHANNEL_ANY, 0, false, nullptr);
    } else {
        owner.StartSound("snd_powerdown", SOUND_CHANNEL_ANY, 0, false, nullptr);
    }
    // Switching to the state already held plays the sound again, but a glow at rest stays level,
    // because the start and end values are equal.
    fade.Start(on, time);
}

void wqPowerSwitch::Save(zkSaveGame* savefile) const {
    fade.Save(savefile);
    savefile->WriteBool(active);
    savefile->WriteBool(flicker);
    savefile->WriteDecl(skinOn);
    savefile->WriteDecl(skinOff);
}

void wqPowerSwitch::Restore(zkRestoreGame* savefile, const char* owner) {
    fade.Restore(savefile, owner);
    savefile->ReadBool(active);
    savefile->ReadBool(flicker);
    savefile->ReadSkin(skinOn);
    savefile->ReadSkin(skinOff);
}
