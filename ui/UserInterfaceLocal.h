#ifndef UI_USERINTERFACELOCAL_H
#define UI_USERINTERFACELOCAL_H

// One loaded GUI: the desktop window read from one definition file, the
// state dictionary that bound window variables mirror, the cursor, the GUI
// time and the command texts handed back to the caller. Created and owned
// by the GUI manager; stack objects serve tests of the window tree.

#include <cstdint>
#include <exception>

#include "baselib/containers/Dict.h"
#include "baselib/text/Str.h"
#include "ui/UserInterface.h"

class zkDemoFile;
class zkGuiCanvas;
class zkWindow;
class zkWinVec4;

// Marks code that runs GUI scripts. A script can run console commands that
// rebuild or free GUIs ("reloadGuis"); while any guard is alive those wait,
// and the outermost guard runs them when it ends. Their errors (a GUI file
// that no longer parses) unwind from there out of the GUI call, as they
// would out of the command; while another error unwinds, they wait on.
class zkGuiScriptGuard {
public:
    zkGuiScriptGuard() : errorsInFlight(std::uncaught_exceptions()) { depth++; }
    ~zkGuiScriptGuard() noexcept(false);
    zkGuiScriptGuard(const zkGuiScriptGuard&) = delete;
    zkGuiScriptGuard& operator=(const zkGuiScriptGuard&) = delete;

    static bool Busy() { return depth > 0; }
    // Called when the last guard ends; the manager installs its deferred work here.
    static void (*onIdle)();

private:
    static int depth;
    int errorsInFlight;
};

class zkUserInterfaceLocal : public zkUserInterface {
public:
    // How GUI files and run-time setting values are read: errors become
    // warnings, adjacent strings stay apart, literals may be long.
    static constexpr int GUI_PARSER_FLAGS = 0x180C;

    zkUserInterfaceLocal();
    ~zkUserInterfaceLocal() override;

    zkUserInterfaceLocal(const zkUserInterfaceLocal&) = delete;
    zkUserInterfaceLocal& operator=(const zkUserInterfaceLocal&) = delete;

    const char* Name() const override { return sourceName.c_str(); }
    const char* Comment() const override;
    bool IsInteractive() const override { return interactive; }
    void SetInteractive(bool on) override { interactive = on; }
    bool IsUniqued() const override { return uniqued; }
    void SetUniqued(bool on) override { uniqued = on; }
    bool InitFromFile(const char* path, bool rebuild = true, bool cache = true) override;
    const char* HandleEvent(const zkSysEvent* event, int time, bool* updateVisuals = nullptr) override;
    void HandleNamedEvent(const char* eventName) override;
    void RunOnStartup() override;
    void Redraw(int time) override;
    void DrawCursor() override;
    const zkDict& State() const override { return stateDict; }
    void DeleteStateVar(const char* varName) override;
    void SetStateString(const char* varName, const char* value) override;
    void SetStateBool(const char* varName, bool value) override;
    void SetStateInt(const char* varName, int value) override;
    void SetStateFloat(const char* varName, float value) override;
    zkVec4 GetExtraVec4() const override;
    const char* GetStateString(const char* varName, const char* defaultString = "") const override;
    bool GetStateBool(const char* varName, const char* defaultString = "0") const override;
    int GetStateInt(const char* varName, const char* defaultString = "0") const override;
    float GetStateFloat(const char* varName, const char* defaultString = "0") const override;
    zkWindow* GetDesktop() const override { return desktop; }
    void StateChanged(int time, bool redraw = false) override;
    const char* Activate(bool activate, int time) override;
    void Trigger(int time) override;
    bool WriteToSaveGame(zkFile* file) const override;
    bool ReadFromSaveGame(zkFile* file) override;
    void SetKeyBindingNames() override;
    void SetCursor(float x, float y) override;
    float CursorX() override { return cursorX; }
    float CursorY() override { return cursorY; }
    virtual void ReadFromDemoFile(zkDemoFile* file);
    virtual void WriteToDemoFile(zkDemoFile* file);

    // --- what the window tree and the manager use ---
    const char* GetSourceFile() const { return sourceName.c_str(); }
    // The manager finds a listed GUI under its new name from now on.
    void SetSourceFile(const char* name);
    zkDict& GetStateDict() { return stateDict; }
    // Takes ownership; the previous desktop is deleted.
    void SetDesktop(zkWindow* window);
    // GUI time in milliseconds.
    int GetTime() const { return time; }
    void SetTime(int msec) { time = msec; }
    bool IsActive() const { return active; }
    void SetActive(bool on) { active = on; }
    bool IsLoading() const { return loading; }
    // Command text that time events collect between two input events.
    zkStr& PendingCommand() { return deferredCommands; }
    // The command text of the last input event.
    zkStr& ReturnCommands() { return returnCommands; }
    // The name's heap buffer; 0 while it fits the string's own buffer.
    int NameHeapSize() const {
        return sourceName.Length() >= zkStr::INLINE_BUFFER_SIZE ? sourceName.Capacity() : 0;
    }
    long long GetTimeStamp() const { return timeStamp; }
    int GetRefCount() const { return refCount; }
    void AddRef() { refCount++; }
    void ClearRefs() { refCount = 0; }
    // A bind window waiting for the next key press; not owned.
    void SetPendingBindWindow(zkWindow* window) { pendingBindWindow = window; }
    zkWindow* GetPendingBindWindow() const { return pendingBindWindow; }
    // Engine code holds this GUI: level loads must not free it. Holds are
    // counted, so two holders (a session menu also shown as the test GUI)
    // each release only their own.
    void SetPinned(bool on) { pins += on ? 1 : (pins > 0 ? -1 : 0); }
    bool IsPinned() const { return pins > 0; }
    // The device context new desktops draw through; null in window-tree tests.
    static zkGuiCanvas* sharedCanvas;
    // How many world-surface redraws are under way (GUIs can nest).
    static int WorldGuiDrawingDepth();

    // Asks for StateChanged (without redraw) at that time before the GUI
    // next handles input, runs its scripts or draws; any number of
    // requests before then cost one refresh.
    void StateChangedBeforeNextUse(int msec);
    bool StateChangePending() const { return stateChangePending; }
    // Read from a pack added while running, which is how a pack fetched from
    // a server arrives: its scripts may not run console commands.
    bool IsFromDownloadedPack() const { return fromDownloadedPack; }

    // The colour a "setlightcolor" statement chose; null when none.
    zkWinVec4* lightColorVar = nullptr;

private:
    // Tries the definition file; false when it could not be read.
    bool ParseFile(const char* path, bool rebuild);
    // ParseFile; a copy from a pack that does not parse is refused with a
    // warning and the next copy on the search path is read instead.
    bool ParseFileOrNextCopy(const char* path, bool rebuild);
    void ParseTopLevelWindow(const char* keyword, class zkParser& src, bool rebuild);
    void MakePlaceholderDesktop(const char* path);
    static bool Tracing();
    void TraceIntChange(const char* varName, int value, int old);
    // The refresh asked for by StateChangedBeforeNextUse, when one is waiting.
    void RunPendingStateChange();

    bool active = false;
    bool loading = false;
    bool interactive = false;
    bool uniqued = false;
    bool onInitRun = false;
    int pins = 0;
    bool stateChangePending = false;
    bool fromDownloadedPack = false;
    int stateChangeTime = 0;
    zkDict stateDict;
    zkWindow* desktop = nullptr;
    zkWindow* pendingBindWindow = nullptr;
    zkStr sourceName;
    zkStr activateCommands;
    zkStr deferredCommands;
    zkStr returnCommands;
    long long timeStamp = 0;
    float cursorX = 0.0f;
    float cursorY = 0.0f;
    int time = 0;
    int refCount = 1;
};

#endif
