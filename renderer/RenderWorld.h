/*
 * Declares the abstract render world and the small records its queries return. A client adds
 * entity, light and effect definitions, keeps the handles it gets back and passes them to the
 * update, free and trace calls; portals have handles of their own, and areas go by number. Scenes
 * are drawn by passing a view to RenderScene, while the traces are const and report through a
 * result record. Pure slots must be implemented by the derived world; the others have a default
 * that does nothing, returns a fixed value or forwards to another slot.
 */
#ifndef RENDERER_RENDERWORLD_H
#define RENDERER_RENDERWORLD_H

// The render world's interface: one compiled map's areas and portals plus the
// entity, light and effect definitions a client places in it by handle. The
// game module calls it by table slot, so the order below is part of the
// contract between the two deliverables, the empty hooks included (slot
// numbers in the comments; the destructor is slot 0). The header stays lean:
// the game module includes it, so it names engine types only by declaration.

#include "renderer/RenderWorldRecords.h"

// These types appear below only through pointers and references. Code that builds one, as the
// default DebugBounds does with a zkBox, must include its header itself.
class zkWinding;
class zkFixedWinding;
class zkBox;
class zkFrustum;
class zkSphere;
class zkPlane;
class zkVec4;
class zkDemoFile;
class xjDeclMatType;
class zkDeclParticle;
class xjRenderEffect;

// Handles of the render world's definitions are indexes into its lists; the
// highest handle a client may use.
constexpr int MAX_RENDER_HANDLE = 10000;

// Blocking bits of a portal; each blocks one connection attribute.
constexpr int PS_BLOCK_VIEW = 1;          // stops the view flood and attribute 0
// Attribute n has the value 1 << n, so bits combine: view and sound together are 1 + 8 = 9.
// AreAreasConnected takes the bit, not the attribute number, so air is asked for with 4, not 2.
constexpr int PS_BLOCK_LOCATION = 2;      // attribute 1
constexpr int PS_BLOCK_AIR = 4;           // attribute 2
constexpr int PS_BLOCK_SOUND = 8;         // attribute 3
// Must agree with the bits above: four attributes give masks from 0, nothing blocked, to 15,
// everything blocked.
constexpr int NUM_PORTAL_ATTRIBUTES = 4;

// How a debug text sits on its origin.
constexpr int DEBUG_TEXT_ALIGN_LEFT = 0;
// The default of DebugText.
constexpr int DEBUG_TEXT_ALIGN_CENTRE = 1;
constexpr int DEBUG_TEXT_ALIGN_RIGHT = 2;

// One side of a portal as GetPortal returns it.
struct areaExit_t {
    // The order depends on the question: the same portal asked about from its other side has the
    // two areas swapped.
    int areas[2];                 // 8: the area asked about, then the area the portal leads to
    const zkWinding* polygon;     // 8: the side's polygon, wound as seen from areas[0]
    int blockBits;                // 4
    // Counting from 1 leaves 0 free to mean no portal, as in FindPortal. The first pair has handle
    // 1.
    int portalHandle;             // 4: the pair's index + 1
};
// Both sides of the interface exchange this record by value, so its size is fixed at compile time:
// 8 + 8 + 4 + 4 bytes, which assumes 8-byte pointers.
static_assert(sizeof(areaExit_t) == 24);

// Returned by value. Test guiNumber against 0 to tell a hit from a miss, since the other fields
// are filled in either case.
struct guiHit_t {
    float x, y;                   // 8: hit position in the surface's texture axes, -1 when missed
    float fraction;               // 4: 1 when missed
    // The range matches MAX_RENDERENTITY_GUI, the three gui slots of an entity.
    int guiNumber;                // 4: 1-3, 0 when missed
};

// Filled in by the trace methods through a reference. The caller owns the record, but its pointers
// refer to objects owned elsewhere. Client and world must agree on the field order, as no size
// check guards this record.
struct modelTraceResult_t {
    float fraction;                         // 4: 1 when nothing was hit
    zkVec3 point;                           // 12
    zkVec3 normal;                          // 12
    // May be null even when the trace reports a hit, so check it before use, as ReloadSurface_f
    // does.
    const zkMaterial* material;             // 8
    const renderEntity_t* entity;           // 8: the hit definition's stored record
    int joint;                              // 4
    const xjDeclMatType* materialType;      // 8
};

// A virtual method inserted, removed or moved shifts every slot after it, and a client built
// against the old order would then call the wrong method. Changing a signature breaks the contract
// just as much, even when the order stays.
class zkRenderWorld {
public:
    virtual ~zkRenderWorld() = default;                                                                // 0

    // Loads "<map>.proc"; an empty or null name gives the empty world.
    virtual bool InitFromMap(const char* mapName) = 0;                                                 // 1
    // Clear the record to zero before filling it, because later updates are compared with the
    // stored copy byte by byte, padding included. The model may be null only if modelCallback is
    // set.
    virtual int AddEntityDef(const renderEntity_t* ent) = 0;                                           // 2
    // A record equal to the stored one counts as unchanged, unless its alwaysUpdate is set.
    virtual void UpdateEntityDef(int handle, const renderEntity_t* ent) = 0;                           // 3
    virtual void FreeEntityDef(int handle) = 0;                                                        // 4
    // Gives the world's stored copy, not the record the client passed in, so later edits to the
    // client's own record do not show here until an update.
    virtual const renderEntity_t* GetRenderEntity(int handle) const = 0;                               // 5
    virtual int AddLightDef(const renderLightParms_t* light) = 0;                                      // 6
    virtual void UpdateLightDef(int handle, const renderLightParms_t* light) = 0;                      // 7
    virtual void FreeLightDef(int handle) = 0;                                                         // 8
    virtual const renderLightParms_t* GetRenderLight(int handle) const = 0;                            // 9
    virtual void EmptyHook10() = 0;                                                                    // 10
    virtual void EmptyHook11() = 0;                                                                    // 11
    // timeMs becomes the start time when the record's startSeconds is not above 0.
    virtual int AddEffectDef(const renderEffect_t* effect, int timeMs) = 0;                            // 12
    // True when the effect has finished (or the handle holds none).
    virtual bool UpdateEffectDef(int handle, const renderEffect_t* effect, int timeMs) = 0;            // 13
    virtual void StopEffectDef(int handle, bool immediately) = 0;                                      // 14
    virtual xjRenderEffect* GetEffectDef(int handle) const = 0;                                         // 15
    virtual void FreeEffectDef(int handle) = 0;                                                        // 16
    virtual bool EffectQuery3(void* first, void* second, void* third) = 0;                             // 17
    virtual void EmptyHook18() = 0;                                                                    // 18
    virtual void EmptyHook19() = 0;                                                                    // 19
    virtual void FreeDefs() = 0;                                                                       // 20
    virtual void EmptyHook21() = 0;                                                                    // 21
    virtual void GenerateAllInteractions() = 0;                                                        // 22
    virtual void ProjectDecalOntoWorld(const zkFixedWinding& winding, const zkVec3& projectionOrigin,
                                       bool parallel, float fadeDepth, const zkMaterial* material,
                                       int startTime) = 0;                                             // 23
    virtual void ProjectDecal(int entityHandle, const zkFixedWinding& winding, const zkVec3& projectionOrigin,
                              bool parallel, float fadeDepth, const zkMaterial* material, int startTime) = 0;  // 24
    virtual void ProjectOverlay(int entityHandle, const zkPlane localTextureAxis[2],
                                const zkMaterial* material) = 0;                                       // 25
    virtual void RemoveDecals(int entityHandle) = 0;                                                   // 26
    virtual void SetPrimaryRenderView(const renderViewParms_t* view) = 0;                              // 27
    // Belongs between the render system's BeginFrame and EndFrame, as R_MeasureFps calls it. Both
    // field-of-view angles of the view must be above 0.
    virtual void RenderScene(const renderViewParms_t* view) = 0;                                       // 28
    // From here to slot 42 every slot has a body, so a derived world may leave them alone. Unnamed
    // parameters are ignored by these defaults.
    virtual bool DefaultTrueQuery29() { return true; }                                                 // 29
    // 0 is also what FindPortal returns when it finds no portal.
    virtual int FindGamePortal(const char*) { return 0; }                                              // 30
    virtual void GameMapLoaded(const char*) {}                                                         // 31
    virtual void ShowGamePortals(int, const zkMat3&) {}                                                // 32
    virtual zkVec3 GetDefaultVector() { return zkVec3(0.0f, 0.0f, 0.0f); }                             // 33
    virtual zkVec3 GetDefaultVector2() { return zkVec3(0.0f, 0.0f, 0.0f); }                            // 34
    // Forwards to slot 51, so a world that implements NumPortalsInArea answers both.
    virtual int CountAreaPortals(int areaNum) { return NumPortalsInArea(areaNum); }                    // 35
    virtual void GameMapReady() {}                                                                     // 36
    virtual void GameMapShutdown() {}                                                                  // 37
    virtual void EmptyHook38() {}                                                                      // 38
    virtual bool DefaultTrueQuery39() { return true; }                                                 // 39
    virtual int DefaultZeroVector40() { return 0; }                                                    // 40
    virtual int DefaultZeroVector41() { return 0; }                                                    // 41
    virtual void ShowValidSoundAreas(const zkVec3&, const zkMat3&) {}                                  // 42
    virtual int NumPortals() const = 0;                                                                // 43
    // Handle (from 1) of the first portal whose polygon bounds touch the box; 0 when none.
    virtual int FindPortal(const zkBounds& bounds) const = 0;                                          // 44
    // Takes a portal handle, counted from 1, and a mask of PS_BLOCK bits: 0 blocks nothing, and 5
    // blocks view and air.
    virtual void SetPortalState(int portal, int blockBits) = 0;                                        // 45
    virtual int GetPortalState(int portal) = 0;                                                        // 46
    // `connection` is one blocking bit (PS_BLOCK_*).
    virtual bool AreAreasConnected(int area1, int area2, int connection) = 0;                          // 47
    virtual int NumAreas() const = 0;                                                                  // 48
    // -1 outside every area.
    virtual int PointInArea(const zkVec3& point) const = 0;                                            // 49
    // The caller supplies the array, which needs room for maxAreas numbers.
    virtual int BoundsInAreas(const zkBounds& bounds, int* areas, int maxAreas) const = 0;             // 50
    virtual int NumPortalsInArea(int areaNum) = 0;                                                     // 51
    // portalNum picks one of the portals that NumPortalsInArea counts for this area; it is not a
    // handle. The handle to pass to SetPortalState comes back in the result's portalHandle.
    virtual areaExit_t GetPortal(int areaNum, int portalNum) = 0;                                      // 52
    virtual bool QueryPortalFlag() { return false; }                                                   // 53
    // The default passes everything on to slot 55, so implementing that one serves both.
    virtual guiHit_t GuiTrace(int entityHandle, const zkVec3& start, const zkVec3& end, int guiMask) const;  // 54
    // Takes the two points by value where slot 54 takes references. Callers pass the arguments
    // differently for the two, so neither signature can stand in for the other.
    virtual guiHit_t GuiTraceCompat(int entityHandle, zkVec3 start, zkVec3 end, int guiMask) const = 0;  // 55
    // Tests the one entity named by the handle, whereas Trace takes no handle.
    virtual bool ModelTrace(modelTraceResult_t& trace, int entityHandle, const zkVec3& start, const zkVec3& end,
                            float radius) const = 0;                                                   // 56
    // Default arguments are filled in where the call is compiled, so a changed default reaches a
    // client only once it is rebuilt. With the defaults dynamic models are skipped and the player
    // is not; ReloadSurface_f passes false for both.
    virtual bool Trace(modelTraceResult_t& trace, const zkVec3& start, const zkVec3& end, float radius,
                       bool skipDynamic = true, bool skipPlayer = false) const = 0;                    // 57
    virtual bool FastWorldTrace(modelTraceResult_t& trace, const zkVec3& start, const zkVec3& end) const = 0;  // 58
    virtual void StartWritingDemo(zkDemoFile* demo) = 0;                                               // 59
    virtual void EmptyHook60() = 0;                                                                    // 60
    virtual void RegenerateWorld() = 0;                                                                // 61
    // The second argument exists for the slot's signature; the default of slot 63 passes 0.
    virtual void DebugClearAll(int time, int unused) = 0;                                              // 62
    // Clears whatever DebugClearAll clears, not just lines. Slot 64 does nothing by default, so a
    // client calling both still clears once.
    virtual void DebugClearLines(int time) { DebugClearAll(time, 0); }                                 // 63
    virtual void DebugClearPolygons(int) {}                                                            // 64
    // Draws nothing unless a derived world overrides it, unlike the pure debug shapes that follow.
    virtual void DebugLine(const zkVec4&, const zkVec3&, const zkVec3&, const int = 0, const bool = false) {}  // 65
    virtual void DebugArrow(const zkVec4& colour, const zkVec3& start, const zkVec3& end, int size,
                            const int lifetime = 0) = 0;                                               // 66
    virtual void DebugWinding(const zkVec4& colour, const zkWinding& winding, const zkVec3& origin,
                              const zkMat3& axis, const int lifetime = 0, const bool depthTest = false) = 0;  // 67
    virtual void DebugCircle(const zkVec4& colour, const zkVec3& origin, const zkVec3& dir, const float radius,
                             const int numSteps, const int lifetime = 0, const bool depthTest = false) = 0;  // 68
    virtual void DebugSphere(const zkVec4& colour, const zkSphere& sphere, const int lifetime = 0,
                             bool depthTest = false) = 0;                                              // 69
    // The default turns the bounds, shifted by origin, into an unrotated box and hands it to
    // DebugBox, so a world that implements slot 72 gets this shape as well.
    virtual void DebugBounds(const zkVec4& colour, const zkBounds& bounds, const zkVec3& origin = zkVec3(0, 0, 0),
                             const int lifetime = 0);                                                  // 70
    virtual void EmptyHook71() = 0;                                                                    // 71
    virtual void DebugBox(const zkVec4& colour, const zkBox& box, const int lifetime = 0) = 0;         // 72
    virtual void DebugFrustum(const zkVec4& colour, const zkFrustum& frustum, const bool showFromOrigin = false,
                              const int lifetime = 0) = 0;                                             // 73
    virtual void DebugCone(const zkVec4& colour, const zkVec3& apex, const zkVec3& dir, float radius1,
                           float radius2, const int lifetime = 0) = 0;                                 // 74
    virtual void DebugAxis(const zkVec3& origin, const zkMat3& axis) = 0;                              // 75
    virtual void DebugPolygon(const zkVec4& colour, const zkWinding& winding, const int lifeTime = 0,
                              const bool depthTest = false) = 0;                                       // 76
    // align takes one of the DEBUG_TEXT_ALIGN values.
    virtual void DebugText(const char* text, const zkVec3& origin, float scale, const zkVec4& colour,
                           const zkMat3& viewAxis, const int align = DEBUG_TEXT_ALIGN_CENTRE,
                           const int lifetime = 0, bool depthTest = false) = 0;                        // 77
    // The last slot. A new method goes after it, where it leaves the numbers of all existing slots
    // unchanged.
    virtual void EmitParticleSystemHook(const zkDeclParticle* particle, int msSinceStart, float diversity,
                                        const zkVec3& origin, const zkMat3& axis) = 0;                 // 78
};

#endif
