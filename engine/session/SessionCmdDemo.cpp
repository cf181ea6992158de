// Command demos: the spawn record and the tic log written to a ".cdemo"
// file, and the replay that restarts the recorded map and feeds the game the
// very commands it received, tic by tic, comparing the game's hashes.
//
// The file: the server info, the user and persistent info of the 32 client
// slots (dictionaries in their file form), the 32 spawn commands (1024
// bytes), then one 36-byte tic record per logged tic up to the end of the
// file. Everything is little-endian, which is this machine's order, so the
// log is written in one block straight from the session's array.

#include <bit>
#include <cstring>

#include "baselib/core/TimeUnits.h"
#include "baselib/file/File.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "framework/input/UsercmdGen.h"
#include "engine/session/SessionLocal.h"
#include "engine/session/SessionText.h"

static_assert(std::endian::native == std::endian::little, "command demos store the tic log as it is in memory");

namespace {

constexpr int TICS_PER_MINUTE = NOMINAL_TICS_PER_SECOND * SECONDS_PER_MINUTE;

float SecondsBetween(int startMs, int endMs) {
    return static_cast<float>(endMs - startMs) * 0.001f;
}

}  // namespace

void zkSessionLocal::WriteCmdDemo(const char* path) {
    if (path == nullptr || path[0] == '\0') {
        common->Printf("zkSessionLocal::WriteCmdDemo: no name specified\n");
        return;
    }
    common->Printf("writing save data to %s\n", path);
    zkFile* file = fileSystem->OpenFileWrite(path, "fs_savepath");
    if (file == nullptr) {
        common->Printf("Couldn't open for writing %s\n", path);
        return;
    }
    spawnInfo.serverInfo.WriteToFileHandle(file);
    for (int i = 0; i < MAX_SESSION_CLIENTS; i++) {
        spawnInfo.clientUserInfo[i].WriteToFileHandle(file);
        spawnInfo.clientPersistentInfo[i].WriteToFileHandle(file);
    }
    file->Write(spawnInfo.spawnCommands, sizeof(spawnInfo.spawnCommands));
    // The log holds one record per tic for the one local client, so exactly
    // one client's records are written: a larger client count would read
    // past the end of the log.
    file->Write(ticLog, logIndex * static_cast<int>(sizeof(ticLogEntry_t)));
    fileSystem->CloseFile(file);
}

bool zkSessionLocal::ReadSpawnInfo(zkFile* file) {
    spawnInfo.serverInfo.ReadFromFileHandle(file);
    for (int i = 0; i < MAX_SESSION_CLIENTS; i++) {
        spawnInfo.clientUserInfo[i].ReadFromFileHandle(file);
        spawnInfo.clientPersistentInfo[i].ReadFromFileHandle(file);
    }
    std::memset(spawnInfo.spawnCommands, 0, sizeof(spawnInfo.spawnCommands));
    // The spawn commands close the header: a file that ends earlier lost
    // part of it, whatever the records before them read.
    const int size = static_cast<int>(sizeof(spawnInfo.spawnCommands));
    const bool whole = file->Read(spawnInfo.spawnCommands, size) == size;
    for (userCommand_t& command : spawnInfo.spawnCommands) {
        command.FromLittleEndian();
    }
    return whole;
}

void zkSessionLocal::PlayCommandDemo(const char* name) {
    Stop();
    zkStr path = zkStr("demos/") + name;
    if (zkStr::FindChar(path.c_str(), '.', 0) < 0) {
        path += ".cdemo";
    }
    commandDemoFile = fileSystem->OpenFileRead(path.c_str(), true, nullptr);
    if (commandDemoFile == nullptr) {
        common->Printf("Couldn't open %s\n", path.c_str());
        return;
    }
    commandDemoPath = path;
    loadingGui = FindFallbackLoadingGui();
    if (!ReadSpawnInfo(commandDemoFile)) {
        fileSystem->CloseFile(commandDemoFile);
        commandDemoFile = nullptr;
        RaiseLoadError(SessionFormat("command demo %s is damaged: its header ends early", path.c_str()).c_str());
    }
    // The map change ends the previous game, which closes the file.
    ExecuteMapChange(false);

    commandDemoFile = fileSystem->OpenFileRead(path.c_str(), true, nullptr);
    if (commandDemoFile == nullptr) {
        // The file went away during the load: play goes on with live input.
        common->Printf("Couldn't open %s\n", path.c_str());
        return;
    }
    // Reading the header again leaves the file at the first tic record; the
    // spawn record the map started from is the same.
    ReadSpawnInfo(commandDemoFile);
    RunOneTic();
}

void zkSessionLocal::TimeCommandDemo(const char* name) {
    PlayCommandDemo(name);
    SetNoFade();
    UpdateScreen(true);
    const int startMs = platform->Milliseconds();
    int minuteStartMs = startMs;
    int tics = 0;
    int minute = 0;
    while (commandDemoFile != nullptr) {
        RunOneTic();
        tics++;
        if (tics / TICS_PER_MINUTE != minute) {
            minute = tics / TICS_PER_MINUTE;
            const int now = platform->Milliseconds();
            common->Printf("minute %i took %3.1f seconds\n", minute, SecondsBetween(minuteStartMs, now));
            UpdateScreen(true);
            minuteStartMs = now;
        }
    }
    common->Printf("%i seconds of game, replayed in %5.1f seconds\n", tics / NOMINAL_TICS_PER_SECOND,
                   SecondsBetween(startMs, platform->Milliseconds()));
}

void zkSessionLocal::ExitCommandDemo() {
    if (commandDemoFile == nullptr) {
        common->Printf("not reading from a cmdDemo\n");
        return;
    }
    fileSystem->CloseFile(commandDemoFile);
    common->Printf("Command demo exited at logIndex %i\n", logIndex);
    commandDemoFile = nullptr;
}
