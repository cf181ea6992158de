#ifndef DATA_GENERATOR_ITEMMODELS_H
#define DATA_GENERATOR_ITEMMODELS_H

// The demo map's props: three small solid models written as ASE text (an
// energy cell to pick up, a wooden crate, a metal canister), the pictures
// they are painted with and the puff the canister's smoke trail is drawn
// with. Each model sits on its origin (z from 0 up) and is convex, so its
// collision model is the model itself.

#include <string>

#include "data/generator/Image.h"
#include "data/generator/Random.h"
#include "data/generator/Surfaces.h"

constexpr float CRATE_SIZE = 24.0f;
constexpr float CANISTER_RADIUS = 6.0f;
constexpr float CANISTER_HEIGHT = 20.0f;
constexpr float CELL_RADIUS = 5.0f;
constexpr float CELL_HEIGHT = 12.0f;
constexpr float SPORE_RADIUS = 10.0f;
constexpr float SPORE_HEIGHT = 16.0f;
constexpr float CAMERA_LENGTH = 16.0f;
constexpr float CAMERA_WIDTH = 8.0f;
constexpr float DOOR_PANEL_WIDTH = 24.0f;
constexpr float DOOR_PANEL_THICKNESS = 8.0f;
constexpr float DOOR_PANEL_HEIGHT = 48.0f;
constexpr float GLASS_PANE_WIDTH = 48.0f;
constexpr float GLASS_PANE_HEIGHT = 80.0f;

// The model texts; each names the material "models/demo/<name>" through its picture path.
std::string MakeCrateAse();
std::string MakeCanisterAse();
std::string MakeEnergyCellAse();
// The world map's health spore: a squat octagonal pod, painted as the energy cell under a material of its own.
std::string MakeHealthSporeAse();
// The plaster room's security camera: a box painted as the canister, its lens
// end along +x and its pivot (the origin) a quarter of its length from the back.
std::string MakeSecurityCameraAse();
// A panel of the world map's proximity door: a box painted as the crate, thin
// along y, reaching from the origin along x to the side given (-1 or 1), so
// that two of them close the doorway between them and slide apart to open it.
std::string MakeDoorPanelAse(float side);
// The world map's breakable glass: one face in the x-z plane, centred on the origin along x and standing on it,
// painted with the two-sided glass material "textures/glass/pane". Its edges are the pane's border: shards along
// them hold on in the frame while those cut off from it fall.
std::string MakeGlassPaneAse();

zkSurfaceMaps MakeCrateSurface(zkDataRandom& random);
zkSurfaceMaps MakeCanisterSurface(zkDataRandom& random);
zkSurfaceMaps MakeEnergyCellSurface(zkDataRandom& random);

// A soft round puff, white with the density in alpha, transparent at its border.
zkDataImage MakeSmokePuff(zkDataRandom& random);

#endif
