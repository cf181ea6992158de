// The movement modes of the player physics and the blocks they share:
// command scale, friction, acceleration and the slide move. Everything is
// relative to gravity; "up" is minus the gravity normal.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/actor/Physics_Player.h"
#include "game/physics/Push.h"
#include "game/entity/Entity.h"

namespace {
// Ground friction treats any slower speed as this one, so a slow walker loses a fixed amount per
// second and reaches zero instead of creeping on ever more slowly.
constexpr float STOP_SPEED = 100.0f;
constexpr float GROUND_FRICTION = 6.0f;
constexpr float SPECTATOR_FRICTION = 3.0f;
constexpr float GROUND_ACCELERATION = 10.0f;
constexpr float AIR_ACCELERATION = 1.0f;
constexpr float WATER_ACCELERATION = 4.0f;
constexpr float SPECTATOR_ACCELERATION = 8.0f;
constexpr float SINK_SPEED = 60.0f;
constexpr float LADDER_CLIMB_SCALE = 0.9f;
constexpr float LADDER_SIDE_SCALE = 2.0f;
constexpr float LADDER_UP_SCALE = 0.5f;
constexpr float NOCLIP_FRICTION = 12.0f;
constexpr float NOCLIP_STOP_FACTOR = 0.3f;
constexpr float NOCLIP_REST_SPEED = 20.0f;
constexpr float DEAD_SLOWDOWN = 20.0f;
constexpr float WATERJUMP_FORWARD_SPEED = 200.0f;
constexpr float WATERJUMP_UP_SPEED = 350.0f;
constexpr int WATERJUMP_MSEC = 2000;
constexpr float WATERJUMP_LEDGE_DISTANCE = 30.0f;
constexpr float WATERJUMP_LEDGE_LOW = 4.0f;
constexpr float WATERJUMP_LEDGE_HIGH = 16.0f;
// Up to two slots are filled before the first sweep, with the ground plane and the start
// direction, so a grounded move has room for three further planes.
constexpr int MAX_CLIP_PLANES = 5;
constexpr int MAX_BUMPS = 4;
// Normals within about 2.6 degrees of each other count as the same plane.
constexpr float SAME_PLANE_DOT = 0.999f;
constexpr float PLANE_INTERACTION = 0.1f;
constexpr float STEP_DOWN_MIN_FRACTION = 0.0001f;
constexpr float REST_SPEED = 1.0f;
constexpr float REST_GRAVITY_SPEED = 0.00001f;
constexpr float COMMAND_MAX = USERCMD_MOVE_MAX;
constexpr int PUSH_FLAGS =
    PUSHFLAG_MOVEABLES_ONLY | PUSHFLAG_SKIP_GROUND_ENTITIES | PUSHFLAG_CLIP_PUSHER | PUSHFLAG_APPLY_IMPULSE;
}  // namespace

// Gives the factor that turns raw command values into a velocity. The wish vector then has length
// playerSpeed * largest / COMMAND_MAX, so a diagonal is no faster than a straight move: forward
// 100 and right 100 have length 141.4, and the division by that total brings the result back to
// what forward 100 alone gives. Returns 0 without input, which also avoids dividing by zero.
float zkPhysics_Player::CommandScale(const userCommand_t& cmd) const {
    const int forward = cmd.forwardmove;
    const int right = cmd.rightmove;
    // On the ground the up move means jump or crouch, not a direction, so it must not take a share
    // of the walking speed.
    const int up = walking ? 0 : cmd.upmove;
    const int largest = std::max({std::abs(forward), std::abs(right), std::abs(up)});
    if (largest == 0) {
        return 0.0f;
    }
    const float total = std::sqrt(static_cast<float>(forward * forward + right * right + up * up));
    return playerSpeed * static_cast<float>(largest) / (COMMAND_MAX * total);
}

// Tops up only the part of the velocity along wishDir, which must have unit length. Velocity
// already faster that way is left alone, never slowed. With wish speed 200, accel 10 and a 0.016 s
// step the gain is at most 32: a current 150 becomes 182, while 190 gains just the missing 10.
void zkPhysics_Player::Accelerate(const zkVec3& wishDir, float wishSpeed, float accel) {
    const float addSpeed = wishSpeed - current.velocity * wishDir;
    if (addSpeed <= 0.0f) {
        return;
    }
    const float accelSpeed = std::min(accel * frameTime * wishSpeed, addSpeed);
    current.velocity += wishDir * accelSpeed;
}

void zkPhysics_Player::ApplyFriction() {
    zkVec3 vel = current.velocity;
    if (walking) {
        // Adds the along-gravity part once more (it does not remove it); kept as the moves are tuned.
        vel += GravityPart(current.velocity);
    }
    const float speed = vel.Length();
    if (speed < REST_SPEED) {
        // Below the rest speed the sideways creep is dropped, but a fall that has just begun must
        // survive, or a body at the top of its arc would lose its gravity part.
        if (std::fabs(current.velocity * gravityNormal) < REST_GRAVITY_SPEED) {
            current.velocity.Zero();
        } else {
            current.velocity = GravityPart(current.velocity);
        }
        return;
    }

    float drop = 0.0f;
    if (current.movementType == PM_SPECTATOR) {
        drop = speed * SPECTATOR_FRICTION * frameTime;
    } else if (!walking || waterLevel > WATERLEVEL_FEET) {
        // Water drag grows with depth: level 3 takes three times the share that level 1 does. Out
        // of water the level is 0, so there is no air friction.
        drop = static_cast<float>(waterLevel) * speed * frameTime;
    } else if (!OnSlickGround() && (current.movementFlags & PMF_TIME_KNOCKBACK) == 0) {
        // At speed 50 and a 0.016 s step the drop is 100 * 6 * 0.016 = 9.6, not 4.8. Slick ground
        // and a running knockback timer leave the drop at 0, so the player keeps sliding.
        drop = std::max(speed, STOP_SPEED) * GROUND_FRICTION * frameTime;
    }
    // The speed is at least REST_SPEED here, so the division is defined; the clamp at 0 keeps a
    // large drop from reversing the motion.
    current.velocity *= std::max(speed - drop, 0.0f) / speed;
}

void zkPhysics_Player::AirMove() {
    ApplyFriction();
    const float scale = CommandScale(command);

    // Flattening and renormalising keeps the steering strength the same when the player looks up
    // or down.
    viewForward = WithoutGravity(viewForward);
    viewRight = WithoutGravity(viewRight);
    viewForward.Normalize();
    viewRight.Normalize();

    const zkVec3 wishVelocity = WithoutGravity(viewForward * static_cast<float>(command.forwardmove) +
                                               viewRight * static_cast<float>(command.rightmove));
    wishDirection = wishVelocity;
    const float wishSpeed = wishDirection.Normalize() * scale;
    Accelerate(wishDirection, wishSpeed, AIR_ACCELERATION);

    // Ground too steep to walk on still has a plane; removing the motion into it lets the player
    // slide along it.
    if (groundPlane) {
        ClipVectorToPlane(current.velocity, groundTrace.c.normal);
    }
    SlideMove(true, false, false, false);
}

void zkPhysics_Player::WalkMove() {
    // Under water with the view pointing away from the ground, the player swims off instead of
    // walking on the bottom.
    if (waterLevel > WATERLEVEL_WAIST && viewForward * groundTrace.c.normal > 0.0f) {
        WaterMove();
        return;
    }

    // The held flag demands that the up move be released between jumps, so holding it does not
    // jump again on each landing.
    if (command.upmove >= JUMP_UPMOVE && (current.movementFlags & (PMF_JUMP_HELD | PMF_CROUCHED)) == 0) {
        // Both flags must go before the air or water move runs: a remaining ground plane would
        // clip the jump velocity and join the slide move's planes, and walking would bring in
        // ground friction.
        walking = false;
        groundPlane = false;
        current.movementFlags |= PMF_JUMPED | PMF_JUMP_HELD;
        zkVec3 jump;
        // The jump is added to the present velocity, so a rise the player already has carries over
        // into it.
        current.velocity += GetJumpVelocity(jump);
        if (waterLevel < WATERLEVEL_WAIST) {
            AirMove();
        } else {
            WaterMove();
        }
        return;
    }

    ApplyFriction();
    const float scale = CommandScale(command);

    viewForward = WithoutGravity(viewForward);
    viewRight = WithoutGravity(viewRight);
    // Tilting the flattened directions into the ground plane makes the wish follow the slope
    // instead of pointing into it or off it.
    ClipVectorToPlane(viewForward, groundTrace.c.normal);
    ClipVectorToPlane(viewRight, groundTrace.c.normal);
    viewForward.Normalize();
    viewRight.Normalize();

    wishDirection = viewForward * static_cast<float>(command.forwardmove) +
                    viewRight * static_cast<float>(command.rightmove);
    float wishSpeed = wishDirection.Normalize() * scale;
    if (waterLevel > WATERLEVEL_NONE) {
        // Wading slows gradually: the cap is about 0.83 of the player speed at the feet, 0.67 at
        // the waist and 0.5 with the head under.
        const float waterScale = 1.0f - (static_cast<float>(waterLevel) / 3.0f) * SWIM_SCALE;
        wishSpeed = std::min(wishSpeed, playerSpeed * waterScale);
    }

    // Without friction, full ground acceleration would cancel the slide at once, so the weak air
    // value is used and gravity pulls the player down the slope.
    if (OnSlickGround() || (current.movementFlags & PMF_TIME_KNOCKBACK) != 0) {
        Accelerate(wishDirection, wishSpeed, AIR_ACCELERATION);
        current.velocity += gravityVector * frameTime;
    } else {
        Accelerate(wishDirection, wishSpeed, GROUND_ACCELERATION);
    }

    const zkVec3 oldVelocity = current.velocity;
    ClipVectorToPlane(current.velocity, groundTrace.c.normal);
    const float oldSqr = oldVelocity.LengthSqr();
    const float newSqr = current.velocity.LengthSqr();
    // Clipping to the slope shortens the velocity; scaling restores the old length, so walking
    // onto a ramp costs no speed. It is skipped when clipping turned the motion around or when
    // either length is too small to give a sound ratio.
    if (oldVelocity * current.velocity > 0.0f && oldSqr > 1.0f && newSqr > 1.0f) {
        current.velocity *= std::sqrt(oldSqr / newSqr);
    }

    // Without sideways motion no sweep runs, so a standing player's origin stays exactly where it
    // is.
    if (WithoutGravity(current.velocity) == vec3Zero) {
        return;
    }
    gameLocal.push.ResetRemembered();
    SlideMove(false, true, true, true);
}

// Launch speed that just reaches maxJumpHeight against gravity, from v = sqrt(2 * g * h): with
// gravity 1000 and height 48 it is about 310. The result is written to the caller's vector and
// returned by reference.
zkVec3& zkPhysics_Player::GetJumpVelocity(zkVec3& out) const {
    out = -gravityNormal * std::sqrt(2.0f * maxJumpHeight * gravityVector.Length());
    return out;
}

void zkPhysics_Player::LadderMove() {
    const zkVec3 up = -gravityNormal;
    // Sideways motion from earlier moves is discarded and replaced by a steady press against the
    // ladder, as the normal points away from it. Only the motion along gravity carries over.
    current.velocity = GravityPart(current.velocity) - ladderNormal * LADDER_SPEED;

    // The view pitch picks the climb direction: looking level gives 1.25, clamped to 1; an up
    // component of -0.5 gives 0; -0.9 or lower gives -1, so moving forward climbs down.
    const float upScale = std::clamp((up * viewForward + 0.5f) * 2.5f, -1.0f, 1.0f);
    const float scale = CommandScale(command);
    zkVec3 wishVelocity = up * (LADDER_CLIMB_SCALE * upScale * scale * static_cast<float>(command.forwardmove));

    if (command.rightmove != 0) {
        zkVec3 right = WithoutGravity(viewRight);
        // Removing the normal's part keeps sideways motion in the ladder's surface.
        right -= ladderNormal * (right * ladderNormal);
        right.Normalize();
        // Flips the side direction when the view points away from the ladder.
        if (ladderNormal * viewForward > 0.0f) {
            right = -right;
        }
        wishVelocity += right * (LADDER_SIDE_SCALE * scale * static_cast<float>(command.rightmove));
    }
    if (command.upmove != 0) {
        wishVelocity += up * (LADDER_UP_SCALE * scale * static_cast<float>(command.upmove));
    }

    ApplyFriction();
    zkVec3 wishDir = wishVelocity;
    const float wishSpeed = wishDir.Normalize();
    Accelerate(wishDir, wishSpeed, GROUND_ACCELERATION);

    // Limits just the part along gravity: at -150 the correction is 50 upwards, which leaves -100,
    // and the sideways part is untouched.
    const float along = current.velocity * up;
    if (along < -LADDER_SPEED) {
        current.velocity += gravityNormal * (along + LADDER_SPEED);
    } else if (along > LADDER_SPEED) {
        current.velocity += gravityNormal * (along - LADDER_SPEED);
    }

    // Without vertical intent the climb coasts to rest.
    if (wishDir * gravityNormal == 0.0f) {
        // The part along gravity is braked by one step of gravity against its direction. A change
        // of sign means the step overshot zero, so that part is then removed, which keeps the
        // player from bobbing around rest.
        if (current.velocity * gravityNormal < 0.0f) {
            current.velocity += gravityVector * frameTime;
            if (current.velocity * gravityNormal > 0.0f) {
                current.velocity = WithoutGravity(current.velocity);
            }
        } else {
            current.velocity -= gravityVector * frameTime;
            if (current.velocity * gravityNormal < 0.0f) {
                current.velocity = WithoutGravity(current.velocity);
            }
        }
    }
    // Gravity stays off so the climber does not slide down; stepping up is allowed only while
    // moving forward, to get over the ladder's top edge.
    SlideMove(false, command.forwardmove > 0, false, false);
}

// Looks for a ledge to leap onto and starts the jump if there is one. It refuses while any
// movement timer runs, since all of them share movementTime.
bool zkPhysics_Player::CheckWaterJump() {
    if (current.movementTime != 0 || waterLevel != WATERLEVEL_WAIST) {
        return false;
    }
    zkVec3 flatForward = WithoutGravity(viewForward);
    flatForward.Normalize();

    // The point 30 ahead and 4 up must be solid, and the point 16 above that one must hold no
    // contents at all, not even water: a wall with an open top.
    zkVec3 spot = current.origin + flatForward * WATERJUMP_LEDGE_DISTANCE - gravityNormal * WATERJUMP_LEDGE_LOW;
    if ((PointContents(spot) & CONTENTS_SOLID) == 0) {
        return false;
    }
    spot -= gravityNormal * WATERJUMP_LEDGE_HIGH;
    if (PointContents(spot) != 0) {
        return false;
    }
    current.movementFlags |= PMF_TIME_WATERJUMP;
    current.movementTime = WATERJUMP_MSEC;
    // Replaces the old velocity. The view direction is used unflattened here, so its pitch changes
    // the upward speed as well.
    current.velocity = viewForward * WATERJUMP_FORWARD_SPEED - gravityNormal * WATERJUMP_UP_SPEED;
    return true;
}

void zkPhysics_Player::WaterJumpMove() {
    SlideMove(true, true, false, false);
    current.velocity += gravityNormal * frameTime;
    // Once the player falls the leap is over, before its full time if need be; flags and time are
    // cleared together so that they agree.
    if (current.velocity * gravityNormal > 0.0f) {
        current.movementFlags &= ~PMF_ALL_TIMES;
        current.movementTime = 0;
    }
}

void zkPhysics_Player::WaterMove() {
    if (CheckWaterJump()) {
        WaterJumpMove();
        return;
    }
    ApplyFriction();
    const float scale = CommandScale(command);

    zkVec3 wishVelocity;
    // Without input the player slowly sinks.
    if (scale == 0.0f) {
        wishVelocity = gravityNormal * SINK_SPEED;
    } else {
        wishVelocity = (viewForward * static_cast<float>(command.forwardmove) +
                        viewRight * static_cast<float>(command.rightmove)) * scale -
                       gravityNormal * (scale * static_cast<float>(command.upmove));
    }
    wishDirection = wishVelocity;
    // The wish already contains the scale, so its length is the speed. The cap at half the player
    // speed applies to sinking too.
    const float wishSpeed = std::min(wishDirection.Normalize(), playerSpeed * SWIM_SCALE);
    Accelerate(wishDirection, wishSpeed, WATER_ACCELERATION);

    // Swimming into the bottom turns the motion along it at full speed instead of losing the part
    // that pointed into the ground.
    if (groundPlane && current.velocity * groundTrace.c.normal < 0.0f) {
        const float speed = current.velocity.Length();
        ClipVectorToPlane(current.velocity, groundTrace.c.normal);
        current.velocity.Normalize();
        current.velocity *= speed;
    }
    SlideMove(false, true, false, false);
}

// Flies along the unflattened view, so looking up and moving forward rises. No gravity, stepping
// or pushing takes part, but the slide move still stops at obstacles.
void zkPhysics_Player::SpectatorMove() {
    ApplyFriction();
    const float scale = CommandScale(command);
    zkVec3 wishDir = (viewForward * static_cast<float>(command.forwardmove) +
                      viewRight * static_cast<float>(command.rightmove)) * scale;
    const float wishSpeed = wishDir.Normalize();
    Accelerate(wishDir, wishSpeed, SPECTATOR_ACCELERATION);
    SlideMove(false, false, false, false);
}

void zkPhysics_Player::NoclipMove() {
    const float speed = current.velocity.Length();
    if (speed < NOCLIP_REST_SPEED) {
        current.velocity.Zero();
    } else {
        const float stopSpeed = std::max(speed, playerSpeed * NOCLIP_STOP_FACTOR);
        // The factor works out as 1 - 12 * frameTime, about 0.81 for a 0.016 s step, and is held
        // at 0 for long steps.
        current.velocity *= std::max(stopSpeed - stopSpeed * NOCLIP_FRICTION * frameTime, 0.0f) / stopSpeed;
    }

    const float scale = CommandScale(command);
    wishDirection = (viewForward * static_cast<float>(command.forwardmove) +
                     viewRight * static_cast<float>(command.rightmove)) * scale -
                    gravityNormal * (scale * static_cast<float>(command.upmove));
    const float wishSpeed = wishDirection.Normalize() * scale;
    Accelerate(wishDirection, wishSpeed, GROUND_ACCELERATION);
    // The origin moves without a sweep, which is what lets the player pass through everything.
    current.origin += current.velocity * frameTime;
}

void zkPhysics_Player::DeadMove() {
    if (!walking) {
        return;
    }
    // Takes a fixed 20 off the speed per call and changes only the velocity, not the origin: a
    // speed of 310 reaches zero on the 16th call. In the air the velocity is left as it is.
    const float speed = current.velocity.Length() - DEAD_SLOWDOWN;
    if (speed <= 0.0f) {
        current.velocity.Zero();
        return;
    }
    current.velocity.Normalize();
    current.velocity *= speed;
}

// Retries a blocked sweep from step height. True means the rest of the move is done. If the raised
// sweep is blocked too but got further than the first, the player is still moved there, and trace,
// timeLeft and stepped are updated; false then tells the slide move to go on clipping against the
// new obstacle.
bool zkPhysics_Player::TryStepUp(traceResult_t& trace, float& timeLeft, bool& stepped) {
    const zkVec3 up = -gravityNormal;
    bool nearGround = groundPlane || ladder;
    traceResult_t down;
    if (!nearGround) {
        // A player in the air may step only if walkable ground lies within one step height below,
        // which stops him from climbing walls in mid-jump.
        TraceBox(down, current.origin, current.origin + gravityNormal * maxStepHeight);
        nearGround = down.fraction < 1.0f && down.c.normal * up > MIN_WALK_NORMAL;
    }
    if (!nearGround) {
        return false;
    }

    traceResult_t upTrace;
    traceResult_t stepTrace;
    // Three sweeps: up, forward for the time left, then down again. The second starts where the
    // first ended, so a low ceiling simply makes for a lower step.
    TraceBox(upTrace, current.origin, current.origin - gravityNormal * maxStepHeight);
    TraceBox(stepTrace, upTrace.endpos, upTrace.endpos + current.velocity * timeLeft);
    TraceBox(down, stepTrace.endpos, stepTrace.endpos + gravityNormal * maxStepHeight);
    // Coming down on a steep face rejects the whole step; finding no ground at all within the step
    // height does not.
    if (down.fraction < 1.0f && down.c.normal * up <= MIN_WALK_NORMAL) {
        return false;
    }
    if (stepTrace.fraction >= 1.0f) {
        // A rise is negative along gravity, so subtracting makes it positive: landing 8 higher
        // adds 8 to stepUp.
        current.stepUp -= (down.endpos - current.origin) * gravityNormal;
        current.origin = down.endpos;
        current.movementFlags |= PMF_STEPPED_UP;
        return true;
    }
    if (stepTrace.fraction > trace.fraction) {
        timeLeft -= timeLeft * stepTrace.fraction;
        current.stepUp -= (down.endpos - current.origin) * gravityNormal;
        current.origin = down.endpos;
        current.movementFlags |= PMF_STEPPED_UP;
        trace = stepTrace;
        stepped = true;
    }
    return false;
}

// Keeps a walker on the ground when going down stairs instead of launching him off each one. A
// fraction of 1 means the drop is deeper than a step, so he is left in the air; a tiny one means
// he already stands on the ground. Dropping 8 lowers stepUp by 8.
void zkPhysics_Player::StepDown() {
    traceResult_t down;
    TraceBox(down, current.origin, current.origin + gravityNormal * maxStepHeight);
    if (down.fraction > STEP_DOWN_MIN_FRACTION && down.fraction < 1.0f) {
        current.movementFlags |= PMF_STEPPED_DOWN;
        current.stepUp -= (down.endpos - current.origin) * gravityNormal;
        current.origin = down.endpos;
    }
}

// Carries the box through one time step with at most four sweeps, turning the velocity along what
// it hits. Returns true if the first sweep or its step-up went all the way, or if the planes
// stopped the player dead; the modes here do not read the result.
bool zkPhysics_Player::SlideMove(bool gravity, bool stepUp, bool stepDown, bool push) {
    // A tractor beam holding the owner takes gravity's place.
    if (self->entityFlags.tractorHeld) {
        gravity = false;
    }
    zkVec3 endVelocity;
    if (gravity) {
        endVelocity = current.velocity + gravityVector * frameTime;
        // Moving with the mean of start and end velocity gives the exact distance under constant
        // gravity: from rest with gravity 1000 and 0.016 s, the end speed is 16, the mean 8 and
        // the fall 0.128. The end velocity is kept apart and becomes the player's velocity after
        // the sweeps.
        current.velocity = (current.velocity + endVelocity) * 0.5f;
        if (groundPlane) {
            ClipVectorToPlane(current.velocity, groundTrace.c.normal);
        }
    } else {
        endVelocity = current.velocity;
    }

    float timeLeft = frameTime;
    zkVec3 planes[MAX_CLIP_PLANES];
    int numPlanes = 0;
    if (groundPlane) {
        planes[numPlanes++] = groundTrace.c.normal;
    }
    // The starting direction is entered as a plane of its own, so that clipping cannot turn the
    // player back against the way he set out.
    planes[numPlanes] = current.velocity;
    planes[numPlanes].Normalize();
    numPlanes++;

    int bump;
    for (bump = 0; bump < MAX_BUMPS; bump++) {
        const zkVec3 end = current.origin + current.velocity * timeLeft;
        traceResult_t trace;
        TraceBox(trace, current.origin, end);
        timeLeft -= timeLeft * trace.fraction;
        current.origin = trace.endpos;
        if (trace.fraction >= 1.0f) {
            break;
        }

        bool stepped = false;
        if (stepUp && TryStepUp(trace, timeLeft, stepped)) {
            break;
        }

        if (push && trace.c.entityNum != WORLD_ENTITY_NUMBER && self != nullptr) {
            // The clip model has to stand where the sweep ended before the push starts from there.
            clipModel->SetPosition(current.origin, clipModel->GetAxis());
            const float totalMass = gameLocal.push.PushAlongTranslation(trace, self, PUSH_FLAGS, end, end - current.origin);
            if (totalMass > 0.0f) {
                // Heavier loads slow the player more: 135 pushed gives 1 - 115 / 1150 = 0.9 of the
                // velocity, while a load up to the free mass costs nothing. The clamp leaves about
                // 13 percent even for the heaviest.
                current.velocity *= 1.0f - std::clamp(totalMass - PUSH_FREE_MASS, 0.0f, PUSH_MAX_MASS) / PUSH_MASS_DIVISOR;
            }
            // The trace is read again because the push updates it with how far the player got; a
            // fraction of 1 means the way is now clear.
            current.origin = trace.endpos;
            timeLeft -= timeLeft * trace.fraction;
            if (trace.fraction >= 1.0f) {
                break;
            }
        }

        // A partial step counts as climbing, so its obstacle is not reported as a collision.
        if (!stepped && self != nullptr) {
            self->Collide(trace, current.velocity);
        }

        if (numPlanes >= MAX_CLIP_PLANES) {
            current.velocity.Zero();
            return true;
        }

        // Hitting a plane already met: nudge away from it and sweep again.
        int i;
        for (i = 0; i < numPlanes; i++) {
            if (trace.c.normal * planes[i] > SAME_PLANE_DOT) {
                // Adds one unit per second along the normal, enough to get off a plane that
                // rounding keeps the box touching. The retry uses up one of the sweeps.
                current.velocity += trace.c.normal;
                break;
            }
        }
        if (i < numPlanes) {
            continue;
        }
        planes[numPlanes++] = trace.c.normal;

        if (ClipAgainstPlanes(planes, numPlanes, endVelocity)) {
            current.velocity.Zero();
            return true;
        }
    }

    // Only a move that began with ground contact is drawn down; a jumping or falling player must
    // not be snapped to the floor.
    if (stepDown && groundPlane) {
        StepDown();
    }
    if (gravity) {
        // The sweeps used the mean velocity; the next move must start from the full step's gain,
        // which was clipped by the same planes.
        current.velocity = endVelocity;
    }
    // Stepping may turn the sideways motion back on itself: keep only the fall then.
    if (WithoutGravity(current.velocity) * WithoutGravity(endVelocity) < 0.0f) {
        current.velocity = GravityPart(current.velocity);
    }
    return bump == 0;
}

// Deals with the first plane the velocity runs into; the others are checked against that result in
// the inner loop. Both velocities get the same clipping so they stay consistent. If no plane is
// hit, nothing changes and false is returned.
bool zkPhysics_Player::ClipAgainstPlanes(const zkVec3* planes, int numPlanes, zkVec3& endVelocity) {
    for (int i = 0; i < numPlanes; i++) {
        if (current.velocity * planes[i] >= PLANE_INTERACTION) {
            continue;
        }
        zkVec3 clipVelocity = current.velocity;
        zkVec3 endClipVelocity = endVelocity;
        ClipVectorToPlane(clipVelocity, planes[i]);
        ClipVectorToPlane(endClipVelocity, planes[i]);

        for (int j = 0; j < numPlanes; j++) {
            if (j == i || clipVelocity * planes[j] >= PLANE_INTERACTION) {
                continue;
            }
            ClipVectorToPlane(clipVelocity, planes[j]);
            ClipVectorToPlane(endClipVelocity, planes[j]);
            // Clipping to the second plane may push back into the first, as in a sharp corner.
            // Then only motion along the line where both meet is possible; between two upright
            // walls that line is vertical.
            if (clipVelocity * planes[i] >= 0.0f) {
                continue;
            }
            // Moving along the crease of the two planes.
            zkVec3 crease = planes[i].Cross(planes[j]);
            crease.Normalize();
            clipVelocity = crease * (crease * current.velocity);
            endClipVelocity = crease * (crease * endVelocity);
            for (int k = 0; k < numPlanes; k++) {
                // A third plane that blocks the crease too leaves no free direction, so the caller
                // stops the player.
                if (k != i && k != j && clipVelocity * planes[k] < PLANE_INTERACTION) {
                    return true;
                }
            }
        }
        current.velocity = clipVelocity;
        endVelocity = endClipVelocity;
        return false;
    }
    return false;
}
