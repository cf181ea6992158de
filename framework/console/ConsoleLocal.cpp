/*
 * Stores the console's text, handles its keys and keeps its command history. Printed text goes
 * both into kept, the raw copy, and through WriteText into a ring of coloured cells; when the line
 * width changes, the ring is rebuilt from kept. current is the line being written, x its next
 * column and display the lowest line in view. ProcessEvent sends characters to the edit line and
 * key presses to KeyDown, which edits, scrolls, recalls or runs commands. The history file is read
 * once, as soon as the file system is ready.
 */
#include "framework/console/ConsoleLocal.h"

#include <algorithm>
#include <cstring>

#include "baselib/core/Lib.h"
#include "baselib/file/File.h"
#include "baselib/text/Str.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "framework/common/AsyncTic.h"
#include "renderer/RenderSystem.h"
#include "sys/platform/CommonPlatform.h"
#include "framework/console/ConsoleKeys.h"
#include "framework/events/EventLoop.h"
#include "sys/events/SysEvent.h"
#include "framework/input/KeyInput.h"
#include "engine/session/Session.h"

// Draw shows the notify lines of a closed console only while this is off; Print stores text and
// stamps its lines either way.
zkCVar con_noPrint("con_noPrint", "1", CVAR_BOOL | CVAR_SYSTEM | CVAR_NOCHEAT,
                   "print on the console but not onscreen when console is pulled up", BooleanArgCompletion);
zkCVar con_notifyTime("con_notifyTime", "3", CVAR_SYSTEM,
                      "time messages are displayed onscreen when console is pulled up");
// The unit is screen heights per second.
zkCVar con_speed("con_speed", "3", CVAR_SYSTEM, "speed at which the console moves up and down");

zkConsoleLocal consoleLocal;
zkConsole* console = &consoleLocal;

namespace {

// The high byte of a cell is its colour index and the low byte its character.
constexpr uint16_t BLANK_CELL = (zkConsoleLocal::CONSOLE_COLOR << 8) | ' ';
constexpr int CELL_CHAR_MASK = 0xFF;
// Lines the page keys move.
constexpr int PAGE_LINES = 2;
// Parts of the 480-unit screen height: 0.5 opens to 240 units and 0.2 to 96.
constexpr float OPEN_FRACTION = 0.5f;
constexpr float OPEN_FRACTION_SHIFT = 0.2f;
// Tab stops lie at multiples of 4 columns, tested by the two low bits of x.
constexpr int TAB_STOP_MASK = 3;
constexpr const char* DUMP_EXTENSION = ".txt";

// The layout a render size gives.
constexpr float CLASSIC_ASPECT = 4.0f / 3.0f;
constexpr float MIN_SCALE = 0.25f;
constexpr float MAX_SCALE = 8.0f;
constexpr float SMALL_WIDTH = zkRenderSystem::SMALL_CHAR_WIDTH;
constexpr float BIG_WIDTH = zkRenderSystem::BIG_CHAR_WIDTH;
constexpr float MIN_SMALL_WIDTH = 1.0f;
constexpr float MAX_SMALL_WIDTH = 64.0f;
constexpr float MIN_BIG_WIDTH = 2.0f;
constexpr float MAX_BIG_WIDTH = 128.0f;
constexpr int LINE_MARGIN = 2;
constexpr int MIN_LINE_WIDTH = 8;
// PutChar writes up to column lineWidth - 1, so this must not exceed LINE_CELLS, or a line would
// run into the next row of the ring.
constexpr int MAX_LINE_WIDTH = 255;
constexpr float WIDTH_TOLERANCE = 0.001f;

// The console the commands act on: the one whose Init registered them.
zkConsoleLocal* commandTarget = nullptr;

void Clear_f(const zkCmdArgs&) {
    commandTarget->Clear();
}

void Dump_f(const zkCmdArgs& args) {
    if (args.Argc() != 2) {
        common->Printf("usage: conDump <filename>\n");
        return;
    }
    zkStr fileName = args.Argv(1);
    fileName.AddDefaultExtension(DUMP_EXTENSION);
    common->Printf("Dumped console text to %s.\n", fileName.c_str());
    commandTarget->Dump(fileName.c_str());
}

}  // namespace

int zkConsoleLocal::FrameTime() {
    // Slides and notify stamps run on this clock, while the repeat of the page keys is timed with
    // eventLoop->Milliseconds().
    return ticClockMs;
}

void zkConsoleLocal::Init() {
    keyCatching = false;
    lastKeyTime = -1;
    lineWidth = INITIAL_LINE_WIDTH;
    smallCharWidth = SMALL_WIDTH;
    bigCharWidth = BIG_WIDTH;
    kept.Clear();
    input.Clear();
    for (zkEditLine& line : history) {
        line.Clear();
    }
    nextHistoryLine = 0;
    historyLine = 0;
    historyLoaded = false;
    // kept was emptied above, so this sets widths without rebuilding any text.
    UpdateLayout(true);
    // Does nothing while the file system is not yet up; KeyDown and Shutdown try again.
    LoadHistory();

    commandTarget = this;
    cmdSystem->AddCommand("clear", Clear_f, CMD_FL_SYSTEM, "clears the console");
    cmdSystem->AddCommand("conDump", Dump_f, CMD_FL_SYSTEM, "dumps the console text to a file");
}

void zkConsoleLocal::Shutdown() {
    // A history never loaded (the console was not used) is read first, so
    // saving does not drop the lines of earlier runs.
    LoadHistory();
    SaveHistory();
    cmdSystem->RemoveCommand("clear");
    cmdSystem->RemoveCommand("conDump");
    // Another console may have registered the commands since, and its target must stay.
    if (commandTarget == this) {
        commandTarget = nullptr;
    }
}

void zkConsoleLocal::LoadMaterials() {
    charSetMaterial = declManager->FindMaterial("textures/bigchars", true);
    whiteMaterial = declManager->FindMaterial("_white", true);
    // The backdrop material is loaded with the others; the console itself
    // fills its background with the white material.
    declManager->FindMaterial("console", true);
    UpdateLayout(true);
}

void zkConsoleLocal::ClearNotifyLines() {
    std::fill(std::begin(notifyTimes), std::end(notifyTimes), 0);
}

void zkConsoleLocal::Close() {
    keyCatching = false;
    // Setting both fractions to 0 closes the console at once, without a slide.
    targetFraction = 0.0f;
    shownFraction = 0.0f;
    fractionTime = FrameTime();
    ClearNotifyLines();
}

// --- layout and the text ring ---

void zkConsoleLocal::UpdateLayout(bool force) {
    const int screenWidth = renderSystem->GetScreenWidth();
    const int screenHeight = renderSystem->GetScreenHeight();
    float scale = 1.0f;
    if (screenWidth > 0 && screenHeight > 0) {
        const float aspect = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
        // A wide screen stretches the 640-unit width, so the glyphs are made narrower to keep
        // their shape. At 1920 x 1080 the scale is 0.75; a glyph 8 units wide becomes 6, and 640 /
        // 6 = 106 less the margin gives 104 columns.
        scale = std::clamp(CLASSIC_ASPECT / aspect, MIN_SCALE, MAX_SCALE);
    }
    const float small = std::clamp(scale * SMALL_WIDTH, MIN_SMALL_WIDTH, MAX_SMALL_WIDTH);
    const float big = std::clamp(scale * BIG_WIDTH, MIN_BIG_WIDTH, MAX_BIG_WIDTH);
    const int width = std::clamp(static_cast<int>(zkRenderSystem::SCREEN_WIDTH / small) - LINE_MARGIN, MIN_LINE_WIDTH,
                                 MAX_LINE_WIDTH);
    // Every Print and every visible Draw come through here, so an unchanged layout returns before
    // any work is done.
    if (!force && width == lineWidth && std::abs(small - smallCharWidth) < WIDTH_TOLERANCE &&
        std::abs(big - bigCharWidth) < WIDTH_TOLERANCE) {
        return;
    }
    const int oldWidth = lineWidth;
    lineWidth = width;
    smallCharWidth = small;
    bigCharWidth = big;
    // HistoryUp and HistoryDown assign a stored line to input without setting its width, so the
    // stored lines get the new width here.
    for (zkEditLine& line : history) {
        line.SetWidth(lineWidth);
    }
    input.SetWidth(lineWidth);
    // When nothing is kept there is no reflow to reset x, and a column beyond the narrower line
    // would be written past its end.
    if (x >= lineWidth) {
        x = lineWidth - 1;
    }
    if (current - display > TOTAL_LINES - 1) {
        display = current - (TOTAL_LINES - 1);
    }
    if (oldWidth >= 1 && oldWidth != lineWidth && !kept.IsEmpty()) {
        Reflow();
    }
}

void zkConsoleLocal::FillBlank() {
    std::fill(std::begin(text), std::end(text), BLANK_CELL);
}

void zkConsoleLocal::Reflow() {
    // The view keeps its distance from the newest line, counted in lines. Since the text wraps
    // differently afterwards, it may not show the same words.
    const int scrolledBack = std::clamp(current - display, 0, TOTAL_LINES - 1);
    FillBlank();
    current = 0;
    x = 0;
    // With display equal to current, LineFeed moves the view along while the text is written
    // again.
    display = 0;
    WriteText(kept.Text());
    display = std::max(current - scrolledBack, 0);
    // The rewrite stamped old lines as if they were new; without this they would show again as
    // notify lines.
    ClearNotifyLines();
    notifyTimes[current % NUM_NOTIFY_TIMES] = FrameTime();
}

void zkConsoleLocal::LineFeed() {
    notifyTimes[current % NUM_NOTIFY_TIMES] = FrameTime();
    x = 0;
    // A view at the bottom follows the new line, while one that is scrolled back stays on its text
    // until the ring is about to reuse it.
    if (display == current) {
        display++;
    }
    current++;
    if (current - display > TOTAL_LINES - 1) {
        display = current - (TOTAL_LINES - 1);
    }
    // The row may still hold the line written TOTAL_LINES earlier, so it is blanked before use.
    std::fill_n(&text[Row(current) * LINE_CELLS], LINE_CELLS, BLANK_CELL);
}

void zkConsoleLocal::PutChar(int ch, int colour) {
    text[Row(current) * LINE_CELLS + x] = static_cast<uint16_t>((colour << 8) | (ch & CELL_CHAR_MASK));
    x++;
    // Wrapping as soon as the line is full keeps x below lineWidth between calls, so the next
    // write stays inside the row.
    if (x >= lineWidth) {
        LineFeed();
    }
}

void zkConsoleLocal::WriteText(const char* txt) {
    int colour = CONSOLE_COLOR;
    // Read as unsigned, bytes above 127 count as word characters; as negative values they would
    // compare below a space.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(txt); *c != '\0';) {
        if (zkStr::IsColorEscape(reinterpret_cast<const char*>(c))) {
            // The code '0' returns to the console's own colour. The colour lasts until the next
            // code or the end of this text, as each call starts with CONSOLE_COLOR.
            colour = c[1] == '0' ? CONSOLE_COLOR : (c[1] & zkStr::COLOR_INDEX_MASK);
            c += 2;
            continue;
        }
        const int ch = *c;
        // A word that fits on a line is not split: it starts a new one.
        if (ch > ' ' && (x == 0 || (text[Row(current) * LINE_CELLS + x - 1] & CELL_CHAR_MASK) <= ' ')) {
            int wordLength = 0;
            while (wordLength < lineWidth && c[wordLength] > ' ') {
                wordLength++;
            }
            // With 78 columns and x at 75, a word of 5 letters moves to the next line. A word of
            // 78 or more stays and is split by PutChar. At x 0 the test cannot hold, so no empty
            // line is produced.
            if (wordLength < lineWidth && x + wordLength >= lineWidth) {
                LineFeed();
            }
        }
        c++;
        switch (ch) {
            case '\n':
                LineFeed();
                break;
            case '\r':
                // The text on the line stays until the characters that follow overwrite it.
                x = 0;
                break;
            case '\t':
                // The loop writes at least one space: from column 5 it fills up to 8, and from
                // column 4 also up to 8.
                do {
                    PutChar(' ', colour);
                } while ((x & TAB_STOP_MASK) != 0);
                break;
            default:
                PutChar(ch, colour);
                break;
        }
    }
}

void zkConsoleLocal::Print(const char* txt) {
    if (txt == nullptr || txt[0] == '\0') {
        return;
    }
    // The layout must be settled before the text is kept: a reflow after Append would write the
    // new text, and WriteText would then write it a second time.
    UpdateLayout(false);
    kept.Append(txt);
    WriteText(txt);
    // LineFeed stamps finished lines only, so the line still being written gets its stamp here.
    notifyTimes[current % NUM_NOTIFY_TIMES] = FrameTime();
}

void zkConsoleLocal::Clear() {
    FillBlank();
    // Without this, the next change of line width would bring the cleared text back.
    kept.Clear();
    display = current;
}

bool zkConsoleLocal::LineIsEmpty(int line) const {
    for (int column = 0; column < lineWidth; column++) {
        if ((Cell(line, column) & CELL_CHAR_MASK) > ' ') {
            return false;
        }
    }
    return true;
}

void zkConsoleLocal::LineText(int line, char* out, int outSize) const {
    int length = std::min(lineWidth, outSize - 1);
    for (int column = 0; column < length; column++) {
        out[column] = static_cast<char>(Cell(line, column) & CELL_CHAR_MASK);
    }
    // The cast keeps characters above 127 from being trimmed as if they were negative codes below
    // a space.
    while (length > 0 && static_cast<unsigned char>(out[length - 1]) <= ' ') {
        length--;
    }
    out[length] = '\0';
}

void zkConsoleLocal::Dump(const char* fileName) {
    zkFile* file = zkLib::fileSystem->OpenFileWrite(fileName, "fs_savepath");
    if (file == nullptr) {
        common->Warning("couldn't open %s", fileName);
        return;
    }
    int line = std::max(current - (TOTAL_LINES - 1), 0);
    // Leading blank lines are skipped, but blank lines between texts are written. If every line is
    // blank, the file is created empty.
    while (line <= current && LineIsEmpty(line)) {
        line++;
    }
    // LineText uses at most LINE_CELLS characters with the terminator, and the two extra ones take
    // the line ending.
    char lineText[LINE_CELLS + 2];
    for (; line <= current; line++) {
        LineText(line, lineText, LINE_CELLS);
        zkStr::Append(lineText, sizeof(lineText), "\r\n");
        file->Write(lineText, static_cast<int>(std::strlen(lineText)));
    }
    zkLib::fileSystem->CloseFile(file);
}

// --- keys and events ---

int zkConsoleLocal::OldestLine() const {
    return std::max(current - (TOTAL_LINES - 1), 0);
}

// Scrolling back stops at the oldest line the ring still holds: before line
// 0, or more than 767 lines back, there is nothing to show.
void zkConsoleLocal::PageUp() {
    display = std::max(display - PAGE_LINES, OldestLine());
}

void zkConsoleLocal::PageDown() {
    display += PAGE_LINES;
    if (display > current) {
        display = current;
    }
}

void zkConsoleLocal::Open() {
    // Only the target is set; UpdateFraction moves the visible edge towards it at later draws.
    targetFraction = keyInput->IsDown(K_SHIFT) ? OPEN_FRACTION_SHIFT : OPEN_FRACTION;
    fractionTime = FrameTime();
}

void zkConsoleLocal::Toggle() {
    input.ClearCompletion();
    if (keyCatching) {
        Close();
        CommonPlatform().SetMouseGrab(true);
        cvarSystem->SetBool("ui_chat", false, 0);
        return;
    }
    input.Clear();
    input.SetWidth(lineWidth);
    keyCatching = true;
    Open();
    cvarSystem->SetBool("ui_chat", true, 0);
}

bool zkConsoleLocal::ProcessEvent(const zkSysEvent* event, bool forceAccept) {
    const bool consoleKey = event->type == SE_KEY &&
                            (event->value == CONSOLE_TOGGLE_KEY || event->value == CONSOLE_TOGGLE_KEY_SHIFTED);
    // Both the press and the release of the toggle key are consumed, but only the press toggles.
    // Under forceAccept the key does not toggle and goes on to the handling below.
    if (consoleKey && !forceAccept) {
        if (event->value2 != 0) {
            Toggle();
        }
        return true;
    }
    if (!forceAccept && !keyCatching) {
        return false;
    }
    if (event->type == SE_CHAR) {
        // The toggle key's character is consumed without being typed, so opening the console does
        // not leave it in the edit line.
        if (event->value != CONSOLE_TOGGLE_KEY && event->value != CONSOLE_TOGGLE_KEY_SHIFTED) {
            input.CharEvent(event->value);
        }
        return true;
    }
    if (event->type == SE_KEY) {
        if (event->value2 != 0) {
            KeyDown(event->value);
        }
        return true;
    }
    return false;
}

void zkConsoleLocal::EnterInput() {
    common->Printf("]%s\n", input.GetBuffer());
    cmdSystem->BufferCommandText(CMD_EXEC_APPEND, input.GetBuffer());
    // The newline ends the command, so text buffered later does not join it.
    cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "\n");
    history[nextHistoryLine % COMMAND_HISTORY] = input;
    nextHistoryLine++;
    // Browsing starts again past the newest entry, so the next HistoryUp recalls the line just
    // entered.
    historyLine = nextHistoryLine;
    // Saving at every entry puts the line on disk without waiting for Shutdown.
    SaveHistory();
    input.Clear();
    input.SetWidth(lineWidth);
    session->UpdateScreen(true);
}

void zkConsoleLocal::HistoryUp() {
    if (nextHistoryLine - historyLine < COMMAND_HISTORY && historyLine > 0) {
        historyLine--;
    }
    input = history[historyLine % COMMAND_HISTORY];
}

void zkConsoleLocal::HistoryDown() {
    if (historyLine == nextHistoryLine) {
        return;
    }
    historyLine++;
    // Past the newest entry the line is empty. Its slot is empty only while
    // fewer than 64 lines were entered; in a full history it holds the oldest.
    if (historyLine == nextHistoryLine) {
        input.Clear();
        input.SetWidth(lineWidth);
        return;
    }
    input = history[historyLine % COMMAND_HISTORY];
}

void zkConsoleLocal::KeyDown(int key) {
    // If the file system was not ready at Init, the history is read at the first key pressed after
    // it is, before that key can recall or add a line.
    LoadHistory();
    const bool ctrl = keyInput->IsDown(K_CTRL);
    if (key == K_TAB) {
        input.Complete();
    } else if (key == K_ENTER || key == K_KP_ENTER) {
        EnterInput();
    } else if (key == 'l' && ctrl) {
        Clear();
    } else if (key == K_UPARROW || (key == 'p' && ctrl)) {
        HistoryUp();
    } else if (key == K_DOWNARROW || (key == 'n' && ctrl)) {
        HistoryDown();
    } else if (key == K_PGDN || key == K_MWHEELDOWN) {
        PageDown();
        // Only the page keys start the repeat timer; the wheel moves the view once per event.
        if (key == K_PGDN) {
            lastKeyTime = eventLoop->Milliseconds();
        }
    } else if (key == K_PGUP || key == K_MWHEELUP) {
        PageUp();
        if (key == K_PGUP) {
            lastKeyTime = eventLoop->Milliseconds();
        }
    } else if (key == K_HOME && ctrl) {
        display = OldestLine();
    } else if (key == K_END && ctrl) {
        display = current;
    } else if (key >= K_F1 && key <= K_F12) {
        keyInput->RunKeyBinding(key);
    } else {
        input.KeyDownEvent(key);
    }
}

// --- history file ---

void zkConsoleLocal::LoadHistory() {
    if (historyLoaded || !zkLib::fileSystem->IsInitialized()) {
        return;
    }
    // Loaded once the file system runs, whether or not the file exists:
    // loading again later would repeat the lines saved in the meantime.
    historyLoaded = true;
    void* buffer = nullptr;
    const int length = zkLib::fileSystem->ReadFile(HISTORY_FILE, &buffer, nullptr);
    if (length < 0 || buffer == nullptr) {
        return;
    }
    const char* data = static_cast<const char*>(buffer);
    int lineStart = 0;
    // The loop runs one step past the data to pick up a last line without a newline: "a\nb" gives
    // "a" at i = 1 and "b" at i = 3. After a final newline lineStart equals length, so no empty
    // line is added.
    for (int i = 0; i <= length; i++) {
        const bool lineEnd = i < length && data[i] == '\n';
        const bool lastLine = i == length && lineStart < length;
        if (!lineEnd && !lastLine) {
            continue;
        }
        int lineLength = i - lineStart;
        if (lineEnd && lineLength > 0 && data[i - 1] == '\r') {
            lineLength--;
        }
        char line[MAX_EDIT_LINE];
        // A longer line is cut to fit the edit buffer with its terminator.
        const int copied = std::min(lineLength, MAX_EDIT_LINE - 1);
        std::memcpy(line, data + lineStart, static_cast<size_t>(copied));
        line[copied] = '\0';
        // A file with more lines than slots wraps round, which leaves the newest ones.
        history[nextHistoryLine % COMMAND_HISTORY].SetBuffer(line);
        nextHistoryLine++;
        lineStart = i + 1;
    }
    historyLine = nextHistoryLine;
    zkLib::fileSystem->FreeFile(buffer);
}

void zkConsoleLocal::SaveHistory() {
    if (!zkLib::fileSystem->IsInitialized()) {
        return;
    }
    zkFile* file = zkLib::fileSystem->OpenFileWrite(HISTORY_FILE, "fs_savepath");
    if (file == nullptr) {
        return;
    }
    const int count = std::min(nextHistoryLine, COMMAND_HISTORY);
    for (int line = nextHistoryLine - count; line < nextHistoryLine; line++) {
        const char* entry = history[line % COMMAND_HISTORY].GetBuffer();
        file->Write(entry, static_cast<int>(std::strlen(entry)));
        file->Write("\n", 1);
    }
    zkLib::fileSystem->CloseFile(file);
}
