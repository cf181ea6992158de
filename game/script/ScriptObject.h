#ifndef GAME_SCRIPT_SCRIPTOBJECT_H
#define GAME_SCRIPT_SCRIPTOBJECT_H

// The script-class data of an entity: the class it was bound to and one
// heap block holding the class's fields at the offsets the compiler gave
// them. The type points into the program's type list, so an object must
// not outlive the program state its class came from.

#include <cstdint>

#include "game/script/ScriptTypes.h"

class zkSaveGame;
class zkRestoreGame;

class zkScriptObject {
public:
    zkScriptObject() = default;
    ~zkScriptObject() { Free(); }
    zkScriptObject(const zkScriptObject&) = delete;
    zkScriptObject& operator=(const zkScriptObject&) = delete;

    // Binds the object to the newest class of that name; warns and leaves it empty when that fails.
    bool SetType(const char* typeName);
    // Zeroes the fields.
    void ClearObject();
    // Frees the fields; the object is empty again.
    void Free();
    bool HasObject() const { return type != &scriptObjectType; }
    zkTypeDef* GetTypeDef() const { return type; }
    const char* GetTypeName() const { return type->Name(); }
    // A member function of the class or its nearest ancestor that has one.
    const scriptFunction_t* GetFunction(const char* name) const;
    const scriptFunction_t* GetConstructor() const { return GetFunction("init"); }
    const scriptFunction_t* GetDestructor() const { return GetFunction("destroy"); }
    // The storage of a field of that name and kind; null when the nearest field of that name has another kind.
    uint8_t* GetVariable(const char* name, scriptKind_t kind) const;
    // The field block (null when empty) and its size.
    uint8_t* Data() const { return data; }
    int DataBytes() const { return data != nullptr ? type->Size() : 0; }

    void Save(zkSaveGame* file) const;
    void Restore(zkRestoreGame* file);

private:
    zkTypeDef* type = &scriptObjectType;
    uint8_t* data = nullptr;
};

#endif
