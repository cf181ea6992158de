#ifndef TESTS_GAME_SCRIPT_SCRIPTFIXTURE_H
#define TESTS_GAME_SCRIPT_SCRIPTFIXTURE_H

// A script program of its own (the program is megabytes, so it lives on
// the heap) over the test host's in-memory files, with a small definitions
// script. Snippets are wrapped in "void main() { ... }"; globals are read
// through FindDef; the listing is read back from "script/disasm.txt".

#include <memory>
#include <string>

#include "baselib/core/Exception.h"
#include "game/script/Compiler.h"
#include "game/script/Program.h"
#include "tests/game/GameTestFixture.h"

class ScriptTest : public GameTest {
protected:
    static constexpr const char* TEST_FILE = "script/test.script";
    static constexpr const char* DEFINITIONS =
        "#define TEN 10\n"
        "scriptEvent void remove();\n"
        "scriptEvent void activate(entity activator);\n"
        "scriptEvent void print(string text);\n"
        "scriptEvent void println(string text);\n";

    void SetUp() override {
        GameTest::SetUp();
        TestHost().fileSystem.AddFile("script/tolm_defs.script", DEFINITIONS);
        program = std::make_unique<zkProgram>();
        program->PrepareCompile();
    }
    void TearDown() override {
        program.reset();
        GameTest::TearDown();
    }

    // Compiles through the compiler itself; the error text with its position, or "" on success.
    std::string CompileError(const std::string& text, const char* name = TEST_FILE) {
        try {
            program->FileIndex(name);
            zkCompiler compiler(*program);
            compiler.CompileText(text.c_str(), name, false);
        } catch (const zkCompileError& error) {
            return error.error;
        }
        return "";
    }
    // Compiles and fails the test on any error.
    void Compile(const std::string& text, const char* name = TEST_FILE) {
        const std::string error = CompileError(text, name);
        ASSERT_EQ(error, "") << text;
    }
    static std::string Main(const std::string& body) { return "void main() {\n" + body + "\n}\n"; }

    zkVarDef* Global(const char* name) const { return program->FindDef(nullptr, name, &scriptNamespaceDef); }
    float GlobalFloat(const char* name) const { return *Global(name)->value.floatPtr; }

    const scriptFunction_t& Function(const char* name) const {
        const scriptFunction_t* func = program->FindFunction(name);
        EXPECT_NE(func, nullptr) << name;
        return *func;
    }
    // The opcode names of a function's statements, its closing RETURN included.
    std::string Opcodes(const char* name) const {
        const scriptFunction_t& func = Function(name);
        std::string names;
        for (int i = func.firstStatement; i < func.firstStatement + func.statementCount; i++) {
            names += names.empty() ? "" : " ";
            names += scriptOpcodes[program->GetStatement(i).opcode].name;
        }
        return names;
    }
    std::string Listing() const {
        program->WriteDisassembly();
        return TestHost().fileSystem.Contents("script/disasm.txt");
    }

    std::unique_ptr<zkProgram> program;
};

#endif
