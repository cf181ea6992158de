/*
 * Gathers 2D drawing into shared vertex and index arrays, cut into surfaces that each hold one
 * material and one colour, and turns those surfaces into draw surfaces of a view. Drawing appends
 * to the last surface; a change of material or colour opens another once the last one has
 * vertices. Indexes count from their surface's first vertex, not from the start of the array, so a
 * surface can be copied out without rewriting them. Emitting copies the geometry to frame memory
 * and the vertex cache, which leaves the batch free to be cleared straight afterwards. Demo
 * records write the arrays out whole and fill them again without passing through the drawing
 * calls.
 */
#include "renderer/gui2d/GuiBatch.h"

#include <algorithm>
#include <cstring>

#include "framework/DeclManager.h"
#include "framework/decl/Decl.h"
#include "framework/files/DemoFile.h"
#include "renderer/FrameMemory.h"
#include "renderer/GLCaps.h"
#include "renderer/RenderCommands.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/frontend/FrontEndMath.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/geometry/VertexCache.h"
#include "renderer/image/Image.h"
#include "renderer/image/RenderTexture.h"
#include "renderer/material/Material.h"
#include "renderer/model/ModelFrontEnd.h"
#include "renderer/world/RenderDemoReader.h"

namespace {

// Model-view matrix of the full-screen view: 2D vertices are already in the units the orthographic
// projection expects.
const float IDENTITY_MATRIX[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

template <class T>
T* FrameAllocArray(int count) {
    // A count of 0 still asks for one element, so a surface without indexes makes no zero-byte
    // request. The caller fills the array itself.
    return static_cast<T*>(R_FrameAlloc(static_cast<int>(sizeof(T)) * std::max(count, 1)));
}

template <class T>
T* FrameAllocZeroed() {
    return static_cast<T*>(R_FrameAllocZeroed(static_cast<int>(sizeof(T))));
}

// The pixel rectangle the 2D view covers, chosen by the render target and crop in effect.
zkPixelRect FullScreenViewport() {
    const zkRenderSystemLocal& rs = renderSystemLocal;
    // A crop, or a plain window without aspect correction, maps the whole virtual screen through
    // the crop code. The cases below build the rectangle by hand.
    if (rs.currentRenderCrop > 0 || (rs.currentRenderTexture == nullptr && !rs.use2DAspectCorrection)) {
        return R_ViewToCropViewport(0.0f, 0.0f, zkRenderSystem::SCREEN_WIDTH, zkRenderSystem::SCREEN_HEIGHT);
    }
    zkPixelRect rect{};
    rect.zmax = 1.0f;
    if (rs.currentRenderTexture == nullptr) {
        const auto& region = glCaps.aspectRegion;
        // Corners are inclusive, hence the - 1: x 240 with width 1440 covers pixels 240 to 1679.
        rect.x1 = static_cast<short>(region.x);
        rect.x2 = static_cast<short>(region.x + region.width - 1);
        // The region is measured from the top and the viewport from the bottom, so y is flipped.
        // With a window height of 1080, region y 100 and height 800 give y1 180 and y2 979.
        rect.y1 = static_cast<short>(glCaps.windowHeight - region.y - region.height);
        rect.y2 = static_cast<short>(glCaps.windowHeight - region.y - 1);
        return rect;
    }
    const zkRenderTexture* texture = rs.currentRenderTexture;
    // The first colour image sets the size, or the depth image for a target without colour. With
    // neither, the size stays 1 x 1 and the rectangle is the single pixel 0, 0.
    const zkImage* image = !texture->colorImages.empty() ? texture->colorImages[0] : texture->depthImage;
    int width = 1;
    int height = 1;
    if (image != nullptr) {
        renderSystemLocal.GetImageSize(const_cast<zkImage*>(image), width, height);
    }
    rect.x2 = static_cast<short>(std::max(width, 1) - 1);
    rect.y2 = static_cast<short>(std::max(height, 1) - 1);
    return rect;
}

// Column-major: x 0 to 640 becomes -1 to 1, and y 0 to 480 becomes 1 to -1, so y grows downwards
// on screen. For example x 320 gives 320 * 2 / 640 - 1 = 0. A z of 0 lands on -1, the near plane.
void SetOrthographicProjection(float matrix[16]) {
    std::fill(matrix, matrix + 16, 0.0f);
    matrix[0] = 2.0f / zkRenderSystem::SCREEN_WIDTH;
    matrix[5] = -2.0f / zkRenderSystem::SCREEN_HEIGHT;
    matrix[10] = -2.0f;
    matrix[12] = -1.0f;
    matrix[13] = 1.0f;
    matrix[14] = -1.0f;
    matrix[15] = 1.0f;
}

}  // namespace

void zkGuiBatch::Clear() {
    // No capacity means first use or a preceding Free; later calls find the storage in place and
    // skip the reservations.
    if (verts.capacity() == 0) {
        surfaces.reserve(SURFACE_GRANULARITY);
        indexes.reserve(GEOMETRY_GRANULARITY);
        verts.reserve(GEOMETRY_GRANULARITY);
    }
    surfaces.clear();
    indexes.clear();
    verts.clear();
    // Must follow surfaces.clear(): with no current surface to inherit from, the new one starts
    // with the fallback material and white instead of the last state drawn with.
    NewSurface();
}

void zkGuiBatch::Free() {
    // Swapping with an empty temporary gives the memory back, which clear() would keep. The
    // capacity of 0 also makes the next Clear reserve again.
    std::vector<guiBatchSurface_t>().swap(surfaces);
    std::vector<int>().swap(indexes);
    std::vector<zkDrawVert>().swap(verts);
}

void zkGuiBatch::NewSurface() {
    guiBatchSurface_t surface{};
    // Material and colour carry over, so a caller that changes one of them keeps the other.
    if (const guiBatchSurface_t* current = CurrentSurface()) {
        surface.material = current->material;
        std::copy(current->color, current->color + 4, surface.color);
    } else {
        surface.material = renderSystemLocal.fallbackMaterial;
        std::fill(surface.color, surface.color + 4, 1.0f);
    }
    surface.firstVert = static_cast<int>(verts.size());
    surface.firstIndex = static_cast<int>(indexes.size());
    // This may move the array, so a pointer taken from CurrentSurface earlier must be fetched
    // again.
    surfaces.push_back(surface);
}

void zkGuiBatch::SetColor(float r, float g, float b, float a) {
    if (!glCaps.glRunning) {
        return;
    }
    if (CurrentSurface() == nullptr) {
        NewSurface();
    }
    guiBatchSurface_t* current = CurrentSurface();
    if (current->color[0] == r && current->color[1] == g && current->color[2] == b && current->color[3] == a) {
        return;
    }
    // Vertices already collected keep their old colour by staying in their own surface. An empty
    // surface is recoloured in place, so repeated colour changes leave no empty surfaces behind.
    if (current->numVerts > 0) {
        NewSurface();
        current = CurrentSurface();
    }
    current->color[0] = r;
    current->color[1] = g;
    current->color[2] = b;
    current->color[3] = a;
}

// Callers reject a null material first, as it is dereferenced below. The current surface may be
// replaced here, so take its pointer after this call.
void zkGuiBatch::SwitchMaterial(const zkMaterial* material) {
    if (CurrentSurface() == nullptr) {
        NewSurface();
    }
    if (CurrentSurface()->material == material) {
        return;
    }
    if (CurrentSurface()->numVerts > 0) {
        NewSurface();
    }
    // Reached only when the material changes, so a run of pictures with one material does not
    // repeat the check.
    if (material->base != nullptr) {
        material->base->EnsureParsed();
    }
    CurrentSurface()->material = material;
}

// Builds a vertex facing +z with tangents along x and y. The batch colour is not stored in it; it
// travels per surface and reaches the draw through materialParms.
void zkGuiBatch::AppendFlatVertex(float x, float y, float s, float t) {
    zkDrawVert vert{};
    vert.xyz.Set(x, y, 0.0f);
    vert.st.Set(s, t);
    vert.normal.Set(0.0f, 0.0f, 1.0f);
    vert.tangents[0].Set(1.0f, 0.0f, 0.0f);
    vert.tangents[1].Set(0.0f, 1.0f, 0.0f);
    verts.push_back(vert);
}

void zkGuiBatch::DrawStretchPic(float x, float y, float w, float h, float s1, float t1, float s2, float t2,
                                const zkMaterial* material) {
    if (!glCaps.glRunning || material == nullptr) {
        return;
    }
    // Cuts off the part left of the screen and moves s1 by the same share. With x -10, w 40 and s
    // 0 to 1, s1 becomes 0.25, w 30 and x 0. s1 must be computed first, while x and w still have
    // their old values.
    if (x < 0.0f) {
        s1 += (s2 - s1) * -x / w;
        w += x;
        x = 0.0f;
    }
    if (y < 0.0f) {
        t1 += (t2 - t1) * -y / h;
        h += y;
        y = 0.0f;
    }
    // Works on the x and w left by the left cut. With x 620, w 40 and s 0 to 1, 20 units stick
    // out, so s2 becomes 0.5 and w 20.
    if (x + w > zkRenderSystem::SCREEN_WIDTH) {
        s2 -= (s2 - s1) * (x + w - zkRenderSystem::SCREEN_WIDTH) / w;
        w = zkRenderSystem::SCREEN_WIDTH - x;
    }
    if (y + h > zkRenderSystem::SCREEN_HEIGHT) {
        t2 -= (t2 - t1) * (y + h - zkRenderSystem::SCREEN_HEIGHT) / h;
        h = zkRenderSystem::SCREEN_HEIGHT - y;
    }
    // A picture wholly outside ends up here: x -50 with w 40 leaves w -10.
    if (w <= 0.0f || h <= 0.0f) {
        return;
    }
    zkDrawVert quad[4]{};
    const float corners[4][4] = {{x, y, s1, t1}, {x + w, y, s2, t1}, {x + w, y + h, s2, t2}, {x, y + h, s1, t2}};
    for (int i = 0; i < 4; i++) {
        quad[i].xyz.Set(corners[i][0], corners[i][1], 0.0f);
        quad[i].st.Set(corners[i][2], corners[i][3]);
        quad[i].normal.Set(0.0f, 0.0f, 1.0f);
        quad[i].tangents[0].Set(1.0f, 0.0f, 0.0f);
        quad[i].tangents[1].Set(0.0f, 1.0f, 0.0f);
    }
    // Corners run clockwise from the top left, and the two triangles share the diagonal from
    // corner 0 to corner 2.
    static const int QUAD_INDEXES[6] = {3, 0, 2, 2, 0, 1};
    DrawVertexList(quad, QUAD_INDEXES, 4, 6, material, false);
}

void zkGuiBatch::DrawStretchTri(const zkVec2& p1, const zkVec2& p2, const zkVec2& p3, const zkVec2& t1,
                                const zkVec2& t2, const zkVec2& t3, const zkMaterial* material) {
    if (!glCaps.glRunning || material == nullptr) {
        return;
    }
    SwitchMaterial(material);
    guiBatchSurface_t* surface = CurrentSurface();
    // Position of the first new vertex within its surface: with 12 vertices in the array and
    // firstVert 8, it is 4.
    const int first = static_cast<int>(verts.size()) - surface->firstVert;
    AppendFlatVertex(p1.x, p1.y, t1.x, t1.y);
    AppendFlatVertex(p2.x, p2.y, t2.x, t2.y);
    AppendFlatVertex(p3.x, p3.y, t3.x, t3.y);
    // Swapping the first two points reverses the winding in which the caller gave them.
    for (const int corner : {1, 0, 2}) {
        indexes.push_back(first + corner);
    }
    surface->numVerts += 3;
    surface->numIndexes += 3;
}

// Source indexes count from the start of source and must lie in 0 to numVerts - 1. The clip flag
// picks how vertices are stored: shared as given, or three new ones for each triangle.
void zkGuiBatch::DrawVertexList(const zkDrawVert* source, const int* sourceIndexes, int numVerts, int numIndexes,
                                const zkMaterial* material, bool clip) {
    if (!glCaps.glRunning || source == nullptr || sourceIndexes == nullptr || material == nullptr ||
        numVerts <= 0 || numIndexes <= 0) {
        return;
    }
    SwitchMaterial(material);
    if (clip) {
        AppendAsPolygons(source, sourceIndexes, numIndexes);
    } else {
        AppendUnclipped(source, sourceIndexes, numVerts, numIndexes);
    }
}

void zkGuiBatch::AppendUnclipped(const zkDrawVert* source, const int* sourceIndexes, int numVerts, int numIndexes) {
    guiBatchSurface_t* surface = CurrentSurface();
    // Moves the indexes behind what the surface already holds: after a first quad, the second
    // quad's 3, 0, 2 become 7, 4, 6.
    const int offset = static_cast<int>(verts.size()) - surface->firstVert;
    // Source must not point into verts itself, because a vector cannot insert a range of its own
    // elements.
    verts.insert(verts.end(), source, source + numVerts);
    for (int i = 0; i < numIndexes; i++) {
        indexes.push_back(sourceIndexes[i] + offset);
    }
    surface->numVerts += numVerts;
    surface->numIndexes += numIndexes;
}

// Each triangle becomes a polygon of its own points, appended as a fan; the
// polygon keeps the triangle's whole area.
void zkGuiBatch::AppendAsPolygons(const zkDrawVert* source, const int* sourceIndexes, int numIndexes) {
    constexpr int POINTS = 3;
    guiBatchSurface_t* surface = CurrentSurface();
    // One or two indexes left over at the end are ignored: 7 indexes give two triangles.
    for (int tri = 0; tri + POINTS <= numIndexes; tri += POINTS) {
        const int first = static_cast<int>(verts.size()) - surface->firstVert;
        for (int corner = 0; corner < POINTS; corner++) {
            const zkDrawVert& point = source[sourceIndexes[tri + corner]];
            // Position and texture coordinates are taken over, while normal and tangents become
            // the flat ones. Vertices shared between triangles are repeated, so a quad of 4
            // vertices adds 6.
            AppendFlatVertex(point.xyz.x, point.xyz.y, point.st.x, point.st.y);
            // AppendFlatVertex writes z as 0, so the source depth is put back here.
            verts.back().xyz.z = point.xyz.z;
        }
        // A fan around the first point; with three points it runs once and adds first, first + 1,
        // first + 2.
        for (int i = 2; i < POINTS; i++) {
            indexes.push_back(first);
            indexes.push_back(first + i - 1);
            indexes.push_back(first + i);
            surface->numIndexes += 3;
        }
        surface->numVerts += POINTS;
    }
}

// The view lives in frame memory, which exists only while GL runs: a batch
// filled without GL (a render demo's 2D records) has nowhere to go.
void zkGuiBatch::EmitFullScreenView() {
    // SetColor and SwitchMaterial open another surface only when the current one has vertices, so
    // after ordinary drawing an empty first surface means an empty batch.
    if (!glCaps.glRunning || surfaces.empty() || surfaces[0].numVerts == 0) {
        return;
    }
    zkRenderSystemLocal& rs = renderSystemLocal;
    auto* view = FrameAllocZeroed<frameView_t>();
    view->renderView.width = static_cast<int>(zkRenderSystem::SCREEN_WIDTH);
    view->renderView.height = static_cast<int>(zkRenderSystem::SCREEN_HEIGHT);
    view->viewport = FullScreenViewport();
    // The scissor is relative to the viewport, so its corner stays at 0, 0 and the inclusive far
    // corner is the difference of the viewport's corners.
    view->scissor.x2 = static_cast<short>(view->viewport.x2 - view->viewport.x1);
    view->scissor.y2 = static_cast<short>(view->viewport.y2 - view->viewport.y1);
    view->scissor.zmax = 1.0f;
    view->timeSeconds = rs.guiShaderTime;
    SetOrthographicProjection(view->projectionMatrix);
    std::copy(IDENTITY_MATRIX, IDENTITY_MATRIX + 16, view->worldEntity.modelViewMatrix);
    // One slot per batch surface is an upper limit, as EmitSurfaceToView may skip some.
    view->maxSurfaces = static_cast<int>(surfaces.size());
    view->surfaces = FrameAllocArray<viewSurface_t*>(view->maxSurfaces);
    view->numSurfaces = 0;

    // EmitSurfaceToView works on rs.currentView, so the new view takes that place while surfaces
    // are added. The former view is put back afterwards, which lets this run while another view is
    // current.
    frameView_t* previous = rs.currentView;
    rs.currentView = view;
    for (const guiBatchSurface_t& surface : surfaces) {
        EmitSurfaceToView(surface, view->worldEntity.modelMatrix, view->worldEntity.modelViewMatrix, false);
    }
    rs.currentView = previous;
    R_QueueDrawView(view);
}

void zkGuiBatch::EmitIntoCurrentView(const float modelMatrix[16], bool depthHack) {
    const frameView_t* view = renderSystemLocal.currentView;
    if (view == nullptr) {
        return;
    }
    float modelViewMatrix[16];
    // The product is the same for the whole batch, so it is formed once and copied into each
    // surface's entity.
    R_MultiplyMatrix4(modelMatrix, view->worldEntity.modelViewMatrix, modelViewMatrix);
    for (const guiBatchSurface_t& surface : surfaces) {
        EmitSurfaceToView(surface, modelMatrix, modelViewMatrix, depthHack);
    }
}

// A surface's geometry is copied into frame memory once. A surface larger
// than one frame block (about 16k vertices: thousands of glyphs in one
// colour) gets a block of its own from frame memory rather than failing.
// A surface without a material (a replayed record naming none) is not drawn:
// the front end sorts and shades by the material.
void zkGuiBatch::EmitSurfaceToView(const guiBatchSurface_t& surface, const float modelMatrix[16],
                                   const float modelViewMatrix[16], bool depthHack) {
    if (surface.numVerts == 0 || surface.material == nullptr || renderSystemLocal.currentView == nullptr) {
        return;
    }
    auto* tri = FrameAllocZeroed<triSurface_t>();
    tri->numVerts = surface.numVerts;
    tri->numIndexes = surface.numIndexes;
    tri->verts = FrameAllocArray<zkDrawVert>(surface.numVerts);
    // The indexes copied below stay valid unchanged, because they already count from this first
    // vertex.
    std::memcpy(static_cast<void*>(tri->verts), &verts[surface.firstVert], sizeof(zkDrawVert) * surface.numVerts);
    tri->indexes = FrameAllocArray<int>(surface.numIndexes);
    // An empty range may start at the very end of the array, where taking the address of an
    // element is not allowed.
    if (surface.numIndexes > 0) {
        std::memcpy(tri->indexes, &indexes[surface.firstIndex], sizeof(int) * surface.numIndexes);
    }
    tri->ambientCache =
        vertexCache.AllocFrameTemp(tri->verts, static_cast<int>(sizeof(zkDrawVert)) * surface.numVerts);
    // No vertex space was left in this frame, so the surface is left out and the rest of the batch
    // carries on.
    if (tri->ambientCache == nullptr) {
        return;
    }
    auto* renderEntity = FrameAllocZeroed<renderEntity_t>();
    // The batch colour becomes the first four material parameters of an entity made for this
    // surface alone, which is why each colour needs its own surface.
    std::copy(surface.color, surface.color + 4, renderEntity->materialParms);
    auto* viewEntity = FrameAllocZeroed<visibleEntity_t>();
    std::copy(modelMatrix, modelMatrix + 16, viewEntity->modelMatrix);
    std::copy(modelViewMatrix, modelViewMatrix + 16, viewEntity->modelViewMatrix);
    viewEntity->weaponDepthRange = depthHack;
    R_AddViewSurface(tri, viewEntity, renderEntity, surface.material, renderSystemLocal.currentView->scissor);
}

// The order of the writes is the record format, so a reader must follow it exactly. Each array is
// preceded by its count, and each vertex is 14 floats followed by its colour bytes.
void zkGuiBatch::WriteDemoRecord(zkDemoFile* file) const {
    file->WriteInt(static_cast<int>(verts.size()));
    for (const zkDrawVert& vert : verts) {
        file->WriteVec3(vert.xyz);
        file->WriteVec2(vert.st);
        file->WriteVec3(vert.normal);
        file->WriteVec3(vert.tangents[0]);
        file->WriteVec3(vert.tangents[1]);
        for (const uint8_t byte : vert.color) {
            file->WriteUnsignedChar(byte);
        }
    }
    file->WriteInt(static_cast<int>(indexes.size()));
    for (const int index : indexes) {
        file->WriteInt(index);
    }
    file->WriteInt(static_cast<int>(surfaces.size()));
    for (const guiBatchSurface_t& surface : surfaces) {
        // Whether the surface has a material; the name that ends the record says which.
        file->WriteInt(surface.material != nullptr ? 1 : 0);
        for (const float channel : surface.color) {
            file->WriteFloat(channel);
        }
        file->WriteInt(surface.firstVert);
        file->WriteInt(surface.numVerts);
        file->WriteInt(surface.firstIndex);
        file->WriteInt(surface.numIndexes);
        file->WriteHashString(surface.material != nullptr ? surface.material->GetName() : "");
    }
}

namespace {

// Position 3, texture coordinates 2, normal 3 and two tangents of 3 each. Colours come in an array
// of their own.
constexpr size_t DEMO_VERTEX_FLOATS = 14;

bool SurfaceFits(const demoGuiSurface_t& s, const demoGuiBatch_t& record, size_t numVerts) {
    // The sum is formed in long long, since two large int values from a record could overflow an
    // int and seem to fit.
    const auto inside = [](long long first, long long count, size_t size) {
        return first >= 0 && count >= 0 && first + count <= static_cast<long long>(size);
    };
    if (!inside(s.firstVert, s.numVerts, numVerts) || !inside(s.firstIndex, s.numIndexes, record.indexes.size())) {
        return false;
    }
    for (int i = 0; i < s.numIndexes; i++) {
        const int index = record.indexes[static_cast<size_t>(s.firstIndex + i)];
        // Compared with the surface's own vertex count, because indexes are relative to it: with 4
        // vertices, index 4 is refused even when the batch holds more.
        if (index < 0 || index >= s.numVerts) {
            return false;
        }
    }
    return true;
}

}  // namespace

void zkGuiBatch::LoadDemoRecord(const demoGuiBatch_t& record) {
    surfaces.clear();
    // Indexes and vertices are kept whole even when a surface is dropped, so the ranges of the
    // remaining surfaces still point at the right places.
    indexes = record.indexes;
    // Whole vertices only: 30 floats give 2 vertices and the last 2 floats are ignored.
    const size_t numVerts = record.verts.size() / DEMO_VERTEX_FLOATS;
    verts.assign(numVerts, zkDrawVert{});
    for (size_t i = 0; i < numVerts; i++) {
        const float* f = &record.verts[i * DEMO_VERTEX_FLOATS];
        zkDrawVert& v = verts[i];
        v.xyz.Set(f[0], f[1], f[2]);
        v.st.Set(f[3], f[4]);
        v.normal.Set(f[5], f[6], f[7]);
        v.tangents[0].Set(f[8], f[9], f[10]);
        v.tangents[1].Set(f[11], f[12], f[13]);
        // The record must bring four colour entries for each vertex.
        std::copy_n(&record.colours[i * 4], 4, v.color);
    }
    for (const demoGuiSurface_t& s : record.surfaces) {
        if (!SurfaceFits(s, record, numVerts)) {
            continue;
        }
        guiBatchSurface_t surface{};
        // A surface without a material name keeps a null material, which EmitSurfaceToView passes
        // over.
        surface.material = s.materialName.empty() ? nullptr : declManager->FindMaterial(s.materialName.c_str());
        std::copy_n(s.colour, 4, surface.color);
        surface.firstVert = s.firstVert;
        surface.numVerts = s.numVerts;
        surface.firstIndex = s.firstIndex;
        surface.numIndexes = s.numIndexes;
        surfaces.push_back(surface);
    }
}
