/*
 * Plays a short silent buffer through OpenAL from device to source, then releases everything. The
 * driver choice enters the environment before the device is opened, while it can still take
 * effect.
 */
#include <AL/al.h>
#include <AL/alc.h>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

TEST(Dependencies, OpenALOpensNullDeviceAndPlaysASource) {
    // No sound card is needed: the null device unless the caller chose one.
    setenv("ALSOFT_DRIVERS", "null", 0);
    ALCdevice* device = alcOpenDevice(nullptr);
    ASSERT_NE(device, nullptr);
    ALCcontext* context = alcCreateContext(device, nullptr);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(alcMakeContextCurrent(context));

    ALuint buffer = 0;
    ALuint source = 0;
    alGenBuffers(1, &buffer);
    alGenSources(1, &source);
    short samples[256] = {};
    // The size is in bytes: 256 samples of 2 bytes make 512, about 12 ms at 22050 Hz.
    alBufferData(buffer, AL_FORMAT_MONO16, samples, sizeof(samples), 22050);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcePlay(source);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);

    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    EXPECT_TRUE(alcCloseDevice(device));
}

}  // namespace
