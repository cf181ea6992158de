/*
 * Copies and pastes text through SDL's clipboard while its video subsystem is up, and through a
 * string of this process otherwise. The choice is made anew on each call, and both paste paths cut
 * the text with CopyFirstLine.
 */
#include "sys/clipboard/Clipboard.h"

#include <SDL3/SDL.h>

#include "baselib/memory/Heap.h"
#include "baselib/text/Str.h"

namespace {

zkStr localClipboard;
bool localClipboardHasText = false;

bool DesktopClipboardAvailable() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

bool IsLineBreak(char ch) {
    return ch == '\n' || ch == '\r' || ch == '\b';
}

char* CopyFirstLine(const char* text) {
    char* copy = Mem_CopyString(text);
    if (copy[0] == '\0') {
        return copy;
    }
    for (int i = 1; copy[i] != '\0'; i++) {
        // Leading breaks are kept: "\nab\ncd" becomes "\nab", and "ab\ncd" becomes "ab".
        if (IsLineBreak(copy[i]) && !IsLineBreak(copy[i - 1])) {
            copy[i] = '\0';
            break;
        }
    }
    return copy;
}

}  // namespace

void Sys_CopyToClipboard(const char* text) {
    if (DesktopClipboardAvailable()) {
        SDL_SetClipboardText(text);
        return;
    }
    localClipboard = text;
    localClipboardHasText = true;
}

char* Sys_PasteFromClipboard() {
    if (!DesktopClipboardAvailable()) {
        return localClipboardHasText ? CopyFirstLine(localClipboard.c_str()) : nullptr;
    }
    if (!SDL_HasClipboardText()) {
        return nullptr;
    }
    char* text = SDL_GetClipboardText();
    if (text == nullptr) {
        return nullptr;
    }
    char* copy = CopyFirstLine(text);
    // SDL allocated this text, so SDL must free it; the caller gets the heap copy.
    SDL_free(text);
    return copy;
}
