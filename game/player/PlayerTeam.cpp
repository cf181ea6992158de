// The player's presence in a match as its client's user info sets it: the
// gun shown, wanting to spectate, ready, team and its colour, chatting, and
// the balancing of team deathmatch teams.

#include "baselib/text/LangDict.h"
#include "framework/Common.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/multiplayer/MultiplayerGame.h"
#include "game/player/Player.h"

namespace {
// Turns the text keys of a client's user info into player state and, where canModify allows,
// writes corrected values back. UserInfoChanged drives it: it settles spectating, ready, team and
// chat in turn and returns whether it altered the info. BalanceTeam may change the team in
// between, and UpdateTeam then reads the key again to apply colour, model and score side.
const zkVec3 PLAYER_COLORS[] = {
    zkVec3(1.0f, 0.0f, 0.0f),  // red team
    zkVec3(0.0f, 0.8f, 0.1f),
    zkVec3(0.2f, 0.5f, 0.8f),  // blue team
    zkVec3(1.0f, 0.8f, 0.1f),  // every player outside team deathmatch
};
// Colour numbers count from 1, so each lookup subtracts 1: COLOR_BLUE, 3, picks element 2.
constexpr int COLOR_RED = 1;
constexpr int COLOR_BLUE = 3;
constexpr int COLOR_FREE_FOR_ALL = 4;
// These also index the head counts in BalanceTeam, so they must stay 0 and 1.
constexpr int TEAM_RED = 0;
constexpr int TEAM_BLUE = 1;

bool InfoIs(const zkDict& info, const char* key, const char* value) {
    return zkStr::CompareNoCase(info.GetString(key), value) == 0;
}

const char* Lang(const char* id) { return common->GetLanguageDict().GetString(id); }
}  // namespace

// Outside team deathmatch everyone shares the fourth colour, even though UpdateTeam still sets
// teamColor to red or blue.
const zkVec3& zkPlayer::GetPlayerColor() const {
    if (gameLocal.gameType != zkMultiplayerGame::GAME_TDM) {
        return PLAYER_COLORS[COLOR_FREE_FOR_ALL - 1];
    }
    return PLAYER_COLORS[(team != TEAM_RED ? COLOR_BLUE : COLOR_RED) - 1];
}

bool zkPlayer::UserInfoChanged(bool canModify) {
    if (entityNumber < 0 || entityNumber >= MAX_CLIENTS) {
        return false;
    }
    zkDict& info = gameLocal.userInfo[entityNumber];
    bool showGun = true;
    info.GetBool("ui_showGun", "1", showGun);
    // Set before the single-player exit, as it applies there too.
    showWeaponViewModel = showGun;
    if (!gameLocal.isMultiplayer) {
        return false;
    }
    bool modified = false;
    const bool spectate = InfoIs(info, "ui_spectate", "Spectate");
    if (gameLocal.serverInfo.GetInt("si_spectators", "1") != 0) {
        // Nobody joins during sudden death: a spectator asking to play is set back.
        if (canModify && gameLocal.multiplayerGame.GetState() == zkMultiplayerGame::SUDDENDEATH && !spectate &&
            wantSpectate) {
            info.Set("ui_spectate", "Spectate");
            modified = true;
        } else {
            // Compares with the old wish before it is overwritten; only the change from spectating
            // to playing forces a respawn.
            if (wantSpectate && !spectate) {
                forceRespawn = true;
            }
            wantSpectate = spectate;
        }
    } else {
        if (canModify && spectate) {
            info.Set("ui_spectate", "Play");
            modified = true;
        } else if (spectating) {
            forceRespawn = true;
        }
        wantSpectate = false;
    }

    const bool nowReady = InfoIs(info, "ui_ready", "Ready");
    // Must run before ready is updated, since ReadyLineWanted looks for a difference between the
    // two.
    if (ReadyLineWanted(nowReady)) {
        zkStr line = Lang("#str_07180");
        line += " ";
        line += info.GetString("ui_name");
        line += " ";
        line += Lang(nowReady ? "#str_04300" : "#str_04301");
        gameLocal.multiplayerGame.AddChatLine(line.c_str());
    }
    ready = nowReady;
    // Anything but "Blue" is red. Set before balancing, so BalanceTeam counts this player on the
    // side it asked for.
    team = InfoIs(info, "ui_team", "Blue") ? TEAM_BLUE : TEAM_RED;
    if (canModify && gameLocal.gameType == zkMultiplayerGame::GAME_TDM &&
        !gameLocal.multiplayerGame.clientStates[entityNumber].inGame && g_balanceTDM.GetBool()) {
        // BalanceTeam stands first so that an earlier change cannot short-circuit it.
        modified = BalanceTeam() || modified;
    }
    UpdateTeam();

    bool chatting = false;
    info.GetBool("ui_chat", "0", chatting);
    isChatting = chatting;
    // A dead player cannot keep chatting; the key is reset too, so the info agrees with the flag.
    if (canModify && isChatting && ScriptFlag(AI_DEAD) != 0.0f) {
        isChatting = false;
        info.Set("ui_chat", "0");
        modified = true;
    }
    return modified;
}

bool zkPlayer::ReadyLineWanted(bool nowReady) const {
    return nowReady != ready && gameLocal.multiplayerGame.GetState() == zkMultiplayerGame::WARMUP && !wantSpectate;
}

void zkPlayer::UpdateTeam() {
    const bool blue = InfoIs(GetUserInfo(), "ui_team", "Blue");
    team = blue ? TEAM_BLUE : TEAM_RED;
    teamColorIndex = blue ? COLOR_BLUE : COLOR_RED;
    teamColor = PLAYER_COLORS[teamColorIndex - 1];
    SetPlayerModel(true);
    // latchedTeam holds the team last applied, so the switch is reported once per change and not
    // on every user info update.
    if (gameLocal.gameType == zkMultiplayerGame::GAME_TDM && !gameLocal.isClient && latchedTeam != team) {
        gameLocal.multiplayerGame.SwitchToTeam(entityNumber, latchedTeam, team);
    }
    latchedTeam = team;
}

// Moves this player to the smaller side. With three red and one blue, a red player goes to blue
// and a blue one stays; equal sides change nothing.
bool zkPlayer::BalanceTeam() {
    int counts[2] = {0, 0};
    for (int i = 0; i < MAX_CLIENTS; i++) {
        const zkEntity* ent = gameLocal.entities[i];
        if (ent != nullptr && ent->IsType(zkPlayer::Type)) {
            counts[static_cast<const zkPlayer*>(ent)->GetTeam() == TEAM_BLUE ? TEAM_BLUE : TEAM_RED]++;
        }
    }
    if (counts[TEAM_RED] == counts[TEAM_BLUE]) {
        return false;
    }
    const int balanced = counts[TEAM_RED] < counts[TEAM_BLUE] ? TEAM_RED : TEAM_BLUE;
    if (team == balanced) {
        return false;
    }
    gameLocal.DPrintf("team balance: forcing player %d to %s team\n", entityNumber,
                      balanced == TEAM_BLUE ? "blue" : "red");
    team = balanced;
    if (entityNumber >= 0 && entityNumber < MAX_CLIENTS) {
        // Written back because UpdateTeam takes the team from the user info and would otherwise
        // undo the move.
        gameLocal.userInfo[entityNumber].Set("ui_team", balanced == TEAM_BLUE ? "Blue" : "Red");
    }
    return true;
}
