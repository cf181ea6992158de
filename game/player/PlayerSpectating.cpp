// The player's way in and out of play in a match: the spawn point it takes,
// the rules' spectate switch, what a spectator does each tic, a map
// restart, and the events its server sends to a client's copy.

#include "baselib/message/BitMsg.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/multiplayer/MultiplayerGame.h"
#include "game/player/Player.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/player/Player.h"
#include "ui/UserInterface.h"

namespace {
}  // namespace

bool zkPlayer::SelectInitialSpawnPoint(zkVec3& origin, zkAngles& angles, zkMat3* axis) {
    zkEntity* spot = gameLocal.SelectInitialSpawnPoint(this);
    if (spot == nullptr) {
        return false;
    }
    const zkMat3& spotAxis = spot->GetPhysics()->GetAxis();
    if (axis != nullptr) {
        *axis = spotAxis;
    }
    if (const zkDictPair* skinKey = spot->spawnArgs.FindKey("skin"); skinKey != nullptr) {
        spawnArgs.Set("spawn_skin", skinKey->GetValue());
    }
    spot->PostEventMS(&EV_ActivateTargets, 0, static_cast<zkEntity*>(this));
    origin = spot->GetPhysics()->GetOrigin() + spotAxis[2] * SPAWN_SPOT_RISE;
    angles = spotAxis.ToAngles();
    return true;
}

void zkPlayer::ServerSpectate(bool spectate) {
    if (spectate != spectating) {
        Spectate(spectate);
        if (spectate) {
            SetOrigin(physicsObj.GetOrigin());
            return;
        }
        if (gameLocal.gameType == zkMultiplayerGame::GAME_DM) {
            gameLocal.multiplayerGame.ClearFrags(entityNumber);
        }
    } else if (spectate) {
        return;
    }
    zkVec3 origin;
    zkAngles angles;
    if (SelectInitialSpawnPoint(origin, angles)) {
        SpawnToPoint(origin, angles);
    }
    if (!gameLocal.isClient) {
        SpawnReturnEffect();
    }
}

void zkPlayer::SpawnReturnEffect() {
    const char* fxName = spawnArgs.GetString("fx_spiritReturn");
    const int waist = animator.GetJointHandle("waist");
    if (fxName[0] == '\0' || waist == -1) {
        return;
    }
    zkVec3 jointOrigin;
    zkMat3 jointAxis;
    GetJointWorldTransformAt(waist, gameLocal.time, jointOrigin, jointAxis);
    wqFxInfo info;
    info.SetRemoveWhenDone(true);
    info.SetNormal(jointAxis[1]);
    SpawnFxAndNotify(fxName, jointOrigin, GetPhysics()->GetAxis(), &info, nullptr, false);
}

void zkPlayer::UpdateSpectating() {
    const zkPlayer* followed = SpectatedPlayer();
    if (followed == nullptr || (followed->spectating && followed != this)) {
        SpectateFreeFly(true);
    } else if (usercmd.upmove > 0) {
        SpectateFreeFly(false);
    } else if ((usercmd.buttons & BUTTON_ATTACK) != 0 && gameLocal.time >= spectateCycleTime) {
        CycleSpectatedPlayer();
        spectateCycleTime = gameLocal.time + SPECTATE_CYCLE_MS;
    }
}

void zkPlayer::CycleSpectatedPlayer() {
    const int start = spectator;
    // Bounded: the slots wrap, and a game without players would never come back to the start.
    for (int step = 0; step < MAX_CLIENTS; step++) {
        spectator = gameLocal.GetNextClientNum(spectator);
        const zkPlayer* candidate = SpectatedPlayer();
        if ((candidate != nullptr && !candidate->spectating) || spectator == start) {
            return;
        }
    }
}

void zkPlayer::PrepareForRestart() {
    if (gameLocal.isMultiplayer) {
        CancelEvents(&EV_Player_SetOverlayMaterial);
        playerView.SetOverlay(nullptr, -1, gameLocal.time - 1, false);
    }
    const auto* gamePlayer = IsType(wqPlayer::Type) ? static_cast<const wqPlayer*>(this) : nullptr;
    if (gameLocal.isClient && gameLocal.IsLocalClientEntity(this) && gamePlayer != nullptr &&
        gamePlayer->IsSpiritOrDeathWalking()) {
        if (hud != nullptr) {
            hud->HandleNamedEvent("SwitchFromEthereal");
        }
        gameLocal.SetSoundWorldMode(false);
        SetSkin(skin);
    }
    Spectate(true);
    forceRespawn = true;
    RemoveAttachments();
    FreeSoundEmitter(true);
    // The restart deletes every script thread: the player lets go of its own
    // now and makes new ones when its state starts again, so it never takes
    // a thread a map entity was given at a reused address.
    ShutdownThreads();
}

bool zkPlayer::ClientReceiveEvent(int event, int time, zkBitMsg& msg) {
    switch (event) {
        case EVENT_ADD_DAMAGE_EFFECT:
            if (spectating) {
                return true;
            }
            break;
        case EVENT_EXIT_TELEPORTER:
            if (zkEntity* teleporter = gameLocal.EntityForHandle(teleportEntity); teleporter != nullptr) {
                ExitTeleporter(teleporter, teleporter->spawnArgs.GetFloat("push", "300"));
            } else {
                gameLocal.DPrintf("Event_ExitTeleporter player %d while not being teleported\n", entityNumber);
            }
            return true;
        case EVENT_END_PRIVATE_CAMERA:
            privateCameraView = nullptr;
            if (!spectating) {
                Show();
            }
            return true;
        case EVENT_SPECTATE:
            Spectate(msg.ReadBits(1) != 0);
            return true;
        case EVENT_PICKUPNAME:
            ReceivePickupNotice(msg);
            return true;
        default:
            break;
    }
    return zkActor::ClientReceiveEvent(event, time, msg);
}
