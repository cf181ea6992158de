#ifndef GAME_SPECIFIC_ANIM_H
#define GAME_SPECIFIC_ANIM_H

// The kind of every anim a model definition creates: the built-in frame
// commands plus the game's own (sound stops, moods, event calls with word
// lists, spawn-key changes, its own missile launch). Its keywords are tried
// first, so "launch_missile" here replaces the built-in one.
//
// The base code this layer refines is game/anim/Anim.h.

#include "game/anim/Anim.h"

enum wqFrameCommandType_t : int {
    FC_STOPSND = 16,          // ..23: stop sound channels 0..7
    FC_EVENT_ARGS = 24,
    FC_MOOD = 25,
    FC_LAUNCH_ALTMISSILE = 26,
    FC_LAUNCH_MISSILE_BONEDIR = 27,
    FC_RIGHTFOOTPRINT = 28,
    FC_LEFTFOOTPRINT = 29,
    FC_KICK_OBSTACLE = 30,
    FC_TRIGGER_ANIM_ENT = 31,
    FC_SET_KEY = 33,
};

class wqAnim : public zkAnim {
public:
    wqAnim() = default;
    wqAnim(const zkDeclModelDef* modelDef, const zkAnim* anim) : zkAnim(modelDef, anim) {}

    bool ParseExtraFrameCommand(const zkStr& token, animFrameCommand_t& command, zkLexer& src,
                                zkStr& errorText) override;
    bool CallExtraFrameCommand(const animFrameCommand_t& command, zkEntity* entity) const override;
    // Splits the line into the command's words; the first names a one-argument event. Empty on success.
    virtual zkStr ParseEventArgs(animFrameCommand_t& command, const char* line);

    // The words of the "event_args" command being run when its event takes an
    // integer (the word count travels as the argument); null at any other time,
    // so an event called from a script with a made-up number finds no words.
    static const zkList<zkStr>* RunningEventWords() { return runningEventWords; }

    // True when the anim was last chosen by its full name, false when chosen among numbered variants.
    mutable bool chosenByFullName = false;

    // Runs the one-argument event on the entity with the command's words.
    static void CallEventWithWords(zkEntity* entity, const char* eventName, const zkList<zkStr>& words);

private:
    static const zkList<zkStr>* runningEventWords;
};

#endif
