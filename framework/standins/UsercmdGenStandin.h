#ifndef FRAMEWORK_STANDINS_USERCMDGENSTANDIN_H
#define FRAMEWORK_STANDINS_USERCMDGENSTANDIN_H

// Stand-in until user-command generation exists: the part of its interface
// that start-up and the async tic call. The session's input code replaces
// this file with its own interface and object.

class zkUsercmdGen {
public:
    virtual ~zkUsercmdGen() = default;

    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    // Builds the user command of the next tic from the current input; runs
    // on the async thread inside critical section 0.
    virtual void SampleAsyncInput() = 0;
    // Forgets held actions and accumulated input; key input calls it when
    // bindings or key states change under the generator.
    virtual void ClearInputState() = 0;
    virtual int GetActionState(int action) = 0;
    virtual bool GetKeyDown(int key) = 0;
};

extern zkUsercmdGen* usercmdGen;

#endif
