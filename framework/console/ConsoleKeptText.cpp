/*
 * Keeps the newest printed text between start and end of one buffer, which the first non-empty
 * Append allocates and the destructor frees.
 */
#include "framework/console/ConsoleKeptText.h"

#include <cstring>

#include "baselib/memory/Heap.h"

zkConsoleKeptText::~zkConsoleKeptText() {
    Mem_Free(buffer);
}

void zkConsoleKeptText::Append(const char* text) {
    int length = static_cast<int>(std::strlen(text));
    if (length == 0) {
        return;
    }
    if (buffer == nullptr) {
        buffer = static_cast<char*>(Mem_Alloc(CAPACITY + 1));
    }
    if (length >= MAX_KEPT_TEXT) {
        text += length - MAX_KEPT_TEXT;
        length = MAX_KEPT_TEXT;
        start = end = 0;
    }
    // At most MAX_KEPT_TEXT characters are held and at most as many arrive, so after the move both
    // fit into CAPACITY.
    if (end + length > CAPACITY) {
        std::memmove(buffer, buffer + start, static_cast<size_t>(end - start));
        end -= start;
        start = 0;
    }
    std::memcpy(buffer + end, text, static_cast<size_t>(length));
    end += length;
    if (end - start > MAX_KEPT_TEXT) {
        start = end - MAX_KEPT_TEXT;
    }
}

const char* zkConsoleKeptText::Text() {
    if (buffer == nullptr) {
        return "";
    }
    // The byte allocated beyond CAPACITY leaves room for this when end is at its highest.
    buffer[end] = '\0';
    return buffer + start;
}
