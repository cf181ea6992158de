#ifndef RENDERER_MATERIAL_CONTENTSFLAGS_H
#define RENDERER_MATERIAL_CONTENTSFLAGS_H

// The content bits of a surface or a clip model: what a material gives the
// collision world, and what a trace or a clip model's contents mask names.
// A header of its own, including nothing, so that a source testing contents
// needs none of the material system.

// Content bits a material can carry (the collision content-name table).
enum contentsFlags_t : int {
    CONTENTS_SOLID = 0x1,
    CONTENTS_OPAQUE = 0x2,
    CONTENTS_WATER = 0x4,
    CONTENTS_PLAYERCLIP = 0x8,
    CONTENTS_MONSTERCLIP = 0x10,
    CONTENTS_MOVEABLECLIP = 0x20,
    CONTENTS_IKCLIP = 0x40,
    CONTENTS_BLOOD = 0x80,
    CONTENTS_BODY = 0x100,
    CONTENTS_SHOTCLIP = 0x200,
    CONTENTS_CORPSE = 0x400,
    CONTENTS_RENDERMODEL = 0x800,
    CONTENTS_TRIGGER = 0x1000,
    CONTENTS_AAS_SOLID = 0x2000,
    CONTENTS_AAS_OBSTACLE = 0x4000,
    CONTENTS_FLASHLIGHT_TRIGGER = 0x8000,
    CONTENTS_FORCEFIELD = 0x10000,
    CONTENTS_SPIRITBRIDGE = 0x20000,
    CONTENTS_AREAPORTAL = 0x40000,
    CONTENTS_NOCSG = 0x80000,
    CONTENTS_BLOCK_RADIUSDAMAGE = 0x100000,
    CONTENTS_SHOOTABLE = 0x200000,
    CONTENTS_DEATHVOLUME = 0x400000,
    CONTENTS_VEHICLECLIP = 0x800000,
    CONTENTS_OWNER_TO_OWNER = 0x1000000,
    CONTENTS_GAME_PORTAL = 0x2000000,
    CONTENTS_SHOOTABLEBYARROW = 0x4000000,
    CONTENTS_HUNTERCLIP = 0x8000000,
};

// The masks the game's traces and clip models share, each named once so
// that a sight line, a shot or a mover's sweep cannot drift from the others.
// Shots against bounding boxes: world, water, bodies, corpses, shootables.
constexpr int CONTENTS_MASK_SHOT_BOXES =
    CONTENTS_SOLID | CONTENTS_WATER | CONTENTS_BODY | CONTENTS_CORPSE | CONTENTS_SHOOTABLE;
// Shots against render models: as above, but models in place of bodies.
constexpr int CONTENTS_MASK_SHOT_MODELS =
    CONTENTS_SOLID | CONTENTS_WATER | CONTENTS_CORPSE | CONTENTS_RENDERMODEL | CONTENTS_SHOOTABLE;
// What blocks a walking monster.
constexpr int CONTENTS_MASK_MONSTER_SOLID =
    CONTENTS_SOLID | CONTENTS_MONSTERCLIP | CONTENTS_BODY | CONTENTS_FORCEFIELD | CONTENTS_HUNTERCLIP;
// What blocks the player.
constexpr int CONTENTS_MASK_PLAYER_SOLID = CONTENTS_SOLID | CONTENTS_PLAYERCLIP | CONTENTS_BODY | CONTENTS_FORCEFIELD;
// What blocks a moveable object, bodies and corpses included.
constexpr int CONTENTS_MASK_MOVEABLE_SOLID =
    CONTENTS_SOLID | CONTENTS_MOVEABLECLIP | CONTENTS_BODY | CONTENTS_CORPSE | CONTENTS_FORCEFIELD;
// What blocks a moveable object that passes through bodies.
constexpr int CONTENTS_MASK_MOVEABLE_CLIP = CONTENTS_SOLID | CONTENTS_MOVEABLECLIP | CONTENTS_FORCEFIELD;
// The world and force fields only.
constexpr int CONTENTS_MASK_SOLID_AND_FORCEFIELD = CONTENTS_SOLID | CONTENTS_FORCEFIELD;

#endif
