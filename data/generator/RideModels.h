#ifndef DATA_GENERATOR_RIDEMODELS_H
#define DATA_GENERATOR_RIDEMODELS_H

// What a player rides on: the simple vehicle's cart and the world map's rail
// ride. Both are jointed text models whose joints keep the identity
// orientation in the bind pose; model space has x ahead, y to the left and
// z up, the floor at z = 0. Nothing here draws random numbers.

#include <string>

// The cart: a flat chassis on four wheel joints ("wheel_fl", "wheel_fr",
// "wheel_rl", "wheel_rr", their centres a wheel radius above the floor), the
// driver's "eyes" on the seat and a "steeringWheel" ahead of it.
std::string MakeCartMesh();
// The cart at rest: the pose its articulated figure is built from.
std::string MakeCartPoseAnim();

// The rail ride: a rail on two posts running RAIL_RIDE_LENGTH units ahead,
// and a seat on the "carriage" joint the rider is held at.
constexpr float RAIL_RIDE_LENGTH = 384.0f;
std::string MakeRailRideMesh();
// The seat at the rail's near end.
std::string MakeRailRidePoseAnim();
// The seat runs along the rail to its far end in three seconds, easing in and out.
std::string MakeRailRideRunAnim();

#endif
