// Light scale, depth ranges, stage texture matrices and the split of a lit
// surface into interaction groups.

#include "baselib/math/Math.h"
#include "renderer/backend/DrawSurfaces.h"

#include "renderer/backend/ARB2Interactions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/BackEnd.h"
#include "renderer/GLTable.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/ViewRecords.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/geometry/VertexCache.h"
#include "renderer/image/Image.h"
#include "renderer/image/ImageManager.h"
#include "renderer/material/Material.h"

namespace {

// Turns a lit surface into calls of an interaction callback, and supplies the matrix, scissor,
// depth-range and draw helpers around them. RB_CreateSingleDrawInteractions sets up GL for the
// surface, moves the light and the view origin into entity space, then walks the surface's stages
// once for each active light stage, gathering maps and tints into one surfaceLighting_t that is
// submitted group by group. The surface walkers do similar setup around a plain per-surface
// function. All of this shares backEndContext, whose active entity and scissor mirror what GL was
// last given, so redundant changes can be skipped. The view must be set first, and
// RB_ComputeLightScale must have run before interactions read the light scale.
constexpr float SCROLL_WRAP_LIMIT = 40.0f;
constexpr float ALPHA_TEST_BIAS = 1.0f / 255.0f;
constexpr float WEAPON_DEPTH_SCALE = 0.25f;
constexpr float MIN_TANGENT = 1.1920929e-7f;

// Large scroll values lose their whole turns so that they stay precise.
float WrapTranslation(float value) {
    if (value < -SCROLL_WRAP_LIMIT || value > SCROLL_WRAP_LIMIT) {
        // trunc rounds toward zero, so the sign survives: 41.25 becomes 0.25 and -41.25 becomes
        // -0.25. Dropping whole turns leaves the picture alone only where the texture repeats.
        return value - std::trunc(value);
    }
    return value;
}

// The field of view whose tangent spans `across` where `along` spans `fov`.
float MatchingFov(float fov, float along, float across) {
    const float f = std::clamp(fov, 0.75f, 179.0f);
    // Despite its name this is the distance at which `along` fills the angle, in the units of
    // `along`. The floor keeps the division below from meeting zero.
    const float tangent = std::max(along / std::tan(f * 0.5f * zkMath::DEG2RAD), MIN_TANGENT);
    return 2.0f * std::atan(across / tangent) / zkMath::DEG2RAD;
}

// Gives the S and T rows to be dotted with a texture coordinate. A stage without a matrix gets
// identity rows, so the callback can apply them without asking.
void StageMatrixRows(const float* registers, const materialStage_t& stage, float rows[2][4]) {
    rows[0][0] = 1.0f, rows[0][1] = 0.0f, rows[0][2] = 0.0f, rows[0][3] = 0.0f;
    rows[1][0] = 0.0f, rows[1][1] = 1.0f, rows[1][2] = 0.0f, rows[1][3] = 0.0f;
    if (!stage.texture.hasMatrix) {
        return;
    }
    float matrix[16];
    RB_BuildStageTextureMatrix(registers, stage.texture, matrix);
    // The built matrix is column-major, so one row is gathered from elements 0, 4 and 12, with the
    // translation landing in the fourth slot. The third slot keeps its zero.
    rows[0][0] = matrix[0], rows[0][1] = matrix[4], rows[0][3] = matrix[12];
    rows[1][0] = matrix[1], rows[1][1] = matrix[5], rows[1][3] = matrix[13];
}

void ClampedTint(const float* registers, const materialStage_t& stage, const float lightColor[4], float tint[4]) {
    for (int i = 0; i < 4; i++) {
        // Only the material's factor is clamped. The light colour is multiplied in afterwards, so
        // a tint can still exceed 1.
        tint[i] = std::clamp(registers[stage.color[i]], 0.0f, 1.0f) * lightColor[i];
    }
}

// Alpha is left out: a tint with only alpha set adds no light.
bool HasColour(const float tint[4]) {
    return tint[0] > 0.0f || tint[1] > 0.0f || tint[2] > 0.0f;
}

// Fills in the missing images and calls back when the group adds light.
void SubmitGroup(surfaceLighting_t& lighting, interactionCallback_t callback) {
    zkImage* black = imageManager->blackImage;
    if (lighting.diffuseMap == nullptr || r_skipDiffuse.GetBool()) {
        lighting.diffuseMap = black;
    }
    // An ambient light gets no specular term, whatever the material supplies.
    if (lighting.specularMap == nullptr || r_skipSpecular.GetBool() || lighting.isAmbientLight != 0) {
        lighting.specularMap = black;
    }
    if (r_skipBump.GetBool()) {
        lighting.bumpMap = imageManager->flatNormalMap;
    }
    // A tint counts only when its map is not the black image. This is what makes a tint left over
    // from an earlier group harmless once its map has been cleared to null and replaced by black.
    if ((HasColour(lighting.diffuseTint) && lighting.diffuseMap != black) ||
        (HasColour(lighting.specularTint) && lighting.specularMap != black)) {
        callback(&lighting);
    }
}

// The texture matrices and the vertex colour mode are not reset here; they are written again
// whenever a stage sets the map they belong to.
void ClearGroup(surfaceLighting_t& lighting) {
    lighting.bumpMap = lighting.diffuseMap = lighting.specularMap = nullptr;
    std::fill(std::begin(lighting.diffuseTint), std::end(lighting.diffuseTint), 0.0f);
    std::fill(std::begin(lighting.specularTint), std::end(lighting.specularTint), 0.0f);
    lighting.alphaTestThreshold = -1.0f;
}

void AddSurfaceStage(surfaceLighting_t& lighting, const materialStage_t& stage, const float* registers,
                     const float lightColor[4], interactionCallback_t callback) {
    switch (stage.lighting) {
        case SL_BUMP:
            // A bump stage starts a new group, so the one already gathered has to go out before
            // its maps are overwritten. With no bump map held yet nothing is submitted, and
            // diffuse or specular maps met before the first bump stage are dropped below.
            if (lighting.bumpMap != nullptr) {
                SubmitGroup(lighting, callback);
            }
            lighting.alphaTestThreshold = -1.0f;
            lighting.diffuseMap = lighting.specularMap = nullptr;
            lighting.bumpMap = stage.texture.image;
            StageMatrixRows(registers, stage, lighting.bumpTexMatrix);
            break;
        case SL_DIFFUSE:
            if (lighting.diffuseMap != nullptr) {
                // A second diffuse stage closes the group so far; the bump map and its matrix stay
                // in place for the next one.
                if (lighting.bumpMap != nullptr) {
                    SubmitGroup(lighting, callback);
                }
                lighting.alphaTestThreshold = -1.0f;
            }
            lighting.diffuseMap = stage.texture.image;
            StageMatrixRows(registers, stage, lighting.diffuseTexMatrix);
            ClampedTint(registers, stage, lightColor, lighting.diffuseTint);
            if (stage.hasAlphaTest) {
                // The bias raises the threshold slightly: a register of 0.5 gives about 0.504. The
                // -1 used elsewhere lies below every alpha from 0 to 1, so it rejects nothing.
                lighting.alphaTestThreshold = registers[stage.alphaTestRegister] + ALPHA_TEST_BIAS;
            }
            // There is one mode per group, so the later of its diffuse and specular stages decides
            // it for both.
            lighting.vertexColorMode = stage.vertexColor;
            break;
        case SL_SPECULAR:
            if (lighting.specularMap != nullptr && lighting.bumpMap != nullptr) {
                SubmitGroup(lighting, callback);
            }
            lighting.specularMap = stage.texture.image;
            StageMatrixRows(registers, stage, lighting.specularTexMatrix);
            ClampedTint(registers, stage, lightColor, lighting.specularTint);
            lighting.vertexColorMode = stage.vertexColor;
            break;
        case SL_PROGRAM_INTERACTION:
            // The pending group is submitted before the program stage runs, which keeps the stages
            // in material order. Clearing it afterwards stops its maps from being submitted a
            // second time.
            if (lighting.bumpMap != nullptr) {
                SubmitGroup(lighting, callback);
            }
            ClearGroup(lighting);
            if (stage.programStage != nullptr) {
                RB_ProgramInteractionStage(&lighting, stage, registers, lightColor);
            }
            break;
        default: break;
    }
}

void LightStagesOnSurface(const viewSurface_t* surface, surfaceLighting_t& lighting, const zkPlane localPlanes[4],
                          interactionCallback_t callback) {
    const visibleLight_t* light = backEndContext.currentLight;
    const zkMaterial* lightShader = light->lightShader;
    const zkMaterial* material = surface->material;
    for (int l = 0; l < lightShader->GetNumStages(); l++) {
        const materialStage_t& lightStage = *lightShader->GetStage(l);
        // Light stages are tested against the light's registers, surface stages further down
        // against the surface's own. A zero condition switches the stage off.
        if (light->registers[lightStage.conditionRegister] == 0.0f) {
            continue;
        }
        // Start again from the untouched planes for each light stage, because folding a texture
        // matrix changes them in place and would otherwise build up from stage to stage.
        std::copy(localPlanes, localPlanes + 4, lighting.projectionPlanes);
        lighting.projectionImage = lightStage.texture.image;
        if (lightStage.texture.hasMatrix) {
            RB_BuildStageTextureMatrix(light->registers, lightStage.texture, backEndContext.lightStageTexMatrix);
            RB_FoldTextureMatrixIntoProjection(lighting.projectionPlanes, backEndContext.lightStageTexMatrix);
        }
        float lightColor[4];
        for (int i = 0; i < 3; i++) {
            lightColor[i] = backEndContext.lightScale * light->registers[lightStage.color[i]];
        }
        // Alpha is passed on without the light scale, which applies to the three colour channels
        // only.
        lightColor[3] = light->registers[lightStage.color[3]];
        ClearGroup(lighting);
        for (int s = 0; s < material->GetNumStages(); s++) {
            const materialStage_t& stage = *material->GetStage(s);
            if (surface->registers[stage.conditionRegister] == 0.0f) {
                continue;
            }
            AddSurfaceStage(lighting, stage, surface->registers, lightColor, callback);
        }
        // Groups are otherwise submitted when a later stage displaces them, so the last one has to
        // be sent here.
        if (lighting.bumpMap != nullptr) {
            SubmitGroup(lighting, callback);
        }
    }
}

}  // namespace

// Program interaction stages are reached through this pointer, so assigning it redirects them. It
// is called without a null test.
void (*RB_ProgramInteractionStage)(surfaceLighting_t* lighting, const materialStage_t& stage, const float* registers,
                                    const float lightColor[4]) = RB_DrawProgramInteractionStage;

// Subtracts the origin and projects onto the three axes, using the transpose as the inverse
// rotation. That holds only for unit, perpendicular axes; a scaled matrix would give wrong
// distances. With plain axes and origin (10, 0, 0), the point (15, 2, 0) becomes (5, 2, 0).
zkVec3 RB_WorldPointToLocal(const float m[16], const zkVec3& point) {
    const float d[3] = {point.x - m[12], point.y - m[13], point.z - m[14]};
    zkVec3 local;
    for (int i = 0; i < 3; i++) {
        local[i] = d[0] * m[i * 4 + 0] + d[1] * m[i * 4 + 1] + d[2] * m[i * 4 + 2];
    }
    return local;
}

zkPlane RB_WorldPlaneToLocal(const float m[16], const zkPlane& plane) {
    zkPlane local;
    for (int i = 0; i < 3; i++) {
        local[i] = plane[0] * m[i * 4 + 0] + plane[1] * m[i * 4 + 1] + plane[2] * m[i * 4 + 2];
    }
    // The distance term absorbs the entity's origin: the plane x - 12 = 0 seen from an entity at x
    // = 10 becomes x - 2 = 0.
    local[3] = plane[3] + plane[0] * m[12] + plane[1] * m[13] + plane[2] * m[14];
    return local;
}

void RB_SetActiveEntity(const visibleEntity_t* entity) {
    // Trusts that GL still holds this entity's matrix. Code that loads another modelview matrix
    // must clear or update activeEntity, or the next surface of the same entity is drawn in the
    // wrong place.
    if (entity == backEndContext.activeEntity) {
        return;
    }
    backEndContext.activeEntity = entity;
    glApi.LoadMatrixf(entity->modelViewMatrix);
}

void RB_SetSurfaceScissor(const viewSurface_t* surface) {
    if (!r_useScissor.GetBool() || surface->scissor.Equals(backEndContext.activeScissor)) {
        return;
    }
    backEndContext.activeScissor = surface->scissor;
    const zkPixelRect& viewport = backEndContext.view->viewport;
    // Surface scissors are relative to the viewport and include both end pixels, hence the + 1: x1
    // = 0 and x2 = 639 give a width of 640.
    glApi.Scissor(viewport.x1 + surface->scissor.x1, viewport.y1 + surface->scissor.y1,
                  surface->scissor.x2 + 1 - surface->scissor.x1, surface->scissor.y2 + 1 - surface->scissor.y1);
}

void RB_ComputeLightScale() {
    // Starting at 1 means dim scenes are never scaled up. Lights with no lit surfaces in any of
    // the three chains are passed over, so they cannot darken the rest.
    float maxLight = 1.0f;
    const float scale = r_lightScale.GetFloat();
    for (const visibleLight_t* light = backEndContext.view->visibleLights; light != nullptr; light = light->next) {
        if (light->localLitSurfaces == nullptr && light->globalLitSurfaces == nullptr &&
            light->translucentLitSurfaces == nullptr) {
            continue;
        }
        const zkMaterial* shader = light->lightShader;
        for (int s = 0; s < shader->GetNumStages(); s++) {
            const materialStage_t& stage = *shader->GetStage(s);
            for (int c = 0; c < 3; c++) {
                maxLight = std::max(maxLight, scale * light->registers[stage.color[c]]);
            }
        }
    }
    backEndContext.stats.frameMaxLight = maxLight;
    const float limit = renderSystemLocal.backEndLightLimit;
    if (limit >= maxLight) {
        backEndContext.lightScale = scale;
        backEndContext.overBrightFactor = 1.0f;
    } else {
        // Scales all lights down together so that the brightest just meets the limit, and keeps
        // the lost factor in overBrightFactor. With scale 2, a brightest register of 1.5 and limit
        // 2, maxLight is 3, lightScale 1.33 and overBrightFactor 1.5; their product is still 2.
        backEndContext.lightScale = scale * limit / maxLight;
        backEndContext.overBrightFactor = maxLight / limit;
    }
}

void RB_WeaponProjection(float p[16]) {
    const frameView_t* view = backEndContext.view;
    std::memcpy(p, view->projectionMatrix, sizeof(view->projectionMatrix));
    const float gunFov = cl_gunfov.GetFloat();
    // Zero or less keeps the view's own field of view; the depth scaling at the end applies either
    // way.
    if (gunFov > 0.0f) {
        const float w = std::max(1.0f, static_cast<float>(view->viewport.x2 + 1 - view->viewport.x1));
        const float h = std::max(1.0f, static_cast<float>(view->viewport.y2 + 1 - view->viewport.y1));
        const float fov = std::clamp(gunFov, 30.0f, 160.0f);
        float fovX = fov;
        float fovY = 0.0f;
        if (cl_gunfov_adjust.GetBool()) {
            // The setting is the horizontal field of a 4:3 screen.
            fovY = MatchingFov(fov, 4.0f, 3.0f);
            // Keeps the 4:3 vertical field and widens the horizontal one to the viewport. A
            // setting of 90 gives a vertical field of 73.7 degrees, and on a 1920 by 1080 viewport
            // a horizontal one of 106.3.
            fovX = MatchingFov(fovY, h, w);
        } else {
            fovY = MatchingFov(fov, w, h);
        }
        p[0] = 1.0f / std::tan(std::clamp(fovX, 1.0f, 179.0f) * 0.5f * zkMath::DEG2RAD);
        p[5] = 1.0f / std::tan(std::clamp(fovY, 1.0f, 179.0f) * 0.5f * zkMath::DEG2RAD);
    }
    p[14] *= WEAPON_DEPTH_SCALE;
}

void RB_BeginWeaponDepthRange() {
    // The weapon is confined to the nearer half of the depth buffer. RB_EndDepthRange has to
    // follow the draw, or later surfaces inherit both this range and the projection.
    glApi.DepthRange(0.0, 0.5);
    float projection[16];
    RB_WeaponProjection(projection);
    glApi.MatrixMode(GL_PROJECTION);
    glApi.LoadMatrixf(projection);
    glApi.MatrixMode(GL_MODELVIEW);
}

void RB_BeginModelDepthOffset(float depthBias) {
    glApi.DepthRange(0.0, 1.0);
    float projection[16];
    std::memcpy(projection, backEndContext.view->projectionMatrix, sizeof(projection));
    // Changes clip-space z but not w, so the shift in final depth is the bias divided by w and
    // fades with distance. A positive bias pulls the model toward the viewer.
    projection[14] -= depthBias;
    glApi.MatrixMode(GL_PROJECTION);
    glApi.LoadMatrixf(projection);
    glApi.MatrixMode(GL_MODELVIEW);
}

bool RB_EnterDepthRange(const visibleEntity_t* entity) {
    if (entity->weaponDepthRange) {
        RB_BeginWeaponDepthRange();
    }
    // When an entity has both settings this one wins, since it reloads the depth range and the
    // projection from the view.
    if (entity->modelDepthOffset != 0.0f) {
        RB_BeginModelDepthOffset(entity->modelDepthOffset);
    }
    return entity->weaponDepthRange || entity->modelDepthOffset != 0.0f;
}

void RB_EndDepthRange() {
    glApi.DepthRange(0.0, 1.0);
    glApi.MatrixMode(GL_PROJECTION);
    glApi.LoadMatrixf(backEndContext.view->projectionMatrix);
    glApi.MatrixMode(GL_MODELVIEW);
}

// The stage stores register indexes, not values, so the registers must already be evaluated. The
// 2x3 matrix is spread into column-major order, its third column becoming the translation.
void RB_BuildStageTextureMatrix(const float* registers, const stageTexture_t& texture, float matrix[16]) {
    std::fill(matrix, matrix + 16, 0.0f);
    matrix[0] = registers[texture.matrix[0][0]];
    matrix[4] = registers[texture.matrix[0][1]];
    matrix[12] = WrapTranslation(registers[texture.matrix[0][2]]);
    matrix[1] = registers[texture.matrix[1][0]];
    matrix[5] = registers[texture.matrix[1][1]];
    matrix[13] = WrapTranslation(registers[texture.matrix[1][2]]);
    matrix[10] = 1.0f;
    matrix[15] = 1.0f;
}

// The matrix stays loaded on the active texture unit; the caller has to put the old one back.
// Matrix mode returns to modelview, which the entity matrix loads here rely on.
void RB_LoadStageTextureMatrix(const float* registers, const stageTexture_t& texture) {
    float matrix[16];
    RB_BuildStageTextureMatrix(registers, texture, matrix);
    glApi.MatrixMode(GL_TEXTURE);
    glApi.LoadMatrixf(matrix);
    glApi.MatrixMode(GL_MODELVIEW);
}

void RB_FoldTextureMatrixIntoProjection(zkPlane planes[4], const float m[16]) {
    // Copies are needed because both new planes read the old S and T.
    const zkPlane s = planes[0];
    const zkPlane t = planes[1];
    const zkPlane q = planes[2];
    for (int i = 0; i < 4; i++) {
        // The translation multiplies Q because the coordinate is later divided by it: with m[12] =
        // 0.5 and no other change, S becomes S + 0.5Q, and S/Q moves by exactly 0.5. Q and the
        // falloff plane stay as they are.
        planes[0][i] = m[0] * s[i] + m[4] * t[i] + m[12] * q[i];
        planes[1][i] = m[1] * s[i] + m[5] * t[i] + m[13] * q[i];
    }
}

// Needs currentLight and the view set in backEndContext. The callback receives the same structure
// for every group, and it is overwritten between calls, so its contents must be used before the
// callback returns.
void RB_CreateSingleDrawInteractions(const viewSurface_t* surface, interactionCallback_t callback) {
    const triSurface_t* tri = surface->geometry;
    if (r_skipInteractions.GetBool() || tri == nullptr || tri->ambientCache == nullptr) {
        return;
    }
    const visibleLight_t* light = backEndContext.currentLight;
    const zkMaterial* material = surface->material;
    const visibleEntity_t* entity = surface->entity;
    RB_SetActiveEntity(entity);
    RB_SetSurfaceScissor(surface);
    const bool offset = (material->materialFlags & MF_POLYGONOFFSET) != 0;
    if (offset) {
        glApi.Enable(GL_POLYGON_OFFSET_FILL);
        glApi.PolygonOffset(r_offsetfactor.GetFloat(), r_offsetunits.GetFloat() * material->polygonOffset);
    }
    const bool depthRange = RB_EnterDepthRange(entity);

    surfaceLighting_t lighting{};
    lighting.surface = surface;
    lighting.falloffImage = light->falloffImage;
    lighting.alphaTestThreshold = -1.0f;
    lighting.isAmbientLight = light->lightShader->ambientLight ? 1 : 0;
    const zkVec3 lightOrigin = RB_WorldPointToLocal(entity->modelMatrix, light->worldOrigin);
    const zkVec3 viewOrigin = RB_WorldPointToLocal(entity->modelMatrix, backEndContext.view->renderView.viewOrigin);
    for (int i = 0; i < 3; i++) {
        lighting.lightOriginLocal[i] = lightOrigin[i];
        lighting.viewOriginLocal[i] = viewOrigin[i];
    }
    lighting.viewOriginLocal[3] = 1.0f;
    zkPlane localPlanes[4];
    for (int i = 0; i < 4; i++) {
        localPlanes[i] = RB_WorldPlaneToLocal(entity->modelMatrix, light->projectionPlanes[i]);
    }
    LightStagesOnSurface(surface, lighting, localPlanes, callback);

    // Polygon offset and depth range are global GL state, so both are undone before the next
    // surface.
    if (offset) {
        glApi.Disable(GL_POLYGON_OFFSET_FILL);
    }
    if (depthRange) {
        RB_EndDepthRange();
    }
}

namespace {

// The per-surface function still sees the previous surface's space as the
// active one, so it can tell when the space changed.
void SurfaceWork(const viewSurface_t* surface, surfaceFunction_t function) {
    const visibleEntity_t* entity = surface->entity;
    if (entity != backEndContext.activeEntity) {
        // Loaded directly rather than through RB_SetActiveEntity, which would record the entity
        // before `function` has had its chance to compare.
        glApi.LoadMatrixf(entity->modelViewMatrix);
    }
    const bool depthRange = RB_EnterDepthRange(entity);
    RB_SetSurfaceScissor(surface);
    function(surface);
    if (depthRange) {
        RB_EndDepthRange();
    }
    backEndContext.activeEntity = entity;
}

// A whole surface's draw in the counters; what it shares with its source
// surface is counted as shared too.
void CountDraw(const triSurface_t* tri) {
    int* counters = backEndContext.stats.counters;
    counters[BC_DRAWS]++;
    counters[BC_INDEXES] += tri->numIndexes;
    counters[BC_VERTEXES] += tri->numVerts;
    if (tri->sourceSurface != nullptr) {
        // Sharing is judged by pointer: equal arrays held at different addresses do not count.
        if (tri->sourceSurface->indexes == tri->indexes) {
            counters[BC_SHARED_INDEXES] += tri->numIndexes;
        }
        if (tri->sourceSurface->verts == tri->verts) {
            counters[BC_SHARED_VERTEXES] += tri->numVerts;
        }
    }
}

// The draw itself: from the index buffer when it is in use, else from memory.
void DrawIndexes(const triSurface_t* tri, int numIndexes) {
    const int drawn = r_singleTriangle.GetBool() ? 3 : numIndexes;
    if (r_useIndexBuffers.GetBool() && tri->indexVertexCache != nullptr) {
        glApi.DrawElements(GL_TRIANGLES, drawn, GL_UNSIGNED_INT, vertexCache.Position(tri->indexVertexCache));
        backEndContext.stats.counters[BC_BUFFER_INDEXES] += numIndexes;
        return;
    }
    if (r_useIndexBuffers.GetBool()) {
        // While an index buffer is bound, GL takes the pointer given to DrawElements as an offset
        // into that buffer, so it must be unbound before drawing from memory.
        vertexCache.UnbindIndexBuffer();
    }
    glApi.DrawElements(GL_TRIANGLES, drawn, GL_UNSIGNED_INT, tri->indexes);
}

}  // namespace

void RB_ForEachSurface(viewSurface_t* const* surfaces, int count, surfaceFunction_t function) {
    // Forgetting the active entity forces the first surface to load its matrix, whatever an
    // earlier pass left in GL.
    backEndContext.activeEntity = nullptr;
    for (int i = 0; i < count; i++) {
        SurfaceWork(surfaces[i], function);
    }
}

void RB_ForEachSurfaceChain(const viewSurface_t* chain, surfaceFunction_t function) {
    backEndContext.activeEntity = nullptr;
    // The link is read after the function returns, so the function must leave the surface and its
    // chain intact.
    for (const viewSurface_t* surface = chain; surface != nullptr; surface = surface->nextLightSurface) {
        SurfaceWork(surface, function);
    }
}

void RB_DrawIndexed(const triSurface_t* tri) {
    CountDraw(tri);
    DrawIndexes(tri, tri->numIndexes);
}

void RB_DrawTrianglesImmediate(const triSurface_t* tri) {
    CountDraw(tri);
    glApi.Begin(GL_TRIANGLES);
    for (int i = 0; i < tri->numIndexes; i++) {
        const zkDrawVert& vertex = tri->verts[tri->indexes[i]];
        // The texture coordinate must come first: Vertex3fv emits the vertex with the attributes
        // current at that moment.
        glApi.TexCoord2fv(&vertex.st.x);
        glApi.Vertex3fv(&vertex.xyz.x);
    }
    glApi.End();
}

// The caller chooses how many indexes to draw, counted from the start of the list, so a shadow can
// be drawn in part. Its totals go to the shadow counters, apart from those of ordinary draws.
void RB_DrawShadowIndexed(const triSurface_t* tri, int numIndexes) {
    int* counters = backEndContext.stats.counters;
    counters[BC_SHADOW_DRAWS]++;
    counters[BC_SHADOW_INDEXES] += numIndexes;
    counters[BC_SHADOW_VERTEXES] += tri->numVerts;
    DrawIndexes(tri, numIndexes);
}
