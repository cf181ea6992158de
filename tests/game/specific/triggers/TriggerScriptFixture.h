#ifndef TESTS_GAME_SPECIFIC_TRIGGERSCRIPTFIXTURE_H
#define TESTS_GAME_SPECIFIC_TRIGGERSCRIPTFIXTURE_H

// The map script the game-trigger tests bind their calls to: functions that
// count their calls and keep their last arguments in globals the tests
// read back, one that returns a float, one of three parameters, and
// helpers to read the globals and the warnings printed since a mark.

#include <string>
#include <vector>

#include "game/GameLocal.h"
#include "game/script/Program.h"
#include "game/script/ScriptTypes.h"
#include "tests/support/TestHost.h"

namespace triggertest {

inline const char* const CALL_SCRIPT = R"(
float call_count;
float last_float;
entity last_entity;
float ref_count;
entity ref_owner;
entity ref_other;
float uncall_count;
string last_text;
float three_sum;

void call_test(entity e, float f) {
    call_count = call_count + 1;
    last_entity = e;
    last_float = f;
}

float double_test(float f) {
    return f * 2;
}

void ref_test(entity owner, entity other) {
    ref_count = ref_count + 1;
    ref_owner = owner;
    ref_other = other;
}

void uncall_test() {
    uncall_count = uncall_count + 1;
}

void text_test(string s) {
    last_text = s;
}

void three_test(float a, float b, float c) {
    three_sum = a + b + c;
}
)";

inline const zkVarDef* ScriptGlobal(const char* name) {
    return gameLocal.program.FindDef(nullptr, name, &scriptNamespaceDef);
}

// A float global of the script (-1 when it is missing).
inline float ScriptFloatValue(const char* name) {
    const zkVarDef* def = ScriptGlobal(name);
    return def != nullptr ? *def->value.floatPtr : -1.0f;
}

// The name of the entity an entity global holds, "" for none.
inline std::string ScriptEntityName(const char* name) {
    const zkVarDef* def = ScriptGlobal(name);
    if (def == nullptr) {
        return "<missing>";
    }
    const int reference = *def->value.intPtr;
    if (reference <= 0 || reference > MAX_GENTITIES || gameLocal.entities[reference - 1] == nullptr) {
        return "";
    }
    return gameLocal.entities[reference - 1]->GetName();
}

inline std::string ScriptStringValue(const char* name) {
    const zkVarDef* def = ScriptGlobal(name);
    return def != nullptr ? def->value.stringPtr : "<missing>";
}

// The warnings printed after the first `mark` ones.
inline std::vector<std::string> WarningsSince(size_t mark) {
    const std::vector<std::string>& all = TestHost().common.warnings;
    return std::vector<std::string>(all.begin() + static_cast<long>(mark < all.size() ? mark : all.size()),
                                    all.end());
}

}  // namespace triggertest

#endif
