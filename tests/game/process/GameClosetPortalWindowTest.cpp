// The world map's closet as a player meets it: standing south of its south
// doorway and looking north, he sees the lit closet through the doorway and
// hears its hum. Stepping onto the plate in front of the portal switch beside
// the doorway shuts the doorway's portal: the closet no longer shows through
// it and the hum, now heard as if from farther off, falls silent. Stepping
// onto the plate again opens the portal, and the closet and its hum are back.
// Pictures and sound levels are waited for, their limits counted in frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

// 112 units south of the doorway (x 2176..2240 at y 2192), looking north through it.
const char* const DOORWAY_VIEW = "setviewpos 2208 2080 69 90";
// On the plate in front of the portal switch, west of the view and clear of it.
const char* const ON_THE_PLATE = "setviewpos 2152 2108 69 90";
// Well inside the part of the picture the doorway takes.
constexpr int DOORWAY_X0 = 250;
constexpr int DOORWAY_X1 = 390;
constexpr int DOORWAY_Y0 = 110;
constexpr int DOORWAY_Y1 = 400;
constexpr DataSetWindowTest::region_t DOORWAY = {DOORWAY_X0, DOORWAY_Y0, DOORWAY_X1, DOORWAY_Y1};
constexpr int DOORWAY_PIXELS = (DOORWAY_X1 - DOORWAY_X0) * (DOORWAY_Y1 - DOORWAY_Y0);
// Most of the doorway shows the lit closet while the portal is open, and little of it once it is shut.
constexpr int OPEN_LIT_PIXELS = DOORWAY_PIXELS / 2;
constexpr int SHUT_LIT_PIXELS = DOORWAY_PIXELS / 20;
// The frames spent on the plate: far fewer game tics than the plate's one-second wait, so one step flips once.
constexpr int FRAMES_ON_THE_PLATE = 3;
// Frames of one game tic each past the plate's wait, after which a step onto it flips the switch again.
constexpr int PLATE_READY_FRAMES = 90;
// The hum heard from the doorway: louder than this while open; at the sound system's floor once shut.
constexpr float HEARD_DB = -40.0f;
constexpr float SILENT_DB = -60.0f;
constexpr const char* HUM_SAMPLE = "sound/demo/hum";
// Frames, each of exactly one game tic, for a picture or a level to follow the switch: ten seconds of play.
constexpr int SWITCH_FRAMES = 600;

// The loudest level at which the sound system's latest voice report plays the hum; SILENT_DB without one.
float LoudestHum(const std::string& output) {
    const size_t report = output.rfind("currentCushionDB:");
    float loudest = SILENT_DB;
    if (report == std::string::npos) {
        return loudest;
    }
    size_t line = output.find('\n', report);
    while (line != std::string::npos) {
        const size_t next = output.find('\n', line + 1);
        const std::string text = output.substr(line + 1, next == std::string::npos ? next : next - line - 1);
        if (text.find(" db [") == std::string::npos) {
            break;
        }
        if (text.find(HUM_SAMPLE) != std::string::npos) {
            loudest = std::max(loudest, std::strtof(text.c_str(), nullptr));
        }
        line = next;
    }
    return loudest;
}

class GameProcessClosetPortalWindow : public GameWindowTest {
protected:
    void SetUp() override {
        GameWindowTest::SetUp();
        engine.PlayOnTheNullSoundDevice();
    }
    static int DoorwayLit(const xPicture_t& p) { return LitPixels(p, DOORWAY, GAME_LIT_SUM); }
    static int DoorwayChanges(const xPicture_t& a, const xPicture_t& b) {
        return ChangedPixels(a, b, DOORWAY_X0, DOORWAY_Y0, DOORWAY_X1, DOORWAY_Y1);
    }
    // A step onto the switch's plate and straight back to the view of the doorway.
    void StepOntoThePlate(unsigned long window) {
        ConsoleCommand(window, ON_THE_PLATE, true);
        WaitForNewFrames(window, FRAMES_ON_THE_PLATE);
        ConsoleCommand(window, DOORWAY_VIEW, true);
    }
    // The hum's level once it satisfies the test, or the last one heard when it never does within the frames.
    float WaitForHum(unsigned long window, const std::function<bool(float)>& test) {
        WaitFramesFor(window, SWITCH_FRAMES, [&] { return test(LoudestHum(engine.CurrentOutput())); });
        return LoudestHum(engine.CurrentOutput());
    }
};

TEST_F(GameProcessClosetPortalWindow, ThePortalSwitchShutsTheClosetFromSightAndSoundAndOpensItAgain) {
    xPicture_t open, shut, openAgain;
    float openHum = SILENT_DB, shutHum = 0.0f, openAgainHum = SILENT_DB;
    const EngineRun run = RunWithUser(
        Arguments({"+set", "com_wipeSeconds", "0", "+set", "in_mouse", "0", "+set", "com_fixedTic", "1", "+set",
                   "s_noSound", "0", "+set", "s_showVoices", "1", "+devmap", "world"}),
        [&](unsigned long window) {
            if (!WaitForMap(window, GAME_LIT_SUM)) {
                ADD_FAILURE() << "the world map never showed";
                ConsoleCommand(window, "quit");
                return;
            }
            ConsoleCommand(window, DOORWAY_VIEW);
            open = WaitForStillPicture(
                window, [&](const xPicture_t& p) { return DoorwayLit(p) > OPEN_LIT_PIXELS; }, DOORWAY);
            openHum = WaitForHum(window, [](float level) { return level > HEARD_DB; });
            StepOntoThePlate(window);
            shut = WaitForPictureWithinFrames(
                window,
                [&](const xPicture_t& p) {
                    return DoorwayLit(p) < SHUT_LIT_PIXELS && DoorwayChanges(p, open) > OPEN_LIT_PIXELS;
                },
                SWITCH_FRAMES);
            shutHum = WaitForHum(window, [](float level) { return level <= SILENT_DB; });
            WaitForNewFrames(window, PLATE_READY_FRAMES);
            StepOntoThePlate(window);
            openAgain = WaitForPictureWithinFrames(
                window,
                [&](const xPicture_t& p) {
                    return DoorwayLit(p) > OPEN_LIT_PIXELS && DoorwayChanges(p, shut) > OPEN_LIT_PIXELS;
                },
                SWITCH_FRAMES);
            openAgainHum = WaitForHum(window, [](float level) { return level > HEARD_DB; });
            ConsoleCommand(window, "quit");
        },
        240);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_GT(DoorwayLit(open), OPEN_LIT_PIXELS) << "the lit closet shows through the doorway " << Keep(open, "open");
    EXPECT_GT(openHum, HEARD_DB) << "its hum is heard";
    EXPECT_LT(DoorwayLit(shut), SHUT_LIT_PIXELS) << "the shut portal hides the closet " << Keep(shut, "shut");
    EXPECT_GT(DoorwayChanges(shut, open), OPEN_LIT_PIXELS);
    EXPECT_LE(shutHum, SILENT_DB) << "and cuts its hum";
    EXPECT_GT(DoorwayLit(openAgain), OPEN_LIT_PIXELS) << "opened again " << Keep(openAgain, "open-again");
    EXPECT_GE(DoorwayChanges(openAgain, open), 0);
    EXPECT_LT(DoorwayChanges(openAgain, open), SHUT_LIT_PIXELS) << "the closet shows as it did";
    EXPECT_GT(openAgainHum, HEARD_DB) << "and its hum is back";
}

// The room round the closet as a player walks up to it: from the same spot south of the doorway the closet's south
// wall either side of the doorway is lit, as the rest of the room's walls are, not a black face round the lit
// doorway (the room's corner light stands inside the closet, and the closet's walls shade the corner from it).
constexpr DataSetWindowTest::region_t WEST_OF_THE_DOORWAY = {20, 120, 210, 290};
constexpr DataSetWindowTest::region_t EAST_OF_THE_DOORWAY = {430, 120, 620, 290};
// A pixel of the plaster lit, if dimly; an unlit wall draws black.
constexpr int WALL_LIT_SUM = 30;

TEST_F(GameProcessClosetPortalWindow, TheClosetsSouthWallIsLitEitherSideOfTheDoorway) {
    xPicture_t view;
    const EngineRun run = PlayTheWorldMap(10, {}, [&](unsigned long window) {
        ConsoleCommand(window, DOORWAY_VIEW);
        ConsoleCommand(window, HoldPitch(0.0f));
        view = StillMapPicture(window);
    });
    EXPECT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_FALSE(view.Empty()) << processoutput::Tail(run.output);
    for (const DataSetWindowTest::region_t& wall : {WEST_OF_THE_DOORWAY, EAST_OF_THE_DOORWAY}) {
        EXPECT_GT(LitPixels(view, wall, WALL_LIT_SUM), (wall.x1 - wall.x0) * (wall.y1 - wall.y0) / 2)
            << "the closet's south wall is dark " << (wall.x0 < CENTRE_X ? "west" : "east") << " of the doorway\n"
            << Keep(view, "closet_south_wall");
    }
}

}  // namespace
