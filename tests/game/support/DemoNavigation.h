#ifndef TESTS_GAME_SUPPORT_DEMONAVIGATION_H
#define TESTS_GAME_SUPPORT_DEMONAVIGATION_H

// The navigation areas of the demo map (data/base/maps/demo.map) for a
// 32 x 32 walker: where its origin can stand in the hall (around the
// pillar), the doorway, the plaster room, the arch and the vault. The
// doorway and the arch are the cluster portals between the three rooms, as
// the map's area portals are. data/base/maps/demo.aas48 is this file written with
// the map's geometry checksum; the demo navigation test rewrites it when
// VANTREL_DEMO_AAS_OUT names where to.

#include "tests/game/support/AASWriter.h"

struct demoNavigation_t {
    zkAASWriter writer;
    int hallWest, hallSouth, hallNorth, hallEast, doorway, plasterRoom, arch, vault;
};

demoNavigation_t DemoNavigation();

#endif
