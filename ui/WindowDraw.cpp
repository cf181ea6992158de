// Drawing one window: the redraw pass over the tree, the background (fill,
// screen-edge extension, material, button caps), the text with its shadow,
// and the debug overlays.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "baselib/math/Matrix.h"
#include "baselib/math/Math.h"
#include "framework/CVar.h"
#include "framework/CVarSystem.h"
#include "ui/CappedBar.h"
#include "ui/GuiCanvas.h"
#include "ui/GuiMaterialSize.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/Window.h"

// Redraws a window and everything below it in one recursive pass. Redraw ticks the desktop, lays
// the window out, shifts its rectangles by the caller's offset, paints the background, the frame
// and the window's own contents, recurses into drawWindows and shifts the rectangles back. The
// background, text and overlay methods run between those two shifts and so find drawRect,
// clientRect and textRect in their final position. The clip stack and the canvas's clippingEnabled
// switch are shared by the whole pass, so whoever changes them puts them back before the next
// window draws.
zkCVar gui_debug("gui_debug", "0", CVAR_GUI | CVAR_INTEGER,
                 "show the windows' rectangles (1 = outlines, 2 = rectangles as text)", 0.0f, 2.0f);
// Besides the labels, this makes DrawGuiCursor draw the cursor for every visible window, whatever
// the desktop's cursor flags say.
zkCVar gui_edit("gui_edit", "0", CVAR_GUI | CVAR_BOOL, "GUI editing: position and size labels on windows with text");

namespace {

// WindowEvents.cpp has its own copy of this keyword for UpdateTabs. The two must stay the same, or
// a window would choose an active tab without hiding the others, or the reverse.
constexpr const char TAB_CONTAINER_KEYWORD[] = "tabContainerDef";
constexpr const char SUPER_WINDOW_KEYWORD[] = "superWindowDef";
constexpr int DEBUG_OUTLINES = 1;
constexpr int DEBUG_RECTANGLES = 2;
constexpr float EDIT_LABEL_SCALE = 0.25f;
constexpr float EDIT_LABEL_WIDTH = 100.0f;
constexpr float EDIT_LABEL_HEIGHT = 20.0f;
constexpr float EDIT_LABEL_ABOVE = 15.0f;
constexpr float EDIT_LABEL_BELOW = 5.0f;
constexpr float SHOW_TIME_SCALE = 0.35f;
constexpr zkRectangle SHOW_TIME_RECT(100.0f, 0.0f, 80.0f, 80.0f);
constexpr zkRectangle SHOW_COORDS_RECT(0.0f, 0.0f, 100.0f, 20.0f);
constexpr zkRectangle DEBUG_NAME_RECT(0.0f, 20.0f, 300.0f, 20.0f);
// r_skipGuiShaders: 1 skips GUIs altogether, 2 skips their drawing only.
constexpr int SKIP_ALL = 1;
// The desktop still ticks with this value, because Redraw tests it only after the tick; time goes
// on while nothing is painted.
constexpr int SKIP_DRAWING = 2;
// 3 draws but leaves the desktop's tick to the events.
constexpr int SKIP_EVENTS = 3;
// Compared with the top edge of the shifted drawRect: a credit window at y 351 still waits, one at
// y 350 starts.
constexpr float CREDIT_START_Y = 350.0f;

// Written as "greater than" tests so that a NaN width or height counts as no area. DrawScreenEdges
// also relies on this before it divides by r.w or r.h.
bool HasArea(const zkRectangle& r) {
    return r.w > 0.0f && r.h > 0.0f;
}

// Works on a copy because the codes are stripped in place and the source text belongs to the
// caller. The extra byte takes the terminator along. After stripping, the string may be shorter
// than the vector, so read it up to its terminator and not by the vector's size. The text must not
// be null.
std::vector<char> WithoutColours(const char* text) {
    std::vector<char> copy(text, text + std::strlen(text) + 1);
    zkStr::StripColorCodes(copy.data());
    return copy;
}

}  // namespace

// --- helpers ---

const char* zkWindow::VarText(const char* varName) {
    // Null means that the window has no such variable. An existing variable with empty text gives
    // an empty string instead, and VarNumber treats the two differently.
    zkWinVar* var = LookupWinVar(varName, false, nullptr);
    return var != nullptr ? var->GetText() : nullptr;
}

float zkWindow::VarNumber(const char* varName, float fallback) {
    const char* value = VarText(varName);
    // The fallback covers a missing variable only. A variable whose text holds no number gives 0,
    // since that is what atof returns: "abc" yields 0 and not the fallback.
    return value != nullptr ? static_cast<float>(std::atof(value)) : fallback;
}

bool zkWindow::HasFrameMaterials() {
    // Either material variable is enough, and only its existence is asked, not whether it names a
    // usable material. DrawBackground uses the answer twice: to allow margins and to leave out the
    // button caps.
    return FindExistingVar("cornermat") != nullptr || FindExistingVar("topmat") != nullptr;
}

bool zkWindow::IsHovered() const {
    // Hover is recorded in the parent, so a window without a parent is never hovered. A window
    // with noEvents set keeps its normal colours and images even while the parent points at it.
    return parent != nullptr && parent->overChild == this && !noEvents;
}

bool zkWindow::IsTabContainer() const {
    return zkStr::CompareNoCase(definitionType.c_str(), TAB_CONTAINER_KEYWORD) == 0;
}

bool zkWindow::IsSuperWindow() const {
    return zkStr::CompareNoCase(definitionType.c_str(), SUPER_WINDOW_KEYWORD) == 0;
}

// --- the pass over the tree ---

void zkWindow::Redraw(float x, float y) {
    if (parent != nullptr) {
        // GUI and canvas are handed down from the parent on every pass. As parents draw before
        // their children, a window moved under another GUI picks up the new pair before it uses
        // either.
        gui = parent->gui != gui ? parent->gui : gui;
        dc = parent->dc != dc ? parent->dc : dc;
    }
    const int skip = cvarSystem->GetInteger("r_skipGuiShaders");
    // Returning here is harmless to the rectangles, because they are shifted only further down.
    // Any new early return after the shift would have to undo it first.
    if (gui == nullptr || dc == nullptr || skip == SKIP_ALL) {
        return;
    }
    const int time = gui->GetTime();
    // Only the desktop ticks, once per pass and before any layout, so the whole tree below is
    // drawn for the same moment.
    if ((flags & WINFLAG_DESKTOP) != 0 && skip != SKIP_EVENTS) {
        Tick(time);
    }
    if (skip == SKIP_DRAWING) {
        return;
    }
    if ((flags & WINFLAG_SHOWTIME) != 0) {
        // The subtraction is done in 64 bits so that a far-off timeLine cannot overflow an int.
        // With a time of 5000 and a timeLine of 2000 the line reads 3.0 seconds.
        const zkStr line = FormatTemp(" %0.1f seconds\n%s", static_cast<float>(static_cast<int64_t>(time) - timeLine) / 1000.0f,
                                      gui->GetStateDict().GetString("name"));
        dc->DrawTextBlock(line.c_str(), SHOW_TIME_SCALE, 0, zkGuiCanvas::colorWhite, SHOW_TIME_RECT, false);
    }
    if ((flags & WINFLAG_SHOWCOORDS) != 0) {
        dc->clippingEnabled = false;
        const zkStr line = FormatTemp("x: %i y: %i  cursorx: %i cursory: %i", TruncateToInt(rect.Value().x),
                                      TruncateToInt(rect.Value().y), TruncateToInt(gui->CursorX()),
                                      TruncateToInt(gui->CursorY()));
        dc->DrawTextBlock(line.c_str(), EDIT_LABEL_SCALE, 0, zkGuiCanvas::colorWhite, SHOW_COORDS_RECT, false);
        dc->clippingEnabled = true;
    }
    // Done before the layout and the child loop: it sets the visible flags of the tabs and
    // activeTab, which the loop below compares against.
    UpdateTabs(true);
    // Computes the rectangles without an offset; the caller's x and y are added just after and
    // taken off at the end of the method. Code that reads these members outside the pass therefore
    // sees them unshifted.
    CalcClientRect(0.0f, 0.0f);
    dc->SetVirtualSize(forceAspectWidth, forceAspectHeight);
    drawRect.x += x, drawRect.y += y;
    clientRect.x += x, clientRect.y += y;
    textRect.x += x, textRect.y += y;
    actualX = drawRect.x;
    actualY = drawRect.y;
    RunCallEvents();
    // ResetTime clears noTime, so this branch does not fire again on the next frame unless
    // something sets noTime once more.
    if (zkStr::CompareNoCase(definitionType.c_str(), "creditDef") == 0 && creditsEnabled && noTime &&
        drawRect.y <= CREDIT_START_Y) {
        // Credits start their time line once they have scrolled up far enough.
        ResetTime(0);
        // The index -1 asks for no register; the call is made only to force an evaluation, so that
        // the time events below work with fresh values.
        EvalRegs(-1, true);
        RunTimeEvents();
        RunCallEvents();
    }

    if (visible) {
        SetFont();
        zkVec3 savedOrigin;
        zkMat3 savedMatrix;
        // Children are drawn inside this window's transform. The saved one is put back after the
        // loop, so that siblings do not inherit it.
        dc->GetTransform(savedOrigin, savedMatrix);
        SetupTransform(x, y);
        DrawBackground(drawRect);
        DrawBorderAndFrame(drawRect);
        // Decided once and kept in a local, so that the push and the pop match even if something
        // drawn in between changes the flags. Background and border are painted before the push
        // and are therefore not cut to the client rectangle.
        const bool clip = (flags & WINFLAG_NOCLIP) == 0;
        if (clip) {
            zkRectangle clipRect = clientRect;
            if ((flags & WINFLAG_DESKTOP) != 0) {
                // The desktop's clip covers the bars beside its virtual screen.
                float padX = 0.0f;
                float padY = 0.0f;
                // With a margin of 80 on both sides the clip starts 80 further left and grows by
                // 160, which keeps the right edge 80 beyond the client rectangle. Without this,
                // DrawScreenEdges of windows below the desktop would be cut off.
                dc->GetAspectMargins(forceAspectWidth, forceAspectHeight, &padX, &padY);
                clipRect.x -= padX > 0.0f ? padX : 0.0f;
                clipRect.w += padX > 0.0f ? 2.0f * padX : 0.0f;
                clipRect.y -= padY > 0.0f ? padY : 0.0f;
                clipRect.h += padY > 0.0f ? 2.0f * padY : 0.0f;
            }
            dc->PushClip(clipRect);
        }
        Draw(time, x, y);
        if (gui_debug.GetInteger() != 0) {
            DebugDraw(time, x, y);
        }
        const bool container = IsTabContainer();
        int tab = 0;
        // Children come after the window's own contents and so paint over them; among themselves,
        // later entries of drawWindows cover earlier ones.
        for (int i = 0; i < drawWindows.Num(); i++) {
            zkWindow* child = drawWindows[i];
            // A container shows only its active page.
            if (container && child->IsTab() && tab++ != activeTab) {
                continue;
            }
            // Children are placed relative to the client rectangle, which already contains this
            // window's offset; offsets thus add up from level to level.
            child->Redraw(clientRect.x + child->xOffset, clientRect.y + child->yOffset);
        }
        dc->SetTransform(savedOrigin, savedMatrix);
        if (clip) {
            dc->PopClip();
        }
        // After the clip is popped and the transform restored, so that for the desktop the cursor
        // lies on top of all windows and is not cut by them.
        DrawGuiCursor();
        if (gui_debug.GetInteger() != 0 && (flags & WINFLAG_DESKTOP) != 0) {
            dc->clippingEnabled = false;
            const zkStr cursor = FormatTemp("x: %1.f y: %1.f", gui->CursorX(), gui->CursorY());
            dc->DrawTextBlock(cursor.c_str(), EDIT_LABEL_SCALE, 0, zkGuiCanvas::colorWhite, SHOW_COORDS_RECT, false);
            dc->DrawTextBlock(gui->GetSourceFile(), EDIT_LABEL_SCALE, 0, zkGuiCanvas::colorWhite, DEBUG_NAME_RECT,
                              false);
            dc->clippingEnabled = true;
        }
    }
    // Runs for invisible windows too, since the shift was made before visibility was tested.
    drawRect.x -= x, drawRect.y -= y;
    clientRect.x -= x, clientRect.y -= y;
    textRect.x -= x, textRect.y -= y;
}

void zkWindow::DrawGuiCursor() {
    const bool desktop = (flags & WINFLAG_DESKTOP) != 0;
    // Outside edit mode only the desktop draws a cursor, and only if neither its flag nor
    // hideCursor suppresses it. The GUI must also be active, except for menu GUIs, which show
    // their cursor regardless.
    if (!gui_edit.GetBool() &&
        (!desktop || (flags & WINFLAG_NOCURSOR) != 0 || hideCursor ||
         (!gui->IsActive() && (flags & WINFLAG_MENUGUI) == 0))) {
        return;
    }
    // The cursor is placed in plain canvas coordinates, so a rotation or shear of the window must
    // not act on it.
    zkMat3 identity;
    identity.Identity();
    dc->SetTransform(zkVec3(0.0f, 0.0f, 0.0f), identity);
    gui->DrawCursor();
}

// --- own contents ---

void zkWindow::Draw(int, float, float) {
    if (dc == nullptr) {
        return;
    }
    // A container paints its tab strip instead of text, and a tab inside a container paints
    // nothing of its own here; its children are still drawn by Redraw.
    if (IsTabContainer()) {
        DrawTabStrip();
        return;
    }
    if (IsTab() && parent != nullptr && parent->IsTabContainer()) {
        return;
    }
    // A bound text is refreshed right before it is read, so a changed GUI state shows in the same
    // frame. The pointer must be fetched after this, not before.
    if (text.IsBound() && text.ResolvedKey()[0] != '\0') {
        text.Update();
    }
    const char* shown = text.GetText();
    if (shown[0] == '\0') {
        return;
    }
    const zkVec4& colour = IsHovered() ? hoverColor.Value() : foreColor.Value();
    // When DrawTrails reports that it did the drawing, the plain text, its shadow and the edit
    // labels are all left out.
    if (DrawTrails(colour)) {
        return;
    }
    const bool wrap = (flags & WINFLAG_NOWRAP) == 0;
    // The shadow goes first, so that the text covers it where they overlap.
    if (shadow != 0) {
        DrawTextShadow(shown, colour.w, textRect);
    }
    dc->DrawTextBlock(shown, static_cast<float>(textScale), textAlign, colour, textRect, wrap);
    if (gui_edit.GetBool()) {
        DrawEditLabels();
    }
}

void zkWindow::DrawTextShadow(const char* shown, float alpha, const zkRectangle& r) {
    // Colour codes embedded in the text would override the black, so they are removed. The shadow
    // takes the alpha of the text and therefore fades with it.
    const std::vector<char> plain = WithoutColours(shown);
    const zkVec4 black(0.0f, 0.0f, 0.0f, alpha);
    // A shadow of 2 moves a text rectangle at (10, 20) to (12, 22). The size stays the same so
    // that wrapping breaks the lines where the text does.
    const zkRectangle moved(r.x + shadow, r.y + shadow, r.w, r.h);
    dc->DrawTextBlock(plain.data(), static_cast<float>(textScale), textAlign, black, moved,
                      (flags & WINFLAG_NOWRAP) == 0);
}

void zkWindow::DrawEditLabels() {
    const zkRectangle& r = rect.Value();
    // The labels lie outside the window's rectangle and would be clipped away. For a window at
    // (100, 50) of size 200 by 30, the position is written at (100, 35) and the size at (300, 85).
    dc->clippingEnabled = false;
    const zkStr position = FormatTemp("x: %i  y: %i", TruncateToInt(r.x), TruncateToInt(r.y));
    dc->DrawTextBlock(position.c_str(), EDIT_LABEL_SCALE, 0, zkGuiCanvas::colorWhite,
                      zkRectangle(r.x, r.y - EDIT_LABEL_ABOVE, EDIT_LABEL_WIDTH, EDIT_LABEL_HEIGHT), false);
    const zkStr size = FormatTemp("w: %i  h: %i", TruncateToInt(r.w), TruncateToInt(r.h));
    dc->DrawTextBlock(size.c_str(), EDIT_LABEL_SCALE, 0, zkGuiCanvas::colorWhite,
                      zkRectangle(r.x + r.w, r.y + r.h + EDIT_LABEL_BELOW, EDIT_LABEL_WIDTH, EDIT_LABEL_HEIGHT),
                      false);
    dc->clippingEnabled = true;
}

// --- background ---

void zkWindow::DrawBackground(const zkRectangle& drawRectangle) {
    if (dc == nullptr) {
        return;
    }
    zkRectangle r = drawRectangle;
    const bool framed = HasFrameMaterials();
    zkVec4 margins;
    // The margins are ordered left, right, top, bottom. Margins of 4, 6, 2, 3 turn a rectangle at
    // (0, 0) of 100 by 50 into one at (4, 2) of 90 by 45. They apply only to super windows with
    // frame materials, and the reduced rectangle is then used for all that follows here.
    if (framed && IsSuperWindow() && ParseVec4Text(VarText("margins"), &margins)) {
        r.x += margins.x;
        r.y += margins.z;
        r.w -= margins.x + margins.y;
        r.h -= margins.z + margins.w;
    }
    // The fill lies below the material, so it shows through wherever the material is transparent.
    if (backColor.Value().w != 0.0f && HasArea(r)) {
        dc->FillRect(r.x, r.y, r.w, r.h, backColor.Value());
    }
    DrawScreenEdges(r);
    if (backgroundMaterial != nullptr && matColor.Value().w != 0.0f && HasArea(r)) {
        float scaleX = matScaleX;
        float scaleY = matScaleY;
        float imageWidth = 0.0f;
        float imageHeight = 0.0f;
        // The scale becomes the ratio of window to image: a window 256 wide with an image 64 wide
        // gets 4. If the image size cannot be had, matScaleX and matScaleY stay in force.
        if ((flags & WINFLAG_NATURALMATSCALE) != 0 &&
            GuiMaterialImageSize(backgroundMaterial, imageWidth, imageHeight)) {
            scaleX = r.w / imageWidth;
            scaleY = r.h / imageHeight;
        }
        dc->DrawImage(r.x, r.y, r.w, r.h, backgroundMaterial, matColor.Value(), scaleX, scaleY);
    }
    if (!framed) {
        DrawButtonCaps(r);
    }
}

void zkWindow::DrawScreenEdges(const zkRectangle& r) {
    if (!HasArea(r) || !(matColor.Value().w > 0.0f)) {
        return;
    }
    float gapX = 0.0f;
    float gapY = 0.0f;
    // The gaps are the bars that a forced aspect ratio leaves beside or above the virtual screen.
    // Only one direction is filled, with the horizontal one tested first.
    dc->GetAspectMargins(forceAspectWidth, forceAspectHeight, &gapX, &gapY);
    const zkVec4& colour = matColor.Value();
    // The part of each image that adjoins the window fills the gap.
    if (gapX > 0.0f) {
        const float reference = forceAspectWidth > 0.0f ? forceAspectWidth : r.w;
        // A gap of 80 against a width of 640 gives 0.125: the left image shows its last eighth,
        // from 0.875 to 1, and the right image its first. The limit of 1 keeps the coordinates
        // inside the image when the gap is wider than the reference; the image is then stretched.
        const float f = std::min(gapX / reference, 1.0f);
        if (f <= 0.0f) {
            return;
        }
        if (const zkMaterial* left = GetMaterialVar("backgroundleft")) {
            dc->DrawImageRegion(r.x - gapX, r.y, gapX, r.h, left, colour, 1.0f - f, 0.0f, 1.0f, 1.0f);
        }
        if (const zkMaterial* right = GetMaterialVar("backgroundright")) {
            dc->DrawImageRegion(r.x + r.w, r.y, gapX, r.h, right, colour, 0.0f, 0.0f, f, 1.0f);
        }
    } else if (gapY > 0.0f) {
        const float reference = forceAspectHeight > 0.0f ? forceAspectHeight : r.h;
        const float f = std::min(gapY / reference, 1.0f);
        if (f <= 0.0f) {
            return;
        }
        if (const zkMaterial* top = GetMaterialVar("backgroundtop")) {
            dc->DrawImageRegion(r.x, r.y - gapY, r.w, gapY, top, colour, 0.0f, 1.0f - f, 1.0f, 1.0f);
        }
        if (const zkMaterial* bottom = GetMaterialVar("backgroundbottom")) {
            dc->DrawImageRegion(r.x, r.y + r.h, r.w, gapY, bottom, colour, 0.0f, 0.0f, 1.0f, f);
        }
    }
}

void zkWindow::DrawButtonCaps(const zkRectangle& r) {
    const bool hovered = IsHovered();
    zkCapImages images;
    if (hovered) {
        images.start = GetMaterialVar("lefthovermat");
        images.middle = GetMaterialVar("middlehovermat");
        images.end = GetMaterialVar("righthovermat");
    }
    // Every part falls back by itself. If only "middlehovermat" is defined, a hovered button keeps
    // its normal ends and changes just the middle.
    images.start = images.start != nullptr ? images.start : GetMaterialVar("leftmat");
    images.middle = images.middle != nullptr ? images.middle : GetMaterialVar("middlemat");
    images.end = images.end != nullptr ? images.end : GetMaterialVar("rightmat");
    if (!images.Any()) {
        return;
    }
    const float edgeWidth = VarNumber("edgewidth", -1.0f);
    // A missing or negative "edgewidth" means half the height, so a button 32 high gets caps of
    // 16. An explicit 0 is respected.
    const float capLength = edgeWidth >= 0.0f ? edgeWidth : r.h * 0.5f;
    zkVec4 colour = matColor.Value();
    zkVec4 hoverColour;
    // The hover colour replaces the material colour only if its text can be read as four numbers;
    // otherwise the button keeps matColor.
    if (hovered && ParseVec4Text(VarText("hovermatcolor"), &hoverColour)) {
        colour = hoverColour;
    }
    DrawCappedBar(dc, r, false, images, capLength, colour, backColor.Value());
}

// --- debug overlay ---

void zkWindow::DebugDraw(int, float, float) {
    if (dc == nullptr) {
        return;
    }
    // Overlays must show even where the window itself is clipped. The call comes from inside
    // Redraw, so the draw and client rectangles reported include the offset, while "Rect" is the
    // window's own value.
    dc->clippingEnabled = false;
    const int level = gui_debug.GetInteger();
    if (level == DEBUG_OUTLINES) {
        dc->OutlineRect(drawRect.x, drawRect.y, drawRect.w, drawRect.h, 1.0f, zkGuiCanvas::colorRed);
    } else if (level == DEBUG_RECTANGLES) {
        zkStr report = text.GetText();
        if (report.Length() > 0) {
            report += "\n";
        }
        const zkRectangle& r = rect.Value();
        report += FormatTemp("Rect: %0.1f, %0.1f, %0.1f, %0.1f\n", r.x, r.y, r.w, r.h);
        report += FormatTemp("Draw Rect: %0.1f, %0.1f, %0.1f, %0.1f\n", drawRect.x, drawRect.y, drawRect.w, drawRect.h);
        report += FormatTemp("Client Rect: %0.1f, %0.1f, %0.1f, %0.1f\n", clientRect.x, clientRect.y, clientRect.w,
                             clientRect.h);
        const float cursorX = gui != nullptr ? gui->CursorX() : 0.0f;
        const float cursorY = gui != nullptr ? gui->CursorY() : 0.0f;
        report += FormatTemp("Cursor: %0.1f : %0.1f\n", cursorX, cursorY);
        dc->DrawTextBlock(report.c_str(), static_cast<float>(textScale), textAlign, foreColor.Value(), textRect, true);
    }
    dc->clippingEnabled = true;
}
