// Stage bodies: texture sources, sampling, blending and the draw-state
// word, texture matrices, colours and conditions, program records and the
// shader-level gates.

#include <cmath>
#include <functional>
#include <string>

#include "renderer/BackEnd.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/cinematic/SndWindow.h"
#include "tests/renderer/material/MaterialFixture.h"

namespace {

// Parses one-material files and checks what the stages hold. Colours, matrix entries, conditions
// and program parameters are stored as register indices: constants can be read from
// expressionRegisters straight after parsing, while varying terms go through Evaluate with a
// surface's parameters and a time. Tables of bodies and callbacks run through RunCases, and the
// other tests loop over tables of their own. Parse shuts the declaration manager down and starts
// it again, so a material and its stages must be read before the next call. Cvars and program
// hooks have to be set before Parse, view modes before Evaluate.
struct StageCase {
    const char* body;
    std::function<void(const zkMaterial&, const materialStage_t&)> check;
};

// Adds the table runner to MaterialTest, which supplies Parse, Evaluate, the running image manager
// and the restoring of hooks and cvars.
class MaterialStageTest : public MaterialTest {
protected:
    // Parses each body and passes the material and its first stage to the callback. The two
    // assertions guard GetStage(0), which is dereferenced. A failed one returns from this
    // function, so the remaining rows are skipped, but the calling test carries on after the call.
    void RunCases(const StageCase* cases, size_t count) {
        for (size_t i = 0; i < count; i++) {
            SCOPED_TRACE(cases[i].body);
            const zkMaterial& m = Parse(cases[i].body);
            ASSERT_EQ(m.GetState(), DS_PARSED);
            ASSERT_GE(m.GetNumStages(), 1);
            cases[i].check(m, *m.GetStage(0));
        }
    }
    // Takes the row count from the array type, so a table can grow without a number to keep in
    // step. The call inside has two arguments and therefore picks the pointer overload rather than
    // this one.
    template <size_t N>
    void RunCases(const StageCase (&cases)[N]) {
        RunCases(cases, N);
    }
};

// Depth bits expected on a translucent stage: it is drawn without writing depth.
constexpr int NO_DEPTH = RSB_NO_DEPTH_WRITE;
// Depth bits expected on an opaque stage, which also tests for equal depth. ignoreAlphaTest takes
// that equal test away again, as a row further down shows.
constexpr int OPAQUE_DEPTH = RSB_NO_DEPTH_WRITE | RSB_DEPTH_EQUAL;

// Checks both the draw-state word and the coverage that follows from the blend. The pair GL_ONE,
// GL_ZERO gives no bits at all, the same as no blend line, so both count as opaque. Coverage is
// not just a matter of a zero destination: GL_ONE_MINUS_DST_ALPHA, GL_ZERO is translucent, yet
// GL_SRC_ALPHA_SATURATE, GL_ZERO is opaque. Blend names are matched in any case.
TEST_F(MaterialStageTest, BlendsSetTheDrawStateWord) {
    const struct {
        const char* blend;
        int bits;  // before the depth bits
        int coverage;
    } cases[] = {
        {"blend blend", RSB_SRC_SRC_ALPHA | RSB_DST_INV_SRC_ALPHA, MC_TRANSLUCENT},
        {"blend add", RSB_SRC_ONE | RSB_DST_ONE, MC_TRANSLUCENT},
        {"blend SHADER", RSB_SRC_ONE | RSB_DST_ONE, MC_TRANSLUCENT},
        {"blend filter", RSB_SRC_DST_COLOR | RSB_DST_ZERO, MC_TRANSLUCENT},
        {"blend modulate", RSB_SRC_DST_COLOR | RSB_DST_ZERO, MC_TRANSLUCENT},
        {"blend none", RSB_SRC_ZERO | RSB_DST_ONE, MC_TRANSLUCENT},
        {"", 0, MC_OPAQUE},
        {"blend GL_ONE, GL_ZERO", 0, MC_OPAQUE},
        {"blend gl_dst_alpha, GL_ONE_MINUS_SRC_COLOR", RSB_SRC_DST_ALPHA | RSB_DST_INV_SRC_COLOR, MC_TRANSLUCENT},
        {"blend GL_ONE_MINUS_DST_ALPHA, GL_ZERO", RSB_SRC_INV_DST_ALPHA, MC_TRANSLUCENT},
        {"blend GL_SRC_ALPHA_SATURATE, GL_ZERO", RSB_SRC_ALPHA_SATURATE, MC_OPAQUE},
        {"blend GL_SRC_COLOR, GL_DST_ALPHA", RSB_SRC_SRC_COLOR | RSB_DST_DST_ALPHA, MC_TRANSLUCENT},
        // A blend replaces the masks set before it; masks after it stay.
        {"maskColor blend blend", RSB_SRC_SRC_ALPHA | RSB_DST_INV_SRC_ALPHA, MC_TRANSLUCENT},
        {"blend GL_ONE, GL_ZERO maskRed maskGreen maskBlue", RSB_NO_RED | RSB_NO_GREEN | RSB_NO_BLUE, MC_OPAQUE},
        {"maskColor", RSB_NO_RED | RSB_NO_GREEN | RSB_NO_BLUE, MC_OPAQUE},
        {"maskAlpha maskDepth", RSB_NO_ALPHA | RSB_NO_DEPTH_WRITE, MC_OPAQUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blend);
        // The blend text gets a line of its own, so the two closing braces are never on the line
        // of a keyword that may read arguments.
        const zkMaterial& m = Parse(std::string("{ {\n map a\n ") + c.blend + "\n} }");
        ASSERT_EQ(m.GetState(), DS_PARSED);
        EXPECT_EQ(m.coverage, c.coverage);
        // The depth bits are not written in the table because they follow from the coverage. In
        // the maskDepth row the no-depth-write bit is in both parts, and the OR leaves it set
        // once: no alpha, no depth write, equal test.
        const int depth = c.coverage == MC_TRANSLUCENT ? NO_DEPTH : OPAQUE_DEPTH;
        EXPECT_EQ(m.GetStage(0)->drawStateBits, c.bits | depth);
    }
}

// A blend line needs two known factor names with a comma between them. Source and destination
// names are separate sets: GL_DST_COLOR is refused as a destination although a source bit for that
// factor exists. The last row lacks the comma, and no particular warning is checked for it.
TEST_F(MaterialStageTest, BadBlendsDefaultTheMaterial) {
    const struct {
        const char* blend;
        const char* warning;
    } cases[] = {
        {"blend GL_FOO, GL_ONE", "unknown blend mode 'GL_FOO' in material 'm'"},
        {"blend GL_ONE, GL_DST_COLOR", "unknown blend mode 'GL_DST_COLOR' in material 'm'"},
        {"blend GL_ONE GL_ZERO", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blend);
        const zkMaterial& m = Parse(std::string("{ { map a\n ") + c.blend + "\n } }");
        EXPECT_EQ(m.GetState(), DS_DEFAULTED);
        if (c.warning != nullptr) {
            EXPECT_TRUE(Warned(c.warning));
        }
    }
}

TEST_F(MaterialStageTest, SourcesAndSamplingReachTheImageAndStage) {
    const StageCase cases[] = {
        {"{ { map textures/a.tga } }", [](const zkMaterial&, const materialStage_t& s) {
             // The extension is dropped from the image name. The three checks after this pin down
             // what a stage gets when it says nothing about sampling.
             EXPECT_EQ(ImageOf(&s), "textures/a");
             EXPECT_EQ(s.texture.image->filter, IF_MIPMAP);
             EXPECT_EQ(s.texture.image->repeat, IR_REPEAT);
             EXPECT_EQ(s.texture.image->usage, IU_DEFAULT);
         }},
        {"{ { nearest zeroclamp map a } }", [](const zkMaterial&, const materialStage_t& s) {
             // Sampling words written ahead of the map in the same stage are applied to the image
             // it names.
             EXPECT_EQ(s.texture.image->filter, IF_NEAREST);
             EXPECT_EQ(s.texture.image->repeat, IR_CLAMP_TO_ZERO);
         }},
        {"{ { linear alphazeroclamp uncompressed highquality nopicmip nomips highres map a } }",
         [](const zkMaterial&, const materialStage_t& s) {
             // The words between these two are accepted without defaulting the material; what is
             // compared here is the filter and the repeat mode.
             EXPECT_EQ(s.texture.image->filter, IF_LINEAR);
             EXPECT_EQ(s.texture.image->repeat, IR_CLAMP_TO_ZERO_ALPHA);
         }},
        // The material-wide default repeat reaches the stages that follow.
        {"{ mirroredrepeat { map a } }", [](const zkMaterial&, const materialStage_t& s) {
             EXPECT_EQ(s.texture.image->repeat, IR_MIRRORED);
         }},
        {"{ clamp { noclamp map a } }", [](const zkMaterial&, const materialStage_t& s) {
             // A stage's own word wins over the material-wide repeat: "clamp" is set outside,
             // "noclamp" inside, and the image repeats.
             EXPECT_EQ(s.texture.image->repeat, IR_REPEAT);
         }},
        {"{ { cubeMap env/sky } }", [](const zkMaterial&, const materialStage_t& s) {
             EXPECT_EQ(s.texture.image->cubeFiles, CF_NATIVE);
         }},
        {"{ { cameraCubeMap env/cam } }", [](const zkMaterial&, const materialStage_t& s) {
             EXPECT_EQ(s.texture.image->cubeFiles, CF_CAMERA);
         }},
        // The lighting kind chooses the image usage.
        {"{ { blend bumpmap map b } { blend diffusemap map d } { blend specularmap map s } }",
         [](const zkMaterial& m, const materialStage_t& s) {
             // Three stages, kept in the order written, each load their image with a usage
             // matching their blend keyword. The stage passed in is the first, so the other two
             // are fetched from the material.
             EXPECT_EQ(s.lighting, SL_BUMP);
             EXPECT_EQ(s.texture.image->usage, IU_BUMP);
             EXPECT_EQ(m.GetStage(1)->lighting, SL_DIFFUSE);
             EXPECT_EQ(m.GetStage(1)->texture.image->usage, IU_DIFFUSE);
             EXPECT_EQ(m.GetStage(2)->texture.image->usage, IU_SPECULAR);
         }},
        {"{ { mirrorRenderMap 256 128 } }", [](const zkMaterial& m, const materialStage_t& s) {
             // The two numbers are the width and height of a rendered texture. Its contents come
             // from a render and not from a file, so the stage has no image, and the material is
             // marked as needing a subview.
             EXPECT_EQ(s.texture.dynamic, DI_MIRROR_RENDER);
             EXPECT_EQ(s.texture.width, 256);
             EXPECT_EQ(s.texture.height, 128);
             EXPECT_EQ(s.texture.texgen, TG_SCREEN);
             EXPECT_EQ(s.texture.image, nullptr);
             EXPECT_TRUE(m.hasSubview);
         }},
        {"{ { remoteRenderMap 64 32 } }", [](const zkMaterial&, const materialStage_t& s) {
             EXPECT_EQ(s.texture.dynamic, DI_REMOTE_RENDER);
             // Unlike the mirror, a remote render keeps the surface's own texture coordinates.
             EXPECT_EQ(s.texture.texgen, TG_EXPLICIT);
         }},
        {"{ { xrayRenderMap 8 8 } }", [](const zkMaterial&, const materialStage_t& s) {
             EXPECT_EQ(s.texture.dynamic, DI_XRAY_RENDER);
         }},
        {"{ { screen2 map a } }", [](const zkMaterial&, const materialStage_t& s) {
             EXPECT_EQ(s.texture.texgen, TG_SCREEN2);
         }},
        {"{ { glassWarp map a } }", [](const zkMaterial&, const materialStage_t& s) {
             EXPECT_EQ(s.texture.texgen, TG_GLASSWARP);
         }},
        {"{ { soundmap WaveForm } }", [](const zkMaterial&, const materialStage_t& s) {
             // The cinematic pointer has a base type, so the cast confirms which class was created
             // and gives access to its flag. The word after "soundmap" is matched in any case.
             const auto* window = dynamic_cast<const zkSndWindow*>(s.texture.cinematic);
             ASSERT_NE(window, nullptr);
             EXPECT_TRUE(window->showWaveform);
             EXPECT_EQ(s.texture.image, nullptr);
         }},
        {"{ { profilemap amplitude } }", [](const zkMaterial&, const materialStage_t& s) {
             const auto* window = dynamic_cast<const zkSndWindow*>(s.texture.cinematic);
             ASSERT_NE(window, nullptr);
             EXPECT_FALSE(window->showWaveform);
         }},
        {"{ { vertexColor map a } }", [](const zkMaterial&, const materialStage_t& s) {
             EXPECT_EQ(s.vertexColor, SVC_MODULATE);
         }},
        {"{ { inverseVertexColor map a } }", [](const zkMaterial&, const materialStage_t& s) {
             EXPECT_EQ(s.vertexColor, SVC_INVERSE_MODULATE);
         }},
        {"{ { privatePolygonOffset\n map a } }", [](const zkMaterial&, const materialStage_t& s) {
             // With no number on the keyword's line the offset is 1, the same rule as for the
             // material-wide polygonOffset.
             EXPECT_FLOAT_EQ(s.privatePolygonOffset, 1.0f);
         }},
        {"{ { privatePolygonOffset 2.5 map a } }", [](const zkMaterial&, const materialStage_t& s) {
             EXPECT_FLOAT_EQ(s.privatePolygonOffset, 2.5f);
         }},
        {"{ { glowStage ignoreAlphaTest name \"x y\"\n specularExp 4 5\n map a } }",
         [](const zkMaterial&, const materialStage_t& s) {
             EXPECT_TRUE(s.glowStage);
             EXPECT_TRUE(s.ignoreAlphaTest);
             EXPECT_EQ(s.drawStateBits, NO_DEPTH);  // opaque, but no equal test
         }},
        {"{ { alphaTest 0.5 map a } }", [](const zkMaterial& m, const materialStage_t& s) {
             // The threshold is stored as a register index, so its value 0.5 is looked up in the
             // registers. An alpha-tested stage makes the material perforated, which is neither
             // opaque nor translucent coverage, yet the contents still get the opaque bit.
             EXPECT_TRUE(s.hasAlphaTest);
             EXPECT_FLOAT_EQ(m.expressionRegisters[s.alphaTestRegister], 0.5f);
             EXPECT_EQ(m.coverage, MC_PERFORATED);
             EXPECT_NE(m.contentFlags & CONTENTS_OPAQUE, 0);
         }},
    };
    RunCases(cases);
}

// Separates three situations: a stage with no source at all, a stage whose video does not exist,
// and a video or sound keyword with nothing named after it.
TEST_F(MaterialStageTest, ImagelessStagesWarnAndDrawTheDefaultImage) {
    const zkMaterial& plain = Parse("{ { blend add } }");
    EXPECT_TRUE(Warned("material 'm' had stage with no image"));
    // The pointers are compared, so the stage must hold the manager's own default image and not
    // another image that looks like it.
    EXPECT_EQ(plain.GetStage(0)->texture.image, imageManager->defaultImage);

    // A missing video is still a stage with a source: no image, no warning.
    const zkMaterial& video = Parse("{ { videomap loop missing } }");
    EXPECT_NE(video.GetStage(0)->texture.cinematic, nullptr);
    EXPECT_EQ(video.GetStage(0)->texture.image, nullptr);
    // The first body in this test did log this text, so the check relies on Parse clearing the
    // host's messages before it loads the next file.
    EXPECT_FALSE(Warned("had stage with no image"));

    // The newline leaves the keyword without a file name on its line. The warning is given and no
    // cinematic is attached.
    const zkMaterial& unnamed = Parse("{ { videomap\n map a } }");
    EXPECT_TRUE(Warned("missing parameter for 'videoMap' keyword in material 'm'"));
    EXPECT_EQ(unnamed.GetStage(0)->texture.cinematic, nullptr);
    // Just the warning is of interest here, so the returned material is dropped.
    Parse("{ { soundmap } }");
    EXPECT_TRUE(Warned("missing parameter for 'soundmap' keyword in material 'm'"));
}

TEST_F(MaterialStageTest, TexGensAndBrokenStagesDefault) {
    const zkMaterial& reflect = Parse("{ { texGen reflect map a } }");
    EXPECT_EQ(reflect.GetStage(0)->texture.texgen, TG_REFLECT);
    EXPECT_EQ(reflect.GetFirstTexGen(), TG_REFLECT);
    const zkMaterial& pot = Parse("{ { texGen\n potCorrection map a } }");
    EXPECT_EQ(pot.GetStage(0)->texture.texgen, TG_SCREEN);
    const zkMaterial& wobble = Parse("{ { texGen wobbleSky 1 2 parm3 map a } }");
    EXPECT_EQ(wobble.GetStage(0)->texture.texgen, TG_WOBBLESKY);
    // wobbleSky takes three expressions, each stored as a register index. The constant 2 is found
    // through the register table, while parm3 needs no register of its own and refers directly to
    // the one for that parameter.
    EXPECT_FLOAT_EQ(wobble.expressionRegisters[wobble.texGenRegisters[1]], 2.0f);
    EXPECT_EQ(wobble.texGenRegisters[2], EXP_REG_PARM0 + 3);

    // Errors inside a stage default the whole material, not just the stage. A megaTexture with no
    // name on its line is reported as an unknown token, while the parse after the loop shows it
    // accepted with a name.
    const struct {
        const char* body;
        const char* warning;
    } broken[] = {
        {"{ { texGen bogus map a } }", "bad texGen 'bogus' in material m"},
        {"{ { map a bogus } }", "unknown token 'bogus' in material 'm'"},
        {"{ { map a megaTexture\n } }", "unknown token 'megaTexture' in material 'm'"},
        {"{ { map a", nullptr},
        {"{ { scroll 1 2 map a } }", nullptr},  // the comma is required
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.body);
        const zkMaterial& m = Parse(c.body);
        EXPECT_EQ(m.GetState(), DS_DEFAULTED);
        EXPECT_EQ(m.GetNumStages(), 1);  // the default material's stage
        // The failed body did name an image, "a", so this shows that the default material's image
        // has replaced it.
        EXPECT_STREQ(m.ImageName(), imageManager->defaultImage->name.c_str());
        if (c.warning != nullptr) {
            EXPECT_TRUE(Warned(c.warning));
        }
    }
    EXPECT_EQ(Parse("{ { megaTexture mt/a.mega\n map a } }").GetState(), DS_PARSED);
}

// One transform's 2x3 matrix, written out independently of the parser.
struct Matrix {
    // Rows give s and t; the columns are the factors of s and t and then the offset. A third row
    // of 0 0 1 is implied.
    float m[2][3];
};

// Product of two such matrices with the implied last row, which is why the offset of a is added in
// the last column alone. Applied to a coordinate, b acts first and a second. With scale 2, 3 as a
// and scroll 0.5, -1 as b the offsets become 1 and -3; the other way round they stay 0.5 and -1,
// so a swapped order is noticed.
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int row = 0; row < 2; row++) {
        r.m[row][0] = a.m[row][0] * b.m[0][0] + a.m[row][1] * b.m[1][0];
        r.m[row][1] = a.m[row][0] * b.m[0][1] + a.m[row][1] * b.m[1][1];
        r.m[row][2] = a.m[row][0] * b.m[0][2] + a.m[row][1] * b.m[1][2] + a.m[row][2];
    }
    return r;
}

// Each row's matrix is evaluated for one surface and compared entry by entry. A later transform is
// multiplied on the right of those already written, as the rows with Multiply spell out.
TEST_F(MaterialStageTest, TransformsComposeInTheOrderWritten) {
    // parm0 = 2, parm1 = 3, parm2 = 0.5, parm3 = -1; sin 0.25, cos 0.75 at angle 0.
    const float sn = 0.25f;
    // These come from the fixture's tables at index 0 and are no real sine and cosine pair, so a
    // rotation that did not read the tables would give other numbers.
    const float cs = 0.75f;
    const Matrix scroll{{{1, 0, 0.5f}, {0, 1, -1}}};
    const Matrix scale{{{2, 0, 0}, {0, 3, 0}}};
    // The offset keeps the texture centre fixed: with factor 2 it is 0.5 - 1 = -0.5, and 0.5 * 2 -
    // 0.5 is 0.5 again.
    const Matrix centerScale{{{2, 0, 0.5f - 0.5f * 2}, {0, 3, 0.5f - 0.5f * 3}}};
    // The offsets are -0.5 times the parameters, -0.25 and 0.5, which holds the centre in place:
    // for s, 0.5 + 0.5 * 0.5 - 0.25 = 0.5.
    const Matrix shear{{{1, 0.5f, -0.25f}, {-1, 1, 0.5f}}};
    // This also turns about the centre. The offsets work out as 0.25 and 0, so s at the centre is
    // 0.75 * 0.5 - 0.25 * 0.5 + 0.25 = 0.5.
    const Matrix rotate{{{cs, -sn, -0.5f * cs + 0.5f * sn + 0.5f}, {sn, cs, -0.5f * sn - 0.5f * cs + 0.5f}}};
    const struct {
        const char* transforms;
        Matrix expected;
    } cases[] = {
        {"scroll parm2, parm3", scroll},
        {"translate parm2, parm3", scroll},
        {"scale parm0, parm1", scale},
        {"centerScale parm0, parm1", centerScale},
        {"shear parm2, parm3", shear},
        {"rotate time", rotate},
        {"scale parm0, parm1\n scroll parm2, parm3", Multiply(scale, scroll)},
        {"scroll parm2, parm3\n scale parm0, parm1", Multiply(scroll, scale)},
        {"shear parm2, parm3\n rotate 0\n centerScale parm0, parm1",
         Multiply(Multiply(shear, rotate), centerScale)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.transforms);
        const zkMaterial& m = Parse(std::string("{ {\n map a\n ") + c.transforms + "\n} }");
        ASSERT_EQ(m.GetState(), DS_PARSED);
        const stageTexture_t& texture = m.GetStage(0)->texture;
        ASSERT_TRUE(texture.hasMatrix);
        // The time is left at 0, so "rotate time" and "rotate 0" read the same table entry.
        // Parameters beyond the four given are filled with 0.
        const std::vector<float> registers = Evaluate(m, {2.0f, 3.0f, 0.5f, -1.0f});
        for (int row = 0; row < 2; row++) {
            for (int column = 0; column < 3; column++) {
                // The matrix holds register indices, so each entry is looked up in the evaluated
                // registers before it is compared.
                EXPECT_FLOAT_EQ(registers[texture.matrix[row][column]], c.expected.m[row][column])
                    << row << ", " << column;
            }
        }
    }
}

TEST_F(MaterialStageTest, ConstantTransformsFoldAndComposedOnesEmitInOrder) {
    // Scale 2 then scroll 0.5: s' = 2 s + 1, all folded at parse time.
    const zkMaterial& folded = Parse("{ { map a\n scale 2, 2\n scroll 0.5, 0\n } }");
    // No operation may be left over: every factor is constant, so the products and sums are worked
    // out while parsing and the results can be read without evaluating.
    EXPECT_EQ(folded.numOps, 0);
    const stageTexture_t& t = folded.GetStage(0)->texture;
    EXPECT_FLOAT_EQ(folded.expressionRegisters[t.matrix[0][0]], 2.0f);
    EXPECT_FLOAT_EQ(folded.expressionRegisters[t.matrix[0][1]], 0.0f);
    EXPECT_FLOAT_EQ(folded.expressionRegisters[t.matrix[0][2]], 1.0f);

    // Two shears: M = [1 p0 ..; p1 1 ..], R = [1 p2 ..; p3 1 ..]. Entry [0][0]
    // multiplies M01 by R10 first (old register first), then adds the
    // folded M00 * R00 in front of it; entry [0][1] adds M00 * R01 (= p2)
    // in front of M01 * R11 (= p0).
    const zkMaterial& m = Parse("{ { map a\n shear parm0, parm1\n shear parm2, parm3\n } }");
    ASSERT_GE(m.numOps, 6);
    const expressionOp_t* ops = m.ops + 4;  // after the four -0.5 * parm products
    EXPECT_EQ(ops[0].opType, OP_TYPE_MULTIPLY);
    EXPECT_EQ(ops[0].a, EXP_REG_PARM0);
    EXPECT_EQ(ops[0].b, EXP_REG_PARM0 + 3);
    EXPECT_EQ(ops[1].opType, OP_TYPE_ADD);
    // This is M00 * R00, which is 1 * 1, folded into a constant register.
    EXPECT_FLOAT_EQ(m.expressionRegisters[ops[1].a], 1.0f);
    EXPECT_EQ(ops[1].b, ops[0].c);
    EXPECT_EQ(ops[2].opType, OP_TYPE_ADD);
    // Multiplying by a constant 1 emits no operation, so both operands of this addition are the
    // parameters' own registers.
    EXPECT_EQ(ops[2].a, EXP_REG_PARM0 + 2);
    EXPECT_EQ(ops[2].b, EXP_REG_PARM0);
    // The stage must point at the result of the last addition, not at one of its operands.
    EXPECT_EQ(m.GetStage(0)->texture.matrix[0][1], ops[2].c);
}

// Builds its own file instead of calling Parse, because Parse puts both tables in front of every
// material. With one table present the warning names the other. With neither, just the defaulting
// is checked.
TEST_F(MaterialStageTest, RotateNeedsBothTables) {
    const struct {
        const char* extra;
        const char* warning;
    } cases[] = {
        {"", nullptr},
        {"table sinTable { { 0 } }", "no cosTable for rotate defined"},
        {"table cosTable { { 0 } }", "no sinTable for rotate defined"},
    };
    for (const auto& c : cases) {
        Reset();
        AddFile("materials/r.mtr", std::string(c.extra) + "\nm { { map a\n rotate time\n } }\n");
        declManagerLocal.Init();
        const zkMaterial* m = declManagerLocal.FindMaterial("m", false);
        EXPECT_EQ(m->GetState(), DS_DEFAULTED) << c.extra;
        if (c.warning != nullptr) {
            EXPECT_TRUE(Warned(c.warning)) << c.extra;
        }
    }
}

TEST_F(MaterialStageTest, ColoursAndConditionsEvaluatePerSurface) {
    const zkMaterial& colored = Parse("{ { colored map a } }");
    const materialStage_t& c = *colored.GetStage(0);
    // "colored" takes the four colour components straight from parm0 to parm3, without any
    // operation.
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(c.color[i], EXP_REG_PARM0 + i);
    }
    // Colours that depend on the surface leave no constant register set, so the material has to be
    // evaluated per surface.
    EXPECT_EQ(colored.ConstantRegisters(), nullptr);

    const zkMaterial& rgb = Parse("{ { map a\n rgb parm4 * 2\n alpha 0.5\n if parm5 > 1\n } }");
    const materialStage_t& s = *rgb.GetStage(0);
    // parm4 is 0.25 and parm5 is 2, so rgb is 0.25 * 2 = 0.5 and the condition 2 > 1 gives 1. In
    // the second evaluation parm4 is 1 and parm5 is 0.5: rgb is 2, not clamped to 1, and the
    // condition gives 0.
    std::vector<float> r = Evaluate(rgb, {0, 0, 0, 0, 0.25f, 2.0f});
    EXPECT_FLOAT_EQ(r[s.color[0]], 0.5f);
    EXPECT_FLOAT_EQ(r[s.color[2]], 0.5f);
    EXPECT_FLOAT_EQ(r[s.color[3]], 0.5f);
    EXPECT_FLOAT_EQ(r[s.conditionRegister], 1.0f);
    r = Evaluate(rgb, {0, 0, 0, 0, 1.0f, 0.5f});
    EXPECT_FLOAT_EQ(r[s.color[1]], 2.0f);
    EXPECT_FLOAT_EQ(r[s.conditionRegister], 0.0f);

    const zkMaterial& constant = Parse("{ { map a\n color 1, 0.5, 0.25, 0\n red 0.75\n } }");
    const materialStage_t& k = *constant.GetStage(0);
    // Nothing in this body varies, so the constant registers must exist; the lines below index
    // them.
    ASSERT_NE(constant.ConstantRegisters(), nullptr);
    // "red" comes after "color" and replaces just the first component, 1 becoming 0.75, while the
    // others keep their values.
    EXPECT_FLOAT_EQ(constant.ConstantRegisters()[k.color[0]], 0.75f);
    EXPECT_FLOAT_EQ(constant.ConstantRegisters()[k.color[1]], 0.5f);
    EXPECT_FLOAT_EQ(constant.ConstantRegisters()[k.color[3]], 0.0f);
    // A stage without any condition is drawn, so its condition register holds the constant 1.
    EXPECT_FLOAT_EQ(constant.ConstantRegisters()[k.conditionRegister], 1.0f);
}

// View-mode words turn into part of the stage's condition. Several of them, or one together with
// "if", must all hold: with no parameters passed parm0 is 0, so "if parm0" with scopeView gives 0
// even in scope view.
TEST_F(MaterialStageTest, ViewModeKeywordsAndTheirConditions) {
    const struct {
        const char* keywords;
        bool scope, spirit, shuttle;
        float drawn;
    } cases[] = {
        {"scopeView", true, false, false, 1.0f},     {"scopeView", false, false, false, 0.0f},
        {"notScopeView", true, false, false, 0.0f},  {"notScopeView", false, false, false, 1.0f},
        {"spiritWalk", false, true, false, 1.0f},    {"notSpiritWalk", false, true, false, 0.0f},
        {"shuttleView", false, false, true, 1.0f},   {"shuttleView", false, false, false, 0.0f},
        {"if parm0\n scopeView", true, false, false, 0.0f},  // conditions are ANDed
        {"scopeView notSpiritWalk", true, false, false, 1.0f},
        {"scopeView notSpiritWalk", true, true, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keywords);
        const zkMaterial& m = Parse(std::string("{ { map a\n ") + c.keywords + "\n } }");
        ASSERT_EQ(m.GetState(), DS_PARSED);
        // The mode can change after parsing, so the condition may not be folded into a constant.
        EXPECT_EQ(m.ConstantRegisters(), nullptr);
        // The modes are set after Parse on purpose of the check itself: the condition has to pick
        // them up at evaluation, not when the text was read.
        renderSystemLocal.SetScopeView(c.scope);
        renderSystemLocal.SetSpiritWalk(c.spirit);
        renderSystemLocal.SetShuttleView(c.shuttle);
        EXPECT_FLOAT_EQ(Evaluate(m)[m.GetStage(0)->conditionRegister], c.drawn);
    }
    // The modes are held by the global renderSystemLocal, and the last row leaves scope and spirit
    // view on. They are switched off here so that they do not carry over into later tests.
    renderSystemLocal.SetScopeView(false);
    renderSystemLocal.SetSpiritWalk(false);
    renderSystemLocal.SetShuttleView(false);
}

// A stage with a level gate survives if r_shaderLevel reaches its number, and the matching
// fallback survives if it does not. At level 2 the first pair keeps "level1" and the second keeps
// "fallback3". r_skipNewAmbient brings back both fallbacks even at level 3.
TEST_F(MaterialStageTest, ShaderLevelGatesKeepOneOfEachPair) {
    const struct {
        int level;
        int skipNewAmbient;
        const char* kept;  // images of the surviving stages
    } cases[] = {
        {0, 0, "fallback1 fallback3"}, {1, 0, "level1 fallback3"}, {2, 0, "level1 fallback3"},
        {3, 0, "level1 level3"},       {3, 1, "fallback1 fallback3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.skipNewAmbient));
        // Gates are decided while the stage is parsed, and a dropped stage is not counted in the
        // material. Both cvars therefore have to be set before Parse.
        r_shaderLevel.SetInteger(c.level);
        r_skipNewAmbient.SetInteger(c.skipNewAmbient);
        // The gate word is tried before the map, after it and after a newline, and in mixed case,
        // since it may stand anywhere in the stage.
        const zkMaterial& m = Parse(
            "{ { ShaderLevel1 map level1 } { shaderfallback1 map fallback1 }\n"
            "  { map level3\n shaderlevel3 blend add } { map fallback3 shaderFallback3 } }");
        ASSERT_EQ(m.GetState(), DS_PARSED);
        // Joining the image names checks number, identity and order of the surviving stages in one
        // comparison.
        std::string kept;
        for (int i = 0; i < m.GetNumStages(); i++) {
            kept += (i > 0 ? " " : "") + ImageOf(m.GetStage(i));
        }
        EXPECT_EQ(kept, c.kept);
    }
    // A dropped stage is skipped to its closing brace, nested braces and all.
    r_shaderLevel.SetInteger(0);
    r_skipNewAmbient.SetInteger(0);
    // "nested", "deeper" and "anything" are not stage keywords, so parsing the rest of the dropped
    // stage would default the material. Stopping at the first closing brace would leave "anything"
    // behind as a stray word.
    const zkMaterial& nested = Parse("{ { shaderlevel2 { nested { deeper } } anything } { map b } }");
    ASSERT_EQ(nested.GetState(), DS_PARSED);
    ASSERT_EQ(nested.GetNumStages(), 1);
    EXPECT_EQ(ImageOf(nested.GetStage(0)), "b");

    // A gate needs exactly one known digit after the word. "shaderfallback12" is refused although
    // it begins like the valid "shaderfallback1".
    const struct {
        const char* gate;
        const char* warning;
    } bad[] = {
        {"shaderlevel4", "bad shader level token 'shaderlevel4' in material 'm'"},
        {"shaderlevel", "bad shader level token 'shaderlevel' in material 'm'"},
        {"shaderfallback12", "bad shader fallback token 'shaderfallback12' in material 'm'"},
    };
    for (const auto& b : bad) {
        const zkMaterial& m = Parse(std::string("{ { map a ") + b.gate + " } }");
        EXPECT_EQ(m.GetState(), DS_DEFAULTED) << b.gate;
        EXPECT_TRUE(Warned(b.warning)) << b.gate;
    }
}

// The program loader's answers: identifiers by target, and interaction
// units for programs whose name says so.
int FakeProgram(int target, const char* name) {
    // 0 stands for a program that was not found. The two identifiers differ, so vertex and
    // fragment programs stored in each other's place would be noticed.
    return std::string(name) == "missing" ? 0 : (target == MATERIAL_GL_VERTEX_PROGRAM ? 11 : 22);
}
bool FakeInteraction(int, const char* name) {
    return std::string(name).find("interaction") != std::string::npos;
}

TEST_F(MaterialStageTest, ProgramKeywordsFillTheProgramRecord) {
    // The hooks are asked during parsing, so they are replaced before the first Parse. The
    // fixture's TearDown puts the saved ones back.
    R_FindARBProgram = FakeProgram;
    R_ARBProgramUsesTextureUnits23 = FakeInteraction;
    const StageCase cases[] = {
        {"{ { program interaction.vfp } }", [](const zkMaterial&, const materialStage_t& s) {
             ASSERT_NE(s.programStage, nullptr);
             // A single "program" keyword fills in both identifiers. Since the name contains
             // "interaction", the stage's lighting kind changes too, and the stage needs no image.
             EXPECT_EQ(s.programStage->vertexProgram, 11);
             EXPECT_EQ(s.programStage->fragmentProgram, 22);
             EXPECT_TRUE(s.programStage->usesInteractionUnits);
             EXPECT_EQ(s.lighting, SL_PROGRAM_INTERACTION);
             EXPECT_EQ(s.texture.image, nullptr);
         }},
        {"{ { vertexProgram heat.vp map a } }", [](const zkMaterial&, const materialStage_t& s) {
             ASSERT_NE(s.programStage, nullptr);
             EXPECT_EQ(s.programStage->vertexProgram, 11);
             // Naming just a vertex program leaves the fragment identifier at 0, and without
             // interaction units the stage stays ambient.
             EXPECT_EQ(s.programStage->fragmentProgram, 0);
             EXPECT_EQ(s.lighting, SL_AMBIENT);
         }},
        // A program the loader cannot find leaves no record.
        {"{ { program missing map a } }", [](const zkMaterial&, const materialStage_t& s) {
             EXPECT_EQ(s.programStage, nullptr);
         }},
        {"{ { fragmentProgram f.fp\n vertexParm 3 time\n } }", [](const zkMaterial&, const materialStage_t& s) {
             const programStage_t& p = *s.programStage;
             // The count is the highest index used plus one: parameter 3 gives 4, although 0 to 2
             // were never written. A single value is spread over all four components.
             EXPECT_EQ(p.numVertexParms, 4);
             for (int i = 0; i < 4; i++) {
                 EXPECT_EQ(p.vertexParms[3][i], EXP_REG_TIME);
             }
         }},
        {"{ { fragmentProgram f.fp\n vertexParm 0 5, 6\n fragmentParm 1 7, 8, 9\n } }",
         [](const zkMaterial& m, const materialStage_t& s) {
             const programStage_t& p = *s.programStage;
             const float* r = m.expressionRegisters;
             // Missing components are filled in as 0 for the third and 1 for the fourth: "5, 6"
             // becomes 5, 6, 0, 1 and "7, 8, 9" becomes 7, 8, 9, 1.
             EXPECT_FLOAT_EQ(r[p.vertexParms[0][1]], 6.0f);
             EXPECT_FLOAT_EQ(r[p.vertexParms[0][2]], 0.0f);
             EXPECT_FLOAT_EQ(r[p.vertexParms[0][3]], 1.0f);
             EXPECT_EQ(p.numFragmentParms, 2);
             EXPECT_FLOAT_EQ(r[p.fragmentParms[1][2]], 9.0f);
             EXPECT_FLOAT_EQ(r[p.fragmentParms[1][3]], 1.0f);
         }},
        // A one-line stage keeps its closing brace after a parameter list.
        {"{ { fragmentProgram f.fp fragmentParm 0 parm0, parm1, parm2, parm3 } }",
         [](const zkMaterial&, const materialStage_t& s) {
             EXPECT_EQ(s.programStage->fragmentParms[0][3], EXP_REG_PARM0 + 3);
         }},
        {"{ { fragmentProgram f.fp\n fragmentMap 1 cubeMap nearest clamp env/n\n fragmentMap 0 a } }",
         [](const zkMaterial&, const materialStage_t& s) {
             const programStage_t& p = *s.programStage;
             // The maps are written as 1 and then 0, so the count follows the highest slot and not
             // the order. The words between the number and the name are options for that slot's
             // image.
             EXPECT_EQ(p.numFragmentProgramImages, 2);
             const zkImage* bump = p.fragmentProgramImages[1];
             EXPECT_EQ(bump->usage, IU_BUMP);
             EXPECT_EQ(bump->cubeFiles, CF_NATIVE);
             EXPECT_EQ(bump->filter, IF_NEAREST);
             EXPECT_EQ(bump->repeat, IR_CLAMP);
             EXPECT_EQ(p.fragmentProgramImages[0]->usage, IU_DEFAULT);
         }},
        {"{ { glslProgram blur\n shaderParm amount parm0, 2\n shaderParm tint 1, 2, 3, 4\n"
         " shaderTexture src clamp nearest textures/s\n } }",
         [](const zkMaterial& m, const materialStage_t& s) {
             const programStage_t& p = *s.programStage;
             // Shader parameters and textures are numbered in the order written and found by name.
             // The component count is the number of values given, 2 for "amount" and 4 for "tint".
             // "clamp nearest" is read as sampling options, leaving "textures/s" as the image.
             EXPECT_TRUE(p.hasGlslProgram);
             EXPECT_STREQ(p.glslProgramName, "blur");
             EXPECT_EQ(p.numShaderParms, 2);
             EXPECT_STREQ(p.shaderParmNames[0], "amount");
             EXPECT_EQ(p.shaderParmComponents[0], 2);
             EXPECT_EQ(p.shaderParmRegisters[0][0], EXP_REG_PARM0);
             EXPECT_EQ(p.shaderParmComponents[1], 4);
             EXPECT_FLOAT_EQ(m.expressionRegisters[p.shaderParmRegisters[1][3]], 4.0f);
             EXPECT_EQ(p.numShaderTextures, 1);
             EXPECT_STREQ(p.shaderTextureNames[0], "src");
             EXPECT_EQ(p.shaderTextureImages[0]->repeat, IR_CLAMP);
             EXPECT_EQ(s.texture.image, nullptr);
         }},
    };
    RunCases(cases);
    // A stage drawn by a program may go without an image of its own and must not be reported as
    // lacking one.
    EXPECT_FALSE(Warned("had stage with no image"));
}

// Indices run from 0 to 7. The large numbers catch a conversion that keeps just the low 32 bits:
// 4294967299 would turn into the valid index 3, and 4294967296 into 0. The GLSL rows cover words
// used before glslProgram, names missing from their line, a second program, and a ninth texture
// where eight are allowed.
TEST_F(MaterialStageTest, ProgramErrorsDefaultTheMaterial) {
    const struct {
        const char* stage;
        const char* warning;
    } cases[] = {
        {"vertexParm 8 1", "bad vertexParm number\n"},
        {"vertexParm -1 1", "bad vertexParm number\n"},
        {"vertexParm x 1", "bad vertexParm number\n"},
        {"fragmentParm ten 1", "bad fragmentParm number\n"},
        {"fragmentMap 9 a", "bad fragmentMap number\n"},
        // Numbers past the int range are above 7 too, not their low bits.
        {"vertexParm 4294967299 1", "bad vertexParm number\n"},
        {"fragmentParm 99999999999999999999 1", "bad fragmentParm number\n"},
        {"fragmentMap 4294967296 a", "bad fragmentMap number\n"},
        {"shaderParm a 1\n glslProgram p", "shaderParm specified before glslProgram in material 'm'"},
        {"shaderTexture a b\n glslProgram p", "shaderTexture specified before glslProgram in material 'm'"},
        {"glslProgram\n map a", "missing glslProgram name in material 'm'"},
        {"glslProgram p\n glslProgram q", "multiple glslProgram declarations in material 'm'"},
        {"glslProgram p\n shaderParm\n", "missing shaderParm name in material 'm'"},
        {"glslProgram p\n shaderTexture\n", "missing shaderTexture name in material 'm'"},
        {"glslProgram p\n shaderTexture src clamp\n", "missing shaderTexture image for 'src' in material 'm'"},
        {"glslProgram p\n shaderTexture t0 a\n shaderTexture t1 a\n shaderTexture t2 a\n shaderTexture t3 a\n"
         " shaderTexture t4 a\n shaderTexture t5 a\n shaderTexture t6 a\n shaderTexture t7 a\n shaderTexture t8 a",
         "material 'm' exceeded shaderTexture limit (8)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        // The added newline ends the last keyword's line, so a missing argument is really missing
        // and the closing brace cannot be taken for it.
        const zkMaterial& m = Parse(std::string("{ {\n ") + c.stage + "\n} }");
        EXPECT_EQ(m.GetState(), DS_DEFAULTED);
        EXPECT_TRUE(Warned(c.warning));
    }
    // glslProgram comes first, since otherwise the error about its order would be raised before
    // the limit is reached.
    std::string parms = "glslProgram p\n";
    // The bound is inclusive to write one parameter more than the limit, each with a different
    // name.
    for (int i = 0; i <= MAX_GLSL_SHADER_PARMS; i++) {
        parms += " shaderParm p" + std::to_string(i) + " 1\n";
    }
    EXPECT_EQ(Parse("{ {\n" + parms + "} }").GetState(), DS_DEFAULTED);
    EXPECT_TRUE(Warned("material 'm' exceeded MAX_GLSL_SHADER_PARMS"));
}

}  // namespace
