// The demo map's frame measured against what the machine's GL can draw, in
// one process: the engine starts on the built data set in a window of the
// asked size (default 1280x720) and loads the demo map; then the player's
// view is timed frame by frame (BeginFrame, the scene, EndFrame with its
// swap, glFinish), and so are frames of N full-screen textured quads drawn
// with a trivial program at the same size (the same swap and glFinish).
// The frame's cost is printed in full-screen passes: one pass is the slope
// between the 1- and the 17-pass frames, what a frame holds beyond that is
// the swap and the fixed cost.
//
// Run from the build folder under an X server, e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./bench_DemoFrameBench --size=640x480
// (--data=<folder holding base/> defaults to the data set beside the program;
// words not starting with "--", e.g. "+set r_ssao 0", go to the engine.)

#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "baselib/core/Lib.h"
#include "framework/CommonLocal.h"
#include "framework/FileSystem.h"
#include "sys/platform/CommonPlatform.h"
#include "sys/events/EventQueue.h"
#include "renderer/GLCaps.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/RenderWorld.h"
#include "sys/SysLocal.h"
#include "sys/console/SysConsole.h"
#include "sys/files/Paths.h"
#include "sys/main/AsyncThread.h"
#include "engine/main/EngineDeclTypes.h"
#include "engine/main/EngineServices.h"
#include "sys/sdl/GLimp.h"
#include "sys/sdl/InputEvents.h"

namespace {

using clock_t_ = std::chrono::steady_clock;

constexpr int MAX_LOAD_FRAMES = 20000;
// Frames run after the first view of the map, so the fade-in has ended.
constexpr int SETTLE_FRAMES = 30;
constexpr int FEW_PASSES = 1;
constexpr int MANY_PASSES = 17;
constexpr int TEXTURE_SIZE = 256;

struct settings_t {
    int width = 1280;
    int height = 720;
    std::string data;
    std::vector<std::string> engineWords;
};

settings_t settings;
renderViewParms_t demoView{};
GLuint passProgram = 0;
GLuint passTexture = 0;
double startupMs = 0.0;
double loadMs = 0.0;

const char* const PASS_VERTEX =
    "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = gl_Vertex; }\n";
const char* const PASS_FRAGMENT =
    "uniform sampler2D picture;\n"
    "void main() { gl_FragColor = texture2D(picture, gl_TexCoord[0].st); }\n";

double MsSince(clock_t_::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_t_::now() - start).count();
}

// Takes "--size=WxH" and "--data=folder" out of the arguments.
void TakeSettings(int& argc, char** argv) {
    std::filesystem::path program = Sys_ExecutablePath();
    settings.data = (program.parent_path() / "data").string();
    int kept = 1;
    for (int i = 1; i < argc; i++) {
        if (std::strncmp(argv[i], "--size=", 7) == 0) {
            std::sscanf(argv[i] + 7, "%dx%d", &settings.width, &settings.height);
        } else if (std::strncmp(argv[i], "--data=", 7) == 0) {
            settings.data = argv[i] + 7;
        } else if (std::strncmp(argv[i], "--", 2) != 0) {
            settings.engineWords.push_back(argv[i]);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
}

std::string TemporarySaveFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    // Not a first start: the machine's quality preset would choose the window size.
    std::filesystem::create_directories(std::filesystem::path(pattern) / "baseve");
    std::ofstream(std::filesystem::path(pattern) / "baseve" / "config.spec");
    return pattern;
}

// Starts the engine as the program does, on the data set with the demo map.
bool StartEngineOnDemoMap() {
    const std::string savePath = TemporarySaveFolder();
    const std::string width = std::to_string(settings.width);
    const std::string height = std::to_string(settings.height);
    std::vector<const char*> words = {"+set", "win_allowMultipleInstances", "1", "+set", "fs_savepath",
                                      savePath.c_str(), "+set", "fs_basepath", settings.data.c_str(), "+set",
                                      "fs_validateOfficialPaks", "0", "+set", "r_fullscreen", "0", "+set",
                                      "r_windowWidth", width.c_str(), "+set", "r_windowHeight", height.c_str(),
                                      "+set", "com_wipeSeconds", "0"};
    for (const std::string& word : settings.engineWords) {
        words.push_back(word.c_str());
    }
    words.push_back("+map");
    words.push_back("demo");
    setenv("ALSOFT_DRIVERS", "null", 0);
    Sys_CreateConsole();
    zkLib::sys = sys;
    zkLib::fileSystem = fileSystem;
    SetCommonPlatform(&EngineCommonPlatform());
    commonLocal.SetHooks(&EngineCommonHooks());
    InstallEngineDeclTypes();
    Sys_SetEventSources({Sys_PumpSDLEvents, Sys_UpdateMouseGrab, Sys_TakeConsoleLine});
    const auto start = clock_t_::now();
    common->Init(static_cast<int>(words.size()), words.data(), nullptr);
    startupMs = MsSince(start);
    Sys_StartAsyncThread();
    const auto loadStart = clock_t_::now();
    int settled = -1;
    for (int frame = 0; frame < MAX_LOAD_FRAMES && settled < SETTLE_FRAMES; frame++) {
        common->Frame();
        if (renderSystemLocal.mainView != nullptr && renderSystemLocal.mainWorld != nullptr) {
            if (settled < 0) {
                loadMs = MsSince(loadStart);
            }
            settled++;
            demoView = renderSystemLocal.mainView->renderView;
        }
    }
    return settled >= SETTLE_FRAMES;
}

GLuint CompileShader(GLenum type, const char* text) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

void MakePassResources() {
    passProgram = glCreateProgram();
    glAttachShader(passProgram, CompileShader(GL_VERTEX_SHADER, PASS_VERTEX));
    glAttachShader(passProgram, CompileShader(GL_FRAGMENT_SHADER, PASS_FRAGMENT));
    glLinkProgram(passProgram);
    std::vector<unsigned char> texels(static_cast<size_t>(TEXTURE_SIZE) * TEXTURE_SIZE * 4);
    for (size_t i = 0; i < texels.size(); i++) {
        texels[i] = static_cast<unsigned char>((i * 37) ^ (i >> 9));
    }
    glGenTextures(1, &passTexture);
    glBindTexture(GL_TEXTURE_2D, passTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, TEXTURE_SIZE, TEXTURE_SIZE, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

void DrawDemoFrame() {
    renderSystemLocal.BeginFrame(glCaps.windowWidth, glCaps.windowHeight);
    renderSystemLocal.mainWorld->RenderScene(&demoView);
    renderSystemLocal.EndFrame(nullptr, nullptr);
    glFinish();
}

// Frames of `passes` full-screen quads, each replacing the last, then the swap.
void DrawPassFrame(int passes) {
    glViewport(0, 0, glCaps.windowWidth, glCaps.windowHeight);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(passProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, passTexture);
    for (int i = 0; i < passes; i++) {
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(-1.0f, -1.0f);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(1.0f, -1.0f);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(1.0f, 1.0f);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(-1.0f, 1.0f);
        glEnd();
    }
    GLimp_SwapBuffers();
    glFinish();
}

void BM_DemoFrame(benchmark::State& state) {
    for (auto _ : state) {
        DrawDemoFrame();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FullScreenPasses(benchmark::State& state) {
    const int passes = static_cast<int>(state.range(0));
    for (auto _ : state) {
        DrawPassFrame(passes);
    }
}

// Remembers each benchmark's median (or only) real time in milliseconds.
class zkFrameTimes : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!run.error_occurred && (run.run_type == Run::RT_Iteration || median)) {
                // The adjusted time is in the run's unit; the multiplier is that unit per second.
                const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
                times[run.run_name.str()] = seconds * 1000.0;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The time of the named benchmark, also under the settings it adds ("X/real_time").
    double Ms(const std::string& name) const {
        for (const auto& [runName, ms] : times) {
            if (runName == name || runName.rfind(name + "/", 0) == 0) {
                return ms;
            }
        }
        return 0.0;
    }

private:
    std::map<std::string, double> times;
};

void Report(const zkFrameTimes& times) {
    const double frame = times.Ms("BM_DemoFrame");
    const double few = times.Ms("BM_FullScreenPasses/" + std::to_string(FEW_PASSES));
    const double many = times.Ms("BM_FullScreenPasses/" + std::to_string(MANY_PASSES));
    const double pass = (many - few) / (MANY_PASSES - FEW_PASSES);
    std::printf("\nwindow %dx%d: start-up %.0f ms, map load to first view %.0f ms\n", glCaps.windowWidth,
                glCaps.windowHeight, startupMs, loadMs);
    if (frame <= 0.0 || pass <= 0.0) {
        std::printf("  (the frame or the full-screen passes did not run)\n");
        return;
    }
    const double fixed = few - pass;
    std::printf("  demo frame            %9.2f ms  %7.2f fps\n", frame, 1000.0 / frame);
    std::printf("  full-screen pass      %9.2f ms  (swap and fixed cost of a frame %.2f ms)\n", pass, fixed);
    std::printf("  demo frame cost       %9.1f full-screen passes (%.1f beyond the swap and fixed cost)\n",
                frame / pass, (frame - fixed) / pass);
}

}  // namespace

BENCHMARK(BM_DemoFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullScreenPasses)->Arg(FEW_PASSES)->Arg(MANY_PASSES)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    TakeSettings(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    if (!StartEngineOnDemoMap()) {
        std::fprintf(stderr, "the demo map did not show its view\n");
        std::_Exit(1);
    }
    MakePassResources();
    zkFrameTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    Report(times);
    benchmark::Shutdown();
    std::fflush(stdout);
    // The engine's own shutdown runs with "quit"; the figures are out already.
    std::_Exit(0);
}
