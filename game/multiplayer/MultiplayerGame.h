#ifndef GAME_MULTIPLAYERGAME_H
#define GAME_MULTIPLAYERGAME_H

// The rules of a multiplayer match, run by the server and mirrored by its
// clients: the match states from warm-up to the next game, scores and
// limits, the duel line, last-man-standing lives, leaders and their
// announcer, wins kept by player name, the ranking, the compact state each
// snapshot carries, the reliable messages of chat, voice chat, announcer
// sounds, printed and death messages, and the votes on server settings.
//
// Every client number that arrives from a peer is checked against the
// client slots before it names anything; texts from the language table are
// formatted only with the placeholders their message expects.

#include <initializer_list>

#include "baselib/containers/Dict.h"
#include "baselib/text/Str.h"
#include "game/EntityNumbers.h"

class zkBitMsg;
class zkBitMsgDelta;
class zkEntity;
class zkPlayer;

constexpr int MP_MAX_CLIENTS = MAX_CLIENTS;

struct mpClientState {
    int ping = 0;
    int frags = 0;       // last man standing: the lives left
    int teamFrags = 0;
    int wins = 0;
    int voteChoice = 0;  // zkMultiplayerGame::playerVote_t
    bool scoreboardShown = false;
    bool inGame = false;
};

struct mpChatLine {
    zkStr line;
    int time = 0;
};

// One argument of a language text: an integer or a text.
struct mpTextArg {
    mpTextArg(int number) : isInt(true), number(number) {}  // NOLINT(google-explicit-constructor)
    mpTextArg(const char* text) : isInt(false), text(text) {}  // NOLINT(google-explicit-constructor)
    bool isInt;
    int number = 0;
    const char* text = "";
};

class zkMultiplayerGame {
public:
    enum gameState_t { INACTIVE = 0, WARMUP, COUNTDOWN, GAMEON, SUDDENDEATH, GAMEREVIEW, NEXTGAME, STATE_COUNT };
    enum gameType_t { GAME_SP = 0, GAME_DM, GAME_DUEL, GAME_TDM, GAME_LASTMAN };
    enum voteType_t {
        VOTE_RESTART = 0, VOTE_TIMELIMIT, VOTE_FRAGLIMIT, VOTE_GAMETYPE, VOTE_KICK, VOTE_MAP, VOTE_SPECTATORS,
        VOTE_NEXTMAP, VOTE_COUNT, VOTE_NONE = 9
    };
    enum voteStatus_t { VOTE_UPDATE = 0, VOTE_FAILED, VOTE_PASSED, VOTE_ABORTED, VOTE_RESET };
    enum playerVote_t { PLAYER_VOTE_NONE = 0, PLAYER_VOTE_NO, PLAYER_VOTE_YES, PLAYER_VOTE_WAIT };
    enum globalSound_t {
        SND_YOUWIN = 0, SND_YOULOSE, SND_FIGHT, SND_VOTE, SND_VOTE_PASSED, SND_VOTE_FAILED, SND_THREE, SND_TWO,
        SND_ONE, SND_SUDDENDEATH, SND_LEAD_TAKEN, SND_LEAD_LOST, SND_LEAD_TIED, SND_COUNT
    };
    enum printMessage_t {
        MSG_REFUSED_SPECTATE = 4, MSG_VOTE = 5, MSG_SUDDENDEATH = 8, MSG_FORCEREADY = 9, MSG_JOINED_SPECTATE = 10,
        MSG_TIMELIMIT = 11, MSG_FRAGLIMIT = 12, MSG_JOINTEAM = 14, MSG_HOLYSHIT = 15
    };
    enum deathMessage_t { DEATH_SUICIDE = 0, DEATH_KILLED = 1, DEATH_KILLED_TEAM = 2, DEATH_DIED = 3, DEATH_TELEFRAG = 13 };
    enum throttle_t { THROTTLE_SPECTATE = 0, THROTTLE_READY, THROTTLE_TEAM, THROTTLE_MODEL, THROTTLE_COUNT };

    static constexpr int NUM_CHAT_LINES = 10;
    // A spoken line in the chat: sender, then text. No line end: the chat's
    // print adds one, and a second would leave a blank line after each message.
    static constexpr const char* CHAT_LINE_FORMAT = "%s^0: %s";
    static constexpr int VOTE_TIME_MS = 20000;
    static constexpr int VOTE_PASS_DELAY_MS = 2000;
    static constexpr int NO_CLIENT = 255;  // a client number field that names nobody
    static constexpr int LAST_MAN_OUT_FRAGS = -20;
    static constexpr int SHORT_MESSAGE = 128;  // buffer of a message of a few small fields
    // The network game's own GUIs: a player's HUD, the in-game main menu and the chat line.
    static constexpr const char* HUD_GUI = "guis/mphud.gui";
    static constexpr const char* MAIN_GUI = "guis/mpmain.gui";
    static constexpr const char* MESSAGE_MODE_GUI = "guis/mpmsgmode.gui";
    static const char* const STATE_NAMES[STATE_COUNT];
    static const char* const GLOBAL_SOUNDS[SND_COUNT];

    zkMultiplayerGame();

    // ---- life cycle and rules ----
    void Clear();
    void Reset();
    void Shutdown() { Clear(); }
    void Precache();
    void Run();
    void ClientConnect(int clientNum);
    // Resets the client's multiplayer state; called for every player spawned, bot or not.
    void ArtificialPlayerJoined(int clientNum);
    void EnterGame(int clientNum);
    // The leaving client's vote and lead while its player still exists; ClientLeft once it is gone.
    void DisconnectClient(int clientNum);
    void ClientLeft();
    void SwitchToTeam(int clientNum, int oldTeam, int newTeam);
    void PlayerDeath(zkPlayer* dead, zkPlayer* killer, zkEntity* inflictor, bool telefrag);
    void ClearFrags(int clientNum);
    void MapRestart();
    void BalanceTeamsAfterRestart();
    void ThrottleUserInfo();
    void ToggleReady();
    void ToggleSpectate();
    void ToggleTeam();
    void ForceReady();
    void GetClientStatsText(int clientNum, char* out, int size) const;
    void WriteToSnapshot(zkBitMsgDelta& msg) const;
    void ReadFromSnapshot(zkBitMsgDelta& msg);
    void KillRequest(int clientNum);
    void DropWeaponRequest(int clientNum);
    void UpdatePlayerRanks();
    int FindLeader();
    bool AllPlayersReady() const;
    void CheckRespawns(zkPlayer* spectator = nullptr);
    void CheckAbortGame();
    void UpdateLeader(int clientNum, int oldScore, int newScore, bool leaving);
    void FillDuelSlots();
    void SendDuelLine();
    gameState_t GetState() const { return static_cast<gameState_t>(state); }
    // The player in the client slot, null for an empty slot or a number outside 0..31.
    static zkPlayer* PlayerOf(int clientNum);
    // Client n's "ui_name", "" for a number outside 0..31.
    static const char* NameOf(int clientNum);
    // The language text of the identifier.
    static const char* Lang(const char* id);
    // The match's frag limit (the lives in last man standing) and time limit in
    // minutes, as the server info gives them: a client's own cvars may differ.
    static int FragLimit();
    static int TimeLimit();

    // ---- messages ----
    // Prints the line and keeps it in the ring of the last ten.
    void AddChatLine(const char* line);
    // Adds a print's line to the chat; true on the server, which then sends the print on.
    bool ShowPrintLine(const zkStr& line);
    // The chat line added `back` lines before the newest (0 the newest), "" past the kept ones.
    const char* ChatLine(int back) const;
    void PlayGlobalSound(int to, int number, const char* shaderName = nullptr);
    void PrintMessageEvent(int to, int type, int first, int second);
    void PrintDeathMessageEvent(int to, int type, int victim, int killer, int entityDef);
    void ProcessChatMessage(int clientNum, bool team, const char* name, const char* text, const char* soundName);
    void ProcessVoiceChat(int clientNum, bool team, int index);
    void ClientVoiceChat(const char* shader, bool team, int argc);
    void ServerWriteInitialReliableMessages(int clientNum);
    void SendCountdownEnd(int to) const;
    // Reads the message of the type from a server; false for a type that is not the rules'.
    bool ClientProcessMessage(int type, zkBitMsg& msg);
    // Reads the message of the type from the client; false for a type that is not the rules'.
    bool ServerProcessMessage(int clientNum, int type, zkBitMsg& msg);
    // The language text of the identifier filled with the arguments; a text whose placeholders
    // are not exactly the arguments' kinds is shown as it is, never used as a format.
    static zkStr LangFormat(const char* id, std::initializer_list<mpTextArg> args);
    static zkStr FormatChecked(const char* format, std::initializer_list<mpTextArg> args);

    // ---- votes ----
    void ClientCallVote(int voteType, const char* argument);
    void ServerCallVote(int clientNum, zkBitMsg& msg);
    void ServerStartVote(int clientNum, int voteType, const char* argument);
    void ClientStartVote(int clientNum, int format, int argc, const char* const* argv);
    void CastVote(int clientNum, bool yes);
    void CheckVote();
    void ClientUpdateVote(int status, int yes, int no);
    void ExecuteVote(int voteType);
    static zkStr VoteDescription(int format, int argc, const char* const* argv);

    // ---- fields ----
    int state = INACTIVE;
    int pendingState = INACTIVE;
    int pingRefreshTime = 0;
    mpClientState clientStates[MP_MAX_CLIENTS];
    int activeVote = VOTE_NONE;
    int voteDeadline = 0;
    int votePassTime = 0;
    float yesCount = 0.0f;
    float noCount = 0.0f;
    zkStr voteArgument;
    zkStr voteText;
    bool localVoteRegistered = false;
    int kickChoiceClients[MP_MAX_CLIENTS] = {};
    int pendingStateTime = 0;
    int countdownEndTime = 0;
    int matchStartTime = 0;
    int duelPlayers[2] = {-1, -1};
    int previousWinner = -1;
    bool saidOne = false;
    bool saidTwo = false;
    bool saidThree = false;
    int menuShown = 0;
    int menuPending = 0;
    zkDict winsByName;
    mpChatLine chatLines[NUM_CHAT_LINES];
    int chatLineCount = 0;
    int rankedCount = 0;
    zkPlayer* ranked[MP_MAX_CLIENTS] = {};
    bool gameHasRun = false;
    int leaderGraceTime = 0;
    int settingThrottle[THROTTLE_COUNT] = {};
    int lastGameType = 0;
    int initialFragLimit = -1;
    bool teamsTied = false;
    // Last man standing, per client slot: could play when the match began, and may play again
    // after a sudden death that ended without a leader (the player keeps no such flags).
    bool presentAtStart[MP_MAX_CLIENTS] = {};
    bool mayPlayAgain[MP_MAX_CLIENTS] = {};

private:
    void NewState(int newState, int winner = -1);
    void EnterGameOn();
    void EnterGameReview(int winner);
    void RunState();
    void RunGameOn();
    void RunSuddenDeath();
    void RunNextGame();
    void CheckRespawnOf(zkPlayer* p, zkPlayer* spectator);
    void RespawnLastMan(zkPlayer* p);
    bool CanPlay(const zkPlayer* p) const;
    int Score(int clientNum) const;
    void BringIntoPlay(zkPlayer* p);
    void MakeSpectate(zkPlayer* p);
    void RecordWins(int winner);
    void CycleDuel();
    void AddTeamFrags(int clientNum, int team, int delta);
    void CopyTeamFrags(int clientNum, int team);
    void RestoreWins(int clientNum);
    void LeadSound(int clientNum, int sound);
    void SendToClients(int to, const zkBitMsg& msg) const;
    void ReadStartState(zkBitMsg& msg);
    void ReadVoteStart(zkBitMsg& msg);
    void ServerNotice(int clientNum, const char* id, const char* arg = nullptr);
    void ServerChat(int clientNum, const char* text);
    void EndVote() { activeVote = VOTE_NONE; }
    // A kick vote against the leaving client ends: its slot may be the next client's before the vote passes.
    void AbortKickVoteAgainst(int clientNum);
    bool StartLimitVote(int clientNum, int voteType, const char* argument);
    void StartMapVote(int clientNum, const char* argument);
};

#endif
