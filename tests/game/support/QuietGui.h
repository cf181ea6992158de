/*
 * Supplies do-nothing bodies for the GUI and GUI manager interfaces, so a test double overrides
 * only what it watches. Setters on the GUI drop their values and getters answer fixed defaults, so
 * a subclass that must read state back has to override both sides. On the manager, FindGui records
 * the request and leaves the choice of GUI to the subclass through Found.
 */
#ifndef TESTS_GAME_SUPPORT_QUIETGUI_H
#define TESTS_GAME_SUPPORT_QUIETGUI_H

// A GUI that does nothing and answers defaults: game tests derive from it and
// override only the calls they watch.

#include <string>
#include <vector>

#include "baselib/containers/Dict.h"
#include "ui/UserInterface.h"

class QuietGui : public zkUserInterface {
public:
    const char* Name() const override { return ""; }
    const char* Comment() const override { return ""; }
    bool IsInteractive() const override { return false; }
    void SetInteractive(bool) override {}
    bool IsUniqued() const override { return false; }
    void SetUniqued(bool) override {}
    // Reports success without reading the file, so callers carry on as if the GUI had loaded.
    bool InitFromFile(const char*, bool, bool) override { return true; }
    const char* HandleEvent(const zkSysEvent*, int, bool*) override { return ""; }
    void HandleNamedEvent(const char*) override {}
    void RunOnStartup() override {}
    void Redraw(int) override {}
    void DrawCursor() override {}
    const zkDict& State() const override { return state; }
    void DeleteStateVar(const char*) override {}
    void SetStateString(const char*, const char*) override {}
    void SetStateBool(const char*, bool) override {}
    void SetStateInt(const char*, int) override {}
    void SetStateFloat(const char*, float) override {}
    // Hands the caller's own default back, unlike the bool, int and float getters below, which
    // ignore theirs.
    const char* GetStateString(const char*, const char* defaultString) const override { return defaultString; }
    bool GetStateBool(const char*, const char*) const override { return false; }
    int GetStateInt(const char*, const char*) const override { return 0; }
    float GetStateFloat(const char*, const char*) const override { return 0.0f; }
    zkWindow* GetDesktop() const override { return nullptr; }
    void StateChanged(int, bool) override {}
    const char* Activate(bool, int) override { return ""; }
    void Trigger(int) override {}
    bool WriteToSaveGame(zkFile*) const override { return true; }
    bool ReadFromSaveGame(zkFile*) override { return true; }
    void SetKeyBindingNames() override {}
    void SetCursor(float, float) override {}
    float CursorX() override { return 0.0f; }
    float CursorY() override { return 0.0f; }

private:
    // Stays empty, since no setter here writes to it; State exists to return a valid reference.
    zkDict state;
};

// A GUI manager that does nothing; subclasses say which GUI a name finds.
// Every request is noted as "<name> <load><unique><forceShared>".
class QuietGuiManager : public zkUserInterfaceManager {
public:
    std::vector<std::string> asked;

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
    // Gives no GUI, so a double that needs one made outside FindGui must override this.
    zkUserInterface* Alloc() const override { return nullptr; }
    void DeAlloc(zkUserInterface*) override {}
    // The request is noted before the lookup, so it is recorded even when Found returns null. The
    // flags print as digits: name "a" with load true, unique false and forceShared true gives "a
    // 101".
    zkUserInterface* FindGui(const char* name, bool load, bool unique, bool forceShared) override {
        asked.push_back(std::string(name) + " " + std::to_string(load) + std::to_string(unique) +
                        std::to_string(forceShared));
        return Found(name);
    }
    zkListGUI* AllocListGUI() const override { return nullptr; }
    void FreeListGUI(zkListGUI*) override {}

protected:
    // Receives only the name, so the flags cannot affect which GUI is chosen.
    virtual zkUserInterface* Found(const char* name) = 0;
};

#endif
