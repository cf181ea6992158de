// Bloom, tone mapping and colour grading in one pass: the glow of the
// bright parts around each pixel (drawn beforehand at half resolution) is
// added back, the result is optionally tone mapped with a filmic curve, then
// lifted, scaled, bent, contrasted and (de)saturated.
#version 110

uniform sampler2D Scene;
uniform sampler2D BloomRing;

uniform vec2 ringOrigin;  // the glow's corner in the scene copy's coordinates
uniform vec2 ringScale;   // from the scene copy's coordinates to the glow's
uniform float bloomIntensity;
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
        colour += texture2D(BloomRing, (st - ringOrigin) * ringScale).rgb * bloomIntensity;
    }
    if (toneMapEnabled > 0.5) {
        colour = ToneMap(colour);
    }
    gl_FragColor = vec4(Grade(colour), scene.a);
}
