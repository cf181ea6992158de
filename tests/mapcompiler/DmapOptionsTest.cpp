// The command line of "dmap": options, the map name and what it removes.

#include "tests/mapcompiler/DmapFixture.h"

namespace {

// Each row of the table is one complete run, checked for how it ended, for what it printed and for
// the map base it left in dmapGlobals. The printed lines are searched for in order, so a row may
// skip output it doesn't care about. Expected text that ends in a newline also pins the end of the
// value.
TEST_F(DmapTest, CommandLines) {
    struct Case {
        const char* arguments;
        std::vector<const char*> printed;  // lines (or line starts) in order
        const char* error;                 // "" when the run ends normally
        const char* base;                  // the map base, or null when none is set
    };
    const Case cases[] = {
        {"", {"Usage: dmap [options] mapfile\nOptions:\nnoCurves          = don't process curves\n"}, "", ""},
        {"-v", {"verbose = true\n"}, "usage: dmap [options] mapfile", ""},
        {"- -noCurves test", {"noCurves = true\n", "loading maps/test\n"}, "", "maps/test"},
        {"MAPS\\test.map", {"loading MAPS/test.map\n"}, "", "MAPS/test"},
        {"test extra", {"loading maps/test\n"}, "", "maps/test"},
        {"noCurves", {"noCurves = true\n"}, "usage: dmap [options] mapfile", ""},
        {"shadowOpt", {"shadowOpt = 0\n"}, "usage: dmap [options] mapfile", ""},
        {"shadowOpt 3 test", {"shadowOpt = 3\n", "loading maps/test\n"}, "", "maps/test"},
        {"noTjunc test", {"noTJunc = true\nforcing noOptimize = true\n"}, "", "maps/test"},
        {"NOCARVE noclipsides noFlood lightCarve noLightCarve verboseentities noOpt noModels noAAS noCM draw "
         "glview editorOutput test",
         {"noCarve = true\nnoClipSides = true\nnoFlood = true\nnoLightCarve = false\nnoLightCarve = true\n"
          "verboseentities = true\nnoOptimize = true\nnoModels = true\nnoAAS = true\nnoCM = true\ndrawflag = true\n"},
         "",
         "maps/test"},
        {"../secret", {}, "dmap: invalid map name 'maps/../secret'", ""},
        {"maps/./x", {}, "dmap: invalid map name 'maps/./x'", ""},
    };
    for (const Case& c : cases) {
        // Several rows expect the same text, such as "noCurves = true", so output kept from an
        // earlier row could satisfy a later one.
        TestHost().common.Clear();
        EXPECT_EQ(DmapError(c.arguments), c.error) << c.arguments;
        size_t at = 0;
        for (const char* line : c.printed) {
            // The search resumes at the start of the previous match, which enforces the order.
            // After a miss the position is npos, so the row's remaining lines fail as well.
            at = Output().find(line, at);
            EXPECT_NE(at, std::string::npos) << c.arguments << ": " << line << "\n" << Output();
        }
        EXPECT_STREQ(dmapGlobals.mapFileBase, c.base) << c.arguments;
    }
}

TEST_F(DmapTest, OptionsSetTheStateRecord) {
    // The map doesn't exist, so the run ends with a load warning, and the values the options set
    // can still be read from dmapGlobals.
    Dmap("noTjunc noCarve noClipSides shadowOpt 0 lightCarve missing");
    EXPECT_TRUE(dmapGlobals.noTJunc);
    // No noOpt is given here: noTjunc alone also turns optimizing off.
    EXPECT_TRUE(dmapGlobals.noOptimize);
    EXPECT_FALSE(dmapGlobals.carveAll);
    EXPECT_TRUE(dmapGlobals.noClipSides);
    EXPECT_EQ(dmapGlobals.shadowOptLevel, 0);
    EXPECT_FALSE(dmapGlobals.noLightCarve);
    // Every run starts from the defaults.
    Dmap("missing");
    EXPECT_FALSE(dmapGlobals.noTJunc);
    EXPECT_TRUE(dmapGlobals.carveAll);
    // The default differs from the 0 set above, so a level left over from the first run would
    // show.
    EXPECT_EQ(dmapGlobals.shadowOptLevel, 1);
    EXPECT_TRUE(dmapGlobals.noLightCarve);
    EXPECT_TRUE(Warned("Couldn't load map file: 'maps/missing'"));
}

TEST_F(DmapTest, RegionFilesAreReadOnlyWhenNamedAndNeverRemoved) {
    const std::string room = World(HollowBox(zkVec3(0, 0, 0), zkVec3(256, 256, 128)));
    const std::string player = PointEntity("info_player_start", "p", zkVec3(64, 64, 64));
    WriteMap("r", room + player);
    // The region file holds only the player: compiled on its own it has no world brushes.
    AddFile("maps/r.reg", World("") + player);
    // The six brushes are the walls of the hollow box. Had the region file been read instead, the
    // count would be 0.
    Dmap("noCM r");
    EXPECT_TRUE(HasFile("maps/r.reg")) << "the user's region file stays";
    EXPECT_TRUE(HasFile("maps/r.proc")) << Output();
    EXPECT_TRUE(Printed("    6 total world brushes\n")) << Output();

    TestHost().common.Clear();
    // Giving the extension selects the region file, whose world has no brushes.
    Dmap("noCM r.reg");
    EXPECT_TRUE(HasFile("maps/r.reg"));
    EXPECT_TRUE(Printed("    0 total world brushes\n")) << Output();
}

}  // namespace
