// The real program on the built data set, as a user starts it: it opens
// into the main menu (its title and buttons read back where the menu puts
// them) and a click on "Quit" ends it with status 0; "+map demo" loads the
// demo map through the data set's loading screen and draws the player's
// view. The times and sizes the project tracks are printed as notes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "tests/engine/EnginePaths.h"
#include "tests/engine/process/DataSetWindow.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/engine/process/XKeys.h"

namespace {

// Colours of the menu's texts as drawn.
const rgb_t TITLE_COLOUR = {217, 230, 255};
const rgb_t LABEL_COLOUR = {205, 210, 218};
// The top of Load Game, the highest of the menu's buttons.
constexpr int HIGHEST_BUTTON_TOP = 186;

struct spread_t {
    int count = 0;
    int left = 1 << 30;
    int right = -1;
    int top = 1 << 30;
    int bottom = -1;
    int CentreX() const { return (left + right) / 2; }
};

// How much of the picture is lit, and in how many different colours: a lit
// textured wall shows many, black or one flat fallback picture few.
struct litness_t {
    double share = 0.0;
    size_t colours = 0;
};

litness_t Litness(const xPicture_t& picture) {
    constexpr int LIT_SUM = 60;
    int lit = 0;
    std::set<int> colours;
    for (int y = 0; y < picture.height; y++) {
        for (int x = 0; x < picture.width; x++) {
            const uint8_t* p = picture.At(x, y);
            if (p[0] + p[1] + p[2] > LIT_SUM) {
                lit++;
                colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
            }
        }
    }
    const int total = picture.width * picture.height;
    return {total > 0 ? static_cast<double>(lit) / total : 0.0, colours.size()};
}

// Where the pixels near the colour lie within the rectangle.
spread_t Spread(const xPicture_t& picture, int x0, int y0, int x1, int y1, rgb_t colour, int tolerance) {
    spread_t s;
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            const uint8_t* p = picture.At(x, y);
            if (std::abs(p[0] - colour.r) <= tolerance && std::abs(p[1] - colour.g) <= tolerance &&
                std::abs(p[2] - colour.b) <= tolerance) {
                s.count++;
                s.left = std::min(s.left, x);
                s.right = std::max(s.right, x);
                s.top = std::min(s.top, y);
                s.bottom = std::max(s.bottom, y);
            }
        }
    }
    return s;
}

uintmax_t FolderBytes(const std::filesystem::path& folder) {
    uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            bytes += entry.file_size();
        }
    }
    return bytes;
}

void Note(const std::string& text) {
    std::cout << "[ note ] " << text << std::endl;
}

class EngineDataSetMenu : public DataSetWindowTest {};

TEST_F(EngineDataSetMenu, TheMainMenuShowsItsTitleAndButtonsAndAClickOnQuitEndsTheProgram) {
    xPicture_t menu;
    int menuMs = -1;
    const EngineRun run = RunWithUser(Arguments({}), [&](unsigned long window) {
        menu = WaitForPicture(window, ShowsMainMenu);
        if (!ShowsMainMenu(menu)) {
            return;
        }
        menuMs = SinceStart();
        // The title is text, not a control: read it with the cursor resting on
        // it (the pointer also starts wherever an earlier program left it).
        PlaceMenuCursor(window, 320, 128);
        // The menu has taken the pointer's moves once a key pressed after them is answered; the frame
        // after that shows the cursor at rest. The press leaves the pointer where it is.
        if (!WaitForNewFrames(window, 1, 321, 129)) {
            return;
        }
        menu = WaitForPicture(window, ShowsMainMenu);
        PlaceMenuCursor(window, 320, 320);
        screen.Click();
    });
    ASSERT_TRUE(ShowsMainMenu(menu)) << Keep(menu, "menu");
    EXPECT_FALSE(run.timedOut) << "the click on Quit did not end the program\n" << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    Note("start-up to main menu: " + std::to_string(menuMs) + " ms");

    // The title: one line of text centred across the menu within its 96..160 band, above the buttons.
    const spread_t title = Spread(menu, 0, 0, 640, HIGHEST_BUTTON_TOP, TITLE_COLOUR, 24);
    EXPECT_GT(title.count, 300) << Keep(menu, "menu");
    EXPECT_GE(title.top, 96) << Keep(menu, "menu");
    EXPECT_LT(title.bottom, 160) << Keep(menu, "menu");
    EXPECT_NEAR(title.CentreX(), 320, 16) << Keep(menu, "menu");
    // Each button's label, light grey and centred within its frame.
    for (const int top : {240, 300}) {
        const spread_t label = Spread(menu, 224, top + 4, 416, top + 36, LABEL_COLOUR, 30);
        EXPECT_GT(label.count, 30) << top << " " << Keep(menu, "menu");
        EXPECT_NEAR(label.CentreX(), 320, 12) << top << " " << Keep(menu, "menu");
    }
}

class EngineDataSetMap : public DataSetWindowTest {};

// The loading screen, also while it fades out over the player's view: its
// full bar, a blue band 400 wide brighter than the lines above and below it,
// and the level's name, light text centred over the bar.
bool ShowsLoadingScreen(const xPicture_t& p) {
    if (p.width != 640 || p.height != 480) {
        return false;
    }
    int bar = 0;
    for (int x = 124; x < 516; x++) {
        const uint8_t* band = p.At(x, 412);
        const uint8_t* above = p.At(x, 398);
        const uint8_t* below = p.At(x, 426);
        bar += band[2] > 2 * above[2] + 20 && band[2] > 2 * below[2] + 20 && band[2] > band[1] && band[1] > band[0];
    }
    const uint8_t* ground = p.At(8, 340);
    const int groundSum = ground[0] + ground[1] + ground[2];
    spread_t name;
    for (int y = 336; y < 376; y++) {
        for (int x = 0; x < 640; x++) {
            const uint8_t* c = p.At(x, y);
            if (c[0] + c[1] + c[2] > groundSum + 120) {
                name.count++;
                name.left = std::min(name.left, x);
                name.right = std::max(name.right, x);
            }
        }
    }
    return bar >= 380 && name.count > 15 && std::abs(name.CentreX() - 320) <= 16;
}

// The numbers of the last "viewEntities:" report line, or -1s.
void LastDefinitionReport(const std::string& output, int& entities, int& lights) {
    entities = lights = -1;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        int shadows = 0;
        std::sscanf(line.c_str(), "viewEntities:%i  shadowEntities:%i  viewLights:%i", &entities, &shadows, &lights);
    }
}

TEST_F(EngineDataSetMap, PlusMapDemoLoadsThroughTheLoadingScreenAndDrawsThePlayersView) {
    xPicture_t loading;
    xPicture_t view;
    const EngineRun run = RunWithUser(Arguments({"+set", "r_showDefs", "1", "+set", "com_wipeSeconds", "0", "+map", "demo"}), [&](unsigned long window) {
        xPicture_t seen;
        loading = WaitForPicture(window, [&](const xPicture_t& p) {
            if (!ShowsMainMenu(p)) {
                seen = p;
            }
            return ShowsLoadingScreen(p);
        });
        if (!ShowsLoadingScreen(loading)) {
            loading = seen.Empty() ? loading : seen;
            return;
        }
        // The load ends in a fade from the loading screen to the player's view.
        view = WaitForPicture(window, [&](const xPicture_t& p) { return !ShowsLoadingScreen(p); });
        screen.TapKey(window, KEYSYM_GRAVE, CENTRE_X, CENTRE_Y);
        screen.Type(window, "quit", CENTRE_X, CENTRE_Y);
        screen.TapKey(window, KEYSYM_RETURN, CENTRE_X, CENTRE_Y);
    });
    ASSERT_TRUE(ShowsLoadingScreen(loading)) << Keep(loading, "loading");
    ASSERT_FALSE(view.Empty());
    EXPECT_FALSE(ShowsLoadingScreen(view)) << Keep(view, "view");
    EXPECT_TRUE(processoutput::EndedCleanly(run));

    int loadMs = -1;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        std::sscanf(line.c_str(), " %i msec to load demo", &loadMs);
    }
    EXPECT_GT(loadMs, 0) << run.output.substr(0, 20000);
    // The player's view of the map is rendered every frame: the world's areas are in it.
    int entities = 0;
    int lights = 0;
    LastDefinitionReport(run.output, entities, lights);
    EXPECT_GE(entities, 1) << processoutput::Tail(run.output);
    EXPECT_GE(lights, 1) << "the map's lights are in the view";
    const litness_t litness = Litness(view);
    EXPECT_GT(litness.share, 0.1) << "lit walls, not a dark view" << Keep(view, "view");
    EXPECT_GT(litness.colours, 50u) << "textured walls, not one flat picture" << Keep(view, "view");

    Note("map load: " + std::to_string(loadMs) + " ms");
    Note("view of the demo map: " + std::to_string(entities) + " entities, " + std::to_string(lights) + " lights");
    const std::filesystem::path built = std::filesystem::path(enginetest::DataSetDir()) / "base";
    Note("built data set: " + std::to_string(FolderBytes(built)) + " bytes");
    Note("committed data: " + std::to_string(FolderBytes(enginetest::DataSourceDir())) + " bytes");
}

}  // namespace
