#ifndef GAME_SPECIFIC_ANIMATEDENTITY_H
#define GAME_SPECIFIC_ANIMATEDENTITY_H

// The game's layer over the animated entity, inherited by every figure,
// actor, monster, player and weapon. It spawns effects at skeleton joints,
// reports joint transforms by number or name, moves a jaw with the loudness
// of the entity's speech, and wakes a script thread once the entity's voice
// channel has fallen silent. At spawn it plays the model's "init" anim.
//
// The base code this layer refines is game/entity/AnimatedEntity.h.

#include "baselib/containers/List.h"
#include "game/entity/AnimatedEntity.h"
#include "game/entity/EntityChannels.h"

class wqFxInfo;
class zkClipModel;

// One joint that follows the jaw-flap amplitude.
struct wqJawJoint {
    int joint;
    zkVec3 rotationScale;     // pitch, yaw, roll per unit of amplitude
    zkVec3 translationScale;  // per unit of amplitude
    float rotationMin;
    float translationMin;
};

class wqAnimatedEntity : public zkAnimatedEntity {
    ZK_CLASS_PROTOTYPE(wqAnimatedEntity)

public:
    // The sound channel whose end the silence callback waits for and whose loudness moves the jaw.
    static constexpr int VOICE_CHANNEL = SOUND_CHANNEL_VOICE;

    wqAnimatedEntity();
    ~wqAnimatedEntity() override;

    virtual zkClipModel* GetCombatModel() const;
    virtual bool GetJointWorldTransform(int joint, zkVec3& origin, zkMat3& axis);
    // False, with the outputs untouched, when the model lacks the joint.
    virtual bool GetJointWorldTransformByName(const char* jointName, zkVec3& origin, zkMat3& axis);
    virtual void SpawnFxOnJointsFromKeys(const zkDict* dict, const char* fxPrefix, const char* jointPrefix,
                                         const wqFxInfo* info, const zkEventDef* event, bool broadcast);
    virtual void SpawnFxOnJointsByPrefix(const zkDict* dict, const char* fxPrefix, const char* jointPrefix,
                                         const wqFxInfo* info, const zkEventDef* event, bool broadcast);
    virtual void SpawnFxAtJoint(bool bindFlag, const char* fxName, const char* jointName, const wqFxInfo* info,
                                const zkEventDef* event, bool broadcast);
    virtual void SpawnFxAtJointSimple(const char* fxName, const char* jointName, const wqFxInfo* info,
                                      const zkEventDef* event, bool broadcast);
    // Called at the end of every think; nothing here.
    virtual void PostThinkHook() {}

    wqWoundManagerRenderEntity* CreateWoundManager() const override;
    void GetDebugInfo(zkDict& info, int kind) override;
    void Think() override;
    zkAnimator* GetChannelAnimator(int channel) override;
    bool StartSoundShader(const zkSoundShader* shader, int channel, int soundShaderFlags, bool broadcast,
                          int* length) override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    // Every FX the dictionary's fx keys name, at every joint its joint keys name; no bind data.
    void SpawnDictFxAtJoints(const zkDict& dict, const char* fxPrefix, const char* jointPrefix,
                             const wqFxInfo* info, const zkEventDef* event);
    // Moves the jaw joints of the animator with the voice channel's loudness.
    void UpdateJawFlap(zkAnimator* jawAnimator);

    int GetSilenceThread() const { return silenceThread; }
    int GetVoiceEndTime() const { return voiceEndTime; }
    const zkList<wqJawJoint>& GetJawJoints() const { return jawJoints; }

private:
    float VoiceAmplitude() const;
    void BuildJawJoints(const zkAnimator& jawAnimator);
    // Moves the pending "<silent>" to the given delay from now.
    void ScheduleSilence(int delayMs);
    void WakeSilenceThread();

    void Event_CheckCycleRotate();
    void Event_CheckThaw();
    void Event_SpawnFxAlongBone(int wordCount);
    void Event_SetSilenceCallback(float delaySeconds);
    void Event_Silent();

    int silenceThread = 0;
    int silenceDelay = 0;     // ms
    int voiceEndTime = 0;     // game ms
    float lastJawAmplitude = 0.0f;
    bool jawJointsReady = false;
    zkList<wqJawJoint> jawJoints;
};

#endif
