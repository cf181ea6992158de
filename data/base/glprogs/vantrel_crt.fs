// A CRT monitor: a slightly curved picture, red and blue drifting apart,
// dark gaps between scan lines, a phosphor stripe mask and a faint flicker,
// blended over the plain picture by crtAmount.
#version 110

uniform sampler2D Scene;

uniform vec2 invTexSize;
uniform float crtAmount;
uniform float scanlineStrength;
uniform float maskStrength;
uniform float curvature;
uniform float chromaticAberration;
uniform float timeSeconds;

vec2 Curve(vec2 st) {
    vec2 centred = st * 2.0 - 1.0;
    centred *= 1.0 + curvature * dot(centred, centred);
    return centred * 0.5 + 0.5;
}

void main() {
    vec2 st = gl_TexCoord[0].st;
    vec4 plain = texture2D(Scene, st);
    vec2 curved = Curve(st);
    vec3 colour;
    if (curved.x < 0.0 || curved.x > 1.0 || curved.y < 0.0 || curved.y > 1.0) {
        colour = vec3(0.0);
    } else {
        vec2 shift = vec2(chromaticAberration * invTexSize.x, 0.0);
        colour.r = texture2D(Scene, curved + shift).r;
        colour.g = texture2D(Scene, curved).g;
        colour.b = texture2D(Scene, curved - shift).b;
        float scanline = 0.5 + 0.5 * cos(floor(gl_FragCoord.y) * 3.14159265);
        colour *= 1.0 - scanlineStrength * scanline;
        int stripe = int(mod(gl_FragCoord.x, 3.0));
        vec3 mask = stripe == 0 ? vec3(1.0, 0.0, 0.0) : (stripe == 1 ? vec3(0.0, 1.0, 0.0) : vec3(0.0, 0.0, 1.0));
        colour *= mix(vec3(1.0), mask * 1.5 + 0.25, maskStrength);
        colour *= 1.0 - 0.02 * sin(timeSeconds * 6.2831853 * 7.0);
    }
    gl_FragColor = vec4(mix(plain.rgb, clamp(colour, 0.0, 1.0), crtAmount), plain.a);
}
