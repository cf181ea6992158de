#include "tests/engine/process/DataSetWindow.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <thread>

#include "framework/filesystem/FileSystemCVars.h"
#include "tests/engine/EnginePaths.h"
#include "tests/engine/process/PictureScan.h"
#include "tests/engine/process/XKeys.h"

namespace {

constexpr const char* WINDOW_NAME = "Vantrel";
// The main menu's buttons, whose top edge is two lines deep.
constexpr int BUTTON_LEFT = 220;
constexpr int BUTTON_RIGHT = 420;
constexpr int BUTTON_TOPS[] = {240, 300};
// At most this many of the cursor's pixels take the edge's colour in two rows.
constexpr int CURSOR_PIXELS = 16;
// The loading bar's frame: its light top and bottom edges, one line each, inside its ends.
const rgb_t LOADING_FRAME_EDGE = {115, 166, 230};
constexpr int LOADING_FRAME_LEFT = 124;
constexpr int LOADING_FRAME_RIGHT = 516;
constexpr int LOADING_FRAME_EDGES[] = {404, 419};
constexpr auto READ_INTERVAL = std::chrono::milliseconds(30);
// A read of the window copies the whole picture from the X server and scans it, on the cores the program
// draws with; every picture a test waits for stays up for longer than the time between two reads.
constexpr auto PICTURE_READ_INTERVAL = std::chrono::milliseconds(100);
// Two keys no test types or binds, each bound to an echo of its own that the program prints in the frame that
// takes the press. Frame requests take turns between them: the program takes its input in the order it came,
// so once one request is answered every press made for the one before it has been taken, and a press made
// again for a request whose frame was slow answers that request twice but never the next.
struct frameKey_t {
    unsigned long keysym;
    const char* name;
    const char* mark;
};
constexpr frameKey_t FRAME_KEYS[] = {{KEY_F8.keysym, KEY_F8.name, "window_test_frame_a"},
                                     {KEY_F12.keysym, KEY_F12.name, "window_test_frame_b"}};
constexpr int FRAME_KEY_COUNT = static_cast<int>(std::size(FRAME_KEYS));
constexpr const char* AUTOEXEC = "save/baseve/autoexec.cfg";

// How many lines of the output begin with the frame key's echo. A frame wait counts them every few
// milliseconds over the whole output, so the count searches the text instead of splitting it into lines.
int CountFrameMarks(const std::string& output, const frameKey_t& key) {
    const std::string mark = std::string("\n") + key.mark;
    int count = output.compare(0, mark.size() - 1, mark, 1) == 0 ? 1 : 0;
    for (size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1)) {
        count++;
    }
    return count;
}

std::string FrameKeyBindings() {
    std::string lines;
    for (const frameKey_t& key : FRAME_KEYS) {
        lines += std::string("bind ") + key.name + " \"echo " + key.mark + "\"\n";
    }
    return lines;
}

// The typist sends letters without shift: the console sees them in lower case.
std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

void DataSetWindowTest::SetUp() {
    ASSERT_TRUE(screen.Ready()) << "needs an X server with the test extension";
    PrepareProcess(engine);
}

void DataSetWindowTest::PrepareProcess(EngineProcess& process) {
    process.InstallModule(enginetest::GameModule(), "game_x64.so");
    // The test run's image cache (data_set_image_cache), when there is one: every start would otherwise
    // build the same binary images from the data set's pictures again.
    if (const char* cache = std::getenv("VANTREL_IMAGE_CACHE");
        cache != nullptr &&
        std::filesystem::is_directory(std::filesystem::path(cache) / DEFAULT_GAME_DIR / "generated")) {
        process.ShareGeneratedImages(cache);
    }
    // Only the data set: the process fixture's own data folder would come first.
    std::filesystem::remove_all(std::filesystem::path(process.Root()) / "base");
    // Not a first start: the machine's quality preset would choose the window size.
    process.WriteFile("save/baseve/config.spec", "");
    // Bound by a configuration file: a command on the command line would keep the main menu from opening.
    process.WriteFile(AUTOEXEC, FrameKeyBindings());
}

std::vector<std::string> DataSetWindowTest::FrameKeyBinding() {
    std::vector<std::string> words;
    for (const frameKey_t& key : FRAME_KEYS) {
        words.insert(words.end(), {"+bind", key.name, std::string("echo ") + key.mark});
    }
    return words;
}

void DataSetWindowTest::AddToAutoexec(const std::string& lines) {
    engine.WriteFile(AUTOEXEC, engine.ReadFile(AUTOEXEC) + lines);
}

void DataSetWindowTest::LeaveOutScreenEffects() {
    engine.AddSettings({"+set", "r_ssao", "0", "+set", "r_bloom", "0"});
}

std::vector<std::string> DataSetWindowTest::Arguments(const std::vector<std::string>& extra) {
    std::vector<std::string> words = {"+set", "fs_basepath",   enginetest::DataSetDir(),
                                      "+set", "com_skipRenderer", "0",
                                      "+set", "r_fullscreen",  "0",
                                      "+set", "r_windowWidth", std::to_string(WINDOW_WIDTH),
                                      "+set", "r_windowHeight", std::to_string(WINDOW_HEIGHT),
                                      // The pictures are of the world: no aiming cross over the middle of the
                                      // view (a test of the cross sets it back).
                                      "+set", "g_crosshair", "0"};
    words.insert(words.end(), extra.begin(), extra.end());
    return words;
}

EngineRun DataSetWindowTest::RunWithUser(const std::vector<std::string>& arguments,
                                         const std::function<void(unsigned long window)>& user, int timeoutSeconds) {
    ended = false;
    started = clock_t_::now();
    std::thread beside([&] {
        const auto deadline = started + std::chrono::seconds(timeoutSeconds);
        unsigned long window = 0;
        while (!ended && clock_t_::now() < deadline && (window = screen.FindWindow(WINDOW_NAME)) == 0) {
            std::this_thread::sleep_for(READ_INTERVAL);
        }
        if (window != 0) {
            user(window);
        }
    });
    const EngineRun run = engine.Run(arguments, timeoutSeconds);
    ended = true;
    beside.join();
    return run;
}

xPicture_t DataSetWindowTest::WaitForPicture(unsigned long window, const std::function<bool(const xPicture_t&)>& test,
                                             int timeoutSeconds) {
    const auto deadline = clock_t_::now() + std::chrono::seconds(timeoutSeconds);
    xPicture_t picture;
    while (!ended && clock_t_::now() < deadline) {
        xPicture_t read = screen.Capture(window);
        if (!read.Empty()) {
            picture = std::move(read);
            if (test(picture)) {
                break;
            }
        }
        std::this_thread::sleep_for(PICTURE_READ_INTERVAL);
    }
    return picture;
}

bool DataSetWindowTest::AnswerFrameKey(unsigned long window, int pointerX, int pointerY) {
    const frameKey_t& key = FRAME_KEYS[frameRequests % FRAME_KEY_COUNT];
    frameRequests++;
    const int before = CountFrameMarks(engine.CurrentOutput(), key);
    const auto deadline = clock_t_::now() + KEY_ANSWER_WAIT;
    auto pressAgain = clock_t_::now();
    while (CountFrameMarks(engine.CurrentOutput(), key) <= before) {
        if (ended) {
            return false;
        }
        if (clock_t_::now() >= deadline) {
            ADD_FAILURE() << "the program answered no press of the frame key";
            return false;
        }
        if (clock_t_::now() >= pressAgain) {
            screen.TapKey(window, key.keysym, pointerX, pointerY);
            pressAgain = clock_t_::now() + KEY_PRESS_AGAIN;
        }
        std::this_thread::sleep_for(READ_INTERVAL);
    }
    return true;
}

bool DataSetWindowTest::WaitForNewFrames(unsigned long window, int count, int pointerX, int pointerY) {
    for (int press = 0; press < count + 1; press++) {
        if (!AnswerFrameKey(window, pointerX, pointerY)) {
            return false;
        }
    }
    return true;
}

bool DataSetWindowTest::WaitFramesFor(unsigned long window, int frames, const std::function<bool()>& holds,
                                      int everyFrames) {
    for (int shown = 0; !holds(); shown += everyFrames) {
        if (shown >= frames) {
            return false;
        }
        // Each answer comes in a later frame than the one before it: a press is made only once the one
        // before it was answered.
        for (int press = 0; press < everyFrames; press++) {
            if (!AnswerFrameKey(window)) {
                return false;
            }
        }
    }
    return true;
}

std::string DataSetWindowTest::WaitForLineWithinFrames(unsigned long window, const std::string& text, int frames,
                                                       size_t fromOffset) {
    std::string line;
    WaitFramesFor(window, frames, [&] {
        const std::string output = engine.CurrentOutput();
        const size_t at = output.find(text, fromOffset);
        const size_t end = at == std::string::npos ? at : output.find('\n', at + text.size());
        if (end != std::string::npos) {
            line = output.substr(at, end - at);
        }
        return end != std::string::npos;
    });
    return line;
}

xPicture_t DataSetWindowTest::WaitForPictureWithinFrames(unsigned long window,
                                                         const std::function<bool(const xPicture_t&)>& test,
                                                         int frames) {
    xPicture_t picture;
    WaitFramesFor(window, frames, [&] {
        xPicture_t read = screen.Capture(window);
        if (read.Empty()) {
            return false;
        }
        picture = std::move(read);
        return test(picture);
    });
    return picture;
}

void DataSetWindowTest::HoldKeyForFrames(unsigned long window, unsigned long keysym, int frames) {
    screen.PressKey(window, keysym, CENTRE_X, CENTRE_Y);
    // The frame that takes the press may have begun before it: the count starts with the first answer.
    WaitForNewFrames(window, frames);
    screen.ReleaseKey(keysym);
}

xPicture_t DataSetWindowTest::WaitForStillPicture(unsigned long window,
                                                  const std::function<bool(const xPicture_t&)>& test, region_t region,
                                                  int stillPixels, int frames) {
    xPicture_t picture;
    // A command echoed just now runs in a frame whose picture may not be shown yet: the picture before it
    // could pass the test and hold still.
    if (!WaitForNewFrames(window)) {
        return picture;
    }
    // A wait for a newer frame answers two presses of the frame key.
    constexpr int FRAMES_PER_NEWER_FRAME = 2;
    for (int shown = 0; !ended && shown < frames;) {
        xPicture_t read = screen.Capture(window);
        if (read.Empty() || !test(read)) {
            if (!read.Empty()) {
                picture = std::move(read);
            }
            if (!AnswerFrameKey(window)) {
                break;
            }
            shown++;
            continue;
        }
        picture = std::move(read);
        if (!WaitForNewFrames(window)) {
            break;
        }
        shown += FRAMES_PER_NEWER_FRAME;
        xPicture_t later = screen.Capture(window);
        if (later.Empty()) {
            continue;
        }
        const int changed = ChangedPixels(picture, later, region.x0, region.y0, region.x1, region.y1);
        const bool still = changed >= 0 && changed <= stillPixels;
        picture = std::move(later);
        if (still && test(picture)) {
            break;
        }
    }
    return picture;
}

bool DataSetWindowTest::WaitForMap(unsigned long window, int litSum) {
    const auto loading = [](const xPicture_t& p) {
        return p.width == WINDOW_WIDTH && p.height == WINDOW_HEIGHT && ShowsLoadingFrame(p);
    };
    if (!loading(WaitForPicture(window, loading))) {
        return false;
    }
    return ShowsMap(WaitForPicture(window, [litSum](const xPicture_t& p) { return ShowsMap(p, litSum); }), litSum);
}

EngineRun DataSetWindowTest::RunOnDemoMap(const std::vector<std::string>& settings, int litSum,
                                          const std::function<void(unsigned long window)>& user, int timeoutSeconds) {
    std::vector<std::string> words = {"+set", "com_wipeSeconds", "0", "+set", "in_mouse", "0"};
    words.insert(words.end(), settings.begin(), settings.end());
    words.insert(words.end(), {"+devmap", "demo"});
    return RunWithUser(
        Arguments(words),
        [&](unsigned long window) {
            if (!WaitForMap(window, litSum)) {
                ADD_FAILURE() << "the demo map never showed";
                ConsoleCommand(window, "quit");
                return;
            }
            user(window);
        },
        timeoutSeconds);
}

std::string DataSetWindowTest::WaitForLine(const std::string& text, int timeoutSeconds) {
    const auto deadline = clock_t_::now() + std::chrono::seconds(timeoutSeconds);
    while (!ended && clock_t_::now() < deadline) {
        const std::string output = engine.CurrentOutput();
        const size_t at = output.find(text);
        const size_t end = at == std::string::npos ? at : output.find('\n', at);
        if (end != std::string::npos) {
            return output.substr(at, end - at);
        }
        std::this_thread::sleep_for(READ_INTERVAL);
    }
    return "";
}

void DataSetWindowTest::PlaceMenuCursor(unsigned long window, int x, int y) {
    constexpr int SWEEPS = 3;
    screen.MovePointer(window, 1, 1);
    for (int i = 0; i < SWEEPS; i++) {
        screen.MovePointer(window, 638, 478);
        screen.MovePointer(window, 1, 1);
    }
    screen.MovePointer(window, x + 1, y + 1);
}

std::string DataSetWindowTest::Keep(const xPicture_t& picture, const std::string& name) {
    const std::string path = (std::filesystem::temp_directory_path() / ("vantrel-" + name + ".tga")).string();
    picture.Save(path);
    return path;
}

bool DataSetWindowTest::ShowsLoadingBar(const xPicture_t& picture) {
    int bar = 0;
    for (int x = 124; x < 516; x++) {
        const uint8_t* band = picture.At(x, 412);
        const uint8_t* above = picture.At(x, 398);
        bar += band[2] > 2 * above[2] + 20 && band[2] > band[1] && band[1] > band[0];
    }
    return bar >= 380;
}

bool DataSetWindowTest::ShowsLoadingFrame(const xPicture_t& picture) {
    const int width = LOADING_FRAME_RIGHT - LOADING_FRAME_LEFT;
    for (const int edge : LOADING_FRAME_EDGES) {
        if (CountNear(picture, LOADING_FRAME_LEFT, edge, LOADING_FRAME_RIGHT, edge + 1, LOADING_FRAME_EDGE, 30) <
            width * 9 / 10) {
            return false;
        }
    }
    return true;
}

size_t DataSetWindowTest::LitColours(const xPicture_t& picture, int litSum) {
    return picturescan::CountLitColours(picture, litSum);
}

bool DataSetWindowTest::ShowsMap(const xPicture_t& picture, int litSum) {
    constexpr size_t MAP_COLOURS = 50;
    return picture.width == WINDOW_WIDTH && picture.height == WINDOW_HEIGHT && !ShowsLoadingBar(picture) &&
           !ShowsLoadingFrame(picture) && LitColours(picture, litSum) > MAP_COLOURS;
}

bool DataSetWindowTest::ShowsButtonTop(const xPicture_t& picture, int left, int top, int width) {
    if (picture.width != WINDOW_WIDTH || picture.height != WINDOW_HEIGHT) {
        return false;
    }
    return CountNear(picture, left, top, left + width, top + 1, MENU_BUTTON_EDGE, 30) >= width * 7 / 10;
}

bool DataSetWindowTest::ShowsLoadPanel(const xPicture_t& picture) {
    return !ShowsMainMenu(picture) && ShowsButtonTop(picture, BACK_BUTTON_LEFT, PANEL_BUTTON_TOP, PANEL_BUTTON_WIDTH);
}

void DataSetWindowTest::ClickAt(unsigned long window, int x, int y) {
    PlaceMenuCursor(window, x, y);
    screen.Click();
}

bool DataSetWindowTest::OpenLoadPanel(unsigned long window, xPicture_t& menu, xPicture_t& panel) {
    menu = WaitForPicture(window, ShowsMainMenu);
    if (!ShowsMainMenu(menu)) {
        return false;
    }
    ClickAt(window, LOAD_GAME_X, LOAD_GAME_Y);
    panel = WaitForPicture(window, ShowsLoadPanel);
    if (!ShowsLoadPanel(panel)) {
        ConsoleCommand(window, "quit");
        return false;
    }
    return true;
}

bool DataSetWindowTest::ShowsMainMenu(const xPicture_t& picture) {
    if (picture.width != WINDOW_WIDTH || picture.height != WINDOW_HEIGHT) {
        return false;
    }
    for (const int top : BUTTON_TOPS) {
        // The edge darkens towards its right end, and the cursor may lie on it
        // or just above it (the pointer stays where an earlier program left it):
        // an edge a row off would fill the rows above with hundreds of pixels.
        const int width = BUTTON_RIGHT - BUTTON_LEFT;
        if (CountNear(picture, BUTTON_LEFT, top, BUTTON_RIGHT, top + 2, MENU_BUTTON_EDGE, 30) < 2 * width * 7 / 10 ||
            CountNear(picture, BUTTON_LEFT, top - 2, BUTTON_RIGHT, top, MENU_BUTTON_EDGE, 30) > CURSOR_PIXELS) {
            return false;
        }
    }
    return true;
}

rgb_t DataSetWindowTest::Pixel(const xPicture_t& picture, int x, int y) {
    const uint8_t* p = picture.At(x, y);
    return {p[0], p[1], p[2]};
}

bool DataSetWindowTest::Near(rgb_t a, rgb_t b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

int64_t DataSetWindowTest::Brightness(const xPicture_t& picture, region_t region) {
    return picturescan::SumChannels(picture, region.x0, region.y0, region.x1, region.y1);
}

int DataSetWindowTest::LitPixels(const xPicture_t& picture, region_t region, int litSum) {
    return picturescan::CountLit(picture, region.x0, region.y0, region.x1, region.y1, litSum);
}

int DataSetWindowTest::ChangedPixels(const xPicture_t& a, const xPicture_t& b, int x0, int y0, int x1, int y1,
                                     int tolerance) {
    if (a.Empty() || b.Empty() || a.width != b.width || a.height != b.height) {
        return -1;
    }
    return picturescan::CountChanged(a, b, x0, y0, x1, y1, tolerance);
}

void DataSetWindowTest::ConsoleCommand(unsigned long window, const std::string& text, bool inOneFrame) {
    const std::string echo = LowerCase("]" + text);
    const size_t echoesBefore = CountEchoes(echo);
    const bool held = inOneFrame && engine.Hold(true);
    screen.TapKey(window, KEYSYM_GRAVE, CENTRE_X, CENTRE_Y);
    screen.Type(window, text, CENTRE_X, CENTRE_Y);
    screen.TapKey(window, KEYSYM_RETURN, CENTRE_X, CENTRE_Y);
    screen.TapKey(window, KEYSYM_GRAVE, CENTRE_X, CENTRE_Y);
    if (held) {
        engine.Hold(false);
    }
    // A slow frame drains the keys late: typing on regardless fills the
    // program's event ring and drops keys, so the next command waits until
    // this one is echoed, or the program ends. The program takes its input in
    // the order it came: once a frame key pressed after the typing is
    // answered, the typed keys have been taken, whether they were echoed or not.
    WaitFramesFor(window, 1, [&] { return ended || CountEchoes(echo) > echoesBefore; });
}

size_t DataSetWindowTest::CountEchoes(const std::string& lowerEcho) const {
    const std::string output = LowerCase(engine.CurrentOutput());
    size_t count = 0;
    for (size_t at = output.find(lowerEcho); at != std::string::npos; at = output.find(lowerEcho, at + 1)) {
        count++;
    }
    return count;
}

int DataSetWindowTest::CountNear(const xPicture_t& picture, int x0, int y0, int x1, int y1, rgb_t colour,
                                 int tolerance) {
    return picturescan::CountNear(picture, x0, y0, x1, y1, colour.r, colour.g, colour.b, tolerance);
}

int DataSetWindowTest::SinceStart() const {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock_t_::now() - started).count());
}
