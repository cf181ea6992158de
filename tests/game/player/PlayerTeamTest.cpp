// The player's presence in a match from its user info: wanting to spectate
// (and being refused during sudden death or without spectators), the ready
// line, team and colour with the rules' team switch, team balancing, the
// chat flag of the dead, and the ready, team, spectate and vote impulses.

#include <gtest/gtest.h>

#include <string>

#include "tests/game/net/MultiplayerFixture.h"

namespace {

using mptest::MultiplayerTest;
using mp = zkMultiplayerGame;

// Feeds user info keys and impulses to players on a test server and checks what the player, the
// rules and the dictionary hold afterwards. Most tests go through Change, which writes one key
// into gameLocal.userInfo and lets the player apply it; a refused wish shows up as a rewritten
// value and a true answer. The server has to be started before players are added, and the rules'
// state is set by hand once they have joined. The last tests go through cvars and votes instead,
// where the local client's impulses count and a remote client's do not.
constexpr const char* PLAYER_LANGUAGE = R"({
    "#str_07180" "Player"
    "#str_04300" "is ready"
    "#str_04301" "is not ready"
})";

class PlayerTeam : public MultiplayerTest {
protected:
    void SetUp() override {
        MultiplayerTest::SetUp();
        TestHost().fileSystem.AddFile("strings/player.lang", PLAYER_LANGUAGE);
        // The file has to be in the test file system before the table is loaded from it; the ready
        // lines in the chat are put together from these strings.
        language.Load("strings/player.lang", false);
    }

    // Balancing is on for the whole fixture, so a team asked for by a player not yet in the game
    // can be overruled.
    playertest::CVarRecord balanceTeams{g_balanceTDM, "1"};

    // A reference to the live dictionary: writes are seen by the next UserInfoChanged, and what
    // the player rewrites is read back here.
    static zkDict& Info(int slot) { return gameLocal.userInfo[slot]; }

    // Sets the user info key and lets the player apply it; the answer is whether it rewrote any.
    static bool Change(zkPlayer* p, const char* key, const char* value, bool canModify) {
        // UserInfoChanged is handed no key or value, so the dictionary must hold the new value
        // before the call.
        Info(p->entityNumber).Set(key, value);
        return p->UserInfoChanged(canModify);
    }

    void Impulse(zkPlayer* p, int impulse) { p->PerformImpulse(impulse); }
};

TEST_F(PlayerTeam, WantingToSpectateFollowsTheUserInfoAndPlayingAgainAsksForARespawn) {
    StartServer(mp::GAME_DM);
    zkPlayer* ann = AddPlayer(0, "Ann");
    // Cleared so that a request seen further down can come from nothing but the change back to
    // playing.
    ann->forceRespawn = false;
    EXPECT_FALSE(Change(ann, "ui_spectate", "spectate", true));
    EXPECT_TRUE(ann->wantSpectate) << "the word compares without case";
    EXPECT_FALSE(ann->forceRespawn);

    EXPECT_FALSE(Change(ann, "ui_spectate", "Play", true));
    EXPECT_FALSE(ann->wantSpectate);
    EXPECT_TRUE(ann->forceRespawn) << "coming back from spectating asks for a respawn";
}

TEST_F(PlayerTeam, DuringSuddenDeathASpectatorAskingToPlayIsSetBack) {
    StartServer(mp::GAME_DM);
    zkPlayer* ann = AddPlayer(0, "Ann");
    Change(ann, "ui_spectate", "Spectate", true);
    // Sudden death starts after the wish to spectate has been taken, so the next change is a
    // spectator asking to come back.
    Rules().state = mp::SUDDENDEATH;
    // The refusal writes "Spectate" over "Play", and that rewriting is what the true answer
    // reports.
    EXPECT_TRUE(Change(ann, "ui_spectate", "Play", true));
    EXPECT_STREQ(Info(0).GetString("ui_spectate"), "Spectate");
    EXPECT_TRUE(ann->wantSpectate);

    // The engine's own echo (no rewriting allowed) is taken as it is.
    EXPECT_FALSE(Change(ann, "ui_spectate", "Play", false));
    EXPECT_FALSE(ann->wantSpectate);
}

TEST_F(PlayerTeam, WithoutSpectatorsTheWishIsRewrittenToPlay) {
    StartServer(mp::GAME_DM);
    zkPlayer* ann = AddPlayer(0, "Ann");
    // Changed after Ann has joined: the rule is looked up when the user info is applied.
    gameLocal.serverInfo.Set("si_spectators", "0");
    EXPECT_TRUE(Change(ann, "ui_spectate", "Spectate", true));
    EXPECT_STREQ(Info(0).GetString("ui_spectate"), "Play");
    EXPECT_FALSE(ann->wantSpectate);

    ann->spectating = true;
    ann->forceRespawn = false;
    // Without leave to modify, the key keeps "Spectate" and the answer is false, yet the wish is
    // still not granted.
    EXPECT_FALSE(Change(ann, "ui_spectate", "Spectate", false));
    EXPECT_TRUE(ann->forceRespawn) << "a spectator on a server without spectators is brought back";
    EXPECT_FALSE(ann->wantSpectate);
}

TEST_F(PlayerTeam, ReadinessChangesDuringWarmupAreAnnouncedInTheChat) {
    StartServer(mp::GAME_DM);
    zkPlayer* ann = AddPlayer(0, "Ann");
    Rules().state = mp::WARMUP;
    Change(ann, "ui_ready", "READY", false);
    EXPECT_TRUE(ann->ready);
    EXPECT_STREQ(Rules().ChatLine(0), "Player Ann is ready");
    Change(ann, "ui_ready", "Not Ready", false);
    EXPECT_FALSE(ann->ready);
    EXPECT_STREQ(Rules().ChatLine(0), "Player Ann is not ready");

    // Two changes follow that must add no line: the same state again during warmup, then a real
    // change once the game is on, which still sets the ready flag.
    const int lines = Rules().chatLineCount;
    Change(ann, "ui_ready", "Not Ready", false);
    Rules().state = mp::GAMEON;
    Change(ann, "ui_ready", "Ready", false);
    EXPECT_TRUE(ann->ready);
    EXPECT_EQ(Rules().chatLineCount, lines) << "no line for an unchanged state or outside warmup";
}

TEST_F(PlayerTeam, TheTeamSetsTheColourAndATeamMatchSwitchMidGameRespawnsThePlayer) {
    StartServer(mp::GAME_TDM);
    zkPlayer* ann = AddPlayer(0, "Ann", 0);
    // Two players a side: when Ann moves, red still has Dan and neither team runs empty.
    AddPlayer(1, "Bob", 1);
    AddPlayer(2, "Cid", 1);
    AddPlayer(3, "Dan", 0);
    EXPECT_EQ(ann->GetTeam(), 0);
    EXPECT_EQ(ann->teamColorIndex, 1);
    EXPECT_EQ(ann->teamColor, zkVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(ann->latchedTeam, 0);
    StartMatch();
    // Checked before the switch, so that spectating afterwards can be put down to the team change.
    ASSERT_FALSE(ann->spectating);

    // The lower-case name still picks team 1, and the colour index goes from 1 to 3 with it.
    Change(ann, "ui_team", "blue", false);
    EXPECT_EQ(ann->GetTeam(), 1);
    EXPECT_EQ(ann->teamColorIndex, 3);
    EXPECT_EQ(ann->teamColor, zkVec3(0.2f, 0.5f, 0.8f));
    EXPECT_EQ(ann->latchedTeam, 1);
    EXPECT_TRUE(ann->spectating) << "the rules kill a player who changes team mid-game";
    EXPECT_TRUE(ann->forceRespawn);
}

TEST_F(PlayerTeam, AnUnplacedTeamPlayerIsBalancedOntoTheSmallerTeam) {
    StartServer(mp::GAME_TDM);
    AddPlayer(0, "Ann", 0);
    AddPlayer(1, "Bob", 0);
    zkPlayer* cid = AddPlayer(2, "Cid", 1);
    // Out of the game counts as not yet placed, the state in which the asked-for team may be
    // overruled.
    State(2).inGame = false;
    // Red 2, blue 1: a third red player goes to blue, the user info following.
    EXPECT_TRUE(Change(cid, "ui_team", "Red", true));
    EXPECT_EQ(cid->GetTeam(), 1);
    EXPECT_STREQ(Info(2).GetString("ui_team"), "Blue");
    EXPECT_NE(Output().find("team balance: forcing player 2 to blue team\n"), std::string::npos);

    // A player already in the game keeps the team it asks for.
    State(2).inGame = true;
    // Now red would hold three and blue none, and Cid is still let through: being in the game
    // outweighs the balance.
    EXPECT_FALSE(Change(cid, "ui_team", "Red", true));
    EXPECT_EQ(cid->GetTeam(), 0);
}

TEST_F(PlayerTeam, BalancingMovesOnlyWhenTheTeamsDiffer) {
    StartServer(mp::GAME_TDM);
    zkPlayer* ann = AddPlayer(0, "Ann", 0);
    zkPlayer* bob = AddPlayer(1, "Bob", 1);
    EXPECT_FALSE(ann->BalanceTeam()) << "one against one";
    EXPECT_FALSE(bob->BalanceTeam());
    zkPlayer* cid = AddPlayer(2, "Cid", 1);
    EXPECT_FALSE(ann->BalanceTeam()) << "already on the smaller team";
    // With one red and two blue, Cid is on the larger side and moves. The direct call also
    // rewrites the user info, without going through UserInfoChanged.
    EXPECT_TRUE(cid->BalanceTeam());
    EXPECT_EQ(cid->GetTeam(), 0);
    EXPECT_STREQ(Info(2).GetString("ui_team"), "Red");
}

TEST_F(PlayerTeam, ADeadPlayerCannotKeepTheChatFlag) {
    StartServer(mp::GAME_DM);
    zkPlayer* ann = AddPlayer(0, "Ann");
    EXPECT_FALSE(Change(ann, "ui_chat", "1", true));
    EXPECT_TRUE(ann->isChatting);
    // The same "1" that was accepted a moment ago is now turned into "0"; the dead flag is the one
    // thing that changed.
    ann->SetScriptFlag(zkPlayer::AI_DEAD, 1.0f);
    ASSERT_EQ(ann->ScriptFlag(zkPlayer::AI_DEAD), 1.0f);
    EXPECT_TRUE(Change(ann, "ui_chat", "1", true));
    EXPECT_FALSE(ann->isChatting);
    EXPECT_STREQ(Info(0).GetString("ui_chat"), "0");
}

TEST_F(PlayerTeam, SinglePlayerTakesOnlyTheGunSetting) {
    StartTinyMap();
    zkPlayer* p = playertest::SpawnedPlayer();
    ASSERT_NE(p, nullptr);
    const int teamBefore = p->GetTeam();
    // The keys are set directly, not through Change, so that one UserInfoChanged call meets all
    // three at once.
    Info(0).Set("ui_spectate", "Spectate");
    Info(0).Set("ui_team", "Blue");
    Info(0).Set("ui_showGun", "0");
    EXPECT_FALSE(p->UserInfoChanged(true));
    EXPECT_FALSE(p->showWeaponViewModel);
    EXPECT_FALSE(p->wantSpectate);
    EXPECT_EQ(p->GetTeam(), teamBefore);
}

TEST_F(PlayerTeam, TheLocalClientsImpulsesToggleItsSettingsAndCastItsVote) {
    StartServer(mp::GAME_DM, 0);
    zkPlayer* ann = AddPlayer(0, "Ann");
    zkPlayer* bob = AddPlayer(1, "Bob");
    // Known starting values, because the impulses toggle: "Not Ready" becomes "Ready", "Red"
    // becomes "Blue" and "Play" becomes "Spectate".
    cvarSystem->SetString("ui_ready", "Not Ready");
    cvarSystem->SetString("ui_team", "Red");
    cvarSystem->SetString("ui_spectate", "Play");

    struct Case {
        int impulse;
        const char* key;
        const char* after;
    };
    const Case cases[] = {{17, "ui_ready", "Ready"}, {20, "ui_team", "Blue"}, {22, "ui_spectate", "Spectate"}};
    for (const Case& c : cases) {
        // Copied into a string, since the pointer returned by GetString may not outlast a change
        // of the cvar.
        const std::string before = cvarSystem->GetString(c.key);
        // Bob goes first, while the cvar still has its starting value; a toggle by him would show
        // at once.
        Impulse(bob, c.impulse);
        EXPECT_EQ(before, cvarSystem->GetString(c.key)) << "a remote client's impulse leaves the host's settings";
        Impulse(ann, c.impulse);
        EXPECT_STREQ(cvarSystem->GetString(c.key), c.after) << c.impulse;
    }

    // Started from slot 1, so that slot 0 still has its choice open when the impulses arrive.
    Rules().ServerStartVote(1, mp::VOTE_RESTART, "");
    ASSERT_EQ(State(0).voteChoice, mp::PLAYER_VOTE_WAIT);
    Impulse(bob, 29);
    EXPECT_EQ(State(0).voteChoice, mp::PLAYER_VOTE_WAIT) << "a remote client's impulse is not the host's vote";
    Impulse(ann, 29);
    EXPECT_EQ(State(0).voteChoice, mp::PLAYER_VOTE_NO);
    EXPECT_TRUE(Rules().localVoteRegistered);
}

TEST_F(PlayerTeam, AVoteYesImpulseCountsForTheLocalClient) {
    StartServer(mp::GAME_DM, 0);
    zkPlayer* ann = AddPlayer(0, "Ann");
    AddPlayer(1, "Bob");
    AddPlayer(2, "Cid");
    Rules().ServerStartVote(1, mp::VOTE_RESTART, "");
    Impulse(ann, 28);
    EXPECT_EQ(State(0).voteChoice, mp::PLAYER_VOTE_YES);
}

}  // namespace
