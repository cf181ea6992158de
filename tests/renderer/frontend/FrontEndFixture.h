#ifndef TESTS_RENDERER_FRONTEND_FRONTENDFIXTURE_H
#define TESTS_RENDERER_FRONTEND_FRONTENDFIXTURE_H

// The world fixture with frame memory, the vertex cache (system memory) and
// the image manager running, views captured as they are queued, and helpers
// that build views, boxes and light materials.

#include <cstring>
#include <string>
#include <vector>

#include "baselib/math/JointTransform.h"
#include "baselib/simd/SIMDProcessor.h"

#include "renderer/geometry/TriSurface.h"
#include "renderer/geometry/VertexCache.h"
#include "renderer/frontend/FrontEnd.h"
#include "renderer/frontend/FrontEndMath.h"
#include "renderer/image/ImageManager.h"
#include "renderer/material/Material.h"
#include "renderer/model/ModelMd5.h"
#include "tests/renderer/world/TestModels.h"
#include "tests/renderer/world/WorldFixture.h"
#include "tests/support/FrontEndFrames.h"
#include "tests/support/RenderViewCapture.h"

class FrontEndTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        imageManager->Init();
        StartFrontEndFrames();
        R_ResetSingleAreaReport();
    }
    void TearDown() override {
        // The models' surfaces outlive the cache: clear their slots first.
        vertexCache.ReleaseAll();
        while (!renderSystemLocal.worlds.empty()) {
            renderSystemLocal.FreeRenderWorld(renderSystemLocal.worlds.back());
        }
        // Their surfaces go back to the allocators before those shut down.
        for (zkRenderModel* model : boxModels) {
            models.RemoveModel(model);
            delete model;
        }
        boxModels.clear();
        WorldTest::TearDown();
        vertexCache.Shutdown();
    }

    // A view from the origin along +x, 90 x 90 degrees, 640 x 480 pixels.
    static renderViewParms_t View(const zkVec3& origin, float fov = 90.0f) {
        renderViewParms_t view;
        std::memset(static_cast<void*>(&view), 0, sizeof(view));
        view.width = 640;
        view.height = 480;
        view.fov_horizontal = fov;
        view.fov_y = fov;
        view.viewOrigin = origin;
        view.viewAxis.Identity();
        return view;
    }
    // A frame-memory view record as RenderScene makes it, without rendering it.
    frameView_t* ViewRecord(const renderViewParms_t& parms) {
        auto* view = static_cast<frameView_t*>(R_FrameAllocZeroed(sizeof(frameView_t)));
        view->renderView = parms;
        view->viewport = {0, 0, 639, 479, 0.0f, 1.0f};
        view->scissor = {0, 0, 639, 479, 0.0f, 1.0f};
        view->areaSearchOrigin = parms.viewOrigin;
        view->renderWorld = world;
        return view;
    }
    // Renders the view through the world and returns the queued record (null when none).
    const frameView_t* Render(const renderViewParms_t& parms) {
        RenderViewCapture capture;
        world->RenderScene(&parms);
        return RenderViewCapture::Views().empty() ? nullptr : RenderViewCapture::Views().back();
    }
    // Materials of the test, parsed again from "materials/front.mtr".
    void Materials(const std::string& text) {
        TestHost().fileSystem.AddFile("materials/front.mtr", text);
        declManagerLocal.Shutdown();
        declManagerLocal.Init();
    }
    // A closed box model (12 triangles) of the given half size, listed under its name.
    zkRenderModel* BoxModel(const char* name, float half, const char* material = "textures/box") {
        zkRenderModel* model =
            AddClosedBoxModel(*renderModelManager, name, half, declManagerLocal.FindMaterial(material));
        boxModels.push_back(model);
        return model;
    }

    // The model-space joint matrices of a skinned model's default pose (none for other models).
    static std::vector<zkJointMat> DefaultPoseJoints(const zkRenderModel* model) {
        std::vector<zkJointMat> joints(static_cast<size_t>(model->NumJoints()));
        if (joints.empty()) {
            return joints;
        }
        std::vector<int> parents;
        for (int i = 0; i < model->NumJoints(); i++) {
            const zkMD5Joint* parent = model->GetJoints()[i].parent;
            parents.push_back(parent != nullptr ? static_cast<int>(parent - model->GetJoints()) : -1);
        }
        simdProcessor->ConvertJointQuatsToJointMats(joints.data(), model->GetDefaultPose(), model->NumJoints());
        simdProcessor->TransformJoints(joints.data(), parents.data(), 1, model->NumJoints() - 1);
        return joints;
    }

    // Whether the entity definition got a view record in the view.
    static bool HasEntity(const frameView_t* view, int handle) {
        for (const visibleEntity_t* e = view->visibleEntities; e != nullptr; e = e->next) {
            if (e->entity != nullptr && e->entity->index == handle) {
                return true;
            }
        }
        return false;
    }
    static bool HasLight(const frameView_t* view, int handle) {
        for (const visibleLight_t* l = view->visibleLights; l != nullptr; l = l->next) {
            if (l->light->index == handle) {
                return true;
            }
        }
        return false;
    }

    std::vector<zkRenderModel*> boxModels;
};

#endif
