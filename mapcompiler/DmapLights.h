#ifndef MAPCOMPILER_DMAPLIGHTS_H
#define MAPCOMPILER_DMAPLIGHTS_H

// The map's lights as the compiler sees them: origin, frustum planes and
// bounds, material. A light entity's keys become a render light through the
// game's edit object (its stand-in while no module is bound), and the
// renderer's projection gives the frustum.

#include "baselib/mapfile/MapEntity.h"
#include "mapcompiler/DmapTypes.h"

// Adds the entity's light to the compiler's lights unless "noPrelight" is
// set; a light without a name stops the command.
void CreateMapLight(const zkMapEntity& mapEntity);

#endif
