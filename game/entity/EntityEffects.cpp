// Effects an entity starts (effect entities spawned at a point, on itself or
// on a joint) and the script events it replicates to network clients.

#include <cstdint>

#include "baselib/math/Random.h"
#include "baselib/message/BitMsg.h"
#include "framework/DeclManager.h"
#include "framework/NetworkSystem.h"
#include "game/entity/Entity.h"
#include "game/entity/EntityFx.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "game/specific/entity/FxInfo.h"

namespace {
// Builds the spawn arguments of "func_fx" entities, spawns and binds them, and replicates events
// to network clients as bit messages. The prefix and key methods choose effect names from a
// dictionary, and most of them go through SpawnFxAndNotify to SpawnFx, which has SpawnUnboundFx
// create the entity, then binds it and shows it last. The replicating methods pack an event
// number, with a declaration where needed, and leave sending and local handling to ReplicateEvent.
// Random choices draw on the shared state in gameLocal.random and advance it.
constexpr int DECL_INDEX_BITS = 16;
constexpr int FX_SPAWN_KEY_SIZE = 64;
// Room for nine numbers of two decimals: a unit axis takes at most six characters for each, as in
// "-1.00 ", so about 54 in all.
constexpr int FX_ROTATION_KEY_SIZE = 192;

void SetFlagKey(zkDict& args, const char* key, bool on) { args.Set(key, on ? "1" : "0"); }

// Without info only "fx", "start", "origin" and "rotation" are set, and "start" is on. The other
// flags stay absent, which zkEntityFx reads as off.
zkDict FxSpawnArgs(const char* fxName, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* info,
                   bool withTriggered) {
    zkDict args;
    args.Set("fx", fxName);
    SetFlagKey(args, "start", info == nullptr || info->GetStart());
    char text[FX_ROTATION_KEY_SIZE];
    zkStr::snPrintf(text, FX_SPAWN_KEY_SIZE, "%.2f %.2f %.2f", origin.x, origin.y, origin.z);
    args.Set("origin", text);
    // Reuses the buffer, as Set has already been given the origin text. Rounding to two decimals
    // turns an axis component of 0.7071 into 0.71.
    zkStr::snPrintf(text, sizeof(text), "%.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f", axis[0][0], axis[0][1],
                    axis[0][2], axis[1][0], axis[1][1], axis[1][2], axis[2][0], axis[2][1], axis[2][2]);
    args.Set("rotation", text);
    if (info != nullptr) {
        SetFlagKey(args, "removeWhenDone", info->GetRemoveWhenDone());
        SetFlagKey(args, "onlyVisibleInSpirit", info->GetOnlyVisibleInSpirit());
        SetFlagKey(args, "onlyInvisibleInSpirit", info->GetOnlyInvisibleInSpirit());
        SetFlagKey(args, "toggle", info->GetToggle());
        // "triggered" makes zkEntityFx::Spawn return before it prepares the effect, so callers of
        // SpawnUnboundFx choose whether info may ask for it.
        if (withTriggered) {
            SetFlagKey(args, "triggered", info->GetTriggered());
        }
    }
    return args;
}

// The effect entity's own joint, when it is an effect entity with a declaration that names one.
const char* OwnFxJoint(zkEntity* fx) {
    if (!fx->IsType(zkEntityFx::Type)) {
        return nullptr;
    }
    // The name is null while no declaration is prepared, as after a spawn with "triggered"; such
    // an effect counts as having no joint of its own.
    const char* joint = static_cast<zkEntityFx*>(fx)->GetJointName();
    return joint != nullptr && joint[0] != '\0' ? joint : nullptr;
}

// Onto the joint first: bound where it was spawned, the effect would keep that offset from it.
void BindFxOnJoint(zkEntity* fx, zkEntity* master, const char* joint) {
    fx->MoveToJointWeighted(master, joint, zkVec3(1.0f, 1.0f, 1.0f));
    fx->BindToJoint(master, joint, true);
}

// One value of the keys with the prefix, picked by the game's random generator; "" when there is none.
const char* PickPrefixedValue(const zkDict& args, const char* prefix) {
    zkRandom random(static_cast<int>(gameLocal.random));
    const char* value = args.CollectPrefixedValues(prefix, random, "");
    // Stores the advanced seed back. Without this the next pick would begin from the same seed and
    // repeat the choice.
    gameLocal.random = static_cast<unsigned int>(random.GetSeed());
    return value;
}

// Sends in multiplayer, then runs the receiving side here unless this is a dedicated server.
bool ReplicateEvent(zkEntity& ent, int event, zkBitMsg& params) {
    if (gameLocal.isMultiplayer) {
        ent.ServerSendEvent(event, &params, false, -1, -1, false);
        // No local player means a dedicated server: the message has been sent and there is nobody
        // to show the event to, so that counts as success.
        if (gameLocal.GetLocalPlayer() == nullptr) {
            return true;
        }
    }
    // The message was just written, so reading has to go back to its beginning before the local
    // handler decodes the same bits a client would get.
    params.RestartReading();
    return ent.ClientReceiveEvent(event, gameLocal.time, params);
}
}  // namespace

const zkDecl* FindDeclFromPeer(int declType, int index) {
    // Both numbers may come from the network. The type is checked first because GetNumDecls is
    // asked with it, and the index must lie from 0 to one below that count.
    if (declType < 0 || declType >= MAX_DECL_TYPES || index < 0 ||
        index >= declManager->GetNumDecls(static_cast<zkDeclType>(declType))) {
        return nullptr;
    }
    return declManager->DeclByIndex(static_cast<zkDeclType>(declType), index, true);
}

// Returns null when nothing was spawned. The bind entity in info decides whether the effect is
// bound at all; the joint is then taken from info first, from the effect's own declaration second,
// and a plain bind is the last resort.
zkEntity* zkEntity::SpawnFx(const char* fxName, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* info,
                            bool spawnAsClient) {
    zkEntity* fx = SpawnUnboundFx(fxName, origin, axis, info, spawnAsClient, true);
    if (fx == nullptr) {
        return nullptr;
    }
    if (zkEntity* master = info != nullptr ? info->GetBindEntity() : nullptr; master != nullptr) {
        if (info->HasBindJoint()) {
            BindFxOnJoint(fx, master, info->GetBindJoint());
        } else if (!BindFxToOwnJoint(fx, master)) {
            fx->Bind(master, true);
        }
    }
    fx->Show();
    return fx;
}

// Leaves the binding to the caller, even when info names a bind entity. The result is null when
// effects are switched off, the name is null or empty, or the spawn fails.
zkEntity* zkEntity::SpawnUnboundFx(const char* fxName, const zkVec3& origin, const zkMat3& axis,
                                   const wqFxInfo* info, bool spawnAsClient, bool withTriggered) {
    if (g_skipFX.GetBool() || fxName == nullptr || fxName[0] == '\0') {
        return nullptr;
    }
    zkDict args = FxSpawnArgs(fxName, origin, axis, info, withTriggered);
    zkEntity* fx = spawnAsClient ? gameLocal.SpawnClientObject("func_fx", &args) : gameLocal.SpawnObject("func_fx", &args);
    if (fx == nullptr || info == nullptr) {
        return fx;
    }
    if (fx->IsType(zkEntityFx::Type)) {
        static_cast<zkEntityFx*>(fx)->SetFxInfo(info);
    }
    // The flag matters only for an effect that is going to be bound, so without a bind entity it
    // keeps the value it had after spawning.
    if (info->GetBindEntity() != nullptr) {
        fx->entityFlags.noRemoveWhenUnbound = info->GetBindFlag();
    }
    return fx;
}

// False means that fx was not touched, which tells the caller to fall back on a plain bind.
bool zkEntity::BindFxToOwnJoint(zkEntity* fx, zkEntity* master) {
    const char* joint = OwnFxJoint(fx);
    if (joint == nullptr) {
        return false;
    }
    BindFxOnJoint(fx, master, joint);
    return true;
}

void zkEntity::SpawnFxAndNotify(const char* fxName, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* info,
                                const zkEventDef* event, bool broadcast) {
    // A client does not spawn broadcast effects itself: the server's entity is marked for network
    // sync below, and a local one would double it.
    if (gameLocal.isClient && broadcast) {
        return;
    }
    zkEntity* fx = SpawnFx(fxName, origin, axis, info, gameLocal.isClient);
    if (fx == nullptr) {
        return;
    }
    // Replaces the value the zkEntityFx constructor set, which is true, so an effect that is not
    // broadcast stays out of replication.
    fx->entityFlags.networkSync = broadcast;
    if (event != nullptr) {
        ProcessEvent(event, fx);
    }
}

// Spawns an effect for every matching key with a value, where SpawnFxFromKey picks one. With
// prefix "fx_a", the keys "fx_a1" and "fx_a2" give two effects.
void zkEntity::SpawnFxPrefix(const char* prefix, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* info,
                             const zkEventDef* event, bool broadcast) {
    if (g_skipFX.GetBool()) {
        return;
    }
    for (const zkDictPair* pair = spawnArgs.MatchPrefix(prefix); pair != nullptr;
         pair = spawnArgs.MatchPrefix(prefix, pair)) {
        if (pair->GetValue()[0] != '\0') {
            SpawnFxAndNotify(pair->GetValue(), origin, axis, info, event, broadcast);
        }
    }
}

// Always broadcasts, so on a client the call spawns nothing.
void zkEntity::SpawnFxFromKey(const char* prefix, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* info,
                              const zkEventDef* event) {
    if (g_skipFX.GetBool()) {
        return;
    }
    const zkStr value = PickPrefixedValue(spawnArgs, prefix);
    if (value.Length() > 0) {
        SpawnFxAndNotify(value.c_str(), origin, axis, info, event, true);
    }
}

// Spawns nothing itself: the event gets the declaration's name and its handler decides what to do.
// An unknown name is ignored, and event must not be null.
void zkEntity::ProcessFxEvent(const char* fxName, const zkEventDef* event) {
    const zkDecl* decl = declManager->FindType(DECL_FX, fxName, false);
    if (decl != nullptr) {
        ProcessEvent(event, decl->GetName());
    }
}

void zkEntity::ProcessFxEventFromKey(const char* prefix, const zkEventDef* event) {
    if (g_skipFX.GetBool()) {
        return;
    }
    const zkStr value = PickPrefixedValue(spawnArgs, prefix);
    if (value.Length() > 0) {
        ProcessFxEvent(value.c_str(), event);
    }
}

// Walks the caller's dictionary instead of the entity's own and spawns client objects through
// SpawnFx directly, so neither the broadcast test nor the network sync setting of SpawnFxAndNotify
// applies.
void zkEntity::SpawnFxFromDictPrefix(const zkDict& dict, const char* prefix, const zkVec3& origin, const zkMat3& axis,
                                     const wqFxInfo* info, const zkEventDef* event) {
    for (const zkDictPair* pair = dict.MatchPrefix(prefix); pair != nullptr; pair = dict.MatchPrefix(prefix, pair)) {
        if (pair->GetValue()[0] == '\0') {
            continue;
        }
        zkEntity* fx = SpawnFx(pair->GetValue(), origin, axis, info, true);
        if (fx != nullptr && event != nullptr) {
            ProcessEvent(event, fx);
        }
    }
}

bool zkEntity::ProcessEventOnClients(const zkEventDef* event) {
    uint8_t buffer[MAX_EVENT_PARAM_SIZE];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    // The event number is the whole payload. The receiving side has to read it with the same
    // width.
    msg.WriteBits(event->GetEventNum(), EVENT_NUMBER_BITS);
    return ReplicateEvent(*this, EVENT_PROCESS_EVENT, msg);
}

bool zkEntity::ProcessDeclEventOnClients(int declType, const char* declName, const zkEventDef* event) {
    if (declName == nullptr || declName[0] == '\0') {
        return false;
    }
    // Only a declaration that is found can be sent, because the message carries its index and not
    // its name. Otherwise the result is false and no message goes out.
    const zkDecl* decl = declManager->FindType(static_cast<zkDeclType>(declType), declName, false);
    if (decl == nullptr) {
        return false;
    }
    uint8_t buffer[MAX_EVENT_PARAM_SIZE];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    // Type, index and event number form the layout of the message; order and widths must stay in
    // step with the code that reads EVENT_PROCESS_DECL_EVENT.
    msg.WriteBits(declType, DECL_TYPE_BITS);
    msg.WriteBits(decl->GetIndex(), -DECL_INDEX_BITS);
    msg.WriteBits(event->GetEventNum(), EVENT_NUMBER_BITS);
    return ReplicateEvent(*this, EVENT_PROCESS_DECL_EVENT, msg);
}

bool zkEntity::ProcessEntityDefEventOnClients(const char* name, const zkEventDef* event) {
    return ProcessDeclEventOnClients(DECL_ENTITYDEF, name, event);
}

bool zkEntity::ProcessBeamEventOnClients(const char* name, const zkEventDef* event) {
    return ProcessDeclEventOnClients(DECL_BEAM, name, event);
}

