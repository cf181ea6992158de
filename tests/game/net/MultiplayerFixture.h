#ifndef TESTS_GAME_NET_MULTIPLAYERFIXTURE_H
#define TESTS_GAME_NET_MULTIPLAYERFIXTURE_H

// A listen server on the tiny map whose match rules are driven frame by
// frame: players join in chosen slots and teams, every reliable message the
// game hands to the network and every sound played without an emitter is
// recorded, and a small language table gives the identifiers the rules use
// texts with and without placeholders.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "baselib/text/LangDict.h"
#include "framework/CVarSystem.h"
#include "framework/NetworkSystem.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/multiplayer/MultiplayerGame.h"
#include "game/player/Player.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/support/ScopedNetworkSystem.h"

namespace mptest {

class RecordingNetwork : public zkNetworkSystem {
public:
    struct Sent {
        int to;
        std::vector<uint8_t> bytes;
        int Type() const { return bytes.empty() ? -1 : bytes[0]; }
    };
    std::vector<Sent> server;
    std::vector<std::vector<uint8_t>> client;
    int pings[MAX_CLIENTS] = {};

    void ServerSendReliableMessage(int clientNum, const zkBitMsg& msg) override {
        server.push_back({clientNum, std::vector<uint8_t>(msg.GetReadData(), msg.GetReadData() + msg.GetSize())});
    }
    void ClientSendReliableMessage(const zkBitMsg& msg) override {
        client.emplace_back(msg.GetReadData(), msg.GetReadData() + msg.GetSize());
    }
    int ServerGetClientPing(int clientNum) override { return pings[clientNum]; }

    // The types sent to `to` (any receiver for -2), in order.
    std::vector<int> TypesTo(int to) const {
        std::vector<int> types;
        for (const Sent& s : server) {
            if (to == -2 || s.to == to) {
                types.push_back(s.Type());
            }
        }
        return types;
    }
};

// The game as a network server for the guard's life, its reliable messages recorded; the network, the game's
// role flags and its local client number come back at the end.
class RecordingServer : public RecordingNetwork {
public:
    RecordingServer()
        : multiplayer(gameLocal.isMultiplayer), wasServer(gameLocal.isServer),
          newFrame(gameLocal.isNewClientFrame), localClient(gameLocal.localClientNum) {
        gameLocal.isMultiplayer = gameLocal.isServer = gameLocal.isNewClientFrame = true;
    }
    ~RecordingServer() override {
        gameLocal.isMultiplayer = multiplayer;
        gameLocal.isServer = wasServer;
        gameLocal.isNewClientFrame = newFrame;
        gameLocal.localClientNum = localClient;
    }
    RecordingServer(const RecordingServer&) = delete;
    RecordingServer& operator=(const RecordingServer&) = delete;

private:
    ScopedNetworkSystem networkSwap{*this};
    bool multiplayer, wasServer, newFrame;
    int localClient;
};

class RecordingSounds : public zkNullSoundWorld {
public:
    std::vector<std::string> played;
    int PlayShaderDirectly(const char* name, int channel) override {
        played.push_back(std::string(name) + (channel == -1 ? "" : " channel " + std::to_string(channel)));
        return 0;
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (const std::string& p : played) {
            n += p == name ? 1 : 0;
        }
        return n;
    }
};

// A message built by hand, read from its start.
struct Message {
    uint8_t buffer[MAX_GAME_MESSAGE_SIZE] = {};
    zkBitMsg msg;
    Message() {
        msg.Init(buffer, sizeof(buffer));
        msg.RestartWriting();
    }
    Message& Bits(int value, int bits) {
        msg.WriteBits(value, bits);
        return *this;
    }
    Message& Text(const char* text) {
        msg.WriteString(text);
        return *this;
    }
};

inline const char* const LANGUAGE_FILE = R"({
    "#str_00627" "vote: %s, %d yes, %d no"
    "#str_00835" "%s voted"
    "#str_01991" "Team"
    "#str_02047" "Server"
    "#str_02499" "Red"
    "#str_02500" "Blue"
    "#str_04246" "Spectating"
    "#str_04256" "change map to %s"
    "#str_04258" "change game type to %s"
    "#str_04265" "frags"
    "#str_04268" "time limit %d"
    "#str_04270" "already at that time limit"
    "#str_04273" "a vote is running"
    "#str_04274" "you already voted"
    "#str_04275" "no vote running"
    "#str_04276" "vote aborted"
    "#str_04277" "vote passed"
    "#str_04278" "vote failed"
    "#str_04279" "%s called a vote"
    "#str_04280" "%s joined the %s team"
    "#str_04281" "%s hit the frag limit"
    "#str_04284" "time limit hit"
    "#str_04286" "%s was forced ready"
    "#str_04287" "sudden death"
    "#str_04289" " died"
    "#str_04290" " telefragged "
    "#str_04291" " was killed by team mate "
    "#str_04292" " was killed by "
    "#str_04293" " killed himself"
    "#str_04302" "kick %d %s"
    "#str_04303" "%s limit %d"
    "#str_04299" "%s can change again in %d s"
    "#str_06732" "no leader"
    "#str_06737" "ready"
    "#str_06747" "no spectators allowed"
    "#str_07004" ", first in line"
    "#str_07006" "%dth in line"
    "#str_07008" "Following %s"
    "#str_07177" "%s joined"
    "#str_09999" "hostile %n %s %d"
})";

class MultiplayerTest : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        networkSwap.Use(network);
        TestHost().fileSystem.AddFile("strings/mp.lang", LANGUAGE_FILE);
        language.Load("strings/mp.lang");
        TestHost().common.languageDict = &language;
        TestHost().common.developer = true;
        // Wins by name and the last game type outlive maps and games within the process.
        gameLocal.multiplayerGame.winsByName.Clear();
        gameLocal.multiplayerGame.lastGameType = 0;
        decls.AddDefinitions(
            "entityDef player_brask_mp {\n"
            "  \"inherit\" \"player_vider_mp\"\n"
            "  \"snd_other\" \"not_a_voice\"\n"
            "  \"snd_voc_attack\" \"mp_voc_attack\"\n"
            "  \"txt_voc_attack\" \"Attack!\"\n"
            "  \"snd_voc_fallback\" \"mp_voc_fallback\"\n"
            "  \"txt_voc_fallback\" \"Fall back!\"\n"
            "}\n"
            "entityDef damage_suicide { \"damage\" \"10000\" \"knockback\" \"0\" }\n");
    }
    void TearDown() override {
        TestHost().common.developer = false;
        TestHost().common.languageDict = nullptr;
        networkSwap.Restore();
        GameWorldTest::TearDown();
    }

    // A listen server of the game type whose own client is slot `localClient`.
    void StartServer(int gameType, int localClient = 0) {
        StartGame();
        static const char* const TYPE_NAMES[] = {"singleplayer", "deathmatch", "notsupported1", "Team DM",
                                                 "notsupported2"};
        gameLocal.InitFromMap("maps/tiny", &world, &sounds, true, false, 0);
        gameLocal.serverInfo.Set("si_gameType", TYPE_NAMES[gameType]);
        gameLocal.serverInfo.Set("si_maxPlayers", "8");
        gameLocal.serverInfo.Set("si_fragLimit", "10");
        gameLocal.serverInfo.Set("si_timeLimit", "0");
        gameLocal.serverInfo.Set("si_warmup", "0");
        gameLocal.UpdateGameType();
        gameLocal.localClientNum = localClient;
        network.server.clear();
    }

    // A client in the slot on the team, in the game with its user info applied.
    zkPlayer* AddPlayer(int slot, const char* name, int team = 0) {
        gameLocal.ServerClientConnect(slot, "guid");
        zkDict args;
        args.Set("classname", zkGameLocal::PLAYER_CLASS_MP);
        args.Set("spawn_entnum", FormatTemp("%d", slot));
        args.Set("name", FormatTemp("player%d", slot + 1));
        args.Set("team", FormatTemp("%d", team));
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        if (gameLocal.numClients < slot + 1) {
            gameLocal.numClients = slot + 1;
        }
        zkDict info;
        gameLocal.SetDefaultUserInfo(info, slot);
        info.Set("ui_name", name);
        info.Set("ui_team", team == 0 ? "Red" : "Blue");
        info.Set("ui_ready", "Not Ready");
        gameLocal.SetClientUserInfo(slot, info, false, false);
        gameLocal.multiplayerGame.ArtificialPlayerJoined(slot);
        return Player(slot);
    }

    static zkPlayer* Player(int slot) { return zkMultiplayerGame::PlayerOf(slot); }
    static zkMultiplayerGame& Rules() { return gameLocal.multiplayerGame; }
    static mpClientState& State(int slot) { return gameLocal.multiplayerGame.clientStates[slot]; }

    // Runs the rules' frames, the game time moving a frame each.
    void RunFrames(int frames) {
        for (int i = 0; i < frames; i++) {
            gameLocal.time += USERCMD_MSEC;
            Rules().Run();
        }
    }

    // Runs frames until the state is reached; false after `limitMs` of game time.
    bool RunUntil(int state, int limitMs = 60000) {
        const int end = gameLocal.time + limitMs;
        while (Rules().state != state && gameLocal.time < end) {
            RunFrames(1);
        }
        return Rules().state == state;
    }

    // Runs until the match is on, every player ready (last man standing always warms up).
    void StartMatch() {
        for (int i = 0; i < MAX_CLIENTS; i++) {
            if (zkPlayer* p = Player(i)) {
                p->ready = true;
            }
        }
        ASSERT_TRUE(RunUntil(zkMultiplayerGame::GAMEON)) << "state " << Rules().state;
    }

    std::string Lang(const char* id) { return language.GetString(id); }

    zkLangDict language;
    RecordingNetwork network;
    RecordingSounds sounds;
    OneAreaWorld world;
    ScopedNetworkSystem networkSwap;
    playertest::PlayerCVarDefaults playerCVars;
    playertest::CVarRecord countDown{g_countDown, "4"};
    playertest::CVarRecord reviewPause{g_gameReviewPause, "2"};
    playertest::CVarRecord voteFlags{g_voteFlags, "0"};
    playertest::CVarRecord spectatorChat{g_spectatorChat, "0"};
    playertest::CVarRecord timeLimit{si_timeLimit, "0"};
    playertest::CVarRecord fragLimit{si_fragLimit, "10"};
    playertest::CVarRecord spectators{si_spectators, "1"};
    playertest::CVarRecord gameTypeCVar{si_gameType, "deathmatch"};
    playertest::CVarRecord mapCVar{si_map, "maps/tiny"};
    playertest::CVarRecord mapCycle{g_mapCycle, ""};
    playertest::CVarRecord runMapCycle{g_runMapCycle, "1"};
    playertest::CVarRecord developerPrints{developer, "1"};
};

}  // namespace mptest

#endif
