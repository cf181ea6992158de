// The ARB program table: splitting program files, the interaction-unit flag,
// lookups and numbering, upload outcomes, the colour-mode inference and the
// project's own program files.

#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "renderer/material/MaterialHooks.h"
#include "tests/renderer/backend/BackEndFixture.h"

namespace {

// Feeds small program files and settings to the ARB program table, then compares return values,
// printed text and GL calls. Typically AddFile supplies a file, R_FindARBProgram or
// R_ReloadARBPrograms loads it, and the output and uploaded texts are checked. StartGL has to come
// before a load that is expected to upload or to return a number; without it the text is still
// examined but the number stays 0. The table rows, the colour mode and the cvars live outside the
// test bodies, so tests that depend on a starting value set it first.
constexpr char TWO_PROGRAMS[] =
    "# header\n"
    "!!ARBvp1.0\nMOV result.position, vertex.position;\nEND\ntrailing vertex text\n"
    "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\nafter END\n";

class ProgramTableTest : public BackEndTest {};

// The wanted part begins at the target's own header, so the text ahead of it and the other
// target's part are left out. It stops right behind the first END, which drops both "trailing
// vertex text" and the second END in "after END". On failure the result is empty and error holds
// the suffix that the loader prints behind the file name.
TEST_F(ProgramTableTest, AProgramFileSplitsAtItsHeaderAndEndsAfterTheFirstEnd) {
    const char* error = nullptr;
    EXPECT_EQ(R_ExtractProgramText(TWO_PROGRAMS, GL_VERTEX_PROGRAM_ARB, error),
              "!!ARBvp1.0\nMOV result.position, vertex.position;\nEND");
    // The pointer started as null and must still be null, since a good split sets no message.
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(R_ExtractProgramText(TWO_PROGRAMS, GL_FRAGMENT_PROGRAM_ARB, error),
              "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND");

    // This text does have a header, but for the other target, and that counts as not found.
    EXPECT_EQ(R_ExtractProgramText("!!ARBfp1.0\nEND", GL_VERTEX_PROGRAM_ARB, error), "");
    EXPECT_STREQ(error, ": !!ARB not found\n");
    EXPECT_EQ(R_ExtractProgramText("!!ARBvp1.0\nMOV a, b;\n", GL_VERTEX_PROGRAM_ARB, error), "");
    EXPECT_STREQ(error, ": END not found\n");
}

// One .vfp file serves two targets: each lookup gets a row and number of its own and uploads just
// its half. The three failing files return 0 and leave the upload count where it was.
TEST_F(ProgramTableTest, UploadSendsOnlyTheTargetsPartAndReportsEveryOutcome) {
    StartGL();
    AddFile("glprogs/two.vfp", TWO_PROGRAMS);
    AddFile("glprogs/noheader.vp", "MOV a, b;\nEND\n");
    AddFile("glprogs/noend.vp", "!!ARBvp1.0\nMOV a, b;\n");
    // The ARB extension gives position -1 for a program that was accepted. Any other value would
    // add an error-position report to the output.
    gl.integers[GL_PROGRAM_ERROR_POSITION_ARB] = -1;

    EXPECT_EQ(R_FindARBProgram(GL_VERTEX_PROGRAM_ARB, "two.vfp"), 35);
    EXPECT_EQ(R_FindARBProgram(GL_FRAGMENT_PROGRAM_ARB, "two.vfp"), 36);
    ASSERT_EQ(gl.programTexts.size(), 2u);
    EXPECT_EQ(gl.programTexts[0], "!!ARBvp1.0\nMOV result.position, vertex.position;\nEND");
    EXPECT_EQ(gl.programTexts[1], "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND");
    // 0x8620 is GL_VERTEX_PROGRAM_ARB and 0x8804 is GL_FRAGMENT_PROGRAM_ARB; the number bound is
    // the one the lookup returned.
    EXPECT_TRUE(gl.Made("glBindProgramARB(0x8620, 35)"));
    EXPECT_TRUE(gl.Made("glBindProgramARB(0x8804, 36)"));

    EXPECT_EQ(R_FindARBProgram(GL_VERTEX_PROGRAM_ARB, "noheader.vp"), 0);
    EXPECT_EQ(R_FindARBProgram(GL_VERTEX_PROGRAM_ARB, "noend.vp"), 0);
    EXPECT_EQ(R_FindARBProgram(GL_VERTEX_PROGRAM_ARB, "missing.vp"), 0);
    const std::string output = Output();
    EXPECT_NE(output.find("glprogs/two.vfp\n"), std::string::npos);
    EXPECT_NE(output.find("glprogs/noheader.vp: !!ARB not found\n"), std::string::npos);
    EXPECT_NE(output.find("glprogs/noend.vp: END not found\n"), std::string::npos);
    EXPECT_NE(output.find("glprogs/missing.vp: File not found\n"), std::string::npos);
    // Still the two halves of two.vfp: a text that cannot be split is dropped before any GL
    // upload.
    EXPECT_EQ(gl.programTexts.size(), 2u);
}

// The program is first loaded without an error so that it has a row, and is then reloaded once per
// case with a different error position. The three cases cover a position inside the text, a
// negative one and one beyond its end.
TEST_F(ProgramTableTest, ABrokenProgramReportsTheDriversErrorAndPosition) {
    StartGL();
    AddFile("glprogs/bad.vp", "!!ARBvp1.0\nBOGUS;\nEND\n");
    gl.strings[GL_PROGRAM_ERROR_STRING_ARB] = "unknown instruction";
    gl.integers[GL_PROGRAM_ERROR_POSITION_ARB] = -1;
    ASSERT_EQ(R_FindARBProgram(GL_VERTEX_PROGRAM_ARB, "bad.vp"), 35);
    struct errorCase_t {
        int position;
        const char* expected;
    };
    // Positions count from the start of the uploaded text. The header line "!!ARBvp1.0" with its
    // newline takes 11 characters, so 11 points at "BOGUS;" and the rest of the program is printed
    // from there. The text is 21 characters long, so 400 lies past it and must not be used as an
    // offset.
    const std::vector<errorCase_t> cases = {
        {11, "error at 11:\nBOGUS;\nEND"},
        {-1, "GL_PROGRAM_ERROR_POSITION_ARB < 0 with error\n"},
        {400, "error at end of program\n"},
    };
    for (const errorCase_t& c : cases) {
        TestHost().common.Clear();
        // One upload reads two errors: the first clears what was pending, the second is the result
        // of the upload. Putting the failure first would make it look like a leftover from earlier
        // calls.
        gl.errors = {GL_NO_ERROR, GL_INVALID_OPERATION};
        gl.integers[GL_PROGRAM_ERROR_POSITION_ARB] = c.position;
        R_ReloadARBPrograms();
        const std::string output = Output();
        EXPECT_NE(output.find("glprogs/bad.vp\nGL_PROGRAM_ERROR_STRING_ARB: unknown instruction\n" +
                              std::string(c.expected)),
                  std::string::npos)
            << c.position << "\n"
            << output;
    }
}

// No GL error is set here, yet the position says 3. The position is looked at on its own, so the
// mismatch is printed even though the upload went through.
TEST_F(ProgramTableTest, APositionWithoutAnErrorIsReported) {
    StartGL();
    AddFile("glprogs/odd.vp", "!!ARBvp1.0\nEND\n");
    gl.integers[GL_PROGRAM_ERROR_POSITION_ARB] = 3;
    R_FindARBProgram(GL_VERTEX_PROGRAM_ARB, "odd.vp");
    EXPECT_NE(Output().find("glprogs/odd.vp\nGL_PROGRAM_ERROR_POSITION_ARB != -1 without error\n"), std::string::npos);
}

// The flag needs both unit 2 and unit 3 in the code; the last case reads unit 2 alone and gives
// false. Blanks or tabs inside the brackets, letter case and the order of the two reads make no
// difference.
TEST_F(ProgramTableTest, InteractionUnitsAreFoundInTheCodeNotInComments) {
    struct unitCase_t {
        const char* body;
        bool expected;
    };
    const std::vector<unitCase_t> cases = {
        {"TEX R0, fragment.texcoord[0], texture[ 2 ], 2D;\nTEX R1, fragment.texcoord[0], texture[\t3], 2D;", true},
        {"TEX R0, fragment.texcoord[0], texture[2], 2D;\n# texture[3] is not read\n", false},
        {"TEX R0, fragment.texcoord[0], TEXTURE[3], 2D;\nTEX R0, fragment.texcoord[0], texture[2], 2D;", true},
        {"TEX R0, fragment.texcoord[0], texture[2], 2D;", false},
    };
    int n = 0;
    for (const unitCase_t& c : cases) {
        // A new name for every case, because a repeated name would find the row of an earlier case
        // and its old flag.
        const std::string name = "units" + std::to_string(n++) + ".fp";
        AddFile("glprogs/" + name, std::string("!!ARBfp1.0\n") + c.body + "\nEND\n");
        // Before GL is up the file is still read and examined.
        EXPECT_EQ(R_ARBProgramUsesTextureUnits23(GL_FRAGMENT_PROGRAM_ARB, name.c_str()), c.expected) << c.body;
        EXPECT_EQ(R_FindARBProgram(GL_FRAGMENT_PROGRAM_ARB, name.c_str()), 0) << c.body;
    }
    // StartGL was not called, so the files were examined without anything being uploaded.
    EXPECT_TRUE(gl.programTexts.empty());
}

// A row is matched by target and by name without extension, ignoring case. Built-in rows fill
// indexes 0 to 15, and a name that is not found takes the first free row, with numbers counting up
// from 35.
TEST_F(ProgramTableTest, LookupsIgnoreExtensionAndCaseAndAddRowsFrom35) {
    EXPECT_EQ(R_FindARBProgram(GL_VERTEX_PROGRAM_ARB, "interaction.vp"), VPROG_INTERACTION);
    EXPECT_EQ(R_FindARBProgram(GL_FRAGMENT_PROGRAM_ARB, "INTERACTION.fp"), FPROG_INTERACTION);
    EXPECT_EQ(R_FindARBProgram(GL_VERTEX_PROGRAM_ARB, "shadow"), VPROG_STENCIL_SHADOW);
    // An empty file name marks a free row. It also shows that the three lookups above matched
    // built-in rows and added none.
    EXPECT_EQ(progs[16].fileName[0], '\0');
    // The name matches the shadow program's row but the target does not, so there is no entry.
    EXPECT_EQ(R_FindARBProgramEntry(GL_FRAGMENT_PROGRAM_ARB, "shadow.vp"), nullptr);

    StartGL();
    AddFile("glprogs/heat.vfp", "!!ARBvp1.0\nEND\n!!ARBfp1.0\nEND\n");
    EXPECT_EQ(R_FindARBProgram(GL_VERTEX_PROGRAM_ARB, "heat.vfp"), 35);
    EXPECT_EQ(R_FindARBProgram(GL_FRAGMENT_PROGRAM_ARB, "heat.vfp"), 36);
    // The extension differs from the first request, but the row is the same. It keeps the name it
    // was created with, as the next check shows.
    EXPECT_EQ(R_FindARBProgram(GL_VERTEX_PROGRAM_ARB, "heat.vp"), 35);
    EXPECT_STREQ(progs[16].fileName, "heat.vfp");

    // Numbers stay with their rows across reloads.
    R_ReloadARBPrograms();
    EXPECT_EQ(progs[16].programNumber, 35);
    EXPECT_EQ(progs[2].programNumber, VPROG_INTERACTION);
}

// A lookup made before GL is up still adds the row, with number 0. The reload after StartGL
// numbers it, and the second lookup finds that row instead of adding another.
TEST_F(ProgramTableTest, ARowAddedBeforeGLGetsItsNumberAtTheFirstReloadWithGL) {
    AddFile("glprogs/late.vp", "!!ARBvp1.0\nEND\n");
    EXPECT_EQ(R_FindARBProgram(GL_VERTEX_PROGRAM_ARB, "late.vp"), 0);
    StartGL();
    R_ReloadARBPrograms();
    EXPECT_EQ(R_FindARBProgram(GL_VERTEX_PROGRAM_ARB, "late.vp"), 35);
}

TEST_F(ProgramTableTest, TheTableHoldsAtMost200Rows) {
    // Fills every row behind the 16 built-in ones directly, which avoids loading a file for each.
    // A name and a target are enough for a row to count as taken.
    for (int i = 16; i < MAX_GLPROGS; i++) {
        std::snprintf(progs[i].fileName, sizeof(progs[i].fileName), "p%d.vp", i);
        progs[i].glTarget = GL_VERTEX_PROGRAM_ARB;
    }
    // The name matches no row and none is free, so the lookup raises an error instead of writing
    // past the table.
    EXPECT_THROW(R_FindARBProgram(GL_VERTEX_PROGRAM_ARB, "one_more.vp"), zkException);
    EXPECT_EQ(TestHost().common.errors.back(), "R_FindARBProgram: MAX_GLPROGS");
}

// The older hardware paths' programs are looked for quietly; a missing
// program of this renderer's own is still reported.
TEST_F(ProgramTableTest, TheOlderPathsProgramsWithoutFilesStayMissingQuietly) {
    StartGL();
    R_ReloadARBPrograms();
    const std::string output = Output();
    for (const char* name : {"R200_interaction.vp", "nv20_bumpAndLight.vp", "nv20_diffuseColor.vp",
                             "nv20_specularColor.vp", "nv20_diffuseAndSpecularColor.vp"}) {
        EXPECT_EQ(output.find(name), std::string::npos) << name;
    }
    EXPECT_NE(output.find("glprogs/shadow.vp: File not found\n"), std::string::npos) << output;
    // No files were added, so no row had a text to upload.
    EXPECT_EQ(gl.Count("glProgramStringARB"), 0);
}

// One line per program file: the two halves of a .vfp file that load
// cleanly share it, and the interaction program's line carries its colour
// mode; a half that fails still has a line of its own.
TEST_F(ProgramTableTest, EachProgramFileHasOneLine) {
    StartGL();
    // With -1 no position report is printed, which would otherwise break up the one-line-per-file
    // output checked below.
    gl.integers[GL_PROGRAM_ERROR_POSITION_ARB] = -1;
    AddFile("glprogs/test.vfp", "!!ARBvp1.0\nEND\n!!ARBfp1.0\nEND\n");
    AddFile("glprogs/interaction.vfp",
            "!!ARBvp1.0\nMAD result.color, vertex.color, program.env[16].x, program.env[16].y;\nEND\n!!ARBfp1.0\nEND\n");
    AddFile("glprogs/ambientLight.vfp", "!!ARBvp1.0\nEND\n");
    R_ReloadARBPrograms();
    const std::string output = Output();
    // Counts the places where the text occurs. The search resumes one character behind the last
    // hit, so it moves forward and ends.
    const auto count = [&](const std::string& text) {
        int n = 0;
        for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) {
            n++;
        }
        return n;
    };
    EXPECT_EQ(count("glprogs/test.vfp"), 1) << output;
    EXPECT_EQ(count("glprogs/interaction.vfp"), 1) << output;
    // The expected text runs on into the next row's name, which proves that the colour mode ends
    // the interaction line and that nothing is printed between the two rows.
    EXPECT_NE(output.find("glprogs/interaction.vfp: interaction color mode = packed env16.xy (auto=packed env16.xy, "
                          "override=auto)\nglprogs/bumpyEnvironment.vfp"),
              std::string::npos)
        << output;
    // The vertex half loads and prints the plain name. The fragment half has no header, so its
    // failure cannot share that line and follows on the next one.
    EXPECT_NE(output.find("glprogs/ambientLight.vfp\nglprogs/ambientLight.vfp: !!ARB not found\n"),
              std::string::npos)
        << output;
    // The file is missing for both of its targets, yet it is reported once.
    EXPECT_EQ(count("glprogs/environment.vfp: File not found\n"), 1) << output;
    EXPECT_EQ(output.find("\n\n"), std::string::npos) << output;
    EXPECT_FALSE(r_interactionColorMode.IsModified()) << "the load reported the mode; the first view does not again";
}

// Sets the capability flags by hand to get a running GL that has fragment programs but no vertex
// programs. The file exists and is well formed, so the missing capability is the sole reason for
// the 0.
TEST_F(ProgramTableTest, MissingProgramSupportStopsBeforeTheUpload) {
    glCaps.glRunning = true;
    glCaps.hasVertexPrograms = false;
    glCaps.hasFragmentPrograms = true;
    AddFile("glprogs/x.vfp", "!!ARBvp1.0\nEND\n!!ARBfp1.0\nEND\n");
    EXPECT_EQ(R_FindARBProgram(GL_VERTEX_PROGRAM_ARB, "x.vfp"), 0);
    EXPECT_NE(Output().find("glprogs/x.vfp: GL_VERTEX_PROGRAM_ARB not available\n"), std::string::npos);
    EXPECT_EQ(gl.Count("glProgramStringARB"), 0);

    // Fragment programs are available throughout, so the vertex flag alone switches arb2Available
    // between the two calls.
    R_ARB2_Init();
    EXPECT_FALSE(glCaps.arb2Available);
    EXPECT_NE(Output().find("---------- R_ARB2_Init ----------\nNot available.\n"), std::string::npos);
    glCaps.hasVertexPrograms = true;
    R_ARB2_Init();
    EXPECT_TRUE(glCaps.arb2Available);
}

// The mode is read from which environment parameters the code uses. Any use of program.env[17]
// means vector, even beside env[16].x and env[16].y; those two without env[17] mean packed. Case
// and spacing are ignored, and a mention in a comment does not count, as the last case shows.
TEST_F(ProgramTableTest, ColourModeIsInferredFromTheInteractionProgram) {
    struct modeCase_t {
        const char* text;
        bool recognised;
        interactionColorMode_t mode;
    };
    const std::vector<modeCase_t> cases = {
        {"MAD result.color, vertex.color, program.env[16].x, program.env[16].y;", true, ICM_PACKED},
        {"MAD  result.color,vertex.color, Program.Env[16], program.env[17] ;", true, ICM_VECTOR},
        {"MUL R0, vertex.color, program.env[16].x; ADD R0, R0, program.env[16].y;", true, ICM_PACKED},
        {"MUL R0, vertex.color, program.env[16].x; ADD R0, R0, program.env[16].y; MOV R1, program.env[17];", true,
         ICM_VECTOR},
        {"MAD result.color, vertex.color, R0, program.env[17];", true, ICM_VECTOR},
        {"MOV result.color, vertex.color;\n# program.env[17]\n", false, ICM_PACKED},
    };
    for (const modeCase_t& c : cases) {
        // Starts from the opposite of the expected mode, so the check passes only if the function
        // really stored its answer.
        interactionColorMode_t mode = c.mode == ICM_PACKED ? ICM_VECTOR : ICM_PACKED;
        EXPECT_EQ(R_InferInteractionColorMode(c.text, mode), c.recognised) << c.text;
        // For an unrecognised program just the false return is checked, so the mode listed in the
        // last case has no effect.
        if (c.recognised) {
            EXPECT_EQ(mode, c.mode) << c.text;
        }
    }
}

// The cvar is a request and the program's own mode wins: 0 leaves the choice to the program, 2
// asks for vector. A conflicting request gives one warning and a line naming both modes, while
// interactionColorMode stays as it was.
TEST_F(ProgramTableTest, TheColourModeCvarCannotOverrideTheProgram) {
    // Stands in for a loaded packed interaction program, so no file is needed.
    interactionColorMode = ICM_PACKED;
    r_interactionColorMode.SetInteger(2);
    R_CheckInteractionColorMode();
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0],
              "r_interactionColorMode=2 (vector env16/env17) is incompatible with interaction.vfp (packed env16.xy); "
              "forcing compatible mode");
    EXPECT_NE(Output().find(": interaction color mode = packed env16.xy (auto=packed env16.xy, override=vector)\n"),
              std::string::npos);
    EXPECT_EQ(interactionColorMode, ICM_PACKED);

    TestHost().common.Clear();
    // Automatic mode cannot conflict with the program, so the line is printed without a warning.
    r_interactionColorMode.SetInteger(0);
    R_CheckInteractionColorMode();
    EXPECT_TRUE(Warnings().empty());
    EXPECT_NE(Output().find("(auto=packed env16.xy, override=auto)\n"), std::string::npos);

    TestHost().common.Clear();
    // A value above 2 is treated as 2: it is reported as vector and conflicts with the packed
    // program in the same way.
    r_interactionColorMode.SetInteger(7);
    R_CheckInteractionColorMode();
    EXPECT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Output().find("override=vector)\n"), std::string::npos);
    // The cvar outlives this test, so it goes back to automatic for the ones that follow.
    r_interactionColorMode.SetInteger(0);
}

TEST_F(ProgramTableTest, AnInteractionProgramWithoutColourFactorsDefaultsToPacked) {
    StartGL();
    AddFile("glprogs/interaction.vfp", "!!ARBvp1.0\nMOV result.color, vertex.color;\nEND\n!!ARBfp1.0\nEND\n");
    // Starts from the other mode so that the packed default has to be assigned by the failed
    // inference.
    interactionColorMode = ICM_VECTOR;
    R_ReloadARBPrograms();
    ASSERT_FALSE(Warnings().empty());
    EXPECT_EQ(Warnings()[0],
              "R_LoadARBProgram: failed to infer interaction color mode from glprogs/interaction.vfp, defaulting auto "
              "mode to packed env16.xy");
    EXPECT_EQ(interactionColorMode, ICM_PACKED);
}

// The shipped files: every program row of ours parses, the interaction
// fragment program samples units 2 and 3, the vertex program is packed.
TEST_F(ProgramTableTest, TheProjectsOwnProgramsLoadCleanly) {
    StartGL();
    for (const char* name : {"interaction.vfp", "test.vfp", "bumpyEnvironment.vfp", "ambientLight.vfp", "shadow.vp",
                             "environment.vfp", "glassWarp.vfp"}) {
        const std::string text = ShippedProgram(name);
        ASSERT_FALSE(text.empty()) << name;
        AddFile(std::string("glprogs/") + name, text);
    }
    // Set to the mode the shipped program does not use, so the packed result below must come from
    // loading it.
    interactionColorMode = ICM_VECTOR;
    gl.integers[GL_PROGRAM_ERROR_POSITION_ARB] = -1;
    R_ReloadARBPrograms();
    const std::string output = Output();
    for (const char* name : {"interaction.vfp", "test.vfp", "bumpyEnvironment.vfp", "ambientLight.vfp", "shadow.vp",
                             "environment.vfp", "glassWarp.vfp"}) {
        for (const char* failure : {": File not found", ": !!ARB not found", ": END not found", "ERROR"}) {
            EXPECT_EQ(output.find(std::string(name) + failure), std::string::npos) << name << failure;
        }
    }
    EXPECT_TRUE(Warnings().empty());
    EXPECT_EQ(interactionColorMode, ICM_PACKED);
    EXPECT_TRUE(R_FindARBProgramEntry(GL_FRAGMENT_PROGRAM_ARB, "interaction.vfp")->usesUnits2And3);
    EXPECT_FALSE(R_FindARBProgramEntry(GL_FRAGMENT_PROGRAM_ARB, "environment.vfp")->usesUnits2And3);
    EXPECT_TRUE(gl.Made("glBindProgramARB(0x8804, 18)"));
    // Twelve program parts: seven files, five of them with both kinds; and the
    // interaction fragment program's one-coordinate twin.
    EXPECT_EQ(gl.Count("glProgramStringARB"), 13);
    // Each uploaded text ends in END and holds no other END, so nothing behind a part's end, and
    // no second part, was sent along.
    for (const std::string& text : gl.programTexts) {
        EXPECT_EQ(text.substr(text.size() - 3), "END");
        EXPECT_EQ(text.rfind("END"), text.find("END")) << text;
    }
}

// The shipped interaction program reads its bump, diffuse and specular maps
// through three coordinates computed alike from the stages' matrices; its
// twin reads all three through the diffuse one and is otherwise the same text.
TEST_F(ProgramTableTest, TheInteractionProgramGetsATwinReadingItsMapsThroughOneCoordinate) {
    StartGL();
    const std::string file = ShippedProgram("interaction.vfp");
    ASSERT_FALSE(file.empty());
    AddFile("glprogs/interaction.vfp", file);
    gl.integers[GL_PROGRAM_ERROR_POSITION_ARB] = -1;
    R_ReloadARBPrograms();
    EXPECT_TRUE(oneCoordInteractionLoaded);
    ASSERT_TRUE(gl.Made("glBindProgramARB(0x8804, 17)"));

    // Builds the expected twin independently: take the fragment part of the shipped file and
    // rename coordinates 1 and 5 to 4, leaving all other text alone.
    const char* error = nullptr;
    std::string expected = R_ExtractProgramText(file, GL_FRAGMENT_PROGRAM_ARB, error);
    for (const std::string coord : {"fragment.texcoord[1]", "fragment.texcoord[5]"}) {
        ASSERT_NE(expected.find(coord), std::string::npos) << coord;
        // The replacement does not contain the text being searched for, so resuming at the same
        // place finds the next use and the loop ends.
        for (size_t at = expected.find(coord); at != std::string::npos; at = expected.find(coord, at)) {
            expected.replace(at, coord.size(), "fragment.texcoord[4]");
        }
    }
    ASSERT_FALSE(gl.programTexts.empty());
    // The twin is uploaded after the two halves of the file, so it is the last text.
    EXPECT_EQ(gl.programTexts.back(), expected);

    // A driver that refuses the twin (the third upload's check) leaves every
    // surface on the full program, which still loads.
    gl.errors = {GL_NO_ERROR, GL_NO_ERROR, GL_NO_ERROR, GL_NO_ERROR, GL_NO_ERROR, GL_INVALID_OPERATION};
    // Drops the texts of the first load, so the count below covers the reload alone.
    gl.programTexts.clear();
    R_ReloadARBPrograms();
    // Vertex part, fragment part and twin. The twin is still sent, because the refusal shows up
    // only in the error read after its upload. Six errors for three uploads, two each, leave the
    // list empty.
    EXPECT_EQ(gl.programTexts.size(), 3u);
    EXPECT_TRUE(gl.errors.empty());
    EXPECT_FALSE(oneCoordInteractionLoaded);
    // A refused twin costs speed, not correctness, so it is not printed as a program error.
    EXPECT_EQ(Output().find("ERROR"), std::string::npos);
}

// Only where the coordinates are provably equal and only read as 2D pictures.
TEST_F(ProgramTableTest, NoOneCoordinateTwinWhereTheCoordinatesCouldDiffer) {
    const std::string file = ShippedProgram("interaction.vfp");
    const char* error = nullptr;
    const std::string vertex = R_ExtractProgramText(file, GL_VERTEX_PROGRAM_ARB, error);
    const std::string fragment = R_ExtractProgramText(file, GL_FRAGMENT_PROGRAM_ARB, error);
    // The unchanged pair does yield a twin. Without this check the empty results below could have
    // some cause other than the one edit made in each case.
    ASSERT_FALSE(R_OneCoordInteractionText(vertex, fragment).empty());
    // Replaces the first occurrence and fails the test if there is none. If the shipped program is
    // reworded, an edit that no longer applies is noticed instead of silently testing the
    // unchanged text.
    const auto changed = [](std::string text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const struct {
        const char* why;
        std::string vertex, fragment;
    } cases[] = {
        {"specular through the diffuse rows", changed(vertex, "program.env[14]", "program.env[12]"), fragment},
        {"bump from the position",
         changed(vertex, "vertex.attrib[8], program.env[10]", "vertex.position, program.env[10]"), fragment},
        {"bump coordinate used as a value", vertex,
         changed(fragment, "MUL colour, R1, program.env[0];", "MUL colour, R1, fragment.texcoord[1];")},
        {"specular read as a projected picture", vertex,
         changed(fragment, "TEX R1, fragment.texcoord[5], texture[5], 2D;",
                 "TXP R1, fragment.texcoord[5], texture[5], 2D;")},
        {"a blank inside the coordinate's name", vertex,
         changed(fragment, "fragment.texcoord[5]", "fragment.texcoord[ 5]")},
    };
    // An empty text is how the function says that no twin can be made. A single edit, in either
    // the vertex or the fragment part, is enough to bring that about.
    for (const auto& c : cases) {
        EXPECT_EQ(R_OneCoordInteractionText(c.vertex, c.fragment), "") << c.why;
    }
}

}  // namespace
