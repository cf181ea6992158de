/*
 * Loads a map's text into a list of entities it owns and derives the lookup and checksum from that
 * list. Parse settles the version before the first entity, because entity parsing depends on it.
 * The export merge runs next and the checksum last, so entities added or removed by the merge are
 * accounted for.
 */
#include "baselib/mapfile/MapFile.h"

#include <memory>

#include "baselib/mapfile/MapFileHelpers.h"
#include "baselib/parse/LexerBinary.h"

using namespace zkMapFileHelpers;

zkDeclManager* zkMapFile::declManager = nullptr;

zkMapFile::zkMapFile()
    : version(CURRENT_MAP_VERSION),
      fileTime(0),
      geometryChecksum(0),
      hasPrimitiveData(false),
      hasExportEntities(false),
      funcGroupsLoaded(false) {
    entities.SetGranularity(ENTITIES_GRANULARITY);
    entities.Resize(ENTITIES_CAPACITY);
}

zkMapFile::~zkMapFile() {
    DeleteEntities(entities);
    DeleteEntities(exportEntities);
    entities.Clear();
    exportEntities.Clear();
    if (DeveloperMode()) {
        zkLib::Printf("^2done with .map file ^0%s\n", name.c_str());
    }
}

bool zkMapFile::Parse(const char* fileName, bool ignoreRegion, bool osPath) {
    // Released on every way out, the host's error included.
    const std::unique_ptr<Lexer> src(CreateLexer(MAP_LEXER_FLAGS));

    name = WithoutFileExtension(fileName);
    hasPrimitiveData = false;

    // The name has lost its extension already: the file names add theirs,
    // or a dot left in the name ("test.v2") would be cut as well.
    if (!ignoreRegion) {
        // The result is judged through IsLoaded below, so a missing region file simply falls
        // through to the map file.
        src->LoadFile(WithExtensionAdded(name, "reg"), osPath);
    }
    if (!src->IsLoaded()) {
        src->LoadFile(WithExtensionAdded(name, "map"), osPath);
    }
    if (!src->IsLoaded()) {
        return false;
    }

    // Text without a header keeps this value, since ReadVersionHeader then leaves it alone.
    version = 1;
    fileTime = static_cast<uint32_t>(src->GetFileTime());
    DeleteEntities(entities);
    ReadVersionHeader(*src, version);

    // The list was just emptied, so only the first entity read is parsed as the world.
    while (zkMapEntity* entity = zkMapEntity::Parse(*src, entities.Num() == 0, version)) {
        entities.Append(entity);
        if (!funcGroupsLoaded && zkStr::CompareNoCase(entity->epairs.GetString("classname"), "func_group") == 0) {
            funcGroupsLoaded = true;
        }
    }

    MergeExportEntities(fileName, osPath);
    ComputeGeometryChecksum();

    if (DeveloperMode()) {
        zkLib::Printf("^2loaded .map file ^0%s\n", fileName);
    }
    // Set last: an error that unwinds the parse leaves the flag false, as set at the top.
    hasPrimitiveData = true;
    return true;
}

zkMapEntity* zkMapFile::FindEntity(const char* entityName) const {
    for (int n = 0; n < entities.Num(); n++) {
        if (zkStr::CompareNoCase(entities[n]->epairs.GetString("name"), entityName) == 0) {
            return entities[n];
        }
    }
    return nullptr;
}

// Restarts from 0, because XORing onto an earlier result would cancel it.
void zkMapFile::ComputeGeometryChecksum() {
    geometryChecksum = 0;
    for (int n = 0; n < entities.Num(); n++) {
        geometryChecksum ^= entities[n]->GeometryChecksum();
    }
}
