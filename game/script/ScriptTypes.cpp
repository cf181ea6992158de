/*
 * Implements the type and definition records that the script compiler and its runtime share. Types
 * are compared by address, and each built-in type and its definition point at each other. An
 * object type collects fields and methods, keeps method indices stable when a method is
 * overridden, and reaches its ancestors through the auxiliary type. The typed text operations turn
 * text into call arguments for a thread and turn the program's return value back into text.
 * Definitions receive their constants here and are taken out of the name lists that lookups read.
 * Misuse of a type by kind is reported by throwing a compile error.
 */
#include "game/script/ScriptTypes.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "baselib/math/Vector.h"
#include "game/GameLocal.h"
#include "game/entity/Entity.h"
#include "game/script/Program.h"
#include "game/script/Thread.h"

// Built-in definitions first: each built-in type points back at its own.
zkVarDef scriptVoidDef(&scriptVoidType);
zkVarDef scriptScriptEventDef(&scriptScriptEventType);
zkVarDef scriptNamespaceDef(&scriptNamespaceType);
zkVarDef scriptStringDef(&scriptStringType);
zkVarDef scriptFloatDef(&scriptFloatType);
zkVarDef scriptVectorDef(&scriptVectorType);
zkVarDef scriptEntityDef(&scriptEntityType);
zkVarDef scriptFieldDef(&scriptFieldType);
zkVarDef scriptFunctionDef(&scriptFunctionType);
zkVarDef scriptVirtualFunctionDef(&scriptVirtualFunctionType);
zkVarDef scriptPointerDef(&scriptPointerType);
zkVarDef scriptObjectDef(&scriptObjectType);
zkVarDef scriptJumpDef(&scriptJumpType);
zkVarDef scriptArgSizeDef(&scriptArgSizeType);
zkVarDef scriptBooleanDef(&scriptBooleanType);

// Each constructor merely stores the addresses of its definition and auxiliary type, so the
// circular references between types and definitions do no harm during start-up.
zkTypeDef scriptVoidType(KIND_VOID, &scriptVoidDef, "void", 0, nullptr);
zkTypeDef scriptScriptEventType(KIND_SCRIPTEVENT, &scriptScriptEventDef, "scriptevent", 8, nullptr);
zkTypeDef scriptNamespaceType(KIND_NAMESPACE, &scriptNamespaceDef, "namespace", 8, nullptr);
zkTypeDefString scriptStringType(KIND_STRING, &scriptStringDef, "string", SCRIPT_STRING_BYTES, nullptr);
zkTypeDefFloat scriptFloatType(KIND_FLOAT, &scriptFloatDef, "float", 8, nullptr);
// Three floats need 12 bytes; the slot is 16.
zkTypeDefVector scriptVectorType(KIND_VECTOR, &scriptVectorDef, "vector", 16, nullptr);
zkTypeDefEntity scriptEntityType(KIND_ENTITY, &scriptEntityDef, "entity", 8, nullptr);
zkTypeDef scriptFieldType(KIND_FIELD, &scriptFieldDef, "field", 8, nullptr);
// The auxiliary type of a function is its return type, so the plain function type returns void.
zkTypeDef scriptFunctionType(KIND_FUNCTION, &scriptFunctionDef, "function", 8, &scriptVoidType);
zkTypeDef scriptVirtualFunctionType(KIND_VIRTUALFUNCTION, &scriptVirtualFunctionDef, "virtual function", 8, nullptr);
zkTypeDef scriptPointerType(KIND_POINTER, &scriptPointerDef, "pointer", 8, nullptr);
// Root of the class hierarchy: its null auxiliary type ends the walk in Inherits, and its size of
// 8 is what a reference to an object takes.
zkTypeDef scriptObjectType(KIND_OBJECT, &scriptObjectDef, "object", 8, nullptr);
zkTypeDef scriptJumpType(KIND_JUMP, &scriptJumpDef, "<jump>", 8, nullptr);
zkTypeDef scriptArgSizeType(KIND_ARGSIZE, &scriptArgSizeDef, "<argsize>", 8, nullptr);
zkTypeDefBool scriptBooleanType(KIND_BOOLEAN, &scriptBooleanDef, "boolean", 8, nullptr);

// A message longer than the buffer is cut, and vsnprintf still terminates it. The argument list is
// used up afterwards, but ending it remains the caller's job.
zkCompileError FormatCompileError(const char* fmt, va_list args) {
    char text[SCRIPT_MESSAGE_CHARS];
    std::vsnprintf(text, sizeof(text), fmt, args);
    return zkCompileError(text);
}

// The error is built first and thrown last, because va_end has to run before control leaves the
// function.
void ThrowCompileError(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const zkCompileError error = FormatCompileError(fmt, args);
    va_end(args);
    throw error;
}

// A variable of a class type holds a reference, not the fields. A class with 40 bytes of fields
// therefore still takes 8 bytes in a frame or inside another object.
int ScriptSlotSize(const zkTypeDef* type) {
    return type->IsObjectDerived() ? scriptObjectType.Size() : type->Size();
}

// --- zkTypeDef ---

zkTypeDef::zkTypeDef(scriptKind_t kind, zkVarDef* def, const char* name, int size, zkTypeDef* aux)
    : kind(kind), name(name), size(size), auxType(aux), def(def) {
    parmTypes.SetGranularity(1);
    parmNames.SetGranularity(1);
    methods.SetGranularity(1);
}

// Default for types without a text form: nothing is pushed, so the call would lack this argument.
// IsValidText returns false for the same types, which lets a caller find out beforehand.
void zkTypeDef::PushArgFromText(const char*, zkThread*) const {}

const char* zkTypeDef::ReturnValueText(const zkProgram&) const { return ""; }

bool zkTypeDef::IsValidText(const char*) const { return false; }

// The single slot auxType means superclass, return type, field type or pointed-to type depending
// on the kind. The accessors check the kind so that one meaning is not taken for another. The
// result is null for the plain object type.
zkTypeDef* zkTypeDef::SuperClass() const {
    if (kind != KIND_OBJECT) {
        ThrowCompileError("zkTypeDef::SuperClass : tried to get superclass of a non-object type");
    }
    return auxType;
}

zkTypeDef* zkTypeDef::ReturnType() const {
    if (kind != KIND_FUNCTION) {
        ThrowCompileError("zkTypeDef::ReturnType: tried to get return type on non-function type");
    }
    return auxType;
}

// Null for a field type whose value type has not been set yet, as with the built-in one.
zkTypeDef* zkTypeDef::FieldType() const {
    if (kind != KIND_FIELD) {
        ThrowCompileError("zkTypeDef::FieldType: tried to get field type on non-field type");
    }
    return auxType;
}

void zkTypeDef::SetFieldType(zkTypeDef* type) {
    if (kind != KIND_FIELD) {
        ThrowCompileError("zkTypeDef::SetFieldType: tried to set return type on non-function type");
    }
    auxType = type;
}

zkTypeDef* zkTypeDef::PointerType() const {
    if (kind != KIND_POINTER) {
        ThrowCompileError("zkTypeDef::PointerType: tried to get pointer type on non-pointer");
    }
    return auxType;
}

void zkTypeDef::SetPointerType(zkTypeDef* type) {
    if (kind != KIND_POINTER) {
        ThrowCompileError("zkTypeDef::SetPointerType: tried to set type on non-pointer");
    }
    auxType = type;
}

// Types and names are appended together, so index i refers to the same parameter in both lists.
// The size stays as it is, unlike in AddField.
void zkTypeDef::AddFunctionParm(zkTypeDef* type, const char* parmName) {
    if (kind != KIND_FUNCTION) {
        ThrowCompileError("zkTypeDef::AddFunctionParm : tried to add parameter on non-function type");
    }
    parmTypes.Append(type);
    parmNames.Append(parmName);
}

// Fields share the two lists that hold the parameters of a function type. The value type must
// already be set on fieldType, because its slot size is read through it.
void zkTypeDef::AddField(zkTypeDef* fieldType, const char* fieldName) {
    if (kind != KIND_OBJECT) {
        ThrowCompileError("zkTypeDef::AddField : tried to add field to non-object type");
    }
    parmTypes.Append(fieldType);
    parmNames.Append(fieldName);
    // Adding a float, a vector and an object field grows the size by 8, 16 and 8 bytes, 32 in
    // total.
    size += ScriptSlotSize(fieldType->FieldType());
}

// Return type and parameter count must agree, and the parameters from the second on must be the
// identical types. The first may be narrower: a method taking a derived class there overrides one
// taking its base class. Inherits is false for non-object types, so two separate function types
// that start with a float do not match.
bool zkTypeDef::Overrides(const zkTypeDef& newType, const zkTypeDef& oldType) const {
    if (&newType == &oldType) {
        return true;
    }
    if (newType.kind != oldType.kind || newType.auxType != oldType.auxType ||
        newType.parmTypes.Num() != oldType.parmTypes.Num()) {
        return false;
    }
    if (newType.parmTypes.Num() > 0 && !newType.parmTypes[0]->Inherits(oldType.parmTypes[0])) {
        return false;
    }
    for (int i = 1; i < newType.parmTypes.Num(); i++) {
        if (newType.parmTypes[i] != oldType.parmTypes[i]) {
            return false;
        }
    }
    return true;
}

// Only the slots of the same name can be overridden; they are tried in slot order.
void zkTypeDef::AddMethod(const scriptFunction_t* func) {
    // The function needs its definition and its type set before it is added, since both are read
    // here. try_emplace leaves an existing run untouched and tells whether the name is new.
    const auto [named, isNewName] = methodSlotsByName.try_emplace(func->def->Name(), methodSlotRun_t{});
    methodSlotRun_t& run = named->second;
    if (!isNewName) {
        for (int i = run.first; i != -1; i = nextSlotOfName[i]) {
            if (Overrides(*func->type, *methods[i]->type)) {
                // The slot keeps its number, so a virtual call compiled as an index now reaches
                // the new function.
                methods[i] = func;
                return;
            }
        }
    }
    // methods and nextSlotOfName must grow together, as one slot number indexes both. With init in
    // slot 0, think in slot 1 and a second init overload in slot 2, the run of init is first 0 and
    // last 2, and the links are 2, -1, -1.
    const int slot = methods.Append(func);
    nextSlotOfName.push_back(-1);
    if (isNewName) {
        run.first = slot;
    } else {
        nextSlotOfName[run.last] = slot;
    }
    run.last = slot;
}

// Compares addresses, so a function that was replaced by an override is no longer found and gives
// -1.
int zkTypeDef::MethodIndex(const scriptFunction_t* func) const {
    for (int i = 0; i < methods.Num(); i++) {
        if (methods[i] == func) {
            return i;
        }
    }
    return -1;
}

// Stricter than Overrides: the first parameter must be the identical type too. Parameter names
// play no part.
bool zkTypeDef::SameSignature(const zkTypeDef& other) const {
    if (this == &other) {
        return true;
    }
    if (kind != other.kind || auxType != other.auxType || parmTypes.Num() != other.parmTypes.Num()) {
        return false;
    }
    for (int i = 0; i < parmTypes.Num(); i++) {
        if (parmTypes[i] != other.parmTypes[i]) {
            return false;
        }
    }
    return true;
}

bool zkTypeDef::Inherits(const zkTypeDef* base) const {
    if (kind != KIND_OBJECT) {
        return false;
    }
    // For object types auxType is the superclass, so this climbs from the type itself to the root.
    // A null base gives false, because the loop ends before comparing it.
    for (const zkTypeDef* type = this; type != nullptr; type = type->auxType) {
        if (type == base) {
            return true;
        }
    }
    return false;
}

bool zkTypeDef::IsObjectDerived() const { return Inherits(&scriptObjectType); }

int zkTypeDef::Allocated() const {
    // Text that fits the string's inline buffer costs no heap and counts as 0.
    const auto heap = [](const zkStr& text) { return text.Capacity() > zkStr::INLINE_BUFFER_SIZE ? text.Capacity() : 0; };
    int bytes = heap(name);
    bytes += parmTypes.Allocated() * static_cast<int>(sizeof(zkTypeDef*));
    bytes += methods.Allocated() * static_cast<int>(sizeof(scriptFunction_t*));
    bytes += parmNames.Allocated() * static_cast<int>(sizeof(zkStr));
    // Adds the heap text of the names in use; the string objects themselves were counted in the
    // line above.
    for (int i = 0; i < parmTypes.Num() && i < parmNames.Num(); i++) {
        bytes += heap(parmNames[i]);
    }
    return bytes;
}

// --- typed text operations ---

// "true" and "false", which IsValidText accepts, push 1 and 0; other text
// is read as a decimal integer whose low 8 bits are pushed.
void zkTypeDefBool::PushArgFromText(const char* text, zkThread* thread) const {
    int32_t value = 0;
    if (zkStr::CompareNoCase(text, "true") == 0) {
        value = 1;
    } else if (zkStr::CompareNoCase(text, "false") != 0) {
        // The cast keeps 0 to 255: "256" pushes 0 and "257" pushes 1. Text without a leading
        // number also gives 0.
        value = static_cast<int32_t>(static_cast<uint8_t>(std::strtol(text, nullptr, 10)));
    }
    thread->PushArgument(&value, sizeof(value), SCRIPT_SLOT_BYTES);
}

const char* zkTypeDefBool::ReturnValueText(const zkProgram& program) const {
    // The return slot is read as a float, so 0.5 and 1.0 both come out as 1.
    const float value = *program.GetReturnDef()->value.floatPtr;
    return FormatTemp("%d", value != 0.0f ? 1 : 0);
}

// Narrower than what PushArgFromText can read: "2" is refused here.
bool zkTypeDefBool::IsValidText(const char* text) const {
    return zkStr::CompareNoCase(text, "1") == 0 || zkStr::CompareNoCase(text, "0") == 0 || zkStr::CompareNoCase(text, "true") == 0 ||
           zkStr::CompareNoCase(text, "false") == 0;
}

void zkTypeDefEntity::PushArgFromText(const char* text, zkThread* thread) const {
    const zkEntity* ent = gameLocal.FindEntity(text);
    // The number is shifted by one so that 0 can mean no entity: entity 0 becomes 1, entity 5
    // becomes 6. An unknown name pushes 0 and raises no error.
    const int32_t value = ent != nullptr ? ent->entityNumber + 1 : 0;
    thread->PushArgument(&value, sizeof(value), SCRIPT_SLOT_BYTES);
}

// The entity's name, "" for none: callers store it as text under their key.
const char* zkTypeDefEntity::ReturnValueText(const zkProgram& program) const {
    const int32_t reference = *program.GetReturnDef()->value.intPtr;
    // Valid references are 1 to MAX_GENTITIES, matching indices 0 to MAX_GENTITIES - 1. The range
    // is tested before the array is read, and an empty slot counts as no entity.
    if (reference <= 0 || reference > MAX_GENTITIES || gameLocal.entities[reference - 1] == nullptr) {
        return "";
    }
    // Passing the name as an argument keeps a percent sign in it from being read as a format.
    return FormatTemp("%s", gameLocal.entities[reference - 1]->GetName());
}

bool zkTypeDefEntity::IsValidText(const char* text) const { return gameLocal.FindEntity(text) != nullptr; }

// atof reads the leading number and gives 0 when there is none, so "12abc" pushes 12.
void zkTypeDefFloat::PushArgFromText(const char* text, zkThread* thread) const {
    const float value = static_cast<float>(std::atof(text));
    thread->PushArgument(&value, sizeof(value), SCRIPT_SLOT_BYTES);
}

const char* zkTypeDefFloat::ReturnValueText(const zkProgram& program) const {
    // Rounded to two decimals: 1.239 becomes "1.24", so the text need not give back the exact
    // value.
    return FormatTemp("%.2f", *program.GetReturnDef()->value.floatPtr);
}

bool zkTypeDefFloat::IsValidText(const char* text) const { return zkStr::IsNumeric(text); }

void zkTypeDefString::PushArgFromText(const char* text, zkThread* thread) const {
    // The full slot is pushed, so the text goes through a buffer of that size; reading 128 bytes
    // straight from a shorter text would run past its end. Longer text is cut to 127 characters.
    char value[SCRIPT_STRING_BYTES];
    zkStr::Copynz(value, text, sizeof(value));
    thread->PushArgument(value, sizeof(value), SCRIPT_STRING_BYTES);
}

const char* zkTypeDefString::ReturnValueText(const zkProgram& program) const {
    // Strings come back through a return definition of their own, not the one the other types
    // read.
    return FormatTemp("%s", program.GetReturnStringDef()->value.stringPtr);
}

bool zkTypeDefString::IsValidText(const char*) const { return true; }

namespace {
// Up to three numbers of a "x y z" text; the missing ones stay 0.
int ReadVectorText(const char* text, float out[3]) {
    // sscanf leaves components it cannot read untouched, so they are cleared first. "1 2" returns
    // 2 and yields 1, 2, 0; an empty text returns EOF, which is negative.
    out[0] = out[1] = out[2] = 0.0f;
    return std::sscanf(text, "%f %f %f", &out[0], &out[1], &out[2]);
}
}  // namespace

// Missing components push 0 rather than whatever the stack held before.
void zkTypeDefVector::PushArgFromText(const char* text, zkThread* thread) const {
    float value[3];
    ReadVectorText(text, value);
    thread->PushArgument(value, sizeof(value), SCRIPT_VECTOR_SLOT_BYTES);
}

const char* zkTypeDefVector::ReturnValueText(const zkProgram& program) const {
    const float* v = program.GetReturnDef()->value.floatPtr;
    return zkVec3(v[0], v[1], v[2]).ToString(2);
}

// Three numbers make a vector; the length of the text says nothing about it.
bool zkTypeDefVector::IsValidText(const char* text) const {
    float value[3];
    // Text after the third number is ignored, so "1 2 3 4" passes while "1 2" does not.
    return ReadVectorText(text, value) == 3;
}

// --- zkVarDef ---

const char* zkVarDef::Name() const { return nameEntry != nullptr ? nameEntry->name.c_str() : ""; }

const char* zkVarDef::ScopedName() const {
    // The recursion ends at a definition with no scope or directly in the global namespace. A
    // function f inside namespace ns gives "ns::f".
    if (scope == nullptr || scope == &scriptNamespaceDef) {
        return Name();
    }
    return FormatTemp("%s::%s", scope->ScopedName(), Name());
}

const zkVarDef* zkVarDef::FunctionScope() const {
    // Looks at the immediate scope only. The type is tested for null before Kind, which reads
    // through it.
    return scope != nullptr && scope->typeDef != nullptr && scope->Kind() == KIND_FUNCTION ? scope : nullptr;
}

// The type decides which member of the constant is read, so the caller must have filled that one.
// Strings, vectors and the 4-byte kinds are written to the storage that value points at, which
// must exist already; functions and immediates replace value itself.
void zkVarDef::AssignValue(const constantValue_t& constant, bool isConstant) {
    state = isConstant ? DEF_CONSTANT : DEF_VARIABLE;
    switch (typeDef->Type()) {
        case KIND_STRING:
            zkStr::Copynz(value.stringPtr, constant.text, SCRIPT_STRING_BYTES);
            break;
        case KIND_VECTOR:
            std::memcpy(value.bytes, constant.vector, sizeof(constant.vector));
            break;
        case KIND_FUNCTION:
            value.function = constant.function;
            break;
        case KIND_VIRTUALFUNCTION:
        case KIND_JUMP:
        case KIND_ARGSIZE:
            value.immediate = constant.intValue;
            break;
        case KIND_FLOAT:
        case KIND_ENTITY:
        case KIND_FIELD:
        case KIND_POINTER:
        case KIND_OBJECT:
        case KIND_BOOLEAN:
            // Copies the raw 4 bytes the union members share, so a float arrives bit for bit and
            // is not converted to an integer.
            std::memcpy(value.bytes, &constant.intValue, sizeof(int32_t));
            break;
        default:
            ThrowCompileError("weird type on '%s'", Name());
    }
}

// Does not look at the type: value must already point at SCRIPT_STRING_BYTES of storage. Longer
// text is cut.
void zkVarDef::AssignString(const char* text, bool isConstant) {
    state = isConstant ? DEF_CONSTANT : DEF_VARIABLE;
    zkStr::Copynz(value.stringPtr, text, SCRIPT_STRING_BYTES);
}

// Only a global holds storage of its own (members and locals hold offsets),
// and the pointer must fit in it.
void zkVarDef::AssignObject(zkScriptObject* object) {
    const bool member = scope != nullptr && scope->typeDef != nullptr && scope->typeDef->IsObjectDerived();
    const bool fits = typeDef->Size() >= static_cast<int>(sizeof(object));
    // For a stack variable, member or local, value holds an offset, and copying through it would
    // treat that offset as an address.
    if (state == DEF_STACK || member || FunctionScope() != nullptr || !fits) {
        ThrowCompileError("no storage for an object in '%s'", Name());
    }
    // Stores the pointer, not the object's contents.
    std::memcpy(value.bytes, &object, sizeof(object));
}

zkVarDef* zkDefName::NewestIn(const zkVarDef* scope) const {
    // Searches exactly this scope and does not move outward. back needs a non-empty list, which
    // holds because UnlinkName erases a list once it becomes empty.
    auto it = byScope.find(scope);
    return it == byScope.end() ? nullptr : it->second.back();
}

void zkVarDef::UnlinkName() {
    if (nameEntry != nullptr) {
        // The scope is the key of the list, so it must still be the one the definition was entered
        // under.
        auto it = nameEntry->byScope.find(scope);
        if (it != nameEntry->byScope.end()) {
            std::vector<zkVarDef*>& list = it->second;
            // Searching from the back finds recent definitions first.
            auto pos = std::find(list.rbegin(), list.rend(), this);
            if (pos != list.rend()) {
                // The base of a reverse iterator lies one element further on. In a list a, b, c
                // with pos at b, pos.base() is c, and stepping pos once before taking the base
                // gives b.
                list.erase(std::next(pos).base());
            }
            if (list.empty()) {
                nameEntry->byScope.erase(it);
            }
        }
        // The chain is linked one way only, so unless the definition is its head, the predecessor
        // has to be found by walking.
        if (nameEntry->first == this) {
            nameEntry->first = next;
        } else {
            for (zkVarDef* def = nameEntry->first; def != nullptr; def = def->next) {
                if (def->next == this) {
                    def->next = next;
                    break;
                }
            }
        }
    }
    // With the entry cleared, Name returns the empty text and a second call changes no list.
    nameEntry = nullptr;
    next = nullptr;
}
