/*
 * Turns a light entity into a compiler light by letting the renderer's own light setup read its
 * keys, then working out the planes and box of the space the light can reach. CreateMapLight fills
 * a render light definition first; DeriveFrustum and R_LightGlobalOrigin both read that
 * definition, so the order matters. The finished record is moved into dmapGlobals.mapLights, which
 * then owns it.
 */
#include "mapcompiler/DmapLights.h"

#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "mapcompiler/Dmap.h"
#include "framework/standins/GameEditStandin.h"
#include "renderer/material/Material.h"
#include "renderer/world/DerivedData.h"
#include "renderer/world/RenderDefinitions.h"

namespace {

constexpr int MAX_LIGHT_NAME = 255;

// The frustum planes (normals out of the light volume) in world space.
void DeriveFrustum(const zkRenderLightLocal& def, zkPlane frustum[6]) {
    zkPlane localProject[4];
    R_LightLocalProjection(&def, localProject);
    zkPlane localFrustum[6];
    R_BuildLightFrustumPlanes(localProject, localFrustum);
    float modelMatrix[16];
    R_AxisToModelMatrix(def.stored.axis, def.stored.origin, modelMatrix);
    for (int i = 0; i < 6; i++) {
        frustum[i] = R_LocalPlaneToWorld(modelMatrix, localFrustum[i]);
    }
}

// The bounds of the volume inside all six planes.
zkBounds FrustumBounds(const zkPlane frustum[6]) {
    zkBounds bounds;
    bounds.Clear();
    for (int i = 0; i < 6; i++) {
        windingPtr w(new zkWinding);
        // A plane here satisfies normal . p + d = 0, so its distance along the normal is -d. The
        // plane's polygon is then cut down to one face of the volume.
        w->InitFromPlane(frustum[i].Normal(), -frustum[i].d);
        for (int j = 0; j < 6 && w; j++) {
            if (j != i) {
                // The planes face outward, so each is negated to keep the inner part. Clip takes
                // over the released winding and returns null when nothing is left, which ends this
                // loop and skips the points below.
                w.reset(w.release()->Clip(-frustum[j], 0.0f, false));
            }
        }
        for (int k = 0; w && k < w->numPoints; k++) {
            bounds.AddPoint(w->p[k].ToVec3());
        }
    }
    return bounds;
}

}  // namespace

void CreateMapLight(const zkMapEntity& mapEntity) {
    const zkDict& args = mapEntity.epairs;
    bool noPrelight = false;
    args.GetBool("noPrelight", "0", noPrelight);
    if (noPrelight) {
        return;
    }
    auto light = std::make_unique<dmapLight_t>();
    zkRenderLightLocal def;
    GameEditOrStandin()->SpawnArgsToRenderLight(&args, &def.stored);
    const renderLightParms_t& parms = def.stored;
    light->material = parms.lightMaterial != nullptr
                          ? parms.lightMaterial
                          : declManager->FindMaterial(DefaultLightMaterialName(parms.pointShape));
    light->noShadows = parms.noShadows;
    light->pointShape = parms.pointShape;
    light->origin = parms.origin;
    light->radiusExtents = parms.radiusExtents;
    light->shadowCenter = parms.shadowCenter;
    light->axis = parms.axis;
    DeriveFrustum(def, light->frustum);
    light->frustumBounds = FrustumBounds(light->frustum);
    light->globalLightOrigin = R_LightGlobalOrigin(&def);
    light->name = args.GetString("name");
    if (light->name.Length() > MAX_LIGHT_NAME) {
        light->name = light->name.Left(MAX_LIGHT_NAME);
    }
    // Checked before the push, so a nameless light never joins the list.
    if (light->name.Length() == 0) {
        common->Error("Light at (%f,%f,%f) didn't have a name", parms.origin.x, parms.origin.y, parms.origin.z);
    }
    dmapGlobals.mapLights.push_back(std::move(light));
}
