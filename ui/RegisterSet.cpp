/*
 * Carries window variables into a flat float array for expression evaluation and back again.
 * Parsing creates the bindings and stores the register indexes that the window's expression parser
 * returns; SetToRegs runs before an evaluation and GetFromRegs after it. The register type selects
 * the cast applied to the variable, so the two must agree, and much of the checking here protects
 * that. The set owns its bindings but not the variables they point to.
 */
#include "ui/RegisterSet.h"

#include <cmath>

#include "baselib/math/Math.h"
#include "baselib/file/File.h"
#include "baselib/parse/Parser.h"
#include "baselib/parse/Token.h"
#include "framework/Common.h"
#include "ui/GuiStrings.h"
#include "ui/WinVar.h"
#include "ui/Window.h"

// Ordered like registerType_t: a rectangle, type 7, takes 4. Strings take 0 because they never
// pass through registers. A new type needs its count at the matching position.
const int regTypeCounts[RegType_Count] = {4, 1, 1, 1, 0, 2, 3, 4};

namespace {

// The four components of a variable as floats, by register type; false for
// a type that has no components (a corrupt one included).
bool VariableComponents(int type, zkWinVar* var, float out[zkRegister::MAX_COMPONENTS]) {
    // The casts are unchecked, so type must describe the real class of the variable. Components
    // beyond the type's count are left as the caller set them.
    switch (type) {
        case RegType_Vec4: {
            const zkVec4& v = static_cast<zkWinVec4*>(var)->Value();
            out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = v.w;
            return true;
        }
        case RegType_Float:
            // A float or a colour component's view.
            out[0] = var->AsFloat();
            return true;
        case RegType_Bool:
            out[0] = *static_cast<zkWinBool*>(var) ? 1.0f : 0.0f;
            return true;
        case RegType_Int:
            // Registers are floats, so integers are exact only up to 2^24: 16777217 arrives as
            // 16777216.
            out[0] = static_cast<float>(static_cast<int>(*static_cast<zkWinInt*>(var)));
            return true;
        case RegType_Vec2: {
            const zkVec2& v = static_cast<zkWinVec2*>(var)->Value();
            out[0] = v.x, out[1] = v.y;
            return true;
        }
        case RegType_Vec3: {
            // No built-in variable has three floats; a 4-float one lends its first three.
            const zkVec4& v = static_cast<zkWinVec4*>(var)->Value();
            out[0] = v.x, out[1] = v.y, out[2] = v.z;
            return true;
        }
        case RegType_Rect: {
            const zkRectangle& r = static_cast<zkWinRectangle*>(var)->Value();
            out[0] = r.x, out[1] = r.y, out[2] = r.w, out[3] = r.h;
            return true;
        }
        default:
            return false;
    }
}

// The value only: driven variables are literal, so nothing reaches the GUI state.
bool StoreComponents(int type, zkWinVar* var, const float in[zkRegister::MAX_COMPONENTS]) {
    switch (type) {
        case RegType_Vec4:
            *static_cast<zkWinVec4*>(var) = zkVec4(in[0], in[1], in[2], in[3]);
            return true;
        case RegType_Float:
            // The colour components are views into their colour, not floats of their own.
            if (auto* view = dynamic_cast<zkWinFloatPtr*>(var)) {
                *view = in[0];
            } else {
                *static_cast<zkWinFloat*>(var) = in[0];
            }
            return true;
        case RegType_Bool:
            // A NaN is "not 0.0" and so true.
            *static_cast<zkWinBool*>(var) = !(in[0] == 0.0f);
            return true;
        case RegType_Int:
            *static_cast<zkWinInt*>(var) = TruncateToInt(in[0]);
            return true;
        case RegType_Vec2:
            *static_cast<zkWinVec2*>(var) = zkVec2(in[0], in[1]);
            return true;
        case RegType_Vec3: {
            // The fourth component has no register, so it is carried over from the current value.
            const zkVec4& old = static_cast<zkWinVec4*>(var)->Value();
            *static_cast<zkWinVec4*>(var) = zkVec4(in[0], in[1], in[2], old.w);
            return true;
        }
        case RegType_Rect:
            *static_cast<zkWinRectangle*>(var) = zkRectangle(in[0], in[1], in[2], in[3]);
            return true;
        default:
            return false;
    }
}

bool ReadBytes(zkFile* f, void* buffer, int length) {
    // A partial read counts as failure, which is how a truncated save is noticed.
    return f->Read(buffer, length) == length;
}

}  // namespace

// --- zkRegister ---

zkRegister::zkRegister(const char* name, int type, zkWinVar* var)
    : enabled(type != RegType_String),
      type(static_cast<int16_t>(type)),
      name(name),
      regCount(type >= 0 && type < RegType_Count ? regTypeCounts[type] : 0),
      var(var) {}

bool zkRegister::Applies() const {
    // The null test must come before the two calls on the variable. String bindings are built with
    // enabled false, so they stop at the first test.
    return enabled && var != nullptr && !var->IsBound() && var->IsExprDriven();
}

void zkRegister::SetToRegs(float* registers) const {
    if (!Applies()) {
        return;
    }
    float components[MAX_COMPONENTS] = {};
    // Applies has already filtered out disabled bindings, so reaching this failure means a binding
    // was enabled with a type that has no components.
    if (!VariableComponents(type, var, components)) {
        common->FatalError("zkRegister::SetToRegs: bad reg type");
    }
    for (int i = 0; i < regCount && i < MAX_COMPONENTS; i++) {
        // The index is used as it stands; the caller's array must cover the registers the
        // expression parser handed out.
        registers[regs[i]] = components[i];
    }
}

void zkRegister::GetFromRegs(const float* registers) const {
    if (!Applies()) {
        return;
    }
    // Checked up front because the result of StoreComponents is ignored below.
    if (type < 0 || type >= RegType_Count || type == RegType_String) {
        common->FatalError("zkRegister::GetFromRegs: bad reg type");
    }
    float components[MAX_COMPONENTS] = {};
    for (int i = 0; i < regCount && i < MAX_COMPONENTS; i++) {
        components[i] = registers[regs[i]];
    }
    StoreComponents(type, var, components);
}

// --- zkRegisterSet ---

zkRegisterSet::zkRegisterSet() {
    regs.SetGranularity(zkWindow::LIST_GRANULARITY);
}

zkRegisterSet::~zkRegisterSet() {
    Reset();
}

bool zkRegisterSet::RefuseOtherType(const char* name, int type, zkParser* src, zkWindow* window) {
    const zkRegister* reg = FindReg(name);
    // An unknown name or one with the same type passes, so AddReg may go on to create or rebind
    // it.
    if (reg == nullptr || reg->type == type) {
        return false;
    }
    // The binding writes its own type's components into the variable: one
    // of another type would be written past its end.
    src->Error("'%s' already has a register entry of another type", name);
    // The entry's tokens still have to be consumed, or the parser would take the rest of the
    // expression for the next keyword.
    SkipEntry(type, src, window);
    return true;
}

bool zkRegisterSet::AddReg(const char* name, int type, zkParser* src, zkWindow* window, zkWinVar* var) {
    if (RefuseOtherType(name, type, src, window)) {
        return false;
    }
    zkRegister* reg = FindReg(name);
    const bool existing = reg != nullptr;
    if (existing) {
        // Rebinding swaps the variable and, below, the register indexes. The enabled flag, the
        // name and the place in the list stay as they were.
        reg->var = var;
    } else {
        reg = new zkRegister(name, type, var);
    }
    if (reg->type == RegType_String) {
        zkToken token;
        if (src->ReadToken(&token) != 0) {
            // Only a new binding translates its text.
            var->Init(existing ? token.text.c_str() : LocalizedGuiText(token.text.c_str()), window);
        }
    } else {
        ReadComponents(*reg, src, window);
    }
    if (!existing) {
        const int index = regs.Append(reg);
        // The hash stores list positions. They stay valid because bindings are only appended, or
        // cleared together in Reset.
        regHash.Add(zkStr::HashNoCase(name), index);
    }
    return true;
}

void zkRegisterSet::SkipEntry(int type, zkParser* src, zkWindow* window) {
    if (type == RegType_String) {
        zkToken ignored;
        src->ReadToken(&ignored);
        return;
    }
    // A throwaway binding of the same type makes ReadComponents consume the right amount: for a
    // rectangle, four expressions and three commas.
    zkRegister unused("", type, nullptr);
    ReadComponents(unused, src, window);
}

void zkRegisterSet::ReadComponents(zkRegister& reg, zkParser* src, zkWindow* window) {
    for (int i = 0; i < reg.regCount; i++) {
        if (i > 0) {
            src->ExpectTokenString(",");
        }
        // The expression parser returns the register that will hold the result; 16 bits are enough
        // for the 4096 registers.
        reg.regs[i] = static_cast<uint16_t>(window->ParseExpression(src, nullptr));
    }
}

zkRegister* zkRegisterSet::FindReg(const char* name) {
    const int key = zkStr::HashNoCase(name);
    // Different names can share a hash key, so the chain only supplies candidates and the name
    // comparison decides.
    for (int i = regHash.First(key); i != -1; i = regHash.Next(i)) {
        if (zkStr::CompareNoCase(regs[i]->name.c_str(), name) == 0) {
            return regs[i];
        }
    }
    return nullptr;
}

void zkRegisterSet::SetToRegs(float* registers) const {
    for (int i = 0; i < regs.Num(); i++) {
        regs[i]->SetToRegs(registers);
    }
}

void zkRegisterSet::GetFromRegs(const float* registers) const {
    for (int i = 0; i < regs.Num(); i++) {
        regs[i]->GetFromRegs(registers);
    }
}

void zkRegisterSet::Reset() {
    for (int i = 0; i < regs.Num(); i++) {
        delete regs[i];
    }
    regs.Clear();
    // The hash must go together with the list, since its indexes would otherwise point at deleted
    // bindings.
    regHash.Free();
}

void zkRegisterSet::WriteToSaveGame(zkFile* f) const {
    // ReadRecord depends on this exact order: the enabled byte, type, register count, four
    // indexes, name length, name, then the variable's own data. The four indexes are written even
    // for a one-component type, so the part before the name has a fixed size of 1 + 2 + 4 + 8 + 4
    // = 19 bytes.
    f->WriteInt(regs.Num());
    for (int i = 0; i < regs.Num(); i++) {
        const zkRegister& reg = *regs[i];
        const unsigned char enabled = reg.enabled ? 1 : 0;
        f->Write(&enabled, 1);
        f->WriteShort(reg.type);
        f->WriteInt(reg.regCount);
        for (int j = 0; j < zkRegister::MAX_COMPONENTS; j++) {
            f->WriteUnsignedShort(reg.regs[j]);
        }
        f->WriteInt(reg.name.Length());
        f->Write(reg.name.c_str(), reg.name.Length());
        reg.var->WriteToSaveGame(f);
    }
}

bool zkRegisterSet::ReadFromSaveGame(zkFile* f) {
    int32_t count = 0;
    // A different count is rejected before any binding has been changed.
    if (!ReadBytes(f, &count, sizeof(count)) || count != regs.Num()) {
        return false;
    }
    for (int i = 0; i < regs.Num(); i++) {
        if (!ReadRecord(f, *regs[i])) {
            return false;
        }
    }
    return true;
}

bool zkRegisterSet::ReadRecord(zkFile* f, zkRegister& reg) {
    unsigned char enabled = 0;
    int16_t type = 0;
    int32_t regCount = 0;
    uint16_t saved[zkRegister::MAX_COMPONENTS] = {};
    int32_t nameLength = 0;
    if (!ReadBytes(f, &enabled, 1) || !ReadBytes(f, &type, sizeof(type)) ||
        !ReadBytes(f, &regCount, sizeof(regCount)) || !ReadBytes(f, saved, sizeof(saved)) ||
        !ReadBytes(f, &nameLength, sizeof(nameLength))) {
        return false;
    }
    if (type != reg.type || regCount != reg.regCount) {
        return false;
    }
    for (int j = 0; j < zkRegister::MAX_COMPONENTS; j++) {
        // Saved indexes are only compared, never copied into the binding, so a save can't redirect
        // a register access.
        if (saved[j] != reg.regs[j]) {
            return false;
        }
    }
    // Widened to 64 bits before subtracting. Requiring the length to equal that of the known name
    // also rules out negative and huge values before the buffer is sized from it.
    const int64_t left = static_cast<int64_t>(f->Length()) - f->Tell();
    if (nameLength != reg.name.Length() || nameLength > left) {
        return false;
    }
    zkStr savedName;
    // One extra byte for the terminator, which the file doesn't hold and which is added after the
    // read.
    savedName.GrowBuffer(nameLength + 1, false);
    if (!ReadBytes(f, &savedName[0], nameLength)) {
        return false;
    }
    savedName[nameLength] = '\0';
    if (zkStr::CompareNoCase(savedName.c_str(), reg.name.c_str()) != 0) {
        return false;
    }
    // String bindings never apply; one that a save turns on would stop the
    // next evaluation as a bad register type.
    if (enabled != 0 && reg.type == RegType_String) {
        return false;
    }
    // Set only once the whole record head has matched. The variable comes last because its data
    // follows the name in the file; if that read fails, the flag has already changed.
    reg.enabled = enabled != 0;
    return reg.var != nullptr && reg.var->ReadFromSaveGame(f);
}
