#ifndef FRAMEWORK_GAMEEDITLIGHTS_H
#define FRAMEWORK_GAMEEDITLIGHTS_H

// A light entity's spawn arguments as a render light record. Both
// deliverables compile this conversion from this header: the game module's
// edit object answers with it, and the engine uses it through its stand-in
// edit object while no module is bound (the map compiler reads a map's
// lights with it). The caller supplies the game time that an unset
// "shaderParm4" starts the light's material at, and may name the
// declaration manager the material comes from (the game module resolves it
// through its own); otherwise it reaches its host only through the base
// library's pointers (the host's common object and the map reader's
// declaration manager).

#include <cmath>

#include "baselib/containers/Dict.h"
#include "baselib/math/Angles.h"
#include "baselib/math/Matrix.h"
#include "baselib/core/Lib.h"
#include "baselib/mapfile/MapFile.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "renderer/RenderWorldRecords.h"

namespace gameEditLights {

constexpr const char* DEFAULT_LIGHT_MATERIAL = "lights/squarelight1";
constexpr const char* DEFAULT_LIGHT_RADIUS = "300";

// A row with one non-zero component becomes that unit axis (three zeros
// become -z); a row with a component of magnitude exactly 1 drops the others.
inline void FixDegenerateRow(zkVec3& row) {
    const int nonZero = (row.x != 0.0f) + (row.y != 0.0f) + (row.z != 0.0f);
    if (nonZero == 0) {
        row.Set(0.0f, 0.0f, -1.0f);
        return;
    }
    if (nonZero == 1) {
        for (int i = 0; i < 3; i++) {
            if (row[i] != 0.0f) {
                row[i] = row[i] > 0.0f ? 1.0f : -1.0f;
            }
        }
        return;
    }
    for (int i = 0; i < 3; i++) {
        if (std::fabs(row[i]) == 1.0f) {
            row[(i + 1) % 3] = 0.0f;
            row[(i + 2) % 3] = 0.0f;
            return;
        }
    }
}

inline zkMat3 LightAxis(const zkDict& args) {
    zkMat3 axis(1, 0, 0, 0, 1, 0, 0, 0, 1);
    if (!args.GetMatrix("light_rotation", "1 0 0 0 1 0 0 0 1", axis) &&
        !args.GetMatrix("rotation", "1 0 0 0 1 0 0 0 1", axis)) {
        float angle = args.GetFloat("angle");
        if (angle < 0.0f || angle >= 360.0f) {
            angle -= 360.0f * std::floor(angle / 360.0f);
        }
        axis = zkAngles(0.0f, angle, 0.0f).ToMat3();
    }
    for (int i = 0; i < 3; i++) {
        FixDegenerateRow(axis[i]);
    }
    return axis;
}

}  // namespace gameEditLights

inline void SpawnArgsToRenderLightParms(const zkDict& args, renderLightParms_t& light, int gameTimeMs,
                                        zkDeclManager* decls = zkMapFile::declManager) {
    light = renderLightParms_t{};
    if (!args.GetVector("light_origin", "", light.origin)) {
        args.GetVector("origin", "", light.origin);
    }
    const bool target = args.GetVector("light_target", "", light.projTarget);
    const bool up = args.GetVector("light_up", "", light.projUp);
    const bool right = args.GetVector("light_right", "", light.projRight);
    args.GetVector("light_start", "0 0 0", light.projStart);
    if (!args.GetVector("light_end", "", light.projEnd)) {
        light.projEnd = light.projTarget;
    }
    if ((target || up || right) && !(target && up && right)) {
        zkLib::common->Printf("Light at (%f,%f,%f) has bad target info\n", light.origin.x, light.origin.y,
                              light.origin.z);
        return;
    }
    if (!target) {
        light.pointShape = true;
        args.GetVector("light_center", "0 0 0", light.shadowCenter);
        if (!args.GetVector("light_radius", "", light.radiusExtents)) {
            const float radius = args.GetFloat("light", gameEditLights::DEFAULT_LIGHT_RADIUS);
            light.radiusExtents.Set(radius, radius, radius);
        }
    }
    light.axis = gameEditLights::LightAxis(args);
    zkVec3 color(1, 1, 1);
    args.GetVector("_color", "1 1 1", color);
    light.materialParms[0] = color.x;
    light.materialParms[1] = color.y;
    light.materialParms[2] = color.z;
    light.materialParms[3] = args.GetFloat("shaderParm3", "1");
    light.materialParms[4] = args.FindKey("shaderParm4") != nullptr ? args.GetFloat("shaderParm4")
                                                                    : -static_cast<float>(gameTimeMs) / 1000.0f;
    light.materialParms[5] = args.GetFloat("shaderParm5");
    light.materialParms[6] = args.GetFloat("shaderParm6");
    light.materialParms[7] = args.GetFloat("shaderParm7");
    light.noShadows = args.GetInt("noshadows") != 0;
    light.specularOff = args.GetInt("nospecular") != 0;
    light.lowSkippable = args.GetInt("lowSkippable") != 0;
    light.parallel = args.GetInt("parallel") != 0;
    light.lightMaterial =
        decls != nullptr ? decls->FindMaterial(args.GetString("texture", gameEditLights::DEFAULT_LIGHT_MATERIAL), false)
                         : nullptr;
}

#endif
