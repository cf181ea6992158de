#ifndef DATA_GENERATOR_PODSPAWNERMODELS_H
#define DATA_GENERATOR_PODSPAWNERMODELS_H

// The pod spawner: a stalk standing on the floor with an arm reaching out
// along +x, under whose end hangs the "PodPosition" joint where it grows
// its pods. A jointed text model whose joints keep the identity orientation
// in the bind pose; model space has z up, the floor at z = 0. Nothing here
// draws random numbers.

#include <string>

// Where the pod hangs in the bind pose: POD_REACH ahead of the stalk, POD_HEIGHT over the floor.
constexpr float POD_REACH = 40.0f;
constexpr float POD_HEIGHT = 64.0f;
// While a pod grows, its joint comes down this far to where it hangs, out of the cap under the arm's end.
constexpr float POD_GROW_RISE = 16.0f;

std::string MakePodSpawnerMesh();
// The arm sways a little.
std::string MakePodSpawnerIdleAnim();
// Three seconds: the pod's joint comes down from the arm's end to where it hangs.
std::string MakePodSpawnerSpawnAnim();
// Half a second: the stalk flinches away and back.
std::string MakePodSpawnerPainAnim();

#endif
