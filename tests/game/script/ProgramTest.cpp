// The program store: its start-up state and limits, definition storage and
// visibility, start-up and restart, lookups for the game, the save section
// with its checksum, and the listing.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "game/GameCVars.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/ScriptOpcodes.h"
#include "game/entity/Entity.h"
#include "tests/game/script/GeneratedScript.h"
#include "tests/game/script/ScriptFixture.h"

namespace {

// Statement 0 is a return with no operand, present before anything is compiled. The return slot is
// typed as a vector and sys as void, and both exist at this point too.
TEST_F(ScriptTest, PrepareCompileLeavesTheReturnStatementAndTheSharedSlots) {
    EXPECT_EQ(program->NumStatements(), 1);
    EXPECT_EQ(program->GetStatement(0).opcode, OP_RETURN);
    EXPECT_EQ(program->GetStatement(0).a, nullptr);
    // The 152 bytes counted here are the same 152 that GlobalMemoryMayBeFilledExactly subtracts
    // from SCRIPT_GLOBAL_BYTES, so a change to the shared slots has to be made in both tests.
    EXPECT_EQ(program->GlobalBytes(), 152);
    EXPECT_EQ(program->GetReturnDef()->typeDef, &scriptVectorType);
    EXPECT_EQ(program->GetSysDef()->typeDef, &scriptVoidType);
    Compile(Main(""));
    // Index 0 belongs to the shared return, so a compiled body may begin at 1 at the earliest; a 0
    // here would mean main overlaps it.
    EXPECT_GE(Function("main").firstStatement, 1);
}

// One definition serves as owner for each function, since the test is about counts and not about
// names.
TEST_F(ScriptTest, TheFunctionAndStatementLimitsAreExact) {
    zkVarDef* def = program->NewDef(&scriptFloatType, "f", &scriptNamespaceDef, false);
    // This loop starts at zero because preparation leaves no function behind. If it left one, a
    // call inside the loop would throw before the limit was reached.
    for (int i = 0; i < SCRIPT_FUNCTION_LIMIT; i++) {
        program->NewFunction(def);
    }
    EXPECT_THROW(program->NewFunction(def), zkCompileError);
    // The shared return already counts against the limit, so filling starts at NumStatements().
    // With 1 statement present and a limit of 113050, the loop adds 113049.
    for (int i = program->NumStatements(); i < SCRIPT_STATEMENT_LIMIT; i++) {
        program->NewStatement();
    }
    // A try block is used instead of EXPECT_THROW so that the message can be compared as well. The
    // number in it must follow SCRIPT_STATEMENT_LIMIT.
    try {
        program->NewStatement();
        ADD_FAILURE() << "statement 113051 was given";
    } catch (const zkCompileError& error) {
        EXPECT_STREQ(error.error, "Exceeded maximum allowed number of statements (113050)");
    }
}

TEST_F(ScriptTest, GlobalMemoryMayBeFilledExactly) {
    // An object type can be given any size, so one definition can take all that is left: 530840 -
    // 152 = 530688 bytes. Ending exactly at the limit must be accepted.
    zkTypeDef* rest = program->NewType(KIND_OBJECT, nullptr, "rest", SCRIPT_GLOBAL_BYTES - 152, &scriptObjectType);
    program->NewDef(rest, "all", &scriptNamespaceDef, false);
    EXPECT_EQ(program->GlobalBytes(), SCRIPT_GLOBAL_BYTES);
    try {
        // No byte is left by now, so even a single float has to be refused.
        program->NewDef(&scriptFloatType, "more", &scriptNamespaceDef, false);
        ADD_FAILURE() << "global memory overflowed";
    } catch (const zkCompileError& error) {
        EXPECT_STREQ(error.error, "Exceeded global memory size (530840 bytes)");
    }
}

TEST_F(ScriptTest, VectorsTakeTwentyFourBytesAndTheirComponentsSitFourApart) {
    Compile("vector g; object thing { float a; vector v; };\nvoid f() { float before; vector v; }\n");
    // The float local takes 8 bytes of the frame, not 4, so the vector starts at 8 and the frame
    // ends at 32.
    EXPECT_EQ(Function("f").frameSize, 8 + 24);
    const zkVarDef* fDef = Function("f").def;
    // Each component is a definition of its own, named after the vector with _x, _y or _z, and is
    // looked up in the same scope as the vector.
    const zkVarDef* x = program->FindDef(nullptr, "v_x", fDef);
    EXPECT_EQ(x->value.offset, 8);
    // The z component is the third float: 8 + 2 * 4 = 16.
    EXPECT_EQ(program->FindDef(nullptr, "v_z", fDef)->value.offset, 16);
    // Globals hold a real address in value.bytes, while locals and object members hold an offset,
    // which is why this line compares pointers and the others compare numbers.
    EXPECT_EQ(Global("g_y")->value.bytes, Global("g")->value.bytes + 4);
    const zkVarDef* thing = program->FindTypeByName("thing")->Def();
    // Object members are found through the type's own definition as scope, and their type is a
    // field type, not plain float.
    const zkVarDef* member = program->FindDef(nullptr, "v_y", thing);
    EXPECT_STREQ(member->typeDef->Name(), "float field");
    EXPECT_EQ(member->value.offset, 8 + 4);
    // The vector starts at 8 and the object ends at 24, so it adds 16 bytes to an object, against
    // the 24 it takes in a frame.
    EXPECT_EQ(program->FindTypeByName("thing")->Size(), 24);
}

TEST_F(ScriptTest, TheNearestAndThenNewestDefinitionIsVisible) {
    // Three definitions share the name x: the namespace's, the parameter's and the global one,
    // which is compiled last. Newest alone would give the global everywhere, so nearness has to be
    // weighed first.
    Compile("namespace n { float x = 1; float f(float x) { return x; } }\nfloat x = 3;\n");
    const zkVarDef* space = Global("n");
    EXPECT_EQ(*program->FindDef(nullptr, "x", space)->value.floatPtr, 1.0f);
    const zkVarDef* f = program->FindFunction("n::f")->def;
    EXPECT_EQ(program->FindDef(nullptr, "x", f)->state, DEF_STACK) << "the function's own parameter wins";
    // Seen from the global scope, the x inside n stays hidden although it has the same name.
    EXPECT_EQ(GlobalFloat("x"), 3.0f);
    // NewDef adds a second x to the same scope directly, without going through a script. At equal
    // distance the newer definition is the one found.
    zkVarDef* newer = program->NewDef(&scriptFloatType, "x", &scriptNamespaceDef, false);
    EXPECT_EQ(Global("x"), newer);
}

// The walk the lookup replaces: newest first over every definition of the
// name, the one in the scope itself at once, otherwise the nearest enclosing
// namespace's newest; definitions of other functions and objects are unseen.
const zkVarDef* VisibleByWalk(const zkProgram& program, const char* name, const zkVarDef* scope) {
    const zkVarDef* best = nullptr;
    // Distance 1 is the scope itself and each enclosing scope adds one; 0 in the loop below means
    // the definition cannot be seen from here.
    int bestDistance = 0;
    for (const zkVarDef* def = program.FirstDefNamed(name); def != nullptr; def = def->next) {
        int distance = 0;
        if (def->scope != nullptr && def->scope->typeDef != nullptr && def->scope->Kind() == KIND_NAMESPACE) {
            // Counts the steps outward from scope to the namespace that holds the definition. For
            // ga seen from f2, which lies in a::b, the walk passes f2 (1), b (2) and a (3), so the
            // distance is 3. A namespace that does not enclose scope is not met and leaves 0.
            int step = 1;
            for (const zkVarDef* walk = scope; walk != nullptr; walk = walk->scope, step++) {
                if (walk == def->scope) {
                    distance = step;
                    break;
                }
            }
        } else if (def->scope != nullptr && def->scope == scope) {
            // What a function or object holds is seen from that very scope and from nowhere
            // further in or out.
            distance = 1;
        }
        // The comparison is strict because the list runs newest first: at equal distance the
        // definition met earlier, the newer one, must be kept.
        if (distance != 0 && (best == nullptr || distance < bestDistance)) {
            best = def;
            bestDistance = distance;
        }
    }
    return best;
}

TEST_F(ScriptTest, EveryLookupFindsWhatTheWalkOverAllSameNamedDefinitionsFinds) {
    // Many functions share local names (a name visible from a scope may not
    // be declared again there), inside and outside nested namespaces that
    // hold globals of their own.
    std::string source = "float g;\nnamespace a { float ga; namespace b { float gb; } }\n";
    // The remainder of f by 3 picks the place: 0 gives a global function with i, count and its own
    // local, 1 a function in a with count alone, 2 a function in a::b with i as parameter. So own6
    // lives in a global function and own8 in a nested one.
    for (int f = 0; f < 60; f++) {
        const std::string body = "float i; float count; float own" + std::to_string(f) + ";";
        const std::string name = "f" + std::to_string(f);
        if (f % 3 == 0) {
            source += "void " + name + "() { " + body + " }\n";
        } else if (f % 3 == 1) {
            source += "namespace a { void " + name + "() { float count; } }\n";
        } else {
            source += "namespace a { namespace b { void " + name + "(float i) { float count; float own" +
                      std::to_string(f) + "; } } }\n";
        }
    }
    Compile(source);
    // The global namespace is put in by hand, then each function and namespace definition is
    // added, so lookups start from inside and outside every nesting level.
    std::vector<const zkVarDef*> scopes = {&scriptNamespaceDef};
    for (int index = 0; index < program->NumDefs(); index++) {
        const zkVarDef* def = program->GetDef(index);
        if (def->typeDef != nullptr && (def->Kind() == KIND_FUNCTION || def->Kind() == KIND_NAMESPACE)) {
            scopes.push_back(def);
        }
    }
    int found = 0;
    // The names cover locals shared by many functions, locals of a single function, globals at
    // each depth, a function, a namespace and a name that does not exist, for which both sides
    // must give null.
    for (const char* name : {"i", "count", "own6", "own8", "g", "ga", "gb", "f3", "b", "missing"}) {
        for (const zkVarDef* scope : scopes) {
            const zkVarDef* expected = VisibleByWalk(*program, name, scope);
            EXPECT_EQ(program->FindDef(nullptr, name, scope), expected) << name << " from " << scope->Name();
            found += expected != nullptr ? 1 : 0;
        }
    }
    // Guards against a pass in which both sides find nothing. From the 60 functions alone, g, f3
    // and count are found 60 times each and i 40 times, which makes 220.
    EXPECT_GT(found, 200) << "the table must hold lookups that find something";
}

TEST_F(ScriptTest, FindFunctionByScopedName) {
    Compile("namespace outer { namespace inner { void f() { } } }\nobject thing { void think(); };\n"
            "void thing::think() { }\n");
    EXPECT_EQ(program->FindFunction("outer::inner::f")->name, "outer::inner::f");
    EXPECT_NE(program->FindFunction("thing::think"), nullptr);
    EXPECT_EQ(program->FindFunction("nowhere::f"), nullptr);
    EXPECT_EQ(program->FindFunction("activate"), nullptr) << "events are never returned";
    // Given a type, the lookup takes the bare method name, and the function it returns still
    // carries the scoped one.
    EXPECT_EQ(program->FindFunction("think", program->FindTypeByName("thing"))->name, "thing::think");
}

TEST_F(ScriptTest, SetEntityWritesOnlyNamesScriptsMention) {
    // Mentioning $door in a script is what creates the global definition that SetEntity later
    // fills.
    Compile(Main("$door.remove();"));
    zkEntity door;
    door.entityNumber = 41;
    program->SetEntity("door", &door);
    // The slot holds the entity number plus one, 41 + 1 = 42, so that 0 can stand for no entity
    // and entity number 0 stays distinct from it.
    EXPECT_EQ(*Global("$door")->value.intPtr, 42);
    program->SetEntity("door", nullptr);
    EXPECT_EQ(*Global("$door")->value.intPtr, 0);
    const int defs = program->NumDefs();
    // A name that no script mentions is passed over; creating a definition for it would make the
    // count grow.
    program->SetEntity("unmentioned", &door);
    EXPECT_EQ(program->NumDefs(), defs);
}

// Gives each test a program whose start-up state comes from a main script. The two map scripts are
// put in the file system but left for the tests to compile. Map a writes the main script's level
// and map b calls sys, so each depends on something that has to survive a restart.
class ProgramLifeTest : public ScriptTest {
protected:
    void SetUp() override {
        // An override replaces the base SetUp, so it must be called explicitly, and first, before
        // program is used below.
        ScriptTest::SetUp();
        TestHost().fileSystem.AddFile("script/main.script", "float level = 4;\nvoid start() { }\n");
        TestHost().fileSystem.AddFile("maps/a.script", "float a_value = 1;\nvoid map_a() { level = 5; }\n");
        TestHost().fileSystem.AddFile("maps/b.script", "void map_b() { sys.println(\"b\"); }\n");
        // Comes after the files are added, because Init compiles the main script from the file
        // system.
        program->Init("script/main.script");
    }

    std::string Saved() const {
        zkFile_Memory file("save");
        {
            // The save object lives in its own block and is closed there, so writing has ended
            // before the bytes are copied out.
            zkSaveGame savefile(&file);
            program->Save(&savefile);
            savefile.Close();
        }
        // The length is passed along because the save is binary: a copy that stopped at the first
        // zero byte would lose most of it.
        return std::string(file.GetDataPtr(), file.Length());
    }
    // Hands back the result of Restore: false stands for a checksum that does not match, while
    // malformed data throws, so callers test the two differently.
    bool Restored(const std::string& bytes) {
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        zkRestoreGame in(&file);
        return program->Restore(&in);
    }
    // Copies the four bytes in the machine's own order. These helpers build the expected and the
    // malformed saves by hand.
    static std::string Int(int value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
    // A string is stored as its length followed by its characters, without a terminator.
    static std::string Str(const std::string& text) { return Int(static_cast<int>(text.size())) + text; }
};

TEST_F(ProgramLifeTest, MapScriptsAndAConsoleLineAreDroppedByRestart) {
    // Both values are taken before any map script is compiled, as the state Restart has to bring
    // back.
    const int startupFunctions = program->NumFunctions();
    const uint32_t startupChecksum = program->ComputeChecksum();
    program->CompileFile("maps/a.script");
    program->CompileFile("maps/b.script");
    // The console line calls map_a, so it can compile only after maps/a.script has.
    ASSERT_TRUE(program->CompileSource("console", "void ConsoleFunction_0() { map_a(); }", true));
    EXPECT_NE(program->FindFunction("map_b"), nullptr);
    EXPECT_NE(program->FindFunction("ConsoleFunction_0"), nullptr);
    *Global("level")->value.floatPtr = 9;

    program->Restart();
    EXPECT_EQ(program->FindFunction("map_a"), nullptr);
    EXPECT_EQ(program->FindFunction("ConsoleFunction_0"), nullptr);
    EXPECT_NE(program->FindFunction("start"), nullptr);
    EXPECT_EQ(program->NumFunctions(), startupFunctions);
    EXPECT_EQ(GlobalFloat("level"), 4.0f) << "start-up globals come back";
    EXPECT_EQ(Global("a_value"), nullptr);
    EXPECT_EQ(program->ComputeChecksum(), startupChecksum);
    program->CompileFile("maps/a.script");
    EXPECT_NE(program->FindFunction("map_a"), nullptr) << "a map compiles again after a restart";
}

// A main script that fails to compile (a script reload, say) must leave the
// built-in definitions to the next map's restart.
TEST_F(ProgramLifeTest, AMainScriptThatFailsToCompileLeavesTheBuiltInsToTheNextRestart) {
    // The definition of half comes before the error, so the failed compile leaves something behind
    // for the restart to remove.
    TestHost().fileSystem.AddFile("script/broken.script", "float half = 1;\nvoid start() { nonsense; }\n");
    EXPECT_THROW(program->Init("script/broken.script"), zkException);
    // Read after the failed Init, so the comparison below covers Restart alone: it must keep the
    // very same definition, not build an equal one.
    const zkVarDef* sys = program->GetSysDef();
    program->Restart();
    EXPECT_EQ(Global("half"), nullptr) << "what the failed compile left is gone";
    EXPECT_EQ(program->GetSysDef(), sys);
    EXPECT_EQ(Global("sys"), sys);
    EXPECT_EQ(program->NumStatements(), 1) << "only the shared return statement stays";
    program->CompileFile("maps/b.script");
    EXPECT_NE(program->FindFunction("map_b"), nullptr) << "a map script still reaches sys";
    // A second round shows that Restart does not use up the state it returns to.
    program->Restart();
    EXPECT_EQ(program->FindFunction("map_b"), nullptr);
    program->CompileFile("maps/b.script");
    EXPECT_NE(program->FindFunction("map_b"), nullptr) << "and again after the next restart";
}

TEST_F(ProgramLifeTest, ASaveWithoutMapScriptsHoldsOnlyChangedStartupBytes) {
    // The save names each changed byte by its position from the start of the globals.
    const int offset = static_cast<int>(Global("level")->value.bytes - program->Globals());
    *Global("level")->value.floatPtr = 5;
    const float five = 5.0f;
    std::string changed;
    // Works out the changed bytes one at a time. As little-endian floats, 4 is 00 00 80 40 and 5
    // is 00 00 A0 40, so only i = 2 differs and changed becomes the index offset + 2 followed by
    // the byte A0.
    for (int i = 0; i < 4; i++) {
        const unsigned char now = reinterpret_cast<const unsigned char*>(&five)[i];
        const float four = 4.0f;
        if (now != reinterpret_cast<const unsigned char*>(&four)[i]) {
            changed += Int(offset + i) + static_cast<char>(now);
        }
    }
    const uint32_t checksum = program->ComputeChecksum();
    // The layout is the number of map scripts, the index and byte pairs, -1 to end them, the size
    // of the globals and the checksum.
    EXPECT_EQ(Saved(), Int(0) + changed + Int(-1) + Int(program->GlobalBytes()) +
                           Int(static_cast<int>(checksum)));
    *Global("level")->value.floatPtr = 4;
    // The checksum taken while level was 5 is expected again here, so it must not depend on the
    // values of globals.
    EXPECT_EQ(Saved(), Int(0) + Int(-1) + Int(program->GlobalBytes()) + Int(static_cast<int>(checksum)))
        << "a byte changed back is not written";
}

TEST_F(ProgramLifeTest, ARestoreRecompilesTheMapScriptsAndComparesTheChecksum) {
    program->CompileFile("maps/a.script");
    *Global("a_value")->value.floatPtr = 7;
    *Global("level")->value.floatPtr = 6;
    const std::string saved = Saved();
    // Drops the map script, so that Restore has to compile it again from the path in the save
    // before it can fill a_value.
    program->Restart();
    ASSERT_TRUE(Restored(saved));
    EXPECT_EQ(GlobalFloat("a_value"), 7.0f);
    EXPECT_EQ(GlobalFloat("level"), 6.0f);

    program->Restart();
    // Replaces the file with the same declarations one line lower. Restore answers this with false
    // and does not throw.
    TestHost().fileSystem.AddFile("maps/a.script", "// a comment that moves the lines\nfloat a_value = 1;\n"
                                                    "void map_a() { level = 5; }\n");
    EXPECT_FALSE(Restored(saved)) << "a script whose lines moved is another script";
}

// A restore writes the global bytes after the start-up image, constants of
// map scripts included; the restart must still forget those constants.
TEST_F(ProgramLifeTest, AConstantRewrittenByARestoreIsStillForgottenByRestart) {
    program->CompileFile("maps/a.script");
    constantValue_t five{};
    five.floatValue = 5;
    // The statement level = 5 in map_a is what brings this constant into the program.
    zkVarDef* constant = program->FindConstant(&scriptFloatType, five, "");
    ASSERT_NE(constant, nullptr);
    *constant->value.floatPtr = 6;
    // The constant was filed under 5 and now holds 6. Looking for its entry by the present value
    // would miss it and leave the entry for 5 pointing at dropped storage.
    program->Restart();
    EXPECT_EQ(program->FindConstant(&scriptFloatType, five, ""), nullptr);
    program->CompileFile("maps/a.script");
    EXPECT_NE(program->FindConstant(&scriptFloatType, five, ""), nullptr);
}

TEST_F(ProgramLifeTest, ARestoredStringGlobalEndsInsideItsOwnStorage) {
    TestHost().fileSystem.AddFile("maps/text.script",
                                  "string greeting = \"hi\";\nstring after = \"more\";\n");
    program->CompileFile("maps/text.script");
    // Only a save can fill a string to its last byte, the terminator's place.
    std::memset(Global("greeting")->value.stringPtr, 'x', SCRIPT_STRING_BYTES);
    const std::string saved = Saved();
    program->Restart();
    ASSERT_TRUE(Restored(saved));
    const char* greeting = Global("greeting")->value.stringPtr;
    // Without a terminator strnlen would run to its bound and return SCRIPT_STRING_BYTES; one less
    // shows that the last byte was set back to zero.
    EXPECT_EQ(strnlen(greeting, SCRIPT_STRING_BYTES), static_cast<size_t>(SCRIPT_STRING_CHARS));
    // The neighbouring string has to come through unchanged when greeting is terminated.
    EXPECT_STREQ(Global("after")->value.stringPtr, "more");
}

TEST_F(ProgramLifeTest, AHostileSaveCannotWriteOutsideTheGlobalsOrChooseWhatCompiles) {
    // A checksum of 0 cannot be what throws, since a mismatch only returns false; each exception
    // must come from the field named beside the case. In the first case SCRIPT_GLOBAL_BYTES is one
    // past the last index, but as a size it is still allowed, so the second case adds 1.
    const std::string tail = Int(program->GlobalBytes()) + Int(0);
    const struct {
        std::string bytes;
        const char* reason;
    } hostile[] = {
        {Int(0) + Int(SCRIPT_GLOBAL_BYTES) + "x" + Int(-1) + tail, "a byte index beyond the globals"},
        {Int(0) + Int(-1) + Int(SCRIPT_GLOBAL_BYTES + 1) + Int(0), "a global size beyond the globals"},
        {Int(1) + Str("../outside.script") + Int(-1) + tail, "a path leaving the tree"},
        {Int(1) + Str("/etc/passwd") + Int(-1) + tail, "an absolute path"},
        {Int(1) + Str("maps/a.txt") + Int(-1) + tail, "not a script"},
        {Int(1) + Str("def/a.script") + Int(-1) + tail, "outside script/ and maps/"},
        {Int(1) + Str("maps/./a.script") + Int(-1) + tail, "a '.' component"},
        {Int(1 << 30) + Int(-1) + tail, "a file count the stream cannot hold"},
    };
    for (const auto& h : hostile) {
        EXPECT_THROW(Restored(h.bytes), zkException) << h.reason;
    }
}

TEST_F(ScriptTest, TheListingDescribesEveryOperand) {
    Compile("float g;\nvoid f() {\n  string s = \"a\\nb\\x07\";\n  g = 2;\n  while (g) { g = '1 2 3' * '1 0 0'; }\n"
            "  sys.println(s);\n}\n");
    const std::string listing = Listing();
    // The single string local accounts for all 128 bytes of the frame.
    EXPECT_NE(listing.find("\r\nfunction f() 128 stack used, 0 parms, 128 locals {\r\n"), std::string::npos)
        << listing;
    // Control characters are written back as escapes, so a newline inside a constant cannot break
    // the listing's line.
    EXPECT_NE(listing.find("STORE_S\t\ta: const string \"a\\nb\\x07\"\tb: string stack[0]\r\n"), std::string::npos)
        << listing;
    EXPECT_NE(listing.find("STORE_F\t\ta: const float 2.000000\tb: float global["), std::string::npos) << listing;
    EXPECT_NE(listing.find("IFNOT\t\ta: float global["), std::string::npos);
    EXPECT_NE(listing.find("\tb: const address "), std::string::npos);
    // The 128 is the size in bytes of the arguments, here one string.
    EXPECT_NE(listing.find("SYSCALL\t\ta: const event println\tb: const args 128\r\n"), std::string::npos)
        << listing;
    // The string declaration stands on the third line of the source, and its statement is listed
    // under that position.
    EXPECT_NE(listing.find("script/test.script(3):\t"), std::string::npos);
    EXPECT_EQ(listing.find("function println"), std::string::npos) << "events have no body to list";
    EXPECT_EQ(listing.find("\n", listing.find("\r\n") + 2) - 1, listing.find("\r\n", listing.find("\r\n") + 2))
        << "every line ends with CR LF";
}

TEST_F(ScriptTest, AJumpIsListedWithItsTarget) {
    Compile(Main(""));
    scriptStatement_t* jump = program->NewStatement();
    *jump = scriptStatement_t{};
    jump->opcode = OP_GOTO;
    constantValue_t offset{};
    // Jump operands are relative to the jump itself, so -1 aims at the statement just before it.
    offset.intValue = -1;
    jump->a = program->NewConstant(&scriptJumpType, offset, "");
    // Main is the last function compiled, so the added statement directly follows its body.
    // NewStatement does not extend a function, and without the larger count the listing would end
    // before the jump.
    scriptFunction_t& main = program->GetFunction(program->NumFunctions() - 1);
    main.statementCount++;
    const int at = program->NumStatements() - 1;
    // The listing shows the absolute target: for a jump at index at with offset -1, that is at -
    // 1, followed by the target's place in the source.
    EXPECT_NE(Listing().find("GOTO\t\ta: const address " + std::to_string(at - 1) + " [script/test.script("),
              std::string::npos);
}

TEST_F(ScriptTest, AnUnopenableListingWarns) {
    TestHost().fileSystem.refuseWrites = true;
    Compile(Main(""));
    // A listing that cannot be opened costs only a warning; an exception here would fail the test,
    // as nothing catches it.
    program->WriteDisassembly();
    TestHost().fileSystem.refuseWrites = false;
    EXPECT_NE(TestHost().common.Output().find("couldn't open script/disasm.txt for writing"), std::string::npos);
}

TEST_F(ScriptTest, CompileFileWritesTheListingWhenAsked) {
    TestHost().fileSystem.AddFile("maps/x.script", "void x() { }\n");
    // Removes any earlier listing, so the text found below must come from this CompileFile.
    TestHost().fileSystem.RemoveFile("script/disasm.txt");
    const ScopedCVarValue disasm(g_disasm, 1);
    program->CompileFile("maps/x.script");
    EXPECT_NE(TestHost().fileSystem.Contents("script/disasm.txt").find("function x()"), std::string::npos);
}

TEST_F(ScriptTest, AMissingDefinitionsScriptFailsTheCompile) {
    // The text compiled below is valid by itself, so the exception can come only from the
    // definitions script that is gone.
    TestHost().fileSystem.RemoveFile("script/tolm_defs.script");
    EXPECT_THROW(program->CompileSource("console", "void f() { }", true), zkException);
}

// The constant index answers what the newest-first walk over every
// "<IMMEDIATE>" definition would, and compiling the same text twice gives
// the same listing and checksum.
TEST_F(ScriptTest, TheConstantIndexAnswersAsTheWalkWouldOnAGeneratedScript) {
    const std::string text = generated::Script(200);
    Compile(text);
    const std::string listing = Listing();
    const uint32_t checksum = program->ComputeChecksum();
    int constants = 0;
    for (int i = 0; i < program->NumDefs(); i++) {
        const zkVarDef* def = program->GetDef(i);
        if (std::strcmp(def->Name(), "<IMMEDIATE>") != 0 || def->Kind() != KIND_FLOAT) {
            continue;
        }
        constants++;
        const zkVarDef* walked = nullptr;
        // Stops at the first match, which is the newest. It meets def itself at the latest, so
        // walked is not expected to stay null.
        for (const zkVarDef* d = program->FirstDefNamed("<IMMEDIATE>"); d != nullptr && walked == nullptr; d = d->next) {
            if (d->typeDef == def->typeDef && *d->value.floatPtr == *def->value.floatPtr) {
                walked = d;
            }
        }
        // The value is cleared first, so that no stray bytes take part in the lookup.
        constantValue_t value{};
        value.floatValue = *def->value.floatPtr;
        ASSERT_EQ(program->FindConstant(&scriptFloatType, value, ""), walked) << value.floatValue;
    }
    // These floors keep the loop above from passing on a handful of constants: 200 * 50 asks for
    // at least 10000 statements in all.
    EXPECT_GE(constants, 200 * 2 * generated::BLOCKS);
    EXPECT_GE(program->NumStatements(), 200 * 50);

    // Brings the program back to its state before the first compile; otherwise the second would
    // add to what is already there and could not give an equal listing.
    program->PrepareCompile();
    Compile(text);
    EXPECT_EQ(Listing(), listing);
    EXPECT_EQ(program->ComputeChecksum(), checksum);
}

}  // namespace
