#ifndef FRAMEWORK_CMDSYSTEM_H
#define FRAMEWORK_CMDSYSTEM_H

// Console command registration. Only the operations the base library relies
// on are declared so far; the command system completes the interface in its
// declared slot order.

class zkCmdArgs;

// Bits of a command's flags.
enum zkCommandFlag : int {
    CMD_FL_ALL = -1,
    CMD_FL_CHEAT = 0x1,    // refused in multiplayer unless cheats are allowed
    CMD_FL_SYSTEM = 0x2,   // engine system command
};

using cmdFunction_t = void (*)(const zkCmdArgs& args);
using argCompletion_t = void (*)(const zkCmdArgs& args, void (*callback)(const char* completion));

class zkCmdSystem {
public:
    virtual ~zkCmdSystem() = default;

    virtual void AddCommand(const char* name, cmdFunction_t function, int flags, const char* description,
                            argCompletion_t completion = nullptr) = 0;
};

#endif
