#ifndef UI_SLIDERWINDOW_H
#define UI_SLIDERWINDOW_H

// zkSliderWindow: a thumb along a horizontal or vertical track that edits
// one number between two bounds. Made by "sliderDef" it is tied to a cvar
// (mirrored in the GUI state key named like the cvar, live or on the
// "cvar read"/"cvar write" named events); made in code by a list or an
// edit window it is their scrollbar and reports every change to that
// partner instead.

#include "ui/Window.h"

class zkCVar;

class zkSliderWindow : public zkWindow {
public:
    zkSliderWindow(zkGuiCanvas* dc, zkUserInterfaceLocal* gui);
    ~zkSliderWindow() override;

    zkWinVar* LookupWinVar(const char* name, bool fixup, zkWindow** owner) override;
    const char* HandleEvent(const zkSysEvent* event, bool* updateVisuals) override;
    void FinishParse() override;
    void Activate(bool activate, zkStr& commands) override;
    void Draw(int time, float x, float y) override;
    void DrawBackground(const zkRectangle& drawRect) override;
    const char* RouteMouse(float xd, float yd) override;
    void SetPartner(zkWindow* partner) override;
    zkWindow* Partner() const { return partner; }
    void RunNamedEvent(const char* eventName) override;
    bool ParseWindowKeyword(const char* name, zkParser* src) override;

    void ResetSliderState();
    // Configures a slider that another window makes in code as its scrollbar.
    void SetupAsScrollbar(const char* name, const zkRectangle& rect, const zkVec4& fore, const zkVec4& mat,
                          const char* backgroundName, const char* thumbName, bool vertical, bool scrollbar);
    void SetRange(float low, float high, float step);
    void SetValue(float value);
    float GetValue() const { return value; }
    float GetLow() const { return low; }
    float GetHigh() const { return high; }
    // Exchanges the value with the cvar: toGui pulls the cvar into the
    // slider and its state key, otherwise the state key goes to the cvar.
    void SyncCvar(bool toGui, bool force);
    // Thumb size for a track; the thumb's image size unless a scrollbar's
    // thumb follows the range.
    void ComputeThumbSize(const zkRectangle& track);
    float ThumbWidth() const { return thumbWidth; }
    float ThumbHeight() const { return thumbHeight; }
    const zkRectangle& ThumbRect() const { return thumbRect; }

    // Decibels of a volume cvar (-60 .. 0) as a fraction 0 .. 1, and back.
    static float VolumeToFraction(float decibels);
    static float FractionToVolume(float fraction);

    zkWinFloat value;

private:
    float CvarToSlider(float cvarValue) const;
    float SliderToCvar(float sliderValue) const;
    float StateValue();
    void PublishValue();
    // Runs onSliderChange when the value moved from before; its command text or "".
    const char* ReportChange(float before);

    float low = 0.0f;
    float high = 100.0f;
    float thumbWidth = 0.0f;
    float thumbHeight = 0.0f;
    float stepSize = 1.0f;
    zkRectangle thumbRect;
    const zkMaterial* thumbMaterial = nullptr;
    bool vertical = false;
    bool verticalFlip = false;
    bool volumeSlider = false;
    bool scrollbar = false;
    zkWindow* partner = nullptr;  // not owned
    zkStr thumbShader;
    zkWinStr cvarName;
    zkCVar* cvar = nullptr;       // the registered record; not owned
    zkWinBool liveUpdate;
    zkWinStr cvarGroup;
};

#endif
