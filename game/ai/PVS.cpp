#include "game/ai/PVS.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>

#include "baselib/text/Str.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"

namespace {

constexpr float PLANE_SIDE_EPSILON = 0.1f;
constexpr float MIN_SEPARATOR_LENGTH = 0.01f;
constexpr float DUPLICATE_DIST_EPSILON = 0.01f;
constexpr float DUPLICATE_NORMAL_EPSILON = 0.001f;
constexpr int PS_BLOCK_VIEW_BIT = 1;

using row_t = std::vector<uint32_t>;

bool TestBit(const uint32_t* row, int bit) { return (row[bit >> 5] & (1u << (bit & 31))) != 0; }
void SetBit(uint32_t* row, int bit) { row[bit >> 5] |= 1u << (bit & 31); }

// The words from .. to - 1 of the row trimmed of zero words at both ends: lo .. hi - 1 (lo == hi when all are zero).
void OccupiedWords(const uint32_t* row, int from, int to, int& lo, int& hi) {
    lo = from;
    while (lo < to && row[lo] == 0) {
        lo++;
    }
    hi = to;
    while (hi > lo && row[hi - 1] == 0) {
        hi--;
    }
}

zkBounds PointBounds(const std::vector<zkVec3>& points) {
    zkBounds bounds;
    bounds.Clear();
    for (const zkVec3& p : points) {
        bounds.AddPoint(p);
    }
    return bounds;
}

// The plane the winding's points turn around, as the render world computes a portal side's.
zkPlane WindingPlane(const std::vector<zkVec3>& points) {
    if (points.size() < 3) {
        return zkPlane(0.0f, 0.0f, 0.0f, 0.0f);
    }
    zkVec3 center(0.0f, 0.0f, 0.0f);
    for (const zkVec3& p : points) {
        center += p;
    }
    center *= 1.0f / static_cast<float>(points.size());
    zkVec3 normal = (points[1] - center).Cross(points[0] - center);
    normal.Normalize();
    return zkPlane(normal, -(points[0] * normal));
}

// Keeps the part of the polygon in front of the plane (within epsilon counts
// as front); `kept` is scratch space, swapped with the points.
void ClipInFront(std::vector<zkVec3>& points, std::vector<zkVec3>& kept, const zkPlane& plane, float epsilon) {
    kept.clear();
    const size_t n = points.size();
    for (size_t i = 0; i < n; i++) {
        const zkVec3& a = points[i];
        const zkVec3& b = points[(i + 1) % n];
        const float da = plane.Distance(a);
        const float db = plane.Distance(b);
        if (da >= -epsilon) {
            kept.push_back(a);
        }
        if ((da > epsilon && db < -epsilon) || (da < -epsilon && db > epsilon)) {
            kept.push_back(a + (b - a) * (da / (da - db)));
        }
    }
    points.swap(kept);
}

bool SamePlane(const zkPlane& a, const zkPlane& b) {
    return std::fabs(a.d - b.d) <= DUPLICATE_DIST_EPSILON && std::fabs(a.a - b.a) <= DUPLICATE_NORMAL_EPSILON &&
           std::fabs(a.b - b.b) <= DUPLICATE_NORMAL_EPSILON && std::fabs(a.c - b.c) <= DUPLICATE_NORMAL_EPSILON;
}

}  // namespace

// A box as zkBounds::PlaneSide sees it: centre and half-size worked out once
// with the same arithmetic, so its sides are the same without redoing them
// for every plane the build tests a box against.
struct pvsBox_t {
    zkVec3 center;
    zkVec3 extents;

    pvsBox_t() = default;
    explicit pvsBox_t(const zkBounds& bounds) : center((bounds.min + bounds.max) * 0.5f), extents(bounds.max - center) {}
    int PlaneSide(const zkPlane& plane, float epsilon) const {
        const float d1 = plane.Distance(center);
        const float d2 =
            std::fabs(extents.x * plane.a) + std::fabs(extents.y * plane.b) + std::fabs(extents.z * plane.c);
        if (d1 - d2 > epsilon) {
            return PLANESIDE_FRONT;
        }
        if (d1 + d2 < -epsilon) {
            return PLANESIDE_BACK;
        }
        return PLANESIDE_CROSS;
    }
};

// Some bits of one word of a portal row.
struct pvsWordMask_t {
    int word;
    uint32_t bits;
};

// A plane's portals among a row's: bits begin .. end - 1 of a list of word masks.
struct pvsPlaneMasks_t {
    int plane;
    int begin;
    int end;
};

namespace {

// Scratch for grouping a row's portals by plane, one entry per portal: the
// first and last portal met of each plane (last -1: none yet), and after
// each portal the plane's next one.
struct pvsPlaneLists_t {
    std::vector<int> first;
    std::vector<int> last;
    std::vector<int> following;

    explicit pvsPlaneLists_t(int numPortals) : first(numPortals, -1), last(numPortals, -1), following(numPortals, -1) {}
};

// Appends the row's portals grouped by their plane: for each plane met (in
// the order first met), its bits of the row, word by word.
void GroupByPlane(const std::vector<uint32_t>& row, const std::vector<int>& planeOf, pvsPlaneLists_t& lists,
                  std::vector<pvsPlaneMasks_t>& planes, std::vector<pvsWordMask_t>& masks) {
    std::vector<int> met;
    for (size_t w = 0; w < row.size(); w++) {
        for (uint32_t bits = row[w]; bits != 0; bits &= bits - 1) {
            const int pNum = static_cast<int>(w) * 32 + __builtin_ctz(bits);
            const int plane = planeOf[pNum];
            if (lists.last[plane] < 0) {
                met.push_back(plane);
                lists.first[plane] = pNum;
            } else {
                lists.following[lists.last[plane]] = pNum;
            }
            lists.last[plane] = pNum;
        }
    }
    for (int plane : met) {
        const int begin = static_cast<int>(masks.size());
        for (int pNum = lists.first[plane];; pNum = lists.following[pNum]) {
            if (static_cast<int>(masks.size()) == begin || masks.back().word != pNum >> 5) {
                masks.push_back(pvsWordMask_t{pNum >> 5, 0u});
            }
            masks.back().bits |= 1u << (pNum & 31);
            if (pNum == lists.last[plane]) {
                break;
            }
        }
        planes.push_back(pvsPlaneMasks_t{plane, begin, static_cast<int>(masks.size())});
        lists.last[plane] = -1;
    }
}

}  // namespace

// A passage's row of portals seen through both its portals, at `row` in the
// build's passage rows (-1: no passage); only words lo .. hi - 1 can be non-zero.
struct pvsPassage_t {
    int row = -1;
    int lo = 0;
    int hi = 0;
};

// One level of the flood's stack: the portals still possibly seen; only
// words lo .. hi - 1 can be non-zero, the others hold stale bits.
struct pvsStack_t {
    row_t bits;
    int lo = 0;
    int hi = 0;

    bool Has(int bit) const { return (bit >> 5) >= lo && (bit >> 5) < hi && TestBit(bits.data(), bit); }
};

struct pvsPortal_t {
    int areaNum = 0;                     // the area it leads into
    std::vector<zkVec3> points;          // wound as seen from that area
    zkBounds bounds;
    pvsBox_t box;                           // the bounds for plane tests
    zkPlane plane;                       // faces the area it leads into
    std::vector<pvsPassage_t> passages;  // per portal of the area it leads into
    bool done = false;
    row_t vis;
    int visLo = 0;  // once done, the words of vis that can be non-zero
    int visHi = 0;
    row_t mightSee;
    int lastSource = -1;
};

namespace {

// Neighbouring candidates tend to fall behind the same plane of a passage:
// the plane that rejected the last one is tried first, without the rest of
// the test.
bool RejectedByLast(const zkPlane* planes, int count, const pvsPortal_t& q, int rejecting) {
    return rejecting < count && q.box.PlaneSide(planes[rejecting], PLANE_SIDE_EPSILON) == PLANESIDE_BACK;
}

}  // namespace

struct pvsArea_t {
    zkBounds bounds;
    pvsBox_t box;  // the bounds for plane tests
    std::vector<int> portals;  // consecutive numbers
    // Its portals' bits in a portal row: areaMasks[maskBegin .. maskEnd - 1].
    int maskBegin = 0;
    int maskEnd = 0;
    int floodedFrom = -1;  // the last portal whose front flood reached it
};

zkPVS::zkPVS() {
    for (int i = 0; i < MAX_CURRENT_PVS; i++) {
        slots[i].handle = pvsHandle_t{};
    }
}

zkPVS::~zkPVS() { Shutdown(); }

void zkPVS::Shutdown() {
    connectedAreas.clear();
    areaQueue.clear();
    areaPVS.clear();
    for (slot_t& slot : slots) {
        slot.handle = pvsHandle_t{};
        slot.bits.clear();
    }
    numAreas = 0;
    numPortals = 0;
    source = nullptr;
}

void zkPVS::Init() { Init(RenderWorldPortalSource()); }

void zkPVS::Init(const zkPVSPortalSource& portalSource) {
    Shutdown();
    numAreas = portalSource.NumAreas();
    if (numAreas <= 0) {
        numAreas = 0;
        return;
    }
    source = &portalSource;
    connectedAreas.assign(numAreas, 0);
    areaQueue.assign(numAreas, 0);
    areaVisLongs = (numAreas + 31) / 32;
    areaVisBytes = areaVisLongs * 4;
    areaPVS.assign(static_cast<size_t>(numAreas) * areaVisLongs, 0xFFFFFFFFu);
    numPortals = 0;
    for (int i = 0; i < numAreas; i++) {
        numPortals += portalSource.NumPortalsInArea(i);
    }
    portalVisLongs = (numPortals + 31) / 32;
    portalVisBytes = portalVisLongs * 4;
    for (int i = 0; i < MAX_CURRENT_PVS; i++) {
        slots[i].handle = pvsHandle_t{-1, 0};
        slots[i].bits.assign(areaVisLongs, 0);
    }
    const auto start = std::chrono::steady_clock::now();
    warnedBoundaries = false;
    BuildPortalRecords();
    FindFrontPortals();
    for (pvsPortal_t& portal : portals) {
        portal.mightSee = portal.vis;
    }
    BuildPassages();
    for (size_t i = 0; i < portals.size(); i++) {
        pvsPortal_t& s = portals[i];
        std::fill(s.vis.begin(), s.vis.end(), 0u);
        if (stack.empty()) {
            stack.emplace_back();
        }
        stack[0].bits = s.mightSee;
        OccupiedWords(s.mightSee.data(), 0, portalVisLongs, stack[0].lo, stack[0].hi);
        FloodThroughPassages(s, s, 0);
        s.done = true;
        OccupiedWords(s.vis.data(), 0, portalVisLongs, s.visLo, s.visHi);
    }
    stack.clear();
    passageRows.clear();
    pendingAreas.clear();
    areaMasks.clear();
    const int totalVisible = BuildAreaRows();
    portals.clear();
    areas.clear();
    const double msec = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    gameLocal.Printf("%5.0f msec to calculate PVS\n", msec);
    gameLocal.Printf("%5d areas\n", numAreas);
    gameLocal.Printf("%5d portals\n", numPortals);
    gameLocal.Printf("%5d areas visible on average\n", totalVisible / numAreas);
    const int size = areaVisBytes * numAreas;
    if (size > 1023) {
        gameLocal.Printf("%5d KB PVS data\n", size / 1024);
    } else {
        gameLocal.Printf("%5d bytes PVS data\n", size);
    }
}

// --- build ---

void zkPVS::BuildPortalRecords() {
    portals.clear();
    portals.reserve(numPortals);
    areas.assign(numAreas, pvsArea_t{});
    areaMasks.clear();
    for (int a = 0; a < numAreas; a++) {
        areas[a].bounds.Clear();
        const int count = source->NumPortalsInArea(a);
        for (int i = 0; i < count; i++) {
            pvsPortal_t portal;
            portal.areaNum = source->PortalTarget(a, i);
            std::vector<zkVec3> side = source->PortalPoints(a, i);
            // The side faces the area it leaves; the flood looks through it into the area it leads to.
            portal.plane = -WindingPlane(side);
            std::reverse(side.begin(), side.end());
            portal.points = std::move(side);
            portal.bounds = PointBounds(portal.points);
            portal.box = pvsBox_t(portal.bounds);
            portal.vis.assign(portalVisLongs, 0);
            portal.mightSee.assign(portalVisLongs, 0);
            areas[a].portals.push_back(static_cast<int>(portals.size()));
            areas[a].bounds.AddPoint(portal.bounds.min);
            areas[a].bounds.AddPoint(portal.bounds.max);
            portals.push_back(std::move(portal));
        }
        areas[a].box = pvsBox_t(areas[a].bounds);
        areas[a].maskBegin = static_cast<int>(areaMasks.size());
        for (int pNum : areas[a].portals) {
            if (areaMasks.size() == static_cast<size_t>(areas[a].maskBegin) || areaMasks.back().word != pNum >> 5) {
                areaMasks.push_back(pvsWordMask_t{pNum >> 5, 0u});
            }
            areaMasks.back().bits |= 1u << (pNum & 31);
        }
        areas[a].maskEnd = static_cast<int>(areaMasks.size());
    }
}

// The test of portal p against source portal s splits into a part that
// depends on s's plane and p, and a part that depends on s and p's plane.
// Doorways in one wall share their plane, so both parts are worked out once
// per plane: the first for every portal at once (a row per source plane,
// kept as the bits of each plane met in it), the second once per source and
// plane met, which then adds that plane's bits of the row whole.
void zkPVS::FindFrontPortals() {
    const std::vector<int> planeOf = SharedPlanes();
    std::vector<int> rowOf(numPortals, -1);
    std::vector<pvsPlaneMasks_t> rowPlanes;
    std::vector<pvsWordMask_t> masks;
    std::vector<int> rowBegin;
    pvsPlaneLists_t lists(numPortals);
    for (int sNum = 0; sNum < numPortals; sNum++) {
        if (rowOf[planeOf[sNum]] < 0) {
            rowOf[planeOf[sNum]] = static_cast<int>(rowBegin.size());
            rowBegin.push_back(static_cast<int>(rowPlanes.size()));
            GroupByPlane(InFrontOfPlane(portals[sNum].plane), planeOf, lists, rowPlanes, masks);
        }
    }
    rowBegin.push_back(static_cast<int>(rowPlanes.size()));
    for (int sNum = 0; sNum < numPortals; sNum++) {
        pvsPortal_t& s = portals[sNum];
        const int row = rowOf[planeOf[sNum]];
        for (int i = rowBegin[row]; i < rowBegin[row + 1]; i++) {
            if (!ReachesBehind(s, portals[rowPlanes[i].plane].plane)) {
                continue;
            }
            for (int m = rowPlanes[i].begin; m < rowPlanes[i].end; m++) {
                s.mightSee[masks[m].word] |= masks[m].bits;
            }
        }
    }
    for (pvsPortal_t& s : portals) {
        FloodFrontPortals(s, s.areaNum);
    }
}

std::vector<int> zkPVS::SharedPlanes() const {
    std::map<std::array<uint32_t, 4>, int> first;
    std::vector<int> planeOf(numPortals);
    for (int pNum = 0; pNum < numPortals; pNum++) {
        std::array<uint32_t, 4> key;
        std::memcpy(key.data(), &portals[pNum].plane, sizeof(key));
        planeOf[pNum] = first.emplace(key, pNum).first->second;
    }
    return planeOf;
}

// Portals in front of the plane: in an area not behind it, and where the area
// crosses it, with a box not behind it and a point in front of it.
row_t zkPVS::InFrontOfPlane(const zkPlane& plane) const {
    row_t row(portalVisLongs, 0);
    for (const pvsArea_t& area : areas) {
        if (area.portals.empty()) {
            continue;
        }
        const int areaSide = area.box.PlaneSide(plane, PLANE_SIDE_EPSILON);
        if (areaSide == PLANESIDE_BACK) {
            continue;
        }
        const bool areaCrosses = areaSide != PLANESIDE_FRONT;
        for (int pNum : area.portals) {
            const pvsPortal_t& p = portals[pNum];
            if (areaCrosses && (p.box.PlaneSide(plane, PLANE_SIDE_EPSILON) == PLANESIDE_BACK ||
                                std::none_of(p.points.begin(), p.points.end(), [&](const zkVec3& v) {
                                    return plane.Distance(v) > PLANE_SIDE_EPSILON;
                                }))) {
                continue;
            }
            SetBit(row.data(), pNum);
        }
    }
    return row;
}

// Whether s reaches behind the plane: its box is not in front, and where it
// crosses, a point lies behind.
bool zkPVS::ReachesBehind(const pvsPortal_t& s, const zkPlane& plane) const {
    const int sSide = s.box.PlaneSide(plane, PLANE_SIDE_EPSILON);
    if (sSide == PLANESIDE_FRONT) {
        return false;
    }
    return sSide == PLANESIDE_BACK || std::any_of(s.points.begin(), s.points.end(), [&](const zkVec3& v) {
               return plane.Distance(v) < -PLANE_SIDE_EPSILON;
           });
}

// The portals of s's might-see row that a chain of them reaches from the
// area. The set is the same in any order, and an area's first visit takes
// all of its portals that the row holds: the flood keeps the areas still to
// visit in a list (each area at most once, so the list never holds more
// than the areas) and takes an area's portals a word at a time.
void zkPVS::FloodFrontPortals(pvsPortal_t& s, int areaNum) {
    const int sourceNum = static_cast<int>(&s - portals.data());
    pendingAreas.resize(numAreas);
    int* pending = pendingAreas.data();
    int numPending = 0;
    pending[numPending++] = areaNum;
    areas[areaNum].floodedFrom = sourceNum;
    const uint32_t* might = s.mightSee.data();
    uint32_t* vis = s.vis.data();
    while (numPending > 0) {
        const pvsArea_t& area = areas[pending[--numPending]];
        for (int m = area.maskBegin; m < area.maskEnd; m++) {
            const int w = areaMasks[m].word;
            uint32_t fresh = might[w] & ~vis[w] & areaMasks[m].bits;
            vis[w] |= fresh;
            for (; fresh != 0; fresh &= fresh - 1) {
                pvsArea_t& next = areas[portals[w * 32 + __builtin_ctz(fresh)].areaNum];
                if (next.floodedFrom != sourceNum) {
                    next.floodedFrom = sourceNum;
                    pending[numPending++] = static_cast<int>(&next - areas.data());
                }
            }
        }
    }
}

// Returns the new plane count, or -1 when the planes do not fit.
int zkPVS::AddSeparatingPlanes(const std::vector<zkVec3>& src, const std::vector<zkVec3>& pass, bool flip,
                               zkPlane* planes, int numPlanes) const {
    const size_t n = src.size();
    for (size_t i = 0; i < n; i++) {
        const size_t l = (i + 1) % n;
        const zkVec3 edge = src[l] - src[i];
        for (size_t j = 0; j < pass.size(); j++) {
            zkVec3 normal = edge.Cross(pass[j] - src[i]);
            if (normal.Normalize() < MIN_SEPARATOR_LENGTH) {
                continue;
            }
            zkPlane plane(normal, -(normal * pass[j]));
            for (size_t k = 0; k < n; k++) {
                if (k == i || k == l) {
                    continue;
                }
                const float d = plane.Distance(src[k]);
                if (d > PLANE_SIDE_EPSILON) {
                    plane = -plane;
                    break;
                }
                if (d < -PLANE_SIDE_EPSILON) {
                    break;
                }
            }
            bool back = false;
            bool front = false;
            for (size_t k = 0; k < pass.size() && !back; k++) {
                if (k == j) {
                    continue;
                }
                const float d = plane.Distance(pass[k]);
                back = d < -PLANE_SIDE_EPSILON;
                front = front || d > PLANE_SIDE_EPSILON;
            }
            if (back || !front) {
                continue;
            }
            if (flip) {
                plane = -plane;
            }
            if (std::none_of(planes, planes + numPlanes, [&](const zkPlane& p) { return SamePlane(p, plane); })) {
                if (numPlanes >= MAX_PASSAGE_BOUNDARIES) {
                    return -1;
                }
                planes[numPlanes++] = plane;
            }
            break;
        }
    }
    return numPlanes;
}

void zkPVS::BuildPassages() {
    size_t memory = 0;
    zkPlane planes[MAX_PASSAGE_BOUNDARIES];
    passageRows.clear();
    for (pvsPortal_t& s : portals) {
        const std::vector<int>& next = areas[s.areaNum].portals;
        s.passages.assign(next.size(), pvsPassage_t{});
        for (size_t i = 0; i < next.size(); i++) {
            const int pNum = next[i];
            if (!TestBit(s.mightSee.data(), pNum)) {
                continue;
            }
            const pvsPortal_t& p = portals[pNum];
            pvsPassage_t& passage = s.passages[i];
            passage.row = static_cast<int>(passageRows.size());
            passageRows.resize(passageRows.size() + portalVisLongs, 0u);
            memory += portalVisBytes;
            int count = AddSeparatingPlanes(s.points, p.points, false, planes, 0);
            if (count >= 0) {
                count = AddSeparatingPlanes(p.points, s.points, true, planes, count);
            }
            // Too many boundaries: the passage stays unclipped (it sees what both portals might see) rather
            // than stopping the map. A set that sees too much only costs drawing and snapshot space; one that
            // sees too little would hide what a player or monster can see.
            if (count < 0 && !warnedBoundaries) {
                gameLocal.Warning("zkPVS: more than %d separating planes in a passage; left unclipped",
                                  MAX_PASSAGE_BOUNDARIES);
                warnedBoundaries = true;
            }
            uint32_t* canSee = &passageRows[passage.row];
            int rejecting = 0;
            for (int w = 0; w < portalVisLongs; w++) {
                for (uint32_t both = s.mightSee[w] & p.mightSee[w]; both != 0; both &= both - 1) {
                    const int qNum = w * 32 + __builtin_ctz(both);
                    const pvsPortal_t& q = portals[qNum];
                    if (q.areaNum == s.areaNum || RejectedByLast(planes, count, q, rejecting)) {
                        continue;
                    }
                    if (PassageSees(planes, count, q, rejecting)) {
                        canSee[w] |= 1u << (qNum & 31);
                    }
                }
            }
            SetBit(canSee, pNum);
            OccupiedWords(canSee, 0, portalVisLongs, passage.lo, passage.hi);
        }
    }
    if (memory >= 1024) {
        gameLocal.Printf("%5d KB passage memory used to build PVS\n", static_cast<int>(memory / 1024));
    } else {
        gameLocal.Printf("%5d bytes passage memory used to build PVS\n", static_cast<int>(memory));
    }
}

// A box behind any of the planes is out, whatever the planes before it did:
// test them all on the box first and clip only by those it crosses.
bool zkPVS::PassageSees(const zkPlane* planes, int count, const pvsPortal_t& q, int& rejecting) {
    uint8_t crossing[MAX_PASSAGE_BOUNDARIES];
    static_assert(MAX_PASSAGE_BOUNDARIES <= 256, "plane numbers are kept in bytes");
    int numCrossing = 0;
    for (int k = 0; k < count; k++) {
        const int side = q.box.PlaneSide(planes[k], PLANE_SIDE_EPSILON);
        if (side == PLANESIDE_BACK) {
            rejecting = k;
            return false;
        }
        if (side != PLANESIDE_FRONT) {
            crossing[numCrossing++] = static_cast<uint8_t>(k);
        }
    }
    if (numCrossing == 0) {
        return true;
    }
    clipped = q.points;
    for (int i = 0; i < numCrossing; i++) {
        ClipInFront(clipped, clipKept, planes[crossing[i]], PLANE_SIDE_EPSILON);
        if (clipped.size() < 3) {
            return false;
        }
    }
    return true;
}

// A portal the flood has already passed through from this source is not
// entered again, so its row at the next level is only worked out when the
// flood may enter it; the rows are ANDed over the words that can be non-zero
// in all of them.
void zkPVS::FloodThroughPassages(pvsPortal_t& s, pvsPortal_t& p, int depth) {
    if (static_cast<int>(stack.size()) <= depth + 1) {
        stack.emplace_back();
        stack.back().bits.assign(portalVisLongs, 0u);
    }
    const int sourceNum = static_cast<int>(&s - portals.data());
    const std::vector<int>& next = areas[p.areaNum].portals;
    for (size_t i = 0; i < next.size(); i++) {
        const int qNum = next[i];
        const pvsPassage_t& passage = p.passages[i];
        if (passage.row < 0 || !stack[depth].Has(qNum)) {
            continue;
        }
        pvsPortal_t& q = portals[qNum];
        SetBit(s.vis.data(), qNum);
        if (q.lastSource == sourceNum) {
            continue;
        }
        const pvsStack_t& level = stack[depth];
        pvsStack_t& deeper = stack[depth + 1];
        int lo = std::max(level.lo, passage.lo);
        int hi = std::min(level.hi, passage.hi);
        if (q.done) {
            lo = std::max(lo, q.visLo);
            hi = std::min(hi, q.visHi);
        }
        const uint32_t* canSee = &passageRows[passage.row];
        bool more = false;
        for (int w = lo; w < hi; w++) {
            uint32_t bits = level.bits[w] & canSee[w];
            if (q.done) {
                bits &= q.vis[w];
            }
            deeper.bits[w] = bits;
            more = more || (bits & ~s.vis[w]) != 0;
        }
        if (more) {
            OccupiedWords(deeper.bits.data(), lo, hi, deeper.lo, deeper.hi);
            q.lastSource = sourceNum;
            FloodThroughPassages(s, q, depth + 1);
        }
    }
}

int zkPVS::BuildAreaRows() {
    if (numPortals == 0) {
        return 0;
    }
    std::fill(areaPVS.begin(), areaPVS.end(), 0u);
    int total = 0;
    for (int a = 0; a < numAreas; a++) {
        uint32_t* row = &areaPVS[static_cast<size_t>(a) * areaVisLongs];
        SetBit(row, a);
        const std::vector<int>& own = areas[a].portals;
        if (!own.empty()) {
            row_t& merged = portals[own[0]].vis;
            for (int pNum : own) {
                for (int w = 0; w < portalVisLongs; w++) {
                    merged[w] |= portals[pNum].vis[w];
                }
                SetBit(merged.data(), pNum);
            }
            for (int w = 0; w < portalVisLongs; w++) {
                for (uint32_t bits = merged[w]; bits != 0; bits &= bits - 1) {
                    SetBit(row, portals[w * 32 + __builtin_ctz(bits)].areaNum);
                }
            }
        }
        for (int b = 0; b < numAreas; b++) {
            total += TestBit(row, b) ? 1 : 0;
        }
    }
    return total;
}

// --- run time ---

int zkPVS::GetPVSArea(const zkVec3& point) const {
    return gameRenderWorld != nullptr ? RenderWorldPointInArea(gameRenderWorld, point) : -1;
}

int zkPVS::GetPVSAreas(const zkBounds& bounds, int* areasOut, int maxAreas) const {
    return gameRenderWorld != nullptr ? RenderWorldBoundsInAreas(gameRenderWorld, bounds, areasOut, maxAreas) : 0;
}

bool zkPVS::AreaSees(int from, int to) const {
    return from >= 0 && from < numAreas && to >= 0 && to < numAreas && TestBit(AreaRow(from), to);
}

int zkPVS::HandlesInUse() const {
    return static_cast<int>(std::count_if(std::begin(slots), std::end(slots),
                                          [](const slot_t& slot) { return slot.handle.i != -1; }));
}

void zkPVS::MarkConnectedAreas(int areaNum) {
    int head = 0;
    int tail = 0;
    if (connectedAreas[areaNum] != 0) {
        return;
    }
    connectedAreas[areaNum] = 1;
    areaQueue[tail++] = areaNum;
    while (head < tail) {
        const int current = areaQueue[head++];
        const int count = source->NumPortalsInArea(current);
        for (int i = 0; i < count; i++) {
            if ((source->PortalBlockBits(current, i) & PS_BLOCK_VIEW_BIT) != 0) {
                continue;
            }
            const int target = source->PortalTarget(current, i);
            if (target >= 0 && target < numAreas && connectedAreas[target] == 0) {
                connectedAreas[target] = 1;
                areaQueue[tail++] = target;
            }
        }
    }
}

pvsHandle_t zkPVS::AllocCurrentPVS(unsigned int hash) {
    for (int i = 0; i < MAX_CURRENT_PVS; i++) {
        if (slots[i].handle.i == -1) {
            slots[i].handle = pvsHandle_t{i, hash};
            slots[i].bits.assign(areaVisLongs, 0);
            return slots[i].handle;
        }
    }
    gameLocal.Warning("zkPVS::AllocCurrentPVS: no free PVS left");
    return pvsHandle_t{-1, 0};
}

bool zkPVS::IsValid(pvsHandle_t handle) const {
    return handle.i >= 0 && handle.i < MAX_CURRENT_PVS && slots[handle.i].handle.i == handle.i &&
           slots[handle.i].handle.h == handle.h;
}

void zkPVS::ClipToConnected(const int* sourceAreas, int numSourceAreas, std::vector<uint32_t>& bits) {
    std::fill(connectedAreas.begin(), connectedAreas.end(), 0);
    for (int i = 0; i < numSourceAreas; i++) {
        if (sourceAreas[i] >= 0 && sourceAreas[i] < numAreas) {
            MarkConnectedAreas(sourceAreas[i]);
        }
    }
    for (int a = 0; a < numAreas; a++) {
        if (connectedAreas[a] == 0) {
            bits[a >> 5] &= ~(1u << (a & 31));
        }
    }
}

pvsHandle_t zkPVS::SetupCurrentPVS(int sourceArea, int type) {
    return SetupCurrentPVSFromAreas(&sourceArea, 1, type);
}

pvsHandle_t zkPVS::SetupCurrentPVSFromAreas(const int* sourceAreas, int numSourceAreas, int type) {
    unsigned int hash = 0;
    for (int i = 0; i < numSourceAreas; i++) {
        hash ^= static_cast<unsigned int>(sourceAreas[i]);
    }
    const pvsHandle_t handle = AllocCurrentPVS(hash);
    if (handle.i == -1 || numSourceAreas <= 0 || sourceAreas[0] < 0 || sourceAreas[0] >= numAreas) {
        return handle;
    }
    std::vector<uint32_t>& bits = slots[handle.i].bits;
    if (type == PVS_CONNECTED_AREAS) {
        std::fill(bits.begin(), bits.end(), 0xFFFFFFFFu);
    } else {
        for (int i = 0; i < numSourceAreas; i++) {
            if (sourceAreas[i] >= 0 && sourceAreas[i] < numAreas) {
                const uint32_t* row = AreaRow(sourceAreas[i]);
                for (int w = 0; w < areaVisLongs; w++) {
                    bits[w] |= row[w];
                }
            }
        }
        if (type == PVS_ALL_PORTALS_OPEN) {
            return handle;
        }
    }
    ClipToConnected(sourceAreas, numSourceAreas, bits);
    return handle;
}

pvsHandle_t zkPVS::MergeCurrentPVS(pvsHandle_t pvs1, pvsHandle_t pvs2) {
    if (!IsValid(pvs1) || !IsValid(pvs2)) {
        gameLocal.Warning("zkPVS::MergeCurrentPVS: invalid handle");
        return pvsHandle_t{-1, 0};
    }
    const pvsHandle_t handle = AllocCurrentPVS(pvs1.h ^ pvs2.h);
    if (handle.i == -1) {
        return handle;
    }
    for (int w = 0; w < areaVisLongs; w++) {
        slots[handle.i].bits[w] = slots[pvs1.i].bits[w] | slots[pvs2.i].bits[w];
    }
    return handle;
}

void zkPVS::FreeCurrentPVS(pvsHandle_t handle) {
    if (!IsValid(handle)) {
        gameLocal.Warning("zkPVS::FreeCurrentPVS: invalid handle");
        return;
    }
    slots[handle.i].handle.i = -1;
}

bool zkPVS::InCurrentPVS(pvsHandle_t handle, const int* targetAreas, int numTargetAreas) const {
    if (!IsValid(handle)) {
        gameLocal.Warning("zkPVS::InCurrentPVS: invalid handle");
        return false;
    }
    const uint32_t* bits = slots[handle.i].bits.data();
    for (int i = 0; i < numTargetAreas; i++) {
        if (targetAreas[i] >= 0 && targetAreas[i] < numAreas && TestBit(bits, targetAreas[i])) {
            return true;
        }
    }
    return false;
}

void zkPVS::DrawPVS(const zkVec3& point, int type) {
    const int sourceArea = GetPVSArea(point);
    if (sourceArea < 0 || sourceArea >= numAreas || source == nullptr) {
        return;
    }
    const pvsHandle_t handle = SetupCurrentPVS(sourceArea, type);
    if (handle.i == -1) {
        return;
    }
    gameLocal.Printf("%d areas: (source area = %d)\n", numAreas, sourceArea);
    const uint32_t* bits = slots[handle.i].bits.data();
    const auto* bytes = reinterpret_cast<const uint8_t*>(bits);
    for (int a = 0; a < numAreas; a++) {
        if (!TestBit(bits, a)) {
            continue;
        }
        const int count = source->NumPortalsInArea(a);
        gameLocal.Printf("  area %d visible: (%d portals) 0x%04x\n", a, count, bytes[a >> 3]);
        const zkVec4 colour = a == sourceArea ? zkVec4(1, 0, 0, 1) : zkVec4(0, 1, 1, 1);
        for (int i = 0; i < count && gameRenderWorld != nullptr; i++) {
            const std::vector<zkVec3> points = source->PortalPoints(a, i);
            if (points.empty()) {
                continue;
            }
            const zkVec3 offset = WindingPlane(points).Normal() * 4.0f;
            for (size_t j = 0; j < points.size(); j++) {
                RenderWorldDebugArrow(gameRenderWorld, colour, points[j] + offset,
                                      points[(j + 1) % points.size()] + offset, 5);
            }
            RenderWorldDebugArrow(gameRenderWorld, colour, points[0] + offset, points[0] + offset * 2.0f, 5);
        }
    }
    FreeCurrentPVS(handle);
}
