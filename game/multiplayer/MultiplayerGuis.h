#ifndef GAME_MULTIPLAYERGUIS_H
#define GAME_MULTIPLAYERGUIS_H

// The multiplayer GUIs: the scoreboard, the spectator and chat overlays, the
// main menu (with its map list and chat history) and the message-mode chat
// entry. They are found at every map start and written every drawn frame
// from the match rules (`zkMultiplayerGame`), which keep the state the GUIs
// show (scores, ranking, votes, the chat ring, which menu is open); this
// object keeps only the GUIs and the two lists, so the rules stay free of
// drawing. The game answers the engine's draw, start-menu and menu-command
// requests in multiplayer through it.

#include "baselib/text/Str.h"

class zkCmdArgs;
class zkDict;
class zkListGUI;
class zkMultiplayerGame;
class zkPlayer;
class zkUserInterface;

class zkMultiplayerGuis {
public:
    // ---- life: the rules' map-start reset empties the history, clears, then loads ----
    void EmptyHistory();
    void Load();
    // Drops the GUIs (the manager keeps them) and hands the two lists back.
    void Forget();
    void ClearGuis();

    // ---- the drawn frame ----
    // The client's view and the multiplayer GUIs; false without a player to draw for.
    bool Draw(int clientNum);
    void UpdateHud(zkPlayer* viewed, zkUserInterface* hud);
    void UpdateScoreboard(zkUserInterface* gui, zkPlayer* player);
    void UpdateMainGui();
    void UpdateChatLines();
    // Adds the rules' chat line number `lineNumber` to the menu's history of fifty.
    void AddHistoryLine(const char* line, int lineNumber);

    // ---- menus ----
    // Opens the pending menu (the main one unless message mode waits), or closes the open one.
    zkUserInterface* StartMenu();
    void CloseMenu();
    // Runs the menu's words; "continue", null when the menu closed, or the command to pass on.
    const char* HandleGuiCommands(const char* menuCommand);
    // The "clientMessageMode" command: opens the chat entry at the next start-menu request.
    void MessageMode(const zkCmdArgs& args);
    // The main menu's picture of the map selected in its list; empty with nothing selected.
    void SetMapShot();

    // Found through the GUI manager, which keeps them; the lists are the manager's too.
    zkUserInterface* scoreboardGui = nullptr;
    zkUserInterface* spectateGui = nullptr;
    zkUserInterface* chatGui = nullptr;
    zkUserInterface* mainGui = nullptr;
    zkUserInterface* msgModeGui = nullptr;
    zkListGUI* mapListGui = nullptr;   // "mapList" of the main menu
    zkListGUI* chatListGui = nullptr;  // "chatHistory" of the main menu

private:
    // What a menu word leaves to do: go on with the next word, answer "continue", answer null
    // (the menu closed), or hand the whole command back.
    enum menuAnswer_t { MENU_GO_ON, MENU_DONE, MENU_CLOSED, MENU_PASS_ON };

    static zkMultiplayerGame& Rules();
    void DrawMenu(const zkPlayer* p);
    void DrawSpectateOverlay(const zkPlayer* p);
    void ShowScoreboardFor(zkPlayer* p);
    zkStr VoteString() const;
    zkStr GameStateText(bool ready, zkUserInterface* hud) const;
    void UpdateHudLimits(const zkPlayer* viewed, zkUserInterface* hud) const;
    void UpdateVoteTip(zkUserInterface* hud) const;
    void UpdateHudStandings(const zkPlayer* viewed, zkUserInterface* hud) const;
    int WriteTeamStandings(zkUserInterface* hud) const;
    int UnrankedPlayers(int* clients) const;
    zkStr StatusText(int clientNum, bool& flag) const;
    const char* EntryName(int clientNum) const;
    const char* EntryPortrait(int clientNum) const;
    void WriteSingleScoreboard(zkUserInterface* gui, const zkPlayer* viewer) const;
    void WriteTeamScoreboard(zkUserInterface* gui, const zkPlayer* viewer) const;
    void WriteTeamEntry(zkUserInterface* gui, const char* prefix, int n, int clientNum, const char* score,
                        const char* wins) const;
    void OpenMainMenu();
    menuAnswer_t MenuWord(const char* word, const zkCmdArgs& args, int& next, zkUserInterface* current);
    void PlayMenuSound(const zkCmdArgs& args, int& next) const;
    menuAnswer_t SendTypedChat(zkUserInterface* current);
    void CallVoteFromMenu();
    void BindFromMenu(bool bind, const zkCmdArgs& args, int& next, zkUserInterface* current);
    void VideoFromMenu(const zkCmdArgs& args, int& next, zkUserInterface* current) const;
    void ScanModels();
    void ChooseModel(int modelNum);
    void ShowCurrentModel(int modelNum);
    void ScanMaps();
    // The file system's declaration of the map list's selection, or null.
    const zkDict* SelectedMap() const;
};

// Constant-initialised (null pointers only), so the rules' constructor may clear it during static start-up.
extern zkMultiplayerGuis multiplayerGuis;

#endif
