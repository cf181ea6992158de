// Votes on server settings: a client's call is checked by the server,
// which opens the vote, counts the players' answers and carries a passed
// vote out two seconds later. Only values the server knows are voted on: a
// connected client to kick, a known game type, a map declaration.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "baselib/message/BitMsg.h"
#include "baselib/text/LangDict.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "framework/NetworkSystem.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/multiplayer/MultiplayerGame.h"
#include "game/player/Player.h"
#include "sound/SoundWorld.h"

namespace {
constexpr int VOTE_ARGUMENT_SIZE = 1024;
constexpr int VOTE_MESSAGE_SIZE = 8192;
constexpr int MAX_VOTE_ARGS = 15;  // the count travels in 4 bits
// Both ends of these ranges are accepted: a time limit of 0 or 60 and a frag limit of 1 or 100 can
// be voted on.
constexpr int MIN_TIME_LIMIT = 0;
constexpr int MAX_TIME_LIMIT = 60;
constexpr int MIN_FRAG_LIMIT = 1;
constexpr int MAX_FRAG_LIMIT = 100;
constexpr int COUNT_MAX = 255;  // the counts travel in 8 bits

// A decimal number and nothing else (an optional minus sign, at most 9 digits).
bool ParseDecimal(const char* text, int& value) {
    // The sign is stepped over for the check but kept for the conversion. "-5" gives -5, while
    // "-", "+5" and "5x" are refused.
    const char* digits = text[0] == '-' ? text + 1 : text;
    const size_t length = std::strlen(digits);
    // Nine digits reach 999999999 at most, which fits an int, so the conversion cannot overflow.
    // On refusal the caller's value is left as it was.
    if (length == 0 || length > 9 || std::strspn(digits, "0123456789") != length) {
        return false;
    }
    value = std::atoi(text);
    return true;
}

// Applies changed settings. Whether a map change is needed is asked before "rescanSI" runs at
// once; the next-map line is then appended to the command buffer rather than run inside this call.
void ReloadSettings() {
    const bool newMap = gameLocal.ServerInfoNeedsMapChange();
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "rescanSI");
    if (newMap) {
        cmdSystem->BufferCommandText(CMD_EXEC_APPEND, zkGameLocal::NEXT_MAP_LINE);
    }
}

// Plays a sound on this machine and sends nothing. Server and clients each run the vote display
// themselves, so PlayGlobalSound, which also sends from the server, would make clients hear it
// twice. The number is not checked and must be a valid SND_ index.
void PlayLocally(int sound) {
    if (gameSoundWorld != nullptr) {
        gameSoundWorld->PlayShaderDirectly(zkMultiplayerGame::GLOBAL_SOUNDS[sound], zkSoundWorld::ANY_CHANNEL);
    }
}
}  // namespace

// Passes on the language id itself, with an optional argument. The count given is 1 without an
// argument, so the null entry is not counted.
void zkMultiplayerGame::ServerNotice(int clientNum, const char* id, const char* arg) {
    const char* args[] = {id, arg};
    gameLocal.ServerSendSpecialMessage(arg != nullptr ? 1 : 3, clientNum, "#str_02047", arg != nullptr ? 2 : 1, args);
}

// Takes finished text, unlike ServerNotice, so callers look it up in the server's language first.
void zkMultiplayerGame::ServerChat(int clientNum, const char* text) {
    gameLocal.ServerSendChatMessage(clientNum, "server", text);
}

// Packs the call into a message on both kinds of machine. A client sends it, while a listen server
// hands the same message to ServerCallVote, so both ways meet the same checks.
void zkMultiplayerGame::ClientCallVote(int voteType, const char* argument) {
    uint8_t buffer[VOTE_MESSAGE_SIZE];
    zkBitMsg out;
    out.Init(buffer, sizeof(buffer));
    out.SetAllowOverflow(true);
    out.WriteBits(GAME_RELIABLE_MESSAGE_CALL_VOTE, 8);
    out.WriteBits(voteType, 8);
    out.WriteString(argument);
    if (gameLocal.isClient) {
        if (networkSystem != nullptr) {
            networkSystem->ClientSendReliableMessage(out);
        }
        return;
    }
    // The listen server's own player calls its vote directly.
    out.ReadBits(8);
    ServerCallVote(gameLocal.localClientNum, out);
}

void zkMultiplayerGame::ServerCallVote(int clientNum, zkBitMsg& msg) {
    // Type and argument are read before any check, in the order ClientCallVote writes them.
    const int voteType = msg.ReadBits(8);
    char argument[VOTE_ARGUMENT_SIZE];
    msg.ReadString(argument, sizeof(argument));
    // A set bit in g_voteFlags turns a vote type off: the value 4 bars the type numbered 2. The
    // range test comes first so the shift is defined; a type outside it goes on to the default
    // case, which answers the caller.
    if (voteType >= 0 && voteType < VOTE_COUNT && (g_voteFlags.GetInteger() & (1 << voteType)) != 0) {
        return;
    }
    // Only a voter calls: the caller's yes is counted at the start, and a client that has no player yet
    // is not among the voters the majority is taken of.
    if (PlayerOf(clientNum) == nullptr) {
        gameLocal.DPrintf("client %d: called vote without a player - ignored\n", clientNum);
        return;
    }
    // One vote runs at a time, and that includes a passed vote still waiting to be carried out.
    if (activeVote != VOTE_NONE) {
        ServerNotice(clientNum, "#str_04273");
        gameLocal.DPrintf("client %d: called vote while voting already in progress - ignored\n", clientNum);
        return;
    }
    switch (voteType) {
        case VOTE_RESTART:
        case VOTE_NEXTMAP: {
            // The order matters here and in the other cases: ServerStartVote sets the vote's
            // state, then ClientStartVote announces it to the clients and on this machine.
            ServerStartVote(clientNum, voteType, "");
            const char* args[] = {voteType == VOTE_RESTART ? "#str_04271" : "#str_04272"};
            ClientStartVote(clientNum, 0, 1, args);
            break;
        }
        case VOTE_TIMELIMIT:
        case VOTE_FRAGLIMIT:
            StartLimitVote(clientNum, voteType, argument);
            break;
        case VOTE_GAMETYPE: {
            const char* name = argument;
            // The digits are turned into names before any comparison: "0" becomes "Deathmatch",
            // and "1", "2" and "3" all become "Team DM". Other text is taken as a name already.
            if (std::strcmp(argument, "0") == 0) {
                name = "Deathmatch";
            } else if (std::strcmp(argument, "1") == 0 || std::strcmp(argument, "2") == 0 ||
                       std::strcmp(argument, "3") == 0) {
                name = "Team DM";
            }
            if (zkStr::CompareNoCase(name, gameLocal.serverInfo.GetString("si_gameType")) == 0) {
                ServerNotice(clientNum, "#str_04259");
                gameLocal.DPrintf("client %d: already at the voted Game Type\n", clientNum);
            } else if (zkGameLocal::GameTypeForName(name) < 0) {
                ServerChat(clientNum, LangFormat("#str_04297", {voteType}).c_str());
                gameLocal.DPrintf("client %d: unknown game type for vote: %s\n", clientNum, name);
            } else {
                // The mapped name is stored, not the digit, because ExecuteVote later writes the
                // stored text into si_gameType.
                ServerStartVote(clientNum, voteType, name);
                const char* args[] = {"#str_04258", name};
                ClientStartVote(clientNum, 3, 2, args);
            }
            break;
        }
        case VOTE_KICK: {
            int target = -1;
            // A dedicated server has no host player to protect: its local number (-1) names no one, so a kick
            // vote for that number is answered as one for a client that is not connected.
            const bool dedicated = cvarSystem->GetInteger("net_serverDedicated") != 0;
            const bool number = ParseDecimal(argument, target);
            // On a listen server the local number is the host's own player, who cannot be voted
            // out.
            if (number && !dedicated && target == gameLocal.localClientNum) {
                ServerNotice(clientNum, "#str_04257");
                gameLocal.DPrintf("client %d: called kick for the server host\n", clientNum);
            } else if (!number || target >= gameLocal.numClients || PlayerOf(target) == nullptr) {
                ServerChat(clientNum, LangFormat("#str_04297", {voteType}).c_str());
                gameLocal.DPrintf("client %d: kick vote for a client that is not connected: %s\n", clientNum,
                                  argument);
            } else {
                // The number is written out afresh, so "007" is stored as "7".
                // AbortKickVoteAgainst compares this text with a client number formatted in the
                // same way and would miss the other spelling.
                const zkStr text = FormatTemp("%d", target);
                ServerStartVote(clientNum, voteType, text.c_str());
                const char* args[] = {"#str_04302", text.c_str(), NameOf(target)};
                ClientStartVote(clientNum, 4, 3, args);
            }
            break;
        }
        case VOTE_MAP:
            StartMapVote(clientNum, argument);
            break;
        case VOTE_SPECTATORS: {
            ServerStartVote(clientNum, voteType, "");
            // The vote flips the setting, so the text shown depends on the setting's present
            // value.
            const char* args[] = {gameLocal.serverInfo.GetInt("si_spectators", "1") != 0 ? "#str_04255" : "#str_04254"};
            ClientStartVote(clientNum, 0, 1, args);
            break;
        }
        default:
            ServerChat(clientNum, LangFormat("#str_04297", {voteType}).c_str());
            gameLocal.DPrintf("client %d: unknown vote index %d\n", clientNum, voteType);
            break;
    }
}

// Serves the time and the frag limit alike and returns true when a vote was opened. Every refusal
// tells the caller why and leaves the vote state untouched.
bool zkMultiplayerGame::StartLimitVote(int clientNum, int voteType, const char* argument) {
    const bool time = voteType == VOTE_TIMELIMIT;
    const int current = gameLocal.serverInfo.GetInt(time ? "si_timeLimit" : "si_fragLimit", "10");
    const int low = time ? MIN_TIME_LIMIT : MIN_FRAG_LIMIT;
    const int high = time ? MAX_TIME_LIMIT : MAX_FRAG_LIMIT;
    int value = 0;
    const bool number = ParseDecimal(argument, value);
    // The present value is tested before the range, so a server already set outside the range
    // still answers with "already at" for that value.
    if (number && value == current) {
        ServerNotice(clientNum, time ? "#str_04270" : "#str_04267");
        gameLocal.DPrintf(time ? "client %d: already at the voted Time Limit\n"
                               : "client %d: already at the voted Frag Limit\n",
                          clientNum);
        return false;
    }
    if (!number || value < low || value > high) {
        ServerNotice(clientNum, time ? "#str_04269" : "#str_04266");
        gameLocal.DPrintf(time ? "client %d: timelimit value out of range for vote: %s\n"
                               : "client %d: fraglimit value out of range for vote: %s\n",
                          clientNum, argument);
        return false;
    }
    const zkStr text = FormatTemp("%d", value);
    ServerStartVote(clientNum, voteType, text.c_str());
    if (time) {
        const char* args[] = {"#str_04268", text.c_str()};
        ClientStartVote(clientNum, 1, 2, args);
    } else {
        // The frag limit uses format 2: a pattern id, the id of a text put into it, and the
        // number. The time limit's format 1 has only a pattern and the number.
        const char* args[] = {"#str_04303", "#str_04265", text.c_str()};
        ClientStartVote(clientNum, 2, 3, args);
    }
    return true;
}

// Looks the argument up among the known maps by path, ignoring case, and opens the vote on the
// first match. The path is stored for si_map, while the announcement shows the map's name.
void zkMultiplayerGame::StartMapVote(int clientNum, const char* argument) {
    if (std::strcmp(argument, gameLocal.serverInfo.GetString("si_map")) == 0) {
        ServerNotice(clientNum, "#str_04295", argument);
        gameLocal.DPrintf("client %d: already running the voted map: %s\n", clientNum, argument);
        return;
    }
    // The value is kept as a string of its own, because the next line overwrites the variable. The
    // search has no early return, so the setting is restored whether or not the map is found.
    const zkStr savedPrecache = cvarSystem->GetString("com_precache");
    cvarSystem->SetString("com_precache", "0");
    const zkDict* found = nullptr;
    for (int i = 0; i < fileSystem->GetNumMaps() && found == nullptr; i++) {
        const zkDict* map = fileSystem->GetMapDecl(i);
        if (map != nullptr && zkStr::CompareNoCase(map->GetString("path"), argument) == 0) {
            found = map;
        }
    }
    const zkStr mapName = found != nullptr ? found->GetString("name") : "";
    cvarSystem->SetString("com_precache", savedPrecache.c_str());
    if (found == nullptr) {
        ServerNotice(clientNum, "#str_04296", argument);
        gameLocal.DPrintf("client %d: map not found: %s\n", clientNum, argument);
        return;
    }
    ServerStartVote(clientNum, VOTE_MAP, argument);
    const char* args[] = {"#str_04256", mapName.c_str()};
    ClientStartVote(clientNum, 5, 2, args);
}

// Sets up the server's side of a vote. The caller's yes is counted here, so the count starts at 1
// and the caller's choice is already made; a second vote from it is refused by CastVote.
void zkMultiplayerGame::ServerStartVote(int clientNum, int voteType, const char* argument) {
    yesCount = 1.0f;
    noCount = 0.0f;
    activeVote = voteType;
    voteArgument = argument;
    voteDeadline = gameLocal.time + VOTE_TIME_MS;
    for (int i = 0; i < MP_MAX_CLIENTS; i++) {
        int& choice = clientStates[i].voteChoice;
        if (i >= gameLocal.numClients) {
            choice = PLAYER_VOTE_NONE;
        } else {
            // Other clients with a player wait for their answer. Those without one are marked as
            // no voters, and CheckVote leaves them out of the majority.
            choice = i == clientNum ? PLAYER_VOTE_YES : PlayerOf(i) != nullptr ? PLAYER_VOTE_WAIT : PLAYER_VOTE_NONE;
        }
    }
}

zkStr zkMultiplayerGame::VoteDescription(int format, int argc, const char* const* argv) {
    // The fewest strings each format needs, its pattern included. Format 4, the kick, needs three:
    // the pattern, the client number and the name. A format or count that does not fit gives
    // "unknown" instead of reading past argv.
    static constexpr int NEEDED[] = {1, 2, 3, 2, 3, 2};
    if (format < 0 || format >= static_cast<int>(std::size(NEEDED)) || argc < NEEDED[format]) {
        return zkStr("unknown");
    }
    switch (format) {
        case 0:
            return zkStr(Lang(argv[0]));
        case 1:
            // Numbers travel as strings and are turned back here, since FormatChecked fills %d
            // only from an integer and would otherwise return the bare pattern.
            return LangFormat(argv[0], {std::atoi(argv[1])});
        case 2:
            return LangFormat(argv[0], {Lang(argv[1]), std::atoi(argv[2])});
        case 3:
            return LangFormat(argv[0], {argv[1]});
        case 4:
            return LangFormat(argv[0], {std::atoi(argv[1]), argv[2]});
        default:
            // Format 5 passes the map's name through Lang before it goes into the pattern.
            return LangFormat(argv[0], {Lang(argv[1])});
    }
}

// Announces a vote on both ends. The server sends the format and its strings first, then shows the
// vote itself; a client arrives here from ReadVoteStart and builds the text in its own language.
void zkMultiplayerGame::ClientStartVote(int clientNum, int format, int argc, const char* const* argv) {
    // Keeps the count within the 4 bits it is written in, and the loop below follows the reduced
    // count.
    argc = std::clamp(argc, 0, MAX_VOTE_ARGS);
    if (!gameLocal.isClient) {
        uint8_t buffer[VOTE_MESSAGE_SIZE];
        zkBitMsg out;
        out.Init(buffer, sizeof(buffer));
        out.SetAllowOverflow(true);
        out.WriteBits(GAME_RELIABLE_MESSAGE_START_VOTE, 8);
        out.WriteBits(clientNum, 8);
        out.WriteBits(format, 6);
        out.WriteBits(argc, 4);
        for (int i = 0; i < argc; i++) {
            out.WriteString(argv[i]);
        }
        SendToClients(-1, out);
    }
    voteText = VoteDescription(format, argc, argv);
    AddChatLine(LangFormat("#str_04279", {NameOf(clientNum)}).c_str());
    PlayLocally(SND_VOTE);
    // The caller has voted by calling, so on the caller's machine the vote counts as given.
    localVoteRegistered = clientNum == gameLocal.localClientNum;
    if (gameLocal.isClient) {
        // The message does not carry the vote's type. Any value but VOTE_NONE serves on a client,
        // where it lets ClientUpdateVote past its early return.
        activeVote = VOTE_RESTART;
        yesCount = 1.0f;
        noCount = 0.0f;
        voteDeadline = gameLocal.time + VOTE_TIME_MS;
    }
}

void zkMultiplayerGame::ReadVoteStart(zkBitMsg& msg) {
    const int caller = msg.ReadBits(8);
    const int format = msg.ReadBits(6);
    const int argc = std::clamp(msg.ReadBits(4), 0, MAX_VOTE_ARGS);
    // 15 arguments of 1024 bytes take 15360 bytes, kept in static storage instead of on the stack.
    // The next vote message overwrites them, so argv is meant for this call alone.
    static char args[MAX_VOTE_ARGS][VOTE_ARGUMENT_SIZE];
    const char* argv[MAX_VOTE_ARGS];
    for (int i = 0; i < argc; i++) {
        msg.ReadString(args[i], VOTE_ARGUMENT_SIZE);
        argv[i] = args[i];
    }
    // Tested after the whole message was read and before the number is used to look up the
    // caller's name.
    if (caller < 0 || caller >= MP_MAX_CLIENTS) {
        gameLocal.Warning("ignoring a vote called by client %d", caller);
        return;
    }
    ClientStartVote(caller, format, argc, argv);
}

// On a client this sends the answer; on the server it counts it. It does not decide the vote,
// which CheckVote does from the counts.
void zkMultiplayerGame::CastVote(int clientNum, bool yes) {
    if (clientNum == gameLocal.localClientNum) {
        localVoteRegistered = true;
    }
    if (gameLocal.isClient) {
        uint8_t buffer[SHORT_MESSAGE];
        zkBitMsg out;
        out.Init(buffer, sizeof(buffer));
        out.WriteBits(GAME_RELIABLE_MESSAGE_CAST_VOTE, 8);
        out.WriteBits(yes ? 1 : 0, 8);
        if (networkSystem != nullptr) {
            networkSystem->ClientSendReliableMessage(out);
        }
        return;
    }
    // On the server the number indexes clientStates below, so it must name a slot.
    if (clientNum < 0 || clientNum >= MP_MAX_CLIENTS) {
        return;
    }
    if (activeVote == VOTE_NONE) {
        ServerChat(clientNum, Lang("#str_04275"));
        gameLocal.DPrintf("client %d: cast vote while no vote in progress\n", clientNum);
        return;
    }
    int& choice = clientStates[clientNum].voteChoice;
    // Only a waiting client may answer. One that has already voted, or was no voter when the vote
    // began, gets the same reply, so nobody is counted twice.
    if (choice != PLAYER_VOTE_WAIT) {
        ServerChat(clientNum, Lang("#str_04274"));
        gameLocal.DPrintf("client %d: cast vote - vote %d != PLAYER_VOTE_WAIT\n", clientNum, choice);
        return;
    }
    if (yes) {
        choice = PLAYER_VOTE_YES;
        yesCount += 1.0f;
    } else {
        choice = PLAYER_VOTE_NO;
        noCount += 1.0f;
    }
    // Everyone is first told that this client voted, then gets the new counts.
    PrintMessageEvent(-1, MSG_VOTE, clientNum, yes ? 1 : 0);
    ClientUpdateVote(VOTE_UPDATE, static_cast<int>(yesCount), static_cast<int>(noCount));
}

// Moves the running vote along: it decides it from the counts or, once it has passed, waits out
// the delay and carries it out. A nonzero votePassTime tells the two stages apart.
void zkMultiplayerGame::CheckVote() {
    if (activeVote == VOTE_NONE) {
        return;
    }
    if (votePassTime != 0) {
        if (gameLocal.time > votePassTime) {
            votePassTime = 0;
            // Sent while the vote is still on, so that clients end theirs before the setting
            // changes.
            ClientUpdateVote(VOTE_RESET, 0, 0);
            // Ended first: carrying it out may end it again (a kicked client leaves within the kick).
            const int passed = activeVote;
            // ExecuteVote gets the type from the copy made above, but it still reads voteArgument,
            // so EndVote must leave that text in place.
            EndVote();
            ExecuteVote(passed);
        }
        return;
    }
    // Voters are counted afresh at each check, so the majority follows players who leave during
    // the vote.
    int voters = 0;
    for (int i = 0; i < gameLocal.numClients && i < MP_MAX_CLIENTS; i++) {
        if (PlayerOf(i) != nullptr && clientStates[i].voteChoice != PLAYER_VOTE_NONE) {
            voters++;
        }
    }
    const int yes = static_cast<int>(yesCount);
    const int no = static_cast<int>(noCount);
    if (voters == 0) {
        EndVote();
        ClientUpdateVote(VOTE_ABORTED, yes, no);
        return;
    }
    // More than half must say yes. Of 4 voters, 2 yes votes give 0.5 and do not pass, while 3 give
    // 0.75 and do. A lone voter's own call gives 1.0 and passes at the first check.
    if (yesCount / static_cast<float>(voters) > 0.5f) {
        ClientUpdateVote(VOTE_PASSED, yes, no);
        votePassTime = gameLocal.time + VOTE_PASS_DELAY_MS;
        return;
    }
    // Half the voters saying no is enough to fail, since a majority of yes is then out of reach: 2
    // of 4 end the vote early. With 2 yes and 1 no it stays open until the deadline.
    if (gameLocal.time > voteDeadline || noCount / static_cast<float>(voters) >= 0.5f) {
        // The result is announced while the vote is still on, because ClientUpdateVote shows
        // nothing when activeVote is VOTE_NONE.
        ClientUpdateVote(VOTE_FAILED, yes, no);
        EndVote();
    }
}

// Runs on both ends: the server sends the status and counts, then both show the result on their
// own machine.
void zkMultiplayerGame::ClientUpdateVote(int status, int yes, int no) {
    if (!gameLocal.isClient) {
        uint8_t buffer[VOTE_MESSAGE_SIZE];
        zkBitMsg out;
        out.Init(buffer, sizeof(buffer));
        out.WriteBits(GAME_RELIABLE_MESSAGE_UPDATE_VOTE, 8);
        out.WriteBits(status, 8);
        // The counts are held to 0 to 255 so that they fit their 8 bits.
        out.WriteBits(std::clamp(yes, 0, COUNT_MAX), 8);
        out.WriteBits(std::clamp(no, 0, COUNT_MAX), 8);
        SendToClients(-1, out);
    }
    if (activeVote == VOTE_NONE) {
        return;
    }
    switch (status) {
        case VOTE_FAILED:
            AddChatLine(Lang("#str_04278"));
            PlayLocally(SND_VOTE_FAILED);
            // Only a client ends its vote here. On the server the callers do that themselves, as
            // they still need the vote's state.
            if (gameLocal.isClient) {
                EndVote();
            }
            break;
        // A passed vote is not ended yet, on either side. The client ends its own when VOTE_RESET
        // arrives after the delay.
        case VOTE_PASSED:
            AddChatLine(Lang("#str_04277"));
            PlayLocally(SND_VOTE_PASSED);
            break;
        case VOTE_ABORTED:
            AddChatLine(Lang("#str_04276"));
            if (gameLocal.isClient) {
                EndVote();
            }
            break;
        case VOTE_RESET:
            if (gameLocal.isClient) {
                EndVote();
            }
            break;
        // VOTE_UPDATE lands here: it shows no line and merely refreshes the client's counts below.
        default:
            break;
    }
    // The server's own counts are the source of these numbers and are left alone.
    if (gameLocal.isClient) {
        yesCount = static_cast<float>(yes);
        noCount = static_cast<float>(no);
    }
}

// Ends a kick vote whose target is leaving. The stored argument is compared as text, so for client
// 3 it must be exactly "3"; other votes are not touched.
void zkMultiplayerGame::AbortKickVoteAgainst(int clientNum) {
    if (gameLocal.isClient || activeVote != VOTE_KICK || voteArgument != FormatTemp("%d", clientNum)) {
        return;
    }
    if (votePassTime != 0) {
        // Passed and waiting to be carried out: the client's leaving has done it.
        votePassTime = 0;
        ClientUpdateVote(VOTE_RESET, 0, 0);
    } else {
        // An undecided vote is reported as aborted with its counts so far, and then ended below.
        ClientUpdateVote(VOTE_ABORTED, static_cast<int>(yesCount), static_cast<int>(noCount));
    }
    EndVote();
}

// Carries out a passed vote from the type and the stored voteArgument, which was checked when the
// vote was called. The change is made through the server's settings and commands.
void zkMultiplayerGame::ExecuteVote(int voteType) {
    switch (voteType) {
        case VOTE_RESTART:
            gameLocal.RestartMultiplayerMap();
            break;
        case VOTE_TIMELIMIT:
            // The stored text was written from a number already within range, so the conversion
            // needs no further check.
            si_timeLimit.SetInteger(std::atoi(voteArgument.c_str()));
            ReloadSettings();
            break;
        case VOTE_FRAGLIMIT:
            si_fragLimit.SetInteger(std::atoi(voteArgument.c_str()));
            ReloadSettings();
            break;
        case VOTE_GAMETYPE:
            si_gameType.SetString(voteArgument.c_str());
            gameLocal.RestartMultiplayerMap();
            break;
        case VOTE_KICK:
            // The command runs within this call, and the argument is the plain client number
            // stored by ServerCallVote.
            cmdSystem->BufferCommandText(CMD_EXEC_NOW, FormatTemp("kick %s\n", voteArgument.c_str()));
            break;
        case VOTE_MAP:
            si_map.SetString(voteArgument.c_str());
            gameLocal.RestartMultiplayerMap();
            break;
        case VOTE_SPECTATORS:
            // Flips whatever the setting is now; the vote stores no target value.
            si_spectators.SetBool(!si_spectators.GetBool());
            ReloadSettings();
            break;
        case VOTE_NEXTMAP:
            // Appended to the command buffer, so the map does not change in the middle of this
            // call.
            cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "serverNextMap\n");
            break;
        default:
            break;
    }
}
