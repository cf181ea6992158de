/*
 * Finds the program's window, reads its pixels and fakes key, pointer and button input through
 * Xlib and XTest functions looked up by name at run time. One connection is opened on first use
 * and shared by every XScreen, which holds plain copies of its handles and closes nothing. The
 * input methods place the pointer where they are given a point, send fake events and end in XSync,
 * so the server has handled them when the call returns. Ready() has to be true first, except for
 * ScreenSize, because the other methods pass the handles on unchecked.
 */
#include "tests/engine/process/XScreen.h"

#include <dlfcn.h>

#include <fstream>

// Only the types and the image's own access functions are taken from the
// header; every library function is looked up at run time.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/engine/process/XKeys.h"

namespace {

constexpr unsigned int LEFT_BUTTON = 1;
// The X server reports a notch of the wheel as a press and release of one of these buttons.
constexpr unsigned int WHEEL_UP_BUTTON = 4;
constexpr unsigned int WHEEL_DOWN_BUTTON = 5;

using OpenDisplayFn = Display* (*)(const char*);
using DefaultRootWindowFn = Window (*)(Display*);
using QueryTreeFn = Status (*)(Display*, Window, Window*, Window*, Window**, unsigned int*);
using FetchNameFn = Status (*)(Display*, Window, char**);
using FreeFn = int (*)(void*);
using GetWindowAttributesFn = Status (*)(Display*, Window, XWindowAttributes*);
using GetImageFn = XImage* (*)(Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int);
using TranslateCoordinatesFn = Bool (*)(Display*, Window, Window, int, int, int*, int*, Window*);
using KeysymToKeycodeFn = KeyCode (*)(Display*, KeySym);
using SyncFn = int (*)(Display*, Bool);
using SetErrorHandlerFn = XErrorHandler (*)(XErrorHandler);
using FakeKeyFn = int (*)(Display*, unsigned int, Bool, unsigned long);
using FakeMotionFn = int (*)(Display*, int, int, int, unsigned long);
using FakeButtonFn = int (*)(Display*, unsigned int, Bool, unsigned long);
using FakeRelativeMotionFn = int (*)(Display*, int, int, unsigned long);
using DefaultScreenFn = int (*)(Display*);
using DisplaySizeFn = int (*)(Display*, int);

// A window that went away between two requests is no reason to end the test program.
int IgnoreError(Display*, XErrorEvent*) {
    // Xlib ignores this value; what counts is that the handler returns at all, since the default
    // one ends the process. The failed request then shows in its own result, such as a 0 from
    // XGetWindowAttributes.
    return 0;
}

// Counts the zero bits below the lowest set bit, which is how far a pixel is shifted to bring that
// colour to the bottom: 0xff0000 gives 16, 0xff00 gives 8, 0xff gives 0. A zero mask gives 0
// instead of looping for ever.
int MaskShift(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        shift++;
    }
    return shift;
}

}  // namespace

void xPicture_t::Save(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    uint8_t header[18] = {};
    // Type 2 is uncompressed true colour; the bytes left at zero say that there is no ID text and
    // no colour map.
    header[2] = 2;
    // Both sizes are stored low byte first: a width of 800 (0x320) becomes 0x20, 0x03.
    header[12] = static_cast<uint8_t>(width & 0xff);
    header[13] = static_cast<uint8_t>(width >> 8);
    header[14] = static_cast<uint8_t>(height & 0xff);
    header[15] = static_cast<uint8_t>(height >> 8);
    header[16] = 24;
    header[17] = 0x20;  // top row first
    out.write(reinterpret_cast<const char*>(header), sizeof(header));
    // TGA stores blue first while rgb holds red first, so each triple is turned round. An empty
    // picture leaves just the header.
    for (size_t i = 0; i < rgb.size(); i += 3) {
        const char bgr[3] = {static_cast<char>(rgb[i + 2]), static_cast<char>(rgb[i + 1]),
                             static_cast<char>(rgb[i])};
        out.write(bgr, 3);
    }
}

// Nothing checks the Function type against the library, so each alias above has to match the Xlib
// or XTest prototype exactly.
template <class Function>
Function XScreen::Symbol(void* library, const char* name) {
    return reinterpret_cast<Function>(dlsym(library, name));
}

namespace {

// The handles stay null from the step that fails onwards; a null display is what Ready() reports.
struct xConnection_t {
    void* x11 = nullptr;
    void* xtest = nullptr;
    void* display = nullptr;
};

// One connection for the whole test program, never closed: loading and
// unloading the X libraries around every test could leave a later test
// unable to reach the server.
const xConnection_t& Connection() {
    // The initialiser runs once, at the first call, and its result is kept even when it failed: a
    // later XScreen does not try again.
    static const xConnection_t connection = [] {
        xConnection_t c;
        c.x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        c.xtest = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (c.x11 == nullptr || c.xtest == nullptr) {
            return c;
        }
        auto open = reinterpret_cast<OpenDisplayFn>(dlsym(c.x11, "XOpenDisplay"));
        auto setHandler = reinterpret_cast<SetErrorHandlerFn>(dlsym(c.x11, "XSetErrorHandler"));
        if (open == nullptr || setHandler == nullptr) {
            return c;
        }
        // Xlib has one error handler for the whole process, so it can be set before there is a
        // display.
        setHandler(IgnoreError);
        // A null name makes Xlib take the server from the DISPLAY environment variable; the result
        // is null when none can be reached.
        c.display = open(nullptr);
        return c;
    }();
    return connection;
}

}  // namespace

XScreen::XScreen() : x11(Connection().x11), xtest(Connection().xtest), display(Connection().display) {}

// Looks only at direct children of the root window and takes the first viewable one whose name
// matches exactly, case included. A window that a window manager has put inside a frame is not
// among them.
unsigned long XScreen::FindWindow(const std::string& name) {
    auto* d = static_cast<Display*>(display);
    const Window root = Symbol<DefaultRootWindowFn>(x11, "XDefaultRootWindow")(d);
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (Symbol<QueryTreeFn>(x11, "XQueryTree")(d, root, &rootReturn, &parent, &children, &count) == 0) {
        return 0;
    }
    auto fetchName = Symbol<FetchNameFn>(x11, "XFetchName");
    auto attributes = Symbol<GetWindowAttributesFn>(x11, "XGetWindowAttributes");
    auto release = Symbol<FreeFn>(x11, "XFree");
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; i++) {
        XWindowAttributes a{};
        // A child may have gone since the list was fetched, so the attributes are read only after
        // the call has succeeded.
        if (attributes(d, children[i], &a) == 0 || a.map_state != IsViewable) {
            continue;
        }
        char* windowName = nullptr;
        // Xlib allocates the name, so it is released whether or not it matched.
        if (fetchName(d, children[i], &windowName) != 0 && windowName != nullptr) {
            if (name == windowName) {
                found = children[i];
            }
            release(windowName);
        }
    }
    if (children != nullptr) {
        release(children);
    }
    return found;
}

xPicture_t XScreen::Capture(unsigned long window) {
    auto* d = static_cast<Display*>(display);
    xPicture_t picture;
    XWindowAttributes a{};
    // XGetImage is an error on a window that is not viewable, so that state is settled first and
    // gives an empty picture.
    if (Symbol<GetWindowAttributesFn>(x11, "XGetWindowAttributes")(d, window, &a) == 0 ||
        a.map_state != IsViewable) {
        return picture;
    }
    XImage* image = Symbol<GetImageFn>(x11, "XGetImage")(d, window, 0, 0, static_cast<unsigned int>(a.width),
                                                          static_cast<unsigned int>(a.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return picture;
    }
    picture.width = image->width;
    picture.height = image->height;
    picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
    const int shifts[3] = {MaskShift(image->red_mask), MaskShift(image->green_mask), MaskShift(image->blue_mask)};
    // Tests read the window many times a second while the program draws: the
    // usual 32-bit image is read straight from its rows, not through a call
    // per pixel.
    const bool directRows = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    uint8_t* out = picture.rgb.data();
    for (int y = 0; y < picture.height; y++) {
        // A row may end in padding, so rows are stepped by bytes_per_line and not by four times
        // the width.
        const auto* row =
            reinterpret_cast<const uint8_t*>(image->data) + static_cast<size_t>(y) * image->bytes_per_line;
        for (int x = 0; x < picture.width; x++, out += 3) {
            uint32_t pixel = 0;
            if (directRows) {
                const uint8_t* bytes = row + 4 * x;
                // The top byte is widened before its shift: as a promoted int, a value of 0x80 or
                // more shifted by 24 would not fit.
                pixel = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
            } else {
                pixel = static_cast<uint32_t>(XGetPixel(image, x, y));
            }
            // The cast keeps the low eight bits: pixel 0x102030 with shifts 16, 8 and 0 gives
            // 0x10, 0x20, 0x30.
            out[0] = static_cast<uint8_t>(pixel >> shifts[0]);
            out[1] = static_cast<uint8_t>(pixel >> shifts[1]);
            out[2] = static_cast<uint8_t>(pixel >> shifts[2]);
        }
    }
    // This and XGetPixel are macros that call through the image's own function pointers, so they
    // need no lookup. It frees the pixel data too, which is why the copy comes first.
    XDestroyImage(image);
    return picture;
}

// The server does the sum: with the window's corner at (100, 50), the point (10, 20) becomes (110,
// 70).
bool XScreen::ScreenPoint(unsigned long window, int x, int y, int& screenX, int& screenY) {
    auto* d = static_cast<Display*>(display);
    const Window root = Symbol<DefaultRootWindowFn>(x11, "XDefaultRootWindow")(d);
    Window child = 0;
    return Symbol<TranslateCoordinatesFn>(x11, "XTranslateCoordinates")(d, window, root, x, y, &screenX, &screenY,
                                                                        &child) != 0;
}

void XScreen::MovePointer(unsigned long window, int x, int y) {
    int screenX = 0;
    int screenY = 0;
    // When the window has gone the pointer stays put, but the callers still send their key or
    // button.
    if (!ScreenPoint(window, x, y, screenX, screenY)) {
        return;
    }
    auto* d = static_cast<Display*>(display);
    // The -1 means the screen the pointer is on now, and the last 0 asks for no delay.
    Symbol<FakeMotionFn>(xtest, "XTestFakeMotionEvent")(d, -1, screenX, screenY, 0);
    Symbol<SyncFn>(x11, "XSync")(d, False);
}

void XScreen::MovePointerOnScreen(int x, int y) {
    auto* d = static_cast<Display*>(display);
    Symbol<FakeMotionFn>(xtest, "XTestFakeMotionEvent")(d, -1, x, y, 0);
    Symbol<SyncFn>(x11, "XSync")(d, False);
}

void XScreen::MovePointerBy(int dx, int dy) {
    auto* d = static_cast<Display*>(display);
    Symbol<FakeRelativeMotionFn>(xtest, "XTestFakeRelativeMotionEvent")(d, dx, dy, 0);
    Symbol<SyncFn>(x11, "XSync")(d, False);
}

// Tests the display itself, so it may be called when Ready() is false; width and height are then
// left untouched.
bool XScreen::ScreenSize(int& width, int& height) {
    auto* d = static_cast<Display*>(display);
    if (d == nullptr) {
        return false;
    }
    const int number = Symbol<DefaultScreenFn>(x11, "XDefaultScreen")(d);
    width = Symbol<DisplaySizeFn>(x11, "XDisplayWidth")(d, number);
    height = Symbol<DisplaySizeFn>(x11, "XDisplayHeight")(d, number);
    return width > 0 && height > 0;
}

// XTest takes key codes, so the symbol is translated through the server's keyboard mapping. Shift
// goes down before the key and up after it; in another order the key would arrive unshifted or
// Shift would stay held.
void XScreen::Key(unsigned long keysym, bool shifted) {
    auto* d = static_cast<Display*>(display);
    auto toCode = Symbol<KeysymToKeycodeFn>(x11, "XKeysymToKeycode");
    auto fake = Symbol<FakeKeyFn>(xtest, "XTestFakeKeyEvent");
    const unsigned int shift = toCode(d, KEYSYM_SHIFT);
    const unsigned int code = toCode(d, keysym);
    if (shifted) {
        fake(d, shift, True, 0);
    }
    fake(d, code, True, 0);
    fake(d, code, False, 0);
    if (shifted) {
        fake(d, shift, False, 0);
    }
    Symbol<SyncFn>(x11, "XSync")(d, False);
}

// Sends one half of a key stroke. A press without its release leaves the key down on the server,
// beyond the life of this object.
void XScreen::FakeKey(unsigned long keysym, bool down) {
    auto* d = static_cast<Display*>(display);
    const unsigned int code = Symbol<KeysymToKeycodeFn>(x11, "XKeysymToKeycode")(d, keysym);
    Symbol<FakeKeyFn>(xtest, "XTestFakeKeyEvent")(d, code, down ? True : False, 0);
    Symbol<SyncFn>(x11, "XSync")(d, False);
}

void XScreen::PressKey(unsigned long window, unsigned long keysym, int x, int y) {
    MovePointer(window, x, y);
    FakeKey(keysym, true);
}

void XScreen::ReleaseKey(unsigned long keysym) { FakeKey(keysym, false); }

void XScreen::TapKey(unsigned long window, unsigned long keysym, int x, int y) {
    MovePointer(window, x, y);
    Key(keysym, false);
}

void XScreen::TapKeyInPlace(unsigned long keysym) { Key(keysym, false); }

// A printable Latin-1 character and its X key symbol share one number ('a' is 0x61), so the
// character is passed on as the symbol. The underscore is the exception, typed as Shift with the
// minus key.
void XScreen::Type(unsigned long window, const std::string& text, int x, int y) {
    MovePointer(window, x, y);
    for (const char c : text) {
        if (c == '_') {
            Key(KEYSYM_MINUS, true);
        } else {
            // The cast keeps a negative char from turning into a huge symbol number.
            Key(static_cast<unsigned char>(c), false);
        }
    }
}

void XScreen::Click() {
    auto* d = static_cast<Display*>(display);
    auto fake = Symbol<FakeButtonFn>(xtest, "XTestFakeButtonEvent");
    fake(d, LEFT_BUTTON, True, 0);
    fake(d, LEFT_BUTTON, False, 0);
    Symbol<SyncFn>(x11, "XSync")(d, False);
}

void XScreen::PressButton(unsigned long window, int x, int y) {
    MovePointer(window, x, y);
    FakeButton(true);
}

void XScreen::ReleaseButton() { FakeButton(false); }

void XScreen::TurnWheel(unsigned long window, bool down, int x, int y) {
    MovePointer(window, x, y);
    auto* d = static_cast<Display*>(display);
    auto fake = Symbol<FakeButtonFn>(xtest, "XTestFakeButtonEvent");
    const unsigned int button = down ? WHEEL_DOWN_BUTTON : WHEEL_UP_BUTTON;
    fake(d, button, True, 0);
    fake(d, button, False, 0);
    Symbol<SyncFn>(x11, "XSync")(d, False);
}

void XScreen::FakeButton(bool down) {
    auto* d = static_cast<Display*>(display);
    Symbol<FakeButtonFn>(xtest, "XTestFakeButtonEvent")(d, LEFT_BUTTON, down ? True : False, 0);
    Symbol<SyncFn>(x11, "XSync")(d, False);
}
