// The multiplayer rules' message readers on both sides, with the rules in
// any match state and game type and a vote running or not: a reliable
// message as a hostile server or client might send it. Whatever the bytes
// hold, reading ends normally or in a refusal, every client number read
// stays within the rules' arrays (the sanitizers watch), and the rules'
// state stays one the snapshot can carry.
//
// Input: one byte choosing the side (even: client reader, odd: server
// reader), one byte for the game type, one for the match state, one for
// the running vote, one for the sending client (0..31 or beyond), then the
// message's bytes (its first byte the message number).

#define FUZZ_OWN_START

#include <cstdint>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "game/GameLocal.h"
#include "game/multiplayer/MultiplayerGame.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "tests/fuzz/FuzzGameSupport.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartGame({"%s voted", "%s joined the %s team", "%n%s%d", "time limit %d", "%s limit %d"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::BeginGameInput();
    gameLocal.isMultiplayer = true;

    fuzz::Input input(data, size);
    const bool serverSide = (input.Byte() & 1) != 0;
    gameLocal.gameType = input.Byte() % 5;
    zkMultiplayerGame& rules = gameLocal.multiplayerGame;
    rules.Clear();
    rules.state = input.Byte() % zkMultiplayerGame::STATE_COUNT;
    const int vote = input.Byte() % 10;
    rules.activeVote = vote < zkMultiplayerGame::VOTE_COUNT ? vote : zkMultiplayerGame::VOTE_NONE;
    const int clientNum = input.Byte() % (MAX_CLIENTS + 2) - 1;
    gameLocal.isServer = serverSide;
    gameLocal.isClient = !serverSide;
    std::string body = input.Rest();
    std::vector<uint8_t> bytes(body.begin(), body.end());
    bytes.resize(bytes.size() + 1);
    zkBitMsg msg;
    msg.Init(bytes.data(), static_cast<int>(bytes.size()));
    msg.SetSize(static_cast<int>(body.size()));

    fuzz::RunRefusable([&] {
        const int type = msg.ReadBits(8);
        if (serverSide) {
            rules.ServerProcessMessage(clientNum, type, msg);
            rules.CheckVote();
        } else {
            rules.ClientProcessMessage(type, msg);
        }
    });
    fuzz::FuzzCheck(rules.state >= 0 && rules.state < zkMultiplayerGame::STATE_COUNT, "a state the table names");
    fuzz::FuzzCheck(rules.duelPlayers[0] >= -1 && rules.duelPlayers[0] < MAX_CLIENTS &&
                        rules.duelPlayers[1] >= -1 && rules.duelPlayers[1] < MAX_CLIENTS,
                    "duel players are client slots or empty");
    rules.Clear();
    gameLocal.MapClear(true);
    gameLocal.ShutdownNetworkState();
    zkEvent::ClearEventList();
    return 0;
}
