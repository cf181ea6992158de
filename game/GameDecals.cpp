// Decals and blood splats: a textured square winding built from a point, a
// direction, a size and an angle, handed to the render world to project
// onto the surfaces behind it.

#include <cmath>

#include "baselib/geometry/TraceModel.h"
#include "baselib/geometry/Winding.h"
#include "baselib/math/Math.h"
#include "framework/DeclManager.h"
#include "framework/TraceResult.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "renderer/material/ContentsFlags.h"

namespace {
constexpr float THREE_HALVES_PI = 4.71238898038468985769f;
// Shared by the winding and arrow drawn under g_debugProjections, so both disappear together.
constexpr int DEBUG_LIFETIME_MS = 3000;
constexpr int DEBUG_ARROW_SIZE = 5;
constexpr float SPLAT_REACH = 64.0f;

// The decal's corners in its own axes (A, B, dir) with their texture coordinates.
struct decalCorner_t {
    // a and b count half sizes along axisA and axisB, and c does the same along the projection
    // direction. With c at 0 in all four corners the winding stays flat.
    float a, b, c, s, t;
};
// The corners run round the edge of the square, which a winding needs, and s and t are (a + 1) / 2
// and (b + 1) / 2, so the whole texture covers the square once.
constexpr decalCorner_t DECAL_CORNERS[4] = {
    {1.0f, 1.0f, 0.0f, 1.0f, 1.0f},
    {-1.0f, 1.0f, 0.0f, 0.0f, 1.0f},
    {-1.0f, -1.0f, 0.0f, 0.0f, 0.0f},
    {1.0f, -1.0f, 0.0f, 1.0f, 0.0f},
};
}  // namespace

// Folds the angle into -pi/2 to pi/2 and evaluates one polynomial each for sine and cosine there.
// Mirroring about pi/2 keeps the sine but flips the cosine, so only the cosine takes the sign. For
// 2.5, a becomes 0.6416 and sign -1, giving about 0.598 and -0.801.
void zkGameLocal::DecalSinCos(float angle, float& sine, float& cosine) {
    // Brings any angle into one turn first, as the branches below assume. An angle of -1 has floor
    // -1 and becomes 5.283, which the first branch then turns back into -1.
    if (angle < 0.0f || angle >= zkMath::TWO_PI) {
        angle -= zkMath::TWO_PI * std::floor(angle / zkMath::TWO_PI);
    }
    float sign = 1.0f;
    float a = angle;
    if (angle >= zkMath::PI) {
        if (angle > THREE_HALVES_PI) {
            a = angle - zkMath::TWO_PI;
        } else {
            a = zkMath::PI - angle;
            sign = -1.0f;
        }
    } else if (angle > zkMath::HALF_PI) {
        a = zkMath::PI - angle;
        sign = -1.0f;
    }
    const float a2 = a * a;
    // Both series are in powers of a squared and hold only near zero, so they depend on the
    // folding above.
    cosine = sign * (((((-2.605e-07f * a2 + 2.47609e-05f) * a2 - 0.0013888397f) * a2 + 0.04166664f) * a2 - 0.5f) * a2 +
                     1.0f);
    sine = a * (((((-2.39e-08f * a2 + 2.7526e-06f) * a2 - 0.000198409f) * a2 + 0.008333332f) * a2 - 0.16666667f) * a2 +
                1.0f);
}

void zkGameLocal::ProjectDecal(const zkVec3& origin, const zkVec3& dir, float depth, bool parallel, float size,
                               const char* material, float angle) {
    if (!g_decals.GetBool()) {
        return;
    }
    // Zero asks for a random spin. A caller that wants the decal unrotated can pass a full turn,
    // which DecalSinCos reduces to 0.
    if (angle == 0.0f) {
        angle = zkMath::TWO_PI * RandomFraction();
    }
    float sine = 0.0f;
    float cosine = 0.0f;
    DecalSinCos(angle, sine, cosine);

    zkVec3 d = dir;
    d.Normalize();
    // A vertical direction has no horizontal part to take a perpendicular from, and the division
    // below would be by zero, so the x axis stands in.
    zkVec3 left(1.0f, 0.0f, 0.0f);
    if (d.x != 0.0f || d.y != 0.0f) {
        left = zkVec3(-d.y, d.x, 0.0f) / std::sqrt(d.x * d.x + d.y * d.y);
    }
    // For d = (1, 0, 0), left is (0, 1, 0) and down is (0, 0, -1). With no rotation axisA is then
    // left and axisB points up.
    const zkVec3 down = left.Cross(d);
    const zkVec3 axisA = left * cosine - down * sine;
    const zkVec3 axisB = -(left * sine + down * cosine);

    // The winding lies depth beyond the origin. With depth 8 along +x from x = 0 it sits at x = 8,
    // and the projection starts at x = -8 when parallel, or at 0 when it spreads from a point.
    const zkVec3 centre = origin + d * depth;
    const zkVec3 projectionOrigin = parallel ? origin - d * depth : origin;
    zkFixedWinding winding;
    for (const decalCorner_t& corner : DECAL_CORNERS) {
        const zkVec3 point = centre + (axisA * corner.a + axisB * corner.b + d * corner.c) * (size * 0.5f);
        winding.p[winding.numPoints++] = zkVec5(point, zkVec2(corner.s, corner.t));
    }

    if (g_debugProjections.GetBool() && gameRenderWorld != nullptr) {
        const zkVec4 colour = parallel ? zkVec4(1.0f, 0.0f, 0.0f, 1.0f) : zkVec4(1.0f, 1.0f, 0.0f, 1.0f);
        RenderWorldDebugWinding(gameRenderWorld, colour, winding, vec3Zero, mat3Identity, DEBUG_LIFETIME_MS, false);
        RenderWorldDebugArrow(gameRenderWorld, colour, projectionOrigin, winding.GetCenter(), DEBUG_ARROW_SIZE,
                              DEBUG_LIFETIME_MS);
    }
    const zkMaterial* decalMaterial = declManager->FindMaterial(material, true);
    if (gameRenderWorld != nullptr) {
        RenderWorldProjectDecalOntoWorld(gameRenderWorld, winding, projectionOrigin, parallel, depth * 0.5f,
                                         decalMaterial, time);
    }
}

void zkGameLocal::BloodSplat(const zkVec3& origin, const zkVec3& dir, float size, const char* material) {
    if (!g_bloodEffects.GetBool()) {
        return;
    }
    // The traced square uses the full size, while the decal drawn is a random size from half of it
    // upwards: a size of 20 gives a splat of at least 10.
    const float half = size * 0.5f;
    const float splatSize = half + half * RandomFraction();
    zkTraceModel shape;
    const zkVec3 corners[4] = {zkVec3(0.0f, half, half), zkVec3(0.0f, half, -half), zkVec3(0.0f, -half, -half),
                               zkVec3(0.0f, -half, half)};
    shape.SetupPolygon(corners, 4);
    zkClipModel model(shape);
    traceResult_t result{};
    // dir is not normalized here, so the reach is SPLAT_REACH only for a unit vector. The place
    // where the square stops becomes the decal's origin, whether or not it met anything.
    clip.Translation(result, origin, origin + dir * SPLAT_REACH, &model, mat3Identity, CONTENTS_SOLID, nullptr);
    // A depth of twice the splat size puts the winding that far past the stopping point and the
    // parallel projection's start as far before it, so the surface lies midway. The angle of 0
    // gives each splat its own spin.
    ProjectDecal(result.endpos, dir, 2.0f * splatSize, true, splatSize, material, 0.0f);
}
