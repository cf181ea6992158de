/*
 * Finds the direction in which to launch a projectile so that it reaches a point, and checks that
 * the flight is clear. AimTrajectory handles contact with the target and weightless shots itself;
 * for the rest it takes up to two pitches from SolveBallistics and passes each to TrajectoryClear,
 * flatter one first. The first clear flight wins. Traces that end on the target entity count as
 * clear. Apart from one constant identity axis, no state is kept between calls.
 */
#include "game/ai/Ballistics.h"

#include <algorithm>
#include <cmath>

#include "baselib/math/Math.h"
#include "baselib/math/Matrix.h"
#include "framework/TraceResult.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/Physics.h"
#include "game/entity/Entity.h"

namespace {

constexpr float STRAIGHT_SHOT_RANGE_SQR = 4096.0f * 4096.0f;
constexpr int TRAJECTORY_DRAW_SEGMENTS = 99;

// Built once on first use and shared by the traces here, which move the clip model without
// rotating it.
const zkMat3& IdentityAxis() {
    static const zkMat3 axis = [] {
        zkMat3 m;
        m.Identity();
        return m;
    }();
    return axis;
}

zkVec3 Unit(const zkVec3& v) {
    zkVec3 n = v;
    n.Normalize();
    return n;
}

void DrawLine(const zkVec4& colour, const zkVec3& a, const zkVec3& b, int time) {
    if (gameRenderWorld != nullptr) {
        RenderWorldDebugLine(gameRenderWorld, colour, a, b, time, false);
    }
}

void DrawBox(const zkVec4& colour, const zkBounds& bounds, int time) {
    if (gameRenderWorld != nullptr) {
        RenderWorldDebugBounds(gameRenderWorld, colour, bounds, time);
    }
}

// The bounds to show at the end of a trace: the model's grown by 1, or the point +- 1.
zkBounds EndBounds(const zkClipModel* clipModel, const zkVec3& at) {
    const zkVec3 one(1, 1, 1);
    if (clipModel == nullptr) {
        return zkBounds(at - one, at + one);
    }
    return zkBounds(at + clipModel->GetBounds().min - one, at + clipModel->GetBounds().max + one);
}

// Whether a trace that stopped early stopped on the target.
bool HitTarget(const traceResult_t& trace, const zkEntity* targetEntity) {
    return targetEntity != nullptr && gameLocal.GetTraceEntity(trace) == targetEntity;
}

// Boxes that merely touch count as overlapping.
bool BoundsOverlap(const zkBounds& a, const zkBounds& b) {
    return a.min.x <= b.max.x && a.min.y <= b.max.y && a.min.z <= b.max.z && a.max.x >= b.min.x &&
           a.max.y >= b.min.y && a.max.z >= b.min.z;
}

}  // namespace

int SolveBallistics(const zkVec3& start, const zkVec3& end, float speed, float gravity, launchSolution_t solutions[2]) {
    const zkVec3 delta = end - start;
    const float x = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    const float y = delta.z;
    const float a = 4.0f * y * y + 4.0f * x * x;
    const float b = -4.0f * speed * speed - 4.0f * y * gravity;
    const float c = gravity * gravity;
    const float d = b * b - 4.0f * a * c;
    // A discriminant below 0 means the point is out of reach; exactly 0 is counted as unreachable
    // too. When start and end coincide a is 0, and the roots would divide by it.
    if (d <= 0.0f || a == 0.0f) {
        return 0;
    }
    const float sqrtD = std::sqrt(d);
    const float roots[2] = {(-b + sqrtD) / (2.0f * a), (-b - sqrtD) / (2.0f * a)};
    int n = 0;
    for (float p : roots) {
        // Such a root has no real flight time. Without gravity c is 0 and the second root is 0, so
        // only the straight shot remains.
        if (p <= 0.0f) {
            continue;
        }
        const float q = std::sqrt(p);
        // q is 1 over the flight time, so x*q is the horizontal speed and the first argument is
        // the vertical launch speed.
        const float pitch = std::atan2((2.0f * y * p - gravity) / (2.0f * q), x * q);
        solutions[n].time = x / (std::cos(pitch) * speed);
        float degrees = std::fmod(pitch * zkMath::RAD2DEG, 360.0f);
        if (degrees < 0.0f) {
            degrees += 360.0f;
        }
        solutions[n].angle = degrees > 180.0f ? degrees - 360.0f : degrees;
        n++;
    }
    return n;
}

// Replaces the curve by two or four straight segments and traces them in order. Gravity must not
// be 0, since it is a divisor. maxHeight is an absolute z here, not a height above the start.
bool TrajectoryClear(const zkVec3& start, const zkVec3& end, float verticalSpeed, float gravity, float flightTime,
                     float maxHeight, const zkClipModel* clipModel, int clipMask, const zkEntity* ignore,
                     const zkEntity* targetEntity, int drawTime) {
    // The time the projectile needs to fall from its highest point to the end's height. Launched
    // at 60 upwards under gravity -100 it climbs 18, and back down to the same level takes 0.6
    // seconds.
    const float apexFall = std::sqrt((start.z - (verticalSpeed / gravity) * (verticalSpeed / gravity) * gravity * 0.5f -
                                      end.z) /
                                     (-gravity * 0.5f));
    auto pointAt = [&](float t) {
        // Horizontal motion is even, so x and y are interpolated by time; z is then replaced with
        // the height under gravity.
        zkVec3 p = start + (end - start) * (t / flightTime);
        p.z = start.z + verticalSpeed * t + gravity * 0.5f * t * t;
        return p;
    };
    zkVec3 points[5];
    int count = 0;
    points[count++] = start;
    // The top lies inside the flight. For a flight of 1.2 seconds and a fall of 0.6 the inner
    // points are at 0.3, 0.6 and 0.9, so the top is one of the corners. Otherwise the shot falls
    // all the way and one midpoint will do.
    if (apexFall < flightTime) {
        const float rise = flightTime - apexFall;
        points[count++] = pointAt(rise * 0.5f);
        points[count++] = pointAt(rise);
        points[count++] = pointAt(flightTime - apexFall * 0.5f);
    } else {
        points[count++] = pointAt(flightTime * 0.5f);
    }
    points[count++] = end;
    if (drawTime != 0) {
        for (int i = 0; i + 1 < count; i++) {
            DrawLine(DEBUG_RED, points[i], points[i + 1], drawTime);
        }
    }
    // This comes before the traces because it is much cheaper. The end point is not tested; the
    // top of the arc is, whenever the flight has one.
    for (int i = 0; i + 1 < count; i++) {
        if (points[i].z > maxHeight) {
            return false;
        }
    }
    bool result = true;
    zkVec3 lastEnd = end;
    for (int i = 0; i + 1 < count; i++) {
        traceResult_t trace{};
        gameLocal.clip.Translation(trace, points[i], points[i + 1], clipModel, IdentityAxis(), clipMask, ignore);
        lastEnd = trace.endpos;
        if (trace.fraction < 1.0f) {
            // The first thing hit decides, so later segments need no trace.
            result = HitTarget(trace, targetEntity);
            break;
        }
    }
    if (drawTime != 0) {
        DrawBox(result ? DEBUG_GREEN : DEBUG_YELLOW, EndBounds(clipModel, lastEnd), drawTime);
    }
    return result;
}

bool AimTrajectory(const zkVec3& firePos, const zkVec3& target, float speed, const zkVec3& gravity,
                   const zkClipModel* clipModel, int clipMask, float maxHeight, const zkEntity* ignore,
                   const zkEntity* targetEntity, int drawTime, zkVec3& aimDir) {
    const zkVec3 toTarget = target - firePos;
    // The projectile's box at the muzzle already touches the target, so no flight is needed and no
    // trace is made.
    if (targetEntity != nullptr && clipModel != nullptr && targetEntity->GetPhysics() != nullptr) {
        const zkBounds placed(firePos + clipModel->GetBounds().min, firePos + clipModel->GetBounds().max);
        if (BoundsOverlap(targetEntity->GetPhysics()->GetAbsBounds(), placed)) {
            // If the two points coincide there is no direction to give, and aimDir keeps the
            // caller's value.
            if (toTarget.LengthSqr() > 0.0f) {
                aimDir = Unit(toTarget);
            }
            return true;
        }
    }
    if (speed <= 0.0f || gravity == zkVec3(0, 0, 0)) {
        aimDir = Unit(toTarget);
        // Beyond 4096 units a bare point is traced instead of the projectile's model.
        const zkClipModel* model = toTarget.LengthSqr() > STRAIGHT_SHOT_RANGE_SQR ? nullptr : clipModel;
        traceResult_t trace{};
        gameLocal.clip.Translation(trace, firePos, target, model, IdentityAxis(), clipMask, ignore);
        const bool clear = trace.fraction >= 1.0f || HitTarget(trace, targetEntity);
        if (drawTime != 0) {
            DrawLine(DEBUG_RED, firePos, target, drawTime);
            DrawBox(clear ? DEBUG_GREEN : DEBUG_YELLOW, EndBounds(nullptr, trace.endpos), drawTime);
        }
        return clear;
    }
    launchSolution_t solutions[2];
    const int n = SolveBallistics(firePos, target, speed, gravity.z, solutions);
    if (n == 0) {
        aimDir = Unit(toTarget);
        return false;
    }
    // Puts the flatter pitch first, so the high lob is tried only when the direct shot is blocked.
    if (n == 2 && solutions[1].angle < solutions[0].angle) {
        std::swap(solutions[0], solutions[1]);
    }
    const zkVec3 flat = Unit(zkVec3(toTarget.x, toTarget.y, 0.0f));
    zkVec3 directions[2];
    for (int i = 0; i < n; i++) {
        const float pitch = solutions[i].angle * zkMath::DEG2RAD;
        directions[i] = flat * std::cos(pitch) + zkVec3(0, 0, std::sin(pitch));
        const float verticalSpeed = speed * std::sin(pitch);
        if (ai_debugTrajectory.GetBool()) {
            zkVec3 position = firePos;
            zkVec3 velocity = directions[i] * speed;
            // A hundredth of the flight per step; the drawing moves by the old velocity first and
            // then adds gravity, so it only approximates the curve.
            const float step = solutions[i].time / 100.0f;
            for (int s = 0; s < TRAJECTORY_DRAW_SEGMENTS; s++) {
                const zkVec3 next = position + velocity * step;
                DrawLine(DEBUG_CYAN, position, next, drawTime);
                position = next;
                velocity += gravity * step;
            }
        }
        // The caller's maxHeight is relative to the firing position, so it is turned into an
        // absolute height here.
        if (TrajectoryClear(firePos, target, verticalSpeed, gravity.z, solutions[i].time, firePos.z + maxHeight,
                            clipModel, clipMask, ignore, targetEntity, drawTime)) {
            aimDir = directions[i];
            return true;
        }
    }
    // The point can be reached but each way is blocked. The flatter launch direction is still
    // handed back, unlike the case with no solution, which gives the straight line.
    aimDir = directions[0];
    return false;
}
