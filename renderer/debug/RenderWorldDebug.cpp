// The render world's debug drawing: every shape becomes lines, polygons or
// texts in the back end's debug queues, independent of the world's contents.

#include <cmath>

#include "baselib/geometry/Box.h"
#include "baselib/geometry/Frustum.h"
#include "baselib/geometry/Sphere.h"
#include "renderer/RenderCVars.h"
#include "renderer/ViewRecords.h"
#include "renderer/debug/DebugTools.h"
#include "renderer/world/RenderWorldLocal.h"

namespace {

// At this step or below DebugArrow draws only the shaft. The limit also protects Build, whose loop
// would never end with a step of 0 and would overrun its arrays with very small ones.
constexpr int ARROW_SMALLEST_HEAD_STEP = 10;
// Steps above ARROW_SMALLEST_HEAD_STEP give at most 33 angles plus the closing one.
constexpr int ARROW_RING_MAX = 40;
// The step has to divide 360, or the last point of a ring would not meet the first; 15 degrees
// give 24 points.
constexpr int SPHERE_STEP_DEGREES = 15;
constexpr int SPHERE_RING_POINTS = 360 / SPHERE_STEP_DEGREES;
// 18 steps of 20 degrees make the full 360, so a change to one constant needs a matching change to
// the other.
constexpr int CONE_STEPS = 18;
constexpr float CONE_STEP_DEGREES = 20.0f;
constexpr float AXIS_ARROW_LENGTH = 20.0f;
constexpr int AXIS_ARROW_SIZE = 2;
// Nearly vertical directions take their circle axes from y and z.
constexpr float STEEP_DIRECTION = 0.7f;

float Radians(float degrees) {
    return degrees * static_cast<float>(M_PI) / 180.0f;
}

// The arrow head's cosines and sines, kept between calls and rebuilt when the
// step changes; the last entry repeats angle 0 to close the ring.
struct arrowRing_t {
    // No step that reaches the comparison in DebugArrow is negative, so -1 forces a build on first
    // use.
    int step = -1;
    int numEntries = 0;
    float cosines[ARROW_RING_MAX];
    float sines[ARROW_RING_MAX];

    void Build(int newStep) {
        step = newStep;
        numEntries = 0;
        // A step of 45 gives the angles 0 to 315, eight entries, and the closing one makes nine.
        // When the step does not divide 360 the last segment is shorter: 50 stops at 350 and
        // leaves 10 degrees.
        for (int angle = 0; angle < 360; angle += step) {
            cosines[numEntries] = std::cos(Radians(static_cast<float>(angle)));
            sines[numEntries] = std::sin(Radians(static_cast<float>(angle)));
            numEntries++;
        }
        cosines[numEntries] = cosines[0];
        sines[numEntries] = sines[0];
        numEntries++;
    }
};

arrowRing_t arrowRing;

// Two unit vectors perpendicular to dir and to each other.
void CirclePlaneAxes(const zkVec3& dir, zkVec3& first, zkVec3& second) {
    // Crossing out z works only while x or y is large enough: for (0, 0, 1) it would give a zero
    // vector, while the steep branch gives (0, -1, 0) and then (1, 0, 0) as the second axis. The
    // threshold presumes a dir of unit length.
    if (std::fabs(dir.z) > STEEP_DIRECTION) {
        first.Set(0.0f, -dir.z, dir.y);
    } else {
        first.Set(-dir.y, dir.x, 0.0f);
    }
    first.Normalize();
    second = dir.Cross(first);
    second.Normalize();
}

// Twelve edges between two faces of four corners each, in loop order.
void QueueBoxEdges(const zkVec4& colour, const zkVec3 corners[8], int lifetime) {
    // Corner 4 + i must be the partner of corner i on the other face, or the third line of a pass
    // becomes a diagonal. The modulo takes corner 3 back to corner 0 to close each face.
    for (int i = 0; i < 4; i++) {
        const int next = (i + 1) % 4;
        RB_QueueDebugLine(&colour.x, corners[i], corners[next], lifetime, false);
        RB_QueueDebugLine(&colour.x, corners[4 + i], corners[4 + next], lifetime, false);
        RB_QueueDebugLine(&colour.x, corners[i], corners[4 + i], lifetime, false);
    }
}

}  // namespace

void zkRenderWorldLocal::DebugClearAll(int, int) {
    DebugClearLines(0);
}

// Texts expire together with the lines; polygons have their own call.
void zkRenderWorldLocal::DebugClearLines(int time) {
    RB_ExpireDebugLines(time);
    RB_ExpireDebugText(time);
}

void zkRenderWorldLocal::DebugClearPolygons(int time) {
    RB_ExpireDebugPolygons(time);
}

void zkRenderWorldLocal::DebugLine(const zkVec4& colour, const zkVec3& start, const zkVec3& end, const int lifetime,
                                   const bool depthTest) {
    RB_QueueDebugLine(&colour.x, start, end, lifetime, depthTest);
}

// Draws a shaft and a wire cone at its end. Each ring point gets one line to the tip and one to
// the next ring point, so a step of 45 queues 17 lines: the shaft and 8 times 2.
void zkRenderWorldLocal::DebugArrow(const zkVec4& colour, const zkVec3& start, const zkVec3& end, int size,
                                    const int lifetime) {
    // The shaft is queued before the step is looked at, so it appears whatever the cvar holds.
    RB_QueueDebugLine(&colour.x, start, end, lifetime, false);
    const int step = r_debugArrowStep.GetInteger();
    if (step <= ARROW_SMALLEST_HEAD_STEP) {
        return;
    }
    // All arrows share one ring, so the trigonometry is redone only when the cvar's value differs
    // from that of the last build.
    if (arrowRing.step != step) {
        arrowRing.Build(step);
    }
    zkVec3 forward = end - start;
    // With start equal to end the direction stays zero, which avoids normalising a vector without
    // length.
    if (forward.Length() != 0.0f) {
        forward.Normalize();
    }
    // This is forward turned a quarter in the horizontal plane. A vertical arrow has no horizontal
    // part and gives zero here, so it takes the x axis instead.
    zkVec3 right(-forward.y, forward.x, 0.0f);
    if (right.Length() != 0.0f) {
        right.Normalize();
    } else {
        right.Set(1.0f, 0.0f, 0.0f);
    }
    const zkVec3 up = right.Cross(forward);
    const float headSize = static_cast<float>(size);
    // The head is as long as size and its base just as wide: a size of 2 puts the ring 2 units
    // behind the tip with a radius of 1.
    const zkVec3 base = end - forward * headSize;
    const float radius = headSize * 0.5f;
    // The closing entry serves only as the far end of the last segment, hence the limit one short
    // of numEntries.
    for (int i = 0; i + 1 < arrowRing.numEntries; i++) {
        const zkVec3 p0 = base + right * (radius * arrowRing.cosines[i]) + up * (radius * arrowRing.sines[i]);
        const zkVec3 p1 =
            base + right * (radius * arrowRing.cosines[i + 1]) + up * (radius * arrowRing.sines[i + 1]);
        RB_QueueDebugLine(&colour.x, p0, end, lifetime, false);
        RB_QueueDebugLine(&colour.x, p0, p1, lifetime, false);
    }
}

void zkRenderWorldLocal::DebugWinding(const zkVec4& colour, const zkWinding& winding, const zkVec3& origin,
                                      const zkMat3& axis, const int lifetime, const bool depthTest) {
    // A single point has no edge. Two points pass and queue the same edge twice, once in each
    // direction.
    if (winding.numPoints < 2) {
        return;
    }
    // Moves a point from the winding's own space to the world: the rows of axis are the directions
    // of the local axes. Only x, y and z of the five components take part.
    auto place = [&](int i) {
        const zkVec5& p = winding.p[i];
        return origin + axis[0] * p.x + axis[1] * p.y + axis[2] * p.z;
    };
    // Starting from the last point makes the first line the one that closes the loop.
    zkVec3 last = place(winding.numPoints - 1);
    for (int i = 0; i < winding.numPoints; i++) {
        const zkVec3 point = place(i);
        RB_QueueDebugLine(&colour.x, last, point, lifetime, depthTest);
        last = point;
    }
}

// Expects dir to have unit length, because CirclePlaneAxes compares its z with a fixed threshold.
void zkRenderWorldLocal::DebugCircle(const zkVec4& colour, const zkVec3& origin, const zkVec3& dir,
                                     const float radius, const int numSteps, const int lifetime,
                                     const bool depthTest) {
    zkVec3 first;
    zkVec3 second;
    CirclePlaneAxes(dir, first, second);
    zkVec3 last = origin + first * radius;
    // Step numSteps reaches the full turn and lands on the starting point again, apart from
    // rounding. With numSteps at 4 the points lie 90 degrees apart; with 0 or less nothing is
    // queued.
    for (int i = 1; i <= numSteps; i++) {
        const float angle = 2.0f * static_cast<float>(M_PI) * static_cast<float>(i) / static_cast<float>(numSteps);
        const zkVec3 point = origin + first * (radius * std::cos(angle)) + second * (radius * std::sin(angle));
        RB_QueueDebugLine(&colour.x, last, point, lifetime, depthTest);
        last = point;
    }
}

void zkRenderWorldLocal::DebugSphere(const zkVec4& colour, const zkSphere& sphere, const int lifetime,
                                     bool depthTest) {
    // Ring 0 is the pole; each later ring joins its own previous point and
    // the matching point of the ring before.
    zkVec3 previousRing[SPHERE_RING_POINTS + 1];
    for (zkVec3& p : previousRing) {
        p = sphere.origin + zkVec3(0.0f, 0.0f, sphere.radius);
    }
    // lat is the angle from the upward pole, so the height follows its cosine and the ring's
    // radius its sine. With 24 rings of 24 points and two lines for each point, a sphere costs
    // 1152 queued lines.
    for (int lat = SPHERE_STEP_DEGREES; lat <= 360; lat += SPHERE_STEP_DEGREES) {
        const float sinLat = std::sin(Radians(static_cast<float>(lat)));
        const float cosLat = std::cos(Radians(static_cast<float>(lat)));
        zkVec3 ring[SPHERE_RING_POINTS + 1];
        ring[0] = sphere.origin + zkVec3(sinLat, 0.0f, cosLat) * sphere.radius;
        // The extra array slot holds the point at 360 degrees, where the ring meets its first
        // point again.
        for (int j = 1; j <= SPHERE_RING_POINTS; j++) {
            const float lon = Radians(static_cast<float>(j * SPHERE_STEP_DEGREES));
            ring[j] = sphere.origin + zkVec3(sinLat * std::cos(lon), sinLat * std::sin(lon), cosLat) * sphere.radius;
            RB_QueueDebugLine(&colour.x, ring[j - 1], ring[j], lifetime, depthTest);
            RB_QueueDebugLine(&colour.x, previousRing[j], ring[j], lifetime, depthTest);
        }
        for (int j = 0; j <= SPHERE_RING_POINTS; j++) {
            previousRing[j] = ring[j];
        }
    }
}

void zkRenderWorldLocal::DebugBounds(const zkVec4& colour, const zkBounds& bounds, const zkVec3& origin,
                                     const int lifetime) {
    zkMat3 identity;
    identity.Identity();
    // A box is given by its centre and half its size. Bounds from (0, 0, 0) to (2, 4, 6) become
    // the centre (1, 2, 3), moved by origin, with the half sizes 1, 2 and 3. origin only shifts
    // the box and never turns it.
    DebugBox(colour, zkBox(origin + (bounds.min + bounds.max) * 0.5f, (bounds.max - bounds.min) * 0.5f, identity),
             lifetime);
}

void zkRenderWorldLocal::DebugBox(const zkVec4& colour, const zkBox& box, const int lifetime) {
    zkVec3 corners[8];
    // QueueBoxEdges needs the two faces one after the other, each in loop order with matching
    // corners, so this depends on the order in which ToPoints writes them.
    box.ToPoints(corners);
    QueueBoxEdges(colour, corners, lifetime);
}

void zkRenderWorldLocal::DebugFrustum(const zkVec4& colour, const zkFrustum& frustum, const bool showFromOrigin,
                                      const int lifetime) {
    zkVec3 corners[8];
    frustum.ToPoints(corners);
    // Corners 0 to 3 are the near face and 4 to 7 the far one. With a near distance of 0 the near
    // face shrinks to the origin, so its outline and the lines leading to it are left out. The
    // side edges below are drawn in both cases.
    if (frustum.nearDist > 0.0f) {
        for (int i = 0; i < 4; i++) {
            RB_QueueDebugLine(&colour.x, corners[i], corners[(i + 1) % 4], lifetime, false);
        }
        if (showFromOrigin) {
            for (int i = 0; i < 4; i++) {
                RB_QueueDebugLine(&colour.x, frustum.origin, corners[i], lifetime, false);
            }
        }
    }
    for (int i = 0; i < 4; i++) {
        RB_QueueDebugLine(&colour.x, corners[4 + i], corners[4 + (i + 1) % 4], lifetime, false);
        RB_QueueDebugLine(&colour.x, corners[i], corners[4 + i], lifetime, false);
    }
}

void zkRenderWorldLocal::DebugCone(const zkVec4& colour, const zkVec3& apex, const zkVec3& dir, float radius1,
                                   float radius2, const int lifetime) {
    // dir carries both the direction and the height of the cone. The base centre needs its full
    // length, while the circle axes need the unit copy made next.
    const zkVec3 baseCentre = apex + dir;
    zkVec3 axis = dir;
    axis.Normalize();
    zkVec3 first;
    zkVec3 second;
    CirclePlaneAxes(axis, first, second);
    zkVec3 lastApex = apex + first * radius1;
    zkVec3 lastBase = baseCentre + first * radius2;
    for (int i = 1; i <= CONE_STEPS; i++) {
        const float angle = Radians(CONE_STEP_DEGREES * static_cast<float>(i));
        const zkVec3 ring = first * std::cos(angle) + second * std::sin(angle);
        const zkVec3 basePoint = baseCentre + ring * radius2;
        RB_QueueDebugLine(&colour.x, lastBase, basePoint, lifetime, false);
        // A radius1 of exactly 0 gives a pointed cone with two lines a step, 36 in all. With
        // another value the apex end is a ring of its own and each step adds a third line, 54 in
        // all.
        if (radius1 != 0.0f) {
            const zkVec3 apexPoint = apex + ring * radius1;
            RB_QueueDebugLine(&colour.x, lastApex, apexPoint, lifetime, false);
            RB_QueueDebugLine(&colour.x, apexPoint, basePoint, lifetime, false);
            lastApex = apexPoint;
        } else {
            RB_QueueDebugLine(&colour.x, basePoint, apex, lifetime, false);
        }
        lastBase = basePoint;
    }
}

void zkRenderWorldLocal::DebugAxis(const zkVec3& origin, const zkMat3& axis) {
    // Row 0 of the axis is drawn white, row 1 green and row 2 blue.
    const zkVec4 colours[3] = {zkVec4(1.0f, 1.0f, 1.0f, 1.0f), zkVec4(0.0f, 1.0f, 0.0f, 1.0f),
                               zkVec4(0.0f, 0.0f, 1.0f, 1.0f)};
    for (int i = 0; i < 3; i++) {
        // Each row gets an arrow both ways, so the cross is 40 units wide and centred on origin.
        // The two directions of a row share a colour.
        DebugArrow(colours[i], origin, origin + axis[i] * AXIS_ARROW_LENGTH, AXIS_ARROW_SIZE, 0);
        DebugArrow(colours[i], origin, origin - axis[i] * AXIS_ARROW_LENGTH, AXIS_ARROW_SIZE, 0);
    }
}

void zkRenderWorldLocal::DebugPolygon(const zkVec4& colour, const zkWinding& winding, const int lifeTime,
                                      const bool depthTest) {
    RB_QueueDebugPolygon(&colour.x, winding, lifeTime, depthTest);
}

void zkRenderWorldLocal::DebugText(const char* text, const zkVec3& origin, float scale, const zkVec4& colour,
                                   const zkMat3& viewAxis, const int align, const int lifetime, bool depthTest) {
    RB_QueueDebugText(text, origin, scale, &colour.x, viewAxis, align, lifetime, depthTest);
}

void zkRenderWorldLocal::DebugAxisAlignedBounds(const zkVec4& colour, const zkBounds& bounds, const zkVec3& origin,
                                                const int lifetime) {
    // Cleared bounds have min above max and queue nothing; the test looks at x alone.
    if (bounds.min.x > bounds.max.x) {
        return;
    }
    const zkVec3& a = bounds.min;
    const zkVec3& b = bounds.max;
    // The lowest z face comes first, running round through (min, min), (max, min), (max, max) and
    // (min, max) in x and y. The highest z face repeats that order, so corners i and i + 4 differ
    // only in z.
    const zkVec3 corners[8] = {
        origin + zkVec3(a.x, a.y, a.z), origin + zkVec3(b.x, a.y, a.z), origin + zkVec3(b.x, b.y, a.z),
        origin + zkVec3(a.x, b.y, a.z), origin + zkVec3(a.x, a.y, b.z), origin + zkVec3(b.x, a.y, b.z),
        origin + zkVec3(b.x, b.y, b.z), origin + zkVec3(a.x, b.y, b.z),
    };
    QueueBoxEdges(colour, corners, lifetime);
}

void zkRenderWorldLocal::DebugScreenRect(const zkVec4& colour, const zkPixelRect& rect, const frameView_t* view, const int) {
    const renderViewParms_t& rv = view->renderView;
    // The rectangle is placed on a plane facing the viewer, one unit beyond the near plane, so
    // that near clipping does not remove its lines.
    const float distance = r_znear.GetFloat() + 1.0f;
    const float halfWidth = static_cast<float>(view->viewport.x2 - view->viewport.x1) * 0.5f;
    const float halfHeight = static_cast<float>(view->viewport.y2 - view->viewport.y1) * 0.5f;
    // Half the visible width at that distance: with a field of view of 90 degrees and a distance
    // of 4, the view reaches 4 units to each side.
    const float extentX = std::tan(Radians(rv.fov_horizontal * 0.5f)) * distance;
    const float extentY = std::tan(Radians(rv.fov_y * 0.5f)) * distance;
    const zkVec3 centre = rv.viewOrigin + rv.viewAxis[0] * distance;
    // Turns pixels counted from the viewport's lower left corner into world points. With x2 - x1
    // at 639, x = 0 maps to -1, 319.5 to 0 and 639 to 1, each times extentX. The x term is
    // subtracted because viewAxis[1] points left. The viewport must have x2 and y2 different from
    // x1 and y1, as half of each difference is a divisor.
    auto place = [&](float x, float y) {
        return centre - rv.viewAxis[1] * ((x - halfWidth) / halfWidth * extentX) +
               rv.viewAxis[2] * ((y - halfHeight) / halfHeight * extentY);
    };
    const float x1 = rect.x1;
    const float y1 = rect.y1;
    const float x2 = rect.x2;
    const float y2 = rect.y2;
    const zkVec3 corners[4] = {place(x1, y1), place(x2, y1), place(x2, y2), place(x1, y2)};
    for (int i = 0; i < 4; i++) {
        // Screen rectangles last one expiry whatever lifetime the caller asks for.
        RB_QueueDebugLine(&colour.x, corners[i], corners[(i + 1) % 4], 0, false);
    }
}
