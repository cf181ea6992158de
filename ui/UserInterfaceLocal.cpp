/*
 * Loads one GUI from its definition file into a tree of windows and drives that tree: events,
 * activation, drawing, saved games and demos go through the desktop window at its root. Callers
 * put values into the state dictionary and then ask for a refresh, either at once or deferred
 * until the GUI is next used. The entry points that run scripts open a zkGuiScriptGuard first, so
 * that rebuilds a script asks for wait until the outermost call ends, and apply a waiting refresh
 * before their own work. Loading, renaming and demo playback also report to the manager, which
 * lists the GUIs.
 */
#include "ui/UserInterfaceLocal.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "baselib/parse/Parser.h"
#include "baselib/parse/Token.h"
#include "framework/CVar.h"
#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "baselib/core/Lib.h"
#include "framework/FileSystem.h"
#include "sys/events/SysEvent.h"
#include "framework/filesystem/FileSystemLocal.h"
#include "framework/files/DemoFile.h"
#include "baselib/core/Exception.h"
#include "framework/input/KeyInput.h"
#include "renderer/gui2d/GuiSurface.h"
#include "renderer/RenderSystem.h"
#include "ui/GuiCanvas.h"
#include "ui/UserInterfaceManagerLocal.h"
#include "ui/WinVar.h"
#include "ui/Window.h"

zkCVar ui_aspectCorrection("ui_aspectCorrection", "1", CVAR_GUI | CVAR_BOOL | CVAR_ARCHIVE,
                           "preserve classic 4:3 layout for 2D UI (menu, HUD, console, loading/init); 0 = stretch "
                           "to full 2D viewport");
extern zkCVar gui_debugScript;

// These three statics have constant initialisers, so they are set before any constructor runs. The
// global manager's constructor can therefore install its callback and canvas without a later
// initialisation wiping them. The depth counts guards of all GUIs together.
int zkGuiScriptGuard::depth = 0;
void (*zkGuiScriptGuard::onIdle)() = nullptr;
zkGuiCanvas* zkUserInterfaceLocal::sharedCanvas = nullptr;

namespace {

// Levels of gui_debugScript: from 4 on state changes are printed, from 5 on redraws as well.
constexpr int TRACE_STATE = 4;
constexpr int TRACE_REDRAW = 5;
constexpr int REDRAW_TRACE_INTERVAL = 250;
constexpr float CURSOR_SIZE_MENU = 15.0f;
constexpr float CURSOR_SIZE_WORLD = 64.0f;

// The time of the last redraw trace line of any GUI.
int lastRedrawTraceTime = 0;

// Window kinds that may stand beside windowDef at the top of a file. Each one found there becomes
// a child of the desktop; a word that is neither ends the load with an error.
const char* const TOP_LEVEL_CHILD_KEYWORDS[] = {
    "animationDef", "buttonDef", "superWindowDef", "tabContainerDef", "tabDef",
    "keyDef",       "creditDef", "splineDef",      "bindDef",         "bindKeyDef",
};

bool IsChildKeyword(const char* word) {
    for (const char* keyword : TOP_LEVEL_CHILD_KEYWORDS) {
        if (zkStr::CompareNoCase(word, keyword) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

// A destructor is noexcept by default, and an error thrown by the deferred work would then end the
// program; noexcept(false) lets it reach the caller.
zkGuiScriptGuard::~zkGuiScriptGuard() noexcept(false) {
    // The depth drops before the callback runs. Otherwise Busy() would still be true in there and
    // the manager would only postpone its work again.
    depth--;
    // Compared with the count taken at construction, not with zero. A guard made in a destructor
    // while an error unwinds starts at 1 and normally ends at 1, which is no new error; only a
    // count of 2 would mean that its own scope is being unwound.
    const bool unwinding = std::uncaught_exceptions() > errorsInFlight;
    if (depth == 0 && onIdle != nullptr && !unwinding) {
        onIdle();
    }
}

zkUserInterfaceLocal::zkUserInterfaceLocal() = default;

// Leaves the manager's lists alone: whoever deletes a listed GUI has to take it off them too.
zkUserInterfaceLocal::~zkUserInterfaceLocal() {
    delete desktop;
}

void zkUserInterfaceLocal::SetSourceFile(const char* name) {
    // The name must change before the manager is told, because Renamed builds the new lookup key
    // from Name(). For a GUI that is not listed yet the call does nothing.
    sourceName = name;
    zkUserInterfaceManagerLocal::Renamed(this);
}

void zkUserInterfaceLocal::SetDesktop(zkWindow* window) {
    // Passing in the current desktop changes nothing; without this test it would be deleted and
    // then kept.
    if (window != desktop) {
        delete desktop;
        desktop = window;
        // Both pointers may lead into the tree just deleted, so they go with it.
        pendingBindWindow = nullptr;
        lightColorVar = nullptr;
    }
}

int zkUserInterfaceLocal::WorldGuiDrawingDepth() {
    return R_WorldGuiDrawingDepth();
}

const char* zkUserInterfaceLocal::Comment() const {
    return desktop != nullptr ? desktop->comment.c_str() : "";
}

// --- loading ---

namespace {

// True when the copy the search path serves for `path` lies in a pack
// fetched from a server during this run.
bool ServedFromDownloadedPack(const char* path) {
    // The cast gives null both for a missing file system and for another implementation of it; the
    // answer is then false.
    auto* files = dynamic_cast<zkFileSystemLocal*>(zkLib::fileSystem);
    if (files == nullptr) {
        return false;
    }
    zkPack* pack = nullptr;
    // The file is opened only to learn which pack the search path picks. The pointer stays null
    // when no pack is reported, which also gives false.
    zkFile* file = files->OpenFileRead(path, FSFLAG_SEARCH_DIRS | FSFLAG_SEARCH_PAKS, &pack);
    if (file != nullptr) {
        files->CloseFile(file);
    }
    return pack != nullptr && pack->fromServer;
}

}  // namespace

// False is returned only for a null or empty path. A file that cannot be read still gives true,
// with a placeholder desktop and a place in the manager's list. A parse error that no other copy
// can cure leaves as an exception, before the GUI is registered.
bool zkUserInterfaceLocal::InitFromFile(const char* path, bool rebuild, bool) {
    if (path == nullptr || path[0] == '\0') {
        return false;
    }
    // While this is set, Redraw returns before it touches the half-built tree.
    loading = true;
    // With rebuild false and a desktop present, the file is parsed into the existing tree.
    if (rebuild || desktop == nullptr) {
        // A new tree: nothing may keep pointing into the old one.
        SetDesktop(new zkWindow(sharedCanvas, this));
    }
    SetSourceFile(path);
    stateDict.Set("text", "Test Text!");
    fromDownloadedPack = false;
    if (ParseFileOrNextCopy(path, rebuild)) {
        // Demos carry the state dictionary, and ReadFromDemoFile takes the GUI's file name back
        // from this key.
        stateDict.Set("name", path);
        // Asked after the parse, because broken pack copies may have been refused on the way and
        // the search path then serves a different one.
        fromDownloadedPack = ServedFromDownloadedPack(path);
    } else {
        MakePlaceholderDesktop(path);
    }
    interactive = desktop->Interactive();
    // A GUI that is already listed keeps its place, so a reload does not change the list order.
    zkUserInterfaceManagerLocal::Register(this);
    loading = false;
    lightColorVar = nullptr;
    // The next Redraw runs the onInit scripts again, after a reload as well.
    onInitRun = false;
    return true;
}

namespace {

// A GUI a pack brought that does not parse must not end the program: the
// pack's copy is refused and the search path's next copy (a folder's, or
// a lower pack's) serves. False when the copy read was no pack's.
bool RefuseBrokenPackCopy(const char* path, const char* error) {
    auto* files = dynamic_cast<zkFileSystemLocal*>(zkLib::fileSystem);
    if (files == nullptr) {
        return false;
    }
    // Resolves the path once more to find the pack behind the copy that failed. This relies on the
    // search path being unchanged since that copy was read.
    zkPack* pack = nullptr;
    zkFile* file = files->OpenFileRead(path, FSFLAG_SEARCH_DIRS | FSFLAG_SEARCH_PAKS, &pack);
    if (file != nullptr) {
        files->CloseFile(file);
    }
    if (pack == nullptr) {
        return false;
    }
    common->Warning("GUI %s in pack %s does not parse and is refused (%s); the next copy is used", path,
                    pack->osPath.c_str(), error);
    // Without this the caller's loop would read the same broken copy again and never end.
    files->RefusePackMember(pack, path);
    return true;
}

}  // namespace

// Each pass returns, throws, or strikes one pack copy off the search path, so the loop ends. With
// broken copies in two packs and a good one in a folder, two warnings are printed and the third
// pass succeeds. If the folder's copy is broken too, its error goes on to the caller.
bool zkUserInterfaceLocal::ParseFileOrNextCopy(const char* path, bool rebuild) {
    while (true) {
        try {
            return ParseFile(path, rebuild);
        } catch (const zkException& error) {
            if (!RefuseBrokenPackCopy(path, error.error)) {
                // A bare throw passes on the original exception object.
                throw;
            }
            // The next copy starts from an empty tree.
            SetDesktop(new zkWindow(sharedCanvas, this));
        }
    }
}

// False means only that the file could not be loaded. A file without any tokens counts as parsed
// and leaves the desktop as it was.
bool zkUserInterfaceLocal::ParseFile(const char* path, bool rebuild) {
    zkParser src(GUI_PARSER_FLAGS);
    timeStamp = 0;
    if (zkLib::fileSystem != nullptr) {
        // No buffer is passed, as only the time stamp is wanted. ReloadNow compares it with the
        // file's current stamp to find changed files.
        zkLib::fileSystem->ReadFile(path, nullptr, &timeStamp);
    }
    if (!src.LoadFile(path)) {
        return false;
    }
    zkToken token;
    while (src.ReadToken(&token)) {
        const char* word = token.text.c_str();
        // A windowDef at the top level fills the desktop that already exists; it does not create a
        // window. The other keywords each add a child to it.
        if (zkStr::CompareNoCase(word, "windowDef") == 0) {
            desktop->SetDC(sharedCanvas);
            desktop->SetDefinitionKeyword("windowDef");
            if (desktop->Parse(&src, rebuild)) {
                desktop->SetFlag(WINFLAG_DESKTOP);
                desktop->FixupParms();
            }
        } else if (IsChildKeyword(word)) {
            ParseTopLevelWindow(word, src, rebuild);
        } else {
            // The error unwinds out of the load; the parser frees what it read.
            const zkStr invalid = token.text;
            common->Error("Parsing gui %s invalid token %s\n", path, invalid.c_str());
        }
    }
    return true;
}

void zkUserInterfaceLocal::ParseTopLevelWindow(const char* keyword, zkParser& src, bool rebuild) {
    const zkStr definition = keyword;
    desktop->SetDC(sharedCanvas);
    zkToken nameToken;
    // The name is only checked here and then put back, so that window->Parse starts at it. Without
    // a name nothing is added, and the caller goes on with the next token.
    if (!src.ExpectTokenType(TokenType_Name, 0, &nameToken)) {
        return;
    }
    src.UnreadToken(&nameToken);
    // Owned here until it joins the tree, also when an error unwinds the load.
    auto window = std::make_unique<zkWindow>(sharedCanvas, this);
    window->SetDefinitionKeyword(definition.c_str());
    if (!window->Parse(&src, rebuild)) {
        return;
    }
    // Set here as well because a file may hold only such windows and no windowDef.
    desktop->SetFlag(WINFLAG_DESKTOP);
    window->SetParent(desktop);
    // Ownership passes to the tree here. The parent is already set, and FixupParms runs once the
    // child is attached.
    zkWindow* child = window.release();
    desktop->AddChildAndDraw(child);
    child->FixupParms();
}

// Gives a failed load a desktop that can be drawn, white text on opaque black over 640 by 480, so
// that the rest of InitFromFile can use the desktop without a null test.
void zkUserInterfaceLocal::MakePlaceholderDesktop(const char* path) {
    desktop->SetDC(sharedCanvas);
    desktop->SetFlag(WINFLAG_DESKTOP);
    desktop->SetName("Desktop");
    desktop->text = FormatTemp("Invalid GUI: %s", path);
    desktop->rect = zkRectangle(0.0f, 0.0f, 640.0f, 480.0f);
    desktop->drawRect = desktop->rect.Value();
    desktop->foreColor = zkVec4(1.0f, 1.0f, 1.0f, 1.0f);
    desktop->backColor = zkVec4(0.0f, 0.0f, 0.0f, 1.0f);
    desktop->ApplyParsedState();
    common->Warning("Couldn't load gui: '%s'", path);
}

// --- events ---

const char* zkUserInterfaceLocal::HandleEvent(const zkSysEvent* event, int msec, bool* updateVisuals) {
    // Declared first and so destroyed last: a rebuild or deletion that a script asks for cannot
    // take the tree away while the lines below still use it. The other entry points begin the same
    // way.
    zkGuiScriptGuard guard;
    RunPendingStateChange();
    // Assigned after the refresh, which sets the GUI time to the time it was asked for. With a
    // refresh from 5000 and an event at 5016, the refresh sees 5000 and the event 5016; the other
    // order would leave 5000.
    time = msec;
    // A waiting bind window gets the next key press directly, past the desktop. Key releases and
    // mouse moves still take the normal way.
    if (pendingBindWindow != nullptr && event->type == SE_KEY && event->value2 == 1) {
        zkWindow* window = pendingBindWindow;
        // Cleared before the call, so one press is taken and the window can still ask for another
        // from inside its handler.
        pendingBindWindow = nullptr;
        return window->HandleEvent(event, updateVisuals);
    }
    if (event->type == SE_MOUSE) {
        // Mouse events carry movement, not a position. A cursor at 100 with a movement of -150
        // comes to -50, which SetCursor limits to the visible area.
        SetCursor(cursorX + static_cast<float>(event->value), cursorY + static_cast<float>(event->value2));
    }
    if (desktop == nullptr) {
        return "";
    }
    return desktop->HandleEvent(event, updateVisuals);
}

void zkUserInterfaceLocal::HandleNamedEvent(const char* eventName) {
    zkGuiScriptGuard guard;
    RunPendingStateChange();
    if (desktop != nullptr) {
        desktop->RunNamedEvent(eventName);
    }
}

void zkUserInterfaceLocal::RunOnStartup() {
    zkGuiScriptGuard guard;
    RunPendingStateChange();
    if (desktop != nullptr) {
        // A GUI that has both the startup script and a named event "onStartup" runs both, in this
        // order.
        desktop->RunScript(ON_STARTUP);
        desktop->RunNamedEvent("onStartup");
    }
}

void zkUserInterfaceLocal::Trigger(int msec) {
    zkGuiScriptGuard guard;
    RunPendingStateChange();
    time = msec;
    if (desktop != nullptr) {
        desktop->Trigger();
    }
}

const char* zkUserInterfaceLocal::Activate(bool activate, int msec) {
    zkGuiScriptGuard guard;
    RunPendingStateChange();
    time = msec;
    // Changed even when there is no desktop to tell.
    active = activate;
    if (desktop == nullptr) {
        return "";
    }
    activateCommands = "";
    desktop->Activate(activate, activateCommands);
    // Points into the member string, so the text lasts only until the next Activate or a saved
    // game replaces it.
    return activateCommands.c_str();
}

void zkUserInterfaceLocal::StateChanged(int msec, bool redraw) {
    zkGuiScriptGuard guard;
    // Cleared first, so scripts that enter this GUI again during the refresh do not start the same
    // one once more. A request made meanwhile stays waiting for the next use.
    stateChangePending = false;
    time = msec;
    if (desktop != nullptr) {
        desktop->StateChanged(redraw);
    }
    // The state key outranks the window tree. The flag is worked out anew at each refresh, which
    // also replaces a value given through SetInteractive.
    if (GetStateInt("noninteractive", "0") != 0) {
        interactive = false;
    } else {
        interactive = desktop != nullptr && desktop->Interactive();
    }
}

void zkUserInterfaceLocal::StateChangedBeforeNextUse(int msec) {
    stateChangePending = true;
    // The latest time wins: requests at 100 and 116 lead to one StateChanged(116, false).
    stateChangeTime = msec;
}

void zkUserInterfaceLocal::RunPendingStateChange() {
    if (stateChangePending) {
        StateChanged(stateChangeTime, false);
    }
}

// --- drawing ---

void zkUserInterfaceLocal::Redraw(int msec) {
    zkGuiScriptGuard guard;
    RunPendingStateChange();
    // Windows read the cursor through the state as whole units, so 320.7 becomes 320. This happens
    // even when nothing is drawn afterwards.
    SetStateInt("mousex", static_cast<int>(cursorX));
    SetStateInt("mousey", static_cast<int>(cursorY));
    if (loading || desktop == nullptr) {
        return;
    }
    time = msec;
    if (!onInitRun) {
        // Set before the scripts run, so a redraw nested in them does not run them a second time.
        onInitRun = true;
        desktop->RunOnInit();
    }
    zkGuiCanvas* dc = desktop->GetDC();
    if (dc == nullptr) {
        return;
    }
    // The 4:3 correction is for the flat 2D screen; GUIs being drawn on world surfaces go without
    // it.
    dc->SetAspectCorrection(ui_aspectCorrection.GetBool() && R_WorldGuiDrawingDepth() <= 0);
    // A reference to the manager's own rectangle, so a forced aspect written here stays in force
    // until something else sets it.
    zkRectangle& screen = zkUserInterfaceManagerLocal::VirtualScreen();
    if (desktop->forceAspectWidth > 0.0f && desktop->forceAspectHeight > 0.0f) {
        screen = zkRectangle(0.0f, 0.0f, desktop->forceAspectWidth, desktop->forceAspectHeight);
    }
    dc->SetVirtualSize(desktop->forceAspectWidth, desktop->forceAspectHeight);
    // The interval is shared by all GUIs: after a line at 1000, a redraw at 1200 prints nothing
    // and one at 1250 does.
    if (gui_debugScript.GetInteger() >= TRACE_REDRAW && msec - lastRedrawTraceTime >= REDRAW_TRACE_INTERVAL) {
        common->Printf("GUI: redraw gui=%s time=%d active=%d interactive=%d visible=%d r_skipGuiShaders=%d "
                       "cursor=%.1f,%.1f\n",
                       sourceName.c_str(), msec, active ? 1 : 0, interactive ? 1 : 0, desktop->visible ? 1 : 0,
                       cvarSystem->GetInteger("r_skipGuiShaders"), cursorX, cursorY);
        lastRedrawTraceTime = msec;
    }
    // Keeps drawing inside the virtual screen. The push and the pop must stay paired around the
    // redraw.
    dc->PushClip(screen);
    desktop->Redraw(0.0f, 0.0f);
    dc->PopClip();
}

void zkUserInterfaceLocal::DrawCursor() {
    zkGuiCanvas* dc = desktop != nullptr && desktop->GetDC() != nullptr ? desktop->GetDC() : sharedCanvas;
    if (dc == nullptr) {
        return;
    }
    // Without a desktop the pointer gets the menu size.
    const bool menu = desktop == nullptr || (desktop->GetFlags() & WINFLAG_MENUGUI) != 0;
    dc->DrawPointer(&cursorX, &cursorY, menu ? CURSOR_SIZE_MENU : CURSOR_SIZE_WORLD);
}

void zkUserInterfaceLocal::SetCursor(float x, float y) {
    zkGuiCanvas* dc = desktop != nullptr && desktop->GetDC() != nullptr ? desktop->GetDC() : sharedCanvas;
    float minX = 0.0f;
    float maxX = zkRenderSystem::SCREEN_WIDTH;
    float minY = 0.0f;
    float maxY = zkRenderSystem::SCREEN_HEIGHT;
    if (dc != nullptr) {
        dc->GetVisibleBounds(&minX, &maxX, &minY, &maxY);
    }
    // With bounds of 0 and 640, -50 becomes 0 and 700 becomes 640. A NaN fails both comparisons
    // and lands on the maximum.
    cursorX = x < minX ? minX : (x < maxX ? x : maxX);
    cursorY = y < minY ? minY : (y < maxY ? y : maxY);
}

// --- state ---

void zkUserInterfaceLocal::DeleteStateVar(const char* varName) {
    stateDict.Delete(varName);
}

const char* zkUserInterfaceLocal::GetStateString(const char* varName, const char* defaultString) const {
    return stateDict.GetString(varName, defaultString);
}

bool zkUserInterfaceLocal::GetStateBool(const char* varName, const char* defaultString) const {
    // Goes through the integer form, so "1" is true while a word such as "true" reads as 0 and is
    // false.
    return GetStateInt(varName, defaultString) != 0;
}

int zkUserInterfaceLocal::GetStateInt(const char* varName, const char* defaultString) const {
    return std::atoi(stateDict.GetString(varName, defaultString));
}

float zkUserInterfaceLocal::GetStateFloat(const char* varName, const char* defaultString) const {
    return static_cast<float>(std::atof(stateDict.GetString(varName, defaultString)));
}

// The old state values are read only for the trace: the HUD sets dozens every frame.
bool zkUserInterfaceLocal::Tracing() {
    return gui_debugScript.GetInteger() >= TRACE_STATE;
}

void zkUserInterfaceLocal::TraceIntChange(const char* varName, int value, int old) {
    if (Tracing() && value != old) {
        common->Printf("GUI: state %s = %d (was %d) gui=%s\n", varName, value, old, sourceName.c_str());
    }
}

void zkUserInterfaceLocal::SetStateString(const char* varName, const char* value) {
    const bool tracing = Tracing();
    // Copied into a string of its own, since Set may replace the text that GetString points to.
    // The comparison below ignores case, so a change of case alone is not printed.
    const zkStr old = tracing ? stateDict.GetString(varName, "") : "";
    // A null value is stored as an empty string.
    const char* text = value != nullptr ? value : "";
    stateDict.Set(varName, text);
    if (tracing && zkStr::CompareNoCase(old.c_str(), text) != 0) {
        common->Printf("GUI: state %s = \"%s\" (was \"%s\") gui=%s\n", varName, text, old.c_str(), sourceName.c_str());
    }
}

void zkUserInterfaceLocal::SetStateBool(const char* varName, bool value) {
    const int old = Tracing() && GetStateBool(varName, "0") ? 1 : 0;
    stateDict.Set(varName, value ? "1" : "0");
    TraceIntChange(varName, value ? 1 : 0, old);
}

void zkUserInterfaceLocal::SetStateInt(const char* varName, int value) {
    // With tracing off the old value is just 0, and TraceIntChange prints nothing.
    const int old = Tracing() ? GetStateInt(varName, "0") : 0;
    stateDict.Set(varName, FormatTemp("%i", value));
    TraceIntChange(varName, value, old);
}

void zkUserInterfaceLocal::SetStateFloat(const char* varName, float value) {
    const bool tracing = Tracing();
    const float old = tracing ? GetStateFloat(varName, "0") : 0.0f;
    // Six decimals are kept: 0.1234567 is stored as "0.123457", and GetStateFloat returns the
    // rounded value.
    stateDict.Set(varName, FormatTemp("%f", value));
    const bool changed = value != old || std::isnan(value) || std::isnan(old);
    if (tracing && changed) {
        common->Printf("GUI: state %s = %.4f (was %.4f) gui=%s\n", varName, value, old, sourceName.c_str());
    }
}

zkVec4 zkUserInterfaceLocal::GetExtraVec4() const {
    return lightColorVar != nullptr ? lightColorVar->Value() : zkVec4(0.0f, 0.0f, 0.0f, 0.0f);
}

// Every window with a "bind" variable shows the keys bound to that command.
void zkUserInterfaceLocal::SetKeyBindingNames() {
    if (desktop == nullptr || keyInput == nullptr) {
        return;
    }
    // Walks the tree with a list as its stack instead of recursion. Children are pushed last to
    // first, so they come off first to last, each after its parent.
    zkList<zkWindow*> stack;
    stack.Append(desktop);
    while (stack.Num() > 0) {
        zkWindow* window = stack[stack.Num() - 1];
        stack.RemoveIndex(stack.Num() - 1);
        zkWinVar* bind = window->LookupWinVar("bind", false, nullptr);
        if (bind != nullptr) {
            // An indirect key names its command through another state key.
            const zkStr command = bind->ResolvedKey();
            // The command itself is the state key, and the names of its keys are the value.
            SetStateString(command.c_str(), keyInput->KeysForBinding(command.c_str()));
        }
        for (int i = window->GetChildCount() - 1; i >= 0; i--) {
            stack.Append(window->GetChild(i));
        }
    }
}

// --- save games and demos ---

namespace {

void WriteInt(zkFile* f, int32_t value) {
    f->Write(&value, sizeof(value));
}

}  // namespace

// The order is pair count, pairs, three flag bytes, time, three command texts, cursor, windows.
// ReadFromSaveGame reads the same sequence, so a change here needs its match there.
bool zkUserInterfaceLocal::WriteToSaveGame(zkFile* file) const {
    WriteInt(file, stateDict.GetNumPairs());
    for (int i = 0; i < stateDict.GetNumPairs(); i++) {
        const zkDictPair* pair = stateDict.GetPair(i);
        zkWindow::WriteSaveGameString(pair->GetKey(), file);
        zkWindow::WriteSaveGameString(pair->GetValue(), file);
    }
    const uint8_t flagBytes[3] = {active, interactive, uniqued};
    file->Write(flagBytes, sizeof(flagBytes));
    WriteInt(file, time);
    zkWindow::WriteSaveGameString(activateCommands.c_str(), file);
    zkWindow::WriteSaveGameString(deferredCommands.c_str(), file);
    zkWindow::WriteSaveGameString(returnCommands.c_str(), file);
    file->Write(&cursorX, sizeof(cursorX));
    file->Write(&cursorY, sizeof(cursorY));
    // Nothing in the file tells whether windows follow, so the GUI that reads it must have a
    // desktop exactly when this one did.
    if (desktop != nullptr) {
        desktop->WriteToSaveGame(file);
    }
    return true;
}

bool zkUserInterfaceLocal::ReadFromSaveGame(zkFile* file) {
    // The old state goes first, so a false return can leave the GUI partly restored.
    stateDict.Clear();
    int32_t pairs = 0;
    if (file->Read(&pairs, sizeof(pairs)) != sizeof(pairs) || pairs < 0) {
        return false;
    }
    zkStr key;
    zkStr value;
    for (int i = 0; i < pairs; i++) {
        // Each pair takes at least its two lengths, so a count beyond the
        // bytes left ends here instead of looping.
        if (!zkWindow::ReadSaveGameString(key, file) || !zkWindow::ReadSaveGameString(value, file)) {
            return false;
        }
        stateDict.Set(key.c_str(), value.c_str());
    }
    uint8_t flagBytes[3] = {};
    if (file->Read(flagBytes, sizeof(flagBytes)) != sizeof(flagBytes)) {
        return false;
    }
    active = flagBytes[0] != 0;
    interactive = flagBytes[1] != 0;
    uniqued = flagBytes[2] != 0;
    // The operands of || run from left to right and stop at the first failure, so their order is
    // the order of the fields in the file.
    if (file->Read(&time, sizeof(time)) != sizeof(time) || !zkWindow::ReadSaveGameString(activateCommands, file) ||
        !zkWindow::ReadSaveGameString(deferredCommands, file) ||
        !zkWindow::ReadSaveGameString(returnCommands, file) ||
        file->Read(&cursorX, sizeof(cursorX)) != sizeof(cursorX) ||
        file->Read(&cursorY, sizeof(cursorY)) != sizeof(cursorY)) {
        return false;
    }
    if (desktop != nullptr) {
        desktop->ReadFromSaveGame(file);
        // The window read returns no result that is used here; a failure shows in this flag, asked
        // for afterwards.
        return !desktop->SaveReadFailed();
    }
    return true;
}

void zkUserInterfaceLocal::WriteToDemoFile(zkDemoFile* file) {
    file->WriteDict(stateDict);
    if (desktop != nullptr) {
        desktop->WriteToDemoFile(file);
    }
    file->WriteFloat(cursorX);
    file->WriteFloat(cursorY);
}

void zkUserInterfaceLocal::ReadFromDemoFile(zkDemoFile* file) {
    file->ReadDict(stateDict);
    // Must follow ReadDict, because the name comes out of the dictionary just read.
    SetSourceFile(stateDict.GetString("name", ""));
    bool created = false;
    if (desktop != nullptr) {
        file->Log("re-using gui\n");
    } else {
        file->Log("creating new gui\n");
        desktop = new zkWindow(sharedCanvas, this);
        // No definition file is parsed on this path, so the desktop flag is set by hand. The
        // created argument tells the window whether it is new or reused.
        desktop->SetFlag(WINFLAG_DESKTOP);
        created = true;
    }
    desktop->ReadFromDemoFile(file, created);
    file->ReadFloat(cursorX);
    file->ReadFloat(cursorY);
    zkUserInterfaceManagerLocal::RegisterDemoGui(this);
}
