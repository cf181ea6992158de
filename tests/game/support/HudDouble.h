/*
 * Stores the state the game sets and hands strings back through GetStateString, so code that reads
 * its own HUD strings sees them. Integers are only recorded: GetStateInt still gives the base's 0.
 */
#ifndef TESTS_GAME_SUPPORT_HUDDOUBLE_H
#define TESTS_GAME_SUPPORT_HUDDOUBLE_H

// A player HUD that keeps its state strings and records its named events.

#include <map>
#include <string>
#include <vector>

#include "tests/game/support/QuietGui.h"

class HudDouble : public QuietGui {
public:
    std::map<std::string, std::string> strings;
    std::map<std::string, int> ints;
    std::vector<std::string> events;

    void SetStateString(const char* key, const char* value) override { strings[key] = value; }
    const char* GetStateString(const char* key, const char* defaultString) const override {
        auto found = strings.find(key);
        // The pointer refers to the stored string, so setting that key again may invalidate it.
        return found != strings.end() ? found->second.c_str() : defaultString;
    }
    void SetStateInt(const char* key, int value) override { ints[key] = value; }
    void HandleNamedEvent(const char* eventName) override { events.emplace_back(eventName); }
};

#endif
