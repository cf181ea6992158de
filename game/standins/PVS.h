#ifndef GAME_STANDINS_PVS_H
#define GAME_STANDINS_PVS_H

// Stand-in for the potentially visible set until the AI and navigation
// issue builds it: handles are handed out and freed, and it counts the
// ones in use so a leak shows. Without visibility data every area sees
// every other: a set holds any area asked about, and a test that names no
// area finds nothing.

struct pvsHandle_t {
    int i = -1;                     // -1: none
    unsigned int h = 0;             // generation
};

class zkPVS {
public:
    void Init() { handlesInUse = 0; }
    void Shutdown() { handlesInUse = 0; }
    pvsHandle_t SetupCurrentPVSFromAreas(const int* /*areas*/, int /*count*/, int /*type*/) {
        return pvsHandle_t{handlesInUse++, ++generation};
    }
    pvsHandle_t MergeCurrentPVS(pvsHandle_t /*a*/, pvsHandle_t /*b*/) {
        return pvsHandle_t{handlesInUse++, ++generation};
    }
    void FreeCurrentPVS(pvsHandle_t /*handle*/) { handlesInUse--; }
    bool InCurrentPVS(pvsHandle_t handle, const int* /*areas*/, int count) const { return handle.i >= 0 && count > 0; }
    int HandlesInUse() const { return handlesInUse; }

private:
    int handlesInUse = 0;
    unsigned int generation = 0;
};

#endif
