#ifndef GAME_SPECIFIC_SOUNDENTITY_H
#define GAME_SPECIFIC_SOUNDENTITY_H

// The game's sound-emitting map entity and the three-part sound an owner
// plays when something switches on and off.
//
// wqSound adds to the map speaker a random offset, volume and start delay
// per playback, a subtitle on the local player's HUD for the sound's
// length, targets activated once a sound ends, and the sharing of its
// emitter with its targets so their lights and models follow the sound.
// A delayed start arrives as "<startDelayedSoundShader>", which starts the
// posted shader with its channel, flags and broadcast flag.
//
// wqSoundLeadInController plays a lead-in when switched on, a loop while
// on and a lead-out when switched off, on its owner's channels; a client
// follows the server's on/off state through snapshots.

#include "game/world/Speaker.h"

class zkBitMsgDelta;
class zkSoundShader;

class wqSound : public zkSound {
    ZK_CLASS_PROTOTYPE(wqSound)

public:
    // The HUD's subtitle line stands this far down the screen, for sounds and speaking monsters alike.
    static constexpr int SUBTITLE_Y = 400;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    bool StartSoundShader(const zkSoundShader* shader, int channel, int soundShaderFlags, bool broadcast,
                          int* length) override;
    void StopSound(int channel = 0, bool broadcast = false) override;
    bool GetSoundOrigin(zkVec3& origin, zkMat3& axis) override;

    // The offset of the next playback: zero unless "s_useRandomPosition".
    zkVec3 GetRandomPosition() const;
    // The linear volume of the next playback; false unless "s_useRandomVolume".
    bool GetRandomVolume(float& volume) const;
    // The loudness now on the channel alone; 0 without an emitter or when nothing plays on it.
    float GetChannelAmplitude(int channel) const;
    const zkVec3& GetRandomOffset() const { return randomOffset; }

private:
    // The entity core's result: false when the shader could not start.
    bool StartAtOnce(const zkSoundShader* shader, int channel, int soundShaderFlags, bool broadcast, int* length);
    void ShowSubtitle(int lengthMs);
    void ScheduleTargets(int lengthMs);
    void LinkTargetLights();

    void Event_ResetTargetHandles();
    void Event_SubtitleOff();
    void Event_StartDelayedSoundShader(const char* shaderName, int channel, int soundShaderFlags, int broadcast);

    zkVec3 randomOffset = zkVec3(0.0f, 0.0f, 0.0f);
};

class wqSoundLeadInController : public zkClass {
    ZK_CLASS_PROTOTYPE(wqSoundLeadInController)

public:
    // Each looks the shader up by name; an empty name means none.
    void SetLeadIn(const char* shaderName);
    void SetLoop(const char* shaderName);
    void SetLeadOut(const char* shaderName);
    void SetOwner(zkEntity* entity);
    // -1: the loop plays everywhere; otherwise only on that client.
    void SetLoopClient(int clientNum) { loopClient = clientNum; }

    // Returns the lead-in's length in ms (0 without one or without an owner).
    int StartSound(int channel, int loopChannel, bool broadcast);
    void StopSound(int channel, int loopChannel, bool broadcast);

    void WriteToSnapshot(zkBitMsgDelta& msg) const;
    void ReadFromSnapshot(zkBitMsgDelta& msg);
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    bool IsPlaying() const { return playing; }
    int GetStartTime() const { return startTime; }
    int GetEndTime() const { return endTime; }

private:
    zkEntity* Owner() const;
    void PlayPart(zkEntity* owner, const zkSoundShader* shader, int channel, bool broadcast);
    void StopSteps(zkEntity* owner, int channel, int loopChannel, bool broadcast);

    const zkSoundShader* leadIn = nullptr;
    const zkSoundShader* loop = nullptr;
    const zkSoundShader* leadOut = nullptr;
    int startTime = 0;              // game ms of the last lead-in or lead-out start
    int endTime = 0;                // game ms when that sound ends
    int owner = 0;                  // entity handle
    int channel = 0;
    int loopChannel = 0;
    bool playing = false;
    int loopClient = -1;
};

#endif
