#include "framework/CmdSystemLocal.h"

#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "baselib/core/Lib.h"
#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/FileList.h"
#include "framework/FileSystem.h"
#include "framework/SessionState.h"

zkCmdSystemLocal cmdSystemLocal;
zkCmdSystem* cmdSystem = &cmdSystemLocal;

zkCmdSystemLocal* zkCmdSystemLocal::commandTarget = nullptr;

namespace {

// The line that stands for a queued argument set. Its first byte is 0, which
// no text written to the buffer can hold (texts end at their first 0 byte).
constexpr char TOKENIZED_MARKER[] = "\0execTokenized\n";
constexpr int TOKENIZED_MARKER_LENGTH = sizeof(TOKENIZED_MARKER) - 1;
constexpr int TOKENIZED_MARKER_LINE_LENGTH = TOKENIZED_MARKER_LENGTH - 1;
static_assert(TOKENIZED_MARKER_LENGTH == 15);
// The marker behind a line break, for a buffer whose last line is not ended.
constexpr char TOKENIZED_MARKER_ON_NEW_LINE[] = "\n\0execTokenized\n";
static_assert(sizeof(TOKENIZED_MARKER_ON_NEW_LINE) == TOKENIZED_MARKER_LENGTH + 2);

constexpr const char* COMPLETION_KEY_NONE = "*";
constexpr const char* EXEC_DEFAULT_EXTENSION = ".cfg";
constexpr const char* RELOAD_COMMAND = "reloadEngine\n";

// Flags of the built-in commands.
constexpr int BUILT_IN_FLAGS = CMD_FL_SYSTEM;

// The words after the command joined and stripped of every blank.
zkStr ListFilter(const zkCmdArgs& args) {
    zkStr filter = args.Args(1, -1);
    filter.ReplaceAll(" ", "");
    return filter;
}

}  // namespace

zkCmdSystemLocal::zkCmdSystemLocal() {
    textBuffer[0] = '\0';
}

zkCmdSystemLocal::~zkCmdSystemLocal() {
    FreeCommands();
    if (commandTarget == this) {
        commandTarget = nullptr;
    }
}

void zkCmdSystemLocal::Init() {
    commandTarget = this;
    AddCommand("listCmds", List_f, BUILT_IN_FLAGS, "lists commands");
    AddCommand("listSystemCmds", SystemList_f, BUILT_IN_FLAGS, "lists system commands");
    AddCommand("listRendererCmds", RendererList_f, BUILT_IN_FLAGS, "lists renderer commands");
    AddCommand("listSoundCmds", SoundList_f, BUILT_IN_FLAGS, "lists sound commands");
    AddCommand("listGameCmds", GameList_f, BUILT_IN_FLAGS, "lists game commands");
    AddCommand("listToolCmds", ToolList_f, BUILT_IN_FLAGS, "lists tool commands");
    AddCommand("exec", Exec_f, BUILT_IN_FLAGS, "executes a config file", ExecCompletion);
    AddCommand("vstr", Vstr_f, BUILT_IN_FLAGS, "inserts the current value of a cvar as command text");
    AddCommand("echo", Echo_f, BUILT_IN_FLAGS, "prints text");
    AddCommand("parse", Parse_f, BUILT_IN_FLAGS, "prints tokenized string");
    AddCommand("wait", Wait_f, BUILT_IN_FLAGS, "delays remaining buffered commands one or more frames");
    completionKey = COMPLETION_KEY_NONE;
    DropWaitingText();
}

void zkCmdSystemLocal::Shutdown() {
    FreeCommands();
    completionKey.ReleaseBuffer();
    completionCandidates.Clear();
    tokenizedQueue.Clear();
    tokenizedHead = 0;
    reloadArgs.Clear();
}

void zkCmdSystemLocal::FreeCommands() {
    while (commands != nullptr) {
        zkCommandDef* next = commands->next;
        delete commands;
        commands = next;
    }
}

void zkCmdSystemLocal::AddCommand(const char* name, cmdFunction_t function, int flags, const char* description,
                                  argCompletion_t completion) {
    for (const zkCommandDef* cmd = commands; cmd != nullptr; cmd = cmd->next) {
        if (zkStr::Compare(cmd->name, name) == 0) {
            if (cmd->function != function) {
                common->Printf("zkCmdSystemLocal::AddCommand: %s already defined\n", name);
            }
            return;
        }
    }
    commands = new zkCommandDef{commands, name, function, completion, flags, description};
}

void zkCmdSystemLocal::RemoveCommand(const char* name) {
    for (zkCommandDef** link = &commands; *link != nullptr; link = &(*link)->next) {
        if (zkStr::Compare((*link)->name, name) == 0) {
            zkCommandDef* removed = *link;
            *link = removed->next;
            delete removed;
            return;
        }
    }
}

void zkCmdSystemLocal::RemoveFlaggedCommands(int flags) {
    for (zkCommandDef** link = &commands; *link != nullptr;) {
        if (((*link)->flags & flags) != 0) {
            zkCommandDef* removed = *link;
            *link = removed->next;
            delete removed;
        } else {
            link = &(*link)->next;
        }
    }
}

void zkCmdSystemLocal::EnumerateCommandNames(argCompletionCallback_t callback) {
    for (const zkCommandDef* cmd = commands; cmd != nullptr; cmd = cmd->next) {
        callback(cmd->name);
    }
}

void zkCmdSystemLocal::CompleteCommandArgs(const char* text, argCompletionCallback_t callback) {
    zkCmdArgs args;
    args.TokenizeString(text, false);
    for (const zkCommandDef* cmd = commands; cmd != nullptr; cmd = cmd->next) {
        if (cmd->completion != nullptr && zkStr::CompareNoCase(cmd->name, args.Argv(0)) == 0) {
            cmd->completion(args, callback);
            return;
        }
    }
}

bool zkCmdSystemLocal::AppendText(const char* text) {
    return AppendBytes(text, static_cast<int>(std::strlen(text)));
}

bool zkCmdSystemLocal::AppendBytes(const char* bytes, int count) {
    if (count + textLength > MAX_CMD_BUFFER - 1) {
        common->Printf("zkCmdSystemLocal::AppendText: buffer overflow\n");
        return false;
    }
    if (textStart + textLength + count > MAX_CMD_BUFFER - 1) {
        MoveTextToFront();
    }
    std::memcpy(textBuffer + textStart + textLength, bytes, static_cast<size_t>(count));
    textLength += count;
    return true;
}

void zkCmdSystemLocal::InsertText(const char* text) {
    if (!frontTexts.empty()) {
        PushFrontText(text);
        return;
    }
    const int count = static_cast<int>(std::strlen(text));
    if (count + 1 + textLength > MAX_CMD_BUFFER) {
        common->Printf("zkCmdSystemLocal::InsertText: buffer overflow\n");
        return;
    }
    if (textStart < count + 1) {
        std::memmove(textBuffer + count + 1, textBuffer + textStart, static_cast<size_t>(textLength));
        textStart = count + 1;
    }
    textStart -= count + 1;
    std::memcpy(textBuffer + textStart, text, static_cast<size_t>(count));
    textBuffer[textStart + count] = '\n';
    textLength += count + 1;
}

void zkCmdSystemLocal::MoveTextToFront() {
    std::memmove(textBuffer, textBuffer + textStart, static_cast<size_t>(textLength));
    textStart = 0;
}

void zkCmdSystemLocal::BufferCommandText(zkCmdExecution exec, const char* text) {
    switch (exec) {
        case CMD_EXEC_NOW: {
            const zkCmdArgs args(text, false);
            ExecuteTokenizedString(args);
            break;
        }
        case CMD_EXEC_INSERT:
            InsertText(text);
            break;
        case CMD_EXEC_APPEND:
            AppendText(text);
            break;
        default:
            common->FatalError("zkCmdSystemLocal::BufferCommandText: bad exec type");
    }
}

void zkCmdSystemLocal::BufferCommandArgs(zkCmdExecution exec, const zkCmdArgs& args) {
    switch (exec) {
        case CMD_EXEC_NOW:
            ExecuteTokenizedString(args);
            break;
        case CMD_EXEC_APPEND: {
            // The marker starts a line of its own: appended to an unterminated
            // line it would be read as part of that line, and the next marker
            // would run this set. The set is queued only with its marker: a
            // set without one would later run in the place of another line's marker.
            const char last = textLength > 0 ? textBuffer[textStart + textLength - 1] : '\n';
            const bool lineOpen = last != '\n' && last != '\r';
            const char* marker = lineOpen ? TOKENIZED_MARKER_ON_NEW_LINE : TOKENIZED_MARKER;
            if (AppendBytes(marker, TOKENIZED_MARKER_LENGTH + (lineOpen ? 1 : 0))) {
                tokenizedQueue.Append(args);
            }
            break;
        }
        default:
            common->FatalError("zkCmdSystemLocal::BufferCommandArgs: bad exec type");
    }
}

int CommandLineLength(const char* text, int length) {
    int quotes = 0;
    int i = 0;
    for (; i < length; i++) {
        const char c = text[i];
        if (c == '"') {
            quotes++;
        }
        if ((quotes & 1) == 0 && c == ';') {
            break;
        }
        if (c == '\n' || c == '\r') {
            break;
        }
    }
    return i;
}

int zkCmdSystemLocal::FirstLineLength() const {
    return CommandLineLength(textBuffer + textStart, textLength);
}

bool zkCmdSystemLocal::PushFrontText(const char* text) {
    const size_t count = std::strlen(text);
    if (frontTextBytes + count + 1 > static_cast<size_t>(MAX_FRONT_TEXT)) {
        common->Printf("zkCmdSystemLocal::InsertText: buffer overflow\n");
        return false;
    }
    frontTexts.push_back({std::string(text) + "\n", 0});
    frontTextBytes += count + 1;
    return true;
}

bool zkCmdSystemLocal::TakeLine(zkCmdArgs& args, bool& runnable) {
    runnable = true;
    if (!frontTexts.empty()) {
        FrontText& front = frontTexts.back();
        const int left = static_cast<int>(front.text.size() - front.next);
        const int lineLength = CommandLineLength(front.text.c_str() + front.next, left);
        const std::string line(front.text, front.next, static_cast<size_t>(lineLength));
        front.next += static_cast<size_t>(lineLength) + 1;
        while (front.next < front.text.size() && (front.text[front.next] == '\n' || front.text[front.next] == '\r')) {
            front.next++;
        }
        // Gone before its last line runs, so text that line inserts goes in
        // front of what waits behind it (a config that execs itself at its end).
        if (front.next >= front.text.size()) {
            frontTextBytes -= front.text.size();
            frontTexts.pop_back();
        }
        args.TokenizeString(line.c_str(), false);
        return true;
    }
    if (textLength == 0) {
        return false;
    }
    const int lineLength = FirstLineLength();
    char* line = textBuffer + textStart;
    const bool isMarker = lineLength == TOKENIZED_MARKER_LINE_LENGTH &&
                          std::memcmp(line, TOKENIZED_MARKER, TOKENIZED_MARKER_LINE_LENGTH) == 0;
    if (isMarker) {
        // The queue can only be empty here after a shutdown dropped it
        // while markers still waited; such a marker runs nothing.
        runnable = TakeQueuedArgs(args);
    } else {
        line[lineLength] = '\0';
        args.TokenizeString(line, false);
    }
    // Removed before it runs, so text the command inserts goes ahead of what followed it.
    RemoveFromBuffer(lineLength + 1);
    return true;
}

void zkCmdSystemLocal::RemoveFromBuffer(int count) {
    if (count >= textLength) {
        textStart = 0;
        textLength = 0;
        return;
    }
    textStart += count;
    textLength -= count;
}

void zkCmdSystemLocal::DropWaitingText() {
    textStart = 0;
    textLength = 0;
    // The queued sets belong to marker lines that are gone now: kept, they
    // would run in the place of the next set's marker.
    tokenizedQueue.Clear();
    tokenizedHead = 0;
    frontTexts.clear();
    frontTextBytes = 0;
}

void zkCmdSystemLocal::ClearBuffer() {
    DropWaitingText();
    wait = 0;
}

bool zkCmdSystemLocal::TakeQueuedArgs(zkCmdArgs& args) {
    if (tokenizedHead >= tokenizedQueue.Num()) {
        return false;
    }
    args = tokenizedQueue[tokenizedHead++];
    if (tokenizedHead == tokenizedQueue.Num()) {
        tokenizedQueue.Clear();
        tokenizedHead = 0;
    }
    return true;
}

void zkCmdSystemLocal::ExecuteBufferedCommands() {
    zkCmdArgs args;
    int executed = 0;
    while (HasWaitingText()) {
        if (wait > 0) {
            wait--;
            break;
        }
        if (executed == MAX_COMMANDS_PER_EXECUTE) {
            common->Warning("more than %d commands in one frame (a command that buffers itself?); "
                            "the rest of the command buffer is dropped",
                            MAX_COMMANDS_PER_EXECUTE);
            ClearBuffer();
            break;
        }
        executed++;
        bool runnable = true;
        TakeLine(args, runnable);
        if (runnable) {
            ExecuteTokenizedString(args);
        }
    }
}

zkCmdSystemLocal::zkCommandDef* zkCmdSystemLocal::FindAndPromote(const char* name) {
    for (zkCommandDef** link = &commands; *link != nullptr; link = &(*link)->next) {
        zkCommandDef* cmd = *link;
        if (zkStr::CompareNoCase(cmd->name, name) == 0) {
            *link = cmd->next;
            cmd->next = commands;
            commands = cmd;
            return cmd;
        }
    }
    return nullptr;
}

void zkCmdSystemLocal::ExecuteTokenizedString(const zkCmdArgs& args) {
    if (args.Argc() == 0) {
        return;
    }
    const zkCommandDef* cmd = FindAndPromote(args.Argv(0));
    if (cmd != nullptr) {
        if ((cmd->flags & (CMD_FL_CHEAT | CMD_FL_TOOL)) != 0 && CheatsForbiddenInMultiplayer()) {
            common->Printf("Command '%s' not valid in multiplayer mode.\n", cmd->name.c_str());
            return;
        }
        if (cmd->function != nullptr) {
            cmd->function(args);
            return;
        }
    }
    if (cvarSystem->HandleCommand(args)) {
        return;
    }
    common->Printf("Unknown command '%s'\n", args.Argv(0));
}

void zkCmdSystemLocal::CompleteFileNameArgs(const zkCmdArgs& args, argCompletionCallback_t callback,
                                            const char* folder, int stripFolder, ...) {
    zkStr key = args.Argv(0);
    key += " ";
    key += args.Argv(1);
    if (zkStr::CompareNoCase(key, completionKey) != 0) {
        completionKey = key;
        completionCandidates.Clear();

        const zkStr typed = args.Argv(1);
        int pathLength = typed.Length();
        while (pathLength > 0 && typed[pathLength - 1] != '/' && typed[pathLength - 1] != '\\') {
            pathLength--;
        }
        zkStr path = typed.Left(pathLength > 0 ? pathLength - 1 : 0);
        if (stripFolder != 0 || path.Length() == 0) {
            path = zkStr(folder) + path;
        }
        path.TrimTrailingChar('/');
        const char* trimmed = stripFolder != 0 ? folder : "/";

        auto addListed = [&](const char* extension, const char* suffix) {
            zkFileList* names = zkLib::fileSystem->ListFiles(path, extension, true, true);
            for (int i = 0; i < names->GetNumFiles(); i++) {
                zkStr name = names->GetFile(i);
                name.TrimLeadingText(trimmed);
                name.TrimTrailingText(trimmed);
                completionCandidates.Append(zkStr(args.Argv(0)) + " " + name + suffix);
            }
            zkLib::fileSystem->FreeFileList(names);
        };

        addListed("/", "/");
        va_list extensions;
        va_start(extensions, stripFolder);
        for (const char* extension = va_arg(extensions, const char*); extension != nullptr;
             extension = va_arg(extensions, const char*)) {
            addListed(extension, "");
        }
        va_end(extensions);
    }
    for (int i = 0; i < completionCandidates.Num(); i++) {
        callback(completionCandidates[i]);
    }
}

void zkCmdSystemLocal::CompleteDeclNameArgs(const zkCmdArgs& args, argCompletionCallback_t callback, int type) {
    if (declManager == nullptr) {
        return;
    }
    const zkDeclType declType = static_cast<zkDeclType>(type);
    const int count = declManager->GetNumDecls(declType);
    for (int i = 0; i < count; i++) {
        const zkDecl* decl = declManager->DeclByIndex(declType, i, false);
        callback(FormatTemp("%s %s", args.Argv(0), decl->GetName()));
    }
}

void zkCmdSystemLocal::ScheduleEngineReload(const zkCmdArgs& args) {
    AppendText(RELOAD_COMMAND);
    reloadArgs = args;
}

bool zkCmdSystemLocal::ReplayReloadArgs() {
    if (reloadArgs.Argc() == 0) {
        return false;
    }
    BufferCommandArgs(CMD_EXEC_APPEND, reloadArgs);
    reloadArgs.Clear();
    return true;
}

// --- built-in commands ---

void zkCmdSystemLocal::ListByFlags(const zkCmdArgs& args, int flags) {
    const zkStr filter = ListFilter(args);
    zkList<const zkCommandDef*> listed;
    for (const zkCommandDef* cmd = commandTarget->commands; cmd != nullptr; cmd = cmd->next) {
        if ((cmd->flags & flags) != 0 &&
            (filter.Length() == 0 || zkStr::MatchWildcard(filter, cmd->name, false))) {
            listed.Append(cmd);
        }
    }
    listed.Sort([](const zkCommandDef* const* a, const zkCommandDef* const* b) {
        return zkStr::CompareNoCase((*a)->name, (*b)->name);
    });
    for (int i = 0; i < listed.Num(); i++) {
        common->Printf("  %-21s %s\n", listed[i]->name.c_str(), listed[i]->description.c_str());
    }
    common->Printf("%i commands\n", listed.Num());
}

void zkCmdSystemLocal::List_f(const zkCmdArgs& args) {
    ListByFlags(args, CMD_FL_ALL);
}

void zkCmdSystemLocal::SystemList_f(const zkCmdArgs& args) {
    ListByFlags(args, CMD_FL_SYSTEM);
}

void zkCmdSystemLocal::RendererList_f(const zkCmdArgs& args) {
    ListByFlags(args, CMD_FL_RENDERER);
}

void zkCmdSystemLocal::SoundList_f(const zkCmdArgs& args) {
    ListByFlags(args, CMD_FL_SOUND);
}

void zkCmdSystemLocal::GameList_f(const zkCmdArgs& args) {
    ListByFlags(args, CMD_FL_GAME);
}

void zkCmdSystemLocal::ToolList_f(const zkCmdArgs& args) {
    ListByFlags(args, CMD_FL_TOOL);
}

void zkCmdSystemLocal::Exec_f(const zkCmdArgs& args) {
    if (args.Argc() != 2) {
        common->Printf("exec <filename> : execute a script file\n");
        return;
    }
    zkStr fileName = args.Argv(1);
    fileName.AddDefaultExtension(EXEC_DEFAULT_EXTENSION);
    void* buffer = nullptr;
    zkLib::fileSystem->ReadFile(fileName, &buffer, nullptr);
    if (buffer == nullptr) {
        common->Printf("couldn't exec %s\n", args.Argv(1));
        return;
    }
    common->Printf("execing %s\n", args.Argv(1));
    const char* text = static_cast<const char*>(buffer);
    const int length = static_cast<int>(std::strlen(text));
    if (length + 1 + commandTarget->textLength > MAX_CMD_BUFFER) {
        // Too large to wait in the buffer: it waits ahead of it, in a text of its own.
        common->Warning("%s is larger than the command buffer (%d bytes); it waits outside it",
                        fileName.c_str(), length);
        commandTarget->PushFrontText(text);
    } else {
        commandTarget->InsertText(text);
    }
    zkLib::fileSystem->FreeFile(buffer);
}

void zkCmdSystemLocal::ExecCompletion(const zkCmdArgs& args, argCompletionCallback_t callback) {
    commandTarget->CompleteFileNameArgs(args, callback, "/", 1, EXEC_DEFAULT_EXTENSION, nullptr);
}

void zkCmdSystemLocal::Vstr_f(const zkCmdArgs& args) {
    if (args.Argc() != 2) {
        common->Printf("vstr <variablename> : execute a variable command\n");
        return;
    }
    zkStr line = cvarSystem->GetString(args.Argv(1));
    line += "\n";
    commandTarget->AppendText(line);
}

void zkCmdSystemLocal::Echo_f(const zkCmdArgs& args) {
    for (int i = 1; i < args.Argc(); i++) {
        common->Printf("%s ", args.Argv(i));
    }
    common->Printf("\n");
}

void zkCmdSystemLocal::Parse_f(const zkCmdArgs& args) {
    for (int i = 0; i < args.Argc(); i++) {
        common->Printf("%i: %s\n", i, args.Argv(i));
    }
}

// A negative count would stop the buffer for good; it delays nothing instead.
void zkCmdSystemLocal::Wait_f(const zkCmdArgs& args) {
    const int frames = args.Argc() == 2 ? zkStr::ToInt(args.Argv(1)) : 1;
    commandTarget->wait = frames > 0 ? frames : 0;
}
