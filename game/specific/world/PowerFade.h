#ifndef GAME_SPECIFIC_POWERFADE_H
#define GAME_SPECIFIC_POWERFADE_H

// The glow of a surface switched between powered and unpowered: a cubic
// Hermite fade between two values over 2510 ms, rising with an overshoot and
// falling in a straight line, cached by time. A switch mid-fade starts from
// the value reached.

class zkSaveGame;
class zkRestoreGame;

struct wqPowerFade {
    static constexpr int FADE_MS = 2510;

    float startTangent = 1.0f;
    float endTangent = -2.0f;
    int startTime = 0;
    int duration = 0;  // ms
    float startValue = 0.0f;
    float endValue = 0.0f;
    int cachedTime = -1;
    float cachedValue = 0.0f;

    // Resting at the level from the time on, as a surface starts.
    void Settle(float level, int time);
    // Toward full glow or none from the value at the time.
    void Start(bool on, int time);
    float ValueAt(int time);
    bool IsDone(int time) const { return time >= startTime + duration; }

    void Save(zkSaveGame* savefile) const;
    // A duration outside 0..FADE_MS fails the load.
    void Restore(zkRestoreGame* savefile, const char* owner);
};

#endif
