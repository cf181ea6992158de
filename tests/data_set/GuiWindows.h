#ifndef TESTS_DATA_SET_GUIWINDOWS_H
#define TESTS_DATA_SET_GUIWINDOWS_H

// What the data set's GUI tests read of a loaded GUI's windows.

#include <gtest/gtest.h>

#include "ui/UserInterfaceLocal.h"
#include "ui/Window.h"

namespace guiwindows {

// Whether the named window and every window above it are visible as the GUI's state stands; a GUI without the
// window fails the test.
inline bool ShownWithItsParents(zkUserInterfaceLocal* gui, const char* name) {
    const zkWindow* window = gui->GetDesktop()->FindChildByName(name);
    if (window == nullptr) {
        ADD_FAILURE() << "no window " << name;
        return false;
    }
    for (const zkWindow* w = window; w != nullptr; w = w->GetParent()) {
        if (!const_cast<zkWindow*>(w)->visible) {
            return false;
        }
    }
    return true;
}

}  // namespace guiwindows

#endif
