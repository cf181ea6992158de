// Sound sample files: the input is one file that the sample loader finds
// under the name the build gives (a WAV, a pre-converted ".zkwav" or a RoQ
// video). Whatever it holds, the sample must end with data that agree with
// each other and that OpenAL takes: its frames fit its bytes, which are whole
// frames at a rate above 0 that fits an int, or it is the built-in tone.
//
// Input: the file's bytes.

#include <cstdint>
#include <string>

#include "baselib/core/Exception.h"
#include "framework/Common.h"
#include "sound/OpenAL/AL_SoundSample.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetHost();
    TestHost().fileSystem.AddFile(FUZZ_SAMPLE_FILE, std::string(reinterpret_cast<const char*>(data), size));
    zkSoundSample sample;
    sample.name = FUZZ_SAMPLE_NAME;
    try {
        sample.LoadSampleData();
    } catch (const zkException&) {
        // XMA2 and other formats without a 16-bit decoder are errors.
        return 0;
    }
    fuzz::FuzzCheck(sample.hasData, "a loaded sample has data");
    fuzz::FuzzCheck(sample.dataBlocks.size() == 1, "one buffer after loading");
    const int64_t frameBytes = static_cast<int64_t>(sample.sampleFrames) * sample.waveFormat.channels * 2;
    fuzz::FuzzCheck(sample.waveFormat.channels == 1 || sample.waveFormat.channels == 2, "mono or stereo");
    fuzz::FuzzCheck(frameBytes <= static_cast<int64_t>(sample.dataBlocks[0].data.size()), "frames fit the data");
    fuzz::FuzzCheck(sample.dataBytes == static_cast<int>(sample.dataBlocks[0].data.size()), "data size recorded");
    fuzz::FuzzCheck(sample.dataBlocks[0].data.size() % (sample.waveFormat.channels * 2u) == 0, "whole frames");
    fuzz::FuzzCheck(sample.waveFormat.sampleRate >= 1 && sample.waveFormat.sampleRate <= INT32_MAX,
                    "a rate OpenAL takes");
    sample.EnvelopeAt(sample.LengthMs());
    return 0;
}
