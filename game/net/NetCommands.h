#ifndef GAME_NET_NETCOMMANDS_H
#define GAME_NET_NETCOMMANDS_H

// The multiplayer console commands: chat, kicking and killing players,
// chat entry and voice chat, forcing players ready, and the server's map
// restart and map cycle.

class zkCmdArgs;

// The chat operation: the text goes out as the local player's chat line, to its team when asked.
void SayText(const char* text, bool team);
void Say_f(const zkCmdArgs& args);
void SayTeam_f(const zkCmdArgs& args);
void AddChatLine_f(const zkCmdArgs& args);
void GameKick_f(const zkCmdArgs& args);
void Kill_f(const zkCmdArgs& args);
void ClientMessageMode_f(const zkCmdArgs& args);
void ClientVoiceChat_f(const zkCmdArgs& args);
void ClientVoiceChatTeam_f(const zkCmdArgs& args);
void ServerForceReady_f(const zkCmdArgs& args);
void ServerMapRestart_f(const zkCmdArgs& args);
void ServerNextMap_f(const zkCmdArgs& args);

#endif
