/*
 * Lets callers load, feed, run and draw GUIs through abstract classes alone. A GUI comes from the
 * manager's FindGui, or from Alloc followed by InitFromFile; callers then put values into its
 * state keys, announce them with StateChanged, pass in events and redraw it. Script results travel
 * back as command text from HandleEvent and Activate. Windows such as the slider use the same
 * state keys to exchange values with the caller. List boxes are filled through a separate object
 * that Config ties to a GUI.
 */
#ifndef UI_USERINTERFACE_H
#define UI_USERINTERFACE_H

// The GUI system as the engine and the game module reach it: one loaded
// GUI (zkUserInterface), a list box filler (zkListGUI) and the manager that
// owns both (zkUserInterfaceManager, through userInterfaceManager). The
// game module calls these through their virtual tables, so the order of
// the virtual operations is binding: never reorder, insert or remove.

#include "baselib/math/Vector.h"

// Declarations are enough here because these types appear only as pointers and references. zkVec4
// is returned by value from an inline body and so needs its full definition from the include
// above.
class zkDict;
class zkFile;
class zkStr;
class zkWindow;
struct zkSysEvent;

// The numbers at the line ends give each operation's place in the order and must stay in step with
// it. They count the destructor as one entry, although some compilers' ABIs give it two, so they
// are positions in the list rather than table offsets.
class zkUserInterface {
public:
    virtual ~zkUserInterface() = default;                                                          // 0
    virtual const char* Name() const = 0;                                                          // 1
    virtual const char* Comment() const = 0;                                                       // 2
    virtual bool IsInteractive() const = 0;                                                        // 3
    virtual void SetInteractive(bool interactive) = 0;                                             // 4
    virtual bool IsUniqued() const = 0;                                                            // 5
    virtual void SetUniqued(bool uniqued) = 0;                                                     // 6
    // A missing file loads a placeholder and counts as success; only an empty path fails.
    virtual bool InitFromFile(const char* path, bool rebuild = true, bool cache = true) = 0;      // 7
    // The command text the event produced; "" when none. Valid until the next event.
    virtual const char* HandleEvent(const zkSysEvent* event, int time, bool* updateVisuals = nullptr) = 0;  // 8
    // Unlike HandleEvent and Activate, this returns no command text.
    virtual void HandleNamedEvent(const char* eventName) = 0;                                      // 9
    // Returns its argument unchanged and has a body, so a derived class need not override it. It
    // must stay even if nobody calls it: without it RunOnStartup would move from 11 to 10, and so
    // would everything after it.
    virtual void* PassThrough10(void* pointer) { return pointer; }                                 // 10
    virtual void RunOnStartup() = 0;                                                               // 11
    virtual void Redraw(int time) = 0;                                                             // 12
    virtual void DrawCursor() = 0;                                                                 // 13
    // The dictionary is read-only for the caller; changes go through the SetState calls and
    // DeleteStateVar.
    virtual const zkDict& State() const = 0;                                                       // 14
    virtual void DeleteStateVar(const char* varName) = 0;                                          // 15
    virtual void SetStateString(const char* varName, const char* value) = 0;                      // 16
    virtual void SetStateBool(const char* varName, bool value) = 0;                               // 17
    virtual void SetStateInt(const char* varName, int value) = 0;                                 // 18
    // The typed setters and getters work on one set of keys, so a key may be written as one type
    // and read as another: the slider writes its value here and reads it back with GetStateString.
    virtual void SetStateFloat(const char* varName, float value) = 0;                             // 19
    // Holds place 20 in the same way as PassThrough10 holds 10, and does nothing unless
    // overridden.
    virtual void EmptyHook20() {}                                                                  // 20
    // Gives a zero vector unless a derived class overrides it.
    virtual zkVec4 GetExtraVec4() const { return zkVec4(0.0f, 0.0f, 0.0f, 0.0f); }                 // 21
    // The default is passed as text in the typed getters below too, where it is "0" unless the
    // caller names another.
    virtual const char* GetStateString(const char* varName, const char* defaultString = "") const = 0;  // 22
    virtual bool GetStateBool(const char* varName, const char* defaultString = "0") const = 0;     // 23
    virtual int GetStateInt(const char* varName, const char* defaultString = "0") const = 0;       // 24
    virtual float GetStateFloat(const char* varName, const char* defaultString = "0") const = 0;   // 25
    // zkWindow is only declared here, so a caller that wants to use the result, not just pass it
    // on, has to include the window header.
    virtual zkWindow* GetDesktop() const = 0;                                                      // 26
    // Default arguments of virtual functions are chosen by the pointer's static type. An override
    // that declares a different default would behave differently when called through this class,
    // so keep them equal.
    virtual void StateChanged(int time, bool redraw = false) = 0;                                 // 27
    // The command text of the activation scripts.
    virtual const char* Activate(bool activate, int time) = 0;                                    // 28
    virtual void Trigger(int time) = 0;                                                            // 29
    // Writing and reading must agree on the layout of the record, so a change to one needs the
    // matching change to the other. Both report failure through their result, which the caller has
    // to check.
    virtual bool WriteToSaveGame(zkFile* file) const = 0;                                          // 30
    // False when the stream does not hold a whole, sound record.
    virtual bool ReadFromSaveGame(zkFile* file) = 0;                                               // 31
    virtual void SetKeyBindingNames() = 0;                                                         // 32
    virtual void SetCursor(float x, float y) = 0;                                                  // 33
    // Windows compare these directly with their own rectangles, as the slider does while dragging,
    // so the cursor has to be in the same coordinates as the windows.
    virtual float CursorX() = 0;                                                                   // 34
    virtual float CursorY() = 0;                                                                   // 35
};

// Rows are known by the identifier the caller gives to Add, and Del takes that same identifier.
// Since GetSelection answers -1 for no selection, a row with the identifier -1 could not be told
// apart from none.
class zkListGUI {
public:
    virtual ~zkListGUI() = default;                                                                // 0
    virtual void Config(zkUserInterface* gui, const char* name) = 0;                               // 1
    virtual void Add(int id, const zkStr& text) = 0;                                               // 2
    virtual bool Del(int id) = 0;                                                                  // 3
    virtual void Clear() = 0;                                                                      // 4
    virtual int Num() = 0;                                                                         // 5
    // The identifier of the sel-th selected row, its text into s; -1 for none.
    virtual int GetSelection(char* s, int size, int sel = 0) const = 0;                           // 6
    virtual void SetSelection(int sel) = 0;                                                        // 7
    // Gives the bound for GetSelection's sel argument: with three rows selected, sel runs from 0
    // to 2.
    virtual int GetNumSelections() = 0;                                                            // 8
    virtual bool IsConfigured() const = 0;                                                         // 9
    virtual void SetStateChanges(bool enable) = 0;                                                 // 10
    virtual void Shutdown() = 0;                                                                   // 11
};

// Hands out raw pointers, so the matching call here takes them back: DeAlloc for a GUI from Alloc,
// FreeListGUI for a list from AllocListGUI.
class zkUserInterfaceManager {
public:
    virtual ~zkUserInterfaceManager() = default;                                                   // 0
    virtual void Init() = 0;                                                                       // 1
    virtual void Shutdown() = 0;                                                                   // 2
    virtual bool Touch(const char* name) = 0;                                                      // 3
    virtual void WritePrecacheCommands(zkFile* file) = 0;                                          // 4
    virtual void SetSize(float width, float height) = 0;                                           // 5
    virtual void BeginLevelLoad() = 0;                                                             // 6
    virtual void EndLevelLoad() = 0;                                                               // 7
    // A reload may be started by a command in a GUI's own script and destroy the script list that
    // is running, which is why script lists check that they are still live before each statement.
    virtual void Reload(bool all) = 0;                                                             // 8
    virtual void ListGuis() const = 0;                                                             // 9
    virtual bool CheckGui(const char* name) const = 0;                                             // 10
    // Takes no path, so the new GUI still has to be loaded with InitFromFile.
    virtual zkUserInterface* Alloc() const = 0;                                                    // 11
    virtual void DeAlloc(zkUserInterface* gui) = 0;                                                // 12
    // The fourth flag forces sharing: the first loaded copy is handed out
    // even when the GUI is interactive.
    virtual zkUserInterface* FindGui(const char* name, bool loadIfMissing = false, bool wantPrivateCopy = false,
                                     bool forceShared = false) = 0;                               // 13
    virtual zkListGUI* AllocListGUI() const = 0;                                                   // 14
    virtual void FreeListGUI(zkListGUI* list) = 0;                                                 // 15
    // Keeps place 16, the last one, with an empty body that derived classes may leave alone.
    virtual void EmptyHook16() {}                                                                  // 16
};

// Typed as the abstract class, so callers depend only on the order of operations above and not on
// the implementing class.
extern zkUserInterfaceManager* userInterfaceManager;

#endif
