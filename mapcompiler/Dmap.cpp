/*
 * Runs the "dmap" command from its arguments to the finished files. Dmap_f wraps RunDmap with
 * warnings, screen updates and failure reports; RunDmap resets the shared dmapGlobals, reads the
 * options, loads the map, compiles its entities one by one and writes the world file. The stages
 * pass their results on through dmapGlobals and the entity, so their order matters. A leak stops
 * the run before anything is written and before the collision model is built. Errors are thrown,
 * and a guard frees the compile as they pass.
 */
#include "mapcompiler/Dmap.h"

#include <cstdlib>
#include <cstring>

#include "baselib/core/Exception.h"
#include "baselib/core/Lib.h"
#include "baselib/core/TimeUnits.h"
#include "collision/CollisionModel.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/CommonLocal.h"
#include "framework/FileSystem.h"
#include "framework/files/FileNames.h"
#include "mapcompiler/DmapStages.h"
#include "sys/Sys.h"

compilerGlobals_t dmapGlobals;

namespace {

constexpr const char* USAGE_TEXT =
    "Usage: dmap [options] mapfile\nOptions:\nnoCurves          = don't process curves\n"
    "noCM              = don't create collision map\nnoAAS             = don't create AAS files\n";

// The options of one command line.
struct dmapOptions_t {
    bool noCM = false;
    zkStr mapName;
};

bool Is(const char* word, const char* option) {
    return zkStr::CompareNoCase(word, option) == 0;
}

// Applies one option word; false when the word is no option.
bool ApplyOption(const zkCmdArgs& args, int& i, const char* word, dmapOptions_t& options) {
    compilerGlobals_t& g = dmapGlobals;
    if (Is(word, "glview")) {
    } else if (Is(word, "v")) {
        common->Printf("verbose = true\n");
        g.verbose = true;
    } else if (Is(word, "draw")) {
        common->Printf("drawflag = true\n");
        g.drawflag = true;
    } else if (Is(word, "noFlood")) {
        common->Printf("noFlood = true\n");
        g.noFlood = true;
    } else if (Is(word, "noLightCarve")) {
        common->Printf("noLightCarve = true\n");
        g.noLightCarve = true;
    } else if (Is(word, "lightCarve")) {
        common->Printf("noLightCarve = false\n");
        // Undoes the default that RunDmap sets before the arguments are read.
        g.noLightCarve = false;
    } else if (Is(word, "noOpt")) {
        common->Printf("noOptimize = true\n");
        g.noOptimize = true;
    } else if (Is(word, "verboseentities")) {
        common->Printf("verboseentities = true\n");
        g.verboseentities = true;
    } else if (Is(word, "noCurves")) {
        common->Printf("noCurves = true\n");
        g.noCurves = true;
    } else if (Is(word, "noModels")) {
        common->Printf("noModels = true\n");
    } else if (Is(word, "noClipSides")) {
        common->Printf("noClipSides = true\n");
        g.noClipSides = true;
    } else if (Is(word, "noCarve")) {
        common->Printf("noCarve = true\n");
        g.carveAll = false;
    } else if (Is(word, "shadowOpt")) {
        // Takes the next word as its value, and atoi turns a word without a number into 0.
        // Advancing i, a reference to the caller's counter, keeps that value from being read as
        // the map name: "shadowOpt 2 foo" sets 2 and compiles foo.
        g.shadowOptLevel = atoi(args.Argv(i + 1));
        i++;
        common->Printf("shadowOpt = %i\n", g.shadowOptLevel);
    } else if (Is(word, "noTjunc")) {
        common->Printf("noTJunc = true\n");
        common->Printf("forcing noOptimize = true\n");
        g.noTJunc = true;
        // The optimiser fixes T-junctions in what it rebuilds, so leaving them alone means it
        // can't run either.
        g.noOptimize = true;
    } else if (Is(word, "noCM")) {
        common->Printf("noCM = true\n");
        options.noCM = true;
    } else if (Is(word, "noAAS")) {
        common->Printf("noAAS = true\n");
    } else if (Is(word, "editorOutput")) {
        // No editor window exists on this platform to hand the output to.
    } else {
        return false;
    }
    return true;
}

// Walks the arguments; false (after the usage error) without a map name.
void ParseArguments(const zkCmdArgs& args, dmapOptions_t& options) {
    for (int i = 1; i < args.Argc(); i++) {
        const char* word = args.Argv(i);
        // One leading dash is optional, so "-v" and "v" are the same, and a lone "-" is skipped.
        if (word[0] == '-') {
            word++;
            if (word[0] == '\0') {
                continue;
            }
        }
        // The first word that is no option is the map name and ends the reading. Options must
        // therefore come before it: in "dmap foo noCM" the noCM has no effect.
        if (!ApplyOption(args, i, word, options)) {
            options.mapName = word;
            return;
        }
    }
    common->Error("usage: dmap [options] mapfile");
}

// The map path with "maps/" in front (unless it already begins with
// "maps"); the name is outside input (rcon can run dmap), so it must pass
// the file system's validator before anything is removed or written.
void SetMapFileBase(dmapOptions_t& options) {
    // A reference, so the caller's mapName is changed too and the load later uses the completed
    // path.
    zkStr& name = options.mapName;
    // Slashes are unified first, so the prefix test and the validator see a single form of the
    // path.
    name.ToForwardSlashes();
    if (zkStr::CompareNoCaseN(name.c_str(), "maps", 4) != 0) {
        name = zkStr("maps/") + name;
    }
    zkStr base = name;
    base.RemoveExtension();
    // Equal length is refused as well because the terminator needs a place: a buffer of 1024 holds
    // 1023 characters. The error throws, so the removal below is never reached with a refused
    // name.
    if (!IsValidRelativePath(name.c_str()) || base.Length() >= compilerGlobals_t::MAP_FILE_BASE_SIZE) {
        common->Error("dmap: invalid map name '%s'", name.c_str());
    }
    zkStr::Copynz(dmapGlobals.mapFileBase, base.c_str(), compilerGlobals_t::MAP_FILE_BASE_SIZE);
    // A stale leak file must not outlive the compile that fixes the leak.
    zkLib::fileSystem->RemoveFile((base + ".lin").c_str());
}

bool CompileEntities() {
    // Only the first entity with primitives is compiled verbosely unless verboseentities is set.
    // The saved value is put back after the last entity.
    const bool verbose = dmapGlobals.verbose;
    for (int i = 0; i < dmapGlobals.NumEntities(); i++) {
        dmapGlobals.entityNum = i;
        dmapEntity_t& entity = dmapGlobals.entities[static_cast<size_t>(i)];
        if (entity.primitives.empty()) {
            continue;
        }
        common->Printf("############### entity %i ###############\n", i);
        // Only entity 0, the world, is flooded for leaks.
        if (!CompileEntity(entity, i == 0)) {
            return false;
        }
        if (!dmapGlobals.verboseentities) {
            dmapGlobals.verbose = false;
        }
    }
    dmapGlobals.verbose = verbose;
    return true;
}

// Needs dmapGlobals.mapFile, which therefore has to stay loaded until this is done. `start` is the
// time at which the compile ended, so the seconds printed cover this step alone.
void BuildCollisionModel(int start) {
    // Executed at once rather than queued, so the disconnect comes before the collision manager
    // loads the map.
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "disconnect");
    collisionModelManager->LoadMap(dmapGlobals.mapFile.get(), false);
    collisionModelManager->FreeMap();
    const int end = zkLib::sys->GetMilliseconds();
    common->Printf("-------------------------------------\n");
    common->Printf("%5.0f seconds to create collision map\n", (end - start) * MS_TO_SECONDS);
}

// Frees the compile on every way out of a run, the error's included.
struct compileGuard_t {
    ~compileGuard_t() {
        FreeCompilerMap();
        dmapGlobals.mapFile.reset();
        dmapGlobals.mapPlanes.Clear();
    }
};

}  // namespace

// Sets every option to off or zero. The defaults of a real run differ and are set by RunDmap
// afterwards.
void ResetCompilerGlobals() {
    compilerGlobals_t& g = dmapGlobals;
    FreeCompilerMap();
    g.mapFileBase[0] = '\0';
    g.mapFile.reset();
    g.mapPlanes.Clear();
    g.entityNum = 0;
    g.verbose = g.noOptimize = g.verboseentities = g.noCurves = g.carveAll = false;
    g.noTJunc = g.noFlood = g.noClipSides = g.noLightCarve = false;
    g.shadowOptLevel = 0;
    g.drawBounds.Clear();
    g.drawflag = false;
    g.totalShadowTriangles = 0;
    g.totalShadowVerts = 0;
}

// Each stage works on what the earlier ones left in the entity, so they can't be reordered freely.
// On a leak the remaining stages are skipped.
bool CompileEntity(dmapEntity_t& entity, bool floodFill) {
    entity.tree = FaceBSP(BuildStructuralFaceList(entity.primitives));
    MakeTreePortals(*entity.tree);
    FilterBrushesIntoTree(entity);
    // Only a tree whose flood reports no leak may have its outside filled. With noFlood neither
    // the leak test nor the filling happens.
    if (floodFill && !dmapGlobals.noFlood) {
        if (FloodEntities(*entity.tree)) {
            FillOutside(entity);
        } else {
            common->Printf("**********************\n");
            common->Warning("******* leaked *******");
            common->Printf("**********************\n");
            LeakFile(*entity.tree);
            return false;
        }
    }
    // Keeps only the side parts in non-opaque leaves, so it has to follow the filling of the
    // outside.
    ClipSidesByTree(entity);
    // Needs the visible hulls just made: without them no area portal side is found, and areas
    // would run into each other.
    FloodAreas(entity);
    PutPrimitivesInAreas(entity);
    PrelightEntity(entity);
    // The optimiser fixes the T-junctions of what it rebuilt itself; only an entity left unoptimised gets the
    // pass of its own.
    if (!dmapGlobals.noOptimize) {
        OptimizeEntity(entity);
    } else if (!dmapGlobals.noTJunc) {
        FixEntityAreaTjunctions(entity);
    }
    FixGlobalTjunctions(entity);
    return true;
}

zkStr RunDmap(const zkCmdArgs& args) {
    // Comes before the usage check, so even a call without arguments clears what an earlier run
    // left behind.
    ResetCompilerGlobals();
    if (args.Argc() < 2) {
        common->Printf("%s", USAGE_TEXT);
        return "";
    }
    common->Printf("---- dmap ----\n");
    // Set after the reset and before the arguments are read, so that noCarve, shadowOpt and
    // lightCarve can override them.
    dmapGlobals.carveAll = true;
    dmapGlobals.shadowOptLevel = 1;
    dmapGlobals.noLightCarve = true;
    dmapOptions_t options;
    ParseArguments(args, options);
    SetMapFileBase(options);
    // Made before the load, so a map that fails to load or a stage that throws is cleaned up as
    // well.
    const compileGuard_t guard;
    const int start = zkLib::sys->GetMilliseconds();
    if (!LoadDMapFile(options.mapName.c_str())) {
        return FormatTemp("dmap %s: the map file did not load, no world file written", options.mapName.c_str());
    }
    const bool leaked = !CompileEntities();
    if (!leaked) {
        WriteOutputFile();
    }
    // Releases the compile before the collision build. The map file isn't reset until the guard
    // runs, because BuildCollisionModel still reads it.
    FreeCompilerMap();
    common->Printf("%i total shadow triangles\n", dmapGlobals.totalShadowTriangles);
    common->Printf("%i total shadow verts\n", dmapGlobals.totalShadowVerts);
    common->Printf("-----------------------\n");
    const int end = zkLib::sys->GetMilliseconds();
    common->Printf("%5.0f seconds for dmap\n", (end - start) * MS_TO_SECONDS);
    // A leak still prints the totals and the time, but leaves before the collision model. The text
    // returned is what Dmap_f reports.
    if (leaked) {
        return FormatTemp("dmap %s: the map leaked, no world file written", options.mapName.c_str());
    }
    if (!options.noCM) {
        BuildCollisionModel(end);
    }
    return "";
}

// Handles two kinds of failure: a returned text is reported and the command ends normally, while
// an exception is reported and passed on.
void Dmap_f(const zkCmdArgs& args) {
    // Screen update stays tied to this command even when the compile stops with an error.
    struct screenUpdateGuard_t {
        screenUpdateGuard_t() { common->SetScreenUpdateOnPrint(true); }
        ~screenUpdateGuard_t() { common->SetScreenUpdateOnPrint(false); }
    };
    common->ClearWarnings("running dmap");
    // Declared outside the block so that it is reported after the guard has switched screen
    // updates off again.
    zkStr failure;
    {
        const screenUpdateGuard_t screenUpdate;
        try {
            failure = RunDmap(args);
        } catch (const zkException& error) {
            commonLocal.ReportCommandFailure(FormatTemp("dmap stopped by an error: %s", error.error));
            // Thrown on so that the caller still sees the error; the warnings at the end aren't
            // printed in that case.
            throw;
        }
    }
    if (failure.Length() != 0) {
        commonLocal.ReportCommandFailure(failure.c_str());
    }
    common->PrintWarnings();
}
