// The arcade minigame windows' save readers on untrusted bytes. The first
// byte chooses the window (bear-shoot, bust-out, SSD); the rest follows the
// base window's record of a window built in code, as the game's part of a
// saved GUI. Whatever the bytes, a record is either refused or restored
// into a game that saves again and restores again into a fresh window.

#include <cstdint>
#include <memory>
#include <string>

#include "baselib/file/File_Memory.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "engine/session/Session.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/NullSession.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/Window.h"
#include "ui/minigames/GameBearShootWindow.h"
#include "ui/minigames/GameBustOutWindow.h"
#include "ui/minigames/GameSSDWindow.h"

namespace {

// The base record is written in the current save version.
class CurrentSaveSession : public zkNullSession {
public:
    int GetSaveGameVersion() override { return 114; }
};

CurrentSaveSession saveSession;

std::unique_ptr<zkWindow> MakeGame(int kind, zkUserInterfaceLocal* gui) {
    switch (kind) {
        case 0:
            return std::make_unique<zkGameBearShootWindow>(nullptr, gui);
        case 1:
            return std::make_unique<zkGameBustOutWindow>(nullptr, gui);
        default:
            return std::make_unique<zkGameSSDWindow>(nullptr, gui);
    }
}

std::string Bytes(zkFile_Memory& file) {
    return std::string(file.GetDataPtr() != nullptr ? file.GetDataPtr() : "", static_cast<size_t>(file.Length()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    fuzz::ResetHost();
    common = &TestHost().common;
    declManager = &TestHost().declManager;
    session = &saveSession;
    SSD_ResetProgramState();
    zkUserInterfaceLocal gui;
    const int kind = data[0] % 3;

    // The base window's part, as a window built in code writes it.
    zkWindow plain(&gui);
    zkFile_Memory prefix("prefix");
    plain.WriteToSaveGame(&prefix);
    const std::string record = Bytes(prefix) + std::string(reinterpret_cast<const char*>(data + 1), size - 1);

    std::unique_ptr<zkWindow> game = MakeGame(kind, &gui);
    zkFile_Memory file("save", record.data(), static_cast<int>(record.size()));
    fuzz::RunRefusable([&] { game->ReadFromSaveGame(&file); });
    if (game->SaveReadFailed()) {
        return 0;
    }
    zkFile_Memory again("again");
    game->WriteToSaveGame(&again);
    const std::string saved = Bytes(again);
    std::unique_ptr<zkWindow> fresh = MakeGame(kind, &gui);
    zkFile_Memory replay("replay", saved.data(), static_cast<int>(saved.size()));
    fresh->ReadFromSaveGame(&replay);
    fuzz::FuzzCheck(!fresh->SaveReadFailed(), "a restored game's own save restores");
    fuzz::FuzzCheck(replay.Tell() == replay.Length(), "the restored record is read to its end");
    SSD_ResetProgramState();
    return 0;
}
