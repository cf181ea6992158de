#ifndef DATA_GENERATOR_WALKERMODELS_H
#define DATA_GENERATOR_WALKERMODELS_H

// The vault's walker: a box-limbed body on the demo figure's joints (so the
// figure's ragdoll fits it) with an ankle and a foot below each shin for the
// walk IK, and its separate head with two eyes and blinking eyelids. Meshes
// and animations are jointed text models whose joints all keep the identity
// orientation in the bind pose. Nothing here draws random numbers.

#include <string>

// The body in the pose its legs are measured in: knees bent forward.
std::string MakeWalkerMesh();
// One frame of that pose ("ik_pose" and "af_pose").
std::string MakeWalkerPoseAnim();
// A second of breathing: the chest rises and sinks, the head nods.
std::string MakeWalkerIdleAnim();
// One stride forward: the origin travels, thighs and arms swing in turn.
std::string MakeWalkerWalkAnim();

// The head, its root on the body's head joint.
std::string MakeWalkerHeadMesh();
std::string MakeWalkerHeadIdleAnim();
// The eyelids drop over the eyes and rise again.
std::string MakeWalkerHeadBlinkAnim();

// The grunt: the walker's body with its head box and a gun on the right
// forearm whose "muzzle" joint the shots leave from.
std::string MakeGruntMesh();
std::string MakeGruntIdleAnim();
std::string MakeGruntWalkAnim();
std::string MakeGruntAttackAnim();
std::string MakeGruntPainAnim();
std::string MakeGruntDeathAnim();
// A second and a half: the chest bows forward to look at something and straightens again.
std::string MakeGruntInspectAnim();

#endif
