// The file-system console commands: path, dir, dirtree, touchFile and
// touchFileList. They act on the file system that registered them.

#include "baselib/parse/Parser.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/filesystem/FileSystemLocal.h"

// Console callbacks are plain functions without an object, so they find the file system through
// this pointer. It is set by AddCommands, and the commands use it without a null check.
zkFileSystemLocal* zkFileSystemLocal::commandTarget = nullptr;

namespace {

// RemoveCommands works from this table, so a command added in AddCommands needs its name here too.
constexpr const char* COMMAND_NAMES[] = {"path", "dir", "dirtree", "touchFile", "touchFileList"};

// Touch lists are token lists: no errors stop them, adjacent strings stay
// apart unless joined with a backslash.
constexpr int TOUCH_LIST_PARSER_FLAGS = LexFlag_NoErrors | LexFlag_NoStringConcat | LexFlag_AllowMultiCharLiterals |
                                       LexFlag_AllowBackslashStringConcat;

// Opening is the whole effect: it applies the copy-files rule to a file found in a folder and
// marks a pack that supplies the file as referenced. A file that is not found is passed over
// silently.
void TouchFile(zkFileSystemLocal& fileSystem, const char* relativePath) {
    zkFile* file = fileSystem.OpenFileRead(relativePath, FSFLAG_SEARCH_DIRS | FSFLAG_SEARCH_PAKS, nullptr, true);
    if (file != nullptr) {
        fileSystem.CloseFile(file);
    }
}

// dir and dirtree: the folder with '/' separators and no trailing '/'.
void ListFolder(const zkCmdArgs& args, bool tree) {
    if (args.Argc() < 2 || args.Argc() > 3) {
        common->Printf(tree ? "usage: dirtree <directory> [extension]\n" : "usage: dir <directory> [extension]\n");
        return;
    }
    zkStr folder = args.Argv(1);
    folder.ToForwardSlashes();
    folder.TrimTrailingChar('/');
    const zkStr extension = args.Argc() == 3 ? args.Argv(2) : "";
    // This is a warning and no more; the listing goes on with the extension as typed.
    if (args.Argc() == 3 && extension[0] != '.') {
        common->Warning("extension should have a leading dot");
    }
    common->Printf(tree ? "Listing of %s/*%s /s\n" : "Listing of %s/*%s\n", folder.c_str(), extension.c_str());
    common->Printf("---------------\n");
    zkFileSystemLocal& fileSystem = *zkFileSystemLocal::commandTarget;
    zkFileList* names = tree ? fileSystem.ListFilesTree(folder, extension, false)
                             : fileSystem.ListFiles(folder, extension, false, false);
    for (int i = 0; i < names->GetNumFiles(); i++) {
        common->Printf("%s\n", names->GetFile(i));
    }
    common->Printf("%d files\n", names->GetNumFiles());
    // The list belongs to the caller of ListFiles and ListFilesTree and goes back through the file
    // system that made it.
    fileSystem.FreeFileList(names);
}

void Cmd_Path(const zkCmdArgs&) {
    zkFileSystemLocal::commandTarget->PrintSearchPaths();
}

void Cmd_Dir(const zkCmdArgs& args) {
    ListFolder(args, false);
}

void Cmd_DirTree(const zkCmdArgs& args) {
    ListFolder(args, true);
}

void Cmd_TouchFile(const zkCmdArgs& args) {
    if (args.Argc() != 2) {
        common->Printf("Usage: touchFile <file>\n");
        return;
    }
    TouchFile(*zkFileSystemLocal::commandTarget, args.Argv(1));
}

// Reads the list file whole and touches each token in it as a path. The buffer comes from
// ReadFile, so each way out after a successful read has to pass through FreeFile, which also keeps
// the count of files in memory right.
void Cmd_TouchFileList(const zkCmdArgs& args) {
    if (args.Argc() != 2) {
        common->Printf("Usage: touchFileList <filename>\n");
        return;
    }
    zkFileSystemLocal& fileSystem = *zkFileSystemLocal::commandTarget;
    void* buffer = nullptr;
    const int length = fileSystem.ReadFile(args.Argv(1), &buffer);
    // ReadFile leaves the buffer null when it fails, so there is nothing to free here.
    if (buffer == nullptr) {
        return;
    }
    // An empty file comes with a buffer too; it is given back like any other.
    if (length == 0) {
        fileSystem.FreeFile(buffer);
        return;
    }
    zkParser parser(static_cast<const char*>(buffer), length, args.Argv(1), TOUCH_LIST_PARSER_FLAGS);
    zkToken token;
    while (parser.ReadToken(&token) != 0) {
        common->Printf("%s\n", token.text.c_str());
        // Touching a long list can take a while, so the screen is refreshed before each file.
        fileSystem.UpdateScreen();
        TouchFile(fileSystem, token.text);
    }
    // The parser was given a pointer to this buffer, so it is freed after the last token was read.
    fileSystem.FreeFile(buffer);
}

void CompleteDirArgs(const zkCmdArgs& args, argCompletionCallback_t callback) {
    cmdSystem->CompleteFileNameArgs(args, callback, "/", true, "", nullptr);
}

}  // namespace

// Registering from a second file system redirects the commands to it, since there is one target
// pointer.
void zkFileSystemLocal::AddCommands() {
    commandTarget = this;
    cmdSystem->AddCommand("dir", Cmd_Dir, CMD_FL_SYSTEM, "lists a folder", CompleteDirArgs);
    cmdSystem->AddCommand("dirtree", Cmd_DirTree, CMD_FL_SYSTEM, "lists a folder with subfolders");
    cmdSystem->AddCommand("path", Cmd_Path, CMD_FL_SYSTEM, "lists search paths");
    cmdSystem->AddCommand("touchFile", Cmd_TouchFile, CMD_FL_SYSTEM, "touches a file");
    cmdSystem->AddCommand("touchFileList", Cmd_TouchFileList, CMD_FL_SYSTEM, "touches a list of files");
}

void zkFileSystemLocal::RemoveCommands() {
    for (const char* name : COMMAND_NAMES) {
        cmdSystem->RemoveCommand(name);
    }
    // Another file system may have registered since; its pointer is left alone.
    if (commandTarget == this) {
        commandTarget = nullptr;
    }
}

// The hooks are optional; without them this does nothing.
void zkFileSystemLocal::UpdateScreen() {
    if (hooks != nullptr) {
        hooks->UpdateScreen();
    }
}
