#ifndef MAPCOMPILER_DMAPLIGHTS_H
#define MAPCOMPILER_DMAPLIGHTS_H

// The map's lights as the compiler sees them: origin, frustum planes and
// bounds, material. A light entity's keys are read the way the light entity
// reads them; the frustum of a point light is its radius box around the
// origin, that of a projected light the box around its origin and its
// target, right, up and end points.

#include "baselib/mapfile/MapEntity.h"
#include "mapcompiler/DmapTypes.h"

// Adds the entity's light to the compiler's lights unless "noPrelight" is
// set; a light without a name stops the command.
void CreateMapLight(const zkMapEntity& mapEntity);

#endif
