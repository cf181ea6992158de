// Debug views drawn surface by surface: light and shadow counts through the
// stencil buffer, triangle shading by texture polarity, tangent frame or
// vertex colour, wireframes, open edges, normals, entity boxes, light
// volumes, texture vectors, dominant triangles, portals and silhouettes.

#include "renderer/debug/DebugViews.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_set>

#include "framework/Common.h"
#include "renderer/BackEnd.h"
#include "renderer/GLTable.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/ViewRecords.h"
#include "renderer/backend/DrawSurfaces.h"
#include "renderer/backend/ShaderPasses.h"
#include "renderer/debug/DebugTools.h"
#include "renderer/debug/DebugToolsPass.h"
#include "renderer/debug/DebugVisualisations.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/geometry/VertexCache.h"
#include "renderer/image/Image.h"
#include "renderer/image/ImageManager.h"
#include "renderer/material/Material.h"
#include "renderer/model/RenderModel.h"
#include "renderer/world/DerivedData.h"
#include "renderer/world/RenderDefinitions.h"
#include "renderer/world/RenderWorldLocal.h"
#include "renderer/world/WorldAreas.h"

namespace {

constexpr float WHITE[4] = {1, 1, 1, 1};
constexpr float CYAN[4] = {0, 1, 1, 1};
// Compared with twice the triangle's area in texture coordinates; anything smaller counts as
// having no orientation.
constexpr float POLARITY_EPSILON = 0.0001f;
constexpr float NORMAL_TEXT_OFFSET = 0.2f;
constexpr float NORMAL_TEXT_SCALE = 0.01f;
constexpr float TEXTURE_VECTOR_LIFT = 0.1f;
// Bytes from one vertex to the next in the ambient cache; it has to agree with the layout of the
// cached vertexes.
constexpr int AMBIENT_VERTEX_STRIDE = 64;
// Four floats per shadow vertex. The silhouette view reads only the first three but keeps this
// stride to step over the fourth.
constexpr int SHADOW_VERTEX_STRIDE = 16;

// Surfaces the per-surface views can draw from memory.
bool HasVertexes(const viewSurface_t* surf) {
    return surf->geometry != nullptr && surf->geometry->verts != nullptr;
}

// No texture coordinates and no texture: plain colours only.
void UntexturedDrawing() {
    glApi.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    zkImage::BindNull();
}

// Wireframe over everything: texturing and stencil off, white lines.
void WireframeDrawing() {
    UntexturedDrawing();
    glApi.Disable(GL_TEXTURE_2D);
    glApi.Disable(GL_STENCIL_TEST);
    glApi.Color3f(1, 1, 1);
    GL_State(RSB_WIREFRAME);
}

// The closing state of the wireframe views.
void EndWireframeDrawing() {
    glApi.Enable(GL_DEPTH_TEST);
    glApi.Disable(GL_POLYGON_OFFSET_LINE);
    glApi.DepthRange(0.0, 1.0);
    GL_State(RSB_DEPTH_ALWAYS);
    GL_SetCullMode(CULLMODE_FRONT_SIDED);
}

// The negative offset pulls polygon outlines towards the viewer, so they win the depth test
// against the filled faces they lie on. EndWireframeDrawing turns it off again.
void EnableLineOffset() {
    glApi.Enable(GL_POLYGON_OFFSET_LINE);
    glApi.PolygonOffset(-1.0f, -2.0f);
}

const zkDrawVert& Corner(const triSurface_t* tri, int index) {
    return tri->verts[tri->indexes[index]];
}

// The lit surfaces of every view light, global list first.
template <typename surfaceFn_t>
void ForEachLitSurface(surfaceFn_t draw) {
    for (const visibleLight_t* vLight = backEndContext.view->visibleLights; vLight != nullptr;
         vLight = vLight->next) {
        for (const viewSurface_t* chain : {vLight->globalLitSurfaces, vLight->localLitSurfaces}) {
            for (const viewSurface_t* surf = chain; surf != nullptr; surf = surf->nextLightSurface) {
                draw(surf);
            }
        }
    }
}

// The shadow volumes of every view light, global list first.
template <typename surfaceFn_t>
void ForEachShadowSurface(surfaceFn_t draw) {
    for (const visibleLight_t* vLight = backEndContext.view->visibleLights; vLight != nullptr;
         vLight = vLight->next) {
        for (const viewSurface_t* chain : {vLight->globalShadowSurfaces, vLight->localShadowSurfaces}) {
            for (const viewSurface_t* surf = chain; surf != nullptr; surf = surf->nextLightSurface) {
                draw(surf);
            }
        }
    }
}

// Prepares the stencil buffer so that it counts draws per pixel. Fragments that pass the depth
// test add one; depthFail decides about the hidden ones. With two visible layers and one hidden,
// GL_KEEP gives 2 and GL_INCR gives 3. GL_INCR stops at the buffer's largest value instead of
// wrapping to zero.
void BeginStencilCount(GLenum depthFail) {
    glApi.ClearStencil(0);
    glApi.Clear(GL_STENCIL_BUFFER_BIT);
    glApi.Enable(GL_STENCIL_TEST);
    glApi.StencilOp(GL_KEEP, depthFail, GL_INCR);
    glApi.StencilFunc(GL_ALWAYS, 1, 255);
    imageManager->defaultImage->Bind();
}

// Mode 3 keeps volumes drawn without caps, mode 4 the others.
bool ShadowCountSelects(const triSurface_t* tri, int mode) {
    const bool withoutCaps = tri->numIndexes == tri->shadowIndexesWithoutCaps;
    if (mode == 3) {
        return withoutCaps;
    }
    if (mode == 4) {
        return !withoutCaps;
    }
    return true;
}

// Runs draw(geometry) for every surface with vertexes, in its own space.
template <typename drawFn_t>
void ForEachSurfaceGeometry(viewSurface_t** surfaces, int count, drawFn_t draw) {
    for (int i = 0; i < count; i++) {
        const viewSurface_t* surf = surfaces[i];
        if (!HasVertexes(surf)) {
            continue;
        }
        // Matrices may not be changed between Begin and End, so the set-up comes first and the
        // callback opens its own primitive.
        RB_DebugSurfaceSetup(surf);
        draw(surf->geometry);
    }
}

// Every triangle filled with the colour colourOf(surface, first index) gives it.
template <typename colourFn_t>
void DrawShadedTriangles(viewSurface_t** surfaces, int count, colourFn_t setColour) {
    ForEachSurfaceGeometry(surfaces, count, [&](const triSurface_t* tri) {
        glApi.Begin(GL_TRIANGLES);
        // The bound leaves out an incomplete last triple: with 7 indexes, triangles start at 0 and
        // 3 only.
        for (int j = 0; j + 2 < tri->numIndexes; j += 3) {
            // The callback does more than set a colour: it must also emit the triangle's three
            // vertexes, since nothing here does.
            setColour(tri, j);
        }
        glApi.End();
    });
}

// The callers use half-transparent colours, so the scene stays visible beneath the shading.
void BlendedUntexturedDrawing() {
    UntexturedDrawing();
    glApi.Disable(GL_STENCIL_TEST);
    GL_State(RSB_SRC_SRC_ALPHA | RSB_DST_INV_SRC_ALPHA);
}

// Emits two vertexes, so it belongs between Begin(GL_LINES) and End. Passing the address of x
// relies on x, y and z lying next to each other.
void Line(const zkVec3& from, const zkVec3& to) {
    glApi.Vertex3fv(&from.x);
    glApi.Vertex3fv(&to.x);
}

// Packs a directed edge into one number: 1 to 2 gives 0x0000000100000002 and 2 to 1 gives
// 0x0000000200000001. The casts through uint32_t keep a negative index from spreading its sign
// into the upper half.
uint64_t EdgeKey(int from, int to) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(from)) << 32) | static_cast<uint32_t>(to);
}

// Edges whose reverse is walked by no triangle of the surface, in yellow.
void DrawUnsharedEdges(const triSurface_t* tri) {
    // All edges are collected before the first is drawn, as the reverse of an edge may belong to a
    // later triangle. For triangles 0 1 2 and 2 1 3, edge 1-2 meets its reverse 2-1 and the other
    // four are drawn. Edges are compared by index, so vertexes that share a position but not an
    // index count as open.
    std::unordered_set<uint64_t> edges;
    edges.reserve(static_cast<size_t>(tri->numIndexes));
    for (int i = 0; i + 2 < tri->numIndexes; i += 3) {
        for (int k = 0; k < 3; k++) {
            edges.insert(EdgeKey(tri->indexes[i + k], tri->indexes[i + (k + 1) % 3]));
        }
    }
    glApi.Color3f(1, 1, 0);
    glApi.Begin(GL_LINES);
    for (int i = 0; i + 2 < tri->numIndexes; i += 3) {
        for (int k = 0; k < 3; k++) {
            const int a = tri->indexes[i + k];
            const int b = tri->indexes[i + (k + 1) % 3];
            if (edges.count(EdgeKey(b, a)) == 0) {
                Line(tri->verts[a].xyz, tri->verts[b].xyz);
            }
        }
    }
    glApi.End();
}

// Silhouette edges missing one of their two triangles, in red.
void DrawDanglingSilEdges(const triSurface_t* tri) {
    if (tri->silhouetteEdges == nullptr) {
        return;
    }
    // An edge names its triangles by number, and the number one past the last stands for a missing
    // one. With 12 indexes the triangles are 0 to 3, so a 4 marks the edge as dangling.
    const int numTris = tri->numIndexes / 3;
    glApi.Color3f(1, 0, 0);
    glApi.Begin(GL_LINES);
    for (int i = 0; i < tri->numSilEdges; i++) {
        const silhouetteEdge_t& edge = tri->silhouetteEdges[i];
        if (edge.tri1 == numTris || edge.tri2 == numTris) {
            Line(tri->verts[edge.vert1].xyz, tri->verts[edge.vert2].xyz);
        }
    }
    glApi.End();
}

void DrawNumber(int number, const zkVec3& world, const float rgba[4]) {
    // The longest int, -2147483648, takes 11 characters and the terminator, so 16 are enough.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", number);
    // The view's own axes orient the text, which makes it face the viewer from wherever the
    // surface is seen.
    RB_DrawStrokeText(text, world, NORMAL_TEXT_SCALE, rgba, backEndContext.view->renderView.viewAxis, 1);
}

// Vertex and triangle numbers next to each surface's geometry.
void DrawVertexAndTriangleNumbers(viewSurface_t** surfaces, int count) {
    // The text is placed in world space, so the world matrix is set once and each position is
    // transformed on the CPU by its entity's model matrix.
    RB_DebugWorldSetup();
    for (int i = 0; i < count; i++) {
        const viewSurface_t* surf = surfaces[i];
        if (!HasVertexes(surf)) {
            continue;
        }
        const triSurface_t* tri = surf->geometry;
        const float* model = surf->entity->modelMatrix;
        for (int j = 0; j < tri->numVerts; j++) {
            const zkDrawVert& v = tri->verts[j];
            // The number is moved along the normal before the transform, which keeps it off the
            // surface and off the vertex itself.
            DrawNumber(j, R_LocalPointToWorld(model, v.xyz + v.normal * NORMAL_TEXT_OFFSET), WHITE);
        }
        for (int j = 0; j + 2 < tri->numIndexes; j += 3) {
            const zkDrawVert& a = Corner(tri, j);
            // A triangle's number sits at the average of its corners, in cyan to tell it from the
            // white vertex numbers. It counts triangles, not indexes: j = 6 is labelled 2.
            const zkVec3 mid = (a.xyz + Corner(tri, j + 1).xyz + Corner(tri, j + 2).xyz) * (1.0f / 3.0f);
            DrawNumber(j / 3, R_LocalPointToWorld(model, mid + a.normal * NORMAL_TEXT_OFFSET), CYAN);
        }
    }
}

// The index of the light in its world's list, -1 when it is not there.
int LightDefIndex(const zkRenderLightLocal* light) {
    const zkRenderWorldLocal* world = light != nullptr ? light->world : nullptr;
    // The range is checked before the slot is read, and the slot must still hold this very light;
    // otherwise a stale index would name another one.
    if (world == nullptr || light->index < 0 || light->index >= world->lightDefs.Num() ||
        world->lightDefs[light->index] != light) {
        return -1;
    }
    return light->index;
}

void DrawLightVolume(const visibleLight_t* vLight, int mode) {
    // Mode 1 draws no volume and leaves just the printed list. Mode 2 fills the volume in
    // translucent blue, and mode 3 adds a white outline that shows through walls.
    const triSurface_t* volume = vLight->light != nullptr ? vLight->light->frustumTris : nullptr;
    if (volume == nullptr || mode < 2) {
        return;
    }
    // Depth writes are off so that a volume does not hide the ones drawn after it.
    GL_State(RSB_SRC_SRC_ALPHA | RSB_DST_INV_SRC_ALPHA | RSB_NO_DEPTH_WRITE);
    glApi.Color4f(0, 0, 1, 0.25f);
    // Enabled for every light because the outline of the previous one may have turned it off.
    glApi.Enable(GL_DEPTH_TEST);
    RB_DrawTriSurface(volume);
    if (mode == 3) {
        GL_State(RSB_WIREFRAME | RSB_NO_DEPTH_WRITE);
        glApi.Disable(GL_DEPTH_TEST);
        glApi.Color3f(1, 1, 1);
        RB_DrawTriSurface(volume);
    }
}

// The edge of a shadow-volume triangle that lies on the silhouette: the one
// between its two even (near-cap) vertexes when exactly one is odd.
void EmitSilhouetteEdge(int i0, int i1, int i2) {
    const int odd = (i0 & 1) + (i1 & 1) + (i2 & 1);
    if (odd != 1) {
        return;
    }
    if ((i1 & 1) != 0) {
        // ArrayElement reads from the vertex pointer the caller has set, inside its
        // Begin(GL_LINES). For the indexes 4, 7, 6 the line runs from vertex 4 to vertex 6.
        glApi.ArrayElement(i0);
        glApi.ArrayElement(i2);
    } else if ((i2 & 1) != 0) {
        glApi.ArrayElement(i0);
        glApi.ArrayElement(i1);
    }
}

}  // namespace

// Redraws each lit surface once per light list it is in and shows the counts as colours. Mode 1
// counts what is visible, mode 2 also what is hidden, and higher modes print an average too.
void RB_DebugLightCount() {
    const int mode = r_showLightCount.GetInteger();
    // The depth buffer already holds the nearest surfaces, so the equal test passes only for
    // fragments of those and the rest take the depth-fail path.
    GL_State(RSB_DEPTH_EQUAL);
    RB_DebugWorldSetup();
    BeginStencilCount(mode >= 2 ? GL_INCR : GL_KEEP);
    ForEachLitSurface([](const viewSurface_t* surf) {
        if (!HasVertexes(surf)) {
            return;
        }
        RB_DebugSurfaceSetup(surf);
        const triSurface_t* tri = surf->geometry;
        if (tri->ambientCache != nullptr) {
            glApi.VertexPointer(3, GL_FLOAT, AMBIENT_VERTEX_STRIDE, vertexCache.Position(tri->ambientCache));
            RB_DrawIndexed(tri);
        }
    });
    RB_PaintStencilLevels();
    if (mode > 2) {
        RB_PrintStencilAverage();
    }
}

void RB_DebugShadowCount() {
    const int mode = r_showShadowCount.GetInteger();
    // With the depth test always passing, volumes behind walls are counted as well.
    GL_State(RSB_DEPTH_ALWAYS);
    BeginStencilCount(GL_INCR);
    // Front and back faces both count, so a closed convex volume adds 2 to a pixel it covers, one
    // for each side.
    GL_SetCullMode(CULLMODE_TWO_SIDED);
    // Shadow volumes carry shadow vertexes only: their cache is what is drawn.
    ForEachShadowSurface([mode](const viewSurface_t* surf) {
        if (surf->geometry == nullptr) {
            return;
        }
        RB_DebugSurfaceSetup(surf);
        const triSurface_t* tri = surf->geometry;
        if (tri->shadowVertexCache != nullptr && ShadowCountSelects(tri, mode)) {
            // Shadow vertexes have four components; the fourth takes part in the projection and
            // must be passed on here.
            glApi.VertexPointer(4, GL_FLOAT, SHADOW_VERTEX_STRIDE, vertexCache.Position(tri->shadowVertexCache));
            RB_DrawIndexed(tri);
        }
    });
    RB_PaintStencilLevels();
    static const char* const MODE_NAMES[] = {"", "", "all shadows ", "turboShadows ", "static shadows "};
    // The mode indexes the names directly, which is why the array opens with two empty entries;
    // the range check keeps other modes from reading past its end.
    if (mode >= 2 && mode <= 4) {
        common->Printf("%s", MODE_NAMES[mode]);
    }
    if (mode > 1) {
        RB_PrintStencilAverage();
    }
    GL_SetCullMode(CULLMODE_FRONT_SIDED);
}

void RB_DebugTexturePolarity(viewSurface_t** surfaces, int count) {
    BlendedUntexturedDrawing();
    DrawShadedTriangles(surfaces, count, [](const triSurface_t* tri, int first) {
        const zkDrawVert& a = Corner(tri, first);
        const zkDrawVert& b = Corner(tri, first + 1);
        const zkDrawVert& c = Corner(tri, first + 2);
        // Twice the signed area of the triangle in texture coordinates; its sign tells whether the
        // texture is mirrored. Corners (0,0), (1,0), (0,1) give 1 and are green; with the last two
        // swapped the result is -1 and red. Near zero the mapping is degenerate and shown in blue.
        const float area = (b.st.x - a.st.x) * (c.st.y - a.st.y) - (b.st.y - a.st.y) * (c.st.x - a.st.x);
        if (std::fabs(area) < POLARITY_EPSILON) {
            glApi.Color4f(0, 0, 1, 0.5f);
        } else if (area < 0.0f) {
            glApi.Color4f(1, 0, 0, 0.5f);
        } else {
            glApi.Color4f(0, 1, 0, 0.5f);
        }
        for (const zkDrawVert* v : {&a, &b, &c}) {
            glApi.Vertex3fv(&v->xyz.x);
        }
    });
    GL_State(RSB_DEPTH_ALWAYS);
}

void RB_DebugTangentSpace(viewSurface_t** surfaces, int count) {
    BlendedUntexturedDrawing();
    DrawShadedTriangles(surfaces, count, [](const triSurface_t* tri, int first) {
        const int mode = r_showTangentSpace.GetInteger();
        for (int k = 0; k < 3; k++) {
            const zkDrawVert& v = Corner(tri, first + k);
            // Mode 1 shows the first tangent, mode 2 the second, and any other mode the normal.
            const zkVec3& axis = mode == 1 ? v.tangents[0] : mode == 2 ? v.tangents[1] : v.normal;
            // Moves components from -1..1 into the 0..1 range of a colour: the axis (0, 0, 1)
            // becomes (0.5, 0.5, 1), a light blue.
            glApi.Color4f(axis.x * 0.5f + 0.5f, axis.y * 0.5f + 0.5f, axis.z * 0.5f + 0.5f, 0.5f);
            glApi.Vertex3fv(&v.xyz.x);
        }
    });
    GL_State(RSB_DEPTH_ALWAYS);
}

void RB_DebugVertexColor(viewSurface_t** surfaces, int count) {
    UntexturedDrawing();
    glApi.Disable(GL_STENCIL_TEST);
    // Unlike the two views above this one does not blend, so the vertex colours appear unmixed
    // with the scene.
    GL_State(RSB_DEFAULT);
    DrawShadedTriangles(surfaces, count, [](const triSurface_t* tri, int first) {
        for (int k = 0; k < 3; k++) {
            const zkDrawVert& v = Corner(tri, first + k);
            glApi.Color4ubv(v.color);
            glApi.Vertex3fv(&v.xyz.x);
        }
    });
    GL_State(RSB_DEPTH_ALWAYS);
}

void RB_DebugTriangleOutlines(viewSurface_t** surfaces, int count) {
    const int mode = r_showTris.GetInteger();
    WireframeDrawing();
    // Mode 1 keeps the depth test and needs the offset to lift the lines off their faces. The
    // other modes drop the test and show hidden triangles too, mode 3 including those facing away.
    if (mode == 1) {
        EnableLineOffset();
    } else {
        GL_SetCullMode(mode == 3 ? CULLMODE_TWO_SIDED : CULLMODE_FRONT_SIDED);
        glApi.Disable(GL_DEPTH_TEST);
    }
    RB_ForEachSurface(surfaces, count, RB_DrawTriSurfaceCallback);
    EndWireframeDrawing();
}

void RB_DebugUnsmoothedTangents(viewSurface_t** surfaces, int count) {
    BlendedUntexturedDrawing();
    glApi.Color4f(0, 1, 0, 0.5f);
    for (int i = 0; i < count; i++) {
        const viewSurface_t* surf = surfaces[i];
        // Only materials flagged for unsmoothed tangents are highlighted. The null test on the
        // material has to come before the flag is read.
        if (!HasVertexes(surf) || surf->material == nullptr || !surf->material->unsmoothedTangents) {
            continue;
        }
        RB_DebugSurfaceSetup(surf);
        const triSurface_t* tri = surf->geometry;
        glApi.Begin(GL_TRIANGLES);
        for (int j = 0; j < tri->numIndexes; j++) {
            glApi.Vertex3fv(&tri->verts[tri->indexes[j]].xyz.x);
        }
        glApi.End();
    }
    GL_State(RSB_DEPTH_ALWAYS);
}

void RB_DebugSurfaceInfoView() {
    WireframeDrawing();
    EnableLineOffset();
    RB_DebugSurfaceInfo();
    EndWireframeDrawing();
}

void RB_DebugOpenEdges(viewSurface_t** surfaces, int count) {
    GL_State(RSB_DEPTH_ALWAYS);
    UntexturedDrawing();
    // Without the depth test, gaps on the far side of a model show as well.
    glApi.Disable(GL_DEPTH_TEST);
    ForEachSurfaceGeometry(surfaces, count, [](const triSurface_t* tri) {
        DrawUnsharedEdges(tri);
        // Drawn second, so where both kinds of edge coincide the red of the silhouette data covers
        // the yellow.
        DrawDanglingSilEdges(tri);
    });
    glApi.Enable(GL_DEPTH_TEST);
}

void RB_DebugNormals(viewSurface_t** surfaces, int count) {
    GL_State(RSB_WIREFRAME);
    UntexturedDrawing();
    glApi.Disable(GL_STENCIL_TEST);
    if (r_debugLineDepthTest.GetBool()) {
        glApi.Enable(GL_DEPTH_TEST);
    } else {
        glApi.Disable(GL_DEPTH_TEST);
    }
    const float size = std::fabs(r_showNormals.GetFloat());
    ForEachSurfaceGeometry(surfaces, count, [size](const triSurface_t* tri) {
        glApi.Begin(GL_LINES);
        for (int j = 0; j < tri->numVerts; j++) {
            const zkDrawVert& v = tri->verts[j];
            // Blue is the normal, red the first tangent and green the second, each starting at the
            // vertex.
            glApi.Color3f(0, 0, 1);
            Line(v.xyz, v.xyz + v.normal * size);
            glApi.Color3f(1, 0, 0);
            Line(v.xyz, v.xyz + v.tangents[0] * size);
            glApi.Color3f(0, 1, 0);
            Line(v.xyz, v.xyz + v.tangents[1] * size);
        }
        glApi.End();
    });
    // The numbers come after the lines because they switch to the world matrix, while the lines
    // are drawn in each surface's own space.
    if (r_showNormals.GetFloat() < 0.0f) {
        DrawVertexAndTriangleNumbers(surfaces, count);
    }
    glApi.Enable(GL_STENCIL_TEST);
}

void RB_DebugViewEntities(const visibleEntity_t* entities) {
    // Mode 2 only prints the entity numbers and returns before it has touched the GL state.
    if (r_showViewEntitys.GetInteger() == 2) {
        common->Printf("view entities: ");
        for (const visibleEntity_t* v = entities; v != nullptr; v = v->next) {
            if (v->entity != nullptr) {
                common->Printf("%i ", v->entity->index);
            }
        }
        common->Printf("\n");
        return;
    }
    WireframeDrawing();
    GL_SetCullMode(CULLMODE_TWO_SIDED);
    glApi.Disable(GL_DEPTH_TEST);
    glApi.Disable(GL_SCISSOR_TEST);
    for (const visibleEntity_t* v = entities; v != nullptr; v = v->next) {
        glApi.LoadMatrixf(v->modelViewMatrix);
        // Records whose matrix is loaded, so that the next surface set-up does not assume another
        // one. Both are set before the null test, which keeps them in step when an entity is
        // skipped.
        backEndContext.activeEntity = v;
        zkRenderEntityLocal* def = v->entity;
        if (def == nullptr) {
            continue;
        }
        // The bounds the world linked the entity with: an area model's come
        // from its model, the game gives it none.
        glApi.Color3f(1, 1, 0);
        // Yellow is the box the entity is linked with, white the box of its generated model, so a
        // difference between the two is easy to spot.
        RB_DrawBoxLines(def->linkedBounds);
        // Only an instance the front end made this frame: the back end
        // never runs model callbacks.
        if (def->dynamicModel != nullptr && def->dynamicModelFrameCount == renderSystemLocal.frameSerial) {
            glApi.Color3f(1, 1, 1);
            RB_DrawBoxLines(def->dynamicModel->Bounds(&def->stored));
        }
    }
    EndWireframeDrawing();
}

void RB_DebugLightVolumes() {
    const int mode = r_showLights.GetInteger();
    // The light volumes are drawn with the world matrix, without any entity's transform.
    RB_DebugWorldSetup();
    UntexturedDrawing();
    glApi.Disable(GL_STENCIL_TEST);
    GL_SetCullMode(CULLMODE_TWO_SIDED);
    glApi.Disable(GL_DEPTH_TEST);
    common->Printf("volumes: ");
    int numLights = 0;
    for (const visibleLight_t* vLight = backEndContext.view->visibleLights; vLight != nullptr;
         vLight = vLight->next) {
        numLights++;
        DrawLightVolume(vLight, mode);
        // Brackets mark a light whose volume contains the view; a number of -1 means the light is
        // not in its world's list.
        common->Printf(vLight->viewInLightVolume ? "[%i] " : "%i ", LightDefIndex(vLight->light));
    }
    EndWireframeDrawing();
    common->Printf(" = %i total\n", numLights);
}

void RB_DebugTextureVectors(viewSurface_t** surfaces, int count) {
    GL_State(RSB_DEFAULT);
    UntexturedDrawing();
    // Lines are unit directions times this length, so they compare direction only and tell nothing
    // about the texture's scale.
    const float length = r_showTextureVectors.GetFloat();
    for (int i = 0; i < count; i++) {
        const viewSurface_t* surf = surfaces[i];
        // The plane normals are needed to lift the lines, so surfaces without computed planes are
        // left out.
        if (!HasVertexes(surf) || surf->geometry->triPlanes == nullptr) {
            continue;
        }
        RB_DebugSurfaceSetup(surf);
        const triSurface_t* tri = surf->geometry;
        glApi.Begin(GL_LINES);
        for (int j = 0; j + 2 < tri->numIndexes; j += 3) {
            const zkDrawVert& a = Corner(tri, j);
            const zkDrawVert& b = Corner(tri, j + 1);
            const zkDrawVert& c = Corner(tri, j + 2);
            // There is one plane per triangle, hence j / 3. The small lift along its normal keeps
            // the lines from lying in the surface and flickering against it.
            const zkVec3 centre = (a.xyz + b.xyz + c.xyz) * (1.0f / 3.0f) +
                                  tri->triPlanes[j / 3].Normal() * TEXTURE_VECTOR_LIFT;
            const zkVec2 d0 = b.st - a.st;
            const zkVec2 d1 = c.st - a.st;
            const float area = d1.y * d0.x - d1.x * d0.y;
            // The area is a divisor below. Zero means the texture coordinates span no area and
            // have no directions to show.
            if (area == 0.0f) {
                continue;
            }
            const zkVec3 ab = b.xyz - a.xyz;
            const zkVec3 ac = c.xyz - a.xyz;
            // Solves the two edge equations for the directions in which s and t grow. With ab =
            // (2,0,0), ac = (0,2,0), d0 = (1,0) and d1 = (0,1), the area is 1, sDir is (2,0,0) and
            // tDir is (0,2,0) before normalising. Dividing by the signed area keeps the directions
            // right for mirrored textures.
            zkVec3 sDir = (ab * d1.y - ac * d0.y) * (1.0f / area);
            zkVec3 tDir = (ac * d0.x - ab * d1.x) * (1.0f / area);
            sDir.Normalize();
            tDir.Normalize();
            glApi.Color3f(1, 0, 0);
            Line(centre, centre + sDir * length);
            glApi.Color3f(0, 1, 0);
            Line(centre, centre + tDir * length);
        }
        glApi.End();
    }
}

void RB_DebugDominantTriangles(viewSurface_t** surfaces, int count) {
    GL_State(RSB_DEFAULT);
    UntexturedDrawing();
    EnableLineOffset();
    glApi.Color3f(1, 1, 0);
    for (int i = 0; i < count; i++) {
        const viewSurface_t* surf = surfaces[i];
        if (!HasVertexes(surf) || surf->geometry->dominantTriangles == nullptr) {
            continue;
        }
        RB_DebugSurfaceSetup(surf);
        const triSurface_t* tri = surf->geometry;
        glApi.Begin(GL_LINES);
        for (int j = 0; j < tri->numVerts; j++) {
            const dominantTriangle_t& dt = tri->dominantTriangles[j];
            // The vertex and the two corners stored for it form its dominant triangle. The line
            // runs from that triangle's centre to the vertex, showing which triangle each vertex
            // has chosen.
            const zkVec3 mid =
                (tri->verts[j].xyz + tri->verts[dt.cornerA].xyz + tri->verts[dt.cornerB].xyz) * (1.0f / 3.0f);
            Line(mid, tri->verts[j].xyz);
        }
        glApi.End();
    }
    glApi.Disable(GL_POLYGON_OFFSET_LINE);
}

// Expects the caller to have set the world matrix and the drawing state; it changes nothing but
// the colour. A null world or one without areas draws nothing.
void RB_DrawPortalOutlines(const zkRenderWorldLocal* world) {
    if (world == nullptr || world->worldAreas == nullptr) {
        return;
    }
    const int serial = renderSystemLocal.viewSerial;
    for (int i = 0; i < world->numPortalAreas; i++) {
        const worldArea_t& area = world->worldAreas[i];
        // An area belongs to the current view when it carries the view's serial. Portals of other
        // areas are skipped, so outlines appear only where the view has arrived.
        if (area.lastViewSerial != serial) {
            continue;
        }
        for (const areaPortal_t* p = area.exitPortals; p != nullptr; p = p->nextInArea) {
            if (p->polygon == nullptr) {
                continue;
            }
            const bool reached = world->worldAreas[p->leadsTo].lastViewSerial == serial;
            // Green when the view also reached the area behind the portal, red when it stopped
            // there.
            glApi.Color3f(reached ? 0.0f : 1.0f, reached ? 1.0f : 0.0f, 0.0f);
            glApi.Begin(GL_LINE_LOOP);
            for (int k = 0; k < p->polygon->numPoints; k++) {
                glApi.Vertex3fv(&p->polygon->p[k].x);
            }
            glApi.End();
        }
    }
}

void RB_DebugPortals() {
    RB_DebugWorldSetup();
    zkImage::BindNull();
    // Portals are outlined even behind walls, which is what makes the path of the view through the
    // areas readable.
    glApi.Disable(GL_DEPTH_TEST);
    GL_State(RSB_DEPTH_ALWAYS);
    RB_DrawPortalOutlines(backEndContext.view->renderWorld);
    glApi.Enable(GL_DEPTH_TEST);
}

void RB_DebugSilhouettes(viewSurface_t** surfaces, int count) {
    UntexturedDrawing();
    glApi.Disable(GL_TEXTURE_2D);
    glApi.Disable(GL_STENCIL_TEST);
    // The first pass draws the whole geometry as black lines, hidden parts included, as a
    // background for the silhouettes.
    glApi.Color3f(0, 0, 0);
    GL_State(RSB_WIREFRAME);
    GL_SetCullMode(CULLMODE_TWO_SIDED);
    glApi.Disable(GL_DEPTH_TEST);
    RB_ForEachSurface(surfaces, count, RB_DrawTriSurfaceCallback);

    RB_DebugWorldSetup();
    glApi.Color3f(0.5f, 0, 0);
    // The lines are added to what is on the screen, so overlapping edges brighten: two at 0.5
    // reach full red.
    GL_State(RSB_DST_ONE);
    ForEachShadowSurface([](const viewSurface_t* surf) {
        const triSurface_t* tri = surf->geometry;
        // The positions come from the vertex cache, but the indexes are read here on the CPU to
        // pick the edges, so both must be present.
        if (tri == nullptr || tri->shadowVertexCache == nullptr || tri->indexes == nullptr) {
            return;
        }
        RB_DebugSurfaceSetup(surf);
        glApi.VertexPointer(3, GL_FLOAT, SHADOW_VERTEX_STRIDE, vertexCache.Position(tri->shadowVertexCache));
        glApi.Begin(GL_LINES);
        for (int j = 0; j + 2 < tri->numIndexes; j += 3) {
            EmitSilhouetteEdge(tri->indexes[j], tri->indexes[j + 1], tri->indexes[j + 2]);
        }
        glApi.End();
    });
    // Puts depth test, colour and culling back for the views that follow.
    glApi.Enable(GL_DEPTH_TEST);
    GL_State(RSB_DEPTH_ALWAYS);
    glApi.Color3f(1, 1, 1);
    GL_SetCullMode(CULLMODE_FRONT_SIDED);
}
