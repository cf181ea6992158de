// Stand-in render system: no window, no drawing. Asked to open the window
// it says it cannot and ends the run as a failure (com_skipRenderer runs
// without one). Its cvars are the ones start-up, the error path and the
// quality presets set or read.

#include "framework/standins/RenderSystemStandin.h"

#include "framework/CVar.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"

zkCVar r_mode("r_mode", "-2", CVAR_RENDERER | CVAR_INTEGER | CVAR_ARCHIVE,
              "video mode number (-2 = native desktop, -1 = custom width/height)");
zkCVar r_multiSamples("r_multiSamples", "0", CVAR_RENDERER | CVAR_INTEGER | CVAR_ARCHIVE,
                      "number of antialiasing samples");
zkCVar r_forceLoadImages("r_forceLoadImages", "0", CVAR_RENDERER | CVAR_BOOL | CVAR_ARCHIVE,
                         "draw all images to screen after registration");
zkCVar r_fullscreen("r_fullscreen", "1", CVAR_RENDERER | CVAR_BOOL | CVAR_ARCHIVE, "0 = windowed, 1 = full screen");

namespace {

class zkRenderSystemStandin : public zkRenderSystem {
public:
    void Init() override {
        cmdSystem->AddCommand("vid_restart", [](const zkCmdArgs&) {}, CMD_FL_RENDERER, "restarts renderSystem");
    }
    void InitOpenGL() override {
        common->FatalError("renderer: no window can open, the renderer is not built yet (com_skipRenderer 1 runs "
                           "without one)");
    }
    void Shutdown() override { cmdSystem->RemoveCommand("vid_restart"); }
    bool IsOpenGLRunning() const override { return false; }
    int GetScreenWidth() const override { return 0; }
    int GetScreenHeight() const override { return 0; }
    int GetWindowWidth() const override { return 0; }
    int GetWindowHeight() const override { return 0; }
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
