// The text trail animation of spline and credit windows: fading copies of
// the text that lag behind the main copy while its glyphs fly in.

#include <algorithm>
#include <cstdlib>

#include "baselib/math/Math.h"
#include "ui/GuiCanvas.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/Window.h"

namespace {

constexpr float DEFAULT_DURATION = 1000.0f;
constexpr int MIN_TRAILS = 1;
constexpr int MAX_TRAILS = 1000;
constexpr int DEFAULT_TRAILS = 10;
constexpr int MIN_SPLINE_POINTS = 3;
constexpr int MAX_SPLINE_POINTS = 100;
constexpr int DEFAULT_SPLINE_POINTS = 5;
// Lag between neighbouring copies as a fraction of the duration: 0.01 of 1000 is 10.
constexpr float DEFAULT_TRAIL_OFFSET = 0.01f;
// Trail copies fade from TRAIL_ALPHA_BASE + TRAIL_ALPHA_RANGE (newest) down.
constexpr float TRAIL_ALPHA_RANGE = 0.34f;
constexpr float TRAIL_ALPHA_BASE = 0.06f;
// The main copy fades in from MAIN_ALPHA_BASE.
constexpr float MAIN_ALPHA_RANGE = 0.8f;
constexpr float MAIN_ALPHA_BASE = 0.2f;
constexpr float SHADOW_ALPHA_RANGE = 0.65f;
constexpr float SHADOW_ALPHA_BASE = 0.35f;
constexpr float TEXT_ALPHA_RANGE = 0.78f;
constexpr float TEXT_ALPHA_BASE = 0.22f;

}  // namespace

// Returns true while the animation is running, even before its first visible moment, and false
// when none is running or it has just ended. A negative trailStartTime means idle.
bool zkWindow::DrawTrails(const zkVec4& colour) {
    if (trailStartTime < 0 || gui == nullptr || dc == nullptr) {
        return false;
    }
    const float duration = VarNumber("duration", DEFAULT_DURATION);
    const float d = duration > 0.0f ? duration : DEFAULT_DURATION;
    const int trails = std::clamp(TruncateToInt(VarNumber("trails", DEFAULT_TRAILS)), MIN_TRAILS, MAX_TRAILS);
    const float offset = std::clamp(VarNumber("trailOffset", DEFAULT_TRAIL_OFFSET), 0.0f, 1.0f);
    const float elapsed = static_cast<float>(gui->GetTime() - trailStartTime);
    if (elapsed <= 0.0f) {
        return true;
    }
    // The oldest copy lags by trails * offset durations and needs one more to finish. With the
    // defaults that is (10 * 0.01 + 1) * 1000 = 1100.
    if (elapsed >= (static_cast<float>(trails) * offset + 1.0f) * d) {
        trailStartTime = -1;
        dc->EndGlyphScatter();
        return false;
    }
    // DrawTrailCopy reads its colour from this member, so it must be set before the first copy.
    trailColour = colour;
    // The oldest copy is drawn first, so newer ones cover it. Copies whose lag has not yet passed
    // are skipped.
    for (int i = trails; i >= 1; i--) {
        const float t = elapsed - static_cast<float>(i) * offset * d;
        if (t > 0.0f) {
            // With ten trails, copy 1 gets alpha 0.34 + 0.06 = 0.4 and copy 10 gets 0.034 + 0.06 =
            // 0.094.
            const float fade = 1.0f - static_cast<float>(i - 1) / static_cast<float>(trails);
            DrawTrailCopy(t, fade * TRAIL_ALPHA_RANGE + TRAIL_ALPHA_BASE, false);
        }
    }
    // The main copy comes last, on top of its trails, and is the only one with a shadow.
    DrawTrailCopy(elapsed, std::clamp(elapsed / d, 0.0f, 1.0f) * MAIN_ALPHA_RANGE + MAIN_ALPHA_BASE, true);
    return true;
}

// Draws the text as it looks at the given time into the flight. The alpha passed in is multiplied
// by a second fade that follows the progress r.
void zkWindow::DrawTrailCopy(float time, float alpha, bool withShadow) {
    if (time <= 0.0f || dc == nullptr) {
        return;
    }
    const float duration = VarNumber("duration", DEFAULT_DURATION);
    // The same fallback as in DrawTrails, so that the end time worked out there fits the progress
    // here.
    const float d = duration > 0.0f ? duration : DEFAULT_DURATION;
    const int points = std::clamp(TruncateToInt(VarNumber("splinePoints", DEFAULT_SPLINE_POINTS)),
                                  MIN_SPLINE_POINTS, MAX_SPLINE_POINTS);
    const float r = std::clamp(time / d, 0.0f, 1.0f);
    const char* shown = text.GetText();
    const bool wrap = (flags & WINFLAG_NOWRAP) == 0;
    // Shadow and text both have to be drawn before the matching end call, so that they scatter
    // alike.
    dc->BeginGlyphScatter(r, points);
    if (withShadow && shadow != 0) {
        DrawTextShadow(shown, trailColour.w * alpha * (r * SHADOW_ALPHA_RANGE + SHADOW_ALPHA_BASE), textRect);
    }
    zkVec4 faded = trailColour;
    // Halfway through, the main copy arrives with alpha 0.6 and the factor here is 0.61, giving
    // about 0.37 of the colour's alpha. At r = 1 both are 1 and the full alpha is reached.
    faded.w = trailColour.w * (r * TEXT_ALPHA_RANGE + TEXT_ALPHA_BASE) * alpha;
    dc->DrawTextBlock(shown, static_cast<float>(textScale), textAlign, faded, textRect, wrap);
    dc->EndGlyphScatter();
}
