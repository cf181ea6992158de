// Bloom, tone mapping and colour grading in one pass: bright parts of a ring
// of nearby samples are added back, the result is optionally tone mapped
// with a filmic curve, then lifted, scaled, bent, contrasted and
// (de)saturated.
#version 110

uniform sampler2D Scene;

uniform vec2 invTexSize;
uniform float bloomThreshold;
uniform float bloomSoftKnee;
uniform float bloomIntensity;
uniform float bloomRadius;
uniform float bloomEnabled;
uniform float toneMapEnabled;
uniform float hdrExposure;
uniform float hdrWhitePoint;
uniform float hdrLift;
uniform float hdrPostGamma;
uniform float hdrGain;
uniform float hdrVibrance;
uniform float hdrSaturation;
uniform float hdrContrast;

const vec3 LUMA = vec3(0.2126, 0.7152, 0.0722);

// The part of a colour above the threshold, with a quadratic knee below it.
vec3 BrightPart(vec3 colour) {
    float brightness = max(colour.r, max(colour.g, colour.b));
    float knee = bloomThreshold * bloomSoftKnee + 0.00001;
    float soft = clamp(brightness - bloomThreshold + knee, 0.0, 2.0 * knee);
    soft = soft * soft / (4.0 * knee);
    float weight = max(soft, brightness - bloomThreshold) / max(brightness, 0.00001);
    return colour * weight;
}

vec3 Bloom(vec2 st) {
    vec3 sum = vec3(0.0);
    float total = 0.0;
    for (int ring = 1; ring <= 3; ring++) {
        float radius = float(ring) * 2.0 * bloomRadius;
        float weight = 1.0 / float(ring);
        for (int i = 0; i < 8; i++) {
            float a = float(i) * 0.78539816 + float(ring) * 0.39269908;
            vec2 offset = vec2(cos(a), sin(a)) * radius * invTexSize;
            sum += BrightPart(texture2D(Scene, st + offset).rgb) * weight;
            total += weight;
        }
    }
    return sum / total;
}

vec3 Filmic(vec3 x) {
    const float A = 0.22, B = 0.30, C = 0.10, D = 0.20, E = 0.01, F = 0.30;
    return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
}

vec3 ToneMap(vec3 colour) {
    vec3 white = Filmic(vec3(hdrWhitePoint));
    return Filmic(colour * hdrExposure * 2.0) / white;
}

vec3 Grade(vec3 colour) {
    colour = colour + hdrLift * (1.0 - colour);
    colour = colour * hdrGain;
    colour = pow(max(colour, vec3(0.0)), vec3(1.0 / hdrPostGamma));
    colour = (colour - 0.5) * hdrContrast + 0.5;
    float luma = dot(colour, LUMA);
    float chroma = max(colour.r, max(colour.g, colour.b)) - min(colour.r, min(colour.g, colour.b));
    float vibrance = 1.0 + hdrVibrance * (1.0 - clamp(chroma, 0.0, 1.0));
    colour = mix(vec3(luma), colour, hdrSaturation * vibrance);
    return clamp(colour, 0.0, 1.0);
}

void main() {
    vec2 st = gl_TexCoord[0].st;
    vec4 scene = texture2D(Scene, st);
    vec3 colour = scene.rgb;
    if (bloomEnabled > 0.5) {
        colour += Bloom(st) * bloomIntensity;
    }
    if (toneMapEnabled > 0.5) {
        colour = ToneMap(colour);
    }
    gl_FragColor = vec4(Grade(colour), scene.a);
}
