// Sound shaders: parsing the declaration text, implicit shaders, the list
// line and the getters the emitters and the game module read.

#include "sound/SoundShader.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "baselib/core/SizeUnits.h"
#include "baselib/core/TimeUnits.h"
#include "baselib/math/Math.h"
#include "baselib/parse/Lexer.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/decl/types/DeclParseHelpers.h"
#include "sound/SoundCVars.h"
#include "sound/SoundSystemLocal.h"
#include "sound/SoundWorldLocal.h"

namespace {

// This is also the start of the combat prefix, so ParseSubtitle has to test for the longer one
// first.
constexpr const char* SUBTITLE_PREFIX = "subtitle";
constexpr const char* COMBAT_SUBTITLE_PREFIX = "subtitlecombat";
constexpr int MAX_COMBAT_SUBTITLE = 4;
// Combat subtitles 1 to 4 use channel numbers 4 to 7.
constexpr int COMBAT_CHANNEL_OFFSET = 3;
// Longer suffixes cannot name a valid channel; they are refused before the
// number could overflow.
constexpr int MAX_SUBTITLE_DIGITS = 9;

// Pairs a keyword with a value. The value is a bit to or in for the flag and speaker tables, but a
// plain class number in the sound class table.
struct flagKeyword_t {
    const char* word;
    int flag;
};

// Two words may share a bit: noPortalFlow acts as no_occlusion, and omniwhenclose as
// omnidirectional.
const flagKeyword_t FLAG_KEYWORDS[] = {
    {"useDoppler", SSF_USE_DOPPLER},       {"noRandomStart", SSF_NO_RANDOM_START},
    {"voForPlayer", SSF_VO_FOR_PLAYER},    {"causeRumble", SSF_CAUSE_RUMBLE},
    {"center", SSF_CENTER},                {"no_dups", SSF_NO_DUPS},
    {"no_flicker", SSF_NO_FLICKER},        {"looping", SSF_LOOPING},
    {"no_occlusion", SSF_NO_OCCLUSION},    {"noPortalFlow", SSF_NO_OCCLUSION},
    {"private", SSF_PRIVATE},              {"antiPrivate", SSF_ANTI_PRIVATE},
    {"playonce", SSF_PLAY_ONCE},           {"global", SSF_GLOBAL},
    {"unclamped", SSF_UNCLAMPED},          {"omnidirectional", SSF_OMNIDIRECTIONAL},
    {"omniwhenclose", SSF_OMNIDIRECTIONAL}, {"jawflap", SSF_JAWFLAP},
};

const flagKeyword_t SPEAKER_KEYWORDS[] = {
    {"mask_left", 0x1},     {"mask_right", 0x2},     {"mask_center", 0x4},
    {"mask_lfe", 0x8},      {"mask_backleft", 0x10}, {"mask_backright", 0x20},
};

// Accepted without effect. A word missing from here would fall through to ParseBody's last case
// and be added as a sample, "ordered" becoming "ordered.wav".
const char* const IGNORED_KEYWORDS[] = {"frequentlyUsed", "ordered", "plain", "onDemand"};

const flagKeyword_t SOUND_CLASS_NAMES[] = {
    {"SC_NORMAL", SC_NORMAL},     {"SC_VOICEDUCKER", SC_VOICEDUCKER}, {"SC_SPIRIT", SC_SPIRIT},
    {"SC_SPIRITWALK", SC_SPIRIT}, {"SC_VOICE", SC_VOICE},             {"SC_MUSIC", SC_MUSIC},
};

bool HasPrefixNoCase(const char* text, const char* prefix) {
    return zkStr::CompareNoCaseN(text, prefix, static_cast<int>(std::strlen(prefix))) == 0;
}

// Sample folders whose names set flags on the shader that plays them.
int FlagsOfSampleName(const char* fileName) {
    zkStr name = fileName;
    name.ToForwardSlashes();
    if (HasPrefixNoCase(name.c_str(), "sound/vo/") || HasPrefixNoCase(name.c_str(), "sound/guis/")) {
        return SSF_JAWFLAP | SSF_VOICE_OVER;
    }
    if (HasPrefixNoCase(name.c_str(), "sound/musical/")) {
        return SSF_MUSIC;
    }
    return 0;
}

zkDecl* AllocSoundShader() {
    return new zkSoundShader;
}

}  // namespace

void RegisterSoundShaderDeclType(zkDeclManager& manager) {
    manager.RegisterDeclType("sound", DECL_SOUND, AllocSoundShader);
}

zkSoundShader::zkSoundShader() {
    leadins.SetGranularity(LIST_GRANULARITY);
    entries.SetGranularity(LIST_GRANULARITY);
}

zkSoundShader::~zkSoundShader() {
    leadins.Clear();
    entries.Clear();
    shakeData.Clear();
}

const char* zkSoundShader::DefaultDefinition() const {
    return "{\n\t_default.wav\n}";
}

// Builds a declaration for a shader that has none, playing the file of its own name: a shader
// called sound/door gets the single entry sound/door.wav. The text uses the syntax ParseBody
// reads, so the usual sample handling, folder flags included, applies to it.
bool zkSoundShader::SetDefaultSource() {
    zkStr fileName = GetName();
    fileName.AddDefaultExtension(".wav");
    char text[IMPLICIT_TEXT_SIZE];
    std::snprintf(text, sizeof(text), "sound %s // IMPLICITLY GENERATED\n{\n%s\n}\n", GetName(), fileName.c_str());
    base->SetText(text);
    return true;
}

// A body that fails to parse may have filled some fields already, so the shader is turned into the
// default one and false is returned.
bool zkSoundShader::Parse(const char* text, int length) {
    // A demo being recorded must declare the shader again on playback.
    if (zkSoundWorld* playing = soundSystemLocal.GetPlayingSoundWorld()) {
        static_cast<zkSoundWorldLocal*>(playing)->WritePlayShaderToDemo(this);
    }
    zkLexer lexer(DECL_LEXER_FLAGS);
    DeclBeginParse(lexer, *this, text, length);
    if (!ParseBody(lexer)) {
        MakeDefault();
        return false;
    }
    return true;
}

// ParseBody calls this first because flags, speaker bits and lists only accumulate while parsing;
// without it a second parse would add to the results of the first.
void zkSoundShader::ResetToDefaults() {
    parms = soundParms_t();
    speakerBits = 0;
    altSound = nullptr;
    leadinVolume = 1.0f;
    leadins.Clear();
    entries.Clear();
    shakeData.Clear();
}

// Each token is offered to the plain keywords, then to those with arguments, and what neither
// takes is a sample file name. A misspelt keyword therefore raises no error here but becomes an
// entry. Text that ends before the closing brace fails.
bool zkSoundShader::ParseBody(zkLexer& lexer) {
    ResetToDefaults();
    zkToken token;
    if (!lexer.ReadToken(&token)) {
        return false;
    }
    while (token.text != "}") {
        if (!ApplySimpleKeyword(token)) {
            // Negative means malformed arguments and ends the parse, 0 means the token is no
            // keyword, and 1 means it was consumed along with its arguments.
            const int handled = ParseArgumentKeyword(lexer, token);
            if (handled < 0) {
                return false;
            }
            if (handled == 0) {
                AddSample(entries, token.text.c_str());
            }
        }
        if (!lexer.ReadToken(&token)) {
            return false;
        }
    }
    return true;
}

// Handles words that stand alone. True means the token is used up; false leaves it for
// ParseArgumentKeyword.
bool zkSoundShader::ApplySimpleKeyword(const zkToken& token) {
    for (const flagKeyword_t& keyword : FLAG_KEYWORDS) {
        if (DeclIsWord(token, keyword.word)) {
            parms.soundShaderFlags |= keyword.flag;
            return true;
        }
    }
    for (const flagKeyword_t& keyword : SPEAKER_KEYWORDS) {
        if (DeclIsWord(token, keyword.word)) {
            speakerBits |= keyword.flag;
            return true;
        }
    }
    for (const char* word : IGNORED_KEYWORDS) {
        if (DeclIsWord(token, word)) {
            return true;
        }
    }
    // Matches by prefix, so longer words that begin this way count too. It sets the same two
    // levels as the reverb keyword, and whichever comes later in the text wins.
    if (HasPrefixNoCase(token.text.c_str(), "noreverb")) {
        parms.wetLevel = 0.0f;
        parms.dryLevel = 1.0f;
        return true;
    }
    if (DeclIsWord(token, "no_shakes")) {
        parms.shakes = 0.0f;
        return true;
    }
    return false;
}

// Reads the arguments straight from the lexer, so every branch must consume exactly what belongs
// to its keyword. A leftover token would be taken by ParseBody as the next keyword or as a sample
// name.
int zkSoundShader::ParseArgumentKeyword(zkLexer& lexer, const zkToken& token) {
    zkToken value;
    if (DeclIsWord(token, "minSamples")) {
        // The number is read only to move past it.
        lexer.ParseInt();
    } else if (DeclIsWord(token, "description")) {
        // Limited to the same line, so a description without text does not swallow the first word
        // of the next line.
        lexer.ReadTokenOnLine(&value);
    } else if (DeclIsWord(token, "mindistance")) {
        parms.minDistance = lexer.ParseFloat();
    } else if (DeclIsWord(token, "maxdistance")) {
        parms.maxDistance = lexer.ParseFloat();
    } else if (DeclIsWord(token, "frequencyshift")) {
        // The range is reduced to its midpoint: -2 and 4 give 1. The low value is read in its own
        // statement because the order of two reads within one expression is not fixed.
        const float low = lexer.ParseFloat();
        DeclExpectComma(lexer);
        parms.frequencyShift = (low + lexer.ParseFloat()) * 0.5f;
    } else if (DeclIsWord(token, "volumeDb") || DeclIsWord(token, "volume")) {
        // Only levels below -60 dB are silent here; the mixer's scale also
        // silences -60 dB itself.
        parms.volume = DecibelsToScale(lexer.ParseFloat());
    } else if (DeclIsWord(token, "shakeData")) {
        return ParseShakeData(lexer) ? 1 : -1;
    } else if (DeclIsWord(token, "shakes")) {
        // A word that is no number is given back; at the end of the text there is none to give.
        const bool read = lexer.ReadToken(&value);
        if (read && value.type == TokenType_Number) {
            parms.shakes = static_cast<float>(value.GetFloatValue());
        } else {
            if (read) {
                lexer.UnreadToken(&value);
            }
            // The keyword alone means full strength. In "shakes looping" the second word is given
            // back, shakes becomes 1, and looping is then parsed as its own flag.
            parms.shakes = 1.0f;
        }
    } else if (DeclIsWord(token, "reverb")) {
        parms.wetLevel = lexer.ParseFloat();
        // A missing comma here fails the whole declaration, whereas the result of the comma check
        // for frequencyshift is not looked at.
        if (!lexer.ExpectTokenString(",")) {
            return -1;
        }
        parms.dryLevel = lexer.ParseFloat();
    } else if (DeclIsWord(token, "leadinVolume")) {
        leadinVolume = lexer.ParseFloat();
    } else if (DeclIsWord(token, "soundClass")) {
        return ParseSoundClass(lexer) ? 1 : -1;
    } else if (DeclIsWord(token, "altSound")) {
        if (!lexer.ReadToken(&value)) {
            return -1;
        }
        altSound = declManager->FindSoundShader(value.text.c_str(), true);
    } else if (DeclIsWord(token, "if")) {
        // The condition is not evaluated: the rest of its line is dropped and the following lines
        // are parsed as usual.
        lexer.SkipRestOfLine();
    } else if (DeclIsWord(token, "bleep")) {
        parms.bleepEntry = lexer.ParseInt();
        parms.bleepStart = lexer.ParseFloat();
        parms.bleepDuration = lexer.ParseFloat();
    } else if (HasPrefixNoCase(token.text.c_str(), SUBTITLE_PREFIX)) {
        return ParseSubtitle(lexer, token) ? 1 : -1;
    } else if (DeclIsWord(token, "leadin")) {
        if (!lexer.ReadToken(&value)) {
            lexer.Warning("Expected sound after leadin");
            return -1;
        }
        AddSample(leadins, value.text.c_str());
    } else {
        return 0;
    }
    return 1;
}

// Takes an index and a string. False is returned only when the string is missing; an index out of
// range costs a warning and that one item.
bool zkSoundShader::ParseShakeData(zkLexer& lexer) {
    const int index = lexer.ParseInt();
    zkToken value;
    // Read before the index is checked, so that a refused item is still consumed whole and its
    // string is not mistaken for a sample name.
    if (!lexer.ReadToken(&value)) {
        return false;
    }
    if (index < 0 || index > MAX_SHAKE_DATA_INDEX) {
        lexer.Warning("shakeData index out of range");
        return true;
    }
    // Gaps are filled with empty strings: index 2 on an empty list grows it to three elements,
    // with 0 and 1 empty. A repeated index replaces the earlier string.
    while (shakeData.Num() <= index) {
        shakeData.Append(zkStr());
    }
    shakeData[index] = value.text;
    return true;
}

// Accepts a number or one of the class names. An unknown name only warns and leaves the class at
// SC_NORMAL, while a number out of range fails the declaration.
bool zkSoundShader::ParseSoundClass(zkLexer& lexer) {
    zkToken value;
    if (!lexer.ReadToken(&value)) {
        return false;
    }
    int soundClass = SC_NORMAL;
    if (value.type == TokenType_Number) {
        soundClass = value.GetIntValue();
    } else {
        bool known = false;
        for (const flagKeyword_t& name : SOUND_CLASS_NAMES) {
            if (DeclIsWord(value, name.word)) {
                soundClass = name.flag;
                known = true;
            }
        }
        if (!known) {
            lexer.Warning("Unknown soundClass value '%s'", value.text.c_str());
        }
    }
    // Names and numbers both pass through this check, so the stored class is always at least
    // SC_NORMAL and below SOUND_MAX_CLASSES.
    if (soundClass < SC_NORMAL || soundClass >= SOUND_MAX_CLASSES) {
        lexer.Warning("SoundClass out of range");
        return false;
    }
    parms.soundClass = soundClass;
    return true;
}

// The word gives the channel: subtitle is 1, subtitle12 is 12, and subtitlecombat2 is 2 + 3 = 5. A
// delay and the line of text follow. Any failure returns false, which makes Parse fall back to the
// default shader.
bool zkSoundShader::ParseSubtitle(zkLexer& lexer, const zkToken& token) {
    const char* text = token.text.c_str();
    const bool combat = HasPrefixNoCase(text, COMBAT_SUBTITLE_PREFIX);
    const char* suffix = text + std::strlen(combat ? COMBAT_SUBTITLE_PREFIX : SUBTITLE_PREFIX);
    int number = 1;
    if (*suffix != '\0') {
        number = 0;
        for (const char* c = suffix; *c != '\0'; c++) {
            // The tenth digit is refused, so the largest number that can be built is 999999999,
            // which fits an int.
            if (*c < '0' || *c > '9' || c - suffix >= MAX_SUBTITLE_DIGITS) {
                lexer.Warning("Subtitle token '%s' has an invalid channel suffix", text);
                return false;
            }
            number = number * 10 + (*c - '0');
        }
    }
    // Only a suffix made up of zeros gets here with a number below 1, since a sign is already
    // refused as a non-digit.
    if (number < 1) {
        lexer.Warning("Subtitle index %d out of range in '%s' (expected >= 1)", number, text);
        return false;
    }
    if (combat && number > MAX_COMBAT_SUBTITLE) {
        lexer.Warning("Combat subtitle index %d out of range in '%s' (expected 1..4)", number, text);
        return false;
    }
    const int channel = combat ? number + COMBAT_CHANNEL_OFFSET : number;

    zkToken delayToken;
    if (!lexer.ReadToken(&delayToken)) {
        lexer.Warning("Missing subtitle delay value");
        return false;
    }
    zkToken line;
    if (!lexer.ReadToken(&line)) {
        lexer.Warning("Missing subtitle string token");
        return false;
    }
    // A delay token that is not a number is still consumed and counts as 0.
    const float delay = delayToken.type == TokenType_Number ? static_cast<float>(delayToken.GetFloatValue()) : 0.0f;
    // The table is looked up by the shader's name, so several subtitle lines in one declaration go
    // to the same table, told apart by channel.
    const int table = soundSystemLocal.FindOrAddNamedTable(GetName());
    soundSystemLocal.BuildNamedTable(table, channel, line.text.c_str(), delay, channel);
    parms.subtitleIndex = table;
    return true;
}

// Shared by lead-ins and entries. A name without an extension gets .wav, while one that has an
// extension keeps it.
void zkSoundShader::AddSample(zkList<zkSoundSample*>& list, const char* fileName) {
    zkStr name = fileName;
    zkStr extension;
    name.GetFileExtension(extension);
    if (extension.Length() == 0) {
        name += ".wav";
    }
    // Set before the limit is checked, so a sample that is then left out still contributes its
    // folder's flags.
    parms.soundShaderFlags |= FlagsOfSampleName(name.c_str());
    const int limit = s_maxSamples.GetInteger();
    // A negative limit keeps no samples and 0 means no limit. A positive one applies to each list
    // by itself: with 2, a shader keeps its first two lead-ins and its first two entries.
    if (limit < 0 || (limit > 0 && list.Num() >= limit)) {
        return;
    }
    list.Append(soundSystemLocal.FindOrLoadSample(name.c_str()));
}

void zkSoundShader::PrintSampleLine(const zkSoundSample* sample, const char* kind) const {
    if (sample != nullptr) {
        common->Printf("      %5dms %4dKb %s%s\n", sample->LengthMs(), sample->dataBytes / BYTES_PER_KB, kind,
                       sample->name.c_str());
    }
}

void zkSoundShader::ListLine() const {
    common->Printf("%4i: %s\n", GetIndex(), GetName());
    for (int i = 0; i < leadins.Num(); i++) {
        PrintSampleLine(leadins[i], "leadin ");
    }
    for (int i = 0; i < entries.Num(); i++) {
        PrintSampleLine(entries[i], "");
    }
}

bool zkSoundShader::IsVoForPlayer() const {
    return (parms.soundShaderFlags & SSF_VO_FOR_PLAYER) != 0;
}

float zkSoundShader::GetMinDistance() const {
    return parms.minDistance;
}

float zkSoundShader::GetMaxDistance() const {
    return parms.maxDistance;
}

const zkSoundShader* zkSoundShader::GetAltSound() const {
    return altSound;
}

// Looks through both lists and passes over null elements; a shader without samples answers false.
bool zkSoundShader::HasUnloadedSample() const {
    for (const zkList<zkSoundSample*>* list : {&leadins, &entries}) {
        for (int i = 0; i < list->Num(); i++) {
            if ((*list)[i] != nullptr && !(*list)[i]->HasFileData()) {
                return true;
            }
        }
    }
    return false;
}

// Points at the shader's own block rather than a copy, so parsing the shader again changes what a
// holder of the pointer sees.
const soundParms_t* zkSoundShader::GetParms() const {
    return &parms;
}

int zkSoundShader::GetNumSounds() const {
    return leadins.Num() + entries.Num();
}

// One index runs over the lead-ins and then the entries, matching GetNumSounds: with 2 lead-ins
// and 3 entries, index 3 is entries[1]. An index outside both lists, negative ones included, gives
// an empty string.
const char* zkSoundShader::GetSoundName(int index) const {
    if (index >= 0 && index < leadins.Num()) {
        return leadins[index]->name.c_str();
    }
    index -= leadins.Num();
    if (index >= 0 && index < entries.Num()) {
        return entries[index]->name.c_str();
    }
    return "";
}

// The longest single sample, not a lead-in and entry added together: 500 ms and 2000 ms give 2
// seconds. Without samples the result is 0.
float zkSoundShader::GetLengthSeconds() const {
    int longest = 0;
    for (const zkList<zkSoundSample*>* list : {&leadins, &entries}) {
        for (int i = 0; i < list->Num(); i++) {
            if ((*list)[i] != nullptr && (*list)[i]->LengthMs() > longest) {
                longest = (*list)[i]->LengthMs();
            }
        }
    }
    return static_cast<float>(longest) * MS_TO_SECONDS;
}
