#ifndef GAME_STANDINS_AAS_H
#define GAME_STANDINS_AAS_H

// Stand-in for the navigation objects until the AI and navigation issue
// builds them: one per navigation type, holding the navigation file that
// the engine's file manager loads for the map (none when the map has none).
// No routing is done.

#include "baselib/geometry/Bounds.h"
#include "baselib/text/Str.h"

class zkAASFile;
struct aasFileParams_t;

class zkAAS {
public:
    virtual ~zkAAS() = default;
    // Loads the map's navigation file; false when there is none.
    virtual bool Init(const char* fileName, unsigned int mapFileCRC) = 0;
    // Null while no file is loaded.
    virtual const aasFileParams_t* GetSettings() const = 0;
    virtual void SetAreasInBounds(const zkBounds& bounds, int areaContents, bool closed) = 0;
    // The name of the loaded navigation file ("" without one).
    virtual const char* GetFileName() const = 0;
    // Routing is not built: statistics name the file, and no area counts as reachable.
    virtual void PrintStats() const = 0;
    virtual int ReachableAreaNearPoint(const zkVec3& origin, const zkBounds& bounds, int areaFlags,
                                       int excludeTravelFlags) const = 0;
    // Whether reachability answers mean anything: false until routing is built.
    virtual bool CanRoute() const = 0;
};

class zkAASLocal : public zkAAS {
public:
    ~zkAASLocal() override;
    bool Init(const char* fileName, unsigned int mapFileCRC) override;
    const aasFileParams_t* GetSettings() const override;
    void SetAreasInBounds(const zkBounds&, int, bool) override {}
    const char* GetFileName() const override { return fileName.c_str(); }
    void PrintStats() const override;
    int ReachableAreaNearPoint(const zkVec3&, const zkBounds&, int, int) const override { return 0; }
    bool CanRoute() const override { return false; }

private:
    void FreeFile();
    zkAASFile* file = nullptr;
    zkStr fileName;
};

#endif
