#ifndef FRAMEWORK_DECL_TYPES_MAPDECLLIST_H
#define FRAMEWORK_DECL_TYPES_MAPDECLLIST_H

// The playable maps as one indexed list of dictionaries, each with the map's
// path under "path": first the map declarations ("mapDef" decls) in the
// manager's order, then the mapDef blocks of the addon definitions (addons
// not searched yet included, so choosing one can trigger the restart that
// mounts it). Also picks the image shown while a map loads.
//
// The file system owns one list and forwards GetNumMaps, GetMapDecl and
// FindMapScreenshot to it, supplying the addon side through zkMapAddonSource.

#include "baselib/containers/Dict.h"

class zkFile;
class zkFileSystem;

// The addon maps and files the file system knows beyond its interface.
class zkMapAddonSource {
public:
    virtual ~zkMapAddonSource() = default;
    // Maps of every addon definition: the search-path packs, then the addon packs.
    virtual int NumAddonMaps() = 0;
    // The index-th addon map's pairs, already holding "path"; null past the end.
    virtual const zkDict* AddonMap(int index) = 0;
    // Opens a file found only in the addon packs that are not searched.
    virtual zkFile* OpenAddonFileRead(const char* relativePath) = 0;
};

class zkMapDeclList {
public:
    static constexpr const char* LOADING_IMAGE = "guis/assets/loading/%s.tga";
    static constexpr const char* LOADING_THUMB = "guis/assets/loading/thumbs/%s.tga";
    static constexpr const char* LOAD_SCREEN = "gfx/guis/loadscreens/%s.tga";
    static constexpr const char* ADDON_LOAD_SCREEN = "guis/assets/splash/addon/%s.tga";
    static constexpr const char* DEFAULT_LOADING_IMAGE = "guis/assets/loading/loading.tga";
    static constexpr const char* LAST_RESORT_IMAGE = "gfx/guis/loadscreens/generic.tga";

    int GetNumMaps(zkMapAddonSource& addons) const;
    // Overwrites the previous result; null past the end.
    const zkDict* GetMapDecl(int index, zkMapAddonSource& addons);
    // Always writes a relative image path into out.
    void FindMapScreenshot(const char* mapPath, char* out, int outSize, zkFileSystem& fileSystem,
                           zkMapAddonSource& addons) const;
    void Clear() { mapDict.Clear(); }

private:
    bool CopyAddonScreen(const char* candidate, char* out, int outSize, zkFileSystem& fileSystem,
                         zkMapAddonSource& addons) const;

    zkDict mapDict;
};

#endif
