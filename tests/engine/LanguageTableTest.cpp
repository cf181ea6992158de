/*
 * Checks the text side of the common object: which language files are kept, how the string table
 * is loaded with its fall-back, how a binding becomes a key tip, and what the loading screen
 * draws. In-memory files feed the string table, a fake key input answers the binding queries, and
 * a recording render system keeps the 2D calls for later comparison. Fixtures that replace a
 * global engine pointer save it in SetUp and put it back in TearDown, before the fake dies with
 * the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/common/EngineServices.h"
#include "framework/common/LanguageTable.h"
#include "framework/common/StartupLines.h"
#include "framework/input/KeyInputLocal.h"
#include "renderer/material/Material.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/NullRenderSystem.h"

namespace {

std::vector<std::string> Texts(const zkList<zkStr>& list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.Num(); i++) {
        texts.emplace_back(list[i].c_str());
    }
    return texts;
}

zkList<zkStr> List(const std::vector<std::string>& texts) {
    zkList<zkStr> list;
    for (const std::string& text : texts) {
        list.Append(zkStr(text.c_str()));
    }
    return list;
}

TEST(KeepLanguageFiles, KeepsThePathsWhoseNameBeginsWithTheLanguage) {
    // The comparison ignores case and looks only at the start of the name after the folder:
    // ENGLISH001 and englishpatch pass, while en is too short to hold the whole language name.
    // Kept paths stay in their order.
    zkList<zkStr> paths = List({"strings/english.lang", "strings/French.lang", "strings/englishpatch.lang",
                                "strings/en.lang", "strings/ENGLISH001.lang", "x"});
    zkCommonLocal::KeepLanguageFiles(paths, "english");
    EXPECT_EQ(Texts(paths), (std::vector<std::string>{"strings/english.lang", "strings/englishpatch.lang",
                                                       "strings/ENGLISH001.lang"}));
}

TEST(KeepLanguageFiles, AnEmptyLanguageKeepsNoPath) {
    zkList<zkStr> paths = List({"strings/english.lang", "strings/french.lang"});
    zkCommonLocal::KeepLanguageFiles(paths, "");
    EXPECT_EQ(paths.Num(), 0);
}

class LanguageTable : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The start-up lines are global, so the count is cleared to keep one test's +set line from
        // reaching the next.
        startupLineCount = 0;
        files.AddFile("strings/english.lang", "{\n\"#str_00001\" \"one\"\n\"#str_00002\" \"two\"\n}\n");
        files.AddFile("strings/french.lang", "{\n\"#str_00001\" \"un\"\n}\n");
    }
    const char* Text(const char* id) { return subject->GetLanguageDict().GetString(id); }
    zkTestFileSystem& files = TestHost().fileSystem;
};

TEST_F(LanguageTable, AnotherLanguageFallsBackToEnglish) {
    // The language comes in as a start-up line, not through the cvar, so the load itself must pick
    // it up. The French file holds only #str_00001; #str_00002 shows the English text beneath.
    const char* line[] = {"+set", "sys_lang", "french"};
    SplitStartupLines(line, 3);
    subject->LoadLanguageTable();
    EXPECT_STREQ(cvars->GetString("sys_lang"), "french");
    EXPECT_STREQ(Text("#str_00001"), "un");
    EXPECT_STREQ(Text("#str_00002"), "two");
    EXPECT_EQ(platform.keyboardLanguageApplied, 1);
}

// An empty name names no language: it must not take in the files of every one.
TEST_F(LanguageTable, ALanguageWithoutFilesIsResetToTheDefault) {
    for (const char* language : {"klingon", ""}) {
        SCOPED_TRACE(language);
        cvars->SetString("sys_lang", language);
        subject->LoadLanguageTable();
        EXPECT_STREQ(cvars->GetString("sys_lang"), "english");
        EXPECT_STREQ(Text("#str_00001"), "one");
    }
}

// Key input with a few bound keys.
class FakeKeyInput : public zkKeyInputLocal {
public:
    const char* BindingOfKey(int key) override {
        switch (key) {
            case 'w': return "_forward";
            case 175: return "_use";
            case 187: return "_attack";
            case 140: return "_speed";
            case 148: return "_impulse5";
            default: return nullptr;
        }
    }
    // For four of the five keys the localised name differs from the plain one, so the expected
    // texts below show which was asked for.
    const char* KeyName(int key, bool localised) override {
        switch (key) {
            case 'w': return localised ? "W" : "w";
            case 175: return localised ? "Num Ins" : "KP_INS";
            case 187: return "MOUSE1";
            case 140: return localised ? "Alt" : "ALT";
            case 148: return localised ? "Ende" : "END";
            default: return "";
        }
    }
};

class KeyTips : public LanguageTable {
protected:
    void SetUp() override {
        LanguageTable::SetUp();
        savedKeyInput = keyInput;
        keyInput = &fakeKeys;
        // This text must be in place before the table is loaded; the tips show it in lower case
        // for a binding without a key.
        files.AddFile("strings/english.lang", "{\n\"#str_07133\" \"UNBOUND\"\n}\n");
        subject->LoadLanguageTable();
    }
    void TearDown() override {
        keyInput = savedKeyInput;
        LanguageTable::TearDown();
    }
    struct Tip {
        std::string material;
        std::string text;
        bool wide;
    };
    Tip TipFor(const char* binding) {
        char material[256];
        char text[256];
        bool wide = false;
        subject->GetKeyTipForBinding(binding, material, text, &wide);
        return {material, text, wide};
    }
    FakeKeyInput fakeKeys;
    zkKeyInput* savedKeyInput = nullptr;
};

TEST_F(KeyTips, TheKeyDecidesPictureTextAndWidth) {
    struct Case {
        const char* binding;
        const char* material;
        const char* text;
        bool wide;
    };
    // In these cases a one-letter name gets the narrow key picture, a longer one gets keywide, and
    // MOUSE1 has a picture of its own and thus no text. _FORWARD finds the key bound to _forward,
    // so case doesn't matter. An unknown and an empty binding both give the unbound text on the
    // wide key.
    const Case cases[] = {
        {"_FORWARD", "textures/interface/tips/key", "W", false},
        {"_use", "textures/interface/tips/keywide", "Num Ins", true},
        {"_attack", "textures/interface/tips/mouse1", "", false},
        {"_speed", "textures/interface/tips/keywide", "Alt", true},
        {"_impulse5", "textures/interface/tips/keywide", "Ende", true},
        {"_unbound", "textures/interface/tips/keywide", "unbound", true},
        {"", "textures/interface/tips/keywide", "unbound", true},
    };
    for (const Case& c : cases) {
        const Tip tip = TipFor(c.binding);
        EXPECT_EQ(tip.material, c.material) << c.binding;
        EXPECT_EQ(tip.text, c.text) << c.binding;
        EXPECT_EQ(tip.wide, c.wide) << c.binding;
    }
}

// A render system that records the 2D drawing of the loading screen.
class RecordingRenderSystem : public zkNullRenderSystem {
public:
    struct Pic {
        float x, y, w, h, s1, t1, s2, t2;
        std::string material;
    };
    int GetScreenWidth() const override { return width; }
    int GetScreenHeight() const override { return height; }
    void BeginFrame(int, int) override { frames++; }
    void EndFrame(int* frontEnd, int* backEnd) override {
        // Starts false and turns true only if both pointers are null, so it also proves that
        // EndFrame was called.
        endedWithoutTimes = frontEnd == nullptr && backEnd == nullptr;
    }
    void SetColor4(float r, float g, float b, float a) override { colours.push_back({r, g, b, a}); }
    void DrawStretchPic(float x, float y, float w, float h, float s1, float t1, float s2, float t2,
                        const zkMaterial* material) override {
        // Keeps the material's name rather than its pointer, so pictures can be compared by name;
        // a null material is stored as an empty name.
        pics.push_back({x, y, w, h, s1, t1, s2, t2, material != nullptr ? material->GetName() : ""});
    }

    int width = 0;
    int height = 0;
    int frames = 0;
    bool endedWithoutTimes = false;
    std::vector<Pic> pics;
    std::vector<std::vector<float>> colours;
};

class LoadingScreen : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        savedRender = renderSystem;
        renderSystem = &render;
        // The tests look up materials by name, so the declaration manager must run first; it is
        // shut down before the base tear-down.
        declManager->Init();
    }
    void TearDown() override {
        renderSystem = savedRender;
        declManager->Shutdown();
        EngineTest::TearDown();
    }
    std::vector<RecordingRenderSystem::Pic> PicsOf(const std::string& material) const {
        std::vector<RecordingRenderSystem::Pic> found;
        for (const auto& pic : render.pics) {
            if (pic.material == material) {
                found.push_back(pic);
            }
        }
        return found;
    }
    RecordingRenderSystem render;
    zkRenderSystem* savedRender = nullptr;
};

TEST_F(LoadingScreen, AWideWindowKeepsTheBackdropInFourByThreeWithSideFills) {
    // Positions are in a 640 x 480 space stretched over the window. At 1920 x 1080 a 4:3 area
    // takes (4/3) / (16/9) = 0.75 of the width: 640 * 0.75 = 480 units, which leaves (640 - 480) /
    // 2 = 80 on either side.
    render.width = 1920;
    render.height = 1080;
    declManager->FindMaterial("textures/bigchars", true);
    subject->DrawLoadingMessage("^1ab");

    EXPECT_EQ(render.frames, 1);
    EXPECT_TRUE(render.endedWithoutTimes);
    ASSERT_FALSE(render.pics.empty());
    EXPECT_EQ(render.pics[0].material, "_white");
    EXPECT_FLOAT_EQ(render.pics[0].w, 640.0f);

    const auto backdrop = PicsOf("guis/assets/loading/loading");
    ASSERT_EQ(backdrop.size(), 1u);
    EXPECT_FLOAT_EQ(backdrop[0].x, 80.0f);
    EXPECT_FLOAT_EQ(backdrop[0].w, 480.0f);
    EXPECT_FLOAT_EQ(backdrop[0].h, 480.0f);
    const auto left = PicsOf("guis/assets/loading/loading_left");
    const auto right = PicsOf("guis/assets/loading/loading_right");
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_FLOAT_EQ(left[0].w, 80.0f);
    // The side fills show a slice at the same scale as the backdrop: the left one its last 80 of
    // 480 units, s from 0.833, and the right one its first 80, s up to 0.167.
    EXPECT_FLOAT_EQ(left[0].s1, 1.0f - 80.0f / 480.0f);
    EXPECT_FLOAT_EQ(right[0].x, 560.0f);
    EXPECT_FLOAT_EQ(right[0].s2, 80.0f / 480.0f);

    // Two visible characters of 6 x 16 units, centred in the 4:3 area (the
    // first starts half the text's width left of its middle, 320); the escape
    // draws nothing.
    const auto glyphs = PicsOf("textures/bigchars");
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_FLOAT_EQ(glyphs[0].w, 6.0f);
    EXPECT_FLOAT_EQ(glyphs[0].h, 16.0f);
    EXPECT_FLOAT_EQ(glyphs[0].x, 314.0f);
    EXPECT_FLOAT_EQ(glyphs[1].x, 320.0f);
    EXPECT_FLOAT_EQ(glyphs[0].y, 410.0f);
    // The font is a 16 x 16 grid indexed by character code: 'a' is 97, so column 97 & 15 = 1 and
    // row 97 >> 4 = 6, giving s1 0.0625 and t1 0.375.
    EXPECT_FLOAT_EQ(glyphs[0].s1, ('a' & 15) / 16.0f);
    EXPECT_FLOAT_EQ(glyphs[0].t1, ('a' >> 4) / 16.0f);
    // The text colour is fixed: the escape does not change it.
    const std::vector<float> textColour{0.65f, 0.75f, 1.0f, 0.8f};
    int textColourSets = 0;
    for (const auto& colour : render.colours) {
        textColourSets += colour == textColour ? 1 : 0;
    }
    EXPECT_EQ(textColourSets, 1);
}

TEST_F(LoadingScreen, AnEmptyTextDrawsNothing) {
    subject->DrawLoadingMessage("");
    subject->DrawLoadingMessage(nullptr);
    // Not even BeginFrame is called, for an empty text or a null one.
    EXPECT_EQ(render.frames, 0);
}

TEST_F(LoadingScreen, BigCharTextFollowsColourEscapesUnlessForced) {
    const float white[4] = {1.0f, 1.0f, 1.0f, 0.5f};
    declManager->FindMaterial("font", true);
    const zkMaterial* font = declManager->FindMaterial("font", false);
    DrawBigCharText(0.0f, 0.0f, 8.0f, 16.0f, "a^1b c", white, false, font);
    EXPECT_EQ(PicsOf("font").size(), 3u);
    // colours[0] is the base colour set at the start; the escape adds colours[1], with red from
    // the code table and alpha 0.5 from the colour passed in.
    const float* red = zkStr::ColorForCode('1');
    EXPECT_EQ(render.colours[1], (std::vector<float>{red[0], red[1], red[2], 0.5f}));
    // Cells at 0 (a), 8 (b), 16 (the blank, not drawn) and 24 (c).
    EXPECT_FLOAT_EQ(render.pics.back().x, 24.0f);
}

TEST(LocalizableText, IdentifiersNumbersPathsAndExcludedTextsAreNot) {
    zkList<zkStr> excluded = List({"Exact"});
    EXPECT_TRUE(IsLocalizableText("Hello world", excluded));
    EXPECT_FALSE(IsLocalizableText("#str_00001", excluded));
    EXPECT_FALSE(IsLocalizableText("-12.5", excluded));
    EXPECT_FALSE(IsLocalizableText("gui::name", excluded));
    EXPECT_FALSE(IsLocalizableText("textures/a", excluded));
    EXPECT_FALSE(IsLocalizableText("Exact", excluded));
    // Exclusion compares with case, so "exact" isn't caught by the entry "Exact".
    EXPECT_TRUE(IsLocalizableText("exact", excluded));
}

}  // namespace
