// Skins: mappings, model names, remapping of drawn materials, implicit skins
// and the default.

#include "framework/decl/types/DeclSkin.h"
#include "renderer/material/Material.h"
#include "tests/framework/decl/DeclFixture.h"

namespace {

// Fixture that sets up a fixed set of materials beside the skins under test. "hull" has neither
// stages nor a gui surface and so is not drawn; the others are.
class DeclSkins : public DeclTest {
protected:
    void Load(const std::string& skins) {
        AddFile("materials/m.mtr",
                "drawn { { blend add } }\nother { { } }\ngui { guisurf guis/x.gui }\nhull { }\ntarget { { } }\n");
        AddFile("skins/s.skin", skins);
        Start();
    }
    // Lookups by the same name return the same object, so tests can compare materials by pointer.
    const zkMaterial* Material(const char* name) { return declManagerLocal.FindMaterial(name, true); }
};

TEST_F(DeclSkins, TheFirstMatchingMappingWinsAndStarHidesTheRest) {
    Load("skin star { * target drawn other }\nskin named { drawn target other gui }\n");
    const zkDeclSkin* star = declManagerLocal.FindSkin("star");
    EXPECT_EQ(star->RemapMaterial(Material("drawn")), Material("target"));
    // "gui" has no stages, but its gui surface makes it count as drawn, so the star applies to it.
    EXPECT_EQ(star->RemapMaterial(Material("gui")), Material("target"));

    const zkDeclSkin* named = declManagerLocal.FindSkin("named");
    ASSERT_EQ(named->mappings.Num(), 2);
    EXPECT_EQ(named->RemapMaterial(Material("drawn")), Material("target"));
    EXPECT_EQ(named->RemapMaterial(Material("other")), Material("gui"));
    // A material without a mapping comes back unchanged.
    EXPECT_EQ(named->RemapMaterial(Material("target")), Material("target"));
}

TEST_F(DeclSkins, MaterialsThatAreNotDrawnAndNullKeepTheirMaterial) {
    Load("skin star { * target }\n");
    const zkDeclSkin* star = declManagerLocal.FindSkin("star");
    // The star would match anything, but a material that is not drawn is returned before the
    // mappings count.
    EXPECT_EQ(star->RemapMaterial(Material("hull")), Material("hull"));
    EXPECT_EQ(star->RemapMaterial(nullptr), nullptr);
}

TEST_F(DeclSkins, ModelPairsListModelsAndMissingMaterialsBecomeDefaults) {
    Load("skin models { model models/a.md5mesh MODEL models/b.lwo }\nskin fresh { nowhere alsoNowhere }\n");
    const zkDeclSkin* models = declManagerLocal.FindSkin("models");
    // A pair starting with "model", in either case, goes to the model list and adds no mapping.
    EXPECT_EQ(models->mappings.Num(), 0);
    ASSERT_EQ(models->associatedModels.Num(), 2);
    EXPECT_STREQ(models->associatedModels[1].c_str(), "models/b.lwo");
    EXPECT_EQ(models->RemapMaterial(Material("drawn")), Material("drawn"));

    // The result is not needed: looking the skin up parses it, and the parse creates the materials
    // it names. The lookups below pass false and could not create them.
    declManagerLocal.FindSkin("fresh");
    ASSERT_NE(declManagerLocal.FindMaterial("nowhere", false), nullptr);
    // A missing material is made from its implicit text.
    EXPECT_TRUE(declManagerLocal.FindMaterial("alsoNowhere", false)->IsImplicit());
}

TEST_F(DeclSkins, AnUnpairedTokenGivesTheDefaultSkin) {
    Load("skin broken { lonely");
    const zkDeclSkin* broken = declManagerLocal.FindSkin("broken");
    EXPECT_TRUE(Warned("Unexpected end of file"));
    EXPECT_EQ(broken->GetState(), DS_DEFAULTED);
    ASSERT_EQ(broken->mappings.Num(), 1);
    // A null source stands for the star, so the default skin turns each drawn material into
    // "_default".
    EXPECT_EQ(broken->mappings[0].from, nullptr);
    EXPECT_EQ(broken->RemapMaterial(Material("drawn")), Material("_default"));
}

TEST_F(DeclSkins, ASkinNamedLikeAMaterialIsGenerated) {
    Load("");
    const zkDeclSkin* implicit = declManagerLocal.FindSkin("drawn");
    // The made-up text counts as a real definition, hence parsed and not defaulted. It replaces
    // "_default" with the material that shares the skin's name.
    EXPECT_EQ(implicit->GetState(), DS_PARSED);
    ASSERT_EQ(implicit->mappings.Num(), 1);
    EXPECT_EQ(implicit->mappings[0].from, Material("_default"));
    EXPECT_EQ(implicit->mappings[0].to, Material("drawn"));

    EXPECT_EQ(declManagerLocal.FindSkin("noSuchMaterial")->GetState(), DS_DEFAULTED);
}

TEST_F(DeclSkins, AReparseStartsFromEmptyLists) {
    Load("skin s { model a drawn target }\n");
    zkDeclLocal* record = Record(DECL_SKIN, "s");
    // The first parse has to happen before Invalidate. Without it the lists would be filled just
    // once, and the counts of 1 would prove nothing.
    declManagerLocal.FindSkin("s");
    record->Invalidate();
    const zkDeclSkin* again = declManagerLocal.FindSkin("s");
    EXPECT_EQ(again->mappings.Num(), 1);
    EXPECT_EQ(again->associatedModels.Num(), 1);
}

}  // namespace
