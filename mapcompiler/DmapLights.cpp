#include "mapcompiler/DmapLights.h"

#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "mapcompiler/Dmap.h"
#include "renderer/material/Material.h"

namespace {

constexpr const char* DEFAULT_LIGHT_RADIUS = "300";
constexpr const char* DEFAULT_LIGHT_MATERIAL = "lights/squarelight1";
constexpr int MAX_LIGHT_NAME = 255;

zkBounds LightBounds(const zkDict& args, const zkVec3& origin) {
    zkVec3 target(0, 0, 0);
    zkVec3 right(0, 0, 0);
    zkVec3 up(0, 0, 0);
    const bool projected = args.GetVector("light_target", "", target) && args.GetVector("light_right", "", right) &&
                           args.GetVector("light_up", "", up);
    zkBounds bounds;
    bounds.Clear();
    if (projected) {
        zkVec3 end = target;
        args.GetVector("light_end", "", end);
        bounds.AddPoint(origin);
        for (const zkVec3& corner : {target + right + up, target + right - up, target - right + up,
                                     target - right - up, end + right + up, end - right - up}) {
            bounds.AddPoint(origin + corner);
        }
        return bounds;
    }
    const float light = args.GetFloat("light", DEFAULT_LIGHT_RADIUS);
    zkVec3 radius(light, light, light);
    args.GetVector("light_radius", "", radius);
    bounds.min = origin - radius;
    bounds.max = origin + radius;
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
    zkVec3 origin(0, 0, 0);
    if (!args.GetVector("light_origin", "", origin)) {
        args.GetVector("origin", "", origin);
    }
    light->globalLightOrigin = origin;
    light->frustumBounds = LightBounds(args, origin);
    const zkBounds& b = light->frustumBounds;
    // Front of each plane is outside the box.
    light->frustum[0] = zkPlane(1, 0, 0, -b.max.x);
    light->frustum[1] = zkPlane(-1, 0, 0, b.min.x);
    light->frustum[2] = zkPlane(0, 1, 0, -b.max.y);
    light->frustum[3] = zkPlane(0, -1, 0, b.min.y);
    light->frustum[4] = zkPlane(0, 0, 1, -b.max.z);
    light->frustum[5] = zkPlane(0, 0, -1, b.min.z);
    light->material = declManager->FindMaterial(args.GetString("texture", DEFAULT_LIGHT_MATERIAL), true);
    light->noShadows = args.GetInt("noshadows") != 0;
    light->name = args.GetString("name");
    if (light->name.Length() > MAX_LIGHT_NAME) {
        light->name = light->name.Left(MAX_LIGHT_NAME);
    }
    if (light->name.Length() == 0) {
        common->Error("Light at (%f,%f,%f) didn't have a name", origin.x, origin.y, origin.z);
    }
    dmapGlobals.mapLights.push_back(std::move(light));
}
