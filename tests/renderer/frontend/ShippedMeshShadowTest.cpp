// Shadows of the figures the data set's maps put in front of the player:
// every shipped skinned mesh, in its default pose under a point light from
// several sides, casts stencil shadow volumes that are closed and wound
// consistently, on both dynamic paths (shadow vertices built on the CPU, and
// the doubled vertices the shadow vertex program extrudes), under point
// lights and a spot. A volume with an
// edge that no other triangle meets in reverse lets the stencil count leak:
// the player sees a streak of shadow or light across the room.

#include <array>
#include <map>
#include <string>
#include <vector>

#include "renderer/RenderSystemLocal.h"
#include "renderer/frontend/Interaction.h"
#include "renderer/frontend/ShadowVolume.h"
#include "renderer/model/ModelMd5.h"
#include "tests/renderer/ShippedData.h"
#include "tests/renderer/frontend/FrontEndFixture.h"

namespace {

const char* const SHIPPED_MESHES[] = {
    "models/mannequin/mannequin.md5mesh",   "models/demo/figure.md5mesh", "models/demo/player.md5mesh",
    "models/demo/bird.md5mesh",             "models/demo/figure_gib_upper.md5mesh",
    "models/demo/figure_gib_lower.md5mesh",
};

// Where the entity stands, and the light's offsets from it: beside, above,
// below and diagonally from the figure, in a light box that holds it whole.
const zkVec3 FIGURE_ORIGIN(192, 64, 64);
const zkVec3 LIGHT_OFFSETS[] = {zkVec3(120, 0, 30), zkVec3(0, -90, 40), zkVec3(10, 20, 150), zkVec3(-70, 60, -40)};
const zkVec3 WHOLE_FIGURE_RADIUS(400, 400, 400);
// A spot's volume comes from its projection vectors alone.
const zkVec3 LIGHT_RADIUS_UNUSED(0, 0, 0);

// A volume vertex as the stencil pass sees it: a position, near (w = 1) or
// at infinity (w = 0).
using volumePoint_t = std::array<float, 4>;

class ShippedMeshShadows : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        Materials("lights/white { { map _white } }\n");
        ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    }
    void TearDown() override {
        renderSystemLocal.backEndUsesVertexPrograms = false;
        Release();
        FrontEndTest::TearDown();
    }
    void Release() {
        if (entityHandle >= 0) {
            world->FreeEntityDef(entityHandle);
            entityHandle = -1;
        }
        delete instance;
        instance = nullptr;
        delete model;
        model = nullptr;
    }

    // The shipped mesh in its default pose; its instance's surfaces are the geometry the shadows are made of.
    void Instantiate(const char* path) {
        TestHost().fileSystem.AddFile(path, ReadShippedData(path), 2);
        model = new zkRenderModelMD5;
        model->InitFromFile(path);
        ASSERT_FALSE(model->IsDefaultModel()) << path;
        joints = DefaultPoseJoints(model);
        entity = Entity(model, FIGURE_ORIGIN, zkBounds());
        entity.numJoints = model->NumJoints();
        entity.joints = joints.data();
        entity.bounds = model->Bounds(nullptr);
        entityHandle = world->AddEntityDef(&entity);
        entityDef = world->entityDefs[entityHandle];
        instance = model->InstantiateDynamicModel(&entity, nullptr, nullptr);
        ASSERT_NE(instance, nullptr);
        ASSERT_GT(instance->NumSurfaces(), 0);
    }

    zkRenderLightLocal* AddLight(const zkVec3& origin, const zkVec3& radius) {
        return AddLight(PointLight(origin, radius));
    }
    zkRenderLightLocal* AddLight(renderLightParms_t parms) {
        parms.lightMaterial = declManagerLocal.FindMaterial("lights/white");
        return world->lightDefs[world->AddLightDef(&parms)];
    }

    static volumePoint_t Point(const triSurface_t* tri, const triSurface_t* volume, int index) {
        if (volume->shadowVertexes != nullptr) {
            const shadowVertex_t& v = volume->shadowVertexes[index];
            return {v.x, v.y, v.z, v.w};
        }
        // The doubled vertices of the vertex program: 2v is the vertex, 2v + 1 its extrusion.
        const zkVec3& p = tri->verts[index / 2].xyz;
        return {p.x, p.y, p.z, (index & 1) != 0 ? 0.0f : 1.0f};
    }

    // Edges of the volume, by the points they join, that no triangle runs the other way.
    static int UnmatchedEdges(const triSurface_t* tri, const triSurface_t* volume) {
        std::map<std::pair<volumePoint_t, volumePoint_t>, int> balance;
        for (int i = 0; i < volume->numIndexes; i += 3) {
            for (int k = 0; k < 3; k++) {
                const volumePoint_t a = Point(tri, volume, volume->indexes[i + k]);
                const volumePoint_t b = Point(tri, volume, volume->indexes[i + (k + 1) % 3]);
                if (a == b) {
                    continue;
                }
                // One count per undirected edge: +1 one way, -1 the other.
                if (a < b) {
                    balance[{a, b}]++;
                } else {
                    balance[{b, a}]--;
                }
            }
        }
        int unmatched = 0;
        for (const auto& [edge, count] : balance) {
            unmatched += count != 0 ? 1 : 0;
        }
        return unmatched;
    }

    // The volumes of every surface under the light on both dynamic paths, each checked closed; how many were
    // made, and how many of them lost triangles to the light box.
    void CheckVolumes(const zkRenderLightLocal* light, int& volumes, int& culled) {
        for (const bool vertexProgram : {false, true}) {
            SCOPED_TRACE(vertexProgram);
            renderSystemLocal.backEndUsesVertexPrograms = vertexProgram;
            for (int s = 0; s < instance->NumSurfaces(); s++) {
                triSurface_t* tri = instance->Surface(s)->geometry;
                surfaceCullInfo_t cull{};
                triSurface_t* volume = R_CreateShadowVolume(entityDef, tri, light, SG_DYNAMIC, cull);
                const bool cut = cull.vertexCullBits != nullptr && cull.vertexCullBits != LIGHT_CULL_ALL_FRONT;
                R_FreeLightCullInfo(cull);
                if (volume == nullptr) {
                    continue;
                }
                volumes++;
                culled += cut ? 1 : 0;
                EXPECT_EQ(UnmatchedEdges(tri, volume), 0) << "surface " << s;
                R_FreeStaticTriSurf(volume);
            }
        }
    }

    zkRenderModelMD5* model = nullptr;
    zkRenderModel* instance = nullptr;
    std::vector<zkJointMat> joints;
    renderEntity_t entity{};
    int entityHandle = -1;
    zkRenderEntityLocal* entityDef = nullptr;
};

TEST_F(ShippedMeshShadows, EveryFigureCastsClosedVolumesOnBothDynamicPaths) {
    for (const char* path : SHIPPED_MESHES) {
        SCOPED_TRACE(path);
        Instantiate(path);
        if (HasFatalFailure()) {
            return;
        }
        int volumes = 0;
        int culled = 0;
        for (const zkVec3& offset : LIGHT_OFFSETS) {
            SCOPED_TRACE(offset.x);
            CheckVolumes(AddLight(FIGURE_ORIGIN + offset, WHOLE_FIGURE_RADIUS), volumes, culled);
        }
        EXPECT_EQ(culled, 0);
        // A small light beside the figure's middle whose box takes in only part of it: the triangles outside
        // the box are left out of the shadow, and the volume closes along the cut.
        const zkBounds& b = entity.bounds;
        const zkVec3 centre = FIGURE_ORIGIN + (b.min + b.max) * 0.5f;
        const zkVec3 half = (b.max - b.min) * 0.5f;
        const int wholeVolumes = volumes;
        const zkVec3 cutRadius(half.x * 2.5f, half.y * 0.7f, half.z * 0.7f);
        CheckVolumes(AddLight(centre + zkVec3(half.x * 2.0f, 0, 0), cutRadius), volumes, culled);
        EXPECT_GT(wholeVolumes, 0);
        EXPECT_GT(culled, 0);
        // A narrow spot straight down onto the figure's head whose cone takes in only part of it, as the
        // security camera's sweeping spot does.
        const int pointCut = culled;
        renderLightParms_t spot = PointLight(centre + zkVec3(0, 0, half.z + 10.0f), LIGHT_RADIUS_UNUSED);
        spot.pointShape = false;
        spot.projTarget = zkVec3(0, 0, -100);
        spot.projRight = zkVec3(0, -20, 0);
        spot.projUp = zkVec3(20, 0, 0);
        spot.projEnd = zkVec3(0, 0, -100);
        CheckVolumes(AddLight(spot), volumes, culled);
        EXPECT_GT(culled, pointCut);
        Release();
    }
}

}  // namespace
