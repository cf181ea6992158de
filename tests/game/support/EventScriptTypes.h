#ifndef TESTS_GAME_SUPPORT_EVENTSCRIPTTYPES_H
#define TESTS_GAME_SUPPORT_EVENTSCRIPTTYPES_H

// The script type a generated script declares for an event's argument or
// return letter, so tests can write declarations of whole event tables.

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

#endif
