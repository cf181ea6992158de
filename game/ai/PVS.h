#ifndef GAME_AI_PVS_H
#define GAME_AI_PVS_H

// The potentially visible set: which render-world areas can possibly be
// seen from each area, computed once per map from the portal geometry
// alone (portals are flooded through "passages", the space two portals in
// a row leave visible between their separating planes). At run time the
// game sets up the PVS of one or more areas, optionally restricted to the
// areas connected through portals open now, in one of 8 slots; a handle
// names a slot and carries a check value, so a handle kept past its slot's
// reuse is recognised as stale instead of reading another area's set.

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/geometry/Bounds.h"
#include "baselib/math/Plane.h"

// Slot index (low 32 bits) and check value (high 32 bits); index -1 is no handle.
struct pvsHandle_t {
    int i = -1;             // 4 bytes
    unsigned int h = 0;     // 4 bytes
};
static_assert(sizeof(pvsHandle_t) == 8);

enum pvsType_t {
    PVS_NORMAL = 0,             // the precomputed set, restricted to areas connected through open portals
    PVS_ALL_PORTALS_OPEN = 1,   // the precomputed set alone
    PVS_CONNECTED_AREAS = 2,    // every area connected through open portals
};

constexpr int MAX_CURRENT_PVS = 8;
// The most PVS areas an entity or a query keeps for one bounds.
constexpr int MAX_PVS_AREAS = 4;
constexpr int MAX_PASSAGE_BOUNDARIES = 128;

// Where the portal geometry comes from: the game's render world, or a test's rooms.
class zkPVSPortalSource {
public:
    virtual ~zkPVSPortalSource() = default;
    virtual int NumAreas() const = 0;
    virtual int NumPortalsInArea(int areaNum) const = 0;
    virtual int PortalTarget(int areaNum, int portalNum) const = 0;
    // Bit 0x1 set: the portal blocks the view now.
    virtual int PortalBlockBits(int areaNum, int portalNum) const = 0;
    // The portal as seen from the area it leaves: its points turn so that the winding's plane faces that area.
    virtual std::vector<zkVec3> PortalPoints(int areaNum, int portalNum) const = 0;
};

// The game render world's areas and portals.
const zkPVSPortalSource& RenderWorldPortalSource();

struct pvsPassage_t;
struct pvsPortal_t;
struct pvsArea_t;
struct pvsStack_t;
struct pvsWordMask_t;

class zkPVS {
public:
    zkPVS();
    ~zkPVS();

    // Computes the table for the game's render world, then prints statistics.
    void Init();
    void Init(const zkPVSPortalSource& portals);
    void Shutdown();

    int GetPVSArea(const zkVec3& point) const;
    int GetPVSAreas(const zkBounds& bounds, int* areas, int maxAreas) const;
    pvsHandle_t SetupCurrentPVS(int sourceArea, int type = PVS_NORMAL);
    pvsHandle_t SetupCurrentPVSFromAreas(const int* sourceAreas, int numSourceAreas, int type = PVS_NORMAL);
    pvsHandle_t MergeCurrentPVS(pvsHandle_t pvs1, pvsHandle_t pvs2);
    void FreeCurrentPVS(pvsHandle_t handle);
    bool InCurrentPVS(pvsHandle_t handle, const int* targetAreas, int numTargetAreas) const;
    void DrawPVS(const zkVec3& source, int type);

    int NumAreas() const { return numAreas; }
    int NumPortals() const { return numPortals; }
    // Whether the precomputed table lets `from` see `to`.
    bool AreaSees(int from, int to) const;
    // Slots in use; a handle kept by mistake shows here.
    int HandlesInUse() const;

private:
    struct slot_t {
        pvsHandle_t handle;
        std::vector<uint32_t> bits;
    };

    pvsHandle_t AllocCurrentPVS(unsigned int hash);
    bool IsValid(pvsHandle_t handle) const;
    void ClipToConnected(const int* sourceAreas, int numSourceAreas, std::vector<uint32_t>& bits);
    void MarkConnectedAreas(int areaNum);
    const uint32_t* AreaRow(int areaNum) const { return &areaPVS[static_cast<size_t>(areaNum) * areaVisLongs]; }

    // build steps
    void BuildPortalRecords();
    void FindFrontPortals();
    // For each portal, the first portal with the very same plane.
    std::vector<int> SharedPlanes() const;
    std::vector<uint32_t> InFrontOfPlane(const zkPlane& plane) const;
    bool ReachesBehind(const pvsPortal_t& s, const zkPlane& plane) const;
    void FloodFrontPortals(pvsPortal_t& source, int areaNum);
    int AddSeparatingPlanes(const std::vector<zkVec3>& source, const std::vector<zkVec3>& pass, bool flip,
                            zkPlane* planes, int numPlanes) const;
    void BuildPassages();
    // Whether q has a part inside the passage's separating planes; `rejecting`
    // becomes the plane that rejects it, for the next candidate to try first.
    bool PassageSees(const zkPlane* planes, int count, const pvsPortal_t& q, int& rejecting);
    void FloodThroughPassages(pvsPortal_t& source, pvsPortal_t& portal, int depth);
    int BuildAreaRows();

    const zkPVSPortalSource* source = nullptr;
    int numAreas = 0;
    int numPortals = 0;
    std::vector<uint8_t> connectedAreas;
    std::vector<int> areaQueue;
    std::vector<uint32_t> areaPVS;
    slot_t slots[MAX_CURRENT_PVS];
    int portalVisBytes = 0;
    int portalVisLongs = 0;
    int areaVisBytes = 0;
    int areaVisLongs = 0;
    // build-time only
    std::vector<pvsPortal_t> portals;
    std::vector<pvsArea_t> areas;
    std::vector<uint32_t> passageRows;
    std::vector<pvsStack_t> stack;
    std::vector<int> pendingAreas;
    std::vector<pvsWordMask_t> areaMasks;
    std::vector<zkVec3> clipped;
    std::vector<zkVec3> clipKept;
    bool warnedBoundaries = false;
};

#endif
