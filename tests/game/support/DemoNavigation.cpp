#include "tests/game/support/DemoNavigation.h"

namespace {

// The walker's origin keeps 16 units from every wall; areas reach from the floor to 120.
constexpr float TOP = 120.0f;
constexpr int STEP_TIME = 10;

}  // namespace

demoNavigation_t DemoNavigation() {
    demoNavigation_t demo;
    zkAASWriter& w = demo.writer;
    // The hall (0..384 square) around the pillar (160..224 square).
    demo.hallWest = w.AddArea(zkVec3(16, 16, 0), zkVec3(144, 368, TOP));
    demo.hallSouth = w.AddArea(zkVec3(144, 16, 0), zkVec3(240, 144, TOP));
    demo.hallNorth = w.AddArea(zkVec3(144, 240, 0), zkVec3(240, 368, TOP));
    demo.hallEast = w.AddArea(zkVec3(240, 16, 0), zkVec3(368, 368, TOP));
    // The door in the wall at x 384..400, y 160..224.
    demo.doorway = w.AddPortalArea(zkVec3(368, 176, 0), zkVec3(416, 208, TOP), 1, 2);
    demo.plasterRoom = w.AddArea(zkVec3(416, 16, 0), zkVec3(768, 368, TOP), zkAASWriter::WALK_AREA, 0, 2);
    // The arch in the wall at x 784..800, y 128..256, the cluster portal between the plaster room and the vault.
    demo.arch = w.AddPortalArea(zkVec3(768, 144, 0), zkVec3(816, 240, TOP), 2, 3);
    demo.vault = w.AddArea(zkVec3(816, 16, 0), zkVec3(1168, 368, TOP), zkAASWriter::WALK_AREA, 0, 3);
    const int joins[][2] = {{demo.hallWest, demo.hallSouth},     {demo.hallWest, demo.hallNorth},
                            {demo.hallSouth, demo.hallEast},     {demo.hallNorth, demo.hallEast},
                            {demo.hallEast, demo.doorway},       {demo.doorway, demo.plasterRoom},
                            {demo.plasterRoom, demo.arch},       {demo.arch, demo.vault}};
    for (const auto& join : joins) {
        w.Connect(join[0], join[1], STEP_TIME);
    }
    return demo;
}
