// The multiplayer menus: the main menu (votes, kick choices, chat history)
// and the message-mode chat entry, opened through the engine's start-menu
// request and closed by their own commands, and the words those menus send
// back, among them the image quality, the player-model list and the map list
// with the selected map's picture. Text typed into a menu reaches the chat
// operation as text, never as part of a console line, and key names taken
// from a menu are quoted with the characters that could end the quoting
// dropped.

#include "game/multiplayer/MultiplayerGuis.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "baselib/text/CmdArgs.h"
#include "baselib/text/LangDict.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "game/net/NetCommands.h"
#include "sound/SoundWorld.h"
#include "ui/UserInterface.h"

namespace {
using MP = zkMultiplayerGame;
// The main menu gets one state per vote kind, vote0 to vote7, each driven by the bit of
// g_voteFlags with the same number.
constexpr int VOTE_FLAG_COUNT = 8;
// Third value of the "callvote" state, beside 0 (no kind allowed) and 1 (at least one allowed).
constexpr int VOTE_RUNNING = 2;
constexpr int DEFAULT_SOUND_CHANNEL = 1;
// These two are the values of menuShown and menuPending in the rules, where 0 means no menu.
constexpr int MENU_MAIN = 1;
constexpr int MENU_MESSAGE_MODE = 2;
// Values of the menu's "voteIndex" whose argument needs translating before the vote is called; for
// the other types the typed value goes out as it is.
constexpr int VOTE_KICK_TYPE = 4;
constexpr int VOTE_MAP_TYPE = 5;
constexpr const char* GO_ON = "continue";
constexpr const char* PLAYER_MODEL_DEF = "player_brask_mp";
constexpr const char* MODEL_KEY_PREFIX = "model_mp";
constexpr const char* UNKNOWN_PORTRAIT = "guis/assets/menu/questionmark";
constexpr const char* IMAGE_QUALITY = "com_imageQuality";
// The position in this table is the value written to the cvar, so the order matters: "low" is 0,
// "medium" 1 and "high" 2.
constexpr const char* IMAGE_QUALITY_LEVELS[] = {"low", "medium", "high"};

// A word for a console line in double quotes; a quote or line end inside could end the quoting, so they go.
zkStr QuotedWord(const char* word) {
    // Unwanted characters are dropped rather than escaped, so a"b becomes "ab" with its outer
    // quotes, and an empty word still yields a pair of quotes that holds its place as an argument.
    zkStr out = "\"";
    for (const char* c = word; *c != '\0'; c++) {
        if (*c != '"' && *c != '\n' && *c != '\r') {
            out += *c;
        }
    }
    out += "\"";
    return out;
}

// Declarations looked up for a menu list are only read, never precached.
class PrecacheOff {
public:
    // The old value is copied in the initialiser, before the body overwrites the cvar. The
    // destructor puts it back on every way out of the scope, and nested guards unwind correctly
    // because the inner one saves and restores "0".
    PrecacheOff() : saved(cvarSystem->GetString("com_precache")) { cvarSystem->SetString("com_precache", "0"); }
    ~PrecacheOff() { cvarSystem->SetString("com_precache", saved.c_str()); }
    // A copy would restore the cvar a second time, possibly after something else had changed it.
    PrecacheOff(const PrecacheOff&) = delete;
    PrecacheOff& operator=(const PrecacheOff&) = delete;

private:
    const zkStr saved;
};

// Either key is enough, so a map marked for team play alone is listed as well.
bool OfferedForDeathmatch(const zkDict& map) { return map.GetInt("deathmatch") != 0 || map.GetInt("Team DM") != 0; }
}  // namespace

// ---- opening and closing ----

zkUserInterface* zkMultiplayerGuis::StartMenu() {
    // The main GUI is required even for the chat entry: without it no menu opens and the rules'
    // menu state stays untouched.
    if (mainGui == nullptr) {
        return nullptr;
    }
    // The same request opens and closes: while a menu is shown it only resets the state and
    // returns null, leaving no GUI for the engine to show.
    if (Rules().menuShown != 0) {
        Rules().menuShown = 0;
        ui_chat.SetBool(false);
        return nullptr;
    }
    // Must be read before menuPending is cleared below. A pending 2 set by MessageMode opens the
    // chat entry, while 0 falls back to the main menu.
    Rules().menuShown = Rules().menuPending >= MENU_MESSAGE_MODE ? Rules().menuPending : MENU_MAIN;
    ui_chat.SetBool(true);
    Rules().menuPending = 0;
    gameLocal.pendingSessionCommand = "";
    if (Rules().menuShown == MENU_MAIN) {
        OpenMainMenu();
        return mainGui;
    }
    if (msgModeGui != nullptr) {
        msgModeGui->Activate(true, gameLocal.time);
    }
    return msgModeGui;
}

// Fills in everything the main menu shows before activating it. The order of kickChoiceClients
// written here is what CallVoteFromMenu later relies on to turn a chosen line back into a client
// number.
void zkMultiplayerGuis::OpenMainMenu() {
    UpdateMainGui();
    if (Rules().activeVote == MP::VOTE_NONE) {
        const int flags = g_voteFlags.GetInteger();
        bool anyAllowed = false;
        for (int d = 0; d < VOTE_FLAG_COUNT; d++) {
            // A set bit forbids its vote kind. With g_voteFlags at 5 (binary 101), vote0 and vote2
            // become 0, the other six become 1 and "callvote" is 1; at 255 all eight are off and
            // "callvote" is 0.
            const bool allowed = (flags & (1 << d)) == 0;
            mainGui->SetStateInt(FormatTemp("vote%d", d), allowed ? 1 : 0);
            anyAllowed = anyAllowed || allowed;
        }
        mainGui->SetStateInt("callvote", anyAllowed ? 1 : 0);
    } else {
        mainGui->SetStateInt("callvote", VOTE_RUNNING);
    }
    zkStr choices;
    int count = 0;
    for (int i = 0; i < MP_MAX_CLIENTS; i++) {
        if (MP::PlayerOf(i) == nullptr) {
            continue;
        }
        if (count > 0) {
            choices += ";";
        }
        choices += FormatTemp("\"%d - %s\"", i, gameLocal.userInfo[i].GetString("ui_name"));
        Rules().kickChoiceClients[count++] = i;
    }
    mainGui->SetStateString("kickChoices", choices.c_str());
    mainGui->SetStateString("chattext", "");
    mainGui->Activate(true, gameLocal.time);
}

// Deactivates whichever GUI menuShown names, so that value has to be read before it is reset.
// Clearing the session command also drops a start-menu request that is still waiting. With no menu
// open the call merely resets the state.
void zkMultiplayerGuis::CloseMenu() {
    gameLocal.pendingSessionCommand = "";
    if (Rules().menuShown == MENU_MAIN && mainGui != nullptr) {
        mainGui->Activate(false, gameLocal.time);
    } else if (Rules().menuShown == MENU_MESSAGE_MODE && msgModeGui != nullptr) {
        msgModeGui->Activate(false, gameLocal.time);
    }
    Rules().menuShown = 0;
    ui_chat.SetBool(false);
}

void zkMultiplayerGuis::MessageMode(const zkCmdArgs& args) {
    if (!gameLocal.isMultiplayer) {
        common->Printf("clientMessageMode: only valid in multiplayer\n");
        return;
    }
    if (mainGui == nullptr || msgModeGui == nullptr) {
        common->Printf("no local client\n");
        return;
    }
    // A missing argument or "0" means chat to everyone; any other text means team chat.
    // SendTypedChat reads this state back when the line is sent.
    const char* team = args.Argv(1);
    msgModeGui->SetStateString("messagemode", team[0] != '\0' && zkStr::Compare(team, "0") != 0 ? "1" : "0");
    msgModeGui->SetStateString("chattext", "");
    // The menu is not opened here: the pending number and the session command together make the
    // engine's next start-menu request reach StartMenu, which picks the chat entry.
    Rules().menuPending = MENU_MESSAGE_MODE;
    gameLocal.pendingSessionCommand = "game_startmenu";
}

// Copies the current match state into the main menu's GUI variables. OpenMainMenu runs it before
// activation so the menu does not open with old values.
void zkMultiplayerGuis::UpdateMainGui() {
    if (mainGui == nullptr) {
        return;
    }
    mainGui->SetStateBool("readyon", Rules().state == MP::WARMUP);
    const bool ready = zkStr::CompareNoCase(ui_ready.GetString(), "ready") == 0;
    mainGui->SetStateString("ui_ready", MP::Lang(ready ? "#str_04248" : "#str_04247"));
    mainGui->SetStateBool("teamon", gameLocal.gameType == MP::GAME_TDM);
    if (gameLocal.gameType == MP::GAME_TDM) {
        const zkPlayer* local = MP::PlayerOf(gameLocal.localClientNum);
        // The local player may not exist yet, in which case team 0 is shown.
        mainGui->SetStateInt("team", local != nullptr ? local->GetTeam() : 0);
    }
    // Each server info pair becomes a GUI state under its own key, so the menu can show any server
    // setting by name. The vote states are written afterwards and would win over a pair with the
    // same key.
    for (int i = 0; i < gameLocal.serverInfo.GetNumPairs(); i++) {
        const zkDictPair* pair = gameLocal.serverInfo.GetPair(i);
        mainGui->SetStateString(pair->GetKey(), pair->GetValue());
    }
    mainGui->SetStateBool("activevote", Rules().activeVote != MP::VOTE_NONE);
    mainGui->SetStateBool("registeredvote", Rules().activeVote != MP::VOTE_NONE && Rules().localVoteRegistered);
    if (Rules().activeVote == MP::VOTE_NONE) {
        mainGui->SetStateString("vote", "");
        mainGui->SetStateInt("votetime", 0);
    } else {
        // Milliseconds left become whole seconds, rounded toward zero: 12900 ms shows as 12.
        mainGui->SetStateInt("votetime", static_cast<int>((Rules().voteDeadline - gameLocal.time) * 0.001f));
        mainGui->SetStateString("vote", VoteString().c_str());
    }
    mainGui->StateChanged(gameLocal.time);
    mainGui->SetStateString("driver_prompt", "0");
}

// ---- the words a menu sends back ----

const char* zkMultiplayerGuis::HandleGuiCommands(const char* menuCommand) {
    if (menuCommand == nullptr || menuCommand[0] == '\0') {
        common->Printf("zkMultiplayerGame::HandleGuiCommands: empty command\n");
        return GO_ON;
    }
    const zkCmdArgs args(menuCommand, false);
    // Any menu other than the main one is taken to be the chat entry. The result may be null,
    // which the handlers that use it check for.
    zkUserInterface* current = Rules().menuShown == MENU_MAIN ? mainGui : msgModeGui;
    // The loop has no step of its own: the index moves past the word here, and MenuWord moves it
    // on past the arguments the word takes.
    for (int i = 0; i < args.Argc();) {
        const char* word = args.Argv(i++);
        const menuAnswer_t answer = MenuWord(word, args, i, current);
        if (answer == MENU_CLOSED) {
            return nullptr;
        }
        if (answer == MENU_DONE) {
            return GO_ON;
        }
        if (answer == MENU_PASS_ON) {
            // The whole command goes back, including words that have already been run, and the
            // words after this one are not handled here.
            return menuCommand;
        }
    }
    return GO_ON;
}

// One menu word with the arguments after it (next moves past those it takes).
zkMultiplayerGuis::menuAnswer_t zkMultiplayerGuis::MenuWord(const char* word, const zkCmdArgs& args, int& next,
                                                          zkUserInterface* current) {
    // Menu words are matched without regard to case. Handlers that take arguments advance `next`;
    // whatever they leave is read as the next menu word.
    const auto is = [word](const char* name) { return zkStr::CompareNoCase(word, name) == 0; };
    if (is(";")) {
        return MENU_GO_ON;
    }
    if (is("play")) {
        PlayMenuSound(args, next);
        return MENU_GO_ON;
    }
    if (is("quit") || is("disconnect")) {
        // Appended rather than run at once, so the game is not shut down while this call is still
        // executing inside it.
        cmdSystem->BufferCommandText(CMD_EXEC_APPEND, is("quit") ? "quit\n" : "disconnect\n");
        return MENU_CLOSED;
    }
    if (is("close")) {
        CloseMenu();
        return MENU_CLOSED;
    }
    if (is("spectate")) {
        Rules().ToggleSpectate();
        CloseMenu();
        return MENU_CLOSED;
    }
    if (is("chatmessage")) {
        return SendTypedChat(current);
    }
    if (is("readytoggle") || is("teamtoggle")) {
        if (is("readytoggle")) {
            Rules().ToggleReady();
        } else {
            Rules().ToggleTeam();
        }
        CloseMenu();
        return MENU_CLOSED;
    }
    if (is("callVote")) {
        // The vote is called before the menu closes, since its type and value are read from the
        // main menu's GUI state.
        CallVoteFromMenu();
        CloseMenu();
        return MENU_CLOSED;
    }
    if (is("voteyes") || is("voteno")) {
        Rules().CastVote(gameLocal.localClientNum, is("voteyes"));
        CloseMenu();
        return MENU_CLOSED;
    }
    if (is("video")) {
        VideoFromMenu(args, next, current);
        return MENU_GO_ON;
    }
    if (is("ModelScan")) {
        ScanModels();
        return MENU_GO_ON;
    }
    if (is("click_modelList")) {
        if (next >= args.Argc()) {
            // Without a model number the command ends here with "continue".
            return MENU_DONE;
        }
        ChooseModel(std::atoi(args.Argv(next++)));
        return MENU_GO_ON;
    }
    if (is("MAPScan")) {
        ScanMaps();
        return MENU_DONE;
    }
    if (is("click_maplist")) {
        SetMapShot();
        return MENU_DONE;
    }
    if (is("bind") || is("clearbind")) {
        BindFromMenu(is("bind"), args, next, current);
        return MENU_GO_ON;
    }
    // Only the first five letters are compared, so every word starting with "sound" hands the
    // command back to the caller.
    if (zkStr::CompareNoCaseN(word, "sound", 5) == 0) {
        return MENU_PASS_ON;
    }
    if (is("main")) {
        CloseMenu();
        return MENU_PASS_ON;
    }
    // An unknown word is reported and skipped, but its arguments are not, so each of them is then
    // tried as a word too.
    common->Printf("zkMultiplayerGame::HandleGuiCommands: '%s'\tunknown\n", word);
    return MENU_GO_ON;
}

// "play" [channel] sound: a one-character first argument is the channel.
void zkMultiplayerGuis::PlayMenuSound(const zkCmdArgs& args, int& next) const {
    if (next >= args.Argc()) {
        return;
    }
    const char* first = args.Argv(next++);
    int channel = DEFAULT_SOUND_CHANNEL;
    const char* shader = first;
    // "play 3 click" plays click on channel 3, while "play click" uses channel 1. The digit
    // becomes a number by subtracting '0'.
    if (first[0] != '\0' && first[1] == '\0') {
        channel = first[0] - '0';
        shader = next < args.Argc() ? args.Argv(next++) : "";
    }
    // The arguments have been taken by now even when there is no sound world, so they are not
    // mistaken for menu words.
    if (gameSoundWorld != nullptr) {
        gameSoundWorld->PlayShaderDirectly(shader, channel);
    }
}

// Sends the text of the menu in use and empties its field so the line is not sent twice. The main
// menu stays open for more chat; the chat entry closes after one line, even an empty one.
zkMultiplayerGuis::menuAnswer_t zkMultiplayerGuis::SendTypedChat(zkUserInterface* current) {
    if (current != nullptr) {
        const zkStr text = current->GetStateString("chattext");
        const bool team = current->GetStateInt("messagemode") != 0;
        if (text.Length() > 0) {
            // Team chat needs both the team flag and a team game; in other game types the line
            // goes to everyone.
            SayText(text.c_str(), team && gameLocal.gameType == MP::GAME_TDM);
        }
        current->SetStateString("chattext", "");
    }
    if (Rules().menuShown == MENU_MAIN) {
        return MENU_DONE;
    }
    CloseMenu();
    return MENU_CLOSED;
}

void zkMultiplayerGuis::CallVoteFromMenu() {
    if (mainGui == nullptr) {
        return;
    }
    const int voteType = mainGui->GetStateInt("voteIndex");
    if (voteType == VOTE_MAP_TYPE) {
        // A map vote carries the path of the map selected in the list. With nothing selected no
        // vote is called.
        if (const zkDict* map = SelectedMap(); map != nullptr) {
            Rules().ClientCallVote(voteType, map->GetString("path"));
        }
        return;
    }
    const char* value = mainGui->GetStateString("str_voteValue");
    if (voteType == VOTE_KICK_TYPE) {
        // For a kick the value is a line of the choice list, not a client number; the table filled
        // by OpenMainMenu translates it. The range check keeps the index within the entries that
        // loop can write.
        const int line = std::atoi(value);
        if (line >= 0 && line < MP_MAX_CLIENTS) {
            Rules().ClientCallVote(voteType, FormatTemp("%d", Rules().kickChoiceClients[line]));
        }
        return;
    }
    Rules().ClientCallVote(voteType, value);
}

void zkMultiplayerGuis::BindFromMenu(bool bind, const zkCmdArgs& args, int& next, zkUserInterface* current) {
    const int needed = bind ? 2 : 1;
    // With too few arguments nothing is bound and `next` stays put.
    if (args.Argc() - next < needed) {
        return;
    }
    const zkStr key = QuotedWord(args.Argv(next++));
    if (bind) {
        const zkStr command = QuotedWord(args.Argv(next++));
        // Run at once rather than queued, so the binding is already changed when the key names are
        // refreshed below.
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, FormatTemp("bindunbindtwo %s %s\n", key.c_str(), command.c_str()));
    } else {
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, FormatTemp("unbind %s\n", key.c_str()));
    }
    if (current != nullptr) {
        current->SetKeyBindingNames();
    }
}

// "video" [quality]: a quality word sets the image quality, "restart" restarts the renderer.
void zkMultiplayerGuis::VideoFromMenu(const zkCmdArgs& args, int& next, zkUserInterface* current) const {
    const char* quality = next < args.Argc() ? args.Argv(next++) : "";
    // Comparing the value before and after catches a change from either source: a quality word set
    // directly, or "setMachineSpec" run for "recommended". Choosing the level already in use
    // therefore triggers no reload of the quality settings.
    const int before = cvarSystem->GetInteger(IMAGE_QUALITY);
    for (int level = 0; level < static_cast<int>(std::size(IMAGE_QUALITY_LEVELS)); level++) {
        if (zkStr::CompareNoCase(quality, IMAGE_QUALITY_LEVELS[level]) == 0) {
            cvarSystem->SetInteger(IMAGE_QUALITY, level);
        }
    }
    if (zkStr::CompareNoCase(quality, "recommended") == 0) {
        // Must run immediately, because the cvar is read again just below.
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, "setMachineSpec\n");
    }
    const int after = cvarSystem->GetInteger(IMAGE_QUALITY);
    if (after != before) {
        if (current != nullptr) {
            current->SetStateInt(IMAGE_QUALITY, after);
            current->StateChanged(gameLocal.time);
        }
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, "execImageQuality\n");
    }
    if (zkStr::CompareNoCase(quality, "restart") == 0) {
        cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "vid_restart\n");
    }
}

// ---- the player model and map lists ----

void zkMultiplayerGuis::ScanModels() {
    if (mainGui == nullptr) {
        return;
    }
    const zkDict* def = nullptr;
    {
        // The inner scope limits the switched-off precaching to this one lookup.
        const PrecacheOff noPrecache;
        def = gameLocal.FindEntityDefDict(PLAYER_MODEL_DEF, false);
    }
    if (def == nullptr) {
        return;
    }
    const size_t prefixLength = std::strlen(MODEL_KEY_PREFIX);
    for (const zkDictPair* pair = def->MatchPrefix(MODEL_KEY_PREFIX); pair != nullptr;
         pair = def->MatchPrefix(MODEL_KEY_PREFIX, pair)) {
        const int n = std::atoi(pair->GetKey() + prefixLength);
        // The fallback picture also gives a model without a portrait key a non-empty state, which
        // ChooseModel takes as proof that the model was listed.
        const zkStr portrait = def->GetString(FormatTemp("mtr_modelPortrait%d", n), UNKNOWN_PORTRAIT);
        const zkStr name = MP::Lang(def->GetString(FormatTemp("text_modelname%d", n)));
        mainGui->SetStateString(FormatTemp("mp_modelportrait%d", n), portrait.c_str());
        mainGui->SetStateString(FormatTemp("mp_modelname%d", n), name.c_str());
    }
    // Has to follow the loop, as it reads back the states the loop wrote.
    ShowCurrentModel(ui_modelNum.GetInteger());
}

// Only a model the scan listed can be chosen.
void zkMultiplayerGuis::ChooseModel(int modelNum) {
    if (mainGui == nullptr) {
        return;
    }
    // The GUI state doubles as the list of valid numbers: an empty portrait means the scan did not
    // produce this number, and the cvar keeps its value.
    const zkStr portrait = mainGui->GetStateString(FormatTemp("mp_modelportrait%d", modelNum));
    if (portrait.Length() == 0) {
        return;
    }
    ui_modelNum.SetInteger(modelNum);
    ShowCurrentModel(modelNum);
}

// Copies one model's listed portrait and name to the "current" states. Both callers have checked
// mainGui, which is used here without a test.
void zkMultiplayerGuis::ShowCurrentModel(int modelNum) {
    const zkStr portrait = mainGui->GetStateString(FormatTemp("mp_modelportrait%d", modelNum));
    const zkStr name = mainGui->GetStateString(FormatTemp("mp_modelname%d", modelNum));
    mainGui->SetStateString("mp_currentmodelportrait", portrait.c_str());
    mainGui->SetStateString("mp_currentmodelname", name.c_str());
}

// Lists the maps a deathmatch can be played on, keyed by their file system index, and selects the running one.
void zkMultiplayerGuis::ScanMaps() {
    if (mapListGui != nullptr && fileSystem != nullptr) {
        const PrecacheOff noPrecache;
        mapListGui->Clear();
        // Starts with nothing selected, so the selection stays empty if the running map is not
        // among those offered.
        mapListGui->SetSelection(-1);
        // The map the server runs: a client's own cvar names the map it would host.
        const zkStr running = gameLocal.serverInfo.GetString("si_map");
        for (int i = 0; i < fileSystem->GetNumMaps(); i++) {
            const zkDict* map = fileSystem->GetMapDecl(i);
            if (map == nullptr || !OfferedForDeathmatch(*map)) {
                continue;
            }
            const char* name = map->GetString("name");
            const char* path = map->GetString("path");
            // The entry's key is the file system index, which SelectedMap needs later. A map
            // without a display name is listed by its path.
            mapListGui->Add(i, name[0] != '\0' ? MP::Lang(name) : path);
            if (zkStr::CompareNoCase(path, running.c_str()) == 0) {
                mapListGui->SetSelection(mapListGui->Num() - 1);
            }
        }
    }
    // Runs even when there is no list, so that a picture from an earlier selection is cleared.
    SetMapShot();
}

const zkDict* zkMultiplayerGuis::SelectedMap() const {
    // A missing list counts as no selection. The value is used as a file system map index,
    // matching the key given to Add in ScanMaps.
    const int selected = mapListGui != nullptr ? mapListGui->GetSelection(nullptr, 0) : -1;
    return selected >= 0 && fileSystem != nullptr ? fileSystem->GetMapDecl(selected) : nullptr;
}

void zkMultiplayerGuis::SetMapShot() {
    if (mainGui == nullptr) {
        return;
    }
    // Zero-filled, so without a selected map the state becomes an empty string.
    char shot[MAX_OSPATH] = {};
    if (const zkDict* map = SelectedMap(); map != nullptr) {
        const zkStr path = map->GetString("path");
        // fileSystem needs no test here, because SelectedMap returns a map only when it is
        // present.
        fileSystem->FindMapScreenshot(path.c_str(), shot, sizeof(shot));
    }
    mainGui->SetStateString("current_levelshot", shot);
}
