#ifndef TESTS_GAME_GLASSFIXTURE_H
#define TESTS_GAME_GLASSFIXTURE_H

// Breakable glass in the tiny map: a model manager that finds a square pane
// model (one surface of two triangles) and hands out recording models for
// the panes' own shard models, and helpers to spawn and break panes.

#include <memory>
#include <string>
#include <vector>

#include "game/props/BrittleFracture.h"
#include "game/props/FractureLinks.h"
#include "renderer/geometry/TriSurface.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/anim/AnimDoubles.h"

namespace glasstest {

constexpr unsigned int PINNED_SEED = 12345;

// A square of the given side in the model's x-z plane, x centred on 0, z from 0 up.
class PaneModel : public animtest::SkeletonModel {
public:
    PaneModel(const std::string& modelName, float side, bool withSurface) : SkeletonModel(modelName, {}) {
        const float half = side / 2.0f;
        const zkVec3 corners[4] = {zkVec3(-half, 0, 0), zkVec3(half, 0, 0), zkVec3(half, 0, side),
                                   zkVec3(-half, 0, side)};
        const zkVec2 st[4] = {zkVec2(0, 0), zkVec2(1, 0), zkVec2(1, 1), zkVec2(0, 1)};
        for (int i = 0; i < 4; i++) {
            verts[i] = zkDrawVert{};
            verts[i].xyz = corners[i];
            verts[i].st = st[i];
        }
        tri.numVerts = 4;
        tri.verts = verts;
        tri.numIndexes = 6;
        tri.indexes = indexes;
        surface = renderModelSurface_t{0, nullptr, &tri};
        numSurfaces = withSurface ? 1 : 0;
    }
    int NumSurfaces() const override { return numSurfaces; }
    const renderModelSurface_t* Surface(int index) const override { return index < numSurfaces ? &surface : nullptr; }

private:
    zkDrawVert verts[4];
    int indexes[6] = {0, 1, 2, 0, 2, 3};
    triSurface_t tri{};
    renderModelSurface_t surface{};
    int numSurfaces = 1;
};

// What a pane fills: the names it was emptied under and the surfaces added since.
class ShardModel : public animtest::SkeletonModel {
public:
    struct ownedSurface_t {
        std::vector<zkDrawVert> verts;
        std::vector<int> indexes;
        std::unique_ptr<triSurface_t> tri;
    };

    ShardModel() : SkeletonModel("", {}) {}
    void InitEmpty(const char* modelName) override {
        names.push_back(modelName);
        calls.push_back(std::string("InitEmpty ") + modelName);
        surfaces.clear();
        owned.clear();
    }
    void EmptyBoolHook(bool value) override { calls.push_back(value ? "EmptyBoolHook true" : "EmptyBoolHook false"); }
    triSurface_t* AllocSurfaceTriangles(int numVerts, int numIndexes) const override {
        auto surface = std::make_unique<ownedSurface_t>();
        surface->verts.resize(numVerts);
        surface->indexes.resize(numIndexes);
        surface->tri = std::make_unique<triSurface_t>();
        surface->tri->verts = surface->verts.data();
        surface->tri->indexes = surface->indexes.data();
        triSurface_t* tri = surface->tri.get();
        owned.push_back(std::move(surface));
        return tri;
    }
    void AddSurface(renderModelSurface_t surface) override { surfaces.push_back(surface); }
    int NumSurfaces() const override { return static_cast<int>(surfaces.size()); }
    const renderModelSurface_t* Surface(int index) const override { return &surfaces[index]; }

    std::vector<std::string> names;
    // InitEmpty and EmptyBoolHook in the order the model received them.
    std::vector<std::string> calls;
    std::vector<renderModelSurface_t> surfaces;
    mutable std::vector<std::unique_ptr<ownedSurface_t>> owned;
};

class GlassModels : public animtest::SkeletonModels {
public:
    zkRenderModel* AllocModel() override {
        allocated.push_back(std::make_unique<ShardModel>());
        return allocated.back().get();
    }
    void FreeModel(zkRenderModel* model) override { freed.push_back(model); }

    std::vector<std::unique_ptr<ShardModel>> allocated;
    std::vector<const zkRenderModel*> freed;
};

class GlassTest : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        models.models["models/pane64"] = std::make_unique<PaneModel>("models/pane64", 64.0f, true);
        models.models["models/pane48"] = std::make_unique<PaneModel>("models/pane48", 48.0f, true);
        models.models["models/pane256"] = std::make_unique<PaneModel>("models/pane256", 256.0f, true);
        models.models["models/bare"] = std::make_unique<PaneModel>("models/bare", 64.0f, false);
        savedModels = renderModelManager;
        renderModelManager = &models;
    }
    void TearDown() override {
        GameWorldTest::TearDown();
        renderModelManager = savedModels;
    }

    // A pane at x = 100 across the room, cut with the pinned seed. The room holds no player,
    // so the pane must not fall dormant to think.
    zkBrittleFracture* SpawnPane(std::vector<std::pair<const char*, const char*>> pairs = {},
                                 unsigned int seed = PINNED_SEED) {
        zkDict args;
        args.Set("model", "models/pane64");
        args.Set("origin", "100 32 0");
        args.Set("neverDormant", "1");
        for (const auto& [key, value] : pairs) {
            args.Set(key, value);
        }
        gameLocal.random = seed;
        return static_cast<zkBrittleFracture*>(gameLocal.SpawnEntityType(zkBrittleFracture::Type, &args));
    }

    // The shards' polygons in world space.
    static std::vector<fractureShardPoints_t> WorldPoints(const zkBrittleFracture& pane) {
        std::vector<fractureShardPoints_t> points(pane.GetNumShards());
        for (int i = 0; i < pane.GetNumShards(); i++) {
            const fractureShard_t& shard = pane.GetShard(i);
            for (int k = 0; k < shard.winding.numPoints; k++) {
                points[i].push_back(shard.winding.p[k].ToVec3() * shard.clipModel->GetAxis() +
                                    shard.clipModel->GetOrigin());
            }
        }
        return points;
    }

    static int AttachedShards(const zkBrittleFracture& pane) {
        int attached = 0;
        for (int i = 0; i < pane.GetNumShards(); i++) {
            attached += pane.GetShard(i).dropTime == -1 ? 1 : 0;
        }
        return attached;
    }

public:
    // The shard whose centre lies nearest to the point.
    static int NearestShard(const zkBrittleFracture& pane, const zkVec3& point) {
        int best = -1;
        float bestDist = 0.0f;
        for (int i = 0; i < pane.GetNumShards(); i++) {
            const float dist = (pane.GetShard(i).clipModel->GetOrigin() - point).LengthSqr();
            if (best == -1 || dist < bestDist) {
                best = i;
                bestDist = dist;
            }
        }
        return best;
    }

protected:
    ShardModel& PaneModelOf(const zkBrittleFracture& pane) {
        return *static_cast<ShardModel*>(const_cast<zkBrittleFracture&>(pane).GetRenderEntity()->hModel);
    }

    // Runs frames until the game time has passed the given time.
    void RunUntil(int time) {
        while (gameLocal.time <= time) {
            Frame();
        }
    }

    GlassModels models;
    zkRenderModelManager* savedModels = nullptr;
};

}  // namespace glasstest

#endif
