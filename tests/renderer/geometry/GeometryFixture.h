#ifndef TESTS_RENDERER_GEOMETRY_GEOMETRYFIXTURE_H
#define TESTS_RENDERER_GEOMETRY_GEOMETRYFIXTURE_H

// The renderer fixture with the triangle-surface allocators running, and
// surfaces built in code: a cube with its corners split for texture seams,
// single triangles and quads, strips with mirrored texture mappings.

#include <cstring>
#include <initializer_list>
#include <vector>

#include "renderer/geometry/TriSurface.h"
#include "tests/renderer/RendererFixture.h"

struct testVert_t {
    float x, y, z, s, t;
};

class GeometryTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        R_InitTriSurfAllocators();
    }
    void TearDown() override {
        R_FreeFrameMemory();
        for (triSurface_t* tri : surfaces) {
            R_ReleaseTriSurf(tri);
        }
        surfaces.clear();
        R_ShutdownTriSurfAllocators();
        RendererTest::TearDown();
    }

    // A surface owned by the fixture (released at the end of the test).
    triSurface_t* Surface(const std::vector<testVert_t>& verts, const std::vector<int>& indexes) {
        triSurface_t* tri = R_AllocStaticTriSurf();
        tri->numVerts = static_cast<int>(verts.size());
        tri->numIndexes = static_cast<int>(indexes.size());
        R_AllocStaticTriSurfVerts(tri, tri->numVerts);
        R_AllocStaticTriSurfIndexes(tri, tri->numIndexes);
        for (int v = 0; v < tri->numVerts; v++) {
            zkDrawVert& out = tri->verts[v];
            std::memset(static_cast<void*>(&out), 0, sizeof(out));
            out.xyz.Set(verts[v].x, verts[v].y, verts[v].z);
            out.st.Set(verts[v].s, verts[v].t);
        }
        if (tri->numIndexes > 0) {
            std::memcpy(tri->indexes, indexes.data(), sizeof(int) * indexes.size());
        }
        surfaces.push_back(tri);
        return tri;
    }

    // 24 vertices, four per face, 12 outward-wound triangles.
    triSurface_t* SeamedCube() {
        std::vector<testVert_t> verts;
        std::vector<int> indexes;
        static const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int axis = 0; axis < 3; axis++) {
            for (const float side : {1.0f, -1.0f}) {
                const int base = static_cast<int>(verts.size());
                for (int c = 0; c < 4; c++) {
                    // Reversed corner order on the negative side keeps every face outward.
                    const float* uv = corners[side > 0 ? c : 3 - c];
                    float p[3];
                    p[axis] = side;
                    p[(axis + 1) % 3] = uv[0];
                    p[(axis + 2) % 3] = uv[1];
                    verts.push_back({p[0], p[1], p[2], (uv[0] + 1) / 2, (uv[1] + 1) / 2});
                }
                for (const int k : {0, 1, 2, 0, 2, 3}) {
                    indexes.push_back(base + k);
                }
            }
        }
        return Surface(verts, indexes);
    }

    std::vector<triSurface_t*> surfaces;
};

#endif
