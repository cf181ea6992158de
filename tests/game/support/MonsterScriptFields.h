#ifndef TESTS_GAME_SUPPORT_MONSTERSCRIPTFIELDS_H
#define TESTS_GAME_SUPPORT_MONSTERSCRIPTFIELDS_H

// The fields a game monster's script object must hold: the AI's, then the
// monster base's, as script declarations without their semicolons.

#include <string>
#include <vector>

namespace monsterscript {

inline const std::vector<std::string> AI_FIELDS = {
    "boolean AI_BOUND", "boolean AI_VEHICLE", "boolean AI_TALK", "boolean AI_DAMAGE", "boolean AI_PAIN",
    "float AI_SPECIAL_DAMAGE", "boolean AI_DEAD", "boolean AI_ENEMY_VISIBLE", "boolean AI_ENEMY_IN_FOV",
    "boolean AI_ENEMY_DEAD", "boolean AI_MOVE_DONE", "boolean AI_ONGROUND", "boolean AI_ACTIVATED",
    "boolean AI_FORWARD", "boolean AI_JUMP", "boolean AI_ENEMY_REACHABLE", "boolean AI_BLOCKED",
    "boolean AI_DEST_UNREACHABLE", "boolean AI_HIT_ENEMY", "boolean AI_OBSTACLE_IN_PATH", "boolean AI_PUSHED"};

inline const std::vector<std::string> MONSTER_FIELDS = {
    "boolean AI_HAS_RANGE_ATTACK", "boolean AI_HAS_MELEE_ATTACK", "boolean AI_USING_REACTION",
    "boolean AI_REACTION_FAILED", "boolean AI_REACTION_ANIM", "boolean AI_BACKWARD", "boolean AI_STRAFE_LEFT",
    "boolean AI_STRAFE_RIGHT", "boolean AI_UPWARD", "boolean AI_DOWNWARD", "boolean AI_SHUTTLE_DOCKED",
    "boolean AI_VEHICLE_ATTACK", "boolean AI_VEHICLE_ALT_ATTACK", "boolean AI_WALLWALK", "boolean AI_FALLING",
    "boolean AI_PATHING", "float AI_TURN_DIR", "boolean AI_FLY_NO_SEEK", "boolean AI_FOLLOWING_PATH"};

// Every field of both lists, one declaration a line, leaving out the field of that name when one is given.
inline std::string Declarations(const std::string& leftOut = "") {
    std::string text;
    for (const std::vector<std::string>* list : {&AI_FIELDS, &MONSTER_FIELDS}) {
        for (const std::string& field : *list) {
            if (leftOut.empty() || field.find(" " + leftOut) == std::string::npos) {
                text += "    " + field + ";\n";
            }
        }
    }
    return text;
}

}  // namespace monsterscript

#endif
