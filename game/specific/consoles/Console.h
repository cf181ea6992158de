#ifndef GAME_SPECIFIC_CONSOLE_H
#define GAME_SPECIFIC_CONSOLE_H

// An in-world device with up to three GUI surfaces that the player works by
// pointing at them. It is the base of every device and table game: it
// writes state variables into all of its GUIs at once, fades a
// "translationAlpha" value when the companion bird lands on its perch,
// spawns that perch, and lets monsters use it in timed cycles that send the
// GUI named event "AIUse". The GUI talks back through the entity's GUI
// command parser; a handler that does not know a word puts it back.

#include <functional>

#include "framework/input/UsercmdGen.h"
#include "game/world/StaticEntities.h"
#include "game/world/Target.h"

class zkLexer;

// "hawkaction" (perch, wants the toggle sound): the perch tells its targets the bird landed or left.
extern const zkEventDef EV_WqHawkaction;

class wqConsole : public zkStaticEntity {
    ZK_CLASS_PROTOTYPE(wqConsole)

public:
    // Think flags of the console and its subclasses.
    static constexpr int THINK_TRANSLATION = 0x80;  // a "translationAlpha" fade runs; the console sets it
    static constexpr int THINK_AI_USE = 0x100;      // a monster uses the console; BeginAIUse sets it
    static constexpr int THINK_DEVICE = 0x200;      // the device runs; subclasses set it

    // Where the fade of "translationAlpha" stands.
    enum translationState_t : int {
        TRANSLATION_TO_ONE = 0,
        TRANSLATION_AT_ONE = 1,
        TRANSLATION_TO_ZERO = 2,
        TRANSLATION_AT_ZERO = 3,
    };

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void GuiActivated(zkEntity* activator) override;
    void GuiCommandReceived(const char* command) override;
    void Think() override;
    void PresentRenderEntity() override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    bool HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) override;

    // The user command of a player locked to the console; the base takes none.
    virtual void HandleLockedInput(const userCommand_t& cmd) { (void)cmd; }
    virtual void BeginAIUse(zkEntity* ai);
    virtual void AIUse(zkEntity* ai);

    // Whether the monster may start a use now.
    bool CanUseConsole(const zkEntity* ai) const;

    // Each writes the state variable into "gui", "gui2" and "gui3" and marks each GUI changed.
    void SetGuiString(const char* name, const char* text);
    void SetGuiFloat(const char* name, float value);
    void SetGuiBool(const char* name, bool value);

    translationState_t GetTranslationState() const { return translationState; }
    // Null once the perch is gone, also when a script removed it on its own.
    zkEntity* GetPerch() const;
    int GetAIUseCount() const { return aiUseCount; }
    zkEntity* GetAIUser() const;

protected:
    // Ends a finished use and fires the triggers due; runs while THINK_AI_USE is set.
    void UpdateAIUse();
    bool HasAnyGui() const;
    // Runs the GUIs' time events and the commands they return.
    void RunGuiTimeEvents();
    // Reads the next word of a GUI command and hands it to apply: false at the end of
    // the commands, or, with the word put back, when apply does not take it.
    static bool ApplyNextWord(zkLexer* src, const std::function<bool(const zkStr&)>& apply);

private:
    template <class Write>
    void WriteToEveryGui(Write write);
    void ReadAIKeys();
    void SpawnPerch();
    const char* PerchDefinition() const;
    bool AnyGuiInteractive() const;
    void EndAIUse(zkEntity* user);
    void UpdateTranslation();

    void Event_Activate(zkEntity* activator);
    void Event_HawkAction(zkEntity* perchEntity, int playSound);
    void Event_GuiEvent(const char* eventName);
    void Event_BecomeNonSolid();
    void Event_PostSpawn();

    zkInterpolate<float> translation;
    translationState_t translationState = TRANSLATION_AT_ZERO;
    bool timeEventsAlways = false;
    bool usesRand = false;
    int perch = 0;                  // entity handle, 0 = none
    bool aiCanUse = false;
    int aiUseCount = 0;
    int aiMaxUses = 0;              // 0 or less: no limit
    int aiReuseWait = 0;            // ms
    int aiUseTime = 0;              // ms
    int aiUseTriggerWait = 0;       // ms
    bool aiWaitingFirstTrigger = true;
    int aiLastTriggerTime = 0;      // game ms
    int aiUseRetriggerWait = 0;     // ms; 0 or less: one trigger per use
    int aiUser = 0;                 // entity handle, 0 = none
    int aiUseStartTime = 0;         // game ms
    int aiLastUser = 0;             // entity handle
    int aiLastUseEndTime = 0;       // game ms
};

#endif
