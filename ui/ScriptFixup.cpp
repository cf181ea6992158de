// Binding the parameters of a script statement once the whole GUI is read:
// variables of the windows, GUI state keys, language texts, materials and
// the sounds a command text will play.

#include <cstring>

#include "baselib/parse/Lexer.h"
#include "baselib/parse/Parser.h"
#include "baselib/parse/Token.h"
#include "baselib/text/LangDict.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "renderer/material/Material.h"
#include "ui/GuiStrings.h"
#include "ui/ScriptList.h"
#include "ui/WinVar.h"
#include "ui/Window.h"

namespace {

constexpr const char STATE_PREFIX[] = "gui::";
constexpr int STATE_PREFIX_LENGTH = 5;
constexpr const char COMMAND_DESTINATION[] = "cmd";
constexpr const char PLAY_WORD[] = "play";
// Command texts are tokenised as the console would see them; a text the
// lexer cannot read only loses its sound precache, with a warning.
constexpr int COMMAND_LEXER_FLAGS = LexFlag_NoStringConcat | LexFlag_AllowMultiCharLiterals |
                                    LexFlag_AllowBackslashStringConcat | LexFlag_ErrorsAsWarnings;
constexpr int TRANSITION_MIN_PARMS = 4;

bool IsCommand(const zkScriptCommandInfo* command, const char* name) {
    // Exact case is enough because the name comes from the command table, not from the script;
    // null, a statement with no known command, matches nothing.
    return command != nullptr && std::strcmp(command->name, name) == 0;
}

// Loads the sound shaders that "play" words of a command text name, so
// they come with the GUI.
void PrecacheCommandSounds(const char* text) {
    zkParser parser(text, static_cast<int>(std::strlen(text)), "command", COMMAND_LEXER_FLAGS);
    zkToken token;
    while (parser.ReadToken(&token) != 0) {
        if (zkStr::CompareNoCase(token.text.c_str(), PLAY_WORD) != 0) {
            continue;
        }
        // Takes the word after each play: play snd_a ; play snd_b loads both. This read consumes
        // that word, so it is not itself tested as play, and a text ending in play loads nothing
        // for it.
        if (parser.ReadToken(&token) != 0 && token.text.Length() > 0) {
            declManager->FindSoundShader(token.text.c_str(), true);
        }
    }
}

}  // namespace

void zkScriptStatement::FixupParms(zkWindow* owner) {
    const zkScriptCommandInfo* command = Command();
    if (IsCommand(command, "set") || IsCommand(command, "inc")) {
        FixupSetParms(owner);
    } else if (IsCommand(command, "setlightcolor")) {
        FixupSetLightColor(owner);
    } else if (IsCommand(command, "transition")) {
        FixupTransitionParms(owner);
    } else {
        // The other commands, and statements without a known one, keep their own strings, which
        // Init binds to the owner in place.
        for (int i = 0; i < parms.Num(); i++) {
            // Init reads the text it replaces; keep a copy.
            const zkStr text = parms[i].var->GetText();
            parms[i].var->Init(text.c_str(), owner);
        }
    }
}

// Binds the destination first, because its kind decides how plain values are treated below: a
// background loads materials, the cmd text loads sounds. An unmatched destination keeps its
// literal text for Script_Set to interpret.
void zkScriptStatement::FixupSetParms(zkWindow* owner) {
    if (parms.Num() == 0) {
        return;
    }
    bool background = false;
    bool commandText = false;
    const zkStr destination = parms[0].var->GetText();
    zkWinVar* var = owner->LookupWinVar(destination.c_str(), true, nullptr);
    if (var != nullptr) {
        ReplaceParm(0, var, false);
        background = dynamic_cast<zkWinBackground*>(var) != nullptr;
    } else if (IsCommand(Command(), "set") && zkStr::CompareNoCase(destination.c_str(), COMMAND_DESTINATION) == 0) {
        commandText = true;
    }
    for (int i = 1; i < parms.Num(); i++) {
        const zkStr text = parms[i].var->GetText();
        // The order of these tests matters: state keys, $ names and language ids are handled
        // whatever the destination is, and just what is left counts as a material or command text.
        if (zkStr::CompareNoCaseN(text.c_str(), STATE_PREFIX, STATE_PREFIX_LENGTH) == 0) {
            // The owner window adopts this variable and updates it, so the statement must only
            // borrow it; owning it as well would delete it twice.
            auto* bound = new zkWinStr;
            bound->Init(text.c_str(), owner);
            owner->AddUpdateVar(bound);
            owner->AdoptScriptVar(bound);
            ReplaceParm(i, bound, false);
        } else if (text[0] == '$') {
            // Looked up from the desktop, while transitions look up $ names from the owner. A name
            // that is not found stays as literal text, $ included.
            zkWinVar* found = owner->Desktop()->LookupWinVar(text.c_str() + 1, true, nullptr);
            if (found != nullptr) {
                ReplaceParm(i, found, false);
            }
        } else if (zkStr::CompareN(text.c_str(), zkLangDict::ID_PREFIX, zkLangDict::ID_PREFIX_LENGTH) == 0) {
            parms[i].var->Set(LocalizedGuiText(text.c_str()));
        } else if (background) {
            const zkMaterial* material = declManager->FindMaterial(text.c_str(), true);
            if (material != nullptr) {
                const_cast<zkMaterial*>(material)->sort = zkMaterial::SORT_GUI;
            }
        } else if (commandText) {
            PrecacheCommandSounds(text.c_str());
        }
    }
}

void zkScriptStatement::FixupSetLightColor(zkWindow* owner) {
    if (parms.Num() == 0) {
        return;
    }
    const zkStr text = parms[0].var->GetText();
    zkWinVar* var = owner->LookupWinVar(text.c_str(), true, nullptr);
    if (var != nullptr) {
        // Borrowed from the window, so Script_SetLightColor can leave a pointer to it in the GUI.
        // Without a match the parameter stays a string, which that handler turns into null.
        ReplaceParm(0, var, false);
    } else {
        common->Warning("Window %s in gui %s: setLightColor command does not specify a valid var %s",
                        owner->GetName(), owner->GuiName(), text.c_str());
    }
}

void zkScriptStatement::FixupTransitionParms(zkWindow* owner) {
    // Only a warning: the parameters that are there are still bound, and Script_Transition ignores
    // a statement with fewer than four.
    if (parms.Num() < TRANSITION_MIN_PARMS) {
        common->Warning("Window %s in gui %s has a bad transition definition", owner->GetName(), owner->GuiName());
    }
    if (parms.Num() == 0) {
        return;
    }
    zkWindow* destinationOwner = nullptr;
    const zkStr destination = parms[0].var->GetText();
    zkWinVar* var = owner->LookupWinVar(destination.c_str(), true, &destinationOwner);
    if (var != nullptr) {
        ReplaceParm(0, var, false);
    } else {
        common->Warning("Window %s in gui %s: a transition does not have a valid destination var %s",
                        owner->GetName(), owner->GuiName(), destination.c_str());
    }
    for (int i = 1; i <= 2 && i < parms.Num(); i++) {
        const zkStr text = parms[i].var->GetText();
        // Start and end are read now into vectors the statement owns, so later changes of a source
        // variable do not move them.
        auto* value = new zkWinVec4;
        zkWindow* sourceOwner = nullptr;
        zkWinVar* source = text[0] == '$' ? owner->LookupWinVar(text.c_str() + 1, true, &sourceOwner) : nullptr;
        if (source == nullptr) {
            value->Set(text.c_str());
        } else if (destinationOwner != nullptr && sourceOwner != nullptr && destinationOwner->GetParent() != nullptr &&
                   sourceOwner->GetParent() != nullptr && source == &sourceOwner->rect) {
            // A rectangle of another window, moved into the destination's frame.
            const zkRectangle& r = sourceOwner->rect.Value();
            // Goes through the screen, as the two parents may differ: if they sit at (100, 50) and
            // (30, 40), a source at (10, 20) is at (110, 70) on screen and becomes (80, 30). Width
            // and height are kept.
            float point[2] = {r.x, r.y};
            sourceOwner->GetParent()->ClientToScreen(point);
            destinationOwner->GetParent()->ScreenToClient(point);
            *value = zkVec4(point[0], point[1], r.w, r.h);
        } else {
            value->Set(source->GetText());
        }
        ReplaceParm(i, value, true);
    }
}
