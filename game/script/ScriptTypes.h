#ifndef GAME_SCRIPT_SCRIPTTYPES_H
#define GAME_SCRIPT_SCRIPTTYPES_H

// Types and definitions of compiled scripts. Every value, variable,
// constant, function, field, namespace and object class is described by a
// zkTypeDef and named by a zkVarDef. The fifteen built-in types and their
// definitions exist for the whole life of the module; everything a compile
// adds is owned by the program (Program.h).

#include <cstdarg>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "baselib/containers/List.h"
#include "baselib/core/Exception.h"
#include "baselib/text/Str.h"

class zkProgram;
class zkScriptObject;
class zkThread;
class zkVarDef;
struct scriptFunction_t;

// Kind of a type; the values are stored nowhere but fixed all the same.
enum scriptKind_t : int32_t {
    KIND_VOID = 0,
    KIND_SCRIPTEVENT = 1,       // declared engine event (compiler only)
    KIND_NAMESPACE = 2,         // a namespace, used as a scope
    KIND_STRING = 3,            // zero-terminated text, at most 127 characters
    KIND_FLOAT = 4,             // one float in the first 4 bytes
    KIND_VECTOR = 5,            // three floats
    KIND_ENTITY = 6,            // entity number plus 1, 0 for none
    KIND_FIELD = 7,             // byte offset of a field in an object's data
    KIND_FUNCTION = 8,          // a function record
    KIND_VIRTUALFUNCTION = 9,   // index into an object type's method list
    KIND_POINTER = 10,          // address of a value inside an object's data
    KIND_OBJECT = 11,           // script object, as an entity reference
    KIND_JUMP = 12,             // signed statement offset
    KIND_ARGSIZE = 13,          // bytes of pushed call arguments
    KIND_BOOLEAN = 14,          // 0 false, non-zero true
};

// Bytes of a script string value, terminator included.
constexpr int SCRIPT_STRING_BYTES = 128;
constexpr int SCRIPT_STRING_CHARS = SCRIPT_STRING_BYTES - 1;

// The compiler's error: one message of at most 2047 characters. It is an
// engine exception too, so one that escapes a caller unhandled ends in the
// engine's error path instead of terminating the process.
class __attribute__((visibility("default"))) zkCompileError : public zkException {
public:
    explicit zkCompileError(const char* text) : zkException(text) {}
};

[[noreturn]] void ThrowCompileError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The error ThrowCompileError throws, for a caller that has its own argument list.
zkCompileError FormatCompileError(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));

class zkTypeDef {
public:
    zkTypeDef(scriptKind_t kind, zkVarDef* def, const char* name, int size, zkTypeDef* aux);
    zkTypeDef(const zkTypeDef& other) = default;
    zkTypeDef& operator=(const zkTypeDef& other) = default;

    // The three text operations take the first slots of the virtual table, in this order.
    // Parses the text as a value of this type and pushes it as the thread's next call argument.
    virtual void PushArgFromText(const char* text, zkThread* thread) const;
    // The program's current return value as text, in a temporary buffer.
    virtual const char* ReturnValueText(const zkProgram& program) const;
    // Whether the text is acceptable as a value of this type.
    virtual bool IsValidText(const char* text) const;
    // After them: the program deletes the types it made through this class.
    virtual ~zkTypeDef() = default;

    scriptKind_t Type() const { return kind; }
    const char* Name() const { return name.c_str(); }
    void SetName(const char* newName) { name = newName; }
    int Size() const { return size; }
    zkVarDef* Def() const { return def; }
    void SetDef(zkVarDef* newDef) { def = newDef; }
    // The type of the auxiliary slot, whatever the kind (null for none).
    zkTypeDef* Aux() const { return auxType; }

    zkTypeDef* SuperClass() const;
    zkTypeDef* ReturnType() const;
    zkTypeDef* FieldType() const;
    void SetFieldType(zkTypeDef* type);
    zkTypeDef* PointerType() const;
    void SetPointerType(zkTypeDef* type);

    void AddFunctionParm(zkTypeDef* type, const char* parmName);
    // Appends a field and grows the object's size by the field's slot size.
    void AddField(zkTypeDef* fieldType, const char* fieldName);
    // Replaces an overridden method in place (keeping its index), else appends.
    void AddMethod(const scriptFunction_t* func);

    int NumParms() const { return parmTypes.Num(); }
    zkTypeDef* GetParmType(int i) const { return parmTypes[i]; }
    const char* GetParmName(int i) const { return parmNames[i].c_str(); }
    int NumMethods() const { return methods.Num(); }
    const scriptFunction_t* Method(int i) const { return methods[i]; }
    int MethodIndex(const scriptFunction_t* func) const;

    bool SameSignature(const zkTypeDef& other) const;
    // False for every non-object type; true when base is this type or an ancestor.
    bool Inherits(const zkTypeDef* base) const;
    // Object-derived: an object type reaching the plain object type.
    bool IsObjectDerived() const;

    // Heap bytes the type's own name and lists hold (compile statistics).
    int Allocated() const;

private:
    scriptKind_t kind;
    zkStr name;
    int size;
    zkTypeDef* auxType;
    zkList<zkTypeDef*> parmTypes;
    zkList<zkStr> parmNames;
    zkList<const scriptFunction_t*> methods;
    // The slots of each method name, in slot order: the first and last slot of
    // the name here, and per slot the next slot of the same name (-1 after the last).
    struct methodSlotRun_t {
        int first = -1;
        int last = -1;
    };
    std::unordered_map<std::string, methodSlotRun_t> methodSlotsByName;
    std::vector<int> nextSlotOfName;
    zkVarDef* def;

    bool Overrides(const zkTypeDef& newType, const zkTypeDef& oldType) const;
};

// Built-in types whose text operations mean something.
class zkTypeDefBool : public zkTypeDef {
public:
    using zkTypeDef::zkTypeDef;
    void PushArgFromText(const char* text, zkThread* thread) const override;
    const char* ReturnValueText(const zkProgram& program) const override;
    bool IsValidText(const char* text) const override;
};

class zkTypeDefEntity : public zkTypeDef {
public:
    using zkTypeDef::zkTypeDef;
    void PushArgFromText(const char* text, zkThread* thread) const override;
    const char* ReturnValueText(const zkProgram& program) const override;
    bool IsValidText(const char* text) const override;
};

class zkTypeDefFloat : public zkTypeDef {
public:
    using zkTypeDef::zkTypeDef;
    void PushArgFromText(const char* text, zkThread* thread) const override;
    const char* ReturnValueText(const zkProgram& program) const override;
    bool IsValidText(const char* text) const override;
};

class zkTypeDefString : public zkTypeDef {
public:
    using zkTypeDef::zkTypeDef;
    void PushArgFromText(const char* text, zkThread* thread) const override;
    const char* ReturnValueText(const zkProgram& program) const override;
    bool IsValidText(const char* text) const override;
};

class zkTypeDefVector : public zkTypeDef {
public:
    using zkTypeDef::zkTypeDef;
    void PushArgFromText(const char* text, zkThread* thread) const override;
    const char* ReturnValueText(const zkProgram& program) const override;
    bool IsValidText(const char* text) const override;
};

// One name of the program and the newest definition carrying it. The
// definitions are also kept by the scope they were declared in, oldest
// first, so a lookup from a scope reads its own and its namespaces' lists
// rather than every same-named local of other functions.
struct zkDefName {
    zkStr name;
    zkVarDef* first = nullptr;
    std::unordered_map<const zkVarDef*, std::vector<zkVarDef*>> byScope;

    zkVarDef* NewestIn(const zkVarDef* scope) const;
};

enum defState_t : int32_t {
    DEF_UNSET = 0,
    DEF_VARIABLE = 1,   // initialised variable
    DEF_CONSTANT = 2,   // constant; every function definition
    DEF_STACK = 3,      // lives in a stack frame
};

// The value slot of a definition: storage pointer, offset, function record
// or immediate, by the definition's place and kind.
union varValue_t {
    uint8_t* bytes;                 // global storage
    int32_t* intPtr;
    float* floatPtr;
    char* stringPtr;
    scriptFunction_t* function;     // KIND_FUNCTION
    int32_t offset;                 // field offset or stack offset
    int32_t immediate;              // virtual function, jump, argsize
};
static_assert(sizeof(varValue_t) == 8);

// A compile-time constant as the compiler reads it from the text.
union constantValue_t {
    const char* text;
    float vector[3];
    scriptFunction_t* function;
    int32_t intValue;
    float floatValue;
};

class zkVarDef {
public:
    zkVarDef() { value.bytes = nullptr; }
    zkVarDef(zkTypeDef* type) : typeDef(type) { value.bytes = nullptr; }

    const char* Name() const;
    zkTypeDef* GetTypeDef() const { return typeDef; }
    void SetTypeDef(zkTypeDef* type) { typeDef = type; }
    scriptKind_t Kind() const { return typeDef->Type(); }
    // Qualified by the enclosing scopes ("outer::inner::name").
    const char* ScopedName() const;
    // The function this definition's scope belongs to, or null.
    const zkVarDef* FunctionScope() const;

    void AssignValue(const constantValue_t& constant, bool constant_);
    void AssignString(const char* text, bool constant);
    // Writes the object pointer into the definition's own storage.
    void AssignObject(zkScriptObject* object);
    void UnlinkName();

    int index = 0;
    varValue_t value;
    zkVarDef* scope = nullptr;
    int userCount = 1;
    defState_t state = DEF_UNSET;
    zkTypeDef* typeDef = nullptr;
    zkDefName* nameEntry = nullptr;
    zkVarDef* next = nullptr;
};

// Bytes a value of the type takes inside an object's data or a stack frame.
int ScriptSlotSize(const zkTypeDef* type);

extern zkTypeDef scriptVoidType;
extern zkTypeDef scriptScriptEventType;
extern zkTypeDef scriptNamespaceType;
extern zkTypeDefString scriptStringType;
extern zkTypeDefFloat scriptFloatType;
extern zkTypeDefVector scriptVectorType;
extern zkTypeDefEntity scriptEntityType;
extern zkTypeDef scriptFieldType;
extern zkTypeDef scriptFunctionType;
extern zkTypeDef scriptVirtualFunctionType;
extern zkTypeDef scriptPointerType;
extern zkTypeDef scriptObjectType;
extern zkTypeDef scriptJumpType;
extern zkTypeDef scriptArgSizeType;
extern zkTypeDefBool scriptBooleanType;

extern zkVarDef scriptVoidDef;
extern zkVarDef scriptScriptEventDef;
extern zkVarDef scriptNamespaceDef;
extern zkVarDef scriptStringDef;
extern zkVarDef scriptFloatDef;
extern zkVarDef scriptVectorDef;
extern zkVarDef scriptEntityDef;
extern zkVarDef scriptFieldDef;
extern zkVarDef scriptFunctionDef;
extern zkVarDef scriptVirtualFunctionDef;
extern zkVarDef scriptPointerDef;
extern zkVarDef scriptObjectDef;
extern zkVarDef scriptJumpDef;
extern zkVarDef scriptArgSizeDef;
extern zkVarDef scriptBooleanDef;

#endif
