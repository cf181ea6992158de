// Lexing speed against stb_c_lexer tokenising the same text, on two kinds of
// generated text at three sizes each: declarations (materials and map
// entities: long names, quoted texts, numbers) and script code (short names,
// operators, calls, comments). Also the binary token twin's read speed
// against the text lexer on a map.

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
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

// Generates seeded pseudo-random text and times how fast lexers turn it into tokens, then prints
// time ratios between pairs of runs. Texts come from one generator and are cached in
// function-local statics on first use, so paired benchmarks read identical bytes and generation
// stays outside the timed loops. One group lexes straight from memory with both libraries; the
// other loads a map by name from the test file system, once as text and once as its binary twin.
// The ratio printer finds results by benchmark name, so names, captures and sizes must stay in
// step.
constexpr size_t MAP_SIZE = 5 * 1024 * 1024;
constexpr int64_t TEXT_SIZES[] = {64 * 1024, 1024 * 1024, 8 * 1024 * 1024};
constexpr int STB_STRING_STORE = 0x10000;
// The C-like reading both lexers share: quoted texts are not joined.
constexpr int BENCH_FLAGS = LexFlag_NoStringConcat;
// Shared by the twin's writer and both map readers, so all three lex under the same base settings;
// each adds just its own binary flag.
constexpr int MAP_FLAGS = LexFlag_NoStringConcat | LexFlag_NoStringEscapes | LexFlag_AllowPathNames;
constexpr const char* MAP_NAME = "maps/bench.map";

// Selects the generator's blocks and is half of the text cache's key.
enum class TextKind { Declarations, Script };

class TextGenerator {
public:
    // Appends whole blocks until the size is reached, so the text ends on a complete block and is
    // usually somewhat longer than asked. Callers must measure the result instead of relying on
    // the requested size.
    std::string Of(TextKind kind, size_t size) {
        std::string out;
        for (int i = 0; out.size() < size; i++) {
            if (kind == TextKind::Declarations) {
                Material(out, i);
                Entity(out, i);
            } else {
                Function(out, i);
            }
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
    // The fixed seed makes each new generator repeat the same sequence, which keeps runs
    // comparable.
    uint32_t state = 2024;

    // Linear congruential step that relies on unsigned 32-bit wraparound. The low bits of such a
    // sequence repeat after short periods, so eight are dropped, leaving 0 to 16777215. The first
    // call moves the state from 2024 to 87935527 and returns 343498.
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }

    std::string Coordinate() {
        // The remainder is cast to int before the subtraction, since unsigned arithmetic would
        // wrap instead of going negative. The range is -4096 to 4095: 343498 % 8192 is 7626,
        // giving 3530.
        const int whole = static_cast<int>(Next() % 8192) - 4096;
        if (Next() % 2 == 0) {
            return std::to_string(whole);
        }
        // The digits are not zero-padded, so a draw of 7 yields ".7", not ".007". Fractions
        // therefore vary in length from one to three digits.
        return std::to_string(whole) + "." + std::to_string(Next() % 1000);
    }

    std::string Fraction() { return "0." + std::to_string(Next() % 1000); }

    // Yields 1 to 99, never zero.
    std::string Small() { return std::to_string(1 + Next() % 99); }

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

    // A state function of a game script: mostly short names and operators.
    void Function(std::string& out, int i) {
        const std::string n = std::to_string(i);
        out += "// state " + n + "\n";
        out += "void monster_" + n + "::state_Idle( entity other, float delta ) {\n";
        out += "\tfloat dist = vecLength( $player1.getOrigin() - getOrigin() );\n";
        out += "\tif ( dist < " + Coordinate() + " && !isHidden ) {\n";
        out += "\t\tsetState( \"state_Attack_" + n + "\", " + Fraction() + " );\n";
        out += "\t\tcounter += " + Small() + ";\n\t}\n";
        out += "\tfor ( i = 0; i <= " + Small() + "; i++ ) {\n";
        out += "\t\tsys.wait( " + Fraction() + " );\n";
        out += "\t\ttarget[ i ] = ( delta * " + Coordinate() + " ) >> 2;\n\t}\n";
        out += "\t/* blend toward the goal */\n";
        out += "\tangle = angle + ( goal - angle ) * " + Fraction() + " / delta;\n";
        out += "\treturn ( a != b ) || ( c == d ) ? -1 : 0x1f;\n}\n\n";
    }
};

const std::string& TextOf(TextKind kind, int64_t size) {
    static std::map<std::pair<TextKind, int64_t>, std::string> texts;
    // Map nodes don't move on insertion, so references handed out earlier stay valid as further
    // texts are added. A new entry starts empty, which is what triggers generation below.
    std::string& text = texts[{kind, size}];
    if (text.empty()) {
        text = TextGenerator().Of(kind, static_cast<size_t>(size));
    }
    return text;
}

// Puts the map and its twin into the in-memory file system once.
const std::string& MapText() {
    static const std::string text = [] {
        std::string map = TextGenerator().Map(MAP_SIZE);
        // The text has to be in the file system before the writer opens it by name.
        TestHost().fileSystem.AddFile(MAP_NAME, map);
        zkLexer writer(MAP_NAME, MAP_FLAGS | LexFlag_BinaryWrite);
        zkToken token;
        // Tokens are discarded; the writer is run to the end of the map for the twin it produces.
        while (writer.ReadToken(&token)) {
        }
        return map;
    }();
    return text;
}

void CountBytes(benchmark::State& state, const std::string& text) {
    // Takes the total over the whole run, so call it after the timing loop. The product is 64-bit
    // because 256 passes over 8 MiB already exceed a 32-bit int.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// Every number's value is computed, as stb_c_lexer does while it lexes, so
// both sides do the same work.
void BM_zkLexer(benchmark::State& state, TextKind kind) {
    const std::string& text = TextOf(kind, state.range(0));
    int64_t tokens = 0;
    double sum = 0.0;
    for (auto _ : state) {
        // Built inside the loop, so setup is timed along with lexing, as it is for stb.
        zkLexer lexer(text.c_str(), static_cast<int>(text.size()), "bench", BENCH_FLAGS);
        zkToken token;
        while (lexer.ReadToken(&token)) {
            tokens++;
            if (token.type == TokenType_Number) {
                sum += token.GetFloatValue();
            }
        }
    }
    // Keeps the compiler from discarding the number conversions as unused work.
    benchmark::DoNotOptimize(sum);
    CountBytes(state, text);
    // Averaged to tokens per pass, so the figure doesn't depend on the iteration count.
    state.counters["tokens"] = static_cast<double>(tokens) / static_cast<double>(state.iterations());
}

void BM_stbLexer(benchmark::State& state, TextKind kind) {
    const std::string& text = TextOf(kind, state.range(0));
    // Scratch space for stb's string and identifier text, allocated once so the allocation isn't
    // timed.
    std::vector<char> store(STB_STRING_STORE);
    int64_t tokens = 0;
    double sum = 0.0;
    for (auto _ : state) {
        stb_lexer lexer;
        stb_c_lexer_init(&lexer, text.c_str(), text.c_str() + text.size(), store.data(), STB_STRING_STORE);
        while (stb_c_lexer_get_token(&lexer)) {
            tokens++;
            // stb puts floats and integers in different fields, so both cases are needed to sum
            // every numeric literal.
            if (lexer.token == CLEX_floatlit) {
                sum += lexer.real_number;
            } else if (lexer.token == CLEX_intlit) {
                sum += static_cast<double>(lexer.int_number);
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    CountBytes(state, text);
    state.counters["tokens"] = static_cast<double>(tokens) / static_cast<double>(state.iterations());
}
void TextSizes(benchmark::internal::Benchmark* benchmark) {
    for (const int64_t size : TEXT_SIZES) {
        // The size becomes range(0) and also the name's last part, as in "BM_zkLexer/decl/65536".
        benchmark->Arg(size);
    }
    benchmark->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(BM_zkLexer, decl, TextKind::Declarations)->Apply(TextSizes);
BENCHMARK_CAPTURE(BM_stbLexer, decl, TextKind::Declarations)->Apply(TextSizes);
BENCHMARK_CAPTURE(BM_zkLexer, script, TextKind::Script)->Apply(TextSizes);
BENCHMARK_CAPTURE(BM_stbLexer, script, TextKind::Script)->Apply(TextSizes);

// Map reading from the (in-memory) file system: the text through the text
// lexer, and its binary twin. Both count the text's bytes.
void BM_MapText(benchmark::State& state) {
    // Fetched before the loop because the first call also registers the file that LoadFile needs.
    const std::string& text = MapText();
    for (auto _ : state) {
        Lexer lexer(MAP_FLAGS);
        lexer.LoadFile(MAP_NAME);
        zkToken token;
        while (lexer.ReadToken(&token)) {
        }
    }
    CountBytes(state, text);
}
BENCHMARK(BM_MapText)->Unit(benchmark::kMillisecond);

void BM_MapTwin(benchmark::State& state) {
    const std::string& text = MapText();
    for (auto _ : state) {
        Lexer lexer(MAP_FLAGS | LexFlag_BinaryRead);
        lexer.LoadFile(MAP_NAME);
        // A text lexer here means the load fell back to the text, which would time the wrong path,
        // so the run is reported as an error.
        if (lexer.textLexer != nullptr) {
            state.SkipWithError("no binary twin");
            break;
        }
        zkToken token;
        while (lexer.ReadToken(&token)) {
        }
    }
    // Uses the text's length, not the twin's, so both throughputs describe the same map.
    CountBytes(state, text);
}
BENCHMARK(BM_MapTwin)->Unit(benchmark::kMillisecond);

void PrintRatios(const zkBenchTimes& times) {
    std::printf("time ratios (below 1: the first is faster):\n");
    for (const char* kind : {"decl", "script"}) {
        for (const int64_t size : TEXT_SIZES) {
            // Rebuilds the registered name's tail, for example "/decl/65536"; the kind strings
            // must match the capture names above.
            const std::string suffix = std::string("/") + kind + "/" + std::to_string(size);
            times.PrintRatio("zkLexer / stb_c_lexer" + suffix, "BM_zkLexer" + suffix, "BM_stbLexer" + suffix);
        }
    }
    times.PrintRatio("binary twin / text", "BM_MapTwin", "BM_MapText");
}

}  // namespace

int main(int argc, char** argv) {
    // No setup callback is passed, as the texts are built on demand.
    return RunBenchmarks(argc, argv, nullptr, PrintRatios);
}
