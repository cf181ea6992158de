#include "framework/standins/MapCompilerStandin.h"

#include "baselib/core/Lib.h"
#include "framework/Common.h"

void Dmap_f(const zkCmdArgs&) {
    zkLib::common->Printf("dmap: the map compiler is not part of this build\n");
}
