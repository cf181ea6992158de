// The match rules driven frame by frame on a listen server with players in
// chosen slots: state changes, readiness, limits, sudden death, last man
// standing, leaders and their sounds, the duel rotation, ranking, the
// snapshot block and the client life cycle.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "baselib/message/BitMsgDelta.h"
#include "tests/game/net/MultiplayerFixture.h"

namespace {

using mptest::Message;
using mptest::MultiplayerTest;
using mp = zkMultiplayerGame;

// Adds nothing to the fixture. It gives these tests their own suite name and is the base on which
// MultiplayerTeamWins builds.
class MultiplayerRules : public MultiplayerTest {};

TEST_F(MultiplayerRules, EveryStateChangeIsPrintedAndWarmupWaitsForBothReady) {
    StartServer(mp::GAME_DM);
    gameLocal.serverInfo.Set("si_warmup", "1");
    zkPlayer* a = AddPlayer(0, "Ann");
    zkPlayer* b = AddPlayer(1, "Bob");
    RunFrames(10);
    EXPECT_EQ(Rules().state, mp::WARMUP);
    EXPECT_NE(Output().find("INACTIVE -> WARMUP\n"), std::string::npos);
    a->ready = true;
    RunFrames(10);
    EXPECT_EQ(Rules().state, mp::WARMUP) << "one of two ready";
    // Ann set her own ready flag above. Bob never does, so his forcedReady flag must be enough for
    // the rules to count him as ready in the next frame.
    commands.Run("serverForceReady");
    EXPECT_TRUE(b->forcedReady);
    EXPECT_NE(Output().find("Bob was forced ready"), std::string::npos);
    RunFrames(1);
    EXPECT_EQ(Rules().state, mp::COUNTDOWN);
    EXPECT_NE(Output().find("WARMUP -> COUNTDOWN\n"), std::string::npos);
    // This holds exactly because a single frame was run since the command: the state changed in
    // that frame, so its time is still gameLocal.time. One frame more would break the equality.
    EXPECT_EQ(Rules().countdownEndTime, gameLocal.time + 4000);
    StartMatch();
    EXPECT_NE(Output().find("COUNTDOWN -> GAMEON\n"), std::string::npos);
    // Three, two, one and the fight, each once.
    for (const char* sound : {"sound/feedback/three.wav", "sound/feedback/two.wav", "sound/feedback/one.wav",
                              "sound/feedback/fight.wav"}) {
        // A count of exactly one also catches a countdown that starts the same sound again in
        // later frames.
        EXPECT_EQ(sounds.Count(sound), 1) << sound;
    }
    EXPECT_STREQ(cvarSystem->GetString("ui_ready"), "Not Ready");
    EXPECT_EQ(Rules().initialFragLimit, 10);
    EXPECT_EQ(Rules().matchStartTime, gameLocal.time);
}

TEST_F(MultiplayerRules, OnlyTheServerForcesPlayersReady) {
    StartServer(mp::GAME_DM);
    gameLocal.serverInfo.Set("si_warmup", "1");
    zkPlayer* a = AddPlayer(0, "Ann");
    zkPlayer* b = AddPlayer(1, "Bob");
    RunFrames(10);
    // Only isClient is flipped, and only around the command. It goes back before RunFrames, which
    // has to run the frames as the server.
    gameLocal.isClient = true;
    // Joining has already printed text. Emptying the log here lets the whole output be compared
    // with the one refusal line.
    TestHost().common.Clear();
    commands.Run("serverForceReady");
    gameLocal.isClient = false;
    EXPECT_EQ(Output(), "forceReady: multiplayer server only\n");
    EXPECT_FALSE(a->forcedReady);
    EXPECT_FALSE(b->forcedReady);
    // Had the command set the flags, one frame would have been enough to leave the warm-up, as the
    // test above shows. Ten frames without a change therefore prove that nothing was forced.
    RunFrames(10);
    EXPECT_EQ(Rules().state, mp::WARMUP);
}

TEST_F(MultiplayerRules, WithoutWarmupTwoPlayersStartTheCountdownAtOnceAndOneNever) {
    StartServer(mp::GAME_DM);
    AddPlayer(0, "Ann");
    RunFrames(30);
    EXPECT_EQ(Rules().state, mp::WARMUP) << "a single player never starts a match";
    // The second player is the missing condition. Nobody sets a ready flag here, and the countdown
    // still begins in the very next frame.
    AddPlayer(1, "Bob");
    RunFrames(1);
    EXPECT_EQ(Rules().state, mp::COUNTDOWN);
    EXPECT_FALSE(Player(0)->spectating) << "brought into play during warm-up";
}

TEST_F(MultiplayerRules, TeamMatchNeedsBothTeamsAndEndsWhenOneEmpties) {
    StartServer(mp::GAME_TDM);
    AddPlayer(0, "Ann", 0);
    AddPlayer(1, "Bob", 0);
    RunFrames(60);
    EXPECT_EQ(Rules().state, mp::WARMUP) << "one team only";
    AddPlayer(2, "Cid", 1);
    StartMatch();
    // wantSpectate is a request that the rules carry out during the frame. Cid is the whole of
    // team 1, so the same frame finds that team empty and ends the match.
    Player(2)->wantSpectate = true;
    RunFrames(1);
    EXPECT_EQ(Rules().state, mp::GAMEREVIEW);
    EXPECT_EQ(Rules().previousWinner, -1) << "an aborted match has no winner";
    EXPECT_TRUE(Player(0)->spectating) << "everybody spectates the review";
}

class MultiplayerTeamWins : public MultiplayerRules {
protected:
    // A team match of Ann and Cid (red, slots 0 and 2) against Bob (blue, slot 1) that the
    // time limit ends with red ahead; Bob has 3 frags, Ann `annFrags`.
    void EndTeamMatch(int annFrags) {
        StartServer(mp::GAME_TDM);
        AddPlayer(0, "Ann", 0);
        AddPlayer(1, "Bob", 1);
        AddPlayer(2, "Cid", 0);
        StartMatch();
        State(0).frags = annFrags;
        State(1).frags = 3;
        // The team score is stored with each player, so every member of a team has to carry the
        // same number.
        State(0).teamFrags = State(2).teamFrags = 10;
        State(1).teamFrags = 9;
        gameLocal.serverInfo.Set("si_timeLimit", "1");
        // One minute is 60000 ms, so 70000 leaves room for the limit to strike. A failed ASSERT
        // returns from this helper only; the calling test would still go on to its own checks.
        ASSERT_TRUE(RunUntil(mp::GAMEREVIEW, 70000));
        // Ann and Cid share the leading team score of 10, and the higher client number is taken,
        // so the winner is slot 2 although Ann has the frags.
        EXPECT_EQ(Rules().previousWinner, 2) << "the last red player";
    }
};

TEST_F(MultiplayerTeamWins, TheLosingTeamLosesWhenTheTopFraggerIsAlone) {
    // Ann's 4 frags beat Bob's 3, so the top fraggers are not level and the team score decides.
    // Cid gets a win as a member of red, without frags of his own being set.
    EndTeamMatch(4);
    EXPECT_FALSE(Rules().teamsTied);
    EXPECT_EQ(State(0).wins, 1);
    EXPECT_EQ(State(1).wins, 0);
    EXPECT_EQ(State(2).wins, 1);
    EXPECT_EQ(sounds.Count("sound/feedback/voc_youwin.wav"), 1) << "the listen server's own red client 0";
}

TEST_F(MultiplayerTeamWins, EverybodyWinsWhenTheTopFraggersOfBothTeamsTie) {
    // With 3 frags each for Ann and Bob, the top fraggers are level. That sets teamsTied and gives
    // Bob a win as well, even though blue is behind by 9 to 10.
    EndTeamMatch(3);
    EXPECT_TRUE(Rules().teamsTied);
    EXPECT_EQ(State(0).wins, 1);
    EXPECT_EQ(State(1).wins, 1);
    EXPECT_EQ(State(2).wins, 1);
    EXPECT_STREQ(Rules().winsByName.GetString("Bob_wins"), "1");
}

TEST_F(MultiplayerRules, ChangingTeamsDuringTheMatchTellsEveryoneAndCostsTheLife) {
    StartServer(mp::GAME_TDM);
    AddPlayer(0, "Ann", 0);
    AddPlayer(1, "Bob", 1);
    AddPlayer(2, "Cid", 0);
    StartMatch();
    State(1).teamFrags = 5;
    // Drops what joining and starting the match have sent, so that entry 0 below is the first
    // message of the switch itself.
    network.server.clear();
    // Client 2 goes from team 0 to team 1. Ann stays behind on red, which keeps both teams manned
    // and the match running.
    Rules().SwitchToTeam(2, 0, 1);
    EXPECT_NE(Output().find("Cid joined the Blue team"), std::string::npos);
    // Stops the test here if nothing was sent, since the next check reads element 0.
    ASSERT_FALSE(network.TypesTo(-1).empty());
    EXPECT_EQ(network.TypesTo(-1)[0], GAME_RELIABLE_MESSAGE_PRINT_EVENT) << "the print goes to everybody first";
    EXPECT_EQ(State(2).teamFrags, 5) << "the new team's score";
    EXPECT_TRUE(Player(2)->spectating) << "killed without damage, to respawn";
    EXPECT_TRUE(Player(2)->forceRespawn);
    EXPECT_EQ(Rules().state, mp::GAMEON) << "both teams still play";
}

TEST_F(MultiplayerRules, FragLimitZeroActsAsAHundred) {
    StartServer(mp::GAME_DM);
    gameLocal.serverInfo.Set("si_fragLimit", "0");
    AddPlayer(0, "Ann");
    AddPlayer(1, "Bob");
    StartMatch();
    State(1).frags = 99;
    // At 99 frags the match must survive several frames. At 100 it ends in the first one, so the
    // limit counts as reached when it is equalled, not when it is passed.
    RunFrames(3);
    EXPECT_EQ(Rules().state, mp::GAMEON);
    State(1).frags = 100;
    RunFrames(1);
    EXPECT_EQ(Rules().state, mp::GAMEREVIEW);
    EXPECT_EQ(Rules().previousWinner, 1);
    EXPECT_EQ(State(1).wins, 1);
    EXPECT_NE(Output().find("Bob hit the frag limit"), std::string::npos);
    EXPECT_EQ(sounds.Count("sound/feedback/voc_youlose.wav"), 1) << "the listen server's own client 0 lost";
    EXPECT_EQ(sounds.Count("sound/feedback/voc_youwin.wav"), 0);
}

TEST_F(MultiplayerRules, TimeLimitWithATiedTopGoesToTheHigherClientNumberStraightToReview) {
    StartServer(mp::GAME_DM);
    AddPlayer(0, "Ann");
    // The gap in the slots matters: the winner must come out as client number 3 and not as the
    // second player found.
    AddPlayer(3, "Dee");
    AddPlayer(5, "Eve");
    StartMatch();
    gameLocal.serverInfo.Set("si_timeLimit", "1");
    State(0).frags = 4;
    State(3).frags = 4;
    State(5).frags = 2;
    const int end = Rules().matchStartTime + 60000;
    // Stops at the last frame before the limit: the time is still below end, and one more frame
    // reaches or passes it. This lets the checks below pin the change to a single frame, whatever
    // the frame length is.
    while (gameLocal.time + USERCMD_MSEC < end) {
        RunFrames(1);
    }
    EXPECT_EQ(Rules().state, mp::GAMEON);
    RunFrames(1);
    // Ann and Dee are level at 4 frags, but a tie at the top still yields a leader. The time limit
    // then ends the match directly, with the higher of the tied slots as winner.
    EXPECT_EQ(Rules().state, mp::GAMEREVIEW) << "no sudden death with a leader";
    EXPECT_EQ(Rules().previousWinner, 3);
    // Every player with the winner's frags wins in a free-for-all.
    EXPECT_EQ(State(0).wins, 1);
    EXPECT_EQ(State(3).wins, 1);
    EXPECT_EQ(State(5).wins, 0);
    EXPECT_NE(Output().find("time limit hit"), std::string::npos);
    // Wins are kept by name for the next match.
    EXPECT_STREQ(Rules().winsByName.GetString("Dee_wins"), "1");
}

TEST_F(MultiplayerRules, SuddenDeathEndsInTheFrameALeaderAppears) {
    StartServer(mp::GAME_DM);
    AddPlayer(0, "Ann");
    AddPlayer(1, "Bob");
    StartMatch();
    gameLocal.serverInfo.Set("si_timeLimit", "1");
    // The top scorer is spectating (between lives), so nobody leads when time runs out.
    State(1).frags = 5;
    Player(1)->Spectate(true);
    // Sets the clock right on the limit and runs the rules once by hand, so that no frame in
    // between can change the state first.
    gameLocal.time = Rules().matchStartTime + 60000;
    Rules().Run();
    ASSERT_EQ(Rules().state, mp::SUDDENDEATH);
    EXPECT_EQ(sounds.Count("sound/feedback/sudden_death.wav"), 1);
    EXPECT_NE(Output().find("sudden death"), std::string::npos);
    // Time passing does not end sudden death. While Bob spectates, his 5 frags do not make him a
    // leader.
    RunFrames(5);
    EXPECT_EQ(Rules().state, mp::SUDDENDEATH);
    // Back in play, Bob becomes the leader with the frags he already had, and the next frame ends
    // the match for him.
    Player(1)->Spectate(false);
    RunFrames(1);
    EXPECT_EQ(Rules().state, mp::GAMEREVIEW);
    EXPECT_EQ(Rules().previousWinner, 1);
    // The grace time lies one millisecond before the current frame, so it is already over and does
    // not hold the review back.
    EXPECT_EQ(Rules().leaderGraceTime, gameLocal.time - 1);
}

TEST_F(MultiplayerRules, LastManLosesLivesSpectatesAtMinusTwentyAndTheLastOneComesBack) {
    StartServer(mp::GAME_LASTMAN);
    // In last man standing the frag limit is the number of lives. The start of the match loads it
    // into frags, which then counts down.
    gameLocal.serverInfo.Set("si_fragLimit", "2");
    zkPlayer* a = AddPlayer(0, "Ann");
    zkPlayer* b = AddPlayer(1, "Bob");
    AddPlayer(2, "Cid");
    StartMatch();
    EXPECT_EQ(State(0).frags, 2) << "lives";
    // The dead player comes first, the killer second. Ann goes from 2 lives to 1 and then to 0,
    // while Bob's count stays at 2.
    Rules().PlayerDeath(a, b, nullptr, false);
    Rules().PlayerDeath(a, b, nullptr, false);
    EXPECT_EQ(State(0).frags, 0);
    EXPECT_EQ(State(1).frags, 2) << "a kill gives no life";
    // Losing the last life does not put Ann out by itself in this test. Her respawn request does:
    // the next frame finds no lives left, so she becomes a spectator and her frags change from 0
    // to the marker for players who are out.
    a->forceRespawn = true;
    RunFrames(1);
    EXPECT_TRUE(a->isOut);
    EXPECT_TRUE(a->spectating);
    EXPECT_EQ(State(0).frags, mp::LAST_MAN_OUT_FRAGS);
    EXPECT_NE(Output().find("client 0 has lost all last man lives"), std::string::npos);
    EXPECT_EQ(Rules().state, mp::GAMEON) << "two players still have lives";
    // Bob kills Cid twice: only Bob has lives left, and he is the winner.
    Rules().PlayerDeath(Player(2), b, nullptr, false);
    Rules().PlayerDeath(Player(2), b, nullptr, false);
    RunFrames(1);
    EXPECT_EQ(Rules().state, mp::GAMEREVIEW);
    EXPECT_EQ(Rules().previousWinner, 1);
}

TEST_F(MultiplayerRules, TheLastPlayerToLoseItsLastLifeIsBroughtBack) {
    StartServer(mp::GAME_LASTMAN);
    gameLocal.serverInfo.Set("si_fragLimit", "1");
    zkPlayer* a = AddPlayer(0, "Ann");
    zkPlayer* b = AddPlayer(1, "Bob");
    StartMatch();
    // Both lose their life before the frame checks the limit.
    State(0).frags = 0;
    State(1).frags = 0;
    a->isOut = true;
    b->forceRespawn = true;
    // Called directly instead of through a frame, so that the limit check cannot end the match
    // before the respawn is handled.
    Rules().CheckRespawns();
    EXPECT_TRUE(b->isOut);
    EXPECT_FALSE(b->spectating) << "nobody else can play: Bob is back";
}

TEST_F(MultiplayerRules, LeadSoundsNeedThreeActivePlayers) {
    StartServer(mp::GAME_DM);
    zkPlayer* a = AddPlayer(0, "Ann");
    zkPlayer* b = AddPlayer(1, "Bob");
    StartMatch();
    // Makes client 0 the listen server's own player. Lead sounds have two ways out, a network
    // message or local playback, and the test covers both: the loop looks at the messages, the
    // last check at what was played.
    gameLocal.localClientNum = 0;
    Rules().PlayerDeath(b, a, nullptr, false);
    EXPECT_EQ(State(0).frags, 1);
    for (int to : {0, 1}) {
        for (int sound : {mp::SND_LEAD_TAKEN, mp::SND_LEAD_LOST, mp::SND_LEAD_TIED}) {
            for (const auto& sent : network.server) {
                // The byte after the message type carries the sound number.
                EXPECT_FALSE(sent.Type() == GAME_RELIABLE_MESSAGE_SOUND_EVENT && sent.bytes[1] == sound &&
                             sent.to == to)
                    << "lead sound " << sound << " to " << to << " with two players";
            }
        }
    }
    EXPECT_EQ(sounds.Count("sound/feedback/lead_taken.wav"), 0);
}

TEST_F(MultiplayerRules, TakingTheLeadTellsTheLeaderAndEveryoneAtTheOldBest) {
    StartServer(mp::GAME_DM);
    zkPlayer* a = AddPlayer(0, "Ann");
    zkPlayer* b = AddPlayer(1, "Bob");
    AddPlayer(2, "Cid");
    StartMatch();
    network.server.clear();
    // All three stood at 0 frags. Ann's first kill takes her to 1, and both Bob and Cid were at
    // the old best of 0, so both are told that they lost the lead.
    Rules().PlayerDeath(b, a, nullptr, false);
    // Collects the sound numbers sent to one client in the order of sending. Comparing the whole
    // list also proves that no second sound went to that client.
    auto soundsTo = [&](int to) {
        std::vector<int> numbers;
        for (const auto& sent : network.server) {
            if (sent.to == to && sent.Type() == GAME_RELIABLE_MESSAGE_SOUND_EVENT) {
                numbers.push_back(sent.bytes[1]);
            }
        }
        return numbers;
    };
    EXPECT_EQ(soundsTo(0), std::vector<int>{mp::SND_LEAD_TAKEN});
    EXPECT_EQ(soundsTo(1), std::vector<int>{mp::SND_LEAD_LOST});
    EXPECT_EQ(soundsTo(2), std::vector<int>{mp::SND_LEAD_LOST});
    EXPECT_EQ(sounds.Count("sound/feedback/lead_taken.wav"), 1) << "client 0 is the listen server's own";
    // Bob draws level: he hears tied, and Ann, alone at the top, hears tied too.
    network.server.clear();
    // Bob goes from 0 to 1 and so equals Ann's 1.
    Rules().PlayerDeath(a, b, nullptr, false);
    EXPECT_EQ(soundsTo(1), std::vector<int>{mp::SND_LEAD_TIED});
    EXPECT_EQ(soundsTo(0), std::vector<int>{mp::SND_LEAD_TIED});
}

TEST_F(MultiplayerRules, FreeForAllScoresKillsAndSuicidesWithTheirDeathMessages) {
    StartServer(mp::GAME_DM, 7);
    zkPlayer* a = AddPlayer(0, "Ann");
    zkPlayer* b = AddPlayer(1, "Bob");
    StartMatch();
    // The kill gives Ann a frag and costs Bob none. In a free-for-all a death lowers the score
    // when it is a suicide, as below where Ann drops from 1 to 0, or when there is no killer.
    Rules().PlayerDeath(b, a, nullptr, false);
    EXPECT_EQ(State(0).frags, 1);
    EXPECT_EQ(State(1).frags, 0);
    EXPECT_STREQ(Rules().ChatLine(0), "Bob^0 was killed by Ann^0");
    Rules().PlayerDeath(a, a, nullptr, false);
    EXPECT_EQ(State(0).frags, 0);
    EXPECT_STREQ(Rules().ChatLine(0), "Ann^0 killed himself");
    Rules().PlayerDeath(b, a, nullptr, true);
    EXPECT_STREQ(Rules().ChatLine(0), "Bob^0 telefragged Ann^0");
}

TEST_F(MultiplayerRules, TeamKillsCountForTheTeamAndAgainstItForTeamMates) {
    StartServer(mp::GAME_TDM, 7);
    zkPlayer* a = AddPlayer(0, "Ann", 0);
    zkPlayer* b = AddPlayer(1, "Bob", 1);
    zkPlayer* c = AddPlayer(2, "Cid", 0);
    StartMatch();
    Rules().PlayerDeath(b, a, nullptr, false);
    EXPECT_EQ(State(0).frags, 1);
    EXPECT_EQ(State(0).teamFrags, 1);
    EXPECT_EQ(State(2).teamFrags, 1) << "the whole team scores";
    EXPECT_EQ(State(1).teamFrags, 0);
    // Ann kills her own team mate, which takes back what the first kill gave: her frags go from 1
    // to 0 and the red score from 1 to 0 for each member.
    Rules().PlayerDeath(c, a, nullptr, false);
    EXPECT_EQ(State(0).frags, 0);
    EXPECT_EQ(State(2).teamFrags, 0);
    EXPECT_STREQ(Rules().ChatLine(0), "Cid^0 was killed by team mate Ann^0");
}

TEST_F(MultiplayerRules, DyingWithoutAKillerCostsAFragAndSaysDied) {
    StartServer(mp::GAME_DM, 7);
    zkPlayer* a = AddPlayer(0, "Ann");
    AddPlayer(1, "Bob");
    StartMatch();
    Rules().PlayerDeath(a, nullptr, nullptr, false);
    // The score starts at 0 and may go negative; it is not held at zero.
    EXPECT_EQ(State(0).frags, -1);
    EXPECT_STREQ(Rules().ChatLine(0), "Ann^0 died");
}

TEST_F(MultiplayerRules, DuelFillsSlotsByRankAndLinesUpTheRest) {
    StartServer(mp::GAME_DUEL, 7);
    AddPlayer(0, "Ann");
    // The clock moves between the joins so that the spawn times differ. Ann's is 100 ms earlier
    // than Bob's, which decides between them for the second slot.
    gameLocal.time += 100;
    AddPlayer(1, "Bob");
    gameLocal.time += 100;
    AddPlayer(2, "Cid");
    Player(2)->duelRank = 3;
    RunFrames(1);
    // The highest rank first, then the earliest spawn time.
    EXPECT_EQ(Rules().duelPlayers[0], 2);
    EXPECT_EQ(Rules().duelPlayers[1], 0);
    StartMatch();
    EXPECT_TRUE(Player(1)->spectating) << "not a duel player";
    // Once the match runs, the ranks are numbered anew. The two who play get 0, so Cid drops from
    // 3, and Bob as the first one waiting gets 1.
    EXPECT_EQ(Player(1)->duelRank, 1);
    EXPECT_EQ(Player(2)->duelRank, 0);
    network.server.clear();
    Rules().SendDuelLine();
    // The list holds this one message although it is addressed to client 1, so the receiver is
    // checked separately below.
    ASSERT_EQ(network.TypesTo(-2), std::vector<int>{GAME_RELIABLE_MESSAGE_LINE_POSITION});
    EXPECT_EQ(network.server[0].to, 1);
    EXPECT_EQ(network.server[0].bytes[1], 1) << "first in line";
    // Ann wins; at the next game she keeps her slot and Bob takes Cid's.
    State(0).frags = 10;
    RunFrames(1);
    ASSERT_EQ(Rules().state, mp::GAMEREVIEW);
    EXPECT_EQ(State(0).wins, 1);
    ASSERT_TRUE(RunUntil(mp::WARMUP, 5000));
    // Ann was in entry 1 during the last match and is in entry 0 now, so a winner's index does not
    // stay fixed from one match to the next. Bob, who waited at rank 1, fills entry 1.
    EXPECT_EQ(Rules().duelPlayers[0], 0);
    EXPECT_EQ(Rules().duelPlayers[1], 1);
    EXPECT_TRUE(Player(2)->spectating);
    EXPECT_FALSE(Player(1)->spectating);
}

TEST_F(MultiplayerRules, ReviewMovesToTheNextGameOrAsksForTheNextMap) {
    StartServer(mp::GAME_DM);
    AddPlayer(0, "Ann");
    AddPlayer(1, "Bob");
    StartMatch();
    State(0).frags = 10;
    RunFrames(1);
    ASSERT_EQ(Rules().state, mp::GAMEREVIEW);
    // Remembers when the review began. The review has to last at least 2000 ms, and the 5000 given
    // to RunUntil bounds the wait from above.
    const int reviewStart = gameLocal.time;
    ASSERT_TRUE(RunUntil(mp::WARMUP, 5000));
    EXPECT_GE(gameLocal.time - reviewStart, 2000);
    EXPECT_NE(Output().find("GAMEREVIEW -> NEXTGAME\n"), std::string::npos);
    EXPECT_NE(Output().find("NEXTGAME -> WARMUP\n"), std::string::npos) << "an empty map cycle keeps the map";
    EXPECT_FALSE(Player(0)->spectating) << "players come back for the new warm-up";
    // With the cycle switched off the server restarts the map instead.
    runMapCycle.Set("0");
    StartMatch();
    State(1).frags = 10;
    commands.buffered.clear();
    // Stops at NEXTGAME, because here the rules only queue the restart command. The list was
    // emptied just before, so the comparison shows that nothing else was queued.
    ASSERT_TRUE(RunUntil(mp::NEXTGAME, 5000));
    EXPECT_EQ(commands.buffered, std::vector<std::string>{"serverMapRestart\n"});
}

TEST_F(MultiplayerRules, RankingOrdersByFragsAndTeamsByTeamScore) {
    StartServer(mp::GAME_TDM);
    AddPlayer(0, "Ann", 1);
    AddPlayer(1, "Bob", 0);
    AddPlayer(2, "Cid", 1);
    AddPlayer(3, "Dee", 0);
    // Blue has Ann with 1 frag and Cid with 5, red has Bob and Dee with 2 each. Since blue leads 6
    // to 4, Ann is ranked ahead of both red players despite having fewer frags.
    State(0).frags = 1;
    State(2).frags = 5;
    State(1).frags = 2;
    State(3).frags = 2;
    for (int i : {0, 2}) {
        State(i).teamFrags = 6;
    }
    for (int i : {1, 3}) {
        State(i).teamFrags = 4;
    }
    Rules().UpdatePlayerRanks();
    ASSERT_EQ(Rules().rankedCount, 4);
    const int expected[] = {2, 0, 1, 3};  // blue leads; within a team by frags; equal frags keep slot order
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(Rules().ranked[i]->entityNumber, expected[i]) << i;
    }
    // Equal team scores: the lower team number first.
    for (int i : {0, 2}) {
        State(i).teamFrags = 4;
    }
    Rules().UpdatePlayerRanks();
    // At 4 to 4 team 0 comes first, so Bob with 2 frags is now ahead of Cid with 5. Frags are
    // compared within a team and never across teams.
    EXPECT_EQ(Rules().ranked[0]->entityNumber, 1);
}

// Each second the rules take every client's ping from the network; an artificial player, which no connection
// carries, has none, not what the network answers for a slot it does not use.
TEST_F(MultiplayerRules, PingsComeFromTheNetworkAndAnArtificialPlayerHasNone) {
    // The artificial player is spawned from this definition, so it must exist before
    // AddArtificialPlayer is called. That player then takes slot 1.
    decls.AddDefinitions("entityDef player_artificial_mp { \"inherit\" \"player_vider_mp\" }\n");
    StartServer(mp::GAME_DM);
    AddPlayer(0, "Ann");
    gameLocal.AddArtificialPlayer();
    ASSERT_NE(Player(1), nullptr) << Output();
    network.pings[0] = 40;
    // A value no real connection would show. If the rules asked the network about slot 1, it could
    // not end up as 0.
    network.pings[1] = 99999;
    // The division rounds down, so the two extra frames make sure a full second passes. With a 16
    // ms frame, for example, 62 frames are 992 ms and 64 are 1024 ms.
    RunFrames(1000 / USERCMD_MSEC + 2);
    EXPECT_EQ(State(0).ping, 40);
    EXPECT_EQ(State(1).ping, 0);
    network.pings[0] = 55;
    RunFrames(1000 / USERCMD_MSEC + 2);
    EXPECT_EQ(State(0).ping, 55) << "taken again a second later";
}

TEST_F(MultiplayerRules, SnapshotBlockClampsEachFieldToItsBits) {
    StartServer(mp::GAME_DM);
    Rules().state = mp::COUNTDOWN;
    Rules().duelPlayers[0] = 3;
    Rules().duelPlayers[1] = -1;
    Rules().pendingStateTime = 123456;
    // Each value of slot 2 lies beyond its range, while slot 4 mixes values below zero with ones
    // that fit. The order is ping, frags, team frags and wins, with inGame last.
    State(2) = {1200, 150, -150, 250, 0, false, true};
    State(4) = {-5, -7, 42, -3, 0, false, false};
    uint8_t bytes[1024];
    zkBitMsg out;
    out.Init(bytes, sizeof(bytes));
    zkBitMsgDelta write;
    write.InitWriting(nullptr, nullptr, &out);
    Rules().WriteToSnapshot(write);
    // The block opens with 72 bits for the state, the two duel slots and the pending time. Each
    // client then takes 34: frags and team frags as signed 8 bits, wins in 7, ping in 10 and one
    // bit for inGame. The limits of 100 and 999 fit these widths. Reader and writer must agree on
    // every width and on the order, or all later fields shift.
    EXPECT_EQ(out.GetNumBitsWritten(), 8 + 16 + 16 + 32 + MAX_CLIENTS * (8 + 8 + 7 + 10 + 1));

    // Wipes the values just written, so that what is checked below can only come from the block.
    // It also puts the state back to INACTIVE, which the printed change at the end depends on.
    Rules().Clear();
    out.RestartReading();
    zkBitMsgDelta read;
    read.InitReading(nullptr, nullptr, &out);
    Rules().ReadFromSnapshot(read);
    EXPECT_EQ(Rules().state, mp::COUNTDOWN);
    EXPECT_EQ(Rules().duelPlayers[0], 3);
    EXPECT_EQ(Rules().duelPlayers[1], -1);
    EXPECT_EQ(Rules().pendingStateTime, 123456);
    EXPECT_EQ(State(2).ping, 999);
    EXPECT_EQ(State(2).frags, 100);
    EXPECT_EQ(State(2).teamFrags, -100);
    EXPECT_EQ(State(2).wins, 100);
    EXPECT_TRUE(State(2).inGame);
    EXPECT_EQ(State(4).ping, 0);
    // Negative frags are legal and keep their sign, whereas a negative ping or win count becomes
    // 0.
    EXPECT_EQ(State(4).frags, -7);
    EXPECT_EQ(State(4).teamFrags, 42);
    EXPECT_EQ(State(4).wins, 0);
    EXPECT_NE(Output().find("INACTIVE -> COUNTDOWN"), std::string::npos);
}

TEST_F(MultiplayerRules, HostileSnapshotValuesNeverNameASlotOrAState) {
    StartServer(mp::GAME_DUEL);
    AddPlayer(0, "Ann");
    Rules().state = mp::WARMUP;
    uint8_t bytes[1024];
    zkBitMsg out;
    out.Init(bytes, sizeof(bytes));
    zkBitMsgDelta write;
    write.InitWriting(nullptr, nullptr, &out);
    // The values are chosen to fit their fields, 200 into 8 bits and both 40 and -300 into signed
    // 16. They arrive unchanged, and it is the reader that has to turn them down: an unknown state
    // keeps the current WARMUP, a slot out of range becomes -1.
    write.WriteBits(200, 8);       // no such state
    write.WriteBits(40, -16);      // beyond the slots
    write.WriteBits(-300, -16);
    write.WriteBits(0, 32);
    // The reader expects an entry for every client slot, so the block is filled up with zeros in
    // the same order and widths that WriteToSnapshot uses.
    for (int i = 0; i < MAX_CLIENTS; i++) {
        write.WriteBits(0, -8);
        write.WriteBits(0, -8);
        write.WriteBits(0, 7);
        write.WriteBits(0, 10);
        write.WriteBits(0, 1);
    }
    out.RestartReading();
    zkBitMsgDelta read;
    read.InitReading(nullptr, nullptr, &out);
    gameLocal.isClient = true;
    Rules().ReadFromSnapshot(read);
    EXPECT_EQ(Rules().state, mp::WARMUP);
    EXPECT_EQ(Rules().duelPlayers[0], -1);
    EXPECT_EQ(Rules().duelPlayers[1], -1);
    // The next frame's rules and drawing take the slots as empty.
    Rules().CheckAbortGame();
    Rules().SendDuelLine();
    EXPECT_EQ(Rules().FindLeader(), -1);
    gameLocal.isClient = false;
}

TEST_F(MultiplayerRules, ClientStatsTextAndRequestsFollowTheSlot) {
    StartServer(mp::GAME_TDM);
    AddPlayer(2, "Cid", 1);
    State(2).frags = 3;
    State(2).teamFrags = 7;
    // Filled beforehand so that an empty result proves the buffer was written, not left alone.
    char text[64] = "stale";
    gameLocal.GetClientStatsText(2, text, sizeof(text));
    EXPECT_STREQ(text, "team=1 score=3 tks=7");
    // Covers both kinds of bad request: -1 and 40 lie outside the slots, 1 and 5 are valid slots
    // without a player.
    for (int clientNum : {-1, 1, 5, 40}) {
        std::strcpy(text, "stale");
        gameLocal.GetClientStatsText(clientNum, text, sizeof(text));
        EXPECT_STREQ(text, "") << clientNum;
    }
}

TEST_F(MultiplayerRules, LeavingForgetsTheWinnerAndAbortsWhenOnePlayerIsLeft) {
    StartServer(mp::GAME_DM);
    AddPlayer(0, "Ann");
    AddPlayer(1, "Bob");
    AddPlayer(2, "Cid");
    StartMatch();
    Rules().previousWinner = 1;
    // No frame is run after either departure. Leaving must itself forget the winner, rank the
    // players again and check whether enough of them remain.
    gameLocal.ServerClientLeave(1);
    EXPECT_EQ(Rules().previousWinner, -1);
    EXPECT_EQ(Rules().state, mp::GAMEON);
    EXPECT_EQ(Rules().rankedCount, 2);
    gameLocal.ServerClientLeave(2);
    EXPECT_EQ(Rules().state, mp::GAMEREVIEW) << "one player left";
}

TEST_F(MultiplayerRules, EnteringTheGameIsAnnouncedOnceAndTakesBackTheWinsKeptByName) {
    StartServer(mp::GAME_DM);
    // Has to be stored before Dee joins, because entering the game is what reads the wins. The key
    // is the player's name followed by _wins.
    Rules().winsByName.Set("Dee_wins", "2");
    AddPlayer(3, "Dee");
    EXPECT_TRUE(State(3).inGame);
    EXPECT_EQ(State(3).wins, 2);
    EXPECT_EQ(network.TypesTo(-1), std::vector<int>{GAME_RELIABLE_MESSAGE_SPECIAL}) << "to everybody";
    EXPECT_STREQ(Rules().ChatLine(0), "Server^0: Dee joined");
    // User info applied again: already in the game, nothing more is said.
    const int lines = Rules().chatLineCount;
    // The inGame flag set by the first entry is what keeps a second call from announcing the
    // player again.
    Rules().EnterGame(3);
    EXPECT_EQ(Rules().chatLineCount, lines);
    EXPECT_EQ(network.TypesTo(-1).size(), 1u);
}

TEST_F(MultiplayerRules, MapRestartGoesBackToWarmup) {
    StartServer(mp::GAME_DM);
    AddPlayer(0, "Ann");
    AddPlayer(1, "Bob");
    StartMatch();
    // A change is left waiting on purpose. The restart has to drop it, with INACTIVE meaning that
    // none is pending; otherwise the old match's review could follow into the new warm-up.
    Rules().pendingState = mp::GAMEREVIEW;
    Rules().MapRestart();
    EXPECT_EQ(Rules().state, mp::WARMUP);
    EXPECT_EQ(Rules().pendingState, mp::INACTIVE);
    EXPECT_EQ(Rules().lastGameType, mp::GAME_DM);
}

TEST_F(MultiplayerRules, ARestartIntoTeamDeathmatchBalancesThePlayersOfTheOldGame) {
    const playertest::CVarRecord balance{g_balanceTDM, "1"};
    StartServer(mp::GAME_DM);
    for (int i = 0; i < 4; i++) {
        AddPlayer(i, FormatTemp("p%d", i), 0);
    }
    gameLocal.serverInfo.Set("si_gameType", "Team DM");
    // The game type changes here while lastGameType still says deathmatch. MapRestart compares the
    // two, and balances the teams only when it comes into team deathmatch from another type.
    gameLocal.UpdateGameType();
    commands.buffered.clear();
    Rules().MapRestart();
    int teams[2] = {};
    for (int i = 0; i < 4; i++) {
        // All four began on team 0. Moving clients 0 and 1 turns 4 to 0 into 2 to 2, and each move
        // queues one updateUI command.
        teams[Player(i)->GetTeam()]++;
    }
    EXPECT_EQ(teams[0], 2);
    EXPECT_EQ(teams[1], 2);
    EXPECT_EQ(commands.buffered, (std::vector<std::string>{"updateUI 0\n", "updateUI 1\n"}))
        << "each moved player's user info goes out";
    EXPECT_STREQ(gameLocal.userInfo[0].GetString("ui_team"), "Blue");
    EXPECT_EQ(Rules().lastGameType, mp::GAME_TDM);

    commands.buffered.clear();
    // The first restart has recorded team deathmatch as the last type, so this one sees no change
    // of type and moves nobody.
    Rules().MapRestart();
    EXPECT_TRUE(commands.buffered.empty()) << "a restart within team deathmatch leaves the teams";
}

TEST_F(MultiplayerRules, ThrottledSettingsAreSetBackWithTheSecondsLeft) {
    StartServer(mp::GAME_DM);
    AddPlayer(0, "Ann");
    gameLocal.userInfo[0].Set("ui_ready", "Not Ready");
    // ThrottleUserInfo finds a changed setting by comparing the cvars with the user info. The
    // other three are made equal first, so that ready is the one difference.
    cvarSystem->SetString("ui_spectate", gameLocal.userInfo[0].GetString("ui_spectate"));
    cvarSystem->SetString("ui_team", gameLocal.userInfo[0].GetString("ui_team"));
    cvarSystem->SetString("ui_modelNum", gameLocal.userInfo[0].GetString("ui_modelNum"));
    gameLocal.time = 1000;
    Rules().ToggleReady();
    EXPECT_STREQ(cvarSystem->GetString("ui_ready"), "Ready");
    Rules().ThrottleUserInfo();
    // The change at 1000 blocks the next one for 5000 ms, until 6000.
    EXPECT_EQ(Rules().settingThrottle[mp::THROTTLE_READY], 6000);
    gameLocal.userInfo[0].Set("ui_ready", "Ready");  // the engine applied it
    gameLocal.time = 2500;
    // Switches the cvar to Not Ready, which the throttle then undoes because 2500 is before 6000.
    // The 3500 ms left are shown as whole seconds plus one: 3 + 1 = 4.
    Rules().ToggleReady();
    Rules().ThrottleUserInfo();
    EXPECT_STREQ(cvarSystem->GetString("ui_ready"), "Ready") << "set back";
    EXPECT_STREQ(Rules().ChatLine(0), "ready can change again in 4 s");
    // Spectating is refused with a notice while the server allows no spectators.
    gameLocal.serverInfo.Set("si_spectators", "0");
    Rules().ToggleSpectate();
    EXPECT_STREQ(cvarSystem->GetString("ui_spectate"), "Play");
    EXPECT_STREQ(Rules().ChatLine(0), "no spectators allowed");
}

TEST_F(MultiplayerRules, SettingThrottlesRunOnTheNewestTimeAPredictingClientReached) {
    StartServer(mp::GAME_DM);
    AddPlayer(0, "Ann");
    gameLocal.isClient = true;
    gameLocal.isServer = false;
    for (const char* key : {"ui_spectate", "ui_ready", "ui_team", "ui_modelNum"}) {
        cvarSystem->SetString(key, gameLocal.userInfo[0].GetString(key));
    }
    gameLocal.time = gameLocal.clientFrameTime = 1000;
    Rules().ToggleReady();
    Rules().ThrottleUserInfo();
    ASSERT_EQ(Rules().settingThrottle[mp::THROTTLE_READY], 6000);
    gameLocal.userInfo[0].Set("ui_ready", cvarSystem->GetString("ui_ready"));
    // A snapshot took the game time back to 2000 to replay the frames since; the client
    // itself already reached 6500, past the throttle.
    gameLocal.clientFrameTime = 6500;
    gameLocal.time = 2000;
    const int lines = Rules().chatLineCount;
    // Whether the change is allowed depends on the newest time, and 6500 is past 6000. By the game
    // time of 2000 it would have been refused.
    Rules().ToggleReady();
    Rules().ThrottleUserInfo();
    EXPECT_STREQ(cvarSystem->GetString("ui_ready"), "Not Ready") << "not set back";
    EXPECT_EQ(Rules().chatLineCount, lines) << Rules().ChatLine(0);
    EXPECT_EQ(Rules().settingThrottle[mp::THROTTLE_READY], 2000 + 5000) << "the next one counts from the game time";
    gameLocal.userInfo[0].Set("ui_ready", "Not Ready");
    // Before the throttle by the newest time: refused, the seconds counted from the game time.
    gameLocal.clientFrameTime = 6900;
    gameLocal.time = 3000;
    // The newest time of 6900 is still below 7000, so the switch to Ready is undone. The notice
    // counts from 3000: 4000 ms are left, and 4 whole seconds plus one give 5.
    Rules().ToggleReady();
    Rules().ThrottleUserInfo();
    EXPECT_STREQ(cvarSystem->GetString("ui_ready"), "Not Ready");
    EXPECT_STREQ(Rules().ChatLine(0), "ready can change again in 5 s");
    // Puts the listen server's flags back before the fixture is torn down.
    gameLocal.isClient = false;
    gameLocal.isServer = true;
}

}  // namespace
