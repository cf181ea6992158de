#ifndef FRAMEWORK_GAME_H
#define FRAMEWORK_GAME_H

// The game module's interfaces as both deliverables see them: the engine
// calls the game object and the edit object by slot, so the declared order
// is the binary contract of the binding (checked by slot tests). Never
// reorder, insert or remove an operation.

#include <cstddef>

#include "framework/GameEditLights.h"

class zkBitMsg;
class zkDict;
class zkFile;
class zkRenderWorld;
class zkSoundWorld;
class zkStr;
class zkUserInterface;
struct userCommand_t;

// What one game frame hands back to the session.
struct gameFrameResult_t {
    static constexpr int SESSION_COMMAND_SIZE = 1024;
    static constexpr int LOG_STAT_COUNT = 4;

    char sessionCommand[SESSION_COMMAND_SIZE];  // 1024: command for the session, or empty
    int consistencyHash;                        // 4
    int logStats[LOG_STAT_COUNT];               // 16: logged every 30 tics in command demos
    bool syncNextFrame;                         // 1: drop the accumulated catch-up tics (+3 padding)
};
static_assert(offsetof(gameFrameResult_t, sessionCommand) == 0);
static_assert(offsetof(gameFrameResult_t, consistencyHash) == 1024);
static_assert(offsetof(gameFrameResult_t, logStats) == 1028);
static_assert(offsetof(gameFrameResult_t, syncNextFrame) == 1044);
static_assert(sizeof(gameFrameResult_t) == 1048);

class zkGame {
public:
    virtual ~zkGame() = default;                                                                        // 0

    virtual void Init() = 0;                                                                            // 1
    virtual void Shutdown() = 0;                                                                        // 2
    virtual void SetLocalClientNum(int clientNum) = 0;                                                  // 3
    virtual const zkDict* SetClientUserInfo(int clientNum, const zkDict& info, bool isClient,
                                            bool canModify) = 0;                                       // 4
    virtual const zkDict* GetClientUserInfo(int clientNum) = 0;                                         // 5
    virtual void LimitUserInfoChanges() = 0;                                                            // 6
    virtual void ApplyServerInfo(const zkDict& serverInfo) = 0;                                         // 7
    virtual const zkDict& GetPersistentClientInfo(int clientNum) = 0;                                   // 8
    virtual void SetPersistentClientInfo(int clientNum, const zkDict& info) = 0;                        // 9
    virtual void InitFromMap(const char* mapName, zkRenderWorld* renderWorld, zkSoundWorld* soundWorld,
                             bool isServer, bool isClient, int randomSeed) = 0;                        // 10
    virtual bool InitFromSaveGame(const char* mapName, zkRenderWorld* renderWorld, zkSoundWorld* soundWorld,
                                  zkFile* saveGameFile) = 0;                                            // 11
    virtual void WriteSaveGame(zkFile* saveGameFile) = 0;                                               // 12
    virtual void MapShutdown() = 0;                                                                     // 13
    virtual void PrecacheDictMedia(const zkDict* dict) = 0;                                             // 14
    virtual void SpawnPlayer(int clientNum) = 0;                                                        // 15
    virtual gameFrameResult_t RunFrame(const userCommand_t* clientCmds) = 0;                            // 16
    virtual bool Draw(int clientNum) = 0;                                                               // 17
    virtual int HandleEscape(zkUserInterface** gui) = 0;                                                // 18
    virtual zkUserInterface* StartMenu() = 0;                                                           // 19
    virtual const char* HandleGuiCommands(const char* menuCommand) = 0;                                 // 20
    virtual int ServerAdmitClient(int numClients, const char* ip, const char* guid, const char* password,
                                  char reason[1024]) = 0;                                               // 21
    virtual void ServerClientConnect(int clientNum, const char* guid) = 0;                              // 22
    virtual void ServerClientEnter(int clientNum) = 0;                                                  // 23
    virtual void ServerClientLeave(int clientNum) = 0;                                                  // 24
    virtual void ServerSendInitialState(int clientNum) = 0;                                             // 25
    virtual void ServerWriteSnapshot(int clientNum, int sequence, zkBitMsg& msg, unsigned char* clientInPVS,
                                     int numPVSClients) = 0;                                            // 26
    virtual bool ServerApplySnapshot(int clientNum, int sequence) = 0;                                  // 27
    virtual void ServerProcessReliableMessage(int clientNum, const zkBitMsg& msg) = 0;                  // 28
    virtual void ClientReadSnapshot(int clientNum, int sequence, int gameFrame, int gameTime, int dupeUsercmds,
                                    int aheadOfServer, const zkBitMsg& msg) = 0;                        // 29
    virtual bool ClientApplySnapshot(int clientNum, int sequence) = 0;                                  // 30
    virtual void ClientProcessReliableMessage(int clientNum, const zkBitMsg& msg) = 0;                  // 31
    virtual gameFrameResult_t ClientPrediction(int clientNum, const userCommand_t* clientCmds,
                                               int lastPredictFrame) = 0;                               // 32
    // Keeps its place in the order; nothing calls it.
    virtual void Slot33() = 0;                                                                          // 33
    virtual int GetTimeMs() const = 0;                                                                  // 34
    virtual zkStr CopyTextArgument(const char* text) = 0;                                               // 35
    virtual void WriteAnimMemoryReport(const zkStr& baseName) = 0;                                      // 36
    virtual void GetClientStatsText(int clientNum, char* out, int size) = 0;                            // 37
    virtual void SetClientTeam(int clientNum, int team) = 0;                                            // 38
    virtual bool ServerPakDownloadRequest(const char* ip, const char* guid, const char* paks,
                                          char urls[1024]) = 0;                                         // 39
    virtual bool IsLocalPlayerPossessed() = 0;                                                          // 40
    virtual int GetPlayTimeMs() = 0;                                                                    // 41
    virtual void ResetPlayTime() = 0;                                                                   // 42
};

// Operations for tools that reach into the running game. Only the slots
// built so far are declared; later operations are appended in their order.
class zkGameEdit {
public:
    virtual ~zkGameEdit() = default;                                                                    // 0
    // The render light of a light entity's spawn arguments, the material
    // time starting at game time 0; a module with a running game passes its time.
    virtual void SpawnArgsToRenderLight(const zkDict* args, renderLightParms_t* light) {                // 1
        SpawnArgsToRenderLightParms(*args, *light, 0);
    }
};

// The engine's bound objects (null while no module is bound).
extern zkGame* game;
extern zkGameEdit* gameEdit;

#endif
