#include "game/script/Interpreter.h"

#include <cstdio>
#include <cstring>

#include "game/GameLocal.h"
#include "game/script/ScriptConvert.h"
#include "game/script/ScriptObject.h"
#include "game/script/ScriptOpcodes.h"
#include "game/script/Thread.h"
#include "game/entity/Entity.h"

namespace {
}  // namespace

// The locals stack is not cleared here: every byte below localsUsed is
// written by the push, entry or restore that counted it, and only those
// bytes are read or saved. Clearing 12 KB per thread cost more than running
// a short thread, and touched pages that most threads never use.
zkInterpreter::zkInterpreter() {
    std::memset(callStack, 0, sizeof(callStack));
}

void zkInterpreter::Reset() {
    instructionPointer = -1;
    callDepth = 0;
    maxCallDepth = 0;
    localsUsed = 0;
    localsBase = 0;
    maxLocalsUsed = 0;
    pendingPop = 0;
    multiFrameEvent = nullptr;
    eventEntity = nullptr;
    currentFunction = nullptr;
    doneProcessing = true;
    threadDying = false;
}

const char* zkInterpreter::FloatToText(float value) {
    static char text[32];
    const int32_t whole = ScriptFloatToInt(value);
    if (static_cast<float>(whole) == value || value == 0.0f) {
        std::snprintf(text, sizeof(text), "%d", whole);
    } else {
        std::snprintf(text, sizeof(text), "%f", value);
    }
    return text;
}

// --- stacks ---

void zkInterpreter::Push(int32_t value) {
    if (localsUsed + SCRIPT_SLOT_BYTES > SCRIPT_LOCALS_BYTES) {
        Error("Push: locals stack overflow\n");
    }
    const int64_t wide = value;
    std::memcpy(localsStack + localsUsed, &wide, sizeof(wide));
    localsUsed += SCRIPT_SLOT_BYTES;
}

void zkInterpreter::PushVector(const float* v) {
    if (localsUsed + SCRIPT_VECTOR_SLOT_BYTES > SCRIPT_LOCALS_BYTES) {
        Error("Push: locals stack overflow\n");
    }
    std::memset(localsStack + localsUsed, 0, SCRIPT_VECTOR_SLOT_BYTES);
    std::memcpy(localsStack + localsUsed, v, 3 * sizeof(float));
    localsUsed += SCRIPT_VECTOR_SLOT_BYTES;
}

void zkInterpreter::PushString(const char* text) {
    if (localsUsed + SCRIPT_STRING_BYTES > SCRIPT_LOCALS_BYTES) {
        Error("PushString: locals stack overflow\n");
    }
    char* target = reinterpret_cast<char*>(localsStack + localsUsed);
    std::memset(target, 0, SCRIPT_STRING_BYTES);
    std::strncpy(target, text, SCRIPT_STRING_CHARS);
    localsUsed += SCRIPT_STRING_BYTES;
}

void zkInterpreter::PopArguments(int bytes) {
    if (bytes < 0 || localsUsed < bytes) {
        Error("locals stack underflow\n");
    }
    localsUsed -= bytes;
}

// --- calls ---

void zkInterpreter::EnterFunction(const scriptFunction_t* func, bool clearStack) {
    if (clearStack) {
        Reset();
    }
    if (pendingPop != 0) {
        PopArguments(pendingPop);
        pendingPop = 0;
    }
    if (callDepth >= SCRIPT_MAX_CALL_DEPTH) {
        Error("call stack overflow");
    }
    scriptCallFrame_t& frame = callStack[callDepth];
    frame.resumeStatement = instructionPointer + 1;
    frame.caller = currentFunction;
    frame.callerBase = localsBase;
    callDepth++;
    if (callDepth > maxCallDepth) {
        maxCallDepth = callDepth;
    }
    if (func == nullptr) {
        Error("NULL function");
    }
    if (func->firstStatement <= 0 || func->firstStatement >= gameLocal.program.NumStatements() ||
        func->frameSize < func->parmBytes || func->parmBytes < 0) {
        Error("function '%s' has no code", func->name.c_str());
    }
    if (debug) {
        if (currentFunction != nullptr) {
            gameLocal.Printf("%d: call '%s' from '%s'(line %d)%s\n", gameLocal.time, func->name.c_str(),
                             currentFunction->name.c_str(), CurrentLineNumber(), clearStack ? " clear stack" : "");
        } else {
            gameLocal.Printf("%d: call '%s'%s\n", gameLocal.time, func->name.c_str(), clearStack ? " clear stack" : "");
        }
    }
    currentFunction = func;
    instructionPointer = func->firstStatement - 1;

    const int locals = func->frameSize - func->parmBytes;
    if (localsUsed + locals > SCRIPT_LOCALS_BYTES || localsUsed < func->parmBytes) {
        Error("EnterFuncton: locals stack overflow\n");
    }
    std::memset(localsStack + localsUsed, 0, static_cast<size_t>(locals));
    localsUsed += locals;
    localsBase = localsUsed - func->frameSize;
    if (localsUsed > maxLocalsUsed) {
        maxLocalsUsed = localsUsed;
    }
}

void zkInterpreter::EnterObjectFunction(zkEntity* self, const scriptFunction_t* func, bool clearStack) {
    if (clearStack) {
        Reset();
    }
    if (pendingPop != 0) {
        PopArguments(pendingPop);
        pendingPop = 0;
    }
    Push(self != nullptr ? self->entityNumber + 1 : 0);
    EnterFunction(func, false);
}

void zkInterpreter::EnterThreadFunction(const zkInterpreter& source, const scriptFunction_t* func, int argBytes) {
    Reset();
    if (argBytes < 0 || argBytes > source.localsUsed) {
        Error("locals stack underflow\n");
    }
    std::memcpy(localsStack, source.localsStack + source.localsUsed - argBytes, static_cast<size_t>(argBytes));
    localsUsed = argBytes;
    localsBase = 0;
    maxLocalsUsed = argBytes;
    EnterFunction(func, false);
    if (ownerThread != nullptr) {
        ownerThread->SetThreadName(func->name.c_str());
    }
}

void zkInterpreter::LeaveFunction(const zkVarDef* returnDef) {
    if (callDepth <= 0) {
        Error("prog stack underflow");
    }
    zkProgram& program = gameLocal.program;
    if (returnDef != nullptr && returnDef->Kind() != KIND_VOID) {
        switch (returnDef->Kind()) {
            case KIND_STRING:
                StoreString(program.GetReturnStringDef()->value.stringPtr, String(returnDef));
                break;
            case KIND_VECTOR:
                std::memmove(program.GetReturnDef()->value.floatPtr, Vector(returnDef), 3 * sizeof(float));
                break;
            default:
                *program.GetReturnDef()->value.intPtr = Int(returnDef);
                break;
        }
    }
    PopArguments(currentFunction->frameSize);

    const scriptCallFrame_t& frame = callStack[callDepth - 1];
    if (debug) {
        gameLocal.Printf("%d: %s(%d): exit %s", gameLocal.time, CurrentFileName(), CurrentLineNumber(),
                         currentFunction->name.c_str());
        if (callDepth > 1 && frame.caller != nullptr) {
            const int resumeLine = frame.resumeStatement >= 0 && frame.resumeStatement < program.NumStatements()
                                       ? program.GetStatement(frame.resumeStatement).line : 0;
            gameLocal.Printf(" return to %s(line %d)\n", frame.caller->name.c_str(), resumeLine);
        } else {
            gameLocal.Printf(" done\n");
        }
    }
    callDepth--;
    currentFunction = frame.caller;
    localsBase = frame.callerBase;
    instructionPointer = frame.resumeStatement - 1;
    if (callDepth == 0) {
        doneProcessing = true;
        threadDying = true;
        currentFunction = nullptr;
    }
}

// --- execution ---

// The loop runs the decoded copy of the statements (DecodedStatement.h):
// operands are found from their decoded address or frame offset and jumps
// from their decoded offset, with no load of a definition between. It keeps
// its place, the budget and the frame in locals: a store through a script
// operand may alias any member, so members would be read again after every
// statement. The common float, vector, store and branch statements run
// here, each ending in its own dispatch so that the jump to the next one is
// predicted from where it is taken; the rest go through RunStatement on the
// compiled statement, after which the frame is read again. A comparison runs
// the IF/IFNOT that test its result right after it, and an arithmetic result
// the store that copies it, each still counted as a statement of its own and
// checked like one. Every check of the general path is kept.
//
// The place is the decoded entry being run; its statement number is worked
// out only where a statement leaves the loop or fails. After the last
// statement the decoded copy holds an end mark that dispatches to the
// error, so a run that goes on past the last statement needs no check
// here. A near jump's target was checked when it was decoded, a far jump's
// is checked whenever it is taken. Where the statement number comes from
// the interpreter (at the start and after the general path), it is checked.
//
// The runaway budget counts every statement, but is not counted down one
// statement at a time: between two jumps the statements run are the entries
// between them. The loop keeps the entry at which the budget runs out if the
// run goes straight on ("stop"); a jump moves it by the entries it skips,
// and a jump, a statement leaving the loop and every failure first check
// that the run has not reached it. A run without a jump is bounded by the
// end mark, so every endless run meets that check; statements run straight
// on past the budget before the next jump are only float, vector and store
// statements of the loop's own, and the error names the statement the budget
// ran out at, as counting one by one did.
#define SCRIPT_DISPATCH()                                                        \
    do {                                                                         \
        d++;                                                                     \
        goto* handlers[d->handler];                                              \
    } while (false)

// Without cross-jumping: the optimiser would otherwise merge the handlers'
// identical dispatch tails into one indirect jump shared by all of them.
__attribute__((optimize("no-crossjumping"))) bool zkInterpreter::Execute() {
    static const void* handlers[NUM_DECODED_HANDLERS] = {};
    if (handlers[0] == nullptr) {
        for (const void*& handler : handlers) {
            handler = &&generic;
        }
        handlers[OP_IF] = &&opIf;
        handlers[OP_IFNOT] = &&opIfNot;
        handlers[OP_GOTO] = &&opGoto;
        handlers[DECODED_FAR_JUMP] = &&farJump;
        handlers[DECODED_END] = &&outside;
        handlers[OP_LT] = &&opLt;
        handlers[OP_LE] = &&opLe;
        handlers[OP_GT] = &&opGt;
        handlers[OP_GE] = &&opGe;
        handlers[OP_EQ_F] = &&opEqF;
        handlers[OP_NE_F] = &&opNeF;
        handlers[OP_UINC_F] = &&opUincF;
        handlers[OP_UDEC_F] = &&opUdecF;
        handlers[OP_UADD_F] = &&opUaddF;
        handlers[OP_USUB_F] = &&opUsubF;
        handlers[OP_UMUL_F] = &&opUmulF;
        handlers[OP_MUL_F] = &&opMulF;
        handlers[OP_ADD_F] = &&opAddF;
        handlers[OP_SUB_F] = &&opSubF;
        handlers[OP_NEG_F] = &&opNegF;
        for (int op : {OP_STORE_F, OP_STORE_ENT, OP_STORE_BOOL, OP_STORE_OBJ, OP_STORE_ENTOBJ}) {
            handlers[op] = &&opStore;
        }
        handlers[OP_STORE_V] = &&opStoreV;
        handlers[OP_MUL_V] = &&opMulV;
        handlers[OP_MUL_VF] = &&opMulVF;
        handlers[OP_MUL_FV] = &&opMulFV;
        handlers[OP_ADD_V] = &&opAddV;
        handlers[OP_SUB_V] = &&opSubV;
        for (int op : {OP_PUSH_F, OP_PUSH_ENT, OP_PUSH_OBJ, OP_PUSH_OBJENT}) {
            handlers[op] = &&opPush;
        }
        handlers[OP_CALL] = &&opCall;
        handlers[OP_RETURN] = &&opReturn;
        // By the frame bits of a and b: 0 both global, 1 a in the frame, 2 b, 3 both.
#define SCRIPT_KINDS_ENTRIES(row, name)                                          \
    handlers[KindsHandler(row, 0)] = &&name##GG;                                 \
    handlers[KindsHandler(row, 1)] = &&name##FG;                                 \
    handlers[KindsHandler(row, 2)] = &&name##GF;                                 \
    handlers[KindsHandler(row, 3)] = &&name##FF
        SCRIPT_KINDS_ENTRIES(KINDS_LT, kindsLt);
        SCRIPT_KINDS_ENTRIES(KINDS_LE, kindsLe);
        SCRIPT_KINDS_ENTRIES(KINDS_GT, kindsGt);
        SCRIPT_KINDS_ENTRIES(KINDS_GE, kindsGe);
        SCRIPT_KINDS_ENTRIES(KINDS_EQ_F, kindsEqF);
        SCRIPT_KINDS_ENTRIES(KINDS_NE_F, kindsNeF);
        SCRIPT_KINDS_ENTRIES(KINDS_MUL_F, kindsMulF);
        SCRIPT_KINDS_ENTRIES(KINDS_ADD_F, kindsAddF);
        SCRIPT_KINDS_ENTRIES(KINDS_SUB_F, kindsSubF);
#undef SCRIPT_KINDS_ENTRIES
        handlers[KindsHandler(KINDS_UINC_F, 0)] = &&kindsUincFG;
        handlers[KindsHandler(KINDS_UINC_F, 1)] = &&kindsUincFF;
        handlers[KindsHandler(KINDS_UDEC_F, 0)] = &&kindsUdecFG;
        handlers[KindsHandler(KINDS_UDEC_F, 1)] = &&kindsUdecFF;
    }
    if (threadDying || currentFunction == nullptr) {
        return true;
    }
    if (multiFrameEvent != nullptr) {
        instructionPointer--;
    }
    doneProcessing = false;
    constexpr uintptr_t ENTRY = sizeof(scriptDecodedStatement_t);
    // The statements the run may still enter, as of the last time it left the loop.
    int budget = SCRIPT_MAX_STATEMENTS_PER_RUN;
    zkProgram& program = gameLocal.program;
    const scriptStatement_t* const statements = &program.GetStatement(0);
    const scriptDecodedStatement_t* decoded = nullptr;
    const scriptDecodedStatement_t* d = nullptr;
    int count = 0;
    int ip = 0;
    uintptr_t stop = 0;   // the address of the entry at which the budget runs out
    uintptr_t jumpBytes = 0;
    int64_t target = 0;
    const zkVarDef* record = nullptr;
    uint8_t* base = nullptr;
    int room = 0;
    bool test = false;
    float result = 0.0f;
    const float* a = nullptr;
    const float* b = nullptr;
    float* c = nullptr;
    // OperandIn's checks on the decoded operand, with the statement number
    // written back before a failure is reported. A frame offset fits when it
    // is below the limit for its size: one unsigned comparison, which an
    // unusable operand (decoded as a frame offset past every frame) fails too.
    uintptr_t limit4 = 0;
    uintptr_t limit12 = 0;
    int badSlot = 0;
    // The operand's storage: a global address as it is, a frame offset
    // checked; a failed check leaves for badOperand.
#define SCRIPT_OPERAND(slot, limit)                                                  \
    ({                                                                               \
        const uintptr_t word_ = d->operands[slot];                                   \
        uint8_t* at_ = reinterpret_cast<uint8_t*>(word_);                            \
        if ((d->frameOperands >> (slot)) & 1) {                                      \
            if (word_ >= (limit)) [[unlikely]] {                                     \
                badSlot = (slot);                                                    \
                goto badOperand;                                                     \
            }                                                                        \
            at_ = base + word_;                                                      \
        }                                                                            \
        at_;                                                                         \
    })
#define SCRIPT_FLOAT(slot) (*reinterpret_cast<float*>(SCRIPT_OPERAND(slot, limit4)))
    // The same where the decoded handler says which kind the operand is:
    // F a frame slot, checked, G a global address.
#define SCRIPT_FLOAT_F(slot)                                                         \
    (*({                                                                             \
        const uintptr_t word_ = d->operands[slot];                                   \
        if (word_ >= limit4) [[unlikely]] {                                          \
            badSlot = (slot);                                                        \
            goto badOperand;                                                         \
        }                                                                            \
        reinterpret_cast<float*>(base + word_);                                      \
    }))
#define SCRIPT_FLOAT_G(slot) (*reinterpret_cast<float*>(d->operands[slot]))
#define SCRIPT_INT(slot) (*reinterpret_cast<int32_t*>(SCRIPT_OPERAND(slot, limit4)))
#define SCRIPT_VECTOR(slot) reinterpret_cast<float*>(SCRIPT_OPERAND(slot, limit12))
#define SCRIPT_AT() reinterpret_cast<uintptr_t>(d)
    // Takes this statement's near jump (its target was checked when it was
    // decoded): d becomes the entry before the target, and stop moves by the
    // entries the jump skips.
#define SCRIPT_JUMP()                                                                \
    do {                                                                             \
        if (SCRIPT_AT() >= stop) [[unlikely]] {                                      \
            goto runaway;                                                            \
        }                                                                            \
        jumpBytes = static_cast<uintptr_t>(static_cast<intptr_t>(d->jump)) - ENTRY;  \
        stop += jumpBytes;                                                           \
        d = reinterpret_cast<const scriptDecodedStatement_t*>(SCRIPT_AT() + jumpBytes); \
    } while (false)
    // Before a statement leaves the loop or fails: the budget checked and
    // written back with the statement number.
#define SCRIPT_LEAVE()                                                               \
    do {                                                                             \
        if (SCRIPT_AT() >= stop) [[unlikely]] {                                      \
            goto runaway;                                                            \
        }                                                                            \
        ip = static_cast<int>(d - decoded);                                          \
        instructionPointer = ip;                                                     \
        budget = static_cast<int>((stop - SCRIPT_AT()) / ENTRY);                     \
    } while (false)

    goto reload;

opIf:
    if (SCRIPT_INT(0) != 0) {
        SCRIPT_JUMP();
    }
    SCRIPT_DISPATCH();
opIfNot:
    if (SCRIPT_INT(0) == 0) {
        SCRIPT_JUMP();
    }
    SCRIPT_DISPATCH();
opGoto:
    SCRIPT_JUMP();
    SCRIPT_DISPATCH();
farJump:
    // The target is checked when the jump is taken; a jump without its
    // offset record fails then.
    SCRIPT_LEAVE();
    switch (statements[ip].opcode) {
        case OP_IF:
            test = SCRIPT_INT(0) != 0;
            break;
        case OP_IFNOT:
            test = SCRIPT_INT(0) == 0;
            break;
        default:
            test = true;
            break;
    }
    if (test) {
        record = JumpRecord(statements[ip]);
        if (record == nullptr) {
            OperandError(nullptr);
        }
        target = static_cast<int64_t>(ip) + record->value.immediate;
        if (target < 1 || target >= count) {
            Error("jump to statement %lld outside the program", static_cast<long long>(target));
        }
        stop += static_cast<uintptr_t>(target - 1 - ip) * ENTRY;
        d = decoded + (target - 1);
    }
    SCRIPT_DISPATCH();

opLt:
    test = SCRIPT_FLOAT(0) < SCRIPT_FLOAT(1);
    goto compared;
opLe:
    test = SCRIPT_FLOAT(0) <= SCRIPT_FLOAT(1);
    goto compared;
opGt:
    test = SCRIPT_FLOAT(0) > SCRIPT_FLOAT(1);
    goto compared;
opGe:
    test = SCRIPT_FLOAT(0) >= SCRIPT_FLOAT(1);
    goto compared;
opEqF:
    test = SCRIPT_FLOAT(0) == SCRIPT_FLOAT(1);
    goto compared;
opNeF:
    test = SCRIPT_FLOAT(0) != SCRIPT_FLOAT(1);
    goto compared;
compared:
    SCRIPT_FLOAT(2) = test ? 1.0f : 0.0f;
    goto tested;
    // The comparisons and arithmetic by the kinds of a and b, with c in the frame.
#define SCRIPT_KINDS(name, ka, kb, expression, tail)                                 \
    name##ka##kb : expression(SCRIPT_FLOAT_##ka(0), SCRIPT_FLOAT_##kb(1));           \
    goto tail;
#define SCRIPT_ALL_KINDS(name, expression, tail)                                     \
    SCRIPT_KINDS(name, G, G, expression, tail)                                       \
    SCRIPT_KINDS(name, F, G, expression, tail)                                       \
    SCRIPT_KINDS(name, G, F, expression, tail)                                       \
    SCRIPT_KINDS(name, F, F, expression, tail)
#define SCRIPT_TEST_LT(x, y) test = (x) < (y)
#define SCRIPT_TEST_LE(x, y) test = (x) <= (y)
#define SCRIPT_TEST_GT(x, y) test = (x) > (y)
#define SCRIPT_TEST_GE(x, y) test = (x) >= (y)
#define SCRIPT_TEST_EQ(x, y) test = (x) == (y)
#define SCRIPT_TEST_NE(x, y) test = (x) != (y)
#define SCRIPT_RESULT_MUL(x, y) result = (x) * (y)
#define SCRIPT_RESULT_ADD(x, y) result = (x) + (y)
#define SCRIPT_RESULT_SUB(x, y) result = (x) - (y)
    SCRIPT_ALL_KINDS(kindsLt, SCRIPT_TEST_LT, comparedInFrame)
    SCRIPT_ALL_KINDS(kindsLe, SCRIPT_TEST_LE, comparedInFrame)
    SCRIPT_ALL_KINDS(kindsGt, SCRIPT_TEST_GT, comparedInFrame)
    SCRIPT_ALL_KINDS(kindsGe, SCRIPT_TEST_GE, comparedInFrame)
    SCRIPT_ALL_KINDS(kindsEqF, SCRIPT_TEST_EQ, comparedInFrame)
    SCRIPT_ALL_KINDS(kindsNeF, SCRIPT_TEST_NE, comparedInFrame)
    SCRIPT_ALL_KINDS(kindsMulF, SCRIPT_RESULT_MUL, computedInFrame)
    SCRIPT_ALL_KINDS(kindsAddF, SCRIPT_RESULT_ADD, computedInFrame)
    SCRIPT_ALL_KINDS(kindsSubF, SCRIPT_RESULT_SUB, computedInFrame)
#undef SCRIPT_KINDS
#undef SCRIPT_ALL_KINDS
#undef SCRIPT_TEST_LT
#undef SCRIPT_TEST_LE
#undef SCRIPT_TEST_GT
#undef SCRIPT_TEST_GE
#undef SCRIPT_TEST_EQ
#undef SCRIPT_TEST_NE
#undef SCRIPT_RESULT_MUL
#undef SCRIPT_RESULT_ADD
#undef SCRIPT_RESULT_SUB
comparedInFrame:
    SCRIPT_FLOAT_F(2) = test ? 1.0f : 0.0f;
tested:
    // The tests of the result that follow, up to the first that jumps.
    while (d->follow == FOLLOW_IFNOT || d->follow == FOLLOW_IF) {
        const bool jumpsWhen = d->follow == FOLLOW_IF;
        d++;
        if (test == jumpsWhen) {
            SCRIPT_JUMP();
            break;
        }
    }
    SCRIPT_DISPATCH();

opUincF:
    SCRIPT_FLOAT(0) += 1.0f;
    goto stored;
kindsUincFF:
    SCRIPT_FLOAT_F(0) += 1.0f;
    goto stored;
kindsUincFG:
    SCRIPT_FLOAT_G(0) += 1.0f;
    goto stored;
kindsUdecFF:
    SCRIPT_FLOAT_F(0) -= 1.0f;
    goto stored;
kindsUdecFG:
    SCRIPT_FLOAT_G(0) -= 1.0f;
    goto stored;
opUdecF:
    SCRIPT_FLOAT(0) -= 1.0f;
    goto stored;
opUaddF:
    SCRIPT_FLOAT(1) += SCRIPT_FLOAT(0);
    goto stored;
opUsubF:
    SCRIPT_FLOAT(1) -= SCRIPT_FLOAT(0);
    goto stored;
opUmulF:
    SCRIPT_FLOAT(1) *= SCRIPT_FLOAT(0);
    goto stored;
stored:
    // The end of a loop's body or step goes back with a GOTO.
    if (d->follow == FOLLOW_GOTO) {
        d++;
        SCRIPT_JUMP();
    }
    SCRIPT_DISPATCH();

opMulF:
    result = SCRIPT_FLOAT(0) * SCRIPT_FLOAT(1);
    goto computed;
opAddF:
    result = SCRIPT_FLOAT(0) + SCRIPT_FLOAT(1);
    goto computed;
opSubF:
    result = SCRIPT_FLOAT(0) - SCRIPT_FLOAT(1);
    goto computed;
opNegF:
    result = -SCRIPT_FLOAT(0);
    goto computed;
computed:
    SCRIPT_FLOAT(2) = result;
    goto resultStored;
computedInFrame:
    SCRIPT_FLOAT_F(2) = result;
resultStored:
    if (d->follow == FOLLOW_STORE) {
        d++;
        SCRIPT_FLOAT(1) = result;
        goto stored;
    }
    SCRIPT_DISPATCH();

opStore:
    SCRIPT_INT(1) = SCRIPT_INT(0);
    goto stored;
opStoreV:
    std::memmove(SCRIPT_VECTOR(1), SCRIPT_VECTOR(0), 3 * sizeof(float));
    goto stored;
opMulV:
    a = SCRIPT_VECTOR(0);
    b = SCRIPT_VECTOR(1);
    SCRIPT_FLOAT(2) = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    SCRIPT_DISPATCH();
opMulVF:
    result = SCRIPT_FLOAT(1);
    a = SCRIPT_VECTOR(0);
    c = SCRIPT_VECTOR(2);
    c[0] = a[0] * result, c[1] = a[1] * result, c[2] = a[2] * result;
    SCRIPT_DISPATCH();
opMulFV:
    result = SCRIPT_FLOAT(0);
    b = SCRIPT_VECTOR(1);
    c = SCRIPT_VECTOR(2);
    c[0] = b[0] * result, c[1] = b[1] * result, c[2] = b[2] * result;
    SCRIPT_DISPATCH();
opAddV:
    a = SCRIPT_VECTOR(0);
    b = SCRIPT_VECTOR(1);
    c = SCRIPT_VECTOR(2);
    c[0] = a[0] + b[0], c[1] = a[1] + b[1], c[2] = a[2] + b[2];
    SCRIPT_DISPATCH();
opSubV:
    a = SCRIPT_VECTOR(0);
    b = SCRIPT_VECTOR(1);
    c = SCRIPT_VECTOR(2);
    c[0] = a[0] - b[0], c[1] = a[1] - b[1], c[2] = a[2] - b[2];
    SCRIPT_DISPATCH();

opPush:
    SCRIPT_LEAVE();
    Push(SCRIPT_INT(0));
    SCRIPT_DISPATCH();
opCall:
    SCRIPT_LEAVE();
    EnterFunction(statements[ip].a->value.function, false);
    goto reload;
opReturn:
    SCRIPT_LEAVE();
    LeaveFunction(statements[ip].a);
    goto finished;

generic:
    SCRIPT_LEAVE();
    RunStatement(statements[ip]);
finished:
    if (doneProcessing || threadDying) {
        return threadDying;
    }
reload:
    // A statement run on the general path may have compiled more.
    decoded = program.DecodedStatements();
    ip = instructionPointer;
    count = program.NumStatements();
    stop = reinterpret_cast<uintptr_t>(decoded) + (static_cast<uintptr_t>(ip) + budget) * ENTRY;
    base = localsStack + localsBase;
    room = SCRIPT_LOCALS_BYTES - localsBase;
    limit4 = room >= 4 ? static_cast<uintptr_t>(room - 4 + 1) : 0;
    limit12 = room >= 12 ? static_cast<uintptr_t>(room - 12 + 1) : 0;
    if (ip + 1 <= 0 || ip + 1 >= count) [[unlikely]] {
        ip++;
        if (budget <= 1) {
            goto runaway;
        }
        goto outsideAt;
    }
    d = decoded + ip;
    SCRIPT_DISPATCH();

runaway:
    instructionPointer = static_cast<int>(static_cast<intptr_t>(stop - reinterpret_cast<uintptr_t>(decoded)) /
                                          static_cast<intptr_t>(ENTRY));
    Error("runaway loop error");
badOperand:
    SCRIPT_LEAVE();
    OperandError(badSlot == 0 ? statements[ip].a : badSlot == 1 ? statements[ip].b : statements[ip].c);
outside:
    if (SCRIPT_AT() >= stop) {
        goto runaway;
    }
    ip = static_cast<int>(d - decoded);
outsideAt:
    instructionPointer = -1;
    Error("statement %d outside the program", ip);
}

#undef SCRIPT_DISPATCH
#undef SCRIPT_OPERAND
#undef SCRIPT_FLOAT
#undef SCRIPT_FLOAT_F
#undef SCRIPT_FLOAT_G
#undef SCRIPT_INT
#undef SCRIPT_VECTOR
#undef SCRIPT_AT
#undef SCRIPT_JUMP
#undef SCRIPT_LEAVE

void zkInterpreter::OperandError(const zkVarDef* def) const {
    if (def == nullptr) {
        Error("missing operand");
    }
    if (def->state == DEF_STACK) {
        Error("stack operand outside the locals stack");
    }
    Error("operand '%s' has no storage", def->Name());
}

void zkInterpreter::StoreString(char* target, const char* text) const {
    if (target == text) {
        return;
    }
    const size_t length = strnlen(text, SCRIPT_STRING_CHARS);
    std::memmove(target, text, length);
    target[length] = '\0';
}

zkEntity* zkInterpreter::EntityOfReference(int32_t reference) {
    if (reference <= 0 || reference > ENTITY_SLOT_COUNT) {
        return nullptr;
    }
    return gameLocal.entities[reference - 1];
}

zkScriptObject* zkInterpreter::ObjectOfReference(int32_t reference) {
    zkEntity* ent = EntityOfReference(reference);
    if (ent == nullptr || ent->scriptObject.Data() == nullptr) {
        return nullptr;
    }
    return &ent->scriptObject;
}

uint8_t* zkInterpreter::FieldOf(int32_t reference, int32_t offset, int bytes) {
    const zkScriptObject* object = ObjectOfReference(reference);
    if (object == nullptr || offset < 0 || static_cast<int64_t>(offset) + bytes > object->DataBytes()) {
        return nullptr;
    }
    return object->Data() + offset;
}

int32_t zkInterpreter::ObjectReferenceFor(int32_t reference, const zkTypeDef* target) {
    const zkScriptObject* object = ObjectOfReference(reference);
    if (object == nullptr || target == nullptr || !object->GetTypeDef()->Inherits(target)) {
        return 0;
    }
    return reference;
}

void zkInterpreter::RunStatement(const scriptStatement_t& st) {
    switch (st.opcode) {
        case OP_UINCP_F:
        case OP_UDECP_F:
        case OP_UMUL_V:
        case OP_UDIV_F:
        case OP_UDIV_V:
        case OP_UMOD_F:
        case OP_UADD_V:
        case OP_USUB_V:
        case OP_UAND_F:
        case OP_UOR_F:
            RunUpdate(st);
            return;
        case OP_INDIRECT_F:
        case OP_INDIRECT_V:
        case OP_INDIRECT_S:
        case OP_INDIRECT_ENT:
        case OP_INDIRECT_BOOL:
        case OP_INDIRECT_OBJ:
        case OP_ADDRESS:
            RunMember(st);
            return;
        case OP_EVENTCALL:
        case OP_OBJECTCALL:
        case OP_SYSCALL:
        case OP_THREAD:
        case OP_OBJTHREAD:
            RunCall(st);
            return;
        default:
            break;
    }
    if (st.opcode >= OP_STORE_F && st.opcode <= OP_STORE_BOOLTOF) {
        RunStore(st);
    } else if (st.opcode >= OP_STOREP_F && st.opcode <= OP_STOREP_BOOLTOF) {
        RunPointerStore(st);
    } else if (st.opcode >= OP_PUSH_F && st.opcode <= OP_PUSH_BTOS) {
        RunPush(st);
    } else if (st.opcode >= OP_EQ_F && st.opcode <= OP_GT) {
        RunComparison(st);
    } else if (st.opcode < OP_BREAK) {
        RunArithmetic(st);
    } else {
        Error("Bad opcode %i", st.opcode);
    }
}
