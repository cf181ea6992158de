#ifndef UI_LISTWINDOW_H
#define UI_LISTWINDOW_H

// zkListWindow: a scrollable list of text rows, optionally split into
// columns of text or icon cells. The rows live in the GUI state under
// "<listname>_item_<i>"; the list writes its selection, hover row and row
// count back into "<listname>_sel_<i>", "_numsel", "_hover" and "_num". It
// owns a scrollbar slider along its right edge (bottom edge when
// "horizontal").

#include <map>
#include <string>

#include "ui/Window.h"

class zkSliderWindow;

struct zkTabColumn {
    int x = 0;             // left edge, relative to the text rectangle
    int width = 0;         // -1 for the last column: to the right edge
    int align = 0;         // 0 left, 1 centre, 2 right
    int valign = 0;        // icons: 0 top, 1 centre, 2 bottom
    int type = 0;          // 0 text, 1 icon
    float iconWidth = 0.0f;
    float iconHeight = 0.0f;
    float iconVOffset = 0.0f;
    float textScale = 0.0f;  // 0 or less: the window's text scale
};

class zkListWindow : public zkWindow {
public:
    static constexpr int MAX_ITEMS = 1024;
    static constexpr int DOUBLE_CLICK_MSEC = 300;
    static constexpr int TYPE_AHEAD_MSEC = 1000;

    zkListWindow(zkGuiCanvas* dc, zkUserInterfaceLocal* gui);
    ~zkListWindow() override;

    const char* HandleEvent(const zkSysEvent* event, bool* updateVisuals) override;
    void FinishParse() override;
    void Activate(bool activate, zkStr& commands) override;
    void Draw(int time, float x, float y) override;
    void PartnerUpdated(zkWindow* partner) override;
    void StateChanged(bool redraw) override;
    bool ParseWindowKeyword(const char* name, zkParser* src) override;

    void ResetListState();
    void ReadItems();
    void SelectSingle(int row);
    void AddSelectedRow(int row);
    void RemoveSelectedRow(int row);
    bool IsRowSelected(int row) const;

    int RowCount() const { return rows.Num(); }
    int FirstRow() const { return firstRow; }
    const zkList<int>& Selection() const { return selected; }
    const zkList<zkTabColumn>& Columns() const { return tabInfo; }
    zkSliderWindow* Scroller() const { return scroller; }

private:
    // Height of one row; 0 or less when the font gives none and "itemheight" is unset.
    int RowHeight();
    // Whole rows of the text area, 0 for none; a text area taller than the
    // int range of rows counts that many.
    int VisibleRows(int rowHeight) const;
    int ClickedRow(float cursorY, int rowHeight) const;
    void PublishSelection();
    // The clamps and the scroll that follow a handled key or character.
    void FollowSelection(int visibleRows, bool ctrl);
    void TypeAhead(int c);
    void ParseColumns();
    void DrawRowCells(const char* text, const zkRectangle& row, float rowWidth, int rowHeight, const zkVec4& colour);
    void DrawIconCell(const zkTabColumn& column, const char* cellText, const zkRectangle& cell);
    const zkMaterial* RowBackground(const zkWinStr& var);
    zkStr StateKey(const char* suffix, int index = -1) const;

    zkList<zkTabColumn> tabInfo;
    int firstRow = 0;
    float scrollbarSize = 0.0f;
    bool horizontal = false;
    zkStr tabStopsText, tabAlignsText, tabVAlignsText, tabTypesText, tabTextScalesText, tabIconSizesText,
        tabIconVOffsetsText;
    std::map<std::string, const zkMaterial*> iconMaterials;  // keys compared with letter case
    bool multipleSel = false;
    zkList<zkStr> rows;
    zkSliderWindow* scroller = nullptr;  // a child once parsed; owned here until then
    bool scrollerAttached = false;       // the scroller has joined the children
    zkList<int> selected;
    zkStr listName;
    int clickTime = 0;
    int typeAheadTime = 0;
    zkStr typeAhead;
    zkStr result;  // the command text handed back by the last event
};

#endif
