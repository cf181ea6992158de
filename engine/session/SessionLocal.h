#ifndef ENGINE_SESSION_SESSIONLOCAL_H
#define ENGINE_SESSION_SESSIONLOCAL_H

// The engine's session object. One static instance lives for the whole run;
// its parts are split by job: the object and its frame (SessionLocal.cpp),
// the screen and loading screen (SessionScreen.cpp), map changes
// (SessionMapChange.cpp), menus and message boxes (SessionMenu.cpp), the
// intro, restart and notes menus (SessionOwnMenus.cpp) and save games
// (SessionSaveGame.cpp).
//
// The state fields are public: the session's parts, the commands and the
// tests read them directly.

#include <utility>
#include <vector>

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"
#include "engine/session/Session.h"
#include "renderer/RenderWorldRecords.h"
#include "engine/session/SessionPlatform.h"
#include "sound/SoundSystemLocal.h"

class zkCmdArgs;
class zkDemoFile;
class zkFile;
class zkListGUI;
class zkMaterial;
class zkRenderWorld;
class zkSoundWorld;
struct gameFrameResult_t;
struct renderDemoRecord_t;

// How a render demo plays: as fast as it can, timed (with the result in a
// message box) or timed and then quitting.
enum zkDemoTiming : int {
    DEMO_TIMING_OFF = 0,
    DEMO_TIMING_ON = 1,
    DEMO_TIMING_QUIT = 2,
};

class zkSessionLocal : public zkSession, public zkSubtitleDisplay {
public:
    static constexpr int TIC_LOG_SIZE = 216000;
    static constexpr int MAX_CATCHUP_TICS = 10;
    static constexpr int SETTLING_FRAMES = 10;
    // A save of this version ends in the checksum of zkSaveCheck; those of the
    // version before, the same but for that, still load.
    static constexpr int SAVE_GAME_VERSION = 115;
    static constexpr int SAVE_GAME_UNCHECKED_VERSION = 114;
    static constexpr int SAVE_GAME_OLD_VERSION = 1;
    static constexpr const char* SAVE_GAME_NAME = "Vesk";
    static constexpr int SAVE_NOTICE_MS = 3000;
    static constexpr int QUICK_LOAD_ARM_MS = 5000;
    static constexpr int MIN_FREE_SAVE_MB = 25;

    zkSessionLocal();
    ~zkSessionLocal() override;

    // --- zkSession, in slot order ---
    void Init() override;
    void Shutdown() override;
    void Stop() override;
    void UpdateScreen(bool outOfSequence) override;
    void UpdateLoadingProgress() override;
    void BeginLoadingProgress(int total) override;
    void AddLoadingProgress(int count) override;
    void FinishLoadingProgress() override;
    void Frame() override;
    bool IsMultiplayer() override;
    bool IsLoadingSaveGame() const override { return restoringSave; }
    bool IsMenuActive() const override { return activeMenu != nullptr || testGui != nullptr; }
    zkUserInterface* GetActiveMenu() override { return testGui != nullptr ? testGui : activeMenu; }
    // Shows the GUI over everything ("testGUI"); null takes it away.
    void SetTestGui(zkUserInterface* gui);
    bool ProcessEvent(const zkSysEvent* event) override;
    void StartMenu(bool playIntro) override;
    void SetGUI(zkUserInterface* gui, menuCommandHandler_t handler) override;
    void RunMenuEvents() override;
    const char* MessageBox(messageBoxType_t type, const char* message, const char* title, bool wait,
                           const char* fireCommand, const char* cancelCommand, bool network) override;
    void CloseMessageBox() override;
    void ShowDownloadProgress(zkBackgroundDownload* download, const char* title, int progressFrom,
                              int progressTo) override;
    void SelectActiveSoundWorld() override;
    void AddTimeHitch(int msec) override { pendingHitchMs += msec; }
    const char* GetCurrentMapName() override { return loadedMapPath.c_str(); }
    int GetSaveGameVersion() override { return saveVersion; }
    virtual void ExitMenu();

    // --- zkSubtitleDisplay ---
    void ShowSubtitles(const std::vector<zkStr>& lines) override;
    void ClearSubtitles() override;

    // --- object and frame ---
    void ResetSessionState();
    void EndCurrentGame();
    void RunOneTic();
    void MakeSoundWorldAudible(zkSoundWorld* world);
    int LocalViewClient();
    // Tests and tools hand the session their own clock and window.
    void SetPlatform(zkSessionPlatform* newPlatform) { platform = newPlatform; }
    // The clock handed to every GUI call: the tic number times 16.
    int FrameMsec() { return platform->TicNumber() * 16; }

    // --- screen ---
    void DrawSessionFrame();
    void DrawSplashScreen();
    void StartWipe(const char* materialName, bool hold);

    // --- map change ---
    // A failed change ends in the main menu with the error in a message box,
    // and the error goes on to the frame.
    void ExecuteMapChange(bool noFadeWipe);
    void RunMapChange(bool noFadeWipe);
    // Ends a load that raised the error: drops the save being restored and
    // shows the main menu with the message.
    void FailLoad(const char* message);
    // Raises the error for a load (or a demo) that cannot go on, ending as FailLoad does.
    [[noreturn]] void RaiseLoadError(const char* message);
    void ChangeToMap(const char* mapName);
    void BeginNewGame(const char* mapName, bool devmap);
    // A box over the main menu with the message, when no game is running.
    void ShowErrorOutsideGame(const char* message);
    void PrepareLoadingScreen(const char* mapName);
    zkStr LoadingMusicForMap(const char* mapName);
    void StoreMapLoadSize(const char* mapName, int bytesRead);
    static const char* GameTypeDisplayName(const char* gameType);
    static zkStr ServerLimitText(const zkDict& serverInfo);
    // The language text of the map's display name, or the map name without a mapDef.
    static zkStr MapDisplayName(const char* mapName);
    static zkStr AutoSaveTitle(const char* mapName);

    // --- menus and message boxes ---
    void DeliverMenuEvent(const zkSysEvent* event);
    const char* DispatchCommand(zkUserInterface* gui, const char* command, bool doIdle);
    void HandleMsgCommands(const char* command);
    // The session's clock and waits, for its console commands.
    zkSessionPlatform& Platform() { return *platform; }

    // --- intro, restart and notes menus ---
    void RunIntroCommand(const char* command);
    void RunRestartMenuCommand(const char* command);
    void RunNoteCommand(const char* command);

    // --- main-menu words and the menu lists (SessionMainMenu.cpp, SessionMenuLists.cpp) ---
    void RunMainMenuCommand(const char* command);
    // Takes the save-game word at position (and its argument) and moves past them; false when it is no save word.
    bool RunSaveGameCommand(const zkCmdArgs& words, int& position);
    void UpdateSaveGameList();
    // Save names with (name index, time stamp) pairs sorted newest first; the first folder wins a name clash.
    void CollectSaveGames(zkList<zkStr>& names, std::vector<std::pair<int, long long>>& times,
                          zkList<zkStr>* folders);
    static bool ReadSaveGameDescription(const char* name, const char* folder, zkStr& title, zkStr& description,
                                        zkStr& screenshot);
    static long long SaveGameFileTime(const char* name, const char* folder);
    static void DeleteSaveGameFile(const char* name, const char* folder, const char* extension);
    static zkStr SaveGamePath(const char* name, const char* extension);
    void UpdateModsList();
    void UpdateSkinState();
    void UpdateSoundMenuState(zkUserInterface* gui);
    void FillModelList(zkUserInterface* gui, int time);
    void FillMapList();
    void UpdateLevelshot();
    void UpdateMainMenuState();
    // The menu the words act on: the active menu, else the main menu.
    zkUserInterface* MenuOrMain() { return activeMenu != nullptr ? activeMenu : mainMenuGui; }

    // --- save games ---
    bool WriteSavedGame(const char* saveName, bool autosave);
    bool LoadSavedGame(const char* saveName, const char* gameDir);
    // Reads the header of the open restore file; false when it is no save of ours.
    // Refuses a save whose bytes are damaged before anything of the running
    // game is touched; true when it refused (and closed the restore file).
    bool RefuseDamagedSave(const zkStr& path);
    bool ReadSaveHeader(const zkStr& path, zkStr& mapName);
    void CloseRestoreFile();
    bool LoadQuickSave();
    void HideSaveNotice();
    static void SanitizeSaveName(zkStr& name);
    static zkFile* OpenSaveFileInGameDirs(const char* path, const char* gameDir, zkStr* foundDir);

    // --- render demos and frame capture ---
    void StartRecordingRenderDemo(const char* path);
    void StopRecordingRenderDemo();
    void StartPlayingRenderDemo(zkStr name);
    void EndRenderDemoPlayback();
    // False when the step met the end of the demo.
    bool PlayRenderDemoStep(bool singleFrameOnly);
    void ApplyToRenderWorld(const renderDemoRecord_t& record);
    void StartTimedDemo(const char* name, bool twice);
    void CompressRenderDemo(const char* scheme, const char* name);
    void StartFrameCapture(const char* name);
    // One frame's images; the frame calls it while capturing.
    void CaptureFrameStep();
    void FinishFrameCapture();

    // --- command demos ---
    void WriteCmdDemo(const char* path);
    void PlayCommandDemo(const char* name);
    // False when the file ends inside the spawn record.
    bool ReadSpawnInfo(zkFile* file);
    void TimeCommandDemo(const char* name);
    void ExitCommandDemo();

    // --- state ---
    // Init has run: until then (and after Shutdown) the screen shows only the console.
    bool initialized = false;
    zkRenderWorld* gameRenderWorld = nullptr;
    zkSoundWorld* gameSoundWorld = nullptr;
    zkSoundWorld* uiSoundWorld = nullptr;
    zkDemoFile* demoReader = nullptr;
    int demoFormatVersion = 0;
    int pendingHitchMs = 0;
    bool mapLoading = false;
    // "devmap" turned developer mode on: the next "map" turns it off again.
    // A developer mode set by the user stays.
    bool developerByDevMap = false;
    // A map change is running: menu words that would start another are ignored.
    bool changingMap = false;
    int expectedLoadBytes = 0;
    int lastProgressUpdate = 0;
    // No loading-screen refresh before this event-loop time: a refresh waits
    // at least as long as the last one took, so a slow screen never takes
    // more than half of a load, however often the loaders print.
    int nextProgressRedraw = 0;
    bool progressActive = false;
    int progressTotal = 0;
    int progressDone = 0;
    float progressBase = 0.0f;
    sessionSpawnInfo_t spawnInfo;
    zkStr loadedMapPath;
    bool gameRunning = false;
    int clientCount = 1;
    int logIndex = 0;
    bool drawingScreen = false;
    bool restoringSave = false;
    zkFile* restoreFile = nullptr;
    int saveVersion = 0;
    zkFile* commandDemoFile = nullptr;
    zkStr commandDemoPath;  // the demo being replayed, for the messages about it
    int frameTic = 0;
    int gameTic = 0;
    int demoTic = 0;
    bool resyncTics = false;
    bool capturingFrames = false;
    zkStr captureName;
    float captureClock = 0.0f;
    int captureFrame = 0;
    zkDemoTiming demoTiming = DEMO_TIMING_OFF;
    int demoTimingStart = 0;
    int demoFramesShown = 0;
    renderViewParms_t demoView{};

    zkUserInterface* activeMenu = nullptr;
    menuCommandHandler_t menuCommandHandler = nullptr;
    zkUserInterface* mainMenuGui = nullptr;
    zkUserInterface* restartGui = nullptr;
    zkUserInterface* loadingGui = nullptr;
    zkUserInterface* introGui = nullptr;
    zkUserInterface* gameOverGui = nullptr;
    zkUserInterface* testGui = nullptr;
    zkUserInterface* saveNoticeGui = nullptr;
    zkUserInterface* subtitleGui = nullptr;
    zkUserInterface* takeNotesGui = nullptr;
    zkUserInterface* messageBoxGui = nullptr;
    zkUserInterface* coveredMenuGui = nullptr;
    zkListGUI* mapListGui = nullptr;
    // What the menu lists show, indexed by the GUI's selections.
    zkList<zkStr> saveGameNames;
    zkList<zkStr> saveGameFolders;
    zkList<zkStr> modFolders;
    int saveNoticeUntil = 0;
    int quickLoadArmedUntil = 0;
    const zkMaterial* flatWhite = nullptr;
    const zkMaterial* fadeMaterial = nullptr;
    int fadeStartTic = 1;
    int fadeEndTic = 0;
    bool fadeHold = false;

    zkStr messageBoxReplies[2];
    bool messageBoxOpen = false;
    int messageBoxChoice = -1;
    bool messageBoxFirstFrame = false;

    ticLogEntry_t ticLog[TIC_LOG_SIZE];

protected:
    // The word handlers of the main menu and of the intro, restart and notes
    // menus; the menu commands fill them in.
    virtual void HandleMainMenuCommands(const char* command);
    virtual void HandleOwnMenuCommands(zkUserInterface* gui, const char* command);
    // The save-game words the menus share, offered each word of the restart
    // menu first: a word taken (with any argument it takes) moves `position`
    // past them; false when it is no save word.
    virtual bool OfferSaveGameWord(const zkCmdArgs& words, int& position);

private:
    // The game world's sound world, kept here and published to the GUI code
    // below the session (framework's gameSoundWorld), which plays in it.
    void SetGameSoundWorld(zkSoundWorld* world);
    void ApplyRenderDemoRecord(int& framesLeft);
    void WriteCaptureImage(const zkStr& name);
    void WriteRoqParameters();
    void LoadSessionGuis();
    void PinSessionGuis(bool pinned);
    // The tic this frame runs to, after waiting for it.
    void WaitForFrameTic();
    void CountTicsToRun();
    void RunSessionCommand(const gameFrameResult_t& result);
    void SetNoFade();
    void DrawBlack();
    void DrawFade();
    void DrawAngleGraph();
    bool DrawGameView();
    void DrawActiveMenu();
    void SetMessageBoxButtons(messageBoxType_t type);
    bool CanShowMessageBox();
    void UncoverMenu();
    void CoverActiveMenu();
    void RunFirstMessageBoxFrame(bool network);
    void SetDownloadMessage(const zkBackgroundDownload& download, int startMs, int from, int to);
    zkUserInterface* FindFallbackLoadingGui();
    void SetLoadingBackgroundPieces(zkUserInterface* gui, const char* image);
    void SetMultiplayerLoadingInfo(const char* gameType);
    zkStr LoadingServerAddress();
    void ComputeExpectedLoadBytes(const char* mapName, bool sameMap);
    void RunMinimumLoadingTime();
    void StartGameOnMap(const zkStr& mapPath);
    void CompleteLoadingBar();
    void SaveFromMenu(const zkCmdArgs& words, int& position);
    void ShowSaveGameInfo(const char* name, const char* folder);
    void RefreshSavesAfterChange();
    bool RefuseSave();
    bool WriteSaveFile(const zkStr& path);
    // The 320 x 240 picture of the game view the save-game menu shows.
    void WritePreview(const zkStr& path);
    bool WriteDescription(const char* saveName, const zkStr& path, bool autosave);
    void ShowSaveNotice();
    void RestartCurrentMap();
    void LoadAutosaveOrRestart();
    void LoadNewestSaveOrRestart();
    int ReadNoteCounter();
    void WriteNoteCounter(int counter);
    zkStr NoteMapFolder();
    // False when a person's name is not safe to put into a command.
    bool CollectNoteFolders(zkUserInterface* gui, std::vector<zkStr>& folders);

    zkSessionPlatform* platform;
    zkStr messageBoxResult;
};

// The session object, for the engine's commands and its tests.
extern zkSessionLocal sessionLocal;

#endif
