// Material types, lip-sync decls and player models: keywords, letter case,
// errors and what a re-parse keeps.

#include "framework/decl/types/DeclLipSync.h"
#include "framework/decl/types/DeclMatType.h"
#include "framework/decl/types/DeclPlayerModel.h"
#include "tests/framework/decl/DeclFixture.h"

namespace {

// Fixture for the small decl types. Each test passes one file with the decls it needs, and the
// type keyword in front of each decl decides its type, so player models load from a folder
// registered for entity definitions.
class DeclSmallTypes : public DeclTest {
protected:
    void Load(const std::string& path, const std::string& text) {
        AddFile(path, text);
        Start();
        // The game module adds the folder that holds player models.
        declManagerLocal.AddDeclFolder("def", ".def", DECL_ENTITYDEF);
    }
    const xjDeclPlayerModel* PlayerModel(const char* name) {
        return static_cast<const xjDeclPlayerModel*>(declManagerLocal.FindType(DECL_PLAYERMODEL, name, true));
    }
};

TEST_F(DeclSmallTypes, MaterialTypeColoursKeepTheLowEightBits) {
    Load("materials/types/t.mtt",
         "materialType metal { description \"Metal\" rgb 255, 128, 0 }\n"
         "materialType odd { rgb 300, -1, 7 }\n"
         "materialType caps { description \"x\" RGB 1, 2, 3 }\n"
         "materialType commas { rgb 1 2, 3 description \"after\" }\n");
    const xjDeclMatType* metal = declManagerLocal.FindMaterialType("metal");
    EXPECT_STREQ(metal->description.c_str(), "Metal");
    EXPECT_EQ(metal->rgb[0], 255);
    EXPECT_EQ(metal->rgb[1], 128);
    EXPECT_EQ(metal->rgb[2], 0);
    const xjDeclMatType* odd = declManagerLocal.FindMaterialType("odd");
    // 300 is 256 + 44, so 44 remains. In the same way -1 has all eight low bits set and becomes
    // 255.
    EXPECT_EQ(odd->rgb[0], 44);
    EXPECT_EQ(odd->rgb[1], 255);
    EXPECT_EQ(odd->rgb[2], 7);

    const xjDeclMatType* caps = declManagerLocal.FindMaterialType("caps");
    // Keywords are case-sensitive, and the first unknown one ends the parse. What was read before
    // it stays, so the description is set while the colour remains 0.
    EXPECT_TRUE(Warned("xjDeclMatType::Parse: Invalid or unexpected token RGB"));
    EXPECT_STREQ(caps->description.c_str(), "x");
    EXPECT_EQ(caps->rgb[0], 0);

    // A missing comma is reported and the numbers are still read in order.
    const xjDeclMatType* commas = declManagerLocal.FindMaterialType("commas");
    // The 2 found in place of the comma is not consumed. It is still read as the second number,
    // and the description after the list is reached as usual.
    EXPECT_TRUE(Warned("expected ',' but found '2'"));
    EXPECT_EQ(commas->rgb[1], 2);
    EXPECT_EQ(commas->rgb[2], 3);
    EXPECT_STREQ(commas->description.c_str(), "after");

    const xjDeclMatType* missing = declManagerLocal.FindMaterialType("missing");
    EXPECT_EQ(missing->GetState(), DS_DEFAULTED);
    // The default marks itself in the description, so a missing type can be recognised by its
    // text.
    EXPECT_STREQ(missing->description.c_str(), "<DEFAULTED>");
}

TEST_F(DeclSmallTypes, LipSyncKeepsTextsAndOneVisemeStringPerLanguage) {
    Load("lipsync/l.lipsync",
         "lipSync line { description \"d\" text \"spoken\" hmm \"h\" visemes english \"aa\" visemes english \"bb\" "
         "visemes \"bad%s\" \"cc\" visemes french \"dd\" }\n"
         "lipSync stops { description \"kept\" Text \"t\" hmm \"lost\" }\n");
    const xjDeclLipSync* line = declManagerLocal.FindLipSync("line");
    EXPECT_STREQ(line->description.c_str(), "d");
    EXPECT_STREQ(line->text.c_str(), "spoken");
    EXPECT_STREQ(line->hmm.c_str(), "h");
    // Four visemes entries leave two pairs: the second "english" replaces the first, and the
    // language with a percent sign is refused. Refusing it does not stop the parse, since "french"
    // comes later and is kept.
    EXPECT_EQ(line->visemes.GetNumPairs(), 2);
    EXPECT_STREQ(line->visemes.GetString("english"), "bb");
    EXPECT_STREQ(line->visemes.GetString("french"), "dd");
    EXPECT_TRUE(Warned("SetLipSyncData: language bad%s for lipsync 'line' has invalid character % in it"));

    const xjDeclLipSync* stops = declManagerLocal.FindLipSync("stops");
    // "Text" with a capital is unknown and ends the parse, so the hmm after it stays empty while
    // the earlier description survives.
    EXPECT_TRUE(Warned("Invalid or unexpected token Text"));
    EXPECT_STREQ(stops->description.c_str(), "kept");
    EXPECT_STREQ(stops->hmm.c_str(), "");

    const xjDeclLipSync* missing = declManagerLocal.FindLipSync("missing");
    EXPECT_STREQ(missing->description.c_str(), "<DEFAULTED>");
    EXPECT_STREQ(missing->text.c_str(), "");
}

TEST_F(DeclSmallTypes, LipSyncReloadOverwritesOnlyWhatTheNewTextNames) {
    Load("lipsync/l.lipsync", "lipSync line { text \"first\" visemes english \"aa\" }\n");
    // Parses the first text, so that there are old values for the second parse to keep.
    declManagerLocal.FindLipSync("line");
    zkDeclLocal* record = Record(DECL_LIPSYNC, "line");
    record->SetText("lipSync line { visemes french \"ff\" }");
    record->Invalidate();
    const xjDeclLipSync* again = declManagerLocal.FindLipSync("line");
    // Unlike a skin, a lip-sync decl is not emptied before a re-parse. The text stays because the
    // new source does not mention it, and "french" joins the existing "english" for a total of 2.
    EXPECT_STREQ(again->text.c_str(), "first");
    EXPECT_EQ(again->visemes.GetNumPairs(), 2);
}

TEST_F(DeclSmallTypes, PlayerModelHeadsFillEachOther) {
    // The first two cases give one head, which also fills the other. The third gives both through
    // the alternative keys, so neither is copied; its "HEAD" also shows that the letter case of
    // these keys does not matter.
    const struct {
        const char* body;
        const char* head;
        const char* uiHead;
    } cases[] = {
        {"\"model\" \"m\" \"def_head_ui\" \"menuHead\"", "menuHead", "menuHead"},
        {"\"model\" \"m\" \"def_head\" \"gameHead\"", "gameHead", "gameHead"},
        {"\"model\" \"m\" \"HEAD\" \"g\" \"ui_head\" \"u\"", "g", "u"},
    };
    for (const auto& c : cases) {
        // Comes before Load in each pass so that p is read from the new body. In the first pass
        // this test has not started the manager yet, so shutting down must also work then.
        declManagerLocal.Shutdown();
        TestHost().fileSystem.Clear();
        Load("def/p.def", std::string("playerModel p { ") + c.body + " }\n");
        const xjDeclPlayerModel* model = PlayerModel("p");
        EXPECT_STREQ(model->head.c_str(), c.head) << c.body;
        EXPECT_STREQ(model->uiHead.c_str(), c.uiHead) << c.body;
    }
}

TEST_F(DeclSmallTypes, PlayerModelFieldsSoundsAndOffset) {
    Load("def/p.def",
         "playerModel p { \"model\" \"body\" \"team\" \"red\" \"skin\" \"sk\" \"description\" \"D\" "
         "\"head_offset\" ( 1 -2 3.5 ) \"snd_footstep\" \"steps\" \"SND_pain\" \"ignored\" \"other\" \"x\" }\n");
    const xjDeclPlayerModel* model = PlayerModel("p");
    EXPECT_EQ(model->GetState(), DS_PARSED);
    EXPECT_STREQ(model->model.c_str(), "body");
    EXPECT_STREQ(model->team.c_str(), "red");
    EXPECT_STREQ(model->skin.c_str(), "sk");
    EXPECT_STREQ(model->description.c_str(), "D");
    EXPECT_EQ(model->headOffset.y, -2.0f);
    EXPECT_EQ(model->headOffset.z, 3.5f);
    // Only keys starting with a lower-case "snd_" are collected as sounds. "SND_pain" and "other"
    // are passed over without spoiling the parse.
    EXPECT_EQ(model->sounds.GetNumPairs(), 1);
    EXPECT_STREQ(model->sounds.GetString("snd_footstep"), "steps");
}

TEST_F(DeclSmallTypes, PlayerModelFailures) {
    Load("def/p.def",
         "playerModel nomodel { \"def_head\" \"h\" \"skin\" \"s\" \"team\" \"t\" }\n"
         "playerModel cut { \"model\" \"m\" \"skin\"");
    const xjDeclPlayerModel* noModel = PlayerModel("nomodel");
    EXPECT_TRUE(Warned("playerModel decl 'nomodel' without model declaration"));
    // Leaving out the model is reported, but the fields that were read are kept.
    EXPECT_STREQ(noModel->head.c_str(), "h");
    const xjDeclPlayerModel* cut = PlayerModel("cut");
    EXPECT_TRUE(Warned("Unexpected end of file parsing key 'skin' in playerModel decl 'cut'"));
    EXPECT_STREQ(cut->model.c_str(), "m");
    const xjDeclPlayerModel* missing = PlayerModel("missing");
    EXPECT_EQ(missing->GetState(), DS_DEFAULTED);
    // The default need only name some model and some head, so the test asks for non-empty strings
    // and not for particular ones.
    EXPECT_GT(missing->model.Length(), 0);
    EXPECT_GT(missing->head.Length(), 0);
}

}  // namespace
