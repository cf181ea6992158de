// Out-of-band requests on the server's port: information, the remote
// console, challenges, connections, pure checks and download requests.
// Every field comes from an unauthenticated sender.

#include <strings.h>
#include <sys/random.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/network/AsyncServer.h"
#include "engine/network/NetworkCVars.h"
#include "engine/network/ServerHost.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "framework/Game.h"
#include "sys/net/NetAdr.h"

namespace {

// Requests are told apart by their leading word in ConnectionlessMessage, and answers go straight
// to the sender's address without a channel. Joining is a conversation kept in the challenges
// table: a challenge request creates a record, and later requests must quote its number, which
// ValidateChallenge looks up. AdmitConnect then takes the request through the checks in turn. On a
// pure server it breaks off to send the pak list, moves the record to CDK_PUREWAIT and expects a
// new connect request after the client has proved its paks. A successful connect turns the record
// into a client slot and wipes it.
constexpr int MAX_RCON_TEXT = 1024;
// Bytes kept free at the end of a download answer, so the closing marker still fits after the last
// entry.
constexpr int DOWNLOAD_LIST_RESERVE = 6;

// From the system's random source rather than the C library's generator and
// the clock: a challenge a sender could predict would let it answer for an
// address it only forges.
int RandomChallenge() {
    uint32_t value = 0;
    // getrandom returns the number of bytes it filled, so a partial result counts as a failure as
    // well as -1.
    if (getrandom(&value, sizeof(value), 0) != static_cast<ssize_t>(sizeof(value))) {
        common->FatalError("zkAsyncServer: no random source for challenges");
    }
    return static_cast<int>(value);
}

// Compares without regard to case in a time that does not depend on where
// the texts differ.
bool PasswordsMatch(const char* given, const char* expected) {
    const size_t givenLength = std::strlen(given);
    const size_t expectedLength = std::strlen(expected);
    // The lengths enter the result as well. A given text has fewer than MAX_RCON_TEXT characters,
    // so a password longer than the loop covers can never match by its first part alone.
    unsigned difference = givenLength != expectedLength ? 1u : 0u;
    for (int i = 0; i < MAX_RCON_TEXT; ++i) {
        const unsigned char a = i < static_cast<int>(givenLength) ? static_cast<unsigned char>(given[i]) : 0;
        const unsigned char b = i < static_cast<int>(expectedLength) ? static_cast<unsigned char>(expected[i]) : 0;
        // Differences are gathered with OR and the loop is not left early. 'A' against 'a' gives
        // 0; one differing character leaves a bit set to the end.
        difference |= static_cast<unsigned>(std::tolower(a) ^ std::tolower(b));
    }
    return difference == 0;
}

// Reads checksums up to a 0 or the end of the data: at most capacity - 1
// checksums and the 0. False when the list is longer or the data ends first.
bool ReadChecksumList(zkBitMsg& msg, int* checksums, int capacity, int& count) {
    count = 0;
    // With a capacity of 4, three checksums and a 0 succeed with count 3, while a fourth checksum
    // in place of the 0 fails. The 0 is stored too but not counted.
    while (count < capacity) {
        if (msg.GetRemainingReadBits() < 32) {
            return false;
        }
        const int value = msg.ReadBits(32);
        checksums[count] = value;
        if (value == 0) {
            return true;
        }
        if (count == capacity - 1) {
            return false;
        }
        count++;
    }
    return false;
}

}  // namespace

// Works in place and keeps line breaks. The unsigned comparison matters where char is signed: a
// byte of 0x80 or more would be negative there and be blanked along with the control characters.
void SanitizePeerText(char* text) {
    for (char* c = text; *c != '\0'; ++c) {
        if (static_cast<unsigned char>(*c) < 0x20 && *c != '\n') {
            *c = ' ';
        }
    }
}

// Sends one bare datagram: it has no sequence number and is not repeated if it gets lost, so the
// other side has to ask again.
void zkAsyncServer::SendOOB(const netAdr& to, const zkBitMsg& msg) {
    port.SendPacket(to, msg.GetReadData(), msg.GetSize());
}

void zkAsyncServer::PrintOOB(const netAdr& to, int kind, const char* text) {
    uint8_t buffer[MAX_MESSAGE_SIZE];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    StartOOB(msg, "print");
    msg.WriteBits(kind, 32);
    // The 64 bytes held back leave room for the header, the command word and the kind.
    msg.WriteString(text, MAX_MESSAGE_SIZE - 64);
    SendOOB(to, msg);
}

void zkAsyncServer::ProcessConnectionlessMessages() {
    if (!IsPortOpen()) {
        return;
    }
    uint8_t buffer[MAX_MESSAGE_SIZE];
    netAdr from{};
    int size = 0;
    // Empties the port without waiting. Packets that do not carry the marker belong to
    // connections, which an inactive server does not have, and are dropped.
    while (port.GetPacket(from, buffer, size, sizeof(buffer))) {
        zkBitMsg msg;
        msg.Init(buffer, sizeof(buffer));
        msg.SetSize(size);
        if (msg.ReadBits(-16) == OUT_OF_BAND_MARKER) {
            ConnectionlessMessage(from, msg);
        }
    }
}

// Returns true for a remote console request and false for the rest. ProcessMessage passes that on,
// and ReceivePackets ends its loop on it.
bool zkAsyncServer::ConnectionlessMessage(const netAdr& from, zkBitMsg& msg) {
    char command[MAX_OOB_COMMAND];
    msg.ReadString(command, sizeof(command));
    // These two are tested before the active check. Information requests get no answer from an
    // inactive server, while the console has to work there too.
    if (strcasecmp(command, "getInfo") == 0) {
        ProcessGetInfoMessage(from, msg);
        return false;
    }
    if (strcasecmp(command, "rcon") == 0) {
        ProcessRemoteConsole(from, msg);
        return true;
    }
    if (!active) {
        // The limiter bounds how often a sender can make the server answer.
        if (answerLimiter.Allow(from, serverHost->Milliseconds())) {
            PrintOOB(from, OOB_PRINT_MISC, "#str_04849");
        }
        return false;
    }
    if (strcasecmp(command, "challenge") == 0) {
        ProcessChallengeMessage(from, msg);
    } else if (strcasecmp(command, "connect") == 0) {
        ProcessConnectMessage(from, msg);
    } else if (strcasecmp(command, "pureClient") == 0) {
        ProcessPureClientMessage(from, msg);
    } else if (strcasecmp(command, "downloadRequest") == 0) {
        ProcessDownloadRequestMessage(from, msg);
    }
    return false;
}

void zkAsyncServer::ProcessGetInfoMessage(const netAdr& from, zkBitMsg& msg) {
    // The limiter is asked last, so a request to an inactive server does not use up the sender's
    // allowance.
    if (!active || !answerLimiter.Allow(from, serverHost->Milliseconds())) {
        return;
    }
    common->DeveloperPrintf("Sending info response to %s\n", Sys_NetAddressToString(from));
    const int challenge = msg.ReadBits(32);
    uint8_t buffer[MAX_MESSAGE_SIZE];
    zkBitMsg reply;
    reply.Init(buffer, sizeof(buffer));
    reply.SetAllowOverflow(true);
    StartOOB(reply, "infoResponse");
    // The number is sent back unchanged so that the asker can match the answer to its question.
    reply.WriteBits(challenge, 32);
    reply.WriteBits(ASYNC_PROTOCOL_VERSION, 32);
    reply.WriteDictDelta(serverHost->ServerInfo(), nullptr);
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        if (clients[i].clientState < SCS_CONNECTED) {
            continue;
        }
        reply.WriteBits(i, 8);
        reply.WriteBits(std::clamp(clients[i].clientPing, -32768, 32767), -16);
        reply.WriteBits(clients[i].channel.GetMaxOutgoingRate(), 32);
        reply.WriteString(serverHost->UserInfo(i).GetString("ui_name", "Player"), 32);
    }
    // The slot count stands where another player number would, and so ends the list.
    reply.WriteBits(MAX_ASYNC_CLIENTS, 8);
    reply.WriteBits(fileSystem->GetGamePakOSMask(), 32);
    // An answer too large for one message is left out, since a cut one could not be read to its
    // end.
    if (!reply.IsOverflowed()) {
        SendOOB(from, reply);
    }
}

// ---------------------------------------------------------------- remote console

void zkAsyncServer::RedirectRconOutput(char* text) {
    // An empty piece sends nothing and leaves noRconOutput set, so the sender still gets the
    // notice that there was no output.
    if (text[0] == '\0') {
        return;
    }
    asyncServer->PrintOOB(asyncServer->rconAddress, OOB_PRINT_RCON, text);
    asyncServer->noRconOutput = false;
}

void zkAsyncServer::ProcessRemoteConsole(const netAdr& from, zkBitMsg& msg) {
    const int now = serverHost->Milliseconds();
    // A host that just failed waits before its next guess is even looked at,
    // and so does everyone while many hosts together guess too fast.
    if (rconLimiter.Blocked(from, now) || rconFailures.Exhausted(now)) {
        return;
    }
    // An empty password means the console is switched off, not that an empty guess gets in.
    if (net_serverRemoteConsolePassword.GetString()[0] == '\0') {
        if (answerLimiter.Allow(from, now)) {
            PrintOOB(from, OOB_PRINT_MISC, "#str_04846");
        }
        return;
    }
    char password[MAX_RCON_TEXT];
    msg.ReadString(password, sizeof(password));
    if (!PasswordsMatch(password, net_serverRemoteConsolePassword.GetString())) {
        // A failure counts twice: against this host, which has to wait, and against the total over
        // all hosts.
        rconLimiter.Block(from, now);
        rconFailures.Count(now);
        if (!rconFailures.Flooding()) {
            common->Printf("bad rcon password from %s\n", Sys_NetAddressToString(from));
        } else if (rconFailures.TakeFloodStart()) {
            common->Printf("bad rcon passwords from many hosts: at most %d a second are checked until they stop\n",
                           MAX_FAILED_RCON_PER_SECOND);
        }
        PrintOOB(from, OOB_PRINT_MISC, "#str_04847");
        return;
    }
    char command[MAX_RCON_TEXT];
    msg.ReadString(command, sizeof(command));
    char shown[MAX_RCON_TEXT];
    // The cleaned copy is for the log. The command runs as it was received, since blanking
    // characters could change its meaning.
    zkStr::Copynz(shown, command, sizeof(shown));
    SanitizePeerText(shown);
    common->Printf("rcon from %s: %s\n", Sys_NetAddressToString(from), shown);
    // Both fields must be set before the redirect starts, because the callback uses them as soon
    // as the first piece of output is ready.
    rconAddress = from;
    noRconOutput = true;
    char output[RCON_PRINT_BUFFER];
    output[0] = '\0';
    common->BeginPrintRedirect(output, sizeof(output), RedirectRconOutput);
    // CMD_EXEC_NOW runs the command inside this call, so its output falls between the start and
    // the end of the redirect.
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, command);
    common->EndPrintRedirect();
    // Tested after the redirect has ended, so text handed over at that moment counts as output as
    // well.
    if (noRconOutput) {
        PrintOOB(rconAddress, OOB_PRINT_RCON, "#str_04848");
    }
}

// ---------------------------------------------------------------- challenge and connect

void zkAsyncServer::ProcessChallengeMessage(const netAdr& from, zkBitMsg& msg) {
    if (!answerLimiter.Allow(from, serverHost->Milliseconds())) {
        return;
    }
    const int clientId = msg.ReadBits(32);
    // The server clock stands at 0 while a map loads, and challenges are
    // answered meanwhile: the records keep the time of the host's clock.
    const int now = serverHost->Milliseconds();
    int index = -1;
    for (int i = 0; i < MAX_CHALLENGES && index < 0; ++i) {
        const challengeRecord_t& record = challenges[i];
        // A repeated request finds its earlier record and gets the same number again. A client
        // whose answer was lost can ask again without using up the table.
        if (!record.connected && Sys_CompareNetAdrBase(record.address, from) && record.clientId == clientId) {
            index = i;
        }
    }
    if (index < 0) {
        index = 0;
        for (int i = 1; i < MAX_CHALLENGES; ++i) {
            // A negative difference means an older record. With times 500, 200 and 900 the second
            // is replaced, so the longest-standing request gives way when the table is full.
            if (ClockDiffMs(challenges[i].time, challenges[index].time) < 0) {
                index = i;
            }
        }
        challengeRecord_t& record = challenges[index];
        // The reset clears the state, guid and connected mark of the former holder before the new
        // one is written in.
        record = challengeRecord_t{};
        record.address = from;
        record.clientId = clientId;
        record.challenge = RandomChallenge();
        record.time = now;
    }
    challengeRecord_t& record = challenges[index];
    // Renewed for a repeated request too: AdmitConnect reports the time from here to the connect
    // request as the ping.
    record.pingTime = now;
    common->Printf("sending challenge 0x%x to %s\n", static_cast<unsigned>(record.challenge),
                   Sys_NetAddressToString(from));

    uint8_t buffer[MAX_MESSAGE_SIZE];
    zkBitMsg reply;
    reply.Init(buffer, sizeof(buffer));
    StartOOB(reply, "challengeResponse");
    reply.WriteBits(record.challenge, 32);
    reply.WriteBits(static_cast<int16_t>(serverId), -16);
    reply.WriteString(cvarSystem->GetString("fs_game_base"), MAX_PRINT_TEXT);
    reply.WriteString(cvarSystem->GetString("fs_game"), MAX_PRINT_TEXT);
    SendOOB(from, reply);

    if (Sys_IsLocalNetworkAddress(from)) {
        record.state = CDK_OPEN;
    } else if (net_LANServer.GetBool()) {
        common->Printf("net_LANServer is enabled. Client %s is not a LAN address, will be rejected\n",
                       Sys_NetAddressToString(from));
        // The sender still gets its challenge. The refusal comes from AdmitConnect, which reads
        // this state when the connect request arrives.
        record.state = CDK_LANREJECT;
    }
}

// Returns the index of the record in challenges, or -1 when the request must go no further.
// Connect, pure and download requests all pass through here.
int zkAsyncServer::ValidateChallenge(const netAdr& from, int challenge, int clientId) {
    for (const serverClientSlot_t& slot : clients) {
        if (slot.clientState == SCS_FREE || !Sys_CompareNetAdrBase(slot.channel.GetRemoteAddress(), from)) {
            continue;
        }
        // The same host with the same id or the same port is taken for a client that is already
        // known here, even if its slot is a zombie.
        if (slot.clientId == clientId || slot.channel.GetRemoteAddress().port == from.port) {
            // The delay keeps repeated requests from resetting a slot that was filled a moment
            // ago.
            if (serverTime - slot.lastConnectTime < RECONNECT_DELAY_MS) {
                common->Printf("%s: reconnect rejected : too soon\n", Sys_NetAddressToString(from));
                return -1;
            }
            break;
        }
    }
    for (int i = 0; i < MAX_CHALLENGES; ++i) {
        const challengeRecord_t& record = challenges[i];
        // Host, port and number must all agree. The number was sent to that address, so quoting it
        // shows that the sender receives what is sent there.
        if (Sys_CompareNetAdrBase(record.address, from) && record.address.port == from.port &&
            record.challenge == challenge) {
            return i;
        }
    }
    PrintOOB(from, OOB_PRINT_BAD_CHALLENGE, "#str_04840");
    return -1;
}

void zkAsyncServer::ProcessConnectMessage(const netAdr& from, zkBitMsg& msg) {
    const int protocol = msg.ReadBits(32);
    int OS = msg.ReadBits(-16);
    // The version is tested before the rest is read, since another protocol may order the fields
    // differently.
    if (protocol != ASYNC_PROTOCOL_VERSION) {
        PrintOOB(from, OOB_PRINT_BAD_PROTOCOL,
                 FormatTemp("server uses protocol %d.%d\n", ASYNC_PROTOCOL_MAJOR, ASYNC_PROTOCOL_MINOR));
        return;
    }
    const int clientDataChecksum = msg.ReadBits(32);
    const int challenge = msg.ReadBits(32);
    const int clientId = msg.ReadBits(-16);
    const int rate = msg.ReadBits(32);
    // On a pure server this test waits until AdmitConnect, after the paks have been compared.
    if (serverHost->ServerInfo().GetInt("si_pure") == 0 && clientDataChecksum != serverDataChecksum) {
        PrintOOB(from, OOB_PRINT_MISC, "#str_04842");
        return;
    }
    const int index = ValidateChallenge(from, challenge, clientId);
    if (index < 0) {
        return;
    }
    // The OS picks a game-code pak checksum: an unknown one counts as the first.
    if (OS < 0 || OS >= MAX_CLIENT_OS) {
        OS = 0;
    }
    AdmitConnect(from, msg, index, clientDataChecksum, clientId, rate, OS);
}

// Takes a request with a valid challenge to a slot, or answers with the reason it cannot have one.
// True means that the client was given a slot.
bool zkAsyncServer::AdmitConnect(const netAdr& from, zkBitMsg& msg, int index, int clientDataChecksum, int clientId,
                                 int rate, int OS) {
    challengeRecord_t& record = challenges[index];
    record.OS = OS;
    char guid[MAX_GUID_TEXT];
    msg.ReadString(guid, sizeof(guid));
    if (record.state == CDK_LANREJECT) {
        common->DeveloperPrintf("%s: not a lan client\n", Sys_NetAddressToString(from));
        PrintOOB(from, OOB_PRINT_MISC, "#str_04843");
        return false;
    }
    // The pak list went out before but no passing answer has come. It may have been lost, so it is
    // sent again and the state stays.
    if (record.state == CDK_PUREWAIT) {
        SendPureServerMessage(from, OS);
        return false;
    }
    // Kept in the record because a later download request is judged by it and does not carry a
    // guid of its own.
    zkStr::Copynz(record.guid, guid, sizeof(record.guid));
    char password[MAX_PASSWORD_TEXT];
    msg.ReadString(password, sizeof(password));

    char reason[MAX_PRINT_TEXT] = {};
    // Slots the game holds for artificial players are added to the occupied ones: 3 clients and 1
    // such player are reported as 4.
    int playerSlots = CountOccupiedSlots();
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        playerSlots += GameHoldsSlot(i) ? 1 : 0;
    }
    const int denied =
        game->ServerAdmitClient(playerSlots, Sys_NetAddressToString(from), record.guid, password, reason);
    if (denied != 0) {
        common->DeveloperPrintf("game denied connection for %s\n", Sys_NetAddressToString(from));
        uint8_t buffer[MAX_MESSAGE_SIZE];
        zkBitMsg reply;
        reply.Init(buffer, sizeof(buffer));
        StartOOB(reply, "print");
        reply.WriteBits(OOB_PRINT_GAME_DENY, 32);
        reply.WriteBits(denied, 32);
        // The game filled this buffer, so the end is set here before it is read as a string.
        reason[sizeof(reason) - 1] = '\0';
        reply.WriteString(reason);
        SendOOB(from, reply);
        return false;
    }
    const bool pure = serverHost->ServerInfo().GetInt("si_pure") != 0;
    if (pure && record.state != CDK_PUREPASSED) {
        // When there are no paks to list, the request goes on without the pak check, as there
        // would be no answer to wait for.
        if (SendPureServerMessage(from, OS)) {
            record.state = CDK_PUREWAIT;
            return false;
        }
    }
    if (pure && clientDataChecksum != serverDataChecksum) {
        PrintOOB(from, OOB_PRINT_MISC, "#str_04844");
        return false;
    }
    common->Printf("challenge from %s connecting with %d ping\n", Sys_NetAddressToString(from),
                   ClockDiffMs(serverHost->Milliseconds(), record.pingTime));
    // From here on ProcessChallengeMessage does not reuse this record, so if no slot is found
    // below, the client's next challenge request gets a new one.
    record.connected = true;

    const int slotNum = ChooseSlot(from, clientId);
    // A host may have a limited number of slots that never sent a packet. One returning to a slot
    // it already holds is exempt, as it takes no further slot.
    if (slotNum < 0 || (!HoldsSlotFor(from, clientId) && UnansweredSlotsOf(from) >= MAX_UNANSWERED_SLOTS_PER_HOST)) {
        PrintOOB(from, OOB_PRINT_MISC, "#str_04845");
        return false;
    }
    // This comes before the new channel is opened, so that no old channel to the same client is
    // left sending beside it.
    RetireZombiesOf(from, clientId, slotNum);
    serverClientSlot_t& slot = clients[slotNum];
    slot.channel.Init(from, serverId);
    slot.OS = OS;
    zkStr::Copynz(slot.guid, record.guid, sizeof(slot.guid));
    common->Printf("sending connect response to %s\n", Sys_NetAddressToString(from));

    uint8_t buffer[MAX_MESSAGE_SIZE];
    zkBitMsg reply;
    reply.Init(buffer, sizeof(buffer));
    reply.SetAllowOverflow(true);
    StartOOB(reply, "connectResponse");
    reply.WriteBits(slotNum, 32);
    reply.WriteBits(gameInitId, 32);
    reply.WriteBits(gameFrame, 32);
    reply.WriteBits(gameTime, 32);
    reply.WriteDictDelta(serverHost->ServerInfo(), nullptr);
    SendOOB(from, reply);

    InitClient(slotNum, clientId, rate);
    // Set after InitClient. The connect response already carried gameInitId and the server info,
    // so it counts as the first initialisation; a client that later reports a higher sequence with
    // another id is sent a full one.
    clients[slotNum].gameInitSequence = 1;
    clients[slotNum].snapshotSequence = 1;
    // A challenge is good for one connection. The guid and the OS were copied to the slot above,
    // so nothing is lost with the record.
    record = challengeRecord_t{};
    return true;
}

// A client back from the same socket whose old slot stays with an artificial player gets another slot. Its zombie
// there would go on sending to it, on sequence numbers the new connection's channel takes as its own and then holds
// the new slot's packets to, and would take the packets meant for the new slot: the client would never get into the
// game. The client has come back, so there is no disconnect left to deliver, and the zombie is freed at once.
void zkAsyncServer::RetireZombiesOf(const netAdr& from, int clientId, int newSlot) {
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        const netAdr& address = clients[i].channel.GetRemoteAddress();
        // The new slot is skipped, since AdmitConnect is about to open its channel.
        if (i != newSlot && clients[i].clientState == SCS_ZOMBIE && Sys_CompareNetAdrBase(address, from) &&
            (clients[i].clientId == clientId || address.port == from.port)) {
            clients[i].channel.Shutdown();
            clients[i].clientState = SCS_FREE;
        }
    }
}

bool zkAsyncServer::HoldsSlotFor(const netAdr& from, int clientId) const {
    for (const serverClientSlot_t& slot : clients) {
        // Zombies do not count as held: they are on their way out.
        if (slot.clientState > SCS_ZOMBIE && slot.clientId == clientId &&
            Sys_CompareNetAdrBase(slot.channel.GetRemoteAddress(), from)) {
            return true;
        }
    }
    return false;
}

int zkAsyncServer::UnansweredSlotsOf(const netAdr& from) const {
    int count = 0;
    for (const serverClientSlot_t& slot : clients) {
        // Such slots cost a sender no more than a connect request. Once a packet is accepted on
        // the channel, the slot no longer counts.
        count += slot.clientState > SCS_ZOMBIE && !slot.answered &&
                         Sys_CompareNetAdrBase(slot.channel.GetRemoteAddress(), from)
                     ? 1
                     : 0;
    }
    return count;
}

// A slot the game gave an artificial player is never handed to a connecting
// client: entering the game there would replace the player. A reconnecting
// client gets back the slot it holds, never a free one whose channel an
// earlier connection from the same socket left behind: its own slot, still
// live when its leave was lost, would otherwise go on sending to it.
int zkAsyncServer::ChooseSlot(const netAdr& from, int clientId) const {
    // First choice is the slot this client already has, found by host and by id or port, in
    // whatever state it is in short of free.
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        const netAdr& address = clients[i].channel.GetRemoteAddress();
        if (clients[i].clientState != SCS_FREE && Sys_CompareNetAdrBase(address, from) &&
            (clients[i].clientId == clientId || address.port == from.port) && !GameHoldsSlot(i)) {
            return i;
        }
    }
    // Next comes a free or zombie slot that the same host used before; a free slot still has its
    // last remote address.
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        if (clients[i].clientState <= SCS_ZOMBIE &&
            Sys_CompareNetAdrBase(clients[i].channel.GetRemoteAddress(), from) && !GameHoldsSlot(i)) {
            return i;
        }
    }
    // Last comes a free slot. Zombies of other hosts are not taken, so their disconnects can still
    // be delivered. When none is left the answer is -1.
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        if (clients[i].clientState == SCS_FREE && !GameHoldsSlot(i)) {
            return i;
        }
    }
    return -1;
}

// ---------------------------------------------------------------- pure checks

bool zkAsyncServer::SendPureServerMessage(const netAdr& to, int OS) {
    int checksums[MAX_PURE_PAKS] = {};
    int gameCodeChecksum = 0;
    // The OS selects the game code checksum that belongs to the client's platform.
    fileSystem->GetPureServerList(checksums, OS, &gameCodeChecksum);
    if (checksums[0] == 0) {
        common->Warning("pure server has no pak files referenced");
        return false;
    }
    common->DeveloperPrintf("client %s: sending pure pak list\n", Sys_NetAddressToString(to));
    uint8_t buffer[MAX_MESSAGE_SIZE];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    StartOOB(msg, "pureServer");
    for (int i = 0; i < MAX_PURE_PAKS && checksums[i] != 0; ++i) {
        msg.WriteBits(checksums[i], 32);
    }
    // Same order as the reliable list, but without a gameInitId, as the receiver has no slot yet.
    msg.WriteBits(0, 32);
    msg.WriteBits(gameCodeChecksum, 32);
    SendOOB(to, msg);
    return true;
}

void zkAsyncServer::ProcessPureClientMessage(const netAdr& from, zkBitMsg& msg) {
    const int challenge = msg.ReadBits(32);
    const int clientId = msg.ReadBits(-16);
    const int index = ValidateChallenge(from, challenge, clientId);
    if (index < 0) {
        return;
    }
    challengeRecord_t& record = challenges[index];
    // An answer counts after the list was sent and before it was passed; at other times there is
    // nothing to compare it with.
    if (record.state != CDK_PUREWAIT) {
        common->DeveloperPrintf("client %s: got pure message, not in CDK_PUREWAIT\n", Sys_NetAddressToString(from));
        return;
    }
    zkStr reply;
    if (ProcessPureMessage(index, &from, msg, reply, record.OS)) {
        common->DeveloperPrintf("client %s: passed pure checks\n", Sys_NetAddressToString(from));
        // Passing does not connect the client. It has to send its connect request again, and
        // AdmitConnect then goes past the pak check.
        record.state = CDK_PUREPASSED;
    } else {
        // The state stays CDK_PUREWAIT, so the client can answer again or request the paks it
        // lacks.
        PrintOOB(from, OOB_PRINT_MISC, reply.c_str());
    }
}

bool zkAsyncServer::ProcessPureMessage(int clientOrChallenge, const netAdr* from, zkBitMsg& msg, zkStr& reply,
                                       int OS) {
    // Used for the log alone: the sender's address if there is one, the slot number for a client
    // on a channel.
    const zkStr client =
        from != nullptr ? zkStr(Sys_NetAddressToString(*from)) : zkStr(FormatTemp("%d", clientOrChallenge));
    int clientList[MAX_PURE_PAKS] = {};
    int clientCount = 0;
    // Fails for a list that is too long and also for one that breaks off before its closing 0.
    if (!ReadChecksumList(msg, clientList, MAX_PURE_PAKS, clientCount)) {
        common->Warning("MAX_PURE_PAKS ( %d ) exceeded in zkAsyncServer::ProcessPureMessage\n", MAX_PURE_PAKS);
        reply = "#str_07144";
        return false;
    }
    const int clientGameCode = msg.ReadBits(32);
    int serverList[MAX_PURE_PAKS] = {};
    int serverGameCode = 0;
    fileSystem->GetPureServerList(serverList, OS, &serverGameCode);
    if (clientGameCode != serverGameCode) {
        common->Printf("client %s: invalid game code pak ( 0x%x )\n", client.c_str(),
                       static_cast<unsigned>(clientGameCode));
        reply = "#str_07145";
        return false;
    }
    int i = 0;
    for (; i < MAX_PURE_PAKS && serverList[i] != 0; ++i) {
        // The lists are compared place by place, so order counts: against a server list A, B a
        // client's B, A fails with A missing. A shorter client list fails too, as its closing 0
        // meets a checksum.
        if (serverList[i] != clientList[i]) {
            common->DeveloperPrintf("client %s: pak missing ( 0x%x )\n", client.c_str(),
                                    static_cast<unsigned>(serverList[i]));
            reply = FormatTemp("pak missing ( 0x%x )\n", static_cast<unsigned>(serverList[i]));
            return false;
        }
    }
    // The loop stopped at the end of the server's list. With A there and A, C from the client, C
    // at place 1 is one too many.
    if (i < MAX_PURE_PAKS && clientList[i] != 0) {
        common->DeveloperPrintf("client %s: extra pak file referenced ( 0x%x )\n", client.c_str(),
                                static_cast<unsigned>(clientList[i]));
        reply = FormatTemp("extra pak file referenced ( 0x%x )\n", static_cast<unsigned>(clientList[i]));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- downloads

void zkAsyncServer::ProcessDownloadRequestMessage(const netAdr& from, zkBitMsg& msg) {
    const int challenge = msg.ReadBits(32);
    const int clientId = msg.ReadBits(-16);
    const int requestNumber = msg.ReadBits(32);
    const int index = ValidateChallenge(from, challenge, clientId);
    if (index < 0) {
        return;
    }
    // Downloads are for clients that were sent the pak list and have not passed it.
    if (challenges[index].state != CDK_PUREWAIT) {
        common->DeveloperPrintf("client %s: got download request message, not in CDK_PUREWAIT\n",
                                Sys_NetAddressToString(from));
        return;
    }
    // Place 0 is for the game code pak, and the others start at 1, hence the one extra place.
    zkStr names[MAX_PURE_PAKS + 1];
    int sizes[MAX_PURE_PAKS + 1] = {};
    int count = 0;
    int found = 0;
    const int gameCodeChecksum = msg.ReadBits(32);
    char path[MAX_DOWNLOAD_PATH];
    if (gameCodeChecksum != 0) {
        path[0] = '\0';
        // A size of 0 means that the pak is unknown here or not available. Its name then stays
        // empty.
        sizes[0] = fileSystem->ValidateDownloadPak(gameCodeChecksum, path, true);
        if (sizes[0] == 0) {
            common->Warning("client requested unknown game pak 0x%x", static_cast<unsigned>(gameCodeChecksum));
        } else {
            path[sizeof(path) - 1] = '\0';
            names[0] = path;
            found++;
        }
    }
    // Starts at 1 even when no game code pak was asked for, so the places keep their meaning.
    count = 1;
    // The list ends at a 0 or at the end of the data, whichever comes first.
    while (count <= MAX_PURE_PAKS && msg.GetRemainingReadBits() >= 32) {
        const int checksum = msg.ReadBits(32);
        if (checksum == 0) {
            break;
        }
        path[0] = '\0';
        sizes[count] = fileSystem->ValidateDownloadPak(checksum, path, false);
        if (sizes[count] == 0) {
            common->Warning("client requested an unknown pak 0x%x", static_cast<unsigned>(checksum));
        } else {
            path[sizeof(path) - 1] = '\0';
            names[count] = path;
            found++;
        }
        // Unknown paks keep their place with an empty name and size 0, so the entries of the
        // game's answer still line up with the requests.
        count++;
    }
    zkStr joined;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            // Without a game code pak and with the second of three paks unknown, the text reads
            // ";one;;three".
            joined += ";";
        }
        joined += names[i].c_str();
    }
    common->DeveloperPrintf("got download request for %d paks - %s\n", found, joined.c_str());

    uint8_t buffer[MAX_MESSAGE_SIZE];
    zkBitMsg reply;
    reply.Init(buffer, sizeof(buffer));
    StartOOB(reply, "downloadInfo");
    reply.WriteBits(requestNumber, 32);
    char answer[PAK_DOWNLOAD_ANSWER_SIZE] = {};
    if (!game->ServerPakDownloadRequest(Sys_NetAddressToString(from), challenges[index].guid, joined.c_str(),
                                        answer)) {
        common->DeveloperPrintf("game: no downloads\n");
        reply.WriteBits(DL_NONE, 8);
        SendOOB(from, reply);
        return;
    }
    // The game wrote this buffer; the end is set before it is split.
    answer[sizeof(answer) - 1] = '\0';
    SendDownloadList(from, reply, names, sizes, count, answer);
}

void zkAsyncServer::SendDownloadList(const netAdr& from, zkBitMsg& reply, const zkStr* names, const int* sizes,
                                     int count, const char* answer) {
    // Split by hand: the game's URLs may hold blanks and quotes.
    std::vector<std::string> parts;
    const char* start = answer;
    // Empty pieces are kept: "x;a;;b" gives four parts. Even an empty answer gives one part, so
    // parts[0] can be read below.
    for (const char* c = answer;; ++c) {
        if (*c == ';' || *c == '\0') {
            parts.emplace_back(start, static_cast<size_t>(c - start));
            if (*c == '\0') {
                break;
            }
            start = c + 1;
        }
    }
    const int op = std::atoi(parts[0].c_str());
    if (op == DL_REDIRECT) {
        const char* url = parts.size() > 1 ? parts[1].c_str() : "";
        common->DeveloperPrintf("download request: redirect to URL %s\n", url);
        reply.WriteBits(DL_REDIRECT, 8);
        reply.WriteString(url);
        SendOOB(from, reply);
        return;
    }
    // An answer with another number is logged and the client gets no reply.
    if (op != DL_LIST) {
        common->DeveloperPrintf("wrong op type %d\n", op);
        return;
    }
    reply.WriteBits(DL_LIST, 8);
    int totalPaks = 0;
    // The packs of a pure server may well pass 2 GB together.
    int64_t totalBytes = 0;
    // Part 0 is the operation, so the URL for names[i] is parts[i + 1]. The loop ends with the
    // shorter of the two lists.
    for (int i = 0; i + 1 < static_cast<int>(parts.size()) && i < count; ++i) {
        const std::string& url = parts[i + 1];
        const bool offered = sizes[i] != 0 && !url.empty();
        // A flag byte, the name and its end, and for an offered pak the URL, its end and a 4-byte
        // size. A name of 10 and a URL of 30 characters take 1 + 10 + 1 + 30 + 1 + 4 = 47 bytes.
        const int entryBytes =
            1 + names[i].Length() + 1 + (offered ? static_cast<int>(std::min<size_t>(url.size(), 4096)) + 1 + 4 : 0);
        // With 50 bytes left that entry would leave 3, less than the reserve, so the list stops
        // there and an entry is never cut in the middle.
        if (reply.GetRemainingWriteBits() / 8 - entryBytes < DOWNLOAD_LIST_RESERVE) {
            break;
        }
        reply.WriteBits(offered ? 1 : 0, 8);
        reply.WriteString(names[i].c_str());
        if (offered) {
            reply.WriteString(url.c_str());
            reply.WriteBits(sizes[i], 32);
            totalPaks++;
            totalBytes += sizes[i];
        }
    }
    // The marker closes the list in the place where the flag of another entry would stand.
    reply.WriteBits(DL_LIST, 8);
    common->DeveloperPrintf("download request: download %d paks, %lld bytes\n", totalPaks,
                            static_cast<long long>(totalBytes));
    SendOOB(from, reply);
}
