#include "game/script/Interpreter.h"

#include <cstdio>
#include <cstring>

#include "game/GameLocal.h"
#include "game/script/ScriptConvert.h"
#include "game/script/ScriptObject.h"
#include "game/script/ScriptOpcodes.h"
#include "game/script/Thread.h"
#include "game/Entity.h"

namespace {
constexpr int STRING_CHARS = SCRIPT_STRING_BYTES - 1;
}  // namespace

zkInterpreter::zkInterpreter() {
    std::memset(callStack, 0, sizeof(callStack));
    std::memset(localsStack, 0, sizeof(localsStack));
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

bool zkInterpreter::Execute() {
    if (threadDying || currentFunction == nullptr) {
        return true;
    }
    if (multiFrameEvent != nullptr) {
        instructionPointer--;
    }
    doneProcessing = false;
    int budget = SCRIPT_MAX_STATEMENTS_PER_RUN;
    const zkProgram& program = gameLocal.program;
    while (!threadDying) {
        instructionPointer++;
        if (--budget <= 0) {
            Error("runaway loop error");
        }
        if (instructionPointer <= 0 || instructionPointer >= program.NumStatements()) {
            const int outside = instructionPointer;
            instructionPointer = -1;
            Error("statement %d outside the program", outside);
        }
        RunStatement(program.GetStatement(instructionPointer));
        if (doneProcessing) {
            break;
        }
    }
    return threadDying;
}

void zkInterpreter::Jump(int offset) {
    const int64_t target = static_cast<int64_t>(instructionPointer) + offset;
    if (target <= 0 || target >= gameLocal.program.NumStatements()) {
        Error("jump to statement %lld outside the program", static_cast<long long>(target));
    }
    instructionPointer = static_cast<int>(target) - 1;
}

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
        case OP_RETURN:
            LeaveFunction(st.a);
            return;
        case OP_UINC_F:
        case OP_UDEC_F:
        case OP_UINCP_F:
        case OP_UDECP_F:
        case OP_UMUL_F:
        case OP_UMUL_V:
        case OP_UDIV_F:
        case OP_UDIV_V:
        case OP_UMOD_F:
        case OP_UADD_F:
        case OP_UADD_V:
        case OP_USUB_F:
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
        case OP_CALL:
        case OP_THREAD:
        case OP_OBJTHREAD:
            RunCall(st);
            return;
        case OP_IF:
            if (Int(st.a) != 0) {
                Jump(st.b->value.immediate);
            }
            return;
        case OP_IFNOT:
            if (Int(st.a) == 0) {
                Jump(st.b->value.immediate);
            }
            return;
        case OP_GOTO:
            Jump(st.a->value.immediate);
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
