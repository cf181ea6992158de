/*
 * Exercises the windowing, OpenGL, sound, compression and JPEG libraries with small real calls, so
 * a broken build or link shows up here. Each test builds its own objects, checks a result and
 * takes them down in reverse, sharing no state with the others. ASSERT guards handles that later
 * calls depend on, while EXPECT lets a test carry on.
 */
#include <AL/al.h>
#include <AL/alc.h>
#include <GL/glew.h>
#include <SDL3/SDL.h>
#include <jpeglib.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Dependencies, GLWindowOpensAndGlewInitialises) {
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    // Must precede the window's creation, which picks its pixel format from the GL attributes.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_Window* window = SDL_CreateWindow("smoke", 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << SDL_GetError();

    // Makes GLEW look up entry points even for extensions the driver does not list. It is read
    // inside glewInit, which itself needs the context that SDL_GL_CreateContext has just made
    // current.
    glewExperimental = GL_TRUE;
    const GLenum status = glewInit();
    EXPECT_EQ(status, static_cast<GLenum>(GLEW_OK)) << glewGetErrorString(status);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_GT(std::strlen(version), 0u);
    EXPECT_TRUE(GLEW_ARB_vertex_program) << "the back end needs ARB vertex programs";
    EXPECT_TRUE(GLEW_ARB_fragment_program) << "the back end needs ARB fragment programs";

    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    // Reading back one pixel proves the clear really ran: red 1.0 comes back as 255 and green 0.0
    // as 0.
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);

    SDL_GL_DestroyContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

TEST(Dependencies, OpenALOpensNullDeviceAndPlaysASource) {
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
    alBufferData(buffer, AL_FORMAT_MONO16, samples, sizeof(samples), 22050);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcePlay(source);
    // OpenAL keeps the first error until it is read, so this one check covers the calls from
    // alGenBuffers onwards.
    EXPECT_EQ(alGetError(), AL_NO_ERROR);

    // The source goes first, because a buffer still attached to a source cannot be deleted.
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    EXPECT_TRUE(alcCloseDevice(device));
}

TEST(Dependencies, ZlibRoundTripsAndJpegLinks) {
    const std::string text(1000, 'z');
    uLongf packedSize = compressBound(static_cast<uLong>(text.size()));
    std::string packed(packedSize, '\0');
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                       reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size())),
              Z_OK);
    std::string unpacked(text.size(), '\0');
    uLongf unpackedSize = static_cast<uLongf>(unpacked.size());
    // compress has replaced packedSize, at first the worst-case bound, with the length actually
    // written, so only real data is fed back.
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(unpacked.data()), &unpackedSize,
                         reinterpret_cast<const Bytef*>(packed.data()), packedSize),
              Z_OK);
    EXPECT_EQ(unpacked, text);

    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    // The error manager must be set before the create call, which reports problems through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_destroy_decompress(&info);
}

}  // namespace
