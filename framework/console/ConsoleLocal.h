#ifndef FRAMEWORK_CONSOLE_CONSOLELOCAL_H
#define FRAMEWORK_CONSOLE_CONSOLELOCAL_H

// The console: a ring of 768 text lines of 256 cells (character code in the
// low byte, colour index in bits 8-11) that every print is word-wrapped
// into, the kept text the ring is rebuilt from when the line width changes,
// four notify times, the slide-down state, the input edit line and a
// history of 64 edit lines saved in "consolehistory.dat".
//
// Line numbers grow without bound; line n lives in row n mod 768. The frame
// time is the tic clock, so notify lines and sliding follow game time.
// Drawing is in ConsoleDraw.cpp.

#include <cstdint>

#include "framework/CVar.h"
#include "framework/console/Console.h"
#include "framework/console/ConsoleKeptText.h"
#include "framework/console/EditLine.h"

class zkMaterial;

extern zkCVar con_noPrint;
extern zkCVar con_notifyTime;
extern zkCVar con_speed;

class zkConsoleLocal : public zkConsole {
public:
    static constexpr int TOTAL_LINES = 768;
    static constexpr int LINE_CELLS = 256;
    static constexpr int NUM_NOTIFY_TIMES = 4;
    static constexpr int COMMAND_HISTORY = 64;
    static constexpr int INITIAL_LINE_WIDTH = 78;
    // Colour index of the console's own text colour (cyan).
    static constexpr int CONSOLE_COLOR = 10;
    static constexpr const char* HISTORY_FILE = "consolehistory.dat";
    // The console lays out and draws on a 640 by 480 virtual screen.

    void Init() override;
    void Shutdown() override;
    void LoadMaterials() override;
    bool ProcessEvent(const zkSysEvent* event, bool forceAccept) override;
    bool IsActive() const override { return keyCatching; }
    void ClearNotifyLines() override;
    void Close() override;
    void Draw(bool forceFullScreen) override;
    void Print(const char* text) override;

    // Empties the scroll-back and the kept text ("clear", ctrl-l).
    void Clear();
    // Writes the scroll-back to the file under the save path, CR LF line ends.
    void Dump(const char* fileName);

    // Read access for the owner's tools and tests.
    int CurrentLine() const { return current; }
    int DisplayLine() const { return display; }
    int Column() const { return x; }
    int LineWidth() const { return lineWidth; }
    float SmallCharWidth() const { return smallCharWidth; }
    float ShownFraction() const { return shownFraction; }
    const zkEditLine& Input() const { return input; }
    // The cell of line number `line` (mod 768) and column.
    uint16_t Cell(int line, int column) const { return text[Row(line) * LINE_CELLS + column]; }
    // The characters of a line up to the line width, trailing blanks removed.
    void LineText(int line, char* out, int outSize) const;

private:
    static int Row(int line) { return line % TOTAL_LINES; }
    static int FrameTime();

    void UpdateLayout(bool force);
    void Reflow();
    void WriteText(const char* text);
    void PutChar(int ch, int colour);
    void LineFeed();
    void FillBlank();
    bool LineIsEmpty(int line) const;

    // The oldest line number the ring still holds.
    int OldestLine() const;
    void PageUp();
    void PageDown();
    void Open();
    void Toggle();
    void KeyDown(int key);
    void EnterInput();
    void HistoryUp();
    void HistoryDown();
    void LoadHistory();
    void SaveHistory();

    void UpdateFraction();
    void AutoRepeatScroll();
    void DrawConsole(float fraction);
    void DrawNotify();
    void DrawTextLine(int line, float y, int& colour);
    void DrawInputLine();
    void DrawGlyph(float glyphX, float glyphY, float width, int ch);
    void DrawOverlays();
    float DrawFPS();
    float DrawOverlayLine(float y, const char* line);

    const zkMaterial* charSetMaterial = nullptr;
    const zkMaterial* whiteMaterial = nullptr;

    bool keyCatching = false;
    uint16_t text[TOTAL_LINES * LINE_CELLS] = {};
    int current = 0;
    int x = 0;
    int display = 0;
    int lastKeyTime = -1;
    float shownFraction = 0.0f;
    float targetFraction = 0.0f;
    int fractionTime = 0;
    int visibleLines = 0;
    int notifyTimes[NUM_NOTIFY_TIMES] = {};

    zkEditLine history[COMMAND_HISTORY];
    int nextHistoryLine = 0;
    int historyLine = 0;
    bool historyLoaded = false;
    zkEditLine input;

    int lineWidth = INITIAL_LINE_WIDTH;
    float smallCharWidth = zkRenderSystem::SMALL_CHAR_WIDTH;
    float bigCharWidth = zkRenderSystem::BIG_CHAR_WIDTH;
    zkConsoleKeptText kept;

    // The last four intervals between Draws while frame rates are shown.
    static constexpr int FPS_FRAMES = 4;
    int fpsPreviousTime = 0;
    int fpsIntervals[FPS_FRAMES] = {};
    int fpsIndex = 0;
};

extern zkConsoleLocal consoleLocal;

#endif
