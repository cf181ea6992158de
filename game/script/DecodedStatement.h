#ifndef GAME_SCRIPT_DECODEDSTATEMENT_H
#define GAME_SCRIPT_DECODEDSTATEMENT_H

// A statement in the form the interpreter's hot loop runs it. The compiled
// statement names its operands by their definitions and its jump by a
// constant's record, so every operand and every jump cost a load that waits
// for another. The decoded form holds what those loads would find: each
// operand's global address or frame offset, the jump's offset, and which
// statement after it the run takes along. The program keeps one beside each
// statement and decodes it again whenever the statement or the one after it
// changes, and every one when statements are dropped; saves, listings and
// error reports still use the statements.

#include <cstdint>

#include "game/script/ScriptOpcodes.h"

class zkVarDef;
struct scriptStatement_t;

// What the hot loop dispatches on besides the opcode rows.
enum scriptDecodedHandler : uint16_t {
    // IF, IFNOT or GOTO whose target was outside the program when decoded,
    // or without its jump offset record: its target is worked out and
    // checked from the compiled statement whenever it is taken.
    DECODED_FAR_JUMP = NUM_OPCODES,
    DECODED_OTHER,                   // an opcode outside the table
    DECODED_END,                     // the mark after the last statement
    // The statements that have a handler for each kind of operand (frame
    // slot or global address) they read: four each from here on, in the
    // order of scriptDecodedKindsRow, by scriptKindsHandler. Their result,
    // if any, is in the frame.
    DECODED_KINDS,
};

// The rows of the statements with a handler for each kind of operand.
enum scriptDecodedKindsRow : uint16_t {
    KINDS_LT, KINDS_LE, KINDS_GT, KINDS_GE, KINDS_EQ_F, KINDS_NE_F,   // a, b; c a frame slot
    KINDS_MUL_F, KINDS_ADD_F, KINDS_SUB_F,                            // a, b; c a frame slot
    KINDS_UINC_F, KINDS_UDEC_F,                                       // a
    NUM_KINDS_ROWS,
};

constexpr uint16_t NUM_DECODED_HANDLERS = DECODED_KINDS + 4 * NUM_KINDS_ROWS;

// The handler of a row's statement whose operand a (bit 0) and b (bit 1)
// are frame slots where the bit is set, global addresses where it is not.
constexpr uint16_t KindsHandler(int row, int frameBits) {
    return static_cast<uint16_t>(DECODED_KINDS + 4 * row + frameBits);
}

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
    int32_t jump;              // IF, IFNOT, GOTO: the bytes from this entry to its target's; 0 for a far jump
    uintptr_t operands[3];     // a, b, c
};
static_assert(sizeof(scriptDecodedStatement_t) == 32);

// Decodes statement number index of a program of count statements; next is
// the statement after it, null for the last one. A jump is decoded as near
// only when its target is one of those statements (1 .. count - 1), so the
// program must decode every statement again when it drops statements.
void DecodeStatement(const scriptStatement_t& statement, const scriptStatement_t* next, int index, int count,
                     scriptDecodedStatement_t& decoded);
bool IsJump(int opcode);
// The record holding a jump's offset: IF and IFNOT keep it in b, GOTO in a.
const zkVarDef* JumpRecord(const scriptStatement_t& statement);
// The mark after the last statement.
scriptDecodedStatement_t DecodedEnd();

#endif
