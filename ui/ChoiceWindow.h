#ifndef UI_CHOICEWINDOW_H
#define UI_CHOICEWINDOW_H

// zkChoiceWindow: the option widget of the menus. It shows one entry of a
// ";"-separated list and steps through it with the arrow keys, the mouse
// buttons or an entry's first letter. Its value (the index, or a text of a
// parallel list of values) goes to a cvar and/or a GUI state key: at once
// with live update, otherwise on the "cvar write <group>" named event.

#include "ui/Window.h"

class zkCVar;

class zkChoiceWindow : public zkWindow {
public:
    zkChoiceWindow(zkGuiCanvas* dc, zkUserInterfaceLocal* gui);
    ~zkChoiceWindow() override;

    zkWinVar* LookupWinVar(const char* name, bool fixup, zkWindow** owner) override;
    bool ParseWindowKeyword(const char* name, zkParser* src) override;
    void FinishParse() override;
    void Activate(bool activate, zkStr& commands) override;
    const char* HandleEvent(const zkSysEvent* event, bool* updateVisuals) override;
    void Draw(int time, float x, float y) override;
    void RunNamedEvent(const char* eventName) override;

    // Rebuilds the entry and value lists when their texts changed.
    void ParseChoiceLists();
    int CurrentIndex() const { return currentIndex; }
    const zkList<zkStr>& Choices() const { return choiceList; }
    const zkList<zkStr>& Values() const { return valueList; }

private:
    void ClampIndex();
    void RefreshFromState();
    void BindRefreshVars();
    void PushToCvar();
    // The entry index as the chosen value: a value text or the index.
    void StoreValue();
    void StepIndex(int direction);
    void SelectByLetter(int c);
    const char* TakeCommand();

    int currentIndex = 0;
    int choiceMode = 0;
    zkStr parsedChoicesText;
    zkWinStr choicesVar;
    zkStr parsedValuesText;
    zkWinStr valuesVar;
    zkList<zkStr> choiceList;
    zkList<zkStr> valueList;
    zkWinStr guiVar;
    zkWinStr cvarVar;
    zkCVar* boundCvar = nullptr;  // not owned
    zkList<zkWinVar*> refreshVars;
    zkWinBool liveUpdateVar;
    zkWinStr updateGroupVar;
};

#endif
