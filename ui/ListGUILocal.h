#ifndef UI_LISTGUILOCAL_H
#define UI_LISTGUILOCAL_H

// Fills a list box of a GUI through its state: item texts under
// "<prefix>_item_<row>", the selection read back from "<prefix>_sel_<i>".
// Items are found by the caller's identifier; Add replaces an item with the
// same identifier, so identifiers stay unique and a map from identifier to
// row finds the one item at once. A publish writes the rows that changed
// and asks the GUI for one refresh before its next use, so filling a list
// row by row costs one refresh of the whole GUI, not one per row.

#include <unordered_map>

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"
#include "ui/UserInterface.h"

class zkListGUILocal : public zkListGUI {
public:
    static constexpr int LIST_GRANULARITY = 16;

    zkListGUILocal();
    ~zkListGUILocal() override = default;

    void Config(zkUserInterface* gui, const char* name) override;
    void Add(int id, const zkStr& text) override;
    bool Del(int id) override;
    void Clear() override;
    int Num() override { return items.Num(); }
    int GetSelection(char* s, int size, int sel = 0) const override;
    void SetSelection(int sel) override;
    int GetNumSelections() override;
    bool IsConfigured() const override { return boundGui != nullptr; }
    void SetStateChanges(bool enable) override;
    void Shutdown() override;

    int PublishedCount() const { return publishedCount; }

private:
    void Publish();
    // The row of the identifier, -1 for none.
    int RowOf(int id) const;
    void MarkChanged(int from, int to);
    void MarkAllChanged() { MarkChanged(0, items.Num()); }
    const char* Key(const char* suffix, int index) const;

    zkList<zkStr> items;
    zkUserInterface* boundGui = nullptr;
    zkStr keyPrefix;
    int publishedCount = 0;
    zkList<int> itemIds;
    std::unordered_map<int, int> rowOfId;
    bool publishOnChange = true;
    // Rows [changedFrom, changedTo) differ from what the bound GUI last got;
    // publishing rewrites only those, so filling a list row by row stays linear.
    int changedFrom = 0;
    int changedTo = 0;
};

#endif
