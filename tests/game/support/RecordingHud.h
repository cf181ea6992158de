#ifndef TESTS_GAME_SUPPORT_RECORDINGHUD_H
#define TESTS_GAME_SUPPORT_RECORDINGHUD_H

// A HUD that records every state key it is given (floats apart, the rest as
// text, booleans as "1" or "0") and every named event.

#include <map>
#include <string>
#include <vector>

#include "tests/game/support/QuietGui.h"

class RecordingHud : public QuietGui {
public:
    void SetStateString(const char* key, const char* value) override { values[key] = value; }
    void SetStateBool(const char* key, bool value) override { values[key] = value ? "1" : "0"; }
    void SetStateInt(const char* key, int value) override { values[key] = std::to_string(value); }
    void SetStateFloat(const char* key, float value) override { floats[key] = value; }
    void HandleNamedEvent(const char* name) override { events.emplace_back(name); }

    std::map<std::string, std::string> values;
    std::map<std::string, float> floats;
    std::vector<std::string> events;
};

#endif
