#ifndef FRAMEWORK_L10N_LOCALIZATIONTOOLS_H
#define FRAMEWORK_L10N_LOCALIZATIONTOOLS_H

// The translators' tools: console commands that move the texts of GUIs and
// maps into the English language table. Each text is replaced by a "#str_"
// identifier the table maps back to it; the table, the rewritten GUI files
// and the rewritten maps are written, or (the test commands) only reports of
// what would be replaced. Everything is built, used and freed inside one
// command; only the files written remain.
//
// The maps are every ".map" file below one OS folder, named by
// "com_localizeMapFolder"; empty means the "maps/game" folder of the game
// folder under "fs_basepath". Every output is a relative path written
// through the file system, which refuses paths that leave its folders.

#include "baselib/containers/HashIndex.h"
#include "baselib/containers/List.h"
#include "baselib/text/Str.h"
#include "framework/CVar.h"

class zkLangDict;

extern zkCVar com_localizeMapFolder;

// Entity class name -> the keys whose values are localized; a later block
// for a class replaces the earlier one. The class "all" applies to every entity.
class zkMapLocalizeKeys {
public:
    static constexpr const char* ALL_CLASSES = "all";

    void Set(const char* className, const zkList<zkStr>& keys);
    // The keys of the class (exact name), or null.
    const zkList<zkStr>* Find(const char* className) const;
    int Num() const { return classes.Num(); }

private:
    struct Entry {
        zkStr className;
        zkList<zkStr> keys;
    };
    zkList<Entry> classes;
    zkHashIndex index;
};

// Every token of "guiparm_exclude.cfg"; a missing file gives none.
void LoadGuiParmExclusions(zkList<zkStr>& exclusions);
// The blocks of "map_localize.cfg"; a missing file gives an empty table.
void LoadMapLocalizeKeys(zkMapLocalizeKeys& table);
// The English table named by "com_product_lang_ext", or an empty one whose
// identifiers start at that number x 100000. Returns the file name.
zkStr LoadToolLanguageTable(zkLangDict& table);

// Rewrites one GUI file under the save path with its texts replaced by identifiers.
void LocalizeGui(const char* relativePath, zkLangDict& table);
// Localizes one map's texts and returns how many; with writeMap a map in
// which something changed is backed up (".bak_loc") and written back.
int LocalizeMap(const char* mapName, zkLangDict& table, const zkMapLocalizeKeys& classKeys,
                const zkList<zkStr>& exclusions, bool writeMap);
// The maps of the map folder as relative paths, and their OS paths.
void ListLocalizableMaps(zkList<zkStr>& relativePaths, zkList<zkStr>& osPaths);

class zkCmdArgs;
void LocalizeGuis_f(const zkCmdArgs& args);
// "localizeGuis", "localizeMaps", "localizeGuiParmsTest", "localizeMapsTest".
void RegisterLocalizationCommands();
// The same in two parts, for a caller that registers other commands between
// them: "localizeGuis" and "localizeMaps", then the two test commands.
void RegisterLocalizeToolCommands();
void RegisterLocalizeTestCommands();

#endif
