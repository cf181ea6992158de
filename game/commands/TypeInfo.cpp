/*
 * Walks live objects with the help of description tables (class name, super class, member offsets
 * and type texts) and turns their members into lines of text. WriteTypeInfoClass goes from the
 * root class down and hands the members to WriteTypeInfoMember, which parses the type text,
 * follows pointers and picks a writer; arrays, lists and nested classes recurse through the same
 * pair. The lines leave through one shared sink, which WriteGameState_f replaces with a file
 * writer while it dumps the entities. The tables, the sink, the output file and the escape buffers
 * are state of the whole module, so one dump has to finish before another starts.
 */
#include "game/commands/TypeInfo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

#include "baselib/file/File.h"
#include "baselib/containers/Dict.h"
#include "baselib/core/Exception.h"
#include "baselib/containers/List.h"
#include "baselib/geometry/Bounds.h"
#include "baselib/math/Angles.h"
#include "baselib/math/MatX.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Quat.h"
#include "baselib/math/VecX.h"
#include "baselib/math/Vector.h"
#include "baselib/parse/Lexer.h"
#include "baselib/text/CmdArgs.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "game/GameLocal.h"
#include "game/EngineAccess.h"
#include "game/anim/Anim.h"
#include "game/entity/Entity.h"
#include "game/physics/Physics.h"
#include "framework/decl/Decl.h"
#include "game/physics/motion/Extrapolate.h"
#include "game/physics/motion/Interpolate.h"
#include "game/world/Target.h"
#include "ui/UserInterface.h"

namespace {

// EscapeTypeInfoText hands these buffers out in turn, so a returned text survives three further
// calls and is overwritten by the fourth.
constexpr int ESCAPE_BUFFERS = 4;
constexpr int ESCAPE_BUFFER_SIZE = 16384;
constexpr int PREFIX_SIZE = 1024;
// The word the dump takes as a sign of memory that was not written. It is compared both with
// pointers before they are followed and with the first four bytes of a value after it was written.
constexpr uint32_t UNINITIALIZED = 0xcdcdcdcdu;
// The size reported for a pointer member, whatever it points to. An array of pointers steps by it:
// the elements of "zkEntity * [ 4 ]" are read at offsets 0, 8, 16 and 24.
constexpr int POINTER_RESULT = 8;
constexpr int VALUE_PRECISION = 8;

// Tables end at an entry whose name is null instead of carrying a count. These empty ones hold
// just that end entry, so the search loops can run without testing the table pointer for null.
const TypeInfoMember NO_MEMBERS[] = {{nullptr, nullptr, 0, 0}};
const TypeInfoClass EMPTY_CLASSES[] = {{nullptr, nullptr, 0, NO_MEMBERS}};
const TypeInfoEnumValue NO_VALUES[] = {{nullptr, 0}};
const TypeInfoEnum EMPTY_ENUMS[] = {{nullptr, NO_VALUES}};

// The tables are borrowed, not copied, and start out as the empty ones, so a lookup before
// SetTypeInfoTables finds nothing.
const TypeInfoClass* typeInfoClasses = EMPTY_CLASSES;
const TypeInfoEnum* typeInfoEnums = EMPTY_ENUMS;
typeInfoSink_t memberSink = nullptr;
// Non-null just while WriteGameState_f runs; WriteGameStateLine writes to it without a test.
zkFile* outputFile = nullptr;
char escapeBuffers[ESCAPE_BUFFERS][ESCAPE_BUFFER_SIZE];
int escapeIndex = 0;

// The one way out for the lines. With no sink set the walk still runs, and still gives its
// warnings, but the text is dropped.
void Sink(const char* name, const char* type, const char* scope, const char* prefix, const char* postfix,
          const char* value, const void* valuePtr, int size) {
    if (memberSink != nullptr) {
        memberSink(name, type, scope, prefix, postfix, value, valuePtr, size);
    }
}

// "%f" with trailing zeros and then a trailing dot removed.
zkStr FloatText(float value) {
    zkStr text = FormatTemp("%f", static_cast<double>(value));
    // Zeros are trimmed only behind a dot, so whole digits survive: "2.500000" becomes "2.5", and
    // "100.000000" becomes "100." and then "100". The order matters, because the dot is last only
    // once the zeros are gone.
    if (zkStr::FindChar(text.c_str(), '.', 0) >= 0) {
        text.TrimTrailingChar('0');
        text.TrimTrailingChar('.');
    }
    return text;
}

// The layout every zkList shares, whatever its element type.
struct RawList {
    int num;
    int allocated;
    int granularity;
    const char* elements;
};
// The elements are held through a pointer, so the size does not depend on the element type and int
// can stand for them all. This checks the size alone; a change in the order of the fields of
// zkList has to be repeated in RawList by hand.
static_assert(sizeof(RawList) == sizeof(zkList<int>));

// Copies the bytes rather than casting, so the address needs no particular alignment. The pointer
// must not be null and four bytes must be readable there.
uint32_t FirstWord(const void* value) {
    uint32_t word;
    std::memcpy(&word, value, sizeof(word));
    return word;
}

// The type text with qualifiers dropped and one blank between tokens.
zkStr NormaliseType(const char* type) {
    // The later parsing relies on this spacing: "const char *" becomes "char *" and "int[4]"
    // becomes "int [ 4 ]", so a last character of ']' marks an array and '*' a pointer. Errors are
    // silenced, as a type text that does not parse is reported as an unknown type further on.
    zkLexer lexer(type, static_cast<int>(std::strlen(type)), "type", LexFlag_NoErrors | LexFlag_NoWarnings);
    zkToken token;
    zkStr out;
    while (lexer.ReadToken(&token)) {
        if (token == "const" || token == "mutable" || token == "class" || token == "struct" || token == "union") {
            continue;
        }
        out += token.text.c_str();
        out += " ";
    }
    out.TrimTrailingWhitespace();
    return out;
}

// The first token of the type with "a :: b" joined into one name, and the text after it.
zkStr LeadingTypeName(const char* type, zkStr& templateText) {
    // For "zkList < int >" the name is "zkList" and the text after it "< int > ". "zkEntity ::
    // entityFlags_s" gives the single name "zkEntity::entityFlags_s", which is how the tables of
    // known types spell it. An empty type returns an empty name and leaves templateText as it was.
    zkLexer lexer(type, static_cast<int>(std::strlen(type)), "type", LexFlag_NoErrors | LexFlag_NoWarnings);
    zkToken token;
    zkStr name;
    if (!lexer.ReadToken(&token)) {
        return name;
    }
    name = token.text.c_str();
    while (lexer.CheckTokenString("::")) {
        if (!lexer.ReadToken(&token)) {
            break;
        }
        name += "::";
        name += token.text.c_str();
    }
    templateText = "";
    while (lexer.ReadToken(&token)) {
        templateText += token.text.c_str();
        templateText += " ";
    }
    return name;
}

// Lets text held in a string go through the same parser that ParseTemplateArgument offers for an
// open lexer.
bool ParseTemplateArgumentText(const char* text, zkStr& out) {
    zkLexer lexer(text, static_cast<int>(std::strlen(text)), "template", LexFlag_NoErrors | LexFlag_NoWarnings);
    return ParseTemplateArgument(lexer, out);
}

// A line for the member as a whole, so without a postfix; parts such as ".num" or "[2]" go to Sink
// directly.
void WriteValue(const char* name, const char* type, const char* scope, const char* prefix, const char* value,
                const void* valuePtr, int size) {
    Sink(name, type, scope, prefix, "", value, valuePtr, size);
}

// Built-in and base-library types; the size, or -1 when the type is none of them.
int WriteKnownType(const void* value, const char* name, const char* type, const char* scope, const char* prefix,
                   int pointerDepth, const zkStr& first, const zkStr& rest) {
    const char* v = static_cast<const char*>(value);
    // Writes one line and hands the size back, so that each branch can report its text and its
    // step in a single return. The size is what a caller going through an array or list adds to
    // reach the next element.
    auto write = [&](const char* text, int size) {
        WriteValue(name, type, scope, prefix, text, value, size);
        return size;
    };
    int32_t i32;
    std::memcpy(&i32, v, sizeof(i32));
    if (first == "signed" || first == "unsigned") {
        const bool isSigned = first == "signed";
        // The text after the first token ends in a blank, "char " for "unsigned char", so just the
        // leading letters are compared. The sign decides how the byte widens: 0xff prints as -1
        // when signed and as 255 when unsigned.
        if (zkStr::CompareN(rest.c_str(), "char", 4) == 0) {
            return write(FormatTemp("%d", isSigned ? static_cast<int>(static_cast<int8_t>(v[0]))
                                                   : static_cast<int>(static_cast<uint8_t>(v[0]))), 1);
        }
        if (zkStr::CompareN(rest.c_str(), "short", 5) == 0) {
            int16_t s16;
            std::memcpy(&s16, v, sizeof(s16));
            return write(FormatTemp("%d", isSigned ? static_cast<int>(s16) : static_cast<int>(static_cast<uint16_t>(s16))),
                         2);
        }
        if (zkStr::CompareN(rest.c_str(), "long", 4) == 0) {
            return write(isSigned ? FormatTemp("%ld", static_cast<long>(i32))
                                  : FormatTemp("%lu", static_cast<unsigned long>(static_cast<uint32_t>(i32))), 4);
        }
        return write(FormatTemp("%d", i32), 4);
    }
    // Plain char shares the unsigned path with byte and bool, so the byte 0xff prints as 255 here
    // and not as -1.
    if (first == "byte" || first == "bool" || first == "char") {
        return write(FormatTemp("%d", static_cast<int>(static_cast<uint8_t>(v[0]))), 1);
    }
    if (first == "word" || first == "short") {
        int16_t s16;
        std::memcpy(&s16, v, sizeof(s16));
        return write(FormatTemp("%d", first == "word" ? static_cast<int>(static_cast<uint16_t>(s16))
                                                      : static_cast<int>(s16)), 2);
    }
    if (first == "dword" || first == "int" || first == "qhandle_t" || first == "cmHandle_t") {
        return write(FormatTemp("%d", i32), 4);
    }
    if (first == "long") {
        return write(FormatTemp("%ld", static_cast<long>(i32)), 4);
    }
    if (first == "float") {
        float f;
        std::memcpy(&f, v, sizeof(f));
        return write(FloatText(f).c_str(), 4);
    }
    if (first == "double") {
        double d;
        std::memcpy(&d, v, sizeof(d));
        return write(FloatText(static_cast<float>(d)).c_str(), 8);
    }
    struct FloatsType {
        const char* name;
        int count;
    };
    // Types that are nothing but floats in a row. The count gives both the number of values
    // printed and the size returned: zkMat3 has 9 floats and steps by 36 bytes. A type with any
    // other field in it must not be added.
    static const FloatsType FLOAT_TYPES[] = {{"zkVec2", 2},  {"zkVec3", 3},  {"zkVec4", 4},  {"zkVec5", 5},
                                             {"zkVec6", 6},  {"zkMat2", 4},  {"zkMat3", 9},  {"zkMat4", 16},
                                             {"zkMat5", 25}, {"zkMat6", 36}, {"zkAngles", 3}, {"zkQuat", 4}};
    for (const FloatsType& floats : FLOAT_TYPES) {
        if (first == floats.name) {
            std::vector<float> values(static_cast<size_t>(floats.count));
            std::memcpy(values.data(), v, values.size() * sizeof(float));
            return write(zkStr::FormatFloatArray(values.data(), floats.count, VALUE_PRECISION),
                         floats.count * static_cast<int>(sizeof(float)));
        }
    }
    if (first == "zkBounds") {
        const auto* bounds = static_cast<const zkBounds*>(value);
        // A box whose low x lies above its high x counts as holding nothing and is named instead
        // of printing its corner values. The other two axes are not looked at.
        if (bounds->min.x > bounds->max.x) {
            return write("<cleared>", static_cast<int>(sizeof(zkBounds)));
        }
        const zkStr low = bounds->min.ToString(VALUE_PRECISION);
        return write(FormatTemp("(%s)-(%s)", low.c_str(), bounds->max.ToString(VALUE_PRECISION)),
                     static_cast<int>(sizeof(zkBounds)));
    }
    if (first == "zkStr") {
        const auto* text = static_cast<const zkStr*>(value);
        // The sink gets the characters and their length rather than the string object, while the
        // return value is still the size of the object, since that is what lies in the enclosing
        // class.
        WriteValue(name, type, scope, prefix, EscapeTypeInfoText(text->c_str()), text->c_str(), text->Length());
        return static_cast<int>(sizeof(zkStr));
    }
    if (first == "zkDict") {
        const auto* dict = static_cast<const zkDict*>(value);
        if (dict->GetNumPairs() == 0) {
            return write("<empty>", static_cast<int>(sizeof(zkDict)));
        }
        // One line for each pair, told apart by the postfix "[0]", "[1]" and so on. The pairs
        // carry no address or size because the key and value are joined into one text.
        for (int i = 0; i < dict->GetNumPairs(); i++) {
            const zkDictPair* pair = dict->GetPair(i);
            const zkStr key = EscapeTypeInfoText(pair->GetKey());
            Sink(name, type, scope, prefix, FormatTemp("[%d]", i),
                 FormatTemp("'%s'  '%s'", key.c_str(), EscapeTypeInfoText(pair->GetValue())), nullptr, 0);
        }
        return static_cast<int>(sizeof(zkDict));
    }
    if (first == "zkList") {
        // The element type is known only as text, so the list is read through the shared layout
        // and its elements are stepped over by the size that writing each one returns. A list of
        // three int gives [0], [1] and [2] at offsets 0, 4 and 8.
        RawList list;
        std::memcpy(&list, value, sizeof(list));
        Sink(name, type, scope, prefix, ".num", FormatTemp("%d", list.num), nullptr, 0);
        Sink(name, type, scope, prefix, ".granularity", FormatTemp("%d", list.granularity), nullptr, 0);
        zkStr element;
        if (list.num != 0 && ParseTemplateArgumentText(rest.c_str(), element)) {
            const char* data = list.elements;
            for (int i = 0; i < list.num; i++) {
                const int size = WriteTypeInfoMember(data, FormatTemp("%s[%d]", name, i), element.c_str(), scope,
                                                     prefix, pointerDepth);
                // Without a size the next element cannot be found, so the rest of this list is
                // left out. The list object itself has a known size, so the walk goes on after it.
                if (size == -1) {
                    break;
                }
                data += size;
            }
        }
        return static_cast<int>(sizeof(RawList));
    }
    if (first == "zkLinkList") {
        // The links are not followed. A size is returned all the same, so the type does not count
        // as a failure and the search through the other writers ends here.
        return write(FormatTemp("<unknown type '%s'>", type), 32);
    }
    if (first == "zkEntityPtr") {
        // The member stores a four-byte handle and not an address, so the entity is looked up; a
        // handle that finds none prints as "<NULL>".
        const zkEntity* ent = gameLocal.EntityForHandle(i32);
        if (ent != nullptr) {
            Sink(name, type, scope, prefix, ".", FormatTemp("entity %d: '%s'", ent->entityNumber, ent->GetName()),
                 value, 4);
        } else {
            Sink(name, type, scope, prefix, ".", "<NULL>", value, 4);
        }
        return 4;
    }
    return -1;
}

// The value text of one element of a motion template.
zkStr MotionValueText(int value) { return FormatTemp("%d", value); }
// The overloads are chosen by the template argument at compile time. Another value type for the
// motion templates needs an overload here as well as a branch in WriteMotionValues.
zkStr MotionValueText(float value) { return FloatText(value); }
zkStr MotionValueText(const zkVec3& value) { return value.ToString(VALUE_PRECISION); }
zkStr MotionValueText(const zkAngles& value) {
    return zkStr::FormatFloatArray(value.ToFloatPtr(), 3, VALUE_PRECISION);
}

using lineWriter_t = std::function<void(const char* postfix, const char* text)>;

// The values of the motion templates, read as the template argument's type.
template <class T>
int WriteExtrapolateValues(const void* value, const lineWriter_t& line) {
    const auto* motion = static_cast<const zkExtrapolate<T>*>(value);
    line(".startValue", MotionValueText(motion->GetStartValue()).c_str());
    line(".baseSpeed", MotionValueText(motion->GetBaseSpeed()).c_str());
    line(".speed", MotionValueText(motion->GetSpeed()).c_str());
    return static_cast<int>(sizeof(zkExtrapolate<T>));
}

template <class T>
int WriteInterpolateValues(const void* value, const lineWriter_t& line) {
    const auto* motion = static_cast<const zkInterpolate<T>*>(value);
    line(".startValue", MotionValueText(motion->startValue).c_str());
    line(".endValue", MotionValueText(motion->endValue).c_str());
    return static_cast<int>(sizeof(zkInterpolate<T>));
}

// Motion is the whole motion type and not its argument, so that the linear and the sine form share
// one body and each still returns its own size.
template <class Motion>
int WriteAccelDecelValues(const void* value, const lineWriter_t& line) {
    const auto* motion = static_cast<const Motion*>(value);
    line(".startValue", MotionValueText(motion->GetStartValue()).c_str());
    line(".endValue", MotionValueText(motion->GetEndValue()).c_str());
    return static_cast<int>(sizeof(Motion));
}

// The time fields of a motion template; they come before its values, so
// they read the same whatever the template argument.
bool WriteMotionTimes(const void* value, const zkStr& first, const lineWriter_t& line) {
    if (first == "zkExtrapolate") {
        const auto* motion = static_cast<const zkExtrapolate<float>*>(value);
        line(".extrapolationType", FormatTemp("%d", motion->GetExtrapolationType()));
        line(".startTime", FloatText(motion->GetStartTime()).c_str());
        line(".duration", FloatText(motion->GetDuration()).c_str());
        return true;
    }
    if (first == "zkInterpolate") {
        // A ramp has a virtual table, so its times are read where every ramp keeps them, whatever it ramps.
        static const zkInterpolate<float> probe;
        // Turns a field of the probe into its distance from the start of the probe and reads the
        // float at the same distance in the real object. A field 8 bytes into the probe is read at
        // value + 8, without calling anything through the object's virtual table.
        const auto timeAt = [value](const float& field) {
            float time;
            std::memcpy(&time, static_cast<const char*>(value) +
                                   (reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(&probe)),
                        sizeof(time));
            return time;
        };
        line(".startTime", FloatText(timeAt(probe.startTime)).c_str());
        line(".duration", FloatText(timeAt(probe.duration)).c_str());
        return true;
    }
    if (first == "zkInterpolateAccelDecelLinear" || first == "zkInterpolateAccelDecelSine") {
        // Both accel/decel forms have their times read through this one type; the values come
        // later, read as the exact type, in WriteMotionValues.
        const auto* motion = static_cast<const zkInterpolatePhases<float>*>(value);
        line(".startTime", FloatText(motion->GetStartTime()).c_str());
        line(".accelTime", FloatText(motion->GetAccelTime()).c_str());
        line(".linearTime", FloatText(motion->GetLinearTime()).c_str());
        line(".decelTime", FloatText(motion->GetDecelTime()).c_str());
        return true;
    }
    return false;
}

// The values after the time fields by the template argument; -1 for one the template does not take.
int WriteMotionValues(const void* value, const zkStr& first, const zkStr& argument, const lineWriter_t& line) {
    if (first == "zkExtrapolate") {
        if (argument == "zkVec3") {
            return WriteExtrapolateValues<zkVec3>(value, line);
        }
        if (argument == "zkAngles") {
            return WriteExtrapolateValues<zkAngles>(value, line);
        }
        if (argument == "int") {
            return WriteExtrapolateValues<int>(value, line);
        }
        return argument == "float" ? WriteExtrapolateValues<float>(value, line) : -1;
    }
    if (first == "zkInterpolate") {
        if (argument == "int") {
            return WriteInterpolateValues<int>(value, line);
        }
        return argument == "float" ? WriteInterpolateValues<float>(value, line) : -1;
    }
    // WriteMotionTimes has already turned away names it does not know, and the two simpler
    // templates returned above, so whatever is not linear here is the sine form.
    const bool linear = first == "zkInterpolateAccelDecelLinear";
    if (argument == "int") {
        return linear ? WriteAccelDecelValues<zkInterpolateAccelDecelLinear<int>>(value, line)
                      : WriteAccelDecelValues<zkInterpolateAccelDecelSine<int>>(value, line);
    }
    if (argument == "float") {
        return linear ? WriteAccelDecelValues<zkInterpolateAccelDecelLinear<float>>(value, line)
                      : WriteAccelDecelValues<zkInterpolateAccelDecelSine<float>>(value, line);
    }
    return -1;
}

// A motion template: -2 when the type is none, -1 when its argument does not parse or is not taken.
int WriteMotionType(const void* value, const char* name, const char* type, const char* scope, const char* prefix,
                    const zkStr& first, const zkStr& rest) {
    const lineWriter_t line = [&](const char* postfix, const char* text) {
        Sink(name, type, scope, prefix, postfix, text, nullptr, 0);
    };
    // The times are written before the argument is looked at, so a motion with an unknown value
    // type still shows its times in the dump, followed by the line that names the argument.
    if (!WriteMotionTimes(value, first, line)) {
        return -2;
    }
    zkStr argument;
    if (!ParseTemplateArgumentText(rest.c_str(), argument)) {
        return -1;
    }
    const int size = WriteMotionValues(value, first, argument, line);
    if (size == -1) {
        WriteValue(name, type, scope, prefix,
                   FormatTemp("<unknown template argument type '%s' for %s>", argument.c_str(), first.c_str()),
                   nullptr, 0);
    }
    return size;
}

// The entity flag bits the state dump shows, in the flag word's order.
struct FlagBit {
    // Appended to the member's name, so each flag gets a line of its own.
    const char* postfix;
    int bit;
};
// The bits are counted from the lowest one of the 32-bit flag word. A word of 0x00800000 has bit
// 23 alone and prints ".hidden" as true and the other names as false. The numbers follow the
// layout of the entity flags and must move with it.
const FlagBit SHOWN_ENTITY_FLAGS[] = {
    {".notarget", 20},       {".noknockback", 21},    {".takedamage", 22},          {".hidden", 23},
    {".bindOrientated", 24}, {".solidForTeam", 25},   {".forcePhysicsUpdate", 26}, {".selected", 27},
    {".neverDormant", 28},   {".isDormant", 29},      {".hasAwakened", 30},         {".networkSync", 31},
};

// Must agree with the branches of WriteMoreKnownType and WriteMotionTimes. A name listed here
// without a branch ends in the -2 of WriteMotionType, which WriteTypeInfoMember would take for a
// size; a branch whose name is missing here is not reached.
const char* const MORE_KNOWN_TYPES[] = {"zkVecX",          "zkMatX",          "zkStrList",
                                        "zkStaticList",    "zkUserInterface", "zkRenderModel",
                                        "zkEntity::entityFlags_s", "zkScriptBool", "zkExtrapolate",
                                        "zkInterpolate",   "zkInterpolateAccelDecelLinear",
                                        "zkInterpolateAccelDecelSine"};

// Asked before the writer is called, so that a -1 from WriteMoreKnownType means a known type that
// failed, and not one to look for among the described classes and enums.
bool IsMoreKnownType(const zkStr& first) {
    return std::any_of(std::begin(MORE_KNOWN_TYPES), std::end(MORE_KNOWN_TYPES),
                       [&first](const char* known) { return first == known; });
}

// Dynamic vectors and matrices, the string and static lists, the engine
// objects named by their names, the entity flags and script booleans; -1
// when the type is none of them.
int WriteMoreKnownType(const void* value, const char* name, const char* type, const char* scope, const char* prefix,
                       int pointerDepth, const zkStr& first, const zkStr& rest) {
    const auto write = [&](const char* text, int size) {
        WriteValue(name, type, scope, prefix, text, value, size);
        return size;
    };
    const auto line = [&](const char* postfix, const char* text) {
        Sink(name, type, scope, prefix, postfix, text, nullptr, 0);
    };
    if (first == "zkVecX") {
        const auto* vec = static_cast<const zkVecX*>(value);
        // The object may have no storage yet. When it has, the sink gets the address and byte size
        // of the numbers, while the return value stays the size of the vector object, as that is
        // the step within the enclosing class.
        if (vec->p == nullptr) {
            return write("<NULL>", static_cast<int>(sizeof(zkVecX)));
        }
        WriteValue(name, type, scope, prefix, zkStr::FormatFloatArray(vec->p, vec->size, VALUE_PRECISION), vec->p,
                   vec->size * static_cast<int>(sizeof(float)));
        return static_cast<int>(sizeof(zkVecX));
    }
    if (first == "zkMatX") {
        const auto* mat = static_cast<const zkMatX*>(value);
        if (mat->mat == nullptr) {
            return write("<NULL>", static_cast<int>(sizeof(zkMatX)));
        }
        // The matrix is printed as one run of numbers: 2 rows of 3 columns give 6 values.
        const int count = mat->numRows * mat->numColumns;
        WriteValue(name, type, scope, prefix, zkStr::FormatFloatArray(mat->mat, count, VALUE_PRECISION), mat->mat,
                   count * static_cast<int>(sizeof(float)));
        return static_cast<int>(sizeof(zkMatX));
    }
    if (first == "zkStrList") {
        const auto* list = static_cast<const zkList<zkStr>*>(value);
        if (list->Num() == 0) {
            return write("<empty>", static_cast<int>(sizeof(zkList<zkStr>)));
        }
        for (int i = 0; i < list->Num(); i++) {
            line(FormatTemp("[%d]", i), EscapeTypeInfoText((*list)[i].c_str()));
        }
        return static_cast<int>(sizeof(zkList<zkStr>));
    }
    if (first == "zkStaticList") {
        // The count, then the elements in place.
        const int num = static_cast<int>(FirstWord(value));
        line(".num", FormatTemp("%d", num));
        int total = static_cast<int>(sizeof(int32_t));
        zkStr element;
        // The argument may hold more than a type. For "< zkVec3 , 16 >" the element text is
        // "zkVec3 , 16", from which the next parse takes "zkVec3" as the name and leaves the rest
        // unused.
        if (num != 0 && ParseTemplateArgumentText(rest.c_str(), element)) {
            const char* data = static_cast<const char*>(value) + sizeof(int32_t);
            for (int i = 0; i < num; i++) {
                const int size = WriteTypeInfoMember(data, FormatTemp("%s[%d]", name, i), element.c_str(), scope,
                                                     prefix, pointerDepth);
                if (size == -1) {
                    break;
                }
                data += size;
                total += size;
            }
        }
        return total;
    }
    if (first == "zkUserInterface") {
        return write(static_cast<const zkUserInterface*>(value)->Name(), static_cast<int>(sizeof(void*)));
    }
    if (first == "zkRenderModel") {
        return write(RenderModelName(static_cast<const zkRenderModel*>(value)), 2 * static_cast<int>(sizeof(void*)));
    }
    if (first == "zkEntity::entityFlags_s") {
        const uint32_t word = FirstWord(value);
        for (const FlagBit& flag : SHOWN_ENTITY_FLAGS) {
            // The unsigned 1 matters for bit 31, which a signed shift would move into the sign.
            line(flag.postfix, (word & (1u << flag.bit)) != 0 ? "true" : "false");
        }
        return static_cast<int>(sizeof(uint32_t));
    }
    if (first == "zkScriptBool") {
        // A script boolean holds the address of its variable, so the address is copied out first
        // and the value read through it. Before it is linked the address is null.
        const int32_t* linked = nullptr;
        std::memcpy(&linked, value, sizeof(linked));
        if (linked == nullptr) {
            return write("<not linked>", static_cast<int>(sizeof(linked)));
        }
        return write(*linked != 0 ? "true" : "false", static_cast<int>(sizeof(linked)));
    }
    return WriteMotionType(value, name, type, scope, prefix, first, rest);
}

// A described enum's value name; -1 when the type names no enum.
int WriteEnum(const void* value, const char* name, const char* type, const char* scope, const char* prefix,
              const char* typeName) {
    // The name is tried inside the class that declares the member first, so a nested enum wins
    // over a global one of the same name.
    const TypeInfoEnum* info = FindTypeInfoEnum(FormatTemp("%s::%s", scope, typeName));
    if (info == nullptr) {
        info = FindTypeInfoEnum(typeName);
    }
    if (info == nullptr) {
        return -1;
    }
    const int32_t number = static_cast<int32_t>(FirstWord(value));
    const char* text = nullptr;
    // Stops at the first match, so where two names share a value the earlier one in the table is
    // printed. A value with no name prints as its number.
    for (const TypeInfoEnumValue* v = info->values; v->name != nullptr && text == nullptr; v++) {
        if (v->value == number) {
            text = v->name;
        }
    }
    WriteValue(name, type, scope, prefix, text != nullptr ? text : FormatTemp("%d", number), value, 4);
    return 4;
}

// A described class held by value, or pointed to; -2 when the type names no class.
int WriteDescribed(const void* value, const char* name, const char* type, const char* scope, const char* prefix,
                   int pointerDepth, const char* typeName, bool pointer) {
    // As with enums, a class nested in the declaring class is preferred to a global one of the
    // same name.
    const TypeInfoClass* info = FindTypeInfoClass(FormatTemp("%s::%s", scope, typeName));
    if (info == nullptr) {
        info = FindTypeInfoClass(typeName);
    }
    if (info == nullptr) {
        return -2;
    }
    char newPrefix[PREFIX_SIZE];
    if (!pointer) {
        // The prefix records the path to the nested object. Member af of zkAFEntity_Base adds
        // "zkAFEntity_Base::af.", and physicsObj inside it then makes
        // "zkAFEntity_Base::af.zkAF::physicsObj.", a form IsRestoreVolatileMember compares
        // against.
        zkStr::snPrintf(newPrefix, sizeof(newPrefix), "%s%s::%s.", prefix, scope, name);
        WriteTypeInfoClass(value, info->typeName, newPrefix, pointerDepth);
        return info->size;
    }
    // Objects behind pointers are mostly named and not opened, which keeps the dump from running
    // through the whole world. The 0 returned from these branches only means success;
    // WriteTypeInfoMember replaces it with the pointer size.
    if (std::strcmp(info->typeName, "zkAnim") == 0) {
        WriteValue(name, type, scope, prefix, static_cast<const zkAnim*>(value)->Name(), value, 0);
        return 0;
    }
    if (std::strcmp(info->typeName, "zkPhysics") == 0) {
        WriteValue(name, type, scope, prefix, static_cast<const zkPhysics*>(value)->GetClassname(), value, 0);
        return 0;
    }
    // The value arrives as a bare address, so the cast holds only for classes that have zkEntity
    // at their very start. The same goes for zkDecl below.
    if (IsTypeInfoSubclass(info->typeName, "zkEntity")) {
        const auto* ent = static_cast<const zkEntity*>(value);
        WriteValue(name, type, scope, prefix, FormatTemp("entity %d: '%s'", ent->entityNumber, ent->GetName()), value,
                   0);
        return 0;
    }
    if (IsTypeInfoSubclass(info->typeName, "zkDecl")) {
        WriteValue(name, type, scope, prefix, static_cast<const zkDecl*>(value)->GetName(), value, 0);
        return 0;
    }
    // These classes are opened, but only from depth 0, and what is inside them is written at depth
    // 1. A body that points to another body therefore ends in the "not listed" line, and objects
    // that point at each other cannot make the walk endless.
    if (pointerDepth == 0 && (std::strcmp(info->typeName, "zkAFBody") == 0 ||
                              std::strcmp(info->typeName, "zkAFTree") == 0 ||
                              std::strcmp(info->typeName, "zkClipModel") == 0 ||
                              IsTypeInfoSubclass(info->typeName, "zkAFConstraint"))) {
        zkStr::snPrintf(newPrefix, sizeof(newPrefix), "%s%s::%s->", prefix, scope, name);
        WriteTypeInfoClass(value, info->typeName, newPrefix, 1);
        return 0;
    }
    WriteValue(name, type, scope, prefix, FormatTemp("<pointer type '%s' not listed>", type), nullptr, 0);
    return -1;
}

// The sink during WriteGameState_f. It needs outputFile to be open, which holds because the sink
// is installed after the file is opened and removed before it is closed.
void WriteGameStateLine(const char* name, const char* /*type*/, const char* scope, const char* prefix,
                        const char* postfix, const char* value, const void* /*valuePtr*/, int /*size*/) {
    // Looks for the marks some C runtimes print for numbers that are not finite, such as "1.#INF"
    // or "1.#QNAN". Each '#' is tried until one matches, and a line warns at most once.
    for (const char* c = std::strchr(value, '#'); c != nullptr; c = std::strchr(c + 1, '#')) {
        if (zkStr::CompareNoCaseN(c + 1, "INF", 3) == 0 || zkStr::CompareNoCaseN(c + 1, "IND", 3) == 0 ||
            zkStr::CompareNoCaseN(c + 1, "NAN", 3) == 0 || zkStr::CompareNoCaseN(c + 1, "QNAN", 4) == 0 ||
            zkStr::CompareNoCaseN(c + 1, "SNAN", 4) == 0) {
            common->Warning("%s%s::%s%s = \"%s\"", prefix, scope, name, postfix, value);
            break;
        }
    }
    // This comes after the check above, so a member that is kept out of the file can still raise
    // the warning.
    if (IsRenderHandleMember(name, scope) || IsRestoreVolatileMember(name, scope, prefix)) {
        return;
    }
    outputFile->WriteFloatString("%s%s::%s%s = \"%s\"\n", prefix, scope, name, postfix, value);
}

// A class and up to five of its members; the slots a row leaves unfilled are null and InTable
// skips them.
struct ScopedMembers {
    const char* scope;
    const char* members[5];
};

// The scope is the class that declares the member, not the class of the object. A row for zkEntity
// therefore covers that member in each class derived from it. Letter case is ignored in both
// names.
bool InTable(const ScopedMembers* table, int count, const char* name, const char* scope) {
    for (int i = 0; i < count; i++) {
        if (zkStr::CompareNoCase(table[i].scope, scope) != 0) {
            continue;
        }
        for (const char* member : table[i].members) {
            if (member != nullptr && zkStr::CompareNoCase(member, name) == 0) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// Reads from "<" to the ">" that closes it and joins the tokens between with single blanks, so "<
// unsigned char >" gives "unsigned char". False means that the text does not start with "<"; input
// that ends before the closing bracket still returns true with what was read.
bool ParseTemplateArgument(zkLexer& lexer, zkStr& out) {
    out = "";
    zkToken token;
    if (!lexer.ReadToken(&token) || token != "<") {
        return false;
    }
    int depth = 1;
    while (depth > 0 && lexer.ReadToken(&token)) {
        if (token == "<") {
            depth++;
        } else if (token == ">") {
            depth--;
        } else {
            if (out.Length() > 0) {
                out += " ";
            }
            out += token.text.c_str();
        }
    }
    return true;
}

// Keeps the two addresses only, so both arrays must outlive their use here, and both must end with
// an entry whose typeName is null.
void SetTypeInfoTables(const TypeInfoClass* classes, const TypeInfoEnum* enums) {
    typeInfoClasses = classes;
    typeInfoEnums = enums;
}

// Puts back the empty tables rather than null, because the lookups read the first entry without a
// test.
void ResetTypeInfoTables() { SetTypeInfoTables(EMPTY_CLASSES, EMPTY_ENUMS); }

// Null switches the output off. WriteGameState_f puts its own sink in for the length of a dump and
// then restores the one set here.
void SetTypeInfoSink(typeInfoSink_t sink) { memberSink = sink; }

// A linear search with an exact, case-sensitive match; the first entry wins when a name occurs
// twice.
const TypeInfoClass* FindTypeInfoClass(const char* name) {
    for (const TypeInfoClass* c = typeInfoClasses; c->typeName != nullptr; c++) {
        if (std::strcmp(c->typeName, name) == 0) {
            return c;
        }
    }
    return nullptr;
}

const TypeInfoEnum* FindTypeInfoEnum(const char* name) {
    for (const TypeInfoEnum* e = typeInfoEnums; e->typeName != nullptr; e++) {
        if (std::strcmp(e->typeName, name) == 0) {
            return e;
        }
    }
    return nullptr;
}

// A class counts as a subclass of itself. The walk ends at the empty super type of a root class. A
// name on the way that has no entry gives a warning and false, so the tables should hold the full
// chain of each class they describe.
bool IsTypeInfoSubclass(const char* typeName, const char* superName) {
    // Each step follows one super-type link; a class chain cannot be longer than the table.
    for (const char* current = typeName; current != nullptr && current[0] != '\0';) {
        if (std::strcmp(current, superName) == 0) {
            return true;
        }
        const TypeInfoClass* info = FindTypeInfoClass(current);
        if (info == nullptr) {
            common->Warning("super class %s not found", current);
            return false;
        }
        if (info->superType == current) {
            return false;
        }
        current = info->superType;
    }
    return false;
}

// The members go by the names this module's classes declare them with, so
// that a description produced from those declarations finds them.
bool IsRenderHandleMember(const char* name, const char* scope) {
    // WriteGameStateLine leaves these out of the file. When such a member is renamed in its class,
    // the row has to follow, or the member shows up in the dump.
    static const ScopedMembers HANDLES[] = {
        {"zkClipModel", {"renderModelHandle"}},
        {"zkFXLocalAction", {"lightDefHandle", "modelDefHandle"}},
        {"zkEntity", {"modelDefHandle"}},
        {"zkLight", {"lightHandle"}},
        {"zkAFEntity_Gibbable", {"gibModelDefHandle"}},
        {"zkAFEntity_SteamPipe", {"steamModelDefHandle"}},
        {"zkItem", {"shellHandle"}},
        {"zkProjectile", {"lightHandle"}},
        {"zkSmokeParticles", {"poolEntityHandle"}},
        {"zkWeapon", {"muzzleFlashHandle", "worldMuzzleFlashHandle", "guiLightHandle", "nozzleGlowHandle"}},
    };
    return InTable(HANDLES, static_cast<int>(std::size(HANDLES)), name, scope);
}

bool IsRestoreVolatileMember(const char* name, const char* scope, const char* prefix) {
    static const ScopedMembers VOLATILE[] = {
        {"zkAnimator", {"forceUpdate", "lastTransformTime", "AFPoseTime", "frameBounds"}},
        {"zkClipModel", {"touchCount"}},
        {"zkEntity", {"numPVSAreas", "renderView"}},
        {"zkBrittleFracture", {"modelChanged"}},
        {"renderEntity_t", {"origin", "axis", "bounds"}},
    };
    // Members that zkPhysics_AF declares are caught by the scope test. This path catches what lies
    // deeper, inside its own members, where the scope is already another class. Only the length of
    // this text is compared, so whatever follows it in the path matches too.
    static const char AF_PHYSICS_PREFIX[] = "zkAFEntity_Base::af.zkAF::physicsObj.zkPhysics_AF";
    if (zkStr::CompareNoCase(scope, "zkPhysics_AF") == 0) {
        return true;
    }
    if (zkStr::CompareNoCaseN(prefix, AF_PHYSICS_PREFIX, static_cast<int>(std::strlen(AF_PHYSICS_PREFIX))) == 0) {
        return true;
    }
    return InTable(VOLATILE, static_cast<int>(std::size(VOLATILE)), name, scope);
}

// Tabs, line ends, vertical tabs and backslashes become two visible characters, so a value stays
// on one line of the dump. The result lives in a shared buffer and must be copied if it is to be
// kept; null is passed through and uses no buffer.
const char* EscapeTypeInfoText(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    char* out = escapeBuffers[escapeIndex];
    escapeIndex = (escapeIndex + 1) % ESCAPE_BUFFERS;
    int length = 0;
    // Leaves room for a two-character escape and the end mark. At length 16381 an escape fills
    // 16381 and 16382, and the end mark takes 16383, the last place. Longer text is cut.
    constexpr int LIMIT = ESCAPE_BUFFER_SIZE - 2;
    for (const char* c = text; *c != '\0' && length < LIMIT; c++) {
        const char* escape = *c == '\t' ? "\\t" : *c == '\n' ? "\\n" : *c == '\v' ? "\\v" : *c == '\r' ? "\\r"
                                                                     : *c == '\\' ? "\\\\" : nullptr;
        if (escape != nullptr) {
            out[length++] = escape[0];
            out[length++] = escape[1];
        } else {
            out[length++] = *c;
        }
    }
    out[length] = '\0';
    return out;
}

// A class without a description writes nothing and gives no warning here.
void WriteTypeInfoClass(const void* object, const char* className, const char* prefix, int pointerDepth) {
    const TypeInfoClass* info = FindTypeInfoClass(className);
    if (info == nullptr) {
        return;
    }
    if (info->superType[0] != '\0') {
        // The super class goes first, so the members come out from the root class down. It gets
        // the same object address, which means that the offsets of each class in a chain have to
        // be counted from that one address.
        WriteTypeInfoClass(object, info->superType, prefix, pointerDepth);
    }
    for (const TypeInfoMember* member = info->members; member->name != nullptr; member++) {
        // Passes the declaring class as the scope, which is what the nested type lookups and the
        // tables of left-out members go by.
        WriteTypeInfoMember(static_cast<const char*>(object) + member->offset, member->name, member->type,
                            info->typeName, prefix, pointerDepth);
    }
}

// Writes one member and returns the bytes it takes up where it is stored, which is how arrays and
// lists find the next element; -1 means that the size is not known and the caller's loop must
// stop. The value is the address of the member, not its content, so a pointer member arrives as
// the address of the pointer.
int WriteTypeInfoMember(const void* value, const char* name, const char* type, const char* scope, const char* prefix,
                        int pointerDepth) {
    const zkStr normalised = NormaliseType(type);
    if (normalised.Length() > 0 && normalised[normalised.Length() - 1] == ']') {
        int open = normalised.Length() - 1;
        while (open > 0 && normalised[open] != '[') {
            open--;
        }
        // For "int [ 4 ]" the text after the bracket is " 4 ]". atoi skips the blank and stops
        // behind the digit, giving 4, and what stands before the bracket is trimmed to "int" as
        // the element type.
        const int count = std::atoi(normalised.c_str() + open + 1);
        zkStr element = normalised.Left(open);
        element.TrimTrailingWhitespace();
        int total = 0;
        const char* data = static_cast<const char*>(value);
        for (int i = 0; i < count; i++) {
            const int size = WriteTypeInfoMember(data, FormatTemp("%s[%d]", name, i), element.c_str(), scope, prefix,
                                                 pointerDepth);
            total += size;
            if (size == -1) {
                break;
            }
            data += size;
        }
        return total;
    }
    zkStr base = normalised;
    int stars = 0;
    while (base.Length() > 0 && base[base.Length() - 1] == '*') {
        // Takes the stars off the end one at a time, with the blank before each: "zkEntity *"
        // leaves "zkEntity" and one star.
        base = base.Left(base.Length() - 1);
        base.TrimTrailingWhitespace();
        stars++;
    }
    for (int i = 0; i < stars; i++) {
        const auto address = reinterpret_cast<uintptr_t>(value);
        // Checked before each load, so that a pointer still holding the fill pattern is reported
        // and not followed.
        if (address == UNINITIALIZED || (value != nullptr && FirstWord(value) == UNINITIALIZED)) {
            common->Warning("%s%s::%s%s references uninitialized memory", prefix, scope, name, "");
            return -1;
        }
        if (value != nullptr) {
            // Replaces the address of the pointer with the pointer stored there, one level for
            // each star. After the loop the value is the address of the object itself, as it is
            // for a member held directly.
            std::memcpy(&value, value, sizeof(value));
        }
        if (value == nullptr) {
            WriteValue(name, type, scope, prefix, "<NULL>", nullptr, 0);
            // A null pointer is an ordinary value and takes up its usual space, so an array of
            // pointers carries on with the next element.
            return POINTER_RESULT;
        }
    }
    zkStr rest;
    const zkStr first = LeadingTypeName(base.c_str(), rest);
    if (first.Length() == 0) {
        WriteValue(name, type, scope, prefix, FormatTemp("<unknown type '%s'>", type), nullptr, 0);
        return -1;
    }
    // The order of the writers decides which one gets a name: built-in types, then the further
    // library types, then described classes, then enums. A described class that bears the name of
    // a built-in type is therefore not used.
    int size = WriteKnownType(value, name, type, scope, prefix, pointerDepth, first, rest);
    if (size == -1 && IsMoreKnownType(first)) {
        size = WriteMoreKnownType(value, name, type, scope, prefix, pointerDepth, first, rest);
        if (size == -1) {
            return -1;
        }
    } else if (size == -1) {
        size = WriteDescribed(value, name, type, scope, prefix, pointerDepth, first.c_str(), stars > 0);
        // Only -2 leads on to the enums. A -1 means that the class was found but its pointer type
        // is not listed, and that line has been written already.
        if (size == -2) {
            size = WriteEnum(value, name, type, scope, prefix, first.c_str());
            if (size == -1) {
                WriteValue(name, type, scope, prefix, FormatTemp("<unknown type '%s'>", type), nullptr, 0);
                return -1;
            }
        } else if (size == -1) {
            return -1;
        }
    }
    // Comes after the line was written, so the value still appears in the dump and the warning is
    // an addition to it.
    if (FirstWord(value) == UNINITIALIZED) {
        common->Warning("%s%s::%s%s uses uninitialized memory", prefix, scope, name, "");
    }
    // What counts for a pointer is its own width and not that of its target: a "zkVec3 *" writes a
    // 12-byte vector but returns 8.
    return stars > 0 ? POINTER_RESULT : size;
}

void ListTypeInfo_f(const zkCmdArgs& args) {
    common->Printf("%-32s : %-32s size (B)\n", "type name", "super type name");
    // Sorts pointers to the entries, so the table keeps its own order.
    std::vector<const TypeInfoClass*> sorted;
    for (const TypeInfoClass* c = typeInfoClasses; c->typeName != nullptr; c++) {
        sorted.push_back(c);
    }
    // With "size" the smallest classes come first, and classes of equal size are in no fixed
    // order. Otherwise the list goes by name without regard to case.
    if (zkStr::CompareNoCase(args.Argv(1), "size") == 0) {
        std::sort(sorted.begin(), sorted.end(), [](const TypeInfoClass* a, const TypeInfoClass* b) {
            return a->size < b->size;
        });
    } else {
        std::sort(sorted.begin(), sorted.end(), [](const TypeInfoClass* a, const TypeInfoClass* b) {
            return zkStr::CompareNoCase(a->typeName, b->typeName) < 0;
        });
    }
    for (const TypeInfoClass* c : sorted) {
        common->Printf("%-32s : %-32s %d\n", c->typeName, c->superType, c->size);
    }
}

void WriteGameState_f(const zkCmdArgs& args) {
    zkStr fileName = args.Argc() >= 2 ? args.Argv(1) : "GameState.txt";
    // The extension is replaced, not kept: "before.txt" is written as "before.gameState.txt", and
    // the default name becomes "GameState.gameState.txt".
    fileName.RemoveExtension();
    fileName += ".gameState.txt";
    outputFile = fileSystem->OpenFileWrite(fileName.c_str(), "fs_savepath");
    if (outputFile == nullptr) {
        common->Warning("couldn't open %s", fileName.c_str());
        return;
    }
    // The sink is changed only once the file is open, so the early return above leaves the
    // previous one in place.
    const typeInfoSink_t previousSink = memberSink;
    memberSink = WriteGameStateLine;
    int count = 0;
    for (int i = 0; i < gameLocal.entitySlotsUsed; i++) {
        // Slots below entitySlotsUsed may be empty. The number written is the slot's, so gaps stay
        // visible in the file, while the count covers just the entities found.
        const zkEntity* ent = gameLocal.entities[i];
        if (ent == nullptr) {
            continue;
        }
        outputFile->WriteFloatString("\nentity %d %s {\n", i, ent->GetClassname());
        // Starts with an empty path at depth 0, the depth that lets WriteDescribed open the listed
        // physics objects. An entity whose class has no description gets an empty block and is
        // still counted.
        WriteTypeInfoClass(ent, ent->GetClassname(), "", 0);
        outputFile->WriteFloatString("}\n");
        count++;
    }
    // The sink goes back before the file is closed, so no line can reach a file that is gone.
    memberSink = previousSink;
    fileSystem->CloseFile(outputFile);
    outputFile = nullptr;
    gameLocal.Printf("%d entities written\n", count);
}

void TestSaveGame_f(const zkCmdArgs& args) {
    if (args.Argc() < 2) {
        gameLocal.Printf("testSaveGame <mapName>\n");
        return;
    }
    zkStr saveName = args.Argv(1);
    // The map name may hold a path, but the save name must be a single one: "game/intro" is loaded
    // as it is and saved as "test_game_intro".
    saveName.ReplaceAll("\\", "_");
    saveName.ReplaceAll("/", "_");
    // The three commands run at once and in this order, as the load needs the save and the save
    // needs the map. If one throws a zkException, the ones after it are skipped and the quit below
    // still runs.
    try {
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, FormatTemp("map %s", args.Argv(1)));
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, FormatTemp("saveGame test_%s", saveName.c_str()));
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, FormatTemp("loadGame test_%s", saveName.c_str()));
    } catch (const zkException&) {
        // The tool ends with "quit" whatever the map, save or load did.
    }
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "quit");
}
