// Particle stage evaluation: fading, start positions and paths, strip
// animation, quads and trails, and the stage bounds.

#include "baselib/core/TimeUnits.h"
#include "baselib/math/Math.h"
#include "framework/decl/types/DeclParticle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/Common.h"
#include "framework/decl/DeclTable.h"

namespace {

// Turns one particle of a stage into vertices in the entity's space, and estimates the box a stage
// fills. BuildParticle fades the colors, stops if nothing would show, then finds the origin,
// places the quads and doubles them when a strip is animated. The instance carries age, life
// fraction and random generator through these steps. Random draws follow a fixed order, with the
// origin's before the quad's angle, so adding or moving one changes what later steps get from the
// same seed. Trails replay the origin from startRng at earlier ages.
constexpr float DEG_TO_RAD = 0.017453292f;
// Compared with squared lengths, so a direction shorter than about 0.00035 counts as having no
// direction.
constexpr float FLT_EPSILON_SQR = 1.1920929e-07f;
constexpr float DEFAULT_TRAIL_TIME = 0.5f;
constexpr float COLOR_SCALE = 255.0f;
constexpr float FLIES_MIN_SPEED = 0.4f;
constexpr int BOUNDS_STEP_MS = 16;
constexpr int BOUNDS_SIZE_SAMPLES = 64;
constexpr float BOUNDS_MARGIN = 8.0f;

// Dot products with the frame's rows express the axis in that frame, which relies on the rows
// being unit length and perpendicular.
zkVec3 AxisInFrame(const zkVec3& axis, const zkMat3& frame) {
    return zkVec3(axis * frame[0], axis * frame[1], axis * frame[2]);
}

uint8_t ScaleByte(uint8_t value, float scale) {
    // The scale must stay within 0..1 for the result to fit a byte. Fractions are cut off: 255 at
    // 0.25 gives 63.
    return static_cast<uint8_t>(static_cast<float>(value) * scale);
}

// The ring fraction pulls points near the axis out toward the rim.
float RingScale(float lengthSqr, float ring) {
    // The last test also keeps q from being zero in the division below.
    if (ring <= 0.0f || lengthSqr >= ring * ring || lengthSqr <= 0.0f) {
        return 1.0f;
    }
    // For a ring of 0.5 and a point 0.25 from the axis, q is 0.5 and the scale 1.5. At the ring
    // itself q is 1 and the scale 1, so the change is gradual.
    const float q = std::sqrt(lengthSqr) / ring;
    return ((1.0f - ring) * q + ring) / q;
}

}  // namespace

float zkParticleParm::ValueAt(float fraction) const {
    if (table != nullptr) {
        return table->Lookup(fraction);
    }
    return startValue + fraction * (endValue - startValue);
}

float zkParticleParm::Integrate(float fraction) const {
    if (table != nullptr) {
        common->Printf("zkParticleParm::Integrate: can't integrate tables\n");
        return 0.0f;
    }
    // Area under the straight line from start to end, with life as the unit; callers multiply by
    // the stage time. From 10 to 20 at fraction 0.5 the mean is 12.5 and the result 6.25.
    return (startValue + fraction * (endValue - startValue) * 0.5f) * fraction;
}

int zkParticleStage::TrailCount() const {
    const float trails = orientationValues[0];
    if (!std::isfinite(trails) || trails < 0.0f) {
        return 0;
    }
    // Limited while still a float, so a huge value cannot overflow the conversion; 2.7 gives 2
    // trails.
    return static_cast<int>(std::min(trails, static_cast<float>(MAX_TRAILS)));
}

int zkParticleStage::GetQuadCount() const {
    // An aimed particle has one quad more than its trails, and blending two strip frames doubles
    // that: 3 trails with animation need 8 quads. BuildParticle writes four vertices for each, so
    // the caller's buffer must hold them all.
    const int quads = orientation == POR_AIMED ? TrailCount() + 1 : 1;
    return animationFrames >= 2 ? quads * 2 : quads;
}

float zkParticleStage::StripPosition(const particleInstance_t& instance) const {
    // A nonzero rate counts frames per second. Otherwise the strip plays once over the life: 8
    // frames at half life give position 4.
    const float frame = animationRate != 0.0f ? animationRate * instance.ageSeconds
                                              : static_cast<float>(animationFrames) * instance.lifeFraction;
    return std::isfinite(frame) ? frame : 0.0f;
}

int zkParticleStage::BuildParticle(particleInstance_t& instance, zkDrawVert* verts) const {
    std::memset(static_cast<void*>(verts), 0, sizeof(zkDrawVert) * 4);
    FadeColors(instance, verts);
    // The four vertices share one color, so testing the first is enough. Leaving here draws no
    // random numbers and adds no vertices.
    if (verts[0].color[0] == 0 && verts[0].color[1] == 0 && verts[0].color[2] == 0 && verts[0].color[3] == 0) {
        return 0;
    }
    zkVec3 origin;
    ParticleOrigin(instance, origin);

    float s0 = 0.0f;
    float width = 1.0f;
    if (animationFrames >= 2) {
        width = 1.0f / static_cast<float>(animationFrames);
        const float frame = StripPosition(instance);
        // The frame at or below the position, so a strip that runs backwards
        // still blends by a share in 0..1; the texture wraps negative frames.
        const float whole = std::floor(frame);
        instance.frameBlend = frame - whole;
        // On a strip of 4 frames, position 2.25 gives a blend of 0.25, a left edge of 0.5 and a
        // width of 0.25; the second copy then starts at 0.75.
        s0 = whole * width;
    }
    const float st[4][2] = {{s0, 0.0f}, {s0 + width, 0.0f}, {s0, 1.0f}, {s0 + width, 1.0f}};
    for (int i = 0; i < 4; i++) {
        verts[i].st.x = st[i][0];
        verts[i].st.y = st[i][1];
    }
    const int n = PlaceQuads(instance, origin, verts);
    if (animationFrames < 2) {
        return n;
    }
    for (int k = 0; k < n; k++) {
        // The copy is made and its color scaled before the original is dimmed; the other order
        // would apply both shares to the copy.
        verts[n + k] = verts[k];
        verts[n + k].st.x += width;
        for (int c = 0; c < 4; c++) {
            verts[n + k].color[c] = ScaleByte(verts[k].color[c], instance.frameBlend);
            verts[k].color[c] = ScaleByte(verts[k].color[c], 1.0f - instance.frameBlend);
        }
    }
    return 2 * n;
}

void zkParticleStage::FadeColors(particleInstance_t& instance, zkDrawVert* verts) const {
    const float life = instance.lifeFraction;
    float fade = 1.0f;
    // The strict test means a fadeIn of zero never reaches the division at a life fraction of zero
    // or more. With fadeIn 0.2 and life 0.05 the fade is 0.25.
    if (fadeIn > life) {
        fade = life / fadeIn;
    }
    if (fadeOut > 1.0f - life) {
        fade *= (1.0f - life) / fadeOut;
    }
    if (fadeIndex != 0.0f && count > 0) {
        // Higher indices fade more: index 8 of 10 has a share of 0.2, which a fadeIndex of 0.5
        // turns into a factor of 0.4.
        const float share = static_cast<float>(count - instance.particleIndex) / static_cast<float>(count);
        if (fadeIndex > share) {
            fade *= share / fadeIndex;
        }
    }
    for (int c = 0; c < 4; c++) {
        const float base = entityColor ? instance.entityShaderParms[c] : (&color.x)[c];
        // Fading blends toward fadeColor rather than toward black, so a particle with a visible
        // fadeColor does not vanish at fade 0.
        const float value = ((&fadeColor.x)[c] * (1.0f - fade) + base * fade) * COLOR_SCALE;
        // Clamped as a float first: a NaN or huge value has no integer form.
        const float clamped = std::isfinite(value) ? std::clamp(std::trunc(value), 0.0f, COLOR_SCALE) : 0.0f;
        const uint8_t byte = static_cast<uint8_t>(clamped);
        for (int v = 0; v < 4; v++) {
            verts[v].color[c] = byte;
        }
    }
}

void zkParticleStage::ParticleOrigin(particleInstance_t& instance, zkVec3& out) const {
    zkVec3 position;
    if (customPath == PPATH_STANDARD) {
        StandardOrigin(instance, position);
    } else {
        CustomPathOrigin(instance, position);
        // StandardOrigin adds the offset itself, because its outward direction depends on the
        // shifted point; custom paths get it here.
        position += offset;
    }
    const zkMat3& axis = instance.emitterAxis;
    out = axis[0] * position.x + axis[1] * position.y + axis[2] * position.z + instance.emitterOrigin;

    const float ageSqr = instance.ageSeconds * instance.ageSeconds;
    if (gravityInWorld) {
        const zkMat3& entity = instance.entityAxis;
        // World down is projected onto each entity axis, since the result is in entity space and a
        // tilted entity would otherwise tilt the fall.
        out += zkVec3(-gravity * entity[0][2], -gravity * entity[1][2], -gravity * entity[2][2]) * ageSqr;
    } else {
        out.z -= gravity * ageSqr;
    }
}

void zkParticleStage::StandardOrigin(particleInstance_t& instance, zkVec3& out) const {
    zkRandomGen& rng = instance.rng;
    const float* v = distributionValues;
    if (distribution == PDIST_RECT) {
        for (int i = 0; i < 3; i++) {
            // Without random distribution nothing is drawn and each particle starts at the corner
            // given by the extents.
            out[i] = (randomDistribution ? rng.NextSignedFloat() : 1.0f) * v[i];
        }
    } else if (distribution == PDIST_CYLINDER) {
        const float turn = (randomDistribution ? rng.NextSignedFloat() : 1.0f) * zkMath::TWO_PI;
        float sine = 0.0f;
        float cosine = 0.0f;
        SinCosPoly(turn, sine, cosine);
        const float height = randomDistribution ? rng.NextSignedFloat() : 1.0f;
        const float ring = RingScale(sine * sine + cosine * cosine, v[3]);
        out.Set(sine * ring * v[0], cosine * ring * v[1], height * v[2]);
    } else {
        zkVec3 point(1.0f, 1.0f, 1.0f);
        if (randomDistribution) {
            // Redraws until the point falls inside the unit sphere, which fills it evenly. The
            // number of draws varies, but the same seed repeats it.
            do {
                point.x = rng.NextSignedFloat();
                point.y = rng.NextSignedFloat();
                point.z = rng.NextSignedFloat();
            } while (point.LengthSqr() > 1.0f);
        }
        point *= RingScale(point.LengthSqr(), v[3]);
        out.Set(point.x * v[0], point.y * v[1], point.z * v[2]);
    }
    out += offset;

    zkVec3 dir(0.0f, 0.0f, 0.0f);
    if (direction == PDIR_CONE) {
        const float a1 = rng.NextSignedFloat() * directionValues[0] * DEG_TO_RAD;
        const float a2 = rng.NextSignedFloat() * zkMath::PI;
        float s1 = 0.0f;
        float c1 = 0.0f;
        float s2 = 0.0f;
        float c2 = 0.0f;
        SinCosPoly(a1, s1, c1);
        SinCosPoly(a2, s2, c2);
        // The first angle tilts away from z by at most directionValues[0] degrees and the second
        // spins around z, giving a unit vector.
        dir.Set(s1 * c2, s1 * s2, c1);
    } else if (direction == PDIR_OUTWARD) {
        dir = out;
        // A point at the exact centre has no outward direction and keeps zero, so only the z bias
        // added below can move it.
        if (dir.LengthSqr() != 0.0f) {
            dir /= dir.Length();
        }
        dir.z += directionValues[0];
    } else {
        common->Error("zkParticleStage::ParticleOrigin: bad direction");
    }
    // Integrating the speed makes the position depend on the life fraction alone, with no earlier
    // frames needed. A constant speed of 100 over 2 seconds has moved 100 units at half life.
    out += dir * speed.Integrate(instance.lifeFraction) * time;
}

void zkParticleStage::CustomPathOrigin(particleInstance_t& instance, zkVec3& out) const {
    zkRandomGen& rng = instance.rng;
    const float* v = customPathValues;
    const float age = instance.ageSeconds;
    float sine = 0.0f;
    float cosine = 0.0f;
    if (customPath == PPATH_HELIX) {
        // Separate statements fix the order of the draws. The signed r1 and r2 let particles
        // circle and climb in either direction at different rates.
        const float r1 = rng.NextSignedFloat();
        const float r2 = rng.NextSignedFloat();
        const float r3 = rng.NextFloat();
        const float r4 = rng.NextFloat();
        SinCosPoly(r3 * zkMath::TWO_PI + v[3] * r1 * age, sine, cosine);
        out.Set(cosine * v[0], sine * v[1], r4 * v[2] + v[4] * r2 * age);
    } else if (customPath == PPATH_FLIES) {
        // Negative draws are raised to the minimum too, so -0.7 turns at 0.4 of the full rate and
        // no fly stands still because of its draw.
        const float r1 = std::clamp(rng.NextSignedFloat(), FLIES_MIN_SPEED, 1.0f);
        rng.NextSignedFloat();  // drawn to keep the sequence; its value is not used
        const float r3 = rng.NextFloat();
        const float r4 = rng.NextFloat();
        float s1 = 0.0f;
        float c1 = 0.0f;
        float s2 = 0.0f;
        float c2 = 0.0f;
        SinCosPoly(r3 * zkMath::TWO_PI + v[0] * r1 * age, s1, c1);
        SinCosPoly(r4 * zkMath::TWO_PI + v[1] * r1 * age, s2, c2);
        out = zkVec3(c1 * c2, s1 * c2, -s2) * v[2];
    } else if (customPath == PPATH_SPHERICAL) {
        SinCosPoly(rng.NextFloat() * zkMath::TWO_PI + v[1] * age, sine, cosine);
        out.Set(cosine * v[0], sine * v[0], 0.0f);
        // The point needs its z at zero here, because the lift measures the full length before
        // replacing z.
        LiftOntoSphere(out, v[0]);
    } else {
        common->Error("zkParticleStage::ParticleOrigin: bad customPathType");
    }
}

int zkParticleStage::PlaceQuads(particleInstance_t& instance, const zkVec3& origin, zkDrawVert* verts) const {
    const float width = size.ValueAt(instance.lifeFraction);
    const float height = width * aspect.ValueAt(instance.lifeFraction);
    if (orientation == POR_AIMED) {
        // Trails use only the width; their length comes from the path, so aspect has no effect on
        // them.
        return PlaceTrail(instance, origin, width, verts);
    }
    PlaceQuad(instance, origin, width, height, verts);
    return 4;
}

int zkParticleStage::PlaceTrail(particleInstance_t& instance, const zkVec3& origin, float width,
                                zkDrawVert* verts) const {
    const int trails = TrailCount();
    const float trailTime = orientationValues[1] != 0.0f ? orientationValues[1] : DEFAULT_TRAIL_TIME;
    const float savedLife = instance.lifeFraction;
    const float savedAge = instance.ageSeconds;
    const zkRandomGen savedRng = instance.rng;
    const zkVec3 forward = AxisInFrame(instance.viewAxis[0], instance.entityAxis);
    const float segments = static_cast<float>(trails + 1);
    const float tStep = 1.0f / segments;

    zkVec3 stepOrigin = origin;
    zkVec3 previousLeft(0.0f, 0.0f, 0.0f);
    float t = 0.0f;
    for (int i = 0; i <= trails; i++) {
        // Rewinding to the start makes ParticleOrigin repeat the same random choices, so it
        // returns where this very particle was at the earlier age.
        instance.rng = instance.startRng;
        // With 3 trails and a trail time of 0.5 there are 4 segments, and the points lie 0.125
        // seconds apart.
        instance.ageSeconds = savedAge - static_cast<float>(i + 1) * trailTime / segments;
        instance.lifeFraction = time > 0.0f ? instance.ageSeconds / time : 0.0f;
        zkVec3 oldOrigin;
        ParticleOrigin(instance, oldOrigin);

        zkVec3 up = stepOrigin - oldOrigin;
        // Removing the part along the view direction leaves the motion as seen on screen, so the
        // cross product gives a ribbon that faces the viewer.
        up -= forward * (up * forward);
        zkVec3 left;
        if (up * up > FLT_EPSILON_SQR) {
            up /= up.Length();
            left = up.Cross(forward) * width;
        } else if (previousLeft * previousLeft > FLT_EPSILON_SQR) {
            // A particle at rest or moving straight along the view has no usable direction. It
            // keeps the last side vector, or on the first segment falls back to the view's left,
            // then to the x axis.
            left = previousLeft;
        } else {
            const zkVec3 viewLeft = AxisInFrame(instance.viewAxis[1], instance.entityAxis);
            left = viewLeft * viewLeft > FLT_EPSILON_SQR ? viewLeft / viewLeft.Length() * width
                                                         : zkVec3(width, 0.0f, 0.0f);
        }
        zkDrawVert* quad = verts + 4 * i;
        for (int k = 0; k < 4; k++) {
            // Carries color and horizontal texture coordinates to each segment; positions and the
            // vertical coordinate are overwritten below.
            quad[k] = verts[k];
        }
        // Starting with the previous segment's side vector makes neighbouring quads share an edge,
        // so bends show no gaps.
        const zkVec3 startLeft = i == 0 ? left : previousLeft;
        quad[0].xyz = stepOrigin - startLeft;
        quad[1].xyz = stepOrigin + startLeft;
        quad[2].xyz = oldOrigin - left;
        quad[3].xyz = oldOrigin + left;
        const float tNext = t + tStep;
        quad[0].st.y = quad[1].st.y = t;
        quad[2].st.y = quad[3].st.y = tNext;
        t = tNext;

        stepOrigin = oldOrigin;
        previousLeft = left;
    }
    // The loop changed the instance to look back in time; the caller gets it back as it was after
    // the origin was found.
    instance.lifeFraction = savedLife;
    instance.ageSeconds = savedAge;
    instance.rng = savedRng;
    return 4 * (trails + 1);
}

void zkParticleStage::PlaceQuad(particleInstance_t& instance, const zkVec3& origin, float width, float height,
                                zkDrawVert* verts) const {
    // An angle of zero asks for a random one, and only then is a number drawn.
    float degrees = angle != 0.0f ? angle : zkMath::FULL_TURN_DEGREES * instance.rng.NextFloat();
    const float turn = rotation.Integrate(instance.lifeFraction) * time;
    // Odd and even particles turn opposite ways: at 90 degrees per second after one second,
    // particle 3 has turned +90 and particle 2 -90.
    degrees += (instance.particleIndex & 1) != 0 ? turn : -turn;
    const float radians = degrees / 180.0f * zkMath::PI;
    const float c = std::cos(radians);
    const float s = std::sin(radians);

    zkVec3 left;
    zkVec3 up;
    // The three axis orientations lie in fixed planes of the entity's space, while the last branch
    // follows the view.
    if (orientation == POR_Z) {
        left.Set(s, c, 0.0f);
        up.Set(c, -s, 0.0f);
    } else if (orientation == POR_X) {
        left.Set(0.0f, c, s);
        up.Set(0.0f, -s, c);
    } else if (orientation == POR_Y) {
        left.Set(c, 0.0f, s);
        up.Set(-s, 0.0f, c);
    } else {
        const zkVec3 entityLeft = AxisInFrame(instance.viewAxis[1], instance.entityAxis);
        const zkVec3 entityUp = AxisInFrame(instance.viewAxis[2], instance.entityAxis);
        left = entityLeft * c + entityUp * s;
        up = entityUp * c - entityLeft * s;
    }
    left *= width;
    up *= height;
    // Width and height are half extents, so size 4 makes a quad 8 wide. The corner order matches
    // the texture coordinates set in BuildParticle.
    verts[0].xyz = origin - left + up;
    verts[1].xyz = origin + left + up;
    verts[2].xyz = origin - left - up;
    verts[3].xyz = origin + left - up;
}

void zkDeclParticle::ComputeStageBounds(zkParticleStage& stage) {
    stage.bounds.Clear();
    particleInstance_t instance;
    instance.rng.SetSeed(0);
    instance.startRng.SetSeed(0);

    // Parsing clamps the time; a stage changed since is held to the same bound.
    const float lifeMsFloat = stage.time * MS_PER_SECOND;
    const float maxLifeMs = zkParticleStage::MAX_TIME_SECONDS * MS_PER_SECOND;
    const int lifeMs = std::isfinite(lifeMsFloat) ? static_cast<int>(std::clamp(lifeMsFloat, 0.0f, maxLifeMs)) : 0;
    for (int t = 0; t < lifeMs; t += BOUNDS_STEP_MS) {
        if (t + BOUNDS_STEP_MS > lifeMs) {
            // Moves the last sample to the final millisecond: a life of 100 ms ends with 96 pulled
            // to 99, and the next step leaves the loop.
            t = lifeMs - 1;
        }
        instance.lifeFraction = static_cast<float>(t) / lifeMsFloat;
        instance.ageSeconds = static_cast<float>(t) * MS_TO_SECONDS;
        zkVec3 origin;
        // The generator is not rewound between steps, so for random stages each sample uses new
        // draws and the box covers varied starts, not one particle's path.
        stage.ParticleOrigin(instance, origin);
        stage.bounds.AddPoint(origin);
    }
    float maxSize = 0.0f;
    for (int i = 0; i <= BOUNDS_SIZE_SAMPLES; i++) {
        const float f = static_cast<float>(i) / static_cast<float>(BOUNDS_SIZE_SAMPLES);
        float sizeAt = stage.size.ValueAt(f);
        const float aspectAt = stage.aspect.ValueAt(f);
        // Above 1 the aspect makes the height the larger half extent: size 4 with aspect 2 counts
        // as 8.
        if (aspectAt > 1.0f) {
            sizeAt *= aspectAt;
        }
        maxSize = std::max(maxSize, sizeAt);
    }
    const float grow = maxSize + BOUNDS_MARGIN + stage.boundsExpansion;
    // A life of 0 ms adds no points, and the box then stays cleared instead of being grown.
    if (!stage.bounds.IsCleared()) {
        stage.bounds.min -= zkVec3(grow, grow, grow);
        stage.bounds.max += zkVec3(grow, grow, grow);
    }
}
