#ifndef FRAMEWORK_STANDINS_KEYINPUTSTANDIN_H
#define FRAMEWORK_STANDINS_KEYINPUTSTANDIN_H

// Stand-in until key input exists: the part of the key table's interface
// that start-up, the configuration writer, the key tips and the event loop
// call, with an object in which no key is bound. The session's input code
// replaces this file with its own interface and object.

class zkFile;

class zkKeyInput {
public:
    virtual ~zkKeyInput() = default;

    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    virtual void NoteKeyState(int key, bool down) = 0;
    // Binding text of a key number 0-255, or null.
    virtual const char* GetBinding(int key) = 0;
    virtual const char* KeyName(int key, bool localised) = 0;
    // Binding text of the named key; null when the name is no key.
    virtual const char* BindingForKeyName(const char* keyName) = 0;
    // Text naming every key bound to the binding.
    virtual const char* KeysForBinding(const char* binding) = 0;
    // "unbindall\n", then one "bind \"%s\" \"%s\"\n" line per bound key.
    virtual void WriteBindings(zkFile* file) = 0;
    // Whether the key is held; false for -1. No key is held here.
    virtual bool IsDown(int key);
    // The edit lines' overstrike flag.
    virtual bool GetOverstrikeMode() { return overstrike; }
    virtual void SetOverstrikeMode(bool set) { overstrike = set; }
    // Appends the key's binding text and a line break to the command buffer; no key is bound here.
    virtual void RunKeyBinding(int key);

private:
    bool overstrike = false;
};

extern zkKeyInput* keyInput;

#endif
