#ifndef TESTS_GAME_SUPPORT_MATERIALSTORAGE_H
#define TESTS_GAME_SUPPORT_MATERIALSTORAGE_H

// Room for a material of which only the surface flags are read: the game
// reads them as the engine's materials hold them.

#include "renderer/material/Material.h"

struct MaterialStorage {
    alignas(zkMaterial) unsigned char bytes[sizeof(zkMaterial)] = {};

    __attribute__((no_sanitize("vptr"))) const zkMaterial* WithFlags(int flags) {
        auto* material = reinterpret_cast<zkMaterial*>(bytes);
        material->surfaceFlags = flags;
        return material;
    }
};

#endif
