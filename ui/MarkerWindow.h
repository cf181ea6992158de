#ifndef UI_MARKERWINDOW_H
#define UI_MARKERWINDOW_H

// zkMarkerWindow: a time line. At activation it reads a file of logged
// values (named by the GUI state key "statData") and draws their graph
// into its background image, and places a marker for every preview image
// beside that file. Clicking picks a time, a marker's or the one under the
// cursor, and asks the host to jump there ("cmdDemoGotoMarker"); SPACE asks
// for a pause ("cmdDemoPauseFrame"). It reports through "currentMarker" and
// the windows "markerText" and "markerBackground" of the same GUI.

#include <cstdint>

#include "ui/Window.h"

// One record of the logged-values file: four signed 16-bit values.
struct zkLoggedStat {
    int16_t values[4];
};
static_assert(sizeof(zkLoggedStat) == 8);

struct zkTimelineMarker {
    int time = 0;
    const zkMaterial* material = nullptr;  // the preview image
    zkRectangle rect;                      // all 0 until first drawn
};

class zkMarkerWindow : public zkWindow {
public:
    static constexpr int MAX_LOGGED_STATS = 7200;
    static constexpr int GRAPH_WIDTH = 512;
    static constexpr int GRAPH_HEIGHT = 64;

    zkMarkerWindow(zkGuiCanvas* dc, zkUserInterfaceLocal* gui);
    ~zkMarkerWindow() override;

    const char* HandleEvent(const zkSysEvent* event, bool* updateVisuals) override;
    void Activate(bool activate, zkStr& commands) override;
    void Draw(int time, float x, float y) override;
    const char* RouteMouse(float xd, float yd) override;
    bool ParseWindowKeyword(const char* name, zkParser* src) override;

    // The graph of count records into an RGBA image of GRAPH_WIDTH x
    // GRAPH_HEIGHT pixels, row 0 at the top.
    static void PlotGraph(const zkLoggedStat* stats, int count, uint8_t* pixels);
    // A Bresenham line, both end points included; points outside the image
    // are skipped with a warning.
    static void PlotLine(int x0, int y0, int x1, int y1, uint8_t* pixels, const uint8_t colour[4]);

    int LoggedStatCount() const { return numStats; }
    const zkList<zkTimelineMarker>& Markers() const { return markers; }
    int StopTime() const { return stopTime; }

private:
    void ReadLoggedStats();
    void ListMarkers();
    void DrawGraph();
    int LoadLength() const;
    void SetPreview(const zkTimelineMarker* marker);
    void ShowMarkerText(int time);
    void SetChildVar(const char* window, const char* var, const char* value);
    int MarkerAtCursor() const;

    zkLoggedStat stats[MAX_LOGGED_STATS] = {};
    zkList<zkTimelineMarker> markers;
    zkStr statPath;
    int numStats = 0;
    const zkMaterial* markerMaterial = nullptr;
    const zkMaterial* stopMaterial = nullptr;
    zkVec4 markerColor{1.0f, 1.0f, 1.0f, 1.0f};  // without "markerColor": drawn as they are
    int currentMarker = -1;
    int timeUnderCursor = -1;
    int stopTime = -1;
};

#endif
