// Declaration files: the input is one file of declarations in the entity
// definition folder, where every type the manager knows may appear by its
// keyword (entity definitions with inheritance and cycles, tables, skins,
// sound shaders, effects, particles, articulated figures ...). Every
// declaration then parses; an entity definition ends with its class name
// and no "inherit" key left, and a second lookup of any declaration gives
// the same object. Materials are left to the material target.
//
// Input: the file's text.

#include <cstdint>
#include <string>

#include "engine/main/EngineDeclTypes.h"
#include "framework/decl/DeclManagerLocal.h"
#include "framework/decl/types/DeclEntityDef.h"
#include "tests/support/EngineCommandSystems.h"
#define FUZZ_OWN_START
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr const char* DECL_FILE = "def/fuzz.def";

void CheckEntityDef(const zkDecl* decl) {
    const auto* def = static_cast<const zkDeclEntityDef*>(decl);
    fuzz::FuzzCheck(def->dict.MatchPrefix("inherit") == nullptr, "no inherit key after resolution");
    fuzz::FuzzCheck(zkStr::CompareNoCase(def->dict.GetString("classname"), def->GetName()) == 0, "class name is the name");
}

void ParseEveryDecl() {
    for (int t = 0; t < DECL_MAX_TYPES; t++) {
        const zkDeclType type = static_cast<zkDeclType>(t);
        if (type == DECL_MATERIAL || !declManagerLocal.IsRegisteredType(type)) {
            continue;
        }
        for (int i = 0; i < declManagerLocal.GetNumDecls(type); i++) {
            const zkDecl* decl = declManagerLocal.DeclByIndex(type, i, true);
            fuzz::FuzzCheck(decl != nullptr, "every decl has an object");
            // An empty stored name (a name such as "." cut at its last '.')
            // is looked up as the empty-name placeholder instead.
            if (decl->GetName()[0] != '\0') {
                fuzz::FuzzCheck(declManagerLocal.FindType(type, decl->GetName(), false) == decl, "a lookup finds it");
            }
            if (type == DECL_ENTITYDEF || type == DECL_MAPDEF) {
                CheckEntityDef(decl);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Start();
    StartEngineCommandSystems();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    declManagerLocal.Shutdown();
    TestHost().fileSystem.Clear();
    TestHost().common.Clear();
    TestHost().fileSystem.AddFile(DECL_FILE, fuzz::UpToNul(std::string(reinterpret_cast<const char*>(data), size)));
    fuzz::RunRefusable([] {
        InstallEngineDeclTypes();
        declManagerLocal.Init();
        declManagerLocal.AddDeclFolder("def", ".def", DECL_ENTITYDEF);
        ParseEveryDecl();
    });
    return 0;
}
