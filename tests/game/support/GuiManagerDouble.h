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
    std::map<std::string, std::string> strings;
    std::map<std::string, bool> bools;
    std::vector<int> stateChanges;
    std::vector<int> triggers;
    int startups = 0;

    void SetStateString(const char* key, const char* value) override { strings[key] = value; }
    void SetStateBool(const char* key, bool value) override { bools[key] = value; }
    void StateChanged(int time, bool) override { stateChanges.push_back(time); }
    void RunOnStartup() override { startups++; }
    void Trigger(int time) override { triggers.push_back(time); }
};

class GuiManagerDouble : public zkUserInterfaceManager {
public:
    GuiManagerDouble() : saved(userInterfaceManager) { userInterfaceManager = this; }
    ~GuiManagerDouble() override { userInterfaceManager = saved; }
    GuiManagerDouble(const GuiManagerDouble&) = delete;
    GuiManagerDouble& operator=(const GuiManagerDouble&) = delete;

    std::vector<std::string> asked;
    std::map<std::string, std::unique_ptr<RecordingGui>> guis;

    RecordingGui* Gui(const std::string& name) {
        auto found = guis.find(name);
        return found != guis.end() ? found->second.get() : nullptr;
    }

    void Init() override {}
    void Shutdown() override {}
    bool Touch(const char*) override { return false; }
    void WritePrecacheCommands(zkFile*) override {}
    void SetSize(float, float) override {}
    void BeginLevelLoad() override {}
    void EndLevelLoad() override {}
    void Reload(bool) override {}
    void ListGuis() const override {}
    bool CheckGui(const char*) const override { return false; }
    zkUserInterface* Alloc() const override { return nullptr; }
    void DeAlloc(zkUserInterface*) override {}
    zkUserInterface* FindGui(const char* name, bool load, bool unique, bool forceShared) override {
        asked.push_back(std::string(name) + " " + std::to_string(load) + std::to_string(unique) +
                        std::to_string(forceShared));
        std::unique_ptr<RecordingGui>& gui = guis[name];
        if (gui == nullptr) {
            gui = std::make_unique<RecordingGui>();
        }
        return gui.get();
    }
    zkListGUI* AllocListGUI() const override { return nullptr; }
    void FreeListGUI(zkListGUI*) override {}

private:
    zkUserInterfaceManager* saved;
};

#endif
