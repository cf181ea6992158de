// Hunters talk: a hunter tells its partner where the enemy is, shouts its
// reactions, and every voice line is spoken once by one member of a pair
// (a line with a "min_" delay may come back after it). The action and the
// last line are drawn over the hunter on request.

#include <cmath>

#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "game/physics/Physics.h"
#include "game/script/Thread.h"
#include "game/specific/monsters/hunter/Hunter.h"

namespace {
constexpr float TEXT_SCALE = 0.4f;
// The rises stack the texts above the eye: action at 0, voice at 10, shootable at 20, visible at
// 30. Two equal values would print over each other.
constexpr float VISIBLE_TEXT_RISE = 30.0f;
constexpr float SHOOTABLE_TEXT_RISE = 20.0f;
constexpr float VOICE_TEXT_RISE = 10.0f;

void DebugText(const char* text, const zkVec3& at, const zkMat3& viewAxis) {
    RenderWorldDebugText(gameRenderWorld, text, at, TEXT_SCALE, DEBUG_YELLOW, viewAxis);
}
}  // namespace

// ---- speaking ----

float wqHunterSimple::SaySound(const char* soundKey) {
    if (AI_DEAD.Get() || ai_skipSpeech.GetBool() || gameLocal.time < nextVoiceTime) {
        // A negative length marks a refusal, since 0 is also the length of a sound that did not
        // start.
        return -1.0f;
    }
    if (zkEntity* partner = GetAllyEntity(); partner != nullptr) {
        // The line is taken from the partner before this hunter tries it, so the partner loses it
        // even if StartSound then refuses.
        partner->spawnArgs.Set(soundKey, "");
    }
    int length = 0;
    StartSound(soundKey, VOICE_CHANNEL, 0, false, &length);
    return static_cast<float>(length) * 0.001f;
}

// A refused call leaves the script's return value as it was.
void wqHunterSimple::Event_SaySound(const char* soundKey) {
    const float length = SaySound(soundKey);
    if (length >= 0.0f) {
        zkThread::ReturnFloat(length);
    }
}

// Voice lines without a repeat delay are spoken once in the hunter's life.
bool wqHunterSimple::StartSound(const char* soundName, int channel, int soundShaderFlags, bool broadcast,
                                int* length) {
    if (length != nullptr) {
        *length = 0;
    }
    const char* shaderName = nullptr;
    if (!GetSoundShaderName(soundName, &shaderName)) {
        return false;
    }
    // Leaving before the spoken mark keeps a replayed client frame from using up the line; the
    // caller gets success with a length of 0.
    if (!gameLocal.isNewClientFrame) {
        return true;
    }
    // For "snd_x" the key is "min_snd_x". A positive delay skips the once-only mark below, and the
    // delay itself is not measured here.
    const bool delayed = spawnArgs.GetFloat(FormatTemp("min_%s", soundName), "0") > 0.0f;
    if (!delayed && channel == VOICE_CHANNEL) {
        zkDict* spoken = GetSoundRepeatTimes();
        if (spoken->GetInt(soundName, "0") > 0) {
            return false;
        }
        spoken->Set(soundName, FormatTemp("%i", gameLocal.time));
    }
    const bool started = wqMonsterAI::StartSound(soundName, channel, soundShaderFlags, broadcast, length);
    if (started && channel == VOICE_CHANNEL) {
        // Set only when the base class reports the sound as started, so a refused line does not
        // appear over the hunter.
        voiceText = shaderName;
        voiceTextEndTime = gameLocal.time + VOICE_TEXT_MS;
    }
    return started;
}

// ---- callouts ----

int wqHunterSimple::SayEnemyInfo() {
    zkEntity* foe = GetEnemy();
    zkEntity* allyEnt = GetAllyEntity();
    if (AI_DEAD.Get() || foe == nullptr || allyEnt == nullptr || gameLocal.time < nextVoiceTime) {
        return 0;
    }
    const zkVec3& enemyOrigin = foe->GetPhysics()->GetOrigin();
    const zkVec3& allyOrigin = allyEnt->GetPhysics()->GetOrigin();
    const float selfDistance = FastLength(enemyOrigin - Origin());
    const float allyDistance = FastLength(enemyOrigin - allyOrigin);
    const float dzAlly = enemyOrigin.z - allyOrigin.z;
    const float dzSelf = enemyOrigin.z - Origin().z;
    const float thereDistance = spawnArgs.GetFloat("over_there_dist", "400");
    const char* line = nullptr;
    // An enemy out of sight outranks the other cases. Next comes an enemy nearer to this hunter
    // than to its partner: with the enemy at height 0, this hunter at 10 and the partner at 100,
    // it is more than 75 below the partner and within 40 of this hunter, giving "snd_down_here".
    // If the partner is at least as near, "snd_over_there" is used once the enemy is more than 400
    // from this hunter.
    if (!CanSee(foe, false)) {
        line = "snd_behind_cover";
    } else if (allyDistance > selfDistance) {
        if (dzAlly < -spawnArgs.GetFloat("z_down_dist", "75") &&
            std::fabs(dzSelf) < spawnArgs.GetFloat("z_equal_dist", "40")) {
            line = "snd_down_here";
        } else if (selfDistance < thereDistance) {
            line = "snd_over_here";
        }
    } else if (selfDistance > thereDistance) {
        line = "snd_over_there";
    }
    if (line == nullptr) {
        return 0;
    }
    // The partner keeps quiet for a second so as not to talk over the callout.
    if (allyEnt->IsType(wqHunterSimple::Type)) {
        static_cast<wqHunterSimple*>(allyEnt)->nextVoiceTime = gameLocal.time + PARTNER_HUSH_MS;
    }
    SaySound(line);
    // The 1 says that a line was chosen, not that it was heard: SaySound may still refuse it.
    return 1;
}

void wqHunterSimple::Event_SayEnemyInfo() { zkThread::ReturnInt(SayEnemyInfo()); }

// ---- debug texts ----

void wqHunterSimple::DrawDebugTexts() {
    const zkEntity* partner = GetAllyEntity();
    if (ai_debugBrain.GetBool() && partner != nullptr && partner->health > 0) {
        // Drawn before the health test below, so a dead hunter still shows its link to a living
        // partner.
        RenderWorldDebugArrow(gameRenderWorld, DEBUG_GREEN, Origin(),
                              const_cast<zkEntity*>(partner)->GetPhysics()->GetOrigin(), 10, 1);
    }
    if (health <= 0) {
        return;
    }
    zkPlayer* viewer = gameLocal.GetLocalPlayer();
    const zkMat3 facing = viewer != nullptr ? viewer->viewAngles.ToMat3() : mat3Identity;
    const zkVec3 eye = GetEyePosition();
    if (ai_debugAction.GetBool() && actionText.Length() > 0) {
        if (AI_ENEMY_VISIBLE.Get()) {
            DebugText("visible", eye + zkVec3(0.0f, 0.0f, VISIBLE_TEXT_RISE), facing);
        }
        if (AI_ENEMY_SHOOTABLE.Get()) {
            DebugText("shootable", eye + zkVec3(0.0f, 0.0f, SHOOTABLE_TEXT_RISE), facing);
        }
        DebugText(actionText.c_str(), eye, facing);
    }
    if (ai_printSpeech.GetBool() && voiceText.Length() > 0) {
        DebugText(voiceText.c_str(), eye + zkVec3(0.0f, 0.0f, VOICE_TEXT_RISE), facing);
        // Tested after drawing, so an expired line shows for one more frame. This clearing happens
        // only while ai_printSpeech is on.
        if (voiceTextEndTime > 0 && voiceTextEndTime < gameLocal.time) {
            voiceText = "";
            voiceTextEndTime = 0;
        }
    }
}
