// Stand-in for reading an entity's MD3 frame blend, until the render
// world's entity record is built: it cannot read the shader parameters, so
// it says so once and takes the failure path (the instance is empty). The
// real reading takes parameters 8 and 9 truncated to ints as frames A and B
// and parameter 10 as the lerp.

#include "framework/Common.h"
#include "renderer/model/RenderModelMD3.h"

bool R_MD3EntityFrameBlend(const renderEntity_t*, md3FrameBlend_t&) {
    static bool told = false;
    if (!told) {
        told = true;
        common->Printf("MD3 models: entity frame parameters cannot be read before render entities exist\n");
    }
    return false;
}
