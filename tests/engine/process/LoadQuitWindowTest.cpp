// Quitting right after a map load, again and again: every run must end by
// itself, with status 0, and no thread may have had to be given up on at
// shutdown. A hang that shows in a few runs of a dozen needs fifty to be
// seen reliably; half of them play sound, whose device is shut down on the
// way out.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/engine/process/DataSetWindow.h"
#include "tests/engine/process/RunOutput.h"

namespace {

// Fifty runs in five cases of ten, so that the shards of the test program share them out.
constexpr int BATCHES = 5;
constexpr int RUNS_PER_BATCH = 10;
constexpr int RUN_TIMEOUT_SECONDS = 60;

class EngineDataSetLoadQuit : public DataSetWindowTest, public testing::WithParamInterface<int> {
protected:
    static EngineRun LoadAndQuit(EngineProcess& process, int run) {
        const char* sound = run % 2 == 0 ? "1" : "0";
        // A quarter of the usual window: no picture is read, and the software renderer's frames of the
        // start and the load cost about their pixels.
        return process.Run(Arguments({"+set", "r_windowWidth", "320", "+set", "r_windowHeight", "240", "+set",
                                      "s_noSound", sound, "+set", "com_wipeSeconds", "0", "+map", "demo", "+quit"}),
                           RUN_TIMEOUT_SECONDS);
    }

    static void ExpectEnded(const EngineRun& result, int run) {
        ASSERT_TRUE(processoutput::EndedCleanly(result)) << "run " << run;
        ASSERT_NE(result.output.find(" msec to load demo"), std::string::npos) << result.output.substr(0, 20000);
        EXPECT_EQ(result.output.find("did not stop within"), std::string::npos) << result.output.substr(0, 20000);
    }
};

// Two runs at a time, each in a program folder of its own, one with sound and
// one without: a start and a load keep one thread busy most of the time, and
// a window test has two cores.
TEST_P(EngineDataSetLoadQuit, QuitRightAfterAMapLoadEndsEveryRun) {
    EngineProcess beside;
    PrepareProcess(beside);
    // The quit comes right after the load: the loading screen's least second, there for a player to read it, is
    // left out (in a window, the software renderer draws each of its frames).
    for (EngineProcess* process : {&engine, &beside}) {
        process->LeaveOutLoadingPauses();
    }
    for (int run = GetParam() * RUNS_PER_BATCH; run < (GetParam() + 1) * RUNS_PER_BATCH; run += 2) {
        EngineRun besideResult;
        std::thread other([&] { besideResult = LoadAndQuit(beside, run + 1); });
        const EngineRun result = LoadAndQuit(engine, run);
        other.join();
        ExpectEnded(result, run);
        ExpectEnded(besideResult, run + 1);
        if (HasFatalFailure()) {
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EngineDataSet, EngineDataSetLoadQuit, testing::Range(0, BATCHES));

class EngineDataSetMapChange : public DataSetWindowTest {};

// One map after another without the fade between them: the loading screen's first frame comes right after
// the old level's declarations were purged, and must not draw a view of the old level that was still
// queued (it read freed materials).
TEST_F(EngineDataSetMapChange, MapsLoadedOneAfterAnotherWithoutAFadeEachLoad) {
    engine.LeaveOutLoadingPauses();
    const EngineRun result =
        engine.Run(Arguments({"+set", "r_windowWidth", "320", "+set", "r_windowHeight", "240", "+map", "demo", "+map",
                              "arena", "+map", "demo", "+quit"}),
                   RUN_TIMEOUT_SECONDS);
    ASSERT_TRUE(processoutput::EndedCleanly(result));
    size_t at = 0;
    for (const char* map : {"demo", "arena", "demo"}) {
        at = result.output.find(std::string(" msec to load ") + map, at);
        ASSERT_NE(at, std::string::npos) << "no load of " << map << " in order";
        at++;
    }
}

}  // namespace
