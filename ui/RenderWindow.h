#ifndef UI_RENDERWINDOW_H
#define UI_RENDERWINDOW_H

// zkRenderWindow: one model, optionally animated, lit by one point light,
// rendered into the window's rectangle from a fixed camera. It owns a
// private render world holding that light and that entity. Model, anim,
// light, camera and rotation are window variables, so definitions, scripts,
// state keys and transitions can drive them; the spawn values (model,
// origins, colour) take effect when "needsRender" asks for a rebuild.

#include "renderer/RenderWorldRecords.h"
#include "ui/GuiModelServices.h"
#include "ui/Window.h"

class zkRenderWorld;

class zkRenderWindow : public zkWindow {
public:
    static constexpr float FOV_HORIZONTAL = 90.0f;

    zkRenderWindow(zkGuiCanvas* dc, zkUserInterfaceLocal* gui);
    ~zkRenderWindow() override;

    zkWinVar* LookupWinVar(const char* name, bool fixup, zkWindow** owner) override;
    void Draw(int time, float x, float y) override;
    bool ParseWindowKeyword(const char* name, zkParser* src) override;

    void ResetRenderState();
    // Rebuilds the world from the variables while "needsRender" is set.
    void BuildScene();
    // Moves the light, advances the animation and places the model.
    void UpdateScene(int time);

    const renderViewParms_t& View() const { return view; }
    const renderEntity_t& Entity() const { return entity; }
    const renderLightParms_t& Light() const { return light; }
    zkRenderWorld* World() const { return world; }
    int AnimationEndTime() const { return animEndTime; }

    zkWinStr model;
    zkWinStr anim;
    zkWinVec4 lightOrigin;
    zkWinVec4 lightColor;
    zkWinVec4 modelOrigin;
    zkWinVec4 modelRotate;
    zkWinVec4 viewOffset;
    zkWinBool needsRender;

private:
    void SetUpAnimation(int time);
    void FreeJoints();

    renderViewParms_t view{};
    zkRenderWorld* world = nullptr;  // owned
    renderEntity_t entity{};
    renderLightParms_t light{};
    guiAnimation_t animation = nullptr;
    int lightHandle = -1;
    int entityHandle = -1;
    zkStr animClass;
    int animLength = 0;
    int animEndTime = -1;
    bool animPending = true;
};

#endif
