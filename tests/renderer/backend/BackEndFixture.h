#ifndef TESTS_RENDERER_BACKEND_BACKENDFIXTURE_H
#define TESTS_RENDERER_BACKEND_BACKENDFIXTURE_H

// The renderer fixture with the recording GL table, an empty in-memory file
// system and the program table back at its built-in rows.

#include <string>

#include "framework/FileSystem.h"
#include "renderer/backend/ARBPrograms.h"
#include "tests/renderer/RendererFixture.h"
#include "tests/renderer/ShippedData.h"
#include "tests/support/GLRecorder.h"

// The one draw call of the test scene's wall.
inline const std::string WALL_DRAW = "glDrawElements(0x4, 6)";

class BackEndTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        savedFileSystem = fileSystem;
        fileSystem = &TestHost().fileSystem;
        TestHost().fileSystem.Clear();
        R_ResetARBProgramTable();
    }
    void TearDown() override {
        R_ResetARBProgramTable();
        TestHost().fileSystem.Clear();
        fileSystem = savedFileSystem;
        RendererTest::TearDown();
    }

    static void AddFile(const std::string& path, const std::string& text) {
        TestHost().fileSystem.AddFile(path, text);
    }
    // A file of the project's own program folder, data/base/glprogs.
    static std::string ShippedProgram(const std::string& name) {
        return ReadShippedData(std::string("glprogs/") + name);
    }
    // Eight stencil bits and texture units and sixteen image units: a card every pass can run on.
    static void GiveTheCardEveryPass() {
        glCaps.stencilBitCount = 8;
        glCaps.textureUnits = 8;
        glCaps.textureImageUnits = 16;
    }
    // Interactions through vertex programs, no light limit, and wrapping stencil steps.
    static void DrawEveryLightThroughPrograms() {
        renderSystemLocal.backEndLightLimit = 999.0f;
        renderSystemLocal.stencilOpIncrement = GL_INCR_WRAP_EXT;
        renderSystemLocal.stencilOpDecrement = GL_DECR_WRAP_EXT;
        renderSystemLocal.backEndUsesVertexPrograms = true;
    }
    static std::string Output() { return TestHost().common.Output(); }
    static const std::vector<std::string>& Warnings() { return TestHost().common.warnings; }

    // GL is up with both program kinds.
    static void StartGL() {
        glCaps.glRunning = true;
        glCaps.hasVertexPrograms = true;
        glCaps.hasFragmentPrograms = true;
    }

    GLRecorder gl;
    zkFileSystem* savedFileSystem = nullptr;
};

#endif
