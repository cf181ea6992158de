#ifndef UI_WINDOWNAMEINDEX_H
#define UI_WINDOWNAMEINDEX_H

// The windows of a desktop's tree by name and by the built-in variables
// they own, lent to the desktop while nothing joins, leaves or renames a
// window of the tree (its fix-up, a save record written or resolved), so
// that finding a window per name or variable costs O(1) instead of a walk
// of the tree. Each map is made on its first use, in the walk's order.

#include <string>
#include <unordered_map>

#include "ui/Window.h"

struct zkWindowNameIndex {
    bool namesMade = false;
    std::unordered_map<std::string, zkWindow*> windows;  // by folded name; the first found keeps it
    bool varsMade = false;
    std::unordered_map<const zkWinVar*, zkWindow*> varOwners;
};

// Lends a desktop a name index for its own lifetime; a loan made while an
// outer one runs uses the outer one's.
class zkWindowNameIndexLoan {
public:
    explicit zkWindowNameIndexLoan(zkWindow* desktop) : slot(desktop->nameIndex), owned(slot == nullptr) {
        if (owned) {
            slot = &index;
        }
    }
    ~zkWindowNameIndexLoan() {
        if (owned) {
            slot = nullptr;
        }
    }
    zkWindowNameIndexLoan(const zkWindowNameIndexLoan&) = delete;
    zkWindowNameIndexLoan& operator=(const zkWindowNameIndexLoan&) = delete;

private:
    zkWindowNameIndex*& slot;
    const bool owned;
    zkWindowNameIndex index;
};

#endif
