#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "framework/decl/DeclManagerLocal.h"
#include "sound/OpenAL/AL_SoundVoice.h"
#include "sound/SoundWorldLocal.h"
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
    // Voices keep the gain of their last use (the mix pass sets it before
    // every start); this one is started by hand.
    voice->ApplyGain(1.0f);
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

// The device's rate: a sample at this rate reaches the file unresampled.
constexpr uint32_t DEVICE_RATE = 22050;
constexpr int SQUARE_LEVEL = 12000;
constexpr int SQUARE_HALF_PERIOD = 1102;  // 50 ms
constexpr int SQUARE_FRAMES = 11025;      // 500 ms

TEST_F(SoundWaveOutput, TestSoundPlaysAShaderIntoTheWaveFile) {
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    const char* output = std::getenv("VANTREL_WAVE_OUTPUT");
    if (drivers == nullptr || std::strcmp(drivers, "wave") != 0 || output == nullptr) {
        GTEST_SKIP() << "needs ALSOFT_DRIVERS=wave and VANTREL_WAVE_OUTPUT";
    }
    std::vector<int16_t> square(SQUARE_FRAMES);
    for (int i = 0; i < SQUARE_FRAMES; i++) {
        square[static_cast<size_t>(i)] =
            static_cast<int16_t>((i / SQUARE_HALF_PERIOD) % 2 == 0 ? SQUARE_LEVEL : -SQUARE_LEVEL);
    }
    AddFile("sound/square.wav", PcmWav(square, 1, DEVICE_RATE));
    AddFile("sound/test.sndshd", "sound square { sound/square }\n");
    declManagerLocal.Init();
    TestHost().sys.milliseconds = 1000;
    system.Init();
    auto* world = static_cast<zkSoundWorldLocal*>(system.AllocSoundWorld(nullptr));
    system.SetPlayingSoundWorld(world);
    // No fade-in: the file should hold the sample at its own level.
    const_cast<classFade_t&>(world->UnpauseFade()).SetLevel(0.0f);

    Run("testSound square");
    system.Frame();
    ASSERT_EQ(world->LocalEmitter()->NumChannels(), 1);
    const zkSoundVoice_OpenAL* voice = world->LocalEmitter()->Channel(0)->voice;
    ASSERT_NE(voice, nullptr);
    // The sound clock stands still, so only the device decides when the voice ends.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (voice->IsSourcePlaying() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(voice->IsSourcePlaying());
    system.SetPlayingSoundWorld(nullptr);
    system.FreeSoundWorld(world);
    system.Hardware().ShutdownDevice();
    declManagerLocal.Shutdown();

    std::ifstream in(output, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<int16_t> samples = DataSamples(file);
    // The square's samples, in order: runs of highs and lows at its level.
    int high = 0;
    int low = 0;
    int flips = 0;
    int last = 0;
    for (int16_t sample : samples) {
        const int near = std::abs(std::abs(static_cast<int>(sample)) - SQUARE_LEVEL) < SQUARE_LEVEL / 20 ? 1 : 0;
        if (near == 0) {
            continue;
        }
        const int sign = sample > 0 ? 1 : -1;
        high += sign > 0 ? 1 : 0;
        low += sign < 0 ? 1 : 0;
        flips += last != 0 && sign != last ? 1 : 0;
        last = sign;
    }
    EXPECT_GT(high, SQUARE_FRAMES * 9 / 20);
    EXPECT_GT(low, SQUARE_FRAMES * 9 / 20);
    EXPECT_LE(high + low, SQUARE_FRAMES);
    EXPECT_EQ(flips, SQUARE_FRAMES / SQUARE_HALF_PERIOD - 1 + (SQUARE_FRAMES % SQUARE_HALF_PERIOD != 0 ? 1 : 0));
}

}  // namespace
