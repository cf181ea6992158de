#ifndef BENCH_SUPPORT_BENCHCVAR_H
#define BENCH_SUPPORT_BENCHCVAR_H

// The value record of a game cvar, for benchmarks that register no cvars.

#include <cstdlib>

#include "framework/CVar.h"

class BenchCVar : public zkCVar {
public:
    BenchCVar(zkCVar& target, const char* text) {
        name = target.GetName();
        description = "";
        value = text;
        parsedFloat = std::strtof(text, nullptr);
        parsedInt = static_cast<int>(parsedFloat);
        internal = this;
        target.SetInternalVar(this);
    }
};

#endif
