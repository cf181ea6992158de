#ifndef GAME_STANDINS_RENDERWORLD_H
#define GAME_STANDINS_RENDERWORLD_H

// Stand-in for the render world's interface and records until the
// renderer's own land: only the operations the game object calls, under
// their own names, and the few record fields it fills. The engine hands
// the game no render world yet, so the only implementations are the
// tests' worlds; the renderer's header replaces this one unchanged for
// the game's callers.

#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"

class zkMapFile;

// What the game asks the renderer to draw for one entity.
struct renderEntity_t {
    const void* hModel = nullptr;   // the model, null when none
    int entityNum = 0;              // the first field after the model: the owning entity's number
    zkVec3 origin;
    zkMat3 axis;
};

// One view of the world: where from and how wide.
struct renderView_t {
    zkVec3 vieworg;
    zkMat3 viewaxis;
    float fov_x = 0.0f;
    float fov_y = 0.0f;
    int time = 0;
};

class zkRenderWorld {
public:
    virtual ~zkRenderWorld() = default;
    virtual int NumAreas() const = 0;
    // -1 outside every area.
    virtual int PointInArea(const zkVec3& point) const = 0;
    virtual bool AreAreasConnected(int areaA, int areaB, int portalConnection) = 0;
    virtual void DebugClearLines(int time) = 0;
    virtual void DebugClearPolygons(int time) = 0;
    virtual void GameMapLoaded(const zkMapFile* mapFile) = 0;
    virtual void GameMapReady() = 0;
    virtual void GameMapShutdown() = 0;
    virtual void SetPrimaryRenderView(const renderView_t* view) = 0;
    virtual void RenderScene(const renderView_t* view) = 0;
    virtual int AddEntityDef(const renderEntity_t* entity) = 0;
    virtual void SetPortalState(int portal, int blockingBits) = 0;
};

#endif
