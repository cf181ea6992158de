#ifndef BENCH_SUPPORT_FIGURECVARS_H
#define BENCH_SUPPORT_FIGURECVARS_H

// The articulated-figure settings the figure benchmarks run under, held for
// the life of the object: linear time and symmetry on, the velocity caps,
// real time, and friction from the figures' own definitions.

#include "bench/support/BenchCVar.h"
#include "game/GameCVars.h"

struct FigureBenchCVars {
    BenchCVar linearTime{af_useLinearTime, "1"};
    BenchCVar symmetry{af_useSymmetry, "1"};
    BenchCVar maxLinear{af_maxLinearVelocity, "128"};
    BenchCVar maxAngular{af_maxAngularVelocity, "1.57"};
    BenchCVar timeScale{af_timeScale, "1"};
    BenchCVar forceFriction{af_forceFriction, "-1"};
};

#endif
