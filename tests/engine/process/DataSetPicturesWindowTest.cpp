// The real program on the built data set, as a user runs it: a screenshot
// of the demo map holds the view the window shows (not a black picture),
// a view drawn without its GL context leaves the world out of the picture,
// and a first start that loads the map prints nothing that looks like a
// fault when there is none.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/process/DataSetWindow.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/engine/process/XKeys.h"

namespace {

constexpr int TGA_HEADER = 18;
// Rows at the top may hold the console's notify lines in one picture and not
// the other; the window's normal frames also leave a box in the bottom right
// corner that the screenshot's frame (drawn without scissors) does not.
constexpr int COMPARED_FROM_ROW = 64;
constexpr int COMPARED_TO_COLUMN = 500;

// A 24-bit uncompressed TGA as the screenshot command writes it (rows
// bottom to top), turned top to bottom; empty when it is anything else.
xPicture_t ReadScreenshot(const std::string& bytes) {
    xPicture_t picture;
    if (bytes.size() < TGA_HEADER || bytes[2] != 2 || bytes[16] != 24) {
        return picture;
    }
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    const int width = byte(12) | byte(13) << 8;
    const int height = byte(14) | byte(15) << 8;
    if (bytes.size() != TGA_HEADER + static_cast<size_t>(width) * height * 3) {
        return picture;
    }
    picture.width = width;
    picture.height = height;
    picture.rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const size_t from = TGA_HEADER + (static_cast<size_t>(height - 1 - y) * width + x) * 3;
            uint8_t* to = &picture.rgb[(static_cast<size_t>(y) * width + x) * 3];
            to[0] = byte(from + 2);
            to[1] = byte(from + 1);
            to[2] = byte(from);
        }
    }
    return picture;
}

// How many different colours (5 bits a channel) the lit pixels of the picture show.
// The share of the window's lit pixels, below the top rows and left of the
// corner box, that the other picture shows in nearly the same colour.
double LitPixelsMatched(const xPicture_t& shown, const xPicture_t& other) {
    constexpr int LIT_SUM = 60;
    constexpr int TOLERANCE = 24;
    int lit = 0;
    int matched = 0;
    for (int y = COMPARED_FROM_ROW; y < shown.height; y++) {
        for (int x = 0; x < std::min(shown.width, COMPARED_TO_COLUMN); x++) {
            const uint8_t* a = shown.At(x, y);
            const uint8_t* b = other.At(x, y);
            if (a[0] + a[1] + a[2] <= LIT_SUM) {
                continue;
            }
            lit++;
            matched += std::abs(a[0] - b[0]) <= TOLERANCE && std::abs(a[1] - b[1]) <= TOLERANCE &&
                       std::abs(a[2] - b[2]) <= TOLERANCE;
        }
    }
    return lit > 0 ? static_cast<double>(matched) / lit : 0.0;
}

// The loading screen's bar: a blue band across the bottom of the picture.
class EngineDataSetPictures : public DataSetWindowTest {
protected:
    // Opens the console, runs the command and, unless the command closed the
    // console itself, leaves it open.
    void Command(unsigned long window, const std::string& text, bool openConsole) {
        if (openConsole) {
            screen.TapKey(window, KEYSYM_GRAVE, CENTRE_X, CENTRE_Y);
        }
        screen.Type(window, text, CENTRE_X, CENTRE_Y);
        screen.TapKey(window, KEYSYM_RETURN, CENTRE_X, CENTRE_Y);
    }
    std::string SavedFile(const std::string& name) const {
        const std::string path = engine.FindSaveFile(name);
        return path.empty() ? std::string() : engine.ReadFile(path);
    }
};

TEST_F(EngineDataSetPictures, AScreenshotHoldsTheViewTheWindowShowsAndAViewWithoutContextIsNotDrawn) {
    xPicture_t shown;
    // The mouse is off: the pointer moves of the key presses cannot turn the view between the picture and
    // the screenshot.
    const EngineRun run = RunWithUser(Arguments({"+set", "com_wipeSeconds", "0", "+set", "in_mouse", "0", "+map",
                                                 "demo"}),
                                      [&](unsigned long window) {
        // The player's view once the map has loaded: lit and textured, after the loading screen.
        if (!WaitForMap(window)) {
            return;
        }
        // Much the same picture from one frame to the next: the loading screen has faded out. The lights
        // and movers of the view may change a little of it.
        shown = WaitForStillPicture(
            window, [](const xPicture_t& p) { return ShowsMap(p); }, WHOLE_WINDOW, 640 * 480 / 20);
        Command(window, "screenshot view.tga", true);
        Command(window, "r_skiprendercontext 1", true);
        Command(window, "screenshot nocontext.tga", false);
        Command(window, "quit", true);
    });
    EXPECT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_GT(LitColours(shown), 50u) << Keep(shown, "shown");
    EXPECT_TRUE(HasLine(run.output, "Wrote view.tga")) << run.output.substr(0, 20000);

    const xPicture_t view = ReadScreenshot(SavedFile("view.tga"));
    ASSERT_EQ(view.width, 640);
    ASSERT_EQ(view.height, 480);
    // Not black: the lit, textured walls the window shows, where it shows them.
    EXPECT_GT(LitColours(view), 50u) << Keep(view, "screenshot");
    EXPECT_GT(LitPixelsMatched(shown, view), 0.9) << Keep(view, "screenshot") << " " << Keep(shown, "shown");

    // Without its context the world's GL calls do nothing: the walls are gone.
    const xPicture_t bare = ReadScreenshot(SavedFile("nocontext.tga"));
    ASSERT_EQ(bare.width, 640);
    EXPECT_LT(LitColours(bare), LitColours(view) / 4) << Keep(bare, "nocontext");
    EXPECT_LT(LitPixelsMatched(shown, bare), 0.5) << Keep(bare, "nocontext");
}

// The lines of the output that begin with the prefix.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

// A headless first start (no configuration, no runtime folder, no Wayland)
// with sound on that loads the demo map and quits.
TEST_F(EngineDataSetPictures, AFirstStartOnTheDemoMapPrintsNoFalseAlarms) {
    engine.WriteFile("alsoft.conf", "[general]\n");
    engine.SetVariable("ALSOFT_DRIVERS", "null");
    engine.SetVariable("ALSOFT_CONF", engine.Root() + "/alsoft.conf");
    engine.UnsetVariable("XDG_RUNTIME_DIR");
    engine.UnsetVariable("WAYLAND_DISPLAY");
    engine.UnsetVariable("SDL_VIDEO_DRIVER");
    std::filesystem::remove(std::filesystem::path(engine.Root()) / "save/baseve/config.spec");
    const EngineRun run = engine.Run(Arguments({"+set", "s_noSound", "0", "+map", "demo", "+quit"}), 120);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(CountLinesStartingWith(run.output, "This system qualifies for"), 2) << "a first start\n" << run.output;
    ASSERT_NE(run.output.find(" msec to load demo"), std::string::npos) << run.output;

    for (const char* fault : {"XDG_RUNTIME_DIR", "R200_interaction.vp", "nv20_", "File not found", "LightRefs:"}) {
        EXPECT_EQ(run.output.find(fault), std::string::npos) << fault << "\n" << run.output;
    }
    EXPECT_TRUE(LinesStartingWith(run.output, ": interaction color mode").empty()) << run.output;
    for (const std::string& line : LinesStartingWith(run.output, "Map: ")) {
        EXPECT_NE(line.back(), ' ') << "a music line without a name: " << line;
    }
    EXPECT_EQ(CountLinesStartingWith(run.output, "Setup OpenAL device and context"), 1) << run.output;
    // Each program file has one line, both halves of a .vfp file included.
    for (const char* program : {"glprogs/test.vfp", "glprogs/interaction.vfp", "glprogs/ambientLight.vfp",
                                "glprogs/bumpyEnvironment.vfp", "glprogs/environment.vfp"}) {
        EXPECT_EQ(CountLinesStartingWith(run.output, program), 1) << program << "\n" << run.output;
    }
}

}  // namespace
