#include "framework/standins/MapCompilerStandin.h"

#include "baselib/core/Lib.h"
#include "framework/Common.h"

// An error, not a note: a build script running "dmap" must not take the
// run for a compiled map.
void Dmap_f(const zkCmdArgs&) {
    zkLib::common->Error("dmap: the map compiler is not built yet");
}
