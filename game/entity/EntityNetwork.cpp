// The entity's part of the network game: the bind, colour and GUI words
// that subclasses put into snapshots, the reliable entity-event message
// sent between server and clients, and the handler of received events.
//
// A client trusts nothing the server sends: entity numbers, declaration
// indexes and payload lengths are checked before they are used, and a
// malformed event is dropped with a developer warning.

#include <bit>
#include <cstring>

#include "baselib/extras/BitPacking.h"
#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/NetworkSystem.h"
#include "game/props/BrittleFracture.h"
#include "game/entity/Entity.h"
#include "game/GameLocal.h"
#include "game/gamesys/Utils.h"
#include "game/gamesys/Event.h"
#include "game/net/NetworkState.h"
#include "game/specific/player/Player.h"
#include "game/world/WorldSpawn.h"
#include "ui/UserInterface.h"

namespace {
// Packs entity state into fixed-width snapshot words and events into small messages, and unpacks
// them at the other end, so field widths and order must agree between each writer and its reader.
// An outgoing event passes the frame and size checks, becomes an EventMessage, and is then sent
// through the network system or queued for the clients that can see it. An incoming one goes
// through ClientReceiveEvent into a PayloadReader, whose completeness flag the handlers test
// before they act on the values. Snapshot readers compare with the present state first, so a
// repeated bind or GUI state is not applied again.
constexpr int BIND_WORD_BITS = 24;
// The highest number also stands for "no master" in the bind word, so an entity with that number
// cannot be sent as a master.
constexpr int BIND_NUMBER_MASK = MAX_GENTITIES - 1;
// The master's entity number, the oriented bit, two bits of kind, then the joint or body above them.
constexpr int BIND_ORIENTED_SHIFT = GENTITYNUM_BITS;
constexpr int BIND_KIND_SHIFT = BIND_ORIENTED_SHIFT + 1;
constexpr int BIND_KIND_BITS = 2;
constexpr int BIND_KIND_MASK = (1 << BIND_KIND_BITS) - 1;
constexpr int BIND_KIND_JOINT = 1;
constexpr int BIND_KIND_BODY = 2;
// From the lowest bit up: 12 bits of master number, 1 oriented bit, 2 bits of kind and 9 bits of
// joint or body number.
constexpr int BIND_POSITION_SHIFT = BIND_KIND_SHIFT + BIND_KIND_BITS;
constexpr int BIND_POSITION_MAX = (1 << (BIND_WORD_BITS - BIND_POSITION_SHIFT)) - 1;
// A change to the width of entity numbers would move the fields above it and shrink the range of
// joints; this stops the build instead.
static_assert(BIND_POSITION_SHIFT == 15 && BIND_POSITION_MAX == 511);
constexpr int GUI_STATE_BITS = 8;
constexpr int SOUND_EVENT_MAX_AGE_MS = 1000;
constexpr int DIR_BITS = 24;
constexpr int MATERIAL_LIST_BYTES = 128;
constexpr float DECAL_DEPTH_NEAR = 10.0f;
constexpr float DECAL_DEPTH_FAR = 100.0f;

// The message every send builds: type, handle, identifier, time, payload.
class EventMessage {
public:
    EventMessage(const zkEntity& ent, int eventId, const zkBitMsg* payload) {
        msg.Init(buffer, sizeof(buffer));
        msg.WriteBits(GAME_RELIABLE_MESSAGE_EVENT, 8);
        msg.WriteBits(gameLocal.GetSpawnId(&ent), 32);
        msg.WriteBits(eventId, 8);
        msg.WriteBits(gameLocal.time, 32);
        // A null payload and an empty one look the same on the wire: size 0 and no data. Senders
        // must call PayloadFits before building a message, since the size field below can hold no
        // more than 255.
        const int size = payload != nullptr ? payload->GetSize() : 0;
        msg.WriteBits(size, 8);
        if (size > 0) {
            msg.WriteData(payload->GetReadData(), size);
        }
    }
    // The reference points into this object, so it must not be used after the EventMessage is
    // gone.
    const zkBitMsg& Get() const { return msg; }

private:
    uint8_t buffer[MAX_GAME_MESSAGE_SIZE];
    zkBitMsg msg;
};

// Reads payload fields and remembers whether any of them ran past the end.
class PayloadReader {
public:
    explicit PayloadReader(zkBitMsg& source) : msg(source) {}
    int Bits(int numBits) {
        // A negative count asks for a signed field of that width, so -16 needs 16 bits. With only
        // 10 left, the call returns 0, leaves them unread and marks the payload incomplete. The
        // mark is never cleared, so a handler can read several fields and test once, but must not
        // use any of them before that.
        const int width = numBits < 0 ? -numBits : numBits;
        if (width > msg.GetRemainingReadBits()) {
            complete = false;
            return 0;
        }
        return msg.ReadBits(numBits);
    }
    float Float() { return std::bit_cast<float>(Bits(32)); }
    zkVec3 Vec3() {
        // Three statements fix the order x, y, z. As arguments of one constructor call the reads
        // could run in any order, because C++ leaves that open.
        const float x = Float();
        const float y = Float();
        const float z = Float();
        return zkVec3(x, y, z);
    }
    zkVec3 Dir() { return BitsToDir(Bits(DIR_BITS), DIR_BITS); }
    // The text up to its terminating 0; false when the payload ends first.
    zkStr String(int maxBytes) {
        // The buffer is sized for MATERIAL_LIST_BYTES plus the terminator, so maxBytes must not be
        // larger than that constant.
        char text[MATERIAL_LIST_BYTES + 1] = {};
        const int before = msg.GetRemainingReadBits();
        msg.ReadString(text, maxBytes + 1);
        // Even an empty string uses up its terminator, so an unchanged bit count means that
        // nothing was left to read.
        complete = complete && msg.GetRemainingReadBits() < before;
        return zkStr(text);
    }
    bool Complete() const { return complete; }

private:
    zkBitMsg& msg;
    bool complete = true;
};

// Only logs the event; the caller still has to return without acting on it.
void MalformedEvent(const zkEntity& ent, int eventId, const char* what) {
    common->DeveloperWarning("ent 0x%x: event %d dropped: %s\n", ent.entityNumber, eventId, what);
}

// Whether the server made this declaration index known to the client; an
// unmapped index would otherwise be a game error that ends the map.
bool ClientKnowsDecl(int declType, int index) {
    const zkList<int>& remap = gameLocal.clientDeclRemap[gameLocal.localClientNum][declType];
    // The index comes from the server, so the range tests must stand before the list access.
    return index >= 0 && index < remap.Num() && remap[index] != -1;
}

bool IsIndexOf(zkDeclType type, int index) { return index >= 0 && index < declManager->GetNumDecls(type); }

// An entity spawned during a multiplayer game, rather than with the map.
bool SpawnedDuringPlay(const zkEntity& ent) {
    return gameLocal.isMultiplayer && ent.entityNumber != WORLD_ENTITY_NUMBER &&
           gameLocal.SpawnedAfterPopulate(ent.entityNumber);
}

// An event raised on a frame that is not new is dropped by the senders, not kept for later.
bool CanSendFromServer() { return gameLocal.isServer && gameLocal.isNewClientFrame; }

// The entity whose view decides what a client sees: its player, or the
// client that player follows as a spectator. Null when the slot holds no player.
zkEntity* ViewerOfClient(int clientNum) {
    // The number is used directly as an entity slot, as players sit in the first MAX_CLIENTS
    // slots. Callers must keep it in that range.
    zkEntity* ent = gameLocal.entities[clientNum];
    if (ent == nullptr || !ent->IsType(wqPlayer::Type)) {
        return nullptr;
    }
    const auto* player = static_cast<const wqPlayer*>(ent);
    const int followed = player->spectator;
    // A followed number that is out of range, or whose slot holds no player, falls back to the
    // client's own player.
    if (player->spectating && followed >= 0 && followed < MAX_CLIENTS && gameLocal.entities[followed] != nullptr &&
        gameLocal.entities[followed]->IsType(wqPlayer::Type)) {
        return gameLocal.entities[followed];
    }
    return ent;
}
}  // namespace

// --- snapshot words ---

void zkEntity::WriteBindToSnapshot(zkBitMsgDelta& msg) const {
    if (bindMaster == nullptr) {
        msg.WriteBits(BIND_NUMBER_MASK, BIND_WORD_BITS);
        return;
    }
    int word = bindMaster->entityNumber | (entityFlags.bindOriented ? 1 << BIND_ORIENTED_SHIFT : 0);
    // A joint takes precedence when both a joint and a body are set.
    const int kind = bindJoint != -1 ? BIND_KIND_JOINT : (bindBody != -1 ? BIND_KIND_BODY : 0);
    const int position = kind == BIND_KIND_JOINT ? bindJoint : bindBody;
    // Joint 511 still fits, while joint 600 cut to nine bits would read as 88.
    if (kind != 0 && position > BIND_POSITION_MAX) {
        // Nine bits cannot carry it; the low bits would name another joint or body.
        gameLocal.Warning("entity '%s': bind %s %d does not fit a snapshot; sent as a plain bind", name.c_str(),
                          kind == BIND_KIND_JOINT ? "joint" : "body", position);
    } else if (kind != 0) {
        // For master 100, oriented, on joint 5 the word is 100 + 4096 + 8192 + 163840 = 176228.
        // The reader gets 100 from the low 12 bits, then 1 for oriented, kind 1, and 5 from the
        // top bits.
        word |= kind << BIND_KIND_SHIFT | position << BIND_POSITION_SHIFT;
    }
    msg.WriteBits(word, BIND_WORD_BITS);
}

void zkEntity::ReadBindFromSnapshot(zkBitMsgDelta& msg) {
    // The word is read before any early return, so the fields that follow it in the snapshot stay
    // in step.
    const int word = msg.ReadBits(BIND_WORD_BITS);
    const int masterNumber = word & BIND_NUMBER_MASK;
    if (masterNumber == BIND_NUMBER_MASK) {
        return;
    }
    zkEntity* master = gameLocal.entities[masterNumber];
    // Only the master is compared, which avoids binding again on each snapshot. An empty slot
    // gives null, which equals the bindMaster of an unbound entity, so nothing happens until the
    // master exists here.
    if (master == bindMaster) {
        return;
    }
    // Binding to itself or into a loop would be a game error or an endless chain: a server cannot ask for it.
    if (master == this || (master != nullptr && master->IsBoundTo(this)) || this == gameLocal.worldEntity) {
        gameLocal.Warning("entity '%s': snapshot bind to entity %d refused", name.c_str(), masterNumber);
        return;
    }
    // The refusals come before this step, so a refused word leaves the present bind as it was.
    if (bindMaster != nullptr) {
        Unbind();
    }
    const bool oriented = ((word >> BIND_ORIENTED_SHIFT) & 1) != 0;
    // No mask is needed: this is the topmost field of a 24-bit word, so the shift alone leaves 0
    // to 511.
    const int position = word >> BIND_POSITION_SHIFT;
    switch ((word >> BIND_KIND_SHIFT) & BIND_KIND_MASK) {
        case BIND_KIND_JOINT:
            BindToJointNumber(master, position, oriented);
            break;
        case BIND_KIND_BODY:
            BindToBody(master, position, oriented);
            break;
        // Kind 0 is a plain bind; kind 3, which the writer never sends, is treated the same way.
        default:
            Bind(master, oriented);
            break;
    }
}

void zkEntity::WriteColorToSnapshot(zkBitMsgDelta& msg) const {
    zkVec4 color;
    GetColor4(color);
    msg.WriteBits(PackColor(color), COLOR_BITS);
}

void zkEntity::ReadColorFromSnapshot(zkBitMsgDelta& msg) {
    // The values go straight into the material parameters. Nothing here refreshes the visuals, so
    // that is left to the caller.
    const zkVec4 color = UnpackColor(msg.ReadBits(COLOR_BITS));
    renderEntity.materialParms[MATERIALPARM_RED] = color.x;
    renderEntity.materialParms[MATERIALPARM_GREEN] = color.y;
    renderEntity.materialParms[MATERIALPARM_BLUE] = color.z;
    renderEntity.materialParms[MATERIALPARM_ALPHA] = color.w;
}

void zkEntity::WriteGuiNetworkState(zkBitMsgDelta& msg) const {
    const zkUserInterface* gui = renderEntity.gui[0];
    // Without a GUI a 0 is still written, since the reader takes the 8 bits in any case. Only the
    // first GUI slot takes part.
    msg.WriteBits(gui != nullptr ? gui->State().GetInt("networkState", "0") : 0, GUI_STATE_BITS);
}

void zkEntity::ReadGuiNetworkState(zkBitMsgDelta& msg) {
    const int state = msg.ReadBits(GUI_STATE_BITS);
    zkUserInterface* gui = renderEntity.gui[0];
    // With no GUI the state is not remembered either, so a GUI that appears later still gets it
    // from a following snapshot.
    if (gui == nullptr || state == guiNetworkState) {
        return;
    }
    guiNetworkState = state;
    // The value must be set before the named event, so that the GUI's handler sees the new state
    // and not the old one.
    gui->SetStateInt("networkState", state);
    gui->HandleNamedEvent("networkState");
}

// Adds no fields. A subclass that writes some here must read the same widths in the same order in
// ReadFromSnapshot.
void zkEntity::WriteToSnapshot(zkBitMsgDelta& msg) const { (void)msg; }

void zkEntity::ReadFromSnapshot(zkBitMsgDelta& msg) { (void)msg; }

// --- network visibility ---

void zkEntity::HideForNetwork() {
    // The entity keeps its slot and state while hidden; only its render model and its clip links
    // are taken away.
    entityFlags.networkHidden = true;
    FreeModelDef();
    RefreshVisuals();
    physics->UnlinkClip();
}

// Links the clip again and clears the flag, but does not recreate the model that HideForNetwork
// freed.
void zkEntity::ShowForNetwork() {
    physics->LinkClip();
    entityFlags.networkHidden = false;
}

// --- sending events ---

namespace {
// The size travels in 8 bits and a saved event keeps 128 bytes: a longer payload is not sent at all.
bool PayloadFits(const zkEntity& ent, int eventId, const zkBitMsg* msg) {
    // A null payload counts as fitting, and so does one of exactly MAX_EVENT_PARAM_SIZE bytes.
    if (msg == nullptr || msg->GetSize() <= MAX_EVENT_PARAM_SIZE) {
        return true;
    }
    gameLocal.Warning("entity '%s': event %d payload of %d bytes is over %d; not sent", ent.GetName(), eventId,
                      msg->GetSize(), MAX_EVENT_PARAM_SIZE);
    return false;
}

// Queues the message for the tested clients whose viewer's bind team is in the entity's PVS.
void QueueForClientsSeeing(zkEntity& ent, const zkBitMsg& message, int excludeClient, int clientNum) {
    // -1 gives the range 0 to MAX_CLIENTS - 1, and any other number a range of one. An invalid
    // number returns before the PVS handle is set up, so there is nothing to free.
    const int first = clientNum == -1 ? 0 : clientNum;
    const int last = clientNum == -1 ? MAX_CLIENTS - 1 : clientNum;
    if (first < 0 || last >= MAX_CLIENTS) {
        return;
    }
    const pvsHandle_t pvsHandle = gameLocal.pvs.SetupCurrentPVSFromAreas(ent.GetPVSAreas(), ent.GetNumPVSAreas());
    for (int i = first; i <= last; i++) {
        // The loop skips with continue and never returns, so the handle is always freed after it.
        if (i == gameLocal.localClientNum || i == excludeClient) {
            continue;
        }
        zkEntity* viewer = ViewerOfClient(i);
        if (viewer != nullptr && viewer->PhysicsTeamInPVS(pvsHandle)) {
            gameLocal.QueueClientReliableMessage(i, message);
        }
    }
    gameLocal.pvs.FreeCurrentPVS(pvsHandle);
}
}  // namespace

void zkEntity::ServerSendEvent(int eventId, const zkBitMsg* msg, bool saveEvent, int excludeClient, int clientNum,
                               bool pvsOnly) {
    if (!CanSendFromServer() || !PayloadFits(*this, eventId, msg)) {
        return;
    }
    bool limitToPVS = false;
    // An entity that came with the map goes out without a visibility limit, whatever pvsOnly says.
    // One spawned during play is sent only if it has networkSync, and only then does pvsOnly
    // count.
    if (SpawnedDuringPlay(*this)) {
        if (!entityFlags.networkSync) {
            return;
        }
        limitToPVS = pvsOnly;
    }
    const EventMessage message(*this, eventId, msg);
    if (!limitToPVS) {
        // An excluded client takes precedence: once one is given, clientNum plays no part on this
        // path. Without a network system nothing is sent, but the event can still be saved below.
        if (networkSystem != nullptr && excludeClient == -1) {
            networkSystem->ServerSendReliableMessage(clientNum, message.Get());
        } else if (networkSystem != nullptr) {
            networkSystem->ServerSendReliableMessageExcluding(excludeClient, message.Get());
        }
    } else if (clientNum == entityNumber && !saveEvent) {
        // The entity is the addressed client's own player, so the message is queued without a
        // visibility test.
        gameLocal.QueueClientReliableMessage(clientNum, message.Get());
        return;
    } else {
        QueueForClientsSeeing(*this, message.Get(), excludeClient, clientNum);
    }
    // Saving does not depend on who was sent the event now, so a client that could not see the
    // entity does not keep it from being stored.
    if (saveEvent) {
        gameLocal.SaveEventForLateJoiners(this, eventId, msg);
    }
}

void zkEntity::ServerSendEventToPVS(int eventId, const zkBitMsg* msg, const zkVec3& point) {
    if (!CanSendFromServer() || !PayloadFits(*this, eventId, msg)) {
        return;
    }
    if (SpawnedDuringPlay(*this) && !entityFlags.networkSync) {
        return;
    }
    const EventMessage message(*this, eventId, msg);
    // Visibility is measured from the single area holding the point, not from the areas the entity
    // occupies, so an effect far from its entity reaches the clients near the effect.
    const int area = gameLocal.pvs.GetPVSArea(point);
    const pvsHandle_t pvsHandle = gameLocal.pvs.SetupCurrentPVSFromAreas(&area, 1);
    for (int i = 0; i < MAX_CLIENTS; i++) {
        if (i == gameLocal.localClientNum) {
            continue;
        }
        zkEntity* viewer = ViewerOfClient(i);
        if (viewer != nullptr &&
            gameLocal.pvs.InCurrentPVS(pvsHandle, viewer->GetPVSAreas(), viewer->GetNumPVSAreas())) {
            gameLocal.QueueClientReliableMessage(i, message.Get());
        }
    }
    gameLocal.pvs.FreeCurrentPVS(pvsHandle);
}

void zkEntity::ClientSendEvent(int eventId, const zkBitMsg* msg) const {
    if (!gameLocal.isClient || !gameLocal.isNewClientFrame || !PayloadFits(*this, eventId, msg)) {
        return;
    }
    const EventMessage message(*this, eventId, msg);
    if (networkSystem != nullptr) {
        networkSystem->ClientSendReliableMessage(message.Get());
    }
}

// --- receiving events ---

namespace {
void ReceiveStartSound(zkEntity& ent, int time, PayloadReader& payload) {
    const int age = gameLocal.time - time;
    // An event stamped 5000 is still played at 6000 but dropped at 6001. One stamped ahead of the
    // local clock has a negative age and plays.
    if (age > SOUND_EVENT_MAX_AGE_MS) {
        gameLocal.DPrintf("ent 0x%x: start sound shader too old (%d ms)\n", ent.entityNumber, age);
        return;
    }
    const int serverIndex = payload.Bits(zkEntity::SOUND_INDEX_BITS);
    const int channel = payload.Bits(zkEntity::SOUND_CHANNEL_BITS);
    if (!payload.Complete()) {
        MalformedEvent(ent, zkEntity::EVENT_STARTSOUNDSHADER, "short payload");
        return;
    }
    // Must come before ClientRemapDecl, which is not to be called with an unmapped index. The
    // remapped result is then checked again, this time against the local sound declarations.
    if (!ClientKnowsDecl(REMAPPED_DECL_SOUND, serverIndex)) {
        return;
    }
    const int index = gameLocal.ClientRemapDecl(REMAPPED_DECL_SOUND, serverIndex);
    if (index >= 0 && IsIndexOf(DECL_SOUND, index)) {
        ent.StartSoundShader(declManager->SoundShaderByIndex(index, true), channel, 0, false, nullptr);
    }
}

void ReceiveMatterWound(zkEntity& ent, PayloadReader& payload) {
    const int joint = payload.Bits(-16);
    const zkVec3 origin = payload.Vec3();
    const zkVec3 normal = payload.Dir();
    const zkVec3 dir = payload.Dir();
    const int damageDefIndex = payload.Bits(-16);
    const int materialIndex = payload.Bits(-16);
    if (!payload.Complete()) {
        MalformedEvent(ent, zkEntity::EVENT_ADD_LOCAL_MATTER_WOUND, "short payload");
        return;
    }
    // The damage definition index is used as sent, so it is checked against the local count. The
    // material index is the server's and has to go through the remap table first.
    if (!IsIndexOf(DECL_ENTITYDEF, damageDefIndex) || !ClientKnowsDecl(REMAPPED_DECL_MATERIAL, materialIndex)) {
        MalformedEvent(ent, zkEntity::EVENT_ADD_LOCAL_MATTER_WOUND, "unknown damage definition or material");
        return;
    }
    const int localMaterial = gameLocal.ClientRemapDecl(REMAPPED_DECL_MATERIAL, materialIndex);
    if (!IsIndexOf(DECL_MATERIAL, localMaterial)) {
        MalformedEvent(ent, zkEntity::EVENT_ADD_LOCAL_MATTER_WOUND, "unknown material");
        return;
    }
    const zkMaterial* material = declManager->MaterialByIndex(localMaterial, true);
    ent.AddLocalMatterWound(joint, origin, normal, dir, damageDefIndex, material);
}

void ProjectDecalOnGlass(zkEntity& ent, int number, const zkVec3& origin, const zkVec3& dir) {
    // Only a live pane may take it.
    if (number < 0 || number >= MAX_GENTITIES || gameLocal.entities[number] == nullptr) {
        MalformedEvent(ent, zkEntity::EVENT_PROJECT_DECAL, "no such entity");
        return;
    }
    zkEntity* target = gameLocal.entities[number];
    if (!target->IsType(zkBrittleFracture::Type)) {
        MalformedEvent(ent, zkEntity::EVENT_PROJECT_DECAL, "entity is not breakable glass");
        return;
    }
    // static_cast checks nothing at run time, so the type test above has to stay ahead of it.
    static_cast<zkBrittleFracture*>(target)->ProjectDecal(origin, dir, gameLocal.time);
}

void ReceiveDecal(zkEntity& ent, PayloadReader& payload) {
    const zkVec3 origin = payload.Vec3();
    const zkVec3 dir = payload.Dir();
    const zkVec3 secondDir = payload.Dir();
    const zkStr materials = payload.String(MATERIAL_LIST_BYTES);
    // This bit selects the tail of the payload: a 16-bit entity number, or two floats for the size
    // range. If the payload has already run out it reads as 0, and the check after the floats
    // reports the event.
    const bool onEntity = payload.Bits(1) != 0;
    if (onEntity) {
        const int number = payload.Bits(-16);
        if (payload.Complete()) {
            ProjectDecalOnGlass(ent, number, origin, dir);
        } else {
            MalformedEvent(ent, zkEntity::EVENT_PROJECT_DECAL, "short payload");
        }
        return;
    }
    float sizeRange[2];
    sizeRange[0] = payload.Float();
    sizeRange[1] = payload.Float();
    if (!payload.Complete()) {
        MalformedEvent(ent, zkEntity::EVENT_PROJECT_DECAL, "short payload");
        return;
    }
    zkList<zkStr> names;
    wqUtils::SplitString(materials, names, ',');
    // With unit vectors the depth follows the angle between the two directions: opposite ones give
    // 1 - 1 = 0 and depth 10, a dot product of -0.5 gives 55, and perpendicular ones give 100.
    // Beyond that the clamp holds it at 100.
    const float depth = LerpClamped(DECAL_DEPTH_NEAR, DECAL_DEPTH_FAR, 1.0f + dir * secondDir);
    for (int i = names.Num() - 1; i >= 0; i--) {
        // Drawn once per name, so decals from the same event differ in size.
        const float fraction = gameLocal.RandomFraction();
        const float size = LerpRange(sizeRange, fraction);
        gameLocal.ProjectDecal(origin, secondDir, depth, true, size, names[i].c_str(), 0.0f);
    }
}

void ReceiveScriptEvent(zkEntity& ent, int event, PayloadReader& payload) {
    if (event == zkEntity::EVENT_PROCESS_EVENT) {
        const zkEventDef* def = zkEventDef::GetEventByNumber(payload.Bits(EVENT_NUMBER_BITS));
        // No arguments travel with this kind of event, so a definition that expects some cannot be
        // run from it.
        if (!payload.Complete() || def == nullptr || def->GetNumArgs() != 0) {
            MalformedEvent(ent, event, "unknown event or arguments");
            return;
        }
        ent.ProcessEvent(def);
        return;
    }
    const int declType = payload.Bits(DECL_TYPE_BITS);
    const int declIndex = payload.Bits(-16);
    const zkEventDef* def = zkEventDef::GetEventByNumber(payload.Bits(EVENT_NUMBER_BITS));
    // The order of the tests matters: the type must be known to be in range before IsIndexOf asks
    // for the number of declarations of that type.
    if (!payload.Complete() || declType >= declManager->GetNumDeclTypes() ||
        !IsIndexOf(static_cast<zkDeclType>(declType), declIndex)) {
        MalformedEvent(ent, event, "unknown declaration");
        return;
    }
    const zkDecl* decl = declManager->DeclByIndex(static_cast<zkDeclType>(declType), declIndex, false);
    // The event gets the declaration's name as its one argument, so its format must be exactly one
    // string.
    if (decl == nullptr || def == nullptr || std::strcmp(def->GetArgFormat(), "s") != 0) {
        return;
    }
    ent.ProcessEvent(def, decl->GetName());
}
}  // namespace

// The base class knows no client events; false reports the event as not handled.
bool zkEntity::ServerReceiveEvent(int event, int time, zkBitMsg& msg) {
    (void)event;
    (void)time;
    (void)msg;
    return false;
}

// True means the event number was recognised, not that it took effect: a malformed event that was
// dropped also returns true. For an unknown number nothing has been read from msg when false is
// returned.
bool zkEntity::ClientReceiveEvent(int event, int time, zkBitMsg& msg) {
    PayloadReader payload(msg);
    switch (event) {
        case EVENT_STARTSOUNDSHADER:
            ReceiveStartSound(*this, time, payload);
            return true;
        case EVENT_STOPSOUNDSHADER: {
            const int channel = payload.Bits(SOUND_CHANNEL_BITS);
            if (!payload.Complete()) {
                MalformedEvent(*this, event, "short payload");
                return true;
            }
            StopSound(channel, false);
            return true;
        }
        case EVENT_ADD_LOCAL_MATTER_WOUND:
            ReceiveMatterWound(*this, payload);
            return true;
        case EVENT_PROJECT_DECAL:
            ReceiveDecal(*this, payload);
            return true;
        case EVENT_PROCESS_EVENT:
        case EVENT_PROCESS_DECL_EVENT:
            // A client refuses script events before reading any of the payload, so the server
            // cannot run them on it through this path.
            if (gameLocal.isClient) {
                return false;
            }
            ReceiveScriptEvent(*this, event, payload);
            return true;
        default:
            return false;
    }
}

