// Reliable game messages between server and clients, entity network
// events and the remapping of declaration indexes.
//
// Everything read here comes from a peer that may be hostile or broken:
// every count, index, client number and size is checked before it is used.

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "baselib/message/BitMsg.h"
#include "baselib/text/LangDict.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/NetworkSystem.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/specific/player/ArtificialPlayer.h"
#include "game/specific/player/Player.h"

namespace {
constexpr int NAME_BUFFER = 128;
constexpr int LONG_BUFFER = 1024;
constexpr int MAX_SPECIAL_ARGS = 128;
// ServerSendSpecialMessage writes and ShowSpecialMessage reads the kind with this width, so it
// must change for both at once; 4 bits hold kinds 0 to 15.
constexpr int SPECIAL_KIND_BITS = 4;
// The most entries a server may make a client's remap list of one type hold.
constexpr int MAX_REMAP_ENTRIES = 1 << 16;

// A reader over a received message that does not touch the caller's read position.
zkBitMsg ReaderFor(const zkBitMsg& msg) {
    zkBitMsg reader = msg;
    return reader;
}

// Indexes of these two types are translated between server and client. The remap functions pass
// all other types through unchanged, so both sides must already agree on those.
bool IsRemappedType(int declType) { return declType == REMAPPED_DECL_MATERIAL || declType == REMAPPED_DECL_SOUND; }

void BuildAndSend(int to, const zkBitMsg& msg) {
    if (networkSystem != nullptr) {
        networkSystem->ServerSendReliableMessage(to, msg);
    }
}
}  // namespace

// Puts every client slot and queue back to an empty state. The queues that hold received events
// also get a limit here, so that a peer sending too many cannot make them grow without end.
void zkGameLocal::InitNetworkState() {
    for (int i = 0; i < MAX_CLIENTS; i++) {
        for (int type = 0; type < MAX_DECL_TYPES; type++) {
            clientDeclRemap[i][type].Clear();
        }
        std::memset(clientEntityStates[i], 0, sizeof(clientEntityStates[i]));
        std::memset(clientPVS[i], 0, sizeof(clientPVS[i]));
        clientSnapshots[i] = nullptr;
        clientEventQueues[i].Init();
        clientEventQueues[i].SetLimit(CLIENT_EVENT_QUEUE_LIMIT);
    }
    eventQueue.Init();
    eventQueue.SetLimit(SERVER_EVENT_QUEUE_LIMIT);
    savedEventQueue.Init();
    const int entityDefs = declManager != nullptr ? declManager->GetNumDecls(DECL_ENTITYDEF) : 0;
    entityDefIndexBits = 0;
    // Counts the bits the number of entity definitions takes; the result is then stored one larger
    // and negated. With 5 definitions the count goes 5, 2, 1, 0, which gives 3 bits and a stored
    // value of -4; with none the value is -1.
    for (int count = entityDefs; count > 0; count >>= 1) {
        entityDefIndexBits++;
    }
    entityDefIndexBits = -(entityDefIndexBits + 1);
    localClientNum = 0;
    clientFrameTime = 0;
    isNewClientFrame = true;
    clientSmoothingFactor = net_clientSmoothing.GetFloat();
}

// The snapshot pointers are set to null along with the allocators' shutdown, so that no slot keeps
// a pointer to a snapshot that is gone.
void zkGameLocal::ShutdownNetworkState() {
    entityStateAllocator.Shutdown();
    snapshotAllocator.Shutdown();
    eventQueue.Shutdown();
    savedEventQueue.Shutdown();
    for (int i = 0; i < MAX_CLIENTS; i++) {
        clientEventQueues[i].Shutdown();
        std::memset(clientEntityStates[i], 0, sizeof(clientEntityStates[i]));
        std::memset(clientPVS[i], 0, sizeof(clientPVS[i]));
        clientSnapshots[i] = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Declaration remapping
// ---------------------------------------------------------------------------

void zkGameLocal::ResetClientDeclRemap(int clientNum) {
    if (clientNum < 0 || clientNum >= MAX_CLIENTS) {
        return;
    }
    // The server runs this in ServerClientEnter and the client when it receives INIT_DECL_REMAP,
    // so both start from the same assumption: explicit declarations have equal indexes on the two
    // sides.
    for (const int type : {REMAPPED_DECL_MATERIAL, REMAPPED_DECL_SOUND}) {
        zkList<int>& remap = clientDeclRemap[clientNum][type];
        const int count = declManager->GetNumDecls(static_cast<zkDeclType>(type));
        remap.Clear();
        for (int i = 0; i < count; i++) {
            remap.Append(-1);
        }
        for (int i = 0; i < count; i++) {
            const zkDecl* decl = declManager->DeclByIndex(static_cast<zkDeclType>(type), i, false);
            // The walk ends at the first implicit declaration, so explicit ones must come first to
            // be mapped. If 300 of 500 is the first implicit one, 0 to 299 map to themselves and
            // 300 to 499 stay -1 until a remap message names them.
            if (decl == nullptr || decl->IsImplicit()) {
                break;
            }
            remap[i] = i;
        }
    }
}

// The index comes back unchanged in every case; the call matters for its side effect, which is to
// tell a client what the index means. A negative clientNum does this for all clients.
int zkGameLocal::ServerRemapDecl(int clientNum, int declType, int index) {
    if (!IsRemappedType(declType) || index < 0) {
        return index;
    }
    if (clientNum < 0) {
        for (int client = 0; client < MAX_CLIENTS; client++) {
            ServerRemapDeclForClient(client, declType, index);
        }
    } else if (clientNum < MAX_CLIENTS) {
        ServerRemapDeclForClient(clientNum, declType, index);
    }
    return index;
}

void zkGameLocal::ServerRemapDeclForClient(int clientNum, int declType, int index) {
    // A slot without an entity has nobody to tell. Its lists are rebuilt in ServerClientEnter
    // before a player is spawned there.
    if (entities[clientNum] == nullptr) {
        return;
    }
    zkList<int>& remap = clientDeclRemap[clientNum][declType];
    // A declaration created after the last reset has an index past the end of the list, so the gap
    // is filled with unmapped entries.
    while (remap.Num() <= index) {
        remap.Append(-1);
    }
    // Anything but -1 means the client can already translate this index, so a mapping is sent once
    // per reset rather than at each use.
    if (remap[index] != -1) {
        return;
    }
    const zkDecl* decl = declManager->DeclByIndex(static_cast<zkDeclType>(declType), index, false);
    if (decl == nullptr) {
        Error("server tried to remap bad %s decl index %d",
              declManager->GetDeclNameFromType(static_cast<zkDeclType>(declType)), index);
    }
    // On the server the entry only records that the client has been told. The client's own index
    // may differ and is not known here.
    remap[index] = index;
    uint8_t buffer[MAX_GAME_MESSAGE_SIZE];
    zkBitMsg out;
    out.Init(buffer, sizeof(buffer));
    out.WriteBits(GAME_RELIABLE_MESSAGE_REMAP_DECL, 8);
    out.WriteBits(declType, 8);
    out.WriteBits(index, 32);
    // The name is what the two sides have in common: the client looks it up to find its own index.
    out.WriteString(decl->GetName());
    BuildAndSend(clientNum, out);
}

// Turns an index from the server into the local one, using the lists that ResetClientDeclRemap and
// the REMAP_DECL messages fill. Both checks count on Error not returning, since the last line
// would otherwise index past the list.
int zkGameLocal::ClientRemapDecl(int declType, int index) {
    if (!IsRemappedType(declType) || index < 0) {
        return index;
    }
    const zkList<int>& remap = clientDeclRemap[localClientNum][declType];
    const char* typeName = declManager->GetDeclNameFromType(static_cast<zkDeclType>(declType));
    if (remap.Num() == 0) {
        Error("client received decl index %d before %s decl remap was initialized", index, typeName);
    }
    if (index >= remap.Num() || remap[index] == -1) {
        Error("client received unmapped %s decl index %d from server", typeName, index);
    }
    return remap[index];
}

// ---------------------------------------------------------------------------
// Entity network events
// ---------------------------------------------------------------------------

void zkGameLocal::EventWarning(const netEntityEvent_t* event, const char* fmt, ...) const {
    char buffer[PRINT_BUFFER_SIZE];
    int length = zkStr::snPrintf(buffer, sizeof(buffer), "event %d for entity %d %d: ", event->event,
                                 event->spawnId & ENTITY_HANDLE_NUMBER_MASK,
                                 HandleSpawnCount(event->spawnId));
    // A prefix that did not fit can give a negative length or one beyond the buffer. The clamp
    // leaves vsnprintf at least one byte; without it the remaining size could wrap round to a huge
    // number.
    if (length < 0 || length >= PRINT_BUFFER_SIZE) {
        length = PRINT_BUFFER_SIZE - 1;
    }
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer + length, sizeof(buffer) - length, fmt, args);
    va_end(args);
    // The warning ends the line itself: a line end here would print a blank line after each.
    common->DeveloperWarning("%s", buffer);
}

// Stores the event with the current game time so that ServerSendInitialState can replay it to each
// client that joins later. Parameters longer than MAX_EVENT_PARAM_SIZE are cut to that size, and
// null params are stored as none.
void zkGameLocal::SaveEventForLateJoiners(const zkEntity* ent, int eventNumber, const zkBitMsg* params) {
    netEntityEvent_t* event = savedEventQueue.Alloc();
    event->spawnId = GetSpawnId(ent);
    event->event = eventNumber;
    event->time = time;
    event->paramsSize = 0;
    if (params != nullptr) {
        event->paramsSize = params->GetSize() < MAX_EVENT_PARAM_SIZE ? params->GetSize() : MAX_EVENT_PARAM_SIZE;
        std::memcpy(event->paramsBuf, params->GetReadData(), event->paramsSize);
    }
    savedEventQueue.Enqueue(event, zkNetEventQueue::QUEUE_APPEND);
}

namespace {
// Reads handle, number, time and parameters; false (with the warning) for a
// size above the parameter buffer, whose bytes are then left unread. Such an
// event is dropped rather than queued: delivered, it would hand the entity
// whatever an earlier event left in the recycled record.
bool ReadNetEvent(zkBitMsg& msg, netEntityEvent_t& event) {
    // The order and widths must match what ServerSendInitialState writes. The handle, number and
    // time are filled in before the size is judged, so a caller can still use them when the result
    // is false.
    event.spawnId = msg.ReadBits(32);
    event.event = msg.ReadBits(8);
    event.time = msg.ReadBits(32);
    event.paramsSize = msg.ReadBits(8);
    if (event.paramsSize < 0) {
        event.paramsSize = 0;
    }
    if (event.paramsSize > MAX_EVENT_PARAM_SIZE) {
        gameLocal.EventWarning(&event, "invalid param size");
        event.paramsSize = 0;
        return false;
    }
    if (event.paramsSize > 0) {
        // The size is replaced by what ReadData returns, so that a message cut short does not
        // leave the event claiming bytes it did not receive.
        msg.ReadByteAlign();
        event.paramsSize = msg.ReadData(event.paramsBuf, event.paramsSize);
    }
    return true;
}

// A message reading the event's stored parameters from their start.
void ReadParams(netEntityEvent_t& event, zkBitMsg& params) {
    // The reader works directly on the event's buffer, so the event must not be freed until the
    // entity is done with params. SetSize ends reading at the stored bytes instead of the end of
    // the buffer, where an earlier event's data may remain.
    params.Init(event.paramsBuf, sizeof(event.paramsBuf));
    params.SetSize(event.paramsSize);
    params.RestartReading();
}
}  // namespace

// Hands each client's due events to their entities. A queue is read from its start until the first
// event still ahead: with events at 100, 200 and 300 and the time at 220, the first two are
// delivered and the third waits for a later call.
void zkGameLocal::ServerDeliverEvents() {
    for (int client = 0; client < MAX_CLIENTS; client++) {
        zkNetEventQueue& queue = clientEventQueues[client];
        while (queue.Start() != nullptr && queue.Start()->time <= time) {
            netEntityEvent_t* event = queue.Dequeue();
            zkEntity* ent = EntityForHandle(event->spawnId);
            if (event->spawnId != 0 && ent != nullptr) {
                zkBitMsg params;
                ReadParams(*event, params);
                if (!ent->ServerReceiveEvent(event->event, event->time, params)) {
                    EventWarning(event, "unknown event");
                }
            } else {
                EventWarning(event, "Entity does not exist any longer, or has not been spawned yet.");
            }
            // Freed last, because params reads from the event's buffer and EventWarning prints its
            // fields.
            queue.Free(event);
        }
    }
}

// The client has a single queue, filled by EVENT messages from the server, and walks it as
// ServerDeliverEvents walks each of its own.
void zkGameLocal::ClientDeliverEvents() {
    while (eventQueue.Start() != nullptr && eventQueue.Start()->time <= time) {
        netEntityEvent_t* event = eventQueue.Dequeue();
        zkEntity* ent = EntityForHandle(event->spawnId);
        if (event->spawnId != 0 && ent != nullptr) {
            zkBitMsg params;
            ReadParams(*event, params);
            if (!ent->ClientReceiveEvent(event->event, event->time, params)) {
                EventWarning(event, "unknown event");
            }
        } else if (entities[event->spawnId & ENTITY_HANDLE_NUMBER_MASK] == nullptr) {
            // Only an empty slot is reported. If another entity has taken the slot in the
            // meantime, the late event is dropped in silence.
            EventWarning(event, "Entity does not exist any longer, or has not been spawned yet.");
        }
        eventQueue.Free(event);
    }
}

// ---------------------------------------------------------------------------
// Sending
// ---------------------------------------------------------------------------

void zkGameLocal::ServerSendChatMessage(int to, const char* name, const char* text) {
    uint8_t buffer[MAX_GAME_MESSAGE_SIZE];
    zkBitMsg out;
    out.Init(buffer, sizeof(buffer));
    out.WriteBits(GAME_RELIABLE_MESSAGE_CHAT, 8);
    out.WriteString(name);
    out.WriteString(text);
    BuildAndSend(to, out);
    // The server's own player gets the line directly, because running the message through
    // ClientProcessReliableMessage would turn this game into a client.
    if (to == -1 || to == localClientNum) {
        multiplayerGame.AddChatLine(FormatTemp(zkMultiplayerGame::CHAT_LINE_FORMAT, name, text));
    }
}

// Fills the single %s of a format or returns the format untouched. "%s joined" with "Vesk" gives
// "Vesk joined", while "%d left" and "%s beat %s" come back as they are, because formatting them
// would read arguments that were not passed. A doubled percent sign also returns the text
// unformatted.
zkStr zkGameLocal::FormatLanguageText(const char* format, const char* arg) {
    // A format from a file or a peer is only trusted with one plain "%s".
    int strings = 0;
    for (const char* c = format; *c != '\0'; c++) {
        if (*c != '%') {
            continue;
        }
        if (c[1] == 's') {
            strings++;
            c++;
        } else {
            return zkStr(format);
        }
    }
    if (strings > 1) {
        return zkStr(format);
    }
    zkStr text;
    zkStr::FormatTo(text, format, arg);
    return text;
}

namespace {
// The text a special message shows, or false when its kind shows nothing.
bool SpecialText(int kind, int argc, char args[][NAME_BUFFER], zkStr& text) {
    zkLangDict& lang = common->GetLanguageDict();
    // In each of these kinds args[0] is a language key. Kinds 1 and 2 put args[1], or an empty
    // string, into the text found; kind 3 shows it without formatting. The argc tests matter
    // because the array is reused and may hold strings from an earlier message.
    if ((kind == 1 || kind == 2) && argc >= 1) {
        text = zkGameLocal::FormatLanguageText(lang.GetString(args[0]), argc >= 2 ? args[1] : "");
        return true;
    }
    if (kind == 3 && argc >= 1) {
        text = lang.GetString(args[0]);
        return true;
    }
    return false;
}

// Shows a special message read after its type as a chat line.
void ShowSpecialMessage(zkBitMsg& msg) {
    char label[NAME_BUFFER];
    msg.ReadString(label, sizeof(label));
    const int kind = msg.ReadBits(SPECIAL_KIND_BITS);
    const int argc = msg.ReadBits(8);
    // The count travels in 8 bits and can say up to 255, while the array holds 128. A larger count
    // drops the whole message before any argument is read.
    if (argc < 0 || argc > MAX_SPECIAL_ARGS) {
        return;
    }
    // 128 arguments of 128 bytes make 16384 bytes, which static storage keeps off the stack.
    static char args[MAX_SPECIAL_ARGS][NAME_BUFFER];
    for (int i = 0; i < argc; i++) {
        msg.ReadString(args[i], NAME_BUFFER);
    }
    zkStr text;
    if (SpecialText(kind, argc, args, text)) {
        gameLocal.multiplayerGame.AddChatLine(
            FormatTemp(zkMultiplayerGame::CHAT_LINE_FORMAT, common->GetLanguageDict().GetString(label), text.c_str()));
    }
}
}  // namespace

// Label, kind, count and arguments are written in the order ShowSpecialMessage reads them. argv
// must hold argc strings, and argc must stay within MAX_SPECIAL_ARGS, or the receiver drops the
// message.
void zkGameLocal::ServerSendSpecialMessage(int kind, int to, const char* label, int argc, const char** argv) {
    uint8_t buffer[MAX_GAME_MESSAGE_SIZE];
    zkBitMsg out;
    out.Init(buffer, sizeof(buffer));
    out.WriteBits(GAME_RELIABLE_MESSAGE_SPECIAL, 8);
    out.WriteString(label);
    out.WriteBits(kind, SPECIAL_KIND_BITS);
    out.WriteBits(argc, 8);
    for (int i = 0; i < argc; i++) {
        out.WriteString(argv[i]);
    }
    BuildAndSend(to, out);
    // Shown here without reading it as a client: the server stays the server.
    if (to == -1 || to == localClientNum) {
        out.RestartReading();
        // Skips the message type, since ShowSpecialMessage starts at the label.
        out.ReadBits(8);
        ShowSpecialMessage(out);
    }
}

// False means the message was not stored and will not arrive. Of the cases checked here, only a
// full queue prints a warning; a bad client number and an artificial player are passed over in
// silence.
bool zkGameLocal::QueueClientReliableMessage(int clientNum, const zkBitMsg& msg) {
    if (clientNum < 0 || clientNum >= MAX_CLIENTS) {
        return false;
    }
    // The queue leaves only inside the client's snapshots, and an artificial
    // player's slot gets none: queued there, a message would never go and the
    // ring would only fill up.
    if (entities[clientNum] != nullptr && entities[clientNum]->IsType(wqArtificialPlayer::Type)) {
        return false;
    }
    zkMsgQueue& queue = clientMessageQueues[clientNum];
    // An entry takes ENTRY_OVERHEAD bytes besides its data, so a message exactly as large as the
    // free space does not fit.
    if (queue.GetSpaceLeft() < msg.GetSize() + zkMsgQueue::ENTRY_OVERHEAD) {
        Warning("QueueClientReliableMessage: queue of client %d is full, message of %d bytes lost", clientNum,
                msg.GetSize());
        return false;
    }
    return queue.Add(msg.GetReadData(), msg.GetSize(), false);
}

void zkGameLocal::ProcessBufferedReliableMessages(int clientNum, const zkBitMsg& snapshotMsg) {
    // The snapshot's read position moves past the block: the caller's reader is shared.
    zkBitMsg& msg = const_cast<zkBitMsg&>(snapshotMsg);
    static zkMsgQueue queue;
    // The queue is static, so it is emptied before each block; messages left over from an earlier
    // call would otherwise be processed again.
    queue.Init(0);
    if (!ReadSizedBlock(queue, msg)) {
        Warning("ProcessBufferedReliableMessages: bad queued message block");
        return;
    }
    static uint8_t buffer[zkMsgQueue::MAX_QUEUE_SIZE];
    int size = 0;
    // Messages leave the queue one at a time and go through the same handler as a message that
    // arrives by itself.
    while (queue.Get(buffer, sizeof(buffer), size, false)) {
        zkBitMsg item;
        item.Init(buffer, MAX_GAME_MESSAGE_SIZE);
        item.SetSize(size);
        item.RestartReading();
        ClientProcessReliableMessage(clientNum, item);
    }
}

// ---------------------------------------------------------------------------
// Receiving
// ---------------------------------------------------------------------------

void zkGameLocal::ClientProcessReliableMessage(int clientNum, const zkBitMsg& received) {
    if (clientNum < 0 || clientNum >= MAX_CLIENTS) {
        return;
    }
    // Every message with a valid client number, whatever its type, puts the game into the client
    // role and makes that slot the local one. Code that must remain the server cannot call this.
    isServer = false;
    isClient = true;
    localClientNum = clientNum;
    clientSmoothingFactor = net_clientSmoothing.GetFloat();

    zkBitMsg msg = ReaderFor(received);
    const int type = msg.ReadBits(8);
    switch (type) {
        case GAME_RELIABLE_MESSAGE_INIT_DECL_REMAP:
            // This clears the lists, so any mapping received earlier is lost and must be sent
            // again.
            ResetClientDeclRemap(localClientNum);
            break;
        case GAME_RELIABLE_MESSAGE_REMAP_DECL: {
            const int declType = msg.ReadBits(8);
            const int index = msg.ReadBits(32);
            char name[LONG_BUFFER];
            msg.ReadString(name, sizeof(name));
            // Only the remapped types reach the lookup: any other would be fatal there.
            if (!IsRemappedType(declType) || index < 0) {
                Warning("ignoring remap of declaration type %d index %d", declType, index);
                break;
            }
            const zkDecl* decl = declManager->FindType(static_cast<zkDeclType>(declType), name, false);
            if (decl == nullptr) {
                break;
            }
            zkList<int>& remap = clientDeclRemap[localClientNum][declType];
            // An index of 2000000000 would otherwise make the loop below append two billion
            // entries. The highest index accepted is 65535.
            if (index >= MAX_REMAP_ENTRIES) {
                Warning("ignoring remap of %s to index %d", name, index);
                break;
            }
            while (remap.Num() <= index) {
                remap.Append(-1);
            }
            // The slot is the server's index and the value is the local one: if the server's 310
            // is the declaration stored here at 295, remap[310] becomes 295 and ClientRemapDecl
            // returns that.
            remap[index] = decl->GetIndex();
            break;
        }
        case GAME_RELIABLE_MESSAGE_SPAWN_PLAYER: {
            const int client = msg.ReadBits(8);
            const int spawnCount = msg.ReadBits(32);
            if (client < 0 || client >= MAX_CLIENTS) {
                Warning("ignoring spawn of player %d", client);
                break;
            }
            // A player already in the slot is kept and only takes the new spawn count.
            if (entities[client] == nullptr) {
                SpawnPlayer(client);
                if (entities[client] != nullptr) {
                    entities[client]->FreeModelDef();
                }
            }
            // Written after the spawn so that the server's count is the one that stands. Handles
            // sent by the server carry this count, and a delete with another one is ignored.
            entitySpawnCounts[client] = spawnCount;
            break;
        }
        case GAME_RELIABLE_MESSAGE_DELETE_ENTITY: {
            const int handle = msg.ReadBits(32);
            // The handle holds a slot number and a spawn count, and both must match: a delete for
            // spawn 12 of slot 40 does nothing once the slot holds spawn 13. The range test stands
            // before the array reads it guards.
            const int number = handle & ENTITY_HANDLE_NUMBER_MASK;
            // The world is never deleted: everything holds pointers into it.
            if (handle != 0 && handle != -1 && number < MAX_GENTITIES && number != WORLD_ENTITY_NUMBER &&
                entitySpawnCounts[number] == HandleSpawnCount(handle) && entities[number] != nullptr) {
                delete entities[number];
            }
            break;
        }
        case GAME_RELIABLE_MESSAGE_SPECIAL:
            ShowSpecialMessage(msg);
            break;
        case GAME_RELIABLE_MESSAGE_RESTART:
            RestartMultiplayerMap();
            break;
        case GAME_RELIABLE_MESSAGE_SERVER_INFO: {
            zkDict info;
            msg.ReadDictDelta(info, nullptr);
            ApplyServerInfo(info);
            break;
        }
        case GAME_RELIABLE_MESSAGE_PORTAL_STATES: {
            const int count = msg.ReadBits(32);
            // Each state costs 4 bits: a count the message cannot hold is refused whole.
            if (count < 0 || count > msg.GetRemainingReadBits() / PORTAL_STATE_BITS) {
                Warning("ignoring %d portal states", count);
                break;
            }
            const int portals = gameRenderWorld != nullptr ? RenderWorldNumPortals(gameRenderWorld) : 0;
            for (int i = 1; i <= count; i++) {
                const int state = msg.ReadBits(PORTAL_STATE_BITS);
                // States for portals this map does not have are still read, but dropped. Portals
                // beyond the sent count keep their state.
                if (i <= portals) {
                    RenderWorldSetPortalState(gameRenderWorld, i, state);
                }
            }
            break;
        }
        case GAME_RELIABLE_MESSAGE_PORTAL: {
            const int portal = msg.ReadBits(32);
            const int state = msg.ReadBits(PORTAL_STATE_BITS);
            // Portal numbers start at 1, so 0 is refused along with numbers past the last portal.
            if (gameRenderWorld != nullptr && portal >= 1 && portal <= RenderWorldNumPortals(gameRenderWorld)) {
                RenderWorldSetPortalState(gameRenderWorld, portal, state);
            }
            break;
        }
        case GAME_RELIABLE_MESSAGE_EVENT: {
            // ReadNetEvent fills the queue's own record in place. Once allocated, the record must
            // be either enqueued or freed, or the queue loses it.
            netEntityEvent_t* event = eventQueue.Alloc();
            if (ReadNetEvent(msg, *event)) {
                eventQueue.Enqueue(event, zkNetEventQueue::QUEUE_APPEND);
                if (eventQueue.TakeOverflowReport()) {
                    Warning("the server sent more than %d entity events ahead: the oldest are dropped",
                            SERVER_EVENT_QUEUE_LIMIT);
                }
            } else {
                eventQueue.Free(event);
            }
            break;
        }
        default:
            // A server newer than this client, or a broken one, costs the message, never the game.
            if (!multiplayerGame.ClientProcessMessage(type, msg)) {
                Warning("Unknown server->client reliable message: %d (dropped)", type);
            }
    }
}

// Events are the one type handled here; every other type is offered to multiplayerGame. Unlike the
// client's handler, this one leaves isServer, isClient and localClientNum alone.
void zkGameLocal::ServerProcessReliableMessage(int clientNum, const zkBitMsg& received) {
    if (clientNum < 0 || clientNum >= MAX_CLIENTS) {
        return;
    }
    zkBitMsg msg = ReaderFor(received);
    const int type = msg.ReadBits(8);
    switch (type) {
        case GAME_RELIABLE_MESSAGE_EVENT: {
            zkNetEventQueue& queue = clientEventQueues[clientNum];
            netEntityEvent_t* event = queue.Alloc();
            // Reading comes first because the ownership test needs the handle, which is filled in
            // even when the event is invalid.
            const bool valid = ReadNetEvent(msg, *event);
            // A client speaks only for its own player.
            const bool owned = (event->spawnId & ENTITY_HANDLE_NUMBER_MASK) == clientNum;
            // A player's entity number equals its client number, so client 3 may send events for
            // slot 3 and no other. ReadNetEvent has already warned about a bad size, so only wrong
            // ownership is reported here.
            if (!valid || !owned) {
                if (!owned) {
                    EventWarning(event, "client %d does not own the entity", clientNum);
                }
                queue.Free(event);
                break;
            }
            queue.Enqueue(event, zkNetEventQueue::QUEUE_DROP_LATER);
            if (queue.TakeOverflowReport()) {
                Warning("client %d sent more than %d entity events ahead: the oldest are dropped", clientNum,
                        CLIENT_EVENT_QUEUE_LIMIT);
            }
            break;
        }
        default:
            // A type a client may not send, the server's own ones among them,
            // is ignored: the server carries on.
            if (!multiplayerGame.ServerProcessMessage(clientNum, type, msg)) {
                Warning("Unknown client->server reliable message: %d", type);
            }
            break;
    }
}
