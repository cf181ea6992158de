// Menus and message boxes: the active menu, routing of command texts,
// waiting boxes answered by their buttons, and the download progress box.

#include <climits>
#include <iterator>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "framework/FileSystem.h"
#include "sys/events/SysEvent.h"
#include "framework/input/KeyInput.h"
#include "framework/input/KeyNumbers.h"
#include "tests/framework/session/SessionFixture.h"

namespace {

// Most tests here follow one pattern. A call with the wait argument set blocks inside MessageBox
// and runs modal frames, so a test sets testCommon.onModalFrame beforehand and clicks from within
// that hook. A call without waiting returns null at once and leaves the box up, so the test clicks
// or closes it afterwards. Both ways are then checked through activeMenu, coveredMenuGui,
// messageBoxOpen and the state values left in messageBoxGui.
class SessionMenu : public SessionTest {
protected:
    void TearDown() override {
        // One test turns this cvar on. Resetting it here rather than at the end of that test also
        // covers a run that an ASSERT cuts short, so later tests do not have their boxes refused.
        cvarSystem->SetInteger("net_serverDedicated", 0);
        SessionTest::TearDown();
    }
    // Answers a waiting box with the command on the given modal frame.
    void AnswerOnFrame(int frame, const char* command) {
        // The count restarts so that the frame number means a frame of the next box, even when the
        // test has already run other boxes.
        testCommon.modalFrames = 0;
        // The hook runs after this function has returned, so frame and command are captured by
        // value. Only the pointer is copied, so the text must live until the box is answered;
        // string literals do.
        testCommon.onModalFrame = [this, frame, command](int current) {
            if (current == frame) {
                subject->HandleMsgCommands(command);
            }
        };
    }
    // Returns a copy, so a value collected on one frame stays as it was when the box rewrites the
    // key on the next. It also works after the box has closed, because the GUI keeps its state.
    std::string State(const char* key) { return subject->messageBoxGui->GetStateString(key); }
};

TEST_F(SessionMenu, AWaitingBoxAnswersWithTheChosenButtonsReply) {
    Start();
    struct Case {
        const char* name;
        const char* answer;
        const char* cancel;
        // An empty string and null are different results: "right" without a cancel text still
        // counts as an answer and gives "", while "stop" ends the wait with null.
        const char* expected;  // null: no answer
    } cases[] = {
        {"left fires", "left", "undo", "do it"},
        {"right cancels", "right", "undo", "undo"},
        {"right without a cancel text", "right", nullptr, ""},
        {"closed without a button", "stop", "undo", nullptr},
    };
    for (const Case& c : cases) {
        // Gives every case the same menu to cover, so that its return can be checked after the box
        // closes.
        subject->SetGUI(subject->restartGui, nullptr);
        // Frame 2 is the earliest frame on which a click counts, since the box drops clicks made
        // on its first frame.
        AnswerOnFrame(2, c.answer);
        const char* result = subject->MessageBox(MSGBOX_YES_NO, "sure?", "Question", true, "do it", c.cancel, false);
        if (c.expected == nullptr) {
            EXPECT_EQ(result, nullptr) << c.name;
        } else {
            ASSERT_NE(result, nullptr) << c.name;
            EXPECT_STREQ(result, c.expected) << c.name;
        }
        EXPECT_EQ(subject->activeMenu, subject->restartGui) << c.name << ": the covered menu is back";
        EXPECT_EQ(subject->coveredMenuGui, nullptr) << c.name;
    }
    // Each case opens the same kind of box, so checking the state left by the last one is enough.
    EXPECT_EQ(State("left"), "#str_04341");
    EXPECT_EQ(State("visible_mid"), "0");
    EXPECT_EQ(State("visible_right"), "1");
    EXPECT_EQ(State("message"), "sure?");
}

TEST_F(SessionMenu, TheClickOfTheFirstModalFrameIsIgnored) {
    Start();
    // The two frames send different buttons, so the result tells which click counted. Had the
    // first one been taken, the result would be "fire" after one frame instead of "cancel" after
    // two.
    testCommon.onModalFrame = [this](int frame) {
        subject->HandleMsgCommands(frame == 1 ? "left" : "right");
    };
    const char* result = subject->MessageBox(MSGBOX_OK_CANCEL, "m", "t", true, "fire", "cancel", false);
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result, "cancel");
    EXPECT_TRUE(PrintedText("MessageBox HandleMsgCommands 1st frame ignore"));
    EXPECT_EQ(testCommon.modalFrames, 2);
}

TEST_F(SessionMenu, AnErrorInTheFirstModalFrameLeavesTheNextBoxAnswerable) {
    Start();
    subject->SetGUI(subject->mainMenuGui, nullptr);
    // The error path stops the session and unwinds to the main loop, which
    // shows the error in a box over the main menu.
    testCommon.onModalFrame = [this](int) {
        // The throw leaves MessageBox during its first modal frame, so the code after the wait
        // never runs. Whatever marks that first frame must therefore not survive into the next
        // box.
        subject->Stop();
        testCommon.Error("lost the server");
    };
    EXPECT_THROW(subject->MessageBox(MSGBOX_YES_NO, "sure?", "t", true, "yes", "no", true), zkException);
    // Removes the throwing hook so that no later modal frame raises the error again.
    testCommon.onModalFrame = nullptr;
    subject->StartMenu(false);
    // This box does not wait, so null only means that it is up, not that it went unanswered.
    EXPECT_EQ(subject->MessageBox(MSGBOX_OK, "lost the server", "Error", false, "", nullptr, false), nullptr);
    ASSERT_EQ(subject->activeMenu, subject->messageBoxGui);
    // Drops the text printed so far, so the check below sees only what the next click prints.
    testCommon.Clear();

    // No modal frame has run for this box. The click must count all the same, which it would not
    // if the first-frame mark of the interrupted box were still set.
    subject->HandleMsgCommands("mid");
    EXPECT_FALSE(PrintedText("1st frame ignore"));
    EXPECT_EQ(subject->activeMenu, subject->mainMenuGui) << "the OK button takes the error box away";
    EXPECT_FALSE(subject->messageBoxOpen);
}

TEST_F(SessionMenu, EachBoxTypeSetsItsButtonsAndPanel) {
    Start();
    // The order matters: each entry is compared with the value at the same index in a case's
    // expected list.
    const char* const buttons[] = {"mid", "left", "right", "visible_mid", "visible_left", "visible_right"};
    struct Case {
        int type;
        std::vector<std::string> expected;  // the buttons' values; "kept": left as they were
        const char* box;                    // visible_msgbox
        const char* wait;                   // visible_waitbox
    } cases[] = {
        {MSGBOX_OK, {"#str_04339", "kept", "kept", "1", "0", "0"}, "1", "0"},
        {MSGBOX_CANCEL, {"#str_04340", "kept", "kept", "1", "0", "0"}, "1", "0"},
        {MSGBOX_OK_CANCEL, {"kept", "#str_04339", "#str_04340", "0", "1", "1"}, "1", "0"},
        {MSGBOX_YES_NO, {"kept", "#str_04341", "#str_04342", "0", "1", "1"}, "1", "0"},
        {MSGBOX_NO_BUTTONS, {"", "kept", "kept", "0", "0", "0"}, "1", "0"},
        {MSGBOX_WAIT, {"kept", "kept", "kept", "kept", "kept", "kept"}, "0", "1"},
        {5, {"kept", "kept", "kept", "kept", "kept", "kept"}, "1", "0"},
    };
    for (const Case& c : cases) {
        subject->SetGUI(subject->mainMenuGui, nullptr);
        for (const char* button : buttons) {
            // The marker tells a button the box left alone from one it set to an empty text.
            // MSGBOX_NO_BUTTONS, for example, empties "mid" but leaves "left" at "kept".
            subject->messageBoxGui->SetStateString(button, "kept");
        }
        // Starts at "1" so that the "0" expected below must have been written by the box.
        subject->messageBoxGui->SetStateString("visible_entry", "1");
        testCommon.Clear();
        // The cast lets the table include 5, a type the box does not know. Such a box prints a
        // warning but still opens, with the normal panel and untouched buttons. The null title
        // must come out as an empty text.
        EXPECT_EQ(subject->MessageBox(static_cast<messageBoxType_t>(c.type), "m", nullptr, false, nullptr, nullptr,
                                      false),
                  nullptr);
        ASSERT_EQ(subject->activeMenu, subject->messageBoxGui) << c.type;
        for (size_t i = 0; i < std::size(buttons); i++) {
            EXPECT_EQ(State(buttons[i]), c.expected[i]) << c.type << " " << buttons[i];
        }
        EXPECT_EQ(State("visible_msgbox"), c.box) << c.type;
        EXPECT_EQ(State("visible_waitbox"), c.wait) << c.type;
        EXPECT_EQ(State("visible_entry"), "0") << c.type;
        EXPECT_EQ(State("title"), "") << c.type;
        // Comparing the two truth values checks both directions: type 5 prints the warning and the
        // other types do not.
        EXPECT_EQ(PrintedText("zkSessionLocal::MessageBox: unknown msg box type"), c.type == 5) << c.type;
        subject->CloseMessageBox();
        EXPECT_EQ(subject->activeMenu, subject->mainMenuGui) << c.type;
    }
}

TEST_F(SessionMenu, TheMainMenuPausesTheGameAndPlaysItsMusicUntilThePlayerLeavesIt) {
    Start();
    // The static casts are unchecked and rely on the fixture giving the session sound worlds of
    // the recording type.
    auto* gameSounds = static_cast<RecordingSoundWorld*>(subject->gameSoundWorld);
    auto* menuSounds = static_cast<RecordingSoundWorld*>(subject->uiSoundWorld);
    // The menu has to be closed first, because StartMenu leaves an open main menu as it is. The
    // lines after it set the opposite of each expected value, so every check below proves a change
    // made by StartMenu.
    subject->ExitMenu();
    menuSounds->paused = true;
    sound.muted = true;
    fakeConsole.active = true;
    subject->StartMenu(true);
    EXPECT_EQ(subject->activeMenu, subject->mainMenuGui);
    EXPECT_TRUE(gameSounds->paused);
    EXPECT_FALSE(menuSounds->paused);
    EXPECT_FALSE(sound.muted);
    EXPECT_EQ(sound.playing, subject->uiSoundWorld);
    EXPECT_EQ(menuSounds->played, std::vector<std::string>{"guisounds_menu_music"});
    EXPECT_EQ(menuSounds->channels, std::vector<int>{3});
    EXPECT_EQ(subject->mainMenuGui->GetStateString("game_list"), std::string("#str_07212")) << "no expansion pack";
    EXPECT_FALSE(fakeConsole.active);

    subject->StartMenu(false);
    EXPECT_EQ(menuSounds->played.size(), 1u) << "an open main menu is left as it is";

    // Leaving the menu has to undo both halves of opening it: the game world runs again and
    // becomes the one that is heard.
    subject->ExitMenu();
    EXPECT_EQ(subject->activeMenu, nullptr);
    EXPECT_FALSE(gameSounds->paused);
    EXPECT_EQ(sound.playing, subject->gameSoundWorld);
}

TEST_F(SessionMenu, AWaitEndsWithoutAnAnswerWhenAMenuChangeTakesTheBoxAway) {
    Start();
    // Upper bound for a wait that does not end by itself. It is far above the expected 2 frames,
    // so reaching it shows up as a wrong frame count.
    constexpr int GIVE_UP_FRAME = 20;
    struct Case {
        const char* name;
        bool exitMenu;  // else SetGUI to the restart menu
    } cases[] = {{"SetGUI", false}, {"ExitMenu", true}};
    for (const Case& c : cases) {
        // The covered menu differs from the one SetGUI switches to, so a wrongly restored main
        // menu would be noticed.
        subject->SetGUI(subject->mainMenuGui, nullptr);
        testCommon.modalFrames = 0;
        testCommon.onModalFrame = [this, &c](int frame) {
            if (frame == 2) {
                if (c.exitMenu) {
                    subject->ExitMenu();
                } else {
                    subject->SetGUI(subject->restartGui, nullptr);
                }
            }
            if (frame == GIVE_UP_FRAME) {
                subject->messageBoxOpen = false;  // keeps a failing run from waiting forever
            }
        };
        // Null is expected rather than "no": a box that is taken away was not cancelled by the
        // player.
        const char* result = subject->MessageBox(MSGBOX_YES_NO, "sure?", "t", true, "yes", "no", false);
        EXPECT_EQ(result, nullptr) << c.name;
        EXPECT_EQ(testCommon.modalFrames, 2) << c.name << ": the wait ends on the frame that took the box away";
        EXPECT_FALSE(subject->messageBoxOpen) << c.name;
        // The menu change wins over the covered menu. After SetGUI the restart menu stays, after
        // ExitMenu there is none, and in neither case does the main menu return.
        EXPECT_EQ(subject->activeMenu, c.exitMenu ? nullptr : subject->restartGui) << c.name;
        EXPECT_EQ(subject->coveredMenuGui, nullptr) << c.name;
        testCommon.onModalFrame = nullptr;
        // The next box opens and is answered as usual.
        AnswerOnFrame(2, "left");
        const char* next = subject->MessageBox(MSGBOX_YES_NO, "again?", "t", true, "yes", "no", false);
        ASSERT_NE(next, nullptr) << c.name;
        EXPECT_STREQ(next, "yes") << c.name;
    }
}

TEST_F(SessionMenu, APromptAnswersWithTheEnteredText) {
    Start();
    testCommon.onModalFrame = [this](int frame) {
        if (frame == 2) {
            // The text must be in place before the click, because the reply is taken from this
            // key. The box gets no reply texts of its own, so "typed" can only come from here.
            subject->messageBoxGui->SetStateString("str_entry", "typed");
            subject->HandleMsgCommands("left");
        }
    };
    const char* result = subject->MessageBox(MSGBOX_PROMPT, "name?", "t", true, nullptr, nullptr, false);
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result, "typed");
    EXPECT_EQ(State("visible_entry"), "1");
}

TEST_F(SessionMenu, BoxesAreRefusedWhenOneIsUpOrOnADedicatedServer) {
    Start();
    subject->SetGUI(subject->mainMenuGui, nullptr);
    EXPECT_EQ(subject->MessageBox(MSGBOX_OK, "first", "t", false, nullptr, nullptr, false), nullptr);
    EXPECT_EQ(subject->activeMenu, subject->messageBoxGui);
    // This call asks to wait, yet it must return before any modal frame runs. The zero frame count
    // below shows that the refusal comes before the wait.
    EXPECT_EQ(subject->MessageBox(MSGBOX_OK, "second", "t", true, nullptr, nullptr, false), nullptr);
    EXPECT_TRUE(PrintedText("message box sanity check: recursed"));
    EXPECT_EQ(State("message"), "first");
    EXPECT_EQ(testCommon.modalFrames, 0);

    subject->CloseMessageBox();
    EXPECT_EQ(subject->activeMenu, subject->mainMenuGui);
    // The first box was closed above, so this refusal is due to the server setting and not to a
    // box being up.
    cvarSystem->SetInteger("net_serverDedicated", 1);
    EXPECT_EQ(subject->MessageBox(MSGBOX_OK, "third", "t", true, nullptr, nullptr, false), nullptr);
    EXPECT_TRUE(PrintedText("message box sanity check: not compatible with dedicated server"));
    EXPECT_EQ(subject->activeMenu, subject->mainMenuGui);
}

TEST_F(SessionMenu, ABoxUpInPlayRefusesASecondOneAndOneClickClosesIt) {
    Start();
    // With no menu to cover, coveredMenuGui is null even while the box is up. It therefore cannot
    // serve as the sign that a box is open; messageBoxOpen has to.
    subject->SetGUI(nullptr, nullptr);
    EXPECT_EQ(subject->MessageBox(MSGBOX_OK, "first", "t", false, nullptr, nullptr, false), nullptr);
    ASSERT_EQ(subject->activeMenu, subject->messageBoxGui);
    EXPECT_EQ(subject->MessageBox(MSGBOX_OK, "second", "t", false, nullptr, nullptr, false), nullptr);
    EXPECT_TRUE(PrintedText("message box sanity check: recursed"));
    EXPECT_EQ(State("message"), "first");
    EXPECT_EQ(subject->coveredMenuGui, nullptr);

    // Had the second box been let in, it would have covered the first, and one click would bring
    // the first back instead of leaving no menu.
    subject->HandleMsgCommands("mid");
    EXPECT_EQ(subject->activeMenu, nullptr) << "one click takes the only box away";
    EXPECT_FALSE(subject->messageBoxOpen);
    EXPECT_EQ(subject->MessageBox(MSGBOX_OK, "third", "t", false, nullptr, nullptr, false), nullptr);
    EXPECT_EQ(State("message"), "third");
    subject->CloseMessageBox();
}

TEST_F(SessionMenu, CloseEndsOwnMenusButTheMainMenuHandlesItItself) {
    Start();
    subject->SetGUI(subject->restartGui, nullptr);
    // The words after "close" check that it takes effect as one word of a longer command text.
    subject->DispatchCommand(subject->restartGui, "close ; other", true);
    EXPECT_EQ(subject->activeMenu, nullptr);

    subject->StartMenu(false);
    subject->DispatchCommand(subject->mainMenuGui, "close", true);
    EXPECT_EQ(subject->activeMenu, subject->mainMenuGui);
}

TEST_F(SessionMenu, CommandsOfAGameDrawnMenuGoToTheGame) {
    StartOnMap("testmap");
    AddFile("guis/inventory.gui", PLAIN_GUI);
    zkUserInterface* gameMenu = userInterfaceManager->FindGui("guis/inventory.gui", true, false, true);
    // "sound ..." answers are run as the main menu's sound words (here: turning OpenAL on); opening the main
    // menu refreshes its sound settings, which turns OpenAL on too.
    struct Case {
        // What the game returns for a menu command. Null closes the menu, "main" opens the main
        // menu, and other texts leave the menu up.
        const char* answer;
        bool menuStays;
        bool mainMenu;
        bool soundWords;
        bool openAL;
    } cases[] = {{nullptr, false, false, false, false},
                 {"main", false, true, false, true},
                 {"ignored", true, false, false, false},
                 {"sound system", true, false, true, true},
                 {"soundsystem", true, false, false, false}};
    for (const Case& c : cases) {
        subject->SetGUI(nullptr, nullptr);
        subject->activeMenu = gameMenu;
        // This state value marks the menu as drawn by the game, which makes DispatchCommand hand
        // its commands to the game.
        gameMenu->SetStateInt("gameDraw", 1);
        stubGame.guiAnswer = c.answer;
        // An earlier case may have turned this on, so each case starts from off.
        cvarSystem->SetBool("s_useOpenAL", false);
        subject->DispatchCommand(gameMenu, "use item", false);
        // Only the last command is compared. For "sound system" the game first gets "use item" and
        // then "sound", when the session runs its answer as words. "soundsystem" is a single
        // different word, so nothing follows "use item".
        EXPECT_EQ(stubGame.guiCommands.back(), c.soundWords ? "sound" : "use item") << "the game sees the word too";
        EXPECT_EQ(cvarSystem->GetBool("s_useOpenAL"), c.openAL) << (c.answer ? c.answer : "null");
        if (c.mainMenu) {
            EXPECT_EQ(subject->activeMenu, subject->mainMenuGui);
        } else {
            EXPECT_EQ(subject->activeMenu, c.menuStays ? gameMenu : nullptr) << (c.answer ? c.answer : "null");
        }
    }
    gameMenu->SetStateInt("gameDraw", 0);
}

TEST_F(SessionMenu, MenusBlockPlayInputAndFunctionKeysKeepTheirBindings) {
    Start();
    subject->StartMenu(false);
    subject->RunMenuEvents();
    EXPECT_TRUE(commands.inputBlocked);
    keyInput->Init();
    // The key is four past F1. A menu is open when it is pressed, so the cvar changes only if the
    // binding still runs in spite of the blocked input.
    keyInput->BindKey(K_F1 + 4, "set sessionTestKey 1");
    zkSysEvent press{};
    press.type = SE_KEY;
    press.value = K_F1 + 4;
    press.value2 = 1;
    EXPECT_TRUE(subject->ProcessEvent(&press));
    Run("");
    EXPECT_EQ(cvarSystem->GetInteger("sessionTestKey"), 1);
    keyInput->Shutdown();
    subject->ExitMenu();
    // The flag is checked after another event pass, as it was when the menu opened.
    subject->RunMenuEvents();
    EXPECT_FALSE(commands.inputBlocked);
}

class SessionDownload : public SessionMenu {
protected:
    // Runs the progress box; each modal frame applies the next step (elapsed
    // milliseconds and bytes received) and the download completes after the last.
    struct Step {
        // Counted from the call of Messages, not from the step before.
        int elapsedMs;
        int received;
        // 0 means that the total size is unknown.
        int expected;
    };
    // Frame n first stores the text shown for step n-1 and then applies step n. Three steps
    // therefore take four frames and give three messages, the last one stored on the frame that
    // completes the download.
    std::vector<std::string> Messages(const std::vector<Step>& steps, std::vector<std::string>* progress) {
        zkBackgroundDownload download;
        std::vector<std::string> messages;
        const int start = clock.ms;
        // The hook refers to locals of this function and must not run after it returns. A test
        // that opens another waiting box afterwards has to set its own hook first.
        testCommon.onModalFrame = [&](int frame) {
            // On the first frame no step has been applied yet, so there is nothing to store.
            if (frame > 1) {
                messages.push_back(State("message"));
                progress->push_back(State("progress"));
            }
            if (frame > static_cast<int>(steps.size())) {
                download.completed = true;
                return;
            }
            clock.ms = start + steps[frame - 1].elapsedMs;
            download.bytesReceived = steps[frame - 1].received;
            download.bytesExpected = steps[frame - 1].expected;
        };
        subject->ShowDownloadProgress(&download, "Downloading", 0, 100);
        return messages;
    }
};

TEST_F(SessionDownload, ProgressShowsSizesRateAndRemainingTime) {
    Start();
    std::vector<std::string> progress;
    // In the last step about half of INT_MAX has arrived in 4 seconds, so the other half needs
    // another 4. The share is just under one half, which gives 49 on the scale of 0 to 100 after
    // cutting the fraction. Multiplying the byte count by 100 as an int would overflow.
    const auto messages = Messages({{1000, 0, 0}, {3000, 0, INT_MAX}, {4000, INT_MAX / 2, INT_MAX}}, &progress);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].find("sec"), std::string::npos) << messages[0];
    EXPECT_EQ(messages[1].find("inf"), std::string::npos) << "no estimate before the first byte: " << messages[1];
    EXPECT_NE(messages[1].find("-- sec"), std::string::npos) << messages[1];
    EXPECT_NE(messages[2].find("4 sec"), std::string::npos) << messages[2];
    EXPECT_EQ(progress[2], "49") << "large sizes do not overflow";
    EXPECT_EQ(subject->activeMenu, nullptr);
}

TEST_F(SessionDownload, AnUnknownSizeShowsBytesAndTheRateAfterTwoSeconds) {
    Start();
    std::vector<std::string> progress;
    // 1999 ms is just short of the two seconds and must show no rate. At 4000 ms the 8192 bytes
    // give a rate of 2048 per second. Progress stays at 0 because there is no total to divide by.
    const auto messages = Messages({{1000, 2048, 0}, {1999, 4096, 0}, {4000, 8192, 0}}, &progress);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].find(" - "), std::string::npos) << messages[0];
    EXPECT_EQ(messages[1].find(" - "), std::string::npos) << messages[1];
    EXPECT_NE(messages[2].find(" - "), std::string::npos) << messages[2];
    EXPECT_EQ(progress[2], "0");
}

TEST_F(SessionDownload, CancelAsksTheDownloadToAbort) {
    Start();
    zkBackgroundDownload download;
    download.bytesExpected = 100;
    testCommon.onModalFrame = [&](int frame) {
        if (frame == 2) {
            subject->HandleMsgCommands("mid");
        }
        // The download finishes two frames after the click, so a box that closed on Cancel itself
        // would give a smaller frame count.
        if (frame == 4) {
            download.completed = true;
        }
    };
    subject->ShowDownloadProgress(&download, "Downloading", 0, 100);
    EXPECT_EQ(download.status, 3);
    EXPECT_EQ(State("title"), "Aborting..");
    EXPECT_EQ(testCommon.modalFrames, 4) << "the box waits for the download to stop";
    EXPECT_EQ(subject->coveredMenuGui, nullptr);
}

// SetGUI takes a plain function as the handler, which cannot capture a test's locals, so the
// record lives here. It outlasts a test and has to be cleared before use.
std::vector<std::string> handledCommands;

const char* RecordCommand(const char* command) {
    handledCommands.emplace_back(command);
    return "";
}

TEST_F(SessionDownload, CancelSendsNoReplyLeftFromAnEarlierBox) {
    Start();
    AddFile("guis/servermenu.gui", PLAIN_GUI);
    zkUserInterface* menu = userInterfaceManager->FindGui("guis/servermenu.gui", true, false, true);
    subject->SetGUI(menu, RecordCommand);
    // A password prompt answered earlier keeps the typed text as its reply.
    testCommon.onModalFrame = [this](int frame) {
        // The typed word looks like a command on purpose: if it reached the menu's handler later,
        // it would show up in the record.
        if (frame == 2) {
            subject->messageBoxGui->SetStateString("str_entry", "disconnect");
            subject->HandleMsgCommands("left");
        }
    };
    ASSERT_NE(subject->MessageBox(MSGBOX_PROMPT, "password?", "t", true, "passprompt_ok", nullptr, false), nullptr);
    // Drops what the prompt itself sent, so only commands from the progress box remain to be
    // checked.
    handledCommands.clear();

    zkBackgroundDownload download;
    download.bytesExpected = 100;
    // Without the reset the count would go on from the prompt's two frames. The hook would then
    // start at 3, finish the download at once and never click Cancel.
    testCommon.modalFrames = 0;
    testCommon.onModalFrame = [&](int frame) {
        if (frame == 2) {
            subject->HandleMsgCommands("mid");
        }
        if (frame == 3) {
            download.completed = true;
        }
    };
    subject->ShowDownloadProgress(&download, "Downloading", 0, 100);
    EXPECT_EQ(download.status, 3);
    // Empty commands are accepted, and so is none at all; only leftover text fails.
    for (const std::string& command : handledCommands) {
        EXPECT_EQ(command, "") << "Cancel passed on an earlier box's reply";
    }
    EXPECT_EQ(subject->activeMenu, menu);
}

}  // namespace
