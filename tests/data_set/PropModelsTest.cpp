// The props' generated models: each names its own declared material through
// its picture path under the game folder, loads without a warning as one
// surface, stands on its origin within its size, and every triangle faces
// away from the model's middle as the renderer reads its planes (a face
// wound the wrong way would be culled and would turn the collision model
// inside out).

#include <algorithm>
#include <cmath>
#include <string>

#include "baselib/math/Math.h"
#include "renderer/geometry/TriSurface.h"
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
};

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

}  // namespace
