/*
 * Stands in for everything a session talks to, so that a test can steer it through public fields
 * and read back what happened. Input goes in as flags, hooks, queued game commands and names of
 * maps that must fail; results come out as counters, lists and last values. The render system, the
 * sound system and the game also append to a string log they do not own, which lets a test check
 * the order of calls across them. Their log pointers start as null and must be set before the
 * first logging call.
 */
#ifndef TESTS_FRAMEWORK_SESSION_SESSIONDOUBLES_H
#define TESTS_FRAMEWORK_SESSION_SESSIONDOUBLES_H

// The session's doubles: a clock that moves only when the session waits, a
// stub game whose frames return scripted session commands, a recording
// render system whose worlds load scripted maps, and fake sound, console and
// command generator. Shared by the session's tests and its benchmark.

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/file/File.h"
#include "framework/Game.h"
#include "framework/console/Console.h"
#include "framework/input/UsercmdGen.h"
#include "engine/session/SessionLocal.h"
#include "renderer/world/RenderWorldLocal.h"
#include "sound/SoundSystem.h"
#include "tests/support/NullSoundWorld.h"
#include "tests/support/RecordingRenderSystem.h"

// The clock: tics move only when the session waits, by one tic (16 ms) per wait.
class FakeSessionPlatform : public zkSessionPlatform {
public:
    int TicNumber() override { return tic; }
    // The tic count and both clocks move together: three waits from the start give tic 3 and 1048
    // ms. No other method here advances them, so a loop that polls the tic number without waiting
    // would never end.
    void WaitForTic() override {
        waits++;
        tic++;
        ms += 16;
        eventMs += 16;
    }
    int Milliseconds() override { return ms; }
    // Kept apart from the other clock so that a test can set the two to different times; both
    // start at 1000 and advance by the same step.
    int EventMilliseconds() override { return eventMs; }
    void PumpEvents() override { pumps++; }
    void FlushEventQueue() override { flushes++; }
    void SetMouseGrab(bool grab) override { mouseGrab = grab; }
    bool IsWindowActive() override { return windowActive; }
    bool IsWindowVisible() override { return true; }
    bool IsToolActive() override { return toolActive; }
    // The flags count only while a tool is active: a test that sets toolFlags and leaves
    // toolActive false still gets 0.
    int ActiveToolFlags() override { return toolActive ? toolFlags : 0; }
    int FreeDiskMegabytes(const char*) override { return freeMegabytes; }
    void TrimWorkingSet() override {}
    void AddGameFrameTime(int) override {}
    void AddGameDrawTime(int) override {}
    // The front end and back end times share one int, so a value written through either pointer is
    // read through the other. The pointers are valid as long as this object lives.
    int* FrontEndTime() override { return &counter; }
    int* BackEndTime() override { return &counter; }
    // Records the arguments and writes no file, so a test checks the request and not an image.
    void TakeScreenshot(int width, int height, const char* fileName, int blends) override {
        screenshots.push_back({fileName, width, height, blends});
    }

    struct screenshot_t {
        std::string name;
        int width, height, blends;
    };
    std::vector<screenshot_t> screenshots;

    // Sleeps are recorded, not slept; the hook runs inside the sleep.
    void SleepMs(int msec) override {
        // Recorded before the hook runs, so the hook already finds its own sleep in the list. The
        // clocks do not move, however long the sleep.
        sleeps.push_back(msec);
        if (onSleep) {
            onSleep(msec);
        }
    }

    int tic = 0;
    int ms = 1000;
    int eventMs = 1000;
    int waits = 0;
    int pumps = 0;
    int flushes = 0;
    bool mouseGrab = false;
    bool windowActive = true;
    bool toolActive = false;
    int toolFlags = 0;
    int freeMegabytes = 1000;
    int counter = 0;
    std::vector<int> sleeps;
    std::function<void(int)> onSleep;
};

// A render world whose map loads succeed unless the test names the map.
class ScriptedRenderWorld : public zkRenderWorldLocal {
public:
    // The set is borrowed and must outlive the world. Because it is a pointer and not a copy, a
    // name added after the world was created still makes its next load fail.
    explicit ScriptedRenderWorld(std::set<std::string>* failing) : failingMaps(failing) {}
    // The load is noted even when it is refused, so a test can see the attempt. The base class is
    // not called, so no map file is read and a successful load leaves the world without map data.
    bool InitFromMap(const char* mapName) override {
        loads.emplace_back(mapName);
        return failingMaps->count(mapName) == 0;
    }
    std::vector<std::string> loads;
    std::set<std::string>* failingMaps;
};

// One drawn picture with the colour in force when it was drawn, because a later colour change must
// not alter what was recorded.
struct recordedPic_t {
    float x, y, w, h;
    const zkMaterial* material;
    std::array<float, 4> colour;
};

// Keeps the list of living worlds and the pictures of the current frame, and offers hooks for a
// test that has to act in the middle of a frame or while the demo pictures are written.
class SessionRenderSystem : public zkRecordingRenderSystem {
public:
    // The list only refers to the world; it lives until it is handed to FreeRenderWorld. Each
    // world gets the address of the same set of failing maps.
    zkRenderWorld* CreateRenderWorld() override {
        auto* world = new ScriptedRenderWorld(&failingMaps);
        worlds.push_back(world);
        return world;
    }
    void FreeRenderWorld(zkRenderWorld* world) override {
        // Taken out of the list before the delete, so the list never holds a pointer to a freed
        // world.
        worlds.erase(std::remove(worlds.begin(), worlds.end(), world), worlds.end());
        delete world;
    }
    void BeginFrame(int, int) override {
        frames++;
        // Cleared before the hook runs, so pics holds the latest frame only and a picture drawn by
        // the hook counts towards the new frame.
        pics.clear();
        if (onBeginFrame) {
            onBeginFrame();
        }
    }
    // Counted apart from the begun frames, so a frame left open shows as a difference, such as 3
    // begun and 2 ended.
    void EndFrame(int*, int*) override { endedFrames++; }
    void BeginLevelLoad() override { log->push_back("render BeginLevelLoad"); }
    void EndLevelLoad() override { log->push_back("render EndLevelLoad"); }
    // The four texture coordinates are dropped; position, size, material and current colour are
    // what a test can check.
    void DrawStretchPic(float x, float y, float w, float h, float, float, float, float,
                        const zkMaterial* material) override {
        pics.push_back({x, y, w, h, material, colour});
    }
    // Only the width is logged, so a crop to 256 reads "crop 256". With "uncrop" in the same log,
    // a test can see what happened between the two.
    void CropRenderSize(int w, int, bool, bool) override { log->push_back("crop " + std::to_string(w)); }
    void UnCrop() override { log->push_back("uncrop"); }
    void CaptureRenderToFile(const char* path, bool) override { captures.emplace_back(path); }
    void WriteDemoPics() override {
        if (onWriteDemoPics) {
            onWriteDemoPics();
        }
    }
    // Returns the oldest world that has not been freed, so at least one must exist. The cast holds
    // because CreateRenderWorld puts nothing but scripted worlds in the list.
    ScriptedRenderWorld* World() { return static_cast<ScriptedRenderWorld*>(worlds.front()); }

    std::vector<std::string>* log = nullptr;
    std::set<std::string> failingMaps;
    std::vector<zkRenderWorld*> worlds;
    std::vector<recordedPic_t> pics;
    std::vector<std::string> captures;
    std::function<void()> onBeginFrame;
    std::function<void()> onWriteDemoPics;
    int frames = 0;
    int endedFrames = 0;
};

class RecordingSoundWorld : public zkNullSoundWorld {
public:
    void ClearAllSoundEmitters() override { clears++; }
    void StopAllSounds() override { stops++; }
    // Name and channel go into two lists of equal length, so played[i] was started on channels[i].
    int PlayShaderDirectly(const char* name, int channel) override {
        played.emplace_back(name);
        channels.push_back(channel);
        return 0;
    }
    // A plain flag and not a count: after two pauses a single UnPause lets the world run again.
    void Pause() override { paused = true; }
    void UnPause() override { paused = false; }
    bool IsPaused() override { return paused; }
    bool paused = false;
    int clears = 0;
    int stops = 0;
    std::vector<std::string> played;
    std::vector<int> channels;
};

class FakeSoundSystem : public zkSoundSystem {
public:
    void Init() override {}
    void Shutdown() override {}
    // The system owns its worlds and hands out bare pointers. Each world lives on the heap, so the
    // pointers stay valid when the list grows.
    zkSoundWorld* AllocSoundWorld(zkRenderWorld*) override {
        worlds.push_back(std::make_unique<RecordingSoundWorld>());
        return worlds.back().get();
    }
    // The slot is emptied but kept, so the other worlds keep their index: after world 0 is freed,
    // World(1) is still the same world and World(0) returns null. A null argument matches only
    // slots that are already empty.
    void FreeSoundWorld(zkSoundWorld* world) override {
        for (auto& owned : worlds) {
            if (owned.get() == world) {
                owned.reset();
            }
        }
    }
    void SetPlayingSoundWorld(zkSoundWorld* world) override { playing = world; }
    zkSoundWorld* GetPlayingSoundWorld() override { return playing; }
    void Frame() override { frames++; }
    void SetMuteMusic(bool) override {}
    void SetMute(bool mute) override {
        muted = mute;
        // Logged on each call, also when the state does not change, so muting twice leaves two
        // entries. The secondary mute is not logged.
        log->push_back(mute ? "mute" : "unmute");
    }
    void SetSecondaryMute(bool mute) override { secondaryMuted = mute; }
    bool IsSecondaryMuted() override { return secondaryMuted; }
    bool IsMuted() override { return muted; }
    bool IsAnyMute() override { return muted || secondaryMuted; }
    void TouchAllEmitters() override {}
    void ResetWorldsAndSubtitles() override {}
    void FillScratchPool() override {}
    void ClearScratchPool() override {}
    int DefaultZeroQuery19() override { return 0; }
    void* GetOpenALDevice() override { return nullptr; }
    int IsEFXAvailable() override { return 0; }
    cinematicFrame_t ImageForTime(int, bool) override { return {}; }
    void BeginLevelLoad() override { log->push_back("sound BeginLevelLoad"); }
    void EndLevelLoad() override { log->push_back("sound EndLevelLoad"); }
    void EmptyHook25() override {}
    int FindOrAddNamedTable(const char*) override { return 0; }
    void BuildNamedTable(int, int, const char*, float, int) override {}
    subtitleLine_t* FindTableSubEntry(int, int) override { return nullptr; }
    subtitleTable_t* GetNamedTableEntry(int) override { return nullptr; }
    zkSoundWorld* GetSoundWorldById(int) override { return nullptr; }
    // The index is the order of allocation, counted from 0, and is not checked against the size of
    // the list.
    RecordingSoundWorld* World(int index) { return worlds[index].get(); }

    std::vector<std::string>* log = nullptr;
    std::vector<std::unique_ptr<RecordingSoundWorld>> worlds;
    zkSoundWorld* playing = nullptr;
    bool muted = false;
    bool secondaryMuted = false;
    int frames = 0;
};

class FakeConsole : public zkConsole {
public:
    void Init() override {}
    void Shutdown() override {}
    void LoadMaterials() override {}
    // The answer comes from takesEvents alone, whether or not the console is active, so a test
    // decides by itself if an event is used up. Events with forceAccept are counted apart from
    // that answer.
    bool ProcessEvent(const zkSysEvent*, bool forceAccept) override {
        forcedEvents += forceAccept ? 1 : 0;
        return takesEvents;
    }
    bool IsActive() const override { return active; }
    void ClearNotifyLines() override {}
    // Counts calls, not changes, so closing a console that is already closed adds one as well.
    void Close() override {
        active = false;
        closes++;
    }
    void Draw(bool) override { draws++; }
    void Print(const char*) override {}
    bool active = false;
    bool takesEvents = false;
    int closes = 0;
    int draws = 0;
    int forcedEvents = 0;
};

class FakeUsercmdGen : public zkUsercmdGen {
public:
    void Init() override {}
    void ResetForNewMap() override {}
    void Shutdown() override {}
    void ClearInputState() override {}
    void ClearViewAngles() override {}
    int SetInputBlocked(int, bool blocked) override {
        inputBlocked = blocked;
        return blocked ? 1 : 0;
    }
    userCommand_t TicCmd(int) override { return {}; }
    void SampleAsyncInput() override {}
    int GetActionCode(const char*) override { return -1; }
    int GetNumActions() override { return 0; }
    const char* GetActionName(int) override { return ""; }
    void GetMouseState(int*, int*, int*, bool*) override {}
    int GetActionState(int) override { return 0; }
    int GetKeyDown(int) override { return 0; }
    // Each command carries its running number as forward movement, 1 for the first and 2 for the
    // second, so a test can tell which one reached the game. The field is an int8_t, so the
    // numbers are distinct marks only up to 127. TicCmd returns a zeroed command and does not
    // count.
    userCommand_t BuildCurrentCmd() override {
        userCommand_t command{};
        command.forwardmove = static_cast<int8_t>(++built);
        return command;
    }
    // Keeps keys in the order they were queued, with true for a press and false for a release.
    void QueueKeyEvent(int key, bool down) override { queuedKeys.emplace_back(key, down); }
    bool inputBlocked = false;
    int built = 0;
    std::vector<std::pair<int, bool>> queuedKeys;
};

// A game whose frames hand back the session commands queued in `commands`
// (one per frame; empty when none is queued).
class StubGame : public zkGame {
public:
    void Init() override {}
    void Shutdown() override {}
    void SetLocalClientNum(int) override {}
    const zkDict* SetClientUserInfo(int, const zkDict&, bool, bool) override { return nullptr; }
    const zkDict* GetClientUserInfo(int) override { return nullptr; }
    void LimitUserInfoChanges() override {}
    void ApplyServerInfo(const zkDict&) override { log->push_back("game ApplyServerInfo"); }
    // Returns a reference into the array, so a caller that keeps it sees later changes. The client
    // number is used as an index without a check and must be below MAX_SESSION_CLIENTS.
    const zkDict& GetPersistentClientInfo(int clientNum) override { return persistent[clientNum]; }
    void SetPersistentClientInfo(int clientNum, const zkDict& info) override { persistent[clientNum] = info; }
    void InitFromMap(const char* mapName, zkRenderWorld* renderWorld, zkSoundWorld*, bool, bool, int) override {
        log->push_back(std::string("game InitFromMap ") + mapName);
        // The world is remembered until MapShutdown, so that RunFrame can use it as a running game
        // would.
        world = renderWorld;
    }
    // Covers three outcomes: an exception when restoreError is set, otherwise true or false from
    // restoreSucceeds. The world is set and the marker read before that choice, so a test finds
    // both even after a failed restore.
    bool InitFromSaveGame(const char* mapName, zkRenderWorld* renderWorld, zkSoundWorld*, zkFile* file) override {
        log->push_back(std::string("game InitFromSaveGame ") + mapName);
        world = renderWorld;
        zkStr marker;
        // Reads the string that WriteSaveGame wrote, so the file must stand exactly at the start
        // of the game's part; anything the session left unread before it would end up in the
        // marker.
        file->ReadString(marker);
        restoredMarker = marker.c_str();
        if (!restoreError.empty()) {
            throw zkException(restoreError.c_str());
        }
        return restoreSucceeds;
    }
    void WriteSaveGame(zkFile* file) override {
        // Thrown before anything is written, so a failed save holds nothing from the game.
        if (failWrite) {
            throw zkException("game state could not be written");
        }
        file->WriteString(marker.c_str());
    }
    void MapShutdown() override {
        log->push_back("game MapShutdown");
        // From here on RunFrame leaves the world alone, so the session may free it.
        world = nullptr;
    }
    void PrecacheDictMedia(const zkDict*) override {}
    // A spawned player is alive.
    void SpawnPlayer(int clientNum) override {
        log->push_back("game SpawnPlayer " + std::to_string(clientNum));
        persistent[clientNum].Set("health", "100");
    }
    gameFrameResult_t RunFrame(const userCommand_t* commands) override {
        // Counted first, so the first frame is number 1: its hash is 1, and a 3 in syncFrames
        // marks the third frame.
        frames++;
        // Only the first command of the array is kept, and the pointer must not be null.
        lastCommand = *commands;
        // A game that still runs uses its world every tic.
        if (world != nullptr) {
            // The result is not used; the call is there to touch the world, so a session that
            // freed it without MapShutdown would be using freed memory here.
            world->NumAreas();
        }
        gameFrameResult_t result{};
        result.consistencyHash = frames;
        // The parameter has the same name as the queue, so the member needs "this->". One entry is
        // taken per frame, and a frame without one returns the zeroed command text.
        if (!this->commands.empty()) {
            zkStr::Copynz(result.sessionCommand, this->commands.front().c_str(), sizeof(result.sessionCommand));
            this->commands.pop_front();
        }
        result.syncNextFrame = syncFrames.count(frames) != 0;
        return result;
    }
    bool Draw(int) override {
        // Counted before the throw, so a failed draw still shows up in the count.
        draws++;
        if (failDraw) {
            throw zkException("the view could not be drawn");
        }
        return drawsView;
    }
    // Writes the out pointer on each call, also when escapeGui is null, so the caller must pass a
    // valid address.
    int HandleEscape(zkUserInterface** gui) override {
        *gui = escapeGui;
        return escapeAnswer;
    }
    zkUserInterface* StartMenu() override { return nullptr; }
    // Gives the same answer to each command and stores only a pointer to it, so a string set by a
    // test has to stay alive while the session runs GUI commands.
    const char* HandleGuiCommands(const char* command) override {
        guiCommands.emplace_back(command);
        return guiAnswer;
    }
    int ServerAdmitClient(int, const char*, const char*, const char*, char*) override { return 0; }
    void ServerClientConnect(int, const char*) override {}
    void ServerClientEnter(int) override {}
    void ServerClientLeave(int) override {}
    void ServerSendInitialState(int) override {}
    void ServerWriteSnapshot(int, int, zkBitMsg&, unsigned char*, int) override {}
    bool ServerApplySnapshot(int, int) override { return false; }
    void ServerProcessReliableMessage(int, const zkBitMsg&) override {}
    void ClientReadSnapshot(int, int, int, int, int, int, const zkBitMsg&) override {}
    bool ClientApplySnapshot(int, int) override { return false; }
    void ClientProcessReliableMessage(int, const zkBitMsg&) override {}
    gameFrameResult_t ClientPrediction(int, const userCommand_t*, int) override { return {}; }
    void Slot33() override {}
    int GetTimeMs() const override { return 0; }
    zkStr CopyTextArgument(const char* text) override { return text; }
    void WriteAnimMemoryReport(const zkStr&) override {}
    // Ends the text at its first character so the caller reads an empty string and not old buffer
    // contents; the buffer needs room for one byte.
    void GetClientStatsText(int, char* out, int) override { out[0] = '\0'; }
    void SetClientTeam(int, int) override {}
    bool ServerPakDownloadRequest(const char*, const char*, const char*, char*) override { return false; }
    bool IsLocalPlayerPossessed() override { return false; }
    int GetPlayTimeMs() override { return 0; }
    void ResetPlayTime() override {}

    std::vector<std::string>* log = nullptr;
    std::deque<std::string> commands;
    std::set<int> syncFrames;
    zkDict persistent[MAX_SESSION_CLIENTS];
    zkRenderWorld* world = nullptr;
    userCommand_t lastCommand{};
    int frames = 0;
    int draws = 0;
    bool drawsView = true;
    int escapeAnswer = 1;
    zkUserInterface* escapeGui = nullptr;
    const char* guiAnswer = "";
    std::vector<std::string> guiCommands;
    // Written into the save and read back into restoredMarker. A test that changes it between
    // saves can tell which save was restored.
    std::string marker = "game state";
    std::string restoredMarker;
    bool failWrite = false;
    bool failDraw = false;
    bool restoreSucceeds = true;
    std::string restoreError;  // raised by the restore when set
};

#endif
