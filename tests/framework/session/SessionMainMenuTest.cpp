// The main menu's words: the word loop, and the words of the table through
// recording doubles (command buffer, sound world, server browser, update
// check, menu events, key table, message boxes).

#include <algorithm>
#include <functional>

#include "framework/input/KeyInput.h"
#include "tests/framework/session/MainMenuFixture.h"

namespace {

using MainMenuWords = MainMenuTest;

// A map name is the word right after startGame. A ";" there counts as no name, so "startGame ;
// play click" loads maps/game/demo, the same as the bare word. The word is matched without regard
// to case, as the "StartGame" row shows, and the words behind the ";" still run once the map has
// loaded.
TEST_F(MainMenuWords, StartGameBeginsTheNamedMapOrTheDefaultOneUnderTheIntro) {
    struct Case {
        const char* text;
        const char* loaded;
    } cases[] = {
        {"startGame", "game InitFromMap maps/game/demo"},
        {"startGame demo", "game InitFromMap maps/demo"},
        {"StartGame demo ; play click", "game InitFromMap maps/demo"},
        {"startGame ; play click", "game InitFromMap maps/game/demo"},
    };
    for (const Case& c : cases) {
        log.clear();
        // The row before left the intro as the active menu, so the main menu has to be put back
        // before the next text.
        subject->SetGUI(&menu, nullptr);
        // The skill travels through the menu's state: startGame copies it to g_skill, which is
        // checked below.
        menu.SetStateInt("skill", 2);
        // Zeroed for each row, so that the check for at least one modal frame cannot be met by the
        // load of an earlier row.
        testCommon.modalFrames = 0;
        Words(c.text);
        EXPECT_TRUE(Logged(c.loaded)) << c.text;
        EXPECT_EQ(subject->activeMenu, subject->introGui) << c.text;
        EXPECT_TRUE(subject->gameRunning) << c.text;
        EXPECT_EQ(cvarSystem->GetInteger("g_skill"), 2) << c.text;
        EXPECT_EQ(menuSound.playing, subject->uiSoundWorld) << c.text << ": the intro is heard";
        EXPECT_GE(testCommon.modalFrames, 1) << c.text;
    }
    // The sound log is not cleared between rows, so this counts over the whole table. Two rows end
    // in "play click", and both clicks must be heard after their map load.
    EXPECT_EQ(std::count(MenuSounds()->played.begin(), MenuSounds()->played.end(), "click"), 2);
}

// With both states set, g_casino ends true and g_wicked false. The order of the rows matters too:
// {0, 1} follows {1, 1}, so g_casino has to be switched off again, not just left alone when the
// state is 0.
TEST_F(MainMenuWords, CasinoWinsOverWicked) {
    struct Case {
        int casino, wicked;
        bool expectCasino, expectWicked;
    } cases[] = {{0, 0, false, false}, {1, 1, true, false}, {0, 1, false, true}, {1, 0, true, false}};
    for (const Case& c : cases) {
        subject->SetGUI(&menu, nullptr);
        menu.SetStateInt("casino", c.casino);
        menu.SetStateInt("wicked", c.wicked);
        Words("startGame demo");
        EXPECT_EQ(cvarSystem->GetBool("g_casino"), c.expectCasino) << c.casino << c.wicked;
        EXPECT_EQ(cvarSystem->GetBool("g_wicked"), c.expectWicked) << c.casino << c.wicked;
    }
}

// In this text "quit" follows the map name with no ";" between them, so startGame must take just
// one word and leave the next to the loop. The test's fatal error stands in for the end of the
// process and unwinds out of the dispatch.
TEST_F(MainMenuWords, QuitLeavesTheMenuAndEndsTheRunAfterTheWordsBeforeIt) {
    try {
        subject->DispatchCommand(&menu, "play 2 click ; startGame demo quit play late", false);
        ADD_FAILURE() << "quit returned";
    } catch (const zkTestFatalError& quit) {
        EXPECT_STREQ(quit.what(), "quit");
    }
    EXPECT_TRUE(Logged("game InitFromMap maps/demo"));
    // startGame had put the intro up, so an empty active menu here is the work of quit.
    EXPECT_EQ(subject->activeMenu, nullptr);
    // The last sound is still the click from before the map load; "late" would have replaced it
    // had the loop gone on.
    EXPECT_EQ(MenuSounds()->played.back(), "click") << "nothing after quit";
    EXPECT_EQ(MenuSounds()->channels.back(), 2);
}

// The expected list shows which words pass through to the game. Unknown words do, a lone ";" does,
// and so do music and close although the session acts on them as well. Arguments do not: "theme"
// is used up by music. The words modelscan, click_modelList and loadGame are not offered, nor is
// the "1" in between. The game's answer is null here and the loop must carry on regardless.
TEST_F(MainMenuWords, EveryOtherWordIsOfferedToTheGameAloneAndItsAnswerIsIgnored) {
    stubGame.guiAnswer = nullptr;
    Words("unknownWord music theme ; modelscan click_modelList 1 loadGame close");
    EXPECT_EQ(stubGame.guiCommands, (std::vector<std::string>{"unknownWord", "music", ";", "close"}));
    EXPECT_EQ(subject->activeMenu, &menu) << "close without a running map keeps the menu";
    EXPECT_EQ(MenuSounds()->played.back(), "theme");
    EXPECT_EQ(MenuSounds()->channels.back(), 2);
}

// One row per word whose whole effect the doubles record.
TEST_F(MainMenuWords, WordsReachTheCommandBufferBrowserAndUpdateCheck) {
    struct Case {
        const char* text;
        std::vector<std::pair<const char*, const char*>> state;  // menu state set first
        std::vector<std::string> expected;
    } cases[] = {
        {"UpdateServers", {{"lanSet", "1"}}, {"now LANScan"}},
        {"UpdateServers", {{"lanSet", "0"}}, {"scan request"}},
        {"RefreshServers", {{"lanSet", "1"}}, {"now LANScan"}},
        {"RefreshServers", {{"lanSet", "0"}}, {"scan refresh"}},
        {"FilterServers", {}, {"scan filter"}},
        {"sortServerName sortGame sortPlayers sortPing sortGameType sortMap",
         {},
         {"scan sort 1", "scan sort 5", "scan sort 2", "scan sort 0", "scan sort 3", "scan sort 4"}},
        {"serverList", {}, {"scan show"}},
        {"LANConnect FilterServers", {{"serverList_selid_0", "7"}}, {"now Connect 7\n"}},
        {"inetConnect FilterServers", {{"inetGame", "10.1.2.3:27666"}}, {"now connect 10.1.2.3:27666"}},
        {"inetConnect FilterServers", {{"inetGame", ""}}, {"scan filter"}},
        {"resetdefaults", {}, {"now exec default.cfg"}},
        {"exec \"echo hello\"", {}, {"now echo hello"}},
        {"exec", {}, {"now "}},
        {"CheckUpdate", {}, {"version check plain"}},
        {"CheckUpdate2", {}, {"version check forced"}},
        {"punkbuster 1 punkbuster", {}, {"scan filter", "scan filter"}},
        {"systemCvars", {}, {"event cvar read render", "event cvar read sound"}},
        {"video restart", {}, {"event cvar write render", "now vid_restart\n"}},
        {"sound device", {}, {"now s_restart\n", "event UpdateOptions"}},
        {"sound driver sound drivar", {}, {"now s_restart\n", "event UpdateOptions", "now s_restart\n",
                                           "event UpdateOptions"}},
        {"sound", {}, {"event UpdateOptions"}},
        {"sound system", {}, {"event UpdateOptions"}},
        {"video recommended", {}, {"now setMachineSpec\n"}},
        {"sound whatever", {}, {}},
        {"loadMod", {{"modsList_sel_0", "0"}}, {}},
    };
    for (const Case& c : cases) {
        subject->SetGUI(&menu, nullptr);
        // The state is written after SetGUI and before the log is cleared, so the expected list
        // holds just what the words themselves caused.
        for (const auto& [key, value] : c.state) {
            menu.SetStateString(key, value);
        }
        words.clear();
        Words(c.text);
        EXPECT_EQ(words, c.expected) << c.text;
    }
}

// The address becomes part of a console command line, "connect <address>", where a ";", a quote or
// a line end would close that command and begin another. Such an address must therefore produce no
// connect at all. An accepted address stops the text, but a refused one lets the next word run,
// which is why "scan filter" is expected.
TEST_F(MainMenuWords, AnAddressThatWouldAddCommandsIsRefused) {
    for (const char* address : {"1.2.3.4;quit", "1.2.3.4\"", "1.2.3.4\nquit", "1.2.3.4\rquit"}) {
        menu.SetStateString("inetGame", address);
        words.clear();
        Words("inetConnect FilterServers");
        EXPECT_EQ(words, std::vector<std::string>{"scan filter"}) << address << ": refused and not stopping";
    }
    EXPECT_TRUE(PrintedText("inetConnect: the address may not hold quotes"));
}

// A first argument of one character is the channel and the next word is the sound: "play 2 click"
// plays on 2. A longer first argument is the sound itself, on channel 1. A channel with no sound
// after it plays nothing, and a ";" is neither channel nor sound, so in "play ; music theme" the
// music word still runs, on its own channel 2.
TEST_F(MainMenuWords, PlayTakesAOneCharacterChannelOrPlaysOnChannelOne) {
    struct Case {
        const char* text;
        std::vector<std::string> sounds;
        std::vector<int> channels;
    } cases[] = {
        {"play 2 click", {"click"}, {2}},
        {"play click", {"click"}, {1}},
        {"play", {}, {}},
        {"play 3", {}, {}},
        {"play ; music theme", {"theme"}, {2}},
        {"music", {}, {}},
    };
    for (const Case& c : cases) {
        MenuSounds()->played.clear();
        MenuSounds()->channels.clear();
        Words(c.text);
        EXPECT_EQ(MenuSounds()->played, c.sounds) << c.text;
        EXPECT_EQ(MenuSounds()->channels, c.channels) << c.text;
    }
}

TEST_F(MainMenuWords, CloseLeavesTheMenuOnlyWhileAMapRuns) {
    Words("close");
    EXPECT_EQ(subject->activeMenu, &menu);
    Words("startGame demo");
    // Starting the map replaced the menu with the intro; the menu is put back so that close has
    // the same menu to leave as in the first half.
    subject->SetGUI(&menu, nullptr);
    Words("close");
    EXPECT_EQ(subject->activeMenu, nullptr);
}

TEST_F(MainMenuWords, ChatDoneEmptiesTheChatLine) {
    menu.SetStateString("chattext", "hello");
    Words("chatdone");
    EXPECT_EQ(MenuState("chattext"), "");
}

// Adds a live key table to the menu fixture. It is set up after the base fixture and shut down
// before it, in reverse order.
class MainMenuBindings : public MainMenuTest {
protected:
    void SetUp() override {
        MainMenuTest::SetUp();
        keyInput->Init();
    }
    void TearDown() override {
        keyInput->Shutdown();
        MainMenuTest::TearDown();
    }
};

// A command holds at most two keys when bound from the menu. With 98 and 99 on _forward, binding
// 97 drops both and leaves 97 alone, so the count is 1 and not 3.
TEST_F(MainMenuBindings, BindMovesACommandWithTwoKeysToTheNewKey) {
    keyInput->BindKey(98, "_forward");
    keyInput->BindKey(99, "_forward");
    Words("bind 97 _forward");
    EXPECT_TRUE(keyInput->IsKeyBoundTo(97, "_forward"));
    EXPECT_EQ(keyInput->CountKeysBoundTo("_forward"), 1);

    // Now 97 and 98 hold the command. Binding 97 again is no third key, so the pair must stay as
    // it is.
    keyInput->BindKey(98, "_forward");
    Words("bind 97 _forward");
    EXPECT_EQ(keyInput->CountKeysBoundTo("_forward"), 2) << "a key already on the command keeps the other";

    keyInput->BindKey(100, "_back");
    Words("bind 101 _back");
    EXPECT_EQ(keyInput->CountKeysBoundTo("_back"), 2) << "one key gains a second";

    Words("clearBind _forward");
    EXPECT_EQ(keyInput->CountKeysBoundTo("_forward"), 0);
}

// Key numbers run from 0 to 255, so 256 is the first one refused. The other texts cover a negative
// number, a fraction, a letter, a number too large for 64 bits, an empty word and a lone minus
// sign, none of which may end up bound to some key by a lenient conversion.
TEST_F(MainMenuBindings, KeyNumbersOutsideTheKeyTableAreRefused) {
    for (const char* key : {"256", "9999", "-5", "1.5", "a", "99999999999999999999", "\"\"", "-", "\"-\""}) {
        Words((std::string("bind ") + key + " _attack").c_str());
        EXPECT_EQ(keyInput->CountKeysBoundTo("_attack"), 0) << key;
    }
    EXPECT_TRUE(PrintedText("bind: '9999' is not a key number"));
    // The key table keeps the same range by itself, for callers that do not come through the menu
    // word: binding is ignored, the question answers false and the lookup gives null.
    for (int key : {256, 9999, -5}) {
        keyInput->BindKey(key, "_attack");
        EXPECT_FALSE(keyInput->IsKeyBoundTo(key, "_attack")) << key;
        EXPECT_EQ(keyInput->BindingOfKey(key), nullptr) << key;
    }
    EXPECT_EQ(keyInput->CountKeysBoundTo("_attack"), 0);
    // 255 is the last valid key. The second bind has a key but no command, and the text ends there
    // without harm to the first binding.
    Words("bind 255 _attack bind 0");
    EXPECT_TRUE(keyInput->IsKeyBoundTo(255, "_attack"));
}

// "cvar_restart" is a special case of exec: besides the command itself it runs default.cfg and
// setMachineSpec, in that order. The language chosen before must be there afterwards.
TEST_F(MainMenuWords, ExecCvarRestartKeepsTheLanguageAndRefreshesTheMachineSpec) {
    cvarSystem->SetString("sys_lang", "french");
    cvarSystem->SetInteger("com_machineSpec", 2);
    // Clears every flag bit, so that the 0x200 bit checked below can only have been raised by the
    // word.
    cvarSystem->ClearModifiedFlags(-1);
    Words("exec cvar_restart");
    EXPECT_STREQ(cvarSystem->GetString("sys_lang"), "french");
    // Compared with the cvar and not with a fixed number, since the point is that the menu shows
    // whatever value the restart left.
    EXPECT_EQ(menu.GetStateInt("com_machineSpec"), cvarSystem->GetInteger("com_machineSpec"));
    EXPECT_NE(cvarSystem->GetModifiedFlags() & 0x200, 0);
    EXPECT_EQ(words, (std::vector<std::string>{"now cvar_restart", "now exec default.cfg", "now setMachineSpec\n"}));
}

// The levels low, medium, high and ultra stand for 0, 1, 2 and 3. The level goes to both the cvar
// and the menu's state, and execMachineSpec follows only on a difference: "video high" starting
// from 2 sends nothing, nor does a bare "video".
TEST_F(MainMenuWords, VideoLevelsSetTheMachineSpecAndApplyItOnlyWhenItChanged) {
    struct Case {
        const char* text;
        int before;
        int after;
        std::vector<std::string> expected;
    } cases[] = {
        {"video low", 2, 0, {"now execMachineSpec\n"}},
        {"video medium", 2, 1, {"now execMachineSpec\n"}},
        {"video ultra", 2, 3, {"now execMachineSpec\n"}},
        {"video high", 2, 2, {}},
        {"video", 1, 1, {}},
    };
    for (const Case& c : cases) {
        cvarSystem->SetInteger("com_machineSpec", c.before);
        menu.SetStateInt("com_machineSpec", c.before);
        words.clear();
        Words(c.text);
        EXPECT_EQ(cvarSystem->GetInteger("com_machineSpec"), c.after) << c.text;
        EXPECT_EQ(menu.GetStateInt("com_machineSpec"), c.after) << c.text;
        EXPECT_EQ(words, c.expected) << c.text;
    }
}

// Each device answer has its own message, and an answer outside the known ones, such as 7, is
// treated like 0. The reverb setting survives for 1 and 2 and is switched off otherwise. OpenAL is
// switched on and the sound restarted whatever the answer.
TEST_F(MainMenuWords, SoundEaxTellsWhatTheDeviceAnswered) {
    struct Case {
        int answer;
        const char* message;
        bool reverbStays;
    } cases[] = {
        {-1, "#str_07233", false}, {0, "#str_07232", false}, {1, "#str_04137", true},
        {2, "#str_07238", true},   {7, "#str_07232", false},
    };
    for (const Case& c : cases) {
        menuSound.efxAnswer = c.answer;
        // Both cvars are set again for each row because the row before may have turned the reverb
        // off and has turned OpenAL on.
        cvarSystem->SetBool("s_useEAXReverb", true);
        cvarSystem->SetBool("s_useOpenAL", false);
        boxMessages.clear();
        words.clear();
        AnswerBoxWith("mid");
        Words("sound eax");
        EXPECT_EQ(boxMessages, std::vector<std::string>{c.message}) << c.answer;
        EXPECT_EQ(boxTitles.back(), "#str_07231") << c.answer;
        EXPECT_EQ(cvarSystem->GetBool("s_useEAXReverb"), c.reverbStays) << c.answer;
        EXPECT_TRUE(cvarSystem->GetBool("s_useOpenAL")) << c.answer;
        EXPECT_EQ(words.front(), "now s_restart\n") << c.answer;
        EXPECT_EQ(menu.GetStateInt("eax"), 0) << "without a device EAX reads off";
    }
}

// The warning depends on the speaker count after the restart compared with the count before it. In
// the first half 6 stays 6 and no box opens.
TEST_F(MainMenuWords, SpeakersWarnOnlyWhenTheSoundSystemRefusedTheCount) {
    cvarSystem->SetInteger("s_numberOfSpeakers", 6);
    AnswerBoxWith("mid");
    Words("sound speakers");
    EXPECT_TRUE(boxMessages.empty());
    // A restart that falls back to two speakers.
    cmdSystem->AddCommand("s_restart", [](const zkCmdArgs&) { cvarSystem->SetInteger("s_numberOfSpeakers", 2); }, 0,
                          "test restart");
    // The cvar still holds 6 here. The replaced s_restart turns it into 2 during the word, and
    // that difference opens the box.
    AnswerBoxWith("mid");
    Words("sound speakers");
    EXPECT_EQ(boxMessages, std::vector<std::string>{"#str_04142"});
    EXPECT_EQ(boxTitles, std::vector<std::string>{"#str_04141"});
}

// ---------------------------------------------------------------- server creation

class CreateServer : public MainMenuTest {
protected:
    // The two loaded strings carry number placeholders, so the tests can read the computed player
    // count out of the box text. The 8 players and the rate of 32000 are the starting values for a
    // test that sets no others.
    void SetUp() override {
        MainMenuTest::SetUp();
        AddFile("strings/menu.lang",
                "{\n\"#str_04315\" \"Limit to %d players?\"\n\"#str_100625\" \"Only %i play well; %s\"\n}\n");
        ASSERT_TRUE(testCommon.languages.Load("strings/menu.lang"));
        cvarSystem->SetInteger("si_maxPlayers", 8);
        cvarSystem->SetInteger("net_serverMaxClientRate", 32000);
    }
    // The start of a server is seen as a command appended to the buffer, so this asks whether it
    // was recorded anywhere since the log was last cleared.
    bool Spawned() const { return std::find(words.begin(), words.end(), "append SpawnServer\n") != words.end(); }
    // Runs startMultiplayer once from a known state. The dedicated cvar starts at 0, so a 1
    // afterwards came from the menu's state. The rate cvar net_serverMaxClientRate is left alone
    // on purpose of the callers that set it first. The answer is given before the words run,
    // because the box is answered while they run. FilterServers again shows whether the loop went
    // on.
    void Create(int rate, bool dedicated, bool lan, int maxPlayers, const char* answer) {
        cvarSystem->SetInteger("gui_configServerRate", rate);
        cvarSystem->SetInteger("si_maxPlayers", maxPlayers);
        cvarSystem->SetInteger("net_serverDedicated", 0);
        subject->SetGUI(&menu, nullptr);
        menu.SetStateInt("dedicated", dedicated ? 1 : 0);
        menu.SetStateInt("server_type", lan ? 1 : 0);
        boxMessages.clear();
        boxTitles.clear();
        words.clear();
        AnswerBoxWith(answer);
        Words("startMultiplayer FilterServers");
    }
};

// The speed choice fixes both the client rate and a player cap. Choice 1 gives 12000 and a cap of
// 3, or 2 when dedicated, so 8 players lead to a question and then to 3 or 2. With 3 players
// already nothing is asked. Choice 4 caps at 32, and choice 5 sets 25600 and asks nothing.
TEST_F(CreateServer, TheConnectionSpeedSetsTheRateAndCapsThePlayersWhenTheHostAgrees) {
    struct Case {
        int rate;
        bool dedicated;
        int maxPlayers;
        std::vector<std::string> asked;
        int players;
        int clientRate;
    } cases[] = {
        {1, false, 8, {"Limit to 3 players?"}, 3, 12000},
        {2, false, 8, {"Limit to 4 players?"}, 4, 16000},
        {3, false, 8, {"Limit to 5 players?"}, 5, 24000},
        {4, false, 8, {}, 8, 32000},
        {1, true, 8, {"Limit to 2 players?"}, 2, 12000},
        {3, true, 8, {"Limit to 4 players?"}, 4, 24000},
        {1, false, 3, {}, 3, 12000},
        {4, false, 33, {}, 33, 32000},
        {4, false, 40, {"Limit to 32 players?"}, 32, 32000},
        {4, true, 40, {"Limit to 32 players?"}, 32, 32000},
        {5, false, 8, {}, 8, 25600},
    };
    for (const Case& c : cases) {
        Create(c.rate, c.dedicated, false, c.maxPlayers, "left");
        const std::string label =
            std::to_string(c.rate) + (c.dedicated ? " dedicated " : " listen ") + std::to_string(c.maxPlayers);
        EXPECT_EQ(boxMessages, c.asked) << label;
        EXPECT_EQ(cvarSystem->GetInteger("si_maxPlayers"), c.players) << label;
        EXPECT_EQ(cvarSystem->GetInteger("net_serverMaxClientRate"), c.clientRate) << label;
        EXPECT_EQ(cvarSystem->GetInteger("net_serverDedicated"), c.dedicated ? 1 : 0) << label;
        EXPECT_TRUE(Spawned()) << label;
        EXPECT_EQ(words.back(), "append SpawnServer\n") << label << ": the word stops the text";
        EXPECT_EQ(subject->activeMenu, nullptr) << label;
    }
}

// Speed choice 1 with 8 players would ask for a limit of 3 on an internet server. For a LAN server
// the choice is passed over. The answer is the cancelling one, so a question that did open would
// also stop the spawn.
TEST_F(CreateServer, ALanServerTakesTheLanRateWithoutQuestions) {
    Create(1, false, true, 8, "right");
    EXPECT_TRUE(boxMessages.empty());
    EXPECT_EQ(cvarSystem->GetInteger("net_serverMaxClientRate"), 25600);
    EXPECT_TRUE(cvarSystem->GetBool("net_LANServer"));
    EXPECT_EQ(cvarSystem->GetInteger("si_maxPlayers"), 8);
    EXPECT_TRUE(Spawned());
}

// The cap is agreed before anything is written: after a cancel the rate is still 32000 and not the
// 12000 of choice 1, the player count is still 8, and the menu stays up.
TEST_F(CreateServer, CancellingTheCapChangesNothingAndStartsNothing) {
    cvarSystem->SetInteger("net_serverMaxClientRate", 32000);
    Create(1, false, false, 8, "right");
    EXPECT_EQ(boxMessages, std::vector<std::string>{"Limit to 3 players?"});
    EXPECT_EQ(boxTitles, std::vector<std::string>{"#str_04316"});
    EXPECT_EQ(cvarSystem->GetInteger("si_maxPlayers"), 8);
    EXPECT_EQ(cvarSystem->GetInteger("net_serverMaxClientRate"), 32000);
    EXPECT_FALSE(Spawned());
    EXPECT_EQ(subject->activeMenu, &menu);
    EXPECT_EQ(words.back(), "scan filter") << "the loop goes on with the next word";
}

// Speed choice 0 sets no rate, so the recommended count comes from the client rate already in the
// cvar: 12000 gives 3, 16000 gives 4 and 24000 gives 5. The question comes when the wanted players
// exceed that count, and here the answer decides whether the server starts.
TEST_F(CreateServer, AnInternetServerAsksAboutMorePlayersThanTheRateCarries) {
    struct Case {
        int clientRate;
        int maxPlayers;
        const char* answer;
        bool asked;
        bool spawned;
    } cases[] = {
        {12000, 8, "left", true, true},    // recommended 3
        {16000, 4, "left", false, true},   // 4 fits
        {24000, 8, "right", true, false},  // recommended 5, cancelled
        {32000, 32, "left", false, true},  // 32: never asked
    };
    for (const Case& c : cases) {
        // Must be set before Create, which reads this rate through the word but does not reset it.
        cvarSystem->SetInteger("net_serverMaxClientRate", c.clientRate);
        Create(0, false, false, c.maxPlayers, c.answer);
        if (c.asked) {
            // Only the rows with 12000 and 24000 ask, so two values are enough. A new asking row
            // with another rate needs its count added here.
            const int recommended = c.clientRate == 12000 ? 3 : 5;
            // The number is filled in, but the "%s" of the string has to reach the box as it
            // stands.
            EXPECT_EQ(boxMessages,
                      std::vector<std::string>{"Only " + std::to_string(recommended) + " play well; %s"})
                << c.clientRate;
            EXPECT_EQ(boxTitles.back(), "#str_100626") << c.clientRate;
        } else {
            EXPECT_TRUE(boxMessages.empty()) << c.clientRate;
        }
        EXPECT_EQ(Spawned(), c.spawned) << c.clientRate;
        EXPECT_FALSE(cvarSystem->GetBool("net_LANServer"));
    }
}

}  // namespace
