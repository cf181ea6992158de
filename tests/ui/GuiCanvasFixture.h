#ifndef TESTS_UI_GUICANVASFIXTURE_H
#define TESTS_UI_GUICANVASFIXTURE_H

// A device context drawing into the recording render system, with the
// test host's declarations and a synthetic font: every glyph advances 10
// and is 12 high (top 10) in each face, and the faces' glyph scales are
// 4, 2 and 1, so the face a scale selects shows in every width.

#include <gtest/gtest.h>

#include <memory>

#include "framework/DeclManager.h"
#include "framework/common/AsyncTic.h"
#include "renderer/RenderSystem.h"
#include "tests/framework/FrameworkFixture.h"
#include "tests/support/RecordingRenderSystem.h"
#include "ui/GuiCanvas.h"

constexpr int GLYPH_ADVANCE = 10;
constexpr int GLYPH_HEIGHT = 12;
constexpr int GLYPH_TOP = 10;

inline const zkVec4 WHITE(1.0f, 1.0f, 1.0f, 1.0f);

// Stand-ins for materials: only their addresses are compared.
inline const zkMaterial* FakeMaterial(int n) {
    static const char cells[8] = {};
    return reinterpret_cast<const zkMaterial*>(&cells[n]);
}

inline std::unique_ptr<registeredFont_t> MakeSyntheticFont() {
    auto font = std::make_unique<registeredFont_t>();
    const float scales[FONT_SIZE_COUNT] = {4.0f, 2.0f, 1.0f};
    for (int face = 0; face < FONT_SIZE_COUNT; face++) {
        fontPointSize_t& size = font->sizes[face];
        size.glyphScale = scales[face];
        for (int c = 0; c < FONT_GLYPH_COUNT; c++) {
            fontGlyph_t& glyph = size.glyphs[c];
            glyph.height = GLYPH_HEIGHT;
            glyph.top = GLYPH_TOP;
            glyph.bottom = GLYPH_TOP - GLYPH_HEIGHT;
            glyph.advance = GLYPH_ADVANCE;
            glyph.imageWidth = GLYPH_ADVANCE;
            glyph.imageHeight = GLYPH_HEIGHT;
            // The character code in s1 identifies the glyph drawn.
            glyph.s1 = static_cast<float>(c) / FONT_GLYPH_COUNT;
            glyph.t1 = 0.0f;
            glyph.s2 = static_cast<float>(c + 1) / FONT_GLYPH_COUNT;
            glyph.t2 = 1.0f;
            glyph.material = FakeMaterial(face);
        }
        font->sizeMaxima[face][0] = GLYPH_HEIGHT;
        font->sizeMaxima[face][1] = GLYPH_ADVANCE;
    }
    return font;
}

class GuiCanvasTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        savedRender = renderSystem;
        savedDecls = declManager;
        renderSystem = &render;
        declManager = &TestHost().declManager;
        TestHost().declManager.materialsAsked.clear();
        cvars->SetString("sys_lang", "english");
        render.fonts["fonts/english"] = font.get();
        com_ticNumber = 0;
    }
    void TearDown() override {
        canvas.Shutdown();
        renderSystem = savedRender;
        declManager = savedDecls;
        FrameworkTest::TearDown();
    }

    // Init on a screen of the given size, then forget what Init drew.
    void InitOn(int width, int height) {
        render.width = width;
        render.height = height;
        canvas.Init();
        render.quads.clear();
    }
    // The character a recorded glyph quad shows.
    static int CharOf(const recordedQuad_t& quad) {
        return static_cast<int>(quad.S(0) * FONT_GLYPH_COUNT + 0.5f);
    }

    std::unique_ptr<registeredFont_t> font = MakeSyntheticFont();
    zkRecordingRenderSystem render;
    zkGuiCanvas canvas;

private:
    zkRenderSystem* savedRender = nullptr;
    zkDeclManager* savedDecls = nullptr;
};

#endif
