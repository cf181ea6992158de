#ifndef FRAMEWORK_FILES_ADDONDEF_H
#define FRAMEWORK_FILES_ADDONDEF_H

// The parsed "addon.conf" of an addon pack: the checksums of the packs the
// addon needs, and one key/value dictionary per map it declares (key "path"
// is the map's path). Owned by its pack.

#include "baselib/containers/Dict.h"
#include "baselib/containers/List.h"

struct zkAddonDef {
    static constexpr int GRANULARITY = 16;

    zkAddonDef();
    // Frees the map dictionaries.
    ~zkAddonDef();

    zkAddonDef(const zkAddonDef&) = delete;
    zkAddonDef& operator=(const zkAddonDef&) = delete;

    zkList<int> depends;     // checksums of the packs the addon needs
    zkList<zkDict*> mapDecls;  // one dictionary per declared map
};

// Reads "addon.conf" text: the word addonDef, a brace, quoted hexadecimal
// checksums (with or without "0x") up to "}", then any number of blocks
// "mapDef <path> { "key" value ... }". Problems are printed as warnings
// naming "<addon.conf>" and the line; any problem gives null.
zkAddonDef* ParseAddonDef(const char* text, int length);

#endif
