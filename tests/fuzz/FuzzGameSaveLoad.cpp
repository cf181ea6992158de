// Whole save games: the input is the game's part of a save file as another
// player's save might hold it, loaded on the fixture world through the game
// object's load. Whatever it holds, the load either runs the map or is
// refused; an accepted game saves, loads that save and saves the same bytes
// again, then plays a frame, spawns once and completes a name, which read
// what loading alone does not; afterwards a map shutdown leaves no game
// object alive and no entity slot filled.
//
// Input: the stream's bytes. A save of the fixture world written at start-up
// is a good seed: build with it in the corpus folder by running
// `fuzz_game_save_load -runs=0 corpus` once (the target writes
// corpus/fixture.save when the folder exists and the file does not).

#define FUZZ_OWN_START

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "baselib/file/File_Memory.h"
#include "framework/GameAPI.h"
#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "game/gamesys/SaveGame.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/game/GameBinding.h"
#include "tests/game/support/GameFakes.h"
#include "tests/game/support/PlayAfterLoad.h"

namespace {

FakeCmdSystem commands;
FakeDeclManager decls;
FakeCollisionModelManager collision;
FakeRenderWorld renderWorld;
FakeSoundWorld soundWorld;

std::string ReadFixture(const char* relativePath) {
    std::ifstream file(std::string(GAME_FIXTURE_DATA) + "/" + relativePath);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void AddFixtureFiles() {
    TestHost().fileSystem.AddFile("maps/tiny.map", ReadFixture("game/maps/tiny.map"));
    TestHost().fileSystem.AddFile(zkGameLocal::MAIN_SCRIPT, ReadFixture("game/script/vesk_main.script"));
    TestHost().fileSystem.AddFile("script/tolm_defs.script", ReadFixture("game/script/tolm_defs.script"));
}

void ShutdownMap() {
    if (gameLocal.GetMapName().Length() > 0) {
        gameLocal.MapShutdown();
    }
}

std::string SaveBytes() {
    zkFile_Memory file("save");
    gameLocal.WriteSaveGame(&file);
    return std::string(file.GetDataPtr(), file.Length());
}

// A loaded game loads its own save and then saves the same bytes again.
void CheckSaveRoundTrip() {
    const std::string first = SaveBytes();
    zkFile_Memory file("again", first.data(), static_cast<int>(first.size()));
    bool loaded = false;
    try {
        loaded = gameLocal.InitFromSaveGame("maps/tiny", &renderWorld, &soundWorld, &file);
    } catch (const zkException&) {
        loaded = false;
    }
    fuzz::FuzzCheck(loaded, "the game loads its own save");
    fuzz::FuzzCheck(SaveBytes() == first, "a loaded game saves the bytes it was loaded from");
}

// A save of the freshly started fixture world, for the corpus.
void WriteSeed() {
    std::ifstream existing("corpus/fixture.save");
    std::ifstream folder("corpus/.");
    if (existing.good() || !folder.good()) {
        return;
    }
    gameLocal.InitFromMap("maps/tiny", &renderWorld, &soundWorld, false, false, 0);
    const std::string seed = SaveBytes();
    std::ofstream("corpus/fixture.save", std::ios::binary).write(seed.data(), static_cast<std::streamsize>(seed.size()));
    ShutdownMap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Start();
    gameAPIImports_t imports{};
    imports.version = GAME_DLL_API_VERSION;
    imports.sys = &TestHost().sys;
    imports.common = &TestHost().common;
    imports.cmdSystem = &commands;
    imports.cvarSystem = &TestHost().cvarSystem;
    imports.fileSystem = &TestHost().fileSystem;
    imports.declManager = &decls;
    imports.collisionModelManager = &collision;
    GetGameAPI(&imports);
    decls.AddDefinitions(ReadFixture("game/def/test.def"));
    collision.models.insert("models/crate_clip");
    renderWorld.areaGroups = {0, 0, 1, 1};
    // The game starts the base library it shares with this program, as a module starts its own.
    zkLib::ShutDown();
    // The game's start compiles the scripts, so they are there before it.
    AddFixtureFiles();
    gameLocal.Init();
    WriteSeed();
    // What the game's start made is freed before the leak check at exit.
    std::atexit([] { gameLocal.Shutdown(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetHost();
    AddFixtureFiles();
    // The declarations record every name asked for and the worlds every call,
    // which no input reads: forget them, so memory stays flat over a long run.
    decls.lookups.clear();
    renderWorld.ForgetCalls();
    soundWorld.calls.clear();
    zkFile_Memory file("save", reinterpret_cast<const char*>(data), static_cast<int>(size));
    fuzz::RunRefusable([&] {
        if (gameLocal.InitFromSaveGame("maps/tiny", &renderWorld, &soundWorld, &file)) {
            CheckSaveRoundTrip();
            PlayAfterLoad();
        }
    });
    fuzz::RunRefusable(ShutdownMap);
    fuzz::FuzzCheck(zkClass::GetLiveObjects() == 0, "every restored object deleted once");
    for (int i = 0; i < ENTITY_SLOT_COUNT; i++) {
        fuzz::FuzzCheck(gameLocal.entities[i] == nullptr, "no entity slot left filled");
    }
    zkEvent::ClearEventList();
    saveGameWorld = {};
    return 0;
}
