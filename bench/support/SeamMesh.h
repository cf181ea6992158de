#ifndef BENCH_SUPPORT_SEAMMESH_H
#define BENCH_SUPPORT_SEAMMESH_H

// A gently curved grid whose every quad has its own four vertices, as texture
// seams leave a mesh: the input of the triangle-surface benchmarks. Meshes
// are made once per triangle count and kept.

#include <utility>
#include <vector>

#include "baselib/math/DrawVert.h"
#include "renderer/geometry/TriSurface.h"

struct seamMesh_t {
    std::vector<zkDrawVert> verts;
    std::vector<int> indexes;
};

inline const seamMesh_t& SeamMesh(int numTris) {
    static std::vector<std::pair<int, seamMesh_t>> meshes;
    for (const auto& entry : meshes) {
        if (entry.first == numTris) {
            return entry.second;
        }
    }
    seamMesh_t mesh;
    const int numQuads = numTris / 2;
    int side = 1;
    while (side * side < numQuads) {
        side++;
    }
    for (int q = 0; q < numQuads; q++) {
        const float x = static_cast<float>(q % side);
        const float y = static_cast<float>(q / side);
        const int base = static_cast<int>(mesh.verts.size());
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& c : corners) {
            zkDrawVert v{};
            v.xyz.Set(x + c[0], y + c[1], 0.25f * (x + c[0]) * (y + c[1]) / side);
            v.st.Set(c[0], c[1]);
            mesh.verts.push_back(v);
        }
        for (const int k : {0, 1, 2, 0, 2, 3}) {
            mesh.indexes.push_back(base + k);
        }
    }
    meshes.emplace_back(numTris, std::move(mesh));
    return meshes.back().second;
}

// A surface over the mesh's arrays (nothing is copied or owned).
inline triSurface_t SeamSurface(const seamMesh_t& mesh) {
    triSurface_t tri{};
    tri.numVerts = static_cast<int>(mesh.verts.size());
    tri.numIndexes = static_cast<int>(mesh.indexes.size());
    tri.verts = const_cast<zkDrawVert*>(mesh.verts.data());
    tri.indexes = const_cast<int*>(mesh.indexes.data());
    return tri;
}

#endif
