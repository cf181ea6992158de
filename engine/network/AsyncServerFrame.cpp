// The server's frame: the clock, receiving client packets, the game's 16 ms
// frames, and sending empty messages, pings, game initialisations and
// snapshots under each client's rate budget.

#include <algorithm>
#include <cstring>

#include "baselib/core/Timer.h"
#include "engine/network/AsyncNetworkLocal.h"
#include "engine/network/AsyncServer.h"
#include "engine/network/NetworkProtocol.h"
#include "engine/network/NetworkCVars.h"
#include "engine/network/ServerHost.h"
#include "engine/network/UsercmdDelta.h"
#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "framework/Game.h"
#include "framework/common/CommonCVars.h"
#include "framework/input/UsercmdBits.h"
#include "framework/input/UsercmdGen.h"
#include "sys/net/NetAdr.h"

namespace {

// RunFrame drives everything here: it steps the clocks, waits in ReceivePackets until a game frame
// is due, does the housekeeping, runs the due frames and then sends. A packet goes through
// ProcessMessage to the slot it belongs to, whose clientState decides what is read from it and
// what is sent back. Commands meet in the userCmds ring, indexed by frame and client: packets and
// the local player fill it, game frames and snapshots read it. Unreliable messages open with
// gameInitId, so the two sides can tell when they are not on the same game initialisation.
constexpr int CLIENT_IN_VIEW_BYTES = 4;
// A client's command frames must lie this close to the server's.
constexpr int MAX_USERCMD_FRAME_DISTANCE = MAX_USERCMD_BACKUP;

}  // namespace

// ---------------------------------------------------------------- frame

void zkAsyncServer::AdvanceClock(int& msec) {
    // realTime takes the reading itself while serverTime grows by the limited step. Time cut off
    // by the limit is therefore gone for good and is not made up on the next call.
    const int now = serverHost->Milliseconds();
    msec = ClockStepMs(now, realTime, MAX_CLOCK_STEP_MS);
    realTime = now;
    serverTime += msec;
}

// "timescale" speeds the game up or slows it down on a server as it does in
// a local game. Only the game frames follow it: time-outs, snapshot spacing,
// rates and pings keep clock time, so a client is dropped for the same
// silence at any scale. A reading still moves the game by at most one clock
// step, so a server that cannot keep up runs its frames as fast as it can
// and keeps serving its clients between them.
int zkAsyncServer::GameStepMs(int msec) {
    const float scale = timescale.GetFloat();
    // At normal speed the step is passed on as a whole number, without touching the carry, so no
    // rounding enters the game clock.
    if (scale == 1.0f) {
        return msec;
    }
    // The carry keeps the fraction that a whole number of milliseconds cannot hold. At scale 0.5 a
    // step of 5 ms makes 2.5, so 2 is returned and 0.5 stays; the next 5 ms make 3.0 and return 3.
    gameTimeCarry += static_cast<float>(msec) * scale;
    const int whole = static_cast<int>(gameTimeCarry);
    // At the limit the fraction and the excess are both dropped. Keeping them would build up game
    // time that later frames have to work off.
    if (whole >= MAX_CLOCK_STEP_MS) {
        gameTimeCarry = 0.0f;
        return MAX_CLOCK_STEP_MS;
    }
    gameTimeCarry -= static_cast<float>(whole);
    return whole;
}

// Gives ReceivePackets its longest wait, in clock time. With 16 ms frames and a residual of 5 it
// is 10 ms of game time, which is 5 ms of waiting at scale 2 and 20 ms at scale 0.5. A residual
// already past the frame gives 0, not a negative wait.
int zkAsyncServer::MsUntilGameFrame() const {
    const int gameMs = std::max(0, USERCMD_MSEC - 1 - gameTimeResidual);
    const float scale = timescale.GetFloat();
    return scale == 1.0f ? gameMs : static_cast<int>(static_cast<float>(gameMs) / scale);
}

void zkAsyncServer::RunFrame() {
    int msec = 0;
    // The clock is stepped before the port is looked at, so realTime stays current on a closed
    // server as well and opening the port brings no large jump.
    AdvanceClock(msec);
    if (!IsPortOpen()) {
        return;
    }
    // Without a running game there are no slots to serve, so in-band packets are dropped and just
    // the out-of-band requests are answered.
    if (!active) {
        ProcessConnectionlessMessages();
        return;
    }
    // This has to come before ReceivePackets, which blocks until the residual holds a full frame.
    // Time that passed outside this function would otherwise be waited for a second time.
    gameTimeResidual += GameStepMs(msec);
    // True means that a remote console command ran. It may have changed the state of the server,
    // so the rest of this pass is skipped; the residual is kept for the next call.
    if (ReceivePackets()) {
        return;
    }
    MasterHeartbeat(false);
    CheckTimeouts();
    UpdateIdleFlag();
    // The clocks are ints in milliseconds. Going through a map change at this limit takes the
    // place of letting the time grow on, and nothing is sent in the same pass.
    if (serverTime > SERVER_TIME_LIMIT) {
        ExecuteMapChange();
        return;
    }
    BroadcastModifiedCVars();
    RunGameFrames();
    // gameFrame now names the first frame that has not run, and the snapshots sent next relay
    // commands starting at exactly that frame.
    DuplicateUsercmds(gameFrame, gameTime);
    SendToClients();
    PrintAsyncStats();
    // Cleared after the sending loop because SendToClients tests the flag once per slot. Clearing
    // it earlier would leave the later slots on their old rate.
    net_serverMaxClientRate.ClearModified();
}

// Serves packets until a game frame is due and the port has run dry. Returns true as soon as a
// message asks for the pass to end, in which case the clock is not stepped here; the next
// AdvanceClock covers that time.
bool zkAsyncServer::ReceivePackets() {
    uint8_t buffer[MAX_MESSAGE_SIZE];
    bool received = false;
    do {
        netAdr from{};
        int size = 0;
        received = port.GetPacketBlocking(from, buffer, size, sizeof(buffer), MsUntilGameFrame());
        if (received) {
            zkBitMsg msg;
            // The message spans the whole buffer first and is then cut to the bytes received, so
            // reads stop at the end of this packet and not in the remains of a longer earlier one.
            msg.Init(buffer, sizeof(buffer));
            msg.SetSize(size);
            if (ProcessMessage(from, msg)) {
                return true;
            }
        }
        // Stepping the clock after each packet shortens the next wait and gives later packets of
        // the same pass a current serverTime.
        int msec = 0;
        AdvanceClock(msec);
        gameTimeResidual += GameStepMs(msec);
    } while (received || gameTimeResidual < USERCMD_MSEC);
    return false;
}

void zkAsyncServer::CheckTimeouts() {
    const int now = serverTime;
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        serverClientSlot_t& slot = clients[i];
        // A dropped bot has no disconnect to deliver, but its slot waits out the zombie time like any other:
        // nothing else ever frees it, and bots take only free slots.
        const bool botZombie = IsBotSlot(i) && slot.clientState == SCS_ZOMBIE;
        if ((!IsSlotReachable(i) && !botZombie) || slot.clientState == SCS_FREE) {
            continue;
        }
        // A stamp ahead of the clock means that serverTime was set back after the packet came. It
        // is pulled to the present, and the silence is counted from here.
        if (slot.lastPacketTime > now) {
            slot.lastPacketTime = now;
            continue;
        }
        // A zombie is freed once its time is over. ProcessMessage does not renew lastPacketTime
        // for zombies, so a peer that keeps sending cannot hold the slot. The cvars are in
        // seconds: a value of 5 frees a slot whose stamp is older than now - 5000.
        if (slot.clientState == SCS_ZOMBIE) {
            if (slot.lastPacketTime < now - net_serverZombieTimeout.GetInteger() * 1000) {
                slot.channel.Shutdown();
                slot.clientState = SCS_FREE;
            }
        } else if (slot.lastPacketTime < now - net_serverClientTimeout.GetInteger() * 1000 ||
                   (!slot.answered && slot.lastPacketTime < now - UNANSWERED_SLOT_TIMEOUT_MS)) {
            // Reached in two ways: a client silent for the normal time-out, or one whose slot
            // never had a packet accepted by its channel, which has a time limit of its own.
            DropClient(i, "#str_07137");
        }
    }
}

void zkAsyncServer::UpdateIdleFlag() {
    // An empty server does not count as idle: with 0 clients the flag is false, with 2 clients it
    // takes both being idle.
    const bool idle = GetNumClients() > 0 && GetNumIdleClients() == GetNumClients();
    // The server info is handed to the game when the flag flips, not on every pass.
    if (idle != si_idleServer.GetBool()) {
        si_idleServer.SetBool(idle);
        serverHost->ServerInfo().Set("si_idleServer", si_idleServer.GetString());
        game->ApplyServerInfo(serverHost->ServerInfo());
    }
}

void zkAsyncServer::BroadcastModifiedCVars() {
    const int modified = cvarSystem->GetModifiedFlags();
    if ((modified & CVAR_NETWORKSYNC) != 0) {
        const zkDict* synced = cvarSystem->GetFlaggedAsDict(CVAR_NETWORKSYNC);
        if (synced != nullptr) {
            SendSyncedCvarsBroadcast(*synced);
        }
        // The flag is cleared after the broadcast, or the same cvars would be gathered again on
        // the next pass.
        cvarSystem->ClearModifiedFlags(CVAR_NETWORKSYNC);
    }
    if ((modified & CVAR_USERINFO) != 0) {
        if (localClientNum >= 0) {
            // This runs before the dictionary is gathered, so any cvar the game limits here is
            // sent with its limited value.
            game->LimitUserInfoChanges();
            const zkDict* info = cvarSystem->GetFlaggedAsDict(CVAR_USERINFO);
            if (info != nullptr) {
                SendUserInfoBroadcast(localClientNum, *info, false);
            }
        }
        // Cleared even when there is no local player, since nobody else on this server owns these
        // cvars and the flag would stay up.
        cvarSystem->ClearModifiedFlags(CVAR_USERINFO);
    }
}

void zkAsyncServer::RunGameFrames() {
    // Several frames may run in a row to catch up: a residual of 40 gives two 16 ms frames and
    // leaves 8.
    while (gameTimeResidual >= USERCMD_MSEC) {
        if (localClientNum >= 0) {
            // The mask works as a remainder because the ring's length is a power of two. Frame
            // numbers grow without end while a command stays readable for MAX_USERCMD_BACKUP
            // frames.
            userCommand_t& cmd = userCmds[gameFrame & (MAX_USERCMD_BACKUP - 1)][localClientNum];
            cmd = usercmdGen->BuildCurrentCmd();
            cmd.gameFrame = gameFrame;
            cmd.gameTime = gameTime;
            // For frame 0 the index is -1 & mask, which is the last entry of the ring, so no
            // special case is needed.
            const userCommand_t& previous = userCmds[(gameFrame - 1) & (MAX_USERCMD_BACKUP - 1)][localClientNum];
            serverClientSlot_t& slot = clients[localClientNum];
            if (UsercmdInputDiffers(previous, cmd)) {
                slot.lastInputTime = serverTime;
            }
            // The local player sends no packets, so its slot gets the same marks here that
            // ReadClientUsercmds and ProcessMessage give a remote one. The fresh lastPacketTime
            // keeps it from counting as silent.
            slot.gameFrame = gameFrame;
            slot.gameTime = gameTime;
            slot.lastPacketTime = serverTime;
        }
        // The local command is already in the ring at this point, and the game is about to be
        // handed the commands of all slots for this frame, so the row has to be complete now.
        DuplicateUsercmds(gameFrame, gameTime);
        zkTimer frameTimer;
        frameTimer.Start();
        const gameFrameResult_t result = game->RunFrame(userCmds[gameFrame & (MAX_USERCMD_BACKUP - 1)]);
        frameTimer.Stop();
        reportFrames++;
        reportFrameMs += frameTimer.Milliseconds();
        reportLongestFrameMs = std::max(reportLongestFrameMs, frameTimer.Milliseconds());
        zkAsyncNetworkLocal::ExecuteSessionCommand(result.sessionCommand);
        // The three values move together: gameTime plus gameTimeResidual stays the present game
        // time, which the snapshots use to tell how far ahead a client is.
        gameFrame++;
        gameTime += USERCMD_MSEC;
        gameTimeResidual -= USERCMD_MSEC;
    }
}

void zkAsyncServer::SendToClients() {
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        serverClientSlot_t& slot = clients[i];
        // Zombies stay in the loop. The empty messages they get below carry their last reliable
        // messages, such as the notice that they were dropped.
        if (slot.clientState == SCS_FREE || !IsSlotReachable(i)) {
            continue;
        }
        if (slot.clientState > SCS_ZOMBIE) {
            // Retries user info that ReceiveUserInfo had to hold back; without this a held change
            // would wait for the client's next one.
            BroadcastPendingUserInfo(i);
        }
        if (net_serverMaxClientRate.IsModified()) {
            // The lower of the two rates wins, so a client can ask for less than the server's
            // maximum but not for more.
            slot.channel.SetMaxOutgoingRate(std::min(net_serverMaxClientRate.GetInteger(), slot.clientRate));
        }
        if (!slot.channel.ReadyToSend(serverTime)) {
            continue;
        }
        // One thing is sent per slot and pass. A message already under way in fragments goes
        // first, then a snapshot for a player in the game; a ping goes out when no snapshot is
        // due, and other states get empty messages.
        if (slot.channel.UnsentFragmentsLeft()) {
            slot.channel.SendNextFragment(port, serverTime);
        } else if (slot.clientState != SCS_INGAME) {
            SendEmptyToClient(i, false);
        } else if (!SendSnapshotToClient(i)) {
            SendPingToClient(i);
        }
    }
}

void zkAsyncServer::PrintAsyncStats() {
    if (!cvarSystem->GetBool("com_showAsyncStats")) {
        return;
    }
    // The averages are fed on each pass while the stats are on, although the text below is printed
    // once a second and on a dedicated server.
    UpdateAsyncStatsAvg();
    if (net_serverDedicated.GetInteger() == 0 || serverTime < nextAsyncStatsTime) {
        return;
    }
    common->Printf("delay = %d msec, total outgoing rate = %d KB/s, total incoming rate = %d KB/s\n",
                   gameTimeResidual, GetOutgoingRate() >> 10, GetIncomingRate() >> 10);
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        const zkStr line = ClientRateLine(i);
        if (line.Length() > 0) {
            common->Printf("%s\n", line.c_str());
        }
    }
    common->Printf("%s\n", GetAsyncStatsAvgMsg());
    nextAsyncStatsTime = serverTime + 1000;
}

// ---------------------------------------------------------------- receiving

void CapPeerUserInfo(zkDict& info) {
    // Pairs are removed from the end, so the keys that came first survive. The key is copied
    // before Delete, which destroys the pair that holds it.
    while (info.GetNumPairs() > MAX_PEER_USERINFO_KEYS) {
        const zkStr key = info.GetPair(info.GetNumPairs() - 1)->GetKey();
        info.Delete(key.c_str());
    }
    for (int i = 0; i < info.GetNumPairs(); ++i) {
        const zkStr value = info.GetPair(i)->GetValue();
        if (value.Length() > MAX_PEER_USERINFO_VALUE) {
            const zkStr key = info.GetPair(i)->GetKey();
            // The key already exists, so Set changes its value and adds no pair, and the index
            // stays good.
            info.Set(key.c_str(), value.Left(MAX_PEER_USERINFO_VALUE).c_str());
        }
    }
}

bool zkAsyncServer::ProcessMessage(const netAdr& from, zkBitMsg& msg) {
    // The first 16 bits are either the out-of-band marker or the sender's client id. They are read
    // as signed, the same way the id was read from the connect request, so the two compare equal.
    const int id = msg.ReadBits(-16);
    if (id == OUT_OF_BAND_MARKER) {
        return ConnectionlessMessage(from, msg);
    }
    // The channel needs at least another 32 bits after the id; anything shorter is dropped before
    // a slot is looked up.
    if (msg.GetRemainingReadBits() < 32) {
        common->DeveloperPrintf("%s: tiny packet\n", Sys_NetAddressToString(from));
        return false;
    }
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        serverClientSlot_t& slot = clients[i];
        // The port is left out of the match, so a client whose port changes on the way is still
        // found by its host and id.
        if (slot.clientState == SCS_FREE || i == localClientNum ||
            !Sys_CompareNetAdrBase(slot.channel.GetRemoteAddress(), from) || slot.clientId != id) {
            continue;
        }
        int sequence = 0;
        // Zombies also go through the channel, but nothing they say is acted on and their time-out
        // runs on.
        if (slot.channel.Process(from, serverTime, msg, sequence) && slot.clientState != SCS_ZOMBIE) {
            slot.lastPacketTime = serverTime;
            slot.answered = true;
            ProcessReliableClientMessages(i);
            // The reliable messages just handled may have dropped this client, so the state is
            // looked at again before the rest of the packet is read.
            if (clients[i].clientState > SCS_ZOMBIE) {
                ProcessUnreliableClientMessage(i, msg);
            }
        }
        return false;
    }
    // Nobody here knows the sender. It may still believe it is connected, for instance after its
    // slot was freed, and this tells it that it is not.
    uint8_t buffer[64];
    zkBitMsg reply;
    reply.Init(buffer, sizeof(buffer));
    StartOOB(reply, "disconnect");
    SendOOB(from, reply);
    return false;
}

void zkAsyncServer::ProcessReliableClientMessages(int clientNum) {
    uint8_t buffer[MAX_MESSAGE_SIZE];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    // The state is part of the condition because a handler can drop the client; what is left in
    // its queue is then not processed.
    while (clients[clientNum].clientState > SCS_ZOMBIE && clients[clientNum].channel.GetReliableMessage(msg)) {
        const int kind = msg.ReadBits(8);
        switch (kind) {
            case CRM_PURE:
                ProcessReliablePure(clientNum, msg);
                break;
            case CRM_CLIENT_INFO:
                ReceiveUserInfo(clientNum, msg);
                break;
            case CRM_PRINT: {
                char text[MAX_PRINT_TEXT];
                msg.ReadString(text, sizeof(text));
                // The text comes from the peer and goes to the server's console, so control
                // characters are blanked first.
                SanitizePeerText(text);
                common->Printf("%s\n", text);
                break;
            }
            case CRM_DISCONNECT:
                DropClient(clientNum, "#str_07138");
                break;
            default:
                // Kinds not known here belong to the game.
                game->ServerProcessReliableMessage(clientNum, msg);
                break;
        }
    }
}

void zkAsyncServer::ReceiveUserInfo(int clientNum, zkBitMsg& msg) {
    serverClientSlot_t& slot = clients[clientNum];
    // The client's change is against what it sent last, held or not.
    zkDict info;
    // An example: a new name is being held when a new model arrives. The model is a change against
    // the dictionary with the new name, so reading it against the last broadcast one would lose
    // the name.
    msg.ReadDictDelta(info, slot.userInfoPending ? &slot.pendingUserInfo : &serverHost->UserInfo(clientNum));
    CapPeerUserInfo(info);
    slot.pendingUserInfo = info;
    slot.userInfoPending = true;
    BroadcastPendingUserInfo(clientNum);
}

// Every other client is sent each change of a player's user info: one
// player changing it fast would fill their reliable queues and get them
// dropped. Changes that come closer than the spacing are held and go out
// together.
void zkAsyncServer::BroadcastPendingUserInfo(int clientNum) {
    serverClientSlot_t& slot = clients[clientNum];
    // After the clock was set back the old stamp would lie in the future and hold changes for as
    // long as the clock needs to reach it.
    if (serverTime < slot.lastUserInfoTime) {
        slot.lastUserInfoTime = serverTime;
    }
    if (!slot.userInfoPending || serverTime - slot.lastUserInfoTime < USERINFO_BROADCAST_SPACING_MS) {
        return;
    }
    // Once this is off, the next change is read against serverHost's dictionary, which
    // SendUserInfoBroadcast brings up to date below.
    slot.userInfoPending = false;
    slot.lastUserInfoTime = serverTime;
    SendUserInfoBroadcast(clientNum, slot.pendingUserInfo, false);
}

void zkAsyncServer::ProcessReliablePure(int clientNum, zkBitMsg& msg) {
    const int id = msg.ReadBits(32);
    // An answer to the pak list of an earlier initialisation says nothing about the present one,
    // so it is ignored without touching the state.
    if (id != gameInitId) {
        common->DeveloperPrintf("client %d: ignoring reliable pure from an old gameInit (%d)\n", clientNum, id);
        return;
    }
    serverClientSlot_t& slot = clients[clientNum];
    if (slot.clientState != SCS_PUREWAIT) {
        common->DeveloperPrintf("client %d: got reliable pure while != SCS_PUREWAIT, sending a reload\n", clientNum);
        uint8_t buffer[8];
        zkBitMsg reload;
        reload.Init(buffer, sizeof(buffer));
        reload.WriteBits(SRM_RELOAD, 8);
        SendReliableMessage(clientNum, reload);
        // Queueing the reload can itself drop the client, and a dropped one must not be raised to
        // SCS_CONNECTED again.
        if (slot.clientState > SCS_ZOMBIE) {
            slot.clientState = SCS_CONNECTED;
        }
        return;
    }
    zkStr reply;
    // The null address tells the check that the answer came over a channel. A client that passes
    // is SCS_CONNECTED and enters the game with its next message that names the current
    // gameInitId.
    if (ProcessPureMessage(clientNum, nullptr, msg, reply, slot.OS)) {
        common->DeveloperPrintf("client %d: passed pure checks (reliable channel)\n", clientNum);
        slot.clientState = SCS_CONNECTED;
    } else {
        DropClient(clientNum, reply.c_str());
    }
}

void zkAsyncServer::ProcessUnreliableClientMessage(int clientNum, zkBitMsg& msg) {
    serverClientSlot_t& slot = clients[clientNum];
    const int lastReceived = msg.ReadBits(32);
    const int id = msg.ReadBits(32);
    if (id == ID_MAP_LOAD) {
        if (net_verbose.GetInteger() != 0) {
            common->Printf("ignore unreliable msg from client %d, gameInitId == ID_MAP_LOAD\n", clientNum);
        }
        return;
    }
    if (id != gameInitId) {
        // The client is still on another initialisation. If ours went out as sequence 40 and it
        // reports 38, the message may still be on its way; if it reports 41 it has passed 40 by
        // without taking it, so it is sent again.
        if (slot.gameInitSequence < lastReceived) {
            slot.clientState = SCS_CONNECTED;
            SendGameInitToClient(clientNum);
            if (serverHost->ServerInfo().GetInt("si_pure") != 0) {
                slot.clientState = SCS_PUREWAIT;
                // With no paks to list there is no answer to wait for, so the client is let
                // through instead of staying in SCS_PUREWAIT.
                if (!SendReliablePureToClient(clientNum) && slot.clientState == SCS_PUREWAIT) {
                    slot.clientState = SCS_CONNECTED;
                }
            }
        } else if (net_verbose.GetInteger() != 0) {
            common->Printf("ignore unreliable msg from client %d, wrong gameInit, old sequence\n", clientNum);
        }
        return;
    }
    slot.acknowledgeSnapshotSequence = msg.ReadBits(32);
    if (slot.clientState == SCS_CONNECTED) {
        // The state is raised before the calls below because SendReliableGameMessage skips slots
        // that are not in the game, and the initial state may be sent that way.
        slot.clientState = SCS_INGAME;
        // The other players and the synced cvars are queued ahead of the enter-game message, so
        // the client has them by the time it enters.
        for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
            if (i != clientNum && clients[i].clientState >= SCS_CONNECTED) {
                SendUserInfoToClient(clientNum, i, serverHost->UserInfo(i));
            }
        }
        SendSyncedCvarsToClient(clientNum, serverHost->SyncedCVars());
        SendEnterGameToClient(clientNum);
        game->ServerClientEnter(clientNum);
        game->ServerSendInitialState(clientNum);
    } else if (slot.clientState == SCS_INGAME) {
        // When the game accepts the acknowledged snapshot, the client is told so reliably.
        if (game->ServerApplySnapshot(clientNum, slot.acknowledgeSnapshotSequence)) {
            SendApplySnapshotToClient(clientNum, slot.acknowledgeSnapshotSequence);
        }
    }
    // The reliable sends above can end in the client being dropped; its remaining data is then of
    // no use.
    if (slot.clientState <= SCS_ZOMBIE) {
        return;
    }
    const int kind = msg.ReadBits(8);
    switch (kind) {
        case CUM_EMPTY:
            if (net_verbose.GetInteger() != 0) {
                common->Printf("received empty message for client %d\n", clientNum);
            }
            break;
        case CUM_PING_RESPONSE:
            // The echoed time is the peer's word: any 32-bit value, so the
            // difference is taken wide.
            slot.clientPing = static_cast<int>(std::clamp<int64_t>(int64_t{realTime} - msg.ReadBits(32), 0, 9999));
            break;
        case CUM_USERCMD:
            ReadClientUsercmds(clientNum, msg);
            break;
        default:
            common->Printf("unknown unreliable message %d from client %d\n", kind, clientNum);
            break;
    }
}

void zkAsyncServer::ReadClientUsercmds(int clientNum, zkBitMsg& msg) {
    serverClientSlot_t& slot = clients[clientNum];
    slot.clientPrediction = msg.ReadBits(-16);
    const int last = msg.ReadBits(32);
    const int count = msg.ReadBits(8);
    if (count <= 0) {
        return;
    }
    // Frames far from the server's would overwrite commands of other frames
    // in the ring: a peer names only frames near the present. The peer's
    // numbers may be any 32-bit values, so the first frame is found wide.
    const int64_t first = int64_t{last} - count + 1;
    if (std::abs(int64_t{last} - gameFrame) > MAX_USERCMD_FRAME_DISTANCE ||
        std::abs(first - gameFrame) > MAX_USERCMD_FRAME_DISTANCE) {
        return;
    }
    // The first command is read with no base, and each later one as a change against the one
    // before it, so they must be read in order.
    const userCommand_t* base = nullptr;
    userCommand_t read{};
    for (int frame = static_cast<int>(first); frame <= last; ++frame) {
        ReadUsercmdDelta(msg, read, base);
        read.gameFrame = frame;
        read.repeatCount = 0;
        userCommand_t& stored = userCmds[frame & (MAX_USERCMD_BACKUP - 1)][clientNum];
        stored = read;
        // For the first frame of the message the comparison is with what the ring already holds
        // for the frame before.
        if (UsercmdInputDiffers(userCmds[(frame - 1) & (MAX_USERCMD_BACKUP - 1)][clientNum], stored)) {
            slot.lastInputTime = serverTime;
        }
        base = &stored;
    }
    // Snapshots for other players use this to see how far this client's commands reach.
    slot.gameFrame = last;
    slot.gameTime = read.gameTime;
    if (net_verbose.GetInteger() == 2) {
        common->Printf("received user command for client %d, gameInitId = %d, gameFrame, %d gameTime %d\n",
                       clientNum, gameInitId, slot.gameFrame, slot.gameTime);
    }
}

// ---------------------------------------------------------------- sending

void zkAsyncServer::StartUnreliable(zkBitMsg& msg, int kind) const {
    msg.WriteBits(gameInitId, 32);
    msg.WriteBits(kind, 8);
}

int zkAsyncServer::SendUnreliable(int clientNum, zkBitMsg& msg) {
    return clients[clientNum].channel.SendMessage(port, serverTime, msg);
}

bool zkAsyncServer::SendEmptyToClient(int clientNum, bool force) {
    serverClientSlot_t& slot = clients[clientNum];
    // The spacing runs on realTime. A stamp ahead of it would suppress empty messages until the
    // clock caught up.
    if (realTime < slot.lastEmptyTime) {
        slot.lastEmptyTime = realTime;
    }
    if (!force && realTime - slot.lastEmptyTime < EMPTY_MESSAGE_SPACING_MS) {
        return false;
    }
    if (net_verbose.GetInteger() != 0) {
        common->Printf("sending empty to client %d: gameInitId = %d, gameFrame = %d, gameTime = %d\n", clientNum,
                       gameInitId, gameFrame, gameTime);
    }
    // No larger than the room every reliable backlog leaves, so it can always carry one.
    uint8_t buffer[RELIABLE_BACKLOG_RESERVE];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    StartUnreliable(msg, SUM_EMPTY);
    SendUnreliable(clientNum, msg);
    slot.lastEmptyTime = realTime;
    return true;
}

bool zkAsyncServer::SendPingToClient(int clientNum) {
    serverClientSlot_t& slot = clients[clientNum];
    if (realTime < slot.lastPingTime) {
        slot.lastPingTime = realTime;
    }
    if (realTime - slot.lastPingTime < EMPTY_MESSAGE_SPACING_MS) {
        return false;
    }
    if (net_verbose.GetInteger() == 2) {
        common->Printf("pinging client %d: gameInitId = %d, gameFrame = %d, gameTime = %d\n", clientNum, gameInitId,
                       gameFrame, gameTime);
    }
    // The content is 32 + 8 + 32 bits, or 9 bytes.
    uint8_t buffer[16];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    StartUnreliable(msg, SUM_PING);
    // The client echoes this time, and the ping is realTime at the echo's arrival minus this
    // value.
    msg.WriteBits(realTime, 32);
    SendUnreliable(clientNum, msg);
    slot.lastPingTime = realTime;
    return true;
}

void zkAsyncServer::SendGameInitToClient(int clientNum) {
    serverClientSlot_t& slot = clients[clientNum];
    if (net_verbose.GetInteger() != 0) {
        common->Printf("sending gameinit to client %d: gameInitId = %d, gameFrame = %d, gameTime = %d\n", clientNum,
                       gameInitId, gameFrame, gameTime);
    }
    // The channel must finish a fragmented message before it can take another. All remaining
    // fragments go out at once here, without asking ReadyToSend.
    while (slot.channel.UnsentFragmentsLeft()) {
        slot.channel.SendNextFragment(port, serverTime);
    }
    uint8_t buffer[MAX_MESSAGE_SIZE];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    msg.SetAllowOverflow(true);
    StartUnreliable(msg, SUM_GAMEINIT);
    msg.WriteBits(gameFrame, 32);
    msg.WriteBits(gameTime, 32);
    msg.WriteDictDelta(serverHost->ServerInfo(), nullptr);
    // The sequence is kept so that ProcessUnreliableClientMessage can tell a lost initialisation
    // from one still under way.
    slot.gameInitSequence = slot.channel.SendMessage(port, serverTime, msg);
}

bool zkAsyncServer::SendSnapshotToClient(int clientNum) {
    serverClientSlot_t& slot = clients[clientNum];
    // Returning false lets SendToClients use the opportunity for a ping.
    if (serverTime - slot.lastSnapshotTime < net_serverSnapshotDelay.GetInteger()) {
        return false;
    }
    if (net_verbose.GetInteger() == 2) {
        common->Printf("sending snapshot to client %d: gameInitId = %d, gameFrame = %d, gameTime = %d\n", clientNum,
                       gameInitId, gameFrame, gameTime);
    }
    // The client's command time is its own word: any 32-bit value.
    slot.clientAheadTime = static_cast<int>(
        std::clamp<int64_t>(int64_t{slot.gameTime} - gameTimeResidual - gameTime, -32768, 32767));
    uint8_t buffer[MAX_MESSAGE_SIZE];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    StartUnreliable(msg, SUM_SNAPSHOT);
    msg.WriteBits(slot.snapshotSequence, 32);
    msg.WriteBits(gameFrame, 32);
    msg.WriteBits(gameTime, 32);
    // A count, read unsigned by the client: it is held to what 8 bits carry.
    msg.WriteBits(std::clamp(slot.numDuplicatedUsercmds, 0, 255), 8);
    // With the client's command time at 1064, gameTime at 1000 and a residual of 10, the client is
    // 54 ms ahead. The clamp above fits this signed 16-bit field.
    msg.WriteBits(slot.clientAheadTime, -16);
    unsigned char inView[CLIENT_IN_VIEW_BYTES] = {};
    game->ServerWriteSnapshot(clientNum, slot.snapshotSequence, msg, inView, CLIENT_IN_VIEW_BYTES * 8);

    const int relay = std::clamp(net_serverMaxUsercmdRelay.GetInteger(), 1, MAX_USERCMD_RELAY);
    const userCommand_t* base = nullptr;
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        // One bit stands for each slot: client 10 is bit 2 of byte 1. Players whose bit is not set
        // after the game has written the snapshot are not relayed.
        if (i == clientNum || clients[i].clientState == SCS_FREE || (inView[i >> 3] & (1 << (i & 7))) == 0) {
            continue;
        }
        // A snapshot full of entities leaves less: a player's commands go as
        // far as the message holds them, the players it cannot hold go
        // without, and the list's end always fits.
        const int fitting = (msg.GetRemainingWriteBits() - USERCMD_RELAY_HEAD_BITS - USERCMD_RELAY_END_BITS) /
                            MAX_USERCMD_MESSAGE_BITS;
        // Later players would need at least as much room, so the list ends here.
        if (fitting < 1) {
            break;
        }
        // At frame 100 with a relay of 3, a client whose commands reach 102 gets 2 relayed, frames
        // 100 and 101. One that has fallen behind to 98 gives -2, which is raised to 1.
        const int wanted = std::max(std::min(clients[i].gameFrame, gameFrame + relay) - gameFrame, 1);
        const int count = std::min(wanted, fitting);
        msg.WriteBits(i, 8);
        msg.WriteBits(count, 8);
        for (int k = 0; k < count; ++k) {
            const userCommand_t& cmd = userCmds[(gameFrame + k) & (MAX_USERCMD_BACKUP - 1)][i];
            WriteUsercmdDelta(msg, cmd, base);
            // The base carries over from one player to the next: a player's first command is a
            // change against the last command of the player before. The reader has to follow the
            // same chain.
            base = &cmd;
        }
    }
    // MAX_ASYNC_CLIENTS is no valid slot number, so in the place of one it ends the list.
    msg.WriteBits(MAX_ASYNC_CLIENTS, 8);
    if (SendUnreliable(clientNum, msg) < 0) {
        // Beside the reliable messages the client has not acknowledged the
        // snapshot is more than one message holds. Those reliable messages
        // ride on every message the channel sends, so an empty one takes
        // them; once they are acknowledged the snapshots fit again. Without
        // it nothing would leave for this client until it timed out.
        SendEmptyToClient(clientNum, true);
    }
    // The sequence, the time and the duplicate count move on even when the send failed, so the
    // next attempt waits for the normal spacing.
    slot.snapshotSequence++;
    slot.lastSnapshotTime = serverTime;
    slot.numDuplicatedUsercmds = 0;
    return true;
}

void zkAsyncServer::SendReliableGameMessage(int clientNum, const zkBitMsg& msg) {
    uint8_t buffer[MAX_MESSAGE_SIZE];
    zkBitMsg out;
    out.Init(buffer, sizeof(buffer));
    out.WriteBits(SRM_GAME, 8);
    // One byte of the message is taken by the kind, so the game's data may fill what remains.
    out.WriteData(msg.GetReadData(), std::min(msg.GetSize(), MAX_MESSAGE_SIZE - 1));
    // Only -1 reaches everyone: a number that names no slot reaches nobody.
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        if (clientNum != -1 && i != clientNum) {
            continue;
        }
        // The local player has no channel, and a client not yet in the game has no use for game
        // messages.
        if (clients[i].clientState == SCS_INGAME && i != localClientNum) {
            SendReliableMessage(i, out);
        }
    }
}

void zkAsyncServer::SendReliableGameMessageExcluding(int clientNum, const zkBitMsg& msg) {
    uint8_t buffer[MAX_MESSAGE_SIZE];
    zkBitMsg out;
    out.Init(buffer, sizeof(buffer));
    out.WriteBits(SRM_GAME, 8);
    out.WriteData(msg.GetReadData(), std::min(msg.GetSize(), MAX_MESSAGE_SIZE - 1));
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        // A number that names no slot, such as -1, leaves nobody out.
        if (i != clientNum && clients[i].clientState == SCS_INGAME && i != localClientNum) {
            SendReliableMessage(i, out);
        }
    }
}

void zkAsyncServer::SendApplySnapshotToClient(int clientNum, int sequence) {
    uint8_t buffer[8];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    msg.WriteBits(SRM_APPLY_SNAPSHOT, 8);
    msg.WriteBits(sequence, 32);
    SendReliableMessage(clientNum, msg);
}

void zkAsyncServer::SendEnterGameToClient(int clientNum) {
    uint8_t buffer[8];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    msg.WriteBits(SRM_ENTER_GAME, 8);
    SendReliableMessage(clientNum, msg);
}

bool zkAsyncServer::SendReliablePureToClient(int clientNum) {
    int checksums[MAX_PURE_PAKS] = {};
    int gameCodeChecksum = 0;
    fileSystem->GetPureServerList(checksums, clients[clientNum].OS, &gameCodeChecksum);
    // The list ends at the first 0, so a 0 in front means there is nothing to check against.
    if (checksums[0] == 0) {
        common->Warning("pure server has no pak files referenced");
        return false;
    }
    common->DeveloperPrintf("client %d: sending pure pak list (reliable channel) @ gameInitId %d\n", clientNum,
                            gameInitId);
    uint8_t buffer[MAX_MESSAGE_SIZE];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    msg.WriteBits(SRM_PURE, 8);
    msg.WriteBits(gameInitId, 32);
    for (int i = 0; i < MAX_PURE_PAKS && checksums[i] != 0; ++i) {
        msg.WriteBits(checksums[i], 32);
    }
    // The 0 closes the list and the game code checksum follows it, the same layout in which
    // ProcessPureMessage reads the answer.
    msg.WriteBits(0, 32);
    msg.WriteBits(gameCodeChecksum, 32);
    SendReliableMessage(clientNum, msg);
    return true;
}

void zkAsyncServer::SendSyncedCvarsBroadcast(const zkDict& cvars) {
    uint8_t buffer[MAX_MESSAGE_SIZE];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    msg.SetAllowOverflow(true);
    msg.WriteBits(SRM_SYNCED_CVARS, 8);
    // The change is taken against the set broadcast last. A client that joins later gets the whole
    // set from SendSyncedCvarsToClient, so both kinds of client end with the same values.
    msg.WriteDictDelta(cvars, &serverHost->SyncedCVars());
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        if (clients[i].clientState >= SCS_CONNECTED) {
            SendReliableMessage(i, msg);
        }
    }
    // Stored after the message is built, because the old set is the base of the change.
    serverHost->SyncedCVars() = cvars;
}

void zkAsyncServer::SendSyncedCvarsToClient(int clientNum, const zkDict& cvars) {
    if (clients[clientNum].clientState < SCS_CONNECTED) {
        return;
    }
    uint8_t buffer[MAX_MESSAGE_SIZE];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    msg.SetAllowOverflow(true);
    msg.WriteBits(SRM_SYNCED_CVARS, 8);
    msg.WriteDictDelta(cvars, nullptr);
    SendReliableMessage(clientNum, msg);
}

void zkAsyncServer::SendUserInfoBroadcast(int clientNum, const zkDict& info, bool sendToAll) {
    zkDict adjusted = info;
    // The game may refuse or alter values. It then returns its own dictionary, which replaces the
    // client's.
    const zkDict* changed = game->SetClientUserInfo(clientNum, info, false, true);
    if (changed != nullptr) {
        adjusted = *changed;
    }
    if (clientNum == localClientNum) {
        common->DeveloperPrintf("local user info modified by server\n");
        cvarSystem->SetFromDict(adjusted);
        // Writing the cvars raises the flag again; left up, it would start another broadcast on
        // the next pass.
        cvarSystem->ClearModifiedFlags(CVAR_USERINFO);
    }
    uint8_t buffer[MAX_MESSAGE_SIZE];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    // A peer's dictionary can be larger than a message: such a broadcast is
    // left out rather than cut.
    msg.SetAllowOverflow(true);
    msg.WriteBits(SRM_CLIENT_INFO, 8);
    msg.WriteBits(clientNum, 8);
    const bool whole = changed != nullptr || sendToAll;
    // The bit tells the reader the base: 0 for a whole dictionary, 1 for a change against the one
    // it has.
    msg.WriteBits(whole ? 0 : 1, 1);
    msg.WriteDictDelta(adjusted, whole ? nullptr : &serverHost->UserInfo(clientNum));
    if (!msg.IsOverflowed()) {
        for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
            // A client knows its own change already. It is included when the whole dictionary goes
            // out, since the game may have altered what it sent.
            if (clients[i].clientState < SCS_CONNECTED || i == localClientNum || (i == clientNum && !whole)) {
                continue;
            }
            SendReliableMessage(i, msg);
        }
    }
    // This must follow the WriteDictDelta call, which used the old dictionary as its base.
    serverHost->UserInfo(clientNum) = adjusted;
}

void zkAsyncServer::SendUserInfoToClient(int toClient, int ofClient, const zkDict& info) {
    if (clients[toClient].clientState < SCS_CONNECTED) {
        return;
    }
    uint8_t buffer[MAX_MESSAGE_SIZE];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    msg.SetAllowOverflow(true);
    msg.WriteBits(SRM_CLIENT_INFO, 8);
    msg.WriteBits(ofClient, 8);
    msg.WriteBits(0, 1);
    msg.WriteDictDelta(info, nullptr);
    if (!msg.IsOverflowed()) {
        SendReliableMessage(toClient, msg);
    }
}

void zkAsyncServer::MasterHeartbeat(bool force) {
    if (net_LANServer.GetBool()) {
        if (force) {
            common->Printf("net_LANServer is enabled. Not sending heartbeats\n");
        }
        return;
    }
    if (force) {
        // No serverTime from 0 upwards is below 0, so a forced heartbeat always passes the time
        // check.
        nextHeartbeatTime = 0;
    }
    if (serverTime < nextHeartbeatTime) {
        return;
    }
    // The next time is set before the addresses are looked up, so a master that cannot be resolved
    // is tried again after the interval and not on each pass.
    nextHeartbeatTime = serverTime + HEARTBEAT_INTERVAL_MS;
    for (int i = 0; i < MAX_MASTER_SERVERS; ++i) {
        netAdr master{};
        if (!zkAsyncNetworkLocal::GetMasterAddress(i, master)) {
            continue;
        }
        common->Printf("Sending heartbeat to %s\n", Sys_NetAddressToString(master));
        uint8_t buffer[32];
        zkBitMsg msg;
        msg.Init(buffer, sizeof(buffer));
        StartOOB(msg, "heartbeat");
        SendOOB(master, msg);
    }
}
