// Stand-in render system: no window, no drawing. Its cvars are the ones
// start-up, the error path and the quality presets set or read.

#include "framework/standins/RenderSystemStandin.h"

#include "baselib/text/Str.h"
#include "framework/CVar.h"
#include "framework/CmdSystem.h"

zkCVar r_mode("r_mode", "-2", CVAR_RENDERER | CVAR_INTEGER | CVAR_ARCHIVE,
              "video mode number (-2 = native desktop, -1 = custom width/height)");
zkCVar r_multiSamples("r_multiSamples", "0", CVAR_RENDERER | CVAR_INTEGER | CVAR_ARCHIVE,
                      "number of antialiasing samples");
zkCVar r_forceLoadImages("r_forceLoadImages", "0", CVAR_RENDERER | CVAR_BOOL | CVAR_ARCHIVE,
                         "draw all images to screen after registration");
zkCVar r_fullscreen("r_fullscreen", "1", CVAR_RENDERER | CVAR_BOOL | CVAR_ARCHIVE, "0 = windowed, 1 = full screen");

namespace {

constexpr int SMALL_CHAR_WIDTH = 8;
constexpr int SMALL_CHAR_HEIGHT = 16;
constexpr int GLYPHS_PER_ROW = 16;
constexpr float GLYPH_CELL = 1.0f / GLYPHS_PER_ROW;

}  // namespace

void zkRenderSystem::DrawSmallChar(int x, int y, int ch, const zkMaterial* material) {
    const int glyph = ch & 255;
    if (glyph == ' ' || y < -SMALL_CHAR_HEIGHT) {
        return;
    }
    const float s = static_cast<float>(glyph & (GLYPHS_PER_ROW - 1)) * GLYPH_CELL;
    const float t = static_cast<float>(glyph >> 4) * GLYPH_CELL;
    DrawStretchPic(static_cast<float>(x), static_cast<float>(y), SMALL_CHAR_WIDTH, SMALL_CHAR_HEIGHT, s, t,
                   s + GLYPH_CELL, t + GLYPH_CELL, material);
}

void zkRenderSystem::DrawSmallStringExt(int x, int y, const char* text, const float colour[4], bool forceColor,
                                        const zkMaterial* material) {
    SetColor4(colour[0], colour[1], colour[2], colour[3]);
    int drawX = x;
    for (const char* c = text; *c != '\0'; c++) {
        if (c[0] == '^' && c[1] != '\0' && c[1] != ' ') {
            c++;
            if (!forceColor) {
                const float* code = *c == '0' ? colour : zkStr::ColorForCode(*c);
                SetColor4(code[0], code[1], code[2], colour[3]);
            }
            continue;
        }
        DrawSmallChar(drawX, y, static_cast<unsigned char>(*c), material);
        drawX += SMALL_CHAR_WIDTH;
    }
    SetColor4(1.0f, 1.0f, 1.0f, 1.0f);
}

namespace {

class zkRenderSystemStandin : public zkRenderSystem {
public:
    void Init() override {
        cmdSystem->AddCommand("vid_restart", [](const zkCmdArgs&) {}, CMD_FL_RENDERER, "restarts renderSystem");
    }
    void InitOpenGL() override {}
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
