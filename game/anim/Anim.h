#ifndef GAME_ANIM_ANIM_H
#define GAME_ANIM_ANIM_H

// One named anim of a model definition: up to three md5anims played in step
// and mixed by weight, option flags, and the frame commands that fire as
// playback crosses frames. Commands are kept sorted by frame with a per-frame
// lookup, so running a frame range touches only the crossed frames. Two
// hooks let the game's anim class parse and run commands of its own; they
// run before the built-in vocabulary, so the game's keyword wins.
//
// The game's own layer over this code is game/specific/anim/Anim.h.

#include "baselib/containers/List.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"
#include "game/anim/AnimTypes.h"

class zkDeclModelDef;
class zkEntity;
class zkLexer;
class zkMD5Anim;

class zkAnim {
public:
    zkAnim();
    zkAnim(const zkDeclModelDef* modelDef, const zkAnim* anim);
    virtual ~zkAnim();
    zkAnim(const zkAnim&) = delete;
    zkAnim& operator=(const zkAnim&) = delete;

    // Hooks for the game's own commands: true when the token (or type) was the hook's.
    virtual bool ParseExtraFrameCommand(const zkStr& /*token*/, animFrameCommand_t& /*command*/, zkLexer& /*src*/,
                                        zkStr& /*errorText*/) {
        return false;
    }
    virtual bool CallExtraFrameCommand(const animFrameCommand_t& /*command*/, zkEntity* /*entity*/) const {
        return false;
    }

    void SetAnim(const zkDeclModelDef* modelDef, const char* sourcename, const char* animname, int num,
                 zkMD5Anim* md5anims[ANIM_MAX_SYNCED_ANIMS]);
    const char* Name() const { return name.c_str(); }
    const char* FullName() const { return fullName.c_str(); }
    const zkMD5Anim* MD5Anim(int num) const;
    const zkDeclModelDef* ModelDef() const { return modelDef; }
    int Length() const;
    int NumFrames() const;
    int NumAnims() const { return numAnims; }
    const zkVec3& TotalMovementDelta() const;
    bool HasFrameCommands() const { return frameCommands.Num() != 0; }
    int NumFrameCommands() const { return frameCommands.Num(); }
    const animFrameCommand_t& FrameCommand(int index) const { return frameCommands[index]; }
    unsigned char GetAnimFlags() const { return flags; }
    void SetAnimFlags(unsigned char animflags) { flags = animflags; }

    // Null on success, else the error text (valid until the next call).
    const char* AddFrameCommand(const zkDeclModelDef* modelDef, int framenum, zkLexer& src);
    // Runs the commands of every frame after `from` up to and including `to`
    // (wrapping past the last frame); -1 as `from` includes frame 0.
    void CallFrameCommands(zkEntity* ent, int fromFrame, int toFrame) const;
    int FindFrameForFrameCommand(int framecommand, const animFrameCommand_t** command) const;

protected:
    // Formats an error text into the anim's buffer and returns it.
    const char* ErrorText(const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3);

private:
    void FreeFrameCommands();
    void ReleaseAnims();
    const char* ParseBuiltinCommand(const zkDeclModelDef* modelDef, const zkStr& token, zkLexer& src,
                                    animFrameCommand_t& fc);
    const char* ParseSoundCommand(const zkStr& token, zkLexer& src, animFrameCommand_t& fc);
    const char* ParseJointCommand(const zkDeclModelDef* modelDef, zkLexer& src, animFrameCommand_t& fc);
    void InsertFrameCommand(int frameIndex, const animFrameCommand_t& fc);
    void RunFrameCommand(const animFrameCommand_t& command, zkEntity* ent, int frame) const;
    void RunSoundCommand(const animFrameCommand_t& command, zkEntity* ent, int frame) const;
    void RunTrigger(const animFrameCommand_t& command, zkEntity* ent, int frame) const;

    const zkDeclModelDef* modelDef;
    zkMD5Anim* md5Anims[ANIM_MAX_SYNCED_ANIMS];
    int numAnims;
    zkStr name;
    zkStr fullName;
    zkList<animFrameLookup_t> frameLookup;
    zkList<animFrameCommand_t> frameCommands;
    unsigned char flags;
    zkStr errorBuffer;
};

#endif
