#ifndef FRAMEWORK_CMDSYSTEMLOCAL_H
#define FRAMEWORK_CMDSYSTEMLOCAL_H

// The engine's command system: a registry list of commands and a 64 KiB text
// buffer drained line by line, once per frame.
//
// Lines are split at ';' outside double quotes and at every line break.
// Argument sets queued with BufferCommandArgs take their place in the text
// as a marker line that starts with a 0 byte: no text handed to the buffer
// can contain that byte, so a marker typed or read from a file is an
// ordinary (unknown) command and never consumes a queued set.
//
// Commands can feed the buffer they run from ("set x \"vstr x\"; vstr x",
// a config that execs itself), and configs may come from packs. One call of
// ExecuteBufferedCommands therefore runs at most MAX_COMMANDS_PER_EXECUTE
// lines; past that it warns and drops the rest of the buffer, so a frame
// always ends.
//
// A config too large for the buffer waits in a text of its own, in front of
// the buffer, and is drained line by line like the buffer (so "wait" and the
// per-call limit hold for it). Text inserted while such texts wait goes in
// front of them as one more; together they hold at most MAX_FRONT_TEXT
// bytes, so a large config that execs itself cannot grow without end.

#include <string>
#include <vector>

#include "baselib/containers/List.h"
#include "baselib/text/CmdArgs.h"
#include "baselib/text/Str.h"
#include "framework/CmdSystem.h"

class zkCmdSystemLocal : public zkCmdSystem {
public:
    static constexpr int MAX_CMD_BUFFER = 0x10000;
    // Several times what the configuration files of a start-up run in one
    // call (each file is read whole into the 64 KiB buffer), and small
    // enough that a command feeding itself costs a fraction of a second.
    static constexpr int MAX_COMMANDS_PER_EXECUTE = 10000;
    // Sixteen full buffers: room for large configs that exec each other.
    static constexpr int MAX_FRONT_TEXT = 16 * MAX_CMD_BUFFER;

    zkCmdSystemLocal();
    ~zkCmdSystemLocal() override;

    void Init() override;
    void Shutdown() override;
    void AddCommand(const char* name, cmdFunction_t function, int flags, const char* description,
                    argCompletion_t completion = nullptr) override;
    void RemoveCommand(const char* name) override;
    void RemoveFlaggedCommands(int flags) override;
    void EnumerateCommandNames(argCompletionCallback_t callback) override;
    void CompleteCommandArgs(const char* text, argCompletionCallback_t callback) override;
    void BufferCommandText(zkCmdExecution exec, const char* text) override;
    void ExecuteBufferedCommands() override;
    void CompleteFileNameArgs(const zkCmdArgs& args, argCompletionCallback_t callback, const char* folder,
                              int stripFolder, ...) override;
    void CompleteDeclNameArgs(const zkCmdArgs& args, argCompletionCallback_t callback, int type) override;
    void BufferCommandArgs(zkCmdExecution exec, const zkCmdArgs& args) override;
    void ScheduleEngineReload(const zkCmdArgs& args) override;
    bool ReplayReloadArgs() override;

private:
    struct zkCommandDef {
        zkCommandDef* next;
        zkStr name;
        cmdFunction_t function;
        argCompletion_t completion;
        int flags;
        zkStr description;
    };

    // The two buffer writers; both drop the whole text with a message when it does not fit.
    bool AppendText(const char* text);
    bool AppendBytes(const char* bytes, int count);
    void InsertText(const char* text);
    // Runs one command line: a registered command, else a cvar, else "Unknown command".
    void ExecuteTokenizedString(const zkCmdArgs& args);
    // Looks the name up ignoring case and moves the command to the head of the list.
    zkCommandDef* FindAndPromote(const char* name);
    int FirstLineLength() const;
    // Puts the text in front of everything waiting, outside the buffer;
    // false (with the buffer's overflow message) when it does not fit.
    bool PushFrontText(const char* text);
    // Takes the next waiting line, from the front texts first; false when none waits.
    bool TakeLine(zkCmdArgs& args, bool& runnable);
    bool HasWaitingText() const { return !frontTexts.empty() || textLength > 0; }
    void RemoveFromBuffer(int count);
    // Slides the waiting text to the buffer's start to make room at its end.
    void MoveTextToFront();
    // The next queued argument set, false when none is left.
    bool TakeQueuedArgs(zkCmdArgs& args);
    // Drops every waiting line, large config and queued argument set.
    void DropWaitingText();
    // DropWaitingText, and any pending wait.
    void ClearBuffer();
    void FreeCommands();

    static void ListByFlags(const zkCmdArgs& args, int flags);
    static void List_f(const zkCmdArgs& args);
    static void SystemList_f(const zkCmdArgs& args);
    static void RendererList_f(const zkCmdArgs& args);
    static void SoundList_f(const zkCmdArgs& args);
    static void GameList_f(const zkCmdArgs& args);
    static void ToolList_f(const zkCmdArgs& args);
    static void Exec_f(const zkCmdArgs& args);
    static void ExecCompletion(const zkCmdArgs& args, argCompletionCallback_t callback);
    static void Vstr_f(const zkCmdArgs& args);
    static void Echo_f(const zkCmdArgs& args);
    static void Parse_f(const zkCmdArgs& args);
    static void Wait_f(const zkCmdArgs& args);

    // The system whose Init registered the built-in commands; they act on it.
    static zkCmdSystemLocal* commandTarget;

    zkCommandDef* commands = nullptr;
    int wait = 0;
    // The waiting text is textBuffer[textStart, textStart + textLength): running
    // a line moves the start instead of the rest of the text, so draining a
    // full buffer costs its length, not its length times its lines.
    int textStart = 0;
    int textLength = 0;
    // One byte more than the limit, so a line that runs to the very end can be terminated in place.
    char textBuffer[MAX_CMD_BUFFER + 1];
    zkStr completionKey;
    zkList<zkStr> completionCandidates;
    // Queued argument sets; the ones before tokenizedHead have run.
    zkList<zkCmdArgs> tokenizedQueue;
    int tokenizedHead = 0;
    zkCmdArgs reloadArgs;
    // Texts waiting in front of the buffer, the next to run last; each with
    // the offset of its next line.
    struct FrontText {
        std::string text;
        size_t next;
    };
    std::vector<FrontText> frontTexts;
    size_t frontTextBytes = 0;
};

extern zkCmdSystemLocal cmdSystemLocal;

#endif
