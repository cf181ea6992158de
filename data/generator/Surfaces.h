#ifndef DATA_GENERATOR_SURFACES_H
#define DATA_GENERATOR_SURFACES_H

#include <string>

#include "data/generator/Image.h"
#include "data/generator/Random.h"

// The three maps of one lit wall surface, all from one height field.
struct zkSurfaceMaps {
    zkDataImage diffuse;
    zkDataImage normal;
    zkDataImage specular;
};

// Smooth, wrapping value noise in [0, 1] with `cells` lattice cells across the field.
zkDataField ValueNoise(int size, int cells, zkDataRandom& random);

// Tangent-space normals from heights (in texels): red grows with the surface
// turning towards +s (to the right), green towards +t (down the picture, the
// top row is t = 0), blue is the part along the surface normal. Each
// component n maps to (n + 1) / 2, as the interaction program unpacks it.
zkDataImage NormalMapFromHeight(const zkDataField& height, float bumpiness);

zkSurfaceMaps MakeBricks(zkDataRandom& random);
zkSurfaceMaps MakeTiles(zkDataRandom& random);
zkSurfaceMaps MakeMetal(zkDataRandom& random);
zkSurfaceMaps MakePlaster(zkDataRandom& random);
// A ladder's face: its rails and rungs, from no noise.
zkSurfaceMaps MakeLadder();

#endif
