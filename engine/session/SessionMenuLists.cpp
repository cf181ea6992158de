// What the main and restart menus show: the save-game list with the words
// that load, save and delete games, the mods list, the skin choice, the
// multiplayer model portraits, the create-server map list with its level
// shot and the plain state of the main menu. Everything reaches the GUI as
// state variables and list rows whose names the GUI files rely on.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include "baselib/containers/Dict.h"
#include "baselib/file/File.h"
#include "baselib/parse/Lexer.h"
#include "baselib/text/CmdArgs.h"
#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/FileList.h"
#include "framework/FileSystem.h"
#include "framework/decl/types/DeclEntityDef.h"
#include "engine/session/SessionGuiNames.h"
#include "engine/session/SessionLocal.h"
#include "engine/session/SessionText.h"
#include "renderer/material/Material.h"
#include "sys/info/SystemInfo.h"
#include "ui/UserInterface.h"

namespace {

constexpr const char* SAVE_LIST_FOLDER = "savegames";
constexpr const char* SAVE_EXTENSION = ".save";
constexpr const char* DESCRIPTION_EXTENSION = ".txt";
constexpr const char* SHOT_EXTENSION = ".tga";
constexpr const char* BLANK_LEVEL_SHOT = "guis/assets/blankLevelShot";
constexpr const char* NO_BROWSER_SHOT = "guis/assets/loading/thumbs/nothing";
constexpr const char* UNKNOWN_PORTRAIT = "guis/assets/menu/questionmark";
constexpr const char* PLAYER_MODEL_DEF = "player_vider_mp";
constexpr const char* DEFAULT_MAP_GAME_TYPE = "Deathmatch";
// String joining is off because the description file holds its texts one after another; joined,
// title, description and screenshot would come out as one token. Lexer errors are silenced so a
// damaged file just gives fewer tokens.
constexpr int DESCRIPTION_LEXER_FLAGS = LexFlag_NoErrors | LexFlag_NoStringConcat;
constexpr int LEVEL_SHOT_SIZE = 1024;

// A folder name as a file-system argument: null for "" (any folder).
const char* FolderOrAny(const char* folder) {
    return folder != nullptr && folder[0] != '\0' ? folder : nullptr;
}

// Gives "" for a row outside the list, so -1 for no selection needs no check by the caller. The
// pointer belongs to the list and is lost when the list is rebuilt.
const char* RowOf(const zkList<zkStr>& list, int row) {
    return row >= 0 && row < list.Num() ? list[row].c_str() : "";
}

// The first three tokens of a save's description file: title, description, screenshot.
bool ReadDescriptionTokens(zkFile* file, zkStr& title, zkStr& description, zkStr& screenshot) {
    const int length = file->Length();
    // A negative length is treated as an empty file, and the lexer is given only the bytes really
    // read, so a short read does not expose the padding.
    std::string text(static_cast<size_t>(std::max(length, 0)), '\0');
    const int read = length > 0 ? file->Read(text.data(), length) : 0;
    zkLexer lexer(text.c_str(), std::max(read, 0), "save description", DESCRIPTION_LEXER_FLAGS);
    zkToken token;
    zkStr* outputs[] = {&title, &description, &screenshot};
    for (zkStr* out : outputs) {
        if (!lexer.ReadToken(&token)) {
            break;
        }
        *out = token.text;
    }
    return title.Length() > 0;
}

}  // namespace

// ---------------------------------------------------------------- save words

bool zkSessionLocal::RunSaveGameCommand(const zkCmdArgs& words, int& position) {
    const char* word = words.Argv(position);
    const bool load = SameWord(word, "loadGame");
    const bool save = SameWord(word, "saveGame");
    const bool remove = SameWord(word, "deleteGame");
    const bool info = SameWord(word, "updateSaveGameInfo");
    if (!load && !save && !remove && !info) {
        return false;
    }
    position++;
    zkUserInterface* menu = activeMenu;
    // The selection is a row number into saveGameNames and saveGameFolders, which
    // UpdateSaveGameList keeps in the order shown. Without a menu it is -1, so a valid row also
    // proves that there is an active menu, on which ShowSaveGameInfo relies.
    const int row = menu != nullptr ? menu->GetStateInt(sessionGui::SAVE_SELECTION) : -1;
    const bool valid = row >= 0 && row < saveGameNames.Num();
    // Name and folder are copied because UpdateSaveGameList clears both lists, which would leave a
    // pointer into them dangling.
    const zkStr name = RowOf(saveGameNames, row);
    const zkStr folder = RowOf(saveGameFolders, row);
    if (load) {
        if (valid) {
            LoadSavedGame(name.c_str(), FolderOrAny(folder.c_str()));
        }
    } else if (save) {
        SaveFromMenu(words, position);
    } else if (remove) {
        if (valid) {
            // A save consists of up to three files of the same name: the game, its screenshot and
            // its description. All are removed from the folder the row came from.
            for (const char* extension : {SAVE_EXTENSION, SHOT_EXTENSION, DESCRIPTION_EXTENSION}) {
                DeleteSaveGameFile(name.c_str(), folder.c_str(), extension);
            }
            RefreshSavesAfterChange();
        }
    } else if (valid) {
        ShowSaveGameInfo(name.c_str(), folder.c_str());
    }
    return true;
}

// The new rows are written first and the GUI is told afterwards, so it picks up the finished list.
void zkSessionLocal::RefreshSavesAfterChange() {
    UpdateSaveGameList();
    if (activeMenu != nullptr) {
        activeMenu->StateChanged(FrameMsec(), false);
    }
}

// Saves under the title in the menu's name field. If a save of that name exists and the force
// argument is missing or zero, nothing is written and the menu is told to ask the player; it can
// then send the word again with a nonzero argument.
void zkSessionLocal::SaveFromMenu(const zkCmdArgs& words, int& position) {
    zkUserInterface* menu = activeMenu;
    const zkStr title = menu != nullptr ? menu->GetStateString(sessionGui::SAVE_NAME) : "";
    // No menu gives an empty title too, so below this point menu is not null.
    if (title.Length() == 0) {
        return;
    }
    bool force = false;
    // The force argument is optional. In "saveGame 1" the 1 is consumed and forces the save, while
    // in "saveGame ; close" the semicolon starts another command and must be left for the caller.
    if (position < words.Argc() && zkStr::Compare(words.Argv(position), ";") != 0) {
        force = std::atoi(words.Argv(position++)) != 0;
    }
    if (!force) {
        // The lookup needs the sanitized file name, but the title is passed on as typed, so the
        // cleanup is done on a copy.
        zkStr baseName = title;
        SanitizeSaveName(baseName);
        const char* gameDir = FolderOrAny(cvarSystem->GetString("fs_game"));
        zkFile* existing = fileSystem->OpenFileRead(SaveGamePath(baseName.c_str(), SAVE_EXTENSION).c_str(), true,
                                                    gameDir);
        // The file is opened only to learn whether it exists.
        if (existing != nullptr) {
            fileSystem->CloseFile(existing);
            zkStr oldTitle, oldDescription, oldShot;
            zkFile* description =
                fileSystem->OpenFileRead(SaveGamePath(baseName.c_str(), DESCRIPTION_EXTENSION).c_str(), true, nullptr);
            if (description != nullptr) {
                ReadDescriptionTokens(description, oldTitle, oldDescription, oldShot);
                fileSystem->CloseFile(description);
            }
            // A description that names its own screenshot selects the autosave question; without
            // one the ordinary overwrite question is asked.
            menu->HandleNamedEvent(oldShot.Length() > 0 ? sessionGui::EVENT_AUTOSAVE_OVERWRITE
                                                        : sessionGui::EVENT_SAVE_OVERWRITE);
            return;
        }
    }
    WriteSavedGame(title.c_str(), false);
    RefreshSavesAfterChange();
}

// Fills the detail panel for the selected save. Without a usable description the file name stands
// in for title and description. The active menu must not be null.
void zkSessionLocal::ShowSaveGameInfo(const char* name, const char* folder) {
    zkStr title, description, screenshot;
    if (!ReadSaveGameDescription(name, folder, title, description, screenshot)) {
        title = name;
        description = name;
        // A failed read may still have set the screenshot, when just the title was empty, so it is
        // cleared to get the default picture.
        screenshot = "";
    }
    if (screenshot.Length() == 0) {
        // A save named "quick" gets "savegames/quick.tga".
        screenshot = SessionFormat("savegames/%s.tga", name);
    }
    const zkMaterial* material = declManager->FindMaterial(screenshot.c_str(), true);
    if (material != nullptr) {
        // Overwriting a save puts a new picture under the same path, so the images are reloaded;
        // otherwise one loaded earlier could still be shown.
        material->ReloadImages(false);
    }
    zkUserInterface* menu = activeMenu;
    menu->SetStateString(sessionGui::SAVE_SHOT, screenshot.c_str());
    std::string plainTitle = title.c_str();
    // Color codes are stripped in place, which needs a writable buffer, hence the std::string. The
    // text may end before the string's old length, so it is passed on as a C string. The cleaned
    // title lands in the field from which SaveFromMenu reads the name for the next save.
    zkStr::StripColorCodes(plainTitle.data());
    menu->SetStateString(sessionGui::SAVE_NAME, plainTitle.c_str());
    menu->SetStateString(sessionGui::SAVE_DESCRIPTION, description.c_str());
    const zkStr stamp = Sys_FormatLocalTime(SaveGameFileTime(name, folder));
    // The tab in the stamp divides date from time. Without one, both fields show the whole text.
    const int tab = zkStr::FindChar(stamp.c_str(), '\t', 0);
    menu->SetStateString(sessionGui::SAVE_DATE, tab >= 0 ? stamp.Left(tab).c_str() : stamp.c_str());
    menu->SetStateString(sessionGui::SAVE_TIME,
                         tab >= 0 ? stamp.Substring(tab + 1, stamp.Length()).c_str() : stamp.c_str());
}

// ---------------------------------------------------------------- save list

void zkSessionLocal::CollectSaveGames(zkList<zkStr>& names, std::vector<std::pair<int, long long>>& times,
                                      zkList<zkStr>* folders) {
    names.Clear();
    times.clear();
    if (folders != nullptr) {
        folders->Clear();
    }
    std::vector<zkStr> searched;
    // The order sets priority: the current game folder, then baseve, then base. An empty fs_game
    // is skipped and a repeated folder is searched once, so fs_game "base" gives base, then
    // baseve.
    for (const char* folder : {cvarSystem->GetString("fs_game"), "baseve", "base"}) {
        const bool seen = std::any_of(searched.begin(), searched.end(),
                                      [folder](const zkStr& other) { return zkStr::Compare(other.c_str(), folder) == 0; });
        if (folder[0] != '\0' && !seen) {
            searched.emplace_back(folder);
        }
    }
    std::unordered_set<std::string> collected;
    for (const zkStr& folder : searched) {
        zkFileList* files = fileSystem->ListFiles(SAVE_LIST_FOLDER, SAVE_EXTENSION, false, false, folder.c_str());
        for (int i = 0; i < files->GetNumFiles(); i++) {
            zkStr name = files->GetFile(i);
            name.TrimLeadingChar('/');
            name.RemoveExtension();
            // A name already found in an earlier folder hides this one, so each name is listed
            // once, with the folder of highest priority.
            if (!collected.insert(name.c_str()).second) {
                continue;
            }
            // names.Num() is the index the name is about to get, so this must come before the
            // append.
            times.emplace_back(names.Num(), SaveGameFileTime(name.c_str(), folder.c_str()));
            names.Append(name);
            if (folders != nullptr) {
                folders->Append(folder);
            }
        }
        fileSystem->FreeFileList(files);
    }
    // Newest first. Equal times keep the search order, and a file whose time could not be read has
    // -1 and sinks to the end.
    std::stable_sort(times.begin(), times.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
}

// Rebuilds the save rows of the active menu together with saveGameNames and saveGameFolders. Row i
// in the GUI must match entry i in both lists, because load and delete find their file by the
// selected row number.
void zkSessionLocal::UpdateSaveGameList() {
    zkUserInterface* menu = activeMenu;
    if (menu == nullptr) {
        return;
    }
    zkList<zkStr> names;
    zkList<zkStr> folders;
    std::vector<std::pair<int, long long>> times;
    CollectSaveGames(names, times, &folders);
    saveGameNames.Clear();
    saveGameFolders.Clear();
    for (int i = 0; i < static_cast<int>(times.size()); i++) {
        const zkStr& name = names[times[i].first];
        const zkStr& folder = folders[times[i].first];
        saveGameNames.Append(name);
        saveGameFolders.Append(folder);
        zkStr title, description, screenshot;
        if (!ReadSaveGameDescription(name.c_str(), folder.c_str(), title, description, screenshot)) {
            // Saves without a readable title are still listed, under their file name, so they can
            // be loaded or deleted.
            title = name;
        }
        const zkStr row = title + "\t" + Sys_FormatLocalTime(times[i].second);
        menu->SetStateString(SessionFormat(sessionGui::SAVE_ITEM_FORMAT, i).c_str(), row.c_str());
    }
    // The row just past the end is removed. When a delete takes five saves to four, rows 0 to 3
    // are rewritten and the old row 4 would otherwise remain as a fifth entry.
    menu->DeleteStateVar(SessionFormat(sessionGui::SAVE_ITEM_FORMAT, saveGameNames.Num()).c_str());
    // The rows may have moved, so an old selection could point to another save; load and delete do
    // nothing until a row is picked again.
    menu->SetStateString(sessionGui::SAVE_SELECTION, "-1");
    menu->SetStateString(sessionGui::SAVE_SHOT, BLANK_LEVEL_SHOT);
}

// The extension brings its own dot: "quick" with ".save" gives "savegames/quick.save".
zkStr zkSessionLocal::SaveGamePath(const char* name, const char* extension) {
    return zkStr(SAVE_LIST_FOLDER) + "/" + name + extension;
}

// Returns -1 if the save cannot be opened. An empty folder means that any game folder may supply
// the file.
long long zkSessionLocal::SaveGameFileTime(const char* name, const char* folder) {
    zkFile* file = fileSystem->OpenFileRead(SaveGamePath(name, SAVE_EXTENSION).c_str(), true, FolderOrAny(folder));
    if (file == nullptr) {
        return -1;
    }
    const long long stamp = file->Timestamp();
    fileSystem->CloseFile(file);
    return stamp;
}

bool zkSessionLocal::ReadSaveGameDescription(const char* name, const char* folder, zkStr& title,
                                             zkStr& description, zkStr& screenshot) {
    // The outputs are cleared first, so a missing file gives empty texts and not those of the save
    // read before. False can also mean that the file exists but has no title.
    title = "";
    description = "";
    screenshot = "";
    zkFile* file =
        fileSystem->OpenFileRead(SaveGamePath(name, DESCRIPTION_EXTENSION).c_str(), true, FolderOrAny(folder));
    if (file == nullptr) {
        return false;
    }
    const bool found = ReadDescriptionTokens(file, title, description, screenshot);
    fileSystem->CloseFile(file);
    return found;
}

// Deletes one file of a save. An empty folder falls back to fs_game and then to "base", so the
// path always names a definite game folder.
void zkSessionLocal::DeleteSaveGameFile(const char* name, const char* folder, const char* extension) {
    zkStr gameDir = folder != nullptr ? folder : "";
    if (gameDir.Length() == 0) {
        gameDir = cvarSystem->GetString("fs_game");
    }
    if (gameDir.Length() == 0) {
        gameDir = "base";
    }
    const zkStr relative = SaveGamePath(name, extension);
    const char* savePath = cvarSystem->GetString("fs_savepath");
    if (savePath[0] != '\0') {
        // With a save path set, the full path is built for this one folder, so a save of the same
        // name in another game folder stays.
        fileSystem->RemoveExplicitFile(fileSystem->BuildOSPath(savePath, gameDir.c_str(), relative.c_str()));
    } else {
        fileSystem->RemoveFile(relative.c_str());
    }
}

// ---------------------------------------------------------------- mods, skins, models

void zkSessionLocal::UpdateModsList() {
    zkUserInterface* menu = activeMenu;
    zkModList* mods = fileSystem->ListMods();
    modFolders.Clear();
    for (int i = 0; i < mods->GetNumMods(); i++) {
        modFolders.Append(mods->GetMod(i));
        if (menu != nullptr) {
            menu->SetStateString(SessionFormat(sessionGui::MODS_ITEM_FORMAT, i).c_str(), mods->GetDescription(i));
        }
    }
    if (menu != nullptr) {
        // Removes the row after the last mod, so an entry left from a longer list does not follow
        // the new ones.
        menu->DeleteStateVar(SessionFormat(sessionGui::MODS_ITEM_FORMAT, mods->GetNumMods()).c_str());
        menu->SetStateString(sessionGui::MODS_SELECTION, "-1");
    }
    fileSystem->FreeModList(mods);
}

// Sets one numbered variable to 1 for the skin in use and the others to 0. With "a;b;c" in
// mod_validSkins and "b" in ui_skin, count ends at 3 and chosen at 2, so variables 1 to 4 are
// cleared and 2 is set. If nothing matches, the first is marked.
void zkSessionLocal::UpdateSkinState() {
    zkUserInterface* menu = mainMenuGui;
    if (menu == nullptr) {
        return;
    }
    const char* current = cvarSystem->GetString("ui_skin");
    const zkStr skins = cvarSystem->GetString("mod_validSkins");
    int count = 0;
    int chosen = 1;
    // An empty list starts past the end, so the loop is skipped and count stays 0. The loop runs
    // while start is at most the length, which makes a trailing semicolon count as one more, empty
    // entry.
    int start = skins.Length() > 0 ? 0 : 1;
    while (start <= skins.Length()) {
        int end = zkStr::FindChar(skins.c_str(), ';', start);
        end = end < 0 ? skins.Length() : end;
        count++;
        if (zkStr::CompareNoCase(skins.Substring(start, end - start).c_str(), current) == 0) {
            chosen = count;
        }
        start = end + 1;
    }
    for (int i = 1; i <= count + 1; i++) {
        menu->SetStateInt(SessionFormat(sessionGui::SKIN_FORMAT, i).c_str(), 0);
    }
    menu->SetStateInt(SessionFormat(sessionGui::SKIN_FORMAT, chosen).c_str(), 1);
}

void zkSessionLocal::FillModelList(zkUserInterface* gui, int time) {
    if (gui == nullptr) {
        return;
    }
    // Precaching is switched off just while the player definition is looked up, and the old value
    // is put back before the null check, so the early return cannot leave it off.
    const bool precache = cvarSystem->GetBool("com_precache");
    cvarSystem->SetBool("com_precache", false);
    const auto* def =
        static_cast<const zkDeclEntityDef*>(declManager->FindType(DECL_ENTITYDEF, PLAYER_MODEL_DEF, false));
    cvarSystem->SetBool("com_precache", precache);
    if (def == nullptr) {
        return;
    }
    constexpr const char* MODEL_PREFIX = "model_mp";
    const size_t prefixLength = std::strlen(MODEL_PREFIX);
    for (const zkDictPair* pair = def->dict.MatchPrefix(MODEL_PREFIX); pair != nullptr;
         pair = def->dict.MatchPrefix(MODEL_PREFIX, pair)) {
        // The number after the prefix ties the keys together: "model_mp3" leads to
        // "mtr_modelPortrait3" and "text_modelname3". A missing portrait becomes a question mark.
        const int n = std::atoi(pair->GetKey() + prefixLength);
        const char* portrait =
            def->dict.GetString(SessionFormat("mtr_modelPortrait%d", n).c_str(), UNKNOWN_PORTRAIT);
        const char* name = def->dict.GetString(SessionFormat("text_modelname%d", n).c_str(), "");
        gui->SetStateString(SessionFormat(sessionGui::MODEL_PORTRAIT_FORMAT, n).c_str(), portrait);
        gui->SetStateString(SessionFormat(sessionGui::MODEL_NAME_FORMAT, n).c_str(), LangText(name));
    }
    const int current = cvarSystem->GetInteger("ui_modelNum");
    // The current model is read back from the state just written, so it shows the same portrait
    // and translated name as its list entry.
    const zkStr portrait = gui->GetStateString(SessionFormat(sessionGui::MODEL_PORTRAIT_FORMAT, current).c_str());
    const zkStr name = gui->GetStateString(SessionFormat(sessionGui::MODEL_NAME_FORMAT, current).c_str());
    gui->SetStateString(sessionGui::MODEL_CURRENT_PORTRAIT, portrait.c_str());
    gui->SetStateString(sessionGui::MODEL_CURRENT_NAME, name.c_str());
    gui->StateChanged(time, false);
}

// ---------------------------------------------------------------- maps and main-menu state

void zkSessionLocal::FillMapList() {
    zkStr gameType = cvarSystem->GetString("si_gameType");
    if (gameType.Length() == 0 || SameWord(gameType.c_str(), "singleplayer")) {
        gameType = DEFAULT_MAP_GAME_TYPE;
    }
    const zkStr chosenMap = cvarSystem->GetString("si_map");
    if (mapListGui != nullptr) {
        mapListGui->Clear();
        mapListGui->SetSelection(0);
        const int count = fileSystem->GetNumMaps();
        for (int i = 0; i < count; i++) {
            const zkDict* decl = fileSystem->GetMapDecl(i);
            // A map supports a game type when its declaration has a nonzero value under a key of
            // that name.
            if (decl == nullptr || decl->GetInt(gameType.c_str()) == 0) {
                continue;
            }
            const char* name = decl->GetString("name");
            const char* path = decl->GetString("path");
            // The id given to the row is the map's index, not its row number, as skipped maps
            // leave gaps. If only maps 1 and 3 fit, rows 0 and 1 carry ids 1 and 3, and selecting
            // row 1 gives back 3 for GetMapDecl.
            mapListGui->Add(i, LangText(name[0] != '\0' ? name : path));
            if (zkStr::CompareNoCase(path, chosenMap.c_str()) == 0) {
                mapListGui->SetSelection(mapListGui->Num() - 1);
            }
        }
        const int selected = mapListGui->GetSelection(nullptr, 0);
        const zkDict* decl = selected >= 0 ? fileSystem->GetMapDecl(selected) : nullptr;
        // With no valid selection si_map is emptied. It must be settled before UpdateLevelshot,
        // which reads it to find the picture.
        cvarSystem->SetString("si_map", decl != nullptr ? decl->GetString("path") : "");
    }
    UpdateLevelshot();
}

void zkSessionLocal::UpdateLevelshot() {
    char shot[LEVEL_SHOT_SIZE];
    fileSystem->FindMapScreenshot(cvarSystem->GetString("si_map"), shot, sizeof(shot));
    if (mainMenuGui != nullptr) {
        mainMenuGui->SetStateString(sessionGui::LEVEL_SHOT, shot);
    }
}

// Brings the main menu's variables up to date each time SetGUI opens it. UpdateModsList writes to
// the active menu, not to mainMenuGui, so the main menu has to be active already.
void zkSessionLocal::UpdateMainMenuState() {
    zkUserInterface* menu = mainMenuGui;
    if (menu == nullptr) {
        return;
    }
    menu->SetStateString(sessionGui::SERVER_SELECTION, "-1");
    menu->SetStateString(sessionGui::SERVER_SELECTION_ID, "-1");
    menu->SetStateInt(sessionGui::MACHINE_SPEC, cvarSystem->GetInteger("com_machineSpec"));
    menu->SetStateString(sessionGui::INTERNET_ADDRESS, "");
    menu->SetKeyBindingNames();
    // "0" means no game is running, "1" a single-player game and "2" a multiplayer game. The value
    // goes out under two variable names, so both must be kept equal.
    const char* inGame = !gameRunning ? "0" : IsMultiplayer() ? "2" : "1";
    menu->SetStateString(sessionGui::IN_GAME, inGame);
    menu->SetStateString(sessionGui::IN_GAME_LOWER, inGame);
    const struct {
        const char* state;
        const char* cvar;
    } flags[] = {{sessionGui::NIGHTMARE, "g_nightmare"},
                 {sessionGui::VOZARAVUR_COMPLETED, "g_vozaravurCompleted"},
                 {sessionGui::NEW_GAME_WICKED, "g_wicked"},
                 {sessionGui::NEW_GAME_CASINO, "g_casino"}};
    // Each row copies one boolean cvar to the menu as "1" or "0"; a further flag needs just
    // another row.
    for (const auto& flag : flags) {
        menu->SetStateString(flag.state, cvarSystem->GetBool(flag.cvar) ? "1" : "0");
    }
    menu->SetStateString(sessionGui::BROWSER_LEVEL_SHOT, NO_BROWSER_SHOT);
    UpdateSoundMenuState(menu);
    UpdateSkinState();
    UpdateModsList();
    menu->SetStateString(sessionGui::DRIVER_PROMPT, "0");
    FillMapList();
}
