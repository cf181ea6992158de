#ifndef TESTS_GAME_SUPPORT_SESSIONSTOPPINGCOMMON_H
#define TESTS_GAME_SUPPORT_SESSIONSTOPPINGCOMMON_H

// The engine's error as it behaves with its window up: it stops the session,
// which shuts the map down, before it throws. Code that raises a game error
// must expect the map, and everything the map owned, gone by the time the
// error reaches its own catch.

#include <cstdarg>
#include <cstdio>

#include "game/GameLocal.h"
#include "tests/support/TestHost.h"

class SessionStoppingCommon : public zkTestCommon {
public:
    [[noreturn]] void Error(const char* fmt, ...) override {
        char text[1024];
        va_list args;
        va_start(args, fmt);
        std::vsnprintf(text, sizeof(text), fmt, args);
        va_end(args);
        if (gameLocal.gameState != GS_NO_MAP) {
            gameLocal.MapShutdown();
        }
        zkTestCommon::Error("%s", text);
    }
};

#endif
