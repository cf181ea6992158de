#ifndef MAPCOMPILER_LIGHTSHADOWS_H
#define MAPCOMPILER_LIGHTSHADOWS_H

// Prelight shadow volumes: the world's casting triangles for each map light,
// optimised and handed to the renderer's shadow-volume builder; the result
// is written as the light's "_prelight_" shadow model.
//
// The builder is the renderer front end's clipped shadow volume; tests put
// a recording builder in its place.

#include "mapcompiler/DmapTypes.h"
#include "renderer/frontend/ShadowVolume.h"

struct triSurface_t;

// Builds the volume of casters (shared vertices, silhouette data derived)
// for the light in the renderer's generation mode (SG_CLIPPED, or SG_OPTIMIZED,
// which calls back the compiler's occluder optimiser); returns a surface from
// the renderer's allocators, or null.
using dmapShadowVolumeBuilder_t = triSurface_t* (*)(const triSurface_t* casters, const dmapLight_t& light, int mode);
extern dmapShadowVolumeBuilder_t dmapShadowVolumeBuilder;

// Sets the light's shadowTris.
void BuildLightShadows(dmapEntity_t& entity, dmapLight_t& light);
triSurface_t* CreateLightShadow(areaGroupList_t& groups, const dmapLight_t& light);

#endif
