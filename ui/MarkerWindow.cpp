/*
 * Turns a stored table of samples into a clickable time line. Activation clears the previous
 * state, loads the records and, when there are at least two and a background material exists,
 * collects the markers and uploads the graph. Drawing then fixes the marker rectangles and records
 * the time under the cursor; clicks and mouse moves work from both, so they depend on an earlier
 * draw. Results leave through GUI state, through variables set on two windows found by name, and
 * through the command string that the event handler returns.
 */
#include "ui/MarkerWindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "baselib/math/Math.h"
#include "baselib/file/File.h"
#include "framework/Common.h"
#include "framework/FileList.h"
#include "baselib/core/Lib.h"
#include "framework/FileSystem.h"
#include "sys/events/SysEvent.h"
#include "framework/input/KeyNumbers.h"
#include "renderer/image/Image.h"
#include "renderer/material/Material.h"
#include "ui/GuiCanvas.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/WidgetSupport.h"

namespace {

constexpr char GOTO_MARKER[] = "cmdDemoGotoMarker";
constexpr char PAUSE_FRAME[] = "cmdDemoPauseFrame";
constexpr char MARKER_TEXT_WINDOW[] = "markerText";
constexpr char MARKER_BACKGROUND_WINDOW[] = "markerBackground";
constexpr char NO_PREVIEW[] = "No Preview";
constexpr float MARKER_SIZE = 16.0f;
constexpr float MARKER_BOTTOM_GAP = 20.0f;
constexpr float STOP_SIZE = 32.0f;
constexpr float READOUT_WIDTH = 40.0f;
constexpr float READOUT_HEIGHT = 20.0f;
constexpr float READOUT_RAISE = 15.0f;
constexpr float READOUT_SCALE = 0.25f;
constexpr float READOUT_TOP_GAP = 10.0f;
constexpr int STAT_RECORD_BYTES = 8;

struct graphScale_t {
    float full;          // the value drawn at the top
    float rows;          // rows the full value spans
    uint8_t colour[4];
};
// Indexed like the four values of a record. A first value of 50 gives 50 / 100 * 63 = 31.5, so
// height 31. Entries are plotted in this order, so where curves cross, the later colour covers the
// earlier one.
const graphScale_t GRAPH_SCALES[4] = {
    {100.0f, 63.0f, {255, 0, 0, 255}},
    {125.0f, 63.0f, {0, 255, 0, 255}},
    {12.0f, 62.0f, {0, 0, 255, 255}},
    {100.0f, 63.0f, {255, 255, 0, 255}},
};

// "mm:ss"-style text of a time: t / 3600 and t / 60 less whole 3600s.
zkStr TimeText(int t) {
    // For t = 5400, high is 1 and the second part is 90 - 60 = 30, giving "01:30"; 3599 gives
    // "00:59".
    const int high = t / 3600;
    return zkStr(FormatTemp("%.2i:%.2i", high, t / 60 - high * 60));
}

// Index of the last '/' or '\\'; -1 without one.
int LastSeparator(const char* path) {
    // One forward pass keeps the latest hit, so a path mixing both separators is still cut at the
    // final one.
    int last = -1;
    for (int i = 0; path[i] != '\0'; i++) {
        if (path[i] == '/' || path[i] == '\\') {
            last = i;
        }
    }
    return last;
}

}  // namespace

zkMarkerWindow::zkMarkerWindow(zkGuiCanvas* dc, zkUserInterfaceLocal* gui) : zkWindow(dc, gui) {}

zkMarkerWindow::~zkMarkerWindow() = default;

bool zkMarkerWindow::ParseWindowKeyword(const char* name, zkParser* src) {
    // Both keywords take one material name, so they share the parsing and differ only in the
    // member that receives it. Returning true tells the caller the keyword was consumed; unknown
    // names go on to the base class.
    if (zkStr::CompareNoCase(name, "markerMat") == 0 || zkStr::CompareNoCase(name, "markerStop") == 0) {
        zkStr materialName;
        ParseString(src, materialName);
        const zkMaterial* material = FindGuiMaterial(materialName.c_str());
        (zkStr::CompareNoCase(name, "markerMat") == 0 ? markerMaterial : stopMaterial) = material;
        return true;
    }
    if (zkStr::CompareNoCase(name, "markerColor") == 0) {
        ParseVec4(src, markerColor);
        return true;
    }
    return zkWindow::ParseWindowKeyword(name, src);
}

void zkMarkerWindow::SetChildVar(const char* window, const char* var, const char* value) {
    // Without a GUI or desktop the update is dropped, so callers need no check of their own.
    zkWindow* desktop = gui != nullptr ? gui->GetDesktop() : nullptr;
    if (desktop != nullptr) {
        desktop->SetChildWinVarVal(window, var, value);
    }
}

int zkMarkerWindow::LoadLength() const {
    // Draw divides by this length. A missing "loadLength" reads as 0 and becomes 1, which keeps
    // the division defined.
    const int length = gui->GetStateInt("loadLength", "0");
    return length == 0 ? 1 : length;
}

// --- activation ---

void zkMarkerWindow::Activate(bool activate, zkStr& commands) {
    zkWindow::Activate(activate, commands);
    if (!activate || gui == nullptr) {
        return;
    }
    SetChildVar(MARKER_TEXT_WINDOW, "text", "");
    // Dropping the markers also drops their cached rectangles, so the next draw lays them out
    // afresh.
    markers.Clear();
    // -1 stands for "none" in these three: no clicked marker, no time seen under the cursor, no
    // stop set.
    currentMarker = timeUnderCursor = stopTime = -1;
    statPath = gui->GetStateString("statData", "");
    // Must be zeroed before the read: ReadLoggedStats returns early on failure without touching
    // the count, and the old records would otherwise still count as loaded.
    numStats = 0;
    ReadLoggedStats();
    // Two records are the least that form a line segment. A count of 2 also proves that the file
    // system was present, which ListMarkers relies on, while DrawGraph relies on the background
    // material.
    if (numStats >= 2 && backgroundMaterial != nullptr) {
        ListMarkers();
        DrawGraph();
    }
}

void zkMarkerWindow::ReadLoggedStats() {
    if (statPath.Length() == 0 || zkLib::fileSystem == nullptr) {
        return;
    }
    zkFile* file = zkLib::fileSystem->OpenFileRead(statPath.c_str(), true, nullptr);
    if (file == nullptr) {
        return;
    }
    int32_t count = 0;
    const bool haveCount = file->Read(&count, sizeof(count)) == sizeof(count);
    // The layout is a four-byte count followed by eight-byte records, so a file of 84 bytes holds
    // (84 - 4) / 8 = 10. The division drops a partial record at the end.
    const int recordsInFile = (file->Length() - static_cast<int>(sizeof(count))) / STAT_RECORD_BYTES;
    // A count the table or the file cannot hold is refused, not trusted.
    if (!haveCount || count < 0 || count > MAX_LOGGED_STATS || count > recordsInFile) {
        common->Warning("zkMarkerWindow: '%s' holds a bad logged-values count %d", statPath.c_str(),
                        haveCount ? count : -1);
        zkLib::fileSystem->CloseFile(file);
        return;
    }
    // The count is published only after a complete read; a short one leaves numStats at 0,
    // whatever has already landed in the table.
    if (file->Read(stats, count * STAT_RECORD_BYTES) == count * STAT_RECORD_BYTES) {
        numStats = count;
    }
    for (int i = 0; i < numStats; i++) {
        for (int16_t& value : stats[i].values) {
            // A negative value would plot below the bottom row, where PlotLine warns and skips the
            // pixel, so it is raised to 0 here.
            value = value < 0 ? 0 : value;
        }
    }
    zkLib::fileSystem->CloseFile(file);
}

void zkMarkerWindow::ListMarkers() {
    // For "demos/run.dat" the last separator is at 5 and the folder is "demos". Without a
    // separator, -1 is raised to 0 and the folder name is empty.
    const zkStr folder = statPath.Left(std::max(LastSeparator(statPath.c_str()), 0));
    zkFileList* files = zkLib::fileSystem->ListFiles(folder.c_str(), ".tga", false, true, nullptr);
    if (files == nullptr) {
        return;
    }
    for (int i = 0; i < files->GetNumFiles(); i++) {
        const char* path = files->GetFile(i);
        zkTimelineMarker marker;
        marker.material = FindGuiMaterial(path);
        const int separator = LastSeparator(path);
        // The file name carries the time: atoi stops at the first character that is not a digit,
        // so "demos/120.tga" gives 120. A name that doesn't start with a number gives 0.
        marker.time = std::atoi(separator >= 0 ? path + separator + 1 : path);
        markers.Append(marker);
    }
    zkLib::fileSystem->FreeFileList(files);
}

void zkMarkerWindow::DrawGraph() {
    // Zero filled, so pixels no curve touches stay transparent black.
    std::vector<uint8_t> pixels(static_cast<size_t>(GRAPH_WIDTH) * GRAPH_HEIGHT * 4, 0);
    PlotGraph(stats, numStats, pixels.data());
    if (backgroundMaterial->GetNumStages() > 0) {
        // Only the first stage's image receives the graph; a material without stages or without an
        // image there is left alone.
        zkImage* image = backgroundMaterial->GetStage(0)->texture.image;
        if (image != nullptr) {
            image->UploadScratch(pixels.data(), GRAPH_WIDTH, GRAPH_HEIGHT);
        }
    }
}

void zkMarkerWindow::PlotGraph(const zkLoggedStat* records, int count, uint8_t* pixels) {
    // Also guards the division by count - 1 below.
    if (count < 2) {
        return;
    }
    // Spreads the records over columns 0 to 511. Three records give a step of 255.5, hence
    // segments from 0 to 255 and 255 to 511, joined at a shared column. With 7200 records the step
    // is about 0.07, so many segments fall within a single column and are drawn vertically.
    const float step = static_cast<float>(GRAPH_WIDTH - 1) / static_cast<float>(count - 1);
    float x = 0.0f;
    for (int j = 0; j + 1 < count; j++) {
        const int x0 = static_cast<int>(x);
        const int x1 = static_cast<int>(x + step);
        for (int v = 0; v < 4; v++) {
            const graphScale_t& scale = GRAPH_SCALES[v];
            const int y0 = static_cast<int>(records[j].values[v] / scale.full * scale.rows);
            const int y1 = static_cast<int>(records[j + 1].values[v] / scale.full * scale.rows);
            PlotLine(x0, y0, x1, y1, pixels, scale.colour);
        }
        x += step;
    }
}

void zkMarkerWindow::PlotLine(int x0, int y0, int x1, int y1, uint8_t* pixels, const uint8_t colour[4]) {
    const int dx = std::abs(x1 - x0);
    const int dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    // Stepping along the longer axis sets one pixel per step and leaves no gaps. Equal end points
    // give a major length of 0 and so a single pixel.
    const bool alongX = dx >= dy;
    const int major = alongX ? dx : dy;
    const int minor = alongX ? dy : dx;
    // The sign decides when the shorter axis moves. From (0,0) to (4,2) it starts at 2 * 2 - 4 = 0
    // and then alternates between 4 and 0, plotting (0,0), (1,0), (2,1), (3,1) and (4,2).
    int error = 2 * minor - major;
    int x = x0;
    int y = y0;
    for (int i = 0; i <= major; i++) {
        // Heights count upwards while image rows count downwards, so y = 0 lands in row 63 and y =
        // 63 in row 0.
        const int index = (GRAPH_HEIGHT - 1 - y) * GRAPH_WIDTH + x;
        if (index < 0 || index >= GRAPH_WIDTH * GRAPH_HEIGHT) {
            common->Warning("Out of bounds on point %i : %i", x, y);
        } else {
            std::memcpy(pixels + static_cast<size_t>(index) * 4, colour, 4);
        }
        if (error >= 1) {
            (alongX ? y : x) += alongX ? sy : sx;
            error += 2 * (minor - major);
        } else {
            error += 2 * minor;
        }
        (alongX ? x : y) += alongX ? sx : sy;
    }
}

// --- drawing ---

void zkMarkerWindow::Draw(int, float, float) {
    if (dc == nullptr || gui == nullptr) {
        return;
    }
    const zkRectangle& r = clientRect;
    const float length = static_cast<float>(LoadLength());
    if (numStats >= 2) {
        for (int i = 0; i < markers.Num(); i++) {
            zkTimelineMarker& marker = markers[i];
            // A width of 0 means not yet placed. The rectangle is computed once and then reused by
            // drawing and hit testing. With time 300, length 600, r.x 10 and r.w 400 the left edge
            // is 200 + 10 - 8 = 202, which centres the image on 210.
            if (marker.rect.w == 0.0f) {
                marker.rect = zkRectangle(static_cast<float>(marker.time) / length * r.w + r.x - MARKER_SIZE / 2.0f,
                                          r.y + r.h - MARKER_BOTTOM_GAP, MARKER_SIZE, MARKER_SIZE);
            }
            dc->DrawImage(marker.rect.x, marker.rect.y, marker.rect.w, marker.rect.h, markerMaterial, markerColor,
                          1.0f, 1.0f);
        }
    }
    const float cursorX = gui->CursorX();
    const float cursorY = gui->CursorY();
    // The width test comes first because the width is a divisor below. While the cursor is outside
    // this band, timeUnderCursor keeps its last value, and a click uses that.
    if (r.w > 0.0f && cursorX >= r.x && cursorX <= r.x + r.w && cursorY >= r.y + READOUT_TOP_GAP &&
        cursorY <= r.y + READOUT_TOP_GAP + r.h) {
        // The inverse of the marker placement: a cursor at 210 with r.x 10, r.w 400 and length 600
        // gives time 300.
        timeUnderCursor = TruncateToInt((cursorX - r.x) / r.w * length);
        // Within 40 units of the right edge the text box flips to the left of the cursor, so it
        // doesn't run past the window.
        const float textX = cursorX > r.x + r.w - READOUT_WIDTH ? cursorX - READOUT_WIDTH : cursorX;
        SetFont();
        dc->DrawTextBlock(TimeText(timeUnderCursor).c_str(), READOUT_SCALE, 0, zkVec4(1.0f, 1.0f, 1.0f, 1.0f),
                          zkRectangle(textX, cursorY - READOUT_RAISE, READOUT_WIDTH, READOUT_HEIGHT), false, -1);
    }
    // Drawn after the markers and slightly transparent, so a marker beneath the stop sign still
    // shows through.
    if (stopTime >= 0 && stopMaterial != nullptr) {
        const float x = r.x + static_cast<float>(stopTime) / length * r.w - STOP_SIZE / 2.0f;
        const float y = r.y + (r.h - STOP_SIZE) * 0.5f;
        dc->DrawImage(x, y, STOP_SIZE, STOP_SIZE, stopMaterial, zkVec4(1.0f, 1.0f, 1.0f, 0.65f), 1.0f, 1.0f);
    }
}

// --- input ---

int zkMarkerWindow::MarkerAtCursor() const {
    const float x = gui->CursorX();
    const float y = gui->CursorY();
    for (int i = 0; i < markers.Num(); i++) {
        const zkRectangle& m = markers[i].rect;
        // Rectangles that are still all 0 are passed over; otherwise a cursor at (0,0) would hit
        // markers never drawn. Edges count as inside, and where markers overlap the first in the
        // list wins.
        if ((m.w != 0.0f || m.h != 0.0f) && x >= m.x && x <= m.x + m.w && y >= m.y && y <= m.y + m.h) {
            return i;
        }
    }
    return -1;
}

void zkMarkerWindow::SetPreview(const zkTimelineMarker* marker) {
    if (marker != nullptr) {
        if (marker->material != nullptr) {
            SetChildVar(MARKER_BACKGROUND_WINDOW, "background", marker->material->GetName());
        }
        // Undoes the transparent colour that the branch without a marker sets; otherwise the image
        // would stay hidden.
        SetChildVar(MARKER_BACKGROUND_WINDOW, "matcolor", "1 1 1 1");
        SetChildVar(MARKER_BACKGROUND_WINDOW, "text", "");
    } else {
        SetChildVar(MARKER_BACKGROUND_WINDOW, "matcolor", "0 0 0 0");
        SetChildVar(MARKER_BACKGROUND_WINDOW, "text", NO_PREVIEW);
    }
}

void zkMarkerWindow::ShowMarkerText(int time) {
    SetChildVar(MARKER_TEXT_WINDOW, "text", FormatTemp("Marker set at %s", TimeText(time).c_str()));
    SetChildVar(MARKER_TEXT_WINDOW, "visible", "1");
}

const char* zkMarkerWindow::HandleEvent(const zkSysEvent* event, bool*) {
    // The base class handler is not called, so other keys have no effect here and return an empty
    // command.
    if (event->type != SE_KEY || event->value2 == 0 || gui == nullptr) {
        return "";
    }
    switch (event->value) {
        case K_MOUSE1: {
            SetChildVar(MARKER_TEXT_WINDOW, "text", "");
            const int hit = MarkerAtCursor();
            currentMarker = hit;
            stopTime = hit >= 0 ? markers[hit].time : timeUnderCursor;
            // The GUI state "currentMarker" receives a time, whereas the member of the same name
            // holds an index into the marker list.
            gui->SetStateInt("currentMarker", stopTime);
            ShowMarkerText(stopTime);
            SetPreview(hit >= 0 ? &markers[hit] : nullptr);
            // "loadPct" acts as a fraction of the length. With length 1000 and 0.5 loaded, a stop
            // at 600 lies beyond 500 and returns the jump command; a stop at 400 returns an empty
            // string.
            const float loaded = static_cast<float>(LoadLength()) * gui->GetStateFloat("loadPct", "0");
            return static_cast<float>(stopTime) > loaded ? GOTO_MARKER : "";
        }
        case K_MOUSE2:
            stopTime = -1;
            SetChildVar(MARKER_TEXT_WINDOW, "text", "");
            // -1 tells the reader of this state that no stop is set; the same command is returned
            // as for a jump.
            gui->SetStateInt("currentMarker", -1);
            return GOTO_MARKER;
        case K_SPACE:
            return PAUSE_FRAME;
        default:
            return "";
    }
}

const char* zkMarkerWindow::RouteMouse(float xd, float yd) {
    const char* result = zkWindow::RouteMouse(xd, yd);
    if (gui == nullptr) {
        return result;
    }
    const int hover = MarkerAtCursor();
    if (hover >= 0) {
        SetPreview(&markers[hover]);
    } else {
        // Off the markers, the preview falls back to the clicked one. The range check keeps a
        // stale index from reaching the list.
        SetPreview(currentMarker >= 0 && currentMarker < markers.Num() ? &markers[currentMarker] : nullptr);
    }
    return result;
}
