#ifndef FRAMEWORK_STANDINS_RENDERSYSTEMSTANDIN_H
#define FRAMEWORK_STANDINS_RENDERSYSTEMSTANDIN_H

// Stand-in until the render models are loaded: the model manager's real
// interface, with an object that holds no models. The render system itself
// is the renderer's (renderer/RenderSystem.h).

#include "renderer/RenderSystem.h"
#include "renderer/model/RenderModel.h"

#endif
