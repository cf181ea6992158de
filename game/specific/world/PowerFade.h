#ifndef GAME_SPECIFIC_POWERFADE_H
#define GAME_SPECIFIC_POWERFADE_H

// The glow of a surface switched between powered and unpowered: a cubic
// Hermite fade between two values over 2510 ms, rising with an overshoot and
// falling in a straight line, cached by time. A switch mid-fade starts from
// the value reached.

class zkDeclSkin;
class zkEntity;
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

// The switch of such a surface: powered or not, its "flicker" key, a skin
// for each state and the glow's fade. The owning entity wears the skins and
// makes the sounds.
struct wqPowerSwitch {
    wqPowerFade fade;
    bool active = false;
    bool flicker = false;
    const zkDeclSkin* skinOn = nullptr;
    const zkDeclSkin* skinOff = nullptr;

    // The owner's "active", "flicker", "skinOn" and "skinOff" keys; it wears
    // the skin of its state and the glow rests at that state's level.
    void Spawn(zkEntity& owner, int time);
    // Powers up (the on skin at once, the off skin is the owner's to put on
    // when the fade is done) or down with the switch's sound, the glow fading
    // from where it is; the owner thinks meanwhile.
    void Switch(zkEntity& owner, bool on, int time);

    // The fade, then the state, the flicker key and the two skins.
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile, const char* owner);
};

#endif
