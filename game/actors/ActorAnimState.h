#ifndef GAME_ACTORANIMSTATE_H
#define GAME_ACTORANIMSTATE_H

// One animation channel of an actor (torso, legs or head): a state function
// of the actor's script object running on a thread of its own, the blend
// frames of the next animation it starts, and whether it plays an idle
// animation that the busier channels may take over.

#include <cstdint>

#include "baselib/text/Str.h"
#include "game/GameLocal.h"

class zkActor;
class zkThread;
class wqAnimator;
class zkSaveGame;
class zkRestoreGame;

// Whether the thread is still one of the game's threads. A map restart
// deletes every thread, those an actor owns too; the actor then finds its
// pointers stale and makes new threads instead of touching freed ones.
bool IsLiveThread(const zkThread* thread);

// Blend times are counted in frames of 24 a second. A script's count is any int: the time is taken wide and held
// to the longest period a game time may be given.
constexpr int FramesToMs(int frames) {
    const int64_t ms = int64_t{frames} * 1000 / 24;
    return ms > MAX_PERIOD_MS ? MAX_PERIOD_MS : (ms < -MAX_PERIOD_MS ? -MAX_PERIOD_MS : static_cast<int>(ms));
}

class zkAnimState {
public:
    zkAnimState() = default;
    ~zkAnimState();
    zkAnimState(const zkAnimState&) = delete;
    zkAnimState& operator=(const zkAnimState&) = delete;

    void Init(zkActor* owner, wqAnimator* animator, int channel);
    void Shutdown();
    void SetState(const char* name, int blendFrames);
    void StopAnim(int frames);
    void PlayAnim(int anim);
    void PlayAnimSkip(int anim, int skipMs);
    void CycleAnim(int anim);
    void BecomeIdle() { idleAnim = true; }
    bool UpdateState();
    bool Disabled() const { return disabled; }
    void Enable(int blendFrames);
    void Disable();
    bool AnimDone(int blendFrames) const;
    bool IsIdle() const { return disabled || idleAnim; }
    int GetAnimFlags() const;
    void SetBlendFrames(int frames) { animBlendFrames = lastAnimBlendFrames = frames; }

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    bool idleAnim = true;
    zkStr stateName;
    int animBlendFrames = 0;
    int lastAnimBlendFrames = 0;
    zkActor* owner = nullptr;
    wqAnimator* animator = nullptr;
    zkThread* thread = nullptr;
    int channel = 0;
    bool disabled = true;
};

#endif
