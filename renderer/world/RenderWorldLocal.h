#ifndef RENDERER_WORLD_RENDERWORLDLOCAL_H
#define RENDERER_WORLD_RENDERWORLDLOCAL_H

// The engine's render world. Definitions live in three handle-indexed lists
// (an empty entry is a free handle, the lowest free one is reused so the
// lists stay dense); the map's areas, portals and tree come from the world
// file; area links come from a block allocator so linking never touches the
// heap. Everything runs on the main thread.

#include <deque>
#include <vector>

#include "baselib/containers/List.h"
#include "baselib/memory/BlockAlloc.h"
#include "baselib/text/Str.h"
#include "renderer/RenderWorld.h"
#include "renderer/frontend/Interaction.h"
#include "renderer/world/RenderDefinitions.h"
#include "renderer/world/RenderDemoReader.h"
#include "baselib/math/JointTransform.h"
#include "renderer/world/WorldAreas.h"

class zkFixedWinding;
class zkLexer;
class zkRenderModel;
struct frameView_t;

constexpr int DEFINITION_LIST_GRANULARITY = 16;
constexpr int AREA_LINK_BLOCK = 1024;
constexpr int AREA_LIST_BLOCK = 1024;
// Spare rows and columns of the interaction table for definitions added after load.
constexpr int INTERACTION_TABLE_SPARE = 100;
// The file system's time stamp of a missing file.
constexpr unsigned long long WORLD_FILE_MISSING_TIME = 0xFFFFFFFFull;

// The view's and the lights' floods through portals: a portal more than
// this far behind the flood origin faces away from it, and closer to a
// portal than the standing distance the flood passes it without narrowing.
constexpr float PORTAL_BEHIND_EPSILON = 0.1f;
constexpr float PORTAL_STANDING_DISTANCE = 1.0f;

// Whether the side was crossed by the entry or any entry it came from.
bool R_PortalInStack(const areaPortal_t* portal, const portalFlowStack_t* stack);
// The plane through the flood origin and one polygon edge; false for an
// edge too short (or too much in line with the origin) to give one.
bool R_PortalEdgePlane(const zkVec3& origin, const zkVec3& from, const zkVec3& to, zkPlane& plane);
// Passes from's clip planes on unchanged to an entry crossed without narrowing.
void R_CopyClipPlanes(const portalFlowStack_t& from, portalFlowStack_t& to);
// Clips the winding to the inside of the entry's clip planes; false once nothing is left.
bool R_ClipToFlowPlanes(zkFixedWinding& winding, const portalFlowStack_t& entry);
// The entry's clip planes through origin and each edge of the clipped portal.
void R_SetEdgePlanes(const zkVec3& origin, const zkFixedWinding& clipped, portalFlowStack_t& entry);
// Whether the flood's current path already entered the area with the same
// clip planes (and, withRect, the same rectangle). Entering it again would
// reach nothing new, the path then having crossed more sides: a viewer or
// light standing in many coincident portals would otherwise go back and
// forth through them along every order of the sides.
bool R_FloodPathEntered(const std::deque<portalFloodFrame_t>& path, int area, const portalFlowStack_t& entry,
                        bool withRect);

class zkRenderWorldLocal : public zkRenderWorld {
public:
    zkRenderWorldLocal();
    ~zkRenderWorldLocal() override;

    bool InitFromMap(const char* mapName) override;
    int AddEntityDef(const renderEntity_t* ent) override;
    void UpdateEntityDef(int handle, const renderEntity_t* ent) override;
    void FreeEntityDef(int handle) override;
    const renderEntity_t* GetRenderEntity(int handle) const override;
    int AddLightDef(const renderLightParms_t* light) override;
    void UpdateLightDef(int handle, const renderLightParms_t* light) override;
    void FreeLightDef(int handle) override;
    const renderLightParms_t* GetRenderLight(int handle) const override;
    void EmptyHook10() override {}
    void EmptyHook11() override {}
    int AddEffectDef(const renderEffect_t* effect, int timeMs) override;
    bool UpdateEffectDef(int handle, const renderEffect_t* effect, int timeMs) override;
    void StopEffectDef(int handle, bool immediately) override;
    xjRenderEffect* GetEffectDef(int handle) const override;
    void FreeEffectDef(int handle) override;
    bool EffectQuery3(void* first, void* second, void* third) override;
    void EmptyHook18() override {}
    void EmptyHook19() override {}
    void FreeDefs() override;
    void EmptyHook21() override {}
    void GenerateAllInteractions() override;
    void ProjectDecalOntoWorld(const zkFixedWinding& winding, const zkVec3& projectionOrigin, bool parallel,
                               float fadeDepth, const zkMaterial* material, int startTime) override;
    void ProjectDecal(int entityHandle, const zkFixedWinding& winding, const zkVec3& projectionOrigin, bool parallel,
                      float fadeDepth, const zkMaterial* material, int startTime) override;
    void ProjectOverlay(int entityHandle, const zkPlane localTextureAxis[2], const zkMaterial* material) override;
    void RemoveDecals(int entityHandle) override;
    void SetPrimaryRenderView(const renderViewParms_t* view) override;
    void RenderScene(const renderViewParms_t* view) override;
    int NumPortals() const override { return numInterAreaPortals; }
    int FindPortal(const zkBounds& bounds) const override;
    void SetPortalState(int portal, int blockBits) override;
    int GetPortalState(int portal) override;
    bool AreAreasConnected(int area1, int area2, int connection) override;
    int NumAreas() const override { return numPortalAreas; }
    int PointInArea(const zkVec3& point) const override;
    int BoundsInAreas(const zkBounds& bounds, int* areas, int maxAreas) const override;
    int NumPortalsInArea(int areaNum) override;
    areaExit_t GetPortal(int areaNum, int portalNum) override;
    guiHit_t GuiTrace(int entityHandle, const zkVec3& start, const zkVec3& end, int guiMask) const override;
    guiHit_t GuiTraceCompat(int entityHandle, zkVec3 start, zkVec3 end, int guiMask) const override;
    bool ModelTrace(modelTraceResult_t& trace, int entityHandle, const zkVec3& start, const zkVec3& end,
                    float radius) const override;
    bool Trace(modelTraceResult_t& trace, const zkVec3& start, const zkVec3& end, float radius, bool skipDynamic,
               bool skipPlayer) const override;
    bool FastWorldTrace(modelTraceResult_t& trace, const zkVec3& start, const zkVec3& end) const override;
    void StartWritingDemo(zkDemoFile* demo) override;
    void EmptyHook60() override {}
    void RegenerateWorld() override;
    // Debug drawing: shapes become entries of the back end's debug queues.
    void DebugClearAll(int time, int unused) override;
    void DebugClearLines(int time) override;
    void DebugClearPolygons(int time) override;
    void DebugLine(const zkVec4& colour, const zkVec3& start, const zkVec3& end, const int lifetime,
                   const bool depthTest) override;
    void DebugArrow(const zkVec4& colour, const zkVec3& start, const zkVec3& end, int size,
                    const int lifetime) override;
    void DebugWinding(const zkVec4& colour, const zkWinding& winding, const zkVec3& origin, const zkMat3& axis,
                      const int lifetime, const bool depthTest) override;
    void DebugCircle(const zkVec4& colour, const zkVec3& origin, const zkVec3& dir, const float radius,
                     const int numSteps, const int lifetime, const bool depthTest) override;
    void DebugSphere(const zkVec4& colour, const zkSphere& sphere, const int lifetime, bool depthTest) override;
    void DebugBounds(const zkVec4& colour, const zkBounds& bounds, const zkVec3& origin, const int lifetime) override;
    void EmptyHook71() override {}
    void DebugBox(const zkVec4& colour, const zkBox& box, const int lifetime) override;
    void DebugFrustum(const zkVec4& colour, const zkFrustum& frustum, const bool showFromOrigin,
                      const int lifetime) override;
    void DebugCone(const zkVec4& colour, const zkVec3& apex, const zkVec3& dir, float radius1, float radius2,
                   const int lifetime) override;
    void DebugAxis(const zkVec3& origin, const zkMat3& axis) override;
    void DebugPolygon(const zkVec4& colour, const zkWinding& winding, const int lifeTime,
                      const bool depthTest) override;
    void DebugText(const char* text, const zkVec3& origin, float scale, const zkVec4& colour, const zkMat3& viewAxis,
                   const int align, const int lifetime, bool depthTest) override;
    void EmitParticleSystemHook(const zkDeclParticle*, int, float, const zkVec3&, const zkMat3&) override {}
    // Render-demo playback: applies one decoded record (a definition, its
    // deletion, a portal state or the frame's 2D batch) as the recording
    // world had it.
    void ApplyDemoRecord(const renderDemoRecord_t& record);
    // Only in the local world, after the interface's slots.
    virtual bool AreaHasFlaggedEntity(int areaNum);
    // Nothing for cleared bounds (min x above max x).
    virtual void DebugAxisAlignedBounds(const zkVec4& colour, const zkBounds& bounds, const zkVec3& origin,
                                        const int lifetime);
    // The rectangle in the plane just beyond the view's near clip distance.
    virtual void DebugScreenRect(const zkVec4& colour, const zkPixelRect& rect, const frameView_t* view,
                                 const int lifetime);

    // --- world file ---
    void FreeWorld();
    // The one-area world every point lies in.
    void ClearWorld();
    void ResetPortalStates();
    void CreateAreaModelEntities();

    // --- areas and portals ---
    void AddEntityRefToArea(zkRenderEntityLocal* def, int areaNum);
    void LinkLightToArea(zkRenderLightLocal* light, int areaNum);
    // Links the definition into every area the hull of the points reaches;
    // the caller bumps the render system's view serial first.
    void PushPointsIntoAreaTree(zkRenderEntityLocal* def, zkRenderLightLocal* light, int numPoints,
                                const zkVec3* points);
    // Links a light into the areas it reaches through portals (closed ones too).
    void FloodLightAreas(zkRenderLightLocal* light);
    int ComputeCommonChildrenArea(int nodeNum);
    void FreeAreaLink(areaLink_t* link);
    // Extends the list with the areas the frustum reaches through portals
    // (open or closed) from the areas already in it; new nodes go in front
    // and come from the world's area-list allocator (FreeAreaList returns them).
    areaListNode_t* CollectFrustumAreas(const zkFrustum& frustum, areaListNode_t* list);
    void FreeAreaList(areaListNode_t* list);

    // --- definitions ---
    // Lowest empty handle, or a new entry at the end; drops the interaction
    // table when an appended handle falls outside it.
    int TakeEntityHandle();
    int TakeLightHandle();
    void FreeInteractionTable();
    // Drops the interaction table when the entity (or light) handle lies outside it.
    void DropInteractionTableBeyond(int handle, bool light);
    // Once-per-run messages; tests reset them.
    static void ResetOnceWarnings();

    // --- demo records (while writeDemo is set) ---
    void WriteDemoDelete(int command, int handle);
    void WriteDemoPortalState(int portal, int blockBits);
    void WriteDemoWorldLoad();
    // An update record of the definition's stored record; marks it written.
    void WriteDemoEntity(zkRenderEntityLocal* def);
    void WriteDemoLight(zkRenderLightLocal* light);
    // Update records of the view's visible definitions not written since their last change.
    void WriteViewDefinitions(const frameView_t* view);
    void WriteDemoRenderView(const renderViewParms_t* view);

    zkStr loadedMapName;
    unsigned long long worldFileTime;
    areaTreeNode_t* areaTree;
    int numAreaNodes;
    worldArea_t* worldAreas;
    int numPortalAreas;
    int floodCounter;
    zkPixelRect* areaViewRects;
    portalPair_t* portalPairs;
    int numInterAreaPortals;
    zkList<zkRenderModel*> worldModels;
    zkList<zkRenderEntityLocal*> entityDefs;
    zkList<zkRenderLightLocal*> lightDefs;
    zkList<xjRenderEffectLocal*> effectDefSlots;
    zkBlockAlloc<areaLink_t, AREA_LINK_BLOCK> areaLinkAllocator;
    zkBlockAlloc<areaListNode_t, AREA_LIST_BLOCK> areaListAllocator;
    zkBlockAlloc<zkInteraction, INTERACTION_BLOCK> interactionAllocator;
    zkInteraction** interactionTable;
    int interactionTableWidth;
    int interactionTableRows;
    bool allInteractionsGenerated;
    zkDemoFile* writeDemo;                 // not owned; set while a render demo is written
    // The joints of entities replayed from a render demo, by handle: the
    // definitions point into them until the next update of the handle.
    std::vector<std::vector<zkJointMat>> demoJoints;
    // Every entry below a hint is taken (see TakeEntityHandle).
    int entityHandleHint = 0;
    int lightHandleHint = 0;
    int effectHandleHint = 0;

private:
    bool ReadProcHeader(zkLexer& src, const char* fileName);
    void ParseProcFile(zkLexer& src);
    zkRenderModel* AllocWorldModel(zkLexer& src, const char* name);
    void ParseModel(zkLexer& src);
    void ParseShadowModel(zkLexer& src);
    void ParseInterAreaPortals(zkLexer& src);
    portalPair_t ParsePortal(zkLexer& src, int numAreas);
    // World models read so far whose names start with "_area".
    int AreaModelsRead() const;
    void ParseNodes(zkLexer& src);
    void CheckAreaLeaves(zkLexer& src) const;
    void MakeSingleNodeTree();
    bool RetainLoadedMap();
    void FreePortalSides(portalPair_t& pair);
    void FreeAreas();
    void FreeWorldModels();
    void FloodConnection(int areaNum, int attribute);
    void PushPointsIntoNode(int nodeNum, zkRenderEntityLocal* def, zkRenderLightLocal* light, int numPoints,
                            const zkVec3* points, const zkVec3& centre, float radius);
    void LinkToArea(int areaNum, zkRenderEntityLocal* def, zkRenderLightLocal* light);
    void BoundsInAreasNode(int nodeNum, const zkBounds& bounds, int* areas, int& numAreas, int maxAreas) const;
    // CollectFrustumAreas' walk from one area of the caller's list.
    areaListNode_t* CollectFrustumAreasFrom(const zkFrustum& frustum, int startArea, areaListNode_t* list,
                                            std::vector<bool>& listed);
    void FreeEffect(int handle);
    // Render-demo playback (RenderDemoPlayback.cpp).
    void ApplyDemoEntity(int handle, const demoEntityRecord_t& record);
    void ApplyDemoLight(int handle, const demoLightRecord_t& record);
};

#endif
