#ifndef COLLISION_AASFILELOCAL_H
#define COLLISION_AASFILELOCAL_H

// The engine's navigation file: the loader (AASFileLoad.cpp) and the
// queries (AASFileLocal.cpp). The file is untrusted: after reading, every
// cross-reference the queries follow is checked (plane, vertex, edge, face,
// area, node, portal, cluster and feature numbers, index ranges,
// reachability destinations, the tree being a tree), every number the
// queries compute with must be finite, and a file that fails is refused, so
// the queries can keep to the unchecked walks the game module relies on.

#include <unordered_set>

#include "collision/AASFile.h"

class zkLexer;

// Deeper trees load with a warning.
constexpr int AAS_MAX_REPORTED_TREE_DEPTH = 128;
// Segments the trace's explicit stack holds.
constexpr int AAS_TRACE_STACK_SIZE = 127;

class zkAASFileLocal : public zkAASFile {
public:
    zkAASFileLocal();
    ~zkAASFileLocal() override;

    zkVec3 ComputeEdgeMidpoint(int edgeNum) const override;
    zkVec3 ComputeFaceCenter(int faceNum) const override;
    zkVec3 ComputeAreaCenter(int areaNum) const override;
    zkBounds ComputeEdgeBounds(int edgeNum) const override;
    zkBounds ComputeFaceBounds(int faceNum) const override;
    zkBounds ComputeAreaBounds(int areaNum) const override;
    int AreaAtPoint(const zkVec3& origin) const override;
    int ReachableAreaNearPoint(const zkVec3& origin, const zkBounds& searchBounds, int areaFlags,
                               int excludeTravelFlags) const override;
    int ReachableAreaInBounds(const zkBounds& bounds, int areaFlags, int excludeTravelFlags) const override;
    void PushPointIntoArea(int areaNum, zkVec3& point) const override;
    bool Trace(aasTraceResult_t& trace, const zkVec3& start, const zkVec3& end) const override;
    void PrintInfo() const override;

    bool Load(const zkStr& fileName, unsigned int mapFileCRC);
    // -1 when the nodes reachable from node 1 do not form a tree.
    int MaxTreeDepth() const;
    int NumReachabilities() const;

private:
    bool ParseSettings(zkLexer& src);
    bool ParseBoundingBoxes(zkLexer& src);
    bool ParsePlanes(zkLexer& src);
    bool ParseVertices(zkLexer& src);
    bool ParseEdges(zkLexer& src);
    bool ParseIndex(zkLexer& src, zkList<int>& list);
    bool ParseFaces(zkLexer& src);
    bool ParseAreas(zkLexer& src);
    bool ParseReachabilities(zkLexer& src, int areaNum);
    bool ParseNodes(zkLexer& src);
    bool ParsePortals(zkLexer& src);
    bool ParseClusters(zkLexer& src);
    bool ParseFeatureIndex(zkLexer& src);
    bool ParseFeatures(zkLexer& src);
    bool ParseSection(zkLexer& src, const char* keyword);
    // The references every query follows; false, reported, when one is out of range.
    bool ValidateReferences(zkLexer& src) const;
    // Every coordinate, plane and setting a query computes with is finite; false, reported, otherwise.
    bool ValidateValues(zkLexer& src) const;
    void LinkReversedReachabilities();
    void ClearGeometry();
    void FreeReachabilities();
    int AreaTravelFlagsFromContents(int areaNum) const;
    zkVec3 ComputeAreaFloorCenter(int areaNum) const;
    bool IsAcceptable(int areaNum, int areaFlags, int excludeTravelFlags) const;
    int BoundsReachableAreaNum(const zkBounds& bounds, int nodeNum, int areaFlags, int excludeTravelFlags) const;
    zkVec3 EdgeStart(int signedEdge) const;

    // The links made with key/value pairs, so each is freed as what it is
    // whatever the router later writes into its travel type.
    std::unordered_set<aasReachLink_t*> keyValueLinks;
};

class zkAASFileManagerLocal : public zkAASFileManager {
public:
    zkAASFile* LoadFile(const char* fileName, unsigned int mapFileCRC) override;
    void FreeFile(zkAASFile* file) override;
};

#endif
