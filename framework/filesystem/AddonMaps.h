#ifndef FRAMEWORK_FILESYSTEM_ADDONMAPS_H
#define FRAMEWORK_FILESYSTEM_ADDONMAPS_H

// The addon side of the map list, read from a file system's packs: the maps
// of every addon definition, first those of the search-path list, then
// those of the addon pack list, each addon's maps in file order. Addons
// that are not searched count too, so a menu can offer their maps.

#include "framework/decl/types/MapDeclList.h"

class zkFileSystemLocal;

class zkFileSystemAddonMaps : public zkMapAddonSource {
public:
    explicit zkFileSystemAddonMaps(zkFileSystemLocal& fileSystem) : fileSystem(fileSystem) {}

    int NumAddonMaps() override;
    const zkDict* AddonMap(int index) override;
    // Only the addon packs that are not searched; no game folder.
    zkFile* OpenAddonFileRead(const char* relativePath) override;

private:
    zkFileSystemLocal& fileSystem;
};

#endif
