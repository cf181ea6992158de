/*
 * Lets a test draw into a batch and check what came out as plain values. SetUp points the global
 * output sink at the recording one, so emitted surfaces land in its list, while finished views are
 * read through Views(). Frame data and the vertex cache have to be up before anything is emitted,
 * because the geometry is copied into both. TearDown puts the old sink back before the rest is
 * taken apart.
 */
#ifndef TESTS_RENDERER_GUI2D_GUI2DFIXTURE_H
#define TESTS_RENDERER_GUI2D_GUI2DFIXTURE_H

// The model fixture (decl manager with a few materials) with GL counted as
// running on the recording table, frame memory, a system-memory vertex
// cache, every queued view kept and every surface the batch adds recorded.

#include <cstring>
#include <vector>

#include "renderer/FrameMemory.h"
#include "renderer/GLCaps.h"
#include "renderer/ViewRecords.h"
#include "renderer/geometry/VertexCache.h"
#include "renderer/model/ModelFrontEnd.h"
#include "tests/renderer/model/ModelFixture.h"
#include "tests/support/GLRecorder.h"
#include "tests/support/RenderViewCapture.h"

struct addedSurface_t {
    const triSurface_t* geometry;
    visibleEntity_t entity;
    float color[4];
    const zkMaterial* material;
};

class RecordingGuiSink : public zkModelOutputSink {
public:
    viewSurface_t* AddViewSurface(const triSurface_t* geometry, const visibleEntity_t* viewEntity,
                                  const renderEntity_t* renderEntity, const zkMaterial* material,
                                  const zkPixelRect&) override {
        // The entity is copied, but the geometry stays a pointer into frame memory and is good
        // only while that frame's data last.
        addedSurface_t added{geometry, *viewEntity, {}, material};
        // A surface's colour travels in the first four material parameters.
        std::memcpy(added.color, renderEntity->materialParms, sizeof(added.color));
        surfaces.push_back(added);
        // No view surface is built, so callers have to cope with null.
        return nullptr;
    }
    void DebugLine(const zkVec4&, const zkVec3&, const zkVec3&) override {}
    void DebugBox(const zkVec4&, const zkVec3&, const zkVec3&, const zkMat3&) override {}
    void DebugText(const char*, const zkVec3&, float, const zkVec4&, const zkMat3&, int) override {}

    std::vector<addedSurface_t> surfaces;
};

class Gui2DTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        R_InitFrameData();
        glCaps.hasVertexBuffers = false;
        vertexCache.Init();
        capture = new RenderViewCapture;
        savedSink = modelOutputSink;
        modelOutputSink = &sink;
        batch.Clear();
        plain = Material("textures/plain");
        other = Material("textures/other");
    }
    void TearDown() override {
        modelOutputSink = savedSink;
        delete capture;
        batch.Free();
        // Tests also draw through the render system's own batch, which would otherwise carry over
        // into the next test.
        renderSystemLocal.guiBatch.Free();
        // A test may have pointed this at a local view that is gone by now.
        renderSystemLocal.currentView = nullptr;
        vertexCache.Shutdown();
        ModelTest::TearDown();
    }
    static const std::vector<const frameView_t*>& Views() { return RenderViewCapture::Views(); }

    GLRecorder gl;
    RecordingGuiSink sink;
    zkGuiBatch batch;
    const zkMaterial* plain = nullptr;
    const zkMaterial* other = nullptr;

private:
    RenderViewCapture* capture = nullptr;
    zkModelOutputSink* savedSink = nullptr;
};

#endif
