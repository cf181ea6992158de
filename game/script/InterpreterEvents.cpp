// Engine events called from scripts, events that span several frames, the
// interpreter's error reports and its save record.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "baselib/core/Exception.h"
#include "framework/Common.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Interpreter.h"
#include "game/script/ScriptConvert.h"
#include "game/script/Thread.h"
#include "game/entity/Entity.h"

namespace {
// The text is cut to SCRIPT_MESSAGE_CHARS - 1 characters, and vsnprintf terminates it even then.
// Taking the array by reference keeps its size known here, so sizeof(text) is the size of the
// buffer and not of a pointer.
void FormatMessage(char (&text)[SCRIPT_MESSAGE_CHARS], const char* fmt, va_list args) {
    std::vsnprintf(text, sizeof(text), fmt, args);
}
}  // namespace

// --- event calls ---

bool zkInterpreter::UnpackArguments(const zkEventDef* event, const scriptFunction_t* func, int start, int argBytes,
                                    bool entityEvent, eventWord_t words[EVENT_MAX_ARGS]) {
    // Words past the event's own argument count stay zero, so the handler is handed no leftover
    // stack values.
    std::memset(words, 0, sizeof(eventWord_t) * EVENT_MAX_ARGS);
    const char* format = event->GetArgFormat();
    const int count = static_cast<int>(std::strlen(format));
    // The format comes from the event and the sizes from the script's declaration of it. Both
    // tables are indexed by i below, so the format may be longer than neither.
    if (count > EVENT_MAX_ARGS || count > func->parmSizes.Num()) {
        Error("Invalid arg format string for '%s' event.", event->GetName());
    }
    // The arguments are the topmost argBytes of the locals stack, so base is the first byte
    // pushed. With localsUsed 96 and argBytes 32 it lies at offset 64.
    uint8_t* base = localsStack + localsUsed - argBytes;
    // An entity event starts past the receiver's slot, a thread event at 0. For argBytes 32, start
    // 8 and sizes 8 and 16, the arguments are read at 8 and 16 and end at 24, within the 32
    // pushed.
    int pos = start;
    for (int i = 0; i < count; i++) {
        const int size = func->parmSizes[i];
        if (size < 0 || pos + size > argBytes) {
            Error("arguments of '%s' event outside the pushed bytes", event->GetName());
        }
        uint8_t* slot = base + pos;
        int32_t bits = 0;
        // The first four bytes are taken both as raw bits and as a float. The format character
        // decides below which reading counts, and memcpy avoids reading the byte storage through
        // another type.
        std::memcpy(&bits, slot, sizeof(bits));
        float value = 0.0f;
        std::memcpy(&value, slot, sizeof(value));
        switch (format[i]) {
            case D_EVENT_INTEGER:
                // Scripts push numbers as floats, so an integer argument is converted here. An
                // entity event gets it sign-extended to the word and a thread event gets it
                // zero-extended: in a 64-bit word, -1 sets all bits for the first and the low 32
                // for the second.
                words[i] = entityEvent ? static_cast<eventWord_t>(ScriptFloatToInt(value))
                                       : static_cast<eventWord_t>(static_cast<uint32_t>(ScriptFloatToInt(value)));
                break;
            case D_EVENT_FLOAT:
                // A float travels as its bit pattern. Going through uint32_t keeps the set sign
                // bit of a negative float from spreading into the upper part of a wider word.
                words[i] = static_cast<eventWord_t>(static_cast<uint32_t>(bits));
                break;
            case D_EVENT_VECTOR:
                if (size < 12) {
                    Error("arguments of '%s' event outside the pushed bytes", event->GetName());
                }
                // The word points straight into the locals stack, as it does for strings. The
                // pushed bytes must therefore stay in place until the handler has returned, which
                // is why the callers pop after the dispatch.
                words[i] = reinterpret_cast<eventWord_t>(slot);
                break;
            case D_EVENT_STRING:
                if (size < SCRIPT_STRING_BYTES) {
                    Error("arguments of '%s' event outside the pushed bytes", event->GetName());
                }
                // The last byte is forced to a terminator because the stack may have been restored
                // from a save, and the handler would otherwise read on past the slot.
                slot[SCRIPT_STRING_BYTES - 1] = '\0';
                words[i] = reinterpret_cast<eventWord_t>(slot);
                break;
            case D_EVENT_ENTITY:
            case D_EVENT_ENTITY_NULL: {
                zkEntity* ent = EntityOfReference(bits);
                if (ent == nullptr && format[i] == D_EVENT_ENTITY) {
                    Warning("Entity not found for event '%s'. Terminating thread.", event->GetName());
                    threadDying = true;
                    // The arguments are popped here on this path, so a caller that gets false must
                    // return without popping them again.
                    PopArguments(argBytes);
                    return false;
                }
                words[i] = reinterpret_cast<eventWord_t>(ent);
                break;
            }
            case D_EVENT_TRACE:
                Error("trace type not supported from script for '%s' event.", event->GetName());
            default:
                Error("Invalid arg format string for '%s' event.", event->GetName());
        }
        pos += size;
    }
    return true;
}

// Calls an event on the entity whose reference was pushed first. The outcome is one of three: the
// handler ran and the arguments are popped, a multi-frame event is in progress and they stay for
// the repeat, or nobody could answer and the script gets an empty result.
void zkInterpreter::CallEntityEvent(const scriptFunction_t* func, int argBytes) {
    if (func == nullptr || func->event == nullptr) {
        Error("NULL function");
    }
    // The receiver's reference takes the first slot, so even an event without arguments needs 8
    // bytes.
    if (argBytes < SCRIPT_SLOT_BYTES || argBytes > localsUsed) {
        Error("locals stack underflow\n");
    }
    const zkEventDef* event = func->event;
    int32_t reference = 0;
    std::memcpy(&reference, localsStack + localsUsed - argBytes, sizeof(reference));
    // The reference is looked up again on each call, including the repeats of a multi-frame event,
    // so a receiver removed between two runs shows up here as null.
    eventEntity = EntityOfReference(reference);

    if (eventEntity != nullptr && eventEntity->RespondsTo(*event)) {
        eventWord_t words[EVENT_MAX_ARGS];
        if (!UnpackArguments(event, func, SCRIPT_SLOT_BYTES, argBytes, true, words)) {
            eventEntity = nullptr;
            return;
        }
        // Kept in a member and not a local, so that code reached from the handler can see that
        // these bytes are still to be popped, and a save can record it.
        pendingPop = argBytes;
        eventEntity->DispatchEvent(event, words);
        // The handler has called BeginMultiFrameEvent without ending it. The run stops, while the
        // arguments and eventEntity stay, because the statement is executed again on the next run
        // and needs them.
        if (multiFrameEvent != nullptr) {
            doneProcessing = true;
        } else {
            // Tested again after the dispatch: if the count was cleared while the handler ran, the
            // bytes are no longer this call's to pop.
            if (pendingPop != 0) {
                PopArguments(pendingPop);
            }
            eventEntity = nullptr;
        }
        pendingPop = 0;
        return;
    }

    // A multi-frame call whose receiver was removed (or whose slot now holds an entity without the event) is
    // over: left in progress, every later run would step back and repeat whatever statement the thread stopped at.
    if (multiFrameEvent == event) {
        multiFrameEvent = nullptr;
    }
    if (eventEntity != nullptr && developer.GetBool()) {
        Warning("Function '%s' not supported on entity '%s'", event->GetName(), eventEntity->GetName());
    }
    // The receiver is gone and so is the entity that owned this thread, so the thread is marked as
    // dying and leaves before any return value is set.
    if (eventEntity == nullptr && ownerThread != nullptr && ownerThread->HasOwner() &&
        gameLocal.EntityForHandle(ownerThread->OwnerHandle()) == nullptr) {
        gameLocal.Printf("WARNING: Thread '%s' was still running after threadOwner was removed.\n",
                         ownerThread->GetThreadName());
        threadDying = true;
        return;
    }
    // The script goes on after the call and may read its result. Without this it would find
    // whatever an earlier call left in the shared return storage.
    SetSafeReturn(event->GetReturnType());
    PopArguments(argBytes);
    eventEntity = nullptr;
}

// Writes to the program's return storage, which is shared by the threads, and not to the
// interpreter itself. An event type without a case here leaves that storage as it is.
void zkInterpreter::SetSafeReturn(char returnType) const {
    zkProgram& program = gameLocal.program;
    float* slot = program.GetReturnDef()->value.floatPtr;
    switch (returnType) {
        case D_EVENT_ENTITY:
        case D_EVENT_ENTITY_NULL: program.SetReturnEntity(nullptr); break;
        case D_EVENT_INTEGER:
        case D_EVENT_FLOAT: slot[0] = 0.0f; break;
        case D_EVENT_STRING: program.GetReturnStringDef()->value.stringPtr[0] = '\0'; break;
        case D_EVENT_VECTOR: slot[0] = slot[1] = slot[2] = 0.0f; break;
        default: break;
    }
}

// The counterpart of CallEntityEvent for events handled by the thread itself. No receiver is
// pushed, so zero argument bytes are valid and unpacking starts at 0.
void zkInterpreter::CallThreadEvent(const scriptFunction_t* func, int argBytes) {
    if (func == nullptr || func->event == nullptr) {
        Error("NULL function");
    }
    if (argBytes < 0 || argBytes > localsUsed) {
        Error("locals stack underflow\n");
    }
    eventWord_t words[EVENT_MAX_ARGS];
    if (!UnpackArguments(func->event, func, 0, argBytes, false, words)) {
        return;
    }
    pendingPop = argBytes;
    // Without an owner thread there is nobody to handle the event, yet the arguments are still
    // popped so that the stack stays balanced.
    if (ownerThread != nullptr) {
        ownerThread->DispatchEvent(func->event, words);
    }
    if (pendingPop != 0) {
        PopArguments(pendingPop);
    }
    pendingPop = 0;
}

// --- multi-frame events ---

bool zkInterpreter::BeginMultiFrameEvent(zkEntity* ent, const zkEventDef* event) {
    // eventEntity is set by CallEntityEvent just before the dispatch, so this must be called from
    // the handler of the event being run, with the entity that received it.
    if (ent != eventEntity) {
        Error("zkInterpreter::BeginMultiFrameEvent called with wrong entity");
    }
    if (multiFrameEvent != nullptr) {
        if (multiFrameEvent != event) {
            Error("zkInterpreter::BeginMultiFrameEvent called with wrong event");
        }
        // False tells the handler that this is a repeat of an event already begun. True, below, is
        // returned on the first pass, where one-time setup belongs.
        return false;
    }
    multiFrameEvent = event;
    return true;
}

// Ending when nothing is in progress is accepted. Once the event is cleared, CallEntityEvent sees
// an ordinary call when the handler returns, pops the arguments and lets the thread go on.
void zkInterpreter::EndMultiFrameEvent(zkEntity* /*ent*/, const zkEventDef* event) {
    if (multiFrameEvent != nullptr && multiFrameEvent != event) {
        Error("zkInterpreter::EndMultiFrameEvent called with wrong event");
    }
    multiFrameEvent = nullptr;
}

// --- reports ---

const char* zkInterpreter::CurrentFileName() const {
    // The pointer is -1 before a thread has run a statement, and reports may be made in that
    // state.
    if (instructionPointer < 0 || instructionPointer >= gameLocal.program.NumStatements()) {
        return "";
    }
    return gameLocal.program.GetFilename(gameLocal.program.GetStatement(instructionPointer).file);
}

int zkInterpreter::CurrentLineNumber() const {
    if (instructionPointer < 0 || instructionPointer >= gameLocal.program.NumStatements()) {
        return 0;
    }
    return gameLocal.program.GetStatement(instructionPointer).line;
}

// Prints the innermost function first. Each saved frame names its caller, so the running function
// comes from currentFunction. If a thread started in main and main called A, the lines are A, then
// main, then <NO FUNCTION> for the thread's first call.
void zkInterpreter::PrintStackTrace() const {
    if (callDepth == 0) {
        gameLocal.Printf("<NO STACK>\n");
        return;
    }
    const zkProgram& program = gameLocal.program;
    if (currentFunction != nullptr) {
        gameLocal.Printf("%12s : %s\n", program.GetFilename(currentFunction->fileIndex), currentFunction->name.c_str());
    } else {
        gameLocal.Printf("<NO FUNCTION>\n");
    }
    for (int i = callDepth - 1; i >= 0; i--) {
        const scriptCallFrame_t& frame = callStack[i];
        if (frame.caller == nullptr) {
            gameLocal.Printf("<NO FUNCTION>\n");
            continue;
        }
        const char* callerFile = program.GetFilename(frame.caller->fileIndex);
        if (frame.resumeStatement < 0 || frame.resumeStatement >= program.NumStatements()) {
            gameLocal.Printf("%12s : %s\n", callerFile, frame.caller->name.c_str());
            continue;
        }
        // The line shown for a caller is that of the statement it resumes at, not necessarily that
        // of the call.
        const scriptStatement_t& st = program.GetStatement(frame.resumeStatement);
        const char* statementFile = program.GetFilename(st.file);
        if (std::strcmp(callerFile, statementFile) != 0) {
            gameLocal.Printf("stack function does not match instruction location: %s\n", statementFile);
        }
        gameLocal.Printf("%12s : %s, line %d\n", callerFile, frame.caller->name.c_str(), st.line);
    }
}

// Does not return. The message is formatted and the stack printed first, because common->Error may
// leave by an exception and nothing after it would run.
void zkInterpreter::Error(const char* fmt, ...) const {
    char text[SCRIPT_MESSAGE_CHARS];
    va_list args;
    va_start(args, fmt);
    FormatMessage(text, fmt, args);
    va_end(args);
    PrintStackTrace();
    const char* threadName = ownerThread != nullptr ? ownerThread->GetThreadName() : "";
    if (instructionPointer >= 0 && instructionPointer < gameLocal.program.NumStatements()) {
        common->Error("%s(%d): Thread '%s': %s\n", CurrentFileName(), CurrentLineNumber(), threadName, text);
    }
    common->Error("Thread '%s': %s\n", threadName, text);
    // As in the game's own error: a host whose error returned must not let the thread go on.
    throw zkException(text);
}

void zkInterpreter::Warning(const char* fmt, ...) const {
    char text[SCRIPT_MESSAGE_CHARS];
    va_list args;
    va_start(args, fmt);
    FormatMessage(text, fmt, args);
    va_end(args);
    const char* threadName = ownerThread != nullptr ? ownerThread->GetThreadName() : "";
    if (instructionPointer >= 0 && instructionPointer < gameLocal.program.NumStatements()) {
        common->Warning("%s(%d): Thread '%s': %s", CurrentFileName(), CurrentLineNumber(), threadName, text);
    } else {
        common->Warning("Thread '%s' : %s", threadName, text);
    }
}

// --- save record ---

namespace {
// Functions are saved by their position in the program, since addresses differ from one run to the
// next. The subtraction relies on the functions lying in one contiguous array: the third gives 2,
// and null gives -1.
int FunctionIndex(const scriptFunction_t* func) {
    if (func == nullptr) {
        return -1;
    }
    return static_cast<int>(func - &gameLocal.program.GetFunction(0));
}
}  // namespace

const scriptFunction_t* zkInterpreter::FunctionByIndex(int index) const {
    if (index == -1) {
        return nullptr;
    }
    if (index < 0 || index >= gameLocal.program.NumFunctions()) {
        Error("function index %d outside the program", index);
    }
    return &gameLocal.program.GetFunction(index);
}

// The fields are written without tags, so Restore must read them in this same order and with the
// same types.
void zkInterpreter::Save(zkSaveGame* file) const {
    file->WriteInt(callDepth);
    for (int i = 0; i < callDepth; i++) {
        file->WriteInt(callStack[i].resumeStatement);
        file->WriteInt(FunctionIndex(callStack[i].caller));
        file->WriteInt(callStack[i].callerBase);
    }
    file->WriteInt(maxCallDepth);
    file->WriteInt(localsUsed);
    // The bytes above localsUsed hold no live values and are left out. The size goes first so that
    // Restore can check it before reading the block.
    file->Write(localsStack, localsUsed);
    file->WriteInt(localsBase);
    file->WriteInt(maxLocalsUsed);
    file->WriteInt(FunctionIndex(currentFunction));
    file->WriteInt(instructionPointer);
    file->WriteInt(pendingPop);
    // The event is stored by name and looked up again on load. An empty name means that none is in
    // progress.
    file->WriteString(multiFrameEvent != nullptr ? multiFrameEvent->GetName() : "");
    file->WriteObject(eventEntity);
    file->WriteObject(ownerThread);
    file->WriteBool(doneProcessing);
    file->WriteBool(threadDying);
    file->WriteBool(terminateOnExit);
    file->WriteBool(debug);
}

namespace {
// -1 is accepted as the value for no statement. The upper bound is exclusive here but inclusive
// for the locals below, where a completely full stack is valid.
bool InStatementRange(int index) { return index >= -1 && index < gameLocal.program.NumStatements(); }
bool InLocalsRange(int bytes) { return bytes >= 0 && bytes <= SCRIPT_LOCALS_BYTES; }
}  // namespace

// A save is outside data: every depth, size, index and position is checked
// before it is used, and a bad one refuses the load.
void zkInterpreter::RestoreFrames(zkRestoreGame* file) {
    file->ReadInt(callDepth);
    if (callDepth < 0 || callDepth > SCRIPT_MAX_CALL_DEPTH) {
        // The bad depth is copied for the message and the member cleared before the error is
        // raised, so no later stack trace walks frames that were not read.
        const int depth = callDepth;
        callDepth = 0;
        file->Error("zkInterpreter::Restore: call depth %d out of range", depth);
    }
    for (int i = 0; i < callDepth; i++) {
        int callerIndex = -1;
        file->ReadInt(callStack[i].resumeStatement);
        file->ReadInt(callerIndex);
        file->ReadInt(callStack[i].callerBase);
        // The index is checked before it becomes a pointer. -1 passes and gives a null caller.
        if (callerIndex < -1 || callerIndex >= gameLocal.program.NumFunctions() ||
            !InStatementRange(callStack[i].resumeStatement) || !InLocalsRange(callStack[i].callerBase)) {
            callDepth = 0;
            file->Error("zkInterpreter::Restore: call frame %d out of range", i);
        }
        callStack[i].caller = callerIndex >= 0 ? &gameLocal.program.GetFunction(callerIndex) : nullptr;
    }
}

void zkInterpreter::Restore(zkRestoreGame* file) {
    Reset();
    RestoreFrames(file);
    file->ReadInt(maxCallDepth);
    // Read into a local first, so localsUsed never holds an unchecked size.
    int used = 0;
    file->ReadInt(used);
    if (!InLocalsRange(used)) {
        callDepth = 0;
        file->Error("zkInterpreter::Restore: locals size %d out of range", used);
    }
    localsUsed = used;
    file->Read(localsStack, localsUsed);

    int functionIndex = -1;
    file->ReadInt(localsBase);
    file->ReadInt(maxLocalsUsed);
    file->ReadInt(functionIndex);
    file->ReadInt(instructionPointer);
    file->ReadInt(pendingPop);
    // Both localsBase and pendingPop must lie within the bytes in use. With 96 bytes used, a base
    // of 64 passes, while a pending pop of 100 would take the stack below zero.
    const bool bad = functionIndex < -1 || functionIndex >= gameLocal.program.NumFunctions() ||
                     !InStatementRange(instructionPointer) || localsBase < 0 || localsBase > localsUsed ||
                     pendingPop < 0 || pendingPop > localsUsed;
    if (bad) {
        Reset();
        file->Error("zkInterpreter::Restore: interpreter state out of range");
    }
    currentFunction = functionIndex >= 0 ? &gameLocal.program.GetFunction(functionIndex) : nullptr;
    // The running function's whole frame must be on the stack: base 64 with a frame of 48 bytes
    // ends at 112, which 96 used bytes do not hold.
    if (currentFunction != nullptr && localsBase + currentFunction->frameSize > localsUsed) {
        // The name is copied before Reset so that the message does not depend on the state being
        // cleared.
        const zkStr name = currentFunction->name;
        Reset();
        file->Error("zkInterpreter::Restore: frame of '%s' outside the locals", name.c_str());
    }

    zkStr eventName;
    file->ReadString(eventName);
    multiFrameEvent = eventName.Length() > 0 ? zkEventDef::FindEvent(eventName.c_str()) : nullptr;
    // A name that was saved but is not known is refused. Treating it as no event would lose track
    // of the call the thread is in the middle of.
    if (eventName.Length() > 0 && multiFrameEvent == nullptr) {
        Reset();
        file->Error("zkInterpreter::Restore: unknown event '%s'", eventName.c_str());
    }
    file->ReadObject(eventEntity);
    file->ReadObject(ownerThread);
    file->ReadBool(doneProcessing);
    file->ReadBool(threadDying);
    file->ReadBool(terminateOnExit);
    file->ReadBool(debug);
}
