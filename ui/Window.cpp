#include "ui/Window.h"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "baselib/math/Math.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "ui/GuiCanvas.h"
#include "ui/GuiStrings.h"
#include "ui/ScriptList.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/WindowNameIndex.h"

namespace {

constexpr const char DEFAULT_DEFINITION_KEYWORD[] = "windowDef";
constexpr const char BIND_PREFIX[] = "gui::";
constexpr int MIN_BIND_NAME_LENGTH = 6;
constexpr const char WINDOW_SEPARATOR[] = "::";

constexpr int COLOR_VIEW_COUNT = 4;
constexpr const char* COLOR_VIEW_SUFFIXES[COLOR_VIEW_COUNT] = {"_r", "_g", "_b", "_w"};
constexpr const char* COLOR_NAMES[5] = {"backColor", "matColor", "foreColor", "hoverColor", "borderColor"};

// The names of a window's built-in variables, in any letter case.
constexpr const char* BUILTIN_VAR_NAMES[] = {
    "notime",          "visible",         "noEvents",         "rect",
    "backColor",       "matColor",        "foreColor",        "hoverColor",
    "borderColor",     "textScale",       "rotate",           "shear",
    "text",            "background",      "backGroundName",   "textspacing",
    "textstyle",       "itemheight",      "scrollbar",        "backgroundLeft",
    "backgroundRight", "backgroundTop",   "backgroundBottom", "backgroundHover",
    "backgroundFocus", "backgroundLine",  "backgroundGreyed", "tabTextScales",
    "cvarMin",         "model1",          "skin",             "hidecursor",
};
constexpr int BUILTIN_VAR_COUNT = sizeof(BUILTIN_VAR_NAMES) / sizeof(BUILTIN_VAR_NAMES[0]);
constexpr size_t LONGEST_BUILTIN_NAME = 31;

// Folds 'A'-'Z' as the name comparisons do; false when the name is longer than any built-in one.
bool FoldName(const char* name, char (&folded)[LONGEST_BUILTIN_NAME + 1], size_t& length) {
    for (length = 0; name[length] != '\0'; length++) {
        if (length == LONGEST_BUILTIN_NAME) {
            return false;
        }
        const char c = name[length];
        folded[length] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return true;
}

// The built-in variable of the name, in any letter case: its place among
// BUILTIN_VAR_NAMES, or past them the colour views, four to a colour in the
// order of COLOR_NAMES; -1 for none. Every window draw looks up a dozen names,
// most of them not built in, so they are found by hash rather than by
// comparing each name of the table.
int BuiltinVarIndex(const char* varName) {
    static const std::vector<std::string> folded = [] {
        std::vector<std::string> names;
        for (const char* name : BUILTIN_VAR_NAMES) {
            names.emplace_back(name);
        }
        for (const char* colour : COLOR_NAMES) {
            for (const char* suffix : COLOR_VIEW_SUFFIXES) {
                names.push_back(std::string(colour) + suffix);
            }
        }
        for (std::string& name : names) {
            char buffer[LONGEST_BUILTIN_NAME + 1];
            size_t length = 0;
            FoldName(name.c_str(), buffer, length);
            name.assign(buffer, length);
        }
        return names;
    }();
    static const std::unordered_map<std::string_view, int> indexes = [] {
        std::unordered_map<std::string_view, int> byName;
        for (size_t i = 0; i < folded.size(); i++) {
            byName.emplace(folded[i], static_cast<int>(i));  // the first of equal names stays
        }
        return byName;
    }();
    char buffer[LONGEST_BUILTIN_NAME + 1];
    size_t length = 0;
    if (!FoldName(varName, buffer, length)) {
        return -1;
    }
    const auto found = indexes.find(std::string_view(buffer, length));
    return found != indexes.end() ? found->second : -1;
}

// Variables that text trails and call events create the first time a
// definition or script names them.
enum splineVarKind_t { SPLINE_BOOL, SPLINE_FLOAT, SPLINE_INT };
struct splineVar_t {
    const char* name;
    splineVarKind_t kind;
    float value;
};
constexpr splineVar_t SPLINE_VARS[] = {
    {"onstart", SPLINE_BOOL, 0.0f},       {"oncallenable", SPLINE_BOOL, 0.0f},
    {"oncalldisable", SPLINE_BOOL, 0.0f}, {"oncallreset", SPLINE_BOOL, 0.0f},
    {"splinein", SPLINE_BOOL, 1.0f},      {"duration", SPLINE_FLOAT, 1000.0f},
    {"trailoffset", SPLINE_FLOAT, 0.01f}, {"splinepoints", SPLINE_INT, 5.0f},
    {"trails", SPLINE_INT, 10.0f},
};

// Position of "::" at 1 or later, or -1.
int WindowSeparator(const char* text) {
    const int position = zkStr::FindText(text, WINDOW_SEPARATOR, true, 0);
    return position >= 1 ? position : -1;
}

}  // namespace

float zkWindow::registers[MAX_EXPRESSION_REGISTERS];
const zkWindow* zkWindow::lastEvaluated = nullptr;

zkWindow::zkWindow(zkGuiCanvas* dc, zkUserInterfaceLocal* gui) : dc(dc), gui(gui) {
    definedVars.SetGranularity(LIST_GRANULARITY);
    updateVars.SetGranularity(LIST_GRANULARITY);
    children.SetGranularity(LIST_GRANULARITY);
    drawWindows.SetGranularity(LIST_GRANULARITY);
    transitions.SetGranularity(LIST_GRANULARITY);
    expressionRegisters.SetGranularity(LIST_GRANULARITY);
    temporaryMarks.SetGranularity(LIST_GRANULARITY);
    CommonInit();
}

zkWindow::zkWindow(zkUserInterfaceLocal* gui) : zkWindow(nullptr, gui) {}

zkWindow::~zkWindow() {
    ForgetReferencesToThis();
    CleanUp();
    // A later window at this address must not pass for evaluated already.
    if (lastEvaluated == this) {
        lastEvaluated = nullptr;
    }
}

void zkWindow::ForgetReferencesToThis() {
    // The focus and capture live on the desktop, the hover window on each
    // parent; a window re-read while the tree is built loses its children
    // while those still point at them.
    for (zkWindow* holder = parent; holder != nullptr; holder = holder->parent) {
        holder->ForgetChildPointer(this);
    }
    if (gui != nullptr) {
        if (gui->GetDesktop() != nullptr && gui->GetDesktop() != this) {
            gui->GetDesktop()->ForgetChildPointer(this);
        }
        if (gui->GetPendingBindWindow() == this) {
            gui->SetPendingBindWindow(nullptr);
        }
    }
}

void zkWindow::ForgetChildPointer(const zkWindow* doomed) {
    zkWindow** pointers[3] = {&focusedChild, &captureChild, &overChild};
    for (zkWindow** pointer : pointers) {
        if (*pointer == doomed) {
            *pointer = nullptr;
        }
    }
}

void zkWindow::PointColorViews() {
    zkWinVec4* colors[5] = {&backColor, &matColor, &foreColor, &hoverColor, &borderColor};
    for (int c = 0; c < 5; c++) {
        for (int i = 0; i < 4; i++) {
            colorViews[c][i].Attach(colors[c]->Component(i), colors[c]);
        }
    }
}

void zkWindow::CommonInit() {
    pendingCommand = "";
    actualX = actualY = 0.0f;
    childIndex = 0;
    flags = 0;
    lastTimeRun = 0;
    drawRect = clientRect = textRect = zkRectangle();
    origin[0] = origin[1] = 0.0f;
    timeLine = -1;
    xOffset = yOffset = 0.0f;
    forceAspectWidth = zkRenderSystem::SCREEN_WIDTH;
    forceAspectHeight = zkRenderSystem::SCREEN_HEIGHT;
    matScaleX = matScaleY = 1.0f;
    borderSize = 0.0f;
    textAlignX = textAlignY = 0.0f;
    screenAlignX = screenAlignY = 0;
    name = "";
    comment = "";
    definitionType = DEFAULT_DEFINITION_KEYWORD;
    activeTab = -1;
    activeTabValid = false;
    shear.Zero();
    shadow = 0;
    fontIndex = 0;
    cursorIndex = 0;
    actionable = false;
    textAlign = 0;

    noTime = false;
    visible = true;
    noEvents = false;
    rect = zkRectangle();
    backColor.Zero();
    matColor = zkVec4(1.0f, 1.0f, 1.0f, 1.0f);
    foreColor = zkVec4(1.0f, 1.0f, 1.0f, 1.0f);
    hoverColor = zkVec4(1.0f, 1.0f, 1.0f, 1.0f);
    borderColor.Zero();
    textScale = DEFAULT_TEXT_SCALE;
    rotate = 0.0f;
    text = "";
    backGroundName = "";
    textSpacing = 0.0f;
    textStyle = 0.0f;
    itemHeight = 0;
    scrollBar = 0;
    for (zkWinBackground& edge : backgroundEdges) {
        edge = "";
    }
    backgroundHover = "";
    backgroundFocus = "";
    backgroundLine = "";
    backgroundGreyed = "";
    tabTextScales = "";
    cvarMin = 0;
    model1 = "";
    skin = "";
    hideCursor = false;
    PointColorViews();

    for (zkScriptList*& script : scripts) {
        script = nullptr;
    }
    focusedChild = captureChild = overChild = nullptr;
    parent = nullptr;
    backgroundMaterial = nullptr;
    mouseOver = false;
    creditsEnabled = false;
    trailStartTime = -1;
}

void zkWindow::CleanUp() {
    regList.Reset();
    for (int i = 0; i < namedEvents.Num(); i++) {
        delete namedEvents[i]->event;
        delete namedEvents[i];
    }
    namedEvents.Clear();
    drawWindows.Clear();
    for (int i = 0; i < children.Num(); i++) {
        delete children[i];
    }
    children.Clear();
    for (int i = 0; i < definedVars.Num(); i++) {
        delete definedVars[i];
    }
    definedVars.Clear();
    for (int i = 0; i < timeLineEvents.Num(); i++) {
        delete timeLineEvents[i]->event;
        delete timeLineEvents[i];
    }
    timeLineEvents.Clear();
    updateVars.Clear();
    for (int i = 0; i < scriptVars.Num(); i++) {
        delete scriptVars[i];
    }
    scriptVars.Clear();
    for (zkScriptList* script : scripts) {
        delete script;
    }
    transitions.Clear();
    FreeExpressions();
    CommonInit();
}

void zkWindow::FreeExpressions() {
    for (int i = 0; i < ops.Num(); i++) {
        if (ops[i].b == EXPR_UNRESOLVED_NAME) {
            delete[] reinterpret_cast<char*>(ops[i].a);
        }
    }
    ops.Clear();
    expressionRegisters.Clear();
    temporaryMarks.Clear();
}

void zkWindow::SetDefinitionKeyword(const char* keyword) {
    definitionType = keyword != nullptr && keyword[0] != '\0' ? keyword : DEFAULT_DEFINITION_KEYWORD;
}

// --- tree ---

void zkWindow::AddChild(zkWindow* child) {
    child->childIndex = children.Append(child);
}

void zkWindow::AddChildAndDraw(zkWindow* child) {
    AddChild(child);
    drawWindows.Append(child);
}

bool zkWindow::InsertChild(zkWindow* child, zkWindow* before) {
    if (child == nullptr) {
        return false;
    }
    AddChild(child);
    const int position = drawWindows.FindIndex(before);
    if (position >= 0) {
        drawWindows.Insert(child, position);
    } else {
        drawWindows.Append(child);
    }
    return true;
}

std::string zkWindow::FoldedName(const char* name) {
    std::string folded(name);
    for (char& c : folded) {
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return folded;
}

void zkWindow::FixupParms() {
    const zkWindowNameIndexLoan loan(Desktop());
    FixupTree();
}

zkWindow* zkWindow::FindIndexedChild(const char* childName) {
    if (!nameIndex->namesMade) {
        IndexSubtreeNames(this);
        nameIndex->namesMade = true;
    }
    const auto found = nameIndex->windows.find(FoldedName(childName));
    return found != nameIndex->windows.end() ? found->second : nullptr;
}

void zkWindow::IndexSubtreeNames(zkWindow* top) {
    nameIndex->windows.emplace(FoldedName(top->name.c_str()), top);
    for (int i = 0; i < top->drawWindows.Num(); i++) {
        IndexSubtreeNames(top->drawWindows[i]);
    }
}

zkWindow* zkWindow::FindChildByName(const char* childName) {
    if (nameIndex != nullptr) {
        return FindIndexedChild(childName);
    }
    if (zkStr::CompareNoCase(name.c_str(), childName) == 0) {
        return this;
    }
    for (int i = 0; i < drawWindows.Num(); i++) {
        zkWindow* found = drawWindows[i]->FindChildByName(childName);
        if (found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

zkDict* zkWindow::StateDict() const {
    return gui != nullptr ? &gui->GetStateDict() : nullptr;
}

zkWindow* zkWindow::Desktop() {
    if (gui != nullptr && gui->GetDesktop() != nullptr) {
        return gui->GetDesktop();
    }
    zkWindow* top = this;
    while (top->parent != nullptr) {
        top = top->parent;
    }
    return top;
}

const char* zkWindow::GuiName() const {
    return gui != nullptr ? gui->GetSourceFile() : guiText::UNKNOWN_GUI;
}

void zkWindow::SetDC(zkGuiCanvas* newDc) {
    dc = newDc;
    if (dc != nullptr) {
        dc->SetVirtualSize(forceAspectWidth, forceAspectHeight);
    }
    for (int i = 0; i < children.Num(); i++) {
        children[i]->SetDC(newDc);
    }
}

void zkWindow::SetFont() {
    if (dc != nullptr) {
        dc->SelectFont(fontIndex);
    }
}

float zkWindow::GetMaxCharHeight() {
    if (dc == nullptr) {
        return 0.0f;
    }
    SetFont();
    return static_cast<float>(dc->LineHeight(textScale));
}

float zkWindow::GetMaxCharWidth() {
    if (dc == nullptr) {
        return 0.0f;
    }
    SetFont();
    return static_cast<float>(dc->WidestGlyph(textScale));
}

// --- variables ---

zkWinVar* zkWindow::BuiltinVar(const char* varName) {
    // In the order of BUILTIN_VAR_NAMES.
    zkWinVar* const builtins[] = {
        &noTime,       &visible,        &noEvents,           &rect,
        &backColor,    &matColor,       &foreColor,          &hoverColor,
        &borderColor,  &textScale,      &rotate,             &shear,
        &text,         &backGroundName, &backGroundName,     &textSpacing,
        &textStyle,    &itemHeight,     &scrollBar,          &backgroundEdges[0],
        &backgroundEdges[1], &backgroundEdges[2], &backgroundEdges[3], &backgroundHover,
        &backgroundFocus, &backgroundLine, &backgroundGreyed, &tabTextScales,
        &cvarMin,      &model1,         &skin,               &hideCursor,
    };
    static_assert(sizeof(builtins) / sizeof(builtins[0]) == BUILTIN_VAR_COUNT);
    const int index = BuiltinVarIndex(varName);
    if (index < 0) {
        return nullptr;
    }
    if (index < BUILTIN_VAR_COUNT) {
        return builtins[index];
    }
    const int view = index - BUILTIN_VAR_COUNT;
    return &colorViews[view / COLOR_VIEW_COUNT][view % COLOR_VIEW_COUNT];
}

bool zkWindow::VarNameMatches(const zkWinVar* var, const char* varName) {
    return zkStr::CompareNoCase(var->ResolvedKey(), varName) == 0;
}

zkWinVar* zkWindow::FindDefinedVar(const char* varName) {
    for (int i = 0; i < definedVars.Num(); i++) {
        if (VarNameMatches(definedVars[i], varName)) {
            return definedVars[i];
        }
    }
    return nullptr;
}

zkWinVar* zkWindow::FindExistingVar(const char* varName) {
    // A user variable of the same name hides the built-in one.
    zkWinVar* defined = FindDefinedVar(varName);
    return defined != nullptr ? defined : BuiltinVar(varName);
}

zkWinVar* zkWindow::MakeSplineVar(const char* varName) {
    for (const splineVar_t& entry : SPLINE_VARS) {
        if (zkStr::CompareNoCase(entry.name, varName) != 0) {
            continue;
        }
        zkWinVar* var = nullptr;
        if (entry.kind == SPLINE_BOOL) {
            auto* value = new zkWinBool;
            *value = entry.value != 0.0f;
            var = value;
        } else if (entry.kind == SPLINE_FLOAT) {
            auto* value = new zkWinFloat;
            *value = entry.value;
            var = value;
        } else {
            auto* value = new zkWinInt;
            *value = static_cast<int>(entry.value);
            var = value;
        }
        var->SetName(varName);
        definedVars.Append(var);
        return var;
    }
    return nullptr;
}

zkWinVar* zkWindow::LookupWinVar(const char* varName, bool fixup, zkWindow** owner) {
    if (owner != nullptr) {
        *owner = nullptr;
    }
    zkWinVar* found = FindExistingVar(varName);
    if (found != nullptr) {
        if (fixup && varName[0] != '$') {
            zkRegister* reg = regList.FindReg(varName);
            if (reg != nullptr) {
                reg->enabled = false;
            }
        }
        if (owner != nullptr && parent != nullptr) {
            *owner = parent->FindChildByName(name.c_str());
        }
        return found;
    }
    zkWinVar* spline = MakeSplineVar(varName);
    if (spline != nullptr) {
        return spline;
    }
    if (static_cast<int>(std::strlen(varName)) >= MIN_BIND_NAME_LENGTH &&
        std::strstr(varName, BIND_PREFIX) != nullptr) {
        auto* bound = new zkWinStr;
        bound->Init(varName, this);
        definedVars.Append(bound);
        return bound;
    }
    if (!fixup) {
        return nullptr;
    }
    const int separator = WindowSeparator(varName);
    if (separator < 0) {
        return nullptr;
    }
    const zkStr windowName(zkStr(varName).Left(separator));
    zkWindow* window = Desktop()->FindChildByName(windowName.c_str());
    return window != nullptr ? window->LookupWinVar(varName + separator + 2, false, owner) : nullptr;
}

void zkWindow::AddUpdateVar(zkWinVar* var) {
    if (updateVars.FindIndex(var) < 0) {
        updateVars.Append(var);
    }
}

const zkMaterial* zkWindow::GetMaterialVar(const char* varName) {
    // Drawn every frame: the material settings are neither spline nor bound
    // names, so the search for one to make would find nothing.
    zkWinVar* var = FindExistingVar(varName);
    if (var == nullptr || var->GetText()[0] == '\0') {
        return nullptr;
    }
    return declManager->FindMaterial(var->GetText(), true);
}

// --- focus and capture ---

zkWindow* zkWindow::GetFocusedChild() {
    return (flags & WINFLAG_DESKTOP) != 0 ? focusedChild : nullptr;
}

zkWindow* zkWindow::GetCaptureChild() {
    return (flags & WINFLAG_DESKTOP) != 0 ? captureChild : nullptr;
}

zkWindow* zkWindow::SetFocus(zkWindow* child, bool) {
    if (child == nullptr || (child->flags & WINFLAG_FOCUSABLE) == 0) {
        return nullptr;
    }
    zkWindow* desktop = Desktop();
    zkWindow* previous = desktop->focusedChild;
    if (previous != nullptr) {
        previous->flags &= ~WINFLAG_HAS_FOCUS;
        previous->LoseFocus();
    }
    child->flags |= WINFLAG_HAS_FOCUS;
    child->GainFocus();
    desktop->focusedChild = child;
    return previous;
}

zkWindow* zkWindow::SetCapture(zkWindow* child) {
    if (child == nullptr) {
        return nullptr;
    }
    zkWindow* previous = nullptr;
    for (int i = 0; i < children.Num(); i++) {
        if ((children[i]->flags & WINFLAG_HAS_CAPTURE) != 0) {
            previous = children[i];
            previous->LoseCapture();
            break;
        }
    }
    child->flags |= WINFLAG_HAS_CAPTURE;
    child->GainCapture();
    Desktop()->captureChild = child;
    return previous;
}

void zkWindow::ClearCapture() {
    if (parent != nullptr && parent->gui != gui) {
        gui = parent->gui;
    }
    zkWindow* desktop = Desktop();
    if (desktop->captureChild != nullptr) {
        desktop->captureChild->LoseCapture();
    }
    desktop->captureChild = nullptr;
    desktop->overChild = nullptr;
}

// --- geometry ---

bool zkWindow::Contains(float x, float y) const {
    if (drawRect.w == 0.0f && drawRect.h == 0.0f) {
        return false;
    }
    return x >= actualX && x <= actualX + drawRect.w && y >= actualY && y <= actualY + drawRect.h;
}

bool zkWindow::Contains(const zkRectangle& r, float x, float y) const {
    if (r.w == 0.0f && r.h == 0.0f) {
        return false;
    }
    const float left = actualX - drawRect.x + r.x;
    const float top = actualY - drawRect.y + r.y;
    return x >= left && x <= left + r.w && y >= top && y <= top + r.h;
}

void zkWindow::ClientToScreen(float point[2]) const {
    int sumX = 0;
    int sumY = 0;
    for (const zkWindow* w = this; w != nullptr; w = w->parent) {
        sumX = TruncateToInt(static_cast<float>(sumX) + w->rect.Value().x);
        sumY = TruncateToInt(static_cast<float>(sumY) + w->rect.Value().y);
    }
    point[0] += static_cast<float>(sumX);
    point[1] += static_cast<float>(sumY);
}

void zkWindow::ScreenToClient(float point[2]) const {
    int sumX = 0;
    int sumY = 0;
    for (const zkWindow* w = this; w != nullptr; w = w->parent) {
        sumX = TruncateToInt(static_cast<float>(sumX) + w->rect.Value().x);
        sumY = TruncateToInt(static_cast<float>(sumY) + w->rect.Value().y);
    }
    point[0] -= static_cast<float>(sumX);
    point[1] -= static_cast<float>(sumY);
}

// --- memory ---

int zkWindow::MemorySize() const {
    int size = name.Capacity() > zkStr::INLINE_BUFFER_SIZE ? name.Capacity() : 0;
    size += text.MemorySize() + backGroundName.MemorySize();
    for (const zkWinBackground& edge : backgroundEdges) {
        size += edge.MemorySize();
    }
    for (int i = 0; i < definedVars.Num(); i++) {
        size += definedVars[i]->MemorySize();
    }
    for (const zkScriptList* script : scripts) {
        if (script != nullptr) {
            size += script->MemorySize();
        }
    }
    for (int i = 0; i < timeLineEvents.Num(); i++) {
        size += static_cast<int>(sizeof(zkWindowTimeEvent)) + timeLineEvents[i]->event->MemorySize();
    }
    for (int i = 0; i < namedEvents.Num(); i++) {
        size += static_cast<int>(sizeof(zkWindowNamedEvent)) + namedEvents[i]->event->MemorySize();
    }
    return size;
}
