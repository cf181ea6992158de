#ifndef GAME_GAMELOCAL_H
#define GAME_GAMELOCAL_H

// The game object: everything the engine asks of the game goes through
// `gameLocal`. zkGameLocal holds the game's state and the operations of the
// base game; wqGameLocal adds this game's own data and overrides.
//
// The operations are spread over one source file per concern: start and
// shutdown (GameLocal.cpp), registration and spawning (GameSpawn.cpp), the
// map life cycle (GameMap.cpp), players and spawn spots (GamePlayer.cpp),
// the frame (GameFrame.cpp) and the developer's drawing after it
// (GameDebugInfo.cpp), world queries (GameQueries.cpp), cinematics and menu
// hooks (GameView.cpp), media precaching (GamePrecache.cpp), the auxiliary
// panel (GameAuxDisplay.cpp) and console commands (GameCommands.cpp). Calls
// into engine objects whose classes the engine defines go through
// EngineAccess.h.

#include "baselib/containers/Dict.h"
#include "baselib/containers/HashIndex.h"
#include "baselib/containers/LinkList.h"
#include "baselib/containers/List.h"
#include "baselib/core/Lib.h"
#include "baselib/core/TimeUnits.h"
#include "baselib/geometry/Bounds.h"
#include "baselib/math/Random.h"
#include "baselib/memory/BlockAlloc.h"
#include "baselib/message/MsgQueue.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"
#include "framework/Game.h"
#include "framework/input/UsercmdGen.h"
#include "game/EntityNumbers.h"
#include "game/entity/EntityChannels.h"
#include "game/net/NetEventQueue.h"
#include "game/net/NetworkState.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/Push.h"
#include "game/multiplayer/MultiplayerGame.h"
#include "game/specific/ai/DDAManager.h"
#include "game/ai/PVS.h"
#include "game/script/Program.h"

class zkAAS;
class zkClass;
class zkCmdArgs;
class zkDecl;
class zkEditEntities;
class zkEntity;
class zkEventDef;
class zkLocationEntity;
class zkMapFile;
class zkMaterial;
class zkMat3;
class zkPlayer;
class zkRestoreGame;
class zkSaveGame;
class zkSmokeParticles;
class zkThread;
class zkTypeRecord;
class zkWorldspawn;
class wqReactionHandler;
struct renderEntity_t;
struct traceResult_t;

// One game frame, for periods read in seconds.
constexpr float GAME_FRAME_SECONDS = USERCMD_MSEC * MS_TO_SECONDS;
// The longest period (either sign) a game time may be given, about six days:
// a game time plus or minus it still fits an int for as long as a map runs.
constexpr int MAX_PERIOD_MS = 1 << 29;
// A period in milliseconds as a whole number, cut toward zero and held
// within MAX_PERIOD_MS: a huge key or script value would leave the int
// range (and a time that is not a number reads as none).
inline int PeriodMs(float ms) {
    if (ms >= static_cast<float>(MAX_PERIOD_MS)) {
        return MAX_PERIOD_MS;
    }
    if (ms <= -static_cast<float>(MAX_PERIOD_MS)) {
        return -MAX_PERIOD_MS;
    }
    return ms == ms ? static_cast<int>(ms) : 0;
}
// A period read in seconds as whole milliseconds, as PeriodMs.
inline int SecondsToMs(float seconds) { return PeriodMs(seconds * MS_PER_SECOND); }
// A repeat interval read in seconds, as SecondsToMs but at least one game frame: a 0 ms event posted while the
// events are being serviced would run again in the same service, so an interval of 0 would never let it end.
inline int RepeatDelayMs(float seconds) {
    const int ms = SecondsToMs(seconds);
    return ms > 0 ? ms : USERCMD_MSEC;
}
// RandomInt's values lie below this; dividing by it gives a fraction in [0, 1).
constexpr float RANDOM_RANGE = zkRandom::RANGE;
// The colours of the debug drawings.
constexpr zkVec4 DEBUG_RED(1.0f, 0.0f, 0.0f, 1.0f);
constexpr zkVec4 DEBUG_GREEN(0.0f, 1.0f, 0.0f, 1.0f);
constexpr zkVec4 DEBUG_YELLOW(1.0f, 1.0f, 0.0f, 1.0f);
constexpr zkVec4 DEBUG_BLUE(0.0f, 0.0f, 1.0f, 1.0f);
constexpr zkVec4 DEBUG_CYAN(0.0f, 1.0f, 1.0f, 1.0f);
constexpr zkVec4 DEBUG_MAGENTA(1.0f, 0.0f, 1.0f, 1.0f);
constexpr zkVec4 DEBUG_ORANGE(1.0f, 0.5f, 0.0f, 1.0f);
constexpr zkVec4 DEBUG_WHITE(1.0f, 1.0f, 1.0f, 1.0f);
constexpr zkVec4 DEBUG_GREY(0.5f, 0.5f, 0.5f, 1.0f);
constexpr zkVec4 DEBUG_LIGHT_GREY(0.75f, 0.75f, 0.75f, 1.0f);
constexpr int INITIAL_SPAWN_COUNT = 1;
// A gravity (or a change of one, or one of its components) smaller than this counts as none.
constexpr float GRAVITY_EPSILON = 0.001f;
// The world's gravity (g_gravity's default): gravity zones and switches pull with this times their strength.
constexpr float STANDARD_GRAVITY = 1066.0f;
// The collision model of the death-walk map's world: one solid clip model of the world entity, and part of the
// clip world's bounds.
constexpr const char* DEATH_WALK_WORLD_MODEL = "dw_worldmap";
constexpr int MAX_SPAWN_SPOTS = 4096;
// Buckets of the entity name hash (entityNameHash).
constexpr int ENTITY_NAME_HASH_BUCKETS = 1024;

enum zkGameState {
    GS_UNINITIALIZED,  // construction and Clear
    GS_NO_MAP,         // end of game start and of map shutdown
    GS_STARTING,       // map start, save-game loading, a restart rebuilding scripts and entities
    GS_RUNNING,        // a map runs
    GS_STOPPING        // map shutdown and the first steps of a restart
};

// A multiplayer spawn spot and, during a selection, its squared distance to the nearest other player.
struct zkSpawnSpot {
    zkEntity* ent = nullptr;
    int dist = 0;
};

// Earliest time after a cinematic starts at which it may be skipped, in ms.
extern const int CINEMATIC_SKIP_DELAY;

// The engine's system services, as bound through the export.
extern class zkSys* sys;

// The game's world pointers, set for the map that runs (null without one).
extern class zkRenderWorld* gameRenderWorld;
extern class zkSoundWorld* gameSoundWorld;

class zkGameLocal : public zkGame {
public:
    // The entity definitions a client's player spawns from, alone and in a network game.
    static constexpr const char* PLAYER_CLASS = "player_vider";
    static constexpr const char* PLAYER_CLASS_MP = "player_vider_mp";
    // The engine's map change with the new server settings, appended as a
    // whole line: text appended after it would otherwise join its line.
    static constexpr const char* NEXT_MAP_LINE = "nextMap\n";
    // The line that closes each start-up, map and shutdown banner.
    static constexpr const char* BANNER_END = "--------------------------------------\n";

    zkGameLocal();
    ~zkGameLocal() override = default;

    void Init() override;
    void Shutdown() override;
    void SetLocalClientNum(int clientNum) override { localClientNum = clientNum; }
    const zkDict* SetClientUserInfo(int clientNum, const zkDict& info, bool isClient, bool canModify) override;
    const zkDict* GetClientUserInfo(int clientNum) override;
    void LimitUserInfoChanges() override { multiplayerGame.ThrottleUserInfo(); }
    void ApplyServerInfo(const zkDict& info) override;
    const zkDict& GetPersistentClientInfo(int clientNum) override;
    void SetPersistentClientInfo(int clientNum, const zkDict& info) override;
    void InitFromMap(const char* mapName, zkRenderWorld* renderWorld, zkSoundWorld* soundWorld, bool isServer,
                     bool isClient, int randomSeed) override;
    bool InitFromSaveGame(const char* mapName, zkRenderWorld* renderWorld, zkSoundWorld* soundWorld,
                          zkFile* file) override;
    void WriteSaveGame(zkFile* file) override;
    void MapShutdown() override;
    void PrecacheDictMedia(const zkDict* dict) override;
    void SpawnPlayer(int clientNum) override;
    gameFrameResult_t RunFrame(const userCommand_t* clientCmds) override;
    bool Draw(int) override { return true; }
    int HandleEscape(zkUserInterface** gui) override;
    zkUserInterface* StartMenu() override;
    const char* HandleGuiCommands(const char* menuCommand) override;
    int ServerAdmitClient(int clientCount, const char* ip, const char* guid, const char* password,
                          char* reason) override;
    void ServerClientConnect(int clientNum, const char* guid) override;
    void ServerClientEnter(int clientNum) override;
    void ServerClientLeave(int clientNum) override;
    void ServerSendInitialState(int clientNum) override;
    void ServerWriteSnapshot(int clientNum, int sequence, zkBitMsg& msg, unsigned char* clientInPVS,
                             int numPVSClients) override;
    bool ServerApplySnapshot(int clientNum, int sequence) override { return AcknowledgeSnapshot(clientNum, sequence); }
    void ServerProcessReliableMessage(int clientNum, const zkBitMsg& msg) override;
    void ClientReadSnapshot(int clientNum, int sequence, int gameFrame, int gameTime, int dupeUsercmds,
                            int aheadOfServer, const zkBitMsg& msg) override;
    bool ClientApplySnapshot(int clientNum, int sequence) override { return AcknowledgeSnapshot(clientNum, sequence); }
    // Whether the local client's latest snapshot carried the entity (its bit in the snapshot's PVS).
    bool InLocalClientSnapshot(const zkEntity* ent) const;
    void ClientProcessReliableMessage(int clientNum, const zkBitMsg& msg) override;
    gameFrameResult_t ClientPrediction(int clientNum, const userCommand_t* clientCmds, int lastPredictFrame) override;
    void Slot33() override {}
    int GetTimeMs() const override { return time; }
    zkStr CopyTextArgument(const char* text) override;
    void WriteAnimMemoryReport(const zkStr& baseName) override;
    void GetClientStatsText(int clientNum, char* out, int size) override;
    void SetClientTeam(int clientNum, int team) override;
    bool ServerPakDownloadRequest(const char* ip, const char* guid, const char* paks, char* urls) override;
    bool IsLocalPlayerPossessed() override { return false; }
    int GetPlayTimeMs() override;
    void ResetPlayTime() override;

    // The game object's own operations, in slot order after the interface's.
    virtual void UpdateAuxDisplay() {}                                                                  // 43
    virtual bool QueueClientReliableMessage(int clientNum, const zkBitMsg& msg);                        // 44
    virtual void ProcessBufferedReliableMessages(int clientNum, const zkBitMsg& snapshotMsg);           // 45
    virtual void AlertAI(zkEntity* ent);                                                                // 46
    virtual void RadiusDamage(const zkVec3& origin, zkEntity* inflictor, zkEntity* attacker, zkEntity* ignoreDamage,
                              zkEntity* ignorePush, const char* damageDefName, float dmgPower);         // 47
    virtual void RadiusPush(const zkVec3& origin, float radius, float push, zkEntity* inflictor, zkEntity* ignore,
                            float inflictorScale, bool straightUp);                                     // 48
    virtual void ClearPlayerGuiFocus(zkUserInterface* gui);                                             // 49
    virtual void SpawnDeathWalkMap() {}                                                                 // 50
    virtual void SaveExtraState(zkSaveGame*) const {}                                                   // 51
    virtual void RestoreExtraState(zkRestoreGame*) {}                                                   // 52
    // True for a map entity that this game leaves out: in multiplayer, one marked "not_multiplayer".
    virtual bool ShouldSkipMapEntity(const zkDict& pairs);                                             // 53
    virtual void SpawnMapEntities();                                                                    // 54
    // Drops the pointers into objects that a failed load deleted again.
    virtual void ForgetRestoredObjects();                                                               // 55

    // Printf-style reports, cut to 1024 bytes (see GamePrint.cpp).
    void Printf(const char* fmt, ...) const ZK_PRINTF_FORMAT(2, 3);
    void DPrintf(const char* fmt, ...) const ZK_PRINTF_FORMAT(2, 3);
    void Warning(const char* fmt, ...) const ZK_PRINTF_FORMAT(2, 3);
    void DWarning(const char* fmt, ...) const ZK_PRINTF_FORMAT(2, 3);
    [[noreturn]] void Error(const char* fmt, ...) const ZK_PRINTF_FORMAT(2, 3);

    // Runs a script function as an animation frame command, on the frame-commands thread with ent as self.
    bool CallFrameCommand(zkEntity* ent, const zkScriptFunction* func);
    // The same for a function of the entity's script object, found by name; an unknown name is a game
    // error except on a test model.
    bool CallFrameCommandByName(zkEntity* ent, const char* funcName);
    // The articulated figures' debug drawing of a collision model, through the collision model manager.
    void CollisionModelDebugHook(int model, const zkVec3& origin, const zkMat3& axis, const zkVec3& viewOrigin,
                                 float radius);

    // Resets every field to its state before game start; pointers are forgotten, never deleted.
    void Clear();

    // --- registration and spawning ---
    void RegisterEntity(zkEntity* ent);
    void UnregisterEntity(zkEntity* ent);
    bool RemoveEntityFromHash(const char* name, zkEntity* ent);
    bool SpawnEntityDef(const zkDict& args, zkEntity** ent = nullptr, bool setDefaults = true,
                        bool clientSide = false);
    zkEntity* SpawnEntityType(const zkTypeRecord& type, const zkDict* args = nullptr);
    zkEntity* SpawnClientEntityType(const zkTypeRecord& type, const zkDict* args = nullptr);
    zkEntity* SpawnTypedEntity(const zkTypeRecord& type, const zkDict* args, bool clientEntity);
    void RegisterUniqueObject(zkClass* object);
    void UnregisterUniqueObject(zkClass* object);

    // --- map life cycle ---
    void MapRestart();
    void LoadMap(const char* mapName, int randomSeed);
    void InitScriptForMap();
    void MapPopulate();
    void MapClear(bool clearClients);
    void SpreadLocations();

    // --- players ---
    void RandomizeInitialSpawns();
    zkEntity* SelectInitialSpawnPoint(zkPlayer* player);
    // Takes a removed entity out of the spawn spots, so that no spawn picks it afterwards.
    void ForgetSpawnSpot(const zkEntity* ent);
    static int CompareSpawnSpotDistance(const zkSpawnSpot* a, const zkSpawnSpot* b);

    // --- save games (GameSaveGame.cpp) ---
    // Whether a save lists the entity: server slots only, never the test tools' entities.
    bool IsSavedEntity(const zkEntity* ent) const;

    // --- the frame ---
    void SetupPlayerPVS();
    // The entity whose areas make the player's PVS.
    zkEntity* PVSSourceFor(zkPlayer* player) const;
    void FreePlayerPVS();
    void SortActiveEntityList();
    void SortSnapshotEntityList();
    void UpdateGravity();
    void RunDebugInfo();
    void ShowTargets();

    // --- world queries ---
    zkEntity* FindEntity(const char* name) const;
    void AddEntityToHash(const char* name, zkEntity* ent);
    // The hash of an entity name: sum of byte * (119 + position).
    static int NameHash(const char* name);
    const zkDecl* FindEntityDef(const char* name, bool makeDefault = true) const;
    const zkDict* FindEntityDefDict(const char* name, bool makeDefault = true) const;
    int GetTargets(const zkDict& args, zkList<int>& list, const char* prefix) const;
    int GetSpawnId(const zkEntity* ent) const { return HandleOf(ent); }
    int EntitiesWithinRadius(const zkVec3& origin, float radius, zkEntity** list, int maxCount) const;
    // The entity of the class nearest to start whose bounds, grown by 16, the segment enters before its end.
    zkEntity* FindTraceEntity(const zkVec3& start, const zkVec3& end, const zkTypeRecord& type,
                              const zkEntity* skip) const;
    bool InPlayerPVS(zkEntity* ent) const;
    bool InPlayerAreasPVS(zkEntity* ent) const;
    void SetPortalState(int portal, int blockingBits);
    zkEntity* GetClientByNum(int num) const;
    // The entity in the slot the contact names (its bind master when bound); null for an empty slot.
    zkEntity* GetTraceEntity(const traceResult_t& trace) const;
    zkPlayer* GetLocalPlayer() const;
    // True without a requirement or for a non-player; otherwise whether the
    // player carries the item named by requiresItem, which is taken when removeItem is set.
    bool RequirementMet(zkEntity* activator, const zkStr& requiresItem, bool removeItem);
    bool IsLocalClientEntity(const zkEntity* ent) const;
    zkEntity* GetAlertEntity();
    bool CheatsOk(bool requirePlayer = true);
    zkLocationEntity* LocationForPoint(const zkVec3& point);
    zkAAS* GetAAS(int num) const;
    zkAAS* GetAAS(const char* name) const;
    void SetAASAreaState(const zkBounds& bounds, int areaContents, bool closed);
    int NumNavigationAreas() const { return navigationAreas.Num(); }
    zkGameState GetGameState() const { return gameState; }
    const zkVec3& GetGravity() const { return gravity; }
    // The world gravity normalised (left as it is when it has no length), kept in the game object.
    const zkVec3& GetGravityNormal();
    const zkStr& GetMapName() const { return mapFileName; }
    zkEntity* GetCamera() const { return activeCamera; }
    // Applied to every render entity and view; normally null.
    const zkMaterial* GetGlobalMaterial() const { return globalMaterial; }
    // The level's map file with its brushes and patches, parsed again when
    // map start dropped them; null without a map source (game/edit/GameEdit.cpp).
    zkMapFile* GetLevelMap();

    // --- cinematics and views ---
    void SetCamera(zkEntity* cam);
    void RemoveEntitiesForCinematic();
    bool SkipCinematic();
    void CalcFov(float baseFov, float& fovX, float& fovY) const;
    void SetSoundWorldMode(bool spiritMode);
    void SetSoundWorldFlag(bool dialog);

    // --- decals (GameDecals.cpp) ---
    // The angle is in radians; exactly 0 asks for a random one.
    void ProjectDecal(const zkVec3& origin, const zkVec3& dir, float depth, bool parallel, float size,
                      const char* material, float angle);
    void BloodSplat(const zkVec3& origin, const zkVec3& dir, float size, const char* material);
    // Sine and cosine of a decal angle by single-precision polynomials over the folded angle.
    static void DecalSinCos(float angle, float& sine, float& cosine);

    // --- precaching ---
    void CollectShakeSounds(const zkDict* dict);
    void WriteOggBatch();

    // --- network: messages, events, declaration remapping (game/net/GameMessages.cpp) ---
    void InitNetworkState();
    void ShutdownNetworkState();
    void ResetClientDeclRemap(int clientNum);
    int ServerRemapDecl(int clientNum, int declType, int index);
    // Makes one client that holds a player learn the server's declaration at that index, once.
    void ServerRemapDeclForClient(int clientNum, int declType, int index);
    int ClientRemapDecl(int declType, int index);
    void SaveEventForLateJoiners(const zkEntity* ent, int eventNumber, const zkBitMsg* params);
    void ServerDeliverEvents();
    void ClientDeliverEvents();
    void EventWarning(const netEntityEvent_t* event, const char* fmt, ...) const ZK_PRINTF_FORMAT(3, 4);
    void ServerSendChatMessage(int to, const char* name, const char* text);
    void ServerSendSpecialMessage(int kind, int to, const char* label, int argc, const char** argv);
    // Language-table text used as a format: at most one "%s" and no other conversion, else the text as it is.
    static zkStr FormatLanguageText(const char* format, const char* arg);

    // --- network: snapshots and prediction (game/net/GameSnapshot.cpp) ---
    bool AcknowledgeSnapshot(int clientNum, int sequence);
    void FreeSnapshotsBefore(int clientNum, int sequence);
    void FreeClientNetState(int clientNum);

    // --- network: clients and server info (game/net/GameClients.cpp, GameServerInfo.cpp) ---
    // Null for an empty argument, an unknown name or a number outside the clients.
    zkPlayer* FindClientByArgument(const zkCmdArgs& args);
    int GetNextClientNum(int after) const;
    static void SetDefaultUserInfo(zkDict& info, int slot);
    // Spawns an artificial player into the lowest free slot below "si_maxPlayers".
    void AddArtificialPlayer();
    // Whether the frame's developer step should add one: a real player in the
    // first "si_maxPlayers" slots, room left, and fewer artificial players
    // than g_artificialPlayerCount.
    bool ArtificialPlayerWanted() const;
    static void SplitPakList(zkList<zkStr>& out, const char* text);
    // Drops the bytes of a user-info name that would end or split a console line or a quoted argument.
    static zkStr CleanName(const char* name);
    void UpdateGameType();
    // The game type a "si_gameType" name selects (ignoring case), -1 for a name no type has.
    static int GameTypeForName(const char* name);
    void RestartMultiplayerMap();
    bool ServerInfoNeedsMapChange();
    bool RunMapCycle();

    // --- network diagnostics (game/net/GameNetDiagnostics.cpp) ---
    void ScrollLagometer(int aheadOfServer, int dupeUsercmds);
    void DrawSnapshotDebug(int clientNum);

    // Clears the space the entity's clip models take: whatever takes damage
    // there is telefragged (a player mid-teleport only learns its killer),
    // the rest is told it blocks a mover. catchTeleport spares the damage.
    void KillBox(zkEntity* ent, bool catchTeleport = false);
    // As above, touching what the contents mask names instead of the entity's clip mask.
    void KillBox(zkEntity* ent, int contentMask, bool catchTeleport);

    // The entity of a handle, or null once its slot was freed or reused.
    zkEntity* EntityForHandle(int handle) const;
    // The entity in the slot of an entity number a peer sent: null for a
    // number outside 0..MAX_GENTITIES - 1 (a message read past its end gives -1).
    zkEntity* EntityOfSentNumber(int number) const;
    // The handle of a registered entity (0 for null).
    int HandleOf(const zkEntity* ent) const;
    // Whether the slot's entity was spawned after the map's own entities. The
    // counter kept at the end of map loading is the next one given out, so the
    // first entity spawned in play holds it.
    bool SpawnedAfterPopulate(int entityNumber) const {
        return entitySpawnCounts[entityNumber] >= spawnCounterAtPopulate;
    }
    // One draw of the game's random generator (0 .. 0x7FFF).
    int RandomInt();
    // One draw as a fraction in [0, 1), in multiplayer too (unlike RandomFloat).
    float RandomFraction() { return static_cast<float>(RandomInt()) / RANDOM_RANGE; }
    // One draw as a value in [-1, 1).
    float RandomCentred() { return 2.0f * (RandomFraction() - 0.5f); }
    // The spawn count for the next registered entity; wraps past the handles' range.
    int NextSpawnCount();
    // Sets aside slots and spawn counts for the map's next `count` entities (see mapEntitySlot), and gives up the
    // rest of them when the map has spawned.
    void ReserveMapEntitySlots(int count);
    void EndMapEntitySlots();
    bool SpawnCountInUse(int count) const;
    bool SpawnCountsAheadOfCounter() const;

    static constexpr int PRINT_BUFFER_SIZE = 1024;
    static constexpr int GLOBAL_SHADER_PARAM_COUNT = 12;
    static constexpr float DEFAULT_CLIENT_SMOOTHING = 0.1f;
    // The script the game compiles at start-up and when the scripts are reloaded.
    static constexpr const char* MAIN_SCRIPT = "script/vesk_main.script";

    // Fields in their declaration order; network-state members join them
    // in their places with the work that uses them.

    // Server, client and player bookkeeping
    zkDict serverInfo;
    int numClients = 0;
    zkDict userInfo[MAX_CLIENTS];
    userCommand_t usercmds[MAX_CLIENTS] = {};
    zkDict persistentPlayerInfo[MAX_CLIENTS];

    // Entity table
    zkEntity* entities[ENTITY_SLOT_COUNT] = {};
    int entitySpawnCounts[ENTITY_SLOT_COUNT] = {};  // -1 when free
    int nextFreeEntitySlot = 0;
    // Every client-side slot below this one is taken, so the search for the
    // lowest free one starts here instead of at the first client slot.
    int nextFreeClientEntitySlot = CLIENT_ENTITY_BASE;
    int entitySlotsUsed = 0;
    // While a network game spawns its map's entities, each map entity takes
    // the next of these slots and spawn counts, and whatever a map entity's
    // spawn makes besides (what only a server makes, such as a placed
    // grenade's creature) takes slots and counts past all of them: a client
    // and the server then number the map alike. -1 outside that spawning.
    int mapEntitySlot = -1;
    int mapEntitySpawnCount = 0;
    // Set for the spawn of one map entity: its first registration is the map entity's own.
    bool mapEntityClaimPending = false;
    zkHashIndex entityNameHash;
    zkWorldspawn* worldEntity = nullptr;
    zkLinkList<zkEntity> spawnedList;
    zkLinkList<zkEntity> activeList;
    int pendingDeactivations = 0;
    bool sortActivePushers = false;
    bool sortActiveTeamMasters = false;
    bool sortSnapshotPushers = false;
    bool sortSnapshotTeamMasters = false;
    zkDict levelPersistentInfo;
    float globalShaderParams[GLOBAL_SHADER_PARAM_COUNT] = {};
    unsigned int random = 0;                         // seed = seed * 69069 + 1; a draw is seed & 0x7FFF

    // Scripts, clipping, visibility, multiplayer
    zkProgram program;
    zkThread* frameCommandsThread = nullptr;
    zkClip clip;
    zkPush push;                                     // moves what is in a mover's way; one list per team step
    zkPVS pvs;
    zkEntity* testModelEntity = nullptr;
    zkEntity* testFxEntity = nullptr;
    // The objects whose spawn is running, innermost last; an entry becomes
    // null when its entity is deleted before its spawn returns.
    zkList<zkClass*> spawningObjects;
    zkStr pendingSessionCommand;
    zkMultiplayerGame multiplayerGame;
    zkSmokeParticles* smokeParticles = nullptr;
    zkEditEntities* editEntities = nullptr;

    // Cinematics and time
    int cinematicSkipAllowedTime = 0;
    int cinematicEndTime = 0;
    int cinematicSkipLimitTime = 0;
    bool cinematicActive = false;
    bool cinematicSkipRequested = false;
    int frameNumber = 0;
    int previousTime = 0;
    int time = 0;
    int vacuumArea = -1;
    int gameType = 0;
    bool isMultiplayer = false;
    bool isServer = false;
    bool isClient = false;
    int localClientNum = 0;
    zkLinkList<zkEntity> snapshotList;
    int clientFrameTime = 0;
    // The newest game time reached: a network client's prediction reruns the frames since an
    // older snapshot at their older times, and this never winds back with them.
    int RealClientTime() const { return time > clientFrameTime ? time : clientFrameTime; }
    bool isNewClientFrame = true;
    float clientSmoothingFactor = DEFAULT_CLIENT_SMOOTHING;
    int entityDefIndexBits = 0;
    int lastGuiEntity = 0;
    int lastGuiIndex = 0;
    int multiplayerRandomSeed = 0;
    bool coopMode = false;
    bool appendDeathWalkMap = false;
    zkMapFile* deathWalkMapFile = nullptr;
    zkList<zkClass*> registeredObjects;
    bool auxDisplayPresent = false;
    bool auxDisplayAmmoPage = false;
    int auxDisplayButtons = 0;
    int auxDisplayNextTime = 0;
    zkStr mapFileName;
    zkMapFile* mapFile = nullptr;
    bool spareFlag1 = false;
    wqDDAManager* difficultyManager = nullptr;
    wqReactionHandler* reactionHandler = nullptr;
    int spawnCounter = INITIAL_SPAWN_COUNT;
    int spawnCounterAtPopulate = 0;
    // Set once the counter ran past the handles' range and started again:
    // from then on a count is handed out only when no live entity holds it.
    bool spawnCounterWrapped = false;
    zkLocationEntity** areaLocations = nullptr;
    int numAreaLocations = 0;                        // entries of areaLocations
    zkEntity* activeCamera = nullptr;
    const zkMaterial* globalMaterial = nullptr;
    zkList<zkAAS*> navigationAreas;
    zkList<zkStr> navigationTypeNames;
    int alertEntity = 0;
    int alertExpireTime = 0;
    zkDict pendingSpawnArgs;
    pvsHandle_t playerPVS;
    pvsHandle_t playerAreasPVS;
    zkVec3 gravity;
    zkVec3 gravityNormal = vec3Zero;  // GetGravityNormal's answer
    zkGameState gameState = GS_UNINITIALIZED;
    bool spareFlag2 = false;
    int nextGibTime = 0;
    int nextWoundFxTime = 0;

    // Network state
    zkSpawnSpot spawnSpots[MAX_SPAWN_SPOTS];
    int numSpawnSpots = 0;
    zkEntity* initialSpots[MAX_SPAWN_SPOTS] = {};
    int numInitialSpots = 0;
    int currentInitialSpot = 0;
    zkDict newInfo;
    zkList<zkStr> shakeSounds;
    // Slots the network layer gave to a client, from its connect to its leave. The client's player
    // is spawned only when it enters, after its map load: until then the slot's entity is empty,
    // yet an artificial player must not take it, or the entering client would delete it.
    bool clientConnected[MAX_CLIENTS] = {};

    // Reliable traffic, entity events and the acknowledged snapshot state
    zkList<int> clientDeclRemap[MAX_CLIENTS][MAX_DECL_TYPES];
    zkMsgQueue clientMessageQueues[MAX_CLIENTS];
    zkNetEventQueue eventQueue;
    zkNetEventQueue savedEventQueue;
    // Events a client sent about its own entities, one queue per client so
    // that no client's timing removes another's events.
    zkNetEventQueue clientEventQueues[MAX_CLIENTS];
    entityNetState_t* clientEntityStates[MAX_CLIENTS][MAX_GENTITIES] = {};
    int clientPVS[MAX_CLIENTS][ENTITY_PVS_WORDS] = {};
    clientSnapshot_t* clientSnapshots[MAX_CLIENTS] = {};
    zkBlockAlloc<entityNetState_t, 256> entityStateAllocator;
    zkBlockAlloc<clientSnapshot_t, 64> snapshotAllocator;
    static constexpr int LAGO_SIZE = 64;
    unsigned char lagometer[LAGO_SIZE][LAGO_SIZE][4] = {};

    // Play time
    int playTimeAccumulated = 0;
    int playTimeStart = -1;                          // -1: stopped

protected:
    // The frame's thinking walk, timed per entity when timing cvars ask for it.
    int RunThinkers();
    int RunThinkersTimed();
    void RemoveDeactivated();
    void FillLogStats(gameFrameResult_t& result, const zkPlayer* player) const;
    // The location of every area, written when g_printlocations is set.
    void WriteLocationFile() const;
    void FreeAreaLocations();

private:
    void SpawnOrDelete(zkClass* obj);

    // Points the save streams at the sound world, the clip system's trace-model cache and the entity presenter.
    static void InstallSaveGameWorld(zkSoundWorld* soundWorld);
    void ListSavedObjects(zkSaveGame& savefile);
    // The active list keeps only entities with saved work: one active for a
    // pending present, or waiting to leave the list, would be active again
    // after every load (each restored entity presents), so a save taken
    // right after a load would differ from the one loaded.
    enum class SavedListMembers { ALL, THINKING };
    void WriteEntityList(zkSaveGame& savefile, const zkLinkList<zkEntity>& list, zkLinkList<zkEntity> zkEntity::*node,
                         SavedListMembers members) const;
    void ReadDeathWalkMap(zkRestoreGame& savefile);
    void RestoreGameState(zkRestoreGame& savefile, const char* mapName);
    void PrecacheMapMedia();
    void RestoreEntitySlots(zkRestoreGame& savefile);
    void RestoreSlotCounters(zkRestoreGame& savefile);
    void ReadEntityList(zkRestoreGame& savefile, zkLinkList<zkEntity>& list, zkLinkList<zkEntity> zkEntity::*node);
    void RestoreAreaLocations(zkRestoreGame& savefile);
};

// The game's own additions to the game object.
class wqGameLocal : public zkGameLocal {
public:
    wqGameLocal();

    void Init() override;
    void InitFromMap(const char* mapName, zkRenderWorld* renderWorld, zkSoundWorld* soundWorld, bool isServer,
                     bool isClient, int randomSeed) override;
    void MapShutdown() override;
    void PrecacheDictMedia(const zkDict* dict) override;
    gameFrameResult_t RunFrame(const userCommand_t* clientCmds) override;
    bool Draw(int clientNum) override;
    bool IsLocalPlayerPossessed() override;
    void UpdateAuxDisplay() override;
    void AlertAI(zkEntity* ent) override;
    // An actor becomes the alert entity; monsters hear it within the radius (0: their own range).
    void AlertAI(zkEntity* ent, float radius);
    void SpawnDeathWalkMap() override;
    bool ShouldSkipMapEntity(const zkDict& pairs) override;
    void SpawnMapEntities() override;
    void RadiusDamage(const zkVec3& origin, zkEntity* inflictor, zkEntity* attacker, zkEntity* ignoreDamage,
                      zkEntity* ignorePush, const char* damageDefName, float dmgPower) override;
    void RadiusPush(const zkVec3& origin, float radius, float push, zkEntity* inflictor, zkEntity* ignore,
                    float inflictorScale, bool straightUp) override;
    void SaveExtraState(zkSaveGame* savefile) const override;
    void RestoreExtraState(zkRestoreGame* savefile) override;
    void ForgetRestoredObjects() override;

    void UnregisterEntity(zkEntity* ent);
    // Spawns an entity definition for effects and script-driven code; the
    // client-side form marks it client-side on a network client.
    zkEntity* SpawnObject(const char* defName, zkDict* args = nullptr);
    zkEntity* SpawnClientObject(const char* defName, zkDict* args = nullptr);
    // SpawnObject of the definition the owner's key names; an empty key is an error naming owner and key.
    zkEntity* SpawnObjectOfKey(const zkEntity* owner, const char* key, zkDict* args = nullptr);
    void RegisterHawkTarget(zkEntity* target) { hawkTargets.Append(target); }
    // The next active entity of the class after the given one (from the start for null).
    zkEntity* NextActiveEntityOfType(const zkTypeRecord& type, zkEntity* after) const;
    // Frees the clip models (and their lists) built for the world entity: the death-walk clip model and the
    // inlined statics with their render entities.
    void ReleaseWorldClipModels();
    void FreeInlinedRenderEntities();
    float GetDDAValue() const;
    float GetTimeScale() const;

    // --- matter types and key tips (MatterTypes.cpp) ---
    // The entity's "matter" key, else its (skin-remapped) material's type; never 0 ("none" becomes "metal").
    int GetMatterType(const zkEntity* ent, const zkMaterial* material, const char* debugTag) const;
    int GetMatterTypeForTrace(const traceResult_t& trace, const char* debugTag) const;
    static const char* MatterName(int type);
    // "prefix_name" in a rotating temporary buffer.
    static const char* MatterKey(const char* prefix, int type);
    // The engine's key picture and caption for a binding; nothing for null.
    void GetKeyTip(const char* binding, zkStr& keyMaterial, zkStr& keyText, bool& wide) const;
    // Fills the GUI's key-tip state for the binding and the tip text (a
    // language-table key); "mtr_override" in the pending spawn arguments
    // names the key picture without asking the engine. True when a key
    // picture is known.
    bool SetGuiKeyTip(zkUserInterface* gui, const char* binding, const char* tipText, const char* topMaterial,
                      const char* namePrefix);
    // Runs the event at once, with source as its argument, on every live,
    // active and shown game monster whose bounds meet the box of the radius
    // around origin, the last spawned first. Nothing on a network client.
    void NotifyEntitiesNear(zkEntity* source, const zkVec3& origin, float radius, const zkEventDef* event);
    // A random fraction: one draw of the game's generator in [0, 1); in
    // multiplayer a draw of the per-tic seed in [-1, 1] instead.
    float RandomFloat();
    static constexpr int KEY_TIP_BUFFER_SIZE = 256;

    zkList<zkEntity*> hawkTargets;
    float alertValue = 0.0f;          // the value given with the last AI alert
    zkList<int> handEntities;         // entity handles of the players' hands
    zkClipModel* deathWalkClipModel = nullptr;
    zkVec3 gravityDirection = zkVec3(0.0f, 0.0f, -1.0f);  // normalised gravity, refreshed on demand
    zkEntity* sunCorona = nullptr;
    bool arenaMap = false;            // the map holds the arena marker entity
    zkList<zkClipModel*> inlinedClipModels;
    zkList<renderEntity_t*> inlinedRenderEntities;

private:
    // Whether something that blocks radius damage stands between start and end, other than the target.
    bool RadiusTraceBlocked(const zkVec3& start, const zkVec3& end, const zkEntity* target,
                            const zkEntity* ignore);
    zkEntity* SpawnObjectAs(const char* defName, zkDict* args, bool clientSide);
};

extern wqGameLocal gameLocal;

#endif
