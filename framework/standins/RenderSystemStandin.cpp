// Stand-in render model manager: an empty object behind the interface.

#include "framework/standins/RenderSystemStandin.h"

namespace {

class zkRenderModelManagerStandin : public zkRenderModelManager {};

zkRenderModelManagerStandin renderModelManagerStandin;

}  // namespace

zkRenderModelManager* renderModelManager = &renderModelManagerStandin;
