#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/sound/SoundFixture.h"

namespace {

// Run by its own CTest entry with OpenAL's wave writer as the device
// (ALSOFT_DRIVERS=wave, 16-bit mono at 22050 Hz into VANTREL_WAVE_OUTPUT).
class SoundWaveOutput : public SoundTest {};

std::vector<int16_t> DataSamples(const std::string& file) {
    std::vector<int16_t> samples;
    size_t position = 12;
    while (position + 8 <= file.size()) {
        uint32_t size = 0;
        for (int i = 3; i >= 0; i--) {
            size = (size << 8) | static_cast<uint8_t>(file[position + 4 + static_cast<size_t>(i)]);
        }
        if (file.compare(position, 4, "data") == 0) {
            const size_t count = std::min<size_t>(size, file.size() - position - 8) / 2;
            samples.resize(count);
            std::memcpy(samples.data(), file.data() + position + 8, count * 2);
            break;
        }
        position += 8 + size;
    }
    return samples;
}

TEST_F(SoundWaveOutput, ASamplePlayedOnAVoiceReachesTheWaveFile) {
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    const char* output = std::getenv("VANTREL_WAVE_OUTPUT");
    if (drivers == nullptr || std::strcmp(drivers, "wave") != 0 || output == nullptr) {
        GTEST_SKIP() << "needs ALSOFT_DRIVERS=wave and VANTREL_WAVE_OUTPUT";
    }
    OpenHardware();
    zkSoundSample* tone = system.FindOrLoadSample("sound/missing");
    ASSERT_TRUE(tone->IsDefault());
    zkSoundVoice_OpenAL* voice = system.ObtainVoice(tone, nullptr);
    ASSERT_NE(voice, nullptr);
    voice->BeginPlayback(0, 0);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (voice->IsSourcePlaying() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(voice->IsSourcePlaying());
    system.Hardware().ShutdownDevice();

    std::ifstream in(output, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<int16_t> samples = DataSamples(file);
    int loud = 0;
    int peak = 0;
    for (int16_t sample : samples) {
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
        loud += std::abs(static_cast<int>(sample)) > 8000 ? 1 : 0;
    }
    // The tone is 4096 samples at half scale; about half of them lie above 8000.
    EXPECT_GT(loud, 1000);
    EXPECT_LE(peak, 16384 + 64);
}

}  // namespace
