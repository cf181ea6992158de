// The game's network readers: a reliable game message as a hostile server
// or client might send it, or a snapshot body after the engine's header.
// Whatever the bytes hold, handling ends normally or in a refusal (the
// game's recoverable error); every entity the input made spawn is deleted
// with the map, and no queued event outlives its queue. The host lends a
// small language table, so messages that name its texts (with and without
// a "%s" to fill) are read through to the end.
//
// Input: one byte choosing the reader (client message, server message,
// snapshot), one byte for the client number (0..31 or beyond), then the
// message's bytes.

#define FUZZ_OWN_START

#include <climits>
#include <cstdint>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "tests/fuzz/FuzzGameSupport.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartGame({"%s joined", "%s was killed by %s", "vote passed", "100% %d %n"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::BeginGameInput();
    const int liveBefore = zkClass::GetLiveObjects();

    fuzz::Input input(data, size);
    const int reader = input.Byte() % 3;
    const int clientNum = input.Byte() % (MAX_CLIENTS + 2) - 1;
    std::string body = input.Rest();
    std::vector<uint8_t> bytes(body.begin(), body.end());
    bytes.resize(bytes.size() + 1);
    zkBitMsg msg;
    msg.Init(bytes.data(), static_cast<int>(bytes.size()));
    msg.SetSize(static_cast<int>(body.size()));

    fuzz::RunRefusable([&] {
        switch (reader) {
            case 0:
                gameLocal.ClientProcessReliableMessage(clientNum, msg);
                gameLocal.time = INT_MAX;
                gameLocal.ClientDeliverEvents();
                break;
            case 1:
                gameLocal.ServerProcessReliableMessage(clientNum, msg);
                gameLocal.time = INT_MAX;
                gameLocal.ServerDeliverEvents();
                break;
            default:
                gameLocal.ClientReadSnapshot(clientNum, 1, 1, 16, 0, 0, msg);
                gameLocal.ClientApplySnapshot(clientNum, 1);
                break;
        }
    });
    // What the entities post as they go runs before the queue is cleared: a
    // weapon hands its script thread to a posted remove.
    const unsigned long long firstMapClearPost = zkEvent::NextSequence();
    gameLocal.MapClear(true);
    zkEvent::ServiceEventsPostedFrom(firstMapClearPost);
    gameLocal.ShutdownNetworkState();
    fuzz::FuzzCheck(zkClass::GetLiveObjects() == liveBefore, "every spawned entity deleted with the map");
    zkEvent::ClearEventList();
    return 0;
}
