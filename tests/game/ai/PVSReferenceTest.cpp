// The PVS build against the plain reference of tests/game/ai/PVSReference.h
// on maps of many rooms: the same area table, pair by pair, and the same
// number of passages in the passage memory it prints.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/ai/PVS.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/ai/PVSDoorwayGrid.h"
#include "tests/game/ai/PVSGridRooms.h"
#include "tests/game/ai/PVSReference.h"

namespace {

class PVSAgainstReference : public GameTest {
protected:
    void ExpectSameTable(const zkPVSPortalSource& rooms, const std::string& label) {
        TestHost().common.Clear();
        pvs.Init(rooms);
        const PVSReference reference(rooms);
        ASSERT_EQ(pvs.NumAreas(), rooms.NumAreas()) << label;
        int differing = 0;
        for (int a = 0; a < pvs.NumAreas(); a++) {
            for (int b = 0; b < pvs.NumAreas(); b++) {
                if (pvs.AreaSees(a, b) != reference.AreaSees(a, b) && differing++ < 10) {
                    ADD_FAILURE() << label << ": area " << a << " sees " << b << ": " << pvs.AreaSees(a, b)
                                  << ", the reference " << reference.AreaSees(a, b);
                }
            }
        }
        EXPECT_EQ(differing, 0) << label;
        // Enough pairs come through the passages for the table to tell builds apart.
        EXPECT_GT(reference.PairsVisible(), 2LL * pvs.NumPortals()) << label;
        EXPECT_LT(reference.PairsVisible(), reference.PairsTested()) << label;
        const int memory = reference.Passages() * 4 * ((pvs.NumPortals() + 31) / 32);
        const std::string printed = memory >= 1024 ? std::to_string(memory / 1024) + " KB passage memory used to build PVS"
                                                   : std::to_string(memory) + " bytes passage memory used to build PVS";
        const auto& lines = TestHost().common.lines;
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(printed) != std::string::npos; }))
            << label << ": expected \"" << printed << "\"";
    }
    zkPVS pvs;
};

TEST_F(PVSAgainstReference, SeededGridsOfManyRooms) {
    struct Case {
        int columns;
        int rows;
        uint32_t seed;
    };
    for (const Case& grid : {Case{14, 14, 21}, Case{20, 9, 22}, Case{12, 16, 23}}) {
        const PVSGridRooms rooms(grid.columns, grid.rows, grid.seed);
        ExpectSameTable(rooms, std::to_string(grid.columns) + " x " + std::to_string(grid.rows) + " seed " +
                                   std::to_string(grid.seed));
    }
}

// Every doorway of a row in one wall plane, the same size, edges exactly in line: ties at every epsilon.
TEST_F(PVSAgainstReference, TheBenchmarkGrids) {
    for (int width : {4, 8, 12, 16}) {
        const PVSDoorwayGrid rooms(width);
        ExpectSameTable(rooms, std::to_string(width) + " x " + std::to_string(width) + " doorway grid");
    }
}

}  // namespace
