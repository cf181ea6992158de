/*
 * Draws a thumb on a track and turns keys, clicks and drags into a number held in value.
 * HandleEvent and RouteMouse change value, PublishValue passes it to the partner or the GUI state
 * key, SyncCvar carries the key on to the cvar, and ReportChange runs the change script. In the
 * other direction, Draw pulls the cvar back through SyncCvar before it places the thumb. Nothing
 * is drawn until FinishParse has bound a cvar or SetPartner has supplied a partner.
 * ComputeThumbSize refills the thumb size that drawing and mouse mapping share, so both call it
 * first.
 */
#include "ui/SliderWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "baselib/parse/Parser.h"
#include "framework/CVar.h"
#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "sys/events/SysEvent.h"
#include "framework/input/KeyNumbers.h"
#include "ui/GuiCanvas.h"
#include "ui/GuiMaterialSize.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/WidgetSupport.h"

namespace {

// Both conversions use this floor, so -60 gives 0 and 0 gives -60. The curve itself would give
// 2^-10, about 0.001, at this point, so the cut to silence is a very small step.
constexpr float VOLUME_FLOOR_DB = -60.0f;
constexpr float DB_TO_LOG2 = 0.16666667f;    // 1 / 6: six decibels per doubling
constexpr float LN_TO_DB = 8.65617f;         // 6 / ln 2
// The state key is read back as text, so a number may return with slightly different last digits;
// smaller differences than this do not count as a change.
constexpr float SYNC_EPSILON = 0.0001f;
// A scrollbar's thumb reaches its image size once the range is this
// fraction of the track length.
constexpr float THUMB_RANGE_DIVISOR = 15.0f;

}  // namespace

zkSliderWindow::zkSliderWindow(zkGuiCanvas* dc, zkUserInterfaceLocal* gui) : zkWindow(dc, gui) {
    ResetSliderState();
}

zkSliderWindow::~zkSliderWindow() = default;

// Covers the slider's own settings only: the cvar name, the cvar group, the thumb material's name
// and the thumb size keep what they had.
void zkSliderWindow::ResetSliderState() {
    value = 0.0f;
    low = 0.0f;
    high = 100.0f;
    stepSize = 1.0f;
    // The constructor comes through here too, so a slider can be made while no declaration manager
    // exists; it then has no thumb material and ComputeThumbSize gives it a zero size.
    thumbMaterial = declManager != nullptr ? declManager->FindMaterial("_default", true) : nullptr;
    partner = nullptr;
    cvar = nullptr;
    liveUpdate = true;
    vertical = false;
    verticalFlip = false;
    volumeSlider = false;
    scrollbar = false;
}

// Halves the fraction for every six decibels down: -6 gives 2^-1 = 0.5 and -12 gives 0.25. Input
// outside -60 to 0 is held at the ends.
float zkSliderWindow::VolumeToFraction(float decibels) {
    if (decibels <= VOLUME_FLOOR_DB) {
        return 0.0f;
    }
    if (decibels >= 0.0f) {
        return 1.0f;
    }
    return std::pow(2.0f, decibels * DB_TO_LOG2);
}

// Inverse of VolumeToFraction: 0.5 gives ln 0.5 * 8.656, about -6. The first test also keeps zero
// and negative input away from the logarithm.
float zkSliderWindow::FractionToVolume(float fraction) {
    if (fraction <= 0.0f) {
        return VOLUME_FLOOR_DB;
    }
    if (fraction >= 1.0f) {
        return 0.0f;
    }
    return std::log(fraction) * LN_TO_DB;
}

// Every read of the cvar goes through here and every write through SliderToCvar, so value and the
// state key hold slider units, never decibels.
float zkSliderWindow::CvarToSlider(float cvarValue) const {
    return volumeSlider ? VolumeToFraction(cvarValue) : cvarValue;
}

float zkSliderWindow::SliderToCvar(float sliderValue) const {
    return volumeSlider ? FractionToVolume(sliderValue) : sliderValue;
}

// The state key has the cvar's own name. A key without a value reads as "0", and atof also turns
// text that is no number into 0.
float zkSliderWindow::StateValue() {
    return static_cast<float>(std::atof(gui->GetStateString(cvarName.GetText(), "0")));
}

// The slider's own names are tried first, ignoring case, and so win over the same names in the
// base window. The result points at a member, so it must not outlive this window.
zkWinVar* zkSliderWindow::LookupWinVar(const char* name, bool fixup, zkWindow** owner) {
    if (zkStr::CompareNoCase(name, "value") == 0) {
        return &value;
    }
    if (zkStr::CompareNoCase(name, "cvar") == 0) {
        return &cvarName;
    }
    if (zkStr::CompareNoCase(name, "liveUpdate") == 0) {
        return &liveUpdate;
    }
    if (zkStr::CompareNoCase(name, "cvarGroup") == 0) {
        return &cvarGroup;
    }
    return zkWindow::LookupWinVar(name, fixup, owner);
}

// Returns true once a keyword's value has been consumed; other keywords go to the base class,
// whose answer is passed on.
bool zkSliderWindow::ParseWindowKeyword(const char* name, zkParser* src) {
    if (zkStr::CompareNoCase(name, "stepsize") == 0 || zkStr::CompareNoCase(name, "step") == 0) {
        stepSize = src->ParseFloat();
    } else if (zkStr::CompareNoCase(name, "low") == 0) {
        low = src->ParseFloat();
    } else if (zkStr::CompareNoCase(name, "high") == 0) {
        high = src->ParseFloat();
    } else if (zkStr::CompareNoCase(name, "vertical") == 0) {
        vertical = src->ParseBool();
    } else if (zkStr::CompareNoCase(name, "verticalflip") == 0) {
        verticalFlip = src->ParseBool();
    } else if (zkStr::CompareNoCase(name, "volumeslider") == 0) {
        volumeSlider = src->ParseBool();
    } else if (zkStr::CompareNoCase(name, "scrollbar") == 0) {
        scrollbar = src->ParseBool();
    } else if (zkStr::CompareNoCase(name, "thumbshader") == 0) {
        ParseString(src, thumbShader);
        // The result is dropped on purpose of order: only the name is kept here, and FinishParse
        // sets thumbMaterial from it.
        declManager->FindMaterial(thumbShader.c_str(), true);
    } else {
        return zkWindow::ParseWindowKeyword(name, src);
    }
    return true;
}

// Does for a slider made in code what FinishParse does for a parsed one, but binds no cvar. Until
// SetPartner is called as well, Draw and DrawBackground return at once.
void zkSliderWindow::SetupAsScrollbar(const char* scrollName, const zkRectangle& scrollRect, const zkVec4& fore,
                                      const zkVec4& mat, const char* backgroundName, const char* thumbName,
                                      bool isVertical, bool isScrollbar) {
    SetInitialState(scrollName);
    rect = scrollRect;
    foreColor = fore;
    matColor = mat;
    thumbMaterial = FindGuiMaterial(thumbName);
    GuiMaterialImageSize(thumbMaterial, thumbWidth, thumbHeight);
    backgroundMaterial = FindGuiMaterial(backgroundName);
    flags |= WINFLAG_HOLD_CAPTURE;
    vertical = isVertical;
    scrollbar = isScrollbar;
}

void zkSliderWindow::SetPartner(zkWindow* newPartner) {
    partner = newPartner;
}

// Leaves value alone even if it now lies outside the bounds; the next Draw that has a cvar or
// partner moves it to the nearer one.
void zkSliderWindow::SetRange(float newLow, float newHigh, float step) {
    low = newLow;
    high = newHigh;
    stepSize = step;
}

// Neither publishes the value nor runs the change script, so a partner can move its scrollbar
// without being called back.
void zkSliderWindow::SetValue(float newValue) {
    value = newValue;
}

void zkSliderWindow::SyncCvar(bool toGui, bool force) {
    // With a partner the cvar plays no part. Without live updates only forced calls pass, which is
    // how an edit waits for the write event.
    if (partner != nullptr || cvar == nullptr || (!force && !liveUpdate)) {
        return;
    }
    if (toGui) {
        const float shown = CvarToSlider(cvar->GetFloat());
        value = shown;
        // The key is rewritten only when it is off by more than the tolerance, so a frame in which
        // nothing changed leaves the GUI state untouched.
        if (!force && std::fabs(StateValue() - shown) <= SYNC_EPSILON) {
            return;
        }
        gui->SetStateFloat(cvarName.GetText(), shown);
        return;
    }
    // The key, not value, is the source here. Callers that have just changed value must run
    // PublishValue first, or the old key would overwrite the change.
    const float stateValue = StateValue();
    value = stateValue;
    const float stored = SliderToCvar(stateValue);
    if (force || std::fabs(stored - cvar->GetFloat()) > SYNC_EPSILON) {
        cvar->SetFloat(stored);
    }
}

// A scrollbar's thumb shrinks as the range grows. With a track of 150 and an image length of 20, k
// is 10: range 0 fills the track, range 4 gives 0.6 * 130 + 20 = 98, and 10 or more gives 20.
void zkSliderWindow::ComputeThumbSize(const zkRectangle& track) {
    if (thumbMaterial == nullptr) {
        thumbWidth = thumbHeight = 0.0f;
        return;
    }
    GuiMaterialImageSize(thumbMaterial, thumbWidth, thumbHeight);
    if (!scrollbar) {
        return;
    }
    const float length = vertical ? track.h : track.w;
    float& along = vertical ? thumbHeight : thumbWidth;
    // An image longer than the track is cut to the track, so the interpolation below never starts
    // from a thumb that does not fit.
    const float minimum = std::min(along, length);
    // Has to come before k is used: a zero length would make k zero and divide by it, and a
    // negative one would give clamp reversed bounds.
    if (length <= 0.0f) {
        along = 0.0f;
        return;
    }
    const float k = length / THUMB_RANGE_DIVISOR;
    const float range = std::clamp(high - low, 0.0f, k);
    const float size = (1.0f - range / k) * (length - minimum) + minimum;
    along = size >= minimum ? std::min(size, length) : minimum;
}

// Runs after the keywords, since it needs the thumb's name and the cvar's name. An unknown cvar
// only brings a warning; cvar stays null and the slider is not drawn unless it has a partner.
void zkSliderWindow::FinishParse() {
    value = 0.0f;
    thumbMaterial = FindGuiMaterial(thumbShader.c_str());
    GuiMaterialImageSize(thumbMaterial, thumbWidth, thumbHeight);
    flags |= WINFLAG_FOCUSABLE | WINFLAG_HOLD_CAPTURE;
    if (cvarName.Length() > 0) {
        cvar = cvarSystem->Find(cvarName.GetText());
        if (cvar == nullptr) {
            common->Warning("zkSliderWindow::InitCvar: gui '%s' window '%s' references undefined cvar '%s'",
                            GuiName(), name.c_str(), cvarName.GetText());
        }
        return;
    }
    cvar = nullptr;
    if (partner == nullptr) {
        common->Warning("zkSliderWindow::InitCvar: gui '%s' window '%s' has an empty cvar string", GuiName(),
                        name.c_str());
    }
}

// Loads the cvar even when live updates are off, so an opened GUI starts from the stored setting
// rather than from an abandoned edit.
void zkSliderWindow::Activate(bool activate, zkStr& commands) {
    zkWindow::Activate(activate, commands);
    if (activate && partner == nullptr && cvar != nullptr) {
        value = CvarToSlider(cvar->GetFloat());
        gui->SetStateFloat(cvarName.GetText(), value);
    }
}

void zkSliderWindow::Draw(int, float, float) {
    if (cvar == nullptr && partner == nullptr) {
        return;
    }
    SyncCvar(true, false);
    // Clamped after the sync, because the cvar may hold a number outside the slider's bounds. Only
    // value is corrected; the key and the cvar keep theirs.
    if (value > high) {
        value = high;
    } else if (value < low) {
        value = low;
    }
    const float range = high - low;
    ComputeThumbSize(drawRect);
    // Guards the division by range below. An empty range therefore also leaves thumbRect as the
    // last full Draw set it.
    if (range <= 0.0f || dc == nullptr) {
        return;
    }
    // The thumb travels the track less its own length: for bounds 0 to 10, value 2.5, width 200
    // and thumb 20, p is 0.25 and the thumb starts 180 * 0.25 = 45 in.
    const float p = (value - low) / range;
    float x = drawRect.x;
    float y = drawRect.y;
    if (vertical) {
        y += std::max(0.0f, drawRect.h - thumbHeight) * (verticalFlip ? 1.0f - p : p);
    } else {
        x += std::max(0.0f, drawRect.w - thumbWidth) * p;
    }
    thumbRect = zkRectangle(x, y, thumbWidth, thumbHeight);
    zkVec4 colour = foreColor.Value();
    if (mouseOver && !noEvents && Contains(gui->CursorX(), gui->CursorY())) {
        colour = hoverColor.Value();
    } else {
        mouseOver = false;
    }
    // While dragging, the highlight stays on even if the cursor has left the window.
    if ((flags & WINFLAG_HAS_CAPTURE) != 0) {
        colour = hoverColor.Value();
        mouseOver = true;
    }
    dc->DrawImage(x, y, thumbWidth, thumbHeight, thumbMaterial, colour, 1.0f, 1.0f);
    if ((flags & WINFLAG_HAS_FOCUS) != 0) {
        dc->OutlineRect(x + 1.0f, y + 1.0f, thumbWidth - 2.0f, thumbHeight - 2.0f, 1.0f, colour);
    }
}

void zkSliderWindow::DrawBackground(const zkRectangle& backgroundRect) {
    if ((cvar == nullptr && partner == nullptr) || high - low <= 0.0f) {
        return;
    }
    ComputeThumbSize(backgroundRect);
    zkRectangle track = backgroundRect;
    // A plain slider's track is inset by half a thumb at each end, matching the path of the
    // thumb's centre: width 200 and thumb 20 leave 180, starting 10 in. A scrollbar keeps the full
    // rectangle.
    if (!scrollbar) {
        if (vertical) {
            track.y += thumbHeight * 0.5f;
            track.h = std::max(0.0f, track.h - thumbHeight);
        } else {
            track.x += thumbWidth * 0.5f;
            track.w = std::max(0.0f, track.w - thumbWidth);
        }
    }
    zkWindow::DrawBackground(track);
}

// A partner replaces the state key entirely. It receives this slider and can take the new number
// from GetValue.
void zkSliderWindow::PublishValue() {
    if (partner != nullptr) {
        partner->PartnerUpdated(this);
    } else {
        gui->SetStateFloat(cvarName.GetText(), value);
    }
}

// The caller saves value before its change and calls this last, so the script runs with the key
// and cvar already updated.
const char* zkSliderWindow::ReportChange(float before) {
    if (value == before) {
        return "";
    }
    RunScript(ON_SLIDERCHANGE);
    return pendingCommand.Length() > 0 ? FinishEvent() : "";
}

const char* zkSliderWindow::HandleEvent(const zkSysEvent* event, bool*) {
    if (event->type != SE_KEY || event->value2 == 0 || gui == nullptr) {
        return "";
    }
    const int key = event->value;
    if (key == K_MOUSE1) {
        // Capture must come first, because RouteMouse ignores a window that does not hold it. The
        // zero movement is harmless: RouteMouse works from the cursor's position.
        SetCapture(this);
        RouteMouse(0.0f, 0.0f);
        return "";
    }
    const float before = value;
    if (key == K_RIGHTARROW || key == K_KP_RIGHTARROW) {
        value = value + stepSize;
    } else if (key == K_LEFTARROW || key == K_KP_LEFTARROW) {
        value = value - stepSize;
    } else if (key == K_MOUSE2) {
        // Compares against the thumb rectangle stored by the last Draw; a cursor exactly level
        // with its top edge changes nothing.
        const float cursorY = gui->CursorY();
        if (cursorY > thumbRect.y) {
            value = value + stepSize;
        } else if (cursorY < thumbRect.y) {
            value = value - stepSize;
        }
    }
    PublishValue();
    if (partner == nullptr) {
        SyncCvar(false, false);
    }
    return ReportChange(before);
}

// Maps the cursor to a value by inverting Draw's placement, with the thumb centred on the cursor.
// With width 200, thumb 20 and bounds 0 to 10, a cursor 55 in is 45 past start, so value is 10 *
// 45 / 180 = 2.5.
const char* zkSliderWindow::RouteMouse(float, float) {
    if ((flags & WINFLAG_HAS_CAPTURE) == 0 || gui == nullptr) {
        return "";
    }
    const zkRectangle track(actualX, actualY, drawRect.w, drawRect.h);
    ComputeThumbSize(track);
    const float before = value;
    if (!vertical) {
        const float start = actualX + thumbWidth * 0.5f;
        const float length = std::max(0.0f, track.w - thumbWidth);
        const float cursorX = gui->CursorX();
        // Beyond either end the value snaps to a bound. The length test also avoids dividing by
        // zero when the thumb fills the track.
        if (length > 0.0f && cursorX >= start && cursorX <= start + length) {
            value = low + (high - low) * (cursorX - start) / length;
        } else {
            value = cursorX < start ? low : high;
        }
    } else {
        const float start = actualY + thumbHeight * 0.5f;
        const float length = std::max(0.0f, track.h - thumbHeight);
        const float cursorY = gui->CursorY();
        if (length > 0.0f && cursorY >= start && cursorY <= start + length) {
            float p = (cursorY - start) / length;
            p = verticalFlip ? 1.0f - p : p;
            value = low + (high - low) * p;
        } else if (cursorY < start) {
            value = verticalFlip ? high : low;
        } else {
            value = verticalFlip ? low : high;
        }
    }
    // This order matters: SyncCvar reads the key that PublishValue has just written.
    PublishValue();
    SyncCvar(false, false);
    return ReportChange(before);
}

void zkSliderWindow::RunNamedEvent(const char* eventName) {
    switch (MatchCvarEvent(eventName, cvarGroup.GetText())) {
        case CVAR_EVENT_READ:
            // Same load as in Activate, again regardless of live updates, so pending edits are
            // replaced by the cvar's number.
            if (partner == nullptr && cvar != nullptr) {
                value = CvarToSlider(cvar->GetFloat());
                gui->SetStateFloat(cvarName.GetText(), value);
            }
            break;
        case CVAR_EVENT_WRITE:
            // Forced, so that it also stores the edits of a slider without live updates.
            SyncCvar(false, true);
            break;
        case CVAR_EVENT_NONE:
            break;
    }
}
