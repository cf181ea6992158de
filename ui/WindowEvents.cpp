// The window's virtual operations, script runs, named events, time resets,
// tab selection and the start of transitions.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "baselib/core/TimeUnits.h"
#include "baselib/math/Math.h"
#include "framework/Common.h"
#include "engine/session/Session.h"
#include "ui/GuiMaterialSize.h"
#include "ui/GuiStrings.h"
#include "ui/ScriptList.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/Window.h"

namespace {

// Passes events through the window tree: a window reacts itself, mostly by running one of its
// scripts, and hands the event on to its children. Scripts are chosen by slot or by event name,
// and both ways end in RunScriptList. Named events and state changes first refresh the variables
// and then evaluate the registers, so that expressions work from current values. UpdateTabs keeps
// one tab visible and takes hover, capture and focus from the others. Time resets and transitions
// are measured on the GUI clock, with 0 used when there is no GUI.
constexpr const char TAB_CONTAINER_KEYWORD[] = "tabContainerDef";
constexpr const char TAB_KEYWORD[] = "tabDef";
constexpr const char CREDIT_KEYWORD[] = "creditDef";
constexpr const char ACTIVE_TAB_VAR[] = "activetab";

}  // namespace


// Does nothing with the data itself and only passes it down. The flag received is ignored, and
// children are told true, which lets an override tell a call from its parent.
void zkWindow::ChildRecurseHook6(void* data, bool) {
    for (int i = 0; i < children.Num(); i++) {
        children[i]->ChildRecurseHook6(data, true);
    }
}

void zkWindow::ChildRecurseHook7(void* data, bool) {
    for (int i = 0; i < children.Num(); i++) {
        children[i]->ChildRecurseHook7(data, true);
    }
}

void zkWindow::FinishParse() {}

void zkWindow::RunOnInit() {
    // A GUI restored from a save game already holds what its onInit did.
    if (session == nullptr || !session->IsLoadingSaveGame()) {
        // Parents run before their children, so a child's script can build on what the parent has
        // set up.
        RunScript(ON_INIT);
    }
    for (int i = 0; i < children.Num(); i++) {
        children[i]->RunOnInit();
    }
    // Last, so that a tab's activation script runs after the init scripts of the whole subtree.
    UpdateTabs(true);
}

// The updated variables come first, since the script may read them. The command string is shared
// by the whole tree: once it holds text, a window leaving this method adds a separator, so whoever
// appends next need not add one.
void zkWindow::Activate(bool activate, zkStr& commands) {
    zkWinVar::UpdateList(updateVars);
    RunScript(activate ? ON_ACTIVATE : ON_DEACTIVATE);
    for (int i = 0; i < children.Num(); i++) {
        children[i]->Activate(activate, commands);
    }
    if (commands.Length() > 0) {
        commands += " ; ";
    }
}

void zkWindow::Trigger() {
    RunScript(ON_TRIGGER);
    for (int i = 0; i < children.Num(); i++) {
        children[i]->Trigger();
    }
    // After the children, so that changes made by their scripts are included. On the desktop this
    // also redraws.
    StateChanged(true);
}

void zkWindow::GainFocus() {}

void zkWindow::LoseFocus() {}

void zkWindow::GainCapture() {}

// Clears only the window's own flag. The desktop's captureChild is a separate record that the
// caller has to reset, as UpdateTabs does.
void zkWindow::LoseCapture() {
    flags &= ~WINFLAG_HAS_CAPTURE;
}

void zkWindow::EmptyHook16() {}

void zkWindow::EmptyHook17() {}

void zkWindow::MouseExit() {
    if (!noEvents) {
        RunScript(ON_MOUSEEXIT);
    }
}

void zkWindow::MouseEnter() {
    if (!noEvents) {
        RunScript(ON_MOUSEENTER);
    }
}

void zkWindow::SetPartner(zkWindow*) {}

void zkWindow::PartnerUpdated(zkWindow*) {}

// Goes from the top down: variables, then expressions, then the windows below, and drawing only
// after that. By the time the desktop draws, the whole tree has been refreshed.
void zkWindow::StateChanged(bool redraw) {
    zkWinVar::UpdateList(updateVars);
    // Without both registers and operations there is nothing to compute, and the shared register
    // array is left to the window that used it last.
    if (expressionRegisters.Num() > 0 && ops.Num() > 0) {
        EvaluateCycle();
    }
    for (int i = 0; i < drawWindows.Num(); i++) {
        drawWindows[i]->StateChanged(redraw);
    }
    if (!redraw) {
        return;
    }
    // Only the desktop starts a drawing pass, because Redraw reaches the other windows by itself.
    // Calling it for every window would draw subtrees repeatedly.
    if ((flags & WINFLAG_DESKTOP) != 0) {
        Redraw(0.0f, 0.0f);
    }
    GuiMaterialAdvanceVideo(backgroundMaterial, gui != nullptr ? gui->GetTime() : 0);
}

void zkWindow::ReadFromDemoFile(zkDemoFile*, bool) {}

void zkWindow::WriteToDemoFile(zkDemoFile*) {}

void zkWindow::EmptyHook30() {}

void zkWindow::EmptyHook31() {}

void zkWindow::RunNamedEvent(const char* eventName) {
    for (int i = 0; i < namedEvents.Num(); i++) {
        // Names are compared without regard to case, and the search ends at the first match: of
        // two events with the same name in one window, the second does not run. The children are
        // asked whether or not a match was found.
        if (zkStr::CompareNoCase(namedEvents[i]->name.c_str(), eventName) != 0) {
            continue;
        }
        zkWinVar::UpdateList(updateVars);
        if (expressionRegisters.Num() > 0 && ops.Num() > 0) {
            EvaluateCycle();
        }
        RunScriptList(namedEvents[i]->event);
        break;
    }
    for (int i = 0; i < children.Num(); i++) {
        children[i]->RunNamedEvent(eventName);
    }
    // Credit windows understand three names on their own account. This comes after scripts and
    // children, so a definition may also attach a script to "Enable" without losing the built-in
    // effect.
    if (zkStr::CompareNoCase(definitionType.c_str(), CREDIT_KEYWORD) != 0) {
        return;
    }
    if (zkStr::CompareNoCase(eventName, "Enable") == 0) {
        creditsEnabled = true;
    } else if (zkStr::CompareNoCase(eventName, "Disable") == 0) {
        creditsEnabled = false;
    } else if (zkStr::CompareNoCase(eventName, "Reset") == 0) {
        trailStartTime = -1;
    }
}

// --- scripts and commands ---

bool zkWindow::RunScript(int index) {
    if (index < 0 || index >= SCRIPT_COUNT || scripts[index] == nullptr) {
        return false;
    }
    return RunScriptList(scripts[index]);
}

bool zkWindow::RunScriptList(zkScriptList* list) {
    if (list == nullptr) {
        return false;
    }
    // The pointer is checked before anything is read through it, because a list may have been
    // deleted while a window or event still held its address. False means that nothing ran.
    if (!zkScriptList::IsLive(list)) {
        common->Warning(guiText::SKIPPING_SCRIPT_LIST, static_cast<void*>(list), static_cast<void*>(this));
        return false;
    }
    list->Execute(this);
    return true;
}

// The window takes ownership in either case: a list for an invalid slot is deleted at once, and a
// valid one replaces and deletes its predecessor. The caller must not use or delete the list by
// another path afterwards.
void zkWindow::SetScript(int index, zkScriptList* list) {
    if (index < 0 || index >= SCRIPT_COUNT) {
        delete list;
        return;
    }
    delete scripts[index];
    scripts[index] = list;
}

zkScriptList* zkWindow::GetScript(int index) const {
    return index >= 0 && index < SCRIPT_COUNT ? scripts[index] : nullptr;
}

// Events are kept in the order of the calls and are not sorted by time. A new event starts out
// pending, meaning it has yet to run.
void zkWindow::AddTimeEvent(int time, zkScriptList* list) {
    auto* event = new zkWindowTimeEvent;
    event->time = time;
    event->event = list;
    event->pending = true;
    timeLineEvents.Append(event);
}

void zkWindow::AddNamedEvent(const char* eventName, zkScriptList* list) {
    auto* event = new zkWindowNamedEvent;
    event->name = eventName;
    event->event = list;
    namedEvents.Append(event);
}

// Commands collect until someone takes them: adding "a" and then "b" leaves "a ; b".
void zkWindow::AddCommand(const char* command) {
    if (pendingCommand.Length() > 0) {
        pendingCommand += " ; ";
    }
    pendingCommand += command;
}

// Moves the start of the time line so that the window's time reads t. With a GUI time of 10000 and
// t of 2000 the start becomes 8000. Events at 2000 or later are armed again, while an event at
// 1500 keeps whatever state it had.
void zkWindow::ResetTime(int t) {
    const int64_t now = gui != nullptr ? gui->GetTime() : 0;
    // Both times may come from saves or scripts: the start is kept in range.
    timeLine = ClampToInt(now - t);
    for (int i = 0; i < timeLineEvents.Num(); i++) {
        if (timeLineEvents[i]->time >= t) {
            timeLineEvents[i]->pending = true;
        }
    }
    noTime = false;
    // Finished transitions go; running ones stay.
    for (int i = transitions.Num() - 1; i >= 0; i--) {
        const zkWindowTransition& tr = transitions[i];
        const float end = tr.startTime + tr.accelTime + tr.linearTime + tr.decelTime;
        if (tr.target != nullptr && end <= static_cast<float>(now)) {
            transitions.RemoveIndex(i);
        }
    }
}

void zkWindow::ResetCinematics() {
    GuiMaterialRestartVideos(backgroundMaterial, gui != nullptr ? gui->GetTime() : 0);
}

// --- tabs ---

bool zkWindow::IsTab() const {
    return zkStr::CompareNoCase(definitionType.c_str(), TAB_KEYWORD) == 0;
}

// Counts in drawWindows, the same list and order that Redraw and UpdateTabs number the tabs by.
int zkWindow::CountTabs() const {
    int count = 0;
    for (int i = 0; i < drawWindows.Num(); i++) {
        count += drawWindows[i]->IsTab() ? 1 : 0;
    }
    return count;
}

void zkWindow::UpdateTabs(bool runScript) {
    if (zkStr::CompareNoCase(definitionType.c_str(), TAB_CONTAINER_KEYWORD) != 0) {
        return;
    }
    const int count = CountTabs();
    if (count == 0) {
        // -1 stands for no tab at all, and no window will match it when drawing.
        activeTab = -1;
        activeTabValid = true;
        return;
    }
    zkWinVar* activeVar = LookupWinVar(ACTIVE_TAB_VAR, false, nullptr);
    // The text is GUI data and may hold any number: it is clamped while it
    // is still a double (no number at all picks the first tab).
    const double asked = activeVar != nullptr ? std::atof(activeVar->GetText()) : 0.0;
    // With three tabs, "7" selects tab 2, "-1" selects tab 0 and "1.9" selects tab 1. NaN fails
    // both comparisons and also ends at tab 0.
    const int wanted = asked >= count - 1 ? count - 1 : (asked > 0.0 ? static_cast<int>(asked) : 0);
    // activeTabValid makes the first call go through even if the wanted tab equals the initial
    // activeTab; otherwise the visible flags would never be set.
    if (activeTabValid && wanted == activeTab) {
        return;
    }
    activeTab = wanted;
    activeTabValid = true;
    if (activeVar != nullptr) {
        // The clamped number is written back, so scripts that read the variable see the tab really
        // shown.
        activeVar->Set(FormatTemp("%d", wanted));
    }
    zkWindow* active = nullptr;
    int tab = 0;
    for (int i = 0; i < drawWindows.Num(); i++) {
        zkWindow* window = drawWindows[i];
        if (!window->IsTab()) {
            continue;
        }
        window->visible = tab == activeTab;
        active = tab == activeTab ? window : active;
        tab++;
    }
    // A tab about to vanish gets its exit script while it is still recorded as hovered; without
    // this the pointer would stay on a hidden window.
    if (overChild != nullptr && overChild->IsTab() && overChild != active) {
        overChild->MouseExit();
        overChild = nullptr;
    }
    zkWindow* desktop = Desktop();
    // Inside one of this container's tabs other than the active one.
    auto inOtherTab = [&](const zkWindow* w) {
        // Climbs from the window to the direct child of this container that holds it. A null
        // window, or one outside this container, ends the loop and gives false, so both pointers
        // below can be passed unchecked.
        for (const zkWindow* tabOf = w; tabOf != nullptr; tabOf = tabOf->parent) {
            if (tabOf->parent == this) {
                return tabOf->IsTab() && tabOf != active;
            }
        }
        return false;
    };
    if (inOtherTab(desktop->captureChild)) {
        desktop->captureChild->LoseCapture();
        desktop->captureChild = nullptr;
    }
    if (inOtherTab(desktop->focusedChild)) {
        desktop->focusedChild->LoseFocus();
        desktop->focusedChild = nullptr;
    }
    // The script runs last, when flags, hover, capture and focus already fit the new tab. As
    // activeTab is set by then, a nested call to this method for the same tab returns early.
    if (runScript && active != nullptr) {
        active->RunScript(ON_TABACTIVATE);
    }
}

// --- transitions ---

void zkWindow::AddTransition(zkWinVar* target, const zkVec4& from, const zkVec4& to, int time, float accelShare,
                             float decelShare) {
    zkWindowTransition tr;
    tr.target = target;
    tr.startTime = static_cast<float>(gui != nullptr ? gui->GetTime() : 0);
    tr.startValue = from;
    tr.endValue = to;
    tr.baseSpeed.Zero();
    const float duration = static_cast<float>(time);
    float accel = duration * accelShare;
    float decel = duration * decelShare;
    // Zero and negative times come here, before the division below could be reached with no
    // duration.
    if (!(duration > 0.0f)) {
        tr.accelTime = accel;
        tr.linearTime = 0.0f;
        tr.decelTime = decel;
        tr.phaseType = TRANSITION_NO_DURATION;
        tr.phaseStart = tr.phaseDuration = 0.0f;
        tr.phaseStartValue.Zero();
        tr.speed.Zero();
        tr.currentValue.Zero();
    } else {
        // Shares that add up to more than the whole are scaled down in proportion: 0.8 and 0.8 of
        // 1000 ms become 500 each, with no linear part. Taking decel as the remainder keeps the
        // sum at the full duration.
        if (accel + decel > duration) {
            accel = accel * duration / (accel + decel);
            decel = duration - accel;
        }
        const float linear = duration - accel - decel;
        tr.accelTime = accel;
        tr.linearTime = linear;
        tr.decelTime = decel;
        // This is the top speed per second. While speeding up or slowing down the value covers
        // half the distance it would at full speed, hence the factor 0.5. From 0 to 300 with
        // phases of 250, 500 and 250 ms, the divisor is 750 ms and the speed 400.
        tr.speed = (to - from) * (MS_PER_SECOND / ((accel + decel) * 0.5f + linear));
        // Starts with the first phase that has a length, so that later stepping never begins in an
        // empty one.
        if (accel != 0.0f) {
            tr.phaseType = TRANSITION_ACCELERATING;
            tr.phaseDuration = accel;
        } else if (linear != 0.0f) {
            tr.phaseType = TRANSITION_LINEAR;
            tr.phaseDuration = linear;
        } else {
            tr.phaseType = TRANSITION_DECELERATING;
            tr.phaseDuration = decel;
        }
        tr.phaseStart = tr.startTime;
        tr.phaseStartValue = from;
        tr.currentValue = from;
    }
    tr.currentTime = -1.0f;
    transitions.Append(tr);
    flags |= WINFLAG_TRANSITIONING;
}
