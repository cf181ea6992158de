/*
 * Keeps item texts, their identifiers and an identifier-to-row map in step, and mirrors the texts
 * into the state of the bound GUI. Changes widen one pending row range, which Publish writes out
 * and empties. While publishing is off or no GUI is bound, the range just grows, so nothing is
 * lost before the next publish.
 */
#include "ui/ListGUILocal.h"

#include <algorithm>
#include <cstring>

#include "baselib/text/Str.h"
#include "framework/common/AsyncTic.h"
#include "ui/UserInterfaceLocal.h"

zkListGUILocal::zkListGUILocal() {
    items.SetGranularity(LIST_GRANULARITY);
    itemIds.SetGranularity(LIST_GRANULARITY);
}

const char* zkListGUILocal::Key(const char* suffix, int index) const {
    return FormatTemp("%s_%s_%i", keyPrefix.c_str(), suffix, index);
}

// A newly bound GUI may hold none of the rows, so all are marked; they are written at the next
// publish, not here.
void zkListGUILocal::Config(zkUserInterface* gui, const char* name) {
    boundGui = gui;
    keyPrefix = name;
    MarkAllChanged();
}

int zkListGUILocal::RowOf(int id) const {
    const auto found = rowOfId.find(id);
    return found != rowOfId.end() ? found->second : -1;
}

void zkListGUILocal::Add(int id, const zkStr& text) {
    const int index = RowOf(id);
    if (index >= 0) {
        items[index] = text;
        MarkChanged(index, index + 1);
    } else {
        items.Append(text);
        rowOfId[id] = itemIds.Append(id);
        MarkChanged(items.Num() - 1, items.Num());
    }
    Publish();
}

bool zkListGUILocal::Del(int id) {
    const int index = RowOf(id);
    if (index < 0) {
        return false;
    }
    rowOfId.erase(id);
    itemIds.RemoveIndex(index);
    items.RemoveIndex(index);
    // Rows behind the removed one moved up by one, so their map entries must follow or RowOf would
    // return the wrong row.
    for (int row = index; row < itemIds.Num(); row++) {
        rowOfId[itemIds[row]] = row;
    }
    MarkChanged(index, items.Num());
    Publish();
    return true;
}

void zkListGUILocal::Clear() {
    items.Clear();
    itemIds.Clear();
    rowOfId.clear();
    if (boundGui != nullptr) {
        Publish();
    }
}

int zkListGUILocal::GetSelection(char* s, int size, int sel) const {
    if (s != nullptr && size > 0) {
        s[0] = '\0';
    }
    if (boundGui == nullptr) {
        return -1;
    }
    // The row comes from GUI state, which scripts can set, so it is checked before it indexes
    // itemIds.
    const int row = boundGui->GetStateInt(Key("sel", sel), "-1");
    if (row < 0 || row >= itemIds.Num()) {
        return -1;
    }
    if (s != nullptr && size > 0) {
        const char* text = boundGui->GetStateString(Key("item", row), "");
        std::strncpy(s, text, static_cast<size_t>(size - 1));
        s[size - 1] = '\0';
    }
    const int id = itemIds[row];
    boundGui->SetStateInt(FormatTemp("%s_selid_0", keyPrefix.c_str()), id);
    return id;
}

void zkListGUILocal::SetSelection(int sel) {
    if (boundGui == nullptr) {
        return;
    }
    boundGui->SetStateInt(Key("sel", 0), sel);
    Publish();
}

int zkListGUILocal::GetNumSelections() {
    return boundGui != nullptr ? boundGui->GetStateInt(FormatTemp("%s_numsel", keyPrefix.c_str()), "0") : 0;
}

void zkListGUILocal::SetStateChanges(bool enable) {
    publishOnChange = enable;
    MarkAllChanged();
    Publish();
}

// Unbinding first keeps Clear from publishing, so the old GUI's state stays as it is.
void zkListGUILocal::Shutdown() {
    boundGui = nullptr;
    keyPrefix = "";
    Clear();
}

void zkListGUILocal::MarkChanged(int from, int to) {
    if (changedFrom == changedTo) {
        changedFrom = from;
        changedTo = to;
    } else {
        changedFrom = std::min(changedFrom, from);
        changedTo = std::max(changedTo, to);
    }
}

void zkListGUILocal::Publish() {
    if (!publishOnChange || boundGui == nullptr) {
        return;
    }
    // The range may reach past rows deleted since it was marked, hence the second bound.
    for (int i = changedFrom; i < changedTo && i < items.Num(); i++) {
        boundGui->SetStateString(Key("item", i), items[i].c_str());
    }
    changedFrom = changedTo = 0;
    // Blanks rows that are gone: after 5 published rows shrink to 3, rows 3 and 4 get empty texts,
    // which zkListWindow::ReadItems skips.
    for (int i = items.Num(); i < publishedCount; i++) {
        boundGui->SetStateString(Key("item", i), "");
    }
    publishedCount = items.Num();
    if (auto* local = dynamic_cast<zkUserInterfaceLocal*>(boundGui)) {
        local->StateChangedBeforeNextUse(ticClockMs);
    } else {
        boundGui->StateChanged(ticClockMs, false);
    }
}
