// The demo map's props and items as a player meets them. The map script
// pushes two crates and a smoking canister off the plaster room's shelf and
// prints where each comes to rest; the crates must lie on the floor. Seen
// from the room, pale smoke keeps moving above the canister until a player
// picks the canister up; once it is gone the smoke fades away.
// A player set on the hall's first energy cell picks it up and it is back
// five seconds of game time later (the script prints both moments). Lines
// and pictures are waited for, their limits counted in frames, so a slow
// machine only takes longer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

// Frames, each of ten game tics (CatchUpTics), an outcome of play is waited for: the props' fall and rest,
// the smoke's puffs and fading, a pickup and a return. A hundred seconds of play.
constexpr int PLAY_FRAMES = 600;
// Frames the answer to a command is waited for.
constexpr int ANSWER_FRAMES = 120;

// The plaster room's floor and the shelf's top.
constexpr float FLOOR_Z = 0.0f;
constexpr float SHELF_TOP_Z = 72.0f;
// A crate 24 units on a side rests on a face: its origin (the middle of its
// bottom face) is on the floor or, on its side, half a crate above it.
constexpr float CRATE_REST_HIGHEST = 13.0f;

// Where the room is watched from: looking south at the shelf from its middle, the eyes at z 60.
constexpr float VIEW_X = 592.0f;
constexpr float VIEW_Y = 220.0f;
constexpr float VIEW_Z = 60.0f;
const char* const ROOM_VIEW = "setviewpos 592 220 60 270";
// A 90 degree view across 640 pixels: 320 pixels per unit of offset over depth.
constexpr float FOCAL_PIXELS = 320.0f;
// The part of the picture watched: from the canister up to the shelf's underside.
constexpr float SMOKE_HEIGHT = 50.0f;
constexpr int SMOKE_HALF_WIDTH = 60;
constexpr int SMOKE_PALE_PIXELS = 150;
constexpr int SMOKE_GONE_PIXELS = 30;
constexpr int SMOKE_MOVING_PIXELS = 20;

const char* const CELL_PICKED_UP = "demo: energy_cell_1 picked up at ";
const char* const CELL_BACK = "demo: energy_cell_1 back at ";
constexpr float RESPAWN_SECONDS = 5.0f;
// The script notices each change within a frame or two.
constexpr float NOTICE_SECONDS = 0.1f;

struct point_t {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// The three numbers after the prefix, or nothing read.
bool ReadPoint(const std::string& line, const std::string& prefix, point_t& point) {
    return line.size() > prefix.size() &&
           std::sscanf(line.c_str() + prefix.size(), "%f %f %f", &point.x, &point.y, &point.z) == 3;
}

// A rectangle of the picture, clipped to it.
struct rect_t {
    int x0, y0, x1, y1;

    rect_t Clipped(const xPicture_t& p) const {
        return {std::max(x0, 0), std::max(y0, 0), std::min(x1, p.width), std::min(y1, p.height)};
    }
};

// The part of the room view where the smoke above the canister shows.
rect_t SmokeArea(const point_t& canister) {
    const float depth = VIEW_Y - canister.y;
    const int x = CENTRE_X + static_cast<int>((VIEW_X - canister.x) / depth * FOCAL_PIXELS);
    const int top = CENTRE_Y - static_cast<int>((canister.z + SMOKE_HEIGHT - VIEW_Z) / depth * FOCAL_PIXELS);
    const int bottom = CENTRE_Y - static_cast<int>((canister.z - VIEW_Z) / depth * FOCAL_PIXELS);
    return {x - SMOKE_HALF_WIDTH, top, x + SMOKE_HALF_WIDTH, bottom};
}

// Pale pixels of the area: the smoke is drawn brighter than the wall and floor behind it.
int PalePixels(const xPicture_t& p, const rect_t& area) {
    if (p.Empty()) {
        return 0;
    }
    constexpr int PALE_SUM = 450;
    const rect_t r = area.Clipped(p);
    int pale = 0;
    for (int y = r.y0; y < r.y1; y++) {
        for (int x = r.x0; x < r.x1; x++) {
            const uint8_t* c = p.At(x, y);
            pale += c[0] + c[1] + c[2] > PALE_SUM;
        }
    }
    return pale;
}

class GameProcessPropsWindow : public GameWindowTest {
protected:
    // Asks for the view position until the game reports the place the command set.
    bool WaitForViewAt(unsigned long window, const std::string& expected) {
        for (int attempt = 0; attempt < 10 && !ended; attempt++) {
            const size_t before = engine.OutputSize();
            ConsoleCommand(window, "getviewpos");
            if (!WaitForLineWithinFrames(window, expected, ANSWER_FRAMES, before).empty()) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(GameProcessPropsWindow, TheCratesRestOnTheFloorAndTheCanistersSmokeTrailsUntilItIsPickedUp) {
    std::string crateLines[2];
    std::string canisterLine;
    point_t canister;
    std::string pickedUp;
    xPicture_t smoking, previous, settled;
    int smokeMoving = 0;
    bool viewReached = false;
    const EngineRun run = RunOnDemoMap(
        CatchUpTics(), GAME_LIT_SUM,
        [&](unsigned long window) {
            DrawSmallFrames(window);
            crateLines[0] = WaitForLineWithinFrames(window, "demo: shelf_crate_1 rests at ", PLAY_FRAMES);
            crateLines[1] = WaitForLineWithinFrames(window, "demo: shelf_crate_2 rests at ", PLAY_FRAMES);
            canisterLine = WaitForLineWithinFrames(window, "demo: shelf_canister rests at ", PLAY_FRAMES);
            if (!ReadPoint(canisterLine, "demo: shelf_canister rests at ", canister) || canister.y >= VIEW_Y) {
                return;
            }
            DrawWholeFrames(window);
            ConsoleCommand(window, ROOM_VIEW);
            viewReached = WaitForViewAt(window, "(592 220 ");
            if (!viewReached) {
                return;
            }
            const rect_t area = SmokeArea(canister);
            smoking = WaitForPictureWithinFrames(
                window,
                [&](const xPicture_t& p) {
                    smokeMoving = ChangedPixels(p, previous, area.x0, area.y0, area.x1, area.y1);
                    previous = p;
                    return smokeMoving >= SMOKE_MOVING_PIXELS && PalePixels(p, area) >= SMOKE_PALE_PIXELS;
                },
                PLAY_FRAMES);
            // Standing on the canister picks it up; it is removed once its sound
            // has played, and its last puffs fade.
            char onCanister[96];
            std::snprintf(onCanister, sizeof(onCanister), "setviewpos %.0f %.0f 68 270", canister.x, canister.y);
            ConsoleCommand(window, onCanister);
            DrawSmallFrames(window);
            pickedUp = WaitForLineWithinFrames(window, "demo: shelf_canister picked up", PLAY_FRAMES);
            DrawWholeFrames(window);
            ConsoleCommand(window, ROOM_VIEW);
            if (pickedUp.empty() || !WaitForViewAt(window, "(592 220 ")) {
                return;
            }
            const auto smokeGone = [&](const xPicture_t& p) {
                return ShowsMap(p, GAME_LIT_SUM) && PalePixels(p, area) < SMOKE_GONE_PIXELS;
            };
            settled = WaitForPictureWithinFrames(window, smokeGone, PLAY_FRAMES);
            ConsoleCommand(window, "quit");
        },
        360);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    for (int i = 0; i < 2; i++) {
        point_t crate;
        const std::string prefix = "demo: shelf_crate_" + std::to_string(i + 1) + " rests at ";
        ASSERT_TRUE(ReadPoint(crateLines[i], prefix, crate)) << "no resting place printed for crate " << i + 1;
        EXPECT_GE(crate.z, FLOOR_Z - 0.5f) << crateLines[i];
        EXPECT_LE(crate.z, CRATE_REST_HIGHEST) << crateLines[i] << ": not on the floor";
        EXPECT_LT(crate.z, SHELF_TOP_Z) << crateLines[i] << ": still on the shelf";
        EXPECT_GT(crate.x, 400.0f) << crateLines[i] << ": outside the plaster room";
        EXPECT_LT(crate.x, 784.0f) << crateLines[i];
        EXPECT_GT(crate.y, 32.0f) << crateLines[i] << ": over the shelf";
        EXPECT_LT(crate.y, 384.0f) << crateLines[i];
    }
    ASSERT_TRUE(ReadPoint(canisterLine, "demo: shelf_canister rests at ", canister)) << canisterLine;
    EXPECT_LT(canister.z, SHELF_TOP_Z) << canisterLine << ": still on the shelf";
    ASSERT_TRUE(viewReached) << "the view was never set in the plaster room";
    const rect_t area = SmokeArea(canister);
    EXPECT_GE(smokeMoving, SMOKE_MOVING_PIXELS) << "the smoke above the canister does not move "
                                                << Keep(smoking, "canister-smoke");
    EXPECT_GE(PalePixels(smoking, area), SMOKE_PALE_PIXELS) << Keep(smoking, "canister-smoke");
    ASSERT_FALSE(pickedUp.empty()) << "the player set on the canister did not pick it up";
    EXPECT_TRUE(ShowsMap(settled, GAME_LIT_SUM)) << Keep(settled, "canister-gone");
    EXPECT_LT(PalePixels(settled, area), SMOKE_GONE_PIXELS) << "the smoke outlived the canister "
                                                            << Keep(settled, "canister-gone");
}

TEST_F(GameProcessPropsWindow, AnEnergyCellPickedUpIsBackFiveSecondsLater) {
    std::string pickedUp, back;
    const EngineRun run = RunOnDemoMap(
        CatchUpTics(), GAME_LIT_SUM,
        [&](unsigned long window) {
            DrawSmallFrames(window);
            ConsoleCommand(window, "setviewpos 288 288 68 0");
            pickedUp = WaitForLineWithinFrames(window, CELL_PICKED_UP, PLAY_FRAMES);
            // Off the cell again before it comes back, so it stays.
            ConsoleCommand(window, "setviewpos 160 320 68 0");
            back = WaitForLineWithinFrames(window, CELL_BACK, PLAY_FRAMES);
            ConsoleCommand(window, "quit");
        },
        240);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_EQ(pickedUp.rfind(CELL_PICKED_UP, 0), 0u) << "never picked up\n" << run.output.substr(0, 20000);
    ASSERT_EQ(back.rfind(CELL_BACK, 0), 0u) << "never back\n" << run.output.substr(0, 20000);
    const float pickupTime = std::strtof(pickedUp.c_str() + std::string(CELL_PICKED_UP).size(), nullptr);
    const float backTime = std::strtof(back.c_str() + std::string(CELL_BACK).size(), nullptr);
    EXPECT_NEAR(backTime - pickupTime, RESPAWN_SECONDS, NOTICE_SECONDS) << pickedUp << " / " << back;
}

}  // namespace
