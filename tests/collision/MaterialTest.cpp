// The material record as collision reads it: defaults, the surface
// parameters, sidedness, its place as decl type 1 and its slot order.

#include "renderer/material/Material.h"
#include "tests/collision/CollisionFixture.h"
#include "tests/support/VtableIndex.h"

namespace {

// The false argument sets this lookup apart from the one in AMissingMaterialIsImplicitAndSolid,
// which omits it and gets an implicit material for an undeclared name.
const zkMaterial* Parsed(const char* name) {
    return declManagerLocal.FindMaterial(name, false);
}

// Runs on a bare constructor with no declaration manager, so these values come from the record
// itself and not from parsing. CONTENTS_SOLID here is also what an empty body "{ }" ends up with
// in the table below.
TEST(MaterialRecord, StartsWithTheDocumentedDefaults) {
    zkMaterial material;
    EXPECT_STREQ(material.description.c_str(), "<none>");
    EXPECT_EQ(material.contentFlags, CONTENTS_SOLID);
    EXPECT_EQ(material.surfaceFlags, 0);
    EXPECT_EQ(material.materialFlags, 0);
    EXPECT_EQ(material.cullType, CT_FRONT_SIDED);
    EXPECT_FLOAT_EQ(material.sort, -1.0f);
    EXPECT_FLOAT_EQ(material.portalDistanceNear, 262144.0f);
    EXPECT_EQ(material.portalRegister, -1);
    EXPECT_EQ(material.decalStayTime, 10000);
    EXPECT_EQ(material.decalFadeTime, 4000);
    EXPECT_FLOAT_EQ(material.decalFadeValue, 0.1f);
    EXPECT_FLOAT_EQ(material.decalStartColor[3], 1.0f);
    EXPECT_FLOAT_EQ(material.decalEndColor[0], 0.0f);
    EXPECT_TRUE(material.allowOverlays);
    EXPECT_FLOAT_EQ(material.editorAlpha, 1.0f);
    EXPECT_STREQ(material.ImageName(), "_scratch");
}

// One row of the table: body is the braced text alone, and the test puts a generated name in front
// of it.
struct SurfaceCase {
    const char* body;
    int contents;
    int surfaceFlags;
    int cullType;
};

TEST_F(DeclTest, SurfaceParametersSetContentsFlagsAndSides) {
    // Water, areaportal and discrete each take away the solid default, and water does so even
    // after an explicit "solid". Playerclip and forcefield keep it, which is why the row expecting
    // playerclip alone also says nonsolid. The surface type is a single number within the flags:
    // "metal wood" yields 4, not a mix of two types, and an unknown matter_ word leaves 0.
    const SurfaceCase cases[] = {
        {"{ }", CONTENTS_SOLID, 0, CT_FRONT_SIDED},
        {"{ solid water }", CONTENTS_WATER, 0, CT_FRONT_SIDED},
        {"{ forcefield }", CONTENTS_SOLID | CONTENTS_FORCEFIELD, 0, CT_FRONT_SIDED},
        {"{ forcefield_nobullets }", CONTENTS_FORCEFIELD, 11, CT_FRONT_SIDED},
        {"{ metal wood slick }", CONTENTS_SOLID, 4 | SURF_SLICK, CT_FRONT_SIDED},
        {"{ matter_glass }", CONTENTS_SOLID, 7, CT_FRONT_SIDED},
        {"{ matter_unknown }", CONTENTS_SOLID, 0, CT_FRONT_SIDED},
        {"{ nonsolid playerclip }", CONTENTS_PLAYERCLIP, 0, CT_FRONT_SIDED},
        {"{ discrete collision }", 0, SURF_DISCRETE | SURF_COLLISION, CT_FRONT_SIDED},
        {"{ areaportal }", CONTENTS_AREAPORTAL, 0, CT_FRONT_SIDED},
        {"{ twoSided }", CONTENTS_SOLID, 0, CT_TWO_SIDED},
        {"{ backSided }", CONTENTS_SOLID, 0, CT_BACK_SIDED},
        // Arguments of keywords and stage bodies are not surface parameters;
        // the unblended stage makes the material opaque.
        {"{ description \"water\"\n qer_editorimage water\n { map water }\n trigger }",
         CONTENTS_SOLID | CONTENTS_OPAQUE | CONTENTS_TRIGGER, 0, CT_FRONT_SIDED},
        // A one-line material keeps its closing brace after a keyword's arguments.
        {"{ playerclip description \"one line\" }", CONTENTS_SOLID | CONTENTS_PLAYERCLIP, 0, CT_FRONT_SIDED},
    };
    std::string text;
    // All rows share one file, so row 1 becomes "m1 { solid water }". A body that swallowed its
    // closing brace would also upset the rows after it.
    for (size_t i = 0; i < std::size(cases); i++) {
        text += "m" + std::to_string(i) + " " + cases[i].body + "\n";
    }
    AddFile("materials/cases.mtr", text);
    declManagerLocal.Init();
    for (size_t i = 0; i < std::size(cases); i++) {
        // The name is rebuilt from the same index, so the order of the table ties each expectation
        // to its declaration.
        const zkMaterial* material = Parsed(("m" + std::to_string(i)).c_str());
        ASSERT_NE(material, nullptr) << cases[i].body;
        EXPECT_EQ(material->GetContentFlags(), cases[i].contents) << cases[i].body;
        EXPECT_EQ(material->GetSurfaceFlags(), cases[i].surfaceFlags) << cases[i].body;
        EXPECT_EQ(material->GetCullType(), cases[i].cullType) << cases[i].body;
    }
}

// "front" is the control: without it, a parser that set MF_NOSHADOWS on every material would pass.
TEST_F(DeclTest, SidedKeywordsTurnShadowsOff) {
    // "front" has an opaque stage: a material with none is see-through and casts no shadows either.
    AddFile("materials/a.mtr", "two { twoSided }\nback { backSided }\nfront { { map a } }\n");
    declManagerLocal.Init();
    EXPECT_NE(Parsed("two")->GetMaterialFlags() & MF_NOSHADOWS, 0);
    EXPECT_NE(Parsed("back")->GetMaterialFlags() & MF_NOSHADOWS, 0);
    EXPECT_EQ(Parsed("front")->GetMaterialFlags() & MF_NOSHADOWS, 0);
}

// The body lacks its closing brace. Had the words read so far been kept, the contents would be
// CONTENTS_WATER, as for "{ solid water }" above; CONTENTS_SOLID shows that they were dropped for
// the default.
TEST_F(DeclTest, AMaterialCutShortIsDefaulted) {
    AddFile("materials/a.mtr", "cut { solid water\n");
    declManagerLocal.Init();
    const zkMaterial* material = Parsed("cut");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetState(), DS_DEFAULTED);
    EXPECT_EQ(material->GetContentFlags(), CONTENTS_SOLID);
}

// No file is added, so the name can't be declared anywhere. The caller still gets a usable
// material, which blocks like a solid one, and IsImplicit is what tells it from a declared one.
TEST_F(DeclTest, AMissingMaterialIsImplicitAndSolid) {
    declManagerLocal.Init();
    const zkMaterial* material = declManagerLocal.FindMaterial("textures/nowhere");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetContentFlags(), CONTENTS_SOLID);
    EXPECT_TRUE(material->IsImplicit());
}

// Compares positions in the virtual table, so adding, removing or reordering virtual methods ahead
// of these fails here. The first check shows that the override shares the base's slot instead of
// opening a new one.
TEST(MaterialRecord, SlotsFollowTheDeclOperations) {
    EXPECT_EQ(VtableIndex(&zkDecl::SetDefaultSource), VtableIndex(&zkMaterial::SetDefaultSource));
    EXPECT_EQ(VtableIndex(&zkMaterial::Parse), TableIndexOfSlot(3));
    EXPECT_EQ(VtableIndex(&zkMaterial::PrintDetails), TableIndexOfSlot(7));
    EXPECT_EQ(VtableIndex(&zkMaterial::ImageName), TableIndexOfSlot(8));
    // Called through the base, the material answers.
    zkMaterial material;
    zkDecl* base = &material;
    EXPECT_STREQ(base->DefaultDefinition(), "{\n\t{\n\t\tblend\tblend\n\t\tmap\t\t_default\n\t}\n}");
    // The size must be that of the derived record even though the pointer is to zkDecl.
    EXPECT_EQ(base->MemorySize(), sizeof(zkMaterial));
}

}  // namespace

namespace {

// Either a stage or a guisurf is enough. "entity2" is stored as the number 2 in entityGui, and the
// named GUI counts although the test adds no such file. "hull" has neither, so it affects contents
// only and isn't drawn.
TEST_F(DeclTest, AMaterialIsDrawnWithAStageOrAGui) {
    AddFile("materials/d.mtr",
            "staged { { blend add } }\nentity { guisurf entity2 }\nnamed { guisurf guis/x.gui }\n"
            "hull { solid }\n");
    declManagerLocal.Init();
    EXPECT_TRUE(Parsed("staged")->IsDrawn());
    EXPECT_TRUE(Parsed("entity")->IsDrawn());
    EXPECT_EQ(Parsed("entity")->entityGui, 2);
    EXPECT_TRUE(Parsed("named")->IsDrawn());
    EXPECT_FALSE(Parsed("hull")->IsDrawn());
}

}  // namespace
