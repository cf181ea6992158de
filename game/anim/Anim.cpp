// The game's own layer over this code is game/specific/anim/Anim.cpp.

#include "game/anim/Anim.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "baselib/parse/Lexer.h"
#include "baselib/parse/Token.h"
#include "framework/DeclManager.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/anim/AnimListUtils.h"
#include "game/anim/DeclModelDef.h"
#include "game/anim/MD5Anim.h"
#include "game/gamesys/Event.h"
#include "game/script/Program.h"

namespace {

// Types have to be zero or more, because FindKeyword returns -1 for a miss and its callers test
// for >= 0.
struct keywordType_t {
    const char* keyword;
    int type;
};

// Sound commands: keyword, type; the channel is type - FC_SOUND except where run says otherwise.
const keywordType_t soundKeywords[] = {
    {"sound", FC_SOUND},
    {"sound_voice", FC_SOUND_VOICE},
    {"sound_voice2", FC_SOUND_VOICE2},
    {"sound_body", FC_SOUND_BODY},
    {"sound_body2", FC_SOUND_BODY2},
    {"sound_body3", FC_SOUND_BODY3},
    {"sound_weapon", FC_SOUND_WEAPON},
    {"sound_global", FC_SOUND_GLOBAL},
    {"sound_item", FC_SOUND_ITEM},
    {"sound_chatter", FC_SOUND_CHATTER},
};

// Commands without arguments.
const keywordType_t plainKeywords[] = {
    {"attack_end", FC_ENDATTACK},
    {"footstep", FC_FOOTSTEP},
    {"leftfoot", FC_LEFTFOOT},
    {"rightfoot", FC_RIGHTFOOT},
    {"enableEyeFocus", FC_ENABLE_EYE_FOCUS},
    {"disableEyeFocus", FC_DISABLE_EYE_FOCUS},
    {"disableGravity", FC_DISABLE_GRAVITY},
    {"enableGravity", FC_ENABLE_GRAVITY},
    {"jump", FC_JUMP},
    {"enableClip", FC_ENABLE_CLIP},
    {"disableClip", FC_DISABLE_CLIP},
    {"enableWalkIK", FC_ENABLE_WALK_IK},
    {"disableWalkIK", FC_DISABLE_WALK_IK},
};

// Commands whose one argument names an entity definition.
const keywordType_t entityDefKeywords[] = {
    {"melee", FC_MELEE},
    {"direct_damage", FC_DIRECTDAMAGE},
    {"attack_begin", FC_BEGINATTACK},
};

// Commands whose one argument is kept as text unchecked.
const keywordType_t textKeywords[] = {
    {"object_call", FC_SCRIPTFUNCTIONOBJECT},
    {"trigger", FC_TRIGGER},
    {"triggerSmokeParticle", FC_TRIGGER_SMOKE_PARTICLE},
};

int FindKeyword(const keywordType_t* table, int count, const zkStr& token) {
    for (int i = 0; i < count; i++) {
        if (token == table[i].keyword) {
            return table[i].type;
        }
    }
    return -1;
}

// Takes the row count from the array type, so a table can grow without a count to keep in step.
template <size_t N>
int FindKeyword(const keywordType_t (&table)[N], const zkStr& token) {
    return FindKeyword(table, static_cast<int>(N), token);
}

// A demo or video name goes into an engine command line: one plain word only.
bool IsPlainCommandWord(const char* text) {
    // A semicolon or line break would end the command and start another, and a quote would upset
    // its quoting, so "a;b" is refused at its second character. An empty name passes.
    for (const char* p = text; *p != '\0'; p++) {
        if (*p == ';' || *p == '"' || *p == '\n' || *p == '\r') {
            return false;
        }
    }
    return true;
}

// Only text and argList belong to a command; the function, skin and sound shader it may point to
// are left alone. Clearing the pointers makes a second call harmless, since deleting null does
// nothing.
void FreeCommand(animFrameCommand_t& fc) {
    delete fc.text;
    delete fc.argList;
    fc.text = nullptr;
    fc.argList = nullptr;
}

}  // namespace

zkAnim::zkAnim() : modelDef(nullptr), md5Anims{}, numAnims(0), flags(0) {}

// Copies another anim for a new owner: modelDef comes from the argument, not from the source. The
// MD5 anims are shared, so each gets a further reference, which ReleaseAnims gives back.
zkAnim::zkAnim(const zkDeclModelDef* modelDef, const zkAnim* anim)
    : modelDef(modelDef),
      md5Anims{},
      numAnims(anim->numAnims),
      name(anim->name),
      fullName(anim->fullName),
      frameLookup(anim->frameLookup),
      frameCommands(anim->frameCommands),
      flags(anim->flags) {
    for (int i = 0; i < numAnims; i++) {
        md5Anims[i] = anim->md5Anims[i];
        md5Anims[i]->IncreaseRefs();
    }
    // The list copy duplicated only the pointers. Each command needs its own text and argument
    // list, or the two destructors would delete the same objects.
    for (int i = 0; i < frameCommands.Num(); i++) {
        animFrameCommand_t& fc = frameCommands[i];
        fc.text = fc.text != nullptr ? new zkStr(*fc.text) : nullptr;
        fc.argList = fc.argList != nullptr ? new zkList<zkStr>(*fc.argList) : nullptr;
    }
}

zkAnim::~zkAnim() {
    ReleaseAnims();
    FreeFrameCommands();
}

// Gives back one reference for each slot in use and nulls it, so slots from numAnims up stay null.
// The accessors below rely on a null first slot to mean that there is no animation.
void zkAnim::ReleaseAnims() {
    for (int i = 0; i < numAnims; i++) {
        md5Anims[i]->DecreaseRefs();
        md5Anims[i] = nullptr;
    }
    numAnims = 0;
}

// The strings must be freed before the list that points to them is cleared. Clearing the lookup as
// well makes InsertFrameCommand build a new one, sized for the animation then in place.
void zkAnim::FreeFrameCommands() {
    for (int i = 0; i < frameCommands.Num(); i++) {
        FreeCommand(frameCommands[i]);
    }
    frameLookup.Clear();
    frameCommands.Clear();
}

// Replaces the whole content. num may not exceed ANIM_MAX_SYNCED_ANIMS, and the first num pointers
// must not be null, as each is referenced here. Frame commands are dropped because their frame
// numbers belong to the previous animation.
void zkAnim::SetAnim(const zkDeclModelDef* owner, const char* sourcename, const char* animname, int num,
                     zkMD5Anim* md5anims[ANIM_MAX_SYNCED_ANIMS]) {
    ReleaseAnims();
    modelDef = owner;
    numAnims = num;
    for (int i = 0; i < numAnims; i++) {
        md5Anims[i] = md5anims[i];
        md5Anims[i]->IncreaseRefs();
    }
    fullName = sourcename;
    name = animname;
    flags = 0;
    FreeFrameCommands();
}

// A number between numAnims and the maximum is accepted but finds an empty slot, so callers have
// to expect null for it too.
const zkMD5Anim* zkAnim::MD5Anim(int num) const {
    if (md5Anims[0] == nullptr || num < 0 || num >= ANIM_MAX_SYNCED_ANIMS) {
        return nullptr;
    }
    return md5Anims[num];
}

// The first synced anim alone supplies length, frame count and movement.
int zkAnim::Length() const { return md5Anims[0] != nullptr ? md5Anims[0]->Length() : 0; }

int zkAnim::NumFrames() const { return md5Anims[0] != nullptr ? md5Anims[0]->NumFrames() : 0; }

// Returns a reference, so the case without an animation hands out the global zero vector.
const zkVec3& zkAnim::TotalMovementDelta() const {
    return md5Anims[0] != nullptr ? md5Anims[0]->TotalMovementDelta() : vec3Zero;
}

// The returned text lives in errorBuffer and lasts until the next call on this anim. A non-null
// return is how the parse methods signal failure. Formatting goes through a local buffer, which
// cuts overlong messages and lets an argument point into errorBuffer itself.
const char* zkAnim::ErrorText(const char* fmt, ...) {
    char text[zkGameLocal::PRINT_BUFFER_SIZE];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    errorBuffer = text;
    return errorBuffer.c_str();
}

// Parses the rest of one line into a command for a frame and returns null on success or an error
// text. Frames count from 1 here and from 0 in the lookup, so frame 1 lands at index 0. An anim
// without frames refuses every number.
const char* zkAnim::AddFrameCommand(const zkDeclModelDef* owner, int framenum, zkLexer& src) {
    if (framenum < 1 || framenum > NumFrames()) {
        return ErrorText("Frame %d out of range", framenum);
    }
    zkToken token;
    if (!src.ReadTokenOnLine(&token)) {
        return ErrorText("Unexpected end of line");
    }
    animFrameCommand_t fc;
    const char* error = nullptr;
    zkStr extraError;
    // Apart from "call", the extra parser sees each word first, so a word it accepts never reaches
    // the built-in commands. It may accept a word and still fail, which it shows by filling
    // extraError.
    if (token.text != "call" && ParseExtraFrameCommand(token.text, fc, src, extraError)) {
        if (extraError.Length() > 0) {
            error = ErrorText("%s", extraError.c_str());
        }
    } else {
        error = ParseBuiltinCommand(owner, token.text, src, fc);
    }
    if (error != nullptr) {
        // A parser may fail before or after it allocated text, so text and argList have to be null
        // in a fresh command. The error message is held by the anim and outlives this.
        FreeCommand(fc);
        return error;
    }
    InsertFrameCommand(framenum - 1, fc);
    return nullptr;
}

// Commands of all frames lie in one list, in frame order, and each lookup entry gives its frame's
// first position and count. The list entry takes over the command's text and argList, so the
// caller must not free them afterwards.
void zkAnim::InsertFrameCommand(int frameIndex, const animFrameCommand_t& fc) {
    if (frameLookup.Num() == 0) {
        AnimSizeList(frameLookup, NumFrames());
    }
    // Inserting after the frame's last command keeps the order in which they were added. With
    // counts 1, 0, 2 and first positions 0, 1, 1, a command for index 1 goes to position 1, and
    // the last frame's first position moves to 2.
    const int index = frameLookup[frameIndex].firstCommand + frameLookup[frameIndex].num;
    frameCommands.Insert(fc, index);
    for (int i = frameIndex + 1; i < frameLookup.Num(); i++) {
        frameLookup[i].firstCommand++;
    }
    frameLookup[frameIndex].num++;
}

// Fills fc from the command word and its arguments. On an error fc may be half filled, and
// AddFrameCommand cleans it up.
const char* zkAnim::ParseBuiltinCommand(const zkDeclModelDef* owner, const zkStr& token, zkLexer& src,
                                        animFrameCommand_t& fc) {
    zkToken arg;
    if (FindKeyword(soundKeywords, token) >= 0) {
        return ParseSoundCommand(token, src, fc);
    }
    if (const int type = FindKeyword(plainKeywords, token); type >= 0) {
        fc.type = type;
        return nullptr;
    }
    if (const int type = FindKeyword(textKeywords, token); type >= 0) {
        if (!src.ReadTokenOnLine(&arg)) {
            return ErrorText("Unexpected end of line");
        }
        fc.type = type;
        fc.text = new zkStr(arg.text);
        return nullptr;
    }
    if (const int type = FindKeyword(entityDefKeywords, token); type >= 0) {
        if (!src.ReadTokenOnLine(&arg)) {
            return ErrorText("Unexpected end of line");
        }
        // The definition is looked up only to reject unknown names while loading; the command
        // keeps the name.
        if (gameLocal.FindEntityDef(arg.text.c_str(), false) == nullptr) {
            return ErrorText("Unknown entityDef '%s'", arg.text.c_str());
        }
        fc.type = type;
        fc.text = new zkStr(arg.text);
        return nullptr;
    }
    if (token == "call") {
        if (!src.ReadTokenOnLine(&arg)) {
            return ErrorText("Unexpected end of line");
        }
        fc.type = FC_SCRIPTFUNCTION;
        fc.function = gameLocal.program.FindFunction(arg.text.c_str());
        if (fc.function == nullptr) {
            return ErrorText("Function '%s' not found", arg.text.c_str());
        }
        return nullptr;
    }
    if (token == "event") {
        if (!src.ReadTokenOnLine(&arg)) {
            return ErrorText("Unexpected end of line");
        }
        const zkEventDef* ev = zkEventDef::FindEvent(arg.text.c_str());
        if (ev == nullptr) {
            return ErrorText("Event '%s' not found", arg.text.c_str());
        }
        // The command stores just the event's name and has no values to pass along.
        if (ev->GetNumArgs() != 0) {
            return ErrorText("Event '%s' has arguments", arg.text.c_str());
        }
        fc.type = FC_EVENTFUNCTION;
        fc.text = new zkStr(arg.text);
        return nullptr;
    }
    if (token == "skin") {
        if (!src.ReadTokenOnLine(&arg)) {
            return ErrorText("Unexpected end of line");
        }
        fc.type = FC_SKIN;
        // A null skin is a valid command here, so "none" must be handled before the lookup, where
        // null means an error.
        if (arg.text == "none") {
            fc.skin = nullptr;
            return nullptr;
        }
        fc.skin = declManager->FindSkin(arg.text.c_str(), true);
        if (fc.skin == nullptr) {
            return ErrorText("Skin '%s' not found", arg.text.c_str());
        }
        return nullptr;
    }
    if (token == "fx") {
        if (!src.ReadTokenOnLine(&arg)) {
            return ErrorText("Unexpected end of line");
        }
        if (declManager->FindType(DECL_FX, arg.text.c_str(), true) == nullptr) {
            return ErrorText("fx '%s' not found", arg.text.c_str());
        }
        fc.type = FC_FX;
        fc.text = new zkStr(arg.text);
        return nullptr;
    }
    if (token == "muzzle_flash") {
        if (!src.ReadTokenOnLine(&arg)) {
            return ErrorText("Unexpected end of line");
        }
        // An empty name is allowed and skips the joint check, unlike in the missile commands
        // below.
        if (arg.text.Length() > 0 && owner->FindJoint(arg.text.c_str()) == nullptr) {
            return ErrorText("Joint '%s' not found", arg.text.c_str());
        }
        fc.type = FC_MUZZLEFLASH;
        fc.text = new zkStr(arg.text);
        return nullptr;
    }
    if (token == "create_missile" || token == "launch_missile") {
        if (!src.ReadTokenOnLine(&arg)) {
            return ErrorText("Unexpected end of line");
        }
        if (owner->FindJoint(arg.text.c_str()) == nullptr) {
            return ErrorText("Joint '%s' not found", arg.text.c_str());
        }
        fc.type = token == "create_missile" ? FC_CREATEMISSILE : FC_LAUNCHMISSILE;
        fc.text = new zkStr(arg.text);
        return nullptr;
    }
    if (token == "fire_missile_at_target") {
        return ParseJointCommand(owner, src, fc);
    }
    if (token == "enableLegIK" || token == "disableLegIK") {
        if (!src.ReadTokenOnLine(&arg)) {
            return ErrorText("Unexpected end of line");
        }
        fc.type = token == "enableLegIK" ? FC_ENABLE_LEG_IK : FC_DISABLE_LEG_IK;
        // atoi gives 0 for text that is not a number, so such an argument selects index 0.
        fc.index = std::atoi(arg.text.c_str());
        return nullptr;
    }
    if (token == "recordDemo" || token == "aviGame") {
        fc.type = token == "recordDemo" ? FC_RECORDDEMO : FC_AVIGAME;
        // The name is optional: without one the command is still accepted and its text is left
        // unset.
        if (src.ReadTokenOnLine(&arg)) {
            if (!IsPlainCommandWord(arg.text.c_str())) {
                return ErrorText("Invalid name '%s' for '%s'", arg.text.c_str(), token.c_str());
            }
            fc.text = new zkStr(arg.text);
        }
        return nullptr;
    }
    return ErrorText("Unknown command '%s'", token.c_str());
}

// Leaves one of two forms: a "snd_" name kept in text for later, or a sound shader looked up now.
const char* zkAnim::ParseSoundCommand(const zkStr& token, zkLexer& src, animFrameCommand_t& fc) {
    zkToken arg;
    if (!src.ReadTokenOnLine(&arg)) {
        return ErrorText("Unexpected end of line");
    }
    fc.type = FindKeyword(soundKeywords, token);
    if (zkStr::CompareN(arg.text.c_str(), "snd_", 4) == 0) {
        fc.text = new zkStr(arg.text);  // resolved through the entity's spawn arguments when run
        return nullptr;
    }
    fc.soundShader = declManager->FindSoundShader(arg.text.c_str(), true);
    // A missing sound only warns and the command stays, whereas a missing skin, fx or joint
    // rejects the line.
    if (fc.soundShader == nullptr || SoundShaderIsDefaulted(fc.soundShader)) {
        gameLocal.Warning("Sound '%s' not found", arg.text.c_str());
    }
    return nullptr;
}

const char* zkAnim::ParseJointCommand(const zkDeclModelDef* owner, zkLexer& src, animFrameCommand_t& fc) {
    zkToken arg;
    if (!src.ReadTokenOnLine(&arg)) {
        return ErrorText("Unexpected end of line");
    }
    // Must be resolved before the next read, which overwrites arg. The joint is kept by number in
    // index, and the second argument goes unchecked into text.
    const modelJointInfo_t* joint = owner->FindJoint(arg.text.c_str());
    if (joint == nullptr) {
        return ErrorText("Joint '%s' not found", arg.text.c_str());
    }
    if (!src.ReadTokenOnLine(&arg)) {
        return ErrorText("Unexpected end of line");
    }
    fc.type = FC_FIREMISSILEATTARGET;
    fc.text = new zkStr(arg.text);
    fc.index = joint->num;
    return nullptr;
}

// Finds the earliest frame with a command of this type, and the first such command within it. The
// frame counts from 0, unlike the number AddFrameCommand takes. The pointer handed out leads into
// frameCommands, so it holds only until commands are added or freed. With no commands the lookup
// is empty and the result is -1 with a null command.
int zkAnim::FindFrameForFrameCommand(int framecommand, const animFrameCommand_t** command) const {
    if (command != nullptr) {
        *command = nullptr;
    }
    for (int frame = 0; frame < frameLookup.Num(); frame++) {
        const int first = frameLookup[frame].firstCommand;
        for (int i = first; i < first + frameLookup[frame].num; i++) {
            if (frameCommands[i].type == framecommand) {
                if (command != nullptr) {
                    *command = &frameCommands[i];
                }
                return frame;
            }
        }
    }
    return -1;
}
