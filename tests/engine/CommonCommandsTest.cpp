/*
 * Runs the common console commands, the configuration writers and the startup tool words against a
 * zkCommonLocal built by the fixture. Commands are given as console text, and the results are read
 * from recorded prints, the test file system, the fake platform and cvars. Code behind the
 * commands prints through the global "common", so a test that checks those prints points it at its
 * own object while the command runs and puts the old one back afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"

#include "framework/CommonLocal.h"
#include "framework/common/CommonCVars.h"
#include "framework/common/EngineServices.h"
#include "framework/common/StartupLines.h"
#include "tests/engine/EngineFixture.h"

namespace {

class CommonCommands : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The tests call commands by name, so this object's commands must be in the registry
        // before any text is run.
        subject->RegisterCommands();
    }
    // Runs the text as the console would, with this object's prints recorded.
    void Console(const char* text) {
        zkCommon* saved = common;
        common = subject.get();
        // For commands that return normally: the line after this one restores the pointer, and an
        // exception would skip it. The error command's test therefore uses a guard object instead.
        Run(text);
        common = saved;
    }
    zkTestFileSystem& files = TestHost().fileSystem;
};

TEST_F(CommonCommands, TheConfigurationHoldsTheArchivedCvarsInOrder) {
    cvars->SetString("test_first", "a", CVAR_ARCHIVE);
    cvars->SetString("test_plain", "b");
    cvars->SetString("test_second", "c d", CVAR_ARCHIVE);
    subject->WriteConfigToFile("my.cfg");
    const std::string text = files.Contents("my.cfg");
    // The bindings come first: with none bound, only "unbindall".
    EXPECT_EQ(text.compare(0, 16, "unbindall\r\nseta "), 0) << text;
    const size_t first = text.find("seta test_first \"a\"\r\n");
    const size_t second = text.find("seta test_second \"c d\"\r\n");
    EXPECT_NE(first, std::string::npos);
    EXPECT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    // This cvar was set without CVAR_ARCHIVE, so it must stay out of the file.
    EXPECT_EQ(text.find("test_plain"), std::string::npos);
    EXPECT_NE(text.find("seta com_machineSpec \"-1\""), std::string::npos);
}

// A failed write is a warning at the time it fails, naming the OS file.
TEST_F(CommonCommands, AnUnwritableConfigurationIsAWarning) {
    files.refuseWrites = true;
    subject->WriteConfigToFile(zkCommonLocal::USER_CONFIG);
    EXPECT_TRUE(Said("^3WARNING: ^1Couldn't write /test/VantrelConfig.cfg.")) << hooks.console;
}

// Archived settings may hold secrets: every configuration writer asks for an owner-only file.
TEST_F(CommonCommands, BothConfigurationWritersAskForOwnerOnlyFiles) {
    subject->WriteConfigToFile("my.cfg");
    subject->WriteFlaggedCVarsToFile("flagged.cfg", CVAR_ARCHIVE, "seta");
    EXPECT_EQ(platform.ownerOnlyFiles, (std::vector<std::string>{"/test/my.cfg", "/test/flagged.cfg"}));
}

TEST_F(CommonCommands, WriteConfigAddsTheExtensionOnlyWhenThereIsNone) {
    Console("writeConfig my\n");
    EXPECT_TRUE(Said("Writing my.cfg."));
    EXPECT_TRUE(files.HasFile("my.cfg"));
    Console("writeConfig my.txt\n");
    EXPECT_TRUE(files.HasFile("my.txt"));
    Console("writeConfig\n");
    EXPECT_TRUE(Said("Usage: writeconfig <filename>"));
}

TEST_F(CommonCommands, TestCommandsRefuseOutsideDeveloperMode) {
    Console("error\n");
    Console("crash\n");
    // The argument is needed to reach the developer mode refusal. The bare "freeze" below is
    // answered with its usage text, even outside developer mode.
    Console("freeze 1\n");
    Console("freeze\n");
    EXPECT_TRUE(Said("error may only be used in developer mode"));
    EXPECT_TRUE(Said("crash may only be used in developer mode"));
    EXPECT_TRUE(Said("freeze may only be used in developer mode"));
    EXPECT_TRUE(Said("freeze <seconds>"));
}

// With a window open the plain error unwinds to the frame; with an argument it is fatal.
TEST_F(CommonCommands, TheErrorCommandRaisesARecoverableOrAFatalError) {
    developer.SetBool(true);
    hooks.rendererRunning = true;
    // Both commands below leave Run by an exception, so a destructor restores the pointer however
    // the test ends.
    struct RestoreCommon {
        zkCommon* saved = common;
        ~RestoreCommon() { common = saved; }
    } restore;
    common = subject.get();
    try {
        Run("error\n");
        // Reached only if the command came back. The failure is recorded without ending the test,
        // so the fatal case is still tried.
        ADD_FAILURE() << "the error returned";
    } catch (const zkException& error) {
        EXPECT_STREQ(error.error, "Testing drop error");
    }
    EXPECT_EQ(hooks.sessionStops, 1);
    EXPECT_NE(hooks.console.find("ERROR: Testing drop error"), std::string::npos) << hooks.console;

    hooks.milliseconds = 1000;
    try {
        Run("error now\n");
        // The two cases are told apart by the type thrown: zkException for the recoverable error,
        // FatalErrorShown for the fatal one.
        ADD_FAILURE() << "the fatal error returned";
    } catch (const FatalErrorShown& shown) {
        EXPECT_EQ(shown.text, "Testing fatal error");
    }
}

TEST_F(CommonCommands, ToolWordsSetFlagsAndEndAtTheFirstWindowedTool) {
    const char* editorLine[] = {"+editor"};
    SplitStartupLines(editorLine, 1);
    subject->DetectToolWords();
    EXPECT_EQ(subject->toolFlags, TOOL_FLAG_EDITOR);
    EXPECT_FALSE(cvars->GetBool("r_fullscreen"));

    // The flags belong to the object, so a new one starts without the editor flag set above.
    zkCommonLocal other;
    // Set again before each scan; otherwise the false left by the previous scan would satisfy the
    // check by itself.
    cvars->SetBool("r_fullscreen", true);
    const char* dmapFirst[] = {"+dmap", "maps/x", "+guieditor"};
    SplitStartupLines(dmapFirst, 3);
    other.DetectToolWords();
    // "+dmap" ends the scan without a flag of its own, so the "+guieditor" behind it is not seen.
    // Windowed mode is still chosen.
    EXPECT_EQ(other.toolFlags, 0);
    EXPECT_FALSE(cvars->GetBool("r_fullscreen"));

    // The words are found whatever their letter case.
    const struct {
        const char* word;
        int flags;
    } words[] = {
        {"+GuiEditor", TOOL_FLAG_GUIEDITOR},
        {"+DEBUGGER", TOOL_FLAG_DEBUGGER},
        {"+materialeditor", TOOL_FLAG_MATERIAL_EDITOR},
        {"+RenderBump", 0},
    };
    for (const auto& w : words) {
        zkCommonLocal tool;
        cvars->SetBool("r_fullscreen", true);
        const char* line[] = {w.word};
        SplitStartupLines(line, 1);
        tool.DetectToolWords();
        EXPECT_EQ(tool.toolFlags, w.flags) << w.word;
        // Holds for "+RenderBump" too, which sets no flag but still turns full screen off.
        EXPECT_FALSE(cvars->GetBool("r_fullscreen")) << w.word;
    }
}

// The common commands enter the command registry in one fixed order, the
// localization tools among them; the registry lists the newest first.
std::vector<std::string> enumeratedNames;

TEST_F(CommonCommands, CommandsAreRegisteredInTheirFixedOrder) {
    const std::vector<std::string> expected = {
        "error", "crash", "freeze", "quit", "exit", "writeConfig", "reloadEngine", "setMachineSpec",
        "execMachineSpec", "dmap", "printMemInfo", "memoryDump", "memoryDumpCompressed", "showStringMemory",
        "showDictMemory", "listDictKeys", "listDictValues", "testSIMD", "localizeGuis", "localizeMaps",
        "reloadLanguage", "localizeGuiParmsTest", "localizeMapsTest", "startBuild", "finishBuild"};
    // The vector is at namespace scope because the callback below captures nothing and needs
    // somewhere to write. Names from an earlier run in the same process would otherwise remain.
    enumeratedNames.clear();
    cmdSystem->EnumerateCommandNames([](const char* name) { enumeratedNames.emplace_back(name); });
    std::vector<std::string> registered;
    // Walking backwards turns the registry's newest-first listing into the order of registration.
    for (auto it = enumeratedNames.rbegin(); it != enumeratedNames.rend(); ++it) {
        // Other commands in the registry are skipped, so the test fixes only the relative order of
        // these names and others may stand between them.
        if (std::find(expected.begin(), expected.end(), *it) != expected.end()) {
            registered.push_back(*it);
        }
    }
    // "dmap" is there only when the program carries the map compiler.
    std::vector<std::string> wanted = expected;
    if (std::find(registered.begin(), registered.end(), "dmap") == registered.end()) {
        // With the command missing from the registry, it is taken from the wanted list too, and
        // the order of the rest is still compared in full.
        wanted.erase(std::find(wanted.begin(), wanted.end(), "dmap"));
    }
    EXPECT_EQ(registered, wanted);
}

TEST_F(CommonCommands, ToolActiveReleasesTheMouse) {
    subject->SetToolActive(true);
    subject->SetToolActive(false);
    EXPECT_TRUE(subject->IsToolActive() == false);
    // The recorded values are the opposite of the calls: switching the tool on lets the mouse go
    // (false), and switching it off takes the mouse back (true).
    EXPECT_EQ(platform.mouseGrabs, (std::vector<bool>{false, true}));
}

}  // namespace
