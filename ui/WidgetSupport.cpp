/*
 * Holds helpers that keep no state of their own between calls. They classify input bytes, match
 * event names, give looked-up materials the GUI sort and parse numbers. AttachScrollbar relies on
 * the owner's child list and the caller's flag to tell a first call from a later one.
 */
#include "ui/WidgetSupport.h"

#include <cstdlib>
#include <cstring>

#include "framework/DeclManager.h"
#include "renderer/material/Material.h"
#include "ui/SliderWindow.h"

namespace {

constexpr char CVAR_READ_PREFIX[] = "cvar read ";
constexpr char CVAR_WRITE_PREFIX[] = "cvar write ";

bool UpperHalfTypeable(int c) {
    switch (c) {
        case 128: case 129: case 138: case 140: case 141: case 142: case 143: case 153: case 154:
        case 156: case 157: case 158: case 159: case 161: case 163: case 164: case 165: case 167:
        case 169: case 171: case 174: case 175: case 176: case 179: case 180: case 181: case 183:
        case 185: case 187:
            return true;
        default:
            return c >= 191 && c <= 255;
    }
}

}  // namespace

// Expects a byte as 0..255: a negative value, as from a sign-extended char, is rejected.
bool IsTypeableChar(int c) {
    return (c >= 32 && c <= 126) || UpperHalfTypeable(c);
}

cvarEvent_t MatchCvarEvent(const char* eventName, const char* group) {
    const size_t readLength = sizeof(CVAR_READ_PREFIX) - 1;
    const size_t writeLength = sizeof(CVAR_WRITE_PREFIX) - 1;
    if (std::strncmp(eventName, CVAR_READ_PREFIX, readLength) == 0) {
        // The whole rest must match: "cvar read video" fits the group "video" but not "vid".
        return std::strcmp(eventName + readLength, group) == 0 ? CVAR_EVENT_READ : CVAR_EVENT_NONE;
    }
    if (std::strncmp(eventName, CVAR_WRITE_PREFIX, writeLength) == 0) {
        return std::strcmp(eventName + writeLength, group) == 0 ? CVAR_EVENT_WRITE : CVAR_EVENT_NONE;
    }
    return CVAR_EVENT_NONE;
}

const zkMaterial* FindGuiMaterial(const char* name) {
    const zkMaterial* material = declManager->FindMaterial(name, true);
    SetGuiSort(material);
    return material;
}

void SetGuiSort(const zkMaterial* material) {
    if (material != nullptr) {
        // This changes the material object itself, so other holders of the same pointer see the
        // new sort too.
        const_cast<zkMaterial*>(material)->sort = zkMaterial::SORT_GUI;
    }
}

int LeadingInt(const char* text) {
    // Parsing stops at the first non-digit, so "12px" gives 12.
    return static_cast<int>(std::strtol(text, nullptr, 10));
}

zkSliderWindow* AttachScrollbar(zkWindow* owner, zkSliderWindow* made, bool& attached) {
    for (int i = 0; i < owner->GetChildCount(); i++) {
        auto* child = dynamic_cast<zkSliderWindow*>(owner->GetChild(i));
        if (child != nullptr && child->Partner() == owner) {
            return child;
        }
    }
    zkSliderWindow* scroller = attached ? new zkSliderWindow(owner->GetDC(), owner->GetGui()) : made;
    scroller->SetParent(owner);
    owner->InsertChild(scroller, nullptr);
    // The search above recognises the scrollbar by this link; without it the next call would add
    // another.
    scroller->SetPartner(owner);
    attached = true;
    return scroller;
}
