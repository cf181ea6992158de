#ifndef GAME_SCRIPT_INTERPRETER_H
#define GAME_SCRIPT_INTERPRETER_H

// Runs compiled statements for one script thread: a call stack of saved
// frames, a locals stack of parameters, locals and pushed arguments, and the
// dispatch of every opcode. Both stacks are fixed arrays inside the
// interpreter, so calls and pushes never allocate.
//
// Programs and saves come from packs and are untrusted: every jump, stack
// access and restored index is checked against its bounds, and every
// float-to-integer conversion saturates (ScriptConvert.h).
//
// A member address (ADDRESS) is kept as the pair (entity reference, field
// offset) and resolved again by the store that uses it. Holding a raw
// address into an object's block across a call that may wait or remove the
// entity would write into freed memory and could not be saved.

#include <cstdint>

#include "baselib/math/Vector.h"
#include "game/gamesys/EventThunk.h"
#include "game/script/Program.h"

class zkEntity;
class zkEventDef;
class zkScriptObject;
class zkThread;

constexpr int SCRIPT_MAX_CALL_DEPTH = 64;
constexpr int SCRIPT_LOCALS_BYTES = 12288;
constexpr int SCRIPT_MAX_STATEMENTS_PER_RUN = 5000000;
constexpr int SCRIPT_SLOT_BYTES = 8;
constexpr int SCRIPT_VECTOR_SLOT_BYTES = 16;
// The longest error or warning text a script call formats, terminator included.
constexpr int SCRIPT_MESSAGE_CHARS = 1024;

struct scriptCallFrame_t {
    int32_t resumeStatement;          // statement to continue at when the callee returns
    const scriptFunction_t* caller;   // null for the first call of a thread
    int32_t callerBase;               // the caller's locals base
};

class zkInterpreter {
public:
    zkInterpreter();

    void SetOwnerThread(zkThread* thread) { ownerThread = thread; }
    zkThread* GetOwnerThread() const { return ownerThread; }
    void Reset();

    void EnterFunction(const scriptFunction_t* func, bool clearStack);
    void EnterObjectFunction(zkEntity* self, const scriptFunction_t* func, bool clearStack);
    void EnterThreadFunction(const zkInterpreter& source, const scriptFunction_t* func, int argBytes);
    // Runs until the thread waits, ends or a multi-frame event stops it; true when the thread is dying.
    bool Execute();

    // Pushes of call arguments; each checks the room left first.
    void Push(int32_t value);
    void PushVector(const float* v);
    void PushString(const char* text);
    void PopArguments(int bytes);

    const char* CurrentFileName() const;
    int CurrentLineNumber() const;
    const scriptFunction_t* CurrentFunction() const { return currentFunction; }
    int CallDepth() const { return callDepth; }
    int LocalsUsed() const { return localsUsed; }
    // The bottom of the locals stack (pushed arguments of a call being prepared).
    const uint8_t* Locals() const { return localsStack; }

    // Engine events from scripts and the events that span several frames (InterpreterEvents.cpp).
    bool InMultiFrameEvent() const { return multiFrameEvent != nullptr; }
    bool BeginMultiFrameEvent(zkEntity* ent, const zkEventDef* event);
    void EndMultiFrameEvent(zkEntity* ent, const zkEventDef* event);
    [[noreturn]] void Error(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));
    void Warning(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));
    void PrintStackTrace() const;

    void Save(zkSaveGame* file) const;
    void Restore(zkRestoreGame* file);

    // The text of a float as scripts see it ("%d" when whole, else "%f"), in one shared buffer.
    static const char* FloatToText(float value);

    bool doneProcessing = true;
    bool threadDying = false;
    bool terminateOnExit = true;
    bool debug = false;

private:
    friend class zkInterpreterEvents;

    // The state every run reads comes first and the stacks after it, bottom
    // first: a run touches a few cache lines near the start of the object
    // rather than lines spread over its 14 KB (which, over a thousand
    // threads a frame, missed the caches and the TLB on every one).
    int callDepth = 0;
    int maxCallDepth = 0;
    int localsUsed = 0;
    int localsBase = 0;
    int maxLocalsUsed = 0;
    int instructionPointer = -1;
    int pendingPop = 0;
    const scriptFunction_t* currentFunction = nullptr;
    const zkEventDef* multiFrameEvent = nullptr;
    zkEntity* eventEntity = nullptr;
    zkThread* ownerThread = nullptr;
    scriptCallFrame_t callStack[SCRIPT_MAX_CALL_DEPTH];
    alignas(8) uint8_t localsStack[SCRIPT_LOCALS_BYTES];

    void LeaveFunction(const zkVarDef* returnDef);
    void RunStatement(const scriptStatement_t& st);
    void RunArithmetic(const scriptStatement_t& st);
    void RunComparison(const scriptStatement_t& st);
    void RunStore(const scriptStatement_t& st);
    void RunPointerStore(const scriptStatement_t& st);
    void RunUpdate(const scriptStatement_t& st);
    void RunMember(const scriptStatement_t& st);
    void RunPush(const scriptStatement_t& st);
    void RunCall(const scriptStatement_t& st);

    // Storage of an operand: its stack slot or its global storage, bounds-checked.
    // Every statement reads its operands through here, so the checks stay
    // inline and only their failures leave it.
    uint8_t* Operand(const zkVarDef* def, int bytes) const {
        return OperandIn(def, bytes, const_cast<uint8_t*>(localsStack) + localsBase, SCRIPT_LOCALS_BYTES - localsBase);
    }
    // The same with the frame given: its start and the bytes of the locals stack from there on.
    uint8_t* OperandIn(const zkVarDef* def, int bytes, uint8_t* frame, int room) const {
        if (def == nullptr) [[unlikely]] {
            OperandError(def);
        }
        if (def->state == DEF_STACK) {
            const int32_t offset = def->value.offset;
            if (offset < 0 || offset > room - bytes) [[unlikely]] {
                OperandError(def);
            }
            return frame + offset;
        }
        if (def->value.bytes == nullptr) [[unlikely]] {
            OperandError(def);
        }
        return def->value.bytes;
    }
    [[noreturn, gnu::cold, gnu::noinline]] void OperandError(const zkVarDef* def) const;
    float& Float(const zkVarDef* def) const { return *reinterpret_cast<float*>(Operand(def, 4)); }
    int32_t& Int(const zkVarDef* def) const { return *reinterpret_cast<int32_t*>(Operand(def, 4)); }
    float* Vector(const zkVarDef* def) const { return reinterpret_cast<float*>(Operand(def, 12)); }
    char* String(const zkVarDef* def) const { return reinterpret_cast<char*>(Operand(def, SCRIPT_STRING_BYTES)); }
    void StoreString(char* target, const char* text) const;

    // The entity of a reference (number + 1), null when out of range or the slot is empty.
    static zkEntity* EntityOfReference(int32_t reference);
    // The script object of a reference, null when it has no data.
    static zkScriptObject* ObjectOfReference(int32_t reference);
    // The field storage at (reference, offset), null without an object or outside its block.
    static uint8_t* FieldOf(int32_t reference, int32_t offset, int bytes);
    // What a typed store of an object reference keeps: the reference, or 0 when its class does not fit.
    static int32_t ObjectReferenceFor(int32_t reference, const zkTypeDef* target);

    void CallEntityEvent(const scriptFunction_t* func, int argBytes);
    void CallThreadEvent(const scriptFunction_t* func, int argBytes);
    // Fills the handler words from the pushed arguments; false when a required entity is missing.
    bool UnpackArguments(const zkEventDef* event, const scriptFunction_t* func, int start, int argBytes,
                         bool entityEvent, eventWord_t words[EVENT_MAX_ARGS]);
    void SetSafeReturn(char returnType) const;
    const scriptFunction_t* FunctionByIndex(int index) const;
    void RestoreFrames(zkRestoreGame* file);
};

#endif
