// The processing of a LightWave layer after the whole file has been read:
// bounds, polygon normals, the polygons of each point, surfaces for the
// polygon tags, corner normals and the vertex-map references of points and
// corners.

#include <cmath>
#include <cstring>

#include "baselib/containers/HashTable.h"
#include "baselib/math/Math.h"
#include "baselib/memory/Heap.h"
#include "renderer/model/LwoLoad.h"

namespace {

// Where bounds computed from points start, so a layer without points keeps them.
constexpr float BOUNDS_START = 1e20f;
// Smoothing a corner visits every polygon of its point, so the work grows with
// the square of the polygons that share one point. Far beyond any real model
// (a few seconds of work), this is a file built to stall the load.
constexpr long long MAX_SMOOTHING_VISITS = 1LL << 26;

void Subtract(const float* a, const float* b, float* out) {
    for (int i = 0; i < 3; i++) {
        out[i] = a[i] - b[i];
    }
}

float Dot(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Scales to unit length when the length is positive.
void Normalize(float* v) {
    const float length = std::sqrt(Dot(v, v));
    if (length > 0.0f) {
        for (int i = 0; i < 3; i++) {
            v[i] /= length;
        }
    }
}

// Every corner names a point of the layer; nothing below reads points
// through an index it has not seen here.
bool CornersNamePoints(const lwoLayer_t* layer) {
    const lwoPolygonList_t& polygons = layer->polygons;
    for (int i = 0; i < polygons.cornerCount; i++) {
        const int point = polygons.corners[i].pointIndex;
        if (point < 0 || point >= layer->points.count) {
            return false;
        }
    }
    return true;
}

void ComputeBounds(lwoLayer_t* layer) {
    for (float value : layer->bounds) {
        if (value != 0.0f) {
            return;  // the file gave them
        }
    }
    float* bounds = layer->bounds;
    for (int axis = 0; axis < 3; axis++) {
        bounds[axis] = BOUNDS_START;
        bounds[axis + 3] = -BOUNDS_START;
    }
    for (int i = 0; i < layer->points.count; i++) {
        const float* p = layer->points.points[i].position;
        for (int axis = 0; axis < 3; axis++) {
            bounds[axis] = p[axis] < bounds[axis] ? p[axis] : bounds[axis];
            bounds[axis + 3] = p[axis] > bounds[axis + 3] ? p[axis] : bounds[axis + 3];
        }
    }
}

void ComputePolygonNormals(lwoLayer_t* layer) {
    const lwoPoint_t* points = layer->points.points;
    for (int i = 0; i < layer->polygons.count; i++) {
        lwoPolygon_t& polygon = layer->polygons.polygons[i];
        if (polygon.vertexCount < 3) {
            continue;
        }
        const float* p0 = points[polygon.vertices[0].pointIndex].position;
        const float* p1 = points[polygon.vertices[1].pointIndex].position;
        const float* pn = points[polygon.vertices[polygon.vertexCount - 1].pointIndex].position;
        float a[3];
        float b[3];
        Subtract(p1, p0, a);
        Subtract(pn, p0, b);
        polygon.normal[0] = a[1] * b[2] - a[2] * b[1];
        polygon.normal[1] = a[2] * b[0] - a[0] * b[2];
        polygon.normal[2] = a[0] * b[1] - a[1] * b[0];
        Normalize(polygon.normal);
    }
}

// Each point lists every polygon that uses it, once per use, in polygon order.
void ListPointPolygons(lwoLayer_t* layer) {
    lwoPoint_t* points = layer->points.points;
    const lwoPolygonList_t& polygons = layer->polygons;
    for (int i = 0; i < polygons.cornerCount; i++) {
        points[polygons.corners[i].pointIndex].polygonCount++;
    }
    layer->pointPolygonBlock = static_cast<int*>(LwoClearedArray(polygons.cornerCount, sizeof(int)));
    int* next = layer->pointPolygonBlock;
    for (int i = 0; i < layer->points.count; i++) {
        points[i].polygonIndexes = points[i].polygonCount > 0 ? next : nullptr;
        next += points[i].polygonCount;
        points[i].polygonCount = 0;
    }
    for (int i = 0; i < polygons.count; i++) {
        const lwoPolygon_t& polygon = polygons.polygons[i];
        for (int k = 0; k < polygon.vertexCount; k++) {
            lwoPoint_t& point = points[polygon.vertices[k].pointIndex];
            point.polygonIndexes[point.polygonCount++] = i;
        }
    }
}

const char* TagName(const char* tag) {
    return tag != nullptr ? tag : "";
}

// Every polygon's tag becomes its surface: the first surface named like the
// tag, or a default surface of that name appended after the file's own.
// False when a polygon's tag is not in the list.
bool ResolveSurfaces(lwoLoadState_t& state, lwoLayer_t* layer) {
    lwoObject_t* object = state.object;
    if (object->tags.count == 0) {
        for (int i = 0; i < layer->polygons.count; i++) {
            layer->polygons.polygons[i].surface.pointer = nullptr;
        }
        return true;
    }
    zkHashTable<lwoSurface_t*> byName;
    for (lwoSurface_t* surface = object->surfaces; surface != nullptr; surface = surface->next) {
        if (!byName.Get(TagName(surface->name))) {
            byName.Set(TagName(surface->name), surface);
        }
    }
    for (int i = 0; i < layer->polygons.count; i++) {
        lwoPolygon_t& polygon = layer->polygons.polygons[i];
        const int tag = polygon.surface.tag;
        if (tag < 0 || tag >= object->tags.count) {
            return false;
        }
        const char* name = TagName(object->tags.tags[tag]);
        lwoSurface_t** found = nullptr;
        if (!byName.Get(name, &found)) {
            lwoSurface_t* surface = LwoNewSurface();
            surface->name = Mem_CopyString(name);
            LwoAppend(object->surfaces, state.surfaceTail, surface);
            object->surfaceCount++;
            byName.Set(name, surface);
            byName.Get(name, &found);
        }
        polygon.surface.pointer = *found;
    }
    return true;
}

float SmoothingAngleOf(const lwoPolygon_t& polygon) {
    const lwoSurface_t* surface = polygon.surface.pointer;
    return surface != nullptr ? surface->smoothingAngle : 0.0f;
}

// The polygons that smoothing the layer's corners would visit stay within
// what a real model needs.
bool SmoothingWorkFits(const lwoLayer_t* layer) {
    long long visits = 0;
    for (int i = 0; i < layer->polygons.count; i++) {
        const lwoPolygon_t& polygon = layer->polygons.polygons[i];
        if (SmoothingAngleOf(polygon) <= 0.0f) {
            continue;
        }
        for (int k = 0; k < polygon.vertexCount; k++) {
            visits += layer->points.points[polygon.vertices[k].pointIndex].polygonCount;
        }
        if (visits > MAX_SMOOTHING_VISITS) {
            return false;
        }
    }
    return true;
}

float AngleBetween(const float* a, const float* b) {
    const float dot = Dot(a, b);
    if (dot <= -1.0f) {
        return zkMath::PI;
    }
    if (dot >= 1.0f) {
        return 0.0f;
    }
    return std::acos(dot);
}

void ComputeCornerNormals(lwoLayer_t* layer) {
    const lwoPoint_t* points = layer->points.points;
    const lwoPolygon_t* polygons = layer->polygons.polygons;
    for (int i = 0; i < layer->polygons.count; i++) {
        const lwoPolygon_t& polygon = polygons[i];
        const float smoothing = SmoothingAngleOf(polygon);
        for (int k = 0; k < polygon.vertexCount; k++) {
            float* normal = polygon.vertices[k].normal;
            std::memcpy(normal, polygon.normal, sizeof(polygon.normal));
            if (smoothing <= 0.0f) {
                continue;
            }
            const lwoPoint_t& point = points[polygon.vertices[k].pointIndex];
            for (int n = 0; n < point.polygonCount; n++) {
                const lwoPolygon_t& other = polygons[point.polygonIndexes[n]];
                if (&other == &polygon || other.smoothingGroup != polygon.smoothingGroup ||
                    AngleBetween(polygon.normal, other.normal) > smoothing) {
                    continue;
                }
                for (int axis = 0; axis < 3; axis++) {
                    normal[axis] += other.normal[axis];
                }
            }
            Normalize(normal);
        }
    }
}

// The corner of an entry of a per-polygon map, or null when the entry's
// polygon does not exist or does not use the entry's point.
lwoPolygonVertex_t* EntryCorner(lwoLayer_t* layer, const lwoVertexMap_t* map, int entry) {
    const int polygonIndex = map->polygonIndexes[entry];
    if (polygonIndex < 0 || polygonIndex >= layer->polygons.count) {
        return nullptr;
    }
    lwoPolygon_t& polygon = layer->polygons.polygons[polygonIndex];
    for (int k = 0; k < polygon.vertexCount; k++) {
        if (polygon.vertices[k].pointIndex == map->pointIndexes[entry]) {
            return &polygon.vertices[k];
        }
    }
    return nullptr;
}

// The point of an entry of a per-point map, or null outside the layer.
lwoPoint_t* EntryPoint(lwoLayer_t* layer, const lwoVertexMap_t* map, int entry) {
    const int pointIndex = map->pointIndexes[entry];
    return pointIndex >= 0 && pointIndex < layer->points.count ? &layer->points.points[pointIndex] : nullptr;
}

// Visits (map, entry, owner) for every entry that has an owner (a point for
// per-point maps, a corner for per-polygon maps), in list and entry order.
template <class Visit>
void ForEachMapEntry(lwoLayer_t* layer, bool perPolygon, Visit visit) {
    for (lwoVertexMap_t* map = layer->vertexMaps; map != nullptr; map = map->next) {
        if (map->perPolygon != perPolygon) {
            continue;
        }
        for (int j = 0; j < map->entryCount; j++) {
            if (perPolygon) {
                lwoPolygonVertex_t* corner = EntryCorner(layer, map, j);
                if (corner != nullptr) {
                    visit(map, j, corner->vertexMapRefCount, corner->vertexMapRefs);
                }
            } else {
                lwoPoint_t* point = EntryPoint(layer, map, j);
                if (point != nullptr) {
                    visit(map, j, point->vertexMapRefCount, point->vertexMapRefs);
                }
            }
        }
    }
}

// Counts first, then gives every owner its part of one block of exactly
// that size, so the references cost linear time however many maps there are.
void AddVertexMapRefs(lwoLayer_t* layer, bool perPolygon) {
    long long total = 0;
    ForEachMapEntry(layer, perPolygon, [&total](lwoVertexMap_t*, int, int& count, lwoVertexMapRef_t*&) {
        count++;
        total++;
    });
    lwoVertexMapRef_t*& block = perPolygon ? layer->cornerRefBlock : layer->pointRefBlock;
    block = static_cast<lwoVertexMapRef_t*>(LwoClearedArray(total, sizeof(lwoVertexMapRef_t)));
    lwoVertexMapRef_t* next = block;
    auto allocate = [&next](int& count, lwoVertexMapRef_t*& refs) {
        refs = count > 0 ? next : nullptr;
        next += count;
        count = 0;
    };
    if (perPolygon) {
        for (int i = 0; i < layer->polygons.cornerCount; i++) {
            allocate(layer->polygons.corners[i].vertexMapRefCount, layer->polygons.corners[i].vertexMapRefs);
        }
    } else {
        for (int i = 0; i < layer->points.count; i++) {
            allocate(layer->points.points[i].vertexMapRefCount, layer->points.points[i].vertexMapRefs);
        }
    }
    ForEachMapEntry(layer, perPolygon, [](lwoVertexMap_t* map, int entry, int& count, lwoVertexMapRef_t*& refs) {
        refs[count].vertexMap = map;
        refs[count].entry = entry;
        count++;
    });
}

}  // namespace

bool LwoProcessLayer(lwoLoadState_t& state, lwoLayer_t* layer, bool withVertexMaps) {
    if (!CornersNamePoints(layer)) {
        return false;
    }
    ComputeBounds(layer);
    ComputePolygonNormals(layer);
    ListPointPolygons(layer);
    if (!ResolveSurfaces(state, layer) || !SmoothingWorkFits(layer)) {
        return false;
    }
    ComputeCornerNormals(layer);
    if (withVertexMaps) {
        AddVertexMapRefs(layer, false);
        AddVertexMapRefs(layer, true);
    }
    return true;
}
