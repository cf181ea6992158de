// The client's connection: joining a server, the per-frame clock and
// packet loop, prediction in 16 ms steps, the queries and the console's
// remote requests.

#include "engine/network/AsyncClient.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "baselib/text/LangDict.h"
#include "engine/network/AsyncNetworkLocal.h"
#include "engine/network/AsyncServer.h"
#include "engine/network/ClientHost.h"
#include "engine/network/NetworkCVars.h"
#include "engine/network/UsercmdDelta.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/Game.h"
#include "sys/net/NetAdr.h"
#include "ui/UserInterface.h"

namespace {

zkAsyncClient asyncClientObject;

// Keeps the low 15 bits, so a client id lies in 0 .. 32767.
constexpr int CLIENT_ID_MASK = 0x7fff;
constexpr int DISCONNECT_KEEPALIVES = 3;
// Residual kept while not in the game, so the packet loop never waits.
constexpr int IDLE_RESIDUAL = USERCMD_MSEC - 1;

const char* Translate(const char* key) {
    return common->GetLanguageDict().GetString(key);
}

}  // namespace

// The way to reach the client from elsewhere, the network menu's callback included.
zkAsyncClient* asyncClient = &asyncClientObject;

zkAsyncClient::zkAsyncClient() {
    ClearConnectionState();
}

// Puts the connection back to its unconnected state. The port, the server list and serverAddress
// are not reset here; Reconnect depends on the address surviving.
void zkAsyncClient::ClearConnectionState() {
    active = false;
    realTime = 0;
    clientTime = 0;
    clientId = 0;
    clientDataChecksum = 0;
    clientNum = 0;
    clientState = CS_DISCONNECTED;
    clientPrediction = 0;
    clientPredictTime = 0;
    serverId = 0;
    serverChallenge = 0;
    serverMessageSequence = 0;
    lastConnectTime = NEVER;
    lastEmptyTime = NEVER;
    lastPacketTime = NEVER;
    lastSnapshotTime = NEVER;
    snapshotSequence = 0;
    snapshotGameFrame = 0;
    snapshotGameTime = 0;
    gameInitId = NO_GAME_INIT;
    gameFrame = 0;
    gameTime = 0;
    gameTimeResidual = 0;
    std::memset(userCmds, 0, sizeof(userCmds));
    lastRconTime = 0;
    predictedFrames = 0;
    ClearDownloadState();
}

// ---------------------------------------------------------------- connecting

netAdr zkAsyncClient::ResolveOrIndex(const char* text, bool& ok) {
    // Purely numeric text is an index into the scanned server list, so "3" picks the fourth entry;
    // other text, empty text included, goes to the address resolver. On failure a message box is
    // shown, ok stays false and the returned address must not be used.
    netAdr address{};
    ok = false;
    if (text[0] != '\0' && zkStr::IsNumeric(text)) {
        const int index = std::atoi(text);
        if (index < 0 || index >= serverList.Num()) {
            clientHost->MessageBox(MSGBOX_OK, FormatTemp(Translate("#str_06733"), index), Translate("#str_06735"),
                                   true, nullptr);
            return address;
        }
        address = serverList.GetServer(index).address;
    } else if (!Sys_StringToNetAddress(text, address, true)) {
        clientHost->MessageBox(MSGBOX_OK, FormatTemp(Translate("#str_06734"), text), Translate("#str_06735"), true,
                               nullptr);
        return address;
    }
    // Port 0 means that none was given, so "host" alone reaches the default server port.
    if (address.port == 0) {
        address.port = PORT_SERVER;
    }
    ok = true;
    return address;
}

void zkAsyncClient::ConnectToServer(const char* text) {
    bool ok = false;
    const netAdr address = ResolveOrIndex(text, ok);
    if (!ok) {
        return;
    }
    common->Printf("\"%s\" resolved to %s\n", text, Sys_NetAddressToString(address));
    ConnectToServer(address);
}

// Starts a connection but sends nothing itself: the state set here makes RunFrame call
// SetupConnection, which sends the first challenge.
void zkAsyncClient::ConnectToServer(const netAdr& address) {
    // Comes before the checks, so a connect that is then refused has still ended the running
    // session.
    clientHost->StopSession();
    if (!InitPort()) {
        return;
    }
    if (net_serverDedicated.GetBool()) {
        common->Printf("Can't connect to a server as dedicated\n");
        return;
    }
    // Drops datagrams left over from an earlier connection, so they are not taken for traffic of
    // the new one.
    ClearPendingPackets();
    serverAddress = address;
    // Must come before the assignments below, since it zeroes the id and checksum, sets the state
    // to disconnected and clears active.
    ClearConnectionState();
    clientId = DrawClientId(port.boundAddress.port);
    clientDataChecksum = declManager != nullptr ? declManager->GetChecksum() : 0;
    clientState = CS_CHALLENGING;
    active = true;
    ShowNetworkMenu(FormatTemp(Translate("#str_06749"), Sys_NetAddressToString(address)));
}

// The server tells clients on one address apart by this number (their ports
// may change on the way), so two programs on one machine must never draw the
// same one. The clock does not ensure that: programs started together reach
// their connect at the same millisecond. Their ports differ, and so do the
// low 15 bits of the ports the system hands out (from 32768 up, fewer than
// 32768 of them).
int zkAsyncClient::DrawClientId(int localPort) {
    // Port 32769 gives 1 and port 40000 gives 7232. The port must already be bound, which is why
    // ConnectToServer opens it first.
    return localPort & CLIENT_ID_MASK;
}

// Without a network menu this does nothing, and the connection goes on without one. A null status
// leaves the menu's text as it was.
void zkAsyncClient::ShowNetworkMenu(const char* status) {
    networkMenu = clientHost->NetworkMenu();
    if (networkMenu == nullptr) {
        return;
    }
    if (status != nullptr) {
        networkMenu->SetStateString("status", status);
    }
    // The callback captures nothing, so it finds the client through the global pointer.
    clientHost->SetGUI(networkMenu, [](const char* command) { return asyncClient->HandleGuiCommand(command); });
}

void zkAsyncClient::Reconnect() {
    ConnectToServer(serverAddress);
}

void zkAsyncClient::DisconnectFromServer() {
    // Relies on the order of the state values: from CS_CONNECTED up there is a channel to say
    // goodbye on.
    if (clientState >= CS_CONNECTED) {
        fileSystem->ClearPureServerList();
        uint8_t buffer[64];
        zkBitMsg msg;
        msg.Init(buffer, sizeof(buffer));
        msg.WriteBits(CRM_DISCONNECT, 8);
        msg.WriteString("disconnect");
        SendReliable(msg);
        // The channel is shut down right after this, so no later frame could carry the message;
        // the empty messages go out at once instead.
        for (int i = 0; i < DISCONNECT_KEEPALIVES; ++i) {
            SendEmptyToServer(true, false);
        }
    }
    // A pure restart keeps its state and channel here, because RunFrame looks for that state to
    // reconnect.
    if (clientState != CS_PURERESTART) {
        channel.Shutdown();
        clientState = CS_DISCONNECTED;
    }
    active = false;
}

// Can be called before every network action: an open port is kept as it is, and the menu pointer
// is refreshed each time.
bool zkAsyncClient::InitPort() {
    if (!IsPortOpen() && !port.InitForPort(-1)) {
        common->Printf("Couldn't open client network port.\n");
        return false;
    }
    networkMenu = clientHost->NetworkMenu();
    return true;
}

void zkAsyncClient::ClosePort() {
    port.Close();
}

// Reads until GetPacket has nothing more to give and throws the contents away.
void zkAsyncClient::ClearPendingPackets() {
    uint8_t buffer[MAX_MESSAGE_SIZE];
    netAdr from{};
    int size = 0;
    while (port.GetPacket(from, buffer, size, sizeof(buffer))) {
    }
}

void zkAsyncClient::SendOOB(const netAdr& to, const zkBitMsg& msg) {
    port.SendPacket(to, msg.GetReadData(), msg.GetSize());
}

void zkAsyncClient::SendGetInfo(const netAdr& to) {
    uint8_t buffer[64];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    StartOOB(msg, "getInfo");
    msg.WriteBits(serverList.GetChallenge(), 32);
    SendOOB(to, msg);
}

// ---------------------------------------------------------------- queries from the console

void zkAsyncClient::GetLANServers() {
    if (!InitPort()) {
        return;
    }
    // Set only once the port is open, so a failed scan leaves the variable alone.
    net_LANServer.SetBool(true);
    serverList.SetupLANScan();
    netAdr broadcast{};
    broadcast.type = NA_BROADCAST;
    // A broadcast reaches a single port number, so one request goes to each of the consecutive
    // ports a server may have taken.
    for (int i = 0; i < NUM_LAN_SCAN_PORTS; ++i) {
        broadcast.port = static_cast<uint16_t>(PORT_SERVER + i);
        SendGetInfo(broadcast);
    }
}

void zkAsyncClient::GetNETServers() {
    net_LANServer.SetBool(false);
    serverList.Clear();
    serverList.NetScan();
    serverList.StartServers(true);
    netAdr master{};
    // The list has already been cleared and the scan started, so a failure here leaves an empty
    // list and not the old one.
    if (!zkAsyncNetworkLocal::GetMasterAddress(0, master) || !InitPort()) {
        return;
    }
    uint8_t buffer[MAX_OOB_COMMAND];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    StartOOB(msg, "getServers");
    msg.WriteBits(ASYNC_PROTOCOL_VERSION, 32);
    // Limited to half the buffer, which leaves the other half for the fields around it.
    msg.WriteString(cvarSystem->GetString("fs_game"), MAX_OOB_COMMAND / 2);
    // Each filter is sent in two bits, enough for the values 0 to 3.
    msg.WriteBits(gui_filter_password.GetInteger(), 2);
    msg.WriteBits(gui_filter_players.GetInteger(), 2);
    msg.WriteBits(gui_filter_gameType.GetInteger(), 2);
    SendOOB(master, msg);
}

// Picks its target in this order: the address given, the server this client is connected to, then
// a server running in this process, which prints its details directly without a packet.
void zkAsyncClient::GetServerInfo(const char* text) {
    netAdr address{};
    if (text != nullptr && text[0] != '\0') {
        if (!Sys_StringToNetAddress(text, address, true)) {
            common->Printf("Couldn't get server address for \"%s\"\n", text);
            return;
        }
    } else if (active) {
        address = serverAddress;
    } else if (asyncServer->IsActive()) {
        asyncServer->PrintLocalServerInfo();
        return;
    } else {
        common->Printf("no server found\n");
        return;
    }
    if (address.port == 0) {
        address.port = PORT_SERVER;
    }
    GetServerInfo(address);
}

void zkAsyncClient::GetServerInfo(const netAdr& address) {
    if (!InitPort()) {
        return;
    }
    SendGetInfo(address);
}

void zkAsyncClient::ListServers() {
    for (int i = 0; i < serverList.Num(); ++i) {
        const scannedServer_t& server = serverList.GetServer(i);
        // The number printed is the index that ResolveOrIndex accepts, so a listed server can be
        // joined by it. A new scan can change what the number refers to.
        common->Printf("%3d: %s %dms (%s)\n", i, server.serverInfo.GetString("si_name"), server.ping,
                       Sys_NetAddressToString(server.address));
    }
}

void zkAsyncClient::RemoteConsole(const char* command) {
    if (!InitPort()) {
        return;
    }
    netAdr address{};
    // While a connection is active its server gets the command, and the configured address is not
    // looked at.
    if (active) {
        address = serverAddress;
    } else if (!Sys_StringToNetAddress(net_clientRemoteConsoleAddress.GetString(), address, true)) {
        common->Printf("can't resolve %s\n", net_clientRemoteConsoleAddress.GetString());
        return;
    }
    if (address.port == 0) {
        address.port = PORT_SERVER;
    }
    lastRconAddress = address;
    lastRconTime = realTime;
    uint8_t buffer[MAX_MESSAGE_SIZE];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    StartOOB(msg, "rcon");
    msg.WriteString(net_clientRemoteConsolePassword.GetString());
    // The limit keeps 1024 bytes of the buffer for the command word and the password before it.
    msg.WriteString(command, MAX_MESSAGE_SIZE - 1024);
    SendOOB(address, msg);
}

// Game messages exist only in the game; in any other state the message is dropped without a
// notice.
void zkAsyncClient::SendReliableGameMessage(const zkBitMsg& msg) {
    if (clientState != CS_INGAME) {
        return;
    }
    uint8_t buffer[MAX_MESSAGE_SIZE];
    zkBitMsg out;
    out.Init(buffer, sizeof(buffer));
    out.WriteBits(CRM_GAME, 8);
    // The type byte takes one byte of the buffer, so at most MAX_MESSAGE_SIZE - 1 bytes follow and
    // a longer message is cut off.
    out.WriteData(msg.GetReadData(), std::min(msg.GetSize(), MAX_MESSAGE_SIZE - 1));
    SendReliable(out);
}

void zkAsyncClient::KeepAliveWhileLoading() {
    if (!active) {
        return;
    }
    // Sets realTime without adding to clientTime, so the time spent loading is not in the next
    // clock step and does not bring CheckTimeout closer.
    realTime = clientHost->Milliseconds();
    SendEmptyToServer(false, true);
}

const char* zkAsyncClient::HandleGuiCommand(const char* command) {
    if (std::strcmp(command, "abort") == 0 || std::strcmp(command, "pure_abort") == 0) {
        common->DeveloperPrintf("connection aborted\n");
        // Runs at once and not with the queued commands, so the connection is already being closed
        // when the menu gets its answer.
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, "disconnect");
        return "";
    }
    common->DeveloperWarning("zkAsyncClient::HandleGuiCommand: unknown cmd %s", command);
    return nullptr;
}

// Lets go of the menu, the server list and the download data. It neither says goodbye to the
// server nor closes the port; DisconnectFromServer and ClosePort do that.
void zkAsyncClient::Shutdown() {
    networkMenu = nullptr;
    serverList.Shutdown();
    updateMessage = "";
    updateUrl = "";
    updateFallbackUrl = "";
    downloadList.clear();
}

// ---------------------------------------------------------------- queries

int zkAsyncClient::GetPrediction() const {
    return IsConnected() ? clientPrediction : -1;
}

int zkAsyncClient::GetTimeSinceLastPacket() const {
    return IsConnected() ? clientTime - lastPacketTime : -1;
}

int zkAsyncClient::GetOutgoingRate() const {
    return IsConnected() ? channel.GetOutgoingRate() : -1;
}

int zkAsyncClient::GetIncomingRate() const {
    return IsConnected() ? channel.GetIncomingRate() : -1;
}

float zkAsyncClient::GetIncomingPacketLoss() const {
    return IsConnected() ? channel.GetIncomingPacketLoss() : 0.0f;
}

float zkAsyncClient::GetOutgoingCompression() const {
    return IsConnected() ? channel.GetOutgoingCompression() : 0.0f;
}

float zkAsyncClient::GetIncomingCompression() const {
    return IsConnected() ? channel.GetIncomingCompression() : 0.0f;
}

// ---------------------------------------------------------------- the frame

void zkAsyncClient::AdvanceClock(int& step) {
    const int now = clientHost->Milliseconds();
    step = ClockStepMs(now, realTime, MAX_CLOCK_STEP_MS);
    clientTime += step;
    realTime = now;
}

// Paces the frame: handles packets while waiting for the next 16 ms step to fall due. It goes on
// past that point as long as packets keep coming, so waiting ones are handled before anything is
// predicted.
void zkAsyncClient::ReceivePackets() {
    uint8_t buffer[MAX_MESSAGE_SIZE];
    bool received = false;
    do {
        // Blocks until one millisecond short of the step: with a residual of 5 and no prediction
        // time it waits 16 - 5 - 1 = 10 ms. An overdue step gives a negative number, which becomes
        // 0 in the call.
        const int wait = USERCMD_MSEC - (gameTimeResidual + clientPredictTime) - 1;
        netAdr from{};
        int size = 0;
        received = port.GetPacketBlocking(from, buffer, size, sizeof(buffer), std::max(wait, 0));
        if (received) {
            zkBitMsg msg;
            msg.Init(buffer, sizeof(buffer));
            msg.SetSize(size);
            ProcessMessage(from, msg);
        }
        int step = 0;
        // Measured after the wait and the message handling, so both count towards the residual.
        AdvanceClock(step);
        gameTimeResidual += step;
    } while (IsPortOpen() && (received || gameTimeResidual + clientPredictTime < USERCMD_MSEC));
}

// Outside the game the residual is set to 15 before returning, so the next ReceivePackets computes
// a wait of 0 and returns quickly. Only CS_INGAME gets as far as the prediction steps.
void zkAsyncClient::RunFrame() {
    int step = 0;
    AdvanceClock(step);
    if (!IsPortOpen()) {
        return;
    }
    HandleDownloads();
    gameTimeResidual += step;
    ReceivePackets();
    serverList.RunFrame();
    switch (clientState) {
        case CS_DISCONNECTED:
            usercmdGen->BuildCurrentCmd();
            gameTimeResidual = IDLE_RESIDUAL;
            clientPredictTime = 0;
            return;
        case CS_PURERESTART:
            // Reset before the attempt: if Reconnect gives up early, the client stays disconnected
            // and does not try again every frame. On success ConnectToServer moves the state on to
            // CS_CHALLENGING.
            clientState = CS_DISCONNECTED;
            Reconnect();
            gameTimeResidual = IDLE_RESIDUAL;
            clientPredictTime = 0;
            return;
        case CS_CHALLENGING:
        case CS_CONNECTING:
            usercmdGen->BuildCurrentCmd();
            SetupConnection();
            gameTimeResidual = IDLE_RESIDUAL;
            clientPredictTime = 0;
            return;
        default:
            break;
    }
    if (CheckTimeout()) {
        return;
    }
    if (clientState == CS_CONNECTED) {
        usercmdGen->BuildCurrentCmd();
        SendEmptyToServer(false, false);
        // No game runs yet, so the elapsed time is discarded; otherwise it would build up into a
        // burst of steps on entering the game.
        gameTimeResidual = 0;
        return;
    }
    RunInGame();
}

bool zkAsyncClient::CheckTimeout() {
    // A time of 0 or less means no packet has come yet, and then nothing can time out. With a
    // limit of 30 seconds and the last packet at 5000, the timeout comes once clientTime passes
    // 35000.
    if (lastPacketTime <= 0 || lastPacketTime + net_clientServerTimeout.GetInteger() * 1000 >= clientTime) {
        return false;
    }
    clientHost->CloseMessageBox();
    clientHost->MessageBox(MSGBOX_OK, Translate("#str_04328"), Translate("#str_04329"), false, nullptr);
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "disconnect");
    return true;
}

void zkAsyncClient::SetupConnection() {
    // Called each frame while joining, but sends only once per CONNECT_RESEND_MS. Repeating the
    // request makes up for lost packets.
    if (clientTime - lastConnectTime < CONNECT_RESEND_MS) {
        return;
    }
    uint8_t buffer[MAX_MESSAGE_SIZE];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    if (clientState == CS_CHALLENGING) {
        common->Printf("sending challenge to %s\n", Sys_NetAddressToString(serverAddress));
        StartOOB(msg, "challenge");
        msg.WriteBits(clientId, 32);
    } else {
        common->Printf("sending connect to %s with challenge 0x%x\n", Sys_NetAddressToString(serverAddress),
                       serverChallenge);
        StartOOB(msg, "connect");
        msg.WriteBits(ASYNC_PROTOCOL_VERSION, 32);
        msg.WriteBits(0, -16);
        msg.WriteBits(clientDataChecksum, 32);
        msg.WriteBits(serverChallenge, 32);
        // A drawn id has at most 15 bits, so 16 bits hold it without loss.
        msg.WriteBits(clientId, -16);
        msg.WriteBits(net_clientMaxRate.GetInteger(), 32);
        msg.WriteString(cvarSystem->GetString("com_guid"), MAX_GUID_TEXT);
        msg.WriteString(cvarSystem->GetString("password"), MAX_PASSWORD_TEXT);
        msg.WriteBits(0, 16);
    }
    SendOOB(serverAddress, msg);
    lastConnectTime = clientTime;
}

void zkAsyncClient::RunInGame() {
    if ((cvarSystem->GetModifiedFlags() & CVAR_USERINFO) != 0) {
        // The game may change the user info here, so this comes before sending; the modified flag
        // is cleared last, so that such changes don't cause a second send next frame.
        game->LimitUserInfoChanges();
        SendUserInfoToServer();
        GiveGameOwnUserInfo();
        cvarSystem->ClearModifiedFlags(CVAR_USERINFO);
    }
    if (gameTimeResidual + clientPredictTime < USERCMD_MSEC) {
        return;
    }
    // Counts the predictions of this whole frame, over all the steps below.
    predictedFrames = 0;
    // Prediction time makes steps fall due sooner but is not used up. With a residual of 13 and a
    // prediction time of 4 the sum is 17, so one step runs and leaves -3; the next one is due 15
    // ms later.
    while (gameTimeResidual + clientPredictTime >= USERCMD_MSEC) {
        // Sent before gameFrame moves on, so the commands go out under the frame they belong to.
        SendUsercmdsToServer();
        gameFrame++;
        gameTime += USERCMD_MSEC;
        gameTimeResidual -= USERCMD_MSEC;
        PredictFrames();
        // A session command run during prediction can end the game, and the remaining steps must
        // then not run.
        if (clientState != CS_INGAME) {
            return;
        }
    }
}

// Runs the game forward from snapshotGameFrame to gameFrame, one 16 ms frame at a time. If it is
// five frames behind, five predictions run in this one call.
void zkAsyncClient::PredictFrames() {
    while (snapshotGameFrame < gameFrame) {
        predictedFrames++;
        // userCmds is a ring indexed by masking, which needs MAX_USERCMD_BACKUP to be a power of
        // two. Frame 0 then has the last slot as its previous one, because -1 masked gives
        // MAX_USERCMD_BACKUP - 1.
        const int frame = snapshotGameFrame & (MAX_USERCMD_BACKUP - 1);
        const int previous = (snapshotGameFrame - 1) & (MAX_USERCMD_BACKUP - 1);
        // Goes over every client slot, used or not, since the game is handed the whole row of
        // commands for the frame.
        for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
            DuplicateUsercmd(userCmds[previous][i], userCmds[frame][i], snapshotGameFrame, snapshotGameTime);
        }
        const gameFrameResult_t result = game->ClientPrediction(clientNum, userCmds[frame], snapshotGameFrame);
        zkAsyncNetworkLocal::ExecuteSessionCommand(result.sessionCommand);
        snapshotGameFrame++;
        snapshotGameTime += USERCMD_MSEC;
    }
}
