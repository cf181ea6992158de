// Built-in types, type operations, the typed text operations and the opcode table.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "game/script/ScriptConvert.h"
#include "game/script/ScriptOpcodes.h"
#include "game/script/Thread.h"
#include "tests/game/script/ScriptFixture.h"

namespace {

// Sizes are stack and storage slots, not the bare C++ sizes: a float takes 8 bytes, a vector's
// three floats take 16, a string takes 128 and void takes none. Type and definition must point at
// each other, which the last two checks of the loop test from both sides.
TEST(ScriptBuiltInTypes, NamesSizesAndOwnDefinitions) {
    const struct {
        const zkTypeDef* type;
        const zkVarDef* def;
        const char* name;
        int size;
        scriptKind_t kind;
    } cases[] = {
        {&scriptVoidType, &scriptVoidDef, "void", 0, KIND_VOID},
        {&scriptScriptEventType, &scriptScriptEventDef, "scriptevent", 8, KIND_SCRIPTEVENT},
        {&scriptNamespaceType, &scriptNamespaceDef, "namespace", 8, KIND_NAMESPACE},
        {&scriptStringType, &scriptStringDef, "string", 128, KIND_STRING},
        {&scriptFloatType, &scriptFloatDef, "float", 8, KIND_FLOAT},
        {&scriptVectorType, &scriptVectorDef, "vector", 16, KIND_VECTOR},
        {&scriptEntityType, &scriptEntityDef, "entity", 8, KIND_ENTITY},
        {&scriptFieldType, &scriptFieldDef, "field", 8, KIND_FIELD},
        {&scriptFunctionType, &scriptFunctionDef, "function", 8, KIND_FUNCTION},
        {&scriptVirtualFunctionType, &scriptVirtualFunctionDef, "virtual function", 8, KIND_VIRTUALFUNCTION},
        {&scriptPointerType, &scriptPointerDef, "pointer", 8, KIND_POINTER},
        {&scriptObjectType, &scriptObjectDef, "object", 8, KIND_OBJECT},
        {&scriptJumpType, &scriptJumpDef, "<jump>", 8, KIND_JUMP},
        {&scriptArgSizeType, &scriptArgSizeDef, "<argsize>", 8, KIND_ARGSIZE},
        {&scriptBooleanType, &scriptBooleanDef, "boolean", 8, KIND_BOOLEAN},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.type->Name(), c.name);
        EXPECT_EQ(c.type->Size(), c.size) << c.name;
        EXPECT_EQ(c.type->Type(), c.kind) << c.name;
        EXPECT_EQ(c.type->Def(), c.def) << c.name;
        EXPECT_EQ(c.def->typeDef, c.type) << c.name;
    }
    EXPECT_EQ(scriptFunctionType.ReturnType(), &scriptVoidType);
}

TEST(ScriptTypeDef, FieldsGrowAnObjectByTheirSlotSize) {
    // The class is made 40 bytes large on purpose, so that adding a field of its type shows
    // whether the reference or the whole object is counted.
    zkTypeDef other(KIND_OBJECT, nullptr, "other", 40, &scriptObjectType);
    zkTypeDef thing(KIND_OBJECT, nullptr, "thing", 0, &scriptObjectType);
    zkTypeDef floatField(KIND_FIELD, nullptr, "float field", 8, &scriptFloatType);
    zkTypeDef vectorField(KIND_FIELD, nullptr, "vector field", 8, &scriptVectorType);
    zkTypeDef otherField(KIND_FIELD, nullptr, "other field", 8, &other);
    thing.AddField(&floatField, "f");
    EXPECT_EQ(thing.Size(), 8);
    thing.AddField(&vectorField, "v");
    // The object grows by the slot of the field's type, not by the field definition's own size of
    // 8: 8 for the float plus 16 for the vector is 24, and a reference of 8 then makes 32.
    EXPECT_EQ(thing.Size(), 24);
    thing.AddField(&otherField, "o");
    EXPECT_EQ(thing.Size(), 32) << "a class-typed field takes a reference, not the class's size";
    EXPECT_STREQ(thing.GetParmName(2), "o");
}

TEST(ScriptTypeDef, KindSpecificAccessorsRefuseOtherKinds) {
    // A float is neither function, object, field nor pointer, so every accessor in the table has
    // to throw for it.
    zkTypeDef number(KIND_FLOAT, nullptr, "n", 8, nullptr);
    const struct {
        // The lambdas capture nothing and therefore convert to plain function pointers, which lets
        // calls of different shapes share one table.
        void (*call)(zkTypeDef&);
        const char* message;
    } cases[] = {
        {[](zkTypeDef& t) { t.AddFunctionParm(&scriptFloatType, "x"); },
         "zkTypeDef::AddFunctionParm : tried to add parameter on non-function type"},
        {[](zkTypeDef& t) { t.AddField(&scriptFieldType, "x"); },
         "zkTypeDef::AddField : tried to add field to non-object type"},
        {[](zkTypeDef& t) { t.SuperClass(); }, "zkTypeDef::SuperClass : tried to get superclass of a non-object type"},
        {[](zkTypeDef& t) { t.ReturnType(); }, "zkTypeDef::ReturnType: tried to get return type on non-function type"},
        {[](zkTypeDef& t) { t.FieldType(); }, "zkTypeDef::FieldType: tried to get field type on non-field type"},
        {[](zkTypeDef& t) { t.SetFieldType(nullptr); },
         "zkTypeDef::SetFieldType: tried to set return type on non-function type"},
        {[](zkTypeDef& t) { t.PointerType(); }, "zkTypeDef::PointerType: tried to get pointer type on non-pointer"},
        {[](zkTypeDef& t) { t.SetPointerType(nullptr); },
         "zkTypeDef::SetPointerType: tried to set type on non-pointer"},
    };
    for (const auto& c : cases) {
        try {
            c.call(number);
            // Reached only when the call returned normally; without it an accessor that accepts
            // the wrong kind would pass unnoticed.
            ADD_FAILURE() << "no error: " << c.message;
        } catch (const zkCompileError& error) {
            EXPECT_STREQ(error.error, c.message);
        }
    }
}

TEST(ScriptTypeDef, InheritsOnlyForObjectTypes) {
    zkTypeDef base(KIND_OBJECT, nullptr, "base", 0, &scriptObjectType);
    zkTypeDef derived(KIND_OBJECT, nullptr, "derived", 0, &base);
    EXPECT_TRUE(derived.Inherits(&base));
    // The search follows the superclass links upwards, from derived to base to the built-in object
    // type, so it answers true for distant ancestors and false in the other direction.
    EXPECT_TRUE(derived.Inherits(&scriptObjectType));
    EXPECT_FALSE(base.Inherits(&derived));
    EXPECT_FALSE(scriptFloatType.Inherits(&scriptFloatType)) << "not an object type: not even itself";
    // -1 is the answer for a function that fills no slot, which a null function cannot do.
    EXPECT_EQ(base.MethodIndex(nullptr), -1);
}

TEST_F(ScriptTest, AnOverridingMethodKeepsItsSlotAndAnotherSignatureIsAppended) {
    // base has think in slot 0 and other in slot 1, and both derived classes start from a copy of
    // that order. a replaces slot 0 and stays at two slots; b declares think with a parameter,
    // which matches neither slot, and gets slot 2. Code that calls through a slot number of base
    // therefore still reaches the right method in a derived object.
    Compile("object base { void think(); float other(); };\n"
            "object a : base { void think(); };\n"
            "object b : base { void think(float x); };\n"
            "void base::think() {} float base::other() { return 1; }\n"
            "void a::think() {} void b::think(float x) {}\n");
    const zkTypeDef* base = program->FindTypeByName("base");
    const zkTypeDef* a = program->FindTypeByName("a");
    const zkTypeDef* b = program->FindTypeByName("b");
    ASSERT_EQ(a->NumMethods(), 2);
    EXPECT_EQ(a->Method(0)->name, "a::think") << "the inherited slot is replaced in place";
    // A slot that is not overridden holds the very same function, so pointers are compared here
    // rather than names.
    EXPECT_EQ(a->Method(1), base->Method(1));
    ASSERT_EQ(b->NumMethods(), 3);
    EXPECT_EQ(b->Method(0), base->Method(0)) << "another parameter count overrides nothing";
    EXPECT_EQ(b->Method(2)->name, "b::think");
}

// One name may hold several slots, one per signature an ancestor declared:
// an override takes the first slot of its name that it overrides, in slot
// order, and leaves the other slots of the name alone.
TEST_F(ScriptTest, AnOverrideTakesTheFirstSlotOfItsNameThatItOverrides) {
    // The slots build up along the chain: base gives 0 think() and 1 other(), b adds 2 think(x), c
    // adds 3 think(x, y). d then replaces slots 1 and 3, while e replaces slot 0 and adds think2
    // as slot 4. A lookup by name alone would put d's think into slot 0.
    Compile("object base { void think(); float other(); };\n"
            "object b : base { void think(float x); };\n"
            "object c : b { void think(float x, float y); };\n"
            "object d : c { void think(float x, float y); float other(); };\n"
            "object e : c { void think(); void think2(); };\n"
            "object narrow { };\n"
            "object wide : narrow { };\n"
            "object f { void take(narrow n); };\n"
            "object g : f { void take(wide w); };\n"
            "object h : f { void take(narrow n); };\n"
            "void base::think() {} float base::other() { return 1; } void b::think(float x) {}\n"
            "void c::think(float x, float y) {} void d::think(float x, float y) {} float d::other() { return 2; }\n"
            "void e::think() {} void e::think2() {}\n"
            "void f::take(narrow n) {} void g::take(wide w) {} void h::take(narrow n) {}\n");
    const zkTypeDef* c = program->FindTypeByName("c");
    ASSERT_EQ(c->NumMethods(), 4);
    EXPECT_EQ(c->Method(0)->name, "base::think");
    EXPECT_EQ(c->Method(2)->name, "b::think");
    EXPECT_EQ(c->Method(3)->name, "c::think");
    const zkTypeDef* d = program->FindTypeByName("d");
    ASSERT_EQ(d->NumMethods(), 4);
    EXPECT_EQ(d->Method(0)->name, "base::think");
    EXPECT_EQ(d->Method(1)->name, "d::other");
    EXPECT_EQ(d->Method(2)->name, "b::think");
    EXPECT_EQ(d->Method(3)->name, "d::think") << "the slot of its own signature, past two others of the name";
    const zkTypeDef* e = program->FindTypeByName("e");
    ASSERT_EQ(e->NumMethods(), 5);
    EXPECT_EQ(e->Method(0)->name, "e::think");
    EXPECT_EQ(e->Method(2)->name, "b::think");
    EXPECT_EQ(e->Method(3)->name, "c::think");
    EXPECT_EQ(e->Method(4)->name, "e::think2");
    // Another object type of parameter is another signature, even a derived one: a slot of its own.
    const zkTypeDef* g = program->FindTypeByName("g");
    // wide derives from narrow, yet take(wide) does not replace take(narrow): g keeps the
    // inherited slot and adds one. h repeats the exact parameter type and so stays at a single
    // slot.
    ASSERT_EQ(g->NumMethods(), 2);
    EXPECT_EQ(g->Method(0)->name, "f::take");
    EXPECT_EQ(g->Method(1)->name, "g::take");
    const zkTypeDef* h = program->FindTypeByName("h");
    ASSERT_EQ(h->NumMethods(), 1);
    EXPECT_EQ(h->Method(0)->name, "h::take");
    for (const zkTypeDef* type : {c, d, e, g, h}) {
        for (int i = 0; i < type->NumMethods(); i++) {
            // MethodIndex must undo Method for each slot. Several slots share a name here, so an
            // index found by name would return the first of them instead of the right one.
            EXPECT_EQ(type->MethodIndex(type->Method(i)), i) << type->Name() << " slot " << i;
        }
    }
}

// The rows mark the edges of each rule: truth words in any case of letters or a number, but not
// yes; one decimal point and no exponent in a float, with empty text allowed; three components in
// a vector.
TEST(ScriptTypedText, ValidityByType) {
    const struct {
        const zkTypeDef* type;
        const char* text;
        bool valid;
    } cases[] = {
        {&scriptBooleanType, "TRUE", true},  {&scriptBooleanType, "0", true},   {&scriptBooleanType, "yes", false},
        {&scriptFloatType, "-1.5", true},    {&scriptFloatType, "", true},      {&scriptFloatType, "1e3", false},
        {&scriptFloatType, "1.2.3", false},  {&scriptStringType, "", true},     {&scriptVectorType, "0 0 0", true},
        {&scriptVectorType, "10 0 0", true}, {&scriptVectorType, "1 2", false}, {&scriptVectorType, "abcde", false},
        {&scriptVoidType, "x", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.type->IsValidText(c.text), c.valid) << c.type->Name() << " '" << c.text << "'";
    }
}

TEST_F(GameTest, TypedTextPushesFillTheirStackSlots) {
    zkThread thread;
    // Three ways to a boolean: a word, a number and an upper-case word. None goes through
    // IsValidText first, so the pushes have to cope with text by themselves, as the two-component
    // vector below shows.
    scriptBooleanType.PushArgFromText("true", &thread);
    scriptBooleanType.PushArgFromText("257", &thread);
    scriptBooleanType.PushArgFromText("FALSE", &thread);
    scriptVectorType.PushArgFromText("1 2", &thread);
    scriptStringType.PushArgFromText("hi", &thread);
    const uint8_t* pushed = thread.GetInterpreter().Locals();
    // Every push takes the full slot of its type, which puts the values at offsets 0, 8, 16, 24
    // and 40 and ends at 168.
    ASSERT_EQ(thread.GetInterpreter().LocalsUsed(), 8 + 8 + 8 + 16 + 128);
    // The targets start at -1, a value no push should give, so a 0 read later really came from the
    // stack.
    int32_t first = -1;
    int32_t second = -1;
    float vector[3] = {-1, -1, -1};
    std::memcpy(&first, &pushed[0], 4);
    std::memcpy(&second, &pushed[8], 4);
    int32_t third = -1;
    std::memcpy(&third, &pushed[16], 4);
    EXPECT_EQ(third, 0);
    std::memcpy(vector, &pushed[24], 12);
    EXPECT_EQ(first, 1) << "the text IsValidText accepts as true";
    // 257 is 256 + 1, so its low byte is 1.
    EXPECT_EQ(second, 1) << "the low 8 bits of 257";
    EXPECT_EQ(vector[0], 1.0f);
    EXPECT_EQ(vector[1], 2.0f);
    EXPECT_EQ(vector[2], 0.0f) << "a missing component pushes 0";
    EXPECT_STREQ(reinterpret_cast<const char*>(&pushed[40]), "hi");
}

TEST_F(ScriptTest, AssignStringKeeps127Characters) {
    Compile("string s;");
    // The text is longer than the slot on purpose: 127 characters and a terminator fill the 128
    // bytes of a string, and the other 73 characters are dropped.
    Global("s")->AssignString(std::string(200, 'x').c_str(), false);
    EXPECT_EQ(std::string(Global("s")->value.stringPtr), std::string(127, 'x'));
}

TEST_F(ScriptTest, AssignObjectWritesThePointerIntoAGlobalsOwnStorageOnly) {
    Compile("object holder { float f; }; object empty { };\nholder g; empty none; float after;\n"
            "void fn() { holder local; }\n");
    // The pointer is a made-up value that is compared and never followed. It needs more than 32
    // bits, so a store of only four bytes would not compare equal.
    auto* object = reinterpret_cast<zkScriptObject*>(static_cast<uintptr_t>(0x1234567890ull));
    Global("g")->AssignObject(object);
    zkScriptObject* stored = nullptr;
    std::memcpy(&stored, Global("g")->value.bytes, sizeof(stored));
    EXPECT_EQ(stored, object);

    // The class definition is the scope in which its member f is found; the function's definition
    // serves the same way for the local below.
    const zkVarDef* holder = program->FindTypeByName("holder")->Def();
    const struct {
        // In the first two cases the value is an offset and not an address, so a store through it
        // would write to a meaningless place. The third has an address but no storage behind it.
        zkVarDef* def;
        const char* what;
    } refused[] = {
        {program->FindDef(nullptr, "f", holder), "a member holds an offset"},
        {program->FindDef(nullptr, "local", Function("fn").def), "a local holds a stack offset"},
        {Global("none"), "an object of no fields has no room for a pointer"},
    };
    // after is declared right behind the empty object, so a pointer written there despite its size
    // of 0 would be likely to change this float.
    const float afterBefore = GlobalFloat("after");
    for (const auto& r : refused) {
        ASSERT_NE(r.def, nullptr) << r.what;
        EXPECT_THROW(r.def->AssignObject(object), zkCompileError) << r.what;
    }
    EXPECT_EQ(GlobalFloat("after"), afterBefore) << "nothing was written past a global";
}

TEST(ScriptOpcodeTable, RowsKeepTheirNumbersAndLookupsWalkInTableOrder) {
    const struct {
        // Rows are addressed by number, so a row inserted or moved shifts those behind it. The
        // samples are spread over the table to catch that.
        int row;
        const char* name;
        const char* text;
    } rows[] = {
        {0, "RETURN", "<RETURN>"},   {5, "COMP_F", "~"},          {39, "INDIRECT_F", "."},
        {48, "SYSCALL", "."},        {54, "STORE_OBJENT", "="},   {56, "STORE_OBJENT", "="},
        {70, "STOREP_FTOS", "<=>"},  {74, "STOREP_BOOLTOF", "<=>"}, {85, "UOR_F", "|="},
        {93, "INT_F", "int"},        {98, "OBJTHREAD", "<THREAD>"}, {110, "GOTO", "<GOTO>"},
        {115, "OR", "||"},           {120, "BITOR", "|"},         {122, "CONTINUE", "<CONTINUE>"},
    };
    for (const auto& r : rows) {
        EXPECT_STREQ(scriptOpcodes[r.row].name, r.name) << r.row;
        EXPECT_STREQ(scriptOpcodes[r.row].opText, r.text) << r.row;
    }
    // A row with null text closes the table, one past the last opcode.
    EXPECT_EQ(scriptOpcodes[NUM_OPCODES].opText, nullptr);
    // Rows 54 and 56 have the same name and text; the type of the left operand is what tells them
    // apart.
    EXPECT_EQ(scriptOpcodes[54].typeA, &scriptObjectDef);
    EXPECT_EQ(scriptOpcodes[56].typeA, &scriptEntityDef);
    for (int p = 1; p <= TOP_PRIORITY; p++) {
        // FindOpcode takes a text and a priority and returns a row, or -1 when that priority has
        // no such operator. The text ! is found at none of them.
        EXPECT_EQ(FindOpcode("!", p), -1);
        // Several rows carry <=>, among them 70 and 74. The lookup stops at the first it meets,
        // row 70, so the others cannot be reached through the text.
        EXPECT_EQ(FindOpcode("<=>", p), p == 6 ? OP_STOREP_FTOS : -1) << "only the compiler picks these rows";
    }
    EXPECT_EQ(FindOpcode("-", 4), OP_SUB_F);
    EXPECT_EQ(FindOpcode("|=", 6), OP_UOR_F);
    EXPECT_EQ(FindOpcode("|", 3), OP_BITOR);
    EXPECT_EQ(FindOpcode("||", 7), OP_OR);
}

TEST(ScriptConvert, OutOfRangeAndNaNSaturateAndRemaindersNeverTrap) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Converting a float outside the int range is undefined in C++, so the helper has to settle
    // these cases itself: too large gives the largest int, too small the smallest, NaN gives 0.
    EXPECT_EQ(ScriptFloatToInt(1e20f), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(ScriptFloatToInt(-1e20f), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(ScriptFloatToInt(nan), 0);
    // The fraction is cut off towards zero, so -2.9 becomes -2 and not -3.
    EXPECT_EQ(ScriptFloatToInt(-2.9f), -2);
    // Both operands become ints first, so 0.5 turns into a divisor of 0, which an integer division
    // cannot take. The answer is 0 instead.
    EXPECT_EQ(ScriptIntRemainder(7, 0.5f), 0) << "a divisor truncating to 0";
    // The smallest int divided by -1 does not fit an int and can trap on common processors,
    // although the remainder is plainly 0.
    EXPECT_EQ(ScriptIntRemainder(-2147483648.0f, -1), 0);
    // The remainder takes the sign of the dividend, as in C++: -7 is -2 times 3, minus 1.
    EXPECT_EQ(ScriptIntRemainder(-7, 3), -1);
}

}  // namespace
