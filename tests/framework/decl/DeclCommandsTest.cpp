// The decl console commands: listing, printing, touching, reloading and the
// frequency dump.

#include "renderer/material/Material.h"
#include "tests/framework/decl/DeclFixture.h"

namespace {

// The fixture leaves three materials in three different states of use, so that the tests can tell
// the list and print markers apart.
class DeclCommands : public DeclTest {
protected:
    void SetUp() override {
        DeclTest::SetUp();
        // Indexes follow the order in the file: used is 0, listed is 1 and idle is 2. The expected
        // outputs and the MaterialByIndex call below depend on it. The last argument is the file's
        // timestamp.
        AddFile("materials/m.mtr", "used { }\nlisted { }\nidle { }\n", 1);
        Start();
        // "listed" is used by one level, then parsed again by index (which
        // does not count as a use) while the next level loads "used".
        declManagerLocal.StartLevelLoad();
        declManagerLocal.FindMaterial("listed");
        declManagerLocal.FinishLevelLoad();
        // Starting a second level turns the use of "listed" into a use in an earlier level, which
        // is what separates "." from "*" in the lists.
        declManagerLocal.StartLevelLoad();
        declManagerLocal.FindMaterial("used");
        declManagerLocal.MaterialByIndex(1, true);
        declManagerLocal.FinishLevelLoad();
        // Start-up and level loading may print as well; the tests compare whole outputs, so they
        // must begin with an empty one.
        ClearOutput();
    }
};

// A "*" marks use in the current level, "." use only in an earlier one, and a blank no use at all.
// Without an argument only the "*" rows appear. The last line counts the rows shown against the
// total, so "ever" ends in 2 of 3. The argument ignores letter case.
TEST_F(DeclCommands, ListShowsUsedThisLevelEverOrAll) {
    const struct {
        const char* command;
        const char* output;
    } cases[] = {
        {"listMaterials\n", "--------------------\n*    0: used\n--------------------\n1 of 3 material\n"},
        {"listMaterials ever\n",
         "--------------------\n*    0: used\n.    1: listed\n--------------------\n2 of 3 material\n"},
        {"listMaterials ALL\n",
         "--------------------\n*    0: used\n.    1: listed\n     2: idle\n--------------------\n3 of 3 material\n"},
    };
    for (const auto& c : cases) {
        ClearOutput();
        Run(c.command);
        EXPECT_EQ(Output(), c.output) << c.command;
    }
}

TEST_F(DeclCommands, ListMarksDefaultedDecls) {
    // A missing material gets its implicit text; making it default marks it.
    const_cast<zkMaterial*>(declManagerLocal.FindMaterial("nowhere"))->MakeDefault();
    Run("listMaterials\n");
    // Index 3 follows the three materials of the file. The "*" is there because the FindMaterial
    // call counted as a use, and D is the mark of a defaulted decl.
    EXPECT_NE(Output().find("*D   3: nowhere\n"), std::string::npos) << Output();
}

TEST_F(DeclCommands, PrintShowsSourceTextStateAndUse) {
    Run("printMaterial listed\n");
    EXPECT_EQ(Output(),
              "material listed:\nsource: materials/m.mtr:1\n----------\n\nlisted { }\n----------\n"
              "Parsed.\nReferenced in a previous level.\n"
              "\n");  // no constants and no operations: only the blank line between them
}

TEST_F(DeclCommands, PrintOfAnUnknownNameCreatesNothing) {
    Run("printMaterial ghost\n");
    EXPECT_EQ(Output(), "material 'ghost' not found.\n");
    // Still the three materials of the file, so the failed print did not add an implicit one.
    EXPECT_EQ(declManagerLocal.GetNumDecls(DECL_MATERIAL), 3);
    // A normal lookup does create the material. Printing then finds it, but it has neither a real
    // file nor any text, hence the line number 0 and NO SOURCE.
    declManagerLocal.FindMaterial("ghost");
    ClearOutput();
    Run("printMaterial ghost\n");
    EXPECT_NE(Output().find("source: <implicit file>:0\n----------\nNO SOURCE\n----------\nParsed.\n"),
              std::string::npos)
        << Output();
    ClearOutput();
    Run("printMaterial\n");
    EXPECT_EQ(Output(), "USAGE: Print<decl type> <decl name> [type specific parms]\n");
}

// The command exists although no class is registered for its type. It has to test for that before
// looking up the name and answer with a plain message, leaving the list of fatal errors empty.
TEST_F(DeclCommands, PrintsOfUnregisteredTypesSaySoInsteadOfEndingTheEngine) {
    Run("printPDA something\n");
    EXPECT_EQ(Output(), "decl type 15 is not registered\n");
    EXPECT_TRUE(TestHost().common.fatalErrors.empty());
}

TEST_F(DeclCommands, TouchFindsAndMarksADecl) {
    // A successful touch prints nothing, so its effect is checked through the list: idle, never
    // used before, now has the "*" of the current level.
    Run("touch material idle\n");
    EXPECT_EQ(Output(), "");
    ClearOutput();
    Run("listMaterials\n");
    EXPECT_NE(Output().find("*    2: idle\n"), std::string::npos) << Output();
    ClearOutput();
    Run("touch material ghost\n");
    EXPECT_EQ(Output(), "material 'ghost' not found\n");
    ClearOutput();
    Run("touch nonsense x\n");
    EXPECT_EQ(Output(), "unknown decl type 'nonsense'\n");
}

// One argument is too few, so the usage text appears instead of a lookup. Only registered types
// are listed, which is why the type behind printPDA is missing from it. The list ends in a space
// before the line break.
TEST_F(DeclCommands, TouchWithoutTwoArgumentsListsTheValidTypes) {
    Run("touch material\n");
    EXPECT_EQ(Output(),
              "usage: touch <type> <name>\nvalid types: table material skin sound entityDef materialType lipSync "
              "playback effect fx particle beam articulatedFigure export mapDef playerModel probe \n");
}

TEST_F(DeclCommands, ReloadReadsChangedFilesOrAllOfThem) {
    // The file has not changed since SetUp, so the heading is all that is printed.
    Run("reloadDecls\n");
    EXPECT_EQ(Output(), "reloading changed decl files:\n");
    ClearOutput();
    // The "...loading" line is a developer message and would not show without this flag.
    TestHost().common.developer = true;
    Run("reloadDecls ALL\n");
    EXPECT_EQ(Output(), "reloading all decl files:\n...loading 'materials/m.mtr'\n");
}

TEST_F(DeclCommands, ListDeclsPrintsCountsPerType) {
    Run("listDecls\n");
    const std::string output = Output();
    // A material reports its record alone, not the arrays it owns.
    EXPECT_NE(output.find("   0k    3 material\n"), std::string::npos) << output;
    // Types without a single decl are listed too. Sizes are in whole kilobytes, so small amounts
    // show as 0.
    EXPECT_NE(output.find("   0k    0 table\n"), std::string::npos) << output;
    EXPECT_NE(output.find("3 total decls is 1 decl files\n0KB in text, 0KB in structures\n"), std::string::npos)
        << output;
}

TEST_F(DeclCommands, CompletionOffersListWordsAndDeclNames) {
    Collected collected;
    // Each suggestion is the whole command line, not just the missing word, since it replaces what
    // was typed.
    commands->CompleteCommandArgs("listMaterials ", Collected::Add);
    EXPECT_EQ(Collected::Items(),
              (std::vector<std::string>{"listMaterials current", "listMaterials all", "listMaterials ever"}));
    // A new Collected goes before each query, and the expected lists hold the suggestions of that
    // query alone.
    Collected names;
    commands->CompleteCommandArgs("printMaterial ", Collected::Add);
    EXPECT_EQ(Collected::Items(),
              (std::vector<std::string>{"printMaterial used", "printMaterial listed", "printMaterial idle"}));
    Collected none;
    // A type without decls has no names to offer, so the list stays empty.
    commands->CompleteCommandArgs("printAudio ", Collected::Add);
    EXPECT_TRUE(Collected::Items().empty());
}

TEST_F(DeclCommands, FrequencyDumpCanBePastedBack) {
    Run("listHuffmanFrequencies\n");
    const std::vector<std::string>& lines = TestHost().common.lines;
    // The dump is one ratio line, one opening line, 32 rows and a closing brace, 35 in all. With 8
    // numbers to a row that makes 256 entries.
    ASSERT_EQ(lines.size(), 35u);
    EXPECT_EQ(lines[0].rfind("// compression ratio = ", 0), 0u);
    EXPECT_EQ(lines[1], "static int huffmanFrequencies[] = {");
    EXPECT_EQ(lines[2], "\t0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, "
                        "0x00000001,");
    EXPECT_EQ(lines[34], "}");
}

}  // namespace
