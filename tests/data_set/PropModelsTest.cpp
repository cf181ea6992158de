// The props' generated models: each names its own declared material through
// its picture path under the game folder, loads without a warning as one
// surface, stands on its origin within its size, and every triangle faces
// away from the model's middle as the renderer reads its planes (a face
// wound the wrong way would be culled and would turn the collision model
// inside out). The world map's health spore wears one of them and shows by
// its shader parameter 7 whether it is live or spent.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "baselib/math/Math.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/material/MaterialStage.h"
#include "renderer/model/RenderModel.h"
#include "tests/data_set/DataSetFixture.h"

namespace {

struct propModel_t {
    const char* file;
    const char* material;
    zkBounds bounds;
    int triangles;
};

// An upright prism of the radius round the z axis, the first corner on +x.
zkBounds Prism(int sides, float radius, float height) {
    zkBounds bounds;
    bounds.Clear();
    for (int i = 0; i < sides; i++) {
        const float angle = 2.0f * zkMath::PI * static_cast<float>(i) / static_cast<float>(sides);
        bounds.AddPoint(zkVec3(radius * std::cos(angle), radius * std::sin(angle), 0.0f));
        bounds.AddPoint(zkVec3(radius * std::cos(angle), radius * std::sin(angle), height));
    }
    return bounds;
}

const propModel_t PROPS[] = {
    // six faces of two triangles
    {"models/demo/crate.ase", "models/demo/crate", zkBounds(zkVec3(-12, -12, 0), zkVec3(12, 12, 24)), 12},
    // eight sides of two triangles, two octagonal caps of six
    {"models/demo/canister.ase", "models/demo/canister", Prism(8, 6.0f, 20.0f), 28},
    // six sides of two triangles, two hexagonal caps of four
    {"models/demo/energy_cell.ase", "models/demo/energy_cell", Prism(6, 5.0f, 12.0f), 20},
    // eight sides of two triangles, two octagonal caps of six
    {"models/demo/health_spore.ase", "models/demo/health_spore", Prism(8, 10.0f, 16.0f), 28},
};

// The spore's definition and the shader parameter its class keeps at 1 while it is live and 0 once it is spent.
const char* const SPORE_DEFS = "def/world_game.def";
const char* const SPORE_DEF = "entityDef func_health_spore {";
constexpr int SPORE_LIVE_PARM = 7;

// The picture path of the model's first material, with forward slashes.
std::string BitmapPath(const std::string& aseText) {
    const std::string keyword = "*BITMAP \"";
    const size_t start = aseText.find(keyword);
    if (start == std::string::npos) {
        return "";
    }
    const size_t first = start + keyword.size();
    std::string path = aseText.substr(first, aseText.find('"', first) - first);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

using DataSetProps = DataSetTest;

TEST_F(DataSetProps, EachPropIsOneClosedSurfaceOfItsMaterialStandingOnItsOrigin) {
    for (const propModel_t& prop : PROPS) {
        SCOPED_TRACE(prop.file);
        ASSERT_TRUE(HasFile(prop.file));
        // The engine names the material after the path below the game folder "base", less its extension.
        EXPECT_EQ(BitmapPath(ReadWholeFile(Base() / prop.file)), std::string("/base/") + prop.material + ".tga");
        const zkMaterial* material = declManager->FindMaterial(prop.material, false);
        ASSERT_NE(material, nullptr);
        EXPECT_NE(material->GetState(), DS_DEFAULTED);
        zkRenderModelStatic* model = NewModel();
        model->InitFromFile(prop.file);
        EXPECT_FALSE(model->IsDefaultModel());
        ASSERT_EQ(model->NumSurfaces(), 1);
        triSurface_t* tri = model->Surface(0)->geometry;
        ASSERT_NE(tri, nullptr);
        EXPECT_EQ(tri->numIndexes, prop.triangles * 3);
        const zkBounds bounds = model->Bounds();
        EXPECT_TRUE(bounds.min.Compare(prop.bounds.min, 1e-3f)) << bounds.min.ToString();
        EXPECT_TRUE(bounds.max.Compare(prop.bounds.max, 1e-3f)) << bounds.max.ToString();

        R_ComputeFacePlanes(tri);
        ASSERT_NE(tri->triPlanes, nullptr);
        const zkVec3 middle = (bounds.min + bounds.max) * 0.5f;
        for (int t = 0; t < tri->numIndexes / 3; t++) {
            const zkVec3 centroid = (tri->verts[tri->indexes[3 * t]].xyz + tri->verts[tri->indexes[3 * t + 1]].xyz +
                                     tri->verts[tri->indexes[3 * t + 2]].xyz) *
                                    (1.0f / 3.0f);
            EXPECT_GT(tri->triPlanes[t].Normal() * (centroid - middle), 0.0f) << "triangle " << t << " faces inwards";
        }
    }
    EXPECT_EQ(Warnings(), "");
}

// The model the spore's definition names; "" without one.
std::string SporeModel(const std::string& defs) {
    const size_t def = defs.find(SPORE_DEF);
    const size_t key = def == std::string::npos ? std::string::npos : defs.find("\"model\"", def);
    char model[256] = {};
    if (key == std::string::npos || key > defs.find('}', def) ||
        std::sscanf(defs.c_str() + key, "\"model\" \"%255[^\"]\"", model) != 1) {
        return "";
    }
    return model;
}

// The summed colour of the material's unlit stages drawn with the shader parameter at the value.
float UnlitColour(const zkMaterial* material, float parm) {
    float parms[MAX_ENTITY_SHADER_PARMS] = {};
    parms[SPORE_LIVE_PARM] = parm;
    std::vector<float> registers(static_cast<size_t>(material->numRegisters));
    const materialViewParms_t view = {};
    material->EvaluateRegisters(registers.data(), parms, &view, nullptr);
    float sum = 0.0f;
    for (int i = 0; i < material->GetNumStages(); i++) {
        const materialStage_t* stage = material->GetStage(i);
        if (stage->lighting == SL_AMBIENT && registers[static_cast<size_t>(stage->conditionRegister)] != 0.0f) {
            for (int channel = 0; channel < 3; channel++) {
                sum += registers[static_cast<size_t>(stage->color[channel])];
            }
        }
    }
    return sum;
}

// Live, the spore glows; spent, it is left a husk that only the lights show, so a player sees that it has burst.
TEST_F(DataSetProps, TheHealthSporeGlowsWhileLiveAndIsLeftAnUnlitHuskOnceSpent) {
    const std::string model = SporeModel(ReadWholeFile(Base() / SPORE_DEFS));
    ASSERT_FALSE(model.empty()) << SPORE_DEF << " names no model";
    const auto prop = std::find_if(std::begin(PROPS), std::end(PROPS),
                                   [&](const propModel_t& p) { return model == p.file; });
    ASSERT_NE(prop, std::end(PROPS)) << model << " is not one of the props";
    const zkMaterial* material = declManager->FindMaterial(prop->material, false);
    ASSERT_NE(material, nullptr);
    EXPECT_GT(UnlitColour(material, 1.0f), 0.5f) << "a live spore does not glow";
    EXPECT_EQ(UnlitColour(material, 0.0f), 0.0f) << "a spent spore still glows";
    bool lit = false;
    for (int i = 0; i < material->GetNumStages(); i++) {
        lit = lit || material->GetStage(i)->lighting == SL_DIFFUSE;
    }
    EXPECT_TRUE(lit) << "the spent husk is not drawn at all";
}

}  // namespace
