// Tab containers: the strip of buttons, one per "tabDef" page, laid out as
// a row or a column, drawn with images or fills and labelled with each
// page's text; and the separator lines around a page that leave a gap
// where its own button joins it.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/DeclManager.h"
#include "ui/CappedBar.h"
#include "ui/GuiCanvas.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/Window.h"

namespace {

constexpr float DEFAULT_TAB_HEIGHT = 20.0f;
constexpr float DEFAULT_BUTTON_EDGE = 8.0f;
constexpr int LABEL_CENTRED = 1;
constexpr const char TAB_EDGE[] = "guis/assets/menu/tabedge.tga";
constexpr const char TAB_STRIP[] = "guis/assets/menu/tabstrip.tga";
constexpr const char TAB_EDGE_ACTIVE[] = "guis/assets/menu/tabedgeactive.tga";
constexpr const char TAB_STRIP_ACTIVE[] = "guis/assets/menu/tabstripactive.tga";
// Fallback button fills for the active, hovered and remaining tabs. A page whose backColor has
// alpha above 0 replaces them in every state.
const zkVec4 FILL_ACTIVE(0.22f, 0.29f, 0.36f, 0.75f);
const zkVec4 FILL_HOVERED(0.17f, 0.23f, 0.3f, 0.68f);
const zkVec4 FILL_OTHER(0.1f, 0.14f, 0.19f, 0.55f);
const zkVec4 DEFAULT_SEPARATOR_COLOUR(0.74f, 0.81f, 0.88f, 1.0f);
// Order is left, top, right, bottom, as DrawPageSeparators reads x, y, z, w.
const zkVec4 DEFAULT_SEPARATOR_WIDTHS(1.0f, 1.0f, 1.0f, 1.0f);

// "a, b" or "a b".
bool ParsePairText(const char* text, float& a, float& b) {
    // Text without a comma stops the first pattern after one number, and the second pattern then
    // reads both. A failed read may still have changed a, so callers must reset or ignore the
    // pair.
    return text != nullptr && (std::sscanf(text, "%f , %f", &a, &b) == 2 || std::sscanf(text, "%f %f", &a, &b) == 2);
}

// The first text that names something: absent and empty names fall back.
const char* FirstNamed(const char* first, const char* second) {
    // The choice rests on the text alone. The result can still be null or empty when the second
    // name is.
    return first != nullptr && first[0] != '\0' ? first : second;
}

// A stretch along a separator line, in the same coordinates as the line itself.
struct interval_t {
    float start;
    float end;
};

}  // namespace

// start is an absolute coordinate, so the container must be the rectangle the layout was made
// from. With start 10 and step 40, button 2 begins at 90.
zkRectangle zkTabStripLayout::Button(const zkRectangle& container, int index) const {
    const float at = start + static_cast<float>(index) * step;
    return stacked ? zkRectangle(container.x, at, thickness, step) : zkRectangle(at, container.y, step, thickness);
}

// --- layout ---

bool zkWindow::LayoutTabStrip(const zkRectangle& r, int count, zkTabStripLayout& out) {
    // Besides rejecting an empty strip, this keeps the division for the step away from zero.
    if (count <= 0) {
        return false;
    }
    const float height = VarNumber("tabheight", 0.0f);
    // An unset, zero or negative "tabheight" gives 20. For a column this value is the width of the
    // buttons.
    out.thickness = height > 0.0f ? height : DEFAULT_TAB_HEIGHT;
    bool stacked = false;
    // A true "horizontal" selects the column, with buttons following each other along y. Unset or
    // unreadable text gives the row along x.
    out.stacked = ParseBoolText(VarText("horizontal"), &stacked) && stacked;
    float before = 0.0f;
    float after = 0.0f;
    if (!ParsePairText(VarText("tabmargins"), before, after)) {
        // Text with one readable number may have filled before, so both margins are cleared
        // together.
        before = after = 0.0f;
    }
    const float base = out.stacked ? r.y : r.x;
    const float size = out.stacked ? r.h : r.w;
    // The strip never gets thicker than the container, and a container with no extent across the
    // strip is turned down below.
    out.thickness = std::min(out.thickness, out.stacked ? r.w : r.h);
    out.start = base + before;
    out.end = base + size - after;
    // Margins that leave no room are dropped.
    if (out.start >= out.end) {
        out.start = base;
        out.end = base + size;
    }
    if (out.thickness <= 0.0f) {
        return false;
    }
    // The buttons share the remaining length equally. A row 300 wide at x 0 with margins "10, 20"
    // runs from 10 to 280, so three tabs get 90 each.
    out.step = (out.end - out.start) / static_cast<float>(count);
    return out.step > 0.0f;
}

// Uses the same layout as the drawing, so the clickable cells match the visible buttons. Returns
// the tab index, or -1 when the point is off the strip or no strip can be laid out.
int zkWindow::TabHitTest(float x, float y) {
    const int count = IsTabContainer() ? CountTabs() : 0;
    zkTabStripLayout layout;
    if (count == 0 || !LayoutTabStrip(drawRect, count, layout)) {
        return -1;
    }
    const float along = layout.stacked ? y : x;
    const float across = layout.stacked ? x : y;
    const float acrossStart = layout.stacked ? drawRect.x : drawRect.y;
    // Across the strip both edges count as inside.
    if (across < acrossStart || across > acrossStart + layout.thickness) {
        return -1;
    }
    for (int k = 0; k < count; k++) {
        const float cellStart = layout.start + static_cast<float>(k) * layout.step;
        const float cellEnd = cellStart + layout.step;
        // A cell holds its near edge; only the last one its far edge.
        if (along >= cellStart && (along < cellEnd || (k == count - 1 && along <= cellEnd))) {
            return k;
        }
    }
    return -1;
}

// Counts tab pages only, so the result is not an index into drawWindows: with a label, page A and
// page B in that order, page B is 1. DrawTabStrip numbers its buttons the same way, and activeTab
// is compared with those numbers.
int zkWindow::TabIndexOf(const zkWindow* page) const {
    int index = 0;
    for (int i = 0; i < drawWindows.Num(); i++) {
        if (!drawWindows[i]->IsTab()) {
            continue;
        }
        if (drawWindows[i] == page) {
            return index;
        }
        index++;
    }
    return -1;
}

// --- the strip ---

void zkWindow::DrawTabStrip() {
    const int count = CountTabs();
    zkTabStripLayout layout;
    if (dc == nullptr || count == 0 || !LayoutTabStrip(drawRect, count, layout)) {
        return;
    }
    // Without a gui there is no cursor, so a point at -1, -1 stands for it.
    const int hovered = gui != nullptr ? TabHitTest(gui->CursorX(), gui->CursorY()) : TabHitTest(-1.0f, -1.0f);
    int k = 0;
    for (int i = 0; i < drawWindows.Num(); i++) {
        zkWindow* page = drawWindows[i];
        // k advances only on tab pages, so other child windows leave no hole in the strip.
        if (page->IsTab()) {
            DrawTabButton(k, page, layout.Button(drawRect, k), layout.stacked, hovered);
            k++;
        }
    }
    // The pages' labels changed the font.
    SetFont();
}

// Works out colours and images for one button from the page's variables, then draws the bar and
// the caption on top. Active wins over hovered, so the active button shows no hover look.
void zkWindow::DrawTabButton(int index, zkWindow* page, const zkRectangle& button, bool stacked, int hovered) {
    const bool active = index == activeTab;
    const bool hover = !active && index == hovered;
    zkVec4 fill = active ? FILL_ACTIVE : (hover ? FILL_HOVERED : FILL_OTHER);
    if (page->backColor.Value().w > 0.0f) {
        fill = page->backColor.Value();
    }
    zkVec4 label = hover ? page->hoverColor.Value() : page->foreColor.Value();
    zkVec4 imageColour = page->matColor.Value();
    // After a failed read the page's own colour is set again, whatever the read left in label.
    if (active && !ParseVec4Text(page->VarText("activecolor"), &label)) {
        label = page->foreColor.Value();
    }
    if (hover && !ParseVec4Text(page->VarText("hovermatcolor"), &imageColour)) {
        imageColour = page->matColor.Value();
    }

    auto material = [](const char* name) {
        return name != nullptr && name[0] != '\0' ? declManager->FindMaterial(name, true) : nullptr;
    };
    zkCapImages images;
    // Images are settled piece by piece. An active button takes its active pieces first, and a
    // piece still missing falls back to the ordinary one, so a page may define just an active
    // middle.
    if (active) {
        images.start = material(FirstNamed(page->VarText("buttonactiveleftmat"), page->VarText("activeleftmat")));
        images.middle =
            material(FirstNamed(page->VarText("buttonactivemiddlemat"), page->VarText("activemiddlemat")));
        images.end = material(FirstNamed(page->VarText("buttonactiverightmat"), page->VarText("activerightmat")));
    }
    if (images.start == nullptr) {
        images.start = material(FirstNamed(page->VarText("buttonleftmat"), page->VarText("leftmat")));
    }
    if (images.middle == nullptr) {
        images.middle = material(FirstNamed(page->VarText("buttonmiddlemat"), page->VarText("middlemat")));
    }
    if (images.end == nullptr) {
        images.end = material(FirstNamed(page->VarText("buttonrightmat"), page->VarText("rightmat")));
    }
    // The stock images serve only a row whose page gave no image at all. They have no end piece,
    // and a column without images is drawn as a plain fill.
    if (!stacked && !images.Any()) {
        images.start = material(active ? TAB_EDGE_ACTIVE : TAB_EDGE);
        images.middle = material(active ? TAB_STRIP_ACTIVE : TAB_STRIP);
    }
    const float edge = page->VarNumber("buttonedgewidth", DEFAULT_BUTTON_EDGE);
    // A negative width falls back to 8, while 0 is kept.
    const float capLength = edge >= 0.0f ? edge : DEFAULT_BUTTON_EDGE;
    if (!images.Any()) {
        dc->FillRect(button.x, button.y, button.w, button.h, fill);
    } else {
        DrawCappedBar(dc, button, stacked, images, capLength, imageColour, fill);
    }

    // This changes the canvas font for whatever is drawn next, which is why DrawTabStrip restores
    // its own after the loop.
    dc->SelectFont(page->fontIndex);
    const zkRectangle labelRect(button.x + page->textAlignX, button.y + page->textAlignY, button.w, button.h);
    const char* caption = page->text.GetText();
    const float scale = static_cast<float>(page->textScale);
    if (page->shadow != 0) {
        // Stripping works in place, so it needs a writable copy, and the extra element holds the
        // terminating zero. Without it, colour codes in the caption could tint the black shadow.
        std::vector<char> plain(caption, caption + std::strlen(caption) + 1);
        zkStr::StripColorCodes(plain.data());
        const zkRectangle moved(labelRect.x + page->shadow, labelRect.y + page->shadow, labelRect.w, labelRect.h);
        // Drawn before the caption so that the caption covers it; it shares the label's alpha and
        // fades with it.
        dc->DrawTextBlock(plain.data(), scale, LABEL_CENTRED, zkVec4(0.0f, 0.0f, 0.0f, label.w), moved, false);
    }
    dc->DrawTextBlock(caption, scale, LABEL_CENTRED, label, labelRect, false);
}

// --- page separators ---

void zkWindow::DrawPageSeparators() {
    if (dc == nullptr || !IsTab() || parent == nullptr || !parent->IsTabContainer()) {
        return;
    }
    // A bare page that only holds a nested container draws no lines.
    const bool drawsBackground = backgroundMaterial != nullptr && matColor.Value().w > 0.0f;
    // Here it is enough that a variable exists; its text is not looked at.
    const bool hasCaps = LookupWinVar("leftmat", false, nullptr) != nullptr ||
                         LookupWinVar("middlemat", false, nullptr) != nullptr ||
                         LookupWinVar("rightmat", false, nullptr) != nullptr;
    bool holdsContainer = false;
    for (int i = 0; i < drawWindows.Num(); i++) {
        holdsContainer = holdsContainer || drawWindows[i]->IsTabContainer();
    }
    // A nested container alone is not reason enough to skip the lines: a visible back colour, a
    // background image or a cap variable brings them back.
    if (!(backColor.Value().w > 0.0f) && !drawsBackground && !hasCaps && holdsContainer) {
        return;
    }
    zkVec4 widths;
    // Both spellings are accepted, and the first one wins if it has text.
    if (!ParseVec4Text(FirstNamed(VarText("seperatorlines"), VarText("separatorlines")), &widths)) {
        widths = DEFAULT_SEPARATOR_WIDTHS;
    }
    bool fullSpan = false;
    if (!ParseBoolText(FirstNamed(VarText("seperatormargin"), VarText("separatormargin")), &fullSpan)) {
        fullSpan = false;
    }
    zkVec4 colour;
    // The page's own colour comes first, then the container's, then the default.
    if (!ParseVec4Text(VarText("sepcolor"), &colour) && !ParseVec4Text(parent->VarText("sepcolor"), &colour)) {
        colour = DEFAULT_SEPARATOR_COLOUR;
    }

    zkTabStripLayout layout;
    const bool laidOut = parent->LayoutTabStrip(parent->drawRect, parent->CountTabs(), layout);
    const zkRectangle gap = laidOut ? layout.Button(parent->drawRect, parent->TabIndexOf(this)) : zkRectangle();
    const int gapCount = laidOut ? 1 : 0;

    zkRectangle area = drawRect;
    float before = 0.0f;
    float after = 0.0f;
    // Unless the lines span the full page, they are shortened by the strip's margins: a page 300
    // wide at x 0 with "10, 20" gets lines from 10 to 280.
    if (!fullSpan && ParsePairText(parent->VarText("tabmargins"), before, after)) {
        if (layout.stacked) {
            area.y += before;
            area.h -= before + after;
        } else {
            area.x += before;
            area.w -= before + after;
        }
    }
    if (area.w <= 0.0f || area.h <= 0.0f) {
        return;
    }
    // A line wider than the area is cut to it, so the right and bottom lines cannot start before
    // the area does.
    const float left = std::min(widths.x, area.w);
    const float top = std::min(widths.y, area.h);
    const float right = std::min(widths.z, area.w);
    const float bottom = std::min(widths.w, area.h);
    if (widths.x > 0.0f) {
        DrawSeparatorLine(dc, zkRectangle(area.x, area.y, left, area.h), false, colour, &gap, gapCount);
    }
    if (widths.y > 0.0f) {
        DrawSeparatorLine(dc, zkRectangle(area.x, area.y, area.w, top), true, colour, &gap, gapCount);
    }
    if (widths.z > 0.0f) {
        DrawSeparatorLine(dc, zkRectangle(area.x + area.w - right, area.y, right, area.h), false, colour, &gap,
                          gapCount);
    }
    if (widths.w > 0.0f) {
        DrawSeparatorLine(dc, zkRectangle(area.x, area.y + area.h - bottom, area.w, bottom), true, colour, &gap,
                          gapCount);
    }
}

// Turns the gaps that touch the line into stretches along it, then fills what lies between them. A
// line from 0 to 300 with a button over 100 to 200 is drawn as 0 to 100 and 200 to 300.
void zkWindow::DrawSeparatorLine(zkGuiCanvas* dc, const zkRectangle& line, bool horizontal, const zkVec4& colour,
                                 const zkRectangle* gaps, int gapCount) {
    if (dc == nullptr || !(line.w > 0.0f && line.h > 0.0f)) {
        return;
    }
    // Along the line: x for a horizontal one, y for a vertical one.
    const float lineStart = horizontal ? line.x : line.y;
    const float lineEnd = lineStart + (horizontal ? line.w : line.h);
    std::vector<interval_t> cuts;
    for (int i = 0; i < gapCount && gaps != nullptr; i++) {
        const zkRectangle& g = gaps[i];
        // Touching counts as crossing: a button that ends at y 20 cuts a line that starts at y 20.
        const bool crosses = horizontal ? (g.y <= line.y + line.h && line.y <= g.y + g.h)
                                        : (g.x <= line.x + line.w && line.x <= g.x + g.w);
        const float start = std::max(horizontal ? g.x : g.y, lineStart);
        const float end = std::min(horizontal ? g.x + g.w : g.y + g.h, lineEnd);
        // Clipping to the line can leave nothing, as when a button only meets the end of a line at
        // a corner; such stretches are dropped.
        if (crosses && start < end) {
            cuts.push_back({start, end});
        }
    }
    auto fill = [&](float from, float to) {
        if (horizontal) {
            dc->FillRect(from, line.y, to - from, line.h, colour);
        } else {
            dc->FillRect(line.x, from, line.w, to - from, colour);
        }
    };
    // The merge below compares a cut with the last merged one only, so the cuts must be in order
    // of their start.
    std::sort(cuts.begin(), cuts.end(), [](const interval_t& a, const interval_t& b) { return a.start < b.start; });
    std::vector<interval_t> merged;
    for (const interval_t& cut : cuts) {
        if (!merged.empty() && cut.start <= merged.back().end) {
            // Taking the larger end matters when one cut lies inside another: 10 to 80 followed by
            // 20 to 40 stays 10 to 80.
            merged.back().end = std::max(merged.back().end, cut.end);
        } else {
            merged.push_back(cut);
        }
    }
    float position = lineStart;
    for (const interval_t& cut : merged) {
        if (position < cut.start) {
            fill(position, cut.start);
        }
        position = cut.end;
    }
    if (position < lineEnd) {
        fill(position, lineEnd);
    }
}
