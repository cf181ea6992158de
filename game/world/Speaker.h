#ifndef GAME_SPEAKER_H
#define GAME_SPEAKER_H

// The map's speaker: an invisible entity playing its sound reference's
// shader. With "wait" it repeats on a timer jittered by "random"; without,
// each activation starts or stops the sound. The timer delay is wait plus a
// centred random draw times random, so "random" is kept below "wait".

#include "baselib/math/Angles.h"
#include "baselib/math/Vector.h"
#include "game/entity/Entity.h"

class zkSound : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkSound)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void ApplyChangeableSpawnArgs(const zkDict* args) override;
    void Think() override;
    void OpenEditor() override;

    float GetWaitDelay() const { return waitDelay; }
    float GetRandomDelay() const { return randomDelay; }
    bool IsTimerRunning() const { return timerRunning; }
    int GetPlayEndTime() const { return playEndTime; }

private:
    void Event_Activate(zkEntity* activator);
    void Event_On();
    void Event_Off();
    void Event_Timer();

    // Reads "random" and "wait", keeping the jitter below the interval.
    void ReadDelays();
    void StartSpeaker();
    void StopSpeaker();
    void PostTimer();
    void StopTimer();
    bool EmitterPlaying() const;

    float previousVolume = 0.0f;
    float volume = 0.0f;
    float randomDelay = 0.0f;
    float waitDelay = 0.0f;
    bool timerRunning = false;
    zkVec3 shakeMove = zkVec3(0.0f, 0.0f, 0.0f);
    zkAngles shakeTurn = zkAngles(0.0f, 0.0f, 0.0f);
    int playEndTime = 0;
};

#endif
