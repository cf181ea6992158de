// GUI window expressions against muParser's bytecode evaluator: 50 fully
// parenthesised expressions over 8 float variables, compiled once into one
// window (our side) or 50 parsers (muParser), then evaluated for one set of
// variable values at a time: EvalRegs(-1, true) runs every operation of the
// window, muParser evaluates each expression's bytecode. Both are checked
// to give the same results on 1000 random sets first. Also the compile time
// per expression.
//
// Expressions use "+", "-" and "*" only: our operators of one priority
// group from the right and divide by zero differently, and full
// parentheses with these operators mean the same in both.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <muParser.h>

#include "baselib/parse/Parser.h"
#include "bench/support/BenchSupport.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "ui/Window.h"

namespace {

constexpr int VARIABLE_COUNT = 8;
constexpr int EXPRESSION_COUNT = 50;
constexpr int CHECK_SETS = 1000;
constexpr int EXPRESSION_DEPTH = 3;
constexpr unsigned SEED = 41;
// The window's floats against muParser's doubles.
constexpr double RELATIVE_TOLERANCE = 1e-4;
constexpr int GUI_LEXER_FLAGS = 0x180C;

// Appends one operand: a variable or constant at depth 0, else a
// parenthesised operation of two operands.
void AppendOperand(std::mt19937& random, int depth, std::string& out) {
    if (depth == 0) {
        if (random() % 4 == 0) {
            out += static_cast<char>('1' + random() % 9);
            out += ".5";
        } else {
            out += 'v';
            out += static_cast<char>('0' + random() % VARIABLE_COUNT);
        }
        return;
    }
    static const char operators[] = {'+', '-', '*'};
    out += '(';
    AppendOperand(random, depth - 1, out);
    out += ' ';
    out += operators[random() % 3];
    out += ' ';
    AppendOperand(random, depth - 1, out);
    out += ')';
}

const std::vector<std::string>& Expressions() {
    static const std::vector<std::string> expressions = [] {
        std::mt19937 random(SEED);
        std::vector<std::string> out;
        for (int i = 0; i < EXPRESSION_COUNT; i++) {
            std::string text;
            AppendOperand(random, EXPRESSION_DEPTH, text);
            out.push_back(text);
        }
        return out;
    }();
    return expressions;
}

// One window with the 8 variables and every expression compiled into it.
class OurExpressions {
public:
    OurExpressions() : window(nullptr) {
        for (int i = 0; i < VARIABLE_COUNT; i++) {
            vars[i] = new zkWinFloat;
            const char name[] = {'v', static_cast<char>('0' + i), '\0'};
            vars[i]->SetName(name);
            window.AddDefinedVar(vars[i]);
        }
        for (const std::string& text : Expressions()) {
            zkParser src(text.c_str(), static_cast<int>(text.size()), "bench", GUI_LEXER_FLAGS);
            results.push_back(window.ParseExpression(&src));
        }
    }
    void Set(const float* values) {
        for (int i = 0; i < VARIABLE_COUNT; i++) {
            *vars[i] = values[i];
        }
    }
    void Evaluate() { window.EvalRegs(-1, true); }
    float Result(int i) const { return zkWindow::SharedRegisters()[results[i]]; }

private:
    zkWindow window;
    zkWinFloat* vars[VARIABLE_COUNT] = {};
    std::vector<int> results;
};

class TheirExpressions {
public:
    TheirExpressions() : parsers(EXPRESSION_COUNT) {
        for (int i = 0; i < EXPRESSION_COUNT; i++) {
            for (int v = 0; v < VARIABLE_COUNT; v++) {
                const char name[] = {'v', static_cast<char>('0' + v), '\0'};
                parsers[i].DefineVar(name, &values[v]);
            }
            parsers[i].SetExpr(Expressions()[i]);
        }
    }
    void Set(const float* in) {
        for (int i = 0; i < VARIABLE_COUNT; i++) {
            values[i] = in[i];
        }
    }
    double Evaluate(int i) { return parsers[i].Eval(); }

private:
    double values[VARIABLE_COUNT] = {};
    std::vector<mu::Parser> parsers;
};

std::vector<float> RandomSet(std::mt19937& random) {
    std::uniform_real_distribution<float> value(-4.0f, 4.0f);
    std::vector<float> set(VARIABLE_COUNT);
    for (float& v : set) {
        v = value(random);
    }
    return set;
}

void CheckSameResults() {
    OurExpressions ours;
    TheirExpressions theirs;
    std::mt19937 random(SEED);
    int mismatches = 0;
    for (int s = 0; s < CHECK_SETS; s++) {
        const std::vector<float> set = RandomSet(random);
        ours.Set(set.data());
        theirs.Set(set.data());
        ours.Evaluate();
        for (int i = 0; i < EXPRESSION_COUNT; i++) {
            const double expected = theirs.Evaluate(i);
            const double got = ours.Result(i);
            if (std::fabs(got - expected) > RELATIVE_TOLERANCE * std::max(1.0, std::fabs(expected))) {
                if (mismatches++ < 5) {
                    std::printf("mismatch: %s = %g, muParser %g\n", Expressions()[i].c_str(), got, expected);
                }
            }
        }
    }
    std::printf("%d expressions on %d random sets: %d mismatches\n", EXPRESSION_COUNT, CHECK_SETS, mismatches);
    if (mismatches != 0) {
        std::exit(1);
    }
}

void BM_OurEvaluate(benchmark::State& state) {
    OurExpressions ours;
    std::mt19937 random(SEED);
    const std::vector<float> set = RandomSet(random);
    for (auto _ : state) {
        ours.Set(set.data());
        ours.Evaluate();
        benchmark::DoNotOptimize(ours.Result(EXPRESSION_COUNT - 1));
    }
}
BENCHMARK(BM_OurEvaluate);

void BM_MuParserEvaluate(benchmark::State& state) {
    TheirExpressions theirs;
    std::mt19937 random(SEED);
    const std::vector<float> set = RandomSet(random);
    for (auto _ : state) {
        theirs.Set(set.data());
        double sum = 0.0;
        for (int i = 0; i < EXPRESSION_COUNT; i++) {
            sum += theirs.Evaluate(i);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_MuParserEvaluate);

// Compiles all 50 expressions.
void BM_OurCompile(benchmark::State& state) {
    for (auto _ : state) {
        OurExpressions ours;
        benchmark::DoNotOptimize(&ours);
    }
}
BENCHMARK(BM_OurCompile);

// muParser compiles into bytecode on the first evaluation.
void BM_MuParserCompile(benchmark::State& state) {
    for (auto _ : state) {
        TheirExpressions theirs;
        for (int i = 0; i < EXPRESSION_COUNT; i++) {
            benchmark::DoNotOptimize(theirs.Evaluate(i));
        }
    }
}
BENCHMARK(BM_MuParserCompile);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv,
        [] {
            common = &TestHost().common;
            declManager = &TestHost().declManager;
            CheckSameResults();
        },
        [](const zkBenchTimes& times) {
            std::printf("ns per set of 8 values, all 50 expressions: ours %.0f, muParser %.0f\n",
                        times.Time("BM_OurEvaluate"), times.Time("BM_MuParserEvaluate"));
            std::printf("us per expression compiled: ours %.2f, muParser %.2f\n",
                        times.Time("BM_OurCompile") / 1000.0 / EXPRESSION_COUNT,
                        times.Time("BM_MuParserCompile") / 1000.0 / EXPRESSION_COUNT);
            times.PrintRatio("evaluate (ours / muParser)", "BM_OurEvaluate", "BM_MuParserEvaluate");
            times.PrintRatio("compile (ours / muParser)", "BM_OurCompile", "BM_MuParserCompile");
        });
}
