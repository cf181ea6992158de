/*
 * Creates the SDL3 window and its OpenGL context, switches the window between bordered, borderless
 * and full-screen modes, and reports the resulting geometry to the renderer and the window cvars.
 * GLimp_Init starts video, picks a display, sets the GL attributes, creates window and context,
 * loads the GL library and then hands over to GLimp_ApplyWindowMode, which later mode changes use
 * as well. The functions share one static state record, while glConfig carries the results out.
 * Order matters throughout: attributes come before the window, the library and native handles
 * before the extension query, and GLimp_Shutdown needs the window alive until full screen has been
 * left.
 */
#include "sys/sdl/GLimp.h"

#include <SDL3/SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "baselib/text/CmdArgs.h"
#include "baselib/text/Str.h"
#include "framework/CVar.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "sys/sdl/Controllers.h"
#include "sys/sdl/InputEvents.h"

// A negative value does more than pick the display automatically: it also lets a window stay
// wherever it overlaps some display. With 0 or above, Recentre asks for a new position on the
// chosen display at each placement.
zkCVar r_screen("r_screen", "-1", CVAR_INTEGER | CVAR_RENDERER | CVAR_ARCHIVE,
                "SDL3 display index to target (-1 = auto/current display)");
zkCVar win_xpos("win_xpos", "3", CVAR_INTEGER | CVAR_SYSTEM | CVAR_ARCHIVE, "horizontal position of window");
zkCVar win_ypos("win_ypos", "22", CVAR_INTEGER | CVAR_SYSTEM | CVAR_ARCHIVE, "vertical position of window");
zkCVar win_allowAltTab("win_allowAltTab", "0", CVAR_BOOL | CVAR_SYSTEM, "allow Alt-Tab when fullscreen");
zkCVar win_notaskkeys("win_notaskkeys", "0", CVAR_INTEGER | CVAR_SYSTEM, "disable windows task keys");
zkCVar win_timerUpdate("win_timerUpdate", "0", CVAR_BOOL | CVAR_SYSTEM,
                       "allows the game to be updated while dragging the window");

// GLimp_UpdateWindowMetrics fills in the sizes and the viewport, and GLimp_ApplyWindowMode the
// full-screen flag. The extension string is a pointer into the static state record, so it stays
// readable after the window is gone.
zkGLimpConfig glConfig;

namespace {

constexpr const char* WINDOW_TITLE = "Vantrel";
constexpr const char* X11_DRIVER = "x11";

// Without a Wayland session SDL's Wayland driver can only fail, and the
// Wayland library prints an error while it does ("XDG_RUNTIME_DIR is
// invalid"): with an X display and no Wayland one, X11 is asked for at once.
// A driver the user names in SDL_VIDEO_DRIVER still wins.
void PreferX11WithoutWayland() {
    if (std::getenv("WAYLAND_DISPLAY") == nullptr && std::getenv("DISPLAY") != nullptr) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEO_DRIVER, X11_DRIVER, SDL_HINT_DEFAULT);
    }
}
// Reported as the desktop size until GLimp_Init has asked SDL, and again when no display or no
// desktop mode can be found, so callers get a usable size instead of zero.
constexpr int FALLBACK_DESKTOP_WIDTH = 1920;
constexpr int FALLBACK_DESKTOP_HEIGHT = 1080;
constexpr int COLOR_BITS = 8;
constexpr int DEPTH_BITS = 24;
constexpr int STENCIL_BITS = 8;
// A lock already within this of the wanted ratio is kept.
constexpr float ASPECT_LOCK_TOLERANCE = 0.0005f;
constexpr const char* UNNAMED_DISPLAY = "<unnamed>";

// The system GL library, under the name the configuration uses for it and
// under the names GL libraries have on this platform. Bare names only: the
// loader then searches the system's library folders and nothing else.
constexpr const char* SYSTEM_GL_ALIAS = "opengl32";
constexpr const char* SYSTEM_GL_LIBRARY = "libGL.so.1";
constexpr const char* KNOWN_GL_LIBRARIES[] = {"libGL.so.1", "libGL.so", "libOpenGL.so.0"};
constexpr int GLX_EXTENSIONS_SIZE = 8192;

// A window rectangle in SDL window units, not pixels. The valid flag is needed because 0,0 is a
// real position: without it an empty record could not be told from a window in the top left
// corner.
struct zkSavedWindow {
    int x = 0, y = 0, width = 0, height = 0;
    bool valid = false;
};

using glXQueryExtensionsString_t = const char* (*)(void* display, int screen);

// Everything that outlives a single call. GLimp_Shutdown clears the handles and mode flags but
// leaves savedWindow, the desktop size and displaysListed as they are, so the display list is
// printed once per process and not at each restart.
struct zkWindowState {
    SDL_Window* window = nullptr;
    SDL_GLContext glContext = nullptr;
    bool videoStarted = false;
    bool displaysListed = false;
    int desktopWidth = FALLBACK_DESKTOP_WIDTH;
    int desktopHeight = FALLBACK_DESKTOP_HEIGHT;
    // The mode last applied with success, which can differ from SDL's window flag while a request
    // is pending. GLimp_UpdateWindowMetrics and EnterFullscreen trust this one;
    // GLimp_LeaveFullscreen and the aspect lock ask the window.
    bool fullscreenNow = false;
    // True while GLimp_ApplyWindowMode is switching. A metrics update that runs in that span
    // leaves the window cvars and savedWindow alone, so half-finished geometry is not recorded as
    // the user's window.
    bool modeChangeInProgress = false;
    zkSavedWindow savedWindow;
    // The geometry this window last wrote to the window cvars; none for a new window.
    zkSavedWindow reportedWindow;
    bool aspectLocked = false;
    float aspectLockValue = 0.0f;
    void* nativeDisplay = nullptr;     // the X display of the window
    int64_t nativeWindow = 0;          // the X window
    // A dlopen handle used to look up the GLX query function. The context itself comes from SDL,
    // not from this handle.
    void* driverLibrary = nullptr;
    char windowSystemExtensions[GLX_EXTENSIONS_SIZE] = {};
};

zkWindowState state;

// Looks the cvar up by name on each call because it is not defined here. The result can be null,
// and callers check it before use.
zkCVar* RendererCVar(const char* name) {
    return cvarSystem->Find(name);
}

const char* DisplayName(SDL_DisplayID display) {
    const char* name = display != 0 ? SDL_GetDisplayName(display) : nullptr;
    return name != nullptr && name[0] != '\0' ? name : UNNAMED_DISPLAY;
}

bool WindowIsFullscreen() {
    return state.window != nullptr && (SDL_GetWindowFlags(state.window) & SDL_WINDOW_FULLSCREEN) != 0;
}

// Whether the window is a normal one, with its border: only such a window is the one to come back to. The
// window's own flag decides, not r_borderless, which says what the next mode change makes: set to 0 while the
// window still covers the display, the cvar would have the covering window saved and brought back.
bool WindowHasBorder() {
    return state.window != nullptr && (SDL_GetWindowFlags(state.window) & SDL_WINDOW_BORDERLESS) == 0;
}

// Gives the bounds of a display as position and size, leaving out untouched on failure. Display 0
// is SDL's invalid id and fails at once.
bool DisplayBounds(SDL_DisplayID display, bool usable, zkWindowRect& out) {
    SDL_Rect rect;
    if (display == 0) {
        return false;
    }
    // If the usable area, which leaves out panels and docks, cannot be had, the full bounds stand
    // in for it. A caller asking for the usable area may therefore get the whole display.
    if ((usable && SDL_GetDisplayUsableBounds(display, &rect)) || SDL_GetDisplayBounds(display, &rect)) {
        out = {rect.x, rect.y, rect.w, rect.h};
        return true;
    }
    return false;
}

// Tests the full bounds of the displays and stops at the first overlap. An empty or negative
// rectangle counts as being on none.
bool GLimp_RectOnAnyDisplay(const zkWindowRect& rect) {
    if (rect.width <= 0 || rect.height <= 0) {
        return false;
    }
    int count = 0;
    SDL_DisplayID* displays = SDL_GetDisplays(&count);
    bool found = false;
    for (int i = 0; displays != nullptr && i < count && !found; i++) {
        zkWindowRect bounds;
        found = DisplayBounds(displays[i], false, bounds) && Sys_RectsOverlap(rect, bounds);
    }
    SDL_free(displays);
    return found;
}

// Tells Sys_FitWindowRect whether to drop the wanted position. It is kept only if r_screen is
// negative and the rectangle touches a display: with -1 and a window at 100,80 on a connected
// display the answer is false, while the same window with r_screen 0, or one left on an unplugged
// monitor, gives true.
bool Recentre(const zkWindowRect& wanted) {
    return !(r_screen.GetInteger() < 0 && GLimp_RectOnAnyDisplay(wanted));
}

void ListDisplays(bool withSelection) {
    int count = 0;
    SDL_DisplayID* displays = SDL_GetDisplays(&count);
    if (displays == nullptr || count <= 0) {
        common->Printf("SDL3: no displays detected (%s)\n", SDL_GetError());
    } else {
        common->Printf("SDL3: detected %d display(s):\n", count);
        const SDL_DisplayID primary = SDL_GetPrimaryDisplay();
        for (int i = 0; i < count; i++) {
            const char* mark = displays[i] == primary ? " *" : "";
            SDL_Rect rect;
            if (SDL_GetDisplayBounds(displays[i], &rect)) {
                common->Printf("  [%d]%s %s (%dx%d @ %d,%d)\n", i, mark, DisplayName(displays[i]), rect.w, rect.h,
                               rect.x, rect.y);
            } else {
                common->Printf("  [%d]%s %s (bounds unavailable: %s)\n", i, mark, DisplayName(displays[i]),
                               SDL_GetError());
            }
        }
    }
    // SDL hands the array over to the caller, and SDL_free accepts null, so the failed enumeration
    // needs no branch of its own.
    SDL_free(displays);
    if (withSelection) {
        const displaySelection selected = GLimp_SelectDisplay(false);
        common->Printf("SDL3: r_screen = %d, selected display = %d (%s)\n", r_screen.GetInteger(), selected.index,
                       DisplayName(selected.displayId));
    }
}

void ListDisplays_f(const zkCmdArgs&) {
    ListDisplays(true);
}

// Starts from the display r_screen selects and lets a numeric argument override it. With two
// displays, argument 1 picks the second; 2 or -1 fails the range check and the selected display
// stays in use.
void ListDisplayModes_f(const zkCmdArgs& args) {
    displaySelection selected = GLimp_SelectDisplay(true);
    if (args.Argc() > 1 && zkStr::IsNumeric(args.Argv(1))) {
        const int wanted = std::atoi(args.Argv(1));
        int count = 0;
        SDL_DisplayID* displays = SDL_GetDisplays(&count);
        if (displays != nullptr && wanted >= 0 && wanted < count) {
            selected = {displays[wanted], wanted};
        }
        SDL_free(displays);
    }
    if (selected.displayId == 0) {
        // Without a selected display the primary one is listed. It has no known place in the
        // display array, so the messages show index -1.
        selected = {SDL_GetPrimaryDisplay(), -1};
        if (selected.displayId == 0) {
            common->Printf("SDL3: no valid display found for mode listing.\n");
            return;
        }
    }
    int count = 0;
    SDL_DisplayMode** modes = SDL_GetFullscreenDisplayModes(selected.displayId, &count);
    if (modes == nullptr || count <= 0) {
        common->Printf("SDL3: no fullscreen modes reported for display %d (%s): %s\n", selected.index,
                       DisplayName(selected.displayId), SDL_GetError());
    } else {
        common->Printf("SDL3: fullscreen modes for display %d (%s):\n", selected.index,
                       DisplayName(selected.displayId));
        for (int i = 0; i < count; i++) {
            // Entries without a size are skipped but still counted, so the printed index remains
            // the position in SDL's own list.
            if (modes[i]->w > 0 && modes[i]->h > 0) {
                common->Printf("  [%d] %dx%d @ %.2f Hz\n", i, modes[i]->w, modes[i]->h,
                               static_cast<double>(modes[i]->refresh_rate));
            }
        }
    }
    SDL_free(modes);
}

// Must run before the window is created, because SDL reads these attributes when it chooses the
// window's pixel format and creates the context. The reset comes first so that stereo or
// multisampling from an earlier start does not carry over into one that did not ask for it.
void ResetGLAttributes(const GLimpWindowParms& parms) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, COLOR_BITS);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, COLOR_BITS);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, COLOR_BITS);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, COLOR_BITS);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, DEPTH_BITS);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, STENCIL_BITS);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (parms.stereo) {
        SDL_GL_SetAttribute(SDL_GL_STEREO, 1);
    }
    // Sample counts of 0 and 1 both mean no multisampling and leave SDL's defaults in place; a
    // value of 4 requests one multisample buffer with 4 samples.
    if (parms.multiSamples > 1) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, parms.multiSamples);
    }
}

// The window cvars are set by the window itself with their Modified flag cleared; a set one was set by the user.
bool WindowSizeSetByUser() {
    const zkCVar* width = RendererCVar("r_windowWidth");
    const zkCVar* height = RendererCVar("r_windowHeight");
    return (width != nullptr && width->IsModified()) || (height != nullptr && height->IsModified());
}

// Gives a new window its first geometry from the position cvars and the requested size, fitted to
// the usable area of the display. If no bounds are available the raw values are applied as they
// are.
void PlaceNewWindow(const GLimpWindowParms& parms) {
    zkWindowRect rect{win_xpos.GetInteger(), win_ypos.GetInteger(), parms.width, parms.height};
    zkWindowRect bounds;
    if (DisplayBounds(GLimp_SelectDisplay(false).displayId, true, bounds)) {
        rect = Sys_FitWindowRect(rect, bounds, Recentre(rect));
    }
    SDL_SetWindowSize(state.window, rect.width, rect.height);
    SDL_SetWindowPosition(state.window, rect.x, rect.y);
}

// Reads the X11 handles from the window's properties. Under another video driver those properties
// are absent, and the defaults leave a null display and window 0. The handles belong to one
// window, so they are fetched again after a window is made or its mode changes.
void FetchNativeHandles() {
    state.nativeDisplay = nullptr;
    state.nativeWindow = 0;
    const SDL_PropertiesID properties = SDL_GetWindowProperties(state.window);
    if (properties != 0) {
        state.nativeDisplay = SDL_GetPointerProperty(properties, SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr);
        state.nativeWindow = SDL_GetNumberProperty(properties, SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0);
    }
}

// The window system's extension string stands where the other platform
// reads its WGL extension entry points; GL itself is reached through SDL.
void FetchWindowSystemExtensions() {
    // Emptied first so that a failed query leaves an empty string and not the text of an earlier
    // window.
    state.windowSystemExtensions[0] = '\0';
    const SDL_PropertiesID properties = SDL_GetWindowProperties(state.window);
    const int screen =
        properties != 0 ? static_cast<int>(SDL_GetNumberProperty(properties, SDL_PROP_WINDOW_X11_SCREEN_NUMBER, 0))
                        : 0;
    // The lookup needs the library from KGL_LoadDriver, and the call needs the X display from
    // FetchNativeHandles. If either is missing, as the display is under Wayland, the query is
    // skipped.
    auto query = state.driverLibrary != nullptr ? reinterpret_cast<glXQueryExtensionsString_t>(
                                                      dlsym(state.driverLibrary, "glXQueryExtensionsString"))
                                                : nullptr;
    if (query != nullptr && state.nativeDisplay != nullptr) {
        const char* text = query(state.nativeDisplay, screen);
        zkStr::Copynz(state.windowSystemExtensions, text != nullptr ? text : "", GLX_EXTENSIONS_SIZE);
    }
    glConfig.windowSystemExtensions = state.windowSystemExtensions;
    // The swap interval belongs to the context, so a new one does not have the user's setting yet.
    // Marking the cvar modified makes the next GLimp_SwapBuffers apply it.
    if (zkCVar* swapInterval = RendererCVar("r_swapInterval")) {
        swapInterval->SetModified();
    }
}

// Maps a configured name to one of the fixed library names, or to null, which makes KGL_LoadDriver
// fail. "OpenGL32" matches the alias in any letter case and gives libGL.so.1; "libGL.so" must
// match exactly; a path such as "/usr/lib/libGL.so" matches nothing.
const char* LibraryForDriverName(const char* name) {
    if (zkStr::CompareNoCase(name, SYSTEM_GL_ALIAS) == 0) {
        return SYSTEM_GL_LIBRARY;
    }
    for (const char* known : KNOWN_GL_LIBRARIES) {
        if (std::strcmp(name, known) == 0) {
            return known;
        }
    }
    return nullptr;
}

// Saves the windowed geometry, selects a display mode and position, then requests full screen.
// Failures on the way are printed and passed over; only a refused full-screen request returns
// false.
bool EnterFullscreen(const GLimpWindowParms& parms, SDL_DisplayID display) {
    // The layer's own mode says whether this is the window to come back to: the window's flags may lag behind a
    // full-screen request or, without a window manager, never show it, and a second full-screen mode change would
    // then save the full-screen geometry over the windowed one.
    if (!state.fullscreenNow && WindowHasBorder()) {
        int x = 0, y = 0, width = 0, height = 0;
        if (SDL_GetWindowPosition(state.window, &x, &y) && SDL_GetWindowSize(state.window, &width, &height) &&
            width > 0 && height > 0) {
            state.savedWindow = {x, y, width, height, true};
        }
    }
    // Has to follow the save above, which reads the border flag: turning the border on earlier
    // would make a borderless window covering the display look like one worth coming back to.
    if (!SDL_SetWindowBordered(state.window, true)) {
        common->Printf("SDL3: failed to restore window borders: %s\n", SDL_GetError());
    }
    zkWindowRect bounds;
    const bool haveBounds = DisplayBounds(display, false, bounds);
    if (cvarSystem->GetInteger("r_fullscreenDesktop") != 0) {
        if (haveBounds) {
            // SDL puts a full-screen window on the display it currently occupies, so moving it to
            // the corner of the wanted display is what selects the monitor.
            SDL_SetWindowPosition(state.window, bounds.x, bounds.y);
        } else {
            SDL_SetWindowPosition(state.window, win_xpos.GetInteger(), win_ypos.GetInteger());
        }
        // A null mode means full screen at the desktop's resolution, with no change of video mode.
        if (!SDL_SetWindowFullscreenMode(state.window, nullptr)) {
            common->Printf("SDL3: failed to select desktop fullscreen mode: %s\n", SDL_GetError());
        }
    } else {
        // A rate below 1 becomes 0, which SDL takes as a request for the desktop's refresh rate.
        const float refresh = parms.displayHz < 1 ? 0.0f : static_cast<float>(parms.displayHz);
        SDL_DisplayMode mode{};
        bool found = display != 0 &&
                     SDL_GetClosestFullscreenDisplayMode(display, parms.width, parms.height, refresh, false, &mode);
        int width = parms.width;
        int height = parms.height;
        if (found) {
            if (mode.displayID == 0) {
                mode.displayID = display;
            }
            width = mode.w;
            height = mode.h;
        }
        int x = win_xpos.GetInteger();
        int y = win_ypos.GetInteger();
        if (haveBounds && r_screen.GetInteger() >= 0) {
            // Keeps the whole mode rectangle on the chosen display. For a display at x 1920, 1920
            // wide, and a mode 1280 wide, the range is 1920 to 2560, so a win_xpos of 3 becomes
            // 1920. A mode wider than the display would give std::clamp an upper limit below the
            // lower one, which is undefined, hence the test for that case first.
            x = bounds.x + bounds.width - width < bounds.x ? bounds.x
                                                           : std::clamp(x, bounds.x, bounds.x + bounds.width - width);
            y = bounds.y + bounds.height - height < bounds.y
                    ? bounds.y
                    : std::clamp(y, bounds.y, bounds.y + bounds.height - height);
        }
        SDL_SetWindowPosition(state.window, x, y);
        if (found) {
            if (!SDL_SetWindowFullscreenMode(state.window, &mode)) {
                common->Printf("SDL3: failed to set fullscreen mode %dx%d@%.2f: %s\n", mode.w, mode.h,
                               static_cast<double>(mode.refresh_rate), SDL_GetError());
                // An exclusive mode that is refused falls back to desktop full screen, so the
                // request below can still succeed.
                SDL_SetWindowFullscreenMode(state.window, nullptr);
            }
        } else {
            common->Printf("SDL3: no fullscreen mode matched %dx%d @ %.2f Hz on display %d; using desktop mode.\n",
                           parms.width, parms.height, static_cast<double>(refresh),
                           GLimp_SelectDisplay(false).index);
            SDL_SetWindowFullscreenMode(state.window, nullptr);
        }
    }
    if (!SDL_SetWindowFullscreen(state.window, true)) {
        common->Printf("SDL3: failed to enter fullscreen: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

// Leaves full screen first, then sets border, size and position. It fails only if full screen
// cannot be left; a refused resize or move is printed and the window stays usable.
bool EnterWindowed(const GLimpWindowParms& parms, SDL_DisplayID display) {
    if (!GLimp_LeaveFullscreen()) {
        return false;
    }
    SDL_SetWindowFullscreenMode(state.window, nullptr);
    if (!SDL_SetWindowBordered(state.window, !parms.borderless)) {
        common->Printf("SDL3: failed to set border mode: %s\n", SDL_GetError());
    }
    zkWindowRect bounds;
    if (parms.borderless) {
        // A borderless window is meant to cover the display, so it takes the full bounds and
        // ignores parms.width and parms.height unless the bounds are unavailable. The bordered
        // path below uses the usable area instead.
        if (DisplayBounds(display, false, bounds)) {
            if (!SDL_SetWindowSize(state.window, bounds.width, bounds.height)) {
                common->Printf("SDL3: failed to resize borderless window: %s\n", SDL_GetError());
            }
            if (!SDL_SetWindowPosition(state.window, bounds.x, bounds.y)) {
                common->Printf("SDL3: failed to place borderless window: %s\n", SDL_GetError());
            }
        } else if (!SDL_SetWindowSize(state.window, parms.width, parms.height)) {
            common->Printf("SDL3: failed to resize window: %s\n", SDL_GetError());
        }
        return true;
    }
    // A remembered window wins over the cvars, so leaving full screen restores both place and
    // size. With 100,80 and 1280x720 saved, that rectangle returns; if the user has since changed
    // a window size cvar, the size comes from parms but 100,80 is kept.
    zkWindowRect rect = state.savedWindow.valid ? zkWindowRect{state.savedWindow.x, state.savedWindow.y,
                                                               state.savedWindow.width, state.savedWindow.height}
                                                : zkWindowRect{win_xpos.GetInteger(), win_ypos.GetInteger(),
                                                               parms.width, parms.height};
    // A window size the user set since the window last reported its own is the one asked for: it wins over
    // the saved one, which only brings back the window left for full screen.
    if (WindowSizeSetByUser()) {
        rect.width = parms.width;
        rect.height = parms.height;
    }
    const bool haveBounds = DisplayBounds(display, true, bounds);
    if (haveBounds) {
        rect = Sys_FitWindowRect(rect, bounds, Recentre(rect));
    } else {
        // With no display to fit into, the size is still held to the general limits, and the
        // position is left to the window system since there is nothing to check it against.
        rect.width = std::clamp(rect.width, MIN_WINDOW_WIDTH, MAX_WINDOW_SIZE);
        rect.height = std::clamp(rect.height, MIN_WINDOW_HEIGHT, MAX_WINDOW_SIZE);
    }
    if (!SDL_SetWindowSize(state.window, rect.width, rect.height)) {
        common->Printf("SDL3: failed to resize window: %s\n", SDL_GetError());
    }
    if (haveBounds && !SDL_SetWindowPosition(state.window, rect.x, rect.y)) {
        common->Printf("SDL3: failed to move window: %s\n", SDL_GetError());
    }
    return true;
}

void DestroyWindowAndContext() {
    if (state.glContext != nullptr) {
        // The context is detached before it is destroyed, and destroyed before the window it was
        // made for. Null handles are skipped, so this also cleans up a start that failed halfway.
        SDL_GL_MakeCurrent(state.window, nullptr);
        SDL_GL_DestroyContext(state.glContext);
        state.glContext = nullptr;
    }
    if (state.window != nullptr) {
        SDL_DestroyWindow(state.window);
        state.window = nullptr;
    }
}

}  // namespace

SDL_Window* GLimp_Window() {
    return state.window;
}

bool GLimp_VideoStarted() {
    return state.videoStarted;
}

bool GLimp_IsFullscreen() {
    return state.fullscreenNow;
}

int GLimp_DesktopWidth() {
    return state.desktopWidth;
}

int GLimp_DesktopHeight() {
    return state.desktopHeight;
}

// Gathers the display list, the primary display, the window's current display and r_screen for
// Sys_ChooseDisplay. Before a window exists its display is passed as 0. Warnings appear only when
// verbose is set, so the frequent quiet lookups do not repeat them.
displaySelection GLimp_SelectDisplay(bool verbose) {
    int count = 0;
    SDL_DisplayID* displays = SDL_GetDisplays(&count);
    const zkDisplayChoice choice{displays, count, SDL_GetPrimaryDisplay(),
                                 state.window != nullptr ? SDL_GetDisplayForWindow(state.window) : 0,
                                 r_screen.GetInteger()};
    bool outOfRange = false;
    const displaySelection selected = Sys_ChooseDisplay(choice, outOfRange);
    if (verbose && (displays == nullptr || count <= 0)) {
        common->Printf("SDL3: could not enumerate displays; falling back to primary display.\n");
    }
    if (verbose && outOfRange) {
        common->Printf("SDL3: r_screen %d is out of range for %d display(s); using display %d.\n",
                       r_screen.GetInteger(), count, selected.index);
    }
    // The choice record points into this array, so it may be freed only after Sys_ChooseDisplay
    // has returned.
    SDL_free(displays);
    return selected;
}

// Returns true with a window, a current context and the requested mode applied. If creating the
// window or context fails, video stays started and another attempt skips that step; failures from
// the driver load onwards go through GLimp_Shutdown, which stops video as well.
bool GLimp_Init(const GLimpWindowParms& parms) {
    common->Printf("Initializing OpenGL subsystem (SDL3 backend)\n");
    if (!state.videoStarted) {
        // The engine handles its quit signals itself; SDL must not turn them
        // into its own quit events in their place.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // Hints for the video driver have an effect only if set before the video subsystem starts.
        PreferX11WithoutWayland();
        if (!SDL_InitSubSystem(SDL_INIT_VIDEO)) {
            common->Printf("SDL3: failed to initialize video subsystem: %s\n", SDL_GetError());
            return false;
        }
        state.videoStarted = true;
    }
    // Registered at every start: a restarted command system has lost them,
    // and registering a known command again changes nothing.
    cmdSystem->AddCommand("listDisplays", ListDisplays_f, CMD_FL_SYSTEM, "lists SDL3 displays and monitor indices");
    cmdSystem->AddCommand("listDisplayModes", ListDisplayModes_f, CMD_FL_SYSTEM,
                          "lists SDL3 fullscreen display modes (optional display index)");
    if (!state.displaysListed) {
        ListDisplays(false);
        state.displaysListed = true;
    }

    SDL_DisplayID display = GLimp_SelectDisplay(false).displayId;
    if (display == 0) {
        display = SDL_GetPrimaryDisplay();
    }
    const SDL_DisplayMode* desktop = display != 0 ? SDL_GetDesktopDisplayMode(display) : nullptr;
    state.desktopWidth = desktop != nullptr ? desktop->w : FALLBACK_DESKTOP_WIDTH;
    state.desktopHeight = desktop != nullptr ? desktop->h : FALLBACK_DESKTOP_HEIGHT;

    ResetGLAttributes(parms);
    SDL_WindowFlags flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY;
    // The flag is given at creation so that a borderless window does not first appear with a
    // border. A full-screen start leaves it out, as EnterFullscreen turns the border on anyway.
    if (!parms.fullScreen && parms.borderless) {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    state.window = SDL_CreateWindow(WINDOW_TITLE, parms.width, parms.height, flags);
    state.reportedWindow = {};
    if (state.window == nullptr) {
        common->Printf("SDL3: could not create window: %s\n", SDL_GetError());
        return false;
    }
    if (!parms.fullScreen) {
        PlaceNewWindow(parms);
    }
    state.glContext = SDL_GL_CreateContext(state.window);
    if (state.glContext == nullptr) {
        common->Printf("SDL3: could not create OpenGL context: %s\n", SDL_GetError());
        DestroyWindowAndContext();
        return false;
    }
    if (!SDL_GL_MakeCurrent(state.window, state.glContext)) {
        common->Printf("SDL3: could not make context current: %s\n", SDL_GetError());
        DestroyWindowAndContext();
        return false;
    }

    const char* driver = cvarSystem->GetString("r_glDriver");
    const char* driverName = driver[0] != '\0' ? driver : SYSTEM_GL_ALIAS;
    if (!KGL_LoadDriver(driverName)) {
        common->Printf("^3GLimp_Init() could not load r_glDriver \"%s\"^0\n", driverName);
        GLimp_Shutdown();
        return false;
    }
    // Runs once the context is current, and does the actual change to full screen, borderless or
    // bordered; the window created above is only a starting point.
    if (!GLimp_ApplyWindowMode(parms)) {
        GLimp_Shutdown();
        return false;
    }
    FetchNativeHandles();
    FetchWindowSystemExtensions();
    Sys_SetAppActive(true);
    return true;
}

// Applies new parameters to the existing window without recreating the context. The context is
// made current again and the native handles are read afresh even if the mode change failed, since
// the window is still in use then.
bool GLimp_ApplyScreenParms(const GLimpWindowParms& parms) {
    const bool applied = GLimp_ApplyWindowMode(parms);
    GLimp_MakeContextCurrent();
    FetchNativeHandles();
    return applied;
}

bool GLimp_ApplyWindowMode(const GLimpWindowParms& parms) {
    if (state.window == nullptr) {
        return false;
    }
    state.modeChangeInProgress = true;
    // A window locked to one aspect ratio could refuse or distort the size the new mode needs, so
    // the lock goes before any resize.
    GLimp_ClearAspectLock();
    SDL_DisplayID display = GLimp_SelectDisplay(true).displayId;
    if (display == 0) {
        display = SDL_GetPrimaryDisplay();
    }
    const bool switched = parms.fullScreen ? EnterFullscreen(parms, display) : EnterWindowed(parms, display);
    if (!switched) {
        state.modeChangeInProgress = false;
        return false;
    }
    // The mode is recorded only after the switch succeeded. The progress flag must be down before
    // the metrics update, or that update would skip the window cvars and the saved geometry.
    state.fullscreenNow = parms.fullScreen;
    glConfig.isFullscreen = parms.fullScreen;
    state.modeChangeInProgress = false;
    GLimp_UpdateWindowMetrics();
    return true;
}

// Returns true when there is nothing to leave, including when no window exists.
bool GLimp_LeaveFullscreen() {
    if (!WindowIsFullscreen()) {
        return true;
    }
    if (!SDL_SetWindowFullscreenMode(state.window, nullptr)) {
        common->Printf("SDL3: failed to set desktop fullscreen mode before exit: %s\n", SDL_GetError());
    }
    if (!SDL_SetWindowFullscreen(state.window, false)) {
        common->Printf("SDL3: failed to leave fullscreen: %s\n", SDL_GetError());
        return false;
    }
    // Window changes in SDL3 are asynchronous. Waiting here lets the size and position that
    // EnterWindowed sets next act on a window that has really left full screen. A timeout is only
    // printed.
    if (!SDL_SyncWindow(state.window)) {
        common->Printf("SDL3: failed to synchronize window after leaving fullscreen: %s\n", SDL_GetError());
    }
    return true;
}

// Copies the window's real geometry to the cvars, the saved rectangle and glConfig. The cvars and
// the saved rectangle are touched only in windowed mode; glConfig is refreshed in every mode.
void GLimp_UpdateWindowMetrics() {
    if (state.window == nullptr) {
        return;
    }
    int x = 0, y = 0, width = 0, height = 0;
    const bool havePosition = SDL_GetWindowPosition(state.window, &x, &y);
    const bool haveSize = SDL_GetWindowSize(state.window, &width, &height) && width > 0 && height > 0;
    // The layer's own mode, not the window's flags: without a window manager
    // a full-screen request may never show in them.
    if (!state.fullscreenNow && !state.modeChangeInProgress) {
        // The cvars follow the window only where it moved or changed size since it last wrote them: a place
        // or size the user set meanwhile stands until the restart that applies it.
        zkSavedWindow& seen = state.reportedWindow;
        // A new window has no valid record, so both tests are true and its first report writes the
        // cvars. Afterwards, moving from 100,80 to 140,80 at the same size writes the position but
        // leaves the size cvars alone.
        const bool moved = !seen.valid || seen.x != x || seen.y != y;
        const bool resized = !seen.valid || seen.width != width || seen.height != height;
        if (havePosition && moved) {
            win_xpos.SetInteger(x);
            win_ypos.SetInteger(y);
            // The flag would otherwise make the window's own report look like a user's change. For
            // the size cvars cleared below, WindowSizeSetByUser depends on exactly that
            // distinction.
            win_xpos.ClearModified();
            win_ypos.ClearModified();
        }
        if (havePosition && haveSize) {
            seen = {x, y, width, height, true};
        }
        // A borderless window's size is that of the display, so it neither becomes the user's
        // window size nor replaces the rectangle to return to.
        if (WindowHasBorder() && haveSize) {
            for (const auto& [name, value] : {std::pair{"r_windowWidth", width}, std::pair{"r_windowHeight", height}}) {
                zkCVar* cvar = resized ? RendererCVar(name) : nullptr;
                if (cvar != nullptr) {
                    cvar->SetInteger(value);
                    cvar->ClearModified();
                }
            }
            if (havePosition) {
                state.savedWindow = {x, y, width, height, true};
            }
        }
    }
    int pixelWidth = 0, pixelHeight = 0;
    // Window units and pixels differ on scaled displays: a 1280x720 window at scale 2 has
    // 2560x1440 pixels. The renderer needs the pixel size, and the window size stands in when SDL
    // cannot tell.
    if (!SDL_GetWindowSizeInPixels(state.window, &pixelWidth, &pixelHeight)) {
        pixelWidth = width;
        pixelHeight = height;
    }
    // A size of zero leaves the last good video size in place.
    if (pixelWidth > 0 && pixelHeight > 0) {
        glConfig.vidWidth = pixelWidth;
        glConfig.vidHeight = pixelHeight;
    }
    // The viewport starts as the whole drawable area and is replaced only when
    // Sys_ViewportOnDisplay finds a rectangle for the primary display.
    glConfig.viewportX = 0;
    glConfig.viewportY = 0;
    glConfig.viewportWidth = pixelWidth;
    glConfig.viewportHeight = pixelHeight;
    zkWindowRect primary;
    zkViewportRect onPrimary;
    if (haveSize && DisplayBounds(SDL_GetPrimaryDisplay(), false, primary) &&
        Sys_ViewportOnDisplay({x, y, width, height}, pixelWidth, pixelHeight, primary, onPrimary)) {
        glConfig.viewportX = onPrimary.x;
        glConfig.viewportY = onPrimary.y;
        glConfig.viewportWidth = onPrimary.width;
        glConfig.viewportHeight = onPrimary.height;
    }
}

void GLimp_ClearAspectLock() {
    if (!state.aspectLocked) {
        return;
    }
    // Zero for both limits means no restriction in SDL. The lock is forgotten even if the call
    // fails, so the next GLimp_UpdateAspectLock sets one afresh.
    if (state.window != nullptr && !SDL_SetWindowAspectRatio(state.window, 0.0f, 0.0f)) {
        common->Printf("SDL3: failed to clear aspect ratio lock: %s\n", SDL_GetError());
    }
    state.aspectLocked = false;
    state.aspectLockValue = 0.0f;
}

void GLimp_UpdateAspectLock() {
    // This also covers a missing window, because WindowHasBorder is false without one.
    if (WindowIsFullscreen() || !WindowHasBorder()) {
        return;
    }
    int width = 0, height = 0;
    if (!SDL_GetWindowSize(state.window, &width, &height) || width <= 0 || height <= 0) {
        return;
    }
    const float ratio = Sys_NearestAspectRatio(static_cast<float>(width) / static_cast<float>(height));
    // Skips the SDL call when the lock in place is close enough. If 1.7778 is locked, a new ratio
    // of 1.7775 is 0.0003 away and changes nothing, while 1.6 is set anew.
    if (state.aspectLocked && std::abs(state.aspectLockValue - ratio) <= ASPECT_LOCK_TOLERANCE) {
        return;
    }
    // Equal lower and upper limits fix the shape, so the user can resize the window only along
    // this ratio.
    if (SDL_SetWindowAspectRatio(state.window, ratio, ratio)) {
        state.aspectLocked = true;
        state.aspectLockValue = ratio;
    } else {
        common->Printf("SDL3: failed to set aspect ratio lock: %s\n", SDL_GetError());
    }
}

void GLimp_SwapBuffers() {
    zkCVar* swapInterval = RendererCVar("r_swapInterval");
    if (swapInterval != nullptr && swapInterval->IsModified()) {
        // Cleared before the attempt, so an interval the driver refuses is reported once and not
        // on every frame.
        swapInterval->ClearModified();
        if (!SDL_GL_SetSwapInterval(swapInterval->GetInteger())) {
            common->Printf("SDL3: failed to set swap interval: %s\n", SDL_GetError());
        }
    }
    if (state.window != nullptr && !SDL_GL_SwapWindow(state.window)) {
        common->Printf("SDL3: failed to swap window buffers: %s\n", SDL_GetError());
    }
}

void GLimp_MakeContextCurrent() {
    if (state.window != nullptr && state.glContext != nullptr) {
        SDL_GL_MakeCurrent(state.window, state.glContext);
    }
}

// Detaches the context from the calling thread, after which another thread may make it current.
// glFinish first waits until the commands already issued are complete; it is looked up through SDL
// while the context is still attached.
void GLimp_ReleaseContext() {
    if (state.glContext != nullptr) {
        using glFinish_t = void (*)();
        if (auto finish = reinterpret_cast<glFinish_t>(SDL_GL_GetProcAddress("glFinish"))) {
            finish();
        }
    }
    SDL_GL_MakeCurrent(state.window, nullptr);
}

// Undoes GLimp_Init and also serves as its cleanup after a late failure, so the steps cope with
// parts that were never set up. The aspect lock and full screen need the window and are dealt with
// before it is destroyed; the video subsystem stops after that, and the GL library is released
// last, once no context uses it.
void GLimp_Shutdown() {
    common->Printf("Shutting down OpenGL subsystem (SDL3 backend)\n");
    GLimp_ClearAspectLock();
    Sys_ReleaseMouse();
    Sys_StopControllers();
    GLimp_LeaveFullscreen();
    Sys_StopTextInput();
    DestroyWindowAndContext();
    if (state.videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        state.videoStarted = false;
    }
    state.nativeDisplay = nullptr;
    state.nativeWindow = 0;
    state.fullscreenNow = false;
    glConfig.isFullscreen = false;
    Sys_ResetInputQueues();
    KGL_UnloadDriver();
}

// Opens the library for the given name and keeps the handle for the extension query. RTLD_NOW
// makes unresolved symbols fail here instead of at a later call, and RTLD_LOCAL keeps the
// library's symbols out of later lookups by other libraries.
bool KGL_LoadDriver(const char* libraryName) {
    common->Printf("...initializing KGL\n");
    common->Printf("...calling LoadLibrary( '%s' ): ", libraryName);
    const char* library = LibraryForDriverName(libraryName);
    void* handle = library != nullptr ? dlopen(library, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (handle == nullptr) {
        common->Printf("failed\n");
        return false;
    }
    common->Printf("succeeded\n");
    state.driverLibrary = handle;
    return true;
}

// Can be called with nothing loaded. The handle is set to null so that a second call does not
// close it twice and FetchWindowSystemExtensions does not search a closed library.
void KGL_UnloadDriver() {
    common->Printf("...shutting down KGL\n");
    if (state.driverLibrary != nullptr) {
        common->Printf("...unloading OpenGL DLL\n");
        dlclose(state.driverLibrary);
    }
    state.driverLibrary = nullptr;
}
