#include "game/script/DecodedStatement.h"

#include "game/script/Program.h"

namespace {

// Where the hot loop finds the operand: the same choice the interpreter's
// operand check makes, taken once.
void DecodeOperand(const zkVarDef* def, int slot, scriptDecodedStatement_t& decoded) {
    if (def == nullptr) {
        decoded.frameOperands |= static_cast<uint8_t>(1 << slot);
        decoded.operands[slot] = DECODED_UNUSABLE_OPERAND;
    } else if (def->state == DEF_STACK) {
        decoded.frameOperands |= static_cast<uint8_t>(1 << slot);
        decoded.operands[slot] = static_cast<uint32_t>(def->value.offset);
    } else if (def->value.bytes == nullptr) {
        decoded.frameOperands |= static_cast<uint8_t>(1 << slot);
        decoded.operands[slot] = DECODED_UNUSABLE_OPERAND;
    } else {
        decoded.operands[slot] = reinterpret_cast<uintptr_t>(def->value.bytes);
    }
}


bool IsFloatComparison(int opcode) {
    switch (opcode) {
        case OP_LT:
        case OP_LE:
        case OP_GT:
        case OP_GE:
        case OP_EQ_F:
        case OP_NE_F:
            return true;
        default:
            return false;
    }
}

// Updates and stores the hot loop runs a GOTO after.
bool EndsInGoto(int opcode) {
    switch (opcode) {
        case OP_UINC_F:
        case OP_UDEC_F:
        case OP_UADD_F:
        case OP_USUB_F:
        case OP_UMUL_F:
        case OP_STORE_F:
        case OP_STORE_ENT:
        case OP_STORE_BOOL:
        case OP_STORE_OBJ:
        case OP_STORE_ENTOBJ:
        case OP_STORE_V:
            return true;
        default:
            return false;
    }
}

bool IsFloatArithmetic(int opcode) {
    return opcode == OP_MUL_F || opcode == OP_ADD_F || opcode == OP_SUB_F || opcode == OP_NEG_F;
}

// Whether the jump of statement number index lands on one of the count
// statements, statement 0 aside; offset is its distance when it does.
bool NearJump(const scriptStatement_t& statement, int index, int count, int32_t& offset) {
    const zkVarDef* record = JumpRecord(statement);
    if (record == nullptr) {
        return false;
    }
    offset = record->value.immediate;
    const int64_t target = static_cast<int64_t>(index) + offset;
    return target >= 1 && target < count;
}

// A test or GOTO the hot loop can take along needs a near jump.
scriptDecodedFollow Follow(const scriptStatement_t& statement, const scriptStatement_t* next, int index, int count) {
    int32_t offset = 0;
    if (next == nullptr || (IsJump(next->opcode) && !NearJump(*next, index + 1, count, offset))) {
        return FOLLOW_NONE;
    }
    const int opcode = statement.opcode;
    if (IsFloatComparison(opcode) || opcode == OP_IF || opcode == OP_IFNOT) {
        const zkVarDef* tested = IsFloatComparison(opcode) ? statement.c : statement.a;
        if (next->a == tested && next->opcode == OP_IFNOT) {
            return FOLLOW_IFNOT;
        }
        if (next->a == tested && next->opcode == OP_IF) {
            return FOLLOW_IF;
        }
        return FOLLOW_NONE;
    }
    if (IsFloatArithmetic(opcode)) {
        return next->opcode == OP_STORE_F && next->a == statement.c ? FOLLOW_STORE : FOLLOW_NONE;
    }
    return EndsInGoto(opcode) && next->opcode == OP_GOTO ? FOLLOW_GOTO : FOLLOW_NONE;
}

// The row of a statement with a handler for each kind of operand, -1 for
// another; binary reads a and b, else only a is read.
int KindsRow(int opcode, bool& binary) {
    binary = true;
    switch (opcode) {
        case OP_LT: return KINDS_LT;
        case OP_LE: return KINDS_LE;
        case OP_GT: return KINDS_GT;
        case OP_GE: return KINDS_GE;
        case OP_EQ_F: return KINDS_EQ_F;
        case OP_NE_F: return KINDS_NE_F;
        case OP_MUL_F: return KINDS_MUL_F;
        case OP_ADD_F: return KINDS_ADD_F;
        case OP_SUB_F: return KINDS_SUB_F;
        default: break;
    }
    binary = false;
    switch (opcode) {
        case OP_UINC_F: return KINDS_UINC_F;
        case OP_UDEC_F: return KINDS_UDEC_F;
        default: return -1;
    }
}

constexpr uint8_t FRAME_A = 1;
constexpr uint8_t FRAME_B = 2;
constexpr uint8_t FRAME_C = 4;

// The handler for the statement's operand kinds, or its opcode's when it has none.
uint16_t Handler(int opcode, uint8_t frameOperands) {
    bool binary = false;
    const int row = KindsRow(opcode, binary);
    if (row < 0 || (binary && (frameOperands & FRAME_C) == 0)) {
        return static_cast<uint16_t>(opcode);
    }
    return KindsHandler(row, frameOperands & (binary ? FRAME_A | FRAME_B : FRAME_A));
}

}  // namespace

bool IsJump(int opcode) { return opcode == OP_IF || opcode == OP_IFNOT || opcode == OP_GOTO; }

const zkVarDef* JumpRecord(const scriptStatement_t& statement) {
    return statement.opcode == OP_GOTO ? statement.a : statement.b;
}

void DecodeStatement(const scriptStatement_t& statement, const scriptStatement_t* next, int index, int count,
                     scriptDecodedStatement_t& decoded) {
    decoded = scriptDecodedStatement_t{};
    DecodeOperand(statement.a, 0, decoded);
    DecodeOperand(statement.b, 1, decoded);
    DecodeOperand(statement.c, 2, decoded);
    decoded.handler = statement.opcode < NUM_OPCODES ? Handler(statement.opcode, decoded.frameOperands)
                                                     : static_cast<uint16_t>(DECODED_OTHER);
    int32_t offset = 0;
    if (IsJump(statement.opcode)) {
        if (NearJump(statement, index, count, offset)) {
            decoded.jump = offset * static_cast<int32_t>(sizeof(scriptDecodedStatement_t));
        } else {
            decoded.handler = DECODED_FAR_JUMP;
        }
    }
    decoded.follow = Follow(statement, next, index, count);
}

scriptDecodedStatement_t DecodedEnd() {
    scriptDecodedStatement_t end{};
    end.handler = DECODED_END;
    return end;
}
