// The chat line as a player uses it: on a listen server in its window, T
// opens "Say:", the typed letters go into the line (not to the player's
// moves), Return sends it and the headless client beside the server prints
// it; a line left with Esc is dropped, and the next one goes out alone. The
// match's HUD shows the player's health bar, as the single-player HUD does,
// and the chat lines (the kills told among them) are written above its
// status blocks, never over them.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/engine/network/ServerProcessSupport.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/engine/process/XKeys.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

constexpr int JOIN_SECONDS = 240;
constexpr int CHAT_SECONDS = 60;
// The server's own player as the client's chat shows it, with the typed words.
const std::string SENT_LINE = ": hello there";
const std::string DROPPED_WORD = "dropped";
const std::string NEXT_LINE = ": again";
// The health bar's row and the game's red for it (the single-player HUD's), and a bar of at least half its
// 150 pixels.
constexpr int HEALTH_ROW = 457;
const rgb_t HEALTH_RED = {153, 0, 0};
constexpr int HEALTH_TOLERANCE = 40;
constexpr int SHOWN_HEALTH = 75;

// The match HUD's status blocks at the bottom left (the spirit, then the health, each a label and its number over
// a bar) and the band above them where the chat lines go.
constexpr DataSetWindowTest::region_t STATUS_BLOCKS = {16, 380, 196, 468};
constexpr DataSetWindowTest::region_t CHAT_BAND = {8, 230, 320, 380};
// Lines as the game tells the kills of a match, the newest last; each shows for eight seconds of play.
const char* const KILL_LINES[] = {"Vesk was killed by Tallo", "Tallo was killed by Vesk",
                                  "Hostplayer was killed by Tallo"};
// At least this many pixels of the band show the lines: each is a row of small letters.
constexpr int SHOWN_CHAT_PIXELS = 150;
constexpr int CHAT_SHOW_FRAMES = 120;

class GameProcessChatWindow : public GameWindowTest {
protected:
    static bool ShowsHealthBar(const xPicture_t& picture) {
        return picture.width == 640 && picture.height == 480 &&
               CountNear(picture, 18, HEALTH_ROW, 168, HEALTH_ROW + 1, HEALTH_RED, HEALTH_TOLERANCE) >= SHOWN_HEALTH;
    }
    // Runs a listen server on the arena in the window, on a port the system gives it; `play` runs once the
    // match's HUD shows and the run ends after it.
    EngineRun PlayOnTheArenaServer(const std::vector<std::string>& extra,
                                   const std::function<void(unsigned long)>& play) {
        std::vector<std::string> arguments = {"+set", "com_wipeSeconds", "0", "+set", "in_mouse", "0", "+set",
                                              "net_ip", "127.0.0.1", "+set", "net_port",
                                              std::to_string(servertest::ANY_PORT)};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        arguments.insert(arguments.end(), {"+spawnServer", "arena"});
        return RunWithUser(Arguments(arguments),
                           [&](unsigned long window) {
                               if (!WaitForMap(window)) {
                                   ADD_FAILURE() << "the arena never showed";
                               } else {
                                   EXPECT_TRUE(ShowsHealthBar(WaitForPicture(window, ShowsHealthBar)))
                                       << "the match's HUD shows no health";
                                   play(window);
                               }
                               ConsoleCommand(window, "quit");
                           },
                           600);
    }
    // Opens the chat line, types the text and ends it with the key, each step in a frame of its own.
    void Chat(unsigned long window, const std::string& text, unsigned long endKey) {
        screen.TapKey(window, KEYSYM_T, CENTRE_X, CENTRE_Y);
        WaitForNewFrames(window, 2);
        screen.Type(window, text, CENTRE_X, CENTRE_Y);
        WaitForNewFrames(window, 2);
        screen.TapKey(window, endKey, CENTRE_X, CENTRE_Y);
        WaitForNewFrames(window, 2);
    }
};

TEST_F(GameProcessChatWindow, TheChatLineTakesTheTypedTextAndReturnSendsItToTheOtherPlayer) {
    EngineProcess client;
    PrepareProcess(client);
    std::string clientOutput;
    const EngineRun run = PlayOnTheArenaServer({}, [&](unsigned long window) {
        DrawSmallFrames(window);
        // The listen server took the port the system gave it, as its spawn line says.
        const int port = servertest::SpawnedPort(engine.CurrentOutput());
        if (port == 0) {
            ADD_FAILURE() << "the listen server printed no spawn line";
            return;
        }
        client.Start(servertest::ClientArguments(port), 600);
        if (!client.WaitForOutput("received first snapshot", JOIN_SECONDS)) {
            ADD_FAILURE() << "the client never joined:\n" << client.CurrentOutput();
        } else {
            Chat(window, "hello there", KEYSYM_RETURN);
            EXPECT_TRUE(client.WaitForOutput(SENT_LINE, CHAT_SECONDS)) << "the sent line never arrived";
            Chat(window, DROPPED_WORD, KEYSYM_ESCAPE);
            Chat(window, "again", KEYSYM_RETURN);
            EXPECT_TRUE(client.WaitForOutput(NEXT_LINE, CHAT_SECONDS)) << "the chat line did not open again";
        }
        client.Send("disconnect\nquit\n");
        clientOutput = client.Stop().output;
    });
    EXPECT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_NE(clientOutput.find(SENT_LINE), std::string::npos) << clientOutput;
    EXPECT_EQ(clientOutput.find(DROPPED_WORD), std::string::npos) << "a line left with Esc is not sent";
    EXPECT_NE(clientOutput.find(NEXT_LINE), std::string::npos) << clientOutput;
}

TEST_F(GameProcessChatWindow, TheChatLinesShowAboveTheStatusBlocksAndLeaveThemAsTheyWere) {
    xPicture_t before;
    xPicture_t withLines;
    const EngineRun run = PlayOnTheArenaServer(
        {"+set", "com_fixedTic", "1", "+set", "net_allowCheats", "1"}, [&](unsigned long window) {
        // Still, facing the lit south wall: nothing but the lines changes the picture.
        ConsoleCommand(window, "setviewpos 608 160 69 270");
        before = WaitForStillPicture(window, ShowsHealthBar, STATUS_BLOCKS);
        // Each command waits for its echo: once the last is echoed, every line is in the chat.
        for (const char* line : KILL_LINES) {
            ConsoleCommand(window, std::string("addChatLine \"") + line + "\"");
        }
        WaitForNewFrames(window, 2);
        withLines = WaitForStillPicture(
            window,
            [&](const xPicture_t& p) {
                return ChangedPixels(before, p, CHAT_BAND.x0, CHAT_BAND.y0, CHAT_BAND.x1, CHAT_BAND.y1) >=
                       SHOWN_CHAT_PIXELS;
            },
            CHAT_BAND, 0, CHAT_SHOW_FRAMES);
    });
    EXPECT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_FALSE(before.Empty()) << run.output.substr(0, 20000);
    EXPECT_GE(ChangedPixels(before, withLines, CHAT_BAND.x0, CHAT_BAND.y0, CHAT_BAND.x1, CHAT_BAND.y1),
              SHOWN_CHAT_PIXELS)
        << "the chat lines never showed; " << Keep(withLines, "chat_lines");
    EXPECT_EQ(ChangedPixels(before, withLines, STATUS_BLOCKS.x0, STATUS_BLOCKS.y0, STATUS_BLOCKS.x1,
                            STATUS_BLOCKS.y1),
              0)
        << "a chat line covers the status blocks; " << Keep(before, "chat_before") << " "
        << Keep(withLines, "chat_lines");
}

}  // namespace
