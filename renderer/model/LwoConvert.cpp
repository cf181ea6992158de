// LightWave objects to model surfaces: the first layer's triangles, one
// part per surface, positions and texture coordinates welded once for the
// layer, corner normals snapped to the axes they nearly follow.

#include "renderer/model/LwoConvert.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "renderer/RenderCVars.h"
#include "renderer/material/Material.h"
#include "renderer/model/LwoMayaParts.h"
#include "renderer/model/LwoObject.h"
#include "renderer/model/ModelConvert.h"
#include "renderer/model/ModelMaterials.h"
#include "renderer/model/ModelWeld.h"
#include "renderer/model/RenderModel.h"

namespace {

// Turns a parsed LightWave object into surfaces of a static render model. R_LoadLightWaveModel
// loads the object, has ConvertLWOToModelSurfaces read it and frees it again. The conversion
// collects and welds the layer's positions and texture coordinates, groups the triangles by
// surface, builds three corners per triangle and hands each surface over as one part. Corners
// refer to positions and texture coordinates by welded index, so both remap tables must exist
// before the first corner is made.
constexpr float COLOR_SCALE = 255.0f;
constexpr uint8_t OPAQUE = 255;
// With fastLoad no two LightWave normals are close enough to share a vertex.
constexpr float FAST_LOAD_NORMAL_THRESHOLD = 1.0f;

// A surface without a name, or one whose material lookup yields null, gets the default model
// material, so callers can use the result unchecked.
const zkMaterial* SurfaceMaterial(const lwoSurface_t* surface) {
    const zkMaterial* material =
        surface->name != nullptr ? declManager->FindMaterial(surface->name, true) : nullptr;
    return material != nullptr ? material : R_DefaultModelMaterial();
}

// A colour component in 0..1 as a byte; values outside the range clamp.
uint8_t ColorByte(float value) {
    const float scaled = value * COLOR_SCALE;
    // The fraction is cut off, not rounded: 0.5 scales to 127.5 and becomes 127. A NaN fails both
    // comparisons and ends up as 0.
    return static_cast<uint8_t>(scaled >= COLOR_SCALE ? COLOR_SCALE : (scaled > 0.0f ? scaled : 0.0f));
}

// The entry's value k, 0 where the map holds fewer values per entry.
float MapValue(const lwoVertexMap_t* map, int entry, int k) {
    return k < map->dimension ? map->values[entry][k] : 0.0f;
}

// (x, y, z) after the swap: a normal lying on two axis planes becomes the
// unit axis, and one whose component is exactly ±1 loses the others.
zkVec3 SnapNormal(zkVec3 n) {
    // Zero counts as negative here, so an all-zero normal enters the first branch and becomes (0,
    // 0, -1).
    auto sign = [](float value) { return value > 0.0f ? 1.0f : -1.0f; };
    if (n.x == 0.0f && n.y == 0.0f) {
        n.z = sign(n.z);
    } else if (n.x == 0.0f && n.z == 0.0f) {
        n.y = sign(n.y);
    } else if (n.y == 0.0f && n.z == 0.0f) {
        n.x = sign(n.x);
    } else if (std::fabs(n.x) == 1.0f) {
        n.y = 0.0f;
        n.z = 0.0f;
    } else if (std::fabs(n.y) == 1.0f) {
        n.x = 0.0f;
        n.z = 0.0f;
    } else if (std::fabs(n.z) == 1.0f) {
        n.x = 0.0f;
        n.y = 0.0f;
    }
    return n;
}

// The layer's texture coordinates: every TXUV map's entries as (u, 1 - v),
// concatenated in list order, with where each map starts.
struct layerTexCoords_t {
    std::vector<zkVec2> coordinates;
    // The map's address is the key, so the table is valid only while the LightWave object is
    // alive.
    std::unordered_map<const lwoVertexMap_t*, int> offsets;
};

layerTexCoords_t CollectTexCoords(const lwoLayer_t* layer, const char* modelName) {
    layerTexCoords_t result;
    for (const lwoVertexMap_t* map = layer->vertexMaps; map != nullptr; map = map->next) {
        if (map->type != LwoId("TXUV")) {
            continue;
        }
        // An entry's index in the joined list is its map's offset plus its own number: if the
        // first map has 10 entries, the second starts at 10 and its entry 3 is index 13.
        result.offsets[map] = static_cast<int>(result.coordinates.size());
        for (int j = 0; j < map->entryCount; j++) {
            result.coordinates.push_back(zkVec2(MapValue(map, j, 0), 1.0f - MapValue(map, j, 1)));
        }
    }
    if (result.coordinates.empty()) {
        common->Warning("ConvertLWOToModelSurfaces: model '%s' has bad or missing uv data", modelName);
        // Corners start with texture coordinate 0, so the list needs at least one element even
        // when the layer has no usable map.
        result.coordinates.push_back(zkVec2(0.0f, 0.0f));
    }
    return result;
}

// What the corners of a layer are made from.
struct layerSource_t {
    const lwoLayer_t* layer;
    std::vector<zkVec3> positions;
    std::vector<int> positionRemap;
    layerTexCoords_t texCoords;
    std::vector<int> texCoordRemap;
};

// References are applied in order, so the last one of a type wins; types other than TXUV and RGBA
// are ignored. The offset lookup throws if a TXUV map is not in the layer's own list.
void ApplyReferences(const layerSource_t& source, const lwoVertexMapRef_t* refs, int count, modelCorner_t& corner) {
    for (int r = 0; r < count; r++) {
        const lwoVertexMap_t* map = refs[r].vertexMap;
        const int entry = refs[r].entry;
        if (map->type == LwoId("TXUV")) {
            const int index = source.texCoords.offsets.at(map) + entry;
            corner.texCoord = source.texCoordRemap[static_cast<size_t>(index)];
        } else if (map->type == LwoId("RGBA")) {
            for (int k = 0; k < 4; k++) {
                corner.color[k] = ColorByte(MapValue(map, entry, k));
            }
        }
    }
}

modelCorner_t MakeCorner(const layerSource_t& source, const lwoSurface_t* surface, const lwoPolygonVertex_t& vertex) {
    modelCorner_t corner;
    corner.position = source.positionRemap[static_cast<size_t>(vertex.pointIndex)];
    corner.texCoord = 0;
    for (int k = 0; k < 3; k++) {
        corner.color[k] = ColorByte(surface->color.value[k]);
    }
    corner.color[3] = OPAQUE;
    // Swaps y and z just as the conversion does for positions; the two must agree, or the normals
    // would no longer fit the geometry.
    corner.normal = SnapNormal(zkVec3(vertex.normal[0], vertex.normal[2], vertex.normal[1]));
    const lwoPoint_t& point = source.layer->points.points[vertex.pointIndex];
    // The point's references come first and the polygon corner's second, so a value given for this
    // one corner overrides the one shared by all polygons at the point. Both override the surface
    // colour set above.
    ApplyReferences(source, point.vertexMapRefs, point.vertexMapRefCount, corner);
    ApplyReferences(source, vertex.vertexMapRefs, vertex.vertexMapRefCount, corner);
    return corner;
}

}  // namespace

bool ConvertLWOToModelSurfaces(zkRenderModelStatic* model, const lwoObject_t* lwo) {
    if (lwo == nullptr || lwo->surfaces == nullptr) {
        return false;
    }
    model->timestamp = lwo->timeStamp;
    std::vector<const lwoSurface_t*> parts;
    // Runs parallel to parts: targets[p] is the model surface that receives parts[p].
    std::vector<int> targets;
    for (const lwoSurface_t* surface = lwo->surfaces; surface != nullptr; surface = surface->next) {
        parts.push_back(surface);
        targets.push_back(R_ModelSurfaceForMaterial(model, SurfaceMaterial(surface)));
    }
    const char* modelName = model->Name();
    const lwoLayer_t* layer = lwo->layers;
    if (layer == nullptr || layer->points.count == 0) {
        common->Warning("ConvertLWOToModelSurfaces: model '%s' has bad or missing vertex data", modelName);
        return false;
    }

    layerSource_t source;
    source.layer = layer;
    for (int i = 0; i < layer->points.count; i++) {
        const float* p = layer->points.points[i].position;
        // LightWave's y and z change places: (1, 2, 3) is stored as (1, 3, 2).
        source.positions.push_back(zkVec3(p[0], p[2], p[1]));
    }
    source.texCoords = CollectTexCoords(layer, modelName);
    // The remap has an element for each original point, so MakeCorner can look up a polygon's raw
    // point index directly.
    source.positionRemap = R_WeldPositions(source.positions.data(), static_cast<int>(source.positions.size()),
                                           r_slopVertex.GetFloat(), model->fastLoad);
    source.texCoordRemap =
        R_WeldTexCoords(source.texCoords.coordinates.data(), static_cast<int>(source.texCoords.coordinates.size()),
                        r_slopTexCoord.GetFloat(), model->fastLoad);

    // Each surface's triangles in polygon order, gathered in one pass.
    std::unordered_map<const lwoSurface_t*, std::vector<int>> triangles;
    for (int i = 0; i < layer->polygons.count; i++) {
        const lwoPolygon_t& polygon = layer->polygons.polygons[i];
        // Only this polygon is left out; the remaining triangles are still converted.
        if (polygon.vertexCount != 3) {
            common->Warning("ConvertLWOToModelSurfaces: model %s has too many verts for a poly! Make sure you "
                            "triplet it down",
                            modelName);
            continue;
        }
        triangles[polygon.surface.pointer].push_back(i);
    }
    const float threshold = model->fastLoad ? FAST_LOAD_NORMAL_THRESHOLD : R_ModelNormalThreshold();
    zkModelSurfaceParts joining(model);
    for (size_t p = 0; p < parts.size(); p++) {
        const lwoSurface_t* surface = parts[p];
        std::vector<modelCorner_t> corners;
        // A surface that no triangle uses gets an empty list from the map, so its part is still
        // added, with no corners.
        for (int polygonIndex : triangles[surface]) {
            const lwoPolygon_t& polygon = layer->polygons.polygons[polygonIndex];
            for (int k = 0; k < 3; k++) {
                corners.push_back(MakeCorner(source, surface, polygon.vertices[k]));
            }
        }
        const modelPartSource_t partSource = {source.positions.data(),
                                              layer->points.count,
                                              source.texCoords.coordinates.data(),
                                              SurfaceMaterial(surface)->renderBump.Length() == 0,
                                              threshold,
                                              "ConvertLWOToModelSurfaces",
                                              "LWO"};
        R_AddModelPart(model, joining, targets[p], corners, partSource);
    }
    // Comes after the loop, once every part has been handed to the model.
    joining.Join();
    return true;
}

bool R_LoadLightWaveModel(zkRenderModelStatic* model) {
    lwoObject_t* result = LoadLightWaveObject(model->Name());
    if (result == nullptr) {
        return false;
    }
    // The object is held by a raw pointer, and the conversion can throw from its containers and
    // from the texture map lookup. Freeing it on both paths prevents a leak, and the rethrow
    // leaves the error to the caller.
    try {
        ConvertLWOToModelSurfaces(model, result);
    } catch (...) {
        FreeLightWaveObject(result);
        throw;
    }
    FreeLightWaveObject(result);
    return true;
}
