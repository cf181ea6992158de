#ifndef MAPCOMPILER_DMAP_H
#define MAPCOMPILER_DMAP_H

// The map compiler: the console command "dmap" turns "maps/<name>.map" into
// the world file "maps/<name>.proc" and then has the collision manager
// build the map's collision model.
//
// One global state record, reset at the start of every run, holds
// everything a run builds. It owns it all through owning types, so a stage
// that raises the common error (which throws) abandons the command without
// leaking: the run's guard frees the compile on the way out.

#include <deque>
#include <memory>
#include <vector>

#include "baselib/geometry/Bounds.h"
#include "baselib/mapfile/MapFile.h"
#include "baselib/text/CmdArgs.h"
#include "mapcompiler/DmapCommand.h"
#include "mapcompiler/DmapModels.h"
#include "mapcompiler/DmapTypes.h"
#include "mapcompiler/PlaneSet.h"

struct compilerGlobals_t {
    static constexpr int MAP_FILE_BASE_SIZE = 1024;

    char mapFileBase[MAP_FILE_BASE_SIZE] = {};
    std::unique_ptr<zkMapFile> mapFile;
    zkDmapPlaneSet mapPlanes;
    std::vector<dmapEntity_t> entities;  // numEntities is its size
    int entityNum = 0;
    std::vector<std::unique_ptr<dmapLight_t>> mapLights;
    bool verbose = false;
    bool noOptimize = false;
    bool verboseentities = false;
    bool noCurves = false;
    bool carveAll = false;
    bool noTJunc = false;
    bool noFlood = false;
    bool noClipSides = false;
    bool noLightCarve = false;
    int shadowOptLevel = 0;
    zkBounds drawBounds;
    bool drawflag = false;
    int totalShadowTriangles = 0;
    int totalShadowVerts = 0;
    // The world's inter-area portals.
    std::vector<interAreaPortal_t> interAreaPortals;
    // Surfaces of the models inlined into the world.
    std::deque<dmapModelSurface_t> inlinedSurfaces;

    int NumEntities() const { return static_cast<int>(entities.size()); }
};

extern compilerGlobals_t dmapGlobals;

// The whole compile of one command line. Returns why it wrote no world
// file, in one line: empty when it wrote one or only printed the usage.
zkStr RunDmap(const zkCmdArgs& args);
void ResetCompilerGlobals();
// The per-entity stages; false when the entity leaked.
bool CompileEntity(dmapEntity_t& entity, bool floodFill);

#endif
