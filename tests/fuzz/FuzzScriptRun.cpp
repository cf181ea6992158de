// Script text from untrusted input, compiled in console mode and run: every
// function the text defines is started on a thread with zeroed arguments,
// and the threads are served for a few 16 ms frames. Whatever the program
// does, it ends normally, waits, or stops with a script error; it never
// reaches outside the interpreter's stacks, the program or the objects.
//
// Input: the text. Run with -dict=tests/fuzz/script.dict.

#define FUZZ_OWN_START

#include <cstdint>
#include <string>

#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "game/script/Thread.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/game/GameBinding.h"

namespace {

constexpr const char* DEFINITIONS =
    "scriptEvent void remove();\n"
    "scriptEvent void activate(entity activator);\n"
    "scriptEvent void print(string text);\n"
    "scriptEvent void println(string text);\n"
    "scriptEvent void wait(float time);\n"
    "scriptEvent void waitFrame();\n"
    "scriptEvent void pause();\n"
    "scriptEvent void waitForThread(float num);\n"
    "scriptEvent void terminate(float num);\n"
    "scriptEvent void killthread(string name);\n"
    "scriptEvent float threadIsValid(float num);\n"
    "scriptEvent entity getEntity(string name);\n"
    "scriptEvent string strMid(string text, float start, float count);\n"
    "scriptEvent string strLeft(string text, float count);\n"
    "scriptEvent string strRight(string text, float count);\n"
    "scriptEvent string strSkip(string text, float count);\n"
    "scriptEvent float strLength(string text);\n"
    "scriptEvent float strToFloat(string text);\n"
    "scriptEvent vector vecNormalize(vector v);\n"
    "scriptEvent float random(float range);\n"
    "scriptEvent void setSpawnArg(string key, string value);\n"
    "scriptEvent string SpawnString(string key, string def);\n";
constexpr const char* MAIN = "float level = 1;\nvoid start() { level = 2; }\n";
constexpr int FRAMES = 4;

void AddScripts() {
    TestHost().fileSystem.AddFile("script/tolm_defs.script", DEFINITIONS);
    TestHost().fileSystem.AddFile("script/main.script", MAIN);
}

// Starts every function of the program compiled after start-up.
void StartFunctions(int firstFunction) {
    zkProgram& program = gameLocal.program;
    for (int i = firstFunction; i < program.NumFunctions(); i++) {
        const scriptFunction_t& func = program.GetFunction(i);
        if (func.event != nullptr || func.firstStatement == 0) {
            continue;
        }
        auto* thread = new zkThread();
        for (int pushed = 0; pushed < func.parmBytes; pushed += SCRIPT_SLOT_BYTES) {
            thread->GetInterpreter().Push(0);
        }
        fuzz::RunRefusable([&] {
            thread->CallFunction(&func, false);
            thread->Start();
        });
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Start();
    BindGameToTestHost();
    zkEvent::Init();
    zkClass::InitClasses();
    AddScripts();
    gameLocal.program.Init("script/main.script");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetHost();
    AddScripts();
    zkProgram& program = gameLocal.program;
    const int startupFunctions = program.NumFunctions();
    const std::string text = fuzz::UpToNul(std::string(reinterpret_cast<const char*>(data), size));
    bool compiled = false;
    fuzz::RunRefusable([&] { compiled = program.CompileSource("script/fuzz.script", text.c_str(), true); });
    if (compiled) {
        StartFunctions(startupFunctions);
        for (int frame = 0; frame < FRAMES; frame++) {
            gameLocal.time += USERCMD_MSEC;
            fuzz::RunRefusable([] { zkEvent::ServiceEvents(); });
        }
    }
    zkThread::Restart();
    zkEvent::ClearEventList();
    program.Restart();
    fuzz::FuzzCheck(program.NumFunctions() == startupFunctions, "a restart drops every function compiled since");
    fuzz::FuzzCheck(zkThread::NumThreads() == 0, "a restart deletes every thread");
    return 0;
}
