// An entity's GUIs: loading them from the "gui" keys with their "gui_parm"
// state, the command strings they produce, and named events sent to all of
// them. Command strings come from map and pack data, so a word no entity
// handles reaches the console only when it names one of the game's own
// commands that is neither a cheat nor a tool, and never in multiplayer.

#include <cstdlib>
#include <cstring>

#include "baselib/parse/Lexer.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "game/entity/Entity.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameCommands.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/script/Thread.h"
#include "sys/events/SysEvent.h"
#include "ui/UserInterface.h"

namespace {
// Turns spawn keys into GUI state, and the command strings GUIs return into game actions. LoadGuis
// goes through CreateGui and LoadEntityGui to fill the slots in renderEntity. HandleGuiCommands
// then walks a command string with one lexer that the Run helpers share. A helper takes its own
// arguments and leaves a separator unread, so the loop resumes where the helper stopped. A word
// the loop does not know is put back and offered to entities before SendToConsole takes it.
constexpr int SHADER_PARM_GUI_ACTIVATED = 7;

bool IsSeparator(const zkToken& token) { return token.text == ";"; }

// The next token when there is one that is not a separator; a separator stays unread.
bool ReadArgument(zkLexer& lexer, zkToken& token) {
    if (!lexer.ReadToken(&token)) {
        return false;
    }
    if (IsSeparator(token)) {
        // Putting the separator back is what ends an optional argument: in "activate ; close" no
        // name is found and close still runs. Without the ";" the word close would be taken as the
        // name of the entity to activate.
        lexer.UnreadToken(&token);
        return false;
    }
    return true;
}

// A number argument's text with its sign: the lexer reads a minus sign as a token of its own,
// and the number after it would otherwise be taken for the next command.
bool ReadNumberArgument(zkLexer& lexer, zkStr& text) {
    zkToken token;
    if (!ReadArgument(lexer, token)) {
        return false;
    }
    if (token.type != TokenType_Punctuation || token.text != "-") {
        text = token.text;
        return true;
    }
    // "-250" comes in as "-" and "250" and is joined again below. A sign with nothing after it
    // fails with text untouched, though the sign itself has been read by then.
    if (!ReadArgument(lexer, token)) {
        return false;
    }
    text = "-";
    text += token.text;
    return true;
}

void MarkGuiActivated(zkEntity* guiEntity) {
    guiEntity->renderEntity.materialParms[SHADER_PARM_GUI_ACTIVATED] = 1.0f;
}

// A given name replaces the GUI entity's targets: a name that matches no entity activates nothing
// and does not fall back to them. The shader parameter is set in either case.
void RunActivate(zkEntity* activator, zkEntity* guiEntity, zkLexer& lexer) {
    guiEntity->GuiActivated(activator);
    zkToken name;
    if (ReadArgument(lexer, name)) {
        if (zkEntity* target = gameLocal.FindEntity(name.text.c_str()); target != nullptr) {
            target->Signal(zkEntity::SIGNAL_ACTIVATED);
            target->PostEventMS(&EV_Activate, 0, activator);
        }
    } else {
        guiEntity->ActivateTargets(activator);
    }
    MarkGuiActivated(guiEntity);
}

// A missing delay, or one without leading digits, becomes 0 ms. atoi stops at the first character
// that is not a digit, so "1.5" gives 1.
void RunDelayedActivate(zkEntity* activator, zkEntity* guiEntity, zkLexer& lexer) {
    guiEntity->GuiActivated(activator);
    zkStr delay;
    const int delayMs = ReadNumberArgument(lexer, delay) ? std::atoi(delay.c_str()) : 0;
    guiEntity->PostEventMS(&EV_ActivateTargets, delayMs, activator);
}

void RunScript(zkEntity* guiEntity, zkLexer& lexer) {
    zkToken token;
    if (!ReadArgument(lexer, token)) {
        return;
    }
    zkStr funcName = token.text;
    while (lexer.ReadToken(&token)) {
        // A scoped name such as a::b is put together again from its tokens. The first token that
        // is not "::" belongs to what follows the command and goes back to the lexer.
        if (token.text != "::") {
            lexer.UnreadToken(&token);
            break;
        }
        if (!ReadArgument(lexer, token)) {
            gameLocal.Error("Expecting function name following '::' in gui for entity '%s'", guiEntity->GetName());
        }
        funcName += "::";
        funcName += token.text;
    }
    const scriptFunction_t* func = gameLocal.program.FindFunction(funcName.c_str());
    // The code below counts on Error not returning, since func goes to the new thread without
    // another test.
    if (func == nullptr) {
        gameLocal.Error("Can't find function '%s' for gui in entity '%s'", funcName.c_str(), guiEntity->GetName());
    }
    auto* thread = new zkThread(func);
    thread->DelayedStart(0);
}

void RunPlay(zkEntity* guiEntity, zkLexer& lexer) {
    zkToken shader;
    if (ReadArgument(lexer, shader)) {
        guiEntity->StartSoundShader(declManager->FindSoundShader(shader.text.c_str(), true), 0, 0, false, nullptr);
    }
}

void RefreshAfterChange(zkEntity* ent) {
    ent->UpdateVisuals();
    ent->UpdateSoundOrigin();
    ent->UpdateDeformCallback();
}

void RunSetKeyVal(zkLexer& lexer) {
    zkToken name;
    zkToken key;
    zkToken value;
    // The three arguments are read before anything is looked up, so an incomplete command changes
    // nothing. The named entity may be any in the game, not just the GUI's own.
    if (!ReadArgument(lexer, name) || !ReadArgument(lexer, key) || !ReadArgument(lexer, value)) {
        return;
    }
    zkEntity* ent = gameLocal.FindEntity(name.text.c_str());
    if (ent == nullptr) {
        return;
    }
    // The key has to be stored before the spawn args are applied again, or the change would not be
    // seen.
    ent->spawnArgs.Set(key.text.c_str(), value.text.c_str());
    ent->ApplyChangeableSpawnArgs(nullptr);
    RefreshAfterChange(ent);
}

void RunSetShaderParm(zkEntity* guiEntity, zkLexer& lexer) {
    zkStr index;
    zkStr value;
    if (!ReadNumberArgument(lexer, index) || !ReadNumberArgument(lexer, value)) {
        return;
    }
    // "setshaderparm 4 -0.5" arrives here as "4" and "-0.5" and sets parameter 4 to -0.5.
    guiEntity->SetShaderParm(std::atoi(index.c_str()), static_cast<float>(std::atof(value.c_str())));
    RefreshAfterChange(guiEntity);
}

void RunPrint(const zkEntity* activator, zkLexer& lexer) {
    zkStr text;
    zkToken token;
    // Tokens are joined without spaces, up to the next separator or the end of the string.
    while (ReadArgument(lexer, token)) {
        text += token.text;
    }
    common->Printf("ent gui 0x%x '%s': %s\n", activator != nullptr ? activator->entityNumber : 0,
                   activator != nullptr ? activator->GetName() : "", text.c_str());
}

// The activator, the GUI's entity and then its live targets may each take the command.
bool OfferToEntities(zkEntity* activator, zkEntity* guiEntity, zkLexer& lexer) {
    // The candidates read from the same lexer, so one that returns false must leave the command
    // word unread for the next. The first to return true ends the search.
    if (activator != nullptr && activator->HandleSingleGuiCommand(guiEntity, &lexer)) {
        return true;
    }
    if (guiEntity->HandleSingleGuiCommand(activator, &lexer)) {
        return true;
    }
    for (int i = 0; i < guiEntity->targets.Num(); i++) {
        zkEntity* target = gameLocal.EntityForHandle(guiEntity->targets[i]);
        if (target != nullptr && target->HandleSingleGuiCommand(guiEntity, &lexer)) {
            return true;
        }
    }
    return false;
}

void SendToConsole(zkLexer& lexer, const char* word) {
    common->DeveloperPrintf("zkEntity::HandleGuiCommands: '%s' not handled\n", word);
    zkToken token;
    // This reads the unhandled word again and so consumes it, even if it is refused below;
    // otherwise the loop in HandleGuiCommands would meet it again without end. Only this one word
    // can go to the console, and what follows it in the string is read as further commands.
    if (!lexer.ReadToken(&token)) {
        return;
    }
    gameLocal.Printf("sending to console: %s\n", token.text.c_str());
    if (gameLocal.isMultiplayer || !IsGuiSafeGameCommand(token.text.c_str())) {
        gameLocal.Printf("zkEntity::HandleGuiCommands: refused '%s': a GUI runs only the game's own commands "
                         "that are neither cheats nor tools, and none in multiplayer\n",
                         token.text.c_str());
        return;
    }
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, token.text.c_str());
}
}  // namespace

void zkEntity::ApplyGuiSpawnParms(zkUserInterface* gui, const zkDict* args) {
    if (gui == nullptr || args == nullptr) {
        return;
    }
    // Keys are copied under their full name, so "gui_parm1" sets the state string "gui_parm1".
    // They are set before StateChanged and RunOnStartup so that the startup commands find them in
    // place.
    for (const zkDictPair* pair = args->MatchPrefix("gui_parm"); pair != nullptr;
         pair = args->MatchPrefix("gui_parm", pair)) {
        gui->SetStateString(pair->GetKey(), pair->GetValue());
    }
    gui->SetStateBool("noninteractive", args->GetInt("gui_noninteractive", "0") != 0);
    gui->StateChanged(gameLocal.time, false);
    gui->RunOnStartup();
}

// Without an interface manager the slot keeps its old value. Otherwise the result of FindGui is
// stored even when null, which ApplyGuiSpawnParms accepts.
void zkEntity::LoadEntityGui(const char* guiName, zkUserInterface** slot, const zkDict& args) {
    if (userInterfaceManager == nullptr) {
        return;
    }
    *slot = userInterfaceManager->FindGui(guiName, true, args.MatchPrefix("gui_parm") != nullptr, false);
    ApplyGuiSpawnParms(*slot, &args);
}

void zkEntity::CreateGui(const char* key, zkUserInterface** slot) {
    if (key == nullptr || key[0] == '\0' || slot == nullptr) {
        return;
    }
    LoadEntityGui(spawnArgs.GetString(key, ""), slot, spawnArgs);
}

// The first key carries no number, so "gui2" fills slot 1 and "gui3" slot 2. The three GUIs get
// the same "gui_parm" state, as it comes from the same spawnArgs.
void zkEntity::LoadGuis() {
    CreateGui("gui", &renderEntity.gui[0]);
    CreateGui("gui2", &renderEntity.gui[1]);
    CreateGui("gui3", &renderEntity.gui[2]);
}

// Refuses without reading a token, which keeps the word in place for the next candidate. An
// override that returns true must have read its word and arguments, because the command loop goes
// on from wherever the lexer stands.
bool zkEntity::HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) {
    (void)entityGui;
    (void)src;
    return false;
}

// The result tells whether "close" was among the commands, not whether they succeeded, and "close"
// does not stop the ones after it. The activator may be null, but a null guiEntity or an empty
// string does nothing.
bool zkEntity::HandleGuiCommands(zkEntity* activator, zkEntity* guiEntity, const char* commands) {
    if (guiEntity == nullptr || commands == nullptr || commands[0] == '\0') {
        return false;
    }
    zkLexer lexer;
    lexer.LoadMemory(commands, static_cast<int>(std::strlen(commands)), "guiCommands", 1);
    guiEntity->GuiCommandReceived(commands);
    bool closed = false;
    zkToken token;
    while (lexer.ReadToken(&token)) {
        if (IsSeparator(token)) {
            continue;
        }
        const char* word = token.text.c_str();
        if (zkStr::CompareNoCase(word, "activate") == 0) {
            RunActivate(activator, guiEntity, lexer);
        } else if (zkStr::CompareNoCase(word, "delayedactivate") == 0) {
            RunDelayedActivate(activator, guiEntity, lexer);
        } else if (zkStr::CompareNoCase(word, "runScript") == 0) {
            RunScript(guiEntity, lexer);
        } else if (zkStr::CompareNoCase(word, "play") == 0) {
            RunPlay(guiEntity, lexer);
        } else if (zkStr::CompareNoCase(word, "setkeyval") == 0) {
            RunSetKeyVal(lexer);
        } else if (zkStr::CompareNoCase(word, "setshaderparm") == 0) {
            RunSetShaderParm(guiEntity, lexer);
        } else if (zkStr::CompareNoCase(word, "close") == 0) {
            closed = true;
        } else if (zkStr::CompareNoCase(word, "print") == 0) {
            RunPrint(activator, lexer);
        } else {
            // The copy is kept for the log message, while the word itself goes back so that an
            // entity's handler reads it as its first token.
            const zkStr unhandled = token.text;
            lexer.UnreadToken(&token);
            if (!OfferToEntities(activator, guiEntity, lexer)) {
                SendToConsole(lexer, unhandled.c_str());
            }
        }
    }
    return closed;
}

void zkEntity::HandleGuiNamedEvent(const char* eventName) {
    for (int i = 0; i < MAX_RENDERENTITY_GUI; i++) {
        zkUserInterface* gui = renderEntity.gui[i];
        if (gui == nullptr) {
            continue;
        }
        gui->HandleNamedEvent(eventName);
        // The empty system event serves to collect the command string after the named event has
        // run. The entity then stands as both activator and GUI owner, and an empty string is
        // ignored by HandleGuiCommands.
        zkSysEvent none{};
        const char* commands = gui->HandleEvent(&none, gameLocal.time);
        HandleGuiCommands(this, this, commands);
    }
}
