// Loading: the parsed map becomes compiler entities with brush and patch
// primitives, and the map's lights become compiler lights.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "baselib/geometry/SurfacePatch.h"
#include "baselib/mapfile/MapBrush.h"
#include "baselib/mapfile/MapEntity.h"
#include "baselib/mapfile/MapPatch.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "mapcompiler/Dmap.h"
#include "mapcompiler/DmapLights.h"
#include "mapcompiler/DmapStages.h"
#include "renderer/material/Material.h"

namespace {

constexpr int NO_DEFORM = 0;
// The error limit in both directions for patches that don't state their own subdivision counts.
constexpr float PATCH_MAX_ERROR = 4.0f;

// Counters of one load.
struct loadCounters_t {
    // Counts the patches of every entity, but not those skipped under noCurves.
    int patches = 0;
    // Counted before windings are made and before the world-only check, so it includes areaportal
    // brushes that are dropped afterwards.
    int areaPortalBrushes = 0;
};
// Shared by the parse functions and PrintLoadSummary; LoadDMapFile resets it for each load.
loadCounters_t counters;

// Fills the build brush's sides from the map brush; false (with the
// message) when the brush has a mirrored pair of planes.
bool ReadBrushSides(const zkMapBrush& mapBrush, dmapBrush_t& build, bool& fixedDegeneracies) {
    for (int i = 0; i < mapBrush.GetNumSides(); i++) {
        const zkMapBrushSide* mapSide = mapBrush.GetSide(i);
        dmapSide_t side;
        // Planes are turned into numbers here, so the duplicate and mirror checks below compare
        // integers, not floats. The flag is shared by all sides of the brush.
        side.planeNum = dmapGlobals.mapPlanes.FindFloatPlane(mapSide->plane, &fixedDegeneracies);
        side.material = declManager->FindMaterial(mapSide->material.c_str(), true);
        mapSide->ComputeTextureVectors(side.texVec);
        // Only the fraction of an offset matters to texturing; dropping the
        // integer part lets sides of one surface group together.
        side.texVec[0].w -= std::floor(side.texVec[0].w);
        // Floor, unlike truncation, also brings negative offsets into the same range: 2.25 becomes
        // 0.25 and -0.25 becomes 0.75.
        side.texVec[1].w -= std::floor(side.texVec[1].w);
        build.sides.push_back(std::move(side));
    }
    for (size_t i = 1; i < build.sides.size(); i++) {
        for (size_t j = 0; j < i; j++) {
            if (build.sides[i].planeNum == build.sides[j].planeNum) {
                common->Printf("Entity %i, Brush %i: duplicate plane\n", build.entityNum, build.brushNum);
                build.sides.erase(build.sides.begin() + static_cast<long>(i));
                // The erase moves the next side into slot i, so i steps back to have the loop
                // visit that slot again. With planes 4, 8, 4, 6, the second 4 goes at i = 2, and 6
                // is then tested at i = 2. The earlier duplicate is the one kept.
                i--;
                break;
            }
            // Two sides on opposite faces of one plane leave no volume between them, so the whole
            // brush is rejected, not just the side.
            if (build.sides[i].planeNum == OppositePlane(build.sides[j].planeNum)) {
                common->Printf("Entity %i, Brush %i: mirrored plane\n", build.entityNum, build.brushNum);
                return false;
            }
        }
    }
    return true;
}

void SetBrushContents(dmapBrush_t& brush) {
    brush.contents =
        brush.sides.empty() || brush.sides[0].material == nullptr ? 0 : brush.sides[0].material->GetContentFlags();
    brush.opaque = true;
    for (size_t i = 1; i < brush.sides.size(); i++) {
        const zkMaterial* material = brush.sides[i].material;
        if (material == nullptr) {
            continue;
        }
        // The brush's contents are the union of its sides' flags, so a single areaportal side
        // makes the whole brush an areaportal.
        brush.contents |= material->GetContentFlags();
        if (material->coverage != MC_OPAQUE) {
            brush.opaque = false;
        }
    }
}

void ParseBrush(dmapEntity_t& entity, const zkMapBrush& mapBrush, int primitiveNum) {
    if (mapBrush.GetNumSides() > MAX_BUILD_SIDES) {
        common->Error("Entity %i, Brush %i: more than %i sides", dmapGlobals.NumEntities() - 1, primitiveNum,
                      MAX_BUILD_SIDES);
    }
    brushPtr build = AllocBrush(0);
    // LoadEntity has already appended the entity being filled, so its index is the last one; 0 is
    // the world.
    build->entityNum = dmapGlobals.NumEntities() - 1;
    build->brushNum = primitiveNum;
    bool fixedDegeneracies = false;
    // Each early return destroys the unfinished brush with its owning pointer, and the entity gets
    // no primitive for it.
    if (!ReadBrushSides(mapBrush, *build, fixedDegeneracies)) {
        return;
    }
    SetBrushContents(*build);
    const bool areaPortal = (build->contents & CONTENTS_AREAPORTAL) != 0;
    if (areaPortal) {
        counters.areaPortalBrushes++;
    }
    if (!CreateBrushWindings(*build)) {
        return;
    }
    // Checked after the windings, so an areaportal brush that yields none is dropped without this
    // message.
    if (areaPortal && build->entityNum != 0) {
        common->Printf("Entity %i, Brush %i: areaportals only allowed in world\n", build->entityNum, primitiveNum);
        return;
    }
    dmapPrimitive_t primitive;
    primitive.brush = std::move(build);
    // The brush is its own source. Moving the owning pointer did not move the brush, so the
    // address taken here stays right when the primitive is moved into the list.
    primitive.brush->sourceBrush = primitive.brush.get();
    entity.primitives.push_back(std::move(primitive));
    if (fixedDegeneracies && dmapGlobals.verboseentities) {
        common->Warning("brush %d has degenerate plane equations", primitiveNum);
    }
}

void ParsePatch(dmapEntity_t& entity, const zkMapPatch& mapPatch) {
    if (dmapGlobals.noCurves) {
        return;
    }
    counters.patches++;
    const zkMaterial* material = declManager->FindMaterial(mapPatch.GetMaterial().c_str(), true);
    // Subdivision works on a copy of the surface part, leaving the parsed patch as it was.
    zkSurface_Patch mesh(static_cast<const zkSurface_Patch&>(mapPatch));
    if (mapPatch.GetExplicitlySubdivided()) {
        mesh.SubdivideFixed(mapPatch.GetHorizontalSubdivisions(), mapPatch.GetVerticalSubdivisions(), true, true);
    } else {
        mesh.Subdivide(PATCH_MAX_ERROR, PATCH_MAX_ERROR, -1.0f, true);
    }
    // The patch's address serves purely as an identity. Triangles of a discrete material carry
    // their own patch's tag, which sets them apart from other patches, while the rest share null.
    const void* mergeGroup = MaterialIsDiscrete(material) ? static_cast<const void*>(&mapPatch) : nullptr;
    dmapPrimitive_t primitive;
    for (int i = 0; i + 2 < mesh.GetNumIndexes(); i += 3) {
        dmapTri_t tri;
        tri.material = material;
        tri.mergeGroup = mergeGroup;
        // The tessellation winds the other way round from brush sides.
        tri.v[0] = mesh[mesh.GetIndex(i + 1)];
        tri.v[1] = mesh[mesh.GetIndex(i + 2)];
        tri.v[2] = mesh[mesh.GetIndex(i)];
        primitive.tris.push_back(tri);
    }
    std::reverse(primitive.tris.begin(), primitive.tris.end());
    entity.primitives.push_back(std::move(primitive));
}

// The entity keeps a pointer to the map entity, so the parsed file in dmapGlobals must outlive the
// compiler entities.
void LoadEntity(const zkMapEntity& mapEntity) {
    dmapGlobals.entities.emplace_back();
    dmapEntity_t& entity = dmapGlobals.entities.back();
    entity.mapEntity = &mapEntity;
    for (int i = 0; i < mapEntity.GetNumPrimitives(); i++) {
        const zkMapPrimitive* primitive = mapEntity.GetPrimitive(i);
        if (primitive->GetType() == MAP_PRIMITIVE_BRUSH) {
            // The brush number is the position among all primitives, patches included. Primitives
            // of any other type are passed over.
            ParseBrush(entity, *static_cast<const zkMapBrush*>(primitive), i);
        } else if (primitive->GetType() == MAP_PRIMITIVE_PATCH) {
            ParsePatch(entity, *static_cast<const zkMapPatch*>(primitive));
        }
    }
    // Primitives are kept newest first.
    std::reverse(entity.primitives.begin(), entity.primitives.end());
    // Only entities after the first read an origin; the world keeps its default.
    if (dmapGlobals.NumEntities() > 1) {
        mapEntity.epairs.GetVector("origin", "", entity.origin);
    }
}

// Reads entity 0, so at least one entity must be loaded. Only world brushes widen the printed
// size; patches do not.
void PrintLoadSummary() {
    const dmapEntity_t& world = dmapGlobals.entities[0];
    int brushes = 0;
    int triSurfs = 0;
    zkBounds bounds;
    bounds.Clear();
    for (const dmapPrimitive_t& primitive : world.primitives) {
        if (primitive.brush) {
            brushes++;
            bounds.AddPoint(primitive.brush->bounds.min);
            bounds.AddPoint(primitive.brush->bounds.max);
        } else if (!primitive.tris.empty()) {
            // A patch that produced no triangles is counted neither as a brush nor as a surface.
            triSurfs++;
        }
    }
    common->Printf("%5i total world brushes\n", brushes);
    common->Printf("%5i total world triSurfs\n", triSurfs);
    common->Printf("%5i patches\n", counters.patches);
    common->Printf("%5i entities\n", dmapGlobals.NumEntities());
    common->Printf("%5i planes\n", dmapGlobals.mapPlanes.Num());
    common->Printf("%5i areaportals\n", counters.areaPortalBrushes);
    common->Printf("size: %5.0f,%5.0f,%5.0f to %5.0f,%5.0f,%5.0f\n", bounds.min.x, bounds.min.y, bounds.min.z,
                   bounds.max.x, bounds.max.y, bounds.max.z);
}

}  // namespace

// Any one of the four conditions is enough, and a null material is not discrete. ParsePatch uses
// this to decide whether a patch gets its own merge group.
bool MaterialIsDiscrete(const zkMaterial* material) {
    return material != nullptr &&
           (material->HasGui() || material->deform != NO_DEFORM || material->sort == zkMaterial::SORT_SUBVIEW ||
            (material->GetSurfaceFlags() & SURF_DISCRETE) != 0);
}

bool MaterialIsDrawn(const zkMaterial* material) {
    return material != nullptr && material->IsDrawn();
}

// MF_FORCESHADOWS wins when both flags are set. A null material casts nothing, so callers that get
// true may dereference it.
bool MaterialCastsShadows(const zkMaterial* material) {
    return material != nullptr && ((material->GetMaterialFlags() & MF_FORCESHADOWS) != 0 ||
                                   (material->GetMaterialFlags() & MF_NOSHADOWS) == 0);
}

bool MaterialIsAreaPortal(const zkMaterial* material) {
    return material != nullptr && (material->GetContentFlags() & CONTENTS_AREAPORTAL) != 0;
}

bool LoadDMapFile(const char* name) {
    common->Printf("--- LoadDMapFile ---\n");
    common->Printf("loading %s\n", name);
    auto mapFile = std::make_unique<zkMapFile>();
    // A region file is read only when the user named one.
    const zkStr fileName(name);
    // The length test keeps the pointer from starting before a name shorter than four characters.
    // The match is case-sensitive: "a.reg" is a region file, "a.REG" is not.
    const bool regionNamed = fileName.Length() >= 4 && strcmp(fileName.c_str() + fileName.Length() - 4, ".reg") == 0;
    if (!mapFile->Parse(name, !regionNamed)) {
        dmapGlobals.mapFile.reset();
        common->Warning("Couldn't load map file: '%s'", name);
        return false;
    }
    dmapGlobals.mapFile = std::move(mapFile);
    dmapGlobals.mapPlanes.Clear();
    dmapGlobals.entities.clear();
    // Reserving room for every entity up front keeps the elements from moving while LoadEntity
    // appends them one by one.
    dmapGlobals.entities.reserve(static_cast<size_t>(dmapGlobals.mapFile->GetNumEntities()));
    counters = loadCounters_t{};
    for (int i = 0; i < dmapGlobals.mapFile->GetNumEntities(); i++) {
        LoadEntity(*dmapGlobals.mapFile->GetEntity(i));
    }
    // Lights are made in a second pass, once all entities are loaded. The class name must match in
    // full, ignoring case, and a light also remains an ordinary compiler entity.
    for (int i = 0; i < dmapGlobals.mapFile->GetNumEntities(); i++) {
        const zkMapEntity& mapEntity = *dmapGlobals.mapFile->GetEntity(i);
        if (zkStr::CompareNoCase(mapEntity.epairs.GetString("classname"), "light") == 0) {
            CreateMapLight(mapEntity);
        }
    }
    // A file that parses but holds no entity counts as a failed load, and PrintLoadSummary could
    // not run on it.
    if (dmapGlobals.entities.empty()) {
        common->Warning("Couldn't load map file: '%s'", name);
        return false;
    }
    PrintLoadSummary();
    return true;
}

// The parsed file and the plane list stay in place. LoadDMapFile replaces those itself, but the
// lights are emptied here and not there.
void FreeCompilerMap() {
    FreeTJunctionHash();
    dmapGlobals.interAreaPortals.clear();
    dmapGlobals.inlinedSurfaces.clear();
    dmapGlobals.entities.clear();
    dmapGlobals.mapLights.clear();
}
