#ifndef TESTS_RENDERER_MATERIAL_MATERIALFIXTURE_H
#define TESTS_RENDERER_MATERIAL_MATERIALFIXTURE_H

// Materials parsed from an in-memory .mtr file with the image manager
// running (so missing images become the default image), the program and
// GUI hooks answered by the test, and the shader-level cvars restored.

#include <string>
#include <vector>

#include "renderer/RenderCVars.h"
#include "renderer/image/Image.h"
#include "renderer/image/ImageManager.h"
#include "renderer/material/Material.h"
#include "renderer/material/MaterialHooks.h"
#include "tests/framework/decl/DeclFixture.h"

class MaterialTest : public DeclTest {
protected:
    void SetUp() override {
        DeclTest::SetUp();
        imageManager->Init();
        savedFindProgram = R_FindARBProgram;
        savedUsesInteraction = R_ARBProgramUsesTextureUnits23;
        savedFindGui = R_FindGui;
    }
    void TearDown() override {
        R_FindARBProgram = savedFindProgram;
        R_ARBProgramUsesTextureUnits23 = savedUsesInteraction;
        R_FindGui = savedFindGui;
        r_shaderLevel.SetInteger(0);
        r_skipNewAmbient.SetInteger(0);
        DeclTest::TearDown();
        imageManager->Shutdown();
    }

    // "m <body>" parsed after the extra declarations; the tables "sinTable"
    // and "cosTable" give 0.25 and 0.75 at index 0.
    const zkMaterial& Parse(const std::string& body, const std::string& extra = "") {
        declManagerLocal.Shutdown();
        TestHost().fileSystem.Clear();
        TestHost().common.Clear();
        AddFile("materials/t.mtr", "table sinTable { snap { 0.25, 1 } }\ntable cosTable { snap { 0.75, 0 } }\n" +
                                       extra + "\nm " + body + "\n");
        declManagerLocal.Init();
        return *declManagerLocal.FindMaterial("m", false);
    }

    // Registers evaluated for one surface with these parameters.
    static std::vector<float> Evaluate(const zkMaterial& material, std::vector<float> parms = {}, int timeMs = 0) {
        parms.resize(MAX_ENTITY_SHADER_PARMS);
        materialViewParms_t view = {};
        view.time = timeMs;
        std::vector<float> registers(static_cast<size_t>(material.numRegisters));
        material.EvaluateRegisters(registers.data(), parms.data(), &view, nullptr);
        return registers;
    }

    static std::string ImageOf(const materialStage_t* stage) {
        return stage->texture.image != nullptr ? stage->texture.image->name.c_str() : "<none>";
    }

    decltype(R_FindARBProgram) savedFindProgram = nullptr;
    decltype(R_ARBProgramUsesTextureUnits23) savedUsesInteraction = nullptr;
    decltype(R_FindGui) savedFindGui = nullptr;
};

#endif
