/*
 * Binds an object to a script class and owns the memory block that holds its fields. SetType looks
 * the class up in the program and allocates the block; function and variable lookups then go
 * through the bound type. The plain object type with no block means unbound, the state Free
 * returns to. A save holds the class name, size and raw bytes, and loading binds by name before it
 * fills the block.
 */
#include "game/script/ScriptObject.h"

#include <cstring>

#include "baselib/memory/Heap.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"

bool zkScriptObject::SetType(const char* typeName) {
    zkTypeDef* newType = gameLocal.program.FindTypeByName(typeName);
    // The same type keeps its block and merely has it zeroed. Otherwise the old block goes first,
    // so a failed call leaves the object unbound.
    if (newType != type) {
        Free();
        if (newType == nullptr) {
            gameLocal.Warning("zkScriptObject::SetType: Unknown type '%s'", typeName);
            return false;
        }
        if (!newType->IsObjectDerived()) {
            gameLocal.Warning("zkScriptObject::SetType: Can't create object of type '%s'.  Must be an object type.",
                              newType->Name());
            return false;
        }
        type = newType;
        // A class without fields still gets one byte, so data is requested for every bound class.
        data = static_cast<uint8_t*>(Mem_Alloc(type->Size() > 0 ? type->Size() : 1));
    }
    ClearObject();
    return true;
}

void zkScriptObject::ClearObject() {
    if (type != &scriptObjectType && data != nullptr) {
        std::memset(data, 0, static_cast<size_t>(type->Size()));
    }
}

void zkScriptObject::Free() {
    if (data != nullptr) {
        Mem_Free(data);
        data = nullptr;
    }
    type = &scriptObjectType;
}

const scriptFunction_t* zkScriptObject::GetFunction(const char* name) const {
    if (type == &scriptObjectType) {
        return nullptr;
    }
    return gameLocal.program.FindFunction(name, type);
}

uint8_t* zkScriptObject::GetVariable(const char* name, scriptKind_t kind) const {
    for (const zkTypeDef* t = type; t != nullptr && t != &scriptObjectType; t = t->SuperClass()) {
        const zkTypeDef* super = t->SuperClass();
        // A class's own fields start where its superclass ends: after a superclass of 8 bytes, a
        // first field taking 4 puts the second at 12.
        int offset = super == nullptr || super == &scriptObjectType ? 0 : super->Size();
        for (int i = 0; i < t->NumParms(); i++) {
            const zkTypeDef* valueType = t->GetParmType(i)->FieldType();
            if (std::strcmp(t->GetParmName(i), name) == 0) {
                // The most derived match decides: with the wrong kind the answer is null, and
                // superclasses are not searched.
                return valueType->Type() == kind && data != nullptr ? data + offset : nullptr;
            }
            offset += ScriptSlotSize(valueType);
        }
    }
    return nullptr;
}

void zkScriptObject::Save(zkSaveGame* file) const {
    if (type == &scriptObjectType && data == nullptr) {
        file->WriteString("");
        return;
    }
    file->WriteString(type->Name());
    file->WriteInt(type->Size());
    file->Write(data, type->Size());
}

// A saved block of the plain object type has no class to bind to: the
// load is refused rather than the bytes written into a block that is not there.
void zkScriptObject::Restore(zkRestoreGame* file) {
    zkStr typeName;
    file->ReadString(typeName);
    if (typeName.Length() == 0) {
        return;
    }
    if (!SetType(typeName.c_str()) || data == nullptr) {
        file->Error("zkScriptObject::Restore: failed to restore object of type '%s'.", typeName.c_str());
    }
    int size = 0;
    file->ReadInt(size);
    if (size != type->Size()) {
        file->Error("zkScriptObject::Restore: size of object '%s' doesn't match size in save game.", typeName.c_str());
    }
    file->Read(data, size);
}
