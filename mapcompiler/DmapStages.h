#ifndef MAPCOMPILER_DMAPSTAGES_H
#define MAPCOMPILER_DMAPSTAGES_H

// The compiler's stages and the geometry helpers they share, in stage
// order. Each group lives in its own source: MapLoad.cpp, Brushes.cpp,
// TriLists.cpp, FaceBsp.cpp, TreePortals.cpp, LeakFlood.cpp, Areas.cpp,
// AreaGroups.cpp, OptimizeGroups.cpp, TJunctions.cpp, ProcWriter.cpp.

#include "mapcompiler/DmapTypes.h"

class zkMaterial;

// Tolerances and limits of the stages.
constexpr float BSP_SIDE_EPSILON = 0.1f;
constexpr float BSP_SPLIT_EPSILON = 0.2f;
constexpr float PORTAL_CLIP_EPSILON = 0.001f;
constexpr float CLIP_EPSILON = 0.1f;
constexpr float BLOCK_SIZE = 1024.0f;
constexpr float MIN_BRUSH_VOLUME = 1.0f;
constexpr int MAX_BUILD_SIDES = 300;
constexpr int MAX_INTER_AREA_PORTALS = 1024;

// --- loading (MapLoad.cpp) ---
bool LoadDMapFile(const char* name);
void FreeCompilerMap();
// The material properties the compiler reads.
bool MaterialIsDiscrete(const zkMaterial* material);
bool MaterialIsDrawn(const zkMaterial* material);
bool MaterialCastsShadows(const zkMaterial* material);
bool MaterialIsAreaPortal(const zkMaterial* material);

// --- brushes (Brushes.cpp) ---
brushPtr AllocBrush(int numSides);
brushPtr CopyBrush(const dmapBrush_t& brush);
bool CreateBrushWindings(dmapBrush_t& brush);
bool BoundBrush(dmapBrush_t& brush);
void SplitBrush(const dmapBrush_t& brush, int planeNum, brushPtr* front, brushPtr* back);
float BrushVolume(const dmapBrush_t& brush);

// --- triangle lists (TriLists.cpp) ---
// Appends b to a.
void MergeTriLists(triList_t& a, triList_t&& b);
float MapTriArea(const dmapTri_t& tri);
zkPlane PlaneForTri(const dmapTri_t& tri);
windingPtr WindingForTri(const dmapTri_t& tri);
triList_t WindingToTriList(const zkWinding& w, const dmapTri_t* source);
void TriVertsFromSource(dmapTri_t& tri, const dmapTri_t& source);

// --- the tree (FaceBsp.cpp, TreePortals.cpp) ---
struct bspFace_t {
    int planeNum = 0;  // always the even member of its pair
    bool portal = false;
    bool checked = false;
    windingPtr winding;
};
using faceList_t = std::vector<bspFace_t>;  // head first

faceList_t BuildStructuralFaceList(const std::vector<dmapPrimitive_t>& primitives);
std::unique_ptr<dmapTree_t> FaceBSP(faceList_t&& faces);
int SelectSplitPlaneNum(const dmapNode_t& node, faceList_t& faces);
void MakeTreePortals(dmapTree_t& tree);
void AddPortalToNodes(dmapPortal_t* portal, dmapNode_t* front, dmapNode_t* back);
void RemovePortalFromNode(dmapPortal_t* portal, dmapNode_t* node);
// Which of the portal's two nodes the node is (0 or 1).
inline int PortalSideOf(const dmapPortal_t* p, const dmapNode_t* node) {
    return p->nodes[0] == node ? 0 : 1;
}

// --- solid leaves and the flood (LeakFlood.cpp) ---
void FilterBrushesIntoTree(dmapEntity_t& entity);
bool FloodEntities(dmapTree_t& tree);
void FillOutside(dmapEntity_t& entity);
void LeakFile(const dmapTree_t& tree);

// --- areas (Areas.cpp) ---
void ClipSidesByTree(dmapEntity_t& entity);
void FloodAreas(dmapEntity_t& entity);
const dmapSide_t* FindSideForPortal(const dmapPortal_t* portal);
int CheckWindingInAreas(const zkWinding* w, const dmapNode_t* node);

// --- area groups (AreaGroups.cpp) ---
void PutPrimitivesInAreas(dmapEntity_t& entity);
void AddTriListToArea(dmapEntity_t& entity, triList_t&& list, int planeNum, int areaNum, const zkVec4 texVec[2]);
triList_t TriListForSide(const dmapSide_t& side, const zkWinding& w);
void TexVecForTri(const dmapTri_t& tri, zkVec4 texVec[2]);
void PrelightEntity(dmapEntity_t& entity);
void CarveGroupsByLight(dmapEntity_t& entity, const dmapLight_t& light);
void ClipTriByLight(const dmapLight_t& light, const dmapTri_t& tri, triList_t& in, triList_t& out);
// The axis and origin of a func_static from its keys.
void EntityAxisAndOrigin(const zkMapEntity& entity, zkMat3& axis, zkVec3& origin);

// --- area group optimisation (OptimizeGroups.cpp) ---
void OptimizeEntity(dmapEntity_t& entity);
void OptimizeAreaGroups(areaGroupList_t& groups);
void OptimizeGroup(areaGroup_t& group);

// --- T-junctions (TJunctions.cpp) ---
void FixAreaGroupsTjunctions(areaGroupList_t& groups);
void FixEntityAreaTjunctions(dmapEntity_t& entity);
void FixGlobalTjunctions(dmapEntity_t& entity);
void FreeTJunctionHash();

// --- the world file (ProcWriter.cpp) ---
void WriteOutputFile();

#endif
