#ifndef SYS_SDL_GLIMP_H
#define SYS_SDL_GLIMP_H

// The window layer: one SDL window with an OpenGL context. It starts SDL's
// video subsystem, creates the window on the display r_screen names, switches
// between windowed, borderless, desktop and exclusive full screen (keeping
// the windowed geometry across switches), keeps the render configuration's
// drawable size and 2D viewport current, locks the aspect ratio of a window
// resized with Shift held, presents frames and lists displays and modes.
//
// The GL driver is the system's: SDL loads it with the window. r_glDriver can
// only name the system library ("opengl32" is read as that) or one of the
// well-known GL library names; anything else, a path above all, is refused,
// because configuration files and the remote console can set the cvar.

#include <cstdint>

#include "sys/sdl/WindowPlacement.h"

struct SDL_Window;

// The render system's window request.
struct GLimpWindowParms {
    int width;           // 4: window or mode width in pixels
    int height;          // 4: window or mode height in pixels
    bool fullScreen;     // 1: r_fullscreen
    bool borderless;     // 1: set only when not full screen and r_borderless is set
    bool stereo;         // 1: stereo framebuffer (the render system passes false)
    int displayHz;       // 4: refresh rate for exclusive mode, 0 = any (+1 padding before)
    int multiSamples;    // 4: antialiasing samples
};
static_assert(sizeof(GLimpWindowParms) == 20);

// What the window layer keeps current in the render system's configuration.
struct zkGLimpConfig {
    int vidWidth = 0;        // drawable size in pixels
    int vidHeight = 0;
    bool isFullscreen = false;
    int viewportX = 0;       // the 2D viewport, pixels inside the drawable
    int viewportY = 0;
    int viewportWidth = 0;
    int viewportHeight = 0;
    // The window system's GL extension string (GLX here), "" when unknown.
    const char* windowSystemExtensions = "";
};

extern zkGLimpConfig glConfig;

// Creates window and context; false on failure with everything it took released.
bool GLimp_Init(const GLimpWindowParms& parms);
// A new mode for the existing window; the context is made current again.
bool GLimp_ApplyScreenParms(const GLimpWindowParms& parms);
void GLimp_Shutdown();
// Applies a changed r_swapInterval, then presents the back buffer.
void GLimp_SwapBuffers();
void GLimp_MakeContextCurrent();
void GLimp_ReleaseContext();
bool GLimp_ApplyWindowMode(const GLimpWindowParms& parms);
// Saved geometry, window cvars, drawable size and 2D viewport from the window.
void GLimp_UpdateWindowMetrics();
displaySelection GLimp_SelectDisplay(bool verbose);
void GLimp_ClearAspectLock();
void GLimp_UpdateAspectLock();
bool GLimp_LeaveFullscreen();
// Loads the GL library r_glDriver names; false for names that are no GL library.
bool KGL_LoadDriver(const char* libraryName);
void KGL_UnloadDriver();

// The window, or null.
SDL_Window* GLimp_Window();
bool GLimp_VideoStarted();
bool GLimp_IsFullscreen();
// The chosen display's desktop size when the window was created (1920 x 1080 when unknown).
int GLimp_DesktopWidth();
int GLimp_DesktopHeight();

#endif
