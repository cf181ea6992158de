/*
 * Turns what installers recorded and the usual folder names into a list of distinct folders that
 * may hold the game, without looking at the disk. Raw registry text goes through
 * AddCandidateFromValue, which cuts it down to a folder, while joined default paths go straight to
 * AddInstallCandidate, where both routes meet for the duplicate check. Discovery takes the first
 * listed folder that holds the data, so the order of the tables and loops is the order of
 * preference. Collecting from the registry adds to the list; collecting the default folders
 * empties it first.
 */
#include "framework/filesystem/InstallCandidates.h"

#include <string>

#include "framework/filesystem/InstallRegistry.h"
#include "sys/files/Paths.h"

namespace {

constexpr const char* PROGRAM_EXTENSION = ".exe";
constexpr int MIN_PROGRAM_PATH = 5;         // one character and ".exe"
constexpr const char* BASE_SUFFIX = "/base";
constexpr int MIN_BASE_PATH = 6;            // one character and "/base"
constexpr int MAX_COMMAND_LINE_PATH = 4095;
// Kept in lower case because ScanUninstallKeys lowers the display name before searching it for
// this text.
constexpr const char* INSTALLED_NAME = "vesk";

constexpr const char* PUBLISHER_KEYS[] = {
    "SOFTWARE\\Wexmoor Studios\\Vesk",
    "SOFTWARE\\Orvane Games\\Vesk",
    "SOFTWARE\\Quelvane\\Vesk",
    "SOFTWARE\\WOW6432Node\\Wexmoor Studios\\Vesk",
    "SOFTWARE\\WOW6432Node\\Orvane Games\\Vesk",
    "SOFTWARE\\WOW6432Node\\Quelvane\\Vesk",
};
// Null stands for the key's default value.
constexpr const char* PUBLISHER_VALUES[] = {"InstallPath", "InstallDir", "InstallLocation", "Path", nullptr};
constexpr const char* PROGRAM_PATH_KEYS[] = {
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\vesk.exe",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\VESK.EXE",
    "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\vesk.exe",
    "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\VESK.EXE",
};
constexpr const char* PROGRAM_PATH_VALUES[] = {nullptr, "Path"};
constexpr const char* UNINSTALL_KEYS[] = {
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
    "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
};
constexpr zkRegistryRoot REGISTRY_ROOTS[] = {REGISTRY_CURRENT_USER, REGISTRY_LOCAL_MACHINE};

// minimumLength must be at least the suffix's length, or the pointer would start before the text.
// Callers pass one more than that, so a bare ".exe" or "/base" with nothing in front does not
// match.
bool EndsWithNoCase(const zkStr& text, const char* suffix, int minimumLength) {
    const int suffixLength = static_cast<int>(std::char_traits<char>::length(suffix));
    return text.Length() >= minimumLength && zkStr::CompareNoCase(text.c_str() + text.Length() - suffixLength,
                                                                   suffix) == 0;
}

void RemoveTrailingSeparators(zkStr& text) {
    while (text.Length() > 0 && text[text.Length() - 1] == '/') {
        text = text.Left(text.Length() - 1);
    }
}

// An icon reference (a program path, a comma and an icon index) becomes
// the program path, and a program path becomes its folder.
void ReduceProgramPath(zkStr& text) {
    // "C:/Games/Vesk/vesk.exe,0" is cut at the comma and then reduced to its folder. The ".exe"
    // test on the part before the comma leaves "C:/A,B/vesk.exe" whole, because "C:/A" is no
    // program path.
    const int comma = zkStr::FindChar(text, ',', 1);
    if (comma >= 1) {
        const zkStr beforeComma = text.Left(comma);
        if (EndsWithNoCase(beforeComma, PROGRAM_EXTENSION, MIN_PROGRAM_PATH)) {
            text = beforeComma;
        }
    }
    if (EndsWithNoCase(text, PROGRAM_EXTENSION, MIN_PROGRAM_PATH)) {
        zkStr folder;
        text.GetFilePath(folder);
        text = folder;
    }
}

bool IsAbsoluteFolder(const char* path) {
    return path != nullptr && path[0] == '/';
}

}  // namespace

// The loop in AddCandidatesUnderRoot runs over the declared size. A table with fewer entries than
// NUM_INSTALL_SUBFOLDERS would still compile and end in null pointers, so change the constant
// together with the list.
const char* const zkInstallCandidates::INSTALL_SUBFOLDERS[NUM_INSTALL_SUBFOLDERS] = {
    "Wexmoor Studios/Vesk", "Orvane Games/Vesk", "Quelvane/Vesk", "Games/Vesk", "Vesk",
};

const char* const zkInstallCandidates::SYSTEM_ROOTS[NUM_SYSTEM_ROOTS] = {
    "/usr/share/games",
    "/usr/local/games",
};

// In a run of backslashes all but the last are skipped and the last becomes '/'. The path must not
// be null. One made of separators alone comes out empty, which callers have to expect.
zkStr zkInstallCandidates::Normalise(const char* path) {
    zkStr out;
    for (const char* c = path; *c != '\0'; c++) {
        if (*c == '\\' && c[1] == '\\') {
            continue;  // a doubled backslash counts once
        }
        out += *c == '\\' ? '/' : *c;
    }
    while (out.Length() > 0 && out[out.Length() - 1] == '/') {
        out = out.Left(out.Length() - 1);
    }
    return out;
}

void zkInstallCandidates::AddInstallCandidate(const char* path) {
    if (path == nullptr || path[0] == '\0') {
        return;
    }
    const zkStr normalised = Normalise(path);
    // Tested again because a path such as "/" is not empty before normalising but is afterwards.
    if (normalised.Length() == 0) {
        return;
    }
    // The earlier entry stays and the later one is dropped, so a folder found twice keeps its
    // better place in the order.
    for (int i = 0; i < folders.Num(); i++) {
        if (zkStr::ComparePath(folders[i], normalised) == 0) {
            return;
        }
    }
    folders.Append(normalised);
}

void zkInstallCandidates::AddCandidateFromValue(const char* value) {
    if (value == nullptr || value[0] == '\0') {
        return;
    }
    zkStr text = value;
    text.RemoveQuotes();
    text = Normalise(text);
    ReduceProgramPath(text);
    RemoveTrailingSeparators(text);
    // FolderHasBaseGameFiles appends the base game folder to each candidate itself, so the list
    // has to hold the folder above it.
    if (EndsWithNoCase(text, BASE_SUFFIX, MIN_BASE_PATH)) {
        text = text.Left(text.Length() - static_cast<int>(std::char_traits<char>::length(BASE_SUFFIX)));
        RemoveTrailingSeparators(text);
    }
    AddInstallCandidate(text);
}

bool zkInstallCandidates::FolderFromCommandLine(const char* commandLine, zkStr& out) {
    out = "";
    const char* start = commandLine;
    while (*start == ' ' || *start == '\t' || *start == '\r' || *start == '\n') {
        start++;
    }
    const char* end = start;
    if (*start == '"') {
        start++;
        end = start;
        // Spaces belong to a quoted path, so only the closing quote ends it; without one, the rest
        // of the line is taken.
        while (*end != '\0' && *end != '"') {
            end++;
        }
    } else {
        while (*end != '\0' && *end != ' ' && *end != '\t' && *end != '\r' && *end != '\n') {
            end++;
        }
    }
    const int length = static_cast<int>(end - start) < MAX_COMMAND_LINE_PATH ? static_cast<int>(end - start)
                                                                             : MAX_COMMAND_LINE_PATH;
    // The word is a range inside the command line with no terminator of its own, so it is copied
    // before Normalise reads it up to a null.
    zkStr text = Normalise(std::string(start, static_cast<size_t>(length)).c_str());
    ReduceProgramPath(text);
    RemoveTrailingSeparators(text);
    out = text;
    return out.Length() > 0;
}

void zkInstallCandidates::ScanUninstallKeys(zkInstallRegistry& registry, zkRegistryRoot registryRoot,
                                            const char* uninstallKey) {
    zkList<zkStr> entries;
    registry.ListSubKeys(registryRoot, uninstallKey, entries);
    for (int i = 0; i < entries.Num(); i++) {
        zkStr entryKey = uninstallKey;
        entryKey += "\\";
        entryKey += entries[i];
        zkStr displayName;
        // An entry without a display name cannot be matched to the game and is passed over.
        if (!registry.ReadRegistryString(registryRoot, entryKey, "DisplayName", displayName)) {
            continue;
        }
        displayName.ToLower();
        if (zkStr::FindText(displayName, INSTALLED_NAME, true, 0) < 0) {
            continue;
        }
        zkStr value;
        // Both values name a folder or a program directly, so they need no command line parsing.
        // DisplayIcon may carry an icon index, which AddCandidateFromValue cuts off.
        for (const char* name : {"InstallLocation", "DisplayIcon"}) {
            if (registry.ReadRegistryString(registryRoot, entryKey, name, value)) {
                AddCandidateFromValue(value);
            }
        }
        zkStr folder;
        // The second test runs only after a successful read, so a value left from the loop above
        // is not parsed here.
        if (registry.ReadRegistryString(registryRoot, entryKey, "UninstallString", value) &&
            FolderFromCommandLine(value, folder)) {
            AddCandidateFromValue(folder);
        }
    }
}

void zkInstallCandidates::CollectRegistryCandidates(zkInstallRegistry& registry) {
    // Everything recorded for the current user is listed before anything recorded for the machine.
    for (const zkRegistryRoot root : REGISTRY_ROOTS) {
        zkStr value;
        for (const char* key : PUBLISHER_KEYS) {
            for (const char* name : PUBLISHER_VALUES) {
                if (registry.ReadRegistryString(root, key, name, value)) {
                    AddCandidateFromValue(value);
                }
            }
        }
        for (const char* key : PROGRAM_PATH_KEYS) {
            for (const char* name : PROGRAM_PATH_VALUES) {
                if (registry.ReadRegistryString(root, key, name, value)) {
                    AddCandidateFromValue(value);
                }
            }
        }
        for (const char* key : UNINSTALL_KEYS) {
            ScanUninstallKeys(registry, root, key);
        }
    }
}

void zkInstallCandidates::AddCandidatesUnderRoot(const char* root) {
    for (const char* subfolder : INSTALL_SUBFOLDERS) {
        zkStr path = root;
        path.AppendPath(subfolder);
        AddInstallCandidate(path);
    }
}

void zkInstallCandidates::CollectDefaultFolderCandidates(const char* dataHome, const char* home) {
    // DiscoverBasePath calls this on the list whose registry folders have just failed; clearing it
    // keeps them from being probed a second time.
    folders.Clear();
    // The home folder is used only when dataHome is null, empty or relative. With neither usable,
    // just the system roots remain; with one, three roots times five sub-folders give at most 15
    // candidates.
    if (IsAbsoluteFolder(dataHome)) {
        AddCandidatesUnderRoot(dataHome);
    } else if (IsAbsoluteFolder(home)) {
        zkStr userData = home;
        userData.AppendPath(SYS_HOME_DATA_FOLDER);
        AddCandidatesUnderRoot(userData);
    }
    for (const char* root : SYSTEM_ROOTS) {
        AddCandidatesUnderRoot(root);
    }
}
