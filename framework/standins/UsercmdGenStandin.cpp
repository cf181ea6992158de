// Stand-in user-command generator: samples no input.

#include "framework/standins/UsercmdGenStandin.h"

namespace {

class zkUsercmdGenStandin : public zkUsercmdGen {
public:
    void Init() override {}
    void Shutdown() override {}
    void SampleAsyncInput() override {}
    // Nothing is held, so nothing is cleared.
    void ClearInputState() override {}
    int GetActionState(int) override { return 0; }
    bool GetKeyDown(int) override { return false; }
};

zkUsercmdGenStandin usercmdGenStandin;

}  // namespace

zkUsercmdGen* usercmdGen = &usercmdGenStandin;
