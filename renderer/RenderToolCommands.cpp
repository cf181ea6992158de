// Tool commands of the render system: testImage, testVideo,
// reportSurfaceAreas, reloadSurface and benchmark.

#include "renderer/RenderToolCommands.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "baselib/text/CmdArgs.h"
#include "baselib/text/Str.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "renderer/GLCaps.h"
#include "renderer/GLTable.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/RenderWorld.h"
#include "renderer/cinematic/Cinematic.h"
#include "renderer/image/Image.h"
#include "renderer/image/ImageManager.h"
#include "renderer/material/Material.h"
#include "sound/SoundSystem.h"
#include "sound/SoundWorld.h"
#include "sys/info/SystemInfo.h"

namespace {

// Implements the console commands and the functions behind them. R_AddRenderToolCommands registers
// the handlers and R_RemoveRenderToolCommands takes them out by name. The two test commands share
// the image and video pointers in renderSystemLocal, and both start with R_ClearTestImage so that
// nothing from an earlier test remains. The benchmark switches cvars between calls of
// R_MeasureFps, while the area report prints what R_MaterialsBySurfaceArea returns.
constexpr int MEASURE_MSEC = 1000;
constexpr int FULL_SCREEN_FRACTION = 100;
constexpr int BENCHMARK_STEP = 10;
constexpr float SURFACE_AREA_UNIT = 4096.0f;
// Distances ahead of the view origin along its forward axis, which make a ray 1000 units long.
constexpr float RELOAD_TRACE_START = 16.0f;
constexpr float RELOAD_TRACE_END = 1016.0f;
// The sound system hands out the session's game world under this number.
constexpr int GAME_SOUND_WORLD_ID = 1;
// Must hold each name that R_AddRenderToolCommands registers, since removal walks this table; a
// name left out would stay registered.
const char* const TOOL_COMMANDS[] = {"benchmark",     "testImage",     "testVideo", "reportSurfaceAreas",
                                     "reloadSurface", "reportImageDuplication"};

// Accepts "12" and "-12"; rejects "", "-", "+5" and "12a".
bool IsDecimalNumber(const char* text) {
    if (*text == '-') {
        text++;
    }
    if (*text == '\0') {
        return false;
    }
    for (; *text != '\0'; text++) {
        if (std::isdigit(static_cast<unsigned char>(*text)) == 0) {
            return false;
        }
    }
    return true;
}

// With anything but one argument the command only clears the display. A number is taken as an
// index into the image manager's list, never as a file name, and one out of range leaves nothing
// shown.
void TestImage_f(const zkCmdArgs& args) {
    R_ClearTestImage();
    if (args.Argc() != 2) {
        return;
    }
    const char* name = args.Argv(1);
    if (IsDecimalNumber(name)) {
        const int index = zkStr::ToInt(name);
        const std::vector<zkImage*>& images = imageManager->Images();
        if (index >= 0 && index < static_cast<int>(images.size())) {
            renderSystemLocal.testImageShown = images[static_cast<size_t>(index)];
        }
        return;
    }
    renderSystemLocal.testImageShown = renderSystemLocal.LoadImage(name);
}

// The video's sound: the given name or the video's, as a ".wav" file,
// played on the game's sound world.
void PlayTestVideoSound(const zkCmdArgs& args) {
    // A second argument wins over the video's name: "video/intro.roq" alone gives
    // "video/intro.wav".
    zkStr wave(args.Argc() > 2 ? args.Argv(2) : args.Argv(1));
    wave.RemoveExtension();
    wave += ".wav";
    // Without a game sound world the video simply plays silent.
    if (zkSoundWorld* world = soundSystem->GetSoundWorldById(GAME_SOUND_WORLD_ID)) {
        world->PlayShaderDirectly(wave.c_str(), -1);
    }
}

void TestVideo_f(const zkCmdArgs& args) {
    R_ClearTestImage();
    if (args.Argc() < 2) {
        return;
    }
    zkRenderSystemLocal& rs = renderSystemLocal;
    rs.testImageShown = rs.LoadImage("_scratch");
    rs.testVideo = zkCinematic::Alloc();
    rs.testVideo->InitFromFile(args.Argv(1), true);
    // Asking for the frame at time 0 doubles as the check that the video opened. On a null image
    // the clear also deletes the cinematic allocated above.
    const cinematicFrame_t frame = rs.testVideo->ImageForTime(0);
    if (frame.image == nullptr) {
        R_ClearTestImage();
        return;
    }
    common->Printf("%i x %i images\n", frame.imageWidth, frame.imageHeight);
    common->Printf("%5.1f seconds of video\n", rs.testVideo->AnimationLength() * 0.001);
    // The start time is kept in seconds: a view time of 2500 ms gives 2.5, and without a main view
    // it is 0.
    rs.testVideoStart = rs.mainView != nullptr ? rs.mainView->renderView.viewTimeMs * 0.001f : 0.0f;
    PlayTestVideoSound(args);
}

// Kept so that configurations and tools that issue it find a command.
void ImageDuplication_f(const zkCmdArgs&) {}

void SurfaceAreas_f(const zkCmdArgs&) {
    for (const zkMaterial* material : R_MaterialsBySurfaceArea()) {
        // The quotient is cut to a whole number: an area of 10000 prints 2, and a listed material
        // below 4096 prints 0.
        common->Printf("%7i %s\n", static_cast<int>(material->surfaceArea / SURFACE_AREA_UNIT),
                       material->GetName());
    }
}

// Traces from the main view through the main world, so it does nothing until both are set.
void ReloadSurface_f(const zkCmdArgs&) {
    zkRenderSystemLocal& rs = renderSystemLocal;
    if (rs.mainView == nullptr || rs.mainWorld == nullptr) {
        return;
    }
    const renderViewParms_t& view = rs.mainView->renderView;
    const zkVec3 start = view.viewOrigin + view.viewAxis[0] * RELOAD_TRACE_START;
    const zkVec3 end = view.viewOrigin + view.viewAxis[0] * RELOAD_TRACE_END;
    modelTraceResult_t hit;
    // The last two arguments turn off both skips, so dynamic models and the player can be hit too.
    // A hit can come without a material, hence the second test.
    if (!rs.mainWorld->Trace(hit, start, end, 0.0f, false, false) || hit.material == nullptr) {
        return;
    }
    common->Printf("Reloading %s\n", hit.material->GetName());
    hit.material->base->Reload();
    hit.material->ReloadImages(false);
}

// The rate must be above 0. R_MeasureFps ensures that by counting at least one frame; 50 fps
// prints 20.0 msec.
void PrintMeasure(const char* label, float fps) {
    common->Printf("%s  msec:%5.1f fps:%5.1f\n", label, 1000.0f / fps, fps);
}

void Benchmark_f(const zkCmdArgs&) {
    zkRenderSystemLocal& rs = renderSystemLocal;
    if (rs.mainView == nullptr) {
        common->Printf("No primaryView for benchmarking\n");
        return;
    }
    // Copied by value because the measuring below runs whole frames, and the copy stays usable
    // whatever becomes of the main view meanwhile.
    const renderViewParms_t view = rs.mainView->renderView;
    // Ten runs, from 100 down to 10. The fraction applies to both width and height, so pixels fall
    // with its square: a 1000 x 800 window has 800 kpix at 100 and 200 at 50.
    for (int fraction = FULL_SCREEN_FRACTION; fraction > 0; fraction -= BENCHMARK_STEP) {
        r_screenFraction.SetInteger(fraction);
        const float fps = R_MeasureFps(&view);
        const float scale = static_cast<float>(fraction) * 0.01f;
        const int kpix = static_cast<int>(glCaps.windowWidth * glCaps.windowHeight * scale * scale * 0.001f);
        common->Printf("kpix: %4i  msec:%5.1f fps:%5.1f\n", kpix, 1000.0f / fps, fps);
    }
    // This run still uses the last fraction of the loop, 10; full size comes back only before the
    // "no context" run.
    r_singleTriangle.SetBool(true);
    PrintMeasure("single tri", R_MeasureFps(&view));
    r_singleTriangle.SetBool(false);
    r_screenFraction.SetInteger(FULL_SCREEN_FRACTION);
    r_skipRenderContext.SetBool(true);
    PrintMeasure("no context", R_MeasureFps(&view));
    r_skipRenderContext.SetBool(false);
}

void CompleteTestImage(const zkCmdArgs& args, argCompletionCallback_t callback) {
    cmdSystem->CompleteFileNameArgs(args, callback, "/", 0, ".tga", ".dds", ".jpg", ".pcx", nullptr);
}

void CompleteTestVideo(const zkCmdArgs& args, argCompletionCallback_t callback) {
    cmdSystem->CompleteFileNameArgs(args, callback, "video/", 0, ".roq", nullptr);
}

}  // namespace

// Runs at least one frame, and the loop ends only above 1000 ms, so the division never meets zero.
// 120 frames in 1005 ms give about 119.4. Without a main world it times empty frames.
float R_MeasureFps(const renderViewParms_t* view) {
    zkRenderSystemLocal& rs = renderSystemLocal;
    // Waits for GL work issued earlier, which would otherwise count towards the first frame.
    glApi.Finish();
    const int start = Sys_Milliseconds();
    int frames = 0;
    int elapsed = 0;
    do {
        rs.BeginFrame(glCaps.windowWidth, glCaps.windowHeight);
        if (rs.mainWorld != nullptr) {
            rs.mainWorld->RenderScene(view);
        }
        rs.EndFrame(nullptr, nullptr);
        // Waiting inside the loop makes the elapsed time cover the drawing itself, not just the
        // issuing of commands.
        glApi.Finish();
        frames++;
        elapsed = Sys_Milliseconds() - start;
    } while (elapsed <= MEASURE_MSEC);
    return static_cast<float>(frames) * 1000.0f / static_cast<float>(elapsed);
}

std::vector<const zkMaterial*> R_MaterialsBySurfaceArea() {
    std::vector<const zkMaterial*> materials;
    const int count = declManager->GetNumDecls(DECL_MATERIAL);
    // A negative count would turn into a huge size here, so it is raised to 0.
    materials.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; i++) {
        if (const auto* material = static_cast<const zkMaterial*>(declManager->DeclByIndex(DECL_MATERIAL, i, false))) {
            materials.push_back(material);
        }
    }
    // Areas compare as whole numbers: 10.2 and 10.9 tie, and the name decides.
    auto key = [](const zkMaterial* m) {
        return m->base->WasEverReferenced() ? static_cast<int>(m->surfaceArea) : 0;
    };
    std::stable_sort(materials.begin(), materials.end(), [&key](const zkMaterial* a, const zkMaterial* b) {
        const int ka = key(a);
        const int kb = key(b);
        if (ka != kb) {
            return ka < kb;
        }
        return zkStr::CompareNoCase(a->GetName(), b->GetName()) < 0;
    });
    // Tests the raw area, not the sort key, and only finds where to cut. With a, b and c all at
    // key 0 and areas 0, 0.5 and 0, a goes while b and c stay. If no material has area, the result
    // is empty.
    const auto firstWithArea =
        std::find_if(materials.begin(), materials.end(), [](const zkMaterial* m) { return m->surfaceArea > 0.0f; });
    materials.erase(materials.begin(), firstWithArea);
    return materials;
}

// The video is owned here and deleted; the image is only forgotten, not freed. Repeated calls are
// harmless because deleting null does nothing.
void R_ClearTestImage() {
    zkRenderSystemLocal& rs = renderSystemLocal;
    delete rs.testVideo;
    rs.testVideo = nullptr;
    rs.testImageShown = nullptr;
}

// Only the two test commands carry the cheat flag. A command added here needs its name in
// TOOL_COMMANDS as well.
void R_AddRenderToolCommands() {
    cmdSystem->AddCommand("benchmark", Benchmark_f, CMD_FL_RENDERER, "benchmark");
    cmdSystem->AddCommand("testImage", TestImage_f, CMD_FL_RENDERER | CMD_FL_CHEAT,
                          "displays the given image centered on screen", CompleteTestImage);
    cmdSystem->AddCommand("testVideo", TestVideo_f, CMD_FL_RENDERER | CMD_FL_CHEAT, "displays the given cinematic",
                          CompleteTestVideo);
    cmdSystem->AddCommand("reportSurfaceAreas", SurfaceAreas_f, CMD_FL_RENDERER,
                          "lists all used materials sorted by surface area");
    cmdSystem->AddCommand("reloadSurface", ReloadSurface_f, CMD_FL_RENDERER,
                          "reloads the decl and images for selected surface");
    cmdSystem->AddCommand("reportImageDuplication", ImageDuplication_f, CMD_FL_RENDERER,
                          "checks all referenced images for duplications");
}

void R_RemoveRenderToolCommands() {
    for (const char* name : TOOL_COMMANDS) {
        cmdSystem->RemoveCommand(name);
    }
}
