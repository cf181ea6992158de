// Input routing through the window tree (keys, characters, mouse motion),
// focus moves, ticks, time events and the variables that call named events.

#include "framework/CVar.h"
#include "framework/Common.h"
#include "sys/events/SysEvent.h"
#include "framework/input/KeyInput.h"
#include "framework/input/KeyNumbers.h"
#include "ui/GuiCanvas.h"
#include "ui/GuiStrings.h"
#include "ui/ScriptList.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/Window.h"

// Off the edit path, the mouse handlers route input as usual. With gui_edit set, middle clicks
// select windows, a press outside a child's client area captures that child, and selected children
// are captured on the second button.
extern zkCVar gui_edit;
extern zkCVar gui_debugScript;

namespace {

// Least time between two runs of a window's Tick. With lastTimeRun at 100, a call at 115 is turned
// away and a call at 116 runs.
constexpr int TICK_MSEC = 16;
// The pointer shape every event starts from: the arrow.
constexpr int EVENT_POINTER_SHAPE = 2;
// Motion whose x or y delta equals this value is dropped by RouteMouse. The comparison is exact,
// so the sender has to pass this very number.
constexpr float MOUSE_IGNORED_DELTA = -2000.0f;
constexpr int TRACE_NAMED_EVENTS = 1;
constexpr const char CHILD_SELECTED[] = "childsel";
constexpr const char COMMAND_SEPARATOR[] = " ; ";

// Set by the first onAction and onActionRelease of one desktop event;
// events of two GUIs never interleave, so one pair serves every window.
bool actionRan = false;
// HandleEvent clears both flags when the desktop window receives an event, so between events they
// still describe the last one.
bool releaseRan = false;

// Valid for key events, where value2 is the up or down state. In a mouse motion event the same
// field carries the y delta.
bool IsPress(const zkSysEvent* event) {
    return event->value2 != 0;
}

}  // namespace

bool zkWindow::ActionRanThisEvent() {
    return actionRan;
}

bool zkWindow::ReleaseRanThisEvent() {
    return releaseRan;
}

// A window can be reached before it has its parent's gui, so entry points call this first. It
// copies one level; Tick walks from parents to children, so each child copies from a parent that
// has already been updated.
void zkWindow::TakeParentGui() {
    if (parent != nullptr && parent->gui != gui) {
        gui = parent->gui;
    }
}

bool zkWindow::TakesEvents(const zkWindow* child) {
    return child != nullptr && child->visible && !child->noEvents;
}

// The last entry of children is the first one asked about mouse input, and drawWindows holds the
// drawing order, so both lists must change together. A child may be missing from either list,
// which is why each index is checked on its own. The mouse loops may call this while walking down:
// with A, B, C and B moved at index 1, the list becomes A, C, B and the next index still finds A.
void zkWindow::BringToFront(zkWindow* child) {
    const int index = children.FindIndex(child);
    if (index >= 0) {
        children.RemoveIndex(index);
        children.Append(child);
    }
    const int drawIndex = drawWindows.FindIndex(child);
    if (drawIndex >= 0) {
        drawWindows.RemoveIndex(drawIndex);
        drawWindows.Append(child);
    }
}

// Collects what the scripts of this window queued, followed by commands the GUI deferred from time
// events: "a" and "b" come out as "a ; b". The text goes into the GUI's own string because
// pendingCommand is emptied before the return. The pointer lasts until that string is next
// written, which the next FinishEvent on the same GUI does.
const char* zkWindow::FinishEvent() {
    zkStr& out = gui->ReturnCommands();
    out = pendingCommand;
    // Emptied once taken, so the first window to finish during an event delivers the deferred
    // commands and its parents do not repeat them.
    zkStr& deferred = gui->PendingCommand();
    if (deferred.Length() > 0) {
        out += COMMAND_SEPARATOR;
        out += deferred;
        deferred = "";
    }
    pendingCommand = "";
    return out.c_str();
}

// Entry point for events, both from outside and from a parent passing one to a child. The desktop
// first brings time, registers and positions up to date, then the event is routed by type. A
// non-empty result from the routing is returned at once; otherwise FinishEvent supplies this
// window's queued commands. A hidden desktop, or one with noEvents, still ticks but routes
// nothing.
const char* zkWindow::HandleEvent(const zkSysEvent* event, bool* updateVisuals) {
    TakeParentGui();
    if (gui == nullptr) {
        return "";
    }
    // Drops text left from an earlier event. Commands queued on a child outside HandleEvent must
    // therefore be moved away before its next event, which MoveCommandToDesktop does for mouse
    // motion.
    pendingCommand = "";
    if ((flags & WINFLAG_DESKTOP) != 0) {
        actionRan = false;
        releaseRan = false;
        if (expressionRegisters.Num() > 0 && ops.Num() > 0) {
            EvaluateCycle();
        }
        // Ticking and positioning come before routing, so the hit tests further down work on the
        // layout of the current time. Tick may decline if too little time has passed, but
        // positions are refreshed regardless.
        Tick(gui->GetTime());
        UpdateActualPositions(0.0f, 0.0f);
        if (dc != nullptr) {
            // The shape is reset before RouteMouse, which then puts in the cursorIndex of the
            // child under the pointer. Without this reset, the shape of a window the pointer has
            // left would stay.
            dc->SetPointerShape(EVENT_POINTER_SHAPE);
        }
    }
    if (visible && !noEvents) {
        UpdateTabs(true);
        const char* result = "";
        if (event->type == SE_KEY) {
            EvalRegs(-1, true);
            if (updateVisuals != nullptr) {
                *updateVisuals = true;
            }
            result = HandleKeyEvent(event, updateVisuals);
        } else if (event->type == SE_MOUSE) {
            if (updateVisuals != nullptr) {
                *updateVisuals = true;
            }
            result = RouteMouse(static_cast<float>(event->value), static_cast<float>(event->value2));
        } else if (event->type == SE_CHAR) {
            result = ToFocus(event, updateVisuals);
        }
        // An empty string means no command came back, so the event continues to FinishEvent. A
        // null result stops here and is turned into an empty string, which lets callers read
        // result[0] without a check.
        if (result == nullptr || result[0] != '\0') {
            return result != nullptr ? result : "";
        }
    }
    return FinishEvent();
}

// The test against this keeps a focused window from sending the event to itself without end.
const char* zkWindow::ToFocus(const zkSysEvent* event, bool* updateVisuals) {
    zkWindow* focus = GetFocusedChild();
    if (focus == nullptr || focus == this) {
        return "";
    }
    return focus->HandleEvent(event, updateVisuals);
}

// Mouse buttons arrive as key events and are routed by pointer position; the other keys go to the
// focus window. For Tab, Escape and Enter this window acts itself when the focus window gives back
// an empty command.
const char* zkWindow::HandleKeyEvent(const zkSysEvent* event, bool* updateVisuals) {
    switch (event->value) {
        case K_MOUSE1:
            return HandleMouse1(event, updateVisuals);
        case K_MOUSE2:
            return HandleMouse2(event, updateVisuals);
        case K_MOUSE3:
            return HandleMouse3(event);
        case K_TAB:
            if (!IsPress(event)) {
                return ToFocus(event, updateVisuals);
            }
            if (GetFocusedChild() == nullptr) {
                return "";
            } else {
                const char* result = ToFocus(event, updateVisuals);
                if (result[0] != '\0') {
                    return result;
                }
                // Reached on a press the focus window did not answer with a command. Shift
                // reverses the direction; without a keyInput the move is forward.
                MoveFocus(keyInput != nullptr && keyInput->IsDown(K_SHIFT) ? -1 : 1);
                return "";
            }
        case K_ESCAPE: {
            const char* result = ToFocus(event, updateVisuals);
            // The release of Escape ends here, so ON_ESC runs once per key stroke rather than
            // twice.
            if (result[0] != '\0' || !IsPress(event)) {
                return result;
            }
            RunScript(ON_ESC);
            return "";
        }
        case K_ENTER: {
            const char* result = ToFocus(event, updateVisuals);
            if (result[0] != '\0') {
                return result;
            }
            // Enter stands in for a click on windows that ask for it. It runs the scripts directly
            // and leaves actionRan and releaseRan untouched.
            if ((flags & WINFLAG_WANTENTER) != 0) {
                RunScript(IsPress(event) ? ON_ACTION : ON_ACTIONRELEASE);
            }
            return "";
        }
        default:
            return ToFocus(event, updateVisuals);
    }
}

// Finds the windows under the pointer, front to back, and hands the event down before running this
// window's own script, so inner windows get the first chance at ON_ACTION. A child that returns a
// command, or a modal child that takes the event, ends the search; after any other child the
// windows beneath it are asked too.
const char* zkWindow::HandleMouse1(const zkSysEvent* event, bool* updateVisuals) {
    const bool press = IsPress(event);
    const float x = gui->CursorX();
    const float y = gui->CursorY();
    if (press && IsTabContainer()) {
        const int hit = TabHitTest(x, y);
        if (hit >= 0) {
            const int before = activeTab;
            // The tab is chosen through the activetab variable, and UpdateTabs then brings
            // activeTab into line with it. The press is used up when activeTab really changes; a
            // click on the tab already shown goes on to the children.
            zkWinVar* activeVar = LookupWinVar("activetab", false, nullptr);
            if (activeVar != nullptr) {
                activeVar->Set(FormatTemp("%d", hit));
            }
            UpdateTabs(true);
            if (activeTab != before) {
                return "";
            }
        }
    }
    zkWindow* desktop = Desktop();
    // Releasing the button ends a capture wherever the pointer is, and the windows beneath do not
    // see that release.
    if (!press && this == desktop && captureChild != nullptr) {
        captureChild->LoseCapture();
        captureChild = nullptr;
        return "";
    }
    for (int i = children.Num() - 1; i >= 0; i--) {
        zkWindow* child = children[i];
        if (!TakesEvents(child) || !child->Contains(x, y)) {
            continue;
        }
        const bool modal = (child->flags & WINFLAG_MODAL) != 0;
        if (press) {
            if (modal) {
                BringToFront(child);
            }
            SetFocus(child);
            if ((child->flags & WINFLAG_HOLD_CAPTURE) != 0) {
                SetCapture(child);
            }
        }
        // The child's bounds and its client area are tested separately. A press inside the bounds
        // but outside the client area gives focus and stops here, while a release there goes on to
        // the next window.
        if (child->Contains(child->clientRect, x, y)) {
            SetFocus(child);
            const char* result = child->HandleEvent(event, updateVisuals);
            if (result[0] != '\0') {
                return result;
            }
            if (modal) {
                return "";
            }
        } else if (press) {
            SetFocus(child);
            if (gui_edit.GetBool()) {
                SetCapture(child);
            }
            return "";
        }
    }
    if (press && !actionRan) {
        actionRan = RunScript(ON_ACTION);
    } else if (!releaseRan) {
        releaseRan = RunScript(ON_ACTIONRELEASE);
    }
    return "";
}

// Routes like the first button but runs no script of this window. While a capture is held, a
// release goes no further: the desktop ends the capture and other windows return empty.
const char* zkWindow::HandleMouse2(const zkSysEvent* event, bool* updateVisuals) {
    const bool press = IsPress(event);
    zkWindow* desktop = Desktop();
    if (!press && desktop->captureChild != nullptr) {
        if (this == desktop) {
            captureChild->LoseCapture();
            captureChild = nullptr;
        }
        return "";
    }
    const float x = gui->CursorX();
    const float y = gui->CursorY();
    for (int i = children.Num() - 1; i >= 0; i--) {
        zkWindow* child = children[i];
        if (!TakesEvents(child) || !child->Contains(x, y)) {
            continue;
        }
        const bool modal = (child->flags & WINFLAG_MODAL) != 0;
        if (press) {
            if (modal) {
                BringToFront(child);
            }
            SetFocus(child);
        }
        // A captured child of the desktop gets the event outside its client area as well, though
        // the pointer must still be within its bounds, as tested above.
        const bool captured = this == desktop && child == captureChild;
        if (child->Contains(child->clientRect, x, y) || captured) {
            if (gui_edit.GetBool() && (child->flags & WINFLAG_EDIT_SELECTED) != 0) {
                SetCapture(child);
            }
            const char* result = child->HandleEvent(event, updateVisuals);
            if (result[0] != '\0') {
                return result;
            }
            if (modal) {
                return "";
            }
        }
    }
    return "";
}

// Toggles the edit selection of direct children under the pointer, including hidden ones and those
// with noEvents. Unlike the other buttons it walks from the first child forward. Selecting a child
// clears this window's own selection and returns at once; clearing a child's selection lets the
// loop go on to a sibling that overlaps it.
const char* zkWindow::HandleMouse3(const zkSysEvent* event) {
    if (!gui_edit.GetBool() || !IsPress(event)) {
        return "";
    }
    const float x = gui->CursorX();
    const float y = gui->CursorY();
    for (int i = 0; i < children.Num(); i++) {
        zkWindow* child = children[i];
        const zkRectangle& r = child->drawRect;
        // A child with an empty drawRect covers no area that could be clicked.
        if (r.w == 0.0f && r.h == 0.0f) {
            continue;
        }
        if (!child->Contains(x, y)) {
            continue;
        }
        child->flags ^= WINFLAG_EDIT_SELECTED;
        if ((child->flags & WINFLAG_EDIT_SELECTED) != 0) {
            flags &= ~WINFLAG_EDIT_SELECTED;
            return CHILD_SELECTED;
        }
    }
    return "";
}

// The next focusable window in drawing order from the focus window, not
// wrapping past the top-level window that holds it.
void zkWindow::MoveFocus(int direction) {
    zkWindow* start = GetFocusedChild();
    if (start == nullptr || start->parent == nullptr) {
        return;
    }
    zkWindow* owner = start->parent;
    int index = owner->drawWindows.FindIndex(start) + direction;
    while (owner != nullptr) {
        while (index >= 0 && index < owner->drawWindows.Num()) {
            zkWindow* candidate = owner->drawWindows[index];
            if (candidate == start) {
                return;
            }
            if (TakesEvents(candidate)) {
                // Tested before descending, so a focusable container takes the focus itself and
                // its children are not searched from here.
                if ((candidate->flags & WINFLAG_FOCUSABLE) != 0) {
                    SetFocus(candidate);
                    return;
                }
                if (candidate->drawWindows.Num() > 0) {
                    owner = candidate;
                    // A container is entered at the end the walk comes from: the first child going
                    // forward, the last going backward.
                    index = direction > 0 ? 0 : owner->drawWindows.Num() - 1;
                    continue;
                }
            }
            index += direction;
        }
        zkWindow* up = owner->parent;
        if (up == nullptr || (up->flags & WINFLAG_DESKTOP) != 0) {
            return;
        }
        // The container's place must be looked up before owner changes. Stepping by direction
        // passes the container itself, which was left behind when the walk went inside.
        index = up->drawWindows.FindIndex(owner) + direction;
        owner = up;
    }
}

// Children reached by RouteMouse do not go through HandleEvent, so no FinishEvent of theirs would
// collect what their enter and exit scripts queue. On the desktop it is returned by the
// FinishEvent that closes the same event.
void zkWindow::MoveCommandToDesktop(zkWindow* from) {
    zkWindow* desktop = Desktop();
    if (from->pendingCommand.Length() > 0 && from != desktop) {
        desktop->AddCommand(from->pendingCommand.c_str());
        from->pendingCommand = "";
    }
}

// Updates which child is under the pointer, one level per change. If the pointer lands on a button
// inside a panel, the first motion enters the panel and the next one, finding the panel already in
// overChild, goes down and enters the button. A capture on the desktop bypasses the search and
// sends motion straight to the captured window.
const char* zkWindow::RouteMouse(float xd, float yd) {
    if ((flags & WINFLAG_DESKTOP) != 0 && captureChild != nullptr) {
        return captureChild->RouteMouse(xd, yd);
    }
    if (xd == MOUSE_IGNORED_DELTA || yd == MOUSE_IGNORED_DELTA || gui == nullptr) {
        return "";
    }
    const float x = gui->CursorX();
    const float y = gui->CursorY();
    for (int i = children.Num() - 1; i >= 0; i--) {
        zkWindow* child = children[i];
        if (!TakesEvents(child) || !child->Contains(x, y)) {
            continue;
        }
        if (dc != nullptr) {
            dc->SetPointerShape(child->cursorIndex);
        }
        child->mouseOver = true;
        if (child == overChild) {
            // A window that holds capture gets no motion from mere hovering; motion reaches it
            // through the capture branch above.
            if ((child->flags & WINFLAG_HOLD_CAPTURE) == 0) {
                child->RouteMouse(xd, yd);
            }
            return "";
        }
        if (overChild != nullptr) {
            // Exit comes before enter, and each queue is moved right away, so the desktop receives
            // the old window's commands ahead of the new one's.
            overChild->MouseExit();
            MoveCommandToDesktop(overChild);
        }
        overChild = child;
        child->MouseEnter();
        MoveCommandToDesktop(child);
        return "";
    }
    if (overChild != nullptr) {
        overChild->MouseExit();
        MoveCommandToDesktop(overChild);
        overChild = nullptr;
    }
    return "";
}

// --- ticks and time ---

bool zkWindow::Tick(int time) {
    TakeParentGui();
    // Times come from save games too: differences are taken in 64 bits.
    if (gui == nullptr || static_cast<int64_t>(time) - lastTimeRun < TICK_MSEC) {
        return false;
    }
    lastTimeRun = time;
    // Variables come first, then the registers computed from them, then transitions, time events
    // and the frame script, so scripts see the values of this tick.
    zkWinVar::UpdateList(updateVars);
    if (expressionRegisters.Num() > 0 && ops.Num() > 0) {
        EvaluateCycle();
    }
    if ((flags & WINFLAG_TRANSITIONING) != 0) {
        RunTransitions();
    }
    RunTimeEvents();
    RunScript(ON_FRAME);
    for (int i = 0; i < children.Num(); i++) {
        children[i]->Tick(time);
    }
    return true;
}

// Fires every pending event whose time, counted from timeLine, has come. With timeLine at 5000, an
// event at 250 fires in the first call where the GUI time is 5250 or more. While noTime is set
// nothing fires and the GUI clock runs on, so on a started time line overdue events all fire in
// the first call afterwards.
void zkWindow::RunTimeEvents() {
    TakeParentGui();
    if (gui == nullptr || noTime) {
        return;
    }
    const int now = gui->GetTime();
    // -1 marks a time line that has not started; it starts at the first call that gets this far.
    if (timeLine == -1) {
        timeLine = now;
    }
    pendingCommand = "";
    for (int i = 0; i < timeLineEvents.Num(); i++) {
        zkWindowTimeEvent* event = timeLineEvents[i];
        if (!event->pending || event->time > static_cast<int64_t>(now) - timeLine) {
            continue;
        }
        // Cleared before the script runs, so if the script changes pending, that change is kept.
        event->pending = false;
        if (gui_debugScript.GetInteger() > TRACE_NAMED_EVENTS) {
            common->Printf("GUI: onTime window=%s time=%d gui=%s\n", name.c_str(), event->time, GuiName());
        }
        RunScriptList(event->event);
    }
    // No event may be in progress here, so the commands wait in the GUI's deferred string until a
    // FinishEvent picks them up. An inactive GUI defers nothing.
    if (gui->IsActive() && pendingCommand.Length() > 0) {
        zkStr& deferred = gui->PendingCommand();
        if (deferred.Length() > 0) {
            deferred += COMMAND_SEPARATOR;
        }
        deferred += pendingCommand;
    }
}

// Treats boolean variables of the definition as one-shot requests: a true value is set back to
// false and the matching named event runs. Setting the variable false first means a script that
// sets it again asks for another run. A variable that is missing or not a boolean is ignored,
// since the cast gives null.
void zkWindow::RunCallEvents() {
    static const char* const callVars[] = {"onCallEnable", "onCallDisable", "onCallReset"};
    static const char* const callEvents[] = {"Enable", "Disable", "Reset"};
    for (int i = 0; i < 3; i++) {
        auto* var = dynamic_cast<zkWinBool*>(FindDefinedVar(callVars[i]));
        if (var == nullptr || !*var) {
            continue;
        }
        *var = false;
        // The named events run on the desktop when there is one, even if the variable belongs to a
        // window deeper in the tree.
        zkWindow* target = gui != nullptr && gui->GetDesktop() != nullptr ? gui->GetDesktop() : this;
        target->RunNamedEvent(callEvents[i]);
    }
    // onStart is consumed in any window type. It restarts the trail clock in the two types named
    // below, and there just when splineIn is true.
    auto* start = dynamic_cast<zkWinBool*>(FindDefinedVar("onStart"));
    if (start == nullptr || !*start) {
        return;
    }
    *start = false;
    const bool credits = zkStr::CompareNoCase(definitionType.c_str(), "creditDef") == 0 ||
                         zkStr::CompareNoCase(definitionType.c_str(), "splineDef") == 0;
    auto* splineIn = dynamic_cast<zkWinBool*>(FindDefinedVar("splineIn"));
    if (credits && splineIn != nullptr && *splineIn && gui != nullptr) {
        trailStartTime = gui->GetTime();
    }
}

// True if this window or any descendant has an ON_ACTION script. Visibility and noEvents are not
// considered, so a hidden button still makes its parents interactive.
bool zkWindow::Interactive() const {
    if (scripts[ON_ACTION] != nullptr) {
        return true;
    }
    for (int i = 0; i < children.Num(); i++) {
        if (children[i]->Interactive()) {
            return true;
        }
    }
    return false;
}

int zkWindow::TreeMemorySize() const {
    int size = MemorySize();
    for (int i = 0; i < children.Num(); i++) {
        size += children[i]->TreeMemorySize();
    }
    return size;
}
