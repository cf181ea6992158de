#ifndef GAME_STANDINS_GAMESERVICES_H
#define GAME_STANDINS_GAMESERVICES_H

// Stand-ins for the game-wide service objects that later issues build: the
// multiplayer rules (no multiplayer game runs yet, so they have no menu,
// no rules and no state per client) and the creature reaction handler (no
// reactions to keep).

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"

class zkBitMsg;
class zkBitMsgDelta;
class zkRestoreGame;
class zkSaveGame;
class zkUserInterface;

class zkMultiplayerGame {
public:
    // Chat lines and notices are kept in the order shown, so a client's
    // screen has something to show and a server operator can read them;
    // only the latest are kept, as peers can send them without end.
    static constexpr int MAX_CHAT_LINES = 64;
    static constexpr int MAX_NOTICES = 256;
    zkList<zkStr> chatLines;
    zkList<zkStr> notices;
    bool pureReady = true;

    void AddChatLine(const char* line) { AppendLatest(chatLines, line, MAX_CHAT_LINES); }
    void Notice(const char* text) { AppendLatest(notices, text, MAX_NOTICES); }

    // The rules' answers to the network messages: each is noted as a line.
    void ServerHandleChat(int clientNum, bool team, const char* name, const char* text) {
        zkStr line;
        zkStr::FormatTo(line, "%s%s^0: %s\n", team ? "(team) " : "", name, text);
        Notice(zkStr(FormatTemp("chat from %d", clientNum)).c_str());
        AddChatLine(line.c_str());
    }
    void PlayAnnouncerSound(int toClient, int sound, const char* shader) {
        Notice(FormatTemp("announce %d %d %s", toClient, sound, shader != nullptr ? shader : ""));
    }
    void ShowNoticeEvent(int clientNum, int event, int param1, int param2) {
        Notice(FormatTemp("notice %d %d %d %d", clientNum, event, param1, param2));
    }
    void PrintDeathMessageEvent(int clientNum, int a, int b, int c, int entityDef) {
        Notice(FormatTemp("death %d %d %d %d %d", clientNum, a, b, c, entityDef));
    }
    void ServerHandleVoteCall(int clientNum, int kind, const char* arg) {
        Notice(FormatTemp("vote call %d %d %s", clientNum, kind, arg));
    }
    void ServerHandleVoteCast(int clientNum, bool yes) { Notice(FormatTemp("vote cast %d %d", clientNum, yes)); }
    void ShowVoteStart(int clientNum, int kind, int count, const char* const* args) {
        zkStr line = FormatTemp("vote start %d %d %d", clientNum, kind, count);
        for (int i = 0; i < count; i++) {
            line += " ";
            line += args[i];
        }
        Notice(line.c_str());
    }
    void ShowVoteUpdate(int result, int yes, int no) { Notice(FormatTemp("vote update %d %d %d", result, yes, no)); }
    void ProcessVoiceChat(int clientNum, bool team, int index) {
        Notice(FormatTemp("voice %d %d %d", clientNum, team, index));
    }
    void ReadWarmupMessage(int time) { warmupEndTime = time; }
    void ResetClientRecord(int clientNum) { Notice(FormatTemp("reset client %d", clientNum)); }
    void ClientEntered(int clientNum) { Notice(FormatTemp("entered %d", clientNum)); }
    void ClientLeft(int clientNum) { Notice(FormatTemp("left %d", clientNum)); }
    void RestartMatch() { Notice("restart match"); }
    void ThrottleUserInfoChanges() {}
    // The chat-entry GUI, voice chat and readiness are not built: the requests are noted.
    void EnterChatMode(bool on) { Notice(on ? "message mode 1" : "message mode 0"); }
    void VoiceChat(const char* shader, bool team) { Notice(FormatTemp("voice chat %d %s", team, shader)); }
    void ForceReady() { Notice("force ready"); }
    bool IsPureReady() const { return pureReady; }

    int gameStateNumber = 0;
    int stateTime = 0;
    int stateValue = 0;
    int warmupEndTime = 0;
    // The rules' share of every snapshot's game-state record: the game
    // state (8 bits), its start time (32 bits) and its signed 16-bit value.
    void WriteToSnapshot(zkBitMsgDelta& msg) const;
    void ReadFromSnapshot(zkBitMsgDelta& msg);
    void Reset() {}
    void Precache() {}
    void Run() {}
    void Shutdown() {}
    void ArtificialPlayerJoined(int /*clientNum*/) {}
    zkUserInterface* StartMenu() { return nullptr; }
    const char* HandleGuiCommands(const char* /*menuCommand*/) { return nullptr; }
    bool Draw(int /*clientNum*/) { return false; }

private:
    // Appends the line, dropping the oldest beyond the limit.
    static void AppendLatest(zkList<zkStr>& lines, const char* line, int limit) {
        if (lines.Num() >= limit) {
            lines.RemoveIndex(0);
        }
        lines.Append(line);
    }
};

// The creature reaction handler keeps no reaction descriptions yet: it
// saves an empty list and refuses a save that holds descriptions.
class wqReactionHandler {
public:
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
};

#endif
