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
constexpr int STRING_CHARS = SCRIPT_STRING_BYTES - 1;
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
    std::strncpy(target, text, STRING_CHARS);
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

// The loop keeps the statement number, the budget and the frame in locals:
// a store through a script operand may alias any member, so members would be
// read again after every statement. The common float, vector, store and
// branch statements run here, each ending in its own dispatch so that the
// jump to the next one is predicted from where it is taken; the rest go
// through RunStatement, after which the frame is read again. A comparison
// runs the IF/IFNOT that test its result right after it, and an arithmetic
// result the store that copies it, each still counted as a statement of its
// own and checked like one. Every check of the general path is kept.
#define SCRIPT_DISPATCH()                                                        \
    do {                                                                         \
        ip++;                                                                    \
        if (--budget <= 0) [[unlikely]] {                                        \
            goto runaway;                                                        \
        }                                                                        \
        if (ip <= 0 || ip >= count) [[unlikely]] {                               \
            goto outside;                                                        \
        }                                                                        \
        st = &statements[ip];                                                    \
        goto* (st->opcode < NUM_OPCODES ? handlers[st->opcode] : &&generic);     \
    } while (false)

bool zkInterpreter::Execute() {
    static const void* handlers[NUM_OPCODES] = {};
    if (handlers[0] == nullptr) {
        for (const void*& handler : handlers) {
            handler = &&generic;
        }
        handlers[OP_IF] = &&opIf;
        handlers[OP_IFNOT] = &&opIfNot;
        handlers[OP_GOTO] = &&opGoto;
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
    }
    if (threadDying || currentFunction == nullptr) {
        return true;
    }
    if (multiFrameEvent != nullptr) {
        instructionPointer--;
    }
    doneProcessing = false;
    int budget = SCRIPT_MAX_STATEMENTS_PER_RUN;
    const zkProgram& program = gameLocal.program;
    const scriptStatement_t* const statements = &program.GetStatement(0);
    int count = program.NumStatements();
    int ip = instructionPointer;
    uint8_t* base = localsStack + localsBase;
    int room = SCRIPT_LOCALS_BYTES - localsBase;
    const scriptStatement_t* st = nullptr;
    const scriptStatement_t* next = nullptr;
    bool test = false;
    float result = 0.0f;
    const float* a = nullptr;
    const float* b = nullptr;
    float* c = nullptr;
    // OperandIn's checks, with the statement number written back before a
    // failure is reported. A stack offset fits when it is below the limit for
    // its size: one unsigned comparison, which a negative offset fails too.
    uint32_t limit4 = 0;
    uint32_t limit12 = 0;
    const auto setLimits = [&] {
        limit4 = room >= 4 ? static_cast<uint32_t>(room - 4 + 1) : 0;
        limit12 = room >= 12 ? static_cast<uint32_t>(room - 12 + 1) : 0;
    };
    setLimits();
    const auto operand = [&](const zkVarDef* def, uint32_t limit) -> uint8_t* {
        if (def != nullptr) [[likely]] {
            // Branch-free choice of the two forms: one predictable branch for the failure check.
            const bool onStack = def->state == DEF_STACK;
            const uint32_t offset = static_cast<uint32_t>(def->value.offset);
            uint8_t* const at = onStack ? base + offset : def->value.bytes;
            if (onStack ? offset < limit : at != nullptr) [[likely]] {
                return at;
            }
        }
        instructionPointer = ip;
        OperandError(def);
    };
    const auto f = [&](const zkVarDef* def) -> float& { return *reinterpret_cast<float*>(operand(def, limit4)); };
    const auto n = [&](const zkVarDef* def) -> int32_t& {
        return *reinterpret_cast<int32_t*>(operand(def, limit4));
    };
    const auto v = [&](const zkVarDef* def) { return reinterpret_cast<float*>(operand(def, limit12)); };
    const auto jump = [&](int offset) {
        const int64_t target = static_cast<int64_t>(ip) + offset;
        if (target <= 0 || target >= count) [[unlikely]] {
            instructionPointer = ip;
            Error("jump to statement %lld outside the program", static_cast<long long>(target));
        }
        ip = static_cast<int>(target) - 1;
    };
    // The statement after this one when it is that opcode and reads operand; null otherwise.
    const auto follows = [&](int opcode, const zkVarDef* operand) -> const scriptStatement_t* {
        if (ip + 1 >= count) {
            return nullptr;
        }
        const scriptStatement_t* candidate = &statements[ip + 1];
        return candidate->opcode == opcode && candidate->a == operand ? candidate : nullptr;
    };
    // Moves on to the statement just looked at, counted as the runaway limit counts it.
    const auto enter = [&](const scriptStatement_t* statement) {
        ip++;
        if (--budget <= 0) [[unlikely]] {
            instructionPointer = ip;
            Error("runaway loop error");
        }
        st = statement;
    };

    SCRIPT_DISPATCH();

opIf:
    if (n(st->a) != 0) {
        jump(st->b->value.immediate);
    }
    SCRIPT_DISPATCH();
opIfNot:
    if (n(st->a) == 0) {
        jump(st->b->value.immediate);
    }
    SCRIPT_DISPATCH();
opGoto:
    jump(st->a->value.immediate);
    SCRIPT_DISPATCH();

opLt:
    test = f(st->a) < f(st->b);
    goto compared;
opLe:
    test = f(st->a) <= f(st->b);
    goto compared;
opGt:
    test = f(st->a) > f(st->b);
    goto compared;
opGe:
    test = f(st->a) >= f(st->b);
    goto compared;
opEqF:
    test = f(st->a) == f(st->b);
    goto compared;
opNeF:
    test = f(st->a) != f(st->b);
    goto compared;
compared:
    f(st->c) = test ? 1.0f : 0.0f;
    for (const zkVarDef* tested = st->c;;) {
        if ((next = follows(OP_IFNOT, tested)) != nullptr) {
            enter(next);
            if (!test) {
                jump(st->b->value.immediate);
                break;
            }
        } else if ((next = follows(OP_IF, tested)) != nullptr) {
            enter(next);
            if (test) {
                jump(st->b->value.immediate);
                break;
            }
        } else {
            break;
        }
    }
    SCRIPT_DISPATCH();

opUincF:
    f(st->a) += 1.0f;
    goto stored;
opUdecF:
    f(st->a) -= 1.0f;
    goto stored;
opUaddF:
    f(st->b) += f(st->a);
    goto stored;
opUsubF:
    f(st->b) -= f(st->a);
    goto stored;
opUmulF:
    f(st->b) *= f(st->a);
    goto stored;
stored:
    // The end of a loop's body or step goes back with a GOTO.
    if (ip + 1 < count && statements[ip + 1].opcode == OP_GOTO) {
        enter(&statements[ip + 1]);
        jump(st->a->value.immediate);
    }
    SCRIPT_DISPATCH();

opMulF:
    result = f(st->a) * f(st->b);
    goto computed;
opAddF:
    result = f(st->a) + f(st->b);
    goto computed;
opSubF:
    result = f(st->a) - f(st->b);
    goto computed;
opNegF:
    result = -f(st->a);
    goto computed;
computed:
    f(st->c) = result;
    if ((next = follows(OP_STORE_F, st->c)) != nullptr) {
        enter(next);
        f(st->b) = result;
        goto stored;
    }
    SCRIPT_DISPATCH();

opStore:
    n(st->b) = n(st->a);
    goto stored;
opStoreV:
    std::memmove(v(st->b), v(st->a), 3 * sizeof(float));
    goto stored;
opMulV:
    a = v(st->a);
    b = v(st->b);
    f(st->c) = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    SCRIPT_DISPATCH();
opMulVF:
    result = f(st->b);
    a = v(st->a);
    c = v(st->c);
    c[0] = a[0] * result, c[1] = a[1] * result, c[2] = a[2] * result;
    SCRIPT_DISPATCH();
opMulFV:
    result = f(st->a);
    b = v(st->b);
    c = v(st->c);
    c[0] = b[0] * result, c[1] = b[1] * result, c[2] = b[2] * result;
    SCRIPT_DISPATCH();
opAddV:
    a = v(st->a);
    b = v(st->b);
    c = v(st->c);
    c[0] = a[0] + b[0], c[1] = a[1] + b[1], c[2] = a[2] + b[2];
    SCRIPT_DISPATCH();
opSubV:
    a = v(st->a);
    b = v(st->b);
    c = v(st->c);
    c[0] = a[0] - b[0], c[1] = a[1] - b[1], c[2] = a[2] - b[2];
    SCRIPT_DISPATCH();

opPush:
    instructionPointer = ip;
    Push(n(st->a));
    SCRIPT_DISPATCH();
opCall:
    instructionPointer = ip;
    EnterFunction(st->a->value.function, false);
    goto reload;
opReturn:
    instructionPointer = ip;
    LeaveFunction(st->a);
    goto finished;

generic:
    instructionPointer = ip;
    RunStatement(*st);
finished:
    if (doneProcessing || threadDying) {
        return threadDying;
    }
reload:
    ip = instructionPointer;
    count = program.NumStatements();
    base = localsStack + localsBase;
    room = SCRIPT_LOCALS_BYTES - localsBase;
    setLimits();
    SCRIPT_DISPATCH();

runaway:
    instructionPointer = ip;
    Error("runaway loop error");
outside:
    instructionPointer = -1;
    Error("statement %d outside the program", ip);
}

#undef SCRIPT_DISPATCH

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
    const size_t length = strnlen(text, STRING_CHARS);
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
