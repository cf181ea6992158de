// Screen-space ambient occlusion: view-space positions rebuilt from the depth
// copy, a spiral of samples around each pixel, darkening where nearby
// surfaces rise above the pixel's tangent plane.
#version 110

uniform sampler2D Scene;
uniform sampler2D DepthBuffer;

uniform vec2 invTexSize;
uniform vec4 projectionInfo;   // 1 / P[0], 1 / P[5], P[8], P[9]
uniform vec2 depthProjection;  // P[10], P[14]
uniform float projectionScale; // pixels per unit at distance 1
uniform float ssaoRadius;
uniform float ssaoBias;
uniform float ssaoIntensity;
uniform float ssaoPower;
uniform float ssaoMaxDistance;
uniform float ssaoSampleCount;
uniform float ssaoDebugView;

const int MAX_SAMPLES = 32;
const float SPIRAL_TURNS = 7.0;

// Distance in front of the viewer of the depth stored at st.
float ViewDistance(vec2 st) {
    float ndcZ = texture2D(DepthBuffer, st).r * 2.0 - 1.0;
    float denominator = ndcZ + depthProjection.x;
    return depthProjection.y / min(denominator, -0.00001);
}

vec3 ViewPosition(vec2 st) {
    float distance = ViewDistance(st);
    vec2 ndc = st * 2.0 - 1.0;
    vec2 xy = (ndc + projectionInfo.zw) * projectionInfo.xy * distance;
    return vec3(xy, -distance);
}

void main() {
    vec2 st = gl_TexCoord[0].st;
    vec4 scene = texture2D(Scene, st);
    vec3 position = ViewPosition(st);
    float distance = -position.z;
    vec3 normal = normalize(cross(dFdx(position), dFdy(position)));
    float fade = clamp(1.0 - distance / ssaoMaxDistance, 0.0, 1.0);
    // Past the fade distance no sample could darken the pixel: it takes none,
    // and a block of such pixels leaves the loop at once.
    float samples = fade > 0.0 ? ssaoSampleCount : 0.0;

    float screenRadius = ssaoRadius * projectionScale / max(distance, 0.001);
    float angle = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.547) * 6.2831853;
    // The spiral's direction turns by the same angle from sample to sample:
    // one rotation a sample instead of a sine and a cosine.
    float turn = SPIRAL_TURNS * 6.2831853 / ssaoSampleCount;
    float first = 0.5 * turn + angle;
    vec2 direction = vec2(cos(first), sin(first));
    vec2 rotation = vec2(cos(turn), sin(turn));
    // The n-th sample lies n + 0.5 strides along the direction in the depth
    // copy; the view-space ray through a point of the copy is a fixed scale
    // and offset of it, and its stored depth a fixed scale and offset from
    // the normalised depth.
    vec2 stride = screenRadius * invTexSize / ssaoSampleCount;
    vec2 rayScale = 2.0 * projectionInfo.xy;
    vec2 rayOffset = (projectionInfo.zw - 1.0) * projectionInfo.xy;
    float depthOffset = depthProjection.x - 1.0;
    float radiusSquared = ssaoRadius * ssaoRadius;
    // Distances along the normal are measured from the pixel's tangent
    // plane raised by the bias.
    float planeOffset = dot(position, normal) + ssaoBias;
    float occlusion = 0.0;
    float along = 0.5;
    for (int i = 0; i < MAX_SAMPLES; i++) {
        if (float(i) >= samples) {
            break;
        }
        vec2 sampleSt = st + direction * (along * stride);
        float denominator = texture2D(DepthBuffer, sampleSt).r * 2.0 + depthOffset;
        float sampleDistance = depthProjection.y / min(denominator, -0.00001);
        vec3 samplePosition = vec3((sampleSt * rayScale + rayOffset) * sampleDistance, -sampleDistance);
        vec3 toSample = samplePosition - position;
        float lengthSquared = dot(toSample, toSample);
        float rise = dot(samplePosition, normal) - planeOffset;
        float falloff = max(radiusSquared - lengthSquared, 0.0);
        occlusion += falloff * max(rise, 0.0) / (sqrt(lengthSquared) + 0.01);
        along += 1.0;
        direction = vec2(direction.x * rotation.x - direction.y * rotation.y,
                         direction.x * rotation.y + direction.y * rotation.x);
    }
    // Each sample's falloff is a fraction of the radius squared.
    occlusion = occlusion / radiusSquared;
    // `along` went one stride further for each sample taken.
    occlusion = occlusion / max(along - 0.5, 1.0);
    float visibility = pow(clamp(1.0 - occlusion * ssaoIntensity * fade, 0.0, 1.0), ssaoPower);

    if (ssaoDebugView > 0.5) {
        gl_FragColor = vec4(vec3(visibility), 1.0);
    } else {
        gl_FragColor = vec4(scene.rgb * visibility, scene.a);
    }
}
