#ifndef FRAMEWORK_CVARSYSTEM_H
#define FRAMEWORK_CVARSYSTEM_H

// Console-variable lookup. Only the operations the base library relies on are
// declared so far; the cvar system completes the interface in its declared
// slot order.

class zkCmdArgs;
class zkCVar;

using argCompletionCallback_t = void (*)(const char* completion);

class zkCVarSystem {
public:
    virtual ~zkCVarSystem() = default;

    // Links the declared object to its registered record, creating the record when needed.
    virtual void Register(zkCVar* cvar) = 0;
    // The registered record, or null.
    virtual zkCVar* Find(const char* name) = 0;

    // Value text, "" when no cvar of that name exists.
    virtual const char* GetString(const char* name) const = 0;
    // False when no cvar of that name exists.
    virtual bool GetBool(const char* name) const = 0;
    // 0 when no cvar of that name exists.
    virtual int GetInteger(const char* name) const = 0;
    // Completes the value of the cvar named by the line's first argument.
    virtual void CompleteValueArgs(const zkCmdArgs& args, argCompletionCallback_t callback) = 0;
};

#endif
