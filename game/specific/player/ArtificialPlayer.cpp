#include "game/specific/player/ArtificialPlayer.h"

#include "baselib/message/BitMsgDelta.h"
#include "framework/input/UsercmdBits.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/multiplayer/MultiplayerGame.h"
#include "game/physics/clip/Clip.h"

ZK_CLASS_DECLARATION(wqPlayer, wqArtificialPlayer)
ZK_END_CLASS

namespace {
constexpr int8_t FULL_MOVE = USERCMD_MOVE_MAX;
constexpr int8_t CROUCH_MOVE = -USERCMD_MOVE_MAX;
}  // namespace

void wqArtificialPlayer::Spawn() {
    if (entityNumber < 0 || entityNumber >= MAX_CLIENTS) {
        return;
    }
    zkDict info;
    zkGameLocal::SetDefaultUserInfo(info, entityNumber);
    gameLocal.SetClientUserInfo(entityNumber, info, gameLocal.isClient, false);
    SetPlayerModel(false);
}

bool wqArtificialPlayer::CandidateVisible(zkEntity* candidate, pvsHandle_t pvsHandle) {
    if (!gameLocal.pvs.InCurrentPVS(pvsHandle, candidate->GetPVSAreas(), candidate->GetNumPVSAreas())) {
        return false;
    }
    traceResult_t trace;
    const zkVec3& from = physicsObj.GetOrigin();
    gameLocal.clip.Translation(trace, from, candidate->GetPhysics()->GetOrigin(), nullptr, mat3Identity,
                               physicsObj.GetClipMask(), this);
    return trace.fraction < 1.0f && gameLocal.entities[trace.c.entityNum] == candidate;
}

zkPlayer* wqArtificialPlayer::FindEnemy() {
    int areas[MAX_PVS_AREAS];
    const int numAreas = RenderWorldBoundsInAreas(gameRenderWorld, physicsObj.GetAbsBounds(), areas, MAX_PVS_AREAS);
    const pvsHandle_t pvsHandle = gameLocal.pvs.SetupCurrentPVSFromAreas(areas, numAreas);
    zkPlayer* best = nullptr;
    float bestDistance = 0.0f;
    const zkVec3& from = physicsObj.GetOrigin();
    for (int i = 0; i < gameLocal.numClients && i < MAX_CLIENTS; i++) {
        zkEntity* ent = gameLocal.entities[i];
        if (ent == nullptr || ent == this || !ent->IsType(zkPlayer::Type)) {
            continue;
        }
        auto* candidate = static_cast<zkPlayer*>(ent);
        const float distance = (candidate->GetPhysics()->GetOrigin() - from).Length();
        if (distance >= ENEMY_RANGE || (best != nullptr && distance >= bestDistance)) {
            continue;
        }
        if (!CandidateVisible(candidate, pvsHandle) || candidate->health <= 0) {
            continue;
        }
        if (gameLocal.gameType == zkMultiplayerGame::GAME_TDM && candidate->GetTeam() == GetTeam()) {
            continue;
        }
        best = candidate;
        bestDistance = distance;
    }
    gameLocal.pvs.FreeCurrentPVS(pvsHandle);
    return best;
}

bool wqArtificialPlayer::BlockedAhead(const zkAngles& angles) const {
    traceResult_t trace;
    const zkVec3& from = physicsObj.GetOrigin();
    gameLocal.clip.Translation(trace, from, from + angles.ToForward() * BLOCK_PROBE, physicsObj.GetClipModel(),
                               physicsObj.GetClipModel() != nullptr ? physicsObj.GetClipModel()->GetAxis()
                                                                     : mat3Identity,
                               physicsObj.GetClipMask(), this);
    return trace.fraction != 1.0f;
}

bool wqArtificialPlayer::OutOfAmmunition() {
    bool armed = false;
    for (int slot = 0; slot < zkInventory::MAX_WEAPONS; slot++) {
        const char* weaponName = GetWeaponDefName(slot);
        if ((inventory.weapons & (1 << slot)) == 0 || weaponName == nullptr || weaponName[0] == '\0') {
            continue;
        }
        if (inventory.HasAmmoForWeapon(weaponName) != 0) {
            return false;
        }
        armed = true;
    }
    return armed;
}

void wqArtificialPlayer::DecideCommand() {
    userCommand_t& cmd = gameLocal.usercmds[entityNumber];
    zkAngles angles = GetViewAngles();
    cmd.gameFrame = gameLocal.frameNumber;
    cmd.gameTime = gameLocal.time;
    cmd.forwardmove = FULL_MOVE;

    // A bot never goes looking for ammunition: with every weapon spent it
    // could only stand there, and a match of bots that all ran dry would
    // stop. It kills itself instead and comes back with its spawn weapons.
    if (!gameLocal.isClient && health > 0 && !spectating && OutOfAmmunition()) {
        Kill(false, false);
    }

    const zkPlayer* enemy = FindEnemy();
    bool blocked = false;
    if (enemy != nullptr) {
        angles = (enemy->GetPhysics()->GetOrigin() - physicsObj.GetOrigin()).ToAngles();
    } else if (BlockedAhead(angles)) {
        blocked = true;
        angles.yaw = static_cast<float>(gameLocal.RandomInt() % 360);
    }
    // A dead bot clicks to respawn; a bot with an enemy fires on about half its frames.
    if (enemy != nullptr || health <= 0) {
        cmd.buttons = (gameLocal.RandomInt() % 2 == 1) ? (cmd.buttons | BUTTON_ATTACK) : (cmd.buttons & ~BUTTON_ATTACK);
    } else {
        cmd.buttons &= ~BUTTON_ATTACK;
    }
    if (botCrouchToggleTime < gameLocal.time) {
        botCrouchToggleTime = gameLocal.time + gameLocal.RandomInt() % CROUCH_TOGGLE_MS;
        botCrouch = !botCrouch;
    }
    cmd.upmove = blocked ? FULL_MOVE : (botCrouch ? CROUCH_MOVE : 0);

    // A look at an enemy below comes as a pitch just above -360: taken as it is, the view would clamp it to a look
    // straight up for the frame the bot aims and fires in.
    angles.Normalize180();
    localViewAngles.Zero();
    // The view's deltas are measured against the angles of the command the
    // player takes next. The rest of the last command stays until then: the
    // player sees its buttons change, and a dead bot's click is a release.
    for (int i = 0; i < 3; i++) {
        usercmd.viewAngles[i] = cmd.viewAngles[i];
    }
    UpdateDeltaViewAngles(angles);
    ApplyLocalViewAngles(angles);
}

void wqArtificialPlayer::Think() {
    if (entityNumber >= 0 && entityNumber < MAX_CLIENTS) {
        DecideCommand();
    }
    wqPlayer::Think();
}

void wqArtificialPlayer::ClientPredictionThink() {
    if (entityNumber >= 0 && entityNumber < MAX_CLIENTS) {
        gameLocal.usercmds[entityNumber] = botCommand;
    }
    wqPlayer::ClientPredictionThink();
}

void wqArtificialPlayer::WriteToSnapshot(zkBitMsgDelta& msg) const {
    wqPlayer::WriteToSnapshot(msg);
    WriteWholeUsercmd(msg, gameLocal.usercmds[entityNumber]);
    msg.WriteBits(spectating ? 1 : 0, 1);
}

void wqArtificialPlayer::ReadFromSnapshot(zkBitMsgDelta& msg) {
    wqPlayer::ReadFromSnapshot(msg);
    ReadWholeUsercmd(msg, botCommand);
    if (const bool spectate = msg.ReadBits(1) != 0; spectate != spectating) {
        Spectate(spectate);
    }
}
