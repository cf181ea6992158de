#ifndef TESTS_SOUND_SOUNDFIXTURE_H
#define TESTS_SOUND_SOUNDFIXTURE_H

// Sound tests run over the test host's in-memory file system with a fresh
// command and cvar system. The writers build the fixtures: RIFF files chunk
// by chunk, RoQ chunks, pre-converted samples and Ogg Vorbis through
// libvorbisenc. OpenAL runs on its null device (ALSOFT_DRIVERS=null, set by
// CTest with a private configuration file and home folder).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sound/OpenAL/AL_SoundSample.h"
#include "sound/SoundSystemLocal.h"
#include "tests/framework/FrameworkFixture.h"

// Little-endian byte appenders.
void PutU16(std::string& out, uint32_t value);
void PutU32(std::string& out, uint32_t value);
void PutBigU32(std::string& out, uint32_t value);

// A "fmt " chunk body: the 16 base bytes, then for non-PCM tags the extra
// size and extra bytes as given.
std::string FormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits,
                       const std::string* extra = nullptr);
std::string Chunk(const char* id, const std::string& body);
// "RIFF" + size + "WAVE" + the chunks; riffSize -1 means the true size.
std::string Riff(const std::string& chunks, int64_t riffSize = -1);
// A 16-bit PCM WAV holding the samples.
std::string PcmWav(const std::vector<int16_t>& samples, int channels, uint32_t rate);
// The standard Microsoft ADPCM extra bytes for the samples per block.
std::string AdpcmExtra(uint16_t samplesPerBlock);
// An Ogg Vorbis file holding `frames` frames of a sine per channel.
std::string OggVorbis(int channels, int rate, int frames);
// A RoQ chunk header and body.
std::string RoQChunk(uint16_t id, uint16_t argument, const std::string& body);
// A RoQ file: the 8-byte signature chunk, then the chunks.
std::string RoQFile(const std::string& chunks);
// A pre-converted sample of 16-bit mono PCM.
std::string Preconverted(const std::vector<int16_t>& samples, uint32_t rate, int64_t fileTime);

// The session's subtitle display: the texts shown last, and the counts.
class RecordingDisplay : public zkSubtitleDisplay {
public:
    void ShowSubtitles(const std::vector<zkStr>& texts) override {
        shown.clear();
        for (const zkStr& text : texts) {
            shown.emplace_back(text.c_str());
        }
        shows++;
    }
    void ClearSubtitles() override {
        shown.clear();
        clears++;
    }
    std::vector<std::string> shown;
    int shows = 0;
    int clears = 0;
};

class SoundTest : public FrameworkTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void AddFile(const std::string& path, const std::string& contents, long long timestamp = 1) {
        TestHost().fileSystem.AddFile(path, contents, timestamp);
    }
    bool Warned(const std::string& fragment) const;
    std::string Output() const { return TestHost().common.Output(); }
    void SetCVar(const char* name, const char* value) { cvars->SetString(name, value, 0); }
    // Loads a sample by name the way the sound system creates one.
    std::unique_ptr<zkSoundSample> Load(const char* name);
    static std::vector<int16_t> Samples(const zkSoundSample& sample);
    // Opens the hardware on the null device (the system's own object).
    void OpenHardware();

    zkSoundSystemLocal& system = soundSystemLocal;
};

#endif
