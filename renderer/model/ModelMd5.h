#ifndef RENDERER_MODEL_MODELMD5_H
#define RENDERER_MODEL_MODELMD5_H

// Skeletal meshes read from ".md5mesh" text: a joint hierarchy in its bind
// pose and meshes whose vertices hang off joints through weights. The model
// itself is never drawn; every frame it skins its meshes with the entity's
// joint matrices into a plain static snapshot ("_MD5_Snapshot_") that the
// caller keeps and hands back, so surfaces and vertex arrays are reused.
//
// Loading reads everything into temporary heap arrays first and commits only
// a complete file: a parse error (the lexer's recoverable error) leaves the
// model empty rather than half filled. Counts from the file are untrusted:
// arrays grow as lines are read instead of being sized by the header.
//
// Meshes are held by pointer: each owns aligned weight arrays and a deform
// setup that snapshot geometry borrows, so a mesh must never be copied.

#include "baselib/containers/List.h"
#include "baselib/math/DrawVert.h"
#include "baselib/math/JointTransform.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"
#include "renderer/model/RenderModel.h"

class zkLexer;
struct deformSetup_t;
struct frameView_t;
struct renderEntity_t;

class zkMD5Joint {
public:
    zkStr name;
    const zkMD5Joint* parent = nullptr;  // an earlier element of the same list, null for a root
};

class zkMD5Mesh {
public:
    // Byte stride of one joint matrix in the arrays the weight indexes point into.
    static constexpr int JOINT_MAT_BYTES = static_cast<int>(sizeof(zkJointMat));

    zkMD5Mesh();
    ~zkMD5Mesh();
    zkMD5Mesh(const zkMD5Mesh&) = delete;
    zkMD5Mesh& operator=(const zkMD5Mesh&) = delete;

    // Reads one "mesh { ... }" block; raises the lexer's error on a malformed
    // block and then owns nothing new.
    void ParseMesh(zkLexer& src, int numJoints, const zkJointMat* bindPose);
    zkBounds CalcBounds(const zkJointMat* joints) const;
    void UpdateSurface(const renderEntity_t* entity, const zkJointMat* joints, renderModelSurface_t* surface);
    // Skins with every weight's offset and value multiplied by scale, which
    // scales the whole mesh about the model origin.
    void SkinScaledVerts(zkDrawVert* verts, const zkJointMat* joints, float scale) const;

    int NumVerts() const { return texCoords.Num(); }
    int NumTris() const { return numTris; }
    int NumWeights() const { return numWeights; }
    const zkMaterial* Shader() const { return shader; }
    const deformSetup_t* DeformInfo() const { return deformInfo; }
    const zkVec4* ScaledWeights() const { return scaledWeights; }
    const int* WeightIndex() const { return weightIndex; }
    // The joint of the heaviest weight of the vertex (earlier wins a tie).
    int HeaviestJoint(int vertex) const;
    void TouchMaterial();
    int Memory() const;

    int surfaceNum;  // this mesh's surface in the last snapshot, -1 when left out

private:
    void Free();

    zkList<zkVec2> texCoords;
    int numWeights;
    zkVec4* scaledWeights;  // 16-byte aligned: offset x value, value
    int* weightIndex;       // 16-byte aligned pairs: joint x 48, 1 on a vertex's last weight
    const zkMaterial* shader;
    int numTris;
    deformSetup_t* deformInfo;
};

class zkRenderModelMD5 : public zkRenderModelStatic {
public:
    static constexpr const char* SNAPSHOT_NAME = "_MD5_Snapshot_";

    zkRenderModelMD5();
    ~zkRenderModelMD5() override;

    void InitFromFile(const char* fileName) override;
    void PurgeModel() override;
    void LoadModel() override;
    void TouchData() override;
    void Print() const override;
    void List() const override;
    int Memory() const override;
    dynamicModelKind_t IsDynamicModel() const override;
    zkBounds Bounds(const renderEntity_t* entity = nullptr) const override;
    zkRenderModel* InstantiateDynamicModel(const renderEntity_t* entity, const renderViewDef_t* view,
                                           zkRenderModel* cachedModel) override;
    int NumJoints() const override;
    const zkMD5Joint* GetJoints() const override;
    int GetJointHandle(const char* name) const override;
    const char* GetJointName(int handle) const override;
    const zkJointQuat* GetDefaultPose() const override;
    int NearestJoint(int surfaceNum, int a, int b, int c) const override;

    int NumMeshes() const { return meshes.Num(); }
    const zkMD5Mesh* Mesh(int index) const { return meshes[index]; }

private:
    void ParseFile(zkLexer& src);
    void DrawJoints(const renderEntity_t* entity, const frameView_t* view) const;
    void FreeMeshes();

    zkList<zkMD5Joint> joints;
    zkList<zkJointQuat> defaultPose;
    zkList<zkMD5Mesh*> meshes;
};

#endif
