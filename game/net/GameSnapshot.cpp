// Snapshots: what the server sends each client per frame (queued game
// messages, the delta-coded states of the entities the client can see, the
// PVS bits and the game state), the bookkeeping of what each client has
// acknowledged, how a client applies a snapshot, and the client's predicted
// frames between snapshots.

#include <cmath>
#include <cstring>
#include <new>

#include "baselib/containers/List.h"
#include "baselib/extras/BitPacking.h"
#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "baselib/message/MsgQueue.h"
#include "framework/DeclManager.h"
#include "framework/NetworkSystem.h"
#include "framework/input/UsercmdBits.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/anim/Animator.h"
#include "game/commands/DebugCommands.h"
#include "game/gamesys/Event.h"
#include "game/specific/player/ArtificialPlayer.h"
#include "renderer/RenderSystem.h"

namespace {
constexpr int MAX_VIEWER_AREAS = 4;

// The entity whose view a client's snapshot follows: its player, or the
// client that player spectates when that slot holds an entity.
zkEntity* ViewerOf(int clientNum) {
    zkEntity* ent = gameLocal.entities[clientNum];
    if (ent != nullptr && ent->IsType(zkPlayer::Type)) {
        const zkPlayer* player = static_cast<const zkPlayer*>(ent);
        if (player->spectating && player->spectator != clientNum && player->spectator >= 0 &&
            player->spectator < MAX_CLIENTS && gameLocal.entities[player->spectator] != nullptr) {
            return gameLocal.entities[player->spectator];
        }
    }
    return ent;
}

// The player whose state the game-state record carries for a client.
zkPlayer* StatePlayerOf(int clientNum) {
    zkEntity* viewer = ViewerOf(clientNum);
    if (viewer != nullptr && viewer->IsType(zkPlayer::Type)) {
        return static_cast<zkPlayer*>(viewer);
    }
    zkEntity* own = gameLocal.entities[clientNum];
    return own != nullptr && own->IsType(zkPlayer::Type) ? static_cast<zkPlayer*>(own) : nullptr;
}

// Writes the client's queued messages as the snapshot's sized block. They
// take at most half of the room the message has left, so that the entity
// states and what the engine adds after them still fit: a client that takes
// its snapshots slowly may let the queue fill the whole ring. Whole messages
// go oldest first; the oldest goes whenever the message holds it, so that a
// large one cannot hold back the others. What stays waits, in order, for the
// next snapshot.
void WriteQueuedMessages(zkMsgQueue& queue, zkBitMsg& msg) {
    constexpr int BLOCK_HEAD_BYTES = 3;  // the 16-bit count and the byte boundary after it
    const int room = msg.GetRemainingWriteBits() / 8 - BLOCK_HEAD_BYTES;
    if (queue.GetTotalSize() <= room / 2) {
        queue.WriteToMsg(msg);
        queue.Init(0);
        return;
    }
    static zkMsgQueue carried;
    static zkMsgQueue kept;
    static uint8_t bytes[zkMsgQueue::MAX_QUEUE_SIZE];
    carried.Init(0);
    kept.Init(0);
    bool keeping = false;
    int size = 0;
    while (queue.Get(bytes, sizeof(bytes), size, false)) {
        const int carriedAfter = carried.GetTotalSize() + zkMsgQueue::ENTRY_HEADER + size;
        const bool fits = carriedAfter <= room / 2 || (carried.GetTotalSize() == 0 && carriedAfter <= room);
        keeping = keeping || !fits;
        (keeping ? kept : carried).Add(bytes, size, false);
    }
    carried.WriteToMsg(msg);
    queue = kept;
}

// A delta field costs at most its value and two flags, and every field has
// at least one bit: an entity's delta is at most three times its state
// record, after its number.
constexpr int MAX_ENTITY_DELTA_BITS = SNAPSHOT_ENTITY_NUMBER_BITS + 3 * ENTITY_STATE_BUFFER_SIZE * 8;
// What a snapshot still writes after its entities, at its largest: the
// list's end, every PVS word changed, the game state record, and the
// engine's relay of a command of each other player.
constexpr int SNAPSHOT_TAIL_RESERVE_BITS = SNAPSHOT_ENTITY_NUMBER_BITS +
                                           ENTITY_PVS_WORDS * (1 + ENTITY_PVS_WORD_BITS) + MAX_ENTITY_DELTA_BITS +
                                           UsercmdRelayReserveBits(MAX_CLIENTS - 1);

// An entity's part of a snapshot, written aside at the bit offset within a
// byte at which the snapshot would take it, so that its byte alignments
// fall where they would in the snapshot itself.
struct EntityDelta {
    uint8_t buffer[(MAX_ENTITY_DELTA_BITS + 7) / 8 + 1];
    zkBitMsg msg;
    int offset = 0;

    explicit EntityDelta(const zkBitMsg& snapshot) : offset(snapshot.GetNumBitsWritten() & 7) {
        msg.Init(buffer, sizeof(buffer));
        msg.RestartWriting();
        if (offset > 0) {
            msg.WriteBits(0, offset);
        }
    }
    int Bits() const { return msg.GetNumBitsWritten() - offset; }
    // Appends the written bits to the snapshot.
    void AppendTo(zkBitMsg& snapshot) {
        msg.RestartReading();
        if (offset > 0) {
            msg.ReadBits(offset);
        }
        for (int left = Bits(); left > 0;) {
            const int bits = left < 32 ? left : 32;
            snapshot.WriteBits(msg.ReadBits(bits), bits);
            left -= bits;
        }
    }
};

pvsHandle_t SetupViewerPVS(zkEntity* viewer) {
    int areas[MAX_VIEWER_AREAS];
    int count = 0;
    if (gameRenderWorld != nullptr) {
        count = RenderWorldBoundsInAreas(gameRenderWorld, viewer->GetPhysics()->GetAbsBounds(), areas,
                                         MAX_VIEWER_AREAS);
    }
    return gameLocal.pvs.SetupCurrentPVSFromAreas(areas, count, PVS_NORMAL);
}

entityNetState_t* AllocState(zkBlockAlloc<entityNetState_t, 256>& allocator, int number) {
    entityNetState_t* state = new (allocator.Alloc()) entityNetState_t;
    state->entityNumber = number;
    state->state.Init(state->stateBuf, sizeof(state->stateBuf));
    state->state.RestartWriting();
    state->next = nullptr;
    return state;
}

// A new empty snapshot of the sequence, put first in the client's list (newest first).
clientSnapshot_t* PushSnapshot(zkBlockAlloc<clientSnapshot_t, 64>& allocator, clientSnapshot_t*& newest,
                               int sequence) {
    clientSnapshot_t* snapshot = new (allocator.Alloc()) clientSnapshot_t;
    snapshot->sequence = sequence;
    snapshot->firstEntityState = nullptr;
    std::memset(snapshot->pvs, 0, sizeof(snapshot->pvs));
    snapshot->next = newest;
    newest = snapshot;
    return snapshot;
}

// Puts the state first in the snapshot's list (newest first).
void PushState(clientSnapshot_t& snapshot, entityNetState_t* state) {
    state->next = snapshot.firstEntityState;
    snapshot.firstEntityState = state;
}

// The state of the game itself, after the entities' in the snapshot's list.
entityNetState_t* PushGameState(zkBlockAlloc<entityNetState_t, 256>& allocator, clientSnapshot_t& snapshot) {
    entityNetState_t* gameState = AllocState(allocator, GAME_STATE_ENTITY);
    PushState(snapshot, gameState);
    return gameState;
}

zkBitMsg* BaseOf(entityNetState_t* state) {
    if (state == nullptr) {
        return nullptr;
    }
    state->state.RestartReading();
    return &state->state;
}

// Writes the entity's number and its state as a delta against the base,
// recording the state in `state`; true when anything changed.
bool WriteEntityDelta(EntityDelta& written, const zkEntity& ent, entityNetState_t* base, entityNetState_t& state,
                      int typeBits) {
    const int number = ent.entityNumber;
    written.msg.WriteBits(number, SNAPSHOT_ENTITY_NUMBER_BITS);
    zkBitMsgDelta delta;
    delta.InitWriting(BaseOf(base), &state.state, &written.msg);
    delta.WriteDeltaBits(0, gameLocal.entitySpawnCounts[number], SNAPSHOT_SPAWN_COUNT_BITS);
    delta.WriteDeltaBits(0, ent.GetType()->typeNum, typeBits);
    delta.WriteDeltaBits(0, ent.entityDefIndex, gameLocal.entityDefIndexBits);
    ent.WriteToSnapshot(delta);
    return delta.HasChanged();
}

void WriteGameState(zkBitMsgDelta& delta, int clientNum) {
    if (zkPlayer* player = StatePlayerOf(clientNum)) {
        player->WritePlayerStateToSnapshot(delta);
    }
    for (float param : gameLocal.globalShaderParams) {
        delta.WriteDeltaBits(0, FloatBits(param), FLOAT_BITS);
    }
    gameLocal.multiplayerGame.WriteToSnapshot(delta);
}

// A followed player's weapon may arrive without render bounds (it is not
// in this client's own snapshot stream): they come from its animation.
void RefreshFollowedWeapon(const zkPlayer* followed) {
    zkEntity* weapon = followed->GetWeaponEntity();
    if (weapon == nullptr || weapon->renderEntity.bounds.min != weapon->renderEntity.bounds.max) {
        return;
    }
    if (zkAnimator* animator = weapon->GetAnimator(); animator != nullptr) {
        animator->GetBounds(gameLocal.time, weapon->renderEntity.bounds);
    }
    weapon->RefreshVisuals();
}

void ReadGameState(zkBitMsgDelta& delta, int clientNum) {
    if (zkPlayer* player = StatePlayerOf(clientNum)) {
        player->ReadPlayerStateFromSnapshot(delta);
        if (player->entityNumber != clientNum) {
            RefreshFollowedWeapon(player);
        }
    }
    for (float& param : gameLocal.globalShaderParams) {
        param = SnapshotFloat(delta.ReadDeltaBits(0, FLOAT_BITS));
    }
    gameLocal.multiplayerGame.ReadFromSnapshot(delta);
}
}  // namespace

void zkGameLocal::FreeSnapshotsBefore(int clientNum, int sequence) {
    clientSnapshot_t** link = &clientSnapshots[clientNum];
    while (*link != nullptr) {
        clientSnapshot_t* snapshot = *link;
        if (snapshot->sequence >= sequence) {
            link = &snapshot->next;
            continue;
        }
        *link = snapshot->next;
        for (entityNetState_t* state = snapshot->firstEntityState; state != nullptr;) {
            entityNetState_t* next = state->next;
            entityStateAllocator.Free(state);
            state = next;
        }
        snapshotAllocator.Free(snapshot);
    }
}

bool zkGameLocal::AcknowledgeSnapshot(int clientNum, int sequence) {
    if (clientNum < 0 || clientNum >= MAX_CLIENTS) {
        return false;
    }
    FreeSnapshotsBefore(clientNum, sequence);
    clientSnapshot_t** link = &clientSnapshots[clientNum];
    while (*link != nullptr && (*link)->sequence != sequence) {
        link = &(*link)->next;
    }
    clientSnapshot_t* snapshot = *link;
    if (snapshot == nullptr) {
        return false;
    }
    for (entityNetState_t* state = snapshot->firstEntityState; state != nullptr;) {
        entityNetState_t* next = state->next;
        entityNetState_t*& slot = clientEntityStates[clientNum][state->entityNumber];
        if (slot != nullptr) {
            entityStateAllocator.Free(slot);
        }
        state->next = nullptr;
        slot = state;
        state = next;
    }
    std::memcpy(clientPVS[clientNum], snapshot->pvs, sizeof(snapshot->pvs));
    *link = snapshot->next;
    snapshotAllocator.Free(snapshot);
    return true;
}

bool zkGameLocal::InLocalClientSnapshot(const zkEntity* ent) const {
    const int number = ent->entityNumber;
    return (clientPVS[localClientNum][number / ENTITY_PVS_WORD_BITS] & (1 << (number % ENTITY_PVS_WORD_BITS))) != 0;
}

void zkGameLocal::FreeClientNetState(int clientNum) {
    FreeSnapshotsBefore(clientNum, 0x7FFFFFFF);
    for (entityNetState_t*& state : clientEntityStates[clientNum]) {
        if (state != nullptr) {
            entityStateAllocator.Free(state);
            state = nullptr;
        }
    }
    std::memset(clientPVS[clientNum], 0, sizeof(clientPVS[clientNum]));
}

void zkGameLocal::ServerWriteSnapshot(int clientNum, int sequence, zkBitMsg& msg, unsigned char* clientInPVS,
                                      int numPVSClients) {
    if (clientNum < 0 || clientNum >= MAX_CLIENTS || entities[clientNum] == nullptr) {
        return;
    }
    zkEntity* viewer = ViewerOf(clientNum);
    FreeSnapshotsBefore(clientNum, sequence - SNAPSHOT_HISTORY);

    clientSnapshot_t* snapshot = PushSnapshot(snapshotAllocator, clientSnapshots[clientNum], sequence);

    const pvsHandle_t currentPVS = SetupViewerPVS(viewer);

    WriteQueuedMessages(clientMessageQueues[clientNum], msg);

    const int typeBits = zkClass::GetTypeNumBits();
    // The client's own entity and the one it views must reach it (a client
    // without its own entity reads no further, and the game state follows
    // the viewed one): room for them is kept until the list reaches them.
    int keyEntitiesAhead = viewer != entities[clientNum] ? 2 : 1;
    for (zkEntity* ent = spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        const int number = ent->entityNumber;
        if (number < 0 || number >= GAME_STATE_ENTITY) {
            continue;
        }
        if (number == clientNum || ent == viewer) {
            keyEntitiesAhead--;
        }
        if (!ent->PhysicsTeamInPVS(currentPVS) && number != clientNum) {
            continue;
        }
        snapshot->pvs[number >> 5] |= 1 << (number & 31);
        if (!ent->entityFlags.networkSync) {
            continue;
        }
        EntityDelta written(msg);
        entityNetState_t* state = AllocState(entityStateAllocator, number);
        const bool changed = WriteEntityDelta(written, *ent, clientEntityStates[clientNum][number], *state, typeBits);

        // A change the snapshot has no room for goes out as an unchanged
        // entity does: its base stays, and a later snapshot sends it.
        const int room = msg.GetRemainingWriteBits() - SNAPSHOT_TAIL_RESERVE_BITS -
                         keyEntitiesAhead * MAX_ENTITY_DELTA_BITS;
        if (changed && written.Bits() <= room) {
            written.AppendTo(msg);
            PushState(*snapshot, state);
        } else {
            entityStateAllocator.Free(state);
        }
    }
    msg.WriteBits(GAME_STATE_ENTITY, SNAPSHOT_ENTITY_NUMBER_BITS);

    for (int i = 0; i < ENTITY_PVS_WORDS; i++) {
        msg.WriteDelta(clientPVS[clientNum][i], snapshot->pvs[i], 32);
    }
    pvs.FreeCurrentPVS(currentPVS);

    entityNetState_t* gameState = PushGameState(entityStateAllocator, *snapshot);
    zkBitMsgDelta delta;
    delta.InitWriting(BaseOf(clientEntityStates[clientNum][GAME_STATE_ENTITY]), &gameState->state, &msg);
    WriteGameState(delta, clientNum);

    if (clientInPVS != nullptr && numPVSClients > 0) {
        const int bytes = (numPVSClients + 7) / 8;
        const int maxBytes = static_cast<int>(sizeof(snapshot->pvs));
        std::memcpy(clientInPVS, snapshot->pvs, bytes < maxBytes ? bytes : maxBytes);
    }
}

namespace {
// The entity in slot i made to match the received type, definition and
// spawn count: a stale one is deleted and a replacement spawned.
zkEntity* MatchSnapshotEntity(int i, const zkTypeRecord& type, int entityDefNumber, int spawnCount) {
    zkEntity* ent = gameLocal.entities[i];
    if (ent != nullptr && ent->GetType() == &type && ent->entityDefIndex == entityDefNumber &&
        gameLocal.entitySpawnCounts[i] == spawnCount) {
        return ent;
    }
    if (i == WORLD_ENTITY_NUMBER) {
        // Everything holds pointers into the world: a server cannot replace it.
        gameLocal.Error("ClientReadSnapshot: server tried to replace the world entity");
    }
    if (ent != nullptr) {
        if (i < MAX_CLIENTS) {
            gameLocal.Warning("ClientReadSnapshot: recycling client entity %d", i);
        }
        delete ent;
    }
    gameLocal.spawnCounter = spawnCount;
    zkDict args;
    args.Set("spawn_entnum", FormatTemp("%d", i));
    args.Set("name", FormatTemp("entity%d", i));
    if (entityDefNumber >= 0) {
        const int defs = declManager->GetNumDecls(DECL_ENTITYDEF);
        if (entityDefNumber >= defs) {
            gameLocal.Error("server has %d entityDefs instead of %d", entityDefNumber, defs);
        }
        const zkDecl* def = declManager->DeclByIndex(DECL_ENTITYDEF, entityDefNumber, false);
        const char* classname = def != nullptr ? def->GetName() : "";
        args.Set("classname", classname);
        if (!gameLocal.SpawnEntityDef(args) || gameLocal.entities[i] == nullptr ||
            gameLocal.entities[i]->GetType() != &type) {
            gameLocal.Error("Failed to spawn entity with classname '%s' of type '%s'", classname, type.classname);
        }
    } else if (gameLocal.SpawnEntityType(type, &args) == nullptr || gameLocal.entities[i] == nullptr) {
        gameLocal.Error("Failed to spawn entity of type '%s'", type.classname);
    }
    ent = gameLocal.entities[i];
    ent->entityDefIndex = entityDefNumber;
    if (i < MAX_CLIENTS && gameLocal.numClients < i + 1) {
        gameLocal.numClients = i + 1;
    }
    return ent;
}

void AddToSnapshotList(zkEntity* ent, int sequence) {
    ent->snapshotListNode.Remove();
    ent->snapshotListNode.AddToEnd(gameLocal.snapshotList);
    ent->lastSnapshotSequence = sequence;
}

// An entity the snapshot leaves unchanged is read from the state the client
// acknowledged; false when that state names another entity type or
// definition than the entity in the slot (a type no class has is only
// warned of).
bool ReadAcknowledgedState(zkEntity* ent, entityNetState_t* base, int typeBits) {
    if (base == nullptr) {
        return true;
    }
    zkBitMsgDelta delta;
    delta.InitReading(BaseOf(base), nullptr, nullptr);
    delta.ReadDeltaBits(0, SNAPSHOT_SPAWN_COUNT_BITS);
    const int typeNum = delta.ReadDeltaBits(0, typeBits);
    const int defNum = delta.ReadDeltaBits(0, gameLocal.entityDefIndexBits);
    const zkTypeRecord* type = zkClass::GetTypeByNumber(typeNum);
    if (type != nullptr && type == ent->GetType() && defNum == ent->entityDefIndex) {
        ent->ReadFromSnapshot(delta);
        return true;
    }
    gameLocal.DWarning("entity '%s' is not the right type %p 0x%d 0x%x 0x%x 0x%x", ent->GetName(),
                       static_cast<const void*>(type), ent->GetType()->typeNum, typeNum, ent->entityDefIndex, defNum);
    return type == nullptr || !type->IsType(zkEntity::Type);
}

// A map restart repopulates the client's slots by its own spawning, which
// can place entities in other slots than the server's (the server also
// spawns what only it makes, such as weapons' world models). The server
// sends no entity it already knows the client holds, so a slot whose entity
// differs from the acknowledged state is made the acknowledged entity again,
// as a received one would be.
void RebuildFromAcknowledgedState(int number, entityNetState_t* base, int sequence, int typeBits) {
    zkBitMsgDelta delta;
    delta.InitReading(BaseOf(base), nullptr, nullptr);
    const int spawnCount = delta.ReadDeltaBits(0, SNAPSHOT_SPAWN_COUNT_BITS);
    const zkTypeRecord* type = zkClass::GetTypeByNumber(delta.ReadDeltaBits(0, typeBits));
    const int defNum = gameLocal.ClientRemapDecl(DECL_ENTITYDEF, delta.ReadDeltaBits(0, gameLocal.entityDefIndexBits));
    zkEntity* ent = MatchSnapshotEntity(number, *type, defNum, spawnCount);
    AddToSnapshotList(ent, sequence);
    ent->snapshotBitCount = 0;
    ent->ReadFromSnapshot(delta);
}
}  // namespace

float SnapshotFloat(int bits, float limit) {
    const float value = BitsFloat(bits);
    // Also false for a value that is no number.
    if (!(std::fabs(value) <= limit)) {
        gameLocal.Error("ClientReadSnapshot: snapshot value %g is not a number within %g", value, limit);
    }
    return value;
}

void zkGameLocal::ClientReadSnapshot(int clientNum, int sequence, int gameFrame, int gameTime, int dupeUsercmds,
                                     int aheadOfServer, const zkBitMsg& snapshotMsg) {
    if (clientNum < 0 || clientNum >= MAX_CLIENTS) {
        return;
    }
    zkBitMsg& msg = const_cast<zkBitMsg&>(snapshotMsg);
    if (net_clientLagOMeter.GetBool() && renderSystem != nullptr) {
        ScrollLagometer(aheadOfServer, dupeUsercmds);
        if (!RenderSystemUploadImage("textures/sfx/lagometer.tga", &lagometer[0][0][0], LAGO_SIZE, LAGO_SIZE)) {
            common->Printf("lagometer: UploadImage failed. turning off net_clientLagOMeter\n");
            net_clientLagOMeter.SetBool(false);
        }
    }
    isServer = false;
    isClient = true;
    localClientNum = clientNum;
    clientSmoothingFactor = net_clientSmoothing.GetFloat();
    if (gameRenderWorld != nullptr) {
        RenderWorldDebugClearLines(gameRenderWorld, time);
        RenderWorldDebugClearPolygons(gameRenderWorld, time);
    }
    frameNumber = gameFrame;
    time = gameTime;
    previousTime = gameTime - USERCMD_MSEC;
    multiplayerRandomSeed = gameTime;
    isNewClientFrame = true;
    snapshotList.Clear();

    clientSnapshot_t* snapshot = PushSnapshot(snapshotAllocator, clientSnapshots[clientNum], sequence);

    ProcessBufferedReliableMessages(clientNum, msg);

    const int typeBits = zkClass::GetTypeNumBits();
    for (;;) {
        const int i = msg.ReadBits(SNAPSHOT_ENTITY_NUMBER_BITS);
        if (i == GAME_STATE_ENTITY) {
            break;
        }
        if (i < 0) {
            Error("ClientReadSnapshot: snapshot ends before its entity list");
        }
        entityNetState_t* state = AllocState(entityStateAllocator, i);
        // A server's counts can ask for more state than a slot holds: the read
        // is refused below rather than ending the program.
        state->state.SetAllowOverflow(true);
        PushState(*snapshot, state);
        const int startBits = msg.GetNumBitsRead();
        zkBitMsgDelta delta;
        delta.InitReading(BaseOf(clientEntityStates[clientNum][i]), &state->state, &msg);
        const int spawnCount = delta.ReadDeltaBits(0, SNAPSHOT_SPAWN_COUNT_BITS);
        const int typeNum = delta.ReadDeltaBits(0, typeBits);
        const int entityDefNumber = ClientRemapDecl(DECL_ENTITYDEF, delta.ReadDeltaBits(0, entityDefIndexBits));
        const zkTypeRecord* type = zkClass::GetTypeByNumber(typeNum);
        if (type == nullptr || !type->IsType(zkEntity::Type)) {
            Error("Unknown type number %d for entity %d with class number %d", typeNum, i, entityDefNumber);
        }
        if (entityDefNumber < -1) {
            Error("server has %d entityDefs instead of %d", entityDefNumber, declManager->GetNumDecls(DECL_ENTITYDEF));
        }
        zkEntity* ent = MatchSnapshotEntity(i, *type, entityDefNumber, spawnCount);
        AddToSnapshotList(ent, sequence);
        if (ent->entityFlags.networkHidden) {
            ent->ShowForNetwork();
        }
        ent->ReadFromSnapshot(delta);
        if (state->state.IsOverflowed()) {
            Error("ClientReadSnapshot: state of entity %d does not fit its snapshot slot", i);
        }
        ent->snapshotBitCount = msg.GetNumBitsRead() - startBits;
    }

    zkPlayer* localPlayer = GetLocalPlayer();
    if (entities[clientNum] == nullptr) {
        return;
    }
    if (localPlayer != nullptr && dupeUsercmds > 2) {
        localPlayer->selfSmoothing = true;
    }
    const pvsHandle_t currentPVS = SetupViewerPVS(ViewerOf(clientNum));
    zkList<int> mismatched;
    for (int i = 0; i < ENTITY_PVS_WORDS; i++) {
        snapshot->pvs[i] = msg.ReadDelta(clientPVS[clientNum][i], 32);
    }

    for (zkEntity* ent = spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        const int number = ent->entityNumber;
        if (ent->lastSnapshotSequence == sequence || ent->entityFlags.clientSpawned || number < 0 ||
            number >= GAME_STATE_ENTITY) {
            continue;
        }
        const bool inSnapshot = (snapshot->pvs[number >> 5] & (1 << (number & 31))) != 0;
        if (inSnapshot) {
            if (ent->entityFlags.networkHidden) {
                ent->ShowForNetwork();
            }
            AddToSnapshotList(ent, sequence);
            ent->snapshotBitCount = 0;
            // Players and the world are kept; every other entity may be replaced.
            if (!ReadAcknowledgedState(ent, clientEntityStates[clientNum][number], typeBits) &&
                number >= MAX_CLIENTS && number != WORLD_ENTITY_NUMBER) {
                mismatched.Append(number);
            }
        } else if (ent->PhysicsTeamInPVS(currentPVS)) {
            // The server counts every entity it holds in this view, so one it
            // leaves out is gone there: a synchronised map entity removed
            // before this client joined (a pickup taken for good) is hidden as
            // any other, and shown again should the server count it once more.
            // A map entity the server never sends (a light, a static) stays: the
            // client's view runs ahead of the server's, and such an entity
            // coming into it would blink out until the next snapshot.
            if (number < MAX_CLIENTS || SpawnedAfterPopulate(number) || ent->entityFlags.networkSync) {
                ent->HideForNetwork();
            } else {
                DWarning("client thinks map entity 0x%x (%s) is stale, sequence 0x%x", number, ent->GetName(),
                         sequence);
            }
        } else if (!ent->entityFlags.networkHidden &&
                   (ent->entityFlags.networkSync || SpawnedAfterPopulate(number))) {
            ent->HideForNetwork();
        }
    }
    pvs.FreeCurrentPVS(currentPVS);
    for (int k = 0; k < mismatched.Num(); k++) {
        RebuildFromAcknowledgedState(mismatched[k], clientEntityStates[clientNum][mismatched[k]], sequence, typeBits);
    }

    // Even a game-state record that changed nothing takes a bit for each shader
    // parameter: fewer bits left are at most the padding of the message's end.
    if (msg.GetRemainingReadBits() < GLOBAL_SHADER_PARAM_COUNT) {
        Error("ClientReadSnapshot: snapshot ends before its game state");
    }
    entityNetState_t* gameState = PushGameState(entityStateAllocator, *snapshot);
    zkBitMsgDelta delta;
    delta.InitReading(BaseOf(clientEntityStates[clientNum][GAME_STATE_ENTITY]), &gameState->state, &msg);
    ReadGameState(delta, clientNum);

    DrawSnapshotDebug(clientNum);
    ClientDeliverEvents();
}

gameFrameResult_t zkGameLocal::ClientPrediction(int clientNum, const userCommand_t* clientCmds, int) {
    gameFrameResult_t result{};
    result.sessionCommand[0] = '\0';
    if (clientNum < 0 || clientNum >= MAX_CLIENTS || entities[clientNum] == nullptr) {
        return result;
    }
    if (entities[clientNum]->IsType(wqArtificialPlayer::Type)) {
        static_cast<zkPlayer*>(entities[clientNum])->isLagged = false;
    } else if (entities[clientNum]->IsType(zkPlayer::Type)) {
        const int sinceLastPacket = networkSystem != nullptr ? networkSystem->ClientGetTimeSinceLastPacket() : 0;
        static_cast<zkPlayer*>(entities[clientNum])->isLagged = sinceLastPacket >= net_clientMaxPrediction.GetInteger();
    }
    isServer = false;
    isClient = true;
    localClientNum = clientNum;
    frameNumber++;
    previousTime = time;
    clientSmoothingFactor = net_clientSmoothing.GetFloat();
    time += USERCMD_MSEC;
    multiplayerRandomSeed = time;
    if (time > clientFrameTime) {
        clientFrameTime = time;
        isNewClientFrame = true;
    } else {
        isNewClientFrame = false;
    }
    const int commands = numClients < MAX_CLIENTS ? numClients : MAX_CLIENTS;
    for (int i = 0; i < commands && clientCmds != nullptr; i++) {
        usercmds[i] = clientCmds[i];
    }

    SetupPlayerPVS();
    sortSnapshotTeamMasters = true;
    SortSnapshotEntityList();
    for (zkEntity* ent = snapshotList.Next(); ent != nullptr; ent = ent->snapshotListNode.Next()) {
        ent->thinkFlags |= THINK_PHYSICS;
        ent->ClientPredictionThink();
    }
    if (isNewClientFrame) {
        for (zkEntity* ent = activeList.Next(); ent != nullptr; ent = ent->activeListNode.Next()) {
            if (ent->entityFlags.clientSpawned) {
                ent->thinkFlags |= THINK_PHYSICS;
                ent->ClientPredictionThink();
            }
        }
    }
    zkEvent::ServiceEvents();
    FreePlayerPVS();
    if (isNewClientFrame) {
        RunDebugInfo();
        DrawDebugLines();
    }
    if (pendingSessionCommand.Length() > 0) {
        zkStr::Copynz(result.sessionCommand, pendingSessionCommand.c_str(), sizeof(result.sessionCommand));
    }
    if (auxDisplayPresent) {
        UpdateAuxDisplay();
    }
    return result;
}
