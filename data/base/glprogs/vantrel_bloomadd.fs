// Bloom alone: the glow of the bright parts around each pixel (drawn
// beforehand at half resolution) added back, with no tone mapping or
// grading. Drawn instead of vantrel_bloom.fs while those are neutral: the
// picture is the same, without the curves' work at every pixel (a software
// rasterizer runs both sides of a branch).
#version 110

uniform sampler2D Scene;
uniform sampler2D BloomRing;

uniform vec2 ringOrigin;  // the glow's corner in the scene copy's coordinates
uniform vec2 ringScale;   // from the scene copy's coordinates to the glow's
uniform float bloomIntensity;
uniform float bloomEnabled;

void main() {
    vec2 st = gl_TexCoord[0].st;
    vec4 scene = texture2D(Scene, st);
    vec3 colour = scene.rgb;
    if (bloomEnabled > 0.5) {
        colour += texture2D(BloomRing, (st - ringOrigin) * ringScale).rgb * bloomIntensity;
    }
    gl_FragColor = vec4(clamp(colour, 0.0, 1.0), scene.a);
}
