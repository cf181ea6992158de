#ifndef BASELIB_GEOMETRY_WINDINGSCRATCH_H
#define BASELIB_GEOMETRY_WINDINGSCRATCH_H

// Scratch sizes shared by the winding operations: per-point arrays of up to
// this many entries stay on the stack, longer windings take their scratch
// from the heap. Fixed windings (64 points) plus the 4 points a clip may add
// always fit.

#include "baselib/geometry/ScratchArray.h"

constexpr int WINDING_STACK_POINTS = 128;

#endif
