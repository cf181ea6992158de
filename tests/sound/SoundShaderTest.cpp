// Sound shaders: keywords, decibels, subtitles, sample limits, lead-ins,
// implicit shaders, the getters, the list line and the interface slots.

#include <cmath>

#include "framework/decl/DeclManagerLocal.h"
#include "sound/SoundShader.h"
#include "tests/sound/SoundFixture.h"
#include "tests/support/VtableIndex.h"

namespace {

// A rate whose hundredth divides it, so lengths come out in whole milliseconds.
constexpr uint32_t RATE = 44100;

// Tests either declare their own files and text with Declare, or give just the inside of one
// shader to Body, which starts afresh at each call. The decl manager is not started in SetUp,
// because files and console variables have to be in place before the shaders are parsed.
class SoundShaders : public SoundTest {
protected:
    // Looks the decl up without parsing it, since a parse can drop the text that is to be read.
    // The buffer has one byte more than the text for the terminator, which is then removed. The
    // decl must exist, as the record is not checked.
    static std::string DeclText(const char* name) {
        const zkDeclLocal* record = declManagerLocal.FindTypeWithoutParsing(DECL_SOUND, name, false);
        std::string text(static_cast<size_t>(record->GetTextLength()) + 1, '\0');
        record->GetText(text.data());
        text.pop_back();
        return text;
    }
    // This also runs after tests that never started the decl manager, so Shutdown has to accept
    // that.
    void TearDown() override {
        declManagerLocal.Shutdown();
        SoundTest::TearDown();
    }
    // A mono WAV of the given length.
    void AddWav(const std::string& path, int lengthMs) {
        AddFile(path, PcmWav(std::vector<int16_t>(RATE * static_cast<uint32_t>(lengthMs) / 1000, 100), 1, RATE));
    }
    // Declares the shaders and starts the decl manager.
    void Declare(const std::string& text) {
        AddFile("sound/test.sndshd", text);
        declManagerLocal.Init();
    }
    const zkSoundShader* Shader(const char* name) { return declManagerLocal.FindSoundShader(name, true); }
    // A shader named "s" with the given body.
    const zkSoundShader* Body(const std::string& body) {
        declManagerLocal.Shutdown();
        TestHost().fileSystem.Clear();
        TestHost().common.Clear();
        // The closing brace gets its own line, so a body may end in a word that swallows the rest
        // of its line.
        Declare("sound s {\n" + body + "\n}\n");
        return Shader("s");
    }
};

TEST_F(SoundShaders, DecibelsDoubleEverySixAndSilenceAtMinusSixty) {
    // The scale is 2 to the power of decibels / 6: 12 gives 4, and -54 gives 1/512. By that rule
    // -60 would give 1/1024, but the function already returns 0 there.
    const struct {
        float decibels;
        float scale;
    } cases[] = {{6.0f, 2.0f}, {0.0f, 1.0f}, {-6.0f, 0.5f}, {12.0f, 4.0f}, {-54.0f, 1.0f / 512.0f},
                 {-60.0f, 0.0f}, {-70.0f, 0.0f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(SoundDbToScale(c.decibels), c.scale) << c.decibels;
    }
}

TEST_F(SoundShaders, KeywordsSetTheirParameters) {
    // The member pointer lets one table check different fields. Where a body has two keywords for
    // the same value the later one wins: "shakes 0.5 no_shakes" ends at 0. Of the two reverb
    // numbers the first is the wet level and the second the dry level.
    const struct {
        const char* body;
        float soundParms_t::*field;
        float value;
    } cases[] = {
        {"volume -70", &soundParms_t::volume, 0.0f},
        {"volume -60", &soundParms_t::volume, 1.0f / 1024.0f},  // only levels below -60 dB are silent
        {"volume 6", &soundParms_t::volume, 2.0f},
        {"volumeDb -6", &soundParms_t::volume, 0.5f},
        {"frequencyshift 0.8, 1.2", &soundParms_t::frequencyShift, 1.0f},
        {"mindistance 2 maxdistance 11", &soundParms_t::maxDistance, 11.0f},
        {"mindistance 2", &soundParms_t::minDistance, 2.0f},
        {"shakes 0.25", &soundParms_t::shakes, 0.25f},
        {"shakes looping", &soundParms_t::shakes, 1.0f},
        {"shakes 0.5 no_shakes", &soundParms_t::shakes, 0.0f},
        {"reverb 0.3, 0.7", &soundParms_t::wetLevel, 0.3f},
        {"reverb 0.3, 0.7", &soundParms_t::dryLevel, 0.7f},
        {"reverb 0.3, 0.7 noreverbPlease", &soundParms_t::wetLevel, 0.0f},
        {"bleep 1 0.5 0.25", &soundParms_t::bleepDuration, 0.25f},
    };
    for (const auto& c : cases) {
        const zkSoundShader* shader = Body(c.body);
        // A failed body would be replaced by the default shader, whose values could match by
        // chance, so the state is checked along with the value.
        EXPECT_EQ(shader->GetState(), DS_PARSED) << c.body;
        EXPECT_FLOAT_EQ(shader->GetParms()->*c.field, c.value) << c.body;
    }
    // The word after "shakes" that is no number is read again as a keyword.
    EXPECT_NE(Body("shakes looping")->GetParms()->soundShaderFlags & SSF_LOOPING, 0);
    const soundParms_t* bleep = Body("bleep 1 0.5 0.25")->GetParms();
    // The numbers after "bleep" are entry, start and duration, in that order.
    EXPECT_EQ(bleep->bleepEntry, 1);
    EXPECT_FLOAT_EQ(bleep->bleepStart, 0.5f);
}

TEST_F(SoundShaders, FlagKeywordsSetTheirBitsAndSpeakerMasksStayApart) {
    const zkSoundShader* shader = Body(
        "private antiPrivate noPortalFlow global omniwhenclose LOOPING playonce unclamped no_flicker no_dups jawflap "
        "voForPlayer causeRumble center useDoppler noRandomStart shakes looping mask_left mask_lfe mask_backright "
        "ordered plain onDemand frequentlyUsed minSamples 3 description \"a door\"\nif $x > 3 ignored words\n");
    EXPECT_EQ(shader->GetState(), DS_PARSED);
    // The whole value is compared, so a bit too many fails as well as a missing one.
    EXPECT_EQ(shader->GetParms()->soundShaderFlags, 0x6D7FF);
    // The three masks give 0x29 in a value of their own, apart from the flags above.
    EXPECT_EQ(shader->SpeakerBits(), 0x1 | 0x8 | 0x20);
    EXPECT_TRUE(shader->IsVoForPlayer());
    // Nothing but keywords: no file names slipped into the entries.
    EXPECT_EQ(shader->GetNumSounds(), 0);
    EXPECT_FALSE(Body("looping")->IsVoForPlayer());
}

TEST_F(SoundShaders, SoundClassesByNameOrNumber) {
    const struct {
        const char* body;
        int soundClass;
        zkDeclState state;
    } cases[] = {
        {"soundClass SC_MUSIC", SC_MUSIC, DS_PARSED},
        {"soundClass sc_spiritwalk", SC_SPIRIT, DS_PARSED},
        {"soundClass 3", SC_VOICE, DS_PARSED},
        {"soundClass SC_LOUD", SC_NORMAL, DS_PARSED},
        {"soundClass 5", SC_NORMAL, DS_DEFAULTED},
    };
    for (const auto& c : cases) {
        const zkSoundShader* shader = Body(c.body);
        EXPECT_EQ(shader->GetState(), c.state) << c.body;
        EXPECT_EQ(shader->GetParms()->soundClass, c.soundClass) << c.body;
    }
    // Each Body call clears the log, so the two bodies are parsed again to look at their warnings
    // one by one.
    Body("soundClass SC_LOUD");
    EXPECT_TRUE(Warned("Unknown soundClass value 'SC_LOUD'"));
    Body("soundClass 5");
    EXPECT_TRUE(Warned("SoundClass out of range"));
}

TEST_F(SoundShaders, SubtitleTokensPickTheirChannel) {
    const struct {
        const char* token;
        int channel;  // 0: the declaration fails
        const char* warning;
    } cases[] = {
        {"subtitle", 1, nullptr},
        {"subtitlecombat", 4, nullptr},
        {"subtitle3", 3, nullptr},
        {"SubtitleCombat2", 5, nullptr},
        {"subtitlecombat5", 0, "Combat subtitle index 5 out of range in 'subtitlecombat5' (expected 1..4)"},
        {"subtitle0", 0, "Subtitle index 0 out of range in 'subtitle0' (expected >= 1)"},
        {"subtitle2x", 0, "Subtitle token 'subtitle2x' has an invalid channel suffix"},
        {"subtitle99999999999", 0, "has an invalid channel suffix"},
    };
    for (const auto& c : cases) {
        // Lines of an earlier case would otherwise still be in the tables and could answer for
        // this one.
        system.ResetWorldsAndSubtitles();
        const zkSoundShader* shader = Body(std::string(c.token) + " 1.5 \"Hello there\"");
        if (c.channel == 0) {
            EXPECT_EQ(shader->GetState(), DS_DEFAULTED) << c.token;
            EXPECT_TRUE(Warned(c.warning)) << c.token;
            // A failed declaration has no subtitle line to look up.
            continue;
        }
        ASSERT_EQ(shader->GetState(), DS_PARSED) << c.token;
        const subtitleLine_t* line = system.FindTableSubEntry(shader->GetParms()->subtitleIndex, c.channel);
        ASSERT_NE(line, nullptr) << c.token;
        EXPECT_STREQ(line->text.c_str(), "Hello there");
        EXPECT_FLOAT_EQ(line->delay, 1.5f);
    }
}

TEST_F(SoundShaders, TheSameSubtitleChannelKeepsTheSecondTextAndMissingTokensFail) {
    system.ResetWorldsAndSubtitles();
    // The second "subtitle2" reads "later" as its delay and "second" as its text. It overwrites
    // the line of channel 2, so the table keeps one line and not two.
    const zkSoundShader* shader = Body("subtitle2 0 first subtitle2 later second");
    ASSERT_EQ(shader->GetState(), DS_PARSED);
    const subtitleTable_t* table = system.GetNamedTableEntry(shader->GetParms()->subtitleIndex);
    ASSERT_EQ(table->lines.size(), 1u);
    EXPECT_STREQ(table->lines[0].text.c_str(), "second");
    // A delay that is not a number counts as 0.
    EXPECT_FLOAT_EQ(table->lines[0].delay, 0.0f);

    // The text ends right after the delay of 1, where the subtitle's string is expected.
    Declare("sound t { subtitle 1");
    EXPECT_EQ(Shader("t")->GetState(), DS_DEFAULTED);
    EXPECT_TRUE(Warned("Missing subtitle string token"));
}

TEST_F(SoundShaders, MaxSamplesLimitsEachListButNotTheNameFlags) {
    const std::string files =
        "sound/vo/a.wav sound/vo/b.wav sound/vo/c.wav sound/vo/d.wav sound/vo/e.wav sound/vo/f.wav sound/vo/g.wav "
        "leadin sound/musical/m";
    const struct {
        const char* limit;
        int entries;
        int leadins;
    } cases[] = {{"5", 5, 1}, {"0", 7, 1}, {"-1", 0, 0}};
    for (const auto& c : cases) {
        // The limit is applied while parsing, so it has to be set before Body.
        SetCVar("s_maxSamples", c.limit);
        const zkSoundShader* shader = Body(files);
        EXPECT_EQ(shader->NumEntries(), c.entries) << c.limit;
        EXPECT_EQ(shader->NumLeadins(), c.leadins) << c.limit;
        // The flags come from the names of the files. They are the same even at -1, where no
        // sample is kept, so a name has to be examined before the limit drops it.
        EXPECT_EQ(shader->GetParms()->soundShaderFlags, SSF_JAWFLAP | SSF_VOICE_OVER | SSF_MUSIC) << c.limit;
    }
}

TEST_F(SoundShaders, ALeadinWithoutANameFailsTheShader) {
    // "leadin" is the last word of the text. By then the parser has already taken "looping" and
    // "one", and both must be gone from the default shader.
    Declare("sound s { looping one leadin");
    const zkSoundShader* shader = Shader("s");
    EXPECT_EQ(shader->GetState(), DS_DEFAULTED);
    EXPECT_TRUE(Warned("Expected sound after leadin"));
    // The default plays the built-in tone and nothing of the failed text.
    ASSERT_EQ(shader->NumEntries(), 1);
    EXPECT_STREQ(shader->GetSoundName(0), "_default");
    EXPECT_EQ(shader->GetParms()->soundShaderFlags, 0);

    // The two numbers need the comma between them.
    EXPECT_EQ(Body("reverb 0.3 0.7")->GetState(), DS_DEFAULTED);
    // An earlier failure leaves nothing behind that would spoil a good declaration.
    EXPECT_EQ(Body("looping")->GetState(), DS_PARSED);
}

// "shakes" at the very end of the text has no word to give back: the body
// fails for its missing brace without taking an empty word as a file name.
TEST_F(SoundShaders, ShakesAtTheEndOfTheTextLoadsNoSample) {
    Declare("sound s { looping shakes");
    EXPECT_EQ(Shader("s")->GetState(), DS_DEFAULTED);
    // A bare "shakes" would mean 1, so 0 shows that the values of the failed body were discarded.
    EXPECT_FLOAT_EQ(Shader("s")->GetParms()->shakes, 0.0f);
    for (const zkSoundSample* sample : system.Samples()) {
        EXPECT_STRNE(sample->name.c_str(), "");
    }
}

TEST_F(SoundShaders, SoundNamesRunThroughLeadinsThenEntries) {
    // The extension of "e2.wav" is dropped from the stored name.
    const zkSoundShader* shader = Body("leadin l1 leadin l2 e1 e2.wav e3");
    ASSERT_EQ(shader->GetNumSounds(), 5);
    // An index past the end or below zero gives an empty string and not a null pointer, so callers
    // can print the result as it is.
    const char* expected[] = {"l1", "l2", "e1", "e2", "e3", "", ""};
    const int indexes[] = {0, 1, 2, 3, 4, 5, -1};
    for (int i = 0; i < 7; i++) {
        EXPECT_STREQ(shader->GetSoundName(indexes[i]), expected[i]) << indexes[i];
    }
}

TEST_F(SoundShaders, LengthIsTheLongestSampleAndMissingFilesAreUnloaded) {
    AddWav("sound/one.wav", 1000);
    AddWav("sound/three.wav", 3000);
    AddWav("sound/five.wav", 5000);
    // The longest sample stands between the shorter ones, so taking the first, the last or the sum
    // of 9 seconds would fail.
    Declare("sound loaded { leadin sound/one sound/five sound/three }\nsound holes { sound/one sound/nowhere }\n"
            "sound empty { }\n");
    const zkSoundShader* loaded = Shader("loaded");
    EXPECT_FLOAT_EQ(loaded->GetLengthSeconds(), 5.0f);
    EXPECT_FALSE(loaded->HasUnloadedSample());
    // A missing file does not fail the declaration. The shader stays parsed, and this call is the
    // way to find out.
    EXPECT_TRUE(Shader("holes")->HasUnloadedSample());
    EXPECT_EQ(Shader("holes")->GetState(), DS_PARSED);
    EXPECT_FLOAT_EQ(Shader("empty")->GetLengthSeconds(), 0.0f);
    EXPECT_EQ(Shader("empty")->GetNumSounds(), 0);
}

TEST_F(SoundShaders, ImplicitShadersPlayTheirOwnName) {
    AddWav("sound/x.wav", 1000);
    // With no shader declared, the lookup has to build one from the name it was asked for.
    Declare("");
    // The lookup returns a const shader, but SetDefaultSource changes it.
    zkSoundShader* bare = const_cast<zkSoundShader*>(Shader("sound/x"));
    EXPECT_TRUE(bare->IsImplicit());
    ASSERT_EQ(bare->NumEntries(), 1);
    EXPECT_FALSE(bare->HasUnloadedSample());
    EXPECT_FLOAT_EQ(bare->GetLengthSeconds(), 1.0f);
    // The generated text is dropped after its parse; asking again shows it.
    ASSERT_TRUE(bare->SetDefaultSource());
    EXPECT_EQ(DeclText("sound/x"), "sound sound/x // IMPLICITLY GENERATED\n{\nsound/x.wav\n}\n");

    // The manager names decls without their extension, so a lookup by an
    // Ogg file's name asks for a WAV file, and the sample loader, which tries
    // both formats, still finds the Ogg file.
    AddFile("music/y.ogg", OggVorbis(1, RATE, RATE));
    const zkSoundShader* ogg = Shader("music/y.ogg");
    EXPECT_STREQ(ogg->GetName(), "music/y");
    EXPECT_FALSE(ogg->HasUnloadedSample());
    EXPECT_FLOAT_EQ(ogg->GetLengthSeconds(), 1.0f);
}

TEST_F(SoundShaders, AltSoundAndShakeData) {
    // Index 2 makes the list grow to three strings, with empty ones in the gaps. The indexes -1
    // and 99999 only warn: the list keeps its size and the shader still parses.
    const zkSoundShader* shader = Body("altSound other shakeData 2 heavy shakeData -1 lost shakeData 99999 huge");
    ASSERT_EQ(shader->GetState(), DS_PARSED);
    ASSERT_NE(shader->GetAltSound(), nullptr);
    EXPECT_STREQ(shader->GetAltSound()->GetName(), "other");
    ASSERT_EQ(shader->ShakeData().Num(), 3);
    EXPECT_STREQ(shader->ShakeData()[0].c_str(), "");
    EXPECT_STREQ(shader->ShakeData()[2].c_str(), "heavy");
    EXPECT_TRUE(Warned("shakeData index out of range"));
    // A shader without the keyword returns null, so callers have to check.
    EXPECT_EQ(Body("looping")->GetAltSound(), nullptr);
}

TEST_F(SoundShaders, ReparsingStartsFromTheDefaults) {
    const zkSoundShader* shader = Body("looping volume 6 leadin a b altSound c subtitle 0 hi");
    EXPECT_EQ(shader->GetState(), DS_PARSED);
    // The second argument is the length of the text, five characters without the terminator. The
    // same object is parsed again, so a value or list that Parse did not reset would show up
    // below.
    const_cast<zkSoundShader*>(shader)->Parse("{ c }", 5);
    EXPECT_EQ(shader->GetParms()->soundShaderFlags, 0);
    EXPECT_FLOAT_EQ(shader->GetParms()->volume, 1.0f);
    EXPECT_EQ(shader->GetParms()->subtitleIndex, -1);
    EXPECT_EQ(shader->GetAltSound(), nullptr);
    EXPECT_EQ(shader->NumLeadins(), 0);
    // Only "c" is left; had the lists been appended to, the count would be 2.
    EXPECT_EQ(shader->NumEntries(), 1);
}

TEST_F(SoundShaders, ListAndPrintCommands) {
    AddWav("sound/one.wav", 1000);
    AddWav("sound/three.wav", 3000);
    Declare("sound door { leadin sound/one sound/three }\n");
    // The lookup parses the shader, which loads the samples that the list shows. The log is
    // cleared next, so that only the command's own output is compared.
    Shader("door");
    TestHost().common.Clear();
    Run("listSoundShaders\n");
    EXPECT_NE(Output().find("*    0:    0: door\n"
                            "       1000ms   86Kb leadin sound/one\n"
                            "       3000ms  258Kb sound/three\n"),
              std::string::npos)
        << Output();
    TestHost().common.Clear();
    Run("printSoundShader door\n");
    // The location is the file and the line on which the declaration starts.
    EXPECT_NE(Output().find("sound/test.sndshd:1"), std::string::npos) << Output();
}

// Code built against the interface calls these methods by their position in the virtual table.
// Adding, removing or reordering a virtual method before one of them would make such calls land in
// the wrong method, and this test notices that.
TEST_F(SoundShaders, OperationsSitInTheirSlots) {
    EXPECT_EQ(VtableIndex(&zkSoundShader::SetDefaultSource), TableIndexOfSlot(1));
    EXPECT_EQ(VtableIndex(&zkSoundShader::DefaultDefinition), TableIndexOfSlot(2));
    EXPECT_EQ(VtableIndex(&zkSoundShader::ListLine), TableIndexOfSlot(6));
    EXPECT_EQ(VtableIndex(&zkSoundShader::IsVoForPlayer), TableIndexOfSlot(8));
    EXPECT_EQ(VtableIndex(&zkSoundShader::GetMinDistance), TableIndexOfSlot(9));
    EXPECT_EQ(VtableIndex(&zkSoundShader::GetMaxDistance), TableIndexOfSlot(10));
    EXPECT_EQ(VtableIndex(&zkSoundShader::GetAltSound), TableIndexOfSlot(11));
    EXPECT_EQ(VtableIndex(&zkSoundShader::HasUnloadedSample), TableIndexOfSlot(12));
    EXPECT_EQ(VtableIndex(&zkSoundShader::GetParms), TableIndexOfSlot(13));
    EXPECT_EQ(VtableIndex(&zkSoundShader::GetNumSounds), TableIndexOfSlot(14));
    EXPECT_EQ(VtableIndex(&zkSoundShader::GetSoundName), TableIndexOfSlot(15));
    EXPECT_EQ(VtableIndex(&zkSoundShader::GetLengthSeconds), TableIndexOfSlot(16));
    // The text does not depend on a name or on parsing, so a bare object can give it. Its one file
    // is the source of the "_default" entry that failed shaders play.
    EXPECT_STREQ(zkSoundShader().DefaultDefinition(), "{\n\t_default.wav\n}");
}

}  // namespace
