/*
 * Shows rows of text or icons read from GUI state, lets mouse and keyboard select among them, and
 * writes the selection back to the state. ReadItems rebuilds the rows on activation and on state
 * changes, and HandleEvent changes the selection, scrolls to it and publishes it. The scrollbar's
 * value and firstRow describe the same position, so code that sets one brings the other along.
 * Column settings are collected as plain text while parsing and turned into tabInfo at the end,
 * which Draw then uses to split rows at their tabs.
 */
#include "ui/ListWindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "baselib/math/Math.h"
#include "baselib/parse/Parser.h"
#include "baselib/parse/Token.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "sys/events/SysEvent.h"
#include "framework/input/KeyInput.h"
#include "framework/input/KeyNumbers.h"
#include "renderer/material/Material.h"
#include "ui/GuiCanvas.h"
#include "ui/GuiMaterialSize.h"
#include "ui/SliderWindow.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/WidgetSupport.h"

namespace {

constexpr int COLUMN_GAP = 4;
// A row text without tabs skips a first column narrower than this.
constexpr int NARROW_FIRST_COLUMN = 5;
// Draw shifts row backgrounds down by this and ClickedRow subtracts it again; the two must agree
// or clicks near a row's edge pick its neighbour.
constexpr float ROW_BACKGROUND_OFFSET = 3.0f;
constexpr float ROW_TEXT_OFFSET = 1.0f;
constexpr float ROW_CELL_EXTRA = 3.0f;
constexpr int COLUMN_PARSER_FLAGS = LexFlag_ErrorsAsWarnings | LexFlag_NoStringConcat | LexFlag_NoStringEscapes;

// The values of a column text: every token but the commas.
zkList<zkStr> ColumnTokens(const zkStr& text, const char* sourceName) {
    zkList<zkStr> values;
    if (text.Length() == 0) {
        return values;
    }
    zkParser src(text.c_str(), text.Length(), sourceName, COLUMN_PARSER_FLAGS);
    zkToken token;
    while (src.ReadToken(&token)) {
        if (token != ",") {
            values.Append(token.text);
        }
    }
    return values;
}

// The space up to the next stop less the gap; stops far apart, or out of
// order, give a width at the ends of the int range instead of overflowing.
int ColumnWidth(int stop, int nextStop) {
    // Stops 0 and 100 give a width of 96. The subtraction is done in double, where two ints cannot
    // overflow.
    return TruncateToInt(static_cast<double>(nextStop) - static_cast<double>(stop) - COLUMN_GAP);
}

// A row moved by an amount, held inside the int range: a selection that a
// script set at its end, or a click far from a list placed off the screen,
// gives a row past the rows instead of overflowing.
int MovedRow(int row, int amount) {
    return TruncateToInt(static_cast<double>(row) + static_cast<double>(amount));
}

bool CtrlDown() {
    return keyInput != nullptr && keyInput->IsDown(K_CTRL);
}

}  // namespace

zkListWindow::zkListWindow(zkGuiCanvas* dc, zkUserInterfaceLocal* gui) : zkWindow(dc, gui) {
    ResetListState();
}

zkListWindow::~zkListWindow() {
    // After parsing the scrollbar is a child and goes with the others.
    if (!scrollerAttached) {
        delete scroller;
    }
}

// Puts the list back to its unparsed state with a fresh scrollbar. The old one is deleted here
// just when it is not among the children; a child belongs to the window's child list, and deleting
// it here would leave a dangling entry there.
void zkListWindow::ResetListState() {
    typeAhead = "";
    selected.Clear();
    firstRow = 0;
    scrollbarSize = 0.0f;
    horizontal = false;
    if (scroller == nullptr || children.FindIndex(scroller) < 0) {
        delete scroller;
    }
    scroller = new zkSliderWindow(dc, gui);
    multipleSel = false;
    clickTime = 0;
    typeAheadTime = 0;
}

// Builds the keys shared with zkListGUILocal: for a list named "saves", "item" with index 2 gives
// "saves_item_2". A negative index leaves the number out, as in "saves_numsel".
zkStr zkListWindow::StateKey(const char* suffix, int index) const {
    if (index < 0) {
        return zkStr(FormatTemp("%s_%s", listName.c_str(), suffix));
    }
    return zkStr(FormatTemp("%s_%s_%i", listName.c_str(), suffix, index));
}

bool zkListWindow::ParseWindowKeyword(const char* keyword, zkParser* src) {
    struct textKeyword_t {
        const char* keyword;
        zkStr zkListWindow::*text;
    };
    static const textKeyword_t TEXT_KEYWORDS[] = {
        {"listname", &zkListWindow::listName},
        {"tabstops", &zkListWindow::tabStopsText},
        {"tabaligns", &zkListWindow::tabAlignsText},
        {"tabvaligns", &zkListWindow::tabVAlignsText},
        {"tabTypes", &zkListWindow::tabTypesText},
        {"tabTextScales", &zkListWindow::tabTextScalesText},
        {"tabIconSizes", &zkListWindow::tabIconSizesText},
        {"tabIconVOffset", &zkListWindow::tabIconVOffsetsText},
    };
    if (zkStr::CompareNoCase(keyword, "horizontal") == 0) {
        horizontal = src->ParseBool();
        return true;
    }
    if (zkStr::CompareNoCase(keyword, "multipleSel") == 0) {
        multipleSel = src->ParseBool();
        return true;
    }
    // The column texts are just stored here. ParseColumns reads them after the whole definition is
    // known, because a column's width needs the next stop and its text scale may fall back to the
    // window's.
    for (const textKeyword_t& row : TEXT_KEYWORDS) {
        if (zkStr::CompareNoCase(keyword, row.keyword) == 0) {
            ParseString(src, this->*row.text);
            return true;
        }
    }
    if (zkStr::CompareNoCaseN(keyword, "mtr_", 4) == 0) {
        zkStr materialName;
        ParseString(src, materialName);
        const zkMaterial* material = declManager->FindMaterial(materialName.c_str(), true);
        if (material != nullptr && material->GetState() != DS_DEFAULTED) {
            SetGuiSort(material);
        }
        // The whole keyword, prefix included, is the key, so an icon cell must hold the text
        // "mtr_name" and not just "name". A repeated keyword replaces the earlier material.
        iconMaterials[keyword] = material;
        return true;
    }
    return zkWindow::ParseWindowKeyword(keyword, src);
}

void zkListWindow::FinishParse() {
    const zkMaterial* bar = FindGuiMaterial(horizontal ? "gfx/guis/scrollbarh" : "gfx/guis/scrollbarv");
    float imageWidth = 0.0f;
    float imageHeight = 0.0f;
    GuiMaterialImageSize(bar, imageWidth, imageHeight);
    // The bar is as thick as its image. With a 200 by 100 client area and an image 16 wide, a
    // vertical bar starts at x 184 and is 16 wide and 100 high.
    scrollbarSize = horizontal ? imageHeight : imageWidth;
    zkRectangle barRect;
    if (horizontal) {
        barRect = zkRectangle(0.0f, clientRect.h - scrollbarSize, clientRect.w, scrollbarSize);
    } else {
        barRect = zkRectangle(clientRect.w - scrollbarSize, 0.0f, scrollbarSize, clientRect.h);
    }
    scroller = AttachScrollbar(this, scroller, scrollerAttached);
    scroller->SetupAsScrollbar(horizontal ? "_scrollerWinH" : "_scrollerWinV", barRect, foreColor.Value(),
                               matColor.Value(), bar->GetName(), "gfx/guis/scrollbar_thumb", !horizontal, true);
    ParseColumns();
    flags |= WINFLAG_FOCUSABLE;
}

// Builds one column for each tab stop; the other lists are matched to the stops by position.
// Alignments count only if there are exactly as many as stops, while the remaining lists may be
// shorter and leave defaults for the columns they do not reach.
void zkListWindow::ParseColumns() {
    const zkList<zkStr> stops = ColumnTokens(tabStopsText, "tabstops");
    const zkList<zkStr> aligns = ColumnTokens(tabAlignsText, "tabaligns");
    const zkList<zkStr> valigns = ColumnTokens(tabVAlignsText, "tabvaligns");
    const zkList<zkStr> types = ColumnTokens(tabTypesText, "tabtypes");
    const zkList<zkStr> scales = ColumnTokens(tabTextScalesText, "tabtextscales");
    const zkList<zkStr> iconSizes = ColumnTokens(tabIconSizesText, "tabiconsizes");
    const zkList<zkStr> offsets = ColumnTokens(tabIconVOffsetsText, "tabiconvoffsets");
    const bool useAligns = aligns.Num() == stops.Num();
    for (int i = 0; i < stops.Num(); i++) {
        zkTabColumn column;
        column.x = std::atoi(stops[i].c_str());
        // Stops "0,100,250" give widths 96, 146 and -1. The last column has no next stop, and
        // DrawRowCells turns its -1 into the rest of the row.
        column.width = i + 1 < stops.Num() ? ColumnWidth(column.x, std::atoi(stops[i + 1].c_str())) : -1;
        column.align = useAligns ? std::atoi(aligns[i].c_str()) : 0;
        column.valign = i < valigns.Num() ? std::atoi(valigns[i].c_str()) : 0;
        column.type = i < types.Num() ? std::atoi(types[i].c_str()) : 0;
        // Sizes come in width, height pairs.
        if (2 * i + 1 < iconSizes.Num()) {
            column.iconWidth = static_cast<float>(std::atoi(iconSizes[2 * i].c_str()));
            column.iconHeight = static_cast<float>(std::atoi(iconSizes[2 * i + 1].c_str()));
        }
        column.iconVOffset = i < offsets.Num() ? static_cast<float>(std::atof(offsets[i].c_str())) : 0.0f;
        column.textScale = i < scales.Num() ? static_cast<float>(std::atof(scales[i].c_str())) : textScale;
        tabInfo.Append(column);
    }
}

// --- rows and selection ---

int zkListWindow::RowHeight() {
    return std::max(static_cast<int>(GetMaxCharHeight()), static_cast<int>(itemHeight));
}

// Counts rows that fit completely: a text area 100 high with rows of 16 gives 6. The row height
// must not be zero.
int zkListWindow::VisibleRows(int rowHeight) const {
    return std::max(TruncateToInt(textRect.h / static_cast<float>(rowHeight)), 0);
}

// Rebuilds the rows from the state and resets what depended on the old ones. The selection is
// reduced to the single row under "sel_0", or row 0 if that key is missing.
void zkListWindow::ReadItems() {
    rows.Clear();
    const zkDict& state = gui->State();
    for (int i = 0; i < MAX_ITEMS; i++) {
        const zkDictPair* item = state.FindKey(StateKey("item", i).c_str());
        // The first missing key ends the list, while an empty value is skipped, so rows blanked by
        // zkListGUILocal do not show up as empty lines.
        if (item == nullptr) {
            break;
        }
        if (item->GetValue()[0] != '\0') {
            rows.Append(zkStr(item->GetValue()));
        }
    }
    gui->SetStateInt(StateKey("num").c_str(), rows.Num());
    const int rowHeight = std::max(RowHeight(), 1);
    const int visibleRows = VisibleRows(rowHeight);
    // The highest first row: 20 rows with 6 visible give 14. It is 0 when everything fits, and a
    // high of 0 tells Draw and FollowSelection that no scrolling is needed.
    const int high = visibleRows > 0 && visibleRows < rows.Num() ? rows.Num() - visibleRows : 0;
    scroller->SetRange(0.0f, static_cast<float>(high), 1.0f);
    SelectSingle(LeadingInt(gui->GetStateString(StateKey("sel", 0).c_str(), "0")));
    const int lastTop = std::max(rows.Num() - visibleRows, 0);
    // Keeps the scroll position where the new rows allow it. If a list scrolled to row 14 shrinks
    // to 8 rows with 6 visible, the top becomes 2.
    const float top = std::clamp(scroller->GetValue(), 0.0f, static_cast<float>(lastTop));
    scroller->SetValue(top);
    firstRow = TruncateToInt(scroller->GetValue());
    // Row numbers may now stand for other texts, so a pending double click and a half-typed search
    // are dropped.
    clickTime = 0;
    typeAhead = "";
}

// Entry 0 of the selection is the primary row: keyboard moves start from it and scrolling follows
// it. The row is not range-checked here; FollowSelection pulls it back into the list.
void zkListWindow::SelectSingle(int row) {
    selected.Clear();
    selected.Append(row);
}

// Does not look for duplicates; the caller tests IsRowSelected first, since RemoveSelectedRow
// takes out one entry.
void zkListWindow::AddSelectedRow(int row) {
    selected.Append(row);
}

void zkListWindow::RemoveSelectedRow(int row) {
    const int index = selected.FindIndex(row);
    if (index >= 0) {
        selected.RemoveIndex(index);
    }
}

bool zkListWindow::IsRowSelected(int row) const {
    return selected.FindIndex(row) >= 0;
}

// Writes each selected row and then the count. With nothing selected "sel_0" is set to 0, which
// also names the first row, so readers need "numsel" to tell the two apart.
void zkListWindow::PublishSelection() {
    if (selected.Num() == 0) {
        gui->SetStateInt(StateKey("sel", 0).c_str(), 0);
    }
    for (int i = 0; i < selected.Num(); i++) {
        gui->SetStateInt(StateKey("sel", i).c_str(), selected[i]);
    }
    gui->SetStateInt(StateKey("numsel").c_str(), selected.Num());
}

void zkListWindow::Activate(bool activate, zkStr& commands) {
    zkWindow::Activate(activate, commands);
    if (activate) {
        ReadItems();
    }
}

void zkListWindow::StateChanged(bool) {
    ReadItems();
}

void zkListWindow::PartnerUpdated(zkWindow*) {
    // The scrollbar can rest between rows; a value of 3.7 shows row 3 at the top.
    firstRow = TruncateToInt(scroller->GetValue());
}

// --- events ---

int zkListWindow::ClickedRow(float cursorY, int rowHeight) const {
    const int rowsDown = TruncateToInt((cursorY - actualY - ROW_BACKGROUND_OFFSET) / static_cast<float>(rowHeight));
    return MovedRow(firstRow, rowsDown);
}

// Letters typed within TYPE_AHEAD_MSEC of each other build one prefix: "s" then "a" looks for
// "sa". The search starts at the top each time, ignores case and leaves the selection alone when
// nothing matches.
void zkListWindow::TypeAhead(int c) {
    const int now = gui->GetTime();
    if (now > typeAheadTime + TYPE_AHEAD_MSEC) {
        typeAhead = "";
    }
    typeAheadTime = now;
    typeAhead += static_cast<char>(c);
    for (int i = 0; i < rows.Num(); i++) {
        if (zkStr::CompareNoCaseN(rows[i].c_str(), typeAhead.c_str(), typeAhead.Length()) == 0) {
            SelectSingle(i);
            break;
        }
    }
}

// Brings the primary row into the list and then scrolls so that it is visible. The limits come
// first because the scrolling below relies on a corrected row.
void zkListWindow::FollowSelection(int visibleRows, bool ctrl) {
    if (selected.Num() > 0 && selected[0] < 0) {
        selected[0] = 0;
    }
    const int primary = selected.Num() > 0 ? selected[0] : 0;
    // A row past the end becomes the last one. In an empty list that is -1, which
    // zkListGUILocal::GetSelection reports as no selection.
    if (primary >= rows.Num()) {
        if (selected.Num() > 0) {
            selected[0] = rows.Num() - 1;
        } else {
            SelectSingle(rows.Num() - 1);
        }
    }
    if (scroller->GetHigh() > 0.0f) {
        // With ctrl held the view was moved on purpose, so it is not pulled back to the selection.
        if (!ctrl && selected.Num() > 0) {
            const int sel = selected[0];
            if (sel < firstRow) {
                firstRow = sel;
            } else if (sel >= firstRow + visibleRows) {
                // Makes the selected row the lowest visible one: with 6 visible rows and firstRow
                // 2, selecting row 8 sets firstRow to 3 and shows rows 3 to 8.
                firstRow = sel - visibleRows + 1;
            }
        }
        // Also catches a ctrl scroll past either end, as HandleEvent adds the amount unchecked.
        firstRow = std::clamp(firstRow, 0, std::max(rows.Num() - visibleRows, 0));
        scroller->SetValue(static_cast<float>(firstRow));
        firstRow = TruncateToInt(scroller->GetValue());
    } else {
        firstRow = 0;
        scroller->SetValue(0.0f);
    }
}

const char* zkListWindow::HandleEvent(const zkSysEvent* event, bool* updateVisuals) {
    TakeParentGui();
    if (gui == nullptr) {
        return "";
    }
    const int rowHeight = std::max(RowHeight(), 1);
    const int visibleRows = std::max(VisibleRows(rowHeight), 1);
    const bool ctrl = CtrlDown();
    const float cursorX = gui->CursorX();
    const float cursorY = gui->CursorY();
    const bool inList = Contains(cursorX, cursorY);
    const bool inScroller = scroller->Contains(cursorX, cursorY);
    const bool press = event->type == SE_KEY && event->value2 != 0;

    // A click selects before the base handling runs the list's scripts.
    const int clickedRow = ClickedRow(cursorY, rowHeight);
    // Taken before the click changes the selection; afterwards the clicked row would count as
    // selected and a second click on a different row could pass for a double click.
    const bool wasSelected = IsRowSelected(clickedRow);
    if (press && event->value == K_MOUSE1 && inList && !inScroller) {
        if (clickedRow < 0 || clickedRow >= rows.Num()) {
            SelectSingle(rows.Num() - 1);
        } else if (multipleSel && ctrl) {
            if (IsRowSelected(clickedRow)) {
                RemoveSelectedRow(clickedRow);
            } else {
                AddSelectedRow(clickedRow);
            }
        } else {
            SelectSingle(clickedRow);
        }
        // Scripts run by the base handling below read the selection from the state, so it has to
        // be there already.
        PublishSelection();
    }

    result = zkWindow::HandleEvent(event, updateVisuals);

    if (event->type == SE_KEY) {
        int key = event->value;
        if (!press) {
            return result.c_str();
        }
        // A click on the scrollbar is not a row click and must not change the selection.
        if ((key == K_MOUSE1 || key == K_MOUSE2) && inScroller) {
            return result.c_str();
        }
        if (key == K_ENTER || key == K_KP_ENTER) {
            RunScript(ON_ENTER);
            return FinishEvent();
        }
        // The wheel acts as the arrow keys, one row per notch, and with ctrl it scrolls without
        // selecting.
        key = key == K_MWHEELUP ? K_UPARROW : (key == K_MWHEELDOWN ? K_DOWNARROW : key);
        int amount = 0;
        switch (key) {
            case K_UPARROW: amount = -1; break;
            case K_DOWNARROW: amount = 1; break;
            // Pages move by half the visible rows: 7 visible rows give 3.
            case K_PGUP: amount = -(visibleRows / 2); break;
            case K_PGDN: amount = visibleRows / 2; break;
            default: break;
        }
        if (key == K_UPARROW || key == K_DOWNARROW || key == K_PGUP || key == K_PGDN) {
            if (ctrl) {
                firstRow += amount;
            } else {
                SelectSingle(MovedRow(selected.Num() > 0 ? selected[0] : 0, amount));
            }
        } else if (key == K_MOUSE1) {
            // The base handling has run since the press was first applied, so the row is checked
            // against the current rows and selected again. A ctrl click is left out because it
            // toggles, and a second toggle would undo the first.
            if (inList) {
                if (clickedRow < 0 || clickedRow >= rows.Num()) {
                    SelectSingle(rows.Num() - 1);
                } else if (!(multipleSel && ctrl)) {
                    // A double click needs the row to be selected before this press and the last
                    // plain click to be less than DOUBLE_CLICK_MSEC ago. It then acts like the
                    // enter key.
                    if (wasSelected && gui->GetTime() < clickTime + DOUBLE_CLICK_MSEC) {
                        RunScript(ON_ENTER);
                        return FinishEvent();
                    }
                    SelectSingle(clickedRow);
                    clickTime = gui->GetTime();
                }
            }
        } else {
            return result.c_str();
        }
    } else if (event->type == SE_CHAR && IsTypeableChar(event->value)) {
        TypeAhead(event->value);
    } else {
        return result.c_str();
    }

    FollowSelection(visibleRows, ctrl);
    if (event->value != K_MOUSE1) {
        // Keyboard moves act like a click for the base handling (onAction).
        zkSysEvent click{};
        click.type = SE_KEY;
        click.value = K_MOUSE1;
        click.value2 = 1;
        // The qualified call goes straight to the base class, so this method is not entered again.
        // The result is put back afterwards, so the caller gets the commands of the real event and
        // not those of the made-up click.
        const zkStr kept = result;
        zkWindow::HandleEvent(&click, updateVisuals);
        result = kept;
    }
    // Publishes again because FollowSelection may have corrected the row after the first publish.
    PublishSelection();
    return result.c_str();
}

// --- drawing ---

const zkMaterial* zkListWindow::RowBackground(const zkWinStr& var) {
    return var.Length() > 0 ? FindGuiMaterial(var.Value().c_str()) : nullptr;
}

void zkListWindow::Draw(int, float, float) {
    // Unlike the event code, drawing does not raise the height to 1: with a height of 0 or less
    // the rows would never move down the window.
    const int rowHeight = RowHeight();
    if (rowHeight <= 0 || dc == nullptr || gui == nullptr) {
        return;
    }
    zkRectangle row(textRect.x, textRect.y, textRect.w, static_cast<float>(rowHeight));
    float bottom = textRect.y + textRect.h;
    // Space for the scrollbar is given up just when there is something to scroll; otherwise rows
    // use the full area.
    if (scroller->GetHigh() > 0.0f) {
        if (horizontal) {
            bottom -= scrollbarSize;
        } else {
            row.w -= scrollbarSize;
        }
    }
    const zkMaterial* focusMaterial = RowBackground(backgroundFocus);
    const zkMaterial* lineMaterial = RowBackground(backgroundLine);
    const zkMaterial* hoverMaterial = RowBackground(backgroundHover);
    const zkMaterial* greyedMaterial = RowBackground(backgroundGreyed);
    const zkStr hoverKey = StateKey("hover");
    // Reset on each draw, so the key holds -1 unless a row below turns out to be under the cursor.
    gui->SetStateInt(hoverKey.c_str(), -1);
    const float cursorX = gui->CursorX();
    const float cursorY = gui->CursorY();
    const bool hover = !noEvents && Contains(cursorX, cursorY);
    mouseOver = hover;
    const zkVec4 white(1.0f, 1.0f, 1.0f, 1.0f);
    for (int i = firstRow; i >= 0 && i < rows.Num(); i++) {
        const bool isSelected = IsRowSelected(i);
        const bool rowHovered = hover && Contains(row, cursorX, cursorY);
        if (rowHovered) {
            gui->SetStateInt(hoverKey.c_str(), i);
        }
        // Selected wins over hovered, and hovered over greyed or plain. Without a material, a
        // selected row is still marked by a fill in the border colour, outlined at full opacity
        // while the window has focus.
        const zkMaterial* background =
            isSelected ? focusMaterial : (rowHovered ? hoverMaterial : (noEvents ? greyedMaterial : lineMaterial));
        const float backY = row.y + ROW_BACKGROUND_OFFSET;
        if (background != nullptr) {
            dc->DrawImage(row.x, backY, row.w, row.h, background, white, 1.0f, 1.0f);
        } else if (isSelected) {
            dc->FillRect(row.x, backY, row.w, row.h, borderColor.Value());
            if ((flags & WINFLAG_HAS_FOCUS) != 0) {
                zkVec4 outline = borderColor.Value();
                outline.w = 1.0f;
                dc->OutlineRect(row.x, backY, row.w, row.h, 1.0f, outline);
            }
        }
        const zkVec4& colour = rowHovered ? hoverColor.Value() : foreColor.Value();
        SetFont();
        if (tabInfo.Num() == 0) {
            const zkRectangle textArea(row.x, row.y + ROW_TEXT_OFFSET, row.w, row.h + ROW_CELL_EXTRA);
            dc->DrawTextBlock(rows[i].c_str(), textScale, 0, colour, textArea, false, -1);
        } else {
            DrawRowCells(rows[i].c_str(), row, row.w, rowHeight, colour);
        }
        row.y += static_cast<float>(rowHeight);
        // Tested after drawing, so a row cut by the lower edge still appears: in an area 100 high
        // with rows of 16, the seventh row starts at 96 and is drawn in part.
        if (row.y > bottom) {
            break;
        }
    }
}

// Splits the text at its tabs and draws each piece in the next column, clipped to that column. Two
// tabs in a row make an empty cell that still uses up a column, so "a", tab, tab, "b" puts "b" in
// the third.
void zkListWindow::DrawRowCells(const char* text, const zkRectangle& row, float rowWidth, int rowHeight,
                                const zkVec4& colour) {
    int column = 0;
    // With stops 0 and 8 the first column is just 4 wide, so a text without tabs starts in the
    // second one.
    if (std::strchr(text, '\t') == nullptr && tabInfo.Num() >= 2 && tabInfo[0].width < NARROW_FIRST_COLUMN) {
        column = 1;
    }
    const char* cellStart = text;
    while (true) {
        const char* tab = std::strchr(cellStart, '\t');
        const int length =
            tab != nullptr ? static_cast<int>(tab - cellStart) : static_cast<int>(std::strlen(cellStart));
        // More cells than columns: the rest of the row is dropped with a warning. Leaving before
        // PushClip keeps the clip calls paired.
        if (column >= tabInfo.Num()) {
            common->Warning("zkListWindow::Draw: gui '%s' window '%s' tabInfo.Num() exceeded", GuiName(),
                            name.c_str());
            return;
        }
        const zkStr cellText = zkStr(cellStart).Left(length);
        const zkTabColumn& info = tabInfo[column];
        // In a row 300 wide, a last column at 250 gets the remaining 50. The row width passed in
        // already leaves out a vertical scrollbar.
        const float width = info.width == -1 ? rowWidth - static_cast<float>(info.x) : static_cast<float>(info.width);
        const zkRectangle cell(textRect.x + static_cast<float>(info.x), row.y + ROW_TEXT_OFFSET, width,
                               static_cast<float>(rowHeight) + ROW_CELL_EXTRA);
        dc->PushClip(cell);
        if (info.type == 0) {
            const float scale = info.textScale > 0.0f ? info.textScale : static_cast<float>(textScale);
            dc->DrawTextBlock(cellText.c_str(), scale, info.align, colour, cell, false, -1);
        } else if (info.type == 1 && cellText.Length() > 0) {
            DrawIconCell(info, cellText.c_str(), cell);
        }
        dc->PopClip();
        if (tab == nullptr) {
            return;
        }
        cellStart = tab + 1;
        column++;
    }
}

// Draws the icon registered under the cell's text, or the "_default" material if the text names
// none. The icon keeps the column's configured size and is not fitted to the cell.
void zkListWindow::DrawIconCell(const zkTabColumn& column, const char* cellText, const zkRectangle& cell) {
    const auto found = iconMaterials.find(cellText);
    const zkMaterial* icon =
        found != iconMaterials.end() ? found->second : declManager->FindMaterial("_default", true);
    float x = 0.0f;
    switch (column.align) {
        case 0: x = cell.x; break;
        // Centres the icon: a cell at 100 that is 60 wide places an icon 20 wide at 120.
        case 1: x = cell.x + cell.w / 2.0f - column.iconWidth / 2.0f; break;
        case 2: x = cell.x + cell.w - column.iconWidth; break;
        default: break;
    }
    float y = 0.0f;
    // The column's vertical offset is added on top of the top, middle or bottom placement, so
    // positive values move the icon down, as y grows downwards here.
    switch (column.valign) {
        case 0: y = cell.y + column.iconVOffset; break;
        case 1: y = cell.y + cell.h / 2.0f - column.iconHeight / 2.0f + column.iconVOffset; break;
        case 2: y = cell.y + cell.h - column.iconHeight + column.iconVOffset; break;
        default: break;
    }
    dc->DrawImage(x, y, column.iconWidth, column.iconHeight, icon, zkVec4(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 1.0f);
}
