// Drawing of the console: the slide-down text window, the notify lines and
// the frame-rate and memory overlays, in the render system's 640 x 480
// virtual screen with the 16 x 16 glyph sheet.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "baselib/core/Lib.h"
#include "baselib/core/TimeUnits.h"
#include "baselib/memory/Heap.h"
#include "baselib/text/Str.h"
#include "framework/AsyncNetwork.h"
#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "framework/console/ConsoleKeys.h"
#include "framework/console/ConsoleLocal.h"
#include "framework/events/EventLoop.h"
#include "framework/input/KeyInput.h"
#include "renderer/RenderSystem.h"
#include "sys/Sys.h"

namespace {

constexpr int LINE_STEP = zkRenderSystem::CHAR_HEIGHT;
constexpr float BAR_HEIGHT = 2.0f;
// The text starts three glyph rows above the bottom edge; the version sits above the bar.
constexpr int TEXT_BOTTOM_OFFSET = 48;
constexpr int VERSION_BOTTOM_OFFSET = 24;
// With 240 visible units the edit line starts at y 208, one row below the lowest text row at 192.
constexpr int INPUT_BOTTOM_OFFSET = 32;
constexpr int SCROLL_MARK_SPACING = 4;
constexpr float SECONDS_TO_MS = 1000.0f;
// A slide speed at or below this opens and closes at once.
constexpr float INSTANT_SPEED = 0.1f;
// Page keys held this long repeat at every Draw.
constexpr int PAGE_REPEAT_DELAY_MS = 200;


// The completion highlight behind the candidate tail of the input.
constexpr float HIGHLIGHT_COLOR[4] = {0.8f, 0.2f, 0.2f, 0.45f};
// The highlight is drawn 2 units below the top of the row, so its lower edge meets the bottom of
// the 16-unit row.
constexpr float HIGHLIGHT_HEIGHT = 14.0f;
constexpr float CONSOLE_CYAN[4] = {0.0f, 1.0f, 1.0f, 1.0f};
constexpr float BLACK[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr float VERSION_GREY = 115.0f / 255.0f;
constexpr float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Overlays: a line every 20 units, text 2 units below the line's top.
constexpr float OVERLAY_LINE_STEP = 20.0f;
constexpr float OVERLAY_TEXT_OFFSET = 2.0f;
constexpr int OVERLAY_TEXT_SIZE = 1024;
// Frames per second from four intervals, rounded: (40000 / total + 5) / 10.
constexpr int FPS_SCALE = 40000;
// Four intervals totalling 64 ms give 40000 / 64 = 625, then (625 + 5) / 10 = 63 for a true rate
// of 62.5.
constexpr int FPS_ROUND = 5;
constexpr int FPS_DIVISOR = 10;
constexpr int KB_SHIFT = 10;

void SetColor(const float colour[4]) {
    renderSystem->SetColor4(colour[0], colour[1], colour[2], colour[3]);
}

// CONSOLE_COLOR has its own cyan here; the other indexes are looked up in the colour-code table of
// zkStr.
void SetIndexColor(int index) {
    if (index == zkConsoleLocal::CONSOLE_COLOR) {
        SetColor(CONSOLE_CYAN);
        return;
    }
    SetColor(zkStr::ColorForCode(index));
}

}  // namespace

void zkConsoleLocal::DrawGlyph(float glyphX, float glyphY, float width, int ch) {
    // Callers pass plain chars, which can be negative for codes above 127; the mask brings them
    // back to 0 to 255, the cells of the 16 x 16 sheet.
    const int glyph = ch & 255;
    float s = 0.0f;
    float t = 0.0f;
    zkRenderSystem::CharCellCorner(glyph, s, t);
    renderSystem->DrawStretchPic(glyphX, glyphY, width, zkEditLine::GLYPH_HEIGHT, s, t, s + zkRenderSystem::CHAR_CELL,
                                 t + zkRenderSystem::CHAR_CELL, charSetMaterial);
}

void zkConsoleLocal::UpdateFraction() {
    const int now = FrameTime();
    if (con_speed.GetFloat() <= INSTANT_SPEED) {
        shownFraction = targetFraction;
    } else {
        // con_speed counts screen heights per second: at 3, a gap of 16 ms moves the edge by
        // 0.048, and half a screen takes about 167 ms.
        const float step = con_speed.GetFloat() * static_cast<float>(now - fractionTime) * MS_TO_SECONDS;
        if (shownFraction < targetFraction) {
            // Clamping makes the slide end exactly on the target, which Draw relies on when it
            // compares shownFraction with 0.
            shownFraction = std::min(shownFraction + step, targetFraction);
        } else if (shownFraction > targetFraction) {
            shownFraction = std::max(shownFraction - step, targetFraction);
        }
    }
    fractionTime = now;
}

void zkConsoleLocal::AutoRepeatScroll() {
    // KeyDown stamps lastKeyTime and nothing renews it here, so after 200 ms a held key scrolls at
    // every Draw, at a pace that follows the frame rate. The time is negative until a page key has
    // been pressed.
    if (lastKeyTime < 0 || eventLoop->Milliseconds() - lastKeyTime < PAGE_REPEAT_DELAY_MS) {
        return;
    }
    if (keyInput->IsDown(K_PGUP)) {
        PageUp();
    } else if (keyInput->IsDown(K_PGDN)) {
        PageDown();
    }
}

void zkConsoleLocal::Draw(bool forceFullScreen) {
    if (charSetMaterial == nullptr) {
        return;
    }
    // The layout is settled first because a new render size changes the line width and glyph
    // widths used by everything drawn below.
    UpdateLayout(false);
    if (forceFullScreen) {
        // Close also resets keyCatching, so it has to run before the flag is set.
        Close();
        keyCatching = true;
    }
    AutoRepeatScroll();
    UpdateFraction();
    if (forceFullScreen) {
        DrawConsole(1.0f);
    } else if (shownFraction != 0.0f) {
        DrawConsole(shownFraction);
    } else if (!con_noPrint.GetBool()) {
        DrawNotify();
    }
    DrawOverlays();
}

// Draws one line of the ring. The low byte of a cell is its character and bits 8 to 11 are its
// colour. The reference carries the last colour set from line to line, so the render colour
// changes only where a cell differs; the caller must already have set the render colour that
// matches the value it passes in.
void zkConsoleLocal::DrawTextLine(int line, float y, int& colour) {
    for (int column = 0; column < lineWidth; column++) {
        const uint16_t cell = Cell(line, column);
        const int ch = cell & 255;
        if (ch == ' ' || ch == '\0') {
            continue;
        }
        const int cellColour = (cell >> 8) & 15;
        if (cellColour != colour) {
            colour = cellColour;
            SetIndexColor(colour);
        }
        // Column 0 sits one glyph in from the left edge.
        DrawGlyph(static_cast<float>(column + 1) * smallCharWidth, y, smallCharWidth, ch);
    }
}

void zkConsoleLocal::DrawNotify() {
    int colour = CONSOLE_COLOR;
    SetColor(CONSOLE_CYAN);
    const float notifyMs = con_notifyTime.GetFloat() * SECONDS_TO_MS;
    float y = 0.0f;
    // Runs from the oldest stamped line to the newest. y advances only for lines that are drawn,
    // so the remaining ones move up when an older one expires.
    for (int line = current - (NUM_NOTIFY_TIMES - 1); line <= current; line++) {
        // Until enough lines exist the range starts below 0, and a negative line would give a
        // negative index into notifyTimes.
        if (line < 0) {
            continue;
        }
        const int time = notifyTimes[line % NUM_NOTIFY_TIMES];
        // A stamp of 0 marks a cleared line. With con_notifyTime at 3, a line disappears once it
        // is more than 3000 ms old.
        if (time == 0 || static_cast<float>(FrameTime() - time) > notifyMs) {
            continue;
        }
        DrawTextLine(line, y, colour);
        y += LINE_STEP;
    }
    SetColor(WHITE);
}

void zkConsoleLocal::DrawInputLine() {
    // DrawConsole stores visibleLines for this frame before it calls here; the edit line hangs
    // from that edge.
    const float y = static_cast<float>(visibleLines - INPUT_BOTTOM_OFFSET);
    const int keptLength = input.GetKeptLength();
    const int length = static_cast<int>(std::strlen(input.GetBuffer()));
    if (keptLength != 0 && length > keptLength) {
        SetColor(HIGHLIGHT_COLOR);
        // The prompt takes column 1 and the text starts at column 2. With 4 kept characters out of
        // 10, the highlight starts at column 6 and is 6 glyphs wide.
        renderSystem->DrawStretchPic(static_cast<float>(keptLength + 2) * smallCharWidth, y + 2.0f,
                                     static_cast<float>(length - keptLength) * smallCharWidth, HIGHLIGHT_HEIGHT, 0.0f,
                                     0.0f, 1.0f, 1.0f, whiteMaterial);
    }
    SetColor(CONSOLE_CYAN);
    DrawGlyph(smallCharWidth, y, smallCharWidth, ']');
    input.Draw(2.0f * smallCharWidth, y, zkRenderSystem::SCREEN_WIDTH - 3.0f * smallCharWidth, true, charSetMaterial);
}

void zkConsoleLocal::DrawConsole(float fraction) {
    // A fraction of 0.5 gives 240 lines: the bar at y 238, the version at 216 and 14 text rows
    // drawn upwards from 192.
    const int lines = std::min(static_cast<int>(fraction * zkRenderSystem::SCREEN_HEIGHT),
                               static_cast<int>(zkRenderSystem::SCREEN_HEIGHT));
    if (lines <= 0) {
        return;
    }
    float y = fraction * zkRenderSystem::SCREEN_HEIGHT - BAR_HEIGHT;
    // With less than one unit above the bar there is no background to fill, and the bar sits at
    // the top edge.
    if (y < 1.0f) {
        y = 0.0f;
    } else {
        SetColor(BLACK);
        renderSystem->DrawStretchPic(0.0f, 0.0f, zkRenderSystem::SCREEN_WIDTH, y, 0.0f, 0.0f, 1.0f, 1.0f,
                                     whiteMaterial);
    }
    SetColor(CONSOLE_CYAN);
    renderSystem->DrawStretchPic(0.0f, y, zkRenderSystem::SCREEN_WIDTH, BAR_HEIGHT, 0.0f, 0.0f, 1.0f, 1.0f,
                                 whiteMaterial);

    char version[64];
    std::snprintf(version, sizeof(version), "%s.%i", PRODUCT_VERSION, ENGINE_BUILD_NUMBER);
    const int versionLength = static_cast<int>(std::strlen(version));
    renderSystem->SetColor4(VERSION_GREY, VERSION_GREY, VERSION_GREY, 1.0f);
    for (int i = 0; i < versionLength; i++) {
        DrawGlyph(zkRenderSystem::SCREEN_WIDTH - static_cast<float>(versionLength - i) * smallCharWidth,
                  static_cast<float>(lines - VERSION_BOTTOM_OFFSET), smallCharWidth, version[i]);
    }

    visibleLines = lines;
    int rows = (lines - LINE_STEP) / LINE_STEP;
    float textY = static_cast<float>(lines - TEXT_BOTTOM_OFFSET);
    // While the view is scrolled back, a row of '^' marks takes the lowest text row, so the text
    // starts one row higher and has one row less.
    if (display != current) {
        SetColor(CONSOLE_CYAN);
        for (int column = 0; column < lineWidth; column += SCROLL_MARK_SPACING) {
            DrawGlyph(static_cast<float>(column + 1) * smallCharWidth, textY, smallCharWidth, '^');
        }
        textY -= LINE_STEP;
        rows--;
    }

    // After a line feed x is 0 and the newest line is still blank, so drawing starts one line
    // earlier and wastes no row on it.
    int line = x == 0 ? display - 1 : display;
    int colour = CONSOLE_COLOR;
    SetColor(CONSOLE_CYAN);
    for (int i = 0; i < rows; i++, textY -= LINE_STEP, line--) {
        if (line < 0) {
            break;
        }
        // The ring has already reused the row of a line this old, so its place on the screen is
        // left blank instead of showing newer text.
        if (current - line > TOTAL_LINES - 1) {
            continue;
        }
        DrawTextLine(line, textY, colour);
    }

    DrawInputLine();
    SetColor(WHITE);
}

float zkConsoleLocal::DrawOverlayLine(float y, const char* line) {
    const int length = static_cast<int>(std::strlen(line));
    // The line is right-aligned with half a glyph of margin, so its start follows from its length.
    const float lineX =
        zkRenderSystem::SCREEN_WIDTH - smallCharWidth / 2.0f - static_cast<float>(length) * smallCharWidth;
    SetColor(WHITE);
    float glyphX = lineX;
    for (const char* c = line; *c != '\0'; c++) {
        // Colour codes are skipped, not applied; they still count in the
        // length that placed the line.
        if (zkStr::IsColorEscape(c)) {
            c++;
            continue;
        }
        if (*c != ' ') {
            DrawGlyph(glyphX, y + OVERLAY_TEXT_OFFSET, smallCharWidth, static_cast<unsigned char>(*c));
        }
        glyphX += smallCharWidth;
    }
    return y + OVERLAY_LINE_STEP;
}

float zkConsoleLocal::DrawFPS() {
    const int now = zkLib::sys->GetMilliseconds();
    // The array is a ring of the latest intervals between calls, so each call replaces the oldest
    // one.
    fpsIntervals[fpsIndex % FPS_FRAMES] = now - fpsPreviousTime;
    fpsPreviousTime = now;
    fpsIndex++;
    // Counting from 0, the number first appears when slot 0 is written for the second time, which
    // removes the first interval, measured without an earlier call.
    if (fpsIndex > FPS_FRAMES) {
        int total = 0;
        for (int interval : fpsIntervals) {
            total += interval;
        }
        if (total == 0) {
            // Calls that all fall in the same millisecond add up to 0; using 1 avoids the division
            // by zero and shows 4000fps.
            total = 1;
        }
        const int fps = (FPS_SCALE / total + FPS_ROUND) / FPS_DIVISOR;
        char fpsText[32];
        std::snprintf(fpsText, sizeof(fpsText), "%ifps", fps);
        const int length = static_cast<int>(std::strlen(fpsText));
        SetColor(WHITE);
        float glyphX = zkRenderSystem::SCREEN_WIDTH - bigCharWidth / 2.0f - static_cast<float>(length) * bigCharWidth;
        for (int i = 0; i < length; i++, glyphX += bigCharWidth) {
            DrawGlyph(glyphX, OVERLAY_TEXT_OFFSET, bigCharWidth, fpsText[i]);
        }
    }
    // The row is reserved even while no number is shown yet, so the overlays below do not jump.
    return OVERLAY_LINE_STEP;
}

void zkConsoleLocal::DrawOverlays() {
    float y = 0.0f;
    if (cvarSystem->GetBool("com_showFPS")) {
        y = DrawFPS();
    }
    if (cvarSystem->GetBool("com_showMemoryUsage")) {
        heapStats_t totals{};
        heapStats_t allocs{};
        heapStats_t frees{};
        Mem_GetTotals(totals);
        Mem_GetFrameTotals(allocs, frees);
        char line[OVERLAY_TEXT_SIZE];
        std::snprintf(line, sizeof(line), "total allocated memory: %4d, %4dkB", totals.count,
                      totals.total >> KB_SHIFT);
        y = DrawOverlayLine(y, line);
        std::snprintf(line, sizeof(line), "frame alloc: %4d, %4dkB  frame free: %4d, %4dkB", allocs.count,
                      allocs.total >> KB_SHIFT, frees.count, frees.total >> KB_SHIFT);
        y = DrawOverlayLine(y, line);
        // The frame totals are reset after they have been read, so the next Draw reports only what
        // came in between. They are not reset here while the overlay is off.
        Mem_ResetFrameTotals();
    }
    if (cvarSystem->GetBool("com_showAsyncStats") && asyncNetwork != nullptr) {
        zkList<zkStr> lines;
        asyncNetwork->StatsLines(lines);
        for (int i = 0; i < lines.Num(); i++) {
            y = DrawOverlayLine(y, lines[i].c_str());
        }
    }
}
