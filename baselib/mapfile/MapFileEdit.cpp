// The edits the game's edit interface and map start make on a parsed map:
// the reload test, removing an entity and dropping all primitives once the
// collision data has been built from them.

#include "baselib/core/Lib.h"
#include "baselib/mapfile/MapEntity.h"
#include "baselib/mapfile/MapFile.h"
#include "baselib/mapfile/MapFileHelpers.h"
#include "baselib/mapfile/MapPrimitive.h"
#include "framework/FileSystem.h"

namespace {

// A time stamp the file system overwrites when it finds the file.
constexpr long long UNKNOWN_TIME = -1;

}  // namespace

void zkMapEntity::RemovePrimitives() {
    for (int n = 0; n < primitives.Num(); n++) {
        delete primitives[n];
    }
    primitives.Clear();
}

bool zkMapFile::NeedsReload() const {
    if (name.Length() == 0) {
        return true;
    }
    if (zkLib::fileSystem == nullptr) {
        return true;
    }
    // The name is without its extension already (see Parse).
    const zkStr mapName = zkMapFileHelpers::WithExtensionAdded(name, "map");
    long long timestamp = UNKNOWN_TIME;
    if (zkLib::fileSystem->ReadFile(mapName.c_str(), nullptr, &timestamp) < 1) {
        return true;
    }
    return timestamp > static_cast<long long>(fileTime);
}

void zkMapFile::RemoveEntity(zkMapEntity* entity) {
    const int index = entities.FindIndex(entity);
    if (index >= 0) {
        entities.RemoveIndex(index);
    }
    delete entity;
}

void zkMapFile::RemovePrimitiveData() {
    for (int n = 0; n < entities.Num(); n++) {
        entities[n]->RemovePrimitives();
    }
    hasPrimitiveData = false;
    if (zkMapFileHelpers::DeveloperMode()) {
        zkLib::Printf("^2Removed all primitive data from ^0%s\n", name.c_str());
    }
}
