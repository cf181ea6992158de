#ifndef TESTS_UI_MINIGAMES_MINIGAMEFIXTURE_H
#define TESTS_UI_MINIGAMES_MINIGAMEFIXTURE_H

// Minigame windows read from GUI text and stepped by hand: the test sets
// the GUI time and the cursor, draws the window (one game step per draw)
// and reads back the named events the desktop received, the GUI state and
// the (shader, channel) pairs played on a recording game sound world.

#include <string>
#include <utility>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "framework/FileSystem.h"
#include "framework/standins/GameSoundWorldStandin.h"
#include "tests/support/NullSoundWorld.h"
#include "tests/ui/window/WindowDrawFixture.h"

class RecordingSoundWorld : public zkNullSoundWorld {
public:
    std::vector<std::pair<std::string, int>> played;

    int PlayShaderDirectly(const char* name, int channel) override {
        played.emplace_back(name, channel);
        return 0;
    }
};

// A desktop that keeps the names of the events raised on its GUI.
class RecordingDesktop : public zkWindow {
public:
    using zkWindow::zkWindow;
    std::vector<std::string> events;

    void RunNamedEvent(const char* eventName) override {
        events.emplace_back(eventName);
        zkWindow::RunNamedEvent(eventName);
    }
};

class MinigameTest : public WindowDrawTest {
protected:
    void SetUp() override {
        WindowDrawTest::SetUp();
        NewDesktop();
        savedSoundWorld = gameSoundWorld;
        gameSoundWorld = &sounds;
        savedFileSystem = fileSystem;
        fileSystem = &TestHost().fileSystem;
    }
    void TearDown() override {
        fileSystem = savedFileSystem;
        gameSoundWorld = savedSoundWorld;
        WindowDrawTest::TearDown();
    }

    // An empty recording desktop in place of the GUI's tree, so that a
    // definition read again makes new windows.
    void NewDesktop() {
        recorder = new RecordingDesktop(&gui);
        recorder->SetName("Desktop");
        recorder->SetFlag(WINFLAG_DESKTOP);
        gui.SetDesktop(recorder);
        desktop = recorder;
        desktop->SetDC(&canvas);
    }
    // One game step of the window at that GUI time.
    void Step(zkWindow* window, int guiTime) {
        gui.SetTime(guiTime);
        window->Draw(guiTime, 0.0f, 0.0f);
    }
    const std::vector<std::string>& Events() const { return recorder->events; }
    bool Raised(const std::string& name) const {
        for (const std::string& event : recorder->events) {
            if (event == name) {
                return true;
            }
        }
        return false;
    }
    bool Played(const std::string& shader, int channel) const {
        for (const auto& sound : sounds.played) {
            if (sound.first == shader && sound.second == channel) {
                return true;
            }
        }
        return false;
    }
    void Forget() {
        recorder->events.clear();
        sounds.played.clear();
    }
    // The window's save record.
    // The value's bytes as the save records hold them.
    template <class T>
    static std::string RecordBytes(T value) {
        return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
    }
    // The saved record with the one place holding `fields` changed to
    // `replaced` (empty when the fields are not found exactly once).
    static std::string ReplaceOnce(const std::string& saved, const std::string& fields, const std::string& replaced) {
        const size_t at = saved.find(fields);
        if (at == std::string::npos || saved.find(fields, at + 1) != std::string::npos) {
            return "";
        }
        std::string changed = saved;
        changed.replace(at, fields.size(), replaced);
        return changed;
    }
    static std::string Save(zkWindow* window) {
        zkFile_Memory file("save");
        window->WriteToSaveGame(&file);
        return std::string(file.GetDataPtr() != nullptr ? file.GetDataPtr() : "", file.Length());
    }
    static void Restore(zkWindow* window, const std::string& bytes) {
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        window->ReadFromSaveGame(&file);
    }

    RecordingDesktop* recorder = nullptr;
    RecordingSoundWorld sounds;

private:
    zkSoundWorld* savedSoundWorld = nullptr;
    zkFileSystem* savedFileSystem = nullptr;
};

#endif
