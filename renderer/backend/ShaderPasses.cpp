// Depth fill and the shader passes over a view's draw surfaces.

#include "renderer/backend/ShaderPasses.h"

#include <strings.h>

#include "baselib/math/DrawVert.h"
#include "framework/Common.h"
#include "renderer/BackEnd.h"
#include "renderer/GLCaps.h"
#include "renderer/GLTable.h"
#include "renderer/RenderCVars.h"
#include "renderer/ViewRecords.h"
#include "renderer/backend/ARBPrograms.h"
#include "renderer/backend/DrawSurfaces.h"
#include "renderer/backend/GLSLPrograms.h"
#include "renderer/cinematic/Cinematic.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/geometry/VertexCache.h"
#include "renderer/image/Image.h"
#include "renderer/image/ImageManager.h"
#include "renderer/image/RenderTexture.h"
#include "renderer/material/Material.h"

namespace {

// Fills the depth buffer and draws the stages of a view's surfaces that are not lit by lights. The
// depth fill lays down solid and alpha-tested surfaces first; the shader passes then walk the list
// in order and send each stage to a fixed-function, GLSL or ARB program path.
// RB_BeginStageTexCoords and RB_EndStageTexCoords bracket a draw and must get the same stage.
// Texture unit 0 is the one selected between steps, and GL state that a stage turns on is turned
// off again by that stage. Stages that read the screen share one copy, tracked by
// backEndContext.screenCopyValid.
constexpr char CURRENT_RENDER_PREFIX[] = "_currentRender";
constexpr size_t CURRENT_RENDER_PREFIX_LENGTH = sizeof(CURRENT_RENDER_PREFIX) - 1;
constexpr int DRAW_VERT_SIZE = sizeof(zkDrawVert);

// Generic vertex attribute slots through which the ARB programs receive the two tangent vectors.
enum programAttribute_t : int { ATTRIB_TANGENT0 = 9, ATTRIB_TANGENT1 = 10 };

bool IsPostProcess(const zkMaterial* material) {
    return material->sort >= zkMaterial::SORT_POST_PROCESS;
}

// Compares the prefix alone, without regard to case, so any image whose name merely begins with it
// counts as a screen copy. A null image does not.
bool ReadsCurrentRender(const zkImage* image) {
    return image != nullptr &&
           strncasecmp(image->name.c_str(), CURRENT_RENDER_PREFIX, CURRENT_RENDER_PREFIX_LENGTH) == 0;
}

// The screen can be read through the stage's own texture, an ARB program's images or a GLSL
// program's textures, so all three are searched.
bool StageReadsScreen(const materialStage_t& stage) {
    if (ReadsCurrentRender(stage.texture.image)) {
        return true;
    }
    const programStage_t* program = stage.programStage;
    if (program == nullptr) {
        return false;
    }
    for (int i = 0; i < program->numFragmentProgramImages; i++) {
        if (ReadsCurrentRender(program->fragmentProgramImages[i])) {
            return true;
        }
    }
    for (int i = 0; i < program->numShaderTextures; i++) {
        if (ReadsCurrentRender(program->shaderTextureImages[i])) {
            return true;
        }
    }
    return false;
}

// Needs a perforated material and a render target whose first colour image has more than one
// sample. Callers keep the answer in a local, so that the switch-off matches the switch-on.
bool UsesAlphaToCoverage(const zkMaterial* material) {
    const zkRenderTexture* target = backEndContext.currentRenderTexture;
    return r_msaaAlphaToCoverage.GetBool() && material->coverage == MC_PERFORATED &&
           glCaps.hasMultisample && target != nullptr && !target->colorImages.empty() &&
           target->colorImages[0]->opts.msaaSamples > 1;
}

// Also true for a material with no stages at all, which the depth fill therefore leaves out.
bool AllStagesOff(const zkMaterial* material, const float* registers) {
    for (int i = 0; i < material->GetNumStages(); i++) {
        if (registers[material->GetStage(i)->conditionRegister] != 0.0f) {
            return false;
        }
    }
    return true;
}

// Turns the offset on but not off; the caller disables it after its draws, under the same material
// flag.
void ApplyMaterialPolygonOffset(const zkMaterial* material) {
    if ((material->materialFlags & MF_POLYGONOFFSET) != 0) {
        glApi.Enable(GL_POLYGON_OFFSET_FILL);
        glApi.PolygonOffset(r_offsetfactor.GetFloat(), r_offsetunits.GetFloat() * material->polygonOffset);
    }
}

void SetPositionAndTexCoords(const char* vertexes) {
    glApi.VertexPointer(3, GL_FLOAT, DRAW_VERT_SIZE, vertexes + offsetof(zkDrawVert, xyz));
    glApi.TexCoordPointer(2, GL_FLOAT, DRAW_VERT_SIZE, vertexes + offsetof(zkDrawVert, st));
}

// The clip-space rows of the surface's space: projection x model-view.
void ClipPlanes(const viewSurface_t* surface, float planes[4][4]) {
    const float* p = backEndContext.view->projectionMatrix;
    const float* mv = surface->entity->modelViewMatrix;
    for (int row = 0; row < 4; row++) {
        for (int column = 0; column < 4; column++) {
            float sum = 0.0f;
            for (int k = 0; k < 4; k++) {
                // Both matrices are stored by column, so p[k * 4 + row] walks along a row of the
                // projection and mv[column * 4 + k] down a column of the model-view. For row 0,
                // column 3 the terms are p[0] * mv[12], p[4] * mv[13], p[8] * mv[14] and p[12] *
                // mv[15].
                sum += p[k * 4 + row] * mv[column * 4 + k];
            }
            planes[row][column] = sum;
        }
    }
}

void EnableScreenTexGen(const viewSurface_t* surface) {
    float planes[4][4];
    ClipPlanes(surface, planes);
    // S, T and Q take clip X, Y and W, so the division by Q gives the vertex's place on the
    // screen. Clip Z, row 2, is not needed. Works on the texture unit selected by the caller.
    glApi.TexGenfv(GL_S, GL_OBJECT_PLANE, planes[0]);
    glApi.TexGenfv(GL_T, GL_OBJECT_PLANE, planes[1]);
    glApi.TexGenfv(GL_Q, GL_OBJECT_PLANE, planes[3]);
    glApi.Enable(GL_TEXTURE_GEN_S);
    glApi.Enable(GL_TEXTURE_GEN_T);
    glApi.Enable(GL_TEXTURE_GEN_Q);
}

void DisableScreenTexGen() {
    glApi.Disable(GL_TEXTURE_GEN_S);
    glApi.Disable(GL_TEXTURE_GEN_T);
    glApi.Disable(GL_TEXTURE_GEN_Q);
}

// A stage's vertex colours: its block of per-stage colours when the surface
// has one, else the colours inside the draw vertexes.
const char* StageColours(int index, const viewSurface_t* surface, const char* vertexes) {
    // The cache holds one block of colours per stage, end to end: with 4000 bytes a block, stage 2
    // starts 8000 bytes in. A stage past the count falls back to the vertexes' own colours.
    if (surface->stageColorCache != nullptr && index < surface->stageColorCount && surface->stageColorBytes > 0) {
        return static_cast<const char*>(vertexCache.Position(surface->stageColorCache)) +
               index * surface->stageColorBytes;
    }
    return vertexes + offsetof(zkDrawVert, color);
}

bool StageColoursArePacked(int index, const viewSurface_t* surface) {
    // Must stay the same test as in StageColours: one picks the pointer and the other the stride.
    // Per-stage colours lie back to back (stride 0), while those in the vertexes are a whole
    // vertex apart.
    return surface->stageColorCache != nullptr && index < surface->stageColorCount && surface->stageColorBytes > 0;
}

// Draws a stage without a program through the fixed texture units. Unit 0 applies the stage's
// image and the vertex colour; unit 1 is brought in when the stage colour has to be multiplied on
// top.
void DrawPlainStage(const materialStage_t& stage, int index, const viewSurface_t* surface, const char* vertexes) {
    const float* registers = surface->registers;
    const float colour[4] = {registers[stage.color[0]], registers[stage.color[1]], registers[stage.color[2]],
                             registers[stage.color[3]]};
    const int blend = stage.drawStateBits & (RSB_SRC_MASK | RSB_DST_MASK);
    // Adding black, or blending at zero alpha, changes no pixel. These exits come before any GL
    // state is touched, so there is nothing to undo.
    if (blend == (RSB_SRC_ONE | RSB_DST_ONE) && colour[0] <= 0.0f && colour[1] <= 0.0f && colour[2] <= 0.0f) {
        return;
    }
    if (blend == (RSB_SRC_SRC_ALPHA | RSB_DST_INV_SRC_ALPHA) && colour[3] <= 0.0f) {
        return;
    }
    const bool vertexColour = stage.vertexColor != SVC_IGNORE;
    if (!vertexColour) {
        glApi.Color4fv(colour);
    } else {
        const bool packed = StageColoursArePacked(index, surface);
        glApi.ColorPointer(4, GL_UNSIGNED_BYTE, packed ? 0 : DRAW_VERT_SIZE, StageColours(index, surface, vertexes));
        glApi.EnableClientState(GL_COLOR_ARRAY);
        // The operand turns the vertex colour round: the texture is multiplied by one minus it, so
        // a vertex value of 0.25 lets 0.75 of the texture through.
        if (stage.vertexColor == SVC_INVERSE_MODULATE) {
            GL_TexEnv(GL_COMBINE_ARB);
            glApi.TexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
            glApi.TexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_TEXTURE);
            glApi.TexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_PRIMARY_COLOR_ARB);
            glApi.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
            glApi.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_ONE_MINUS_SRC_COLOR);
            glApi.TexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 1);
        }
        const bool white = colour[0] == 1.0f && colour[1] == 1.0f && colour[2] == 1.0f && colour[3] == 1.0f;
        // The colour array takes the place of the current colour, so a stage colour other than
        // white has to be multiplied in separately. Unit 1 does it with a constant, for RGB and
        // alpha alike. The white image is bound because a unit without a texture takes no part in
        // fixed-function texturing.
        if (!packed && !white) {
            GL_SelectTexture(1);
            imageManager->whiteImage->Bind();
            GL_TexEnv(GL_COMBINE_ARB);
            glApi.TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
            glApi.TexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
            glApi.TexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
            glApi.TexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_CONSTANT_ARB);
            glApi.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
            glApi.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
            glApi.TexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 1);
            glApi.TexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_MODULATE);
            glApi.TexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_PREVIOUS_ARB);
            glApi.TexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_ARB, GL_CONSTANT_ARB);
            glApi.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
            glApi.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA);
            glApi.TexEnvi(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1);
            GL_SelectTexture(0);
        }
    }
    if (RB_StageIsFlatColour(stage)) {
        zkImage::BindNull();
    } else {
        RB_BindStageImage(stage.texture);
    }
    GL_State(stage.drawStateBits);
    RB_BeginStageTexCoords(stage, surface, vertexes);
    RB_DrawIndexed(surface->geometry);
    RB_EndStageTexCoords(stage, surface, vertexes);
    // Both units return to plain modulation, and unit 0 is selected last. Unit 1 is reset even if
    // it was not used, which does no harm.
    if (vertexColour) {
        glApi.DisableClientState(GL_COLOR_ARRAY);
        GL_SelectTexture(1);
        GL_TexEnv(GL_MODULATE);
        zkImage::BindNull();
        GL_SelectTexture(0);
        GL_TexEnv(GL_MODULATE);
    }
}

// Draws a stage with its GLSL program, building it first if needed. If the program can't be loaded
// the stage is left out; there is no fall-back to the plain path.
void DrawGLSLStage(const materialStage_t& stage, int index, const viewSurface_t* surface, const char* vertexes) {
    programStage_t& program = *stage.programStage;
    if (!R_GLSL_LoadProgram(program)) {
        return;
    }
    const float* registers = surface->registers;
    const bool vertexColour = stage.vertexColor != SVC_IGNORE;
    if (!vertexColour) {
        const float colour[4] = {registers[stage.color[0]], registers[stage.color[1]], registers[stage.color[2]],
                                 registers[stage.color[3]]};
        glApi.Color4fv(colour);
    } else {
        const bool packed = StageColoursArePacked(index, surface);
        glApi.ColorPointer(4, GL_UNSIGNED_BYTE, packed ? 0 : DRAW_VERT_SIZE, StageColours(index, surface, vertexes));
        glApi.EnableClientState(GL_COLOR_ARRAY);
    }
    GL_State(stage.drawStateBits);
    // Uniform calls act on the program in use, so it has to be made current before the loops
    // below.
    glApi.UseProgramObjectARB(program.glslProgramObject);
    for (int i = 0; i < program.numShaderParms; i++) {
        const int count = program.shaderParmComponents[i];
        // A negative location means the linked program has no such uniform, and a parameter
        // without components has nothing to send.
        if (program.shaderParmLocations[i] < 0 || count <= 0) {
            continue;
        }
        float values[4] = {};
        // Each component names a register, whose value for this surface is fetched here. The copy
        // stops at 4, the size of the array, and any count above 3 is sent as a four-component
        // uniform.
        for (int c = 0; c < count && c < 4; c++) {
            values[c] = registers[program.shaderParmRegisters[i][c]];
        }
        const GLint location = program.shaderParmLocations[i];
        switch (count) {
            case 1: glApi.Uniform1fvARB(location, 1, values); break;
            case 2: glApi.Uniform2fvARB(location, 1, values); break;
            case 3: glApi.Uniform3fvARB(location, 1, values); break;
            default: glApi.Uniform4fvARB(location, 1, values); break;
        }
    }
    for (int j = 0; j < program.numShaderTextures; j++) {
        if (program.shaderTextureImages[j] == nullptr) {
            continue;
        }
        GL_SelectTexture(j);
        program.shaderTextureImages[j]->Bind();
        if (program.shaderTextureLocations[j] >= 0) {
            // A sampler uniform holds a unit number, not a texture, so texture j goes on unit j
            // and the sampler is told j.
            glApi.Uniform1iARB(program.shaderTextureLocations[j], j);
        }
    }
    GL_SelectTexture(0);
    RB_BeginStageTexCoords(stage, surface, vertexes);
    RB_DrawIndexed(surface->geometry);
    RB_EndStageTexCoords(stage, surface, vertexes);
    // Counts down and leaves unit 0 alone, since the next stage binds its own image there. The
    // select after the loop covers programs with one texture or none.
    for (int j = program.numShaderTextures - 1; j >= 1; j--) {
        if (program.shaderTextureImages[j] != nullptr) {
            GL_SelectTexture(j);
            zkImage::BindNull();
        }
    }
    GL_SelectTexture(0);
    glApi.UseProgramObjectARB(0);
    if (vertexColour) {
        glApi.DisableClientState(GL_COLOR_ARRAY);
    }
}

// Draws a stage with a pair of ARB assembly programs. Colours, both tangents and normals are
// passed as arrays whatever the stage's vertex colour mode, and turned off again afterwards. The
// texture coordinate pointer is the one set for the whole surface; unlike the other two paths,
// this one has no texture coordinate set-up of its own.
void DrawARBProgramStage(const materialStage_t& stage, int index, const viewSurface_t* surface, const char* vertexes) {
    const programStage_t& program = *stage.programStage;
    const float* registers = surface->registers;
    glApi.ColorPointer(4, GL_UNSIGNED_BYTE, StageColoursArePacked(index, surface) ? 0 : DRAW_VERT_SIZE,
                       StageColours(index, surface, vertexes));
    glApi.VertexAttribPointerARB(ATTRIB_TANGENT0, 3, GL_FLOAT, GL_FALSE, DRAW_VERT_SIZE,
                                 vertexes + offsetof(zkDrawVert, tangents));
    // The second tangent follows the first directly inside the vertex, one zkVec3 further on.
    glApi.VertexAttribPointerARB(ATTRIB_TANGENT1, 3, GL_FLOAT, GL_FALSE, DRAW_VERT_SIZE,
                                 vertexes + offsetof(zkDrawVert, tangents) + sizeof(zkVec3));
    glApi.NormalPointer(GL_FLOAT, DRAW_VERT_SIZE, vertexes + offsetof(zkDrawVert, normal));
    glApi.EnableClientState(GL_COLOR_ARRAY);
    glApi.EnableVertexAttribArrayARB(ATTRIB_TANGENT0);
    glApi.EnableVertexAttribArrayARB(ATTRIB_TANGENT1);
    glApi.EnableClientState(GL_NORMAL_ARRAY);
    GL_State(stage.drawStateBits);
    glApi.BindProgramARB(GL_VERTEX_PROGRAM_ARB, static_cast<GLuint>(program.vertexProgram));
    glApi.Enable(GL_VERTEX_PROGRAM_ARB);
    glApi.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(program.fragmentProgram));
    glApi.Enable(GL_FRAGMENT_PROGRAM_ARB);
    // A parameter is four register indexes; their current values go into the local parameter of
    // the same number, first for the vertex program and then for the fragment program.
    for (int j = 0; j < program.numVertexParms; j++) {
        const float values[4] = {registers[program.vertexParms[j][0]], registers[program.vertexParms[j][1]],
                                 registers[program.vertexParms[j][2]], registers[program.vertexParms[j][3]]};
        glApi.ProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, static_cast<GLuint>(j), values);
    }
    for (int j = 0; j < program.numFragmentParms; j++) {
        const float values[4] = {registers[program.fragmentParms[j][0]], registers[program.fragmentParms[j][1]],
                                 registers[program.fragmentParms[j][2]], registers[program.fragmentParms[j][3]]};
        glApi.ProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(j), values);
    }
    for (int j = 0; j < program.numFragmentProgramImages; j++) {
        if (program.fragmentProgramImages[j] != nullptr) {
            GL_SelectTexture(j);
            program.fragmentProgramImages[j]->Bind();
        }
    }
    GL_SelectTexture(0);
    RB_DrawIndexed(surface->geometry);
    for (int j = program.numFragmentProgramImages - 1; j >= 1; j--) {
        if (program.fragmentProgramImages[j] != nullptr) {
            GL_SelectTexture(j);
            zkImage::BindNull();
        }
    }
    GL_SelectTexture(0);
    glApi.Disable(GL_VERTEX_PROGRAM_ARB);
    glApi.Disable(GL_FRAGMENT_PROGRAM_ARB);
    glApi.BindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
    glApi.DisableClientState(GL_COLOR_ARRAY);
    glApi.DisableVertexAttribArrayARB(ATTRIB_TANGENT0);
    glApi.DisableVertexAttribArrayARB(ATTRIB_TANGENT1);
    glApi.DisableClientState(GL_NORMAL_ARRAY);
}

// The front end makes sky coordinates for the first stage of a material that
// generates coordinates only: a later sky stage may have none to draw from.
bool HasSkyCoordinates(const materialStage_t& stage, const viewSurface_t* surface) {
    const int texgen = stage.texture.texgen;
    return (texgen != TG_SKYBOX && texgen != TG_WOBBLESKY) || surface->texCoordCache != nullptr;
}

// Tests that need no GL work, run before a stage is drawn: the stage's condition is zero, it
// belongs to the light passes, its sky coordinates are missing, or it is not a glow stage in a
// glow view.
bool SkipsStage(const materialStage_t& stage, const viewSurface_t* surface) {
    if (surface->registers[stage.conditionRegister] == 0.0f || stage.lighting != SL_AMBIENT) {
        return true;
    }
    if (!HasSkyCoordinates(stage, surface)) {
        return true;
    }
    if (backEndContext.view->glowView && !stage.glowStage) {
        return true;
    }
    // Source times zero plus destination times one is the destination, so such a stage would
    // change no colour.
    return (stage.drawStateBits & (RSB_SRC_MASK | RSB_DST_MASK)) == (RSB_SRC_ZERO | RSB_DST_ONE);
}

// Environment parameters are shared by all vertex programs, so they are set once per entity and
// not per stage. Number 5 is the viewer's position in model space; 6 to 8 are the first three rows
// of the model matrix.
void SetEntityProgramEnv(const visibleEntity_t* entity) {
    if (!glCaps.hasVertexPrograms) {
        return;
    }
    const zkVec3 origin = RB_WorldPointToLocal(entity->modelMatrix, backEndContext.view->renderView.viewOrigin);
    const float local[4] = {origin.x, origin.y, origin.z, 1.0f};
    glApi.ProgramEnvParameter4fvARB(GL_VERTEX_PROGRAM_ARB, 5, local);
    const float* m = entity->modelMatrix;
    for (int row = 0; row < 3; row++) {
        // Picks a row out of a matrix stored by column: row 1 is m[1], m[5], m[9] and m[13].
        const float values[4] = {m[row], m[4 + row], m[8 + row], m[12 + row]};
        glApi.ProgramEnvParameter4fvARB(GL_VERTEX_PROGRAM_ARB, static_cast<GLuint>(6 + row), values);
    }
}

void SetScreenReadingEnv() {
    if (!glCaps.hasVertexPrograms) {
        return;
    }
    const frameView_t* view = backEndContext.view;
    const float width = static_cast<float>(view->viewport.x2 + 1 - view->viewport.x1);
    const float height = static_cast<float>(view->viewport.y2 + 1 - view->viewport.y1);
    const zkImage* current = imageManager->currentRenderImage;
    // An image that is absent or has no size yet counts as 1 wide, which avoids a division by
    // zero.
    const float uploadWidth = current != nullptr && current->opts.width > 0 ? static_cast<float>(current->opts.width) : 1.0f;
    const float uploadHeight =
        current != nullptr && current->opts.height > 0 ? static_cast<float>(current->opts.height) : 1.0f;
    // The screen copy may fill just part of its image, and programs scale their coordinates by
    // this share: a 640 by 480 view in a 1024 by 512 image gives 0.625 and 0.9375.
    const float fraction[4] = {width / uploadWidth, height / uploadHeight, 0.0f, 1.0f};
    glApi.ProgramEnvParameter4fvARB(GL_VERTEX_PROGRAM_ARB, 0, fraction);
    if (glCaps.hasFragmentPrograms) {
        // Multiplying a fragment's pixel position by this turns it into a fraction of the view:
        // pixel 320 of 640 becomes 0.5.
        const float pixel[4] = {1.0f / width, 1.0f / height, 0.0f, 1.0f};
        glApi.ProgramEnvParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 0, fraction);
        glApi.ProgramEnvParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 1, pixel);
    }
    const zkVec3& origin = view->renderView.viewOrigin;
    const float viewOrigin[4] = {origin.x, origin.y, origin.z, 1.0f};
    glApi.ProgramEnvParameter4fvARB(GL_VERTEX_PROGRAM_ARB, 1, viewOrigin);
}

}  // namespace

void RB_CopyScreenForStages() {
    const zkPixelRect& viewport = backEndContext.view->viewport;
    if (imageManager->currentRenderImage != nullptr) {
        imageManager->currentRenderImage->CopyFramebuffer(viewport.x1, viewport.y1, viewport.x2 + 1 - viewport.x1,
                                                          viewport.y2 + 1 - viewport.y1);
    }
    // Set even when there is no image to copy to, so the view does not try again for each stage.
    // RB_DrawFrameView clears it for the next view.
    backEndContext.screenCopyValid = true;
}

// Without a cached vertex buffer the surface is drawn from its array in memory; otherwise the
// pointers must be set before the indexed draw.
void RB_DrawTriSurface(const triSurface_t* tri) {
    if (tri->ambientCache == nullptr) {
        RB_DrawTrianglesImmediate(tri);
        return;
    }
    SetPositionAndTexCoords(static_cast<const char*>(vertexCache.Position(tri->ambientCache)));
    RB_DrawIndexed(tri);
}

void RB_DrawTriSurfaceCallback(const viewSurface_t* surface) {
    RB_DrawTriSurface(surface->geometry);
}

void RB_BindStageImage(const stageTexture_t& texture) {
    if (texture.cinematic == nullptr) {
        if (texture.image != nullptr) {
            texture.image->Bind();
        }
        return;
    }
    if (r_skipDynamicTextures.GetBool()) {
        imageManager->defaultImage->Bind();
        return;
    }
    const frameView_t* view = backEndContext.view;
    // The surface clock of a cinematic runs in milliseconds, shifted by a view parameter: 2.5
    // seconds plus a shift of 0.5 asks for the frame at 3000.
    const int ms = static_cast<int>((view->timeSeconds + view->renderView.materialParms[11]) * 1000.0f);
    const cinematicFrame_t frame = texture.cinematic->ImageForTime(ms);
    if (frame.image != nullptr) {
        imageManager->cinematicImage->UploadScratch(frame.image, frame.imageWidth, frame.imageHeight);
    } else {
        // With no picture for this time, black is shown in place of whatever was bound before.
        imageManager->blackImage->Bind();
    }
}

// True when the image would multiply each pixel by white and so can be left unbound. Cinematics
// and dynamic images are ruled out because their content is not the stored image, and generated
// coordinates because they bring other set-up with them. Inverse vertex colours are ruled out
// because the combiner doing the inversion works only with a texture on the unit.
bool RB_StageIsFlatColour(const materialStage_t& stage) {
    const stageTexture_t& texture = stage.texture;
    return texture.image != nullptr && texture.image->uniformWhite && texture.cinematic == nullptr &&
           texture.dynamic == DI_STATIC && texture.texgen == TG_EXPLICIT && stage.vertexColor != SVC_INVERSE_MODULATE;
}

// Expects unit 0 to be selected and the surface's ordinary pointers to be set; it changes them for
// this one draw. Sky stages need texCoordCache, which callers check beforehand through
// HasSkyCoordinates.
void RB_BeginStageTexCoords(const materialStage_t& stage, const viewSurface_t* surface, const char* vertexes) {
    // A stage's own offset takes the place of the material's, since GL holds one pair of values.
    if (stage.privatePolygonOffset != 0.0f) {
        glApi.Enable(GL_POLYGON_OFFSET_FILL);
        glApi.PolygonOffset(r_offsetfactor.GetFloat(), r_offsetunits.GetFloat() * stage.privatePolygonOffset);
    }
    if (stage.texture.hasMatrix) {
        RB_LoadStageTextureMatrix(surface->registers, stage.texture);
    }
    switch (stage.texture.texgen) {
        case TG_NORMAL:
            // The normal is used as a three-component coordinate, for images looked up by
            // direction such as cube maps.
            glApi.TexCoordPointer(3, GL_FLOAT, DRAW_VERT_SIZE, vertexes + offsetof(zkDrawVert, normal));
            break;
        case TG_SKYBOX:
        case TG_WOBBLESKY:
            // Sky coordinates lie in a cache of their own, three floats per vertex without gaps,
            // hence the stride of 0.
            glApi.TexCoordPointer(3, GL_FLOAT, 0, vertexCache.Position(surface->texCoordCache));
            break;
        case TG_SCREEN:
        case TG_SCREEN2: EnableScreenTexGen(surface); break;
        case TG_GLASSWARP:
            glApi.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, FPROG_GLASSWARP);
            glApi.Enable(GL_FRAGMENT_PROGRAM_ARB);
            // The stage's own image stays on unit 0; the two scratch images go on units 1 and 2.
            // Screen coordinates are generated while unit 1 is still selected, so they belong to
            // that unit.
            GL_SelectTexture(2);
            imageManager->scratchImage->Bind();
            GL_SelectTexture(1);
            imageManager->scratchImage2->Bind();
            EnableScreenTexGen(surface);
            GL_SelectTexture(0);
            break;
        // Reflections are worked out by a program pair. With a bump stage its image goes on unit
        // 1, and both tangents are sent along with the normal to bring the bump into model space;
        // without one the normal is enough.
        case TG_REFLECT: {
            const materialStage_t* bump = surface->material->GetBumpStage();
            if (bump != nullptr) {
                GL_SelectTexture(1);
                bump->texture.image->Bind();
                GL_SelectTexture(0);
                glApi.NormalPointer(GL_FLOAT, DRAW_VERT_SIZE, vertexes + offsetof(zkDrawVert, normal));
                glApi.VertexAttribPointerARB(ATTRIB_TANGENT1, 3, GL_FLOAT, GL_FALSE, DRAW_VERT_SIZE,
                                             vertexes + offsetof(zkDrawVert, tangents) + sizeof(zkVec3));
                glApi.VertexAttribPointerARB(ATTRIB_TANGENT0, 3, GL_FLOAT, GL_FALSE, DRAW_VERT_SIZE,
                                             vertexes + offsetof(zkDrawVert, tangents));
                glApi.EnableVertexAttribArrayARB(ATTRIB_TANGENT0);
                glApi.EnableVertexAttribArrayARB(ATTRIB_TANGENT1);
                glApi.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, FPROG_BUMPY_ENVIRONMENT);
                glApi.BindProgramARB(GL_VERTEX_PROGRAM_ARB, VPROG_BUMPY_ENVIRONMENT);
            } else {
                glApi.NormalPointer(GL_FLOAT, DRAW_VERT_SIZE, vertexes + offsetof(zkDrawVert, normal));
                glApi.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, FPROG_ENVIRONMENT);
                glApi.BindProgramARB(GL_VERTEX_PROGRAM_ARB, VPROG_ENVIRONMENT);
            }
            glApi.EnableClientState(GL_NORMAL_ARRAY);
            glApi.Enable(GL_VERTEX_PROGRAM_ARB);
            glApi.Enable(GL_FRAGMENT_PROGRAM_ARB);
            break;
        }
        default: break;
    }
}

// Undoes RB_BeginStageTexCoords. It looks at the same stage and material fields, so neither may
// change between the two calls.
void RB_EndStageTexCoords(const materialStage_t& stage, const viewSurface_t* surface, const char* vertexes) {
    // If the material has an offset too, the switch is left on here and the caller turns it off
    // after the last stage.
    if (stage.privatePolygonOffset != 0.0f && (surface->material->materialFlags & MF_POLYGONOFFSET) == 0) {
        glApi.Disable(GL_POLYGON_OFFSET_FILL);
    }
    switch (stage.texture.texgen) {
        case TG_NORMAL:
        case TG_SKYBOX:
        case TG_WOBBLESKY:
            // The pointer is set once per surface, so the next stage would read normals or sky
            // directions if the two-component one were not put back.
            glApi.TexCoordPointer(2, GL_FLOAT, DRAW_VERT_SIZE, vertexes + offsetof(zkDrawVert, st));
            break;
        case TG_SCREEN:
        case TG_SCREEN2: DisableScreenTexGen(); break;
        case TG_GLASSWARP:
            // Units 2 and 1 are released from the top down; generation is switched off while unit
            // 1 is selected, because that is where it was enabled.
            GL_SelectTexture(2);
            zkImage::BindNull();
            GL_SelectTexture(1);
            if (stage.texture.hasMatrix) {
                RB_LoadStageTextureMatrix(surface->registers, stage.texture);
            }
            DisableScreenTexGen();
            glApi.Disable(GL_FRAGMENT_PROGRAM_ARB);
            zkImage::BindNull();
            GL_SelectTexture(0);
            break;
        case TG_REFLECT:
            if (surface->material->GetBumpStage() != nullptr) {
                GL_SelectTexture(1);
                zkImage::BindNull();
                GL_SelectTexture(0);
                glApi.DisableVertexAttribArrayARB(ATTRIB_TANGENT0);
                glApi.DisableVertexAttribArrayARB(ATTRIB_TANGENT1);
            }
            glApi.DisableClientState(GL_NORMAL_ARRAY);
            glApi.Disable(GL_VERTEX_PROGRAM_ARB);
            glApi.Disable(GL_FRAGMENT_PROGRAM_ARB);
            glApi.BindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
            break;
        default: break;
    }
    // Stages without a matrix load none and rely on finding identity here.
    if (stage.texture.hasMatrix) {
        glApi.MatrixMode(GL_TEXTURE);
        glApi.LoadIdentity();
        glApi.MatrixMode(GL_MODELVIEW);
    }
}

namespace {

// The opaque depth fill's texture: texels of plain white change no colour
// they modulate, so while `_white` is known to be white the fill draws
// untextured (the same pixels, and no texture read for each of them).
void BindWhiteOrNothing() {
    if (imageManager->whiteImage->uniformWhite) {
        zkImage::BindNull();
    } else {
        imageManager->whiteImage->Bind();
    }
}

// An opaque surface's depth. With a clip plane the notch on unit 1 gives the
// fragments before the plane alpha 0, and the alpha test leaves them out:
// what lies before the plane writes no depth and so hides nothing beyond it.
void DrawSolidDepth(const triSurface_t* tri, bool clipPlane) {
    if (clipPlane) {
        glApi.Enable(GL_ALPHA_TEST);
        glApi.AlphaFunc(GL_GREATER, 0.0f);
    }
    RB_DrawIndexed(tri);
    if (clipPlane) {
        glApi.Disable(GL_ALPHA_TEST);
    }
}

}  // namespace

// Writes one surface's depth, and colour with it: black for ordinary surfaces, the base to which
// the lights are added. Translucent, undrawn and empty surfaces and those with all stages off
// write nothing.
void RB_T_FillDepthBuffer(const viewSurface_t* surface) {
    const frameView_t* view = backEndContext.view;
    const zkMaterial* material = surface->material;
    const triSurface_t* tri = surface->geometry;
    // Done before the early exits on purpose. Later surfaces of the same entity pass over this
    // block, so the plane must be loaded even if the entity's first surface draws nothing. The
    // added 0.5 puts points on the plane at the middle of the notch image.
    if (view->numClipPlanes == 1 && surface->entity != backEndContext.activeEntity) {
        zkPlane plane = RB_WorldPlaneToLocal(surface->entity->modelMatrix, view->clipPlanes[0]);
        plane[3] += 0.5f;
        const float values[4] = {plane[0], plane[1], plane[2], plane[3]};
        GL_SelectTexture(1);
        glApi.TexGenfv(GL_S, GL_OBJECT_PLANE, values);
        GL_SelectTexture(0);
    }
    if (!material->IsDrawn() || tri->numIndexes == 0 || material->coverage == MC_TRANSLUCENT) {
        return;
    }
    if (tri->ambientCache == nullptr) {
        common->Printf("RB_T_FillDepthBuffer: !tri->ambientCache\n");
        return;
    }
    const float* registers = surface->registers;
    const bool alphaToCoverage = UsesAlphaToCoverage(material);
    if (AllStagesOff(material, registers)) {
        return;
    }
    ApplyMaterialPolygonOffset(material);
    if (alphaToCoverage) {
        glApi.Enable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    }
    const bool subview = material->sort == zkMaterial::SORT_SUBVIEW;
    float colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (subview) {
        // Multiplies what the subview has already drawn by the inverse of the overbright factor,
        // so the later light scale brings it back to its own brightness. With a factor of 2 a
        // pixel of 0.8 is lowered to 0.4 first.
        GL_State(RSB_SRC_DST_COLOR | RSB_DST_ZERO);
        const float inverse = 1.0f / backEndContext.overBrightFactor;
        colour[0] = colour[1] = colour[2] = inverse;
    }
    const char* vertexes = static_cast<const char*>(vertexCache.Position(tri->ambientCache));
    SetPositionAndTexCoords(vertexes);

    bool drawSolid = material->coverage == MC_OPAQUE;
    // Each active alpha-tested stage draws its own depth, so the holes of the image stay open. If
    // there is no such stage the surface is filled as if it were solid.
    if (material->coverage == MC_PERFORATED) {
        bool handled = false;
        glApi.Enable(GL_ALPHA_TEST);
        for (int i = 0; i < material->GetNumStages(); i++) {
            const materialStage_t& stage = *material->GetStage(i);
            if (!stage.hasAlphaTest || registers[stage.conditionRegister] == 0.0f) {
                continue;
            }
            // Set before the alpha check: a stage faded to zero alpha draws nothing, yet it still
            // prevents the solid fill, which would otherwise make an invisible surface hide
            // things.
            handled = true;
            colour[3] = registers[stage.color[3]];
            if (colour[3] <= 0.0f || !HasSkyCoordinates(stage, surface)) {
                continue;
            }
            glApi.Color4fv(colour);
            // The threshold is read from a register, so it can differ from surface to surface and
            // over time.
            glApi.AlphaFunc(GL_GREATER, registers[stage.alphaTestRegister]);
            RB_BindStageImage(stage.texture);
            RB_BeginStageTexCoords(stage, surface, vertexes);
            RB_DrawIndexed(tri);
            RB_EndStageTexCoords(stage, surface, vertexes);
        }
        glApi.Disable(GL_ALPHA_TEST);
        drawSolid = !handled;
    }
    if (drawSolid) {
        glApi.Color4fv(colour);
        BindWhiteOrNothing();
        DrawSolidDepth(tri, view->numClipPlanes == 1);
    }
    if ((material->materialFlags & MF_POLYGONOFFSET) != 0) {
        glApi.Disable(GL_POLYGON_OFFSET_FILL);
    }
    if (subview) {
        // The next surface does not set a blend state unless it is a subview itself, so it would
        // otherwise inherit the multiplication.
        GL_State(RSB_DEFAULT);
    }
    if (alphaToCoverage) {
        glApi.Disable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    }
}

void RB_STD_FillDepthBuffer(viewSurface_t* const* surfaces, int count) {
    const frameView_t* view = backEndContext.view;
    // Views without entities have their depth test off and get no depth fill.
    if (view->visibleEntities == nullptr) {
        return;
    }
    RB_GLLogComment("---------- RB_STD_FillDepthBuffer ----------\n");
    const bool clipPlane = view->numClipPlanes == 1;
    // One clip plane takes over unit 1 for the whole fill: S is generated from the plane for each
    // entity, and T stays at the constant 0.5 set here.
    if (clipPlane) {
        GL_SelectTexture(1);
        imageManager->alphaNotchImage->Bind();
        glApi.DisableClientState(GL_TEXTURE_COORD_ARRAY);
        glApi.Enable(GL_TEXTURE_GEN_S);
        glApi.MultiTexCoord2f(GL_TEXTURE1_ARB, 1.0f, 0.5f);
    }
    GL_SelectTexture(0);
    glApi.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    glApi.PolygonOffset(r_offsetfactor.GetFloat(), r_offsetunits.GetFloat());
    // This state has to be in force before the walk, because most surfaces draw with it as it
    // stands.
    GL_State(RSB_DEFAULT);
    glApi.Enable(GL_STENCIL_TEST);
    glApi.StencilFunc(GL_ALWAYS, 1, 255);
    RB_ForEachSurface(surfaces, count, RB_T_FillDepthBuffer);
    if (clipPlane) {
        GL_SelectTexture(1);
        zkImage::BindNull();
        glApi.Disable(GL_TEXTURE_GEN_S);
        GL_SelectTexture(0);
    }
}

// Draws the active stages of one surface in material order. State that holds for the surface, such
// as entity, scissor, culling, offset and depth range, is set once around the loop over its
// stages.
void RB_T_RenderShaderPasses(const viewSurface_t* surface) {
    const zkMaterial* material = surface->material;
    if (material->numAmbientStages == 0 || material->portalSky) {
        return;
    }
    const visibleEntity_t* entity = surface->entity;
    // Programs read the entity's environment parameters, so these are renewed together with the
    // matrix. Both happen before the exits for empty geometry, which keeps activeEntity true to
    // what GL holds.
    if (entity != backEndContext.activeEntity) {
        RB_SetActiveEntity(entity);
        SetEntityProgramEnv(entity);
    }
    RB_SetSurfaceScissor(surface);
    const triSurface_t* tri = surface->geometry;
    if (tri->numIndexes == 0) {
        return;
    }
    if (tri->ambientCache == nullptr) {
        common->Printf("RB_T_RenderShaderPasses: !tri->ambientCache\n");
        return;
    }
    GL_SetCullMode(material->cullType);
    ApplyMaterialPolygonOffset(material);
    const bool alphaToCoverage = UsesAlphaToCoverage(material);
    if (alphaToCoverage) {
        glApi.Enable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    }
    // The return value is kept because leaving is right only if a weapon range or model offset was
    // entered.
    const bool depthRange = RB_EnterDepthRange(entity);
    const char* vertexes = static_cast<const char*>(vertexCache.Position(tri->ambientCache));
    SetPositionAndTexCoords(vertexes);
    for (int i = 0; i < material->GetNumStages(); i++) {
        const materialStage_t& stage = *material->GetStage(i);
        if (SkipsStage(stage, surface)) {
            continue;
        }
        // Taken late, just before the first stage that needs it, so it includes what was drawn up
        // to then. Later stages share the copy and do not see anything drawn after it. A glow view
        // takes none here.
        if (!backEndContext.view->glowView && !backEndContext.screenCopyValid && StageReadsScreen(stage)) {
            RB_CopyScreenForStages();
        }
        // A program stage without a GLSL program is drawn with ARB programs.
        if (stage.programStage == nullptr) {
            DrawPlainStage(stage, i, surface, vertexes);
        } else if (stage.programStage->hasGlslProgram) {
            DrawGLSLStage(stage, i, surface, vertexes);
        } else {
            DrawARBProgramStage(stage, i, surface, vertexes);
        }
    }
    if ((material->materialFlags & MF_POLYGONOFFSET) != 0) {
        glApi.Disable(GL_POLYGON_OFFSET_FILL);
    }
    if (depthRange) {
        RB_EndDepthRange();
    }
    if (alphaToCoverage) {
        glApi.Disable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    }
}

// Returns the index at which it stopped, so the caller can draw fog and then go on from there.
// Relies on the list being sorted, with post-process surfaces at the end.
int RB_STD_DrawShaderPasses(viewSurface_t* const* surfaces, int count) {
    const frameView_t* view = backEndContext.view;
    if (view->visibleEntities != nullptr && r_skipAmbient.GetBool()) {
        // Reports the whole list as handled, so the caller does not come back for the rest.
        return count;
    }
    RB_GLLogComment("---------- RB_STD_DrawShaderPasses ----------\n");
    // A list that begins with a post-process surface is the remainder of an earlier call. The
    // screen is copied now, after the fog, so the loop below will not stop at that surface again.
    if (count > 0 && IsPostProcess(surfaces[0]->material)) {
        if (r_skipPostProcess.GetBool()) {
            return 0;
        }
        RB_CopyScreenForStages();
    }
    GL_SelectTexture(1);
    zkImage::BindNull();
    GL_SelectTexture(0);
    glApi.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    SetScreenReadingEnv();
    // The passes before this one may have left other matrices and parameters behind; a null entity
    // makes the first surface load its own.
    backEndContext.activeEntity = nullptr;
    int handled = 0;
    for (; handled < count; handled++) {
        const viewSurface_t* surface = surfaces[handled];
        if (surface->material->suppressInSubview) {
            continue;
        }
        // Stops without counting this surface, so it becomes the first one of the next call. If a
        // stage has already copied the screen, the loop carries straight on.
        if (IsPostProcess(surface->material) && !backEndContext.screenCopyValid) {
            break;
        }
        RB_T_RenderShaderPasses(surface);
    }
    GL_SetCullMode(CULLMODE_FRONT_SIDED);
    glApi.Color3f(1.0f, 1.0f, 1.0f);
    return handled;
}
