#ifndef UI_WINDOW_H
#define UI_WINDOW_H

// zkWindow: one node of a GUI's window tree and the base of every widget.
// A window owns its children, its user-defined variables, its event scripts,
// time events and named events; it carries its built-in variables as
// members, and compiles the expressions of its definition into a flat list
// of operations over a shared register array.
//
// The shared register array and the pointer to the window evaluated last
// are process-wide: evaluations of different windows must not interleave
// (the GUI runs on the main thread). Which registers are temporaries is
// kept per window.
// Operations are kept in a list that grows with the definition instead of a
// fixed block of 4096 per window: a menu has hundreds of windows and most
// have no expression at all.

#include <cstdint>
#include <string>

#include "baselib/containers/List.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"
#include "renderer/RenderSystem.h"
#include "ui/Rectangle.h"
#include "ui/RegisterSet.h"
#include "ui/WinVar.h"
#include "ui/WindowTransition.h"

class zkDemoFile;
class zkDict;
class zkFile;
class zkGuiCanvas;
class zkMaterial;
class zkParser;
class zkScriptList;
class zkToken;
class zkUserInterfaceLocal;
struct zkSysEvent;
class zkWindowNameIndexLoan;
struct zkWindowNameIndex;
struct zkWindowNameSet;

// Window flag bits.
enum windowFlag_t : uint32_t {
    WINFLAG_BORDER = 0x4,                 // border size not 0; set after reading the definition
    WINFLAG_HAS_FOCUS = 0x20,             // the focused window; SetFocus
    WINFLAG_HAS_CAPTURE = 0x40,           // holds the mouse capture; SetCapture, cleared by LoseCapture
    WINFLAG_MODAL = 0x200,                // "modal" keyword
    WINFLAG_TRANSITIONING = 0x400,        // transitions may be running; AddTransition
    WINFLAG_FOCUSABLE = 0x800,            // has an onAction script, or a widget that takes the focus
    WINFLAG_EDIT_SELECTED = 0x1000,       // selected in the GUI editing mode
    WINFLAG_TRANSFORMED = 0x2000,         // has a rotate or shear register
    WINFLAG_HOLD_CAPTURE = 0x4000,        // widgets that keep the mouse while dragged
    WINFLAG_NOWRAP = 0x8000,              // "nowrap" keyword
    WINFLAG_NOCLIP = 0x10000,             // "noclip" keyword
    WINFLAG_INVERTRECT = 0x20000,         // "invertrect" keyword
    WINFLAG_NATURALMATSCALE = 0x40000,    // "naturalmatscale" keyword
    WINFLAG_NOCURSOR = 0x80000,           // "nocursor" keyword; the "showCursor" script command
    WINFLAG_MENUGUI = 0x100000,           // "menugui" keyword
    WINFLAG_SHOWCOORDS = 0x400000,        // "showcoords" keyword
    WINFLAG_SHOWTIME = 0x800000,          // "showtime" keyword
    WINFLAG_WANTENTER = 0x1000000,        // "wantenter" keyword
    WINFLAG_DESKTOP = 0x10000000,         // the GUI's top window; set by the user interface
};

// Event script slots, in the order of their names.
enum windowScript_t {
    ON_MOUSEENTER, ON_MOUSEEXIT, ON_ACTION, ON_ACTIVATE, ON_DEACTIVATE, ON_ESC, ON_FRAME, ON_TRIGGER,
    ON_ACTIONRELEASE, ON_ENTER, ON_ENTERRELEASE, ON_BACKACTION, ON_TABRELEASE, ON_TABACTIVATE, ON_GAINFOCUS,
    ON_LOSEFOCUS, ON_SELCHANGE, ON_SLIDERCHANGE, ON_INIT, ON_STARTUP, ON_MAXCHARS, ON_JOYSTART, ON_JOYSELECT,
    ON_JOYBACK, ON_JOYLSHOULDER, ON_JOYRSHOULDER, ON_JOYUP, ON_JOYDOWN, ON_JOYLEFT, ON_JOYRIGHT, ON_JOYBUTTON1,
    ON_JOYBUTTON2, ON_JOYBACKBUTTON,
    SCRIPT_COUNT
};

// Expression opcodes; each writes register c.
enum expressionOpcode_t {
    EXPR_ADD, EXPR_SUB, EXPR_MUL, EXPR_DIV, EXPR_MOD, EXPR_TABLE, EXPR_GT, EXPR_GE, EXPR_LT, EXPR_LE, EXPR_EQ,
    EXPR_NE, EXPR_AND, EXPR_OR, EXPR_VAR, EXPR_VARS, EXPR_VARF, EXPR_VARI, EXPR_VARB, EXPR_COND,
};

// Operand b of an operation whose operand a is a variable name still to be
// resolved, and after resolution when there is no index register.
constexpr int64_t EXPR_UNRESOLVED_NAME = -2;
constexpr int64_t EXPR_NO_INDEX = -1;

struct zkExpressionOp {
    int opcode;   // 4: expressionOpcode_t (+4 padding)
    intptr_t a;   // 8: register, zkWinVar*, table decl index, or a heap name until fix-up
    int64_t b;    // 8: register, EXPR_UNRESOLVED_NAME or EXPR_NO_INDEX
    int64_t c;    // 8: result register
    int64_t d;    // 8: EXPR_COND: the register taken when a is 0
};
static_assert(sizeof(zkExpressionOp) == 40);

struct zkWindowTimeEvent {
    int time = 0;                    // msec after the time-line start
    zkScriptList* event = nullptr;   // owned
    bool pending = true;
};

// The buttons of a tab strip: a row along the container's top or a column
// down its left side. Computed when needed, never stored.
struct zkTabStripLayout {
    bool stacked = false;    // a column instead of a row
    float thickness = 0.0f;  // button height of a row, width of a column
    float start = 0.0f;      // first button's x (row) or y (column)
    float end = 0.0f;        // end of the strip along the same axis
    float step = 0.0f;       // length of one button along the strip

    zkRectangle Button(const zkRectangle& container, int index) const;
};

struct zkWindowNamedEvent {
    zkStr name;
    zkScriptList* event = nullptr;   // owned
};

class zkWindow {
public:
    static constexpr int MAX_EXPRESSION_OPS = 4096;
    static constexpr int MAX_EXPRESSION_REGISTERS = 4096;
    static constexpr float DEFAULT_TEXT_SCALE = 0.35f;
    static constexpr int LIST_GRANULARITY = 16;

    zkWindow(zkGuiCanvas* dc, zkUserInterfaceLocal* gui);
    explicit zkWindow(zkUserInterfaceLocal* gui);

    zkWindow(const zkWindow&) = delete;
    zkWindow& operator=(const zkWindow&) = delete;

    // Virtual operations, in the order the widgets rely on.
    virtual ~zkWindow();                                                            // 0
    virtual int MemorySize() const;                                                 // 1
    virtual zkWinVar* LookupWinVar(const char* name, bool fixup, zkWindow** owner); // 2
    virtual bool Parse(zkParser* src, bool rebuild);                                // 3
    virtual const char* HandleEvent(const zkSysEvent* event, bool* updateVisuals);  // 4
    virtual void Redraw(float x, float y);                                          // 5
    virtual void ChildRecurseHook6(void* data, bool flag);                          // 6
    virtual void ChildRecurseHook7(void* data, bool flag);                          // 7
    virtual void FinishParse();                                                     // 8
    virtual void RunOnInit();                                                       // 9
    virtual void Activate(bool activate, zkStr& commands);                          // 10
    virtual void Trigger();                                                         // 11
    virtual void GainFocus();                                                       // 12
    virtual void LoseFocus();                                                       // 13
    virtual void GainCapture();                                                     // 14
    virtual void LoseCapture();                                                     // 15
    virtual void EmptyHook16();                                                     // 16
    virtual void EmptyHook17();                                                     // 17
    virtual void Draw(int time, float x, float y);                                  // 18
    virtual void MouseExit();                                                       // 19
    virtual void MouseEnter();                                                      // 20
    virtual void DrawBackground(const zkRectangle& drawRect);                       // 21
    virtual const char* RouteMouse(float xd, float yd);                             // 22
    virtual void SetPartner(zkWindow* partner);                                     // 23
    virtual void PartnerUpdated(zkWindow* partner);                                 // 24
    virtual void StateChanged(bool redraw);                                         // 25
    virtual void ReadFromDemoFile(zkDemoFile* demo, bool rebuild);                  // 26
    virtual void WriteToDemoFile(zkDemoFile* demo);                                 // 27
    virtual void WriteToSaveGame(zkFile* f);                                        // 28
    virtual void ReadFromSaveGame(zkFile* f);                                       // 29
    virtual void EmptyHook30();                                                     // 30
    virtual void EmptyHook31();                                                     // 31
    virtual void RunNamedEvent(const char* eventName);                              // 32
    virtual bool ParseWindowKeyword(const char* name, zkParser* src);               // 33

    // --- construction and reset ---
    void CommonInit();
    // Frees what the window owns; invalidates pointers to its children and variables.
    void CleanUp();
    void SetDefinitionKeyword(const char* keyword);
    const char* GetDefinitionKeyword() const { return definitionType.c_str(); }

    // --- tree ---
    void AddChild(zkWindow* child);
    void AddChildAndDraw(zkWindow* child);
    bool InsertChild(zkWindow* child, zkWindow* before);
    zkWindow* FindChildByName(const char* childName);
    zkWindow* GetChild(int index) const { return drawWindows[index]; }
    int GetChildCount() const { return drawWindows.Num(); }
    zkWindow* GetParent() const { return parent; }
    void SetParent(zkWindow* newParent) { parent = newParent; }
    zkUserInterfaceLocal* GetGui() const { return gui; }
    void SetGui(zkUserInterfaceLocal* newGui) { gui = newGui; }
    // The GUI's state dictionary; null without a GUI.
    zkDict* StateDict() const;
    // The GUI's desktop; without a GUI or desktop, the top of this tree.
    zkWindow* Desktop();
    const char* GetName() const { return name.c_str(); }
    void SetName(const char* newName) { name = newName; }
    // The GUI's file name, for messages ("<unknown>" without a GUI).
    const char* GuiName() const;
    void SetDC(zkGuiCanvas* newDc);
    zkGuiCanvas* GetDC() const { return dc; }
    // Selects the window's font in the device context (font 0 when the
    // index is past the font table); nothing without a device context.
    void SetFont();
    // The tallest and widest glyph of the window's font at its text scale;
    // 0 without a device context or a font.
    float GetMaxCharHeight();
    float GetMaxCharWidth();

    // --- variables ---
    zkWinVar* FindDefinedVar(const char* varName);
    // Sets a variable of the window of that name (this one or a
    // descendant) from a text and takes it out of its expression's hands;
    // the variable, or null when the window or the variable is missing.
    zkWinVar* SetChildWinVarVal(const char* windowName, const char* varName, const char* value);
    void AddDefinedVar(zkWinVar* var) { definedVars.Append(var); }
    int DefinedVarCount() const { return definedVars.Num(); }
    void AddUpdateVar(zkWinVar* var);
    // Takes ownership of a variable that a script statement bound to GUI
    // state; it is refreshed with the window but not found by name.
    void AdoptScriptVar(zkWinVar* var) { scriptVars.Append(var); }
    int UpdateVarCount() const { return updateVars.Num(); }
    // The material named by an existing variable (one of the drawing's
    // material settings, never made on demand), or null.
    const zkMaterial* GetMaterialVar(const char* varName);
    // A keyword-style setting changed at run time; "window::setting" goes
    // to that window of the desktop. False when the name is not one.
    bool SetInternalVarValue(const char* varName, const char* value);
    // A window's screen alignment on each axis.
    static constexpr int ALIGN_MIDDLE = 0;
    static constexpr int ALIGN_NEAR = 1;  // left or top
    static constexpr int ALIGN_FAR = 2;   // right or bottom
    static bool ParseScreenAlignX(const char* text, uint8_t* out);
    static bool ParseScreenAlignY(const char* text, uint8_t* out);

    // --- focus, capture, flags ---
    zkWindow* GetFocusedChild();
    zkWindow* GetCaptureChild();
    zkWindow* SetFocus(zkWindow* child, bool scripts = true);
    zkWindow* SetCapture(zkWindow* child);
    void ClearCapture();
    void SetFlag(uint32_t bits) { flags |= bits; }
    void ClearFlag(uint32_t bits) { flags &= ~bits; }
    uint32_t GetFlags() const { return flags; }

    // --- geometry ---
    bool Contains(float x, float y) const;
    bool Contains(const zkRectangle& r, float x, float y) const;
    void ClientToScreen(float point[2]) const;
    void ScreenToClient(float point[2]) const;

    // --- scripts, events and commands ---
    bool RunScript(int index);
    bool RunScriptList(zkScriptList* list);
    // Takes ownership of the list; the slot's previous list is deleted.
    void SetScript(int index, zkScriptList* list);
    zkScriptList* GetScript(int index) const;
    void AddTimeEvent(int time, zkScriptList* list);
    void AddNamedEvent(const char* eventName, zkScriptList* list);
    void AddCommand(const char* command);
    zkStr& PendingCommand() { return pendingCommand; }
    // The time line restarts t msec in the past: events at or after t run again.
    void ResetTime(int t);
    // Background cinematics restart; materials carry no cinematics yet.
    void ResetCinematics();
    int CountTabs() const;
    // The index of the tab button at (x, y) of a container's strip; -1 for none.
    int TabHitTest(float x, float y);
    // The strip of a container whose drawing rectangle is r, for count tabs;
    // false when there is no room for buttons.
    bool LayoutTabStrip(const zkRectangle& r, int count, zkTabStripLayout& out);
    // The container's own contents: one button per page.
    void DrawTabStrip();
    // A line, filled except where gap rectangles cross it.
    static void DrawSeparatorLine(zkGuiCanvas* dc, const zkRectangle& line, bool horizontal, const zkVec4& colour,
                                  const zkRectangle* gaps, int gapCount);
    void UpdateTabs(bool runScript);

    // --- ticks, time events, routing ---
    // At most one tick per 16 msec; a skipped tick skips the subtree.
    bool Tick(int time);
    void RunTimeEvents();
    // The "onCall..." and "onStart" variables that scripts set.
    void RunCallEvents();
    // Bytes of this window and its whole subtree.
    int TreeMemorySize() const;
    // This window or a descendant has an onAction script.
    bool Interactive() const;
    // Whether onAction and onActionRelease ran during the current desktop event.
    static bool ActionRanThisEvent();
    static bool ReleaseRanThisEvent();

    // --- transitions and transforms ---
    void RunTransitions();
    // Transitions of this window and its whole subtree.
    int NumTransitions() const;
    void SetupTransform(float x, float y);

    // --- save games ---
    // Int32 C string length, then the bytes.
    static void WriteSaveGameString(const char* text, zkFile* f);
    // False for a negative length or one larger than the bytes left.
    static bool ReadSaveGameString(zkStr& out, zkFile* f);
    // The window itself when it is one of this window's children, else null.
    const zkWindow* OwnChild(const zkWindow* window) const;
    // The save code of a built-in variable of this window or a descendant
    // (drawing list), with its window; -1 when it is none.
    int FindVarOwner(const zkWinVar* var, zkWindow** owner);
    // The built-in variable that a save code names; null for code 280 and unknown codes.
    zkWinVar* VarForCode(int code);
    // After reading a tree: binds the restored transitions to their variables.
    void FixupTransitions();
    // Reading a save record failed: the stream can no longer be trusted.
    bool SaveReadFailed() const { return saveReadFailed; }

    // Pointers into the tree that must not outlive a rebuild.
    void ForgetFocusAndHover() {
        focusedChild = nullptr;
        captureChild = nullptr;
        overChild = nullptr;
    }

    void AddTransition(zkWinVar* target, const zkVec4& from, const zkVec4& to, int time, float accelShare,
                       float decelShare);
    void StartTransitions() { flags |= WINFLAG_TRANSITIONING; }
    int TransitionCount() const { return transitions.Num(); }
    const zkWindowTransition& GetTransition(int index) const { return transitions[index]; }
    void ClearTransitions() { transitions.Clear(); }
    // Reads one script block ("{" statements "}"), or with elseBlock a
    // single if-statement without braces.
    bool ParseScript(zkParser* src, zkScriptList& list, bool elseBlock = false);
    // After the whole GUI is read, on the desktop: binds the names of every
    // script and expression of the tree, children first, then lays the
    // tree's rectangles out.
    void FixupParms();
    int TimeEventCount() const { return timeLineEvents.Num(); }
    const zkWindowTimeEvent& GetTimeEvent(int index) const { return *timeLineEvents[index]; }
    int NamedEventCount() const { return namedEvents.Num(); }
    const zkWindowNamedEvent& GetNamedEvent(int index) const { return *namedEvents[index]; }

    // --- definition reading ---
    // Any word that no other reader took: a register entry of a known
    // variable, a value for it, or a new user-defined variable. Always true.
    bool ParseVariableEntry(const char* word, zkParser* src);
    // The next token's text; out unchanged at the end of the input.
    static void ParseString(zkParser* src, zkStr& out);
    // Four numbers separated by ",".
    static void ParseVec4(zkParser* src, zkVec4& out);
    void SetInitialState(const char* windowName);
    // The settings a block implies once read: material, border and
    // transform flags, rectangles, the action cursor.
    void ApplyParsedState();
    // "true"/"yes"/"on", "false"/"no"/"off" or a number; false for no text.
    static bool ParseBoolText(const char* text, bool* out);
    // "a, b, c, d" or "a b c d"; false unless four numbers were read.
    static bool ParseVec4Text(const char* text, zkVec4* out);

    // --- layout and drawing ---
    // Lays out the drawing, client and text rectangles and the origin.
    void CalcClientRect(float xOffset, float yOffset);
    // Lays out the subtree at (x, y) without drawing, for input handling.
    void UpdateActualPositions(float x, float y);
    void DrawBorderAndFrame(const zkRectangle& drawRect);
    // The mirrored frame of a "superWindowDef" window, drawn in white.
    static void DrawSuperWindowFrame(zkGuiCanvas* dc, const zkRectangle& r, const zkMaterial* corner,
                                     const zkMaterial* side, const zkMaterial* top, float cornerWidth,
                                     float cornerHeight, float edgeWidth, float edgeHeight);
    // The text trail animation; false when the caller draws the text itself.
    bool DrawTrails(const zkVec4& colour);
    void DrawTrailCopy(float time, float alpha, bool withShadow);
    void DebugDraw(int time, float x, float y);

    // --- expressions ---
    // The operation given through out is valid until the next one is added.
    int expressionOp(intptr_t a, int64_t b, int opcode, zkExpressionOp** out = nullptr);
    int expressionConstant(float value);
    int expressionTemporary();
    // Appends a constant or temporary register (after the time's placeholder when there is none yet).
    int AppendRegister(float value, bool temporary);
    int ParseExpression(zkParser* src, zkWinVar* var = nullptr);
    int ParseExpressionPriority(zkParser* src, int priority, zkWinVar* var = nullptr, int component = 0);
    int ParseEmitOp(zkParser* src, int a, int opcode, int priority, zkExpressionOp** out = nullptr);
    int ParseTerm(zkParser* src, zkWinVar* var = nullptr, int component = 0);
    void EvaluateRegisters(float* registers);
    // Register index of this window after evaluating when needed; 0 outside 0..4095.
    float EvalRegs(int index = -1, bool force = false);
    // The copy-in, evaluate, copy-out cycle (when the window has registers).
    void EvaluateCycle();
    // Operands named in the definition but unknown while it was read.
    void FixupExpressionNames();
    int ExpressionOpCount() const { return ops.Num(); }
    const zkExpressionOp& GetExpressionOp(int index) const { return ops[index]; }
    int RegisterCount() const { return expressionRegisters.Num(); }
    float GetConstantRegister(int index) const { return expressionRegisters[index]; }
    zkRegisterSet& GetRegisterSet() { return regList; }

    // Process-wide evaluation state.
    static float* SharedRegisters() { return registers; }
    static const zkWindow* LastEvaluated() { return lastEvaluated; }
    // Tests: registers zeroed, no window evaluated last.
    static void ResetSharedEvaluationState();

    // Built-in variables, public like the widgets' access to them.
    zkWinBool noTime;
    zkWinBool visible;
    zkWinBool noEvents;
    zkWinRectangle rect;
    zkWinVec4 backColor;
    zkWinVec4 matColor;
    zkWinVec4 foreColor;
    zkWinVec4 hoverColor;
    zkWinVec4 borderColor;
    zkWinFloat textScale;
    zkWinFloat rotate;
    zkWinVec2 shear;
    zkWinStr text;
    zkWinBackground backGroundName;
    zkWinFloat textSpacing;
    zkWinFloat textStyle;
    zkWinInt itemHeight;
    zkWinInt scrollBar;
    zkWinBackground backgroundEdges[4];  // left, right, top, bottom
    zkWinStr backgroundHover;
    zkWinStr backgroundFocus;
    zkWinStr backgroundLine;
    zkWinStr backgroundGreyed;
    zkWinStr tabTextScales;
    zkWinInt cvarMin;
    zkWinStr model1;
    zkWinStr skin;
    zkWinBool hideCursor;
    // Component views of the five colours: back, mat, fore, hover, border; r g b w.
    zkWinFloatPtr colorViews[5][4];

    // Plain members that the other window code reads and writes.
    float actualX = 0.0f;
    float actualY = 0.0f;
    int32_t childIndex = 0;
    int32_t lastTimeRun = 0;
    zkRectangle drawRect;
    zkRectangle clientRect;
    float origin[2] = {};
    int32_t timeLine = -1;
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    float forceAspectWidth = zkRenderSystem::SCREEN_WIDTH;
    float forceAspectHeight = zkRenderSystem::SCREEN_HEIGHT;
    float matScaleX = 1.0f;
    float matScaleY = 1.0f;
    float borderSize = 0.0f;
    float textAlignX = 0.0f;
    float textAlignY = 0.0f;
    uint8_t screenAlignX = 0;
    uint8_t screenAlignY = 0;
    zkStr comment;
    int32_t activeTab = -1;
    bool activeTabValid = false;
    int8_t shadow = 0;
    uint8_t fontIndex = 0;
    uint8_t cursorIndex = 0;
    bool actionable = false;
    int8_t textAlign = 0;
    zkRectangle textRect;
    const zkMaterial* backgroundMaterial = nullptr;
    bool mouseOver = false;
    bool creditsEnabled = false;
    int32_t trailStartTime = -1;
    zkVec4 trailColour;  // the text colour of the trail copies being drawn

protected:
    // The built-in variable of that name, or null.
    zkWinVar* BuiltinVar(const char* varName);
    // A variable the window already has under that name (a defined one hides
    // the built-in one), or null; nothing is made on demand.
    zkWinVar* FindExistingVar(const char* varName);
    // The on-demand spline variable of that name, created now; null for other names.
    zkWinVar* MakeSplineVar(const char* varName);
    // A variable's name matches: its resolved key, compared ignoring case.
    static bool VarNameMatches(const zkWinVar* var, const char* varName);
    void PointColorViews();
    // Clears what other windows and the GUI hold of this one, before it goes.
    void ForgetReferencesToThis();
    // Clears the focus, capture and hover pointers that name the window.
    void ForgetChildPointer(const zkWindow* doomed);
    void FreeExpressions();
    // A "tabDef" window: one page of a tab container.
    bool IsTab() const;
    void ParseIfStatement(zkParser* src, zkScriptList& list);
    // The text of the variable of that name, or null when there is none.
    const char* VarText(const char* varName);
    // A number from the variable's text, or fallback without the variable.
    float VarNumber(const char* varName, float fallback);
    // A "cornermat" or "topmat" variable exists.
    bool HasFrameMaterials();
    // The parent's mouse-over child, taking events.
    bool IsHovered() const;
    bool IsTabContainer() const;
    bool IsSuperWindow() const;
    // Draws the frame; true when a super-window frame was drawn, which ends
    // the border drawing.
    bool DrawFrame(const zkRectangle& r);
    void DrawScreenEdges(const zkRectangle& r);
    void DrawButtonCaps(const zkRectangle& r);
    void DrawEditLabels();
    // Separator lines of a tab page, with a gap under its own button.
    void DrawPageSeparators();
    void DrawTabButton(int index, zkWindow* page, const zkRectangle& button, bool stacked, int hovered);
    // This page's index among its container's tabs; -1 when it is none.
    int TabIndexOf(const zkWindow* page) const;
    // Text in a shadow: without colour codes, black with the colour's alpha, moved by the shadow.
    void DrawTextShadow(const char* shown, float alpha, const zkRectangle& r);
    void TakeParentGui();
    static bool TakesEvents(const zkWindow* child);
    void BringToFront(zkWindow* child);
    // Copies the command text into the GUI's return buffer with the time events' commands.
    const char* FinishEvent();
    const char* ToFocus(const zkSysEvent* event, bool* updateVisuals);
    const char* HandleKeyEvent(const zkSysEvent* event, bool* updateVisuals);
    const char* HandleMouse1(const zkSysEvent* event, bool* updateVisuals);
    const char* HandleMouse2(const zkSysEvent* event, bool* updateVisuals);
    const char* HandleMouse3(const zkSysEvent* event);
    void MoveFocus(int direction);
    void MoveCommandToDesktop(zkWindow* from);
    // Assigns a transition's value to its target by the target's class.
    static void AssignTransitionValue(zkWinVar* target, const zkVec4& value);
    static zkVec4 TransitionValueAt(zkWindowTransition& tr, float t);
    bool ReadSaveRecord(zkFile* f);
    void WriteTransitions(zkFile* f);
    bool ReadTransitions(zkFile* f);
    void DrawGuiCursor();

    // How reading one word of a block ended.
    enum parseItem_t { ITEM_READ, ITEM_END_BLOCK, ITEM_FAIL_AT_ONCE };
    parseItem_t ParseItem(const char* word, zkParser* src, bool rebuild);
    bool ParseChildWindow(const char* keyword, zkParser* src, bool rebuild);
    bool ParseWidgetWindow(const char* keyword, zkParser* src, bool rebuild);
    parseItem_t ParseNamedEventBlock(zkParser* src);
    parseItem_t ParseTimeEventBlock(zkParser* src);
    void ParseDefineFloat(zkParser* src);
    void ParseDefineVec4(zkParser* src);
    void ParseEventBlock(int slot, zkParser* src);
    void ReadScreenAlign(zkParser* src, bool horizontal);
    // Empties the time events, transitions and named events before a block.
    void ClearEventLists();
    // The window a child keyword re-reads: this one or a descendant of that name.
    zkWindow* FindRedefinedChild(const char* childName);
    // A name folded as window names compare: ASCII letters in lower case.
    static std::string FoldedName(const char* name);
    // FixupParms on this window alone, then on its children first.
    void FixupTree();
    // FindChildByName through the name index, made on the first search.
    zkWindow* FindIndexedChild(const char* childName);
    // Adds top and its subtree in search order; a name already there keeps its window.
    void IndexSubtreeNames(zkWindow* top);
    // The built-in variables a transition's save record names by a code.
    struct codedVar_t {
        const zkWinVar* var;
        int code;
    };
    static constexpr int CODED_VAR_COUNT = 29;
    void ListCodedVars(codedVar_t (&out)[CODED_VAR_COUNT]);
    // The save code of one of this window's own built-in variables; -1 for another.
    int OwnVarCode(const zkWinVar* var);
    // FindVarOwner through the name index, its variables listed on the first search.
    int FindIndexedVarOwner(const zkWinVar* var, zkWindow** owner);
    // Adds the coded variables of top and its subtree; a variable already there keeps its window.
    void IndexSubtreeVars(zkWindow* top);
    // This window and its descendants in the drawing lists.
    int CountSubtreeWindows() const;
    // Adds the names of top and its subtree to the names of the block being read.
    void NoteSubtreeNames(zkWindow* top);
    // A window made by a child keyword joins this window's tree.
    void AdoptParsedChild(zkWindow* child);
    // The operation reading a variable in an expression term.
    int VariableTerm(zkParser* src, zkWinVar* var, const zkToken& token, int component);

    zkStr pendingCommand;
    uint32_t flags = 0;
    zkStr name;
    zkStr definitionType;
    zkList<zkWinVar*> definedVars;
    zkList<zkWinVar*> updateVars;
    zkList<zkWinVar*> scriptVars;  // owned
    zkWindow* parent = nullptr;
    zkList<zkWindow*> children;
    zkList<zkWindow*> drawWindows;
    zkWindow* focusedChild = nullptr;
    zkWindow* captureChild = nullptr;
    zkWindow* overChild = nullptr;
    zkGuiCanvas* dc = nullptr;
    zkUserInterfaceLocal* gui = nullptr;
    zkScriptList* scripts[SCRIPT_COUNT] = {};
    zkList<zkWindowTimeEvent*> timeLineEvents;
    zkList<zkWindowTransition> transitions;
    zkList<zkExpressionOp> ops;
    zkList<float> expressionRegisters;
    // Beside each register: 1 for a temporary, which is never shared as a
    // constant. Kept per window, since a window's expressions are compiled
    // while other windows are read too (a child's "definevec4" compiles into
    // the desktop, and a later block of a window's name reads into it again).
    zkList<uint8_t> temporaryMarks;
    zkList<zkWindowNamedEvent*> namedEvents;
    zkRegisterSet regList;
    bool saveReadFailed = false;
    // While this window's block is read: every name its subtree may hold
    // (names are only added). A child keyword's re-definition check walks
    // the subtree only for a name in it, so a block defining hundreds of
    // new siblings reads in linear time. Owned by the running Parse.
    zkWindowNameSet* parseNames = nullptr;
    // On the desktop while a loan lends it (see WindowNameIndex.h): the tree's
    // windows by name as FindChildByName finds them and by the variables
    // FindVarOwner finds, so binding or saving n names costs O(n) instead of
    // a walk of the tree per name. Owned by the loan.
    zkWindowNameIndex* nameIndex = nullptr;
    friend class zkWindowNameIndexLoan;

    static float registers[MAX_EXPRESSION_REGISTERS];
    static const zkWindow* lastEvaluated;
};

#endif
