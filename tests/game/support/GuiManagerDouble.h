/*
 * Lets a test see what the game does with its GUIs. A request enters through the base's FindGui,
 * which notes it and calls Found, where the name's recording GUI is made once and then reused. The
 * global userInterfaceManager points at the double while it lives, so nested doubles must be
 * destroyed in reverse order of construction.
 */
#ifndef TESTS_GAME_SUPPORT_GUIMANAGERDOUBLE_H
#define TESTS_GAME_SUPPORT_GUIMANAGERDOUBLE_H

// A GUI manager that hands out one recording GUI per name and notes every
// request as "<name> <load><unique><forceShared>"; installed for the life
// of the object.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/support/QuietGui.h"

class RecordingGui : public QuietGui {
public:
    // The maps keep only the last value set for a key, while the vectors keep every call in order.
    std::map<std::string, std::string> strings;
    std::map<std::string, bool> bools;
    std::map<std::string, float> floats;
    std::vector<int> stateChanges;
    std::vector<int> triggers;
    std::vector<std::string> events;
    int startups = 0;

    void SetStateString(const char* key, const char* value) override { strings[key] = value; }
    void SetStateBool(const char* key, bool value) override { bools[key] = value; }
    void SetStateFloat(const char* key, float value) override { floats[key] = value; }
    void StateChanged(int time, bool) override { stateChanges.push_back(time); }
    void RunOnStartup() override { startups++; }
    void Trigger(int time) override { triggers.push_back(time); }
    void HandleNamedEvent(const char* eventName) override { events.emplace_back(eventName); }
};

class GuiManagerDouble : public QuietGuiManager {
public:
    GuiManagerDouble() : saved(userInterfaceManager) { userInterfaceManager = this; }
    ~GuiManagerDouble() override { userInterfaceManager = saved; }
    GuiManagerDouble(const GuiManagerDouble&) = delete;
    GuiManagerDouble& operator=(const GuiManagerDouble&) = delete;

    // Owns the GUIs, so pointers handed out die with this object.
    std::map<std::string, std::unique_ptr<RecordingGui>> guis;

    // Looks up without creating: null means the game never asked for that name.
    RecordingGui* Gui(const std::string& name) {
        auto found = guis.find(name);
        return found != guis.end() ? found->second.get() : nullptr;
    }

protected:
    zkUserInterface* Found(const char* name) override {
        // A new name gets an empty slot here, and the reference lets the assignment below fill it.
        std::unique_ptr<RecordingGui>& gui = guis[name];
        if (gui == nullptr) {
            gui = std::make_unique<RecordingGui>();
        }
        return gui.get();
    }

private:
    zkUserInterfaceManager* saved;
};

#endif
