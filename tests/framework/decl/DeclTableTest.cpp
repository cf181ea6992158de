// Table decls: parsing and the clamped, wrapped, snapped and interpolated lookup.

#include <cmath>
#include <limits>

#include "framework/decl/DeclTable.h"
#include "tests/framework/decl/DeclFixture.h"

namespace {

// Writes one-table decl files into the test host's file system, starts the decl manager on them
// and checks the parsed values and what Lookup returns. The tests get their table through one
// helper that reuses a fixed file and table name. A test that runs several bodies therefore shuts
// the manager down and clears the files before each one, so that the next start parses the new
// body.
class DeclTables : public DeclTest {
protected:
    const zkDeclTable* Table(const std::string& body) {
        AddFile("materials/tables.mtr", "table t " + body + "\n");
        Start();
        return declManagerLocal.FindTable("t");
    }
};

// An unclamped list of n values spans n steps, the last leading back to the first value: with { 0,
// 1 }, index 0.75 is position 1.5, halfway from 1 back to 0, and -0.25 wraps to the same place. A
// clamped list spans n - 1 steps. Snap drops the fraction: 0.6 over the clamped { 1, 2, 3 } is
// position 1.2 and gives 2. A single value looks up as 1, not as itself.
TEST_F(DeclTables, LookupsFollowTheFlags) {
    const struct {
        const char* body;
        float index;
        float expected;
    } cases[] = {
        {"{ { 0, 1 } }", 0.0f, 0.0f},          {"{ { 0, 1 } }", 0.25f, 0.5f},
        {"{ { 0, 1 } }", 0.5f, 1.0f},          {"{ { 0, 1 } }", 0.75f, 0.5f},
        {"{ { 0, 1 } }", 1.0f, 0.0f},          {"{ { 0, 1 } }", -0.25f, 0.5f},
        {"{ clamp { 0, 1 } }", 0.0f, 0.0f},    {"{ clamp { 0, 1 } }", 0.5f, 0.5f},
        {"{ clamp { 0, 1 } }", 1.0f, 1.0f},    {"{ clamp { 0, 1 } }", 7.0f, 1.0f},
        {"{ clamp { 0, 1 } }", -3.0f, 0.0f},   {"{ snap { 0, 1 } }", 0.49f, 0.0f},
        {"{ snap { 0, 1 } }", 0.5f, 1.0f},     {"{ snap { 0, 1 } }", 0.99f, 1.0f},
        {"{ snap clamp { 1, 2, 3 } }", 0.6f, 2.0f},
        {"{ { 5 } }", 0.3f, 1.0f},             {"{ { 5 } }", 12.0f, 1.0f},
        {"{ { 0, 1 } { 2 } }", 2.0f / 3.0f, 2.0f},
        {"{ SNAP { -1, 2 } }", 0.1f, -1.0f},
    };
    for (const auto& c : cases) {
        declManagerLocal.Shutdown();
        TestHost().fileSystem.Clear();
        const zkDeclTable* table = Table(c.body);
        EXPECT_NEAR(table->Lookup(c.index), c.expected, 1e-6f) << c.body << " at " << c.index;
    }
}

TEST_F(DeclTables, SeveralListsAppendAndTheFirstValueIsRepeated) {
    const zkDeclTable* table = Table("{ { 0, 1 } { 2 } }");
    ASSERT_EQ(table->values.Num(), 4);
    EXPECT_EQ(table->values[2], 2.0f);
    EXPECT_EQ(table->values[3], 0.0f);
    EXPECT_EQ(table->GetState(), DS_PARSED);
}

TEST_F(DeclTables, BadBodiesWarnAndBecomeTheDefaultTable) {
    const struct {
        const char* body;
        const char* warning;
    } cases[] = {
        {"{ { 1 2 } }", "expected comma or brace"},
        {"{ linear { 0, 1 } }", "unknown token 'linear'"},
        {"{ { 0, x } }", "expected float value, found 'x'"},
        {"{ clamp }", "table without numbers"},
    };
    for (const auto& c : cases) {
        declManagerLocal.Shutdown();
        TestHost().fileSystem.Clear();
        TestHost().common.Clear();
        const zkDeclTable* table = Table(c.body);
        EXPECT_TRUE(Warned(c.warning)) << c.body;
        EXPECT_EQ(table->GetState(), DS_DEFAULTED) << c.body;
        ASSERT_EQ(table->values.Num(), 2) << c.body;
        EXPECT_EQ(table->values[0], 0.0f);
        // The body "{ clamp }" sets the flag before it fails, so falling back to the default table
        // has to reset it.
        EXPECT_FALSE(table->clamp);
        // The default body holds the single value 0, stored twice, and a single value looks up as
        // 1.
        EXPECT_EQ(table->Lookup(0.5f), 1.0f) << c.body;
    }
}

TEST_F(DeclTables, LookupsStayInsideTheValuesForAnyIndex) {
    const zkDeclTable* wrapped = Table("{ { 1, 2, 3 } }");
    const float extremes[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(), 3e38f, -3e38f, 1e9f, -1e9f};
    for (float index : extremes) {
        const float value = wrapped->Lookup(index);
        EXPECT_TRUE(value >= 1.0f && value <= 3.0f) << index << " gave " << value;
    }
    EXPECT_EQ(wrapped->Lookup(std::numeric_limits<float>::quiet_NaN()), wrapped->Lookup(0.0f));
    EXPECT_EQ(wrapped->Lookup(std::numeric_limits<float>::infinity()), 1.0f);
}

TEST_F(DeclTables, MemoryCountsTheValueCapacity) {
    const zkDeclTable* table = Table("{ { 1, 2, 3 } }");
    // Four floats are stored, the three values and the repeated first, but the list has room for
    // 16 and that room is what counts.
    EXPECT_EQ(table->MemorySize(), sizeof(zkDeclTable) + 16 * sizeof(float));
    EXPECT_STREQ(table->DefaultDefinition(), "{ { 0 } }");
}

}  // namespace
