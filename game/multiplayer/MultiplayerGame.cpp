// The match rules: states and their changes, respawns, leaders, scoring,
// the duel rotation, the client life cycle, the user-info throttle and
// toggles, the snapshot block and the ranking.

#include "game/multiplayer/MultiplayerGame.h"

#include <algorithm>
#include <climits>

#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "baselib/text/LangDict.h"
#include "framework/Common.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/DeclManager.h"
#include "framework/NetworkSystem.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/multiplayer/MultiplayerGuis.h"
#include "game/player/Player.h"
#include "game/projectiles/Projectile.h"
#include "ui/UserInterface.h"

namespace {
// Field widths shared by WriteToSnapshot and ReadFromSnapshot. The negative ones belong to the
// fields that can fall below zero: an empty duel slot of -1 and scores down to -100.
constexpr int STATE_BITS = 8;
constexpr int DUEL_PLAYER_BITS = -16;
constexpr int TIME_BITS = 32;
constexpr int SCORE_BITS = -8;
constexpr int WINS_BITS = 7;
constexpr int PING_BITS = 10;
// The clamps fit the widths above: 100 lies within a signed 8-bit value, 100 wins within 7 bits
// (up to 127) and a ping of 999 within 10 bits (up to 1023). Raising a limit past its width would
// corrupt the value sent.
constexpr int SCORE_LIMIT = 100;
constexpr int MAX_WINS = 100;
constexpr int MAX_PING = 999;
constexpr int PING_REFRESH_MS = 1000;
constexpr int NO_SCORE = -9999;
// Used by RunGameOn when the server's limit is 0 or negative, so a score match still ends by
// frags.
constexpr int DEFAULT_FRAG_LIMIT = 100;

// These three tables run in parallel: one index picks the cvar, its label and its waiting time,
// and also the entry in settingThrottle. THROTTLE_READY must keep naming the place of ui_ready,
// because the start of a match clears that entry.
constexpr const char* THROTTLED_KEYS[zkMultiplayerGame::THROTTLE_COUNT] = {"ui_spectate", "ui_ready", "ui_team",
                                                                           "ui_modelNum"};
constexpr const char* THROTTLED_LABELS[zkMultiplayerGame::THROTTLE_COUNT] = {"#str_06738", "#str_06737",
                                                                             "#str_01991", "#str_06739"};
constexpr int THROTTLE_DELAYS_MS[zkMultiplayerGame::THROTTLE_COUNT] = {8000, 5000, 5000, 5000};

}  // namespace

// Read from the server info at each call, so a changed limit counts at once. A missing key reads
// as 10.
int zkMultiplayerGame::FragLimit() { return gameLocal.serverInfo.GetInt("si_fragLimit", "10"); }

int zkMultiplayerGame::TimeLimit() { return gameLocal.serverInfo.GetInt("si_timeLimit", "10"); }

// Indexed by the state number, so the order must follow the state constants. NewState and
// ReadFromSnapshot check the range of a new state before they look up its name.
const char* const zkMultiplayerGame::STATE_NAMES[STATE_COUNT] = {"INACTIVE",    "WARMUP",     "COUNTDOWN", "GAMEON",
                                                                 "SUDDENDEATH", "GAMEREVIEW", "NEXTGAME"};

zkMultiplayerGame::zkMultiplayerGame() {
    winsByName.SetHashBuckets(128);
    // Set here and not in Clear, so a later Reset keeps the last game type. The same goes for the
    // contents of winsByName, which Clear leaves alone.
    lastGameType = GAME_SP;
    Clear();
}

// Returns the match to INACTIVE, which the next Run turns into WARMUP. Empty duel slots and the
// missing previous winner are -1, since 0 is a valid client number.
void zkMultiplayerGame::Clear() {
    multiplayerGuis.Forget();
    state = INACTIVE;
    pendingState = INACTIVE;
    pingRefreshTime = 0;
    EndVote();
    voteDeadline = 0;
    votePassTime = 0;
    yesCount = noCount = 0.0f;
    localVoteRegistered = false;
    pendingStateTime = 0;
    matchStartTime = 0;
    saidOne = saidTwo = saidThree = false;
    duelPlayers[0] = duelPlayers[1] = -1;
    for (int i = 0; i < MP_MAX_CLIENTS; i++) {
        clientStates[i] = mpClientState();
        presentAtStart[i] = mayPlayAgain[i] = false;
        ranked[i] = nullptr;
        kickChoiceClients[i] = 0;
    }
    rankedCount = 0;
    previousWinner = -1;
    menuShown = menuPending = 0;
    gameHasRun = false;
    leaderGraceTime = 0;
    std::fill(std::begin(settingThrottle), std::end(settingThrottle), 0);
    for (mpChatLine& line : chatLines) {
        line = mpChatLine();
    }
    voteArgument = "";
    voteText = "";
    initialFragLimit = -1;
    teamsTied = false;
}

void zkMultiplayerGame::Reset() {
    multiplayerGuis.EmptyHistory();
    Clear();
    // A single-player game never shows them, and loading GUIs a saved game
    // does not hold would make a loaded game save differently.
    if (gameLocal.isMultiplayer) {
        multiplayerGuis.Load();
    }
    chatLineCount = 0;
    countdownEndTime = 0;
}

void zkMultiplayerGame::Precache() {
    if (!gameLocal.isMultiplayer) {
        return;
    }
    gameLocal.FindEntityDefDict("player_brask_mp", false);
    for (const char* sound : GLOBAL_SOUNDS) {
        declManager->FindSoundShader(sound);
    }
    // The interface manager can be absent; the entity definition and the sounds are looked up all
    // the same.
    if (userInterfaceManager != nullptr) {
        for (const char* gui : {HUD_GUI, MAIN_GUI, MESSAGE_MODE_GUI, "guis/netmenu.gui"}) {
            userInterfaceManager->FindGui(gui, true);
        }
    }
}

// Takes any number and gives null for one out of range, an empty slot or an entity that is no
// player. Callers rely on this when they pass -1 for an empty duel slot or for a match without a
// winner.
zkPlayer* zkMultiplayerGame::PlayerOf(int clientNum) {
    if (clientNum < 0 || clientNum >= MP_MAX_CLIENTS) {
        return nullptr;
    }
    zkEntity* ent = gameLocal.entities[clientNum];
    return ent != nullptr && ent->IsType(zkPlayer::Type) ? static_cast<zkPlayer*>(ent) : nullptr;
}

const char* zkMultiplayerGame::NameOf(int clientNum) {
    return clientNum >= 0 && clientNum < MP_MAX_CLIENTS ? gameLocal.userInfo[clientNum].GetString("ui_name") : "";
}

const char* zkMultiplayerGame::Lang(const char* id) { return common->GetLanguageDict().GetString(id); }

// Asks whether the player takes part, not whether it is in the world right now: someone put into
// spectator mode by the rules still counts, as long as wantSpectate is off. The pointer must not
// be null.
bool zkMultiplayerGame::CanPlay(const zkPlayer* p) const {
    return !p->wantSpectate && clientStates[p->entityNumber].inGame;
}

// In TDM this is the team total, which each member's slot carries as a copy; otherwise it is the
// player's own count. The client number is not checked here.
int zkMultiplayerGame::Score(int clientNum) const {
    return gameLocal.gameType == GAME_TDM ? clientStates[clientNum].teamFrags : clientStates[clientNum].frags;
}

// ---------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------

void zkMultiplayerGame::Run() {
    gameHasRun = true;
    if (state == INACTIVE) {
        lastGameType = gameLocal.gameType;
        NewState(WARMUP);
    }
    // Respawns are handled before a due state change, so they are still judged by the old state.
    CheckVote();
    CheckRespawns();
    if (pendingState != INACTIVE && gameLocal.time > pendingStateTime) {
        const int next = pendingState;
        // Cleared before NewState runs, so the change happens once and the new state starts with
        // nothing pending. GAMEREVIEW and NEXTGAME both test for that.
        pendingState = INACTIVE;
        NewState(next);
    }
    if (gameLocal.time > pingRefreshTime) {
        // An artificial player has no connection for the network to time: its ping is none, not the
        // network's answer for an unused slot.
        for (int i = 0; i < gameLocal.numClients && i < MP_MAX_CLIENTS; i++) {
            const bool connected = networkSystem != nullptr && gameLocal.clientConnected[i];
            clientStates[i].ping = connected ? networkSystem->ServerGetClientPing(i) : 0;
        }
        pingRefreshTime = gameLocal.time + PING_REFRESH_MS;
    }
    // A state entered above gets its first step in this same frame.
    RunState();
}

void zkMultiplayerGame::RunState() {
    switch (state) {
        case WARMUP:
            if (AllPlayersReady()) {
                NewState(COUNTDOWN);
                // Scheduled after the change to COUNTDOWN; Run makes the switch once the time has
                // passed. With g_countDown at 10 the match starts just over 10000 ms from now. The
                // three flags are cleared so that each number can be spoken again in this
                // countdown.
                pendingState = GAMEON;
                pendingStateTime = gameLocal.time + g_countDown.GetInteger() * 1000;
                saidOne = saidTwo = saidThree = false;
            }
            break;
        case COUNTDOWN: {
            // Rounds the time left up to a running second: 2999 to 2000 ms give 3, 1999 to 1000 ms
            // give 2, and 999 to 0 ms give 1. The same second is seen in many frames, which is why
            // a flag guards each sound.
            const int seconds = (pendingStateTime - gameLocal.time) / 1000 + 1;
            struct said_t {
                int seconds;
                bool* said;
                int sound;
            };
            for (const said_t& s : {said_t{3, &saidThree, SND_THREE}, said_t{2, &saidTwo, SND_TWO},
                                    said_t{1, &saidOne, SND_ONE}}) {
                if (seconds == s.seconds && !*s.said) {
                    *s.said = true;
                    PlayGlobalSound(-1, s.sound);
                }
            }
            break;
        }
        case GAMEON:
            RunGameOn();
            break;
        case SUDDENDEATH:
            RunSuddenDeath();
            break;
        case GAMEREVIEW:
            // The deadline is set on the first frame of the review only. Without the test each
            // frame would push it further away and NEXTGAME would not come.
            if (pendingState == INACTIVE) {
                pendingState = NEXTGAME;
                pendingStateTime = gameLocal.time + g_gameReviewPause.GetInteger() * 1000;
            }
            break;
        case NEXTGAME:
            RunNextGame();
            break;
        default:
            break;
    }
}

void zkMultiplayerGame::RunGameOn() {
    const int leader = FindLeader();
    if (leader >= 0) {
        int fragLimit = FragLimit();
        if (fragLimit <= 0) {
            fragLimit = DEFAULT_FRAG_LIMIT;
        }
        bool decided = false;
        // In last man frags count the lives left, so the match is decided once no other player who
        // can play has more than 0. The frag limit plays no part in this test; it sets the number
        // of lives at the start.
        if (gameLocal.gameType == GAME_LASTMAN) {
            decided = true;
            for (int i = 0; i < MP_MAX_CLIENTS; i++) {
                const zkPlayer* p = PlayerOf(i);
                if (p != nullptr && i != leader && CanPlay(p) && clientStates[i].frags > 0) {
                    decided = false;
                }
            }
        } else {
            decided = Score(leader) >= fragLimit;
        }
        if (decided) {
            if (gameLocal.time > leaderGraceTime) {
                NewState(GAMEREVIEW, leader);
                PrintMessageEvent(-1, MSG_FRAGLIMIT, leader, 0);
            }
            // A decided match returns here, so the time limit below is not looked at in the same
            // frame.
            return;
        }
    }
    const int timeLimit = TimeLimit();
    // Counted in minutes from matchStartTime, which EnterGameOn sets; 0 turns the limit off. With
    // a limit of 10 and a start at 30000 ms the match runs out at 630000 ms.
    if (timeLimit != 0 && gameLocal.time >= timeLimit * MSEC_PER_MINUTE + matchStartTime) {
        const int winner = FindLeader();
        if (winner < 0) {
            NewState(SUDDENDEATH);
        } else {
            NewState(GAMEREVIEW, winner);
            PrintMessageEvent(-1, MSG_TIMELIMIT, 0, 0);
        }
    }
}

void zkMultiplayerGame::RunSuddenDeath() {
    const int leader = FindLeader();
    if (leader >= 0) {
        if (leaderGraceTime == 0) {
            gameLocal.DPrintf("enter sudden death FragLeader timeout, player %d is leader\n", leader);
            leaderGraceTime = gameLocal.time - 1;
        }
        if (gameLocal.time > leaderGraceTime) {
            NewState(GAMEREVIEW, leader);
            PrintMessageEvent(-1, MSG_FRAGLIMIT, leader, 0);
        }
        return;
    }
    if (leaderGraceTime == 0) {
        return;
    }
    // In last man mayPlayAgain is the pass that lets RespawnLastMan bring back a player in
    // SUDDENDEATH, where lives left are no longer enough.
    if (gameLocal.gameType == GAME_LASTMAN) {
        for (int i = 0; i < MP_MAX_CLIENTS; i++) {
            const zkPlayer* p = PlayerOf(i);
            if (p != nullptr && CanPlay(p) && !p->isOut) {
                mayPlayAgain[i] = true;
            }
        }
    }
    PrintMessageEvent(-1, MSG_HOLYSHIT, 0, 0);
    leaderGraceTime = 0;
}

void zkMultiplayerGame::RunNextGame() {
    // With a change already scheduled, the map cycle must not be advanced again.
    if (pendingState != INACTIVE) {
        return;
    }
    // When the map cycle calls for a restart, the command is queued and the state stays as it is;
    // MapRestart is what moves it to WARMUP.
    if (gameLocal.RunMapCycle()) {
        cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "serverMapRestart\n");
        return;
    }
    // WARMUP has to be entered first: CheckRespawnOf brings players back according to the current
    // state, and the review has left them all spectating.
    NewState(WARMUP);
    if (gameLocal.gameType == GAME_DUEL) {
        CycleDuel();
    }
    for (int i = 0; i < MP_MAX_CLIENTS; i++) {
        zkPlayer* p = PlayerOf(i);
        if (p != nullptr && !p->wantSpectate) {
            // Passing the player as the spectator gets it respawned even though it has not asked
            // for it.
            CheckRespawns(p);
        }
    }
}

// Warmup can end once enough players are there and those who matter are ready. One player alone is
// not enough, and TDM needs somebody on both teams; this holds even with si_warmup at 0, which
// only drops the wait for the ready flags.
bool zkMultiplayerGame::AllPlayersReady() const {
    int perTeam[2] = {0, 0};
    int total = 0;
    for (int i = 0; i < MP_MAX_CLIENTS; i++) {
        const zkPlayer* p = PlayerOf(i);
        if (p != nullptr && CanPlay(p)) {
            total++;
            perTeam[p->GetTeam() != 0 ? 1 : 0]++;
        }
    }
    if (total <= 1 || (gameLocal.gameType == GAME_TDM && (perTeam[0] == 0 || perTeam[1] == 0))) {
        return false;
    }
    if (gameLocal.serverInfo.GetInt("si_warmup", "0") == 0) {
        return true;
    }
    for (int i = 0; i < MP_MAX_CLIENTS; i++) {
        const zkPlayer* p = PlayerOf(i);
        if (p == nullptr || !CanPlay(p)) {
            continue;
        }
        // Those waiting in line for a duel need not be ready, only the two in the slots.
        if (gameLocal.gameType == GAME_DUEL && i != duelPlayers[0] && i != duelPlayers[1]) {
            continue;
        }
        if (!p->ready && !p->forcedReady) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// State changes
// ---------------------------------------------------------------------------

void zkMultiplayerGame::NewState(int newState, int winner) {
    // An unknown state is dropped without any change, which also keeps the name lookup below
    // within its table.
    if (newState < 0 || newState >= STATE_COUNT) {
        return;
    }
    gameLocal.DPrintf("%s -> %s\n", STATE_NAMES[state], STATE_NAMES[newState]);
    switch (newState) {
        case COUNTDOWN:
            // Worked out the same way as pendingStateTime in RunState, so the end sent to the
            // clients matches the moment the server switches to GAMEON.
            countdownEndTime = gameLocal.time + g_countDown.GetInteger() * 1000;
            SendCountdownEnd(-1);
            break;
        case GAMEON:
            EnterGameOn();
            break;
        case SUDDENDEATH:
            PrintMessageEvent(-1, MSG_SUDDENDEATH, 0, 0);
            PlayGlobalSound(-1, SND_SUDDENDEATH);
            break;
        case GAMEREVIEW:
            EnterGameReview(winner);
            break;
        default:
            break;
    }
    // Assigned last: code called from the entry work above still sees the state being left.
    state = newState;
}

// Restarts the map, tells the clients, and then gives each player a fresh score and a place in the
// match or among the spectators. The map restart comes first, so players are brought into the
// restarted map.
void zkMultiplayerGame::EnterGameOn() {
    gameLocal.MapRestart();
    uint8_t buffer[MAX_GAME_MESSAGE_SIZE];
    zkBitMsg out;
    out.Init(buffer, sizeof(buffer));
    out.WriteBits(GAME_RELIABLE_MESSAGE_RESTART, 8);
    out.WriteBits(0, 1);
    SendToClients(-1, out);
    PlayGlobalSound(-1, SND_FIGHT);
    matchStartTime = gameLocal.time;
    leaderGraceTime = 0;
    const bool duel = gameLocal.gameType == GAME_DUEL;
    // Last man counts down from the frag limit: a limit of 10 gives 10 lives. The other game types
    // count up from 0.
    const int startFrags = gameLocal.gameType == GAME_LASTMAN ? FragLimit() : 0;
    for (int i = 0; i < MP_MAX_CLIENTS; i++) {
        zkPlayer* p = PlayerOf(i);
        if (p == nullptr) {
            continue;
        }
        p->leader = false;
        // A new match gives every player its lives back.
        p->isOut = false;
        mayPlayAgain[i] = false;
        if (duel && i != duelPlayers[0] && i != duelPlayers[1]) {
            MakeSpectate(p);
            // Each match waited through adds one to the rank, and entering a duel sets it back to
            // 0, so FillDuelSlots picks those who have waited longest.
            p->duelRank++;
        } else {
            clientStates[i].frags = clientStates[i].teamFrags = startFrags;
            if (!p->wantSpectate) {
                BringIntoPlay(p);
                if (duel) {
                    p->duelRank = 0;
                }
            }
        }
        // RespawnLastMan asks for this flag, so whoever joins during a last man match stays out
        // until the next one.
        presentAtStart[i] = CanPlay(p);
    }
    cvarSystem->SetString("ui_ready", "Not Ready");
    // ui_ready has just been changed by the game and not by the player. With the waiting time
    // still running, ThrottleUserInfo would refuse the change and put the old value back.
    settingThrottle[THROTTLE_READY] = 0;
    initialFragLimit = FragLimit();
}

void zkMultiplayerGame::EnterGameReview(int winner) {
    // An aborted countdown still has GAMEON pending. Left in place, it would pull the match out of
    // the review and start it after all.
    pendingState = INACTIVE;
    for (int i = 0; i < MP_MAX_CLIENTS; i++) {
        if (zkPlayer* p = PlayerOf(i)) {
            // A forced ready lasts for one match; for the next one the player has to get ready
            // again or be forced again.
            p->forcedReady = false;
            MakeSpectate(p);
        }
    }
    if (gameLocal.gameType == GAME_TDM) {
        int best = INT_MIN;
        int bestTeam = -1;
        teamsTied = false;
        for (int i = 0; i < MP_MAX_CLIENTS; i++) {
            const zkPlayer* p = PlayerOf(i);
            if (p == nullptr || p->wantSpectate) {
                continue;
            }
            if (clientStates[i].frags > best) {
                best = clientStates[i].frags;
                bestTeam = p->GetTeam();
                teamsTied = false;
            } else if (clientStates[i].frags == best && p->GetTeam() != bestTeam) {
                teamsTied = true;
            }
        }
    }
    // Called with the winner's number even if there is none: -1 makes it skip the wins but still
    // refresh the stored names.
    RecordWins(winner);
}

// Credits the winners, plays the closing sounds, and stores the wins under the players' names.
// Without a valid winner nobody gains or loses, and previousWinner becomes -1, so the next duel
// rotation keeps no one in place.
void zkMultiplayerGame::RecordWins(int winner) {
    const zkPlayer* w = PlayerOf(winner);
    if (w != nullptr) {
        for (int i = 0; i < MP_MAX_CLIENTS; i++) {
            const zkPlayer* p = PlayerOf(i);
            if (p == nullptr) {
                continue;
            }
            bool wins = false;
            bool loses = false;
            switch (gameLocal.gameType) {
                case GAME_TDM:
                    loses = !teamsTied && i != winner && p->GetTeam() != w->GetTeam();
                    wins = !loses;
                    break;
                case GAME_LASTMAN:
                    wins = i == winner;
                    // Somebody who chose to watch hears no losing sound; in a duel the same goes
                    // for those waiting in line.
                    loses = !wins && !p->wantSpectate;
                    break;
                case GAME_DUEL:
                    wins = i == winner;
                    loses = !wins && (i == duelPlayers[0] || i == duelPlayers[1]);
                    break;
                default:
                    // Whoever ends level with the winner wins too: with 20, 20 and 15 frags, two
                    // players are credited and the third loses.
                    wins = i == winner || clientStates[i].frags == clientStates[winner].frags;
                    loses = !wins && !p->wantSpectate;
                    break;
            }
            if (wins) {
                clientStates[i].wins++;
                PlayGlobalSound(i, SND_YOUWIN);
            } else if (loses) {
                PlayGlobalSound(i, SND_YOULOSE);
            }
        }
    }
    previousWinner = w != nullptr ? winner : -1;
    // Rebuilt from the players present, so the wins of someone who left earlier are dropped here.
    // The key is the name plus "_wins"; of two players with the same name, the one with the higher
    // client number is kept.
    winsByName.Clear();
    for (int i = 0; i < MP_MAX_CLIENTS; i++) {
        if (PlayerOf(i) != nullptr) {
            const zkStr key = FormatTemp("%s_wins", gameLocal.userInfo[i].GetString("ui_name"));
            winsByName.Set(key.c_str(), FormatTemp("%d", clientStates[i].wins));
        }
    }
}

// ---------------------------------------------------------------------------
// Respawns and aborts
// ---------------------------------------------------------------------------

void zkMultiplayerGame::BringIntoPlay(zkPlayer* p) {
    p->ServerSpectate(false);
    // Respawned: the request is answered, or every frame would respawn the player again.
    p->forceRespawn = false;
}

void zkMultiplayerGame::MakeSpectate(zkPlayer* p) { p->ServerSpectate(true); }

// Walks through all players. The one given as spectator is treated as if it had asked to respawn;
// with null, only those with forceRespawn set are considered for it.
void zkMultiplayerGame::CheckRespawns(zkPlayer* spectator) {
    for (int i = 0; i < MP_MAX_CLIENTS; i++) {
        zkPlayer* p = PlayerOf(i);
        if (p != nullptr) {
            CheckRespawnOf(p, spectator);
        }
    }
}

void zkMultiplayerGame::CheckRespawnOf(zkPlayer* p, zkPlayer* spectator) {
    const int i = p->entityNumber;
    const bool wantsRespawn = p->forceRespawn && !p->wantSpectate && clientStates[i].inGame;
    // A player passed as spectator skips this branch even if it wants to watch, so the caller has
    // to check wantSpectate first, as RunNextGame does.
    if (!wantsRespawn && p != spectator) {
        if (p->wantSpectate && !p->spectating) {
            // Somebody who turns to watching gives up the score. The waiting line may have moved
            // and the match may be short of players now, hence the two calls after the switch.
            clientStates[i].frags = 0;
            MakeSpectate(p);
            SendDuelLine();
            CheckAbortGame();
        }
        return;
    }
    const bool playing = state == WARMUP || state == COUNTDOWN || state == GAMEON;
    if (state == SUDDENDEATH && gameLocal.gameType != GAME_LASTMAN) {
        if (leaderGraceTime != 0) {
            return;
        }
        // In SUDDENDEATH a whole team may return in TDM, but in the other types only a player
        // whose leader flag is set. The rest are made spectators, which can leave too few to go
        // on.
        if (gameLocal.gameType == GAME_TDM || p->leader) {
            BringIntoPlay(p);
        } else {
            MakeSpectate(p);
            CheckAbortGame();
        }
        return;
    }
    switch (gameLocal.gameType) {
        case GAME_SP:
            BringIntoPlay(p);
            break;
        case GAME_DM:
        case GAME_TDM:
            // In a review or between games nobody is respawned; RunNextGame brings the players
            // back.
            if (playing) {
                BringIntoPlay(p);
            }
            break;
        case GAME_DUEL: {
            const bool duelist = i == duelPlayers[0] || i == duelPlayers[1];
            if (duelist && playing) {
                BringIntoPlay(p);
            } else if (!duelist && state == WARMUP) {
                // During warmup an empty slot may be free for this player. Slots in use are left
                // alone and the longest waiting player goes first, so it has to be checked
                // afterwards whether this one got in.
                FillDuelSlots();
                if (i == duelPlayers[0] || i == duelPlayers[1]) {
                    BringIntoPlay(p);
                }
            }
            break;
        }
        case GAME_LASTMAN:
            RespawnLastMan(p);
            break;
        default:
            break;
    }
}

void zkMultiplayerGame::RespawnLastMan(zkPlayer* p) {
    const int i = p->entityNumber;
    // Warmup and countdown cost no lives. In GAMEON a player needs a life left or a pass from
    // mayPlayAgain, in SUDDENDEATH the pass alone counts, and in both it must have been there at
    // the start.
    if (state == WARMUP || state == COUNTDOWN || (state == GAMEON && clientStates[i].frags > 0 && presentAtStart[i]) ||
        ((state == GAMEON || state == SUDDENDEATH) && mayPlayAgain[i] && presentAtStart[i])) {
        BringIntoPlay(p);
        return;
    }
    // The isOut test makes the steps below run once for each player who runs out of lives.
    if ((state != GAMEON && state != SUDDENDEATH) || leaderGraceTime != 0 || p->isOut) {
        return;
    }
    gameLocal.DPrintf("client %d has lost all last man lives\n", i);
    p->isOut = true;
    // The snapshot block carries frags but not isOut, so this special count is how the loss of all
    // lives shows up in the scores sent to clients.
    clientStates[i].frags = LAST_MAN_OUT_FRAGS;
    MakeSpectate(p);
    for (int j = 0; j < MP_MAX_CLIENTS; j++) {
        const zkPlayer* other = PlayerOf(j);
        if (other != nullptr && CanPlay(other) && !other->isOut) {
            return;
        }
    }
    // Reached when no other player is still in, as when the last two die together. This player is
    // put back into the world, with isOut left set, so that not everybody ends up spectating.
    BringIntoPlay(p);
}

// Ends a match that has lost the players it needs. To be called after anything that removes a
// player: leaving, turning to spectator or changing teams.
void zkMultiplayerGame::CheckAbortGame() {
    const bool duel = gameLocal.gameType == GAME_DUEL;
    if (duel && state == WARMUP) {
        for (int& slot : duelPlayers) {
            const zkPlayer* p = PlayerOf(slot);
            // In warmup a duelist who left or went to watch just frees the slot, and FillDuelSlots
            // can give it to the next in line. Once the countdown runs, the same loss aborts the
            // match below.
            if (slot != -1 && (p == nullptr || p->spectating)) {
                slot = -1;
            }
        }
    }
    // In the other states there is no match to abort, and a review under way is not entered a
    // second time.
    if (state != COUNTDOWN && state != GAMEON && state != SUDDENDEATH) {
        return;
    }
    bool abort = false;
    if (duel) {
        for (const int slot : duelPlayers) {
            const zkPlayer* p = PlayerOf(slot);
            abort = abort || p == nullptr || p->spectating;
        }
    } else {
        int perTeam[2] = {0, 0};
        for (int i = 0; i < MP_MAX_CLIENTS; i++) {
            const zkPlayer* p = PlayerOf(i);
            if (p != nullptr && CanPlay(p)) {
                perTeam[p->GetTeam() != 0 ? 1 : 0]++;
            }
        }
        // A free-for-all needs two players, TDM at least one on each team: 3 against 0 aborts as
        // well.
        abort = perTeam[0] + perTeam[1] <= 1 ||
                (gameLocal.gameType == GAME_TDM && (perTeam[0] == 0 || perTeam[1] == 0));
    }
    if (abort) {
        NewState(GAMEREVIEW);
    }
}

// ---------------------------------------------------------------------------
// Leaders and scores
// ---------------------------------------------------------------------------

int zkMultiplayerGame::FindLeader() {
    // In last man a player without lives is out of the running, and in a duel only the two in the
    // slots compete, whatever scores the waiting players still hold.
    auto eligible = [this](int i, const zkPlayer* p) {
        return CanPlay(p) && !(gameLocal.gameType == GAME_LASTMAN && p->isOut) &&
               (gameLocal.gameType != GAME_DUEL || i == duelPlayers[0] || i == duelPlayers[1]);
    };
    int best = NO_SCORE;
    for (int i = 0; i < MP_MAX_CLIENTS; i++) {
        const zkPlayer* p = PlayerOf(i);
        if (p != nullptr && eligible(i, p)) {
            best = std::max(best, Score(i));
        }
    }
    int leader = -1;
    for (int i = 0; i < MP_MAX_CLIENTS; i++) {
        zkPlayer* p = PlayerOf(i);
        if (p == nullptr) {
            continue;
        }
        // Rewrites the flag for each player at every call, so it is as fresh as the last call.
        // CheckRespawnOf reads it to decide who may return in SUDDENDEATH.
        p->leader = eligible(i, p) && !p->spectating && Score(i) == best;
        if (p->leader) {
            leader = i;
        }
    }
    return leader;
}

// Scores a death and announces it; clients leave this to the server. A null killer stands for a
// death nobody caused and costs the victim one frag.
void zkMultiplayerGame::PlayerDeath(zkPlayer* dead, zkPlayer* killer, zkEntity* inflictor, bool telefrag) {
    if (gameLocal.isClient || dead == nullptr) {
        return;
    }
    const int victim = dead->entityNumber;
    if (killer == nullptr) {
        PrintDeathMessageEvent(-1, DEATH_DIED, victim, NO_CLIENT, 0);
        clientStates[victim].frags--;
        return;
    }
    const int k = killer->entityNumber;
    // Taken before the score changes, so that UpdateLeader can compare where the killer stood with
    // where it stands now.
    const int oldScore = Score(k);
    const bool sameTeam = gameLocal.gameType == GAME_TDM && killer->GetTeam() == dead->GetTeam();
    if (gameLocal.gameType == GAME_LASTMAN) {
        // Here a death costs the victim a life, whoever caused it, and the killer gains nothing.
        clientStates[victim].frags--;
    } else if (gameLocal.gameType == GAME_TDM) {
        // Suicide and killing a team mate both take a point from the killer and the killer's team;
        // killing an opponent adds one.
        AddTeamFrags(k, killer->GetTeam(), killer != dead && !sameTeam ? 1 : -1);
    } else {
        clientStates[k].frags += killer == dead ? -1 : 1;
    }
    int weaponDef = 0;
    if (inflictor != nullptr && inflictor->IsType(zkProjectile::Type)) {
        const zkDecl* def =
            declManager->FindType(DECL_ENTITYDEF, inflictor->spawnArgs.GetString("classname"), false);
        // Sent as the index of the projectile's entity definition, so the message can name the
        // weapon. It stays 0 when no projectile was involved or its definition is not found.
        weaponDef = def != nullptr ? def->GetIndex() : 0;
    }
    if (killer == dead) {
        PrintDeathMessageEvent(-1, DEATH_SUICIDE, victim, NO_CLIENT, weaponDef);
    } else {
        const int type = telefrag ? DEATH_TELEFRAG : sameTeam ? DEATH_KILLED_TEAM : DEATH_KILLED;
        PrintDeathMessageEvent(-1, type, victim, k, weaponDef);
    }
    const int newScore = Score(k);
    if (newScore != oldScore) {
        UpdateLeader(k, oldScore, newScore, false);
    }
}

// The player's own count changes once, while the team total is held as a copy by each member and
// must change in all of them. With three members at a total of 7, one kill leaves all three at 8.
void zkMultiplayerGame::AddTeamFrags(int clientNum, int team, int delta) {
    clientStates[clientNum].frags += delta;
    for (int i = 0; i < MP_MAX_CLIENTS; i++) {
        const zkPlayer* p = PlayerOf(i);
        if (p != nullptr && p->GetTeam() == team) {
            clientStates[i].teamFrags += delta;
        }
    }
}

// Gives a player the total of the team it joins, copied from the first member found, or 0 if it is
// alone there. Its own slot is skipped because it may already count as a member and would hand
// back the value just cleared.
void zkMultiplayerGame::CopyTeamFrags(int clientNum, int team) {
    clientStates[clientNum].teamFrags = 0;
    for (int i = 0; i < MP_MAX_CLIENTS; i++) {
        const zkPlayer* p = PlayerOf(i);
        if (i != clientNum && p != nullptr && p->GetTeam() == team) {
            clientStates[clientNum].teamFrags = clientStates[i].teamFrags;
            return;
        }
    }
}

void zkMultiplayerGame::ClearFrags(int clientNum) {
    if (PlayerOf(clientNum) == nullptr) {
        return;
    }
    // The old score has to be read before it is wiped. Treated as leaving, so rivals who inherit
    // the lead hear about it.
    UpdateLeader(clientNum, Score(clientNum), 0, true);
    clientStates[clientNum].frags = 0;
}

void zkMultiplayerGame::LeadSound(int clientNum, int sound) { PlayGlobalSound(clientNum, sound); }

// Picks the lead sounds by comparing the player's old and new score with the best rival score.
// With rivals at 5 and 3, a step from 5 to 6 plays the taken sound to the player and the lost
// sound to the rival at 5. Scores must be updated beforehand, as the others' are read here
// directly.
void zkMultiplayerGame::UpdateLeader(int clientNum, int oldScore, int newScore, bool leaving) {
    const zkPlayer* player = PlayerOf(clientNum);
    if (gameLocal.isClient || state == WARMUP || (oldScore == newScore && !leaving) || player == nullptr) {
        return;
    }
    const bool tdm = gameLocal.gameType == GAME_TDM;
    int others[MP_MAX_CLIENTS];
    int otherCount = 0;
    for (int i = 0; i < MP_MAX_CLIENTS; i++) {
        const zkPlayer* p = PlayerOf(i);
        if (p != nullptr && i != clientNum && !p->spectating) {
            others[otherCount++] = i;
        }
    }
    auto teamMate = [&](int i) { return tdm && PlayerOf(i)->GetTeam() == player->GetTeam(); };
    // The remaining team mates still hold the team's total, so one member leaving does not change
    // who leads.
    if (tdm && leaving && std::any_of(others, others + otherCount, teamMate)) {
        return;
    }
    int best = NO_SCORE;
    int tieCount = 0;
    for (int n = 0; n < otherCount; n++) {
        if (teamMate(others[n])) {
            continue;
        }
        const int score = Score(others[n]);
        // The first rival is accepted whatever its score, so tieCount is 0 only if there are no
        // rivals at all.
        if (tieCount == 0 || score > best) {
            best = score;
            tieCount = 1;
        } else if (score == best) {
            tieCount++;
        }
    }
    if (otherCount <= 1 || tieCount == 0) {
        return;
    }
    if (tdm) {
        // All members of the rival team share one total, so three of them would look like a
        // three-way tie. They count as a single holder of the score.
        tieCount = 1;
    }
    auto toBest = [&](int sound) {
        for (int n = 0; n < otherCount; n++) {
            if (!teamMate(others[n]) && Score(others[n]) == best) {
                LeadSound(others[n], sound);
            }
        }
    };
    const int othersSound = tieCount == 1 ? SND_LEAD_TAKEN : SND_LEAD_TIED;
    if (leaving) {
        // When the leaver was level with several rivals, those stay tied and hear nothing. If it
        // was level with just one, that one now leads alone; if it was ahead, the best rivals take
        // the lead or share it.
        if (oldScore >= best && (tieCount == 1 || oldScore > best)) {
            toBest(othersSound);
        }
        return;
    }
    if (newScore > best) {
        // Already ahead before, so the lead has not changed hands.
        if (oldScore > best) {
            return;
        }
        LeadSound(clientNum, SND_LEAD_TAKEN);
        toBest(SND_LEAD_LOST);
        for (int n = 0; n < otherCount && tdm; n++) {
            // In TDM the team mates took the lead as well. They can be told by their score, since
            // they share the new total and the rivals are all below it.
            if (Score(others[n]) == newScore) {
                LeadSound(others[n], SND_LEAD_TAKEN);
            }
        }
    } else if (newScore == best) {
        LeadSound(clientNum, SND_LEAD_TIED);
        // Several rivals at this score were already tied with each other and need no new message.
        if (tieCount == 1) {
            toBest(SND_LEAD_TIED);
        }
    } else if (oldScore >= best) {
        LeadSound(clientNum, SND_LEAD_LOST);
        // The player has dropped below the best. A single rival now leads alone; several rivals
        // hear of a tie only if the player had been ahead of them, as otherwise they were tied
        // before.
        if (tieCount == 1 || oldScore > best) {
            toBest(othersSound);
        }
    }
}

// ---------------------------------------------------------------------------
// Duel rotation
// ---------------------------------------------------------------------------

void zkMultiplayerGame::FillDuelSlots() {
    // Fills only empty slots, so a seated duelist is not replaced. The slot is a reference, so the
    // first choice is already excluded when the second slot is filled.
    for (int& slot : duelPlayers) {
        if (slot != -1) {
            continue;
        }
        const zkPlayer* chosen = nullptr;
        for (int i = 0; i < MP_MAX_CLIENTS; i++) {
            const zkPlayer* p = PlayerOf(i);
            if (p == nullptr || i == duelPlayers[0] || i == duelPlayers[1] || p->wantSpectate) {
                continue;
            }
            // The highest rank wins, and among equals the earliest spawn time. With ranks 2, 1, 2
            // and spawn times 500, 100, 300, the third player is taken. If the times are equal
            // too, the higher client number wins.
            if (chosen == nullptr || p->duelRank > chosen->duelRank ||
                (p->duelRank == chosen->duelRank && p->duelSpawnTime <= chosen->duelSpawnTime)) {
                chosen = p;
            }
        }
        slot = chosen != nullptr ? chosen->entityNumber : -1;
    }
}

// The previous winner stays on, provided it is still a player, and meets the next in line. Both
// slots are emptied first, so the loser has to queue again with the rank of 0 it got on entering.
void zkMultiplayerGame::CycleDuel() {
    duelPlayers[0] = duelPlayers[1] = -1;
    if (PlayerOf(previousWinner) != nullptr) {
        duelPlayers[0] = previousWinner;
    }
    FillDuelSlots();
    for (int i = 0; i < MP_MAX_CLIENTS; i++) {
        if (zkPlayer* p = PlayerOf(i)) {
            if (i == duelPlayers[0] || i == duelPlayers[1]) {
                BringIntoPlay(p);
            } else {
                MakeSpectate(p);
            }
        }
    }
    SendDuelLine();
}

void zkMultiplayerGame::SendDuelLine() {
    if (gameLocal.gameType != GAME_DUEL) {
        return;
    }
    // Each round looks for the highest rank below the one handled last: ranks 3, 1 and 0 get
    // places 1, 2 and 3. The loop ends when no lower rank is left.
    int previousRank = INT_MAX;
    for (int place = 1;; place++) {
        zkPlayer* chosen = nullptr;
        for (int i = 0; i < MP_MAX_CLIENTS; i++) {
            zkPlayer* p = PlayerOf(i);
            if (p == nullptr || i == duelPlayers[0] || i == duelPlayers[1] || p->wantSpectate) {
                continue;
            }
            if (p->duelRank < previousRank && (chosen == nullptr || p->duelRank > chosen->duelRank)) {
                chosen = p;
            }
        }
        if (chosen == nullptr) {
            return;
        }
        previousRank = chosen->duelRank;
        uint8_t buffer[1024];
        zkBitMsg out;
        out.Init(buffer, sizeof(buffer));
        out.WriteBits(GAME_RELIABLE_MESSAGE_LINE_POSITION, 8);
        out.WriteBits(place, 8);
        SendToClients(chosen->entityNumber, out);
        // The player on this machine has its place set directly.
        if (chosen->entityNumber == gameLocal.localClientNum) {
            chosen->duelLine = place;
        }
    }
}

// ---------------------------------------------------------------------------
// Client life cycle
// ---------------------------------------------------------------------------

void zkMultiplayerGame::ClientConnect(int clientNum) {
    if (clientNum >= 0 && clientNum < MP_MAX_CLIENTS) {
        // Whoever had this slot before may have left scores, a vote or last man flags behind; a
        // new client must not inherit them.
        clientStates[clientNum] = mpClientState();
        presentAtStart[clientNum] = mayPlayAgain[clientNum] = false;
    }
}

// Looks the wins up by name and not by slot, so a player who comes back under the same name gets
// them again; an unknown name gives 0. The callers have checked the client number.
void zkMultiplayerGame::RestoreWins(int clientNum) {
    clientStates[clientNum].wins =
        winsByName.GetInt(FormatTemp("%s_wins", gameLocal.userInfo[clientNum].GetString("ui_name")), "0");
}

void zkMultiplayerGame::ArtificialPlayerJoined(int clientNum) {
    if (clientNum < 0 || clientNum >= MP_MAX_CLIENTS) {
        return;
    }
    // Everything else in the slot is reset, but whether the player is in the game must survive, so
    // it is carried over.
    const bool inGame = clientStates[clientNum].inGame;
    clientStates[clientNum] = mpClientState();
    zkPlayer* p = PlayerOf(clientNum);
    if (!gameLocal.isClient && p != nullptr) {
        RestoreWins(clientNum);
        p->duelSpawnTime = gameLocal.time;
        if (gameLocal.gameType == GAME_TDM) {
            CopyTeamFrags(clientNum, p->GetTeam());
        }
        // Joining while a duel is on gives rank 1, the same as somebody who has waited since that
        // match began, and puts the newcomer ahead of the two duelists at 0.
        p->duelRank = gameLocal.gameType == GAME_DUEL && state == GAMEON ? 1 : 0;
    }
    clientStates[clientNum].inGame = inGame;
}

void zkMultiplayerGame::EnterGame(int clientNum) {
    // The inGame test makes a repeated call harmless: the join message is sent once for each
    // connection.
    if (clientNum < 0 || clientNum >= MP_MAX_CLIENTS || clientStates[clientNum].inGame) {
        return;
    }
    clientStates[clientNum].inGame = true;
    if (gameLocal.isMultiplayer) {
        const zkStr name = gameLocal.userInfo[clientNum].GetString("ui_name");
        const char* args[] = {"#str_07177", name.c_str()};
        gameLocal.ServerSendSpecialMessage(1, -1, "#str_02047", 2, args);
    }
    RestoreWins(clientNum);
}

void zkMultiplayerGame::DisconnectClient(int clientNum) {
    if (clientNum < 0 || clientNum >= MP_MAX_CLIENTS) {
        return;
    }
    if (activeVote != VOTE_NONE) {
        // The vote of someone who leaves is taken back while the vote runs, so it cannot decide
        // the outcome. The counts are kept from going below 0.
        if (clientStates[clientNum].voteChoice == PLAYER_VOTE_NO) {
            noCount = std::max(0.0f, noCount - 1.0f);
        } else if (clientStates[clientNum].voteChoice == PLAYER_VOTE_YES) {
            yesCount = std::max(0.0f, yesCount - 1.0f);
        }
    }
    clientStates[clientNum].voteChoice = PLAYER_VOTE_NONE;
    AbortKickVoteAgainst(clientNum);
    // Has to run while the player's entity still exists, since UpdateLeader does nothing for an
    // empty slot.
    UpdateLeader(clientNum, Score(clientNum), 0, true);
    // Otherwise the next client in this slot would be taken for the winner and seated by
    // CycleDuel.
    if (previousWinner == clientNum) {
        previousWinner = -1;
    }
}

// Both calls go by the entities present, so this belongs after the player's entity is gone; before
// that the leaver would still be counted.
void zkMultiplayerGame::ClientLeft() {
    UpdatePlayerRanks();
    CheckAbortGame();
}

void zkMultiplayerGame::SwitchToTeam(int clientNum, int oldTeam, int newTeam) {
    zkPlayer* p = PlayerOf(clientNum);
    if (p == nullptr) {
        return;
    }
    // A negative team is no real team and is not announced, nor is a player who has not entered
    // the game yet.
    if (!gameLocal.isClient && newTeam >= 0 && clientStates[clientNum].inGame) {
        PrintMessageEvent(-1, MSG_JOINTEAM, clientNum, newTeam);
    }
    CopyTeamFrags(clientNum, newTeam);
    // The rest applies to a change during a running match. An old team of -1 means the first
    // assignment, which must not cost the player its life.
    if (state != GAMEON || oldTeam == -1) {
        return;
    }
    // A player in the middle of a teleport looks through a private camera. That view is ended for
    // the client and here before the player is killed.
    if (p->teleportEntity != 0) {
        p->ServerSendEvent(zkPlayer::EVENT_END_PRIVATE_CAMERA, nullptr, false, -1, -1, false);
        p->teleportEntity = 0;
        p->SetPrivateCameraView(nullptr, false);
    }
    p->Kill(true, true);
    // The move may have emptied the old team.
    CheckAbortGame();
}

void zkMultiplayerGame::MapRestart() {
    if (state != WARMUP) {
        NewState(WARMUP);
        // Cleared after the switch to WARMUP, or a change scheduled for the old match, such as
        // GAMEON, would still take place.
        pendingState = INACTIVE;
        pendingStateTime = 0;
    }
    // Balances only when the game has just become TDM. That is why lastGameType is updated after
    // this test and not before.
    if (g_balanceTDM.GetBool() && lastGameType != GAME_TDM && gameLocal.gameType == GAME_TDM) {
        BalanceTeamsAfterRestart();
    }
    lastGameType = gameLocal.gameType;
}

// Players who joined under another game type all stand on one team: each is offered to
// the balance, and each one moved has its changed user info sent out at once.
void zkMultiplayerGame::BalanceTeamsAfterRestart() {
    for (int i = 0; i < MAX_CLIENTS; i++) {
        zkPlayer* p = PlayerOf(i);
        if (p != nullptr && p->BalanceTeam()) {
            cmdSystem->BufferCommandText(CMD_EXEC_NOW, FormatTemp("updateUI %d\n", i));
        }
    }
}

void zkMultiplayerGame::KillRequest(int clientNum) {
    if (zkPlayer* p = PlayerOf(clientNum)) {
        p->Kill(false, false);
    }
}

void zkMultiplayerGame::DropWeaponRequest(int clientNum) {
    if (zkPlayer* p = PlayerOf(clientNum)) {
        p->DropWeapon(false);
    }
}

// ---------------------------------------------------------------------------
// The local player's settings
// ---------------------------------------------------------------------------

void zkMultiplayerGame::ThrottleUserInfo() {
    if (gameLocal.localClientNum < 0 || gameLocal.localClientNum >= MP_MAX_CLIENTS) {
        return;
    }
    const zkDict& info = gameLocal.userInfo[gameLocal.localClientNum];
    for (int i = 0; i < THROTTLE_COUNT; i++) {
        const zkStr current = cvarSystem->GetString(THROTTLED_KEYS[i]);
        const char* held = info.GetString(THROTTLED_KEYS[i]);
        if (current == held) {
            continue;
        }
        // Prediction replays older frames at their older times; a change the player
        // already waited out by the newest time must not be refused again.
        if (gameLocal.RealClientTime() < settingThrottle[i]) {
            const zkStr label = common->GetLanguageDict().GetString(THROTTLED_LABELS[i]);
            // Rounded up to a running second: with the limit at 12000 and the time at 9500, 2500
            // ms are left and the message says 3.
            const int secondsLeft = (settingThrottle[i] - gameLocal.time) / 1000 + 1;
            AddChatLine(LangFormat("#str_04299", {label.c_str(), secondsLeft}).c_str());
            // Putting the held value back makes the cvar match the user info again, so the refused
            // change is gone and not just delayed.
            cvarSystem->SetString(THROTTLED_KEYS[i], held);
        } else {
            // After a change to ui_spectate at 20000 ms the next one is refused until 28000 ms;
            // the other settings wait 5000 ms.
            settingThrottle[i] = gameLocal.time + THROTTLE_DELAYS_MS[i];
        }
    }
}

void zkMultiplayerGame::ToggleReady() {
    // The toggles ignore case and change just the cvar; ThrottleUserInfo may still undo it. A
    // value other than "Ready" counts as not ready.
    const bool ready = zkStr::CompareNoCase(cvarSystem->GetString("ui_ready"), "Ready") == 0;
    cvarSystem->SetString("ui_ready", ready ? "Not Ready" : "Ready");
}

void zkMultiplayerGame::ToggleTeam() {
    const bool red = zkStr::CompareNoCase(cvarSystem->GetString("ui_team"), "Red") == 0;
    cvarSystem->SetString("ui_team", red ? "Blue" : "Red");
}

void zkMultiplayerGame::ToggleSpectate() {
    // Returning to play is possible whatever the server says; si_spectators limits only the way
    // into watching. A missing key allows it.
    if (zkStr::CompareNoCase(cvarSystem->GetString("ui_spectate"), "Spectate") == 0) {
        cvarSystem->SetString("ui_spectate", "Play");
    } else if (gameLocal.serverInfo.GetInt("si_spectators", "1") == 0) {
        AddChatLine(common->GetLanguageDict().GetString("#str_06747"));
    } else {
        cvarSystem->SetString("ui_spectate", "Spectate");
    }
}

void zkMultiplayerGame::ForceReady() {
    if (!gameLocal.isMultiplayer || gameLocal.isClient) {
        gameLocal.Printf("forceReady: multiplayer server only\n");
        return;
    }
    for (int i = 0; i < MP_MAX_CLIENTS; i++) {
        zkPlayer* p = PlayerOf(i);
        // Players who are ready or already forced are passed over, so a repeated command announces
        // nobody twice. AllPlayersReady accepts forcedReady in place of ready until
        // EnterGameReview clears it.
        if (p != nullptr && !p->ready && !p->forcedReady) {
            PrintMessageEvent(-1, MSG_FORCEREADY, i, 0);
            p->forcedReady = true;
        }
    }
}

void zkMultiplayerGame::GetClientStatsText(int clientNum, char* out, int size) const {
    if (out == nullptr || size <= 0) {
        return;
    }
    // The buffer holds a valid empty string even when there is no such player.
    out[0] = '\0';
    const zkPlayer* p = clientNum <= gameLocal.numClients ? PlayerOf(clientNum) : nullptr;
    if (p != nullptr) {
        zkStr::snPrintf(out, size, "team=%d score=%ld tks=%ld", p->GetTeam(),
                        static_cast<long>(clientStates[clientNum].frags),
                        static_cast<long>(clientStates[clientNum].teamFrags));
    }
}

// ---------------------------------------------------------------------------
// Snapshot block and ranking
// ---------------------------------------------------------------------------

void zkMultiplayerGame::WriteToSnapshot(zkBitMsgDelta& msg) const {
    // Order and widths must match ReadFromSnapshot field by field. All client slots are written,
    // used or not, so the block has the same layout each time.
    msg.WriteBits(state, STATE_BITS);
    msg.WriteBits(duelPlayers[0], DUEL_PLAYER_BITS);
    msg.WriteBits(duelPlayers[1], DUEL_PLAYER_BITS);
    msg.WriteBits(pendingStateTime, TIME_BITS);
    for (const mpClientState& client : clientStates) {
        // A score of 150 is sent as 100, so clients may show less than the server counts, while
        // the server's own value stays whole.
        msg.WriteBits(std::clamp(client.frags, -SCORE_LIMIT, SCORE_LIMIT), SCORE_BITS);
        msg.WriteBits(std::clamp(client.teamFrags, -SCORE_LIMIT, SCORE_LIMIT), SCORE_BITS);
        msg.WriteBits(std::clamp(client.wins, 0, MAX_WINS), WINS_BITS);
        msg.WriteBits(std::clamp(client.ping, 0, MAX_PING), PING_BITS);
        msg.WriteBits(client.inGame ? 1 : 0, 1);
    }
}

void zkMultiplayerGame::ReadFromSnapshot(zkBitMsgDelta& msg) {
    // Read first, as it was written first, but applied last. The remaining fields are taken even
    // if the state turns out to be unknown, so the message stays in step for whatever is read
    // after this block.
    const int newState = msg.ReadBits(STATE_BITS);
    for (int& slot : duelPlayers) {
        slot = msg.ReadBits(DUEL_PLAYER_BITS);
        // Only a client slot names a duel player: anything else is an empty slot.
        if (slot < 0 || slot >= MP_MAX_CLIENTS) {
            slot = -1;
        }
    }
    pendingStateTime = msg.ReadBits(TIME_BITS);
    for (mpClientState& client : clientStates) {
        client.frags = msg.ReadBits(SCORE_BITS);
        client.teamFrags = msg.ReadBits(SCORE_BITS);
        client.wins = msg.ReadBits(WINS_BITS);
        client.ping = msg.ReadBits(PING_BITS);
        client.inGame = msg.ReadBits(1) != 0;
    }
    if (newState == state) {
        return;
    }
    if (newState < 0 || newState >= STATE_COUNT) {
        gameLocal.Warning("ignoring unknown match state %d from the server", newState);
        // The scores and slots just read are kept; only the state stays as it was.
        return;
    }
    gameLocal.DPrintf("%s -> %s\n", STATE_NAMES[state], STATE_NAMES[newState]);
    state = newState;
    // A client does not go through NewState, so the local part of EnterGameOn is repeated here.
    // The match start is the time at which this client learns of the new state.
    if (state == GAMEON) {
        matchStartTime = gameLocal.time;
        cvarSystem->SetString("ui_ready", "Not Ready");
        settingThrottle[THROTTLE_READY] = 0;
        initialFragLimit = FragLimit();
    }
}

void zkMultiplayerGame::UpdatePlayerRanks() {
    const bool tdm = gameLocal.gameType == GAME_TDM;
    auto outranks = [&](const zkPlayer* p, const zkPlayer* r) {
        const mpClientState& ps = clientStates[p->entityNumber];
        const mpClientState& rs = clientStates[r->entityNumber];
        // Players of different teams are ordered by team total, with the lower team number first
        // on a tie, so teams stay together in the list. Within a team their own frags decide.
        if (tdm && p->GetTeam() != r->GetTeam()) {
            return ps.teamFrags > rs.teamFrags || (ps.teamFrags == rs.teamFrags && p->GetTeam() < r->GetTeam());
        }
        return ps.frags > rs.frags;
    };
    zkPlayer* list[MP_MAX_CLIENTS];
    int count = 0;
    for (int i = 0; i < MP_MAX_CLIENTS; i++) {
        zkPlayer* p = PlayerOf(i);
        if (p == nullptr || !CanPlay(p)) {
            continue;
        }
        int at = 0;
        // Inserts each player behind all those it does not beat, so equal players stay in client
        // order: frags of 3, 5 and 3 give clients 1, 0, 2.
        while (at < count && !outranks(p, list[at])) {
            at++;
        }
        for (int j = count; j > at; j--) {
            list[j] = list[j - 1];
        }
        list[at] = p;
        count++;
    }
    std::copy(list, list + count, ranked);
    // The unused rest is cleared, so no pointer to a player who has left remains in the list.
    std::fill(ranked + count, ranked + MP_MAX_CLIENTS, nullptr);
    rankedCount = count;
}
