// The opcode groups of the interpreter that Execute does not run itself:
// arithmetic, comparisons, stores, member access, pushes and calls.
#include <cstring>

#include "game/GameLocal.h"
#include "game/script/Interpreter.h"
#include "game/script/ScriptConvert.h"
#include "game/script/ScriptObject.h"
#include "game/script/ScriptOpcodes.h"
#include "game/script/Thread.h"
#include "game/entity/Entity.h"

namespace {
// Division by zero gives this large finite number whatever the dividend's sign, so no infinity or
// NaN from it spreads through later script arithmetic.
constexpr float DIVIDE_BY_ZERO_RESULT = 1e30f;
// Threads started from inside a thread's statement run nested in it; a
// program whose new threads keep starting threads would otherwise recurse
// until the process stack ends.
constexpr int MAX_NESTED_THREAD_STARTS = 32;
// One count for all interpreters, because a nested thread runs in an interpreter of its own and a
// count per object would not see the depth.
int nestedThreadStarts = 0;

// Logical and comparison opcodes leave their result as a float, 1.0 for true and 0.0 for false,
// even when their operands are booleans stored as integers.
float AsFloat(bool value) { return value ? 1.0f : 0.0f; }
// A float holds whole numbers exactly up to 16777216. Beyond that the result is rounded, so
// 16777217 becomes 16777216.
float IntAsFloat(int32_t value) { return static_cast<float>(value); }

// A pointer operand: the entity reference and the field offset ADDRESS took.
struct scriptPointer_t {
    int32_t reference;
    int32_t offset;
};
// OP_ADDRESS and the pointer stores ask Operand for one slot and then copy
// sizeof(scriptPointer_t), so the bounds check covers the copy only while the two sizes agree.
static_assert(sizeof(scriptPointer_t) == SCRIPT_SLOT_BYTES);

// Two texts joined and cut to what a script string holds.
void JoinText(char* target, const char* first, const char* second) {
    // Joined in a local buffer because the target may be one of the sources, as when a script
    // appends to a string variable. Writing directly would overwrite text still to be read.
    char joined[SCRIPT_STRING_BYTES];
    // strnlen stops at the limit, so a source without a terminator is not read past its storage.
    // The second text gets the room the first leaves, which is none when the first fills the
    // string.
    const size_t a = strnlen(first, SCRIPT_STRING_CHARS);
    std::memcpy(joined, first, a);
    const size_t b = strnlen(second, SCRIPT_STRING_CHARS - a);
    std::memcpy(joined + a, second, b);
    joined[a + b] = '\0';
    std::memcpy(target, joined, a + b + 1);
}

// Two script strings compared by the text a string can hold: a restored
// stack may fill a string to its last byte, and the comparison must not run
// on past the string's storage.
bool SameText(const char* first, const char* second) { return std::strncmp(first, second, SCRIPT_STRING_CHARS) == 0; }

const char* VectorText(const float* v) { return zkVec3(v[0], v[1], v[2]).ToString(2); }

// Pins the text of a float while the next conversion reuses the shared buffer.
struct FloatText {
    // The longest %f text of a float is 47 characters, made up of a sign, 39 digits, the point and
    // 6 decimals, so it fits with its terminator.
    char text[48];
    // strncpy adds no terminator when the source fills the count, hence the explicit one. A
    // FloatText made inside a call lives until that call has finished, so passing its text member
    // as an argument is valid.
    explicit FloatText(float value) { std::strncpy(text, zkInterpreter::FloatToText(value), sizeof(text) - 1), text[sizeof(text) - 1] = '\0'; }
};
}  // namespace

// Operands a and b are read and c receives the result. String and vector operands go through
// accessors that check their full size, so the accessor must match the type the opcode implies.
void zkInterpreter::RunArithmetic(const scriptStatement_t& st) {
    switch (st.opcode) {
        // Scripts have no integer type of their own, so bit operations go to int and back: the
        // complement of 5 is stored as -6.0.
        case OP_COMP_F: Float(st.c) = IntAsFloat(~ScriptFloatToInt(Float(st.a))); return;
        case OP_DIV:
            if (Float(st.b) == 0.0f) {
                Warning("Divide by zero");
                Float(st.c) = DIVIDE_BY_ZERO_RESULT;
            } else {
                Float(st.c) = Float(st.a) / Float(st.b);
            }
            return;
        case OP_MOD_F:
            if (Float(st.b) == 0.0f) {
                Warning("Divide by zero");
                // A remainder by zero gives the dividend back, so 7 % 0 is 7.
                Float(st.c) = Float(st.a);
            } else {
                Float(st.c) = IntAsFloat(ScriptIntRemainder(Float(st.a), Float(st.b)));
            }
            return;
        case OP_ADD_S: JoinText(String(st.c), String(st.a), String(st.b)); return;
        case OP_ADD_FS: JoinText(String(st.c), FloatText(Float(st.a)).text, String(st.b)); return;
        case OP_ADD_SF: JoinText(String(st.c), String(st.a), FloatText(Float(st.b)).text); return;
        case OP_ADD_VS: JoinText(String(st.c), VectorText(Vector(st.a)), String(st.b)); return;
        case OP_ADD_SV: JoinText(String(st.c), String(st.a), VectorText(Vector(st.b))); return;
        // A boolean is stored as an integer and a number as a float, so each mixed variant below
        // reads either side in its own type. Read as a float, the integer 1 would be a tiny
        // denormal and not 1.0.
        case OP_NOT_BOOL: Float(st.c) = AsFloat(Int(st.a) == 0); return;
        case OP_NOT_F: Float(st.c) = AsFloat(Float(st.a) == 0.0f); return;
        case OP_NOT_V: {
            const float* a = Vector(st.a);
            Float(st.c) = AsFloat(a[0] == 0.0f && a[1] == 0.0f && a[2] == 0.0f);
            return;
        }
        case OP_NOT_S: Float(st.c) = AsFloat(String(st.a)[0] == '\0'); return;
        // The reference is resolved and not just compared with 0, so the result is also true for
        // an entity that has been removed and whose slot is empty.
        case OP_NOT_ENT: Float(st.c) = AsFloat(EntityOfReference(Int(st.a)) == nullptr); return;
        case OP_NEG_V: {
            const float* a = Vector(st.a);
            float* c = Vector(st.c);
            c[0] = -a[0], c[1] = -a[1], c[2] = -a[2];
            return;
        }
        case OP_INT_F: Float(st.c) = IntAsFloat(ScriptFloatToInt(Float(st.a))); return;
        case OP_AND: Float(st.c) = AsFloat(Float(st.a) != 0.0f && Float(st.b) != 0.0f); return;
        case OP_AND_BOOLF: Float(st.c) = AsFloat(Int(st.a) != 0 && Float(st.b) != 0.0f); return;
        case OP_AND_FBOOL: Float(st.c) = AsFloat(Float(st.a) != 0.0f && Int(st.b) != 0); return;
        case OP_AND_BOOLBOOL: Float(st.c) = AsFloat(Int(st.a) != 0 && Int(st.b) != 0); return;
        case OP_OR: Float(st.c) = AsFloat(Float(st.a) != 0.0f || Float(st.b) != 0.0f); return;
        case OP_OR_BOOLF: Float(st.c) = AsFloat(Int(st.a) != 0 || Float(st.b) != 0.0f); return;
        case OP_OR_FBOOL: Float(st.c) = AsFloat(Float(st.a) != 0.0f || Int(st.b) != 0); return;
        case OP_OR_BOOLBOOL: Float(st.c) = AsFloat(Int(st.a) != 0 || Int(st.b) != 0); return;
        case OP_BITAND:
            // Both sides are converted to int first and the result back to float: 6 & 3 gives 2.0,
            // and 6 | 3 in the next case gives 7.0.
            Float(st.c) = IntAsFloat(ScriptFloatToInt(Float(st.a)) & ScriptFloatToInt(Float(st.b)));
            return;
        case OP_BITOR:
            Float(st.c) = IntAsFloat(ScriptFloatToInt(Float(st.a)) | ScriptFloatToInt(Float(st.b)));
            return;
        default:
            Error("Bad opcode %i", st.opcode);
    }
}

void zkInterpreter::RunComparison(const scriptStatement_t& st) {
    bool result = false;
    switch (st.opcode) {
        case OP_EQ_V:
        case OP_NE_V: {
            const float* a = Vector(st.a);
            const float* b = Vector(st.b);
            // The comparison with the opcode test flips the result for OP_NE_V. Equal vectors give
            // true == true for OP_EQ_V and true == false, thus false, for OP_NE_V.
            result = (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) == (st.opcode == OP_EQ_V);
            break;
        }
        case OP_EQ_S: result = SameText(String(st.a), String(st.b)); break;
        case OP_NE_S: result = !SameText(String(st.a), String(st.b)); break;
        case OP_EQ_E:
        case OP_EQ_EO:
        case OP_EQ_OE:
        // Entities and objects share one kind of reference, so these four cases compare the
        // numbers without looking up what they refer to.
        case OP_EQ_OO: result = Int(st.a) == Int(st.b); break;
        case OP_NE_E:
        case OP_NE_EO:
        case OP_NE_OE:
        case OP_NE_OO: result = Int(st.a) != Int(st.b); break;
        // Error does not return, so result is set by one of the cases above whenever the store
        // below is reached.
        default: Error("Bad opcode %i", st.opcode);
    }
    Float(st.c) = AsFloat(result);
}

// Here a is the source and b the target, unlike the arithmetic group with its result in c.
void zkInterpreter::RunStore(const scriptStatement_t& st) {
    switch (st.opcode) {
        // memmove because source and target may be the same storage, for which memcpy is not
        // defined.
        case OP_STORE_V: std::memmove(Vector(st.b), Vector(st.a), 3 * sizeof(float)); return;
        case OP_STORE_S: StoreString(String(st.b), String(st.a)); return;
        // The target variable's declared type decides whether the reference is kept. An object of
        // a class that does not fit is stored as 0, so later member accesses through the variable
        // find no object.
        case OP_STORE_OBJENT: Int(st.b) = ObjectReferenceFor(Int(st.a), st.b->typeDef); return;
        case OP_STORE_FTOS: StoreString(String(st.b), FloatText(Float(st.a)).text); return;
        case OP_STORE_VTOS: StoreString(String(st.b), VectorText(Vector(st.a))); return;
        case OP_STORE_BTOS: StoreString(String(st.b), Int(st.a) != 0 ? "true" : "false"); return;
        // Tested against zero and not converted to int, so 0.25 becomes 1 and not 0.
        case OP_STORE_FTOBOOL: Int(st.b) = Float(st.a) != 0.0f ? 1 : 0; return;
        case OP_STORE_BOOLTOF: Float(st.b) = IntAsFloat(Int(st.a)); return;
        // The remaining types take four bytes, copied as raw bits. A float passes through
        // unchanged because no numeric conversion takes place.
        default: Int(st.b) = Int(st.a); return;
    }
}

// A pointer is resolved when it is used, so a store through one whose
// entity was removed or whose object went away in the meantime writes nothing.
void zkInterpreter::RunPointerStore(const scriptStatement_t& st) {
    scriptPointer_t pointer;
    std::memcpy(&pointer, Operand(st.b, SCRIPT_SLOT_BYTES), sizeof(pointer));
    // The width is settled before the field is looked up, because FieldOf must check the whole
    // range to be written: a vector at an offset with just 4 bytes left in the block is refused.
    const int bytes = st.opcode == OP_STOREP_V ? 12
                    : st.opcode == OP_STOREP_S || st.opcode == OP_STOREP_FTOS || st.opcode == OP_STOREP_BTOS ||
                              st.opcode == OP_STOREP_VTOS ? SCRIPT_STRING_BYTES : 4;
    uint8_t* target = FieldOf(pointer.reference, pointer.offset, bytes);
    if (target == nullptr) {
        return;
    }
    int32_t value = 0;
    switch (st.opcode) {
        case OP_STOREP_V: std::memmove(target, Vector(st.a), 3 * sizeof(float)); return;
        case OP_STOREP_S: StoreString(reinterpret_cast<char*>(target), String(st.a)); return;
        case OP_STOREP_FTOS: StoreString(reinterpret_cast<char*>(target), FloatText(Float(st.a)).text); return;
        case OP_STOREP_BTOS: StoreString(reinterpret_cast<char*>(target), Int(st.a) != 0 ? "true" : "false"); return;
        case OP_STOREP_VTOS: StoreString(reinterpret_cast<char*>(target), VectorText(Vector(st.a))); return;
        case OP_STOREP_OBJENT:
            // The pointer carries no type, so the field's class comes with the statement in c.
            // Without c, a null type is passed on.
            value = ObjectReferenceFor(Int(st.a), st.c != nullptr ? st.c->typeDef : nullptr);
            break;
        case OP_STOREP_FTOBOOL: value = Float(st.a) != 0.0f ? 1 : 0; break;
        case OP_STOREP_BOOLTOF: {
            const float f = IntAsFloat(Int(st.a));
            // The bits of the float are moved into value so that the single copy below serves
            // every 4-byte case. Assigning f directly would convert 1.0 back to the integer 1.
            std::memcpy(&value, &f, sizeof(value));
            break;
        }
        default: value = Int(st.a); break;
    }
    std::memcpy(target, &value, sizeof(value));
}

// Apart from the two member steps, these opcodes read a and update b in place, so b is both the
// left operand and the result.
void zkInterpreter::RunUpdate(const scriptStatement_t& st) {
    switch (st.opcode) {
        case OP_UINCP_F:
        case OP_UDECP_F:
            // Here a holds the object reference and b the field's offset. If the reference leads
            // to no object, the step does nothing.
            if (uint8_t* field = FieldOf(Int(st.a), st.b->value.offset, 4)) {
                float value;
                std::memcpy(&value, field, sizeof(value));
                value += st.opcode == OP_UINCP_F ? 1.0f : -1.0f;
                std::memcpy(field, &value, sizeof(value));
            }
            return;
        case OP_UMUL_V: {
            // The factor is copied before the vector is written, so the three components are
            // scaled by the same number.
            const float s = Float(st.a);
            float* b = Vector(st.b);
            b[0] *= s, b[1] *= s, b[2] *= s;
            return;
        }
        case OP_UDIV_F:
            if (Float(st.a) == 0.0f) {
                Warning("Divide by zero");
                Float(st.b) = DIVIDE_BY_ZERO_RESULT;
            } else {
                Float(st.b) /= Float(st.a);
            }
            return;
        case OP_UDIV_V: {
            float* b = Vector(st.b);
            if (Float(st.a) == 0.0f) {
                Warning("Divide by zero");
                b[0] = b[1] = b[2] = DIVIDE_BY_ZERO_RESULT;
            } else {
                // One division and three products: dividing (2, 4, 6) by 2 multiplies each
                // component by 0.5 and gives (1, 2, 3).
                const float s = 1.0f / Float(st.a);
                b[0] *= s, b[1] *= s, b[2] *= s;
            }
            return;
        }
        case OP_UMOD_F:
            if (Float(st.a) == 0.0f) {
                Warning("Divide by zero");
                Float(st.b) = Float(st.a);
            } else {
                Float(st.b) = IntAsFloat(ScriptIntRemainder(Float(st.b), Float(st.a)));
            }
            return;
        case OP_UADD_V:
        case OP_USUB_V: {
            const float* a = Vector(st.a);
            // Addition and subtraction share one path by scaling a with 1 or -1. Adding a vector
            // to itself also works, since each component is read before it is written and no other
            // depends on it.
            const float sign = st.opcode == OP_UADD_V ? 1.0f : -1.0f;
            float* b = Vector(st.b);
            b[0] += sign * a[0], b[1] += sign * a[1], b[2] += sign * a[2];
            return;
        }
        case OP_UAND_F:
            Float(st.b) = IntAsFloat(ScriptFloatToInt(Float(st.a)) & ScriptFloatToInt(Float(st.b)));
            return;
        case OP_UOR_F:
            Float(st.b) = IntAsFloat(ScriptFloatToInt(Float(st.a)) | ScriptFloatToInt(Float(st.b)));
            return;
        default: Error("Bad opcode %i", st.opcode);
    }
}

// Reads through a reference that has no object, or at an offset outside its block, give zero or
// empty text, so a script goes on after its object has gone. The reference is read before c is
// written, so both may share a slot.
void zkInterpreter::RunMember(const scriptStatement_t& st) {
    const int32_t reference = Int(st.a);
    const int32_t offset = st.b->value.offset;
    switch (st.opcode) {
        case OP_INDIRECT_V: {
            const uint8_t* field = FieldOf(reference, offset, 12);
            float* c = Vector(st.c);
            if (field != nullptr) {
                std::memmove(c, field, 3 * sizeof(float));
            } else {
                c[0] = c[1] = c[2] = 0.0f;
            }
            return;
        }
        case OP_INDIRECT_S: {
            const uint8_t* field = FieldOf(reference, offset, SCRIPT_STRING_BYTES);
            StoreString(String(st.c), field != nullptr ? reinterpret_cast<const char*>(field) : "");
            return;
        }
        case OP_ADDRESS: {
            // Without an object the pair becomes (0, 0). The offset is not checked against the
            // block here; that happens in RunPointerStore, which knows how many bytes will be
            // written.
            const bool exists = ObjectOfReference(reference) != nullptr;
            const scriptPointer_t pointer = {exists ? reference : 0, exists ? offset : 0};
            std::memcpy(Operand(st.c, SCRIPT_SLOT_BYTES), &pointer, sizeof(pointer));
            return;
        }
        default: {
            const uint8_t* field = FieldOf(reference, offset, 4);
            // Starts at zero, which reads as 0.0, false or no entity, whichever of these the field
            // holds.
            int32_t value = 0;
            if (field != nullptr) {
                std::memcpy(&value, field, sizeof(value));
            }
            Int(st.c) = value;
            return;
        }
    }
}

// Converting pushes change the value to the parameter's type at this point, because the callee and
// UnpackArguments read the slot without knowing what was pushed.
void zkInterpreter::RunPush(const scriptStatement_t& st) {
    switch (st.opcode) {
        case OP_PUSH_V: PushVector(Vector(st.a)); return;
        case OP_PUSH_S: PushString(String(st.a)); return;
        case OP_PUSH_FTOS: PushString(FloatText(Float(st.a)).text); return;
        case OP_PUSH_VTOS: PushString(VectorText(Vector(st.a))); return;
        case OP_PUSH_BTOS: PushString(Int(st.a) != 0 ? "true" : "false"); return;
        case OP_PUSH_BTOF: {
            const float f = IntAsFloat(Int(st.a));
            int32_t bits;
            // Push takes raw bits, so true is pushed as the pattern of 1.0f, 0x3F800000, and not
            // as the integer 1. OP_PUSH_FTOB below does the reverse and pushes a plain 0 or 1.
            std::memcpy(&bits, &f, sizeof(bits));
            Push(bits);
            return;
        }
        case OP_PUSH_FTOB: Push(Float(st.a) != 0.0f ? 1 : 0); return;
        default: Push(Int(st.a)); return;
    }
}

namespace {
// The method of an object's class by number, null when the number is not one of its methods.
const scriptFunction_t* MethodOf(const zkScriptObject& object, int index) {
    const zkTypeDef* type = object.GetTypeDef();
    return index >= 0 && index < type->NumMethods() ? type->Method(index) : nullptr;
}
}  // namespace

// The first cases call within this thread. The rest start a new thread, run it at once and leave
// its number in the return slot.
void zkInterpreter::RunCall(const scriptStatement_t& st) {
    zkProgram& program = gameLocal.program;
    switch (st.opcode) {
        case OP_EVENTCALL: CallEntityEvent(st.a->value.function, st.b->value.immediate); return;
        case OP_SYSCALL: CallThreadEvent(st.a->value.function, st.b->value.immediate); return;
        case OP_OBJECTCALL:
            if (const zkScriptObject* object = ObjectOfReference(Int(st.a))) {
                // The method is looked up by number in the class the object has at run time, so a
                // derived class can supply its own function for the same call.
                const scriptFunction_t* method = MethodOf(*object, st.b->value.immediate);
                if (method == nullptr) {
                    Error("method %d not found on '%s'", st.b->value.immediate, object->GetTypeName());
                }
                // This only sets up the callee's frame. The pushed arguments stay on the stack as
                // its parameters, so nothing is popped here.
                EnterFunction(method, false);
            } else {
                float* slot = program.GetReturnDef()->value.floatPtr;
                // The return type is not known without an object, so both the vector-sized slot
                // and the return string are cleared. The arguments are popped since no callee will
                // take them.
                slot[0] = slot[1] = slot[2] = 0.0f;
                program.GetReturnStringDef()->value.stringPtr[0] = '\0';
                PopArguments(st.c->value.immediate);
            }
            return;
        default: break;
    }
    // Checked before the thread is created, so a refused start leaves no thread behind. At a count
    // of 31 a start is allowed and raises it to 32; a start from within that one is an error.
    if (nestedThreadStarts >= MAX_NESTED_THREAD_STARTS) {
        Error("too many nested thread starts");
    }
    zkThread* thread = nullptr;
    int popBytes = 0;
    if (st.opcode == OP_THREAD) {
        popBytes = st.b->value.immediate;
        // The new thread is given this interpreter and the argument size, so the arguments must
        // still be on this stack when it is built. They are popped at the end of the function.
        thread = new zkThread(this, st.a->value.function, popBytes);
    } else {
        popBytes = st.c->value.immediate;
        const zkScriptObject* object = ObjectOfReference(Int(st.a));
        const scriptFunction_t* method = object != nullptr ? MethodOf(*object, st.b->value.immediate) : nullptr;
        // Without an object or a matching method no thread is created. The script then gets thread
        // number 0 and its arguments are popped as usual.
        if (method != nullptr) {
            thread = new zkThread(this, EntityOfReference(Int(st.a)), method, method->parmBytes);
        }
    }
    float number = 0.0f;
    if (thread != nullptr) {
        // The number is taken before Start, and the thread is not touched afterwards, because it
        // may have run to its end by the time Start returns.
        number = static_cast<float>(thread->GetThreadNum());
        nestedThreadStarts++;
        // The destructor lowers the count even when Start leaves by an exception, such as the one
        // thrown by Error. Otherwise each failed start would use up one level for good.
        struct Unnest {
            ~Unnest() { nestedThreadStarts--; }
        } unnest;
        thread->Start();
    }
    *program.GetReturnDef()->value.floatPtr = number;
    // The return slot above is written after Start because the nested run shares that storage and
    // may overwrite it. Only then are the starter's own arguments dropped.
    PopArguments(popBytes);
}
