// The multiplayer GUIs on recording GUIs: the chat overlay's ten fresh
// lines and the menu's history of fifty, the scoreboard shown and hidden
// with the player's request and its warm-up listing, the main menu's vote
// switches, message mode, and the menu words: typed chat goes to the chat
// operation as text, "play" takes its channel, key names are quoted.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/MultiplayerGame.h"
#include "game/MultiplayerGuis.h"
#include "tests/game/net/MultiplayerFixture.h"
#include "tests/game/support/QuietGui.h"

namespace {

// A GUI whose state reads back what was written, with its activations and named events noted.
class StateGui : public QuietGui {
public:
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

// A list that keeps its rows by key and its selection.
class RecordingList : public zkListGUI {
public:
    void Config(zkUserInterface*, const char* listName) override { name = listName; }
    void Add(int id, const zkStr& text) override { rows[id] = text.c_str(); }
    bool Del(int id) override { return rows.erase(id) > 0; }
    void Clear() override { rows.clear(); }
    int Num() override { return static_cast<int>(rows.size()); }
    int GetSelection(char*, int, int) const override { return selected; }
    void SetSelection(int sel) override { selected = sel; }
    int GetNumSelections() override { return selected >= 0 ? 1 : 0; }
    bool IsConfigured() const override { return !name.empty(); }
    void SetStateChanges(bool) override {}
    void Shutdown() override {}

    std::string name;
    std::map<int, std::string> rows;
    int selected = -1;
};

class StateGuiManager : public QuietGuiManager {
public:
    StateGuiManager() : saved(userInterfaceManager) { userInterfaceManager = this; }
    ~StateGuiManager() override { userInterfaceManager = saved; }
    StateGuiManager(const StateGuiManager&) = delete;
    StateGuiManager& operator=(const StateGuiManager&) = delete;

    StateGui* Gui(const std::string& name) { return guis[name].get(); }
    RecordingList* List(const char* name) {
        for (const auto& list : lists) {
            if (list->name == name) {
                return list.get();
            }
        }
        return nullptr;
    }
    zkListGUI* AllocListGUI() const override {
        lists.push_back(std::make_unique<RecordingList>());
        return lists.back().get();
    }

protected:
    zkUserInterface* Found(const char* name) override {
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
        manager = std::make_unique<StateGuiManager>();
    }
    // The GUIs and lists die with the manager: the game must not keep them.
    void TearDown() override {
        multiplayerGuis.CloseMenu();
        multiplayerGuis.Forget();
        manager.reset();
        MultiplayerTest::TearDown();
    }
    StateGui* Chat() { return manager->Gui("guis/chat.gui"); }
    StateGui* Main() { return manager->Gui("guis/mpmain.gui"); }
    StateGui* MessageMode() { return manager->Gui("guis/mpmsgmode.gui"); }
    StateGui* Scoreboard() { return manager->Gui("guis/scoreboard.gui"); }
    RecordingList* History() { return manager->List("chatHistory"); }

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
    gameLocal.time += 8000;
    multiplayerGuis.UpdateChatLines();
    EXPECT_EQ(Chat()->Get("chat0"), "hello");
    gameLocal.time += 1;
    multiplayerGuis.UpdateChatLines();
    EXPECT_EQ(Chat()->Get("chat0"), "");
    EXPECT_EQ(History()->rows[0], "hello");
    EXPECT_EQ(Main()->events.back(), "viewBottom");
}

TEST_F(MultiplayerGuis, TheFiftyFirstLineStartsTheHistoryAgainWhileTheOverlayKeepsTen) {
    StartServer(zkMultiplayerGame::GAME_DM);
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
    const struct {
        int flags;
        int callvote;
    } cases[] = {{255, 0}, {0, 1}, {254, 1}};
    for (const auto& c : cases) {
        g_voteFlags.SetInteger(c.flags);
        ASSERT_EQ(multiplayerGuis.StartMenu(), Main());
        EXPECT_TRUE(Main()->active);
        for (int d = 0; d < 8; d++) {
            EXPECT_EQ(Main()->values.GetInt(FormatTemp("vote%d", d)), (c.flags >> d & 1) != 0 ? 0 : 1) << c.flags;
        }
        EXPECT_EQ(Main()->values.GetInt("callvote"), c.callvote) << c.flags;
        EXPECT_EQ(Main()->Get("kickChoices"), "\"0 - me\";\"3 - other\"");
        EXPECT_EQ(Rules().kickChoiceClients[1], 3);
        EXPECT_EQ(multiplayerGuis.StartMenu(), nullptr) << "a second request closes the menu";
        EXPECT_EQ(Rules().menuShown, 0);
    }
}

TEST_F(MultiplayerGuis, MessageModeOpensTheChatEntryAtTheNextMenuRequest) {
    StartServer(zkMultiplayerGame::GAME_DM);
    AddPlayer(0, "me");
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
    const char* typed = "hi\"; quit; \"";
    ASSERT_EQ(multiplayerGuis.StartMenu(), Main());
    Main()->SetStateString("chattext", typed);
    commands.buffered.clear();
    EXPECT_STREQ(multiplayerGuis.HandleGuiCommands("chatmessage"), "continue") << "the main menu stays open";
    EXPECT_TRUE(commands.buffered.empty());
    EXPECT_NE(std::string(Rules().ChatLine(0)).find(typed), std::string::npos) << Rules().ChatLine(0);
    EXPECT_EQ(Main()->Get("chattext"), "");

    multiplayerGuis.CloseMenu();
    ASSERT_TRUE(commands.Run("clientMessageMode"));
    ASSERT_EQ(multiplayerGuis.StartMenu(), MessageMode());
    MessageMode()->SetStateString("chattext", "bye");
    EXPECT_EQ(multiplayerGuis.HandleGuiCommands("chatmessage"), nullptr) << "message mode closes after sending";
    EXPECT_EQ(Rules().menuShown, 0);
    EXPECT_NE(std::string(Rules().ChatLine(0)).find("bye"), std::string::npos);
}

TEST_F(MultiplayerGuis, PlayTakesAOneCharacterFirstWordAsItsChannel) {
    StartServer(zkMultiplayerGame::GAME_DM);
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

TEST_F(MultiplayerGuis, KeyNamesAndCommandsFromAMenuAreQuoted) {
    StartServer(zkMultiplayerGame::GAME_DM);
    commands.buffered.clear();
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
    Rules().state = zkMultiplayerGame::WARMUP;
    me->spectating = false;
    ready->spectating = false;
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
    EXPECT_EQ(Scoreboard()->values.GetInt("rank_self"), 1);

    me->scoreBoardOpen = false;
    ASSERT_TRUE(multiplayerGuis.Draw(0));
    EXPECT_FALSE(Scoreboard()->active);
    EXPECT_FALSE(Rules().clientStates[0].scoreboardShown);
    EXPECT_FALSE(multiplayerGuis.Draw(5)) << "no player in the slot";
}

}  // namespace
