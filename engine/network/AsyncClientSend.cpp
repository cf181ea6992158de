// What the client sends on its channel: keep-alives, ping answers, its
// user commands (several frames per message against loss) and its user
// info.

#include <algorithm>

#include "engine/network/AsyncClient.h"
#include "engine/network/ClientHost.h"
#include "engine/network/NetworkCVars.h"
#include "engine/network/UsercmdDelta.h"
#include "framework/CVar.h"
#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "framework/Game.h"

void zkAsyncClient::StartUnreliable(zkBitMsg& msg, bool mapLoad) const {
    msg.WriteBits(serverMessageSequence, 32);
    msg.WriteBits(mapLoad ? ID_MAP_LOAD : gameInitId, 32);
    msg.WriteBits(snapshotSequence, 32);
}

int zkAsyncClient::SendUnreliable(const zkBitMsg& msg) {
    const int sequence = channel.SendMessage(port, clientTime, msg);
    while (channel.UnsentFragmentsLeft()) {
        channel.SendNextFragment(port, clientTime);
    }
    return sequence;
}

bool zkAsyncClient::SendReliable(const zkBitMsg& msg) {
    if (!channel.SendReliableMessage(msg)) {
        common->Error("client->server reliable messages overflow\n");
        return false;
    }
    return true;
}

void zkAsyncClient::SendEmptyToServer(bool force, bool mapLoad) {
    if (lastEmptyTime > realTime) {
        lastEmptyTime = realTime;
    }
    if (!force && realTime - lastEmptyTime < EMPTY_RESEND_MS) {
        return;
    }
    if (net_verbose.GetBool()) {
        common->Printf("sending empty to server, gameInitId = %d\n", mapLoad ? ID_MAP_LOAD : gameInitId);
    }
    // No larger than the room every reliable backlog leaves, so it can always carry one.
    uint8_t buffer[RELIABLE_BACKLOG_RESERVE];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    StartUnreliable(msg, mapLoad);
    msg.WriteBits(CUM_EMPTY, 8);
    SendUnreliable(msg);
    lastEmptyTime = realTime;
}

void zkAsyncClient::SendPingResponseToServer(int time) {
    if (net_verbose.GetInteger() == 2) {
        common->Printf("sending ping response to server, gameInitId = %d\n", gameInitId);
    }
    uint8_t buffer[32];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    StartUnreliable(msg, false);
    msg.WriteBits(CUM_PING_RESPONSE, 8);
    msg.WriteBits(time, 32);
    SendUnreliable(msg);
}

void zkAsyncClient::SendUsercmdsToServer() {
    if (net_verbose.GetInteger() == 2) {
        common->Printf("sending usercmd to server: gameInitId = %d, gameFrame = %d, gameTime = %d\n", gameInitId,
                       gameFrame, gameTime);
    }
    userCommand_t& current = userCmds[gameFrame & (MAX_USERCMD_BACKUP - 1)][clientNum];
    current = usercmdGen->BuildCurrentCmd();
    current.gameFrame = gameFrame;
    current.gameTime = gameTime;

    const int backup = std::clamp(net_clientUsercmdBackup.GetInteger(), 0, MAX_USERCMD_BACKUP_SENT);
    uint8_t buffer[MAX_MESSAGE_SIZE];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    StartUnreliable(msg, false);
    msg.WriteBits(CUM_USERCMD, 8);
    msg.WriteBits(clientPrediction, -16);
    msg.WriteBits(gameFrame, 32);
    msg.WriteBits(backup + 1, 8);
    const userCommand_t* base = nullptr;
    for (int frame = gameFrame - backup; frame <= gameFrame; ++frame) {
        const userCommand_t& cmd = userCmds[frame & (MAX_USERCMD_BACKUP - 1)][clientNum];
        WriteUsercmdDelta(msg, cmd, base);
        base = &cmd;
    }
    if (SendUnreliable(msg) < 0) {
        // Beside the reliable messages the server has not acknowledged the
        // commands are more than one message holds. Those reliable messages
        // ride on every message, so an empty one takes them (the channel
        // keeps room for it); once they are acknowledged the commands fit
        // again. Without it nothing would leave until the server timed out.
        SendEmptyToServer(false, false);
    }
}

void zkAsyncClient::SendUserInfoToServer() {
    if (clientState < CS_CONNECTED) {
        return;
    }
    const zkDict* flagged = cvarSystem->GetFlaggedAsDict(CVAR_USERINFO);
    zkDict info;
    if (flagged != nullptr) {
        info = *flagged;
    }
    uint8_t buffer[MAX_MESSAGE_SIZE];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    msg.SetAllowOverflow(true);
    msg.WriteBits(CRM_CLIENT_INFO, 8);
    msg.WriteDictDelta(info, &clientHost->UserInfo(clientNum));
    if (msg.IsOverflowed()) {
        common->Warning("user info too large to send");
        return;
    }
    SendReliable(msg);
    clientHost->UserInfo(clientNum) = info;
}

void zkAsyncClient::GiveGameOwnUserInfo() {
    game->SetClientUserInfo(clientNum, clientHost->UserInfo(clientNum), true, false);
}
