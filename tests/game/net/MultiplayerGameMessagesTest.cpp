// The rules' reliable messages: each written by the server, read back by a
// client of the same process and shown; chat routing, voice chat, the start
// state of a joining client, and messages a hostile server makes up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/DeclManager.h"
#include "tests/game/net/MultiplayerFixture.h"

namespace {

using mptest::Message;
using mptest::MultiplayerTest;
using mp = zkMultiplayerGame;

// Plays both ends of the connection on the single gameLocal: what the server side sends is
// recorded in network.server, and the helpers feed recorded or hand-built bytes to the client's or
// the server's reader. Rules, players and chat lines are therefore shared by both ends, so a test
// must save, clear or change state between sending and reading to see what the reading itself did.
class MultiplayerMessages : public MultiplayerTest {
protected:
    // Hands the recorded message to the client side as client `clientNum`.
    void Deliver(const mptest::RecordingNetwork::Sent& sent, int clientNum) {
        // Copied before anything is read: Init needs writable bytes, and sent usually refers into
        // network.server, whose storage may move if handling the message records another one.
        std::vector<uint8_t> bytes = sent.bytes;
        zkBitMsg msg;
        msg.Init(bytes.data(), static_cast<int>(bytes.size()));
        // Init is handed the buffer and SetSize the number of bytes in it that are message, since
        // these bytes were not written through this msg.
        msg.SetSize(static_cast<int>(bytes.size()));
        gameLocal.ClientProcessReliableMessage(clientNum, msg);
    }
    // Reads m as if the server had sent it. The message itself is passed, not a copy, so its
    // reading position stays changed afterwards; the tests build a fresh Message for each call.
    void Receive(Message& m, int clientNum) { gameLocal.ClientProcessReliableMessage(clientNum, m.msg); }
    // The other direction: the server reads m as coming from clientNum. The sender is this
    // argument, not anything written in the message.
    void FromClient(Message& m, int clientNum) { gameLocal.ServerProcessReliableMessage(clientNum, m.msg); }

    // The last message of the type the server sent, failing the test when there is none.
    const mptest::RecordingNetwork::Sent& LastSent(int type) {
        // Searches from the newest entry back, so earlier messages of the same type, such as those
        // sent while players joined, do not matter. The result refers into network.server and dies
        // when that is cleared or grows; callers that go on sending or clearing take a copy.
        for (auto it = network.server.rbegin(); it != network.server.rend(); ++it) {
            if (it->Type() == type) {
                return *it;
            }
        }
        ADD_FAILURE() << "no message " << type;
        // ADD_FAILURE marks the test failed but does not leave the function, so something must
        // still be returned. It is static because a reference to a local would dangle.
        static const mptest::RecordingNetwork::Sent none{-1, {0}};
        return none;
    }
};

TEST_F(MultiplayerMessages, EachServerMessageIsReadBackWithItsEffect) {
    // Slot 7 has no player, so the host is nobody's killer or victim and the expected lines carry
    // no colours for the local client's own name.
    StartServer(mp::GAME_TDM, 7);
    AddPlayer(0, "Ann", 0);
    AddPlayer(1, "Bob", 1);
    AddPlayer(2, "Cid", 1);

    struct Row {
        int type;
        // A plain function pointer suffices because the lambdas capture nothing and reach the
        // rules through the global gameLocal.
        void (*send)();
        const char* line;  // the client's newest chat line after reading it
    };
    // The expected lines combine the fixture's language table with the arguments. For example
    // MSG_JOINTEAM with 2 and 1 fills "%s joined the %s team" with the name in slot 2, Cid, and
    // the name of team 1, Blue. DEATH_DIED has no killer, hence NO_CLIENT.
    const Row rows[] = {
        {GAME_RELIABLE_MESSAGE_CHAT, [] { gameLocal.multiplayerGame.ProcessChatMessage(-1, false, "server", "hi", nullptr); },
         "server^0: hi"},
        {GAME_RELIABLE_MESSAGE_PRINT_EVENT, [] { gameLocal.multiplayerGame.PrintMessageEvent(-1, mp::MSG_JOINTEAM, 2, 1); },
         "Cid joined the Blue team"},
        {GAME_RELIABLE_MESSAGE_PRINT_EVENT, [] { gameLocal.multiplayerGame.PrintMessageEvent(-1, mp::MSG_VOTE, 1, 1); },
         "Bob voted"},
        {GAME_RELIABLE_MESSAGE_DEATH_EVENT,
         [] { gameLocal.multiplayerGame.PrintDeathMessageEvent(-1, mp::DEATH_KILLED, 1, 0, 0); },
         "Bob^0 was killed by Ann^0"},
        {GAME_RELIABLE_MESSAGE_DEATH_EVENT,
         [] { gameLocal.multiplayerGame.PrintDeathMessageEvent(-1, mp::DEATH_DIED, 2, mp::NO_CLIENT, 0); },
         "Cid^0 died"},
    };
    for (const Row& row : rows) {
        // The roles are set again on each pass, so that every send starts as the server with local
        // client 7, whatever reading the previous message left behind.
        gameLocal.isServer = true;
        gameLocal.isClient = false;
        gameLocal.localClientNum = 7;
        network.server.clear();
        row.send();
        EXPECT_STREQ(Rules().ChatLine(0), row.line) << "on the server";
        // A message to everyone is recorded as one entry addressed to -1, not as one per player,
        // so exactly one is expected with three players in the game.
        ASSERT_EQ(network.server.size(), 1u) << row.line;
        EXPECT_EQ(network.server[0].to, -1);
        EXPECT_EQ(network.server[0].Type(), row.type);
        // Counted after the server has shown its own line. Both ends write to the same chat lines
        // and the text is identical, so only the count tells that the client added a line of its
        // own.
        const int before = Rules().chatLineCount;
        Deliver(network.server[0], 6);
        EXPECT_EQ(Rules().chatLineCount, before + 1) << row.line;
        EXPECT_STREQ(Rules().ChatLine(0), row.line) << "on the client";
        EXPECT_EQ(network.server.size(), 1u) << "a client sends nothing on";
    }
}

// The chat print ends each line itself: a chat message shows as its one
// line on the server that takes it and on the client that reads it, with no
// blank line after it.
TEST_F(MultiplayerMessages, AChatMessagePrintsAsOneLineWithNoBlankLineAfterIt) {
    StartServer(mp::GAME_DM, 7);
    AddPlayer(0, "Ann");
    AddPlayer(1, "Bob");
    StartMatch();
    struct Row {
        const char* name;
        void (*send)();
        const char* printed;
    };
    const Row rows[] = {
        {"a player's chat", [] { gameLocal.multiplayerGame.ProcessChatMessage(0, false, "Ann", "hi", nullptr); },
         "Ann^0: hi\n"},
        {"the server's chat", [] { gameLocal.ServerSendChatMessage(-1, "server", "hello"); }, "server^0: hello\n"},
    };
    for (const Row& row : rows) {
        gameLocal.isServer = true;
        gameLocal.isClient = false;
        gameLocal.localClientNum = 7;
        network.server.clear();
        // Output is compared as a whole, so earlier prints must be gone; a second newline would
        // then fail the comparison.
        TestHost().common.Clear();
        row.send();
        EXPECT_EQ(TestHost().common.Output(), row.printed) << row.name << ", on the server";
        ASSERT_EQ(network.server.size(), 1u) << row.name;
        // Without this second clearing the server's line would still stand in front of the
        // client's.
        TestHost().common.Clear();
        Deliver(network.server[0], 6);
        EXPECT_EQ(TestHost().common.Output(), row.printed) << row.name << ", on the client";
    }
}

TEST_F(MultiplayerMessages, SoundsPlayWhereTheyAreSentAndByNumberOnTheClient) {
    StartServer(mp::GAME_DM, 0);
    AddPlayer(0, "Ann");
    AddPlayer(1, "Bob");
    // The sound is addressed to client 1 while the local client is 0, so the server must send it
    // and play nothing itself.
    Rules().PlayGlobalSound(1, mp::SND_FIGHT);
    EXPECT_TRUE(sounds.played.empty()) << "not for the server's own client";
    const auto sent = LastSent(GAME_RELIABLE_MESSAGE_SOUND_EVENT);
    EXPECT_EQ(sent.to, 1);
    // Byte 0 is the message type, written in 8 bits, so the sound's number is byte 1.
    EXPECT_EQ(sent.bytes[1], mp::SND_FIGHT);
    Deliver(sent, 1);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"sound/feedback/fight.wav"});
    // A number past the table plays nothing.
    Message m;
    m.Bits(GAME_RELIABLE_MESSAGE_SOUND_EVENT, 8).Bits(200, 8);
    Receive(m, 1);
    EXPECT_EQ(sounds.played.size(), 1u);
}

TEST_F(MultiplayerMessages, DeathMessagesNameTheWeaponsOwnTextOrTheDefault) {
    decls.AddDefinitions("entityDef projectile_test { \"str_deathmessage\" \"#str_04290\" }\n");
    StartServer(mp::GAME_DM, 7);
    AddPlayer(0, "Ann");
    AddPlayer(1, "Bob");
    const int def = declManager->FindType(DECL_ENTITYDEF, "projectile_test", false)->GetIndex();
    // The message carries the weapon as a declaration index, and 0 means no weapon text. The test
    // definition must therefore have a positive index, or the next check would get the default
    // text.
    ASSERT_GT(def, 0);
    Rules().PrintDeathMessageEvent(-1, mp::DEATH_KILLED, 1, 0, def);
    EXPECT_STREQ(Rules().ChatLine(0), "Bob^0 telefragged Ann^0");
    Rules().PrintDeathMessageEvent(-1, mp::DEATH_KILLED, 1, 0, 0);
    EXPECT_STREQ(Rules().ChatLine(0), "Bob^0 was killed by Ann^0") << "index 0 says #str_04292";
    // The local client's own lines are coloured.
    gameLocal.localClientNum = 1;
    // The victim comes first: 1 is Bob, 0 is Ann. When the local client is the victim the text
    // between the names turns to ^1, and when it is the killer, as below, to ^2; both names get
    // ^3.
    Rules().PrintDeathMessageEvent(-1, mp::DEATH_KILLED, 1, 0, 0);
    EXPECT_STREQ(Rules().ChatLine(0), "^3Bob^1 was killed by ^3Ann^0");
    gameLocal.localClientNum = 0;
    Rules().PrintDeathMessageEvent(-1, mp::DEATH_KILLED, 1, 0, 0);
    EXPECT_STREQ(Rules().ChatLine(0), "^3Bob^2 was killed by ^3Ann^0");
    const int lines = Rules().chatLineCount;
    // 7 is no known death message: it adds no chat line and leaves a warning in the output.
    Rules().PrintDeathMessageEvent(-1, 7, 1, 0, 0);
    EXPECT_EQ(Rules().chatLineCount, lines);
    EXPECT_NE(Output().find("PrintDeathMessageEvent: unknown message type 7"), std::string::npos);
}

TEST_F(MultiplayerMessages, AJoiningClientGetsTheStartStateServerInfoAndInCountdownTheEnd) {
    StartServer(mp::GAME_DM, 0);
    AddPlayer(0, "Ann");
    // With Ann alone the rules stay in WARMUP. Once Dee has joined, a single further frame takes
    // them to COUNTDOWN.
    RunFrames(1);
    ASSERT_EQ(Rules().state, mp::WARMUP);
    AddPlayer(3, "Dee");
    // Joining sends messages too; clearing leaves just those of ServerSendInitialState.
    network.server.clear();
    gameLocal.ServerSendInitialState(3);
    std::vector<int> tail = network.TypesTo(3);
    // Other messages may come first, so just the end of the list is compared. The size is asserted
    // beforehand because end() - 2 would otherwise point before the beginning.
    ASSERT_GE(tail.size(), 2u);
    EXPECT_EQ(std::vector<int>(tail.end() - 2, tail.end()),
              (std::vector<int>{GAME_RELIABLE_MESSAGE_START_STATE, GAME_RELIABLE_MESSAGE_SERVER_INFO}));

    RunFrames(1);
    ASSERT_EQ(Rules().state, mp::COUNTDOWN);
    // Gives the start state something to carry: Ann's spectating flag must arrive on the client as
    // true.
    Player(0)->Spectate(true);
    network.server.clear();
    gameLocal.ServerSendInitialState(3);
    tail = network.TypesTo(3);
    ASSERT_GE(tail.size(), 3u);
    EXPECT_EQ(std::vector<int>(tail.end() - 3, tail.end()),
              (std::vector<int>{GAME_RELIABLE_MESSAGE_START_STATE, GAME_RELIABLE_MESSAGE_SERVER_INFO,
                                GAME_RELIABLE_MESSAGE_WARMUP_TIME}));
    // These are copies, so they stay valid whatever is recorded later. The countdown's end is also
    // saved now, because the client below uses the same rules object and clears it.
    const auto startState = LastSent(GAME_RELIABLE_MESSAGE_START_STATE);
    const auto countdown = LastSent(GAME_RELIABLE_MESSAGE_WARMUP_TIME);
    const int countdownEnd = Rules().countdownEndTime;

    // The client reads them into cleared rules.
    Rules().Clear();
    Rules().countdownEndTime = 0;
    // Undone before reading, so that a true value afterwards can only come from the message.
    Player(0)->Spectate(false);
    Deliver(startState, 3);
    EXPECT_EQ(Rules().state, mp::COUNTDOWN);
    EXPECT_TRUE(Player(0)->spectating) << "each listed client's spectating is applied";
    Deliver(countdown, 3);
    EXPECT_EQ(Rules().countdownEndTime, countdownEnd);
}

TEST_F(MultiplayerMessages, ClientNumbersFromTheServerAreCheckedBeforeUse) {
    StartServer(mp::GAME_DM, 0);
    AddPlayer(0, "Ann");
    AddPlayer(1, "Bob");
    // Set by hand so that GAMEON further down can only have come from the start message.
    Rules().state = mp::WARMUP;
    const int lines = Rules().chatLineCount;
    Message print;
    // The 200 stands where the client number belongs and is beyond the slots, so the event must be
    // dropped without a chat line.
    print.Bits(GAME_RELIABLE_MESSAGE_PRINT_EVENT, 8).Bits(mp::MSG_FORCEREADY, 8).Bits(200, 8).Bits(0, 8);
    Receive(print, 0);
    Message death;
    death.Bits(GAME_RELIABLE_MESSAGE_DEATH_EVENT, 8).Bits(mp::DEATH_KILLED, 8).Bits(77, 8).Bits(0, 8);
    // The weapon index is written with the width the game holds in entityDefIndexBits, not in a
    // fixed 8 bits, and must match what the reader takes.
    death.Bits(0, gameLocal.entityDefIndexBits);
    Receive(death, 0);
    Message noKiller;
    // Here the victim, Bob, exists and the killer 255 does not; for DEATH_KILLED that is enough to
    // drop the line.
    noKiller.Bits(GAME_RELIABLE_MESSAGE_DEATH_EVENT, 8).Bits(mp::DEATH_KILLED, 8).Bits(1, 8).Bits(255, 8);
    noKiller.Bits(0, gameLocal.entityDefIndexBits);
    Receive(noKiller, 0);
    EXPECT_EQ(Rules().chatLineCount, lines) << "nothing shown about a client that is not there";
    Message start;
    // The layout is state, a 32-bit time, frag limit, then pairs of client number and spectating
    // bit, closed by a number beyond the slots, usually 32. The first pair names 40, so reading
    // stops there and the following pair, which would make Bob a spectator, is not applied.
    start.Bits(GAME_RELIABLE_MESSAGE_START_STATE, 8).Bits(mp::GAMEON, 8).Bits(5000, 32).Bits(20, -16);
    start.Bits(40, -16).Bits(1, 1).Bits(1, -16).Bits(1, 1).Bits(32, -16);
    const bool bobSpectated = Player(1)->spectating;
    Receive(start, 0);
    EXPECT_EQ(Rules().state, mp::GAMEON);
    EXPECT_EQ(Rules().initialFragLimit, 20);
    EXPECT_EQ(Player(1)->spectating, bobSpectated) << "the list ends at the first number beyond the slots";
    Message badState;
    // 99 is no match state and the list is empty. The state set by the previous message must
    // survive.
    badState.Bits(GAME_RELIABLE_MESSAGE_START_STATE, 8).Bits(99, 8).Bits(0, 32).Bits(0, -16).Bits(32, -16);
    Receive(badState, 0);
    EXPECT_EQ(Rules().state, mp::GAMEON);
    // The next frame of a client with these rules ranks its players as before.
    Rules().UpdatePlayerRanks();
    EXPECT_EQ(Rules().rankedCount, 2);
}

TEST_F(MultiplayerMessages, SpectatorChatDuringPlayReachesOnlySpectatorsUnlessAllowed) {
    StartServer(mp::GAME_DM, 0);
    AddPlayer(0, "Ann");
    AddPlayer(1, "Bob");
    AddPlayer(2, "Cid");
    AddPlayer(3, "Dee");
    // The limit on spectators' chat applies while the match is on, so the match is started before
    // Bob and Cid begin to spectate.
    StartMatch();
    Player(1)->Spectate(true);
    Player(2)->Spectate(true);
    for (const bool allowed : {false, true}) {
        spectatorChat.Set(allowed ? "1" : "0");
        network.server.clear();
        const int lines = Rules().chatLineCount;
        Message m;
        // The first text is the name the sender claims. The server puts in the name it holds for
        // client 1, which is why the line says Bob and not "ignored".
        m.Bits(GAME_RELIABLE_MESSAGE_CHAT, 8).Text("ignored").Text("psst");
        FromClient(m, 1);
        const std::string line = "^2(Spectating) Bob^0: psst";
        if (allowed) {
            EXPECT_EQ(network.TypesTo(-1), std::vector<int>{GAME_RELIABLE_MESSAGE_CHAT});
            EXPECT_EQ(Rules().chatLineCount, lines + 1);
            EXPECT_EQ(Rules().ChatLine(0), line);
        } else {
            // Without permission the message goes separately to each spectator, the sender
            // included, and nothing is addressed to -1.
            EXPECT_EQ(network.TypesTo(1), std::vector<int>{GAME_RELIABLE_MESSAGE_CHAT});
            EXPECT_EQ(network.TypesTo(2), std::vector<int>{GAME_RELIABLE_MESSAGE_CHAT});
            EXPECT_TRUE(network.TypesTo(-1).empty());
            EXPECT_TRUE(network.TypesTo(3).empty());
            EXPECT_EQ(Rules().chatLineCount, lines) << "the playing host does not see it";
        }
    }
}

// A sender's name as long as a client may choose: the line still reaches
// the clients as a chat message, its name cut to what they read, its text whole.
TEST_F(MultiplayerMessages, ChatFromALongNameReachesTheClientsWithTheNameCut) {
    StartServer(mp::GAME_DM, 7);
    const std::string longName(200, 'n');
    AddPlayer(0, longName.c_str());
    AddPlayer(1, "Bob");
    // No match has been started here, so a spectator's line still goes to everyone, with the
    // longer "(Spectating)" prefix in front of the name.
    Player(0)->Spectate(true);
    const std::string text(45, 't');
    network.server.clear();
    Message m;
    m.Bits(GAME_RELIABLE_MESSAGE_CHAT, 8).Text("ignored").Text(text.c_str());
    FromClient(m, 0);
    ASSERT_EQ(network.TypesTo(-1), std::vector<int>{GAME_RELIABLE_MESSAGE_CHAT});
    const int before = Rules().chatLineCount;
    Deliver(network.server[0], 1);
    ASSERT_EQ(Rules().chatLineCount, before + 1);
    const std::string line = Rules().ChatLine(0);
    // rfind with position 0 matches at the very start or not at all, so this is a test for the
    // prefix.
    EXPECT_EQ(line.rfind("^2(Spectating) nnnn", 0), 0u) << line;
    EXPECT_NE(line.find("^0: " + text), std::string::npos) << line;
    // Apart from the name the line holds 64 characters: 15 of prefix, 4 of "^0: " and 45 of text.
    // A line under 200 therefore leaves at most 135 of the 200 letters.
    EXPECT_LT(line.size(), longName.size()) << "the name is cut";
}

TEST_F(MultiplayerMessages, TeamChatIsColouredByTeamAndStaysInTheTeam) {
    StartServer(mp::GAME_TDM, 0);
    AddPlayer(0, "Ann", 0);
    AddPlayer(1, "Bob", 1);
    AddPlayer(2, "Cid", 1);
    StartMatch();
    Message red;
    red.Bits(GAME_RELIABLE_MESSAGE_TEAM_CHAT, 8).Text("Ann").Text("go");
    network.server.clear();
    // The host belongs to red, so its own line is shown directly and needs no message.
    FromClient(red, 0);
    EXPECT_STREQ(Rules().ChatLine(0), "^1(Team) Ann^0: go");
    EXPECT_TRUE(network.server.empty()) << "Ann is alone on red and is the host";
    Message blue;
    blue.Bits(GAME_RELIABLE_MESSAGE_TEAM_CHAT, 8).Text("Bob").Text("left");
    FromClient(blue, 1);
    // Bob gets his own line back through the network, as Cid does. Ann, on the other team, is left
    // out.
    ASSERT_EQ(network.server.size(), 2u);
    EXPECT_EQ(network.server[0].to, 1);
    EXPECT_EQ(network.server[1].to, 2);
    zkBitMsg msg;
    std::vector<uint8_t> bytes = network.server[0].bytes;
    msg.Init(bytes.data(), static_cast<int>(bytes.size()));
    msg.SetSize(static_cast<int>(bytes.size()));
    // Skips the type, so that the next read starts at the sender's name. The colour and the team
    // prefix travel inside that name: ^4 for blue, ^1 for red.
    msg.ReadBits(8);
    char sender[128];
    msg.ReadString(sender, sizeof(sender));
    EXPECT_STREQ(sender, "^4(Team) Bob");
}

TEST_F(MultiplayerMessages, VoiceChatIsThrottledAndLooksUpTheVoiceKeysInOrder) {
    StartServer(mp::GAME_DM, 1);
    AddPlayer(1, "Bob");
    gameLocal.isClient = true;
    gameLocal.isServer = false;
    gameLocal.time = 5000;
    // The name is found although its case differs from the definition's. Counting just the voice
    // keys, mp_voc_attack is index 0 and mp_voc_fallback index 1.
    commands.Run("clientVoiceChat MP_VOC_FALLBACK");
    ASSERT_EQ(network.client.size(), 1u);
    // Message 22, index 1 (the key "snd_other" is no voice line), team 0.
    Message expected;
    expected.Bits(GAME_RELIABLE_MESSAGE_VOICE_CHAT, 8).Bits(1, 32).Bits(0, 1);
    EXPECT_EQ(network.client[0],
              std::vector<uint8_t>(expected.buffer, expected.buffer + expected.msg.GetSize()));
    gameLocal.time = 5500;
    commands.Run("clientVoiceChatTeam mp_voc_attack");
    EXPECT_EQ(network.client.size(), 1u) << "within a second: dropped";
    // The first command at 5000 blocks further ones for 1000 ms, across both the public and the
    // team command: 5500 is too early, 6001 is late enough.
    gameLocal.time = 6001;
    commands.Run("clientVoiceChatTeam mp_voc_attack");
    ASSERT_EQ(network.client.size(), 2u);
    EXPECT_EQ(network.client[1][1], 0) << "index 0";
    commands.Run("clientVoiceChat");
    EXPECT_NE(Output().find("clientVoiceChat: bad args"), std::string::npos);
    // Beyond the block left by the command at 6001, so it is the unknown name that stops this one
    // and not the throttle.
    gameLocal.time = 9000;
    commands.Run("clientVoiceChat nothing_like_it");
    EXPECT_NE(Output().find("Voice command not found: nothing_like_it"), std::string::npos);
    EXPECT_EQ(network.client.size(), 2u);
    // gameLocal outlives the test, so the server's role is put back before the fixture tears down.
    gameLocal.isClient = false;
    gameLocal.isServer = true;
}

TEST_F(MultiplayerMessages, TheVoiceThrottleRunsOnTheNewestTimeAPredictingClientReached) {
    StartServer(mp::GAME_DM, 1);
    AddPlayer(1, "Bob");
    gameLocal.isClient = true;
    gameLocal.isServer = false;
    gameLocal.time = gameLocal.clientFrameTime = 5000;
    commands.Run("clientVoiceChat mp_voc_attack");
    ASSERT_EQ(network.client.size(), 1u);
    // Replaying from an older snapshot: the game time is behind the newest time reached.
    gameLocal.clientFrameTime = 6100;
    // By the game time this would lie before the first command and be refused. By clientFrameTime
    // it is 6100, past the 6000 at which the block ends, so it is sent.
    gameLocal.time = 4000;
    commands.Run("clientVoiceChat mp_voc_attack");
    EXPECT_EQ(network.client.size(), 2u) << "a second after the first by the newest time";
    // The slot stores when the next command may go out: 6100 + 1000 = 7100. That is why 7000 below
    // is still refused.
    EXPECT_EQ(Rules().settingThrottle[mp::THROTTLE_MODEL], 7100);
    gameLocal.clientFrameTime = 7000;
    gameLocal.time = 7000;
    commands.Run("clientVoiceChat mp_voc_attack");
    EXPECT_EQ(network.client.size(), 2u) << "within a second of the second";
    gameLocal.isClient = false;
    gameLocal.isServer = true;
}

TEST_F(MultiplayerMessages, VoiceChatInCountdownIsAGlobalSoundAndInPlayASoundOnThePlayer) {
    StartServer(mp::GAME_DM, 0);
    AddPlayer(0, "Ann");
    AddPlayer(1, "Bob");
    RunFrames(2);
    ASSERT_EQ(Rules().state, mp::COUNTDOWN);
    Message voice;
    // The fields are the type, the voice index and the team bit. Index 0 is mp_voc_attack, whose
    // txt_voc_attack supplies the chat text.
    voice.Bits(GAME_RELIABLE_MESSAGE_VOICE_CHAT, 8).Bits(0, 32).Bits(0, 1);
    sounds.played.clear();
    FromClient(voice, 1);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"mp_voc_attack"});
    EXPECT_STREQ(Rules().ChatLine(0), "Bob^0: Attack!");
    StartMatch();
    sounds.played.clear();
    Message again;
    again.Bits(GAME_RELIABLE_MESSAGE_VOICE_CHAT, 8).Bits(1, 32).Bits(0, 1);
    FromClient(again, 1);
    // RecordingSounds notes just sounds played without an emitter, so an empty list together with
    // the new chat line shows that the other way was taken.
    EXPECT_TRUE(sounds.played.empty()) << "played on the speaker, not everywhere";
    EXPECT_STREQ(Rules().ChatLine(0), "Bob^0: Fall back!");
    const int lines = Rules().chatLineCount;
    Message beyond;
    // The definition has two voice lines, 0 and 1, so 2 is the first index past the end; -5 covers
    // the other side of the range.
    beyond.Bits(GAME_RELIABLE_MESSAGE_VOICE_CHAT, 8).Bits(2, 32).Bits(0, 1);
    FromClient(beyond, 1);
    Message negative;
    negative.Bits(GAME_RELIABLE_MESSAGE_VOICE_CHAT, 8).Bits(-5, 32).Bits(0, 1);
    FromClient(negative, 1);
    EXPECT_EQ(Rules().chatLineCount, lines);
    EXPECT_NE(Output().find("ProcessVoiceChat: unknown chat index 2"), std::string::npos);
}

TEST_F(MultiplayerMessages, KillAndDropRequestsActOnTheSendersOwnPlayer) {
    StartServer(mp::GAME_DM, 0);
    AddPlayer(0, "Ann");
    AddPlayer(1, "Bob");
    StartMatch();
    ASSERT_GT(Player(1)->health, 0);
    Message kill;
    // The message holds nothing but its type: whose player dies is decided by the client number it
    // arrived from.
    kill.Bits(GAME_RELIABLE_MESSAGE_KILL, 8);
    FromClient(kill, 1);
    EXPECT_LT(Player(1)->health, 1);
    EXPECT_GT(Player(0)->health, 0);
}

TEST_F(MultiplayerMessages, MessagesOnlyTheServerSendsAreIgnoredWhenAClientSendsThem) {
    StartServer(mp::GAME_DM, 0);
    AddPlayer(0, "Ann");
    AddPlayer(1, "Bob");
    StartMatch();
    for (const int type : {GAME_RELIABLE_MESSAGE_SPECIAL, GAME_RELIABLE_MESSAGE_SPAWN_PLAYER,
                           GAME_RELIABLE_MESSAGE_DELETE_ENTITY, GAME_RELIABLE_MESSAGE_RESTART,
                           GAME_RELIABLE_MESSAGE_SERVER_INFO, GAME_RELIABLE_MESSAGE_START_STATE}) {
        Message m;
        // The 5 is just a byte for a handler to read, should one try.
        m.Bits(type, 8).Bits(5, 8);
        EXPECT_NO_THROW(FromClient(m, 1)) << type;
    }
    // A frame is run before looking at the players, so that an effect which shows up later would
    // be noticed as well.
    RunFrames(1);
    EXPECT_GT(Player(0)->health, 0);
    EXPECT_GT(Player(1)->health, 0);
}

TEST_F(MultiplayerMessages, LanguageTextsAreFormattedOnlyWithTheirOwnPlaceholders) {
    struct Case {
        const char* format;
        std::string expected;
    };
    // The arguments are a text followed by a number, and placeholders must ask for them in that
    // order. If they do not, the format comes back unchanged, with its percent signs, instead of
    // being filled in part.
    const Case cases[] = {
        {"%s scored %d", "Ann scored 3"},
        {"%s scored %i%%", "Ann scored 3%"},
        {"%d %s", "%d %s"},                // kinds swapped
        {"%s %d %s", "%s %d %s"},          // more placeholders than arguments
        {"%s %n %d", "%s %n %d"},          // a conversion no message fills
        {"%s", "Ann"},                     // fewer placeholders leave arguments unused
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(mp::FormatChecked(c.format, {"Ann", 3}).c_str()), c.expected) << c.format;
    }
    // 9 is no known vote, so neither the number nor the null text is used for the description.
    EXPECT_EQ(std::string(mp::VoteDescription(9, 0, nullptr).c_str()), "unknown");
}

}  // namespace
