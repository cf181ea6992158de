#ifndef RENDERER_MATERIAL_MATERIALEXPRESSION_H
#define RENDERER_MATERIAL_MATERIALEXPRESSION_H

// Material expressions compile, while the material parses, into a flat list
// of three-address operations over a register file of floats; the renderer
// runs the list once per drawn surface. A tree per expression was rejected:
// per-surface evaluation must not allocate or chase pointers, and a flat
// list lets constants be folded and shared at compile time.

#include <cstdint>

#include "renderer/material/MaterialStage.h"

class zkSoundEmitter;

// Registers 0-27 are recomputed on every evaluation from the view, the
// entity and the render system; constants and temporaries follow them.
constexpr int EXP_REG_TIME = 0;
constexpr int EXP_REG_PARM0 = 1;
constexpr int EXP_REG_PARM5 = 6;
constexpr int EXP_REG_GLOBAL0 = 14;
constexpr int EXP_REG_VERTEX_RANDOMIZER = 22;
constexpr int EXP_REG_FRAGMENT_PROGRAMS = 23;
constexpr int EXP_REG_GLSL_PROGRAMS = 24;
constexpr int EXP_REG_SCOPE_VIEW = 25;
constexpr int EXP_REG_SPIRIT_WALK = 26;
constexpr int EXP_REG_SHUTTLE_VIEW = 27;
constexpr int EXP_REG_NUM_PREDEFINED = 28;

constexpr int MAX_EXPRESSION_REGISTERS = 4096;
constexpr int MAX_EXPRESSION_OPS = 4096;
// Right operands and bracketed expressions nest at most this deep: the
// parser recurses per level, and a declaration from a pack must not exhaust
// the call stack. Deeper text is a parse error that defaults the material.
constexpr int MAX_EXPRESSION_DEPTH = 256;
constexpr int MAX_ENTITY_SHADER_PARMS = 13;
constexpr int MAX_GLOBAL_SHADER_PARMS = 8;

// A full expression: the loosest-binding operators.
constexpr int EXPRESSION_PRIORITY_FULL = 4;

enum expOpType_t : int {
    OP_TYPE_ADD = 0,       // c = a + b
    OP_TYPE_SUBTRACT = 1,  // c = a - b
    OP_TYPE_MULTIPLY = 2,  // c = a * b
    OP_TYPE_DIVIDE = 3,    // c = a / b, unguarded
    OP_TYPE_MOD = 4,       // c = (int)a % (int)b, divisor 1 when (int)b is 0
    OP_TYPE_TABLE = 5,     // c = table number a looked up at register b
    OP_TYPE_GT = 6,
    OP_TYPE_GE = 7,
    OP_TYPE_LT = 8,
    OP_TYPE_LE = 9,
    OP_TYPE_EQ = 10,
    OP_TYPE_NE = 11,
    OP_TYPE_AND = 12,      // NaN counts as non-zero
    OP_TYPE_OR = 13,
    OP_TYPE_SOUND = 14,    // c = the entity's sound amplitude, 0 without an emitter
};
constexpr int NUM_EXP_OP_TYPES = 15;

struct expressionOp_t {
    int opType;  // 4 bytes: expOpType_t
    int a;       // 4 bytes: register, or the table's index for OP_TYPE_TABLE
    int b;       // 4 bytes: register
    int c;       // 4 bytes: the result register
};
static_assert(sizeof(expressionOp_t) == 16);

// What evaluation reads of the view being drawn: its time in milliseconds
// and its first global shader parameters. The front end fills it from its
// view; a zeroed record is the "all-zero view" of load-time evaluation.
struct materialViewParms_t {
    int time;
    float globalParms[MAX_GLOBAL_SHADER_PARMS];
};

// Slots of the constant lookup: twice the register limit keeps linear
// probing short.
constexpr int CONSTANT_HASH_SLOTS = 2 * MAX_EXPRESSION_REGISTERS;

// The parse scratch record: one per Parse call, zeroed, on the heap (it is
// about 250 KB), and pointed at by the material only while Parse runs.
struct mtrParsingData_t {
    materialStage_t parseStages[MAX_SHADER_STAGES];
    uint8_t registerIsTemporary[MAX_EXPRESSION_REGISTERS];  // 1 when computed, 0 when a constant
    float registers[MAX_EXPRESSION_REGISTERS];              // constant values
    expressionOp_t ops[MAX_EXPRESSION_OPS];
    // Open-addressed by value: register + 1 of the first constant with that
    // value, 0 for an empty slot. Sharing constants by a scan of all
    // registers would cost the square of their number.
    int constantSlots[CONSTANT_HASH_SLOTS];
    bool registersAreConstant;  // no time-varying term parsed yet
    int expressionDepth;        // right operands and brackets open now
    bool expressionTooDeep;     // MAX_EXPRESSION_DEPTH was passed: unwind without reading
    bool forceOverlays;
    int defaultRepeat;  // imageRepeat_t for the stages that follow
};

// The sound system answers the term "sound" through this seam until its
// emitters exist; a null emitter always reads 0.
extern float (*R_SoundEmitterAmplitude)(zkSoundEmitter* emitter);

#endif
