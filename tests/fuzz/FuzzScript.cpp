// Script programs from untrusted input. With FUZZ_SCRIPT_RESTORE the input
// is a save game's program section (file list, changed global bytes, the
// global memory's tail, checksum); otherwise it is script text compiled in
// console mode after the definitions script. Whatever the input, the
// compile or the restore ends normally or in a refusal, never outside the
// program's fixed arrays or the C++ stack; a compiled text can be listed
// and checksummed, and a restart puts the program back to its start-up
// state.
//
// Input: the text or the stream's bytes. For the compiler, run with
// -dict=tests/fuzz/script.dict.

#define FUZZ_OWN_START

#include <cstdint>
#include <memory>
#include <string>

#include "baselib/file/File_Memory.h"
#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Program.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/game/GameBinding.h"

namespace {

constexpr const char* DEFINITIONS =
    "#define TEN 10\n"
    "scriptEvent void remove();\n"
    "scriptEvent void activate(entity activator);\n"
    "scriptEvent void print(string text);\n"
    "scriptEvent void println(string text);\n"
    "namespace defs { }\n";
constexpr const char* MAIN =
    "object base { float f; vector v; void init(); };\n"
    "void base::init() { f = 1; }\n"
    "float level = 1;\n"
    "void start() { sys.println(\"start\"); }\n";

zkProgram& Program() {
    static std::unique_ptr<zkProgram> program = std::make_unique<zkProgram>();
    return *program;
}

void AddScripts() {
    TestHost().fileSystem.AddFile("script/tolm_defs.script", DEFINITIONS);
    TestHost().fileSystem.AddFile("script/main.script", MAIN);
    TestHost().fileSystem.AddFile("maps/fuzz.script", "void map_main() { level = 2; }\n");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Start();
    BindGameToTestHost();
    zkEvent::Init();
    zkClass::InitClasses();
    AddScripts();
    Program().Init("script/main.script");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetHost();
    AddScripts();
    zkProgram& program = Program();
    const int startupFunctions = program.NumFunctions();
    const uint32_t startupChecksum = program.ComputeChecksum();
#ifdef FUZZ_SCRIPT_RESTORE
    zkFile_Memory file("save", reinterpret_cast<const char*>(data), static_cast<int>(size));
    zkRestoreGame savefile(&file);
    fuzz::RunRefusable([&] { program.Restore(&savefile); });
#else
    const std::string text = fuzz::UpToNul(std::string(reinterpret_cast<const char*>(data), size));
    fuzz::RunRefusable([&] {
        if (program.CompileSource("script/fuzz.script", text.c_str(), true)) {
            program.WriteDisassembly();
            program.ComputeChecksum();
        }
    });
#endif
    program.Restart();
    fuzz::FuzzCheck(program.NumFunctions() == startupFunctions, "a restart drops every function compiled since");
    fuzz::FuzzCheck(program.ComputeChecksum() == startupChecksum, "a restart restores the start-up statements");
    fuzz::CheckFilesClosed("every script file closed");
    return 0;
}
