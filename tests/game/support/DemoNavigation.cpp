#include "tests/game/support/DemoNavigation.h"

namespace {

// Areas reach from the floor to 120.
constexpr float TOP = 120.0f;
constexpr int STEP_TIME = 10;

// The rooms along x, each 384 square inside, with 16-unit walls between them.
constexpr float ROOM = 384.0f;
constexpr float WALL = 16.0f;
constexpr float PLASTER_X = ROOM + WALL;
constexpr float VAULT_X = 2.0f * (ROOM + WALL);
// The hall's pillar, and the openings in the walls the rooms share (along y).
constexpr float PILLAR_LOW = 160.0f;
constexpr float PILLAR_HIGH = 224.0f;
constexpr float DOOR_LOW = 160.0f;
constexpr float DOOR_HIGH = 224.0f;
constexpr float ARCH_LOW = 128.0f;
constexpr float ARCH_HIGH = 256.0f;

// The clusters: one a room.
constexpr int HALL_CLUSTER = 1;
constexpr int PLASTER_CLUSTER = 2;
constexpr int VAULT_CLUSTER = 3;

}  // namespace

demoNavigation_t DemoNavigation(const navigationType_t& type) {
    demoNavigation_t demo;
    zkAASWriter& w = demo.writer;
    const float h = type.halfWidth;
    w.boxMin = zkVec3(-h, -h, 0.0f);
    w.boxMax = zkVec3(h, h, type.height);
    // The walker's origin keeps its half width from every wall and from the pillar.
    demo.hallWest = w.AddArea(zkVec3(h, h, 0), zkVec3(PILLAR_LOW - h, ROOM - h, TOP));
    demo.hallSouth = w.AddArea(zkVec3(PILLAR_LOW - h, h, 0), zkVec3(PILLAR_HIGH + h, PILLAR_LOW - h, TOP));
    demo.hallNorth = w.AddArea(zkVec3(PILLAR_LOW - h, PILLAR_HIGH + h, 0), zkVec3(PILLAR_HIGH + h, ROOM - h, TOP));
    demo.hallEast = w.AddArea(zkVec3(PILLAR_HIGH + h, h, 0), zkVec3(ROOM - h, ROOM - h, TOP));
    demo.doorway = DOOR_HIGH - DOOR_LOW > 2.0f * h
                       ? w.AddPortalArea(zkVec3(ROOM - h, DOOR_LOW + h, 0), zkVec3(PLASTER_X + h, DOOR_HIGH - h, TOP),
                                         HALL_CLUSTER, PLASTER_CLUSTER)
                       : 0;
    demo.plasterRoom = w.AddArea(zkVec3(PLASTER_X + h, h, 0), zkVec3(PLASTER_X + ROOM - h, ROOM - h, TOP),
                                 zkAASWriter::WALK_AREA, 0, PLASTER_CLUSTER);
    demo.arch = w.AddPortalArea(zkVec3(VAULT_X - WALL - h, ARCH_LOW + h, 0), zkVec3(VAULT_X + h, ARCH_HIGH - h, TOP),
                                PLASTER_CLUSTER, VAULT_CLUSTER);
    demo.vault = w.AddArea(zkVec3(VAULT_X + h, h, 0), zkVec3(VAULT_X + ROOM - h, ROOM - h, TOP),
                           zkAASWriter::WALK_AREA, 0, VAULT_CLUSTER);
    const int joins[][2] = {{demo.hallWest, demo.hallSouth}, {demo.hallWest, demo.hallNorth},
                            {demo.hallSouth, demo.hallEast}, {demo.hallNorth, demo.hallEast},
                            {demo.hallEast, demo.doorway},   {demo.doorway, demo.plasterRoom},
                            {demo.plasterRoom, demo.arch},   {demo.arch, demo.vault}};
    for (const auto& join : joins) {
        if (join[0] != 0 && join[1] != 0) {
            w.Connect(join[0], join[1], STEP_TIME);
        }
    }
    return demo;
}
