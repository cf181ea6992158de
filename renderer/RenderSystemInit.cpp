// Start-up and shutdown of the render system and its GL side, video
// restarts and the mode listing.

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "engine/session/Session.h"
#include "sound/SoundSystem.h"
#include "renderer/BackEnd.h"
#include "renderer/FrameMemory.h"
#include "renderer/GLCaps.h"
#include "renderer/GLTable.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderHooks.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/RenderToolCommands.h"
#include "renderer/Screenshot.h"
#include "renderer/postprocess/PostProcess.h"
#include "renderer/world/DerivedData.h"
#include "sys/sdl/GLimp.h"
#include "sys/sdl/InputEvents.h"

namespace {

// Brings the renderer up in two stages, tears it down again, and rebuilds the GL side on request.
// Init prepares commands, materials and models without a window; InitOpenGL then opens the window,
// fills glCaps from the window layer and the driver, and loads the images. A video restart drops
// data tied to the old state, then either changes the existing window or replaces it together with
// its context, and regenerates the worlds. The stages share glCaps, whose glRunning flag decides
// which of these calls may proceed, and the settings cvars, which are read afresh for each window
// request.
constexpr int INIT_ATTEMPTS = 2;
constexpr int LARGEST_RESTART_COUNT = 2147483647;
constexpr float AMBIENT_LIGHT_DIRECTION[4] = {0.5f, 0.115f, 0.8925f, 1.0f};

// What the window layer reports after it made or changed the window. The
// window it made may be smaller than the one asked for (fitted to the
// display): the render size is the drawable's, so the mode the renderer
// reports, the views and the 2D layout all match the window on the screen.
void TakeWindowState() {
    // A size that is not positive is ignored, so the size already in glCaps stays: the requested
    // one during start-up, the previous one after a partial restart.
    if (glConfig.vidWidth > 0 && glConfig.vidHeight > 0) {
        glCaps.windowWidth = glConfig.vidWidth;
        glCaps.windowHeight = glConfig.vidHeight;
    }
    glCaps.platformExtensionText = glConfig.windowSystemExtensions;
    glCaps.fullScreen = glConfig.isFullscreen;
    glCaps.aspectRegion = {glConfig.viewportX, glConfig.viewportY, glConfig.viewportWidth, glConfig.viewportHeight};
}

GLimpWindowParms WindowRequest(bool fullScreen) {
    GLimpWindowParms parms{};
    if (fullScreen) {
        R_GetModeInfo(parms.width, parms.height);
    } else {
        R_GetWindowedSize(parms.width, parms.height);
    }
    parms.fullScreen = fullScreen;
    parms.borderless = !fullScreen && r_borderless.GetBool();
    parms.stereo = false;
    parms.displayHz = r_displayRefresh.GetInteger();
    parms.multiSamples = r_multiSamples.GetInteger();
    return parms;
}

// Overwrites the cvars themselves, because the next attempt builds its request from them through
// WindowRequest.
void FallBackToSafeSettings() {
    r_mode.SetInteger(0);
    r_fullscreen.SetBool(true);
    r_borderless.SetBool(false);
    r_displayRefresh.SetInteger(0);
    r_multiSamples.SetInteger(0);
}

// Returns 0 for a negative answer and also when the query fails, since GL then leaves value
// untouched. Callers read 0 as "not reported" and substitute a default.
int QueryBits(GLenum name) {
    GLint value = 0;
    glApi.GetIntegerv(name, &value);
    return value > 0 ? value : 0;
}

void ReadFramebufferBits() {
    const int red = QueryBits(GL_RED_BITS);
    const int green = QueryBits(GL_GREEN_BITS);
    const int blue = QueryBits(GL_BLUE_BITS);
    const int alpha = QueryBits(GL_ALPHA_BITS);
    const int depth = QueryBits(GL_DEPTH_BITS);
    const int stencil = QueryBits(GL_STENCIL_BITS);
    // The sum uses the reported values, not the defaults: 8 red, 8 green, 8 blue and 0 alpha give
    // a colour count of 24, while the alpha count becomes 8. The default of 32 applies only when
    // all four are 0.
    const int colour = red + green + blue + alpha;
    glCaps.alphaBitCount = alpha > 0 ? alpha : 8;
    glCaps.colourBitCount = colour > 0 ? colour : 32;
    glCaps.depthBitCount = depth > 0 ? depth : 24;
    glCaps.stencilBitCount = stencil > 0 ? stencil : 8;
    const int size = QueryBits(GL_MAX_TEXTURE_SIZE);
    glCaps.textureSizeLimit = size > 0 ? size : 256;
}

// GL returns null for a string it cannot supply; the empty string keeps null out of the texts in
// glCaps.
const char* GLText(GLenum name) {
    const GLubyte* text = glApi.GetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

void ReportGLError() {
    const GLenum error = glApi.GetError();
    if (error != GL_NO_ERROR) {
        common->Printf("glGetError() = 0x%x\n", error);
    }
}

void ReloadARBPrograms_f(const zkCmdArgs&) {
    R_ReloadARBProgramsHook();
}

void VidRestart_f(const zkCmdArgs& args) {
    bool partial = false;
    bool windowed = false;
    // Argument 0 is the command's own name. The two words may come in either order or together, in
    // any letter case, and other words are ignored.
    for (int i = 1; i < args.Argc(); i++) {
        if (strcasecmp(args.Argv(i), "partial") == 0) {
            partial = true;
        } else if (strcasecmp(args.Argv(i), "windowed") == 0) {
            windowed = true;
        }
    }
    renderSystemLocal.VidRestart(partial, windowed);
}

void ListModes_f(const zkCmdArgs&) {
    common->Printf("\n");
    for (const vidMode_t& mode : videoModes) {
        common->Printf("%s\n", mode.description);
    }
    common->Printf("Mode -2: native desktop fullscreen resolution\n");
    common->Printf("Mode -1: custom fullscreen using r_customWidth / r_customHeight\n");
    common->Printf("Windowed sizing uses r_windowWidth / r_windowHeight when r_fullscreen is 0\n");
    common->Printf("r_mode/r_custom* only affect fullscreen when r_fullscreenDesktop is 0 (exclusive mode)\n");
    common->Printf("On SDL3 backends, use listDisplayModes to inspect native monitor modes.\n");
    common->Printf("\n");
}

// Changes the existing window and skips the image purge and reload of a full restart. If the
// window layer refuses the change, the full restart runs instead with the same windowed override.
void ApplyPartialRestart(bool windowed) {
    const bool fullScreen = !windowed && r_fullscreen.GetBool();
    GLimpWindowParms parms = WindowRequest(fullScreen);
    parms.borderless = !fullScreen && r_borderless.GetBool();
    if (GLimp_ApplyScreenParms(parms)) {
        TakeWindowState();
        // Empties the queue of GL errors left by the mode change, so that ReportGLError at the end
        // of VidRestart does not report them.
        while (glApi.GetError() != GL_NO_ERROR) {
        }
        return;
    }
    common->Printf("^3vid_restart partial failed, retrying full restart\n");
    R_FullVidRestart(windowed);
}

}  // namespace

void R_InitCommands() {
    R_AddScreenshotCommands();
    R_AddRenderToolCommands();
    cmdSystem->AddCommand("vid_restart", VidRestart_f, CMD_FL_RENDERER, "restarts renderSystem");
    cmdSystem->AddCommand("listModes", ListModes_f, CMD_FL_RENDERER, "lists all video modes");
    R_AddRenderWorldCommands();
}

void R_BuildGammaRamp() {
    R_BuildGammaTable(renderSystemLocal.gammaTable);
    // The platform's gamma operation is empty: the desktop's ramp is left alone.
}

void R_InitOpenGL() {
    common->Printf("----- R_InitOpenGL -----\n");
    // Callers must clear glRunning or check it first: R_FullVidRestart clears it after closing the
    // window, and InitOpenGL returns early when it is set.
    if (glCaps.glRunning) {
        common->FatalError("R_InitOpenGL called while active");
    }
    renderSystemLocal.tileOffset[0] = renderSystemLocal.tileOffset[1] = 0;
    R_SanitizeModeCvars();
    // The first pass uses the user's settings and the second the safe ones. A second failure is
    // fatal, so the code below the loop can count on a window.
    for (int attempt = 0; attempt < INIT_ATTEMPTS; attempt++) {
        const GLimpWindowParms parms = WindowRequest(r_fullscreen.GetBool());
        glCaps.windowWidth = parms.width;
        glCaps.windowHeight = parms.height;
        if (GLimp_Init(parms)) {
            break;
        }
        if (attempt == INIT_ATTEMPTS - 1) {
            common->FatalError("Unable to initialize OpenGL");
        }
        FallBackToSafeSettings();
    }
    // Counts the contexts created; a successful partial restart keeps its context and leaves the
    // number alone.
    glCaps.contextSerial++;
    TakeWindowState();
    Sys_StartInput();
    // Core entry points now; GLEW's join them once it has loaded them.
    R_BindGLTable();
    R_InitGLCapsFromDriver();
}

// Needs a current context and a bound GL table, because the first steps already call through
// glApi. Extension detection comes before the GPU programs and the back end choice.
void R_InitGLCapsFromDriver() {
    glCaps.vendorText = GLText(GL_VENDOR);
    glCaps.rendererText = GLText(GL_RENDERER);
    glCaps.versionText = GLText(GL_VERSION);
    glCaps.extensionText = GLText(GL_EXTENSIONS);
    ReadFramebufferBits();
    glCaps.glRunning = true;
    R_DetectGLExtensions();
    R_ARB2_Init();
    cmdSystem->AddCommand("reloadARBprograms", ReloadARBPrograms_f, CMD_FL_RENDERER, "reloads ARB programs");
    R_ReloadARBProgramsHook();
    R_VertexCacheInit();
    // Init also chooses a back end path, before any driver has been queried, so the choice is
    // repeated here once the extensions are known.
    r_renderer.SetModified();
    R_ChooseBackEndPath();
    R_InitFrameData();
    R_BuildGammaRamp();
}

// GL objects are released while the old context still exists, and the images are made again once
// the new one is up. The current render texture is cleared on both the front and back end side so
// that neither keeps a pointer across the change.
void R_FullVidRestart(bool windowed) {
    backEndContext.currentRenderTexture = nullptr;
    renderSystemLocal.currentRenderTexture = nullptr;
    R_BindDefaultFramebuffer();
    R_FreePendingRenderTextures();
    R_ReleasePostProcessTargets();
    Sys_StopInput();
    R_ImageManagerPurgeAll();
    GLimp_Shutdown();
    glCaps.glRunning = false;
    const bool fullScreen = r_fullscreen.GetBool();
    // R_InitOpenGL takes the window type from the cvar, so a windowed restart switches it off for
    // that call only; the saved value is put back afterwards.
    if (windowed) {
        r_fullscreen.SetBool(false);
    }
    R_InitOpenGL();
    r_fullscreen.SetBool(fullScreen);
    backEndContext.currentRenderTexture = nullptr;
    renderSystemLocal.currentRenderTexture = nullptr;
    R_ImageManagerReloadAll();
}

// Does nothing until GL runs. Vertex caches and derived world data are freed before the window
// changes, and R_RegenerateWorlds rebuilds the worlds after it.
void zkRenderSystemLocal::VidRestart(bool partial, bool windowed) {
    if (!glCaps.glRunning) {
        return;
    }
    R_SanitizeModeCvars();
    Sys_SetMouseGrab(false);
    R_ModelManagerFreeVertexCaches();
    R_FreeAllDerivedData();
    R_BeginFrameMemory();
    R_BeginFrameMemory();
    R_VertexCacheReleaseAll();
    if (partial) {
        ApplyPartialRestart(windowed);
    } else {
        R_FullVidRestart(windowed);
    }
    // Wraps to 1 instead of overflowing the signed int: 2147483646 becomes 2147483647, and the
    // restart after that gives 1.
    vidRestartCount = vidRestartCount == LARGEST_RESTART_COUNT ? 1 : vidRestartCount + 1;
    AdvanceViewSerial();
    currentView = nullptr;
    R_RegenerateWorlds();
    GLimp_MakeContextCurrent();
    ReportGLError();
    if (session != nullptr) {
        session->SelectActiveSoundWorld();
    }
    if (soundSystem != nullptr) {
        soundSystem->SetMute(false);
    }
}

void zkRenderSystemLocal::Init() {
    common->Printf("------- Initializing renderSystem --------\n");
    viewSerial = 1;
    std::copy(std::begin(AMBIENT_LIGHT_DIRECTION), std::end(AMBIENT_LIGHT_DIRECTION), ambientLightDir);
    backEndContext = backEndContext_t{};
    R_InitCommands();
    R_ClearGuiBatch();
    demoGuiBatch.Clear();
    R_InitTriSurfAllocators();
    R_ImageManagerInit();
    R_CinematicStartUp();
    R_BuildGammaRamp();
    fallbackMaterial = declManager->FindMaterial("_default", false);
    // The fallback material is required, so start-up stops here if the declarations do not provide
    // it.
    if (fallbackMaterial == nullptr) {
        common->FatalError("_default material not found");
    }
    declManager->FindMaterial("_default", false);
    declManager->FindMaterial("lights/defaultPointLight");
    declManager->FindMaterial("lights/defaultProjectedLight");
    R_ModelManagerInit();
    // Indices 0, 5 and 10 are the diagonal of the 3x3 rotation part in a matrix stored in groups
    // of four.
    identityEntity.modelMatrix[0] = 1.0f;
    identityEntity.modelMatrix[5] = 1.0f;
    identityEntity.modelMatrix[10] = 1.0f;
    R_ChooseBackEndPath();
    common->Printf("renderSystem initialized.\n");
    common->Printf("--------------------------------------\n");
}

// A repeated call returns at once, which also keeps it clear of the fatal error in R_InitOpenGL.
void zkRenderSystemLocal::InitOpenGL() {
    if (glCaps.glRunning) {
        return;
    }
    R_InitOpenGL();
    R_ImageManagerReloadAll();
    ReportGLError();
}

// Render textures and post-processing targets go first, while their context still exists. The
// window check lets this run when no window was ever opened, as can happen when Shutdown calls it.
void zkRenderSystemLocal::ShutdownOpenGL() {
    R_FreePendingRenderTextures();
    R_ReleasePostProcessTargets();
    R_FreeFrameMemory();
    if (GLimp_Window() != nullptr) {
        GLimp_Shutdown();
    }
    glCaps.glRunning = false;
    backEndContext.currentRenderTexture = nullptr;
    currentRenderTexture = nullptr;
    use2DAspectCorrection = true;
}

// The window closes last, so the parts that hold GL objects can release them before the context
// goes. Purging images is skipped when GL is not running.
void zkRenderSystemLocal::Shutdown() {
    common->Printf("zkRenderSystem::Shutdown()\n");
    if (glCaps.glRunning) {
        R_ImageManagerPurgeAll();
    }
    R_ModelManagerShutdown();
    R_CinematicShutDown();
    R_ImageManagerShutdown();
    R_FreeFrameMemory();
    R_VertexCacheShutdown();
    R_ShutdownTriSurfAllocators();
    RB_DebugToolsShutdown();
    R_FreePendingRenderTextures();
    guiBatch.Free();
    demoGuiBatch.Free();
    // reloadARBprograms is registered during GL start-up, not in R_InitCommands, but its name is
    // removed here along with the other two.
    for (const char* name : {"vid_restart", "listModes", "reloadARBprograms"}) {
        cmdSystem->RemoveCommand(name);
    }
    R_RemoveScreenshotCommands();
    R_RemoveRenderToolCommands();
    R_ClearTestImage();
    Clear();
    ShutdownOpenGL();
}
