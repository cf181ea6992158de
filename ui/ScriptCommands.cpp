// The script commands of GUI event blocks. Each handler runs for the window
// whose script it is (the caller) with the statement's parameters; a
// statement kept with fewer parameters than its command needs (reported
// while reading) does nothing.

#include <cstdlib>

#include "framework/CVar.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/standins/GameSoundWorldStandin.h"
#include "sound/SoundWorld.h"
#include "ui/GuiStrings.h"
#include "ui/ScriptList.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/WinVar.h"
#include "ui/Window.h"

zkCVar gui_debugScript("gui_debugScript", "0", CVAR_GUI | CVAR_INTEGER,
                       "log gui script execution details (0=off, 1=key events, 2=verbose, "
                       "3=sets/transitions/cmds, 4=state changes, 5=redraw trace)");

namespace {

// Trace levels of gui_debugScript.
constexpr int TRACE_TIME = 1;
constexpr int TRACE_EVENTS = 2;
constexpr int TRACE_SETS = 3;

constexpr const char COMMAND_DESTINATION[] = "cmd";
constexpr const char RUN_SCRIPT_PREFIX[] = " ; runScript ";
constexpr const char DISCONNECT_COMMAND[] = "disconnect\n";
constexpr const char EVENT_SEPARATOR[] = "::";
constexpr int REEVALUATE_ALL = -1;

using parms_t = zkList<zkScriptParm>;

// Named events may send named events; real GUIs chain a few. The depth
// limit keeps one that sends itself from exhausting the stack, and the
// count limit keeps several windows that answer an event by sending it
// again from doubling the work at every level.
constexpr int MAX_NAMED_EVENT_DEPTH = 32;
constexpr int MAX_NAMED_EVENTS_PER_CHAIN = 1024;
// File-wide state, shared by whichever GUIs send events: the depth is the number of named events
// now on the stack, while the chain count also includes those that have already returned.
int namedEventDepth = 0;
int namedEventsInChain = 0;
bool namedEventChainCut = false;  // reported once per chain

// Counts the named events being sent for as long as it lives; the chain
// ends when the outermost one returns.
class namedEventScope_t {
public:
    namedEventScope_t() {
        namedEventDepth++;
        namedEventsInChain++;
    }
    ~namedEventScope_t() {
        // Only the outermost event ends the chain. Two events sent one after the other from a
        // first one bring the count to 3 while the depth never passes 2; both are back at zero
        // when that first one returns.
        if (--namedEventDepth == 0) {
            namedEventsInChain = 0;
            namedEventChainCut = false;
        }
    }
    namedEventScope_t(const namedEventScope_t&) = delete;
    namedEventScope_t& operator=(const namedEventScope_t&) = delete;
};

// A level includes the lower ones: at 2 the messages for time resets and events are printed, those
// for sets only from 3 on.
bool Tracing(int level) {
    return gui_debugScript.GetInteger() >= level;
}

const char* NameOf(const zkWindow* window) {
    return window != nullptr ? window->GetName() : guiText::NULL_NAME;
}

const char* GuiNameOf(const zkWindow* window) {
    return window != nullptr && window->GetGui() != nullptr ? window->GetGui()->GetSourceFile() : guiText::NULL_NAME;
}

// The text of parameter i, copied: a handler may change the variable it came from.
zkStr ParmText(const parms_t* parms, int i) {
    // Missing or null parameters read as empty text, which the atoi and atof calls below turn into
    // 0.
    return parms->Num() > i && (*parms)[i].var != nullptr ? zkStr((*parms)[i].var->GetText()) : zkStr();
}

// The GUI's desktop; null without a GUI or desktop.
zkWindow* GuiDesktop(zkWindow* caller) {
    return caller != nullptr && caller->GetGui() != nullptr ? caller->GetGui()->GetDesktop() : nullptr;
}

// A script took the variable over: its expression no longer writes it.
void TakeOver(zkWinVar* var) {
    var->SetExprDriven(false);
    // A float view writes into its owner variable, so the owner's expression has to stop as well
    // or it would overwrite the value.
    if (auto* view = dynamic_cast<zkWinFloatPtr*>(var); view != nullptr && view->GetOwner() != nullptr) {
        view->GetOwner()->SetExprDriven(false);
    }
}

// Tries three meanings of the destination in turn. If it is a string reading "cmd", the values
// become a command for the window; another string is offered to the caller as the name of an
// internal variable; if neither applies, the destination variable itself is set and taken over.
// FixupSetParms leaves the literal name in place when no variable matches, which is how a bare
// name reaches the first two cases.
void Script_Set(zkWindow* caller, parms_t* parms) {
    if (parms->Num() < 2) {
        return;
    }
    zkWinVar* destination = (*parms)[0].var;
    const zkStr value = ParmText(parms, 1);
    if (dynamic_cast<zkWinStr*>(destination) != nullptr) {
        const zkStr destinationText = destination->GetText();
        if (zkStr::CompareNoCase(destinationText.c_str(), COMMAND_DESTINATION) == 0) {
            zkStr command = value;
            // The first value goes in bare and the rest in quotes: the values play and snd_x give
            // play "snd_x".
            for (int i = 2; i < parms->Num(); i++) {
                command += " \"";
                command += ParmText(parms, i);
                command += "\"";
            }
            caller->AddCommand(command.c_str());
            if (Tracing(TRACE_SETS)) {
                common->Printf("GUI: cmd \"%s\" (caller=%s gui=%s)\n", command.c_str(), NameOf(caller),
                               GuiNameOf(caller));
            }
            return;
        }
        if (caller != nullptr && caller->SetInternalVarValue(destinationText.c_str(), value.c_str())) {
            if (Tracing(TRACE_SETS)) {
                common->Printf("GUI: set %s = %s (caller=%s gui=%s)\n", destinationText.c_str(), value.c_str(),
                               NameOf(caller), GuiNameOf(caller));
            }
            return;
        }
    }
    destination->Set(value.c_str());
    TakeOver(destination);
    if (Tracing(TRACE_SETS)) {
        common->Printf("GUI: set %s = %s (caller=%s gui=%s)\n", destination->ResolvedKey(), value.c_str(),
                       NameOf(caller), GuiNameOf(caller));
    }
}

void Script_Inc(zkWindow* caller, parms_t* parms) {
    if (parms->Num() < 2 || (*parms)[0].var == nullptr) {
        return;
    }
    zkWinVar* var = (*parms)[0].var;
    const zkStr amount = ParmText(parms, 1);
    // Both texts are read as numbers, one that is not numeric counting as 0, and %g drops trailing
    // zeros: 1.5 plus 2.5 is stored as 4.
    const float sum = static_cast<float>(std::atof(var->GetText())) + static_cast<float>(std::atof(amount.c_str()));
    var->Set(FormatTemp("%g", sum));
    TakeOver(var);
    if (Tracing(TRACE_SETS)) {
        common->Printf("GUI: inc %s by %s -> %g (caller=%s gui=%s)\n", var->ResolvedKey(), amount.c_str(), sum,
                       NameOf(caller), GuiNameOf(caller));
    }
}

void Script_SetFocus(zkWindow* caller, parms_t* parms) {
    zkWindow* desktop = GuiDesktop(caller);
    if (parms->Num() < 1 || desktop == nullptr) {
        return;
    }
    zkWindow* window = desktop->FindChildByName(ParmText(parms, 0).c_str());
    if (window != nullptr) {
        caller->SetFocus(window, false);
    }
}

// A GUI from a pack fetched from a server runs no console commands: such a
// pack could otherwise unbind the keys, rewrite the configuration or quit
// without a click.
bool RefusedForDownloadedPack(zkWindow* caller, const char* what) {
    // True tells the handler to stop. A caller without a GUI is not refused.
    const zkUserInterfaceLocal* gui = caller->GetGui();
    if (gui == nullptr || !gui->IsFromDownloadedPack()) {
        return false;
    }
    common->Printf("GUI %s comes from a downloaded pack: %s refused\n", gui->Name(), what);
    return true;
}

void Script_EndGame(zkWindow* caller, parms_t*) {
    if (RefusedForDownloadedPack(caller, "endGame")) {
        return;
    }
    cvarSystem->SetBool("g_nightmare", true, 0);
    cmdSystem->BufferCommandText(CMD_EXEC_APPEND, DISCONNECT_COMMAND);
}

void Script_ResetTime(zkWindow* caller, parms_t* parms) {
    // Without a parameter there is no time to reset to.
    if (parms->Num() < 1) {
        return;
    }
    // With one parameter it is the time for the caller; with two the first names a window and the
    // second is the time. So 0 alone resets the caller to 0, and Intro 500 resets window Intro to
    // 500, or the caller to 500 if there is no such window.
    const zkStr time = ParmText(parms, parms->Num() >= 2 ? 1 : 0);
    zkWindow* desktop = GuiDesktop(caller);
    zkWindow* window = nullptr;
    if (parms->Num() >= 2 && desktop != nullptr) {
        window = desktop->FindChildByName(ParmText(parms, 0).c_str());
    }
    if (window != nullptr) {
        window->ResetTime(std::atoi(time.c_str()));
        window->EvalRegs(REEVALUATE_ALL, true);
        if (Tracing(TRACE_TIME)) {
            common->Printf("GUI: resetTime window=%s time=%s (caller=%s gui=%s)\n", window->GetName(), time.c_str(),
                           NameOf(caller), GuiNameOf(caller));
        }
        return;
    }
    caller->ResetTime(std::atoi(time.c_str()));
    caller->EvalRegs(REEVALUATE_ALL, true);
    if (Tracing(TRACE_TIME)) {
        common->Printf("GUI: resetTime window=%s time=%s (self)\n", NameOf(caller), time.c_str());
    }
}

void Script_ShowCursor(zkWindow* caller, parms_t* parms) {
    zkWindow* desktop = GuiDesktop(caller);
    if (parms->Num() < 1 || desktop == nullptr) {
        return;
    }
    // The flag hides the cursor and sits on the desktop, so the sense is inverted: a nonzero
    // number clears it, while 0 or text that is not a number sets it.
    if (std::atoi(ParmText(parms, 0).c_str()) != 0) {
        desktop->ClearFlag(WINFLAG_NOCURSOR);
    } else {
        desktop->SetFlag(WINFLAG_NOCURSOR);
    }
}

void Script_ResetCinematics(zkWindow* caller, parms_t*) {
    caller->ResetCinematics();
}

void Script_ResetCapture(zkWindow* caller, parms_t* parms) {
    zkWindow* desktop = GuiDesktop(caller);
    if (desktop == nullptr) {
        return;
    }
    // The desktop is the fallback for a missing, empty or unknown window name and for a parameter
    // that is not a string.
    zkWindow* target = desktop;
    if (parms->Num() >= 1 && dynamic_cast<zkWinStr*>((*parms)[0].var) != nullptr) {
        const zkStr name = ParmText(parms, 0);
        zkWindow* named = name.Length() > 0 ? desktop->FindChildByName(name.c_str()) : nullptr;
        target = named != nullptr ? named : desktop;
    }
    target->ClearCapture();
}

// The variable types a transition may drive. A dynamic_cast from null gives null, so a missing
// variable is turned down too.
bool TransitionTarget(zkWinVar* var) {
    return dynamic_cast<zkWinVec4*>(var) != nullptr || dynamic_cast<zkWinRectangle*>(var) != nullptr ||
           dynamic_cast<zkWinFloat*>(var) != nullptr || dynamic_cast<zkWinFloatPtr*>(var) != nullptr;
}

void Script_Transition(zkWindow* caller, parms_t* parms) {
    if (parms->Num() < 4) {
        return;
    }
    zkWinVar* destination = (*parms)[0].var;
    // Both ends are vectors only because FixupTransitionParms replaced their texts; the time must
    // still be a string. A destination whose name was not found is still a string and fails here,
    // so the bad transition is reported each time it runs.
    auto* from = dynamic_cast<zkWinVec4*>((*parms)[1].var);
    auto* to = dynamic_cast<zkWinVec4*>((*parms)[2].var);
    if (!TransitionTarget(destination) || from == nullptr || to == nullptr ||
        dynamic_cast<zkWinStr*>((*parms)[3].var) == nullptr) {
        common->Warning("Bad transition in gui %s in window %s\n", GuiNameOf(caller), NameOf(caller));
        return;
    }
    const int time = std::atoi(ParmText(parms, 3).c_str());
    const float accel = parms->Num() > 4 ? static_cast<float>(std::atof(ParmText(parms, 4).c_str())) : 0.0f;
    const float decel = parms->Num() > 5 ? static_cast<float>(std::atof(ParmText(parms, 5).c_str())) : 0.0f;
    // The expression has to let go first, otherwise it and the transition would both write the
    // variable.
    TakeOver(destination);
    caller->AddTransition(destination, from->Value(), to->Value(), time, accel, decel);
    caller->StartTransitions();
    if (Tracing(TRACE_SETS)) {
        common->Printf("GUI: transition %s from=%s to=%s time=%d ac=%.3f dc=%.3f (caller=%s gui=%s)\n",
                       destination->ResolvedKey(), ParmText(parms, 1).c_str(), ParmText(parms, 2).c_str(), time, accel,
                       decel, NameOf(caller), GuiNameOf(caller));
    }
}

void Script_LocalSound(zkWindow*, parms_t* parms) {
    if (parms->Num() < 1 || gameSoundWorld == nullptr) {
        return;
    }
    gameSoundWorld->PlayShaderDirectly(ParmText(parms, 0).c_str(), zkSoundWorld::ANY_CHANNEL);
}

void Script_SetLightColor(zkWindow* caller, parms_t* parms) {
    if (parms->Num() < 1 || caller == nullptr || caller->GetGui() == nullptr) {
        return;
    }
    // The GUI keeps a borrowed pointer, normally to the window variable FixupSetLightColor put
    // here, so later changes of that variable are seen through it. Anything but a vector casts to
    // null and leaves the GUI with no light colour variable.
    caller->GetGui()->lightColorVar = dynamic_cast<zkWinVec4*>((*parms)[0].var);
}

// Does not run the script here; the request is added to the caller's pending command text. With
// play x pending, the name Foo makes it play x ; runScript Foo.
void Script_RunScript(zkWindow* caller, parms_t* parms) {
    if (parms->Num() < 1) {
        return;
    }
    // The separator is written even in front of an empty text.
    caller->PendingCommand() += RUN_SCRIPT_PREFIX;
    caller->PendingCommand() += ParmText(parms, 0);
}

void Script_EvalRegs(zkWindow* caller, parms_t*) {
    caller->EvalRegs(REEVALUATE_ALL, true);
}

// Sends to one window or to the whole GUI. The limits are checked before the scope object counts
// this event, so a refused one leaves the counters alone: an event that sends itself runs 32 times
// and the 33rd call is dropped with a single warning.
void Script_NamedEvent(zkWindow* caller, parms_t* parms) {
    if (parms->Num() < 1) {
        return;
    }
    const zkStr text = ParmText(parms, 0);
    if (namedEventDepth >= MAX_NAMED_EVENT_DEPTH || namedEventsInChain >= MAX_NAMED_EVENTS_PER_CHAIN) {
        if (namedEventChainCut) {
            return;
        }
        namedEventChainCut = true;
        common->Warning("GUI %s: named event '%s' sent from window '%s' nests deeper than %d events or follows %d "
                        "others; not sent",
                        GuiNameOf(caller), text.c_str(), NameOf(caller), MAX_NAMED_EVENT_DEPTH,
                        MAX_NAMED_EVENTS_PER_CHAIN);
        return;
    }
    // Must be a named local: it has to live until the event handlers below have returned, and a
    // temporary would be gone at the end of this statement.
    const namedEventScope_t depthScope;
    if (Tracing(TRACE_EVENTS)) {
        common->Printf("GUI: namedEvent '%s' (caller=%s gui=%s)\n", text.c_str(), NameOf(caller), GuiNameOf(caller));
    }
    const int separator = zkStr::FindText(text.c_str(), EVENT_SEPARATOR, true, 0);
    // Menu::Open splits at 4 into window Menu and event Open, past the two separator characters.
    // Text that begins with :: has no window name and goes on unsplit.
    if (separator > 0) {
        const zkStr windowName = text.Left(separator);
        const char* eventName = text.c_str() + separator + 2;
        zkWindow* desktop = GuiDesktop(caller);
        zkWindow* window = (desktop != nullptr ? desktop : caller)->FindChildByName(windowName.c_str());
        if (window != nullptr) {
            window->RunNamedEvent(eventName);
        } else if (cvarSystem->GetBool("gui_debug")) {
            common->Warning("GUI: %s: unknown window %s for named event %s\n", NameOf(caller), windowName.c_str(),
                            eventName);
        }
        return;
    }
    if (caller->GetGui() != nullptr) {
        caller->GetGui()->HandleNamedEvent(text.c_str());
    } else {
        caller->RunNamedEvent(text.c_str());
    }
}

void Script_StopTransitions(zkWindow* caller, parms_t* parms) {
    if (parms->Num() < 1) {
        return;
    }
    // The search starts at the caller, not at the desktop as in Script_SetFocus, and an unknown
    // name is ignored.
    zkWindow* window = caller->FindChildByName(ParmText(parms, 0).c_str());
    if (window == nullptr) {
        return;
    }
    window->ClearTransitions();
    if (Tracing(TRACE_EVENTS)) {
        common->Printf("GUI: stopTransitions window=%s (caller=%s gui=%s)\n", window->GetName(), NameOf(caller),
                       GuiNameOf(caller));
    }
}

void Script_ConsoleCmd(zkWindow* caller, parms_t* parms) {
    if (parms->Num() < 1) {
        return;
    }
    if (RefusedForDownloadedPack(caller, "consolecmd")) {
        return;
    }
    const zkStr command = ParmText(parms, 0);
    if (Tracing(TRACE_SETS)) {
        common->Printf("GUI: consoleCmd \"%s\" (caller=%s gui=%s)\n", command.c_str(), NameOf(caller),
                       GuiNameOf(caller));
    }
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, command.c_str());
}

void Script_ResetVideo(zkWindow* caller, parms_t* parms) {
    if (parms->Num() < 1) {
        return;
    }
    zkWindow* window = caller->FindChildByName(ParmText(parms, 0).c_str());
    if (window == nullptr) {
        // An unknown name means the caller here, while Script_StopTransitions does nothing for
        // one.
        window = caller;
    }
    window->ResetCinematics();
    window->EvalRegs(REEVALUATE_ALL, true);
}

void Script_NonInteractive(zkWindow* caller, parms_t* parms) {
    if (parms->Num() < 1 || caller->GetGui() == nullptr) {
        return;
    }
    caller->GetGui()->SetInteractive(std::atoi(ParmText(parms, 0).c_str()) == 1);
}

}  // namespace

// Names are matched without case when a script is read, but the fixup code compares set, inc,
// setlightcolor and transition exactly, so their spelling here must not change alone. The two
// numbers are the least and most parameters; Parse reports a count outside them but keeps the
// statement, hence the checks in the handlers. Command finds an entry again by its handler, so
// each handler may stand here just once.
const zkScriptCommandInfo scriptCommandTable[] = {
    {"set", Script_Set, 2, 999},
    {"inc", Script_Inc, 2, 2},
    {"setFocus", Script_SetFocus, 1, 1},
    {"endGame", Script_EndGame, 0, 0},
    {"resetTime", Script_ResetTime, 0, 2},
    {"showCursor", Script_ShowCursor, 1, 1},
    {"resetCinematics", Script_ResetCinematics, 0, 2},
    {"resetCapture", Script_ResetCapture, 0, 1},
    {"transition", Script_Transition, 4, 6},
    {"localSound", Script_LocalSound, 1, 1},
    {"setlightcolor", Script_SetLightColor, 1, 1},
    {"runScript", Script_RunScript, 1, 1},
    {"evalRegs", Script_EvalRegs, 0, 0},
    {"namedevent", Script_NamedEvent, 1, 1},
    {"stoptransitions", Script_StopTransitions, 1, 1},
    {"consolecmd", Script_ConsoleCmd, 1, 1},
    {"resetVideo", Script_ResetVideo, 1, 1},
    {"nonInteractive", Script_NonInteractive, 1, 1},
};
const int scriptCommandCount = static_cast<int>(sizeof(scriptCommandTable) / sizeof(scriptCommandTable[0]));
// Adding a command means raising this number; the count above bounds the lookups in FindCommand
// and Command.
static_assert(sizeof(scriptCommandTable) / sizeof(scriptCommandTable[0]) == 18);
