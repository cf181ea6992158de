#ifndef FRAMEWORK_CONSOLE_CONSOLEKEPTTEXT_H
#define FRAMEWORK_CONSOLE_CONSOLEKEPTTEXT_H

// The console's kept text: everything printed since the last clear, at most
// its limit of characters (the newest ones), from which the scroll-back is
// rebuilt when the line width changes.
//
// Keeping "only the last N characters" by moving the text on every print
// would copy up to N bytes per line once the limit is reached. The text
// lives in a buffer of twice the limit instead, and the start moves forward;
// the kept part is moved to the front only when an append would run past
// the end, which happens at most once per limit's worth of appended text.

class zkConsoleKeptText {
public:
    static constexpr int MAX_KEPT_TEXT = 0x180000;  // 1572864 characters

    zkConsoleKeptText() = default;
    ~zkConsoleKeptText();
    zkConsoleKeptText(const zkConsoleKeptText&) = delete;
    zkConsoleKeptText& operator=(const zkConsoleKeptText&) = delete;

    void Append(const char* text);
    void Clear() { start = end = 0; }
    bool IsEmpty() const { return start == end; }
    int Length() const { return end - start; }
    // The kept text, terminated; valid until the next Append or Clear.
    const char* Text();

private:
    static constexpr int CAPACITY = 2 * MAX_KEPT_TEXT;

    char* buffer = nullptr;  // CAPACITY + 1 bytes once the first text arrives
    int start = 0;
    int end = 0;
};

#endif
