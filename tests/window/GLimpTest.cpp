/*
 * Opens real OpenGL windows through the GLimp layer and checks the context, the window geometry,
 * the display choice, swap control and the handling of failures. Most geometry tests follow one
 * path: place a window, let GLimp_UpdateWindowMetrics record it, switch mode with
 * GLimp_ApplyScreenParms, return to windowed and compare rectangles. The recorded geometry is
 * shared state that lasts beyond a shutdown, so tests measure the window they got or place it
 * explicitly. Other checks read the printed lines, the cvars and glConfig.
 */
#include <GL/gl.h>

#include <cstring>

#include "tests/window/WindowFixture.h"

namespace {

class GLimp : public WindowTest {
protected:
    // Window changes may complete later than the call that asks for them, so this waits for
    // pending ones before it reads position and size.
    SDL_Rect WindowRect() {
        SDL_SyncWindow(GLimp_Window());
        SDL_Rect rect{};
        SDL_GetWindowPosition(GLimp_Window(), &rect.x, &rect.y);
        SDL_GetWindowSize(GLimp_Window(), &rect.w, &rect.h);
        return rect;
    }
};

TEST_F(GLimp, AWindowWithAContextOpensAndCloses) {
    ASSERT_TRUE(GLimp_Init(Windowed(640, 480)));
    ASSERT_NE(GLimp_Window(), nullptr);
    // glGetString gives null without a current context, so this shows that the context is current
    // as well as created.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_GT(std::strlen(version), 0u);
    EXPECT_TRUE(PrintedLine("Initializing OpenGL subsystem (SDL3 backend)"));
    EXPECT_TRUE(PrintedLine("...calling LoadLibrary( 'opengl32' ): succeeded"));
    EXPECT_GT(glConfig.vidWidth, 0);
    EXPECT_GT(glConfig.viewportWidth, 0);
    int width = 0, height = 0;
    SDL_SyncWindow(GLimp_Window());
    // The size is asked from SDL, since the window need not have come out at 640 x 480; the cvars
    // must match the real one.
    SDL_GetWindowSize(GLimp_Window(), &width, &height);
    GLimp_UpdateWindowMetrics();
    EXPECT_EQ(cvars->GetInteger("r_windowWidth"), width) << "the windowed size is kept for the next start";
    EXPECT_EQ(cvars->GetInteger("r_windowHeight"), height);
    EXPECT_FALSE(glConfig.isFullscreen);
    // GLX extension names are expected, so this test needs a window system that offers GLX.
    EXPECT_NE(std::strstr(glConfig.windowSystemExtensions, "GLX_"), nullptr) << glConfig.windowSystemExtensions;
    Run("listDisplays\n");
    EXPECT_TRUE(PrintedLine("SDL3: r_screen = -1, selected display = 0 (" +
                            std::string(SDL_GetDisplayName(SDL_GetPrimaryDisplay())) + ")"));

    GLimp_Shutdown();
    EXPECT_EQ(GLimp_Window(), nullptr);
    EXPECT_FALSE(GLimp_VideoStarted());
    EXPECT_TRUE(PrintedLine("...unloading OpenGL DLL"));
}

TEST_F(GLimp, FullScreenAndBackRestoresTheSavedWindow) {
    ASSERT_TRUE(GLimp_Init(Windowed(640, 480)));
    GLimp_UpdateWindowMetrics();
    // The saved geometry outlives a shutdown, so an earlier window may decide this one.
    const SDL_Rect before = WindowRect();

    GLimpWindowParms full = Windowed(800, 600);
    full.fullScreen = true;
    ASSERT_TRUE(GLimp_ApplyScreenParms(full));
    SDL_SyncWindow(GLimp_Window());
    EXPECT_TRUE(glConfig.isFullscreen);

    // The request differs from the saved window on purpose: a result of 1000 x 700 would mean that
    // the saved geometry was ignored.
    ASSERT_TRUE(GLimp_ApplyScreenParms(Windowed(1000, 700)));
    const SDL_Rect after = WindowRect();
    EXPECT_FALSE(glConfig.isFullscreen);
    EXPECT_EQ(after.w, before.w) << "the saved window wins over the request";
    EXPECT_EQ(after.h, before.h);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
}

// A second full-screen mode change (a new resolution, say) must not take the full-screen window for the one to
// go back to: the layer's own mode decides, since the window's flags may lag behind or never show full screen.
TEST_F(GLimp, AnotherFullScreenModeKeepsTheWindowSavedBeforeFullScreen) {
    ASSERT_TRUE(GLimp_Init(Windowed(320, 240)));
    // Size and position are set by hand because the window may have opened with geometry saved
    // earlier. WindowRect then waits for both to take effect before the metrics are recorded.
    SDL_SetWindowSize(GLimp_Window(), 320, 240);
    SDL_SetWindowPosition(GLimp_Window(), 40, 30);
    const SDL_Rect before = WindowRect();
    GLimp_UpdateWindowMetrics();

    GLimpWindowParms full = Windowed(640, 480);
    full.fullScreen = true;
    ASSERT_TRUE(GLimp_ApplyScreenParms(full));
    SDL_SyncWindow(GLimp_Window());
    // Same parameters with a new size, so fullScreen is still true and this is a change from full
    // screen to full screen.
    full.width = 320;
    full.height = 240;
    ASSERT_TRUE(GLimp_ApplyScreenParms(full));
    SDL_SyncWindow(GLimp_Window());

    ASSERT_TRUE(GLimp_ApplyScreenParms(Windowed(1000, 700)));
    const SDL_Rect after = WindowRect();
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.w, before.w);
    EXPECT_EQ(after.h, before.h);
}

// A size the user gives the window cvars is not written over by the window's own reports, and the next mode
// change makes the window that size, where the saved window would otherwise win.
TEST_F(GLimp, AWindowSizeTheUserSetsStandsUntilTheNextModeChangeAppliesIt) {
    ASSERT_TRUE(GLimp_Init(Windowed(640, 480)));
    SDL_SyncWindow(GLimp_Window());
    GLimp_UpdateWindowMetrics();
    cvars->SetInteger("r_windowWidth", 800);
    cvars->SetInteger("r_windowHeight", 600);
    // The first update recorded the window's own size; this one runs with cvars that differ from
    // the window and must leave them alone.
    GLimp_UpdateWindowMetrics();
    EXPECT_EQ(cvars->GetInteger("r_windowWidth"), 800) << "the window wrote its own size over the user's";
    EXPECT_EQ(cvars->GetInteger("r_windowHeight"), 600);
    ASSERT_TRUE(GLimp_ApplyScreenParms(Windowed(800, 600)));
    const SDL_Rect after = WindowRect();
    EXPECT_EQ(after.w, 800);
    EXPECT_EQ(after.h, 600);
    GLimp_UpdateWindowMetrics();
    EXPECT_EQ(cvars->GetInteger("r_windowWidth"), 800);
}

// The window to come back to is a normal one: a borderless window covering the display is never saved as it, also
// while r_borderless already says 0 (typed before the restart, or cleared by the session) and the window has not
// been restored yet. Going windowed, to full screen in between or not, brings back the window left for borderless.
TEST_F(GLimp, ABorderlessWindowIsNeverTheWindowToComeBackTo) {
    // Each pass opens and shuts down its own window. The first goes from borderless straight to
    // windowed, the second passes through full screen on the way.
    for (const bool throughFullScreen : {false, true}) {
        ASSERT_TRUE(GLimp_Init(Windowed(320, 240)));
        SDL_SetWindowSize(GLimp_Window(), 320, 240);
        SDL_SetWindowPosition(GLimp_Window(), 40, 30);
        const SDL_Rect before = WindowRect();
        GLimp_UpdateWindowMetrics();

        cvars->SetBool("r_borderless", true);
        GLimpWindowParms borderless = Windowed(640, 480);
        borderless.borderless = true;
        ASSERT_TRUE(GLimp_ApplyScreenParms(borderless));
        const SDL_Rect covering = WindowRect();
        // The rest of the test rests on the two widths being different, so it stops here if the
        // display is as wide as the small window.
        ASSERT_NE(covering.w, before.w) << "the borderless window takes the display's bounds";
        // From here the cvar says normal while the window still covers the display. An update that
        // trusted the cvar would record the covering size.
        cvars->SetBool("r_borderless", false);
        GLimp_UpdateWindowMetrics();
        EXPECT_NE(cvars->GetInteger("r_windowWidth"), covering.w) << "the borderless size became the window size";
        if (throughFullScreen) {
            GLimpWindowParms full = Windowed(640, 480);
            full.fullScreen = true;
            ASSERT_TRUE(GLimp_ApplyScreenParms(full));
            SDL_SyncWindow(GLimp_Window());
        }

        ASSERT_TRUE(GLimp_ApplyScreenParms(Windowed(1000, 700)));
        const SDL_Rect after = WindowRect();
        EXPECT_EQ(after.x, before.x) << throughFullScreen;
        EXPECT_EQ(after.y, before.y) << throughFullScreen;
        EXPECT_EQ(after.w, before.w) << throughFullScreen;
        EXPECT_EQ(after.h, before.h) << throughFullScreen;
        GLimp_Shutdown();
    }
}

TEST_F(GLimp, ASwapIntervalChangeAppliesAtTheNextSwap) {
    ASSERT_TRUE(GLimp_Init(Windowed(320, 240)));
    // A first swap applies whatever setting is pending from the start, so that the later one has
    // just the change to 1 to deal with.
    GLimp_SwapBuffers();
    TestHost().common.Clear();
    cvars->SetInteger("r_swapInterval", 1);
    // A value that is no real interval, so a query that wrote nothing would not pass for an
    // answer.
    int interval = -5;
    ASSERT_TRUE(SDL_GL_GetSwapInterval(&interval));
    EXPECT_NE(interval, 1) << "nothing changes before the swap";
    EXPECT_EQ(TestHost().common.Output(), "");
    GLimp_SwapBuffers();
    ASSERT_TRUE(SDL_GL_GetSwapInterval(&interval));
    // Mesa's software driver may refuse swap control; then the refusal is reported.
    bool refused = false;
    for (const std::string& line : Lines()) {
        // Finding the text at position 0 means the line starts with it; the reason that follows
        // depends on the driver.
        refused = refused || line.rfind("SDL3: failed to set swap interval: ", 0) == 0;
    }
    EXPECT_TRUE(interval == 1 || refused) << interval;
    // The change counts as handled even when the driver refused it, so the modified flag is
    // cleared in both cases.
    EXPECT_FALSE(cvars->Find("r_swapInterval")->IsModified());
}

TEST_F(GLimp, OnlyGLLibrariesAreLoadedAsTheDriver) {
    // An unknown name, an absolute path, a relative path and a library that exists but is not GL
    // must all be turned down. The plain name is accepted afterwards, which also shows that four
    // failed starts do not block a good one.
    for (const char* name : {"bogus", "/usr/lib/x86_64-linux-gnu/libGL.so.1", "./libGL.so.1", "libc.so.6"}) {
        TestHost().common.Clear();
        cvars->SetString("r_glDriver", name);
        EXPECT_FALSE(GLimp_Init(Windowed(320, 240))) << name;
        EXPECT_EQ(GLimp_Window(), nullptr);
        EXPECT_TRUE(PrintedLine(std::string("^3GLimp_Init() could not load r_glDriver \"") + name + "\"^0")) << name;
        EXPECT_FALSE(GLimp_VideoStarted()) << "a failure after the driver step stops video again";
    }
    cvars->SetString("r_glDriver", "libGL.so.1");
    EXPECT_TRUE(GLimp_Init(Windowed(320, 240)));
}

TEST_F(GLimp, TheRenderSystemGivesUpAfterTheSafeRetry) {
    cvars->SetString("r_glDriver", "bogus");
    // Turned on so that the retry has something to change: the safe settings are full screen
    // without borderless. The bad driver name makes both attempts fail, and the second failure is
    // the fatal one.
    cvars->SetBool("r_borderless", true);
    try {
        renderSystem->InitOpenGL();
        FAIL() << "a start without a GL driver must be fatal";
    } catch (const zkTestFatalError& error) {
        EXPECT_STREQ(error.what(), "Unable to initialize OpenGL");
    }
    EXPECT_TRUE(cvars->GetBool("r_fullscreen")) << "the retry used the safe settings";
    EXPECT_FALSE(cvars->GetBool("r_borderless"));
    EXPECT_EQ(GLimp_Window(), nullptr);
}

TEST_F(GLimp, AnOutOfRangeScreenFallsBackToThePrimaryDisplay) {
    // Assumes fewer than six displays, since 5 has to be out of range for the warning to appear.
    cvars->SetInteger("r_screen", 5);
    ASSERT_TRUE(GLimp_Init(Windowed(320, 240))) << TestHost().common.Output();
    int count = 0;
    // Just the count is wanted, but SDL hands over an allocated list that the caller must free.
    SDL_free(SDL_GetDisplays(&count));
    const displaySelection selected = GLimp_SelectDisplay(true);
    EXPECT_EQ(selected.displayId, SDL_GetPrimaryDisplay());
    EXPECT_TRUE(PrintedLine("SDL3: r_screen 5 is out of range for " + std::to_string(count) +
                            " display(s); using display " + std::to_string(selected.index) + "."));
}

TEST_F(GLimp, AnExclusiveModeNobodyHasEndsInDesktopFullScreen) {
    ASSERT_TRUE(GLimp_Init(Windowed(320, 240))) << TestHost().common.Output();
    // With desktop full screen off, the layer looks for an exclusive mode. None fits 9999 x 9999,
    // so it falls back, and SDL reports the desktop mode as a null full-screen mode.
    cvars->SetBool("r_fullscreenDesktop", false);
    GLimpWindowParms parms = Windowed(9999, 9999);
    parms.fullScreen = true;
    ASSERT_TRUE(GLimp_ApplyScreenParms(parms));
    EXPECT_TRUE(PrintedLine("SDL3: no fullscreen mode matched 9999x9999 @ 0.00 Hz on display 0; using desktop mode."))
        << TestHost().common.Output();
    EXPECT_EQ(SDL_GetWindowFullscreenMode(GLimp_Window()), nullptr) << "the desktop mode is selected";
    EXPECT_TRUE(glConfig.isFullscreen);
}

TEST_F(GLimp, DisplayModesAreListed) {
    ASSERT_TRUE(GLimp_Init(Windowed(320, 240))) << TestHost().common.Output();
    Run("listDisplayModes 0\n");
    bool header = false;
    for (const std::string& line : Lines()) {
        // Either opening line will do, because a display may report no full-screen modes at all.
        header = header || line.rfind("SDL3: fullscreen modes for display 0", 0) == 0 ||
                 line.rfind("SDL3: no fullscreen modes reported for display 0", 0) == 0;
    }
    EXPECT_TRUE(header);
}

}  // namespace
