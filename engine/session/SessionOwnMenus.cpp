// The word handlers of the session's own menus besides the main menu: the
// intro shown when a new game starts, the restart menu offered when the
// player dies, and the developers' notes GUI that records view positions
// with remarks.

#include <vector>

#include "baselib/file/File.h"
#include "baselib/text/CmdArgs.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "framework/decl/types/DeclEntityDef.h"
#include "engine/session/SessionGuiNames.h"
#include "engine/session/SessionLocal.h"
#include "engine/session/SessionText.h"
#include "sound/SoundWorld.h"
#include "ui/UserInterface.h"

namespace {

// The counter file is tried this often, with a pause after each failure:
// another machine writing it may hold it for a moment.
constexpr int NOTE_COUNTER_TRIES = 10;
// Ten failed tries at this pause block the calling thread for 5 seconds in all, once when the
// counter is read and again when it is written.
constexpr int NOTE_COUNTER_RETRY_MS = 500;
// Used whenever no number can be read, so the first note recorded without a readable counter file
// leaves 1001 in it.
constexpr int NOTE_COUNTER_START = 1000;
// The note counter, 4 bytes, under the save folder.
constexpr const char* NOTE_COUNTER_FILE = "viewnotes/notenumber.dat";
// Tested for equality only: every other severity value files the note under the must-fix folder.
constexpr int SEVERITY_WISH_LIST = 1;

// The note texts end up inside a quoted console command: a quote, a ';' or
// a line break would let the GUI's state add commands of its own.
bool IsSafeNoteText(const char* text) {
    // An empty text passes, as the loop never runs; RunNoteCommand therefore accepts a note
    // without a remark.
    for (const char* c = text; *c != '\0'; c++) {
        if (*c == '"' || *c == ';' || *c == '\n' || *c == '\r') {
            return false;
        }
    }
    return true;
}

zkStr WithoutExtension(const char* path) {
    zkStr stripped = path;
    stripped.RemoveExtension();
    return stripped;
}

}  // namespace

// The menu is recognised by its pointer, not by its words, so the same word can act differently in
// each one: "play" uses the UI sound world in the intro and the game sound world in the restart
// menu.
void zkSessionLocal::HandleOwnMenuCommands(zkUserInterface* gui, const char* command) {
    if (gui == introGui) {
        RunIntroCommand(command);
    } else if (gui == restartGui) {
        RunRestartMenuCommand(command);
    } else if (gui == takeNotesGui) {
        RunNoteCommand(command);
    }
}

// On true the caller loops again without advancing, so position must already stand past the words
// that were taken; otherwise the same word would be offered forever.
bool zkSessionLocal::OfferSaveGameWord(const zkCmdArgs& words, int& position) {
    return RunSaveGameCommand(words, position);
}

// ---------------------------------------------------------------- intro

void zkSessionLocal::RunIntroCommand(const char* command) {
    const zkCmdArgs args(command, false);
    for (int i = 0; i < args.Argc(); i++) {
        const char* word = args.Argv(i);
        if (SameWord(word, "startGame")) {
            if (uiSoundWorld != nullptr) {
                uiSoundWorld->ClearAllSoundEmitters();
            }
            ExitMenu();
        } else if (SameWord(word, "play") && i + 1 < args.Argc()) {
            // Steps onto the sound name even when there is no sound world, so that the name is not
            // then read as a command: "play startGame" plays a sound and does not leave the menu.
            i++;
            if (uiSoundWorld != nullptr) {
                uiSoundWorld->PlayShaderDirectly(args.Argv(i), zkSoundWorld::ANY_CHANNEL);
            }
        }
    }
}

// ---------------------------------------------------------------- restart menu

void zkSessionLocal::RestartCurrentMap() {
    // Held as a copy, so the name does not depend on the server info while the map changes.
    const zkStr mapName = spawnInfo.serverInfo.GetString("si_map");
    ChangeToMap(mapName.c_str());
}

void zkSessionLocal::LoadAutosaveOrRestart() {
    const zkStr mapName = spawnInfo.serverInfo.GetString("si_map");
    if (!LoadSavedGame(AutoSaveTitle(mapName.c_str()).c_str(), nullptr)) {
        ChangeToMap(mapName.c_str());
    }
}

// Entry 0 counts as the newest, which holds only while the save lists are sorted newest first and
// names and folders share one order. With no saves, or when the load fails, the current map starts
// afresh.
void zkSessionLocal::LoadNewestSaveOrRestart() {
    if (saveGameNames.Num() == 0) {
        RestartCurrentMap();
        return;
    }
    // Copies: loading may refresh the lists.
    const zkStr name = saveGameNames[0];
    const bool hasFolder = saveGameFolders.Num() > 0;
    // The folder list may be empty although names exist; the load then gets a null folder rather
    // than an empty string.
    const zkStr folder = hasFolder ? saveGameFolders[0] : zkStr();
    if (!LoadSavedGame(name.c_str(), hasFolder ? folder.c_str() : nullptr)) {
        RestartCurrentMap();
    }
}

void zkSessionLocal::RunRestartMenuCommand(const char* command) {
    const zkCmdArgs args(command, false);
    int next = 0;
    while (next < args.Argc()) {
        // Save-game words get the first look, so a word taken here never reaches the chain below.
        if (OfferSaveGameWord(args, next)) {
            continue;
        }
        // Moves past the word before it is matched: handlers find their argument at next, and an
        // unknown word is skipped instead of stalling the loop.
        const char* word = args.Argv(next++);
        if (SameWord(word, "restart")) {
            LoadAutosaveOrRestart();
        } else if (SameWord(word, "loadlastsave")) {
            LoadNewestSaveOrRestart();
        } else if (SameWord(word, "mainmenu")) {
            SetGUI(mainMenuGui, nullptr);
            if (mainMenuGui != nullptr) {
                mainMenuGui->HandleNamedEvent(sessionGui::EVENT_NO_INTRO);
            }
        } else if (SameWord(word, "quit")) {
            ExitMenu();
            common->Quit();
        } else if (SameWord(word, "exec")) {
            // Appended as a line of its own, so that it cannot run into the next appended text.
            cmdSystem->BufferCommandText(CMD_EXEC_APPEND, SessionFormat("%s\n", args.Argv(next++)).c_str());
        } else if (SameWord(word, "play") && next < args.Argc()) {
            const char* sound = args.Argv(next++);
            if (gameSoundWorld != nullptr) {
                gameSoundWorld->PlayShaderDirectly(sound, zkSoundWorld::ANY_CHANNEL);
            }
        }
    }
}

// ---------------------------------------------------------------- notes

int zkSessionLocal::ReadNoteCounter() {
    // An empty path skips the loop, giving the start value at once without any waiting.
    const zkStr osPath = fileSystem->RelativePathToOSPath(NOTE_COUNTER_FILE, "fs_savepath");
    for (int attempt = 0; attempt < NOTE_COUNTER_TRIES && osPath.Length() > 0; attempt++) {
        zkFile* file = fileSystem->OpenExplicitFileRead(osPath.c_str());
        if (file != nullptr) {
            int counter = NOTE_COUNTER_START;
            // A file shorter than four bytes may leave the variable half changed, hence the reset
            // to the start value.
            if (file->ReadInt(counter) != sizeof(counter)) {
                counter = NOTE_COUNTER_START;
            }
            fileSystem->CloseFile(file);
            return counter;
        }
        platform->SleepMs(NOTE_COUNTER_RETRY_MS);
    }
    return NOTE_COUNTER_START;
}

// Gives up silently after the last try. The notes are already recorded by then, and the next one
// reads the old number again.
void zkSessionLocal::WriteNoteCounter(int counter) {
    for (int attempt = 0; attempt < NOTE_COUNTER_TRIES; attempt++) {
        zkFile* file = fileSystem->OpenFileWrite(NOTE_COUNTER_FILE, "fs_savepath");
        if (file != nullptr) {
            file->WriteInt(counter);
            fileSystem->CloseFile(file);
            return;
        }
        platform->SleepMs(NOTE_COUNTER_RETRY_MS);
    }
}

// A map with an entity definition uses its "devname"; any other uses its own name, so "game/a.map"
// becomes "game/a".
zkStr zkSessionLocal::NoteMapFolder() {
    const char* mapName = spawnInfo.serverInfo.GetString("si_map");
    const auto* mapDef =
        static_cast<const zkDeclEntityDef*>(declManager->FindType(DECL_ENTITYDEF, mapName, false));
    if (mapDef != nullptr) {
        return mapDef->dict.GetString("devname");
    }
    return WithoutExtension(mapName);
}

// Builds one target folder per person. With severity 1, map folder "m" and the selected people Ann
// and Bob, the result is "viewnotes/WishList_Viewnotes/m/Ann" and the same path ending in "/Bob".
// On false the list may be partly filled and must not be used.
bool zkSessionLocal::CollectNoteFolders(zkUserInterface* gui, std::vector<zkStr>& folders) {
    if (gui->GetStateInt(sessionGui::NOTE_EXTENDED) == 0) {
        folders.push_back(SessionFormat("viewnotes/maps/%s",
                                        WithoutExtension(spawnInfo.serverInfo.GetString("si_map")).c_str()));
        return true;
    }
    const bool wishList = gui->GetStateInt(sessionGui::NOTE_SEVERITY) == SEVERITY_WISH_LIST;
    const zkStr folder = SessionFormat("viewnotes/%s%s", wishList ? "WishList_Viewnotes/" : "MustFix_Viewnotes/",
                                       NoteMapFolder().c_str());
    const int selected = gui->GetStateInt(sessionGui::NOTE_PERSON_COUNT);
    if (selected == 0) {
        folders.push_back(folder + "/Nobody");
        return true;
    }
    for (int i = 0; i < selected; i++) {
        // Two lookups: selection i gives a row of the person list, and that row gives the name.
        const int row = gui->GetStateInt(SessionFormat(sessionGui::NOTE_PERSON_SELECTION_FORMAT, i).c_str());
        const char* person = gui->GetStateString(SessionFormat(sessionGui::NOTE_PERSON_FORMAT, row).c_str(), "Nobody");
        // Checked here because the caller tests only the file name and the remark, while this name
        // ends up in the same quoted command.
        if (!IsSafeNoteText(person)) {
            return false;
        }
        folders.push_back(folder + "/" + person);
    }
    return true;
}

void zkSessionLocal::RunNoteCommand(const char* command) {
    zkUserInterface* gui = takeNotesGui;
    // Cleared ahead of the checks, so the menu is left even when nothing gets recorded.
    activeMenu = nullptr;
    if (!SameWord(command, "note") || !gameRunning || gui == nullptr) {
        return;
    }
    zkStr name = gui->GetStateString(sessionGui::NOTE_FILE);
    if (name.Length() == 0) {
        name = cvarSystem->GetString("ui_name");
    }
    const zkStr note = gui->GetStateString(sessionGui::NOTE_TEXT);
    std::vector<zkStr> folders;
    // All texts are tested before the counter is read or a command is built, so a refused note
    // changes neither.
    if (!IsSafeNoteText(name.c_str()) || !IsSafeNoteText(note.c_str()) || !CollectNoteFolders(gui, folders)) {
        common->Printf("Note not recorded: its texts may not hold quotes, ';' or line breaks\n");
        return;
    }
    // Read once for the whole note: sent to three people, it still moves the counter only from
    // 1000 to 1001.
    const int counter = ReadNoteCounter();

    // The player's setting is put back at the end; a return added in between would leave console
    // printing off.
    const bool noPrint = cvarSystem->GetBool("con_noPrint");
    cvarSystem->SetBool("con_noPrint", true);
    for (const zkStr& folder : folders) {
        const zkStr target = folder + "/" + name;
        cmdSystem->BufferCommandText(
            CMD_EXEC_NOW, SessionFormat("recordViewNotes \"%s\" \"\" \"%s\"\n", target.c_str(), note.c_str()).c_str());
        // Each folder's command is run and the screen redrawn before the next one is queued.
        cmdSystem->ExecuteBufferedCommands();
        UpdateScreen(true);
    }
    WriteNoteCounter(counter + 1);
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "closeViewNotes\n");
    cvarSystem->SetBool("con_noPrint", noPrint);
}
