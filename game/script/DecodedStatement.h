#ifndef GAME_SCRIPT_DECODEDSTATEMENT_H
#define GAME_SCRIPT_DECODEDSTATEMENT_H

// A statement in the form the interpreter's hot loop runs it. The compiled
// statement names its operands by their definitions and its jump by a
// constant's record, so every operand and every jump cost a load that waits
// for another. The decoded form holds what those loads would find: each
// operand's global address or frame offset, the jump's offset, and which
// statement after it the run takes along. The program keeps one beside each
// statement and decodes it again whenever the statement or the one after it
// changes; saves, listings and error reports still use the statements.

#include <cstdint>

#include "game/script/ScriptOpcodes.h"

struct scriptStatement_t;

// What the hot loop dispatches on besides the opcode rows.
enum scriptDecodedHandler : uint16_t {
    DECODED_NO_JUMP = NUM_OPCODES,   // IF, IFNOT or GOTO without its jump offset record
    DECODED_OTHER,                   // an opcode outside the table
    DECODED_END,                     // the mark after the last statement
    NUM_DECODED_HANDLERS,
};

// The statement after this one that its run takes along, when that statement reads its result.
enum scriptDecodedFollow : uint8_t {
    FOLLOW_NONE = 0,
    FOLLOW_IFNOT = 1,   // after a comparison, IF or IFNOT: an IFNOT testing the same operand
    FOLLOW_IF = 2,      // the same with an IF
    FOLLOW_STORE = 3,   // after float arithmetic: a float store of its result
    FOLLOW_GOTO = 4,    // after an update or store: a GOTO
};

// An operand the hot loop can never use (no definition, or global storage
// missing): a frame offset past every frame, so that its bounds check fails.
constexpr uintptr_t DECODED_UNUSABLE_OPERAND = UINTPTR_MAX;

struct scriptDecodedStatement_t {
    uint16_t handler;          // the opcode, or a scriptDecodedHandler
    uint8_t frameOperands;     // bit i: operand i is an offset into the current frame, else an address
    uint8_t follow;            // scriptDecodedFollow
    int32_t jump;              // IF, IFNOT, GOTO: the statement offset
    uintptr_t operands[3];     // a, b, c
};
static_assert(sizeof(scriptDecodedStatement_t) == 32);

// Decodes the statement; next is the statement after it, null for the last one.
void DecodeStatement(const scriptStatement_t& statement, const scriptStatement_t* next,
                     scriptDecodedStatement_t& decoded);
// The mark after the last statement.
scriptDecodedStatement_t DecodedEnd();

#endif
