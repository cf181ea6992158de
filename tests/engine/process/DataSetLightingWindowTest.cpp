// The demo map's lighting as a user sees it in the real program: the shut
// hall door is lit like the brick wall around it (it drew pure black while
// it belonged to the plaster room alone), and the plaster room under its
// light and the security camera's sweeping spot shows its walls instead of
// burning them out to white (the pale plaster at its picture's full level
// and the camera's flat white light box did). A flying bolt's light fades
// out softly on the wall it passes, where the flat white box it once had lit
// a hard-edged square. Pictures are waited for, never timed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/engine/process/DataSetWindow.h"
#include "tests/engine/process/RunOutput.h"

namespace {

// In the hall, looking east at the shut door in the middle of the brick wall.
const char* const DOOR_VIEW = "setviewpos 240 192 69 0";
// The door's upper part (the raised gun covers its lower right), and the bricks to its left.
constexpr DataSetWindowTest::region_t DOOR = {265, 120, 370, 300};
constexpr DataSetWindowTest::region_t BRICKS = {40, 120, 230, 300};
// In the plaster room, looking south across it at the wall the camera's spot sweeps.
const char* const PLASTER_VIEW = "setviewpos 592 300 69 270";
// Pictures read while the camera sweeps its spot over the walls.
constexpr int SWEEP_PICTURES = 8;
constexpr int FRAMES_BETWEEN_PICTURES = 4;
// Burnt out: every channel at its top.
constexpr int BURNT_LEVEL = 250;
constexpr int MOST_BURNT_PIXELS = 640 * 480 * 3 / 100;

// The bolt's own light (its definition's light material, size and colour) held still in front of the plaster
// room's west wall, right of the door, in the room darkened by the hall switch, with every surface drawn
// plain light grey so that only the light shows in the difference it makes; kept in files beside the saves, where
// the program finds materials and configurations.
const char* const FLAT_MATERIAL_FILE = "save/baseve/materials/flat.mtr";
const char* const FLAT_MATERIAL =
    "textures/test/flat\n{\n\t{\n\t\tblend diffusemap\n\t\tmap _white\n\t\tcolor 0.6, 0.6, 0.6, 1\n\t}\n}\n";
const char* const BOLT_LIGHT_FILE = "save/baseve/boltlight.cfg";
const char* const BOLT_LIGHT = "spawn light origin \"430 290 96\" light_radius \"48 48 48\" "
                               "texture lights/defaultPointLight _color \"0.4 0.7 1\"\n";
const char* const BOLT_VIEW = "setviewpos 700 250 69 180";
// The wall right of the door, around where the bolt's light meets it.
constexpr DataSetWindowTest::region_t BOLT_WALL = {300, 120, 450, 300};
// A pixel the light brightened (summed channels), and a row or column where it shows enough to judge its edge.
constexpr int LIGHT_LEVEL = 6;
constexpr int LIGHT_PEAK = 60;
constexpr int EDGE_PIXELS = 4;
// A soft light has faded to a small part of its peak by the edge of what it lights (about a tenth);
// the flat box the bolt once had kept about two fifths of it up to its sides.
constexpr double MOST_EDGE_SHARE = 0.25;

class EngineDataSetLighting : public DataSetWindowTest {
protected:
    static int64_t MeanBrightness(const xPicture_t& picture, region_t r) {
        return Brightness(picture, r) / ((r.x1 - r.x0) * (r.y1 - r.y0));
    }
    static int Gain(const xPicture_t& before, const xPicture_t& after, int x, int y) {
        const rgb_t a = Pixel(before, x, y);
        const rgb_t b = Pixel(after, x, y);
        return std::max(0, (b.r + b.g + b.b) - (a.r + a.g + a.b));
    }

    // Over the lines (rows, or columns when across) that the light brightens enough, the light's mean
    // gain at the two ends of what it lights, as a share of its mean peak gain on those lines.
    static double EdgeShare(const xPicture_t& before, const xPicture_t& after, bool columns, int& lines) {
        const int lineFrom = columns ? BOLT_WALL.x0 : BOLT_WALL.y0;
        const int lineTo = columns ? BOLT_WALL.x1 : BOLT_WALL.y1;
        const int alongFrom = columns ? BOLT_WALL.y0 : BOLT_WALL.x0;
        const int alongTo = columns ? BOLT_WALL.y1 : BOLT_WALL.x1;
        int64_t edges = 0;
        int64_t peaks = 0;
        lines = 0;
        for (int line = lineFrom; line < lineTo; line++) {
            const auto gain = [&](int along) {
                return columns ? Gain(before, after, line, along) : Gain(before, after, along, line);
            };
            int first = -1;
            int last = -1;
            int peak = 0;
            for (int along = alongFrom; along < alongTo; along++) {
                const int g = gain(along);
                if (g >= LIGHT_LEVEL) {
                    first = first < 0 ? along : first;
                    last = along;
                }
                peak = std::max(peak, g);
            }
            if (peak < LIGHT_PEAK || last - first < 4 * EDGE_PIXELS) {
                continue;
            }
            for (int i = 0; i < EDGE_PIXELS; i++) {
                edges += gain(first + i) + gain(last - i);
            }
            peaks += 2 * EDGE_PIXELS * static_cast<int64_t>(peak);
            lines++;
        }
        return peaks == 0 ? 0.0 : static_cast<double>(edges) / static_cast<double>(peaks);
    }

    static int BurntPixels(const xPicture_t& picture) {
        return CountNear(picture, 0, 0, picture.width, picture.height, {255, 255, 255}, 255 - BURNT_LEVEL);
    }
};

TEST_F(EngineDataSetLighting, TheShutHallDoorIsLitLikeTheBrickWallAroundIt) {
    xPicture_t door;
    const EngineRun run = RunOnDemoMap(
        {"+set", "g_monsters", "0"}, MAP_LIT_SUM,
        [&](unsigned long window) {
            const xPicture_t start =
                WaitForPicture(window, [](const xPicture_t& p) { return ShowsMap(p, MAP_LIT_SUM); });
            ConsoleCommand(window, DOOR_VIEW);
            // Moved from the start (the bricks left of the door are new), and holding still.
            door = WaitForStillPicture(
                window,
                [&](const xPicture_t& p) {
                    return ShowsMap(p, MAP_LIT_SUM) &&
                           ChangedPixels(p, start, BRICKS.x0, BRICKS.y0, BRICKS.x1, BRICKS.y1) > 2000;
                },
                DOOR);
            ConsoleCommand(window, "quit");
        });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const int64_t bricks = MeanBrightness(door, BRICKS);
    ASSERT_GT(bricks, MAP_LIT_SUM) << "the bricks beside the door are not lit: " << Keep(door, "door");
    EXPECT_GT(MeanBrightness(door, DOOR), bricks / 2) << "the shut door is dark beside lit bricks: "
                                                      << Keep(door, "door");
    EXPECT_GT(LitColours(door), 50u) << Keep(door, "door");
}

TEST_F(EngineDataSetLighting, ThePlasterRoomUnderItsLightsIsNotBurntOutToWhite) {
    std::vector<xPicture_t> sweep;
    const EngineRun run = RunOnDemoMap(
        {"+set", "g_monsters", "0"}, MAP_LIT_SUM,
        [&](unsigned long window) {
            const xPicture_t start =
                WaitForPicture(window, [](const xPicture_t& p) { return ShowsMap(p, MAP_LIT_SUM); });
            ConsoleCommand(window, PLASTER_VIEW);
            // The camera's spot moves: most of the view, not all of it, holds still.
            xPicture_t room = WaitForStillPicture(
                window,
                [&](const xPicture_t& p) {
                    return ShowsMap(p, MAP_LIT_SUM) && ChangedPixels(p, start, 0, 0, 640, 480) > 640 * 480 / 4;
                },
                WHOLE_WINDOW, 640 * 480 / 5);
            sweep.push_back(room);
            for (int i = 1; i < SWEEP_PICTURES && WaitForNewFrames(window, FRAMES_BETWEEN_PICTURES); i++) {
                sweep.push_back(screen.Capture(window));
            }
            ConsoleCommand(window, "quit");
        });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_EQ(sweep.size(), static_cast<size_t>(SWEEP_PICTURES));
    for (size_t i = 0; i < sweep.size(); i++) {
        const std::string name = "plaster-" + std::to_string(i);
        ASSERT_TRUE(ShowsMap(sweep[i], MAP_LIT_SUM)) << Keep(sweep[i], name);
        EXPECT_LT(BurntPixels(sweep[i]), MOST_BURNT_PIXELS) << Keep(sweep[i], name);
    }
}

TEST_F(EngineDataSetLighting, TheBoltsLightFadesOutSoftlyOnTheWallItLights) {
    xPicture_t dark, lit;
    engine.WriteFile(FLAT_MATERIAL_FILE, FLAT_MATERIAL);
    engine.WriteFile(BOLT_LIGHT_FILE, BOLT_LIGHT);
    const EngineRun run = RunOnDemoMap(
        {"+set", "g_monsters", "0", "+set", "r_materialOverride", "textures/test/flat"}, MAP_LIT_SUM,
        [&](unsigned long window) {
            ConsoleCommand(window, "ui_showGun 0");
            ConsoleCommand(window, BOLT_VIEW);
            const xPicture_t roomLit = WaitForStillPicture(
                window, [](const xPicture_t& p) { return Brightness(p, BOLT_WALL) > 0; }, BOLT_WALL);
            ConsoleCommand(window, "trigger hall_switch");
            // The room's light has faded out once the wall holds still at less than half its brightness.
            dark = WaitForStillPicture(
                window,
                [&](const xPicture_t& p) { return Brightness(p, BOLT_WALL) * 2 < Brightness(roomLit, BOLT_WALL); },
                BOLT_WALL);
            ConsoleCommand(window, "exec boltlight.cfg");
            lit = WaitForStillPicture(
                window,
                [&](const xPicture_t& p) { return ChangedPixels(dark, p, BOLT_WALL.x0, BOLT_WALL.y0, BOLT_WALL.x1,
                                                                BOLT_WALL.y1, LIGHT_LEVEL) > 1000; },
                BOLT_WALL);
            ConsoleCommand(window, "quit");
        });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    int rows = 0;
    int columns = 0;
    const double acrossRows = EdgeShare(dark, lit, false, rows);
    const double acrossColumns = EdgeShare(dark, lit, true, columns);
    ASSERT_GT(rows, 20) << "the bolt's light hardly shows: " << Keep(lit, "bolt-lit") << " " << Keep(dark, "bolt-dark");
    ASSERT_GT(columns, 20) << Keep(lit, "bolt-lit") << " " << Keep(dark, "bolt-dark");
    EXPECT_LT(acrossRows, MOST_EDGE_SHARE) << "hard left and right edges: " << Keep(lit, "bolt-lit") << " "
                                           << Keep(dark, "bolt-dark");
    EXPECT_LT(acrossColumns, MOST_EDGE_SHARE) << "hard top and bottom edges: " << Keep(lit, "bolt-lit") << " "
                                              << Keep(dark, "bolt-dark");
}

}  // namespace
