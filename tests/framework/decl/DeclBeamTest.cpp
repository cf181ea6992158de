// Beam decls: clamped counts, sections, node functions, quads, warnings and
// the default.

#include "framework/decl/types/DeclBeam.h"
#include "tests/framework/decl/DeclFixture.h"

namespace {

// Each test here loads a single beam decl through Load and then reads the parsed fields straight
// off the returned object.
class DeclBeams : public DeclTest {
protected:
    // The decl is always named "b", and body supplies everything after the name, braces included,
    // so a caller can pass text that is cut off or badly nested. The last argument of FindType
    // lets a missing decl be created, and a decl that fails to parse comes back in its default
    // state, so tests can read the result after an error too.
    const wqDeclBeam* Load(const std::string& body) {
        AddFile("beams/b.beam", "beam b " + body + "\n");
        // The file has to exist before Start, because Start scans the decl folders and FindType
        // then parses what was found.
        Start();
        return static_cast<const wqDeclBeam*>(declManagerLocal.FindType(DECL_BEAM, "b", true));
    }
};

TEST_F(DeclBeams, CountsAreClampedAndSectionsDecideTheBeams) {
    // Nodes are held to 2..32 and beams to 1..8, so 1 and 0 rise to 2 and 1, while 100 and 20 fall
    // to 32 and 8. In the last row the two sections overrule numBeams 4, and the node count is the
    // default 2.
    const struct {
        const char* body;
        int nodes;
        int beams;
    } cases[] = {
        {"{ numNodes 1 numBeams 0 }", 2, 1},
        {"{ numNodes 100 numBeams 20 }", 32, 8},
        {"{ numNodes 7 numBeams 4 }", 7, 4},
        {"{ numBeams 4 a { } b { } }", 2, 2},
    };
    for (const auto& c : cases) {
        // Every case writes the same file path and decl name, so the manager must start afresh or
        // the first body would stay in force.
        Reset();
        const wqDeclBeam* beam = Load(c.body);
        EXPECT_EQ(beam->numNodes, c.nodes) << c.body;
        EXPECT_EQ(beam->numBeams, c.beams) << c.body;
        // Beams that no section describes, or whose section is empty, must still be usable: each
        // has a material and exactly one node function, the straight line to the target.
        for (int i = 0; i < beam->numBeams; i++) {
            EXPECT_NE(beam->material[i], nullptr) << c.body;
            // This one is an ASSERT because the next line reads element 0, which an empty list
            // doesn't have.
            ASSERT_EQ(beam->nodeFunctions[i].Num(), 1) << c.body;
            EXPECT_EQ(beam->nodeFunctions[i][0].kind, BEAM_NODE_LINEAR_TO_TARGET);
        }
    }
}

TEST_F(DeclBeams, SectionKeywordsFillTheirBeam) {
    // The text mixes letter cases (FLAT, splineaddsin) and writes vectors both with and without
    // commas, so it also pins that keywords ignore case and that commas in a vector are optional.
    const wqDeclBeam* beam = Load(
        "{ numNodes 5\n"
        "core { thickness 4 FLAT 1 taperEndPoints 1 quadOriginShader glow quadEndShader spark\n"
        " quadOriginSize 3 quadEndSize 6\n"
        " SplineAdd 3 ( 1 2 3 )\n"
        " splineaddsin 2 ( 1, -2, 3 ) ( 4 5 6 )\n"
        " NodeElectric ( 0.5, 0.5, 0 )\n"
        " ConvertSplineToNodes }\n"
        "halo { taperEnds 1 } }");
    EXPECT_EQ(beam->GetState(), DS_PARSED);
    // No numBeams is given; the count comes from the sections core and halo.
    EXPECT_EQ(beam->numBeams, 2);
    // The section name doubles as the material name. Passing false keeps this lookup from creating
    // the material itself.
    EXPECT_EQ(beam->material[0], declManagerLocal.FindMaterial("core", false));
    EXPECT_EQ(beam->thickness[0], 4.0f);
    EXPECT_TRUE(beam->flat[0]);
    // Here the flag was set by taperEndPoints, while halo sets the same field through taperEnds;
    // both spellings must keep working.
    EXPECT_TRUE(beam->taperEnds[0]);
    // The first index of quadShaders and quadSizes is the beam, the second the end of it: 0 for
    // the origin, 1 for the far end. So quadEndSize 6 lands in quadSizes[0][1].
    EXPECT_EQ(beam->quadShaders[0][0], declManagerLocal.FindMaterial("glow", false));
    EXPECT_EQ(beam->quadShaders[0][1], declManagerLocal.FindMaterial("spark", false));
    EXPECT_EQ(beam->quadSizes[0][1], 6.0f);
    // The functions stay in the order written, and the default straight line is not added once a
    // section names its own.
    ASSERT_EQ(beam->nodeFunctions[0].Num(), 4);
    const beamNodeFunction_t& add = beam->nodeFunctions[0][0];
    EXPECT_EQ(add.kind, BEAM_SPLINE_ADD);
    // The number between the keyword and the first vector goes to intParm, here the 3 of
    // "SplineAdd 3 ( 1 2 3 )".
    EXPECT_EQ(add.intParm, 3);
    EXPECT_EQ(add.first, zkVec3(1.0f, 2.0f, 3.0f));
    const beamNodeFunction_t& sine = beam->nodeFunctions[0][1];
    EXPECT_EQ(sine.kind, BEAM_SPLINE_ADD_SIN);
    EXPECT_EQ(sine.first, zkVec3(1.0f, -2.0f, 3.0f));
    EXPECT_EQ(sine.second, zkVec3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(beam->nodeFunctions[0][2].kind, BEAM_NODE_ELECTRIC);
    EXPECT_EQ(beam->nodeFunctions[0][3].kind, BEAM_CONVERT_SPLINE_TO_NODES);
    EXPECT_TRUE(beam->taperEnds[1]);
    // The flat and thickness values of core must not carry over: halo sets neither and so keeps
    // false and 1.
    EXPECT_FALSE(beam->flat[1]);
    EXPECT_EQ(beam->thickness[1], 1.0f);
}

TEST_F(DeclBeams, ExtraSectionsWarnAndAreDropped) {
    std::string body = "{ ";
    for (int i = 0; i < 10; i++) {
        // Thickness equals the section's position, so the value found in a slot tells which
        // section filled it.
        body += "m" + std::to_string(i) + " { thickness " + std::to_string(i) + " }\n";
    }
    const wqDeclBeam* beam = Load(body + "}");
    EXPECT_EQ(beam->numBeams, 8);
    EXPECT_EQ(beam->thickness[7], 7.0f);
    // Sections m8 and m9 are both over the limit of 8 and each gives its own warning, hence 2.
    EXPECT_EQ(CountWarnings("beam decl 'b' has more than 8 beams, extras ignored"), 2);
    // A dropped section must not even look up its material, or the lookup would have created m9.
    EXPECT_EQ(declManagerLocal.FindMaterial("m9", false), nullptr);
}

// After an unknown keyword the rest of its line is thrown away, since the parser can't tell how
// many values belong to it.
TEST_F(DeclBeams, AMisspeltKeywordSkipsOnlyItsLine) {
    // The line break matters: "flat 1" shares the line with the bad word and is lost, while
    // "thickness 2" on the next line is read.
    const wqDeclBeam* beam = Load("{ a { thikness 9 flat 1\n thickness 2 } }");
    EXPECT_EQ(CountWarnings("Unknown beam token 'thikness' in decl 'b'"), 1);
    EXPECT_FALSE(beam->flat[0]);
    EXPECT_EQ(beam->thickness[0], 2.0f);
    EXPECT_EQ(beam->GetState(), DS_PARSED);
}

TEST_F(DeclBeams, BadNodeFunctionArguments) {
    // A word in place of a number only warns; the function is dropped.
    const wqDeclBeam* soft = Load("{ a { SplineAdd 1 ( x 2 3 )\n thickness 5 } }");
    // One bad argument gives two warnings: first the value that is not a number, then the keyword
    // itself, which is treated like an unknown token so that the rest of its line is skipped.
    EXPECT_TRUE(Warned("expected float value, found 'x'"));
    EXPECT_TRUE(Warned("Unknown beam token 'SplineAdd' in decl 'b'"));
    EXPECT_EQ(soft->GetState(), DS_PARSED);
    EXPECT_EQ(soft->thickness[0], 5.0f);
    // With its only function dropped the section counts as having none, so the default straight
    // line is filled in.
    ASSERT_EQ(soft->nodeFunctions[0].Num(), 1);
    EXPECT_EQ(soft->nodeFunctions[0][0].kind, BEAM_NODE_LINEAR_TO_TARGET);

    // A missing parenthesis is a lexer error: the whole decl becomes the default.
    Reset();
    const wqDeclBeam* hard = Load("{ a { thickness 5 NodeElectric 1 2 3 ) } }");
    EXPECT_TRUE(Warned("beam decl 'b' had a parse error"));
    EXPECT_EQ(hard->GetState(), DS_DEFAULTED);
    // The thickness 5 read before the error is discarded; a defaulted beam has 1 and the
    // "_default" material.
    EXPECT_EQ(hard->thickness[0], 1.0f);
    EXPECT_EQ(hard->material[0], declManagerLocal.FindMaterial("_default", false));
}

TEST_F(DeclBeams, SectionsWithoutBracesAndCutQuadsGiveTheDefault) {
    // The first body follows a section name with something other than a brace; the second ends
    // where a shader name is due. Both must give the smallest beam, one beam with two nodes, and
    // nothing read before the error may remain.
    const char* bodies[] = {"{ a thickness 3 }", "{ a { quadEndShader"};
    for (const char* body : bodies) {
        Reset();
        const wqDeclBeam* beam = Load(body);
        EXPECT_EQ(beam->GetState(), DS_DEFAULTED) << body;
        EXPECT_EQ(beam->numBeams, 1) << body;
        EXPECT_EQ(beam->numNodes, 2) << body;
    }
}

}  // namespace
