// Lights, timed for tracking (no packaged library steps light levels, fades
// light colours or reads light keys into a render light, so there is
// nothing to compare with):
//  - BM_LightFrames: 200 game frames in which every light either steps a
//    level (three levels, counted activations), or starts a 0.1 s fade out or
//    in, and every fading light thinks and is presented to the render world;
//    at 1000 and at 500 lights;
//  - BM_ParseLights: 10^5 and 5 * 10^4 light key sets (point, radius box with
//    a yaw, projected, and a rotation matrix) read into render lights by the
//    one light parser; no declaration manager, so the material lookup (the
//    declaration manager's own cost) is left out.
// Prints the medians in microseconds, the cost per light frame and per
// parse, and the full-to-half ratios (about 2 when the cost grows linearly).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameClassesBench.h"
#include "framework/GameAPI.h"
#include "framework/GameEditLights.h"
#include "game/GameLocal.h"
#include "game/world/Light.h"
#include "game/commands/SpawnCommands.h"
#include "tests/game/support/GameFakes.h"

namespace {

constexpr int FULL_LIGHTS = 1000;
constexpr int FRAMES = 200;
constexpr int FULL_PARSES = 100000;
constexpr int STEP_PERIOD = 16;
constexpr int FADE_PHASE = 8;
constexpr float FADE_SECONDS = 0.1f;

// The render world the lights are presented to. Its call log is emptied
// every frame: kept, it grows with every frame of every run, and the
// benchmark timed the log's growth beside the lights.
FakeRenderWorld world;
zkDict LightArgs(int i) {
    zkDict args;
    args.Set("origin", FormatTemp("%d %d 96", i % 64 * 48, i / 64 * 48));
    args.Set("light", "160");
    args.Set("_color", "1 0.9 0.7");
    args.Set("levels", "3");
    args.Set("count", "2");
    args.Set("neverDormant", "1");
    return args;
}

// The light's step of this frame: a counted activation, a fade, or nothing.
void StepLight(zkLight* light, int i, int frame) {
    const int phase = (frame + i) % STEP_PERIOD;
    if (phase == 0) {
        light->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    } else if (phase == FADE_PHASE) {
        const bool out = ((frame + i) / STEP_PERIOD) % 2 == 0;
        light->ProcessEvent(out ? &EV_Light_FadeOut : &EV_Light_FadeIn, FADE_SECONDS);
    }
}

void BM_LightFrames(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ResetEntityTable();
    std::vector<zkLight*> lights;
    for (int i = 0; i < count; i++) {
        const zkDict args = LightArgs(i);
        lights.push_back(static_cast<zkLight*>(gameLocal.SpawnEntityType(zkLight::Type, &args)));
    }
    userCommand_t cmds[MAX_CLIENTS] = {};
    int fading = 0;
    for (auto _ : state) {
        for (int frame = 0; frame < FRAMES; frame++) {
            for (int i = 0; i < count; i++) {
                StepLight(lights[static_cast<size_t>(i)], i, frame);
            }
            gameFrameResult_t result = gameLocal.RunFrame(cmds);
            benchmark::DoNotOptimize(result);
            world.ForgetCalls();
        }
        fading = 0;
        for (const zkLight* light : lights) {
            fading += light->IsFading() ? 1 : 0;
        }
    }
    if (fading == 0) {
        state.SkipWithError("some lights must be fading at the end");
    }
    ResetEntityTable();
}

std::vector<zkDict> ParseInputs() {
    std::vector<zkDict> inputs(4);
    inputs[0].Set("origin", "10 20 30");
    inputs[0].Set("light", "200");
    inputs[0].Set("_color", "1 0.5 0.25");
    inputs[1].Set("origin", "-64 128 96");
    inputs[1].Set("light_radius", "320 320 200");
    inputs[1].Set("angle", "450");
    inputs[1].Set("texture", "lights/demo_round");
    inputs[2].Set("origin", "0 0 256");
    inputs[2].Set("light_target", "0 0 -256");
    inputs[2].Set("light_up", "0 128 0");
    inputs[2].Set("light_right", "128 0 0");
    inputs[2].Set("light_start", "0 0 -8");
    inputs[3].Set("origin", "5 5 5");
    inputs[3].Set("rotation", "0.6 0.8 0 -0.8 0.6 0 0 0 1");
    inputs[3].Set("light_center", "0 0 16");
    inputs[3].Set("noshadows", "1");
    return inputs;
}

void BM_ParseLights(benchmark::State& state) {
    const int parses = static_cast<int>(state.range(0));
    const std::vector<zkDict> inputs = ParseInputs();
    renderLightParms_t light;
    float sum = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < parses; i++) {
            SpawnArgsToRenderLightParms(inputs[static_cast<size_t>(i) % inputs.size()], light, i, nullptr);
            sum += light.radiusExtents.x + light.axis[0][0];
        }
        benchmark::DoNotOptimize(sum);
    }
    if (!(sum > 0.0f)) {
        state.SkipWithError("the parsed lights must have extents");
    }
}

}  // namespace

BENCHMARK(BM_LightFrames)->Arg(FULL_LIGHTS)->Arg(FULL_LIGHTS / 2)->Iterations(1)->Apply(MediansOfRepetitions);
BENCHMARK(BM_ParseLights)->Arg(FULL_PARSES)->Arg(FULL_PARSES / 2)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv, [] { StartGameClasses(&world); },
        [](const zkBenchTimes& times) {
            const std::string framesFull = "BM_LightFrames/" + std::to_string(FULL_LIGHTS) + "/iterations:1";
            const std::string framesHalf = "BM_LightFrames/" + std::to_string(FULL_LIGHTS / 2) + "/iterations:1";
            const std::string parseFull = "BM_ParseLights/" + std::to_string(FULL_PARSES);
            const std::string parseHalf = "BM_ParseLights/" + std::to_string(FULL_PARSES / 2);
            for (const std::string& name : {framesFull, framesHalf, parseFull, parseHalf}) {
                std::printf("  %-44s %12.1f us\n", name.c_str(), times.Time(name) / NANOSECONDS_PER_MICROSECOND);
            }
            std::printf("  %-44s %12.3f us\n", "one light, one frame",
                        times.Time(framesFull) / NANOSECONDS_PER_MICROSECOND / (FULL_LIGHTS * FRAMES));
            std::printf("  %-44s %12.3f us\n", "one light parse",
                        times.Time(parseFull) / NANOSECONDS_PER_MICROSECOND / FULL_PARSES);
            times.PrintRatio("light frames, full / half", framesFull, framesHalf);
            times.PrintRatio("light parses, full / half", parseFull, parseHalf);
        });
}
