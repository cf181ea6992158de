// Save games: the ".save" file's header and persistent player information
// around the game's own state, ended by a checksum the load checks before
// the running game is given up, the preview picture and the description,
// loading back through a map change, quick saves with their notice, and
// the cleaning of save names.

#include <algorithm>
#include <cstring>
#include <string>

#include "baselib/core/Exception.h"
#include "baselib/file/File.h"
#include "baselib/text/CmdArgs.h"
#include "framework/CVar.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "framework/Game.h"
#include "engine/session/SaveCheck.h"
#include "engine/session/SessionGuiNames.h"
#include "engine/session/SessionLocal.h"
#include "engine/session/SessionText.h"
#include "renderer/RenderSystem.h"
#include "sound/SoundSystem.h"
#include "sound/SoundWorld.h"
#include "ui/UserInterface.h"

namespace {

// Writes single-player saves and loads them back, as three files that share one cleaned base name:
// the state in .save, a picture in .tga and texts in .txt. A save passes RefuseSave, silences the
// sound, writes the state through a temporary file, and adds picture and description only after
// that succeeded. A load opens the file into restoreFile, has it checked, reads the header into
// spawnInfo, and starts the map change with restoreFile still open behind the header.
// CloseRestoreFile ends that state.
constexpr const char* SAVE_FOLDER = "savegames/";
constexpr const char* TEMPORARY_SUFFIX = ".tmp";
// A second game name that ReadSaveHeader accepts; new saves are written with SAVE_GAME_NAME.
constexpr const char* OTHER_SAVE_NAME = "Vantrel";
constexpr int PREVIEW_WIDTH = 320;
constexpr int PREVIEW_HEIGHT = 240;
constexpr int KEY_TIP_SIZE = 256;
constexpr const char* DAMAGED_SAVE_TITLE = "Damaged save";

// The extensions of a save's three files, the only ones a save name loses.
bool IsSaveExtension(const zkStr& extension) {
    return SameWord(extension.c_str(), "save") || SameWord(extension.c_str(), "tga") ||
           SameWord(extension.c_str(), "txt");
}

// Bytes from 0x80 up are replaced one by one, so a letter stored as two UTF-8 bytes turns into two
// underscores. The parameter is unsigned because such bytes would be negative in a signed char and
// miss the test.
bool IsReplacedInSaveName(unsigned char ch) {
    static const char replaced[] = "',.~!#$%^&*()[]{}<>\\|/=?+;:-@\" ";
    // strchr also matches the terminator of the list, so a zero byte has to be excluded by hand.
    return ch >= 0x80 || (ch != '\0' && std::strchr(replaced, ch) != nullptr);
}

// Different names can meet in one file: "my save" and "my_save" both give savegames/my_save.save.
// Slashes, backslashes and dots are replaced before the folder is put in front, so the result lies
// directly in SAVE_FOLDER.
zkStr SavePath(const char* saveName, const char* extension) {
    zkStr baseName = saveName;
    zkSessionLocal::SanitizeSaveName(baseName);
    zkStr path = zkStr(SAVE_FOLDER) + baseName;
    path.ReplaceExtension(extension);
    return path;
}

// The description line of a save name: backslashes doubled, quotes escaped.
zkStr EscapedForDescription(const char* text) {
    zkStr escaped;
    for (const char* c = text; *c != '\0'; c++) {
        // WriteDescription puts the text between quotes, and a bare quote would end it early.
        if (*c == '\\' || *c == '"') {
            escaped += '\\';
        }
        escaped += *c;
    }
    return escaped;
}

// Appends without a bounds test: the array needs room for one more entry per call, as the four
// slots have for the four calls in OpenSaveFileInGameDirs. Null, empty and already listed folders
// are dropped, so no folder is tried twice.
void AddUnique(zkStr* folders, int& count, const char* folder) {
    if (folder == nullptr || folder[0] == '\0') {
        return;
    }
    for (int i = 0; i < count; i++) {
        if (zkStr::Compare(folders[i].c_str(), folder) == 0) {
            return;
        }
    }
    folders[count++] = folder;
}

// The length of the file as it stands on the disk, -1 when it cannot be read.
int StoredLength(const zkStr& osPath) {
    zkFile* file = fileSystem->OpenExplicitFileRead(osPath.c_str());
    if (file == nullptr) {
        return -1;
    }
    const int length = file->Length();
    fileSystem->CloseFile(file);
    return length;
}

}  // namespace

// Works in place and cuts a save extension only; other dots become underscores: "quick.save"
// becomes "quick", but "part1.2" becomes "part1_2". The cut must come before the replacing, which
// would otherwise turn ".save" into "_save" and leave it in the name.
void zkSessionLocal::SanitizeSaveName(zkStr& name) {
    const int dot = zkStr::FindChar(name.c_str(), '.', 0);
    if (dot >= 0) {
        zkStr extension;
        name.GetFileExtension(extension);
        if (IsSaveExtension(extension)) {
            name.RemoveExtension();
        }
    }
    for (int i = 0; i < name.Length(); i++) {
        if (IsReplacedInSaveName(static_cast<unsigned char>(name[i]))) {
            name[i] = '_';
        }
    }
}

// Tries gameDir, then the fs_game folder, then the two fixed ones, and returns the first hit,
// which the caller has to close. foundDir may be null; otherwise it receives the folder of the
// hit, or an empty string together with a null return. With gameDir null and fs_game set to
// "base", the order is "base", then "baseve".
zkFile* zkSessionLocal::OpenSaveFileInGameDirs(const char* path, const char* gameDir, zkStr* foundDir) {
    zkStr folders[4];
    int count = 0;
    AddUnique(folders, count, gameDir);
    AddUnique(folders, count, cvarSystem->GetString("fs_game"));
    AddUnique(folders, count, "baseve");
    AddUnique(folders, count, "base");
    for (int i = 0; i < count; i++) {
        zkFile* file = fileSystem->OpenFileRead(path, true, folders[i].c_str());
        if (file != nullptr) {
            if (foundDir != nullptr) {
                *foundDir = folders[i];
            }
            return file;
        }
    }
    if (foundDir != nullptr) {
        *foundDir = "";
    }
    return nullptr;
}

// ---------------------------------------------------------------- writing

bool zkSessionLocal::RefuseSave() {
    // A true result means the save must not go on and the reason has been printed. This test comes
    // first because the health test below calls into game.
    if (!gameRunning || game == nullptr) {
        common->Printf("Not playing a game.\n");
        return true;
    }
    if (IsMultiplayer()) {
        common->Printf("Can't save during net play.\n");
        return true;
    }
    if (game->GetPersistentClientInfo(0).GetInt("health") <= 0) {
        MessageBox(MSGBOX_OK, LangText("#str_04311"), LangText("#str_04312"), true, nullptr, nullptr, false);
        common->Printf("You must be alive to save the game\n");
        return true;
    }
    const char* saveFolder = fileSystem->RelativePathToOSPath("", "fs_savepath");
    if (platform->FreeDiskMegabytes(saveFolder) < MIN_FREE_SAVE_MB) {
        MessageBox(MSGBOX_OK, LangText("#str_04313"), LangText("#str_04314"), true, nullptr, nullptr, false);
        common->Printf("Not enough drive space to save the game\n");
        return true;
    }
    return false;
}

// Writes the save into a temporary file and puts it in place only when the
// whole file was written: a game that fails halfway leaves the old save.
bool zkSessionLocal::WriteSaveFile(const zkStr& path) {
    // Lies beside the save it will replace: savegames/quick.save is first written as
    // savegames/quick.save.tmp.
    const zkStr temporary = path + TEMPORARY_SUFFIX;
    zkFile* file = fileSystem->OpenFileWrite(temporary.c_str(), "fs_savepath");
    if (file == nullptr) {
        common->Warning("Failed to open save file '%s'\n", path.c_str());
        return false;
    }
    try {
        // The checksum that ends the file covers every byte written before it.
        zkChecksummedFile body(file);
        // The order of these writes is the file format: game name, version, map, one dictionary
        // per client slot, the game's state, the trailer. ReadSaveHeader reads the same sequence,
        // so a change here needs its counterpart there.
        body.WriteString(SAVE_GAME_NAME);
        body.WriteInt(SAVE_GAME_VERSION);
        body.WriteString(spawnInfo.serverInfo.GetString("si_map"));
        // Slots are written whether or not a player uses them, because the reader expects this
        // fixed count. spawnInfo is brought up to date on the way.
        for (int i = 0; i < MAX_SESSION_CLIENTS; i++) {
            spawnInfo.clientPersistentInfo[i] = game->GetPersistentClientInfo(i);
            spawnInfo.clientPersistentInfo[i].WriteToFileHandle(&body);
        }
        game->WriteSaveGame(&body);
        body.WriteTrailer();
    } catch (const zkException&) {
        // The old save has not been touched yet. The partial file is closed, then removed, and the
        // exception travels on to WriteSavedGame, which brings the sound back.
        fileSystem->CloseFile(file);
        fileSystem->RemoveFile(temporary.c_str());
        throw;
    }
    file->Flush();
    // The size the file ought to have, taken while the handle is open; after the close it is
    // compared with what the disk holds.
    const int written = file->Length();
    fileSystem->CloseFile(file);
    const zkStr from = fileSystem->RelativePathToOSPath(temporary.c_str(), "fs_savepath");
    const zkStr to = fileSystem->RelativePathToOSPath(path.c_str(), "fs_savepath");
    // Buffered writes that fail (a full disk, a size limit) show only when the
    // buffer reaches the disk: a short file must never replace the old save.
    if (StoredLength(from) != written) {
        fileSystem->RemoveFile(temporary.c_str());
        common->Warning("Failed to write save file '%s'\n", path.c_str());
        return false;
    }
    if (!fileSystem->RenameExplicitFile(from.c_str(), to.c_str())) {
        fileSystem->RemoveFile(temporary.c_str());
        common->Warning("Failed to open save file '%s'\n", path.c_str());
        return false;
    }
    return true;
}

// Writes three quoted lines: the save's name, the map's display name and a picture. The name comes
// in uncleaned, so the text keeps characters that the file name lost.
bool zkSessionLocal::WriteDescription(const char* saveName, const zkStr& path, bool autosave) {
    zkFile* file = fileSystem->OpenFileWrite(path.c_str(), "fs_savepath");
    if (file == nullptr) {
        common->Warning("Failed to open description file '%s'\n", path.c_str());
        return false;
    }
    const char* mapName = spawnInfo.serverInfo.GetString("si_map");
    zkStr picture;
    // An autosave gets no .tga, so it names a picture by its map: "game/town.map" gives
    // guis/assets/autosave/town. For other saves the third line is an empty pair of quotes.
    if (autosave) {
        zkStr shortName = mapName;
        shortName.RemoveExtension();
        shortName.RemovePath();
        picture = SessionFormat("guis/assets/autosave/%s", shortName.c_str());
    }
    file->Printf("\"%s\"\n", EscapedForDescription(saveName).c_str());
    file->Printf("\"%s\"\n", MapDisplayName(mapName).c_str());
    file->Printf("\"%s\"\n", picture.c_str());
    fileSystem->CloseFile(file);
    return true;
}

// Draws the game's view alone, for client 0, so menus and the console stay out of the picture.
void zkSessionLocal::WritePreview(const zkStr& path) {
    renderSystem->CropRenderSize(PREVIEW_WIDTH, PREVIEW_HEIGHT, false, false);
    try {
        game->Draw(0);
        renderSystem->CaptureRenderToFile(path.c_str(), true);
    } catch (const zkException&) {
        // Left cropped, every later frame would be drawn into the preview's corner.
        renderSystem->UnCrop();
        throw;
    }
    renderSystem->UnCrop();
}

// Notice type 1 is the save notice, 2 the prompt of LoadQuickSave and 0 none. They share one GUI
// and one end time, so the later notice replaces the earlier; DrawSessionFrame shows it while
// FrameMsec() is below saveNoticeUntil.
void zkSessionLocal::ShowSaveNotice() {
    if (saveNoticeGui == nullptr) {
        saveNoticeUntil = 0;
        return;
    }
    saveNoticeGui->SetStateInt(sessionGui::NOTICE_TYPE, 1);
    saveNoticeGui->StateChanged(FrameMsec(), false);
    saveNoticeUntil = FrameMsec() + SAVE_NOTICE_MS;
}

bool zkSessionLocal::WriteSavedGame(const char* saveName, bool autosave) {
    if (RefuseSave()) {
        return false;
    }
    // The sound world stays paused and inaudible during the writing. Each way out below this point
    // has to call resumeSound, including the one through a zkException.
    zkSoundWorld* playing = soundSystem->GetPlayingSoundWorld();
    if (playing != nullptr) {
        playing->Pause();
        MakeSoundWorldAudible(nullptr);
    }
    auto resumeSound = [this, playing]() {
        if (playing != nullptr) {
            MakeSoundWorldAudible(playing);
            playing->UnPause();
        }
    };
    const zkStr name = saveName;
    bool written = false;
    try {
        // The steps are chained: when the state was not stored, picture and description are
        // skipped, so they cannot describe a save that does not exist.
        written = WriteSaveFile(SavePath(name.c_str(), "save"));
        if (written && !autosave) {
            WritePreview(SavePath(name.c_str(), "tga"));
        }
        written = written && WriteDescription(name.c_str(), SavePath(name.c_str(), "txt"), autosave);
    } catch (const zkException&) {
        resumeSound();
        throw;
    }
    resumeSound();
    if (!written) {
        return false;
    }
    resyncTics = true;
    if (!autosave) {
        ShowSaveNotice();
    }
    return true;
}

// ---------------------------------------------------------------- loading

bool zkSessionLocal::LoadSavedGame(const char* saveName, const char* gameDir) {
    if (IsMultiplayer()) {
        common->Printf("Can't load during net play.\n");
        return false;
    }
    // Under a game module other than these three the load is only queued, to run as a command
    // after an engine reload. True then means scheduled, not loaded.
    const char* module = cvarSystem->GetString("com_activeGameModule");
    if (!SameWord(module, "game") && !SameWord(module, "game_sp") && !SameWord(module, "game_mp")) {
        cvarSystem->SetString("si_gameType", "singleplayer");
        cvarSystem->SetString("com_nextGameModule", "game");
        // Handed over as arguments, not as text to parse again: a name with
        // a quote in it must come back whole.
        zkCmdArgs reload;
        reload.AppendArg("loadGame");
        reload.AppendArg(saveName);
        cmdSystem->ScheduleEngineReload(reload);
        return true;
    }
    CloseMessageBox();
    const zkStr path = SavePath(saveName, "save");
    restoreFile = OpenSaveFileInGameDirs(path.c_str(), gameDir, nullptr);
    if (restoreFile == nullptr) {
        common->Warning("Couldn't open savegame file %s", path.c_str());
        return false;
    }
    // Has to come before spawnInfo is changed. After a refusal the file is already closed.
    if (RefuseDamagedSave(path)) {
        return false;
    }
    // Set before the header is read, because a version mismatch there clears it again through
    // CloseRestoreFile; setting it afterwards would undo that.
    restoringSave = true;
    zkStr mapName;
    try {
        if (!ReadSaveHeader(path, mapName)) {
            CloseRestoreFile();
            return false;
        }
    } catch (const zkException& error) {
        FailLoad(error.error);
        throw;
    }
    if (mapName.Length() > 0) {
        // Rebuilt from the flagged cvars first and given the save's map and game type afterwards;
        // in the reverse order the assignment would wipe both keys.
        spawnInfo.serverInfo.Clear();
        if (const zkDict* flagged = cvarSystem->GetFlaggedAsDict(CVAR_SERVERINFO)) {
            spawnInfo.serverInfo = *flagged;
        }
        spawnInfo.serverInfo.Set("si_gameType", "singleplayer");
        spawnInfo.serverInfo.Set("si_map", mapName.c_str());
        spawnInfo.syncCvars.Clear();
        if (const zkDict* flagged = cvarSystem->GetFlaggedAsDict(CVAR_NETWORKSYNC)) {
            spawnInfo.syncCvars = *flagged;
        }
        ExecuteMapChange(false);
        SetGUI(nullptr, nullptr);
    }
    CloseRestoreFile();
    return true;
}

// Checked while the running game is still whole: a save refused here leaves
// it as it was, with the reason in a message box over it.
bool zkSessionLocal::RefuseDamagedSave(const zkStr& path) {
    // A negative length counts as empty, since it would turn into a huge size in the conversion
    // below.
    const int length = std::max(restoreFile->Length(), 0);
    std::string bytes(static_cast<size_t>(length), '\0');
    const bool whole = restoreFile->Read(bytes.data(), length) == length;
    // The check works on the copy in memory; the file goes back to its first byte, where
    // ReadSaveHeader expects the game name.
    restoreFile->Rewind();
    const std::string damage =
        whole ? zkSaveCheck::Damage(bytes.data(), length, MAX_SESSION_CLIENTS, SAVE_GAME_VERSION) : std::string("it does not read whole");
    if (damage.empty()) {
        return false;
    }
    CloseRestoreFile();
    const zkStr message = SessionFormat("The save %s is damaged: %s.", path.c_str(), damage.c_str());
    common->Warning("%s", message.c_str());
    MessageBox(MSGBOX_OK, message.c_str(), DAMAGED_SAVE_TITLE, false, nullptr, nullptr, false);
    return true;
}

// False means that the game name was not accepted, and spawnInfo is unchanged then. After true, an
// open file stands at the first byte of the game's state.
bool zkSessionLocal::ReadSaveHeader(const zkStr& path, zkStr& mapName) {
    zkStr gameName;
    restoreFile->ReadString(gameName);
    if (!SameWord(gameName.c_str(), SAVE_GAME_NAME) && !SameWord(gameName.c_str(), OTHER_SAVE_NAME)) {
        common->Warning("Attempted to load an invalid savegame: %s", path.c_str());
        return false;
    }
    restoreFile->ReadInt(saveVersion);
    restoreFile->ReadString(mapName);
    for (int i = 0; i < MAX_SESSION_CLIENTS; i++) {
        spawnInfo.clientPersistentInfo[i].Clear();
        spawnInfo.clientPersistentInfo[i].ReadFromFileHandle(restoreFile);
    }
    // A mismatch is no failure: map name and player data have been read by now, so the method
    // still returns true. With the file closed and restoringSave cleared, the map change has only
    // that player data to start from.
    if (saveVersion != SAVE_GAME_VERSION && saveVersion != SAVE_GAME_UNCHECKED_VERSION &&
        saveVersion != SAVE_GAME_OLD_VERSION) {
        common->Warning("Savegame Version mismatch: aborting loadgame and starting level with persistent data");
        CloseRestoreFile();
    }
    common->DeveloperPrintf("loading a v%d savegame\n", saveVersion);
    return true;
}

// May be called again when nothing is open, as LoadSavedGame does after a version mismatch.
void zkSessionLocal::CloseRestoreFile() {
    if (restoreFile != nullptr) {
        fileSystem->CloseFile(restoreFile);
        restoreFile = nullptr;
    }
    restoringSave = false;
}

void zkSessionLocal::HideSaveNotice() {
    if (saveNoticeGui != nullptr) {
        saveNoticeGui->SetStateInt(sessionGui::NOTICE_TYPE, 0);
        saveNoticeGui->StateChanged(FrameMsec(), false);
    }
    saveNoticeUntil = 0;
}

bool zkSessionLocal::LoadQuickSave() {
    const zkStr name = LangText("#str_07178");
    if (gameRunning) {
        // In a running game the first request only arms the quick load, and a second one in time
        // carries it out. Armed until 8000, a request at frame time 8000 still loads, while one at
        // 8001 arms anew.
        if (quickLoadArmedUntil < FrameMsec()) {
            char material[KEY_TIP_SIZE] = {};
            char caption[KEY_TIP_SIZE] = {};
            bool wide = false;
            common->GetKeyTipForBinding("loadgame quick", material, caption, &wide);
            // An empty caption leaves no key to show, so the prompt is skipped, but the arming
            // below still happens.
            if (caption[0] != '\0') {
                if (saveNoticeGui != nullptr) {
                    saveNoticeGui->SetStateInt(sessionGui::NOTICE_TYPE, 2);
                    saveNoticeGui->SetStateString(sessionGui::NOTICE_KEY, caption);
                    saveNoticeGui->SetStateString(sessionGui::NOTICE_KEY_MATERIAL, material);
                    saveNoticeGui->SetStateBool(sessionGui::NOTICE_KEY_WIDE, wide);
                    saveNoticeGui->StateChanged(FrameMsec(), false);
                    saveNoticeUntil = FrameMsec() + QUICK_LOAD_ARM_MS;
                } else {
                    saveNoticeUntil = 0;
                }
            }
            quickLoadArmedUntil = FrameMsec() + QUICK_LOAD_ARM_MS;
            return false;
        }
        // Disarmed before the load, so that after a failed one two requests are needed again.
        quickLoadArmedUntil = 0;
        HideSaveNotice();
    }
    zkStr folder;
    // Opened only to learn which folder holds the quick save; LoadSavedGame opens it again and
    // tries that folder first.
    zkFile* file = OpenSaveFileInGameDirs(SavePath(name.c_str(), "save").c_str(), nullptr, &folder);
    if (file == nullptr) {
        common->Warning("Quick save file was not found.");
        return false;
    }
    fileSystem->CloseFile(file);
    return LoadSavedGame(name.c_str(), folder.c_str());
}
