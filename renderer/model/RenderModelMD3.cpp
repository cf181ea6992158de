/*
 * Keeps a private byte copy of a model file and builds static triangle models from it on demand.
 * InitFromFile checks the header, then CheckAndLoadSurfaces walks the chain of surfaces, tests
 * their regions and vertex indexes and looks up their materials; a load that is turned down leaves
 * md3 null. Later InstantiateDynamicModel turns entity parameters into two frame numbers and a
 * weight, and InstantiateFrames has BuildSurface blend each surface. BuildSurface reads offsets
 * from the copy again without range tests, so it depends on the load checks having passed.
 */
#include "renderer/model/RenderModelMD3.h"

#include <cctype>
#include <cstring>

#include "baselib/core/Lib.h"
#include "baselib/math/FloatBits.h"
#include "baselib/memory/Heap.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "renderer/RenderWorldRecords.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/model/ModelMaterials.h"

// The file is little-endian; fields are read from the copy through the
// byte-order table (identities on this host) with memcpy, since offsets
// from the file need not be aligned.

namespace {

// File header.
constexpr int HEADER_BYTES = 108;
// A byte offset, like the HEADER_ constants below it; the version number a file must carry is
// VERSION.
constexpr int HEADER_VERSION = 4;
constexpr int HEADER_NUM_FRAMES = 76;
constexpr int HEADER_NUM_TAGS = 80;
constexpr int HEADER_NUM_SURFACES = 84;
constexpr int HEADER_OFS_FRAMES = 92;
constexpr int HEADER_OFS_TAGS = 96;
constexpr int HEADER_OFS_SURFACES = 100;
constexpr int HEADER_OFS_END = 104;
constexpr int FRAME_BYTES = 56;  // bounds minimum and maximum come first
constexpr int TAG_BYTES = 112;

// Surface header, relative to the surface's start.
constexpr int SURFACE_HEADER_BYTES = 108;
constexpr int SURFACE_NAME = 4;
constexpr int SURFACE_NAME_BYTES = 64;
constexpr int SURFACE_NUM_FRAMES = 72;
constexpr int SURFACE_NUM_SHADERS = 76;
constexpr int SURFACE_NUM_VERTS = 80;
constexpr int SURFACE_NUM_TRIANGLES = 84;
constexpr int SURFACE_OFS_TRIANGLES = 88;
constexpr int SURFACE_OFS_SHADERS = 92;
constexpr int SURFACE_OFS_ST = 96;
constexpr int SURFACE_OFS_XYZ_NORMALS = 100;
constexpr int SURFACE_OFS_END = 104;
constexpr int SHADER_BYTES = 68;  // the name (64 characters) comes first
constexpr int SHADER_NAME_BYTES = 64;
constexpr int TRIANGLE_BYTES = 12;
constexpr int ST_BYTES = 8;
constexpr int XYZ_NORMAL_BYTES = 8;  // x, y, z in 1/64 units, then a packed normal
// Signed 16-bit coordinates therefore span -512 to just under 512 units: a stored 96 is 1.5.
constexpr float XYZ_SCALE = 1.0f / 64.0f;

// The box of a model without data, or asked without an entity.
constexpr float NO_DATA_BOX = 10.0f;

// The entity's material parameters that choose the frames.
constexpr int MATERIALPARM_MD3_FRAME = 8;
constexpr int MATERIALPARM_MD3_OLD_FRAME = 9;
// Weight of the frame in parameter 9: 0 shows only the frame in parameter 8, 1 only the one in
// parameter 9.
constexpr int MATERIALPARM_MD3_BACKLERP = 10;
// Frame parameters at or beyond these have no int form.
constexpr float FRAME_PARM_LIMIT = LARGEST_INT_FLOAT;

int32_t Int(const uint8_t* data, int64_t offset) {
    int32_t value;
    std::memcpy(&value, data + offset, sizeof(value));
    return zkLib::byteOrder.LittleEndianInt32(value);
}

float Float(const uint8_t* data, int64_t offset) {
    float value;
    std::memcpy(&value, data + offset, sizeof(value));
    return zkLib::byteOrder.LittleEndianFloat(value);
}

int16_t Short(const uint8_t* data, int64_t offset) {
    int16_t value;
    std::memcpy(&value, data + offset, sizeof(value));
    return zkLib::byteOrder.LittleEndianInt16(value);
}

// A region of count records of size bytes at offset lies inside the copy.
bool RegionFits(int64_t offset, int64_t count, int64_t size, int64_t end) {
    // The sum is formed in 64 bits, so 32-bit counts from the file times a record size cannot
    // wrap. Three triangles at 200 end at 200 + 3 * 12 = 236, which fits when end is 236 or more.
    // An empty region may start exactly at end.
    return offset >= 0 && count >= 0 && offset + count * size <= end;
}

// Lower-cases the name in place and cuts a two-character "_n" ending.
void NormalizeSurfaceName(char* name) {
    // Stopping at 63 characters keeps the terminator inside the 64-byte field even when the file
    // supplies none.
    const size_t length = strnlen(name, SURFACE_NAME_BYTES - 1);
    name[length] = '\0';
    for (size_t i = 0; i < length; i++) {
        // std::tolower is undefined for negative values, which plain char can hold for bytes above
        // 127.
        name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    }
    // Only the underscore is tested, so whatever single character follows it goes too: "Body_1"
    // becomes "body". A name of just two characters stays whole.
    if (length > 2 && name[length - 2] == '_') {
        name[length - 2] = '\0';
    }
}

// A frame number within 0 .. count - 1 (0 when there are none).
int ClampFrame(int value, int count) {
    // With 5 frames, -1 gives 0, 3 stays 3 and 7 gives 4.
    return value < 0 || count <= 0 ? 0 : (value >= count ? count - 1 : value);
}

// The parameter truncated towards zero; 0 where no int holds it.
int FrameNumber(float parm) {
    // Converting a float that no int can hold is undefined, hence the range test first. NaN fails
    // both comparisons and also gives 0; 2.9 gives 2 and -2.9 gives -2.
    return parm > -FRAME_PARM_LIMIT && parm < FRAME_PARM_LIMIT ? static_cast<int>(parm) : 0;
}

}  // namespace

// The frame numbers are not clamped here, because each surface has its own frame count;
// BuildSurface clamps them.
md3FrameBlend_t R_MD3EntityFrameBlend(const renderEntity_t& entity) {
    return {FrameNumber(entity.materialParms[MATERIALPARM_MD3_FRAME]),
            FrameNumber(entity.materialParms[MATERIALPARM_MD3_OLD_FRAME]),
            entity.materialParms[MATERIALPARM_MD3_BACKLERP]};
}

zkRenderModelMD3::~zkRenderModelMD3() {
    FreeData();
}

// The entries of md3Surfaces are offsets into md3, so both are dropped together. Clearing the
// pointer lets this run again and makes Bounds and InstantiateFrames take their no-data paths.
void zkRenderModelMD3::FreeData() {
    Mem_Free(md3);
    md3 = nullptr;
    md3Surfaces.clear();
    numFrames = 0;
}

void zkRenderModelMD3::InitFromFile(const char* fileName) {
    InitEmpty(fileName);
    reloadable = true;
    // Releasing the earlier copy before any early return means a failed reload leaves no stale
    // surfaces behind.
    FreeData();
    void* buffer = nullptr;
    const int length = fileSystem->ReadFile(name.c_str(), &buffer, nullptr);
    // A missing or empty file gives no warning here; the model just stays without data.
    if (buffer == nullptr || length <= 0) {
        fileSystem->FreeFile(buffer);
        return;
    }
    const uint8_t* file = static_cast<const uint8_t*>(buffer);
    // A file too short to hold the field counts as version 0 and is reported as a wrong version.
    const int version = length >= HEADER_VERSION + 4 ? Int(file, HEADER_VERSION) : 0;
    if (version != VERSION) {
        fileSystem->FreeFile(buffer);
        common->Warning("InitFromFile: %s has wrong version (%i should be %i)", name.c_str(), version, VERSION);
        return;
    }
    // The end offset stated by the header, not the file length, limits all later region checks. It
    // must cover the 108-byte header and stay within the bytes read; anything after it is not
    // copied.
    const int64_t ofsEnd = length >= HEADER_BYTES ? Int(file, HEADER_OFS_END) : 0;
    if (ofsEnd < HEADER_BYTES || ofsEnd > length) {
        fileSystem->FreeFile(buffer);
        common->Warning("InitFromFile: %s has parts outside its data", name.c_str());
        return;
    }
    dataSize += static_cast<int>(ofsEnd);
    // The copy outlives the file buffer and is writable, which CheckAndLoadSurfaces needs to edit
    // the surface names in place.
    md3 = static_cast<uint8_t*>(Mem_Alloc(static_cast<int>(ofsEnd)));
    std::memcpy(md3, file, static_cast<size_t>(ofsEnd));
    fileSystem->FreeFile(buffer);

    numFrames = Int(md3, HEADER_NUM_FRAMES);
    if (numFrames <= 0) {
        common->Warning("InitFromFile: %s has no frames", name.c_str());
        FreeData();
        return;
    }
    ofsFrames = Int(md3, HEADER_OFS_FRAMES);
    // Held in 64 bits so that the product with numFrames below is formed in 64 bits. Tags are only
    // range-checked here, one set per frame.
    const int64_t numTags = Int(md3, HEADER_NUM_TAGS);
    if (!RegionFits(ofsFrames, numFrames, FRAME_BYTES, ofsEnd) ||
        !RegionFits(Int(md3, HEADER_OFS_TAGS), numFrames * numTags, TAG_BYTES, ofsEnd)) {
        common->Warning("InitFromFile: %s has parts outside its data", name.c_str());
        FreeData();
        return;
    }
    // Surfaces accepted before the failing one are dropped as well, so a model has all its
    // surfaces or none.
    if (!CheckAndLoadSurfaces(name.c_str(), Int(md3, HEADER_OFS_SURFACES), Int(md3, HEADER_NUM_SURFACES), ofsEnd)) {
        FreeData();
    }
}

bool zkRenderModelMD3::CheckAndLoadSurfaces(const char* fileName, int64_t ofsSurfaces, int numSurfaces,
                                            int64_t ofsEnd) {
    int64_t start = ofsSurfaces;
    for (int s = 0; s < numSurfaces; s++) {
        // The header must fit before any of its fields can be read.
        if (!RegionFits(start, 1, SURFACE_HEADER_BYTES, ofsEnd)) {
            common->Warning("InitFromFile: %s has parts outside its data", fileName);
            return false;
        }
        const int numVerts = Int(md3, start + SURFACE_NUM_VERTS);
        const int numTriangles = Int(md3, start + SURFACE_NUM_TRIANGLES);
        // The copy is released before the error is raised. The code after it reads md3, so it
        // counts on Error not returning.
        if (numVerts > MAX_VERTS) {
            FreeData();
            common->Error("InitFromFile: %s has more than %i verts on a surface (%i)", fileName, MAX_VERTS, numVerts);
        }
        if (static_cast<int64_t>(numTriangles) * 3 > MAX_TRIANGLES * 3) {
            FreeData();
            common->Error("InitFromFile: %s has more than %i triangles on a surface (%i)", fileName, MAX_TRIANGLES,
                          numTriangles);
        }
        const int surfaceFrames = Int(md3, start + SURFACE_NUM_FRAMES);
        const int numShaders = Int(md3, start + SURFACE_NUM_SHADERS);
        // Offsets in a surface header count from the start of that surface, not of the file.
        const int64_t triangles = start + Int(md3, start + SURFACE_OFS_TRIANGLES);
        const int64_t shaders = start + Int(md3, start + SURFACE_OFS_SHADERS);
        // A surface shorter than its header would let the chain stand still.
        const bool fits = Int(md3, start + SURFACE_OFS_END) >= SURFACE_HEADER_BYTES && numVerts >= 0 &&
                          numTriangles >= 0 && surfaceFrames >= 0 && (numVerts == 0 || surfaceFrames > 0) &&
                          RegionFits(triangles, numTriangles, TRIANGLE_BYTES, ofsEnd) &&
                          RegionFits(shaders, numShaders, SHADER_BYTES, ofsEnd) &&
                          RegionFits(start + Int(md3, start + SURFACE_OFS_ST), numVerts, ST_BYTES, ofsEnd) &&
                          RegionFits(start + Int(md3, start + SURFACE_OFS_XYZ_NORMALS),
                                     static_cast<int64_t>(surfaceFrames) * numVerts, XYZ_NORMAL_BYTES, ofsEnd);
        // Testing every index once at load lets BuildSurface copy them unchecked. A surface with
        // triangles but no vertices fails here, since no index is below 0.
        bool indexesFit = fits;
        for (int64_t i = 0; indexesFit && i < static_cast<int64_t>(numTriangles) * 3; i++) {
            const int index = Int(md3, triangles + i * 4);
            indexesFit = index >= 0 && index < numVerts;
        }
        if (!indexesFit) {
            common->Warning("InitFromFile: %s has parts outside its data", fileName);
            return false;
        }
        std::memset(md3 + start, 0, 4);  // ident
        NormalizeSurfaceName(reinterpret_cast<char*>(md3 + start + SURFACE_NAME));
        md3SurfaceRef_t surface;
        surface.start = start;
        for (int k = 0; k < numShaders; k++) {
            char shaderName[SHADER_NAME_BYTES];
            std::memcpy(shaderName, md3 + shaders + static_cast<int64_t>(k) * SHADER_BYTES, SHADER_NAME_BYTES);
            // A name that fills all 64 bytes loses its last character to the terminator.
            shaderName[SHADER_NAME_BYTES - 1] = '\0';
            surface.materials.push_back(declManager->FindMaterial(shaderName, true));
        }
        md3Surfaces.push_back(std::move(surface));
        // Must come last, as the steps above still use start. The step is at least 108 bytes, so
        // the walk moves forward.
        start += Int(md3, start + SURFACE_OFS_END);
    }
    return true;
}

// Points into the copy, so the result is valid only until FreeData; the index is not checked.
const char* zkRenderModelMD3::MD3SurfaceName(int index) const {
    return reinterpret_cast<const char*>(md3 + md3Surfaces[static_cast<size_t>(index)].start + SURFACE_NAME);
}

dynamicModelKind_t zkRenderModelMD3::IsDynamicModel() const {
    // The frames depend on the entity, so each entity needs its own instance.
    return DM_CACHED;
}

zkBounds zkRenderModelMD3::Bounds(const renderEntity_t* entity) const {
    if (entity == nullptr || md3 == nullptr) {
        const zkVec3 corner(NO_DATA_BOX, NO_DATA_BOX, NO_DATA_BOX);
        return zkBounds(-corner, corner);
    }
    zkVec3 corners[2];
    for (int c = 0; c < 2; c++) {
        // The first frame record holds the minimum in bytes 0 to 11 and the maximum in bytes 12 to
        // 23.
        const int64_t offset = ofsFrames + c * 12;
        corners[c] = zkVec3(Float(md3, offset), Float(md3, offset + 4), Float(md3, offset + 8));
    }
    return zkBounds(corners[0], corners[1]);
}

triSurface_t* zkRenderModelMD3::BuildSurface(const md3SurfaceRef_t& surface, const md3FrameBlend_t& blend) const {
    const int64_t start = surface.start;
    const int numVerts = Int(md3, start + SURFACE_NUM_VERTS);
    const int numTriangles = Int(md3, start + SURFACE_NUM_TRIANGLES);
    const int surfaceFrames = Int(md3, start + SURFACE_NUM_FRAMES);
    triSurface_t* tri = R_AllocStaticTriSurf();
    R_AllocStaticTriSurfVerts(tri, numVerts);
    R_AllocStaticTriSurfIndexes(tri, numTriangles * 3);
    tri->bounds.Clear();
    const int64_t xyz = start + Int(md3, start + SURFACE_OFS_XYZ_NORMALS);
    const int64_t st = start + Int(md3, start + SURFACE_OFS_ST);
    const int64_t frameBytes = static_cast<int64_t>(numVerts) * XYZ_NORMAL_BYTES;
    // Vertices are stored frame after frame, so frame 2 of a 100-vertex surface begins 2 * 800 =
    // 1600 bytes past xyz. Clamping uses the count of this surface, the one its region was checked
    // against.
    const int64_t frameA = xyz + ClampFrame(blend.frameA, surfaceFrames) * frameBytes;
    const int64_t frameB = xyz + ClampFrame(blend.frameB, surfaceFrames) * frameBytes;
    for (int v = 0; v < numVerts; v++) {
        zkDrawVert& vert = tri->verts[v];
        // Fields not written below stay zero.
        std::memset(static_cast<void*>(&vert), 0, sizeof(vert));
        float position[3];
        for (int k = 0; k < 3; k++) {
            // With a = 640, 1280 in frame B and a lerp of 0.25, the result is 640 * 0.75 / 64 +
            // 1280 * 0.25 / 64 = 12.5.
            const float a = Short(md3, frameA + v * XYZ_NORMAL_BYTES + k * 2);
            // With no lerp frame B is not read at all.
            position[k] = blend.lerp == 0.0f
                              ? a * XYZ_SCALE
                              : a * (1.0f - blend.lerp) * XYZ_SCALE +
                                    Short(md3, frameB + v * XYZ_NORMAL_BYTES + k * 2) * blend.lerp * XYZ_SCALE;
        }
        vert.xyz = zkVec3(position[0], position[1], position[2]);
        vert.st = zkVec2(Float(md3, st + v * ST_BYTES), Float(md3, st + v * ST_BYTES + 4));
    }
    tri->numVerts = numVerts;
    const int64_t triangles = start + Int(md3, start + SURFACE_OFS_TRIANGLES);
    for (int i = 0; i < numTriangles * 3; i++) {
        tri->indexes[i] = Int(md3, triangles + static_cast<int64_t>(i) * 4);
    }
    tri->numIndexes = numTriangles * 3;
    R_BoundTriSurf(tri);
    return tri;
}

// Returns a new model that the caller owns; without data it is an empty model, never null.
zkRenderModelStatic* zkRenderModelMD3::InstantiateFrames(const md3FrameBlend_t& blend) const {
    zkRenderModelStatic* model = new zkRenderModelStatic;
    model->bounds.Clear();
    if (md3 == nullptr) {
        return model;
    }
    for (const md3SurfaceRef_t& surface : md3Surfaces) {
        renderModelSurface_t modelSurface;
        modelSurface.surfaceId = 0;
        // Of the materials listed for a surface, only the first is drawn.
        modelSurface.material = surface.materials.empty() ? R_DefaultModelMaterial() : surface.materials[0];
        modelSurface.geometry = BuildSurface(surface, blend);
        model->AddSurface(modelSurface);
    }
    return model;
}

zkRenderModel* zkRenderModelMD3::InstantiateDynamicModel(const renderEntity_t* entity, const renderViewDef_t*,
                                                        zkRenderModel* cachedModel) {
    // The previous instance is owned here and never reused: each call builds anew.
    delete cachedModel;
    if (entity == nullptr) {
        // Without an entity there are no frames to draw.
        zkRenderModelStatic* empty = new zkRenderModelStatic;
        empty->bounds.Clear();
        return empty;
    }
    return InstantiateFrames(R_MD3EntityFrameBlend(*entity));
}
