/*
 * Tests the built game module as a shared object: one test reads its ELF symbol table straight
 * from disk, the others let the fixture load it and drive the game through start, console
 * commands, an engine error and shutdown. Results are judged largely by the text the recording
 * common object collects, so a test clears that record before the step it examines. A test that
 * shuts the game down or closes the module itself must also reset the fixture's gameStarted and
 * module members, which tell what is still left to undo.
 */
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/simd/SIMDProcessor.h"
#include "framework/CVar.h"
#include "tests/engine/EnginePaths.h"
#include "tests/game/host/GameHost.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The names the module's dynamic symbol table defines.
std::vector<std::string> DefinedDynamicSymbols(const char* path) {
    std::vector<std::string> names;
    const int fd = open(path, O_RDONLY);
    if (fd < 0) {
        // A module that cannot be read gives an empty list, which differs from the one expected
        // name, so the test fails instead of passing unnoticed.
        return names;
    }
    struct stat info {};
    fstat(fd, &info);
    void* mapped = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    // A mapping outlives its descriptor, so from here on munmap is the one cleanup left.
    close(fd);
    if (mapped == MAP_FAILED) {
        return names;
    }
    const auto* base = static_cast<const unsigned char*>(mapped);
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(base);
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(base + header->e_shoff);
    for (int i = 0; i < header->e_shnum; i++) {
        if (sections[i].sh_type != SHT_DYNSYM) {
            continue;
        }
        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(base + sections[i].sh_offset);
        // In a symbol table section sh_link is the index of the string table, and each st_name is
        // an offset into that table.
        const char* strings = reinterpret_cast<const char*>(base + sections[sections[i].sh_link].sh_offset);
        const size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
        // Entry 0 of an ELF symbol table is the reserved null symbol.
        for (size_t s = 1; s < count; s++) {
            const int binding = ELF64_ST_BIND(symbols[s].st_info);
            // Symbols without a section are imports. Weak definitions count as well as global
            // ones, since other objects can bind to them too.
            if (symbols[s].st_shndx != SHN_UNDEF && (binding == STB_GLOBAL || binding == STB_WEAK)) {
                names.emplace_back(strings + symbols[s].st_name);
            }
        }
    }
    munmap(mapped, static_cast<size_t>(info.st_size));
    return names;
}

std::vector<std::string> GoldenEventNames() {
    // The start test uses the number of lines as the expected number of events, so a blank line in
    // the file would count as one more event.
    std::ifstream file(testenvironment::Required("VANTREL_TEST_DATA") + "/game/event-numbers.txt");
    std::vector<std::string> names;
    for (std::string line; std::getline(file, line);) {
        names.push_back(line);
    }
    return names;
}

using ModuleHost = GameHostTest;

TEST_F(ModuleHost, OnlyTheExportIsVisible) {
    EXPECT_EQ(DefinedDynamicSymbols(enginetest::GameModule().c_str()), std::vector<std::string>{"GetGameAPI"});
}

TEST_F(ModuleHost, TheExportAnswersVersion7WithTheGameAndEditObjects) {
    // Asked for version 6 the export still answers with its own version and filled-in objects,
    // which leaves the comparison to the caller.
    for (int version : {GAME_DLL_API_VERSION, 6}) {
        const gameAPIExports_t* exports = Bind(version);
        ASSERT_NE(exports, nullptr);
        EXPECT_EQ(exports->version, GAME_DLL_API_VERSION);
        EXPECT_NE(exports->game, nullptr);
        EXPECT_NE(exports->gameEdit, nullptr);
        dlclose(module);
        module = nullptr;
    }
}

TEST_F(ModuleHost, StartingPrintsTheBannersAndStartsEventsAndClasses) {
    StartGame();
    const std::string output = hostCommon.Output();
    const std::string expected = "--------- Initializing Game ----------\n"
                                 "gamename: baseVesk-1\n"
                                 "gamedate: " + std::string(cvars->GetString("gamedate")) + "\n"
                                 "Initializing event system\n"
                                 "..." + std::to_string(GoldenEventNames().size()) + " event definitions\n"
                                 "Initializing class hierarchy\n"
                                 "...366 classes, 2121792 bytes for event callbacks\n"
                                 "Initializing scripts\n"
                                 "Compiled '";
    EXPECT_NE(output.find(expected), std::string::npos) << output;
    const std::string end = "  Statements: 9, ";
    // Each search starts where the earlier text was found, so the order is checked too. If the
    // earlier text is missing, the search starts at npos and fails as well.
    EXPECT_NE(output.find(end, output.find(expected)), std::string::npos) << output;
    EXPECT_NE(output.find(" Thread size: ", output.find(end)), std::string::npos) << output;
    EXPECT_NE(output.find("...2 aas types\ngame initialized.\n--------------------------------------\n"),
              std::string::npos) << output;
    Run("listClasses");
    EXPECT_NE(hostCommon.Output().find("...366 classes"), std::string::npos);

    hostCommon.Clear();
    game->Shutdown();
    gameStarted = false;
    EXPECT_EQ(hostCommon.Output(),
              "------------ Game Shutdown -----------\n"
              "--------- Game Map Shutdown ----------\n--------------------------------------\n"
              "Shutdown event system\n"
              "--------------------------------------\n");
    hostCommon.Clear();
    Run("listClasses");
    EXPECT_EQ(hostCommon.Output().find("...366 classes"), std::string::npos) << "game commands leave with the game";
}

TEST_F(ModuleHost, NoCommandOfTheModuleOutlivesItsShutdownAndUnloading) {
    StartGame();
    Run("getmapname");
    hostCommon.Clear();
    Run("testtext hello");
    EXPECT_EQ(hostCommon.Output(), "hello\n");
    game->Shutdown();
    gameStarted = false;
    dlclose(module);
    module = nullptr;
    // Left registered, these would call into the unloaded module and crash.
    for (const char* command : {"testtext x", "entitysize", "assert", "getmapname", "listEntities"}) {
        hostCommon.Clear();
        Run(command);
        // Searching backwards from position 0 matches at the very start of the output or not at
        // all.
        EXPECT_EQ(hostCommon.Output().rfind("Unknown command", 0), 0u) << command << ": " << hostCommon.Output();
    }
}

TEST_F(ModuleHost, TheModuleKeepsItsOwnBaseLibraryGlobals) {
    // Host and module each hold a copy of these globals. The host's values are noted before the
    // start, so a module that wrote to them would show.
    zkSIMDProcessor* const hostProcessor = simdProcessor;
    zkCVar* const hostList = zkCVar::staticVars;
    StartGame();
    EXPECT_EQ(simdProcessor, hostProcessor);
    EXPECT_EQ(zkCVar::staticVars, hostList);
    EXPECT_EQ(zkLib::common, static_cast<zkCommon*>(&hostCommon));
    game->Shutdown();
    gameStarted = false;
    // The module's shutdown freed its own processor and pools, not the host's.
    EXPECT_EQ(simdProcessor, hostProcessor);
    // 1 + 4 + 9 + 16 = 30 shows that the host's processor can still be called, not just that its
    // pointer is unchanged.
    float a[4] = {1, 2, 3, 4};
    float sum = 0.0f;
    simdProcessor->DotSum(sum, a, a, 4);
    EXPECT_EQ(sum, 30.0f);
    EXPECT_EQ(zkLib::cvarSystem, static_cast<zkCVarSystem*>(cvars.get()));
}

TEST_F(ModuleHost, AnEngineErrorDuringAModuleCallReachesTheEngineAsItsException) {
    Bind();
    hostCommon.errorOnText = "Initializing class hierarchy";
    try {
        game->Init();
        FAIL() << "no error";
    } catch (const zkException& error) {
        // The exception is raised in the host's print and passes through the module's frames on
        // its way here.
        EXPECT_STREQ(error.error, "Initializing class hierarchy\n");
    }
    hostCommon.errorOnText.clear();
    gameStarted = true;  // shut down what was started before the error
}

}  // namespace
