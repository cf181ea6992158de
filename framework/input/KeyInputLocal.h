/*
 * Keeps the state behind the zkKeyInput interface: a table whose entries hold a key's down flag,
 * binding text and action code, the overstrike flag, and an echo of recent presses. The interface
 * methods and the handlers that take zkCmdArgs belong to one class, so both work on the same
 * table. Other code shares the instance keyInputLocal.
 */
#ifndef FRAMEWORK_INPUT_KEYINPUTLOCAL_H
#define FRAMEWORK_INPUT_KEYINPUTLOCAL_H

#include "baselib/text/Str.h"
#include "framework/input/KeyInput.h"
#include "framework/input/KeyNumbers.h"

class zkCmdArgs;

class zkKeyInputLocal : public zkKeyInput {
public:
    // The echo remembers this many presses.
    static constexpr int ECHO_LENGTH = 16;
    static constexpr int KEYS_FOR_BINDING_SIZE = 1024;
    static constexpr int BIND_TEXT_SIZE = 1024;

    void Init() override;
    void Shutdown() override;

    void NoteKeyEvent(int key, bool down) override;
    bool IsDown(int key) const override;
    void ClearStates() override;
    bool GetOverstrikeMode() const override { return overstrike; }
    void SetOverstrikeMode(bool state) override { overstrike = state; }
    int ActionForKey(int key) const override;

    const char* KeyName(int key, bool localised) override;
    void BindKey(int key, const char* text) override;
    const char* BindingOfKey(int key) override;
    const char* BindingForKeyName(const char* keyName) override;
    bool IsKeyBoundTo(int key, const char* text) const override;
    int CountKeysBoundTo(const char* text) const override;
    bool UnbindAllKeysOf(const char* text) override;
    bool RunKeyBinding(int key) override;
    const char* KeysForBinding(const char* binding) override;
    void WriteBindings(zkFile* file) override;

    void BindCommand(const zkCmdArgs& args);
    void BindUnbindTwoCommand(const zkCmdArgs& args);
    void UnbindCommand(const zkCmdArgs& args);
    void UnbindAllCommand(const zkCmdArgs& args);
    void ListBindsCommand(const zkCmdArgs& args);

private:
    struct keyEntry_t {
        bool down = false;
        zkStr binding;
        // 0 is also what GetActionCode answers for text that names no action.
        int action = 0;
    };

    // Admits 0 to 255. KeyNumberForName answers -1 for an unknown name, so its result needs this
    // test before it indexes the table.
    static bool IsKeyNumber(int key) { return key >= 0 && key < KEY_NUMBER_COUNT; }
    void NoteKeyPress(int key);

    keyEntry_t* keys = nullptr;
    bool overstrike = false;
    // The last presses, each stored at p and p + ECHO_LENGTH so that they
    // always read as one run ending just before p + ECHO_LENGTH.
    unsigned char echo[ECHO_LENGTH * 2] = {};
    // Must stay within 0 to 15 so that p + ECHO_LENGTH falls inside the doubled array; at 3 the
    // run is echo[3] to echo[18].
    int echoPosition = 0;
    char keysForBinding[KEYS_FOR_BINDING_SIZE] = {};
};

extern zkKeyInputLocal keyInputLocal;

#endif
