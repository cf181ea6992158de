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

bool IsJump(int opcode) { return opcode == OP_IF || opcode == OP_IFNOT || opcode == OP_GOTO; }

// The record holding a jump's offset: IF and IFNOT keep it in b, GOTO in a.
const zkVarDef* JumpRecord(const scriptStatement_t& statement) {
    return statement.opcode == OP_GOTO ? statement.a : statement.b;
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

// A test or GOTO the hot loop can take along needs its offset record.
scriptDecodedFollow Follow(const scriptStatement_t& statement, const scriptStatement_t* next) {
    if (next == nullptr || (IsJump(next->opcode) && JumpRecord(*next) == nullptr)) {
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

}  // namespace

void DecodeStatement(const scriptStatement_t& statement, const scriptStatement_t* next,
                     scriptDecodedStatement_t& decoded) {
    decoded = scriptDecodedStatement_t{};
    decoded.handler = statement.opcode < NUM_OPCODES ? statement.opcode : static_cast<uint16_t>(DECODED_OTHER);
    DecodeOperand(statement.a, 0, decoded);
    DecodeOperand(statement.b, 1, decoded);
    DecodeOperand(statement.c, 2, decoded);
    if (IsJump(statement.opcode)) {
        const zkVarDef* record = JumpRecord(statement);
        if (record == nullptr) {
            decoded.handler = DECODED_NO_JUMP;
        } else {
            decoded.jump = record->value.immediate;
        }
    }
    decoded.follow = Follow(statement, next);
}

scriptDecodedStatement_t DecodedEnd() {
    scriptDecodedStatement_t end{};
    end.handler = DECODED_END;
    return end;
}
