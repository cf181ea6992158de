// What the multiplayer GUIs show: found at every map start, they are written
// each drawn frame from the match, the viewed player and the ranking: the
// player's HUD standings, the scoreboard (one list, or red and blue), the
// spectator overlay and the chat overlay with its ten newest lines. The
// main menu's chat history keeps up to fifty lines. The menus and their
// commands are in MultiplayerMenus.cpp.

#include "game/multiplayer/MultiplayerGuis.h"

#include <algorithm>
#include <cstdint>

#include "baselib/math/Math.h"
#include "baselib/text/LangDict.h"
#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "ui/UserInterface.h"

// The one shared instance. It holds only GUI and list pointers; match state, ranking, vote and
// chat ring are read from the game's rules through Rules(). Load has to run before anything can
// show, and Forget ends what Load began. In a frame, Draw refreshes the ranking, fills the HUD and
// renders the view, then goes either to the menu or to the overlays. A GUI pointer may be null, in
// which case its part of the frame is skipped.
zkMultiplayerGuis multiplayerGuis;

namespace {
using MP = zkMultiplayerGame;
// Both the size at which the history is emptied and the modulus for its list keys, so the keys run
// from 0 to 49.
constexpr int CHAT_HISTORY_LINES = 50;
constexpr int CHAT_LINE_LIFE_MS = 8000;
// The rows that are blanked when there are fewer entries; it does not cap how many rows are
// written.
constexpr int HUD_STANDINGS = 8;
// Bounds the shown numbers only: scores to -100..100 and wins to 0..100. The stored values stay as
// they are, so a score of 130 is drawn as 100.
constexpr int SCORE_CLAMP = 100;
constexpr int TENS = 10;
constexpr int MAX_CLIENT_NUMBER = MP_MAX_CLIENTS;

// The team is read from the client's user info, ignoring case. Any other value, an unset one
// included, counts as blue, so a player always falls into exactly one of the two lists. The player
// must not be null.
bool OnRedTeam(const zkPlayer* p) {
    return zkStr::CompareNoCase(gameLocal.userInfo[p->entityNumber].GetString("ui_team"), "Red") == 0;
}

int Clamped(int value, int low, int high) { return std::clamp(value, low, high); }

bool IsTeamGame() { return gameLocal.gameType == MP::GAME_TDM; }

// A pilot is seen through its vehicle's HUD (none when the vehicle has none); anyone else through the drawing player's.
zkUserInterface* DrawnHud(const zkPlayer& viewed, const zkPlayer& drawing) {
    const wqPilotVehicleInterface* pilotInterface = viewed.GetVehicleInterface();
    // The type test has to come before the cast below: a pilot interface of another kind has no
    // vehicle HUD to ask for, so the drawing player's own HUD is used.
    if (pilotInterface == nullptr || !pilotInterface->IsPiloting() ||
        !pilotInterface->IsType(wqPlayerVehicleInterface::Type)) {
        return drawing.hud;
    }
    return static_cast<const wqPlayerVehicleInterface*>(pilotInterface)->GetHud();
}
}  // namespace

// ---- life ----

void zkMultiplayerGuis::EmptyHistory() {
    if (chatListGui != nullptr) {
        chatListGui->Clear();
    }
}

// Finds the GUIs and allocates the two lists. The lists are handed back only in Forget, so a Load
// should be matched by a Forget before the next one.
void zkMultiplayerGuis::Load() {
    if (userInterfaceManager != nullptr) {
        scoreboardGui = userInterfaceManager->FindGui("guis/scoreboard.gui", true, false, true);
        spectateGui = userInterfaceManager->FindGui("guis/spectate.gui", true, false, true);
        chatGui = userInterfaceManager->FindGui("guis/chat.gui", true, false, true);
        mainGui = userInterfaceManager->FindGui(zkMultiplayerGame::MAIN_GUI, true, false, true);
        mapListGui = userInterfaceManager->AllocListGUI();
        chatListGui = userInterfaceManager->AllocListGUI();
        // The lists live inside the main menu, so they can be bound to their list names only once
        // that GUI is found. Without it they exist but stay unbound.
        if (mainGui != nullptr) {
            if (mapListGui != nullptr) {
                mapListGui->Config(mainGui, "mapList");
            }
            if (chatListGui != nullptr) {
                chatListGui->Config(mainGui, "chatHistory");
            }
            mainGui->SetStateBool("gameDraw", true);
            mainGui->SetKeyBindingNames();
            mainGui->SetStateInt("com_imageQuality", cvarSystem->GetInteger("com_imageQuality"));
        }
        msgModeGui = userInterfaceManager->FindGui(zkMultiplayerGame::MESSAGE_MODE_GUI, true, false, true);
        if (msgModeGui != nullptr) {
            msgModeGui->SetStateBool("gameDraw", true);
        }
    }
    // Comes last because the scoreboard must be found before its old texts can be emptied.
    ClearGuis();
}

// Drops the GUIs (the manager keeps them) and hands the two lists back.
void zkMultiplayerGuis::Forget() {
    // Without the manager there is nobody to take the lists back, and only the pointers are
    // dropped.
    if (userInterfaceManager != nullptr) {
        if (mapListGui != nullptr) {
            userInterfaceManager->FreeListGUI(mapListGui);
        }
        if (chatListGui != nullptr) {
            userInterfaceManager->FreeListGUI(chatListGui);
        }
    }
    // Nulling the pointers is what makes later calls such as AddHistoryLine and UpdateChatLines
    // return early instead of using a list or GUI already given up.
    mapListGui = chatListGui = nullptr;
    scoreboardGui = spectateGui = chatGui = mainGui = msgModeGui = nullptr;
}

// GUI state values stay until overwritten, so the scoreboard's numbered texts are emptied here.
// The patterns take the row number, which starts at 1: row 3 gives "player3_score" and
// "red3_ping".
void zkMultiplayerGuis::ClearGuis() {
    static const char* const SCOREBOARD_TEXTS[] = {
        "player%i", "player%i_score", "player%i_portrait", "player%i_wins", "rank%i", "red%i", "red%i_rank",
        "red%i_portrait", "red%i_score", "red%i_wins", "red%i_ping", "blue%i", "blue%i_rank", "blue%i_portrait",
        "blue%i_score", "blue%i_wins", "blue%i_ping"};
    static const char* const HUD_TEXTS[] = {"player%i", "player%i_portrait", "player%i_score", "player%i_ready",
                                            "rank%i"};
    for (int n = 1; n <= MP_MAX_CLIENTS; n++) {
        if (scoreboardGui != nullptr) {
            for (const char* key : SCOREBOARD_TEXTS) {
                scoreboardGui->SetStateString(FormatTemp(key, n), "");
            }
            scoreboardGui->SetStateInt("rank_self", 0);
        }
        zkPlayer* p = MP::PlayerOf(n - 1);
        if (p != nullptr && p->hud != nullptr) {
            for (const char* key : HUD_TEXTS) {
                p->hud->SetStateString(FormatTemp(key, n), "");
            }
            p->hud->SetStateInt("rank_self", 0);
        }
    }
    if (scoreboardGui != nullptr) {
        scoreboardGui->SetStateString("teamdm", "0");
    }
}

// ---- the drawn frame ----

bool zkMultiplayerGuis::Draw(int clientNum) {
    // Icons are hidden before the view is rendered, for the other players as well as the drawing
    // one. The method returns false, with nothing rendered, when the client's slot is empty or the
    // player a spectator watches is gone.
    for (int i = 0; i < MP_MAX_CLIENTS; i++) {
        zkPlayer* other = MP::PlayerOf(i);
        if (other != nullptr && !other->NeedsIcon()) {
            other->HidePlayerIcons();
        }
    }
    zkPlayer* p = MP::PlayerOf(clientNum);
    if (p == nullptr) {
        return false;
    }
    // A spectator sees through the client named by its spectator field, which may be its own
    // number; anyone else sees through itself.
    zkPlayer* viewed = p->spectating ? MP::PlayerOf(p->spectator) : p;
    if (viewed == nullptr) {
        return false;
    }
    // Must precede the HUD and the scoreboard, since both walk the ranking this call rebuilds.
    Rules().UpdatePlayerRanks();
    zkUserInterface* hud = DrawnHud(*viewed, *p);
    UpdateHud(viewed, hud);
    viewed->GetPlayerView().RenderPlayerView(hud);
    // An open menu replaces the spectator overlay and the scoreboard for this frame. Chat still
    // appears, because DrawMenu updates it itself.
    if (Rules().menuShown != 0) {
        DrawMenu(p);
        return true;
    }
    if (p->spectating) {
        DrawSpectateOverlay(p);
    }
    UpdateChatLines();
    ShowScoreboardFor(p);
    return true;
}

// Value 1 of menuShown draws the main menu and 2 the chat input line. The chat overlay is redrawn
// first, so the menu is painted after it.
void zkMultiplayerGuis::DrawMenu(const zkPlayer* p) {
    if (mainGui != nullptr) {
        mainGui->SetStateString("spectext", MP::Lang(p->wantSpectate ? "#str_04249" : "#str_04250"));
    }
    UpdateChatLines();
    if (Rules().menuShown == 1 && mainGui != nullptr) {
        UpdateMainGui();
        mainGui->Redraw(gameLocal.time);
    } else if (Rules().menuShown == 2 && msgModeGui != nullptr) {
        msgModeGui->Redraw(gameLocal.time);
    }
}

// Builds up to two lines. A duelist waiting in line gets its place in the first and the followed
// player's name in the second. Other spectators get the followed name in the first line, or the
// plain spectator text when they follow nobody.
void zkMultiplayerGuis::DrawSpectateOverlay(const zkPlayer* p) {
    zkStr texts[2];
    int slot = 0;
    if (gameLocal.gameType == MP::GAME_DUEL && !p->wantSpectate) {
        static const char* const PLACES[] = {"#str_07003", "#str_07004", "#str_07005"};
        texts[0] = MP::Lang("#str_04246");
        // Places 0 to 2 have texts of their own; any other value is put into a general text as a
        // number. The bounds test keeps the array index valid.
        texts[0] += p->duelLine >= 0 && p->duelLine < 3 ? zkStr(MP::Lang(PLACES[p->duelLine]))
                                                        : MP::LangFormat("#str_07006", {p->duelLine});
        slot = 1;
    }
    // A spectator field equal to the player's own number means nobody is followed. PlayerOf may
    // also give null for a player who has left, which ends up the same way.
    const zkPlayer* followed = p->spectator != p->entityNumber ? MP::PlayerOf(p->spectator) : nullptr;
    if (followed != nullptr) {
        texts[slot] = MP::LangFormat("#str_07008", {MP::NameOf(followed->entityNumber)});
    } else if (slot == 0) {
        texts[0] = MP::Lang("#str_04246");
    }
    if (spectateGui != nullptr) {
        spectateGui->SetStateString("spectatetext0", texts[0].c_str());
        spectateGui->SetStateString("spectatetext1", texts[1].c_str());
        spectateGui->SetStateString("vote", VoteString().c_str());
        spectateGui->Redraw(gameLocal.time);
    }
}

// The scoreboard is open on request and during the game review. scoreboardShown remembers that the
// GUI was activated, so Activate runs once on opening and once on closing, while the contents are
// rewritten on every open frame.
void zkMultiplayerGuis::ShowScoreboardFor(zkPlayer* p) {
    mpClientState& client = Rules().clientStates[p->entityNumber];
    if (p->scoreBoardOpen || Rules().state == MP::GAMEREVIEW) {
        if (!client.scoreboardShown && scoreboardGui != nullptr) {
            scoreboardGui->Activate(true, gameLocal.time);
            client.scoreboardShown = true;
        }
        UpdateScoreboard(scoreboardGui, p);
    } else if (client.scoreboardShown) {
        if (scoreboardGui != nullptr) {
            scoreboardGui->Activate(false, gameLocal.time);
        }
        // Cleared even when the GUI is missing, so the flag cannot stay set and suppress the next
        // activation.
        client.scoreboardShown = false;
    }
}

// Gives an empty text when no vote runs, which clears the line in the GUIs. The counts are floats,
// while a language text takes integers, so the casts drop any fraction.
zkStr zkMultiplayerGuis::VoteString() const {
    if (Rules().activeVote == MP::VOTE_NONE) {
        return "";
    }
    return MP::LangFormat("#str_00627", {Rules().voteText.c_str(), static_cast<int>(Rules().yesCount),
                                         static_cast<int>(Rules().noCount)});
}

// ---- the player's HUD ----

void zkMultiplayerGuis::UpdateHud(zkPlayer* viewed, zkUserInterface* hud) {
    // The HUD is null for a pilot whose vehicle has none, which is a normal case.
    if (hud == nullptr || viewed == nullptr) {
        return;
    }
    const bool ready = viewed->ready || viewed->forcedReady;
    hud->SetStateBool("ready_self", ready);
    const zkVec3& colour = viewed->GetPlayerColor();
    hud->SetStateFloat("team_R", colour.x);
    hud->SetStateFloat("team_G", colour.y);
    hud->SetStateFloat("team_B", colour.z);
    hud->SetStateFloat("team_A", IsTeamGame() ? 1.0f : 0.0f);
    hud->SetStateString("playername", MP::NameOf(viewed->entityNumber));
    hud->SetStateBool("ismultiplayer", true);
    hud->SetStateBool("warmup", Rules().state == MP::WARMUP);
    // True in every state but those three, so sudden death counts as game on, and so do the
    // inactive and next-game states.
    hud->SetStateBool("gameon", Rules().state != MP::WARMUP && Rules().state != MP::COUNTDOWN &&
                                    Rules().state != MP::GAMEREVIEW);
    hud->SetStateBool("teamdm", IsTeamGame());
    // Switched off before GameStateText runs, because that call switches it on again when the tip
    // is due. In the other order the tip would never show.
    hud->SetStateBool("readytipvisible", false);
    hud->SetStateString("gamestateText", GameStateText(ready, hud).c_str());
    UpdateHudLimits(viewed, hud);
    hud->SetStateString("vote", VoteString().c_str());
    UpdateVoteTip(hud);
    // Zero means not ranked. UpdateHudStandings overwrites it only if it finds the viewed player
    // in the ranking, so the reset has to come first.
    hud->SetStateInt("rank_self", 0);
    UpdateHudStandings(viewed, hud);
    // The place is written only while the local client's own player is viewed; otherwise the old
    // text is left alone. Third of eight gives "3/8". Outside the running game the loop does not
    // execute and the text becomes empty.
    if (viewed->entityNumber == gameLocal.localClientNum) {
        zkStr place;
        for (int i = 0; Rules().state == MP::GAMEON && i < Rules().rankedCount; i++) {
            if (Rules().ranked[i] == viewed) {
                place = FormatTemp("%i/%i", i + 1, Rules().rankedCount);
            }
        }
        hud->SetStateString("self_rankstring", place.c_str());
    }
}

// Besides returning the text, this sets the ready tip's key, material and width on the HUD when an
// unready player is in warm-up with tips enabled. The HUD must therefore not be null.
zkStr zkMultiplayerGuis::GameStateText(bool ready, zkUserInterface* hud) const {
    if (Rules().state == MP::WARMUP) {
        if (!ready && g_tips.GetBool()) {
            zkStr material;
            zkStr key;
            bool wide = false;
            gameLocal.GetKeyTip("_impulse17", material, key, wide);
            hud->SetStateBool("readytipvisible", true);
            hud->SetStateBool("readykeywide", wide);
            hud->SetStateString("readykey", key.c_str());
            hud->SetStateString("readykeyMaterial", material.c_str());
        }
        return MP::Lang("#str_09001");
    }
    if (Rules().state == MP::COUNTDOWN) {
        // The division drops the part second and the added one rounds it up for display: 2500 ms
        // left shows 3, and 500 ms shows 1 rather than 0. The subtraction is done in 64 bits so
        // distant times cannot overflow before the clamp.
        const int secondsLeft =
            ClampToInt((static_cast<int64_t>(Rules().pendingStateTime) - gameLocal.time) / MSEC_PER_SECOND + 1);
        return FormatTemp("%s%i", MP::Lang("#str_09000"), secondsLeft);
    }
    return "";
}

// The limits are flagged in any state, but the remaining frags and the clock stay empty during
// warm-up and countdown, when the match has not started.
void zkMultiplayerGuis::UpdateHudLimits(const zkPlayer* viewed, zkUserInterface* hud) const {
    const bool starting = Rules().state == MP::WARMUP || Rules().state == MP::COUNTDOWN;
    const int fragLimit = MP::FragLimit();
    const int timeLimit = MP::TimeLimit();
    hud->SetStateBool("fraglimit", fragLimit != 0);
    zkStr frags;
    if (!starting && fragLimit != 0) {
        const mpClientState& client = Rules().clientStates[viewed->entityNumber];
        const int scored = IsTeamGame() ? client.teamFrags : client.frags;
        // Shows what is still missing to the limit, never below zero: with a limit of 20, a score
        // of 15 shows 5 and a score of 23 shows 0. A negative score raises the number above the
        // limit.
        frags = FormatTemp("%i", std::max(0, ClampToInt(static_cast<int64_t>(fragLimit) - scored)));
    }
    hud->SetStateString("frags", frags.c_str());
    hud->SetStateBool("timelimit", timeLimit != 0);
    zkStr timer;
    if (!starting) {
        const int64_t start = Rules().matchStartTime;
        // With a time limit the clock counts down to the end, without one it counts up from the
        // start. Ten minutes with 90 seconds played leaves 510 seconds, shown as 8:30. The minutes
        // are widened first so the product is computed in 64 bits.
        const int64_t ms = timeLimit != 0 ? static_cast<int64_t>(timeLimit) * MSEC_PER_MINUTE + start - gameLocal.time
                                          : gameLocal.time - start;
        const int seconds = std::max(0, ClampToInt(ms)) / MSEC_PER_SECOND;
        // Tens and ones of the seconds are printed separately to keep a leading zero: 65 seconds
        // become 1:05.
        timer = FormatTemp("%i:%i%i", seconds / SECONDS_PER_MINUTE, (seconds % SECONDS_PER_MINUTE) / TENS,
                           seconds % TENS);
    }
    hud->SetStateString("timer", timer.c_str());
}

// The HUD's own voteTipIsUp value records whether the window is up, so the up and down events fire
// only on a change and not on every frame. The tip leaves when the vote ends or the local player
// has voted.
void zkMultiplayerGuis::UpdateVoteTip(zkUserInterface* hud) const {
    if (Rules().activeVote == MP::VOTE_NONE || Rules().localVoteRegistered) {
        if (hud->GetStateBool("voteTipIsUp")) {
            hud->HandleNamedEvent("voteTipWindowDown");
            hud->SetStateInt("voteTipIsUp", 0);
        }
        return;
    }
    // Only raising the tip depends on the tips setting; turning it off leaves a raised tip up
    // until the vote is over or cast.
    if (g_tips.GetBool() && !hud->GetStateBool("voteTipIsUp")) {
        gameLocal.SetGuiKeyTip(hud, "_impulse28", MP::Lang("#str_20254"), nullptr, "votetip1");
        gameLocal.SetGuiKeyTip(hud, "_impulse29", MP::Lang("#str_20255"), nullptr, "votetip2");
        hud->HandleNamedEvent("voteTipWindowUp");
        hud->SetStateInt("voteTipIsUp", 1);
    }
}

void zkMultiplayerGuis::UpdateHudStandings(const zkPlayer* viewed, zkUserInterface* hud) const {
    int written = 0;
    if (Rules().state == MP::GAMEON && IsTeamGame()) {
        written = WriteTeamStandings(hud);
    } else if (Rules().state == MP::GAMEON) {
        // Every ranked player is written (the HUD shows the first eight), so a viewer further down still
        // finds its own line through "rank_self".
        for (int i = 0; i < Rules().rankedCount; i++) {
            const zkPlayer* p = Rules().ranked[i];
            const int n = ++written;
            hud->SetStateString(FormatTemp("player%i", n), MP::NameOf(p->entityNumber));
            hud->SetStateInt(FormatTemp("player%i_score", n), Rules().clientStates[p->entityNumber].frags);
            hud->SetStateString(FormatTemp("player%i_portrait", n), p->GetModelPortrait(true));
            hud->SetStateInt(FormatTemp("rank%i", n), 1);
            if (p == viewed) {
                hud->SetStateInt("rank_self", n);
            }
        }
    }
    // Blanks what remains of the eight rows, so entries from an earlier frame do not linger. Three
    // ranked players leave rows 4 to 8 to clear; outside the running game all eight are cleared.
    for (int n = written + 1; n <= HUD_STANDINGS; n++) {
        hud->SetStateString(FormatTemp("player%i", n), "");
        hud->SetStateString(FormatTemp("player%i_portrait", n), "");
        hud->SetStateString(FormatTemp("player%i_score", n), "");
        hud->SetStateInt(FormatTemp("rank%i", n), 0);
    }
}

// Team scores are kept per client, so each team's score is taken from its first player in the
// ranking. A team with no ranked player scores 0.
int zkMultiplayerGuis::WriteTeamStandings(zkUserInterface* hud) const {
    const zkPlayer* red = nullptr;
    const zkPlayer* blue = nullptr;
    for (int i = 0; i < Rules().rankedCount; i++) {
        // A reference to the pointer itself, so the assignment below fills red or blue. The null
        // test keeps the first player found.
        const zkPlayer*& team = OnRedTeam(Rules().ranked[i]) ? red : blue;
        if (team == nullptr) {
            team = Rules().ranked[i];
        }
    }
    const auto teamScore = [this](const zkPlayer* p) {
        return p != nullptr ? Clamped(Rules().clientStates[p->entityNumber].teamFrags, -SCORE_CLAMP, SCORE_CLAMP) : 0;
    };
    const int redScore = teamScore(red);
    const int blueScore = teamScore(blue);
    const bool redFirst = redScore >= blueScore;
    const struct {
        const char* name;
        int team;
        int score;
    } teams[2] = {{"#str_02499", 1, redScore}, {"#str_02500", 0, blueScore}};
    for (int n = 1; n <= 2; n++) {
        // Picks red for row 1 when red leads or ties, and for row 2 otherwise. With red 3 and blue
        // 5, redFirst is false, so row 1 takes index 1 (blue) and row 2 takes index 0 (red).
        const auto& team = teams[(n == 1) == redFirst ? 0 : 1];
        hud->SetStateString(FormatTemp("player%i", n), MP::Lang(team.name));
        hud->SetStateInt(FormatTemp("player%i_team", n), team.team);
        hud->SetStateInt(FormatTemp("player%i_score", n), team.score);
    }
    // The caller goes on blanking from the row after this count, here row 3.
    return 2;
}

// ---- the scoreboard ----

void zkMultiplayerGuis::UpdateScoreboard(zkUserInterface* gui, zkPlayer* player) {
    // ShowScoreboardFor passes the pointer unchecked, so a missing scoreboard is caught here.
    if (gui == nullptr) {
        return;
    }
    if (IsTeamGame()) {
        WriteTeamScoreboard(gui, player);
    } else {
        WriteSingleScoreboard(gui, player);
    }
    const char* gameType = gameLocal.serverInfo.GetString("si_gameType");
    gui->SetStateString("gameinfo", FormatTemp("%s: %s", MP::Lang("#str_02376"), gameType));
    gui->SetStateString("livesinfo", FormatTemp("%s: %i", MP::Lang("#str_01982"), MP::FragLimit()));
    // A limit below one minute is shown as a text instead of a number. The temporary string lives
    // until the whole call ends, so its characters stay valid for it.
    gui->SetStateString("timeinfo", MP::TimeLimit() < 1
                                        ? zkStr(MP::Lang("#str_07209")).c_str()
                                        : FormatTemp("%s: %i", MP::Lang("#str_01983"), MP::TimeLimit()));
    gui->Redraw(gameLocal.time);
}

// The players the scoreboard lists after the ranked ones: outside warm-up
// those not ranked in slot order; in warm-up every player, players first.
int zkMultiplayerGuis::UnrankedPlayers(int* clients) const {
    int count = 0;
    const auto ranks = [this](const zkPlayer* p) {
        for (int i = 0; i < Rules().rankedCount; i++) {
            if (Rules().ranked[i] == p) {
                return true;
            }
        }
        return false;
    };
    // In warm-up the first pass takes those who are not spectating and the second the spectators.
    // The passes exclude each other, so a client is listed once and the result never exceeds the
    // number of client slots.
    for (int pass = 0; pass < (Rules().state == MP::WARMUP ? 2 : 1); pass++) {
        for (int i = 0; i < MAX_CLIENT_NUMBER; i++) {
            const zkPlayer* p = MP::PlayerOf(i);
            // A slot is skipped only if it has neither a player nor the in-game flag. A client
            // flagged in game whose player does not exist here is still listed, in warm-up by the
            // first pass.
            if (p == nullptr && !Rules().clientStates[i].inGame) {
                continue;
            }
            if (Rules().state == MP::WARMUP ? (p != nullptr && p->spectating) == (pass == 1) : !ranks(p)) {
                clients[count++] = i;
            }
        }
    }
    return count;
}

// The status text an unranked client shows as its score, and whether its rank flag is set.
zkStr zkMultiplayerGuis::StatusText(int clientNum, bool& flag) const {
    // The order of the tests decides: a client not yet in the game comes first, then spectators
    // and everyone outside warm-up, and only then the ready state. The flag is true just for that
    // last group. The client number must be a valid slot.
    const zkPlayer* p = MP::PlayerOf(clientNum);
    flag = false;
    if (p == nullptr || !Rules().clientStates[clientNum].inGame) {
        return MP::Lang("#str_04245");
    }
    if (Rules().state != MP::WARMUP || p->spectating) {
        return MP::Lang("#str_04246");
    }
    flag = true;
    return MP::Lang(p->ready || p->forcedReady ? "#str_04247" : "#str_04248");
}

const char* zkMultiplayerGuis::EntryName(int clientNum) const {
    const zkPlayer* p = MP::PlayerOf(clientNum);
    return p != nullptr && Rules().clientStates[clientNum].inGame ? MP::NameOf(clientNum) : MP::Lang("#str_04244");
}

const char* zkMultiplayerGuis::EntryPortrait(int clientNum) const {
    const zkPlayer* p = MP::PlayerOf(clientNum);
    return p != nullptr && Rules().clientStates[clientNum].inGame ? p->GetModelPortrait(true) : "";
}

// One row counter runs through all three parts: ranked players, unranked ones, then blanks. Three
// ranked and two unranked fill rows 1 to 5 and blank 6 to 8. In warm-up the ranked part is
// skipped, since UnrankedPlayers then lists everybody.
void zkMultiplayerGuis::WriteSingleScoreboard(zkUserInterface* gui, const zkPlayer* viewer) const {
    gui->SetStateString("teamdm", "0");
    int n = 0;
    for (int i = 0; Rules().state != MP::WARMUP && i < Rules().rankedCount; i++) {
        const zkPlayer* p = Rules().ranked[i];
        const mpClientState& client = Rules().clientStates[p->entityNumber];
        n++;
        gui->SetStateString(FormatTemp("player%i", n), MP::NameOf(p->entityNumber));
        gui->SetStateString(FormatTemp("player%i_portrait", n), p->GetModelPortrait(true));
        gui->SetStateInt(FormatTemp("player%i_score", n), Clamped(client.frags, -SCORE_CLAMP, SCORE_CLAMP));
        gui->SetStateInt(FormatTemp("player%i_wins", n), Clamped(client.wins, 0, SCORE_CLAMP));
        gui->SetStateInt(FormatTemp("player%i_ping", n), client.ping);
        gui->SetStateInt(FormatTemp("rank%i", n), 1);
        if (p == viewer) {
            gui->SetStateInt("rank_self", n);
        }
    }
    int clients[MP_MAX_CLIENTS * 2];
    const int unranked = UnrankedPlayers(clients);
    for (int k = 0; k < unranked; k++) {
        const int clientNum = clients[k];
        bool flag = false;
        const zkStr status = StatusText(clientNum, flag);
        n++;
        gui->SetStateString(FormatTemp("player%i", n), EntryName(clientNum));
        gui->SetStateString(FormatTemp("player%i_portrait", n), EntryPortrait(clientNum));
        gui->SetStateString(FormatTemp("player%i_score", n), status.c_str());
        gui->SetStateBool(FormatTemp("rank%i", n), flag);
        // Emptied explicitly, because a ranked player may have held this row in an earlier frame.
        gui->SetStateString(FormatTemp("player%i_wins", n), "");
        gui->SetStateInt(FormatTemp("player%i_ping", n), Rules().clientStates[clientNum].ping);
        if (MP::PlayerOf(clientNum) == viewer) {
            gui->SetStateInt("rank_self", n);
        }
    }
    // The counter stands on the last row used, so it steps on once before blanking.
    for (n++; n <= HUD_STANDINGS; n++) {
        for (const char* key : {"player%i", "player%i_portrait", "player%i_score", "player%i_wins", "player%i_ping"}) {
            gui->SetStateString(FormatTemp(key, n), "");
        }
        gui->SetStateInt(FormatTemp("rank%i", n), 0);
    }
}

// Score and wins arrive as texts so that an unranked client can show its status in place of a
// number. Prefix "red" with row 2 writes "red2", "red2_score" and so on.
void zkMultiplayerGuis::WriteTeamEntry(zkUserInterface* gui, const char* prefix, int n, int clientNum,
                                       const char* score, const char* wins) const {
    gui->SetStateBool(FormatTemp("%s%i_rank", prefix, n), true);
    gui->SetStateString(FormatTemp("%s%i", prefix, n), EntryName(clientNum));
    gui->SetStateString(FormatTemp("%s%i_portrait", prefix, n), EntryPortrait(clientNum));
    gui->SetStateString(FormatTemp("%s%i_score", prefix, n), score);
    gui->SetStateString(FormatTemp("%s%i_wins", prefix, n), wins);
    gui->SetStateInt(FormatTemp("%s%i_ping", prefix, n), Rules().clientStates[clientNum].ping);
}

// Each team has its own row counter, so a ranking of red, blue, red fills red1, blue1 and red2.
// The viewer's rank_self is accordingly its row within its own team's list.
void zkMultiplayerGuis::WriteTeamScoreboard(zkUserInterface* gui, const zkPlayer* viewer) const {
    gui->SetStateString("teamdm", "1");
    int counts[2] = {0, 0};  // red, blue
    int scores[2] = {0, 0};
    static const char* const PREFIXES[2] = {"red", "blue"};
    const auto listOf = [](int clientNum) {
        const zkPlayer* p = MP::PlayerOf(clientNum);
        // A client without a player is put in the blue list.
        return p != nullptr && OnRedTeam(p) ? 0 : 1;
    };
    for (int i = 0; Rules().state != MP::WARMUP && i < Rules().rankedCount; i++) {
        const int clientNum = Rules().ranked[i]->entityNumber;
        const mpClientState& client = Rules().clientStates[clientNum];
        const int list = listOf(clientNum);
        const int n = ++counts[list];
        WriteTeamEntry(gui, PREFIXES[list], n, clientNum,
                       FormatTemp("%i", Clamped(client.frags, -SCORE_CLAMP, SCORE_CLAMP)),
                       FormatTemp("%i", Clamped(client.wins, 0, SCORE_CLAMP)));
        // Overwritten by each ranked member, so the last one's team score is shown; a team with
        // nobody ranked keeps 0.
        scores[list] = Clamped(client.teamFrags, -SCORE_CLAMP, SCORE_CLAMP);
        if (Rules().ranked[i] == viewer) {
            gui->SetStateInt("rank_self", n);
        }
    }
    int clients[MP_MAX_CLIENTS * 2];
    const int unranked = UnrankedPlayers(clients);
    for (int k = 0; k < unranked; k++) {
        const int clientNum = clients[k];
        const int list = listOf(clientNum);
        const int n = ++counts[list];
        bool flag = false;
        WriteTeamEntry(gui, PREFIXES[list], n, clientNum, StatusText(clientNum, flag).c_str(), "");
        if (MP::PlayerOf(clientNum) == viewer) {
            gui->SetStateInt("rank_self", n);
        }
    }
    // Clears both lists up to the last client slot, so a player who changed team or left does not
    // remain in the old row.
    for (int list = 0; list < 2; list++) {
        for (int n = counts[list] + 1; n <= MP_MAX_CLIENTS; n++) {
            gui->SetStateBool(FormatTemp("%s%i_rank", PREFIXES[list], n), false);
            for (const char* key : {"%s%i", "%s%i_portrait", "%s%i_score", "%s%i_wins", "%s%i_ping"}) {
                gui->SetStateString(FormatTemp(key, PREFIXES[list], n), "");
            }
        }
    }
    // These flags follow the local client's own team, which need not be the viewer's row logic
    // above, and keep their values when the local player does not exist.
    if (const zkPlayer* local = MP::PlayerOf(gameLocal.localClientNum); local != nullptr) {
        gui->SetStateBool("local_team_blue", !OnRedTeam(local));
        gui->SetStateBool("local_team_red", OnRedTeam(local));
    }
    const bool starting = Rules().state == MP::WARMUP || Rules().state == MP::COUNTDOWN;
    gui->SetStateString("red_score", starting ? "" : FormatTemp("%i", scores[0]));
    gui->SetStateString("blue_score", starting ? "" : FormatTemp("%i", scores[1]));
}

// ---- chat ----

void zkMultiplayerGuis::AddHistoryLine(const char* line, int lineNumber) {
    if (chatListGui == nullptr) {
        return;
    }
    // A full history is emptied as a whole rather than losing its oldest line.
    if (chatListGui->Num() >= CHAT_HISTORY_LINES) {
        chatListGui->Clear();
    }
    const int key = lineNumber % CHAT_HISTORY_LINES;
    chatListGui->Add(key, zkStr(line));
    chatListGui->SetSelection(key);
    if (mainGui != nullptr) {
        mainGui->HandleNamedEvent("viewBottom");
    }
}

void zkMultiplayerGuis::UpdateChatLines() {
    if (chatGui == nullptr) {
        return;
    }
    for (int i = 0; i < MP::NUM_CHAT_LINES; i++) {
        // Counts back from the newest line, and the remainder finds its place in the ring. After
        // 13 lines, chat0 is index 12 in slot 2 and chat9 is index 3 in slot 3. With only 4 lines,
        // chat4 gets index -1 and stays empty.
        const int index = Rules().chatLineCount - 1 - i;
        const mpChatLine* line = index >= 0 ? &Rules().chatLines[index % MP::NUM_CHAT_LINES] : nullptr;
        // A line still shows at exactly 8 seconds of age; after that its text is replaced by an
        // empty one, though the ring keeps it.
        const bool fresh = line != nullptr && gameLocal.time - line->time <= CHAT_LINE_LIFE_MS;
        chatGui->SetStateString(FormatTemp("chat%i", i), fresh ? line->line.c_str() : "");
    }
    chatGui->Redraw(gameLocal.time);
}

zkMultiplayerGame& zkMultiplayerGuis::Rules() { return gameLocal.multiplayerGame; }
