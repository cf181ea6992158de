#ifndef GAME_ANIM_ANIMTYPES_H
#define GAME_ANIM_ANIMTYPES_H

// Records and limits shared by the animation classes: the per-joint layout
// of an md5anim file, the frame pair a time turns into, the channels of an
// animator and the caps that keep hostile files from sizing buffers.

#include <cstdint>

class zkStr;
struct scriptFunction_t;
using zkScriptFunction = scriptFunction_t;
class zkSoundShader;
class zkDeclSkin;
template <class T>
class zkList;

// Animator channels; every channel has ANIM_BLENDS_PER_CHANNEL blend slots.
enum animChannel_t : int {
    ANIMCHANNEL_ALL = 0,
    ANIMCHANNEL_TORSO = 1,
    ANIMCHANNEL_LEGS = 2,
    ANIMCHANNEL_HEAD = 3,
    ANIMCHANNEL_EYELIDS = 4,
};
constexpr int ANIM_NUM_CHANNELS = 5;
constexpr int ANIM_BLENDS_PER_CHANNEL = 3;
constexpr int ANIM_MAX_SYNCED_ANIMS = 3;
// Frame numbers become times at this rate whatever rate a file declares.
constexpr int ANIM_FRAME_RATE = 24;
constexpr int ANIM_DEFAULT_FRAME_RATE = 24;

// Caps on what a file may ask for. The joint cap also bounds the scratch
// poses, which are sized by the joint count of a file or a mesh.
constexpr int ANIM_MAX_JOINTS = 4096;
constexpr int ANIM_MAX_FRAMES = 1 << 20;
constexpr int64_t ANIM_MAX_COMPONENT_FLOATS = int64_t(1) << 24;

// Bits of animJointInfo_t::animBits: one float per set bit, in this order.
enum animComponentBit_t : int {
    ANIM_TX = 1,
    ANIM_TY = 2,
    ANIM_TZ = 4,
    ANIM_QX = 8,
    ANIM_QY = 16,
    ANIM_QZ = 32,
};
constexpr int ANIM_TRANSLATION_BITS = ANIM_TX | ANIM_TY | ANIM_TZ;
constexpr int ANIM_ROTATION_BITS = ANIM_QX | ANIM_QY | ANIM_QZ;
constexpr int ANIM_ALL_BITS = ANIM_TRANSLATION_BITS | ANIM_ROTATION_BITS;

// Bits of the flags byte of an anim, set by the model definition's keywords.
enum animFlag_t : unsigned char {
    ANIMFLAG_PREVENT_IDLE_OVERRIDE = 0x1,  // "prevent_idle_override": read by actors
    ANIMFLAG_RANDOM_CYCLE_START = 0x2,     // "random_cycle_start": cycling starts at a random point
    ANIMFLAG_AI_NO_TURN = 0x4,             // "ai_no_turn": read by the AI
    ANIMFLAG_ANIM_TURN = 0x8,              // "anim_turn": the root's rotation is turning motion
};

struct animJointInfo_t {
    int nameIndex;       // in the animation manager's joint-name table
    int parentNum;       // -1 for the root
    int animBits;        // animComponentBit_t
    int firstComponent;  // of the joint's floats within a frame
};

struct animFrameBlend_t {
    int cycleCount;      // complete passes before the time
    int frame1;
    int frame2;
    float frame1Weight;  // 1 - fraction
    float fraction;      // weight of frame2
};

struct animFrameLookup_t {
    int num;             // commands of the frame
    int firstCommand;    // index of its first command
};

// Frame command types; 16..33 and 40 belong to the game's own anim class.
enum frameCommandType_t : int {
    FC_SCRIPTFUNCTION = 0,
    FC_SCRIPTFUNCTIONOBJECT = 1,
    FC_EVENTFUNCTION = 2,
    FC_SOUND = 3,
    FC_SOUND_VOICE = 4,
    FC_SOUND_VOICE2 = 5,
    FC_SOUND_BODY = 6,
    FC_SOUND_BODY2 = 7,
    FC_SOUND_BODY3 = 8,
    FC_SOUND_WEAPON = 9,
    FC_SOUND_ITEM = 10,
    FC_SOUND_GLOBAL = 11,
    FC_SOUND_CHATTER = 12,
    FC_SKIN = 13,
    FC_TRIGGER = 14,
    FC_TRIGGER_SMOKE_PARTICLE = 15,
    FC_MELEE = 34,
    FC_DIRECTDAMAGE = 35,
    FC_BEGINATTACK = 36,
    FC_ENDATTACK = 37,
    FC_MUZZLEFLASH = 38,
    FC_CREATEMISSILE = 39,
    FC_LAUNCHMISSILE = 40,
    FC_FIREMISSILEATTARGET = 41,
    FC_FOOTSTEP = 42,
    FC_LEFTFOOT = 43,
    FC_RIGHTFOOT = 44,
    FC_ENABLE_EYE_FOCUS = 45,
    FC_DISABLE_EYE_FOCUS = 46,
    FC_FX = 47,
    FC_DISABLE_GRAVITY = 48,
    FC_ENABLE_GRAVITY = 49,
    FC_JUMP = 50,
    FC_ENABLE_CLIP = 51,
    FC_DISABLE_CLIP = 52,
    FC_ENABLE_WALK_IK = 53,
    FC_DISABLE_WALK_IK = 54,
    FC_ENABLE_LEG_IK = 55,
    FC_DISABLE_LEG_IK = 56,
    FC_RECORDDEMO = 57,
    FC_AVIGAME = 58,
};

struct animFrameCommand_t {
    int type = 0;                          // frameCommandType_t or a game-specific type
    zkStr* text = nullptr;                 // owned; the string argument
    zkList<zkStr>* argList = nullptr;      // owned; further words (game-specific types)
    // The one value slot the types share.
    const zkScriptFunction* function = nullptr;
    const zkSoundShader* soundShader = nullptr;
    const zkDeclSkin* skin = nullptr;
    int index = 0;                         // joint number or leg number
};

extern const char* const animChannelNames[ANIM_NUM_CHANNELS];

#endif
