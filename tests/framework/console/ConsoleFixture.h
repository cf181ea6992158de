/*
 * Gives console tests a keyboard they control and a screen they can read as text, both installed
 * behind the global pointers keyInput and renderSystem. SetUp first builds the framework fixture,
 * then swaps in the two doubles, sets the tic clock to 0, starts the declaration manager and
 * clears the recorded messages. TearDown puts the pointers back before the framework fixture is
 * taken down. A derived fixture should create its console state after this SetUp and release it
 * before this TearDown.
 */
#ifndef TESTS_FRAMEWORK_CONSOLE_CONSOLEFIXTURE_H
#define TESTS_FRAMEWORK_CONSOLE_CONSOLEFIXTURE_H

// Fresh command and cvar systems (the framework fixture) with a key input
// whose held keys the test sets and a render system that records every 2D
// draw call as one line of text.

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "framework/common/AsyncTic.h"
#include "framework/input/KeyInput.h"
#include "renderer/RenderSystem.h"
#include "framework/DeclManager.h"
#include "renderer/material/Material.h"
#include "tests/framework/FrameworkFixture.h"
#include "tests/support/NullRenderSystem.h"

// Key events leave no trace here, so sending a press to the console does not make IsDown true; a
// test that needs a held key puts it into the set itself.
class FakeKeyInput : public zkKeyInput {
public:
    void Init() override {}
    void Shutdown() override {}
    void NoteKeyEvent(int, bool) override {}
    bool IsDown(int key) const override { return held.count(key) != 0; }
    void ClearStates() override { held.clear(); }
    bool GetOverstrikeMode() const override { return overstrike; }
    void SetOverstrikeMode(bool set) override { overstrike = set; }
    int ActionForKey(int) const override { return 0; }
    const char* KeyName(int, bool) override { return ""; }
    void BindKey(int, const char*) override {}
    const char* BindingOfKey(int) override { return ""; }
    const char* BindingForKeyName(const char*) override { return nullptr; }
    bool IsKeyBoundTo(int, const char*) const override { return false; }
    int CountKeysBoundTo(const char*) const override { return 0; }
    bool UnbindAllKeysOf(const char*) override { return false; }
    // Answers true for any key, as if each had a binding, and keeps the key for the test to check.
    bool RunKeyBinding(int key) override {
        bindingsRun.push_back(key);
        return true;
    }
    const char* KeysForBinding(const char*) override { return ""; }
    void WriteBindings(zkFile*) override {}

    std::set<int> held;
    bool overstrike = false;
    std::vector<int> bindingsRun;
};

class RecordingRenderSystem : public zkNullRenderSystem {
public:
    bool IsOpenGLRunning() const override { return true; }
    int GetScreenWidth() const override { return width; }
    int GetScreenHeight() const override { return height; }
    void SetColor4(float r, float g, float b, float a) override {
        char line[128];
        // %g prints up to six significant digits and drops trailing zeros, which fixes the
        // spelling of expected lines: 0.5 stays "0.5".
        std::snprintf(line, sizeof(line), "color %g %g %g %g", r, g, b, a);
        calls.emplace_back(line);
    }
    void DrawStretchPic(float x, float y, float w, float h, float s1, float t1, float s2, float t2,
                        const zkMaterial* material) override {
        char line[256];
        std::snprintf(line, sizeof(line), "pic %g %g %g %g %g %g %g %g %s", x, y, w, h, s1, t1, s2, t2,
                      material != nullptr ? material->GetName() : "-");
        calls.emplace_back(line);
    }

    // The glyphs drawn, in order, as text (one character per glyph pic of
    // the glyph sheet).
    std::string Glyphs() const {
        std::string text;
        for (const std::string& call : calls) {
            float x, y, w, h, s, t;
            char material[64];
            // Suppressed fields (%*g) are not counted, so a full match yields 7: six numbers and
            // the name. A "color" line fails on its first word. The limit of 63 leaves room for
            // the terminator.
            if (std::sscanf(call.c_str(), "pic %g %g %g %g %g %g %*g %*g %63s", &x, &y, &w, &h, &s, &t, material) ==
                    7 &&
                std::string(material) == "textures/bigchars") {
                // The sheet has 16 by 16 cells. For s = 0.375 and t = 0.3125 this is row 5, column
                // 6: 5 * 16 + 6 = 86, 'V'. Adding 0.5 rounds off what the printed digits lost.
                text += static_cast<char>(static_cast<int>(t * 16.0f + 0.5f) * 16 + static_cast<int>(s * 16.0f + 0.5f));
            }
        }
        return text;
    }

    int width = 640;
    int height = 480;
    std::vector<std::string> calls;
};

class ConsoleTestBase : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        savedKeyInput = keyInput;
        savedRender = renderSystem;
        keyInput = &keys;
        renderSystem = &render;
        ticClockMs = 0;
        declManager->Init();
        // Comes last, so messages printed during set-up don't count in a test.
        TestHost().common.Clear();
    }
    void TearDown() override {
        keyInput = savedKeyInput;
        renderSystem = savedRender;
        ticClockMs = 0;
        declManager->Shutdown();
        FrameworkTest::TearDown();
    }

    FakeKeyInput keys;
    RecordingRenderSystem render;

private:
    zkKeyInput* savedKeyInput = nullptr;
    zkRenderSystem* savedRender = nullptr;
};

#endif
