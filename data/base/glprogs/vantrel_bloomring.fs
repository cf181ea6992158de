// The bloom's glow: bright parts of a ring of nearby samples, averaged. The
// sum changes slowly across the screen, so it is drawn at half the view's
// resolution and the bloom pass reads it back filtered.
#version 110

uniform sampler2D Scene;

uniform vec2 invTexSize;
uniform float bloomThreshold;
uniform float bloomSoftKnee;
uniform float bloomRadius;

// The part of a colour above the threshold, with a quadratic knee below it.
vec3 BrightPart(vec3 colour) {
    float brightness = max(colour.r, max(colour.g, colour.b));
    float knee = bloomThreshold * bloomSoftKnee + 0.00001;
    float soft = clamp(brightness - bloomThreshold + knee, 0.0, 2.0 * knee);
    soft = soft * soft / (4.0 * knee);
    float weight = max(soft, brightness - bloomThreshold) / max(brightness, 0.00001);
    return colour * weight;
}

void main() {
    vec2 st = gl_TexCoord[0].st;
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
    gl_FragColor = vec4(sum / total, 1.0);
}
