// The static model: surfaces read from a mesh file or built in code, cleaned
// and bounded once by FinishSurfaces, drawn unchanged.

#include <cstring>

#include "baselib/geometry/Winding.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/files/DemoFile.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/geometry/VertexCache.h"
#include "renderer/material/Material.h"
#include "renderer/model/ModelMaterials.h"
#include "renderer/model/ModelAse.h"
#include "renderer/model/LwoConvert.h"
#include "renderer/model/MayaConvert.h"
#include "renderer/model/ModelConvert.h"
#include "renderer/model/ModelWorldHooks.h"
#include "renderer/model/RenderModel.h"

namespace {

// The name a model has until InitEmpty or InitFromFile gives it one.
constexpr const char* UNDEFINED_NAME = "<undefined>";
// Only this exact, case-sensitive prefix marks the world's area models.
constexpr const char* STATIC_WORLD_PREFIX = "_area";
// Counts the prefix without its terminator, so that strncmp tests only the start: "_area12"
// matches, "_Area12" does not. It has to change together with the prefix.
constexpr int STATIC_WORLD_PREFIX_LENGTH = 5;
// Deforming surfaces move their vertices at draw time: their bounds become a
// cube this much larger than the sphere around the geometry.
constexpr float DEFORM_BOUNDS_EXPANSION = 20.0f;
// A model wider than this along x is flagged in the listing.
constexpr float HUGE_BOUNDS_WIDTH = 100000.0f;

// The box reaches from -8 to 8 on each axis, 16 units across.
constexpr float DEFAULT_BOX_HALF_SIZE = 8.0f;
// Faces share no vertices, so each has its own texture corners: 6 quads give 24 vertices and, at
// two triangles each, 36 indexes.
constexpr int DEFAULT_BOX_QUADS = 6;
constexpr int DEFAULT_BOX_VERTS = DEFAULT_BOX_QUADS * 4;
constexpr int DEFAULT_BOX_INDEXES = DEFAULT_BOX_QUADS * 6;
// The corners of each face before scaling, in the order the box is built.
constexpr float DEFAULT_BOX_CORNERS[DEFAULT_BOX_QUADS][4][3] = {
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},
    {{-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}},
    {{1, -1, 1}, {1, 1, 1}, {1, 1, -1}, {1, -1, -1}},
    {{-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}},
    {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {-1, 1, -1}, {1, 1, -1}, {1, 1, 1}},
};
// One entry per corner, in the same order as the corners of each face above, so every face shows
// the whole texture.
constexpr float DEFAULT_BOX_TEXCOORDS[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// A demo record's counts are untrusted: beyond these the record is refused
// instead of allocating what a corrupt count asks for.
constexpr int MAX_DEMO_SURFACES = 0x10000;
// The two limits fit together: 3145728 indexes make 1048576 triangles, the same number as the
// vertices allowed.
constexpr int MAX_DEMO_VERTS = 0x100000;
constexpr int MAX_DEMO_INDEXES = 0x300000;

// Gives a model without surfaces a single point at the origin as its box, which List reports as
// empty bounds.
void ZeroBounds(zkBounds& bounds) {
    bounds.min.Set(0.0f, 0.0f, 0.0f);
    bounds.max.Set(0.0f, 0.0f, 0.0f);
}

// Extension after the last '.', or "" when the name has none.
zkStr ExtensionOf(const char* name) {
    zkStr extension;
    zkStr(name).GetFileExtension(extension);
    return extension;
}

bool IsExtension(const zkStr& extension, const char* wanted) {
    return zkStr::CompareNoCase(extension.c_str(), wanted) == 0;
}

// Refuses a short read, a negative count and a count above limit; limit itself is accepted.
// Callers allocate with the value right after, so they depend on the error not returning.
void ReadDemoInt(zkDemoFile* file, int& value, int limit, const char* what) {
    if (file->ReadInt(value) != static_cast<int>(sizeof(int)) || value < 0 || value > limit) {
        common->Error("demo model record: bad %s count", what);
    }
}

// Fills count floats in a row from the given address. Callers pass the first component of a vector
// and its size, which relies on the components lying next to each other.
void ReadDemoFloats(zkDemoFile* file, float* values, int count) {
    for (int i = 0; i < count; i++) {
        if (file->ReadFloat(values[i]) != static_cast<int>(sizeof(float))) {
            common->Error("demo model record: truncated vertex");
        }
    }
}

// The counterpart of ReadDemoFloats: the sequence of calls on the writing side has to match the
// reading side exactly, as the record holds no field markers.
void WriteDemoFloats(zkDemoFile* file, const float* values, int count) {
    for (int i = 0; i < count; i++) {
        file->WriteFloat(values[i]);
    }
}

}  // namespace

// A new model has no surfaces but counts as loaded, because purged starts out false; it becomes
// unloaded only through PurgeModel.
zkRenderModelStatic::zkRenderModelStatic()
    : overlaySurfaceCount(0),
      name(UNDEFINED_NAME),
      shadowHull(nullptr),
      isStaticWorldModel(false),
      defaulted(false),
      purged(false),
      fastLoad(false),
      reloadable(true),
      levelLoadReferenced(false),
      timestamp(0) {
    surfaces.SetGranularity(SURFACE_GRANULARITY);
    bounds.Clear();
}

zkRenderModelStatic::~zkRenderModelStatic() {
    PurgeModel();
}

void zkRenderModelStatic::EmptyHook0() {}

void zkRenderModelStatic::EmptyBoolHook(bool) {}

void zkRenderModelStatic::InitEmpty(const char* fileName) {
    // Decided by the name alone and again on every InitEmpty, so a model given another name can
    // gain or lose the mark.
    isStaticWorldModel = std::strncmp(fileName, STATIC_WORLD_PREFIX, STATIC_WORLD_PREFIX_LENGTH) == 0;
    name = fileName;
    // An empty model is taken to be built in code, with no file to read again; InitFromFile sets
    // this back once it knows the file type.
    reloadable = false;
    PurgeModel();
    // Must follow PurgeModel, which marks the model as purged; otherwise a model that is meant to
    // be empty would count as not loaded and be loaded on the next lookup.
    purged = false;
    ZeroBounds(bounds);
}

// A reader or conversion error leaves the default box behind before it
// propagates, so a listed model never keeps half-built surfaces.
void zkRenderModelStatic::InitFromFile(const char* fileName) {
    // Drops any earlier surfaces and leaves the model not reloadable, which is how it stays when
    // the type is unknown.
    InitEmpty(fileName);
    const zkStr extension = ExtensionOf(fileName);
    if (!IsExtension(extension, "ase") && !IsExtension(extension, "lwo") && !IsExtension(extension, "flt") &&
        !IsExtension(extension, "ma")) {
        common->Warning("zkRenderModelStatic::InitFromFile: unknown type for model: '%s'", name.c_str());
        common->Warning("Couldn't load model: '%s'", name.c_str());
        BuildDefaultBox();
        return;
    }
    // Set before the file is read, so that a missing or broken file keeps the model reloadable and
    // a later ReloadModels can replace the box.
    reloadable = true;
    bool loaded = false;
    try {
        loaded = LoadMeshFile(extension);
        if (loaded) {
            purged = false;
            FinishSurfaces();
        }
    } catch (...) {
        BuildDefaultBox();
        throw;
    }
    // The reader found nothing but raised no error: the caller gets a usable box and can tell by
    // IsDefaultModel.
    if (!loaded) {
        common->Warning("Couldn't load model: '%s'", name.c_str());
        BuildDefaultBox();
    }
}

// Reads the file of a known kind into surfaces; false when the reader
// returned nothing.
bool zkRenderModelStatic::LoadMeshFile(const zkStr& extension) {
    if (IsExtension(extension, "flt")) {
        return LoadHeightfield(name.c_str());
    }
    if (IsExtension(extension, "lwo")) {
        return R_LoadLightWaveModel(this);
    }
    if (IsExtension(extension, "ma")) {
        return R_LoadMayaAsciiModel(this);
    }
    aseModel_t* ase = LoadAseModel(name.c_str());
    if (ase == nullptr) {
        return false;
    }
    // The parsed file belongs to this function and its surfaces are built by the conversion, so it
    // is freed on both ways out.
    try {
        ConvertASEToModelSurfaces(this, ase);
    } catch (...) {
        FreeAseModel(ase);
        throw;
    }
    FreeAseModel(ase);
    return true;
}

void zkRenderModelStatic::InitFromFileFast(const char* fileName) {
    // The flag is not cleared afterwards, so a later LoadModel of this model takes the short way
    // through FinishSurfaces as well.
    fastLoad = true;
    InitFromFile(fileName);
}

// The model takes over the geometry and frees it when purged or when the surface is removed. Null
// geometry is accepted here and refused later by FinishSurfaces.
void zkRenderModelStatic::AddSurface(renderModelSurface_t surface) {
    surfaces.Append(surface);
    if (surface.geometry != nullptr) {
        // Uses the bounds the geometry has at this moment; they may not be worked out yet, which
        // is why FinishSurfaces starts the model's bounds afresh.
        bounds.AddBounds(surface.geometry->bounds);
    }
}

// Has to run once after the last AddSurface. The steps build on each other: surfaces are checked,
// back sides are added, then originals and copies are cleaned together, and areas and bounds are
// taken from the result.
void zkRenderModelStatic::FinishSurfaces() {
    purged = false;
    ZeroBounds(bounds);
    if (surfaces.Num() == 0) {
        return;
    }
    // The fast way only works out bounds; it adds no back sides, does no cleanup, reports no areas
    // to the materials and does not widen deforming surfaces.
    if (fastLoad) {
        for (int i = 0; i < surfaces.Num(); i++) {
            R_BoundTriSurf(surfaces[i].geometry);
            bounds.AddBounds(surfaces[i].geometry->bounds);
        }
        return;
    }
    for (int i = 0; i < surfaces.Num(); i++) {
        if (surfaces[i].geometry == nullptr) {
            // The box is built before the error is raised, since nothing after Error runs and the
            // model would otherwise keep the incomplete surface.
            BuildDefaultBox();
            common->Error("Model %s, surface %i had NULL geometry", name.c_str(), i);
        }
        if (surfaces[i].material == nullptr) {
            BuildDefaultBox();
            common->Error("Model %s, surface %i had NULL shader", name.c_str(), i);
        }
    }
    // Comes after the null checks, as it reads the material and clones the geometry, and before
    // the cleanup, so that the copies are cleaned as well.
    AddBackSideSurfaces();
    for (int i = 0; i < surfaces.Num(); i++) {
        triSurface_t* tri = surfaces[i].geometry;
        R_CleanupTriangles(tri, tri->needsNormals, true, surfaces[i].material->unsmoothedTangents);
    }
    AddSurfaceAreasToMaterials();
    BoundSurfacesForDeforms();
}

// Two-sided materials turned front-sided draw their back through a reversed
// copy of each surface, appended after all the original surfaces.
void zkRenderModelStatic::AddBackSideSurfaces() {
    // The count is fixed before the loop because AddSurface lengthens the list. Copies keep the
    // two-sided material, so a loop to the current end would copy them again and never finish.
    const int original = surfaces.Num();
    for (int i = 0; i < original; i++) {
        if (!surfaces[i].material->ShouldCreateBackSides()) {
            continue;
        }
        // Flipping works on a clone, as it would otherwise turn the front surface around.
        triSurface_t* copy = R_CloneTriSurf(surfaces[i].geometry);
        // The copy derives its own normals when the original does; negated
        // underived normals would be zero.
        copy->needsNormals = surfaces[i].geometry->needsNormals;
        R_FlipTriangles(copy);
        renderModelSurface_t back;
        // The id equals the position the copy is about to take: with three original surfaces the
        // first copy gets id 3.
        back.surfaceId = surfaces.Num();
        back.material = surfaces[i].material;
        back.geometry = copy;
        // Appending can move the list's storage, so the loop indexes surfaces anew each time
        // instead of keeping a reference across this call.
        AddSurface(back);
    }
}

// Runs when the back sides already exist, so a two-sided surface counts with both its faces.
void zkRenderModelStatic::AddSurfaceAreasToMaterials() const {
    for (int i = 0; i < surfaces.Num(); i++) {
        const triSurface_t* tri = surfaces[i].geometry;
        float area = 0.0f;
        // The test leaves out an incomplete triangle at the end: with 8 indexes it takes those at
        // 0 and 3 and stops at 6.
        for (int j = 0; j + 2 < tri->numIndexes; j += 3) {
            area += zkWinding::TriangleArea(tri->verts[tri->indexes[j]].xyz, tri->verts[tri->indexes[j + 1]].xyz,
                                            tri->verts[tri->indexes[j + 2]].xyz);
        }
        R_AddMaterialSurfaceArea(surfaces[i].material, area);
    }
}

void zkRenderModelStatic::BoundSurfacesForDeforms() {
    // Starts over because the cleanup and the widening below both come after the bounds AddSurface
    // gathered.
    bounds.Clear();
    for (int i = 0; i < surfaces.Num(); i++) {
        triSurface_t* tri = surfaces[i].geometry;
        if (surfaces[i].material->deform != 0) {
            const zkVec3 center = (tri->bounds.min + tri->bounds.max) * 0.5f;
            // The distance from centre to corner is the sphere around the box. A box from -8 to 8
            // has a radius of about 13.86, which grows to 33.86 and gives a cube from -33.86 to
            // 33.86.
            const float radius = (tri->bounds.min - center).Length() + DEFORM_BOUNDS_EXPANSION;
            // Written back to the surface itself, so tests against a single surface see the wider
            // box too, not only those against the whole model.
            tri->bounds.min.Set(center.x - radius, center.y - radius, center.z - radius);
            tri->bounds.max.Set(center.x + radius, center.y + radius, center.z + radius);
        }
        bounds.AddBounds(tri->bounds);
    }
}

// Gives back the geometry but keeps the name, the bounds and the reloadable flag, which is what
// LoadModel needs to restore the model later. It can be called repeatedly, as the list is empty
// after the first call.
void zkRenderModelStatic::PurgeModel() {
    for (int i = 0; i < surfaces.Num(); i++) {
        if (surfaces[i].geometry != nullptr) {
            R_FreeStaticTriSurf(surfaces[i].geometry);
        }
    }
    surfaces.Clear();
    surfaces.SetGranularity(SURFACE_GRANULARITY);
    // Code that purges only to refill the model has to clear this again, as InitEmpty and
    // FinishSurfaces do.
    purged = true;
}

void zkRenderModelStatic::Reset() {}

void zkRenderModelStatic::LoadModel() {
    PurgeModel();
    // InitFromFile starts with InitEmpty, which assigns the name from its
    // argument: pass a copy, not the buffer it overwrites.
    const zkStr ownName = name;
    // InitFromFile is virtual, so this also reloads derived models through their own reader.
    InitFromFile(ownName.c_str());
}

// Means only that the data has not been purged: an empty model and the default box count as loaded
// too.
bool zkRenderModelStatic::IsLoaded() const {
    return !purged;
}

void zkRenderModelStatic::SetLevelLoadReferenced(bool referenced) {
    levelLoadReferenced = referenced;
}

bool zkRenderModelStatic::IsLevelLoadReferenced() {
    return levelLoadReferenced;
}

void zkRenderModelStatic::TouchData() {
    for (int i = 0; i < surfaces.Num(); i++) {
        if (surfaces[i].material != nullptr) {
            // The material is looked up again by its own name and the returned pointer stored, so
            // the surface follows whatever the declaration manager now holds under that name.
            surfaces[i].material = declManager->FindMaterial(surfaces[i].material->GetName(), true);
        }
    }
}

// Frees only the cached vertex copies; the vertices and indexes stay in the surface.
void zkRenderModelStatic::FreeVertexCache() {
    for (int i = 0; i < surfaces.Num(); i++) {
        triSurface_t* tri = surfaces[i].geometry;
        if (tri == nullptr) {
            continue;
        }
        if (tri->ambientCache != nullptr) {
            vertexCache.Free(tri->ambientCache);
            // Cleared so that a second call does not free the same block twice.
            tri->ambientCache = nullptr;
        }
        if (tri->shadowVertexCache != nullptr) {
            vertexCache.Free(tri->shadowVertexCache);
            tri->shadowVertexCache = nullptr;
        }
    }
}

const char* zkRenderModelStatic::Name() const {
    return name.c_str();
}

void zkRenderModelStatic::Print() const {
    common->Printf("%s\n", name.c_str());
    common->Printf("Static model.\n");
    common->Printf("bounds: (%f %f %f) to (%f %f %f)\n", bounds.min.x, bounds.min.y, bounds.min.z, bounds.max.x,
                   bounds.max.y, bounds.max.z);
    common->Printf("    verts  tris material\n");
    for (int i = 0; i < surfaces.Num(); i++) {
        const renderModelSurface_t& surface = surfaces[i];
        const triSurface_t* tri = surface.geometry;
        if (tri == nullptr) {
            common->Printf("%2i: %s, NULL surface geometry\n", i,
                           surface.material != nullptr ? surface.material->GetName() : "");
            continue;
        }
        common->Printf("%2i: %5i %5i %s", i, tri->numVerts, tri->numIndexes / 3,
                       surface.material != nullptr ? surface.material->GetName() : "");
        common->Printf(tri->needsNormals ? " (smoothed)\n" : "\n");
    }
}

// Prints one line for the listModels table, with flags after the name for whatever is unusual
// about the model.
void zkRenderModelStatic::List() const {
    int totalVerts = 0;
    int totalTris = 0;
    bool closed = true;
    for (int i = 0; i < surfaces.Num(); i++) {
        const triSurface_t* tri = surfaces[i].geometry;
        if (tri == nullptr) {
            continue;
        }
        totalVerts += tri->numVerts;
        totalTris += tri->numIndexes / 3;
        // One open surface is enough to lose the 'C' mark. A model without surfaces keeps it, as
        // nothing sets the value to false.
        closed = closed && tri->closedHull;
    }
    common->Printf("%c%4ik %3i %4i %4i %s", closed ? 'C' : ' ', Memory() / 1024, surfaces.Num(), totalVerts,
                   totalTris, Name());
    if (IsDynamicModel() == DM_CACHED) {
        common->Printf(" (DM_CACHED)");
    }
    if (IsDynamicModel() == DM_CONTINUOUS) {
        common->Printf(" (DM_CONTINUOUS)");
    }
    if (defaulted) {
        common->Printf(" (DEFAULTED)");
    }
    // Also true for the single-point box of a model that never got surfaces.
    if (bounds.min.x >= bounds.max.x) {
        common->Printf(" (EMPTY BOUNDS)");
    }
    if (bounds.max.x - bounds.min.x > HUGE_BOUNDS_WIDTH) {
        common->Printf(" (HUGE BOUNDS)");
    }
    common->Printf("\n");
}

int zkRenderModelStatic::Memory() const {
    int total = static_cast<int>(sizeof(zkRenderModelStatic));
    // A short name lies in the string's inline buffer, which sizeof already counts; only a name
    // that outgrew it adds its own allocation.
    total += name.Capacity() > zkStr::INLINE_BUFFER_SIZE ? name.Capacity() : 0;
    // Materials are not counted: the surfaces only point to them and other models may share them.
    total += surfaces.Num() * static_cast<int>(sizeof(renderModelSurface_t));
    if (shadowHull != nullptr) {
        total += R_TriSurfBytes(shadowHull);
    }
    for (int i = 0; i < surfaces.Num(); i++) {
        if (surfaces[i].geometry != nullptr) {
            total += R_TriSurfBytes(surfaces[i].geometry);
        }
    }
    return total;
}

int64_t zkRenderModelStatic::Timestamp() const {
    return timestamp;
}

int zkRenderModelStatic::NumSurfaces() const {
    return surfaces.Num();
}

// With 5 surfaces of which 2 are overlays this gives 3.
int zkRenderModelStatic::NumBaseSurfaces() const {
    return surfaces.Num() - overlaySurfaceCount;
}

// The pointer leads into the surface list, so it should not be kept across calls that add or
// remove surfaces. The index is not checked here.
const renderModelSurface_t* zkRenderModelStatic::Surface(int index) const {
    return &surfaces[index];
}

// Only reserves room: numVerts and numIndexes are left for the caller to set, and BuildDefaultBox
// counts them up from zero. The caller owns the result until AddSurface takes it.
triSurface_t* zkRenderModelStatic::AllocSurfaceTriangles(int numVerts, int numIndexes) const {
    triSurface_t* tri = R_AllocStaticTriSurf();
    R_AllocStaticTriSurfVerts(tri, numVerts);
    R_AllocStaticTriSurfIndexes(tri, numIndexes);
    return tri;
}

void zkRenderModelStatic::FreeSurfaceTriangles(triSurface_t* tris) const {
    R_FreeStaticTriSurf(tris);
}

triSurface_t* zkRenderModelStatic::ShadowHull() const {
    return shadowHull;
}

bool zkRenderModelStatic::IsStaticWorldModel() const {
    return isStaticWorldModel;
}

bool zkRenderModelStatic::IsReloadable() const {
    return reloadable;
}

dynamicModelKind_t zkRenderModelStatic::IsDynamicModel() const {
    return DM_STATIC;
}

bool zkRenderModelStatic::IsDefaultModel() const {
    return defaulted;
}

// The entity has no influence on a static model; derived classes such as the MD3 model override
// this where it does.
zkBounds zkRenderModelStatic::Bounds(const renderEntity_t*) const {
    return bounds;
}

float zkRenderModelStatic::DepthHack() const {
    return 0.0f;
}

void zkRenderModelStatic::DisplaceSurfaceUnderBounds(const zkBounds&, float) {}

zkRenderModel* zkRenderModelStatic::InstantiateDynamicModel(const renderEntity_t*, const renderViewDef_t*,
                                                            zkRenderModel* cachedModel) {
    // The caller hands over the cached instance, so it is deleted before the error is raised and
    // does not leak.
    delete cachedModel;
    common->Error("InstantiateDynamicModel called on static model '%s'", name.c_str());
    return nullptr;
}

int zkRenderModelStatic::NumJoints() const {
    return 0;
}

const zkMD5Joint* zkRenderModelStatic::GetJoints() const {
    return nullptr;
}

// A static model has no joints, so every name gives the same -1, in line with the count of zero
// above.
int zkRenderModelStatic::GetJointHandle(const char*) const {
    return -1;
}

const char* zkRenderModelStatic::GetJointName(int) const {
    return "";
}

const zkJointQuat* zkRenderModelStatic::GetDefaultPose() const {
    return nullptr;
}

int zkRenderModelStatic::NearestJoint(int, int, int, int) const {
    return -1;
}

// Finds the first surface with this id and leaves index untouched when there is none, so callers
// must look at the result before they use it.
bool zkRenderModelStatic::FindSurfaceById(int id, int& index) const {
    for (int i = 0; i < surfaces.Num(); i++) {
        if (surfaces[i].surfaceId == id) {
            index = i;
            return true;
        }
    }
    return false;
}

bool zkRenderModelStatic::RemoveSurfaceById(int id) {
    int index;
    if (!FindSurfaceById(id, index)) {
        return false;
    }
    if (surfaces[index].geometry != nullptr) {
        R_FreeStaticTriSurf(surfaces[index].geometry);
    }
    // Later surfaces move down by one while their ids stay the same, so id and position need not
    // agree afterwards. The model's bounds are not recalculated.
    surfaces.RemoveIndex(index);
    return true;
}

// Filters the list in place and keeps its order: surfaces with ids 0, -1, 2 become those with ids
// 0 and 2.
void zkRenderModelStatic::RemoveSurfacesWithNegativeId() {
    int kept = 0;
    for (int i = 0; i < surfaces.Num(); i++) {
        if (surfaces[i].surfaceId < 0) {
            if (surfaces[i].geometry != nullptr) {
                R_FreeStaticTriSurf(surfaces[i].geometry);
            }
            continue;
        }
        surfaces[kept++] = surfaces[i];
    }
    // The entries cut here are leftovers whose geometry has either moved down with its surface or
    // been freed above, so it must not be freed again.
    while (surfaces.Num() > kept) {
        surfaces.RemoveIndex(surfaces.Num() - 1);
    }
}

// The fallback for every failed load; it replaces whatever surfaces were built so far and makes
// IsDefaultModel true.
void zkRenderModelStatic::BuildDefaultBox() {
    defaulted = true;
    PurgeModel();
    triSurface_t* tri = AllocSurfaceTriangles(DEFAULT_BOX_VERTS, DEFAULT_BOX_INDEXES);
    for (int quad = 0; quad < DEFAULT_BOX_QUADS; quad++) {
        // The geometry's own vertex count serves as the write position, so at the start of each
        // face it is also the number of that face's first corner.
        const int first = tri->numVerts;
        for (int corner = 0; corner < 4; corner++) {
            zkDrawVert& v = tri->verts[tri->numVerts++];
            // Normals, tangents and colour start at zero, since only the position and the texture
            // corner are filled in below.
            std::memset(static_cast<void*>(&v), 0, sizeof(v));
            v.xyz.Set(DEFAULT_BOX_CORNERS[quad][corner][0] * DEFAULT_BOX_HALF_SIZE,
                      DEFAULT_BOX_CORNERS[quad][corner][1] * DEFAULT_BOX_HALF_SIZE,
                      DEFAULT_BOX_CORNERS[quad][corner][2] * DEFAULT_BOX_HALF_SIZE);
            v.st.Set(DEFAULT_BOX_TEXCOORDS[corner][0], DEFAULT_BOX_TEXCOORDS[corner][1]);
        }
        // Splits the quad along the diagonal from corner 0 to corner 2; the second face, starting
        // at vertex 4, gets 4, 5, 6 and 4, 6, 7.
        const int quadIndexes[6] = {0, 1, 2, 0, 2, 3};
        for (int index : quadIndexes) {
            tri->indexes[tri->numIndexes++] = first + index;
        }
    }
    // Asks the cleanup in FinishSurfaces to derive normals, as the ones written here are zero.
    tri->needsNormals = true;
    renderModelSurface_t surface;
    surface.surfaceId = 0;
    surface.material = R_DefaultModelMaterial();
    surface.geometry = tri;
    AddSurface(surface);
    // Without a default material FinishSurfaces would turn the model into the
    // default box again, without end: the box is only bounded then.
    if (surface.material == nullptr) {
        R_BoundTriSurf(tri);
        bounds = tri->bounds;
        return;
    }
    FinishSurfaces();
}

// One record: the command, the name, then per surface the material, the
// indexes and the vertices field by field.
void zkRenderModelStatic::WriteToDemoFile(zkDemoFile* file) {
    // The command comes first so that whoever plays the demo can choose the reader;
    // ReadFromDemoFile starts after it, with the name.
    file->WriteInt(DEMO_COMMAND_DEFINE_MODEL);
    file->WriteHashString(Name());
    file->WriteInt(surfaces.Num());
    for (int i = 0; i < surfaces.Num(); i++) {
        const renderModelSurface_t& surface = surfaces[i];
        const triSurface_t* tri = surface.geometry;
        // A missing material is written as an empty name and missing geometry as zero counts, so
        // that the fields of the next surface stay where the reader expects them.
        file->WriteHashString(surface.material != nullptr ? surface.material->GetName() : "");
        const int numIndexes = tri != nullptr ? tri->numIndexes : 0;
        const int numVerts = tri != nullptr ? tri->numVerts : 0;
        file->WriteInt(numIndexes);
        for (int j = 0; j < numIndexes; j++) {
            file->WriteInt(tri->indexes[j]);
        }
        file->WriteInt(numVerts);
        for (int j = 0; j < numVerts; j++) {
            const zkDrawVert& v = tri->verts[j];
            // The order of fields here is the format. Any change has to be made in
            // ReadDemoSurfaces as well, or every later value is read shifted.
            WriteDemoFloats(file, &v.xyz.x, 3);
            WriteDemoFloats(file, &v.st.x, 2);
            WriteDemoFloats(file, &v.normal.x, 3);
            WriteDemoFloats(file, &v.tangents[0].x, 3);
            WriteDemoFloats(file, &v.tangents[1].x, 3);
            for (uint8_t channel : v.color) {
                file->WriteUnsignedChar(channel);
            }
        }
    }
}

// Counts and indexes come from a file: a bad count or a short read raises a
// recoverable error, and the surface cleanup refuses out-of-range indexes;
// the model is the default box then.
void zkRenderModelStatic::ReadFromDemoFile(zkDemoFile* file) {
    PurgeModel();
    const zkStr modelName = file->ReadHashString();
    // Leaves the model not reloadable, so ReloadModels does not replace the recorded surfaces with
    // a file of the same name.
    InitEmpty(modelName.c_str());
    try {
        ReadDemoSurfaces(file);
        FinishSurfaces();
    } catch (...) {
        BuildDefaultBox();
        throw;
    }
}

void zkRenderModelStatic::ReadDemoSurfaces(zkDemoFile* file) {
    int numSurfaces;
    ReadDemoInt(file, numSurfaces, MAX_DEMO_SURFACES, "surface");
    for (int i = 0; i < numSurfaces; i++) {
        const zkMaterial* material = declManager->FindMaterial(file->ReadHashString(), true);
        triSurface_t* tri = R_AllocStaticTriSurf();
        renderModelSurface_t surface;
        // Ids are not part of the record; each surface is numbered by its position, so ids that
        // differed when it was written are not restored.
        surface.surfaceId = surfaces.Num();
        surface.material = material;
        surface.geometry = tri;
        // Listed at once so that an error below still frees it with the model.
        AddSurface(surface);
        // The count is checked before it is used to allocate, and the loop below then fills
        // exactly that many indexes.
        ReadDemoInt(file, tri->numIndexes, MAX_DEMO_INDEXES, "index");
        R_AllocStaticTriSurfIndexes(tri, tri->numIndexes);
        for (int j = 0; j < tri->numIndexes; j++) {
            if (file->ReadInt(tri->indexes[j]) != static_cast<int>(sizeof(int))) {
                common->Error("demo model record: truncated indexes");
            }
        }
        ReadDemoInt(file, tri->numVerts, MAX_DEMO_VERTS, "vertex");
        R_AllocStaticTriSurfVerts(tri, tri->numVerts);
        for (int j = 0; j < tri->numVerts; j++) {
            zkDrawVert& v = tri->verts[j];
            // Clears whatever the vertex holds beyond the recorded fields, so no uninitialised
            // memory reaches the cleanup.
            std::memset(static_cast<void*>(&v), 0, sizeof(v));
            ReadDemoFloats(file, &v.xyz.x, 3);
            ReadDemoFloats(file, &v.st.x, 2);
            ReadDemoFloats(file, &v.normal.x, 3);
            ReadDemoFloats(file, &v.tangents[0].x, 3);
            ReadDemoFloats(file, &v.tangents[1].x, 3);
            for (uint8_t& channel : v.color) {
                // Colour is stored as single bytes, so a complete read returns 1 here rather than
                // the 4 expected for ints and floats.
                if (file->ReadUnsignedChar(channel) != 1) {
                    common->Error("demo model record: truncated vertex");
                }
            }
        }
    }
}
