#include "ui/UserInterfaceLocal.h"

#include "ui/Window.h"

zkUserInterfaceLocal::zkUserInterfaceLocal() = default;

zkUserInterfaceLocal::~zkUserInterfaceLocal() {
    delete desktop;
}

void zkUserInterfaceLocal::SetDesktop(zkWindow* window) {
    if (window != desktop) {
        delete desktop;
        desktop = window;
    }
}

void zkUserInterfaceLocal::HandleNamedEvent(const char* eventName) {
    if (desktop != nullptr) {
        desktop->RunNamedEvent(eventName);
    }
}
