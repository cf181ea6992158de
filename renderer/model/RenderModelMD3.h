#ifndef RENDERER_MODEL_RENDERMODELMD3_H
#define RENDERER_MODEL_RENDERMODELMD3_H

// Vertex-animated MD3 models (version 15): every frame stores every vertex
// position, and each entity draws a blend of two frames, rebuilt as a new
// static model whenever the render world asks.
//
// The model keeps its own copy of the file's model data and reads it in
// place. Everything the file says about where its parts lie is checked
// against that copy when it is loaded: counts, offsets, the surface chain
// and triangle indexes. A file that fails those checks keeps no data (with a
// warning), like a file of the wrong version; a model without data bounds
// itself by the 20-unit box and instantiates as an empty model. Frame
// numbers from an entity are clamped to the frames a surface holds.

#include <cstdint>
#include <vector>

#include "renderer/model/RenderModel.h"

// The frame blend an entity asks for: frameA × (1 - lerp) + frameB × lerp.
struct md3FrameBlend_t {
    int frameA;
    int frameB;
    float lerp;
};

// The blend of an entity's material parameters 8 (frame), 9 (old frame)
// and 10 (back-lerp); frames are truncated, values beyond an int read as 0.
md3FrameBlend_t R_MD3EntityFrameBlend(const renderEntity_t& entity);

class zkRenderModelMD3 : public zkRenderModelStatic {
public:
    static constexpr int VERSION = 15;
    static constexpr int MAX_VERTS = 1000;
    static constexpr int MAX_TRIANGLES = 2000;

    zkRenderModelMD3() = default;
    ~zkRenderModelMD3() override;

    void InitFromFile(const char* fileName) override;
    dynamicModelKind_t IsDynamicModel() const override;
    zkBounds Bounds(const renderEntity_t* entity = nullptr) const override;
    // Deletes cachedModel; a new static model of the entity's frame blend
    // (empty without an entity).
    zkRenderModel* InstantiateDynamicModel(const renderEntity_t* entity, const renderViewDef_t* view,
                                           zkRenderModel* cachedModel) override;

    // A new static model (owned by the caller) of the blend; empty without data.
    zkRenderModelStatic* InstantiateFrames(const md3FrameBlend_t& blend) const;
    bool HasData() const { return md3 != nullptr; }
    int DataSize() const { return dataSize; }
    int NumMD3Surfaces() const { return static_cast<int>(md3Surfaces.size()); }
    // The surface's name as stored (lower-cased, "_n" suffix cut).
    const char* MD3SurfaceName(int index) const;

private:
    // Where one surface lies in the copy, and its shaders' materials.
    struct md3SurfaceRef_t {
        int64_t start;
        std::vector<const zkMaterial*> materials;
    };

    int dataSize = 0;
    uint8_t* md3 = nullptr;  // the file's first ofsEnd bytes
    int numFrames = 0;
    int ofsFrames = 0;
    std::vector<md3SurfaceRef_t> md3Surfaces;

    void FreeData();
    // False (with the warning) when the copy's layout does not hold together.
    bool CheckAndLoadSurfaces(const char* fileName, int64_t ofsSurfaces, int numSurfaces, int64_t ofsEnd);
    triSurface_t* BuildSurface(const md3SurfaceRef_t& surface, const md3FrameBlend_t& blend) const;
};

#endif
