// The menu half of the session: which GUI is the active menu, feeding it
// events, routing the command texts it returns (never console text from a
// GUI of a pack fetched from a server), and the modal message box with its
// download-progress variant.

#include <cstdint>

#include "baselib/text/CmdArgs.h"
#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "framework/Game.h"
#include "framework/console/Console.h"
#include "sys/events/SysEvent.h"
#include "framework/input/KeyInput.h"
#include "framework/input/KeyNumbers.h"
#include "framework/input/UsercmdGen.h"
#include "engine/session/SessionGuiNames.h"
#include "engine/session/SessionLocal.h"
#include "engine/session/SessionText.h"
#include "sound/SoundSystem.h"
#include "sound/SoundWorld.h"
#include "ui/UserInterface.h"
#include "ui/UserInterfaceLocal.h"

namespace {

constexpr int MENU_MUSIC_CHANNEL = 3;
constexpr float MESSAGE_BOX_CURSOR_X = 325.0f;
constexpr float MESSAGE_BOX_CURSOR_Y = 290.0f;
constexpr int INPUT_BLOCK_MENU = 0;
// Until 2000 ms have passed no speed or remaining time is shown, because a few bytes over a very
// short time give a meaningless figure. The rate is divided by the elapsed time only beyond this
// limit, so that divisor is never zero.
constexpr int RATE_DELAY_MS = 2000;
constexpr int MEASURE_SIZE = 0;
constexpr int MEASURE_BANDWIDTH = 1;

// Menu words that hand their argument to the console: "exec" runs it now,
// "bind" whenever the key is pressed.
constexpr const char* CONSOLE_TEXT_WORDS[] = {"exec", "bind"};

// The origin is known only to the zkUserInterfaceLocal implementation. A null GUI or another
// implementation fails the cast and counts as not downloaded.
bool IsFromDownloadedPack(const zkUserInterface* gui) {
    const auto* local = dynamic_cast<const zkUserInterfaceLocal*>(gui);
    return local != nullptr && local->IsFromDownloadedPack();
}

// A GUI read from a pack fetched from a server may use the menus' own words
// but never have console text run: its command text is refused whole, with
// one printed line, when any of its words hands text to the console.
bool RefusedFromDownloadedPack(const zkUserInterface* gui, const char* command) {
    if (!IsFromDownloadedPack(gui)) {
        return false;
    }
    const zkCmdArgs args(command, false);
    // Every word is compared, not just the first, because one command text can hold several
    // commands: a harmless word in front must not carry an "exec" through behind it. A console
    // word that is merely an argument gets the text refused too.
    for (int i = 0; i < args.Argc(); i++) {
        for (const char* word : CONSOLE_TEXT_WORDS) {
            if (SameWord(args.Argv(i), word)) {
                common->Printf("GUI %s comes from a downloaded pack: \"%s\" refused\n", gui->Name(), command);
                return true;
            }
        }
    }
    return false;
}

// The first word of a command text.
zkStr FirstWord(const char* command) {
    // The word is returned as a zkStr of its own because args is destroyed on return, and a
    // pointer into it would dangle.
    const zkCmdArgs args(command, false);
    return args.Argv(0);
}

zkStr WithUnit(const char* format, double value, int measure) {
    zkStr text;
    text.FormatWithUnit(format, static_cast<float>(value), measure);
    return text;
}

}  // namespace

// Makes gui the active menu and brings it to life, or with null just leaves no menu active. The
// handler is replaced in both cases, so one given for an earlier menu does not outlive it. Opening
// a menu over a message box abandons the box: a MessageBox call still waiting sees that the active
// menu is no longer the box and returns null.
void zkSessionLocal::SetGUI(zkUserInterface* gui, menuCommandHandler_t handler) {
    activeMenu = gui;
    menuCommandHandler = handler;
    if (coveredMenuGui != nullptr) {
        common->DeveloperPrintf("zkSessionLocal::SetGUI: cleared an active message box\n");
        coveredMenuGui = nullptr;
    }
    if (gui == nullptr) {
        return;
    }
    // The save list is written into activeMenu, so this must come after the assignment above. The
    // main menu also gets its full state, while the restart menu needs only the saves.
    if (gui == mainMenuGui) {
        UpdateSaveGameList();
        UpdateMainMenuState();
    } else if (gui == restartGui) {
        UpdateSaveGameList();
    }
    // An empty event is handled first, then the GUI is activated, then its startup script runs,
    // all after the state was filled in, so they can already read it. The command text returned by
    // this HandleEvent is dropped.
    const zkSysEvent none{};
    gui->HandleEvent(&none, FrameMsec(), nullptr);
    gui->Activate(true, FrameMsec());
    gui->RunOnStartup();
}

// Opens the main menu with its sound and music, and does nothing if it is already the active menu.
// When a message box lies over the main menu, the box is the active menu, so the call goes on and
// SetGUI drops the box.
void zkSessionLocal::StartMenu(bool playIntro) {
    if (activeMenu != nullptr && activeMenu == mainMenuGui) {
        return;
    }
    // A running demo is ended first, since playback does not continue behind the menu.
    if (demoReader != nullptr) {
        EndCurrentGame();
    }
    // Game sound is paused and menu sound resumed; ExitMenu turns the game sound back on. Both
    // checks look at the current state first, so a world that is already paused or running is not
    // switched twice.
    if (gameSoundWorld != nullptr && !gameSoundWorld->IsPaused()) {
        gameSoundWorld->Pause();
    }
    if (uiSoundWorld != nullptr && uiSoundWorld->IsPaused()) {
        uiSoundWorld->UnPause();
    }
    soundSystem->SetMute(false);
    MakeSoundWorldAudible(uiSoundWorld);
    if (uiSoundWorld != nullptr) {
        uiSoundWorld->PlayShaderDirectly("guisounds_menu_music", MENU_MUSIC_CHANNEL);
    }
    SetGUI(mainMenuGui, nullptr);
    if (mainMenuGui != nullptr) {
        // The named event is sent after SetGUI because that call activates the menu and runs its
        // startup; the intro choice then acts on a menu that is already up.
        mainMenuGui->HandleNamedEvent(playIntro ? sessionGui::EVENT_PLAY_INTRO : sessionGui::EVENT_NO_INTRO);
        mainMenuGui->SetStateString(sessionGui::GAME_LIST,
                                    LangText(fileSystem->HasExpansion() ? "#str_07202" : "#str_07212"));
    }
    console->Close();
}

void zkSessionLocal::ExitMenu() {
    // With the active menu gone, a MessageBox call that is still waiting leaves its loop and
    // returns null.
    activeMenu = nullptr;
    // Leaving the menus takes an open box away too; a covered menu kept here
    // would refuse every later box as nested in this one.
    coveredMenuGui = nullptr;
    MakeSoundWorldAudible(gameSoundWorld);
    if (gameSoundWorld != nullptr && gameSoundWorld->IsPaused()) {
        gameSoundWorld->UnPause();
    }
}

void zkSessionLocal::RunMenuEvents() {
    // Recomputed on each call, so player input comes back by itself once both the console and the
    // last menu are closed.
    usercmdGen->SetInputBlocked(INPUT_BLOCK_MENU, console->IsActive() || activeMenu != nullptr);
    // A test GUI takes the idle event in place of the active menu. The origin check below is made
    // on the GUI that produced the text, whichever of the two it was.
    zkUserInterface* gui = testGui != nullptr ? testGui : activeMenu;
    if (gui == nullptr) {
        return;
    }
    // An empty event carries no input; it gives the GUI its turn to run timed events, which may
    // return command text just as a click does.
    const zkSysEvent none{};
    const char* command = gui->HandleEvent(&none, FrameMsec(), nullptr);
    if (command != nullptr && command[0] != '\0' && !RefusedFromDownloadedPack(gui, command)) {
        DispatchCommand(activeMenu, command, true);
    }
}

void zkSessionLocal::DeliverMenuEvent(const zkSysEvent* event) {
    if (activeMenu == nullptr) {
        return;
    }
    // A text that comes back counts as the menu having used the event, even when it is then
    // refused, so the function-key fallback below is not tried for it.
    const char* command = activeMenu->HandleEvent(event, FrameMsec(), nullptr);
    if (command != nullptr && command[0] != '\0') {
        if (!RefusedFromDownloadedPack(activeMenu, command)) {
            DispatchCommand(activeMenu, command, true);
        }
    } else if (event->type == SE_KEY && event->value2 == 1 && event->value >= K_F1 && event->value <= K_F12) {
        // The menu returned no command for this function key, so its normal binding runs. This
        // keeps bindings on F1 to F12 working while a menu is open; other keys stay with the menu.
        keyInput->RunKeyBinding(event->value);
    }
}

// Routes a GUI's command text to the first owner that fits: main menu, message box, the session's
// own menus, the game, then the handler given to SetGUI. The result is null except when that
// handler answers with text. A null gui stands for the active menu. With doIdle set, a text that
// nobody takes is passed over quietly and may still close the menu below.
const char* zkSessionLocal::DispatchCommand(zkUserInterface* gui, const char* command, bool doIdle) {
    gui = gui != nullptr ? gui : activeMenu;
    if (gui != nullptr && gui == mainMenuGui) {
        // The loading screen's frames still run the menu's timed events; a
        // word that starts a map change there would nest the change.
        if (changingMap) {
            common->DeveloperPrintf("menu words ignored during a map change: %s\n", command);
            return nullptr;
        }
        HandleMainMenuCommands(command);
        return nullptr;
    }
    if (gui != nullptr && gui == messageBoxGui) {
        HandleMsgCommands(command);
    } else if (gui != nullptr && (gui == introGui || gui == takeNotesGui || gui == restartGui)) {
        HandleOwnMenuCommands(gui, command);
    } else if (game != nullptr && activeMenu != nullptr && activeMenu->GetStateInt(sessionGui::GAME_DRAW) != 0) {
        // The game's answer decides what happens to the menu: null closes it, "main" opens the
        // main menu without the intro, and a text starting with "sound " is run as a main-menu
        // command. With any other answer the menu stays open.
        const char* answer = game->HandleGuiCommands(command);
        if (answer == nullptr) {
            activeMenu = nullptr;
        } else if (SameWord(answer, "main")) {
            StartMenu(false);
        } else if (zkStr::CompareNoCaseN(answer, "sound ", 6) == 0) {
            HandleMainMenuCommands(answer);
        }
    } else if (menuCommandHandler != nullptr) {
        const char* answer = menuCommandHandler(command);
        if (answer != nullptr) {
            // A non-null answer goes straight back to the caller, so the "close" handling below is
            // skipped for it.
            return answer;
        }
    } else if (!doIdle) {
        common->DeveloperPrintf("zkSessionLocal::DispatchCommand: no dispatch found for command '%s'\n", command);
        return nullptr;
    }
    // Only a leading "close" counts. The handlers above may already have switched or dropped the
    // menu, so activeMenu is checked again here. The menu gets one last empty event and is
    // deactivated before it is let go. Main-menu commands never reach this point, because that
    // branch returns earlier.
    if (doIdle && SameWord(FirstWord(command), "close") && activeMenu != nullptr) {
        const zkSysEvent none{};
        activeMenu->HandleEvent(&none, FrameMsec(), nullptr);
        activeMenu->Activate(false, FrameMsec());
        activeMenu = nullptr;
    }
    return nullptr;
}

// ---------------------------------------------------------------- message boxes

bool zkSessionLocal::CanShowMessageBox() {
    // Both MessageBox and ShowDownloadProgress ask here before touching the box GUI, so a null
    // messageBoxGui ends here and they can use it unchecked.
    if (!common->IsInitialized()) {
        common->DeveloperPrintf("message box sanity check: !common->IsInitialized()\n");
        return false;
    }
    if (messageBoxGui == nullptr) {
        return false;
    }
    // A box opened in play covers no menu: that it is up shows in the active menu.
    if (coveredMenuGui != nullptr || (messageBoxOpen && activeMenu == messageBoxGui)) {
        common->DeveloperPrintf("message box sanity check: recursed\n");
        return false;
    }
    if (cvarSystem->GetInteger("net_serverDedicated") != 0) {
        common->DeveloperPrintf("message box sanity check: not compatible with dedicated server\n");
        return false;
    }
    return true;
}

// Sets button texts and visibility for one box type. A single button uses the middle slot, and a
// pair uses left for accept and right for decline, which HandleMsgCommands turns into choices 0
// and 1. MessageBox must hide the text entry before calling this, because the prompt type shows it
// again here.
void zkSessionLocal::SetMessageBoxButtons(messageBoxType_t type) {
    zkUserInterface* box = messageBoxGui;
    auto visibility = [box](const char* mid, const char* left, const char* right) {
        box->SetStateString(sessionGui::MSG_VISIBLE_MID, mid);
        box->SetStateString(sessionGui::MSG_VISIBLE_LEFT, left);
        box->SetStateString(sessionGui::MSG_VISIBLE_RIGHT, right);
    };
    switch (type) {
        case MSGBOX_OK:
        case MSGBOX_CANCEL:
            box->SetStateString(sessionGui::MSG_MID, LangText(type == MSGBOX_OK ? "#str_04339" : "#str_04340"));
            visibility("1", "0", "0");
            break;
        case MSGBOX_OK_CANCEL:
        case MSGBOX_PROMPT:
            box->SetStateString(sessionGui::MSG_LEFT, LangText("#str_04339"));
            box->SetStateString(sessionGui::MSG_RIGHT, LangText("#str_04340"));
            visibility("0", "1", "1");
            if (type == MSGBOX_PROMPT) {
                box->SetStateString(sessionGui::MSG_VISIBLE_ENTRY, "1");
                box->HandleNamedEvent(sessionGui::EVENT_PROMPT);
            }
            break;
        case MSGBOX_YES_NO:
            box->SetStateString(sessionGui::MSG_LEFT, LangText("#str_04341"));
            box->SetStateString(sessionGui::MSG_RIGHT, LangText("#str_04342"));
            visibility("0", "1", "1");
            break;
        case MSGBOX_NO_BUTTONS:
            box->SetStateString(sessionGui::MSG_MID, "");
            visibility("0", "0", "0");
            break;
        case MSGBOX_WAIT:
            // The wait panel leaves the button state alone, since MessageBox hides the whole box
            // part for this type.
            break;
        default:
            common->Printf("zkSessionLocal::MessageBox: unknown msg box type\n");
            break;
    }
}

// Shows a box over the active menu and, if asked to wait, runs frames until it is answered. Null
// means the box was refused, did not wait, or went away without a choice; a declined prompt gives
// null as well. An accepted prompt gives the typed text, other types the command text of the
// chosen button, which is "" when none was passed. The pointer refers to messageBoxResult and
// holds only until a later box overwrites it.
const char* zkSessionLocal::MessageBox(messageBoxType_t type, const char* message, const char* title, bool wait,
                                       const char* fireCommand, const char* cancelCommand, bool network) {
    common->DeveloperPrintf("MessageBox: %s - %s\n", title != nullptr ? title : "",
                            message != nullptr ? message : "");
    if (!CanShowMessageBox()) {
        return nullptr;
    }
    const bool waitPanel = type == MSGBOX_WAIT;
    messageBoxGui->SetStateString(sessionGui::MSG_TITLE, title != nullptr ? title : "");
    messageBoxGui->SetStateString(sessionGui::MSG_MESSAGE, message != nullptr ? message : "");
    messageBoxGui->SetStateString(sessionGui::MSG_VISIBLE_BOX, waitPanel ? "0" : "1");
    messageBoxGui->SetStateString(sessionGui::MSG_VISIBLE_WAIT, waitPanel ? "1" : "0");
    messageBoxGui->SetStateString(sessionGui::MSG_VISIBLE_ENTRY, "0");
    SetMessageBoxButtons(type);

    // The replies are stored before the box becomes the active menu, because a button press
    // dispatches them straight from HandleMsgCommands, even for a box that does not wait.
    messageBoxReplies[0] = fireCommand != nullptr ? fireCommand : "";
    messageBoxReplies[1] = cancelCommand != nullptr ? cancelCommand : "";

    CoverActiveMenu();
    messageBoxGui->SetCursor(MESSAGE_BOX_CURSOR_X, MESSAGE_BOX_CURSOR_Y);
    messageBoxGui->Activate(true, FrameMsec());
    messageBoxOpen = true;
    messageBoxChoice = -1;
    if (!wait) {
        return nullptr;
    }
    // Button presses are ignored during this first frame, so that the click which opened the box
    // cannot also answer it.
    RunFirstMessageBoxFrame(network);
    // A menu switch or ExitMenu during the wait takes the box off the screen:
    // no button can answer it any more, so the wait ends without an answer.
    while (messageBoxOpen && activeMenu == messageBoxGui) {
        common->ModalFrame(true, network);
    }
    // Still open here means the box was taken off the screen. SetGUI or ExitMenu has already
    // cleared the covered menu, so just the flag and the choice need resetting.
    if (messageBoxOpen) {
        messageBoxOpen = false;
        messageBoxChoice = -1;
    }
    if (messageBoxChoice == -1) {
        return nullptr;
    }
    // For a prompt only choice 0 accepts. The text is read from the box GUI after the box has
    // closed, as its state outlives its time on the screen.
    if (type == MSGBOX_PROMPT) {
        if (messageBoxChoice != 0) {
            return nullptr;
        }
        messageBoxReplies[0] = messageBoxGui->GetStateString(sessionGui::MSG_ENTRY, "");
        messageBoxResult = messageBoxReplies[0];
        return messageBoxResult.c_str();
    }
    messageBoxResult = messageBoxReplies[messageBoxChoice == 0 ? 0 : 1];
    return messageBoxResult.c_str();
}

// Runs one modal frame with the flag raised, which makes HandleMsgCommands ignore the buttons; the
// stop word still closes the box.
void zkSessionLocal::RunFirstMessageBoxFrame(bool network) {
    // An error that unwinds out of this frame must not leave the flag set:
    // every click on every later box would be taken for the one that opened it.
    struct firstFrameScope_t {
        bool& flag;
        explicit firstFrameScope_t(bool& firstFrame) : flag(firstFrame) { flag = true; }
        ~firstFrameScope_t() { flag = false; }
    } scope(messageBoxFirstFrame);
    common->ModalFrame(true, network);
}

void zkSessionLocal::CoverActiveMenu() {
    // During play this stores null, which later means going back to no menu. The box must not be
    // active already, or it would be saved as its own covered menu; CanShowMessageBox sees to
    // that.
    coveredMenuGui = activeMenu;
    activeMenu = messageBoxGui;
}

void zkSessionLocal::UncoverMenu() {
    activeMenu = coveredMenuGui;
    coveredMenuGui = nullptr;
    messageBoxOpen = false;
    // The choice is reset here, so a caller that has one must store it after this call, as
    // HandleMsgCommands does.
    messageBoxChoice = -1;
}

// Closes the box as if its GUI had sent the stop word: no reply is dispatched, and a waiting
// MessageBox returns null. If a download box is up, its loop takes this as a cancel. Nothing
// happens unless the box is the active menu.
void zkSessionLocal::CloseMessageBox() {
    if (messageBoxGui != nullptr && activeMenu == messageBoxGui) {
        HandleMsgCommands(sessionGui::MSG_COMMAND_STOP);
    }
}

void zkSessionLocal::HandleMsgCommands(const char* command) {
    const zkCmdArgs args(command, false);
    if (args.Argc() == 0) {
        return;
    }
    const char* word = args.Argv(0);
    // Stop is handled before the first-frame check, so a box can be taken down even in the frame
    // that opens it.
    if (SameWord(word, sessionGui::MSG_COMMAND_STOP)) {
        UncoverMenu();
    }
    if (messageBoxFirstFrame) {
        common->DeveloperPrintf("MessageBox HandleMsgCommands 1st frame ignore\n");
        return;
    }
    int choice = -1;
    // The single middle button and the left one of a pair both count as accept.
    if (SameWord(word, sessionGui::MSG_MID) || SameWord(word, sessionGui::MSG_LEFT)) {
        choice = 0;
    } else if (SameWord(word, sessionGui::MSG_RIGHT)) {
        choice = 1;
    }
    if (choice < 0) {
        return;
    }
    // The box is taken down before its reply is sent, so the reply reaches the menu underneath,
    // now active again. The choice follows because UncoverMenu resets it.
    UncoverMenu();
    messageBoxChoice = choice;
    // The reply is dispatched from a copy: the handler may open the next box.
    const zkStr reply = messageBoxReplies[choice];
    DispatchCommand(activeMenu, reply.c_str(), true);
}

// Writes the text and bar position of a running download. With 1,000,000 of 4,000,000 bytes after
// 5000 ms the rate is 200,000 bytes a second and the estimate (4 - 1) * 5000 / 1000 = 15 seconds.
void zkSessionLocal::SetDownloadMessage(const zkBackgroundDownload& download, int startMs, int from, int to) {
    const int elapsed = platform->Milliseconds() - startMs;
    const double done = download.bytesReceived;
    const double total = download.bytesExpected;
    const zkStr doneText = WithUnit("%.2f", done, MEASURE_SIZE);
    const zkStr rate =
        elapsed <= RATE_DELAY_MS ? zkStr("-- KB/s") : WithUnit("%.1f", done * 1000.0 / elapsed, MEASURE_BANDWIDTH);
    zkStr message;
    zkStr progress = "0";
    if (download.bytesExpected > 0) {
        const zkStr totalText = WithUnit("%.2f", total, MEASURE_SIZE);
        if (elapsed < RATE_DELAY_MS) {
            message = SessionFormat("%s / %s", doneText.c_str(), totalText.c_str());
        } else {
            // Before the first byte no time is left to estimate.
            const zkStr eta = done > 0.0 ? SessionFormat("%.0f sec", (total / done - 1.0) * elapsed / 1000.0)
                                         : zkStr("-- sec");
            message = SessionFormat("%s / %s ( %s - %s )", doneText.c_str(), totalText.c_str(), rate.c_str(),
                                    eta.c_str());
        }
        // The bar runs from "from" to "to", so one download can fill just a part of it: a quarter
        // done in the range 50 to 100 gives 50 + 50 / 4 = 62, rounded down. The product is taken
        // in 64 bits, as 100 times some 21.5 million bytes already overflows a 32-bit int.
        const int64_t span = static_cast<int64_t>(to) - from;
        const int64_t value = from + span * download.bytesReceived / download.bytesExpected;
        progress = SessionFormat("%d", static_cast<int>(value));
    } else {
        // Without a known total there is nothing to measure against: the bar stays at 0 and only
        // the amount and, later, the rate are shown.
        message = elapsed < RATE_DELAY_MS ? doneText : SessionFormat("%s - %s", doneText.c_str(), rate.c_str());
    }
    messageBoxGui->SetStateString(sessionGui::MSG_MESSAGE, message.c_str());
    messageBoxGui->SetStateString(sessionGui::MSG_PROGRESS, progress.c_str());
}

// Shows a progress box and runs frames until the download reports completion. If the box cannot be
// shown it returns at once without waiting, so a return does not prove that the download has
// finished.
void zkSessionLocal::ShowDownloadProgress(zkBackgroundDownload* download, const char* title, int progressFrom,
                                          int progressTo) {
    if (!CanShowMessageBox()) {
        return;
    }
    messageBoxGui->SetStateString(sessionGui::MSG_VISIBLE_BOX, "1");
    messageBoxGui->SetStateString(sessionGui::MSG_VISIBLE_WAIT, "0");
    messageBoxGui->SetStateString(sessionGui::MSG_VISIBLE_ENTRY, "0");
    messageBoxGui->SetStateString(sessionGui::MSG_MID, "Cancel");
    messageBoxGui->SetStateString(sessionGui::MSG_VISIBLE_MID, "1");
    messageBoxGui->SetStateString(sessionGui::MSG_VISIBLE_LEFT, "0");
    messageBoxGui->SetStateString(sessionGui::MSG_VISIBLE_RIGHT, "0");
    messageBoxGui->SetStateString(sessionGui::MSG_TITLE, title != nullptr ? title : "");
    messageBoxGui->SetStateString(sessionGui::MSG_MESSAGE, "Connecting..");
    // The Cancel button only aborts the download: it must not send on the
    // reply a box shown earlier was given (or the text typed into it).
    messageBoxReplies[0] = "";
    messageBoxReplies[1] = "";

    const int startMs = platform->Milliseconds();
    CoverActiveMenu();
    messageBoxOpen = true;
    // Kept in a local because a Cancel press runs UncoverMenu, which clears the member; it is
    // needed again to put the box back and at the end.
    zkUserInterface* const covered = coveredMenuGui;
    int lastTotal = -1;
    // Starting at -1 makes a first count of 0 bytes differ, so the message is written on the first
    // pass.
    int lastDone = -1;
    bool aborting = false;
    while (true) {
        common->ModalFrame(true, false);
        // The acquire load pairs with a releasing store of the flag: what the downloading thread
        // wrote before it is visible once true is read here.
        if (download->completed.load(std::memory_order_acquire)) {
            break;
        }
        if (download->bytesExpected != lastTotal || download->bytesReceived != lastDone) {
            lastTotal = download->bytesExpected;
            lastDone = download->bytesReceived;
            SetDownloadMessage(*download, startMs, progressFrom, progressTo);
        }
        // Cancel closed the box through HandleMsgCommands. The abort is only requested, so the box
        // is put back without its button and the loop keeps waiting for completion. As
        // messageBoxOpen stays false, the aborting flag keeps this step from running again.
        if (!messageBoxOpen && !aborting) {
            aborting = true;
            download->status = DL_ABORT;
            messageBoxGui->SetStateString(sessionGui::MSG_TITLE, "Aborting..");
            messageBoxGui->SetStateString(sessionGui::MSG_VISIBLE_MID, "0");
            coveredMenuGui = covered;
            activeMenu = messageBoxGui;
        }
    }
    activeMenu = covered;
    coveredMenuGui = nullptr;
    messageBoxOpen = false;
}
