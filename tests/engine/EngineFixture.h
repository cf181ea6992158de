/*
 * Gives each engine test a common object whose platform is a fake: the test writes the clock and
 * machine figures into plain fields, and the fake records calls that a test may want to check. The
 * fixture installs the fake after the base set-up and takes it out before the base tear-down. Its
 * print helpers all read the console text collected by the hooks, split into lines.
 */
#ifndef TESTS_ENGINE_ENGINEFIXTURE_H
#define TESTS_ENGINE_ENGINEFIXTURE_H

// A fresh common object on fresh command and cvar systems (the framework's
// fixture), with a platform whose clock and machine facts the test sets.

#include <string>
#include <vector>

#include "sys/platform/CommonPlatform.h"
#include "tests/framework/CommonFixture.h"

class FakeCommonPlatform : public zkCommonPlatform {
public:
    int Milliseconds() override { return milliseconds; }
    // Entries keep their section index and order, while leaving only raises a counter, so a test
    // can compare entered.size() with left but can't tell which section was left.
    void EnterCriticalSection(int index) override { entered.push_back(index); }
    void LeaveCriticalSection(int) override { left++; }
    void StopAsyncThread() override {}
    void StartPlatform() override {}
    void ShutdownPlatform() override {}
    void InitNetworking() override {}
    bool IsOtherInstanceRunning() override { return false; }
    const char* InstanceLockPath() override { return "/run/test/TOLM3.lock"; }
    bool MakeOwnerOnlyFile(const char* osPath) override {
        ownerOnlyFiles.push_back(osPath);
        return true;
    }
    void ShowConsole(int, bool) override {}
    void SetMouseGrab(bool grab) override { mouseGrabs.push_back(grab); }
    void ApplyKeyboardLanguage() override { keyboardLanguageApplied++; }
    void ShowWarningBox(const char* caption, const char* text) override {
        warningBoxes.push_back(std::string(caption) + ": " + text);
    }
    double ProcessorHz() override { return processorHz; }
    int SystemRamMB() override { return systemMB; }
    int VideoRamMB() override { return videoMB; }
    // Reports -1 and leaves the list untouched, so no test reads a real directory through this
    // platform.
    int ListDirectory(const char*, const char*, zkList<zkStr>&) override { return -1; }

    int milliseconds = 0;
    double processorHz = 0.0;
    int systemMB = 0;
    int videoMB = 0;
    std::vector<int> entered;
    int left = 0;
    std::vector<bool> mouseGrabs;
    int keyboardLanguageApplied = 0;
    std::vector<std::string> warningBoxes;
    std::vector<std::string> ownerOnlyFiles;
};

class EngineTest : public CommonTest {
protected:
    void SetUp() override {
        CommonTest::SetUp();
        SetCommonPlatform(&platform);
    }
    void TearDown() override {
        SetCommonPlatform(nullptr);
        CommonTest::TearDown();
    }

    // What the common object under test printed, as whole lines.
    std::vector<std::string> PrintedLines() const {
        std::vector<std::string> lines;
        size_t start = 0;
        // Only text closed by a newline becomes a line: "a\nb" gives just "a". An empty line is
        // kept as an empty string, since start moves one past each newline.
        for (size_t end; (end = hooks.console.find('\n', start)) != std::string::npos; start = end + 1) {
            lines.push_back(hooks.console.substr(start, end - start));
        }
        return lines;
    }
    bool Said(const std::string& line) const {
        for (const std::string& printed : PrintedLines()) {
            if (printed == line) {
                return true;
            }
        }
        return false;
    }
    // Every printed line that starts with the prefix.
    std::vector<std::string> LinesStartingWith(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& line : PrintedLines()) {
            // A line shorter than the prefix compares unequal, as compare cuts the count to the
            // line's end.
            if (line.compare(0, prefix.size(), prefix) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }

    FakeCommonPlatform platform;
};

#endif
