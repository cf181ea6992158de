#ifndef RENDERER_MODEL_MODELLIQUID_H
#define RENDERER_MODEL_MODELLIQUID_H

// A rectangular water surface: a grid in the model's X-Y plane whose heights
// follow a damped wave simulation on a fixed time step, disturbed by random
// drops and by objects pressing it down. Its parameters come from a small
// ".liquid" text file; every view asks for a snapshot at its own time.
// The file is untrusted: the grid is bounded (a warning and the default
// model past it), times are clamped to a range where their sums stay ints,
// and a drop's radius may be any int without the loops leaving the grid.

#include <cstdint>
#include <vector>

#include "baselib/math/DrawVert.h"
#include "renderer/model/RenderModel.h"

struct deformSetup_t;

class zkRenderModelLiquid : public zkRenderModelStatic {
public:
    static constexpr int MAX_STEPS_PER_SNAPSHOT = 5;

    zkRenderModelLiquid();
    ~zkRenderModelLiquid() override;

    void InitFromFile(const char* fileName) override;
    void Reset() override;
    dynamicModelKind_t IsDynamicModel() const override { return DM_CONTINUOUS; }
    void DisplaceSurfaceUnderBounds(const zkBounds& bounds, float displacement) override;
    zkRenderModel* InstantiateDynamicModel(const renderEntity_t* entity, const renderViewDef_t* view,
                                           zkRenderModel* cachedModel) override;

    // One simulation step (public for tests).
    void Update();

    int VertsX() const { return verts_x; }
    int VertsY() const { return verts_y; }
    float ScaleX() const { return scale_x; }
    float ScaleY() const { return scale_y; }
    int LiquidType() const { return liquid_type; }
    int UpdateRate() const { return update_rate; }
    int DropDelay() const { return static_cast<int>(drop_delay); }
    int Time() const { return time; }
    const zkMaterial* Shader() const { return shader; }
    bool Loaded() const { return deformInfo != nullptr; }
    // The newest height of vertex (x, y).
    float Height(int x, int y) const { return page1[y * verts_x + x]; }

private:
    bool ParseFile(const char* fileName);
    void BuildGrid();
    void DropGrid();
    void FreeDeformInfo();
    int NextRandom(int below);
    int64_t RandomDropCoordinate(int vertexCount);
    void AddDrop(int64_t x, int64_t y, float* page);
    void WaveStep();
    void SetTemplateHeights(float lerp);
    triSurface_t* BuildGeometry(float lerp);

    int verts_x = 32;
    int verts_y = 32;
    float scale_x = 256.0f;
    float scale_y = 256.0f;
    int time = 0;
    int liquid_type = 0;
    int update_rate = 33;
    int seed = 0;
    int randomState = 0;
    const zkMaterial* shader = nullptr;
    deformSetup_t* deformInfo = nullptr;
    float density = 0.97f;
    float drop_height = 4.0f;
    int drop_radius = 4;
    float drop_delay = 1000.0f;
    std::vector<float> heights;
    float* page1 = nullptr;
    float* page2 = nullptr;
    std::vector<zkDrawVert> verts;
    std::vector<int> indexes;
    int nextDropTime = 0;
};

#endif
