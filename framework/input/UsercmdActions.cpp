/*
 * Maps action names to the codes of held actions and lists the names by row. The table is built on
 * first use from the fixed named rows, then the generated impulse rows, then a closing row with a
 * null name. A row index is not a code: "_attack" is row 11 but has code 20.
 */
#include "framework/input/UsercmdActions.h"

#include "baselib/text/Str.h"

namespace {

struct zkActionName {
    const char* name;
    int code;
};

// The impulse rows are "_impulse0" .. "_impulse63" with codes 25 .. 88.
constexpr int FIRST_IMPULSE_CODE = 25;
constexpr int IMPULSE_COUNT = 64;
// 25 rows cover only codes 1 to 24, because code 15 appears twice; the impulse codes start right
// after them.
constexpr int NAMED_ROW_COUNT = 25;
constexpr int ACTION_ROW_COUNT = NAMED_ROW_COUNT + IMPULSE_COUNT;

// Table order decides which row answers first; "_attackalt" and "_button3"
// share code 15 on purpose.
constexpr zkActionName NAMED_ACTIONS[NAMED_ROW_COUNT] = {
    {"_moveUp", 1},     {"_moveDown", 2},   {"_left", 3},        {"_right", 4},      {"_forward", 5},
    {"_back", 6},       {"_lookUp", 7},     {"_lookDown", 8},    {"_strafe", 9},     {"_moveLeft", 10},
    {"_moveRight", 11}, {"_attack", 20},    {"_attackalt", 15},  {"_speed", 21},     {"_zoom", 22},
    {"_showScores", 23}, {"_mlook", 24},    {"_button0", 12},    {"_button1", 13},   {"_button2", 14},
    {"_button3", 15},   {"_button4", 16},   {"_button5", 17},    {"_button6", 18},   {"_button7", 19},
};

struct zkActionTable {
    zkActionName rows[ACTION_ROW_COUNT + 1];
    // Backing text for the impulse rows, which point into this same object; each slot just fits
    // the longest name and its terminator.
    char impulseNames[IMPULSE_COUNT][sizeof("_impulse63")];

    zkActionTable() {
        for (int i = 0; i < NAMED_ROW_COUNT; i++) {
            rows[i] = NAMED_ACTIONS[i];
        }
        for (int i = 0; i < IMPULSE_COUNT; i++) {
            zkStr::snPrintf(impulseNames[i], sizeof(impulseNames[i]), "_impulse%d", i);
            rows[NAMED_ROW_COUNT + i] = {impulseNames[i], FIRST_IMPULSE_CODE + i};
        }
        rows[ACTION_ROW_COUNT] = {nullptr, 0};
    }
};

const zkActionTable& ActionTable() {
    static const zkActionTable table;
    return table;
}

}  // namespace

int GetActionCode(const char* name) {
    if (name == nullptr) {
        return 0;
    }
    // Stops before the closing row, whose null name must not reach the comparison. "_impulse19"
    // matches at row 44 and gives 25 + 19 = 44.
    for (int i = 0; i < ACTION_ROW_COUNT; i++) {
        if (zkStr::CompareNoCase(ActionTable().rows[i].name, name) == 0) {
            return ActionTable().rows[i].code;
        }
    }
    return 0;
}

int GetNumActions() {
    return ACTION_ROW_COUNT + 1;
}

const char* GetActionName(int index) {
    // Lets index 89, the closing row, through, so a caller walking the rows must be ready for
    // null.
    if (index < 0 || index > ACTION_ROW_COUNT) {
        return "";
    }
    return ActionTable().rows[index].name;
}
