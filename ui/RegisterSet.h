#ifndef UI_REGISTERSET_H
#define UI_REGISTERSET_H

// Register bindings: which expression registers hold the components of a
// window variable that its definition drives by expressions. Each
// evaluation copies the variables into the shared register array, runs the
// window's operations and copies the registers back. A binding stops
// applying when the variable is bound to GUI state or a script took it over.
//
// A save record is matched against the bindings the definition produced:
// the register indexes and types in a save are data, and the array they
// index is a fixed 4096 floats, so the restore keeps the definition's and
// refuses a save that disagrees.

#include <cstdint>

#include "baselib/containers/HashIndex.h"
#include "baselib/containers/List.h"
#include "baselib/text/Str.h"

class zkFile;
class zkParser;
class zkWinVar;
class zkWindow;

enum registerType_t {
    RegType_Vec4 = 0,
    RegType_Float,
    RegType_Bool,
    RegType_Int,
    RegType_String,
    RegType_Vec2,
    RegType_Vec3,
    RegType_Rect,
    RegType_Count
};

// Registers per type.
extern const int regTypeCounts[RegType_Count];

class zkRegister {
public:
    static constexpr int MAX_COMPONENTS = 4;

    zkRegister(const char* name, int type, zkWinVar* var);

    // Variable to registers, and back; nothing unless the binding applies.
    void SetToRegs(float* registers) const;
    void GetFromRegs(const float* registers) const;
    // Enabled, has a variable, the variable is literal and expression-driven.
    bool Applies() const;

    bool enabled;
    int16_t type;
    zkStr name;
    int32_t regCount;
    uint16_t regs[MAX_COMPONENTS] = {};
    zkWinVar* var;  // owned by the window
};

class zkRegisterSet {
public:
    zkRegisterSet();
    ~zkRegisterSet();

    zkRegisterSet(const zkRegisterSet&) = delete;
    zkRegisterSet& operator=(const zkRegisterSet&) = delete;

    // Reads one register entry of the definition for the variable and binds
    // it; a second entry for the same name rebinds the existing binding.
    // An entry for a name bound with another type is refused (false) as
    // RefuseOtherType does, leaving the variable unbound.
    bool AddReg(const char* name, int type, zkParser* src, zkWindow* window, zkWinVar* var);
    // True when the name is bound with another type: the entry is then read
    // without binding and reported through the parser.
    bool RefuseOtherType(const char* name, int type, zkParser* src, zkWindow* window);
    // Names compare ignoring case.
    zkRegister* FindReg(const char* name);
    void SetToRegs(float* registers) const;
    void GetFromRegs(const float* registers) const;
    // Deletes every binding (not the variables).
    void Reset();
    int Num() const { return regs.Num(); }
    zkRegister* operator[](int index) const { return regs[index]; }

    void WriteToSaveGame(zkFile* f) const;
    // False, with the bindings as far as they were read, when the save does
    // not match the definition: another binding count, type, register count,
    // register or name, a text longer than what is left, or a short file.
    bool ReadFromSaveGame(zkFile* f);

private:
    void ReadComponents(zkRegister& reg, zkParser* src, zkWindow* window);
    // Reads an entry of the type without binding it.
    void SkipEntry(int type, zkParser* src, zkWindow* window);
    bool ReadRecord(zkFile* f, zkRegister& reg);

    zkList<zkRegister*> regs;
    zkHashIndex regHash;
};

#endif
