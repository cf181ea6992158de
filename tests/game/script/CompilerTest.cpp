// The compiler: error texts with their positions, the statements emitted
// (the listing's opcodes are the oracle), folding, and its depth limits.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "baselib/core/Lib.h"
#include "framework/FileSystem.h"
#include "game/script/ScriptOpcodes.h"
#include "tests/game/script/ScriptFixture.h"
#include "tests/support/TestHost.h"

namespace {

// Builds the full error line for the main test text, newline included, because most callers
// compare the whole output. Errors inside included files are spelled out in their own tests, as
// they name another file.
std::string At(int line, const std::string& message) {
    return "Error: file script/test.script, line " + std::to_string(line) + ": " + message + "\n";
}

// The messages are compared whole, down to spelling and double spaces, so a change of wording in
// the compiler has to be made here as well. The texts hold no line break, which is why the
// expected line is 1 throughout.
TEST_F(ScriptTest, OneLineScriptsReportTheirErrorWithItsPosition) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"float x = 1; float x;", "x redeclared"},
        {"float x; vector x;", "Type mismatch on redeclaration of x"},
        {"boolean b = 1;", "wrong immediate type for 'b'"},
        {"vector v = -'1 2 3';", "wrong immediate type for '-' on variable 'v'"},
        {"void f() { float y = 1 / 0; }", "Divide by zero"},
        {"void f() { break; }", "cannot break outside of a loop"},
        {"void f() { continue; }", "cannot contine outside of a loop"},
        {"void f() { return 1; }", "type mismatch for return value"},
        {"float f() { return; }", "expecting return value"},
        {"void f() { thread 1; }", "Invalid thread call"},
        {"void f() { thread sys.print(\"x\"); }", "Cannot call built-in functions as a thread"},
        {"void f() { x = 1; }", "ParseValue():: Unknown value \"x\""},
        {"object a { float x; }; object a { };", "'a' : redefinition; different basic types"},
        {"object a : float { };", "Objects may only inherit from objects."},
        {"object a : nothing { };", "\"nothing\" is not a type"},
        {"scriptEvent float remove();", "Return type doesn't match internal return type 'void'"},
        {"scriptEvent void activate();",
         "Too few parameters for event definition.  Internal definition has 1 parameters."},
        {"scriptEvent void activate(float x);",
         "The type of parm 1 ('x') does not match the internal type 'entity' in definition of 'activate' event."},
        {"scriptEvent void nosuch();", "Unknown event 'nosuch'"},
        {"void f() { sys.activate($x); }", "\"activate\" is not callable as a 'sys' function"},
        {"void f() { remove(); }", "Built-in functions cannot be called without an object"},
        {"object o { void m(); }; void o::m() { thread remove(); }", "Built-in functions cannot be called as threads"},
        {"object o { void m(); }; void o::m() { nothing = 1; }", "LookupDef():: Unknown value \"nothing\""},
        {"void f() { float s = \"a\" + 1; }", "bad initialization for 's'"},
        {"void f() { vector v = '1 2'; }", "Couldn't read vector. '1 2' is not in the form of 'x y z'"},
        {"void f() { vector v = '1 - x'; }", "expected a number following '-' but found 'x' in vector '1 - x'"},
        {"void f() { f(1); }", "too many parameters"},
        {"void g(float a) {} void f() { g(); }", "too few parameters for function 'g'"},
        {"void f() { string s; s++; }", "type mismatch for '++'"},
        {"void f() { float x = ~\"a\"; }", "type mismatch for ~"},
        {"void f() { int(\"a\"); }", "type mismatch for int()"},
        {"void f() { void g() {} }", "Functions may not be defined within other functions"},
        {"object o { void m(); }; void t() { float r1 = 1; void o::m() { float r2 = 2; } }",
         "Functions may not be defined within other functions"},
        {"void f() { float x; x = x [ 1; }", "expected ';', found '['"},
        {"namespace n { float x; } void f() { n::y = 1; }", "Unknown value \"n::y\""},
        {"void f() { namespace n { } }", "A namespace may only be defined globally, or within another namespace"},
        {"namespace n { scriptEvent void remove(); }", "scriptEvents can only defined in the global namespace"},
        {"void f(float a, float a) { }", "'a' defined more than once in function parameters"},
        {"void f() { } void f() { }", "f redeclared"},
        {"void f() { float x = !f; }", "Invalid type for !"},
        {"object o { string s; void m(); }; void o::m() { s++; }", "Invalid type for ++"},
        {"object o { vector v; void m(); }; void o::m() { v--; }", "Invalid type for --"},
        {"void f() { float x = 1; x(); }", "'x' is not a function"},
        {"object o { float f; }; void g() { o x; x.nothing = 1; }", "nothing is not a member of o"},
        // Found by the fuzzer that runs scripts: folding "||" deleted the literal the store still named.
        {"void f() { float t = 9199 || 99121 = 122 * 1; }", "Assignment to a constant"},
        {"void f() { float x; 3 += x; }", "Assignment to a constant"},
        {"void f() { vector v = '1 a 3'; }",
         "vector '1 a 3' is not in the form of 'x y z'.  expected float value, found 'a'"},
        {"void f() { float x; x = 1 ^ 2; }", "Unknown punctuation '^'"},
        {"void g() {} void f() { sys.g(); }", "\"g\" cannot be called with object notation"},
        {"void g(float a) {} void f() { g('1 2 3'); }", "type mismatch on parm 1 of call to 'g'"},
        {"object o { float x; }; void f() { o a; thread a.x; }", "Expecting function call after 'thread'"},
        {"object print { };", "'print' : redefinition; different basic types"},
    };
    for (const auto& c : cases) {
        // Drops what the row before declared. Many rows define f or o again, and without this they
        // would fail as redeclarations instead of with their own error.
        program->PrepareCompile();
        EXPECT_EQ(CompileError(c.text), At(1, c.message)) << c.text;
    }
}

TEST_F(ScriptTest, AnErrorCarriesTheLineOfTheLastTokenConsumed) {
    EXPECT_EQ(CompileError("void f() {\n\n   break\n\n;\n}\n"), At(5, "cannot break outside of a loop"));
    program->PrepareCompile();
    EXPECT_EQ(CompileError("float a;\nfloat a;\n"), At(2, "a redeclared"));
}

// With the console flag set the output is the bare message after "Error: ", and no "Compiled" line
// may follow, so the whole output is compared.
TEST_F(ScriptTest, ConsoleErrorsHaveNoPositionAndNoTimingLine) {
    // The host collects output across calls; clearing it makes the comparison cover this compile
    // alone.
    TestHost().common.Clear();
    EXPECT_FALSE(program->CompileSource("console", "void f() { x; }", true));
    EXPECT_EQ(TestHost().common.Output(), "Error: ParseValue():: Unknown value \"x\"\n\n");
}

TEST_F(ScriptTest, AnEmptySourceCompilesTheDefinitionsAndPrintsItsTiming) {
    TestHost().common.Clear();
    ASSERT_TRUE(program->CompileSource(TEST_FILE, "", false));
    // Only the start of the line is checked, since the time behind it differs from run to run.
    EXPECT_NE(TestHost().common.Output().find("Compiled '/test/script/test.script': "), std::string::npos);
    // Even with no text of its own a compile reads the script definitions: file 0 is the main text
    // and file 1 the definitions.
    EXPECT_EQ(program->NumFiles(), 2);
    EXPECT_STREQ(program->GetFilename(0), TEST_FILE) << "the relative name, not the OS path";
    EXPECT_STREQ(program->GetFilename(1), "script/tolm_defs.script");
    // The event comes from the definitions file, which shows that it was compiled and not merely
    // listed.
    EXPECT_NE(program->FindDef(nullptr, "activate", &scriptNamespaceDef), nullptr);
}

TEST_F(ScriptTest, AnIncludedFileEndingInsideAFunctionNamesIt) {
    TestHost().fileSystem.AddFile("script/broken.script", "void open() {\n float x;\n");
    EXPECT_EQ(CompileError("#include \"script/broken.script\"\nvoid after() { }\n"),
              "Error: file script/broken.script, line 2: Unexpected end of file inside function 'open'.  Missing "
              "closing braces.\n");
    program->PrepareCompile();
    // Only the message is searched for here, not its position.
    EXPECT_NE(CompileError("void open() {\n float x;\n").find("Unexpected end of file inside function 'open'"),
              std::string::npos)
        << "the main text ending inside a function is the same error";
}

TEST_F(ScriptTest, AnIncludedFileEndingInsideAnObjectOrNamespaceNamesIt) {
    // The message field holds just the part that differs; the loop puts the common beginning and
    // end of the line around it.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"namespace n {\n float a;\n", "inside namespace 'n'"},
        {"object o {\n float a;\n", "inside object 'o'"},
    };
    for (const auto& c : cases) {
        program->PrepareCompile();
        // The same file name is given new text for each row, so one including text can serve both.
        TestHost().fileSystem.AddFile("script/broken.script", c.text);
        EXPECT_EQ(CompileError("#include \"script/broken.script\"\nfloat b;\n"),
                  std::string("Error: file script/broken.script, line 2: Unexpected end of file ") + c.message +
                      ".  Missing closing braces.\n")
            << c.text;
    }
}

// Checks that the current file is restored when an include ends. After inner.script the compiler
// must be back in outer.script, and after that in the main text, at both levels of nesting.
TEST_F(ScriptTest, FunctionsAndErrorsNameTheFileTheyAreInAcrossNestedIncludes) {
    TestHost().fileSystem.AddFile("script/outer.script",
                                  "void inOuter() { }\n#include \"script/inner.script\"\nvoid afterInner() { }\n");
    TestHost().fileSystem.AddFile("script/inner.script", "void inInner() { }\n");
    TestHost().fileSystem.AddFile("script/tail.script", "void inTail() { }\n");
    ASSERT_TRUE(program->CompileSource(TEST_FILE,
                                       "void first() { }\n#include \"script/outer.script\"\nvoid last() { }\n"
                                       "#include \"script/tail.script\"\nvoid end() { }\n",
                                       true));
    // In source order, so the column of files shows the switches: main, outer, inner, outer, main,
    // tail, main.
    const struct {
        const char* function;
        const char* file;
    } cases[] = {
        {"first", TEST_FILE},
        {"inOuter", "script/outer.script"},
        {"inInner", "script/inner.script"},
        {"afterInner", "script/outer.script"},
        {"last", TEST_FILE},
        {"inTail", "script/tail.script"},
        {"end", TEST_FILE},
    };
    for (const auto& c : cases) {
        const scriptFunction_t* function = program->FindFunction(c.function);
        ASSERT_NE(function, nullptr) << c.function;
        // A function keeps only an index into the program's file table, so this fails both on a
        // wrong index and on a table whose entries moved.
        EXPECT_STREQ(program->GetFilename(function->fileIndex), c.file) << c.function;
    }

    // A second compile into the same program starts its file table again.
    program->PrepareCompile();
    EXPECT_EQ(CompileError("#include \"script/outer.script\"\nfloat a;\nfloat a;\n"), At(3, "a redeclared"));
    program->PrepareCompile();
    TestHost().fileSystem.AddFile("script/late.script", "void inInner() { }\nfloat b;\nfloat b;\n");
    // The file was not part of the earlier compiles, so a table kept from them could not name it
    // correctly.
    EXPECT_EQ(CompileError("#include \"script/late.script\"\n"),
              "Error: file script/late.script, line 3: b redeclared\n");
}

// Files found in the base folder while the game folder is another: the
// game folder's path maps back to the same relative name but holds no file.
class BaseFolderFileSystem : public zkTestFileSystem {
public:
    // Places any name under the game folder, whether such a file exists or not:
    // "maps/where.script" becomes "/test/gamefolder/maps/where.script". The returned pointer
    // refers to gamePath and holds only until the next call.
    const char* RelativePathToOSPath(const char* relativePath, const char*) override {
        gamePath = std::string(GAME_FOLDER) + relativePath;
        return gamePath.c_str();
    }
    // For a path in the game folder it returns the rest of the caller's own string, so the result
    // lives no longer than osPath. Other paths take the ordinary mapping.
    const char* OSPathToRelativePath(const char* osPath) override {
        const size_t length = std::strlen(GAME_FOLDER);
        return std::strncmp(osPath, GAME_FOLDER, length) == 0 ? osPath + length
                                                                : zkTestFileSystem::OSPathToRelativePath(osPath);
    }

    // The name is noted before the file is opened, so attempts that find nothing are recorded too.
    zkFile* OpenFileRead(const char* relativePath, bool allowCopyFiles, const char* gameDir) override {
        opened.emplace_back(relativePath);
        return zkTestFileSystem::OpenFileRead(relativePath, allowCopyFiles, gameDir);
    }

    // Names asked for, in order, as the caller spelled them.
    std::vector<std::string> opened;

private:
    // Must end in a slash: relative names are appended to it directly, and its length is what gets
    // cut off again.
    static constexpr const char* GAME_FOLDER = "/test/gamefolder/";
    std::string gamePath;
};

TEST_F(ScriptTest, TheCompiledLineNamesThePathTheFileWasReadFrom) {
    BaseFolderFileSystem files;
    files.AddFile("maps/where.script", "void f() { }\n");
    // The global pointer is swapped for the local file system and restored before the checks, so
    // neither a failed check nor a later test meets a destroyed object.
    zkFileSystem* const hostFiles = fileSystem;
    fileSystem = &files;
    TestHost().common.Clear();
    // Catches an exception within the line, so that the restore below still runs if the compile
    // fails.
    EXPECT_NO_THROW(program->CompileFile("maps/where.script"));
    fileSystem = hostFiles;
    const std::string output = TestHost().common.Output();
    EXPECT_NE(output.find("Compiled '/test/maps/where.script': "), std::string::npos) << output;
    // The path must come from the file that was really opened, not from asking where the relative
    // name would lie in the game folder.
    EXPECT_EQ(output.find("gamefolder"), std::string::npos) << output;
    EXPECT_STREQ(program->GetFilename(0), "maps/where.script") << "listed by its relative name";
}

// The game folder's OS path of the console text would map back to its name, but the folder of that path maps
// to nothing: the definitions' include would then be looked for under the OS folder as if it were a data folder.
TEST_F(ScriptTest, ConsoleTextIncludesTheDefinitionsByTheirOwnNameAndNoOSPath) {
    BaseFolderFileSystem files;
    // Stands in for the full definitions with a single variable. The console function assigns to
    // it, so the compile can succeed only if this file was included.
    files.AddFile("script/tolm_defs.script", "float fromDefinitions;\n");
    zkFileSystem* const hostFiles = fileSystem;
    zkFileSystem* const libraryFiles = zkLib::fileSystem;
    fileSystem = &files;
    zkLib::fileSystem = &files;  // the parser reads includes through the base library's
    // The result is kept and checked later, so that both file system pointers are restored first.
    const bool compiled = program->CompileSource("console", "void ConsoleFunction_0() { fromDefinitions = 1; }", true);
    zkLib::fileSystem = libraryFiles;
    fileSystem = hostFiles;
    EXPECT_TRUE(compiled);
    // The list must hold exactly one entry; an earlier attempt under another path would be a
    // second one, even if it failed.
    EXPECT_EQ(files.opened, std::vector<std::string>{"script/tolm_defs.script"}) << "looked for first under an OS path";
    EXPECT_NE(program->FindFunction("ConsoleFunction_0"), nullptr);
}

// The missing body is noticed only when the whole text has been read, so the message carries no
// position and no "Error: " prefix, unlike the errors above.
TEST_F(ScriptTest, ADeclaredButUndefinedFunctionFailsTheCompile) {
    TestHost().common.Clear();
    EXPECT_FALSE(program->CompileSource("console", "void later();", true));
    EXPECT_EQ(TestHost().common.Output(), "function later was not defined\n\n");
}

// A function refused for want of room leaves nothing behind that a later
// compile of the same text would take for a declared function.
TEST_F(ScriptTest, AFunctionRefusedForWantOfRoomIsRefusedAgainTheSameWay) {
    // Each row's fill uses up one resource, so that the next function meets exactly that limit.
    const struct {
        void (*fill)(zkProgram& program);
        const char* message;
    } cases[] = {
        {[](zkProgram& p) {
             // Makes an object type as large as the global memory still free and one variable of
             // it, which leaves no byte over.
             p.NewDef(p.NewType(KIND_OBJECT, nullptr, "rest", SCRIPT_GLOBAL_BYTES - p.GlobalBytes(), &scriptObjectType),
                      "all", &scriptNamespaceDef, false);
         },
         "Exceeded global memory size (530840 bytes)"},
        {[](zkProgram& p) {
             zkVarDef* filler = p.NewDef(&scriptFloatType, "filler", &scriptNamespaceDef, false);
             // Takes function slots until the limit is reached, all under one definition, so the
             // function compiled next is the first one refused.
             while (p.NumFunctions() < SCRIPT_FUNCTION_LIMIT) {
                 p.NewFunction(filler);
             }
         },
         "Exceeded maximum allowed number of functions"},
    };
    for (const auto& c : cases) {
        // A new program per row, so the first row's exhausted memory cannot hide the second row's
        // message.
        program = std::make_unique<zkProgram>();
        program->PrepareCompile();
        // The definitions are compiled before the filling, while there is still room for them.
        Compile("");
        c.fill(*program);
        // Counted after the filling, so the refused function's own leftovers would be the only
        // difference.
        const int defs = program->NumDefs();
        // There is deliberately no PrepareCompile between the attempts: a definition of f left by
        // the first would turn the second error into a redeclaration.
        for (int attempt = 1; attempt <= 2; attempt++) {
            EXPECT_NE(CompileError("void f() { }").find(c.message), std::string::npos) << c.message << attempt;
            EXPECT_EQ(Global("f"), nullptr) << c.message << attempt;
            EXPECT_EQ(program->NumDefs(), defs) << c.message << attempt;
        }
    }
}

TEST_F(ScriptTest, PrototypesAndDefinitions) {
    Compile("void f(); void f() { } void g() { }");
    // Naming f twice yields one function, and it has the body of the definition.
    EXPECT_GT(Function("f").firstStatement, 0);
    // Runs in the same program without a reset, so g is still defined from the compile above.
    EXPECT_EQ(CompileError("void g();"), At(1, "g redeclared")) << "a prototype after the definition";
}

// The values are in place right after compiling, without running any script; they are read
// straight from global memory.
TEST_F(ScriptTest, GlobalInitialisersTakeConstantsOnly) {
    Compile("float a = -2; string s = \"text\"; vector v = '1 2 3'; entity e = $door; string empty;");
    EXPECT_EQ(GlobalFloat("a"), -2.0f);
    EXPECT_STREQ(Global("s")->value.stringPtr, "text");
    EXPECT_EQ(Global("v")->value.floatPtr[2], 3.0f);
    EXPECT_EQ(*Global("e")->value.intPtr, 0);
    EXPECT_EQ(Global("empty")->state, DEF_VARIABLE);
    // An initial value must not turn the variable into a constant, or later assignments to it
    // would be refused.
    EXPECT_EQ(Global("a")->state, DEF_VARIABLE) << "initialised, not constant";
}

TEST_F(ScriptTest, ConstantExpressionStatementsEmitNothingAndDeleteTheirOperands) {
    // Folding goes 2 * 3 = 6, then 1 + 6 = 7. The operands 1, 2, 3 and the intermediate 6 are
    // removed, while the final 7 stays although no statement uses it.
    Compile(Main("1 + 2 * 3;"));
    EXPECT_EQ(Opcodes("main"), "RETURN");
    constantValue_t value{};
    for (const float deleted : {1.0f, 2.0f, 3.0f, 6.0f}) {
        value.floatValue = deleted;
        EXPECT_EQ(program->FindConstant(&scriptFloatType, value, ""), nullptr) << deleted;
    }
    value.floatValue = 7.0f;
    EXPECT_NE(program->FindConstant(&scriptFloatType, value, ""), nullptr);
    for (int i = 0; i < program->NumDefs(); i++) {
        // Removing definitions from the middle shifts the ones behind them, so the stored index
        // has to be brought in line with the position again.
        ASSERT_EQ(program->GetDef(i)->index, i) << "later definitions are renumbered";
    }
}

// The operators work on ints, so the operands are converted while folding. 0.5 and 0.2 become 0 as
// divisors, and -2147483648 % -1 overflows as a plain int division; either could stop the compiler
// itself. These cases yield 0.
TEST_F(ScriptTest, FoldingOutOfRangeOperandsDoesNotTrap) {
    Compile("void main() { float a = 7 % 0.5; float b = -2147483648 % -1; float c = ~1e30; float d = int(1e30);\n"
            "float e = 1e30 & 3; float f = -1e30 | 0; float g = 5 %= 0.2; }\n");
    // Seven stores and no arithmetic: the results were computed at compile time.
    EXPECT_EQ(Opcodes("main"), "STORE_F STORE_F STORE_F STORE_F STORE_F STORE_F STORE_F RETURN");
    const scriptFunction_t& main = Function("main");
    // Values beyond the int range go to its nearest end: 1e30 becomes 2147483647, whose complement
    // is -2147483648 and whose & 3 is 3; -1e30 becomes -2147483648.
    const float expected[] = {0.0f, 0.0f, static_cast<float>(~2147483647), 2147483647.0f, 3.0f, -2147483648.0f, 0.0f};
    for (int i = 0; i < 7; i++) {
        // Operand a of a store is the constant being stored, and statement i belongs to the i-th
        // variable.
        EXPECT_EQ(*program->GetStatement(main.firstStatement + i).a->value.floatPtr, expected[i]) << i;
    }
}

// Pins the statements and their order. In the for row the increment is emitted ahead of the body:
// IF jumps over it into the body, the first GOTO returns to the condition, and the one after the
// body goes to the increment. A constant true condition of while emits no test, while a constant
// false one keeps its IFNOT. In an assignment the target's type picks the store, so a number put
// into a boolean is STORE_FTOBOOL.
TEST_F(ScriptTest, StoresLoopsAndCallsEmitTheirRows) {
    const struct {
        const char* body;
        const char* opcodes;
    } cases[] = {
        {"float x = 5;", "STORE_F RETURN"},
        {"boolean b = 1;", "STORE_FTOBOOL RETURN"},
        {"string s = '1 2 3';", "STORE_VTOS RETURN"},
        {"float x; x = x + 1;", "ADD_F STORE_F RETURN"},
        {"float x; float y; x = y = 2;", "STORE_F STORE_F RETURN"},
        {"while (1) { break; }", "GOTO GOTO RETURN"},
        {"while (0) { }", "IFNOT GOTO RETURN"},
        {"float i; for (i = 0; i < 3; i++) { }", "STORE_F LT IFNOT IF UINC_F GOTO GOTO RETURN"},
        {"float i; do { i++; } while (i < 3);", "UINC_F LT IF RETURN"},
        {"float x; if (x) x = 1; else x = 2;", "IFNOT STORE_F GOTO STORE_F RETURN"},
        {"sys.println(\"x\");", "PUSH_S SYSCALL RETURN"},
        {"$door.activate($player);", "PUSH_ENT PUSH_ENT EVENTCALL RETURN"},
        {"float x = int(2.5);", "STORE_F RETURN"},
        {"float x; x *= 2;", "UMUL_F RETURN"},
        {"vector v; float x = v * v;", "MUL_V STORE_F RETURN"},
        {"string s = \"a\" + 1;", "ADD_SF STORE_S RETURN"},
        {"float x = 1 && 0;", "STORE_F RETURN"},
    };
    for (const auto& c : cases) {
        // Each row defines main again, which without the reset would be a redeclaration.
        program->PrepareCompile();
        Compile(Main(c.body));
        EXPECT_EQ(Opcodes("main"), c.opcodes) << c.body;
    }
}

// The statement a jump at index i reaches.
int JumpTarget(const zkProgram& program, int i, bool second) {
    const scriptStatement_t& statement = program.GetStatement(i);
    // Jump operands hold a distance from the jump itself, not an absolute index. GOTO keeps it in
    // a; IF and IFNOT have the tested value in a and the distance in b, which is what second
    // selects.
    return i + (second ? statement.b : statement.a)->value.immediate;
}

// Where continue leads depends on the loop: in a for loop to the increment, in a while loop to the
// condition, and in a do loop to the first statement of the body.
TEST_F(ScriptTest, ContinueJumpsToTheIncrementTheConditionOrTheTopOfTheBody) {
    Compile("void inFor() { float i; for (i = 0; i < 3; i++) { continue; } }\n"
            "void inWhile() { float i; while (i < 3) { continue; } }\n"
            "void inDo() { float i; do { i = 1; continue; } while (i < 3); }\n");
    const scriptFunction_t& inFor = Function("inFor");
    // 0 STORE_F 1 LT 2 IFNOT 3 IF 4 UINC_F 5 GOTO 6 [continue] 7 GOTO 8 RETURN
    EXPECT_EQ(JumpTarget(*program, inFor.firstStatement + 5, false), inFor.firstStatement + 1);
    // Statement 6 is the continue and 7 the regular end of the body; both must reach the increment
    // at 4, or the loop would never advance.
    EXPECT_EQ(JumpTarget(*program, inFor.firstStatement + 6, false), inFor.firstStatement + 4);
    EXPECT_EQ(JumpTarget(*program, inFor.firstStatement + 7, false), inFor.firstStatement + 4);
    EXPECT_EQ(JumpTarget(*program, inFor.firstStatement + 2, true), inFor.firstStatement + 8) << "IFNOT leaves";
    const scriptFunction_t& inWhile = Function("inWhile");
    // LT IFNOT [continue] GOTO RETURN
    EXPECT_EQ(JumpTarget(*program, inWhile.firstStatement + 2, false), inWhile.firstStatement);
    const scriptFunction_t& inDo = Function("inDo");
    // STORE_F [continue] LT IF RETURN
    EXPECT_EQ(JumpTarget(*program, inDo.firstStatement + 1, false), inDo.firstStatement);
    EXPECT_EQ(JumpTarget(*program, inDo.firstStatement + 3, true), inDo.firstStatement);
}

// Finishing the inner loop must resolve only its own break and leave the outer loop's handling
// intact for the break that follows.
TEST_F(ScriptTest, ABreakAfterAnInnerLoopLeavesTheOuterLoop) {
    Compile(Main("float i; while (i) { while (i) { break; } break; }"));
    const scriptFunction_t& main = Function("main");
    // 0 IFNOT 1 IFNOT 2 GOTO(break) 3 GOTO 4 GOTO(break) 5 GOTO 6 RETURN
    EXPECT_EQ(Opcodes("main"), "IFNOT IFNOT GOTO GOTO GOTO GOTO RETURN");
    // The inner break lands on 4, the first statement behind the inner loop, which is the outer
    // break; that one then leaves for the RETURN at 6.
    EXPECT_EQ(JumpTarget(*program, main.firstStatement + 2, false), main.firstStatement + 4);
    EXPECT_EQ(JumpTarget(*program, main.firstStatement + 4, false), main.firstStatement + 6);
}

// A member has no fixed place of its own, so a store takes two statements: ADDRESS finds the
// member within the object and a STOREP form writes through it. Reading needs only one INDIRECT.
TEST_F(ScriptTest, MemberStoresGoThroughTheMembersAddress) {
    Compile("object thing { float f; boolean b; thing other; };\n"
            "void main() { thing x; x.f = 1; x.b = 1; x.other = $door; float y = x.f; }\n");
    EXPECT_EQ(Opcodes("main"),
              "ADDRESS STOREP_F ADDRESS STOREP_FTOBOOL ADDRESS STOREP_OBJENT INDIRECT_F STORE_F RETURN");
    const scriptFunction_t& main = Function("main");
    // Statement 5 is STOREP_OBJENT, the store into x.other. Its c operand names the object type
    // that the entity is tested against.
    EXPECT_EQ(program->GetStatement(main.firstStatement + 5).c, program->FindTypeByName("thing")->Def())
        << "the run-time type test gets the field's class";
}

// The type "middle" has neither method, so the chain from derived has to skip it and reach base.
// In init the ancestor's call comes before the body, in destroy it comes after.
TEST_F(ScriptTest, ConstructorsAndDestructorsChainToTheNearestAncestor) {
    Compile("object base { void init(); void destroy(); };\n"
            "object middle : base { };\n"
            "object derived : middle { void init(); void destroy(); };\n"
            "void base::init() { } void base::destroy() { }\n"
            "void derived::init() { float x = 1; }\n"
            "void derived::destroy() { if (1) return; }\n");
    EXPECT_EQ(Opcodes("derived::init"), "PUSH_OBJ CALL STORE_F RETURN");
    EXPECT_EQ(Opcodes("derived::destroy"), "IFNOT GOTO PUSH_OBJ CALL RETURN");
    const scriptFunction_t& destroy = Function("derived::destroy");
    // An early return in a destructor is emitted as a jump to the chained call at offset 2 and not
    // as a RETURN, which would skip the ancestor's clean-up.
    EXPECT_EQ(JumpTarget(*program, destroy.firstStatement + 1, false), destroy.firstStatement + 2)
        << "the early return runs the ancestor's destroy";
    // Offset 3 is the CALL, and its a operand is the function called.
    EXPECT_EQ(program->GetStatement(destroy.firstStatement + 3).a, Function("base::destroy").def);
}

TEST_F(ScriptTest, MembersNamedWithoutSelfAndMethodCalls) {
    Compile("object counter { float count; void bump(); float twice(float x); };\n"
            "void counter::bump() { count++; count = twice(count); }\n"
            "float counter::twice(float x) { return x * 2; }\n"
            "void main() { counter c; c.bump(); }\n");
    // The address of count is taken before the call to twice, and its value is read again for the
    // argument. The call's result goes through a STORE_F before STOREP_F writes it to the member.
    EXPECT_EQ(Opcodes("counter::bump"),
              "UINCP_F ADDRESS PUSH_OBJ INDIRECT_F PUSH_F OBJECTCALL STORE_F STOREP_F RETURN");
    EXPECT_EQ(Opcodes("main"), "PUSH_OBJ OBJECTCALL RETURN");
}

// A step after a member read steps the member, and the member is read again
// as the step's value; a step of a plain variable stays one statement.
TEST_F(ScriptTest, AStepOfAMemberReadThroughAReferenceStepsTheMember) {
    // The first step in main is a statement by itself, the second feeds an assignment, and the
    // last is on a plain variable, which needs no read afterwards.
    Compile("object counter { float count; void bump(); };\n"
            "void counter::bump() { self.count++; }\n"
            "void main() { counter c; float y; c.count--; y = c.count++; y++; }\n");
    EXPECT_EQ(Opcodes("counter::bump"), "UINCP_F INDIRECT_F RETURN");
    EXPECT_EQ(Opcodes("main"), "UDECP_F INDIRECT_F UINCP_F INDIRECT_F STORE_F UINC_F RETURN");
    const scriptFunction_t& main = Function("main");
    // Offsets 2 and 3 are the step and the read that belong to y = c.count++.
    const scriptStatement_t& step = program->GetStatement(main.firstStatement + 2);
    const scriptStatement_t& read = program->GetStatement(main.firstStatement + 3);
    EXPECT_EQ(step.a, read.a) << "the member is read again from the object it stepped";
    EXPECT_EQ(step.b, read.b);
    // The step yields no result of its own; its value comes from the read that follows.
    EXPECT_EQ(step.c, nullptr);
    EXPECT_EQ(program->GetStatement(main.firstStatement + 4).a, read.c)
        << "the value stored is the read after the step";
}

// The conversion is done by the kind of store that fills the return slot. Of the two RETURNs one
// belongs to the return statement and one closes the function.
TEST_F(ScriptTest, ReturnsOfAnotherKindConvertIntoTheReturnSlot) {
    Compile("float f() { boolean b; return b; }\nstring g() { return 1; }\nboolean h() { return 2; }\n");
    EXPECT_EQ(Opcodes("f"), "STORE_BOOLTOF RETURN RETURN");
    EXPECT_EQ(Opcodes("g"), "STORE_FTOS RETURN RETURN");
    EXPECT_EQ(Opcodes("h"), "STORE_FTOBOOL RETURN RETURN");
    // Strings are returned through a definition of their own, separate from the one used for other
    // values.
    EXPECT_EQ(program->GetStatement(Function("g").firstStatement).b, program->GetReturnStringDef());
}

TEST_F(ScriptTest, ThreadCallsYieldTheThreadNumber) {
    Compile("void worker(float x) { }\nvoid main() { float t = thread worker(1); }\n");
    EXPECT_EQ(Opcodes("main"), "PUSH_F THREAD STORE_F RETURN");
    const scriptFunction_t& main = Function("main");
    // Offset 2 is the STORE_F: the thread number arrives in the same return slot as an ordinary
    // function's result.
    EXPECT_EQ(program->GetStatement(main.firstStatement + 2).a, program->GetReturnDef());
}

// The quotes are gone once the text is a token, so the compiler must look at the token's type as
// well as its spelling, or "int" would be read as a conversion.
TEST_F(ScriptTest, AStringConstantSpellingAKeywordIsAValue) {
    Compile(Main("string a = \"int\"; string b = \"thread\"; string c = \"return\";"));
    EXPECT_EQ(Opcodes("main"), "STORE_S STORE_S STORE_S RETURN");
}

// Each text nests a different construct, because the parser recurses through different functions
// for them and a limit missing in one would go unnoticed in the others. The covered forms are
// parentheses, !, unary minus, blocks, chained assignments, calls, namespaces and ifs.
TEST_F(ScriptTest, DeepNestingIsACompileErrorNotAStackOverflow) {
    const int depth = 20000;
    const std::string deep[] = {
        Main("float x = " + std::string(depth, '(') + "1" + std::string(depth, ')') + ";"),
        Main("float x; x = " + std::string(depth, '!') + "x;"),
        Main([&] {
            std::string minus = "float x; x = ";
            for (int i = 0; i < depth; i++) {
                // The space keeps two signs from being read as the single token "--".
                minus += "- ";
            }
            return minus + "x;";
        }()),
        Main(std::string(depth, '{') + std::string(depth, '}')),
        [&] {
            std::string chain = "float x; ";
            for (int i = 0; i < depth; i++) {
                // Each assignment takes the next one as its right-hand side, so a flat-looking
                // chain still nests.
                chain += "x = ";
            }
            return Main(chain + "1;");
        }(),
        [&] {
            std::string calls = "float f(float a) { return a; } void main() { float x = ";
            for (int i = 0; i < depth; i++) {
                calls += "f(";
            }
            return calls + "1" + std::string(depth, ')') + "; }";
        }(),
        [&] {
            std::string spaces;
            for (int i = 0; i < depth; i++) {
                // Not wrapped in Main, since a namespace inside a function is refused with another
                // error before depth matters.
                spaces += "namespace n { ";
            }
            return spaces + std::string(depth, '}');
        }(),
        Main([&] {
            std::string ifs;
            for (int i = 0; i < depth; i++) {
                // Without braces each if is the body of the one before it, which nests statements
                // without opening a block.
                ifs += "if (1) ";
            }
            return ifs + ";";
        }()),
    };
    for (const std::string& text : deep) {
        program->PrepareCompile();
        // The output must hold the message at any position, as the depth at which the limit
        // strikes may differ by construct. Only the first 60 characters of the text are shown on
        // failure, as the texts are very long.
        EXPECT_NE(CompileError(text).find("nested too deeply"), std::string::npos) << text.substr(0, 60);
    }
    program->PrepareCompile();
    Compile(Main("float x = ((((((((((1))))))))));"));  // ordinary nesting stays well within the limit
}

}  // namespace
