#ifndef BENCH_SUPPORT_ROOMGRID_H
#define BENCH_SUPPORT_ROOMGRID_H

// A square grid of cells split into rooms, for the navigation benchmarks that
// compare our walking and pathing with Detour's: every ROOM-th row and column
// is a wall with one door in the middle of each room side. The Detour mesh has
// one square polygon per free cell over the shared grid corners (y-up, one
// unit per world unit), the corners running (x0, z0), (x0, z1), (x1, z1),
// (x1, z0): clockwise seen from above, the winding Detour's funnel expects.

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "baselib/math/Vector.h"
#include "tests/game/support/AASWriter.h"

namespace roomgrid {

constexpr int ROOM = 8;  // rooms of 7 x 7 cells, walls between them with one door each way
constexpr float CELL = 64.0f;

inline bool IsFree(int x, int y) {
    const bool wallColumn = x % ROOM == ROOM - 1;
    const bool wallRow = y % ROOM == ROOM - 1;
    if (wallColumn && wallRow) {
        return false;
    }
    if (wallColumn) {
        return y % ROOM == ROOM / 2;
    }
    if (wallRow) {
        return x % ROOM == ROOM / 2;
    }
    return true;
}

// The cells of a width x width grid that are not walls, in cell order.
inline std::vector<int> FreeCells(int width) {
    std::vector<int> cells;
    for (int cell = 0; cell < width * width; cell++) {
        if (IsFree(cell % width, cell / width)) {
            cells.push_back(cell);
        }
    }
    return cells;
}

// Our navigation of the grid: one area per free cell, 128 units high, with
// these flags, joined both ways to its free neighbours at this travel time.
// Returns each cell's area number, 0 for a wall.
inline std::vector<int> AddGridAreas(zkAASWriter& writer, int width, int areaFlags, int travelTime) {
    std::vector<int> cellArea(width * width, 0);
    for (int cell = 0; cell < width * width; cell++) {
        const int x = cell % width;
        const int y = cell / width;
        if (IsFree(x, y)) {
            cellArea[cell] = writer.AddArea(zkVec3(x * CELL, y * CELL, 0), zkVec3((x + 1) * CELL, (y + 1) * CELL, 128),
                                            areaFlags);
        }
    }
    for (int cell = 0; cell < width * width; cell++) {
        if (cellArea[cell] == 0) {
            continue;
        }
        if (cell % width + 1 < width && cellArea[cell + 1] != 0) {
            writer.Connect(cellArea[cell], cellArea[cell + 1], travelTime);
        }
        if (cell + width < width * width && cellArea[cell + width] != 0) {
            writer.Connect(cellArea[cell], cellArea[cell + width], travelTime);
        }
    }
    return cellArea;
}

// Our points in the ground plane; Detour's are y-up.
inline zkVec3 CellCentre(int width, int cell) {
    return zkVec3((cell % width + 0.5f) * CELL, (cell / width + 0.5f) * CELL, 0.0f);
}

inline void ToDetour(const zkVec3& p, float out[3]) {
    out[0] = p.x;
    out[1] = p.z;
    out[2] = p.y;
}

struct DetourGrid {
    int width = 0;
    std::vector<int> cellPoly;  // polygon index per cell, -1 for a wall
    dtNavMesh* navMesh = nullptr;
    dtNavMeshQuery* query = nullptr;

    dtPolyRef PolyRef(int cell) const {
        const dtNavMesh& mesh = *navMesh;  // the tile lookup is public only on a const mesh
        return mesh.getPolyRefBase(mesh.getTile(0)) | static_cast<dtPolyRef>(cellPoly[cell]);
    }
};

// Detour's mesh of the free cells for an agent of this radius and height; exits when Detour refuses it.
inline DetourGrid BuildDetourGrid(int width, const std::vector<int>& freeCells, float agentRadius, float agentHeight) {
    constexpr unsigned short NO_NEIGHBOUR = 0xffff;
    constexpr int VERTS_PER_POLY = 4;
    DetourGrid grid;
    grid.width = width;
    const int w = width;
    std::vector<unsigned short> verts;
    for (int z = 0; z <= w; z++) {
        for (int x = 0; x <= w; x++) {
            verts.insert(verts.end(), {static_cast<unsigned short>(x * CELL), 0, static_cast<unsigned short>(z * CELL)});
        }
    }
    grid.cellPoly.assign(w * w, -1);
    for (size_t i = 0; i < freeCells.size(); i++) {
        grid.cellPoly[freeCells[i]] = static_cast<int>(i);
    }
    auto neighbour = [&](int x, int z) -> unsigned short {
        return x < 0 || z < 0 || x >= w || z >= w || grid.cellPoly[x + z * w] < 0
                   ? NO_NEIGHBOUR
                   : static_cast<unsigned short>(grid.cellPoly[x + z * w]);
    };
    std::vector<unsigned short> polys;
    for (int cell : freeCells) {
        const int x = cell % w;
        const int z = cell / w;
        const auto corner = [&](int cx, int cz) { return static_cast<unsigned short>(cx + cz * (w + 1)); };
        polys.insert(polys.end(), {corner(x, z), corner(x, z + 1), corner(x + 1, z + 1), corner(x + 1, z),
                                   neighbour(x - 1, z), neighbour(x, z + 1), neighbour(x + 1, z), neighbour(x, z - 1)});
    }
    const int polyCount = static_cast<int>(freeCells.size());
    std::vector<unsigned short> flags(polyCount, 1);
    std::vector<unsigned char> areas(polyCount, 0);
    dtNavMeshCreateParams params{};
    params.verts = verts.data();
    params.vertCount = static_cast<int>(verts.size() / 3);
    params.polys = polys.data();
    params.polyFlags = flags.data();
    params.polyAreas = areas.data();
    params.polyCount = polyCount;
    params.nvp = VERTS_PER_POLY;
    params.walkableHeight = agentHeight;
    params.walkableRadius = agentRadius;
    params.walkableClimb = 14.0f;
    params.bmax[0] = w * CELL;
    params.bmax[1] = 128.0f;
    params.bmax[2] = w * CELL;
    params.cs = 1.0f;
    params.ch = 1.0f;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    grid.navMesh = dtAllocNavMesh();
    grid.query = dtAllocNavMeshQuery();
    if (!dtCreateNavMeshData(&params, &data, &dataSize) ||
        dtStatusFailed(grid.navMesh->init(data, dataSize, DT_TILE_FREE_DATA)) ||
        dtStatusFailed(grid.query->init(grid.navMesh, 65535))) {
        std::fprintf(stderr, "Detour refused the %d x %d mesh\n", w, w);
        std::exit(1);
    }
    return grid;
}

}  // namespace roomgrid

#endif
