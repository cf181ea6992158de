#ifndef SYS_CLIPBOARD_CLIPBOARD_H
#define SYS_CLIPBOARD_CLIPBOARD_H

// Plain-text clipboard. The desktop clipboard needs a connection to the
// window system, which exists once SDL's video subsystem is up (the window
// start-up brings it up). Before that, and in runs without a display, a
// clipboard private to this process stands in, so copy and paste still pair
// up inside the engine. Main thread only.

// Replaces the clipboard's text; failures are silent.
void Sys_CopyToClipboard(const char* text);
// A copy on the engine heap (free it with Mem_Free), cut at the first line
// break or backspace that follows another character; null when the
// clipboard holds no text.
char* Sys_PasteFromClipboard();

#endif
