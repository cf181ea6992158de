/*
 * Points effectsManager at a disabled manager from the start, so callers have an object to call;
 * its list still stores raw memory blocks by index and frees them.
 */
#include "framework/common/KFXManager.h"

#include <new>

xjKFXManagerDisabled effectsManagerDisabled;
xjKFXManager* effectsManager = &effectsManagerDisabled;
kfxDeclFactory_t effectDeclFactory = nullptr;

xjKFXManagerDisabled::~xjKFXManagerDisabled() {
    Shutdown();
}

bool xjKFXManagerDisabled::Shutdown() {
    for (int i = 0; i < items.Num(); i++) {
        ::operator delete(items[i]);
    }
    items.Clear();
    return true;
}

int xjKFXManagerDisabled::AddToList(void* item) {
    return items.Append(item);
}

void* xjKFXManagerDisabled::GetFromList(int index) {
    if (index < 0 || index >= items.Num()) {
        return nullptr;
    }
    return items[index];
}

void xjKFXManagerDisabled::FreeFromList(int index) {
    if (index < 0 || index >= items.Num()) {
        return;
    }
    ::operator delete(items[index]);
    // The slot is emptied, not removed, so other indices stay valid and Shutdown deletes a
    // harmless null.
    items[index] = nullptr;
}
