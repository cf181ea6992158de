// Re-measuring a multi-line edit text on every key press: the device
// context's DrawTextBlock in measuring mode with a break list (what an edit
// window does to keep its caret in view) against libunibreak's
// set_linebreaks_utf8 followed by the same greedy fitting over summed glyph
// advances. The text is ASCII words separated by single blanks, so the
// only break opportunities are after blanks; both sides use the same
// advances and must give the same line starts before timing. Prints
// characters per second and the time ratio (above 1: the device context is
// slower).

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <linebreak.h>

#include "bench/support/BenchSupport.h"
#include "renderer/RenderSystem.h"
#include "tests/support/NullRenderSystem.h"
#include "ui/GuiCanvas.h"

namespace {

// A full edit buffer's worth of text: the longest an edit window holds.
constexpr int TEXT_BYTES = 4095;
constexpr float TALL = 1.0e9f;
constexpr int WIDTHS[] = {200, 600};

class zkFontRenderSystem : public zkNullRenderSystem {
public:
    bool RegisterFont(const char*, registeredFont_t& out) override {
        out = *font;
        return true;
    }
    const registeredFont_t* font = nullptr;
};

struct zkBenchState {
    std::string text;
    std::unique_ptr<registeredFont_t> font;
    int advances[256] = {};
    zkFontRenderSystem render;
    zkGuiCanvas canvas;
    std::vector<char> breaks;
};

zkBenchState* bench = nullptr;

std::string MakeWords() {
    std::mt19937 random(44);
    std::string text;
    while (static_cast<int>(text.size()) < TEXT_BYTES) {
        const int length = 1 + static_cast<int>(random() % 10);
        for (int i = 0; i < length; i++) {
            text += static_cast<char>('a' + random() % 26);
        }
        text += ' ';
    }
    text.resize(TEXT_BYTES);
    if (text.back() == ' ') {
        text.back() = 'x';
    }
    return text;
}

// Glyphs of varied whole advances, as a proportional font has.
void PrepareFont() {
    bench->font = std::make_unique<registeredFont_t>();
    registeredFont_t& font = *bench->font;
    for (int c = 0; c < FONT_GLYPH_COUNT; c++) {
        bench->advances[c] = 5 + (c * 7) % 6;
    }
    for (int face = 0; face < FONT_SIZE_COUNT; face++) {
        font.sizes[face].glyphScale = 1.0f;
        for (int c = 0; c < FONT_GLYPH_COUNT; c++) {
            fontGlyph_t& glyph = font.sizes[face].glyphs[c];
            glyph.advance = bench->advances[c];
            glyph.imageWidth = glyph.advance;
            glyph.imageHeight = 12;
            glyph.top = 10;
        }
        font.sizeMaxima[face][0] = 12;
        font.sizeMaxima[face][1] = 10;
    }
    bench->render.font = bench->font.get();
    renderSystem = &bench->render;
    bench->canvas.SetVirtualSize(zkRenderSystem::SCREEN_WIDTH, zkRenderSystem::SCREEN_HEIGHT);
    bench->canvas.LoadFont("fonts");
    bench->canvas.SelectFont(0);
}

std::vector<int> OurLineStarts(float width) {
    zkList<int> starts;
    bench->canvas.DrawTextBlock(bench->text.c_str(), 1.0f, 0, zkVec4(1, 1, 1, 1), zkRectangle(0, 0, width, TALL),
                                true, -1, true, &starts);
    std::vector<int> out;
    for (int i = 0; i < starts.Num(); i++) {
        out.push_back(starts[i]);
    }
    return out;
}

// The break opportunities from libunibreak, then greedy fitting: a line
// overflows once its advances pass the width, and ends at the last
// opportunity inside it, or where it overflowed when it has none.
std::vector<int> UnibreakLineStarts(float width) {
    const std::string& text = bench->text;
    const int n = static_cast<int>(text.size());
    set_linebreaks_utf8(reinterpret_cast<const utf8_t*>(text.data()), text.size(), "en", bench->breaks.data());
    std::vector<int> starts = {0};
    int start = 0;
    int lastBreak = -1;
    float lineWidth = 0.0f;
    for (int i = 0; i < n;) {
        if (lineWidth > width && i > start) {
            start = lastBreak >= 0 ? lastBreak + 1 : i;
            starts.push_back(start);
            i = start;
            lastBreak = -1;
            lineWidth = 0.0f;
            continue;
        }
        if (bench->breaks[static_cast<size_t>(i)] == LINEBREAK_ALLOWBREAK) {
            lastBreak = i;
        }
        lineWidth += static_cast<float>(bench->advances[static_cast<unsigned char>(text[static_cast<size_t>(i)])]);
        i++;
    }
    return starts;
}

void Ours(benchmark::State& state) {
    const float width = static_cast<float>(state.range(0));
    zkList<int> starts;
    for (auto _ : state) {
        starts.Clear();
        bench->canvas.DrawTextBlock(bench->text.c_str(), 1.0f, 0, zkVec4(1, 1, 1, 1), zkRectangle(0, 0, width, TALL),
                                    true, -1, true, &starts);
        benchmark::DoNotOptimize(starts.Num());
    }
    state.counters["chars/s"] =
        benchmark::Counter(static_cast<double>(TEXT_BYTES), benchmark::Counter::kIsIterationInvariantRate);
}

void Theirs(benchmark::State& state) {
    const float width = static_cast<float>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(UnibreakLineStarts(width).size());
    }
    state.counters["chars/s"] =
        benchmark::Counter(static_cast<double>(TEXT_BYTES), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(Ours)->Name("Measure/canvas")->Arg(WIDTHS[0])->Arg(WIDTHS[1])->Unit(benchmark::kMicrosecond);
BENCHMARK(Theirs)->Name("Measure/unibreak")->Arg(WIDTHS[0])->Arg(WIDTHS[1])->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    zkBenchState state;
    bench = &state;
    state.text = MakeWords();
    state.breaks.resize(state.text.size());
    return RunBenchmarks(
        argc, argv,
        [] {
            init_linebreak();
            PrepareFont();
            bool equal = true;
            for (const int width : WIDTHS) {
                const std::vector<int> ours = OurLineStarts(static_cast<float>(width));
                const std::vector<int> theirs = UnibreakLineStarts(static_cast<float>(width));
                std::printf("width %d: %zu lines here, %zu with libunibreak, %s\n", width, ours.size(),
                            theirs.size(), ours == theirs ? "equal breaks" : "BREAKS DIFFER");
                equal = equal && ours == theirs;
            }
            if (!equal) {
                std::exit(1);
            }
        },
        [](const zkBenchTimes& times) {
            std::printf("device context / libunibreak time ratio:\n");
            for (const int width : WIDTHS) {
                const std::string suffix = "/" + std::to_string(width);
                times.PrintRatio("Measure" + suffix, "Measure/canvas" + suffix, "Measure/unibreak" + suffix);
            }
        });
}
