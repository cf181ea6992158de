// The multiplayer console commands: chat, kicking and killing players, and
// the server's map restart and map cycle. Names typed by players never
// become console text: notices go to the chat routine as plain text.

#include "game/net/NetCommands.h"


#include "baselib/message/BitMsg.h"
#include "baselib/text/CmdArgs.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/NetworkSystem.h"
#include "game/GameLocal.h"
#include "game/multiplayer/MultiplayerGuis.h"
#include "game/specific/player/ArtificialPlayer.h"
#include "game/specific/player/Player.h"

namespace {
// Limits the whole client chat message, so the type byte, name and text share these 256 bytes.
constexpr int CHAT_MESSAGE_SIZE = 256;

// Common body of both chat commands. The team flag also picks the command name shown in the
// messages, so a sayTeam that falls back to public chat reports itself as "say".
void Say(const zkCmdArgs& args, bool team) {
    const char* command = team ? "sayTeam" : "say";
    if (!gameLocal.isMultiplayer) {
        gameLocal.Printf("%s can only be used in a multiplayer game\n", command);
        return;
    }
    if (args.Argc() < 2) {
        gameLocal.Printf("usage: %s <text>\n", command);
        return;
    }
    zkStr text = args.Args();
    // Drops one trailing newline by copying all but the last character: "hi\n" has length 3, so
    // indexes 0 and 1 are kept. A second newline before it would stay.
    if (text.Length() > 0 && text[text.Length() - 1] == '\n') {
        zkStr trimmed;
        for (int i = 0; i < text.Length() - 1; i++) {
            trimmed += text[i];
        }
        text = trimmed;
    }
    SayText(text.c_str(), team);
}

}  // namespace

// Picks the speaker's name, then takes one of two routes: a client sends name and text to the
// server and stops, while anything else hands them straight to ProcessChatMessage.
void SayText(const char* typed, bool team) {
    zkStr text = typed;
    zkStr name = "player";
    if (!gameLocal.isClient && cvarSystem->GetInteger("net_serverDedicated") != 0) {
        name = "server";
    } else if (gameLocal.localClientNum >= 0 && gameLocal.localClientNum < MAX_CLIENTS &&
               gameLocal.entities[gameLocal.localClientNum] != nullptr) {
        // The prefix goes on both name and text. It also keeps a player who calls himself "server"
        // apart from the real one, since "^3server" fails the speaker test below.
        name = "^3";
        name += gameLocal.userInfo[gameLocal.localClientNum].GetString("ui_name", "player");
        text = zkStr("^3") + text;
    }
    if (gameLocal.isClient) {
        uint8_t buffer[CHAT_MESSAGE_SIZE];
        zkBitMsg out;
        out.Init(buffer, sizeof(buffer));
        out.WriteBits(team ? GAME_RELIABLE_MESSAGE_TEAM_CHAT : GAME_RELIABLE_MESSAGE_CHAT, 8);
        // Name and text are cut to the message: an overflow would empty it and
        // put the text where the server reads the type.
        out.WriteString(name.c_str(), CHAT_MESSAGE_SIZE - out.GetSize() - 1);
        // The size is read again because the name has been written by now. If type and name took
        // 10 bytes, the text may use 246. The extra 1 subtracted for the name leaves room here
        // even after the longest name.
        out.WriteString(text.c_str(), CHAT_MESSAGE_SIZE - out.GetSize());
        if (networkSystem != nullptr) {
            networkSystem->ClientSendReliableMessage(out);
        }
        return;
    }
    // A dedicated server speaks as itself, to everybody.
    const int speaker = name == "server" ? -1 : gameLocal.localClientNum;
    gameLocal.multiplayerGame.ProcessChatMessage(speaker, team, name.c_str(), text.c_str(), nullptr);
}

void Say_f(const zkCmdArgs& args) { Say(args, false); }

// Outside GAME_TDM the flag is false, so the line goes to everybody.
void SayTeam_f(const zkCmdArgs& args) { Say(args, gameLocal.gameType == zkMultiplayerGame::GAME_TDM); }

void AddChatLine_f(const zkCmdArgs& args) { gameLocal.multiplayerGame.AddChatLine(args.Argv(1)); }

namespace {
// The server's notice about a player, shown as chat from the server.
void ServerNotice(const char* format, int clientNum) {
    const zkStr name = zkGameLocal::CleanName(gameLocal.userInfo[clientNum].GetString("ui_name"));
    zkStr text;
    zkStr::FormatTo(text, format, clientNum, name.c_str());
    gameLocal.ServerSendChatMessage(-1, "server", text.c_str());
}
}  // namespace

void GameKick_f(const zkCmdArgs& args) {
    if (!gameLocal.isMultiplayer) {
        gameLocal.Printf("kick can only be used in a multiplayer game\n");
        return;
    }
    if (gameLocal.isClient) {
        gameLocal.Printf("You have no such power. This is a server command\n");
        return;
    }
    zkPlayer* player = gameLocal.FindClientByArgument(args);
    if (player == nullptr) {
        gameLocal.Printf("usage: kick <client nickname> or kick <client index>\n");
        return;
    }
    const int clientNum = player->entityNumber;
    // Announced before the removal, while the player's userInfo entry is still there to supply the
    // name.
    ServerNotice("kicking out client %d '%s^0'", clientNum);
    // An artificial player has no connection for the engine to drop: the game takes it out as a client that left.
    if (player->IsType(wqArtificialPlayer::Type)) {
        gameLocal.ServerClientLeave(clientNum);
        return;
    }
    // Only the slot number goes into the command, however the player was named: a nickname that
    // matches client 3 gives "kick 3".
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, FormatTemp("kick %d\n", clientNum));
}

// Has three cases: outside multiplayer the local player dies, a client asks the server, and the
// server kills the player named in the arguments.
void Kill_f(const zkCmdArgs& args) {
    if (!gameLocal.isMultiplayer) {
        zkPlayer* player = gameLocal.GetLocalPlayer();
        if (player != nullptr) {
            player->Kill(false, false);
        }
        return;
    }
    if (gameLocal.isClient) {
        uint8_t buffer[MAX_GAME_MESSAGE_SIZE];
        zkBitMsg out;
        out.Init(buffer, sizeof(buffer));
        // The type is the whole message. Arguments typed on a client are ignored, so it can't name
        // another player.
        out.WriteBits(GAME_RELIABLE_MESSAGE_KILL, 8);
        if (networkSystem != nullptr) {
            networkSystem->ClientSendReliableMessage(out);
        }
        return;
    }
    zkPlayer* player = gameLocal.FindClientByArgument(args);
    if (player == nullptr) {
        common->Printf("kill <client nickname> or kill <client index>\n");
        return;
    }
    player->Kill(false, false);
    ServerNotice("killed client %d '%s^0'", player->entityNumber);
}

void ServerMapRestart_f(const zkCmdArgs&) {
    if (gameLocal.isMultiplayer && !gameLocal.isClient) {
        gameLocal.RestartMultiplayerMap();
        return;
    }
    common->Printf("server is not running - use spawnServer\n");
    // Appended rather than run at once, so spawnServer waits in the command buffer until this
    // handler has returned.
    cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "spawnServer\n");
}

void ServerNextMap_f(const zkCmdArgs&) {
    if (!gameLocal.isMultiplayer || gameLocal.isClient) {
        common->Printf("server is not running\n");
        return;
    }
    // Nothing is tested between the two calls, so the restart follows whatever the cycle step did.
    gameLocal.RunMapCycle();
    gameLocal.RestartMultiplayerMap();
}

void ClientMessageMode_f(const zkCmdArgs& args) { multiplayerGuis.MessageMode(args); }

void ClientVoiceChat_f(const zkCmdArgs& args) {
    // Argc counts the command word too, so one argument gives 2. Passing it lets the callee tell a
    // missing argument from an empty one.
    gameLocal.multiplayerGame.ClientVoiceChat(args.Argv(1), false, args.Argc());
}

void ClientVoiceChatTeam_f(const zkCmdArgs& args) {
    // Unlike SayTeam_f, the team flag is set here whatever the game type.
    gameLocal.multiplayerGame.ClientVoiceChat(args.Argv(1), true, args.Argc());
}

void ServerForceReady_f(const zkCmdArgs&) { gameLocal.multiplayerGame.ForceReady(); }
