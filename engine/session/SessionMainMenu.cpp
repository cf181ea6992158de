// The main menu's words. The menu GUI returns command texts; every word is
// carried out left to right: starting a game, the server browser and server
// creation, sound and video settings, key bindings, menu sounds, mods and a
// few console shortcuts. The save words come first (SessionMenuLists.cpp);
// every other word is shown to the game module before it is looked up here.

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "baselib/text/CmdArgs.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "framework/Game.h"
#include "framework/input/KeyInput.h"
#include "framework/input/KeyNumbers.h"
#include "engine/session/SessionGuiNames.h"
#include "engine/session/SessionLocal.h"
#include "engine/session/SessionText.h"
#include "engine/network/ServerBrowser.h"
#include "sound/SoundSystem.h"
#include "sound/SoundWorld.h"
#include "ui/UserInterface.h"

namespace {

// The map "startGame" begins when the menu names none.
constexpr const char* DEFAULT_NEW_GAME_MAP = "game/demo";
// Used by "play" when the command text gives no channel of its own.
constexpr int DEFAULT_PLAY_CHANNEL = 1;
constexpr int MUSIC_CHANNEL = 2;
// Also stands for "no advice" in RecommendedPlayers: StartMultiplayer asks its question only for a
// recommendation below this number.
constexpr int MAX_PLAYERS = 32;
// Written to net_serverMaxClientRate for a LAN server, and for the highest speed choice as well.
constexpr int LAN_CLIENT_RATE = 25600;
// This choice never reaches RateForChoice: ApplyServerRate handles it together with LAN servers
// and puts no cap on the players.
constexpr int HIGHEST_RATE_CHOICE = 5;
// Marks user-info cvars modified so that they are sent again.
constexpr int USERINFO_MODIFIED = 0x200;

// The words of one command text and the position of the next one not taken.
struct menuWords_t {
    // Held by reference, so the parsed arguments must outlive this struct; RunMainMenuCommand
    // keeps both on its stack for the whole loop.
    const zkCmdArgs& args;
    // Shared by the loop and the handlers: whatever a handler takes here, the loop does not see
    // again as a word.
    int next;

    // A separator counts as "no argument" and is not consumed. In "play ; close", "play" gets
    // null, the ";" is left to the loop, which finds no handler for it, and "close" still runs.
    bool HasArgument() const { return next < args.Argc() && !IsSeparator(args.Argv(next)); }
    // The next word as an argument, or null when none follows.
    const char* TakeArgument() { return HasArgument() ? args.Argv(next++) : nullptr; }
    // A text of several commands is joined with " ; "; the separator ends a
    // word's arguments and is never one of them.
    static bool IsSeparator(const char* word) { return word[0] == ';' && word[1] == '\0'; }
};

// A word handler; true ends the text.
using menuWordHandler_t = bool (*)(zkSessionLocal& session, menuWords_t& words, int value);

// One row of a word table. Several words can share a handler and differ only in the value passed
// to it.
struct menuWord_t {
    const char* word;
    menuWordHandler_t handler;
    int value;  // the handler's parameter (a sort column)
};

// The command has run by the time this returns, so callers can read back the cvars it changed, as
// the "speakers" and "recommended" words do.
void ExecuteNow(const char* text) {
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, text);
}

// A language text with its first "%d" (or "%i") replaced by the number. The
// text is data, so it is never used as a format.
zkStr WithNumber(const char* text, int number) {
    const zkStr result = text;
    // "%d" is searched through the whole text before "%i" is tried, and only one marker is
    // replaced. A text with neither comes back unchanged.
    for (const char* marker : {"%d", "%i"}) {
        const int at = zkStr::FindText(text, marker, true, 0);
        if (at >= 0) {
            // The 2 skips the marker's two characters. "Max %d players" with 4 has its marker at
            // 4: "Max " + "4" + the text from position 6 gives "Max 4 players".
            return result.Left(at) + SessionFormat("%d", number) + result.Substring(at + 2, result.Length());
        }
    }
    return result;
}

// A missing GUI reads as 0, which callers treat as an option that is switched off.
int StateInt(zkUserInterface* gui, const char* name) {
    return gui != nullptr ? gui->GetStateInt(name) : 0;
}

// Has to follow each change of the bindings, or the menu keeps showing the old key names. The main
// menu is refreshed even if another menu is active.
void SetKeyBindingNamesOnMainMenu(zkSessionLocal& session) {
    if (session.mainMenuGui != nullptr) {
        session.mainMenuGui->SetKeyBindingNames();
    }
}

// The skill and mode cvars are set from the menu before BeginNewGame, so that the new game starts
// with them. The intro menu is put up afterwards.
bool StartGame(zkSessionLocal& session, menuWords_t& words, int) {
    zkUserInterface* menu = session.mainMenuGui;
    cvarSystem->SetInteger("g_skill", StateInt(menu, sessionGui::NEW_GAME_SKILL));
    const bool casino = StateInt(menu, sessionGui::NEW_GAME_CASINO) != 0;
    // The two modes exclude each other and casino wins: with both ticked in the menu, g_casino
    // becomes true and g_wicked false. Both cvars are written each time, so a mode from an earlier
    // game does not linger.
    const bool wicked = !casino && StateInt(menu, sessionGui::NEW_GAME_WICKED) != 0;
    cvarSystem->SetBool("g_casino", casino);
    cvarSystem->SetBool("g_wicked", wicked);
    const char* named = words.TakeArgument();
    const zkStr map = named != nullptr ? named : DEFAULT_NEW_GAME_MAP;
    session.BeginNewGame(map.c_str(), false);
    common->ModalFrame(false, false);
    session.SetGUI(session.introGui, nullptr);
    if (session.introGui != nullptr) {
        session.introGui->StateChanged(session.FrameMsec(), true);
    }
    // Comes after BeginNewGame so that the menus' sound world is the one heard while the intro
    // shows.
    session.MakeSoundWorldAudible(session.uiSoundWorld);
    return false;
}

// Returns true so that no word after "quit" is carried out.
bool Quit(zkSessionLocal& session, menuWords_t&, int) {
    session.ExitMenu();
    common->Quit();
    return true;
}

// "play" [channel] sound: a first argument of one character is the channel.
bool Play(zkSessionLocal& session, menuWords_t& words, int) {
    const char* first = words.TakeArgument();
    if (first == nullptr) {
        return false;
    }
    int channel = DEFAULT_PLAY_CHANNEL;
    const char* sound = first;
    // "play 3 click" plays "click" on channel 3, while "play click" uses channel 1. A sound whose
    // name is a single character would be read as a channel, so such a sound needs a channel in
    // front of it.
    if (first[0] != '\0' && first[1] == '\0') {
        channel = std::atoi(first);
        sound = words.TakeArgument();
        // A channel without a sound plays nothing; the text goes on with its next word.
        if (sound == nullptr) {
            return false;
        }
    }
    if (session.uiSoundWorld != nullptr) {
        session.uiSoundWorld->PlayShaderDirectly(sound, channel);
    }
    return false;
}

// Like "play", but the channel is fixed, so the first argument is taken as the sound whatever its
// length.
bool Music(zkSessionLocal& session, menuWords_t& words, int) {
    const char* sound = words.TakeArgument();
    if (sound != nullptr && session.uiSoundWorld != nullptr) {
        session.uiSoundWorld->PlayShaderDirectly(sound, MUSIC_CHANNEL);
    }
    return false;
}

// Text from GUI state that becomes part of a console command must not add
// commands or arguments of its own.
bool IsPlainText(const char* text) {
    // An empty text passes; callers that need one check the length themselves.
    for (const char* c = text; *c != '\0'; c++) {
        if (*c == '"' || *c == ';' || *c == '\n' || *c == '\r') {
            return false;
        }
    }
    return true;
}

// A row of RateForChoice. The limit counts remote players only; a host who plays on the same
// machine is added by ApplyServerRate.
struct serverRate_t {
    int bytesPerSecond;
    int playerLimit;
};

// The client rate of the menu's connection-speed choice 1..4 and the players it carries.
serverRate_t RateForChoice(int choice) {
    switch (choice) {
        case 1:
            return {12000, 2};
        case 2:
            return {16000, 3};
        case 3:
            return {24000, 4};
        // Choice 4 lands here, as does any number without a case of its own.
        default:
            return {32000, MAX_PLAYERS};
    }
}

// Sets the client rate of the chosen connection speed and caps the player
// count to what it carries, when the host agrees; false when they cancel.
bool ApplyServerRate(zkSessionLocal& session, int choice, bool dedicated, bool lan) {
    // Neither case asks the host anything or touches si_maxPlayers.
    if (choice == HIGHEST_RATE_CHOICE || lan) {
        cvarSystem->SetInteger("net_serverMaxClientRate", LAN_CLIENT_RATE);
        return true;
    }
    const serverRate_t rate = RateForChoice(choice);
    // A host who plays takes one of the places but none of the bandwidth. With si_maxPlayers 4 and
    // choice 2, a listen server counts 3 players and passes the limit of 3; a dedicated server
    // counts 4 and has to ask.
    const int players = cvarSystem->GetInteger("si_maxPlayers") - (dedicated ? 0 : 1);
    int limit = rate.playerLimit;
    if (players > limit) {
        if (!dedicated) {
            // Gives the playing host's place back, since the number shown and stored is the total.
            // Choice 1 gives 2 + 1 = 3; choice 4 would give 33 and is held at 32.
            limit = std::min(limit + 1, MAX_PLAYERS);
        }
        const zkStr message = WithNumber(LangText("#str_04315"), limit);
        // The box waits for its answer, and pressing OK returns the "OK" text. Null or empty
        // counts as cancelled, and at this point neither the player count nor the rate has been
        // written.
        const char* answer =
            session.MessageBox(MSGBOX_OK_CANCEL, message.c_str(), LangText("#str_04316"), true, "OK", nullptr, false);
        if (answer == nullptr || answer[0] == '\0') {
            return false;
        }
        cvarSystem->SetInteger("si_maxPlayers", limit);
    }
    cvarSystem->SetInteger("net_serverMaxClientRate", rate.bytesPerSecond);
    return true;
}

// The player count the connection speed is good for.
int RecommendedPlayers(int choice) {
    switch (choice) {
        case 1:
            return 3;
        case 2:
            return 4;
        case 3:
            return 5;
        case 4:
        case 5:
            return MAX_PLAYERS;
        default:
            break;
    }
    // With no usable choice from the menu, the rate already in the cvar decides, using the same
    // steps as RateForChoice: 16000 gives 4, 20000 gives 5 and 25600 gives 32.
    const int rate = cvarSystem->GetInteger("net_serverMaxClientRate");
    if (rate <= 12000) {
        return 3;
    }
    if (rate <= 16000) {
        return 4;
    }
    return rate <= 24000 ? 5 : MAX_PLAYERS;
}

// Takes language keys, not finished texts, and waits until the box is answered.
void ShowSoundBox(zkSessionLocal& session, const char* message, const char* title) {
    session.MessageBox(MSGBOX_OK, LangText(message), LangText(title), true, nullptr, nullptr, false);
}

// Restarts sound with EAX reverb asked for and tells what the device answered.
void TurnOnEax(zkSessionLocal& session) {
    cvarSystem->SetBool("s_useOpenAL", true);
    // The restart comes before the question below, so that the answer belongs to the sound system
    // as it now runs.
    ExecuteNow("s_restart\n");
    const int answer = soundSystem->IsEFXAvailable();
    const char* message = "#str_07232";
    if (answer == -1) {
        message = "#str_07233";
    } else if (answer == 1) {
        message = "#str_04137";
    } else if (answer == 2) {
        message = "#str_07238";
    }
    // Only the answers 1 and 2 leave the reverb setting alone; for anything else it is switched
    // off before the box appears.
    if (answer != 1 && answer != 2) {
        cvarSystem->SetBool("s_useEAXReverb", false);
    }
    ShowSoundBox(session, message, "#str_07231");
}

bool SoundWord(zkSessionLocal& session, menuWords_t& words, int) {
    const char* taken = words.TakeArgument();
    // A copy, so that a missing argument can be handled like an empty one.
    const zkStr what = taken != nullptr ? taken : "";
    if (what.Length() == 0 || SameWord(what.c_str(), "init")) {
        // only the refresh
    } else if (SameWord(what.c_str(), "system")) {
        cvarSystem->SetBool("s_useOpenAL", true);
    } else if (SameWord(what.c_str(), "device") || SameWord(what.c_str(), "drivar") ||
               SameWord(what.c_str(), "driver")) {
        ExecuteNow("s_restart\n");
    } else if (SameWord(what.c_str(), "speakers")) {
        // Read before the restart because the restart may change the cvar. The box appears only if
        // the count differs afterwards.
        const int speakers = cvarSystem->GetInteger("s_numberOfSpeakers");
        ExecuteNow("s_restart\n");
        if (cvarSystem->GetInteger("s_numberOfSpeakers") != speakers) {
            ShowSoundBox(session, "#str_04142", "#str_04141");
        }
    } else if (SameWord(what.c_str(), "eax")) {
        TurnOnEax(session);
    } else {
        // An unknown word skips the menu refresh below, but the rest of the command text still
        // runs.
        return false;
    }
    session.UpdateSoundMenuState(session.MenuOrMain());
    return false;
}

bool VideoWord(zkSessionLocal& session, menuWords_t& words, int) {
    const char* taken = words.TakeArgument();
    const zkStr what = taken != nullptr ? taken : "";
    // Kept to tell whether any branch below changed the level; the menu update and
    // "execMachineSpec" happen only on a real change. Choosing the level already set does nothing.
    const int before = cvarSystem->GetInteger("com_machineSpec");
    const char* levels[] = {"low", "medium", "high", "ultra"};
    for (int level = 0; level < static_cast<int>(std::size(levels)); level++) {
        if (SameWord(what.c_str(), levels[level])) {
            // The position in the list is the cvar's value: "low" stores 0 and "ultra" stores 3.
            cvarSystem->SetInteger("com_machineSpec", level);
        }
    }
    if (SameWord(what.c_str(), "recommended")) {
        ExecuteNow("setMachineSpec\n");
    }
    zkUserInterface* menu = session.MenuOrMain();
    // Read only now because "setMachineSpec" sets the level by itself; this way a named level and
    // the recommended one share the code below.
    const int after = cvarSystem->GetInteger("com_machineSpec");
    if (after != before) {
        if (menu != nullptr) {
            menu->SetStateInt(sessionGui::MACHINE_SPEC, after);
            menu->StateChanged(session.FrameMsec(), false);
        }
        ExecuteNow("execMachineSpec\n");
    }
    if (SameWord(what.c_str(), "restart")) {
        // The menu gets its event before the restart, so that whatever it writes in answer is in
        // place when the renderer comes up again.
        if (menu != nullptr) {
            menu->HandleNamedEvent(sessionGui::EVENT_CVAR_WRITE_RENDER);
        }
        ExecuteNow("vid_restart\n");
    }
    return false;
}

bool Close(zkSessionLocal& session, menuWords_t&, int) {
    // Without a running game there is nothing behind the menu to return to, so the word is
    // ignored.
    if (session.gameRunning) {
        session.ExitMenu();
    }
    return false;
}

// Fills the list of the menu the words act on, which is the main menu when none is active.
bool ModelScan(zkSessionLocal& session, menuWords_t&, int) {
    session.FillModelList(session.MenuOrMain(), session.FrameMsec());
    return false;
}

bool ClickModelList(zkSessionLocal& session, menuWords_t& words, int) {
    const char* number = words.TakeArgument();
    zkUserInterface* menu = session.MenuOrMain();
    if (number == nullptr || menu == nullptr) {
        return false;
    }
    const int model = std::atoi(number);
    const zkStr portrait = menu->GetStateString(SessionFormat(sessionGui::MODEL_PORTRAIT_FORMAT, model).c_str());
    // An empty portrait means the list has no such model. Leaving here keeps both ui_modelNum and
    // the displayed model as they were.
    if (portrait.Length() == 0) {
        return false;
    }
    cvarSystem->SetInteger("ui_modelNum", model);
    menu->SetStateString(sessionGui::MODEL_CURRENT_PORTRAIT, portrait.c_str());
    const zkStr name = menu->GetStateString(SessionFormat(sessionGui::MODEL_NAME_FORMAT, model).c_str());
    menu->SetStateString(sessionGui::MODEL_CURRENT_NAME, name.c_str());
    menu->StateChanged(session.FrameMsec(), false);
    return false;
}

bool LoadMod(zkSessionLocal& session, menuWords_t&, int) {
    const int row = StateInt(session.activeMenu, sessionGui::MODS_SELECTION);
    // Guards the index into modFolders: no selection, or a list that has since become shorter,
    // loads nothing.
    if (row >= 0 && row < session.modFolders.Num()) {
        cvarSystem->SetString("fs_game", session.modFolders[row].c_str());
        // Appended rather than run at once, so that the engine is not reloaded while this handler
        // and the session's menu code are still on the stack.
        cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "reloadEngine menu\n");
    }
    return false;
}

// value 0: ask the master servers again; 1: query the known servers again.
bool ScanServers(zkSessionLocal& session, menuWords_t&, int value) {
    // With the LAN option set, both words do the same local scan and the value plays no part.
    if (StateInt(session.activeMenu, sessionGui::LAN_SET) != 0) {
        ExecuteNow("LANScan");
    } else if (value == 0) {
        serverBrowser->GetNETServers();
    } else {
        serverBrowser->NetScan();
    }
    return false;
}

bool FilterServers(zkSessionLocal&, menuWords_t&, int) {
    serverBrowser->ApplyFilter();
    return false;
}

bool SortServers(zkSessionLocal&, menuWords_t&, int column) {
    // The column comes from the word table, where "sortPing" passes 0 and "sortGame" passes 5.
    serverBrowser->SetSorting(column);
    return false;
}

bool ShowServer(zkSessionLocal&, menuWords_t&, int) {
    serverBrowser->GUIUpdateSelected();
    return false;
}

bool LanConnect(zkSessionLocal& session, menuWords_t&, int) {
    const int server = StateInt(session.activeMenu, sessionGui::BROWSER_SELECTED_ID);
    ExecuteNow(SessionFormat("Connect %d\n", server).c_str());
    // Ends the text, since the words after it belong to the menu being left.
    return true;
}

bool MapScan(zkSessionLocal& session, menuWords_t&, int) {
    session.FillMapList();
    return false;
}

// The map declaration of the map list's selection, or null.
const zkDict* SelectedMap(zkSessionLocal& session) {
    // The selection doubles as the index of the map declaration, so the list's rows must stay in
    // the file system's order. Without a list, -1 gives null.
    const int selected = session.mapListGui != nullptr ? session.mapListGui->GetSelection(nullptr, 0) : -1;
    return selected >= 0 ? fileSystem->GetMapDecl(selected) : nullptr;
}

bool ClickMapList(zkSessionLocal& session, menuWords_t&, int) {
    const zkDict* map = SelectedMap(session);
    // With nothing selected the map is cleared, unlike in StartMultiplayer, which then keeps the
    // old si_map. The cvar is set before the levelshot is updated.
    cvarSystem->SetString("si_map", map != nullptr ? map->GetString("path") : "");
    session.UpdateLevelshot();
    return false;
}

bool InternetConnect(zkSessionLocal& session, menuWords_t&, int) {
    const zkStr address =
        session.mainMenuGui != nullptr ? session.mainMenuGui->GetStateString(sessionGui::INTERNET_ADDRESS) : "";
    if (address.Length() == 0) {
        return false;
    }
    // The address is typed text that goes into a console command: "host;quit" would otherwise run
    // "quit" as a second command. A refused address leaves the menu open and the remaining words
    // still run.
    if (!IsPlainText(address.c_str())) {
        common->Printf("inetConnect: the address may not hold quotes, ';' or line breaks\n");
        return false;
    }
    ExecuteNow(SessionFormat("connect %s", address.c_str()).c_str());
    return true;
}

// Stores the map, the server type and the rate, then asks about the player count where needed. A
// cancelled box returns false before the menu is left and before any server is spawned.
bool StartMultiplayer(zkSessionLocal& session, menuWords_t&, int) {
    const zkDict* map = SelectedMap(session);
    if (map != nullptr) {
        cvarSystem->SetString("si_map", map->GetString("path"));
    }
    const bool dedicated = StateInt(session.activeMenu, sessionGui::DEDICATED) != 0;
    const bool lan = StateInt(session.activeMenu, sessionGui::SERVER_TYPE) != 0;
    cvarSystem->SetBool("net_LANServer", lan);
    const int rate = cvarSystem->GetInteger("gui_configServerRate");
    // A rate of 0 or less means no choice was made; net_serverMaxClientRate is then left alone.
    if (rate > 0 && !ApplyServerRate(session, rate, dedicated, lan)) {
        return false;
    }
    const int recommended = RecommendedPlayers(rate);
    if (dedicated) {
        cvarSystem->SetInteger("net_serverDedicated", 1);
    } else {
        // After a choice of 1 or more, ApplyServerRate has already brought si_maxPlayers down to
        // this number, so the question comes up only when no speed was chosen. Answering yes keeps
        // the higher count; it is advice, not a cap.
        if (!lan && recommended < MAX_PLAYERS && cvarSystem->GetInteger("si_maxPlayers") > recommended) {
            const zkStr message = WithNumber(LangText("#str_100625"), recommended);
            const char* answer =
                session.MessageBox(MSGBOX_YES_NO, message.c_str(), LangText("#str_100626"), true, "yes", nullptr,
                                   false);
            if (answer == nullptr || answer[0] == '\0') {
                return false;
            }
        }
        cvarSystem->SetInteger("net_serverDedicated", 0);
    }
    session.ExitMenu();
    // Queued after the menu is closed, so the server starts from the command buffer and not from
    // inside the menu's own command.
    cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "SpawnServer\n");
    return true;
}

bool MultiplayerSkin(zkSessionLocal& session, menuWords_t& words, int) {
    const char* skin = words.TakeArgument();
    if (skin != nullptr) {
        // The cvar has to be set first, so that the skin state is worked out from the new skin.
        cvarSystem->SetString("ui_skin", skin);
        session.UpdateSkinState();
    }
    return false;
}

bool ResetDefaults(zkSessionLocal& session, menuWords_t&, int) {
    ExecuteNow("exec default.cfg");
    SetKeyBindingNamesOnMainMenu(session);
    return false;
}

// A key number from menu text: decimal and inside the key table, else -1.
// An empty text or a lone minus sign names no key (not key 0).
int MenuKeyNumber(const char* text) {
    const char* digits = text[0] == '-' ? text + 1 : text;
    // The digit test looks past a minus sign, so "-" is refused as well as "". A decimal point is
    // refused separately: "12.5" gives -1 instead of being cut to key 12.
    if (digits[0] == '\0' || !zkStr::IsNumeric(text) || zkStr::FindChar(text, '.', 0) >= 0) {
        return -1;
    }
    const long key = std::strtol(text, nullptr, 10);
    // A number too large for long is held at the type's limit by strtol and so fails the range
    // test; "-5" fails it at the lower end.
    return key >= 0 && key < KEY_NUMBER_COUNT ? static_cast<int>(key) : -1;
}

bool Bind(zkSessionLocal& session, menuWords_t& words, int) {
    // Both arguments are taken before either is checked, so a bad key number does not leave the
    // command behind to be read as a menu word.
    const char* keyText = words.TakeArgument();
    const char* command = words.TakeArgument();
    if (keyText == nullptr || command == nullptr) {
        return false;
    }
    const int key = MenuKeyNumber(keyText);
    if (key < 0) {
        common->Printf("bind: '%s' is not a key number\n", keyText);
        return false;
    }
    // A command holds at most two keys set from here. With A and B bound, binding C first frees
    // both and leaves only C; binding A again keeps B as well.
    if (keyInput->CountKeysBoundTo(command) >= 2 && !keyInput->IsKeyBoundTo(key, command)) {
        keyInput->UnbindAllKeysOf(command);
    }
    keyInput->BindKey(key, command);
    SetKeyBindingNamesOnMainMenu(session);
    return false;
}

bool ClearBind(zkSessionLocal& session, menuWords_t& words, int) {
    const char* command = words.TakeArgument();
    // Without a command nothing is unbound.
    if (command != nullptr) {
        keyInput->UnbindAllKeysOf(command);
        SetKeyBindingNamesOnMainMenu(session);
    }
    return false;
}

// Changes no binding; it only brings the key names shown up to date.
bool LoadBinds(zkSessionLocal& session, menuWords_t&, int) {
    SetKeyBindingNamesOnMainMenu(session);
    return false;
}

bool ChatDone(zkSessionLocal& session, menuWords_t&, int) {
    // Empties the chat line, so that the next message does not start with the old text.
    if (session.activeMenu != nullptr) {
        session.activeMenu->SetStateString(sessionGui::CHAT_TEXT, "");
    }
    return false;
}

// Runs the text now; after "cvar_restart" the defaults and the machine's
// settings come back, the gamma is applied again, the user info is sent
// again and the language stays what it was.
bool Exec(zkSessionLocal& session, menuWords_t& words, int) {
    const char* taken = words.TakeArgument();
    const zkStr text = taken != nullptr ? taken : "";
    // Copied before the command runs, because "cvar_restart" and the default configuration can
    // both replace the value.
    const zkStr language = cvarSystem->GetString("sys_lang");
    ExecuteNow(text.c_str());
    // The whole argument has to be this one command; any other text is finished once it has run.
    if (!SameWord(text.c_str(), "cvar_restart")) {
        return false;
    }
    ExecuteNow("exec default.cfg");
    ExecuteNow("setMachineSpec\n");
    const float brightness = cvarSystem->GetFloat("r_brightness");
    // Going through 0 makes the second call a real change of value, for example 1.2 to 0 to 1.2,
    // which is what gets the gamma applied again.
    cvarSystem->SetFloat("r_brightness", 0.0f);
    cvarSystem->SetFloat("r_brightness", brightness);
    cvarSystem->SetModifiedFlags(USERINFO_MODIFIED);
    if (session.activeMenu != nullptr) {
        // The level may have been changed by "setMachineSpec" above, so the menu is given the
        // current one.
        session.activeMenu->SetStateInt(sessionGui::MACHINE_SPEC, cvarSystem->GetInteger("com_machineSpec"));
    }
    // Put back last, after everything above that could overwrite it.
    cvarSystem->SetString("sys_lang", language.c_str());
    return false;
}

// Lets the active menu read the render and sound cvars again; nothing is written back here.
bool SystemCvars(zkSessionLocal& session, menuWords_t&, int) {
    if (session.activeMenu != nullptr) {
        session.activeMenu->HandleNamedEvent(sessionGui::EVENT_CVAR_READ_RENDER);
        session.activeMenu->HandleNamedEvent(sessionGui::EVENT_CVAR_READ_SOUND);
    }
    return false;
}

// value 0: the ordinary check; 1: forced.
bool CheckUpdate(zkSessionLocal&, menuWords_t&, int forced) {
    serverBrowser->SendVersionCheck(forced != 0);
    return false;
}

bool Punkbuster(zkSessionLocal&, menuWords_t& words, int) {
    // The argument is taken and dropped; left in place, the loop would treat it as the next menu
    // word.
    words.TakeArgument();
    serverBrowser->ApplyFilter();
    return false;
}

// The word table, in the order words are compared. "modelscan" and
// "click_modelList" are looked up before the game sees a word.
const menuWord_t MODEL_WORDS[] = {
    {"modelscan", ModelScan, 0},
    {"click_modelList", ClickModelList, 0},
};

// The last column is handed to the handler and means only what that handler makes of it. A handler
// for a word with arguments must take them all, or the loop goes on to look them up as words.
const menuWord_t MAIN_MENU_WORDS[] = {
    {"startGame", StartGame, 0},
    {"quit", Quit, 0},
    {"loadMod", LoadMod, 0},
    {"UpdateServers", ScanServers, 0},
    {"RefreshServers", ScanServers, 1},
    {"FilterServers", FilterServers, 0},
    {"sortServerName", SortServers, 1},
    {"sortGame", SortServers, 5},
    {"sortPlayers", SortServers, 2},
    {"sortPing", SortServers, 0},
    {"sortGameType", SortServers, 3},
    {"sortMap", SortServers, 4},
    {"serverList", ShowServer, 0},
    {"LANConnect", LanConnect, 0},
    {"MAPScan", MapScan, 0},
    {"initCreateServerSettings", MapScan, 0},
    {"click_mapList", ClickMapList, 0},
    {"inetConnect", InternetConnect, 0},
    {"startMultiplayer", StartMultiplayer, 0},
    {"mpSkin", MultiplayerSkin, 0},
    {"close", Close, 0},
    {"resetdefaults", ResetDefaults, 0},
    {"bind", Bind, 0},
    {"play", Play, 0},
    {"music", Music, 0},
    {"sound", SoundWord, 0},
    {"video", VideoWord, 0},
    {"clearBind", ClearBind, 0},
    {"chatdone", ChatDone, 0},
    {"exec", Exec, 0},
    {"loadBinds", LoadBinds, 0},
    {"systemCvars", SystemCvars, 0},
    {"CheckUpdate", CheckUpdate, 0},
    {"CheckUpdate2", CheckUpdate, 1},
    {"punkbuster", Punkbuster, 0},
};

// The table's size is deduced from the array, so a new row needs no count to be updated. The first
// match wins, and null means the word is in no row.
template <size_t N>
const menuWord_t* FindWord(const menuWord_t (&table)[N], const char* word) {
    for (const menuWord_t& entry : table) {
        if (SameWord(word, entry.word)) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

// The hook for main menu commands; it adds nothing, so calling RunMainMenuCommand directly has the
// same effect.
void zkSessionLocal::HandleMainMenuCommands(const char* command) {
    RunMainMenuCommand(command);
}

void zkSessionLocal::RunMainMenuCommand(const char* command) {
    const zkCmdArgs args(command, false);
    menuWords_t words{args, 0};
    // Each pass moves next by at least one, through the save words or the ++ below, so the loop
    // ends. For "play 3 click ; close" the passes start at "play", ";" and "close"; the "play"
    // handler takes the two words between.
    while (words.next < args.Argc()) {
        // Moves next past the save word and its argument through the reference; the game module is
        // not shown a word taken here.
        if (RunSaveGameCommand(args, words.next)) {
            continue;
        }
        const char* word = args.Argv(words.next++);
        const menuWord_t* entry = FindWord(MODEL_WORDS, word);
        if (entry == nullptr) {
            // The game may be missing, and the menu must work without it. It sees the word alone,
            // not the arguments, and the table is searched whether or not the game acted on it.
            if (game != nullptr) {
                game->HandleGuiCommands(word);
            }
            entry = FindWord(MAIN_MENU_WORDS, word);
        }
        // A word without a row is skipped. A handler that returns true drops the rest of the text,
        // as "quit" and the connecting words do.
        if (entry != nullptr && entry->handler(*this, words, entry->value)) {
            return;
        }
    }
}
