// Install discovery and the required base packs: where the retail data is
// installed, and whether a complete, unmodified retail layout is mounted.

#include <cstdlib>

#include "framework/Common.h"
#include "framework/filesystem/FileSystemLocal.h"
#include "framework/filesystem/InstallCandidates.h"
#include "framework/files/RegularFile.h"
#include "sys/files/Paths.h"

namespace {

// The separators on both sides make this match a whole folder name: "/opt/vesk/base/" holds it,
// "/opt/vesk/database/" does not. It is searched for in a lowered path, so it must stay in lower
// case.
constexpr const char* BASE_FOLDER_COMPONENT = "/base/";

// The text after the last separator of an OS path.
zkStr FileNameOf(const char* osPath) {
    zkStr name = osPath;
    name.ToForwardSlashes();
    name.RemovePath();
    return name;
}

// Adds to the message and does not replace it; names must hold at least count entries.
void AppendPackNames(zkStr& message, const char* heading, const char* const* names, int count) {
    message += heading;
    for (int i = 0; i < count; i++) {
        zkStr line;
        zkStr::FormatTo(line, "  - %s\n", names[i]);
        message += line;
    }
}

}  // namespace

bool zkFileSystemLocal::FolderHasBaseGameFiles(const char* folder) {
    if (folder == nullptr || folder[0] == '\0') {
        return false;
    }
    zkStr baseFolder = folder;
    baseFolder.AppendPath(zkFileSystem::BASE_GAME_DIR);
    // One probe pack is enough to accept a folder. Whether the set is complete and unaltered is
    // checked by ValidateOfficialBasePacks on the mounted packs.
    for (const char* probe : zkOfficialPackTable::PROBE_PACKS) {
        zkStr path = baseFolder;
        path.AppendPath(probe);
        FILE* file = OpenRegularFile(path, "rb");
        if (file != nullptr) {
            std::fclose(file);
            return true;
        }
    }
    return false;
}

// Leaves out untouched when no candidate fits.
bool zkFileSystemLocal::FirstHoldingBaseGameFiles(const zkInstallCandidates& candidates, zkStr& out) {
    for (int i = 0; i < candidates.Num(); i++) {
        if (FolderHasBaseGameFiles(candidates[i])) {
            out = candidates[i];
            return true;
        }
    }
    return false;
}

// The working folder wins over installed copies, and the default folders are probed only when the
// registry gave nothing usable. On false, out keeps its earlier value. installRegistry is
// dereferenced without a test, so it must be set before this runs.
bool zkFileSystemLocal::DiscoverBasePath(zkStr& out) {
    const zkStr workingFolder = Sys_CurrentDirectory();
    if (FolderHasBaseGameFiles(workingFolder)) {
        out = workingFolder;
        return true;
    }
    zkInstallCandidates candidates;
    candidates.CollectRegistryCandidates(*installRegistry);
    if (FirstHoldingBaseGameFiles(candidates, out)) {
        return true;
    }
    // Either variable may be unset; the null that getenv then returns is accepted and counts as no
    // folder.
    candidates.CollectDefaultFolderCandidates(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    return FirstHoldingBaseGameFiles(candidates, out);
}

// The checksum file is looked for beside the program, not in the install folder or the search
// path. Packs whose checksum is still unknown afterwards are checked for presence alone.
void zkFileSystemLocal::LoadOfficialPackChecksums() {
    zkStr path = Sys_ExecutablePath();
    path.RemoveFileName();
    path.AppendPath(zkOfficialPackTable::CHECKSUM_FILE_NAME);
    officialPacks.LoadExpectedChecksums(path);
}

// Returns the first match in search path order, as the search path's own pack and not a copy. The
// folder test keeps a pack of the same name in another game folder from passing as the official
// one.
zkPack* zkFileSystemLocal::FindOfficialBasePack(const char* fileName) const {
    for (const zkSearchEntry* entry = searchPaths; entry != nullptr; entry = entry->next) {
        if (entry->pack == nullptr) {
            continue;
        }
        zkStr path = entry->pack->osPath;
        path.ToForwardSlashes();
        path.ToLower();
        if (zkStr::FindText(path, BASE_FOLDER_COMPONENT, true, 0) >= 0 &&
            zkStr::CompareNoCase(FileNameOf(entry->pack->osPath), fileName) == 0) {
            return entry->pack;
        }
    }
    return nullptr;
}

bool zkFileSystemLocal::ValidateOfficialBasePacks(zkStr& message) {
    message = "";
    // These counts decide which layout is judged, since an install is expected to hold one of the
    // two and not both.
    int classicFound = 0;
    int consolidatedFound = 0;
    for (const char* name : zkOfficialPackTable::CLASSIC_PACKS) {
        classicFound += FindOfficialBasePack(name) != nullptr ? 1 : 0;
    }
    for (const char* name : zkOfficialPackTable::CONSOLIDATED_PACKS) {
        consolidatedFound += FindOfficialBasePack(name) != nullptr ? 1 : 0;
    }
    if (classicFound == 0 && consolidatedFound == 0) {
        message += "no known official Vesk base pack layout detected\n";
        AppendPackNames(message, "expected either classic retail packs:\n", zkOfficialPackTable::CLASSIC_PACKS,
                        zkOfficialPackTable::NUM_CLASSIC_PACKS);
        AppendPackNames(message, "or consolidated retail packs:\n", zkOfficialPackTable::CONSOLIDATED_PACKS,
                        zkOfficialPackTable::NUM_CONSOLIDATED_PACKS);
        return false;
    }
    // A tie checks the classic layout.
    const bool consolidated = consolidatedFound > classicFound;
    // With two classic and three consolidated packs present, the consolidated list is checked and
    // the classic packs are ignored.
    const char* const* layout = consolidated ? zkOfficialPackTable::CONSOLIDATED_PACKS
                                             : zkOfficialPackTable::CLASSIC_PACKS;
    const int layoutCount = consolidated ? zkOfficialPackTable::NUM_CONSOLIDATED_PACKS
                                         : zkOfficialPackTable::NUM_CLASSIC_PACKS;
    // The loop goes on after a failure, so the message names every missing or differing pack of
    // the layout at once.
    for (int i = 0; i < layoutCount; i++) {
        const zkOfficialPackRecord* record = officialPacks.FindOfficialPackRecord(layout[i]);
        const bool hasExpected = record != nullptr && record->carriesChecksum && record->checksumKnown;
        // The 0 only fills the variable; each use of expected below is guarded by hasExpected.
        const uint32_t expected = hasExpected ? record->expectedChecksum : 0;
        const zkPack* pack = FindOfficialBasePack(layout[i]);
        zkStr line;
        if (pack == nullptr) {
            if (hasExpected) {
                zkStr::FormatTo(line, "missing %s (expected 0x%08x)\n", layout[i], expected);
            } else {
                zkStr::FormatTo(line, "missing %s\n", layout[i]);
            }
        } else if (hasExpected && static_cast<uint32_t>(pack->checksum) != expected) {
            // The casts put both checksums in the same unsigned form, so a stored -1 compares and
            // prints as 0xffffffff.
            zkStr::FormatTo(line, "checksum mismatch for %s (expected 0x%08x, got 0x%08x from %s)\n", layout[i],
                            expected, static_cast<uint32_t>(pack->checksum), pack->osPath.c_str());
        } else if (record != nullptr && record->carriesChecksum && !record->checksumKnown) {
            // Goes to the developer output and not into line, so an unknown checksum does not fail
            // the check.
            common->DeveloperPrintf("no expected checksum known for %s: only its presence is checked\n", layout[i]);
        }
        message += line;
    }
    // Each failure adds text, so an empty message is the sign of success.
    return message.Length() == 0;
}
