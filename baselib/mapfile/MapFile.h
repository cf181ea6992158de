#ifndef BASELIB_MAPFILE_MAPFILE_H
#define BASELIB_MAPFILE_MAPFILE_H

// zkMapFile: a level source (".map") in memory: its entities with their
// key/value pairs, brushes and patches. Parse reads the text (the current
// version 3 and the older forms), merges the companion ".export" file and
// computes the geometry checksum; Write turns the map back into version 3
// text.
//
// The geometry checksum identifies a map's geometry in files derived from it
// (collision models record it), so it is reproduced bit for bit: an XOR over
// the bits of plane and control-point floats and a shifted-XOR hash of the
// material and model names, independent of entity and primitive order.
//
// A syntax error raises the host's recoverable error through the lexer; the
// parse then unwinds, releasing the lexer and everything the failing entity
// had built, and the map keeps the entities read before it.

#include <cstdint>

#include "baselib/containers/List.h"
#include "baselib/mapfile/MapBrush.h"
#include "baselib/mapfile/MapEntity.h"
#include "baselib/mapfile/MapPatch.h"
#include "baselib/text/Str.h"

class zkDeclManager;

class zkMapFile {
public:
    // The version Write produces and the reader's newest form.
    static constexpr int CURRENT_MAP_VERSION = 3;
    static constexpr int ENTITIES_CAPACITY = 1024;
    static constexpr int ENTITIES_GRANULARITY = 256;

    // The declaration manager that brush sides ask for their materials, one
    // per deliverable, set by its host; without one nothing is asked.
    static zkDeclManager* declManager;

    zkMapFile();
    ~zkMapFile();
    zkMapFile(const zkMapFile&) = delete;
    zkMapFile& operator=(const zkMapFile&) = delete;

    // Reads fileName's region file (".reg") unless ignoreRegion, else its
    // ".map" file; osPath passes the names as OS paths. False, without a
    // message and with the entities untouched, when neither loads.
    bool Parse(const char* fileName, bool ignoreRegion = false, bool osPath = false);
    // Writes version 3 text to fileName with the given extension: below the
    // save folder ("fs_savepath") with fromBasePath, else at that OS path; exportOnly
    // writes only the entities marked "export". False when the file does not open.
    bool Write(const char* fileName, const char* extension, bool fromBasePath = true, bool exportOnly = false);
    // Folds the entities of fileName's ".export" file into the map's; true
    // when such a file was loaded. Parse calls it.
    bool MergeExportEntities(const char* fileName, bool osPath = false);

    // The first entity whose "name" equals name ignoring case (an entity
    // without the key has the empty name); null when there is none.
    zkMapEntity* FindEntity(const char* entityName) const;
    void ComputeGeometryChecksum();

    // True when the file must be parsed again: no name yet, the file cannot
    // be read, or it changed since it was parsed.
    bool NeedsReload() const;
    // Takes the entity out of the list (keeping the order of the rest) and
    // deletes it, whether or not it was listed.
    void RemoveEntity(zkMapEntity* entity);
    // Takes ownership of the entity, appends it and returns its index.
    int AddEntity(zkMapEntity* entity) { return entities.Append(entity); }
    // Deletes the brushes and patches of every entity; the key/values stay.
    void RemovePrimitiveData();

    int GetNumEntities() const { return entities.Num(); }
    zkMapEntity* GetEntity(int index) const { return entities[index]; }
    const char* GetName() const { return name.c_str(); }
    int GetVersion() const { return version; }
    uint32_t GetFileTime() const { return fileTime; }
    uint32_t GetGeometryChecksum() const { return geometryChecksum; }
    bool HasPrimitiveData() const { return hasPrimitiveData; }
    bool HasExportEntities() const { return hasExportEntities; }

private:
    int version;
    uint32_t fileTime;
    uint32_t geometryChecksum;
    zkList<zkMapEntity*> entities;
    zkStr name;                      // the file name given to Parse, without its extension
    bool hasPrimitiveData;
    zkList<zkMapEntity*> exportEntities;  // the export file's entities, during a merge only
    bool hasExportEntities;
    bool funcGroupsLoaded;           // a parse read a "func_group" entity; read by Write
};

#endif
