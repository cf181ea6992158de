#ifndef TESTS_ENGINE_PROCESS_DATASETWINDOW_H
#define TESTS_ENGINE_PROCESS_DATASETWINDOW_H

// The real program and game module on the data set the build makes, in a
// 640 x 480 window (one pixel per unit of the 640 x 480 virtual screen),
// with a user beside it: a second thread that finds the window, reads its
// pictures back from the X server and presses keys and buttons.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "renderer/RenderSystem.h"
#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/process/XScreen.h"

struct rgb_t {
    int r, g, b;
};

// The fixture's window, one pixel per unit of the virtual screen, and its middle: the view's centre, where the
// crosshair is drawn and where the pointer rests while keys are pressed.
constexpr int WINDOW_WIDTH = static_cast<int>(zkRenderSystem::SCREEN_WIDTH);
constexpr int WINDOW_HEIGHT = static_cast<int>(zkRenderSystem::SCREEN_HEIGHT);
constexpr int CENTRE_X = WINDOW_WIDTH / 2;
constexpr int CENTRE_Y = WINDOW_HEIGHT / 2;

class DataSetWindowTest : public testing::Test {
public:
    // A rectangle of a picture, corners included from (x0, y0) up to but not including (x1, y1).
    struct region_t {
        int x0, y0, x1, y1;
    };

protected:
    using clock_t_ = std::chrono::steady_clock;

    static constexpr region_t WHOLE_WINDOW = {0, 0, WINDOW_WIDTH, WINDOW_HEIGHT};
    // How long a key bound to an answer is waited on: it gives up only on a program that has stopped taking
    // input, as a frame of the sanitized build on a loaded two-core machine, a map load in it included, stays
    // well within it.
    static constexpr auto KEY_ANSWER_WAIT = std::chrono::seconds(180);
    // A press made while a map loads is dropped with the rest of the input queued meanwhile: a key still
    // unanswered after this long is pressed again. A frame slower than that answers twice: the waits on a
    // key tell the answers to one request from those to the next.
    static constexpr auto KEY_PRESS_AGAIN = std::chrono::seconds(5);
    // The summed channels above which a pixel counts as lit, where a test asks for no other.
    static constexpr int MAP_LIT_SUM = 60;

    void SetUp() override;
    // Readies a program folder the way SetUp readies the fixture's: the game
    // module, the data set alone, no first start, the frame keys bound.
    static void PrepareProcess(EngineProcess& process);

    // Leaves the view's screen-space effects (ambient occlusion and bloom) out of the fixture's runs. On the
    // software renderer the two passes take more than half of every frame, and a case that waits for the
    // game to play a number of frames pays for each of them; such a case checks what the game puts in the
    // view, while the engine's cases on the data set keep the shipped look.
    void LeaveOutScreenEffects();
    // The window settings and the data set, followed by the extra arguments.
    static std::vector<std::string> Arguments(const std::vector<std::string>& extra);
    // Runs the program while the user acts on its window; the user is handed
    // the window once it is shown, and nothing when it never is. The run is
    // killed after the time, by default the process runs' own.
    EngineRun RunWithUser(const std::vector<std::string>& arguments,
                          const std::function<void(unsigned long window)>& user,
                          int timeoutSeconds = EngineProcess::DEFAULT_RUN_SECONDS);
    // Reads the window until the picture satisfies the test or the program
    // ends or the time is up; the last picture read either way. The default
    // time gives up only on a program that never shows it: a start-up or a
    // map load of the sanitized build on a loaded two-core machine stays well
    // within it.
    static constexpr int PICTURE_WAIT_SECONDS = 180;
    xPicture_t WaitForPicture(unsigned long window, const std::function<bool(const xPicture_t&)>& test,
                              int timeoutSeconds = PICTURE_WAIT_SECONDS);
    // Waits until the program has shown at least the count of frames more
    // since the call, told by presses of a key bound to an echo, one request
    // answered before the next is made: an answer comes in the frame that
    // takes the press, which may have begun while the picture before it was
    // still being drawn, so the first answer only starts the count. No
    // command may be being typed meanwhile. False when the program ended or
    // answered no press in time (a failure of the test). The pointer is put
    // at the point of the window for the presses.
    bool WaitForNewFrames(unsigned long window, int count = 1, int pointerX = CENTRE_X, int pointerY = CENTRE_Y);

    // Waits on the game, not on the clock: each frame shown runs at least one game tic (exactly the count
    // "com_fixedTic" sets, when it is set), so a limit of frames is a least amount of play, however slow the
    // machine. Frames are told by the frame key's answers, as WaitForNewFrames tells them.
    //
    // Checks the condition at once and again after every so many frames shown, until it holds; false when
    // it still fails after the count of frames, or the program ended (the caller names the missing signal).
    bool WaitFramesFor(unsigned long window, int frames, const std::function<bool()>& holds, int everyFrames = 1);
    // The first line holding the text that the program prints from the offset of its output on, up to the
    // line's end, once printed within the count of frames; "" when it is not.
    std::string WaitForLineWithinFrames(unsigned long window, const std::string& text, int frames,
                                        size_t fromOffset = 0);
    // The first picture, read after each frame shown, that passes the test within the count of frames; the
    // last picture read when none does.
    xPicture_t WaitForPictureWithinFrames(unsigned long window, const std::function<bool(const xPicture_t&)>& test,
                                          int frames);
    // Holds the key down while the program shows the count of frames, then lets it go: a press the game
    // takes as a held button or an edge, however long its frames last.
    void HoldKeyForFrames(unsigned long window, unsigned long keysym, int frames);
    // The command-line words that bind the frame keys again, after settings that unbind every key.
    static std::vector<std::string> FrameKeyBinding();
    // The settings that make every frame run the most game tics a frame may catch up on, as a slow whole
    // frame does anyway: a wait for game time to pass then takes fewer frames, and a count of frames is an
    // exact amount of play.
    static std::vector<std::string> CatchUpTics() { return {"+set", "com_fixedTic", "10"}; }
    // The first picture, of the frames shown after the call, that passes the
    // test and still shows the same in the region (up to the pixel count)
    // once the program has drawn a newer frame: two reads of one slow frame
    // are no proof that the view has stopped, and the frame of a command just
    // echoed may not be shown yet. The last picture read when the frames run
    // out (each of at least one game tic: half a minute of play by default)
    // or the program ends.
    xPicture_t WaitForStillPicture(unsigned long window, const std::function<bool(const xPicture_t&)>& test,
                                   region_t region = WHOLE_WINDOW, int stillPixels = 0, int frames = 1800);
    // Puts the menu's cursor on the point of the 640 x 480 menu. The menu
    // follows the system pointer's motion, not its place: the pointer first
    // sweeps the window to push the cursor into the top left corner.
    void PlaceMenuCursor(unsigned long window, int x, int y);
    // Puts the menu's cursor there and clicks.
    void ClickAt(unsigned long window, int x, int y);
    // Waits for the loading screen and then for the map after it; false when
    // either never shows. The menu and the start-up splash before the load
    // may themselves look like a lit view, so the loading screen comes first.
    // Its frame, not its full bar: the screen with its frame stays up for a
    // second at least and the whole load, while the full bar may show for
    // only a frame or two before the map replaces it.
    bool WaitForMap(unsigned long window, int litSum = MAP_LIT_SUM);
    // Runs the program on the demo map as a developer map (the map script's lines
    // reach the output), with no wipe and the mouse left out of the view, the extra
    // settings coming before the map. The user is handed the window once the map
    // shows; when it never does the test fails and the program is told to quit.
    EngineRun RunOnDemoMap(const std::vector<std::string>& settings, int litSum,
                           const std::function<void(unsigned long window)>& user,
                           int timeoutSeconds = EngineProcess::DEFAULT_RUN_SECONDS);
    // The first printed line holding the text, from the text to the line's end,
    // once the program has printed it; "" when it ends or the time runs out first.
    std::string WaitForLine(const std::string& text, int timeoutSeconds);
    // Adds the lines to the configuration the program runs at start-up, after the frame keys' bindings.
    void AddToAutoexec(const std::string& lines);
    // Keeps the picture beside the test's temporary files and names it, for a failure message.
    static std::string Keep(const xPicture_t& picture, const std::string& name);

    // The light top edge of the menus' button picture, as drawn.
    static constexpr rgb_t MENU_BUTTON_EDGE = {153, 204, 255};
    // A menu button's light top edge lit across most of its width, at its top row.
    static bool ShowsButtonTop(const xPicture_t& picture, int left, int top, int width);
    // The main menu's two buttons where the menu puts them, each framed by its light top edge.
    static bool ShowsMainMenu(const xPicture_t& picture);
    // The main menu's Load Game button, and the top and width of the buttons along the bottom of the
    // panel it opens, of which Back is the right one.
    static constexpr int LOAD_GAME_X = 320;
    static constexpr int LOAD_GAME_Y = 206;
    static constexpr int PANEL_BUTTON_TOP = 390;
    static constexpr int PANEL_BUTTON_WIDTH = 160;
    static constexpr int BACK_BUTTON_LEFT = 420;
    // The panel of saved games that Load Game opens in place of the main menu's buttons.
    static bool ShowsLoadPanel(const xPicture_t& picture);
    // Waits for the main menu and clicks its Load Game; whether the panel showed. The pictures are the last
    // read of each; when the menu showed but the panel did not, the program is told to quit.
    bool OpenLoadPanel(unsigned long window, xPicture_t& menu, xPicture_t& panel);
    // The loading screen's bar: a blue band across the bottom of the picture.
    static bool ShowsLoadingBar(const xPicture_t& picture);
    // The loading screen at any point of the load: the light top and bottom
    // edges of the bar's frame, there from the screen's first frame on.
    static bool ShowsLoadingFrame(const xPicture_t& picture);
    // How many colours (5 bits a channel) the pixels brighter than the sum show.
    static size_t LitColours(const xPicture_t& picture, int litSum = MAP_LIT_SUM);
    // A lit, textured view of the map: a full window of many colours and no loading screen.
    static bool ShowsMap(const xPicture_t& picture, int litSum = MAP_LIT_SUM);

    static rgb_t Pixel(const xPicture_t& picture, int x, int y);
    static bool Near(rgb_t a, rgb_t b, int tolerance);
    // How many pixels of the rectangle are near the colour.
    static int CountNear(const xPicture_t& picture, int x0, int y0, int x1, int y1, rgb_t colour, int tolerance);
    // How many pixels of the rectangle (clipped to the pictures) differ by more than the tolerance in a
    // channel between two pictures of one size; -1 when they cannot be compared.
    static int ChangedPixels(const xPicture_t& a, const xPicture_t& b, int x0, int y0, int x1, int y1,
                             int tolerance = 24);
    // The summed channels of the region's pixels; 0 for an empty picture.
    static int64_t Brightness(const xPicture_t& picture, region_t region);
    // The region's pixels whose summed channels exceed the sum; 0 for an empty picture.
    static int LitPixels(const xPicture_t& picture, region_t region, int litSum);
    // Opens the console over the window's middle, runs the command and closes the console again. Each key
    // press first moves the pointer there: tests that steer the view run with "in_mouse" 0. In one frame,
    // the program is held while the keys are typed: its next frame takes them all, as a slow frame does.
    void ConsoleCommand(unsigned long window, const std::string& text, bool inOneFrame = false);
    // How often the program has echoed the console line so far, compared in lower case.
    size_t CountEchoes(const std::string& lowerEcho) const;
    // Milliseconds since the program was started.
    int SinceStart() const;

    XScreen screen;
    EngineProcess engine;
    std::atomic<bool> ended{false};
    clock_t_::time_point started;

private:
    // Makes the next frame request: presses its frame key until the program answers it (a frame shown);
    // false when it ended or answered no press in time (a failure of the test). Only an answer to this
    // request counts, however often a slow frame made its key be pressed.
    bool AnswerFrameKey(unsigned long window, int pointerX = CENTRE_X, int pointerY = CENTRE_Y);
    // The frame requests made so far; each takes the frame key after the one the last request took.
    int frameRequests = 0;
};

#endif
