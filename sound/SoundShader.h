#ifndef SOUND_SOUNDSHADER_H
#define SOUND_SOUNDSHADER_H

// A sound shader says what a named sound plays: its sample entries, the
// lead-ins that play before them, the playback parameters, a profanity
// bleep window and subtitle lines. The game module calls the shader's
// operations by slot, so their declared order below is a binary contract.

#include <cmath>

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"
#include "framework/decl/Decl.h"
#include "sound/Decibels.h"

class zkDeclManager;
class zkLexer;
class zkSoundSample;
class zkToken;

// Flag bits of soundParms_t::soundShaderFlags.
enum : int {
    SSF_PRIVATE = 0x1,
    SSF_ANTI_PRIVATE = 0x2,
    SSF_NO_OCCLUSION = 0x4,
    SSF_GLOBAL = 0x8,
    SSF_OMNIDIRECTIONAL = 0x10,
    SSF_LOOPING = 0x20,
    SSF_PLAY_ONCE = 0x40,
    SSF_UNCLAMPED = 0x80,
    SSF_NO_FLICKER = 0x100,
    SSF_NO_DUPS = 0x200,
    SSF_JAWFLAP = 0x400,
    SSF_MUSIC = 0x800,
    SSF_VO_FOR_PLAYER = 0x1000,
    SSF_VOICE_OVER = 0x2000,
    SSF_CAUSE_RUMBLE = 0x4000,
    SSF_CENTER = 0x8000,
    SSF_USE_DOPPLER = 0x20000,
    SSF_NO_RANDOM_START = 0x40000,
};

// Sound classes a world fades as a group.
enum : int {
    SC_NORMAL = 0,
    SC_VOICEDUCKER = 1,
    SC_SPIRIT = 2,
    SC_VOICE = 3,
    SC_MUSIC = 4,
    SOUND_MAX_CLASSES = 5,
};

// The playback parameters of a shader, an emitter, a channel or the game's
// per-entity override (where a zero field means "no override").
struct soundParms_t {
    float minDistance = 40.0f;  // metres
    float maxDistance = 400.0f;
    float volume = 1.0f;  // linear gain
    float shakes = 0.0f;
    int soundShaderFlags = 0;
    int soundClass = SC_NORMAL;
    int subtitleIndex = -1;
    int bleepEntry = 0;
    float bleepStart = 0.0f;  // seconds
    float bleepDuration = 0.0f;
    float frequencyShift = 1.0f;
    float wetLevel = 0.0f;
    float dryLevel = 1.0f;
};

static_assert(sizeof(soundParms_t) == 13 * 4);

// Linear gain of a level in decibels: 6 dB doubles, -60 dB and below is
// silence. Inline, as the emitter interface that both deliverables build
// uses it.
inline float SoundDbToScale(float decibels) {
    if (decibels <= SOUND_SILENT_DB) {
        return 0.0f;
    }
    return std::pow(2.0f, decibels / SOUND_DB_PER_DOUBLING);
}

class zkSoundShader : public zkDecl {
public:
    static constexpr int LIST_GRANULARITY = 16;
    // shakeData grows to the index given, so a stray number must not
    // allocate without bound.
    static constexpr int MAX_SHAKE_DATA_INDEX = 1023;

    zkSoundShader();
    ~zkSoundShader() override;                                        // 0
    bool SetDefaultSource() override;                                 // 1
    const char* DefaultDefinition() const override;                   // 2
    bool Parse(const char* text, int length) override;                // 3
    void FreeData() override {}                                       // 4
    size_t MemorySize() const override { return sizeof(*this); }      // 5
    void ListLine() const override;                                   // 6
    virtual bool IsVoForPlayer() const;                               // 8
    virtual float GetMinDistance() const;                             // 9
    virtual float GetMaxDistance() const;                             // 10
    virtual const zkSoundShader* GetAltSound() const;                 // 11
    virtual bool HasUnloadedSample() const;                           // 12
    virtual const soundParms_t* GetParms() const;                     // 13
    virtual int GetNumSounds() const;                                 // 14
    virtual const char* GetSoundName(int index) const;                // 15
    virtual float GetLengthSeconds() const;                           // 16

    int NumLeadins() const { return leadins.Num(); }
    int NumEntries() const { return entries.Num(); }
    zkSoundSample* Leadin(int index) const { return leadins[index]; }
    zkSoundSample* Entry(int index) const { return entries[index]; }
    int SpeakerBits() const { return speakerBits; }
    float LeadinVolume() const { return leadinVolume; }
    const zkList<zkStr>& ShakeData() const { return shakeData; }

private:
    void ResetToDefaults();
    bool ParseBody(zkLexer& lexer);
    // Keywords without arguments; true when the token was one.
    bool ApplySimpleKeyword(const zkToken& token);
    // Keywords with arguments: 1 when handled, 0 when not a keyword, -1 on failure.
    int ParseArgumentKeyword(zkLexer& lexer, const zkToken& token);
    bool ParseShakeData(zkLexer& lexer);
    bool ParseSoundClass(zkLexer& lexer);
    bool ParseSubtitle(zkLexer& lexer, const zkToken& token);
    void AddSample(zkList<zkSoundSample*>& list, const char* fileName);
    void PrintSampleLine(const zkSoundSample* sample, const char* kind) const;

    soundParms_t parms;
    int speakerBits = 0;
    const zkSoundShader* altSound = nullptr;
    float leadinVolume = 1.0f;
    zkList<zkSoundSample*> leadins;
    zkList<zkSoundSample*> entries;
    zkList<zkStr> shakeData;
};

// Registers decl type 3, "sound", with the manager; the start-up wiring
// hands this to the decl manager as a type owner.
void RegisterSoundShaderDeclType(zkDeclManager& manager);

#endif
