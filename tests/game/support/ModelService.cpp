/*
 * Initialises the global render model manager and returns its address; each call runs Init again.
 */
#include "tests/game/support/ModelService.h"

#include "renderer/model/RenderModelManagerLocal.h"

#define ZK_SERVICE_EXPORT __attribute__((visibility("default")))

extern "C" ZK_SERVICE_EXPORT zkRenderModelManager* StartModelService() {
    renderModelManagerLocal.Init();
    return &renderModelManagerLocal;
}
