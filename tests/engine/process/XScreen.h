#ifndef TESTS_ENGINE_PROCESS_XSCREEN_H
#define TESTS_ENGINE_PROCESS_XSCREEN_H

// What a user of the X server sees and does: the program's window found on
// the screen, its picture read back from the server, and key presses,
// pointer moves, clicks and wheel turns made through the server's test
// extension. The X libraries are loaded at run time: only their runtime
// packages are installed, and the engine's own code never links them.

#include <cstdint>
#include <string>
#include <vector>

struct xPicture_t {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // rows top to bottom, three bytes a pixel

    bool Empty() const { return width == 0 || height == 0; }
    const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    // Writes the picture as an uncompressed TGA, for a failing test to leave behind.
    void Save(const std::string& path) const;
};

class XScreen {
public:
    XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    bool Ready() const { return display != nullptr; }
    // The shown top-level window of that name; 0 while there is none.
    unsigned long FindWindow(const std::string& name);
    // The window's picture as the server holds it; empty when it cannot be read.
    xPicture_t Capture(unsigned long window);
    // Moves the pointer to the point of the window (the focus follows it
    // without a window manager).
    void MovePointer(unsigned long window, int x, int y);
    // Moves the pointer to the point of the screen, with or without a window there.
    void MovePointerOnScreen(int x, int y);
    // Moves the pointer by the distance, as a mouse does: the program reads
    // the motion, not the place.
    void MovePointerBy(int dx, int dy);
    // The screen's size in pixels; false without a display.
    bool ScreenSize(int& width, int& height);
    // Presses and releases the key with the pointer at the window's point.
    void TapKey(unsigned long window, unsigned long keysym, int x, int y);
    // Presses and releases the key and leaves the pointer where it is.
    void TapKeyInPlace(unsigned long keysym);
    // Presses the key with the pointer at the window's point and keeps it
    // down until ReleaseKey: the program sees one press, then one release.
    void PressKey(unsigned long window, unsigned long keysym, int x, int y);
    void ReleaseKey(unsigned long keysym);
    // Types the text's characters (letters, digits, space, '_' and '.').
    void Type(unsigned long window, const std::string& text, int x, int y);
    // Presses and releases the left button where the pointer is.
    void Click();
    // Presses the left button with the pointer at the window's point and keeps it
    // down until ReleaseButton: the program sees the press and the release apart.
    void PressButton(unsigned long window, int x, int y);
    void ReleaseButton();
    // Turns the mouse wheel one notch, down (towards the user) or up, with the pointer at the window's point.
    void TurnWheel(unsigned long window, bool down, int x, int y);

private:
    bool ScreenPoint(unsigned long window, int x, int y, int& screenX, int& screenY);
    void Key(unsigned long keysym, bool shifted);
    void FakeKey(unsigned long keysym, bool down);
    void FakeButton(bool down);
    template <class Function>
    Function Symbol(void* library, const char* name);

    void* x11 = nullptr;
    void* xtest = nullptr;
    void* display = nullptr;
};

#endif
