/*
 * Opens a hidden OpenGL window, loads the extensions through GLEW and draws one clear to show that
 * the display path works from window to pixel. The order is fixed: attributes, window, context,
 * then GLEW.
 */
#include <GL/glew.h>
#include <SDL3/SDL.h>

#include <cstring>

#include <gtest/gtest.h>

namespace {

TEST(Dependencies, GLWindowOpensAndGlewInitialises) {
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_Window* window = SDL_CreateWindow("smoke", 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << SDL_GetError();

    glewExperimental = GL_TRUE;
    const GLenum status = glewInit();
    EXPECT_EQ(status, static_cast<GLenum>(GLEW_OK)) << glewGetErrorString(status);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_GT(std::strlen(version), 0u);
    // These flags are filled in by glewInit from the current context, so they mean nothing before
    // it.
    EXPECT_TRUE(GLEW_ARB_vertex_program) << "the back end needs ARB vertex programs";
    EXPECT_TRUE(GLEW_ARB_fragment_program) << "the back end needs ARB fragment programs";

    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    // The buffer starts zeroed, so a read that wrote nothing would fail the red check.
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);

    SDL_GL_DestroyContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

}  // namespace
