// The bloom's glow: bright parts of three rings of eight nearby samples,
// averaged, each ring weighted by one over its number. The sum changes
// slowly across the screen, so it is drawn at half the view's resolution
// and the bloom pass reads it back filtered.
#version 110

uniform sampler2D Scene;

uniform vec2 invTexSize;
uniform float bloomThreshold;
uniform float bloomSoftKnee;
uniform float bloomRadius;

// Cosine and sine of a sixteenth of a turn, and the cosine of an eighth.
const float C8 = 0.92387953;
const float S8 = 0.38268343;
const float H = 0.70710678;
// Each ring's weight over the weights of all 24 samples, 8 * (1 + 1/2 + 1/3).
const float RING1 = 1.0 / 14.666667;
const float RING2 = 0.5 / 14.666667;
const float RING3 = 0.33333333 / 14.666667;

float knee;
float kneeStart;
float kneeScale;

// The part of a colour above the threshold, with a quadratic knee below it.
vec3 BrightPart(vec2 st) {
    vec3 colour = texture2D(Scene, st).rgb;
    float brightness = max(colour.r, max(colour.g, colour.b));
    float soft = clamp(brightness + kneeStart, 0.0, 2.0 * knee);
    soft = soft * soft * kneeScale;
    float weight = max(soft, brightness - bloomThreshold) / max(brightness, 0.00001);
    return colour * weight;
}

// The bright parts of the eight samples at st plus and minus each offset.
vec3 Ring(vec2 st, vec2 a, vec2 b, vec2 c, vec2 d) {
    return BrightPart(st + a) + BrightPart(st - a) + BrightPart(st + b) + BrightPart(st - b) + BrightPart(st + c) +
           BrightPart(st - c) + BrightPart(st + d) + BrightPart(st - d);
}

// A ring turned by a sixteenth of a turn: samples at the odd sixteenths.
vec3 TurnedRing(vec2 st, vec2 step) {
    return Ring(st, vec2(C8, S8) * step, vec2(S8, C8) * step, vec2(-S8, C8) * step, vec2(-C8, S8) * step);
}

// A ring on the axes and the diagonals.
vec3 StraightRing(vec2 st, vec2 step) {
    return Ring(st, vec2(step.x, 0.0), vec2(H, H) * step, vec2(0.0, step.y), vec2(-H, H) * step);
}

void main() {
    vec2 st = gl_TexCoord[0].st;
    knee = bloomThreshold * bloomSoftKnee + 0.00001;
    kneeStart = knee - bloomThreshold;
    kneeScale = 0.25 / knee;
    // Ring n lies 2n radii out.
    vec2 step = 2.0 * bloomRadius * invTexSize;
    vec3 sum = TurnedRing(st, step) * RING1 + StraightRing(st, 2.0 * step) * RING2 +
               TurnedRing(st, 3.0 * step) * RING3;
    gl_FragColor = vec4(sum, 1.0);
}
