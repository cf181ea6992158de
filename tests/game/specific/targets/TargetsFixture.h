#ifndef TESTS_GAME_SPECIFIC_TARGETS_TARGETSFIXTURE_H
#define TESTS_GAME_SPECIFIC_TARGETS_TARGETSFIXTURE_H

// The tiny map with a game player in slot 0 (the hands' world: skeletal
// models "hand" with joints origin, body and head, and skins; the bound
// states for riders), recording targets, a HUD that keeps its states and a
// GUI manager that knows which GUI files exist.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/specific/hands/HandsFixture.h"
#include "tests/game/support/GuiManagerDouble.h"
#include "tests/game/support/HudDouble.h"
#include "tests/game/support/SaveBytes.h"

namespace targetstest {

// A HUD that also keeps its integer states and the times its state changed.
class SubtitleHud : public HudDouble {
public:
    std::map<std::string, int> ints;
    std::vector<int> changes;

    void SetStateInt(const char* key, int value) override { ints[key] = value; }
    void StateChanged(int time, bool) override { changes.push_back(time); }
};

// A GUI manager for which only the names listed exist as files.
class GuiFiles : public GuiManagerDouble {
public:
    std::set<std::string> files;

    bool CheckGui(const char* name) const override { return files.count(name) != 0; }
};

class TargetsTest : public handstest::HandsTest {
protected:
    using Keys = std::vector<std::pair<const char*, const char*>>;

    void SetUp() override {
        HandsTest::SetUp();
        mapLogicActivations.clear();
        // Rail rides and bind controllers take the player into its bound states.
        handstest::AddBoundStatesToCreatureScript();
        Begin();
        player->hud = &hud;
    }

    void TearDown() override {
        if (player != nullptr) {
            player->hud = nullptr;
            player->overlayGui = nullptr;
        }
        saveGameWorld = {};
        TestHost().common.languageDict = nullptr;
        HandsTest::TearDown();
    }

    template <class T>
    T* SpawnClass(const Keys& keys) {
        zkDict args;
        for (const auto& [key, value] : keys) {
            args.Set(key, value);
        }
        zkEntity* ent = gameLocal.SpawnEntityType(T::Type, &args);
        EXPECT_NE(ent, nullptr);
        return static_cast<T*>(ent);
    }

    RecordingTarget* SpawnTarget(const char* name, const Keys& extra = {}) {
        Keys keys = {{"name", name}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        return SpawnClass<RecordingTarget>(keys);
    }

    // Saves the game and loads it again; "" when it loads, else the load's error.
    // The HUD double has no name to be found by, so the loaded player comes
    // back without a HUD and is given the double again.
    std::string SaveAndLoad() {
        const std::string bytes = SaveGameBytes();
        const std::string error = LoadGameBytes("maps/tiny", &renderWorld, &soundWorld, bytes);
        zkEntity* slot = error.empty() ? gameLocal.entities[0] : nullptr;
        player = slot != nullptr && slot->IsType(wqPlayer::Type) ? static_cast<wqPlayer*>(slot) : nullptr;
        if (player != nullptr) {
            player->hud = &hud;
        }
        return error;
    }

    static void Activate(zkEntity* ent, zkEntity* activator = nullptr) { ent->ProcessEvent(&EV_Activate, activator); }

    void RunUntil(int time) {
        while (gameLocal.time < time) {
            Frame();
        }
    }

    static std::vector<std::string> WarningsSince(size_t mark) {
        const std::vector<std::string>& all = TestHost().common.warnings;
        return std::vector<std::string>(all.begin() + static_cast<long>(mark), all.end());
    }

    // The game error the call raises, "" when it raises none.
    template <class Call>
    static std::string GameError(Call call) {
        try {
            call();
        } catch (const zkException& error) {
            return error.error;
        }
        return "";
    }

    SubtitleHud hud;
};

}  // namespace targetstest

#endif
