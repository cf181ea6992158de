/*
 * Holds a script program while it is compiled and used: types, named definitions, global memory,
 * functions, statements and source file names. CompileFile reads a script and passes its text to
 * CompileSource, which runs a zkCompiler on this object and then checks that declared functions
 * got a body. Names lead through a hash to one entry per name, which lists its definitions by
 * scope for the visibility lookups. Init builds the built-in definitions, compiles the main script
 * and records a startup mark; Restart cuts the program back to that mark and restores the saved
 * globals. Statements are decoded on demand by DecodedStatements, and changes to them move the
 * decode mark back.
 */
#include "game/script/Program.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "baselib/containers/TextHash.h"
#include "baselib/file/File.h"
#include "framework/FileSystem.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/entity/Entity.h"
#include "game/script/Compiler.h"
#include "game/script/Thread.h"

namespace {
constexpr int NAME_HASH_SIZE = 4096;
constexpr const char* IMMEDIATE_NAME = "<IMMEDIATE>";
constexpr const char* RETURN_NAME = "<RETURN>";
constexpr const char* SYS_NAME = "sys";

// The name's hash (FNV-1a): generated names that differ in a digit or two
// land in different buckets, which a sum of weighted codes did not do.
int NameHash(const char* name) {
    uint32_t hash = zkTextHash::FNV_OFFSET_BASIS;
    for (int i = 0; name[i] != '\0'; i++) {
        hash = (hash ^ static_cast<unsigned char>(name[i])) * zkTextHash::FNV_PRIME;
    }
    // Dropping the top bit keeps the result non-negative once it is an int.
    return static_cast<int>(hash & 0x7fffffffu);
}

// The size is explicit, so zero bytes inside a pointer or number stay part of the key.
void AppendBytes(std::string& key, const void* data, size_t size) {
    key.append(static_cast<const char*>(data), size);
}

// A float as a key: -0 keys as 0 (they compare equal); NaN has no key (it equals nothing).
bool AppendFloatKey(std::string& key, float value) {
    if (std::isnan(value)) {
        return false;
    }
    // The comparison is true for -0 as well, so both zeros leave here with the same bit pattern;
    // keys are compared as bytes, where the sign bit would otherwise tell them apart.
    const float normalized = value == 0.0f ? 0.0f : value;
    AppendBytes(key, &normalized, sizeof(normalized));
    return true;
}
}  // namespace

void scriptFunction_t::Clear() {
    name = "";
    event = nullptr;
    def = nullptr;
    type = nullptr;
    firstStatement = 0;
    statementCount = 0;
    parmBytes = 0;
    frameSize = 0;
    fileIndex = 0;
    parmSizes.Clear();
}

zkProgram::zkProgram() {
    files.SetGranularity(LIST_DEFAULT_GRANULARITY);
    types.SetGranularity(LIST_DEFAULT_GRANULARITY);
    names.SetGranularity(LIST_DEFAULT_GRANULARITY);
    defs.SetGranularity(LIST_DEFAULT_GRANULARITY);
    nameHash.Clear(NAME_HASH_SIZE, NAME_HASH_SIZE);
    // Clear resets just the first functionCount records, so the whole array is brought to a known
    // state once here.
    for (scriptFunction_t& func : functions) {
        func.Clear();
    }
    std::memset(defaultGlobals, 0, sizeof(defaultGlobals));
    Clear();
}

zkProgram::~zkProgram() { Clear(); }

// An index outside the list yields an empty string, not null. The pointer belongs to the list
// entry, so it must not be kept across a Clear or a Restart that drops the file.
const char* zkProgram::GetFilename(int index) const {
    return index >= 0 && index < files.Num() ? files[index].c_str() : "";
}

// --- types ---

zkTypeDef* zkProgram::NewType(const zkTypeDef& copy) {
    // The program owns the copy through types; typeNames only refers to it. Both lists grow at the
    // end, and Restart relies on that shared order to take types off again.
    zkTypeDef* type = new zkTypeDef(copy);
    types.Append(type);
    typeNames[type->Name()].push_back(type);
    return type;
}

zkTypeDef* zkProgram::NewType(scriptKind_t kind, zkVarDef* def, const char* name, int size, zkTypeDef* aux) {
    return NewType(zkTypeDef(kind, def, name, size, aux));
}

// Types with one name are compared newest first, as a walk over all types
// from the newest would meet them; types of other names can never match.
zkTypeDef* zkProgram::InternType(const zkTypeDef& type, bool allocate) {
    // With allocate false this is a pure lookup that returns null when no type has the same name
    // and signature. Otherwise the argument is copied, so a caller may pass a temporary.
    auto it = typeNames.find(type.Name());
    if (it != typeNames.end()) {
        for (size_t i = it->second.size(); i-- > 0;) {
            zkTypeDef* existing = it->second[i];
            if (existing == &type || existing->SameSignature(type)) {
                return existing;
            }
        }
    }
    return allocate ? NewType(type) : nullptr;
}

zkTypeDef* zkProgram::FindTypeByName(const char* name) const {
    auto it = typeNames.find(name);
    // The last element is the newest type of that name, so a later type hides an earlier one here.
    return it == typeNames.end() || it->second.empty() ? nullptr : it->second.back();
}

// --- names and definitions ---

zkDefName* zkProgram::DefName(const char* name) const {
    for (int i = nameHash.First(NameHash(name)); i != -1; i = nameHash.Next(i)) {
        const char* text = names[i]->name.c_str();
        // Different names can share a bucket, so the text decides. Comparing the first character
        // beforehand rejects most of those without a call.
        if (text[0] == name[0] && zkStr::Compare(text, name) == 0) {
            return names[i];
        }
    }
    return nullptr;
}

zkVarDef* zkProgram::FirstDefNamed(const char* name) const {
    const zkDefName* entry = DefName(name);
    return entry != nullptr ? entry->first : nullptr;
}

// Makes the entry on the first use of a name and reuses it afterwards. The chain from first runs
// newest to oldest, while the byScope lists run oldest to newest: after definitions A and then B
// in one scope, first is B, B's next is A, and the scope's list is A, B.
void zkProgram::LinkDefName(zkVarDef* def, const char* name) {
    zkDefName* entry = DefName(name);
    if (entry == nullptr) {
        entry = new zkDefName;
        entry->name = name;
        nameHash.Add(NameHash(name), names.Append(entry));
    }
    def->nameEntry = entry;
    def->next = entry->first;
    entry->first = def;
    entry->byScope[def->scope].push_back(def);
}

// The newest definition declared in the scope itself; failing that, the
// newest in the nearest enclosing namespace that declares the name.
// Definitions in other functions or objects are never visible.
zkVarDef* zkProgram::VisibleDef(const char* name, const zkVarDef* scope) const {
    const zkDefName* entry = DefName(name);
    if (entry == nullptr || scope == nullptr) {
        return nullptr;
    }
    if (zkVarDef* own = entry->NewestIn(scope)) {
        return own;
    }
    // The walk starts at the parent because the scope itself was just tried. Enclosing scopes that
    // are not namespaces are passed over: from a function inside an object inside a namespace, the
    // object's members are skipped and the namespace is searched.
    for (const zkVarDef* walk = scope->scope; walk != nullptr; walk = walk->scope) {
        if (walk->typeDef == nullptr || walk->Kind() != KIND_NAMESPACE) {
            continue;
        }
        if (zkVarDef* def = entry->NewestIn(walk)) {
            return def;
        }
    }
    return nullptr;
}

// A null type turns the type check off. Types are compared by pointer, so a separate type object
// with an equal signature counts as a mismatch; callers need the interned one.
zkVarDef* zkProgram::FindDef(const zkTypeDef* type, const char* name, const zkVarDef* scope) const {
    zkVarDef* def = VisibleDef(name, scope);
    if (def != nullptr && type != nullptr && def->typeDef != type) {
        ThrowCompileError("Type mismatch on redeclaration of %s", name);
    }
    return def;
}

void zkProgram::ReserveGlobal(zkVarDef* def, int size) {
    // Filling the memory to exactly the limit is allowed. The check comes before any change, so a
    // failed request leaves globalBytes as it was.
    if (globalBytes + size > SCRIPT_GLOBAL_BYTES) {
        ThrowCompileError("Exceeded global memory size (%d bytes)", SCRIPT_GLOBAL_BYTES);
    }
    def->value.bytes = globals + globalBytes;
    // The block may have been used before: NewDef and Restart move globalBytes back without
    // clearing what lies above it.
    std::memset(def->value.bytes, 0, static_cast<size_t>(size));
    globalBytes += size;
}

// Places a vector so that it shares its storage with three float definitions named after it with
// _x, _y and _z, which lets a script reach the components by name. A result temporary gets one
// plain block in the frame and no components. The scope must not be null, since its type is read
// at once.
void zkProgram::NewVectorDef(zkVarDef* def, const char* name, zkVarDef* scope, bool constant) {
    zkTypeDef* scopeType = scope->typeDef;
    if (std::strcmp(name, SCRIPT_RESULT_NAME) == 0) {
        scriptFunction_t* func = scope->value.function;
        def->value.offset = func->frameSize;
        def->state = DEF_STACK;
        func->frameSize += def->typeDef->Size();
        return;
    }
    if (scopeType != nullptr && scopeType->IsObjectDerived()) {
        zkTypeDef* floatField =
            InternType(zkTypeDef(KIND_FIELD, nullptr, "float field", 0, &scriptFloatType), true);
        // Nothing here enlarges the object, so x, y and z all come back from NewDef at its present
        // size and must be spread out. With a size of 20 all three start at 20, then y moves to 24
        // and z to 28, while the vector itself stays at 20.
        def->value.offset = scopeType->Size();
        zkVarDef* x = NewDef(floatField, FormatTemp("%s_x", name), scope, constant);
        zkVarDef* y = NewDef(floatField, FormatTemp("%s_y", name), scope, constant);
        zkVarDef* z = NewDef(floatField, FormatTemp("%s_z", name), scope, constant);
        y->value.offset = x->value.offset + 4;
        z->value.offset = x->value.offset + 8;
        return;
    }
    zkVarDef* x = NewDef(&scriptFloatType, FormatTemp("%s_x", name), scope, constant);
    zkVarDef* y = NewDef(&scriptFloatType, FormatTemp("%s_y", name), scope, constant);
    zkVarDef* z = NewDef(&scriptFloatType, FormatTemp("%s_z", name), scope, constant);
    // Inside a function a value holds a frame offset, elsewhere a pointer into the globals, so the
    // matching member must be adjusted. Either way y and z end up 4 and 8 bytes after x, because a
    // vector is read as three floats in a row.
    if (scopeType != nullptr && scopeType->Type() == KIND_FUNCTION) {
        y->value.offset = x->value.offset + 4;
        z->value.offset = x->value.offset + 8;
    } else {
        y->value.bytes = x->value.bytes + 4;
        z->value.bytes = x->value.bytes + 8;
    }
    // The vector reserves nothing itself: it takes over x's location, and x's state with it, so a
    // vector in a function is marked as a stack value too.
    def->value = x->value;
    def->state = x->state;
}

// Registers the definition first and gives it storage last. For a vector, PlaceDef comes back here
// for each component, so those follow the vector in defs: a vector at index 7 has its components
// at 8, 9 and 10.
zkVarDef* zkProgram::NewDef(zkTypeDef* type, const char* name, zkVarDef* scope, bool constant) {
    zkVarDef* def = new (defAllocator.Alloc()) zkVarDef(type);
    // The index must equal the position in defs; DeleteDef renumbers to keep that true, and the
    // cleanup below depends on it.
    def->index = defs.Num();
    def->scope = scope;
    defs.Append(def);
    const zkStr nameCopy(name);  // the name may live in a rotating buffer the components reuse
    LinkDefName(def, nameCopy.c_str());
    if (nameCopy == SCRIPT_RESULT_NAME) {
        temporaries[scope].push_back(def);
    }

    // For a vector the cleanup is nested. If y finds no room, the inner call drops y and rethrows;
    // the outer call then drops x and the vector and sets globalBytes back to its value before x
    // was reserved.
    const int bytesBefore = globalBytes;
    try {
        PlaceDef(def, nameCopy.c_str(), scope, constant);
    } catch (const zkCompileError&) {
        // Without its storage the definition must not stay findable: a later
        // compile would take it (a function without its record) for a good one.
        DropDefsFrom(def->index);
        globalBytes = bytesBefore;
        throw;
    }
    return def;
}

// Chooses the storage by type and scope. Vectors and vector fields go first, since they need
// components in any scope. Other members of an object get the object's current size as their
// offset, definitions outside functions get global memory, and the rest get a slot in the
// function's frame.
void zkProgram::PlaceDef(zkVarDef* def, const char* name, zkVarDef* scope, bool constant) {
    const zkTypeDef* type = def->typeDef;
    zkTypeDef* scopeType = scope != nullptr ? scope->typeDef : nullptr;
    if (type->Type() == KIND_VECTOR || (type->Type() == KIND_FIELD && type->FieldType()->Type() == KIND_VECTOR)) {
        NewVectorDef(def, name, scope, constant);
    } else if (scopeType != nullptr && scopeType->IsObjectDerived()) {
        def->value.offset = scopeType->Size();
    } else if (scopeType == nullptr || scopeType->Type() != KIND_FUNCTION) {
        ReserveGlobal(def, type->Size());
    } else {
        scriptFunction_t* func = scope->value.function;
        // The slot begins where the frame ends so far: with a frameSize of 8 and a 4-byte slot,
        // the offset is 8 and the frame grows to 12. The function must already have its record
        // from NewFunction.
        def->value.offset = func->frameSize;
        def->state = DEF_STACK;
        func->frameSize += ScriptSlotSize(type);
    }
}

void zkProgram::DropDefsFrom(int index) {
    // Working from the end leaves the indices of the remaining definitions correct, so no
    // renumbering is needed. An index at or past the end drops nothing.
    while (defs.Num() > index) {
        zkVarDef* def = defs[defs.Num() - 1];
        defs.RemoveIndex(defs.Num() - 1);
        FreeDef(def);
    }
}

void zkProgram::DeleteDef(zkVarDef* def, const zkVarDef* scope) {
    // The components are definitions of their own and would outlive the vector, so they are looked
    // up by name and deleted first. One that is not found is skipped.
    if (def->Kind() == KIND_VECTOR) {
        for (const char* suffix : {"%s_x", "%s_y", "%s_z"}) {
            zkVarDef* component = VisibleDef(FormatTemp(suffix, def->Name()), scope);
            if (component != nullptr) {
                DeleteDef(component, scope);
            }
        }
    }
    // Read after the components are gone, because deleting them can renumber this definition.
    const int position = def->index;
    defs.RemoveIndex(position);
    // Those behind the gap move down one place: deleting index 3 of 6 turns 4 and 5 into 3 and 4.
    for (int i = position; i < defs.Num(); i++) {
        defs[i]->index = i;
    }
    FreeDef(def);
}

// Takes a definition out of the lookup tables and gives its block back. Callers must have removed
// it from defs already. The tables go first, as they hold bare pointers that would otherwise refer
// to a freed block.
void zkProgram::FreeDef(zkVarDef* def) {
    if (std::strcmp(def->Name(), SCRIPT_RESULT_NAME) == 0) {
        auto it = temporaries.find(def->scope);
        if (it != temporaries.end()) {
            std::vector<zkVarDef*>& list = it->second;
            // DropDefsFrom frees the newest first, so searching from the back usually finds the
            // entry at once.
            for (size_t i = list.size(); i-- > 0;) {
                if (list[i] == def) {
                    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            }
        }
    } else {
        constants.Remove(def);
    }
    def->UnlinkName();
    defAllocator.Free(def);
}

// Returns an existing definition of the same type and scope where possible, so that a function's
// frame does not grow with each intermediate result. The definitions a and b are never handed back
// even when they fit, nor is one whose userCount is 1 or less.
zkVarDef* zkProgram::ReuseTempDef(zkTypeDef* type, const char* name, zkVarDef* scope, const zkVarDef* a,
                                  const zkVarDef* b) {
    if (std::strcmp(name, SCRIPT_RESULT_NAME) == 0) {
        auto it = temporaries.find(scope);
        if (it != temporaries.end()) {
            const std::vector<zkVarDef*>& list = it->second;
            for (size_t i = list.size(); i-- > 0;) {
                zkVarDef* def = list[i];
                if (def != a && def != b && def->typeDef == type && def->userCount > 1) {
                    return def;
                }
            }
        }
        // NewDef also enters it in the scope's temporaries, where a later call can pick it up.
        return NewDef(type, name, scope, false);
    }
    // This chain holds the name's definitions from all scopes, so here the scope has to be
    // compared as well.
    for (zkVarDef* def = FirstDefNamed(name); def != nullptr; def = def->next) {
        if (def != a && def != b && def->typeDef == type && def->scope == scope && def->userCount > 1) {
            return def;
        }
    }
    return NewDef(type, name, scope, false);
}

// --- constants ---

// The key of a constant by type and value, read from the value given or
// from the definition's storage. False for values that equal nothing (NaN).
bool zkProgram::ConstantKey(const zkTypeDef* type, const constantValue_t* value, const char* text,
                            const zkVarDef* def, std::string& key) {
    key.clear();
    // The type's address leads the key, so equal bits under two types, such as a float 0 and an
    // entity 0, stay separate constants.
    AppendBytes(key, &type, sizeof(type));
    switch (type->Type()) {
        case KIND_STRING:
            // Without a definition the text must not be null. The characters are taken up to the
            // terminating zero.
            key += def != nullptr ? def->value.stringPtr : text;
            return true;
        case KIND_FLOAT:
            return AppendFloatKey(key, def != nullptr ? *def->value.floatPtr : value->floatValue);
        case KIND_VECTOR:
            for (int i = 0; i < 3; i++) {
                // One NaN component leaves the whole vector without a key.
                if (!AppendFloatKey(key, def != nullptr ? def->value.floatPtr[i] : value->vector[i])) {
                    return false;
                }
            }
            return true;
        case KIND_ENTITY:
        case KIND_FIELD: {
            const int32_t bits = def != nullptr ? *def->value.intPtr : value->intValue;
            AppendBytes(key, &bits, sizeof(bits));
            return true;
        }
        case KIND_VIRTUALFUNCTION:
        case KIND_JUMP:
        case KIND_ARGSIZE: {
            // These kinds keep their number in the value itself; there is no storage to point to,
            // unlike the entity and field case above.
            const int32_t bits = def != nullptr ? def->value.immediate : value->intValue;
            AppendBytes(key, &bits, sizeof(bits));
            return true;
        }
        default:
            // Kinds constants are never compared by: any one of the type is a match the caller refuses.
            return true;
    }
}

zkVarDef* zkProgram::FindConstant(const zkTypeDef* type, const constantValue_t& value, const char* text) const {
    // The key is built in constantKey, a buffer NewConstant uses too, so its contents last only
    // until the next call of either. A NaN returns null here without a search.
    if (!ConstantKey(type, &value, text, nullptr, constantKey)) {
        return nullptr;
    }
    return constants.Find(constantKey.data(), static_cast<int>(constantKey.size()));
}

// Does not look for an equal constant; a caller that wants to share one asks FindConstant first.
zkVarDef* zkProgram::NewConstant(zkTypeDef* type, const constantValue_t& value, const char* text) {
    zkVarDef* def = NewDef(type, IMMEDIATE_NAME, &scriptNamespaceDef, true);
    if (type->Type() == KIND_STRING) {
        def->AssignString(text, true);
    } else {
        def->AssignValue(value, true);
    }
    // The key comes from what the definition now stores, not from the arguments, so a lookup
    // matches the value actually held. A constant with a NaN is still created but not entered, so
    // each use of one gets a new definition.
    if (ConstantKey(type, nullptr, nullptr, def, constantKey)) {
        constants.Add(constantKey.data(), static_cast<int>(constantKey.size()), def);
    }
    return def;
}

// --- functions and statements ---

scriptFunction_t* zkProgram::NewFunction(zkVarDef* def) {
    // Checked before the definition is touched, so when the limit is reached it is left without a
    // half-made record.
    if (functionCount >= SCRIPT_FUNCTION_LIMIT) {
        ThrowCompileError("Exceeded maximum allowed number of functions (%d)", SCRIPT_FUNCTION_LIMIT);
    }
    scriptFunction_t* func = &functions[functionCount++];
    func->Clear();
    func->def = def;
    func->type = def->typeDef;
    func->fileIndex = currentFileIndex;
    func->parmSizes.SetGranularity(1);
    // A function in the global namespace keeps its bare name; others are qualified, as in
    // "scope::name".
    if (def->scope == &scriptNamespaceDef) {
        func->name = def->Name();
    } else {
        func->name = FormatTemp("%s::%s", def->scope->ScopedName(), def->Name());
    }
    // Definition and record now point at each other, and the definition's value is the record
    // itself, not a place in global memory.
    def->value.function = func;
    def->state = DEF_CONSTANT;
    return func;
}

// The returned record is not reset and may hold an earlier statement's contents, so the caller has
// to fill in every field.
scriptStatement_t* zkProgram::NewStatement() {
    if (statementCount >= SCRIPT_STATEMENT_LIMIT) {
        ThrowCompileError("Exceeded maximum allowed number of statements (%d)", SCRIPT_STATEMENT_LIMIT);
    }
    StatementsChangedFrom(statementCount);
    return &statements[statementCount++];
}

// The decode mark moves when this is called, so the change must be written before the next
// DecodedStatements. Writing later through a kept reference would leave the decoded copy out of
// date.
scriptStatement_t& zkProgram::ChangeStatement(int index) {
    StatementsChangedFrom(index);
    return statements[index];
}

// Decoding a statement also looks at the one after it, so the one before the change must be redone
// as well. With 10 statements fully decoded the mark is 11; adding statement 10 moves it to 9, and
// decoding resumes with 9, which had no successor before. A mark that is already lower stays.
void zkProgram::StatementsChangedFrom(int index) { decodedCount = std::min(decodedCount, std::max(index - 1, 0)); }

// Every call and return of a script asks, so the answer for an unchanged
// program is one comparison: decodedCount passes statementCount once the
// end mark is written too.
const scriptDecodedStatement_t* zkProgram::DecodedStatements() {
    if (decodedCount > statementCount) {
        return decoded;
    }
    for (; decodedCount < statementCount; decodedCount++) {
        // The last statement has no successor and is decoded with null.
        const scriptStatement_t* next = decodedCount + 1 < statementCount ? &statements[decodedCount + 1] : nullptr;
        DecodeStatement(statements[decodedCount], next, decodedCount, statementCount, decoded[decodedCount]);
    }
    // The end mark goes one past the last statement, so decoded needs one entry more than the
    // statement limit.
    decoded[statementCount] = DecodedEnd();
    decodedCount = statementCount + 1;
    return decoded;
}

// --- life cycle ---

// Every name entry goes too, so definitions are freed without unlinking
// them one by one (which would walk each name's chain once per definition),
// and their blocks go back whole. Nothing keeps a definition past a clear:
// the statements, functions and threads naming them go with it.
void zkProgram::Clear() {
    defs.Clear();
    defAllocator.Shutdown();
    for (int i = 0; i < names.Num(); i++) {
        delete names[i];
    }
    names.Clear();
    nameHash.Clear(NAME_HASH_SIZE, NAME_HASH_SIZE);
    constants.Clear();
    temporaries.clear();
    returnDef = nullptr;
    returnStringDef = nullptr;
    sysDef = nullptr;
    for (int i = 0; i < types.Num(); i++) {
        delete types[i];
    }
    types.Clear();
    typeNames.clear();
    currentFileIndex = 0;
    globalBytes = 0;
    std::memset(globals, 0, sizeof(globals));
    // This has to come before functionCount is set to zero, as the count tells how many records
    // are in use.
    for (int i = 0; i < functionCount; i++) {
        functions[i].Clear();
    }
    currentFileName = "";
    files.Clear();
    statementCount = 0;
    StatementsChangedFrom(0);
    functionCount = 0;
    // With the marks at zero, nothing counts as built in until MarkStartup runs again.
    markFunctions = markStatements = markTypes = markDefs = markFiles = 0;
    consoleTexts.Clear();
}

void zkProgram::PrepareCompile() {
    try {
        Clear();
        // Occupies statement 0 so that no real function begins there. CompileSource can then take
        // a firstStatement of 0 to mean that the function has no body.
        scriptStatement_t* first = NewStatement();
        *first = scriptStatement_t{};
        first->opcode = 0;
        // Both return definitions carry the same name but have separate storage, one per type, and
        // are reached through these members.
        returnDef = NewDef(&scriptVectorType, RETURN_NAME, &scriptNamespaceDef, false);
        returnStringDef = NewDef(&scriptStringType, RETURN_NAME, &scriptNamespaceDef, false);
        sysDef = NewDef(&scriptVoidType, SYS_NAME, &scriptNamespaceDef, true);
    } catch (const zkCompileError& error) {
        gameLocal.Error("%s", error.error);
    }
}

void zkProgram::Init(const char* mainFile) {
    gameLocal.Printf("Initializing scripts\n");
    // Threads go first, since PrepareCompile frees the definitions and statements they run on.
    zkThread::Restart();
    PrepareCompile();
    // Marked before the main script as well: when it fails to compile, a
    // restart drops what it left and keeps the built-in definitions.
    MarkStartup();
    if (mainFile != nullptr && mainFile[0] != '\0') {
        CompileFile(mainFile);
    }
    MarkStartup();
}

// Records how far each list reaches and copies the global memory in use, values included. Restart
// can then undo both later additions and changes that running scripts made to variables.
void zkProgram::MarkStartup() {
    markFunctions = functionCount;
    markStatements = statementCount;
    markTypes = types.Num();
    markDefs = defs.Num();
    markFiles = files.Num();
    consoleTexts.Clear();
    defaultGlobalBytes = globalBytes;
    std::memcpy(defaultGlobals, globals, static_cast<size_t>(defaultGlobalBytes));
}

void zkProgram::Restart() {
    zkThread::Restart();
    // Definitions are dropped before the types, as they point to them.
    DropDefsFrom(markDefs);
    while (types.Num() > markTypes) {
        zkTypeDef* type = types[types.Num() - 1];
        types.RemoveIndex(types.Num() - 1);
        auto it = typeNames.find(type->Name());
        // Types leave in reverse order of creation, so the one being removed should be the last of
        // its name; older types of that name stay findable. The name is erased from the map when
        // its list runs empty.
        if (it != typeNames.end() && !it->second.empty() && it->second.back() == type) {
            it->second.pop_back();
            if (it->second.empty()) {
                typeNames.erase(it);
            }
        }
        delete type;
    }
    for (int i = markFunctions; i < functionCount; i++) {
        functions[i].Clear();
    }
    functionCount = markFunctions;
    statementCount = markStatements;
    // A decoded jump is trusted to land inside the program it was decoded in.
    StatementsChangedFrom(0);
    while (files.Num() > markFiles) {
        files.RemoveIndex(files.Num() - 1);
    }
    consoleTexts.Clear();
    // Without this, FileIndex could match the name of a file just dropped and return its old index
    // instead of adding it again.
    currentFileName = "";
    globalBytes = defaultGlobalBytes;
    // Bytes above the saved part keep their old contents; ReserveGlobal clears each block when it
    // hands it out.
    std::memcpy(globals, defaultGlobals, static_cast<size_t>(defaultGlobalBytes));
}

// Opened rather than read whole, so the file tells where it was found.
void zkProgram::CompileFile(const char* fileName) {
    zkFile* file = fileSystem->OpenFileRead(fileName);
    if (file == nullptr) {
        gameLocal.Error("Couldn't load %s\n", fileName);
    }
    // Copied now because the file is closed before the path is used.
    const zkStr readPath = file->GetFullPath();
    // A negative length counts as zero and gives an empty text.
    std::string text(static_cast<size_t>(std::max(file->Length(), 0)), '\0');
    const int got = file->Read(text.data(), static_cast<int>(text.size()));
    fileSystem->CloseFile(file);
    if (got != static_cast<int>(text.size())) {
        gameLocal.Error("Couldn't load %s\n", fileName);
    }
    const bool ok = CompileSource(fileName, text.c_str(), false, readPath.c_str());
    if (g_disasm.GetBool()) {
        WriteDisassembly();
    }
    if (!ok) {
        gameLocal.Error("Compile failed in file %s.", fileName);
    }
}

namespace {
// The path the file was read from comes first: the game folder's path names
// no file when the file came from the base folder. Console text comes from no
// file and has none: an OS path made up for it would send the definitions'
// include to a folder of the working directory's, looked for in every search
// path.
zkStr SourceOSPath(const char* fileName, bool console, const char* readPath) {
    if (console) {
        return zkStr();
    }
    if (readPath != nullptr && readPath[0] != '\0') {
        return zkStr(readPath);
    }
    return zkStr(fileSystem->RelativePathToOSPath(fileName, "fs_cdpath"));
}
}  // namespace

// Saves and listings hold the relative name: the OS path is used only when
// the file system maps it back to exactly that name.
bool zkProgram::CompileSource(const char* fileName, const char* text, bool console, const char* readPath) {
    const zkStr osPath = SourceOSPath(fileName, console, readPath);
    const bool roundTrip = osPath.Length() > 0 && zkStr::Compare(fileSystem->OSPathToRelativePath(osPath), fileName) == 0;
    // Also sets currentFileName, which the compiler is given below as the name of the source.
    FileIndex(roundTrip ? osPath.c_str() : fileName);
    if (console) {
        // Kept before compiling, so text that fails is in the list too. MarkStartup, Restart and
        // Clear empty it.
        consoleTexts.Append(text);
    }

    try {
        const zkStr sourceName = currentFileName;  // FileIndex replaces currentFileName at every include
        zkCompiler compiler(*this);
        compiler.CompileText(text, sourceName.c_str(), console);
        // The whole program is checked once the text is compiled, since a function may be declared
        // before its body appears.
        for (int i = 0; i < defs.Num(); i++) {
            const zkVarDef* def = defs[i];
            if (def->Kind() != KIND_FUNCTION || def->scope == nullptr || def->scope->typeDef == nullptr) {
                continue;
            }
            const zkTypeDef* scopeType = def->scope->typeDef;
            if (scopeType->Type() != KIND_NAMESPACE && !scopeType->IsObjectDerived()) {
                continue;
            }
            const scriptFunction_t* func = def->value.function;
            // Functions bound to an event have no statements of their own and are exempt; for the
            // others, 0 is the reserved first statement and means that no body was seen.
            if (func != nullptr && func->event == nullptr && func->firstStatement == 0) {
                ThrowCompileError("function %s was not defined\n", def->ScopedName());
            }
        }
    } catch (const zkCompileError& error) {
        // A mistake typed at the console is printed and reported as false, while one in a script
        // file is raised as a game error.
        if (console) {
            gameLocal.Printf("%s\n", error.error);
            return false;
        }
        gameLocal.Error("%s\n", error.error);
    }
    if (!console) {
        PrintCompileStats();
    }
    return true;
}

int zkProgram::FileIndex(const char* fileName) {
    // Consecutive requests for one file end here without a search. The name is compared as it was
    // given, which may be an OS path, while files holds relative names.
    if (zkStr::Compare(currentFileName.c_str(), fileName) == 0) {
        return currentFileIndex;
    }
    const char* relative = fileSystem->OSPathToRelativePath(fileName);
    // A path the file system cannot map to a relative name is listed as given.
    const zkStr key = relative != nullptr && relative[0] != '\0' ? relative : fileName;
    int index = -1;
    // A file seen earlier gets its old index back, so returning to it after an include adds no
    // second entry.
    for (int i = 0; i < files.Num(); i++) {
        if (files[i] == key) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        index = files.Append(key);
    }
    currentFileName = fileName;
    currentFileIndex = index;
    return index;
}

// --- lookups for the game ---

const scriptFunction_t* zkProgram::FindFunction(const char* name) const {
    const zkVarDef* scope = &scriptNamespaceDef;
    const zkStr text(name);
    int position = 0;
    for (;;) {
        const int separator = zkStr::FindText(text.c_str(), "::", true, position);
        if (separator < 0) {
            break;
        }
        const zkStr piece = text.Substring(position, separator - position);
        const zkVarDef* def = VisibleDef(piece.c_str(), scope);
        if (def == nullptr) {
            return nullptr;
        }
        scope = def;
        position = separator + 2;
        if (def->Kind() != KIND_NAMESPACE) {
            break;
        }
    }
    const zkVarDef* def = VisibleDef(text.c_str() + position, scope);
    if (def == nullptr || def->Kind() != KIND_FUNCTION || def->value.function == nullptr ||
        def->value.function->event != nullptr) {
        return nullptr;
    }
    return def->value.function;
}

const scriptFunction_t* zkProgram::FindFunction(const char* name, const zkTypeDef* type) const {
    // Goes from the type up through its superclasses, so a subclass's own function is met before
    // the one it overrides. The base scriptObjectDef ends the walk without being searched. A match
    // that is not a function ends it too, with null.
    for (const zkVarDef* def = type->Def(); def != nullptr && def != &scriptObjectDef;) {
        const zkVarDef* found = VisibleDef(name, def);
        if (found != nullptr) {
            return found->Kind() == KIND_FUNCTION ? found->value.function : nullptr;
        }
        def = def->typeDef->SuperClass()->Def();
    }
    return nullptr;
}

void zkProgram::SetEntity(const char* name, zkEntity* ent) {
    const zkStr entityName = zkStr("$") + name;
    // Scripts name entities with a leading "$", so "door1" is looked up as "$door1". If no script
    // mentions it there is nothing to set.
    zkVarDef* def = VisibleDef(entityName.c_str(), &scriptNamespaceDef);
    if (def == nullptr) {
        return;
    }
    if (def->typeDef != &scriptEntityType) {
        ThrowCompileError("Type mismatch on redeclaration of %s", entityName.c_str());
    }
    // A stack definition holds an offset rather than a pointer, so it cannot be written through.
    // The stored number is one higher than the entity's, which leaves 0 for no entity: entity 5 is
    // stored as 6, and entity 0 as 1.
    if (def->state != DEF_STACK) {
        *def->value.intPtr = ent != nullptr ? ent->entityNumber + 1 : 0;
    }
}

// Writes into the first four bytes of the vector return value, with the same one-higher numbering
// as SetEntity. PrepareCompile must have run, because Clear leaves returnDef null.
void zkProgram::SetReturnEntity(zkEntity* ent) {
    *returnDef->value.intPtr = ent != nullptr ? ent->entityNumber + 1 : 0;
}
