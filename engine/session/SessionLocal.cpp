// The session object: construction, start-up and shut-down, the frame with
// its tic counting, the per-tic game step, input routing, sound-world choice
// and subtitles.

#include "engine/session/SessionLocal.h"

#include <cstring>

#include "baselib/file/File.h"
#include "baselib/text/CmdArgs.h"
#include "baselib/text/LangDict.h"
#include "collision/CollisionDebug.h"
#include "framework/CVar.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/CommonLocal.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "framework/Game.h"
#include "framework/console/Console.h"
#include "sys/events/SysEvent.h"
#include "framework/input/KeyInput.h"
#include "framework/input/KeyNumbers.h"
#include "engine/session/SessionCVars.h"
#include "engine/session/SessionCommands.h"
#include "engine/session/SessionGuiNames.h"
#include "engine/session/SessionText.h"
#include "framework/common/AsyncTic.h"
#include "framework/AsyncNetwork.h"
#include "engine/network/ServerBrowser.h"
#include "framework/standins/GameSoundWorldStandin.h"
#include "renderer/RenderSystem.h"
#include "renderer/RenderWorld.h"
#include "sound/SoundSystem.h"
#include "sound/SoundWorld.h"
#include "ui/UserInterface.h"
#include "ui/UserInterfaceManagerLocal.h"

// Drives the session from start-up through its frames to shut-down. Frame waits for the platform's
// tic counter, CountTicsToRun turns the gap between gameTic and frameTic into work, and RunOneTic
// gives each tic a command from live input or a command demo, then acts on the word the game
// returns. ProcessEvent routes input on its own path to the console, a GUI, a menu or the key
// queue. The state shared by these paths is mainly gameRunning, mapLoading and activeMenu. Init
// has to run before Frame, and Shutdown releases resources before ResetSessionState forgets the
// pointers to them.
zkSessionLocal sessionLocal;
zkSession* session = &sessionLocal;

namespace {

// Counting K_JOY1 as the first button, adding 7 gives the eighth. ProcessEvent treats its press
// like Escape while no menu is open.
constexpr int JOY8_KEY = K_JOY1 + 7;

// For key events value holds the key and value2 the direction, 1 for down and 0 for up, so a
// release never matches.
bool IsPressOf(const zkSysEvent* event, int key) {
    return event->type == SE_KEY && event->value2 == 1 && event->value == key;
}

}  // namespace

// The session is a global object, so this runs during static initialisation. It may therefore only
// set values; work that needs the other engine systems waits for Init.
zkSessionLocal::zkSessionLocal() : platform(&EngineSessionPlatform()) {
    std::memset(spawnInfo.spawnCommands, 0, sizeof(spawnInfo.spawnCommands));
    std::memset(ticLog, 0, sizeof(ticLog));
    ResetSessionState();
}

zkSessionLocal::~zkSessionLocal() = default;

// Only overwrites members and frees nothing. Whatever the pointers own must be closed, freed or
// unpinned beforehand, as Shutdown does; calling this earlier would lose the last reference.
void zkSessionLocal::ResetSessionState() {
    drawingScreen = false;
    restoringSave = false;
    resyncTics = false;
    capturingFrames = false;
    gameRunning = false;
    mapLoading = false;
    progressActive = false;
    fadeHold = false;
    restoreFile = nullptr;
    commandDemoFile = nullptr;
    gameRenderWorld = nullptr;
    SetGameSoundWorld(nullptr);
    uiSoundWorld = nullptr;
    demoReader = nullptr;
    demoWriter = nullptr;
    activeMenu = nullptr;
    // The GUI manager frees every GUI when it shuts down after the session:
    // commands that run before the next Init (an engine reload executes the
    // configuration first) must find no menu rather than a freed one.
    testGui = nullptr;
    coveredMenuGui = nullptr;
    mainMenuGui = nullptr;
    restartGui = nullptr;
    loadingGui = nullptr;
    introGui = nullptr;
    gameOverGui = nullptr;
    saveNoticeGui = nullptr;
    subtitleGui = nullptr;
    takeNotesGui = nullptr;
    messageBoxGui = nullptr;
    saveVersion = 0;
    demoFormatVersion = 0;
    pendingHitchMs = 0;
    expectedLoadBytes = 0;
    lastProgressUpdate = 0;
    nextProgressRedraw = 0;
    progressTotal = 0;
    progressDone = 0;
    progressBase = 0.0f;
    saveNoticeUntil = 0;
    quickLoadArmedUntil = 0;
    demoTiming = DEMO_TIMING_OFF;
    loadedMapPath = "";
    captureName = "";
    SetNoFade();
    messageBoxReplies[0] = "";
    messageBoxReplies[1] = "";
    messageBoxOpen = false;
    messageBoxChoice = -1;
    messageBoxFirstFrame = false;
    saveGameNames.Clear();
    saveGameFolders.Clear();
    modFolders.Clear();
}

void zkSessionLocal::SetNoFade() {
    // A start after the end describes an empty span: no tic is both at least 1 and at most 0.
    fadeStartTic = 1;
    fadeEndTic = 0;
    fadeHold = false;
}

// The member and the global of the same name must stay equal, so changes go through here. The "::"
// is needed to reach the global, since the plain name means the member inside this class.
void zkSessionLocal::SetGameSoundWorld(zkSoundWorld* world) {
    gameSoundWorld = world;
    ::gameSoundWorld = world;
}

// The order matters: the render world comes first because both sound worlds are allocated for it,
// and the sound system is told of the two worlds only once they exist. The GUIs are loaded after
// that, and initialized is set last.
void zkSessionLocal::Init() {
    common->Printf("-------- Initializing Session --------\n");
    RegisterSessionCommands(this);
    cvarSystem->SetInteger("r_fullscreen", 0);
    cvarSystem->SetInteger("r_fullscreenDesktop", 0);
    cvarSystem->SetInteger("r_borderless", 0);

    gameRenderWorld = renderSystem->CreateRenderWorld();
    // The collision system's debug drawing shows in the game's view.
    cm_debugRenderWorld = gameRenderWorld;
    // Game and interface sounds have separate worlds, so a menu can be heard while the game's
    // sounds are held back. Both belong to the same render world.
    SetGameSoundWorld(soundSystem->AllocSoundWorld(gameRenderWorld));
    uiSoundWorld = soundSystem->AllocSoundWorld(gameRenderWorld);
    soundSystemLocal.SetSubtitleDisplay(this);
    soundSystemLocal.SetSessionSoundWorlds(gameSoundWorld, uiSoundWorld);

    LoadSessionGuis();

    saveNoticeUntil = 0;
    flatWhite = declManager->FindMaterial(sessionGui::WHITE_MATERIAL, true);
    activeMenu = nullptr;
    menuCommandHandler = nullptr;
    testGui = nullptr;
    initialized = true;
    common->Printf("session initialized\n");
    common->Printf("--------------------------------------\n");
}

void zkSessionLocal::LoadSessionGuis() {
    auto load = [](const char* name) { return userInterfaceManager->FindGui(name, true, false, true); };
    // Loaded first because the map list and the server browser are bound to it, and it also stands
    // in for a missing game-over GUI.
    mainMenuGui = load(sessionGui::MAIN_MENU);
    mapListGui = userInterfaceManager->AllocListGUI();
    mapListGui->Config(mainMenuGui, sessionGui::MAP_LIST);
    serverBrowser->GUIConfig(mainMenuGui, sessionGui::SERVER_LIST);
    restartGui = load(sessionGui::RESTART);
    // At least one byte is required, so an empty file is handled like a missing one. In that case
    // gameOverGui and mainMenuGui are the same object, which code comparing menus must keep in
    // mind.
    if (fileSystem->ReadFile(sessionGui::GAME_OVER, nullptr, nullptr) >= 1) {
        gameOverGui = load(sessionGui::GAME_OVER);
    } else {
        gameOverGui = mainMenuGui;
        common->DeveloperPrintf("Session: guis/gameover.gui not found, using main menu fallback.\n");
    }
    messageBoxGui = load(sessionGui::MESSAGE_BOX);
    takeNotesGui = load(sessionGui::TAKE_NOTES);
    introGui = load(sessionGui::INTRO);
    // CheckGui is asked before loading because this GUI may be absent. The pointer then stays
    // null, and the subtitle functions return early on it.
    subtitleGui = userInterfaceManager->CheckGui(sessionGui::SUBTITLES) ? load(sessionGui::SUBTITLES) : nullptr;
    saveNoticeGui = userInterfaceManager->CheckGui(sessionGui::SAVE_NOTICE) ? load(sessionGui::SAVE_NOTICE) : nullptr;
    // Level loads free every GUI the level did not ask for; these are held
    // by the session for the whole run.
    PinSessionGuis(true);

    if (subtitleGui != nullptr) {
        // All five alphas start at zero, although only three of them have a text, so nothing shows
        // before the first subtitle.
        for (int i = 1; i <= sessionGui::SUBTITLE_ALPHAS; i++) {
            subtitleGui->SetStateFloat(SessionFormat(sessionGui::SUBTITLE_ALPHA_FORMAT, i), 0.0f);
        }
    }
    if (saveNoticeGui != nullptr) {
        saveNoticeGui->SetStateInt(sessionGui::NOTICE_TYPE, 0);
        saveNoticeGui->StateChanged(FrameMsec(), false);
    }
}

// Held while shown: a level load frees every GUI nothing holds.
void zkSessionLocal::SetTestGui(zkUserInterface* gui) {
    // The old GUI is let go before the new one is held. Setting the same GUI again therefore still
    // ends with it held; the reverse order would release it.
    zkUserInterfaceManagerLocal::PinGui(testGui, false);
    testGui = gui;
    zkUserInterfaceManagerLocal::PinGui(testGui, true);
}

void zkSessionLocal::PinSessionGuis(bool pinned) {
    for (zkUserInterface* gui : {mainMenuGui, restartGui, gameOverGui, messageBoxGui, takeNotesGui, introGui,
                                 subtitleGui, saveNoticeGui}) {
        if (gui != nullptr) {
            zkUserInterfaceManagerLocal::PinGui(gui, pinned);
        }
    }
}

// Tears down in dependency order: an open capture is finished while the game and its worlds still
// exist, then the game stops, then the worlds go.
void zkSessionLocal::Shutdown() {
    if (capturingFrames) {
        FinishFrameCapture();
    }
    Stop();
    if (soundSystem != nullptr) {
        // The sound system must drop its references to both worlds and to this subtitle display
        // before the worlds are freed, or it would keep pointing at released memory.
        MakeSoundWorldAudible(nullptr);
        soundSystemLocal.SetSessionSoundWorlds(nullptr, nullptr);
        soundSystemLocal.SetSubtitleDisplay(nullptr);
        soundSystem->FreeSoundWorld(gameSoundWorld);
        soundSystem->FreeSoundWorld(uiSoundWorld);
    }
    SetGameSoundWorld(nullptr);
    uiSoundWorld = nullptr;
    if (gameRenderWorld != nullptr) {
        // The collision debug drawing shares this world, so its pointer is cleared before the
        // world is freed.
        cm_debugRenderWorld = nullptr;
        renderSystem->FreeRenderWorld(gameRenderWorld);
        gameRenderWorld = nullptr;
    }
    spawnInfo.serverInfo.Clear();
    spawnInfo.syncCvars.Clear();
    for (int i = 0; i < MAX_SESSION_CLIENTS; i++) {
        spawnInfo.clientUserInfo[i].Clear();
        spawnInfo.clientPersistentInfo[i].Clear();
    }
    if (mapListGui != nullptr) {
        mapListGui->Shutdown();
        userInterfaceManager->FreeListGUI(mapListGui);
        mapListGui = nullptr;
    }
    // Has to come before ResetSessionState, which nulls the GUI pointers; afterwards there would
    // be nothing left to unpin.
    PinSessionGuis(false);
    initialized = false;
    ResetSessionState();
}

// Ends the game, the network roles, the sounds and any open menu, but keeps the worlds and the
// loaded GUIs, so another map can start without a new Init. It is also used in the middle of a
// tic, after which RunOneTic must return.
void zkSessionLocal::Stop() {
    SetNoFade();
    EndCurrentGame();
    if (asyncNetwork->IsClientActive()) {
        asyncNetwork->ShutdownClient();
    }
    asyncNetwork->KillServer();
    if (gameSoundWorld != nullptr) {
        gameSoundWorld->StopAllSounds();
    }
    drawingScreen = false;
    mapLoading = false;
    CloseRestoreFile();
    SetGUI(nullptr, nullptr);
}

// Closes what depends on the running map: render demo playback, the map itself, the command demo
// and a recording. Clearing gameRunning also ends the tic loop in Frame.
void zkSessionLocal::EndCurrentGame() {
    EndRenderDemoPlayback();
    if (game != nullptr) {
        game->MapShutdown();
    }
    if (commandDemoFile != nullptr) {
        fileSystem->CloseFile(commandDemoFile);
        commandDemoFile = nullptr;
    }
    if (demoWriter != nullptr) {
        StopRecordingRenderDemo();
    }
    gameRunning = false;
}

bool zkSessionLocal::IsMultiplayer() {
    return asyncNetwork->IsServerActive() || asyncNetwork->IsClientActive();
}

int zkSessionLocal::LocalViewClient() {
    return asyncNetwork->LocalViewClient();
}

// ---------------------------------------------------------------- frame

void zkSessionLocal::Frame() {
    // A mute left over from a demo or a load would silence normal play. The condition leaves out
    // loading, both kinds of render demo work and demo timing, where a mute may be intended.
    if (gameRunning && !mapLoading && demoReader == nullptr && demoWriter == nullptr && demoTiming == DEMO_TIMING_OFF &&
        soundSystem->IsMuted()) {
        soundSystem->SetMute(false);
        common->DeveloperPrintf("Session: restored gameplay audio from stale mute state.\n");
    }
    // Chosen before the sound system's frame, so a menu opened or closed since the last frame is
    // already heard in the right world.
    SelectActiveSoundWorld();
    soundSystem->Frame();

    if ((platform->ActiveToolFlags() & (TOOL_FLAG_EDITOR | TOOL_FLAG_GUIEDITOR)) != 0) {
        return;
    }
    // A tool's window needs the pointer, whatever flags the tool started with.
    platform->SetMouseGrab(!console->IsActive() && !platform->IsToolActive());
    if (capturingFrames) {
        CaptureFrameStep();
    }

    WaitForFrameTic();
    RunMenuEvents();
    if (demoReader != nullptr) {
        PlayRenderDemoStep(false);
        return;
    }

    if (!gameRunning || IsMenuActive()) {
        if (!cvarSystem->GetBool("com_asyncInput")) {
            // The result is dropped: no tic will use it, because the game is absent or paused.
            // With asynchronous input the commands are not built here.
            usercmdGen->BuildCurrentCmd();
        }
    }
    if (!gameRunning) {
        return;
    }
    // The intro covers the loading and is closed by the session itself as soon as the map is
    // ready, so the game below can run.
    if (activeMenu != nullptr && activeMenu == introGui && !mapLoading) {
        ExitMenu();
    }
    if (IsMenuActive()) {
        // The game stands still and catches nothing up when the menu closes.
        gameTic = frameTic;
        return;
    }
    // The loop below is for local games only; a server or client does not advance its game from
    // here.
    if (IsMultiplayer()) {
        return;
    }
    // Changed user settings are handed to the local player, client 0, before the tics run.
    // Clearing the flag makes each change go out once rather than every frame.
    if (game != nullptr && (cvarSystem->GetModifiedFlags() & CVAR_USERINFO) != 0) {
        spawnInfo.clientUserInfo[0] = *cvarSystem->GetFlaggedAsDict(CVAR_USERINFO);
        game->SetClientUserInfo(0, spawnInfo.clientUserInfo[0], false, true);
        cvarSystem->ClearModifiedFlags(CVAR_USERINFO);
    }
    CountTicsToRun();
    // gameTic rises by one in each pass. The loop also ends early when a tic stops the game or
    // asks for a resync, since the remaining backlog is then no longer wanted.
    while (gameTic < frameTic && gameRunning && !resyncTics) {
        RunOneTic();
    }
}

void zkSessionLocal::WaitForFrameTic() {
    const int now = platform->TicNumber();
    // The counter can lie behind the last frame's value, for example after a restart. With
    // frameTic at 500 and the counter at 10, the wait below would otherwise last until tic 501.
    if (now < frameTic) {
        frameTic = now;
    }
    // By default a frame waits for at least one new tic. The later settings replace this value,
    // and the last one that applies wins.
    int minTic = frameTic + 1;
    if (com_minTics.GetInteger() > 1) {
        // Measured from the game's tic, not the last frame's: with gameTic 100 and com_minTics 3,
        // the frame waits for tic 103.
        minTic = gameTic + com_minTics.GetInteger();
    }
    if (demoReader != nullptr) {
        // A timed demo and the point where one frame has been shown do not wait at all. Normal
        // playback waits for two tics past demoTic.
        minTic = demoTiming != DEMO_TIMING_OFF || demoFramesShown == 1 ? frameTic : demoTic + 2;
    } else if (demoWriter != nullptr) {
        // Recording needs two tics per frame, the number CountTicsToRun insists on.
        minTic = gameTic + 2;
    }
    // A fixed tic count gives up real-time pacing, so the frame does not wait.
    if (com_fixedTic.GetInteger() != 0) {
        minTic = frameTic;
    }
    frameTic = platform->TicNumber();
    while (frameTic < minTic) {
        platform->WaitForTic();
        frameTic = platform->TicNumber();
    }
}

// Decides the backlog by moving gameTic, since Frame runs one tic for each step up to frameTic.
// Later rules override earlier ones, and a resync overrides them all.
void zkSessionLocal::CountTicsToRun() {
    int toRun = frameTic - gameTic;
    if (pendingHitchMs != 0) {
        // Time lost in a hitch is skipped, not replayed: a hitch of five times USERCMD_MSEC moves
        // the game five tics ahead. Integer division drops the rest.
        const int skip = pendingHitchMs / USERCMD_MSEC;
        gameTic += skip;
        toRun -= skip;
        pendingHitchMs = 0;
    }
    // A longer backlog is cut to this limit. Without it, slow tics would create more backlog than
    // they clear and the game would never catch up.
    if (toRun > MAX_CATCHUP_TICS) {
        gameTic = frameTic - MAX_CATCHUP_TICS;
    }
    if (demoWriter != nullptr) {
        if (toRun < 2) {
            common->Error("zkSessionLocal::Frame: numCmdsToRun < fixedTic");
        }
        // Exactly two tics per recorded frame, however many have passed.
        gameTic = frameTic - 2;
    } else if (com_fixedTic.GetInteger() > 0) {
        // With frameTic 50 and com_fixedTic 3, gameTic becomes 47 and three tics run, whatever the
        // real time was.
        gameTic = frameTic - com_fixedTic.GetInteger();
    } else if (capturingFrames) {
        gameTic = frameTic - cvarSystem->GetInteger("com_aviDemoTics");
    }
    if (resyncTics) {
        // Leaves one tic to run. The flag is cleared first so that the loop in Frame can start;
        // the tic itself may set it again.
        gameTic = frameTic - 1;
        resyncTics = false;
    }
    if (com_showTics.GetBool()) {
        common->Printf("%i ", frameTic - gameTic);
    }
}

// Plays one tic: fetch the command, run the game, compare and log the result, then carry out the
// game's request. The request comes last because it may change the map or end the game.
void zkSessionLocal::RunOneTic() {
    userCommand_t command{};
    int recordedHash = 0;
    bool fromDemo = false;
    if (commandDemoFile != nullptr) {
        const int got = commandDemoFile->Read(&command, sizeof(command));
        // A record is a command followed by the hash the game gave when it was recorded. Both must
        // be read in full, and a read of zero bytes at a record's start is the normal end.
        const bool complete = got == sizeof(command) && commandDemoFile->ReadInt(recordedHash) == sizeof(recordedHash);
        if (complete) {
            // Demo files hold little-endian data, so the command is converted before use.
            command.FromLittleEndian();
            fromDemo = true;
        } else if (got != 0) {
            // A record cut short is damage, not the end of the demo.
            fileSystem->CloseFile(commandDemoFile);
            commandDemoFile = nullptr;
            RaiseLoadError(SessionFormat("command demo %s is damaged: its tic record %i is cut short",
                                         commandDemoPath.c_str(),
                                         logIndex)
                               .c_str());
        } else {
            common->Printf("Command demo completed at logIndex %i\n", logIndex);
            fileSystem->CloseFile(commandDemoFile);
            commandDemoFile = nullptr;
            if (capturingFrames) {
                // The game still holds the worlds and runs this very tic:
                // finish the capture and stop the game, but keep the
                // session's worlds and GUIs.
                FinishFrameCapture();
                Stop();
                return;
            }
        }
    }
    if (!fromDemo) {
        // The asynchronous command is looked up by the tic's number, so this must happen before
        // gameTic is raised.
        command = cvarSystem->GetBool("com_asyncInput") ? usercmdGen->TicCmd(gameTic) : usercmdGen->BuildCurrentCmd();
    }
    gameTic++;

    const int start = platform->Milliseconds();
    const gameFrameResult_t result = game->RunFrame(&command);
    platform->AddGameFrameTime(platform->Milliseconds() - start);

    // A different hash means the game no longer follows the recording. Later commands would act on
    // another state, so the replay stops here.
    if (fromDemo && recordedHash != result.consistencyHash) {
        common->Printf("Consistency failure on logIndex %i\n", logIndex);
        Stop();
        return;
    }
    // The log keeps the first TIC_LOG_SIZE tics. Once it is full logIndex stays put, and messages
    // that print it show that last value.
    if (logIndex < TIC_LOG_SIZE) {
        ticLog[logIndex].command = command;
        ticLog[logIndex].consistencyHash = result.consistencyHash;
        logIndex++;
    }
    resyncTics = result.syncNextFrame;
    if (result.sessionCommand[0] != '\0') {
        RunSessionCommand(result);
    }
}

// Carries out the word the game returned with its tic. An empty command never gets here, and an
// unknown word is ignored.
void zkSessionLocal::RunSessionCommand(const gameFrameResult_t& result) {
    char text[gameFrameResult_t::SESSION_COMMAND_SIZE];
    std::memcpy(text, result.sessionCommand, sizeof(text));
    // Ends the copy even if the game filled the whole buffer, so the tokenizer cannot read past
    // it.
    text[sizeof(text) - 1] = '\0';
    zkCmdArgs args;
    args.TokenizeString(text, false);
    const char* word = args.Argv(0);
    if (SameWord(word, "map")) {
        // Each client's persistent data is fetched while the old map still runs, since the new map
        // starts from it. The devmap key is removed so that an earlier devmap does not carry over.
        for (int i = 0; i < clientCount; i++) {
            spawnInfo.clientPersistentInfo[i] = game->GetPersistentClientInfo(i);
        }
        spawnInfo.serverInfo.Delete("devmap");
        ChangeToMap(zkStr(args.Argv(1)).c_str());
    } else if (SameWord(word, "devmap")) {
        spawnInfo.serverInfo.Set("devmap", "1");
        ChangeToMap(zkStr(args.Argv(1)).c_str());
    } else if (SameWord(word, "died")) {
        // Ends the map much like EndCurrentGame but goes on to show the restart menu; unlike Stop,
        // it does not touch the network or the sounds.
        EndRenderDemoPlayback();
        game->MapShutdown();
        if (commandDemoFile != nullptr) {
            fileSystem->CloseFile(commandDemoFile);
            commandDemoFile = nullptr;
        }
        if (demoWriter != nullptr) {
            StopRecordingRenderDemo();
        }
        gameRunning = false;
        SetGUI(restartGui, nullptr);
        if (restartGui != nullptr) {
            restartGui->SetCursor(sessionGui::RESTART_CURSOR_X, sessionGui::RESTART_CURSOR_Y);
        }
    } else if (SameWord(word, "disconnect")) {
        // Buffered instead of called, with the recording ended ahead of the disconnect.
        cmdSystem->BufferCommandText(CMD_EXEC_INSERT, "stoprecording ; disconnect");
    } else if (SameWord(word, "endOfDemo")) {
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, "endOfDemo");
    }
}

// ---------------------------------------------------------------- input

// Each key event has one taker: the console, a GUI, a menu or the game. Only
// the game's presses reach the user commands; every release does, so a key
// held before the console or a menu opened does not stay down in the game.
bool zkSessionLocal::ProcessEvent(const zkSysEvent* event) {
    if (event->type == SE_KEY && event->value2 == 0) {
        usercmdGen->QueueKeyEvent(event->value, false);
    }
    // Applies only while no menu is open; an open menu receives its own Escape further down. The
    // console is closed first so it does not cover what appears.
    if (activeMenu == nullptr && (IsPressOf(event, K_ESCAPE) || IsPressOf(event, JOY8_KEY))) {
        console->Close();
        if (game != nullptr) {
            zkUserInterface* gui = nullptr;
            const int answer = game->HandleEscape(&gui);
            // An answer of 2 means the game supplied a GUI to show, 0 that it dealt with the key
            // itself, and any other value asks for the main menu.
            if (answer == 2) {
                SetGUI(gui, nullptr);
            } else if (answer != 0) {
                StartMenu(false);
            }
        } else {
            StartMenu(false);
        }
        return true;
    }
    if (console->ProcessEvent(event, false)) {
        return true;
    }
    if (testGui != nullptr) {
        if (IsPressOf(event, K_ESCAPE)) {
            SetTestGui(nullptr);
        } else {
            const char* command = testGui->HandleEvent(event, FrameMsec(), nullptr);
            if (command != nullptr && command[0] != '\0') {
                common->Printf("testGui event returned: '%s'\n", command);
            }
        }
        return true;
    }
    if (activeMenu != nullptr) {
        DeliverMenuEvent(event);
        return true;
    }
    if (gameRunning) {
        if (event->type == SE_KEY && event->value2 == 1) {
            // The press is queued for the user commands and also runs its binding, so movement
            // keys and bound console commands share one path.
            usercmdGen->QueueKeyEvent(event->value, true);
            keyInput->RunKeyBinding(event->value);
            return true;
        }
        // Releases and events other than keys are reported as not taken, although a release has
        // already been queued at the top.
        return false;
    }
    // With no game and no menu the console is offered the event again, this time with the flag
    // set, and the event counts as taken.
    console->ProcessEvent(event, true);
    return true;
}

// ---------------------------------------------------------------- sound

void zkSessionLocal::SelectActiveSoundWorld() {
    // No menu is none of the menus, even while one of them is not loaded
    // (the loading screen before the first load).
    const bool startMenu = activeMenu == mainMenuGui || activeMenu == introGui;
    // During play a message box leaves the game's world audible; only outside a game does it
    // switch to the interface's world.
    const bool boxOutOfGame = !gameRunning && (activeMenu == loadingGui || activeMenu == messageBoxGui);
    const bool menuWorld = mapLoading || (activeMenu != nullptr && (startMenu || boxOutOfGame));
    MakeSoundWorldAudible(menuWorld ? uiSoundWorld : gameSoundWorld);
}

void zkSessionLocal::MakeSoundWorldAudible(zkSoundWorld* world) {
    soundSystem->SetPlayingSoundWorld(world);
    // Evaluated on every call, so a change of window focus is followed by the next frame. It uses
    // the secondary mute and leaves the one Frame repairs alone.
    soundSystem->SetSecondaryMute(s_muteUnfocused.GetBool() && !platform->IsWindowActive());
}

void zkSessionLocal::ShowSubtitles(const std::vector<zkStr>& lines) {
    if (subtitleGui == nullptr) {
        return;
    }
    const int count = static_cast<int>(lines.size());
    for (int slot = sessionGui::SUBTITLE_TEXTS; slot >= 1; slot--) {
        const int line = count - 1 - (sessionGui::SUBTITLE_TEXTS - slot);
        const bool shown = line >= 0;
        const char* text = shown ? LangText(lines[line].c_str()) : "";
        subtitleGui->SetStateString(SessionFormat(sessionGui::SUBTITLE_TEXT_FORMAT, slot), text);
        subtitleGui->SetStateFloat(SessionFormat(sessionGui::SUBTITLE_ALPHA_FORMAT, slot), shown ? 1.0f : 0.0f);
    }
    // Game time is used when there is a game, otherwise the session's frame time.
    const int time = game != nullptr ? game->GetTimeMs() : FrameMsec();
    subtitleGui->StateChanged(time, false);
}

void zkSessionLocal::ClearSubtitles() {
    if (subtitleGui == nullptr) {
        return;
    }
    // Hides the lines by alpha alone; the texts stay in place until ShowSubtitles replaces them.
    for (int i = 1; i <= sessionGui::SUBTITLE_ALPHAS; i++) {
        subtitleGui->SetStateFloat(SessionFormat(sessionGui::SUBTITLE_ALPHA_FORMAT, i), 0.0f);
    }
}
