// Console text through the real command and cvar systems: the input is
// typed (or read from a config file) and run for a few frames, with exec,
// vstr, wait, set and the listings all reachable. A fresh pair of systems
// serves every run.
//
// Input: 1 byte (the number of frames run, and whether the text is executed
// as the config file "fuzz.cfg"), then the text.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/CVar.h"
#include "framework/CVarSystemLocal.h"
#include "framework/CmdSystemLocal.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr int MAX_FRAMES = 8;
constexpr uint8_t EXEC_BIT = 0x80;
constexpr const char* CONFIG_FILE = "fuzz.cfg";
constexpr const char* OTHER_CONFIG_FILE = "other.cfg";

const char* allowedModes[] = {"low", "medium", "high", nullptr};

// Declared cvars of every kind, so the checks on declared values are reached.
zkCVar fuzzBool("fuzz_bool", "1", CVAR_BOOL | CVAR_ARCHIVE, "a boolean");
zkCVar fuzzInteger("fuzz_integer", "5", CVAR_INTEGER, "an integer in a range", 0.0f, 10.0f);
zkCVar fuzzFloat("fuzz_float", "0.5", CVAR_FLOAT | CVAR_USERINFO, "a float in a range", -1.0f, 1.0f);
zkCVar fuzzMode("fuzz_mode", "low", CVAR_SYSTEM, "one of a list", allowedModes);
zkCVar fuzzReadOnly("fuzz_readOnly", "fixed", CVAR_ROM, "read only");
zkCVar fuzzInit("fuzz_init", "first", CVAR_INIT, "write protected");

void Complete(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetHost();
    fuzz::Input input(data, size);
    const uint8_t settings = input.Byte();
    const std::string text = fuzz::UpToNul(input.Rest());
    TestHost().fileSystem.AddFile(CONFIG_FILE, text);
    TestHost().fileSystem.AddFile(OTHER_CONFIG_FILE, "set other 1\nexec fuzz\n");

    static zkCVar* const declared = zkCVar::staticVars;
    auto commands = std::make_unique<zkCmdSystemLocal>();
    auto cvars = std::make_unique<zkCVarSystemLocal>();
    zkCmdSystem* const savedCmdSystem = cmdSystem;
    zkCVarSystem* const savedCVarSystem = cvarSystem;
    zkCVarSystem* const savedLibCVarSystem = zkLib::cvarSystem;
    zkCommon* const savedCommon = common;
    cmdSystem = commands.get();
    cvarSystem = cvars.get();
    zkLib::cvarSystem = cvars.get();
    common = &TestHost().common;
    commands->Init();
    cvars->Init();
    zkCVar::staticVars = declared;
    zkCVar::RegisterStaticVars(cvars.get());

    fuzz::RunRefusable([&] {
        if ((settings & EXEC_BIT) != 0) {
            commands->BufferCommandText(CMD_EXEC_APPEND, "exec fuzz\n");
        } else {
            commands->BufferCommandText(CMD_EXEC_APPEND, text.c_str());
            commands->CompleteCommandArgs(text.c_str(), Complete);
        }
        const int frames = 1 + (settings % MAX_FRAMES);
        for (int frame = 0; frame < frames; frame++) {
            commands->ExecuteBufferedCommands();
        }
    });

    cvars->Shutdown();
    commands->Shutdown();
    cmdSystem = savedCmdSystem;
    cvarSystem = savedCVarSystem;
    zkLib::cvarSystem = savedLibCVarSystem;
    common = savedCommon;
    fuzz::CheckFilesClosed("every file is closed");
    return 0;
}
