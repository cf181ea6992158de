#ifndef FRAMEWORK_CMDSYSTEM_H
#define FRAMEWORK_CMDSYSTEM_H

// The registry of console commands and the engine's command buffer.
//
// The game module registers and runs commands through this interface by
// slot, so the declared order below is a binary contract with the module:
// never reorder, insert or remove an operation. The engine's one
// implementation is zkCmdSystemLocal, reached through `cmdSystem`.

#include "baselib/text/CmdArgs.h"
#include "baselib/text/Str.h"

// Bits of a command's flags. Group and cheat bits combine: the game's cheat
// commands carry CMD_FL_GAME | CMD_FL_CHEAT.
enum zkCmdFlag : int {
    CMD_FL_ALL = -1,          // selects every command (listing and removal only)
    CMD_FL_CHEAT = 0x1,       // refused in multiplayer unless cheats are allowed
    CMD_FL_SYSTEM = 0x2,      // engine system command (listSystemCmds)
    CMD_FL_RENDERER = 0x4,    // renderer command (listRendererCmds)
    CMD_FL_SOUND = 0x8,       // sound command (listSoundCmds)
    CMD_FL_GAME = 0x10,       // game-module command; the module removes these when it shuts down
    CMD_FL_TOOL = 0x20,       // tool or editor command; refused in multiplayer like a cheat
};
// The base library's earlier name for the same bits.
using zkCommandFlag = zkCmdFlag;

// How text or argument sets enter execution.
enum zkCmdExecution : int {
    CMD_EXEC_NOW = 0,       // tokenise and execute at once, bypassing the buffer
    CMD_EXEC_INSERT = 1,    // in front of everything buffered, followed by a newline
    CMD_EXEC_APPEND = 2,    // after everything buffered, unchanged
};

// Receives one complete candidate command line: the name, a blank and a value.
using argCompletionCallback_t = void (*)(const char* completion);
using cmdFunction_t = void (*)(const zkCmdArgs& args);
using argCompletion_t = void (*)(const zkCmdArgs& args, argCompletionCallback_t callback);

class zkCmdSystem {
public:
    virtual ~zkCmdSystem() = default;                                                                   // 0

    // Registers the built-in commands and empties the text buffer.
    virtual void Init() = 0;                                                                            // 1
    // Frees every command, the completion cache and the argument queue.
    virtual void Shutdown() = 0;                                                                        // 2
    // A second registration of a name keeps the first one.
    virtual void AddCommand(const char* name, cmdFunction_t function, int flags, const char* description,
                            argCompletion_t completion = nullptr) = 0;                                  // 3
    virtual void RemoveCommand(const char* name) = 0;                                                   // 4
    // Removes every command carrying any of the flags.
    virtual void RemoveFlaggedCommands(int flags) = 0;                                                  // 5
    // Calls back with every command name in registry order.
    virtual void EnumerateCommandNames(argCompletionCallback_t callback) = 0;                          // 6
    // Asks the completion function of the command named by the line's first word.
    virtual void CompleteCommandArgs(const char* text, argCompletionCallback_t callback) = 0;           // 7
    virtual void BufferCommandText(zkCmdExecution exec, const char* text) = 0;                          // 8
    // Runs buffered lines until the buffer is empty or a wait stops it.
    virtual void ExecuteBufferedCommands() = 0;                                                         // 9
    // Candidates from the file system: the sub-folders of the path typed so
    // far, then its files with each extension. The extensions end with a
    // null pointer.
    virtual void CompleteFileNameArgs(const zkCmdArgs& args, argCompletionCallback_t callback,
                                      const char* folder, int stripFolder, ...) = 0;                   // 10
    virtual void CompleteDeclNameArgs(const zkCmdArgs& args, argCompletionCallback_t callback,
                                      int type) = 0;                                                    // 11
    // Queues arguments that are executed as they are, without tokenising again.
    virtual void BufferCommandArgs(zkCmdExecution exec, const zkCmdArgs& args) = 0;                    // 12
    // Queues "reloadEngine" and keeps the arguments to run once the engine is back.
    virtual void ScheduleEngineReload(const zkCmdArgs& args) = 0;                                       // 13
    // Queues the kept arguments; false when none were kept.
    virtual bool ReplayReloadArgs() = 0;                                                                // 14
};

// The engine's command system.
extern zkCmdSystem* cmdSystem;

// Length of the first command of the text, up to (not including) what ends
// it: a line break, or a ';' outside double quotes. Buffered text is split
// into commands this way.
int CommandLineLength(const char* text, int length);

// Value completion offering every integer from min to max.
template <int min, int max>
void IntegerRangeArgCompletion(const zkCmdArgs& args, argCompletionCallback_t callback) {
    for (int value = min; value <= max; value++) {
        callback(FormatTemp("%s %d", args.Argv(0), value));
    }
}

// Value completion offering every entry of a null-terminated table.
template <const char** table>
void StringListArgCompletion(const zkCmdArgs& args, argCompletionCallback_t callback) {
    for (int i = 0; table[i] != nullptr; i++) {
        callback(FormatTemp("%s %s", args.Argv(0), table[i]));
    }
}

#endif
