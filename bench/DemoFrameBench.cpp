// The demo map's frame measured against what the machine's GL can draw, in
// one process: the engine starts on the built data set in a window of the
// asked size and loads the demo map; then each view below (the player's
// start and the spots the window tests look from, all drawn in the world as
// it stands once the player visited them) is timed frame by frame
// (BeginFrame, the scene, EndFrame with its swap, glFinish), and so are
// frames of N full-screen textured quads drawn at the same size (the same
// swap and glFinish), once with the engine's own interaction program and
// its seven texture reads, once with a trivial
// one-texture program. The frame's cost is printed in full-screen passes of
// each: one pass is the slope between the 1- and the 17-pass frames, what a
// frame holds beyond that is the swap and the fixed cost. Each is given in
// wall time and in the CPU time of the whole process, which holds the
// software GL's threads and stretches far less on a loaded machine.
// One more frame is drawn with every draw counted by an occlusion query:
// the fragments that pass the depth and stencil tests per pixel of the
// window and each draw's CPU time, by kind of pass and per light
// (interactions, shadow volumes and the light's scissor rectangle), and each
// post-process pass by its program, with the rectangle it covers.
//
// Run from the build folder under an X server, e.g.
//   xvfb-run -a -s "-screen 0 1600x900x24" ./bench_DemoFrameBench --size=640x480
// (--size=WxH[,WxH...] measures each size in turn, in a new process each;
// without it 640x480 and 1280x720 are measured.)
// (--data=<folder holding base/> defaults to the data set beside the program;
// --shots=<folder> also writes each view's picture there as <view>.tga, the
// engine's screenshot of it, to compare a renderer change against; words not
// starting with "--", e.g. "+set r_ssao 0" or "+set com_fixedTic 1" for the
// same world each run, go to the engine.)

#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <string>
#include <system_error>
#include <vector>

#include "baselib/core/Lib.h"
#include "framework/CommonLocal.h"
#include "framework/FileSystem.h"
#include "sys/platform/CommonPlatform.h"
#include "sys/events/EventQueue.h"
#include "framework/CmdSystem.h"
#include "renderer/GLCaps.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/RenderWorld.h"
#include "renderer/BackEnd.h"
#include "renderer/GLTable.h"
#include "renderer/ViewRecords.h"
#include "renderer/backend/ARBPrograms.h"
#include "renderer/material/MaterialStage.h"
#include "renderer/postprocess/PostProcess.h"
#include "renderer/image/Image.h"
#include "renderer/image/ImageManager.h"
#include "renderer/world/RenderWorldLocal.h"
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
    // The sizes asked for when more than one: each is measured by a child process.
    std::vector<std::string> sizes;
    std::string data;
    // Where each view's picture is written; empty for none.
    std::string shots;
    std::vector<std::string> engineWords;
};

// A view of the demo map: the player's start, or a spot ("x y z yaw") a window test looks from.
struct viewSpot_t {
    const char* name;
    const char* setviewpos;
};

const viewSpot_t VIEW_SPOTS[] = {
    {"start", nullptr},              // the player's start, the data-set picture and player view tests
    {"tour", "96 288 69 0"},         // the tour picture
    {"hall", "20 288 69 0"},         // the map logic's hall
    {"door", "240 192 69 0"},        // the lighting and door tests' door
    {"plaster", "592 300 69 270"},   // the lighting and props tests' plaster room
    {"vault", "824 128 69 0"},       // the map logic's vault
};
constexpr int NUM_VIEWS = static_cast<int>(std::size(VIEW_SPOTS));

settings_t settings;
renderViewParms_t demoViews[NUM_VIEWS]{};
GLuint passProgram = 0;
GLuint passTexture = 0;
// The save folder the engine writes into; removed when the program ends.
std::string savePath;
double startupMs = 0.0;
double loadMs = 0.0;

const char* const PASS_VERTEX =
    "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = gl_Vertex; }\n";
const char* const PASS_FRAGMENT =
    "uniform sampler2D picture;\n"
    "void main() { gl_FragColor = texture2D(picture, gl_TexCoord[0].st); }\n";

// The CPU time of the whole process, the software GL's threads included.
double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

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
            settings.sizes.clear();
            for (const char* size = argv[i] + 7; size != nullptr && *size != '\0';) {
                const char* comma = std::strchr(size, ',');
                settings.sizes.emplace_back(size, comma != nullptr ? comma - size : std::strlen(size));
                size = comma != nullptr ? comma + 1 : nullptr;
            }
        } else if (std::strncmp(argv[i], "--data=", 7) == 0) {
            settings.data = argv[i] + 7;
        } else if (std::strncmp(argv[i], "--shots=", 8) == 0) {
            settings.shots = argv[i] + 8;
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

// Moves the player's view to each spot and keeps the view drawn once it settled.
bool TakeSpotViews() {
    cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "notarget\n");
    for (int view = 1; view < NUM_VIEWS; view++) {
        const std::string command = std::string("setviewpos ") + VIEW_SPOTS[view].setviewpos + "\n";
        cmdSystem->BufferCommandText(CMD_EXEC_APPEND, command.c_str());
        for (int frame = 0; frame < SETTLE_FRAMES; frame++) {
            common->Frame();
        }
        if (renderSystemLocal.mainView == nullptr) {
            return false;
        }
        demoViews[view] = renderSystemLocal.mainView->renderView;
    }
    return true;
}

void RemoveSaveFolder() {
    if (!savePath.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(savePath, ignored);
    }
}

// Starts the engine as the program does, on the data set with the demo map.
bool StartEngineOnDemoMap() {
    savePath = TemporarySaveFolder();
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
    // A developer map, so that the view can be moved to the window tests' spots.
    words.push_back("+devmap");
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
            demoViews[0] = renderSystemLocal.mainView->renderView;
        }
    }
    return settled >= SETTLE_FRAMES && TakeSpotViews();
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

void DrawDemoFrame(int view) {
    renderSystemLocal.BeginFrame(glCaps.windowWidth, glCaps.windowHeight);
    renderSystemLocal.mainWorld->RenderScene(&demoViews[view]);
    renderSystemLocal.EndFrame(nullptr, nullptr);
    glFinish();
}

void FullScreenQuad() {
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

void BeginPassFrame() {
    glViewport(0, 0, glCaps.windowWidth, glCaps.windowHeight);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void EndPassFrame() {
    GLimp_SwapBuffers();
    glFinish();
}

// Frames of `passes` full-screen quads of the trivial program, each replacing the last, then the swap.
void DrawPassFrame(int passes) {
    BeginPassFrame();
    glUseProgram(passProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, passTexture);
    for (int i = 0; i < passes; i++) {
        FullScreenQuad();
    }
    glUseProgram(0);
    EndPassFrame();
}

void BindUnit(int unit, GLenum target, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(target, texture);
}

// The engine's interaction programs with a texture on each of their units,
// added up the way the lights' interactions are, over the whole window.
void DrawInteractionPassFrame(int passes) {
    BeginPassFrame();
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_VERTEX_PROGRAM_ARB);
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    glBindProgramARB(GL_VERTEX_PROGRAM_ARB, VPROG_INTERACTION);
    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, FPROG_INTERACTION);
    const float lightOrigin[4] = {0.3f, 0.2f, 2.0f, 1.0f};
    const float viewOrigin[4] = {-0.2f, 0.1f, 3.0f, 1.0f};
    const float rows[12][4] = {{0.5f, 0, 0, 0.5f}, {0, 0.5f, 0, 0.5f}, {0, 0, 0, 1}, {0.25f, 0.25f, 0, 0.5f},
                               {1, 0, 0, 0},       {0, 1, 0, 0},       {2, 0, 0, 0},  {0, 2, 0, 0},
                               {1, 0, 0, 0},       {0, 1, 0, 0},       {1, 0, 0, 0},  {0, 0, 0, 0}};
    glProgramEnvParameter4fvARB(GL_VERTEX_PROGRAM_ARB, 4, lightOrigin);
    glProgramEnvParameter4fvARB(GL_VERTEX_PROGRAM_ARB, 5, viewOrigin);
    for (int i = 0; i < 12; i++) {
        glProgramEnvParameter4fvARB(GL_VERTEX_PROGRAM_ARB, 6 + i, rows[i]);
    }
    const float colour[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const float noAlphaTest[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    glProgramEnvParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 0, colour);
    glProgramEnvParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 1, colour);
    glProgramEnvParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 7, noAlphaTest);
    glVertexAttrib3fARB(8, 0.0f, 0.0f, 0.0f);
    glVertexAttrib3fARB(9, 1.0f, 0.0f, 0.0f);
    glVertexAttrib3fARB(10, 0.0f, 1.0f, 0.0f);
    glVertexAttrib3fARB(11, 0.0f, 0.0f, 1.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    BindUnit(0, GL_TEXTURE_CUBE_MAP, imageManager->normalCubeMapImage->texnum);
    for (int unit = 1; unit <= 5; unit++) {
        BindUnit(unit, GL_TEXTURE_2D, passTexture);
    }
    BindUnit(6, GL_TEXTURE_2D, imageManager->specularTableImage->texnum);
    for (int i = 0; i < passes; i++) {
        // The texture coordinates the programs read come from attribute 8.
        glBegin(GL_QUADS);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& corner : corners) {
            glVertexAttrib2fARB(8, corner[0] * 0.5f + 0.5f, corner[1] * 0.5f + 0.5f);
            glVertex2f(corner[0], corner[1]);
        }
        glEnd();
    }
    for (int unit = 6; unit >= 0; unit--) {
        BindUnit(unit, unit == 0 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, 0);
    }
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    glDisable(GL_BLEND);
    EndPassFrame();
    // The engine's state cache must not trust what this frame changed.
    R_SetDefaultGLState();
}

// ---- the counted frame ----

enum passKind_t { PASS_SHADOW, PASS_INTERACTION, PASS_POST, PASS_OTHER, PASS_COPY, NUM_PASS_KINDS };
const char* const PASS_KIND_NAMES[NUM_PASS_KINDS] = {"shadow volumes", "interactions", "post-process",
                                                     "depth fill, shader passes, fog, 2D", "screen copies"};

struct tally_t {
    int draws = 0;
    long long fragments = 0;
    double ms = 0.0;  // the process's CPU time, each draw waited for alone
};

struct lightTally_t {
    tally_t interactions;
    tally_t shadows;
    int scissorArea = 0;
    int litSurfaces = 0;
    int shadowSurfaces = 0;
};

struct frameCount_t {
    tally_t kinds[NUM_PASS_KINDS];
    std::map<int, lightTally_t> lights;  // by light index
    std::map<std::string, tally_t> postPasses;  // by program and covered rectangle
};

frameCount_t frameCount;
frameCount_t viewCounts[NUM_VIEWS];
GLuint countQuery = 0;
double countStart = 0.0;
void (*realDrawElements)(GLenum, GLsizei, GLenum, const void*) = nullptr;
void (*realBegin)(GLenum) = nullptr;
void (*realEnd)() = nullptr;
void (*realCopyTexImage2D)(GLenum, GLint, GLenum, GLint, GLint, GLsizei, GLsizei, GLint) = nullptr;

passKind_t CurrentPassKind() {
    if (glIsEnabled(GL_FRAGMENT_PROGRAM_ARB)) {
        return PASS_INTERACTION;
    }
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    if (program != 0) {
        return PASS_POST;
    }
    GLboolean colour[4] = {};
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_COLOR_WRITEMASK, colour);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    return !colour[0] && !colour[1] && !colour[2] && !depthWrites ? PASS_SHADOW : PASS_OTHER;
}

// The post-process program drawing, and the rectangle its scissor leaves it.
std::string PostPassName() {
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    std::string name = "program " + std::to_string(program);
    for (int effect = 0; effect < R_NUM_POST_PROCESS_PROGRAMS; effect++) {
        const programStage_t& stage = R_PostProcessProgram(effect);
        if (stage.glslProgramObject == static_cast<unsigned int>(program)) {
            name = stage.glslProgramName;
        }
    }
    GLint box[4] = {};
    glGetIntegerv(glIsEnabled(GL_SCISSOR_TEST) ? GL_SCISSOR_BOX : GL_VIEWPORT, box);
    return name + " " + std::to_string(box[2]) + "x" + std::to_string(box[3]);
}

void BeginCount() {
    glFinish();
    countStart = ProcessCpuMs();
    glBeginQuery(GL_SAMPLES_PASSED, countQuery);
}

void EndCount(passKind_t kind) {
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint64 samples = 0;
    glGetQueryObjectui64v(countQuery, GL_QUERY_RESULT, &samples);
    glFinish();
    const double ms = ProcessCpuMs() - countStart;
    tally_t* tallies[3] = {&frameCount.kinds[kind], nullptr, nullptr};
    if (kind == PASS_POST) {
        tallies[2] = &frameCount.postPasses[PostPassName()];
    }
    const visibleLight_t* light = backEndContext.currentLight;
    if (light != nullptr && (kind == PASS_INTERACTION || kind == PASS_SHADOW)) {
        lightTally_t& perLight = frameCount.lights[light->light->index];
        tallies[1] = kind == PASS_INTERACTION ? &perLight.interactions : &perLight.shadows;
    }
    for (tally_t* tally : tallies) {
        if (tally != nullptr) {
            tally->draws++;
            tally->fragments += static_cast<long long>(samples);
            tally->ms += ms;
        }
    }
}

void CountedDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indexes) {
    BeginCount();
    realDrawElements(mode, count, type, indexes);
    EndCount(CurrentPassKind());
}

void CountedBegin(GLenum mode) {
    BeginCount();
    realBegin(mode);
}

void CountedEnd() {
    realEnd();
    EndCount(CurrentPassKind());
}

void CountedCopyTexImage2D(GLenum target, GLint level, GLenum format, GLint x, GLint y, GLsizei width, GLsizei height,
                           GLint border) {
    BeginCount();
    realCopyTexImage2D(target, level, format, x, y, width, height, border);
    EndCount(PASS_COPY);
}

int ChainLength(const viewSurface_t* chain) {
    int length = 0;
    for (; chain != nullptr; chain = chain->nextLightSurface) {
        length++;
    }
    return length;
}

// The lights' lists as the back end met them: the view is still in frame memory until the next frame begins.
void CountLightLists(const frameView_t* view) {
    for (const visibleLight_t* light = view->visibleLights; light != nullptr; light = light->next) {
        lightTally_t& perLight = frameCount.lights[light->light->index];
        perLight.litSurfaces =
            ChainLength(light->localLitSurfaces) + ChainLength(light->globalLitSurfaces) +
            ChainLength(light->translucentLitSurfaces);
        perLight.shadowSurfaces = ChainLength(light->localShadowSurfaces) + ChainLength(light->globalShadowSurfaces);
        perLight.scissorArea = light->scissor.IsEmpty() ? 0
                                                        : (light->scissor.x2 + 1 - light->scissor.x1) *
                                                              (light->scissor.y2 + 1 - light->scissor.y1);
    }
}

// One demo frame with every draw's passing fragments counted.
void CountOneDemoFrame(int viewIndex) {
    glGenQueries(1, &countQuery);
    realDrawElements = glApi.DrawElements;
    realBegin = glApi.Begin;
    realEnd = glApi.End;
    realCopyTexImage2D = glApi.CopyTexImage2D;
    glApi.DrawElements = CountedDrawElements;
    glApi.Begin = CountedBegin;
    glApi.End = CountedEnd;
    glApi.CopyTexImage2D = CountedCopyTexImage2D;
    renderSystemLocal.BeginFrame(glCaps.windowWidth, glCaps.windowHeight);
    renderSystemLocal.mainWorld->RenderScene(&demoViews[viewIndex]);
    const frameView_t* view = renderSystemLocal.mainView;
    renderSystemLocal.EndFrame(nullptr, nullptr);
    glFinish();
    if (view != nullptr) {
        CountLightLists(view);
    }
    glApi.DrawElements = realDrawElements;
    glApi.Begin = realBegin;
    glApi.End = realEnd;
    glApi.CopyTexImage2D = realCopyTexImage2D;
    glDeleteQueries(1, &countQuery);
}

// The counted frame is drawn twice and the second counted: a driver builds new variants of its
// programs for draws under a query, which the first frame pays for.
void CountDemoFrames() {
    for (int view = 0; view < NUM_VIEWS; view++) {
        for (int frame = 0; frame < 2; frame++) {
            frameCount = frameCount_t{};
            CountOneDemoFrame(view);
        }
        viewCounts[view] = frameCount;
    }
}

// `pass` is the time of one full-screen interaction pass, what each draw's time is told in.
void ReportCount(const frameCount_t& frameCount, double pass) {
    const double pixels = static_cast<double>(glCaps.windowWidth) * glCaps.windowHeight;
    double total = 0.0;
    double passes = 0.0;
    std::printf("  the counted frame, each draw waited for alone: fragments passing depth and stencil per pixel\n"
                "  of the window, and the draws' CPU time in full-screen interaction passes\n");
    for (int kind = 0; kind < NUM_PASS_KINDS; kind++) {
        const tally_t& tally = frameCount.kinds[kind];
        std::printf("    %-36s %6.2f fragments %6.2f passes  (%d draws)\n", PASS_KIND_NAMES[kind],
                    tally.fragments / pixels, tally.ms / pass, tally.draws);
        total += tally.fragments / pixels;
        passes += tally.ms / pass;
    }
    std::printf("    %-36s %6.2f fragments %6.2f passes\n", "all", total, passes);
    for (const auto& [index, light] : frameCount.lights) {
        std::printf("  light %d: scissor %.2f of the window; %d lit surfaces, %d interaction draws %.2f per pixel; "
                    "%d shadow surfaces, %d volume draws %.2f per pixel; %.2f and %.2f passes\n",
                    index, light.scissorArea / pixels, light.litSurfaces, light.interactions.draws,
                    light.interactions.fragments / pixels, light.shadowSurfaces, light.shadows.draws,
                    light.shadows.fragments / pixels, light.interactions.ms / pass, light.shadows.ms / pass);
    }
    for (const auto& [name, tally] : frameCount.postPasses) {
        std::printf("  post-process %-28s %6.2f fragments %6.2f passes  (%d draws)\n", name.c_str(),
                    tally.fragments / pixels, tally.ms / pass, tally.draws);
    }
}

// Each view's screenshot, written into the save folder and then moved to the asked folder.
bool WriteViewPictures() {
    std::error_code error;
    std::filesystem::create_directories(settings.shots, error);
    for (int view = 0; view < NUM_VIEWS; view++) {
        const std::string name = std::string("benchshots/") + VIEW_SPOTS[view].name + ".tga";
        renderSystemLocal.TakeScreenshot(glCaps.windowWidth, glCaps.windowHeight, name.c_str(), 1, &demoViews[view]);
    }
    bool moved = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(savePath, error)) {
        if (entry.is_regular_file() && entry.path().parent_path().filename() == "benchshots") {
            std::filesystem::copy_file(entry.path(), std::filesystem::path(settings.shots) / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing, error);
            moved = !error;
        }
    }
    return moved;
}

void BM_DemoFrame(benchmark::State& state) {
    const int view = static_cast<int>(state.range(0));
    for (auto _ : state) {
        DrawDemoFrame(view);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FullScreenPasses(benchmark::State& state) {
    const int passes = static_cast<int>(state.range(0));
    for (auto _ : state) {
        DrawPassFrame(passes);
    }
}

void BM_InteractionPasses(benchmark::State& state) {
    const int passes = static_cast<int>(state.range(0));
    for (auto _ : state) {
        DrawInteractionPassFrame(passes);
    }
}

// Remembers each benchmark's median (or only) real and CPU time in milliseconds.
class zkFrameTimes : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!run.error_occurred && (run.run_type == Run::RT_Iteration || median)) {
                // The adjusted time is in the run's unit; the multiplier is that unit per second.
                const double perMs = benchmark::GetTimeUnitMultiplier(run.time_unit) / 1000.0;
                times[run.run_name.str()] = {run.GetAdjustedRealTime() / perMs, run.GetAdjustedCPUTime() / perMs};
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The time of the named benchmark, also under the settings it adds ("X/real_time").
    double Ms(const std::string& name, bool cpu) const {
        for (const auto& [runName, ms] : times) {
            if (runName == name || runName.rfind(name + "/", 0) == 0) {
                return cpu ? ms.second : ms.first;
            }
        }
        return 0.0;
    }

private:
    std::map<std::string, std::pair<double, double>> times;
};

// The slope between the few- and the many-pass frames of the named benchmark.
double PassMs(const zkFrameTimes& times, const std::string& name, bool cpu) {
    const double few = times.Ms(name + "/" + std::to_string(FEW_PASSES), cpu);
    const double many = times.Ms(name + "/" + std::to_string(MANY_PASSES), cpu);
    return (many - few) / (MANY_PASSES - FEW_PASSES);
}

std::string DemoFrameName(int view) {
    return "BM_DemoFrame/" + std::to_string(view);
}

// The frame in passes of the named benchmark; false when they did not run.
bool ReportPasses(const zkFrameTimes& times, int view, const char* what, const std::string& name, bool cpu) {
    const double frame = times.Ms(DemoFrameName(view), cpu);
    const double pass = PassMs(times, name, cpu);
    if (pass <= 0.0) {
        std::printf("  (the %s did not run)\n", what);
        return false;
    }
    const double fixed = times.Ms(name + "/" + std::to_string(FEW_PASSES), cpu) - pass;
    std::printf("  %s %-19s %8.2f ms; demo frame %6.1f passes (%.1f beyond the swap and fixed cost %.2f ms)\n",
                cpu ? "CPU " : "wall", what, pass, frame / pass, (frame - fixed) / pass, fixed);
    return true;
}

void ReportView(const zkFrameTimes& times, int view) {
    const double frame = times.Ms(DemoFrameName(view), false);
    std::printf("\nview %s (%s):\n", VIEW_SPOTS[view].name,
                VIEW_SPOTS[view].setviewpos != nullptr ? VIEW_SPOTS[view].setviewpos : "the player's start");
    if (frame <= 0.0) {
        std::printf("  (the frame did not run)\n");
        return;
    }
    std::printf("  demo frame: wall %.2f ms (%.2f fps), CPU of the whole process %.2f ms\n", frame, 1000.0 / frame,
                times.Ms(DemoFrameName(view), true));
    // The process's CPU time holds the software GL's threads, and a loaded
    // machine stretches it far less than the wall clock.
    for (const bool cpu : {false, true}) {
        ReportPasses(times, view, "trivial pass", "BM_FullScreenPasses", cpu);
        ReportPasses(times, view, "interaction pass", "BM_InteractionPasses", cpu);
    }
    const double interactionPass = PassMs(times, "BM_InteractionPasses", true);
    if (interactionPass > 0.0) {
        ReportCount(viewCounts[view], interactionPass);
    }
}

// Each view's frame in full-screen interaction passes (wall and CPU) and its frames a second.
void ReportTable(const zkFrameTimes& times) {
    const double wallPass = PassMs(times, "BM_InteractionPasses", false);
    const double cpuPass = PassMs(times, "BM_InteractionPasses", true);
    if (wallPass <= 0.0 || cpuPass <= 0.0) {
        return;
    }
    std::printf("\nwindow %dx%d, each view in interaction passes:\n  %-8s %6s %6s %8s\n", glCaps.windowWidth,
                glCaps.windowHeight, "view", "wall", "CPU", "fps");
    for (int view = 0; view < NUM_VIEWS; view++) {
        const double frame = times.Ms(DemoFrameName(view), false);
        if (frame > 0.0) {
            std::printf("  %-8s %6.1f %6.1f %8.2f\n", VIEW_SPOTS[view].name, frame / wallPass,
                        times.Ms(DemoFrameName(view), true) / cpuPass, 1000.0 / frame);
        }
    }
}

void Report(const zkFrameTimes& times) {
    std::printf("\nwindow %dx%d: start-up %.0f ms, map load to first view %.0f ms\n", glCaps.windowWidth,
                glCaps.windowHeight, startupMs, loadMs);
    for (int view = 0; view < NUM_VIEWS; view++) {
        ReportView(times, view);
    }
    ReportTable(times);
}

// Each of several sizes measured by this program started again with that size alone.
int MeasureEachSize(char* const* argv) {
    int failures = 0;
    for (const std::string& size : settings.sizes) {
        std::vector<std::string> words = {argv[0], "--size=" + size};
        for (int i = 1; argv[i] != nullptr; i++) {
            if (std::strncmp(argv[i], "--size=", 7) != 0) {
                words.emplace_back(argv[i]);
            }
        }
        std::vector<char*> childArgv;
        for (std::string& word : words) {
            childArgv.push_back(word.data());
        }
        childArgv.push_back(nullptr);
        std::fflush(stdout);
        pid_t child = 0;
        int status = 1;
        if (posix_spawn(&child, argv[0], nullptr, nullptr, childArgv.data(), environ) != 0 ||
            waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            failures++;
        }
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

BENCHMARK(BM_DemoFrame)->DenseRange(0, NUM_VIEWS - 1)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_InteractionPasses)->Arg(FEW_PASSES)->Arg(MANY_PASSES)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_FullScreenPasses)->Arg(FEW_PASSES)->Arg(MANY_PASSES)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

int main(int argc, char** argv) {
    const std::vector<char*> given(argv, argv + argc + 1);
    settings.sizes = {"640x480", "1280x720"};
    TakeSettings(argc, argv);
    if (settings.sizes.size() > 1) {
        return MeasureEachSize(given.data());
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    if (!StartEngineOnDemoMap()) {
        std::fprintf(stderr, "the demo map did not show its view\n");
        RemoveSaveFolder();
        std::_Exit(1);
    }
    MakePassResources();
    CountDemoFrames();
    if (!settings.shots.empty() && !WriteViewPictures()) {
        std::fprintf(stderr, "the views' pictures were not written to %s\n", settings.shots.c_str());
    }
    zkFrameTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    Report(times);
    benchmark::Shutdown();
    std::fflush(stdout);
    RemoveSaveFolder();
    // The engine's own shutdown runs with "quit"; the figures are out already.
    std::_Exit(0);
}
