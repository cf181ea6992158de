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
//
// At start-up the target reads, for every entity class, a snapshot that
// spawns one and ends before its fields (a weapon's script thread goes only
// through a posted remove; a reader must take the missing fields as an
// ended message), and one whose fields are all one bits (the largest counts
// a reader can be sent), and checks that a weapon does spawn; it writes the
// weapon's input to corpus/weapon.snapshot when the folder exists, as a
// seed. The type numbers they name are the running program's.

#define FUZZ_OWN_START

#include <climits>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "game/net/NetworkState.h"
#include "game/physics/clip/ClipModel.h"
#include "game/script/Thread.h"
#include "game/specific/weapons/Weapon.h"
#include "tests/fuzz/FuzzGameSupport.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr int READER_SNAPSHOT = 2;
constexpr int SPAWNED_ENTITY = 100;
// More than an entity state slot holds.
constexpr size_t ALL_ONES_BYTES = 2 * ENTITY_STATE_BUFFER_SIZE;

// A snapshot for client 0 with no queued messages that spawns an entity of
// the type (no definition) in slot SPAWNED_ENTITY; the fields are the given
// bytes and the list's end is missing, so the read is refused after the spawn.
std::string SpawnSnapshotInput(const zkTypeRecord& type, const std::string& fields) {
    uint8_t body[32] = {};
    zkBitMsg msg;
    msg.Init(body, sizeof(body));
    msg.WriteBits(0, 16);
    msg.WriteBits(SPAWNED_ENTITY, SNAPSHOT_ENTITY_NUMBER_BITS);
    msg.WriteBits(0, 1);
    msg.WriteBits(1, 1);
    msg.WriteBits(type.typeNum, zkClass::GetTypeNumBits());
    msg.WriteBits(1, 1);
    msg.WriteBits(-1, gameLocal.entityDefIndexBits);
    std::string input = {static_cast<char>(READER_SNAPSHOT), 1};
    return input + std::string(reinterpret_cast<const char*>(body), static_cast<size_t>(msg.GetSize())) + fields;
}

void Read(const uint8_t* data, size_t size) {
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
}

void EndGameInput(int liveBefore) {
    // What the entities post as they go runs before the queue is cleared: a
    // weapon hands its script thread to a posted remove.
    const unsigned long long firstMapClearPost = zkEvent::NextSequence();
    gameLocal.MapClear(true);
    zkEvent::ServiceEventsPostedFrom(firstMapClearPost);
    // The trace models the entities cached go with the map, as at a map shutdown.
    zkClipModel::ClearTraceModelCache();
    gameLocal.ShutdownNetworkState();
    // As the program's restart at a map shutdown: a refused input may have
    // left the thread of a weapon it deleted waiting for its posted remove.
    zkThread::Restart();
    fuzz::FuzzCheck(zkClass::GetLiveObjects() == liveBefore, "every spawned entity deleted with the map");
    zkEvent::ClearEventList();
}

// Reads the type's spawn snapshot on a fresh game; the input is kept in *input.
const zkEntity* ReadSpawnSnapshot(const zkTypeRecord& type, const std::string& fields, std::string* input) {
    fuzz::BeginGameInput();
    *input = SpawnSnapshotInput(type, fields);
    Read(reinterpret_cast<const uint8_t*>(input->data()), input->size());
    return gameLocal.entities[SPAWNED_ENTITY];
}

void CheckSpawnSnapshots() {
    std::string input;
    for (int number = 0; number < zkClass::GetNumTypes(); number++) {
        const zkTypeRecord* type = zkClass::GetTypeByNumber(number);
        if (type == nullptr || !type->IsType(zkEntity::Type)) {
            continue;
        }
        for (const std::string& fields : {std::string(), std::string(ALL_ONES_BYTES, '\xff')}) {
            const int liveBefore = zkClass::GetLiveObjects();
            ReadSpawnSnapshot(*type, fields, &input);
            EndGameInput(liveBefore);
        }
    }
    const int liveBefore = zkClass::GetLiveObjects();
    const zkEntity* weapon = ReadSpawnSnapshot(wqWeapon::Type, std::string(), &input);
    fuzz::FuzzCheck(weapon != nullptr && weapon->IsType(wqWeapon::Type), "the weapon snapshot spawns a weapon");
    EndGameInput(liveBefore);
    std::ifstream folder("corpus/.");
    if (folder.good()) {
        std::ofstream("corpus/weapon.snapshot", std::ios::binary)
            .write(input.data(), static_cast<std::streamsize>(input.size()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartGame({"%s joined", "%s was killed by %s", "vote passed", "100% %d %n"});
    CheckSpawnSnapshots();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::BeginGameInput();
    const int liveBefore = zkClass::GetLiveObjects();
    Read(data, size);
    EndGameInput(liveBefore);
    return 0;
}
