/*
 * Projects marks onto a model's surfaces and merges them into extra surfaces of a snapshot.
 * CreateOverlay packs the triangles a projection touches on each surface into a mark and files it
 * under its material. AddOverlaySurfacesToModel later has BuildEntrySurface join each entry's
 * marks into one surface, copying positions from the snapshot's base surfaces, which must hold the
 * current pose by then. The overlay object owns entries and marks; the built geometry is stored in
 * the snapshot.
 */
#include "renderer/model/ModelOverlay.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "baselib/geometry/Bounds.h"
#include "baselib/memory/Heap.h"
#include "baselib/simd/SIMDProcessor.h"
#include "framework/Common.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/material/Material.h"
#include "renderer/model/RenderModel.h"

namespace {

constexpr int LIST_GRANULARITY = 16;
constexpr uint8_t NO_CULL_BITS = 0;

// 0 when the box straddles the plane, else the signed distance of its
// nearest corner.
float BoundsPlaneDistance(const zkBounds& bounds, const zkPlane& plane) {
    // Corner distances from -0.5 to 0.5 give 0, from 0.3 to 1.7 give 0.3, and from -3 to -1 give
    // -1. A box that only touches the plane gives 0 as well.
    float nearest = plane.Distance(bounds.min);
    float farthest = nearest;
    for (int corner = 1; corner < 8; corner++) {
        const zkVec3 p((corner & 1) ? bounds.max.x : bounds.min.x, (corner & 2) ? bounds.max.y : bounds.min.y,
                       (corner & 4) ? bounds.max.z : bounds.min.z);
        const float d = plane.Distance(p);
        nearest = std::min(nearest, d);
        farthest = std::max(farthest, d);
    }
    if (nearest < 0.0f && farthest > 0.0f) {
        return 0.0f;
    }
    return nearest >= 0.0f ? nearest : farthest;
}

// Straddling boxes arrive as 0 and pass, so only a box wholly below 0 or wholly above 1 is turned
// away.
bool WithinUnitRange(float distance) {
    return distance >= 0.0f && distance <= 1.0f;
}

// Entry 0 becomes -1 and entry 2 becomes -3. The number rests on the entry's place in materials,
// so entries are appended and stay until the overlay is destroyed; removing one would shift later
// entries onto the wrong surfaces.
int OverlaySurfaceId(int entry) {
    return -1 - entry;
}

// The pointer stays in the caller's list, so the caller must remove it there. The arrays came from
// Mem_Alloc and the struct from new, and each goes back the matching way.
void FreeMark(overlaySurface_t* mark) {
    Mem_Free(mark->indexes);
    Mem_Free(mark->verts);
    delete mark;
}

// Copies raw bytes, so T has to be trivially copyable. The caller owns the block and releases it
// with Mem_Free.
template <class T>
T* HeapCopy(const std::vector<T>& from) {
    T* to = static_cast<T*>(Mem_Alloc(static_cast<int>(from.size() * sizeof(T))));
    std::memcpy(to, from.data(), from.size() * sizeof(T));
    return to;
}

}  // namespace

zkRenderModelOverlay::zkRenderModelOverlay() {
    materials.SetGranularity(LIST_GRANULARITY);
}

zkRenderModelOverlay::~zkRenderModelOverlay() {
    for (int k = 0; k < materials.Num(); k++) {
        overlayMaterial_t* entry = materials[k];
        for (int i = 0; i < entry->surfaces.Num(); i++) {
            FreeMark(entry->surfaces[i]);
        }
        delete entry;
    }
}

zkRenderModelOverlay* zkRenderModelOverlay::Alloc() {
    return new zkRenderModelOverlay;
}

void zkRenderModelOverlay::Free(zkRenderModelOverlay* overlay) {
    delete overlay;
}

overlayMaterial_t* zkRenderModelOverlay::EntryFor(const zkMaterial* material) {
    for (int k = 0; k < materials.Num(); k++) {
        if (materials[k]->material == material) {
            return materials[k];
        }
    }
    overlayMaterial_t* entry = new overlayMaterial_t;
    entry->material = material;
    entry->surfaces.SetGranularity(LIST_GRANULARITY);
    materials.Append(entry);
    return entry;
}

void zkRenderModelOverlay::CreateOverlay(const zkRenderModel* model, const zkPlane localTextureAxis[2],
                                         const zkMaterial* material) {
    std::vector<uint8_t> cullBits;
    std::vector<zkVec2> texCoords;
    std::vector<int> remap;
    std::vector<overlayVertex_t> markVerts;
    std::vector<int> markIndexes;

    for (int i = 0; i < model->NumSurfaces(); i++) {
        const renderModelSurface_t* surface = model->Surface(i);
        const triSurface_t* tri = surface->geometry;
        if (tri == nullptr || surface->material == nullptr || !surface->material->allowOverlays) {
            continue;
        }
        if (!WithinUnitRange(BoundsPlaneDistance(tri->bounds, localTextureAxis[0])) ||
            !WithinUnitRange(BoundsPlaneDistance(tri->bounds, localTextureAxis[1]))) {
            continue;
        }
        const size_t numVerts = static_cast<size_t>(tri->numVerts);
        cullBits.assign(numVerts, NO_CULL_BITS);
        texCoords.assign(numVerts, zkVec2(0.0f, 0.0f));
        simdProcessor->CullPointsForOverlay(cullBits.data(), texCoords.data(), localTextureAxis, tri->verts,
                                            tri->numVerts);
        // Maps a vertex number of the surface to its place in the mark, -1 while unused. Reset per
        // surface, because vertex numbers start over.
        remap.assign(numVerts, -1);
        markVerts.clear();
        markIndexes.clear();
        for (int j = 0; j + 2 < tri->numIndexes; j += 3) {
            const int* corners = tri->indexes + j;
            // A shared bit means all three corners lie outside on the same side. Bits 1, 5 and 1
            // leave 1 and drop the triangle; bits 1, 2 and 0 leave 0 and keep it, since it may
            // cross the projected area.
            if ((cullBits[corners[0]] & cullBits[corners[1]] & cullBits[corners[2]]) != 0) {
                continue;
            }
            for (int c = 0; c < 3; c++) {
                const int v = corners[c];
                // Each vertex is stored once, on first use. Triangles 7 9 4 and 9 7 12 give mark
                // vertices 7, 9, 4, 12 and indexes 0 1 2 1 0 3.
                if (remap[static_cast<size_t>(v)] == -1) {
                    remap[static_cast<size_t>(v)] = static_cast<int>(markVerts.size());
                    markVerts.push_back({v, {texCoords[static_cast<size_t>(v)].x, texCoords[static_cast<size_t>(v)].y}});
                }
                markIndexes.push_back(remap[static_cast<size_t>(v)]);
            }
        }
        if (markIndexes.empty()) {
            continue;
        }
        overlaySurface_t* mark = new overlaySurface_t;
        mark->surfaceNum = i;
        mark->surfaceId = surface->surfaceId;
        mark->numIndexes = static_cast<int>(markIndexes.size());
        mark->indexes = HeapCopy(markIndexes);
        mark->numVerts = static_cast<int>(markVerts.size());
        mark->verts = HeapCopy(markVerts);
        EntryFor(material)->surfaces.Append(mark);
    }

    // Trimming waits until all surfaces are handled, so the marks of one projection count singly:
    // 14 old marks plus 5 new ones make 19, and the 3 at the front go.
    for (int k = 0; k < materials.Num(); k++) {
        zkList<overlaySurface_t*>& marks = materials[k]->surfaces;
        while (marks.Num() > MAX_OVERLAY_SURFACES) {
            FreeMark(marks[0]);
            marks.RemoveIndex(0);
        }
    }
}

void zkRenderModelOverlay::RemoveOverlaySurfacesFromModel(zkRenderModelStatic* baseModel) {
    baseModel->RemoveSurfacesWithNegativeId();
    baseModel->overlaySurfaceCount = 0;
}

void zkRenderModelOverlay::AddOverlaySurfacesToModel(zkRenderModel* baseModel) {
    if (baseModel == nullptr || baseModel->IsDefaultModel() || baseModel->NumSurfaces() == 0) {
        return;
    }
    zkRenderModelStatic* model = dynamic_cast<zkRenderModelStatic*>(baseModel);
    if (baseModel->IsDynamicModel() != DM_STATIC || model == nullptr) {
        common->Error("zkRenderModelOverlay::AddOverlaySurfacesToModel: baseModel is not a static model");
    }
    model->overlaySurfaceCount = 0;
    if (materials.Num() == 0) {
        model->RemoveSurfacesWithNegativeId();
        return;
    }
    for (int k = 0; k < materials.Num(); k++) {
        // A failed build has already removed its own surface, so the cleanup starts at the next
        // entry.
        if (!BuildEntrySurface(model, k)) {
            // A reused snapshot still holds the later entries' surfaces from
            // an earlier frame: they would be drawn where the model was then.
            for (int later = k + 1; later < materials.Num(); later++) {
                model->RemoveSurfaceById(OverlaySurfaceId(later));
            }
            return;
        }
    }
}

bool zkRenderModelOverlay::BuildEntrySurface(zkRenderModelStatic* model, int entry) {
    overlayMaterial_t* overlay = materials[entry];
    int totalVerts = 0;
    int totalIndexes = 0;
    // Room is reckoned for all marks, including those that may be dropped below, so the totals are
    // an upper limit and the real counts are set at the end.
    for (int i = 0; i < overlay->surfaces.Num(); i++) {
        totalVerts += overlay->surfaces[i]->numVerts;
        totalIndexes += overlay->surfaces[i]->numIndexes;
    }

    const int id = OverlaySurfaceId(entry);
    int surfaceIndex;
    if (!model->FindSurfaceById(id, surfaceIndex)) {
        surfaceIndex = model->surfaces.Append({id, overlay->material, nullptr});
    }
    triSurface_t* tri = model->surfaces[surfaceIndex].geometry;
    // The counts of the last fill serve as the capacity. They can be below what was allocated but
    // not above it, so at worst a geometry that was large enough is replaced.
    if (tri != nullptr && tri->numVerts >= totalVerts && tri->numIndexes >= totalIndexes) {
        R_FreeTriSurfVertexCaches(tri);
    } else {
        if (tri != nullptr) {
            R_FreeStaticTriSurf(tri);
        }
        tri = R_AllocStaticTriSurf();
        R_AllocStaticTriSurfVerts(tri, totalVerts);
        R_AllocStaticTriSurfIndexes(tri, totalIndexes);
        // The fill below writes only st and xyz, so the other vertex fields get their zeros here.
        if (totalVerts > 0) {
            std::memset(static_cast<void*>(tri->verts), 0, sizeof(zkDrawVert) * static_cast<size_t>(totalVerts));
        }
        model->surfaces[surfaceIndex].geometry = tri;
    }

    int numVerts = 0;
    int numIndexes = 0;
    // The header has no step: a removal moves the next mark into slot i, and only a kept mark
    // advances it.
    for (int i = 0; i < overlay->surfaces.Num();) {
        overlaySurface_t* mark = overlay->surfaces[i];
        // The remembered index is tried first. FindSurfaceById writes the new one into the mark
        // when the surface has moved, so the next rebuild finds it directly.
        if (mark->surfaceNum < 0 || mark->surfaceNum >= model->NumSurfaces() ||
            model->surfaces[mark->surfaceNum].surfaceId != mark->surfaceId) {
            if (!model->FindSurfaceById(mark->surfaceId, mark->surfaceNum)) {
                // The surface is gone: the mark goes with it.
                FreeMark(mark);
                overlay->surfaces.RemoveIndex(i);
                continue;
            }
        }
        const triSurface_t* base = model->surfaces[mark->surfaceNum].geometry;
        const int baseVerts = base != nullptr ? base->numVerts : 0;
        // The mark's indexes count from its own first vertex and are shifted past the marks
        // already written: after a mark of 4 vertices, 0 1 2 become 4 5 6.
        for (int j = 0; j < mark->numIndexes; j++) {
            tri->indexes[numIndexes + j] = mark->indexes[j] + numVerts;
        }
        for (int j = 0; j < mark->numVerts; j++) {
            const overlayVertex_t& v = mark->verts[j];
            // Must come before base->verts is read; a surface without geometry has baseVerts 0 and
            // fails here too. Only this mark is discarded, and the entry's others are tried again
            // on the next call.
            if (v.vertexNum < 0 || v.vertexNum >= baseVerts) {
                common->Warning("zkRenderModelOverlay::AddOverlaySurfacesToModel: overlay vertex out of range.  "
                                "Model has probably changed since generating the overlay.");
                FreeMark(mark);
                overlay->surfaces.RemoveIndex(i);
                model->RemoveSurfaceById(id);
                return false;
            }
            zkDrawVert& out = tri->verts[numVerts + j];
            out.st.Set(v.st[0], v.st[1]);
            out.xyz = base->verts[v.vertexNum].xyz;
        }
        numVerts += mark->numVerts;
        numIndexes += mark->numIndexes;
        i++;
    }
    tri->numVerts = numVerts;
    tri->numIndexes = numIndexes;
    R_BoundTriSurf(tri);
    model->overlaySurfaceCount++;
    return true;
}
