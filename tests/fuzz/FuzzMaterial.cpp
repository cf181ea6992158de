// Material declarations on untrusted text. The input is one ".mtr" file
// (up to its first 0 byte); every declaration in it is parsed, a bad one
// becoming the default material. Each parsed material is then used as a
// surface would use it: its registers are evaluated for a view, and every
// register a stage names must lie inside the evaluated array.
//
// Input: one settings byte (the view time in tenths of a second), then the
// file text. A table and a second material are declared ahead of it, so
// table terms and material references have something to find.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/main/EngineDeclTypes.h"
#include "framework/DeclManager.h"
#include "renderer/image/ImageManager.h"
#include "renderer/material/Material.h"
#include "tests/fuzz/FuzzModelSupport.h"

namespace {

constexpr const char* MATERIAL_FILE = "materials/fuzz.mtr";
constexpr const char* FIXED_DECLARATIONS =
    "table ramp { { 0, 1, 0.5 } }\ntable snapped { snap { 0.25, 1 } }\ntextures/known { { map _white } }\n";

void CheckRegister(int reg, int numRegisters, const char* what) {
    fuzz::FuzzCheck(reg >= 0 && reg < numRegisters, what);
}

void UseMaterial(const zkMaterial* material, int timeMs) {
    const int numRegisters = material->numRegisters;
    fuzz::FuzzCheck(numRegisters >= EXP_REG_NUM_PREDEFINED && numRegisters <= MAX_EXPRESSION_REGISTERS,
                    "register count");
    std::vector<float> registers(static_cast<size_t>(numRegisters));
    const float parms[MAX_ENTITY_SHADER_PARMS] = {1.0f, 0.5f, 0.25f, 1.0f, 0.0f, 2.0f};
    materialViewParms_t view{};
    view.time = timeMs;
    material->EvaluateRegisters(registers.data(), parms, &view, nullptr);
    for (int i = 0; i < material->GetNumStages(); i++) {
        const materialStage_t* stage = material->GetStage(i);
        CheckRegister(stage->conditionRegister, numRegisters, "stage condition register");
        for (int c = 0; c < 4; c++) {
            CheckRegister(stage->color[c], numRegisters, "stage colour register");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartModels(nullptr);
    declManagerLocal.Shutdown();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const int timeMs = input.Byte() * 100;
    const std::string text = fuzz::UpToNul(input.Rest());
    fuzz::ResetHost();
    TestHost().fileSystem.Clear();
    TestHost().fileSystem.AddFile(MATERIAL_FILE, FIXED_DECLARATIONS + text);
    imageManager->Init();
    InstallEngineDeclTypes();
    declManagerLocal.Init();
    renderSystemLocal.fallbackMaterial = declManager->FindMaterial("_default", true);
    fuzz::RunRefusable([&] {
        const int count = declManager->GetNumDecls(DECL_MATERIAL);
        for (int i = 0; i < count; i++) {
            const zkMaterial* material = static_cast<const zkMaterial*>(declManager->DeclByIndex(DECL_MATERIAL, i));
            if (material != nullptr) {
                UseMaterial(material, timeMs);
            }
        }
    });
    renderSystemLocal.fallbackMaterial = nullptr;
    declManagerLocal.Shutdown();
    imageManager->Shutdown();
    return 0;
}
