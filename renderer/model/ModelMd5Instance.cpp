// Skinning an MD5 model into its per-entity snapshot, and the skeleton's
// debug drawing.

#include <cstring>
#include <vector>

#include "baselib/simd/SIMDProcessor.h"
#include "framework/Common.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/ViewRecords.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/material/Material.h"
#include "renderer/model/ModelFrontEnd.h"
#include "renderer/model/ModelMd5.h"
#include "renderer/model/ModelOverlay.h"

namespace {

// Shader parameter that scales a skinned mesh about the model origin.
constexpr int MATERIALPARM_MD5_SCALE = 8;
constexpr float JOINT_AXIS_LENGTH = 2.0f;
// The joint names show while the viewer is this close to the entity's bounds.
constexpr float JOINT_NAME_RANGE = 128.0f;
constexpr int JOINT_NAME_ALIGN = 1;

const zkVec4 COLOUR_WHITE(1.0f, 1.0f, 1.0f, 1.0f);
const zkVec4 COLOUR_MAGENTA(1.0f, 0.0f, 1.0f, 1.0f);
// Indexed by matrix column in DrawJoints: x red, y green, z blue.
const zkVec4 AXIS_COLOURS[3] = {zkVec4(1, 0, 0, 1), zkVec4(0, 1, 0, 1), zkVec4(0, 0, 1, 1)};

// v rotated by the entity axis: v.x * axis[0] + v.y * axis[1] + v.z * axis[2].
zkVec3 ToWorldDirection(const zkVec3& v, const zkMat3& axis) {
    return axis[0] * v.x + axis[1] * v.y + axis[2] * v.z;
}

// The joint's translation is the fourth column of its matrix, in model space; it is rotated by the
// entity's axis and then moved to its origin.
zkVec3 JointPosition(const renderEntity_t* entity, const zkJointMat& joint) {
    return entity->origin + ToWorldDirection(zkVec3(joint[0][3], joint[1][3], joint[2][3]), entity->axis);
}

// A material that isn't drawn still needs a surface if it casts shadows. The force flag wins when
// both shadow flags are set.
bool TakesPart(const zkMaterial* material) {
    if (material == nullptr) {
        return false;
    }
    const bool castsShadows =
        (material->materialFlags & MF_FORCESHADOWS) != 0 || (material->materialFlags & MF_NOSHADOWS) == 0;
    return material->IsDrawn() || castsShadows;
}

}  // namespace

// Scaling all four components scales the joint translations too: (1, 0, 2, 0.5) at scale 2 becomes
// (2, 0, 4, 1), and the skinned position doubles. The work is done on a copy because the mesh's
// weights serve every entity using the model.
void zkMD5Mesh::SkinScaledVerts(zkDrawVert* verts, const zkJointMat* joints, float scale) const {
    std::vector<zkVec4> scaled(static_cast<size_t>(numWeights));
    for (int i = 0; i < numWeights; i++) {
        scaled[static_cast<size_t>(i)] = scaledWeights[i] * scale;
    }
    simdProcessor->TransformVertsWeighted(verts, NumVerts(), joints, scaled.data(), weightIndex, numWeights);
}

// Refills one snapshot surface for the current pose. Steps run in a fixed order: topology, vertex
// storage, skinning, mirror copies, then bounds and tangents, which read the finished positions.
void zkMD5Mesh::UpdateSurface(const renderEntity_t* entity, const zkJointMat* joints,
                              renderModelSurface_t* surface) {
    frameCounters_t& counters = renderSystemLocal.frameCounters;
    counters.modelCounter++;  // the deformed surfaces of the frame
    counters.deformedVerts += deformInfo->numVerts;
    counters.deformedIndexes += deformInfo->numIndexes;

    // The mesh's own material is stored; the skin-remapped one just decides in
    // InstantiateDynamicModel whether the surface exists.
    surface->material = shader;
    triSurface_t* tri = surface->geometry;
    // Geometry from an earlier frame is reused if both counts match. Its vertex caches are dropped
    // because the positions are about to change.
    if (tri != nullptr && tri->numVerts == deformInfo->numVerts && tri->numIndexes == deformInfo->numIndexes) {
        R_FreeTriSurfVertexCaches(tri);
    } else {
        if (tri != nullptr) {
            R_FreeStaticTriSurf(tri);
        }
        tri = R_AllocStaticTriSurf();
        surface->geometry = tri;
    }

    // The topology is the mesh's: the geometry borrows it.
    R_BorrowDeformTopology(tri, deformInfo);
    tri->tangentsDone = false;
    tri->planesDone = false;

    // Runs for new storage. Skinning leaves texture coordinates alone, so writing them once is
    // enough for later frames that reuse the array.
    if (tri->verts == nullptr && tri->numVerts > 0) {
        R_AllocStaticTriSurfVerts(tri, tri->numVerts);
        std::memset(static_cast<void*>(tri->verts), 0, sizeof(zkDrawVert) * static_cast<size_t>(tri->numVerts));
        for (int i = 0; i < deformInfo->numInputVerts; i++) {
            tri->verts[i].st = texCoords[i];
        }
    }

    const float scale = entity->materialParms[MATERIALPARM_MD5_SCALE];
    // Zero means no scaling was asked for, not a mesh shrunk to a point.
    if (scale != 0.0f) {
        SkinScaledVerts(tri->verts, joints, scale);
    } else {
        simdProcessor->TransformVertsWeighted(tri->verts, NumVerts(), joints, scaledWeights, weightIndex,
                                              numWeights);
    }
    // Mirror copies fill the end of the array: with 10 vertices and 2 copies they are 8 and 9.
    // Skinning doesn't write them, so each is copied whole from its source, after skinning and
    // before the bounds are taken.
    const int firstMirror = tri->numVerts - tri->numMirrorCopies;
    for (int i = 0; i < tri->numMirrorCopies; i++) {
        tri->verts[firstMirror + i] = tri->verts[tri->mirrorSourceVerts[i]];
    }

    R_BoundTriSurf(tri);
    if (!r_useDeferredTangents.GetBool()) {
        R_DeriveTriSurfTangents(tri, true);
    }
}

zkBounds zkRenderModelMD5::Bounds(const renderEntity_t* entity) const {
    if (entity != nullptr) {
        return entity->bounds;
    }
    return bounds;
}

// Takes over cachedModel: it is refilled and returned, or deleted. The caller must drop its old
// pointer and keep the result, which is null if the entity or its joints can't be used.
zkRenderModel* zkRenderModelMD5::InstantiateDynamicModel(const renderEntity_t* entity, const renderViewDef_t* view,
                                                         zkRenderModel* cachedModel) {
    if (cachedModel != nullptr && !r_useCachedDynamicModels.GetBool()) {
        delete cachedModel;
        cachedModel = nullptr;
    }
    // Reloading has to come before the joint count test, as a purged model has no joints to
    // compare.
    if (purged) {
        common->DeveloperWarning("model %s instantiated while purged", Name());
        LoadModel();
    }
    if (entity == nullptr) {
        delete cachedModel;
        return nullptr;
    }
    if (entity->joints == nullptr) {
        common->Printf("zkRenderModelMD5::InstantiateDynamicModel: NULL joints on renderEntity for '%s'\n", Name());
        delete cachedModel;
        return nullptr;
    }
    // Weight offsets index the entity's matrices without a further check, so a shorter array would
    // be read past its end.
    if (entity->numJoints != joints.Num()) {
        common->Printf("zkRenderModelMD5::InstantiateDynamicModel: renderEntity has different number of joints than "
                       "model for '%s'\n",
                       Name());
        delete cachedModel;
        return nullptr;
    }
    renderSystemLocal.frameCounters.generateMd5++;

    zkRenderModelStatic* snapshot = dynamic_cast<zkRenderModelStatic*>(cachedModel);
    // True both for no cached model and for one of another type; the latter is deleted and
    // replaced.
    if (snapshot == nullptr) {
        delete cachedModel;
        snapshot = new zkRenderModelStatic;
        snapshot->InitEmpty(SNAPSHOT_NAME);
    }
    // The box is gathered again from this frame's surfaces; without clearing, a reused snapshot
    // would keep growing.
    snapshot->bounds.Clear();

    if (r_showSkel.GetInteger() != 0 && view != nullptr) {
        const bool suppressed = r_skipSuppress.GetBool() && entity->suppressSurfaceInViewID != 0 &&
                                entity->suppressSurfaceInViewID == view->renderView.viewNumber;
        if (!suppressed) {
            DrawJoints(entity, view);
        }
    }
    // Above 1 the skeleton is shown alone, so the snapshot goes back without surfaces.
    if (r_showSkel.GetInteger() > 1) {
        snapshot->InitEmpty(SNAPSHOT_NAME);
        return snapshot;
    }

    for (int i = 0; i < meshes.Num(); i++) {
        zkMD5Mesh* mesh = meshes[i];
        const zkMaterial* material =
            R_RemapMaterialBySkin(mesh->Shader(), entity->skinOverride, entity->replacementMaterial);
        if (!TakesPart(material)) {
            // The cached snapshot may still hold this mesh's surface from a frame with another
            // skin.
            snapshot->RemoveSurfaceById(i);
            mesh->surfaceNum = -1;
            continue;
        }
        int index;
        if (snapshot->FindSurfaceById(i, index)) {
            mesh->surfaceNum = index;
        } else {
            // Base surfaces stay ahead of the overlay surfaces.
            zkRenderModelOverlay::RemoveOverlaySurfacesFromModel(snapshot);
            // The mesh index serves as surface id, which is how later frames find it. The null
            // geometry makes UpdateSurface allocate some.
            mesh->surfaceNum = snapshot->surfaces.Append({i, nullptr, nullptr});
        }
        // Taken after the append, since growing the list may move its elements.
        renderModelSurface_t* surface = &snapshot->surfaces[mesh->surfaceNum];
        mesh->UpdateSurface(entity, entity->joints, surface);
        snapshot->bounds.AddBounds(surface->geometry->bounds);
    }
    return snapshot;
}

void zkRenderModelMD5::DrawJoints(const renderEntity_t* entity, const frameView_t* view) const {
    const zkMat3& axis = entity->axis;
    for (int i = 0; i < entity->numJoints; i++) {
        const zkJointMat& joint = entity->joints[i];
        const zkVec3 position = JointPosition(entity, joint);
        if (i < joints.Num() && joints[i].parent != nullptr) {
            // Joint parents point into the same list, so the difference is the parent's index,
            // which also selects its matrix in the entity's array.
            const int parent = static_cast<int>(joints[i].parent - &joints[0]);
            modelOutputSink->DebugLine(COLOUR_WHITE, JointPosition(entity, entity->joints[parent]), position);
        }
        for (int c = 0; c < 3; c++) {
            // Column c of the matrix is the joint's own axis c in model space.
            const zkVec3 jointAxis(joint[0][c], joint[1][c], joint[2][c]);
            modelOutputSink->DebugLine(AXIS_COLOURS[c], position,
                                       position + ToWorldDirection(jointAxis, axis) * JOINT_AXIS_LENGTH);
        }
    }

    const zkBounds& box = entity->bounds;
    // Midpoint and half size of the entity's box: corners (-16, -16, 0) and (16, 16, 64) give
    // local centre (0, 0, 32) and half size (16, 16, 32).
    const zkVec3 centre = entity->origin + ToWorldDirection((box.min + box.max) * 0.5f, axis);
    modelOutputSink->DebugBox(COLOUR_MAGENTA, centre, (box.max - box.min) * 0.5f, axis);

    if (r_jointNameScale.GetFloat() == 0.0f) {
        return;
    }
    const zkVec3 toViewer = view->renderView.viewOrigin - entity->origin;
    // Dot products with the axis rows undo ToWorldDirection, so the viewer can be compared with
    // the unrotated box. If the box ends at x = 16, names show up to x = 144.
    const zkVec3 local(axis[0] * toViewer, axis[1] * toViewer, axis[2] * toViewer);
    for (int k = 0; k < 3; k++) {
        if (local[k] < box.min[k] - JOINT_NAME_RANGE || local[k] > box.max[k] + JOINT_NAME_RANGE) {
            return;
        }
    }
    const zkVec3 raise(0.0f, 0.0f, r_jointNameOffset.GetFloat());
    for (int i = 0; i < entity->numJoints && i < joints.Num(); i++) {
        modelOutputSink->DebugText(joints[i].name.c_str(), JointPosition(entity, entity->joints[i]) + raise,
                                   r_jointNameScale.GetFloat(), COLOUR_WHITE, view->renderView.viewAxis,
                                   JOINT_NAME_ALIGN);
    }
}
