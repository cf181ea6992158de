#ifndef TESTS_GAME_SUPPORT_EVENTSCRIPTTYPES_H
#define TESTS_GAME_SUPPORT_EVENTSCRIPTTYPES_H

// The script type a generated script declares for an event's argument or
// return letter, so tests can write declarations of whole event tables.

#include <set>
#include <string>

#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"

inline const char* ScriptType(char letter) {
    switch (letter) {
        case D_EVENT_INTEGER:
        case D_EVENT_FLOAT:
            return "float";
        case D_EVENT_ENTITY:
        case D_EVENT_ENTITY_NULL:
            return "entity";
        case D_EVENT_STRING:
            return "string";
        case D_EVENT_VECTOR:
            return "vector";
        default:
            return "void";
    }
}

// "scriptEvent <return> <name>(...);" for every plain-named event of the class's own table not in the names yet.
inline std::string ScriptEventDeclarations(const zkTypeRecord& type, std::set<std::string>& names) {
    std::string text;
    for (const zkEventCallback* entry = type.eventCallbacks; entry->event != nullptr; entry++) {
        const zkEventDef& def = *entry->event;
        if (def.GetName()[0] == '<' || !names.insert(def.GetName()).second) {
            continue;
        }
        text += std::string("scriptEvent ") + ScriptType(def.GetReturnType()) + " " + def.GetName() + "(";
        const std::string format = def.GetArgFormat();
        for (size_t i = 0; i < format.size(); i++) {
            text += (i > 0 ? ", " : "") + std::string(ScriptType(format[i])) + " a" + std::to_string(i);
        }
        text += ");\n";
    }
    return text;
}

#endif
