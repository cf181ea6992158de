// Lexing speed on a generated 5 MB text of material declarations and map
// entities, against stb_c_lexer tokenising the same text, and the binary
// token twin's read speed against the text lexer on the map part.

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#define STB_C_LEXER_IMPLEMENTATION
#include <stb/stb_c_lexer.h>

#include "baselib/core/Lib.h"
#include "baselib/parse/Lexer.h"
#include "baselib/parse/LexerBinary.h"
#include "tests/support/TestHost.h"
#include "bench/support/BenchSupport.h"

namespace {

constexpr size_t TEXT_SIZE = 5 * 1024 * 1024;
constexpr int STB_STRING_STORE = 0x10000;
// The C-like reading both lexers share: quoted texts are not joined.
constexpr int BENCH_FLAGS = LexFlag_NoStringConcat;
constexpr int MAP_FLAGS = LexFlag_NoStringConcat | LexFlag_NoStringEscapes | LexFlag_AllowPathNames;
constexpr const char* MAP_NAME = "maps/bench.map";

class TextGenerator {
public:
    // Material declarations and map entities, alternating until the size is reached.
    std::string Mixed(size_t size) {
        std::string out;
        for (int i = 0; out.size() < size; i++) {
            Material(out, i);
            Entity(out, i);
        }
        return out;
    }

    std::string Map(size_t size) {
        std::string out = "Version 2\n";
        for (int i = 0; out.size() < size; i++) {
            Entity(out, i);
        }
        return out;
    }

private:
    uint32_t state = 2024;

    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }

    std::string Coordinate() {
        const int whole = static_cast<int>(Next() % 8192) - 4096;
        if (Next() % 2 == 0) {
            return std::to_string(whole);
        }
        return std::to_string(whole) + "." + std::to_string(Next() % 1000);
    }

    void Material(std::string& out, int i) {
        const std::string name = "textures/base_wall/panel_" + std::to_string(i);
        out += name + "\n{\n";
        out += "\tqer_editorimage " + name + "_d.tga\n";
        out += "\tbumpmap addnormals( " + name + "_local.tga, heightmap( " + name + "_h.tga, 4 ) )\n";
        out += "\tdiffusemap " + name + "_d.tga\n";
        out += "\t{\n\t\tblend add\n\t\tmap textures/glow/strip.tga\n";
        out += "\t\trgb 0.5 * sintable[ time * 0.25 ] // pulse\n\t}\n}\n\n";
    }

    void Entity(std::string& out, int i) {
        out += "// entity " + std::to_string(i) + "\n{\n\"classname\" \"func_static\"\n";
        out += "\"name\" \"func_static_" + std::to_string(i) + "\"\n";
        out += "\"origin\" \"" + Coordinate() + " " + Coordinate() + " " + Coordinate() + "\"\n";
        out += " {\n  brushDef3\n  {\n";
        for (int side = 0; side < 6; side++) {
            out += "   ( " + Coordinate() + " " + Coordinate() + " " + Coordinate() + " " + Coordinate() + " ) ";
            out += "( ( 0.0078125 0 " + Coordinate() + " ) ( 0 0.0078125 " + Coordinate() + " ) ) ";
            out += "\"textures/base_wall/panel_" + std::to_string(side) + "\" 0 0 0\n";
        }
        out += "  }\n }\n}\n";
    }
};

const std::string& MixedText() {
    static const std::string text = TextGenerator().Mixed(TEXT_SIZE);
    return text;
}

// Puts the map and its twin into the in-memory file system once.
const std::string& MapText() {
    static const std::string text = [] {
        std::string map = TextGenerator().Map(TEXT_SIZE);
        TestHost().fileSystem.AddFile(MAP_NAME, map);
        zkLexer writer(MAP_NAME, MAP_FLAGS | LexFlag_BinaryWrite);
        zkToken token;
        while (writer.ReadToken(&token)) {
        }
        return map;
    }();
    return text;
}

void BM_zkLexer(benchmark::State& state) {
    const std::string& text = MixedText();
    int64_t tokens = 0;
    for (auto _ : state) {
        zkLexer lexer(text.c_str(), static_cast<int>(text.size()), "bench", BENCH_FLAGS);
        zkToken token;
        while (lexer.ReadToken(&token)) {
            tokens++;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["tokens"] = static_cast<double>(tokens) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_zkLexer)->Unit(benchmark::kMillisecond);

// With every number's value computed, as stb_c_lexer does while it lexes.
void BM_zkLexerWithValues(benchmark::State& state) {
    const std::string& text = MixedText();
    double sum = 0.0;
    for (auto _ : state) {
        zkLexer lexer(text.c_str(), static_cast<int>(text.size()), "bench", BENCH_FLAGS);
        zkToken token;
        while (lexer.ReadToken(&token)) {
            if (token.type == TokenType_Number) {
                sum += token.GetFloatValue();
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_zkLexerWithValues)->Unit(benchmark::kMillisecond);

void BM_stbLexer(benchmark::State& state) {
    const std::string& text = MixedText();
    std::vector<char> store(STB_STRING_STORE);
    int64_t tokens = 0;
    for (auto _ : state) {
        stb_lexer lexer;
        stb_c_lexer_init(&lexer, text.c_str(), text.c_str() + text.size(), store.data(), STB_STRING_STORE);
        while (stb_c_lexer_get_token(&lexer)) {
            tokens++;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["tokens"] = static_cast<double>(tokens) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_stbLexer)->Unit(benchmark::kMillisecond);

// Map reading from the (in-memory) file system: the text through the text
// lexer, and its binary twin. Both count the text's bytes.
void BM_MapText(benchmark::State& state) {
    const std::string& text = MapText();
    for (auto _ : state) {
        Lexer lexer(MAP_FLAGS);
        lexer.LoadFile(MAP_NAME);
        zkToken token;
        while (lexer.ReadToken(&token)) {
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_MapText)->Unit(benchmark::kMillisecond);

void BM_MapTwin(benchmark::State& state) {
    const std::string& text = MapText();
    for (auto _ : state) {
        Lexer lexer(MAP_FLAGS | LexFlag_BinaryRead);
        lexer.LoadFile(MAP_NAME);
        if (lexer.textLexer != nullptr) {
            state.SkipWithError("no binary twin");
            break;
        }
        zkToken token;
        while (lexer.ReadToken(&token)) {
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_MapTwin)->Unit(benchmark::kMillisecond);

// Prints the runs as usual and remembers their times for the ratios.

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, nullptr, [](const zkBenchTimes& times) {
        std::printf("time ratios (below 1: the first is faster):\n");
        times.PrintRatio("zkLexer / stb_c_lexer", "BM_zkLexer", "BM_stbLexer");
        times.PrintRatio("zkLexer with values / stb_c_lexer", "BM_zkLexerWithValues", "BM_stbLexer");
        times.PrintRatio("binary twin / text", "BM_MapTwin", "BM_MapText");
    });
}
