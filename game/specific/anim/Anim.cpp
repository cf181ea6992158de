// The base code this layer refines is game/anim/Anim.cpp.

#include "game/specific/anim/Anim.h"

#include "baselib/parse/Lexer.h"
#include "baselib/parse/Token.h"
#include "game/anim/AnimEntityCalls.h"
#include "game/gamesys/Event.h"
#include "game/entity/Entity.h"

namespace {

constexpr int NUM_STOP_SOUND_CHANNELS = 8;
// The position in this table is the channel number, and FC_STOPSND plus that number is the command
// type: "stopSnd_body" at index 3 becomes 16 + 3 = 19. Moving an entry changes which channel its
// keyword stops.
const char* const stopSoundKeywords[NUM_STOP_SOUND_CHANNELS] = {
    "stopSnd",      "stopSnd_voice", "stopSnd_voice2", "stopSnd_body",
    "stopSnd_body2", "stopSnd_body3", "stopSnd_weapon", "stopSnd_item",
};

// The space is the one separator, so a tab stays inside its word. The end of the string is handled
// like a space first, which saves the last word before the return, and a run of spaces adds no
// empty words: "a  b" gives "a" and "b". Words are appended to what the list already holds.
void SplitWords(const char* line, zkList<zkStr>& words) {
    zkStr word;
    for (const char* p = line;; p++) {
        if (*p == ' ' || *p == '\0') {
            if (word.Length() > 0) {
                words.Append(word);
                word = "";
            }
            if (*p == '\0') {
                return;
            }
        } else {
            word += *p;
        }
    }
}

zkStr JoinWords(const zkList<zkStr>& words) {
    zkStr text;
    for (int i = 0; i < words.Num(); i++) {
        if (i > 0) {
            text += ' ';
        }
        text += words[i];
    }
    return text;
}

// Looks the event up by name at each call; a name without a definition does nothing and reports
// nothing.
template <class... Args>
void ProcessNamedEvent(zkEntity* ent, const char* eventName, const Args&... args) {
    if (const zkEventDef* ev = zkEventDef::FindEvent(eventName); ev != nullptr) {
        ent->ProcessEvent(ev, args...);
    }
}

}  // namespace

const zkList<zkStr>* wqAnim::runningEventWords = nullptr;

// The event system carries no word lists: a string event gets the words as
// one space-separated string; an integer event gets the word count and reads
// the words themselves while the command runs.
void wqAnim::CallEventWithWords(zkEntity* entity, const char* eventName, const zkList<zkStr>& words) {
    const zkEventDef* ev = zkEventDef::FindEvent(eventName);
    if (ev == nullptr) {
        return;
    }
    if (ev->GetArgFormat()[0] != D_EVENT_INTEGER) {
        entity->ProcessEvent(ev, JoinWords(words).c_str());
        return;
    }
    // The outer value is put back instead of null because the event may itself run another command
    // with words; the outer event must still find its own list afterwards. The pointer borrows the
    // caller's list, which therefore has to outlive ProcessEvent.
    const zkList<zkStr>* outer = runningEventWords;
    runningEventWords = &words;
    entity->ProcessEvent(ev, words.Num());
    runningEventWords = outer;
}

// The result tells whether the keyword belongs to this layer, not whether its line was good: a
// recognised keyword with bad arguments returns true and leaves its message in errorText.
bool wqAnim::ParseExtraFrameCommand(const zkStr& token, animFrameCommand_t& command, zkLexer& src,
                                    zkStr& errorText) {
    for (int channel = 0; channel < NUM_STOP_SOUND_CHANNELS; channel++) {
        if (token == stopSoundKeywords[channel]) {
            command.type = FC_STOPSND + channel;
            return true;
        }
    }
    zkToken word;
    zkStr line;
    if (token == "event_args") {
        command.type = FC_EVENT_ARGS;
        errorText = ParseEventArgs(command, src.ParseRestOfLine(line));
    } else if (token == "mood") {
        command.type = FC_MOOD;
        // A missing mood is no error, unlike a missing argument of "launch_altMissile": it is
        // stored as empty text, and the command then passes that to "setAnimPrefix".
        command.text = new zkStr(src.ReadTokenOnLine(&word) ? word.text.c_str() : "");
    } else if (token == "launch_altMissile" || token == "kick_obstacle") {
        command.type = token == "kick_obstacle" ? FC_KICK_OBSTACLE : FC_LAUNCH_ALTMISSILE;
        if (!src.ReadTokenOnLine(&word)) {
            errorText = "Unexpected end of line";
        } else {
            command.text = new zkStr(word.text);
        }
    } else if (token == "launch_missile_bonedir" || token == "launch_missile") {
        // The two constants come from different enums, so both are cast to int to give the
        // conditional one type.
        command.type = token == "launch_missile" ? static_cast<int>(FC_LAUNCHMISSILE)
                                                 : static_cast<int>(FC_LAUNCH_MISSILE_BONEDIR);
        command.text = new zkStr(src.ParseRestOfLine(line));
    } else if (token == "rightfootprint" || token == "leftfootprint") {
        command.type = token == "rightfootprint" ? FC_RIGHTFOOTPRINT : FC_LEFTFOOTPRINT;
    } else if (token == "trigger_anim_ent") {
        command.type = FC_TRIGGER_ANIM_ENT;
    } else if (token == "set_key") {
        command.type = FC_SET_KEY;
        command.argList = new zkList<zkStr>;
        // CallExtraFrameCommand indexes words 0 and 1 unchecked, so the count of exactly two must
        // be enforced here. "health 50" passes; "health" alone or a value containing a space gives
        // an error.
        SplitWords(src.ParseRestOfLine(line), *command.argList);
        if (command.argList->Num() == 0) {
            errorText = "Unexpected end of line";
        } else if (command.argList->Num() != 2) {
            errorText = "Invalid number of arguments for setkey frame-command";
        }
    } else {
        return false;
    }
    return true;
}

// For "someEvent a b" the command ends with text "someEvent" and argList {a, b}. On an error
// neither is allocated and the message is returned.
zkStr wqAnim::ParseEventArgs(animFrameCommand_t& command, const char* line) {
    zkList<zkStr> words;
    SplitWords(line, words);
    // Found by its event definition: the script program's function lookup
    // answers no name that stands for an event.
    const char* eventName = words.Num() > 0 ? words[0].c_str() : "";
    const zkEventDef* ev = zkEventDef::FindEvent(eventName);
    // Exactly one argument is required because CallEventWithWords passes exactly one, either the
    // joined string or the word count.
    if (ev == nullptr || ev->GetNumArgs() != 1) {
        zkStr error = "Invalid event('";
        error += eventName;
        error += "') for frameCommands event or event_args\n";
        return error;
    }
    // The name must be copied before the first word is removed, because eventName points into that
    // word's own storage.
    command.text = new zkStr(eventName);
    words.RemoveIndex(0);
    // A name with nothing after it leaves argList null, and CallExtraFrameCommand runs no event
    // for such a command.
    if (words.Num() > 0) {
        command.argList = new zkList<zkStr>(words);
    }
    return zkStr();
}

// Returns true when the type is dealt with here and false when it is left to the caller.
bool wqAnim::CallExtraFrameCommand(const animFrameCommand_t& command, zkEntity* entity) const {
    const char* text = command.text != nullptr ? command.text->c_str() : "";
    // Undoes the parser's addition: type 21 lies in the range 16 to 23 and stops channel 21 - 16 =
    // 5.
    if (command.type >= FC_STOPSND && command.type < FC_STOPSND + NUM_STOP_SOUND_CHANNELS) {
        AnimStopSound(entity, command.type - FC_STOPSND);
        return true;
    }
    switch (command.type) {
        case FC_EVENT_ARGS:
            if (command.argList != nullptr && command.text != nullptr) {
                CallEventWithWords(entity, text, *command.argList);
            }
            return true;
        case FC_MOOD:
            ProcessNamedEvent(entity, "setAnimPrefix", text);
            return true;
        case FC_LAUNCH_ALTMISSILE:
            return true;
        // Both missile commands raise the same event; the trailing 1 or 0 tells the bone-direction
        // launch from the plain one.
        case FC_LAUNCH_MISSILE_BONEDIR:
            ProcessNamedEvent(entity, "<attackMissileEx>", text, 1);
            return true;
        case FC_LAUNCHMISSILE:
            ProcessNamedEvent(entity, "<attackMissileEx>", text, 0);
            return true;
        case FC_RIGHTFOOTPRINT:
            ProcessNamedEvent(entity, "RightFootPrint");
            return true;
        case FC_LEFTFOOTPRINT:
            ProcessNamedEvent(entity, "LeftFootPrint");
            return true;
        case FC_SET_KEY:
            entity->spawnArgs.Set((*command.argList)[0].c_str(), (*command.argList)[1].c_str());
            return true;
        default:
            return false;
    }
}
