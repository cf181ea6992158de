// A mode change as a user makes it: the program started in an 800 x 600
// window is given a 640 x 480 one and "vid_restart"; the window takes the
// new size, the main menu fills it again, and "gfxInfo" reports it.
// Pictures and answers are waited for, never timed.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/engine/process/DataSetWindow.h"
#include "tests/engine/process/RunOutput.h"

namespace {

constexpr int RESTART_WAIT_SECONDS = 60;

class EngineDataSetVidRestart : public DataSetWindowTest {};

TEST_F(EngineDataSetVidRestart, ANewWindowSizeTakesEffectAtTheRestart) {
    xPicture_t before, after;
    const EngineRun run = RunWithUser(
        Arguments({"+set", "r_windowWidth", "800", "+set", "r_windowHeight", "600"}), [&](unsigned long window) {
            before = WaitForPicture(window, [](const xPicture_t& p) { return p.width == 800 && p.height == 600; });
            if (before.width != 800) {
                ConsoleCommand(window, "quit");
                return;
            }
            ConsoleCommand(window, "r_windowWidth 640");
            ConsoleCommand(window, "r_windowHeight 480");
            ConsoleCommand(window, "vid_restart");
            // The restart may open a new window: the shown one is looked for again.
            const auto deadline = clock_t_::now() + std::chrono::seconds(RESTART_WAIT_SECONDS);
            unsigned long shown = 0;
            while (!ended && clock_t_::now() < deadline && !ShowsMainMenu(after)) {
                shown = screen.FindWindow("Vantrel");
                if (shown != 0) {
                    after = WaitForPicture(shown, ShowsMainMenu, 1);
                }
            }
            if (shown == 0) {
                return;
            }
            ConsoleCommand(shown, "gfxinfo");
            ConsoleCommand(shown, "quit");
        });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_EQ(before.width, 800) << Keep(before, "vid-before");
    EXPECT_EQ(after.width, 640) << Keep(after, "vid-after");
    EXPECT_EQ(after.height, 480) << Keep(after, "vid-after");
    EXPECT_TRUE(ShowsMainMenu(after)) << "the menu does not fill the new window: " << Keep(after, "vid-after");
    const std::string info = run.output.substr(run.output.rfind("]gfxinfo") == std::string::npos
                                                   ? 0
                                                   : run.output.rfind("]gfxinfo"));
    EXPECT_NE(info.find("640 x 480"), std::string::npos) << processoutput::Tail(info);
}

}  // namespace
