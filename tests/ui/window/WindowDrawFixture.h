#ifndef TESTS_UI_WINDOW_WINDOWDRAWFIXTURE_H
#define TESTS_UI_WINDOW_WINDOWDRAWFIXTURE_H

// GUIs read from text and drawn headless: the desktop draws through a
// device context into the recording render system, with the synthetic font
// of the canvas tests (every glyph 10 wide; the character code in s).
// On the default 640 x 480 screen render space equals the virtual screen.

#include <string>
#include <vector>

#include "framework/DeclManager.h"
#include "renderer/RenderSystem.h"
#include "tests/support/RecordingRenderSystem.h"
#include "tests/ui/GuiCanvasFixture.h"
#include "tests/ui/window/GuiParseFixture.h"
#include "ui/GuiCanvas.h"

class WindowDrawTest : public GuiParseTest {
protected:
    void SetUp() override {
        GuiParseTest::SetUp();
        savedRender = renderSystem;
        renderSystem = &render;
        cvars->SetString("sys_lang", "english");
        render.fonts["fonts/english"] = font.get();
        Screen(640, 480);
    }
    void TearDown() override {
        canvas.Shutdown();
        renderSystem = savedRender;
        GuiParseTest::TearDown();
    }

    // A screen of that size; forgets what was drawn.
    void Screen(int width, int height) {
        render.width = width;
        render.height = height;
        canvas.Init();
        desktop->SetDC(&canvas);
        render.quads.clear();
    }
    const zkMaterial* Mat(const char* name) { return declManager->FindMaterial(name, true); }
    std::vector<recordedQuad_t> QuadsOf(const zkMaterial* material) const {
        std::vector<recordedQuad_t> found;
        for (const recordedQuad_t& quad : render.quads) {
            if (quad.material == material) {
                found.push_back(quad);
            }
        }
        return found;
    }
    static bool IsGlyph(const recordedQuad_t& quad) {
        return quad.material == FakeMaterial(0) || quad.material == FakeMaterial(1) || quad.material == FakeMaterial(2);
    }
    std::vector<recordedQuad_t> Glyphs() const {
        std::vector<recordedQuad_t> found;
        for (const recordedQuad_t& quad : render.quads) {
            if (IsGlyph(quad)) {
                found.push_back(quad);
            }
        }
        return found;
    }
    // The characters of the glyphs drawn, in order.
    std::string DrawnText() const {
        std::string text;
        for (const recordedQuad_t& quad : Glyphs()) {
            text += static_cast<char>(quad.S(0) * FONT_GLYPH_COUNT + 0.5f);
        }
        return text;
    }

    std::unique_ptr<registeredFont_t> font = MakeSyntheticFont();
    zkRecordingRenderSystem render;
    zkGuiCanvas canvas;

private:
    zkRenderSystem* savedRender = nullptr;
};

// Position and size of a recorded quad, compared as one.
struct quadBox_t {
    float x, y, w, h;
    bool operator==(const quadBox_t& o) const {
        const float eps = 0.01f;
        return std::fabs(x - o.x) < eps && std::fabs(y - o.y) < eps && std::fabs(w - o.w) < eps &&
               std::fabs(h - o.h) < eps;
    }
};
inline quadBox_t Box(const recordedQuad_t& quad) {
    return {quad.X(0), quad.Y(0), quad.Width(), quad.Height()};
}
inline std::ostream& operator<<(std::ostream& out, const quadBox_t& b) {
    return out << "(" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << ")";
}

#endif
