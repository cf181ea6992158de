// Map changes: the loading screen and its music, the level-load brackets,
// starting the game on the map (fresh or from a save), the settling frames
// and the fade in; level transitions with their autosave, and new games.

#include <algorithm>
#include <cstring>

#include "baselib/core/Exception.h"
#include "baselib/parse/Lexer.h"
#include "baselib/text/CmdArgs.h"
#include "framework/CVar.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/decl/Decl.h"
#include "framework/FileSystem.h"
#include "framework/Game.h"
#include "framework/NetworkSystem.h"
#include "framework/common/KFXManager.h"
#include "framework/console/Console.h"
#include "framework/decl/types/DeclEntityDef.h"
#include "framework/input/KeyInput.h"
#include "framework/input/UsercmdGen.h"
#include "engine/session/SessionCVars.h"
#include "engine/session/SessionGuiNames.h"
#include "engine/session/SessionLocal.h"
#include "engine/session/SessionText.h"
#include "framework/AsyncNetwork.h"
#include "renderer/RenderSystem.h"
#include "renderer/RenderWorld.h"
#include "renderer/material/Material.h"
#include "sound/SoundSystem.h"
#include "sound/SoundWorld.h"
#include "ui/UserInterface.h"

namespace {

// Carries a map change from the old game to the new one. BeginNewGame and ChangeToMap put the map
// into spawnInfo.serverInfo as si_map, and ExecuteMapChange runs the change and turns an exception
// into a return to the main menu. RunMapChange fades out, ends the old game, opens the level-load
// brackets, shows the loading screen, starts the game and closes the brackets, in that order. The
// steps share loadingGui, restoreFile, restoringSave, loadedMapPath and the changingMap and
// mapLoading flags. The map's definition supplies texts, music, screen and expected load size, and
// the measured size can be written back to it.
constexpr int SAME_MAP_LOAD_BYTES = 31457280;
constexpr int LOW_SPEC_LOAD_BYTES = 209715200;
constexpr int HIGH_SPEC_LOAD_BYTES = 419430400;
constexpr int EXTRA_LOADING_FRAMES = 10;
// Both values drive CompleteLoadingBar: each step covers a quarter of what is left, but at least
// one hundredth of the whole bar.
constexpr float BAR_MIN_STEP = 0.01f;
constexpr float BAR_STEP_SHARE = 0.25f;
constexpr int MAP_NAME_BUFFER = 1024;

// Returns null for a null or empty name without asking the decl manager. Callers take null as "no
// definition" and fall back to the raw map name or to defaults.
const zkDeclEntityDef* FindMapDef(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return nullptr;
    }
    return static_cast<const zkDeclEntityDef*>(declManager->FindType(DECL_MAPDEF, name, false));
}

// The map name without its extension.
zkStr WithoutExtension(const char* name) {
    zkStr stripped = name;
    stripped.RemoveExtension();
    return stripped;
}

// A decl name reads back as itself when written bare if the decl reader
// takes it for exactly that one token.
bool ReadsBackBare(const char* name) {
    // The name is only being probed here, so a text the lexer cannot read must give false quietly
    // instead of printing an error.
    zkLexer lexer(DECL_LEXER_FLAGS | LexFlag_NoErrors | LexFlag_NoWarnings);
    lexer.LoadMemory(name, static_cast<int>(std::strlen(name)), "mapDef name");
    zkToken token;
    zkToken after;
    // The second read must fail, which proves nothing follows the first token. A name such as "foo
    // bar" already fails the comparison, since its first token is just "foo".
    return lexer.ReadToken(&token) && token.text == name && !lexer.ReadToken(&after);
}

// Appends text between two of the quotes; false, appending nothing, when the
// decl reader would not give it back unchanged.
bool AppendQuoted(zkStr& out, const char* text, char quote) {
    if (!zkLexer::FitsQuotes(text, quote)) {
        return false;
    }
    out += quote;
    out += text;
    out += quote;
    return true;
}

// Values and names may also be single-quoted, which keeps a double quote.
bool AppendQuotedValue(zkStr& out, const char* text) {
    // The second attempt can follow directly because a failed AppendQuoted leaves out untouched. A
    // text holding a double quote, like say "hi", is therefore written as 'say "hi"'.
    return AppendQuoted(out, text, '"') || AppendQuoted(out, text, '\'');
}

// The text of a map definition holding dict's pairs except "classname". A
// value or name that would end its quotes is written in the form that reads
// back the same (a pair's key must stay double-quoted); false when some text
// fits no form.
bool MapDefText(const char* name, const zkDict& dict, zkStr& text) {
    // The result is built in place, so after a false return text holds an unfinished definition
    // and must not be used. A pair size2 with the value 1000 becomes a line with a tab, "size2",
    // two tabs and "1000".
    text = "\nmapDef ";
    if (ReadsBackBare(name)) {
        text += name;
    } else if (!AppendQuotedValue(text, name)) {
        return false;
    }
    text += " {\n";
    for (int i = 0; i < dict.GetNumPairs(); i++) {
        const zkDictPair* pair = dict.GetPair(i);
        if (zkStr::Compare(pair->GetKey(), "classname") == 0) {
            continue;
        }
        text += "\t";
        if (!AppendQuoted(text, pair->GetKey(), '"')) {
            return false;
        }
        text += "\t\t";
        if (!AppendQuotedValue(text, pair->GetValue())) {
            return false;
        }
        text += "\n";
    }
    text += "}";
    return true;
}

bool IsSinglePlayerModule() {
    const char* module = cvarSystem->GetString("com_activeGameModule");
    return SameWord(module, "game") || SameWord(module, "game_sp") || SameWord(module, "game_mp");
}

void FillFromFlaggedCVars(zkDict& dict, int flags) {
    // Cleared first so that the dict ends up empty, not holding old pairs, when no flagged cvars
    // are returned.
    dict.Clear();
    const zkDict* flagged = cvarSystem->GetFlaggedAsDict(flags);
    if (flagged != nullptr) {
        dict = *flagged;
    }
}


}  // namespace

// ---------------------------------------------------------------- names and texts

const char* zkSessionLocal::GameTypeDisplayName(const char* gameType) {
    static const struct {
        const char* type;
        const char* text;
    } names[] = {{"Tourney", "#str_107676"},   {"Team DM", "#str_107677"},
                 {"CTF", "#str_107678"},       {"DM", "#str_107679"},
                 {"One Flag CTF", "#str_107680"}, {"Arena CTF", "#str_107681"},
                 {"Arena One Flag CTF", "#str_107682"}, {"DeadZone", "#str_122001"}};
    if (gameType == nullptr || gameType[0] == '\0') {
        return "";
    }
    for (const auto& name : names) {
        if (SameWord(gameType, name.type)) {
            return LangText(name.text);
        }
    }
    // An unlisted type is shown as it is. This returns the caller's own pointer, so the result
    // lives no longer than the argument.
    return gameType;
}

zkStr zkSessionLocal::ServerLimitText(const zkDict& serverInfo) {
    const char* gameType = serverInfo.GetString("si_gameType");
    const bool captures = SameWord(gameType, "CTF") || SameWord(gameType, "Arena CTF") ||
                          SameWord(gameType, "One Flag CTF") || SameWord(gameType, "Arena One Flag CTF");
    // The capture modes read si_captureLimit and other types read si_fragLimit. With CTF and a
    // capture limit of 8 the result is the capture label followed by 8, while a limit of zero or
    // less gives an empty text, which the loading screen leaves out.
    const int value = serverInfo.GetInt(captures ? "si_captureLimit" : "si_fragLimit");
    if (value <= 0) {
        return "";
    }
    return SessionFormat("%s %d", LangText(captures ? "#str_107661" : "#str_107660"), value);
}

zkStr zkSessionLocal::MapDisplayName(const char* mapName) {
    const zkDeclEntityDef* mapDef = FindMapDef(mapName);
    if (mapDef == nullptr) {
        return mapName;
    }
    // The definition's name may be a language string key, hence the lookup. Without a name entry
    // the map name itself goes through it.
    return LangText(mapDef->dict.GetString("name", mapName));
}

zkStr zkSessionLocal::AutoSaveTitle(const char* mapName) {
    return SessionFormat("^3AutoSave:^0 %s", MapDisplayName(mapName).c_str());
}

zkStr zkSessionLocal::LoadingMusicForMap(const char* mapName) {
    const zkDeclEntityDef* mapDef = FindMapDef(mapName);
    if (mapDef == nullptr) {
        // The default definition stands in only when the map has no definition at all. A map whose
        // definition lacks snd_loadmusic loads without music.
        mapDef = FindMapDef("defaultMap");
    }
    const zkStr music = mapDef != nullptr ? mapDef->dict.GetString("snd_loadmusic") : "";
    // A map without loading music has nothing to announce.
    if (music.Length() > 0) {
        common->Printf("Map: %s plays music: %s\n", mapName, music.c_str());
    }
    return music;
}

// ---------------------------------------------------------------- loading screen

zkUserInterface* zkSessionLocal::FindFallbackLoadingGui() {
    // The order is the preference: the first GUI that CheckGui accepts is loaded. Null means none
    // is available, and the change then goes on without a loading screen.
    for (const char* name : {sessionGui::LOADING_MAP, sessionGui::LOADING_SINGLE_PLAYER, sessionGui::LOADING_GENERIC,
                             sessionGui::LOADING_MULTIPLAYER}) {
        if (userInterfaceManager->CheckGui(name)) {
            return userInterfaceManager->FindGui(name, true, false, true);
        }
    }
    return nullptr;
}

void zkSessionLocal::SetLoadingBackgroundPieces(zkUserInterface* gui, const char* image) {
    for (const char* suffix : sessionGui::EDGE_SUFFIXES) {
        zkStr piece;
        if (image != nullptr && image[0] != '\0') {
            const zkStr name = zkStr(image) + suffix;
            const zkMaterial* material = declManager->FindMaterial(name.c_str(), true);
            // A defaulted material means there is no real picture for this edge, so the piece
            // stays empty.
            if (material != nullptr && material->GetState() != DS_DEFAULTED) {
                piece = name;
            }
        }
        // Each piece is set under two variable names, and set even when empty, so that an edge
        // picture from an earlier map does not stay on the screen.
        gui->SetStateString((zkStr("image") + suffix).c_str(), piece.c_str());
        gui->SetStateString((zkStr(sessionGui::LOADING_BACKGROUND) + suffix).c_str(), piece.c_str());
    }
}

// The address the server is bound to or the client joined, as the network
// layer reports it; without one, the address the local cvars give.
zkStr zkSessionLocal::LoadingServerAddress() {
    const zkStr reported = networkSystem->GetServerAddress();
    if (reported.Length() > 0) {
        return reported;
    }
    const zkStr ip = cvarSystem->GetString("net_ip");
    const int port = cvarSystem->GetInteger("net_port");
    if (ip.Length() > 0) {
        return SessionFormat("%s:%d", SameWord(ip.c_str(), "0.0.0.0") ? "127.0.0.1" : ip.c_str(), port);
    }
    // With neither an address nor a positive port the text is empty, and the address field stays
    // blank.
    return port > 0 ? SessionFormat("127.0.0.1:%d", port) : zkStr();
}

void zkSessionLocal::SetMultiplayerLoadingInfo(const char* gameType) {
    zkStr serverName = cvarSystem->GetString("si_name");
    // The server info describes the game being started, so its name wins over the local cvar,
    // which may differ on a client.
    if (spawnInfo.serverInfo.FindKey("si_name") != nullptr) {
        serverName = spawnInfo.serverInfo.GetString("si_name");
    }
    const zkStr address = LoadingServerAddress();
    const zkStr typeText = GameTypeDisplayName(gameType);
    const zkStr limit = ServerLimitText(spawnInfo.serverInfo);
    const std::pair<const char*, const zkStr*> fields[] = {{sessionGui::SERVER_NAME, &serverName},
                                                           {sessionGui::SERVER_IP, &address},
                                                           {sessionGui::SERVER_GAME_TYPE, &typeText},
                                                           {sessionGui::SERVER_LIMIT, &limit}};
    for (const auto& field : fields) {
        // Empty texts are skipped. PrepareLoadingScreen has blanked these fields beforehand, so a
        // skipped one shows nothing.
        if (field.second->Length() > 0) {
            loadingGui->SetStateString(field.first, field.second->c_str());
        }
    }
}

// Chooses the picture, texts and GUI for the map and fills in the GUI's state. It must run after
// spawnInfo.serverInfo is set, because the game type and si_map are read from there first. It may
// leave loadingGui null, which later steps have to test for.
void zkSessionLocal::PrepareLoadingScreen(const char* mapName) {
    zkStr shortName = WithoutExtension(mapName);
    shortName.RemovePath();

    char screenshot[MAP_NAME_BUFFER] = {};
    fileSystem->FindMapScreenshot(mapName, screenshot, sizeof(screenshot));
    zkStr image = WithoutExtension(screenshot);
    // With no screenshot found the buffer stays empty, and the general loading picture is used. A
    // loadimage in the map definition overrides either choice further down.
    if (image.Length() == 0) {
        image = sessionGui::LOADING_IMAGE;
    }

    zkStr gameType = cvarSystem->GetString("si_gameType");
    if (spawnInfo.serverInfo.FindKey("si_gameType") != nullptr) {
        gameType = spawnInfo.serverInfo.GetString("si_gameType");
    }
    const char* siMap = spawnInfo.serverInfo.FindKey("si_map") != nullptr ? spawnInfo.serverInfo.GetString("si_map")
                                                                          : mapName;
    bool isMP = false;
    // The mp/ folder decides before the game type does: mp/foo counts as multiplayer even when the
    // type is singleplayer. For other maps a type other than singleplayer means multiplayer, and
    // an empty type means it is not.
    if (zkStr::CompareNoCaseN(siMap, "mp/", 3) == 0) {
        isMP = true;
    } else if (gameType.Length() > 0) {
        isMP = !SameWord(gameType.c_str(), "singleplayer");
    }

    const zkDeclEntityDef* mapDef = FindMapDef(mapName);
    if (mapDef == nullptr && mapName[0] != '\0') {
        // Definitions may be named in several ways, so the lookup goes from exact to loose:
        // game/foo.map is tried first as given, then as game/foo, then as foo.
        mapDef = FindMapDef(WithoutExtension(mapName).c_str());
        if (mapDef == nullptr) {
            mapDef = FindMapDef(shortName.c_str());
        }
    }
    zkStr displayName = mapName;
    zkStr objectives;
    zkStr author;
    zkStr loadGui;
    if (mapDef != nullptr) {
        displayName = LangText(mapDef->dict.GetString("name", mapName));
        objectives = LangText(mapDef->dict.GetString("objectives"));
        author = LangText(mapDef->dict.GetString("author"));
        const char* loadImage = mapDef->dict.GetString("loadimage");
        if (loadImage[0] != '\0') {
            image = loadImage;
        }
        loadGui = mapDef->dict.GetString("loadgui");
    }

    const zkStr ownGui = SessionFormat(sessionGui::MAP_LOADING_FORMAT, shortName.c_str());
    auto load = [](const char* name) { return userInterfaceManager->FindGui(name, true, false, true); };
    // The most specific GUI wins: the one named by the definition, then one named after the map,
    // then the multiplayer screen, then the single player screen if there are objectives to show.
    // A GUI that fails CheckGui passes the choice on to the next.
    if (loadGui.Length() > 0 && userInterfaceManager->CheckGui(loadGui.c_str())) {
        loadingGui = load(loadGui.c_str());
    } else if (userInterfaceManager->CheckGui(ownGui.c_str())) {
        loadingGui = load(ownGui.c_str());
    } else if (isMP && userInterfaceManager->CheckGui(sessionGui::LOADING_MULTIPLAYER)) {
        loadingGui = load(sessionGui::LOADING_MULTIPLAYER);
    } else if (objectives.Length() > 0 && userInterfaceManager->CheckGui(sessionGui::LOADING_SINGLE_PLAYER)) {
        loadingGui = load(sessionGui::LOADING_SINGLE_PLAYER);
    } else {
        loadingGui = FindFallbackLoadingGui();
    }
    if (loadingGui == nullptr) {
        return;
    }

    loadingGui->SetStateFloat(sessionGui::MAP_LOADING, 0.0f);
    loadingGui->SetStateString(sessionGui::LOADING_BACKGROUND, image.c_str());
    loadingGui->SetStateString(sessionGui::LOADING_IMAGE_VAR, image.c_str());
    SetLoadingBackgroundPieces(loadingGui, image.c_str());
    loadingGui->SetStateString(sessionGui::LOADING_LEVEL_NAME, displayName.c_str());
    loadingGui->SetStateString(sessionGui::LOADING_FRIENDLY_NAME, displayName.c_str());
    loadingGui->SetStateString(sessionGui::LOADING_OBJECTIVES, objectives.c_str());
    loadingGui->SetStateString(sessionGui::LOADING_AUTHOR, author.c_str());
    loadingGui->SetStateInt(sessionGui::LOADING_AUTHOR_VISIBLE, author.Length() > 0 ? 1 : 0);
    // Blanked before SetMultiplayerLoadingInfo runs, since that writes only the texts it has.
    // Otherwise a server name or limit from an earlier load could remain visible.
    for (const char* empty : {sessionGui::LOADING_MESSAGE, sessionGui::SERVER_LOAD_INFO, sessionGui::SERVER_NAME,
                              sessionGui::SERVER_IP, sessionGui::SERVER_GAME_TYPE, sessionGui::SERVER_LIMIT}) {
        loadingGui->SetStateString(empty, "");
    }
    loadingGui->SetStateBool(sessionGui::SHOW_DDA_INFO, false);
    if (isMP) {
        SetMultiplayerLoadingInfo(gameType.c_str());
    }
    loadingGui->SetStateInt(sessionGui::LOAD_ICONS, 0);
    // Icon variables are numbered from 1, so the upper bound is included.
    for (int i = 1; i <= sessionGui::LOAD_ICON_COUNT; i++) {
        loadingGui->SetStateInt(SessionFormat(sessionGui::LOAD_ICON_FORMAT, i).c_str(), 0);
        loadingGui->SetStateString(SessionFormat(sessionGui::LOAD_ICON_IMAGE_FORMAT, i).c_str(), "");
    }
    // Comes after the state has been set, so that the GUI takes in all the new values together.
    loadingGui->StateChanged(FrameMsec(), false);
    // The decl manager hands out const materials, but the picture has to sort as GUI for the
    // loading screen, so the const is cast away to change the shared material itself.
    zkMaterial* picture = const_cast<zkMaterial*>(declManager->FindMaterial(image.c_str(), true));
    if (picture != nullptr) {
        picture->sort = zkMaterial::SORT_GUI;
    }
}

// Records the bytes a load has read under the size key of the current machine spec, where
// ComputeExpectedLoadBytes looks on a later load. Does nothing unless com_updateLoadSize is set
// and the map has a definition.
void zkSessionLocal::StoreMapLoadSize(const char* mapName, int bytesRead) {
    if (!cvarSystem->GetBool("com_updateLoadSize")) {
        return;
    }
    const zkDeclEntityDef* mapDef = FindMapDef(mapName);
    if (mapDef == nullptr) {
        return;
    }
    // Works on a copy, because the definition is const and has to stay as it was if the text
    // cannot be written. With spec 2 and 150000000 bytes read, the copy gains size2 with the value
    // 150000000.
    zkDict dict = mapDef->dict;
    dict.Set(SessionFormat("size%d", cvarSystem->GetInteger("com_machineSpec")).c_str(),
             SessionFormat("%i", bytesRead).c_str());
    zkStr text;
    if (!MapDefText(mapDef->GetName(), dict, text)) {
        common->Warning("The load size of %s is not written back: a text of its mapDef would not read back the same.",
                        mapDef->GetName());
        return;
    }
    // The new text has to be in the decl before the write back, which is given no text of its own.
    mapDef->base->SetText(text.c_str());
    mapDef->base->WriteBackToSource();
}

// ---------------------------------------------------------------- the change

void zkSessionLocal::ComputeExpectedLoadBytes(const char* mapName, bool sameMap) {
    // Reloading the map that is already loaded skips most level-load brackets and is expected to
    // read little, so a flat 30 MB is used and the definition's sizes are ignored.
    if (sameMap) {
        expectedLoadBytes = SAME_MAP_LOAD_BYTES;
        return;
    }
    const int spec = std::clamp(cvarSystem->GetInteger("com_machineSpec"), 0, 3);
    // The estimate for a map without a recorded size: 200 MB for specs 0 and 1, 400 MB for specs 2
    // and 3.
    expectedLoadBytes = spec < 2 ? LOW_SPEC_LOAD_BYTES : HIGH_SPEC_LOAD_BYTES;
    const zkDeclEntityDef* mapDef = FindMapDef(mapName);
    if (mapDef == nullptr) {
        return;
    }
    // Searches from the machine's own spec downwards and takes the first positive size. On spec 3
    // with only size1 recorded, size3 and size2 give nothing and size1 is used.
    for (int level = spec; level >= 0; level--) {
        const int size = mapDef->dict.GetInt(SessionFormat("size%d", level).c_str());
        if (size > 0) {
            expectedLoadBytes = size;
            return;
        }
    }
}

void zkSessionLocal::RunMinimumLoadingTime() {
    // While the tic count is still zero there is no tic to pace the frames by, and the wait below
    // could go on forever if the count did not advance.
    if (platform->TicNumber() == 0) {
        return;
    }
    console->Close();
    const int start = platform->Milliseconds();
    int extraFrames = 0;
    // The first frame shows the screen at once.
    int lastFrameTic = platform->TicNumber() - 1;
    // Frames are paced by tics until com_minLoadingMs has passed. After that ten more are drawn
    // without waiting, so even a minimum of zero shows the screen for ten frames.
    while (extraFrames < EXTRA_LOADING_FRAMES) {
        if (platform->Milliseconds() - start >= com_minLoadingMs.GetInteger()) {
            extraFrames++;
        } else {
            // The screen's second is clock time: its frames come a tic apart
            // even where the frame loop does not wait for tics (com_fixedTic),
            // rather than redrawing the same screen as fast as the machine can.
            while (platform->TicNumber() <= lastFrameTic) {
                platform->WaitForTic();
            }
        }
        Frame();
        UpdateScreen(false);
        lastFrameTic = platform->TicNumber();
    }
}

// Starts the game from the open save if there is one, otherwise fresh. The value of restoringSave
// afterwards tells RunMapChange which of the two happened.
void zkSessionLocal::StartGameOnMap(const zkStr& mapPath) {
    const bool networked = IsMultiplayer();
    if (restoringSave && restoreFile != nullptr) {
        if (game->InitFromSaveGame(mapPath.c_str(), gameRenderWorld, gameSoundWorld, restoreFile)) {
            return;
        }
        // The save could not be used, so its file is closed and the flag cleared before falling
        // through to a fresh start. With the flag left set, the settling frames would be skipped
        // for a game that needs them.
        restoringSave = false;
        fileSystem->CloseFile(restoreFile);
        restoreFile = nullptr;
    }
    game->ApplyServerInfo(spawnInfo.serverInfo);
    game->InitFromMap(mapPath.c_str(), gameRenderWorld, gameSoundWorld, asyncNetwork->IsServerActive(),
                      asyncNetwork->IsClientActive(), platform->Milliseconds());
    // Only a local game spawns its players here; a networked one gets no SpawnPlayer call from
    // this method.
    if (!networked) {
        for (int i = 0; i < clientCount; i++) {
            game->SpawnPlayer(i);
        }
    }
}

void zkSessionLocal::CompleteLoadingBar() {
    if (loadingGui == nullptr) {
        return;
    }
    // The value is read back from the GUI state, so it is clamped before the loop relies on it.
    float p = std::clamp(loadingGui->GetStateFloat(sessionGui::MAP_LOADING), 0.0f, 1.0f);
    while (p < 1.0f) {
        // From 0 the bar goes to 0.25, then 0.4375, and so on in shrinking steps. Once less than
        // 0.04 is left the minimum step takes over, so 0.98 goes to 0.99 and then to 1. Without
        // that minimum the loop would creep towards the end in ever smaller steps.
        p = std::min(1.0f, p + std::max(BAR_MIN_STEP, (1.0f - p) * BAR_STEP_SHARE));
        loadingGui->SetStateFloat(sessionGui::MAP_LOADING, p);
        loadingGui->StateChanged(FrameMsec(), false);
        // Events are pumped on each step so that the window keeps responding while the loop holds
        // the thread.
        platform->PumpEvents();
        UpdateScreen(true);
    }
}

// The wrapper that keeps changingMap true for exactly as long as a change runs. On a zkException
// FailLoad resets the state and shows the menu, and the exception then goes on to the caller, so
// code after this call runs only when the map has started.
void zkSessionLocal::ExecuteMapChange(bool noFadeWipe) {
    changingMap = true;
    try {
        RunMapChange(noFadeWipe);
    } catch (const zkException& error) {
        FailLoad(error.error);
        throw;
    }
    changingMap = false;
}

void zkSessionLocal::FailLoad(const char* message) {
    // The flags and the save file are reset before the test below, so they are put right even when
    // there is no menu to show the message in.
    changingMap = false;
    mapLoading = false;
    CloseRestoreFile();
    if (!initialized || mainMenuGui == nullptr) {
        return;
    }
    StartMenu(false);
    MessageBox(MSGBOX_OK, message, ERROR_BOX_TITLE, false, nullptr, nullptr, false);
}

// With no game running the window shows only the splash: the error goes into
// a box over the main menu, where the player sees it. During play the console
// line is enough.
void zkSessionLocal::ShowErrorOutsideGame(const char* message) {
    if (!initialized || mainMenuGui == nullptr || gameRunning) {
        return;
    }
    // A menu that is already open is kept as it is, and the box simply goes on top.
    if (!IsMenuActive()) {
        StartMenu(false);
    }
    MessageBox(MSGBOX_OK, message, ERROR_BOX_TITLE, false, nullptr, nullptr, false);
}

// Reports a load error and never returns normally: it leaves by an exception on both paths, after
// FailLoad has run once.
void zkSessionLocal::RaiseLoadError(const char* message) {
    try {
        common->Error("%s", message);
    } catch (const zkException& error) {
        FailLoad(error.error);
        throw;
    }
    // The common error never comes back; should a host's ever return, the load still fails.
    FailLoad(message);
    throw zkException(message);
}

void zkSessionLocal::RunMapChange(bool noFadeWipe) {
    const zkStr mapName = spawnInfo.serverInfo.GetString("si_map");
    zkStr mapPath = zkStr("maps/") + mapName;
    mapPath.RemoveExtension();

    // True only on a non-dedicated game with a UI sound world and level-load music switched on.
    // Later steps use uiSoundWorld without a null test when this is set.
    const bool musicStep = cvarSystem->GetInteger("net_serverDedicated") == 0 && uiSoundWorld != nullptr &&
                           cvarSystem->GetBool("g_levelloadmusic");
    const zkStr music = musicStep ? LoadingMusicForMap(mapName.c_str()) : zkStr();

    // The progress counters start over here, so that the bar does not carry on from the previous
    // load.
    progressActive = false;
    progressTotal = 0;
    progressDone = 0;
    progressBase = 0.0f;
    console->Close();
    if (IsMultiplayer()) {
        SetGUI(nullptr, nullptr);
    }
    // Sound is muted while the old emitters are cleared. It comes back at once if loading music
    // may play, and otherwise only when the map has started or failed.
    soundSystem->SetMute(true);
    if (uiSoundWorld != nullptr) {
        uiSoundWorld->ClearAllSoundEmitters();
    }
    if (musicStep) {
        MakeSoundWorldAudible(uiSoundWorld);
        soundSystem->SetMute(false);
        if (music.Length() > 0) {
            if (uiSoundWorld->IsPaused()) {
                uiSoundWorld->UnPause();
            }
            uiSoundWorld->PlayShaderDirectly(music.c_str(), -1);
            soundSystem->Frame();
        }
    }
    if (gameSoundWorld != nullptr && gameSoundWorld->IsPaused()) {
        gameSoundWorld->UnPause();
    }

    if (!noFadeWipe) {
        StartWipe(sessionGui::WIPE_FADE, true);
        // With no tics counted yet the fade cannot be timed, so one screen is drawn and the fade's
        // end is reset. Otherwise the screen is redrawn each tic until the fade has finished,
        // before the old game is ended.
        if (platform->TicNumber() == 0) {
            fadeEndTic = 0;
            UpdateScreen(true);
        } else {
            while (platform->TicNumber() < fadeEndTic) {
                UpdateScreen(true);
                platform->WaitForTic();
            }
        }
    }

    EndCurrentGame();

    // Compared without the extension, so foo and foo.map count as the same map. For the same map
    // the decl, render, sound and effects brackets stay closed.
    const bool sameMap = zkStr::Compare(mapPath.c_str(), loadedMapPath.c_str()) == 0;
    if (!sameMap) {
        // Stored before the load has succeeded, which is why the failure path below has to clear
        // it again.
        loadedMapPath = mapPath;
        declManager->StartLevelLoad();
        renderSystem->BeginLevelLoad();
        soundSystem->BeginLevelLoad();
        if (effectsManager != nullptr) {
            effectsManager->BeginLevelLoad();
        }
    }
    // Opened for the same map as well, so both ways out must close it outside the sameMap test.
    userInterfaceManager->BeginLevelLoad();
    userInterfaceManager->Reload(true);
    PrepareLoadingScreen(mapName.c_str());
    mapLoading = true;
    // Counting starts here, so the figure passed to StoreMapLoadSize covers this load and not
    // earlier reading.
    fileSystem->ResetReadCount();
    ComputeExpectedLoadBytes(mapName.c_str(), sameMap);
    SetNoFade();
    RunMinimumLoadingTime();

    common->ClearWarnings(mapName.c_str());
    platform->SetMouseGrab(false);
    if (!IsMultiplayer()) {
        // A local game has exactly one client, and the client loops here and in StartGameOnMap
        // depend on this count.
        clientCount = 1;
    }
    const int startMs = platform->Milliseconds();
    common->Printf("--------- Map Initialization ---------\n");
    common->Printf("Map: %s\n", mapName.c_str());

    // Without a game module or a render world (the session was shut down)
    // nothing can start on the map.
    if (game == nullptr || gameRenderWorld == nullptr || !gameRenderWorld->InitFromMap(mapPath.c_str())) {
        // Close what this change opened, so that the next change starts
        // clean and does not take the failed map for the loaded one.
        if (!sameMap) {
            renderSystem->EndLevelLoad();
            soundSystem->EndLevelLoad();
            declManager->FinishLevelLoad();
            if (effectsManager != nullptr) {
                effectsManager->EndLevelLoad();
            }
        }
        userInterfaceManager->EndLevelLoad();
        loadedMapPath = "";
        mapLoading = false;
        // The sound has to be restored before the error is raised, because the error leaves this
        // method by an exception, which ExecuteMapChange catches.
        soundSystem->SetMute(false);
        MakeSoundWorldAudible(uiSoundWorld);
        common->Error("couldn't load %s", mapPath.c_str());
    }

    usercmdGen->ResetForNewMap();
    // Zeroed so that the settling frames run with no player input left over from the previous map.
    std::memset(spawnInfo.spawnCommands, 0, sizeof(spawnInfo.spawnCommands));
    // The clients' user and persistent info goes to the game before StartGameOnMap, so it is in
    // place when the players are spawned.
    for (int i = 0; i < clientCount; i++) {
        game->SetClientUserInfo(i, spawnInfo.clientUserInfo[i], false, true);
        game->SetPersistentClientInfo(i, spawnInfo.clientPersistentInfo[i]);
    }
    StartGameOnMap(mapPath);
    // Worked out only after StartGameOnMap, which clears restoringSave when a save fails to load.
    // Such a start then counts as fresh.
    const bool freshLocalStart = !IsMultiplayer() && !restoringSave;

    if (!sameMap) {
        renderSystem->EndLevelLoad();
        soundSystem->EndLevelLoad();
        declManager->FinishLevelLoad();
        if (effectsManager != nullptr) {
            effectsManager->EndLevelLoad();
        }
        // Stored only after a full load, since reloading the same map would record a count that is
        // far too small.
        StoreMapLoadSize(mapName.c_str(), fileSystem->GetReadCount());
    }
    userInterfaceManager->EndLevelLoad();

    if (freshLocalStart) {
        // Lets a fresh local game settle before it is first shown. A restored save skips this
        // because running frames would move it past its saved state.
        for (int i = 0; i < SETTLING_FRAMES; i++) {
            game->RunFrame(spawnInfo.spawnCommands);
        }
    }
    common->Printf("-----------------------------------\n");
    common->Printf("%6d msec to load %s\n", platform->Milliseconds() - startMs, mapName.c_str());
    common->PrintWarnings();

    CompleteLoadingBar();
    if (loadingGui != nullptr && freshLocalStart) {
        keyInput->ClearStates();
    }

    // The fade in starts even when noFadeWipe is set; that parameter leaves out only the fade out.
    StartWipe(sessionGui::WIPE_FADE_BLEND, false);
    usercmdGen->ClearInputState();
    logIndex = 0;
    // Both counters restart at the present tic, so that the time spent loading does not count as
    // elapsed play.
    frameTic = gameTic = platform->TicNumber();
    console->ClearNotifyLines();
    mapLoading = false;
    platform->TrimWorkingSet();
    // The loading music stops before the game's sound world is made audible, so the two do not
    // overlap.
    if (musicStep) {
        uiSoundWorld->ClearAllSoundEmitters();
    }
    MakeSoundWorldAudible(gameSoundWorld);
    if (gameSoundWorld != nullptr && gameSoundWorld->IsPaused()) {
        gameSoundWorld->UnPause();
    }
    soundSystem->SetMute(false);
    gameRunning = true;
    // Flushed last, so that keys pressed during the load do not act in the new game.
    platform->FlushEventQueue();
}

void zkSessionLocal::ChangeToMap(const char* mapName) {
    // Copied because the argument may point into storage that setting si_map or the change itself
    // overwrites, and the name is needed again for the autosave title.
    const zkStr name = mapName;
    spawnInfo.serverInfo.Set("si_map", name.c_str());
    ExecuteMapChange(false);
    // The autosave needs the running game, so it follows the change, and a failed load never
    // reaches it. Maps started as devmap get no autosave.
    if (spawnInfo.serverInfo.GetInt("devmap") == 0) {
        WriteSavedGame(AutoSaveTitle(name.c_str()).c_str(), true);
    }
    SetGUI(nullptr, nullptr);
}

void zkSessionLocal::BeginNewGame(const char* mapName, bool devmap) {
    if (asyncNetwork->IsServerActive()) {
        common->Printf("Server running, use si_map / serverMapRestart\n");
        return;
    }
    if (asyncNetwork->IsClientActive()) {
        common->Printf("Client running, disconnect from server first\n");
        return;
    }
    if (!IsSinglePlayerModule()) {
        // The other module can only be brought in by an engine reload, so the game type and module
        // are set first and the start is repeated by the scheduled command, with the map name and
        // the devmap flag as arguments.
        cvarSystem->SetString("si_gameType", "singleplayer");
        cvarSystem->SetString("com_nextGameModule", "game");
        // Handed over as arguments, not as text to parse again: a map name with
        // a quote in it must come back whole.
        zkCmdArgs reload;
        reload.AppendArg("vantrel_startSingleplayer");
        reload.AppendArg(mapName);
        reload.AppendArg(devmap ? "1" : "0");
        cmdSystem->ScheduleEngineReload(reload);
        return;
    }
    spawnInfo.clientUserInfo[0].Clear();
    spawnInfo.clientPersistentInfo[0].Clear();
    FillFromFlaggedCVars(spawnInfo.clientUserInfo[0], CVAR_USERINFO);
    // This replaces the whole dict, so the game type and devmap have to be set after it. It also
    // drops a devmap entry left by an earlier start, unless a flagged cvar supplies one.
    FillFromFlaggedCVars(spawnInfo.serverInfo, CVAR_SERVERINFO);
    spawnInfo.serverInfo.Set("si_gameType", "singleplayer");
    if (devmap) {
        spawnInfo.serverInfo.Set("devmap", "1");
    }
    FillFromFlaggedCVars(spawnInfo.syncCvars, CVAR_NETWORKSYNC);
    ChangeToMap(mapName);
}
