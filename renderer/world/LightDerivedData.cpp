// A light's derived data: material and falloff image, projection and
// frustum planes, world origin, the light-volume surface with its face
// windings, the areas the volume reaches and the portals a fog light covers.

#include <cmath>

#include "baselib/geometry/Winding.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/frontend/FrontEnd.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/material/Material.h"
#include "renderer/world/DerivedData.h"
#include "renderer/world/RenderWorldLocal.h"
#include "renderer/world/WorldHooks.h"

namespace {

// Turns a light's stored record into texture and frustum planes, first in the light's own space
// and then in the world, and cuts its volume surface from the frustum. R_BuildLightDerivedData has
// to run first, because R_CreateLightRefs pushes that surface's points into the area tree.
// R_BuildLightFogPortals comes after both, since it walks the area links and tests against the
// frustum. R_FreeLightDerivedData undoes the links, portals and surfaces. The counter here is
// shared by all lights and limits how many link summaries are printed.
int lightRefsReported = 0;

// The base library's plane normalisation: normal and distance divided by
// the normal's length (a zero normal is left alone).
zkPlane NormalizedPlane(const zkPlane& plane) {
    const float length = plane.Normal().Length();
    if (length == 0.0f) {
        return plane;
    }
    const float scale = 1.0f / length;
    return zkPlane(plane.a * scale, plane.b * scale, plane.c * scale, plane.d * scale);
}

// Adds qScale times q to p, distance included. With a scale of -1 it forms S - Q, which is
// positive where S / Q exceeds 1 for a positive Q.
zkPlane PlaneSum(const zkPlane& p, const zkPlane& q, float qScale) {
    return zkPlane(p.a + q.a * qScale, p.b + q.b * qScale, p.c + q.c * qScale, p.d + q.d * qScale);
}

}  // namespace

void R_ResetDerivedDataReports() {
    lightRefsReported = 0;
}

// Each axis row fills the first three floats of a group of four, and the origin fills 12 to 14.
// R_LocalPointToWorld and R_LocalPlaneToWorld read this layout, so a change here has to be made
// there too.
void R_AxisToModelMatrix(const zkMat3& axis, const zkVec3& origin, float modelMatrix[16]) {
    for (int row = 0; row < 3; row++) {
        for (int col = 0; col < 3; col++) {
            modelMatrix[row * 4 + col] = axis[row][col];
        }
        modelMatrix[row * 4 + 3] = 0.0f;
    }
    modelMatrix[12] = origin.x;
    modelMatrix[13] = origin.y;
    modelMatrix[14] = origin.z;
    modelMatrix[15] = 1.0f;
}

zkVec3 R_LocalPointToWorld(const float m[16], const zkVec3& v) {
    return zkVec3(v.x * m[0] + v.y * m[4] + v.z * m[8] + m[12], v.x * m[1] + v.y * m[5] + v.z * m[9] + m[13],
                  v.x * m[2] + v.y * m[6] + v.z * m[10] + m[14]);
}

// Rotates the normal and corrects the distance for the origin, so a world point is as far from the
// new plane as its local point was from the old one. This needs an orthonormal axis. Plane (1, 0,
// 0, -8) with an unrotated origin at x 100 becomes (1, 0, 0, -108), still 8 units from the origin.
zkPlane R_LocalPlaneToWorld(const float m[16], const zkPlane& local) {
    const zkVec3 normal(local.a * m[0] + local.b * m[4] + local.c * m[8],
                        local.a * m[1] + local.b * m[5] + local.c * m[9],
                        local.a * m[2] + local.b * m[6] + local.c * m[10]);
    const zkVec3 origin(m[12], m[13], m[14]);
    return zkPlane(normal, local.d - origin * normal);
}

void R_BuildLightProjection(zkPlane p[4], const zkVec3& origin, const zkVec3& target, const zkVec3& right,
                            const zkVec3& up, const zkVec3& start, const zkVec3& end) {
    // right and up must be non-zero and not parallel, and the target must lie off their plane; the
    // divisions below depend on it. The normal is flipped if needed so that it points towards the
    // target.
    zkVec3 normal = up.Cross(right);
    normal.Normalize();
    float dist = target * normal;
    if (dist < 0.0f) {
        dist = -dist;
        normal = -normal;
    }
    // The Q plane: its value is the depth in front of the origin, by which S and T are divided.
    p[2] = zkPlane(normal, -(origin * normal));

    // S and T run 0 to 1 across target - right .. target + right (and up):
    // the unit direction scaled by scale / length, so the beam's width
    // follows the length of right and up.
    const float scale = dist * 0.5f;
    // With a target depth of 256 and a right vector 64 long, scale is 128 and s has length 2.
    // Moving by right then adds 2 * 64 = 128 to S, and 128 / 256 is the half texture from centre
    // to edge.
    const zkVec3 s = right * (scale / right.LengthSqr());
    p[0] = zkPlane(s, -(origin * s));
    // The sign is negative, so T falls as the point moves along up.
    const zkVec3 t = up * (-scale / up.LengthSqr());
    p[1] = zkPlane(t, -(origin * t));

    // Centre the texture on the target point.
    const zkVec3 targetGlobal = target + origin;
    const float q = p[2].Distance(targetGlobal);
    // Adding a multiple of Q shifts S / Q by the same amount at every depth. If the target reads
    // 0.2, the multiple is 0.3 and it then reads 0.5. S at the target is read before p[0] is
    // replaced.
    p[0] = PlaneSum(p[0], p[2], 0.5f - p[0].Distance(targetGlobal) / q);
    p[1] = PlaneSum(p[1], p[2], 0.5f - p[1].Distance(targetGlobal) / q);

    const zkVec3 falloff = end - start;
    float length = falloff.Length();
    // When start and end coincide, the length becomes 1 to avoid dividing by zero. The falloff
    // plane then has a zero normal.
    if (!(length > 0.0f)) {
        length = 1.0f;
    }
    // Dividing by the squared length makes the value run from 0 at start to 1 at end. For 200
    // units the normal is 0.005 long, and 200 * 0.005 = 1.
    const zkVec3 falloffNormal = falloff * (1.0f / (length * length));
    p[3] = zkPlane(falloffNormal, -((start + origin) * falloffNormal));
}

// The planes face out, so a point is inside when its distance to all six is zero or less. They
// bound S and T below by 0 and above by Q, and the falloff between 0 and 1. They are normalised at
// the end, after the sums, so that distances come out in units of length.
void R_BuildLightFrustumPlanes(const zkPlane p[4], zkPlane f[6]) {
    f[0] = -p[0];
    f[1] = -p[1];
    f[2] = PlaneSum(p[0], p[2], -1.0f);
    f[3] = PlaneSum(p[1], p[2], -1.0f);
    f[4] = -p[3];
    f[5] = zkPlane(p[3].a, p[3].b, p[3].c, p[3].d - 1.0f);
    for (int i = 0; i < 6; i++) {
        f[i] = NormalizedPlane(f[i]);
    }
}

void R_LightLocalProjection(const zkRenderLightLocal* light, zkPlane lightProject[4]) {
    const renderLightParms_t& parms = light->stored;
    if (parms.pointShape) {
        const zkVec3& radius = parms.radiusExtents;
        // S runs from 0 to 1 across the box: with a radius of 300, x = -300 gives 0, the centre
        // 0.5 and x = 300 gives 1. Q is a constant 1, so nothing narrows with depth. Each radius
        // must be non-zero.
        lightProject[0] = zkPlane(0.5f / radius.x, 0.0f, 0.0f, 0.5f);
        lightProject[1] = zkPlane(0.0f, 0.5f / radius.y, 0.0f, 0.5f);
        lightProject[2] = zkPlane(0.0f, 0.0f, 0.0f, 1.0f);
        lightProject[3] = zkPlane(0.0f, 0.0f, 0.5f / radius.z, 0.5f);
        return;
    }
    // The origin is zero because R_BuildLightDerivedData moves the planes to the light's place
    // afterwards; passing the real origin would apply it twice.
    R_BuildLightProjection(lightProject, zkVec3(0, 0, 0), parms.projTarget, parms.projRight, parms.projUp,
                           parms.projStart, parms.projEnd);
}

zkVec3 R_LightGlobalOrigin(const zkRenderLightLocal* light) {
    const renderLightParms_t& parms = light->stored;
    // For a parallel light the shadow centre is a direction, used without the light's rotation,
    // and a zero one falls back to straight up. For other lights it is an offset that turns with
    // the axis.
    if (parms.parallel) {
        zkVec3 direction = parms.shadowCenter;
        if (direction.Normalize() == 0.0f) {
            direction.Set(0.0f, 0.0f, 1.0f);
        }
        return parms.origin + direction * PARALLEL_LIGHT_DISTANCE;
    }
    return parms.origin + parms.shadowCenter * parms.axis;
}

// The material's question alone: the light's own "no shadows" switch
// keeps its shadows from being drawn, not its precomputed shadow model from
// guiding its area references.
bool R_LightCastsShadows(const zkRenderLightLocal* light) {
    return light->lightShader != nullptr && R_MaterialCastsShadows(light->lightShader);
}

void R_BuildLightDerivedData(zkRenderLightLocal* light) {
    const renderLightParms_t& parms = light->stored;
    // A material named in the record wins. Without one, a shader already on the light is kept, and
    // the default is looked up only when there is none.
    if (parms.lightMaterial != nullptr) {
        light->lightShader = parms.lightMaterial;
    } else if (light->lightShader == nullptr) {
        light->lightShader = declManager->FindMaterial(DefaultLightMaterialName(light->stored.pointShape));
    }
    light->falloffImage = light->lightShader != nullptr ? light->lightShader->lightFalloffImage : nullptr;
    // A material without a falloff image borrows the default material's, chosen by the light's
    // shape. The shader itself stays as it was.
    if (light->falloffImage == nullptr) {
        const zkMaterial* fallback = declManager->FindMaterial(DefaultLightMaterialName(light->stored.pointShape));
        light->falloffImage = fallback != nullptr ? fallback->lightFalloffImage : nullptr;
    }

    zkPlane localProject[4];
    R_LightLocalProjection(light, localProject);
    zkPlane localFrustum[6];
    R_BuildLightFrustumPlanes(localProject, localFrustum);
    // The matrix must be filled before the two loops below, which carry the local planes into the
    // world with it.
    R_AxisToModelMatrix(parms.axis, parms.origin, light->modelMatrix);
    for (int i = 0; i < 6; i++) {
        light->frustum[i] = R_LocalPlaneToWorld(light->modelMatrix, localFrustum[i]);
    }
    for (int i = 0; i < 4; i++) {
        light->lightProject[i] = R_LocalPlaneToWorld(light->modelMatrix, localProject[i]);
    }
    light->globalLightOrigin = R_LightGlobalOrigin(light);

    // The old surface and windings go first, as the pointers are about to be overwritten.
    // R_PolytopeSurface leaves the entry of a clipped face alone, so without this a winding from
    // the earlier shape would remain there.
    R_FreeLightFrustumSurfaces(light);
    light->frustumTris = R_PolytopeSurface(6, light->frustum, light->frustumWindings);
    R_BuildLightShadowFrustums(light);
}

// The pointers are set to null after release, so a second call does nothing and a rebuild starts
// from empty entries.
void R_FreeLightFrustumSurfaces(zkRenderLightLocal* light) {
    if (light->frustumTris != nullptr) {
        R_FreeStaticTriSurf(light->frustumTris);
        light->frustumTris = nullptr;
    }
    for (zkWinding*& winding : light->frustumWindings) {
        delete winding;
        winding = nullptr;
    }
}

void R_CreateLightRefs(zkRenderLightLocal* light) {
    const triSurface_t* tri = light->frustumTris;
    // Checked before the copy, because the array below has a fixed size. The surface must already
    // exist; it is not tested for null.
    if (tri->numVerts > MAX_LIGHT_VOLUME_POINTS) {
        common->Error("R_CreateLightRefs: %i points in frustumTris!", tri->numVerts);
    }
    zkVec3 points[MAX_LIGHT_VOLUME_POINTS];
    for (int i = 0; i < tri->numVerts; i++) {
        points[i] = tri->verts[i].xyz;
    }
    if (r_showUpdates.GetBool() && (tri->bounds.max.x - tri->bounds.min.x > BIG_REFERENCE_EXTENT ||
                                    tri->bounds.max.y - tri->bounds.min.y > BIG_REFERENCE_EXTENT)) {
        common->Printf("big lightRef: %f,%f\n", tri->bounds.max.x - tri->bounds.min.x,
                       tri->bounds.max.y - tri->bounds.min.y);
    }
    zkRenderWorldLocal* world = light->world;
    light->areaNum = world->PointInArea(light->globalLightOrigin);
    // The light's origin for shadows may lie outside every area, as a parallel light's far-off one
    // easily can, so the record's own origin is tried next. If that fails too, the area stays -1.
    if (light->areaNum == -1) {
        light->areaNum = world->PointInArea(light->stored.origin);
    }
    {
        const zkScopedViewSerial serial;
        // Flooding needs a prelight model, the cvar and a material that casts shadows. If one is
        // lacking, the volume's points are pushed down the tree instead, with the entity argument
        // null because the links belong to the light.
        if (light->stored.prelightModel != nullptr && r_useLightPortalFlow.GetBool() && R_LightCastsShadows(light)) {
            world->FloodLightAreas(light);
        } else {
            world->PushPointsIntoAreaTree(nullptr, light, tri->numVerts, points);
        }
    }

    // A debugging aid, asked for with the update report: a map's load would otherwise
    // print it for every developer, a dedicated server's too.
    if (r_showUpdates.GetBool() && lightRefsReported < LIGHT_REFS_REPORT_COUNT) {
        lightRefsReported++;
        int refs = 0;
        for (const areaLink_t* link = light->lightRefs; link != nullptr; link = link->nextOfOwner) {
            refs++;
        }
        const renderLightParms_t& parms = light->stored;
        common->Printf("LightRefs: index=%d area=%d numAreas=%d frustumVerts=%d refs=%d shader='%s' point=%d "
                       "radius=(%.1f %.1f %.1f) origin=(%.1f %.1f %.1f)\n",
                       light->index, light->areaNum, world->NumAreas(), tri->numVerts, refs,
                       light->lightShader != nullptr ? light->lightShader->GetName() : "<null>",
                       parms.pointShape ? 1 : 0, parms.radiusExtents.x, parms.radiusExtents.y,
                       parms.radiusExtents.z, parms.origin.x, parms.origin.y, parms.origin.z);
    }
}

// Needs the area links in place, since only portals of linked areas are looked at. Clearing the
// list does not reset the fogLight of pairs in it, so a light that already covers portals must go
// through R_FreeLightDerivedData first.
void R_BuildLightFogPortals(zkRenderLightLocal* light) {
    light->foggedPortals.Clear();
    const zkMaterial* material = light->lightShader;
    if (material == nullptr || !material->fogLight || (material->GetMaterialFlags() & MF_NOPORTALFOG) != 0) {
        return;
    }
    const zkRenderWorldLocal* world = light->world;
    for (const areaLink_t* link = light->lightRefs; link != nullptr; link = link->nextOfOwner) {
        const worldArea_t& area = world->worldAreas[link->area];
        for (const areaPortal_t* side = area.exitPortals; side != nullptr; side = side->nextInArea) {
            portalPair_t* pair = side->pair;
            // The first light to cover a pair keeps it. This also stops the pair from being added
            // twice when the areas on both its sides are linked to the light.
            if (pair->fogLight != nullptr) {
                continue;
            }
            bool inside = true;
            for (int p = 0; p < side->polygon->numPoints && inside; p++) {
                const zkVec5& point = side->polygon->p[p];
                for (int f = 0; f < 6 && inside; f++) {
                    // Every corner must be within all six planes, and one lying on a plane counts
                    // as inside. The volume is convex, so a polygon with all its corners inside is
                    // wholly inside. Both loops stop at the first corner that fails.
                    inside = light->frustum[f].Distance(zkVec3(point.x, point.y, point.z)) <= 0.0f;
                }
            }
            if (inside) {
                // Recorded on both sides, so that releasing the light can find the pair and clear
                // its pointer.
                pair->fogLight = light;
                light->foggedPortals.Append(pair);
            }
        }
    }
}

void R_UnlinkLightRefs(zkRenderLightLocal* light) {
    areaLink_t* link = light->lightRefs;
    while (link != nullptr) {
        areaLink_t* next = link->nextOfOwner;
        light->world->FreeAreaLink(link);
        link = next;
    }
    light->lightRefs = nullptr;
}

void R_FreeLightDerivedData(zkRenderLightLocal* light) {
    for (int i = 0; i < light->foggedPortals.Num(); i++) {
        // Done before the list is cleared, which is the only way back to the pairs. A pointer left
        // behind would outlast the light's fog and keep R_BuildLightFogPortals from giving the
        // pair to another light.
        light->foggedPortals[i]->fogLight = nullptr;
    }
    light->foggedPortals.Clear();
    // The stored record, shader, planes and matrix are left in place; only interactions, area
    // links, the volume surface and its windings are released.
    R_FreeLightInteractions(light);
    R_UnlinkLightRefs(light);
    R_FreeLightFrustumSurfaces(light);
}
