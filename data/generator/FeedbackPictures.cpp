#include "data/generator/FeedbackPictures.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int PICTURE_SIZE = 128;
constexpr float PICTURE_CENTRE = (PICTURE_SIZE - 1) * 0.5f;
constexpr zkDataColor CLEAR_RED = {0.8f, 0.0f, 0.0f, 0.0f};

float SmoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Distance from the picture's centre, 0 there and 1 at the middle of an edge.
float RadiusAt(int x, int y) {
    const float dx = (static_cast<float>(x) - PICTURE_CENTRE) / PICTURE_CENTRE;
    const float dy = (static_cast<float>(y) - PICTURE_CENTRE) / PICTURE_CENTRE;
    return std::sqrt(dx * dx + dy * dy);
}

// Red whose alpha follows the distance from the centre through `alphaAt`.
template <typename AlphaAt>
zkDataImage RadialRed(float red, AlphaAt alphaAt) {
    zkDataImage out(PICTURE_SIZE, PICTURE_SIZE);
    for (int y = 0; y < PICTURE_SIZE; y++) {
        for (int x = 0; x < PICTURE_SIZE; x++) {
            out.Set(x, y, {red, 0.0f, 0.0f, alphaAt(RadiusAt(x, y))});
        }
    }
    return out;
}

// A red arc bowed towards the left edge: a band of a circle centred right of
// the picture, fading along its length. `across` picks the band's position
// across the picture and `along` its position along the arc.
zkDataImage Arc(bool towardsTop) {
    zkDataImage out(PICTURE_SIZE, PICTURE_SIZE);
    out.Fill(CLEAR_RED);
    const float circleCentre = PICTURE_SIZE * 1.6f;
    const float radius = PICTURE_SIZE * 1.45f;
    const float halfBand = PICTURE_SIZE * 0.06f;
    for (int y = 0; y < PICTURE_SIZE; y++) {
        for (int x = 0; x < PICTURE_SIZE; x++) {
            const float across = static_cast<float>(towardsTop ? y : x);
            const float along = static_cast<float>(towardsTop ? x : y);
            const float dx = across - circleCentre;
            const float da = along - PICTURE_CENTRE;
            const float fromBand = std::fabs(std::sqrt(dx * dx + da * da) - radius);
            const float band = 1.0f - SmoothStep(halfBand * 0.5f, halfBand, fromBand);
            const float fade = 1.0f - SmoothStep(0.3f, 1.0f, std::fabs(da) / PICTURE_CENTRE);
            out.Set(x, y, {1.0f, 0.1f, 0.05f, band * fade * 0.9f});
        }
    }
    return out;
}

}  // namespace

zkDataImage MakeHurtVignette() {
    return RadialRed(0.7f, [](float r) { return 0.85f * SmoothStep(0.45f, 1.3f, r); });
}

zkDataImage MakePainWash() {
    return RadialRed(0.9f, [](float r) { return 0.15f + 0.35f * SmoothStep(0.2f, 1.4f, r); });
}

zkDataImage MakeHitSplash() {
    return RadialRed(0.75f, [](float r) { return 0.8f * (1.0f - SmoothStep(0.55f, 0.95f, r)); });
}

zkDataImage MakeDamageArcLeft() { return Arc(false); }

zkDataImage MakeDamageArcFront() { return Arc(true); }
