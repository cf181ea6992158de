// "localizeMaps", "localizeGuiParmsTest" and "localizeMapsTest": the texts
// of map entities that the class-key table and the gui_parm keys name,
// localized into the language table or reported in comma-separated files.

#include <cstring>

#include "baselib/core/Exception.h"
#include "baselib/core/Lib.h"
#include "baselib/file/File.h"
#include "baselib/mapfile/MapFile.h"
#include "baselib/text/LangDict.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "framework/common/LanguageTable.h"
#include "framework/l10n/LocalizationTools.h"

zkCVar com_localizeMapFolder("com_localizeMapFolder", "", CVAR_SYSTEM,
                             "OS folder of the maps the localization tools read; empty: maps/game of the game folder");

namespace {

constexpr const char* MAP_EXTENSION = ".map";
constexpr const char* BACKUP_EXTENSION = ".bak_loc";
constexpr const char* DEFAULT_MAP_FOLDER = "maps/game";
constexpr const char* GUI_PARM_PREFIX = "gui_parm";
constexpr const char* LOCATION_CLASS = "info_location";
constexpr const char* LOCATION_KEY = "location";
constexpr const char* GUI_PARM_REPORT = "gui_parm_localize.csv";
constexpr const char* GUI_PARM_SKIPPED_REPORT = "gui_parm_nolocalize.csv";
constexpr const char* MAP_REPORT = "map_localize.csv";
constexpr const char* MAPS_USAGE = "Usage: localizeMaps <count | dictupdate | all> <map>\n";
constexpr const char* MAPS_MODE_USAGE = "Usage: localizeMaps <count | dictupdate | all>\n";

// Looks for the prefix anywhere in the value, not just at its start. Values that already carry an
// identifier are thereby left alone when the tools run again over a localized map.
bool HasIdentifier(const char* value) {
    return std::strstr(value, zkLangDict::ID_PREFIX) != nullptr;
}

// Only the prefix is compared, without regard to case, so "gui_parm1", "gui_parm12" and
// "GUI_PARM3" all match.
bool IsGuiParmKey(const char* key) {
    return zkStr::CompareNoCaseN(key, GUI_PARM_PREFIX, static_cast<int>(std::strlen(GUI_PARM_PREFIX))) == 0;
}

// Parses a map; a map that does not load or does not parse gives false.
bool ParseMap(zkMapFile& map, const char* name) {
    // The exception stops here so that one broken map does not end a walk over many.
    try {
        return map.Parse(name, false, false);
    } catch (const zkException&) {
        return false;
    }
}

// Offers the values the class-key table names for the entity: the class's
// own keys, then those of "all". Once an "info_location" entity has shown
// its location, the keys listed after "location" are passed over;
// emptyLocationCounts sets that mark even for an empty location.
template <class Visitor>
void VisitClassKeys(const zkMapEntity& entity, const zkMapLocalizeKeys& classKeys, bool emptyLocationCounts,
                    Visitor&& visit) {
    const zkStr className = entity.epairs.GetString("classname", "");
    if (const zkList<zkStr>* keys = classKeys.Find(className.c_str())) {
        bool locationSeen = false;
        for (int i = 0; i < keys->Num(); i++) {
            const char* key = (*keys)[i].c_str();
            // A copy, because the visitor may replace this very pair in the entity while it still
            // uses the value.
            const zkStr value = entity.epairs.GetString(key, "");
            const bool isLocation = std::strcmp(key, LOCATION_KEY) == 0;
            // Take the keys "a", "location", "b" on an "info_location" entity. With the location
            // "Hall", "a" and "location" are offered and "b" is not. With an empty location, "b"
            // is still offered when emptyLocationCounts is false and passed over when it is true.
            if (className == LOCATION_CLASS && isLocation && (emptyLocationCounts || value.Length() > 0)) {
                locationSeen = true;
            }
            // The mark may have been set just above for this same key, so the location needs its
            // own exception to be offered at all.
            if (value.Length() > 0 && !HasIdentifier(value.c_str()) && (!locationSeen || isLocation)) {
                visit(key, value.c_str());
            }
        }
    }
    // These keys ignore the location mark. A key listed both for the class and here is looked at
    // twice: LocalizeMap has replaced its value by then, so the identifier test drops it, while a
    // visitor that changes nothing gets it a second time.
    if (const zkList<zkStr>* keys = classKeys.Find(zkMapLocalizeKeys::ALL_CLASSES)) {
        for (int i = 0; i < keys->Num(); i++) {
            const char* key = (*keys)[i].c_str();
            const zkStr value = entity.epairs.GetString(key, "");
            if (value.Length() > 0 && !HasIdentifier(value.c_str())) {
                visit(key, value.c_str());
            }
        }
    }
}

// Written as bytes: the file's Printf would turn the "\n" into a second line end.
void WriteReportLine(zkFile* file, const char* value, const char* key, const char* mapPath) {
    // A report that could not be opened arrives as null. Its lines are dropped and the walk
    // continues, so the other report is still written.
    if (file == nullptr) {
        return;
    }
    zkStr line;
    // The columns are value, key and map, for example "Open,gui_parm1,maps/game/a.map".
    zkStr::FormatTo(line, "%s,%s,%s\r\n", value, key, mapPath);
    file->Write(line.c_str(), line.Length());
}

// A report file under the save path; null, with a warning, when it cannot be opened.
zkFile* OpenReport(const char* fileName) {
    zkFile* file = zkLib::fileSystem->OpenFileWrite(fileName, "fs_savepath");
    if (file == nullptr) {
        common->Warning("couldn't open %s", fileName);
    }
    return file;
}

// Accepts the null that OpenReport gives on failure, so callers need no test of their own.
void CloseReport(zkFile* file) {
    if (file != nullptr) {
        zkLib::fileSystem->CloseFile(file);
    }
}

// The map as it was, kept beside the rewritten one, and the map written
// back; both below the save folder, where the next read finds them first.
void WriteLocalizedMap(zkMapFile& map, const char* mapName) {
    // The extension is removed and added again so that a name typed with or without ".map" leads
    // to the same file: "maps/game/a" and "maps/game/a.map" both give "maps/game/a.map".
    zkStr mapPath = mapName;
    mapPath.RemoveExtension();
    mapPath += MAP_EXTENSION;
    void* original = nullptr;
    // The old text has to be read before map.Write below, since afterwards the same relative path
    // would find the localized map.
    const int length = zkLib::fileSystem->ReadFile(mapPath.c_str(), &original);
    // A length of zero still makes a backup, of an empty file. A negative length means that
    // nothing was read, so there is nothing to save or free, and the map is written without a
    // backup.
    if (length >= 0) {
        zkStr backupPath = mapPath;
        backupPath.RemoveExtension();
        backupPath += BACKUP_EXTENSION;
        zkLib::fileSystem->WriteFile(backupPath.c_str(), original, length, "fs_savepath");
        zkLib::fileSystem->FreeFile(original);
    }
    map.Write(mapPath.c_str(), MAP_EXTENSION, true);
}

// All three modes do the same work in memory, adding strings to the table and changing the parsed
// entities. They differ in what is kept: "count" keeps nothing, "dictupdate" saves the table, and
// "all" saves the table and the changed maps.
void LocalizeMaps_f(const zkCmdArgs& args) {
    if (args.Argc() < 2) {
        common->Printf("%s", MAPS_USAGE);
        return;
    }
    const char* mode = args.Argv(1);
    const bool countOnly = zkStr::CompareNoCase(mode, "count") == 0;
    const bool dictUpdate = zkStr::CompareNoCase(mode, "dictupdate") == 0;
    const bool writeMaps = zkStr::CompareNoCase(mode, "all") == 0;
    // An unknown mode is turned away before the table is loaded or a map is read.
    if (!countOnly && !dictUpdate && !writeMaps) {
        common->Printf("Invalid Command\n");
        common->Printf("%s", MAPS_MODE_USAGE);
        return;
    }
    zkLangDict table;
    const zkStr languageFile = LoadToolLanguageTable(table);
    // Stays on for the length of the run and is switched off after the last print, so an early
    // return added between the two must switch it off as well.
    common->SetScreenUpdateOnPrint(true);
    zkMapLocalizeKeys classKeys;
    LoadMapLocalizeKeys(classKeys);
    zkList<zkStr> exclusions;
    LoadGuiParmExclusions(exclusions);

    int count = 0;
    if (args.Argc() > 2) {
        // A map named on the command line goes straight to LocalizeMap; the map folder is not
        // searched.
        count += LocalizeMap(args.Argv(2), table, classKeys, exclusions, writeMaps);
    } else {
        zkList<zkStr> relativePaths;
        zkList<zkStr> osPaths;
        ListLocalizableMaps(relativePaths, osPaths);
        for (int i = 0; i < relativePaths.Num(); i++) {
            count += LocalizeMap(relativePaths[i].c_str(), table, classKeys, exclusions, writeMaps);
        }
    }
    common->Printf("Localize String Count: %d\n", count);
    common->SetScreenUpdateOnPrint(false);
    // Saved once after the last map, because the maps share one table. With "all", the identifiers
    // in the written maps need the entries stored here.
    if (dictUpdate || writeMaps) {
        table.Save(languageFile.c_str());
    }
}

// The test commands' walk: every localisable map that parses, announced
// first, handed over with its relative path.
template <class Visit>
void ForEachTestedMap(Visit&& visit) {
    zkList<zkStr> relativePaths;
    zkList<zkStr> osPaths;
    ListLocalizableMaps(relativePaths, osPaths);
    // Both lists are filled in step, so one index gives the OS path to print and the relative path
    // to parse.
    for (int i = 0; i < relativePaths.Num(); i++) {
        common->Printf("Testing Map '%s'\n", osPaths[i].c_str());
        zkMapFile map;
        if (ParseMap(map, relativePaths[i].c_str())) {
            visit(map, relativePaths[i].c_str());
        }
    }
}

// Sorts the gui_parm values of the maps into two reports using the same IsLocalizableText test
// that LocalizeMap applies. No language table is loaded and no map is changed, so it can be used
// to check the exclusions beforehand.
void LocalizeGuiParmsTest_f(const zkCmdArgs&) {
    common->SetScreenUpdateOnPrint(true);
    zkFile* localized = OpenReport(GUI_PARM_REPORT);
    zkFile* skipped = OpenReport(GUI_PARM_SKIPPED_REPORT);
    zkList<zkStr> exclusions;
    LoadGuiParmExclusions(exclusions);

    ForEachTestedMap([&](const zkMapFile& map, const char* mapPath) {
        for (int e = 0; e < map.GetNumEntities(); e++) {
            const zkDict& pairs = map.GetEntity(e)->epairs;
            for (int p = 0; p < pairs.GetNumPairs(); p++) {
                const zkDictPair* pair = pairs.GetPair(p);
                if (!IsGuiParmKey(pair->GetKey())) {
                    continue;
                }
                zkFile* report = IsLocalizableText(pair->GetValue(), exclusions) ? localized : skipped;
                WriteReportLine(report, pair->GetValue(), pair->GetKey(), mapPath);
            }
        }
    });
    CloseReport(localized);
    CloseReport(skipped);
    common->SetScreenUpdateOnPrint(false);
}

// Reports what the class-key table selects; gui_parm keys appear here only if that table lists
// them.
void LocalizeMapsTest_f(const zkCmdArgs&) {
    zkMapLocalizeKeys classKeys;
    LoadMapLocalizeKeys(classKeys);
    common->SetScreenUpdateOnPrint(true);
    zkFile* report = OpenReport(MAP_REPORT);

    ForEachTestedMap([&](const zkMapFile& map, const char* mapPath) {
        for (int e = 0; e < map.GetNumEntities(); e++) {
            // Passes true where LocalizeMap passes false, so an "info_location" entity with an
            // empty location lists fewer keys here than LocalizeMap would replace.
            VisitClassKeys(*map.GetEntity(e), classKeys, true, [&](const char* key, const char* value) {
                WriteReportLine(report, value, key, mapPath);
            });
        }
    });
    CloseReport(report);
    common->SetScreenUpdateOnPrint(false);
}

}  // namespace

// Appends to both lists without clearing them, one entry each per map found, so lists that start
// out empty keep matching indexes.
void ListLocalizableMaps(zkList<zkStr>& relativePaths, zkList<zkStr>& osPaths) {
    zkStr folder = com_localizeMapFolder.GetString();
    if (folder.Length() == 0) {
        folder = zkLib::fileSystem->RelativePathToOSPath(DEFAULT_MAP_FOLDER, "fs_basepath");
    }
    zkList<zkStr> found;
    ListFilesRecursive(folder.c_str(), MAP_EXTENSION, found);
    for (int i = 0; i < found.Num(); i++) {
        osPaths.Append(found[i]);
        relativePaths.Append(zkStr(zkLib::fileSystem->OSPathToRelativePath(found[i].c_str())));
    }
}

// Returns how many values were replaced, or 0 for a map that does not parse. It counts places, not
// distinct strings: the same text on three entities adds 3. The table and the entities are changed
// even when writeMap is false.
int LocalizeMap(const char* mapName, zkLangDict& table, const zkMapLocalizeKeys& classKeys,
                const zkList<zkStr>& exclusions, bool writeMap) {
    common->Printf("Localizing Map '%s'\n", mapName);
    int count = 0;
    zkMapFile map;
    if (ParseMap(map, mapName)) {
        for (int e = 0; e < map.GetNumEntities(); e++) {
            zkMapEntity* entity = map.GetEntity(e);
            const auto localize = [&](const char* key, const char* value) {
                // Key and identifier are copied first, since the key can point into the dictionary
                // that Set is about to change.
                const zkStr keyName = key;
                const zkStr id = table.AddString(value);
                entity->epairs.Set(keyName.c_str(), id.c_str());
                count++;
            };
            VisitClassKeys(*entity, classKeys, false, localize);
            for (int p = 0; p < entity->epairs.GetNumPairs(); p++) {
                const zkDictPair* pair = entity->epairs.GetPair(p);
                if (IsGuiParmKey(pair->GetKey()) && IsLocalizableText(pair->GetValue(), exclusions)) {
                    // The value is copied for the same reason: it belongs to the pair being
                    // replaced.
                    localize(pair->GetKey(), zkStr(pair->GetValue()).c_str());
                }
            }
        }
        // A map in which nothing was replaced is neither rewritten nor backed up.
        if (writeMap && count > 0) {
            WriteLocalizedMap(map, mapName);
        }
    }
    common->Printf("Count: %d\n", count);
    return count;
}

// These two commands can change GUIs, maps and the language table, and they carry the cheat flag.
// The test commands below write only reports and go without it.
void RegisterLocalizeToolCommands() {
    cmdSystem->AddCommand("localizeGuis", LocalizeGuis_f, CMD_FL_SYSTEM | CMD_FL_CHEAT, "localize guis");
    cmdSystem->AddCommand("localizeMaps", LocalizeMaps_f, CMD_FL_SYSTEM | CMD_FL_CHEAT, "localize maps");
}

void RegisterLocalizeTestCommands() {
    cmdSystem->AddCommand("localizeGuiParmsTest", LocalizeGuiParmsTest_f, CMD_FL_SYSTEM,
                          "Create test files that show gui parms localized and ignored.");
    cmdSystem->AddCommand("localizeMapsTest", LocalizeMapsTest_f, CMD_FL_SYSTEM,
                          "Create test files that shows which strings will be localized.");
}

void RegisterLocalizationCommands() {
    RegisterLocalizeToolCommands();
    RegisterLocalizeTestCommands();
}
