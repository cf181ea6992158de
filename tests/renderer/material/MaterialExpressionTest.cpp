// Material expressions: grammar and grouping, folding and shared constants,
// the evaluator's fixed registers and opcodes, the load-time constant
// registers, the register limits and the debugging print. Each expression
// reaches the compiler through the "directportal" keyword, whose register
// is the expression's result.

#include <cmath>
#include <string>
#include <vector>

#include "framework/decl/DeclTable.h"
#include "renderer/GLCaps.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/material/Material.h"
#include "tests/framework/decl/DeclFixture.h"

namespace {

// Compiles one expression at a time and runs the evaluator on it. The tests change renderer
// globals that outlive them, so the fixture restores those afterwards.
class MaterialExpressionTest : public DeclTest {
protected:
    void SetUp() override {
        DeclTest::SetUp();
        // A full copy, so tests may overwrite any capability or window size without putting it
        // back themselves.
        savedCaps = glCaps;
    }
    // Undoes the fixture's own changes before the base class tears down what they were made on. A
    // test that sets further globals, such as sessionState, has to clear them itself.
    void TearDown() override {
        glCaps = savedCaps;
        renderSystemLocal.SetScopeView(false);
        renderSystemLocal.SetSpiritWalk(false);
        renderSystemLocal.SetShuttleView(false);
        R_SoundEmitterAmplitude = nullptr;
        DeclTest::TearDown();
    }

    // Parses "name { directportal <expression> }" on its own.
    const zkMaterial* Compile(const std::string& expression, const std::string& extra = "") {
        // Reset comes first because each call defines "expr" anew. Callers finish with the
        // returned material before they compile the next one, and should keep to that. The extra
        // text goes ahead of the material in the same file and is used for the tables an
        // expression refers to.
        Reset();
        AddFile("materials/e.mtr", extra + "expr { directportal " + expression + " }\n");
        declManagerLocal.Init();
        return declManagerLocal.FindMaterial("expr", false);
    }

    // Runs the evaluator over a register array of exactly numRegisters floats and returns the one
    // the portal keyword points to. Null parms mean thirteen zeros. The material must have
    // compiled: a defaulted one has portalRegister -1, which would index outside the array.
    static float Evaluate(const zkMaterial* material, const float parms[13] = nullptr, int timeMs = 0,
                          zkSoundEmitter* emitter = nullptr) {
        static const float zero[13] = {};
        // Zeroed, so every global parameter reads 0 here. A test that needs others has to build
        // its own view.
        materialViewParms_t view = {};
        view.time = timeMs;
        std::vector<float> registers(static_cast<size_t>(material->numRegisters));
        material->EvaluateRegisters(registers.data(), parms != nullptr ? parms : zero, &view, emitter);
        return registers[static_cast<size_t>(material->portalRegister)];
    }

    // Counts the registers past the predefined ones that hold exactly this value, which shows
    // whether equal constants share one. A NaN equals nothing, itself included, so it cannot be
    // counted this way.
    static int ConstantCount(const zkMaterial* material, float value) {
        int count = 0;
        for (int i = EXP_REG_NUM_PREDEFINED; i < material->numRegisters; i++) {
            count += material->expressionRegisters[i] == value ? 1 : 0;
        }
        return count;
    }

    glCaps_t savedCaps{};
};

struct ExpressionCase {
    const char* text;
    float expected;  // with parm0 = 3, parm1 = 0.5, time 1500 ms
    // Operations left after folding, which tells a value computed at load from one computed at
    // evaluation.
    int ops;
};

// Operators of equal rank group from the right: 10 - 4 - 3 is 10 - (4 - 3) = 9, and parm0 - 1 - 1
// is 3 - 0 = 3. Comparisons still bind tighter than ||, since 3 == (3 || 0) would give 0. The
// remainder works on whole numbers and keeps the sign of the left side, so 7.9 % -3 is 7 % -3 = 1,
// and a zero divisor gives 0. Names ignore case.
TEST_F(MaterialExpressionTest, OperatorsGroupFromTheRightAndEvaluate) {
    const ExpressionCase cases[] = {
        {"10 - 4 - 3", 9.0f, 2},
        {"8 / 2 * 2", 2.0f, 1},  // 2 * 2 folds to 4
        {"parm0 - 1 - 1", 3.0f, 2},
        {"(parm0 - 1) - 1", 1.0f, 2},
        {"1 + 2 * parm0", 7.0f, 2},
        {"time % 0", 0.0f, 1},
        {"-7 % 3", -1.0f, 1},
        {"7.9 % -3", 1.0f, 1},
        {"PARM0 >= 3 && Parm1 < 1", 1.0f, 3},
        {"parm0 == 3 || 0", 1.0f, 2},
        {"parm0 != 3", 0.0f, 1},
        {"parm1 <= 0.25", 0.0f, 1},
        {"parm1 > 0.25", 1.0f, 1},
        {"-.", 0.0f, 0},
        {"TIME * 2", 3.0f, 1},
    };
    // The eleven parms not listed are zero.
    const float parms[13] = {3.0f, 0.5f};
    for (const ExpressionCase& c : cases) {
        const zkMaterial* material = Compile(c.text);
        ASSERT_NE(material, nullptr) << c.text;
        EXPECT_EQ(material->GetMaterialFlags() & MF_DEFAULTED, 0) << c.text;
        EXPECT_EQ(material->numOps, c.ops) << c.text;
        // 1500 ms reach the expression as 1.5 seconds, so TIME * 2 gives 3.
        EXPECT_FLOAT_EQ(Evaluate(material, parms, 1500), c.expected) << c.text;
    }
}

// Unlike the remainder, division has no guard for zero: 0 / 0 is NaN and 1 / 0 is infinity, which
// is why the last case exceeds 1000. NaN differs from zero, so && and || take it as true, while >
// and == on it are false. The ops figures in this table are not checked.
TEST_F(MaterialExpressionTest, NaNComparesAsIEEEAndCountsAsTrue) {
    const ExpressionCase cases[] = {
        {"(parm0 / parm0) > 0", 0.0f, 2},  {"(parm0 / parm0) == (parm0 / parm0)", 0.0f, 3},
        {"(parm0 / parm0) != 0", 1.0f, 2}, {"(parm0 / parm0) && 1", 1.0f, 2},
        {"(parm0 / parm0) || 0", 1.0f, 2}, {"(1 / parm0) > 1000", 1.0f, 2},
    };
    for (const ExpressionCase& c : cases) {
        const zkMaterial* material = Compile(c.text);
        EXPECT_FLOAT_EQ(Evaluate(material), c.expected) << c.text;  // parm0 = 0: 0/0 is NaN
    }
}

// Adding zero or multiplying by one emits no operation and hands back the operand's own register,
// so the expected value is a predefined register number. Negative zero equals zero and counts as
// the same identity.
TEST_F(MaterialExpressionTest, IdentitiesFoldToTheirOperand) {
    struct FoldCase {
        const char* text;
        int reg;
    } cases[] = {
        {"parm0 * 1", EXP_REG_PARM0}, {"1 * parm0", EXP_REG_PARM0}, {"0 + time", EXP_REG_TIME},
        {"time + 0", EXP_REG_TIME},   {"-0 + parm1", EXP_REG_PARM0 + 1},
    };
    for (const FoldCase& c : cases) {
        const zkMaterial* material = Compile(c.text);
        EXPECT_EQ(material->portalRegister, c.reg) << c.text;
        EXPECT_EQ(material->numOps, 0) << c.text;
    }
    // Multiplying by zero gives the constant zero whatever the other operand holds, even where
    // evaluation could have met a NaN or an infinity.
    const zkMaterial* zeroTimes = Compile("0 * parm0");
    EXPECT_EQ(zeroTimes->numOps, 0);
    EXPECT_EQ(zeroTimes->expressionRegisters[zeroTimes->portalRegister], 0.0f);
}

TEST_F(MaterialExpressionTest, ConstantsFoldAndAreShared) {
    const zkMaterial* product = Compile("2 * 3");
    EXPECT_EQ(product->numOps, 0);
    EXPECT_EQ(product->numRegisters, EXP_REG_NUM_PREDEFINED + 3);  // 2, 3 and 6 stay registered
    EXPECT_EQ(product->expressionRegisters[product->portalRegister], 6.0f);

    // The three fives share one register. The four operations are two products and two sums, none
    // of which can fold because a parm is involved.
    const zkMaterial* shared = Compile("parm0 * 5 + parm1 * 5 + 5");
    EXPECT_EQ(ConstantCount(shared, 5.0f), 1);
    EXPECT_EQ(shared->numOps, 4);

    // Constants are matched by comparing values, and -0 equals 0, so both sides of the comparison
    // read the same register.
    const zkMaterial* zeros = Compile("-0 > 0");
    EXPECT_EQ(zeros->numRegisters, EXP_REG_NUM_PREDEFINED + 2);  // one zero and the result
    EXPECT_EQ(zeros->ops[0].a, zeros->ops[0].b);

    // inf + -inf folds to a NaN, which never matches another constant.
    const zkMaterial* nans = Compile("(1e39 + -1e39) < (1e39 + -1e39)");
    int nanCount = 0;
    for (int i = EXP_REG_NUM_PREDEFINED; i < nans->numRegisters; i++) {
        nanCount += std::isnan(nans->expressionRegisters[i]) ? 1 : 0;
    }
    EXPECT_EQ(nanCount, 2);
    EXPECT_NE(nans->ops[0].a, nans->ops[0].b);

    // Other operators never fold, even over constants.
    const zkMaterial* difference = Compile("5 - 2");
    EXPECT_EQ(difference->numOps, 1);
    EXPECT_FLOAT_EQ(Evaluate(difference), 3.0f);
}

// A minus sign takes only a number after it, not a parm. The last three cases miss a bracket: the
// parser meets another token, or the closing brace that Compile appends, where the bracket is due.
TEST_F(MaterialExpressionTest, BadTermsGiveTheDefaultMaterial) {
    const struct {
        const char* text;
        const char* warning;
    } cases[] = {
        {"- parm0", "Bad negative number 'parm0'"},
        {"nosuchtable[ time ]", "Bad term 'nosuchtable'"},
        {"( parm0 + 1", nullptr},
        {"ramp parm0 ]", nullptr},
        {"ramp[ parm0 ", nullptr},
    };
    for (const auto& c : cases) {
        // The table is defined for all cases, so the "ramp" ones fail on their brackets and not on
        // an unknown name.
        const zkMaterial* material = Compile(c.text, "table ramp { { 0, 1 } }\n");
        EXPECT_EQ(material->GetState(), DS_DEFAULTED) << c.text;
        EXPECT_EQ(material->portalKind, 0) << c.text;  // the default text has no portal
        if (c.warning != nullptr) {
            EXPECT_TRUE(Warned(c.warning)) << c.text;
        }
    }
}

// The parser recurses once per nesting level: text nested past the limit
// (brackets, table indexes or a long chain of right operands) is a parse
// error that defaults the material instead of exhausting the call stack;
// nesting up to the limit still compiles.
TEST_F(MaterialExpressionTest, NestingPastTheDepthLimitDefaultsTheMaterial) {
    const auto repeat = [](const std::string& part, int count) {
        std::string text;
        for (int i = 0; i < count; i++) {
            text += part;
        }
        return text;
    };
    // One text for each way to nest. The sum has no brackets, but as operators group from the
    // right, each further + goes one level deeper.
    const std::string deep[] = {
        repeat("( ", 10000) + "parm0" + repeat(" )", 10000),
        "parm0" + repeat(" + parm1", 50000),
        repeat("ramp[ ", 10000) + "parm0" + repeat(" ]", 10000),
    };
    for (const std::string& text : deep) {
        // The longest text runs to 400,005 characters, so only its start goes into the failure
        // message.
        SCOPED_TRACE(text.substr(0, 20));
        const zkMaterial* material = Compile(text, "table ramp { { 0, 1 } }\n");
        EXPECT_EQ(material->GetState(), DS_DEFAULTED);
        EXPECT_TRUE(Warned("expression nested deeper than 256 levels"));
    }
    const float parms[13] = {3.0f, 0.5f};
    // Exactly at the limit, so a check that is off by one would reject these two.
    const zkMaterial* brackets =
        Compile(repeat("( ", MAX_EXPRESSION_DEPTH) + "parm0" + repeat(" )", MAX_EXPRESSION_DEPTH));
    ASSERT_EQ(brackets->GetMaterialFlags() & MF_DEFAULTED, 0);
    EXPECT_FLOAT_EQ(Evaluate(brackets, parms), 3.0f);
    const zkMaterial* chain = Compile("parm0" + repeat(" + parm1", MAX_EXPRESSION_DEPTH));
    ASSERT_EQ(chain->GetMaterialFlags() & MF_DEFAULTED, 0);
    // With the 256 levels named in the warning this is 3 + 0.5 * 256 = 131, which shows that every
    // link of the chain was evaluated.
    EXPECT_FLOAT_EQ(Evaluate(chain, parms), 3.0f + 0.5f * MAX_EXPRESSION_DEPTH);
}

TEST_F(MaterialExpressionTest, TableTermsLookUpByIndex) {
    // The operations come in order of need: the product 1 * 0.5 = 0.5, the lookup halfway between
    // 0 and 10 giving 5, and the sum 6.
    const zkMaterial* material = Compile("ramp[ parm0 * 0.5 ] + 1", "table ramp { clamp { 0, 10 } }\n");
    ASSERT_EQ(material->GetMaterialFlags() & MF_DEFAULTED, 0);
    const zkDecl* ramp = declManagerLocal.FindType(DECL_TABLE, "ramp", false);
    ASSERT_NE(ramp, nullptr);
    ASSERT_EQ(material->numOps, 3);
    EXPECT_EQ(material->ops[1].opType, OP_TYPE_TABLE);
    // For a table operation this field holds the table's declaration index, while other operations
    // keep a register number there.
    EXPECT_EQ(material->ops[1].a, ramp->GetIndex());
    const float parms[13] = {1.0f};
    EXPECT_FLOAT_EQ(Evaluate(material, parms), 6.0f);
}

// A table's index is no register: with more tables than the material has
// registers, reading it as one would read past the register array.
TEST_F(MaterialExpressionTest, ATableIndexBeyondTheRegistersIsNoRegister) {
    constexpr int TABLES = 60;
    std::string tables;
    // The <= makes 61 tables, t0 to t60, and the last one is looked up so that its index is high.
    for (int i = 0; i <= TABLES; i++) {
        tables += "table t" + std::to_string(i) + " { { " + std::to_string(i) + ", " + std::to_string(i + 1) + " } }\n";
    }
    const zkMaterial* material = Compile("t60[ 0.5 ]", tables);
    ASSERT_EQ(material->GetMaterialFlags() & MF_DEFAULTED, 0);
    // Guards the test itself: if the predefined registers ever outgrow the table count, the index
    // would be a valid register again and the case would prove nothing.
    ASSERT_GT(material->ops[0].a, material->numRegisters);
    // t60 holds 60 and 61, so whatever it blends, only it gives 60 or more.
    const float expected = declManagerLocal.TableByIndex(material->ops[0].a)->Lookup(0.5f);
    EXPECT_GE(expected, 60.0f);
    EXPECT_FLOAT_EQ(Evaluate(material), expected);
}

TEST_F(MaterialExpressionTest, FixedRegistersComeFromTheSurfaceAndTheView) {
    glCaps.hasVertexPrograms = glCaps.hasFragmentPrograms = true;
    glCaps.hasGLSL = false;
    renderSystemLocal.SetScopeView(true);
    float parms[13];
    // Every slot gets a value of its own, so a result tells which slot was read. "parm12" and
    // "distance" both give 13 and thus share slot 12; "DecalSpawn" and "VertexRandomizer" share
    // slot 5.
    for (int i = 0; i < 13; i++) {
        parms[i] = static_cast<float>(i + 1);
    }
    const struct {
        const char* text;
        float expected;
    } cases[] = {
        {"parm12", 13.0f},         {"distance", 13.0f},     {"DecalLife", 5.0f},     {"DecalSpawn", 6.0f},
        {"VertexRandomizer", 6.0f}, {"fragmentPrograms", 1.0f}, {"glslPrograms", 0.0f}, {"scopeView", 1.0f},
        {"notScopeView", 0.0f},    {"notSpiritWalk", 1.0f}, {"shuttleView", 0.0f},   {"global7", 0.0f},
        {"time", 2.5f},
    };
    for (const auto& c : cases) {
        const zkMaterial* material = Compile(c.text);
        EXPECT_FLOAT_EQ(Evaluate(material, parms, 2500), c.expected) << c.text;
        // These registers are filled at evaluation, so the material may not offer precomputed
        // ones, not even for values that seldom change, such as the program capabilities.
        EXPECT_EQ(material->ConstantRegisters(), nullptr) << c.text;
    }
    // The capability is still set here, so the 0 comes from the cvar alone.
    cvarSystem->SetBool("r_useFragmentProgramMaterials", false);
    EXPECT_FLOAT_EQ(Evaluate(Compile("fragmentPrograms")), 0.0f);
}

TEST_F(MaterialExpressionTest, AnUnparsedMaterialWritesNoRegisters) {
    zkMaterial unparsed;
    // A single float is passed as the register array. Even the predefined registers would overrun
    // it, so the evaluator must return before it writes anything.
    float guard = 42.0f;
    const float parms[13] = {1.0f};
    const materialViewParms_t view = {};
    unparsed.EvaluateRegisters(&guard, parms, &view, nullptr);
    EXPECT_EQ(guard, 42.0f);
}

TEST_F(MaterialExpressionTest, GlobalParametersComeFromTheView) {
    const zkMaterial* material = Compile("global3 - global0");
    // Built by hand because Evaluate supplies a view whose global parameters are all zero. The
    // result is 8 - 1 = 7.
    materialViewParms_t view = {};
    view.globalParms[0] = 1.0f;
    view.globalParms[3] = 8.0f;
    const float parms[13] = {};
    std::vector<float> registers(static_cast<size_t>(material->numRegisters));
    material->EvaluateRegisters(registers.data(), parms, &view, nullptr);
    EXPECT_FLOAT_EQ(registers[static_cast<size_t>(material->portalRegister)], 7.0f);
}

TEST_F(MaterialExpressionTest, SoundReadsTheEmitterAmplitude) {
    R_SoundEmitterAmplitude = [](zkSoundEmitter*) { return 0.75f; };
    const zkMaterial* material = Compile("sound * 2");
    EXPECT_EQ(material->ConstantRegisters(), nullptr);
    // Any non-null address will do, as the hook above ignores its argument.
    int emitterStandIn = 0;
    EXPECT_FLOAT_EQ(Evaluate(material, nullptr, 0, reinterpret_cast<zkSoundEmitter*>(&emitterStandIn)), 1.5f);
    // Without an emitter the sound term is 0, even though the hook is still set and would give
    // 0.75 * 2 = 1.5.
    EXPECT_FLOAT_EQ(Evaluate(material), 0.0f);
}

TEST_F(MaterialExpressionTest, ParseTimeConstantsKeepTheRegistersConstant) {
    // A width of 640 is scaled by the next power of two, 640 / 1024 = 0.625. A height of zero must
    // give a correction of 1 and no division by zero.
    glCaps.windowWidth = 640;
    glCaps.windowHeight = 0;
    FakeSessionState session(true, false);
    sessionState = &session;
    const struct {
        const char* text;
        float expected;
    } cases[] = {
        {"VideoWidth", 640.0f}, {"POTCorrectionX", 0.625f}, {"POTCorrectionY", 1.0f}, {"IsMultiplayer", 1.0f},
        {"(2 + 3) * 4 > 19", 1.0f},
    };
    for (const auto& c : cases) {
        const zkMaterial* material = Compile(c.text);
        // Non-null means that all registers were settled when the material loaded. The comparison
        // 20 > 19 does not fold, yet it reads only constants, so its result can be worked out
        // ahead as well.
        const float* constants = material->ConstantRegisters();
        ASSERT_NE(constants, nullptr) << c.text;
        EXPECT_FLOAT_EQ(constants[material->portalRegister], c.expected) << c.text;
        EXPECT_FLOAT_EQ(Evaluate(material), c.expected) << c.text;
    }
    sessionState = nullptr;  // a multiplayer session keeps cheat cvars as they are
    cvarSystem->SetBool("r_useConstantMaterials", false);
    EXPECT_EQ(Compile("VideoWidth")->ConstantRegisters(), nullptr);
}

TEST_F(MaterialExpressionTest, RegisterFileHoldsExactly4068Constants) {
    std::string fits;
    // Equal constants share a register, so each line needs a new number. The values run from 1 to
    // 4068, and the 99999 added to "over" is not among them.
    for (int i = 0; i < MAX_EXPRESSION_REGISTERS - EXP_REG_NUM_PREDEFINED; i++) {
        fits += "directportal " + std::to_string(i + 1) + "\n";
    }
    Reset();
    AddFile("materials/full.mtr", "full {\n" + fits + "}\nover {\n" + fits + "directportal 99999\n}\n");
    declManagerLocal.Init();
    const zkMaterial* full = declManagerLocal.FindMaterial("full", false);
    EXPECT_EQ(full->GetState(), DS_PARSED);
    EXPECT_EQ(full->numRegisters, MAX_EXPRESSION_REGISTERS);
    // Has to come before "over" is looked up: a material is parsed on its first lookup, and that
    // one raises this very warning.
    EXPECT_FALSE(Warned("hit MAX_EXPRESSION_REGISTERS"));
    const zkMaterial* over = declManagerLocal.FindMaterial("over", false);
    EXPECT_EQ(over->GetState(), DS_DEFAULTED);
    EXPECT_TRUE(Warned("GetExpressionConstant: material 'over' hit MAX_EXPRESSION_REGISTERS"));
}

// Every operation takes a temporary register, so the register file, not
// the operation limit, is what a long program runs into first.
TEST_F(MaterialExpressionTest, TemporariesPastTheRegisterFileDefaultTheMaterial) {
    std::string fits;
    for (int i = 0; i < MAX_EXPRESSION_REGISTERS - EXP_REG_NUM_PREDEFINED; i++) {
        // Operations are not shared the way constants are, so the same line again and again still
        // takes a new operation and a new temporary each time.
        fits += "directportal parm0 * parm1\n";
    }
    Reset();
    AddFile("materials/full.mtr", "full {\n" + fits + "}\nover {\n" + fits + "directportal parm0 * parm1\n}\n");
    declManagerLocal.Init();
    const zkMaterial* full = declManagerLocal.FindMaterial("full", false);
    EXPECT_EQ(full->GetState(), DS_PARSED);
    EXPECT_EQ(full->numOps, MAX_EXPRESSION_REGISTERS - EXP_REG_NUM_PREDEFINED);
    const float parms[13] = {3.0f, 0.5f};
    // The last line's register is the one returned, 3 * 0.5 = 1.5, so the evaluator ran through to
    // the final operation.
    EXPECT_FLOAT_EQ(Evaluate(full, parms), 1.5f);
    // The shortened text matches the register limit and the operation limit alike, and again the
    // check must precede the lookup of "over".
    EXPECT_FALSE(Warned("MAX_EXPRESSION"));
    const zkMaterial* over = declManagerLocal.FindMaterial("over", false);
    EXPECT_EQ(over->GetState(), DS_DEFAULTED);
    EXPECT_TRUE(Warned("GetExpressionTemporary: material 'over' hit MAX_EXPRESSION_REGISTERS"));
    EXPECT_FALSE(Warned("GetExpressionOp"));
    // The default material that takes its place draws like any other.
    ASSERT_EQ(over->GetNumStages(), 1);
    // Nothing of the failed parse may remain: leftover operations or a portal register would refer
    // to registers the default material does not have.
    EXPECT_EQ(over->numOps, 0);
    EXPECT_EQ(over->portalRegister, -1);
    const materialStage_t* stage = over->GetStage(0);
    // Checked before the register is used as an index into an array of just numRegisters floats.
    ASSERT_LT(stage->conditionRegister, over->numRegisters);
    std::vector<float> registers(static_cast<size_t>(over->numRegisters));
    const materialViewParms_t view = {};
    over->EvaluateRegisters(registers.data(), parms, &view, nullptr);
    // A condition of 1 means that the stage is switched on.
    EXPECT_FLOAT_EQ(registers[static_cast<size_t>(stage->conditionRegister)], 1.0f);
}

TEST_F(MaterialExpressionTest, PrintDetailsListsRegistersAndOperations) {
    const zkMaterial* material = Compile("ramp[ parm0 ] - 2", "table ramp { { 0, 1 } }\n");
    // Drops what loading printed, so that the output holds only the details.
    TestHost().common.Clear();
    material->PrintDetails();
    const std::string out = Output();
    EXPECT_NE(out.find("register 29: 2.000000\n"), std::string::npos) << out;
    // Registers 0 to 27 are predefined and parm0 is register 1, so the lookup takes 28, the
    // constant 2 takes 29 and the difference 30. The brackets show the number of the index
    // register, not its value.
    EXPECT_NE(out.find("\n28 = ramp[ 1 ]\n30 = 28 OP_TYPE_SUBTRACT 29\n"), std::string::npos) << out;
}

}  // namespace
