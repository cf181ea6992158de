// A game module for the binding tests: the engine's side binds it exactly as
// it will bind the game. Built in variants (see CMakeLists.txt): a good one,
// one answering another version, one without the export and one whose
// record holds no game object.

#include "framework/Common.h"
#include "framework/GameAPI.h"
#include "framework/Game.h"
#include "baselib/containers/Dict.h"
#include "baselib/text/Str.h"

namespace {

// The import record's 13 interface pointers.
constexpr int IMPORT_POINTER_COUNT = 13;

gameAPIImports_t imported{};

class zkFixtureGame : public zkGame {
public:
    void Init() override { Say("fixture game: Init\n"); }
    void Shutdown() override { Say("fixture game: Shutdown\n"); }

    // The binding tests call only Init and Shutdown; the other slots answer nothing.
    void SetLocalClientNum(int) override {}
    const zkDict* SetClientUserInfo(int, const zkDict&, bool, bool) override { return nullptr; }
    const zkDict* GetClientUserInfo(int) override { return nullptr; }
    void LimitUserInfoChanges() override {}
    void ApplyServerInfo(const zkDict&) override {}
    const zkDict& GetPersistentClientInfo(int) override {
        static const zkDict none;
        return none;
    }
    void SetPersistentClientInfo(int, const zkDict&) override {}
    void InitFromMap(const char*, zkRenderWorld*, zkSoundWorld*, bool, bool, int) override {}
    bool InitFromSaveGame(const char*, zkRenderWorld*, zkSoundWorld*, zkFile*) override { return false; }
    void WriteSaveGame(zkFile*) override {}
    void MapShutdown() override {}
    void PrecacheDictMedia(const zkDict*) override {}
    void SpawnPlayer(int) override {}
    gameFrameResult_t RunFrame(const userCommand_t*) override { return {}; }
    bool Draw(int) override { return false; }
    int HandleEscape(zkUserInterface**) override { return 1; }
    zkUserInterface* StartMenu() override { return nullptr; }
    const char* HandleGuiCommands(const char*) override { return nullptr; }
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
    zkStr CopyTextArgument(const char* text) override { return zkStr(text != nullptr ? text : ""); }
    void WriteAnimMemoryReport(const zkStr&) override {}
    void GetClientStatsText(int, char*, int) override {}
    void SetClientTeam(int, int) override {}
    bool ServerPakDownloadRequest(const char*, const char*, const char*, char*) override { return false; }
    bool IsLocalPlayerPossessed() override { return false; }
    int GetPlayTimeMs() override { return 0; }
    void ResetPlayTime() override {}

private:
    static void Say(const char* text) {
        if (imported.common != nullptr) {
            imported.common->Printf("%s", text);
        }
    }
};

class zkFixtureGameEdit : public zkGameEdit {};

[[maybe_unused]] zkFixtureGame fixtureGame;
zkFixtureGameEdit fixtureGameEdit;
#ifdef FIXTURE_WITHOUT_GAME
[[maybe_unused]] gameAPIExports_t exportRecord{FIXTURE_API_VERSION, nullptr, &fixtureGameEdit};
#else
[[maybe_unused]] gameAPIExports_t exportRecord{FIXTURE_API_VERSION, &fixtureGame, &fixtureGameEdit};
#endif

}  // namespace

#ifndef FIXTURE_WITHOUT_EXPORT
// Keeps the record and reports every import pointer, in record order, so the
// tests can compare them with the engine's objects.
extern "C" __attribute__((visibility("default"))) gameAPIExports_t* GetGameAPI(gameAPIImports_t* imports) {
    imported = *imports;
    imports->common->Printf("fixture import version %d\n", imports->version);
    void* const* pointers = reinterpret_cast<void* const*>(&imports->sys);
    for (int i = 0; i < IMPORT_POINTER_COUNT; i++) {
        imports->common->Printf("fixture import %d %p\n", i, pointers[i]);
    }
    return &exportRecord;
}
#endif
