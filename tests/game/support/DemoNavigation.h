#ifndef TESTS_GAME_SUPPORT_DEMONAVIGATION_H
#define TESTS_GAME_SUPPORT_DEMONAVIGATION_H

// The navigation areas of the demo map (data/base/maps/demo.map) for a
// walker of a navigation type: where its origin can stand in the hall
// (around the pillar), the doorway, the plaster room, the arch and the
// vault. The doorway and the arch are the cluster portals between the three
// rooms, as the map's area portals are; a walker as wide as the doorway has
// none, and the hall is cut off from the rest for it.
// data/base/maps/demo.aas48 and demo.aas96 are these files written with the
// map's geometry checksum; the demo navigation test rewrites them into the
// folder VANTREL_MAPS_AAS_OUT names.

#include "tests/game/support/AASWriter.h"

struct demoNavigation_t {
    zkAASWriter writer;
    // The doorway is 0 when the walker is too wide for it.
    int hallWest, hallSouth, hallNorth, hallEast, doorway, plasterRoom, arch, vault;
};

demoNavigation_t DemoNavigation(const navigationType_t& type);

#endif
