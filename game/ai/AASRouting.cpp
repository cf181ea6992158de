// The navigation object's life cycle, in-area travel times and the router
// with its area and portal caches.

#include <algorithm>
#include <climits>
#include <new>

#include "collision/AASFile.h"
#include "framework/Common.h"
#include "game/GameLocal.h"
#include "game/ai/AASFileAccess.h"
#include "game/ai/AASLocal.h"

// Turns a loaded area file into routing tables and answers travel queries between areas with a
// time and the first reachability to take. Init loads the file and builds the tables;
// RouteToGoalArea then fills caches on demand. An area cache holds times from the areas of one
// cluster to a goal area, and a portal cache holds times from the portals to a goal area and is
// built out of area caches. Both kinds share one recency list and one byte count, by which the
// oldest are dropped. A change to an area's travel flags must go through DropCachesOfArea, because
// floods read copies of them and finished caches are not recomputed.
extern zkAASFileManager* aasFileManager;

namespace {

constexpr float TIME_FACTOR_WATER = 0.6666667f;
constexpr float TIME_FACTOR_DEFAULT = 0.33333334f;

// Unsigned 16-bit time sums saturate rather than keep their low 16 bits: a wrapped sum would make
// a long route look short. Below 65535 both give the same number.
uint16_t AddTimes(int a, int b) { return static_cast<uint16_t>(std::min(a + b, 0xFFFF)); }

// A reachability sits in two chains at once: next links those leaving the same area, rev_next
// those entering the same area.
int CountChain(const aasReachLink_t* reach, bool incoming) {
    int count = 0;
    for (; reach != nullptr; reach = incoming ? reach->rev_next : reach->next) {
        count++;
    }
    return count;
}

// The most reachabilities entering one area.
int MaxIncoming(const zkAASFile& file) {
    int most = 0;
    for (int i = 0; i < file.areas.Num(); i++) {
        most = std::max(most, CountChain(file.areas[i].rev_reach, true));
    }
    return most;
}

// The pool of in-area times is sized in NumInAreaTimes and filled in ComputeReachTravelTimes under
// this same test, so both must keep using it or the fill runs past the count.
bool IsRoutable(const aasAreaRecord_t& area) {
    return (area.flags & (AAS_AREA_REACHABLE_WALK | AAS_AREA_REACHABLE_FLY)) != 0;
}

// An update that is already queued keeps its place. The caller has overwritten its fields by then,
// so its later turn uses the newer values.
void QueueAppend(aasRouteUpdate_t*& head, aasRouteUpdate_t*& tail, aasRouteUpdate_t* update) {
    if (update->isInList) {
        return;
    }
    update->next = nullptr;
    update->prev = tail;
    if (tail != nullptr) {
        tail->next = update;
    } else {
        head = update;
    }
    tail = update;
    update->isInList = true;
}

// The queue must not be empty. The popped update keeps its old links, which QueueAppend resets,
// and with isInList cleared it can be queued again.
aasRouteUpdate_t* QueuePop(aasRouteUpdate_t*& head, aasRouteUpdate_t*& tail) {
    aasRouteUpdate_t* update = head;
    head = update->next;
    if (head == nullptr) {
        tail = nullptr;
    } else {
        head->prev = nullptr;
    }
    update->isInList = false;
    return update;
}

// Three bytes an entry: a 16-bit time and a one-byte reachability number. UnlinkCache subtracts
// what TouchCache added, so the size must not change while a cache lives.
int CacheBytes(const aasRouteCache_t* cache) { return AAS_CACHE_HEADER_BYTES + 3 * cache->size; }

// Nulling the pointer lets FreeRouting run again, or run on tables that were not built, since
// delete[] accepts null.
template <typename T>
void FreeArray(T*& array) {
    delete[] array;
    array = nullptr;
}

}  // namespace

zkAASLocal::zkAASLocal() { obstacleList.SetGranularity(16); }

zkAASLocal::~zkAASLocal() {
    ReleaseFile();
    obstacleList.Clear();
}

// True leaves a file with complete routing tables, false leaves file null. A matching name,
// compared without case, and a matching CRC keep the loaded file and its tables, and only the
// obstacles go.
bool zkAASLocal::Init(const char* fileName, unsigned int mapFileCRC) {
    if (file != nullptr && zkStr::CompareNoCase(file->name.c_str(), fileName) == 0 && file->mapFileCRC == mapFileCRC) {
        common->Printf("Keeping %s\n", file->name.c_str());
        RemoveAllObstacles();
        return true;
    }
    ReleaseFile();
    if (aasFileManager != nullptr) {
        file = AASLoadFile(aasFileManager, fileName, mapFileCRC);
    }
    if (file == nullptr) {
        common->DeveloperWarning("Couldn't load AAS file: '%s'", fileName);
        return false;
    }
    // BuildRouting refuses before it allocates anything, so only the file itself has to be given
    // back here.
    if (!BuildRouting()) {
        AASFreeFile(aasFileManager, file);
        file = nullptr;
        return false;
    }
    return true;
}

// Obstacles go first: taking one away drops caches through the routing tables.
void zkAASLocal::ReleaseFile() {
    if (file == nullptr) {
        return;
    }
    RemoveAllObstacles();
    FreeRouting();
    if (aasFileManager != nullptr) {
        AASFreeFile(aasFileManager, file);
    }
    file = nullptr;
}

const char* zkAASLocal::GetFileName() const { return file != nullptr ? file->name.c_str() : ""; }

void zkAASLocal::PrintStats() const {
    if (file == nullptr) {
        return;
    }
    common->Printf("[%s]\n", file->name.c_str());
    AASFilePrintInfo(file);
    PrintCacheStats();
}

// Needs a loaded file. Area 0 does not count as valid: with 10 areas the range is 1 to 9.
bool zkAASLocal::ValidArea(int areaNum) const { return areaNum >= 1 && areaNum < file->areas.Num(); }

// --- set-up ---

// Cluster counts come from the file: they size tables and index caches, so
// a count that does not fit the areas refuses the file.
bool zkAASLocal::CheckClusters() const {
    for (int i = 0; i < file->clusters.Num(); i++) {
        const aasAreaCluster_t& cluster = file->clusters[i];
        if (cluster.numReachableAreas < 0 || cluster.numReachableAreas > file->areas.Num()) {
            return false;
        }
    }
    return true;
}

// Entries of the in-area time pool: incoming times outgoing reachabilities of every routable area.
long long zkAASLocal::NumInAreaTimes() const {
    // Summed in 64 bits, as the total is compared with the limit only afterwards and an int could
    // overflow first. An area with 3 leaving and 4 entering reachabilities adds 12.
    long long total = 0;
    for (int i = 0; i < file->areas.Num(); i++) {
        const aasAreaRecord_t& area = file->areas[i];
        if (IsRoutable(area)) {
            total += static_cast<long long>(CountChain(area.reach, false)) * CountChain(area.rev_reach, true);
        }
    }
    return total;
}

// The tables sized by what the file claims: the in-area time pool and the
// area-cache index (one chain head per reachable area of every cluster).
long long zkAASLocal::RoutingTableBytes() const {
    long long indexEntries = 0;
    for (int i = 0; i < file->clusters.Num(); i++) {
        indexEntries += file->clusters[i].numReachableAreas;
    }
    return NumInAreaTimes() * static_cast<long long>(sizeof(uint16_t)) +
           indexEntries * static_cast<long long>(sizeof(aasRouteCache_t*));
}

bool zkAASLocal::BuildRouting() {
    // Area 0 is where a traveller outside every area stands: queries read its record.
    if (file->areas.Num() < 1) {
        common->Warning("AAS file '%s' has no areas", file->name.c_str());
        return false;
    }
    if (!CheckClusters()) {
        common->Warning("AAS file '%s' has clusters that do not fit its areas", file->name.c_str());
        return false;
    }
    const long long bytes = RoutingTableBytes();
    if (bytes > AAS_MAX_ROUTING_TABLE_BYTES) {
        common->Warning("AAS file '%s' needs %lld KB of routing tables, more than the %lld KB allowed",
                        file->name.c_str(), bytes >> 10, AAS_MAX_ROUTING_TABLE_BYTES >> 10);
        return false;
    }
    // The order matters: the flood tables copy the reachability numbers and turn the time pointers
    // into pool offsets, and both are set by ComputeReachTravelTimes.
    ComputeReachTravelTimes();
    BuildFloodTables();
    AllocateRouteCaches();
    return true;
}

// Straight-line distance scaled by the kind of area, cut to a whole number and held within 1 to
// 65535. The lower bound keeps even a zero-length crossing from being free.
uint16_t zkAASLocal::TimeThroughArea(int areaNum, const zkVec3& start, const zkVec3& end) const {
    float dist = (end - start).Length();
    const int travelFlags = file->areas[areaNum].travelFlags;
    // The full flag wins over the water flag. A distance of 300 gives 300 in a full area, 200 in
    // water and 100 elsewhere.
    if ((travelFlags & AAS_TFL_AREA_FULL) == 0) {
        dist *= (travelFlags & AAS_TFL_WATER_AREA) != 0 ? TIME_FACTOR_WATER : TIME_FACTOR_DEFAULT;
    }
    if (dist < 1.0f) {
        return 1;
    }
    // The clamp has to come before the cast, because converting a float that does not fit the
    // integer type is undefined.
    return static_cast<uint16_t>(std::min(dist, 65535.0f));
}

// The pool's size was checked against the routing table limit before. It ends in as many zeros as an area
// has entering reachabilities at most: the times of leaving the goal, or an area that has none of its own.
void zkAASLocal::ComputeReachTravelTimes() {
    const long long total = NumInAreaTimes();
    areaTravelTimes = new uint16_t[total + MaxIncoming(*file) + 1]();
    portalMaxTravelTimes = new uint16_t[std::max(file->portals.Num(), 1)]();
    // This is both the number of real entries and the offset at which the run of zeros begins;
    // BuildFloodTables and FillAreaCache use it as that offset.
    numAreaTravelTimes = static_cast<int>(total);
    uint16_t* next = areaTravelTimes;
    for (int i = 0; i < file->areas.Num(); i++) {
        aasAreaRecord_t& area = file->areas[i];
        if (!IsRoutable(area)) {
            continue;
        }
        uint16_t maxTime = 0;
        int k = 0;
        for (aasReachLink_t* reach = area.reach; reach != nullptr; reach = reach->next, k++) {
            if (k >= AAS_MAX_REACH_PER_AREA) {
                gameLocal.Warning("i >= MAX_REACH_PER_AREA");
            }
            // The position in the area's chain. Caches store this single byte and NthReachOfArea
            // walks the chain to turn it back into a reachability, so the chain must not be
            // reordered afterwards.
            reach->number = static_cast<unsigned char>(k);
            reach->disableCount = 0;
            // Each leaving reachability owns one row, with a column for each entering one in
            // rev_next order. With 2 leaving and 3 entering, the first row starts at next and the
            // second at next + 3.
            reach->areaTravelTimes = next;
            int j = 0;
            for (const aasReachLink_t* in = area.rev_reach; in != nullptr; in = in->rev_next, j++) {
                next[j] = TimeThroughArea(i, in->end, reach->start);
                maxTime = std::max(maxTime, next[j]);
            }
            next += j;
        }
        // A negative cluster is a negated portal number, so -3 stands for portal 3. The slowest
        // crossing is kept because the portal caches do not record by which reachability the
        // portal was entered.
        if (area.cluster < 0) {
            portalMaxTravelTimes[-area.cluster] = maxTime;
        }
    }
}

// The flood's copies: every area's record and its entering reachabilities in one array each, its state and
// queue sized for the largest cluster.
void zkAASLocal::BuildFloodTables() {
    const int numAreas = file->areas.Num();
    int numLinks = 0;
    for (int i = 0; i < numAreas; i++) {
        numLinks += CountChain(file->areas[i].rev_reach, true);
    }
    // Starting at 1 keeps the state and queue arrays from being empty when no cluster has
    // reachable areas.
    int largest = 1;
    for (int i = 0; i < file->clusters.Num(); i++) {
        largest = std::max(largest, file->clusters[i].numReachableAreas);
    }
    // The extra record closes the last range: the links of area i run from its firstLink up to the
    // firstLink of area i + 1. Areas with 2, 0 and 3 entering links start at 0, 2 and 2, and the
    // closing record holds 5.
    floodAreas = new aasFloodArea_t[numAreas + 1]();
    floodLinks = new aasFloodLink_t[std::max(numLinks, 1)]();
    floodState = new aasFloodState_t[largest]();
    floodQueue = new int[largest]();
    int next = 0;
    for (int i = 0; i < numAreas; i++) {
        const aasAreaRecord_t& area = file->areas[i];
        floodAreas[i] = {area.travelFlags, next};
        for (const aasReachLink_t* reach = area.rev_reach; reach != nullptr; reach = reach->rev_next) {
            const aasAreaRecord_t& from = file->areas[reach->fromAreaNum];
            // The row of times for leaving the from area by this reachability, held as an offset
            // into the pool. A reachability without a row is pointed at the zeros, so crossing its
            // area costs nothing.
            const long long times =
                reach->areaTravelTimes != nullptr ? reach->areaTravelTimes - areaTravelTimes : numAreaTravelTimes;
            floodLinks[next++] = {reach->travelType, static_cast<uint32_t>(times), reach->fromAreaNum, from.cluster,
                                  from.clusterAreaNum, reach->travelTime, reach->number,
                                  (from.flags & AAS_AREA_LEDGE) != 0};
        }
    }
    floodAreas[numAreas].firstLink = next;
}

// Brings the copies in line with the area's current travel flags and the travel types of its
// entering reachabilities. Times, numbers and clusters are not refreshed, so a change to those
// needs the tables built again.
void zkAASLocal::SyncFloodArea(int areaNum) {
    const aasAreaRecord_t& area = file->areas[areaNum];
    floodAreas[areaNum].travelFlags = area.travelFlags;
    aasFloodLink_t* link = floodLinks + floodAreas[areaNum].firstLink;
    // The copies were written in this chain's order, so link and reach stay paired only while the
    // chain keeps its order and length.
    for (const aasReachLink_t* reach = area.rev_reach; reach != nullptr; reach = reach->rev_next, link++) {
        link->travelType = reach->travelType;
    }
}

void zkAASLocal::AllocateRouteCaches() {
    const int numClusters = file->clusters.Num();
    areaCacheIndexSize = 0;
    for (int i = 0; i < numClusters; i++) {
        areaCacheIndexSize += file->clusters[i].numReachableAreas;
    }
    // A two-level view of one flat array of chain heads. With clusters of 3 and 2 reachable areas,
    // cluster 0 starts at head 0 and cluster 1 at head 3.
    areaCacheIndex = new aasRouteCache_t**[std::max(numClusters, 1)];
    areaCacheHeads = new aasRouteCache_t*[std::max(areaCacheIndexSize, 1)]();
    aasRouteCache_t** heads = areaCacheHeads;
    for (int i = 0; i < numClusters; i++) {
        areaCacheIndex[i] = heads;
        heads += file->clusters[i].numReachableAreas;
    }
    // Portal caches are filed by the number of their goal area, so every area gets a chain head.
    portalCacheIndexSize = file->areas.Num();
    portalCacheIndex = new aasRouteCache_t*[std::max(portalCacheIndexSize, 1)]();
    areaUpdate = new aasRouteUpdate_t[std::max(file->areas.Num(), 1)]();
    // The slot after the last portal is for the goal area, from which FillPortalCache starts.
    portalUpdate = new aasRouteUpdate_t[file->portals.Num() + 1]();
    goalAreaTravelTimes = new uint16_t[std::max(file->areas.Num(), 1)]();
    cacheListStart = cacheListEnd = nullptr;
    totalCacheMemory = 0;
}

void zkAASLocal::FreeRouting() {
    // The caches are not taken out of their index chains, because the index arrays are freed just
    // below. UnlinkCache moves cacheListStart on, which ends the loop.
    while (cacheListStart != nullptr) {
        aasRouteCache_t* cache = cacheListStart;
        UnlinkCache(cache);
        FreeRouteCache(cache);
    }
    FreeArray(areaTravelTimes);
    FreeArray(portalMaxTravelTimes);
    numAreaTravelTimes = 0;
    FreeArray(floodAreas);
    FreeArray(floodLinks);
    FreeArray(floodState);
    FreeArray(floodQueue);
    FreeArray(areaCacheHeads);
    FreeArray(areaCacheIndex);
    areaCacheIndexSize = 0;
    FreeArray(portalCacheIndex);
    portalCacheIndexSize = 0;
    FreeArray(areaUpdate);
    FreeArray(portalUpdate);
    FreeArray(goalAreaTravelTimes);
    totalCacheMemory = 0;
}

// --- caches ---

// INT_MAX when the area has no number in that cluster.
int zkAASLocal::AreaIndexInCluster(int cluster, int areaNum) const {
    const aasAreaRecord_t& area = file->areas[areaNum];
    // The area's own cluster is not compared with the one asked for; FillAreaCache rules out
    // foreign areas before it relies on the number.
    if (area.cluster > 0) {
        // A negative number becomes INT_MAX, so callers reject every bad index with the one test
        // against the cluster's size.
        return area.clusterAreaNum >= 0 ? area.clusterAreaNum : INT_MAX;
    }
    if (-area.cluster >= file->portals.Num()) {
        return INT_MAX;
    }
    const aasClusterPortal_t& portal = file->portals[-area.cluster];
    // A portal has a number in each of its two clusters. Whatever is not the first is taken to be
    // the second, so the caller must pass one of the two.
    const int index = portal.clusters[0] == cluster ? portal.clusterAreaNum[0] : portal.clusterAreaNum[1];
    return index >= 0 ? index : INT_MAX;
}

// Null when the area has no place among the cluster's reachable areas.
aasRouteCache_t** zkAASLocal::AreaCacheHead(int cluster, int areaNum) {
    if (cluster < 0 || cluster >= file->clusters.Num()) {
        return nullptr;
    }
    const int index = AreaIndexInCluster(cluster, areaNum);
    // Also catches the INT_MAX of an area without a number, as numReachableAreas is an int and the
    // index is not below it.
    if (index >= file->clusters[cluster].numReachableAreas) {
        return nullptr;
    }
    return &areaCacheIndex[cluster][index];
}

aasRouteCache_t* zkAASLocal::NewRouteCache(int size) const {
    // Header, times and reachability numbers share one block. For a size of 10 that is the header,
    // 20 bytes of times and 10 bytes of numbers; the 16-bit times come first so that they stay
    // aligned.
    const size_t bytes = sizeof(aasRouteCache_t) + sizeof(uint16_t) * size + size;
    auto* cache = static_cast<aasRouteCache_t*>(::operator new(bytes));
    *cache = {};
    cache->size = size;
    cache->travelTimes = reinterpret_cast<uint16_t*>(cache + 1);
    cache->reachabilities = reinterpret_cast<uint8_t*>(cache->travelTimes + size);
    // A time of 0 means that no route is known, and the reachability number beside it then has no
    // meaning.
    std::fill_n(cache->travelTimes, size, 0);
    std::fill_n(cache->reachabilities, size, 0);
    // Starting at 1 rather than 0 lets the goal itself count as reached.
    cache->startTravelTime = 1;
    return cache;
}

// The arrays lie inside the cache's own block, so this one call frees them too. It must stay the
// counterpart of the ::operator new in NewRouteCache.
void zkAASLocal::FreeRouteCache(aasRouteCache_t* cache) { ::operator delete(cache); }

// Gives the times from the cluster's areas to areaNum. Caches for the same goal under different
// travel flags share a chain, and a missing one is filled on the spot. Null means that areaNum has
// no place in the cluster.
aasRouteCache_t* zkAASLocal::FindAreaCache(int cluster, int areaNum, int travelFlags) {
    aasRouteCache_t** head = AreaCacheHead(cluster, areaNum);
    if (head == nullptr) {
        return nullptr;
    }
    aasRouteCache_t* cache = *head;
    while (cache != nullptr && cache->travelFlags != travelFlags) {
        cache = cache->next;
    }
    if (cache == nullptr) {
        cache = NewRouteCache(file->clusters[cluster].numReachableAreas);
        cache->type = CACHETYPE_AREA;
        cache->cluster = cluster;
        cache->areaNum = areaNum;
        cache->travelFlags = travelFlags;
        cache->next = *head;
        if (*head != nullptr) {
            (*head)->prev = cache;
        }
        *head = cache;
        FillAreaCache(cache);
    }
    // A new cache enters the recency list and the byte count here, after it is filled; a found one
    // moves to the newest end.
    TouchCache(cache);
    return cache;
}

// Does not return null, but areaNum must be a valid index. The cluster is stored and not compared,
// so callers must pass the same one for a given goal, which PortalFirstCluster sees to.
aasRouteCache_t* zkAASLocal::FindPortalCache(int cluster, int areaNum, int travelFlags) {
    aasRouteCache_t* cache = portalCacheIndex[areaNum];
    while (cache != nullptr && cache->travelFlags != travelFlags) {
        cache = cache->next;
    }
    if (cache == nullptr) {
        cache = NewRouteCache(file->portals.Num());
        cache->type = CACHETYPE_PORTAL;
        cache->cluster = cluster;
        cache->areaNum = areaNum;
        cache->travelFlags = travelFlags;
        cache->next = portalCacheIndex[areaNum];
        if (cache->next != nullptr) {
            cache->next->prev = cache;
        }
        portalCacheIndex[areaNum] = cache;
        FillPortalCache(cache);
    }
    TouchCache(cache);
    return cache;
}

// A first-in first-out flood backwards from the goal that queues an area again whenever its time improves;
// among equal times the reachability found first stays. It reads the flood's compact copies of the areas
// and their entering reachabilities, and its state is one small record per area of the cluster, written
// only when the area's time improves. The queue is a ring of cluster indices: an index is queued at most
// once at a time, so the cluster's size is enough. Every record is out of the queue when a flood ends.
void zkAASLocal::FillAreaCache(aasRouteCache_t* cache) {
    const int n = cache->size;
    const int cluster = cache->cluster;
    const int goalIndex = AreaIndexInCluster(cluster, cache->areaNum);
    // The cache stays all zeros and is kept, so asking again costs no flood and finds no route.
    if (goalIndex >= n) {
        return;
    }
    // The bits that the traveller may not use. With 0110 allowed, a type of 0010 passes, while
    // 1010 leaves 1000 and is refused.
    const int bad = ~cache->travelFlags;
    const bool ledgePenalty = (cache->travelFlags & AAS_TFL_FLY) == 0;
    // Held in locals: the byte stores to the cache could alias the members, which would be read again after each.
    uint16_t* const times = cache->travelTimes;
    uint8_t* const reachabilities = cache->reachabilities;
    aasFloodState_t* const states = floodState;
    int* const queue = floodQueue;
    const aasFloodArea_t* const areas = floodAreas;
    const aasFloodLink_t* const links = floodLinks;
    const uint16_t* const inAreaTimes = areaTravelTimes;
    // Since times add up from at least 1, no later sum is below this one, and the goal's entry is
    // not rewritten.
    times[goalIndex] = cache->startTravelTime;
    // Leaving the goal reads the pool's zeros.
    states[goalIndex] = {cache->areaNum, static_cast<uint32_t>(numAreaTravelTimes), cache->startTravelTime, true};
    queue[0] = goalIndex;
    int head = 0;
    int queued = 1;
    while (queued > 0) {
        aasFloodState_t& update = states[queue[head]];
        head = head + 1 < n ? head + 1 : 0;
        queued--;
        update.isInList = false;
        // Every time this area hands on is at least its own, so nothing in its turn improves it: its record stays.
        const uint16_t base = update.tmpTravelTime;
        // The row for the reachability by which the route leaves this area. Its columns follow the
        // order of the entering links, so the two pointers must advance together, also for links
        // that are skipped.
        const uint16_t* inAreaTime = inAreaTimes + update.inAreaTimes;
        const aasFloodLink_t* end = links + areas[update.areaNum + 1].firstLink;
        for (const aasFloodLink_t* link = links + areas[update.areaNum].firstLink; link != end;
             link++, inAreaTime++) {
            if ((link->travelType & bad) != 0 || (link->fromCluster > 0 && link->fromCluster != cluster)) {
                continue;
            }
            int k = link->fromClusterAreaNum >= 0 ? link->fromClusterAreaNum : INT_MAX;
            // Portals lie in two clusters, so their number depends on the cluster being flooded
            // and cannot be taken from the link.
            if (link->fromCluster <= 0) {
                k = AreaIndexInCluster(cluster, link->fromAreaNum);
            }
            if (k >= n) {
                continue;
            }
            // From a goal time of 1, a reachability of 50 into the goal gives 1 + 0 + 50 = 51. One
            // area further back, a crossing of 20 and a reachability of 30 give 51 + 20 + 30 =
            // 101.
            const uint16_t t = AddTimes(AddTimes(base, *inAreaTime), link->travelTime);
            // The area's travel flags last: only an improvement reads its record.
            if ((times[k] != 0 && t >= times[k]) || (areas[link->fromAreaNum].travelFlags & bad) != 0) {
                continue;
            }
            times[k] = t;
            reachabilities[k] = link->number;
            aasFloodState_t& state = states[k];
            state.areaNum = link->fromAreaNum;
            state.inAreaTimes = link->inAreaTimes;
            // The penalty is only handed on: with t at 101 the cache keeps 101 for the ledge area,
            // while areas behind it reckon from 101 plus the penalty. Travellers that can fly are
            // spared it.
            state.tmpTravelTime = ledgePenalty && link->fromLedge ? AddTimes(t, AAS_LEDGE_PENALTY) : t;
            // An area still waiting has just had its record overwritten and will hand on the
            // better time at its turn.
            if (!state.isInList) {
                state.isInList = true;
                // Wraps round the ring: with n = 5, head = 3 and queued = 3, position 6 becomes
                // slot 1.
                queue[head + queued < n ? head + queued : head + queued - n] = k;
                queued++;
            }
        }
    }
}

// Spreads from the goal's cluster through portals into the clusters beyond. Each turn takes the
// area cache towards the goal or portal that was popped and offers its times to the cluster's
// portals, queueing again those that improve.
void zkAASLocal::FillPortalCache(aasRouteCache_t* cache) {
    const int numPortals = file->portals.Num();
    aasRouteUpdate_t* head = nullptr;
    aasRouteUpdate_t* tail = nullptr;
    aasRouteUpdate_t* first = &portalUpdate[numPortals];
    first->cluster = cache->cluster;
    first->areaNum = cache->areaNum;
    first->tmpTravelTime = cache->startTravelTime;
    QueueAppend(head, tail, first);
    while (head != nullptr) {
        const aasRouteUpdate_t* update = QueuePop(head, tail);
        // May create area caches. No cache is dropped during the fill, so the pointers held here
        // and by the callers stay valid.
        const aasRouteCache_t* areaCache = FindAreaCache(update->cluster, update->areaNum, cache->travelFlags);
        if (areaCache == nullptr) {
            continue;
        }
        const aasAreaCluster_t& cluster = file->clusters[update->cluster];
        for (int i = 0; i < cluster.numPortals; i++) {
            const int portalNum = file->portalIndex[cluster.firstPortal + i];
            const aasClusterPortal_t& portal = file->portals[portalNum];
            const int k = AreaIndexInCluster(update->cluster, portal.areaNum);
            if (k >= cluster.numReachableAreas || areaCache->travelTimes[k] == 0) {
                continue;
            }
            const uint16_t t = AddTimes(areaCache->travelTimes[k], update->tmpTravelTime);
            // The popped portal can be listed in this cluster too. Its sum is not below the time
            // it already has, so its slot, which update still points at, is not overwritten during
            // the loop.
            if (cache->travelTimes[portalNum] != 0 && t >= cache->travelTimes[portalNum]) {
                continue;
            }
            cache->travelTimes[portalNum] = t;
            // Counted in the portal area's own chain: the first step from the portal towards the
            // goal.
            cache->reachabilities[portalNum] = areaCache->reachabilities[k];
            aasRouteUpdate_t* next = &portalUpdate[portalNum];
            // The flood goes on at the far side of the portal.
            next->cluster = portal.clusters[0] == update->cluster ? portal.clusters[1] : portal.clusters[0];
            next->areaNum = portal.areaNum;
            // The portal's own time leaves out the crossing, which is added only for what lies
            // beyond. With 40 in the area cache and 100 in the update, the portal gets 140, and a
            // slowest crossing of 25 starts the next cluster at 165.
            next->tmpTravelTime = AddTimes(t, portalMaxTravelTimes[portalNum]);
            QueueAppend(head, tail, next);
        }
    }
}

// The cache must be in the recency list, or the byte count would fall for memory that was not
// counted. The index chain is left as it is.
void zkAASLocal::UnlinkCache(aasRouteCache_t* cache) {
    if (cache->time_prev != nullptr) {
        cache->time_prev->time_next = cache->time_next;
    } else if (cacheListStart == cache) {
        cacheListStart = cache->time_next;
    }
    if (cache->time_next != nullptr) {
        cache->time_next->time_prev = cache->time_prev;
    } else if (cacheListEnd == cache) {
        cacheListEnd = cache->time_prev;
    }
    cache->time_next = cache->time_prev = nullptr;
    totalCacheMemory -= CacheBytes(cache);
}

void zkAASLocal::TouchCache(aasRouteCache_t* cache) {
    // The first cache in the list has no time_prev either, so it is recognised by cacheListStart.
    // A cache that passes neither test is new and has nothing to take off.
    if (cache->time_prev != nullptr || cacheListStart == cache) {
        UnlinkCache(cache);
    }
    cache->time_prev = cacheListEnd;
    cache->time_next = nullptr;
    if (cacheListEnd != nullptr) {
        cacheListEnd->time_next = cache;
    } else {
        cacheListStart = cache;
    }
    cacheListEnd = cache;
    totalCacheMemory += CacheBytes(cache);
}

// Out of the recency list and its index chain, and freed.
void zkAASLocal::DropCache(aasRouteCache_t* cache) {
    UnlinkCache(cache);
    // Without a predecessor the cache is the head of its chain, and the index has to point at the
    // next one. Area caches are indexed by cluster and area, portal caches by goal area.
    if (cache->prev != nullptr) {
        cache->prev->next = cache->next;
    } else if (cache->type == CACHETYPE_AREA) {
        *AreaCacheHead(cache->cluster, cache->areaNum) = cache->next;
    } else {
        portalCacheIndex[cache->areaNum] = cache->next;
    }
    if (cache->next != nullptr) {
        cache->next->prev = cache->prev;
    }
    FreeRouteCache(cache);
}

// The list must not be empty.
void zkAASLocal::DropOldestCache() { DropCache(cacheListStart); }

// The walks are over the live caches, which the pool's limit keeps few, not over the index, which grows
// with the map.
void zkAASLocal::DropClusterCaches(int cluster) {
    aasRouteCache_t* cache = cacheListStart;
    while (cache != nullptr) {
        // Read before the drop, which frees the cache.
        aasRouteCache_t* newer = cache->time_next;
        if (cache->type == CACHETYPE_AREA && cache->cluster == cluster) {
            DropCache(cache);
        }
        cache = newer;
    }
}

void zkAASLocal::DropPortalCaches() {
    aasRouteCache_t* cache = cacheListStart;
    while (cache != nullptr) {
        aasRouteCache_t* newer = cache->time_next;
        // Portal caches go whatever their goal, because their routes may run through any cluster
        // and they do not record which.
        if (cache->type == CACHETYPE_PORTAL) {
            DropCache(cache);
        }
        cache = newer;
    }
}

// The area caches of the clusters the area lies in, then every portal cache.
void zkAASLocal::DropCachesOfArea(int areaNum) {
    // The copies are refreshed before the caches go, so that the floods that refill them see the
    // new flags.
    SyncFloodArea(areaNum);
    const aasAreaRecord_t& area = file->areas[areaNum];
    // A portal belongs to two clusters, and area caches on both sides may route through it.
    if (area.cluster < 0) {
        const aasClusterPortal_t& portal = file->portals[-area.cluster];
        DropClusterCaches(portal.clusters[0]);
        if (portal.clusters[1] != portal.clusters[0]) {
            DropClusterCaches(portal.clusters[1]);
        }
    } else {
        DropClusterCaches(area.cluster);
    }
    DropPortalCaches();
}

int zkAASLocal::NumCaches(int kind) const {
    int count = 0;
    for (const aasRouteCache_t* cache = cacheListStart; cache != nullptr; cache = cache->time_next) {
        count += cache->type == kind ? 1 : 0;
    }
    return count;
}

void zkAASLocal::PrintCacheStats() const {
    // Indexed directly by cache type, so the type values must stay below 3.
    int counts[3] = {};
    int bytes[3] = {};
    for (const aasRouteCache_t* cache = cacheListStart; cache != nullptr; cache = cache->time_next) {
        counts[cache->type]++;
        bytes[cache->type] += CacheBytes(cache);
    }
    gameLocal.Printf("%6d area cache (%d KB)\n", counts[CACHETYPE_AREA], bytes[CACHETYPE_AREA] / 1024);
    gameLocal.Printf("%6d portal cache (%d KB)\n", counts[CACHETYPE_PORTAL], bytes[CACHETYPE_PORTAL] / 1024);
    gameLocal.Printf("%6d total cache (%d KB)\n", counts[CACHETYPE_AREA] + counts[CACHETYPE_PORTAL],
                     totalCacheMemory / 1024);
    gameLocal.Printf("%6d area travel times (%d KB)\n", numAreaTravelTimes,
                     numAreaTravelTimes * static_cast<int>(sizeof(uint16_t)) / 1024);
    gameLocal.Printf("%6d area cache entries (%d KB)\n", areaCacheIndexSize, areaCacheIndexSize * 8 / 1024);
    gameLocal.Printf("%6d portal cache entries (%d KB)\n", portalCacheIndexSize, portalCacheIndexSize * 8 / 1024);
}

// --- routing ---

const aasReachLink_t* zkAASLocal::NthReachOfArea(int areaNum, int n) const {
    // The reverse of the numbering in ComputeReachTravelTimes: 0 is the first reachability, and a
    // number past the end of the chain gives null.
    const aasReachLink_t* reach = file->areas[areaNum].reach;
    for (int i = 0; reach != nullptr && i < n; i++) {
        reach = reach->next;
    }
    return reach;
}

// For a portal the first of its two clusters is used, so that every query for that goal shares one
// portal cache.
int zkAASLocal::PortalFirstCluster(int areaNum) const {
    const int cluster = file->areas[areaNum].cluster;
    return cluster < 0 ? file->portals[-cluster].clusters[0] : cluster;
}

// A result of 0 stands both for no route and for already being in the goal area; RouteToGoalArea
// tells them apart by its return value.
int zkAASLocal::TravelTimeToGoalArea(int areaNum, const zkVec3& origin, int goalAreaNum, int travelFlags) {
    int travelTime = 0;
    const aasReachLink_t* reach = nullptr;
    if (file == nullptr || !RouteToGoalArea(areaNum, origin, goalAreaNum, travelFlags, travelTime, &reach)) {
        return 0;
    }
    return travelTime;
}

bool zkAASLocal::RouteFromPortal(int areaNum, const zkVec3& origin, int goalAreaNum, int travelFlags,
                                 int& travelTime, const aasReachLink_t** reach) {
    // The start is itself a portal, so the portal cache already holds its time to the goal, and
    // only the way from origin to the first reachability is added.
    const int startPortal = -file->areas[areaNum].cluster;
    const aasRouteCache_t* cache = FindPortalCache(PortalFirstCluster(goalAreaNum), goalAreaNum, travelFlags);
    if (cache->travelTimes[startPortal] == 0) {
        return false;
    }
    const aasReachLink_t* first = NthReachOfArea(areaNum, cache->reachabilities[startPortal]);
    if (first == nullptr) {
        return false;
    }
    *reach = first;
    travelTime = AddTimes(cache->travelTimes[startPortal], TimeThroughArea(areaNum, origin, first->start));
    return true;
}

bool zkAASLocal::RouteToGoalArea(int areaNum, const zkVec3& origin, int goalAreaNum, int travelFlags,
                                 int& travelTime, const aasReachLink_t** reach) {
    travelTime = 0;
    *reach = nullptr;
    if (file == nullptr) {
        return false;
    }
    // Success with a time of 0 and a null reach: callers must not follow reach just because the
    // result is true.
    if (areaNum == goalAreaNum) {
        return true;
    }
    if (!ValidArea(areaNum)) {
        gameLocal.Printf("RouteToGoalArea: areaNum %d out of range\n", areaNum);
        return false;
    }
    if (!ValidArea(goalAreaNum)) {
        gameLocal.Printf("RouteToGoalArea: goalAreaNum %d out of range\n", goalAreaNum);
        return false;
    }
    // Caches are trimmed here, before the query looks any up, because the code below holds several
    // cache pointers at once. The memory may therefore pass the limit until the next query.
    while (totalCacheMemory > AAS_CACHE_MEMORY_LIMIT) {
        DropOldestCache();
    }
    const int clusterNum = file->areas[areaNum].cluster;
    if (clusterNum < 0) {
        return RouteFromPortal(areaNum, origin, goalAreaNum, travelFlags, travelTime, reach);
    }
    int goalClusterNum = file->areas[goalAreaNum].cluster;
    if (goalClusterNum < 0) {
        const aasClusterPortal_t& portal = file->portals[-goalClusterNum];
        // A goal portal on the edge of the start's cluster is treated as lying inside it, so the
        // direct search below covers it. Otherwise the number stays negative and that search is
        // skipped.
        if (portal.clusters[0] == clusterNum || portal.clusters[1] == clusterNum) {
            goalClusterNum = clusterNum;
        }
    }
    if (clusterNum >= file->clusters.Num()) {
        return false;
    }
    const int startIndex = AreaIndexInCluster(clusterNum, areaNum);
    uint16_t bestTime = 0;
    const aasReachLink_t* bestReach = nullptr;
    bool sameCluster = false;
    if (clusterNum > 0 && goalClusterNum == clusterNum) {
        const aasRouteCache_t* cache = FindAreaCache(clusterNum, goalAreaNum, travelFlags);
        // startIndex may be INT_MAX, so it must be compared with the size before it is used as an
        // index.
        if (cache != nullptr && startIndex < cache->size && cache->travelTimes[startIndex] != 0) {
            bestReach = NthReachOfArea(areaNum, cache->reachabilities[startIndex]);
            if (bestReach != nullptr) {
                bestTime = AddTimes(cache->travelTimes[startIndex], TimeThroughArea(areaNum, origin, bestReach->start));
                sameCluster = true;
            }
        }
    }
    // Portals are tried even after a direct answer, since leaving the cluster and coming back can
    // be quicker.
    const aasRouteCache_t* portalCache = FindPortalCache(PortalFirstCluster(goalAreaNum), goalAreaNum, travelFlags);
    const aasAreaCluster_t& cluster = file->clusters[clusterNum];
    // After this test startIndex fits every area cache of the cluster, as they all have
    // numReachableAreas entries.
    if (startIndex >= cluster.numReachableAreas) {
        return false;
    }
    for (int i = 0; i < cluster.numPortals; i++) {
        const int portalNum = file->portalIndex[cluster.firstPortal + i];
        const aasClusterPortal_t& portal = file->portals[portalNum];
        if (portalCache->travelTimes[portalNum] == 0) {
            continue;
        }
        const aasRouteCache_t* areaCache = FindAreaCache(clusterNum, portal.areaNum, travelFlags);
        if (areaCache == nullptr || areaCache->travelTimes[startIndex] == 0) {
            continue;
        }
        const aasReachLink_t* candidate = NthReachOfArea(areaNum, areaCache->reachabilities[startIndex]);
        if (candidate == nullptr) {
            continue;
        }
        // Without a direct answer, every portal with a route is a candidate.
        if (sameCluster) {
            // A portal route whose next step leads back into this cluster or into another portal repeats the
            // same-cluster answer with a detour.
            const aasReachLink_t* onward = NthReachOfArea(portal.areaNum, portalCache->reachabilities[portalNum]);
            if (onward == nullptr) {
                continue;
            }
            const int onwardCluster = file->areas[onward->toAreaNum].cluster;
            if (onwardCluster < 0 || onwardCluster == clusterNum) {
                continue;
            }
        }
        // With 60 to reach the portal, 25 as its slowest crossing and 140 from there to the goal,
        // the candidate counts 225.
        const uint16_t t = AddTimes(AddTimes(areaCache->travelTimes[startIndex], portalCache->travelTimes[portalNum]),
                                    portalMaxTravelTimes[portalNum]);
        // On equal times the earlier answer stays: the direct one, or the portal listed first.
        if (bestReach == nullptr || t < bestTime) {
            bestReach = candidate;
            bestTime = t;
        }
    }
    if (bestReach == nullptr) {
        return false;
    }
    *reach = bestReach;
    travelTime = bestTime;
    return true;
}
