#ifndef FRAMEWORK_INPUT_KEYINPUT_H
#define FRAMEWORK_INPUT_KEYINPUT_H

// The engine's table of 256 keys: whether each is down, the text bound to
// it and the user-command action that text names. It names keys for the
// console, the configuration file and the menus, runs the binding commands
// and writes the bindings into the configuration file.

class zkFile;

// The language table's word for a binding no key has.
constexpr const char* UNBOUND_KEY_TEXT_ID = "#str_07133";

class zkKeyInput {
public:
    virtual ~zkKeyInput() = default;

    // Empties the table and registers the binding commands.
    virtual void Init() = 0;
    virtual void Shutdown() = 0;

    // Records the down state of a key event before anything else sees it.
    virtual void NoteKeyEvent(int key, bool down) = 0;
    virtual bool IsDown(int key) const = 0;
    // Marks every key up and clears the user-command generator's input.
    virtual void ClearStates() = 0;
    virtual bool GetOverstrikeMode() const = 0;
    virtual void SetOverstrikeMode(bool overstrike) = 0;
    // Action code of the key's binding; 0 when it runs as a command.
    virtual int ActionForKey(int key) const = 0;

    virtual const char* KeyName(int key, bool localised) = 0;
    // Binds the text to the key ("" unbinds); marks the configuration for writing.
    virtual void BindKey(int key, const char* text) = 0;
    // Binding text of a key number 0-255 ("" when unbound); null outside.
    virtual const char* BindingOfKey(int key) = 0;
    // Binding text of the named key; null when the name is no key.
    virtual const char* BindingForKeyName(const char* keyName) = 0;
    virtual bool IsKeyBoundTo(int key, const char* text) const = 0;
    virtual int CountKeysBoundTo(const char* text) const = 0;
    // Unbinds every key bound to the text; true when any was.
    virtual bool UnbindAllKeysOf(const char* text) = 0;
    // Queues the key's binding as a command unless it is an action; false
    // for an action.
    virtual bool RunKeyBinding(int key) = 0;
    // Localised, lower-case names of every key bound to the binding.
    virtual const char* KeysForBinding(const char* binding) = 0;
    // "unbindall\n", then one "bind \"%s\" \"%s\"\n" line per bound key; a
    // binding holding double quotes is single-quoted instead, and one that
    // would not read back whole either way is left out with a warning.
    virtual void WriteBindings(zkFile* file) = 0;
};

extern zkKeyInput* keyInput;

#endif
