// Stand-in key input: no key is bound and keys have no names. It writes no
// binding lines: an "unbindall" from a key table that knows nothing would
// tell the next start to drop bindings it never saw.

#include "framework/standins/KeyInputStandin.h"

namespace {

class zkKeyInputStandin : public zkKeyInput {
public:
    void Init() override {}
    void Shutdown() override {}
    void NoteKeyState(int, bool) override {}
    const char* GetBinding(int) override { return nullptr; }
    const char* KeyName(int, bool) override { return ""; }
    const char* BindingForKeyName(const char*) override { return nullptr; }
    const char* KeysForBinding(const char*) override { return ""; }
    void WriteBindings(zkFile*) override {}
};

zkKeyInputStandin keyInputStandin;

}  // namespace

zkKeyInput* keyInput = &keyInputStandin;
