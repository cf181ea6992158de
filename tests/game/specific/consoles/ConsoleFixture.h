#ifndef TESTS_GAME_SPECIFIC_CONSOLEFIXTURE_H
#define TESTS_GAME_SPECIFIC_CONSOLEFIXTURE_H

// Consoles on a started map: every GUI a console loads is a recording GUI of
// its own that keeps each state variable written to it, the named events it
// ran (with the game time), the paths handed to its font operation, and
// hands back, once, the command text a test queued for its time events.
// Sound shaders named by the test exist and play on emitters that know
// whether they play. A save can have one saved value (found by its bytes)
// replaced before it is loaded.

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/support/PlayingSound.h"
#include "tests/game/support/QuietGui.h"

class ConsoleGui : public QuietGui {
public:
    explicit ConsoleGui(std::string guiName) : name(std::move(guiName)) {}

    std::string name;
    std::map<std::string, std::string> strings;
    std::map<std::string, float> floats;
    std::map<std::string, bool> bools;
    std::map<std::string, int> ints;
    std::vector<std::pair<std::string, int>> events;  // name, game time
    std::vector<std::string> fontPaths;
    std::string queuedCommands;
    int stateChanges = 0;
    bool interactive = false;

    const char* Name() const override { return name.c_str(); }
    bool IsInteractive() const override { return interactive; }
    void SetStateString(const char* key, const char* value) override { strings[key] = value; }
    void SetStateBool(const char* key, bool value) override { bools[key] = value; }
    void SetStateInt(const char* key, int value) override { ints[key] = value; }
    void SetStateFloat(const char* key, float value) override { floats[key] = value; }
    const char* GetStateString(const char* key, const char* defaultString) const override {
        auto found = strings.find(key);
        return found != strings.end() ? found->second.c_str() : defaultString;
    }
    int GetStateInt(const char* key, const char* defaultString) const override {
        auto found = ints.find(key);
        return found != ints.end() ? found->second : std::atoi(defaultString);
    }
    void StateChanged(int, bool) override { stateChanges++; }
    void HandleNamedEvent(const char* name) override { events.emplace_back(name, gameLocal.time); }
    const char* HandleEvent(const zkSysEvent*, int, bool*) override {
        handedOut = queuedCommands;
        queuedCommands.clear();
        return handedOut.c_str();
    }
    void* PassThrough10(void* pointer) override {
        fontPaths.emplace_back(static_cast<const char*>(pointer));
        return pointer;
    }
    // How often the named event ran.
    int EventCount(const std::string& name) const {
        int count = 0;
        for (const auto& event : events) {
            count += event.first == name ? 1 : 0;
        }
        return count;
    }

private:
    std::string handedOut;
};

// Hands out a fresh recording GUI for every request; the GUIs of one name are
// kept in request order. Installed from Install until it is destroyed.
class ConsoleGuiManager : public QuietGuiManager {
public:
    ConsoleGuiManager() = default;
    ~ConsoleGuiManager() override {
        if (installed) {
            userInterfaceManager = saved;
        }
    }
    void Install() {
        saved = userInterfaceManager;
        userInterfaceManager = this;
        installed = true;
    }
    ConsoleGuiManager(const ConsoleGuiManager&) = delete;
    ConsoleGuiManager& operator=(const ConsoleGuiManager&) = delete;

    std::vector<std::pair<std::string, std::unique_ptr<ConsoleGui>>> guis;

protected:
    zkUserInterface* Found(const char* name) override {
        guis.emplace_back(name, std::make_unique<ConsoleGui>(name));
        return guis.back().second.get();
    }

private:
    zkUserInterfaceManager* saved = nullptr;
    bool installed = false;
};

class ConsoleTest : public MapLogicTest {
protected:
    static constexpr int SOUND_MS = 2000;

    // The test host's binding replaces the GUI manager, so the recording one goes in after it.
    void SetUp() override {
        MapLogicTest::SetUp();
        guiManager.Install();
    }

    // The base name the first time, then the base with a count, so repeated spawns keep unique names.
    const char* NextName(const std::string& base) {
        const int uses = nameUses[base]++;
        names.push_back(uses == 0 ? base : base + std::to_string(uses));
        return names.back().c_str();
    }
    void TearDown() override {
        MapLogicTest::TearDown();
        declManager = &decls;
    }

    // Starts the tiny map with the sound shaders; every sound plays for SOUND_MS.
    void StartConsoles(const std::vector<std::string>& soundShaders = {"console_hum"}) {
        StartGame();
        shaders.existing = soundShaders;
        shaders.AddDefinitions(ReadTestData("game/def/test.def"));
        declManager = &shaders;
        sounds.soundLength = SOUND_MS;
        gameLocal.InitFromMap("maps/tiny", &renderWorld, &sounds, false, false, 0);
    }

    // The recording GUI in the entity's GUI slot.
    static ConsoleGui* Gui(zkEntity* ent, int slot = 0) { return static_cast<ConsoleGui*>(ent->renderEntity.gui[slot]); }

    static PlayingEmitter* Emitter(zkEntity* ent) { return static_cast<PlayingEmitter*>(ent->GetSoundEmitter()); }

    static std::string LittleEndian(int value) {
        std::string bytes;
        for (int shift = 0; shift < 32; shift += 8) {
            bytes += static_cast<char>((static_cast<unsigned>(value) >> shift) & 0xFF);
        }
        return bytes;
    }

    // The save with the only run of the bytes of `marker` followed by
    // `after` changed into `replacement`; a failure when the run is missing
    // or not unique.
    static std::string Patched(const std::string& save, int marker, const std::string& after, int replacement) {
        const std::string run = LittleEndian(marker) + after;
        const size_t at = save.find(run);
        EXPECT_NE(at, std::string::npos) << "the marker is not in the save";
        EXPECT_EQ(save.find(run, at + 1), std::string::npos) << "the marker is not unique";
        std::string patched = save;
        if (at != std::string::npos) {
            patched.replace(at, 4, LittleEndian(replacement));
        }
        return patched;
    }

    // The GUI command text run as the entity's GUI would run it, with no player behind it.
    static bool GuiCommand(zkEntity* ent, const char* commands) {
        return zkEntity::HandleGuiCommands(nullptr, ent, commands);
    }

    ConsoleGuiManager guiManager;
    std::map<std::string, int> nameUses;
    std::deque<std::string> names;
    // Consoles in these tests stand outside every player's view; they must think anyway.
    ScopedCVarValue noDormant{g_nodormant, 1};
    SoundShaderDecls shaders;
    PlayingSoundWorld sounds;
};

#endif
