// The device context's word-wrapped text (DrawTextBlock, drawing and
// measuring only) against Dear ImGui's CalcWordWrapPositionA + AddText on
// the same 64 KB of words, with the same advances: a DejaVu Sans face is
// baked by ImGui, its advances are rounded to whole units in ImGui's font
// and copied into our font. The break positions of both are compared
// before timing. Prints glyphs per second and the time ratio of each pair
// (above 1 means the device context is slower).

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <imgui.h>

#include "baselib/math/DrawVert.h"
#include "bench/support/BenchSupport.h"
#include "renderer/RenderSystem.h"
#include "tests/support/NullRenderSystem.h"
#include "ui/GuiCanvas.h"

namespace {

// Wraps one random text with two text engines and times them with and without drawing. A single
// state object, reached through a global pointer, holds the text, the copied font, the render sink
// and the canvas. Main fills in the text first; the step before timing then loads the fonts and
// compares line starts at both widths, and the timed functions reuse what it set up. Equal
// whole-unit advances and equal scale on both sides are what make the line breaks, and so the
// times, comparable.
constexpr const char* FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float FONT_PIXELS = 16.0f;
constexpr int TEXT_BYTES = 64 * 1024;
// Serves as box height and as ImGui's display size, so that no line of the long text falls outside
// the visible area and is skipped.
constexpr float TALL = 1.0e9f;

// Takes every quad as the GUI batch would: the vertices are copied out.
class zkSinkRenderSystem : public zkNullRenderSystem {
public:
    // Copies from the font pointer without a check, so the pointer must be set before a font is
    // requested.
    bool RegisterFont(const char*, registeredFont_t& out) override {
        out = *font;
        return true;
    }
    void DrawVertexList(const zkDrawVert* verts, const int*, int numVerts, int, const zkMaterial*, bool) override {
        for (int i = 0; i < numVerts; i++) {
            // The sink is a ring: the mask works because 1024 is a power of two. With count at
            // 1022, a quad's four vertices land in slots 1022, 1023, 0 and 1. Old vertices are
            // overwritten, so memory stays fixed however much is drawn.
            sink[(count + i) & 1023] = verts[i];
        }
        count += numVerts;
    }
    const registeredFont_t* font = nullptr;
    zkDrawVert sink[1024];
    long count = 0;
};

struct zkBenchState {
    std::string text;
    int glyphs = 0;
    std::unique_ptr<registeredFont_t> font;
    zkSinkRenderSystem render;
    zkGuiCanvas canvas;
    ImFont* imFont = nullptr;
};

// The benchmark functions receive nothing but their benchmark state, so they reach the shared data
// through this pointer. It refers to a local of main, which outlives the runs.
zkBenchState* bench = nullptr;

std::string MakeWords() {
    // The fixed seed gives the same text, and so the same breaks, on each run.
    std::mt19937 random(40);
    std::string text;
    while (static_cast<int>(text.size()) < TEXT_BYTES) {
        // Words have 2 to 10 letters: a remainder of 0 gives 2 and one of 8 gives 10.
        const int length = 2 + static_cast<int>(random() % 9);
        for (int i = 0; i < length; i++) {
            text += static_cast<char>('a' + random() % 26);
        }
        text += ' ';
    }
    // The loop may overshoot, so the text is cut to 65535 characters, which with the terminator
    // fill 64 KB. If the cut leaves a blank at the end it becomes a letter, so no line handling
    // depends on trailing blanks.
    text.resize(TEXT_BYTES - 1);
    if (text.back() == ' ') {
        text.back() = 'x';
    }
    return text;
}

// Bakes the face in ImGui, rounds its advances, and copies them into our font.
void PrepareFonts() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    bench->imFont = io.Fonts->AddFontFromFileTTF(FONT_FILE, FONT_PIXELS);
    if (bench->imFont == nullptr) {
        std::fprintf(stderr, "cannot load %s (fonts-dejavu-core)\n", FONT_FILE);
        std::exit(1);
    }
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // Asking for the pixels builds the atlas. That has to come before NewFrame, which expects a
    // built atlas, and before the rounding below, which changes the glyph tables the build fills.
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    // Set before NewFrame, which takes the full-screen clip rectangle from the display size.
    io.DisplaySize = ImVec2(TALL, TALL);
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    ImFont* font = bench->imFont;
    for (ImFontGlyph& glyph : font->Glyphs) {
        glyph.AdvanceX = std::round(glyph.AdvanceX);
    }
    // ImGui keeps advances twice, in the glyphs for drawing and in this table for measuring and
    // wrapping; both are rounded so that they agree.
    for (int i = 0; i < font->IndexAdvanceX.Size; i++) {
        font->IndexAdvanceX[i] = std::round(font->IndexAdvanceX[i]);
    }
    font->FallbackAdvanceX = std::round(font->FallbackAdvanceX);
    bench->font = std::make_unique<registeredFont_t>();
    registeredFont_t& ours = *bench->font;
    // Each size gets the same glyphs and a scale of 1, so whichever one the canvas picks has the
    // advances ImGui uses.
    for (int face = 0; face < FONT_SIZE_COUNT; face++) {
        ours.sizes[face].glyphScale = 1.0f;
        for (int c = 0; c < FONT_GLYPH_COUNT; c++) {
            fontGlyph_t& glyph = ours.sizes[face].glyphs[c];
            // The value is already whole, so the cast loses nothing: 9.8 was rounded to 10 above,
            // where a bare cast would have given 9.
            glyph.advance = static_cast<int>(font->GetCharAdvance(static_cast<ImWchar>(c)));
            glyph.imageWidth = glyph.advance;
            glyph.imageHeight = static_cast<int>(FONT_PIXELS);
            glyph.top = static_cast<int>(FONT_PIXELS);
        }
        ours.sizeMaxima[face][0] = static_cast<int>(FONT_PIXELS);
        ours.sizeMaxima[face][1] = static_cast<int>(FONT_PIXELS);
    }
    bench->render.font = bench->font.get();
    renderSystem = &bench->render;
    bench->canvas.SetVirtualSize(zkRenderSystem::SCREEN_WIDTH, zkRenderSystem::SCREEN_HEIGHT);
    bench->canvas.LoadFont("fonts");
    bench->canvas.SelectFont(0);
}

// Runs in measuring mode with the same box and scale as the timed calls, so the breaks compared
// are those of the timed layout.
std::vector<int> OurBreaks(float width) {
    zkList<int> breaks;
    bench->canvas.DrawTextBlock(bench->text.c_str(), 1.0f, 0, zkVec4(1, 1, 1, 1), zkRectangle(0, 0, width, TALL),
                                true, -1, true, &breaks);
    std::vector<int> out;
    for (int i = 0; i < breaks.Num(); i++) {
        out.push_back(breaks[i]);
    }
    return out;
}

// Where ImGui's own text rendering starts each line: after the wrap point
// and the blanks that follow it.
template <typename PerLine>
int ImGuiLines(float width, PerLine perLine) {
    const char* start = bench->text.c_str();
    const char* end = start + bench->text.size();
    const char* p = start;
    int lines = 0;
    while (p < end) {
        const char* eol = bench->imFont->CalcWordWrapPositionA(1.0f, p, end, width);
        // When not even one character fits, the wrap point may equal the start; taking one
        // character anyway keeps the loop from running forever.
        if (eol == p) {
            eol++;
        }
        perLine(p, eol, lines);
        p = eol;
        // If "aaa bbb" wraps at offset 3, the blank is skipped and the next line starts at 4.
        // Newlines are not skipped, but MakeWords produces none.
        while (p < end && (*p == ' ' || *p == '\t')) {
            p++;
        }
        lines++;
    }
    return lines;
}

// Collects offsets from the start of the text, beginning with 0 for the first line.
std::vector<int> ImGuiBreaks(float width) {
    std::vector<int> out;
    ImGuiLines(width, [&out](const char* line, const char*, int) {
        out.push_back(static_cast<int>(line - bench->text.c_str()));
    });
    return out;
}

void Ours(benchmark::State& state, bool calcOnly) {
    const float width = static_cast<float>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench->canvas.DrawTextBlock(bench->text.c_str(), 1.0f, 0, zkVec4(1, 1, 1, 1),
                                                              zkRectangle(0, 0, width, TALL), true, -1, calcOnly));
    }
    // The glyph count is per pass; the counter flag multiplies it by the iterations and divides by
    // the time.
    state.counters["glyphs/s"] =
        benchmark::Counter(static_cast<double>(bench->glyphs), benchmark::Counter::kIsIterationInvariantRate);
}

void Theirs(benchmark::State& state, bool calcOnly) {
    const float width = static_cast<float>(state.range(0));
    ImDrawList list(ImGui::GetDrawListSharedData());
    for (auto _ : state) {
        // The list is reused, so its buffers keep their capacity between passes. The reset also
        // empties the clip and texture stacks, so both are pushed again before any text is added.
        list._ResetForNewFrame();
        list.PushClipRectFullScreen();
        list.PushTextureID(ImGui::GetIO().Fonts->TexID);
        const int lines = ImGuiLines(width, [&list, calcOnly](const char* line, const char* eol, int n) {
            if (!calcOnly) {
                list.AddText(bench->imFont, FONT_PIXELS, ImVec2(0.0f, n * (FONT_PIXELS + 5.0f)), 0xffffffffu, line,
                             eol);
            }
        });
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(list.VtxBuffer.Data);
    }
    state.counters["glyphs/s"] =
        benchmark::Counter(static_cast<double>(bench->glyphs), benchmark::Counter::kIsIterationInvariantRate);
}

void DrawOurs(benchmark::State& state) { Ours(state, false); }
void MeasureOurs(benchmark::State& state) { Ours(state, true); }
void DrawTheirs(benchmark::State& state) { Theirs(state, false); }
void MeasureTheirs(benchmark::State& state) { Theirs(state, true); }

// The argument is the wrap width. Names and widths must match the strings main builds, such as
// "Draw/canvas/200", and the widths are those whose breaks are compared.
BENCHMARK(DrawOurs)->Name("Draw/canvas")->Arg(200)->Arg(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawTheirs)->Name("Draw/imgui")->Arg(200)->Arg(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(MeasureOurs)->Name("Measure/canvas")->Arg(200)->Arg(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(MeasureTheirs)->Name("Measure/imgui")->Arg(200)->Arg(600)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    zkBenchState state;
    bench = &state;
    state.text = MakeWords();
    for (char c : state.text) {
        // Blanks do not count as glyphs; both sides use this one number for their rates.
        state.glyphs += c != ' ' ? 1 : 0;
    }
    return RunBenchmarks(
        argc, argv,
        [] {
            PrepareFonts();
            for (const float width : {200.0f, 600.0f}) {
                const std::vector<int> ours = OurBreaks(width);
                const std::vector<int> theirs = ImGuiBreaks(width);
                size_t same = 0;
                // Stops at the first differing line or at the end of the shorter list: {0, 12, 25}
                // against {0, 12, 27} gives 2. A difference is printed, but the timing still goes
                // ahead.
                while (same < ours.size() && same < theirs.size() && ours[same] == theirs[same]) {
                    same++;
                }
                std::printf("width %.0f: %zu lines here, %zu in ImGui, %s\n", width, ours.size(), theirs.size(),
                            ours == theirs ? "equal breaks" : "BREAKS DIFFER");
                if (ours != theirs) {
                    std::printf("  first difference at line %zu\n", same);
                }
            }
        },
        [](const zkBenchTimes& times) {
            std::printf("device context / ImGui time ratio:\n");
            for (const char* group : {"Draw", "Measure"}) {
                for (const char* width : {"200", "600"}) {
                    const std::string ours = std::string(group) + "/canvas/" + width;
                    const std::string theirs = std::string(group) + "/imgui/" + width;
                    times.PrintRatio(ours, ours, theirs);
                }
            }
        });
}
