// Reading ".md5mesh" files: the joint hierarchy, the default pose relative to
// each joint's parent, and the meshes with their weights and shared topology.

#include "renderer/model/ModelMd5.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "baselib/memory/Heap.h"
#include "baselib/parse/Lexer.h"
#include "baselib/parse/Token.h"
#include "baselib/simd/SIMDProcessor.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/material/Material.h"

namespace {

// Turns the text of a model file into joints, a parent-relative pose and skinnable meshes, and
// answers joint and size queries about the result. LoadModel runs ParseFile, which builds bind
// matrices while reading joints and passes them to ParseMesh for each mesh block. Vertices,
// triangles and weights land in temporary vectors, are cross-checked, and are then flattened into
// one weight stream in vertex order. Skinning, bounds and HeaviestJoint walk that stream and rely
// on its last-weight marks. Members are filled after the reading is done, so an error raised part
// way leaves them as the purge left them.
constexpr int MD5_LEXER_FLAGS = LexFlag_NoStringEscapes | LexFlag_AllowPathNames;
// Arrays read from the file grow as lines arrive; a header count only
// reserves up to this many entries, so a lying count costs nothing.
constexpr int MAX_RESERVE = 4096;
// Weight indexes hold joint byte offsets in an int.
constexpr int MAX_JOINTS = 0x7FFFFFFF / zkMD5Mesh::JOINT_MAT_BYTES;
// The weights of all vertices together (vertices may share weights, so the
// sum can exceed the weight list); beyond this a mesh is refused.
constexpr long long MAX_MESH_WEIGHTS = 1 << 24;
// A weight costs its scaled vector plus a pair of ints, 16 + 8 = 24 bytes; Memory() uses this
// figure.
constexpr int BYTES_PER_WEIGHT = static_cast<int>(sizeof(zkVec4) + 2 * sizeof(int));
constexpr int BYTES_PER_TEXCOORD = static_cast<int>(sizeof(zkVec2));
constexpr int MESH_MEMORY_EXTRA = 8;

// One vertex as the file lists it.
struct md5FileVert_t {
    zkVec2 st;
    // Index into the mesh's weight list; the vertex uses the weightCount entries that start here.
    int firstWeight;
    int weightCount;
};

struct md5FileWeight_t {
    int joint;
    float value;
    // Position relative to the joint, not yet multiplied by value; ParseMesh does that when it
    // flattens the weights.
    zkVec3 offset;
};

// Callers use the result as a loop bound and reserve size without testing it again, so a negative
// count has to stop here. No reader returns after src.Error; they count on it leaving the parse.
int ParseCount(zkLexer& src, const char* keyword) {
    src.ExpectTokenString(keyword);
    const int count = src.ParseInt();
    if (count < 0) {
        src.Error("Invalid size: %d", count);
    }
    return count;
}

// The count is cast to an unsigned size, so it must not be negative; the counts passed in come
// from ParseCount. A count of 10000 reserves 4096 entries and push_back grows the list for the
// rest.
template <class T>
void ReserveFor(std::vector<T>& list, int count) {
    list.reserve(static_cast<size_t>(std::min(count, MAX_RESERVE)));
}

// Row r of a joint matrix is column r of the zkMat3 rotation, then t[r].
zkJointMat JointMatFrom(const zkMat3& rotation, const zkVec3& t) {
    zkJointMat m;
    for (int r = 0; r < 3; r++) {
        m[r][0] = rotation[0][r];
        m[r][1] = rotation[1][r];
        m[r][2] = rotation[2][r];
        m[r][3] = t[r];
    }
    return m;
}

// Undoes JointMatFrom: column c of the joint matrix becomes row c of the result, so m[1][0] goes
// back to rotation[0][1].
zkMat3 RotationOf(const zkJointMat& m) {
    return zkMat3(m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1], m[0][2], m[1][2], m[2][2]);
}

zkVec3 TranslationOf(const zkJointMat& m) {
    return zkVec3(m[0][3], m[1][3], m[2][3]);
}

// Reads the vertex lines. The upper end of each weight range can't be tested yet because the
// weight list comes later in the block; CheckWeightReferences does that.
void ReadVerts(zkLexer& src, std::vector<md5FileVert_t>& verts) {
    const int count = ParseCount(src, "numverts");
    ReserveFor(verts, count);
    for (int i = 0; i < count; i++) {
        md5FileVert_t v;
        src.ExpectTokenString("vert");
        // The written number is read and dropped: an entry's index is its position in the list.
        src.ParseInt();
        src.Parse1DMatrix(2, &v.st.x);
        v.firstWeight = src.ParseInt();
        v.weightCount = src.ParseInt();
        // A vertex needs at least one weight, since ParseMesh puts the end mark on its last one.
        // With a count of 0 the mark would land on the previous vertex's weight, or before the
        // array for the first vertex.
        if (v.weightCount <= 0) {
            src.Error("Vertex without any joint weights.");
        }
        if (v.firstWeight < 0) {
            src.Error("Vertex with a negative first weight: %d", v.firstWeight);
        }
        verts.push_back(v);
    }
}

// Appends three indexes per triangle to a flat list, so numTris is later its size divided by 3.
// ReadVerts has to run first, because numVerts bounds the indexes.
void ReadTris(zkLexer& src, int numVerts, std::vector<int>& indexes) {
    const int count = ParseCount(src, "numtris");
    ReserveFor(indexes, count);
    for (int i = 0; i < count; i++) {
        src.ExpectTokenString("tri");
        src.ParseInt();
        for (int corner = 0; corner < 3; corner++) {
            const int index = src.ParseInt();
            // Checked here so that the topology builder never sees a bad index.
            if (index < 0 || index >= numVerts) {
                src.Error("Triangle index out of range(%d): %d", numVerts, index);
            }
            indexes.push_back(index);
        }
    }
}

void ReadWeights(zkLexer& src, int numJoints, std::vector<md5FileWeight_t>& weights) {
    const int count = ParseCount(src, "numweights");
    ReserveFor(weights, count);
    for (int i = 0; i < count; i++) {
        md5FileWeight_t w;
        src.ExpectTokenString("weight");
        src.ParseInt();
        w.joint = src.ParseInt();
        // The joint number becomes a raw byte offset into the matrix array, so this is where a bad
        // one has to be caught.
        if (w.joint < 0 || w.joint >= numJoints) {
            src.Error("Joint Index out of range(%d): %d", numJoints, w.joint);
        }
        w.value = src.ParseFloat();
        src.Parse1DMatrix(3, &w.offset.x);
        weights.push_back(w);
    }
}

// Refuses a mesh whose vertices name weights past the list, or use more
// weights in all than a mesh may have or than its text has bytes (vertices
// may share weights, so a short file could otherwise ask for millions);
// returns the total weight count otherwise.
int CheckWeightReferences(zkLexer& src, const std::vector<md5FileVert_t>& verts, int numFileWeights,
                          int meshBytes) {
    // Both sums are 64-bit, so a firstWeight and weightCount that are each near the int limit
    // can't wrap round and pass the test. For two vertices using weights 0-1 and 1-2, total is 4
    // and largest is 3, which fits a list of 3 weights.
    long long total = 0;
    long long largest = 0;
    for (const md5FileVert_t& v : verts) {
        total += v.weightCount;
        largest = std::max(largest, static_cast<long long>(v.firstWeight) + v.weightCount);
    }
    if (largest > numFileWeights) {
        src.Warning("Vertices reference out of range weights in model (%lld of %d weights).", largest,
                    numFileWeights);
        src.Error("Mesh refused: its vertices reference weights past the weight list");
    }
    if (total > MAX_MESH_WEIGHTS) {
        src.Error("Mesh refused: %lld weights", total);
    }
    if (total > meshBytes) {
        src.Error("Mesh refused: its vertices use %lld weights in %d bytes of text", total, meshBytes);
    }
    // The cast loses nothing, as total is at most 1 << 24 here. That limit also keeps the byte
    // sizes in ParseMesh within an int: 2^24 weights of 16 bytes are 2^28 bytes.
    return static_cast<int>(total);
}

}  // namespace

// ---------------------------------------------------------------------------
// zkMD5Mesh: reading and bounds

zkMD5Mesh::zkMD5Mesh()
    : surfaceNum(0),
      numWeights(0),
      scaledWeights(nullptr),
      weightIndex(nullptr),
      shader(nullptr),
      numTris(0),
      deformInfo(nullptr) {
    texCoords.SetGranularity(16);
}

zkMD5Mesh::~zkMD5Mesh() {
    Free();
}

// Releases what ParseMesh built and nulls the pointers, so it can run before a refill and again
// from the destructor. The deform setup is lent to snapshot geometry, which must not use it after
// this.
void zkMD5Mesh::Free() {
    Mem_Free16(scaledWeights);
    Mem_Free16(weightIndex);
    scaledWeights = nullptr;
    weightIndex = nullptr;
    numWeights = 0;
    if (deformInfo != nullptr) {
        R_FreeDeformSetup(deformInfo);
        deformInfo = nullptr;
    }
    texCoords.Clear();
}

// Works in two stages: read and check the block into local vectors, then replace the mesh's own
// data. bindPose must hold numJoints matrices, because the weights are checked against that count
// and then index it directly.
void zkMD5Mesh::ParseMesh(zkLexer& src, int numJoints, const zkJointMat* bindPose) {
    // Together with the reading after the closing brace, this gives the size of the block's text,
    // which CheckWeightReferences uses as a ceiling on the weight total.
    const int bytesBefore = src.BytesLeft();
    zkToken token;
    src.ExpectTokenString("{");
    // The name is optional and is not kept.
    if (src.CheckTokenString("name")) {
        src.ExpectAnyToken(&token);
    }
    src.ExpectTokenString("shader");
    src.ExpectAnyToken(&token);
    const zkMaterial* material = declManager->FindMaterial(token.text.c_str(), true);

    std::vector<md5FileVert_t> verts;
    std::vector<int> indexes;
    std::vector<md5FileWeight_t> fileWeights;
    // The order is that of the file, and the checks depend on it: triangles need the vertex count,
    // and weight ranges can be tested once both vertices and weights are known.
    ReadVerts(src, verts);
    ReadTris(src, static_cast<int>(verts.size()), indexes);
    ReadWeights(src, numJoints, fileWeights);
    src.ExpectTokenString("}");
    const int meshBytes = bytesBefore - src.BytesLeft();
    const int total = CheckWeightReferences(src, verts, static_cast<int>(fileWeights.size()), meshBytes);

    // Everything is read and checked: from here on nothing can fail.
    Free();
    shader = material;
    numTris = static_cast<int>(indexes.size() / 3);
    const int numVerts = static_cast<int>(verts.size());
    texCoords.SetGranularity(16);
    texCoords.Resize(std::max(numVerts, 1));
    for (const md5FileVert_t& v : verts) {
        texCoords.Append(v.st);
    }

    numWeights = total;
    if (numWeights > 0) {
        scaledWeights = static_cast<zkVec4*>(Mem_Alloc16(numWeights * static_cast<int>(sizeof(zkVec4))));
        weightIndex = static_cast<int*>(Mem_Alloc16(numWeights * 2 * static_cast<int>(sizeof(int))));
        // Clears the last-weight marks; the loop below sets the one that ends each vertex.
        std::memset(weightIndex, 0, sizeof(int) * 2 * static_cast<size_t>(numWeights));
    }
    int k = 0;
    // Flattens the shared weights into one run per vertex, in vertex order. A weight used by two
    // vertices is copied twice, which is why numWeights can exceed the file's weight count.
    for (const md5FileVert_t& v : verts) {
        for (int j = 0; j < v.weightCount; j++, k++) {
            const md5FileWeight_t& w = fileWeights[static_cast<size_t>(v.firstWeight + j)];
            // Offset and value are multiplied in advance, so a joint matrix row dotted with this
            // vector gives the weight's whole share, translation included. Offset (2, 0, 4) with
            // value 0.5 is stored as (1, 0, 2, 0.5).
            scaledWeights[k].Set(w.offset.x * w.value, w.offset.y * w.value, w.offset.z * w.value, w.value);
            // Stored as a byte offset, so skinning needs no multiplication: joint 3 becomes 3 * 48
            // = 144.
            weightIndex[k * 2] = w.joint * JOINT_MAT_BYTES;
        }
        // k is already past the vertex's last weight, so k * 2 - 1 is that weight's mark. After a
        // first vertex with two weights k is 2 and slot 3 is set, the mark of weight 1.
        weightIndex[k * 2 - 1] = 1;
    }

    // Zeroed vertices carrying only their texture coordinates; a mesh may
    // have none at all.
    std::vector<zkDrawVert> skinned(static_cast<size_t>(numVerts));
    for (int i = 0; i < numVerts; i++) {
        zkDrawVert& vert = skinned[static_cast<size_t>(i)];
        std::memset(static_cast<void*>(&vert), 0, sizeof(vert));
        vert.st = texCoords[i];
    }
    // The deform setup is built from positions, and the file has none for vertices, so the mesh is
    // skinned once in its bind pose.
    simdProcessor->TransformVertsWeighted(skinned.data(), numVerts, bindPose, scaledWeights, weightIndex,
                                          numWeights);
    deformInfo = R_BuildDeformSetup(numVerts, skinned.data(), static_cast<int>(indexes.size()), indexes.data(),
                                    material->unsmoothedTangents);
}

// Skins into a scratch array and bounds the positions. joints needs a matrix for every joint the
// weights name. A mesh without vertices returns cleared bounds, which ParseFile tests before
// merging.
zkBounds zkMD5Mesh::CalcBounds(const zkJointMat* joints) const {
    zkBounds b;
    b.Clear();
    std::vector<zkDrawVert> verts(static_cast<size_t>(NumVerts()));
    simdProcessor->TransformVertsWeighted(verts.data(), NumVerts(), joints, scaledWeights, weightIndex, numWeights);
    for (const zkDrawVert& v : verts) {
        b.AddPoint(v.xyz);
    }
    return b;
}

void zkMD5Mesh::TouchMaterial() {
    if (shader != nullptr) {
        shader = declManager->FindMaterial(shader->GetName(), true);
    }
}

int zkMD5Mesh::Memory() const {
    return numWeights * BYTES_PER_WEIGHT + NumVerts() * BYTES_PER_TEXCOORD +
           (deformInfo != nullptr ? R_DeformSetupBytes(deformInfo) : 0) + MESH_MEMORY_EXTRA;
}

// Returns joint 0 when the vertex lies past the end of the stream. With marks 0, 1, 1 and vertex
// 1, the first loop passes weights 0 and 1, sees one mark and stops at k = 2, the first weight of
// vertex 1.
int zkMD5Mesh::HeaviestJoint(int vertex) const {
    // The weights of a vertex are consecutive; count last-weight marks to
    // reach this vertex's first one.
    int k = 0;
    for (int passed = 0; passed < vertex && k < numWeights; k++) {
        passed += weightIndex[k * 2 + 1];
    }
    if (k >= numWeights) {
        return 0;
    }
    int best = k;
    for (;; k++) {
        // The w component is the plain weight value, so it can be compared directly.
        if (scaledWeights[k].w > scaledWeights[best].w) {
            best = k;
        }
        if (weightIndex[k * 2 + 1] != 0) {
            break;
        }
    }
    // Turns the stored byte offset back into a joint number: 144 / 48 = 3.
    return weightIndex[best * 2] / JOINT_MAT_BYTES;
}

// ---------------------------------------------------------------------------
// zkRenderModelMD5: loading and queries

zkRenderModelMD5::zkRenderModelMD5() {
    joints.SetGranularity(16);
    defaultPose.SetGranularity(16);
    meshes.SetGranularity(16);
}

zkRenderModelMD5::~zkRenderModelMD5() {
    FreeMeshes();
}

// The list holds plain pointers that ParseFile released into it, so the meshes have to be deleted
// here before it is cleared.
void zkRenderModelMD5::FreeMeshes() {
    for (int i = 0; i < meshes.Num(); i++) {
        delete meshes[i];
    }
    meshes.Clear();
}

void zkRenderModelMD5::InitFromFile(const char* fileName) {
    name = fileName;
    LoadModel();
}

void zkRenderModelMD5::PurgeModel() {
    zkRenderModelStatic::PurgeModel();
    joints.Clear();
    defaultPose.Clear();
    FreeMeshes();
}

void zkRenderModelMD5::LoadModel() {
    if (!purged) {
        PurgeModel();
    }
    // Set before reading, so a missing or malformed file also counts as loaded and
    // InstantiateDynamicModel does not load it again on every call.
    purged = false;

    zkLexer src(MD5_LEXER_FLAGS);
    if (!src.LoadFile(name.c_str())) {
        BuildDefaultBox();
        return;
    }
    ParseFile(src);

    long long fileTime = 0;
    // No buffer is passed, as just the file time is wanted. An error in ParseFile leaves before
    // this, so the timestamp is set for a completely read file.
    fileSystem->ReadFile(name.c_str(), nullptr, &fileTime);
    timestamp = fileTime;
}

// Reads header, joints and meshes into locals and then commits them in one go. The meshes stay in
// unique_ptrs until the end, so leaving early by unwinding frees those already parsed.
void zkRenderModelMD5::ParseFile(zkLexer& src) {
    zkToken token;
    src.ExpectTokenString("MD5Version");
    const int version = src.ParseInt();
    if (version != MD5_VERSION) {
        src.Error("Invalid version %d.  Should be version %d\n", version, MD5_VERSION);
    }
    src.ExpectTokenString("commandline");
    src.ExpectAnyToken(&token);
    const int numJoints = ParseCount(src, "numJoints");
    if (numJoints > MAX_JOINTS) {
        src.Error("Invalid size: %d", numJoints);
    }
    const int numMeshes = ParseCount(src, "numMeshes");

    // Joints: bind pose in model space, default pose relative to the parent.
    std::vector<zkStr> names;
    std::vector<int> parents;
    std::vector<zkJointQuat> pose;
    std::vector<zkJointMat> bindPose;
    ReserveFor(names, numJoints);
    ReserveFor(parents, numJoints);
    ReserveFor(pose, numJoints);
    ReserveFor(bindPose, numJoints);
    src.ExpectTokenString("joints");
    src.ExpectTokenString("{");
    for (int i = 0; i < numJoints; i++) {
        src.ExpectAnyToken(&token);
        names.push_back(token.text);
        const int parent = src.ParseInt();
        // A parent must come before its child: its matrix is needed now.
        if (parent >= 0 && (parent >= numJoints - 1 || parent >= i)) {
            src.Error("Invalid parent for joint '%s'", token.text.c_str());
        }
        // Any negative parent means a root and is stored as -1.
        parents.push_back(parent < 0 ? -1 : parent);

        zkJointQuat jq{};
        src.Parse1DMatrix(3, &jq.t.x);
        src.Parse1DMatrix(3, &jq.q.x);
        // The file gives x, y and z of a unit quaternion; w is what brings the length to 1. For
        // (0.6, 0, 0) it is sqrt(1 - 0.36) = 0.8. fabs keeps the root real when rounding pushes
        // the sum slightly above 1.
        jq.q.w = std::sqrt(std::fabs(1.0f - (jq.q.x * jq.q.x + jq.q.y * jq.q.y + jq.q.z * jq.q.z)));
        const zkMat3 rotation = jq.q.ToMat3();
        // Stored in model space before jq is made relative, since children and mesh skinning need
        // this form. Pushing first also means parentMat below refers to a vector that no longer
        // grows while it is in use.
        bindPose.push_back(JointMatFrom(rotation, jq.t));
        if (parent >= 0) {
            const zkJointMat& parentMat = bindPose[static_cast<size_t>(parent)];
            const zkMat3 parentRotation = RotationOf(parentMat);
            // Removes the parent's rotation from the child's; the next line expresses the offset
            // between the two joints along the parent's axes. Roots skip this and keep their
            // model-space pose.
            jq.q = (rotation * parentRotation.Transpose()).ToQuat();
            jq.t = parentRotation * (jq.t - TranslationOf(parentMat));
        }
        pose.push_back(jq);
    }
    src.ExpectTokenString("}");

    std::vector<std::unique_ptr<zkMD5Mesh>> parsed;
    ReserveFor(parsed, numMeshes);
    for (int i = 0; i < numMeshes; i++) {
        src.ExpectTokenString("mesh");
        parsed.push_back(std::make_unique<zkMD5Mesh>());
        parsed.back()->ParseMesh(src, numJoints, bindPose.data());
    }

    // The whole file is read: commit. The joint list is sized once so that
    // parent pointers into it stay valid.
    joints.SetGranularity(1);
    joints.Resize(numJoints);
    defaultPose.SetGranularity(1);
    defaultPose.Resize(numJoints);
    for (int i = 0; i < numJoints; i++) {
        zkMD5Joint joint;
        joint.name = names[static_cast<size_t>(i)];
        joints.Append(joint);
        defaultPose.Append(pose[static_cast<size_t>(i)]);
    }
    // Parent links are made in a second pass, once all joints sit at their final addresses.
    for (int i = 0; i < numJoints; i++) {
        const int parent = parents[static_cast<size_t>(i)];
        joints[i].parent = parent >= 0 ? &joints[parent] : nullptr;
    }
    meshes.SetGranularity(1);
    meshes.Resize(numMeshes);
    bounds.Clear();
    for (std::unique_ptr<zkMD5Mesh>& mesh : parsed) {
        const zkBounds meshBounds = mesh->CalcBounds(bindPose.data());
        // A mesh without vertices has no box, and adding its cleared corners would spoil the
        // model's bounds.
        if (!meshBounds.IsCleared()) {
            bounds.AddPoint(meshBounds.min);
            bounds.AddPoint(meshBounds.max);
        }
        // Ownership passes to the list here, and FreeMeshes deletes the mesh later.
        meshes.Append(mesh.release());
    }
}

void zkRenderModelMD5::TouchData() {
    for (int i = 0; i < meshes.Num(); i++) {
        meshes[i]->TouchMaterial();
    }
}

void zkRenderModelMD5::Print() const {
    common->Printf("%s\n", name.c_str());
    common->Printf("Dynamic model.\n");
    common->Printf("Generated smooth normals.\n");
    common->Printf("    verts  tris weights material\n");
    int totalVerts = 0;
    int totalTris = 0;
    int totalWeights = 0;
    for (int i = 0; i < meshes.Num(); i++) {
        const zkMD5Mesh* mesh = meshes[i];
        totalVerts += mesh->NumVerts();
        totalTris += mesh->NumTris();
        totalWeights += mesh->NumWeights();
        common->Printf("%2i: %5i %5i %7i %s\n", i, mesh->NumVerts(), mesh->NumTris(), mesh->NumWeights(),
                       mesh->Shader() != nullptr ? mesh->Shader()->GetName() : "");
    }
    common->Printf("-----\n");
    common->Printf("%4i verts.\n", totalVerts);
    common->Printf("%4i tris.\n", totalTris);
    common->Printf("%4i weights.\n", totalWeights);
    common->Printf("%4i joints.\n", joints.Num());
}

void zkRenderModelMD5::List() const {
    int totalVerts = 0;
    int totalTris = 0;
    for (int i = 0; i < meshes.Num(); i++) {
        totalVerts += meshes[i]->NumVerts();
        totalTris += meshes[i]->NumTris();
    }
    common->Printf(" %4ik %3i %4i %4i %s(MD5)", Memory() / 1024, meshes.Num(), totalVerts, totalTris, Name());
    if (defaulted) {
        common->Printf(" (DEFAULTED)");
    }
    common->Printf("\n");
}

int zkRenderModelMD5::Memory() const {
    int total = static_cast<int>(sizeof(*this));
    total += joints.Num() * static_cast<int>(sizeof(zkMD5Joint));
    total += defaultPose.Num() * static_cast<int>(sizeof(zkJointQuat));
    total += meshes.Num() * static_cast<int>(sizeof(zkMD5Mesh));
    for (int i = 0; i < joints.Num(); i++) {
        // Names that fit the string's inline buffer are already counted in sizeof(zkMD5Joint);
        // longer ones add their separate storage.
        if (joints[i].name.Capacity() > zkStr::INLINE_BUFFER_SIZE) {
            total += joints[i].name.Capacity();
        }
    }
    for (int i = 0; i < meshes.Num(); i++) {
        total += meshes[i]->Memory();
    }
    return total;
}

dynamicModelKind_t zkRenderModelMD5::IsDynamicModel() const {
    return DM_CACHED;
}

int zkRenderModelMD5::NumJoints() const {
    return joints.Num();
}

const zkMD5Joint* zkRenderModelMD5::GetJoints() const {
    // An empty list has no element 0 to point at, so the result is null. The pointer is good until
    // the model is purged or reloaded.
    return joints.Num() > 0 ? &joints[0] : nullptr;
}

// Ignores case; the first match wins when names repeat, and -1 means not found. A handle is the
// joint's index, as GetJointName expects.
int zkRenderModelMD5::GetJointHandle(const char* jointName) const {
    for (int i = 0; i < joints.Num(); i++) {
        if (zkStr::CompareNoCase(joints[i].name.c_str(), jointName) == 0) {
            return i;
        }
    }
    return -1;
}

const char* zkRenderModelMD5::GetJointName(int handle) const {
    if (handle < 0 || handle >= joints.Num()) {
        return "<invalid joint>";
    }
    return joints[handle].name.c_str();
}

const zkJointQuat* zkRenderModelMD5::GetDefaultPose() const {
    return defaultPose.Num() > 0 ? &defaultPose[0] : nullptr;
}

// Finds the mesh that InstantiateDynamicModel last placed at this surface index and asks it for
// the heaviest joint of one triangle corner. Returns 0 when no mesh or corner fits.
int zkRenderModelMD5::NearestJoint(int surfaceNum, int a, int b, int c) const {
    if (surfaceNum > meshes.Num()) {
        common->Error("zkRenderModelMD5::NearestJoint: surfaceNum > meshes.Num()");
    }
    for (int i = 0; i < meshes.Num(); i++) {
        const zkMD5Mesh* mesh = meshes[i];
        if (mesh->surfaceNum != surfaceNum) {
            continue;
        }
        for (const int vertex : {a, b, c}) {
            // Snapshot geometry can hold mirrored copies behind the mesh's own vertices. Those
            // have no weights of their own, so the first corner below NumVerts() is used.
            if (vertex >= 0 && vertex < mesh->NumVerts()) {
                return mesh->HeaviestJoint(vertex);
            }
        }
        return 0;
    }
    return 0;
}
