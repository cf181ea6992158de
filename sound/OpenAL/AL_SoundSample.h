#ifndef SOUND_OPENAL_AL_SOUNDSAMPLE_H
#define SOUND_OPENAL_AL_SOUNDSAMPLE_H

// One sound file held as 16-bit PCM with an OpenAL buffer made from it.
// Loading searches the localised voice-over variants of the name and the
// formats in a fixed order; when nothing loads the sample becomes a short
// built-in tone, so a loaded sample always has playable data. The files are
// untrusted: every count and size is checked against the bytes read, and a
// file that does not hold what it claims fails so the search goes on.

#include <cstdint>
#include <vector>

#include "baselib/text/Str.h"
#include "framework/FileSystem.h"
#include "sound/WavReader.h"

class zkFile;


// One block of sample data and the frame count reached at its end.
struct sampleBuffer_t {
    std::vector<uint8_t> data;
    uint32_t cumulativeFrames = 0;
};

class zkSoundSample_OpenAL {
public:
    zkSoundSample_OpenAL() = default;
    zkSoundSample_OpenAL(const zkSoundSample_OpenAL&) = delete;
    zkSoundSample_OpenAL& operator=(const zkSoundSample_OpenAL&) = delete;
    virtual ~zkSoundSample_OpenAL();

    // Loads the file(s) named by the name field, or the tone.
    virtual void LoadSampleData();

    // Releases data and buffer; the voices playing it are released first.
    void FreeData();
    void MakeDefault();
    void CreateOpenALBuffer();
    // Loudness at the offset in ms, 0 to 1.
    float EnvelopeAt(int offsetMs) const;

    bool LoadOgg(const char* path);
    bool LoadWav(const char* path);
    bool LoadRoQ(const char* path);
    bool LoadPreconverted(const char* path);
    bool LoadEnvelope(const char* path);
    // Reads a pre-converted sample from an open stream; false when the
    // stream ends early or its counts disagree with each other.
    bool ReadPreconverted(zkFile* file);

    // Length in milliseconds; 0 when the rate is below 100.
    int LengthMs() const;
    bool HasFileData() const { return fileTime != FILE_NOT_FOUND_TIMESTAMP; }
    bool IsDefault() const { return hasData && !HasFileData(); }

    zkStr name;
    int64_t fileTime = FILE_NOT_FOUND_TIMESTAMP;
    bool hasData = false;
    bool keep = false;
    bool referenced = false;
    int lastStartTime = 0;
    int dataBytes = 0;
    std::vector<sampleBuffer_t> dataBlocks;
    unsigned int alBufferName = 0;
    int firstFrame = 0;
    int sampleFrames = 0;
    waveFormat_t waveFormat = {};
    std::vector<uint8_t> envelope;

private:
    bool TryCandidate(const zkStr& candidate);
    bool TryFormat(const zkStr& candidate, const char* extension);
    void SetPcm(int channels, int rate, std::vector<int16_t>&& samples);
    bool LoadWavData(zkWavReader& reader, const char* path);
    bool LoadXma2Blocks(zkWavReader& reader, const char* path);
    bool RefuseWav(const char* path, const char* reason);
    void UploadBuffer(const char* generateError, const char* loadError);
    // Deletes the OpenAL buffer while the hardware's context is current; the name is cleared always.
    void DeleteOpenALBuffer();
};

// The type the sound system creates and the rest of the sound code uses.
class zkSoundSample : public zkSoundSample_OpenAL {};

#endif
