#ifndef BASELIB_SIMD_SIMD_H
#define BASELIB_SIMD_SIMD_H

// Creation and selection of the SIMD processor behind `simdProcessor`. The
// generic implementation is the only one; the selection step keeps room for a
// processor-specific one and switches the floating-point modes that the
// system layer offers.

class zkCmdArgs;
class zkSIMD_Generic;

class zkSIMD {
public:
    // Creates the generic processor and makes it current. Called once by the
    // library's start-up, before any kernel runs.
    static void Init();
    // Selects the processor for the named module ("tolm" for the engine,
    // "game" for the game module) and enables flush-to-zero and
    // denormals-are-zero when the system reports them usable. Called at
    // start-up and whenever the framework's force-generic cvar changes.
    static void InitProcessor(const char* module, bool forceGeneric);
    // Deletes the processor; no kernel may run afterwards until Init.
    static void Shutdown();

    // Handler of the console command "testSIMD": times the joint and
    // skinning kernels of the current processor against the generic one,
    // checks that both agree and prints the figures. Arguments are ignored.
    static void Test(const zkCmdArgs& args);
    // Each figure of Test is the best of TEST_RUNS runs, counter differences kept scaled by
    // TEST_CLOCK_SCALE, printed from the visible column TEST_FIGURES_COLUMN; every kernel's input is drawn
    // from a zkRandom started afresh at TEST_RANDOM_SEED.
    static constexpr int TEST_RUNS = 2048;
    static constexpr int TEST_CLOCK_SCALE = 64;
    static constexpr int TEST_FIGURES_COLUMN = 48;
    static constexpr int TEST_RANDOM_SEED = 62303;

    static zkSIMD_Generic* generic;
    // The timing overhead measured by the last Test, subtracted from every
    // figure it prints.
    static int baseClocks;
    // How Test raises its thread's priority and sets it back to normal;
    // Sys_SetThreadPriority unless a test watches the calls.
    static bool (*setThreadPriority)(int level);
};

#endif
