// Stand-in key input: no key is bound and keys have no names.

#include "framework/standins/KeyInputStandin.h"

#include "baselib/file/File.h"

bool zkKeyInput::IsDown(int) {
    return false;
}

void zkKeyInput::RunKeyBinding(int) {}

namespace {

class zkKeyInputStandin : public zkKeyInput {
public:
    void Init() override {}
    void Shutdown() override {}
    void NoteKeyState(int, bool) override {}
    const char* GetBinding(int) override { return nullptr; }
    const char* KeyName(int, bool) override { return ""; }
    const char* BindingForKeyName(const char*) override { return nullptr; }
    // Empty text rather than null, so the result can be printed directly.
    const char* KeysForBinding(const char*) override { return ""; }
    void WriteBindings(zkFile* file) override { file->Printf("unbindall\n"); }
};

zkKeyInputStandin keyInputStandin;

}  // namespace

// The address is a constant, so the pointer is set before any constructor of a global runs.
zkKeyInput* keyInput = &keyInputStandin;
