// A GUI read from a pack added while running (as a pack fetched from a
// server is) may not run console commands; the same GUI from an installed
// pack may.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/CmdSystem.h"
#include "tests/framework/filesystem/FileSystemFixture.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/UserInterfaceManagerLocal.h"

namespace {

std::vector<std::string> ran;

const char* const PROBE_GUI =
    "windowDef Desktop\n"
    "{\n"
    "\trect 0, 0, 640, 480\n"
    "\tonNamedEvent go\n"
    "\t{\n"
    "\t\tconsolecmd \"probe\" ;\n"
    "\t}\n"
    "}\n";

class DownloadedGuiTest : public FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        ran.clear();
        cmdSystem->AddCommand("probe", [](const zkCmdArgs&) { ran.push_back("probe"); }, 0, "");
        WriteDefaultConfig();
        TestPackWriter().Add("guis/installed.gui", PROBE_GUI).Save(install / "base" / "pak000.pk4");
        TestPackWriter().Add("guis/fetched.gui", PROBE_GUI).Save(save / "fetched.pk4");
    }
    void TearDown() override {
        while (uiManagerLocal.GuiCount() > 0) {
            uiManagerLocal.DeAlloc(uiManagerLocal.GetGui(0));
        }
        FileSystemTest::TearDown();
    }
};

TEST_F(DownloadedGuiTest, ConsoleCommandsRunOnlyFromGuisNotFetchedWhileRunning) {
    Start();
    ASSERT_NE(fs->AddZipFile("fetched.pk4"), 0);
    // Reading its file hands each GUI to the GUI manager; tear-down frees them.
    zkUserInterfaceLocal& installed = *new zkUserInterfaceLocal;
    ASSERT_TRUE(installed.InitFromFile("guis/installed.gui"));
    EXPECT_FALSE(installed.IsFromDownloadedPack());
    installed.HandleNamedEvent("go");
    EXPECT_EQ(ran, (std::vector<std::string>{"probe"}));

    zkUserInterfaceLocal& fetched = *new zkUserInterfaceLocal;
    ASSERT_TRUE(fetched.InitFromFile("guis/fetched.gui"));
    EXPECT_TRUE(fetched.IsFromDownloadedPack());
    fetched.HandleNamedEvent("go");
    EXPECT_EQ(ran.size(), 1u) << "the fetched GUI's command did not run";
    EXPECT_TRUE(Printed("GUI guis/fetched.gui comes from a downloaded pack: consolecmd refused"));
}

}  // namespace
