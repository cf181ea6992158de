// Merging the companion ".export" file into a map: its entities are folded
// into the map's by name, so that values edited in the export reach the map
// while values changed in the map since the export are kept.

#include <memory>

#include "baselib/mapfile/MapFile.h"
#include "baselib/mapfile/MapFileHelpers.h"
#include "baselib/parse/LexerBinary.h"

using namespace zkMapFileHelpers;

namespace {

// On an export entity, keys of this prefix record the value a key had when
// the entity was exported.
constexpr const char* EXPORT_RECORD_PREFIX = "export_";
constexpr int EXPORT_RECORD_PREFIX_LENGTH = 7;

// Copies the export entity's values into the map entity: the "export_"
// records always, any other value when the export changed it and the map did
// not, or when the map lacks the key and no record says it was exported.
void MergeInto(zkMapEntity& target, const zkMapEntity& exported) {
    target.epairs.Set("export", "2");
    target.epairs.Set("merged", "1");
    for (int n = 0; n < exported.epairs.GetNumPairs(); n++) {
        const zkDictPair* pair = exported.epairs.GetPair(n);
        const char* key = pair->GetKey();
        const char* value = pair->GetValue();
        if (zkStr::CompareN(key, EXPORT_RECORD_PREFIX, EXPORT_RECORD_PREFIX_LENGTH) == 0) {
            target.epairs.Set(key, value);
            continue;
        }
        const zkStr recordKey = EXPORT_RECORD_PREFIX + zkStr(key);
        const zkDictPair* record = exported.epairs.FindKey(recordKey);
        const zkDictPair* current = target.epairs.FindKey(key);
        bool take;
        if (record != nullptr) {
            take = current != nullptr && zkStr::Compare(value, record->GetValue()) != 0 &&
                   zkStr::Compare(current->GetValue(), record->GetValue()) == 0;
        } else {
            take = current == nullptr;
        }
        if (take) {
            target.epairs.Set(key, value);
        }
    }
}

// Removes every entity the map marked as exported that the merge did not
// touch, and the merge marks of the others; returns how many went.
int RemoveUnmergedExports(zkList<zkMapEntity*>& entities) {
    int removed = 0;
    for (int n = 0; n < entities.Num();) {
        zkMapEntity* entity = entities[n];
        if (entity->epairs.GetInt("export") == 0) {
            n++;
        } else if (entity->epairs.GetInt("merged") != 0) {
            entity->epairs.Delete("merged");
            n++;
        } else {
            entities.RemoveIndex(n);
            delete entity;
            removed++;
        }
    }
    return removed;
}

// Empties the export list however the merge ends, the host's error included.
class ExportEntitiesScope {
public:
    explicit ExportEntitiesScope(zkList<zkMapEntity*>& list) : list(list) { DeleteEntities(list); }
    ~ExportEntitiesScope() { DeleteEntities(list); }
    ExportEntitiesScope(const ExportEntitiesScope&) = delete;
    ExportEntitiesScope& operator=(const ExportEntitiesScope&) = delete;

private:
    zkList<zkMapEntity*>& list;
};

}  // namespace

bool zkMapFile::MergeExportEntities(const char* fileName, bool osPath) {
    hasExportEntities = false;
    const std::unique_ptr<Lexer> src(CreateLexer(MAP_LEXER_FLAGS));
    if (!src->LoadFile(WithFileExtension(fileName, "export"), osPath)) {
        return false;
    }

    version = 1;
    fileTime = static_cast<uint32_t>(src->GetFileTime());
    const ExportEntitiesScope scope(exportEntities);

    ReadVersionHeader(*src, version);
    while (zkMapEntity* entity = zkMapEntity::Parse(*src, false, version)) {
        exportEntities.Append(entity);
    }
    hasExportEntities = exportEntities.Num() > 0;

    int added = 0;
    int merged = 0;
    int notMerged = 0;
    for (int n = 0; n < exportEntities.Num();) {
        zkMapEntity* exported = exportEntities[n];
        zkMapEntity* target = FindEntity(exported->epairs.GetString("name"));
        if (target == nullptr) {
            const zkDictPair* exportTarget = exported->epairs.FindKey("export_name");
            if (exportTarget != nullptr && exported->epairs.GetInt("original") == 0) {
                target = FindEntity(exportTarget->GetValue());
                if (target == nullptr) {
                    notMerged++;
                    n++;
                    continue;
                }
            } else {
                exported->epairs.Set("export", "2");
                exported->epairs.Set("merged", "1");
                exported->epairs.Set("original", "0");
                exportEntities.RemoveIndex(n);
                entities.Append(exported);
                added++;
                continue;
            }
        }
        MergeInto(*target, *exported);
        merged++;
        n++;
    }
    const int removed = RemoveUnmergedExports(entities);

    zkLib::Printf("Export Merge: %d added, %d merged, %d not merged, %d removed\n", added, merged, notMerged,
                  removed);
    return true;
}
