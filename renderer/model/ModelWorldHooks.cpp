/*
 * Defines two of the declared model hooks as functions that do nothing.
 */
#include "renderer/model/ModelWorldHooks.h"

void R_FreeEntityDefsUsingModel(zkRenderModel*) {}

void R_RecreateWorldReferences() {}
