#ifndef FRAMEWORK_STANDINS_RENDERSYSTEMSTANDIN_H
#define FRAMEWORK_STANDINS_RENDERSYSTEMSTANDIN_H

// Stand-in until the render models exist: the model manager's interface,
// with an object that holds nothing. The render system itself is the
// renderer's (renderer/RenderSystem.h).

#include "renderer/RenderSystem.h"

// The render model manager's interface; nothing of it is called yet.
class zkRenderModelManager {
public:
    virtual ~zkRenderModelManager() = default;
};

extern zkRenderModelManager* renderModelManager;

#endif
