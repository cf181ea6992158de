// Stand-in render system: it opens the window with its GL context and starts
// input, and draws nothing. Its cvars are the ones start-up, the error path,
// the quality presets and the window layer set or read.

#include "framework/standins/RenderSystemStandin.h"

#include <algorithm>

#include "framework/CVar.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "sys/sdl/GLimp.h"
#include "sys/sdl/InputEvents.h"

zkCVar r_mode("r_mode", "-2", CVAR_RENDERER | CVAR_INTEGER | CVAR_ARCHIVE,
              "video mode number (-2 = native desktop, -1 = custom width/height)");
zkCVar r_multiSamples("r_multiSamples", "0", CVAR_RENDERER | CVAR_INTEGER | CVAR_ARCHIVE,
                      "number of antialiasing samples");
zkCVar r_forceLoadImages("r_forceLoadImages", "0", CVAR_RENDERER | CVAR_BOOL | CVAR_ARCHIVE,
                         "draw all images to screen after registration");
zkCVar r_fullscreen("r_fullscreen", "1", CVAR_RENDERER | CVAR_BOOL | CVAR_ARCHIVE, "0 = windowed, 1 = full screen");
zkCVar r_fullscreenDesktop(
    "r_fullscreenDesktop", "1", CVAR_RENDERER | CVAR_BOOL | CVAR_ARCHIVE,
    "1 = native desktop fullscreen, 0 = exclusive mode using r_mode/r_customWidth/r_customHeight");
zkCVar r_borderless("r_borderless", "0", CVAR_RENDERER | CVAR_BOOL | CVAR_ARCHIVE,
                    "1 = borderless window mode when r_fullscreen is 0");
zkCVar r_windowWidth("r_windowWidth", "1280", CVAR_RENDERER | CVAR_INTEGER | CVAR_ARCHIVE, "windowed mode width");
zkCVar r_windowHeight("r_windowHeight", "720", CVAR_RENDERER | CVAR_INTEGER | CVAR_ARCHIVE, "windowed mode height");
zkCVar r_swapInterval("r_swapInterval", "0", CVAR_RENDERER | CVAR_INTEGER | CVAR_ARCHIVE, "changes wglSwapIntarval");
zkCVar r_glDriver("r_glDriver", "", CVAR_RENDERER, "\"opengl32\", etc.");
zkCVar r_displayRefresh("r_displayRefresh", "0", CVAR_RENDERER | CVAR_INTEGER | CVAR_ARCHIVE,
                        "refresh rate of exclusive full screen, 0 = any");

namespace {

constexpr int MIN_WINDOW_WIDTH_REQUEST = 320;
constexpr int MIN_WINDOW_HEIGHT_REQUEST = 240;
constexpr int MAX_WINDOW_SIZE_REQUEST = 16384;
// r_mode -2 asks for the desktop's size.
constexpr int MODE_DESKTOP = -2;

// The window request from the cvars. Without the renderer's mode table, a
// full-screen request other than the desktop size takes the window size.
GLimpWindowParms WindowRequest() {
    GLimpWindowParms parms{};
    parms.fullScreen = r_fullscreen.GetBool();
    if (parms.fullScreen && r_mode.GetInteger() == MODE_DESKTOP) {
        parms.width = GLimp_DesktopWidth();
        parms.height = GLimp_DesktopHeight();
    } else {
        parms.width = std::clamp(r_windowWidth.GetInteger(), MIN_WINDOW_WIDTH_REQUEST, MAX_WINDOW_SIZE_REQUEST);
        parms.height = std::clamp(r_windowHeight.GetInteger(), MIN_WINDOW_HEIGHT_REQUEST, MAX_WINDOW_SIZE_REQUEST);
    }
    parms.borderless = !parms.fullScreen && r_borderless.GetBool();
    parms.stereo = false;
    parms.displayHz = r_displayRefresh.GetInteger();
    parms.multiSamples = r_multiSamples.GetInteger();
    return parms;
}

// A failed start is retried once with the safest settings.
void FallBackToSafeSettings() {
    r_mode.SetInteger(0);
    r_fullscreen.SetBool(true);
    r_borderless.SetBool(false);
    r_displayRefresh.SetInteger(0);
    r_multiSamples.SetInteger(0);
}

// "vid_restart partial" applies the window request to the open window.
void VidRestart_f(const zkCmdArgs&) {
    if (GLimp_Window() != nullptr) {
        GLimp_ApplyScreenParms(WindowRequest());
    }
}

class zkRenderSystemStandin : public zkRenderSystem {
public:
    void Init() override {
        cmdSystem->AddCommand("vid_restart", VidRestart_f, CMD_FL_RENDERER, "restarts renderSystem");
    }
    void InitOpenGL() override {
        if (!GLimp_Init(WindowRequest())) {
            FallBackToSafeSettings();
            if (!GLimp_Init(WindowRequest())) {
                common->FatalError("Unable to initialize OpenGL");
            }
        }
        Sys_StartInput();
    }
    void Shutdown() override {
        cmdSystem->RemoveCommand("vid_restart");
        if (GLimp_Window() != nullptr) {
            GLimp_Shutdown();
        }
    }
    bool IsOpenGLRunning() const override { return GLimp_Window() != nullptr; }
    int GetScreenWidth() const override { return 0; }
    int GetScreenHeight() const override { return 0; }
    int GetWindowWidth() const override { return GLimp_Window() != nullptr ? glConfig.vidWidth : 0; }
    int GetWindowHeight() const override { return GLimp_Window() != nullptr ? glConfig.vidHeight : 0; }
    void BeginFrame(int, int) override {}
    void EndFrame(int*, int*) override {}
    void SetColor4(float, float, float, float) override {}
    void DrawStretchPic(float, float, float, float, float, float, float, float, const zkMaterial*) override {}
    void GetVideoArchitectureFlags(bool& lessThanOptimal, bool& preferNormalCompression) override {
        lessThanOptimal = false;
        preferNormalCompression = false;
    }
};

class zkRenderModelManagerStandin : public zkRenderModelManager {};

zkRenderSystemStandin renderSystemStandin;
zkRenderModelManagerStandin renderModelManagerStandin;

}  // namespace

zkRenderSystem* renderSystem = &renderSystemStandin;
zkRenderModelManager* renderModelManager = &renderModelManagerStandin;
