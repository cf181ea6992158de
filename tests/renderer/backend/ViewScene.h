/*
 * Building a scene links its view, light, surface, material and geometry records by raw pointers
 * to one another, then a test hands the view to RB_DrawFrameView. For its lifetime the scene also
 * puts its own images in six slots of the global image manager, and its destructor restores the
 * earlier ones. The image manager must therefore exist first, and scenes that overlap must end in
 * reverse order of construction.
 */
#ifndef TESTS_RENDERER_BACKEND_VIEWSCENE_H
#define TESTS_RENDERER_BACKEND_VIEWSCENE_H

// A hand-built view for the back end: one wall quad lit by one light, with a
// shadow volume, the materials, images and vertex-cache entries it needs.
// Nothing here needs the front end; tests change the fields they look at.

#include <algorithm>
#include <vector>

#include "baselib/math/DrawVert.h"
#include "renderer/ViewRecords.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/geometry/VertexCache.h"
#include "renderer/image/Image.h"
#include "renderer/image/ImageManager.h"
#include "renderer/material/Material.h"
#include "renderer/trace/LocalTraceTree.h"

// Indexes into the scene's register array, not values: stages name their colours and condition by
// these, so a colour entry of SREG_HALF reads 0.5.
enum sceneRegister_t : int { SREG_ZERO, SREG_ONE, SREG_HALF, NUM_SCENE_REGISTERS };

// An image that counts as loaded, so binding it only binds.
struct residentImage_t : zkImage {
    // The caller picks the texture number, which lets a test recognise the image in a recorded
    // bind call. The width of 64 makes one texel 1/64 = 0.015625, the offset the glow blur test
    // expects.
    explicit residentImage_t(const char* name, uint32_t texture) : zkImage(name) {
        texnum = texture;
        opts.textureType = IT_2D;
        opts.width = 64;
        opts.height = 64;
    }
};

class ViewScene {
public:
    ViewScene() {
        saved = {imageManager->blackImage, imageManager->whiteImage, imageManager->flatNormalMap,
                 imageManager->normalCubeMapImage, imageManager->specularTableImage, imageManager->ambientNormalMap};
        imageManager->blackImage = &black;
        imageManager->whiteImage = &white;
        imageManager->flatNormalMap = &flat;
        imageManager->normalCubeMapImage = &cube;
        imageManager->specularTableImage = &table;
        imageManager->ambientNormalMap = &ambient;

        registers[SREG_ZERO] = 0.0f;
        registers[SREG_ONE] = 1.0f;
        registers[SREG_HALF] = 0.5f;

        // Tests rely on this order, as wallStages[1] is the diffuse stage. The material borrows
        // the vector's storage, so growing the vector later means setting stages and numStages
        // again.
        wallStages = {Stage(SL_BUMP, &bump), Stage(SL_DIFFUSE, &diffuse)};
        wall.stages = wallStages.data();
        wall.numStages = static_cast<int>(wallStages.size());
        wall.coverage = MC_OPAQUE;
        lightStages = {Stage(SL_AMBIENT, &lightImage)};
        lightShader.stages = lightStages.data();
        lightShader.numStages = 1;

        BuildWall();
        BuildShadowVolume();

        for (float* m : {entity.modelMatrix, entity.modelViewMatrix, view.projectionMatrix}) {
            std::fill(m, m + 16, 0.0f);
            m[0] = m[5] = m[10] = m[15] = 1.0f;
        }
        // The bounds are inclusive: 63 and 47 give a view of 64 x 48 pixels.
        view.viewport.x2 = 63;
        view.viewport.y2 = 47;
        view.scissor = view.viewport;
        view.visibleEntities = &entity;
        // Only the wall is listed here; the shadow volume is reached through the light. The wall
        // also hangs on the light's chain, so a plain view draws it twice: once for depth, once
        // lit.
        surfacePointers = {&wallSurface};
        view.surfaces = surfacePointers.data();
        view.numSurfaces = 1;
        view.visibleLights = &light;

        wallSurface.geometry = &wallTri;
        wallSurface.entity = &entity;
        wallSurface.material = &wall;
        wallSurface.registers = registers;
        wallSurface.scissor = view.viewport;
        shadowSurface.geometry = &shadowTri;
        shadowSurface.entity = &entity;
        shadowSurface.registers = registers;
        shadowSurface.scissor = view.viewport;
        // The depth-bounds test looks for exactly this pair in glDepthBoundsEXT.
        shadowSurface.scissor.zmin = 0.25f;
        shadowSurface.scissor.zmax = 0.75f;

        light.lightShader = &lightShader;
        light.registers = registers;
        light.falloffImage = &falloff;
        light.scissor = view.viewport;
        light.localLitSurfaces = &wallSurface;
        light.globalShadowSurfaces = &shadowSurface;
    }
    ~ViewScene() {
        // Traced surfaces keep a triangle tree; these records are not released.
        R_FreeLocalTraceTree(&wallTri);
        R_FreeLocalTraceTree(&shadowTri);
        // The stage arrays belong to the vectors, so the materials let go of them before their own
        // destructors run.
        wall.stages = nullptr;
        wall.numStages = 0;
        lightShader.stages = nullptr;
        lightShader.numStages = 0;
        imageManager->blackImage = saved[0];
        imageManager->whiteImage = saved[1];
        imageManager->flatNormalMap = saved[2];
        imageManager->normalCubeMapImage = saved[3];
        imageManager->specularTableImage = saved[4];
        imageManager->ambientNormalMap = saved[5];
    }
    // A copy would keep pointers into the source scene's members and would restore the manager's
    // images a second time.
    ViewScene(const ViewScene&) = delete;
    ViewScene& operator=(const ViewScene&) = delete;

    // Condition and all four colour entries read 1, so the stage is active and white until a test
    // changes it. The image may be null, as for a stage drawn by its own program.
    static materialStage_t Stage(int lighting, zkImage* image) {
        materialStage_t stage{};
        stage.conditionRegister = SREG_ONE;
        stage.lighting = lighting;
        stage.texture.image = image;
        for (int& c : stage.color) {
            c = SREG_ONE;
        }
        return stage;
    }

    residentImage_t black{"_black", 1}, white{"_white", 2}, flat{"_flat", 3}, cube{"_normalCubeMap", 4};
    residentImage_t table{"_specularTable", 5}, ambient{"_ambient", 6}, bump{"bump", 7}, diffuse{"diffuse", 8};
    residentImage_t falloff{"falloff", 9}, lightImage{"light", 10};
    float registers[NUM_SCENE_REGISTERS] = {};
    std::vector<materialStage_t> wallStages, lightStages;
    zkMaterial wall, lightShader;
    std::vector<zkDrawVert> wallVerts;
    std::vector<int> wallIndexes;
    std::vector<float> shadowVerts;
    std::vector<int> shadowIndexes;
    vertCache_t wallCache{}, shadowCache{};
    triSurface_t wallTri{}, shadowTri{};
    visibleEntity_t entity{};
    visibleLight_t light{};
    viewSurface_t wallSurface{}, shadowSurface{};
    std::vector<viewSurface_t*> surfacePointers;
    frameView_t view{};

private:
    // Borrows the data without copying: vertexes edited in place reach the next draw, but resizing
    // the vector leaves the pointer dangling.
    static vertCache_t CacheOver(void* data, int size) {
        vertCache_t cache{};
        cache.memory = static_cast<unsigned char*>(data);
        cache.size = size;
        cache.tag = CACHE_USED;
        return cache;
    }
    void BuildWall() {
        wallVerts.resize(4);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int i = 0; i < 4; i++) {
            wallVerts[i] = zkDrawVert{};
            wallVerts[i].xyz = zkVec3(corners[i][0], corners[i][1], -2.0f);
            // Maps corners from -1..1 to texture coordinates 0..1.
            wallVerts[i].st = zkVec2((corners[i][0] + 1) / 2, (corners[i][1] + 1) / 2);
        }
        // Clockwise seen from the view origin: the side that front-sided culling keeps.
        wallIndexes = {0, 2, 1, 0, 3, 2};
        wallCache = CacheOver(wallVerts.data(), static_cast<int>(wallVerts.size() * sizeof(zkDrawVert)));
        wallTri.numVerts = 4;
        wallTri.verts = wallVerts.data();
        wallTri.numIndexes = 6;
        wallTri.indexes = wallIndexes.data();
        wallTri.ambientCache = &wallCache;
    }
    void BuildShadowVolume() {
        // Eight vertexes of four floats, all equal, with every index 0: the triangles have no
        // area, so this volume serves recorded calls and shadows no pixels.
        shadowVerts.assign(8 * 4, 1.0f);
        shadowIndexes.assign(36, 0);
        shadowCache = CacheOver(shadowVerts.data(), static_cast<int>(shadowVerts.size() * sizeof(float)));
        shadowTri.numVerts = 8;
        shadowTri.numIndexes = 36;
        shadowTri.indexes = shadowIndexes.data();
        // Each cap takes 6 indexes: 36 with both, 30 without the front one, 24 for the sides
        // alone.
        shadowTri.shadowIndexesWithoutFrontCap = 30;
        shadowTri.shadowIndexesWithoutCaps = 24;
        shadowTri.shadowVertexCache = &shadowCache;
    }

    // Filled and restored by position, so the constructor's list and the destructor's indexes must
    // change together.
    std::vector<zkImage*> saved;
};

#endif
