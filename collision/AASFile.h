#ifndef COLLISION_AASFILE_H
#define COLLISION_AASFILE_H

// Navigation files: the space an actor can occupy in one map, as convex
// areas found through a BSP tree and joined by reachabilities. The game
// module reads the members of zkAASFile and of its records directly and
// calls its operations by slot, so member order, field widths and the slot
// order below are shared by both deliverables. The engine only reads these
// files (zkAASFileLocal::Load); zkAASFileManager hands them out.

#include <cstddef>
#include <cstdint>

#include "baselib/containers/Dict.h"
#include "baselib/containers/HashIndex.h"
#include "baselib/containers/List.h"
#include "baselib/geometry/Bounds.h"
#include "baselib/math/Plane.h"
#include "baselib/text/Str.h"

constexpr int MAX_AAS_BOUNDING_BOXES = 4;

// Travel flags an area gets from its contents.
constexpr int AAS_TFL_WATER_AREA = 0x200000;
constexpr int AAS_TFL_AIR_AREA = 0x400000;
constexpr int AAS_AREACONTENTS_WATER = 0x2;
// Area flags that make the floor centre worth a downward trace, and the one that vetoes it.
constexpr int AAS_AREA_FLOOR = 0x40;
constexpr int AAS_AREA_LADDER = 0x80;
constexpr int AAS_AREA_LIQUID = 0x10;
constexpr int AAS_FACE_FLOOR = 0x4;
// travelType of a reachability that carries key/value pairs.
constexpr int AAS_TRAVEL_KEYVALUES = 4096;

struct aasFileParams_t {
    int numBoundingBoxes;                          // 4 bytes
    zkBounds boundingBoxes[MAX_AAS_BOUNDING_BOXES];  // 96 bytes
    bool usePatches;                               // 1 byte
    bool writeBrushMap;                            // 1 byte
    bool playerFlood;                              // 1 byte
    bool reservedFlag0;                            // 1 byte
    bool allowSwimReachabilities;                  // 1 byte
    bool allowFlyReachabilities;                   // 1 byte
    bool reservedFlag1;                            // 1 byte
    bool generateTacticalFeatures;                 // 1 byte
    int reservedInt0;                              // 4 bytes
    zkStr fileExtension;                           // 40 bytes
    zkVec3 gravity;                                // 12 bytes
    zkVec3 gravityDir;                             // 12 bytes
    zkVec3 invGravityDir;                          // 12 bytes
    float gravityValue;                            // 4 bytes
    float maxStepHeight;                           // 4 bytes
    float maxBarrierHeight;                        // 4 bytes
    float maxWaterJumpHeight;                      // 4 bytes
    float maxFallHeight;                           // 4 bytes
    float minFloorCos;                             // 4 bytes
    int tt_barrierJump;                            // 4 bytes
    int tt_startCrouching;                         // 4 bytes
    int tt_waterJump;                              // 4 bytes
    int tt_startWalkOffLedge;                      // 4 bytes
    unsigned char reservedBlock[16];               // 16 bytes
    bool reservedFlag2;                            // 1 byte (+3 padding)

    aasFileParams_t();
};
static_assert(offsetof(aasFileParams_t, boundingBoxes) == 4);
static_assert(offsetof(aasFileParams_t, usePatches) == 100);
static_assert(offsetof(aasFileParams_t, reservedInt0) == 108);
static_assert(offsetof(aasFileParams_t, fileExtension) == 112);
static_assert(offsetof(aasFileParams_t, gravity) == 152);
static_assert(offsetof(aasFileParams_t, gravityValue) == 188);
static_assert(offsetof(aasFileParams_t, minFloorCos) == 208);
static_assert(offsetof(aasFileParams_t, tt_startWalkOffLedge) == 224);
static_assert(offsetof(aasFileParams_t, reservedBlock) == 228);
static_assert(offsetof(aasFileParams_t, reservedFlag2) == 244);
static_assert(sizeof(aasFileParams_t) == 248);

struct aasReachLink_t {
    int travelType;              // 4 bytes: bit 0x1 is the router's "disabled"
    short toAreaNum;             // 2 bytes
    short fromAreaNum;           // 2 bytes
    zkVec3 start;                // 12 bytes
    zkVec3 end;                  // 12 bytes
    int edgeNum;                 // 4 bytes
    unsigned short travelTime;   // 2 bytes
    unsigned char number;        // 1 byte: set by the game's router
    unsigned char disableCount;  // 1 byte: set by the game's router
    aasReachLink_t* next;        // 8 bytes: next link leaving fromAreaNum
    aasReachLink_t* rev_next;    // 8 bytes: next link entering toAreaNum
    uint16_t* areaTravelTimes;   // 8 bytes: set by the game's router
};
static_assert(offsetof(aasReachLink_t, start) == 8);
static_assert(offsetof(aasReachLink_t, travelTime) == 36);
static_assert(offsetof(aasReachLink_t, next) == 40);
static_assert(sizeof(aasReachLink_t) == 64);

// A reachability with key/value pairs (travelType exactly 4096).
struct aasReachLinkKeyValues_t : aasReachLink_t {
    zkDict keyValues;
};

struct aasAreaRecord_t {
    int numFaces;                // 4 bytes
    int firstFace;               // 4 bytes
    zkBounds bounds;             // 24 bytes: derived at load
    zkVec3 center;               // 12 bytes: derived at load
    uint32_t reservedValue;      // 4 bytes
    unsigned short flags;        // 2 bytes
    unsigned short contents;     // 2 bytes
    short cluster;               // 2 bytes: <= 0 is portal -cluster
    short clusterAreaNum;        // 2 bytes
    int travelFlags;             // 4 bytes (+4 padding): derived from contents
    aasReachLink_t* reach;       // 8 bytes: first link leaving
    aasReachLink_t* rev_reach;   // 8 bytes: first link entering
    unsigned short auxValue0;    // 2 bytes
    unsigned short auxValue1;    // 2 bytes (+4 padding)
    void* reservedPointer;       // 8 bytes
};
static_assert(offsetof(aasAreaRecord_t, flags) == 48);
static_assert(offsetof(aasAreaRecord_t, travelFlags) == 56);
static_assert(offsetof(aasAreaRecord_t, reach) == 64);
static_assert(offsetof(aasAreaRecord_t, auxValue0) == 80);
static_assert(sizeof(aasAreaRecord_t) == 96);

struct aasAreaFace_t {
    unsigned short planeNum;  // 2 bytes
    unsigned short flags;     // 2 bytes
    int numEdges;             // 4 bytes
    int firstEdge;            // 4 bytes
    short areas[2];           // 4 bytes
};
static_assert(sizeof(aasAreaFace_t) == 16);

struct aasFaceEdge_t {
    int vertexNum[2];
};
static_assert(sizeof(aasFaceEdge_t) == 8);

struct aasBspNode_t {
    unsigned short planeNum;  // 2 bytes (+2 padding)
    int children[2];          // 8 bytes: > 0 node, < 0 -area, 0 solid
};
static_assert(sizeof(aasBspNode_t) == 12);

struct aasClusterPortal_t {
    short areaNum;
    short clusters[2];
    short clusterAreaNum[2];
};
static_assert(sizeof(aasClusterPortal_t) == 10);

struct aasAreaCluster_t {
    int numAreas;
    int numReachableAreas;
    int numPortals;
    int firstPortal;
};
static_assert(sizeof(aasAreaCluster_t) == 16);

struct aasAreaFeature_t {
    short featureValue0;
    short featureValue1;
    short featureValue2;
    unsigned short featureFlags;
    unsigned char featureByte0;
    unsigned char featureByte1;
    unsigned char featureByte2;
    unsigned char featurePad;  // always zero
};
static_assert(sizeof(aasAreaFeature_t) == 12);

struct aasTraceResult_t {
    int flags;            // in: area flags that stop the trace
    int travelFlags;      // in: area travel flags that stop the trace
    int maxAreas;         // in: room in areas and points
    int getOutOfSolid;    // in: pass solid space before the first area
    float fraction;       // out
    zkVec3 endpos;        // out
    int planeNum;         // out
    int lastAreaNum;      // out
    int blockingAreaNum;  // out
    int numAreas;         // out
    int* areas;           // in: caller's array or null
    zkVec3* points;       // in: caller's array or null
};
static_assert(offsetof(aasTraceResult_t, planeNum) == 32);
static_assert(offsetof(aasTraceResult_t, areas) == 48);
static_assert(sizeof(aasTraceResult_t) == 64);

class zkAASFile {
public:
    virtual ~zkAASFile();                                                                                // 0
    virtual const aasFileParams_t* GetSettings() const { return &settings; }                             // 1
    virtual zkVec3 ComputeEdgeMidpoint(int edgeNum) const = 0;                                           // 2
    virtual zkVec3 ComputeFaceCenter(int faceNum) const = 0;                                             // 3
    virtual zkVec3 ComputeAreaCenter(int areaNum) const = 0;                                             // 4
    virtual zkBounds ComputeEdgeBounds(int edgeNum) const = 0;                                           // 5
    virtual zkBounds ComputeFaceBounds(int faceNum) const = 0;                                           // 6
    virtual zkBounds ComputeAreaBounds(int areaNum) const = 0;                                           // 7
    virtual int AreaAtPoint(const zkVec3& origin) const = 0;                                             // 8
    virtual int ReachableAreaNearPoint(const zkVec3& origin, const zkBounds& searchBounds, int areaFlags,
                                       int excludeTravelFlags) const = 0;                                // 9
    virtual int ReachableAreaInBounds(const zkBounds& bounds, int areaFlags, int excludeTravelFlags) const = 0;  // 10
    virtual void PushPointIntoArea(int areaNum, zkVec3& point) const = 0;                                // 11
    virtual bool Trace(aasTraceResult_t& trace, const zkVec3& start, const zkVec3& end) const = 0;       // 12
    virtual void PrintInfo() const = 0;                                                                  // 13
    virtual void Slot14() {}                                                                             // 14
    virtual int NumFeatureIndexes() const { return featureIndex.Num(); }                                 // 15
    virtual int& FeatureIndex(int i) { return featureIndex[i]; }                                         // 16
    virtual int AddFeatureIndex(int value) { return featureIndex.Append(value); }                        // 17
    virtual int NumFeatures() const { return features.Num(); }                                           // 18
    virtual aasAreaFeature_t& Feature(int i) { return features[i]; }                                     // 19
    virtual int AddFeature(const aasAreaFeature_t& feature) { return features.Append(feature); }         // 20
    virtual void CopySettings(const aasFileParams_t& params);                                            // 21

    zkStr name;
    uint32_t mapFileCRC = 0;
    zkList<zkPlane> planeList;
    zkHashIndex planeHash;
    zkList<zkVec3> vertices;
    zkList<aasFaceEdge_t> edges;
    zkList<int> edgeIndex;
    zkList<aasAreaFace_t> faces;
    zkList<int> faceIndex;
    zkList<aasAreaRecord_t> areas;
    zkList<aasBspNode_t> nodes;
    zkList<aasClusterPortal_t> portals;
    zkList<int> portalIndex;
    zkList<aasAreaCluster_t> clusters;
    zkList<int> featureIndex;
    zkList<aasAreaFeature_t> features;
    aasFileParams_t settings;
};

// The members' offsets are checked by the tests (offsetof does not apply to
// a class with virtual operations); the total is fixed here.
static_assert(sizeof(zkAASFile) == 664);

class zkAASFileManager {
public:
    virtual ~zkAASFileManager() {}                                                       // 0
    // Null when the file cannot be loaded; the loader printed why.
    virtual zkAASFile* LoadFile(const char* fileName, unsigned int mapFileCRC) = 0;     // 1
    // Null is ignored.
    virtual void FreeFile(zkAASFile* file) = 0;                                          // 2
};

extern zkAASFileManager* AASFileManager;

#endif
