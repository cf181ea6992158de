/*
 * Turns activations, network events and thinking into teleports, path picks and debug drawing for
 * the marker entities. A teleport starts at an activation, and a server first sends the player's
 * number to the clients, whose event handler ends in the same teleport routine. That routine reads
 * its settings from the spawn arguments each time, so only the number has to travel. The path
 * corner pick works on a plain list of target handles, so it can serve callers that are not path
 * corners. Debug texts draw from their own think, path corner marks from a static call.
 */
#include "game/world/PlayerStart.h"

#include "baselib/message/BitMsg.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Thread.h"
#include "game/specific/player/Player.h"

// Creatures ask path corners for the next one with this event as well.
const zkEventDef EV_RandomPath("randomPath", nullptr, 'e');
const zkEventDef EV_Player_ExitTeleporter("exitTeleporter", nullptr);

ZK_CLASS_DECLARATION(zkEntity, zkPlayerStart)
    ZK_EVENT(EV_Activate, zkPlayerStart::Event_TeleportPlayer)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkPathCorner)
    ZK_EVENT(EV_RandomPath, zkPathCorner::Event_RandomPath)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkLocationEntity)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkSpawnableEntity)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkTextEntity)
ZK_END_CLASS

namespace {

// Bytes of stack storage for the teleport message, which carries one entity number of
// GENTITYNUM_BITS bits.
constexpr int TELEPORT_MESSAGE_SIZE = 128;
constexpr float TEXT_SCALE = 0.25f;
// Relative to a corner's origin: 8 units wide and deep, and 72 high, from 8 below the origin to 64
// above it.
const zkBounds PATH_CORNER_MARK(zkVec3(-4.0f, -4.0f, -8.0f), zkVec3(4.0f, 4.0f, 64.0f));

// Gives null both for a null entity and for one that is no player, so callers need a single test
// before they use the result.
zkPlayer* AsPlayer(zkEntity* ent) {
    return ent != nullptr && ent->IsType(zkPlayer::Type) ? static_cast<zkPlayer*>(ent) : nullptr;
}

}  // namespace

// ---- player start ----

void zkPlayerStart::Spawn() { teleportStage = 0; }

void zkPlayerStart::Save(zkSaveGame* savefile) const { savefile->WriteInt(teleportStage); }

void zkPlayerStart::Restore(zkRestoreGame* savefile) { savefile->ReadInt(teleportStage); }

// An activator that is no player, such as a trigger, makes the local player travel instead. Where
// there is no local player either, nothing is sent or moved.
void zkPlayerStart::Event_TeleportPlayer(zkEntity* activator) {
    zkPlayer* player = AsPlayer(activator);
    if (player == nullptr) {
        player = gameLocal.GetLocalPlayer();
    }
    if (player == nullptr) {
        return;
    }
    if (gameLocal.isServer) {
        uint8_t storage[TELEPORT_MESSAGE_SIZE];
        zkBitMsg msg;
        msg.Init(storage, sizeof(storage));
        msg.RestartWriting();
        // The client reads this back with the same bit count; the two must change together.
        msg.WriteBits(player->entityNumber, GENTITYNUM_BITS);
        ServerSendEvent(EVENT_TELEPORTPLAYER, &msg, false, -1, -1, false);
    }
    TeleportPlayer(player);
}

// Runs on the server and, through the event, on each client that receives it. It moves the player
// either straight to this start or first to the entity named by "visualView".
void zkPlayerStart::TeleportPlayer(zkPlayer* player) {
    const float push = spawnArgs.GetFloat("push", "300");
    const float visualEffect = spawnArgs.GetFloat("visualEffect", "0");
    zkEntity* viewEntity = gameLocal.FindEntity(spawnArgs.GetString("visualView", ""));
    // The detour needs both a nonzero "visualEffect" and an entity found under the "visualView"
    // name; if one is missing, the player goes straight to the start.
    if (visualEffect != 0.0f && viewEntity != nullptr) {
        player->Teleport(viewEntity->GetPhysics()->GetOrigin(), zkAngles(0.0f, 0.0f, 0.0f), this);
        player->StartSound("snd_teleport_enter", SOUND_CHANNEL_ANY, 0, false, nullptr);
        player->SetViewCamera(viewEntity);
        // A client does not time the exit itself. Elsewhere the exit event is posted
        // "visualEffect" seconds ahead: a value of 2 keeps the player at the view entity for two
        // seconds before it fires.
        if (!gameLocal.isClient) {
            player->PostEventSec(&EV_Player_ExitTeleporter, visualEffect);
        }
        return;
    }
    player->Teleport(GetPhysics()->GetOrigin(), GetPhysics()->GetAxis().ToAngles(), nullptr);
    // In multiplayer the player leaves along the start's first axis row, and the old velocity is
    // replaced, not added to. With an unrotated start and the default push the new velocity is
    // (300, 0, 0).
    if (gameLocal.isMultiplayer) {
        player->GetPhysics()->SetLinearVelocity(GetPhysics()->GetAxis()[0] * push);
    }
}

bool zkPlayerStart::ClientReceiveEvent(int event, int time, zkBitMsg& msg) {
    if (event != EVENT_TELEPORTPLAYER) {
        return zkEntity::ClientReceiveEvent(event, time, msg);
    }
    zkPlayer* player = AsPlayer(gameLocal.EntityOfSentNumber(msg.ReadBits(GENTITYNUM_BITS)));
    if (player != nullptr) {
        TeleportPlayer(player);
    }
    // True even when the number names no player here: the event was recognised and its bits were
    // read.
    return true;
}

// ---- path corner ----

zkPathCorner* zkPathCorner::RandomPath(const zkEntity* ignore) { return RandomPathAmong(targets, ignore); }

// Filters first and draws afterwards, so the ignored entity does not skew the odds. A corner
// listed twice is kept twice and is twice as likely. Handles that no longer resolve and targets of
// other types are skipped.
zkPathCorner* zkPathCorner::RandomPathAmong(const zkList<int>& targetHandles, const zkEntity* ignore) {
    zkPathCorner* candidates[MAX_CANDIDATES];
    int count = 0;
    for (int i = 0; i < targetHandles.Num() && count < MAX_CANDIDATES; i++) {
        zkEntity* target = gameLocal.EntityForHandle(targetHandles[i]);
        if (target != nullptr && target != ignore && target->IsType(zkPathCorner::Type)) {
            candidates[count++] = static_cast<zkPathCorner*>(target);
        }
    }
    // Leaves before the draw, which avoids a remainder by zero and does not advance the game's
    // random generator.
    if (count == 0) {
        return nullptr;
    }
    // With three candidates, a draw of 7 gives 7 % 3 = 1, the second one.
    return candidates[gameLocal.RandomInt() % count];
}

void zkPathCorner::Event_RandomPath() { zkThread::ReturnEntity(RandomPath(nullptr)); }

void zkPathCorner::DrawDebugInfo() {
    if (gameRenderWorld == nullptr) {
        return;
    }
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (ent->IsType(zkPathCorner::Type)) {
            const zkVec3& origin = ent->GetPhysics()->GetOrigin();
            RenderWorldDebugBounds(gameRenderWorld, DEBUG_RED,
                                   zkBounds(PATH_CORNER_MARK.min + origin, PATH_CORNER_MARK.max + origin));
        }
    }
}

// ---- spawnable entity ----

void zkSpawnableEntity::Spawn() { entityFlags.neverDormant = true; }

// ---- text entity ----

void zkTextEntity::Spawn() {
    text = spawnArgs.GetString("text", "");
    playerOriented = spawnArgs.GetInt("playerOriented") != 0;
    // The developer setting is looked at once, here: switching it on later does not wake a text
    // that spawned without it, unless "force" was set.
    if (developer.GetBool() || spawnArgs.GetInt("force") != 0) {
        BecomeActive(THINK_GENERAL);
    }
}

void zkTextEntity::Save(zkSaveGame* savefile) const {
    savefile->WriteString(text.c_str());
    savefile->WriteBool(playerOriented);
}

void zkTextEntity::Restore(zkRestoreGame* savefile) {
    savefile->ReadString(text);
    savefile->ReadBool(playerOriented);
}

zkMat3 zkTextEntity::TextAxis() const {
    const zkPlayer* player = playerOriented ? gameLocal.GetLocalPlayer() : nullptr;
    return player != nullptr ? player->viewAngles.ToMat3() : GetPhysics()->GetAxis();
}

void zkTextEntity::Think() {
    // Once the general flag is gone, the remaining think flags are dropped too, so the entity
    // stops thinking altogether.
    if ((thinkFlags & THINK_GENERAL) == 0) {
        BecomeInactive(thinkFlags);
        return;
    }
    if (gameRenderWorld == nullptr) {
        return;
    }
    const zkVec3& origin = GetPhysics()->GetOrigin();
    RenderWorldDebugText(gameRenderWorld, text.c_str(), origin, TEXT_SCALE, DEBUG_WHITE, TextAxis());
    for (int i = 0; i < targets.Num(); i++) {
        // A target may have been removed since the handles were stored; its handle then gives null
        // and no arrow is drawn.
        if (const zkEntity* target = gameLocal.EntityForHandle(targets[i])) {
            RenderWorldDebugArrow(gameRenderWorld, DEBUG_BLUE, origin, target->GetPhysics()->GetOrigin(), 1);
        }
    }
}
