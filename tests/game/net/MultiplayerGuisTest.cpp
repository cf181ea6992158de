// The multiplayer GUIs on recording GUIs: the chat overlay's ten fresh
// lines and the menu's history of fifty, the scoreboard shown and hidden
// with the player's request and its warm-up listing, the main menu's vote
// switches, message mode, and the menu words: an unknown one is reported,
// typed chat goes to the chat operation as text, "play" takes its channel,
// key names are quoted, the video words, and the player-model and map lists
// with the map's picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/multiplayer/MultiplayerGame.h"
#include "game/multiplayer/MultiplayerGuis.h"
#include "tests/game/net/MultiplayerFixture.h"
#include "tests/game/support/QuietGui.h"

namespace {

// A GUI whose state reads back what was written, with its activations and named events noted.
class StateGui : public QuietGui {
public:
    // Values of every kind are kept as text in one dictionary, so a test can compare what was
    // written as a string: a bool reads back as "1" or "0", and a float without trailing zeros.
    void SetStateString(const char* key, const char* value) override { values.Set(key, value); }
    void SetStateBool(const char* key, bool value) override { values.Set(key, value ? "1" : "0"); }
    void SetStateInt(const char* key, int value) override { values.Set(key, std::to_string(value).c_str()); }
    void SetStateFloat(const char* key, float value) override { values.Set(key, FormatTemp("%g", value)); }
    const zkDict& State() const override { return values; }
    const char* GetStateString(const char* key, const char* fallback) const override {
        return values.GetString(key, fallback);
    }
    bool GetStateBool(const char* key, const char* fallback) const override {
        return values.GetInt(key, fallback) != 0;
    }
    int GetStateInt(const char* key, const char* fallback) const override { return values.GetInt(key, fallback); }
    // The last request is remembered, so tests can tell an opened GUI from one that was closed
    // again. The empty return value asks for no command.
    const char* Activate(bool on, int) override {
        active = on;
        return "";
    }
    void HandleNamedEvent(const char* name) override { events.emplace_back(name); }
    std::string Get(const char* key) const { return values.GetString(key); }

    zkDict values;
    bool active = false;
    std::vector<std::string> events;
};

// A list that keeps its rows by key, their order, and the selected row; a selection answers with its row's key.
class RecordingList : public zkListGUI {
public:
    // The name given here is what the manager's List searches by, and a list counts as configured
    // once it has one.
    void Config(zkUserInterface*, const char* listName) override { name = listName; }
    // Adding an id again replaces its text and keeps its place. An id is put into the order just
    // once, so order and rows hold the same ids.
    void Add(int id, const zkStr& text) override {
        if (rows.count(id) == 0) {
            order.push_back(id);
        }
        rows[id] = text.c_str();
    }
    bool Del(int id) override {
        order.erase(std::remove(order.begin(), order.end(), id), order.end());
        return rows.erase(id) > 0;
    }
    // The selected position is kept. If it lies past the end of the emptied or refilled list,
    // GetSelection answers -1.
    void Clear() override {
        rows.clear();
        order.clear();
    }
    int Num() override { return static_cast<int>(rows.size()); }
    // The selection is set by row position but answered with the row's id. With the ids 1 and 2
    // listed, selecting row 0 gives 1. No selection, or a position outside the list, gives -1.
    int GetSelection(char*, int, int) const override {
        return selected >= 0 && selected < static_cast<int>(order.size()) ? order[static_cast<size_t>(selected)] : -1;
    }
    void SetSelection(int sel) override { selected = sel; }
    int GetNumSelections() override { return selected >= 0 ? 1 : 0; }
    bool IsConfigured() const override { return !name.empty(); }
    void SetStateChanges(bool) override {}
    void Shutdown() override {}

    std::string name;
    std::map<int, std::string> rows;
    std::vector<int> order;
    int selected = -1;
};

class StateGuiManager : public QuietGuiManager {
public:
    // Takes the global manager pointer and gives it back in the destructor, so the object must end
    // before whatever installed the previous manager.
    StateGuiManager() : saved(userInterfaceManager) { userInterfaceManager = this; }
    ~StateGuiManager() override { userInterfaceManager = saved; }
    StateGuiManager(const StateGuiManager&) = delete;
    StateGuiManager& operator=(const StateGuiManager&) = delete;

    // Gives null for a GUI the game has not asked for. The lookup leaves an empty entry behind,
    // which Found fills in when the game does ask for that name.
    StateGui* Gui(const std::string& name) { return guis[name].get(); }
    // A list gets its name when the game configures it, so before that this returns null even if
    // the list has been allocated.
    RecordingList* List(const char* name) {
        for (const auto& list : lists) {
            if (list->name == name) {
                return list.get();
            }
        }
        return nullptr;
    }
    // The manager keeps ownership and the game gets a plain pointer. The method is const, hence
    // the mutable vector, and because each list is held by its own pointer, growing the vector
    // does not move the lists.
    zkListGUI* AllocListGUI() const override {
        lists.push_back(std::make_unique<RecordingList>());
        return lists.back().get();
    }

protected:
    zkUserInterface* Found(const char* name) override {
        // The GUI is created at the first request and the same one is returned afterwards, so
        // tests see the state the game wrote.
        std::unique_ptr<StateGui>& gui = guis[name];
        if (gui == nullptr) {
            gui = std::make_unique<StateGui>();
        }
        return gui.get();
    }

private:
    std::map<std::string, std::unique_ptr<StateGui>> guis;
    mutable std::vector<std::unique_ptr<RecordingList>> lists;
    zkUserInterfaceManager* saved;
};

class MultiplayerGuis : public mptest::MultiplayerTest {
protected:
    // Installed after the game world's own set-up, which puts its quiet manager in place.
    void SetUp() override {
        MultiplayerTest::SetUp();
        // From here on the game's GUI requests reach the recording manager, so this has to be in
        // place before a test starts its server.
        manager = std::make_unique<StateGuiManager>();
    }
    // The GUIs and lists die with the manager: the game must not keep them.
    void TearDown() override {
        // The order matters: the menu is closed while its GUI still exists, then the game drops
        // its pointers, then the manager and its GUIs go. Destroying the manager also restores the
        // quiet one before the base class tears down its own set-up.
        multiplayerGuis.CloseMenu();
        multiplayerGuis.Forget();
        manager.reset();
        MultiplayerTest::TearDown();
    }
    // These helpers give null until the game has requested the GUI, so the tests start a server
    // before they use them.
    StateGui* Chat() { return manager->Gui("guis/chat.gui"); }
    StateGui* Main() { return manager->Gui("guis/mpmain.gui"); }
    StateGui* MessageMode() { return manager->Gui("guis/mpmsgmode.gui"); }
    StateGui* Scoreboard() { return manager->Gui("guis/scoreboard.gui"); }
    RecordingList* History() { return manager->List("chatHistory"); }
    RecordingList* MapList() { return manager->List("mapList"); }

    std::unique_ptr<StateGuiManager> manager;
};

TEST_F(MultiplayerGuis, AMapStartFindsTheGuisAndConfiguresTheTwoLists) {
    StartServer(zkMultiplayerGame::GAME_DM);
    for (const char* name : {"guis/scoreboard.gui", "guis/spectate.gui", "guis/chat.gui", "guis/mpmain.gui",
                             "guis/mpmsgmode.gui"}) {
        EXPECT_NE(manager->Gui(name), nullptr) << name;
    }
    ASSERT_NE(History(), nullptr);
    EXPECT_NE(manager->List("mapList"), nullptr);
    EXPECT_EQ(Main()->Get("gameDraw"), "1");
    EXPECT_EQ(MessageMode()->Get("gameDraw"), "1");
    EXPECT_EQ(Scoreboard()->Get("teamdm"), "0");
}

TEST_F(MultiplayerGuis, AChatLineLeavesTheOverlayAfterEightSecondsButStaysInTheHistory) {
    StartServer(zkMultiplayerGame::GAME_DM);
    Rules().AddChatLine("hello");
    // A line aged exactly 8000 ms is still shown, and one more millisecond removes it. The lines
    // change on screen when UpdateChatLines runs, hence the call after each step in time.
    gameLocal.time += 8000;
    multiplayerGuis.UpdateChatLines();
    EXPECT_EQ(Chat()->Get("chat0"), "hello");
    gameLocal.time += 1;
    multiplayerGuis.UpdateChatLines();
    EXPECT_EQ(Chat()->Get("chat0"), "");
    // The history row is kept when the line leaves the overlay, since age does not matter there.
    EXPECT_EQ(History()->rows[0], "hello");
    EXPECT_EQ(Main()->events.back(), "viewBottom");
}

TEST_F(MultiplayerGuis, TheFiftyFirstLineStartsTheHistoryAgainWhileTheOverlayKeepsTen) {
    StartServer(zkMultiplayerGame::GAME_DM);
    // Fifty lines fill the rows 0 to 49. The next one clears the list and becomes row 0, which is
    // also selected.
    for (int line = 1; line <= 50; line++) {
        Rules().AddChatLine(FormatTemp("line %d", line));
    }
    ASSERT_EQ(History()->Num(), 50);
    EXPECT_EQ(History()->rows[49], "line 50");
    Rules().AddChatLine("line 51");
    EXPECT_EQ(History()->Num(), 1);
    EXPECT_EQ(History()->rows[0], "line 51");
    EXPECT_EQ(History()->selected, 0);
    multiplayerGuis.UpdateChatLines();
    for (int i = 0; i < zkMultiplayerGame::NUM_CHAT_LINES; i++) {
        EXPECT_EQ(Chat()->Get(FormatTemp("chat%d", i)), FormatTemp("line %d", 51 - i)) << i;
    }
}

TEST_F(MultiplayerGuis, TheMainMenuOffersOnlyTheVotesTheServerAllows) {
    StartServer(zkMultiplayerGame::GAME_DM);
    AddPlayer(0, "me");
    AddPlayer(3, "other");
    // A set bit closes the vote of that number. With 255 all eight are closed and callvote is 0,
    // with 0 all are open. In 254 bit 0 alone is clear, so vote0 is open, and one open vote is
    // enough for callvote to be 1.
    const struct {
        int flags;
        int callvote;
    } cases[] = {{255, 0}, {0, 1}, {254, 1}};
    for (const auto& c : cases) {
        g_voteFlags.SetInteger(c.flags);
        ASSERT_EQ(multiplayerGuis.StartMenu(), Main());
        EXPECT_TRUE(Main()->active);
        for (int d = 0; d < 8; d++) {
            // The shift binds tighter than the bitwise and, so this tests bit d of the flags. The
            // switch is the inverse of the bit.
            EXPECT_EQ(Main()->values.GetInt(FormatTemp("vote%d", d)), (c.flags >> d & 1) != 0 ? 0 : 1) << c.flags;
        }
        EXPECT_EQ(Main()->values.GetInt("callvote"), c.callvote) << c.flags;
        EXPECT_EQ(Main()->Get("kickChoices"), "\"0 - me\";\"3 - other\"");
        // The choices are numbered by their place in the list, not by slot. The slots 0 and 3 are
        // taken, so choice 1 has to be translated to client 3.
        EXPECT_EQ(Rules().kickChoiceClients[1], 3);
        // Closing the menu here also prepares the next row, whose StartMenu would otherwise close
        // it instead of opening it.
        EXPECT_EQ(multiplayerGuis.StartMenu(), nullptr) << "a second request closes the menu";
        EXPECT_EQ(Rules().menuShown, 0);
    }
}

TEST_F(MultiplayerGuis, MessageModeOpensTheChatEntryAtTheNextMenuRequest) {
    StartServer(zkMultiplayerGame::GAME_DM);
    AddPlayer(0, "me");
    // The command marks the mode and leaves a session command, but opens nothing itself. The GUI
    // comes with the StartMenu call that follows.
    ASSERT_TRUE(commands.Run("clientMessageMode 1"));
    EXPECT_EQ(MessageMode()->Get("messagemode"), "1");
    EXPECT_EQ(std::string(gameLocal.pendingSessionCommand.c_str()), "game_startmenu");
    EXPECT_EQ(multiplayerGuis.StartMenu(), MessageMode());
    EXPECT_TRUE(MessageMode()->active);
    EXPECT_EQ(Rules().menuShown, 2);
    EXPECT_TRUE(ui_chat.GetBool());
}

// A quote or ';' in typed chat would end a console line and start another command.
TEST_F(MultiplayerGuis, TypedChatReachesTheChatAsTextAndNeverAsACommandLine) {
    StartServer(zkMultiplayerGame::GAME_DM);
    AddPlayer(0, "me");
    // The text carries a quote and semicolons, so it would split into several commands if it were
    // pasted into a console line.
    const char* typed = "hi\"; quit; \"";
    ASSERT_EQ(multiplayerGuis.StartMenu(), Main());
    Main()->SetStateString("chattext", typed);
    commands.buffered.clear();
    EXPECT_STREQ(multiplayerGuis.HandleGuiCommands("chatmessage"), "continue") << "the main menu stays open";
    // The line went straight to the chat operation: no command was queued, the chat line holds the
    // typed text unchanged, and the entry field is emptied for the next line.
    EXPECT_TRUE(commands.buffered.empty());
    EXPECT_NE(std::string(Rules().ChatLine(0)).find(typed), std::string::npos) << Rules().ChatLine(0);
    EXPECT_EQ(Main()->Get("chattext"), "");

    // The main menu must be closed first, because StartMenu closes a menu that is already open and
    // would return null below.
    multiplayerGuis.CloseMenu();
    ASSERT_TRUE(commands.Run("clientMessageMode"));
    ASSERT_EQ(multiplayerGuis.StartMenu(), MessageMode());
    MessageMode()->SetStateString("chattext", "bye");
    // A null answer means that no menu stays open, in contrast to "continue" from the main menu
    // above.
    EXPECT_EQ(multiplayerGuis.HandleGuiCommands("chatmessage"), nullptr) << "message mode closes after sending";
    EXPECT_EQ(Rules().menuShown, 0);
    EXPECT_NE(std::string(Rules().ChatLine(0)).find("bye"), std::string::npos);
}

// "clientMessageMode 1" opens the chat entry for the team: in a team match its line stays in the team.
TEST_F(MultiplayerGuis, TeamMessageModeSendsTheTypedLineToTheTeamOnly) {
    StartServer(zkMultiplayerGame::GAME_TDM);
    // Player 0 and Cid are on team 0 and Bob is on team 1, so a team line from player 0 has
    // exactly one team mate to reach.
    for (const auto& [slot, name, team] : {std::tuple{0, "me", 0}, {1, "Bob", 1}, {2, "Cid", 0}}) {
        AddPlayer(slot, name, team)->spectating = false;
    }
    // Both modes run on the same server. The message list is cleared just before each line is
    // sent, so the recipients found belong to that line.
    for (const char* argument : {"1", "0"}) {
        ASSERT_TRUE(commands.Run(FormatTemp("clientMessageMode %s", argument)));
        EXPECT_EQ(MessageMode()->Get("messagemode"), argument);
        ASSERT_EQ(multiplayerGuis.StartMenu(), MessageMode());
        MessageMode()->SetStateString("chattext", "hold");
        network.server.clear();
        EXPECT_EQ(multiplayerGuis.HandleGuiCommands("chatmessage"), nullptr);
        if (argument[0] == '1') {
            EXPECT_EQ(network.TypesTo(-2), std::vector<int>{GAME_RELIABLE_MESSAGE_CHAT});
            EXPECT_EQ(network.TypesTo(2), std::vector<int>{GAME_RELIABLE_MESSAGE_CHAT}) << "only the team mate";
            // Searching backwards from position 0 can match at the start alone, so a result of 0
            // means the line begins with the team marking.
            EXPECT_EQ(std::string(Rules().ChatLine(0)).rfind("^1(", 0), 0u) << Rules().ChatLine(0);
        } else {
            EXPECT_EQ(network.TypesTo(-1), std::vector<int>{GAME_RELIABLE_MESSAGE_CHAT}) << "everybody";
        }
    }
}

TEST_F(MultiplayerGuis, PlayTakesAOneCharacterFirstWordAsItsChannel) {
    StartServer(zkMultiplayerGame::GAME_DM);
    // "2" is one character long and becomes the channel, while "snd_click" is longer and is itself
    // the sound, played on channel 1. In "play 3" the single character is taken as the channel and
    // nothing is left for the name, so an empty name is played on channel 3.
    const struct {
        const char* command;
        const char* played;
    } cases[] = {{"play 2 snd_click", "snd_click channel 2"},
                 {"play snd_click", "snd_click channel 1"},
                 {"play 3", " channel 3"}};
    for (const auto& c : cases) {
        sounds.played.clear();
        EXPECT_STREQ(multiplayerGuis.HandleGuiCommands(c.command), "continue");
        ASSERT_EQ(sounds.played.size(), 1u) << c.command;
        EXPECT_EQ(sounds.played[0], c.played) << c.command;
    }
    sounds.played.clear();
    multiplayerGuis.HandleGuiCommands("play");
    EXPECT_TRUE(sounds.played.empty()) << "the word alone is ignored";
}

// A word the menus do not know is reported and the rest of the command still runs.
TEST_F(MultiplayerGuis, AnUnknownMenuWordIsReportedAndTheRestStillRuns) {
    StartServer(zkMultiplayerGame::GAME_DM);
    sounds.played.clear();
    // Just the unknown word is skipped. Reading goes on with the next word, so "play 2 snd_click"
    // is understood as if it had come first.
    EXPECT_STREQ(multiplayerGuis.HandleGuiCommands("frobnicate play 2 snd_click"), "continue");
    EXPECT_NE(Output().find("zkMultiplayerGame::HandleGuiCommands: 'frobnicate'\tunknown\n"), std::string::npos)
        << Output();
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0], "snd_click channel 2");
}

TEST_F(MultiplayerGuis, KeyNamesAndCommandsFromAMenuAreQuoted) {
    StartServer(zkMultiplayerGame::GAME_DM);
    commands.buffered.clear();
    // A bind takes two words, the key and its command, and clearbind takes one. The last bind has
    // a key but no command, so three bindings are asked for and two commands come out.
    multiplayerGuis.HandleGuiCommands("bind k \"kill;quit\" clearbind j bind x");
    ASSERT_EQ(commands.buffered.size(), 2u) << "a bind without its command is ignored";
    EXPECT_EQ(commands.buffered[0], "bindunbindtwo \"k\" \"kill;quit\"\n") << "the ';' stays inside the quotes";
    EXPECT_EQ(commands.buffered[1], "unbind \"j\"\n");
}

TEST_F(MultiplayerGuis, TheScoreboardShowsWhileAskedForAndListsPlayersBeforeSpectatorsInWarmUp) {
    StartServer(zkMultiplayerGame::GAME_DM);
    zkPlayer* me = AddPlayer(0, "me");
    zkPlayer* watcher = AddPlayer(1, "watcher");
    zkPlayer* ready = AddPlayer(2, "ready");
    // The state is set directly, so the warm-up holds without any frames that might move it on.
    Rules().state = zkMultiplayerGame::WARMUP;
    me->spectating = false;
    ready->spectating = false;
    // The watcher sits in slot 1, between the two players, so its place in row 3 shows that
    // spectators are moved behind the players and that slot order does not decide.
    watcher->spectating = true;
    ready->ready = true;
    me->scoreBoardOpen = true;
    ASSERT_TRUE(multiplayerGuis.Draw(0));
    EXPECT_TRUE(Scoreboard()->active);
    EXPECT_EQ(Scoreboard()->Get("player1"), "me");
    EXPECT_EQ(Scoreboard()->Get("rank1"), "1") << "a player in warm-up shows its ready state";
    EXPECT_EQ(Scoreboard()->Get("player2"), "ready");
    EXPECT_EQ(Scoreboard()->Get("player2_score"), Lang("#str_04247"));
    EXPECT_EQ(Scoreboard()->Get("player3"), "watcher");
    EXPECT_EQ(Scoreboard()->Get("rank3"), "0");
    EXPECT_EQ(Scoreboard()->Get("player3_score"), Lang("#str_04246"));
    // The viewer's own row, counted from one.
    EXPECT_EQ(Scoreboard()->values.GetInt("rank_self"), 1);

    // The request is read at every draw: the next one closes the scoreboard and clears the shown
    // flag of the slot.
    me->scoreBoardOpen = false;
    ASSERT_TRUE(multiplayerGuis.Draw(0));
    EXPECT_FALSE(Scoreboard()->active);
    EXPECT_FALSE(Rules().clientStates[0].scoreboardShown);
    EXPECT_FALSE(multiplayerGuis.Draw(5)) << "no player in the slot";
}

// A client's own cvars are not the match's: the HUD and the scoreboard show
// the limits and the game type the server info gives.
TEST_F(MultiplayerGuis, TheHudAndScoreboardShowTheServersLimitsNotTheLocalCvars) {
    StartServer(zkMultiplayerGame::GAME_DM);
    gameLocal.serverInfo.Set("si_fragLimit", "20");
    gameLocal.serverInfo.Set("si_timeLimit", "5");
    // The settings are saved as copies and put back right after drawing. Drawing is checked with
    // EXPECT, and the first ASSERT comes after the restore, so a failure cannot leave the changed
    // values to later tests.
    const zkStr savedFrags = si_fragLimit.GetString();
    const zkStr savedTime = si_timeLimit.GetString();
    const zkStr savedType = si_gameType.GetString();
    // Each local value differs from the server's, so a display taken from the wrong source shows
    // up: a limit of 7 would leave 4 frags and not 17.
    si_fragLimit.SetInteger(7);
    si_timeLimit.SetInteger(0);
    si_gameType.SetString("Team DM");
    zkPlayer* me = AddPlayer(0, "me");
    Rules().state = zkMultiplayerGame::GAMEON;
    // The match starts at this very moment, so the whole limit of five minutes is left on the
    // timer.
    Rules().matchStartTime = gameLocal.time;
    Rules().clientStates[0].frags = 3;
    me->spectating = false;
    me->scoreBoardOpen = true;
    EXPECT_TRUE(multiplayerGuis.Draw(0));
    si_fragLimit.SetString(savedFrags.c_str());
    si_timeLimit.SetString(savedTime.c_str());
    si_gameType.SetString(savedType.c_str());

    const StateGui* hud = manager->Gui("guis/mphud.gui");
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->Get("fraglimit"), "1");
    // 20 from the server info less the 3 frags of the player gives 17.
    EXPECT_EQ(hud->Get("frags"), "17") << "frags still needed against the server's limit";
    EXPECT_EQ(hud->Get("timelimit"), "1");
    EXPECT_EQ(hud->Get("timer"), "5:00") << "the time left of the server's limit";
    EXPECT_EQ(Scoreboard()->Get("gameinfo"), Lang("#str_02376") + ": deathmatch");
    EXPECT_EQ(Scoreboard()->Get("livesinfo"), Lang("#str_01982") + ": 20");
    EXPECT_EQ(Scoreboard()->Get("timeinfo"), Lang("#str_01983") + ": 5");
}

// Warm-up asks a player who is not ready for the ready key (when tips are on); the countdown shows the seconds
// left, the last one counted as one.
TEST_F(MultiplayerGuis, TheHudNamesTheStateWithTheReadyTipInWarmUpAndTheSecondsOfTheCountdown) {
    StartServer(zkMultiplayerGame::GAME_DM);
    zkPlayer* me = AddPlayer(0, "me");
    me->spectating = false;
    playertest::CVarRecord tips{g_tips, "1"};
    // The countdown shows the whole seconds left plus one: 2500 ms gives 2 + 1 = 3 and 999 ms
    // gives 0 + 1 = 1. The tip needs three things together, the warm-up, a player who is not ready
    // and tips switched on, and the rows take away one of them at a time.
    const struct {
        int state;
        bool ready;
        const char* tips;
        int msLeft;
        std::string text;
        const char* tipShown;
    } cases[] = {
        {zkMultiplayerGame::WARMUP, false, "1", 0, Lang("#str_09001"), "1"},
        {zkMultiplayerGame::WARMUP, true, "1", 0, Lang("#str_09001"), "0"},
        {zkMultiplayerGame::WARMUP, false, "0", 0, Lang("#str_09001"), "0"},
        {zkMultiplayerGame::COUNTDOWN, false, "1", 2500, Lang("#str_09000") + "3", "0"},
        {zkMultiplayerGame::COUNTDOWN, false, "1", 999, Lang("#str_09000") + "1", "0"},
        {zkMultiplayerGame::GAMEON, false, "1", 0, "", "0"},
    };
    for (const auto& c : cases) {
        Rules().state = c.state;
        // The end of the state is set relative to the current time, and no frames run between here
        // and the draw, so exactly msLeft remains.
        Rules().pendingStateTime = gameLocal.time + c.msLeft;
        me->ready = c.ready;
        tips.Set(c.tips);
        ASSERT_TRUE(multiplayerGuis.Draw(0));
        const StateGui* hud = manager->Gui("guis/mphud.gui");
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(hud->Get("gamestateText"), c.text) << c.state << " " << c.msLeft;
        EXPECT_EQ(hud->Get("readytipvisible"), c.tipShown) << c.state << " ready " << c.ready << " tips " << c.tips;
        EXPECT_EQ(hud->Get("warmup"), c.state == zkMultiplayerGame::WARMUP ? "1" : "0");
        EXPECT_EQ(hud->Get("gameon"), c.state == zkMultiplayerGame::GAMEON ? "1" : "0");
    }
}

// Every ranked player gets its HUD standing, so a viewer ranked past the eighth still finds its own line.
TEST_F(MultiplayerGuis, TheHudStandingsListEveryRankedPlayerAndFindTheViewerPastTheEighth) {
    StartServer(zkMultiplayerGame::GAME_DM);
    const char* const names[] = {"Ann", "Bob", "Cid", "Dee", "Eve", "Fay", "Gus", "Hal", "Ivy"};
    constexpr int PLAYERS = 9;
    for (int slot = 0; slot < PLAYERS; slot++) {
        zkPlayer* p = AddPlayer(slot, names[slot]);
        ASSERT_NE(p, nullptr) << slot;
        p->spectating = false;
        // The frags fall with the slot, from 20 for slot 0 to 12 for slot 8, so the ranking has no
        // ties and rank is slot plus one.
        State(slot).frags = 20 - slot;
    }
    Rules().state = zkMultiplayerGame::GAMEON;
    Rules().matchStartTime = gameLocal.time;
    // Drawn for the last slot, the one ranked ninth, whose line would be lost if the standings
    // stopped at eight.
    ASSERT_TRUE(multiplayerGuis.Draw(PLAYERS - 1));
    ASSERT_EQ(Rules().rankedCount, PLAYERS);
    const StateGui* hud = manager->Gui("guis/mphud.gui");
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->Get("player1"), "Ann");
    EXPECT_EQ(hud->Get("player9"), "Ivy");
    EXPECT_EQ(hud->Get("player9_score"), "12");
    EXPECT_EQ(hud->Get("rank9"), "1");
    EXPECT_EQ(hud->values.GetInt("rank_self"), 9) << "the viewer is ninth";

    // The same HUD object is drawn again, so rows filled during the match must be emptied actively
    // or the old names would remain.
    Rules().state = zkMultiplayerGame::WARMUP;
    ASSERT_TRUE(multiplayerGuis.Draw(PLAYERS - 1));
    EXPECT_EQ(hud->Get("player1"), "") << "outside the match the standings are cleared";
    EXPECT_EQ(hud->Get("rank8"), "0");
    EXPECT_EQ(hud->values.GetInt("rank_self"), 0);
}

TEST_F(MultiplayerGuis, VideoWordsSetTheImageQualityAndRunItsCommands) {
    StartServer(zkMultiplayerGame::GAME_DM);
    ASSERT_EQ(multiplayerGuis.StartMenu(), Main());
    // The words low, medium and high stand for the qualities 0, 1 and 2, with case ignored. "video
    // high" starts from 2 already, so nothing changes and no command runs. The words restart and
    // recommended leave the quality alone and run a command of their own, and "video" without a
    // word does nothing.
    const struct {
        int before;
        const char* command;
        int after;
        std::vector<std::string> ran;
    } cases[] = {{2, "video low", 0, {"execImageQuality\n"}},
                 {0, "video MEDIUM", 1, {"execImageQuality\n"}},
                 {2, "video high", 2, {}},
                 {1, "video restart", 1, {"vid_restart\n"}},
                 {1, "video recommended", 1, {"setMachineSpec\n"}},
                 {1, "video", 1, {}}};
    for (const auto& c : cases) {
        cvarSystem->SetInteger("com_imageQuality", c.before);
        // The marker shows whether the menu state was written at all: it survives when the quality
        // stays the same.
        Main()->SetStateString("com_imageQuality", "unset");
        commands.buffered.clear();
        EXPECT_STREQ(multiplayerGuis.HandleGuiCommands(c.command), "continue") << c.command;
        EXPECT_EQ(cvarSystem->GetInteger("com_imageQuality"), c.after) << c.command;
        EXPECT_EQ(commands.buffered, c.ran) << c.command;
        EXPECT_EQ(Main()->Get("com_imageQuality"), c.after != c.before ? std::to_string(c.after) : "unset")
            << "the menu shows a changed quality only: " << c.command;
    }
}

TEST_F(MultiplayerGuis, ModelScanListsThePlayerModelsAndAClickTakesOnlyAListedOne) {
    // The definition has the models 0 and 2 and skips 1, so the scan must go past the gap. Model 2
    // has no portrait, and its name is plain text instead of a language key.
    decls.AddDefinitions(R"(entityDef player_brask_mp {
  "model_mp0" "models/brask"
  "mtr_modelPortrait0" "guis/portraits/brask"
  "text_modelname0" "#str_01991"
  "model_mp2" "models/other"
  "text_modelname2" "Other"
})");
    StartServer(zkMultiplayerGame::GAME_DM);
    // Model 2 is chosen before the scan, so the current portrait and name must come from it and
    // not from the first model found.
    playertest::CVarRecord modelNum{ui_modelNum, "2"};
    EXPECT_STREQ(multiplayerGuis.HandleGuiCommands("ModelScan"), "continue");
    EXPECT_EQ(Main()->Get("mp_modelportrait0"), "guis/portraits/brask");
    EXPECT_EQ(Main()->Get("mp_modelname0"), "Team") << "the name is looked up in the language";
    EXPECT_EQ(Main()->Get("mp_modelportrait2"), "guis/assets/menu/questionmark") << "a model without a portrait";
    EXPECT_EQ(Main()->Get("mp_currentmodelname"), "Other") << "the model chosen before";
    EXPECT_EQ(Main()->Get("mp_currentmodelportrait"), "guis/assets/menu/questionmark");

    // Model 1 is in the gap of the definition, so the click is accepted as a command but the
    // choice stays at 2.
    EXPECT_STREQ(multiplayerGuis.HandleGuiCommands("click_modelList 1"), "continue");
    EXPECT_EQ(ui_modelNum.GetInteger(), 2) << "model 1 was never listed";
    sounds.played.clear();
    // The click takes one word, the number, and leaves the others to be read as further commands.
    // The sound shows that they ran.
    EXPECT_STREQ(multiplayerGuis.HandleGuiCommands("click_modelList 0 play snd_pick"), "continue");
    EXPECT_EQ(ui_modelNum.GetInteger(), 0);
    EXPECT_EQ(Main()->Get("mp_currentmodelportrait"), "guis/portraits/brask");
    EXPECT_EQ(Main()->Get("mp_currentmodelname"), "Team");
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"snd_pick channel 1"})) << "the words after the number run";
}

// The file system's map declarations and the picture it finds for a map, in place while the object lives.
class MapShotFileSystem : public zkTestFileSystem {
public:
    // Each row holds the path, the name and the two game type marks. An empty mark and "0" both
    // mean that the map is not for that type, so "maps/solo" and "maps/off" are left out of the
    // list, and the declarations 1 and 2 remain.
    MapShotFileSystem() : saved(fileSystem) {
        const char* const maps[][4] = {{"maps/solo", "Solo", "", ""},
                                       {"maps/arena", "#str_02499", "1", ""},
                                       {"maps/teams", "", "", "1"},
                                       {"maps/off", "Off", "0", "0"}};
        for (const auto& m : maps) {
            zkDict map;
            map.Set("path", m[0]);
            map.Set("name", m[1]);
            map.Set("deathmatch", m[2]);
            map.Set("Team DM", m[3]);
            declarations.push_back(map);
        }
        // Installed last, once the declarations are complete. The destructor restores the previous
        // file system, so at the end of its scope the game sees the old one again.
        fileSystem = this;
    }
    ~MapShotFileSystem() override { fileSystem = saved; }
    MapShotFileSystem(const MapShotFileSystem&) = delete;
    MapShotFileSystem& operator=(const MapShotFileSystem&) = delete;

    int GetNumMaps() override { return static_cast<int>(declarations.size()); }
    // Gives null outside the list. The pointers stay good while the object lives, since the
    // declarations are all added in the constructor.
    const zkDict* GetMapDecl(int index) override {
        return index >= 0 && index < GetNumMaps() ? &declarations[static_cast<size_t>(index)] : nullptr;
    }
    void FindMapScreenshot(const char* path, char* buffer, int size) override {
        // The path is taken to begin with "maps/", which is cut off: "maps/teams" becomes
        // "levelshots/teams.tga". The size limits what is written to the caller's buffer.
        zkStr::snPrintf(buffer, size, "levelshots/%s.tga", path + std::strlen("maps/"));
    }

    std::vector<zkDict> declarations;

private:
    zkFileSystem* saved;
};

TEST_F(MultiplayerGuis, MapScanListsTheDeathmatchMapsAndShowsTheRunningOnesPicture) {
    StartServer(zkMultiplayerGame::GAME_DM);
    gameLocal.serverInfo.Set("si_map", "MAPS/TEAMS");
    sounds.played.clear();
    {
        // The maps are in place for the scan alone, and the checks behind the block read what the
        // scan left in the list and the menu.
        MapShotFileSystem maps;
        EXPECT_STREQ(multiplayerGuis.HandleGuiCommands("MAPScan play snd_pick"), "continue");
    }
    // The map scan drops the words after it, unlike a click in the model list, which lets them
    // run.
    EXPECT_TRUE(sounds.played.empty()) << "the scan ends the command";
    // The keys are the declaration numbers, so the first row has key 1 because the map before it
    // is left out. The second map has no name and appears by its path.
    EXPECT_EQ(MapList()->rows, (std::map<int, std::string>{{1, "Red"}, {2, "maps/teams"}}))
        << "keyed by declaration, named in the language or by path";
    EXPECT_EQ(MapList()->GetSelection(nullptr, 0, 0), 2) << "the running map, its case ignored";
    EXPECT_EQ(Main()->Get("current_levelshot"), "levelshots/teams.tga");

    // Row 0 is the arena with declaration 1. The click has to go from the row to the declaration
    // to find the right picture.
    MapList()->SetSelection(0);
    // The object in the block above has ended, so the click needs its own to look up the picture.
    MapShotFileSystem maps;
    EXPECT_STREQ(multiplayerGuis.HandleGuiCommands("click_maplist"), "continue");
    EXPECT_EQ(Main()->Get("current_levelshot"), "levelshots/arena.tga");
    MapList()->SetSelection(-1);
    multiplayerGuis.HandleGuiCommands("click_maplist");
    EXPECT_EQ(Main()->Get("current_levelshot"), "") << "nothing selected, no picture";

    // With a map that is not listed the scan must also clear the old selection and picture, or the
    // menu would show a map that is not running.
    gameLocal.serverInfo.Set("si_map", "maps/gone");
    multiplayerGuis.HandleGuiCommands("MAPScan");
    EXPECT_EQ(MapList()->GetSelection(nullptr, 0, 0), -1) << "a running map not in the list selects nothing";
    EXPECT_EQ(Main()->Get("current_levelshot"), "");
}

// A client's own "si_map" is the map it would host, not the one it plays: the list selects the server's map.
TEST_F(MultiplayerGuis, AClientsMapListSelectsTheMapTheServerRuns) {
    StartServer(zkMultiplayerGame::GAME_DM);
    gameLocal.isClient = true;
    gameLocal.isServer = false;
    gameLocal.serverInfo.Set("si_map", "maps/arena");
    // The client's own setting names another map that is also in the list, so taking it by mistake
    // would select 2 instead of 1.
    si_map.SetString("maps/teams");
    MapShotFileSystem maps;
    EXPECT_STREQ(multiplayerGuis.HandleGuiCommands("MAPScan"), "continue");
    EXPECT_EQ(MapList()->GetSelection(nullptr, 0, 0), 1);
    EXPECT_EQ(Main()->Get("current_levelshot"), "levelshots/arena.tga");
}

TEST_F(MultiplayerGuis, AMapVoteFromTheMenuCallsTheSelectedMapsPath) {
    StartServer(zkMultiplayerGame::GAME_DM);
    MapShotFileSystem maps;
    multiplayerGuis.HandleGuiCommands("MAPScan");
    // Row 1 is declaration 2, "maps/teams". If the row were used as the declaration number, the
    // vote would name "maps/arena".
    MapList()->SetSelection(1);
    ASSERT_EQ(multiplayerGuis.StartMenu(), Main());
    Main()->SetStateInt("voteIndex", 5);
    network.client.clear();
    // The client flag is set for this one call, so the vote goes out as a message to the server,
    // where it can be read in the client's list, and is cleared before the checks.
    gameLocal.isClient = true;
    EXPECT_EQ(multiplayerGuis.HandleGuiCommands("callVote"), nullptr);
    gameLocal.isClient = false;
    ASSERT_EQ(network.client.size(), 1u);
    const std::vector<uint8_t>& sent = network.client[0];
    // This must stop the test when the message is too short, because the lines below index it and
    // build a string from the iterators between its ends.
    ASSERT_GT(sent.size(), 3u);
    EXPECT_EQ(sent[1], 5);
    // The first byte is the message type and the second the vote type. The path follows, and the
    // last byte, which ends the text, is left off.
    EXPECT_EQ(std::string(sent.begin() + 2, sent.end() - 1), "maps/teams");
}

// A team match: the scoreboard lists red and blue apart, ranked players first with their frags, spectators
// after them with their status, each list's score from its players; the HUD puts the leading team first.
TEST_F(MultiplayerGuis, ATeamMatchShowsRedAndBlueApartWithTheLeadingTeamFirstOnTheHud) {
    StartServer(zkMultiplayerGame::GAME_TDM);
    // Blue leads with 9 frags to red's 7, although red is team 0 and has the viewer. The team
    // frags of each row agree with the sum of its team: 5 + 2 for red and 9 + 0 for blue.
    const struct {
        const char* name;
        int team;
        int frags;
        int teamFrags;
        bool spectating;
    } players[] = {{"Ann", 0, 5, 7, false}, {"Bob", 1, 9, 9, false}, {"Cid", 0, 2, 7, false},
                   {"Dee", 1, 0, 9, true}};
    for (int slot = 0; slot < 4; slot++) {
        zkPlayer* p = AddPlayer(slot, players[slot].name, players[slot].team);
        ASSERT_NE(p, nullptr);
        // Both flags are set together, so Dee is a spectator by choice and not a player waiting to
        // join.
        p->spectating = p->wantSpectate = players[slot].spectating;
        State(slot).frags = players[slot].frags;
        State(slot).teamFrags = players[slot].teamFrags;
    }
    Rules().state = zkMultiplayerGame::GAMEON;
    Rules().matchStartTime = gameLocal.time;
    Player(0)->scoreBoardOpen = true;
    ASSERT_TRUE(multiplayerGuis.Draw(0));

    EXPECT_EQ(Scoreboard()->Get("teamdm"), "1");
    // Dee is listed as the second blue row with a status in place of a score and without wins. The
    // rows after the last player, red3 and blue3, are written as empty with rank 0, which keeps
    // old entries from showing.
    const struct {
        const char* key;
        std::string value;
    } board[] = {{"red1", "Ann"},         {"red1_score", "5"},    {"red1_rank", "1"},
                 {"red2", "Cid"},         {"red2_score", "2"},    {"red3_rank", "0"},
                 {"red3", ""},            {"blue1", "Bob"},       {"blue1_score", "9"},
                 {"blue2", "Dee"},        {"blue2_wins", ""},     {"blue2_score", Lang("#str_04246")},
                 {"blue3_rank", "0"},     {"red_score", "7"},     {"blue_score", "9"},
                 {"local_team_red", "1"}, {"local_team_blue", "0"}, {"rank_self", "1"}};
    for (const auto& entry : board) {
        EXPECT_EQ(Scoreboard()->Get(entry.key), entry.value) << entry.key;
    }
    const StateGui* hud = manager->Gui("guis/mphud.gui");
    ASSERT_NE(hud, nullptr);
    // The HUD lists teams, not players, in a team match: blue is first with 9, red second with 7,
    // and the third row is cleared.
    const struct {
        const char* key;
        std::string value;
    } standings[] = {{"player1", Lang("#str_02500")}, {"player1_team", "0"}, {"player1_score", "9"},
                     {"player2", Lang("#str_02499")}, {"player2_team", "1"}, {"player2_score", "7"},
                     {"player3", ""},                 {"rank3", "0"},        {"team_A", "1"},
                     {"teamdm", "1"}};
    for (const auto& entry : standings) {
        EXPECT_EQ(hud->Get(entry.key), entry.value) << entry.key;
    }

    // The frags are left as they were, so the empty scores come from the state alone.
    Rules().state = zkMultiplayerGame::COUNTDOWN;
    ASSERT_TRUE(multiplayerGuis.Draw(0));
    EXPECT_EQ(Scoreboard()->Get("red_score"), "") << "no team score before the match";
    EXPECT_EQ(hud->Get("player1"), "");
}

// A spectator in a duel who waits for its turn sees its place in the line, and whom it follows below it.
TEST_F(MultiplayerGuis, TheSpectatorOverlayShowsTheDuelLineAndTheFollowedPlayer) {
    StartServer(zkMultiplayerGame::GAME_DM);
    zkPlayer* me = AddPlayer(0, "me");
    AddPlayer(1, "Bob");
    Rules().state = zkMultiplayerGame::GAMEON;
    me->spectating = true;
    // Following slot 0, the viewer's own, means following nobody. Any other slot is the followed
    // player.
    me->spectator = 1;
    me->wantSpectate = false;
    StateGui* overlay = manager->Gui("guis/spectate.gui");
    ASSERT_NE(overlay, nullptr);
    // In a duel the first text shows the place in line and the second the followed player. Other
    // game types ignore the duel line, so the followed player moves up to the first text.
    // Following nobody leaves the status alone there.
    const struct {
        int gameType;
        int duelLine;
        int followed;
        std::string text0;
        std::string text1;
    } cases[] = {
        {zkMultiplayerGame::GAME_DUEL, 1, 1, Lang("#str_04246") + Lang("#str_07004"), "Following Bob"},
        {zkMultiplayerGame::GAME_DUEL, 4, 0, Lang("#str_04246") + "4th in line", ""},
        {zkMultiplayerGame::GAME_DM, 1, 1, "Following Bob", ""},
        {zkMultiplayerGame::GAME_DM, 1, 0, Lang("#str_04246"), ""},
    };
    for (const auto& c : cases) {
        // The game type is switched in place, so one server serves all rows and the same overlay
        // is drawn again. A second text from the row before must then be cleared.
        gameLocal.gameType = c.gameType;
        me->duelLine = c.duelLine;
        me->spectator = c.followed;
        ASSERT_TRUE(multiplayerGuis.Draw(0));
        EXPECT_EQ(overlay->Get("spectatetext0"), c.text0) << c.gameType << " " << c.duelLine;
        EXPECT_EQ(overlay->Get("spectatetext1"), c.text1) << c.gameType << " " << c.duelLine;
    }
}

// While a vote runs the HUD, the spectator overlay and the main menu show it with its counts; a player who has
// not voted sees the voting keys' tip until it votes.
TEST_F(MultiplayerGuis, ARunningVoteIsShownWithItsCountsAndTheTipUntilThePlayerVotes) {
    StartServer(zkMultiplayerGame::GAME_DM);
    AddPlayer(0, "me");
    AddPlayer(1, "Bob");
    AddPlayer(2, "Cid");
    const playertest::CVarRecord tips{g_tips, "1"};
    Rules().state = zkMultiplayerGame::GAMEON;
    Rules().matchStartTime = gameLocal.time;
    const char* args[] = {"#str_04271"};
    // Two steps set up one vote: the server's start counts the caller's yes, and the client's
    // start supplies the description that the GUIs show. The argument list holds the description
    // alone, as it has no placeholders.
    Rules().ServerStartVote(1, zkMultiplayerGame::VOTE_RESTART, "");
    Rules().ClientStartVote(1, 0, 1, args);
    ASSERT_TRUE(multiplayerGuis.Draw(0));
    StateGui* hud = manager->Gui("guis/mphud.gui");
    ASSERT_NE(hud, nullptr);
    const std::string shown = "vote: " + Lang("#str_04271") + ", 1 yes, 0 no";
    EXPECT_EQ(hud->Get("vote"), shown);
    EXPECT_EQ(hud->Get("voteTipIsUp"), "1");
    // The event is sent when the tip comes up and is counted as exactly one, while the state value
    // says whether the tip is up at the moment.
    EXPECT_EQ(std::count(hud->events.begin(), hud->events.end(), "voteTipWindowUp"), 1);
    // 20000 ms less 5500 ms leaves 14500 ms, and the menu shows the whole seconds, 14.
    gameLocal.time += 5500;
    ASSERT_EQ(multiplayerGuis.StartMenu(), Main());
    EXPECT_EQ(Main()->values.GetInt("callvote"), 2) << "no other vote while one runs";
    EXPECT_EQ(Main()->Get("activevote"), "1");
    EXPECT_EQ(Main()->Get("registeredvote"), "0");
    EXPECT_EQ(Main()->values.GetInt("votetime"), 14) << "seconds left";
    EXPECT_EQ(Main()->Get("vote"), shown);

    // Voting from the menu closes it, as the null answer shows, so the StartMenu below opens it
    // again to read the registered vote.
    EXPECT_EQ(multiplayerGuis.HandleGuiCommands("voteyes"), nullptr);
    EXPECT_EQ(Rules().yesCount, 2.0f);
    ASSERT_TRUE(multiplayerGuis.Draw(0));
    EXPECT_EQ(hud->Get("vote"), "vote: " + Lang("#str_04271") + ", 2 yes, 0 no");
    EXPECT_EQ(hud->Get("voteTipIsUp"), "0");
    EXPECT_EQ(hud->events.back(), "voteTipWindowDown");
    ASSERT_EQ(multiplayerGuis.StartMenu(), Main());
    EXPECT_EQ(Main()->Get("registeredvote"), "1");
    multiplayerGuis.CloseMenu();

    // The vote is ended directly, and the next draw must empty the HUD's text, which would
    // otherwise stay from the draw before.
    Rules().activeVote = zkMultiplayerGame::VOTE_NONE;
    ASSERT_TRUE(multiplayerGuis.Draw(0));
    EXPECT_EQ(hud->Get("vote"), "");
}

// The limits, the match start and the state's end time a client shows come from the server: even values no
// sane server sends give a HUD, never an overflow.
TEST_F(MultiplayerGuis, AClientsHudTakesTheServersTimesAndLimitsWhateverTheirSize) {
    StartServer(zkMultiplayerGame::GAME_DM);
    zkPlayer* me = AddPlayer(0, "me");
    me->spectating = false;
    gameLocal.isClient = true;
    gameLocal.isServer = false;
    constexpr int MOST = std::numeric_limits<int>::max();
    constexpr int LEAST = std::numeric_limits<int>::min();
    // Results outside the int range stay at its ends. 2147483647 ms are 2147483 whole seconds, or
    // 35791 minutes and 23 seconds. A limit, a late start or, with no limit, a very early start
    // can each lead there. Time below zero is shown as 0:00. In the countdown, -2147483648 ms give
    // -2147483 seconds, and the added one makes -2147482.
    const struct {
        int state;
        const char* timeLimit;
        const char* fragLimit;
        int matchStart;  // as the start state message gives it
        int stateEnd;    // as the snapshot gives it
        const char* key;
        std::string shown;
    } cases[] = {
        {zkMultiplayerGame::GAMEON, "2147483647", "10", 0, 0, "timer", "35791:23"},
        {zkMultiplayerGame::GAMEON, "60", "10", MOST, 0, "timer", "35791:23"},
        {zkMultiplayerGame::GAMEON, "0", "10", LEAST, 0, "timer", "35791:23"},
        {zkMultiplayerGame::GAMEON, "-2147483648", "10", MOST, 0, "timer", "0:00"},
        {zkMultiplayerGame::GAMEON, "0", "-2147483648", 0, 0, "frags", "0"},
        {zkMultiplayerGame::GAMEON, "0", "2147483647", 0, 0, "frags", "2147483647"},
        {zkMultiplayerGame::COUNTDOWN, "0", "10", 0, LEAST, "gamestateText", Lang("#str_09000") + "-2147482"},
    };
    for (const auto& c : cases) {
        gameLocal.serverInfo.Set("si_timeLimit", c.timeLimit);
        gameLocal.serverInfo.Set("si_fragLimit", c.fragLimit);
        // With negative frags the frags still needed are the limit plus 5, so the largest limit
        // would go past the end of the range and is shown as 2147483647. The smallest limit asks
        // for no frags and shows 0.
        State(0).frags = -5;
        mptest::Message start;
        start.Bits(GAME_RELIABLE_MESSAGE_START_STATE, 8).Bits(c.state, 8).Bits(c.matchStart, 32).Bits(10, -16);
        start.Bits(32, -16);
        gameLocal.ClientProcessReliableMessage(0, start.msg);
        // The message has to arrive intact before the draw says anything about the times, so a
        // wrong start time stops the test here.
        ASSERT_EQ(Rules().matchStartTime, c.matchStart);
        // Set after the start message, as the snapshot would bring it, so that handling the
        // message cannot replace the value being tried.
        Rules().pendingStateTime = c.stateEnd;
        ASSERT_TRUE(multiplayerGuis.Draw(0)) << c.key;
        const StateGui* hud = manager->Gui("guis/mphud.gui");
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(hud->Get(c.key), c.shown) << c.key << " " << c.timeLimit << " " << c.fragLimit << " " << c.matchStart;
    }
}

}  // namespace
