#ifndef RENDERER_WORLD_RENDERDEMOCOMMANDS_H
#define RENDERER_WORLD_RENDERDEMOCOMMANDS_H

// Render records in a demo stream: the token DEMO_RENDER_TOKEN, the command
// number, then the command's payload.

constexpr int DEMO_RENDER_TOKEN = 1;

enum renderDemoCommand_t : int {
    DC_RENDERVIEW = 1,
    DC_UPDATE_ENTITYDEF = 2,
    DC_DELETE_ENTITYDEF = 3,
    DC_UPDATE_LIGHTDEF = 4,
    DC_DELETE_LIGHTDEF = 5,
    DC_WORLD_LOAD = 6,
    DC_CROP_RENDER = 7,
    DC_UNCROP = 8,
    DC_CAPTURE_RENDER = 9,
    DC_END_FRAME = 10,
    DC_PORTAL_BLOCK_BITS = 12,
    DC_GUI_BATCH = 14,
};

// The world-load record's version word and the two record sizes that follow it.
constexpr int DEMO_WORLD_LOAD_VERSION = 4;
// The map name is written as this many bytes (at most one less characters, zero filled).
constexpr int DEMO_MAP_NAME_BYTES = 256;

#endif
