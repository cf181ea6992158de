#include "framework/filesystem/InstallCandidates.h"

namespace {

constexpr const char* USER_DATA_BELOW_HOME = ".local/share";

bool IsAbsoluteFolder(const char* path) {
    return path != nullptr && path[0] == '/';
}

}  // namespace

const char* const zkInstallCandidates::INSTALL_SUBFOLDERS[NUM_INSTALL_SUBFOLDERS] = {
    "Wexmoor Studios/Vesk", "Orvane Games/Vesk", "Quelvane/Vesk", "Games/Vesk", "Vesk",
};

const char* const zkInstallCandidates::SYSTEM_ROOTS[NUM_SYSTEM_ROOTS] = {
    "/usr/share/games",
    "/usr/local/games",
};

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

void zkInstallCandidates::Add(const char* path) {
    if (path == nullptr || path[0] == '\0') {
        return;
    }
    const zkStr normalised = Normalise(path);
    if (normalised.Length() == 0) {
        return;
    }
    for (int i = 0; i < folders.Num(); i++) {
        if (zkStr::ComparePath(folders[i], normalised) == 0) {
            return;
        }
    }
    folders.Append(normalised);
}

void zkInstallCandidates::AddUnderRoot(const char* root) {
    for (const char* subfolder : INSTALL_SUBFOLDERS) {
        zkStr path = root;
        path.AppendPath(subfolder);
        Add(path);
    }
}

void zkInstallCandidates::CollectDefaultFolders(const char* dataHome, const char* home) {
    folders.Clear();
    if (IsAbsoluteFolder(dataHome)) {
        AddUnderRoot(dataHome);
    } else if (IsAbsoluteFolder(home)) {
        zkStr userData = home;
        userData.AppendPath(USER_DATA_BELOW_HOME);
        AddUnderRoot(userData);
    }
    for (const char* root : SYSTEM_ROOTS) {
        AddUnderRoot(root);
    }
}
