// The intro, restart and notes menus: the words each reads, where their
// sounds play, how the restart menu falls back to a fresh start, and the
// view notes the notes GUI records.

#include <cstring>

#include "baselib/file/File.h"
#include "engine/session/SessionText.h"
#include "framework/input/KeyNumbers.h"
#include "sys/events/SysEvent.h"
#include "tests/framework/session/SessionFixture.h"

namespace {

// One run of a console command the notes GUI issues: its arguments and
// whether console printing was held back meanwhile.
struct issuedCommand_t {
    std::vector<std::string> args;
    // The value at the moment the command ran, because the session restores the cvar before the
    // test can look at it.
    bool noPrint;
};

// Shared by the recorder, a plain function registered as a console command, and the fixture. The
// local static is built on first use and lives until the program ends, so SetUp has to empty it.
std::vector<issuedCommand_t>& Issued() {
    static std::vector<issuedCommand_t> issued;
    return issued;
}

void RecordIssued(const zkCmdArgs& args) {
    issuedCommand_t command{{}, cvarSystem->GetBool("con_noPrint")};
    // Index 0 is the command's own name, so the first real argument, the note's target, is at
    // index 1.
    for (int i = 0; i < args.Argc(); i++) {
        command.args.emplace_back(args.Argv(i));
    }
    Issued().push_back(command);
}

// A session whose save-game words take "saveGame" and the word after it.
class SaveWordSession : public zkSessionLocal {
public:
    std::vector<std::string> offered;

protected:
    bool OfferSaveGameWord(const zkCmdArgs& words, int& position) override {
        // Recorded before the decision, so the list also shows the words that were refused.
        offered.emplace_back(words.Argv(position));
        if (SameWord(words.Argv(position), "saveGame")) {
            // Moves past "saveGame" and the word after it, so the menu never sees either. When
            // false is returned, position must stay unchanged for the menu to handle the word
            // itself.
            position += 2;
            return true;
        }
        return false;
    }
};

class SessionOwnMenus : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        Issued().clear();
        // Both commands the notes GUI issues lead to the recorder, so a note's effect can be read
        // from its arguments instead of from written files.
        cmdSystem->AddCommand("recordViewNotes", RecordIssued, 0, "");
        cmdSystem->AddCommand("closeViewNotes", RecordIssued, 0, "");
    }
    RecordingSoundWorld* GameWorld() { return sound.World(0); }
    RecordingSoundWorld* MenuWorld() { return sound.World(1); }
    // Runs frames until the game reports that the player died.
    void Die() {
        stubGame.commands = {"died"};
        Advance(1);
        subject->Frame();
        // A failing ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(subject->activeMenu, subject->restartGui);
        // Empties the log so that a later Logged check sees only what happens after the death, not
        // the map start before it.
        log.clear();
    }
    void Restart(const char* command) { subject->DispatchCommand(subject->restartGui, command, true); }
    void Note(const char* command = "note") { subject->DispatchCommand(subject->takeNotesGui, command, true); }
    zkUserInterface* Notes() { return subject->takeNotesGui; }
    std::vector<std::string> Targets() const {
        std::vector<std::string> targets;
        for (const issuedCommand_t& command : Issued()) {
            // Each note also issues closeViewNotes, which has no target and is passed over here.
            if (command.args[0] == "recordViewNotes") {
                targets.push_back(command.args[1]);
            }
        }
        return targets;
    }
    int StoredCounter() const {
        const std::string bytes = TestHost().fileSystem.Contents("viewnotes/notenumber.dat");
        int value = 0;
        // The file holds the raw bytes of one int. Any other size gives 0, which cannot be
        // mistaken for a real counter because counting starts at 1000.
        if (bytes.size() == sizeof(value)) {
            std::memcpy(&value, bytes.data(), sizeof(value));
        }
        return value;
    }
};

TEST_F(SessionOwnMenus, TheIntroPlaysOnTheMenuWorldAndStartGameLeadsIntoPlay) {
    StartOnMap("testmap");
    subject->SetGUI(subject->introGui, nullptr);
    subject->DispatchCommand(subject->introGui, "play guisounds/intro ; play", true);
    EXPECT_EQ(MenuWorld()->played, std::vector<std::string>{"guisounds/intro"}) << "a trailing play has no sound";
    EXPECT_EQ(MenuWorld()->channels, std::vector<int>{-1});
    EXPECT_TRUE(GameWorld()->played.empty());
    EXPECT_EQ(subject->activeMenu, subject->introGui);

    // The world may have been cleared before, so the check is for one more clear and not for a
    // fixed number.
    const int clears = MenuWorld()->clears;
    subject->DispatchCommand(subject->introGui, "startGame", true);
    EXPECT_EQ(MenuWorld()->clears, clears + 1);
    EXPECT_EQ(subject->activeMenu, nullptr);
    EXPECT_EQ(sound.playing, GameWorld());
}

// The restart menu as the player meets it a second time: its cursor would still rest where the last click on
// Restart left it, and a click made while dying (the attack button is the mouse's) would restart at once.
TEST_F(SessionOwnMenus, TheRestartMenuOpensWithItsCursorOffItsButtons) {
    AddFile(sessionGui::RESTART,
            "windowDef Desktop { rect 0,0,640,480 menugui 1\n"
            "  windowDef Restart { rect 0,160,640,320 onAction { set \"cmd\" \"restart\" ; } } }\n");
    StartOnMap("testmap");
    zkSysEvent press{};
    press.type = SE_KEY;
    press.value = K_MOUSE1;
    press.value2 = 1;
    Die();
    // The point lies inside the Restart window, which covers y from 160 to 480 over the full
    // width, so the next click hits it.
    subject->restartGui->SetCursor(320.0f, 260.0f);
    subject->DeliverMenuEvent(&press);
    ASSERT_TRUE(Logged("game InitFromMap maps/testmap")) << "a click on Restart restarts";
    // The second death reopens the menu and empties the log, so the first restart cannot satisfy
    // or spoil the checks below.
    Die();
    EXPECT_FLOAT_EQ(subject->restartGui->CursorX(), sessionGui::RESTART_CURSOR_X);
    EXPECT_FLOAT_EQ(subject->restartGui->CursorY(), sessionGui::RESTART_CURSOR_Y);
    // The same press as before, but the cursor has been moved by opening the menu, so it no longer
    // lands on Restart.
    subject->DeliverMenuEvent(&press);
    EXPECT_FALSE(Logged("game InitFromMap maps/testmap")) << "the click the player made while dying restarted";
    EXPECT_EQ(subject->activeMenu, subject->restartGui);
}

TEST_F(SessionOwnMenus, TheRestartMenuPlaysOnTheGameWorld) {
    StartOnMap("testmap");
    Die();
    // The game world may already have played sounds, so only the growth by one is checked.
    const size_t before = GameWorld()->played.size();
    Restart("play guisounds/death");
    ASSERT_EQ(GameWorld()->played.size(), before + 1);
    EXPECT_EQ(GameWorld()->played.back(), "guisounds/death");
    EXPECT_EQ(GameWorld()->channels.back(), -1);
}

TEST_F(SessionOwnMenus, RestartLoadsTheMapsAutosaveOrStartsTheMapAfresh) {
    StartOnMap("testmap");
    // The change of map is what writes the autosave for "next" that the restart then loads.
    stubGame.commands = {"map next"};
    Advance(1);
    subject->Frame();
    ASSERT_TRUE(TestHost().fileSystem.HasFile("savegames/_3AutoSave__0_next.save"));
    Die();
    Restart("restart");
    EXPECT_TRUE(Logged("game InitFromSaveGame maps/next"));
    EXPECT_FALSE(Logged("game InitFromMap maps/next"));
    EXPECT_TRUE(subject->gameRunning);
    EXPECT_EQ(subject->activeMenu, nullptr) << "the restart menu closes with the map change";

    // With the file gone, the same command on the same map has to take the other path.
    TestHost().fileSystem.RemoveFile("savegames/_3AutoSave__0_next.save");
    Die();
    Restart("restart");
    EXPECT_TRUE(Logged("game InitFromMap maps/next")) << "without an autosave the map starts afresh";
    EXPECT_TRUE(subject->gameRunning);
}

TEST_F(SessionOwnMenus, LoadLastSaveTakesTheNewestSaveElseStartsTheMapAfresh) {
    StartOnMap("testmap");
    Die();
    Restart("loadlastsave");
    EXPECT_TRUE(Logged("game InitFromMap maps/testmap")) << "no save games";

    ASSERT_TRUE(subject->WriteSavedGame("newest", false));
    Die();
    // Entry 0 is the newest save. Names and folders are parallel lists, so each name needs a
    // folder entry, even an empty one.
    subject->saveGameNames.Append("newest");
    subject->saveGameNames.Append("older");
    subject->saveGameFolders.Append("");
    subject->saveGameFolders.Append("");
    Restart("loadlastsave");
    EXPECT_TRUE(Logged("game InitFromSaveGame maps/testmap"));
    EXPECT_FALSE(Logged("game InitFromMap maps/testmap"));

    Die();
    // The list now names a save that was never written. The failed load must end in a fresh map
    // and not leave the player without a game.
    subject->saveGameNames[0] = "vanished";
    Restart("loadlastsave");
    EXPECT_TRUE(Logged("game InitFromMap maps/testmap")) << "a save that cannot be loaded";
}

TEST_F(SessionOwnMenus, MainMenuOpensTheMainMenuWithoutTheIntro) {
    // This main menu sets a mark when it receives the noIntro event, which makes the event visible
    // as a state value.
    AddFile(sessionGui::MAIN_MENU,
            "windowDef Desktop { rect 0,0,640,480 menugui 1 onNamedEvent noIntro { set \"gui::skipped\" 1 ; } }\n");
    StartOnMap("testmap");
    Die();
    Restart("mainmenu");
    EXPECT_EQ(subject->activeMenu, subject->mainMenuGui);
    EXPECT_EQ(subject->mainMenuGui->GetStateInt("skipped"), 1);
}

TEST_F(SessionOwnMenus, ExecAppendsItsTextToRunAtTheNextBufferPass) {
    StartOnMap("testmap");
    Die();
    // The quoted text is one word, so its space does not split it. The second exec has no text and
    // must do no harm.
    Restart("exec \"set restartMenuProbe 5\" ; exec");
    EXPECT_STREQ(cvarSystem->GetString("restartMenuProbe"), "") << "not run at once";
    cmdSystem->ExecuteBufferedCommands();
    EXPECT_STREQ(cvarSystem->GetString("restartMenuProbe"), "5");
}

TEST_F(SessionOwnMenus, QuitLeavesTheMenuAndEndsTheProgramBeforeLaterWords) {
    StartOnMap("testmap");
    Die();
    // In the tests quitting throws, which unwinds out of the command loop before it reaches exec.
    EXPECT_THROW(Restart("quit ; exec \"set restartMenuProbe 1\""), zkTestFatalError);
    EXPECT_EQ(subject->activeMenu, nullptr);
    // exec only appends to the buffer, so the buffer has to be run before an unchanged cvar proves
    // that exec was not reached.
    cmdSystem->ExecuteBufferedCommands();
    EXPECT_STREQ(cvarSystem->GetString("restartMenuProbe"), "");
}

TEST_F(SessionOwnMenus, SaveWordsAreOfferedEveryWordFirstAndKeepWhatTheyTake) {
    // The replacement has to come before the start, and as a new object it needs the platform set
    // again.
    subject = std::make_unique<SaveWordSession>();
    subject->SetPlatform(&clock);
    StartOnMap("testmap");
    Die();
    Restart("saveGame restart ; mainmenu");
    const auto& offered = static_cast<SaveWordSession&>(*subject).offered;
    // "restart" is missing because it was taken together with "saveGame". The separator is offered
    // like any other word, and "mainmenu" is refused and then run by the menu.
    EXPECT_EQ(offered, (std::vector<std::string>{"saveGame", ";", "mainmenu"}));
    EXPECT_FALSE(Logged("game InitFromMap maps/testmap")) << "the word the save words took is not run";
    EXPECT_EQ(subject->activeMenu, subject->mainMenuGui);
}

TEST_F(SessionOwnMenus, TheGameOverGuiGoesToTheGameWhenItDrawsItAndCloseClosesIt) {
    StartOnMap("testmap");
    // If both were the same GUI, the test would exercise the main menu's handling instead.
    ASSERT_NE(subject->gameOverGui, subject->mainMenuGui);
    subject->SetGUI(subject->gameOverGui, nullptr);
    subject->gameOverGui->SetStateInt("gameDraw", 1);
    stubGame.guiAnswer = "ignored";
    log.clear();
    subject->DispatchCommand(subject->gameOverGui, "restart", true);
    EXPECT_EQ(stubGame.guiCommands, std::vector<std::string>{"restart"});
    EXPECT_FALSE(Logged("game InitFromMap maps/testmap")) << "no restart-menu word runs";
    EXPECT_EQ(subject->activeMenu, subject->gameOverGui);

    // Without the mark the session handles "close" itself, so the game's command count stays at 1.
    subject->gameOverGui->SetStateInt("gameDraw", 0);
    subject->DispatchCommand(subject->gameOverGui, "close", true);
    EXPECT_EQ(stubGame.guiCommands.size(), 1u);
    EXPECT_EQ(subject->activeMenu, nullptr);
}

TEST_F(SessionOwnMenus, ANoteWithoutARunningMapOnlyClosesTheNotesGui) {
    Start();
    subject->SetGUI(Notes(), nullptr);
    Notes()->SetStateString("note", "remark");
    Note();
    EXPECT_EQ(subject->activeMenu, nullptr);
    EXPECT_TRUE(Issued().empty());
    // The session returns before it tries the counter file, whose absence would cost waits.
    EXPECT_TRUE(clock.sleeps.empty());
}

TEST_F(SessionOwnMenus, AnyOtherCommandOnlyClosesTheNotesGui) {
    StartOnMap("testmap");
    subject->SetGUI(Notes(), nullptr);
    // The command has to be "note" alone; a further word makes it some other command.
    Note("note more");
    EXPECT_EQ(subject->activeMenu, nullptr);
    EXPECT_TRUE(Issued().empty());
}

TEST_F(SessionOwnMenus, APlainNoteIsRecordedUnderTheMapForThePlayerNameWithPrintingHeld) {
    StartOnMap("testmap");
    cvarSystem->SetString("ui_name", "Ann");
    // Set to false so that both the change during the note and the return to the old value can be
    // seen.
    cvarSystem->SetBool("con_noPrint", false);
    Notes()->SetStateString("note", "door clips");
    subject->SetGUI(Notes(), nullptr);
    const int framesBefore = render.frames;
    // Upper case shows that the command is matched without regard to case.
    Note("NOTE");
    ASSERT_EQ(Issued().size(), 2u);
    EXPECT_EQ(Issued()[0].args, (std::vector<std::string>{"recordViewNotes", "viewnotes/maps/testmap/Ann", "",
                                                           "door clips"}));
    EXPECT_TRUE(Issued()[0].noPrint);
    EXPECT_EQ(Issued()[1].args, std::vector<std::string>{"closeViewNotes"});
    EXPECT_FALSE(cvarSystem->GetBool("con_noPrint")) << "restored afterwards";
    EXPECT_GT(render.frames, framesBefore) << "the screen is redrawn after the note";
    EXPECT_EQ(subject->activeMenu, nullptr);

    Notes()->SetStateString("notefile", "doors");
    Note();
    EXPECT_EQ(Targets().back(), "viewnotes/maps/testmap/doors") << "the GUI's file name wins";
}

TEST_F(SessionOwnMenus, AnExtendedNoteIsRecordedOncePerSelectedPerson) {
    AddFile("def/notes.def", "entityDef testmap { \"devname\" \"TestDev\" }\n");
    // The definition file is added after the fixture's setup, so the declarations are loaded again
    // to take it in.
    RestartDecls();
    StartOnMap("testmap");
    Notes()->SetStateString("notefile", "view");
    Notes()->SetStateString("extended", "1");
    // Severity 1 selects the WishList folder; the next test uses 2 and gets MustFix.
    Notes()->SetStateString("severity", "1");
    Notes()->SetStateString("person_numsel", "3");
    // The person_sel values are row numbers into person_item. The selection 2, 0, 5 gives Cy, Bo
    // and, as row 5 has no name, Nobody, in the order of selection.
    Notes()->SetStateString("person_sel_0", "2");
    Notes()->SetStateString("person_sel_1", "0");
    Notes()->SetStateString("person_sel_2", "5");
    Notes()->SetStateString("person_item_0", "Bo");
    Notes()->SetStateString("person_item_2", "Cy");
    Note();
    EXPECT_EQ(Targets(), (std::vector<std::string>{"viewnotes/WishList_Viewnotes/TestDev/Cy/view",
                                                   "viewnotes/WishList_Viewnotes/TestDev/Bo/view",
                                                   "viewnotes/WishList_Viewnotes/TestDev/Nobody/view"}));
}

TEST_F(SessionOwnMenus, AnExtendedNoteForNobodyIsRecordedOnceUnderTheMapName) {
    StartOnMap("testmap");
    Notes()->SetStateString("notefile", "view");
    Notes()->SetStateString("extended", "1");
    Notes()->SetStateString("severity", "2");
    // An empty selection must still give one note instead of a loop that runs zero times.
    Notes()->SetStateString("person_numsel", "0");
    Note();
    EXPECT_EQ(Targets(), std::vector<std::string>{"viewnotes/MustFix_Viewnotes/testmap/Nobody/view"});
}

TEST_F(SessionOwnMenus, TheNoteCounterStartsAt1000AfterTenWaitsAndCountsEachNote) {
    StartOnMap("testmap");
    Notes()->SetStateString("notefile", "view");
    Note();
    EXPECT_EQ(clock.sleeps, std::vector<int>(10, 500)) << "the missing counter file is tried ten times";
    // The first note takes 1000 and the file keeps the number for the next one.
    EXPECT_EQ(StoredCounter(), 1001);

    clock.sleeps.clear();
    Note();
    EXPECT_TRUE(clock.sleeps.empty());
    EXPECT_EQ(StoredCounter(), 1002);
}

TEST_F(SessionOwnMenus, GuiTextThatCouldAddCommandsRefusesTheNote) {
    StartOnMap("testmap");
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {
        {"note", "fine\" ; quit ; \""}, {"note", "a;b"},        {"note", "line\nquit"}, {"note", "line\rquit"},
        {"notefile", "x\""},            {"notefile", "x;quit"}, {"person_item_0", "Bo;quit"},
    };
    // Each value holds a character that ends a quoted argument or starts a new command, which
    // would change the command line the note is put into.
    for (const Case& c : cases) {
        Issued().clear();
        for (const char* key : {"note", "notefile", "person_item_0"}) {
            // Resets all three keys, so the value set below is the only unusual one in its case.
            Notes()->SetStateString(key, "plain");
        }
        // The person's name becomes part of the target only for an extended note with a selection,
        // so both are set for all cases.
        Notes()->SetStateString("extended", "1");
        Notes()->SetStateString("person_numsel", "1");
        Notes()->SetStateString("person_sel_0", "0");
        Notes()->SetStateString(c.key, c.value);
        Note();
        EXPECT_TRUE(Issued().empty()) << c.key << " = " << c.value;
        // The missing counter file shows that the note is refused before a number is taken.
        EXPECT_FALSE(TestHost().fileSystem.HasFile("viewnotes/notenumber.dat")) << c.value;
    }
    // The last case changed only this key, so now all three are plain. The same setup then records
    // a note, which shows that the refusals came from the text alone.
    Notes()->SetStateString("person_item_0", "plain");
    Note();
    EXPECT_EQ(Targets(), std::vector<std::string>{"viewnotes/MustFix_Viewnotes/testmap/plain/plain"});
}

}  // namespace
